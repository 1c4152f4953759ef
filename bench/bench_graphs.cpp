// Speed of the tetrahedral paint pass: projection, depth order and the symbols of 10,000 tagged
// cases drawn into a 1000 x 700 image, with their case-number labels (argument 1, the window's
// default) and without (argument 0). Goal: the labelled pass in at most 10 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <random>

#include "components/ZVDataSheet.h"
#include "graphs/VXGraphs.h"
#include "graphs/Vxsett.h"
#include "platform/Canvas.h"

namespace {

constexpr int kCases = 10000;

void BM_TetrahedralPaintPass(benchmark::State& state) {
  TZVDataSheet sheet;
  TVX_Graphs graphs;
  TVX_Settings settings;
  VX_Graphs = &graphs;
  VX_Settings = &settings;
  graphs.ZVDataSheet1 = &sheet;

  sheet.NewSheet(4, kCases);
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(0.0, 100.0);
  for (int r = 1; r <= kCases; ++r) {
    for (int c = 1; c <= 4; ++c) sheet.PutNumber(c, r, u(rng));
    sheet.TagRow(r);
  }
  graphs.AllocRows(sheet.RowCount(), false);
  graphs.RebuildVariableLists(false);
  for (int i = 0; i < 4; ++i) {
    graphs.ApexChooser(i)->setCurrentIndex(i + 1);
    graphs.GCBoxChange(graphs.ApexChooser(i));
  }
  if (graphs.FPlotState != 2) state.SkipWithError("plot state not 2");

  graphs.FViewLabels = state.range(0) != 0;
  QImage image(1000, 700, QImage::Format_RGB32);
  graphs.SetPageMetrics(1000, 700, 96.0 / 254.0, 1.0);
  for (auto _ : state) {
    image.fill(Qt::white);
    TQtCanvas canvas(&image);
    graphs.FReproject = true;
    graphs.PaintPage(canvas, ptBitmap);
    benchmark::DoNotOptimize(graphs.FCasesPlotted);
  }
  if (graphs.FCasesPlotted != kCases) state.SkipWithError("not every case drawn");
  VX_Graphs = nullptr;
  VX_Settings = nullptr;
}
BENCHMARK(BM_TetrahedralPaintPass)->ArgName("labels")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
