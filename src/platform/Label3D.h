/*
 * Declares the corner directions and the label's accessors. Each effect is a colour, a depth and a
 * direction held together in a private TEffect and set as a whole through SetShadow or
 * SetHighlight. By default only the shadow shows: gray, 2 pixels toward the lower right. The
 * highlight is white toward the upper left but has depth 0, so nothing draws it until it is given
 * a depth. Text starts aligned to the top left in the window-text colour.
 */
#pragma once
// A label whose text stands out in 3-D: a shadow of some depth toward one corner and a highlight
// toward another, drawn under the text itself.
#include <QWidget>

#include "platform/Colors.h"

enum TEffectDirection { edLowerLeft, edLowerRight, edUpperLeft, edUpperRight };

class TLabel3D : public QWidget {
  Q_OBJECT
 public:
  explicit TLabel3D(QWidget* Parent = nullptr);

  QString Caption() const { return FCaption; }
  void SetCaption(const QString& Value);
  TColor TextColor() const { return FTextColor; }
  void SetTextColor(TColor Value);
  void SetShadow(TColor Color, int Depth, TEffectDirection Direction);
  void SetHighlight(TColor Color, int Depth, TEffectDirection Direction);
  TColor ShadowColor() const { return FShadow.Color; }
  int ShadowDepth() const { return FShadow.Depth; }
  TEffectDirection ShadowDirection() const { return FShadow.Direction; }
  TColor HighlightColor() const { return FHighlight.Color; }
  int HighlightDepth() const { return FHighlight.Depth; }
  TEffectDirection HighlightDirection() const { return FHighlight.Direction; }
  void SetAlignment(Qt::Alignment Value);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* Event) override;

 private:
  struct TEffect {
    TColor Color;
    int Depth;
    TEffectDirection Direction;
  };
  void SetEffect(TEffect& Effect, TColor Color, int Depth, TEffectDirection Direction);

  QString FCaption;
  TColor FTextColor = clWindowText;
  TEffect FShadow{clGray, 2, edLowerRight};
  TEffect FHighlight{clWhite, 0, edUpperLeft};
  Qt::Alignment FAlignment = Qt::AlignLeft | Qt::AlignTop;
};
