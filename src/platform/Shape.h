#pragma once
// A rectangle drawn over its parent: the page frame, its shadows, the selection marks and the
// rubber band of the graphs window. It takes no mouse input of its own (presses, moves and
// releases go on to the parent, in the parent's coordinates) but still shows its tool tip.
#include <QWidget>

#include "platform/Canvas.h"
#include "platform/Colors.h"

// How the pen combines with what lies beneath it.
enum TPenMode { pmCopy, pmNotMask };

class TShape : public QWidget {
  Q_OBJECT
 public:
  explicit TShape(QWidget* AOwner = nullptr);

  TPen Pen;        // Width 0 or Style psClear: no outline
  TBrush Brush;    // Style bsClear: no fill
  TPenMode PenMode = pmCopy;

  void SetBounds(int Left, int Top, int Width, int Height) { setGeometry(Left, Top, Width, Height); }

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
};
