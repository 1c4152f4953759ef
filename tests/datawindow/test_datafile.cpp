// The native data file codec on its own: header lines taken out of a file's lines, the column
// formats they carry, and the lines written above the grid text. No window is built.
#include <gtest/gtest.h>

#include "common/TestEnv.h"

#include <QDir>
#include <QTemporaryDir>

#include "datawindow/DataFile.h"
#include "platform/TextCodec.h"

namespace {

using testenv::ReadBytes;

QString FixturePath(const char* name) {
  return QDir(QStringLiteral(DEZAVU_FIXTURES)).absoluteFilePath(QString::fromLatin1(name));
}

// Lines of a file given as bytes, read as the program reads files.
QStringList LinesOf(const QByteArray& bytes) {
  QTemporaryDir dir;
  const QString p = dir.filePath(QStringLiteral("f.vxp"));
  EXPECT_TRUE(testenv::WriteBytes(p, bytes));
  QStringList lines;
  EXPECT_TRUE(ReadTextLines(p, lines));
  return lines;
}

// The sheet's defaults: width 64, number format fixed 15/3, alignment auto.
TVarFileFormat Defaults() {
  TVarFileFormat d;
  d.Width = 64;
  d.NumFormat = TNumFormat{ffFixed, 15, 3};
  d.HAlignment = caAuto;
  return d;
}

TEST(SplitTabbedLine, ItemsAsAStringListSplitsThem) {
  struct C {
    QString text;
    QStringList items;
  };
  const C cases[] = {
      {"a\tb", {"a", "b"}},
      {"a\tb\t", {"a", "b"}},      // a trailing TAB adds no item
      {"\ta", {"", "a"}},
      {"a\t\tb", {"a", "", "b"}},
      {"", {}},
      {"\t", {""}},
      {"x", {"x"}},
  };
  for (const auto& c : cases) {
    QString t = c.text;
    QStringList items{"stale"};
    SplitTabbedLine(t, items);
    EXPECT_EQ(items, c.items) << c.text.toStdString();
    EXPECT_FALSE(t.contains('\t'));
  }
}

TEST(DataFile, HeaderLinesAnywhereTopmostOfAKindWins) {
  QStringList lines;
  ASSERT_TRUE(ReadTextLines(FixturePath("scattered.vxp"), lines));
  QStringList hs = EmptyHeaderSlots();
  TakeHeaderLines(lines, hs);
  // ";@f", ";@H", ";@x" and ";@" are comments (the letter is case-sensitive), as is the summary.
  EXPECT_EQ(hs, (QStringList{"First description", "80\t0\t60", "hh:nn\ttt\tt", "yyyy\tc\tmmm", "4\t6\t258",
                                "1\t2\t99", "3\t1\t0", "3\t0\t259"}));
  EXPECT_EQ(lines, (QStringList{QString::fromLatin1("\xBB\tSiO2\t\xBB" "Al2O3\tNote"),
                                QString::fromLatin1("\xBB\t45.5\t12\tbasalt"), "\t50.25\t14.5\tandesite"}));

  struct Col {
    int width;
    TFloatFormat format;
    int precision, digits;
    int align;
    const char* dateFormat;
    const char* timeFormat;
  };
  // The upper ";@F" line wins; only the low byte counts (258 is 2, 259 is centre); 99 digits are
  // clamped to 15; a width of 0 is a hidden variable.
  const Col cols[] = {{80, ffNumber, 4, 1, 3, "yyyy", "hh:nn"},
                      {0, ffExponent, 6, 2, 0, "c", "tt"},
                      {60, ffGeneral, 2, 15, 3, "mmm", "t"}};
  const THeaderFormats h = DecodeHeaderSlots(hs, 3, Defaults());
  ASSERT_EQ(h.Vars.size(), 3u);
  EXPECT_TRUE(h.Widths && h.TimeFormats && h.DateTimeFormats && h.HAlignments);
  for (int c = 1; c <= 3; ++c) {
    const Col& e = cols[c - 1];
    const TVarFileFormat& f = h.Vars[size_t(c - 1)];
    EXPECT_EQ(f.Width, e.width) << c;
    EXPECT_EQ(f.NumFormat.Format, e.format) << c;
    EXPECT_EQ(int(f.NumFormat.Precision), e.precision) << c;
    EXPECT_EQ(int(f.NumFormat.Digits), e.digits) << c;
    EXPECT_EQ(int(f.HAlignment), e.align) << c;
    EXPECT_EQ(f.DateTimeFormat, e.dateFormat) << c;
    EXPECT_EQ(f.TimeFormat, e.timeFormat) << c;
  }
}

TEST(DataFile, EmptyCommentAndHeaderLinesLeaveOnlyTheGridText) {
  QStringList lines{"", ";;desc", ";@w\t5", "; c", "", ";", ";@", ";@w", "a\tb", ";;", "c"};
  QStringList hs;  // grown to eight hs
  TakeHeaderLines(lines, hs);
  EXPECT_EQ(lines, (QStringList{"a\tb", "c"}));
  // The upper ";;desc" wins over the empty description below it; ";@w" without a value is a comment.
  EXPECT_EQ(hs, (QStringList{"desc", "5", "", "", "", "", "", ""}));
}

TEST(DataFile, HeaderSlotAppliesOnlyWithOneItemPerVariable) {
  const QByteArray names = "\xBB\tA\tB\tC\r\n";
  const QByteArray caseLine = "\t1\t2\t3\r\n";
  // One ";@w" value too few; a ";@d" line ending in TAB has an empty last value; non-integers
  // give the defaults.
  QStringList lines = LinesOf(names + ";@w\t80\t90\r\n;@d\tyyyy\tc\t\r\n;@t\thh:nn\ttt\tt\r\n"
                                     ";@P\tx\t5\t7\r\n;@h\tq\t2\t-1\r\n" + caseLine);
  QStringList hs = EmptyHeaderSlots();
  TakeHeaderLines(lines, hs);
  THeaderFormats h = DecodeHeaderSlots(hs, 3, Defaults());
  ASSERT_EQ(h.Vars.size(), 3u);
  EXPECT_FALSE(h.Widths);
  ASSERT_TRUE(h.DateTimeFormats);
  EXPECT_EQ(h.Vars[0].DateTimeFormat, "yyyy");
  EXPECT_EQ(h.Vars[1].DateTimeFormat, "c");
  EXPECT_EQ(h.Vars[2].DateTimeFormat, "");
  EXPECT_TRUE(h.TimeFormats);
  EXPECT_TRUE(h.HAlignments);
  for (const TVarFileFormat& f : h.Vars) {
    EXPECT_EQ(f.NumFormat.Format, ffFixed);
    EXPECT_EQ(f.NumFormat.Digits, 3);
  }
  EXPECT_EQ(h.Vars[0].TimeFormat, "hh:nn");
  EXPECT_EQ(h.Vars[1].TimeFormat, "tt");
  EXPECT_EQ(h.Vars[2].TimeFormat, "t");
  EXPECT_EQ(h.Vars[0].NumFormat.Precision, 15);
  EXPECT_EQ(h.Vars[1].NumFormat.Precision, 5);
  EXPECT_EQ(h.Vars[2].NumFormat.Precision, 7);
  EXPECT_EQ(h.Vars[0].HAlignment, caAuto);
  EXPECT_EQ(h.Vars[1].HAlignment, caRightJustify);
  EXPECT_EQ(h.Vars[2].HAlignment, caAuto);

  // Widths from outside: negative gives the default, huge is cut to the widest column.
  lines = LinesOf(names + ";@w\t-5\t40000\t0\r\n" + caseLine);
  hs = EmptyHeaderSlots();
  TakeHeaderLines(lines, hs);
  h = DecodeHeaderSlots(hs, 3, Defaults());
  ASSERT_TRUE(h.Widths);
  EXPECT_EQ(h.Vars[0].Width, 64);
  EXPECT_EQ(h.Vars[1].Width, 32767);
  EXPECT_EQ(h.Vars[2].Width, 0);
  // Without number-format lines every variable has the defaults.
  for (const TVarFileFormat& f : h.Vars) {
    EXPECT_EQ(f.NumFormat, (TNumFormat{ffFixed, 15, 3}));
  }
  EXPECT_FALSE(h.TimeFormats || h.DateTimeFormats || h.HAlignments);

  // A sheet without variables takes nothing.
  EXPECT_TRUE(DecodeHeaderSlots(hs, 0, Defaults()).Vars.empty());
}

TEST(DataFile, NativeLinesHeaderAboveTheGridTextInFileBytes) {
  TVarFileFormat a, b, c;
  a.Width = 70;
  a.TimeFormat = "tt";
  a.DateTimeFormat = "yyyy";
  a.NumFormat = TNumFormat{ffExponent, 4, 2};
  b.Width = 70;
  b.TimeFormat = "hh:nn";
  b.DateTimeFormat = "c";
  c.Width = 90;
  c.TimeFormat = "tt";
  c.DateTimeFormat = "c";
  c.HAlignment = caRightJustify;
  const QString summary = DataFileSummary("Rocks.vxp", "1.2.3.4", "1/2/2003 4:05:06 AM", 2, 3);
  EXPECT_EQ(summary, "; Rocks.vxp (Dezavu 1.2.3.4). Last saved on 1/2/2003 4:05:06 AM. Cases: 2 Variables: 3");
  const QStringList grid{QString::fromLatin1("\xBB\tSiO2\t\xBB" "Al2O3\tVar 3"),
                         QString::fromLatin1("\xBB\t45.5\t12\tbasalt"), "\t50.25\t\tx y"};
  const QStringList lines = NativeFileLines(summary, "Rocks of the north", {a, b, c}, grid);

  QTemporaryDir dir;
  const QString path = dir.filePath("Rocks.vxp");
  ASSERT_TRUE(WriteTextLines(path, lines));
  const QByteArray bytes = ReadBytes(path);
  EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
  EXPECT_FALSE(bytes.contains('\xC2'));  // the marker is the single byte 0xBB
  QList<QByteArray> out = bytes.split('\n');
  ASSERT_EQ(out.size(), 13);
  EXPECT_TRUE(out.last().isEmpty());
  for (auto& l : out) l.chop(1);
  const QByteArray expected[] = {
      "; Rocks.vxp (Dezavu 1.2.3.4). Last saved on 1/2/2003 4:05:06 AM. Cases: 2 Variables: 3",
      ";;Rocks of the north",   ";@w\t70\t70\t90",        ";@t\ttt\thh:nn\ttt", ";@d\tyyyy\tc\tc",
      ";@P\t4\t15\t15",         ";@D\t2\t3\t3",           ";@F\t1\t2\t2",        ";@h\t0\t0\t2",
      "\xBB\tSiO2\t\xBB" "Al2O3\tVar 3", "\xBB\t45.5\t12\tbasalt", "\t50.25\t\tx y"};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(out[i], expected[i]) << "line " << i + 1;

  // Reading the lines back gives the same grid text and formats.
  QStringList back = lines;
  QStringList hs = EmptyHeaderSlots();
  TakeHeaderLines(back, hs);
  EXPECT_EQ(back, grid);
  EXPECT_EQ(hs[0], "Rocks of the north");
  const THeaderFormats h = DecodeHeaderSlots(hs, 3, Defaults());
  ASSERT_EQ(h.Vars.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const TVarFileFormat& e = i == 0 ? a : i == 1 ? b : c;
    EXPECT_EQ(h.Vars[i].Width, e.Width) << i;
    EXPECT_EQ(h.Vars[i].TimeFormat, e.TimeFormat) << i;
    EXPECT_EQ(h.Vars[i].DateTimeFormat, e.DateTimeFormat) << i;
    EXPECT_EQ(h.Vars[i].NumFormat, e.NumFormat) << i;
    EXPECT_EQ(h.Vars[i].HAlignment, e.HAlignment) << i;
  }
}

TEST(DataFile, NoVariablesGiveBareFormatTags) {
  const QStringList lines = NativeFileLines("; s", "", {}, {QString::fromLatin1("\xBB")});
  EXPECT_EQ(lines, (QStringList{"; s", ";;", ";@w", ";@t", ";@d", ";@P", ";@D", ";@F", ";@h",
                                QString::fromLatin1("\xBB")}));
}

TEST(DataFile, OldFormatNamesAndDetection) {
  struct C {
    const char* name;
    const char* converted;
    bool inSystemSet;
  };
  const C cases[] = {{"Ca#", "Ca", false}, {"Mg", "Mg", true}, {"#a#b", "a#b", false}, {"", "", true}};
  for (const C& c : cases) {
    QString n = QString::fromLatin1(c.name);
    EXPECT_EQ(ConvertOldFormatName(n), c.inSystemSet) << c.name;
    EXPECT_EQ(n, c.converted) << c.name;
  }
  const QString marker = QString::fromLatin1("\xBB");
  EXPECT_TRUE(IsOldFormatFile("/d/old.vxp", ""));
  EXPECT_TRUE(IsOldFormatFile("/d/OLD.VXP", ""));
  EXPECT_FALSE(IsOldFormatFile("/d/new.vxp", marker));
  EXPECT_FALSE(IsOldFormatFile("/d/old.tsv", ""));
  EXPECT_FALSE(IsOldFormatFile("/d/old.vxt", ""));
}

}  // namespace
