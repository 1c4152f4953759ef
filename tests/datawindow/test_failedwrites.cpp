// Saves of the data window and the TextPad on a disk that fills: the write fails midway or at its
// last piece, and nothing is lost (RLIMIT_FSIZE stands for the full disk).
#include <gtest/gtest.h>

#include "common/TestEnv.h"

#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "datawindow/VXMain.h"
#include "datawindow/VXTxt.h"
#include "platform/Locale.h"
#include "platform/UiServices.h"
#include "common/MainProbe.h"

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
  auto sheetUnsaved = [this] { return !main->ZVDataSheet1->Saved; };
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
  ASSERT_TRUE(main->ZVDataSheet1->Saved);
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
