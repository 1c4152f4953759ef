/*
 * Turns printer metrics, screen resolution and zoom style into the pixel size of the page for each
 * target. It also turns a dragged rectangle into a new zoom and scroll position.
 */
#include "graphs/PageGeometry.h"

#include <algorithm>

#include "platform/MathUtil.h"

int MulDivRound(int A, int B, int C) {
  if (C == 0) return 0;
  // The product is formed in 64 bits, so a page width times a resolution cannot overflow before
  // the division.
  return RoundInt(static_cast<double>(static_cast<int64_t>(A) * B) / C);
}

// With the defaults, 3508 * 96 / 300 = 1122.56, so the page is 1123 screen pixels wide.
int ActualPageWidth(const TPrinterPage& Printer, int ScreenPPI) { return MulDivRound(Printer.Width, ScreenPPI, Printer.DPI); }

TPageSize TargetPageSize(TPageTarget Target, const TPageSizeInputs& In) {
  TPageSize out;
  // Height follows the page aspect and is at least one pixel: 1123 / (3508 / 2480) gives 794.
  auto heightOf = [&In](int Width) { return std::max(1, RoundInt(Width / In.PageAspect)); };
  switch (Target) {
    case ptPrinter:
      out.PPI = In.Printer.DPI;
      out.Width = In.Printer.Width;
      out.Height = In.Printer.Height;
      break;
    case ptScreen:
      out.PPI = In.ScreenPPI;
      if (In.ZoomStyle == 0)
        out.Width = In.ScrollBoxWidth - In.VScrollWidth - 14;
      else if (In.ZoomStyle == 1)
        out.Width = ActualPageWidth(In.Printer, In.ScreenPPI);
      else
        out.Width = RoundInt(ActualPageWidth(In.Printer, In.ScreenPPI) * In.Zoom);
      out.Width = std::max(out.Width, 1);
      out.Height = heightOf(out.Width);
      break;
    case ptMetafile:
      out.PPI = In.ScreenPPI;
      out.Width = ActualPageWidth(In.Printer, In.ScreenPPI);
      out.Height = heightOf(out.Width);
      break;
    case ptBitmap:
      out.PPI = In.ScreenPPI;
      // The on-screen size is used only in styles 0 and 1; the zoomed style takes the default
      // bitmap size.
      if (In.UseDisplayBMPSize && In.ZoomStyle != 2) {
        out.Width = In.PaintBoxWidth;
        out.Height = In.PaintBoxHeight;
      } else {
        out.Width = In.DefaultBMPWidth;
        out.Height = In.DefaultBMPHeight;
      }
      break;
  }
  // An inch is 254 tenths of a millimetre.
  out.PxPerTenthMM = out.PPI / 254.0;
  // The printer target gives exactly 1; an 800-pixel page at 96 PPI gives 8.333 / 11.693, about
  // 0.713.
  out.PageScale = (static_cast<double>(out.Width) / out.PPI) / (static_cast<double>(In.Printer.Width) / In.Printer.DPI);
  return out;
}

TZoomView ZoomedToRect(const TRect& R, double Zoom, int ViewWidth, int ViewHeight, int VScrollWidth, int PageWidth,
                       int PageHeight) {
  TZoomView out;
  // Each axis ratio is capped at 10 and the smaller is taken, so the whole rectangle fits. A 100 x
  // 50 rectangle in an 800 x 600 view with 16-pixel bars gives 7.84 and 10 (11.68 capped), so the
  // zoom grows 7.84 times.
  const double rx = std::min(10.0, static_cast<double>(ViewWidth - VScrollWidth) / (R.Right - R.Left + 1));
  const double ry = std::min(10.0, static_cast<double>(ViewHeight - VScrollWidth) / (R.Bottom - R.Top + 1));
  out.Zoom = Zoom * (rx <= ry ? rx : ry);
  // The negated test also catches a NaN zoom.
  if (!(out.Zoom > 0)) out.Zoom = 0.01;
  if (out.Zoom > 30) out.Zoom = 30;
  out.ScrollFraction[0] = PageWidth > 0 ? static_cast<double>(R.Left) / PageWidth : 0;
  out.ScrollFraction[1] = PageHeight > 0 ? static_cast<double>(R.Top) / PageHeight : 0;
  return out;
}

QString SelectionHint(int Row, const std::optional<QString>& Label, const QStringList& ApexNames,
                      const QStringList& ApexCells) {
  QString hint = QLatin1Char('[') + QString::number(Row) + QStringLiteral("] ");
  if (Label) hint += *Label;
  // Names and cells are paired only up to the shorter list.
  for (qsizetype i = 0; i < ApexNames.size() && i < ApexCells.size(); ++i)
    hint += QStringLiteral("\r\n") + ApexNames[i] + QStringLiteral(": ") + ApexCells[i];
  return hint;
}
