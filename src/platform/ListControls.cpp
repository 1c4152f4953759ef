/*
 * Carries out the program's own item dragging on top of ordinary mouse events. A press records
 * where it happened, and a move beyond the drag distance starts the drag and sets an override
 * cursor. Each later move finds the TDragControl under the mouse and asks it through OnDragOver
 * whether it accepts. On release the control under the mouse is asked once more, and OnDragDrop is
 * called if it accepts. The drag state lives in the source control, and the override cursor is
 * restored on release or when the control is destroyed.
 */
#include "platform/ListControls.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>

TButton::TButton(const QString& Caption, QWidget* Parent) : QPushButton(Caption, Parent) {
  // OnClick is read when the click happens, so it can be set or replaced at any time after
  // construction.
  connect(this, &QPushButton::clicked, this, [this] {
    if (OnClick) OnClick(this);
  });
}

// ---- dragging ----

// A control destroyed in the middle of a drag gives the cursor back.
TDragControl::~TDragControl() {
  if (m_dragging) QGuiApplication::restoreOverrideCursor();
}

TDragControl* TDragControl::TargetAt(QAbstractItemView* Self, const QPoint& Global, QWidget*& View) const {
  QWidget* top = Self->window();
  // The search stays inside the source's own top-level window. Walking up the parents from the
  // deepest child under the point reaches the drag control that contains it, such as a list when
  // the point is over its viewport.
  QWidget* w = top->childAt(top->mapFromGlobal(Global));
  for (; w; w = w->parentWidget()) {
    if (auto* t = dynamic_cast<TDragControl*>(w)) {
      View = static_cast<QAbstractItemView*>(w)->viewport();  // both list classes are item views
      return t;
    }
    if (w == top) break;
  }
  View = nullptr;
  return nullptr;
}

bool TDragControl::AskTarget(QAbstractItemView* Self, TDragControl* Target, QWidget* View, const QPoint& Global,
                             TDragState State) {
  // A target without OnDragOver refuses every drag. Otherwise accept starts as true, so a handler
  // that leaves it untouched accepts.
  if (!Target || !Target->OnDragOver) return false;
  const QPoint p = View->mapFromGlobal(Global);
  bool accept = true;
  Target->OnDragOver(dynamic_cast<QObject*>(Target), Self, p.x(), p.y(), State, accept);
  return accept;
}

bool TDragControl::DragMousePress(QAbstractItemView* /*Self*/, QMouseEvent* e) {
  // Only a left press on a control in dmAutomatic arms a drag. The method returns false so the
  // view still handles the press as usual.
  m_pressed = e->button() == Qt::LeftButton && DragMode == dmAutomatic;
  m_pressPos = e->position().toPoint();
  return false;
}

bool TDragControl::DragMouseMove(QAbstractItemView* Self, QMouseEvent* e) {
  if (!m_pressed || !(e->buttons() & Qt::LeftButton)) return false;
  const QPoint global = e->globalPosition().toPoint();
  if (!m_dragging) {
    // Below the drag distance the press still belongs to the drag: no range selection by mouse.
    if ((e->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance()) return true;
    m_dragging = true;
    QGuiApplication::setOverrideCursor(Qt::ForbiddenCursor);
  }
  QWidget* view = nullptr;
  TDragControl* target = TargetAt(Self, global, view);
  if (target != m_over) {
    // When the control under the mouse changes, the previous one gets dsDragLeave, with the
    // position mapped into its own viewport.
    if (m_over) AskTarget(Self, m_over, m_overView, global, dsDragLeave);
    m_over = target;
    m_overView = view;
  }
  const bool accept = AskTarget(Self, target, view, global, dsDragMove);
  // The cursor shows on every move whether the current target would take the drop.
  QGuiApplication::changeOverrideCursor(accept ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
  return true;
}

bool TDragControl::DragMouseRelease(QAbstractItemView* Self, QMouseEvent* e) {
  m_pressed = false;
  // A click without a drag returns false, so the view completes its usual release handling.
  if (!m_dragging) return false;
  m_dragging = false;
  // The drag state is cleared and the cursor restored before any handler runs.
  m_over = nullptr;
  m_overView = nullptr;
  QGuiApplication::restoreOverrideCursor();
  const QPoint global = e->globalPosition().toPoint();
  QWidget* view = nullptr;
  TDragControl* target = TargetAt(Self, global, view);
  // The target is asked again with dsDragMove at the release point. AskTarget is false for a null
  // target, so target is non-null whenever OnDragDrop is checked.
  if (AskTarget(Self, target, view, global, dsDragMove) && target->OnDragDrop) {
    const QPoint p = view->mapFromGlobal(global);
    target->OnDragDrop(dynamic_cast<QObject*>(target), Self, p.x(), p.y());
  }
  return true;
}

// ---- list box and list view ----

TListBox::TListBox(QWidget* Parent) : TDragItemView<QListWidget>(Parent) {}

// Hides the expand decorations of top-level items, so the tree shows as a flat report list.
TListView::TListView(QWidget* Parent) : TDragItemView<QTreeWidget>(Parent) { setRootIsDecorated(false); }
