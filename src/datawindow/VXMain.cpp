/*
 * The program's data window: it holds the sheet, its file name ("Untitled.vxp" while there is no
 * file) and its description, and it runs the document commands. New, Open, Paste New, Reopen and
 * closing all pass through CanDiscardSheet, which asks the save question and carries out the
 * answer. A load goes through ReadDataFile or LoadDataLines, then LoadEnded, and only then are the
 * name, description, history and graphs link updated. Saving goes through WriteDocument, and Save
 * As renames the document only after the write succeeds. Every close goes through FormCloseQuery,
 * which can defer to the wizard and to a running script before asking about unsaved work.
 */
#include "datawindow/VXMain.h"

#include "components/ProgramPlacements.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QThread>
#include <QTimer>
#include <algorithm>

#include "components/SheetCore.h"
#include "datawindow/VXPasteNewFile.h"
#include "matrix/VxMWiz.h"
#include "datawindow/VXTxt.h"
#include "platform/Application.h"
#include "platform/DateTimeUtil.h"
#include "platform/SysUtils.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "platform/VersionInfo.h"
#include "platform/WaitCursor.h"

QString VersionText;
QString BuildInfoText;
// Set by the constructor; the destructor clears it only when it still points at that window.
TVX_Main* VX_Main = nullptr;

namespace {

// Save compares the file name with this exact text to decide whether it must ask for a name.
const QString kUntitled = QStringLiteral("Untitled.vxp");

QString FileNameOnly(const QString& Path) { return QFileInfo(Path).fileName(); }

QString LowerExt(const QString& Path) { return QFileInfo(Path).suffix().toLower(); }

// Paths are kept absolute, so that a later Reopen or Save does not depend on the current folder.
QString AbsolutePath(const QString& Path) { return QFileInfo(Path).absoluteFilePath(); }

// Shows the grid again however the load ends.
class TGridHider {
 public:
  // The grid stays hidden during a load, and the destructor shows it again on every return path,
  // including the early return after an error.
  explicit TGridHider(QWidget* Grid) : m_grid(Grid) { m_grid->setVisible(false); }
  ~TGridHider() { m_grid->setVisible(true); }

 private:
  QWidget* m_grid;
};

}  // namespace

// VX_Main is set first, and the sheet is created before the events are hooked and the menus are
// built, because they refer to it; FormCreate runs last.
TVX_Main::TVX_Main(QWidget* parent) : QMainWindow(parent) {
  VX_Main = this;
  VersionText = ProgramFileVersion();
  BuildInfoText = BuildInfoFromFlags(ProgramFileFlags());
  resize(750, 550);
  setMinimumSize(60, 60);

  ZVDataSheet1 = new TZVDataSheet(this);
  ZVDataSheet1->setObjectName(QStringLiteral("ZVDataSheet1"));
  SetupDataWindowSheet(ZVDataSheet1);
  setCentralWidget(ZVDataSheet1);
  ZVDataSheet1->OnReplaceConfirm = [this](QObject* Sender, const QString& SearchStr, bool& Replace,
                                          bool& CancelSearch, bool& YesToAll) {
    ZVDataSheet1ReplaceConfirm(Sender, SearchStr, Replace, CancelSearch, YesToAll);
  };

  FromTemplate1 = new QAction(QStringLiteral("From &Template..."), this);
  FromTemplate1->setObjectName(QStringLiteral("FromTemplate1"));

  WSFileHist.OnFileSelected = [this](const QString& FileName, int& SelectAction) {
    WSFileHistFileSelected(FileName, SelectAction);
  };

  ConnectSheetEvents();

  // The window placement is created and loaded before the command surface exists.
  ZVFormPlacementMain = CreateProgramPlacement(this, ppMain);
  ZVFormPlacementMain->Loaded();

  CreateCommandSurface();
  FormCreate(this);
}

// Preferences are saved while the command surface still exists, and only then is it destroyed.
TVX_Main::~TVX_Main() {
  SavePreferences();
  DestroyCommandSurface();
  if (VX_Main == this) VX_Main = nullptr;
}

// Both captions use only the file-name part, for example "DezavuData - Untitled.vxp", while
// FFileName keeps the full path.
void TVX_Main::SetDocumentName(const QString& FileName) {
  FFileName = FileName;
  const QString name = FileNameOnly(FileName);
  setWindowTitle(QStringLiteral("DezavuData - ") + name);
  SetApplicationTitle(name + QStringLiteral(" - Dezavu"));
}

void TVX_Main::ChangeDescription(const QString& Description) {
  // The description is one header line: a line break would turn its tail into a case. It keeps
  // only what the file's code page can hold, as the sheet's texts do.
  QString line = KeepWin1252(Description);
  // Example: "a\r\nb" becomes "a  b", with two spaces.
  line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  // An unchanged text returns here, so confirming the dialog without edits does not mark the sheet
  // as modified.
  if (line == FDescription) return;
  FDescription = line;
  ZVDataSheet1->SetSaved(false);
}

// A saved sheet counts as No without asking; otherwise the result is the Yes/No/Cancel answer.
int TVX_Main::QuerySaveChanges() {
  if (ZVDataSheet1->Saved()) return mrNo;
  return UiServices().MessageDlg(QStringLiteral("DataSheet \"") + FFileName +
                                     QStringLiteral("\" has changed.\r\rSave changes ?"),
                                 mtConfirmation, mbYesNoCancel, 0);
}

bool TVX_Main::CanDiscardSheet() {
  switch (QuerySaveChanges()) {
    case mrNo:
      return true;
    case mrYes:
      // A Yes whose save did not happen (Save As cancelled, write failed) must not lose the sheet.
      Save1Click(this);
      return ZVDataSheet1->Saved();
    default:
      // This also covers Cancel and any other answer the dialog may return.
      return false;
  }
}

// ---- New ----

void TVX_Main::New1Click(QObject*) {
  // The first New, made on the starting sheet, skips the save question.
  if (!FFirstNew && !CanDiscardSheet()) return;
  SetDocumentName(kUntitled);
  FDescription.clear();
  TZVDataSheet* g = ZVDataSheet1;
  // The size comes from the preferences, 20 columns by 30 rows by default.
  g->NewSheet(FDefaultColCount, FDefaultRowCount);
  // This needs at least 10 columns: columns 1 to 6 get names, columns 3, 4 and 6 get the general
  // number format with the sheet defaults, and column 5 is centred.
  if (FSetupNewUtilVars && g->ColCount() >= 10) {
    static const char* const names[] = {"Label", "Comment", "Symbol", "Color", "Tielin", "Size"};
    for (int c = 1; c <= 6; ++c) g->SetColName(c, QString::fromLatin1(names[c - 1]));
    TNumFormat nf;
    nf.Format = ffGeneral;
    nf.Precision = g->DefNumberPrecision();
    nf.Digits = g->DefNumberDigits();
    g->SetColNumberFormat(3, nf);
    g->SetColNumberFormat(4, nf);
    g->SetColNumberFormat(6, nf);
    g->SetColHAlignment(5, caCenter);
    // The setup alone does not count as a change, so a new sheet that is left untouched closes
    // without the save question.
    g->SetSaved(true);
  }
  FFirstNew = false;
}

// ---- Open ----

void TVX_Main::Open1Click(QObject* Sender) {
  if (!CanDiscardSheet()) return;
  // Only the From Template menu item as Sender opens the dialog on filter 3, the template type;
  // every other Sender uses filter 1.
  const bool fromTemplate = Sender != nullptr && Sender == FromTemplate1;
  TFileDialogRequest r;
  r.Title = QStringLiteral("Open");
  r.Filter = QStringLiteral(
      "All known types (*.vxp *.vxt *.tsv *.csv)|*.vxp; *.vxt; *.tsv; *.csv|Dezavu data files (*.vxp)|*.vxp|"
      "Dezavu file template (*.vxt)|*.vxt|Comma-separated files (*.csv)|*.csv|Tab-separated files (*.tsv)|*.tsv|"
      "All files (*.*)|*.*");
  r.FilterIndex = fromTemplate ? 3 : 1;
  r.DefaultExt = QStringLiteral("vxp");
  if (!UiServices().OpenFileDialog(r)) return;
  const QString path = AbsolutePath(r.FileName);

  const QString ext = LowerExt(path);
  // A .vxt file is a template and a .vxp file is native, and both are read with a names line; any
  // other extension asks, and Cancel stops before reading.
  bool hasNamesLine = true;
  bool isTemplate = false;
  if (ext == QLatin1String("vxt")) {
    isTemplate = true;
  } else if (ext != QLatin1String("vxp")) {
    const int answer = UiServices().MessageDlg(
        FileNameOnly(path) + QStringLiteral(" is not a native Dezavu data file.\n\r"
                                            "Does this file have a first line with variable names ?"),
        mtConfirmation, mbYesNoCancel, 0);
    if (answer == mrYes)
      hasNamesLine = true;
    else if (answer == mrNo)
      hasNamesLine = false;
    else
      return;
  }

  const bool loaded = OpenDataFile(path, hasNamesLine);
  // Only a template opened through From Template becomes an untitled sheet with the default number
  // of empty rows added; OpenDataFile has already put the template file in the history.
  if (loaded && isTemplate && fromTemplate) {
    ZVDataSheet1->AddRows(FDefaultRowCount);
    SetDocumentName(kUntitled);
    FDescription.clear();
  }
}

// ---- Reading ----

bool TVX_Main::OpenDataFile(const QString& FileName, bool HasNamesLine) {
  const QString path = AbsolutePath(FileName);
  TGridHider hider(ZVDataSheet1);
  TDataLoadResult r;
  {
    // The wait cursor covers only the read, so the error dialogs below appear with the normal
    // cursor.
    TWaitCursor wait;
    r = ReadDataFile(ZVDataSheet1->Model(), path, HasNamesLine);
  }
  // An unrecognized file gets a fixed explanation; every other failure shows the reader's own
  // error text.
  if (!LoadEnded(r)) {
    const QString text = QStringLiteral("Error loading ") + path + QStringLiteral("\n\r") +
                         (r.Status == dlUnrecognized ? QStringLiteral("File is empty or has an unrecognized format.")
                                                     : r.Error);
    if (r.Status == dlUnreadable)
      UiServices().MessageDlg(text, mtError, mbOKOnly, 0);
    else
      UiServices().MessageDlgPos(text, mtError, mbOKOnly, 0, x() + 4, y() + 10);
    // The name and description are set only after a successful load, so after a failure they still
    // belong to the previous file.
    return false;
  }
  // Show the window without the sheet once, but run no pending input: a command reaching the
  // window now would act on the new sheet under the old file name (Save would overwrite it).
  if (isVisible()) repaint();

  SetDocumentName(path);
  FDescription = r.Description;
  ShowLeftOldCopies(path, FBackupFiles);
  // Files read without a names line are neither added to the history nor checked for the old
  // format, because Reopen always reads with a names line.
  if (HasNamesLine) {
    WSFileHist.AddFile(FFileName);
    if (r.OldFormat) ConvertOldFormat();
  }
  // The graphs are connected only when the preference is on and the graphs window has set the
  // link.
  if (FAutoConnect && OnGraphsConnect) OnGraphsConnect();
  return true;
}

bool TVX_Main::LoadEnded(const TDataLoadResult& Result) {
  // A failed load returns false without any message; the caller reports the failure.
  if (!Result.Loaded()) return false;
  // Excess and missing fields can both be reported, giving two beeps and two dialogs at different
  // offsets, and the load still counts as done.
  if (FParseWarnings) {
    if (Result.Parse & prExcessFields) {
      UiServices().Beep();
      UiServices().MessageDlgPos(QStringLiteral("Data line(s) with excess value(s) encountered.\n\r"
                                                "Excess fields have been disregarded."),
                                 mtWarning, mbOKOnly, 0, x() - 10, y() + 10);
    }
    if (Result.Parse & prMissingFields) {
      UiServices().Beep();
      UiServices().MessageDlgPos(QStringLiteral("Data line(s) with missing value(s) encountered."), mtWarning,
                                 mbOKOnly, 0, x() + 4, y() + 10);
    }
  }
  return true;
}

void TVX_Main::ConvertOldFormat() {
  const QString text = QStringLiteral(
      "Dezavu has determined that the data file you just loaded is in an earlier format.\r\n"
      "Would you like to convert it to the current format ? (Converting to the new format is recommended)\r\n"
      "\r\n"
      "Explanation:\r\n"
      "Tag status of variables in Dezavu data files is now managed internally and tag markers (the \"#\" "
      "symbols) are no more required or used. Additionally, the interpretation of tag status is now reversed "
      "(tagged variables are now taken as current system variables and viceversa).");
  // Any answer other than Yes keeps the old names in the model.
  if (UiServices().MessageBox(text, QStringLiteral("Old File Format detected"), MB_YESNO | MB_ICONQUESTION) != mrYes)
    return;
  ConvertOldFormatNames(ZVDataSheet1->Model());
}

// ---- Writing ----

void TVX_Main::Save1Click(QObject* Sender) {
  // A document with no file, or one read from a file whose extension is not a data type, is sent
  // through Save As instead.
  if (FFileName == kUntitled || !IsDataFileName(FFileName)) {
    SaveAs1Click(Sender);
    return;
  }
  WriteDocument(FFileName);
}

bool TVX_Main::WriteDocument(const QString& FileName) {
  TDataFileInfo info;
  info.Description = FDescription;
  info.Version = VersionText;
  // SavedOn holds the current date and time in the "ddddd tt" layout.
  info.SavedOn = FormatDateTime(QStringLiteral("ddddd tt"), Now());
  // Old copies are reported before the write, using the backup preference that the writer is given
  // as well.
  ShowLeftOldCopies(FileName, FBackupFiles);
  QString error;
  bool written = false;
  {
    TWaitCursor wait;
    written = WriteDataFile(ZVDataSheet1->Model(), FileName, info, FBackupFiles, error);
  }
  // The error is shown here, so callers only need to test the result.
  if (!written) ShowFileWriteError(FileName, error);
  return written;
}

void TVX_Main::SaveAs1Click(QObject*) {
  // The dialog first proposes the current name, which may be "Untitled.vxp".
  QString proposed = FFileName;
  QString chosen;
  // A name whose extension is none of the four known ones asks again.
  for (;;) {
    TFileDialogRequest r;
    r.Title = QStringLiteral("Save As");
    r.Filter = QStringLiteral(
        "Dezavu data file (*.vxp)|*.vxp|Tab-separated text file (*.tsv)|*.tsv|"
        "Comma-separated text file (*.csv)|*.csv|File Template (*.vxt)|*.vxt");
    r.FileName = proposed;
    r.DefaultExt = QStringLiteral("vxp");
    r.OverwritePrompt = true;
    if (!UiServices().SaveFileDialog(r)) return;
    chosen = r.FileName;
    // Example: "results" becomes "results.vxp", while "results." gets nothing added and goes to
    // the extension check as typed.
    if (QFileInfo(chosen).suffix().isEmpty() && !chosen.endsWith(QLatin1Char('.')))
      chosen += QStringLiteral(".vxp");
    chosen = AbsolutePath(chosen);
    if (IsDataFileName(chosen)) break;
    // A rejected name is proposed again in the next dialog.
    proposed = chosen;
  }
  // The document takes the new name only once the file is written.
  if (!WriteDocument(chosen)) return;
  SetDocumentName(chosen);
  // A linked graphs window takes the new file name in its caption.
  if (FGraphsLinked && OnGraphsRetitle)
    OnGraphsRetitle(QStringLiteral("DezavuGraphs [Linked to ") + FileNameOnly(FFileName) + QLatin1Char(']'));
  WSFileHist.AddFile(FFileName);
}

// ---- Paste as a new sheet ----

void TVX_Main::PasteNew1Click(QObject*) {
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  // Without text on the clipboard the command ends quietly, before any dialog.
  if (!mime || !mime->hasText()) return;
  {
    TVX_PasteNewFile dlg(this);
    if (dlg.exec() != QDialog::Accepted) return;
    const bool hasNamesLine = dlg.CheckBoxHeader->isChecked();
    // The save question comes only after the paste dialog is accepted, so cancelling that dialog
    // asks nothing.
    if (!CanDiscardSheet()) return;
    // The clipboard is read again only after both questions have been answered.
    QStringList lines = SplitSheetText(QGuiApplication::clipboard()->text());
    QStringList headerSlots = EmptyHeaderSlots();
    TDataLoadResult r;
    {
      TWaitCursor wait;
      r = LoadDataLines(ZVDataSheet1->Model(), lines, headerSlots, hasNamesLine);
    }
    // The split lines are released before any message is shown.
    lines.clear();
    if (!LoadEnded(r)) {
      UiServices().MessageDlgPos(
          QStringLiteral("Could not create a new datasheet from data in the Clipboard.\n\r") +
              (r.Status == dlUnrecognized ? QStringLiteral("Clipboard doesn't contain enough data or the data is "
                                                           "in an unrecognized format.")
                                          : r.Error),
          mtError, mbOKOnly, 0, x() + 4, y() + 10);
      return;
    }
  }
  // A pasted sheet has no file and is marked unsaved, so discarding it asks the save question.
  SetDocumentName(kUntitled);
  FDescription.clear();
  ZVDataSheet1->SetSaved(false);
  if (FAutoConnect && OnGraphsConnect) OnGraphsConnect();
}

// ---- Reopen ----

void TVX_Main::WSFileHistFileSelected(const QString& FileName, int& SelectAction) {
  // The history gets its answer through SelectAction: 2 for a missing file, 0 when the save
  // question stopped the open, and unchanged after an open.
  if (!QFileInfo::exists(FileName)) {
    UiServices().MessageBox(QStringLiteral("The requested file \"") + FileName +
                                QStringLiteral("\" no longer exists.\r\n"
                                               "The file is likely to have been moved or deleted."),
                            QStringLiteral("File Not Found"), MB_OK | MB_ICONEXCLAMATION);
    SelectAction = 2;
    return;
  }
  if (!CanDiscardSheet()) {
    SelectAction = 0;
    return;
  }
  // The file is read with a names line, which matches the only files the history is given.
  OpenDataFile(FileName, true);
}

// ---- Closing ----

void TVX_Main::FormCloseQuery(QObject*, bool& CanClose) {
  // The close is allowed unless one of the checks below refuses it.
  CanClose = true;
  // A wizard analysis pumping messages below this call must return first: the close is refused.
  if (VX_MWiz) {
    bool wizardCanClose = true;
    VX_MWiz->FormCloseQuery(this, wizardCanClose);
    if (!wizardCanClose) {
      CanClose = false;
      return;
    }
  }
  // A run still on the stack is stopped first; once it has handed over its output, the close
  // comes again and asks its questions.
  if (CommandLinks.ScriptRunning && CommandLinks.ScriptRunning()) {
    if (CommandLinks.StopScript) CommandLinks.StopScript();
    CanClose = false;
    CloseAfterRun();
    return;
  }
  // A Cancel here, or a Yes whose save did not happen, keeps the program running and asks nothing more.
  if (!CanDiscardSheet()) {
    CanClose = false;
    return;
  }
  // An open script editor may refuse the close; the TextPad question below is asked in either
  // case.
  if (FScriptEditorOpen && OnScriptEditorCloseQuery) OnScriptEditorCloseQuery(this, CanClose);
  // TextPad is asked about only when it exists and has unsaved changes.
  if (VX_Txt && VX_Txt->TxtRichEdit->Modified()) {
    const int answer = UiServices().MessageDlg(QStringLiteral("TextPad file \"") + VX_Txt->FFileName +
                                                   QStringLiteral("\" has changed.\r\rSave modifications ?"),
                                               mtConfirmation, mbYesNoCancel, 0);
    if (answer == mrYes) {
      // A save that did not happen would lose the text: it counts as Cancel.
      if (!VX_Txt->Save1Click(this)) CanClose = false;
    } else if (answer != mrNo) {
      CanClose = false;
    }
  }
}

void TVX_Main::CloseAfterRun() {
  // This stays set until the repeated close has asked its questions, so that the run's hand-over
  // asks nothing.
  FClosingAfterRun = true;
  auto* wait = new QTimer(this);
  wait->setInterval(20);
  connect(wait, &QTimer::timeout, this, [this, wait] {
    // The timer checks every 20 ms and waits while a script runs or a nested event loop, such as a
    // modal dialog, is still active.
    if ((CommandLinks.ScriptRunning && CommandLinks.ScriptRunning()) || QThread::currentThread()->loopLevel() > 1)
      return;
    // The timer is removed before closing, so it fires the repeated close only once.
    wait->deleteLater();
    // This goes through closeEvent and FormCloseQuery again, now with no script running, so the
    // save questions are asked.
    close();
    // A Cancel kept the program running.
    FClosingAfterRun = false;
  });
  wait->start();
}

void TVX_Main::Exit1Click(QObject*) { close(); }

void TVX_Main::closeEvent(QCloseEvent* Event) {
  // Every close, whether from Exit or from the title bar, is decided by FormCloseQuery.
  bool canClose = true;
  FormCloseQuery(this, canClose);
  if (canClose)
    Event->accept();
  else
    Event->ignore();
}
