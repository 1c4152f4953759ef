#pragma once
// The script editor: writes, compiles, runs and traces command scripts through the script host,
// lists the engine's messages and marks a message's line, colours the text by syntax and hands
// what a run printed to the TextPad. It also runs script files for the data window's
// Script > Run menu without showing itself:
//
//   VX_Script_IDE->RunScriptFile(FileName);
//   VX_Script_IDE->FormCloseQuery(Sender, CanClose);   // the data window's close question
//   VX_Script_IDE->UpdateToolbarAndStatus();           // while the editor is shown
//
// A traced run pauses before each statement in a nested message loop inside the host's run; the
// window is only hidden when closed, never destroyed while that loop is on the stack.
#include <QFont>
#include <QList>
#include <QMainWindow>
#include <QStringList>
#include <functional>

#include "components/ZVRichEdit.h"
#include "datawindow/TextEditorFrame.h"
#include "platform/Colors.h"
#include "platform/script/ScriptEngine.h"
#include "scripts/ScriptEditorCore.h"

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QSplitter;
class QStatusBar;
class QToolBar;
class QToolButton;
class TZVFormPlacement;

class TVX_Script_IDE : public QMainWindow, public TTextEditorFrame {
  Q_OBJECT

 public:
  explicit TVX_Script_IDE(QWidget* Parent = nullptr);
  ~TVX_Script_IDE() override;

  // Calls into other windows. Unset, the data window's and graphs window's own are used.
  TEditorPrintLinks Links;

  // FFileName (the frame's) is the full path, or exactly "Untitled".
  QList<TScriptMessage> FListedMsgs;                // the messages behind LbMsgs' items, in order
  const TScriptMessage* FHighlightedMsg = nullptr;  // points into FListedMsgs
  bool FNeedsRebuild = true;
  bool FStepReleased = false;
  bool FTraceMode = false;
  bool FOptimizeCode = true;

  TZVRichEdit* IDERichEdit = nullptr;
  QWidget* PanelMargin = nullptr;
  QSplitter* Splitter1 = nullptr;
  QListWidget* LbMsgs = nullptr;
  QStatusBar* IDEStatusBar1 = nullptr;
  TZVFormPlacement* ZVFormPlacementIDE = nullptr;
  QToolBar *IDEToolBarStandard = nullptr, *IDEToolBarScript = nullptr;
  QToolButton *ButtonNew = nullptr, *ButtonOpen = nullptr, *ButtonSave = nullptr, *ButtonPrint = nullptr,
              *ButtonUndo = nullptr, *ButtonCut = nullptr, *ButtonCopy = nullptr, *ButtonPaste = nullptr;
  QToolButton *ButtonAutoSyntax = nullptr, *ButtonCompile = nullptr, *ButtonExecute = nullptr,
              *ButtonExecuteTrace = nullptr, *ButtonStop = nullptr, *ButtonStep = nullptr,
              *ButtonOptimize = nullptr;
  QMenu *Script1 = nullptr, *Options1 = nullptr;
  QAction *RefreshSyntax1 = nullptr, *Compile1 = nullptr, *Execute1 = nullptr, *ExecuteTrace1 = nullptr,
          *Stop1 = nullptr, *Step1 = nullptr;
  QAction *CodeOptimization1 = nullptr, *WordWrap1 = nullptr, *HideToolbar1 = nullptr;
  QMenu* IDEPopupMenu1 = nullptr;

  // The text of a status-bar panel (0 caret, 1 state, 2 trace hint).
  QString PanelText(int Index) const;

  void FormCreate(QObject* Sender);
  void FormDestroy(QObject* Sender);
  void FormShow(QObject* Sender);
  void FormClose(QObject* Sender);
  // Stops a running script, releases a paused trace and offers a modified script for saving;
  // never refuses.
  void FormCloseQuery(QObject* Sender, bool& CanClose);
  void LoadSettings();
  void SaveSettings();

  void UpdateMenus();
  void UpdateToolbarAndStatus();
  void IDEPopupMenu1Popup(QObject* Sender);
  void IDERichEditChange(QObject* Sender);

  void New1Click(QObject* Sender);
  void Open1Click(QObject* Sender);
  // Both return true only when the text has been written to its file.
  bool Save1Click(QObject* Sender);
  bool SaveAs1Click(QObject* Sender);
  void Print1Click(QObject* Sender);
  void Close1Click(QObject* Sender);
  void Undo1Click(QObject* Sender);
  void Cut1Click(QObject* Sender);
  void Copy1Click(QObject* Sender);
  void Paste1Click(QObject* Sender);
  void Delete1Click(QObject* Sender);
  void SelectAll1Click(QObject* Sender);
  void RefreshSyntax1Click(QObject* Sender);
  void Compile1Click(QObject* Sender);
  void Execute1Click(QObject* Sender);
  void ExecuteTrace1Click(QObject* Sender);
  void Stop1Click(QObject* Sender);
  void Step1Click(QObject* Sender);
  void CodeOptimization1Click(QObject* Sender);
  void WordWrap1Click(QObject* Sender);
  void HideToolbar1Click(QObject* Sender);
  void LbMsgsClick(QObject* Sender);

  void RefreshSyntaxHighlighting();
  void HighlightMsg(const TScriptMessage* Msg);
  void HighlightFirstMsg();
  void DebugStep(TScriptProgram& Prog, const TScriptPosition& Expr);
  void RunScriptFile(const QString& FileName);

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

 private:
  void CreateComponents();
  void SetDocumentCaption() override;
  bool ReadDocumentFile(const QString& FileName, QString& Error) override;
  void ClearDocument() override;
  void DocumentOpened() override;
  void DocumentReplaced() override;
  void BeforeSave() override;
  void AfterSave() override;
  void ClearMsgs();
  void ListMsgs();
  void CompileSource();
  void HandOverOutput();
  void SetPanel(int Index, const QString& Text);
  // Editor line (from 0) and position of a character offset (from 1) into a compiled text, whose
  // lines end in CR LF where the editor's end in one character.
  int EditorPos(const QString& Compiled, int CompiledPos, int* Line = nullptr) const;
  // Reads a script file, as rich text or plain, into the editor, which stays in plain mode.
  bool ReadScript(const QString& FileName, bool Rich, QString& Error);

  // The state the command rules look at, and their result set on menus, buttons and pop-up.
  TScriptEditorState EditorState() const;
  void ApplyCommandStates(const TScriptEditorCommands& C);
  // Lists the messages of such a run; a time-out is also said in the status bar.
  bool ListRunMsgs();
  QString FCompiledText;               // the text the listed messages' positions refer to
  QString FStatusNote;                 // panel 2 while no program runs; goes with the listed messages
  QLabel* FPanels[3] = {nullptr, nullptr, nullptr};
  int FChangeDetached = 0;
};

extern TVX_Script_IDE* VX_Script_IDE;
