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
#include <optional>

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
TVX_Main* VX_Main = nullptr;

namespace {

const QString kUntitled = QStringLiteral("Untitled.vxp");

QString FileNameOnly(const QString& Path) { return QFileInfo(Path).fileName(); }

QString LowerExt(const QString& Path) { return QFileInfo(Path).suffix().toLower(); }

bool IsDataExt(const QString& Ext) {
  return Ext == QLatin1String("vxp") || Ext == QLatin1String("vxt") || Ext == QLatin1String("tsv") ||
         Ext == QLatin1String("csv");
}

// Paths are kept absolute, so that a later Reopen or Save does not depend on the current folder.
QString AbsolutePath(const QString& Path) { return QFileInfo(Path).absoluteFilePath(); }

// Shows the grid again however the load ends.
class TGridHider {
 public:
  explicit TGridHider(QWidget* Grid) : m_grid(Grid) { m_grid->setVisible(false); }
  ~TGridHider() { m_grid->setVisible(true); }

 private:
  QWidget* m_grid;
};

}  // namespace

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

  ZVFormPlacementMain = CreateProgramPlacement(this, ppMain);
  ZVFormPlacementMain->Loaded();

  CreateCommandSurface();
  FormCreate(this);
}

TVX_Main::~TVX_Main() {
  SavePreferences();
  DestroyCommandSurface();
  if (VX_Main == this) VX_Main = nullptr;
}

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
  line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  if (line == FDescription) return;
  FDescription = line;
  ZVDataSheet1->Saved = false;
}

int TVX_Main::QuerySaveChanges() {
  if (ZVDataSheet1->Saved) return mrNo;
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
      return ZVDataSheet1->Saved;
    default:
      return false;
  }
}

// ---- New ----

void TVX_Main::New1Click(QObject*) {
  if (!FFirstNew && !CanDiscardSheet()) return;
  SetDocumentName(kUntitled);
  FDescription.clear();
  TZVDataSheet* g = ZVDataSheet1;
  g->NewSheet(FDefaultColCount, FDefaultRowCount);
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
    g->Saved = true;
  }
  FFirstNew = false;
}

// ---- Open ----

void TVX_Main::Open1Click(QObject* Sender) {
  if (!CanDiscardSheet()) return;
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
  if (loaded && isTemplate && fromTemplate) {
    ZVDataSheet1->AddRows(FDefaultRowCount);
    SetDocumentName(kUntitled);
    FDescription.clear();
  }
}

// ---- Reading ----

bool TVX_Main::OpenDataFile(const QString& FileName, bool HasNamesLine) {
  QStringList headerSlots = EmptyHeaderSlots();
  const QString path = AbsolutePath(FileName);
  TGridHider hider(ZVDataSheet1);

  const QString failed = QStringLiteral("Error loading ") + path + QStringLiteral("\n\r");
  QByteArray bytes;
  QString error;
  std::optional<TWaitCursor> wait(std::in_place);
  if (!ReadFileBytes(path, bytes, &error)) {
    wait.reset();
    UiServices().MessageDlg(failed + error, mtError, mbOKOnly, 0);
    return false;
  }
  FLoadingHeaderSlots = &headerSlots;
  bool loaded = false;
  const bool fitted = LoadDataLinesTold(bytes, headerSlots, HasNamesLine, loaded, error);
  FLoadingHeaderSlots = nullptr;
  bytes.clear();
  wait.reset();
  if (!fitted || !loaded) {
    if (fitted) error = QStringLiteral("File is empty or has an unrecognized format.");
    UiServices().MessageDlgPos(failed + error, mtError, mbOKOnly, 0, x() + 4, y() + 10);
    return false;
  }
  // Show the window without the sheet once, but run no pending input: a command reaching the
  // window now would act on the new sheet under the old file name (Save would overwrite it).
  if (isVisible()) repaint();

  SetDocumentName(path);
  FDescription = headerSlots[0];
  // The cell formats were applied as the new sheet was made; setting them again costs nothing.
  ApplyHeaderSlots(headerSlots);

  if (HasNamesLine) {
    WSFileHist.AddFile(FFileName);
    if (IsOldFormatFile(path, ZVDataSheet1->Cells(0, 0))) ConvertOldFormat();
  }
  if (FAutoConnect && OnGraphsConnect) OnGraphsConnect();
  return true;
}

void TVX_Main::ApplyHeaderSlots(const QStringList& HeaderSlots, bool CellFormatsOnly) {
  TZVDataSheet* g = ZVDataSheet1;
  TVarFileFormat defaults;
  defaults.Width = g->DefaultColWidth();
  defaults.NumFormat = TNumFormat{g->DefNumberFormat(), g->DefNumberPrecision(), g->DefNumberDigits()};
  defaults.HAlignment = g->DefHAlignment();
  const THeaderFormats h = DecodeHeaderSlots(HeaderSlots, g->ColCount() - 1, defaults);
  for (int c = 1; c <= int(h.Vars.size()); ++c) {
    const TVarFileFormat& f = h.Vars[size_t(c - 1)];
    if (h.TimeFormats) g->SetColTimeFormat(c, f.TimeFormat);
    if (h.DateTimeFormats) g->SetColDateTimeFormat(c, f.DateTimeFormat);
    g->SetColNumberFormat(c, f.NumFormat);
    if (CellFormatsOnly) continue;
    if (h.Widths) g->SetColWidths(c, f.Width);
    if (h.HAlignments) g->SetColHAlignment(c, f.HAlignment);
  }
}

bool TVX_Main::LoadDataLinesTold(QStringList& Lines, QStringList& HeaderSlots, bool HasNamesLine, bool& Loaded,
                                 QString& Why) {
  return LoadTold([&] { return LoadDataLines(Lines, HeaderSlots, HasNamesLine); }, Loaded, Why);
}

bool TVX_Main::LoadDataLinesTold(const QByteArray& Bytes, QStringList& HeaderSlots, bool HasNamesLine, bool& Loaded,
                                 QString& Why) {
  return LoadTold([&] { return LoadDataLines(Bytes, HeaderSlots, HasNamesLine); }, Loaded, Why);
}

bool TVX_Main::LoadTold(const std::function<bool()>& Load, bool& Loaded, QString& Why) {
  try {
    Loaded = Load();
    return true;
  } catch (const ESheetTooLarge& e) {
    if (e.SheetEmptied()) {
      SetDocumentName(kUntitled);
      FDescription.clear();
    }
    Why = e.Reason();
  } catch (const std::bad_alloc&) {
    Why = QStringLiteral("Not enough memory to load it.");
  }
  Loaded = false;
  return false;
}

bool TVX_Main::LoadDataLines(QStringList& Lines, QStringList& HeaderSlots, bool HasNamesLine) {
  TPasteResult r = 0;
  {
    TWaitCursor wait;
    TakeHeaderLines(Lines, HeaderSlots);
    r = ZVDataSheet1->LoadFromStrings(Lines, HasNamesLine);
  }
  return TellLoadResult(r);
}

bool TVX_Main::LoadDataLines(const QByteArray& Bytes, QStringList& HeaderSlots, bool HasNamesLine) {
  TPasteResult r = 0;
  {
    TWaitCursor wait;
    const TSheetBytes text(Bytes);
    QStringList own = text.OtherLines();
    TakeHeaderLines(own, HeaderSlots);
    r = ZVDataSheet1->LoadFromBytes(text, HasNamesLine);
  }
  return TellLoadResult(r);
}

bool TVX_Main::TellLoadResult(TPasteResult Result) {
  const TPasteResult r = Result;
  if (r & (prNoData | prTooFewLines | prNoColumns | prBadRange)) return false;
  if (FParseWarnings) {
    if (r & prExcessFields) {
      UiServices().Beep();
      UiServices().MessageDlgPos(QStringLiteral("Data line(s) with excess value(s) encountered.\n\r"
                                                "Excess fields have been disregarded."),
                                 mtWarning, mbOKOnly, 0, x() - 10, y() + 10);
    }
    if (r & prMissingFields) {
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
  if (UiServices().MessageBox(text, QStringLiteral("Old File Format detected"), MB_YESNO | MB_ICONQUESTION) != mrYes)
    return;
  TZVDataSheet* g = ZVDataSheet1;
  for (int c = 1; c < g->ColCount(); ++c) {
    QString name = g->Cells(c, 0);
    const bool inSystemSet = ConvertOldFormatName(name);
    if (!inSystemSet) g->SetColName(c, name);
    g->TagCols(c, c, inSystemSet);
  }
}

// ---- Writing ----

void TVX_Main::Save1Click(QObject* Sender) {
  if (FFileName == kUntitled || !IsDataExt(LowerExt(FFileName))) {
    SaveAs1Click(Sender);
    return;
  }
  WriteDataFile(FFileName);
}

bool TVX_Main::WriteDataFile(const QString& FileName) {
  TWaitCursor wait;
  TZVDataSheet* g = ZVDataSheet1;

  const QString ext = LowerExt(FileName);
  TFileFormat format = ffTSVTextTag;
  if (ext == QLatin1String("tsv"))
    format = ffTSVTextOnly;
  else if (ext == QLatin1String("csv"))
    format = ffCSVTextOnly;
  g->SetSaveFormat(format);

  // The grid marks itself saved when it hands its text out; only a written file counts as saved.
  const bool wasSaved = g->Saved;
  QStringList lines;
  g->SaveToStrings(lines);
  g->Saved = wasSaved;

  if (format == ffTSVTextTag) {
    std::vector<TVarFileFormat> vars(size_t(std::max(0, g->ColCount() - 1)));
    for (int c = 1; c < g->ColCount(); ++c) {
      TVarFileFormat& v = vars[size_t(c - 1)];
      v.Width = g->ColWidths(c);
      v.TimeFormat = g->GetColTimeFormat(c);
      v.DateTimeFormat = g->GetColDateTimeFormat(c);
      v.NumFormat = g->GetColNumberFormat(c);
      v.HAlignment = g->GetColHAlignment(c);
    }
    const QString summary = DataFileSummary(FileNameOnly(FileName), VersionText,
                                            FormatDateTime(QStringLiteral("ddddd tt"), Now()), g->RowCount() - 1,
                                            g->ColCount() - 1);
    lines = NativeFileLines(summary, FDescription, vars, std::move(lines));
  }

  QString error;
  if (!WriteTextLines(FileName, lines, &error, FBackupFiles)) {
    ShowFileWriteError(FileName, error);
    return false;
  }
  g->Saved = true;
  return true;
}

void TVX_Main::SaveAs1Click(QObject*) {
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
    if (QFileInfo(chosen).suffix().isEmpty() && !chosen.endsWith(QLatin1Char('.')))
      chosen += QStringLiteral(".vxp");
    chosen = AbsolutePath(chosen);
    if (IsDataExt(LowerExt(chosen))) break;
    proposed = chosen;
  }
  // The document takes the new name only once the file is written.
  if (!WriteDataFile(chosen)) return;
  SetDocumentName(chosen);
  if (FGraphsLinked && OnGraphsRetitle)
    OnGraphsRetitle(QStringLiteral("DezavuGraphs [Linked to ") + FileNameOnly(FFileName) + QLatin1Char(']'));
  WSFileHist.AddFile(FFileName);
}

// ---- Paste as a new sheet ----

void TVX_Main::PasteNew1Click(QObject*) {
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  if (!mime || !mime->hasText()) return;
  {
    TVX_PasteNewFile dlg(this);
    if (dlg.exec() != QDialog::Accepted) return;
    const bool hasNamesLine = dlg.CheckBoxHeader->isChecked();
    if (!CanDiscardSheet()) return;
    QStringList lines = SplitLines(QGuiApplication::clipboard()->text());
    QStringList headerSlots = EmptyHeaderSlots();
    bool loaded = false;
    QString why;
    if (!LoadDataLinesTold(lines, headerSlots, hasNamesLine, loaded, why) || !loaded) {
      lines.clear();
      UiServices().MessageDlgPos(
          QStringLiteral("Could not create a new datasheet from data in the Clipboard.\n\r") +
              (why.isEmpty() ? QStringLiteral("Clipboard doesn't contain enough data or the data is in an "
                                              "unrecognized format.")
                             : why),
          mtError, mbOKOnly, 0, x() + 4, y() + 10);
      return;
    }
  }
  SetDocumentName(kUntitled);
  FDescription.clear();
  ZVDataSheet1->Saved = false;
  if (FAutoConnect && OnGraphsConnect) OnGraphsConnect();
}

// ---- Reopen ----

void TVX_Main::WSFileHistFileSelected(const QString& FileName, int& SelectAction) {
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
  OpenDataFile(FileName, true);
}

// ---- Closing ----

void TVX_Main::FormCloseQuery(QObject*, bool& CanClose) {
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
  if (FScriptEditorOpen && OnScriptEditorCloseQuery) OnScriptEditorCloseQuery(this, CanClose);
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
  FClosingAfterRun = true;
  auto* wait = new QTimer(this);
  wait->setInterval(20);
  connect(wait, &QTimer::timeout, this, [this, wait] {
    if ((CommandLinks.ScriptRunning && CommandLinks.ScriptRunning()) || QThread::currentThread()->loopLevel() > 1)
      return;
    wait->deleteLater();
    close();
    // A Cancel kept the program running.
    FClosingAfterRun = false;
  });
  wait->start();
}

void TVX_Main::Exit1Click(QObject*) { close(); }

void TVX_Main::closeEvent(QCloseEvent* Event) {
  bool canClose = true;
  FormCloseQuery(this, canClose);
  if (canClose)
    Event->accept();
  else
    Event->ignore();
}
