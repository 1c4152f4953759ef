// The data window's sheet commands: clipboard, undo captions after them, tags, system set,
// widths, digits, colour and symbol codes, the wheel and the drag to the wizard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <memory>

#include "datawindow/VXMain.h"
#include "graphs/VXGraphs.h"
#include "matrix/VxMWiz.h"
#include "platform/ColorPickerButton.h"
#include "platform/Locale.h"
#include "platform/UiServices.h"
#include "common/MainProbe.h"
#include "common/MWizProbe.h"

namespace {

// Each test gets a fresh data window, created directly rather than through the start-up wiring,
// and starts with an empty clipboard. The window is shown, made active and the sheet focused,
// because some commands act only in the active window and key clicks need focus.
class EditCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clearing stops text left by an earlier test from reaching the cut and paste checks.
    QGuiApplication::clipboard()->clear();
    main = std::make_unique<TVX_Main>();
    g = main->ZVDataSheet1;
    main->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    g->setFocus();
  }
  void TearDown() override {
    // The wizard is created through the global by AnalysisWizard1Click and is deleted before the
    // data window goes.
    if (VX_MWiz) delete VX_MWiz;
    main.reset();
  }
  // Menu captions are refreshed only when UpdateMenuStates runs for the Edit menu, so reading
  // Undo1 without it could return a stale caption.
  QString UndoCaption() {
    main->UpdateMenuStates(main->Edit1);
    return main->Undo1->text();
  }

  // Message boxes and beeps are recorded here and read back with ui.ui.Count and ui.ui.Last. fs
  // pins the number formatting for the test's lifetime, so expected texts such as "1.000" are
  // fixed.
  TScopedUiServices ui;
  TScopedFormatSettings fs{FixedFormatSettings()};
  std::unique_ptr<TVX_Main> main;
  TZVDataSheet* g = nullptr;
};

// Cut clears the cells of a cell selection and deletes the rows of a whole-row selection. Each
// gives its own undo caption, and undoing the deletion brings back the rows and their content.
TEST_F(EditCommandsTest, CutOfRowsDeletesThemAndOfCellsClearsThem) {
  g->SetCell(1, 1, QStringLiteral("a"));
  g->SetCell(1, 2, QStringLiteral("b"));
  g->SetSelection(TGridRect{1, 1, 1, 1});
  main->Cut1Click(main->Cut1);
  EXPECT_EQ(g->Cells(1, 1), "");
  EXPECT_EQ(UndoCaption(), "Undo Clear");
  EXPECT_EQ(QGuiApplication::clipboard()->text().trimmed(), "a");

  const int rows = g->RowCount();
  // Spanning column 0 to the last column makes this a whole-row selection, so rows 2 and 3 are
  // deleted instead of cleared.
  g->SetSelection(TGridRect{0, 2, g->ColCount() - 1, 3});
  main->Cut1Click(main->Cut1);
  EXPECT_EQ(g->RowCount(), rows - 2);
  EXPECT_EQ(UndoCaption(), "Undo Rows Deleted");
  main->Undo1Click(main->Undo1);
  EXPECT_EQ(g->RowCount(), rows);
  EXPECT_EQ(g->Cells(1, 2), "b");
}

TEST_F(EditCommandsTest, PasteReportsExcessValuesAndSelectsThePastedArea) {
  g->SetSelection(TGridRect{2, 2, 2, 2});
  QGuiApplication::clipboard()->setText(QStringLiteral("1\t2\r\n3\t4\r\n"));
  main->PasteBlock1Click(main->PasteBlock1);
  // A single selected cell is only an anchor, so the 2 by 2 block fills (2,2) to (3,3), and that
  // area becomes the selection.
  EXPECT_EQ(g->Cells(2, 2), "1.000");
  EXPECT_EQ(g->Cells(3, 3), "4");  // the Symbol column shows general numbers
  const TGridRect sel = g->Selection();
  EXPECT_EQ((std::vector<int>{sel.Left, sel.Top, sel.Right, sel.Bottom}), (std::vector<int>{2, 2, 3, 3}));
  EXPECT_EQ(ui.ui.Count(TUiRequest::MessagePos), 0);

  // A later line longer than the first: the warning, and the rest pasted and selected.
  g->SetSelection(TGridRect{7, 1, 7, 1});
  // The second line has three values while the first has two, so the 11 is discarded. The warning
  // is placed at the window position plus (4, 10), a beep sounds, and the two rows that fit, 1 and
  // 2, are pasted.
  QGuiApplication::clipboard()->setText(QStringLiteral("7\t8\r\n9\t10\t11\r\n"));
  main->PasteBlock1Click(main->PasteBlock1);
  ASSERT_EQ(ui.ui.Count(TUiRequest::MessagePos), 1);
  const TUiRequest* r = ui.ui.Last();
  EXPECT_EQ(r->text, "Some data lines contained more values than expected.\n\rExcess values were discarded.");
  EXPECT_EQ(r->type, mtWarning);
  EXPECT_EQ(r->x, main->x() + 4);
  EXPECT_EQ(r->y, main->y() + 10);
  EXPECT_EQ(ui.ui.Count(TUiRequest::Beep), 1);
  EXPECT_EQ(g->Cells(8, 2), "10.000");
  EXPECT_EQ(g->Selection().Bottom, 2);

  // A selection too small for the block: the information box, nothing pasted or selected.
  g->SetSelection(TGridRect{9, 1, 9, 2});
  // A selection of more than one cell sets a limit instead of an anchor: this one is 1 column wide
  // but the block is 2, so nothing is pasted.
  main->PasteBlock1Click(main->PasteBlock1);
  r = ui.ui.Last();
  EXPECT_EQ(r->text, "Cannot Paste. There is not enough room to paste all Clipboard data within the current selection.");
  EXPECT_EQ(r->type, mtInformation);
  EXPECT_EQ(g->Cells(9, 1), "");
  EXPECT_EQ(g->Selection().Left, 9);

  // While editing, the text goes into the editor and the selection stays.
  g->SetSelection(TGridRect{1, 1, 1, 1});
  // F2 sent to the window opens the in-place editor on the current cell.
  QTest::keyClick(main->windowHandle(), Qt::Key_F2);
  ASSERT_TRUE(g->EditorMode());
  g->InplaceEditor()->clear();
  QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
  main->PasteBlock1Click(main->PasteBlock1);
  EXPECT_EQ(g->InplaceEditor()->text(), "pasted");
  EXPECT_EQ(g->Selection().Right, 1);
  g->EndEditor(false);
}

// The cases run in order on the same sheet, so each count depends on the one before. Tag 2-5 gives
// 4; untag 3 gives 3; toggling 2-5 untags 2, 4 and 5 and tags 3, giving 1; tag all gives 30;
// toggle all gives 0.
TEST_F(EditCommandsTest, TagsAndSystemSet) {
  struct Case {
    // A pointer to member lets one loop take each action from the window made in SetUp.
    QAction* TVX_Main::*item;
    int top, bottom;
    int expected;
  };
  g->SetSelection(TGridRect{0, 2, g->ColCount() - 1, 5});
  const Case cases[] = {
      {&TVX_Main::TagCase1, 2, 5, 4},         {&TVX_Main::UntagCase1, 3, 3, 3},
      {&TVX_Main::ToggleSelCases1, 2, 5, 1},  {&TVX_Main::TagAllCases1, 0, 0, 30},
      {&TVX_Main::ToggleAllCases1, 0, 0, 0},  {&TVX_Main::PMTagCase, 2, 5, 4},
      {&TVX_Main::UntagAllCases1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // A top of 0 marks the whole-sheet commands, which keep the selection already set.
    if (c.top) g->SetSelection(TGridRect{0, c.top, g->ColCount() - 1, c.bottom});
    main->TagUntagCases(main.get()->*c.item);
    EXPECT_EQ(g->TaggedRowCount(), c.expected) << (main.get()->*c.item)->objectName().toStdString();
  }
  // The hidden Tag button acts on whole rows only.
  g->SetSelection(TGridRect{1, 1, 2, 2});
  // A selection of cells only, not whole rows, leaves the tags unchanged.
  main->WSTButtonsTagUntagClick(main->WSTButtonTag);
  EXPECT_EQ(g->TaggedRowCount(), 0);

  g->SetSelection(TGridRect{1, 0, 1, g->RowCount() - 1});
  main->TagUntagCols(main->TagVar1);
  g->SetSelection(TGridRect{3, 0, 5, g->RowCount() - 1});
  // Making columns 3 to 5 the system set also drops the tag set on column 1 just before, so only
  // 3, 4 and 5 remain.
  main->TagUntagCols(main->MakeSystemSet1);
  TDynIntegerArray cols;
  g->GetTaggedCols(cols);
  EXPECT_EQ(cols, (TDynIntegerArray{3, 4, 5}));
  g->SetSelection(TGridRect{4, 0, 4, g->RowCount() - 1});
  main->TagUntagCols(main->PMUntagVar);
  g->GetTaggedCols(cols);
  EXPECT_EQ(cols, (TDynIntegerArray{3, 5}));

  // Not the active window: nothing.
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  // With another window active, Tag All changes nothing and the count stays 0.
  main->TagUntagCases(main->TagAllCases1);
  EXPECT_EQ(g->TaggedRowCount(), 0);
}

// The buttons step every column of the selection, each by its own notation.
TEST_F(EditCommandsTest, DigitsButtonsStepEachSelectedColumn) {
  // A fixed column steps the last field (3 to 4) and an exponent column steps the middle one (6 to
  // 7). Column 4 lies outside the selection and keeps its 3.
  g->SetColNumberFormat(2, TNumFormat{ffFixed, 15, 3});
  g->SetColNumberFormat(3, TNumFormat{ffExponent, 6, 3});
  g->SetColNumberFormat(4, TNumFormat{ffFixed, 15, 3});
  g->SetSelection(TGridRect{2, 0, 3, g->RowCount() - 1});
  main->WSTButtonIncDecDigitsClick(main->WSTButtonIncDigits);
  EXPECT_EQ(g->GetColNumberFormat(2), (TNumFormat{ffFixed, 15, 4}));
  EXPECT_EQ(g->GetColNumberFormat(3), (TNumFormat{ffExponent, 7, 3}));
  EXPECT_EQ(g->GetColNumberFormat(4), (TNumFormat{ffFixed, 15, 3}));
  main->WSTButtonIncDecDigitsClick(main->WSTButtonDecDigits);
  main->WSTButtonIncDecDigitsClick(main->WSTButtonDecDigits);
  EXPECT_EQ(g->GetColNumberFormat(2), (TNumFormat{ffFixed, 15, 2}));
  EXPECT_EQ(g->GetColNumberFormat(3), (TNumFormat{ffExponent, 5, 3}));
}

TEST_F(EditCommandsTest, ColourAndSymbolCodesFillTheBlockAsOneUndo) {
  // The selection includes header row 0, but the column name in that row is left as it is. The
  // whole block is filled as one "Edit" undo, which a single undo reverts.
  g->SetSelection(TGridRect{2, 0, 3, g->RowCount() - 1});
  const QString name = g->Cells(2, 0);
  main->WSColorPickerBtnColorCodesClick(main->WSColorPickerBtnColorCodes);
  EXPECT_EQ(g->Cells(2, 1), "$FF0000");
  EXPECT_EQ(g->Cells(3, 30), "$FF0000");
  EXPECT_EQ(g->Cells(2, 0), name);
  EXPECT_EQ(UndoCaption(), "Undo Edit");
  main->Undo1Click(main->Undo1);
  EXPECT_EQ(g->Cells(2, 1), "");

  // The code is the hex of the TColor value, with red in the low byte, so clRed is written as
  // "$0000FF". Column 0 of the row selection stays empty.
  main->WSColorPickerBtnColorCodes->SetColor(clRed);
  g->SetSelection(TGridRect{0, 4, g->ColCount() - 1, 4});
  main->WSColorPickerBtnColorCodesClick(main->WSColorPickerBtnColorCodes);
  EXPECT_EQ(g->Cells(1, 4), "$0000FF");
  EXPECT_EQ(g->Cells(0, 4), "");

  g->SetSelection(TGridRect{1, 1, 1, 1});
  main->WSTButtonSymbCodesClick(main->WSTButtonSymbCodes);
  EXPECT_EQ(g->Cells(1, 1), "#2");
  // The symbol chosen in the pop-up at index 18 is the number the next click writes.
  main->PopupMenuSymbols->actions().at(18)->trigger();
  main->WSTButtonSymbCodesClick(main->WSTButtonSymbCodes);
  EXPECT_EQ(g->Cells(1, 1), "#18");
}

TEST_F(EditCommandsTest, WidthsHidingAndPanes) {
  g->SetSelection(TGridRect{2, 0, 3, g->RowCount() - 1});
  // Hiding columns 2 and 3 and then resetting widths over columns 1 to 4 shows them again and sets
  // the default width of 70.
  main->PMHide1Click(main->Hide1);
  EXPECT_TRUE(g->IsColHidden(2));
  g->SetSelection(TGridRect{1, 0, 4, g->RowCount() - 1});
  main->ResetDefaultColumnWidths1Click(main->ResetDefaultColumnWidths1);
  EXPECT_FALSE(g->IsColHidden(2));
  EXPECT_EQ(g->ColWidths(3), 70);

  g->SetSelection(TGridRect{0, 2, g->ColCount() - 1, 3});
  main->PMHide1Click(main->Hide1);
  EXPECT_TRUE(g->IsRowHidden(2));
  main->ShowAll1Click(main->ShowAll1);
  EXPECT_FALSE(g->IsRowHidden(2));

  g->SetSelection(TGridRect{3, 4, 3, 4});
  // Locking at cell (3,4) fixes everything left of and above it, 3 columns and 4 rows. A second
  // click clears the lock back to 1 fixed column.
  main->LockPanes1Click(main->LockPanes1);
  EXPECT_EQ(g->FixedCols(), 3);
  EXPECT_EQ(g->FixedRows(), 4);
  main->UpdateMenuStates(main->DataSheet1);
  EXPECT_EQ(main->LockPanes1->text(), "Clear locked panes");
  main->LockPanes1Click(main->LockPanes1);
  EXPECT_EQ(g->FixedCols(), 1);
}

TEST_F(EditCommandsTest, WheelScrollsOneRowPerNotch) {
  const int top = g->TopRow();
  // 120 angle units make one notch, and a negative y scrolls down one row. Half notches of 60 add
  // up: the first moves nothing, and the second completes a notch upwards.
  QWheelEvent down(QPointF(20, 20), g->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(g->viewport(), &down);
  EXPECT_EQ(g->TopRow(), top + 1);
  QWheelEvent half(QPointF(20, 20), g->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, 60),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(g->viewport(), &half);
  EXPECT_EQ(g->TopRow(), top + 1);
  QCoreApplication::sendEvent(g->viewport(), &half);
  EXPECT_EQ(g->TopRow(), top);
}

// A drag of cases is offered only when the wizard exists and is past page 0, the right button is
// pressed alone, and no modifier is held. The values just need to differ between cells.
TEST_F(EditCommandsTest, OnlyAPlainRightPressOnTheInputPageDragsCases) {
  g->NewSheet(3, 4);
  for (int r = 1; r <= 4; ++r)
    for (int c = 1; c <= 3; ++c) g->SetCell(c, r, QString::number(r * c + (c == 2 ? r * r : 0)));
  g->TagCols(1, 3, true);
  auto press = [&](Qt::MouseButtons Buttons, Qt::KeyboardModifiers Mods) {
    return main->ZVDataSheet1MouseDown(g, Qt::RightButton, Buttons, Mods);
  };
  EXPECT_FALSE(press(Qt::RightButton, Qt::NoModifier));  // no wizard
  main->AnalysisWizard1Click(main->AnalysisWizard1);
  // QPointer becomes null if the wizard deletes itself, so later uses can be checked.
  QPointer<TVX_MWiz> wiz = VX_MWiz;
  ASSERT_FALSE(wiz.isNull());
  EXPECT_FALSE(press(Qt::RightButton, Qt::NoModifier));  // page 0
  wiz->MWBNextFinishClick(nullptr);
  EXPECT_TRUE(press(Qt::RightButton, Qt::NoModifier));
  EXPECT_FALSE(press(Qt::RightButton, Qt::ShiftModifier));
  EXPECT_FALSE(press(Qt::RightButton | Qt::LeftButton, Qt::NoModifier));

  // While a drag may start, the pop-up waits for the release.
  const QPoint at(30, 30);
  // While a right-button drag may still start, the context menu is held back until the release.
  QMouseEvent down(QEvent::MouseButtonPress, at, g->viewport()->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(g->viewport(), &down);
  QContextMenuEvent menu(QContextMenuEvent::Mouse, at, g->viewport()->mapToGlobal(at));
  QCoreApplication::sendEvent(g->viewport(), &menu);
  EXPECT_FALSE(main->WSPopupMenu1->isVisible());
  QMouseEvent up(QEvent::MouseButtonRelease, at, g->viewport()->mapToGlobal(at), Qt::RightButton, Qt::NoButton,
                 Qt::NoModifier);
  QCoreApplication::sendEvent(g->viewport(), &up);
  EXPECT_TRUE(main->WSPopupMenu1->isVisible());
  main->WSPopupMenu1->close();

  // Add to the MAW Input Matrix takes the selected cases.
  main->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
  g->SetSelection(TGridRect{0, 1, g->ColCount() - 1, 2});
  main->SendToMWizard1Click(main->SendToMWizard1);
  EXPECT_EQ(TMWizProbe::FCaseList(*wiz).size(), 2);
}

}  // namespace

namespace {

// A minimal host for a graphs window that is wired by hand. It shows no markers, and it writes the
// link flag straight into the global data window through the probe, so GraphsLinked follows the
// graphs window.
class TLinkHost : public IGraphsHost {
 public:
  QString FileName() const override { return VX_Main ? VX_Main->FileName() : QString(); }
  bool RowMarkers() const override { return false; }
  bool ColMarkers() const override { return false; }
  void SetGraphsLinked(bool Value) override {
    if (VX_Main) TMainProbe::FGraphsLinked(*VX_Main) = Value;
  }
};

// The Graphs button links the graphs window; Plot In points an apex chooser at the selected
// column; Select in Plot is offered for a plotted case.
TEST_F(EditCommandsTest, PlotInAndSelectInPlotReachTheLinkedGraphsWindow) {
  // The graphs window is joined to this test's sheet and host through the global, which must be
  // cleared before the window is destroyed.
  TLinkHost host;
  auto graphs = std::make_unique<TVX_Graphs>();
  VX_Graphs = graphs.get();
  graphs->ZVDataSheet1 = g;
  graphs->Host = &host;
  g->NewSheet(5, 3);
  for (int r = 1; r <= 3; ++r) {
    for (int c = 1; c <= 5; ++c) g->SetCell(c, r, QString::number(r * r + c));
    g->TagRow(r);
  }
  g->TagCols(1, 4, true);

  main->WSTButtonGraphsClick(main->WSTButtonGraphs);
  ASSERT_TRUE(main->GraphsLinked());
  g->SetSelection(TGridRect{5, 0, 5, g->RowCount() - 1});
  main->UpdateMenuStates(main->Variables1);
  EXPECT_TRUE(main->PlotIn1->menuAction()->isEnabled());
  // Column 5 is selected, so apex B's chooser moves to index 5, the entry for column 5.
  main->PMPlotInApexClick(main->PMB1);
  EXPECT_EQ(graphs->GCBoxB->currentIndex(), 5);

  g->SetSelection(TGridRect{1, 2, 1, 2});
  main->WSPopupMenu1Popup(main->WSPopupMenu1);
  EXPECT_TRUE(main->PMSelectinPlot1->isVisible());
  // Select in Plot is enabled exactly when case 2 is plotted. Untagging the row turns it off.
  EXPECT_EQ(main->PMSelectinPlot1->isEnabled(), graphs->Engine().IsCasePlotted(2));
  g->UntagRow(2);
  main->WSPopupMenu1Popup(main->WSPopupMenu1);
  EXPECT_FALSE(main->PMSelectinPlot1->isEnabled());

  graphs->close();
  graphs.reset();
  VX_Graphs = nullptr;
}

}  // namespace
