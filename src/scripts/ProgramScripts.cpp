#include "scripts/ProgramScripts.h"

#include "scripts/VXDataModule.h"

TProgramWindowHooks ScriptWindowHooks() {
  TProgramWindowHooks h;
  h.CreateLater = [] { VX_ScriptModule = new TVX_ScriptModule(nullptr); };
  h.DestroyFirst = [] {
    delete VX_ScriptModule;
    VX_ScriptModule = nullptr;
  };
  return h;
}
