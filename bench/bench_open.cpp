// Opening and first sorting of 100,000-case and 1,000,000-case by 20-variable files (5,000,000
// cases too with DEZAVU_BENCH_LARGE=1) through the data window, as File > Open and the sort do
// it, in rounds with their peers (BenchRounds.h, BenchPeers.h): pandas' read_csv and sort_values,
// data.table's fread and setorder (on 1 and on 4 threads), and the limit of the open: the file's
// bytes read and every field converted with std::from_chars, on as many threads as the open uses.
// Every peer's sum of the numbers read, and its order after the sort, must be the program's.
// <who>_peak_per_file is the process's peak resident memory during the open / the file's size;
// the benchmark's own process holds more than a program that has just started (what the rounds
// before left), so dezavu_fresh_peak_per_file tells the same of one open in a process of its own,
// started as the program starts (a window, then File > Open), as each peer runs in its own; and
// dezavu_added_per_file the peak above what was resident before the open.
// The goals' own files are make_data.py's ("made": numbers; "madenames": a first variable of
// names, all different; "maderepeated": 1,000 names over the cases; the comma layout quotes them).
// Goals: the open at most 1.0 x fread, the first sort at most 1.0 x setorder on 4 threads, by a
// number key and by a text key (the names file); the open's peak memory at 1,000,000 cases of the
// goal file at most 2.5 x the file; at most 32 bytes of memory per numeric cell after loading
// (heap_bytes_per_cell). The text sort in the user's locale (BM_SortNames): under C, en_US and
// de_DE, told in the label, on the goal's names file with every name different and with 1,000
// names repeated, at most 1.0 x setorder on 4 threads and on 1. Saving: bench_save.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QCollator>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "BenchMemory.h"
#include "BenchPeers.h"
#include "BenchHome.h"
#include "BenchRounds.h"
#include "components/SheetCore.h"
#include "components/ZVDataSheet.h"
#include "components/DataFile.h"
#include "datawindow/VXMain.h"
#include "platform/MemoryInfo.h"
#include "platform/Locale.h"
#include "platform/UiServices.h"
#include "common/MainPrefs.h"

namespace {

using benchrounds::RunRounds;
using benchrounds::Seconds;
using benchrounds::TRun;
using namespace benchpeers;

std::unique_ptr<TVX_Main> NewWindow() {
  auto w = std::make_unique<TVX_Main>();
  SetPreferences(*w, {{"AutoConnect", "0"}, {"BackupFiles", "0"}});
  w->resize(1280, 800);
  w->show();
  QApplication::processEvents();
  return w;
}

// ---- open ----

// One open of the file into a fresh window, timed from the read of the file to the grid's first
// paint of the loaded sheet; the memory it leaves resident is counted per cell, and the process's
// peak resident memory during the open is told beside the file's size. LastCell3, when given, is
// the text the last case's third cell must hold.
TRun OpenOnce(const QString& Path, int Rows, double& BytesPerCell, double& Added, const QString& LastCell3 = {},
              int Cols = kCols) {
  auto w = NewWindow();
  malloc_trim(0);
  const double before = benchmem::AnonResident(), resident = benchmem::Resident();
  benchmem::ResetPeakRss();
  const auto t0 = std::chrono::steady_clock::now();
  const bool ok = w->OpenDataFile(Path, true);
  w->ZVDataSheet1->viewport()->repaint();
  TRun r;
  r.seconds = Seconds(t0);
  r.memory = benchmem::PeakRss();
  Added = std::max(Added, r.memory - resident);
  r.threads = int(SheetThreadCount(qint64(Rows) * Cols));
  BytesPerCell = (benchmem::AnonResident() - before) / (double(Cols) * Rows);
  TZVDataSheet& s = *w->ZVDataSheet1;
  r.ok = ok && s.RowCount() == Rows + 1 && s.ColCount() == Cols + 1 &&
         (LastCell3.isEmpty() || s.Cells(3, Rows) == LastCell3);
  r.check = 0;
  double v = 0;
  for (int row = 1; row <= Rows && r.ok; ++row)
    for (int c = 1; c <= Cols; ++c)
      if (s.GetNumber(c, row, v)) r.check += v;
  return r;
}

// The limit: the file's bytes read on one thread, then every field converted with
// std::from_chars on as many threads as the open uses, each part of whole lines into its block.
// Its arrays are scratch rooms, as the open's cell block is: no pass of its own zeroes them, and
// their fresh pages cost what the open's cost.
TRun ReadFromCharsLimit(const QString& Path, int Rows) {
  TRun r;
  const auto t0 = std::chrono::steady_clock::now();
  std::FILE* f = std::fopen(Path.toStdString().c_str(), "rb");
  if (!f) return r;
  std::fseek(f, 0, SEEK_END);
  const size_t fileSize = size_t(std::ftell(f));
  std::fseek(f, 0, SEEK_SET);
  TScratchRoom<char> bytes(fileSize);
  const size_t size = std::fread(bytes.data(), 1, fileSize, f);
  std::fclose(f);
  const char* const begin = bytes.data();
  const char* const end = begin + size;
  const char* first = std::find(begin, end, '\n');  // after the names line
  first = first == end ? end : first + 1;
  const unsigned threads = SheetThreadCount(qint64(Rows) * kCols);
  std::vector<const char*> cuts{first};
  for (unsigned t = 1; t < threads; ++t) {
    const char* c = std::max(cuts.back(), first + (end - first) * t / threads);
    c = std::find(c, end, '\n');
    cuts.push_back(c == end ? end : c + 1);
  }
  cuts.push_back(end);
  // A field and its separator take two bytes at least.
  TScratchRoom<double> values(size / 2 + threads);
  std::vector<size_t> counts(threads);
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t)
    pool.emplace_back([&, t] {
      double* out = values.data() + (cuts[t] - begin) / 2 + t;
      const char* p = cuts[t];
      const char* const stop = cuts[t + 1];
      size_t k = 0;
      while (p < stop) {
        while (p < stop && (*p == '\t' || *p == ',' || *p == '\r' || *p == '\n')) ++p;
        if (p == stop) break;
        const auto res = std::from_chars(p, stop, out[k]);
        if (res.ec != std::errc()) break;
        ++k;
        p = res.ptr;
      }
      counts[t] = k;
    });
  for (std::thread& t : pool) t.join();
  size_t count = 0;
  for (size_t c : counts) count += c;
  r.seconds = Seconds(t0);
  r.threads = int(threads);
  r.ok = count == size_t(Rows) * kCols;
  r.check = 0;
  for (unsigned t = 0; t < threads; ++t) {
    const double* part = values.data() + (cuts[t] - begin) / 2 + t;
    for (size_t k = 0; k < counts[t]; ++k) r.check += part[k];
  }
  return r;
}

// The peak of one open in a fresh process: this program started again with kFreshOpen and the
// file, printing its peak resident memory in bytes; 0 when that fails.
constexpr const char* kFreshOpen = "--fresh-open-peak";

double FreshOpenPeak(const QString& Path) {
  const QString cmd = QStringLiteral("'%1' %2 '%3'")
                          .arg(QCoreApplication::applicationFilePath(), QLatin1String(kFreshOpen), Path);
  FILE* p = popen(cmd.toStdString().c_str(), "r");
  if (!p) return 0;
  double peak = 0;
  if (std::fscanf(p, "%lf", &peak) != 1) peak = 0;
  while (std::fgetc(p) != EOF) {
  }
  return pclose(p) == 0 ? peak : 0;
}

// In the fresh process: a window, the open, the first paint; the peak printed.
int PrintFreshOpenPeak(const QString& Path) {
  auto w = NewWindow();
  malloc_trim(0);
  benchmem::ResetPeakRss();
  if (!w->OpenDataFile(Path, true)) return 1;
  w->ZVDataSheet1->viewport()->repaint();
  std::printf("%.0f\n", benchmem::PeakRss());
  return 0;
}

void BM_Open(benchmark::State& state, TFormat Format, TLayout Layout) {
  const int rows = int(state.range(0));
  const QString path = DataFile(rows, Format, Layout);
  if (path.isEmpty()) {
    state.SkipWithError("the data file could not be written");
    return;
  }
  const double fileBytes = double(QFile(path).size());
  double bytesPerCell = 0, added = 0;
  state.counters["dezavu_fresh_peak_per_file"] = FreshOpenPeak(path) / fileBytes;
  const int cols = ColsOf(Format);
  RunRounds(state,
            {{"dezavu", [&] { return OpenOnce(path, rows, bytesPerCell, added, {}, cols); }},
             {"limit", [&] { return ReadFromCharsLimit(path, rows); },
              cols == kCols ? std::string() : std::string("the limit reads numbers only")},
             {"pandas", [&] { return RunPeer(kPandas, "read", path, Layout, rows, {}, cols); }, PeerMissing(kPandas)},
             {"fread", [&] { return RunPeer(kDataTable, "read", path, Layout, rows, {}, cols); },
              PeerMissing(kDataTable)}},
            "peak_per_file", 1 / fileBytes);
  state.counters["heap_bytes_per_cell"] = bytesPerCell;
  state.counters["dezavu_added_per_file"] = added / fileBytes;
  state.SetItemsProcessed(state.iterations() * int64_t(rows) * cols);
  state.SetBytesProcessed(state.iterations() * int64_t(fileBytes));
}

// A comma file with quoted texts: the open beside fread and pandas (the limit reads numbers only),
// the numbers' sum checked against theirs. The sample name of the last case is checked too: a
// field over lines must not move the cases.
void BM_OpenQuoted(benchmark::State& state, TFormat Format) {
  const int rows = int(state.range(0));
  const QString path = DataFile(rows, Format, lyComma);
  if (path.isEmpty()) {
    state.SkipWithError("the data file could not be written");
    return;
  }
  const double fileBytes = double(QFile(path).size());
  const QString last = QStringLiteral("Sample %1, site %2").arg(rows - 1).arg(QChar('A' + (rows - 1) % 26));
  double bytesPerCell = 0, added = 0;
  state.counters["dezavu_fresh_peak_per_file"] = FreshOpenPeak(path) / fileBytes;
  RunRounds(state,
            {{"dezavu", [&] { return OpenOnce(path, rows, bytesPerCell, added, last); }},
             {"pandas", [&] { return RunPeer(kPandas, "read", path, lyComma, rows); }, PeerMissing(kPandas)},
             {"fread", [&] { return RunPeer(kDataTable, "read", path, lyComma, rows); }, PeerMissing(kDataTable)}},
            "peak_per_file", 1 / fileBytes);
  state.counters["dezavu_added_per_file"] = added / fileBytes;
  state.SetBytesProcessed(state.iterations() * int64_t(fileBytes));
}

// ---- the first sort after an open ----

// The locale the program's text sort collates by, as the user's, in the label, after what
// RunRounds put there (the peers missing).
void LabelLocale(benchmark::State& state, const std::string& What = std::string()) {
  std::string label = "locale " + QLocale().name().toStdString();
  if (!What.empty()) label += ", " + What;
  for (const TPeer* p : {&kPandas, &kDataTable}) {
    const std::string missing = PeerMissing(*p);
    if (!missing.empty()) label += "; " + std::string(p->name) + " missing: " + missing;
  }
  state.SetLabel(label);
}

// All cases sorted on the second variable, the first sort after the file's open into a fresh
// window (the open untimed), undo record included. The check: the first variable's numbers
// weighted by their place in the sorted order (1 to 7 over and over), as the peers weigh them.
void BM_SortAfterOpen(benchmark::State& state, TFormat Format) {
  const int rows = int(state.range(0));
  const QString path = DataFile(rows, Format, lyTab);
  if (path.isEmpty()) {
    state.SkipWithError("the data file could not be written");
    return;
  }
  auto sort = [&] {
    TRun r;
    auto w = NewWindow();
    if (!w->OpenDataFile(path, true)) return r;
    TZVDataSheet& s = *w->ZVDataSheet1;
    const auto t0 = std::chrono::steady_clock::now();
    s.SortRows(2, 1, rows);
    r.seconds = Seconds(t0);
    r.ok = true;
    double prev = -HUGE_VAL, v = 0;
    if (Format != fmNames)
      for (int k = 1; k <= rows && r.ok; ++k, prev = v) r.ok = s.GetNumber(2, k, v) && v >= prev;
    r.check = 0;
    for (int k = 1; k <= rows && r.ok; ++k) {
      r.ok = s.GetNumber(1, k, v);
      r.check += v * ((k - 1) % 7 + 1);
    }
    return r;
  };
  RunRounds(state,
            {{"dezavu", sort},
             {"pandas", [&] { return RunPeer(kPandas, "sort", path, lyTab, rows); }, PeerMissing(kPandas)},
             {"setorder4", [&] { return RunPeer(kDataTable4, "sort", path, lyTab, rows); }, PeerMissing(kDataTable)},
             {"setorder1", [&] { return RunPeer(kDataTable1, "sort", path, lyTab, rows); }, PeerMissing(kDataTable)}});
  if (Format == fmNames) LabelLocale(state);
  state.SetItemsProcessed(state.iterations() * int64_t(rows));
}

// ---- text sorts in the user's locale ----

// The first sort after an open of the goal's names file, on its names (all different, or 1,000
// repeated over the cases), in the C locale and two users' ones: the program's collation follows
// the locale, the peers' orders do not (setorder always sorts as in the C locale, pandas by code
// points), and on these names (lower-case letters, a space, digits) every one of them gives the
// same order, which each round's check compares: the second variable's numbers weighed by their
// place. The program's own order is checked too, neighbour by neighbour with the collator.
void BM_SortNames(benchmark::State& state, const char* LocaleName, int Distinct) {
  const int rows = int(state.range(0));
  const QString path = DataFile(rows, Distinct ? fmMadeRepeated : fmMadeNames, lyTab);
  if (path.isEmpty()) {
    state.SkipWithError("make_data.py could not write the names file");
    return;
  }
  constexpr int kGoalCols = 21;  // the names and 20 numbers
  const QLocale before;
  QLocale::setDefault(QLocale(QString::fromLatin1(LocaleName)));
  QCollator collator{QLocale()};
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  auto sort = [&] {
    TRun r;
    auto w = NewWindow();
    if (!w->OpenDataFile(path, true)) return r;
    TZVDataSheet& s = *w->ZVDataSheet1;
    if (s.ColCount() != kGoalCols + 1 || s.RowCount() != rows + 1) return r;
    const auto t0 = std::chrono::steady_clock::now();
    s.SortRows(1, 1, rows);
    r.seconds = Seconds(t0);
    r.ok = true;
    QString prev = s.Cells(1, 1);
    for (int k = 2; k <= rows && r.ok; ++k) {
      QString next = s.Cells(1, k);
      r.ok = collator.compare(prev.toCaseFolded(), next.toCaseFolded()) <= 0;
      prev = std::move(next);
    }
    r.check = 0;
    double v = 0;
    for (int k = 1; k <= rows && r.ok; ++k) {
      r.ok = s.GetNumber(2, k, v);
      r.check += v * ((k - 1) % 7 + 1);
    }
    return r;
  };
  auto peer = [&](const TPeer& P) { return RunPeer(P, "sort", path, lyTab, rows, QString(), kGoalCols, 1, 2); };
  RunRounds(state, {{"dezavu", sort},
                    {"pandas", [&] { return peer(kPandas); }, PeerMissing(kPandas)},
                    {"setorder4", [&] { return peer(kDataTable4); }, PeerMissing(kDataTable)},
                    {"setorder1", [&] { return peer(kDataTable1); }, PeerMissing(kDataTable)}});
  LabelLocale(state, Distinct ? std::to_string(Distinct) + " names repeated" : std::string("every name different"));
  QLocale::setDefault(before);
  state.SetItemsProcessed(state.iterations() * int64_t(rows));
}

void Register(const std::vector<int>& Sizes) {
  auto sized = [&](benchmark::internal::Benchmark* b) {
    for (int n : Sizes) b->Arg(n);
    b->Unit(benchmark::kMillisecond)->Iterations(benchrounds::kRounds)->UseManualTime();
  };
  for (TLayout l : {lyTab, lyComma})
    for (TFormat f : {fmMade, fmMadeNames, fmMadeRepeated, fmGoal, fmPerf, fmOwn}) {
      const std::string name = std::string("BM_Open/") + LayoutName(l) + "/" + FormatName(f);
      sized(benchmark::RegisterBenchmark(name.c_str(), BM_Open, f, l));
    }
  for (TFormat f : {fmPerf, fmNames}) {
    const std::string name = std::string("BM_SortAfterOpen/tab/") + FormatName(f);
    sized(benchmark::RegisterBenchmark(name.c_str(), BM_SortAfterOpen, f));
  }
  for (const char* locale : {"C", "en_US", "de_DE"})
    for (int distinct : {0, 1000}) {
      const std::string name =
          std::string("BM_SortNames/") + locale + (distinct ? "/repeated" : "/distinct");
      sized(benchmark::RegisterBenchmark(name.c_str(), BM_SortNames, locale, distinct));
    }
  for (TFormat f : {fmQuoted, fmQuotedBreaks}) {
    const std::string name = std::string("BM_Open/comma/") + FormatName(f);
    sized(benchmark::RegisterBenchmark(name.c_str(), BM_OpenQuoted, f));
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchhome::TPrivateHome home;
  QApplication app(argc, argv);
  SetFormatSettings(FixedFormatSettings());
  // A failure message must not wait for a person.
  TScopedUiServices ui;
  if (argc == 3 && std::strcmp(argv[1], kFreshOpen) == 0) return PrintFreshOpenPeak(QString::fromLocal8Bit(argv[2]));
  // 5,000,000 cases (files near 1 GB, minutes a round) only when asked for.
  std::vector<int> sizes{100000, 1000000};
  if (qEnvironmentVariableIntValue("DEZAVU_BENCH_LARGE") > 0) sizes.push_back(5000000);
  Register(sizes);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
