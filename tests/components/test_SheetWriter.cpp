// The save's grid text made on threads and written in order: its bytes, its order, its bounds and
// its failures.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <atomic>
#include <bit>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <functional>
#include <mutex>
#include <new>
#include <random>
#include <thread>
#include <vector>

#include "common/TestEnv.h"
#include "components/DataFile.h"
#include "components/PlainSheet.h"
#include "components/SheetWriter.h"
#include "fuzz/SheetSupport.h"
#include "platform/Locale.h"
#include "platform/SysUtils.h"
#include "platform/TextCodec.h"

namespace {

using testenv::EndChild;
using testenv::FolderBytes;

using fuzz::TBytesSink;
using fuzz::TTinySplits;

// The sizes the program uses, and pieces of a row or a few made on threads for every few cells.
const TSheetSplit kSplits[] = {TSheetSplit{}, TSheetSplit{1, 1, 1}, TSheetSplit{4, 1, 3}};

// Sets the save format before writing so the sheet's corner cell matches the layout, as
// SaveToStrings would have it; a failed write is recorded but whatever bytes reached the sink are
// still returned.
QByteArray Written(TPlainSheet& S, TFileFormat Layout) {
  S.SetSaveFormat(Layout);
  TBytesSink sink;
  EXPECT_TRUE(WriteSheetText(S, Layout, sink));
  return sink.Bytes;
}

// The case header ";note" on row 4 is kept only in the tagged comma layout, where it is quoted;
// the tab layouts write that line with an empty header, so it cannot start with ";".
void Mixed(TPlainSheet& s) {
  s.NewSheet(3, 4);
  FillMixedSheet(s);
  s.SetCells(0, 4, QStringLiteral(";note"));
}

// Each cell's tab and line break is written as blanks, so "a\tb\r\nc" becomes "a b  c". The name
// ";first" moves the plain tab layout to the tagged one, and the euro sign becomes byte 0x80 while
// the omega becomes "?".
void Texts(TPlainSheet& s) {
  s.NewSheet(2, 3);
  s.SetColName(1, QStringLiteral(";first"));
  s.SetColName(2, QStringLiteral("q\"n"));
  s.SetCell(1, 1, QStringLiteral("a\tb\r\nc"));
  s.SetCell(2, 1, QString::fromLatin1("\xBBx"));
  s.SetCell(1, 2, QStringLiteral(";semi"));
  s.SetCell(2, 2, QString::fromUtf8("\u20ac \u03a9"));
  s.SetCell(2, 3, QStringLiteral("7"));
  s.SetCells(0, 1, QStringLiteral(";x\ty"));
}

// With a single column the comma layout quotes even a plain name such as "V".
void OneCell(TPlainSheet& s) {
  s.NewSheet(1, 1);
  s.SetColName(1, QStringLiteral("V"));
  s.SetCell(1, 1, QStringLiteral("5"));
}

// No values at all, so the comma layouts end the case line with a quoted empty field to keep it
// from being empty.
void Empty(TPlainSheet& s) { s.NewSheet(2, 1); }

// A lone empty case would be an empty line, so the plain tab layout switches to the tagged one and
// the comma layout writes two double quotes.
void OneColumnWithEmptyCase(TPlainSheet& s) {
  s.NewSheet(1, 2);
  s.SetColName(1, QStringLiteral("V"));
  s.SetCell(1, 2, QStringLiteral("3"));
}

void Numbers(TPlainSheet& s) {
  s.NewSheet(2, 4);
  const double values[4][2] = {{1.0 / 3, 1e15}, {123456789012345.0, -0.0}, {1e-7, -2.5}, {0.001, 2.675}};
  for (int r = 1; r <= 4; ++r)
    for (int c = 1; c <= 2; ++c) s.PutNumber(c, r, values[r - 1][c - 1]);
}

// One expected file: the sheet builder, the layout and the exact Win-1252 bytes with CRLF line
// ends.
struct TCase {
  const char* Name;
  void (*Build)(TPlainSheet&);
  TFileFormat Layout;
  QByteArray Bytes;
};

TEST(SheetWriter, BytesOfEveryLayoutAndCellKind) {
  TScopedFormatSettings fs{FixedFormatSettings()};
  const TCase cases[] = {
      {"mixed", Mixed, ffTSVTextOnly,
       "Sample name\tSiO2\tDate\r\n"
       "A 1\t52.1\t3/4/2001 2:30:00 PM\r\n"
       "\t1E-5\t12:15:00 PM\r\n"
       "say \"hi\"\t-0.0001\tx,y\r\n"
       "B\t123456789.123457\t\r\n"},
      {"mixed", Mixed, ffTSVTextTag,
       "\xBB\tSample name\t\xBBSiO2\tDate\r\n"
       "\tA 1\t52.1\t3/4/2001 2:30:00 PM\r\n"
       "\xBB\t\t1E-5\t12:15:00 PM\r\n"
       "\tsay \"hi\"\t-0.0001\tx,y\r\n"
       "\tB\t123456789.123457\t\r\n"},
      {"mixed", Mixed, ffCSVTextOnly,
       "\"Sample name\",SiO2,Date\r\n"
       "\"A 1\",52.1,\"3/4/2001 2:30:00 PM\"\r\n"
       ",1E-5,\"12:15:00 PM\"\r\n"
       "\"say \"\"hi\"\"\",-0.0001,\"x,y\"\r\n"
       "B,123456789.123457,\"\"\r\n"},
      {"mixed", Mixed, ffCSVTextTag,
       "\xBB,\"Sample name\",\xBBSiO2,Date\r\n"
       ",\"A 1\",52.1,\"3/4/2001 2:30:00 PM\"\r\n"
       "\xBB,,1E-5,\"12:15:00 PM\"\r\n"
       ",\"say \"\"hi\"\"\",-0.0001,\"x,y\"\r\n"
       "\";note\",B,123456789.123457,\"\"\r\n"},
      {"texts", Texts, ffTSVTextOnly,
       "\xBB\t;first\tq\"n\r\n"
       "\ta b  c\t\xBBx\r\n"
       "\t;semi\t\x80 ?\r\n"
       "\t\t7\r\n"},
      {"texts", Texts, ffTSVTextTag,
       "\xBB\t;first\tq\"n\r\n"
       "\ty\ta b  c\t\xBBx\r\n"
       "\t;semi\t\x80 ?\r\n"
       "\t\t7\r\n"},
      {"texts", Texts, ffCSVTextOnly,
       "\";first\",\"q\"\"n\"\r\n"
       "\"a b  c\",\xBBx\r\n"
       "\";semi\",\"\x80 ?\"\r\n"
       ",7\r\n"},
      {"texts", Texts, ffCSVTextTag,
       "\xBB,;first,\"q\"\"n\"\r\n"
       "\";x\ty\",\"a b  c\",\xBBx\r\n"
       ",;semi,\"\x80 ?\"\r\n"
       ",,7\r\n"},
      {"one cell", OneCell, ffTSVTextOnly, "V\r\n5\r\n"},
      {"one cell", OneCell, ffTSVTextTag, "\xBB\tV\r\n\t5\r\n"},
      {"one cell", OneCell, ffCSVTextOnly, "\"V\"\r\n5\r\n"},
      {"one cell", OneCell, ffCSVTextTag, "\xBB,V\r\n,5\r\n"},
      {"empty", Empty, ffTSVTextOnly, "Var 1\tVar 2\r\n\t\r\n"},
      {"empty", Empty, ffTSVTextTag, "\xBB\tVar 1\tVar 2\r\n\t\t\r\n"},
      {"empty", Empty, ffCSVTextOnly, "\"Var 1\",\"Var 2\"\r\n,\"\"\r\n"},
      {"empty", Empty, ffCSVTextTag, "\xBB,\"Var 1\",\"Var 2\"\r\n,,\"\"\r\n"},
      {"one column, empty case", OneColumnWithEmptyCase, ffTSVTextOnly, "\xBB\tV\r\n\t\r\n\t3\r\n"},
      {"one column, empty case", OneColumnWithEmptyCase, ffCSVTextOnly, "\"V\"\r\n\"\"\r\n3\r\n"},
      {"numbers", Numbers, ffTSVTextOnly,
       "Var 1\tVar 2\r\n"
       "0.333333333333333\t1E15\r\n"
       "123456789012345\t0\r\n"
       "1E-7\t-2.5\r\n"
       "0.001\t2.675\r\n"},
  };
  // The same bytes are expected under every split in kSplits.
  for (const TSheetSplit& split : kSplits) {
    const TTinySplits tiny(split);
    for (const TCase& c : cases) {
      TPlainSheet s;
      s.SetDefColNamePrefix(QStringLiteral("Var"));
      c.Build(s);
      // Compared as percent-encoded text so a differing byte above 0x7F shows readably in the
      // message.
      EXPECT_EQ(Written(s, c.Layout).toPercentEncoding().toStdString(), c.Bytes.toPercentEncoding().toStdString()) << c.Name << " layout " << int(c.Layout) << " piece " << split.PieceCells;
    }
  }
}

// A sheet of a few thousand cases of every kind, hidden and tagged lines, case headers that would
// start a header line: the same bytes as the lines SaveToStrings gives, in every layout, whatever
// the pieces and threads.
TEST(SheetWriter, LargeSheetsGiveTheLinesOfSaveToStrings) {
  TScopedFormatSettings fs{FixedFormatSettings()};
  // 2500 cases across seven columns, small enough to compare every byte yet large enough to span
  // many pieces.
  constexpr int kCases = 2500;
  TPlainSheet s;
  s.SetDefColNamePrefix(QStringLiteral("Var"));
  s.NewSheet(7, kCases);
  const char* texts[] = {"plain", "with space", "say \"hi\"", "a,b", ";semi", "", "\xBBx", "tab\there"};
  for (int r = 1; r <= kCases; ++r) {
    // Alternating signs with magnitudes from 1e-20 to 1e19, so both fixed and exponent texts are
    // written.
    s.PutNumber(1, r, (r % 2 ? -1.37 : 2.9) * std::pow(10.0, r % 40 - 20) * r);
    s.SetCell(2, r, QString::fromLatin1(texts[r % 8]));
    s.PutDateTime(3, r, 36000.0 + r + (r % 3) * 0.25);
    s.PutTime(4, r, (r % 96) / 96.0);
    if (r % 3 == 0) s.PutNumber(5, r, (r * 7919 % 100000) / 10000.0 - 3);
    if (r % 5 == 0) s.PutNumber(6, r, r / 7.0);
    s.SetCell(7, r, r % 9 ? QString::number(r) : QStringLiteral("n/a"));
    if (r % 7 == 0) s.TagRow(r);
    // Every 11th case header starts with ";", which the writer must keep from opening a line.
    if (r % 11 == 0) s.SetCells(0, r, QStringLiteral(";h"));
    // Hidden rows are still saved, so the line count below stays kCases plus the names line.
    if (r % 13 == 0) s.HideRow(r);
  }
  s.SetColName(2, QStringLiteral("Name, with comma"));
  s.TagCol(3);
  s.HideCol(4);
  for (const TFileFormat layout : {ffTSVTextOnly, ffTSVTextTag, ffCSVTextOnly, ffCSVTextTag}) {
    s.SetSaveFormat(layout);
    QStringList lines;
    s.SaveToStrings(lines);
    ASSERT_EQ(lines.size(), kCases + 1);
    QByteArray expected;
    // The expected file is each SaveToStrings line encoded as Win-1252 plus CRLF.
    for (const QString& line : lines) expected += EncodeWin1252(line) + "\r\n";
    for (const TSheetSplit& split : {TSheetSplit{}, TSheetSplit{4, 1, 64}, TSheetSplit{1, 1, 1}}) {
      const TTinySplits tiny(split);
      EXPECT_EQ(Written(s, layout), expected) << "layout " << int(layout) << " piece " << split.PieceCells;
    }
  }
}

// Numbers of a few decimals take a shorter way to their text: the same text, under a decimal point,
// a decimal comma and a separator beyond Latin-1.
TEST(SheetWriter, NumberTextsAreThoseOfTheNumberFormatting) {
  // Edge values around the 15-digit limit, rounding halves, the smallest subnormal and DBL_MAX.
  std::vector<double> values = {1e15, -1e15, 999999999999999.0, 99999999999999.99, 999999999999999.4,
                                0.0001, -0.0001, 0.00015, 0.00009999, 1e-5, -0.0, 5e-324, DBL_MAX,
                                123456789012345.6, 0.1 + 0.2, 2.675, 1.005, 1234.5678, -98765.4321,
                                0.000123456789012345, 0.00001234, 1.0 / 3, 2e-16, 0.1, 1e14 + 0.5};
  // 20001 integers over 1 to 10000 give values of 0 to 4 decimals, alternating sign, 100005 in
  // all.
  for (int m = 0; m <= 20000; ++m)
    for (const double p : {1.0, 10.0, 100.0, 1000.0, 10000.0}) values.push_back((m % 2 ? -m : m) / p);
  // A fixed seed, so any mismatch recurs on every run.
  std::mt19937_64 random(39);
  for (int i = 0; i < 200000; ++i) {
    const double p = std::pow(10.0, double(random() % 19));
    values.push_back(double(random() % 1000000000000000ULL) / p);
    values.push_back(double(random() % 100000000ULL) / p);
    // Raw random bit patterns also bring NaNs, infinities and subnormals.
    values.push_back(std::bit_cast<double>(random()));
  }
  // U+066B lies beyond Latin-1, so a writer that only handled single-byte separators would differ
  // here.
  for (const QChar sep : {QChar(u'.'), QChar(u','), QChar(u'\u066b')}) {
    TFormatSettings f = FixedFormatSettings();
    f.DecimalSeparator = sep;
    // The thousand separator is chosen so it never equals the decimal separator.
    f.ThousandSeparator = sep == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
    int wrong = 0;
    QString example;
    for (const double v : values) {
      // The "x" prefix checks that AppendNumberText appends to the text and does not replace it.
      QString text = QStringLiteral("x");
      AppendNumberText(text, v, f);
      const QString expected = QStringLiteral("x") + FloatToStrF(v, ffGeneral, 15, 0, f);
      // Only the first mismatch is kept, with 17 digits, enough to tell that double apart from its
      // neighbours.
      if (text != expected && wrong++ == 0) example = QString::number(v, 'g', 17) + QLatin1Char(' ') + text;
    }
    EXPECT_EQ(wrong, 0) << example.toStdString();
  }
}

class SheetWriterFailures : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // The threadsafe style re-runs the test binary for each death test, as the save starts
    // threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
  QString Path(const char* Name) const { return QDir(dir.path()).filePath(QString::fromLatin1(Name)); }
  static bool Save(TPlainSheet& S, const QString& File) {
    TDataFileInfo info;
    info.Version = QStringLiteral("1.0");
    info.SavedOn = QStringLiteral("now");
    QString error;
    return WriteDataFile(S, File, info, true, error);
  }
  // A file and its backup on disk, and the sheet changed since.
  void SavedTwice(TPlainSheet& S, int Cases, const QString& File) {
    S.NewSheet(20, Cases);
    for (int r = 1; r <= Cases; ++r)
      for (int c = 1; c <= 20; ++c) S.PutNumber(c, r, r * 0.0001 + c);
    ASSERT_TRUE(Save(S, File));
    S.PutNumber(1, 1, 2.5);
    ASSERT_TRUE(Save(S, File));
    S.PutNumber(1, 1, 3.5);
  }

  TScopedFormatSettings fs{FixedFormatSettings()};
  QTemporaryDir dir;
};

// A disk filling midway, while the pieces are made on threads: the old file and its backup stay.
TEST_F(SheetWriterFailures, DiskFullMidwayLeavesTheFileAndItsBackup) {
  // Small pieces on several threads, so the limit is hit while pieces are still being made.
  const TTinySplits tiny(TSheetSplit{4, 1, 200});
  TPlainSheet s;
  const QString file = Path("Full.vxp");
  SavedTwice(s, 3000, file);
  const QMap<QString, QByteArray> before = FolderBytes(dir.path());
  // The file and its backup.
  ASSERT_EQ(before.size(), 2);
  const qint64 size = before.value(QStringLiteral("Full.vxp")).size();
  // Limits of 4096 bytes, half the file and one byte short of it make the write fail early, midway
  // and at its very end.
  for (const qint64 limit : {qint64(4096), size / 2, size - 1}) {
    // Each limit is tried in a child process, so the limit and any signal it raises stay out of
    // the test runner.
    EXPECT_EXIT(
        {
          bool ok = false;
          {
            testenv::TFileSizeLimit full(limit);
            ok = Save(s, file);
          }
          if (ok) EndChild(false, "a save past the limit said it was written");
          EndChild(FolderBytes(dir.path()) == before, "the folder changed");
        },
        ::testing::ExitedWithCode(0), "")
        << limit;
  }
}

// Memory running out while the pieces are made (on a thread or on the caller's): the save says so
// and leaves the file and its backup, or it is written whole; the process is never killed.
TEST_F(SheetWriterFailures, OutOfMemoryLeavesTheFileOrWritesItWhole) {
  // Where the address-space cap is not enforced, running out of memory cannot be provoked.
  if (!testenv::AllocationsMeetLimits) GTEST_SKIP() << "address-space caps do not bind here";
  constexpr qint64 kMB = 1024 * 1024;
  TPlainSheet s;
  const QString file = Path("Low.vxp");
  SavedTwice(s, 100000, file);
  const QMap<QString, QByteArray> before = FolderBytes(dir.path());
  // Rooms from 2 MB to 160 MB make the save fail at different stages, or succeed when the room is
  // large enough.
  for (const qint64 room : {2 * kMB, 12 * kMB, 40 * kMB, 160 * kMB}) {
    EXPECT_EXIT(
        {
          if (!testenv::LimitAddressSpace(room)) EndChild(false, "no limit");
          const bool ok = Save(s, file);
          rlimit lim{};
          getrlimit(RLIMIT_AS, &lim);
          lim.rlim_cur = lim.rlim_max;
          setrlimit(RLIMIT_AS, &lim);
          if (!ok) EndChild(FolderBytes(dir.path()) == before, "a failed save changed the folder");
          QStringList lines;
          s.SetSaveFormat(ffTSVTextTag);
          s.SaveToStrings(lines);
          const QByteArray onDisk = testenv::ReadBytes(file);
          const QByteArray grid = EncodeWin1252(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
          EndChild(onDisk.endsWith(grid), "the written file is not the sheet");
        },
        ::testing::ExitedWithCode(0), "")
        << room / kMB << " MB";
  }
}

}  // namespace
