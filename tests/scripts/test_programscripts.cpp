#include <gtest/gtest.h>

#include <QLabel>
#include <QTimer>

#include "datawindow/VXMain.h"
#include "datawindow/VXTxt.h"
#include "graphs/Vxsett.h"
#include "scripts/ProgramScripts.h"
#include "scripts/VXDataModule.h"
#include "scripts/VXScriptIDE.h"

namespace {

TEST(ProgramScripts, TheScriptHostAndEditorLiveFromAfterTheTextPadToTheEnd) {
  auto windows = CreateDezavuWindows(ScriptWindowHooks());
  bool created = false;
  bool editorAsked = false;
  QTimer::singleShot(20, [&] {
    created = VX_Txt != nullptr && VX_ScriptModule != nullptr && VX_Script_IDE != nullptr;
    // The data window's close question reaches the open editor, which empties itself.
    VX_Script_IDE->show();
    VX_Script_IDE->IDERichEdit->SetText("PrintLn(1);");
    VX_Script_IDE->IDERichEdit->SetModified(false);
    VX_Main->close();
    editorAsked = VX_Script_IDE->IDERichEdit->document()->isEmpty();
  });
  EXPECT_EQ(RunDezavu({}, *windows), 0);
  EXPECT_TRUE(created);
  EXPECT_TRUE(editorAsked);
  EXPECT_EQ(VX_Script_IDE, nullptr);
  EXPECT_EQ(VX_ScriptModule, nullptr);
  EXPECT_EQ(VX_Txt, nullptr);
}

TEST(ProgramScripts, ThePreferencesReachTheScriptTimeLimit) {
  auto windows = CreateDezavuWindows(ScriptWindowHooks());
  windows->CreateWindows();
  VX_ScriptModule->SetTimeOut(25);
  EXPECT_EQ(VX_Main->PrefsLinks.ScriptTimeOut(), 25);
  VX_Main->PrefsLinks.SetScriptTimeOut(0);
  EXPECT_EQ(VX_ScriptModule->TimeOut(), 0);
  // The page colour reaches the Graph Settings window's font panels.
  VX_Main->SetPageColor(0x00FF00, false);
  EXPECT_EQ(VX_Settings->SPApexLabelFontName->palette().color(QPalette::Window), QColor(0, 255, 0));
  windows->DestroyWindows();
  EXPECT_EQ(VX_ScriptModule, nullptr);
}

// Script > Run and the editor button of the data window reach the editor; its paused trace stops the
// data window's idle pass.
TEST(ProgramScripts, TheDataWindowReachesTheScriptEditor) {
  auto windows = CreateDezavuWindows(ScriptWindowHooks());
  windows->CreateWindows();
  auto& links = VX_Main->CommandLinks;
  ASSERT_TRUE(links.ShowScriptEditor && links.RunScriptFile && links.ScriptPaused);
  links.ShowScriptEditor();
  EXPECT_TRUE(VX_Script_IDE->isVisible());
  EXPECT_TRUE(VX_Main->FScriptEditorOpen);
  EXPECT_FALSE(links.ScriptPaused());
  VX_ScriptModule->FInDebugStep = true;
  EXPECT_TRUE(links.ScriptPaused());
  VX_ScriptModule->FInDebugStep = false;
  windows->DestroyWindows();
}

}  // namespace
