/*
 * Builds the two start-up hooks that create and destroy the script host and the script editor.
 * CreateLater creates the host first, then the editor. It wires the main window's preference,
 * close-query and command callbacks to them through the globals VX_ScriptModule and VX_Script_IDE.
 * Each callback tests its global for null, so it does nothing once that object is gone.
 * DestroyFirst clears the main window's callbacks before it deletes the editor and then the host,
 * so no main-window call can reach a freed object.
 */
#include "scripts/ProgramScripts.h"

#include "datawindow/VXMain.h"
#include "scripts/VXDataModule.h"
#include "scripts/VXScriptIDE.h"

TProgramWindowHooks ScriptWindowHooks() {
  TProgramWindowHooks h;
  h.CreateLater = [] {
    // The host's constructor also sets VX_ScriptModule to itself, so this assignment agrees with
    // it.
    VX_ScriptModule = new TVX_ScriptModule(nullptr);
    if (VX_Main) {
      VX_Main->PrefsLinks.ScriptTimeOut = [] { return VX_ScriptModule ? VX_ScriptModule->TimeOut() : 0; };
      VX_Main->PrefsLinks.SetScriptTimeOut = [](int Seconds) {
        if (VX_ScriptModule) VX_ScriptModule->SetTimeOut(Seconds);
      };
    }
    // The host calls this at the start of each run to refresh the main window's tool bar.
    VX_ScriptModule->Links.UpdateToolbarStates = [] {
      if (VX_Main) VX_Main->UpdateToolbarStates();
    };
    VX_Script_IDE = new TVX_Script_IDE(nullptr);
    if (VX_Main) {
      VX_Main->OnScriptEditorCloseQuery = [](QObject* Sender, bool& CanClose) {
        if (VX_Script_IDE) VX_Script_IDE->FormCloseQuery(Sender, CanClose);
      };
      auto& links = VX_Main->CommandLinks;
      links.ShowScriptEditor = [] {
        if (!VX_Script_IDE) return;
        VX_Script_IDE->show();
        VX_Script_IDE->raise();
        VX_Script_IDE->activateWindow();
      };
      links.RunScriptFile = [](const QString& FileName) {
        if (VX_Script_IDE) VX_Script_IDE->RunScriptFile(FileName);
      };
      links.UpdateScriptEditor = [] {
        if (VX_Script_IDE) VX_Script_IDE->UpdateToolbarAndStatus();
      };
      // A run that waits at a trace step counts as paused, and also as running.
      links.ScriptPaused = [] { return VX_ScriptModule && VX_ScriptModule->InDebugStep(); };
      links.ScriptRunning = [] {
        return VX_ScriptModule && (VX_ScriptModule->IsRunning() || VX_ScriptModule->InDebugStep());
      };
      // Stop goes through the editor's Stop command while the editor exists, and straight to the
      // host otherwise.
      links.StopScript = [] {
        if (VX_Script_IDE)
          VX_Script_IDE->Stop1Click(nullptr);
        else if (VX_ScriptModule)
          VX_ScriptModule->Stop();
      };
    }
  };
  h.DestroyFirst = [] {
    if (VX_Main) {
      VX_Main->OnScriptEditorCloseQuery = nullptr;
      auto& links = VX_Main->CommandLinks;
      links.ShowScriptEditor = nullptr;
      links.RunScriptFile = nullptr;
      links.UpdateScriptEditor = nullptr;
      links.ScriptPaused = nullptr;
      links.ScriptRunning = nullptr;
      links.StopScript = nullptr;
    }
    // The editor is deleted before the host it refers to, and each global is nulled so the
    // remaining callbacks see it as gone.
    delete VX_Script_IDE;
    VX_Script_IDE = nullptr;
    delete VX_ScriptModule;
    VX_ScriptModule = nullptr;
  };
  return h;
}
