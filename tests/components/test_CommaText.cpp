// The comma unit: a line's fields, the records quoted fields carry over lines, the writing of a
// field; and the same records through File > Open and Paste as a New DataSheet.
#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "common/TestEnv.h"
#include "components/CommaText.h"
#include "components/DataFile.h"
#include "components/PlainSheet.h"
#include "fuzz/SheetSupport.h"
#include "platform/Locale.h"
#include "platform/TextCodec.h"

namespace {

using testenv::L;

// The fields of a line as the reader stores them.
QStringList ReadCommaText(QStringView Line) {
  QStringList out;
  ScanCommaText(Line, [&](QStringView f) { out << f.toString(); });
  return out;
}

// A line of fields as the save writes a case line.
QString WriteLine(const QStringList& Fields) {
  QString line;
  for (qsizetype i = 0; i < Fields.size(); ++i) AppendCommaField(line, Fields[i], i == 0, i == Fields.size() - 1);
  return line;
}

}  // namespace

TEST(CommaText, ReadAndWrite) {
  struct R {
    const char* line;
    std::vector<const char*> fields;
  };
  const R reads[] = {
      {"Sample name,SiO2", {"Sample name", "SiO2"}},  // an unquoted blank does not split a field
      {"a b,c", {"a b", "c"}},
      {"\"a b\",c", {"a b", "c"}},
      {"  a , b  ", {"a", "b"}},
      {"a,,b", {"a", "", "b"}},
      {",a", {"", "a"}},
      {"a,", {"a"}},
      {"\"x\"\"y\",z", {"x\"y", "z"}},
      {"\"open,end", {"open,end"}},
      {"\"\"", {""}},
      {"", {}},
      {"\"a\"b,c", {"a", "b", "c"}},
  };
  for (const auto& r : reads) {
    QStringList want;
    for (const char* f : r.fields) want << QString::fromUtf8(f);
    EXPECT_EQ(ReadCommaText(QString::fromUtf8(r.line)), want) << r.line;
  }
  EXPECT_EQ(WriteLine(L({"a", "b c", "\"q\"", "x,y", "tab\there", ""})),
            QStringLiteral("a,\"b c\",\"\"\"q\"\"\",\"x,y\",\"tab\there\",\"\""));
  EXPECT_EQ(WriteLine(L({""})), QStringLiteral("\"\""));
  EXPECT_EQ(WriteLine(L({"", ""})), QStringLiteral(",\"\""));
  EXPECT_EQ(WriteLine(L({"", "", ""})), QStringLiteral(",,\"\""));
  EXPECT_EQ(WriteLine({}), QString());
  const QStringList fields = L({" lead", "trail ", "mid dle", "q\"", ",", "plain"});
  EXPECT_EQ(ReadCommaText(WriteLine(fields)), fields);
}

// Mended: a NUL at a field's edge was skipped as a blank on reading, and an empty last field was
// written as a trailing comma, which adds no field; every list of fields now reads back as written.
TEST(CommaText, EveryFieldListReadsBackAsWritten) {
  const QChar nul(u'\0');
  EXPECT_EQ(WriteLine({QString(nul) + "x", "1"}), QString(nul) + "x,1");
  EXPECT_EQ(ReadCommaText(QString(nul) + "x, " + nul), QStringList({QString(nul) + "x", QString(nul)}));
  const QStringList cases[] = {
      {QString(nul) + "x", "1"},
      {"x" + QString(nul), QString(nul)},
      {QString(QChar(u'\x1f')) + "a", "b"},
      {"a", ""},
      {"", ""},
      {"", "", ""},
      {"", "b", ""},
  };
  for (const QStringList& fields : cases) EXPECT_EQ(ReadCommaText(WriteLine(fields)), fields) << fields.join(QLatin1Char('|')).toStdString();
}

// Parts that no thread count divides evenly, and fewer indexes than threads.
// Pasted sheet text: comma text's records keep the line breaks of their quoted fields; anything
// else splits at every line break as before.
TEST(SplitSheetText, CommaRecordsKeepTheirQuotedLineBreaks) {
  const struct {
    const char* Text;
    QStringList Lines;
  } cases[] = {
      {"A,B\r\n\"x\r\ny\",1\r\n\"q\ny\"\"\",2\r\n", {"A,B", "\"x\r\ny\",1", "\"q\ny\"\"\",2"}},
      {"\"Na\rme\",B\n;\"c\n1,\" 2\n\"\n\n", {"\"Na\rme\",B", ";\"c", "1,\" 2\n\"", ""}},
      // No field spans lines, a quote stays open, tab text: split at every break.
      {"A,\"B\"\r\n1,2", {"A,\"B\"", "1,2"}},
      {"A,B\r\n\"x,1\r\ny,2\r\n", {"A,B", "\"x,1", "y,2"}},
      {"A\tB\r\n\"x\t1\r\ny\"\t2", {"A\tB", "\"x\t1", "y\"\t2"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitSheetText(QString::fromLatin1(c.Text)), c.Lines) << c.Text;
}


namespace {

// Each row of the sheet, names line first, its variables' texts joined by "|".
QStringList Rows(TPlainSheet& S) {
  QStringList out;
  for (int r = 0; r < S.RowCount(); ++r) {
    QStringList cells;
    for (int c = 1; c < S.ColCount(); ++c) {
      double v = 0;
      if (r > 0 && S.GetCellKind(c, r) == ckNumber && S.GetNumber(c, r, v))
        cells << QString::number(v);
      else
        cells << (r == 0 ? S.GetColName(c) : S.SheetCells().Text(c, r));
    }
    out << cells.join(QLatin1Char('|'));
  }
  return out;
}

QStringList Opened(const QByteArray& Bytes, qsizetype Block = TSheetBytes::DefaultBlockBytes) {
  TPlainSheet s;
  const TSheetBytes text(std::make_shared<TMemoryBytes>(Bytes), Block);
  QStringList own = text.OtherLines();
  QStringList headerSlots = EmptyHeaderSlots();
  TakeHeaderLines(own, headerSlots);
  s.LoadFromBytes(text, true);
  return Rows(s);
}

QStringList Pasted(const QByteArray& Bytes) {
  TPlainSheet s;
  QStringList lines = SplitSheetText(DecodeWin1252(Bytes));
  QStringList headerSlots = EmptyHeaderSlots();
  if (!LoadDataLines(s, lines, headerSlots, true).Loaded()) return {};
  return Rows(s);
}

QByteArray WithBreaks(const char* Text, const char* Break) {
  return QByteArray(Text).replace("\n", Break);
}

}  // namespace

// A quote at a field's start holds the lines below it only when its field closes well formed; any
// other quote reads by its line, and what stands before and after it stays whole. Open and Paste as
// a New DataSheet read alike, with every line end, whatever block and part edges fall on.
TEST(CommaRecords, StrayQuotesTakeNothingAndWellFormedFieldsSpanLines) {
  const struct {
    const char* What;
    const char* Text;  // "\n" stands for each kind of line end in turn
    std::vector<const char*> Rows;
  } cases[] = {
      {"stray quote closed later", "A,B\n1,\"x\n2,3\n4,\"y\"\n", {"A|B", "1|x", "2|3", "4|y"}},
      {"stray quote in the names line", "A,\"B\n1,2\n3,\"z\"\n", {"A|B", "1|2", "3|z"}},
      {"stray quote before a whole line", "A,B\n1,\"x\n\"w\",2\n", {"A|B", "1|x", "w|2"}},
      {"open at the end after a field over lines", "A,B\n1,\"x\ny\"\n2,\"z\n", {"A|B", "1|x\ny", "2|z"}},
      {"open at the very end without a break", "A,B\n1,\"x\ny\"\n2,\"z", {"A|B", "1|x\ny", "2|z"}},
      {"both kinds in one file", "A,B\n1,\"a\nb\"\n2,\"c\n3,4\n5,\"d\ne\"\n",
       {"A|B", "1|a\nb", "2|c", "3|4", "5|d\ne"}},
      {"separator and doubled quote inside", "A,B\n1,\"x,\"\"q\"\"\ny\"\n2,3\n", {"A|B", "1|x,\"q\"\ny", "2|3"}},
      {"an open tail after a field over lines", "A,B,C\n1,\"p\nq\",\"r\n2,3,4\n", {"A|B|C", "1|p\nq|r", "2|3|4"}},
      {"blanks after the closing quote", "A,B\n\"x\ny\" ,1\n2,3\n", {"A|B", "x\ny|1", "2|3"}},
      {"empty lines inside a field", "A,B\n1,\"x\n\n\ny\"\n2,3\n", {"A|B", "1|x\n\n\ny", "2|3"}},
      {"names over lines", "\"A\nB\",C\n1,2\n", {"A\nB|C", "1|2"}},
      {"an inch mark inside a field", "A,B\n1,5\" pipe\n2,\"x\"\n", {"A|B", "1|5\" pipe", "2|x"}},
      {"a quote closed by text after it", "A,B\n1,\"x\ny\"z\n2,3\n", {"A|B", "1|x", "y\"z|", "2|3"}},
      {"a header line between stray quotes", "A,B\n1,\"x\n;@w\t9\t9\n2,\"y\"\n", {"A|B", "1|x", "2|y"}},
      // A line starting with ";" is a record of its own: its quote takes no data line with it.
      {"a comment opens no field", "A,B\n;note,\"c\nd\",1\n2,3\n", {"A|B", "d\"|1", "2|3"}},
  };
  // Every text is taken apart in parts; the cells are filled on one thread.
  const fuzz::TTinySplits tiny(TSheetSplit{SheetParallelCells, 1, 65536});
  for (const auto& c : cases) {
    for (const char* brk : {"\n", "\r\n", "\r"}) {
      SCOPED_TRACE(testing::Message() << c.What << ", break " << QByteArray(brk).toHex().constData());
      QStringList want;
      // A cell keeps each line break of its text as a blank.
      for (const char* r : c.Rows) {
        QString row = DecodeWin1252(WithBreaks(r, brk));
        want << (row.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' ')));
      }
      const QByteArray text = WithBreaks(c.Text, brk);
      EXPECT_EQ(Pasted(text), want);
      EXPECT_EQ(Opened(text), want);
      // A comment before the text moves every part edge over it; blocks of 3 bytes cut every line.
      for (int pad = 1; pad <= int(text.size()); pad += QByteArray(brk) == "\r\n" ? 2 : 5) {
        const QByteArray padded = ";" + QByteArray(pad - 1, '-') + brk + text;
        ASSERT_EQ(Opened(padded, 3), want) << "padding " << pad;
      }
    }
  }
}

// A decimal separator that Windows-1252 cannot hold (U+066B) is saved as "." and read back as
// the same number; a separator the code page holds is saved as it is, the comma one in quotes.
TEST(CommaRecords, NumbersRoundTripUnderEveryDecimalSeparator) {
  const double values[] = {1.5, -0.0001, 123456.789, 2.5e-20, 0};
  const struct {
    const char* Locale;
    const char* FirstLine;  // the file's first case line
  } cases[] = {
      {"ar_EG", "1.5,-0.0001,123456.789,2.5E-20,0"},
      {"fa_IR", "1.5,-0.0001,123456.789,2.5E-20,0"},
      {"de_DE", "\"1,5\",\"-0,0001\",\"123456,789\",\"2,5E-20\",0"},
      {"en_US", "1.5,-0.0001,123456.789,2.5E-20,0"},
  };
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Locale);
    const TScopedFormatSettings fs{LocaleFormatSettings(QLocale(QString::fromLatin1(c.Locale)))};
    TPlainSheet s;
    s.NewSheet(int(std::size(values)), 1);
    for (int i = 0; i < int(std::size(values)); ++i) ASSERT_TRUE(s.PutFreshNumber(i + 1, 1, values[i]));
    const QString name = dir.filePath(QStringLiteral("n.csv"));
    QString error;
    ASSERT_TRUE(WriteDataFile(s, name, TDataFileInfo{}, false, error)) << error.toStdString();
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[1].trimmed(), QByteArray(c.FirstLine));
    TPlainSheet back;
    ASSERT_TRUE(ReadDataFile(back, name, true).Loaded());
    ASSERT_EQ(back.ColCount(), int(std::size(values)) + 1);
    for (int i = 0; i < int(std::size(values)); ++i) {
      double v = -1;
      EXPECT_EQ(back.GetCellKind(i + 1, 1), ckNumber) << i;
      EXPECT_TRUE(back.GetNumber(i + 1, 1, v));
      EXPECT_EQ(v, values[i]) << i;
    }
  }
}

// Text written by Python's csv module (every field quoted where it must be, line breaks inside
// fields, CR LF between records) reads back field for field.
TEST(CommaRecords, TextWrittenByPythonsCsvModuleReadsBackEqual) {
  const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
  if (python.isEmpty()) GTEST_SKIP() << "no python3";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString name = dir.filePath(QStringLiteral("py.csv"));
  const char* script =
      "import csv, sys\n"
      "rows = [['Name', 'Note', 'Ratio'], ['a', 'two\\nlines', 'x'], ['say \"hi\"', 'comma, inside', 'y'],\n"
      "        ['cr\\r\\nlf', '', 'z'], ['5\" pipe', '\"', 'w'], ['last', 'blank\\n\\nline', 'v']]\n"
      "with open(sys.argv[1], 'w', newline='', encoding='cp1252') as f:\n"
      "    csv.writer(f).writerows(rows)\n";
  QProcess p;
  p.start(python, {QStringLiteral("-c"), QString::fromLatin1(script), name});
  ASSERT_TRUE(p.waitForFinished(30000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  TPlainSheet s;
  ASSERT_TRUE(ReadDataFile(s, name, true).Loaded());
  // A cell keeps each line break of its text as a blank.
  const QStringList want = L({"Name|Note|Ratio", "a|two lines|x", "say \"hi\"|comma, inside|y", "cr  lf||z",
                              "5\" pipe|\"|w", "last|blank  line|v"});
  EXPECT_EQ(Rows(s), want);
}

// Random tables written by Python's csv module read back cell for cell through File > Open and
// Paste as a New DataSheet: quoted fields hold commas, quotes, TABs and every kind of line break,
// the first record's too. Mended: a TAB inside a quoted field on a later line of the first record
// made the whole text tab text, and every quoted line break then split a case.
TEST(CommaRecords, RandomTablesWrittenByPythonsCsvModuleReadBackEqual) {
  int lateTabs = 0;
  const QList<testenv::TCsvTable> tables = testenv::PythonCsvTables(1000, 53, &lateTabs);
  if (tables.isEmpty()) GTEST_SKIP() << "no python3";
  ASSERT_GT(lateTabs, 100);  // the tables reach the case mended
  // Every tenth table is also taken apart in parts, in blocks of 5 bytes.
  auto split = [](const QByteArray& Bytes) {
    const fuzz::TTinySplits tiny(TSheetSplit{SheetParallelCells, 1, 65536});
    return Opened(Bytes, 5);
  };
  int wrong = 0;
  for (qsizetype k = 0; k < tables.size() && wrong < 5; ++k) {
    QStringList want;
    for (const QStringList& row : tables[k].Cells) want << row.join(QLatin1Char('|'));
    const QByteArray& bytes = tables[k].Bytes;
    const bool same = Opened(bytes) == want && Pasted(bytes) == want && (k % 10 != 0 || split(bytes) == want);
    if (!same) {
      ++wrong;
      ADD_FAILURE() << "table " << k << ":\n" << bytes.toStdString() << "\nopened: "
                    << Opened(bytes).join(QLatin1Char('\n')).toStdString()
                    << "\npasted: " << Pasted(bytes).join(QLatin1Char('\n')).toStdString();
    }
  }
}

// One layout rule for the file reader, the paste and the save: a TAB makes tab text unless it
// lies inside a quoted field that closes well formed; the save of a tab file whose names line
// would read otherwise writes the tag field, so that it reads back as written.
TEST(SheetLayout, OneRuleForOpenPasteAndSave) {
  const struct {
    const char* FirstRecord;
    TFileFormat Layout;
  } rules[] = {
      {"A\tB", ffTSVTextOnly},
      {"\xbb\tA\tB", ffTSVTextTag},
      {"A,B", ffCSVTextOnly},
      {"\xbb,A,B", ffCSVTextTag},
      {"\"A\"", ffCSVTextOnly},
      {"A", ffTSVTextOnly},
      {"\"a\tb\",c", ffCSVTextOnly},              // the TAB is the field's
      {"\"x\r\ny\tz\",w", ffCSVTextOnly},          // on a later line of the record
      {"\"a\tb\" ,c", ffCSVTextOnly},             // blanks after the closing quote
      {"\"a\tb\",c\td", ffTSVTextOnly},           // a TAB outside the quotes
      {"\"a\tb\"x,c", ffTSVTextOnly},             // a quote not closed well formed
      {"\"Na\tK\tCa", ffTSVTextOnly},             // a quote never closed
      {"\"A\"\t\"B\"", ffTSVTextOnly},            // quoted tab fields
      {"5\" pipe\tB", ffTSVTextOnly},
  };
  for (const auto& r : rules) EXPECT_EQ(DetectFileFormat(QString::fromLatin1(r.FirstRecord)), r.Layout) << r.FirstRecord;

  // Names that would read as one quoted comma field, or leave a quote open for a later cell to
  // close, are saved behind the tag field and read back as they were.
  const QStringList nameSets[] = {L({"\"Na", "K\""}), L({"a,\"b", "c\""}), L({"\"Na", "K"})};
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const QStringList& names : nameSets) {
    SCOPED_TRACE(names.join(QLatin1Char('|')).toStdString());
    TPlainSheet s;
    s.NewSheet(2, 2);
    s.SetColName(1, names[0]);
    s.SetColName(2, names[1]);
    s.SetCell(1, 1, QStringLiteral("x\""));
    s.SetCell(2, 2, QStringLiteral("y"));
    const QString name = dir.filePath(QStringLiteral("t.tsv"));
    QString error;
    ASSERT_TRUE(WriteDataFile(s, name, TDataFileInfo{}, false, error)) << error.toStdString();
    TPlainSheet back;
    ASSERT_TRUE(ReadDataFile(back, name, true).Loaded());
    EXPECT_EQ(Rows(back), Rows(s));
  }
}
