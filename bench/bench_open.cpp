// Opening and saving 100,000-case and 1,000,000-case by 20-variable numeric tab-separated files
// (about 14 and 143 MB) through the data window, as File > Open and File > Save do it, with two
// peers of the same files in the same run: pandas.read_csv (Debian's python3-pandas, run by
// /usr/bin/python3) and the limit of reading the bytes and converting every field with
// std::from_chars on one thread.
// Goals: the open (read, decode, split, parse, store and the first paint of the grid) takes at
// most half the time of pandas.read_csv and at most 4 times the read + from_chars limit; the
// open's peak resident memory at 1,000,000 cases at most 2.5 times the file's size; at most 32
// bytes of memory per numeric cell after loading (heap_bytes_per_cell); the save in a third of the time it took before the
// sheet's storage was reworked.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchMemory.h"
#include "components/ZVDataSheet.h"
#include "datawindow/VXMain.h"
#include "platform/Locale.h"
#include "platform/UiServices.h"

namespace {

constexpr int kCols = 20;

QTemporaryDir& WorkDir() {
  static QTemporaryDir dir;
  return dir;
}

// The data file of Rows cases, made once: a names line and Rows lines of numbers of mixed
// magnitudes and lengths, CR LF line ends.
QString DataFile(int Rows) {
  static std::map<int, QString> made;
  auto it = made.find(Rows);
  if (it != made.end()) return it->second;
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
    if (text.size() > (1 << 20)) {
      ok = f.write(text) == text.size();
      text.clear();
    }
  }
  ok = ok && f.write(text) == text.size();
  return made[Rows] = ok ? p : QString();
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
// paint of the loaded sheet; the memory it leaves resident is counted per cell, and the process's
// peak resident memory during the open is told beside the file's size.
void BM_OpenNumericTsv(benchmark::State& state) {
  const int rows = int(state.range(0));
  const QString path = DataFile(rows);
  if (path.isEmpty()) {
    state.SkipWithError("the data file could not be written");
    return;
  }
  const double cells = double(kCols) * rows;
  const double fileBytes = double(QFile(path).size());
  double bytesPerCell = 0, peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto w = NewWindow();
    malloc_trim(0);
    const double before = benchmem::AnonResident();
    benchmem::ResetPeakRss();
    state.ResumeTiming();
    const bool ok = w->OpenDataFile(path, true);
    w->ZVDataSheet1->viewport()->repaint();
    state.PauseTiming();
    peak = std::max(peak, benchmem::PeakRss());
    bytesPerCell = (benchmem::AnonResident() - before) / cells;
    if (!ok || w->ZVDataSheet1->RowCount() != rows + 1 || w->ZVDataSheet1->ColCount() != kCols + 1)
      state.SkipWithError("the file did not load whole");
    w.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(cells));
  state.SetBytesProcessed(state.iterations() * int64_t(fileBytes));
  state.counters["heap_bytes_per_cell"] = bytesPerCell;
  state.counters["peak_rss_MB"] = peak / 1e6;
  state.counters["peak_rss_per_file_size"] = peak / fileBytes;
}
BENCHMARK(BM_OpenNumericTsv)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The limit: the file's bytes read and every field converted with std::from_chars into one
// block of doubles, on one thread.
void BM_ReadFromCharsLimit(benchmark::State& state) {
  const int rows = int(state.range(0));
  const QString path = DataFile(rows);
  if (path.isEmpty()) {
    state.SkipWithError("the data file could not be written");
    return;
  }
  const std::string name = path.toStdString();
  for (auto _ : state) {
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) {
      state.SkipWithError("the data file could not be read");
      return;
    }
    std::fseek(f, 0, SEEK_END);
    std::vector<char> bytes(size_t(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    std::vector<double> values(size_t(rows) * kCols);
    const char* p = bytes.data();
    const char* const end = p + got;
    while (p < end && *p != '\n') ++p;  // the names line
    size_t k = 0;
    while (p < end && k < values.size()) {
      while (p < end && (*p == '\t' || *p == '\r' || *p == '\n')) ++p;
      const auto r = std::from_chars(p, end, values[k]);
      if (r.ec != std::errc()) break;
      p = r.ptr;
      ++k;
    }
    if (k != values.size()) state.SkipWithError("from_chars did not read every field");
    benchmark::DoNotOptimize(values.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(QFile(path).size()));
  state.SetItemsProcessed(state.iterations() * int64_t(rows) * kCols);
}
BENCHMARK(BM_ReadFromCharsLimit)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The peer: pandas.read_csv of the same file, timed inside python3 (start-up and import left out),
// with its process's peak resident memory.
void BM_PandasReadCsv(benchmark::State& state) {
  const int rows = int(state.range(0));
  const QString path = DataFile(rows);
  if (std::system("/usr/bin/python3 -c 'import pandas' >/dev/null 2>&1") != 0) {
    state.SkipWithError("peer skipped: /usr/bin/python3 cannot import pandas (install python3-pandas)");
    return;
  }
  const std::string cmd = "/usr/bin/python3 -c 'import sys, time, resource, pandas\n"
                          "def main():\n"
                          "    t = time.perf_counter()\n"
                          "    df = pandas.read_csv(sys.argv[1], sep=\"\\t\")\n"
                          "    t = time.perf_counter() - t\n"
                          "    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss\n"
                          "    print(t, df.shape[0], df.shape[1], peak)\n"
                          "main()' '" +
                          path.toStdString() + "'";
  double peakKb = 0;
  for (auto _ : state) {
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) {
      state.SkipWithError("python3 could not be started");
      return;
    }
    double seconds = 0, kb = 0;
    int gotRows = 0, cols = 0;
    const int got = fscanf(p, "%lf %d %d %lf", &seconds, &gotRows, &cols, &kb);
    const int rc = pclose(p);
    if (got != 4 || rc != 0 || gotRows != rows || cols != kCols) {
      state.SkipWithError("pandas.read_csv failed");
      return;
    }
    peakKb = std::max(peakKb, kb);
    state.SetIterationTime(seconds);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(rows) * kCols);
  state.counters["peak_rss_MB"] = peakKb * 1024 / 1e6;
}
BENCHMARK(BM_PandasReadCsv)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// File > Save of the loaded sheet back to its tab-separated file.
void BM_SaveNumericTsv(benchmark::State& state) {
  constexpr int kRows = 100000;
  const QString copy = WorkDir().filePath(QStringLiteral("saved.tsv"));
  QFile::remove(copy);
  if (DataFile(kRows).isEmpty() || !QFile::copy(DataFile(kRows), copy)) {
    state.SkipWithError("the data file could not be copied");
    return;
  }
  auto w = NewWindow();
  if (!w->OpenDataFile(copy, true)) {
    state.SkipWithError("the data file did not open");
    return;
  }
  for (auto _ : state) w->Save1Click(nullptr);
  if (QFile(copy).size() < QFile(DataFile(kRows)).size() / 2) state.SkipWithError("the file was not written");
  state.SetItemsProcessed(state.iterations() * int64_t(kRows) * kCols);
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
