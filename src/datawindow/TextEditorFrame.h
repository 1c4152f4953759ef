#pragma once
// What the TextPad and the script editor build alike around their text: the File and Edit menus,
// the edit pop-up menu, the standard tool bar, F1 on a menu, and the edit and print commands.
#include <QString>
#include <QStringList>
#include <functional>
#include <tuple>

#include "platform/Colors.h"
#include "platform/Commands.h"

class QAction;
class QEvent;
class QFont;
class QMainWindow;
class QMenu;
class QObject;
class QToolBar;
class QToolButton;
class TZVRichEdit;

using TCommandHandler = std::function<void(QObject* Sender)>;

// The handlers of the File and Edit commands.
struct TFileEditHandlers {
  TCommandHandler New, Open, Save, SaveAs, Print, Close, Undo, Cut, Copy, Paste, Delete, SelectAll;
};

// A window's File and Edit handlers, by their names.
template <class TWindow>
TFileEditHandlers FileEditHandlersOf(TWindow* W) {
  return {[W](QObject* S) { W->New1Click(S); },    [W](QObject* S) { W->Open1Click(S); },
          [W](QObject* S) { W->Save1Click(S); },   [W](QObject* S) { W->SaveAs1Click(S); },
          [W](QObject* S) { W->Print1Click(S); },  [W](QObject* S) { W->Close1Click(S); },
          [W](QObject* S) { W->Undo1Click(S); },   [W](QObject* S) { W->Cut1Click(S); },
          [W](QObject* S) { W->Copy1Click(S); },   [W](QObject* S) { W->Paste1Click(S); },
          [W](QObject* S) { W->Delete1Click(S); }, [W](QObject* S) { W->SelectAll1Click(S); }};
}

// The calls a text window prints through. Unset, the printer port's own check stands for the
// printer check and nothing is printed for a selection.
struct TEditorPrintLinks {
  std::function<bool()> CheckPrinter;  // the printer check (it reports failures itself)
  std::function<void()> LayoutPage;    // the graphs window's page layout after printing
  std::function<void(const QStringList& Lines, const QFont& Font, TColor FontColor)> PrintLines;
};

// What a text window's document commands need to know of it.
struct TTextDocumentKind {
  QString Untitled;         // the name of a text without a file
  QString ChangedQuestion;  // the save question; %1 is the file name
  QString Noun;             // how the question about the code page names the document
  QString OpenFilter, SaveFilter, DefaultExt;
  bool ModeFollowsFile = true;  // the text control keeps the mode of the file's kind after a save
};

// The menus and pop-up items both windows have under the same names, and their document
// commands: New, Open, Save, Save As and the save question, written once for both.
class TTextEditorFrame {
 public:
  virtual ~TTextEditorFrame() = default;

  QString FFileName;  // full path, or exactly the kind's Untitled name
  QMenu *File1 = nullptr, *Edit1 = nullptr;
  QAction *New1 = nullptr, *Open1 = nullptr, *Save1 = nullptr, *SaveAs1 = nullptr, *Print1 = nullptr, *Close1 = nullptr;
  QAction *Undo1 = nullptr, *Cut1 = nullptr, *Copy1 = nullptr, *Paste1 = nullptr, *Delete1 = nullptr,
          *SelectAll1 = nullptr;
  QAction *PUndo = nullptr, *PCut = nullptr, *PCopy = nullptr, *PPaste = nullptr, *PDelete = nullptr;

 protected:
  // The document's revision, for the commands to tell whether one short of memory changed it.
  TDocumentState DocumentState();
  // The document's text control and kind; FFileName starts as the Untitled name.
  void SetDocument(TZVRichEdit* Edit, const TTextDocumentKind& Kind);
  // Asks about a modified text before it is replaced; true to go on.
  bool QuerySave(bool WithCancel);
  // New: the question (with Cancel only for the window's own New command), then an empty text.
  void NewDocument(bool OwnCommand);
  void OpenDocument();
  // Both true only when the text has been written to its file. A plain-text file holds
  // Windows-1252 only: other characters are asked about before they would turn into "?".
  bool SaveDocument();
  bool SaveDocumentAs();

  // What each window adds around the commands.
  virtual void SetDocumentCaption() = 0;
  virtual void ClearDocument();
  // Reads a file into the text control in the mode its name asks for; false leaves all as it was.
  virtual bool ReadDocumentFile(const QString& FileName, QString& Error);
  virtual void DocumentOpened() {}    // after a file was read, before the text counts as unmodified
  virtual void DocumentReplaced() {}  // after New and Open
  virtual void BeforeSave() {}
  virtual void AfterSave() {}
  virtual bool BackupWanted() const { return false; }

  // The File and Edit menus on the window's menu bar, with their shortcuts and help contexts.
  void CreateFileEditMenus(QMainWindow* Window, const TFileEditHandlers& H);
  // The text's pop-up menu (Undo, Cut, Copy, Paste, Delete), shown on the text's context request.
  QMenu* CreateEditPopup(QMainWindow* Window, TZVRichEdit* Edit, const TFileEditHandlers& H);
  // The buttons New, Open, Save, Print | Undo | Cut, Copy, Paste on a tool bar.
  using TStandardButtons = std::tuple<QToolButton*, QToolButton*, QToolButton*, QToolButton*, QToolButton*,
                                      QToolButton*, QToolButton*, QToolButton*>;
  TStandardButtons AddStandardButtons(QMainWindow* Window, QToolBar* Bar, const TFileEditHandlers& H,
                                      const QString& PrintCaption);

 private:
  TZVRichEdit* m_docEdit = nullptr;
  TTextDocumentKind m_docKind;
};

// A fixed tool bar at the window's top, without a pop-up menu of its own.
QToolBar* AddEditorToolBar(QMainWindow* Window, const QString& Title, const QString& Name);
// Keeps every button of a window's two top tool bars on its bar: Second goes to a row of its own
// while the two do not fit side by side, and the pictures get smaller (down to 12 pixels) while a
// bar does not fit alone; the window is never narrower than the wider bar at that size.
void KeepToolBarsWhole(QMainWindow* Window, QToolBar* First, QToolBar* Second);
// A text-only tool button that calls Handler with itself as the sender.
QToolButton* AddToolButton(QMainWindow* Window, QToolBar* Bar, const QString& Caption, const QString& Hint,
                           const TCommandHandler& Handler, const TDocumentState& State = {});
// Refresh runs when the selection, the undo state or the clipboard changes.
void FollowEditState(QMainWindow* Window, TZVRichEdit* Edit, const std::function<void()>& Refresh);

// F1 on an open menu: the help context of its active item, else of the menu. True when taken.
bool MenuHelpKey(QObject* Watched, QEvent* Event);

bool ClipboardHasText();
void DeleteSelection(TZVRichEdit* Edit);
void ToggleWordWrap(TZVRichEdit* Edit, QAction* WordWrap1);
void ToggleToolBar(QToolBar* Bar, QAction* HideToolbar1);

// The print dialog, then the whole text on the printer, or the selection's lines through
// PrintLines; then the page layout. BeforePrint runs once the printer is known usable.
void PrintEditorText(TZVRichEdit* Edit, const QString& DocName, const TEditorPrintLinks& Links,
                     const std::function<void()>& BeforePrint = {});

// A file name is rich text by its ".rtf" ending, in any case.
bool IsRichTextName(const QString& FileName);
// The name a Save As dialog gave, with DefaultExt added when the name itself has no dot.
QString WithDefaultExt(const QString& FileName, const QString& DefaultExt);
