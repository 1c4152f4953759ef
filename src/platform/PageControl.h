#pragma once
// A page control whose tabs are buttons on as many rows as the width needs (a tab bar only
// scrolls): one checked button per page, each row stretched to the full width.
#include <QLayout>
#include <QWidget>
#include <vector>

class QButtonGroup;
class QStackedWidget;
class QToolButton;

// Lays its items out left to right and starts a new row when the next one would not fit; the
// items of a row share the row's spare width.
class TRowsLayout : public QLayout {
 public:
  explicit TRowsLayout(QWidget* Parent = nullptr);
  ~TRowsLayout() override;

  void addItem(QLayoutItem* Item) override;
  int count() const override { return static_cast<int>(FItems.size()); }
  QLayoutItem* itemAt(int Index) const override;
  QLayoutItem* takeAt(int Index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int Width) const override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect& Rect) override;

 private:
  // Places the items within Rect (only measures when Apply is false); returns the height used.
  int DoLayout(const QRect& Rect, bool Apply) const;
  std::vector<QLayoutItem*> FItems;
};

class TPageControl : public QWidget {
  Q_OBJECT

 public:
  explicit TPageControl(QWidget* Parent = nullptr);

  int addTab(QWidget* Page, const QString& Caption);
  int count() const;
  QString tabText(int Index) const;
  QWidget* widget(int Index) const;
  int indexOf(QWidget* Page) const;
  int currentIndex() const;
  QWidget* currentWidget() const;
  void setCurrentIndex(int Index);
  void setCurrentWidget(QWidget* Page);
  // The tab button of a page.
  QToolButton* TabButton(int Index) const;

 signals:
  void currentChanged(int Index);

 private:
  TRowsLayout* FRows = nullptr;
  QButtonGroup* FButtons = nullptr;
  QStackedWidget* FPages = nullptr;
};
