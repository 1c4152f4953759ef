// The sheet's text layouts, ranges as text and pasted text, on the model with no window.
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <thread>

#include "common/TestEnv.h"
#include "components/PlainSheet.h"
#include "platform/DateTimeUtil.h"
#include "platform/Locale.h"
#include "platform/TextCodec.h"

namespace {

const QString M{QChar(TagMarker)};
using A3 = std::array<int, 3>;

using testenv::L;

// What the data window hands back to the sheet after reading a file: it drops empty lines and
// takes lines starting with ";" as its own header lines.
QStringList AsReadByDataWindow(const QStringList& lines) {
  QStringList out;
  for (const QString& l : lines)
    if (!l.isEmpty() && !l.startsWith(QLatin1Char(';'))) out << l;
  return out;
}

class SheetText : public ::testing::Test {
 protected:
  void SetUp() override {
    s.SetDefColNamePrefix(QStringLiteral("Var"));
    s.NewSheet(3, 4);
    s.OnSheetSizeChanged = [this](int c, int r, TSizeChangeType t) { size.push_back({c, r, int(t)}); };
    s.OnColRowTagsChanged = [this](int c, int r, bool b) { tags.push_back({c, r, int(b)}); };
  }
  void FillMixed() { FillMixedSheet(s); }
  QStringList Save(TFileFormat f) {
    s.SetSaveFormat(f);
    QStringList out;
    s.SaveToStrings(out);
    return out;
  }
  TScopedFormatSettings fs{FixedFormatSettings()};
  TPlainSheet s;
  std::vector<A3> size, tags;
};

TEST_F(SheetText, CountFields) {
  EXPECT_EQ(s.CountFields(QString(), QLatin1Char('\t')), 1);
  EXPECT_EQ(s.CountFields(QStringLiteral("a\tb"), QLatin1Char('\t')), 2);
  EXPECT_EQ(s.CountFields(QStringLiteral("\t"), QLatin1Char('\t')), 2);
  EXPECT_EQ(s.CountFields(QStringLiteral("a,b,c"), QLatin1Char(',')), 3);
}

TEST_F(SheetText, TabLayoutsRoundTripByteForByte) {
  FillMixed();
  const QStringList plain = Save(ffTSVTextOnly);
  EXPECT_EQ(plain, L({"Sample name\tSiO2\tDate", "A 1\t52.1\t3/4/2001 2:30:00 PM", "\t1E-5\t12:15:00 PM",
                      "say \"hi\"\t-0.0001\tx,y", "B\t123456789.123457\t"}));
  EXPECT_TRUE(s.IsSaved());
  const QStringList tagged = Save(ffTSVTextTag);
  EXPECT_EQ(tagged[0], M + "\tSample name\t" + M + "SiO2\tDate");
  EXPECT_EQ(tagged[2], M + "\t\t1E-5\t12:15:00 PM");
  EXPECT_EQ(tagged[1], QStringLiteral("\tA 1\t52.1\t3/4/2001 2:30:00 PM"));
  for (const QStringList& lines : {plain, tagged}) {
    TPlainSheet t;
    tags.clear();
    t.OnColRowTagsChanged = [this](int c, int r, bool b) { tags.push_back({c, r, int(b)}); };
    t.SetSaved(false);
    EXPECT_EQ(t.LoadFromStrings(lines, true), 0);
    EXPECT_TRUE(t.IsSaved());
    EXPECT_EQ(tags, (std::vector<A3>{{-1, -1, 1}, {-1, -1, 0}}));
    EXPECT_EQ(t.GetCellKind(3, 1), ckDateTime);
    EXPECT_EQ(t.GetCellKind(3, 2), ckTime);
    t.SetSaveFormat(lines == tagged ? ffTSVTextTag : ffTSVTextOnly);
    QStringList again;
    t.SaveToStrings(again);
    EXPECT_EQ(again, lines);
    if (lines == tagged) {
      EXPECT_TRUE(t.IsRowTagged(2));
      EXPECT_TRUE(t.IsColTagged(2));
      EXPECT_EQ(t.GetColName(2), QStringLiteral("SiO2"));
      EXPECT_EQ(t.TaggedRowCount(), 1);
      EXPECT_EQ(t.TaggedColCount(), 1);
      EXPECT_EQ(t.Cells(0, 0), M);
    }
  }
}

TEST_F(SheetText, CommaLayoutsRoundTripByteForByte) {
  FillMixed();
  const QStringList plain = Save(ffCSVTextOnly);
  EXPECT_EQ(plain, L({"\"Sample name\",SiO2,Date", "\"A 1\",52.1,\"3/4/2001 2:30:00 PM\"",
                      ",1E-5,\"12:15:00 PM\"", "\"say \"\"hi\"\"\",-0.0001,\"x,y\"", "B,123456789.123457,\"\""}));
  const QStringList tagged = Save(ffCSVTextTag);
  EXPECT_EQ(tagged[0], M + ",\"Sample name\"," + M + "SiO2,Date");
  EXPECT_EQ(tagged[2], M + ",,1E-5,\"12:15:00 PM\"");
  for (const QStringList& lines : {plain, tagged}) {
    TPlainSheet t;
    EXPECT_EQ(t.LoadFromStrings(lines, true), 0);
    t.SetSaveFormat(lines == tagged ? ffCSVTextTag : ffCSVTextOnly);
    QStringList again;
    t.SaveToStrings(again);
    EXPECT_EQ(again, lines);
    EXPECT_EQ(t.Cells(1, 3), QStringLiteral("say \"hi\""));
    EXPECT_EQ(t.GetColName(1), QStringLiteral("Sample name"));
  }
  // one column: an empty cell is written as two double quotes
  s.NewSheet(1, 2);
  s.SetColName(1, QStringLiteral("a b"));
  s.SetCell(1, 2, QStringLiteral("5"));
  EXPECT_EQ(Save(ffCSVTextOnly), L({"\"a b\"", "\"\"", "5"}));
}

TEST_F(SheetText, LayoutDetectionAndRefusals) {
  struct C {
    QStringList lines;
    bool header;
    TPasteResult result;
    int cols, rows;
  };
  const C cases[] = {
      {L({"a"}), true, 0, 1, 1},
      {L({"a\tb\tc"}), true, 0, 3, 1},
      {L({"\"a b\"", "\"x y\""}), true, 0, 1, 1},     // a quote without comma: comma text
      {L({"a,b,", "1,2,", "3,4,5"}), true, prMissingFields, 3, 2},
      {L({"»,a,b", "»,1,2"}), true, 0, 2, 1},
      {L({"»\ta", "»\t1", "x\t2"}), true, 0, 1, 2},
      {L({"1\t2", "3\t4\t5"}), false, prExcessFields, 2, 2},
  };
  for (const auto& c : cases) {
    TPlainSheet t;
    EXPECT_EQ(t.LoadFromStrings(c.lines, c.header), c.result) << c.lines.join('|').toStdString();
    EXPECT_EQ(t.ColCount() - 1, c.cols) << c.lines.join('|').toStdString();
    EXPECT_EQ(t.RowCount() - 1, c.rows) << c.lines.join('|').toStdString();
  }
  TPlainSheet t;
  t.LoadFromStrings(L({"»\ta", "»\t1", "x\t2"}), true);
  EXPECT_EQ(t.Cells(0, 2), QStringLiteral("x"));  // kept, but counts as untagged
  EXPECT_EQ(t.TaggedRowCount(), 1);
  EXPECT_EQ(t.Cells(1, 2), QStringLiteral("2.000"));
  t.LoadFromStrings(L({"a,b,", "1,2,"}), true);
  EXPECT_EQ(t.GetColName(3), QStringLiteral(" 3"));  // no prefix set on this grid
  EXPECT_EQ(t.Cells(3, 1), QString());
  // refusals leave the sheet as it was
  FillMixed();
  size.clear();
  EXPECT_EQ(s.LoadFromStrings({}, true), prNoData);
  EXPECT_EQ(s.LoadFromStrings(L({"1\t2"}), false), prTooFewLines);
  EXPECT_TRUE(size.empty());
  EXPECT_EQ(s.GetColName(1), QStringLiteral("Sample name"));
  // HasHeader False: the first line is the first case
  EXPECT_EQ(s.LoadFromStrings(L({"1\t2", "3\t4"}), false), 0);
  EXPECT_EQ(s.GetColName(2), QStringLiteral("Var 2"));
  EXPECT_EQ(s.Cells(2, 1), QStringLiteral("2.000"));
}

// Mended: text of any size is handed to the loader; more variables than a sheet holds are
// refused with the reason, which the data window reports, the sheet unchanged.
TEST_F(SheetText, OversizedTextIsRefused) {
  FillMixed();
  for (const QChar sep : {QLatin1Char('\t'), QLatin1Char(',')}) {
    const QStringList wide{QString(MaxSheetCols + 10, sep)};
    try {
      s.LoadFromStrings(wide, true);
      ADD_FAILURE() << "not refused";
    } catch (const ESheetTooLarge& e) {
      EXPECT_EQ(e.Reason(), QStringLiteral("Its first line has 65547 fields; a sheet holds at most 65536 variables."));
    }
  }
  EXPECT_EQ(s.ColCount(), 4);
  EXPECT_EQ(s.GetColName(1), QStringLiteral("Sample name"));
  // lines with more fields than the names line are cut to it
  QStringList excess = L({"a\tb"});
  excess << QString(200000, QLatin1Char('\t'));
  EXPECT_EQ(s.LoadFromStrings(excess, true), prExcessFields);
  EXPECT_EQ(s.ColCount(), 3);
}

TEST_F(SheetText, SaveFormatSetsTheCorner) {
  s.SetSaveFormat(ffCSVTextTag);
  EXPECT_EQ(s.Cells(0, 0), M);
  s.SetSaveFormat(ffTSVTextOnly);
  EXPECT_EQ(s.Cells(0, 0), QString());
  s.SetSaveFormat(ffTSVTextTag);
  s.NewSheet(1, 1);
  EXPECT_EQ(s.Cells(0, 0), QString());
  QStringList out;
  s.SaveToStrings(out);  // the data window sets SaveFormat right before saving
  EXPECT_EQ(out, L({"\tVar 1", "\t"}));
}

// Mended: a plain layout that would lose a case when read back is written so that it survives.
TEST_F(SheetText, PlainLayoutsKeepEveryCase) {
  auto roundTrip = [&](TFileFormat f) {
    const QStringList lines = AsReadByDataWindow(Save(f));
    TPlainSheet t;
    t.LoadFromStrings(lines, true);
    QStringList values;
    for (int r = 1; r < t.RowCount(); ++r) values << t.GetValueText(1, r);
    return std::make_pair(t.GetColName(1), values);
  };
  // one column with an empty case, and a first value starting with ";"
  s.NewSheet(1, 3);
  s.SetColName(1, QStringLiteral("Fe,Mg"));
  s.SetCell(1, 1, QStringLiteral("1"));
  s.SetCell(1, 3, QStringLiteral(";note"));
  const auto want = std::make_pair(QStringLiteral("Fe,Mg"), L({"1", "", ";note"}));
  for (TFileFormat f : {ffTSVTextOnly, ffCSVTextOnly, ffTSVTextTag, ffCSVTextTag}) EXPECT_EQ(roundTrip(f), want) << f;
  EXPECT_EQ(Save(ffTSVTextOnly)[0], M + "\tFe,Mg");  // written in the tagged layout
  // several columns: only a leading ";" is at risk
  s.NewSheet(2, 2);
  s.SetCell(1, 2, QStringLiteral(";x"));
  s.SetCell(2, 2, QStringLiteral("7"));
  EXPECT_EQ(Save(ffCSVTextOnly), L({"\"Var 1\",\"Var 2\"", ",\"\"", "\";x\",7"}));
  EXPECT_EQ(roundTrip(ffTSVTextOnly).second, L({"", ";x"}));
  EXPECT_EQ(roundTrip(ffCSVTextOnly).second, L({"", ";x"}));
  // a sheet without such values keeps the plain layout
  s.SetCell(1, 2, QStringLiteral("x"));
  EXPECT_EQ(Save(ffTSVTextOnly), L({"Var 1\tVar 2", "\t", "x\t7"}));
  // the tagged layout that keeps the cases holds no tags or system-set marks
  s.NewSheet(1, 3);
  s.SetColName(1, QStringLiteral("Fe,Mg"));
  s.SetCell(1, 1, QStringLiteral("1"));
  s.TagCol(1);
  s.TagRow(1);
  s.TagRow(2);
  EXPECT_EQ(Save(ffTSVTextOnly), L({"\u00bb\tFe,Mg", "\t1", "\t", "\t"}));
  TPlainSheet t;
  t.LoadFromStrings(AsReadByDataWindow(Save(ffTSVTextOnly)), true);
  EXPECT_EQ(t.RowCount(), 4);
  EXPECT_EQ(t.TaggedRowCount(), 0);
  EXPECT_EQ(t.TaggedColCount(), 0);
  EXPECT_EQ(t.GetColName(1), QStringLiteral("Fe,Mg"));
}

// Mended: a case whose case-header text starts with ";" (read from a tagged CSV file) was written
// in the tagged tab layout as a line starting with ";", which reads as a comment: the case was
// lost. Every layout keeps both cases and the tag.
TEST_F(SheetText, CaseHeaderTextStartingWithASemicolonKeepsItsCase) {
  ASSERT_EQ(s.LoadFromStrings({M + ",A,B", "\";x\",1,2", M + ",3,4"}, true) &
                (prNoData | prTooFewLines | prNoColumns | prBadRange),
            0);
  ASSERT_EQ(s.RowCount(), 3);
  ASSERT_EQ(s.Cells(0, 1), QStringLiteral(";x"));
  for (TFileFormat f : {ffTSVTextTag, ffCSVTextTag, ffTSVTextOnly, ffCSVTextOnly}) {
    SCOPED_TRACE(f);
    TPlainSheet t;
    t.LoadFromStrings(AsReadByDataWindow(Save(f)), true);
    ASSERT_EQ(t.RowCount(), 3);
    EXPECT_EQ(t.GetValueText(1, 1), QStringLiteral("1"));
    EXPECT_EQ(t.GetValueText(2, 2), QStringLiteral("4"));
    const bool tagged = f == ffTSVTextTag || f == ffCSVTextTag;
    EXPECT_EQ(t.IsRowTagged(1), false);
    EXPECT_EQ(t.IsRowTagged(2), tagged);
  }
  EXPECT_EQ(Save(ffTSVTextTag).value(1), QStringLiteral("\t1\t2"));
}

// Loaded fields become the kinds and values a typed text does, whether a number is read the
// quick way or not.
TEST_F(SheetText, LoadedFieldsTakeTheirKinds) {
  struct Case {
    const char* field;
    TCellKind kind;
    const char* shown;
    const char* value;
  };
  const Case cases[] = {
      {"1.5", ckNumber, "1.500", "1.5"},      {"1.5 ", ckNumber, "1.500", "1.5"},
      {"+2", ckNumber, "2.000", "2"},         {"-.5e-3", ckNumber, "-0.001", "-0.0005"},
      {"007", ckNumber, "7.000", "7"},        {"12:15", ckTime, "12:15:00 PM", "12:15:00 PM"},
      {"1.5x", ckText, "1.5x", "1.5x"},       {"-", ckText, "-", "-"},
      {"x\u0101y", ckText, "x?y", "x?y"},    {"", ckText, "", ""},
  };
  for (const bool csv : {false, true}) {
    QStringList lines{csv ? QStringLiteral("V,W") : QStringLiteral("V\tW")};
    for (const Case& c : cases)
      lines << QString::fromUtf8(c.field) + (csv ? QStringLiteral(",z") : QStringLiteral("\tz"));
    ASSERT_EQ(s.LoadFromStrings(lines, true), 0) << csv;
    for (int r = 1; r <= int(std::size(cases)); ++r) {
      const Case& c = cases[r - 1];
      // comma text drops the blanks around a field
      EXPECT_EQ(s.GetCellKind(1, r), c.kind) << c.field << csv;
      EXPECT_EQ(s.Cells(1, r), QString::fromUtf8(c.shown)) << c.field << csv;
      EXPECT_EQ(s.GetValueText(1, r), QString::fromUtf8(c.value)) << c.field << csv;
      EXPECT_EQ(s.Cells(2, r), QStringLiteral("z"));
    }
    EXPECT_TRUE(s.IsSaved());
  }
  // a one-column sheet of numbers keeps the plain layout
  s.LoadFromStrings(L({"V", "1", "2.5"}), true);
  EXPECT_EQ(Save(ffTSVTextOnly), L({"V", "1", "2.5"}));
}

// The largest values are written with 15 digits, which for the largest double rounds past it:
// each reopens as a number, the largest one as the nearest finite value, in every layout.
TEST_F(SheetText, ExtremeValuesReopenAsValues) {
  const double big = std::numeric_limits<double>::max();
  const double values[] = {big, -big, std::numeric_limits<double>::denorm_min(), 1.7976931348623e308};
  s.NewSheet(1, int(std::size(values)));
  for (int r = 1; r <= int(std::size(values)); ++r) s.PutNumber(1, r, values[r - 1]);
  EXPECT_EQ(s.GetValueText(1, 1), QStringLiteral("1.79769313486232E308"));
  for (const TFileFormat f : {ffTSVTextOnly, ffTSVTextTag, ffCSVTextOnly, ffCSVTextTag}) {
    TPlainSheet t;
    ASSERT_EQ(t.LoadFromStrings(Save(f), true), 0) << int(f);
    for (int r = 1; r <= int(std::size(values)); ++r) {
      double v = 0;
      EXPECT_TRUE(t.GetNumber(1, r, v)) << int(f) << " row " << r;
      EXPECT_EQ(v, values[r - 1]) << int(f) << " row " << r;
    }
  }
  // past the largest double's own text a number still overflows and stays text
  s.SetCell(1, 1, QStringLiteral("1.79769313486233E308"));
  EXPECT_EQ(s.GetCellKind(1, 1), ckText);
  s.SetCell(1, 1, QStringLiteral("-1.79769313486232e+308"));
  double v = 0;
  EXPECT_TRUE(s.GetNumber(1, 1, v));
  EXPECT_EQ(v, -big);
}

// A sheet large enough to have its lines made side by side: every line in its place.
TEST_F(SheetText, ManyCasesKeepTheirOrderAsText) {
  constexpr int kCases = 100000;
  s.NewSheet(2, kCases);
  for (int r = 1; r <= kCases; ++r) {
    s.PutNumber(1, r, r);
    s.PutNumber(2, r, -0.5 * r);
  }
  s.SetCell(2, 777, QStringLiteral("gap"));
  s.HideRow(5);
  QStringList out;
  TGridRect all{1, 0, 2, kCases};
  s.RangeToStrings(out, all, 0);
  ASSERT_EQ(out.size(), kCases);  // the names, and every case but the hidden one
  EXPECT_EQ(out[0], QStringLiteral("Var 1\tVar 2"));
  EXPECT_EQ(out[1], QStringLiteral("1\t-0.5"));
  EXPECT_EQ(out[4], QStringLiteral("4\t-2"));
  EXPECT_EQ(out[5], QStringLiteral("6\t-3"));
  EXPECT_EQ(out[776], QStringLiteral("777\tgap"));
  EXPECT_EQ(out[kCases - 1], QStringLiteral("100000\t-50000"));
  int wrong = 0;
  for (int k = 1; k < kCases; ++k) {
    const int r = k < 5 ? k : k + 1;
    if (r != 777 && out[k] != QString::number(r) + QLatin1Char('\t') + QString::number(-0.5 * r)) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
  // and read back the same way: numbers, the text and an empty case where they were
  s.SetCell(1, 9, QString());
  s.SetColNumberFormat(2, TNumFormat{ffFixed, 15, 1});
  QStringList saved = Save(ffTSVTextTag);
  saved[3] = QStringLiteral("\t3\t-1.5\textra");
  TPlainSheet t;
  EXPECT_EQ(t.LoadFromStrings(saved, true), prExcessFields);
  EXPECT_EQ(t.RowCount(), kCases + 1);
  EXPECT_EQ(t.Cells(1, 9), QString());
  EXPECT_EQ(t.GetCellKind(1, 9), ckText);
  EXPECT_EQ(t.Cells(2, 777), QStringLiteral("gap"));
  EXPECT_EQ(t.Cells(2, 3), QStringLiteral("-1.500"));  // under the default format
  EXPECT_EQ(t.Cells(1, kCases), QStringLiteral("100000.000"));
  saved[3] = QStringLiteral("\t3\t-1.5");
  t.SetSaveFormat(ffTSVTextTag);
  QStringList again;
  t.SaveToStrings(again);
  EXPECT_EQ(again, saved);
}

// The tab-line load splits its lines among threads from SheetParallelCells cells on. Case counts
// that leave a remainder for 2, 3 and 4 threads, just under and just over that size: every case
// line lands in its own row, the last ones too.
TEST(SheetTextLoad, EveryLineLandsWhateverTheThreadSplit) {
  constexpr int kCols = 4;
  static_assert(SheetParallelCells % kCols == 0);
  for (const int cases : {int(SheetParallelCells / kCols) - 7, int(SheetParallelCells / kCols) + 5}) {
    SCOPED_TRACE(cases);
    ASSERT_EQ(cases % 12, 1);
    QStringList lines;
    lines.reserve(cases + 1);
    lines << QStringLiteral("a\tb\tc\td");
    for (int r = 1; r <= cases; ++r) {
      QString line;
      for (int c = 1; c <= kCols; ++c) {
        if (c > 1) line += QLatin1Char('\t');
        line += QString::number(r * 10 + c);
      }
      lines << line;
    }
    TPlainSheet t;
    EXPECT_EQ(t.LoadFromStrings(lines, true), 0);
    ASSERT_EQ(t.RowCount(), cases + 1);
    int wrong = 0;
    for (int r = 1; r <= cases; ++r)
      for (int c = 1; c <= kCols; ++c) {
        double v = 0;
        if (!t.GetNumber(c, r, v) || v != r * 10 + c) ++wrong;
      }
    EXPECT_EQ(wrong, 0);
    double last = 0;
    EXPECT_TRUE(t.GetNumber(kCols, cases, last));
    EXPECT_EQ(last, cases * 10 + kCols);
  }
}

// Under an address-space limit, in a child process: text asking for a sheet larger than the
// memory left holds is refused with the reason, and the sheet stays as it was.
TEST(SheetTextLoad, SheetMemoryCannotHoldIsRefused) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TPlainSheet t;
  t.NewSheet(2, 3);
  t.SetCell(1, 1, QStringLiteral("kept"));
  // 1000 variables of 30000 cases: 30 M cells, some 460 MB
  QStringList tall{QString(999, QLatin1Char('\t'))};
  for (int i = 0; i < 30000; ++i) tall << QStringLiteral("1");
  EXPECT_EXIT(
      {
        if (!testenv::LimitAddressSpace(200 * 1024 * 1024)) testenv::EndChild(false, "no limit");
        QString why = "not refused";
        try {
          t.LoadFromStrings(tall, true);
        } catch (const ESheetTooLarge& e) {
          why = e.Reason();
        }
        const bool told = why.startsWith("A sheet of 30000 cases and 1000 variables needs about 460 MB of memory");
        testenv::EndChild(told && t.ColCount() == 3 && t.Cells(1, 1) == "kept", why);
      },
      ::testing::ExitedWithCode(0), "");
}


// Case counts that no thread count from 2 to 4 divides, one just under the size that is split
// among threads and one over it: every line is made, in its place.
TEST_F(SheetText, RangeLinesOnBothSidesOfTheThreadSplit) {
  EXPECT_EQ(SheetThreadCount(SheetParallelCells - 1), 1u);
  EXPECT_EQ(SheetThreadCount(SheetParallelCells), std::clamp(std::thread::hardware_concurrency(), 1u, SheetMaxThreads));
  const int cases = int(SheetParallelCells) + 3;
  s.NewSheet(1, cases);
  for (int r = 1; r <= cases; ++r) s.PutNumber(1, r, r);
  for (const TGridRect& range : {TGridRect{1, 0, 1, cases}, TGridRect{1, 1, 1, cases},
                                 TGridRect{1, 0, 1, int(SheetParallelCells) - 1}}) {
    QStringList out;
    TGridRect rect = range;
    s.RangeToStrings(out, rect, 0);
    ASSERT_EQ(out.size(), range.Bottom - range.Top + 1) << range.Top << ".." << range.Bottom;
    if (range.Top == 0) {
      EXPECT_EQ(out[0], QStringLiteral("Var 1"));
    }
    int wrong = 0;
    for (int r = std::max(range.Top, 1); r <= range.Bottom; ++r) wrong += out[r - range.Top] != QString::number(r);
    EXPECT_EQ(wrong, 0) << range.Top << ".." << range.Bottom;
  }
}

TEST_F(SheetText, RangeToStringsOptions) {
  FillMixed();
  QStringList out;
  TGridRect r{3, 4, 0, 0};
  s.RangeToStrings(out, r, 0);
  EXPECT_EQ(r, (TGridRect{0, 0, 3, 4}));
  EXPECT_EQ(out, L({"\tSample name\tSiO2", "\tA 1\t52.1", "»\t\t1E-5", "\tB\t123456789.123457"}));
  out.clear();
  r = TGridRect{1, 0, 2, 2};
  s.RangeToStrings(out, r, rtoTagMarks | rtoDisplayText);
  EXPECT_EQ(out, L({"Sample name\t»SiO2", "A 1\t52.100", "\t0.000"}));
  out.clear();
  r = TGridRect{3, 1, 3, 4};  // only a hidden column: no line at all
  s.RangeToStrings(out, r, 0);
  EXPECT_TRUE(out.isEmpty());
  r = TGridRect{3, 1, 3, 9};
  s.RangeToStrings(out, r, rtoIncludeHidden);
  EXPECT_TRUE(out.isEmpty());
}

TEST_F(SheetText, PasteResults) {
  s.NewSheet(4, 5);
  // one value fills the whole block under one undo step
  TGridRect r{1, 1, 3, 4};
  EXPECT_EQ(s.PasteStrings(L({"9"}), r, true), 0);
  for (int row = 1; row <= 4; ++row)
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(s.Cells(c, row), QStringLiteral("9.000"));
  EXPECT_EQ(s.GetUndoKind(), ukPaste);
  s.Undo();
  EXPECT_EQ(s.Cells(2, 3), QString());
  // no room
  r = TGridRect{4, 1, 4, 1};
  EXPECT_EQ(s.PasteStrings(L({"1\t2", "3\t4"}), r, true), prNoRoomInSheet);
  r = TGridRect{1, 1, 1, 2};
  EXPECT_EQ(s.PasteStrings(L({"1\t2", "3\t4"}), r, true), prNoRoomInSelection);
  EXPECT_EQ(s.Cells(1, 1), QString());
  EXPECT_EQ(s.GetUndoKind(), ukNone);
  r = TGridRect{1, 1, 9, 1};
  EXPECT_EQ(s.PasteStrings(L({"1"}), r, true), prBadRange);
  r = TGridRect{1, 1, 1, 1};
  EXPECT_EQ(s.PasteStrings({}, r, true), prNoData);
  // ragged lines: the width comes from the first line
  s.SetCell(3, 3, QStringLiteral("keep"));
  r = TGridRect{1, 1, 1, 1};
  EXPECT_EQ(s.PasteStrings(L({"1\t2\t3", "4\t5\t6\t7", "8\t9"}), r, false), prExcessFields | prMissingFields);
  EXPECT_EQ(r, (TGridRect{1, 1, 3, 3}));
  EXPECT_EQ(s.Cells(3, 2), QStringLiteral("6.000"));
  EXPECT_EQ(s.Cells(4, 2), QString());
  EXPECT_EQ(s.Cells(3, 3), QStringLiteral("keep"));
  EXPECT_EQ(s.Cells(2, 3), QStringLiteral("9.000"));
  // names: a marked name joins the system set, an unmarked one leaves it
  s.TagCol(2);
  r = TGridRect{1, 0, 2, 0};
  EXPECT_EQ(s.PasteStrings(L({"»Mass\tOther"}), r, false), 0);
  EXPECT_EQ(s.GetColName(1), QStringLiteral("Mass"));
  EXPECT_TRUE(s.IsColTagged(1));
  EXPECT_FALSE(s.IsColTagged(2));
  EXPECT_EQ(s.TaggedColCount(), 1);
  // from a single cell a block may end in the last column and row, but not one further
  for (const TGridRect& past : {TGridRect{4, 4, 4, 4}, TGridRect{3, 5, 3, 5}}) {
    r = past;
    EXPECT_EQ(s.PasteStrings(L({"1\t2", "3\t4"}), r, true), prNoRoomInSheet);
  }
  r = TGridRect{3, 4, 3, 4};
  EXPECT_EQ(s.PasteStrings(L({"1\t2", "3\t4"}), r, true), 0);
  EXPECT_EQ(r, (TGridRect{3, 4, 4, 5}));
  EXPECT_EQ(s.Cells(4, 5), QStringLiteral("4.000"));
}

TEST_F(SheetText, EveryEntryKeepsWhatTheCodePageHolds) {
  const QString greek = QString::fromUtf8("\u03b1-Quartz \u00e9\u20ac");  // alpha is not in 1252
  const QString kept = QString::fromUtf8("?-Quartz \u00e9\u20ac");
  s.SetCell(1, 1, greek);
  EXPECT_EQ(s.Cells(1, 1), kept);
  s.StoreCellText(greek, 1, 2);
  EXPECT_EQ(s.Cells(1, 2), kept);
  s.SetColName(2, greek);
  EXPECT_EQ(s.GetColName(2), kept);
  s.SetColDateTimeFormat(3, QString::fromUtf8("yyyy\u2192mm"));
  EXPECT_EQ(s.GetColDateTimeFormat(3), QStringLiteral("yyyy?mm"));
  s.SetColTimeFormat(3, QString::fromUtf8("hh\u2236nn"));
  EXPECT_EQ(s.GetColTimeFormat(3), QStringLiteral("hh?nn"));
  // a whole sheet from lines (Paste as a New DataSheet): names, case headers and values
  ASSERT_EQ(s.LoadFromStrings(QStringList{M + QString::fromUtf8("\t\u03a9\tB"),
                                          QString::fromUtf8("\u03b2\t\u03b3 1\t2")},
                              true),
            0);
  EXPECT_EQ(s.GetColName(1), QStringLiteral("?"));
  EXPECT_EQ(s.Cells(0, 1), QStringLiteral("?"));
  EXPECT_EQ(s.Cells(1, 1), QStringLiteral("? 1"));
  // what the sheet shows is what its file holds, byte for byte
  s.SetSaveFormat(ffTSVTextTag);
  QStringList lines;
  s.SaveToStrings(lines);
  const QString text = lines.join(QStringLiteral("\r\n"));
  EXPECT_EQ(DecodeWin1252(EncodeWin1252(text)), text);
}

}  // namespace
