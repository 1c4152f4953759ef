// Cases > Map from the data window: the command works on the window's sheet and a linked graphs
// window learns of the new columns.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

#include "components/ZVDataSheet.h"
#include "datawindow/VXMain.h"
#include "graphs/VXGraphs.h"
#include "matrix/VXLMapd.h"
#include "platform/Locale.h"
#include "platform/UiServices.h"
#include "common/MainProbe.h"

namespace {

// Presses OK in the mapping dialog once it runs modally.
void PressOk(int Tries = 200) {
  QTimer::singleShot(10, [Tries] {
    if (auto* d = qobject_cast<TVX_CMappingDialog*>(QApplication::activeModalWidget()))
      QTest::mouseClick(d->ButtonOK, Qt::LeftButton);
    else if (Tries > 0)
      PressOk(Tries - 1);
  });
}

TEST(MapCommand, NewColumnsReachALinkedGraphsWindow) {
  TScopedUiServices ui;
  TScopedFormatSettings fmt{FixedFormatSettings()};
  TVX_Main main;
  TVX_Graphs graphs;
  VX_Graphs = &graphs;
  graphs.ZVDataSheet1 = main.ZVDataSheet1;
  TZVDataSheet* s = main.ZVDataSheet1;
  s->NewSheet(2, 3);
  const char* cells[3][2] = {{"1", "2"}, {"1", "1"}, {"1", "0"}};
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 2; ++c) s->SetCell(c, r, cells[r - 1][c - 1]);
  s->TagCols(1, 2, true);
  s->TagRows(1, 3, true);

  for (bool linked : {false, true}) {
    TMainProbe::FGraphsLinked(main) = linked;
    graphs.RebuildVariableLists(false);
    const int before = graphs.ApexChooser(0)->count();
    s->SetSelection(TGridRect{0, 1, s->ColCount() - 1, 2});
    PressOk();
    main.LinearMapping1Click(nullptr);
    EXPECT_TRUE(ui.ui.requests.empty());
    // Two new columns; the graphs window lists them only when linked.
    EXPECT_EQ(graphs.ApexChooser(0)->count(), linked ? before + 2 : before) << linked;
  }
  EXPECT_EQ(s->ColCount(), 7);
  VX_Graphs = nullptr;
}

}  // namespace
