// Opening and saving a 100,000-case by 20-variable numeric tab-separated file (about 14 MB)
// through the data window, as File > Open and File > Save do it, with pandas.read_csv of the same
// file (Debian's python3-pandas, run by /usr/bin/python3) beside it in the same run.
// Goals: the open (read, decode, split, parse, store and the first paint of the grid) takes no
// longer than pandas.read_csv; at most 32 heap bytes per numeric cell after loading; the save in a
// third of the time it took before the sheet's storage was reworked.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "components/ZVDataSheet.h"
#include "datawindow/VXMain.h"
#include "platform/Locale.h"
#include "platform/UiServices.h"

namespace {

constexpr int kCols = 20;
constexpr int kRows = 100000;
constexpr double kCells = double(kCols) * kRows;

QTemporaryDir& WorkDir() {
  static QTemporaryDir dir;
  return dir;
}

// The data file, made once: a names line and 100,000 lines of numbers of mixed magnitudes and
// lengths, CR LF line ends.
QString DataFile() {
  static const QString path = [] {
    const QString p = WorkDir().filePath(QStringLiteral("numbers.tsv"));
    QByteArray text;
    text.reserve(15 << 20);
    for (int c = 1; c <= kCols; ++c) text += (c > 1 ? "\t" : "") + QByteArray("V") + QByteArray::number(c);
    text += "\r\n";
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> mant(0.0, 1.0);
    std::uniform_int_distribution<int> mag(-3, 4);
    int k = 0;
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kCols; ++c, ++k) {
        if (c) text += '\t';
        text += QByteArray::number(mant(rng) * std::pow(10.0, mag(rng)), 'g', 3 + k % 6);
      }
      text += "\r\n";
    }
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) return QString();
    return p;
  }();
  return path;
}

// Heap in use, large blocks that malloc maps on their own included.
double HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return double(m.uordblks) + double(m.hblkhd);
}

std::unique_ptr<TVX_Main> NewWindow() {
  auto w = std::make_unique<TVX_Main>();
  w->FAutoConnect = false;
  w->FBackupFiles = false;
  w->resize(1280, 800);
  w->show();
  QApplication::processEvents();
  return w;
}

// One open of the file into a fresh window, timed from the read of the file to the grid's first
// paint of the loaded sheet; the heap it leaves is counted per cell.
void BM_OpenNumericTsv(benchmark::State& state) {
  const QString path = DataFile();
  if (path.isEmpty()) {
    state.SkipWithError("the data file could not be written");
    return;
  }
  double bytesPerCell = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto w = NewWindow();
    malloc_trim(0);
    const double before = HeapInUse();
    state.ResumeTiming();
    const bool ok = w->OpenDataFile(path, true);
    w->ZVDataSheet1->viewport()->repaint();
    state.PauseTiming();
    bytesPerCell = (HeapInUse() - before) / kCells;
    if (!ok || w->ZVDataSheet1->RowCount() != kRows + 1 || w->ZVDataSheet1->ColCount() != kCols + 1)
      state.SkipWithError("the file did not load whole");
    w.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kCells));
  state.SetBytesProcessed(state.iterations() * QFile(path).size());
  state.counters["heap_bytes_per_cell"] = bytesPerCell;
}
BENCHMARK(BM_OpenNumericTsv)->Unit(benchmark::kMillisecond)->Iterations(3);

// The peer: pandas.read_csv of the same file, timed inside python3 (start-up and import left out).
void BM_PandasReadCsv(benchmark::State& state) {
  const QString path = DataFile();
  if (std::system("/usr/bin/python3 -c 'import pandas' >/dev/null 2>&1") != 0) {
    state.SkipWithError("peer skipped: /usr/bin/python3 cannot import pandas (install python3-pandas)");
    return;
  }
  const std::string cmd = "/usr/bin/python3 -c 'import sys, time, pandas\n"
                          "t = time.perf_counter()\n"
                          "df = pandas.read_csv(sys.argv[1], sep=\"\\t\")\n"
                          "print(time.perf_counter() - t, df.shape[0], df.shape[1])' '" +
                          path.toStdString() + "'";
  for (auto _ : state) {
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) {
      state.SkipWithError("python3 could not be started");
      return;
    }
    double seconds = 0;
    int rows = 0, cols = 0;
    const int got = fscanf(p, "%lf %d %d", &seconds, &rows, &cols);
    const int rc = pclose(p);
    if (got != 3 || rc != 0 || rows != kRows || cols != kCols) {
      state.SkipWithError("pandas.read_csv failed");
      return;
    }
    state.SetIterationTime(seconds);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kCells));
}
BENCHMARK(BM_PandasReadCsv)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// File > Save of the loaded sheet back to its tab-separated file.
void BM_SaveNumericTsv(benchmark::State& state) {
  const QString copy = WorkDir().filePath(QStringLiteral("saved.tsv"));
  QFile::remove(copy);
  if (DataFile().isEmpty() || !QFile::copy(DataFile(), copy)) {
    state.SkipWithError("the data file could not be copied");
    return;
  }
  auto w = NewWindow();
  if (!w->OpenDataFile(copy, true)) {
    state.SkipWithError("the data file did not open");
    return;
  }
  for (auto _ : state) w->Save1Click(nullptr);
  if (QFile(copy).size() < QFile(DataFile()).size() / 2) state.SkipWithError("the file was not written");
  state.SetItemsProcessed(state.iterations() * int64_t(kCells));
}
BENCHMARK(BM_SaveNumericTsv)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The window reads and writes its settings in HOME: a private one leaves the user's alone.
  QTemporaryDir home;
  qputenv("HOME", home.path().toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
  QApplication app(argc, argv);
  SetFormatSettings(FixedFormatSettings());
  // A failure message must not wait for a person.
  TScopedUiServices ui;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
