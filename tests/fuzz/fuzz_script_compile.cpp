// Any text given to the script compiler ends in a program and messages: no crash, no hang, no
// unbounded memory.
#include <cstddef>
#include <cstdint>

#include "platform/script/ScriptEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString src = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  TScriptEngine engine;
  auto prog = engine.Compile(src);
  for (const TScriptMessage& m : prog->Msgs()) {
    const QString text = m.DisplayText();
    if (m.HasPosition() && (m.Pos > src.size() + 1 || m.Line < 1 || m.Col < 1)) __builtin_trap();
    (void)text;
  }
  return 0;
}
