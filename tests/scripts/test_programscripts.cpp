#include <gtest/gtest.h>

#include <QTimer>

#include "datawindow/VXMain.h"
#include "datawindow/VXTxt.h"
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

}  // namespace
