// Speed of the script interpreter beside the system's python3 (/usr/bin/python3) on the same
// jobs, run in turn round by round (BenchRounds.h; x_python3 is the script's time / python3's):
// a loop of 10 million iterations with integer and float arithmetic and an array update, a
// string built by 1 M appends, an array grown to 1 M elements. Both run on one thread and are
// timed by the processor time their process takes (the wall clock of a loaded machine counts
// other programs' turns); python3 inside its process, start-up left out. The goals: each job at
// most 1.0 x python3. Also: columns added one at a time to a sheet of 5 cases, 10,000, 40,000 and
// 100,000 of them, by a script (DSheet.AddColumn) and on the model alone, whose time per column
// must not grow with the columns.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "BenchHome.h"
#include "BenchRounds.h"
#include "common/MainProbe.h"
#include "components/PlainSheet.h"
#include "datawindow/VXMain.h"
#include "platform/Locale.h"
#include "platform/UiServices.h"
#include "platform/script/ScriptEngine.h"
#include "scripts/VXDataModule.h"

namespace {

using benchrounds::TRun;

const char* kScript = R"(
var a: array of Float;
var i, s: Integer;
var f: Float;
SetLength(a, 1000);
for i := 0 to 9999999 do
begin
  s := s + i mod 7;
  f := f + i * 0.5;
  a[i mod 1000] := a[i mod 1000] + f;
end;
PrintLn(s);
)";

// In a function, where python3 keeps its variables in fast locals, as a script keeps its own.
// Each python3 job is a function main() returning what it prints.
const char* kPython = R"(
def main():
    a = [0.0] * 1000
    s = 0
    f = 0.0
    for i in range(10000000):
        s = s + i % 7
        f = f + i * 0.5
        a[i % 1000] = a[i % 1000] + f
    return s
)";

// One run of the script, timed, checked against what it must print.
TRun RunScript(TScriptProgram& Prog, const char* Printed) {
  TRun r;
  const double t0 = benchrounds::CpuNow();
  Prog.Execute(0);
  r.seconds = benchrounds::CpuNow() - t0;
  r.ok = Prog.ResultText() == QString::fromLatin1(Printed) + "\r\n";
  return r;
}

// One run of python3 on the code's main(), timed inside the process, checked against what it
// must print.
TRun RunPython(const char* Code, const char* Printed) {
  const std::string cmd = std::string("/usr/bin/python3 -c '") + Code +
                          "\nimport time\nt = time.process_time()\nr = main()\nt = time.process_time() - t\nprint(r)\nprint(t)\n'";
  TRun r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[64] = {};
  const bool got = fgets(buf, sizeof buf, p) != nullptr && std::fscanf(p, "%lf", &r.seconds) == 1;
  // Read to the end: python3 still writing into a closed pipe fails.
  while (std::fgetc(p) != EOF) {
  }
  const int rc = pclose(p);
  r.ok = got && rc == 0 && std::string(buf) == std::string(Printed) + "\n";
  return r;
}

// The script and python3 in turn, round by round.
void ScriptBesidePython(benchmark::State& state, const char* Script, const char* Python, const char* Printed) {
  TScriptEngine engine;
  auto prog = engine.Compile(QString::fromLatin1(Script));
  if (prog->HasErrors()) {
    state.SkipWithError("script did not compile");
    return;
  }
  benchrounds::RunRounds(state, {{"script", [&] { return RunScript(*prog, Printed); }},
                                 {"python3", [&] { return RunPython(Python, Printed); }}});
}

void BM_ScriptLoop10M(benchmark::State& state) { ScriptBesidePython(state, kScript, kPython, "29999994"); }
BENCHMARK(BM_ScriptLoop10M)->Unit(benchmark::kMillisecond)->Iterations(benchrounds::kRounds)->UseManualTime();

// Building a 1 M-character string by appends, one character at a time: linear, not quadratic.
const char* kAppendScript = R"(
var s: String;
var i: Integer;
for i := 1 to 1000000 do
  s := s + Chr(65 + i mod 26);
PrintLn(Length(s));
)";

// In a function, where python3 appends in place too (at module level it copies every time).
const char* kAppendPython = R"(
def main():
    s = ""
    for i in range(1, 1000001):
        s = s + chr(65 + i % 26)
    return len(s)
)";

// Growing an array to 1 M elements by one element at a time, beside python3's list.append.
const char* kGrowScript = R"(
var a: array of Integer;
var i: Integer;
for i := 0 to 999999 do
begin
  SetLength(a, i + 1);
  a[i] := i;
end;
PrintLn(Length(a));
)";

const char* kGrowPython = R"(
def main():
    a = []
    for i in range(1000000):
        a.append(i)
    return len(a)
)";

void BM_ScriptGrowArray1M(benchmark::State& state) {
  ScriptBesidePython(state, kGrowScript, kGrowPython, "1000000");
}
BENCHMARK(BM_ScriptGrowArray1M)->Unit(benchmark::kMillisecond)->Iterations(benchrounds::kRounds)->UseManualTime();

void BM_ScriptAppend1M(benchmark::State& state) { ScriptBesidePython(state, kAppendScript, kAppendPython, "1000000"); }
BENCHMARK(BM_ScriptAppend1M)->Unit(benchmark::kMillisecond)->Iterations(benchrounds::kRounds)->UseManualTime();

// Columns added one at a time to a new sheet of 5 cases, Arg of them, each named as it comes:
// by a user's script through the data window (DSheet.AddColumn: the script host, the grid widget,
// its line sizes and the window's notices) and on the model alone (AddCols and SetColName, as
// AddColumn calls them). A column must cost the same however many there are: at 40,000 columns, a
// median time per column above 1.5 times the one at 10,000 fails the benchmark; at every size
// above 10,000 the ratio is told (x_10k). The 10,000 figure is the one this run measured, or is
// measured first when the filter left it out. Processor time, one thread.
constexpr int kBaseColumns = 10000, kCheckedColumns = 40000;
constexpr double kMostGrowth = 1.5;

// One run adding Cols columns: its processor seconds, or a negative number when the sheet did not
// come out with those columns and names.
using TAddColumnsRun = std::function<double(int Cols)>;

void TimeAddingColumns(benchmark::State& state, std::map<int, double>& PerColumn, const TAddColumnsRun& Run) {
  const int cols = int(state.range(0));
  std::vector<double> times;
  for (auto _ : state) {
    const double t = Run(cols);
    if (t < 0) {
      state.SkipWithError("the columns were not added");
      return;
    }
    state.SetIterationTime(t);
    times.push_back(t);
  }
  const double median = benchrounds::Median(times);
  PerColumn[cols] = median / cols;
  state.counters["us_per_column"] = median / cols * 1e6;
  state.counters["spread"] = (*std::max_element(times.begin(), times.end()) - *std::min_element(times.begin(), times.end())) / median;
  if (cols <= kBaseColumns) return;
  if (!PerColumn.count(kBaseColumns)) {
    std::vector<double> base;
    for (int k = 0; k < benchrounds::kRounds; ++k) {
      base.push_back(Run(kBaseColumns));
      if (base.back() < 0) {
        state.SkipWithError("the columns were not added");
        return;
      }
    }
    PerColumn[kBaseColumns] = benchrounds::Median(base) / kBaseColumns;
  }
  const double growth = PerColumn[cols] / PerColumn[kBaseColumns];
  state.counters["x_10k"] = growth;
  if (cols == kCheckedColumns && growth > kMostGrowth) {
    char why[160];
    std::snprintf(why, sizeof why, "a column takes %.2f times as long as at %d columns, %.3g us against %.3g (at most %.1f)",
                  growth, kBaseColumns, PerColumn[cols] * 1e6, PerColumn[kBaseColumns] * 1e6, kMostGrowth);
    state.SkipWithError(why);
  }
}

// The sizes both run at, and how they are timed.
void ColumnCounts(benchmark::internal::Benchmark* b) {
  b->Arg(kBaseColumns)->Arg(kCheckedColumns)->Arg(100000);
  b->Unit(benchmark::kMillisecond)->Iterations(benchrounds::kRounds)->UseManualTime();
}

void BM_ScriptAddColumns(benchmark::State& state) {
  TScopedUiServices ui;
  TScopedFormatSettings fmt{FixedFormatSettings()};
  static std::map<int, double> perColumn;
  TimeAddingColumns(state, perColumn, [](int Cols) {
    const QString src = QStringLiteral("var i: Integer;\nfor i := 1 to %1 do DSheet.AddColumn('C' + IntToStr(i));\n"
                                       "PrintLn(DSheet.MaxCol);\n")
                            .arg(Cols);
    TVX_Main main;
    TMainProbe::SetDefaultSheetSize(main, 1, 5);  // below what Preferences allows; no utility variables
    main.New1Click(nullptr);
    TVX_ScriptModule host;
    host.SetTimeOut(0);
    host.SetSource({src, QStringLiteral("Columns.vxr")});
    const double t0 = benchrounds::CpuNow();
    host.Run();
    const double t = benchrounds::CpuNow() - t0;
    const bool added = host.GetResultText() == QString::number(Cols + 1) + QStringLiteral("\r\n") &&
                       main.ZVDataSheet1->ColCount() == Cols + 2 &&
                       main.ZVDataSheet1->GetColName(Cols + 1) == QStringLiteral("C%1").arg(Cols);
    return added ? t : -1.0;
  });
}
BENCHMARK(BM_ScriptAddColumns)->Apply(ColumnCounts);

void BM_ModelAddColumns(benchmark::State& state) {
  TScopedFormatSettings fmt{FixedFormatSettings()};
  static std::map<int, double> perColumn;
  TimeAddingColumns(state, perColumn, [](int Cols) {
    TPlainSheet s;
    s.NewSheet(1, 5);
    const double t0 = benchrounds::CpuNow();
    for (int i = 1; i <= Cols; ++i) {
      s.AddCols(1);
      s.SetColName(s.ColCount() - 1, QStringLiteral("C") + QString::number(i));
    }
    const double t = benchrounds::CpuNow() - t0;
    return s.ColCount() == Cols + 2 && s.GetColName(Cols + 1) == QStringLiteral("C%1").arg(Cols) ? t : -1.0;
  });
}
BENCHMARK(BM_ModelAddColumns)->Apply(ColumnCounts);

// Compiling a script of a few hundred lines (the editor compiles on every run).
void BM_CompileMediumScript(benchmark::State& state) {
  QString src;
  for (int k = 0; k < 100; ++k)
    src += QString("function F%1(x: Integer): Float;\nvar k: Integer;\nbegin\n  Result := 0;\n"
                   "  for k := 1 to x do Result := Result + Sqrt(k) * %1;\nend;\n")
               .arg(k);
  TScriptEngine engine;
  for (auto _ : state) {
    auto prog = engine.Compile(src);
    benchmark::DoNotOptimize(prog.get());
  }
}
BENCHMARK(BM_CompileMediumScript)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchhome::TPrivateHome home;
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
