// A data file's bytes loaded straight into the sheet: every value, text, tag and result bit as the
// reader of lines gives them, whatever the line ends, and the same when the work is shared among
// threads or the bytes come in blocks of a few bytes, so that blocks end at every place in a line;
// a read that fails or finds the file changed leaves no half sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "common/TestEnv.h"
#include "components/PlainSheet.h"
#include "fuzz/SheetSupport.h"
#include "platform/Locale.h"

namespace {

uint64_t Bits(double v) { return std::bit_cast<uint64_t>(v); }

struct TExpect {
  TCellKind Kind;
  double Value;  // for a value cell
  const char* Text;  // UTF-8, for a text cell
};

// The parameter: the size of the blocks the bytes are read in.
class SheetBytes : public ::testing::TestWithParam<qsizetype> {
 protected:
  void SetUp() override { s.SetDefColNamePrefix(QStringLiteral("Var")); }
  TPasteResult Load(const QByteArray& Bytes, bool HasHeader = true) {
    const TSheetBytes text(std::make_shared<TMemoryBytes>(Bytes), GetParam());
    other = text.OtherLines();
    return s.LoadFromBytes(text, HasHeader);
  }
  void ExpectCell(int c, int r, const TExpect& e, const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(s.GetCellKind(c, r), e.Kind);
    if (e.Kind == ckText) {
      EXPECT_EQ(s.Cells(c, r), QString::fromUtf8(e.Text));
    } else {
      double v = 0;
      ASSERT_TRUE(s.GetValue(c, r, e.Kind, v));
      EXPECT_EQ(Bits(v), Bits(e.Value)) << v;
    }
  }
  TScopedFormatSettings fs{FixedFormatSettings()};
  TPlainSheet s;
  QStringList other;
};

// Fields of every kind, one a line, each followed by a second field: numbers at the limits of a
// double, texts that start like numbers, dates and times, code-page bytes, empty and long texts.
TEST_P(SheetBytes, FieldsTakeTheValuesTheirTextsHave) {
  const QByteArray longText(300, 'w');
  const struct {
    QByteArray Field;
    TExpect Cell;
  } cases[] = {
      {"1.7976931348623157e308", {ckNumber, DBL_MAX, ""}},
      {"1.79769313486232E308", {ckNumber, DBL_MAX, ""}},
      {"-1.79769313486232E308", {ckNumber, -DBL_MAX, ""}},
      {"1.8e308", {ckText, 0, "1.8e308"}},
      {"1e400", {ckText, 0, "1e400"}},
      {"4.9406564584124654e-324", {ckNumber, std::bit_cast<double>(uint64_t(1)), ""}},
      {"5e-324", {ckNumber, std::bit_cast<double>(uint64_t(1)), ""}},
      {"2.2250738585072009e-308", {ckNumber, std::bit_cast<double>(uint64_t(0x000fffffffffffff)), ""}},
      {"1e-400", {ckNumber, 0, ""}},
      {"-0", {ckNumber, -0.0, ""}},
      {"-0.0", {ckNumber, -0.0, ""}},
      {"0.1", {ckNumber, std::bit_cast<double>(uint64_t(0x3fb999999999999a)), ""}},
      {"-.5e-3", {ckNumber, std::bit_cast<double>(uint64_t(0xbf40624dd2f1a9fc)), ""}},
      {"1.5e28", {ckNumber, std::bit_cast<double>(uint64_t(0x45c83bdac6ae9bc2)), ""}},
      {"123456789012345678901", {ckNumber, std::bit_cast<double>(uint64_t(0x441ac53a7e04bcda)), ""}},
      {"10000000000000000000", {ckNumber, 1e19, ""}},
      {"00000000000000000000000001.5", {ckNumber, 1.5, ""}},
      {"1E+05", {ckNumber, 100000, ""}},
      {"5  ", {ckNumber, 5, ""}},
      {"+.5", {ckNumber, 0.5, ""}},
      {"1e", {ckNumber, 1, ""}},
      {".", {ckNumber, 0, ""}},
      {"  5", {ckText, 0, "  5"}},
      {"1.2.3", {ckText, 0, "1.2.3"}},
      {"12abc", {ckText, 0, "12abc"}},
      {"1,234.5", {ckText, 0, "1,234.5"}},
      {"-", {ckText, 0, "-"}},
      {"0x10", {ckText, 0, "0x10"}},
      {"3/4/2001", {ckDateTime, 36954, ""}},
      {"12:15", {ckTime, std::bit_cast<double>(uint64_t(0x3fe0555555555555)), ""}},
      {"\xBB", {ckText, 0, "»"}},
      {"\x80 caf\xE9", {ckText, 0, "€ café"}},
      {"\x81\x8D", {ckText, 0, "\u0081\u008D"}},
      {"", {ckText, 0, ""}},
      {longText, {ckText, 0, longText.constData()}},
  };
  QByteArray bytes("V\tW\r\n");
  for (const auto& c : cases) bytes += c.Field + "\t|\r\n";
  ASSERT_EQ(Load(bytes), 0);
  ASSERT_EQ(s.RowCount(), int(std::size(cases)) + 1);
  for (int r = 1; r < s.RowCount(); ++r) {
    ExpectCell(1, r, cases[r - 1].Cell, cases[r - 1].Field.toStdString());
    EXPECT_EQ(s.Cells(2, r), QStringLiteral("|"));
  }
}

// Line ends of every kind, empty lines, the reader's own lines anywhere, the tagged layout, ragged
// lines and trailing empty lines.
TEST_P(SheetBytes, LinesTagsAndRaggedLines) {
  const QByteArray bytes("; summary\r\n;;about\r\n;@w\t10\t20\r\n\xBB\t\xBB" "A\tB\r\n"
                         "\xBB\t1\t2\n\n\tx\r;in the middle\r\n\xBB\t3\t4\t5\r\nz\t6\r\n\r\n\n\r");
  EXPECT_EQ(Load(bytes), prExcessFields | prMissingFields);
  // Comments are not kept: only header lines can count.
  EXPECT_EQ(other, QStringList({";;about", ";@w\t10\t20"}));
  ASSERT_EQ(s.ColCount(), 3);
  ASSERT_EQ(s.RowCount(), 5);
  EXPECT_EQ(s.Cells(0, 0), QStringLiteral("»"));
  EXPECT_EQ(s.Cells(1, 0), QStringLiteral("A"));
  EXPECT_EQ(s.Cells(2, 0), QStringLiteral("B"));
  EXPECT_TRUE(s.IsColTagged(1));
  EXPECT_FALSE(s.IsColTagged(2));
  const char* headers[] = {"»", "", "»", "z"};
  const bool tagged[] = {true, false, true, false};
  const TExpect cells[4][2] = {{{ckNumber, 1, ""}, {ckNumber, 2, ""}},
                               {{ckText, 0, "x"}, {ckText, 0, ""}},
                               {{ckNumber, 3, ""}, {ckNumber, 4, ""}},
                               {{ckNumber, 6, ""}, {ckText, 0, ""}}};
  for (int r = 1; r <= 4; ++r) {
    EXPECT_EQ(s.Cells(0, r), QString::fromUtf8(headers[r - 1])) << r;
    EXPECT_EQ(s.IsRowTagged(r), tagged[r - 1]) << r;
    for (int c = 1; c <= 2; ++c) ExpectCell(c, r, cells[r - 1][c - 1], "row " + std::to_string(r));
  }
  EXPECT_EQ(s.TaggedRowCount(), 2);
  EXPECT_EQ(s.TaggedColCount(), 1);
  EXPECT_TRUE(s.IsSaved());
}

// Comma text and a text without a names line come from bytes as from lines; a text without grid
// lines, or with one line and no names line, leaves the sheet as it was.
TEST_P(SheetBytes, CommaTextAndRefusals) {
  ASSERT_EQ(Load(QByteArray("a,b\r\n\"x,y\",1\n 2 ,\"q\"\"r\"\r3\n")), prMissingFields);
  ASSERT_EQ(s.ColCount(), 3);
  ASSERT_EQ(s.RowCount(), 4);
  EXPECT_EQ(s.Cells(2, 0), QStringLiteral("b"));
  ExpectCell(1, 1, {ckText, 0, "x,y"}, "quoted");
  ExpectCell(2, 1, {ckNumber, 1, ""}, "1");
  ExpectCell(1, 2, {ckNumber, 2, ""}, "blanks around");
  ExpectCell(2, 2, {ckText, 0, "q\"r"}, "doubled quote");
  ExpectCell(1, 3, {ckNumber, 3, ""}, "short line");
  ExpectCell(2, 3, {ckText, 0, ""}, "missing field");

  ASSERT_EQ(Load(QByteArray("1\t2\r\n3\t4"), false), 0);
  ASSERT_EQ(s.RowCount(), 3);
  EXPECT_EQ(s.Cells(1, 0), QStringLiteral("Var 1"));
  ExpectCell(2, 2, {ckNumber, 4, ""}, "no names line");

  for (const auto& [bytes, header, result] :
       {std::tuple{QByteArray(";;only a description\r\n\r\n"), true, prNoData}, {QByteArray(), true, prNoData},
        {QByteArray("; x\n1\t2\n\n"), false, prTooFewLines}}) {
    EXPECT_EQ(Load(bytes, header), result) << bytes.constData();
    EXPECT_EQ(s.RowCount(), 3);
    ExpectCell(2, 2, {ckNumber, 4, ""}, "unchanged");
  }
}

// Enough cells for the work to be shared among threads, with every line end, the reader's own
// lines and empty lines where the parts meet or not, and a text column: every cell in its place.
TEST_P(SheetBytes, SharedAmongThreadsEveryCellInPlace) {
  constexpr int kRows = 40000, kCols = 8;
  QByteArray bytes("V1\tV2\tV3\tV4\tV5\tV6\tV7\tText\r\n");
  const char* ends[] = {"\r\n", "\n", "\r"};
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c < kCols; ++c) bytes += QByteArray::number(r * 16 + c) + (c == 4 ? ".25" : "") + '\t';
    bytes += r % 7 == 0 ? QByteArray("t") + QByteArray::number(r) : QByteArray();
    bytes += ends[r % 3];
    if (r % 997 == 0) bytes += ";@h\t1\r\n";
    if (r % 1231 == 0) bytes += "\n";
  }
  ASSERT_GT(bytes.size(), SheetParallelBytes);
  EXPECT_EQ(Load(bytes), 0);
  // Of a kind's header lines only the topmost in each part can count, and only they are kept.
  EXPECT_GE(other.size(), 1);
  EXPECT_LE(other.size(), qsizetype(SheetMaxThreads));
  for (const QString& h : other) EXPECT_EQ(h, ";@h\t1");
  ASSERT_EQ(s.RowCount(), kRows + 1);
  ASSERT_EQ(s.ColCount(), kCols + 1);
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c < kCols; ++c) {
      double v = 0;
      ASSERT_TRUE(s.GetNumber(c, r, v)) << c << ' ' << r;
      ASSERT_EQ(v, r * 16 + c + (c == 4 ? 0.25 : 0)) << c << ' ' << r;
    }
    ASSERT_EQ(s.Cells(kCols, r), r % 7 == 0 ? QStringLiteral("t%1").arg(r) : QString()) << r;
  }
}

// A UTF-8 byte-order mark other programs put before the text is no part of the first name; the
// same bytes anywhere else are text.
TEST_P(SheetBytes, AByteOrderMarkBeforeTheTextIsSkipped) {
  const struct {
    QByteArray Bytes;
    const char* Name;
    const char* Cell;  // (1, 1)
  } cases[] = {
      {"\xEF\xBB\xBF" "A\tB\r\n1\t2\r\n", "A", nullptr},
      {"\xEF\xBB\xBF" "A,B\r\n1,2\r\n", "A", nullptr},
      {"\xEF\xBB\xBF" "\"A\",\"B\"\r\n\"x\r\ny\",2\r\n", "A", "x  y"},
      {"\xEF\xBB\xBF;;about\r\nA\tB\r\n1\t2\r\n", "A", nullptr},
      {"A\tB\r\n\xEF\xBB\xBFx\t2\r\n", "A", "\u00EF\u00BB\u00BFx"},
      {"\xEF\xBB" "A\tB\r\n1\t2\r\n", "\u00EF\u00BB" "A", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Bytes.toStdString());
    ASSERT_EQ(Load(c.Bytes), 0);
    ASSERT_EQ(s.ColCount(), 3);
    EXPECT_EQ(s.Cells(1, 0), QString::fromUtf8(c.Name));
    if (c.Cell) {
      EXPECT_EQ(s.Cells(1, 1), QString::fromUtf8(c.Cell));
    } else {
      ExpectCell(1, 1, {ckNumber, 1, ""}, "first value");
    }
  }
}

// A quoted comma field may hold line breaks, as the comma writer quotes them: the case goes on
// over the lines, its breaks kept in the cell as the sheet keeps them (blanks), and a line inside
// such a field that starts with ";" is no header line.
TEST_P(SheetBytes, QuotedCommaFieldsSpanLines) {
  const QByteArray bytes(
      "Name,\"No\r\nte\",N\r\n"
      "a,\"line one\r\nline two\",1\r\n"
      ";@h\t2\r\n"
      "b, \"x\ny\rz\" ,2\n"
      "c,\";not a header\r\n;@w\t9\",3\r\n"
      "d,\"\"\"quoted\"\"\r\n\r\n\",4\r\n"
      "\r\n"
      "e,f\"g,5\r\n");
  ASSERT_EQ(Load(bytes), 0);
  EXPECT_EQ(other, QStringList({";@h\t2"}));
  ASSERT_EQ(s.ColCount(), 4);
  ASSERT_EQ(s.RowCount(), 6);
  EXPECT_EQ(s.Cells(2, 0), QStringLiteral("No  te"));
  const char* notes[] = {"line one  line two", "x y z", ";not a header  ;@w 9", "\"quoted\"    ", "f\"g"};
  const char* names[] = {"a", "b", "c", "d", "e"};
  for (int r = 1; r <= 5; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(s.Cells(1, r), QString::fromLatin1(names[r - 1]));
    EXPECT_EQ(s.Cells(2, r), QString::fromLatin1(notes[r - 1]));
    ExpectCell(3, r, {ckNumber, double(r), ""}, "the number after the field");
  }
}

// Everything else reads line by line as before: a quote left open to the end of the text, and tab
// text, whatever quotes it holds.
TEST_P(SheetBytes, UnclosedQuotesAndTabTextReadByLines) {
  ASSERT_EQ(Load(QByteArray("A,B\r\n\"x,1\r\ny,2\r\n")), prMissingFields);
  ASSERT_EQ(s.RowCount(), 3);
  EXPECT_EQ(s.Cells(1, 1), QStringLiteral("x,1"));
  EXPECT_EQ(s.Cells(1, 2), QStringLiteral("y"));

  ASSERT_EQ(Load(QByteArray("A\tB\r\n\"x\t1\r\ny\"\t2\r\n")), 0);
  ASSERT_EQ(s.RowCount(), 3);
  EXPECT_EQ(s.Cells(1, 1), QStringLiteral("\"x"));
  EXPECT_EQ(s.Cells(1, 2), QStringLiteral("y\""));
}

// Enough comma text for the first reading to be shared among threads: fields of several lines at
// the places where the parts meet still make one case each.
TEST_P(SheetBytes, LargeCommaTextWithFieldsOfSeveralLines) {
  constexpr int kRows = 40000;
  QByteArray bytes("N,Note\r\n");
  for (int r = 1; r <= kRows; ++r) {
    bytes += QByteArray::number(r);
    bytes += r % 3 == 0 ? QByteArray(",\"a\r\nb\r\nc\"\r\n") : QByteArray(",\"plain text here and there\"\r\n");
  }
  ASSERT_GT(bytes.size(), SheetParallelBytes);
  ASSERT_EQ(Load(bytes), 0);
  ASSERT_EQ(s.RowCount(), kRows + 1);
  for (int r = 1; r <= kRows; ++r) {
    double v = 0;
    ASSERT_TRUE(s.GetNumber(1, r, v)) << r;
    ASSERT_EQ(v, r);
    ASSERT_EQ(s.Cells(2, r), r % 3 == 0 ? QStringLiteral("a  b  c") : QStringLiteral("plain text here and there")) << r;
  }
}

INSTANTIATE_TEST_SUITE_P(Blocks, SheetBytes, ::testing::Values(TSheetBytes::DefaultBlockBytes, 3));

using fuzz::TTinySplits;

// A few lines split into parts of a line or two among threads, filled side by side and saved a
// cell or a few at a time, in every layout: the same sheet, and the same lines, as the sizes the
// program uses give.
TEST(SheetSplits, TinySplitsGiveTheSameSheetAndLines) {
  TScopedFormatSettings fs{FixedFormatSettings()};
  const QByteArray bytes(
      ";;d\r\n\xBB\tA\t\xBB"
      "B\tC\r\n\xBB\t1\t2.5\tx\r\n"
      "\t3\t\ty\r\n;c\n\t5\t6\t\r\n\xBB\t7\t8\tz\r\n");
  auto loadAndSave = [&] {
    const TSheetBytes text(std::make_shared<TMemoryBytes>(bytes), 2);
    TPlainSheet s;
    EXPECT_EQ(s.LoadFromBytes(text, true), 0);
    QStringList out = fuzz::Snapshot(s) << text.OtherLines();
    for (const TFileFormat f : {ffTSVTextOnly, ffTSVTextTag, ffCSVTextOnly, ffCSVTextTag}) {
      s.SetSaveFormat(f);
      s.SaveToStrings(out);
      s.SetSelection(TGridRect{1, 0, 3, s.RowCount() - 1});
      out << s.CopySelection();
    }
    return out;
  };
  const QStringList usual = loadAndSave();
  ASSERT_EQ(usual.size(), 7 + 1 + 4 * 6);
  for (const qint64 piece : {1, 2, 5}) {
    const TTinySplits tiny(TSheetSplit{1, 1, piece});
    EXPECT_EQ(loadAndSave(), usual) << piece;
  }
}


// Texts stored by several threads at once, each part into its own run of the pool laid out before:
// texts of every length parity, plain and with characters beyond ASCII (the euro sign, an umlaut),
// case headers, dates, numbers and empty fields, in a part a thread. Every cell holds what its
// line gave, as the load on one thread gives it.
TEST(SheetSplits, TextsStoredSideBySideKeepTheirCells) {
  TScopedFormatSettings fs{FixedFormatSettings()};
  constexpr int kCases = 60;
  auto narrow = [](int r) { return QString(r % 5 + 1, QChar(u'a' + r % 26)) + QString::number(r); };
  auto beyond = [](int r) { return QString(r % 4 + 1, QChar(u'\u20AC')) + QStringLiteral("\u00E4") + QString::number(r); };
  QStringList lines{QString(QChar(TagMarker)) + QStringLiteral("\tA\tB\tC\tD")};
  for (int r = 1; r <= kCases; ++r) {
    const QString header = r % 3 == 0 ? QString() : QStringLiteral("case ") + QString::number(r);
    const QString c = r % 4 == 0 ? QStringLiteral("3/4/2001") : QStringLiteral("t") + QString::number(r);
    const QString d = r % 5 == 0 ? QString() : (r % 2 ? beyond(r) : narrow(r * 7));
    lines << header + QLatin1Char('\t') + (r % 2 ? narrow(r) : beyond(r)) + QLatin1Char('\t') + QString::number(r) +
                 QLatin1Char('\t') + c + QLatin1Char('\t') + d;
  }
  auto check = [&](TPlainSheet& s, const char* What) {
    ASSERT_EQ(s.RowCount(), kCases + 1) << What;
    for (int r = 1; r <= kCases; ++r) {
      EXPECT_EQ(s.Cells(0, r), r % 3 == 0 ? QString() : QStringLiteral("case ") + QString::number(r)) << What << r;
      EXPECT_EQ(s.Cells(1, r), r % 2 ? narrow(r) : beyond(r)) << What << r;
      double v = 0;
      EXPECT_TRUE(s.GetNumber(2, r, v) && v == r) << What << r;
      EXPECT_EQ(s.GetCellKind(3, r), r % 4 == 0 ? ckDateTime : ckText) << What << r;
      if (r % 4) {
        EXPECT_EQ(s.Cells(3, r), QStringLiteral("t") + QString::number(r)) << What << r;
      }
      EXPECT_EQ(s.Cells(4, r), r % 5 == 0 ? QString() : (r % 2 ? beyond(r) : narrow(r * 7))) << What << r;
    }
  };
  TPlainSheet usual;
  ASSERT_EQ(usual.LoadFromStrings(lines, true), 0);
  check(usual, "on one thread");
  const TTinySplits tiny(TSheetSplit{1, 1, 65536});
  TPlainSheet s;
  ASSERT_EQ(s.LoadFromStrings(lines, true), 0);
  check(s, "side by side");
  EXPECT_EQ(fuzz::Snapshot(s), fuzz::Snapshot(usual));
  EXPECT_EQ(s.SheetCells().Texts().CheckInvariants(), QString());
}

// Comma text split into parts at every place the padding before it moves the part ends to, read on
// threads: the values its rules give, and the same sheet as the text read in one part and as its
// lines (records) read from strings. Quoted fields that hold line breaks make records of several
// lines, and the parts then start at record starts.
TEST(SheetSplits, CommaTextInPartsAsInOne) {
  TScopedFormatSettings fs{FixedFormatSettings()};
  struct TCell {
    int Col, Row;
    TExpect Is;
  };
  const double quarterPast12 = std::bit_cast<double>(uint64_t(0x3fe0555555555555));
  const struct {
    const char* What;
    QByteArray Bytes;
    bool Header;
    TPasteResult Result;
    int Cols, Rows;
    const char* Tags;  // per column, then per row: T tagged
    std::vector<TCell> Cells;
  } cases[] = {
      {"quoted commas, doubled quotes, own lines between, ragged",
       "Name,\"N,o\",When\r\n"
       "a,\"x,y\",3/4/2001\r\n"
       ";@h\t2\r\n"
       "b,\"q\"\"r\"\"\",12:15\r\n"
       "; a comment\r\n"
       "  c , 2.5 ,\r\n"
       "d,1,2,3\r\n",
       true, prExcessFields | prMissingFields, 4, 5, "----|-----",
       {{1, 0, {ckText, 0, "Name"}}, {2, 0, {ckText, 0, "N,o"}}, {3, 0, {ckText, 0, "When"}},
        {1, 1, {ckText, 0, "a"}}, {2, 1, {ckText, 0, "x,y"}}, {3, 1, {ckDateTime, 36954, ""}},
        {2, 2, {ckText, 0, "q\"r\""}}, {3, 2, {ckTime, quarterPast12, ""}},
        {1, 3, {ckText, 0, "c"}}, {2, 3, {ckNumber, 2.5, ""}}, {3, 3, {ckText, 0, ""}},
        {1, 4, {ckText, 0, "d"}}, {2, 4, {ckNumber, 1, ""}}, {3, 4, {ckNumber, 2, ""}}}},
      {"CR, LF and CR LF inside quotes",
       "N,Note\r\n"
       "1,\"a\rb\"\r\n"
       "2,\"c\nd\"\n"
       "3,\"e\r\nf\"\r"
       "4,\"\"\"g\"\"\r\n\"\r\n"
       ";@w\t1\t2\r\n"
       "5, \"h,\r\n;i\" ,x\r\n"
       "6\r\n",
       true, prExcessFields | prMissingFields, 3, 7, "---|-------",
       {{1, 1, {ckNumber, 1, ""}}, {2, 1, {ckText, 0, "a b"}}, {2, 2, {ckText, 0, "c d"}},
        {2, 3, {ckText, 0, "e  f"}}, {2, 4, {ckText, 0, "\"g\"  "}}, {1, 5, {ckNumber, 5, ""}},
        {2, 5, {ckText, 0, "h,  ;i"}}, {1, 6, {ckNumber, 6, ""}}, {2, 6, {ckText, 0, ""}}}},
      {"a quote left open to the end",
       "A,B\r\n"
       "1,\"x,1\r\n"
       "2,\"y\"\r\n"
       "\"z,4\r\n",
       true, prMissingFields, 3, 4, "---|----",
       {{1, 1, {ckNumber, 1, ""}}, {2, 1, {ckText, 0, "x,1"}}, {1, 2, {ckNumber, 2, ""}},
        {2, 2, {ckText, 0, "y"}}, {1, 3, {ckText, 0, "z,4"}}, {2, 3, {ckText, 0, ""}}}},
      {"tagged names and cases",
       "\xBB,\xBB" "A,B,\"\xBB" "C\"\r\n"
       "\xBB,1,x,\r\n"
       ",2,\"p\r\nq\",3\r\n"
       "z,4,5,6,7\r\n",
       true, prExcessFields | prMissingFields, 4, 4, "-T-T|-T--",
       {{0, 0, {ckText, 0, "»"}}, {1, 0, {ckText, 0, "A"}}, {2, 0, {ckText, 0, "B"}}, {3, 0, {ckText, 0, "C"}},
        {0, 1, {ckText, 0, "»"}}, {1, 1, {ckNumber, 1, ""}}, {2, 1, {ckText, 0, "x"}}, {3, 1, {ckText, 0, ""}},
        {0, 2, {ckText, 0, ""}}, {2, 2, {ckText, 0, "p  q"}}, {3, 2, {ckNumber, 3, ""}},
        {0, 3, {ckText, 0, "z"}}, {1, 3, {ckNumber, 4, ""}}, {3, 3, {ckNumber, 6, ""}}}},
      {"no names line",
       "1,\"a\nb\"\r\n"
       "2,c\r\n",
       false, 0, 3, 3, "---|---",
       {{1, 0, {ckText, 0, "Var 1"}}, {1, 1, {ckNumber, 1, ""}}, {2, 1, {ckText, 0, "a b"}},
        {1, 2, {ckNumber, 2, ""}}, {2, 2, {ckText, 0, "c"}}}},
  };
  struct TLoaded {
    QStringList State;
    TPasteResult Result;
  };
  auto load = [](TPlainSheet& s, const QByteArray& Bytes, qsizetype Block, bool Header) {
    const TSheetBytes text(std::make_shared<TMemoryBytes>(Bytes), Block);
    const TPasteResult r = s.LoadFromBytes(text, Header);
    return TLoaded{fuzz::Snapshot(s) << text.OtherLines(), r};
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TPlainSheet one;
    one.SetDefColNamePrefix(QStringLiteral("Var"));
    const TLoaded inOne = load(one, c.Bytes, TSheetBytes::DefaultBlockBytes, c.Header);
    // The reader of lines takes the grid text without the reader's own lines.
    QStringList lines = SplitSheetText(DecodeWin1252(c.Bytes));
    lines.removeIf([](const QString& l) { return l.isEmpty() || l.startsWith(QLatin1Char(';')); });
    TPlainSheet fromLines;
    fromLines.SetDefColNamePrefix(QStringLiteral("Var"));
    EXPECT_EQ(fromLines.LoadFromStrings(lines, c.Header), c.Result);
    EXPECT_EQ(inOne.Result, c.Result);
    EXPECT_EQ(inOne.State.mid(0, fuzz::Snapshot(fromLines).size()), fuzz::Snapshot(fromLines));
    const TTinySplits tiny(TSheetSplit{1, 1, 65536});
    for (const qsizetype block : {TSheetBytes::DefaultBlockBytes, qsizetype(3)}) {
      // In blocks of three bytes, the padding moves the part ends over a third of the text.
      const int pads = block == 3 ? int(c.Bytes.size() / 3) : 0;
      for (int pad = 0; pad <= pads; ++pad) {
        SCOPED_TRACE(testing::Message() << "block " << block << ", padding " << pad);
        // A comment before the text moves every part end by its size.
        const QByteArray bytes = (pad ? ";" + QByteArray(pad - 1, '-') + "\n" : QByteArray()) + c.Bytes;
        TPlainSheet s;
        s.SetDefColNamePrefix(QStringLiteral("Var"));
        const TLoaded parts = load(s, bytes, block, c.Header);
        ASSERT_EQ(parts.State, inOne.State);
        ASSERT_EQ(parts.Result, c.Result);
        if (pad > 0 || block != TSheetBytes::DefaultBlockBytes) continue;
        ASSERT_EQ(s.ColCount(), c.Cols);
        ASSERT_EQ(s.RowCount(), c.Rows);
        QString tags;
        for (int col = 0; col < s.ColCount(); ++col) tags += s.IsColTagged(col) ? 'T' : '-';
        tags += '|';
        for (int r = 0; r < s.RowCount(); ++r) tags += s.IsRowTagged(r) ? 'T' : '-';
        EXPECT_EQ(tags, QLatin1String(c.Tags));
        for (const TCell& cell : c.Cells) {
          SCOPED_TRACE(testing::Message() << "cell " << cell.Col << ", " << cell.Row);
          // Names and case headers are texts of no kind.
          if (cell.Col > 0 && cell.Row > 0) {
            ASSERT_EQ(s.GetCellKind(cell.Col, cell.Row), cell.Is.Kind);
          }
          double v = 0;
          if (cell.Is.Kind == ckText) {
            EXPECT_EQ(s.Cells(cell.Col, cell.Row), QString::fromUtf8(cell.Is.Text));
          } else {
            EXPECT_TRUE(s.GetValue(cell.Col, cell.Row, cell.Is.Kind, v) && Bits(v) == Bits(cell.Is.Value)) << v;
          }
        }
      }
    }
  }
}


// Bytes that become Later's (of the same size) once the first readings are over.
class TRewrittenBytes final : public TByteSource {
 public:
  TRewrittenBytes(QByteArray AFirst, QByteArray ALater) : FFirst(std::move(AFirst)), FLater(std::move(ALater)) {}
  qint64 Size() const override { return FFirst.size(); }
  qint64 ReadAt(qint64 Pos, char* To, qint64 Max) const override {
    const qint64 n = std::clamp<qint64>(Size() - Pos, 0, Max);
    std::memcpy(To, (Rewritten ? FLater : FFirst).constData() + Pos, size_t(n));
    return n;
  }
  bool Rewritten = false;

 private:
  QByteArray FFirst, FLater;
};

// Comma text read by records in parts and written to between the readings, so that a part holds
// other records than the first reading found (a line more, or a quoted field that now closes well
// formed over two lines): refused, the sheet as it was.
TEST(SheetSplits, CommaRecordsChangedBetweenReadingsAreRefused) {
  TScopedFormatSettings fs{FixedFormatSettings()};
  const QByteArray first("N,Note\r\n1,\"a\r\nb\"\r\n2,c\r\n3,d\r\n4,e\r\n5,f\r\n");
  for (const QByteArray& later : {QByteArray("N,Note\r\n1,\"a\r\nb\"\r\n2,c\r\n3\nd\r\n4,e\r\n5,f\r\n"),
                                  QByteArray("N,Note\r\n1,\"a\r\nb\"\r\n2,c\r\n3,\"d\r\n4\"\r\n5,f\r\n")}) {
    SCOPED_TRACE(later.toStdString());
    ASSERT_EQ(later.size(), first.size());
    const TTinySplits tiny(TSheetSplit{1, 1, 65536});
    const auto shared = std::make_shared<TRewrittenBytes>(first, later);
    TRewrittenBytes& source = *shared;
    const TSheetBytes text(shared, 4);
    TPlainSheet s;
    s.NewSheet(2, 2);
    s.SetCell(1, 1, QStringLiteral("before"));
    const QStringList before = fuzz::Snapshot(s);
    source.Rewritten = true;
    try {
      s.LoadFromBytes(text, true);
      ADD_FAILURE() << "loaded";
    } catch (const ESheetReadFailed& e) {
      EXPECT_EQ(e.Reason(), QStringLiteral("The file changed while it was read."));
    }
    EXPECT_EQ(fuzz::Snapshot(s), before);
  }
}

}  // namespace
