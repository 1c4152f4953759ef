// Opening, saving and first sorting of 100,000-case and 1,000,000-case by 20-variable numeric
// files (5,000,000 cases too with DEZAVU_BENCH_LARGE=1) through the data window, as File > Open,
// File > Save and the sort do it, in rounds with their peers (BenchRounds.h):
//  - pandas (Debian's python3-pandas, run by /usr/bin/python3): read_csv, to_csv, sort_values;
//  - R's data.table (Debian's r-cran-data.table, run by /usr/bin/Rscript, its own thread count):
//    fread, fwrite, setorder;
//  - the limit of the open: the file's bytes read and every field converted with std::from_chars,
//    on as many threads as the open uses.
// Peers are timed inside their own process (start-up, import and the untimed read left out);
// bench/setup.sh installs them. <who>_peak_per_file is the process's peak resident memory during
// the open / the file's size; <who>_added_MB the peak resident memory a save adds to what the
// process held before it.
// Two files of each size, in the tab and the comma layout: "own", numbers of mixed magnitudes and
// lengths with CR LF line ends, and "perf", rows of measurements with four decimals, LF line ends.
// Goals: the open at most 1.0 x fread, the save at most 1.0 x fwrite, the first sort at most
// 1.0 x setorder; the open's peak memory at 1,000,000 cases of the perf file at most 2.5 x the
// file; at most 32 bytes of memory per numeric cell after loading (heap_bytes_per_cell).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QDir>
#include <QFile>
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
#include "BenchRounds.h"
#include "components/SheetCore.h"
#include "components/ZVDataSheet.h"
#include "components/DataFile.h"
#include "datawindow/VXMain.h"
#include "platform/MemoryInfo.h"
#include "platform/Locale.h"
#include "platform/UiServices.h"

namespace {

using benchrounds::RunRounds;
using benchrounds::Seconds;
using benchrounds::TRun;

constexpr int kCols = 20;

QTemporaryDir& WorkDir() {
  static QTemporaryDir dir;
  return dir;
}

enum TFormat { fmOwn, fmPerf };
enum TLayout { lyTab, lyComma };

const char* FormatName(TFormat F) { return F == fmOwn ? "own" : "perf"; }
const char* LayoutName(TLayout L) { return L == lyTab ? "tab" : "comma"; }
char Separator(TLayout L) { return L == lyTab ? '\t' : ','; }

// The data file of Rows cases, made once: a names line and Rows lines of numbers.
QString DataFile(int Rows, TFormat Format, TLayout Layout) {
  static std::map<std::tuple<int, int, int>, QString> made;
  const auto id = std::make_tuple(Rows, int(Format), int(Layout));
  auto it = made.find(id);
  if (it != made.end()) return it->second;
  const QString p = WorkDir().filePath(QStringLiteral("%1%2.%3")
                                           .arg(QLatin1String(FormatName(Format)))
                                           .arg(Rows)
                                           .arg(Layout == lyTab ? QStringLiteral("tsv") : QStringLiteral("csv")));
  QFile f(p);
  bool ok = f.open(QIODevice::WriteOnly);
  const char sep = Separator(Layout);
  const char* eol = Format == fmOwn ? "\r\n" : "\n";
  QByteArray text;
  for (int c = 1; c <= kCols; ++c) text += (c > 1 ? QByteArray(1, sep) : QByteArray()) + "V" + QByteArray::number(c);
  text += eol;
  std::mt19937 rng(42);
  std::uniform_real_distribution<double> mant(0.0, 1.0);
  std::uniform_int_distribution<int> mag(Format == fmOwn ? -3 : 0, Format == fmOwn ? 4 : 3);
  int k = 0;
  char buf[64];
  for (int r = 0; r < Rows && ok; ++r) {
    for (int c = 0; c < kCols; ++c, ++k) {
      if (c) text += sep;
      const double v = mant(rng) * std::pow(10.0, mag(rng));
      if (Format == fmOwn) {
        text += QByteArray::number(v, 'g', 3 + k % 6);
      } else {
        const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4);
        text.append(buf, res.ptr - buf);
      }
    }
    text += eol;
    if (text.size() > (1 << 20)) {
      ok = f.write(text) == text.size();
      text.clear();
    }
  }
  ok = ok && f.write(text) == text.size();
  return made[id] = ok ? p : QString();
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

// ---- the peers, each a script run in its own process ----

// Each prints one line: seconds, rows, columns, a memory figure in bytes (the process's peak for
// a read, what a save added to the process's resident memory), its thread count. The sort is
// timed after a sort of a few rows, so that the peer's set-up on its first call is left out.
const char* kPandasScript = R"(import sys, time
def status(key):
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(key):
                return float(line.split()[1]) * 1024
    return 0.0
def main():
    import pandas
    job, path, sep = sys.argv[1], sys.argv[2], "\t" if sys.argv[3] == "tab" else ","
    mem = 0.0
    if job == "read":
        t = time.perf_counter()
        df = pandas.read_csv(path, sep=sep)
        t = time.perf_counter() - t
        mem = status("VmHWM:")
    else:
        df = pandas.read_csv(path, sep=sep)
        if job == "save":
            with open("/proc/self/clear_refs", "w") as f:
                f.write("5")
            before = status("VmRSS:")
            t = time.perf_counter()
            df.to_csv(sys.argv[4], sep=sep, index=False)
            t = time.perf_counter() - t
            mem = status("VmHWM:") - before
        else:
            df.head(10).sort_values(df.columns[1], kind="stable")
            t = time.perf_counter()
            df = df.sort_values(df.columns[1], kind="stable")
            t = time.perf_counter() - t
    print(t, df.shape[0], df.shape[1], mem, 1)
main()
)";

const char* kDataTableScript = R"(suppressMessages(library(data.table))
a <- commandArgs(trailingOnly = TRUE)
status <- function(key) {
  l <- grep(paste0("^", key), readLines("/proc/self/status"), value = TRUE)
  as.numeric(sub("^\\S+\\s+(\\d+).*$", "\\1", l)) * 1024
}
now <- function() as.numeric(Sys.time())
sep <- if (a[3] == "tab") "\t" else ","
mem <- 0
if (a[1] == "read") {
  t <- now()
  d <- fread(a[2], sep = sep)
  t <- now() - t
  mem <- status("VmHWM:")
} else {
  d <- fread(a[2], sep = sep)
  if (a[1] == "save") {
    invisible(gc())
    writeLines("5", "/proc/self/clear_refs")
    before <- status("VmRSS:")
    t <- now()
    fwrite(d, a[4], sep = sep)
    t <- now() - t
    mem <- status("VmHWM:") - before
  } else {
    w <- d[1:10]
    setorderv(w, names(w)[2])
    t <- now()
    setorderv(d, names(d)[2])
    t <- now() - t
  }
}
cat(format(t, digits = 9), nrow(d), ncol(d), format(mem, scientific = FALSE), getDTthreads(), "\n")
)";

struct TPeer {
  const char* name;
  const char* program;  // the interpreter
  const char* probe;    // arguments that fail unless the library loads
  const char* script;
  const char* file;
  const char* package;  // the Debian package that brings it
};

const TPeer kPandas{"pandas", "/usr/bin/python3", "-c 'import pandas'", kPandasScript, "peer.py", "python3-pandas"};
const TPeer kDataTable{"datatable", "/usr/bin/Rscript", "-e 'library(data.table)'", kDataTableScript, "peer.R",
                       "r-cran-data.table"};

// Empty when the peer runs here, else what to install.
std::string PeerMissing(const TPeer& P) {
  static std::map<std::string, bool> known;
  auto it = known.find(P.name);
  if (it == known.end()) {
    const std::string probe = std::string(P.program) + " " + P.probe + " >/dev/null 2>&1";
    it = known.emplace(P.name, std::system(probe.c_str()) == 0).first;
  }
  return it->second ? std::string() : std::string(P.package) + " (bench/setup.sh installs it)";
}

// One job of a peer on a file: "read", "save" (to Out) or "sort"; checks the table's shape.
TRun RunPeer(const TPeer& P, const char* Job, const QString& Path, TLayout Layout, int Rows,
             const QString& Out = QString()) {
  const QString script = WorkDir().filePath(QLatin1String(P.file));
  if (!QFile::exists(script)) {
    QFile f(script);
    if (!f.open(QIODevice::WriteOnly) || f.write(P.script) != qint64(std::strlen(P.script))) return {};
  }
  // The files are the benchmark's own, in its temporary folder: no quote inside their names.
  QString cmd = QStringLiteral("%1 '%2' %3 '%4' %5")
                    .arg(QLatin1String(P.program), script, QLatin1String(Job), Path, QLatin1String(LayoutName(Layout)));
  if (!Out.isEmpty()) cmd += QStringLiteral(" '%1'").arg(Out);
  FILE* p = popen(cmd.toStdString().c_str(), "r");
  if (!p) return {};
  TRun r;
  int rows = 0, cols = 0;
  const int got = fscanf(p, "%lf %d %d %lf %d", &r.seconds, &rows, &cols, &r.memory, &r.threads);
  // Read to the end: a peer still writing into a closed pipe fails.
  while (std::fgetc(p) != EOF) {
  }
  const int rc = pclose(p);
  r.ok = got == 5 && rc == 0 && rows == Rows && cols == kCols;
  return r;
}

// ---- open ----

// One open of the file into a fresh window, timed from the read of the file to the grid's first
// paint of the loaded sheet; the memory it leaves resident is counted per cell, and the process's
// peak resident memory during the open is told beside the file's size.
TRun OpenOnce(const QString& Path, int Rows, double& BytesPerCell) {
  auto w = NewWindow();
  malloc_trim(0);
  const double before = benchmem::AnonResident();
  benchmem::ResetPeakRss();
  const auto t0 = std::chrono::steady_clock::now();
  const bool ok = w->OpenDataFile(Path, true);
  w->ZVDataSheet1->viewport()->repaint();
  TRun r;
  r.seconds = Seconds(t0);
  r.memory = benchmem::PeakRss();
  r.threads = int(SheetThreadCount(qint64(Rows) * kCols));
  BytesPerCell = (benchmem::AnonResident() - before) / (double(kCols) * Rows);
  r.ok = ok && w->ZVDataSheet1->RowCount() == Rows + 1 && w->ZVDataSheet1->ColCount() == kCols + 1;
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
  return r;
}

void BM_Open(benchmark::State& state, TFormat Format, TLayout Layout) {
  const int rows = int(state.range(0));
  const QString path = DataFile(rows, Format, Layout);
  if (path.isEmpty()) {
    state.SkipWithError("the data file could not be written");
    return;
  }
  const double fileBytes = double(QFile(path).size());
  double bytesPerCell = 0;
  RunRounds(state,
            {{"dezavu", [&] { return OpenOnce(path, rows, bytesPerCell); }},
             {"limit", [&] { return ReadFromCharsLimit(path, rows); }},
             {"pandas", [&] { return RunPeer(kPandas, "read", path, Layout, rows); }, PeerMissing(kPandas)},
             {"fread", [&] { return RunPeer(kDataTable, "read", path, Layout, rows); }, PeerMissing(kDataTable)}},
            "peak_per_file", 1 / fileBytes);
  state.counters["heap_bytes_per_cell"] = bytesPerCell;
  state.SetItemsProcessed(state.iterations() * int64_t(rows) * kCols);
  state.SetBytesProcessed(state.iterations() * int64_t(fileBytes));
}

// ---- save ----

// File > Save's write of the sheet loaded from the file into a tab-separated file, with the peak
// resident memory the save adds; the peers write what they read from the same file.
void BM_Save(benchmark::State& state, TFormat Format) {
  const int rows = int(state.range(0));
  const QString path = DataFile(rows, Format, lyTab);
  const QString ours = WorkDir().filePath(QStringLiteral("saved.tsv"));
  const QString theirs = WorkDir().filePath(QStringLiteral("peer-saved.tsv"));
  auto w = NewWindow();
  if (path.isEmpty() || !w->OpenDataFile(path, true)) {
    state.SkipWithError("the data file could not be written or opened");
    return;
  }
  auto save = [&] {
    TRun r;
    TDataFileInfo info;
    QString error;
    QFile::remove(ours);
    malloc_trim(0);
    benchmem::ResetPeakRss();
    const double before = benchmem::Resident();
    const auto t0 = std::chrono::steady_clock::now();
    r.ok = WriteDataFile(w->ZVDataSheet1->Model(), ours, info, false, error);
    r.seconds = Seconds(t0);
    r.memory = benchmem::PeakRss() - before;
    r.ok = r.ok && QFile(ours).size() > QFile(path).size() / 2;
    return r;
  };
  RunRounds(state,
            {{"dezavu", save},
             {"pandas", [&] { return RunPeer(kPandas, "save", path, lyTab, rows, theirs); }, PeerMissing(kPandas)},
             {"fwrite", [&] { return RunPeer(kDataTable, "save", path, lyTab, rows, theirs); }, PeerMissing(kDataTable)}},
            "added_MB", 1e-6);
  QFile::remove(ours);
  QFile::remove(theirs);
  state.SetItemsProcessed(state.iterations() * int64_t(rows) * kCols);
}

// ---- the first sort after an open ----

// All cases sorted on the second variable, the first sort after the file's open into a fresh
// window (the open untimed), undo record included.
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
    for (int k = 1; k <= rows && r.ok; ++k, prev = v) r.ok = s.GetNumber(2, k, v) && v >= prev;
    return r;
  };
  RunRounds(state,
            {{"dezavu", sort},
             {"pandas", [&] { return RunPeer(kPandas, "sort", path, lyTab, rows); }, PeerMissing(kPandas)},
             {"setorder", [&] { return RunPeer(kDataTable, "sort", path, lyTab, rows); }, PeerMissing(kDataTable)}});
  state.SetItemsProcessed(state.iterations() * int64_t(rows));
}

void Register(const std::vector<int>& Sizes) {
  auto sized = [&](benchmark::internal::Benchmark* b) {
    for (int n : Sizes) b->Arg(n);
    b->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
  };
  for (TLayout l : {lyTab, lyComma})
    for (TFormat f : {fmPerf, fmOwn}) {
      const std::string name = std::string("BM_Open/") + LayoutName(l) + "/" + FormatName(f);
      sized(benchmark::RegisterBenchmark(name.c_str(), BM_Open, f, l));
    }
  for (TFormat f : {fmPerf, fmOwn})
    sized(benchmark::RegisterBenchmark((std::string("BM_Save/tab/") + FormatName(f)).c_str(), BM_Save, f));
  sized(benchmark::RegisterBenchmark("BM_SortAfterOpen/tab/perf", BM_SortAfterOpen, fmPerf));
}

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
  // 5,000,000 cases (files near 1 GB, minutes a round) only when asked for.
  std::vector<int> sizes{100000, 1000000};
  if (qEnvironmentVariableIntValue("DEZAVU_BENCH_LARGE") > 0) sizes.push_back(5000000);
  Register(sizes);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
