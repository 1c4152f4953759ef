// Saves of the data window and the TextPad on a disk that fills: the write fails midway or at its
// last piece, and nothing is lost (RLIMIT_FSIZE stands for the full disk).
#include <gtest/gtest.h>

#include "common/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <cstdlib>
#include <memory>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "datawindow/VXMain.h"
#include "datawindow/VXTxt.h"
#include "datawindow/VxStartup.h"
#include "platform/SafeWrite.h"
#include "platform/Locale.h"
#include "platform/UiServices.h"
#include "common/MainPrefs.h"

namespace {

class FailedWrites : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    TVX_Txt::SetSettingsFileName(Path("dezavu.ini"));
    main = std::make_unique<TVX_Main>();
    main->WSFileHist.SetIniFileName(Path("recent.INI"));
    pad = std::make_unique<TVX_Txt>();
    // A sheet of more than one piece of the chunked writer.
    QStringList lines{QStringLiteral("A\tB\tC")};
    for (int r = 0; r < 3000; ++r) lines << QStringLiteral("abcdefghij\t%1\tklmnopqrst").arg(r % 10);
    main->ZVDataSheet1->LoadFromStrings(lines, true);
  }
  void TearDown() override {
    pad.reset();
    main.reset();
    TVX_Txt::SetSettingsFileName(QString());
  }
  QString Path(const char* Name) const { return dir.filePath(QLatin1String(Name)); }
  QStringList Errors() const {
    QStringList out;
    for (const TUiRequest& r : scoped.ui.requests)
      if (r.kind == TUiRequest::Message && r.type == mtError) out << r.text;
    return out;
  }
  void ChangeCell() {
    TZVDataSheet* g = main->ZVDataSheet1;
    g->SetCell(2, 1, g->Cells(2, 1).startsWith(QLatin1Char('1')) ? QStringLiteral("2") : QStringLiteral("1"));
  }
  void ChangeText() {
    const QChar fill = pad->TxtRichEdit->Text().startsWith(QLatin1Char('a')) ? QLatin1Char('b') : QLatin1Char('a');
    QStringList lines;
    for (int i = 0; i < 2000; ++i) lines << QString(40, fill);
    pad->TxtRichEdit->SetLines(lines);
  }
  testenv::TWriterCase Case(const char* Name, const char* File, std::function<void()> Change,
                            std::function<void()> Save, std::function<bool()> Unsaved) {
    return {Name, Path(File), std::move(Change), std::move(Save), std::move(Unsaved), [this] { return Errors(); },
            [this] { scoped.ui.Clear(); }};
  }

  TScopedUiServices scoped;
  TScopedFormatSettings fmt{FixedFormatSettings()};
  QTemporaryDir dir;
  std::unique_ptr<TVX_Main> main;
  std::unique_ptr<TVX_Txt> pad;
};

}  // namespace

// Mended: the buffered save's commit did not see the failed write of its last buffer: the file
// was left empty or cut short, its backup gone, and the document counted as saved.
TEST_F(FailedWrites, DataFilesAndTextPadKeepTheirFilesAndStayUnsaved) {
  auto saveAs = [this](TVX_Main* W, const char* Name) {
    scoped.ui.QueueText(Path(Name));
    W->SaveAs1Click(nullptr);
  };
  auto padSaveAs = [this](const char* Name) {
    scoped.ui.QueueText(Path(Name));
    pad->SaveAs1Click(nullptr);
  };
  auto sheetUnsaved = [this] { return !main->ZVDataSheet1->Saved(); };
  auto textUnsaved = [this] { return pad->TxtRichEdit->Modified(); };
  const testenv::TWriterCase cases[] = {
      Case("data file, Save", "Rocks.vxp", [this] { ChangeCell(); },
           [&] {
             if (main->FileName() != Path("Rocks.vxp")) saveAs(main.get(), "Rocks.vxp");
             else main->Save1Click(nullptr);
           },
           sheetUnsaved),
      Case("data file, Save As", "Rocks.csv", [this] { ChangeCell(); }, [&] { saveAs(main.get(), "Rocks.csv"); },
           sheetUnsaved),
      Case("TextPad text", "Report.txt", [this] { ChangeText(); },
           [&] {
             if (pad->FFileName != Path("Report.txt")) padSaveAs("Report.txt");
             else pad->Save1Click(nullptr);
           },
           textUnsaved),
      Case("TextPad rich text", "Report.rtf", [this] { ChangeText(); }, [&] { padSaveAs("Report.rtf"); }, textUnsaved),
  };
  for (const auto& c : cases) testenv::ExpectFailedWritesChangeNothing(c);
  EXPECT_TRUE(QFile::exists(Path("Rocks~.vxp")));
  EXPECT_TRUE(QFile::exists(Path("Report~.txt")));
}

// A Save As that failed leaves the document on its old name; File > Exit still asks.
TEST_F(FailedWrites, ExitAfterAFailedSaveStillAsks) {
  scoped.ui.QueueText(Path("Rocks.vxp"));
  main->SaveAs1Click(nullptr);
  ASSERT_TRUE(main->ZVDataSheet1->Saved());
  ChangeCell();
  {
    testenv::TFileSizeLimit full(100);
    scoped.ui.QueueText(Path("Other.vxp"));
    main->SaveAs1Click(nullptr);
  }
  EXPECT_EQ(main->FileName(), Path("Rocks.vxp"));
  EXPECT_EQ(main->WSFileHist.Count(), 1);
  scoped.ui.Clear();
  scoped.ui.Queue(mrCancel);
  bool canClose = true;
  main->FormCloseQuery(main.get(), canClose);
  EXPECT_FALSE(canClose);
  ASSERT_EQ(scoped.ui.requests.size(), 1u);
  EXPECT_EQ(scoped.ui.requests[0].type, mtConfirmation);
  EXPECT_TRUE(scoped.ui.requests[0].text.contains(QStringLiteral("has changed.")));
}

namespace {

// A data file of more than Bytes, written as tab text.
void WriteLargeTsv(const QString& Name, qint64 Bytes) {
  QByteArray text = "A\tB\tC\r\n";
  for (int r = 0; text.size() <= Bytes; ++r) text += QByteArray::number(r) + "\tabcdefghij\tklmnopqrst\r\n";
  ASSERT_TRUE(testenv::WriteBytes(Name, text));
}

}  // namespace

// Mended: a save of a file past the size limit a shell sets (ulimit -f) ended the program with
// SIGXFSZ, its unsaved sheet with it. The program, started as from such a shell, says the system's
// reason naming the file, keeps the sheet unsaved and goes on: a save once the limit is lifted
// succeeds. Through the scripted message box and through the real one.
TEST(FileSizeLimit, TheProgramSaysWhyAndGoesOn) {
  constexpr rlim_t kLimit = 48 * 1024;
  const QString file = QDir(testenv::WorkDir()).filePath("Limited.tsv");
  for (const bool realBox : {false, true}) {
    SCOPED_TRACE(realBox ? "the real message box" : "the scripted message box");
    WriteLargeTsv(file, 2 * kLimit);
    // A fresh process: a fork of this one may inherit a lock another thread held, and the child runs
    // a whole program.
    const char* child = std::getenv("DEZAVU_SIZE_LIMIT_CHILD");
    const pid_t pid = child ? 0 : fork();
    if (pid == 0 && !child) {
      const QByteArray filter = "--gtest_filter=FileSizeLimit.TheProgramSaysWhyAndGoesOn";
      setenv("DEZAVU_SIZE_LIMIT_CHILD", realBox ? "1" : "0", 1);
      setenv("DEZAVU_SIZE_LIMIT_FILE", QFile::encodeName(file).constData(), 1);
      execl("/proc/self/exe", "test_datawindow", filter.constData(), static_cast<char*>(nullptr));
      _exit(97);
    }
    if (pid == 0) {
      if (realBox != (QByteArray(child) == "1")) continue;
      const QString file = QFile::decodeName(qgetenv("DEZAVU_SIZE_LIMIT_FILE"));
      std::signal(SIGXFSZ, SIG_DFL);  // as a shell leaves it
      rlimit limit{kLimit, RLIM_INFINITY};
      setrlimit(RLIMIT_FSIZE, &limit);
      std::unique_ptr<TScopedUiServices> scripted;
      if (!realBox) scripted = std::make_unique<TScopedUiServices>();
      QString said;
      QTimer answer;  // answers the real box as a user does
      answer.setInterval(20);
      QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
          said = box->text();
          box->accept();
        }
      });
      bool unsavedAfterFailure = false, savedAfterLift = false;
      auto windows = CreateDezavuWindows();
      testenv::WhenRunning([] { return static_cast<QWidget*>(VX_Main); }, [&] {
        if (realBox) answer.start();
        VX_Main->ZVDataSheet1->SetCell(2, 1, QStringLiteral("changed"));
        VX_Main->Save1Click(nullptr);
        if (scripted && !scripted->ui.requests.empty()) said = scripted->ui.requests.back().text;
        unsavedAfterFailure = !VX_Main->ZVDataSheet1->Saved();
        rlimit none{RLIM_INFINITY, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &none);
        VX_Main->Save1Click(nullptr);
        savedAfterLift = VX_Main->ZVDataSheet1->Saved();
        VX_Main->close();
      });
      const int code = RunDezavu({file}, *windows);
      windows.reset();
      testenv::EndChild(code == 0 && unsavedAfterFailure && savedAfterLift &&
                            said == QStringLiteral("Cannot write file \"%1\". File too large").arg(file),
                        QStringLiteral("exit %1, unsaved %2, saved %3, said: %4")
                            .arg(code)
                            .arg(unsavedAfterFailure)
                            .arg(savedAfterLift)
                            .arg(said));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_FALSE(WIFSIGNALED(status)) << "signal " << WTERMSIG(status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(testenv::ReadBytes(file).contains("changed"));
  }
}

// A copy of a file's old contents that a save which died kept in the user's folder is named when
// the file is next opened and saved; that save, completed, removes it, and nothing is said after.
// A file without such a copy opens and saves without a word.
TEST_F(FailedWrites, ACopyLeftByASaveThatDiedIsNamedUntilTheNextSave) {
  const QString file = Path("Rocks.tsv"), other = Path("Other.tsv");
  WriteLargeTsv(file, 100000);
  WriteLargeTsv(other, 1000);
  // A second name makes the save write in place, without a backup its copy is in the user's folder.
  ASSERT_EQ(link(QFile::encodeName(file).constData(), QFile::encodeName(Path("Twin.tsv")).constData()), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    SetSaveStepHook([](TSaveStep S) {
      if (S == ssWrittenOver) raise(SIGKILL);
    });
    _exit(WriteFileAtomic(file, QByteArray(200000, 'x')) ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  const QStringList copies = LeftOldCopies(file);
  ASSERT_EQ(copies.size(), 1);
  EXPECT_EQ(LeftOldCopies(other), QStringList());

  SetPreferences(*main, {{"BackupFiles", "0"}});
  auto warnings = [this] {
    QStringList out;
    for (const TUiRequest& r : scoped.ui.requests)
      if (r.kind == TUiRequest::Message) out << r.text;
    scoped.ui.Clear();
    return out;
  };
  // Backups are off: the warning says the next completed save removes the copy.
  const QString told = QStringLiteral("A save of \"%1\" did not complete. Its last saved contents are kept in \"%2\"; "
                                      "backups are off, so the next completed save removes this copy: copy it elsewhere "
                                      "to keep it.")
                           .arg(file, copies[0]);
  ASSERT_TRUE(main->OpenDataFile(other, true));
  main->Save1Click(nullptr);
  EXPECT_EQ(warnings(), QStringList());
  ASSERT_TRUE(main->OpenDataFile(file, true));
  EXPECT_EQ(warnings(), QStringList{told});
  main->Save1Click(nullptr);
  EXPECT_EQ(warnings(), QStringList{told});
  EXPECT_FALSE(QFile::exists(copies[0]));
  main->Save1Click(nullptr);
  EXPECT_EQ(warnings(), QStringList());
}
