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
  TColor ShadowColor() const { return FShadowColor; }
  int ShadowDepth() const { return FShadowDepth; }
  TEffectDirection ShadowDirection() const { return FShadowDirection; }
  TColor HighlightColor() const { return FHighlightColor; }
  int HighlightDepth() const { return FHighlightDepth; }
  TEffectDirection HighlightDirection() const { return FHighlightDirection; }
  void SetAlignment(Qt::Alignment Value);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* Event) override;

 private:
  QString FCaption;
  TColor FTextColor = clWindowText;
  TColor FShadowColor = clGray;
  int FShadowDepth = 2;
  TEffectDirection FShadowDirection = edLowerRight;
  TColor FHighlightColor = clWhite;
  int FHighlightDepth = 0;
  TEffectDirection FHighlightDirection = edUpperLeft;
  Qt::Alignment FAlignment = Qt::AlignLeft | Qt::AlignTop;
};
