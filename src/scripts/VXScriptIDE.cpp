/*
 * The script editor window: a plain-text editor with syntax colouring, a list of compile and run
 * messages, a three-panel status bar, menus and tool bars, all driving the VX_ScriptModule host.
 * Compile and Run pass the editor's text to the host through CompileSource, and a run blocks until
 * it ends; its output then goes to the TextPad and any problems are listed and marked in the text.
 * A traced run calls DebugStep before each statement, which waits in a nested event loop until
 * Step, Run, Stop or closing sets FStepReleased. Programmatic changes to the text raise
 * FChangeDetached, so they neither mark a rebuild nor count as user edits. Command states are
 * worked out from EditorState on demand and applied by ApplyCommandStates.
 */
#include "scripts/VXScriptIDE.h"
#include "platform/ToolImages.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPrinter>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

#include "components/ProgramPlacements.h"
#include "components/ZVFormPlacement.h"
#include "datawindow/VXMain.h"
#include "datawindow/VXTxt.h"
#include "platform/FormFont.h"
#include "platform/IniFile.h"
#include "platform/Printer.h"
#include "platform/ScriptSyntax.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "scripts/VXDataModule.h"

// The constructor sets this and the destructor clears it, but only while it still points to the
// window being destroyed.
TVX_Script_IDE* VX_Script_IDE = nullptr;

namespace {

// FFileName is compared with this in SetDocumentCaption to choose the untitled caption form.
const QString kUntitled = QStringLiteral("Untitled");
const QString kCaption = QStringLiteral("Dezavu Script Editor");
// Used as the time-out when the settings hold no value, and written in its place when there is no
// script host.
constexpr int kDefaultTimeOut = 10;

// Help context stored as the "HelpContext" property on the Options menu and on its Hide Toolbar
// item.
enum { hcOptions = 4116 };

}  // namespace

// The widgets are built before FormCreate runs, because LoadSettings sets CodeOptimization1 and
// ButtonOptimize and SetDocument needs IDERichEdit.
TVX_Script_IDE::TVX_Script_IDE(QWidget* Parent) : QMainWindow(Parent) {
  setObjectName(QStringLiteral("VX_Script_IDE"));
  VX_Script_IDE = this;
  CreateComponents();
  FormCreate(this);
}

// Settings are saved while the host may still hold the current time-out, which SaveSettings writes
// out.
TVX_Script_IDE::~TVX_Script_IDE() {
  FormDestroy(this);
  if (VX_Script_IDE == this) VX_Script_IDE = nullptr;
}

void TVX_Script_IDE::CreateComponents() {
  resize(571, 379);
  setWindowTitle(kCaption);

  IDERichEdit = new TZVRichEdit(this);
  IDERichEdit->setObjectName(QStringLiteral("IDERichEdit"));
  QFont mono(QStringLiteral("Courier New"));
  mono.setStyleHint(QFont::TypeWriter);
  mono.setPixelSize(11);
  IDERichEdit->setFont(mono);
  // WordWrap1's check mark is derived from this mode in UpdateMenus: any mode other than NoWrap
  // counts as wrapped.
  IDERichEdit->setLineWrapMode(QTextEdit::NoWrap);
  IDERichEdit->setTabChangesFocus(false);
  IDERichEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  IDERichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The traced statement is shown by the selection while the focus is elsewhere.
  QPalette pal = IDERichEdit->palette();
  pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
  pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
  IDERichEdit->setPalette(pal);
  // The filter lets eventFilter see ShortcutOverride for the editor, so command states are
  // refreshed before a shortcut fires.
  IDERichEdit->installEventFilter(this);
  // Each text change goes to IDERichEditChange, which marks the script as needing a compile unless
  // the change is programmatic.
  connect(IDERichEdit, &QTextEdit::textChanged, this, [this] { IDERichEditChange(IDERichEdit); });

  auto* editArea = new QWidget(this);
  auto* editLayout = new QHBoxLayout(editArea);
  editLayout->setContentsMargins(0, 0, 0, 0);
  editLayout->setSpacing(0);
  PanelMargin = new QWidget(editArea);
  PanelMargin->setObjectName(QStringLiteral("PanelMargin"));
  // A 4-pixel strip to the left of the text, filled with cl3DLight.
  PanelMargin->setFixedWidth(4);
  PanelMargin->setAutoFillBackground(true);
  QPalette mp = PanelMargin->palette();
  mp.setColor(QPalette::Window, ToQColor(cl3DLight));
  PanelMargin->setPalette(mp);
  editLayout->addWidget(PanelMargin);
  editLayout->addWidget(IDERichEdit);

  LbMsgs = new QListWidget(this);
  LbMsgs->setObjectName(QStringLiteral("LbMsgs"));
  LbMsgs->setUniformItemSizes(true);
  LbMsgs->installEventFilter(this);
  // A single click and a double click do the same thing. The list row equals the index in
  // FListedMsgs, because ListMsgs adds the items in list order.
  connect(LbMsgs, &QListWidget::itemClicked, this, [this] { LbMsgsClick(LbMsgs); });
  connect(LbMsgs, &QListWidget::itemDoubleClicked, this, [this] { LbMsgsClick(LbMsgs); });

  Splitter1 = new QSplitter(Qt::Vertical, this);
  Splitter1->addWidget(editArea);
  Splitter1->addWidget(LbMsgs);
  Splitter1->setStretchFactor(0, 1);
  Splitter1->setStretchFactor(1, 0);
  // Of the 379-pixel default height, 325 go to the editor and 54 to the message list. Only the
  // editor grows when the window is resized.
  Splitter1->setSizes({379 - 54, 54});
  setCentralWidget(Splitter1);

  IDEStatusBar1 = new QStatusBar(this);
  IDEStatusBar1->setObjectName(QStringLiteral("IDEStatusBar1"));
  IDEStatusBar1->setSizeGripEnabled(false);
  // Panel 0 shows the caret's line and column, panel 1 the compile or run state, and panel 2 a
  // hint. The first two are fixed at 70 pixels; the third takes the remaining width (stretch 1).
  for (int i = 0; i < 3; ++i) {
    FPanels[i] = new QLabel(IDEStatusBar1);
    if (i < 2) {
      FPanels[i]->setFixedWidth(70);
      FPanels[i]->setAlignment(Qt::AlignCenter);
      FPanels[i]->setFrameShape(QFrame::Panel);
      FPanels[i]->setFrameShadow(QFrame::Sunken);
    }
    IDEStatusBar1->addWidget(FPanels[i], i < 2 ? 0 : 1);
  }
  setStatusBar(IDEStatusBar1);

  // Menus. Their rules run when a menu opens and, through the key filter, before a shortcut acts.
  const TFileEditHandlers handlers = FileEditHandlersOf(this);
  CreateFileEditMenus(this, handlers);

  Script1 = menuBar()->addMenu(QStringLiteral("Script"));
  RefreshSyntax1 = Script1->addAction(QStringLiteral("Refresh Syntax Highlighting"));
  // The keys bound here (Ctrl, Alt, F-keys, Escape) are among those for which eventFilter re-runs
  // the command rules before the shortcut acts.
  RefreshSyntax1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
  Script1->addSeparator();
  Compile1 = Script1->addAction(QStringLiteral("Compile"));
  Compile1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F9));
  Execute1 = Script1->addAction(QStringLiteral("Run"));
  Execute1->setShortcut(QKeySequence(Qt::Key_F9));
  ExecuteTrace1 = Script1->addAction(QStringLiteral("Run Trace"));
  ExecuteTrace1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F9));
  Stop1 = Script1->addAction(QStringLiteral("Stop"));
  Stop1->setShortcut(QKeySequence(Qt::Key_Escape));
  Step1 = Script1->addAction(QStringLiteral("Step"));
  Step1->setShortcut(QKeySequence(Qt::Key_F8));

  Options1 = menuBar()->addMenu(QStringLiteral("&Options"));
  CodeOptimization1 = Options1->addAction(QStringLiteral("Use Compiler Optimizations"));
  WordWrap1 = Options1->addAction(QStringLiteral("Wrap Lines"));
  Options1->addSeparator();
  HideToolbar1 = Options1->addAction(QStringLiteral("&Hide Toolbar"));
  for (QAction* a : {CodeOptimization1, WordWrap1, HideToolbar1}) a->setCheckable(true);

  Options1->setProperty("HelpContext", int(hcOptions));
  HideToolbar1->setProperty("HelpContext", int(hcOptions));
  // On opening, each menu recomputes its enabled states. The filter also passes the menu's key
  // events to MenuHelpKey.
  for (QMenu* m : {File1, Edit1, Script1, Options1}) {
    connect(m, &QMenu::aboutToShow, this, [this] { UpdateMenus(); });
    m->installEventFilter(this);
  }

  // The action itself is passed as Sender. Compile1Click and New1Click behave differently
  // depending on whether Sender is their own menu item or button.
  auto on = [this](QAction* a, void (TVX_Script_IDE::*handler)(QObject*)) {
    ConnectCommand(
        a, this, [this, a, handler] { (this->*handler)(a); }, {}, DocumentState());
  };
  on(RefreshSyntax1, &TVX_Script_IDE::RefreshSyntax1Click);
  on(Compile1, &TVX_Script_IDE::Compile1Click);
  on(Execute1, &TVX_Script_IDE::Execute1Click);
  on(ExecuteTrace1, &TVX_Script_IDE::ExecuteTrace1Click);
  on(Stop1, &TVX_Script_IDE::Stop1Click);
  on(Step1, &TVX_Script_IDE::Step1Click);
  on(CodeOptimization1, &TVX_Script_IDE::CodeOptimization1Click);
  on(WordWrap1, &TVX_Script_IDE::WordWrap1Click);
  on(HideToolbar1, &TVX_Script_IDE::HideToolbar1Click);

  // Tool bars.
  IDEToolBarStandard =
      AddEditorToolBar(this, QStringLiteral("IDEToolBarStandard"), QStringLiteral("IDEToolBarStandard"));
  IDEToolBarScript = AddEditorToolBar(this, QStringLiteral("IDEToolBarScript"), QStringLiteral("IDEToolBarScript"));
  setContextMenuPolicy(Qt::NoContextMenu);
  std::tie(ButtonNew, ButtonOpen, ButtonSave, ButtonPrint, ButtonUndo, ButtonCut, ButtonCopy, ButtonPaste) =
      AddStandardButtons(this, IDEToolBarStandard, handlers, QStringLiteral("Print"));
  // Builds a script tool button whose click calls the given handler, with the clicked object
  // passed on as Sender.
  auto button = [this](const QString& caption, const QString& hint, void (TVX_Script_IDE::*handler)(QObject*),
                       const char* image) {
    QToolButton* b = AddToolButton(
        this, IDEToolBarScript, caption, hint, [this, handler](QObject* o) { (this->*handler)(o); }, DocumentState());
    SetToolImage(b, QLatin1String(image));
    return b;
  };
  ButtonAutoSyntax = button(QStringLiteral("Syntax"), QStringLiteral("Refresh Syntax Highlighting"),
                            &TVX_Script_IDE::RefreshSyntax1Click, "syntax");
  ButtonCompile =
      button(QStringLiteral("Compile"), QStringLiteral("Compile"), &TVX_Script_IDE::Compile1Click, "compile");
  ButtonExecute =
      button(QStringLiteral("Run"), QStringLiteral("Run"), &TVX_Script_IDE::Execute1Click, "media-playback-start");
  ButtonExecuteTrace =
      button(QStringLiteral("Trace"), QStringLiteral("Run Trace"), &TVX_Script_IDE::ExecuteTrace1Click, "run-trace");
  ButtonStop =
      button(QStringLiteral("Stop"), QStringLiteral("Stop"), &TVX_Script_IDE::Stop1Click, "media-playback-stop");
  ButtonStep = button(QStringLiteral("Step"), QStringLiteral("Step (requires debug trace mode)"),
                      &TVX_Script_IDE::Step1Click, "step");
  IDEToolBarScript->addSeparator();
  ButtonOptimize = button(QStringLiteral("Optimize"), QStringLiteral("Optimize"),
                          &TVX_Script_IDE::CodeOptimization1Click, "optimize");
  // Kept in step with CodeOptimization1 by CodeOptimization1Click, LoadSettings and
  // UpdateToolbarAndStatus.
  ButtonOptimize->setCheckable(true);
  KeepToolBarsWhole(this, IDEToolBarStandard, IDEToolBarScript);

  IDEPopupMenu1 = CreateEditPopup(this, IDERichEdit, handlers);
  connect(IDEPopupMenu1, &QMenu::aboutToShow, this, [this] { IDEPopupMenu1Popup(IDEPopupMenu1); });

  // Qt has no idle time: the states follow the text, the caret and the clipboard.
  auto refresh = [this] {
    // A hidden editor skips the refresh; FormShow refreshes once the window is shown.
    if (isVisible()) UpdateToolbarAndStatus();
  };
  connect(IDERichEdit, &QTextEdit::cursorPositionChanged, this, refresh);
  FollowEditState(this, IDERichEdit, refresh);
}

// ---- Life cycle and settings ----

void TVX_Script_IDE::FormCreate(QObject*) {
  // The window gets the form font; SetFormFont must not override the monospace font set on
  // IDERichEdit in CreateComponents.
  SetFormFont(this);  // the text keeps its own font, set on it explicitly
  TTextDocumentKind kind;
  kind.Untitled = kUntitled;
  kind.ChangedQuestion = QStringLiteral("Script \"%1\" has changed. \r\nSave modifications?");
  kind.Noun = QStringLiteral("Script");
  kind.OpenFilter = QStringLiteral(
      "All known types (*.vxr, *.txt, *.rtf)|*.vxr;*.txt;*.rtf|Dezavu script (*.vxr)|*.vxr|"
      "Text, unformatted  (*.txt)|*.txt|Rich text format (*.rtf)|*.rtf|All files (*.*)|*.*");
  kind.SaveFilter =
      QStringLiteral("Dezavu script (*.vxr)|*.vxr|Text, unformatted (*.txt)|*.txt|Rich text format (*.rtf)|*.rtf");
  kind.DefaultExt = QStringLiteral("vxr");
  kind.ModeFollowsFile = false;  // the script is edited as plain text, coloured by syntax
  SetDocument(IDERichEdit, kind);
  // The placement must exist before LoadSettings, which reads its file name and section key.
  ZVFormPlacementIDE = CreateProgramPlacement(this, ppIDE);
  ZVFormPlacementIDE->Loaded();
  LoadSettings();
  FNeedsRebuild = true;
  IDERichEdit->SetModified(false);
  // Sender is the window, not New1 or ButtonNew, so NewDocument receives false here.
  New1Click(this);
}

void TVX_Script_IDE::FormDestroy(QObject*) {
  SaveSettings();
  // The placement writes the window's place itself as the window is destroyed.
}

void TVX_Script_IDE::LoadSettings() {
  const TIniFile ini(ZVFormPlacementIDE->SaveName());
  const QString section = ZVFormPlacementIDE->GetSaveKey();
  // Optimisation is on when the setting is absent.
  FOptimizeCode = ini.ReadBool(section, QStringLiteral("OptimizeCode"), true);
  int timeOut = ini.ReadInteger(section, QStringLiteral("ScriptTimeOut"), kDefaultTimeOut);
  // For example, a stored -5 becomes 0. Without a host, the value read is not applied anywhere.
  if (timeOut < 0) timeOut = 0;  // 0 or less is no limit; the Preferences show it as 0
  if (VX_ScriptModule) VX_ScriptModule->SetTimeOut(timeOut);
  CodeOptimization1->setChecked(FOptimizeCode);
  ButtonOptimize->setChecked(FOptimizeCode);
}

void TVX_Script_IDE::SaveSettings() {
  TIniFile ini(ZVFormPlacementIDE->SaveName());
  const QString section = ZVFormPlacementIDE->GetSaveKey();
  ini.WriteBool(section, QStringLiteral("OptimizeCode"), FOptimizeCode);
  ini.WriteInteger(section, QStringLiteral("ScriptTimeOut"),
                   VX_ScriptModule ? VX_ScriptModule->TimeOut() : kDefaultTimeOut);
  // Writes the changed values to the settings file.
  ini.UpdateFile();
}

void TVX_Script_IDE::FormShow(QObject*) {
  // Tells the main window that the editor is open; FormClose reports the opposite.
  if (VX_Main) VX_Main->SetScriptEditorOpen(true);
  UpdateToolbarAndStatus();
}

void TVX_Script_IDE::FormClose(QObject*) {
  if (VX_Main) VX_Main->SetScriptEditorOpen(false);
  // The host is reset whenever the editor closes.
  if (VX_ScriptModule) VX_ScriptModule->Reset();
}

// The flag is never cleared here, so closing always goes ahead. Before the text is replaced by a
// new document, any running script is stopped. A paused trace loses its step callback and is
// released, so the nested loop in DebugStep returns and the run continues untraced until it sees
// the stop.
void TVX_Script_IDE::FormCloseQuery(QObject* Sender, bool&) {
  if (TVX_ScriptModule* host = VX_ScriptModule) {
    if (host->IsRunning()) host->Stop();
    if (host->InDebugStep()) {
      host->SetOnDebugStep(nullptr);
      FStepReleased = true;
    }
  }
  // Sender is the window, so NewDocument receives false, as in FormCreate.
  New1Click(Sender);
}

void TVX_Script_IDE::showEvent(QShowEvent* Event) {
  QMainWindow::showEvent(Event);
  FormShow(this);
}

void TVX_Script_IDE::closeEvent(QCloseEvent* Event) {
  bool canClose = true;
  FormCloseQuery(this, canClose);
  if (!canClose) {
    Event->ignore();
    return;
  }
  FormClose(this);
  // Closing only hides the window: a paused trace it released is still on the stack.
  Event->accept();
}

// ---- Command state ----

TScriptEditorState TVX_Script_IDE::EditorState() const {
  // Without a host, the running, paused and stop flags keep their defaults.
  TScriptEditorState st;
  st.HasText = !IDERichEdit->document()->isEmpty();
  st.CanUndo = IDERichEdit->document()->isUndoAvailable();
  st.HasSelection = IDERichEdit->textCursor().hasSelection();
  st.ClipboardHasText = ClipboardHasText();
  if (const TVX_ScriptModule* h = VX_ScriptModule) {
    st.Running = h->IsRunning();
    st.Paused = h->InDebugStep();
    st.StopRequested = h->IsStopRequested();
  }
  return st;
}

void TVX_Script_IDE::ApplyCommandStates(const TScriptEditorCommands& C) {
  // One rule per command, shown by its menu item, its button and its pop-up item alike.
  const struct {
    bool On;
    QAction* Item;
    QToolButton* Button;
    QAction* Popup;
  } commands[] = {
      {C.New, New1, ButtonNew, nullptr},           {C.Open, Open1, ButtonOpen, nullptr},
      {C.Save, Save1, ButtonSave, nullptr},        {C.SaveAs, SaveAs1, nullptr, nullptr},
      {C.Print, Print1, ButtonPrint, nullptr},     {C.SelectAll, SelectAll1, nullptr, nullptr},
      {C.Undo, Undo1, ButtonUndo, PUndo},          {C.Copy, Copy1, ButtonCopy, PCopy},
      {C.Cut, Cut1, ButtonCut, PCut},              {C.Delete, Delete1, nullptr, PDelete},
      {C.Paste, Paste1, ButtonPaste, PPaste},      {C.Compile, Compile1, ButtonCompile, nullptr},
      {C.RunTrace, ExecuteTrace1, ButtonExecuteTrace, nullptr}, {C.Run, Execute1, ButtonExecute, nullptr},
      {C.Stop, Stop1, ButtonStop, nullptr},        {C.Step, Step1, ButtonStep, nullptr},
  };
  // Every entry has a menu item. The button and the pop-up item are optional and are skipped when
  // null.
  for (const auto& c : commands) {
    c.Item->setEnabled(c.On);
    if (c.Button) c.Button->setEnabled(c.On);
    if (c.Popup) c.Popup->setEnabled(c.On);
  }
}

void TVX_Script_IDE::UpdateMenus() {
  ApplyCommandStates(ScriptEditorCommands(EditorState()));
  CodeOptimization1->setChecked(FOptimizeCode);
  WordWrap1->setChecked(IDERichEdit->lineWrapMode() != QTextEdit::NoWrap);
  // Hide Toolbar is checked when the standard tool bar is hidden; the script tool bar is not
  // consulted.
  HideToolbar1->setChecked(IDEToolBarStandard->isHidden());
}

void TVX_Script_IDE::UpdateToolbarAndStatus() {
  const TScriptEditorState st = EditorState();
  ApplyCommandStates(ScriptEditorCommands(st));
  ButtonOptimize->setChecked(FOptimizeCode);

  // The title is rebuilt without '*' and gets one appended when the text is modified. For example,
  // "Dezavu Script Editor - Rocks.vxr" becomes "Dezavu Script Editor - Rocks.vxr*". It is only set
  // again when it differs.
  QString caption = windowTitle();
  caption.remove(QLatin1Char('*'));
  if (IDERichEdit->Modified()) caption += QLatin1Char('*');
  if (caption != windowTitle()) setWindowTitle(caption);

  SetPanel(0, QStringLiteral("%1: %2").arg(IDERichEdit->GetCaretLine() + 1).arg(IDERichEdit->GetCaretColumn() + 1));
  QString state, hint;
  // Panels 1 and 2 change only when ScriptEditorStatus reports new texts; otherwise they keep, for
  // example, "Compiling..".
  if (ScriptEditorStatus(st, FNeedsRebuild, FStatusNote, state, hint)) {
    SetPanel(2, hint);
    SetPanel(1, state);
  }
}

void TVX_Script_IDE::IDEPopupMenu1Popup(QObject*) { ApplyCommandStates(ScriptEditorCommands(EditorState())); }

void TVX_Script_IDE::SetPanel(int Index, const QString& Text) { FPanels[Index]->setText(Text); }

QString TVX_Script_IDE::PanelText(int Index) const { return FPanels[Index]->text(); }

void TVX_Script_IDE::IDERichEditChange(QObject*) {
  // A counter rather than a flag, because detached sections nest: HighlightMsg raises it and then
  // calls RefreshSyntaxHighlighting, which raises it again.
  if (FChangeDetached > 0) return;
  FNeedsRebuild = true;
  if (isVisible()) UpdateToolbarAndStatus();
}

bool TVX_Script_IDE::eventFilter(QObject* Watched, QEvent* Event) {
  if ((Watched == IDERichEdit || Watched == LbMsgs) && Event->type() == QEvent::ShortcutOverride) {
    // Before a shortcut of the menus acts, their rules run again, so that the shortcut of a
    // disabled command does nothing.
    const auto* key = static_cast<QKeyEvent*>(Event);
    const int k = key->key();
    if ((key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) || (k >= Qt::Key_F1 && k <= Qt::Key_F12) ||
        k == Qt::Key_Escape || k == Qt::Key_Delete)
      UpdateMenus();
  } else if (MenuHelpKey(Watched, Event)) {
    return true;
  }
  return QMainWindow::eventFilter(Watched, Event);
}

// ---- Messages ----

void TVX_Script_IDE::ClearMsgs() {
  LbMsgs->clear();
  FListedMsgs.clear();
  // FHighlightedMsg points into FListedMsgs, so it must be dropped together with the list.
  FHighlightedMsg = nullptr;
  FStatusNote.clear();
}

bool TVX_Script_IDE::ListRunMsgs() {
  const TVX_ScriptModule* host = VX_ScriptModule;
  // Returns false and leaves the listed messages alone when the run had no problems.
  if (!host || !ScriptRunHasProblems(*host)) return false;
  ClearMsgs();
  ListMsgs();
  if (host->IsTimedOut())
    FStatusNote = QStringLiteral(" Script stopped: time limit of %1 s exceeded").arg(host->Program()->TimeLimit());
  return true;
}

void TVX_Script_IDE::ListMsgs() {
  const TVX_ScriptModule* host = VX_ScriptModule;
  const QList<TScriptMessage>* msgs = host ? host->GetMsgs() : nullptr;
  if (!msgs) return;
  // The text the messages were made from is kept with them, so their positions still map onto the
  // editor after the user edits the text.
  FCompiledText = host->Program() ? host->Program()->SourceText() : QString();
  FListedMsgs = *msgs;
  for (const TScriptMessage& m : FListedMsgs) LbMsgs->addItem(m.DisplayText());
}

int TVX_Script_IDE::EditorPos(const QString& Compiled, int CompiledPos, int* Line) const {
  // If the message's line no longer exists, the last line is used. The column is clamped to the
  // line's end: b.length() counts the block separator, so on a 10-character line, column 40 maps
  // to block start + 10. Line, when given, receives the block number actually used.
  const TScriptTextPlace place = CompiledTextPlace(Compiled, CompiledPos);
  QTextBlock b = IDERichEdit->document()->findBlockByNumber(place.Line);
  if (!b.isValid()) b = IDERichEdit->document()->lastBlock();
  if (Line) *Line = b.blockNumber();
  return b.position() + std::clamp(place.Column, 0, b.length() - 1);
}

void TVX_Script_IDE::HighlightMsg(const TScriptMessage* Msg) {
  // Marking a message is a programmatic change: it must not mark a rebuild, and the modified flag
  // is restored afterwards.
  ++FChangeDetached;
  const bool modified = IDERichEdit->Modified();
  // Recolouring the whole text removes the red bold mark from the previously marked message's
  // line.
  if (FHighlightedMsg != Msg && FHighlightedMsg && FHighlightedMsg->HasPosition()) RefreshSyntaxHighlighting();
  if (Msg && Msg->HasPosition()) {
    int line = 0;
    const int pos = EditorPos(FCompiledText, Msg->Pos, &line);
    const QTextBlock b = IDERichEdit->document()->findBlockByNumber(line);
    QTextCursor c(IDERichEdit->document());
    c.setPosition(b.position());
    // The whole line is made bold and red. Then one character at the message's position is
    // selected, without going past the line's end.
    c.setPosition(b.position() + b.length() - 1, QTextCursor::KeepAnchor);
    QTextCharFormat mark;
    mark.setFontWeight(QFont::Bold);
    mark.setForeground(ToQColor(clRed));
    c.mergeCharFormat(mark);
    c.setPosition(pos);
    c.setPosition(std::min(pos + 1, b.position() + b.length() - 1), QTextCursor::KeepAnchor);
    IDERichEdit->setTextCursor(c);
  }
  FHighlightedMsg = Msg;
  IDERichEdit->SetModified(modified);
  --FChangeDetached;
}

void TVX_Script_IDE::HighlightFirstMsg() {
  if (LbMsgs->count() == 0 || FListedMsgs.isEmpty()) return;
  // The earlier pointer was dropped by ClearMsgs or refers to a replaced list, so HighlightMsg
  // must not try to unmark it.
  FHighlightedMsg = nullptr;
  HighlightMsg(&FListedMsgs[0]);
  IDERichEdit->viewport()->update();
}

void TVX_Script_IDE::LbMsgsClick(QObject*) {
  const int row = LbMsgs->currentRow();
  // Guards against a row with no matching message, and against row -1 when nothing is current.
  if (row >= 0 && row < FListedMsgs.size()) HighlightMsg(&FListedMsgs[row]);
}

// ---- Syntax colouring ----

void TVX_Script_IDE::RefreshSyntaxHighlighting() {
  QTextDocument* doc = IDERichEdit->document();
  // An empty document has nothing to colour; its caret and scroll positions stay unchanged.
  if (doc->isEmpty()) return;
  const int selStart = IDERichEdit->textCursor().selectionStart();
  const int vScroll = IDERichEdit->verticalScrollBar()->value();
  const int hScroll = IDERichEdit->horizontalScrollBar()->value();
  const bool modified = IDERichEdit->Modified();
  ++FChangeDetached;
  // The whole text is read and then written back coloured by WriteScriptSyntax. The selection,
  // scroll positions and modified flag are saved first and restored afterwards.
  const QString text = IDERichEdit->Text();
  IDERichEdit->setUpdatesEnabled(false);
  try {
    // Recolouring is no edit the user could undo.
    doc->setUndoRedoEnabled(false);
    WriteScriptSyntax(*doc, text);
  } catch (...) {
    // The text stays as it was; new typing gets the default attributes.
    IDERichEdit->setCurrentCharFormat(QTextCharFormat());
  }
  doc->setUndoRedoEnabled(true);
  QTextCursor c(doc);
  // Only the selection start is restored, as a plain caret. It is clamped to characterCount() - 1,
  // the last valid position, in case the rewritten text is shorter.
  c.setPosition(std::clamp(selStart, 0, doc->characterCount() - 1));
  IDERichEdit->setTextCursor(c);
  IDERichEdit->verticalScrollBar()->setValue(vScroll);
  IDERichEdit->horizontalScrollBar()->setValue(hScroll);
  IDERichEdit->setUpdatesEnabled(true);
  IDERichEdit->SetModified(modified);
  --FChangeDetached;
}

void TVX_Script_IDE::RefreshSyntax1Click(QObject*) { RefreshSyntaxHighlighting(); }

// ---- Compile, run, trace ----

void TVX_Script_IDE::CompileSource() {
  // Callers check for a host first; this method uses it without a check.
  TVX_ScriptModule* host = VX_ScriptModule;
  ClearMsgs();
  RefreshSyntaxHighlighting();
  SetPanel(1, QStringLiteral("Compiling.."));
  // Lines are joined with CR LF, as TScriptSource expects. The name is FFileName without its
  // folder.
  const QString text = IDERichEdit->Lines().join(QStringLiteral("\r\n"));
  host->SetOptimize(FOptimizeCode);
  host->SetSource(TScriptSource{text, QFileInfo(FFileName).fileName()});
  host->Compile();
  // Cleared here and set again by any text change, so Run compiles again only after an edit.
  FNeedsRebuild = false;
}

void TVX_Script_IDE::Compile1Click(QObject* Sender) {
  // A running program would be freed under the run.
  if (!VX_ScriptModule || VX_ScriptModule->IsRunning()) return;
  CompileSource();
  ListMsgs();
  // Only the Compile command marks the first message in the text; a compile reached any other way
  // just lists them.
  if (Sender == Compile1 || Sender == ButtonCompile) HighlightFirstMsg();
  UpdateToolbarAndStatus();
}

void TVX_Script_IDE::Execute1Click(QObject*) {
  TVX_ScriptModule* host = VX_ScriptModule;
  if (!host) return;
  // This branch runs inside DebugStep's nested loop. The outer Execute1Click, whose host->Run is
  // still on the stack, hands over the output once the run ends.
  if (host->InDebugStep()) {
    // The rest of the run goes untraced; the command that started it hands over its results.
    host->SetOnDebugStep(nullptr);
    FStepReleased = true;
    return;
  }
  if (host->IsRunning()) return;
  // Without edits since the last compile, the existing program is run again. The optimisation
  // option and file name therefore take effect only at the next compile.
  if (FNeedsRebuild) {
    CompileSource();
  } else {
    ClearMsgs();
    RefreshSyntaxHighlighting();
  }
  if (FTraceMode)
    host->SetOnDebugStep([this](TScriptProgram& Prog, const TScriptPosition& Expr) { DebugStep(Prog, Expr); });
  else
    host->SetOnDebugStep(nullptr);
  FStepReleased = false;
  SetPanel(1, QStringLiteral("Executing.."));
  // Painted at once, because the run blocks the event loop except while a trace step waits.
  IDEStatusBar1->repaint();
  host->SetRunningFromEditor(true);
  // Returns only after the run has ended.
  host->Run();
  HandOverOutput();
  // Problems are marked in the text; a clean run leaves the previous selection.
  if (ListRunMsgs()) HighlightFirstMsg();
  UpdateToolbarAndStatus();
}

void TVX_Script_IDE::ExecuteTrace1Click(QObject* Sender) {
  if (VX_ScriptModule && VX_ScriptModule->IsRunning()) return;
  FTraceMode = true;
  // Resets FTraceMode on every exit from this method, including an exception out of Execute1Click.
  struct TTraceEnd {
    bool& Mode;
    ~TTraceEnd() { Mode = false; }
  } traceEnd{FTraceMode};
  Execute1Click(Sender);
}

void TVX_Script_IDE::DebugStep(TScriptProgram& Prog, const TScriptPosition& Expr) {
  // Two characters are selected at the statement's position, clamped to the document's end.
  const int pos = EditorPos(Prog.SourceText(), Expr.Pos);
  const int end = IDERichEdit->document()->characterCount() - 1;
  QTextCursor c(IDERichEdit->document());
  c.setPosition(std::min(pos, end));
  c.setPosition(std::min(pos + 2, end), QTextCursor::KeepAnchor);
  IDERichEdit->setTextCursor(c);
  UpdateToolbarAndStatus();
  // Every window stays usable meanwhile; Step, Run, Stop and closing the editor release the step.
  while (!FStepReleased) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  // Reset so that the next statement waits again.
  FStepReleased = false;
}

void TVX_Script_IDE::Stop1Click(QObject*) {
  TVX_ScriptModule* host = VX_ScriptModule;
  if (!host) return;
  host->Stop();
  QTextCursor c = IDERichEdit->textCursor();
  // Collapses the traced selection to its start.
  c.setPosition(c.selectionStart());
  IDERichEdit->setTextCursor(c);
  // A paused step is released so the run can go on and see the stop request.
  if (host->InDebugStep()) FStepReleased = true;
}

void TVX_Script_IDE::Step1Click(QObject*) { FStepReleased = true; }

void TVX_Script_IDE::HandOverOutput() {
  const TVX_ScriptModule* host = VX_ScriptModule;
  if (!host || !VX_Txt) return;
  TZVRichEdit* pad = VX_Txt->TxtRichEdit;
  // TextPadAddition is told whether the TextPad's last line is empty, which shapes the text it
  // returns. An empty result adds nothing and asks nothing.
  const QString addition = TextPadAddition(host->GetResultText(), pad->document()->lastBlock().text().isEmpty());
  if (addition.isEmpty()) return;
  // Appended after the TextPad's last line, in one edit.
  QTextCursor c(pad->document());
  c.movePosition(QTextCursor::End);
  // Inserted with an empty format, so the output does not take on the format at the TextPad's end.
  c.insertText(addition, QTextCharFormat());
  pad->SetModified(true);
  // A program that is ending has more to ask; the output is in the TextPad either way.
  if (VX_Txt->isHidden() && !(VX_Main && VX_Main->ClosingAfterRun()) &&
      UiServices().MessageDlg(QStringLiteral("Results from command script have been written to the TextPad, which "
                                             "currently is not visible.\r\n\r\nShow the TextPad window?"),
                              mtConfirmation, mbYesNo, 0) == mrYes)
    VX_Txt->show();
}

void TVX_Script_IDE::RunScriptFile(const QString& FileName) {
  TVX_ScriptModule* host = VX_ScriptModule;
  if (!host || host->IsRunning()) return;
  QString error;
  // Runs the file on the host without loading it into the editor. Not found, unreadable or ran are
  // the three outcomes handled.
  switch (RunScriptFileOn(*host, FileName, FOptimizeCode, error)) {
    case sfrNotFound:
      UiServices().Beep();
      UiServices().MessageDlg(QStringLiteral("File \"%1\" could not be found.").arg(FileName), mtError, mbOKOnly, 0);
      return;
    case sfrUnreadable:
      ShowFileReadError(FileName, error);
      return;
    case sfrRan:
      break;
  }
  HandOverOutput();
  // A run without problems ends here, with its output already handed over.
  if (!ScriptRunHasProblems(*host)) return;
  UiServices().Beep();
  if (UiServices().MessageDlg(
          QStringLiteral("There were problems running script \"%1\".\r\n\r\nOpen in the script editor?").arg(FileName),
          mtError, mbYesNo, 0) != mrYes)
    return;
  // Always loaded as plain text, whatever its extension.
  if (!ReadScript(FileName, false, error)) {
    ShowFileReadError(FileName, error);
    return;
  }
  FFileName = FileName;
  RefreshSyntaxHighlighting();
  IDERichEdit->SetModified(false);
  // The editor's text was not compiled by the editor, so the next Run compiles. The run's messages
  // still map onto it through the program's own source text kept by ListMsgs.
  FNeedsRebuild = true;
  SetDocumentCaption();
  ListRunMsgs();
  show();
  raise();
  HighlightFirstMsg();
  UpdateToolbarAndStatus();
}

// ---- Files ----

void TVX_Script_IDE::SetDocumentCaption() {
  // Gives, for example, "Untitled - Dezavu Script Editor" or "Dezavu Script Editor - Rocks.vxr".
  setWindowTitle(FFileName == kUntitled ? kUntitled + QStringLiteral(" - ") + kCaption
                                        : kCaption + QStringLiteral(" - ") + QFileInfo(FFileName).fileName());
}

bool TVX_Script_IDE::ReadScript(const QString& FileName, bool Rich, QString& Error) {
  ++FChangeDetached;
  // Rich text is loaded with plain-text mode off. The mode is always set back to plain afterwards,
  // whether or not the load succeeded.
  IDERichEdit->SetPlainText(!Rich);
  const bool ok = IDERichEdit->LoadFromFile(FileName, Error);
  IDERichEdit->SetPlainText(true);
  --FChangeDetached;
  return ok;
}

bool TVX_Script_IDE::ReadDocumentFile(const QString& FileName, QString& Error) {
  // Whether the file is read as rich text depends on its name alone.
  return ReadScript(FileName, IsRichTextName(FileName), Error);
}

void TVX_Script_IDE::ClearDocument() {
  ++FChangeDetached;
  IDERichEdit->Clear();
  // Clears the format left by syntax colouring, so new typing starts in the default format.
  IDERichEdit->setCurrentCharFormat(QTextCharFormat());
  --FChangeDetached;
}

void TVX_Script_IDE::DocumentOpened() { RefreshSyntaxHighlighting(); }

void TVX_Script_IDE::DocumentReplaced() {
  ClearMsgs();
  FNeedsRebuild = true;
  UpdateToolbarAndStatus();
}

// The text is recoloured before it is written.
void TVX_Script_IDE::BeforeSave() { RefreshSyntaxHighlighting(); }

void TVX_Script_IDE::AfterSave() { UpdateToolbarAndStatus(); }

// True only when the user chose New from the menu or the tool bar.
void TVX_Script_IDE::New1Click(QObject* Sender) { NewDocument(Sender && (Sender == New1 || Sender == ButtonNew)); }

void TVX_Script_IDE::Open1Click(QObject*) { OpenDocument(); }

bool TVX_Script_IDE::Save1Click(QObject*) { return SaveDocument(); }

bool TVX_Script_IDE::SaveAs1Click(QObject*) { return SaveDocumentAs(); }

void TVX_Script_IDE::Print1Click(QObject*) {
  // Links set explicitly are kept; only the unset ones are filled from the main window.
  TEditorPrintLinks links = Links;
  if (VX_Main) {
    if (!links.CheckPrinter) links.CheckPrinter = [] { return VX_Main->CheckPrinter(); };
    if (!links.PrintLines)
      links.PrintLines = [](const QStringList& Lines, const QFont& Font, TColor FontColor) {
        VX_Main->PrintLines(Lines, Font, FontColor);
      };
    if (!links.LayoutPage && VX_Main->OnLayoutPage) links.LayoutPage = VX_Main->OnLayoutPage;
  }
  // Printed as coloured by syntax.
  PrintEditorText(IDERichEdit, QStringLiteral("Dezavu Script Editor Document"), links,
                  [this] { RefreshSyntaxHighlighting(); });
}

void TVX_Script_IDE::Close1Click(QObject*) { close(); }

// ---- Edit and options ----

void TVX_Script_IDE::Undo1Click(QObject*) { IDERichEdit->undo(); }
void TVX_Script_IDE::Cut1Click(QObject*) { IDERichEdit->cut(); }
void TVX_Script_IDE::Copy1Click(QObject*) { IDERichEdit->copy(); }
void TVX_Script_IDE::Paste1Click(QObject*) { IDERichEdit->paste(); }

void TVX_Script_IDE::Delete1Click(QObject*) { DeleteSelection(IDERichEdit); }

void TVX_Script_IDE::SelectAll1Click(QObject*) { IDERichEdit->selectAll(); }

void TVX_Script_IDE::CodeOptimization1Click(QObject*) {
  // Takes effect at the next compile, through CompileSource.
  FOptimizeCode = !FOptimizeCode;
  CodeOptimization1->setChecked(FOptimizeCode);
  ButtonOptimize->setChecked(FOptimizeCode);
}

void TVX_Script_IDE::WordWrap1Click(QObject*) { ToggleWordWrap(IDERichEdit, WordWrap1); }

void TVX_Script_IDE::HideToolbar1Click(QObject*) { ToggleToolBar(IDEToolBarStandard, HideToolbar1); }
