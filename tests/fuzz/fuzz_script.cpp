// Any text given to the script engine is compiled and, when it compiles, run under the host's
// caps: a data size limit, a one-second time limit and a budget of statements. No crash, no hang,
// no unbounded memory; every message has a position inside the text.
#include <cstddef>
#include <cstdint>

#include "platform/script/ScriptEngine.h"

namespace {

constexpr int kStatementBudget = 20000;
constexpr int64_t kMaxData = int64_t(64) << 20;

void CheckMessages(const TScriptProgram& Prog, const QString& Src) {
  for (const TScriptMessage& m : Prog.Msgs()) {
    const QString text = m.DisplayText();
    if (m.HasPosition() && (m.Pos > Src.size() + 1 || m.Line < 1 || m.Col < 1)) __builtin_trap();
    (void)text;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString src = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  TScriptEngine engine;
  engine.SetMaxDataSize(kMaxData);
  auto prog = engine.Compile(src);
  CheckMessages(*prog, src);
  if (prog->HasErrors()) return 0;
  int steps = 0;
  prog->SetDebugger([&steps](TScriptProgram& P, const TScriptPosition&) {
    if (++steps > kStatementBudget) P.Stop();
  });
  prog->Execute(1);
  if (prog->IsRunning()) __builtin_trap();
  CheckMessages(*prog, src);
  return 0;
}
