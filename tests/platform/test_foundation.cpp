#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <thread>

#include <sys/stat.h>

#include "common/TestEnv.h"
#include "platform/Colors.h"
#include "platform/IniFile.h"
#include "platform/MathUtil.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"

namespace {

using testenv::ReadBytes;
using testenv::WriteBytes;

TEST(Win1252, AllBytesRoundTrip) {
  QByteArray all;
  for (int i = 0; i < 256; ++i) all.append(static_cast<char>(i));
  const QString text = DecodeWin1252(all);
  ASSERT_EQ(text.size(), 256);
  EXPECT_EQ(EncodeWin1252(text), all);
  EXPECT_EQ(text[0xBB].unicode(), TagMarker);
  EXPECT_EQ(text[0x80].unicode(), 0x20AC);  // euro sign
  EXPECT_EQ(text[0x9F].unicode(), 0x0178);
  EXPECT_EQ(EncodeWin1252(QString(QChar(0x4E2D))), QByteArray("?"));
  EXPECT_FALSE(IsWin1252(QString(QChar(0x4E2D))));
}

TEST(Lines, SplitAnyLineEnd) {
  struct C {
    QString text;
    QStringList lines;
  };
  const C cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},  // LF then CR: two breaks
      {"", {}},
      {"\r\n", {""}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines) << c.text.toStdString();
}

TEST(Lines, FileRoundTripIsCrLf1252) {
  const QString path = QDir(testenv::WorkDir()).filePath("lines.txt");
  ASSERT_TRUE(WriteTextLines(path, {QString(QChar(TagMarker)) + "x", "\u20AC"}));
  EXPECT_EQ(ReadBytes(path), QByteArray("\xBBx\r\n\x80\r\n"));
  QStringList back;
  ASSERT_TRUE(ReadTextLines(path, back));
  EXPECT_EQ(back, QStringList({QString(QChar(TagMarker)) + "x", "\u20AC"}));
  QString err;
  EXPECT_FALSE(ReadTextLines(path + ".missing", back, &err));
  EXPECT_FALSE(err.isEmpty());
}

// A file's bytes as they are, also past the size told up front (a /proc file tells 0), and the
// refusals with their reasons.
TEST(Lines, FileBytesReadWhole) {
  const QString path = QDir(testenv::WorkDir()).filePath("bytes.bin");
  const QByteArray bytes = QByteArray("\xBB\0\r\n\r", 5).repeated(40000) + "end";
  ASSERT_TRUE(WriteBytes(path, bytes));
  QByteArray back;
  ASSERT_TRUE(ReadFileBytes(path, back));
  EXPECT_EQ(back, bytes);
  ASSERT_TRUE(ReadFileBytes(QStringLiteral("/proc/self/status"), back));
  EXPECT_TRUE(back.startsWith("Name:"));
  EXPECT_TRUE(back.contains("VmRSS:"));
  QString err;
  back = "kept";
  EXPECT_FALSE(ReadFileBytes(path, back, &err, bytes.size() - 1));
  EXPECT_EQ(err, QStringLiteral("File is too large."));
  EXPECT_FALSE(ReadFileBytes(path + ".missing", back, &err));
  EXPECT_FALSE(err.isEmpty());
  EXPECT_EQ(back, QByteArray("kept"));
}

// A regular file is read where it lies, at any place, and a file cut short after it was opened is
// told, not read as shorter; a pipe and a file that tells no size are read whole first.
TEST(Lines, FileBytesReadByBlock) {
  const QString path = QDir(testenv::WorkDir()).filePath("blocks.bin");
  ASSERT_TRUE(WriteBytes(path, QByteArray("0123456789abcdef")));
  QString err;
  const std::unique_ptr<TByteSource> file = OpenFileBytes(path, &err);
  ASSERT_TRUE(file) << err.toStdString();
  ASSERT_EQ(file->Size(), 16);
  char got[8] = {};
  EXPECT_EQ(file->ReadAt(3, got, 4), 4);
  EXPECT_EQ(QByteArray(got, 4), QByteArray("3456"));
  EXPECT_EQ(file->ReadAt(13, got, 8), 3);
  EXPECT_EQ(QByteArray(got, 3), QByteArray("def"));
  ASSERT_TRUE(QFile::resize(path, 10));
  try {
    file->ReadAt(8, got, 8);
    ADD_FAILURE() << "a file cut short read as shorter";
  } catch (const EReadFailed& e) {
    EXPECT_EQ(e.Reason(), QStringLiteral("The file changed while it was read."));
  }

  const QString fifo = QDir(testenv::WorkDir()).filePath("bytes.fifo");
  QFile::remove(fifo);
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QByteArray piped = QByteArray("a\tb\r\n1\t2\r\n").repeated(20000);
  std::thread writer([&] { WriteBytes(fifo, piped); });
  const std::unique_ptr<TByteSource> pipe = OpenFileBytes(fifo, &err);
  writer.join();
  ASSERT_TRUE(pipe) << err.toStdString();
  ASSERT_EQ(pipe->Size(), piped.size());
  QByteArray back(piped.size(), Qt::Uninitialized);
  EXPECT_EQ(pipe->ReadAt(0, back.data(), back.size()), piped.size());
  EXPECT_EQ(back, piped);

  const std::unique_ptr<TByteSource> proc = OpenFileBytes(QStringLiteral("/proc/self/status"));
  ASSERT_TRUE(proc);
  back.resize(5);
  ASSERT_EQ(proc->ReadAt(0, back.data(), 5), 5);
  EXPECT_EQ(back, QByteArray("Name:"));

  err.clear();
  EXPECT_FALSE(OpenFileBytes(path + ".missing", &err));
  EXPECT_FALSE(err.isEmpty());
}

// A large file is read in pieces: a line break, a CR LF or a long line falling across the end of
// a piece reads the same as anywhere else. Padding the first line puts a CR of the equal lines
// after it at every position modulo their length, so whatever the size of the pieces, one run
// has a CR LF split between two of them, and one a lone CR ending a piece.
TEST(Lines, LargeFileReadsTheSameWhereverItsBreaksFall) {
  const QString path = QDir(testenv::WorkDir()).filePath("large.txt");
  const QString line = QString(QChar(0x20AC)) + "bc" + QChar(TagMarker);  // bytes 80 62 63 BB
  struct C {
    const char* end;
    int pads;
  };
  for (const C c : {C{"\r\n", 6}, C{"\r", 5}, C{"\n", 1}}) {
    for (int pad = 0; pad < c.pads; ++pad) {
      constexpr int kLines = 50000;
      const QByteArray bytes = QByteArray(pad, 'y') + c.end + (QByteArray("\x80" "bc\xBB") + c.end).repeated(kLines);
      ASSERT_TRUE(WriteBytes(path, bytes));
      QStringList lines;
      ASSERT_TRUE(ReadTextLines(path, lines));
      ASSERT_EQ(lines.size(), kLines + 1) << pad;
      EXPECT_EQ(lines[0], QString(pad, 'y'));
      EXPECT_EQ(lines.count(line), kLines) << pad;
    }
  }
  // A line longer than any piece, and a last line without a break.
  const QByteArray longLine(300000, 'z');
  ASSERT_TRUE(WriteBytes(path, "a\r\n" + longLine + "\r\n\r\nb"));
  QStringList lines;
  ASSERT_TRUE(ReadTextLines(path, lines));
  EXPECT_EQ(lines, QStringList({"a", QString(300000, 'z'), "", "b"}));
}

// A UTF-8 byte-order mark that another program put before the text is no character of it; the
// same bytes later on, or a part of them, are text.
TEST(Lines, AByteOrderMarkBeforeTheTextIsSkipped) {
  const QString path = QDir(testenv::WorkDir()).filePath("marked.txt");
  const struct {
    QByteArray Bytes;
    QStringList Lines;
  } cases[] = {
      {"\xEF\xBB\xBF" "a\r\nb", {"a", "b"}},
      {"\xEF\xBB\xBF", {}},
      {"\xEF\xBB\xBF\r\n", {""}},
      {"a\r\n\xEF\xBB\xBF" "b", {"a", QString::fromUtf8("\u00EF\u00BB\u00BF") + "b"}},
      {"\xEF\xBB", {QString::fromUtf8("\u00EF\u00BB")}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(WriteBytes(path, c.Bytes));
    QStringList lines;
    ASSERT_TRUE(ReadTextLines(path, lines));
    EXPECT_EQ(lines, c.Lines) << c.Bytes.toHex().constData();
  }
}

// Under an address-space limit, in a child process: a file whose lines would not fit is refused
// with the reason before memory runs out (one long line, first as a whole, then as the buffer
// that holds it grows; then a great many short lines), and the lines asked for stay as they were.
TEST(Lines, FileMemoryCannotHoldIsRefused) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  constexpr qint64 kRoom = 100 * 1024 * 1024;
  struct C {
    const char* name;
    QByteArray bytes;
  };
  const C cases[] = {{"long.txt", QByteArray(64 * 1024 * 1024, 'x')},
                     {"longer-than-its-buffer.txt", QByteArray(40 * 1024 * 1024, 'x')},
                     {"short-lines.txt", QByteArray("1\n").repeated(2000000)}};
  for (const C& c : cases) {
    const QString path = QDir(testenv::WorkDir()).filePath(c.name);
    ASSERT_TRUE(WriteBytes(path, c.bytes));
    EXPECT_EXIT(
        {
          QStringList lines{"kept"};
          QString err;
          if (!testenv::LimitAddressSpace(kRoom)) testenv::EndChild(false, "no limit");
          const bool read = ReadTextLines(path, lines, &err);
          testenv::EndChild(!read && lines == QStringList{"kept"} &&
                                err.startsWith("Not enough memory to read the file: its text needs about "),
                            err);
        },
        ::testing::ExitedWithCode(0), "")
        << c.name;
    QFile::remove(path);
  }
}

// Written in pieces too: a line longer than a piece and many lines crossing their ends come out
// whole, each with CR LF, characters outside the code page as "?".
TEST(Lines, LargeFileWritesEveryByte) {
  const QString path = QDir(testenv::WorkDir()).filePath("large-out.txt");
  QStringList lines{QString(QChar(0x20AC)) + QString(100000, 'a'), QString(QChar(0x4E2D))};
  QByteArray expected = "\x80" + QByteArray(100000, 'a') + "\r\n?\r\n";
  for (int i = 0; i < 30000; ++i) lines << QString(QChar(TagMarker)) + "12345";
  expected += QByteArray("\xBB" "12345\r\n").repeated(30000);
  ASSERT_TRUE(WriteTextLines(path, lines));
  EXPECT_EQ(ReadBytes(path), expected);
}

TEST(IniFile, HandEditedFileKeepsItsContent) {
  const QString path = QDir(testenv::WorkDir()).filePath("hand.ini");
  WriteBytes(path,
             "; my notes\r\n[Prefs]\r\nAlpha=1\r\n; keep me\r\nbeta = 2 \r\n\r\n[Other]\nX=abc\n"
             "garbage line\n[Empty]\n");
  {
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("prefs", "BETA", 0), 2);
    EXPECT_EQ(ini.ReadString("OTHER", "x", ""), "abc");
    EXPECT_EQ(ini.ReadSection("Prefs"), QStringList({"Alpha", "beta"}));
    ini.WriteInteger("PREFS", "alpha", 5);  // in place, original spelling of the key kept
    ini.WriteString("Prefs", "Gamma", "g");  // appended after the last key
    ini.WriteBool("New", "Flag", true);
  }
  EXPECT_EQ(ReadBytes(path),
            QByteArray("; my notes\r\n[Prefs]\r\nAlpha=5\r\n; keep me\r\nbeta = 2 \r\nGamma=g\r\n\r\n"
                       "[Other]\r\nX=abc\r\ngarbage line\r\n[Empty]\r\n[New]\r\nFlag=1\r\n"));
}

TEST(IniFile, TypedValuesAndDefaults) {
  const QString path = QDir(testenv::WorkDir()).filePath("typed.ini");
  EXPECT_TRUE(WriteBytes(path, "[S]\nI=12x\nB=7\nB0=0\nF=1.5\nFbad=1e999\nC1=clGray\nC2=$00BAF0F8\nC3=blue\nH=$10\n"));
  TIniFile ini(path);
  EXPECT_EQ(ini.ReadInteger("S", "I", -1), -1);
  EXPECT_EQ(ini.ReadInteger("S", "H", -1), 16);
  EXPECT_EQ(ini.ReadInteger("S", "missing", 9), 9);
  EXPECT_TRUE(ini.ReadBool("S", "B", false));
  EXPECT_FALSE(ini.ReadBool("S", "B0", true));
  EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "F", 0), 1.5);
  EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "Fbad", 2.5), 2.5);
  EXPECT_EQ(ini.ReadColor("S", "C1", 0), clGray);
  EXPECT_EQ(ini.ReadColor("S", "C2", 0), 0xBAF0F8);
  EXPECT_EQ(ini.ReadColor("S", "C3", clRed), clRed);
  ini.WriteFloat("S", "F2", 0.1 + 0.2);
  ini.WriteColor("S", "C4", 0xBAF0F8);
  EXPECT_EQ(ini.ReadString("S", "F2", ""), "0.3");
  EXPECT_EQ(ini.ReadString("S", "C4", ""), "$00BAF0F8");
  ini.DeleteKey("S", "I");
  EXPECT_FALSE(ini.ValueExists("S", "I"));
  ini.EraseSection("s");
  EXPECT_FALSE(ini.SectionExists("S"));
}

TEST(IniFile, BinaryGarbageDoesNotCrash) {
  const QString path = QDir(testenv::WorkDir()).filePath("garbage.ini");
  QByteArray junk;
  for (int i = 0; i < 5000; ++i) junk.append(static_cast<char>((i * 7919) % 256));
  EXPECT_TRUE(WriteBytes(path, junk));
  TIniFile ini(path);
  (void)ini.ReadSections();
  EXPECT_EQ(ini.ReadInteger("x", "y", 3), 3);
}

TEST(Colors, Strings) {
  struct C {
    TColor c;
    const char* s;
  };
  const C cases[] = {{clGray, "clGray"},     {clBlack, "clBlack"},   {clBtnFace, "clBtnFace"},
                     {0xBAF0F8, "$00BAF0F8"}, {clNone, "clNone"},     {clWindow, "clWindow"},
                     {0x123456, "$00123456"}};
  for (const auto& c : cases) {
    EXPECT_EQ(ColorToString(c.c), QString::fromLatin1(c.s));
    EXPECT_EQ(StringToColor(QString::fromLatin1(c.s), -1), c.c) << c.s;
  }
  EXPECT_EQ(StringToColor("CLRED", 0), clRed);
  EXPECT_EQ(StringToColor("255", 0), 255);
  EXPECT_EQ(StringToColor("$", 7), 7);
  EXPECT_EQ(StringToColor("nonsense", 7), 7);
  EXPECT_EQ(ToQColor(RGB(1, 2, 3)), QColor(1, 2, 3));
  EXPECT_EQ(FromQColor(QColor(248, 240, 186)), 0xBAF0F8);
  EXPECT_EQ(ColorToRGB(0x7F123456) & 0xFF000000, 0);
}

TEST(MathUtil, RoundHalvesToEven) {
  const double in[] = {0.5, 1.5, 2.5, -0.5, -1.5, -2.5, 2.4999, 2.5001, 1e300, -1e300, NAN};
  const int64_t out[] = {0, 2, 2, 0, -2, -2, 2, 3, INT64_MAX, INT64_MIN, 0};
  for (size_t i = 0; i < std::size(in); ++i) EXPECT_EQ(Round(in[i]), out[i]) << in[i];
  EXPECT_EQ(RoundInt(1e12), INT32_MAX);
  EXPECT_EQ(Trunc(-2.7), -2);
  EXPECT_EQ(Div(-7, 2), -3);
  EXPECT_EQ(Mod(-7, 2), -1);
  EXPECT_EQ(Div(1, 0), 0);
}

TEST(UiServices, ScriptedDoubleRecordsAndAnswers) {
  TScopedUiServices s;
  s.ui.Queue(mrNo);
  EXPECT_EQ(UiServices().MessageDlgPos("Save?", mtConfirmation, mbYesNoCancel, 0, 14, 20), mrNo);
  EXPECT_EQ(UiServices().MessageDlg("Done", mtInformation, mbOKOnly, 0), mrOk);  // default answer
  s.ui.QueueText("/tmp/x.vxp");
  TFileDialogRequest r;
  EXPECT_TRUE(UiServices().SaveFileDialog(r));
  EXPECT_EQ(r.FileName, "/tmp/x.vxp");
  EXPECT_FALSE(UiServices().OpenFileDialog(r));  // no answer queued: cancelled
  ASSERT_EQ(s.ui.requests.size(), 4u);
  EXPECT_EQ(s.ui.requests[0].kind, TUiRequest::MessagePos);
  EXPECT_EQ(s.ui.requests[0].x, 14);
  EXPECT_EQ(s.ui.requests[0].buttons, mbYesNoCancel);
  EXPECT_EQ(s.ui.Count(TUiRequest::OpenFile), 1);
}

}  // namespace
