// Speed of the script interpreter beside the system's python3 (/usr/bin/python3) on the same
// jobs, run in turn round by round (BenchRounds.h; x_python3 is the script's time / python3's):
// a loop of 10 million iterations with integer and float arithmetic and an array update, a
// string built by 1 M appends, an array grown to 1 M elements. python3 is timed inside its
// process, start-up left out. The goals: each job at most 1.0 x python3.
#include <benchmark/benchmark.h>

#include <QString>
#include <chrono>
#include <cstdio>
#include <string>

#include "BenchRounds.h"
#include "platform/script/ScriptEngine.h"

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
  const auto t0 = std::chrono::steady_clock::now();
  Prog.Execute(0);
  r.seconds = benchrounds::Seconds(t0);
  r.ok = Prog.ResultText() == QString::fromLatin1(Printed) + "\r\n";
  return r;
}

// One run of python3 on the code's main(), timed inside the process, checked against what it
// must print.
TRun RunPython(const char* Code, const char* Printed) {
  const std::string cmd = std::string("/usr/bin/python3 -c '") + Code +
                          "\nimport time\nt = time.perf_counter()\nr = main()\nt = time.perf_counter() - t\nprint(r)\nprint(t)\n'";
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
BENCHMARK(BM_ScriptLoop10M)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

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
BENCHMARK(BM_ScriptGrowArray1M)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void BM_ScriptAppend1M(benchmark::State& state) { ScriptBesidePython(state, kAppendScript, kAppendPython, "1000000"); }
BENCHMARK(BM_ScriptAppend1M)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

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

BENCHMARK_MAIN();
