// The data files without a window: the native codec (header lines taken out of a file's lines,
// the column formats they carry, the lines written above the grid text), then a document's load
// and save on a sheet model.
#include <gtest/gtest.h>

#include "common/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "components/DataFile.h"
#include "components/PlainSheet.h"
#include "fuzz/SheetSupport.h"
#include "platform/Locale.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"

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
  const QStringList lines = NativeHeaderLines(summary, "Rocks of the north", {a, b, c}) + grid;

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
  const QStringList lines = NativeHeaderLines("; s", "", {}) + QStringList{QString::fromLatin1("\xBB")};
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

// ---- a document's load and save on a sheet model, no window ----

namespace {

using testenv::WriteBytes;

class DataDocument : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString Path(const char* Name) const { return dir.filePath(QLatin1String(Name)); }
  QString Write(const char* Name, const QByteArray& Bytes) {
    const QString p = Path(Name);
    EXPECT_TRUE(WriteBytes(p, Bytes));
    return p;
  }
  static TDataFileInfo Info(const QString& Description = QString()) {
    TDataFileInfo i;
    i.Description = Description;
    i.Version = QStringLiteral("1.2.3.4");
    i.SavedOn = QStringLiteral("1/2/2003 4:05:06 AM");
    return i;
  }
  // Names, values with Windows-1252 letters, a tagged case and variable, a hidden variable and
  // column formats.
  static void Fill(TPlainSheet& S) {
    S.NewSheet(3, 2);
    S.SetColName(1, QString::fromLatin1("Si\xE9O2"));
    S.SetColName(2, QStringLiteral("Al2O3"));
    S.SetColName(3, QStringLiteral("Note"));
    S.SetCell(1, 1, QStringLiteral("45.5"));
    S.SetCell(2, 1, QStringLiteral("12"));
    S.SetCell(3, 1, QString::fromUtf8("x \u20ac y"));
    S.SetCell(1, 2, QStringLiteral("50.25"));
    S.SetCell(3, 2, QStringLiteral("say \"hi\""));
    S.TagCol(2);
    S.TagRow(1);
    S.HideCol(3);
    S.SetColNumberFormat(1, TNumFormat{ffExponent, 4, 2});
    S.SetColHAlignment(3, caRightJustify);
    S.SetColTimeFormat(2, QStringLiteral("hh:nn"));
    S.SetColDateTimeFormat(1, QStringLiteral("yyyy"));
  }

  TScopedFormatSettings fmt{FixedFormatSettings()};
  QTemporaryDir dir;
};

TEST_F(DataDocument, NativeSaveWritesTheFileBytesAndReadsBackTheSameSheet) {
  TPlainSheet s;
  Fill(s);
  ASSERT_FALSE(s.IsSaved());
  const QString p = Path("Rocks.vxp");
  QString error;
  ASSERT_TRUE(WriteDataFile(s, p, Info(QString::fromLatin1("Rocks \xE9")), false, error)) << error.toStdString();
  EXPECT_TRUE(s.IsSaved());
  EXPECT_EQ(s.Cells(0, 0), QString(QChar(TagMarker)));
  EXPECT_EQ(ReadBytes(p), QByteArray("; Rocks.vxp (Dezavu 1.2.3.4). Last saved on 1/2/2003 4:05:06 AM. Cases: 2 "
                                     "Variables: 3\r\n"
                                     ";;Rocks \xE9\r\n"
                                     ";@w\t64\t64\t0\r\n"
                                     ";@t\ttt\thh:nn\ttt\r\n"
                                     ";@d\tyyyy\tc\tc\r\n"
                                     ";@P\t4\t15\t15\r\n"
                                     ";@D\t2\t3\t3\r\n"
                                     ";@F\t1\t2\t2\r\n"
                                     ";@h\t0\t0\t2\r\n"
                                     "\xBB\tSi\xE9O2\t\xBB" "Al2O3\tNote\r\n"
                                     "\xBB\t45.5\t12\tx \x80 y\r\n"
                                     "\t50.25\t\tsay \"hi\"\r\n"));

  TPlainSheet back;
  const TDataLoadResult r = ReadDataFile(back, p, true);
  ASSERT_EQ(r.Status, dlLoaded);
  EXPECT_EQ(r.Parse & (prExcessFields | prMissingFields), 0);
  EXPECT_EQ(r.Description, QString::fromLatin1("Rocks \xE9"));
  EXPECT_FALSE(r.OldFormat);
  EXPECT_TRUE(back.IsSaved());
  EXPECT_EQ(fuzz::Snapshot(back), fuzz::Snapshot(s));
  for (int c = 1; c <= 3; ++c) {
    EXPECT_EQ(back.ColWidths(c), s.ColWidths(c)) << c;
    EXPECT_EQ(back.GetColNumberFormat(c), s.GetColNumberFormat(c)) << c;
    EXPECT_EQ(back.GetColHAlignment(c), s.GetColHAlignment(c)) << c;
    EXPECT_EQ(back.GetColTimeFormat(c), s.GetColTimeFormat(c)) << c;
    EXPECT_EQ(back.GetColDateTimeFormat(c), s.GetColDateTimeFormat(c)) << c;
  }
  EXPECT_EQ(back.ColWidths(3), 0);
}

// Text layouts hold the grid text alone: no tags, description or formats; the corner cell follows.
TEST_F(DataDocument, TextLayoutsByExtension) {
  struct C {
    const char* name;
    QByteArray bytes;
  };
  const C cases[] = {{"a.tsv", "Si\xE9O2\tAl2O3\tNote\r\n45.5\t12\tx \x80 y\r\n50.25\t\tsay \"hi\"\r\n"},
                     {"a.TSV", "Si\xE9O2\tAl2O3\tNote\r\n45.5\t12\tx \x80 y\r\n50.25\t\tsay \"hi\"\r\n"}};
  for (const C& c : cases) {
    TPlainSheet s;
    Fill(s);
    QString error;
    ASSERT_TRUE(WriteDataFile(s, Path(c.name), Info("lost"), false, error)) << c.name;
    EXPECT_EQ(ReadBytes(Path(c.name)), c.bytes) << c.name;
    EXPECT_EQ(s.Cells(0, 0), "") << c.name;
  }
  TPlainSheet s;
  s.NewSheet(2, 1);
  s.SetColName(1, "a b");
  s.SetColName(2, "Var 2");
  s.SetCell(1, 1, "1.5");
  QString error;
  ASSERT_TRUE(WriteDataFile(s, Path("x.csv"), Info(), false, error));
  EXPECT_EQ(ReadBytes(Path("x.csv")), "\"a b\",\"Var 2\"\r\n1.5,\"\"\r\n");

  EXPECT_EQ(DataFileFormat("/d/a.vxt"), ffTSVTextTag);
  EXPECT_EQ(DataFileFormat("/d/a.txt"), ffTSVTextTag);
  EXPECT_EQ(DataFileFormat("/d/a.Csv"), ffCSVTextOnly);
  for (const char* n : {"a.vxp", "a.VXT", "a.tsv", "a.csv"}) EXPECT_TRUE(IsDataFileName(n)) << n;
  for (const char* n : {"a.txt", "a", "a.vxp.bak", "Untitled"}) EXPECT_FALSE(IsDataFileName(n)) << n;
}

// Mended: an empty case and an empty last variable came back as "missing value(s)"; a NUL at the
// start of a cell was written unquoted, then skipped as a blank on reading.
TEST_F(DataDocument, CsvReadsBackWhatItWrites) {
  // Written before: empty last values without quotes.
  TPlainSheet s;
  TDataLoadResult r = ReadDataFile(s, Write("nul.csv", QByteArray("A,B\r\n\"\0x\",\r\n,\r\n", 15)), true);
  ASSERT_EQ(r.Status, dlLoaded);
  EXPECT_EQ(s.RowCount(), 3);
  QString error;
  ASSERT_TRUE(WriteDataFile(s, Path("nul2.csv"), Info(), false, error));
  EXPECT_EQ(ReadBytes(Path("nul2.csv")), QByteArray("A,B\r\n\0x,\"\"\r\n,\"\"\r\n", 17));
  TPlainSheet back;
  r = ReadDataFile(back, Path("nul2.csv"), true);
  ASSERT_EQ(r.Status, dlLoaded);
  EXPECT_EQ(r.Parse & (prExcessFields | prMissingFields), 0);
  EXPECT_EQ(back.Cells(1, 1), QString(QChar(u'\0')) + "x");
  EXPECT_EQ(back.RowCount(), 3);
}

// A file another program wrote as comma text, with a byte-order mark and line breaks in quoted
// fields: each field one cell; written back, another program's reader finds the same cases.
TEST_F(DataDocument, CommaTextOfOtherProgramsWithMarkAndLineBreaks) {
  const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
  if (python.isEmpty()) GTEST_SKIP() << "python3 is not installed";
  auto run = [&](const QString& Script, const QStringList& Args) {
    QProcess p;
    p.start(python, QStringList{QStringLiteral("-c"), Script} + Args);
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
  };
  run(QStringLiteral("import csv,sys\n"
                     "with open(sys.argv[1], 'w', newline='', encoding='utf-8-sig') as f:\n"
                     "  csv.writer(f).writerows([['Mineral', 'Note', 'SiO2'], ['Quartz', 'line one\\nline two', '100'],"
                     " ['Basalt', 'say \"hi\"\\r\\nagain', '49.5']])\n"),
      {Path("other.csv")});
  ASSERT_TRUE(ReadBytes(Path("other.csv")).startsWith("\xEF\xBB\xBFMineral,"));
  TPlainSheet s;
  TDataLoadResult r = ReadDataFile(s, Path("other.csv"), true);
  ASSERT_EQ(r.Status, dlLoaded);
  EXPECT_EQ(r.Parse, 0);
  ASSERT_EQ(s.RowCount(), 3);
  ASSERT_EQ(s.ColCount(), 4);
  EXPECT_EQ(s.Cells(1, 0), QStringLiteral("Mineral"));
  EXPECT_EQ(s.Cells(2, 1), QStringLiteral("line one line two"));
  EXPECT_EQ(s.Cells(2, 2), QStringLiteral("say \"hi\"  again"));
  EXPECT_EQ(s.GetValueText(3, 2), QStringLiteral("49.5"));

  QString error;
  ASSERT_TRUE(WriteDataFile(s, Path("back.csv"), Info(), false, error)) << error.toStdString();
  EXPECT_EQ(run(QStringLiteral("import csv,sys\n"
                               "for row in csv.reader(open(sys.argv[1], newline='', encoding='cp1252')): print('|'.join(row))\n"),
                {Path("back.csv")}),
            QStringLiteral("Mineral|Note|SiO2\nQuartz|line one line two|100\nBasalt|say \"hi\"  again|49.5\n"));
}

TEST_F(DataDocument, HeaderLinesApplyToTheSheetOnlyWhereTheyFit) {
  const QByteArray names = "\xBB\tA\tB\tC\r\n";
  const QByteArray caseLine = "\t1\t2\t3\r\n";
  TPlainSheet s;
  TDataLoadResult r =
      ReadDataFile(s, Write("slots1.vxp", names + ";@w\t80\t90\r\n;@d\tyyyy\tc\t\r\n;@t\thh:nn\ttt\tt\r\n"
                                                  ";@P\tx\t5\t7\r\n;@h\tq\t2\t-1\r\n" + caseLine),
                   true);
  ASSERT_EQ(r.Status, dlLoaded);
  // The ";@w" line has a value too few; the ";@d" line ends in TAB: its last value is empty.
  const char* const dateFormats[] = {"yyyy", "c", ""};
  const int precisions[] = {15, 5, 7};
  const TCCHAlignment aligns[] = {caAuto, caRightJustify, caAuto};
  for (int c = 1; c <= 3; ++c) {
    EXPECT_EQ(s.ColWidths(c), 64) << c;
    EXPECT_EQ(s.GetColDateTimeFormat(c), dateFormats[c - 1]) << c;
    EXPECT_EQ(s.GetColNumberFormat(c), (TNumFormat{ffFixed, TPrecision(precisions[c - 1]), 3})) << c;
    EXPECT_EQ(s.GetColHAlignment(c), aligns[c - 1]) << c;
  }
  EXPECT_EQ(s.GetColTimeFormat(1), "hh:nn");

  r = ReadDataFile(s, Write("slots2.vxp", names + ";@w\t-5\t40000\t0\r\n" + caseLine), true);
  ASSERT_EQ(r.Status, dlLoaded);
  EXPECT_EQ(s.ColWidths(1), 64);
  EXPECT_EQ(s.ColWidths(2), 32767);
  EXPECT_TRUE(s.IsColHidden(3));
  EXPECT_EQ(r.Description, "");
}

// The cells of a loaded file show its column formats, numbers, date-times and times alike, and keep
// their values; lines given without ApplyCellFormats (a paste) keep the defaults.
TEST_F(DataDocument, LoadedCellsShowTheFileFormats) {
  const QByteArray bytes =
      "\xBB\tA\tB\tC\r\n"
      ";@P\t15\t4\t15\r\n;@D\t1\t3\t3\r\n;@F\t3\t1\t2\r\n"
      ";@d\tc\tc\tdddd d mmmm yyyy, hh:nn\r\n;@t\ttt\ttt\th:nn am/pm\r\n"
      "\t-1234567.891\t1234.5\t3/4/2001 2:05:09 PM\r\n"
      "\t0.04\t0\t2:05:09 PM\r\n";
  TPlainSheet s;
  ASSERT_EQ(ReadDataFile(s, Write("formats.vxp", bytes), true).Status, dlLoaded);
  const char* const shown[2][3] = {{"-1,234,567.9", "1.235E+3", "Sunday 4 March 2001, 14:05"},
                                   {"0.0", "0.000E+0", "2:05 pm"}};
  for (int r = 1; r <= 2; ++r)
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(s.Cells(c, r), shown[r - 1][c - 1]) << c << "," << r;
  EXPECT_EQ(s.GetValueText(1, 1), "-1234567.891");
  EXPECT_EQ(s.GetValueText(1, 2), "0.04");
  EXPECT_TRUE(s.IsSaved());

  QStringList lines = SplitLines(QString::fromLatin1(bytes));
  QStringList headerSlots = EmptyHeaderSlots();
  TPlainSheet pasted;
  ASSERT_EQ(LoadDataLines(pasted, lines, headerSlots, true).Status, dlLoaded);
  EXPECT_EQ(headerSlots[6], "3\t1\t2");  // taken out, not applied
  EXPECT_EQ(pasted.GetColNumberFormat(1), (TNumFormat{ffFixed, 15, 3}));
  EXPECT_EQ(pasted.Cells(1, 2), "0.040");
  EXPECT_EQ(lines.size(), 3);  // the grid text is left
}

// The load hooks the sheet's size event only while it runs: a hook the sheet had still hears the
// new sheet, and a later new sheet takes no formats of the file.
TEST_F(DataDocument, LoadLeavesTheSheetsOwnSizeEvent) {
  TPlainSheet s;
  std::vector<TSizeChangeType> heard;
  s.SheetSizeChangedHook = [&](int OldCols, int OldRows, TSizeChangeType Type) {
    heard.push_back(Type);
    s.ApplySheetSizeChanged(OldCols, OldRows, Type);
  };
  ASSERT_EQ(ReadDataFile(s, Write("f.vxp", "\xBB\tA\r\n;@F\t1\r\n\t5\r\n"), true).Status, dlLoaded);
  EXPECT_EQ(s.GetColNumberFormat(1).Format, ffExponent);
  ASSERT_EQ(heard, std::vector<TSizeChangeType>{sctNewSheet});
  ASSERT_TRUE(bool(s.SheetSizeChangedHook));
  s.NewSheet(1, 1);
  EXPECT_EQ(heard.size(), 2u);
  EXPECT_EQ(s.GetColNumberFormat(1).Format, ffFixed);

  TPlainSheet plain;
  ASSERT_EQ(ReadDataFile(plain, Path("f.vxp"), true).Status, dlLoaded);
  EXPECT_FALSE(bool(plain.SheetSizeChangedHook));
}

// A load that fails leaves the sheet as it was and says why.
TEST_F(DataDocument, FailedLoadsKeepTheSheet) {
  struct C {
    const char* name;
    QByteArray bytes;
    bool names;
    TDataLoadStatus status;
    const char* why;
  };
  const QByteArray wide = QByteArray(MaxSheetCols, '\t') + "\r\n1\r\n";
  const C cases[] = {
      {"empty.vxp", "", true, dlUnrecognized, ""},
      {"comments.vxp", ";;desc\r\n;@w\t5\r\n; c\r\n\r\n", true, dlUnrecognized, ""},
      {"one.tsv", "a\tb\r\n", false, dlUnrecognized, ""},
      {"wide.tsv", wide, true, dlTooLarge, "Its first line has 65537 fields; a sheet holds at most 65536 variables."},
      {"missing.vxp", QByteArray(), true, dlUnreadable, nullptr},
  };
  for (const C& c : cases) {
    TPlainSheet s;
    Fill(s);
    const QStringList before = fuzz::Snapshot(s);
    const QString p = c.why ? Write(c.name, c.bytes) : Path(c.name);
    const TDataLoadResult r = ReadDataFile(s, p, c.names);
    EXPECT_EQ(r.Status, c.status) << c.name;
    EXPECT_FALSE(r.Loaded()) << c.name;
    if (c.why) {
      EXPECT_EQ(r.Error, c.why) << c.name;
    } else {
      EXPECT_FALSE(r.Error.isEmpty()) << c.name;
    }
    EXPECT_EQ(fuzz::Snapshot(s), before) << c.name;
  }
}

// A file's bytes that fail to read, or change, at the FailAt-th reading of their last byte: the
// first reading counts the lines, the second fills the sheet. Later's bytes, when given, are read
// once the first reading is over (the same size as the first).
class TFlakyBytes final : public TByteSource {
 public:
  TFlakyBytes(QByteArray AFirst, int AFailAt, QByteArray ALater = {})
      : FFirst(std::move(AFirst)), FLater(std::move(ALater)), FFailAt(AFailAt) {}
  qint64 Size() const override { return FFirst.size(); }
  qint64 ReadAt(qint64 Pos, char* To, qint64 Max) const override {
    const QByteArray& bytes = FLastReads > 0 && !FLater.isEmpty() ? FLater : FFirst;
    const qint64 n = std::clamp<qint64>(Size() - Pos, 0, Max);
    if (n > 0 && Pos + n == Size() && ++FLastReads == FFailAt) throw EReadFailed(QStringLiteral("Input/output error"));
    std::memcpy(To, bytes.constData() + Pos, size_t(n));
    return n;
  }

 private:
  QByteArray FFirst, FLater;
  int FFailAt;
  mutable int FLastReads = 0;
};

// A read that fails, or finds other lines, before the sheet is touched or while the new sheet is
// filled leaves the sheet as it was, never half loaded nor emptied. Each says why.
TEST_F(DataDocument, FailedReadsLeaveTheSheetAsItWas) {
  const QByteArray tab("\xBB\tA\tB\r\n\t1\t2\r\n\t3\t4\r\n");
  const struct {
    TFlakyBytes Bytes;
    const char* Why;
  } cases[] = {
      {TFlakyBytes(tab, 1), "Input/output error"},
      {TFlakyBytes(tab, 2), "Input/output error"},
      {TFlakyBytes("A,B\r\n1,2\r\n3,4\r\n", 2), "Input/output error"},
      // Comma text with a field of two lines is read once more, by its records, before the sheet.
      {TFlakyBytes("A,B\r\n\"1\r\n2\",3\r\n", 2), "Input/output error"},
      {TFlakyBytes("A,B\r\n\"1\r\n2\",3\r\n", 3), "Input/output error"},
      {TFlakyBytes(tab, 0, "\xBB\tA\tB\r\n\t1\t2\r\n\t3\r4\r\n"), "The file changed while it was read."},
      {TFlakyBytes("A,B\r\n1,2\r\n3,4\r\n", 0, "A,B\r\n1,2\r\n3\n4\r\n"), "The file changed while it was read."},
  };
  for (const auto& c : cases) {
    TPlainSheet s;
    Fill(s);
    s.SetSaveFormat(ffTSVTextTag);
    s.HideCols(2, 2, true);
    const QStringList before = fuzz::Snapshot(s);
    // Borrowed for the read: the case outlives it.
    const TDataLoadResult r = ReadDataBytes(s, std::shared_ptr<const TByteSource>(std::shared_ptr<void>(), &c.Bytes), true);
    EXPECT_EQ(r.Status, dlUnreadable) << c.Why;
    EXPECT_EQ(r.Error, QString::fromLatin1(c.Why));
    EXPECT_EQ(fuzz::Snapshot(s), before) << c.Why;
    EXPECT_TRUE(s.IsColHidden(2)) << c.Why;
  }
}

TEST_F(DataDocument, ParseResultCarriesTheWarnings) {
  TPlainSheet s;
  const TDataLoadResult r = ReadDataFile(s, Write("ragged.vxp", "\xBB\tA\tB\r\n\t1\t2\t3\r\n\t4\r\n"), true);
  ASSERT_EQ(r.Status, dlLoaded);
  EXPECT_EQ(r.Parse & (prExcessFields | prMissingFields), prExcessFields | prMissingFields);
  EXPECT_EQ(s.GetValueText(2, 1), "2");
}

TEST_F(DataDocument, OldFormatIsFoundAndConverted) {
  TPlainSheet s;
  TDataLoadResult r = ReadDataFile(s, FixturePath("oldformat.vxp"), true);
  ASSERT_EQ(r.Status, dlLoaded);
  EXPECT_TRUE(r.OldFormat);
  EXPECT_EQ(s.GetColName(1), "Ca#");
  ConvertOldFormatNames(s);
  EXPECT_EQ(s.GetColName(1), "Ca");
  EXPECT_EQ(s.GetColName(2), "Mg");
  EXPECT_EQ(s.GetColName(3), "Fe");
  EXPECT_FALSE(s.IsColTagged(1));
  EXPECT_TRUE(s.IsColTagged(2));
  EXPECT_FALSE(s.IsColTagged(3));
  EXPECT_FALSE(s.IsSaved());
  // Without a names line there is nothing to convert.
  EXPECT_FALSE(ReadDataFile(s, FixturePath("oldformat.vxp"), false).OldFormat);
  EXPECT_FALSE(ReadDataFile(s, FixturePath("scattered.vxp"), true).OldFormat);
}

TEST_F(DataDocument, BackupKeepsThePreviousContents) {
  const QString p = Write("Rocks.VXP", "first");
  TPlainSheet s;
  Fill(s);
  QString error;
  ASSERT_TRUE(WriteDataFile(s, p, Info(), true, error));
  EXPECT_EQ(ReadBytes(Path("Rocks~.vxp")), "first");
  const QByteArray second = ReadBytes(p);
  s.SetCell(1, 1, "7");
  ASSERT_TRUE(WriteDataFile(s, p, Info(), true, error));
  EXPECT_EQ(ReadBytes(Path("Rocks~.vxp")), second);
  QFile::remove(Path("Rocks~.vxp"));
  ASSERT_TRUE(WriteDataFile(s, p, Info(), false, error));
  EXPECT_FALSE(QFile::exists(Path("Rocks~.vxp")));
}

// A write that fails (a folder in the way, or the disk filling midway) leaves the old file and its
// backup, says why, and the sheet stays unsaved.
TEST_F(DataDocument, FailedWritesChangeNothing) {
  TPlainSheet s;
  Fill(s);
  const QString folder = Path("folder.vxp");
  ASSERT_TRUE(QDir().mkpath(folder));
  QString error;
  EXPECT_FALSE(WriteDataFile(s, folder, Info(), true, error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(s.IsSaved());

  // Rows enough for more than one piece of the chunked writer.
  s.InsertRows(3000, 1, true);
  for (int r = 1; r <= 3000; ++r) s.SetCell(3, r, QStringLiteral("abcdefghijklmnopqrst"));
  TScopedUiServices scoped;
  const QString file = Path("Big.vxp");
  testenv::TWriterCase c{"data file",
                         file,
                         [&] { s.SetCell(1, 1, s.GetValueText(1, 1) == "1" ? QStringLiteral("2") : QStringLiteral("1")); },
                         [&] {
                           QString why;
                           if (!WriteDataFile(s, file, Info(), true, why)) ShowFileWriteError(file, why);
                         },
                         [&] { return !s.IsSaved(); },
                         [&] {
                           QStringList out;
                           for (const TUiRequest& r : scoped.ui.requests) out << r.text;
                           return out;
                         },
                         [&] { scoped.ui.Clear(); }};
  testenv::ExpectFailedWritesChangeNothing(c);
  EXPECT_TRUE(QFile::exists(Path("Big~.vxp")));
}

// The open's estimate against the memory the open takes, on every line end: never under the
// peak, and at most half again. Files of 12 to 15 MB: numbers, short names beside numbers, and
// long remarks.
TEST(DataFileOpen, EstimateCoversThePeakOnEveryLineEnd) {
  if (UnderAddressSanitizer) GTEST_SKIP() << "the sanitizer's own memory swamps the figures";
  testenv::TEstimateCase c;
  c.Contents = {
      {"numbers", 100000, [](int r) {
         QByteArray l;
         for (int c = 0; c < 20; ++c) l += (c ? "\t" : "") + QByteArray::number((r * 37 + c * 11) % 5000 / 100.0, 'f', 4);
         return l;
       }},
      {"short texts", 110000, [](int r) {
         QByteArray l = "name" + QByteArray::number(r * 7919 % 100003) + " site";
         for (int c = 1; c < 16; ++c) l += "\t" + QByteArray::number((r + c) % 977 / 10.0, 'f', 4);
         return l + "\tok" + QByteArray::number(r % 13);
       }},
      {"long texts", 40000, [](int r) {
         QByteArray l = QByteArray::number(r);
         for (int c = 0; c < 3; ++c)
           l += "\tA remark on sample " + QByteArray::number(r) + " that runs on " + QByteArray(40 + (r + c) % 60, char('a' + c));
         return l;
       }},
  };
  // A names line of as many fields as the lines have.
  c.Head = [](const testenv::TEstimateContent& Content) {
    QByteArray names = "V1";
    for (qsizetype k = 2; k <= Content.Line(0).count('\t') + 1; ++k) names += "\tV" + QByteArray::number(k);
    return names;
  };
  c.Factor = 1.5;
  c.Estimate = [](const QString& Path) {
    const TSheetBytes text(OpenFileBytes(Path));
    const QString first = text.FirstLine();
    const TFileFormat fmt = DetectFileFormat(first);
    return double(SheetNeedBytes(text, first, LayoutColumnCount(first, fmt), text.LineCount() - 1, fmt == ffCSVTextOnly || fmt == ffCSVTextTag));
  };
  c.Prepare = [](const QString& Path) {
    return std::function<double()>([Path] {
      TPlainSheet s;
      return ReadDataFile(s, Path, true).Loaded() ? s.RowCount() - 1 : -1.0;
    });
  };
  testenv::ExpectEstimatesCoverPeaks(c);
}

}  // namespace
