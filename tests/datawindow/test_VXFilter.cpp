// The case filter driven through its dialog: the conditions and options it hands to the matching,
// the tagging actions and the dialog's lists and enabling on a small sheet.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <set>

#include "components/PlainSheet.h"
#include "datawindow/VXFilter.h"
#include "datawindow/VXMain.h"
#include "platform/Locale.h"
#include "platform/UiServices.h"

namespace {

using Rows = std::set<int>;

struct Cond {
  int op = 0;  // index of the operator box
  QString value;
};

class FilterTest : public ::testing::Test {
 protected:
  // Column 1: numbers and a text that reads like one; column 2: texts; column 3: an interval.
  void SetUp() override {
    g.NewSheet(3, 7);
    const char* num[] = {"5", "5.0000000000001", "7", "3", " 5", "", "12"};
    const char* txt[] = {"Rock", "bedrock", "ROCKS", "sand", "", "rock", "Clay"};
    const char* ivl[] = {"1", "2", "5", "10", "11", "15", "0"};
    for (int r = 1; r <= 7; ++r) {
      g.SetCell(1, r, QString::fromLatin1(num[r - 1]));
      g.SetCell(2, r, QString::fromLatin1(txt[r - 1]));
      g.SetCell(3, r, QString::fromLatin1(ivl[r - 1]));
    }
  }

  // Applies the filter on Col with the given conditions; the dialog's options are set by Setup.
  void Apply(int Col, Cond C1, Cond C2 = {}, bool Or = false, const std::function<void(TVX_Filter&)>& Setup = {}) {
    TVX_Filter f(nullptr, &g);
    f.ComboBoxFilterVar->setCurrentIndex(Col - 1);
    f.FCBRelOp1->setCurrentIndex(C1.op);
    f.FCBValue1->setEditText(C1.value);
    f.FCBRelOp2->setCurrentIndex(C2.op);
    f.FCBValue2->setEditText(C2.value);
    (Or ? f.FRBOr : f.FRBAnd)->click();
    if (Setup) Setup(f);
    f.ButtonApply->click();
  }
  Rows Tagged() {
    Rows out;
    for (int r = 1; r < g.RowCount(); ++r)
      if (g.IsRowTagged(r)) out.insert(r);
    return out;
  }
  Rows Hidden() {
    Rows out;
    for (int r = 1; r < g.RowCount(); ++r)
      if (g.IsRowHidden(r)) out.insert(r);
    return out;
  }
  void UntagAll() { g.TagRows(1, g.RowCount() - 1, false); }
  // Col shows its numbers with three decimals.
  void ShowThreeDecimals(int Col) {
    TNumFormat nf;
    nf.Format = ffFixed;
    nf.Precision = 15;
    nf.Digits = 3;
    g.SetColNumberFormat(Col, nf);
  }

  TScopedFormatSettings fs{FixedFormatSettings()};
  TScopedUiServices ui;
  TPlainSheet g;
};

// The matching itself is tested on plain values (test_CaseFilter.cpp); here the dialog hands its
// conditions, options and the sheet's cells to it.
TEST_F(FilterTest, DialogPassesItsConditionsAndOptions) {
  Apply(1, {1, QStringLiteral("5")});  // number cells within the tolerance; the text " 5" is not one
  EXPECT_EQ(Tagged(), (Rows{1, 2}));
  UntagAll();
  Apply(2, {1, QStringLiteral("rock")});
  EXPECT_EQ(Tagged(), (Rows{1, 2, 3, 6}));
  UntagAll();
  Apply(2, {1, QStringLiteral("rock")}, {}, false, [](TVX_Filter& f) { f.FCheckBFullText->click(); });
  EXPECT_EQ(Tagged(), (Rows{1, 6}));
  UntagAll();
  Apply(3, {2, QStringLiteral("10")}, {3, QStringLiteral("2")}, true);  // > 10 Or < 2
  EXPECT_EQ(Tagged(), (Rows{1, 5, 6, 7}));
  UntagAll();
  Apply(3, {4, QStringLiteral("2")}, {3, QStringLiteral("2a")}, false);
  EXPECT_EQ(Tagged(), (Rows{2, 4, 5, 6}));
}

TEST_F(FilterTest, RoundedDisplayValueMatchesNothing) {
  g.SetCell(1, 1, QStringLiteral("3.14159"));
  ShowThreeDecimals(1);
  TVX_Filter f(nullptr, &g);
  EXPECT_GE(f.FCBValue1->findText(QStringLiteral("3.142")), 0);  // offered as displayed
  Apply(1, {1, QStringLiteral("3.142")});
  EXPECT_TRUE(Tagged().empty());
}

// What the user types into a value box is what the filter compares with: "10" is not completed to
// a listed "10.100" that the user never sees chosen.
TEST_F(FilterTest, TypedValueIsNotCompletedBehindTheUsersBack) {
  g.SetCell(3, 4, QStringLiteral("10.1"));
  ShowThreeDecimals(3);
  TVX_Filter f(nullptr, &g);
  f.ComboBoxFilterVar->setCurrentIndex(2);
  f.FCBRelOp1->setCurrentIndex(1);
  f.show();
  ASSERT_GE(f.FCBValue1->findText(QStringLiteral("10.100")), 0);
  f.FCBValue1->setFocus();
  QTest::keyClicks(f.FCBValue1, QStringLiteral("10"));
  EXPECT_EQ(f.FCBValue1->currentText(), "10");
  f.ButtonApply->click();
  EXPECT_EQ(Tagged(), Rows{});  // no cell equals 10; 10.1 would have tagged row 4
}

TEST_F(FilterTest, ActionsResetAndShowHide) {
  g.TagRows(1, 7, true);
  // Untag with Show/Hide hides the matching cases (> 10: rows 5 and 6) and leaves the others.
  Apply(3, {2, QStringLiteral("10")}, {}, false, [](TVX_Filter& f) {
    f.FRBExclude->click();
    f.FCheckBHideShow->click();
  });
  EXPECT_EQ(Tagged(), (Rows{1, 2, 3, 4, 7}));
  EXPECT_EQ(Hidden(), (Rows{5, 6}));
  // Tag with Show/Hide shows them again.
  Apply(3, {2, QStringLiteral("10")}, {}, false, [](TVX_Filter& f) { f.FCheckBHideShow->click(); });
  EXPECT_TRUE(Hidden().empty());
  EXPECT_EQ(Tagged(), (Rows{1, 2, 3, 4, 5, 6, 7}));
  // Full Reset with Tag untags the others; with Untag it leaves them.
  Apply(3, {3, QStringLiteral("5")}, {}, false, [](TVX_Filter& f) { f.FCheckBResetMode->click(); });
  EXPECT_EQ(Tagged(), (Rows{1, 2, 7}));
  Apply(3, {1, QStringLiteral("1")}, {}, false, [](TVX_Filter& f) {
    f.FCheckBResetMode->click();
    f.FRBExclude->click();
  });
  EXPECT_EQ(Tagged(), (Rows{2, 7}));
}

TEST_F(FilterTest, OpeningStateListsAndEnabling) {
  g.SetSelection(TGridRect{2, 1, 2, 3});
  TVX_Filter f(nullptr, &g);
  EXPECT_EQ(f.windowTitle(), "Filter Cases");
  EXPECT_EQ(f.ComboBoxFilterVar->count(), 3);
  EXPECT_EQ(f.ComboBoxFilterVar->currentIndex(), 1);  // the selection's column
  EXPECT_EQ(f.FFilterCol, 2);
  // Sorted, one entry per spelling regardless of case, one empty entry, no text shown.
  QStringList items;
  for (int i = 0; i < f.FCBValue1->count(); ++i) items << f.FCBValue1->itemText(i);
  EXPECT_EQ(items, (QStringList{"", "bedrock", "Clay", "Rock", "ROCKS", "sand"}));
  EXPECT_TRUE(f.FCBValue1->currentText().isEmpty());
  EXPECT_EQ(f.FCBRelOp1->itemText(1), " =");
  EXPECT_EQ(f.FCBRelOp2->itemText(1), "=");

  EXPECT_FALSE(f.ButtonApply->isEnabled());
  EXPECT_FALSE(f.FCBValue1->isEnabled());
  EXPECT_FALSE(f.FCBRelOp2->isEnabled());
  f.FCBRelOp1->setCurrentIndex(1);
  EXPECT_TRUE(f.ButtonApply->isEnabled());
  EXPECT_TRUE(f.FCBRelOp2->isEnabled());
  EXPECT_FALSE(f.FCBValue2->isEnabled());
  f.FCBRelOp2->setCurrentIndex(3);
  EXPECT_TRUE(f.FCBValue2->isEnabled());
  f.FCBRelOp1->setCurrentIndex(0);  // back to (None): the second condition goes with it
  EXPECT_EQ(f.FCBRelOp2->currentIndex(), 0);
  EXPECT_FALSE(f.FCBRelOp2->isEnabled());
  EXPECT_FALSE(f.FCBValue2->isEnabled());

  // Another variable refills the lists.
  f.ComboBoxFilterVar->setCurrentIndex(2);
  EXPECT_EQ(f.FFilterCol, 3);
  EXPECT_EQ(f.FCBValue2->count(), 7);

  f.ButtonHlp->click();
  ASSERT_NE(ui.ui.Last(), nullptr);
  EXPECT_EQ(ui.ui.Last()->kind, TUiRequest::Help);
  EXPECT_EQ(ui.ui.Last()->helpCtx, 4175);
}

TEST_F(FilterTest, WholeRowSelectionPreselectsTheFirstVariable) {
  g.SetSelection(TGridRect{0, 2, 3, 2});
  TVX_Filter f(nullptr, &g);
  EXPECT_EQ(f.ComboBoxFilterVar->currentIndex(), 0);
}

TEST(FilterCommand, RunsModallyAndStaysOpenAfterApply) {
  TScopedUiServices ui;
  TVX_Main w;
  w.ZVDataSheet1->SetCell(1, 1, QStringLiteral("4"));
  bool seen = false;
  QTimer::singleShot(0, [&] {
    for (QWidget* tl : QApplication::topLevelWidgets()) {
      auto* f = qobject_cast<TVX_Filter*>(tl);
      if (!f || !f->isVisible()) continue;
      seen = true;
      f->FCBRelOp1->setCurrentIndex(1);
      f->FCBValue1->setEditText(QStringLiteral("4"));
      f->ButtonApply->click();
      EXPECT_TRUE(f->isVisible());
      f->ButtonClose->click();
    }
  });
  w.Filter1Click(nullptr);
  EXPECT_TRUE(seen);
  EXPECT_TRUE(w.ZVDataSheet1->IsRowTagged(1));
  EXPECT_FALSE(w.ZVDataSheet1->IsRowTagged(2));
}

}  // namespace
