// The sheet widget's own part: lines the user moves, the question before a replacement, a found
// cell scrolled into view. The sheet's logic itself is
// tested on the model in test_SheetModel.cpp.
#include <gtest/gtest.h>

#include <QTest>
#include <QRect>
#include <array>
#include <vector>

#include "common/SheetFill.h"
#include "components/PlainSheet.h"
#include "components/ZVDataSheet.h"
#include "platform/DateTimeUtil.h"
#include "platform/Locale.h"

namespace {

struct TestSheet : TZVDataSheet {
  using TZVDataSheet::RowsReordered;
};

class Sheet : public ::testing::Test {
 protected:
  void SetUp() override {
    s.SetDefColNamePrefix(QStringLiteral("Var"));
    s.NewSheet(4, 6);  // 4 variables, 6 cases
  }
  TScopedFormatSettings fs{FixedFormatSettings()};
  TestSheet s;
};

TEST_F(Sheet, UndoLifetime) {
  s.SetCell(1, 1, QStringLiteral("1"));
  s.SaveUndo(ukEdit, TGridRect{1, 1, 1, 1});
  s.SetCell(1, 1, QStringLiteral("2"));
  s.AddRows(1);  // adding discards the undo
  EXPECT_EQ(s.GetUndoKind(), ukNone);
  s.Undo();
  EXPECT_EQ(s.Cells(1, 1), QStringLiteral("2.000"));
  // tags, hiding, formats and internal inserts keep it
  s.SaveUndo(ukEdit, TGridRect{1, 1, 1, 1});
  s.TagRows(1, 2, true);
  s.HideCols(2, 2, true);
  s.SetColNumberFormat(1, TNumFormat{ffGeneral, 15, 0});
  int moved = 0;
  s.OnColumnMoved = [&](QObject*, int, int) { ++moved; };
  s.InsertCols(1, 2, false);
  EXPECT_EQ(moved, 0);
  EXPECT_EQ(s.GetUndoKind(), ukEdit);
  s.InsertCols(1, 2, true);  // an announced insertion discards it
  EXPECT_EQ(s.GetUndoKind(), ukNone);
  // kinds above the last one are ignored, ukNone frees
  s.SaveUndo(TUndoKind(9), TGridRect{1, 1, 1, 1});
  EXPECT_EQ(s.GetUndoKind(), ukNone);
  s.SaveUndo(ukClear, TGridRect{1, 1, 1, 1});
  s.SaveUndo(ukNone, TGridRect{});
  EXPECT_EQ(s.GetUndoKind(), ukNone);
  // a column moved by the user discards the undo and a whole-rows clip buffer
  s.SaveUndo(ukClear, TGridRect{1, 1, 1, 1});
  s.SetSelection(TGridRect{0, 2, s.ColCount() - 1, 2});
  s.BufferSelection(cbRows);
  s.SetSaved(true);
  s.MoveColumn(1, 3);
  EXPECT_EQ(moved, 1);
  EXPECT_EQ(s.GetUndoKind(), ukNone);
  EXPECT_EQ(s.ClipKind(), cbNone);
  EXPECT_FALSE(s.Saved());
}

// Mended: a whole-columns clip buffer must not survive a reordering of the rows.
TEST_F(Sheet, ReorderedRowsEmptyAColumnsBuffer) {
  FillNumbers(s);
  auto bufferColumns = [&] {
    s.SetSelection(TGridRect{1, 0, 1, s.RowCount() - 1});
    s.BufferSelection(cbColumns);
    ASSERT_EQ(s.ClipKind(), cbColumns);
  };
  bufferColumns();
  s.RowsReordered();  // what the row sort calls
  EXPECT_EQ(s.ClipKind(), cbNone);
  bufferColumns();
  int moved = 0;
  s.OnRowMoved = [&](QObject*, int, int) { ++moved; };
  s.MoveRow(2, 5);  // a row moved by the user
  EXPECT_EQ(moved, 1);
  EXPECT_EQ(s.ClipKind(), cbNone);
  bufferColumns();
  s.SaveUndo(ukSort, TGridRect{0, 1, s.ColCount() - 1, s.RowCount() - 1});
  s.Undo();  // undoing a sort reorders the rows again
  EXPECT_EQ(s.ClipKind(), cbNone);
  // a whole-rows buffer survives row moves, and internal moves leave both alone
  s.SetSelection(TGridRect{0, 2, s.ColCount() - 1, 2});
  s.BufferSelection(cbRows);
  s.MoveRow(2, 5);
  EXPECT_EQ(s.ClipKind(), cbRows);
  s.InsertRows(2, 3, false);
  EXPECT_EQ(moved, 2);
}

// A subclass's own handling of the tag and size events is called for every event the sheet
// raises; it decides whether the sheet's own handling (upkeep and the events) follows.
struct HookedSheet : TZVDataSheet {
  std::vector<std::array<int, 3>> size, tags;
  bool passOn = true;
  void DoSheetSizeChanged(int OldColCount, int OldRowCount, TSizeChangeType ChangeType) override {
    size.push_back({OldColCount, OldRowCount, int(ChangeType)});
    if (passOn) TZVDataSheet::DoSheetSizeChanged(OldColCount, OldRowCount, ChangeType);
  }
  void DoColRowTagsChanged(int OldTaggedColCount, int OldTaggedRowCount, bool SheetSizeChanged) override {
    tags.push_back({OldTaggedColCount, OldTaggedRowCount, int(SheetSizeChanged)});
    if (passOn) TZVDataSheet::DoColRowTagsChanged(OldTaggedColCount, OldTaggedRowCount, SheetSizeChanged);
  }
};

TEST(SheetHooks, SubclassHandlersSeeEveryEvent) {
  using A3 = std::array<int, 3>;
  HookedSheet h;
  int sizeEvents = 0, tagEvents = 0;
  h.OnSheetSizeChanged = [&](QObject*, int, int, TSizeChangeType) { ++sizeEvents; };
  h.OnColRowTagsChanged = [&](QObject*, int, int, bool) { ++tagEvents; };
  h.NewSheet(3, 4);
  h.TagRows(1, 2, true);
  h.AddRows(2);
  h.DeleteRows(1, 1);
  EXPECT_EQ(h.size, (std::vector<A3>{{-1, -1, sctNewSheet}, {4, 5, sctRowsAdded}, {4, 7, sctRowsDeleted}}));
  EXPECT_EQ(h.tags, (std::vector<A3>{{-1, -1, 1}, {0, 0, 0}, {0, 2, 1}}));
  // the default handling still runs behind them
  EXPECT_EQ(sizeEvents, 3);
  EXPECT_EQ(tagEvents, 3);
  EXPECT_FALSE(h.Saved());
  // a handler that keeps an event to itself: no upkeep, no event
  h.passOn = false;
  h.SetSaved(true);
  h.TagCols(1, 3, true);
  EXPECT_EQ(h.tags.back(), (A3{0, 1, 0}));
  EXPECT_EQ(tagEvents, 3);
  EXPECT_TRUE(h.Saved());
}

// Through the widget, 10,000 columns added one at a time and named as they come, as a script adds
// them, give the sheet adding them at once gives: names, formats, widths (a hidden and a sized
// column among them), where each column lies on the screen, the undo the adding drops and the
// undo of a later deletion.
TEST(SheetWidgetColumns, AddedOneAtATimeGiveTheSheetAddedAtOnce) {
  TScopedFormatSettings fs{FixedFormatSettings()};
  constexpr int kAdded = 10000, kLast = 3 + kAdded;
  auto build = [](TZVDataSheet& s, bool OneAtATime) {
    s.resize(500, 300);
    s.SetDefColNamePrefix(QStringLiteral("Var"));
    s.NewSheet(3, 4);
    FillMixedSheet(s);  // column 3 hidden
    s.SetColWidths(2, 120);
    s.SaveUndo(ukEdit, TGridRect{1, 1, 1, 1});
    if (OneAtATime) {
      for (int k = 0; k < kAdded; ++k) {
        s.AddCols(1);
        s.SetColName(s.ColCount() - 1, QStringLiteral("C%1").arg(s.ColCount() - 1));
      }
    } else {
      s.AddCols(kAdded);
      for (int c = 4; c <= kLast; ++c) s.SetColName(c, QStringLiteral("C%1").arg(c));
    }
    s.SetColWidths(5000, 30);
    s.HideCols(6000, 6001, true);
    s.SetColNumberFormat(kLast, TNumFormat{ffGeneral, 15, 0});
    s.SetCell(kLast, 1, QStringLiteral("0.25"));
  };
  auto dump = [](TZVDataSheet& s) {
    QStringList out{QString::number(s.GetUndoKind())};
    for (int c = 0; c < s.ColCount(); ++c)
      out << QStringLiteral("%1 %2 %3 %4").arg(s.Cells(c, 0)).arg(s.ColWidths(c)).arg(s.Cells(c, 1)).arg(
                 int(s.GetColNumberFormat(c).Format));
    // where the columns lie with the view scrolled far to the right
    s.SetLeftCol(4997);
    for (int c = 4997; c < 5005; ++c) {
      const QRect r = s.CellRect(c, 1);
      out << QStringLiteral("%1,%2").arg(r.left()).arg(r.width());
    }
    out << QString::number(s.MaxLeftCol());
    return out.join(QLatin1Char('|'));
  };
  TZVDataSheet one, all;
  build(one, true);
  build(all, false);
  ASSERT_EQ(one.ColCount(), kLast + 1);
  EXPECT_EQ(one.GetUndoKind(), ukNone);
  EXPECT_EQ(one.GetColName(kLast), QStringLiteral("C%1").arg(kLast));
  EXPECT_EQ(one.Cells(kLast, 1), QStringLiteral("0.25"));
  EXPECT_EQ(one.ColWidths(3), 0);
  EXPECT_EQ(one.ColWidths(5000), 30);
  EXPECT_EQ(one.ColWidths(6001), 0);
  one.SetLeftCol(4999);
  EXPECT_EQ(one.CellRect(5001, 1).left() - one.CellRect(5000, 1).left(), 30 + one.GridLineWidth());
  EXPECT_EQ(dump(one), dump(all));
  for (TZVDataSheet* s : {&one, &all}) {
    s->SetSelection(TGridRect{2, 1, 6, s->RowCount() - 1});
    s->DeleteCols(2, 6);
  }
  EXPECT_EQ(one.ColCount(), kLast + 1 - 5);
  EXPECT_EQ(dump(one), dump(all));
  for (TZVDataSheet* s : {&one, &all}) s->Undo();
  EXPECT_EQ(one.ColCount(), kLast + 1);
  EXPECT_EQ(one.ColWidths(2), 120);
  EXPECT_EQ(dump(one), dump(all));
}

TEST_F(Sheet, PromptAnswers) {
  struct Answer {
    bool replace, cancel, yesToAll;
  };
  struct C {
    const char* name;
    std::vector<Answer> answers;
    int asked, count;
    const char* texts;  // column 1 of rows 1 to 4 afterwards
  };
  const C cases[] = {
      {"yes to all at the first", {{true, false, true}}, 1, 4, "yyyy"},
      {"no, then cancel", {{false, false, false}, {true, true, false}}, 2, 0, "xxxx"},
      {"yes, then cancel", {{true, false, false}, {true, true, false}}, 2, 1, "yxxx"},
      {"yes, no, yes, no", {{true, false, false}, {false, false, false}, {true, false, false}, {false, false, false}}, 4, 2,
       "yxyx"},
  };
  for (const C& c : cases) {
    s.NewSheet(3, 6);
    for (int r = 1; r <= 4; ++r) s.SetCell(1, r, QStringLiteral("x"));
    s.SetSelection(TGridRect{3, 6, 3, 6});
    s.SaveUndo(ukEdit, TGridRect{1, 1, 1, 1});
    size_t asked = 0;
    std::vector<TGridRect> shown;
    s.OnReplaceConfirm = [&](QObject* Sender, const QString& Str, bool& Replace, bool& Cancel, bool& YesToAll) {
      EXPECT_EQ(Sender, &s);
      EXPECT_EQ(Str, QStringLiteral("x"));
      EXPECT_TRUE(Replace);
      EXPECT_FALSE(Cancel);
      shown.push_back(s.Selection());
      const Answer a = c.answers.at(std::min(asked, c.answers.size() - 1));
      ++asked;
      Replace = a.replace;
      Cancel = a.cancel;
      YesToAll = a.yesToAll;
    };
    s.SetSearchOptions(soReplace | soReplaceAll | soReplacePrompt);
    s.SetSearchRange(TSearchRange{TGridRect{1, 1, 3, 6}, {1, 1}, {3, 6}});
    int n = 0;
    EXPECT_TRUE(s.FindReplace(QStringLiteral("x"), QStringLiteral("y"), n)) << c.name;
    EXPECT_EQ(int(asked), c.asked) << c.name;
    EXPECT_EQ(n, c.count) << c.name;
    QString texts;
    for (int r = 1; r <= 4; ++r) texts += s.Cells(1, r);
    EXPECT_EQ(texts, QString::fromLatin1(c.texts)) << c.name;
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0], (TGridRect{1, 1, 1, 1})) << c.name;  // the cell in question is selected
    EXPECT_EQ(s.Selection(), (TGridRect{3, 6, 3, 6})) << c.name;
    EXPECT_EQ(s.GetUndoKind(), c.count > 0 ? ukNone : ukEdit) << c.name;
  }
}

TEST_F(Sheet, HitsAreScrolledIntoViewAndTheViewComesBack) {
  s.NewSheet(30, 200);
  s.resize(400, 300);
  s.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&s));
  s.SetCell(25, 150, QStringLiteral("needle"));
  s.SetCell(2, 180, QStringLiteral("needle"));
  s.SetSearchOptions(0);
  s.SetSearchRange(TSearchRange{TGridRect{1, 1, 30, 200}, {1, 1}, {30, 200}});
  int n = 0;
  ASSERT_TRUE(s.FindReplace(QStringLiteral("needle"), QString(), n));
  EXPECT_LE(s.TopRow(), 150);
  EXPECT_GE(s.TopRow() + s.VisibleRowCount() - 1, 150);
  EXPECT_LE(s.LeftCol(), 25);
  EXPECT_GE(s.LeftCol() + s.VisibleColCount() - 1, 25);
  s.SetTopRow(10);
  s.SetLeftCol(3);
  s.SetSelection(TGridRect{4, 12, 4, 12});
  s.SetSearchOptions(soReplace | soReplaceAll);
  ASSERT_TRUE(s.FindReplace(QStringLiteral("needle"), QStringLiteral("pin"), n));
  EXPECT_EQ(n, 2);
  EXPECT_EQ(s.TopRow(), 10);
  EXPECT_EQ(s.LeftCol(), 3);
  EXPECT_EQ(s.Selection(), (TGridRect{4, 12, 4, 12}));
}

}  // namespace
