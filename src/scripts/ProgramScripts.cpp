#include "scripts/ProgramScripts.h"

#include "datawindow/VXMain.h"
#include "scripts/VXDataModule.h"

TProgramWindowHooks ScriptWindowHooks() {
  TProgramWindowHooks h;
  h.CreateLater = [] {
    VX_ScriptModule = new TVX_ScriptModule(nullptr);
    if (VX_Main) {
      VX_Main->PrefsLinks.ScriptTimeOut = [] { return VX_ScriptModule ? VX_ScriptModule->TimeOut() : 0; };
      VX_Main->PrefsLinks.SetScriptTimeOut = [](int Seconds) {
        if (VX_ScriptModule) VX_ScriptModule->SetTimeOut(Seconds);
      };
    }
  };
  h.DestroyFirst = [] {
    delete VX_ScriptModule;
    VX_ScriptModule = nullptr;
  };
  return h;
}
