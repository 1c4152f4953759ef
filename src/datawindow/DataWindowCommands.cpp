/*
 * Turns a snapshot of the data window's state into the flags and captions of its commands.
 * DataWindowCommands first derives shared facts: whether the sheet is editable, what the selection
 * covers, whether a paste would insert rows or columns, and whether the wizard still takes its
 * input. From these it sets the main menu and tool bar flags. It then sets the pop-up menu's
 * flags, which reuse Copy, HideUnhide and SendToWizard but also refuse editing while the wizard is
 * open. It reads only the state passed in.
 */
#include "datawindow/DataWindowCommands.h"

namespace {

// Caption of Undo for an undo kind; empty for a kind outside the table.
QString UndoCaption(TUndoKind Kind) {
  // Kinds outside the switch reach the empty return, and an empty caption leaves Undo's caption as
  // it is.
  switch (Kind) {
    case ukNone: return QStringLiteral("(No Undo)");
    case ukEdit: return QStringLiteral("Undo Edit");
    case ukClear: return QStringLiteral("Undo Clear");
    case ukPaste: return QStringLiteral("Undo Paste");
    case ukSort: return QStringLiteral("Undo Sort");
    case ukDeleteCols: return QStringLiteral("Undo Columns Deleted");
    case ukDeleteRows: return QStringLiteral("Undo Rows Deleted");
  }
  return QString();
}

}  // namespace

TDataWindowCommands DataWindowCommands(const TDataWindowState& S) {
  const bool editable = !S.ReadOnly;
  const bool wholeCols = S.Selection == ssColumns || S.Selection == ssAllColumns;
  const bool wholeRows = S.Selection == ssRows;
  const bool cellBlock = S.Selection == ssCells;
  // Insert-paste needs the clip buffer to match the selection: rows on a row selection, columns on
  // either kind of column selection.
  const bool pasteInsert = (wholeRows && S.ClipKind == cbRows) || (wholeCols && S.ClipKind == cbColumns);
  const bool wizardCases = S.WizardOpen && S.WizardPage < 2;  // the wizard still takes its input
  // This lets variables be tagged on a read-only sheet while the wizard is on page 0 or 1.
  const bool systemSetChangeable = editable || wizardCases;
  const bool wizardFree = !S.WizardOpen && editable;

  TDataWindowCommands c;
  c.New = c.Open = editable;
  // With a cell editor open, Undo follows the editor. Otherwise it follows the sheet's undo kind;
  // ukSort, for example, enables "Undo Sort".
  c.Undo = editable && (S.Editing ? S.EditorCanUndo : S.UndoKind != ukNone);
  if (!S.Editing) c.UndoCaption = UndoCaption(S.UndoKind);
  // Copy is always enabled with no editor open; with an editor open, only when it has selected
  // text.
  c.Copy = !S.Editing || S.EditorHasSelection;
  c.Cut = c.Clear = editable && c.Copy;
  c.Paste = editable && S.ClipboardHasText;
  c.PasteInsert = editable && pasteInsert;
  c.Find = !S.Editing;
  c.FindNext = !S.Editing && S.HasSearchText;
  c.Replace = !S.Editing && editable;
  c.EditColumns = c.RenameColumn = wholeCols && editable;
  c.EditRows = wholeRows && editable;
  c.FormatColumns = wholeCols;
  c.HideUnhide = wholeCols || wholeRows;
  c.LockPanes = cellBlock;
  c.LockPanesCaption = S.PanesLocked ? QStringLiteral("Clear locked panes") : QStringLiteral("Lock panes");
  c.Sort = c.Mapping = c.SVD = editable;
  c.TagCases = wholeRows;
  c.TagVariables = wholeCols && systemSetChangeable;
  c.TagButtons = (wholeCols || wholeRows) && systemSetChangeable;
  c.PlotIn = S.GraphsLinked && wholeCols;
  c.SendToWizard = S.WizardOpen && S.WizardPage == 1;
  // The wizard and the script editor exclude each other. Running a script needs both closed and at
  // least one listed script.
  c.Wizard = !S.ScriptEditorOpen;
  c.WizardChecked = S.WizardOpen;
  c.ScriptEditor = !S.WizardOpen;
  c.ScriptEditorChecked = S.ScriptEditorOpen;
  c.RunScript = !S.WizardOpen && !S.ScriptEditorOpen && S.ScriptsListed;
  c.GraphsChecked = S.GraphsLinked;
  c.TextPadChecked = S.TextPadShown;
  c.ToolbarChecked = S.ToolbarShown;
  c.CodeButtons = editable && !S.Editing;

  // The pop-up menu asks the wizard rather than the read-only switch alone.
  TDataWindowCommands::TPopup& p = c.Popup;
  // Select-in-plot needs linked graphs, a selection that is not whole columns, and no open editor.
  p.SelectInPlotShown = S.GraphsLinked && !wholeCols && !S.Editing;
  p.VariablesShown = p.ColumnsShown = wholeCols;
  p.CasesShown = p.RowsShown = wholeRows;
  // A read-only sheet still allows tagging here while the wizard is on an early page.
  p.TagVariables = wizardFree || wizardCases;
  p.RenameColumn = p.EditLines = wizardFree;
  p.PlotInShown = S.GraphsLinked;
  p.SendToWizard = c.SendToWizard;
  p.Copy = c.Copy;
  // Unlike the main menu, the pop-up's Cut, Clear and Paste are off whenever the wizard is open,
  // even on an editable sheet.
  p.Cut = p.Clear = c.Copy && wizardFree;
  p.Paste = S.ClipboardHasText && wizardFree;
  p.PasteInsert = wizardFree && pasteInsert;
  p.HideUnhide = c.HideUnhide;
  // Unlike the main menu, the pop-up's Lock panes is also off while a cell editor is open.
  p.LockPanes = cellBlock && !S.Editing;
  return c;
}
