#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <vector>

#include "components/SheetCore.h"
#include "platform/DateTimeUtil.h"
#include "platform/Locale.h"

// The sheet's headless part, without any grid window.
namespace {

class SheetCore : public ::testing::Test {
 protected:
  TScopedFormatSettings fs{FixedFormatSettings()};
};

TEST_F(SheetCore, ParsesTextsIntoKinds) {
  const TScopedCurrentYear now(2026);
  const QString year = QStringLiteral("2026");
  struct C {
    const char* text;
    TCellKind kind;
    QString display;
    double value;
  };
  const C cases[] = {
      {"12.5", ckNumber, "12.500", 12.5},
      {"-3", ckNumber, "-3.000", -3},
      {"+7", ckNumber, "7.000", 7},
      {".5", ckNumber, "0.500", 0.5},
      {"1e5", ckNumber, "100000.000", 1e5},
      {"1E-3", ckNumber, "0.001", 1e-3},
      {"1e", ckNumber, "1.000", 1},
      {".", ckNumber, "0.000", 0},
      {"2 ", ckNumber, "2.000", 2},
      {"+", ckText, "+", 0},
      {"-", ckText, "-", 0},
      {" 12", ckText, " 12", 0},
      {"1,5", ckText, "1,5", 0},
      {"1,234", ckText, "1,234", 0},
      {"1e400", ckText, "1e400", 0},
      {"0x10", ckText, "0x10", 0},
      {"inf", ckText, "inf", 0},
      {"", ckText, "", 0},
      {"12:30", ckTime, "12:30:00 PM", EncodeTime(12, 30, 0, 0)},
      {"2 PM", ckTime, "2:00:00 PM", EncodeTime(14, 0, 0, 0)},
      {"3/4/2001", ckDateTime, "3/4/2001", EncodeDate(2001, 3, 4)},
      {"3/4/2001 14:30", ckDateTime, "3/4/2001 2:30:00 PM", EncodeDate(2001, 3, 4) + EncodeTime(14, 30, 0, 0)},
      {"3/4", ckDateTime, "3/4/" + year, EncodeDate(2026, 3, 4)},
      {"12/31/99", ckDateTime, "12/31/1999", EncodeDate(1999, 12, 31)},
      {"3/4/25", ckDateTime, "3/4/2025", EncodeDate(2025, 3, 4)},
      {"25:00", ckText, "25:00", 0},
  };
  const TColCell fmt(QStringLiteral("c"), TNumFormat{}, QStringLiteral("tt"), caAuto);
  for (const auto& c : cases) {
    const QString text = QString::fromLatin1(c.text);
    double parsed = 0;
    TDataCell dc;
    dc.Kind = ParseCellText(text, parsed);
    (dc.Kind == ckNumber ? dc.Number : dc.DateTime) = parsed;
    EXPECT_EQ(dc.Kind, c.kind) << c.text;
    EXPECT_EQ(dc.Kind == ckText ? text : CellDisplayText(dc, fmt), c.display) << c.text;
    const double v = dc.Kind == ckText ? 0 : parsed;
    EXPECT_TRUE(std::abs(v - c.value) < 1e-9) << c.text;
  }
}

TEST_F(SheetCore, ShowsNumbersUnderColumnFormats) {
  struct C {
    double v;
    TFloatFormat f;
    int prec, digits;
    const char* text;
  };
  const C cases[] = {
      {2, ffFixed, 15, 3, "2.000"},
      {-0.0001, ffFixed, 15, 3, "-0.000"},
      {-0.4, ffFixed, 15, 0, "-0"},
      {-2.5, ffFixed, 15, 0, "-3"},
      {0.125, ffFixed, 15, 2, "0.13"},
      {1234567.891, ffFixed, 15, 3, "1234567.891"},
      {1234567.891, ffNumber, 15, 3, "1,234,567.891"},
      {-1234567.891, ffNumber, 15, 1, "-1,234,567.9"},
      {1e16, ffFixed, 15, 3, "1E16"},
      {0.1 + 0.2, ffGeneral, 4, 3, "0.3"},  // general ignores precision and digits
      {1.0 / 3, ffGeneral, 4, 3, "0.333333333333333"},
      {0.00001, ffGeneral, 15, 3, "1E-5"},
      {0.0001, ffGeneral, 15, 3, "0.0001"},
      {1e15, ffGeneral, 15, 3, "1E15"},
      {123456789012345678.0, ffGeneral, 15, 3, "1.23456789012346E17"},
      {1234.5, ffExponent, 4, 3, "1.235E+3"},
      {0, ffExponent, 4, 3, "0.000E+0"},
      {-0.00123, ffExponent, 3, 3, "-1.23E-3"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NumberDisplayText(c.v, TNumFormat{c.f, TPrecision(c.prec), TDigits(c.digits)}), QLatin1String(c.text))
        << c.text;
}

// Kinds and values of awkward texts, to the last bit: the value is read in extended precision and
// then stored as a Double, and a value beyond the Double range is no number.
TEST_F(SheetCore, ParsesNumbersToTheBit) {
  const TScopedCurrentYear now(2026);
  struct C {
    const char* text;
    TCellKind kind;
    double value;
  };
  const C cases[] = {
      {"1", ckNumber, 1},
      {"  1", ckText, 0},
      {"1   ", ckNumber, 1},
      {"+1", ckNumber, 1},
      {"1e5", ckNumber, 100000},
      {"1E+05", ckNumber, 100000},
      {"2.5e-3", ckNumber, 0.0025},
      {"0.1", ckNumber, 0.1},
      {"0.30000000000000004", ckNumber, 0.30000000000000004},
      {"00000000000000000000001.5", ckNumber, 1.5},
      {"12345678901234567890", ckNumber, 12345678901234567890.0},
      {"0.1000000000000000055511151231257827", ckNumber, 0.1},
      // extended precision rounds this onto the midpoint between 1 and the next Double, which
      // then goes to the even one: 1, not 1.0000000000000002
      {"1.00000000000000011103", ckNumber, 1.0},
      {"4.9406564584124654e-324", ckNumber, 4.9406564584124654e-324},
      {"2.2250738585072011e-308", ckNumber, 2.2250738585072011e-308},
      {"1e-400", ckNumber, 0},
      {"1.7976931348623157e308", ckNumber, 1.7976931348623157e308},
      {"1.7976931348623158e308", ckText, 0},
      {"1,5", ckText, 0},
      {"1,234.5", ckText, 0},
      {"inf", ckText, 0},
      {"-inf", ckText, 0},
      {"+nan", ckText, 0},
      {"0x1A", ckText, 0},
      {"1.2.3", ckText, 0},
      {"3/4/2001", ckDateTime, 36954},
      {"12:30", ckTime, 45000000.0 / 86400000.0},
  };
  for (const auto& c : cases) {
    double v = -99;
    EXPECT_EQ(ParseCellText(QString::fromLatin1(c.text), v), c.kind) << c.text;
    if (c.kind != ckText) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  double v = 0;
  ASSERT_EQ(ParseCellText(QStringLiteral("-0"), v), ckNumber);
  EXPECT_TRUE(std::signbit(v));
  ASSERT_EQ(ParseCellText(QStringLiteral("-."), v), ckNumber);
  EXPECT_TRUE(std::signbit(v));

  // a comma for decimals, a point between the parts of a date
  TFormatSettings comma = FixedFormatSettings();
  comma.DecimalSeparator = QLatin1Char(',');
  comma.ThousandSeparator = QLatin1Char('.');
  comma.DateSeparator = QLatin1Char('.');
  comma.ShortDateFormat = QStringLiteral("d.m.yyyy");
  const TScopedFormatSettings local(comma);
  const C commaCases[] = {
      {"1,5", ckNumber, 1.5},
      {"-1,25e2", ckNumber, -125},
      {",5", ckNumber, 0.5},
      {"1.234,5", ckText, 0},
      {"1.5", ckDateTime, 46143},  // 1 May of the current year
  };
  for (const auto& c : commaCases) {
    double w = -99;
    EXPECT_EQ(ParseCellText(QString::fromLatin1(c.text), w), c.kind) << c.text;
    if (c.kind != ckText) {
      EXPECT_EQ(w, c.value) << c.text;
    }
  }
}

// The texts are those of the 18-digit expansion rounded half up, which is not what printf's %.15g
// gives in every case.
TEST_F(SheetCore, ValueAndDisplayTextsOfNumbers) {
  struct C {
    double v;
    const char* valueText;
    const char* fixed3;
  };
  const C cases[] = {
      {1.762939031826815, "1.76293903182682", "1.763"},  // %.15g: 1.76293903182681
      {2.675, "2.675", "2.675"},
      {0.0005, "0.0005", "0.001"},
      {-0.0004, "-0.0004", "-0.000"},
      {123456.789, "123456.789", "123456.789"},
      {0.1 + 0.2, "0.3", "0.300"},
      {1e18, "1E18", "1E18"},
      {999999999999999872.0, "1E18", "1E18"},
      {4.9406564584124654e-324, "4.94065645841247E-324", "0.000"},
      {-0.0, "0", "0.000"},
  };
  const TNumFormat fixed3{ffFixed, 15, 3};
  for (const auto& c : cases) {
    EXPECT_EQ(CellValueText(ckNumber, c.v, QString()), QLatin1String(c.valueText)) << c.valueText;
    EXPECT_EQ(NumberDisplayText(c.v, fixed3), QLatin1String(c.fixed3)) << c.valueText;
  }
  EXPECT_EQ(NumberDisplayText(2.675, TNumFormat{ffFixed, 15, 2}), QStringLiteral("2.67"));
  EXPECT_EQ(NumberDisplayText(1.762939031826815, TNumFormat{ffExponent, 15, 0}), QStringLiteral("1.76293903182682E+0"));
}

TEST(SplitAmongThreads, EveryIndexInExactlyOnePart) {
  for (const unsigned threads : {1u, 2u, 3u, 4u, 5u})
    for (const size_t first : {size_t(0), size_t(3)})
      for (const size_t n : {0, 1, 2, 7, 10, 11}) {
        std::vector<std::atomic<int>> hits(first + n);
        SplitAmongThreads(first, first + n, threads, [&](size_t from, size_t to) {
          for (size_t k = from; k < to; ++k) ++hits[k];
        });
        for (size_t k = 0; k < first + n; ++k)
          EXPECT_EQ(hits[k], k >= first ? 1 : 0) << threads << " threads, " << first << "+" << n << ", index " << k;
      }
}

TEST(WordDelimiters, ExactlyTheThirtyTwo) {
  const QString listed = QString::fromLatin1("\x20\x22\x27\x2E\x2C\x3B\x3A\x2D\x2B\x2A\x2F\x28\x29\x7C\x5C\x3D\x3F"
                                             "\xBF\xA1\x21\x5B\x5D\x7B\x7D\x40\x5E\x60\xB4\x26\x25\x24\xB7");
  ASSERT_EQ(listed.size(), 32);
  for (int c = 0; c < 256; ++c) EXPECT_EQ(IsWordDelimiter(QChar(c)), listed.contains(QChar(c))) << c;
}

// A buffer cell keeps its kind and value, its text and its object apart: setting one leaves the
// others, also through resizes that keep the cell and after cells cut off gave their slots back.
TEST(BufferGrid, CellsKeepKindValueTextAndObjectThroughResizes) {
  TBufferStringGrid b;
  b.SetSize(3, 4);
  b.SetValue(0, 0, ckNumber, 1.5);
  b.SetValue(1, 0, ckDateTime, 40000.25);
  b.SetCells(1, 0, QStringLiteral("both"));  // a text after the value: the value stays
  b.SetCells(2, 1, QStringLiteral("text"));
  b.SetValue(2, 1, ckTime, 0.5);             // a value after the text: the text stays
  auto* obj = new TPersistent();
  b.SetObjects(0, 3, obj);
  b.SetCells(2, 3, QStringLiteral("cut"));
  b.SetCells(1, 2, QString());  // an empty text takes nothing
  EXPECT_EQ(b.Cells(1, 2), QString());
  EXPECT_EQ(b.ValueKind(1, 2), ckText);
  b.SetRowCount(3);  // row 3 and its object go; the object is the caller's
  delete obj;
  b.SetColCount(2);  // column 2 goes
  b.SetSize(3, 4);   // and comes back empty
  b.SetCells(2, 2, QStringLiteral("new"));
  struct Want {
    int c, r;
    TCellKind kind;
    double value;
    const char* text;
  };
  const Want want[] = {{0, 0, ckNumber, 1.5, ""},  {1, 0, ckDateTime, 40000.25, "both"}, {2, 1, ckText, 0, ""},
                       {2, 2, ckText, 0, "new"},   {0, 3, ckText, 0, ""},                {2, 3, ckText, 0, ""},
                       {5, 0, ckText, 0, ""}};
  for (const Want& w : want) {
    SCOPED_TRACE(testing::Message() << w.c << "," << w.r);
    EXPECT_EQ(b.ValueKind(w.c, w.r), w.kind);
    EXPECT_EQ(b.Value(w.c, w.r), w.value);
    EXPECT_EQ(b.Cells(w.c, w.r), QString::fromLatin1(w.text));
    EXPECT_EQ(b.Objects(w.c, w.r), nullptr);
  }
  // Clear frees the objects it holds, keeping the block or not.
  for (const bool keep : {true, false}) {
    b.SetSize(2, 600000);
    b.SetObjects(1, 599999, new TPersistent());
    b.SetValue(0, 599999, ckNumber, -0.0);
    b.Clear(keep);
    EXPECT_EQ(b.ColCount(), 1);
    EXPECT_EQ(b.RowCount(), 1);
    b.SetSize(2, 600000);
    EXPECT_EQ(b.Objects(1, 599999), nullptr);
    EXPECT_EQ(b.ValueKind(0, 599999), ckText);
  }
  b.Clear();
}

// Texts come into the buffer from a pool and go out to another as they are, wide ones too, and
// stay in the buffer's own pool, which is sound after each step: a value or an object set on such
// a cell keeps its text, and cells cut off or cleared give their texts back.
TEST(BufferGrid, TextsMoveBetweenPoolsAsTheyAre) {
  TTextPool sheet;
  const QString texts[] = {QStringLiteral("Basalt"), QStringLiteral("\u03A9 wide"), QString(), QStringLiteral("\u20AC 5")};
  std::vector<uint32_t> pooled(4);
  for (size_t i = 0; i < 4; ++i) sheet.Put(pooled[i], texts[i]);
  TBufferStringGrid b;
  b.SetSize(2, 4);
  for (int r = 0; r < 4; ++r) b.SetPoolText(0, r, sheet, pooled[size_t(r)]);
  b.SetPoolText(1, 0, sheet, pooled[0]);
  EXPECT_EQ(b.Texts().CheckInvariants(), QString());
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(b.Cells(0, r), texts[r]) << r;
    EXPECT_EQ(b.TextSlot(0, r) != 0, !texts[r].isEmpty()) << r;
    EXPECT_EQ(b.ValueKind(0, r), ckText) << r;
  }
  // Out to another pool, byte for byte.
  TTextPool other;
  uint32_t back = 0;
  other.PutFrom(back, b.Texts(), b.TextSlot(0, 1));
  EXPECT_EQ(other.Text(back), texts[1]);
  // A value and an object beside a text keep it; the cell leaves the pool.
  b.SetValue(0, 0, ckNumber, 2.5);
  auto* obj = new TPersistent();
  b.SetObjects(0, 3, obj);
  EXPECT_EQ(b.Cells(0, 0), texts[0]);
  EXPECT_EQ(b.Value(0, 0), 2.5);
  EXPECT_EQ(b.TextSlot(0, 0), 0u);
  EXPECT_EQ(b.Cells(0, 3), texts[3]);
  EXPECT_EQ(b.Objects(0, 3), obj);
  EXPECT_EQ(b.Texts().CheckInvariants(), QString());
  // Emptied, cut off: the pool holds only what is left.
  b.SetCells(1, 0, QString());
  EXPECT_EQ(b.TextSlot(1, 0), 0u);
  b.SetRowCount(2);
  EXPECT_EQ(b.Cells(0, 1), texts[1]);
  EXPECT_EQ(b.Texts().CheckInvariants(), QString());
  EXPECT_GT(b.Texts().UsedBytes(), 0u);
  b.Clear();
  delete obj;
  EXPECT_EQ(b.Texts().BlockBytes(), 0u);
}

}  // namespace
