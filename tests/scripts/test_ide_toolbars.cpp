// The script editor's tool bars at its default size: every button on its bar, with a picture; at
// rest the editor paints nothing.
#include <gtest/gtest.h>

#include "common/AtRest.h"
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

TEST(ScriptEditorToolBars, ScriptEditorAtRestPaintsNothing) {
  TScopedUiServices scoped;
  testenv::TStillCaret still;
  auto main = std::make_unique<TVX_Main>();
  auto txt = std::make_unique<TVX_Txt>();
  VX_Txt = txt.get();
  auto host = std::make_unique<TVX_ScriptModule>();
  auto ide = std::make_unique<TVX_Script_IDE>();
  ide->IDERichEdit->setPlainText(QStringLiteral("program Rest;\nbegin\n  writeln('still');\nend."));
  for (QSize size : {QSize(571, 379), QSize(1024, 768)}) {
    SCOPED_TRACE(QString("%1x%2").arg(size.width()).arg(size.height()).toStdString());
    testenv::TRestWatch watch(ide.get());
    ide->resize(size);
    ide->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ide.get()));
    ide->IDERichEdit->setFocus();
    testenv::SettleThenWatch(watch);
    EXPECT_EQ(watch.Paints, 0) << watch.Painted.join(", ").toStdString();
    EXPECT_EQ(watch.LayoutRequests, 0);
  }
  ide.reset();
  host.reset();
  VX_Txt = nullptr;
  txt.reset();
  main.reset();
}
