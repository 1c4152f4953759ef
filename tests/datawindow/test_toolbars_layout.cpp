// The tool bars as a person sees them: at a window's default size every button sits on its bar
// (none behind the overflow) and shows a picture; the data window's bars go back where they were
// left after a restart; at rest the windows arrange and paint nothing.
#include <gtest/gtest.h>

#include "common/AtRest.h"
#include "common/TestEnv.h"
#include "common/ToolBarCheck.h"

#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>

#include "components/ZVDataSheet.h"
#include "datawindow/VXMain.h"
#include "datawindow/VXMainMWiz.h"
#include "datawindow/VXTxt.h"
#include "graphs/VXGraphs.h"
#include "matrix/VxMWiz.h"
#include "platform/AppPaths.h"
#include "platform/ControlBar.h"
#include "platform/UiServices.h"

namespace {

// Shows the window at the given size and waits until it is exposed, then handles pending events so
// the bars are already arranged when a test measures them.
void ShowAt(QWidget* W, QSize Size) {
  W->resize(Size);
  W->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(W));
  QCoreApplication::processEvents();
}

class ToolBarsLayout : public ::testing::Test {
 protected:
  // Several tests point these globals at windows owned by a unique_ptr, which are gone once the
  // test body ends; clearing them keeps later tests from reaching a destroyed window.
  void TearDown() override {
    VX_Graphs = nullptr;
    VX_Txt = nullptr;
  }
  // Stays alive for the whole test; the help test reads the requests collected in scoped.ui.
  TScopedUiServices scoped;
};

}  // namespace

TEST_F(ToolBarsLayout, DataWindowShowsEveryButtonWithAPicture) {
  auto w = std::make_unique<TVX_Main>();
  // Its default size and its design size, both narrower than the bars in one row.
  for (QSize size : {w->size(), QSize(750, 550)}) {
    // Labels any failure with the size in use, such as "750x550".
    SCOPED_TRACE(QString("%1x%2").arg(size.width()).arg(size.height()).toStdString());
    ShowAt(w.get(), size);
    // An empty list is expected, meaning no button is hidden or without a picture.
    EXPECT_EQ(testenv::ToolBarFaults(w.get()), QStringList());
  }
  // The bars stay on their rows: two rows at the design size.
  TControlBar* bar = w->WSControlBarTop;
  // Standard and Windows share the first row, and Format and Codes share a second row wholly below
  // it.
  EXPECT_EQ(bar->BarGeometry(w->WSToolBarStandard).top(), bar->BarGeometry(w->WSToolBarWindows).top());
  EXPECT_EQ(bar->BarGeometry(w->WSToolBarFormat).top(), bar->BarGeometry(w->WSToolBarCodes).top());
  EXPECT_GT(bar->BarGeometry(w->WSToolBarFormat).top(), bar->BarGeometry(w->WSToolBarStandard).bottom());
}

TEST_F(ToolBarsLayout, NarrowDataWindowTakesSmallerPicturesThenRowsOfTheirOwn) {
  auto w = std::make_unique<TVX_Main>();
  TControlBar* bar = w->WSControlBarTop;
  ShowAt(w.get(), QSize(480, 400));
  EXPECT_EQ(testenv::ToolBarFaults(w.get()), QStringList());
  // Smaller pictures first; the Windows bar no longer fits beside the Standard bar all the same.
  EXPECT_EQ(w->WSToolBarStandard->iconSize(), QSize(12, 12));
  EXPECT_GT(bar->BarGeometry(w->WSToolBarWindows).top(), bar->BarGeometry(w->WSToolBarStandard).top());
  // Its wanted place is kept for a wider window, which has its full-size pictures back.
  EXPECT_EQ(bar->BarTop(w->WSToolBarWindows), 2);
  EXPECT_EQ(bar->BarLeft(w->WSToolBarWindows), 426);
  ShowAt(w.get(), QSize(1000, 400));
  EXPECT_EQ(w->WSToolBarStandard->iconSize(), QSize(16, 16));
  EXPECT_EQ(bar->BarGeometry(w->WSToolBarWindows).top(), bar->BarGeometry(w->WSToolBarStandard).top());
  EXPECT_EQ(testenv::ToolBarFaults(w.get()), QStringList());
}

TEST_F(ToolBarsLayout, ADraggedBarGoesBackWhereItWasLeftAfterARestart) {
  auto w = std::make_unique<TVX_Main>();
  ShowAt(w.get(), QSize(900, 550));
  TControlBar* bar = w->WSControlBarTop;
  const QRect codes = bar->BarGeometry(w->WSToolBarCodes);
  const QRect standard = bar->BarGeometry(w->WSToolBarStandard);
  // Drag the Codes bar by its grip to a new row below the others.
  QWidget* grip = w->WSToolBarCodes->parentWidget()->childAt(2, 5);
  ASSERT_NE(grip, nullptr);
  ASSERT_NE(grip, w->WSToolBarCodes);
  const QPoint from(4, 5);
  // The target is in grip coordinates: if the grip starts at the Codes bar's top-left, adding that
  // corner back gives (44, bar height + 9) in control-bar coordinates, just below the bottom edge
  // of every row.
  const QPoint to = from + QPoint(40, bar->height() + 4) - codes.topLeft();
  QTest::mousePress(grip, Qt::LeftButton, Qt::NoModifier, from);
  // The move carries the left button among the held buttons so the grip sees a drag between the
  // press and the release.
  QMouseEvent move(QEvent::MouseMove, QPointF(to), grip->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(grip, &move);
  QTest::mouseRelease(grip, Qt::LeftButton, Qt::NoModifier, to);
  QCoreApplication::processEvents();
  const QRect moved = bar->BarGeometry(w->WSToolBarCodes);
  EXPECT_GT(moved.top(), bar->BarGeometry(w->WSToolBarFormat).bottom());
  // Moving Codes must leave the Standard bar where it was.
  EXPECT_EQ(bar->BarGeometry(w->WSToolBarStandard), standard);
  const QRect formatBefore = bar->BarGeometry(w->WSToolBarFormat);
  const QRect varCasesBefore = bar->BarGeometry(w->WSToolBarVarCases);
  // Destroying the window stands in for quitting; the next window must find the places left
  // behind.
  w.reset();

  w = std::make_unique<TVX_Main>();
  ShowAt(w.get(), QSize(900, 550));
  bar = w->WSControlBarTop;
  EXPECT_EQ(bar->BarGeometry(w->WSToolBarCodes), moved);
  EXPECT_EQ(bar->BarGeometry(w->WSToolBarStandard), standard);
  EXPECT_EQ(bar->BarGeometry(w->WSToolBarFormat), formatBefore);
  EXPECT_EQ(bar->BarGeometry(w->WSToolBarVarCases), varCasesBefore);
  EXPECT_EQ(testenv::ToolBarFaults(w.get()), QStringList());
}

TEST_F(ToolBarsLayout, SettingsPlacesAreApplied) {
  // Format goes to the top row (top 2); Standard and Windows share the row at 28, with Windows 800
  // to the right.
  ASSERT_TRUE(testenv::WriteBytes(SettingsFileName(),
                                  "[VX_Main]\r\nMFormatTop=2\r\nMFormatLeft=0\r\nMStandardTop=28\r\nMStandardLeft=0\r\n"
                                  "MWindowsTop=28\r\nMWindowsLeft=800\r\n"));
  auto w = std::make_unique<TVX_Main>();
  // At 1200 wide there is room for Windows at left 800 without wrapping.
  ShowAt(w.get(), QSize(1200, 550));
  TControlBar* bar = w->WSControlBarTop;
  EXPECT_LT(bar->BarGeometry(w->WSToolBarFormat).top(), bar->BarGeometry(w->WSToolBarStandard).top());
  EXPECT_EQ(bar->BarGeometry(w->WSToolBarStandard).top(), bar->BarGeometry(w->WSToolBarWindows).top());
  // Standard sits at left 0, so the difference is the stored 800.
  EXPECT_EQ(bar->BarGeometry(w->WSToolBarWindows).left() - bar->BarGeometry(w->WSToolBarStandard).left(), 800);
}

TEST_F(ToolBarsLayout, HintsSplitIntoToolTipAndStatusText) {
  auto w = std::make_unique<TVX_Main>();
  EXPECT_EQ(w->WSTButtonFindNext->toolTip(), "Find Next");
  EXPECT_EQ(w->WSTButtonFindNext->statusTip(), "Continues last search.");
}

TEST_F(ToolBarsLayout, SymbolAndApexItemsShowTheirPictures) {
  auto w = std::make_unique<TVX_Main>();
  const QList<QAction*> symbols = w->PopupMenuSymbols->actions();
  ASSERT_EQ(symbols.size(), 19);
  for (int n = 0; n < 19; ++n) {
    // Both images are converted to ARGB32 so that only the pixels are compared, not the image
    // formats.
    const QImage shown = symbols[n]->icon().pixmap(13, 13).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shown, w->WSImageListSymbols[size_t(n)].convertToFormat(QImage::Format_ARGB32)) << n;
  }
  // Shape 0 is no symbol; the others differ from one another.
  EXPECT_NE(w->WSImageListSymbols[2], w->WSImageListSymbols[3]);
  // The Plot In items show the apex markers of the sheet's headers.
  QAction* const apexes[] = {w->tbA1, w->tbB1, w->tbC1, w->tbD1};
  // The four Plot In actions take WSMarkers 0 to 3 in order.
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(apexes[k]->icon().pixmap(13, 13).toImage().convertToFormat(QImage::Format_ARGB32),
              w->WSMarkers[size_t(k)].convertToFormat(QImage::Format_ARGB32))
        << k;
  // The button's face shows the chosen shape: shape 2 at first, then the one picked.
  auto face = [&] { return w->WSTButtonSymbCodes->icon().pixmap(13, 13, QIcon::Normal, QIcon::Off).toImage(); };
  const QImage first = face();
  // Picking item 6 stores 6 in the button's data and changes its face.
  symbols[6]->trigger();
  EXPECT_EQ(w->WSTButtonSymbCodes->data().toInt(), 6);
  EXPECT_NE(face(), first);
  // Shape 2 was the starting shape, so choosing it again brings back the first face.
  symbols[2]->trigger();
  EXPECT_EQ(face(), first);
}

TEST_F(ToolBarsLayout, PicturesAreGreyUntilTheMouseIsOverThem) {
  auto w = std::make_unique<TVX_Main>();
  const QIcon icon = w->WSTButtonCut->icon();
  const QImage grey = icon.pixmap(16, 16, QIcon::Normal).toImage().convertToFormat(QImage::Format_ARGB32);
  const QImage colour = icon.pixmap(16, 16, QIcon::Active).toImage().convertToFormat(QImage::Format_ARGB32);
  bool coloured = false;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const QRgb g = grey.pixel(x, y);
      // Every pixel of the Normal picture, transparent ones included, must have equal red, green
      // and blue.
      EXPECT_TRUE(qRed(g) == qGreen(g) && qGreen(g) == qBlue(g)) << x << "," << y;
      const QRgb c = colour.pixel(x, y);
      // Only a visible pixel of the Active picture counts as colour; one such pixel is enough.
      if (qAlpha(c) > 0 && (qRed(c) != qGreen(c) || qGreen(c) != qBlue(c))) coloured = true;
    }
  EXPECT_TRUE(coloured);
}

TEST_F(ToolBarsLayout, HelpTopicsAsksForTheContents) {
  auto w = std::make_unique<TVX_Main>();
  w->HelpTopics1->trigger();
  // Triggering the item must make exactly one request, a Help request for "Contents".
  ASSERT_EQ(scoped.ui.requests.size(), 1u);
  EXPECT_EQ(scoped.ui.requests[0].kind, TUiRequest::Help);
  EXPECT_EQ(scoped.ui.requests[0].text, "Contents");
}

TEST_F(ToolBarsLayout, TextPadGraphsAndWizardShowEveryButtonWithAPicture) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The TextPad's settings go into a temporary folder for this test.
  TVX_Txt::SetSettingsFileName(dir.filePath(QStringLiteral("dezavu.ini")));
  auto txt = std::make_unique<TVX_Txt>();
  VX_Txt = txt.get();
  ShowAt(txt.get(), txt->size());
  EXPECT_EQ(testenv::ToolBarFaults(txt.get()), QStringList());

  auto graphs = std::make_unique<TVX_Graphs>();
  VX_Graphs = graphs.get();
  // Its design size, narrower than the share of any usual desktop it takes by default.
  ShowAt(graphs.get(), QSize(587, 434));
  EXPECT_EQ(testenv::ToolBarFaults(graphs.get()), QStringList());
  // Each action must show a text other than its object name.
  for (const char* name : {"GTBExport", "GTButtonRotateLeft"}) {
    auto* a = graphs->findChild<QAction*>(name);
    ASSERT_NE(a, nullptr) << name;
    EXPECT_NE(a->text(), QString::fromLatin1(name));
  }

  auto main = std::make_unique<TVX_Main>();
  // A 3x4 sheet is made first; opening the wizard must then set the VX_MWiz global.
  main->ZVDataSheet1->NewSheet(3, 4);
  OpenAnalysisWizard(main.get());
  ASSERT_NE(VX_MWiz, nullptr);
  ShowAt(VX_MWiz, VX_MWiz->size());
  EXPECT_EQ(testenv::ToolBarFaults(VX_MWiz), QStringList());
  VX_MWiz->close();
  // The wizard is not owned by a unique_ptr here, so the test closes and deletes it itself.
  delete VX_MWiz;
  TVX_Txt::SetSettingsFileName(QString());  // the folder goes with the test; the TextPad writes elsewhere
}

// The bars' layout once answered its own layout requests with another arrangement, for ever: one
// core busy while the window stood untouched.
TEST_F(ToolBarsLayout, DataWindowAtRestArrangesAndPaintsNothing) {
  const QString file = testenv::WorkDir() + QStringLiteral("/rest.vxp");
  // QFile::copy does not overwrite, so a copy left by an earlier run is removed first.
  QFile::remove(file);
  ASSERT_TRUE(QFile::copy(testenv::Fixture(QStringLiteral("scattered.vxp")), file));
  const struct {
    const char* Name;
    QSize Size;
    bool Open;
  } cases[] = {
      {"empty sheet, 800x600", QSize(800, 600), false},
      {"empty sheet, 1024x768", QSize(1024, 768), false},
      {"small file, 1280x1024", QSize(1280, 1024), true},
      {"small file, narrow: small pictures and more rows", QSize(480, 400), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    testenv::TStillCaret still;
    auto w = std::make_unique<TVX_Main>();
    if (c.Open) {
      // Opening the copied fixture stands for a small file.
      ASSERT_TRUE(w->OpenDataFile(file, true));
    }
    testenv::TRestWatch watch(w.get());
    // The arrangement count before showing gives the baseline for the check that follows.
    const int before = w->WSControlBarTop->Arrangements();
    ShowAt(w.get(), c.Size);
    testenv::SettleThenWatch(watch);
    const int settled = w->WSControlBarTop->Arrangements();
    EXPECT_GT(settled, before);  // showing it arranged the bars
    // From here on nothing touches the window: during one second no arrangement, paint or layout
    // request may occur.
    watch.Reset();
    QTest::qWait(1000);
    EXPECT_EQ(w->WSControlBarTop->Arrangements(), settled);
    // On failure, the names of what painted are listed.
    EXPECT_EQ(watch.Paints, 0) << watch.Painted.join(", ").toStdString();
    EXPECT_EQ(watch.LayoutRequests, 0);
    EXPECT_EQ(testenv::ToolBarFaults(w.get()), QStringList());
  }
}

// What decides the bars' places arranges them, a bounded number of times for one change, and the
// window is at rest again afterwards.
TEST_F(ToolBarsLayout, OneChangeArrangesTheBarsABoundedNumberOfTimes) {
  testenv::TStillCaret still;
  auto w = std::make_unique<TVX_Main>();
  TControlBar* bar = w->WSControlBarTop;
  ShowAt(w.get(), QSize(1000, 600));
  testenv::TRestWatch watch(w.get());
  testenv::SettleThenWatch(watch, 500, 0);
  auto standardWidth = [&] { return bar->BarGeometry(w->WSToolBarStandard).width(); };
  // The second case fills this in and the two button cases compare against it, so the cases must
  // run in the order listed.
  int fullWidth = 0;
  const struct {
    const char* Name;
    std::function<void()> Change;
    int Least, Most;
    std::function<void()> Check;
  } cases[] = {
      {"narrower: smaller pictures, the Windows bar on a row of its own",
       [&] { w->resize(480, 600); }, 1, 2,
       [&] {
         EXPECT_EQ(w->WSToolBarStandard->iconSize(), QSize(12, 12));
         EXPECT_GT(bar->BarGeometry(w->WSToolBarWindows).top(), bar->BarGeometry(w->WSToolBarStandard).top());
       }},
      {"wider: full pictures, the bars back on their rows", [&] { w->resize(1000, 600); }, 1, 2,
       [&] {
         EXPECT_EQ(w->WSToolBarStandard->iconSize(), QSize(16, 16));
         EXPECT_EQ(bar->BarGeometry(w->WSToolBarWindows).top(), bar->BarGeometry(w->WSToolBarStandard).top());
         fullWidth = standardWidth();
       }},
      {"only taller: no bar can move", [&] { w->resize(1000, 700); }, 0, 0, [] {}},
      {"a button hidden: its bar narrower", [&] { w->WSTButtonClear->setVisible(false); }, 1, 2,
       [&] { EXPECT_LT(standardWidth(), fullWidth); }},
      {"the button shown again", [&] { w->WSTButtonClear->setVisible(true); }, 1, 2,
       [&] { EXPECT_EQ(standardWidth(), fullWidth); }},
      {"the bars hidden, the window made narrower", [&] {
         // Toolbar1Click toggles the bars; while they are hidden, a resize must arrange nothing,
         // and the next case shows them again and expects the narrow 12x12 pictures.
         w->Toolbar1Click(nullptr);
         w->resize(480, 700);
       }, 0, 0, [] {}},
      {"the bars shown again at the new width", [&] { w->Toolbar1Click(nullptr); }, 1, 2,
       [&] { EXPECT_EQ(w->WSToolBarStandard->iconSize(), QSize(12, 12)); }},
      {"a larger font on the bars", [&] {
         // A font four points larger may take up to three arrangements, one more than the other
         // changes.
         QFont f = bar->font();
         f.setPointSize(f.pointSize() + 4);
         bar->setFont(f);
       }, 1, 3, [] {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const int before = bar->Arrangements();
    c.Change();
    // Arrangement may happen after a delay, so the count is read after 300 ms.
    QTest::qWait(300);
    const int arranged = bar->Arrangements() - before;
    EXPECT_GE(arranged, c.Least);
    EXPECT_LE(arranged, c.Most);
    c.Check();
    // While the bars are hidden there are no buttons to check.
    if (!bar->isHidden()) {
      EXPECT_EQ(testenv::ToolBarFaults(w.get()), QStringList());
    }
    // At rest again.
    const int settled = bar->Arrangements();
    watch.Reset();
    QTest::qWait(500);
    // Half a second untouched must add no arrangement and no paint.
    EXPECT_EQ(bar->Arrangements(), settled);
    EXPECT_EQ(watch.Paints, 0) << watch.Painted.join(", ").toStdString();
  }
}

// The TextPad and the wizard beside it: nothing repaints itself while untouched.
TEST_F(ToolBarsLayout, TextPadAndWizardAtRestPaintNothing) {
  testenv::TStillCaret still;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  TVX_Txt::SetSettingsFileName(dir.filePath(QStringLiteral("dezavu.ini")));
  auto txt = std::make_unique<TVX_Txt>();
  VX_Txt = txt.get();
  {
    // Each watch lives in its own block, so the TextPad watch has ended before the wizard opens.
    testenv::TRestWatch watch(txt.get());
    ShowAt(txt.get(), QSize(800, 600));
    testenv::SettleThenWatch(watch);
    EXPECT_EQ(watch.Paints, 0) << watch.Painted.join(", ").toStdString();
    EXPECT_EQ(watch.LayoutRequests, 0);
  }
  auto main = std::make_unique<TVX_Main>();
  main->ZVDataSheet1->NewSheet(3, 4);
  OpenAnalysisWizard(main.get());
  ASSERT_NE(VX_MWiz, nullptr);
  {
    testenv::TRestWatch watch(VX_MWiz);
    ShowAt(VX_MWiz, VX_MWiz->size());
    testenv::SettleThenWatch(watch);
    EXPECT_EQ(watch.Paints, 0) << watch.Painted.join(", ").toStdString();
    EXPECT_EQ(watch.LayoutRequests, 0);
  }
  // As above, the wizard is closed and deleted by hand, and the TextPad's settings name is reset.
  VX_MWiz->close();
  delete VX_MWiz;
  TVX_Txt::SetSettingsFileName(QString());
}
