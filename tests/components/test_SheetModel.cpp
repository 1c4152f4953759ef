#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "common/SheetFill.h"
#include "components/PlainSheet.h"
#include "platform/DateTimeUtil.h"
#include "platform/Locale.h"
#include "platform/TextCodec.h"

namespace {

const QString kMark{QChar(TagMarker)};

// Records the two sheet events.
struct Events {
  std::vector<std::array<int, 3>> size, tags;
  void Attach(TPlainSheetGrid& s) {
    s.OnSheetSizeChanged = [this](int c, int r, TSizeChangeType t) { size.push_back({c, r, int(t)}); };
    s.OnColRowTagsChanged = [this](int c, int r, bool b) { tags.push_back({c, r, int(b)}); };
  }
  void Clear() {
    size.clear();
    tags.clear();
  }
};

using A3 = std::array<int, 3>;

class SheetModel : public ::testing::Test {
 protected:
  void SetUp() override {
    s.SetDefColNamePrefix(QStringLiteral("Var"));
    s.NewSheet(4, 6);  // 4 variables, 6 cases
    ev.Attach(s);
  }
  TScopedFormatSettings fs{FixedFormatSettings()};
  TPlainSheet s;
  Events ev;
};

TEST_F(SheetModel, DateTimeAndTimeColumnsFollowTheirFormats) {
  const double v = EncodeDate(2001, 3, 4) + EncodeTime(14, 5, 9, 0);
  s.PutDateTime(1, 1, v);
  s.PutTime(1, 2, EncodeTime(14, 5, 9, 0));
  EXPECT_EQ(s.Cells(1, 1), QStringLiteral("3/4/2001 2:05:09 PM"));
  EXPECT_EQ(s.Cells(1, 2), QStringLiteral("2:05:09 PM"));
  s.SetSaved(true);
  s.SetColDateTimeFormat(1, QStringLiteral("dddd d mmmm yyyy, hh:nn"));
  s.SetColTimeFormat(1, QStringLiteral("h:nn am/pm"));
  EXPECT_EQ(s.Cells(1, 1), QStringLiteral("Sunday 4 March 2001, 14:05"));
  EXPECT_EQ(s.Cells(1, 2), QStringLiteral("2:05 pm"));
  EXPECT_TRUE(s.IsSaved());  // a format is no change of the data
  EXPECT_EQ(s.GetColDateTimeFormat(0), QStringLiteral("c"));
  EXPECT_EQ(s.GetColTimeFormat(9), QStringLiteral("tt"));
}

TEST_F(SheetModel, ValueTextIsFullPrecisionAndReadsBack) {
  s.PutNumber(1, 1, 1.0 / 3);
  s.PutNumber(1, 2, 123456789.123456789);
  s.PutDateTime(1, 3, EncodeDate(2001, 3, 4) + EncodeTime(14, 30, 0, 0));
  s.PutTime(1, 4, EncodeTime(9, 15, 30, 0));
  s.SetCell(1, 5, QStringLiteral("Granite"));
  s.SetColDateTimeFormat(1, QStringLiteral("mmm yy"));
  EXPECT_EQ(s.Cells(1, 1), QStringLiteral("0.333"));
  const QString texts[] = {"0.333333333333333", "123456789.123457", "3/4/2001 2:30:00 PM", "9:15:30 AM", "Granite"};
  for (int r = 1; r <= 5; ++r) {
    EXPECT_EQ(s.GetValueText(1, r), texts[r - 1]);
    s.SetCell(2, r, s.GetValueText(1, r));
    EXPECT_EQ(s.GetCellKind(2, r), s.GetCellKind(1, r)) << r;
  }
  double a = 0, b = 0;
  s.GetDateTime(2, 3, a);
  s.GetDateTime(1, 3, b);
  EXPECT_EQ(a, b);
}

// Mended: typing the rounded display of a value must store the typed value.
TEST_F(SheetModel, SetCellComparesTheDatumNotTheDisplay) {
  s.PutNumber(1, 1, 1.23456);
  ASSERT_EQ(s.Cells(1, 1), QStringLiteral("1.235"));
  s.SetSaved(true);
  s.SetCell(1, 1, QStringLiteral("1.235"));
  double v = 0;
  ASSERT_TRUE(s.GetNumber(1, 1, v));
  EXPECT_EQ(v, 1.235);
  EXPECT_FALSE(s.IsSaved());
  // the same value written differently, or the same text, is no change
  s.SetSaved(true);
  s.SetCell(1, 1, QStringLiteral("1.2350"));
  s.SetCell(1, 2, QStringLiteral("abc"));
  s.SetSaved(true);
  s.SetCell(1, 2, QStringLiteral("abc"));
  EXPECT_TRUE(s.IsSaved());
  s.PutNumber(1, 1, 1.235);
  EXPECT_TRUE(s.IsSaved());
  // a text equal to a number's display text is still a change of kind
  s.SetCell(1, 3, QStringLiteral("x"));
  s.SetCell(1, 3, QStringLiteral("5"));
  EXPECT_EQ(s.GetCellKind(1, 3), ckNumber);
}

// Mended: the full-precision date keeps its century, and a date-time on the epoch's own day stays
// a date-time.
TEST_F(SheetModel, DateTimeValueTextKeepsCenturyAndKind) {
  TFormatSettings two = FixedFormatSettings();
  two.ShortDateFormat = QStringLiteral("m/d/yy");
  TScopedFormatSettings scope(two);
  s.PutDateTime(1, 1, EncodeDate(1987, 11, 23));
  EXPECT_EQ(s.Cells(1, 1), QStringLiteral("11/23/87"));
  EXPECT_EQ(s.GetValueText(1, 1), QStringLiteral("11/23/1987"));
  s.PutDateTime(1, 2, 0.5);  // 30 December 1899, noon
  s.PutDateTime(1, 3, 0);
  s.PutDateTime(1, 4, -1.25);
  for (int r = 1; r <= 4; ++r) {
    s.SetCell(2, r, s.GetValueText(1, r));
    double a = 0, b = 0;
    EXPECT_TRUE(s.GetDateTime(2, r, a)) << s.GetValueText(1, r).toStdString();
    s.GetDateTime(1, r, b);
    EXPECT_NEAR(a, b, 1e-9) << r;
  }
  // a short date with month names falls back to the numeric form in the locale's order
  TFormatSettings named = FixedFormatSettings();
  named.ShortDateFormat = QStringLiteral("dd-mmm-yy");
  named.DateSeparator = QLatin1Char('-');
  TScopedFormatSettings scope2(named);
  EXPECT_EQ(s.GetValueText(1, 1), QStringLiteral("23-11-1987"));
  s.SetCell(3, 1, s.GetValueText(1, 1));
  EXPECT_EQ(s.GetCellKind(3, 1), ckDateTime);
}

// Mended: TAB, CR and LF would split saved lines, a leading marker would read back as a tag.
TEST_F(SheetModel, StoredTextsCannotBreakTheLayouts) {
  s.SetCell(1, 1, QStringLiteral("a\tb\r\nc"));
  EXPECT_EQ(s.Cells(1, 1), QStringLiteral("a b  c"));
  s.SetColName(2, kMark + kMark + QStringLiteral("  Mass\tX \n"));
  EXPECT_EQ(s.GetColName(2), QStringLiteral("Mass X"));
  EXPECT_FALSE(s.IsColTagged(2));
  s.SetSaved(true);
  s.SetColName(2, QStringLiteral(" Mass X "));
  EXPECT_TRUE(s.IsSaved());
  s.SetColName(0, QStringLiteral("no"));
  EXPECT_EQ(s.Cells(0, 0), QString());
}

// Mended: non-finite values have no display text and would poison the matrix.
TEST_F(SheetModel, NonFiniteValuesAreRefused) {
  s.PutNumber(1, 1, 4);
  s.SetSaved(true);
  for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
    s.PutNumber(1, 1, bad);
    s.StoreNumber(1, 1, bad);
    s.PutDateTime(1, 1, bad);
    s.PutTime(1, 1, bad);
  }
  s.PutDateTime(1, 1, 1e300);
  double v = 0;
  EXPECT_TRUE(s.GetNumber(1, 1, v));
  EXPECT_EQ(v, 4);
  EXPECT_EQ(s.Cells(1, 1), QStringLiteral("4.000"));
  EXPECT_TRUE(s.IsSaved());
}

TEST_F(SheetModel, ReformattingRebuildsTextsOnly) {
  s.PutNumber(3, 1, 2.5);
  s.SetCell(3, 2, QStringLiteral("label"));
  s.PutTime(3, 3, 0.25);
  s.SetSaved(true);
  s.SetColNumberFormat(3, TNumFormat{ffExponent, 3, 0});
  EXPECT_EQ(s.Cells(3, 1), QStringLiteral("2.50E+0"));
  EXPECT_EQ(s.Cells(3, 2), QStringLiteral("label"));
  EXPECT_EQ(s.Cells(3, 3), QStringLiteral("6:00:00 AM"));
  EXPECT_TRUE(s.IsSaved());
  // setting the stored format again touches nothing
  s.SetCells(3, 1, QStringLiteral("stale"));
  s.SetColNumberFormat(3, TNumFormat{ffExponent, 3, 0});
  EXPECT_EQ(s.Cells(3, 1), QStringLiteral("stale"));
  // out-of-range fields are held to the format's ranges
  s.SetColNumberFormat(3, TNumFormat{ffFixed, 40, 99});
  EXPECT_EQ(s.GetColNumberFormat(3), (TNumFormat{ffFixed, 15, 15}));
  EXPECT_EQ(s.GetColNumberFormat(0), (TNumFormat{ffFixed, 15, 3}));
}

TEST_F(SheetModel, NamesKindsAndPositions) {
  EXPECT_EQ(s.GetColName(3), QStringLiteral("Var 3"));
  s.SetCells(3, 0, QString());
  s.SetSaved(true);
  EXPECT_EQ(s.GetColName(3), QStringLiteral("Var 3"));
  EXPECT_EQ(s.Cells(3, 0), QStringLiteral("Var 3"));
  EXPECT_TRUE(s.IsSaved());
  EXPECT_EQ(s.GetColName(0), QString());
  EXPECT_EQ(s.GetColName(s.ColCount()), QString());
  for (auto [c, r] : {std::pair{0, 1}, {1, 0}, {0, 0}, {99, 99}, {-1, 1}}) EXPECT_EQ(s.GetCellKind(c, r), ckNone);
  EXPECT_EQ(s.GetCellObject(0, 3), nullptr);
  EXPECT_NE(dynamic_cast<TColCell*>(s.GetCellObject(2, 0)), nullptr);
  EXPECT_NE(dynamic_cast<TDataCell*>(s.GetCellObject(2, 2)), nullptr);
  s.SetFixedCols(2);
  EXPECT_EQ(s.GetCellPosKind(0, 0), cpCorner);
  EXPECT_EQ(s.GetCellPosKind(2, 0), cpColHeader);
  EXPECT_EQ(s.GetCellPosKind(0, 2), cpRowHeader);
  EXPECT_EQ(s.GetCellPosKind(1, 2), cpData | cpLockedPane);
  EXPECT_EQ(s.GetCellPosKind(2, 2), cpData);
  EXPECT_EQ(s.GetCellPosKind(5, 2), cpOutside);
  // Put... on a name cell or outside does nothing
  s.SetSaved(true);
  s.PutNumber(2, 0, 1);
  s.PutNumber(9, 9, 1);
  EXPECT_TRUE(s.IsSaved());
  EXPECT_EQ(s.Cells(2, 0), QStringLiteral("Var 2"));
  // a new TColCell takes the defaults of its time
  EXPECT_EQ(s.GetColNumberFormat(1).Format, ffFixed);
  s.SetDefNumberFormat(ffGeneral);
  s.SetCells(4, 0, QString());
  s.SetObjects(4, 0, nullptr);
  EXPECT_EQ(s.GetColNumberFormat(4).Format, ffGeneral);
  EXPECT_EQ(s.GetColNumberFormat(1).Format, ffFixed);
}

// A data cell's object is a copy of its kind and value; the sheet keeps no object per cell.
TEST_F(SheetModel, CellObjectOfADataCellIsACopy) {
  s.PutNumber(1, 1, 2.5);
  s.PutTime(1, 2, 0.75);
  s.SetCell(1, 3, QStringLiteral("Granite"));
  const struct {
    int row;
    TCellKind kind;
    double number, dateTime;
  } cases[] = {{1, ckNumber, 2.5, 0}, {2, ckTime, 0, 0.75}, {3, ckText, 0, 0}, {4, ckText, 0, 0}};
  for (const auto& c : cases) {
    auto* dc = dynamic_cast<TDataCell*>(s.GetCellObject(1, c.row));
    ASSERT_NE(dc, nullptr) << c.row;
    EXPECT_EQ(dc->Kind, c.kind) << c.row;
    EXPECT_EQ(dc->Number, c.number) << c.row;
    EXPECT_EQ(dc->DateTime, c.dateTime) << c.row;
    EXPECT_EQ(s.Objects(1, c.row), nullptr) << c.row;
  }
  auto* dc = static_cast<TDataCell*>(s.GetCellObject(1, 1));
  dc->Number = 9;
  double v = 0;
  EXPECT_TRUE(s.GetNumber(1, 1, v));
  EXPECT_EQ(v, 2.5);
  EXPECT_EQ(s.Cells(1, 1), QStringLiteral("2.500"));
}

TEST_F(SheetModel, TagsOfSingleLinesAndRanges) {
  s.HideRow(2);
  s.SetEditOptions(eoUntagHidden);
  s.TagRow(2);
  EXPECT_FALSE(s.IsRowTagged(2));
  s.SetEditOptions(0);
  s.SetSaved(true);
  s.TagRow(2);
  EXPECT_TRUE(s.IsRowTagged(2));
  EXPECT_EQ(s.Cells(0, 2), kMark);
  EXPECT_EQ(s.TaggedRowCount(), 1);
  EXPECT_TRUE(ev.tags.empty());
  EXPECT_TRUE(s.IsSaved());  // a single line raises nothing and leaves Saved
  s.TagRows(3, 1, true);
  EXPECT_EQ(ev.tags, (std::vector<A3>{{0, 1, 0}}));
  EXPECT_FALSE(s.IsSaved());
  ev.Clear();
  s.ToggleRowTags(3, 4);  // one off, one on: the count stays, no event
  EXPECT_TRUE(ev.tags.empty());
  EXPECT_FALSE(s.IsRowTagged(3));
  EXPECT_TRUE(s.IsRowTagged(4));
  s.TagRows(0, 2, true);  // From below 1: nothing
  s.TagRows(5, 99, true);
  EXPECT_EQ(ev.tags, (std::vector<A3>{{0, 3, 0}}));
  EXPECT_EQ(s.TaggedRowCount(), 5);
  ev.Clear();
  s.TagCols(4, 2, true);
  EXPECT_EQ(ev.tags, (std::vector<A3>{{0, 5, 0}}));
  EXPECT_EQ(s.TaggedColCount(), 3);
  s.SetCells(0, 6, QStringLiteral("x"));  // any other header text counts as untagged
  EXPECT_FALSE(s.IsRowTagged(6));
  EXPECT_EQ(s.CountTaggedRows(), 5);
  EXPECT_EQ(s.TaggedRowCount(), 4);
}

TEST_F(SheetModel, FlagVectors) {
  std::vector<bool> flags = {false, true, false, true, false, false};  // one short of RowCount
  s.SetRowTags(flags, 1, 0, true);
  EXPECT_TRUE(ev.tags.empty());
  EXPECT_EQ(s.TaggedRowCount(), 0);
  flags.push_back(true);
  s.TagRows(2, 2, true);
  s.HideRow(1);
  ev.Clear();
  s.SetEditOptions(eoUntagHidden);
  s.SetRowTags(flags, 1, 0, true);
  for (int r = 1; r <= 6; ++r) {
    EXPECT_EQ(s.IsRowTagged(r), flags[r]) << r;
    EXPECT_EQ(s.IsRowHidden(r), !flags[r]) << r;
  }
  EXPECT_EQ(ev.tags, (std::vector<A3>{{0, -1, 0}}));
  s.SetRowTags(flags, 1, 1, false);  // flagged lines untagged, the others unchanged
  EXPECT_EQ(s.TaggedRowCount(), 0);
  s.SetRowTags(flags, 1, 2, false);  // every line tagged, except hidden ones under eoUntagHidden
  EXPECT_EQ(s.TaggedRowCount(), 3);
  ev.Clear();
  s.SetColTags({false, true, true, false, true}, 1, 0);
  s.SetColTags({false, false, true, false, false}, 0, 1);
  EXPECT_EQ(s.TaggedColCount(), 2);
  EXPECT_TRUE(s.IsColTagged(1) && s.IsColTagged(4));
  s.SetColTags({true, true, true, true, true}, 2, 0);  // Mode 2: unchanged, event all the same
  EXPECT_EQ(ev.tags, (std::vector<A3>{{-1, 3, 0}, {-1, 3, 0}, {-1, 3, 0}}));
}

TEST_F(SheetModel, HidingLines) {
  s.HideRows(3, 1, true);
  for (int r = 1; r <= 4; ++r) EXPECT_EQ(s.IsRowHidden(r), r <= 3) << r;
  s.HideRows(1, 6, false);
  s.HideRows(-2, 4, true);
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(s.IsRowHidden(r), r >= 2 && r <= 4) << r;
  s.HideRows(1, 6, false);
  EXPECT_EQ(s.RowHeights(3), s.DefaultRowHeight());
  // hiding tagged rows under eoUntagHidden: one event with the old count
  s.SetEditOptions(eoUntagHidden);
  s.TagRows(1, 6, true);
  ev.Clear();
  s.HideRows(2, 3, true);
  EXPECT_EQ(ev.tags, (std::vector<A3>{{0, 6, 0}}));
  EXPECT_EQ(s.TaggedRowCount(), 4);
  // without it a hidden tagged line stays tagged
  s.SetEditOptions(0);
  s.HideRows(4, 4, true);
  EXPECT_TRUE(s.IsRowTagged(4));
  // a column hidden twice and shown once gets its width from before the first hide
  s.SetColWidths(2, 90);
  s.HideCol(2);
  s.HideCol(2);
  EXPECT_TRUE(s.IsColHidden(2));
  s.ShowCol(2);
  EXPECT_EQ(s.ColWidths(2), 90);
  s.TagCols(1, 4, true);
  s.SetEditOptions(eoUntagHidden);
  ev.Clear();
  s.HideCols(-4, 3, true);
  EXPECT_EQ(ev.tags, (std::vector<A3>{{4, 4, 0}}));
  EXPECT_EQ(s.TaggedColCount(), 2);
  s.TagCol(3);  // a hidden column cannot be tagged under eoUntagHidden
  EXPECT_FALSE(s.IsColTagged(3));
}

TEST_F(SheetModel, SelectionShapesAndPanes) {
  const int lc = s.ColCount() - 1, lr = s.RowCount() - 1;
  s.SetSelection(TGridRect{2, 2, 3, 3});
  EXPECT_EQ(s.SelStatus(), ssCells);
  s.SetSelection(TGridRect{1, 0, 2, lr - 1});  // columns must reach the last row
  EXPECT_EQ(s.Selection(), (TGridRect{2, 2, 3, 3}));
  s.SetSelection(TGridRect{0, 2, 2, 3});  // rows must reach the last column
  s.SetSelection(TGridRect{0, 0, lc, lr});
  s.SetSelection(TGridRect{2, 2, lc + 1, 3});
  EXPECT_EQ(s.Selection(), (TGridRect{2, 2, 3, 3}));
  s.SetSelection(TGridRect{lc, 0, 1, lr});
  EXPECT_EQ(s.Selection(), (TGridRect{1, 0, lc, lr}));
  EXPECT_EQ(s.SelStatus(), ssAllColumns);
  s.SetSelection(TGridRect{2, 0, 3, lr});
  EXPECT_EQ(s.SelStatus(), ssColumns);
  s.SetSelection(TGridRect{0, 3, lc, 2});
  EXPECT_EQ(s.SelStatus(), ssRows);
  s.LockPanes();  // whole rows: nothing
  EXPECT_EQ(s.FixedCols(), 1);
  EXPECT_EQ(s.FixedRows(), 1);
  s.SetSelection(TGridRect{3, 4, 3, 4});
  s.LockPanes();
  EXPECT_EQ(s.FixedCols(), 3);
  EXPECT_EQ(s.FixedRows(), 4);
  EXPECT_EQ(s.GetCellPosKind(2, 5), cpData | cpLockedPane);
  s.SetSelection(TGridRect{2, 5, 2, 5});  // no selection starting inside the panes
  EXPECT_EQ(s.Selection(), (TGridRect{3, 4, 3, 4}));
  TGridRect r{4, 6, 0, 0};
  EXPECT_TRUE(s.NormalizeRect(r, 0));
  EXPECT_EQ(r, (TGridRect{0, 0, 4, 6}));
  EXPECT_FALSE(s.NormalizeRect(r, 1));
  s.UnlockPanes();
  EXPECT_EQ(s.FixedCols(), 1);
  EXPECT_EQ(s.FixedRows(), 1);
  s.SetFixedCols(s.ColCount());  // out of range: refused
  EXPECT_EQ(s.FixedCols(), 1);
}

TEST_F(SheetModel, TaggedColumnsAndMatrix) {
  TDynIntegerArray cols = {7, 7};
  EXPECT_EQ(s.GetTaggedCols(cols), 0);
  EXPECT_EQ(cols, (TDynIntegerArray{7, 7}));
  FillNumbers(s);
  TDynFloatMatrix m;
  EXPECT_FALSE(s.GetTaggedMatrix(m, 1, 6, true));  // no system set
  s.TagCol(3);
  s.TagCol(1);
  EXPECT_EQ(s.GetTaggedCols(cols), 2);
  EXPECT_EQ(cols, (TDynIntegerArray{1, 3}));
  s.HideRow(3);  // hidden and untagged rows take part
  ASSERT_TRUE(s.GetTaggedMatrix(m, 5, 2, true));
  EXPECT_EQ(m, (TDynFloatMatrix{{12, 13, 14, 15}, {32, 33, 34, 35}}));
  ASSERT_TRUE(s.GetTaggedMatrix(m, 2, 3, false));
  EXPECT_EQ(m, (TDynFloatMatrix{{12, 32}, {13, 33}}));
  EXPECT_FALSE(s.GetTaggedMatrix(m, 0, 3, true));
  EXPECT_FALSE(s.GetTaggedMatrix(m, 1, 7, true));
  s.SetCell(3, 4, QStringLiteral("n.d."));
  EXPECT_FALSE(s.GetTaggedMatrix(m, 1, 6, true));
  EXPECT_TRUE(s.GetTaggedMatrix(m, 5, 6, true));
  s.SetCell(2, 4, QStringLiteral("n.d."));  // outside the system set: no matter
  EXPECT_TRUE(s.GetTaggedMatrix(m, 5, 6, false));
}

TEST_F(SheetModel, DeleteRowsAndUndo) {
  FillNumbers(s);
  s.TagRow(4);
  s.TagRow(6);
  ev.Clear();
  s.DeleteRows(5, 3);
  EXPECT_EQ(s.RowCount(), 4);
  EXPECT_EQ(s.Cells(1, 3), QStringLiteral("16.000"));
  EXPECT_EQ(ev.size, (std::vector<A3>{{5, 7, sctRowsDeleted}}));
  EXPECT_EQ(ev.tags, (std::vector<A3>{{0, 2, 1}}));
  EXPECT_EQ(s.TaggedRowCount(), 1);
  EXPECT_EQ(s.Selection(), (TGridRect{1, 2, 1, 2}));
  EXPECT_EQ(s.GetUndoKind(), ukDeleteRows);
  ev.Clear();
  s.SetSaved(true);
  s.Undo();
  EXPECT_EQ(s.RowCount(), 7);
  for (int r = 1; r <= 6; ++r) EXPECT_EQ(s.Cells(2, r), QStringLiteral("%1.000").arg(20 + r)) << r;
  EXPECT_TRUE(s.IsRowTagged(4));
  EXPECT_EQ(s.TaggedRowCount(), 2);
  EXPECT_EQ(ev.size, (std::vector<A3>{{5, 4, sctRowsInserted}}));
  EXPECT_EQ(ev.tags, (std::vector<A3>{{0, 1, 1}}));
  EXPECT_EQ(s.Selection(), (TGridRect{0, 3, 4, 5}));
  EXPECT_FALSE(s.IsSaved());
  ev.Clear();
  s.Undo();  // nothing left
  EXPECT_TRUE(ev.size.empty());
  EXPECT_EQ(s.RowCount(), 7);
}

// The undo of a paste over whole columns brings back every kind of cell as it was, the names and
// the formats of the columns too, in a small block and in one large enough to repaint at once.
TEST(SheetModelUndo, PasteOverWholeColumnsUndoesEveryKind) {
  for (const int cases : {4, 6000}) {
    SCOPED_TRACE(cases);
    TPlainSheet s;
    s.SetDefColNamePrefix(QStringLiteral("Var"));
    s.NewSheet(3, cases);
    for (int r = 1; r <= cases; ++r) {
      s.PutNumber(1, r, r + 0.25);
      if (r % 3 == 0) s.SetCell(2, r, QStringLiteral("t%1").arg(r));
      if (r % 3 == 1) s.PutDateTime(2, r, 40000.5 + r);
      s.PutTime(3, r, 0.001 * (r % 1000));
    }
    s.SetColName(2, QStringLiteral("Mixed"));
    s.SetColNumberFormat(1, TNumFormat{ffGeneral, 7, 2});
    QStringList lines{QStringLiteral("A\tB\tC")};
    for (int r = 1; r <= cases; ++r) lines << QStringLiteral("x\t\t-1");
    TGridRect rect{1, 0, 3, cases};
    ASSERT_EQ(s.PasteStrings(lines, rect, true), 0);
    ASSERT_EQ(s.GetColName(2), QStringLiteral("B"));
    ASSERT_EQ(s.GetCellKind(1, cases), ckText);
    s.Undo();
    EXPECT_EQ(s.GetColName(2), QStringLiteral("Mixed"));
    EXPECT_EQ(s.GetColNumberFormat(1).Format, ffGeneral);
    int wrong = 0;
    for (int r = 1; r <= cases; ++r) {
      double v = 0;
      if (!s.GetNumber(1, r, v) || v != r + 0.25) ++wrong;
      if (r % 3 == 0 && s.Cells(2, r) != QStringLiteral("t%1").arg(r)) ++wrong;
      if (r % 3 == 1 && (!s.GetDateTime(2, r, v) || v != 40000.5 + r)) ++wrong;
      if (r % 3 == 2 && (s.GetCellKind(2, r) != ckText || !s.Cells(2, r).isEmpty())) ++wrong;
      if (!s.GetTime(3, r, v) || v != 0.001 * (r % 1000)) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(SheetModel, UndoOfDeletionsAtTheEndAppends) {
  FillNumbers(s);
  s.DeleteRows(5, 6);
  s.Undo();
  ASSERT_EQ(s.RowCount(), 7);
  EXPECT_EQ(s.Cells(1, 5), QStringLiteral("15.000"));
  EXPECT_EQ(s.Cells(1, 6), QStringLiteral("16.000"));
  // every case: one empty case is left, and the undo puts the cases before it
  ev.Clear();
  s.DeleteRows(1, 6);
  EXPECT_EQ(s.RowCount(), 2);
  EXPECT_EQ(s.Cells(1, 1), QString());
  EXPECT_EQ(s.GetCellKind(1, 1), ckText);
  EXPECT_EQ(ev.size, (std::vector<A3>{{5, 7, sctRowsDeleted}}));
  s.Undo();
  ASSERT_EQ(s.RowCount(), 8);
  EXPECT_EQ(s.Cells(1, 1), QStringLiteral("11.000"));
  EXPECT_EQ(s.Cells(1, 6), QStringLiteral("16.000"));
  EXPECT_EQ(s.Cells(1, 7), QString());
  // the last columns
  s.DeleteCols(3, 4);
  EXPECT_EQ(s.ColCount(), 3);
  s.Undo();
  ASSERT_EQ(s.ColCount(), 5);
  EXPECT_EQ(s.GetColName(4), QStringLiteral("Var 4"));
  EXPECT_EQ(s.Cells(4, 2), QStringLiteral("42.000"));
}

// Mended: emptying the only case is a change even though the size stays.
TEST_F(SheetModel, DeletingTheOnlyCaseClearsSaved) {
  s.NewSheet(2, 1);
  s.PutNumber(1, 1, 5);
  s.SetSaved(true);
  ev.Clear();
  s.DeleteRows(1, 1);
  EXPECT_EQ(s.RowCount(), 2);
  EXPECT_TRUE(ev.size.empty());
  EXPECT_EQ(s.Cells(1, 1), QString());
  EXPECT_FALSE(s.IsSaved());
}

TEST_F(SheetModel, DeleteColsAndUndoWithTagsAndHiddenWidth) {
  FillNumbers(s);
  s.SetColName(2, QStringLiteral("SiO2"));
  s.TagCol(2);
  s.SetColNumberFormat(2, TNumFormat{ffGeneral, 15, 0});
  s.HideCol(3);
  ev.Clear();
  s.DeleteCols(2, 3);
  EXPECT_EQ(s.ColCount(), 3);
  EXPECT_EQ(s.GetColName(2), QStringLiteral("Var 4"));
  EXPECT_EQ(ev.size, (std::vector<A3>{{5, 7, sctColsDeleted}}));
  EXPECT_EQ(ev.tags, (std::vector<A3>{{1, 0, 1}}));
  EXPECT_EQ(s.Selection(), (TGridRect{1, 1, 1, 1}));
  ev.Clear();
  s.Undo();
  EXPECT_EQ(s.GetColName(2), QStringLiteral("SiO2"));
  EXPECT_TRUE(s.IsColTagged(2));
  EXPECT_EQ(s.Cells(2, 1), QStringLiteral("21"));
  EXPECT_TRUE(s.IsColHidden(3));
  s.ShowCol(3);
  EXPECT_EQ(s.ColWidths(3), s.DefaultColWidth());
  EXPECT_EQ(ev.size, (std::vector<A3>{{3, 7, sctColsInserted}}));
  EXPECT_EQ(ev.tags, (std::vector<A3>{{0, 0, 1}}));
}

// Undo of a cut brings the lines back exactly as they were: order, hidden state and tags, also
// when the cut left hidden lines in place (eoCopyHidden off) or took them along (on).
TEST_F(SheetModel, UndoOfACutWithHiddenLinesRestoresOrderAndHiddenState) {
  struct Case {
    const char* name;
    bool rows;
    bool copyHidden;
  };
  const Case cases[] = {{"rows, hidden left", true, false},
                        {"rows, hidden cut", true, true},
                        {"columns, hidden left", false, false},
                        {"columns, hidden cut", false, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    s.SetEditOptions(k.copyHidden ? eoCopyHidden : 0);  // hiding does not untag
    s.NewSheet(8, 8);
    // texts only, so that columns have no attributes unless the sheet makes them
    for (int r = 1; r <= 8; ++r)
      for (int c = 1; c <= 8; ++c) s.SetCell(c, r, QStringLiteral("c%1r%2").arg(c).arg(r));
    if (k.rows) {
      s.TagRow(5);
      s.TagRow(6);
      s.HideRow(5);
      s.SetSelection(TGridRect{0, 4, s.ColCount() - 1, 6});
    } else {
      s.TagCol(5);
      s.TagCol(6);
      s.SetColWidths(4, 90);
      s.SetColWidths(6, 110);
      s.HideCol(5);
      s.SetSelection(TGridRect{4, 0, 6, s.RowCount() - 1});
    }
    s.CutSelection();
    EXPECT_EQ(k.rows ? s.RowCount() : s.ColCount(), k.copyHidden ? 6 : 7);
    s.Undo();
    ASSERT_EQ(s.RowCount(), 9);
    ASSERT_EQ(s.ColCount(), 9);
    for (int i = 1; i <= 8; ++i) {
      const QString want = k.rows ? QStringLiteral("c1r%1").arg(i) : QStringLiteral("c%1r1").arg(i);
      EXPECT_EQ(k.rows ? s.Cells(1, i) : s.Cells(i, 1), want) << i;
      EXPECT_EQ(k.rows ? s.IsRowHidden(i) : s.IsColHidden(i), i == 5) << i;
      EXPECT_EQ(k.rows ? s.IsRowTagged(i) : s.IsColTagged(i), i == 5 || i == 6) << i;
    }
    if (k.rows) {
      EXPECT_EQ(s.Selection(), (TGridRect{0, 4, 8, 6}));
    } else {
      EXPECT_EQ(s.ColWidths(4), 90);
      EXPECT_EQ(s.ColWidths(6), 110);
      EXPECT_EQ(s.Selection(), (TGridRect{4, 0, 6, 8}));
      s.ShowCol(5);
      EXPECT_EQ(s.ColWidths(5), s.DefaultColWidth());
    }
    EXPECT_EQ(s.TaggedRowCount(), k.rows ? 2 : 0);
    EXPECT_EQ(s.TaggedColCount(), k.rows ? 0 : 2);
  }
}

// A column that holds only text has no attributes of its own; its width still comes back.
TEST_F(SheetModel, UndoOfAColumnDeletionKeepsATextColumnsWidth) {
  s.SetCell(2, 1, QStringLiteral("label"));
  s.SetColWidths(2, 133);
  s.DeleteCols(2, 2);
  s.Undo();
  EXPECT_EQ(s.ColWidths(2), 133);
  EXPECT_EQ(s.Cells(2, 1), QStringLiteral("label"));
}

TEST_F(SheetModel, UndoOfAPasteRestoresObjectsAndTexts) {
  s.SetCells(2, 2, QStringLiteral("raw"));  // a text without value object
  s.PutNumber(2, 3, 7);
  s.SaveUndo(ukPaste, TGridRect{2, 2, 3, 3});
  s.SetCell(2, 2, QStringLiteral("1"));
  s.SetCell(2, 3, QStringLiteral("x"));
  s.SetCell(3, 2, QStringLiteral("2"));
  s.SetSaved(true);
  s.Undo();
  EXPECT_EQ(s.Objects(2, 2), nullptr);
  EXPECT_EQ(s.GetCellKind(2, 2), ckText);
  EXPECT_EQ(s.Cells(2, 2), QStringLiteral("raw"));
  EXPECT_EQ(s.Objects(3, 2), nullptr);
  EXPECT_EQ(s.Cells(3, 2), QString());
  double v = 0;
  EXPECT_TRUE(s.GetNumber(2, 3, v) && v == 7);
  EXPECT_EQ(s.Selection(), (TGridRect{2, 2, 3, 3}));
  EXPECT_FALSE(s.IsSaved());  // mended: the undone state is unsaved
}

// Mended: restoring from a buffer recounts tags, raises the event and re-formats texts.
TEST_F(SheetModel, RestoringFromABufferRecountsAndReformats) {
  FillNumbers(s);
  // an undo that brings back tag marks and system-set flags
  s.SaveUndo(ukPaste, TGridRect{0, 0, 2, 3});
  s.TagRow(2);
  s.TagCol(2);
  s.SaveUndo(ukSort, TGridRect{0, 0, 2, 3});
  s.UntagRow(2);
  s.UntagCol(2);
  ev.Clear();
  s.Undo();
  EXPECT_TRUE(s.IsRowTagged(2));
  EXPECT_TRUE(s.IsColTagged(2));
  EXPECT_EQ(s.TaggedRowCount(), 1);
  EXPECT_EQ(s.TaggedColCount(), 1);
  EXPECT_EQ(ev.tags, (std::vector<A3>{{0, 0, 0}}));
  // an edit undone after the column's format changed shows under the current format
  s.SaveUndo(ukEdit, TGridRect{1, 1, 1, 1});
  s.SetCell(1, 1, QStringLiteral("99"));
  s.SetColNumberFormat(1, TNumFormat{ffFixed, 15, 1});
  s.Undo();
  EXPECT_EQ(s.Cells(1, 1), QStringLiteral("11.0"));
  // a name cell brought back with its old format re-formats the whole column
  s.SaveUndo(ukEdit, TGridRect{1, 0, 1, 0});
  s.SetColNumberFormat(1, TNumFormat{ffGeneral, 15, 1});
  EXPECT_EQ(s.Cells(1, 4), QStringLiteral("14"));
  s.Undo();
  EXPECT_EQ(s.GetColNumberFormat(1), (TNumFormat{ffFixed, 15, 1}));
  EXPECT_EQ(s.Cells(1, 4), QStringLiteral("14.0"));
  // rows paste-inserted after their column's format changed
  s.SetSelection(TGridRect{0, 2, s.ColCount() - 1, 2});
  s.BufferSelection(cbRows);
  s.SetColNumberFormat(3, TNumFormat{ffExponent, 2, 0});
  s.PasteInsertRows(1);
  EXPECT_EQ(s.Cells(3, 1), QStringLiteral("3.2E+1"));
}

TEST_F(SheetModel, ClipBufferAndPasteInsert) {
  FillNumbers(s);
  s.TagRow(2);
  s.SetSelection(TGridRect{0, 2, s.ColCount() - 1, 3});
  s.BufferSelection(cbRows);
  EXPECT_EQ(s.ClipKind(), cbRows);
  ev.Clear();
  s.PasteInsertRows(5);
  EXPECT_EQ(s.RowCount(), 9);
  EXPECT_EQ(s.Cells(1, 5), QStringLiteral("12.000"));
  EXPECT_EQ(s.Cells(1, 6), QStringLiteral("13.000"));
  EXPECT_EQ(s.Cells(1, 7), QStringLiteral("15.000"));
  EXPECT_TRUE(s.IsRowTagged(5));
  double v = 0;
  EXPECT_TRUE(s.GetNumber(4, 6, v) && v == 43);
  EXPECT_EQ(ev.size, (std::vector<A3>{{5, 7, sctRowsInserted}}));
  EXPECT_EQ(ev.tags, (std::vector<A3>{{0, 1, 1}}));
  s.PasteInsertRows(1);  // the buffer stays filled
  EXPECT_EQ(s.RowCount(), 11);
  EXPECT_EQ(s.TaggedRowCount(), 3);
  s.PasteInsertCols(1);  // wrong kind: nothing
  EXPECT_EQ(s.ColCount(), 5);
  s.AddCols(1);  // the rows no longer fit
  EXPECT_EQ(s.ClipKind(), cbNone);
  s.PasteInsertRows(1);
  EXPECT_EQ(s.RowCount(), 11);
  // whole columns, a hidden one among them
  s.SetColName(2, QStringLiteral("MgO"));
  s.TagCol(2);
  s.HideCol(3);
  s.SetSelection(TGridRect{2, 0, 3, s.RowCount() - 1});
  s.BufferSelection(cbColumns);
  ev.Clear();
  s.PasteInsertCols(1);
  EXPECT_EQ(s.ColCount(), 8);
  EXPECT_EQ(s.GetColName(1), QStringLiteral("MgO"));
  EXPECT_TRUE(s.IsColTagged(1));
  EXPECT_TRUE(s.IsColHidden(2));
  s.ShowCol(2);
  EXPECT_EQ(s.ColWidths(2), s.DefaultColWidth());
  EXPECT_EQ(ev.size, (std::vector<A3>{{6, 11, sctColsInserted}}));
  EXPECT_EQ(ev.tags, (std::vector<A3>{{1, 3, 1}}));
  s.BufferSelection(cbNone);
  EXPECT_EQ(s.ClipKind(), cbNone);
}

TEST_F(SheetModel, NewSheetResetsEverything) {
  s.TagRows(1, 3, true);
  s.TagCols(1, 2, true);
  s.HideRow(4);
  s.SaveUndo(ukEdit, TGridRect{1, 1, 1, 1});
  s.SetSelection(TGridRect{3, 3, 3, 3});
  s.LockPanes();
  ev.Clear();
  s.SetSaved(false);
  s.NewSheet(0, 0);
  EXPECT_EQ(s.ColCount(), 2);
  EXPECT_EQ(s.RowCount(), 2);
  EXPECT_EQ(s.Cells(1, 0), QStringLiteral("Var 1"));
  EXPECT_EQ(s.Cells(0, 1), QString());
  EXPECT_EQ(s.FixedCols(), 1);
  EXPECT_EQ(s.FixedRows(), 1);
  EXPECT_EQ(s.TaggedRowCount() + s.TaggedColCount(), 0);
  EXPECT_EQ(s.GetUndoKind(), ukNone);
  EXPECT_TRUE(s.IsSaved());
  EXPECT_EQ(s.Selection(), (TGridRect{1, 1, 1, 1}));
  EXPECT_EQ(ev.size, (std::vector<A3>{{-1, -1, sctNewSheet}}));
  EXPECT_EQ(ev.tags, (std::vector<A3>{{-1, -1, 1}}));
  s.NewSheet(3, 5);
  for (int r = 1; r <= 5; ++r) EXPECT_FALSE(s.IsRowHidden(r));
  // growing keeps the selection and raises the growth
  ev.Clear();
  s.AddRows(2);
  s.AddCols(0);
  s.AddCols(1);
  EXPECT_EQ(ev.size, (std::vector<A3>{{4, 6, sctRowsAdded}, {4, 8, sctColsAdded}}));
  EXPECT_FALSE(s.IsSaved());
}

// What a batch tool does with the model alone: read text, sort, write text, take the sort back.
TEST(SheetModelBatch, LoadSortSaveAndUndoWithoutAWindow) {
  TScopedFormatSettings fs{FixedFormatSettings()};
  TPlainSheet s;
  const QStringList text = {"Name\tSiO2", "b\t52.5", "a\t7", "c\t10"};
  ASSERT_EQ(s.LoadFromStrings(text, true), 0);
  EXPECT_EQ(s.Cells(2, 1), QStringLiteral("52.500"));
  s.SortRows(2, 1, 3);
  EXPECT_FALSE(s.IsSaved());
  QStringList out;
  s.SaveToStrings(out);
  EXPECT_EQ(out, (QStringList{"Name\tSiO2", "a\t7", "c\t10", "b\t52.5"}));
  EXPECT_TRUE(s.IsSaved());
  s.Undo();
  out.clear();
  s.SaveToStrings(out);
  EXPECT_EQ(out, text);
}

// The sheet's store keeps the names row in place: a move it refuses leaves the line sizes too.
TEST_F(SheetModel, PlainGridSizesFollowOnlyTheMovesItsStoreMakes) {
  TPlainSheetGrid& g = s;
  g.SetRowHeights(0, 30);
  g.SetRowHeights(2, 0);
  g.MoveRowBlock(0, 1, 2);
  g.PermuteRowBlock(0, {1, 0});
  EXPECT_EQ(g.RowHeights(0), 30);
  EXPECT_EQ(g.RowHeights(1), 24);
  EXPECT_EQ(g.RowHeights(2), 0);
  g.MoveRowBlock(2, 1, 4);
  EXPECT_EQ(g.RowHeights(2), 24);
  EXPECT_EQ(g.RowHeights(4), 0);
}

// A number text stored into a cell keeps its value, whichever order the compiler evaluates the
// parse and the store in.
TEST(SheetStore, NumberTextsKeepTheirValue) {
  TScopedFormatSettings fs{FixedFormatSettings()};
  const struct {
    const char* text;
    double value;
    const char* shown;
  } cases[] = {{"12.5", 12.5, "12.500"}, {"-3", -3, "-3.000"}, {"7", 7, "7.000"},
               {".5", 0.5, "0.500"},    {"1e5", 1e5, "100000.000"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TPlainSheet s;
    s.NewSheet(1, 1);
    s.StoreCellText(QString::fromLatin1(c.text), 1, 1);
    double v = 0;
    EXPECT_EQ(s.GetCellKind(1, 1), ckNumber);
    EXPECT_TRUE(s.GetNumber(1, 1, v));
    EXPECT_EQ(v, c.value);
    EXPECT_EQ(s.Cells(1, 1), QString::fromLatin1(c.shown));
  }
}

}  // namespace

// Columns added one at a time, as a script adds them, give the sheet that adding them at once
// gives: cells of every kind, names, formats, tags, the undo the adding drops, and the undo of a
// later column deletion and of a sort alike; for 1, 10, 45 and 10,000 columns.
TEST(SheetModelColumns, AddedOneAtATimeGiveTheSheetAddedAtOnce) {
  TScopedFormatSettings fs{FixedFormatSettings()};
  for (const int added : {1, 10, 45, 10000}) {
    SCOPED_TRACE(added);
    const int first = 4, last = 3 + added;  // the columns added
    auto build = [&](TPlainSheet& s, bool OneAtATime) {
      s.SetDefColNamePrefix(QStringLiteral("Var"));
      s.NewSheet(3, 4);
      FillMixedSheet(s);
      s.SetColNumberFormat(2, TNumFormat{ffFixed, 15, 1});
      s.SaveUndo(ukEdit, TGridRect{1, 1, 1, 1});  // adding drops it
      if (OneAtATime)
        for (int k = 0; k < added; ++k) s.AddCols(1);
      else
        s.AddCols(added);
      for (int c = first; c <= last; ++c) {
        if (c % 3) s.SetColName(c, QStringLiteral("New %1").arg(c));  // the others keep the default name
        for (int r = 1; r < s.RowCount(); ++r) {
          if (c % 4 == 0) s.SetCell(c, r, QString::number(c * 10 + r));
          if (c % 4 == 1) s.SetCell(c, r, QStringLiteral("text %1").arg(r));
          if (c % 4 == 2 && r % 2) s.SetCell(c, r, QStringLiteral("3/%1/2001").arg(r));
        }
      }
      s.SetColNumberFormat(first, TNumFormat{ffFixed, 15, 0});
      s.SetColTimeFormat(last, QStringLiteral("h:nn"));
      s.TagCol(last);
      s.AddRows(2);
      s.SetCell(last, 6, QStringLiteral("last"));
    };
    auto dump = [](TPlainSheet& s) {
      QStringList out{QString::number(s.GetUndoKind())};
      for (int r = 0; r < s.RowCount(); ++r)
        for (int c = 0; c < s.ColCount(); ++c)
          out << (r ? QStringLiteral("%1 %2 %3").arg(s.GetCellKind(c, r)).arg(s.Cells(c, r), s.GetValueText(c, r))
                    : s.Cells(c, r));
      for (int c = 1; c < s.ColCount(); ++c) {
        const TNumFormat f = s.GetColNumberFormat(c);
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                   .arg(int(f.Format))
                   .arg(f.Precision)
                   .arg(f.Digits)
                   .arg(s.GetColTimeFormat(c), s.GetColDateTimeFormat(c))
                   .arg(s.IsColTagged(c))
                   .arg(s.IsColHidden(c));
      }
      return out.join(QLatin1Char('|'));
    };
    TPlainSheet one, all;
    build(one, true);
    build(all, false);
    ASSERT_EQ(one.ColCount(), last + 1);
    EXPECT_EQ(one.GetUndoKind(), ukNone);
    EXPECT_EQ(one.Cells(first, 2), QStringLiteral("42"));
    EXPECT_EQ(one.Cells(last, 6), QStringLiteral("last"));
    // A column left unnamed gets its default name when first asked.
    for (TPlainSheet* s : {&one, &all})
      EXPECT_EQ(s->GetColName(last), last % 3 ? QStringLiteral("New %1").arg(last) : QStringLiteral("Var %1").arg(last));
    EXPECT_EQ(dump(one), dump(all));
    // What either sheet then undoes, it undoes alike.
    const int to = std::min(last, 9);
    for (TPlainSheet* s : {&one, &all}) {
      s->SetSelection(TGridRect{3, 1, to, s->RowCount() - 1});
      s->DeleteCols(3, to);
    }
    EXPECT_EQ(one.ColCount(), last + 1 - (to - 2));
    EXPECT_EQ(dump(one), dump(all));
    for (TPlainSheet* s : {&one, &all}) s->Undo();
    EXPECT_EQ(one.ColCount(), last + 1);
    EXPECT_EQ(one.Cells(first, 2), QStringLiteral("42"));
    EXPECT_TRUE(one.IsColHidden(3));
    EXPECT_EQ(dump(one), dump(all));
    for (TPlainSheet* s : {&one, &all}) {
      s->SetSortDirection(sdDescending);
      s->SortRows(first, 1, 6);
      s->AddCols(1);
      s->Undo();
    }
    // A column added drops the sort's undo: the sort stays in either.
    EXPECT_EQ(dump(one), dump(all));
    if (added > 1) {  // with one, "last" sorts there
      EXPECT_EQ(one.Cells(first, 1), QStringLiteral("44"));
    }
  }
}
