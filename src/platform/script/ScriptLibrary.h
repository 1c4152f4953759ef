#pragma once
// The language's built-in unit: its declarations (script text) and the C++ routines they bind.
#include "platform/script/ScriptCompiler.h"

namespace dzs {

const char* SystemPrelude();
NativeTable SystemNatives();

}  // namespace dzs
