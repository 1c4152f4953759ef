/*
 * Paints the caption up to three times: the shadow first, then the highlight, each shifted
 * diagonally by its depth, and last the text itself in its own colour on top. Setters store the
 * new value and repaint. The setters that change the caption or an effect also call
 * updateGeometry, because sizeHint depends on both.
 */
#include "platform/Label3D.h"

#include <QPainter>

namespace {
// Maps a corner to a diagonal shift; for example, depth 2 toward edUpperLeft gives (-2, -2).
QPoint Offset(TEffectDirection d, int depth) {
  switch (d) {
    case edLowerLeft: return QPoint(-depth, depth);
    case edLowerRight: return QPoint(depth, depth);
    case edUpperLeft: return QPoint(-depth, -depth);
    case edUpperRight: return QPoint(depth, -depth);
  }
  // Reached only for a value outside the enum, and then there is no shift.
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

void TLabel3D::SetEffect(TEffect& Effect, TColor Color, int Depth, TEffectDirection Direction) {
  // A negative depth becomes 0, which paintEvent treats as "do not draw this effect".
  Effect = TEffect{Color, std::max(0, Depth), Direction};
  updateGeometry();
  update();
}

void TLabel3D::SetShadow(TColor Color, int Depth, TEffectDirection Direction) {
  SetEffect(FShadow, Color, Depth, Direction);
}

void TLabel3D::SetHighlight(TColor Color, int Depth, TEffectDirection Direction) {
  SetEffect(FHighlight, Color, Depth, Direction);
}

void TLabel3D::SetAlignment(Qt::Alignment Value) {
  FAlignment = Value;
  update();
}

QSize TLabel3D::sizeHint() const {
  // Example: with shadow depth 2 and highlight depth 0, each dimension of the text size grows by
  // 4, leaving a margin of 2 on every side, the same margin paintEvent uses.
  const int d = 2 * std::max(FShadow.Depth, FHighlight.Depth);
  return fontMetrics().size(0, FCaption) + QSize(d, d);
}

// The text sits inside a margin as deep as the deepest effect so that neither is cut off.
void TLabel3D::paintEvent(QPaintEvent*) {
  // The shadow and highlight are drawn before the text so the caption lands on top of both.
  QPainter p(this);
  const int m = std::max(FShadow.Depth, FHighlight.Depth);
  const QRect inner = rect().adjusted(m, m, -m, -m);
  auto draw = [&](QPoint offset, TColor color) {
    p.setPen(ToQColor(color));
    p.drawText(inner.translated(offset), static_cast<int>(FAlignment), FCaption);
  };
  for (const TEffect* e : {&FShadow, &FHighlight})
    if (e->Depth > 0) draw(Offset(e->Direction, e->Depth), e->Color);
  draw(QPoint(), FTextColor);
}
