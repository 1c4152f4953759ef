/*
 * Scales colour channels toward black or white and paints stepwise gradients band by band.
 */
#include "components/VoduvaLibrary.h"

#include <cmath>

#include "platform/MathUtil.h"

TColor DarkenColor(TColor Color, int Percent) {
  // For example Percent 30 gives 0.7, so a channel of 200 becomes 140.
  const double f = 1 - std::fabs(static_cast<double>(Percent)) * 0.01;
  // Percent 0 gives f of 1 and beyond +-100 a negative f; both return Color.
  if (f < 0 || f >= 1) return Color;
  return RGB(RoundInt(GetRValue(Color) * f), RoundInt(GetGValue(Color) * f), RoundInt(GetBValue(Color) * f));
}

TColor LightenColor(TColor Color, int Percent) {
  const double f = std::fabs(static_cast<double>(Percent)) * 0.01;
  if (f == 0 || f > 1) return Color;
  // For example a channel of 100 with f 0.4 becomes 100 + 62 = 162.
  auto up = [f](int c) { return c + RoundInt((255 - c) * f); };
  return RGB(up(GetRValue(Color)), up(GetGValue(Color)), up(GetBValue(Color)));
}

void GradientFill(TCanvas& DC, const TRect& Rect, int Steps, TColor StartColor, TColor EndColor,
                  TGradientDirection Direction) {
  if (Steps < 1) return;
  // System colours are resolved to RGB before their channels are read.
  const TColor a = ColorToRGB(StartColor), b = ColorToRGB(EndColor);
  // For example red going from 0 to 255 in 5 steps moves 51 a band, so band 1 is 51 and band 5 is
  // 255.
  const double dr = (GetRValue(b) - GetRValue(a)) / static_cast<double>(Steps);
  const double dg = (GetGValue(b) - GetGValue(a)) / static_cast<double>(Steps);
  const double db = (GetBValue(b) - GetBValue(a)) / static_cast<double>(Steps);
  const int extent = Direction == gfTopToBottom ? Rect.Height() : Rect.Width();
  const double s = extent / static_cast<double>(Steps);
  const TBrush saved = DC.Brush();
  for (int i = 1; i <= Steps; ++i) {
    DC.Brush().Color = RGB(GetRValue(a) + RoundInt(i * dr), GetGValue(a) + RoundInt(i * dg),
                           GetBValue(a) + RoundInt(i * db));
    DC.Brush().Style = bsSolid;
    // Edges are rounded from the running total, so bands tile without gaps: 10 pixels in 3 steps
    // give 0-3, 3-7 and 7-10.
    const int from = RoundInt((i - 1) * s), to = RoundInt(i * s);
    TRect band = Direction == gfTopToBottom ? TRect{0, from, Rect.Width(), to} : TRect{from, 0, to, Rect.Height()};
    band.Left += Rect.Left;
    band.Right += Rect.Left;
    band.Top += Rect.Top;
    band.Bottom += Rect.Top;
    DC.FillRect(band);
  }
  // The caller's brush is put back.
  DC.Brush() = saved;
}
