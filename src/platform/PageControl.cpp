/*
 * Shows pages in a QStackedWidget and their tabs as checkable tool buttons on a bar that
 * TRowsLayout wraps onto as many rows as its width needs. Each button joins an exclusive
 * QButtonGroup under the index the stack gave its page. A click's id therefore goes straight to
 * setCurrentIndex, which checks the button, switches the stack and emits currentChanged. The bar
 * has a height-for-width size policy, so the outer layout asks TRowsLayout how tall its rows are
 * at the width it offers.
 */
#include "platform/PageControl.h"

#include <QButtonGroup>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

// No margins, and a one-pixel gap both between the buttons of a row and between rows.
TRowsLayout::TRowsLayout(QWidget* Parent) : QLayout(Parent) {
  setContentsMargins(0, 0, 0, 0);
  setSpacing(1);
}

TRowsLayout::~TRowsLayout() {
  // The layout owns the items it still holds. The buttons themselves are children of the bar
  // widget, so deleting the items does not delete them.
  for (QLayoutItem* item : FItems) delete item;
}

void TRowsLayout::addItem(QLayoutItem* Item) { FItems.push_back(Item); }

QLayoutItem* TRowsLayout::itemAt(int Index) const {
  return Index >= 0 && Index < count() ? FItems[static_cast<size_t>(Index)] : nullptr;
}

QLayoutItem* TRowsLayout::takeAt(int Index) {
  if (Index < 0 || Index >= count()) return nullptr;
  QLayoutItem* item = FItems[static_cast<size_t>(Index)];
  FItems.erase(FItems.begin() + Index);
  return item;
}

// A measuring pass only: the zero height of the rect is never read, and Apply is false, so nothing
// moves. Only the rows' total height at Width is returned.
int TRowsLayout::heightForWidth(int Width) const { return DoLayout(QRect(0, 0, Width, 0), false); }

QSize TRowsLayout::sizeHint() const {
  // Every button on one row when there is room for it.
  int w = 0;
  int h = 0;
  for (QLayoutItem* item : FItems) {
    // Widths add up with one gap between neighbours. For example, buttons 60, 70 and 50 wide with
    // spacing 1 give 60, then 131, then 182.
    w += item->sizeHint().width() + (w > 0 ? spacing() : 0);
    h = std::max(h, item->sizeHint().height());
  }
  const QMargins m = contentsMargins();
  return QSize(w + m.left() + m.right(), h + m.top() + m.bottom());
}

QSize TRowsLayout::minimumSize() const {
  // The widest single button; the rows take the height.
  QSize s;
  // Each button must fit alone on a row, so the minimum is the largest width and the largest
  // height of any one button.
  for (QLayoutItem* item : FItems) s = s.expandedTo(item->minimumSize());
  const QMargins m = contentsMargins();
  return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void TRowsLayout::setGeometry(const QRect& Rect) {
  // The base call records the rectangle for geometry(); the items are then placed inside it.
  QLayout::setGeometry(Rect);
  DoLayout(Rect, true);
}

int TRowsLayout::DoLayout(const QRect& Rect, bool Apply) const {
  const QRect area = Rect.marginsRemoved(contentsMargins());
  const int gap = spacing();
  int y = area.y();
  size_t first = 0;
  while (first < FItems.size()) {
    // Take as many items as fit on this row (at least one).
    size_t last = first;
    int used = FItems[first]->sizeHint().width();
    int height = FItems[first]->sizeHint().height();
    // Greedy fill: the next item joins the row while the row's widths plus gaps stay within the
    // area. The first item of a row is taken even when it alone is wider than the area.
    while (last + 1 < FItems.size() && used + gap + FItems[last + 1]->sizeHint().width() <= area.width()) {
      ++last;
      used += gap + FItems[last]->sizeHint().width();
      height = std::max(height, FItems[last]->sizeHint().height());
    }
    if (Apply) {
      // The spare width is shared out so that the row ends at the right edge.
      const int n = static_cast<int>(last - first + 1);
      const int spare = std::max(0, area.width() - used);
      int x = area.x();
      for (size_t i = first; i <= last; ++i) {
        const int k = static_cast<int>(i - first);
        // Spreads the spare pixels by rounding the running share, so the extras always add up to
        // exactly spare. For example, spare 10 over 3 items gives 3, 3 and 4, and the last button
        // ends at the right edge.
        const int extra = spare * (k + 1) / n - spare * k / n;
        const int w = FItems[i]->sizeHint().width() + extra;
        FItems[i]->setGeometry(QRect(x, y, w, height));
        x += w + gap;
      }
    }
    y += height + gap;
    first = last + 1;
  }
  // Takes back the gap added after the last row. With no items, y stays at the top and only the
  // margins are returned.
  if (!FItems.empty()) y -= gap;
  // The height of the rows plus the top and bottom margins, in the same terms as the height
  // heightForWidth reports to the outer layout.
  return y - area.y() + contentsMargins().top() + contentsMargins().bottom();
}

TPageControl::TPageControl(QWidget* Parent) : QWidget(Parent) {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(2);
  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("PageButtons"));
  FRows = new TRowsLayout(bar);
  // The bar may not shrink below its hint vertically. Turning on height-for-width makes the parent
  // layout call TRowsLayout::heightForWidth when the bar's width changes.
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  policy.setHeightForWidth(true);
  bar->setSizePolicy(policy);
  lay->addWidget(bar);
  FPages = new QStackedWidget(this);
  FPages->setFrameShape(QFrame::StyledPanel);
  // Stretch 1: the pages take all the height the button rows leave.
  lay->addWidget(FPages, 1);
  FButtons = new QButtonGroup(this);
  FButtons->setExclusive(true);
  // The id a button was added with is its page's index, so it can be passed on as it is.
  connect(FButtons, &QButtonGroup::idClicked, this, [this](int Index) { setCurrentIndex(Index); });
}

int TPageControl::addTab(QWidget* Page, const QString& Caption) {
  // The stack's index of the new page doubles as the button's id in the group and as the value
  // addTab returns.
  const int index = FPages->addWidget(Page);
  // The button is parented to the bar that owns the rows layout, not to the page control itself.
  auto* button = new QToolButton(FRows->parentWidget());
  button->setText(Caption);
  button->setCheckable(true);
  button->setAutoRaise(false);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // Tool buttons keep their size by default; these share out their row's width.
  button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  FButtons->addButton(button, index);
  FRows->addWidget(button);
  // A QStackedWidget makes the first widget added to it current, so only the first tab's button
  // starts checked.
  if (index == FPages->currentIndex()) button->setChecked(true);
  return index;
}

int TPageControl::count() const { return FPages->count(); }

QString TPageControl::tabText(int Index) const {
  QToolButton* b = TabButton(Index);
  return b ? b->text() : QString();
}

QWidget* TPageControl::widget(int Index) const { return FPages->widget(Index); }
int TPageControl::indexOf(QWidget* Page) const { return FPages->indexOf(Page); }
int TPageControl::currentIndex() const { return FPages->currentIndex(); }
QWidget* TPageControl::currentWidget() const { return FPages->currentWidget(); }

void TPageControl::setCurrentIndex(int Index) {
  if (Index < 0 || Index >= count()) return;
  // The button is checked even when the page is already current, which keeps a programmatic call
  // and the button in step. The exclusive group unchecks the others.
  if (QToolButton* b = TabButton(Index)) b->setChecked(true);
  // No switch and no currentChanged when the page is already shown.
  if (Index == FPages->currentIndex()) return;
  FPages->setCurrentIndex(Index);
  emit currentChanged(Index);
}

// A page not in the control gives index -1, which the range check in setCurrentIndex ignores.
void TPageControl::setCurrentWidget(QWidget* Page) { setCurrentIndex(indexOf(Page)); }

// Null when no button was added with that id; the cast also yields null for a button that is not a
// QToolButton.
QToolButton* TPageControl::TabButton(int Index) const { return qobject_cast<QToolButton*>(FButtons->button(Index)); }
