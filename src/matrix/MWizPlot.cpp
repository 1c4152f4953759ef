/*
 * Paints a singular-value plot onto a canvas: a vertical axis with a decade scale from 10^-14 to
 * 10^2, one point per value spaced evenly across the width and, when the guess threshold lies on
 * the scale, horizontal lines for the guess and numeric zero thresholds. PlotHeight maps values
 * and thresholds onto the same scale, so the points and the lines agree. Each marker's colour
 * shows on which side of the thresholds its value lies.
 */
#include "matrix/MWizPlot.h"

#include <QString>
#include <cmath>
#include <cstdlib>
#include <span>

#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "platform/MathUtil.h"
#include "platform/SysUtils.h"

namespace {

// Height of a value on the singular-value plot: Base for values at or below 1e-14, else the
// decade scale above Y0 (the height of 10^0), D pixels a decade.
int PlotHeight(double Value, int Base, int Y0, int D) {
  // The negated test also sends NaN to Base. With D = 20 and Y0 = Base - 280, a value of 100 lands
  // at Y0 - 40 = Base - 320, the top of the scale; 1e-14 would reach Base by the logarithm as
  // well.
  if (!(Value > 1e-14)) return Base;
  return Y0 - RoundInt(std::log10(Value) * D);
}

}  // namespace

void PaintSingularValuePlot(TCanvas& c, int Wd, int Ht, const TSVPlotData& Data) {
  const int n = static_cast<int>(Data.Values.size());
  c.Font().Name = QStringLiteral("Arial");
  c.Font().Height = -9;
  c.Font().Style = 0;
  c.Font().Color = clBtnShadow;
  c.Pen() = TPen{clBtnShadow, 1, psSolid};
  c.Brush().Style = bsClear;

  const int L = c.TextWidth(QStringLiteral("000")) + 5;
  c.MoveTo(L, 5);
  c.LineTo(L, Ht - 18);
  const int PW = Wd - L - 8, PH = Ht - 5 - 18;
  const TPoint O{L, Ht - 18};
  // Sixteen decades share the plot height: with Ht = 183, PH = 160 and D = 10, so 10^0 sits 140
  // pixels above the origin.
  const int D = PH / 16;
  const int y0 = O.Y - 14 * D;
  const int fontHeight = c.Font().Height;
  for (int k = -14; k <= 2; ++k) {
    const int y = O.Y - (k + 14) * D;
    c.MoveTo(O.X, y);
    // Odd exponents get a short unlabelled tick, even ones a longer tick and a label such as
    // "-04", " 00" or "+02", right-aligned against the axis.
    if (k % 2 != 0) {
      c.LineTo(O.X + 4, y);
      continue;
    }
    c.LineTo(O.X + 6, y);
    const QString label = (k > 0 ? QStringLiteral("+") : k < 0 ? QStringLiteral("-") : QStringLiteral(" ")) +
                          QStringLiteral("%1").arg(std::abs(k), 2, 10, QLatin1Char('0'));
    c.TextOut(L - 3 - c.TextWidth(label), y - std::abs(fontHeight / 2) - 2, label);
  }
  // Returning here keeps PW / (n - 1) below from dividing by zero.
  if (n < 2) return;

  const int X = PW / (n - 1);
  // Both arrays are 1-based with slot 0 unused; the polyline starts past it.
  std::vector<TPoint> pts(n + 1);
  std::vector<double> s(n + 1);
  for (int i = 1; i <= n; ++i) {
    s[i] = Data.Values[i - 1];
    pts[i] = TPoint{O.X + (i - 1) * X, PlotHeight(s[i], O.Y, y0, D)};
  }
  for (int i = 1; i <= n; ++i) {
    bool labelled = true;
    int tick = 4;
    if (n >= 45) {
      labelled = i % 3 == 0;
      tick = labelled ? 6 : 4;
    } else if (n >= 25) {
      labelled = i % 2 == 1;
      tick = labelled ? 6 : 4;
    }
    c.MoveTo(pts[i].X, O.Y);
    c.LineTo(pts[i].X, O.Y - tick);
    // The values ascend, so the numbers count down: the leftmost point is n and the rightmost 1.
    // From 45 values on only every third point is numbered, from 25 to 44 every odd one, each with
    // a longer tick.
    if (labelled) c.TextOut(pts[i].X - 2, O.Y + 3, QString::number(n - i + 1));
  }

  if (Data.GuessZT >= 1e-14) {
    const int yG = PlotHeight(Data.GuessZT, O.Y, y0, D);
    c.Pen() = TPen{clLime, 1, psDash};
    c.MoveTo(O.X + 1, yG - 1);
    c.LineTo(O.X + PW, yG - 1);
    c.Pen() = TPen{clMaroon, 1, psDash};
    c.MoveTo(O.X + 1, yG);
    c.LineTo(O.X + PW, yG);
    const QString guess = QStringLiteral("Guess ZT: ") + FloatToStrF(Data.GuessZT, ffExponent, 5, 0);
    c.Font().Color = clGreen;
    c.TextOut(O.X + PW - L / 2 - c.TextWidth(guess), yG - std::abs(fontHeight) - 6, guess);
    const int yN = PlotHeight(Data.NumericZT, O.Y, y0, D);
    c.Pen() = TPen{clMaroon, 1, psSolid};
    c.MoveTo(O.X + 1, yN);
    c.LineTo(O.X + PW, yN);
    c.Font().Color = clMaroon;
    c.TextOut(O.X + 8, yN + 3, QStringLiteral("Numeric ZT: ") + FloatToStrF(Data.NumericZT, ffExponent, 5, 0));
  }

  c.Pen() = TPen{clGreen, 1, psSolid};
  c.Polyline(std::span<const TPoint>(pts.data() + 1, n));
  for (int i = 1; i <= n; ++i) {
    // Red at or below the numeric threshold, lime above the guess threshold or below the gap
    // value, yellow for the rest.
    if (s[i] <= Data.NumericZT) {
      c.Pen().Color = clMaroon;
      c.Brush() = TBrush{clRed, bsSolid};
    } else if (s[i] > Data.GuessZT || s[i] < Data.GapValue) {
      c.Pen().Color = clGreen;
      c.Brush() = TBrush{clLime, bsSolid};
    } else {
      c.Pen().Color = clMaroon;
      c.Brush() = TBrush{clYellow, bsSolid};
    }
    c.Rectangle(pts[i].X - 3, pts[i].Y - 3, pts[i].X + 3, pts[i].Y + 3);
  }
}
