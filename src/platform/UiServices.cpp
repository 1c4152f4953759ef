#include "platform/UiServices.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

#include "platform/Printer.h"

namespace {

// Splits "Text files (*.txt)|*.txt|All|*.*" into Qt's "Text files (*.txt) (*.txt);;All (*.*)".
QString QtFilter(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString masks = parts[i + 1];
    masks.replace(QLatin1Char(';'), QLatin1Char(' '));
    out << parts[i] + QStringLiteral(" (") + masks + QLatin1Char(')');
  }
  return out.join(QStringLiteral(";;"));
}

QPointer<QWidget> g_parent;

QWidget* DialogParent() {
  if (g_parent) return g_parent;
  return QApplication::activeWindow();
}

class TQtUiServices : public IUiServices {
 public:
  int RunBox(const QString& text, const QString& caption, TMsgDlgType type, TMsgDlgButtons buttons,
             int helpCtx, const QPoint* pos) {
    QMessageBox box(DialogParent());
    box.setText(text);
    box.setWindowTitle(caption.isEmpty() ? Caption(type) : caption);
    switch (type) {
      case mtWarning: box.setIcon(QMessageBox::Warning); break;
      case mtError: box.setIcon(QMessageBox::Critical); break;
      case mtInformation: box.setIcon(QMessageBox::Information); break;
      case mtConfirmation: box.setIcon(QMessageBox::Question); break;
      case mtCustom: break;
    }
    struct B { TMsgDlgBtn b; QMessageBox::StandardButton s; int r; };
    const B map[] = {{mbYes, QMessageBox::Yes, mrYes}, {mbNo, QMessageBox::No, mrNo},
                     {mbOK, QMessageBox::Ok, mrOk}, {mbCancel, QMessageBox::Cancel, mrCancel},
                     {mbAbort, QMessageBox::Abort, mrAbort}, {mbRetry, QMessageBox::Retry, mrRetry},
                     {mbIgnore, QMessageBox::Ignore, mrIgnore}, {mbAll, QMessageBox::YesToAll, mrAll},
                     {mbNoToAll, QMessageBox::NoToAll, mrNoToAll},
                     {mbYesToAll, QMessageBox::YesToAll, mrYesToAll},
                     {mbHelp, QMessageBox::Help, mrNone}};
    for (const B& m : map)
      if (buttons & MsgBtn(m.b)) box.addButton(m.s);
    if (pos) box.move(*pos);
    for (;;) {
      const int clicked = box.exec();
      if (clicked == QMessageBox::Help) {
        HelpContext(helpCtx);
        continue;
      }
      for (const B& m : map)
        if (m.s == clicked) return m.r;
      return mrCancel;
    }
  }
  static QString Caption(TMsgDlgType type) {
    switch (type) {
      case mtWarning: return QStringLiteral("Warning");
      case mtError: return QStringLiteral("Error");
      case mtInformation: return QStringLiteral("Information");
      case mtConfirmation: return QStringLiteral("Confirm");
      default: return QApplication::applicationName();
    }
  }
  int MessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) override {
    return RunBox(Msg, QString(), DlgType, Buttons, HelpCtx, nullptr);
  }
  int MessageDlgPos(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx, int X,
                    int Y) override {
    const QPoint p(X, Y);
    return RunBox(Msg, QString(), DlgType, Buttons, HelpCtx, &p);
  }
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
    return RunBox(Text, Caption.isEmpty() ? QApplication::applicationName() : Caption, t, b, 0, nullptr);
  }
  void ShowMessage(const QString& Msg) override {
    RunBox(Msg, QApplication::applicationName(), mtCustom, mbOKOnly, 0, nullptr);
  }
  void Beep() override { QApplication::beep(); }
  bool OpenFileDialog(TFileDialogRequest& r) override {
    QString sel;
    const QString f = QtFilter(r.Filter);
    const QStringList filters = f.split(QStringLiteral(";;"));
    if (r.FilterIndex >= 1 && r.FilterIndex <= filters.size()) sel = filters[r.FilterIndex - 1];
    const QString start = r.FileName.isEmpty() ? r.InitialDir : QDir(r.InitialDir).filePath(r.FileName);
    const QString name = QFileDialog::getOpenFileName(DialogParent(), r.Title, start, f, &sel);
    if (name.isEmpty()) return false;
    r.FileName = name;
    r.FilterIndex = filters.indexOf(sel) + 1;
    return true;
  }
  bool SaveFileDialog(TFileDialogRequest& r) override {
    QString sel;
    const QString f = QtFilter(r.Filter);
    const QStringList filters = f.split(QStringLiteral(";;"));
    if (r.FilterIndex >= 1 && r.FilterIndex <= filters.size()) sel = filters[r.FilterIndex - 1];
    const QString start = r.FileName.isEmpty() ? r.InitialDir : QDir(r.InitialDir).filePath(r.FileName);
    QFileDialog::Options opts;
    if (!r.OverwritePrompt) opts |= QFileDialog::DontConfirmOverwrite;
    QString name = QFileDialog::getSaveFileName(DialogParent(), r.Title, start, f, &sel, opts);
    if (name.isEmpty()) return false;
    if (!r.DefaultExt.isEmpty() && QFileInfo(name).suffix().isEmpty()) name += QLatin1Char('.') + r.DefaultExt;
    r.FileName = name;
    r.FilterIndex = filters.indexOf(sel) + 1;
    return true;
  }
  bool SelectDirectory(const QString& Caption, QString& Directory) override {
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
  bool FontDialog(QFont& Font, TColor&) override {
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, Font, DialogParent());
    if (ok) Font = f;
    return ok;
  }
  bool FontDialogApply(QFont& Font, TColor& Color, const TFontApply& OnApply) override {
    QFontDialog dlg(Font, DialogParent());
    dlg.setOption(QFontDialog::DontUseNativeDialog);
    TColor color = Color;
    if (auto* box = dlg.findChild<QDialogButtonBox*>()) {
      QPushButton* colorButton = box->addButton(QStringLiteral("Color..."), QDialogButtonBox::ActionRole);
      QObject::connect(colorButton, &QPushButton::clicked, &dlg, [&] {
        const QColor c = QColorDialog::getColor(ToQColor(color), &dlg);
        if (c.isValid()) color = FromQColor(c);
      });
      QPushButton* apply = box->addButton(QDialogButtonBox::Apply);
      QObject::connect(apply, &QPushButton::clicked, &dlg, [&] {
        if (OnApply) OnApply(dlg.currentFont(), color);
      });
    }
    if (dlg.exec() != QDialog::Accepted) return false;
    Font = dlg.selectedFont();
    Color = color;
    return true;
  }
  bool PrintDialog(int& Copies, bool& SelectionOnly, bool SelectionEnabled) override {
    QPrinter* printer = TPrinter::Instance().QtPrinter();
    if (!printer) return false;
    QPrintDialog dlg(printer, DialogParent());
    dlg.setOption(QAbstractPrintDialog::PrintSelection, SelectionEnabled);
    printer->setCopyCount(Copies);
    if (dlg.exec() != QDialog::Accepted) return false;
    Copies = printer->copyCount();
    SelectionOnly = printer->printRange() == QPrinter::Selection;
    return true;
  }
  bool PrinterSetupDialog() override {
    QPrinter* printer = TPrinter::Instance().QtPrinter();
    if (!printer) return false;
    QPrintDialog dlg(printer, DialogParent());
    return dlg.exec() == QDialog::Accepted;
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
  bool InputQuery(const QString& Caption, const QString& Prompt, QString& Value) override {
    bool ok = false;
    const QString v = QInputDialog::getText(DialogParent(), Caption, Prompt, QLineEdit::Normal, Value, &ok);
    if (ok) Value = v;
    return ok;
  }
};

TQtUiServices g_qtServices;
IUiServices* g_services = nullptr;

}  // namespace

bool QuerySaveDocument(const QString& Question, bool WithCancel, const std::function<bool()>& Modified,
                       const std::function<bool()>& Save) {
  while (Modified()) {
    const int r = UiServices().MessageDlg(Question, mtConfirmation, WithCancel ? mbYesNoCancel : mbYesNo, 0);
    if (r == mrYes) {
      if (Save()) return true;
      if (WithCancel) return false;
      continue;
    }
    return r == mrNo || !WithCancel;
  }
  return true;
}

IUiServices& UiServices() { return g_services ? *g_services : g_qtServices; }
void SetUiServices(IUiServices* Services) { g_services = Services; }
void SetUiDialogParent(QWidget* Parent) { g_parent = Parent; }

// ---- scripted double ----

int TScriptedUiServices::Count(TUiRequest::Kind k) const {
  int n = 0;
  for (const auto& r : requests) n += r.kind == k;
  return n;
}

bool TScriptedUiServices::TakeAnswer(Answer& A) {
  if (answers.empty()) return false;
  A = answers.front();
  answers.pop_front();
  return true;
}

int TScriptedUiServices::TakeResult() {
  Answer a;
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
  TakeAnswer(a);
}

void TScriptedUiServices::Beep() {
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
  r.flags = SelectionEnabled;
  requests.push_back(r);
  Answer a;
  if (!TakeAnswer(a)) return defaultAccept;
  if (!a.result) return false;
  Copies = a.copies;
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
  r.text = Prompt;
  requests.push_back(r);
  Answer a;
  if (!TakeAnswer(a)) return defaultAccept;
  if (!a.result) return false;
  Value = a.text;
  return true;
}
