// The memory a save adds: File > Save's writer (WriteDataFile) of a sheet of 100,000, 1,000,000
// and 5,000,000 cases by 20 numeric variables to a tab-separated file, beside the peer data.table's
// fwrite (Debian's r-cran-data.table, run by Rscript) writing a table of the same shape.
// Counters: added_MB, the peak of resident memory during the save above what was resident before
// it; file_MB, the size of the file written; added_per_file, their ratio.
// Goal: a save adds at most a quarter of the file's size, and about the same at every size (it
// holds one piece of the text at a time, not the whole file).
// Also measured, without a goal: what an open adds over the sheet it replaces. The new sheet is
// filled beside the old one and taken only when complete (a failed open keeps the old), so the
// old sheet stays resident until then: BM_OpenOverSheet/1 against BM_OpenOverSheet/0 shows that.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <string>

#include "BenchMemory.h"
#include "components/DataFile.h"
#include "components/SheetModel.h"
#include "platform/Locale.h"

namespace {

constexpr int kCols = 20;

QTemporaryDir& WorkDir() {
  static QTemporaryDir dir;
  return dir;
}

// 100,000, 1,000,000 and 5,000,000 cases, each once.
void AtSheetSizes(benchmark::internal::Benchmark* B) {
  B->Arg(100000)->Arg(1000000)->Arg(5000000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
}

void Report(benchmark::State& State, double Added, double FileBytes) {
  State.counters["added_MB"] = Added / 1e6;
  State.counters["file_MB"] = FileBytes / 1e6;
  State.counters["added_per_file"] = FileBytes > 0 ? Added / FileBytes : 0;
}

void BM_SaveAddedMemory(benchmark::State& state) {
  const int rows = int(state.range(0));
  TPlainSheetGrid grid;
  TSheetModel sheet(grid);
  sheet.NewSheet(kCols, rows);
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= kCols; ++c) sheet.PutNumber(c, r, r * 0.001 + c * 1000.5);
  const QString file = WorkDir().filePath(QStringLiteral("save%1.tsv").arg(rows));
  TDataFileInfo info;
  double added = 0;
  for (auto _ : state) {
    QFile::remove(file);
    const double before = benchmem::StatusBytes("VmRSS:");
    benchmem::ResetPeakRss();
    QString error;
    if (!WriteDataFile(sheet, file, info, false, error)) {
      state.SkipWithError("the file was not written");
      return;
    }
    added = std::max(added, benchmem::PeakRss() - before);
  }
  Report(state, added, double(QFile(file).size()));
  state.SetItemsProcessed(state.iterations() * int64_t(rows) * kCols);
}
BENCHMARK(BM_SaveAddedMemory)->Apply(AtSheetSizes);

// File > Open of a 1,000,000 x 20 file into an empty sheet (0) and into a sheet that holds the
// same (1): added_MB, the peak above what was resident before the open.
void BM_OpenOverSheet(benchmark::State& state) {
  constexpr int kRows = 1000000;
  const QString file = WorkDir().filePath(QStringLiteral("open.tsv"));
  {
    TPlainSheetGrid grid;
    TSheetModel sheet(grid);
    sheet.NewSheet(kCols, kRows);
    for (int r = 1; r <= kRows; ++r)
      for (int c = 1; c <= kCols; ++c) sheet.PutNumber(c, r, r * 0.001 + c * 1000.5);
    QString error;
    if (!WriteDataFile(sheet, file, TDataFileInfo(), false, error)) {
      state.SkipWithError("the file was not written");
      return;
    }
  }
  TPlainSheetGrid grid;
  TSheetModel sheet(grid);
  if (state.range(0) && !ReadDataFile(sheet, file, true).Loaded()) {
    state.SkipWithError("the file did not open");
    return;
  }
  double added = 0;
  for (auto _ : state) {
    const double before = benchmem::StatusBytes("VmRSS:");
    benchmem::ResetPeakRss();
    if (!ReadDataFile(sheet, file, true).Loaded()) {
      state.SkipWithError("the file did not open");
      return;
    }
    added = std::max(added, benchmem::PeakRss() - before);
  }
  Report(state, added, double(QFile(file).size()));
}
BENCHMARK(BM_OpenOverSheet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The peer: fwrite of a data.table of the same shape, the memory measured around the call inside R.
void BM_FwriteAddedMemory(benchmark::State& state) {
  const int rows = int(state.range(0));
  if (std::system("Rscript -e 'library(data.table)' >/dev/null 2>&1") != 0) {
    state.SkipWithError("peer skipped: Rscript cannot load data.table (install r-cran-data.table)");
    return;
  }
  const std::string file = WorkDir().filePath(QStringLiteral("fwrite%1.tsv").arg(rows)).toStdString();
  const std::string cmd =
      "Rscript -e 'suppressMessages(library(data.table)); setDTthreads(4)\n"
      "kb <- function(k) { s <- readLines(\"/proc/self/status\"); as.numeric(sub(\"[^0-9]*([0-9]+).*\", \"\\\\1\", "
      "s[startsWith(s, k)])) * 1024 }\n"
      "n <- " + std::to_string(rows) + "\n"
      "d <- as.data.table(lapply(1:20, function(c) (1:n) * 0.001 + c * 1000.5))\n"
      "invisible(gc()); before <- kb(\"VmRSS:\"); cat(\"5\", file = \"/proc/self/clear_refs\")\n"
      "fwrite(d, \"" + file + "\", sep = \"\\t\")\n"
      "cat(kb(\"VmHWM:\") - before, file.size(\"" + file + "\"), \"\\n\")' 2>/dev/null";
  double added = 0, bytes = 0;
  for (auto _ : state) {
    FILE* p = popen(cmd.c_str(), "r");
    if (!p || std::fscanf(p, "%lf %lf", &added, &bytes) != 2) {
      if (p) pclose(p);
      state.SkipWithError("fwrite failed");
      return;
    }
    pclose(p);
  }
  Report(state, added, bytes);
}
BENCHMARK(BM_FwriteAddedMemory)->Apply(AtSheetSizes);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  SetFormatSettings(FixedFormatSettings());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
