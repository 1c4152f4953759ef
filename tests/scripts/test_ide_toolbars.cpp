// The script editor's tool bars at its default size: every button on its bar, with a picture.
#include <gtest/gtest.h>

#include "common/TestEnv.h"
#include "common/ToolBarCheck.h"

#include <QTest>
#include <memory>

#include "datawindow/VXMain.h"
#include "datawindow/VXTxt.h"
#include "platform/UiServices.h"
#include "scripts/VXDataModule.h"
#include "scripts/VXScriptIDE.h"

TEST(ScriptEditorToolBars, EveryButtonOnItsBarWithAPicture) {
  TScopedUiServices scoped;
  auto main = std::make_unique<TVX_Main>();
  auto txt = std::make_unique<TVX_Txt>();
  VX_Txt = txt.get();
  auto host = std::make_unique<TVX_ScriptModule>();
  auto ide = std::make_unique<TVX_Script_IDE>();
  // Its design size (the test screen is smaller than any desktop).
  ide->resize(571, 379);
  ide->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(ide.get()));
  QCoreApplication::processEvents();
  EXPECT_EQ(testenv::ToolBarFaults(ide.get()), QStringList());
  // Step and Optimize were the first to fall behind the overflow.
  EXPECT_TRUE(ide->ButtonStep->isVisible());
  EXPECT_TRUE(ide->ButtonOptimize->isVisible());
  ide.reset();
  host.reset();
  VX_Txt = nullptr;
  txt.reset();
  main.reset();
}
