#pragma once
// The platform's button, list box and list view in the shape the program's forms use them: a
// replaceable click handler, and dragging items between controls inside the program (drag-over
// and drop handlers that name the control the drag came from), not the system's drag and drop.
#include <QListWidget>
#include <QPoint>
#include <QPushButton>
#include <QTreeWidget>
#include <functional>

class QObject;

enum TDragMode { dmManual, dmAutomatic };
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };

using TNotifyEvent = std::function<void(QObject* Sender)>;
using TDragOverEvent =
    std::function<void(QObject* Sender, QObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(QObject* Sender, QObject* Source, int X, int Y)>;

class TButton : public QPushButton {
  Q_OBJECT

 public:
  explicit TButton(const QString& Caption = QString(), QWidget* Parent = nullptr);
  // Runs on every click (the mouse, the keyboard or click()).
  TNotifyEvent OnClick;
};

// A control that takes part in the program's own dragging: with dmAutomatic a press and a move
// beyond the drag distance start dragging; the control under the mouse is asked through its
// OnDragOver whether it takes the drag, and on release the accepting one gets OnDragDrop. Such a
// control selects by clicks only (a press and move is a drag, not a range selection).
// Positions are given in the target's viewport.
class TDragControl {
 public:
  virtual ~TDragControl();
  TDragMode DragMode = dmManual;
  TDragOverEvent OnDragOver;
  TDragDropEvent OnDragDrop;
  bool Dragging() const { return m_dragging; }

 protected:
  // Called from the view's mouse handlers; true when the event was taken by dragging.
  bool DragMousePress(QAbstractItemView* Self, QMouseEvent* e);
  bool DragMouseMove(QAbstractItemView* Self, QMouseEvent* e);
  bool DragMouseRelease(QAbstractItemView* Self, QMouseEvent* e);

 private:
  TDragControl* TargetAt(QAbstractItemView* Self, const QPoint& Global, QWidget*& View) const;
  bool AskTarget(QAbstractItemView* Self, TDragControl* Target, QWidget* View, const QPoint& Global,
                 TDragState State);
  bool m_pressed = false;
  bool m_dragging = false;
  QPoint m_pressPos;
  TDragControl* m_over = nullptr;
  QWidget* m_overView = nullptr;
};

// An item view that drags in the program's way; the list box and the list view share it.
template <class TView>
class TDragItemView : public TView, public TDragControl {
 public:
  explicit TDragItemView(QWidget* Parent) : TView(Parent) {
    // Pressing one of several selected items keeps them selected, so that they can be dragged.
    this->setDragEnabled(true);
    this->setDragDropMode(QAbstractItemView::NoDragDrop);
  }
  bool MultiSelect() const {
    const auto mode = this->selectionMode();
    return mode == QAbstractItemView::ExtendedSelection || mode == QAbstractItemView::MultiSelection;
  }
  void SetMultiSelect(bool Value) {
    this->setSelectionMode(Value ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
  }

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    DragMousePress(this, e);
    TView::mousePressEvent(e);
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (!DragMouseMove(this, e)) TView::mouseMoveEvent(e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (DragMouseRelease(this, e))
      this->setState(QAbstractItemView::NoState);
    else
      TView::mouseReleaseEvent(e);
  }
  void startDrag(Qt::DropActions) override {}
};

// Items are texts with a data word (Qt::UserRole); the current item is the item index.
class TListBox : public TDragItemView<QListWidget> {
  Q_OBJECT

 public:
  explicit TListBox(QWidget* Parent = nullptr);
};

// A report-style list: each top-level item holds a caption, sub-items (further columns), an
// image and a data word.
class TListView : public TDragItemView<QTreeWidget> {
  Q_OBJECT

 public:
  explicit TListView(QWidget* Parent = nullptr);
};
