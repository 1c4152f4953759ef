#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>

#include "common/TestEnv.h"
#include "datawindow/VXMain.h"
#include "datawindow/VXTxt.h"
#include "graphs/Vxsett.h"
#include "platform/AppPaths.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "scripts/ProgramScripts.h"
#include "scripts/VXDataModule.h"
#include "scripts/VXScriptIDE.h"
#include "common/MainPrefs.h"

namespace {

TEST(ProgramScripts, TheScriptHostAndEditorLiveFromAfterTheTextPadToTheEnd) {
  auto windows = CreateDezavuWindows(ScriptWindowHooks());
  bool created = false;
  bool editorAsked = false;
  testenv::WhenRunning([] { return VX_Main; }, [&] {
    created = VX_Txt != nullptr && VX_ScriptModule != nullptr && VX_Script_IDE != nullptr;
    if (!created) {
      VX_Main->close();
      return;
    }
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

// Script > Run of the data window runs a file of its scripts folder through the editor (the output
// reaches the TextPad), its Script Editor item shows the editor, and while a real trace is paused
// the data window's idle pass leaves its states alone.
TEST(ProgramScripts, TheDataWindowReachesTheScriptEditor) {
  TScopedUiServices ui;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(WriteTextLines(dir.filePath("Hello.vxr"), {"PrintLn('hello ' + DSheet.Name);"}));
  auto windows = CreateDezavuWindows(ScriptWindowHooks());
  windows->CreateWindows();
  VX_Txt->show();
  SetPreferences(*VX_Main, {{"ScriptDir", WithSeparator(dir.path())}});
  VX_Main->BuildScriptsMenu();
  ASSERT_EQ(VX_Main->Execute1->actions().size(), 1);
  VX_Main->Execute1->actions()[0]->trigger();
  EXPECT_TRUE(VX_Txt->TxtRichEdit->Text().contains("hello Untitled.vxp")) << VX_Txt->TxtRichEdit->Text().toStdString();
  EXPECT_TRUE(VX_Script_IDE->isHidden());

  VX_Main->ScriptEditor1->trigger();
  EXPECT_TRUE(VX_Script_IDE->isVisible());
  EXPECT_TRUE(VX_Main->ScriptEditorOpen());

  VX_Script_IDE->IDERichEdit->SetText("PrintLn(1);\nPrintLn(2);");
  int pauses = 0;
  bool pausedSeen = false, idleHeld = false;
  QTimer atPause;
  atPause.setInterval(5);
  QObject::connect(&atPause, &QTimer::timeout, [&] {
    if (!VX_ScriptModule->InDebugStep() || VX_Script_IDE->FStepReleased) return;
    if (++pauses == 1) {
      pausedSeen = VX_Main->CommandLinks.ScriptPaused && VX_Main->CommandLinks.ScriptPaused();
      VX_Main->WSStatusPanels[0]->setText("held");
      bool done = true;
      VX_Main->AppIdle(VX_Main, done);
      idleHeld = VX_Main->WSStatusPanels[0]->text() == "held";
    }
    VX_Script_IDE->Step1Click(VX_Script_IDE->Step1);
  });
  // A run that never pauses must not hang the test.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { VX_Script_IDE->Stop1Click(VX_Script_IDE->Stop1); });
  guard.start(10000);
  atPause.start();
  VX_Script_IDE->ExecuteTrace1Click(VX_Script_IDE->ExecuteTrace1);
  atPause.stop();
  guard.stop();
  EXPECT_EQ(pauses, 2);
  EXPECT_TRUE(pausedSeen);
  EXPECT_TRUE(idleHeld);
  EXPECT_TRUE(VX_Txt->TxtRichEdit->Text().endsWith("1\n2\n")) << VX_Txt->TxtRichEdit->Text().toStdString();
  // After the run the idle pass refreshes the states again.
  EXPECT_FALSE(VX_Main->CommandLinks.ScriptPaused());
  bool done = true;
  VX_Main->AppIdle(VX_Main, done);
  EXPECT_NE(VX_Main->WSStatusPanels[0]->text(), "held");
  windows->DestroyWindows();
}

}  // namespace
