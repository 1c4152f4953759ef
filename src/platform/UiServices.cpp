/*
 * Puts the program's dialogs on Qt and provides a scripted double that records them. UiServices()
 * hands out either the services set with SetUiServices or the built-in TQtUiServices, whose
 * dialogs are parented by DialogParent. Every message box goes through RunBox, which turns a
 * button set into QMessageBox buttons and reopens the box after Help. File dialogs turn the
 * "description|patterns|..." filter strings into Qt name filters, then map the chosen filter back
 * to its 1-based index. TScriptedUiServices appends one TUiRequest per call and takes answers from
 * the front of a queue, using defaultResult or defaultAccept once the queue is empty.
 */
#include "platform/UiServices.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <vector>

#include "platform/Printer.h"
#include "platform/SafeWrite.h"

namespace {

// Qt's filters for "Text files (*.txt)|*.txt|All|*.*": each description with its patterns in
// Qt's own form, "(*.txt)", after it. The dialog shows the descriptions alone, so that one that
// already names its patterns ("All known types (*.vxp *.vxt)", "(*.txt, *.rtf)") names them once.
QStringList QtFilters(const QString& filter) {
  // Parts alternate description and patterns; the loop needs i + 1 inside the list, so a last
  // description without patterns is dropped.
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QStringList masks;
    // Patterns are separated by ";"; blank ones are skipped and each is trimmed.
    for (const QString& mask : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      const QString m = mask.trimmed();
      // "*.*" is every file, as on the platform the filters were written for.
      if (!m.isEmpty()) masks << (m == QLatin1String("*.*") ? QStringLiteral("*") : m);
    }
    // "Text files (*.txt)|*.txt|All|*.*" gives "Text files (*.txt) (*.txt)" and "All (*)"; with
    // HideNameFilterDetails the dialog shows only the part before the appended parentheses.
    out << parts[i] + QStringLiteral(" (") + masks.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return out;
}

// The extension of the first plain "*.ext" pattern of the 1-based filter Index; empty when it has none.
QString FilterExtension(const QString& filter, int Index) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  // Index 1 reads parts[1] and Index 2 reads parts[3]; an index below 1 or past the list gives an
  // empty extension.
  const int at = 2 * (Index - 1) + 1;
  if (Index < 1 || at >= parts.size()) return {};
  for (const QString& mask : parts[at].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QString m = mask.trimmed();
    if (!m.startsWith(QStringLiteral("*."))) continue;
    const QString ext = m.mid(2);
    // "*.txt" gives "txt", but "*.*" and "*.tx?" are skipped because they still hold a wildcard.
    if (!ext.isEmpty() && !ext.contains(QLatin1Char('*')) && !ext.contains(QLatin1Char('?'))) return ext;
  }
  return {};
}

// The font as the font dialog can show it: a face that is not installed (Times New Roman) by the
// installed face that stands in for it when it is drawn (Liberation Serif), so that the list does
// not highlight some other face.
QFont ShownFace(const QFont& Font) {
  if (QFontDatabase::hasFamily(Font.family())) return Font;
  QFont shown = Font;
  // QFontInfo reports the family that is actually used to draw Font, which is the installed
  // substitute.
  shown.setFamily(QFontInfo(Font).family());
  return shown;
}

// The folder a file dialog opens in, with the proposed name selected.
QString StartPath(const TFileDialogRequest& r) {
  // With no proposed name the dialog opens on the folder alone.
  return r.FileName.isEmpty() ? r.InitialDir : QDir(r.InitialDir).filePath(r.FileName);
}

// A QPointer clears itself when the widget is destroyed, so DialogParent then falls back to the
// active window.
QPointer<QWidget> g_parent;

// Moves a window to the middle of its screen as it is shown, once its size is known.
class TScreenCentre : public QObject {
 protected:
  // Each Show moves the window again, using its frame geometry so the title bar is centred too.
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    auto* w = qobject_cast<QWidget*>(Watched);
    if (w && Event->type() == QEvent::Show) {
      const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
      if (screen) {
        QRect r = w->frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        w->move(r.topLeft());
      }
    }
    // Never consumes the event, so the show goes on as usual.
    return false;
  }
};

// The parent set with SetUiDialogParent wins; otherwise the active window, which may be null.
QWidget* DialogParent() {
  if (g_parent) return g_parent;
  return QApplication::activeWindow();
}

// Printer set-up: which printer, the paper and the orientation; nothing is printed.
// Hides the page-range choices of Qt's print dialog as it is shown (its options leave them on offer).
class TNoPageRange : public QObject {
 protected:
  // Works by the object names of the widgets inside Qt's print dialog: every direct child of the
  // range box except the all, selection and current-page choices is hidden. If no child has these
  // names, nothing is hidden.
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::Show) {
      if (auto* range = Watched->findChild<QWidget*>(QStringLiteral("gbPrintRange"))) {
        for (QWidget* w : range->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
          const QString name = w->objectName();
          if (name != QLatin1String("printAll") && name != QLatin1String("printSelection") &&
              name != QLatin1String("printCurrentPage"))
            w->hide();
        }
      }
    }
    return false;
  }
};

// Shows the printer's current name, paper and orientation; the printer changes only when Apply is
// called, which the caller does after the dialog is accepted.
class TPrinterSetupDialog : public QDialog {
 public:
  TPrinterSetupDialog(QPrinter& Printer, QWidget* Parent) : QDialog(Parent), FPrinter(Printer) {
    setObjectName(QStringLiteral("PrinterSetupDialog"));
    setWindowTitle(QStringLiteral("Print Setup"));
    auto* layout = new QVBoxLayout(this);
    auto* printerBox = new QGroupBox(QStringLiteral("Printer"), this);
    auto* printerForm = new QFormLayout(printerBox);
    FPrinters = new QComboBox(printerBox);
    FPrinters->setObjectName(QStringLiteral("PrinterName"));
    FPrinters->addItems(QPrinterInfo::availablePrinterNames());
    // findText gives -1 for a printer not in the list, so the first entry is selected.
    FPrinters->setCurrentIndex(std::max(0, FPrinters->findText(Printer.printerName())));
    printerForm->addRow(QStringLiteral("&Name:"), FPrinters);
    layout->addWidget(printerBox);

    auto* row = new QHBoxLayout;
    auto* paperBox = new QGroupBox(QStringLiteral("Paper"), this);
    auto* paperForm = new QFormLayout(paperBox);
    FPaper = new QComboBox(paperBox);
    FPaper->setObjectName(QStringLiteral("PaperSize"));
    for (QPageSize::PageSizeId id : {QPageSize::A4, QPageSize::Letter, QPageSize::Legal, QPageSize::A3,
                                     QPageSize::A5, QPageSize::B5, QPageSize::Executive})
      FPaper->addItem(QPageSize::name(id), int(id));
    // A page size outside these seven falls back to the first entry, A4.
    const int paper = FPaper->findData(int(Printer.pageLayout().pageSize().id()));
    FPaper->setCurrentIndex(std::max(0, paper));
    paperForm->addRow(QStringLiteral("Si&ze:"), FPaper);
    row->addWidget(paperBox);
    auto* orientationBox = new QGroupBox(QStringLiteral("Orientation"), this);
    auto* orientation = new QVBoxLayout(orientationBox);
    FPortrait = new QRadioButton(QStringLiteral("P&ortrait"), orientationBox);
    FLandscape = new QRadioButton(QStringLiteral("L&andscape"), orientationBox);
    (Printer.pageLayout().orientation() == QPageLayout::Landscape ? FLandscape : FPortrait)->setChecked(true);
    orientation->addWidget(FPortrait);
    orientation->addWidget(FLandscape);
    row->addWidget(orientationBox);
    layout->addLayout(row);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
  }
  void Apply() {
    // The list is empty when no printer is installed; the printer's name is then left alone.
    if (!FPrinters->currentText().isEmpty()) FPrinter.setPrinterName(FPrinters->currentText());
    FPrinter.setPageSize(QPageSize(QPageSize::PageSizeId(FPaper->currentData().toInt())));
    FPrinter.setPageOrientation(FLandscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
  }

 private:
  QPrinter& FPrinter;
  QComboBox* FPrinters;
  QComboBox* FPaper;
  QRadioButton* FPortrait;
  QRadioButton* FLandscape;
};

class TQtUiServices : public IUiServices {
 public:
  // Centre: the box goes to the middle of the screen instead of over its parent.
  int RunBox(const QString& text, const QString& caption, TMsgDlgType type, TMsgDlgButtons buttons,
             int helpCtx, const QPoint* pos, bool centre = false) {
    QMessageBox box(DialogParent());
    box.setText(BoxText(text));
    box.setWindowTitle(caption.isEmpty() ? Caption(type) : caption);
    switch (type) {
      case mtWarning: box.setIcon(QMessageBox::Warning); break;
      case mtError: box.setIcon(QMessageBox::Critical); break;
      case mtInformation: box.setIcon(QMessageBox::Information); break;
      case mtConfirmation: box.setIcon(QMessageBox::Question); break;
      case mtCustom: break;
    }
    // One button per choice, each giving its own result.
    struct B { TMsgDlgBtn b; QMessageBox::StandardButton s; int r; };
    // mbAll has no standard Qt button: NoButton marks it, and it is added as an "&All" button with
    // the accept role. mbHelp never produces a result, because the loop below reopens the box
    // after help.
    const B map[] = {{mbYes, QMessageBox::Yes, mrYes}, {mbNo, QMessageBox::No, mrNo},
                     {mbOK, QMessageBox::Ok, mrOk}, {mbCancel, QMessageBox::Cancel, mrCancel},
                     {mbAbort, QMessageBox::Abort, mrAbort}, {mbRetry, QMessageBox::Retry, mrRetry},
                     {mbIgnore, QMessageBox::Ignore, mrIgnore}, {mbAll, QMessageBox::NoButton, mrAll},
                     {mbNoToAll, QMessageBox::NoToAll, mrNoToAll},
                     {mbYesToAll, QMessageBox::YesToAll, mrYesToAll},
                     {mbHelp, QMessageBox::Help, mrNone}};
    std::vector<std::pair<QAbstractButton*, const B*>> added;
    for (const B& m : map) {
      // Buttons are added in the order of the map, not the order of the flags.
      if (!(buttons & MsgBtn(m.b))) continue;
      QAbstractButton* button = m.s == QMessageBox::NoButton
                                    ? box.addButton(QStringLiteral("&All"), QMessageBox::AcceptRole)
                                    : box.addButton(m.s);
      added.emplace_back(button, &m);
    }
    TScreenCentre centring;
    // A given position wins over centring.
    if (pos)
      box.move(*pos);
    else if (centre)
      box.installEventFilter(&centring);
    // The clicked button is looked up among the added ones; when none matches, the result is
    // mrCancel.
    for (;;) {
      box.exec();
      const B* chosen = nullptr;
      for (const auto& [button, m] : added)
        if (button == box.clickedButton()) chosen = m;
      if (chosen && chosen->b == mbHelp) {
        HelpContext(helpCtx);
        continue;
      }
      return chosen ? chosen->r : mrCancel;
    }
  }
  // The texts break lines with CR LF, LF CR or a lone CR; each is one break.
  static QString BoxText(QString text) {
    // CR LF must be replaced first so it does not count as two breaks; "a\r\rb" ends up as
    // "a\n\nb".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
  }
  static QString Caption(TMsgDlgType type) {
    switch (type) {
      case mtWarning: return QStringLiteral("Warning");
      case mtError: return QStringLiteral("Error");
      case mtInformation: return QStringLiteral("Information");
      case mtConfirmation: return QStringLiteral("Confirm");
      // mtCustom, and any other type, uses the application name as its caption.
      default: return QApplication::applicationName();
    }
  }
  int MessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) override {
    return RunBox(Msg, QString(), DlgType, Buttons, HelpCtx, nullptr, true);
  }
  int MessageDlgPos(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx, int X,
                    int Y) override {
    const QPoint p(X, Y);
    return RunBox(Msg, QString(), DlgType, Buttons, HelpCtx, &p);
  }
  // The low four bits of Flags choose the buttons and the next four choose the icon; any other
  // value gives OK alone and no icon.
  int MessageBox(const QString& Text, const QString& Caption, unsigned Flags) override {
    TMsgDlgButtons b = mbOKOnly;
    switch (Flags & 0xF) {
      case MB_OKCANCEL: b = mbOKCancel; break;
      case MB_ABORTRETRYIGNORE: b = MsgBtn(mbAbort) | MsgBtn(mbRetry) | MsgBtn(mbIgnore); break;
      case MB_YESNOCANCEL: b = mbYesNoCancel; break;
      case MB_YESNO: b = mbYesNo; break;
      case MB_RETRYCANCEL: b = MsgBtn(mbRetry) | MsgBtn(mbCancel); break;
      default: break;
    }
    TMsgDlgType t = mtCustom;
    switch (Flags & 0xF0) {
      case MB_ICONERROR: t = mtError; break;
      case MB_ICONQUESTION: t = mtConfirmation; break;
      case MB_ICONWARNING: t = mtWarning; break;
      case MB_ICONINFORMATION: t = mtInformation; break;
      default: break;
    }
    // An empty caption becomes the application name; help context 0 is used.
    return RunBox(Text, Caption.isEmpty() ? QApplication::applicationName() : Caption, t, b, 0, nullptr);
  }
  void ShowMessage(const QString& Msg) override {
    RunBox(Msg, QApplication::applicationName(), mtCustom, mbOKOnly, 0, nullptr, true);
  }
  void Beep() override { QApplication::beep(); }
  bool OpenFileDialog(TFileDialogRequest& r) override {
    QFileDialog dlg(DialogParent(), r.Title, StartPath(r));
    PrepareFileDialog(dlg, r);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    // A cancelled dialog or an empty selection returns false and leaves the request unchanged.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
    const QString name = dlg.selectedFiles().first();
    if (name.isEmpty()) return false;
    r.FileName = name;
    // FilterIndex becomes 0 when the chosen filter matches none of the request's filters.
    r.FilterIndex = ChosenFilterIndex(dlg, r);
    return true;
  }
  bool SaveFileDialog(TFileDialogRequest& r) override {
    QFileDialog dlg(DialogParent(), r.Title, StartPath(r));
    PrepareFileDialog(dlg, r);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    if (!r.OverwritePrompt) dlg.setOption(QFileDialog::DontConfirmOverwrite);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
    QString name = dlg.selectedFiles().first();
    if (name.isEmpty()) return false;
    r.FilterIndex = ChosenFilterIndex(dlg, r);
    // A name without extension takes the one of the file type chosen.
    if (QFileInfo(name).suffix().isEmpty()) {
      QString ext = FilterExtension(r.Filter, r.FilterIndex);
      if (ext.isEmpty()) ext = r.DefaultExt;
      if (!ext.isEmpty()) name += QLatin1Char('.') + ext;
    }
    r.FileName = name;
    return true;
  }
  bool SelectDirectory(const QString& Caption, QString& Directory) override {
    // An empty string means the user cancelled; Directory is left unchanged.
    const QString d = QFileDialog::getExistingDirectory(DialogParent(), Caption, Directory);
    if (d.isEmpty()) return false;
    Directory = d;
    return true;
  }
  bool ColorDialog(TColor& Color) override {
    const QColor c = QColorDialog::getColor(ToQColor(Color), DialogParent());
    if (!c.isValid()) return false;
    Color = FromQColor(c);
    return true;
  }
  bool FontDialog(QFont& Font, TColor& Color) override { return RunFontDialog(Font, Color, nullptr); }
  bool FontDialogApply(QFont& Font, TColor& Color, const TFontApply& OnApply) override {
    return RunFontDialog(Font, Color, &OnApply);
  }
  // The font dialog with the colour choice, and with Apply when OnApply is given. A font the
  // dialog cannot show (a face not installed) comes back as it was unless the user changed it.
  bool RunFontDialog(QFont& Font, TColor& Color, const TFontApply* OnApply) {
    QFontDialog dlg(DialogParent());
    // The Qt dialog is needed here, because only its button box can be found and extended below.
    dlg.setOption(QFontDialog::DontUseNativeDialog);
    dlg.setCurrentFont(ShownFace(Font));
    // This is read back after setCurrentFont, so the later comparison tells whether the user
    // actually changed the font.
    const QFont shown = dlg.currentFont();
    TColor color = Color;
    if (auto* box = dlg.findChild<QDialogButtonBox*>()) {
      // The colour chosen stays local and reaches Color only when the dialog is accepted.
      QPushButton* colorButton = box->addButton(QStringLiteral("&Color..."), QDialogButtonBox::ActionRole);
      colorButton->setObjectName(QStringLiteral("FontColorButton"));
      QObject::connect(colorButton, &QPushButton::clicked, &dlg, [&] {
        const QColor c = QColorDialog::getColor(ToQColor(color), &dlg);
        if (c.isValid()) color = FromQColor(c);
      });
      if (OnApply) {
        QPushButton* apply = box->addButton(QDialogButtonBox::Apply);
        QObject::connect(apply, &QPushButton::clicked, &dlg, [&] {
          // While the font is unchanged, Apply passes the original Font, so a face that is not
          // installed is not replaced by its substitute.
          if (*OnApply) (*OnApply)(dlg.currentFont() == shown ? Font : dlg.currentFont(), color);
        });
      }
    }
    if (dlg.exec() != QDialog::Accepted) return false;
    if (dlg.selectedFont() != shown) Font = dlg.selectedFont();
    Color = color;
    return true;
  }
  bool PrintDialog(int& Copies, bool& SelectionOnly, bool SelectionEnabled) override {
    // Without a Qt printer there is nothing to set up, so the dialog is not shown.
    QPrinter* printer = TPrinter::Instance().QtPrinter();
    if (!printer) return false;
    QPrintDialog dlg(printer, DialogParent());
    // The line printer prints everything or the selection, never a page range.
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintToFile |
                                                       QAbstractPrintDialog::PrintCollateCopies |
                                                       QAbstractPrintDialog::PrintShowPageSize;
    if (SelectionEnabled) options |= QAbstractPrintDialog::PrintSelection;
    dlg.setOptions(options);
    TNoPageRange noPageRange;
    dlg.installEventFilter(&noPageRange);
    // Printing everything is selected before every showing, and the copy count starts from the
    // caller's value.
    printer->setPrintRange(QPrinter::AllPages);
    printer->setCopyCount(Copies);
    if (dlg.exec() != QDialog::Accepted) return false;
    Copies = printer->copyCount();
    // When the dialog is accepted, the printer holds the user's choices and they are read back
    // from it.
    SelectionOnly = printer->printRange() == QPrinter::Selection;
    return true;
  }
  bool PrinterSetupDialog() override {
    QPrinter* printer = TPrinter::Instance().QtPrinter();
    if (!printer) return false;
    TPrinterSetupDialog dlg(*printer, DialogParent());
    if (dlg.exec() != QDialog::Accepted) return false;
    dlg.Apply();
    return true;
  }
  void HelpContext(int Context) override {
    // There are no help files on this platform: name the topic the user asked for.
    RunBox(QStringLiteral("Help is not available on this system.\nRequested help topic: %1").arg(Context),
           QApplication::applicationName(), mtInformation, mbOKOnly, 0, nullptr);
  }
  void HelpContents() override {
    RunBox(QStringLiteral("Help is not available on this system.\nRequested help topic: Contents"),
           QApplication::applicationName(), mtInformation, mbOKOnly, 0, nullptr);
  }
  // When the query is cancelled, Value keeps what it had.
  bool InputQuery(const QString& Caption, const QString& Prompt, QString& Value) override {
    bool ok = false;
    const QString v = QInputDialog::getText(DialogParent(), Caption, Prompt, QLineEdit::Normal, Value, &ok);
    if (ok) Value = v;
    return ok;
  }
};

// A null g_services means the Qt services are used.
TQtUiServices g_qtServices;
IUiServices* g_services = nullptr;

}  // namespace

void PrepareFileDialog(QFileDialog& Dialog, const TFileDialogRequest& Request) {
  Dialog.setWindowTitle(Request.Title);
  // Set before the filters, so that their list is built with the descriptions alone.
  Dialog.setOption(QFileDialog::HideNameFilterDetails);
  const QStringList filters = QtFilters(Request.Filter);
  Dialog.setNameFilters(filters);
  // A FilterIndex outside 1..count leaves the dialog's own first filter selected.
  if (Request.FilterIndex >= 1 && Request.FilterIndex <= filters.size())
    Dialog.selectNameFilter(filters[Request.FilterIndex - 1]);
}

int ChosenFilterIndex(const QFileDialog& Dialog, const TFileDialogRequest& Request) {
  // The dialog names the filter chosen as it shows it: by its description alone, its blanks simplified.
  const QString chosen = Dialog.selectedNameFilter();
  // parts[2 * i] is the description of filter i; it is always there, because QtFilters builds one
  // filter per description and pattern pair.
  const QStringList filters = QtFilters(Request.Filter), parts = Request.Filter.split(QLatin1Char('|'));
  for (int i = 0; i < filters.size(); ++i)
    if (chosen == filters[i] || chosen == parts[2 * i].simplified()) return i + 1;
  return 0;
}

bool QuerySaveDocument(const QString& Question, bool WithCancel, const std::function<bool()>& Modified,
                       const std::function<bool()>& Save) {
  // Modified is checked again on every round. With WithCancel false, answering Yes and failing to
  // save asks the question again while the document is still modified.
  while (Modified()) {
    const int r = UiServices().MessageDlg(Question, mtConfirmation, WithCancel ? mbYesNoCancel : mbYesNo, 0);
    if (r == mrYes) {
      if (Save()) return true;
      if (WithCancel) return false;
      continue;
    }
    // With cancel offered, only No continues and Cancel stops; without it, any answer other than
    // Yes continues.
    return r == mrNo || !WithCancel;
  }
  return true;
}

void ShowFileReadError(const QString& FileName, const QString& Reason) {
  UiServices().MessageDlg(QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(FileName), Reason),
                          mtError, mbOKOnly, 0);
}

void ShowFileWriteError(const QString& FileName, const QString& Reason) {
  // A failed write leaves the file as it was: there or not there tells which it was meant to be.
  const QString text = QFileInfo::exists(FileName) ? QStringLiteral("Cannot write file \"%1\". %2")
                                                   : QStringLiteral("Cannot create file \"%1\". %2");
  UiServices().MessageDlg(text.arg(QDir::toNativeSeparators(FileName), Reason), mtError, mbOKOnly, 0);
}

void ShowLeftOldCopies(const QString& FileName, bool Backup) {
  const QString text = LeftCopiesWarning(FileName, Backup);
  // No warning text means nothing is shown.
  if (!text.isEmpty()) UiServices().MessageDlg(text, mtWarning, mbOKOnly, 0);
}

IUiServices& UiServices() { return g_services ? *g_services : g_qtServices; }
// Passing null restores the Qt services.
void SetUiServices(IUiServices* Services) { g_services = Services; }
void SetUiDialogParent(QWidget* Parent) { g_parent = Parent; }

// ---- scripted double ----

int TScriptedUiServices::Count(TUiRequest::Kind k) const {
  int n = 0;
  for (const auto& r : requests) n += r.kind == k;
  return n;
}

// Answers are taken in the order they were queued.
bool TScriptedUiServices::TakeAnswer(Answer& A) {
  if (answers.empty()) return false;
  A = answers.front();
  answers.pop_front();
  return true;
}

int TScriptedUiServices::TakeResult() {
  Answer a;
  // An empty queue gives defaultResult.
  return TakeAnswer(a) ? a.result : defaultResult;
}

int TScriptedUiServices::MessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) {
  TUiRequest r;
  r.kind = TUiRequest::Message;
  r.text = Msg;
  r.type = DlgType;
  r.buttons = Buttons;
  r.helpCtx = HelpCtx;
  requests.push_back(r);
  return TakeResult();
}

int TScriptedUiServices::MessageDlgPos(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                                       int HelpCtx, int X, int Y) {
  TUiRequest r;
  r.kind = TUiRequest::MessagePos;
  r.text = Msg;
  r.type = DlgType;
  r.buttons = Buttons;
  r.helpCtx = HelpCtx;
  r.x = X;
  r.y = Y;
  requests.push_back(r);
  return TakeResult();
}

int TScriptedUiServices::MessageBox(const QString& Text, const QString& Caption, unsigned Flags) {
  TUiRequest r;
  r.kind = TUiRequest::Box;
  r.text = Text;
  r.caption = Caption;
  r.flags = Flags;
  requests.push_back(r);
  return TakeResult();
}

void TScriptedUiServices::ShowMessage(const QString& Msg) {
  TUiRequest r;
  r.kind = TUiRequest::Show;
  r.text = Msg;
  requests.push_back(r);
  Answer a;
  // The answer is taken and thrown away, so the queued answers stay in step with the requests.
  TakeAnswer(a);
}

void TScriptedUiServices::Beep() {
  // A beep takes no answer from the queue.
  TUiRequest r;
  r.kind = TUiRequest::Beep;
  requests.push_back(r);
}

bool TScriptedUiServices::FileAnswer(TUiRequest::Kind Kind, TFileDialogRequest& Request) {
  TUiRequest r;
  r.kind = Kind;
  r.file = Request;
  requests.push_back(r);
  Answer a;
  // With no answer left, the dialog counts as accepted only when defaultAccept is set and a file
  // name was proposed. A zero result cancels, and a non-empty answer text replaces the name;
  // FilterIndex is never changed.
  if (!TakeAnswer(a)) return defaultAccept && !Request.FileName.isEmpty();
  if (!a.result) return false;
  if (!a.text.isEmpty()) Request.FileName = a.text;
  return true;
}

bool TScriptedUiServices::OpenFileDialog(TFileDialogRequest& Request) {
  return FileAnswer(TUiRequest::OpenFile, Request);
}

bool TScriptedUiServices::SaveFileDialog(TFileDialogRequest& Request) {
  return FileAnswer(TUiRequest::SaveFile, Request);
}

bool TScriptedUiServices::SelectDirectory(const QString& Caption, QString& Directory) {
  TUiRequest r;
  r.kind = TUiRequest::Folder;
  r.caption = Caption;
  r.text = Directory;
  requests.push_back(r);
  Answer a;
  if (!TakeAnswer(a)) return defaultAccept;
  if (!a.result) return false;
  // The answer's text is taken as it is, even when it is empty.
  Directory = a.text;
  return true;
}

bool TScriptedUiServices::ColorDialog(TColor& Color) {
  TUiRequest r;
  r.kind = TUiRequest::Color;
  requests.push_back(r);
  Answer a;
  if (!TakeAnswer(a)) return defaultAccept;
  if (!a.result) return false;
  Color = a.color;
  return true;
}

bool TScriptedUiServices::FontDialog(QFont& Font, TColor& Color) {
  TUiRequest r;
  r.kind = TUiRequest::Font;
  requests.push_back(r);
  Answer a;
  if (!TakeAnswer(a)) return defaultAccept;
  if (!a.result) return false;
  Font = a.font;
  Color = a.color;
  return true;
}

bool TScriptedUiServices::FontDialogApply(QFont& Font, TColor& Color, const TFontApply& OnApply) {
  TUiRequest r;
  r.kind = TUiRequest::Font;
  r.flags = 1;  // with Apply
  requests.push_back(r);
  Answer a;
  // Each FontApply answer calls OnApply and the next answer is read; the first other answer ends
  // the dialog. When the queue runs out first, defaultAccept is returned and Font and Color stay
  // unchanged.
  while (TakeAnswer(a)) {
    if (a.result == FontApply) {
      if (OnApply) OnApply(a.font, a.color);
      continue;
    }
    if (!a.result) return false;
    Font = a.font;
    Color = a.color;
    return true;
  }
  return defaultAccept;
}

bool TScriptedUiServices::PrintDialog(int& Copies, bool& SelectionOnly, bool SelectionEnabled) {
  TUiRequest r;
  r.kind = TUiRequest::Print;
  // The flags field records whether selection printing was offered.
  r.flags = SelectionEnabled;
  requests.push_back(r);
  Answer a;
  if (!TakeAnswer(a)) return defaultAccept;
  if (!a.result) return false;
  Copies = a.copies;
  // A scripted selection counts only when the caller offered selection printing.
  SelectionOnly = a.selectionOnly && SelectionEnabled;
  return true;
}

bool TScriptedUiServices::PrinterSetupDialog() {
  TUiRequest r;
  r.kind = TUiRequest::PrinterSetup;
  requests.push_back(r);
  Answer a;
  return TakeAnswer(a) ? a.result != 0 : defaultAccept;
}

void TScriptedUiServices::HelpContext(int Context) {
  TUiRequest r;
  r.kind = TUiRequest::Help;
  r.helpCtx = Context;
  // Help requests take no answer from the queue.
  requests.push_back(r);
}

void TScriptedUiServices::HelpContents() {
  TUiRequest r;
  r.kind = TUiRequest::Help;
  r.text = QStringLiteral("Contents");
  requests.push_back(r);
}

bool TScriptedUiServices::InputQuery(const QString& Caption, const QString& Prompt, QString& Value) {
  TUiRequest r;
  r.kind = TUiRequest::Input;
  r.caption = Caption;
  // The prompt is recorded in the text field, and the answer's text becomes the new Value.
  r.text = Prompt;
  requests.push_back(r);
  Answer a;
  if (!TakeAnswer(a)) return defaultAccept;
  if (!a.result) return false;
  Value = a.text;
  return true;
}
