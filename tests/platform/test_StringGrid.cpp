#include <gtest/gtest.h>

#include <random>

#include <QScrollBar>

#include "platform/StringGrid.h"

namespace {

QString RowTexts(const TCellStore& s) {
  QString out;
  for (int r = 0; r < s.RowCount(); ++r) out += s.At(0, r).Text;
  return out;
}

TEST(CellStore, BlockMovesKeepCellsTogether) {
  TCellStore s;
  s.Resize(2, 6);
  for (int r = 0; r < 6; ++r) {
    s.At(0, r).Text = QString::number(r);
    s.At(1, r).Text = QStringLiteral("x%1").arg(r);
  }
  s.MoveRows(1, 2, 3);  // rows 1-2 end at 3-4
  EXPECT_EQ(RowTexts(s), QStringLiteral("034125"));
  s.MoveRows(3, 2, 1);  // and back
  EXPECT_EQ(RowTexts(s), QStringLiteral("012345"));
  s.MoveRows(4, 2, 5);  // past the end: refused
  EXPECT_EQ(RowTexts(s), QStringLiteral("012345"));
  s.MoveCols(0, 1, 1);
  EXPECT_EQ(s.At(0, 2).Text, QStringLiteral("x2"));
  EXPECT_EQ(s.At(1, 2).Text, QStringLiteral("2"));
  s.Resize(3, 2);
  EXPECT_EQ(s.ColCount(), 3);
  EXPECT_TRUE(s.At(2, 1).Text.isEmpty());
  EXPECT_EQ(s.At(1, 1).Text, QStringLiteral("1"));
}

struct Grid : TStringGrid {
  using TStringGrid::MoveRowBlock;
  using TStringGrid::SetCellStore;
};

TEST(StringGrid, SizesFixedLinesAndMoves) {
  Grid g;
  EXPECT_EQ(g.ColCount(), 5);
  EXPECT_EQ(g.RowCount(), 5);
  EXPECT_EQ(g.FixedCols(), 1);
  EXPECT_EQ(g.DefaultColWidth(), 64);
  // shrinking to the fixed lines reduces them
  g.SetFixedRows(3);
  g.SetRowCount(3);
  EXPECT_EQ(g.FixedRows(), 2);
  g.SetRowCount(6);
  for (int r = 0; r < 6; ++r) g.SetCells(1, r, QString::number(r));
  g.SetRowHeights(2, 0);
  std::vector<std::pair<int, int>> moves;
  g.OnRowMoved = [&](QObject*, int from, int to) { moves.emplace_back(from, to); };
  g.MoveRow(2, 4);  // the row travels with its cells and its (hidden) height
  EXPECT_EQ(g.Cells(1, 4), QStringLiteral("2"));
  EXPECT_EQ(g.RowHeights(4), 0);
  EXPECT_EQ(g.Cells(1, 2), QStringLiteral("3"));
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0], std::make_pair(2, 4));
  g.MoveRowBlock(4, 1, 2);  // block moves notify nobody
  EXPECT_EQ(moves.size(), 1u);
  EXPECT_EQ(g.Cells(1, 2), QStringLiteral("2"));
  // a new default size shows hidden lines again
  g.SetDefaultRowHeight(20);
  EXPECT_EQ(g.RowHeights(2), 20);
  // outside positions read empty and ignore writes
  g.SetCells(9, 9, QStringLiteral("x"));
  EXPECT_TRUE(g.Cells(9, 9).isEmpty());
  EXPECT_EQ(g.Objects(-1, 0), nullptr);
}

// A store that keeps row 0 in place, as a store with a header row of its own does.
struct PinnedFirstRow : TGridCells {
  TCellStore Inner;
  void Resize(int Cols, int Rows) override {
    Inner.Resize(Cols, Rows);
    SetCounts(Inner.ColCount(), Inner.RowCount());
  }
  QString Text(int c, int r) const override { return Inner.Text(c, r); }
  void SetText(int c, int r, const QString& v) override { Inner.SetText(c, r, v); }
  TPersistent* Object(int c, int r) const override { return Inner.Object(c, r); }
  void SetObject(int c, int r, TPersistent* v) override { Inner.SetObject(c, r, v); }
  bool MoveRows(int From, int Count, int To) override {
    return From > 0 && To > 0 && Inner.MoveRows(From, Count, To);
  }
  bool MoveCols(int From, int Count, int To) override { return Inner.MoveCols(From, Count, To); }
  bool PermuteRows(int From, const std::vector<int>& Order) override { return Inner.PermuteRows(From, Order); }
  bool PermuteCols(int From, const std::vector<int>& Order) override { return Inner.PermuteCols(From, Order); }
};

TEST(StringGrid, InstalledStoreHoldsTheCells) {
  Grid g;
  g.SetCells(1, 1, QStringLiteral("own"));
  PinnedFirstRow store;
  store.Resize(3, 4);
  store.SetText(2, 3, QStringLiteral("b"));
  store.SetText(1, 0, QStringLiteral("head"));
  g.SetCellStore(&store);
  EXPECT_EQ(g.ColCount(), 3);  // the grid takes the store's size
  EXPECT_EQ(g.RowCount(), 4);
  EXPECT_EQ(g.ColWidths(2), 64);
  EXPECT_EQ(g.Cells(2, 3), QStringLiteral("b"));
  EXPECT_TRUE(g.Cells(1, 1).isEmpty());
  g.SetCells(1, 2, QStringLiteral("typed"));
  EXPECT_EQ(store.Text(1, 2), QStringLiteral("typed"));
  g.SetRowCount(6);
  EXPECT_EQ(store.RowCount(), 6);
  // a move the store refuses leaves the line sizes as they were
  g.SetRowHeights(0, 30);
  g.MoveRowBlock(0, 1, 2);
  EXPECT_EQ(g.RowHeights(0), 30);
  EXPECT_EQ(g.Cells(1, 0), QStringLiteral("head"));
  g.MoveRowBlock(2, 1, 3);
  EXPECT_EQ(g.Cells(1, 3), QStringLiteral("typed"));
  // back on its own store with its own size and texts
  g.SetCellStore(nullptr);
  EXPECT_EQ(g.ColCount(), 5);
  EXPECT_EQ(g.RowCount(), 5);
  EXPECT_EQ(g.Cells(1, 1), QStringLiteral("own"));
}

TEST(StringGrid, SelectionAndFocus) {
  TStringGrid g;
  g.SetSelection(TGridRect{3, 4, 1, 2});
  EXPECT_EQ(g.Selection(), (TGridRect{1, 2, 3, 4}));
  g.FocusCell(2, 2, true);
  EXPECT_EQ(g.Selection(), (TGridRect{2, 2, 2, 2}));
  g.FocusCell(4, 3, false);  // extends from the anchor
  EXPECT_EQ(g.Selection(), (TGridRect{2, 2, 4, 3}));
  g.OnSelectCell = [](QObject*, int c, int, bool& can) { can = c != 1; };
  g.FocusCell(1, 1, true);
  EXPECT_EQ(g.Col(), 4);
  g.SetColCount(3);  // shrinking pulls the selection inside
  EXPECT_EQ(g.Selection().Right, 2);
}

// The running offsets agree with a plain walk over the sizes after every kind of change.
TEST(LineSizes, OffsetsMatchAPlainWalk) {
  std::mt19937 rng(3);
  TLineSizes ls;
  std::vector<int> sizes;
  ls.SetLineWidth(1);
  auto extent = [&](int i) { return sizes[i] > 0 ? sizes[i] + 1 : 0; };
  auto check = [&] {
    const int n = static_cast<int>(sizes.size());
    ASSERT_EQ(ls.Count(), n);
    qint64 sum = 0;
    for (int i = 0; i <= n; ++i) {
      ASSERT_EQ(ls.Prefix(i), sum) << i;
      if (i == n) break;
      // every pixel of a shown line maps back to it
      if (extent(i) > 0) {
        EXPECT_EQ(ls.IndexAt(sum), i);
        EXPECT_EQ(ls.IndexAt(sum + extent(i) - 1), i);
      }
      int next = -1, prev = -1;
      for (int j = i; j < n && next < 0; ++j)
        if (sizes[j] > 0) next = j;
      for (int j = i; j >= 0 && prev < 0; --j)
        if (sizes[j] > 0) prev = j;
      EXPECT_EQ(ls.NextShown(i), next) << i;
      EXPECT_EQ(ls.PrevShown(i), prev) << i;
      int first = n;
      for (int j = 0; j <= n && first == n; ++j)
        if (ls.Prefix(j) >= sum + 3) first = j;
      EXPECT_EQ(ls.FirstFrom(sum + 3), std::min(first, n)) << i;
      sum += extent(i);
    }
    EXPECT_EQ(ls.IndexAt(sum), n);
  };
  sizes.assign(37, 10);
  ls.Resize(37, 10);
  check();
  for (int round = 0; round < 40; ++round) {
    const int i = static_cast<int>(rng() % sizes.size());
    const int v = rng() % 3 == 0 ? 0 : static_cast<int>(rng() % 30);
    sizes[i] = v;
    ls.Set(i, v);
    if (round % 10 == 9) {
      std::rotate(sizes.begin() + 2, sizes.begin() + 5, sizes.begin() + 9);  // 3 lines from 5 to 2
      ls.Move(5, 4, 2);
    }
    check();
  }
  sizes.assign(5, 0);  // all hidden
  ls.Resize(0, 0);
  ls.Resize(5, 0);
  check();
  // lines of one size, grown, moved and set to the size they have, then given other sizes
  sizes.assign(50, 7);
  ls.Fill(7);
  ls.Resize(50, 7);
  ls.Set(4, 7);
  EXPECT_TRUE(ls.Move(3, 4, 10));
  EXPECT_FALSE(ls.Move(3, 4, 47));
  EXPECT_TRUE(ls.Permute(1, {2, 1, 3}));
  check();
  sizes.resize(60, 12);
  ls.Resize(60, 12);
  check();
  sizes.resize(55);
  sizes[54] = 0;
  ls.Resize(55, 3);
  ls.Set(54, 0);
  check();
  // Lines added one at a time, as a script adds columns, some of them sized or hidden as they
  // come, then cut back and added again: each added line's offset comes from the lines before it.
  for (int n = 56; n <= 300; ++n) {
    sizes.push_back(9);
    ls.Resize(n, 9);
    if (n % 5 == 0) {
      sizes[n - 1] = n % 3 ? int(rng() % 40) : 0;
      ls.Set(n - 1, sizes[n - 1]);
    }
    if (n % 50 == 0) check();
  }
  sizes.resize(130);
  ls.Resize(130, 9);
  for (int n = 131; n <= 170; ++n) {
    sizes.push_back(n % 4 ? 11 : 0);
    ls.Resize(n, sizes.back());
  }
  check();
}

TEST(StringGrid, HiddenLinesTakeNoRoomAndTheEndStaysInView) {
  TStringGrid g;
  g.SetRowCount(1000);
  g.SetDefaultRowHeight(20);
  g.resize(300, 21 * 10 + 5 + g.horizontalScrollBar()->sizeHint().height());
  for (int r = 2; r < 900; ++r) g.SetRowHeights(r, 0);
  g.SetTopRow(1);
  EXPECT_EQ(g.CellRect(1, 900).top(), g.CellRect(1, 1).bottom() + 2);
  EXPECT_TRUE(g.CellRect(1, 500).isEmpty());
  EXPECT_EQ(g.MouseCoord(10, g.CellRect(1, 900).top() + 3), (TGridCoord{0, 900}));
  EXPECT_EQ(g.MouseCoord(10, -5).Y, 0);  // above the grid: the header
  g.SetTopRow(5000);
  EXPECT_EQ(g.TopRow(), g.MaxTopRow());
  EXPECT_EQ(g.TopRow() + g.VisibleRowCount(), g.RowCount());
}

}  // namespace
