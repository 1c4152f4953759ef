#pragma once
// What bench_open and bench_save share: the data files they read, made once per run in a
// temporary folder, and the peers, each a script run in its own process.
//  - pandas (Debian's python3-pandas, run by /usr/bin/python3): read_csv, to_csv, sort_values;
//  - R's data.table (Debian's r-cran-data.table, run by /usr/bin/Rscript, its own thread count):
//    fread, fwrite, setorder.
// Peers are timed inside their own process (start-up, import and the untimed read left out);
// bench/setup.sh installs them.
// Files of each size, in the tab and the comma layout: "own", numbers of mixed magnitudes and
// lengths with CR LF line ends; "perf", rows of measurements with four decimals, LF line ends;
// "goal", the file the goals are set on: measurements below 50 with four decimals, CR LF line
// ends; "names", the goal's file whose second variable is a sample name of eight letters and a
// site, every name different.
// Each peer tells a check figure beside its time: the sum of the numbers it read, of the
// numbers of the first variable weighted by their place after a sort (TRun::check).
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <cstdint>

#include "BenchRounds.h"

namespace benchpeers {

using benchrounds::TRun;

inline constexpr int kCols = 20;

inline QTemporaryDir& WorkDir() {
  static QTemporaryDir dir;
  return dir;
}

// fmGoal: numbers of four decimals below 50, CR LF; fmNames: the goal's numbers with the second
// field a name of eight letters and a site, all different; fmQuoted: the perf file's numbers with
// two of the twenty fields quoted texts (a sample name with a comma and a remark), CR LF;
// fmQuotedBreaks: the same with a line break inside a quoted remark every 1,000 cases.
// The goals' own files, as make_data.py writes them (the comma layout quotes the names): fmMade,
// 20 oxide analyses a case; fmMadeNames, a first variable of sample names, every one different;
// fmMadeRepeated, the same with 1,000 names over the cases.
enum TFormat { fmOwn, fmPerf, fmGoal, fmNames, fmQuoted, fmQuotedBreaks, fmMade, fmMadeNames, fmMadeRepeated };
enum TLayout { lyTab, lyComma };

inline const char* FormatName(TFormat F) {
  const char* const names[] = {"own", "perf", "goal", "names", "quoted", "quotedbreaks", "made", "madenames",
                               "maderepeated"};
  return names[F];
}
inline bool IsMadeFile(TFormat F) { return F == fmMade || F == fmMadeNames || F == fmMadeRepeated; }
// The variables a file of the format has.
inline int ColsOf(TFormat F) { return F == fmMadeNames || F == fmMadeRepeated ? kCols + 1 : kCols; }
inline const char* LayoutName(TLayout L) { return L == lyTab ? "tab" : "comma"; }
inline char Separator(TLayout L) { return L == lyTab ? '\t' : ','; }

// The data file of Rows cases, made once: a names line and Rows lines of numbers.
inline QString DataFile(int Rows, TFormat Format, TLayout Layout) {
  static std::map<std::tuple<int, int, int>, QString> made;
  const auto id = std::make_tuple(Rows, int(Format), int(Layout));
  auto it = made.find(id);
  if (it != made.end()) return it->second;
  const QString p = WorkDir().filePath(QStringLiteral("%1%2.%3")
                                           .arg(QLatin1String(FormatName(Format)))
                                           .arg(Rows)
                                           .arg(Layout == lyTab ? QStringLiteral("tsv") : QStringLiteral("csv")));
  if (IsMadeFile(Format)) {
    std::string cmd = std::string("python3 '") + DEZAVU_MAKE_DATA + "' '" + p.toStdString() + "' " + std::to_string(Rows);
    if (Layout == lyComma) cmd += " --csv";
    if (Format != fmMade) cmd += Format == fmMadeNames ? " --names 0" : " --names 1000";
    return made[id] = std::system(cmd.c_str()) == 0 ? p : QString();
  }
  QFile f(p);
  bool ok = f.open(QIODevice::WriteOnly);
  const char sep = Separator(Layout);
  const bool quoted = Format == fmQuoted || Format == fmQuotedBreaks;
  const char* eol = Format == fmPerf ? "\n" : "\r\n";
  QByteArray text;
  for (int c = 1; c <= kCols; ++c) text += (c > 1 ? QByteArray(1, sep) : QByteArray()) + "V" + QByteArray::number(c);
  text += eol;
  std::mt19937 rng(42);
  std::uniform_real_distribution<double> mant(0.0, 1.0);
  std::uniform_int_distribution<int> mag(Format == fmOwn ? -3 : 0, Format == fmOwn ? 4 : 3);
  std::uniform_int_distribution<int> site(1, 40);
  int k = 0;
  char buf[64];
  for (int r = 0; r < Rows && ok; ++r) {
    for (int c = 0; c < kCols; ++c, ++k) {
      if (c) text += sep;
      if (Format == fmNames && c == 1) {
        // Eight letters from a one-to-one map of the row: all names differ, in no order.
        uint64_t code = (uint64_t(r) * 48271 + 12345) % 208827064576ull;  // 26^8
        for (int l = 0; l < 8; ++l, code /= 26) text += char('a' + code % 26);
        text += " site " + QByteArray::number(site(rng));
        continue;
      }
      const double v = Format == fmGoal || Format == fmNames ? 50 * mant(rng) : mant(rng) * std::pow(10.0, mag(rng));
      if (quoted && c == 2) {
        text += "\"Sample " + QByteArray::number(r) + ", site " + QByteArray(1, char('A' + r % 26)) + "\"";
      } else if (quoted && c == 11) {
        text += Format == fmQuotedBreaks && r % 1000 == 0 ? "\"cut \"\"fine\"\"\r\nsecond line\""
                                                          : "\"cut \"\"fine\"\", dry\"";
      } else if (Format == fmOwn) {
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

// ---- the peers, each a script run in its own process ----

// Each prints one line: seconds, rows, columns, a memory figure in bytes (the process's peak for
// a read, what a save added to the process's resident memory), its thread count, its check figure
// (nan for a save: its file is checked by the benchmark). A save is timed to the end of a sync of
// its file, as the program's own save syncs. The sort is timed after a sort of a few rows, so
// that the peer's set-up on its first call is left out.
inline const char* const kPandasScript = R"(import os, sys, time
def status(key):
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(key):
                return float(line.split()[1]) * 1024
    return 0.0
def main():
    import numpy, pandas
    job, path, sep = sys.argv[1], sys.argv[2], "\t" if sys.argv[3] == "tab" else ","
    mem = 0.0
    check = float("nan")
    if job == "read":
        t = time.perf_counter()
        df = pandas.read_csv(path, sep=sep)
        t = time.perf_counter() - t
        mem = status("VmHWM:")
        check = float(df.select_dtypes("number").to_numpy(dtype="float64").sum())
    else:
        df = pandas.read_csv(path, sep=sep)
        if job == "save":
            with open("/proc/self/clear_refs", "w") as f:
                f.write("5")
            before = status("VmRSS:")
            t = time.perf_counter()
            df.to_csv(sys.argv[4], sep=sep, index=False)
            fd = os.open(sys.argv[4], os.O_RDONLY)
            os.fsync(fd)
            os.close(fd)
            t = time.perf_counter() - t
            mem = status("VmHWM:") - before
        else:
            key = int(sys.argv[5]) - 1 if len(sys.argv) > 5 else 1
            weighed = int(sys.argv[6]) - 1 if len(sys.argv) > 6 else 0
            df.head(10).sort_values(df.columns[key], kind="stable")
            t = time.perf_counter()
            df = df.sort_values(df.columns[key], kind="stable")
            t = time.perf_counter() - t
            v = df.iloc[:, weighed].to_numpy(dtype="float64")
            check = float((v * (numpy.arange(len(v)) % 7 + 1)).sum())
    print(t, df.shape[0], df.shape[1], mem, 1, repr(check))
main()
)";

inline const char* const kDataTableScript = R"(suppressMessages(library(data.table))
a <- commandArgs(trailingOnly = TRUE)
status <- function(key) {
  l <- grep(paste0("^", key), readLines("/proc/self/status"), value = TRUE)
  as.numeric(sub("^\\S+\\s+(\\d+).*$", "\\1", l)) * 1024
}
now <- function() as.numeric(Sys.time())
sep <- if (a[3] == "tab") "\t" else ","
mem <- 0
check <- NaN
if (a[1] == "read") {
  t <- now()
  d <- fread(a[2], sep = sep)
  t <- now() - t
  mem <- status("VmHWM:")
  check <- 0
  for (v in d) if (is.numeric(v)) check <- check + sum(v)
} else {
  d <- fread(a[2], sep = sep)
  if (a[1] == "save") {
    invisible(gc())
    writeLines("5", "/proc/self/clear_refs")
    before <- status("VmRSS:")
    t <- now()
    fwrite(d, a[4], sep = sep)
    system2("sync", a[4])
    t <- now() - t
    mem <- status("VmHWM:") - before
  } else {
    key <- if (length(a) >= 5) as.integer(a[5]) else 2L
    weighed <- if (length(a) >= 6) as.integer(a[6]) else 1L
    w <- d[1:10]
    setorderv(w, names(w)[key])
    t <- now()
    setorderv(d, names(d)[key])
    t <- now() - t
    v <- d[[weighed]]
    check <- sum(v * ((seq_along(v) - 1) %% 7 + 1))
  }
}
cat(format(t, digits = 9), nrow(d), ncol(d), format(mem, scientific = FALSE), getDTthreads(),
    format(check, digits = 17), "\n")
)";

struct TPeer {
  const char* name;
  const char* program;  // the interpreter
  const char* probe;    // arguments that fail unless the library loads
  const char* script;
  const char* file;
  const char* package;  // the Debian package that brings it
  const char* env = "";  // settings the interpreter starts with, as the shell's NAME=value
};

inline const TPeer kPandas{"pandas", "/usr/bin/python3", "-c 'import pandas'", kPandasScript, "peer.py", "python3-pandas"};
inline const TPeer kDataTable{"datatable", "/usr/bin/Rscript", "-e 'library(data.table)'", kDataTableScript, "peer.R",
                       "r-cran-data.table"};
// data.table on a set number of threads (its own default is half the processors).
inline const TPeer kDataTable1{"datatable", "/usr/bin/Rscript", "-e 'library(data.table)'", kDataTableScript,
                               "peer.R", "r-cran-data.table", "R_DATATABLE_NUM_THREADS=1"};
inline const TPeer kDataTable4{"datatable", "/usr/bin/Rscript", "-e 'library(data.table)'", kDataTableScript,
                               "peer.R", "r-cran-data.table", "R_DATATABLE_NUM_THREADS=4"};

// Empty when the peer runs here, else what to install.
inline std::string PeerMissing(const TPeer& P) {
  static std::map<std::string, bool> known;
  auto it = known.find(P.name);
  if (it == known.end()) {
    const std::string probe = std::string(P.program) + " " + P.probe + " >/dev/null 2>&1";
    it = known.emplace(P.name, std::system(probe.c_str()) == 0).first;
  }
  return it->second ? std::string() : std::string(P.package) + " (bench/setup.sh installs it)";
}

// One job of a peer on a file: "read", "save" (to Out) or "sort"; checks the table's shape. A
// sort orders the cases by variable KeyCol and weighs variable CheckCol's numbers by their place.
inline TRun RunPeer(const TPeer& P, const char* Job, const QString& Path, TLayout Layout, int Rows,
             const QString& Out = QString(), int Cols = kCols, int KeyCol = 2, int CheckCol = 1) {
  const QString script = WorkDir().filePath(QLatin1String(P.file));
  if (!QFile::exists(script)) {
    QFile f(script);
    if (!f.open(QIODevice::WriteOnly) || f.write(P.script) != qint64(std::strlen(P.script))) return {};
  }
  // The files are the benchmark's own, in its temporary folder: no quote inside their names.
  QString cmd = QStringLiteral("%1 %2 '%3' %4 '%5' %6")
                    .arg(QLatin1String(P.env), QLatin1String(P.program), script, QLatin1String(Job), Path,
                         QLatin1String(LayoutName(Layout)));
  if (!Out.isEmpty()) cmd += QStringLiteral(" '%1'").arg(Out);
  if (std::strcmp(Job, "sort") == 0) cmd += QStringLiteral(" - %1 %2").arg(KeyCol).arg(CheckCol);
  FILE* p = popen(cmd.toStdString().c_str(), "r");
  if (!p) return {};
  TRun r;
  int rows = 0, cols = 0;
  const int got = fscanf(p, "%lf %d %d %lf %d %lf", &r.seconds, &rows, &cols, &r.memory, &r.threads, &r.check);
  // Read to the end: a peer still writing into a closed pipe fails.
  while (std::fgetc(p) != EOF) {
  }
  const int rc = pclose(p);
  r.ok = got == 6 && rc == 0 && rows == Rows && cols == Cols;
  return r;
}

// The sum of every number in a data file below its names line, fields apart by tabs or commas
// (what is no number adds nothing): the check of a written file. Untimed.
inline double FileNumberSum(const QString& Path) {
  QFile f(Path);
  if (!f.open(QIODevice::ReadOnly)) return std::nan("");
  double sum = 0;
  bool names = true;
  QByteArray rest;
  for (;;) {
    const QByteArray block = f.read(1 << 22);
    const bool last = block.isEmpty();
    rest += block;
    const qsizetype end = last ? rest.size() : rest.lastIndexOf('\n') + 1;
    const char* p = rest.constData();
    const char* const stop = p + end;
    while (p < stop) {
      const char* e = p;
      while (e < stop && *e != '\t' && *e != ',' && *e != '\r' && *e != '\n') ++e;
      double v = 0;
      if (!names && e > p && std::from_chars(p, e, v).ptr == e) sum += v;
      if (e < stop && *e == '\n') names = false;
      p = e < stop ? e + 1 : stop;
    }
    rest.remove(0, end);
    if (last) return sum;
  }
}

}  // namespace benchpeers
