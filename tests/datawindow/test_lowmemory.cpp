// Memory running short: every command that allocates with the sheet or the file is told or done,
// never killed, and a failure leaves the document (sheet, file name, description, file on disk)
// as it was. Each case runs in a child process under an address-space cap a few to a hundred MB
// above what it uses; such caps do not bind under AddressSanitizer, where these tests skip.
#include <gtest/gtest.h>

#include "common/TestEnv.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <memory>

#include "components/DataFile.h"
#include "components/PlainSheet.h"
#include "components/ZVRichEdit.h"
#include "datawindow/VXMain.h"
#include "datawindow/VXTxt.h"
#include "fuzz/SheetSupport.h"
#include "platform/Locale.h"
#include "platform/MemoryInfo.h"
#include "platform/UiServices.h"
#include "common/MainProbe.h"
#include "common/MainPrefs.h"

namespace {

using testenv::EndChild;
using testenv::LiftAddressSpaceLimit;
using testenv::LimitAddressSpace;
using testenv::ReadBytes;
using testenv::WriteBytes;

constexpr qint64 kMB = 1024 * 1024;
const qint64 kMargins[] = {4 * kMB, 16 * kMB, 64 * kMB, 128 * kMB};

#define SKIP_UNLESS_LIMITS_BIND()                                                             \
  if (!testenv::AllocationsMeetLimits) GTEST_SKIP() << "address-space caps do not bind here"; \
  GTEST_FLAG_SET(death_test_style, "threadsafe")

// The lines of a file after its first (the summary, which holds the time of the save).
QByteArray AfterFirstLine(const QByteArray& Bytes) { return Bytes.mid(Bytes.indexOf('\n') + 1); }

bool Write(TSheetModel& Sheet, const QString& File) {
  TDataFileInfo info;
  info.Version = QStringLiteral("1.0");
  info.SavedOn = QStringLiteral("now");
  QString error;
  return WriteDataFile(Sheet, File, info, false, error);
}

class LowMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    QGuiApplication::clipboard()->clear();
    w = std::make_unique<TVX_Main>();
    w->WSFileHist.SetIniFileName(Path("recent.INI"));
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    ui().Clear();
  }
  TScriptedUiServices& ui() { return scoped.ui; }
  QString Path(const QString& Name) const { return dir.filePath(Name); }
  TZVDataSheet* g() const { return w->ZVDataSheet1; }
  // A saved sheet of Cases cases of 20 numbers each.
  void SavedSheet(int Cases, const QString& File) {
    SetPreferences(*w, {{"SetupNewUtilVars", "0"}});
    TMainProbe::SetDefaultSheetSize(*w, 20, Cases);  // up to 100,000 cases, beyond what Preferences allows
    g()->SetSaved(true);
    w->New1Click(nullptr);
    for (int r = 1; r <= Cases; ++r)
      for (int c = 1; c <= 20; ++c) g()->Model().PutNumber(c, r, r * 100.0 + c + 0.25);
    ASSERT_TRUE(Write(g()->Model(), File));
    TMainProbe::FFileName(*w) = File;
  }
  // A few cells across the sheet, as their texts, with its size, some columns' formats, the
  // undo it holds and whether it counts as saved.
  QStringList Sample() {
    TSheetModel& m = g()->Model();
    QStringList s{QString::number(g()->ColCount()), QString::number(g()->RowCount()), QString::number(m.GetUndoKind()),
                  QString::number(m.IsSaved())};
    for (const int r : {0, 1, 2, g()->RowCount() / 2, g()->RowCount() - 1})
      for (const int c : {1, 5, 6, 7, 20, g()->ColCount() - 1}) s << m.GetValueText(c, r) << m.Cells(c, r);
    for (const int c : {1, 6, g()->ColCount() - 1}) {
      const TNumFormat f = m.GetColNumberFormat(c);
      s << QStringLiteral("%1/%2/%3").arg(f.Format).arg(f.Precision).arg(f.Digits);
    }
    return s;
  }
  // The value the saved sheet holds at (column, case), as the sheet shows it.
  static QString Saved(int Col, int Case) { return QString::number(Case * 100.0 + Col + 0.25, 'g', 15); }
  // The one message the command gave, or why there is not one.
  QString OnlyMessage() {
    if (ui().requests.empty()) return QString();
    return ui().requests.size() == 1 ? ui().requests[0].text : QStringLiteral("more than one message");
  }

  TScopedUiServices scoped;
  TScopedFormatSettings fmt{FixedFormatSettings()};
  QTemporaryDir dir;
  std::unique_ptr<TVX_Main> w;
};

// Every command of a table on a sheet of 100,000 cases of 20 variables, each at every margin:
// done, with the result it should have, without a word; or told by name, and then, where the
// command changes the sheet's structure, said not completed with the sheet's cells, formats and
// undo as they were. A save leaves the file on disk with its old or its new contents, whole. (The
// checks run in the child, the cap lifted: the child runs the test from its start in a folder of
// its own. Every insertion, addition and deletion of lines and their undo is tried on the sheet
// model alone too, at more margins.)
TEST_F(LowMemory, CommandsAreDoneOrToldNeverKilled) {
  SKIP_UNLESS_LIMITS_BIND();
  constexpr int kCases = 100000;
  constexpr int kHalf = kCases / 2;
  const QString file = Path("big.vxp");
  SavedSheet(kCases, file);
  g()->Model().SetColNumberFormat(6, TNumFormat{ffExponent, 7, 2});
  const QByteArray oldBytes = ReadBytes(file);
  const QString tsv = Path("big.tsv");
  ASSERT_TRUE(Write(g()->Model(), tsv));
  const QByteArray oldTsv = ReadBytes(tsv);
  // What the saves in the children write when they get through.
  g()->Model().PutNumber(1, 1, 0.5);
  ASSERT_TRUE(Write(g()->Model(), Path("expected.vxp")));
  ASSERT_TRUE(Write(g()->Model(), Path("expected.tsv")));
  const QByteArray newBytes = AfterFirstLine(ReadBytes(Path("expected.vxp")));
  const QByteArray newTsv = ReadBytes(Path("expected.tsv"));
  g()->Model().PutNumber(1, 1, 101.25);
  g()->SetSaved(true);

  const TGridRect allColumns{1, 0, 20, kCases};
  const TGridRect block{2, 1, 20, kCases};
  const TGridRect firstColumns{1, 0, 5, kCases};
  const TGridRect firstHalf{0, 1, 20, kHalf};
  const QString pasted =
      QStringLiteral("1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t16\t17\t18\t19\r\n").repeated(kCases);
  TSheetModel& m = g()->Model();
  const auto cell = [&](int Col, int Case) { return m.GetValueText(Col, Case); };
  struct C {
    const char* name;
    std::function<void()> prepare;  // before the cap
    QAction* TVX_Main::*action;
    bool structural;             // told only with the sheet as it was
    std::function<bool()> done;  // the command's result, when nothing was said
  };
  const C cases[] =
      {
          {"Save", [&] { m.PutNumber(1, 1, 0.5); }, &TVX_Main::Save1, false,
           [&] { return AfterFirstLine(ReadBytes(file)) == newBytes && g()->Saved(); }},
          {"Save",
           [&] {
    m.PutNumber(1, 1, 0.5);
    TMainProbe::FFileName(*w) = tsv;
           },
           &TVX_Main::Save1, false, [&] { return ReadBytes(tsv) == newTsv && g()->Saved(); }},
          {"Copy", [&] { g()->SetSelection(allColumns); }, &TVX_Main::Copy1, false,
           [&] { return QGuiApplication::clipboard()->text().size() > 20 * kCases; }},
          {"Cut", [&] { g()->SetSelection(block); }, &TVX_Main::Cut1, false,
           [&] { return cell(2, 1).isEmpty() && cell(20, kCases).isEmpty() && cell(1, 1) == Saved(1, 1); }},
          {"Paste",
           [&] {
    QGuiApplication::clipboard()->setText(pasted);
    g()->SetSelection(TGridRect{2, 1, 2, 1});
           },
           &TVX_Main::PasteBlock1, false, [&] { return cell(2, kCases) == "1" && cell(20, 1) == "19"; }},
          {"Undo",
           [&] {
    g()->SetSelection(block);
    w->Clear1Click(w->Clear1);
           },
           &TVX_Main::Undo1, false, [&] { return cell(2, 1) == Saved(2, 1) && cell(20, kCases) == Saved(20, kCases); }},
      {"Delete Columns", [&] { g()->SetSelection(firstColumns); }, &TVX_Main::DeleteColumns1, true,
       [&] {
    return g()->ColCount() == 16 && cell(1, 1) == Saved(6, 1) && cell(15, kCases) == Saved(20, kCases) &&
           m.GetColNumberFormat(1).Format == ffExponent;
       }},
      {"Delete Rows", [&] { g()->SetSelection(firstHalf); }, &TVX_Main::DeleteRows1, true,
       [&] {
    return g()->RowCount() == kCases - kHalf + 1 && cell(1, 1) == Saved(1, kHalf + 1) &&
           cell(20, kCases - kHalf) == Saved(20, kCases);
       }},
      {"Insert Columns", [&] { g()->SetSelection(firstColumns); }, &TVX_Main::InsertColumns1, true,
       [&] {
    return g()->ColCount() == 26 && cell(1, 1).isEmpty() && cell(6, 1) == Saved(1, 1) &&
           cell(25, kCases) == Saved(20, kCases) && m.GetColNumberFormat(11).Format == ffExponent;
       }},
      {"Undo",
       [&] {
    g()->SetSelection(firstColumns);
    w->DeleteColumns1Click(w->DeleteColumns1);
       },
       &TVX_Main::Undo1, true,
       [&] {
    return g()->ColCount() == 21 && cell(1, 1) == Saved(1, 1) && cell(5, kCases) == Saved(5, kCases) &&
           cell(20, kCases) == Saved(20, kCases) && m.GetColNumberFormat(6).Format == ffExponent;
      }},
      };
  // A child ends with 0 for a command done (or told part way, where that may be), kToldUnchanged
  // for one said not completed that left the sheet as it was.
  int told = 0;
  const testenv::TDoneOrTold doneOrTold{&told};
  for (const C& c : cases)
    for (const qint64 margin : kMargins) {
      EXPECT_EXIT(
          {
            c.prepare();
            const QStringList before = Sample();
            const QString name = w->FileName();
            ui().Clear();
            if (!LimitAddressSpace(margin)) EndChild(false, "no limit");
            (w.get()->*c.action)->trigger();
            LiftAddressSpaceLimit();
            const QString said = OnlyMessage();
            const QByteArray onDisk = ReadBytes(file);
            if (onDisk != oldBytes && AfterFirstLine(onDisk) != newBytes) EndChild(false, "the file is broken");
            const QByteArray tsvOnDisk = ReadBytes(tsv);
            if (tsvOnDisk != oldTsv && tsvOnDisk != newTsv) EndChild(false, "the text file is broken");
            if (said.isEmpty()) EndChild(c.done(), "nothing said, and the command was not done");
            const QString notDone =
                QStringLiteral(
                    "Not enough memory for \"%1\" on the DataSheet \"%2\".\n\rThe command was not completed.")
                    .arg(QLatin1String(c.name), name);
            const bool unchanged = Sample() == before;
            if (said == notDone && !unchanged) EndChild(false, "said not completed, but the sheet changed");
            if (said == notDone) std::_Exit(testenv::kToldUnchanged);
            const bool toldByName =
                said.startsWith(QStringLiteral("Not enough memory for \"%1\" on the DataSheet \"%2\".")
                                    .arg(QLatin1String(c.name), name)) ||
                said.startsWith(
                    QStringLiteral("Cannot create file \"%1\". Not enough memory").arg(QDir::toNativeSeparators(name)));
            EndChild(toldByName && !c.structural, said);
          },
          doneOrTold, "")
          << c.name << " with " << margin / kMB << " MB";
    }
  // The caps bite: some commands ran short and said so, with the sheet as it was.
  EXPECT_GT(told, 0);
}

// A file whose cells fit but whose texts run the memory out while the new sheet is filled: the
// load is refused by name, and the document keeps its sheet, file name and description.
TEST_F(LowMemory, FailedOpenKeepsTheDocument) {
  SKIP_UNLESS_LIMITS_BIND();
  const QString good = Path("good.vxp");
  ASSERT_TRUE(WriteBytes(good, "\xBB\tA\tB\r\n;;kept\r\n\tkeep\t1\r\n"));
  ASSERT_TRUE(w->OpenDataFile(good, true));
  QByteArray text("A\tB\tC\tD\tE\r\n");
  for (int r = 0; r < 300000; ++r) text += "t123456789012345678\tu123456789012345678\tv1234567890123\tw12\tx12345\r\n";
  const QString big = Path("texts.tsv");
  ASSERT_TRUE(WriteBytes(big, text));
  for (const qint64 margin : kMargins) {
    EXPECT_EXIT(
        {
          ui().Clear();
          if (!LimitAddressSpace(margin)) EndChild(false, "no limit");
          const bool opened = w->OpenDataFile(big, true);
          const QString said = OnlyMessage();
          EndChild(!opened && said.startsWith("Error loading " + big + "\n\r") && said.contains("emory") &&
                       w->FileName() == good && w->Description() == "kept" && g()->Cells(1, 1) == "keep" &&
                       g()->RowCount() == 2 && !g()->isHidden(),
                   said);
        },
        ::testing::ExitedWithCode(0), "")
        << margin / kMB << " MB";
  }
}

// A sort of a million cases at every margin: done, with its undo, or bad_alloc with no row moved
// and the last undo kept (the data window tells it).
TEST(LowMemorySheet, SortShortOfMemoryMovesNothing) {
  SKIP_UNLESS_LIMITS_BIND();
  constexpr int kCases = 1000000;
  for (const qint64 margin : kMargins) {
    EXPECT_EXIT(
        {
          TPlainSheet s;
          s.NewSheet(1, kCases);
          for (int r = 1; r <= kCases; ++r) s.PutNumber(1, r, kCases - r);
          s.SaveUndo(ukEdit, TGridRect{1, 1, 1, 1});
          if (!LimitAddressSpace(margin)) EndChild(false, "no limit");
          bool told = false;
          try {
            s.SortRows(1, 1, kCases);
          } catch (const std::bad_alloc&) {
            told = true;
          }
          LiftAddressSpaceLimit();
          double first = -1;
          double last = -1;
          s.GetNumber(1, 1, first);
          s.GetNumber(1, kCases, last);
          const bool ok = told ? first == kCases - 1 && last == 0 && s.GetUndoKind() == ukEdit
                               : first == 0 && last == kCases - 1 && s.GetUndoKind() == ukSort;
          EndChild(ok, told ? "told, but changed" : "done, but not sorted");
        },
        ::testing::ExitedWithCode(0), "")
        << margin / kMB << " MB";
  }
}

// A file of one line of 48 MB (the names line of one variable) loads with the room of its text
// twice and a little: the line is neither held as bytes and text at once nor copied for its name.
TEST(LowMemoryLoad, OneLongLineLoadsInTheRoomOfItsText) {
  SKIP_UNLESS_LIMITS_BIND();
  constexpr qsizetype kLine = 48 * kMB;
  QTemporaryDir dir;
  const QString p = dir.filePath("line.tsv");
  ASSERT_TRUE(WriteBytes(p, QByteArray(kLine, 'x')));
  EXPECT_EXIT(
      {
        TPlainSheet s;
        if (!LimitAddressSpace(2 * kLine + 40 * kMB)) EndChild(false, "no limit");
        const TDataLoadResult r = ReadDataFile(s, p, true);
        EndChild(r.Loaded() && s.ColCount() == 2 && s.RowCount() == 2 && s.Cells(1, 0).size() == kLine, r.Error);
      },
      ::testing::ExitedWithCode(0), "");
}

// A sparse file of one 8 GB line is refused for its line before anything is decoded, the sheet
// untouched; with or without a names line.
TEST(LowMemoryLoad, HugeLineIsRefusedBeforeTheSheetIsTouched) {
  SKIP_UNLESS_LIMITS_BIND();
  QTemporaryDir dir;
  const QString p = dir.filePath("x.tsv");
  {
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    if (!f.resize(qint64(8) << 30)) GTEST_SKIP() << "no sparse file here";
  }
  for (const bool names : {true, false}) {
    EXPECT_EXIT(
        {
          TPlainSheet s;
          s.NewSheet(2, 2);
          s.SetCell(1, 1, QStringLiteral("kept"));
          const QStringList before = fuzz::Snapshot(s);
          if (!LimitAddressSpace(512 * kMB)) EndChild(false, "no limit");
          const TDataLoadResult r = ReadDataFile(s, p, names);
          // A line a cell cannot hold, or one the memory left cannot: the cap makes it the second.
          EndChild(r.Status == dlTooLarge &&
                       (r.Error == "File is too large: a line of it is longer than a cell can hold." ||
                        r.Error.startsWith("Not enough memory to read the file: its text needs more than ")) &&
                       fuzz::Snapshot(s) == before,
                   r.Error);
        },
        ::testing::ExitedWithCode(0), "")
        << names;
  }
}

// The TextPad's Open of a 20 MB text and its Paste of one, each at every margin and at 256 MB:
// the text is there whole, or the TextPad tells it with its text and file name as they were;
// never killed.
TEST(LowMemoryTextPad, OpenAndPasteAreDoneOrToldNeverKilled) {
  SKIP_UNLESS_LIMITS_BIND();
  QTemporaryDir dir;
  TVX_Txt::SetSettingsFileName(dir.filePath("dezavu.ini"));
  TScopedUiServices scoped;
  auto w = std::make_unique<TVX_Txt>();
  TZVRichEdit* ed = w->TxtRichEdit;
  constexpr int kLines = 200000;
  const QString big = dir.filePath("big.txt");
  QByteArray text;
  for (int r = 0; r < kLines; ++r)
    text += "line " + QByteArray::number(r).rightJustified(8, '0') + QByteArray(86, 'x') + "\r\n";
  ASSERT_TRUE(WriteBytes(big, text));
  const QString pasted = QString::fromLatin1(text);
  const auto whole = [&] {
    return ed->document()->blockCount() > kLines && ed->toPlainText().contains("line 00199999x");
  };
  struct C {
    const char* name;
    std::function<void()> prepare;
    QAction* TVX_Txt::*action;
    std::function<bool()> done;
  };
  const C cases[] = {
      {"Open", [&] { scoped.ui.QueueText(big); }, &TVX_Txt::Open1, [&] { return w->FFileName == big && whole(); }},
      {"Paste", [&] { QGuiApplication::clipboard()->setText(pasted); }, &TVX_Txt::Paste1, whole},
  };
  for (const C& c : cases)
    for (const qint64 margin : {4 * kMB, 16 * kMB, 64 * kMB, 128 * kMB, 256 * kMB}) {
      EXPECT_EXIT(
          {
            ed->SetLines({QStringLiteral("old")});
            ed->SetModified(false);
            const QString name = w->FFileName;
            const QString before = ed->toPlainText();
            scoped.ui.Clear();
            c.prepare();
            if (!LimitAddressSpace(margin)) EndChild(false, "no limit");
            (w.get()->*c.action)->trigger();
            LiftAddressSpaceLimit();
            QString said;
            for (const TUiRequest& r : scoped.ui.requests)
              if (r.kind != TUiRequest::OpenFile) said += r.text;
            if (said.isEmpty()) EndChild(c.done(), "nothing said, and the command was not done");
            EndChild(said.contains(QStringLiteral("emory")) && ed->toPlainText() == before && w->FFileName == name,
                     said);
          },
          ::testing::ExitedWithCode(0), "")
          << c.name << " with " << margin / kMB << " MB";
    }
  w.reset();
  TVX_Txt::SetSettingsFileName(QString());
}

// A memory control group of its own under this process's group, for children to join: its
// folder, or empty where this machine does not let one be made (v2 or v1). The folder's name is
// handed to the test's children through the environment, so that they find it again.
struct TTestGroup {
  QString Dir;
  bool V2 = false;
  TTestGroup() {
    QFile self(QStringLiteral("/proc/self/cgroup"));
    if (!self.open(QIODevice::ReadOnly)) return;
    const QByteArray key = "DEZAVU_TEST_MEMORY_GROUP";
    const QString name = qEnvironmentVariableIsSet(key.constData()) ? qEnvironmentVariable(key.constData())
                                                                    : QStringLiteral("dezavu-test-%1").arg(getpid());
    for (const QByteArray& line : self.readAll().split('\n')) {
      const QList<QByteArray> f = line.split(':');
      if (f.size() < 3) continue;
      const bool v2 = f[0] == "0" && f[1].isEmpty();
      if (!v2 && !f[1].split(',').contains("memory")) continue;
      const QString parent = (v2 ? QStringLiteral("/sys/fs/cgroup") : QStringLiteral("/sys/fs/cgroup/memory")) +
                             QString::fromLocal8Bit(f[2]);
      const QString dir = parent + QLatin1Char('/') + name;
      if (!QDir().exists(dir) && !QDir().mkdir(dir)) continue;
      if (!QFile::exists(dir + (v2 ? "/memory.max" : "/memory.limit_in_bytes"))) {
        QDir().rmdir(dir);
        continue;
      }
      Dir = dir;
      V2 = v2;
      qputenv(key.constData(), name.toLocal8Bit());
      return;
    }
  }
  ~TTestGroup() {
    if (!Dir.isEmpty()) QDir().rmdir(Dir);
  }
  bool SetLimit(qint64 Bytes) const {
    return WriteBytes(Dir + (V2 ? "/memory.max" : "/memory.limit_in_bytes"), QByteArray::number(Bytes));
  }
  // The calling process moves into the group.
  bool Join() const { return WriteBytes(Dir + "/cgroup.procs", QByteArray::number(getpid())); }
};

// A 40 MB file of 1.5 million cases (two numbers and a short text) opened in a memory control
// group limited to 100 to 600 MB: loaded whole, or refused for the memory with the sheet as it
// was; never ended by the system. Skips where no group can be made.
TEST(LowMemoryLoad, OpenUnderAGroupLimitIsLoadedOrToldNeverKilled) {
  // The sanitizers' heap (redzones, a quarantine of freed blocks) costs more than the open's
  // estimate counts: it is made for the program's own heap.
  if (!testenv::AllocationsMeetLimits) GTEST_SKIP() << "the sanitizers' heap is not the one the estimate counts";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const TTestGroup group;
  if (group.Dir.isEmpty()) GTEST_SKIP() << "no memory control group can be made here";
  constexpr int kCases = 1500000;
  QTemporaryDir dir;
  const QString p = dir.filePath("cases.tsv");
  {
    QByteArray text("A\tB\tName\r\n");
    text.reserve(28 * kCases);
    for (int r = 1; r <= kCases; ++r)
      text += QByteArray::number(r) + ".5\t" + QByteArray::number(r % 977) + ".25\tn" + QByteArray::number(r % 9973) +
              "x\r\n";
    ASSERT_TRUE(WriteBytes(p, text));
  }
  for (const qint64 limit : {100 * kMB, 200 * kMB, 250 * kMB, 600 * kMB}) {
    ASSERT_TRUE(group.SetLimit(limit));
    EXPECT_EXIT(
        {
          TPlainSheet s;
          s.NewSheet(2, 2);
          s.SetCell(1, 1, QStringLiteral("kept"));
          const QStringList before = fuzz::Snapshot(s);
          if (!group.Join()) EndChild(false, "cannot join the group");
          const TDataLoadResult r = ReadDataFile(s, p, true);
          if (r.Loaded())
            EndChild(s.RowCount() == kCases + 1 && s.ColCount() == 4 && s.Cells(3, kCases) == "n4050x" &&
                         s.GetValueText(1, kCases) == "1500000.5",
                     "loaded, but not whole");
          EndChild(r.Status == dlTooLarge && r.Error.contains("emory") && fuzz::Snapshot(s) == before, r.Error);
        },
        ::testing::ExitedWithCode(0), "")
        << limit / kMB << " MB";
  }
}

}  // namespace
