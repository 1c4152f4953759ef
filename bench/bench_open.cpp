// Opening and saving a 100,000-case by 20-variable numeric tab-separated file (about 14 MB)
// through the data window, as File > Open and File > Save do it, with pandas.read_csv of the same
// file (Debian's python3-pandas, run by /usr/bin/python3) beside it in the same run; the open and
// pandas also on 1,000,000 cases (about 144 MB), with the peak memory of each.
// Goals: the open (read, decode, split, parse, store and the first paint of the grid) takes no
// longer than pandas.read_csv; at most 32 heap bytes per numeric cell after loading; the save in a
// third of the time it took before the sheet's storage was reworked.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <map>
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

QTemporaryDir& WorkDir() {
  static QTemporaryDir dir;
  return dir;
}

// The data file of Rows cases, made once: a names line and Rows lines of numbers of mixed
// magnitudes and lengths, CR LF line ends. Written in pieces, so that making it leaves no large
// block in the peak memory of the open.
QString DataFile(int Rows = kRows) {
  static std::map<int, QString> paths;
  if (const auto known = paths.find(Rows); known != paths.end()) return known->second;
  const QString p = WorkDir().filePath(QStringLiteral("numbers%1.tsv").arg(Rows));
  QFile f(p);
  bool ok = f.open(QIODevice::WriteOnly);
  QByteArray text;
  for (int c = 1; c <= kCols; ++c) text += (c > 1 ? "\t" : "") + QByteArray("V") + QByteArray::number(c);
  text += "\r\n";
  std::mt19937 rng(42);
  std::uniform_real_distribution<double> mant(0.0, 1.0);
  std::uniform_int_distribution<int> mag(-3, 4);
  int k = 0;
  for (int r = 0; r < Rows && ok; ++r) {
    for (int c = 0; c < kCols; ++c, ++k) {
      if (c) text += '\t';
      text += QByteArray::number(mant(rng) * std::pow(10.0, mag(rng)), 'g', 3 + k % 6);
    }
    text += "\r\n";
    if (text.size() >= (1 << 20) || r == Rows - 1) {
      ok = f.write(text) == text.size();
      text.clear();
    }
  }
  return paths[Rows] = ok ? p : QString();
}

// The most memory the process has held so far, in MB: run a size alone for its own peak.
double PeakRssMB() {
  struct rusage u {};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_maxrss) / 1024.0;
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
// paint of the loaded sheet; the heap it leaves is counted per cell. Argument: the cases.
void BM_OpenNumericTsv(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const double cells = double(kCols) * rows;
  const QString path = DataFile(rows);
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
    bytesPerCell = (HeapInUse() - before) / cells;
    if (!ok || w->ZVDataSheet1->RowCount() != rows + 1 || w->ZVDataSheet1->ColCount() != kCols + 1)
      state.SkipWithError("the file did not load whole");
    w.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(cells));
  state.SetBytesProcessed(state.iterations() * QFile(path).size());
  state.counters["heap_bytes_per_cell"] = bytesPerCell;
  state.counters["peak_RSS_MB"] = PeakRssMB();
  state.counters["file_MB"] = double(QFile(path).size()) / 1e6;
}
// Threaded: timed on the wall clock.
BENCHMARK(BM_OpenNumericTsv)
    ->ArgName("cases")
    ->Arg(kRows)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// The peer: pandas.read_csv of the same file, timed inside python3 (start-up and import left out),
// with the peak memory of that python3.
void BM_PandasReadCsv(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const QString path = DataFile(rows);
  if (std::system("/usr/bin/python3 -c 'import pandas' >/dev/null 2>&1") != 0) {
    state.SkipWithError("peer skipped: /usr/bin/python3 cannot import pandas (install python3-pandas)");
    return;
  }
  const std::string cmd = "/usr/bin/python3 -c 'import sys, time, resource, pandas\n"
                          "t = time.perf_counter()\n"
                          "df = pandas.read_csv(sys.argv[1], sep=\"\\t\")\n"
                          "print(time.perf_counter() - t, df.shape[0], df.shape[1],\n"
                          "      resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)' '" +
                          path.toStdString() + "'";
  double peakKB = 0;
  for (auto _ : state) {
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) {
      state.SkipWithError("python3 could not be started");
      return;
    }
    double seconds = 0;
    int gotRows = 0, cols = 0;
    const int got = fscanf(p, "%lf %d %d %lf", &seconds, &gotRows, &cols, &peakKB);
    const int rc = pclose(p);
    if (got != 4 || rc != 0 || gotRows != rows || cols != kCols) {
      state.SkipWithError("pandas.read_csv failed");
      return;
    }
    state.SetIterationTime(seconds);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kCols) * rows);
  state.counters["peak_RSS_MB"] = peakKB / 1024.0;
}
BENCHMARK(BM_PandasReadCsv)
    ->ArgName("cases")
    ->Arg(kRows)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();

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
  state.SetItemsProcessed(state.iterations() * int64_t(kCols) * kRows);
}
BENCHMARK(BM_SaveNumericTsv)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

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
