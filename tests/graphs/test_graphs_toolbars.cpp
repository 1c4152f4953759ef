// The graphs window's two tool bars: the combo bar starts on a row of its own, so that neither bar
// needs the overflow; a window never shown keeps the places the settings file gave its bars; at
// rest the window paints nothing.
#include <QTest>
#include <QToolBar>

#include "GraphsFixture.h"
#include "common/AtRest.h"
#include "common/TestEnv.h"
#include "common/ToolBarCheck.h"
#include "platform/IniFile.h"

TEST_F(GraphsTest, ToolBarsOnTwoRowsWithEveryButtonShowingAPicture) {
  graphs->resize(587, 434);  // the design size
  graphs->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(graphs.get()));
  QCoreApplication::processEvents();
  EXPECT_GT(graphs->GToolBarCombos->y(), graphs->GToolBarCommands->y());
  EXPECT_EQ(testenv::ToolBarFaults(graphs.get()), QStringList());
  graphs->hide();
}

// The default size on a 1024 x 768 screen is half its width: every command stays on the bars, with
// smaller pictures; a wide window gets its pictures back at their full size.
TEST_F(GraphsTest, EveryCommandOnTheBarsAtTheDefaultSizeOfA1024By768Screen) {
  graphs->resize(504, 576);  // 512 less a window frame
  graphs->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(graphs.get()));
  QCoreApplication::processEvents();
  EXPECT_EQ(testenv::ToolBarFaults(graphs.get()), QStringList());
  EXPECT_GE(graphs->GToolBarCommands->iconSize().width(), 12);
  graphs->resize(900, 576);
  QCoreApplication::processEvents();
  EXPECT_EQ(graphs->GToolBarCommands->iconSize(), QSize(16, 16));
  EXPECT_EQ(testenv::ToolBarFaults(graphs.get()), QStringList());
  graphs->hide();
}

TEST_F(GraphsTest, ANeverShownWindowKeepsTheStoredBarPlaces) {
  graphs.reset();
  {
    TIniFile ini(SettingsFileName());
    ini.WriteInteger(QStringLiteral("VX_Graphs"), QStringLiteral("GCommandsTop"), 27);
    ini.WriteInteger(QStringLiteral("VX_Graphs"), QStringLiteral("GCommandsLeft"), 0);
    ini.WriteInteger(QStringLiteral("VX_Graphs"), QStringLiteral("GCombosTop"), 0);
    ini.WriteInteger(QStringLiteral("VX_Graphs"), QStringLiteral("GCombosLeft"), 0);
    ini.UpdateFile();
  }
  graphs = std::make_unique<TVX_Graphs>();
  VX_Graphs = graphs.get();
  graphs->WriteGraphSection();
  const TIniFile ini(SettingsFileName());
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("VX_Graphs"), QStringLiteral("GCommandsTop"), -1), 27);
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("VX_Graphs"), QStringLiteral("GCombosTop"), -1), 0);
}

TEST_F(GraphsTest, GraphsWindowAtRestPaintsNothing) {
  MakeSheet({"Si", "Al", "Fe", "Mg"}, {{"1", "1", "1", "1"}, {"5", "1", "1", "1"}, {"1", "1", "6", "2"}});
  Link();
  ChooseApexes({1, 2, 3, 4});
  ASSERT_EQ(graphs->Engine().PlotState(), 2);
  const struct {
    const char* Name;
    QSize Size;
    int Page;
  } cases[] = {
      {"tetrahedron, design size", QSize(587, 434), 0},
      {"stereo pair, 1024x768", QSize(1024, 768), 1},
      {"triangle, 1280x1024", QSize(1280, 1024), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    testenv::TRestWatch watch(graphs.get());
    graphs->resize(c.Size);
    graphs->GTabSet->setCurrentIndex(c.Page);
    graphs->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(graphs.get()));
    testenv::SettleThenWatch(watch);
    EXPECT_EQ(watch.Paints, 0) << watch.Painted.join(", ").toStdString();
    EXPECT_EQ(watch.LayoutRequests, 0);
    EXPECT_EQ(testenv::ToolBarFaults(graphs.get()), QStringList());
  }
  graphs->hide();
}
