#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

#include "components/SheetCells.h"
#include "platform/DateTimeUtil.h"
#include "platform/Locale.h"
#include "platform/MemoryInfo.h"
#include "platform/StringGrid.h"

// The compact cell store on its own and under a grid.
namespace {

class SheetCells : public ::testing::Test {
 protected:
  TScopedFormatSettings fs{FixedFormatSettings()};
  TSheetCells s;
  void SetUp() override { s.Resize(4, 5); }
};

TEST_F(SheetCells, CellsOfEachKindRoundTrip) {
  struct C {
    const char* text;
    TCellKind kind;
    double value;
    const char* display;
    const char* valueText;
  };
  const C cases[] = {
      {"12.5", ckNumber, 12.5, "12.500", "12.5"},
      {"-0.0001", ckNumber, -0.0001, "-0.000", "-0.0001"},
      {"3/4/2001", ckDateTime, 36954, "3/4/2001", "3/4/2001"},
      {"3/4/2001 18:00", ckDateTime, 36954.75, "3/4/2001 6:00:00 PM", "3/4/2001 6:00:00 PM"},
      {"12:30", ckTime, 45000000.0 / 86400000.0, "12:30:00 PM", "12:30:00 PM"},
      {"Basalt 3", ckText, 0, "Basalt 3", "Basalt 3"},
      {" 12", ckText, 0, " 12", " 12"},
      {"", ckText, 0, "", ""},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromLatin1(c.text);
    EXPECT_EQ(s.StoreCellText(2, 3, text), c.kind) << c.text;
    EXPECT_EQ(s.Kind(2, 3), c.kind) << c.text;
    EXPECT_EQ(s.Value(2, 3), c.value) << c.text;
    EXPECT_EQ(s.DisplayText(2, 3), QLatin1String(c.display)) << c.text;
    EXPECT_EQ(s.Text(2, 3), QLatin1String(c.display)) << c.text;
    EXPECT_EQ(s.ValueText(2, 3), QLatin1String(c.valueText)) << c.text;
    QString line = QStringLiteral("a\t");
    s.AppendValueText(line, 2, 3);
    EXPECT_EQ(line, QLatin1String("a\t") + QLatin1String(c.valueText)) << c.text;
  }
  // A value stored directly; a text set through the grid's view is taken as it is.
  EXPECT_TRUE(s.StoreValue(1, 1, ckNumber, 2));
  EXPECT_EQ(s.Text(1, 1), QStringLiteral("2.000"));
  s.SetText(1, 1, QStringLiteral("7"));
  EXPECT_EQ(s.Kind(1, 1), ckText);
  EXPECT_EQ(s.Text(1, 1), QStringLiteral("7"));
  s.ClearCell(1, 1);
  EXPECT_EQ(s.Kind(1, 1), ckText);
  EXPECT_TRUE(s.Text(1, 1).isEmpty());
}

TEST_F(SheetCells, RefusesWhatIsNoDataCellOrNoValue) {
  EXPECT_FALSE(s.StoreValue(1, 1, ckNumber, std::nan("")));
  EXPECT_FALSE(s.StoreValue(1, 1, ckDateTime, 1e10));
  EXPECT_FALSE(s.StoreValue(1, 1, ckText, 1));
  EXPECT_FALSE(s.StoreValue(1, 0, ckNumber, 1));
  EXPECT_EQ(s.StoreCellText(0, 1, QStringLiteral("5")), ckNone);
  EXPECT_EQ(s.StoreCellText(4, 1, QStringLiteral("5")), ckNone);
  EXPECT_EQ(s.Kind(1, 1), ckText);
  for (const TGridCoord p : {TGridCoord{0, 0}, TGridCoord{0, 2}, TGridCoord{2, 0}, TGridCoord{4, 1}, TGridCoord{1, 5},
                             TGridCoord{-1, 1}})
    EXPECT_EQ(s.Kind(p.X, p.Y), ckNone) << p.X << "," << p.Y;
  // names and case headers are plain texts
  s.SetText(2, 0, QStringLiteral("SiO2"));
  s.SetText(0, 2, QStringLiteral("case 2"));
  s.SetText(0, 0, QStringLiteral("corner"));
  EXPECT_EQ(s.Text(2, 0), QStringLiteral("SiO2"));
  EXPECT_EQ(s.Text(0, 2), QStringLiteral("case 2"));
  EXPECT_EQ(s.Text(0, 0), QStringLiteral("corner"));
  EXPECT_EQ(s.ColCell(0), nullptr);
}

TEST_F(SheetCells, NumbersShowUnderTheirColumnsFormat) {
  s.StoreCellText(1, 1, QStringLiteral("1234567.891"));
  s.StoreCellText(1, 2, QStringLiteral("abc"));
  TColCell* attrs = s.ColCell(1);
  ASSERT_NE(attrs, nullptr);
  EXPECT_EQ(s.Object(1, 0), attrs);
  struct C {
    TNumFormat format;
    const char* text;
  };
  const C cases[] = {
      {{ffFixed, 15, 3}, "1234567.891"},
      {{ffNumber, 15, 3}, "1,234,567.891"},
      {{ffNumber, 15, 0}, "1,234,568"},
      {{ffExponent, 4, 0}, "1.235E+6"},
      {{ffGeneral, 4, 0}, "1234567.891"},
  };
  for (const auto& c : cases) {
    attrs->NumFormat = c.format;
    EXPECT_EQ(s.Text(1, 1), QLatin1String(c.text)) << c.text;
    EXPECT_EQ(s.ValueText(1, 1), QStringLiteral("1234567.891"));
    EXPECT_EQ(s.Text(1, 2), QStringLiteral("abc"));
  }
  // new defaults reach only columns still without attributes
  s.SetDefaultFormats(QStringLiteral("c"), TNumFormat{ffFixed, 15, 1}, QStringLiteral("t"), caAuto);
  s.StoreValue(3, 1, ckNumber, 2.25);
  s.StoreValue(1, 3, ckNumber, 2.25);
  EXPECT_EQ(s.Text(3, 1), QStringLiteral("2.3"));
  EXPECT_EQ(s.Text(1, 3), QStringLiteral("2.25"));
  s.StoreValue(3, 2, ckTime, 0.75);
  EXPECT_EQ(s.Text(3, 2), QStringLiteral("6:00 PM"));
}

TEST_F(SheetCells, LinesMoveWithHeadersNamesAndAttributes) {
  for (int r = 1; r < 5; ++r) {
    s.SetText(0, r, QStringLiteral("r%1").arg(r));
    s.StoreValue(1, r, ckNumber, r);
    s.StoreText(2, r, QStringLiteral("t%1").arg(r));
  }
  auto column = [&](int c) {
    QStringList out;
    for (int r = 1; r < s.RowCount(); ++r) out << s.Text(c, r);
    return out.join(QLatin1Char(' '));
  };
  EXPECT_TRUE(s.MoveRows(1, 2, 3));  // rows 1-2 end at 3-4
  EXPECT_EQ(column(0), QStringLiteral("r3 r4 r1 r2"));
  EXPECT_EQ(column(1), QStringLiteral("3.000 4.000 1.000 2.000"));
  EXPECT_EQ(column(2), QStringLiteral("t3 t4 t1 t2"));
  EXPECT_TRUE(s.PermuteRows(1, {4, 3, 2, 1}));
  EXPECT_EQ(column(0), QStringLiteral("r2 r1 r4 r3"));
  EXPECT_EQ(column(2), QStringLiteral("t2 t1 t4 t3"));
  // row 0 and column 0 stay where they are; a non-permutation changes nothing
  EXPECT_FALSE(s.MoveRows(0, 1, 2));
  EXPECT_FALSE(s.MoveCols(1, 1, 0));
  EXPECT_FALSE(s.PermuteRows(1, {1, 1, 2, 3}));
  EXPECT_FALSE(s.PermuteRows(0, {0, 1}));
  EXPECT_EQ(column(0), QStringLiteral("r2 r1 r4 r3"));

  s.SetText(1, 0, QStringLiteral("A"));
  s.SetText(2, 0, QStringLiteral("B"));
  TColCell* a = s.ColCell(1);
  a->NumFormat = TNumFormat{ffFixed, 15, 0};
  EXPECT_TRUE(s.MoveCols(1, 1, 2));
  EXPECT_EQ(s.Text(2, 0), QStringLiteral("A"));
  EXPECT_EQ(s.Object(2, 0), a);
  EXPECT_EQ(column(2), QStringLiteral("2 1 4 3"));
  EXPECT_EQ(column(1), QStringLiteral("t2 t1 t4 t3"));
  EXPECT_TRUE(s.PermuteCols(1, {3, 2, 1}));
  EXPECT_EQ(s.Text(2, 0), QStringLiteral("A"));
  EXPECT_EQ(s.Text(3, 0), QStringLiteral("B"));
  EXPECT_EQ(column(3), QStringLiteral("t2 t1 t4 t3"));
  EXPECT_EQ(s.Kind(1, 1), ckText);
}

TEST_F(SheetCells, ResizingKeepsCellsAndDropsWhatIsCutOff) {
  s.StoreText(3, 4, QStringLiteral("far"));
  s.StoreText(1, 1, QStringLiteral("near"));
  s.StoreValue(2, 2, ckNumber, 5);
  s.SetText(3, 0, QStringLiteral("C"));
  ASSERT_NE(s.ColCell(3), nullptr);
  s.Resize(3, 4);
  s.Resize(4, 5);
  EXPECT_EQ(s.Kind(3, 4), ckText);
  EXPECT_TRUE(s.Text(3, 4).isEmpty());
  EXPECT_TRUE(s.Text(3, 0).isEmpty());
  EXPECT_EQ(s.FindColCell(3), nullptr);
  EXPECT_EQ(s.Text(1, 1), QStringLiteral("near"));
  EXPECT_EQ(s.Value(2, 2), 5);
  // texts overwritten by values or cleared leave no stale text behind
  s.StoreValue(1, 1, ckNumber, 1);
  s.StoreText(1, 2, QStringLiteral("x"));
  EXPECT_EQ(s.Text(1, 2), QStringLiteral("x"));
  s.Clear();
  EXPECT_EQ(s.ColCount(), 4);
  EXPECT_EQ(s.Kind(2, 2), ckText);
  EXPECT_TRUE(s.Text(1, 2).isEmpty());
  EXPECT_EQ(s.FindColCell(2), nullptr);
}

// Case headers live in the text pool beside the text cells: dropping the last text cell keeps the
// headers, setting one empty frees it, and Clear empties them all.
TEST_F(SheetCells, CaseHeadersShareThePoolWithTexts) {
  s.SetText(0, 1, QStringLiteral("first"));
  s.StoreText(1, 2, QStringLiteral("cell"));
  s.SetText(0, 3, QStringLiteral("third"));
  s.SetText(0, 4, QStringLiteral("gone"));
  s.SetText(0, 4, QString());
  s.ClearCell(1, 2);
  EXPECT_EQ(s.Text(0, 1), QStringLiteral("first"));
  EXPECT_EQ(s.Text(0, 3), QStringLiteral("third"));
  EXPECT_TRUE(s.Text(0, 4).isEmpty());
  const std::vector<std::pair<int, QString>> headers{{1, QStringLiteral("first")}, {3, QStringLiteral("third")}};
  EXPECT_EQ(s.CaseHeaders(0, s.RowCount() - 1), headers);
  EXPECT_EQ(s.CaseHeaders(2, 3), (std::vector<std::pair<int, QString>>{{3, QStringLiteral("third")}}));
  s.StoreText(2, 1, QStringLiteral("later"));
  EXPECT_EQ(s.Text(0, 1), QStringLiteral("first"));
  EXPECT_EQ(s.Text(2, 1), QStringLiteral("later"));
  s.Clear();
  EXPECT_TRUE(s.CaseHeaders(0, s.RowCount() - 1).empty());
  EXPECT_TRUE(s.Text(0, 3).isEmpty());
}

// Every kind of text comes back exactly as stored, as a cell and as a case header, whole and
// appended to a line: the code page's 256 characters (its five undefined bytes standing for the C1
// controls of the same code, 0x80 for the euro sign), characters it lacks, lone surrogates, texts
// longer than an entry's length can tell, and empty texts.
TEST_F(SheetCells, PoolTextsOfEveryKindRoundTrip) {
  QString all;
  const char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                             0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                             0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  for (int b = 0; b < 256; ++b) all += b >= 0x80 && b < 0xA0 ? QChar(high[b - 0x80]) : QChar(b);
  const QString texts[] = {
      QStringLiteral("Basalt 3"),
      all,
      QString(QChar(0xBB)) + QStringLiteral("tagged"),
      QStringLiteral("\u0080 and \u0100 lack a byte"),                 // odd length
      QStringLiteral("\u03A9\u2713") + all,                            // even length
      QString(QChar(0xD800)) + QStringLiteral("x") + QChar(0xDC00),  // lone surrogates
      QString((1 << 23) + 5, QLatin1Char('q')),                       // longer than an entry tells
      QString((1 << 23) - 1, QChar(0x0394)),                          // the longest length, wide
      QString(),
  };
  s.Resize(4, 30);
  int r = 1;
  for (const QString& t : texts) {
    s.StoreText(1 + r % 3, r, t);
    s.SetText(0, r, t);
    ++r;
  }
  r = 1;
  for (const QString& t : texts) {
    const int c = 1 + r % 3;
    EXPECT_TRUE(s.Text(c, r) == t) << r;
    EXPECT_TRUE(s.ValueText(c, r) == t) << r;
    EXPECT_TRUE(s.Text(0, r) == t) << r;
    QString line = QStringLiteral("a,");
    s.AppendValueText(line, c, r);
    EXPECT_TRUE(line == QStringLiteral("a,") + t) << r;
    ++r;
  }
  EXPECT_EQ(s.CaseHeaders(1, 1), (std::vector<std::pair<int, QString>>{{1, texts[0]}}));
}

// Texts replaced and cleared over and over leave the pool's block no larger than a bounded
// multiple of the texts in use: the block is packed anew, and each text still in use is intact
// after each packing, narrow and wide alike. Slots move with SwapCells; a store emptied of texts
// gives its block back.
TEST_F(SheetCells, ReplacedTextsAreReclaimedAndTheRestKept) {
  constexpr int kRows = 2000;
  s.Resize(3, kRows + 1);
  auto text = [](int Row, int Round) {
    return Row % 7 == 0 ? QStringLiteral("\u03A9 wide %1/%2").arg(Row).arg(Round)
                        : QStringLiteral("row %1 round %2 ").arg(Row).arg(Round) + QString(Row % 50, QLatin1Char('x'));
  };
  // Column 1 stays as first stored; column 2 is replaced and some of it cleared, round by round.
  for (int r = 1; r <= kRows; ++r) s.StoreText(1, r, text(r, -1));
  for (int round = 0; round < 40; ++round) {
    for (int r = 1; r <= kRows; ++r) {
      if (r % 5 == round % 5)
        s.ClearCell(2, r);
      else
        s.StoreText(2, r, text(r, round));
    }
    // Packed at the latest when the unused bytes outgrow the used, grown by half: three times
    // the used, and a little more for the texts cleared since.
    ASSERT_LE(s.Texts().BlockBytes(), 4 * s.Texts().UsedBytes() + 8192) << round;
  }
  int wrong = 0;
  for (int r = 1; r <= kRows; ++r) {
    wrong += s.Text(1, r) != text(r, -1);
    wrong += s.Text(2, r) != (r % 5 == 39 % 5 ? QString() : text(r, 39));
  }
  EXPECT_EQ(wrong, 0);
  // The slots travel with the cells they belong to.
  TSheetCells other;
  other.Resize(2, 2);
  other.StoreText(1, 1, QStringLiteral("other's"));
  s.SwapCells(other);
  EXPECT_EQ(s.Text(1, 1), QStringLiteral("other's"));
  EXPECT_EQ(other.Text(1, 77), text(77, -1));
  other.StoreText(1, 1, QStringLiteral("changed"));
  EXPECT_EQ(s.Text(1, 1), QStringLiteral("other's"));
  EXPECT_EQ(other.Text(2, 77), text(77, 39));
  // Emptied cell by cell or at once, a store keeps no block.
  s.ClearCell(1, 1);
  EXPECT_EQ(s.Texts().BlockBytes(), 0u);
  other.Clear();
  EXPECT_EQ(other.Texts().BlockBytes(), 0u);
  other.StoreText(1, 1, QStringLiteral("again"));
  EXPECT_EQ(other.Text(1, 1), QStringLiteral("again"));
}

// Rows cut off and added again, after the rows were reordered: each row keeps its own cells, a
// new row starts empty, and a new width keeps every row's cells in their columns.
TEST_F(SheetCells, RowsKeepTheirCellsThroughReorderingAndResizing) {
  auto row = [&](int r) {
    QStringList out{s.Text(0, r)};
    for (int c = 1; c < s.ColCount(); ++c) out << s.Text(c, r);
    return out.join(QLatin1Char('|'));
  };
  for (int r = 1; r < 5; ++r) {
    s.SetText(0, r, QStringLiteral("h%1").arg(r));
    s.StoreText(1, r, QStringLiteral("a%1").arg(r));
    s.StoreValue(3, r, ckNumber, r);
  }
  s.ColCell(3)->NumFormat = TNumFormat{ffFixed, 15, 0};
  ASSERT_TRUE(s.PermuteRows(1, {3, 1, 4, 2}));
  s.Resize(4, 3);  // rows now holding cases 4 and 2 go
  EXPECT_EQ(row(1), QStringLiteral("h3|a3||3"));
  EXPECT_EQ(row(2), QStringLiteral("h1|a1||1"));
  for (int r = 3; r <= 6; ++r) s.Resize(4, r + 1);  // one row at a time
  for (int r = 3; r <= 6; ++r) EXPECT_EQ(row(r), QStringLiteral("|||")) << r;
  s.StoreText(2, 6, QStringLiteral("new"));
  s.Resize(3, 7);  // a column fewer
  EXPECT_EQ(row(1), QStringLiteral("h3|a3|"));
  EXPECT_EQ(row(2), QStringLiteral("h1|a1|"));
  EXPECT_EQ(row(6), QStringLiteral("||new"));
  s.Resize(4, 2);  // most rows go: the rest is laid out anew
  s.Resize(4, 4);
  EXPECT_EQ(row(1), QStringLiteral("h3|a3||"));
  EXPECT_EQ(row(2), QStringLiteral("|||"));
  EXPECT_EQ(row(3), QStringLiteral("|||"));
}

// A store large enough for its cells to be mapped from the system on their own: rows added one at
// a time beyond its room keep every cell, cases cut off and added again come back empty, and a
// cleared store is empty throughout.
TEST_F(SheetCells, LargeStoreGrowsAndClearsCellByCell) {
  constexpr int kCols = 100, kRows = 1000;  // 1.6 MB of cells
  s.Resize(kCols + 1, kRows + 1);
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kCols; ++c) s.StoreValue(c, r, ckNumber, c * 10000 + r);
  for (int n = kRows + 2; n <= kRows + 301; ++n) s.Resize(kCols + 1, n);
  s.Resize(kCols + 1, kRows - 99);
  s.Resize(kCols + 1, kRows + 301);
  int wrong = 0;
  for (int r = 1; r <= kRows + 300; ++r)
    for (int c = 1; c <= kCols; ++c) {
      const bool kept = r <= kRows - 100;
      wrong += kept ? s.Value(c, r) != c * 10000 + r : s.Kind(c, r) != ckText || !s.Text(c, r).isEmpty();
    }
  EXPECT_EQ(wrong, 0);
  s.Clear();
  for (int r = 1; r <= kRows + 300; ++r)
    for (int c = 1; c <= kCols; ++c) wrong += s.Kind(c, r) != ckText || s.Value(c, r) != 0;
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(s.RowCount(), kRows + 301);
}

// Columns added one at a time get room to spare in the block: the store then equals one resized
// at once, through rows added, cut and reordered and columns moved, cut and added again; the room
// a column comes into is always empty.
TEST_F(SheetCells, ColumnsAddedOneAtATimeEqualColumnsAddedAtOnce) {
  TSheetCells once;
  once.Resize(4, 5);
  auto fill = [](TSheetCells& t, int FromCol) {
    for (int r = 1; r < t.RowCount(); ++r)
      for (int c = FromCol; c < t.ColCount(); ++c) {
        if ((c + r) % 3 == 0) t.StoreValue(c, r, ckNumber, c * 100 + r);
        if ((c + r) % 3 == 1) t.StoreText(c, r, QStringLiteral("t%1.%2").arg(c).arg(r));
      }
    t.SetText(0, 2, QStringLiteral("case 2"));
    t.SetText(FromCol, 0, QStringLiteral("V%1").arg(FromCol));
  };
  auto dump = [](const TSheetCells& t) {
    QStringList out;
    for (int r = 0; r < t.RowCount(); ++r)
      for (int c = 0; c < t.ColCount(); ++c) out << QString::number(t.Kind(c, r)) + t.Text(c, r);
    return out.join(QLatin1Char('|'));
  };
  fill(s, 1);
  fill(once, 1);
  for (int cols = 5; cols <= 44; ++cols) s.Resize(cols, 5);
  once.Resize(44, 5);
  EXPECT_EQ(dump(s), dump(once));
  fill(s, 4);
  fill(once, 4);
  // Steps either store takes alike; after each the two must agree.
  const std::vector<std::pair<const char*, std::function<void(TSheetCells&)>>> steps{
      {"rows added", [](TSheetCells& t) { t.Resize(44, 9); }},
      {"rows reordered", [](TSheetCells& t) { t.PermuteRows(1, {8, 3, 5, 1, 7, 2, 6, 4}); }},
      {"rows cut", [](TSheetCells& t) { t.Resize(44, 4); }},
      {"rows back", [](TSheetCells& t) { t.Resize(44, 7); }},
      {"columns moved", [](TSheetCells& t) { t.MoveCols(2, 3, 30); }},
      {"columns permuted", [](TSheetCells& t) { t.PermuteCols(40, {43, 41, 42, 40}); }},
      {"columns cut", [](TSheetCells& t) { t.Resize(10, 7); }},
      {"one more column", [](TSheetCells& t) { t.Resize(11, 7); }},
      {"columns and rows at once", [](TSheetCells& t) { t.Resize(60, 3); }},
      {"filled again", [&](TSheetCells& t) { fill(t, 1); }},
      {"cleared", [](TSheetCells& t) { t.Clear(); }},
  };
  for (const auto& [what, step] : steps) {
    step(s);
    step(once);
    EXPECT_EQ(dump(s), dump(once)) << what;
  }
  // A store taken over by swapping keeps its layout.
  fill(s, 1);
  TSheetCells other;
  other.SwapCells(s);
  for (int cols = 61; cols <= 70; ++cols) other.Resize(cols, 3);
  EXPECT_EQ(other.Text(3, 1), QStringLiteral("t3.1"));
  EXPECT_EQ(other.Value(5, 1), 501);
  EXPECT_TRUE(other.Text(69, 2).isEmpty());
  EXPECT_EQ(other.Kind(69, 1), ckText);
}

// The room the cell block keeps for columns added one at a time grows by a share of itself: from
// 40 to 160 columns over 32,000 cases the block grows a few times, each time by an eighth of its
// columns at least and never more than doubling, not once a column; every cell stays where it
// was through every growth and each column comes into empty room. A block of this size is mapped
// on its own, so the process's address space tells when and by how much it grows; under
// AddressSanitizer it is not, and only the cells, of fewer cases, are checked.
TEST(SheetCellsRoom, RoomForAddedColumnsGrowsGeometrically) {
  TScopedFormatSettings fs{FixedFormatSettings()};
  constexpr int kRows = UnderAddressSanitizer ? 2000 : 32000, kFrom = 40, kTo = 160;
  // A column's share of the block, a cell in every row and row 0: 512 KB, several times what
  // anything else this test allocates can move the address space by.
  constexpr qint64 kColumnBytes = qint64(kRows + 1) * qint64(sizeof(TSheetCell));
  TSheetCells t;
  t.Resize(kFrom + 1, kRows + 1);
  const int filledRows[] = {1, 3, kRows / 2, kRows};
  auto value = [](int c, int r) { return c * 100000.0 + r; };
  auto fill = [&](int c) {
    for (int r : filledRows) t.StoreValue(c, r, ckNumber, value(c, r));
    t.StoreText(c, 2, QStringLiteral("t%1").arg(c));
  };
  auto filled = [&](int c) {
    for (int r : filledRows)
      if (t.Kind(c, r) != ckNumber || t.Value(c, r) != value(c, r)) return false;
    return t.Text(c, 2) == QStringLiteral("t%1").arg(c);
  };
  for (int c = 1; c <= kFrom; ++c) fill(c);
  std::vector<std::pair<int, qint64>> growths;  // the width reached and the columns of room added
  for (int width = kFrom + 1; width <= kTo; ++width) {
    const qint64 before = AddressSpaceInUse();
    t.Resize(width + 1, kRows + 1);
    const qint64 added = AddressSpaceInUse() - before;
    if (added >= kColumnBytes / 2) growths.emplace_back(width, (added + kColumnBytes / 2) / kColumnBytes);
    int wrong = 0;
    for (int r = 1; r <= kRows; ++r) wrong += t.Kind(width, r) != ckText || !t.Text(width, r).isEmpty();
    ASSERT_EQ(wrong, 0) << "column " << width << " came into room that was not empty";
    fill(width);
    if (!growths.empty() && growths.back().first == width) {
      for (int c = 1; c <= width; ++c) ASSERT_TRUE(filled(c)) << "column " << c << " after a growth to " << width;
    }
  }
  int wrong = 0;
  for (int c = 1; c <= kTo; ++c)
    for (int r = 1; r <= kRows; ++r) {
      const bool isFilled = std::find(std::begin(filledRows), std::end(filledRows), r) != std::end(filledRows);
      if (isFilled)
        wrong += t.Value(c, r) != value(c, r);
      else if (r == 2)
        wrong += t.Text(c, r) != QStringLiteral("t%1").arg(c);
      else
        wrong += t.Kind(c, r) != ckText || !t.Text(c, r).isEmpty();
    }
  EXPECT_EQ(wrong, 0);
  if (UnderAddressSanitizer) return;
  ASSERT_FALSE(growths.empty()) << "the block never grew";
  // An eighth at a time takes 12 growths from 40 to 160 columns; a column at a time, 120.
  EXPECT_LE(growths.size(), 16u);
  for (const auto& [width, room] : growths) {
    EXPECT_GE(room, (width - 1) / 8) << "at " << width << " columns";
    EXPECT_LE(room, width) << "at " << width << " columns";
  }
}

struct SheetGrid : TStringGrid {
  using TStringGrid::SetCellStore;
};

TEST_F(SheetCells, AGridShowsTheStore) {
  s.SetText(1, 0, QStringLiteral("SiO2"));
  s.StoreCellText(1, 1, QStringLiteral("47.25"));
  s.StoreCellText(2, 1, QStringLiteral("12:30"));
  SheetGrid g;
  g.SetCellStore(&s);
  EXPECT_EQ(g.ColCount(), 4);
  EXPECT_EQ(g.RowCount(), 5);
  EXPECT_EQ(g.Cells(1, 1), QStringLiteral("47.250"));
  EXPECT_EQ(g.Cells(2, 1), QStringLiteral("12:30:00 PM"));
  EXPECT_EQ(g.Cells(1, 0), QStringLiteral("SiO2"));
  EXPECT_EQ(g.Objects(1, 0), s.FindColCell(1));
  EXPECT_EQ(g.Objects(1, 1), nullptr);
  g.SetCells(3, 2, QStringLiteral("typed"));
  EXPECT_EQ(s.Kind(3, 2), ckText);
  EXPECT_EQ(s.Text(3, 2), QStringLiteral("typed"));
  g.SetRowCount(8);
  EXPECT_EQ(s.RowCount(), 8);
  g.SetCellStore(nullptr);
}

}  // namespace
