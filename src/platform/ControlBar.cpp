#include "platform/ControlBar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <map>

namespace {
constexpr int kGap = 2;  // around and between the tool bars
}

// The handle at the left end of each tool bar: dragging it moves the tool bar.
class TControlBarGrip : public QWidget {
 public:
  TControlBarGrip(TControlBar* Owner, QToolBar* Bar, QWidget* Parent) : QWidget(Parent), m_owner(Owner), m_bar(Bar) {
    setFixedWidth(8);
    setCursor(Qt::SizeAllCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QStyleOption opt;
    opt.initFrom(this);
    opt.state |= QStyle::State_Horizontal;
    style()->drawPrimitive(QStyle::PE_IndicatorToolBarHandle, &opt, &p, this);
  }
  void mousePressEvent(QMouseEvent* E) override {
    if (E->button() != Qt::LeftButton) return;
    m_dragging = true;
    m_offset = E->position().toPoint() + pos();  // the press point inside the holder
    parentWidget()->raise();
  }
  void mouseMoveEvent(QMouseEvent* E) override {
    if (!m_dragging) return;
    QWidget* holder = parentWidget();
    const QPoint inArea = holder->mapToParent(E->position().toPoint() + pos()) - m_offset;
    holder->move(std::max(0, inArea.x()), std::max(0, inArea.y()));
  }
  void mouseReleaseEvent(QMouseEvent* E) override {
    if (!m_dragging || E->button() != Qt::LeftButton) return;
    m_dragging = false;
    m_owner->DropBar(m_bar, m_owner->FArea->mapTo(m_owner, parentWidget()->pos()));
  }

 private:
  TControlBar* m_owner;
  QToolBar* m_bar;
  bool m_dragging = false;
  QPoint m_offset;
};

TControlBar::TControlBar(QWidget* AOwner) : QToolBar(AOwner) {
  setMovable(false);
  setFloatable(false);
  setContextMenuPolicy(Qt::PreventContextMenu);
  toggleViewAction()->setVisible(false);
  FArea = new QWidget(this);
  FArea->setObjectName(QStringLiteral("ControlBarArea"));
  FArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  FArea->installEventFilter(this);
  addWidget(FArea);
}

const TControlBar::TItem* TControlBar::Find(const QToolBar* Bar) const {
  for (const TItem& i : FItems)
    if (i.Bar == Bar) return &i;
  return nullptr;
}
TControlBar::TItem* TControlBar::Find(const QToolBar* Bar) {
  return const_cast<TItem*>(std::as_const(*this).Find(Bar));
}

void TControlBar::AddBar(QToolBar* Bar, int Top, int Left) {
  auto* holder = new QWidget(FArea);
  holder->setObjectName(Bar->objectName() + QStringLiteral("Holder"));
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(new TControlBarGrip(this, Bar, holder));
  Bar->setParent(holder);
  Bar->setMovable(false);
  Bar->setFloatable(false);
  row->addWidget(Bar);
  holder->installEventFilter(this);  // the bar's width changes as buttons are shown or hidden
  FItems.push_back({holder, Bar, Top, Left, QSize()});
  holder->show();
  Arrange();
}

int TControlBar::BarTop(const QToolBar* Bar) const {
  const TItem* i = Find(Bar);
  return i ? i->Top : 0;
}
int TControlBar::BarLeft(const QToolBar* Bar) const {
  const TItem* i = Find(Bar);
  return i ? i->Left : 0;
}

void TControlBar::SetBarPosition(QToolBar* Bar, int Top, int Left) {
  if (TItem* i = Find(Bar)) {
    i->Top = Top;
    i->Left = Left;
    Arrange();
  }
}

QRect TControlBar::BarGeometry(const QToolBar* Bar) const {
  const TItem* i = Find(Bar);
  if (!i) return QRect();
  return QRect(FArea->mapTo(this, i->Holder->pos()), i->Holder->size());
}

void TControlBar::DropBar(QToolBar* Bar, QPoint Pos) {
  TItem* dropped = Find(Bar);
  if (!dropped) return;
  const QPoint inArea = FArea->mapFrom(this, Pos);
  dropped->Top = std::max(0, inArea.y());
  dropped->Left = std::max(0, inArea.x());
  Arrange();
  // From now on every bar wants the place it was given.
  for (TItem& i : FItems) {
    i.Top = i.Holder->y();
    i.Left = i.Holder->x();
  }
}

void TControlBar::Arrange() {
  if (FArranging || FItems.empty()) return;
  FArranging = true;
  ++FArrangements;
  // A narrow window takes smaller pictures before a bar has to leave its row.
  for (int size = 16;; size -= 2) {
    for (const TItem& i : FItems) {
      i.Bar->setIconSize(QSize(size, size));
      // The holder's size follows at once, not at the next layout pass: its layout holds the bar's
      // size from before until the bar says it changed.
      i.Bar->updateGeometry();
      if (i.Holder->layout()) i.Holder->layout()->invalidate();
    }
    if (PlaceBars() == 0 || size == 12) break;
  }
  // What the places were decided by; the layout requests this arrangement posts find them unchanged.
  FPlacedWidth = FArea->width();
  for (TItem& i : FItems) i.Placed = i.Holder->sizeHint();
  FArranging = false;
}

bool TControlBar::SizesChanged() const {
  for (const TItem& i : FItems)
    if (i.Holder->sizeHint() != i.Placed) return true;
  return false;
}

int TControlBar::PlaceBars() {
  int rowHeight = 0;
  for (const TItem& i : FItems) rowHeight = std::max(rowHeight, i.Holder->sizeHint().height());
  rowHeight = std::max(rowHeight, 1);
  // Rows by the wanted top (the nearest row), bars in a row by the wanted left.
  std::map<int, std::vector<const TItem*>> rows;
  for (const TItem& i : FItems) {
    const int r = std::max(0, (i.Top - kGap + rowHeight / 2) / rowHeight);
    rows[r].push_back(&i);
  }
  const int width = std::max(FArea->width(), 1);
  int y = kGap;
  int moved = 0;
  // Bars too wide for their row open the next one, ahead of that row's own bars.
  std::vector<const TItem*> carried;
  auto next = rows.begin();
  while (next != rows.end() || !carried.empty()) {
    std::vector<const TItem*> row;
    row.swap(carried);
    const size_t carriedCount = row.size();
    if (next != rows.end()) {
      std::vector<const TItem*>& own = next->second;
      std::stable_sort(own.begin(), own.end(), [](const TItem* a, const TItem* b) { return a->Left < b->Left; });
      row.insert(row.end(), own.begin(), own.end());
      ++next;
    }
    int right = 0;
    bool first = true;
    for (size_t k = 0; k < row.size(); ++k) {
      const TItem* i = row[k];
      const QSize s = i->Holder->sizeHint();
      const int wanted = k < carriedCount ? 0 : i->Left;
      int x = std::max(wanted, first ? 0 : right + kGap);
      if (x + s.width() > width) {
        if (!first && width - s.width() < right + kGap) {
          // Too wide for this row: on to the next one.
          carried.push_back(i);
          ++moved;
          continue;
        }
        // Short of its wanted place, but still in its row.
        x = std::max(0, width - s.width());
        if (s.width() > width) ++moved;
      }
      i->Holder->setGeometry(x, y, s.width(), rowHeight);
      right = x + s.width();
      first = false;
    }
    y += rowHeight + kGap;
  }
  FArea->setFixedHeight(y);
  return moved;
}

bool TControlBar::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == FArea) {
    switch (Event->type()) {
      case QEvent::Resize:
        // A new height is the arrangement's own doing; only a new width can move a bar.
        if (FArea->width() != FPlacedWidth) Arrange();
        break;
      case QEvent::StyleChange:
      case QEvent::FontChange:
      case QEvent::ScreenChangeInternal:
        Arrange();
        break;
      default:
        break;
    }
  } else if (Event->type() == QEvent::LayoutRequest || Event->type() == QEvent::Show) {
    // A bar's buttons were shown or hidden, or their pictures changed size. The requests that an
    // arrangement posts itself find every bar at the size it was placed with, and arrange nothing.
    if (SizesChanged()) Arrange();
  }
  return QToolBar::eventFilter(Watched, Event);
}
