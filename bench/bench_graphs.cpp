// Speed of the paint pass of the graphs window's pages: the tetrahedral view (projection, depth
// order and symbols) and the triangular diagram, with 10,000 and 100,000 tagged cases drawn into a
// 1000 x 700 image, with their case-number labels (labels 1, the window's default) and without
// (labels 0). Goal: the labelled tetrahedral pass of 10,000 cases in at most 10 ms.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <numbers>
#include <random>

#include "common/PlotEngineProbe.h"
#include "graphs/VXPlotEngine.h"
#include "platform/Canvas.h"

namespace {

// The pass of one page (the single tetrahedron or the triangular diagram) over cases with four
// apex variables, all tagged; arguments: labels shown, cases.
void PaintPass(benchmark::State& state, TPlotPage Page) {
  const int cases = static_cast<int>(state.range(1));
  TPlotEngine engine;
  // The window's default view.
  const double zRot = 21 * std::numbers::pi / 180;
  const double xRot = -54 * std::numbers::pi / 180;
  engine.SetRotation(zRot, xRot);
  engine.SetStereoRot(5 * std::numbers::pi / 180);
  TFont font = engine.Settings().FLabelFont;
  font.Name = QStringLiteral("Times New Roman");
  font.SetSize(10);
  engine.SetLabelFont(font);
  engine.SetPlotPage(Page);
  engine.ResizeRows(cases + 1);
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(0.0, 100.0);
  // Cases staged as the sheet's columns would give them.
  auto& apexes = TPlotEngineProbe::FApexValues(engine);
  auto& tagged = TPlotEngineProbe::FCaseTagged(engine);
  for (auto& apex : apexes) apex.emplace(cases + 1);
  for (int r = 1; r <= cases; ++r) {
    for (auto& apex : apexes) (*apex)[r] = u(rng);
    tagged[r] = 1;
  }
  engine.ComputePlotState();
  engine.ComputeCoords();
  if (engine.PlotState() != psTetrahedral) state.SkipWithError("plot state not tetrahedral");

  engine.SetViewLabels(state.range(0) != 0);
  QImage image(1000, 700, QImage::Format_RGB32);
  engine.SetPageMetrics(1000, 700, 96.0 / 254.0, 1.0);
  bool stepped = false;
  for (auto _ : state) {
    image.fill(Qt::white);
    TQtCanvas canvas(&image);
    // A rotation step to and fro, as a drag makes: every pass projects anew.
    stepped = !stepped;
    engine.SetRotation(zRot + (stepped ? std::numbers::pi / 90 : 0.0), xRot);
    engine.PaintPage(canvas, ptBitmap);
    benchmark::DoNotOptimize(engine.CasesPlotted());
  }
  if (engine.CasesPlotted() != cases) state.SkipWithError("not every case drawn");
  state.SetItemsProcessed(state.iterations() * int64_t(cases));
}

void BM_TetrahedralPaintPass(benchmark::State& state) { PaintPass(state, ppSingleTetrahedron); }
BENCHMARK(BM_TetrahedralPaintPass)
    ->ArgNames({"labels", "cases"})
    ->ArgsProduct({{1, 0}, {10000, 100000}})
    ->Unit(benchmark::kMillisecond);

void BM_TriangularPaintPass(benchmark::State& state) { PaintPass(state, ppTriangularPlot); }
BENCHMARK(BM_TriangularPaintPass)
    ->ArgNames({"labels", "cases"})
    ->ArgsProduct({{1, 0}, {10000, 100000}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
