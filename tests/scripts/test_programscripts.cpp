#include <gtest/gtest.h>

#include <QLabel>
#include <QTimer>

#include "datawindow/VXMain.h"
#include "datawindow/VXTxt.h"
#include "graphs/Vxsett.h"
#include "scripts/ProgramScripts.h"
#include "scripts/VXDataModule.h"

namespace {

TEST(ProgramScripts, TheScriptHostLivesFromAfterTheTextPadToTheEnd) {
  auto windows = CreateDezavuWindows(ScriptWindowHooks());
  bool hostAfterTxt = false;
  QTimer::singleShot(20, [&] {
    hostAfterTxt = VX_Txt != nullptr && VX_ScriptModule != nullptr;
    VX_Main->close();
  });
  EXPECT_EQ(RunDezavu({}, *windows), 0);
  EXPECT_TRUE(hostAfterTxt);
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

}  // namespace
