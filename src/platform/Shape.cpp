/*
 * Paints a widget-sized rectangle: a fill in the brush colour, then an outline stroked inside the
 * bounds with the pen's width, style and colour. The pen can instead invert what lies beneath.
 * Mouse events are ignored so they go to the parent.
 */
#include "platform/Shape.h"

#include <QMouseEvent>
#include <QPainter>

TShape::TShape(QWidget* AOwner) : QWidget(AOwner) {
  // With no system background and no auto-fill, a clear brush leaves the parent's pixels showing
  // through.
  setAttribute(Qt::WA_NoSystemBackground);
  setAutoFillBackground(false);
}

void TShape::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (Brush.Style != bsClear) p.fillRect(rect(), ToQColor(Brush.Color));
  // With no outline to draw, painting ends after the fill.
  if (Pen.Style == psClear || Pen.Width <= 0) return;
  // The outline lies inside the bounds, as wide as the pen.
  const int w = std::max(1, Pen.Width);
  // In this mode the outline inverts the pixels beneath where the pen colour is set, instead of
  // covering them.
  if (PenMode == pmNotMask) p.setCompositionMode(QPainter::RasterOp_NotSourceOrNotDestination);
  QPen pen(ToQColor(Pen.Color));
  pen.setWidth(w);
  pen.setJoinStyle(Qt::MiterJoin);
  switch (Pen.Style) {
    case psDash: pen.setStyle(Qt::DashLine); break;
    case psDot: pen.setStyle(Qt::DotLine); break;
    case psDashDot: pen.setStyle(Qt::DashDotLine); break;
    case psDashDotDot: pen.setStyle(Qt::DashDotDotLine); break;
    default: break;
  }
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  const qreal half = w / 2.0;
  // A pen is centred on its path, so the path is inset by half the pen width. With a width of 100
  // and a pen of 3, the path runs from 1.5 to 98.5 and the stroke covers pixels 0 to 100.
  p.drawRect(QRectF(half, half, width() - w, height() - w));
}

// Ignored mouse events travel on to the parent with their positions mapped.
void TShape::mousePressEvent(QMouseEvent* Event) { Event->ignore(); }
void TShape::mouseReleaseEvent(QMouseEvent* Event) { Event->ignore(); }
void TShape::mouseMoveEvent(QMouseEvent* Event) { Event->ignore(); }
void TShape::mouseDoubleClickEvent(QMouseEvent* Event) { Event->ignore(); }
