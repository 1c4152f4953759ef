// The data window's sheet dialogs driven as a user would: display formats, sort, system set and
// description, each with its effect on the sheet.
#include <gtest/gtest.h>
#include <QKeySequence>
#include <QSet>

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

#include "components/ZVDataSheet.h"
#include "components/ZVListLink.h"
#include "datawindow/VXDispFormat.h"
#include "datawindow/VXHeadL.h"
#include "datawindow/VXMain.h"
#include "datawindow/VXSSEditor.h"
#include "datawindow/VXSortDlg.h"
#include "graphs/VXGraphs.h"
#include "platform/Locale.h"
#include "platform/SysUtils.h"
#include "platform/UiServices.h"
#include "common/MainProbe.h"

namespace {

// Runs Act on the modal dialog of type T once it is up. A dialog still open afterwards is
// cancelled, and one that never comes is reported, so that no test waits for a person.
template <class T>
void WhenUp(std::function<void(T*)> Act, int Tries = 100) {
  QTimer::singleShot(0, [=] {
    T* d = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!d) {
      if (Tries > 0) {
        WhenUp<T>(Act, Tries - 1);
      } else {
        ADD_FAILURE() << "dialog did not open";
        if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget())) other->reject();
      }
      return;
    }
    Act(d);
    if (d->isVisible()) d->reject();
  });
}

class SheetDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main = std::make_unique<TVX_Main>();
    g = main->ZVDataSheet1;
    g->NewSheet(4, 5);
  }
  void TearDown() override {
    VX_Graphs = nullptr;
    main.reset();
  }
  void SelectCols(int From, int To) { g->SetSelection(TGridRect{From, 0, To, g->RowCount() - 1}); }
  QStringList Column(int ACol) {
    QStringList out;
    for (int r = 1; r < g->RowCount(); ++r) out << g->Cells(ACol, r);
    return out;
  }

  TScopedUiServices ui;
  TScopedFormatSettings fs{FixedFormatSettings()};
  std::unique_ptr<TVX_Main> main;
  TZVDataSheet* g = nullptr;
};

// ---- display format ----

// The sample shows the number exactly as a cell of a column in that format shows it; each spin
// edit (and its label) is there only for the formats that use it.
TEST_F(SheetDialogsTest, NumberSampleFollowsTheSheetsFormatting) {
  struct Case {
    TNumFormat format;
    bool digits, precision;
  } cases[] = {
      {{ffGeneral, 15, 3}, false, false},
      {{ffExponent, 4, 3}, false, true},
      {{ffFixed, 15, 2}, true, false},
      {{ffNumber, 15, 2}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.format.Format));
    g->SetColNumberFormat(2, c.format);
    g->SetCell(2, 1, QStringLiteral("1234.123456789012345"));
    TVX_DispFormat d(main.get());
    d.ShowColumn(2);
    EXPECT_EQ(d.DFListBoxFloatFormat->currentRow(), int(c.format.Format));
    EXPECT_EQ(d.DFLabelNumSample->text(), g->Cells(2, 1));
    EXPECT_EQ(!d.DFSpinEditDigits->isHidden(), c.digits);
    EXPECT_EQ(!d.DFLabelDigits->isHidden(), c.digits);
    EXPECT_EQ(!d.DFSpinEditPrecision->isHidden(), c.precision);
    EXPECT_EQ(!d.DFLabelPrecision->isHidden(), c.precision);
    EXPECT_TRUE(d.Unchanged());
    EXPECT_FALSE(d.DFButtonApply->isEnabled());
  }
  TVX_DispFormat d(main.get());
  d.ShowColumn(2);
  EXPECT_EQ(d.DFLabelNumSample->text(), "1,234.12");
  EXPECT_TRUE(d.DFLabelNumNotes->text().endsWith("include thousand (,) separators."));
  d.DFSpinEditDigits->stepUp();
  EXPECT_EQ(d.DFLabelNumSample->text(), "1,234.123");
  EXPECT_FALSE(d.Unchanged());
  EXPECT_TRUE(d.DFButtonApply->isEnabled());
}

TEST_F(SheetDialogsTest, FormatListsShowTheSamplesAndFindTheColumnsPatterns) {
  g->SetColDateTimeFormat(1, QStringLiteral("yyyy-mm-dd"));  // not one of the list's patterns
  g->SetColTimeFormat(1, QStringLiteral("HH:NN"));             // found ignoring case
  g->SetColHAlignment(1, caCenter);
  TVX_DispFormat d(main.get());
  ASSERT_EQ(d.DFListBoxDateTimeFormat->count(), 18);
  ASSERT_EQ(d.DFListBoxTimeFormat->count(), 12);
  EXPECT_EQ(d.DFListBoxDateTimeFormat->item(0)->text(), "General (time displayed only if included)");
  EXPECT_EQ(d.DFListBoxDateTimeFormat->item(5)->text(), "Aug/86");
  EXPECT_EQ(d.DFListBoxDateTimeFormat->item(12)->text(), "8/16/1986 9:08:05 am");
  EXPECT_EQ(d.DFListBoxTimeFormat->item(7)->text(), "09:08:05");
  EXPECT_EQ(d.DateTimeFormats().value(17), "dddddd h:nn:ss am/pm");
  d.ShowColumn(1);
  EXPECT_EQ(d.DFListBoxDateTimeFormat->currentRow(), -1);
  EXPECT_EQ(d.DFListBoxTimeFormat->currentRow(), 6);
  EXPECT_EQ(d.HAlignmentItem(), 3);
  EXPECT_TRUE(d.DFLabelHAlignNotes->text().startsWith("Centered:"));
  EXPECT_TRUE(d.Unchanged());
}

// Only the alignment changed, yet OK writes all four attributes to every selected column; a
// list without a chosen item leaves that attribute of the columns as it is.
TEST_F(SheetDialogsTest, OkWritesAllAttributesToEverySelectedColumn) {
  g->SetColNumberFormat(2, {ffGeneral, 15, 3});
  g->SetColDateTimeFormat(2, QStringLiteral("ddddd"));
  g->SetColTimeFormat(2, QStringLiteral("t"));
  g->SetColNumberFormat(3, {ffFixed, 15, 5});
  g->SetColDateTimeFormat(3, QStringLiteral("c"));
  g->SetColTimeFormat(3, QStringLiteral("tt"));
  g->SetColHAlignment(3, caRightJustify);
  g->SetColTimeFormat(4, QStringLiteral("mm:ss"));
  SelectCols(2, 4);
  WhenUp<TVX_DispFormat>([](TVX_DispFormat* d) {
    d->DFRadioGrpHAlignmentButtons->button(3)->click();
    d->DFButtonOK->click();
  });
  main->VarDispFormat1Click(main->VarDispFormat1);
  for (int c = 2; c <= 4; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(g->GetColNumberFormat(c).Format, ffGeneral);
    EXPECT_EQ(g->GetColDateTimeFormat(c), "ddddd");
    EXPECT_EQ(g->GetColTimeFormat(c), "t");
    EXPECT_EQ(g->GetColHAlignment(c), caCenter);
  }

  // Column 4 first: its time pattern is not listed, so no time format is written.
  g->SetColTimeFormat(4, QStringLiteral("mm:ss"));
  g->SetSelection(TGridRect{4, 0, 4, g->RowCount() - 1});
  WhenUp<TVX_DispFormat>([](TVX_DispFormat* d) {
    d->DFRadioGrpHAlignmentButtons->button(1)->click();
    d->DFButtonOK->click();
  });
  main->VarDispFormat1Click(main->VarDispFormat1);
  EXPECT_EQ(g->GetColTimeFormat(4), "mm:ss");
  EXPECT_EQ(g->GetColHAlignment(4), caLeftJustify);
}

// OK writes nothing unless something changed since opening or since the last Apply; a Cancel
// after Apply keeps what was applied.
TEST_F(SheetDialogsTest, OkWritesOnlyChangesAndCancelKeepsWhatWasApplied) {
  g->SetColDateTimeFormat(1, QStringLiteral("YYYY"));  // shown as "yyyy", rewritten only by a write
  SelectCols(1, 1);
  WhenUp<TVX_DispFormat>([](TVX_DispFormat* d) { d->DFButtonOK->click(); });
  main->VarDispFormat1Click(main->VarDispFormat1);
  EXPECT_EQ(g->GetColDateTimeFormat(1), "YYYY");

  WhenUp<TVX_DispFormat>([this](TVX_DispFormat* d) {
    d->DFRadioGrpHAlignmentButtons->button(2)->click();
    d->DFButtonApply->click();
    EXPECT_FALSE(d->DFButtonApply->isEnabled());
    EXPECT_EQ(g->GetColDateTimeFormat(1), "yyyy");
    EXPECT_EQ(g->GetColHAlignment(1), caRightJustify);
    g->SetColDateTimeFormat(1, QStringLiteral("YYYY"));
    d->DFButtonOK->click();  // nothing changed since Apply
  });
  main->VarDispFormat1Click(main->VarDispFormat1);
  EXPECT_EQ(g->GetColDateTimeFormat(1), "YYYY");

  WhenUp<TVX_DispFormat>([](TVX_DispFormat* d) {
    d->DFRadioGrpHAlignmentButtons->button(3)->click();
    d->DFButtonApply->click();
    d->DFButtonCancel->click();
  });
  main->VarDispFormat1Click(main->VarDispFormat1);
  EXPECT_EQ(g->GetColHAlignment(1), caCenter);
}

TEST_F(SheetDialogsTest, DefaultsByPage) {
  g->SetDefNumberFormat(ffExponent);
  g->SetDefNumberDigits(4);
  g->SetDefNumberPrecision(6);
  g->SetDefHAlignment(caLeftJustify);
  g->SetColNumberFormat(1, {ffFixed, 9, 2});
  g->SetColTimeFormat(1, QStringLiteral("t"));
  TVX_DispFormat d(main.get());
  d.ShowColumn(1);

  // Number: the precision goes to 15, not to the sheet's default.
  d.DFBButtonRestoreDef->click();
  EXPECT_EQ(d.DFListBoxFloatFormat->currentRow(), int(ffExponent));
  EXPECT_EQ(d.DFSpinEditDigits->value(), 4);
  EXPECT_EQ(d.DFSpinEditPrecision->value(), 15);
  EXPECT_FALSE(d.Unchanged());

  // Alignment: the default choice shows its note.
  d.DFPageControl->setCurrentWidget(d.DFTabSheetAlignment);
  d.DFBButtonRestoreDef->click();
  EXPECT_EQ(d.HAlignmentItem(), int(caLeftJustify));
  EXPECT_TRUE(d.DFLabelHAlignNotes->text().startsWith("LefJustify:"));

  // Time: "tt" becomes the format of later columns only.
  d.DFPageControl->setCurrentWidget(d.DFTabSheetTime);
  d.DFListBoxTimeFormat->setCurrentRow(1);
  d.DFBButtonSetAsDef->click();
  EXPECT_EQ(g->DefTimeFormat(), "tt");
  EXPECT_EQ(g->GetColTimeFormat(1), "t");
  g->AddCols(1);
  EXPECT_EQ(g->GetColTimeFormat(g->ColCount() - 1), "tt");
  // Without a chosen item the default stays.
  d.DFListBoxTimeFormat->setCurrentRow(-1);
  d.DFBButtonSetAsDef->click();
  EXPECT_EQ(g->DefTimeFormat(), "tt");

  d.DFPageControl->setCurrentWidget(d.DFTabSheetNumber);
  d.DFListBoxFloatFormat->setCurrentRow(int(ffNumber));
  d.DFSpinEditDigits->setValue(1);
  d.DFSpinEditPrecision->setValue(7);
  d.DFBButtonSetAsDef->click();
  EXPECT_EQ(g->DefNumberFormat(), ffNumber);
  EXPECT_EQ(g->DefNumberDigits(), 1);
  EXPECT_EQ(g->DefNumberPrecision(), 7);
  EXPECT_EQ(g->GetColNumberFormat(1).Format, ffFixed);
}

TEST_F(SheetDialogsTest, WidthButtonsFitTheSelectedColumns) {
  g->SetCell(2, 1, QStringLiteral("a rather long text that needs a wide column"));
  SelectCols(2, 2);
  const int before = g->ColWidths(2);
  TVX_DispFormat d(main.get());
  d.DFSButtonAutoColWidth2->click();
  EXPECT_GT(g->ColWidths(2), before);
}

// ---- sort ----

// Every control of the Sort dialog has its own key (Alt + the underlined letter), the list through
// its label; the captions read as before.
TEST_F(SheetDialogsTest, SortDialogHasAKeyForEveryControl) {
  TVX_SortDlg d(main.get());
  EXPECT_EQ(d.SOVLabel->buddy(), d.SOVComboBoxIndexVar);
  const QString texts[] = {d.SOVLabel->text(),         d.SortScopeAll->text(),  d.SortScopeSelection->text(),
                           d.SortOrderAscending->text(), d.SortOrderDescending->text(), d.ButtonOK->text(),
                           d.ButtonCancel->text(),      d.ButtonHlp->text()};
  QSet<QChar> keys;
  for (const QString& t : texts) {
    const QKeySequence key = QKeySequence::mnemonic(t);
    EXPECT_FALSE(key.isEmpty()) << t.toStdString();
    const qsizetype at = t.indexOf(QLatin1Char('&'));
    if (at < 0 || at + 1 >= t.size()) continue;
    EXPECT_FALSE(keys.contains(t[at + 1].toLower())) << t.toStdString();
    keys.insert(t[at + 1].toLower());
  }
  EXPECT_EQ(QString(texts[1]).remove(QLatin1Char('&')), "All cases");
  EXPECT_EQ(QString(texts[4]).remove(QLatin1Char('&')), "Descending");
}

TEST_F(SheetDialogsTest, SortDialogOpensOnTheSelection) {
  struct Case {
    const char* name;
    TGridRect sel;
    TSortDirection dir;
    int item;
    bool withinSelection;
  } cases[] = {
      {"cells in column 4", {4, 2, 4, 3}, sdAscending, 3, true},
      {"whole rows", {0, 2, 4, 3}, sdDescending, 0, true},
      {"columns", {3, 0, 4, 5}, sdAscending, 2, false},
      {"all columns", {1, 0, 4, 5}, sdDescending, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g->SetSelection(c.sel);
    g->SetSortDirection(c.dir);
    TVX_SortDlg d(main.get());
    ASSERT_EQ(d.SOVComboBoxIndexVar->count(), 4);
    EXPECT_EQ(d.SOVComboBoxIndexVar->itemText(1), g->GetColName(2));
    EXPECT_EQ(d.SOVComboBoxIndexVar->currentIndex(), c.item);
    EXPECT_EQ(d.SortScopeSelection->isChecked(), c.withinSelection);
    EXPECT_EQ(d.SortScopeAll->isChecked(), !c.withinSelection);
    EXPECT_EQ(d.SortOrderDescending->isChecked(), c.dir == sdDescending);
  }
}

// The sheet sorts nothing under an open edit, so the command stores the edit first; the typed
// text then moves with its case.
TEST_F(SheetDialogsTest, SortCommandStoresAnOpenEditFirst) {
  const char* keys[] = {"3", "1", "5", "2", "4"};
  for (int r = 1; r <= 5; ++r) g->SetCell(2, r, QString::fromLatin1(keys[r - 1]));
  main->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
  main->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
  g->setFocus();
  g->SetSelection(TGridRect{3, 1, 3, 1});
  QTest::keyClick(main->windowHandle(), Qt::Key_F2);
  ASSERT_TRUE(g->EditorMode());
  g->InplaceEditor()->setText(QStringLiteral("typed"));
  WhenUp<TVX_SortDlg>([](TVX_SortDlg* d) {
    d->SOVComboBoxIndexVar->setCurrentIndex(1);
    d->SortScopeAll->setChecked(true);
    d->SortOrderAscending->setChecked(true);
    d->ButtonOK->click();
  });
  main->SortClick(main->Sort1);
  EXPECT_FALSE(g->EditorMode());
  EXPECT_EQ(Column(2), QStringList({"1.000", "2.000", "3.000", "4.000", "5.000"}));
  EXPECT_EQ(Column(3), QStringList({"", "", "typed", "", ""}));
  EXPECT_EQ(g->GetUndoKind(), ukSort);
}

TEST_F(SheetDialogsTest, SortOnTheChosenVariableAndItsUndo) {
  const char* keys[] = {"3", "1", "5", "2", "4"};
  for (int r = 1; r <= 5; ++r) {
    g->SetCell(2, r, QString::fromLatin1(keys[r - 1]));
    g->SetCell(3, r, QStringLiteral("case %1").arg(r));
  }
  g->SetSelection(TGridRect{1, 1, 1, 1});
  g->SetSaved(true);
  WhenUp<TVX_SortDlg>([](TVX_SortDlg* d) {
    d->SOVComboBoxIndexVar->setCurrentIndex(1);
    d->SortScopeAll->setChecked(true);
    d->SortOrderDescending->setChecked(true);
    d->ButtonOK->click();
  });
  main->SortClick(main->Sort1);
  EXPECT_EQ(Column(3), QStringList({"case 3", "case 5", "case 1", "case 4", "case 2"}));
  EXPECT_EQ(g->SortDirection(), sdDescending);
  EXPECT_FALSE(g->Saved());
  EXPECT_EQ(g->GetUndoKind(), ukSort);
  main->Undo1Click(main->Undo1);
  EXPECT_EQ(Column(3), QStringList({"case 1", "case 2", "case 3", "case 4", "case 5"}));

  // Within the selection: rows 2 to 4 only, ascending; Cancel sorts nothing.
  g->SetSelection(TGridRect{2, 2, 2, 4});
  WhenUp<TVX_SortDlg>([](TVX_SortDlg* d) {
    d->SortOrderAscending->setChecked(true);
    d->ButtonCancel->click();
  });
  main->SortClick(main->Sort1);
  EXPECT_EQ(g->SortDirection(), sdDescending);
  WhenUp<TVX_SortDlg>([](TVX_SortDlg* d) {
    d->SortOrderAscending->setChecked(true);
    d->ButtonOK->click();
  });
  main->SortClick(main->Sort1);
  EXPECT_EQ(Column(3), QStringList({"case 1", "case 2", "case 4", "case 3", "case 5"}));
}

// A linked graphs window reloads its tags and variables after every sort, also one of a range too
// short to move any row; an unlinked one hears nothing.
TEST_F(SheetDialogsTest, SortReloadsALinkedGraphsWindow) {
  TVX_Graphs graphs;
  VX_Graphs = &graphs;
  graphs.ZVDataSheet1 = g;
  for (int r = 1; r <= 5; ++r) g->SetCell(1, r, QString::number(6 - r));
  graphs.RebuildVariableLists(false);
  ASSERT_TRUE(graphs.AllocRows(g->RowCount(), false));
  graphs.ApexChooser(0)->setCurrentIndex(1);
  graphs.ReloadAll();
  ASSERT_TRUE(graphs.Engine().ApexValues()[0].has_value());

  for (bool linked : {false, true}) {
    SCOPED_TRACE(linked);
    TMainProbe::FGraphsLinked(*main) = linked;
    g->TagRow(2);  // the graphs window has not heard of this tag
    g->SetSelection(TGridRect{1, 1, 1, 2});
    WhenUp<TVX_SortDlg>([](TVX_SortDlg* d) { d->ButtonOK->click(); });
    main->SortClick(main->Sort1);
    EXPECT_EQ(graphs.Engine().CaseTagged().at(2), linked ? 1 : 0);
    g->UntagRow(2);
  }

  // Sorting all cases moves the values the plot holds.
  g->SetSelection(TGridRect{1, 0, 1, 5});
  WhenUp<TVX_SortDlg>([](TVX_SortDlg* d) {
    d->SortOrderAscending->setChecked(true);
    d->ButtonOK->click();
  });
  main->SortClick(main->Sort1);
  EXPECT_EQ(graphs.Engine().ApexValues()[0]->at(1), 1.0);
  EXPECT_EQ(graphs.Engine().ApexValues()[0]->at(5), 5.0);
}

// ---- system set ----

TEST_F(SheetDialogsTest, SystemSetEditorMovesVariablesAndSetsTheTags) {
  g->TagCols(2, 3, true);
  int events = 0;
  g->OnColRowTagsChanged = [&](QObject*, int, int, bool) { ++events; };
  WhenUp<TVX_SSEditor>([this](TVX_SSEditor* d) {
    EXPECT_EQ(d->ListBoxAvailable->count(), 2);
    ASSERT_EQ(d->ListBoxSystemSet->count(), 2);
    EXPECT_EQ(d->ListBoxSystemSet->item(0)->text(), g->GetColName(2));
    // Column 3 out, column 4 in.
    d->ListBoxSystemSet->item(1)->setSelected(true);
    d->BitBtnRemove->click();
    d->ListBoxAvailable->clearSelection();
    d->ListBoxAvailable->item(1)->setSelected(true);  // column 4 (column 3 went to the end)
    EXPECT_EQ(d->ListBoxAvailable->item(1)->text(), g->GetColName(4));
    d->BitBtnAdd->click();
    d->ButtonOK->click();
  });
  main->EditSystemSet1Click(main->EditSystemSet1);
  EXPECT_FALSE(g->IsColTagged(1));
  EXPECT_TRUE(g->IsColTagged(2));
  EXPECT_FALSE(g->IsColTagged(3));
  EXPECT_TRUE(g->IsColTagged(4));
  EXPECT_GT(events, 0);  // a linked graphs window follows the tag-change event

  events = 0;
  WhenUp<TVX_SSEditor>([](TVX_SSEditor* d) {
    d->BitBtnAddAll->click();
    d->ButtonCancel->click();
  });
  main->EditSystemSet1Click(main->EditSystemSet1);
  EXPECT_FALSE(g->IsColTagged(1));
  EXPECT_EQ(events, 0);

  WhenUp<TVX_SSEditor>([](TVX_SSEditor* d) {
    d->BitBtnRemoveAll->click();
    d->ButtonOK->click();
  });
  main->EditSystemSet1Click(main->EditSystemSet1);
  EXPECT_EQ(g->CountTaggedCols(), 0);
}

// Names are matched ignoring case, first column first: of two names equal but for case only the
// first enters the system set.
TEST_F(SheetDialogsTest, SystemSetNamesEqualButForCaseTagTheFirstOnly) {
  g->SetColName(1, QStringLiteral("SiO2"));
  g->SetColName(3, QStringLiteral("sio2"));
  g->TagCol(3);
  WhenUp<TVX_SSEditor>([](TVX_SSEditor* d) {
    d->BitBtnAddAll->click();
    d->ButtonOK->click();
  });
  main->EditSystemSet1Click(main->EditSystemSet1);
  EXPECT_TRUE(g->IsColTagged(1));
  EXPECT_TRUE(g->IsColTagged(2));
  EXPECT_FALSE(g->IsColTagged(3));
  EXPECT_TRUE(g->IsColTagged(4));
}

// ---- description ----

TEST_F(SheetDialogsTest, DescriptionEditor) {
  g->SetSaved(true);
  WhenUp<TVX_EditHeaderLine>([](TVX_EditHeaderLine* d) {
    EXPECT_EQ(d->EditHeaderLine->text(), DescriptionPrompt);
    EXPECT_EQ(d->HLineLabel1->text(), "Untitled.vxp");
    d->ButtonOK->click();
  });
  main->HeaderLine1Click(main->HeaderLine1);
  EXPECT_EQ(main->Description(), "");
  EXPECT_TRUE(g->Saved());

  WhenUp<TVX_EditHeaderLine>([](TVX_EditHeaderLine* d) {
    d->EditHeaderLine->setText(QStringLiteral(" \tBasalts of the north  "));
    d->ButtonCancel->click();
  });
  main->HeaderLine1Click(main->HeaderLine1);
  EXPECT_EQ(main->Description(), "");

  WhenUp<TVX_EditHeaderLine>([](TVX_EditHeaderLine* d) {
    d->EditHeaderLine->setText(QStringLiteral(" \tBasalts of the north  "));
    QTest::keyClick(d->EditHeaderLine, Qt::Key_Return);
  });
  main->HeaderLine1Click(main->HeaderLine1);
  EXPECT_EQ(main->Description(), "Basalts of the north");
  EXPECT_FALSE(g->Saved());  // a changed description is not lost without the save question

  WhenUp<TVX_EditHeaderLine>([](TVX_EditHeaderLine* d) {
    EXPECT_EQ(d->EditHeaderLine->text(), "Basalts of the north");
    EXPECT_EQ(d->EditHeaderLine->maxLength(), 255);
    QTest::keyClick(d->EditHeaderLine, Qt::Key_F1);
    d->ButtonCancel->click();
  });
  main->HeaderLine1Click(main->HeaderLine1);
  ASSERT_NE(ui.ui.Last(), nullptr);
  EXPECT_EQ(ui.ui.Last()->kind, TUiRequest::Help);
}

// The 255-character limit is for typing; a longer description from a file survives an OK.
TEST_F(SheetDialogsTest, LongDescriptionIsNotCut) {
  const QString text = QString(300, QLatin1Char('x'));
  TMainProbe::FDescription(*main) = text;
  g->SetSaved(true);
  WhenUp<TVX_EditHeaderLine>([](TVX_EditHeaderLine* d) { d->ButtonOK->click(); });
  main->HeaderLine1Click(main->HeaderLine1);
  EXPECT_EQ(main->Description(), text);
  EXPECT_TRUE(g->Saved());
}

TEST(MinimizeName, LongPathsLoseFoldersFromTheMiddle) {
  QFont f(QStringLiteral("Arial"));
  f.setPixelSize(10);
  const QFontMetrics m(f);
  const QString path = QStringLiteral("C:\\Data\\Projects\\Rocks\\North\\basalts.vxp");
  EXPECT_EQ(MinimizeName(path, m, 10000), path);
  const QString s = MinimizeName(path, m, m.horizontalAdvance(QStringLiteral("C:\\...\\North\\basalts.vxp")));
  EXPECT_EQ(s, "C:\\...\\North\\basalts.vxp");
  EXPECT_EQ(MinimizeName(path, m, m.horizontalAdvance(QStringLiteral("...\\basalts.vxp"))), "...\\basalts.vxp");
  EXPECT_EQ(MinimizeName(path, m, 1), "basalts.vxp");
  const QString unix = QStringLiteral("/home/ana/Projects/Rocks/North/basalts.vxp");
  EXPECT_EQ(MinimizeName(unix, m, m.horizontalAdvance(QStringLiteral("/.../North/basalts.vxp"))),
            "/.../North/basalts.vxp");
}

// ---- the commands reach their dialogs ----

TEST_F(SheetDialogsTest, CommandsOpenTheirDialogs) {
  main->show();
  main->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
  SelectCols(1, 1);
  QStringList titles;
  auto record = [&titles](QDialog* d) {
    titles << d->windowTitle();
    d->reject();
  };
  WhenUp<TVX_DispFormat>(record);
  main->VarDispFormat1->trigger();
  WhenUp<TVX_SortDlg>(record);
  main->Sort1->trigger();
  WhenUp<TVX_SSEditor>(record);
  main->EditSystemSet1->trigger();
  WhenUp<TVX_EditHeaderLine>(record);
  main->HeaderLine1->trigger();
  EXPECT_EQ(titles, QStringList({"Column Display Format", "Sort on Variable", "System Set Editor",
                                 "Data File Description Header"}));
}

}  // namespace
