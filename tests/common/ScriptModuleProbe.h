#pragma once
// Reads when the script host will compile again and whether runs attach the step debugger, which no
// caller needs: a recompile leaves nothing a test can tell apart from a reused program.
#include "scripts/VXDataModule.h"

struct TScriptModuleProbe {
  static bool NeedsCompile(const TVX_ScriptModule& Host) { return Host.FNeedsCompile; }
  static bool UseDebugger(const TVX_ScriptModule& Host) { return Host.FUseDebugger; }
};
