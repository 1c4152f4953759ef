/*
 * Checks a grid geometry model by running scripted calls on a fresh TGridGeometry and comparing a
 * snapshot of its whole state. Each case's lambda calls setters and appends their boolean answers,
 * or numbers read back, to a string. StateOf then copies the counts, fixed lines, every column
 * width and row height, the selection, the focus and the scroll origin into a TGeomState, and
 * ExpectState compares it field by field with the case's expectation. A second test checks how the
 * grid line width enters the pixel prefix sums.
 */
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/GridGeometry.h"

namespace {

// The field order is the order of every braced Want in the cases, so reordering fields here
// silently rearranges all expectations.
struct TGeomState {
  int Cols, Rows, FixedCols, FixedRows;
  std::vector<int> Widths, Heights;
  TGridRect Sel;
  TGridCoord Cur;
  int Top, Left;
  // What the setters that say so answered, in order: 1 changed, 0 refused or unchanged.
  std::string Said;
};

// Sizes are read for the current counts only, so a case's expected vectors must have exactly
// ColCount and RowCount entries.
TGeomState StateOf(const TGridGeometry& g, const std::string& said) {
  TGeomState s{g.ColCount(), g.RowCount(), g.FixedCols(), g.FixedRows(), {}, {}, g.Selection(), g.Current(),
               g.TopRow(), g.LeftCol(), said};
  for (int c = 0; c < g.ColCount(); ++c) s.Widths.push_back(g.ColWidths(c));
  for (int r = 0; r < g.RowCount(); ++r) s.Heights.push_back(g.RowHeights(r));
  return s;
}

// Fields are compared one by one so a failure names the part that differs.
void ExpectState(const TGeomState& got, const TGeomState& want) {
  EXPECT_EQ(got.Cols, want.Cols);
  EXPECT_EQ(got.Rows, want.Rows);
  EXPECT_EQ(got.FixedCols, want.FixedCols);
  EXPECT_EQ(got.FixedRows, want.FixedRows);
  EXPECT_EQ(got.Widths, want.Widths);
  EXPECT_EQ(got.Heights, want.Heights);
  EXPECT_EQ(got.Sel, want.Sel);
  EXPECT_EQ(got.Cur, want.Cur);
  EXPECT_EQ(got.Top, want.Top);
  EXPECT_EQ(got.Left, want.Left);
  EXPECT_EQ(got.Said, want.Said);
}

// The answers in the order asked: a braced list is evaluated left to right, the operands of + are not.
std::string Said(std::initializer_list<bool> Answers) {
  std::string s;
  for (bool b : Answers) s += b ? '1' : '0';
  return s;
}

struct TGeomCase {
  const char* Name;
  std::function<void(TGridGeometry&, std::string&)> Ops;
  TGeomState Want;
};

// The rules a grid keeps whatever is asked of it, each starting from a grid with no lines.
TEST(GridGeometry, CountsSizesFixedLinesSelectionAndScrollStayConsistent) {
  // Five columns at the default width of 64.
  const std::vector<int> d5{64, 64, 64, 64, 64};
  const TGeomCase cases[] = {
      {"a new grid: default sizes, one fixed line each way, the focus on (1, 1)",
       [](TGridGeometry& g, std::string&) { g.SetSize(5, 4); },
       {5, 4, 1, 1, d5, {24, 24, 24, 24}, {1, 1, 1, 1}, {1, 1}, 1, 1, ""}},
      {"shrinking to the fixed lines reduces them and pulls the first scrolling lines back",
       [](TGridGeometry& g, std::string& s) {
         // Both setters succeed ("11"); shrinking to 3 x 2 then leaves 2 fixed columns and 1 fixed
         // row, and LeftCol becomes 2, the first unfixed column.
         g.SetSize(5, 4);
         s += Said({g.SetFixedCols(3), g.SetFixedRows(2)});
         g.SetSize(3, 2);
       },
       {3, 2, 2, 1, {64, 64, 64}, {24, 24}, {1, 1, 1, 1}, {1, 1}, 1, 2, "11"}},
      {"at least one line each way, then no fixed line",
       [](TGridGeometry& g, std::string&) { g.SetSize(0, -3); },
       {1, 1, 0, 0, {64}, {24}, {0, 0, 0, 0}, {0, 0}, 0, 0, ""}},
      {"new lines take the default size; a new default shows hidden lines again",
       [](TGridGeometry& g, std::string&) {
         g.SetSize(3, 3);
         g.SetColWidths(1, 0);
         g.SetDefaultColWidth(40);
         g.SetSize(5, 3);
         g.SetRowHeights(2, 0);
         g.SetSize(5, 5);
       },
       {5, 5, 1, 1, {40, 40, 40, 40, 40}, {24, 24, 0, 24, 24}, {1, 1, 1, 1}, {1, 1}, 1, 1, ""}},
      {"a negative size hides; lines outside the grid read 0 and ignore writes; the same size changes nothing",
       [](TGridGeometry& g, std::string& s) {
         g.SetSize(3, 3);
         // Hiding column 2 with -5 stores 0 and answers 1; column 3 and column -1 lie outside,
         // column 1 already has 64, row 0 changes to 30 and row 3 lies outside, giving "100010".
         s += Said({g.SetColWidths(2, -5), g.SetColWidths(3, 10), g.SetColWidths(-1, 10), g.SetColWidths(1, 64),
                    g.SetRowHeights(0, 30), g.SetRowHeights(3, 30)});
         s += std::to_string(g.ColWidths(3)) + std::to_string(g.RowHeights(-1));
       },
       {3, 3, 1, 1, {64, 64, 0}, {30, 24, 24}, {1, 1, 1, 1}, {1, 1}, 1, 1, "100010" "00"}},
      {"fixed lines from 0 to count - 1 only",
       [](TGridGeometry& g, std::string& s) {
         g.SetSize(3, 3);
         // 3 and -1 are out of range, 1 is unchanged, 0 and 2 rows succeed: "00011"; TopRow moves
         // to 2, the first unfixed row.
         s += Said({g.SetFixedCols(3), g.SetFixedCols(-1), g.SetFixedCols(1), g.SetFixedCols(0), g.SetFixedRows(2)});
       },
       {3, 3, 0, 2, {64, 64, 64}, {24, 24, 24}, {1, 1, 1, 1}, {1, 1}, 2, 1, "00011"}},
      {"the selection runs from the anchor (Left, Top) to the focus (Right, Bottom), inside the grid",
       [](TGridGeometry& g, std::string&) {
         g.SetSize(5, 5);
         // Whatever the clamping order, the anchor ends at (0, 2) and the focus at (2, 1), read
         // back as the rectangle {0, 1, 2, 2}.
         g.SetSelection(TGridRect{-2, 9, 7, 1});
         g.SetSize(3, 3);
       },
       {3, 3, 1, 1, {64, 64, 64}, {24, 24, 24}, {0, 1, 2, 2}, {2, 1}, 1, 1, ""}},
      {"a reversed rectangle: the focus at its Right, Bottom corner",
       [](TGridGeometry& g, std::string&) {
         g.SetSize(5, 5);
         g.SetSelection(TGridRect{3, 4, 1, 2});
       },
       {5, 5, 1, 1, d5, {24, 24, 24, 24, 24}, {1, 2, 3, 4}, {1, 2}, 1, 1, ""}},
      {"focusing with the anchor collapses the selection, without extends it",
       [](TGridGeometry& g, std::string&) {
         g.SetSize(5, 5);
         // The first call makes (2, 2) both anchor and focus; the second keeps that anchor, giving
         // {2, 2, 4, 3}.
         g.Focus(2, 2, true);
         g.Focus(4, 3, false);
       },
       {5, 5, 1, 1, d5, {24, 24, 24, 24, 24}, {2, 2, 4, 3}, {4, 3}, 1, 1, ""}},
      {"the selection follows a moved line",
       [](TGridGeometry& g, std::string&) {
         g.SetSize(6, 6);
         g.SetSelection(TGridRect{1, 2, 3, 4});
         g.RowMoved(2, 5);  // the anchor row travels, the focus row moves up one
         g.ColMoved(4, 1);  // both columns move right one
       },
       {6, 6, 1, 1, {64, 64, 64, 64, 64, 64}, {24, 24, 24, 24, 24, 24}, {2, 3, 4, 5}, {4, 3}, 1, 1, ""}},
      {"the first scrolling line stays from the first unfixed line to the last line",
       [](TGridGeometry& g, std::string& s) {
         // 50 clamps to row 9, the last, and -3 to row 1, the first unfixed, giving "91"; three
         // fixed rows then push TopRow to 3, and two columns pull LeftCol back to 1.
         g.SetSize(4, 10);
         g.SetTopRow(50);
         s += std::to_string(g.TopRow());
         g.SetTopRow(-3);
         s += std::to_string(g.TopRow());
         g.SetFixedRows(3);
         g.SetLeftCol(2);
         g.SetSize(2, 10);
       },
       {2, 10, 1, 3, {64, 64}, std::vector<int>(10, 24), {1, 1, 1, 1}, {1, 1}, 3, 1, "91"}},
      {"lines move and are permuted with their sizes; a request out of range moves nothing",
       [](TGridGeometry& g, std::string& s) {
         g.SetSize(5, 2);
         g.SetColWidths(1, 10);
         g.SetColWidths(2, 20);
         // Widths start 64, 10, 20, 64, 64; moving two columns from 1 to 3 gives 64, 64, 64, 10,
         // 20, and putting old columns 4, 2, 3 at positions 2 to 4 gives 64, 64, 20, 64, 10; the
         // move past the end and the repeated index are refused.
         s += Said({g.MoveCols(1, 2, 3), g.MoveCols(4, 2, 0), g.PermuteCols(2, {4, 2, 3}), g.PermuteCols(2, {2, 2, 3}),
                    g.MoveRows(0, 1, 1)});
       },
       {5, 2, 1, 1, {64, 64, 20, 64, 10}, {24, 24}, {1, 1, 1, 1}, {1, 1}, 1, 1, "10101"}},
      {"lines all of one size are permuted too; a bad order is refused all the same",
       [](TGridGeometry& g, std::string& s) {
         g.SetSize(2, 6);
         // Only the first order is valid; a duplicate, index 6 and index 7 lie outside or repeat,
         // so "1000".
         s += Said({g.PermuteRows(1, {3, 1, 2}), g.PermuteRows(1, {1, 1, 2}), g.PermuteRows(4, {4, 5, 6}),
                    g.PermuteRows(1, {1, 2, 7})});
         g.SetRowHeights(2, 30);
         // Rows 1 to 3 take old rows 3, 1, 2, moving the 30 from row 2 to row 3.
         s += Said({g.PermuteRows(1, {3, 1, 2}), g.PermuteRows(2, {2, 2})});
       },
       {2, 6, 1, 1, {64, 64}, {24, 24, 24, 30, 24, 24}, {1, 1, 1, 1}, {1, 1}, 1, 1, "100010"}},
  };
  for (const TGeomCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh grid per case keeps each script independent of the ones before.
    TGridGeometry g;
    std::string said;
    c.Ops(g, said);
    ExpectState(StateOf(g, said), c.Want);
  }
}

// The pixel offsets take the grid line after every shown line and nothing for a hidden one.
TEST(GridGeometry, GridLineWidthCountsForShownLinesOnly) {
  TGridGeometry g;
  g.SetSize(4, 2);
  g.SetGridLineWidth(2);
  g.SetColWidths(1, 0);
  // Each shown column adds 64 plus 2 of grid line, the hidden column adds nothing: 66 + 0 + 66.
  EXPECT_EQ(g.ColSizes().Prefix(3), 66 + 0 + 66);
  EXPECT_EQ(g.RowSizes().Prefix(2), 52);
  g.SetGridLineWidth(-4);
  EXPECT_EQ(g.GridLineWidth(), 0);
  // A negative width is stored as 0, so only the three shown columns count: 3 x 64 = 192.
  EXPECT_EQ(g.ColSizes().Prefix(4), 192);
}

}  // namespace
