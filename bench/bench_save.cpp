// Saving: File > Save's writer (WriteDataFile) of a sheet opened from a 100,000, 1,000,000 and
// (with DEZAVU_BENCH_LARGE=1) 5,000,000-case by 20-variable numeric file, to a tab-separated file
// and to a comma file (the numbers, and a comma file with two quoted texts a case; the goals'
// own files as make_data.py writes them, numbers and quoted names),
// in rounds with its peers (BenchRounds.h, BenchPeers.h): pandas' to_csv and data.table's fwrite
// writing what they read from the same file, each followed by a sync of its file as the
// program's save syncs. In every round every written file's numbers must add up to the numbers
// of the file read.
// <who>_added_MB is the peak of resident memory during the save above what was resident before
// it; dezavu_added_per_file that peak over the size of the file written.
// Goals: the save at most 1.0 x fwrite; a save adds at most a quarter of the file's size, and
// about the same at every size (it holds one piece of the text at a time, not the whole file).
// Also measured, without a goal: what an open adds over the sheet it replaces. The new sheet is
// filled beside the old one and taken only when complete (a failed open keeps the old), so the
// old sheet stays resident until then: BM_OpenOverSheet/1 against BM_OpenOverSheet/0 shows that.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "BenchMemory.h"
#include "BenchPeers.h"
#include "BenchRounds.h"
#include "components/DataFile.h"
#include "components/SheetModel.h"
#include "platform/Locale.h"

namespace {

using benchrounds::RunRounds;
using benchrounds::Seconds;
using benchrounds::TRun;
using namespace benchpeers;

// The sheet loaded from the file, saved as File > Save does, beside the peers; the peers write
// what they read from the same file.
void BM_Save(benchmark::State& state, TFormat Format, TLayout Layout) {
  const int rows = int(state.range(0));
  const QString path = DataFile(rows, Format, Layout);
  const QString ext = Layout == lyTab ? QStringLiteral("tsv") : QStringLiteral("csv");
  const QString ours = WorkDir().filePath(QStringLiteral("saved.") + ext);
  const QString theirs = WorkDir().filePath(QStringLiteral("peer-saved.") + ext);
  TPlainSheetGrid grid;
  TSheetModel sheet(grid);
  if (path.isEmpty() || !ReadDataFile(sheet, path, true).Loaded()) {
    state.SkipWithError("the data file could not be written or opened");
    return;
  }
  double addedPerFile = 0;
  // The sum of the numbers written, in every round (a parse of the whole file, untimed).
  const double source = FileNumberSum(path);
  auto checked = [&](TRun r, const QString& Written) {
    if (r.ok) r.check = FileNumberSum(Written) - source;
    return r;
  };
  auto save = [&] {
    TRun r;
    TDataFileInfo info;
    QString error;
    QFile::remove(ours);
    malloc_trim(0);
    benchmem::ResetPeakRss();
    const double before = benchmem::Resident();
    const auto t0 = std::chrono::steady_clock::now();
    r.ok = WriteDataFile(sheet, ours, info, false, error);
    r.seconds = Seconds(t0);
    r.memory = benchmem::PeakRss() - before;
    const double written = double(QFile(ours).size());
    r.ok = r.ok && written > double(QFile(path).size()) / 2;
    addedPerFile = std::max(addedPerFile, r.memory / std::max(written, 1.0));
    r = checked(r, ours);
    // What was written adds up to what was read.
    if (!std::isnan(r.check)) r.ok = r.ok && std::fabs(r.check) <= 1e-9 * std::max(std::fabs(source), 1.0);
    return r;
  };
  RunRounds(state,
            {{"dezavu", save},
             {"pandas",
              [&] { return checked(RunPeer(kPandas, "save", path, Layout, rows, theirs, ColsOf(Format)), theirs); },
              PeerMissing(kPandas)},
             {"fwrite",
              [&] { return checked(RunPeer(kDataTable, "save", path, Layout, rows, theirs, ColsOf(Format)), theirs); },
              PeerMissing(kDataTable)}},
            "added_MB", 1e-6, 1e-9 * std::max(std::fabs(source), 1.0));
  state.counters["dezavu_added_per_file"] = addedPerFile;
  QFile::remove(ours);
  QFile::remove(theirs);
  state.SetItemsProcessed(state.iterations() * int64_t(rows) * ColsOf(Format));
}

// File > Open of a 1,000,000 x 20 file into an empty sheet (0) and into a sheet that holds the
// same (1): added_MB, the peak above what was resident before the open.
void BM_OpenOverSheet(benchmark::State& state) {
  constexpr int kRows = 1000000;
  const QString file = DataFile(kRows, fmPerf, lyTab);
  TPlainSheetGrid grid;
  TSheetModel sheet(grid);
  if (file.isEmpty() || (state.range(0) && !ReadDataFile(sheet, file, true).Loaded())) {
    state.SkipWithError("the file was not written or did not open");
    return;
  }
  double added = 0;
  for (auto _ : state) {
    const double before = benchmem::Resident();
    benchmem::ResetPeakRss();
    if (!ReadDataFile(sheet, file, true).Loaded()) {
      state.SkipWithError("the file did not open");
      return;
    }
    added = std::max(added, benchmem::PeakRss() - before);
  }
  const double fileBytes = double(QFile(file).size());
  state.counters["added_MB"] = added / 1e6;
  state.counters["file_MB"] = fileBytes / 1e6;
  state.counters["added_per_file"] = added / fileBytes;
}
BENCHMARK(BM_OpenOverSheet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  SetFormatSettings(FixedFormatSettings());
  // 5,000,000 cases (files near 1 GB, minutes a round) only when asked for.
  std::vector<int> sizes{100000, 1000000};
  if (qEnvironmentVariableIntValue("DEZAVU_BENCH_LARGE") > 0) sizes.push_back(5000000);
  // The comma layout quotes what needs it: the quoted file's texts, and nothing of the numbers.
  const std::pair<TLayout, TFormat> saves[] = {{lyTab, fmMade},  {lyComma, fmMade}, {lyComma, fmMadeNames},
                                               {lyTab, fmPerf},  {lyTab, fmOwn},   {lyComma, fmPerf},
                                               {lyComma, fmQuoted}};
  for (const auto& [l, f] : saves) {
    const std::string name = std::string("BM_Save/") + LayoutName(l) + "/" + FormatName(f);
    auto* b = benchmark::RegisterBenchmark(name.c_str(), BM_Save, f, l);
    for (int n : sizes) b->Arg(n);
    b->Unit(benchmark::kMillisecond)->Iterations(benchrounds::kRounds)->UseManualTime();
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
