#pragma once
// A bar across the top of a window that holds several tool bars in rows. Each tool bar has a grip
// at its left end by which it is dragged to another place in the bar; rows are added as needed. A
// tool bar that no longer fits the window's width at its place moves left in its row, the
// pictures get smaller, and only then does it move down, ahead of the next row's bars.
// Positions are pixel offsets (Top, Left) inside the bar, as the window's settings store them.
#include <QToolBar>
#include <vector>

class TControlBar : public QToolBar {
 public:
  explicit TControlBar(QWidget* AOwner = nullptr);

  // Takes Bar into the control bar at the wanted place.
  void AddBar(QToolBar* Bar, int Top, int Left);
  // The wanted place of Bar: where it was put or dropped (not moved by the window's width).
  int BarTop(const QToolBar* Bar) const;
  int BarLeft(const QToolBar* Bar) const;
  void SetBarPosition(QToolBar* Bar, int Top, int Left);
  // Where Bar stands now, in the bar's own coordinates.
  QRect BarGeometry(const QToolBar* Bar) const;
  // Drops Bar at Pos (its top-left corner, in the bar's coordinates), as a drag by the grip does.
  void DropBar(QToolBar* Bar, QPoint Pos);
  // Lays the tool bars out again for the current width, with smaller pictures (down to 12 pixels)
  // while a bar would otherwise leave its row.
  void Arrange();
  // How many times the bars have been arranged; a window at rest arranges nothing.
  int Arrangements() const { return FArrangements; }

 private:
  friend class TControlBarGrip;
  struct TItem {
    QWidget* Holder;
    QToolBar* Bar;
    int Top, Left;
    QSize Placed;  // the holder's size when the bars were last arranged
  };
  const TItem* Find(const QToolBar* Bar) const;
  TItem* Find(const QToolBar* Bar);
  // Places the bars at the current picture size; tells how many had to leave their row (or are
  // wider than the window).
  int PlaceBars();
  // Whether a bar's size differs from the one it was last arranged with.
  bool SizesChanged() const;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

  QWidget* FArea = nullptr;
  std::vector<TItem> FItems;
  bool FArranging = false;
  int FPlacedWidth = -1;
  int FArrangements = 0;
};
