/*
 * Holds the document commands, menus and tool buttons that the TextPad and the script editor
 * share. SetDocument comes first: it supplies the text control and the kind that QuerySave, New,
 * Open, Save and Save As work on. A subclass adds captions, clearing and the save hooks through
 * the virtual calls. Menus, pop-up items and tool buttons all pass through ConnectCommand with the
 * document's revision as their state. Free functions cover the tool bar rows, F1 on menus,
 * printing and the file-name rules.
 */
#include "datawindow/TextEditorFrame.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPrinter>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <new>

#include "components/ZVRichEdit.h"
#include "platform/Commands.h"
#include "platform/Printer.h"
#include "platform/TextCodec.h"
#include "platform/ToolImages.h"
#include "platform/UiServices.h"

namespace {
// Help context numbers stored on the menus and their actions for MenuHelpKey to read.
enum { hcFile = 4112, hcEdit = 4114 };

// The lambda copies the handler and passes the action to it as the sender.
void Connect(QMainWindow* Window, QAction* A, const TCommandHandler& H, const TDocumentState& State) {
  ConnectCommand(
      A, Window, [A, H] { H(A); }, {}, State);
}
}  // namespace

// The other document commands, except DocumentState, use m_docEdit without a null check, so this
// call must come first.
void TTextEditorFrame::SetDocument(TZVRichEdit* Edit, const TTextDocumentKind& Kind) {
  m_docEdit = Edit;
  m_docKind = Kind;
  FFileName = Kind.Untitled;
}

// Passes the question with the file name in %1, a test of the modified flag, and SaveDocument as
// the save to run.
bool TTextEditorFrame::QuerySave(bool WithCancel) {
  return QuerySaveDocument(
      m_docKind.ChangedQuestion.arg(FFileName), WithCancel, [this] { return m_docEdit->Modified(); },
      [this] { return SaveDocument(); });
}

TDocumentState TTextEditorFrame::DocumentState() {
  // Reads 0 before SetDocument; after it, the document's revision, which rises with each edit.
  return [this]() -> qint64 { return m_docEdit ? m_docEdit->document()->revision() : 0; };
}

void TTextEditorFrame::ClearDocument() { m_docEdit->Clear(); }

bool TTextEditorFrame::ReadDocumentFile(const QString& FileName, QString& Error) {
  // A failed read leaves the text control in the mode it had.
  const bool oldPlain = m_docEdit->PlainText();
  // The mode is set before loading, so a .rtf file is read as rich text and any other name as
  // plain text.
  m_docEdit->SetPlainText(!IsRichTextName(FileName));
  try {
    if (m_docEdit->LoadFromFile(FileName, Error)) return true;
  } catch (const std::bad_alloc&) {
    // Puts the mode back and rethrows, so a read that runs out of memory leaves the mode as it
    // was.
    m_docEdit->SetPlainText(oldPlain);  // and the command tells it
    throw;
  }
  m_docEdit->SetPlainText(oldPlain);
  return false;
}

void TTextEditorFrame::NewDocument(bool OwnCommand) {
  // OwnCommand decides whether the question offers Cancel; a false answer keeps the current text.
  if (!QuerySave(OwnCommand)) return;
  FFileName = m_docKind.Untitled;
  SetDocumentCaption();
  ClearDocument();
  // Cleared after ClearDocument, so the emptied text does not count as a change.
  m_docEdit->SetModified(false);
  DocumentReplaced();
}

void TTextEditorFrame::OpenDocument() {
  // Open always offers Cancel, unlike New.
  if (!QuerySave(true)) return;
  TFileDialogRequest r;
  r.Title = QStringLiteral("Open");
  r.Filter = m_docKind.OpenFilter;
  r.OverwritePrompt = false;
  if (!UiServices().OpenFileDialog(r)) return;
  // Name and text change only with a file that was read: a later Save cannot overwrite the file
  // that would not open.
  QString error;
  if (!ReadDocumentFile(r.FileName, error)) {
    ShowFileReadError(r.FileName, error);
    return;
  }
  FFileName = r.FileName;
  // DocumentOpened runs before the modified flag is cleared, so any change it makes to the text
  // does not count.
  DocumentOpened();
  m_docEdit->SetModified(false);
  SetDocumentCaption();
  DocumentReplaced();  ShowLeftOldCopies(FFileName, BackupWanted());
}

bool TTextEditorFrame::SaveDocument() {
  // Runs first, even when the save then becomes Save As or is refused.
  BeforeSave();
  // An untitled text goes to Save As, which names it and calls back here, so BeforeSave runs twice
  // on that path.
  if (FFileName == m_docKind.Untitled) return SaveDocumentAs();
  const bool plain = !IsRichTextName(FFileName);
  // Only plain-text names are checked; any answer but Yes ends the save with false before the file
  // is touched.
  if (plain && !IsWin1252(m_docEdit->Text()) &&
      UiServices().MessageDlg(QStringLiteral("%1 \"%2\" holds characters that an unformatted text file "
                                             "cannot store; they would be saved as \"?\".\r\n\r\n"
                                             "Save anyway? (Rich text format keeps them.)")
                                  .arg(m_docKind.Noun, FFileName),
                              mtWarning, mbYesNo, 0) != mrYes)
    return false;
  ShowLeftOldCopies(FFileName, BackupWanted());
  // The control switches to the target's mode only for the write.
  const bool oldPlain = m_docEdit->PlainText();
  m_docEdit->SetPlainText(plain);
  QString error;
  const bool ok = m_docEdit->SaveToFile(FFileName, error, BackupWanted());
  // With ModeFollowsFile the control keeps the file's mode; otherwise its earlier mode returns,
  // whether or not the write worked.
  if (!m_docKind.ModeFollowsFile) m_docEdit->SetPlainText(oldPlain);
  if (!ok) {
    ShowFileWriteError(FFileName, error);
    return false;
  }
  // Only a successful write clears the modified flag and runs AfterSave.
  m_docEdit->SetModified(false);
  AfterSave();
  return true;
}

bool TTextEditorFrame::SaveDocumentAs() {
  TFileDialogRequest r;
  r.Title = QStringLiteral("Save As");
  r.Filter = m_docKind.SaveFilter;
  r.DefaultExt = m_docKind.DefaultExt;
  // The dialog starts from the current name, which is the Untitled name for a new text.
  r.FileName = FFileName;
  r.OverwritePrompt = true;
  if (!UiServices().SaveFileDialog(r)) return false;
  // With a DefaultExt of txt, "notes" becomes "notes.txt" and "notes.rtf" stays as it is.
  FFileName = WithDefaultExt(r.FileName, m_docKind.DefaultExt);
  SetDocumentCaption();
  // The new name and caption stay even if the write then fails.
  return SaveDocument();
}

void TTextEditorFrame::CreateFileEditMenus(QMainWindow* Window, const TFileEditHandlers& H) {
  QMenuBar* bar = Window->menuBar();
  File1 = bar->addMenu(QStringLiteral("&File"));
  New1 = File1->addAction(QStringLiteral("New"));
  Open1 = File1->addAction(QStringLiteral("&Open..."));
  Save1 = File1->addAction(QStringLiteral("&Save"));
  SaveAs1 = File1->addAction(QStringLiteral("Save &As..."));
  File1->addSeparator();
  Print1 = File1->addAction(QStringLiteral("&Print..."));
  File1->addSeparator();
  Close1 = File1->addAction(QStringLiteral("&Close"));

  Edit1 = bar->addMenu(QStringLiteral("&Edit"));
  Undo1 = Edit1->addAction(QStringLiteral("&Undo"));
  Undo1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  Edit1->addSeparator();
  Cut1 = Edit1->addAction(QStringLiteral("Cut"));
  Cut1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
  Copy1 = Edit1->addAction(QStringLiteral("Copy"));
  Copy1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  Paste1 = Edit1->addAction(QStringLiteral("Paste"));
  Paste1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
  Delete1 = Edit1->addAction(QStringLiteral("Delete"));
  Delete1->setShortcut(QKeySequence(Qt::Key_Delete));
  Edit1->addSeparator();
  SelectAll1 = Edit1->addAction(QStringLiteral("Select All"));

  // Each menu and every action on it get the same help context, which MenuHelpKey reads on F1.
  for (auto [menu, context] : {std::pair{File1, int(hcFile)}, std::pair{Edit1, int(hcEdit)}}) {
    menu->setProperty("HelpContext", context);
    for (QAction* a : menu->actions()) a->setProperty("HelpContext", context);
  }

  // Pointers into H are used only inside this call; Connect copies each handler into its lambda.
  const std::pair<QAction*, const TCommandHandler*> commands[] = {
      {New1, &H.New},     {Open1, &H.Open},   {Save1, &H.Save},     {SaveAs1, &H.SaveAs},
      {Print1, &H.Print}, {Close1, &H.Close}, {Undo1, &H.Undo},     {Cut1, &H.Cut},
      {Copy1, &H.Copy},   {Paste1, &H.Paste}, {Delete1, &H.Delete}, {SelectAll1, &H.SelectAll},
  };
  // Each state lambda captures this, so the frame must outlive the menus it connects.
  for (const auto& [a, h] : commands) Connect(Window, a, *h, DocumentState());
}

QMenu* TTextEditorFrame::CreateEditPopup(QMainWindow* Window, TZVRichEdit* Edit, const TFileEditHandlers& H) {
  auto* menu = new QMenu(Window);
  PUndo = menu->addAction(QStringLiteral("&Undo"));
  menu->addSeparator();
  PCut = menu->addAction(QStringLiteral("Cut"));
  PCopy = menu->addAction(QStringLiteral("Copy"));
  PPaste = menu->addAction(QStringLiteral("Paste"));
  PDelete = menu->addAction(QStringLiteral("Delete"));
  Connect(Window, PUndo, H.Undo, DocumentState());
  Connect(Window, PCut, H.Cut, DocumentState());
  Connect(Window, PCopy, H.Copy, DocumentState());
  Connect(Window, PPaste, H.Paste, DocumentState());
  Connect(Window, PDelete, H.Delete, DocumentState());
  // The request's point is in viewport coordinates, so it is mapped from the viewport.
  Edit->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(Edit, &QWidget::customContextMenuRequested, Window,
                   [Edit, menu](const QPoint& p) { menu->popup(Edit->viewport()->mapToGlobal(p)); });
  return menu;
}

TTextEditorFrame::TStandardButtons TTextEditorFrame::AddStandardButtons(QMainWindow* Window, QToolBar* Bar,
                                                                        const TFileEditHandlers& H,
                                                                        const QString& PrintCaption) {
  // Captions, hints and image names are ASCII literals, read as Latin-1.
  auto button = [&](const char* Caption, const char* Hint, const TCommandHandler& Handler, const char* Image) {
    QToolButton* b =
        AddToolButton(Window, Bar, QString::fromLatin1(Caption), QString::fromLatin1(Hint), Handler, DocumentState());
    SetToolImage(b, QLatin1String(Image));
    return b;
  };
  QToolButton* newButton = button("New", "New", H.New, "document-new");
  QToolButton* open = button("Open", "Open", H.Open, "document-open");
  QToolButton* save = button("Save", "Save", H.Save, "document-save");
  // Print is built outside the helper because its caption comes from the caller.
  QToolButton* print = AddToolButton(Window, Bar, PrintCaption, QStringLiteral("Print..."), H.Print, DocumentState());
  SetToolImage(print, QStringLiteral("document-print"));
  Bar->addSeparator();
  QToolButton* undo = button("Undo", "Undo", H.Undo, "edit-undo");
  Bar->addSeparator();
  QToolButton* cut = button("Cut", "Cut", H.Cut, "edit-cut");
  QToolButton* copy = button("Copy", "Copy", H.Copy, "edit-copy");
  QToolButton* paste = button("Paste", "Paste", H.Paste, "edit-paste");
  return {newButton, open, save, print, undo, cut, copy, paste};
}

QToolBar* AddEditorToolBar(QMainWindow* Window, const QString& Title, const QString& Name) {
  auto* t = new QToolBar(Title, Window);
  t->setObjectName(Name);
  t->setMovable(false);
  t->setFloatable(false);
  // A right-click on the bar opens no menu.
  t->setContextMenuPolicy(Qt::PreventContextMenu);
  t->setIconSize(QSize(16, 16));
  Window->addToolBar(Qt::TopToolBarArea, t);
  return t;
}

namespace {

// Parented to the window, so it lives as long as the window and needs no other owner. It refits
// the two bars when the window is resized or shown.
class TToolBarRows : public QObject {
 public:
  TToolBarRows(QMainWindow* Window, QToolBar* First, QToolBar* Second)
      : QObject(Window), FWindow(Window), FFirst(First), FSecond(Second) {
    // The pictures are at their smallest when the minimum widths are taken, so each bar's minimum
    // is its width at 12 pixels.
    SetPictures(12);
    for (QToolBar* bar : {First, Second}) bar->setMinimumWidth(bar->sizeHint().width());
    Window->installEventFilter(this);
    Fit();
  }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Watched == FWindow && (Event->type() == QEvent::Resize || Event->type() == QEvent::Show)) Fit();
    // Never consumes the event; the window still handles it.
    return false;
  }

 private:
  // A hidden bar asks for no room, so hiding one can let the other fit on the row.
  static int Wanted(const QToolBar* Bar) { return Bar->isHidden() ? 0 : Bar->sizeHint().width(); }
  void SetPictures(int Size) {
    for (QToolBar* bar : {FFirst, FSecond}) {
      bar->setIconSize(QSize(Size, Size));
      // Buttons added as widgets do not follow the bar's picture size by themselves.
      for (QToolButton* b : bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        if (b->objectName() != QLatin1String("qt_toolbar_ext_button")) b->setIconSize(QSize(Size, Size));
    }
  }
  void Fit() {
    const int room = FWindow->width() - 8;  // the layout's margins around the bars
    // Tries 16, 14 and then 12 pixels and stops at the first size where the wider bar fits alone;
    // 12 is kept even when nothing fits. Example: room 500, bars of 560 and 300 at 16, then 480
    // and 260 at 14, so it stops at 14.
    for (int size = 16;; size -= 2) {
      SetPictures(size);
      if (size == 12 || std::max(Wanted(FFirst), Wanted(FSecond)) <= room) break;
    }
    // Side by side needs both widths; in the example 480 + 260 = 740 > 500, so Second gets a row
    // of its own.
    const bool apart = Wanted(FFirst) + Wanted(FSecond) > room;
    // A break is inserted or removed only when the wanted state differs from the current one.
    if (apart == FWindow->toolBarBreak(FSecond)) return;
    if (apart)
      FWindow->insertToolBarBreak(FSecond);
    else
      FWindow->removeToolBarBreak(FSecond);
  }

  QMainWindow* FWindow;
  QToolBar* FFirst;
  QToolBar* FSecond;
};

}  // namespace

void KeepToolBarsWhole(QMainWindow* Window, QToolBar* First, QToolBar* Second) {
  new TToolBarRows(Window, First, Second);
}

QToolButton* AddToolButton(QMainWindow* Window, QToolBar* Bar, const QString& Caption, const QString& Hint,
                           const TCommandHandler& Handler, const TDocumentState& State) {
  auto* b = new QToolButton(Bar);
  b->setText(Caption);
  b->setToolTip(Hint);
  b->setAutoRaise(true);
  // Takes no focus, so a click leaves the keyboard focus in the text.
  b->setFocusPolicy(Qt::NoFocus);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  Bar->addWidget(b);
  ConnectCommand(
      b, Window, [b, Handler] { Handler(b); }, {}, State);
  return b;
}

// Window is the context of each connection, so Refresh stops being called once Window is
// destroyed.
void FollowEditState(QMainWindow* Window, TZVRichEdit* Edit, const std::function<void()>& Refresh) {
  QObject::connect(Edit, &QTextEdit::selectionChanged, Window, Refresh);
  QObject::connect(Edit, &QTextEdit::undoAvailable, Window, Refresh);
  QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, Window, Refresh);
}

bool MenuHelpKey(QObject* Watched, QEvent* Event) {
  if (Event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(Event)->key() != Qt::Key_F1) return false;
  auto* menu = qobject_cast<QMenu*>(Watched);
  if (!menu) return false;
  const QAction* active = menu->activeAction();
  // An active item's own context wins, otherwise the menu's is used; after CreateFileEditMenus
  // both hold the same number.
  const QVariant context = active && active->property("HelpContext").isValid() ? active->property("HelpContext")
                                                                               : menu->property("HelpContext");
  if (context.isValid()) UiServices().HelpContext(context.toInt());
  // Returns true even when there is no context, so F1 on any menu stops here.
  return true;
}

bool ClipboardHasText() {
  // Missing mime data counts as no text.
  const QMimeData* m = QGuiApplication::clipboard()->mimeData();
  return m && m->hasText();
}

void DeleteSelection(TZVRichEdit* Edit) {
  // Works on a copy of the cursor, then sets it back so that the view follows the change.
  QTextCursor c = Edit->textCursor();
  c.removeSelectedText();
  Edit->setTextCursor(c);
}

void ToggleWordWrap(TZVRichEdit* Edit, QAction* WordWrap1) {
  // wrap is true when wrapping is off now, so each call flips the mode and the check mark shows
  // the new state.
  const bool wrap = Edit->lineWrapMode() == QTextEdit::NoWrap;
  Edit->setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
  WordWrap1->setChecked(wrap);
}

void ToggleToolBar(QToolBar* Bar, QAction* HideToolbar1) {
  Bar->setHidden(!Bar->isHidden());
  HideToolbar1->setChecked(Bar->isHidden());
}

void PrintEditorText(TZVRichEdit* Edit, const QString& DocName, const TEditorPrintLinks& Links,
                     const std::function<void()>& BeforePrint) {
  int copies = 1;
  bool selectionOnly = false;
  // Ends here on a cancelled dialog; the dialog fills in copies and selectionOnly.
  if (!UiServices().PrintDialog(copies, selectionOnly, true)) return;
  // Without a CheckPrinter link, the printer's own Usable check decides.
  const bool usable = Links.CheckPrinter ? Links.CheckPrinter() : TPrinter::Instance().Usable();
  if (!usable) return;
  // Taken before BeforePrint, which may give up the selection.
  const QStringList selected = SplitLines(Edit->SelText());
  if (BeforePrint) BeforePrint();
  if (!selectionOnly) {
    // With no printer object the whole text is not printed, but the page layout still runs.
    if (QPrinter* printer = TPrinter::Instance().QtPrinter()) {
      printer->setDocName(DocName);
      // Prints at least one copy, even if the dialog gave 0 or less.
      printer->setCopyCount(std::max(1, copies));
      Edit->print(printer);
    }
  } else if (Links.PrintLines) {
    Links.PrintLines(selected, Edit->font(), Edit->FontColor());
  }
  // Runs after either kind of print, including when nothing was printed.
  if (Links.LayoutPage) Links.LayoutPage();
}

bool IsRichTextName(const QString& FileName) {
  // Only the name part is tested: "A.RTF" is rich text, while "a.rtf.txt" and a folder ending in
  // .rtf are not.
  return QFileInfo(FileName).fileName().endsWith(QLatin1String(".rtf"), Qt::CaseInsensitive);
}

QString WithDefaultExt(const QString& FileName, const QString& DefaultExt) {
  // A dot anywhere in the name keeps it unchanged, so "notes.v2" gets no extension, while a dot
  // only in the folder name does not count.
  if (QFileInfo(FileName).fileName().contains(QLatin1Char('.'))) return FileName;
  return FileName + QLatin1Char('.') + DefaultExt;
}
