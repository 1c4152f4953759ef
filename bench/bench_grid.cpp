// Painting speed of the data sheet: a full repaint of a 100,000-case by 20-variable numeric sheet
// shown at 1280 x 800, the repaint after scrolling one row or one page, hiding and showing nearly
// every case, and fitting a column to its widest text. Goal: a full repaint under 5 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <random>

#include "components/ZVDataSheet.h"
#include "platform/Locale.h"

namespace {

constexpr int kCols = 20;
constexpr int kRows = 100000;

TZVDataSheet& ShownSheet() {
  static TZVDataSheet* sheet = [] {
    auto* s = new TZVDataSheet;
    SetupDataWindowSheet(s);
    s->NewSheet(kCols, kRows);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> v(-1000.0, 100000.0);
    for (int r = 1; r <= kRows; ++r)
      for (int c = 1; c <= kCols; ++c) s->PutNumber(c, r, v(rng));
    // some texts, tags and a system set, as a working sheet has them
    for (int r = 1; r <= kRows; r += 3) s->SetCell(1, r, QStringLiteral("Sample %1").arg(r));
    s->TagRows(1, kRows / 2, true);
    s->TagCols(2, 6, true);
    s->resize(1280, 800);
    s->show();
    QApplication::processEvents();
    return s;
  }();
  return *sheet;
}

void BM_FullRepaint(benchmark::State& state) {
  TZVDataSheet& s = ShownSheet();
  s.SetTopRow(50000);
  for (auto _ : state) s.viewport()->repaint();
  state.counters["cells"] = double(s.VisibleColCount() + 1) * (s.VisibleRowCount() + 1);
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

void BM_ScrollOneRow(benchmark::State& state) {
  TZVDataSheet& s = ShownSheet();
  int top = 1000;
  for (auto _ : state) {
    s.verticalScrollBar()->setValue(++top);
    s.viewport()->repaint();
    if (top > kRows - 100) top = 1000;
  }
}
BENCHMARK(BM_ScrollOneRow)->Unit(benchmark::kMillisecond);

void BM_PageDown(benchmark::State& state) {
  TZVDataSheet& s = ShownSheet();
  s.SetTopRow(1);
  s.setFocus();
  for (auto _ : state) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(&s, &key);
    s.viewport()->repaint();
    if (s.TopRow() > kRows - 100) s.SetTopRow(1);
  }
}
BENCHMARK(BM_PageDown)->Unit(benchmark::kMillisecond);

// A case filter hides and shows rows one by one; the grid must not measure the screen each time.
void BM_HideAndShowAllRows(benchmark::State& state) {
  TZVDataSheet& s = ShownSheet();
  s.SetTopRow(1);
  for (auto _ : state) {
    s.HideRows(1, kRows - 10, true);
    s.viewport()->repaint();
    s.HideRows(1, kRows - 10, false);
    s.viewport()->repaint();
  }
}
BENCHMARK(BM_HideAndShowAllRows)->Unit(benchmark::kMillisecond);

void BM_AutoSizeColWidth(benchmark::State& state) {
  TZVDataSheet& s = ShownSheet();
  for (auto _ : state) s.AutoSizeColWidth(3);
  state.SetItemsProcessed(state.iterations() * int64_t(kRows));
}
BENCHMARK(BM_AutoSizeColWidth)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  SetFormatSettings(FixedFormatSettings());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
