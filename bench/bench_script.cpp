// Speed of the script interpreter beside the system's python3 (/usr/bin/python3) on the same
// jobs, run in turn round by round (BenchRounds.h; x_python3 is the script's time / python3's):
// a loop of 10 million iterations with integer and float arithmetic and an array update, a
// string built by 1 M appends, an array grown to 1 M elements. Both run on one thread and are
// timed by the processor time their process takes (the wall clock of a loaded machine counts
// other programs' turns); python3 inside its process, start-up left out. The goals: each job at
// most 1.0 x python3. Also: a script adding 10,000 and 20,000 columns to a sheet of 5 cases one
// at a time (DSheet.AddColumn), whose time per column must not grow with the columns.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QString>
#include <algorithm>
#include <chrono>
#include <vector>
#include <cstdio>
#include <string>

#include "BenchHome.h"
#include "BenchRounds.h"
#include "common/MainProbe.h"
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

// A script adding Arg columns one at a time to a new sheet of 5 cases, as a user's script does;
// us_per_column (the median run over the columns) at 20,000 columns against 10,000 shows whether
// a column costs more the more there are. Processor time, one thread.
void BM_ScriptAddColumns(benchmark::State& state) {
  const int cols = int(state.range(0));
  TScopedUiServices ui;
  TScopedFormatSettings fmt{FixedFormatSettings()};
  const QString src = QStringLiteral("var i: Integer;\nfor i := 1 to %1 do DSheet.AddColumn('C' + IntToStr(i));\n"
                                     "PrintLn(DSheet.MaxCol);\n")
                          .arg(cols);
  std::vector<double> times;
  for (auto _ : state) {
    TVX_Main main;
    TMainProbe::SetDefaultSheetSize(main, 1, 5);  // below what Preferences allows; no utility variables
    main.New1Click(nullptr);
    TVX_ScriptModule host;
    host.SetTimeOut(0);
    host.SetSource({src, QStringLiteral("Columns.vxr")});
    const double t0 = benchrounds::CpuNow();
    host.Run();
    const double t = benchrounds::CpuNow() - t0;
    state.SetIterationTime(t);
    times.push_back(t);
    if (host.GetResultText() != QString::number(cols + 1) + QStringLiteral("\r\n") ||
        main.ZVDataSheet1->ColCount() != cols + 2 || main.ZVDataSheet1->GetColName(cols + 1) != QStringLiteral("C%1").arg(cols)) {
      state.SkipWithError("the columns were not added");
      return;
    }
  }
  const double median = benchrounds::Median(times);
  state.counters["us_per_column"] = median / cols * 1e6;
  state.counters["spread"] = (*std::max_element(times.begin(), times.end()) - *std::min_element(times.begin(), times.end())) / median;
}
BENCHMARK(BM_ScriptAddColumns)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchrounds::kRounds)
    ->UseManualTime();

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
