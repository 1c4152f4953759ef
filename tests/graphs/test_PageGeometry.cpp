// The page metrics, the rectangle zoom and the selection hint from plain inputs, without a window.
#include <gtest/gtest.h>

#include "FakePlotSheet.h"
#include "common/PlotEngineProbe.h"
#include "graphs/PageGeometry.h"
#include "graphs/VXPlotEngine.h"

namespace {

TPageSizeInputs Inputs() {
  TPageSizeInputs in;  // no printer: A4 landscape at 300 dpi
  in.ScreenPPI = 96;
  in.ScrollBoxWidth = 700;
  in.VScrollWidth = 16;
  in.PaintBoxWidth = 640;
  in.PaintBoxHeight = 448;
  in.DefaultBMPWidth = 800;
  in.DefaultBMPHeight = 566;
  return in;
}

TEST(PageGeometry, EachTargetTakesItsPageSize) {
  struct TCase {
    const char* What;
    TPageTarget Target;
    uint8_t ZoomStyle;
    double Zoom;
    bool DisplayBMP;
    int PPI, Width, Height;
  };
  const TCase cases[] = {
      {"printer", ptPrinter, 0, 1, true, 300, 3508, 2480},
      // 700 - 16 - 14 = 670 wide; 670 / 1.41452 = 473.66
      {"screen, fit", ptScreen, 0, 1, true, 96, 670, 474},
      // 3508 x 96 / 300 = 1122.56
      {"screen, actual size", ptScreen, 1, 1, true, 96, 1123, 794},
      {"screen, zoomed", ptScreen, 2, 2.5, true, 96, 2808, 1985},
      {"metafile", ptMetafile, 2, 2.5, true, 96, 1123, 794},
      {"bitmap, screen sized", ptBitmap, 0, 1, true, 96, 640, 448},
      {"bitmap, screen sized but zoomed", ptBitmap, 2, 2.5, true, 96, 800, 566},
      {"bitmap, default size", ptBitmap, 1, 1, false, 96, 800, 566},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TPageSizeInputs in = Inputs();
    in.ZoomStyle = c.ZoomStyle;
    in.Zoom = c.Zoom;
    in.UseDisplayBMPSize = c.DisplayBMP;
    const TPageSize page = TargetPageSize(c.Target, in);
    EXPECT_EQ(page.PPI, c.PPI);
    EXPECT_EQ(page.Width, c.Width);
    EXPECT_EQ(page.Height, c.Height);
    EXPECT_DOUBLE_EQ(page.PxPerTenthMM, c.PPI / 254.0);
    EXPECT_DOUBLE_EQ(page.PageScale, (c.Width / double(c.PPI)) / (3508 / 300.0));
  }
  // A view too narrow for a page still gives a page of one pixel.
  TPageSizeInputs in = Inputs();
  in.ScrollBoxWidth = 10;
  const TPageSize tiny = TargetPageSize(ptScreen, in);
  EXPECT_EQ(tiny.Width, 1);
  EXPECT_EQ(tiny.Height, 1);
}

TEST(PageGeometry, RectangleZoomIsCappedPerStepAndOverall) {
  // A view of 600 x 400 with 16-pixel scroll bars: 584 x 384 to fill.
  struct TCase {
    TRect R;
    double Zoom, Expected, FracX, FracY;
  };
  const TCase cases[] = {
      {TRect{100, 50, 391, 241}, 1.0, 2.0, 100 / 1123.0, 50 / 794.0},   // 292 x 192: twice
      {TRect{100, 50, 199, 249}, 1.0, 384 / 200.0, 100 / 1123.0, 50 / 794.0},  // the narrower ratio wins
      {TRect{10, 10, 10, 10}, 1.0, 10.0, 10 / 1123.0, 10 / 794.0},       // at most ten per step
      {TRect{0, 0, 0, 0}, 5.0, 30.0, 0, 0},                              // at most 30
      {TRect{0, 0, 99, 99}, 0.0, 0.01, 0, 0},                            // a zoom not above 0 becomes 0.01
  };
  for (const TCase& c : cases) {
    const TZoomView v = ZoomedToRect(c.R, c.Zoom, 600, 400, 16, 1123, 794);
    EXPECT_DOUBLE_EQ(v.Zoom, c.Expected) << c.R.Left << "," << c.R.Top << " " << c.R.Right << "," << c.R.Bottom;
    EXPECT_DOUBLE_EQ(v.ScrollFraction[0], c.FracX);
    EXPECT_DOUBLE_EQ(v.ScrollFraction[1], c.FracY);
  }
}

TEST(PageGeometry, SelectionHintNamesTheCaseAndItsApexes) {
  EXPECT_EQ(SelectionHint(7, std::nullopt, {}, {}), QStringLiteral("[7] "));
  EXPECT_EQ(SelectionHint(7, QStringLiteral("Rock"), {"Si", "Al"}, {"1.5", ""}),
            QStringLiteral("[7] Rock\r\nSi: 1.5\r\nAl: "));

  // The engine takes the texts from its sheet and the choices it was given: three apexes on the
  // triangular page, four on the others; the label only with a label variable.
  TFakeSheet sheet;
  sheet.names = {"Si", "Al", "Fe", "Mg", "Name"};
  sheet.SetRows({{"1", "2", "3", "4", "one"}, {"5", "6", "7", "8", "two"}});
  TPlotEngine engine;
  engine.SetPlotSheet(&sheet);
  engine.SetChoices({"Si", "Al", "Fe", "Mg"}, {1, 2, 3, 4}, {0, 0, 0, 5, 0, 0}, 5);
  TPlotEngineProbe::FHasLabelVar(engine) = true;
  EXPECT_EQ(engine.SelectedPointHint(2), QStringLiteral("[2] two\r\nSi: 5\r\nAl: 6\r\nFe: 7\r\nMg: 8"));
  engine.SetPlotPage(ppTriangularPlot);
  TPlotEngineProbe::FHasLabelVar(engine) = false;
  EXPECT_EQ(engine.SelectedPointHint(1), QStringLiteral("[1] \r\nSi: 1\r\nAl: 2\r\nFe: 3"));
}

}  // namespace
