#include "platform/Label3D.h"

#include <QPainter>

namespace {
QPoint Offset(TEffectDirection d, int depth) {
  switch (d) {
    case edLowerLeft: return QPoint(-depth, depth);
    case edLowerRight: return QPoint(depth, depth);
    case edUpperLeft: return QPoint(-depth, -depth);
    case edUpperRight: return QPoint(depth, -depth);
  }
  return QPoint();
}
}  // namespace

TLabel3D::TLabel3D(QWidget* Parent) : QWidget(Parent) { setAttribute(Qt::WA_TranslucentBackground); }

void TLabel3D::SetCaption(const QString& Value) {
  FCaption = Value;
  updateGeometry();
  update();
}

void TLabel3D::SetTextColor(TColor Value) {
  FTextColor = Value;
  update();
}

void TLabel3D::SetShadow(TColor Color, int Depth, TEffectDirection Direction) {
  FShadowColor = Color;
  FShadowDepth = std::max(0, Depth);
  FShadowDirection = Direction;
  updateGeometry();
  update();
}

void TLabel3D::SetHighlight(TColor Color, int Depth, TEffectDirection Direction) {
  FHighlightColor = Color;
  FHighlightDepth = std::max(0, Depth);
  FHighlightDirection = Direction;
  updateGeometry();
  update();
}

void TLabel3D::SetAlignment(Qt::Alignment Value) {
  FAlignment = Value;
  update();
}

QSize TLabel3D::sizeHint() const {
  const int d = 2 * std::max(FShadowDepth, FHighlightDepth);
  return fontMetrics().size(0, FCaption) + QSize(d, d);
}

// The text sits inside a margin as deep as the deepest effect so that neither is cut off.
void TLabel3D::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int m = std::max(FShadowDepth, FHighlightDepth);
  const QRect inner = rect().adjusted(m, m, -m, -m);
  auto draw = [&](QPoint offset, TColor color) {
    p.setPen(ToQColor(color));
    p.drawText(inner.translated(offset), static_cast<int>(FAlignment), FCaption);
  };
  if (FShadowDepth > 0) draw(Offset(FShadowDirection, FShadowDepth), FShadowColor);
  if (FHighlightDepth > 0) draw(Offset(FHighlightDirection, FHighlightDepth), FHighlightColor);
  draw(QPoint(), FTextColor);
}
