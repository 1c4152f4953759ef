// Speed of the script interpreter on a loop of 10 million iterations with integer and float
// arithmetic and an array update, with the same loop in the system's python3 for reference.
// The goal: the script engine is no slower than python3.
#include <benchmark/benchmark.h>

#include <QString>
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/script/ScriptEngine.h"

namespace {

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
const char* kPython = R"(
def loop():
    a = [0.0] * 1000
    s = 0
    f = 0.0
    for i in range(10000000):
        s = s + i % 7
        f = f + i * 0.5
        a[i % 1000] = a[i % 1000] + f
    return s
print(loop())
)";

// Runs the script once per iteration and checks what it printed.
void RunScript(benchmark::State& state, const char* script, const char* printed) {
  TScriptEngine engine;
  auto prog = engine.Compile(QString::fromLatin1(script));
  if (prog->HasErrors()) {
    state.SkipWithError("script did not compile");
    return;
  }
  for (auto _ : state) {
    prog->Execute(0);
    if (prog->ResultText() != QString::fromLatin1(printed) + "\r\n") state.SkipWithError("wrong script result");
  }
}

// Runs /usr/bin/python3 on the code once per iteration, start-up included, and checks what it printed.
// The work is another process's: its benchmarks are timed on the wall clock.
void RunPython(benchmark::State& state, const char* code, const char* printed) {
  const std::string cmd = std::string("/usr/bin/python3 -c '") + code + "'";
  for (auto _ : state) {
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) {
      state.SkipWithError("python3 could not be started");
      return;
    }
    char buf[64] = {};
    const bool got = fgets(buf, sizeof buf, p) != nullptr;
    const int rc = pclose(p);
    if (!got || rc != 0 || std::string(buf) != std::string(printed) + "\n") state.SkipWithError("python3 failed");
  }
}

void BM_ScriptLoop10M(benchmark::State& state) { RunScript(state, kScript, "29999994"); }
BENCHMARK(BM_ScriptLoop10M)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Python3Loop10M(benchmark::State& state) { RunPython(state, kPython, "29999994"); }
BENCHMARK(BM_Python3Loop10M)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Building a 1 M-character string by appends, one character at a time: linear, not quadratic.
// The goal: under 0.5 s.
const char* kAppendScript = R"(
var s: String;
var i: Integer;
for i := 1 to 1000000 do
  s := s + Chr(65 + i mod 26);
PrintLn(Length(s));
)";

// In a function, where python3 appends in place too (at module level it copies every time).
const char* kAppendPython = R"(
def build():
    s = ""
    for i in range(1, 1000001):
        s = s + chr(65 + i % 26)
    return s
print(len(build()))
)";

// Growing an array to 1 M elements by one element at a time. The goal: within 2x of python3's
// list.append.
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
def build():
    a = []
    for i in range(1000000):
        a.append(i)
    return a
print(len(build()))
)";

void BM_ScriptGrowArray1M(benchmark::State& state) { RunScript(state, kGrowScript, "1000000"); }
BENCHMARK(BM_ScriptGrowArray1M)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Python3GrowList1M(benchmark::State& state) { RunPython(state, kGrowPython, "1000000"); }
BENCHMARK(BM_Python3GrowList1M)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ScriptAppend1M(benchmark::State& state) { RunScript(state, kAppendScript, "1000000"); }
BENCHMARK(BM_ScriptAppend1M)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Python3Append1M(benchmark::State& state) { RunPython(state, kAppendPython, "1000000"); }
BENCHMARK(BM_Python3Append1M)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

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
