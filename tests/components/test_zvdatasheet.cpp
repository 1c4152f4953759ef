// The sheet widget's part in structure changes: lines the user moves. The sheet's logic itself is
// tested on the model in test_sheetmodel.cpp.
#include <gtest/gtest.h>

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
  // v(c, r) = 10 c + r in every data cell
  void FillNumbers() {
    for (int r = 1; r < s.RowCount(); ++r)
      for (int c = 1; c < s.ColCount(); ++c) s.PutNumber(c, r, 10 * c + r);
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
  s.Saved = true;
  s.MoveColumn(1, 3);
  EXPECT_EQ(moved, 1);
  EXPECT_EQ(s.GetUndoKind(), ukNone);
  EXPECT_EQ(s.ClipKind(), cbNone);
  EXPECT_FALSE(s.Saved);
}

// Mended: a whole-columns clip buffer must not survive a reordering of the rows.
TEST_F(Sheet, ReorderedRowsEmptyAColumnsBuffer) {
  FillNumbers();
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

}  // namespace
