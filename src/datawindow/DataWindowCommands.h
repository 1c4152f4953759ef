#pragma once
// Which of the data window's commands are enabled, shown or checked, and the captions that follow
// the state, from plain facts about the sheet, its cell editor, the clipboard and the other
// windows. The main menu and the tool bar share their rules; the sheet's pop-up menu has its own
// where they differ.
#include <QString>

#include "components/SheetCore.h"

struct TDataWindowState {
  bool ReadOnly = false;            // the sheet's read-only switch
  bool Editing = false;             // a cell editor is open
  bool EditorHasSelection = false;  // the open editor has selected text
  bool EditorCanUndo = false;       // the open editor can undo
  TSelStatus Selection = ssCells;
  TClipKind ClipKind = cbNone;  // what the sheet's clip buffer holds
  bool ClipboardHasText = false;
  bool HasSearchText = false;
  bool PanesLocked = false;  // more than one fixed column or row
  TUndoKind UndoKind = ukNone;
  bool GraphsLinked = false;
  bool WizardOpen = false;
  int WizardPage = -1;  // the wizard's page while it is open
  bool ScriptEditorOpen = false;
  bool ToolbarShown = false;
  bool TextPadShown = false;
  bool ScriptsListed = false;  // Script > Run has items
};

struct TDataWindowCommands {
  // Main menu and tool bar.
  bool New = false, Open = false;  // Open also rules Reopen
  bool Undo = false;
  QString UndoCaption;  // empty: the caption stays as it is
  bool Copy = false, Cut = false, Clear = false;
  bool Paste = false;  // also "Paste as a New DataSheet"
  bool PasteInsert = false;
  bool Find = false, FindNext = false, Replace = false;
  bool EditColumns = false, EditRows = false;  // add, insert, delete: menu items shown, tool buttons enabled
  bool FormatColumns = false;                  // widths, display format, justification, digits
  bool HideUnhide = false;                     // Hide and Unhide shown
  bool LockPanes = false;
  QString LockPanesCaption;
  bool Sort = false, Mapping = false, SVD = false;
  bool TagCases = false;      // Cases: tag, untag, toggle
  bool TagVariables = false;  // Variables: make system set, tag, untag
  bool TagButtons = false;    // the tool bar's tag and untag, for rows or columns
  bool RenameColumn = false;
  bool PlotIn = false;
  bool SendToWizard = false;
  bool Wizard = false, WizardChecked = false;
  bool ScriptEditor = false, ScriptEditorChecked = false;
  bool RunScript = false;
  bool GraphsChecked = false, TextPadChecked = false, ToolbarChecked = false;
  bool CodeButtons = false;  // colour and symbol codes

  // The sheet's pop-up menu.
  struct TPopup {
    bool SelectInPlotShown = false;  // enabled when the selection's top case is tagged and plotted
    bool VariablesShown = false, CasesShown = false;
    bool TagVariables = false, RenameColumn = false;
    bool PlotInShown = false;
    bool SendToWizard = false;
    bool Copy = false, Cut = false, Paste = false, PasteInsert = false, Clear = false;
    bool ColumnsShown = false, RowsShown = false;  // add, insert, delete
    bool EditLines = false;                        // those items enabled
    bool HideUnhide = false;
    bool LockPanes = false;
  } Popup;
};

TDataWindowCommands DataWindowCommands(const TDataWindowState& State);
