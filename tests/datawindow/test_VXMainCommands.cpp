// The data window's command state: which items and buttons are enabled, shown, ticked or pressed
// for the states the sheet and the other windows can be in, the shortcuts of the main menu, the
// status bar's counts and hints, and Script > Run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <memory>

#include "datawindow/VXMain.h"
#include "platform/ControlBar.h"
#include "datawindow/VXMainMWiz.h"
#include "graphs/VXGraphs.h"
#include "platform/ColorPickerButton.h"
#include "platform/Locale.h"
#include "platform/UiServices.h"
#include "common/MainProbe.h"
#include "common/MWizProbe.h"
#include "common/MainPrefs.h"

namespace {

class CommandsTest : public ::testing::Test {
 public:
  void SetUp() override {
    QGuiApplication::clipboard()->clear();
    main = std::make_unique<TVX_Main>();
    g = main->ZVDataSheet1;
  }
  void TearDown() override {
    if (VX_MWiz) delete VX_MWiz;
    main.reset();
  }

  void Show() {
    main->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    g->setFocus();
  }
  void Key(QWidget* W, Qt::Key K, Qt::KeyboardModifiers M = {}) { QTest::keyClick(W->windowHandle(), K, M); }

  void SelectCells() { g->SetSelection(TGridRect{1, 1, 2, 2}); }
  void SelectRows() { g->SetSelection(TGridRect{0, 2, g->ColCount() - 1, 4}); }
  void SelectCols() { g->SetSelection(TGridRect{2, 0, 3, g->RowCount() - 1}); }
  void SelectAllCols() { g->SetSelection(TGridRect{1, 0, g->ColCount() - 1, g->RowCount() - 1}); }

  TScopedUiServices ui;
  TScopedFormatSettings fs{FixedFormatSettings()};
  std::unique_ptr<TVX_Main> main;
  TZVDataSheet* g = nullptr;
};

// The rules that follow the selection's kind and the read-only switch, on menus, toolbar and
// pop-up alike.
TEST_F(CommandsTest, RulesFollowSelectionKindAndReadOnly) {
  struct Case {
    const char* name;
    void (CommandsTest::*select)();
    bool readOnly;
    bool colCmds, rowCmds, hide, tagCases, systemSet, rename, lockPanes;
  };
  const Case cases[] = {
      {"cells", &CommandsTest::SelectCells, false, false, false, false, false, false, false, true},
      {"rows", &CommandsTest::SelectRows, false, false, true, true, true, false, false, false},
      {"columns", &CommandsTest::SelectCols, false, true, false, true, false, true, true, false},
      {"all columns", &CommandsTest::SelectAllCols, false, true, false, true, false, true, true, false},
      {"columns read-only", &CommandsTest::SelectCols, true, false, false, true, false, false, false, false},
      {"rows read-only", &CommandsTest::SelectRows, true, false, false, true, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    (this->*c.select)();
    g->SetRead_Only(c.readOnly);
    for (QMenu* m : {main->File1, main->Edit1, main->DataSheet1, main->Cases1, main->Variables1, main->Matrix1})
      main->UpdateMenuStates(m);
    main->UpdateToolbarStates();
    main->WSPopupMenu1Popup(main->WSPopupMenu1);

    EXPECT_EQ(main->Open1->isEnabled(), !c.readOnly);
    EXPECT_EQ(main->New1->menuAction()->isEnabled(), !c.readOnly);
    EXPECT_EQ(main->Replace1->isEnabled(), !c.readOnly);
    EXPECT_EQ(main->SVD1->isEnabled(), !c.readOnly);
    EXPECT_EQ(main->Sort1->isEnabled(), !c.readOnly);
    EXPECT_TRUE(main->Copy1->isEnabled());
    EXPECT_EQ(main->Cut1->isEnabled(), !c.readOnly);
    EXPECT_EQ(main->Clear1->isEnabled(), !c.readOnly);
    EXPECT_EQ(main->WSTButtonNew->isEnabled(), !c.readOnly);
    EXPECT_EQ(main->WSColorPickerBtnColorCodes->isEnabled(), !c.readOnly);

    EXPECT_EQ(main->InsertColumns1->isVisible(), c.colCmds);
    EXPECT_EQ(main->DeleteColumns1->isVisible(), c.colCmds);
    EXPECT_EQ(main->WSTButtonColInsert->isEnabled(), c.colCmds);
    EXPECT_EQ(main->AddRows1->isVisible(), c.rowCmds);
    EXPECT_EQ(main->WSTButtonRowDelete->isEnabled(), c.rowCmds);
    EXPECT_EQ(main->Hide1->isVisible(), c.hide);
    EXPECT_EQ(main->Unhide1->isVisible(), c.hide);
    EXPECT_EQ(main->TagCase1->isEnabled(), c.tagCases);
    EXPECT_EQ(main->ToggleSelCases1->isEnabled(), c.tagCases);
    EXPECT_TRUE(main->TagAllCases1->isEnabled());
    EXPECT_EQ(main->MakeSystemSet1->isEnabled(), c.systemSet);
    EXPECT_EQ(main->UntagVar1->isEnabled(), c.systemSet);
    EXPECT_EQ(main->RenameCol1->isEnabled(), c.rename);
    const bool wholeCols = c.select == &CommandsTest::SelectCols || c.select == &CommandsTest::SelectAllCols;
    EXPECT_EQ(main->VarDispFormat1->isEnabled(), wholeCols);
    EXPECT_EQ(main->ColumnWidths1->menuAction()->isEnabled(), wholeCols);
    EXPECT_EQ(main->WSTButtonIncDigits->isEnabled(), wholeCols);
    EXPECT_EQ(main->LockPanes1->isEnabled(), c.lockPanes);
    EXPECT_EQ(main->LockPanes1->text(), "Lock panes");
    EXPECT_FALSE(main->SendToMWizard1->isEnabled());
    EXPECT_FALSE(main->PlotIn1->menuAction()->isEnabled());  // not linked

    // The pop-up: whole-column and whole-row submenus, MAW-free commands.
    EXPECT_EQ(main->PMVariables->menuAction()->isVisible(), wholeCols);
    EXPECT_EQ(main->PMCases->menuAction()->isVisible(), c.tagCases);
    EXPECT_EQ(main->PMColDelete1->isVisible(), wholeCols);
    if (wholeCols) {
      EXPECT_EQ(main->PMColDelete1->isEnabled(), !c.readOnly);
    }
    EXPECT_EQ(main->PMTagVar->isEnabled(), !c.readOnly);
    EXPECT_EQ(main->PMCut->isEnabled(), !c.readOnly);
    EXPECT_EQ(main->PMLockPanes->isEnabled(), c.lockPanes);
    EXPECT_FALSE(main->PMSelectinPlot1->isVisible());
  }
}

TEST_F(CommandsTest, ClipboardAndClipBufferRules) {
  SelectRows();
  main->UpdateMenuStates(main->Edit1);
  EXPECT_FALSE(main->PasteBlock1->isEnabled());
  EXPECT_FALSE(main->PasteFile1->isEnabled());
  EXPECT_FALSE(main->PasteInsert1->isEnabled());

  QGuiApplication::clipboard()->setText(QStringLiteral("1\t2"));
  g->BufferSelection(cbRows);
  main->UpdateMenuStates(main->Edit1);
  main->UpdateToolbarStates();
  EXPECT_TRUE(main->PasteBlock1->isEnabled());
  EXPECT_TRUE(main->PasteFile1->isEnabled());
  EXPECT_TRUE(main->WSTButtonPaste->isEnabled());
  EXPECT_TRUE(main->PasteInsert1->isEnabled());
  // A row buffer does not paste-insert into a column selection.
  SelectCols();
  main->UpdateMenuStates(main->Edit1);
  EXPECT_FALSE(main->PasteInsert1->isEnabled());
  g->SetRead_Only(true);
  main->UpdateMenuStates(main->Edit1);
  EXPECT_FALSE(main->PasteBlock1->isEnabled());
}

// While a cell is edited, Copy, Cut and Clear follow the editor's selection, Undo its own undo,
// and the Undo caption keeps its text; Find is off.
TEST_F(CommandsTest, EditingRulesAndUndoCaptions) {
  main->UpdateMenuStates(main->Edit1);
  main->UpdateToolbarStates();
  EXPECT_EQ(main->Undo1->text(), "(No Undo)");
  EXPECT_FALSE(main->Undo1->isEnabled());
  EXPECT_EQ(main->WSTButtonUndo->property("Hint").toString(), "(No Undo)|Undo the last edit operation.");
  EXPECT_EQ(main->WSTButtonUndo->toolTip(), "(No Undo)");

  g->SaveUndo(ukPaste, TGridRect{1, 1, 2, 2});
  main->UpdateMenuStates(main->Edit1);
  main->UpdateToolbarStates();
  EXPECT_EQ(main->Undo1->text(), "Undo Paste");
  EXPECT_TRUE(main->Undo1->isEnabled());
  EXPECT_TRUE(main->WSTButtonUndo->isEnabled());
  EXPECT_EQ(main->WSTButtonUndo->property("Hint").toString(), "Undo Paste|Undo the last edit operation.");
  EXPECT_EQ(main->WSTButtonUndo->statusTip(), "Undo the last edit operation.");

  Show();
  g->SetSelection(TGridRect{1, 1, 1, 1});
  Key(g, Qt::Key_F2);
  ASSERT_TRUE(g->EditorMode());
  QLineEdit* e = g->InplaceEditor();
  e->setText(QStringLiteral("abc"));
  e->deselect();
  main->UpdateMenuStates(main->Edit1);
  main->UpdateToolbarStates();
  EXPECT_EQ(main->Undo1->text(), "Undo Paste");
  EXPECT_FALSE(main->Copy1->isEnabled());
  EXPECT_FALSE(main->Cut1->isEnabled());
  EXPECT_FALSE(main->Clear1->isEnabled());
  EXPECT_FALSE(main->Find1->isEnabled());
  EXPECT_FALSE(main->WSTButtonFind->isEnabled());
  EXPECT_FALSE(main->WSColorPickerBtnColorCodes->isEnabled());
  EXPECT_EQ(main->Undo1->isEnabled(), e->isUndoAvailable());
  e->selectAll();
  main->UpdateMenuStates(main->Edit1);
  EXPECT_TRUE(main->Copy1->isEnabled());
  EXPECT_TRUE(main->Clear1->isEnabled());
  g->EndEditor(false);
}

// The wizard open on its Input Matrix page keeps the data locked but the system set changeable; a
// later page locks the system set too. The script editor and the wizard exclude each other.
TEST_F(CommandsTest, WizardAndScriptEditorRules) {
  g->NewSheet(3, 4);
  for (int r = 1; r <= 4; ++r)
    for (int c = 1; c <= 3; ++c) g->SetCell(c, r, QString::number(r * c + (c == 2 ? r * r : 0)));
  g->TagCols(1, 3, true);
  main->AnalysisWizard1Click(main->AnalysisWizard1);
  QPointer<TVX_MWiz> wiz = VX_MWiz;
  ASSERT_FALSE(wiz.isNull());
  ASSERT_TRUE(main->MAWOpen());
  ASSERT_TRUE(g->Read_Only());
  wiz->MWBNextFinishClick(nullptr);
  ASSERT_EQ(wiz->ActivePageIndex(), 1);

  auto all = [&] {
    for (QMenu* m : {main->File1, main->Edit1, main->DataSheet1, main->Cases1, main->Variables1, main->Matrix1,
                     main->Script1, main->Window1})
      main->UpdateMenuStates(m);
    main->UpdateToolbarStates();
    main->WSPopupMenu1Popup(main->WSPopupMenu1);
  };
  SelectCols();
  all();
  for (QAction* a : {main->Open1, main->Cut1, main->Clear1, main->Replace1, main->Sort1, main->LinearMapping1,
                     main->SVD1, main->RenameCol1, main->WSTButtonNew, main->WSTButtonMapping, main->WSTButtonIDE,
                     main->ScriptEditor1, main->PMRenameCol1, main->PMColAdd1})
    EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
  EXPECT_FALSE(main->New1->menuAction()->isEnabled());
  EXPECT_FALSE(main->Reopen1->menuAction()->isEnabled());
  EXPECT_FALSE(main->DeleteColumns1->isVisible());
  EXPECT_FALSE(main->Execute1->menuAction()->isEnabled());
  for (QAction* a : {main->MakeSystemSet1, main->TagVar1, main->UntagVar1, main->PMTagVar, main->SendToMWizard1, main->WSTButtonSendToMAW})
    EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
  EXPECT_TRUE(main->AnalysisWizard1->isChecked());
  EXPECT_TRUE(main->WSTButtonMAW->isChecked());

  wiz->AddCases(TGridRect{0, 1, 3, 4});
  wiz->MWBNextFinishClick(nullptr);
  ASSERT_EQ(wiz->ActivePageIndex(), 2);
  all();
  for (QAction* a : {main->MakeSystemSet1, main->TagVar1, main->PMTagVar, main->SendToMWizard1})
    EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
  wiz->close();
  delete wiz.data();
  EXPECT_FALSE(main->MAWOpen());
  EXPECT_FALSE(g->Read_Only());

  // A script run (read-only without the wizard) locks the system set; the open editor blocks the
  // wizard's commands.
  g->SetRead_Only(true);
  main->SetScriptEditorOpen(true);
  all();
  EXPECT_FALSE(main->MakeSystemSet1->isEnabled());
  EXPECT_FALSE(main->PMTagVar->isEnabled());
  EXPECT_FALSE(main->AnalysisWizard1->isEnabled());
  EXPECT_FALSE(main->WSTButtonMAW->isEnabled());
  EXPECT_TRUE(main->ScriptEditor1->isChecked());
  EXPECT_TRUE(main->WSTButtonIDE->isChecked());
}

TEST_F(CommandsTest, LinkedGraphsRules) {
  SelectCols();
  TMainProbe::FGraphsLinked(*main) = true;
  main->UpdateMenuStates(main->Variables1);
  main->UpdateMenuStates(main->Window1);
  main->UpdateToolbarStates();
  main->WSPopupMenu1Popup(main->WSPopupMenu1);
  EXPECT_TRUE(main->PlotIn1->menuAction()->isEnabled());
  EXPECT_TRUE(main->WSTButtonPlotIn->isEnabled());
  EXPECT_TRUE(main->GraphsWindow1->isChecked());
  EXPECT_TRUE(main->WSTButtonGraphs->isChecked());
  EXPECT_TRUE(main->PMPlotIn1->menuAction()->isVisible());
  EXPECT_FALSE(main->PMSelectinPlot1->isVisible());  // whole columns

  SelectCells();
  main->WSPopupMenu1Popup(main->WSPopupMenu1);
  main->UpdateToolbarStates();
  EXPECT_TRUE(main->PMSelectinPlot1->isVisible());
  EXPECT_FALSE(main->PMSelectinPlot1->isEnabled());  // the top row is not tagged
  EXPECT_FALSE(main->WSTButtonPlotIn->isEnabled());

  // Clicking the pressed Graphs button of a linked sheet keeps it pressed.
  main->WSTButtonGraphs->trigger();
  EXPECT_TRUE(main->WSTButtonGraphs->isChecked());
}

// A shortcut asks its menu's rules first: an enabled item runs, a disabled one leaves the key to
// the focused control; keys the cell editor uses stay the editor's.
TEST_F(CommandsTest, ShortcutsRunOnlyEnabledItems) {
  Show();
  int ctrlEPresses = 0;
  struct Counter : QObject {
    int* n;
    explicit Counter(int* N) : n(N) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_E) ++*n;
      return false;
    }
  } counter(&ctrlEPresses);
  g->installEventFilter(&counter);

  SelectRows();
  Key(g, Qt::Key_I, Qt::ControlModifier);
  EXPECT_EQ(g->TaggedRowCount(), 3);

  SelectCells();
  Key(g, Qt::Key_I, Qt::ControlModifier);
  Key(g, Qt::Key_E, Qt::ControlModifier);
  EXPECT_EQ(g->TaggedRowCount(), 3);
  EXPECT_EQ(ctrlEPresses, 1);  // the disabled Untag left the key to the grid

  g->SetCell(1, 1, QStringLiteral("x"));
  g->SetRead_Only(true);
  Key(g, Qt::Key_Delete);
  EXPECT_EQ(g->Cells(1, 1), "x");
  g->SetRead_Only(false);
  Key(g, Qt::Key_Delete);
  EXPECT_EQ(g->Cells(1, 1), "");
  EXPECT_EQ(g->GetUndoKind(), ukClear);
  g->SetRead_Only(true);
  Key(g, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(g->Cells(1, 1), "");
  g->SetRead_Only(false);
  Key(g, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(g->Cells(1, 1), "x");

  // Del in the editor without a selection deletes one character; Clear does not run.
  g->SetCell(1, 2, QStringLiteral("keep"));
  g->SetSelection(TGridRect{1, 1, 1, 1});
  Key(g, Qt::Key_F2);
  ASSERT_TRUE(g->EditorMode());
  QLineEdit* e = g->InplaceEditor();
  e->setText(QStringLiteral("abc"));
  e->setCursorPosition(0);
  Key(e, Qt::Key_Delete);
  EXPECT_EQ(e->text(), "bc");
  g->EndEditor(false);
  EXPECT_EQ(g->Cells(1, 2), "keep");
  g->removeEventFilter(&counter);
}

// Add to the MAW Input Matrix picked with the mouse on the data window while another window is
// active adds the selected cases: the pick is input to the data window even when the activation
// has not reached it yet (under X without a window manager the activation asked for on the press
// comes after the command, or, when a menu opened on the press, is dropped).
TEST_F(CommandsTest, AddToTheWizardPickedOnTheDataWindowWhileAnotherWindowIsActive) {
  g->NewSheet(3, 6);
  for (int r = 1; r <= 6; ++r)
    for (int c = 1; c <= 3; ++c) g->SetCell(c, r, QString::number(r + c * c));
  g->TagCols(1, 3, true);
  Show();
  main->AnalysisWizard1Click(main->AnalysisWizard1);
  QPointer<TVX_MWiz> wiz = VX_MWiz;
  ASSERT_FALSE(wiz.isNull());
  wiz->MWBNextFinishClick(nullptr);
  ASSERT_EQ(wiz->ActivePageIndex(), 1);
  // Another of the program's windows is active (under X the wizard itself, which the offscreen
  // platform does not activate as a tool window).
  QWidget other;
  other.show();
  auto activateOther = [&] {
    other.activateWindow();
    return QTest::qWaitForWindowActive(&other);
  };
  ASSERT_TRUE(activateOther());
  g->SetSelection(TGridRect{0, 2, g->ColCount() - 1, 4});
  main->UpdateToolbarStates();
  auto* button = qobject_cast<QToolButton*>(main->WSToolBarVarCases->widgetForAction(main->WSTButtonSendToMAW));
  ASSERT_TRUE(button);
  ASSERT_TRUE(button->isEnabled());
  // The press and release reach the button without the activation the platform would follow with.
  const QPointF at = QRectF(button->rect()).center();
  QMouseEvent press(QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
  QApplication::sendEvent(button, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, button->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
  QApplication::sendEvent(button, &release);
  ASSERT_EQ(QApplication::activeWindow(), &other);
  EXPECT_EQ(TMWizProbe::FCaseList(*wiz).size(), 3);

  // The menu item, picked from the data window's menu bar.
  g->SetSelection(TGridRect{0, 5, g->ColCount() - 1, 5});
  ASSERT_TRUE(activateOther());
  QMenuBar* bar = main->menuBar();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(main->Cases1->menuAction()).center());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main->Cases1));
  ASSERT_TRUE(main->SendToMWizard1->isEnabled());
  QTest::mouseClick(main->Cases1, Qt::LeftButton, {}, main->Cases1->actionGeometry(main->SendToMWizard1).center());
  EXPECT_EQ(TMWizProbe::FCaseList(*wiz).size(), 4);

  // The same command by its shortcut typed in the other window does nothing.
  ASSERT_TRUE(activateOther());
  g->SetSelection(TGridRect{0, 6, g->ColCount() - 1, 6});
  QTest::keyClick(other.windowHandle(), Qt::Key_W, Qt::ControlModifier);
  EXPECT_EQ(TMWizProbe::FCaseList(*wiz).size(), 4);
}

// Main-menu shortcuts work from another program window unless it uses the key; the commands
// that act only in the active data window then do nothing.
TEST_F(CommandsTest, ShortcutsReachOtherWindowsUnlessTheyUseTheKey) {
  SelectRows();
  QWidget other;
  auto* edit = new QLineEdit(&other);
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  edit->setFocus();
  Key(edit, Qt::Key_I, Qt::ControlModifier);
  EXPECT_EQ(g->TaggedRowCount(), 0);  // Tag acts only in the active data window
  Key(edit, Qt::Key_H, Qt::ControlModifier);
  EXPECT_TRUE(g->IsRowHidden(3));  // Hide has no such check

  SelectAllCols();
  g->SetSelection(TGridRect{0, 2, g->ColCount() - 1, 4});
  int own = 0;
  auto* sc = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), &other);
  QObject::connect(sc, &QShortcut::activated, [&] { ++own; });
  Key(edit, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(own, 1);
  EXPECT_TRUE(g->IsRowHidden(3));  // Show did not run
}

// A million cases, all tagged: the count panel shows both counts whole, and is back to its
// designed width for a small sheet.
TEST_F(CommandsTest, CaseCountsShowWholeAtAMillionCases) {
  QLabel* panel = main->WSStatusPanels[0];
  const int designed = panel->width();
  g->NewSheet(1, 1000000);
  g->TagRows(1, 1000000, true);
  main->UpdateCaseCounts();
  EXPECT_EQ(panel->text(), "1000000 : 1000000");
  EXPECT_GE(panel->contentsRect().width(), panel->fontMetrics().horizontalAdvance(panel->text()));
  g->NewSheet(2, 3);
  main->UpdateCaseCounts();
  EXPECT_EQ(panel->text(), "0 : 3");
  EXPECT_EQ(panel->width(), designed);
}

TEST_F(CommandsTest, StatusBarCountsAndHints) {
  main->UpdateToolbarStates();
  EXPECT_EQ(main->WSStatusPanels[0]->text(), "0 : 30");
  Show();
  g->TagRows(1, 12, true);
  // The next idle after input follows the change.
  QTest::keyRelease(main->windowHandle(), Qt::Key_Shift);
  QTRY_COMPARE(main->WSStatusPanels[0]->text(), QStringLiteral("12 : 30"));

  // The long part of a button's hint goes to panel 1 while the data window is active.
  auto* button = qobject_cast<QToolButton*>(main->WSToolBarStandard->widgetForAction(main->WSTButtonCopy));
  ASSERT_TRUE(button);
  EXPECT_EQ(button->toolTip(), "Copy");
  QStatusTipEvent tip(button->statusTip());
  QCoreApplication::sendEvent(button, &tip);
  EXPECT_EQ(main->WSStatusPanels[1]->text(), "Copy selected DataSheet cells to the Clipboard.");

  // Another window active: the data window's panel does not change.
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  QStatusTipEvent tip2(QStringLiteral("something else"));
  QCoreApplication::sendEvent(button, &tip2);
  EXPECT_EQ(main->WSStatusPanels[1]->text(), "Copy selected DataSheet cells to the Clipboard.");

  QString hint = QStringLiteral("clRed");
  main->WSColorPickerBtnColorCodes->OnHint(main->WSColorPickerBtnColorCodes, 3, hint);
  EXPECT_EQ(hint, " ");
}

TEST_F(CommandsTest, ScriptsMenuFromTheScriptsFolder) {
  SetPreferences(*main, {{"ScriptDir", QStringLiteral("/nonexistent-folder/")}});
  main->BuildScriptsMenu();
  main->UpdateMenuStates(main->Script1);
  EXPECT_FALSE(main->Execute1->menuAction()->isEnabled());

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const char* n : {"alpha.vxr", "R&D.VXR", "notes.txt"}) {
    QFile f(dir.filePath(QLatin1String(n)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  ui.ui.QueueText(dir.path());
  main->CommandFolder1Click(main->CommandFolder1);
  EXPECT_EQ(TMainProbe::FScriptDir(*main), dir.path() + "/");
  main->UpdateMenuStates(main->Script1);
  ASSERT_TRUE(main->Execute1->menuAction()->isEnabled());
  const QList<QAction*> items = main->Execute1->actions();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0]->text(), "alpha.vxr");
  EXPECT_EQ(items[1]->text(), "R&D.VXR");

  QStringList ran;
  main->CommandLinks.RunScriptFile = [&](const QString& F) { ran << F; };
  items[1]->trigger();
  EXPECT_EQ(ran, QStringList{dir.path() + "/RD.VXR"});

  // A cancelled folder choice changes nothing.
  ui.ui.Queue(0);
  main->CommandFolder1Click(main->CommandFolder1);
  EXPECT_EQ(TMainProbe::FScriptDir(*main), dir.path() + "/");
}

TEST_F(CommandsTest, ToolbarsMenuTogglesTheControlBar) {
  main->UpdateMenuStates(main->View1);
  EXPECT_TRUE(main->Toolbar1->isChecked());
  main->Toolbar1->trigger();
  main->UpdateMenuStates(main->View1);
  EXPECT_FALSE(main->Toolbar1->isChecked());
  EXPECT_TRUE(main->WSControlBarTop->isHidden());
}

}  // namespace
