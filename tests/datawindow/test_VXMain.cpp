// The data window's document side, driven as the user does it: commands, scripted answers to the
// questions and dialogs, and the bytes of the files written.
#include <gtest/gtest.h>

#include "common/TestEnv.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "datawindow/VXMain.h"
#include "datawindow/VXPasteNewFile.h"
#include "platform/Application.h"
#include "platform/Locale.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "common/MainProbe.h"
#include "common/MainPrefs.h"

namespace {

using testenv::ReadBytes;
using testenv::WriteBytes;

// The shared fixture helper is built without the fixtures folder; this test program has it.
QString FixturePath(const char* name) {
  return QDir(QStringLiteral(DEZAVU_FIXTURES)).absoluteFilePath(QString::fromLatin1(name));
}

// Answers the paste dialog once it is up: sets the check box and presses Ok or Cancel. Found
// tells whether a dialog was there at all.
void AnswerPasteDialog(bool ok, bool names, bool* found = nullptr, int tries = 50) {
  QTimer::singleShot(0, [=] {
    TVX_PasteNewFile* d = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<TVX_PasteNewFile*>(w); p && p->isVisible()) d = p;
    if (!d) {
      if (tries > 0) AnswerPasteDialog(ok, names, found, tries - 1);
      return;
    }
    if (found) *found = true;
    EXPECT_EQ(d->windowTitle(), "Paste as a New File");
    EXPECT_TRUE(d->CheckBoxHeader->isChecked());  // ticked when it opens
    d->CheckBoxHeader->setChecked(names);
    QTest::mouseClick(ok ? d->ButtonOK : d->ButtonCancel, Qt::LeftButton);
  });
}

class MainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    w = std::make_unique<TVX_Main>();
    w->WSFileHist.SetIniFileName(Path("recent.INI"));
    ui().Clear();
  }

  TScriptedUiServices& ui() { return scoped.ui; }
  QString Path(const QString& name) const { return dir.filePath(name); }
  TZVDataSheet* g() const { return w->ZVDataSheet1; }

  // A blank sheet of the given size without utility variables.
  void Blank(int cols, int rows) {
    SetPreferences(*w, {{"SetupNewUtilVars", "0"}});
    TMainProbe::SetDefaultSheetSize(*w, cols, rows);  // down to 2 x 1, below what Preferences allows
    g()->SetSaved(true);
    w->New1Click(nullptr);
  }
  // A modified untitled sheet holding "keep" in cell (1, 1).
  void ModifiedSheet() {
    Blank(3, 3);
    g()->SetCell(1, 1, "keep");
    ASSERT_FALSE(g()->Saved());
  }
  QString WriteFile(const QString& name, const QByteArray& bytes) {
    const QString p = Path(name);
    EXPECT_TRUE(WriteBytes(p, bytes));
    return p;
  }
  std::vector<const TUiRequest*> Requests(TUiRequest::Kind kind) const {
    std::vector<const TUiRequest*> out;
    for (const auto& r : scoped.ui.requests)
      if (r.kind == kind) out.push_back(&r);
    return out;
  }

  TScopedUiServices scoped;
  TScopedFormatSettings fmt{FixedFormatSettings()};
  QTemporaryDir dir;
  std::unique_ptr<TVX_Main> w;
};

// The recent-files list of a test run lives in the run's private home, not beside the test program,
// so that no run sees the paths of an earlier one.
TEST(MainRecentFiles, ListLivesInTheTestsHome) {
  const QString besideProgram = QCoreApplication::applicationFilePath() + ".INI";
  QFile::remove(besideProgram);
  TVX_Main w;
  const QFileInfo ini(w.WSFileHist.IniFileName());
  EXPECT_EQ(ini.absolutePath(), QFileInfo(testenv::WorkDir()).absoluteFilePath());
  EXPECT_EQ(ini.fileName(), QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + ".INI");
  w.WSFileHist.AddFile(QDir(testenv::WorkDir()).filePath("a.vxp"));
  EXPECT_TRUE(QFile::exists(ini.absoluteFilePath()));
  EXPECT_FALSE(QFile::exists(besideProgram));
}

TEST_F(MainTest, FirstNewGivesUtilityVariablesWithoutAQuestion) {
  // The window's own first New: the default 20 x 30 sheet with utility variables.
  TVX_Main fresh;
  EXPECT_FALSE(TMainProbe::FFirstNew(fresh));
  TZVDataSheet* s = fresh.ZVDataSheet1;
  EXPECT_EQ(s->ColCount(), 21);
  EXPECT_EQ(s->RowCount(), 31);
  const char* names[] = {"Label", "Comment", "Symbol", "Color", "Tielin", "Size", "Var 7"};
  for (int c = 1; c <= 7; ++c) EXPECT_EQ(s->GetColName(c), names[c - 1]);
  for (int c : {3, 4, 6}) {
    const TNumFormat nf = s->GetColNumberFormat(c);
    EXPECT_EQ(nf.Format, ffGeneral);
    EXPECT_EQ(nf.Precision, s->DefNumberPrecision());
    EXPECT_EQ(nf.Digits, s->DefNumberDigits());
  }
  EXPECT_EQ(s->GetColNumberFormat(1).Format, s->DefNumberFormat());
  EXPECT_EQ(s->GetColHAlignment(5), caCenter);
  EXPECT_TRUE(s->Saved());
  EXPECT_EQ(fresh.FileName(), "Untitled.vxp");
  EXPECT_EQ(fresh.windowTitle(), "DezavuData - Untitled.vxp");
  EXPECT_EQ(ApplicationTitle(), "Untitled.vxp - Dezavu");
  EXPECT_TRUE(ui().requests.empty());

  // Fewer than nine variables: no utility variables. A modified sheet asks first.
  Blank(8, 2);
  EXPECT_EQ(g()->GetColName(1), "Var 1");
  g()->SetCell(1, 1, "x");
  ui().Queue(mrCancel);
  w->New1Click(nullptr);
  ASSERT_EQ(ui().requests.size(), 1u);
  EXPECT_EQ(ui().requests[0].text, "DataSheet \"Untitled.vxp\" has changed.\r\rSave changes ?");
  EXPECT_EQ(ui().requests[0].type, mtConfirmation);
  EXPECT_EQ(ui().requests[0].buttons, mbYesNoCancel);
  EXPECT_EQ(g()->Cells(1, 1), "x");
  ui().Queue(mrNo);
  w->New1Click(nullptr);
  EXPECT_EQ(g()->Cells(1, 1), "");
}

TEST_F(MainTest, SaveAsNativeWritesHeaderLinesAboveTheTaggedGrid) {
  Blank(3, 2);
  g()->SetColName(1, "SiO2");
  g()->SetColName(2, "Al2O3");
  g()->SetCell(1, 1, "45.5");
  g()->SetCell(2, 1, "12");
  g()->SetCell(3, 1, "basalt");
  g()->SetCell(1, 2, "50.25");
  g()->SetCell(3, 2, "x y");
  g()->TagCol(2);
  g()->TagRow(1);
  g()->SetColWidths(3, 90);
  TNumFormat nf;
  nf.Format = ffExponent;
  nf.Precision = 4;
  nf.Digits = 2;
  g()->SetColNumberFormat(1, nf);
  g()->SetColHAlignment(3, caRightJustify);
  g()->SetColTimeFormat(2, "hh:nn");
  g()->SetColDateTimeFormat(1, "yyyy");
  w->ChangeDescription("Rocks of the north");

  const QString path = Path("Rocks.vxp");
  ui().QueueText(path);
  w->SaveAs1Click(nullptr);

  const QByteArray bytes = ReadBytes(path);
  EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
  EXPECT_FALSE(bytes.contains('\xC2'));  // the marker is the single byte 0xBB
  QList<QByteArray> lines = bytes.split('\n');
  ASSERT_EQ(lines.size(), 13);
  EXPECT_TRUE(lines.last().isEmpty());
  for (auto& l : lines) l.chop(1);
  const QRegularExpression summary(
      "^; Rocks\\.vxp \\(Dezavu " + QRegularExpression::escape(VersionText) +
      "\\)\\. Last saved on \\d{1,2}/\\d{1,2}/\\d{4} \\d{1,2}:\\d{2}:\\d{2} (AM|PM)\\. Cases: 2 Variables: 3$");
  EXPECT_TRUE(summary.match(QString::fromLatin1(lines[0])).hasMatch()) << lines[0].constData();
  const QByteArray expected[] = {
      ";;Rocks of the north",   ";@w\t70\t70\t90",        ";@t\ttt\thh:nn\ttt", ";@d\tyyyy\tc\tc",
      ";@P\t4\t15\t15",         ";@D\t2\t3\t3",           ";@F\t1\t2\t2",        ";@h\t0\t0\t2",
      "\xBB\tSiO2\t\xBB" "Al2O3\tVar 3", "\xBB\t45.5\t12\tbasalt", "\t50.25\t\tx y"};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(lines[i + 1], expected[i]) << "line " << i + 2;

  EXPECT_EQ(w->FileName(), path);
  EXPECT_EQ(w->windowTitle(), "DezavuData - Rocks.vxp");
  EXPECT_EQ(ApplicationTitle(), "Rocks.vxp - Dezavu");
  EXPECT_TRUE(g()->Saved());
  EXPECT_EQ(w->WSFileHist.Files().value(0), path);

  // Reading it back gives the same sheet.
  Blank(2, 2);
  ASSERT_TRUE(w->OpenDataFile(path, true));
  EXPECT_EQ(w->Description(), "Rocks of the north");
  EXPECT_EQ(g()->GetColNumberFormat(1).Format, ffExponent);
  EXPECT_EQ(g()->GetColNumberFormat(1).Precision, 4);
  EXPECT_EQ(g()->ColWidths(3), 90);
  EXPECT_TRUE(g()->IsColTagged(2));
  EXPECT_TRUE(g()->IsRowTagged(1));
  EXPECT_EQ(g()->Cells(3, 2), "x y");
  EXPECT_TRUE(Requests(TUiRequest::Box).empty());  // never offered the conversion
}

TEST_F(MainTest, HeaderLinesAnywhereTopmostOfAKindWins) {
  const QString path = FixturePath("scattered.vxp");
  ASSERT_TRUE(w->OpenDataFile(path, true));
  EXPECT_TRUE(ui().requests.empty());
  EXPECT_EQ(w->FileName(), path);
  EXPECT_EQ(w->Description(), "First description");
  ASSERT_EQ(g()->ColCount(), 4);
  ASSERT_EQ(g()->RowCount(), 3);
  EXPECT_EQ(g()->GetColName(1), "SiO2");
  EXPECT_EQ(g()->GetColName(2), "Al2O3");
  EXPECT_EQ(g()->GetColName(3), "Note");
  EXPECT_EQ(g()->TaggedColCount(), 1);
  EXPECT_TRUE(g()->IsColTagged(2));
  EXPECT_TRUE(g()->IsRowTagged(1));
  EXPECT_FALSE(g()->IsRowTagged(2));
  EXPECT_EQ(g()->Cells(3, 2), "andesite");

  struct Col {
    int width;
    TFloatFormat format;
    int precision, digits;
    TCCHAlignment align;
    const char* dateFormat;
    const char* timeFormat;
  };
  // The upper ";@F" line wins; ";@f" and ";@H" are comments (the letter is case-sensitive); only
  // the low byte counts (258 is 2, 259 is caCenter); 99 digits are clamped to 15.
  const Col cols[] = {{80, ffNumber, 4, 1, caCenter, "yyyy", "hh:nn"},
                      {0, ffExponent, 6, 2, caAuto, "c", "tt"},
                      {60, ffGeneral, 2, 15, caCenter, "mmm", "t"}};
  for (int c = 1; c <= 3; ++c) {
    const Col& e = cols[c - 1];
    const TNumFormat nf = g()->GetColNumberFormat(c);
    EXPECT_EQ(g()->ColWidths(c), e.width) << c;
    EXPECT_EQ(nf.Format, e.format) << c;
    EXPECT_EQ(int(nf.Precision), e.precision) << c;
    EXPECT_EQ(int(nf.Digits), e.digits) << c;
    EXPECT_EQ(g()->GetColHAlignment(c), e.align) << c;
    EXPECT_EQ(g()->GetColDateTimeFormat(c), e.dateFormat) << c;
    EXPECT_EQ(g()->GetColTimeFormat(c), e.timeFormat) << c;
  }
  EXPECT_TRUE(g()->IsColHidden(2));
  EXPECT_TRUE(g()->Saved());
  EXPECT_EQ(w->WSFileHist.Files().value(0), path);
}

TEST_F(MainTest, OldFormatIsConvertedOnlyWhenTheUserAgrees) {
  const QString text =
      "Dezavu has determined that the data file you just loaded is in an earlier format.\r\n"
      "Would you like to convert it to the current format ? (Converting to the new format is recommended)\r\n"
      "\r\nExplanation:\r\n"
      "Tag status of variables in Dezavu data files is now managed internally and tag markers (the \"#\" "
      "symbols) are no more required or used. Additionally, the interpretation of tag status is now reversed "
      "(tagged variables are now taken as current system variables and viceversa).";
  const QString old = FixturePath("oldformat.vxp");

  ui().Queue(mrYes);
  ASSERT_TRUE(w->OpenDataFile(old, true));
  ASSERT_EQ(ui().requests.size(), 1u);
  EXPECT_EQ(ui().requests[0].kind, TUiRequest::Box);
  EXPECT_EQ(ui().requests[0].caption, "Old File Format detected");
  EXPECT_EQ(ui().requests[0].flags, unsigned(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(ui().requests[0].text, text);
  EXPECT_EQ(g()->GetColName(1), "Ca");
  EXPECT_EQ(g()->GetColName(2), "Mg");
  EXPECT_EQ(g()->GetColName(3), "Fe");
  EXPECT_FALSE(g()->IsColTagged(1));
  EXPECT_TRUE(g()->IsColTagged(2));
  EXPECT_FALSE(g()->IsColTagged(3));
  EXPECT_EQ(g()->RowCount(), 3);  // LF-only lines read as well
  EXPECT_FALSE(g()->Saved());     // the names changed

  ui().Clear();
  ui().Queue(mrNo);
  ASSERT_TRUE(w->OpenDataFile(old, true));
  EXPECT_EQ(ui().requests.size(), 1u);
  EXPECT_EQ(g()->GetColName(1), "Ca#");
  EXPECT_EQ(g()->TaggedColCount(), 0);
  EXPECT_TRUE(g()->Saved());

  // The same text as ".tsv", or read without a names line, is never offered the conversion.
  ui().Clear();
  const QString tsv = WriteFile("old.tsv", ReadBytes(old));
  ASSERT_TRUE(w->OpenDataFile(tsv, true));
  ASSERT_TRUE(w->OpenDataFile(old, false));
  EXPECT_TRUE(ui().requests.empty());
}

// Under an address-space limit, in a child process: a file whose text, or whose sheet, the memory
// left cannot hold is refused with the reason and the file's name; the document stays.
TEST_F(MainTest, FileMemoryCannotHoldIsRefusedByName) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const QString good = WriteFile("good.vxp", "\xBB\tA\tB\r\n;;kept\r\n\tkeep\t1\r\n");
  ASSERT_TRUE(w->OpenDataFile(good, true));
  struct C {
    const char* name;
    QByteArray bytes;
    const char* why;
  };
  const C cases[] = {
      {"one-line.tsv", QByteArray(96 * 1024 * 1024, '7'), "Not enough memory to read the file: its text needs "},
      {"wide.tsv", QByteArray(999, '\t') + QByteArray("\r\n1").repeated(30000),
       "A sheet of 30000 cases and 1000 variables needs about 460 MB of memory, and "}};
  for (const C& c : cases) {
    const QString p = WriteFile(c.name, c.bytes);
    EXPECT_EXIT(
        {
          ui().Clear();
          if (!testenv::LimitAddressSpace(160 * 1024 * 1024)) testenv::EndChild(false, "no limit");
          const bool opened = w->OpenDataFile(p, true);
          const QString text = ui().requests.size() == 1 ? ui().requests[0].text : QString("no single message");
          testenv::EndChild(!opened && text.startsWith("Error loading " + p + "\n\r" + c.why) &&
                                w->FileName() == good && g()->Cells(1, 1) == "keep" && !g()->isHidden(),
                            text);
        },
        ::testing::ExitedWithCode(0), "")
        << c.name;
    QFile::remove(p);
  }
}

TEST_F(MainTest, LoadErrorKeepsTheDocument) {
  const QString good = WriteFile("good.vxp", "\xBB\tA\tB\r\n;;kept\r\n\tkeep\t1\r\n");
  ASSERT_TRUE(w->OpenDataFile(good, true));
  struct C {
    const char* name;
    QByteArray bytes;
    bool names;
  };
  const C cases[] = {{"empty.vxp", "", true},
                     {"comments.vxp", ";;desc\r\n;@w\t5\r\n; c\r\n\r\n", true},
                     {"one.tsv", "a\tb\r\n", false}};  // a single line without names line
  for (const auto& c : cases) {
    ui().Clear();
    const QString p = WriteFile(c.name, c.bytes);
    EXPECT_FALSE(w->OpenDataFile(p, c.names)) << c.name;
    ASSERT_EQ(ui().requests.size(), 1u) << c.name;
    const TUiRequest& r = ui().requests[0];
    EXPECT_EQ(r.kind, TUiRequest::MessagePos);
    EXPECT_EQ(r.text, "Error loading " + p + "\n\rFile is empty or has an unrecognized format.");
    EXPECT_EQ(r.type, mtError);
    EXPECT_EQ(r.buttons, mbOKOnly);
    EXPECT_EQ(r.x, w->x() + 4);
    EXPECT_EQ(r.y, w->y() + 10);
    EXPECT_EQ(w->FileName(), good);
    EXPECT_EQ(w->Description(), "kept");
    EXPECT_EQ(g()->Cells(1, 1), "keep");
    EXPECT_FALSE(g()->isHidden());
  }
  // A file that cannot be read: the platform's error, the document in place.
  ui().Clear();
  EXPECT_FALSE(w->OpenDataFile(Path("missing.vxp"), true));
  ASSERT_EQ(ui().requests.size(), 1u);
  EXPECT_EQ(ui().requests[0].kind, TUiRequest::Message);
  EXPECT_EQ(ui().requests[0].type, mtError);
  EXPECT_EQ(w->FileName(), good);
  EXPECT_FALSE(g()->isHidden());
}

TEST_F(MainTest, ParseWarningsExcessFirstThenMissing) {
  const QString p = WriteFile("ragged.vxp", "\xBB\tA\tB\r\n\t1\t2\t3\r\n\t4\r\n");
  ASSERT_TRUE(w->OpenDataFile(p, true));
  ASSERT_EQ(ui().requests.size(), 4u);
  EXPECT_EQ(ui().requests[0].kind, TUiRequest::Beep);
  const TUiRequest& excess = ui().requests[1];
  EXPECT_EQ(excess.kind, TUiRequest::MessagePos);
  EXPECT_EQ(excess.text, "Data line(s) with excess value(s) encountered.\n\rExcess fields have been disregarded.");
  EXPECT_EQ(excess.type, mtWarning);
  EXPECT_EQ(excess.x, w->x() - 10);
  EXPECT_EQ(excess.y, w->y() + 10);
  EXPECT_EQ(ui().requests[2].kind, TUiRequest::Beep);
  const TUiRequest& missing = ui().requests[3];
  EXPECT_EQ(missing.text, "Data line(s) with missing value(s) encountered.");
  EXPECT_EQ(missing.type, mtWarning);
  EXPECT_EQ(missing.x, w->x() + 4);
  EXPECT_EQ(missing.y, w->y() + 10);
  EXPECT_EQ(w->FileName(), p);

  ui().Clear();
  SetPreferences(*w, {{"ParseWarnings", "0"}});
  ASSERT_TRUE(w->OpenDataFile(p, true));
  EXPECT_TRUE(ui().requests.empty());
}

TEST_F(MainTest, BackupKeepsThePreviousContents) {
  const QString path = Path("Rocks.VXP");
  EXPECT_TRUE(WriteBytes(path, "first"));
  Blank(2, 1);
  g()->SetCell(1, 1, "second");
  ui().QueueText(path);
  w->SaveAs1Click(nullptr);
  const QString backup = Path("Rocks~.vxp");
  EXPECT_EQ(ReadBytes(backup), "first");
  const QByteArray second = ReadBytes(path);
  EXPECT_TRUE(second.contains("\tsecond\t"));

  g()->SetCell(1, 1, "third");
  w->Save1Click(nullptr);  // the name is kept: no dialog
  EXPECT_EQ(Requests(TUiRequest::SaveFile).size(), 1u);
  EXPECT_EQ(ReadBytes(backup), second);
  EXPECT_TRUE(ReadBytes(path).contains("\tthird\t"));

  SetPreferences(*w, {{"BackupFiles", "0"}});
  QFile::remove(backup);
  w->Save1Click(nullptr);
  EXPECT_FALSE(QFile::exists(backup));
}

TEST_F(MainTest, SaveGoesToSaveAsForUntitledOrUnknownExtension) {
  Blank(2, 1);
  ui().Queue(0);  // cancel the dialog
  w->Save1Click(nullptr);
  auto dialogs = Requests(TUiRequest::SaveFile);
  ASSERT_EQ(dialogs.size(), 1u);
  const TFileDialogRequest& r = dialogs[0]->file;
  EXPECT_EQ(r.Title, "Save As");
  EXPECT_EQ(r.Filter,
            "Dezavu data file (*.vxp)|*.vxp|Tab-separated text file (*.tsv)|*.tsv|"
            "Comma-separated text file (*.csv)|*.csv|File Template (*.vxt)|*.vxt");
  EXPECT_EQ(r.FileName, "Untitled.vxp");
  EXPECT_EQ(r.DefaultExt, "vxp");
  EXPECT_TRUE(r.OverwritePrompt);

  // ".txt" is asked again with that name proposed; ".tsv" then writes the text alone.
  ui().Clear();
  g()->SetColName(1, "SiO2");
  g()->SetCell(1, 1, "1");
  g()->SetCell(2, 1, "2");
  g()->TagCol(1);
  g()->TagRow(1);
  w->ChangeDescription("lost in tsv");
  ui().QueueText(Path("notes.txt"));
  ui().QueueText(Path("plain.tsv"));
  w->SaveAs1Click(nullptr);
  dialogs = Requests(TUiRequest::SaveFile);
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[1]->file.FileName, Path("notes.txt"));
  EXPECT_FALSE(QFile::exists(Path("notes.txt")));
  EXPECT_EQ(ReadBytes(Path("plain.tsv")), "SiO2\tVar 2\r\n1\t2\r\n");
  EXPECT_EQ(g()->Cells(0, 0), "");
  EXPECT_EQ(w->FileName(), Path("plain.tsv"));

  // A name typed without extension becomes ".vxp".
  ui().Clear();
  ui().QueueText(Path("bare"));
  w->SaveAs1Click(nullptr);
  EXPECT_EQ(w->FileName(), Path("bare.vxp"));
  EXPECT_TRUE(ReadBytes(Path("bare.vxp")).startsWith("; bare.vxp (Dezavu "));
}

TEST_F(MainTest, PasteAsNewSheet) {
  Blank(3, 3);
  QGuiApplication::clipboard()->setText("A\tB\r\n;@h\t3\t3\r\np\tq\r\n");
  bool found = false;
  AnswerPasteDialog(true, true, &found);
  w->PasteNew1Click(nullptr);
  EXPECT_TRUE(found);
  EXPECT_EQ(g()->ColCount(), 3);
  EXPECT_EQ(g()->RowCount(), 2);
  EXPECT_EQ(g()->GetColName(1), "A");
  EXPECT_EQ(g()->Cells(2, 1), "q");
  EXPECT_EQ(g()->GetColHAlignment(1), g()->DefHAlignment());  // header lines are dropped, not applied
  EXPECT_EQ(w->FileName(), "Untitled.vxp");
  EXPECT_EQ(w->Description(), "");
  EXPECT_FALSE(g()->Saved());  // a pasted sheet counts as modified

  // Without names line every line is a case.
  ui().Queue(mrNo);
  AnswerPasteDialog(true, false);
  w->PasteNew1Click(nullptr);
  EXPECT_EQ(g()->RowCount(), 3);
  EXPECT_EQ(g()->GetColName(1), "Var 1");
  EXPECT_EQ(g()->Cells(1, 1), "A");

  // Cancel in the dialog: nothing happens, not even the save question.
  ui().Clear();
  AnswerPasteDialog(false, true);
  w->PasteNew1Click(nullptr);
  EXPECT_TRUE(ui().requests.empty());
  EXPECT_EQ(g()->RowCount(), 3);

  // Text the grid cannot take.
  g()->SetSaved(true);
  QGuiApplication::clipboard()->setText("; only a comment\r\n");
  AnswerPasteDialog(true, true);
  w->PasteNew1Click(nullptr);
  ASSERT_EQ(ui().requests.size(), 1u);
  EXPECT_EQ(ui().requests[0].kind, TUiRequest::MessagePos);
  EXPECT_EQ(ui().requests[0].text,
            "Could not create a new datasheet from data in the Clipboard.\n\r"
            "Clipboard doesn't contain enough data or the data is in an unrecognized format.");
  EXPECT_EQ(ui().requests[0].type, mtError);
  EXPECT_EQ(ui().requests[0].x, w->x() + 4);
  EXPECT_EQ(ui().requests[0].y, w->y() + 10);
  EXPECT_EQ(g()->RowCount(), 3);

  // No text on the clipboard: no dialog at all.
  QGuiApplication::clipboard()->clear();
  found = false;
  AnswerPasteDialog(false, true, &found, 3);
  w->PasteNew1Click(nullptr);
  QTest::qWait(50);
  EXPECT_FALSE(found);
}

// Tables written by Python's csv module, put on the clipboard and pasted as a new sheet, read
// back cell for cell: quoted fields keep their commas, quotes, TABs and line breaks, the names'
// too.
TEST_F(MainTest, PasteAsNewSheetReadsTablesWrittenByPythonsCsvModule) {
  int lateTabs = 0;
  const QList<testenv::TCsvTable> tables = testenv::PythonCsvTables(40, 55, &lateTabs);
  if (tables.isEmpty()) GTEST_SKIP() << "no python3";
  ASSERT_GT(lateTabs, 5);  // TABs on a later line of the first record, the case mended
  Blank(3, 3);
  for (qsizetype k = 0; k < tables.size(); ++k) {
    SCOPED_TRACE(testing::Message() << "table " << k << ":\n" << tables[k].Bytes.toStdString());
    const QList<QStringList>& want = tables[k].Cells;
    QGuiApplication::clipboard()->setText(DecodeWin1252(tables[k].Bytes));
    g()->SetSaved(true);
    AnswerPasteDialog(true, true);
    w->PasteNew1Click(nullptr);
    ASSERT_EQ(g()->RowCount(), want.size());
    ASSERT_EQ(g()->ColCount(), want[0].size() + 1);
    for (int r = 0; r < want.size(); ++r)
      for (int c = 1; c <= want[r].size(); ++c)
        EXPECT_EQ(r == 0 ? g()->GetColName(c) : g()->Cells(c, r), want[r][c - 1]) << c << "," << r;
  }
}

// A pasted sheet keeps only what its file can hold, so Save writes what the sheet shows.
TEST_F(MainTest, PasteAsNewSheetKeepsWhatTheFileCanHold) {
  Blank(3, 3);
  QGuiApplication::clipboard()->setText(QString::fromUtf8("\u03a9 name\tB\r\n\u03b1-quartz\t1.5\r\n"));
  AnswerPasteDialog(true, true);
  w->PasteNew1Click(nullptr);
  EXPECT_EQ(g()->GetColName(1), "? name");
  EXPECT_EQ(g()->Cells(1, 1), "?-quartz");
  w->ChangeDescription(QString::fromUtf8("\u03c3 rocks"));
  EXPECT_EQ(w->Description(), "? rocks");
  ui().QueueText(Path("pasted.tsv"));
  w->SaveAs1Click(nullptr);
  EXPECT_EQ(ReadBytes(Path("pasted.tsv")), "? name\tB\r\n?-quartz\t1.5\r\n");
}

TEST_F(MainTest, OpenAsksAboutForeignFilesAndFromTemplateMakesAnUntitledSheet) {
  const QString tpl = FixturePath("minerals.vxt");
  Blank(2, 2);
  SetPreferences(*w, {{"DefaultRowCount", "5"}});
  ui().QueueText(tpl);
  w->Open1Click(w->FromTemplate1);
  auto dialogs = Requests(TUiRequest::OpenFile);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0]->file.Title, "Open");
  EXPECT_EQ(dialogs[0]->file.FilterIndex, 3);
  EXPECT_EQ(dialogs[0]->file.DefaultExt, "vxp");
  EXPECT_EQ(dialogs[0]->file.Filter,
            "All known types (*.vxp *.vxt *.tsv *.csv)|*.vxp; *.vxt; *.tsv; *.csv|Dezavu data files (*.vxp)|*.vxp|"
            "Dezavu file template (*.vxt)|*.vxt|Comma-separated files (*.csv)|*.csv|"
            "Tab-separated files (*.tsv)|*.tsv|All files (*.*)|*.*");
  EXPECT_EQ(g()->GetColName(2), "Feldspar");
  EXPECT_TRUE(g()->IsColTagged(2));
  EXPECT_EQ(g()->ColWidths(2), 90);
  EXPECT_EQ(g()->RowCount() - 1, 1 + 5);  // the names line's one empty case, then five more
  EXPECT_EQ(w->FileName(), "Untitled.vxp");
  EXPECT_EQ(w->windowTitle(), "DezavuData - Untitled.vxp");
  EXPECT_EQ(w->Description(), "");

  // Plain Open of the template keeps its name.
  ui().Clear();
  g()->SetSaved(true);
  ui().QueueText(tpl);
  w->Open1Click(nullptr);
  EXPECT_EQ(Requests(TUiRequest::OpenFile)[0]->file.FilterIndex, 1);
  EXPECT_EQ(w->FileName(), tpl);
  EXPECT_EQ(w->Description(), "template description");
  EXPECT_EQ(g()->RowCount(), 2);

  // Another extension: the names-line question; Cancel stops, No reads every line as a case.
  const QString txt = WriteFile("data.txt", "1\t2\r\n3\t4\r\n");
  ui().Clear();
  ui().QueueText(txt);
  ui().Queue(mrCancel);
  w->Open1Click(nullptr);
  ASSERT_EQ(Requests(TUiRequest::Message).size(), 1u);
  EXPECT_EQ(Requests(TUiRequest::Message)[0]->text,
            "data.txt is not a native Dezavu data file.\n\rDoes this file have a first line with variable names ?");
  EXPECT_EQ(Requests(TUiRequest::Message)[0]->buttons, mbYesNoCancel);
  EXPECT_EQ(w->FileName(), tpl);
  ui().QueueText(txt);
  ui().Queue(mrNo);
  w->Open1Click(nullptr);
  EXPECT_EQ(w->FileName(), txt);
  EXPECT_EQ(g()->RowCount(), 3);
  EXPECT_EQ(w->WSFileHist.Files().value(0), tpl);  // read without names line: not listed
}

TEST_F(MainTest, ReopenDropsMissingFilesAndHonoursCancel) {
  const QString a = WriteFile("a.vxp", "\xBB\tA\r\n\t1\r\n");
  const QString b = WriteFile("b.vxp", "\xBB\tB\r\n\t2\r\n");
  ASSERT_TRUE(w->OpenDataFile(a, true));
  ASSERT_TRUE(w->OpenDataFile(b, true));
  EXPECT_EQ(w->WSFileHist.Files(), QStringList({b, a}));

  // Cancel to the save question leaves the list as it was.
  g()->SetCell(1, 1, "changed");
  ui().Queue(mrCancel);
  w->WSFileHist.SelectFile(1);
  EXPECT_EQ(w->WSFileHist.Files(), QStringList({b, a}));
  EXPECT_EQ(w->FileName(), b);
  ui().Queue(mrNo);
  w->WSFileHist.SelectFile(1);
  EXPECT_EQ(w->FileName(), a);
  EXPECT_EQ(w->WSFileHist.Files(), QStringList({a, b}));

  ui().Clear();
  QFile::remove(b);
  w->WSFileHist.SelectFile(1);
  ASSERT_EQ(ui().requests.size(), 1u);
  EXPECT_EQ(ui().requests[0].kind, TUiRequest::Box);
  EXPECT_EQ(ui().requests[0].caption, "File Not Found");
  EXPECT_EQ(ui().requests[0].flags, unsigned(MB_OK | MB_ICONEXCLAMATION));
  EXPECT_EQ(ui().requests[0].text, "The requested file \"" + b +
                                       "\" no longer exists.\r\nThe file is likely to have been moved or deleted.");
  EXPECT_EQ(w->WSFileHist.Files(), QStringList({a}));
  EXPECT_EQ(w->FileName(), a);
}

// A Yes to the save question whose save does not happen must not let the command discard the sheet.
TEST_F(MainTest, UnsavedYesCountsAsCancel) {
  const QString other = WriteFile("other.vxp", "\xBB\tO\r\n\t1\r\n");
  struct Cmd {
    const char* name;
    std::function<void()> run;
  };
  const Cmd cmds[] = {
      {"New", [&] { w->New1Click(nullptr); }},
      {"Open", [&] { w->Open1Click(nullptr); }},
      {"Reopen", [&] { w->WSFileHist.SelectFile(0); }},
      {"PasteNew",
       [&] {
         QGuiApplication::clipboard()->setText("P\tQ\r\n1\t2\r\n");
         AnswerPasteDialog(true, true);
         w->PasteNew1Click(nullptr);
       }},
  };
  const QString badTarget = Path("folder.vxp");
  QDir().mkpath(badTarget);  // a folder cannot be written as a file
  for (const auto& cmd : cmds) {
    for (bool failWrite : {false, true}) {
      w->WSFileHist.AddFile(other);
      ModifiedSheet();
      ui().Clear();
      ui().Queue(mrYes);
      if (failWrite)
        ui().QueueText(badTarget);
      else
        ui().Queue(0);  // the Save As dialog is cancelled
      cmd.run();
      EXPECT_EQ(g()->Cells(1, 1), "keep") << cmd.name << failWrite;
      EXPECT_FALSE(g()->Saved()) << cmd.name << failWrite;
      EXPECT_EQ(w->FileName(), "Untitled.vxp") << cmd.name << failWrite;
      EXPECT_TRUE(Requests(TUiRequest::OpenFile).empty()) << cmd.name;
      EXPECT_EQ(Requests(TUiRequest::Message).size(), failWrite ? 2u : 1u) << cmd.name;
    }
  }

  // Exit: the window stays, and the question comes again on the next try.
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  ui().Clear();
  ui().Queue(mrYes);
  ui().Queue(0);
  w->Exit1Click(nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(g()->Cells(1, 1), "keep");
  ui().Queue(mrNo);
  w->Exit1Click(nullptr);
  EXPECT_EQ(Requests(TUiRequest::Message).size(), 2u);
  EXPECT_FALSE(w->isVisible());
}

TEST_F(MainTest, FailedSaveAsKeepsNameSavedFlagAndRecentList) {
  ModifiedSheet();
  const QString badTarget = Path("folder.vxp");
  QDir().mkpath(badTarget);
  ui().QueueText(badTarget);
  w->SaveAs1Click(nullptr);
  const auto errors = Requests(TUiRequest::Message);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0]->type, mtError);
  EXPECT_EQ(w->FileName(), "Untitled.vxp");
  EXPECT_EQ(w->windowTitle(), "DezavuData - Untitled.vxp");
  EXPECT_FALSE(g()->Saved());
  EXPECT_EQ(w->WSFileHist.Count(), 0);

  // A successful Save As of a linked sheet retitles the graphs window.
  QString graphsCaption;
  TMainProbe::FGraphsLinked(*w) = true;
  w->OnGraphsRetitle = [&](const QString& c) { graphsCaption = c; };
  ui().QueueText(Path("Good.vxp"));
  w->SaveAs1Click(nullptr);
  EXPECT_EQ(graphsCaption, "DezavuGraphs [Linked to Good.vxp]");
  EXPECT_TRUE(g()->Saved());
}

TEST_F(MainTest, RelativePathsAreStoredAbsolute) {
  const QString old = QDir::currentPath();
  QDir().mkpath(Path("sub"));
  WriteFile("sub/rel.vxp", "\xBB\tA\r\n\t1\r\n");
  QDir::setCurrent(dir.path());
  const bool ok = w->OpenDataFile("sub/rel.vxp", true);
  QDir::setCurrent(old);
  ASSERT_TRUE(ok);
  EXPECT_EQ(w->FileName(), Path("sub/rel.vxp"));
  EXPECT_EQ(w->WSFileHist.Files().value(0), Path("sub/rel.vxp"));
  g()->SetCell(1, 1, "2");
  w->Save1Click(nullptr);  // from another current folder
  EXPECT_TRUE(ReadBytes(Path("sub/rel.vxp")).endsWith("\t2\r\n"));
}

TEST_F(MainTest, EditingTheDescriptionMarksTheSheetModified) {
  const QString p = WriteFile("d.vxp", "\xBB\tA\r\n;;old\r\n\t1\r\n");
  ASSERT_TRUE(w->OpenDataFile(p, true));
  w->ChangeDescription("old");
  EXPECT_TRUE(g()->Saved());
  w->ChangeDescription("new");
  EXPECT_FALSE(g()->Saved());
  ui().Queue(mrCancel);
  EXPECT_EQ(w->QuerySaveChanges(), mrCancel);
  EXPECT_EQ(ui().requests.at(0).text, "DataSheet \"" + p + "\" has changed.\r\rSave changes ?");
}

TEST_F(MainTest, DescriptionWithLineBreaksStaysOneHeaderLine) {
  w->ChangeDescription("first\r\nsecond\nthird");
  EXPECT_EQ(w->Description(), "first  second third");
  const QString p = Path("desc.vxp");
  ui().QueueText(p);
  w->SaveAs1Click(nullptr);
  EXPECT_TRUE(ReadBytes(p).contains("\r\n;;first  second third\r\n"));
}

// A command still pending when a file has been read must not run before the document has taken
// the new name: a Save then would write the new sheet over the previous file.
TEST_F(MainTest, OpeningRunsNoPendingCommandUnderTheOldName) {
  const QByteArray oldBytes = "\xBB\tOld\r\n\t1\r\n";
  const QString a = WriteFile("a.vxp", oldBytes);
  const QString b = WriteFile("b.vxp", "\xBB\tNew\r\n\t2\r\n");
  ASSERT_TRUE(w->OpenDataFile(a, true));
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  SetPreferences(*w, {{"BackupFiles", "0"}});
  bool saved = false;
  QTimer::singleShot(0, w.get(), [&] {
    saved = true;
    w->Save1Click(nullptr);
  });
  ASSERT_TRUE(w->OpenDataFile(b, true));
  EXPECT_FALSE(saved);
  QCoreApplication::processEvents();
  EXPECT_TRUE(saved);
  EXPECT_EQ(ReadBytes(a), oldBytes);
}

TEST_F(MainTest, AutoConnectAfterLoadAndPaste) {
  int connects = 0;
  w->OnGraphsConnect = [&] { ++connects; };
  const QString p = WriteFile("c.vxp", "\xBB\tA\r\n\t1\r\n");
  ASSERT_TRUE(w->OpenDataFile(p, true));
  EXPECT_EQ(connects, 0);
  SetPreferences(*w, {{"AutoConnect", "1"}});
  ASSERT_TRUE(w->OpenDataFile(p, true));
  EXPECT_EQ(connects, 1);
  QGuiApplication::clipboard()->setText("A\r\n1\r\n");
  AnswerPasteDialog(true, true);
  w->PasteNew1Click(nullptr);
  EXPECT_EQ(connects, 2);
}

}  // namespace
