// The data window's command rules, without its window.
#include <gtest/gtest.h>

#include "datawindow/DataWindowCommands.h"

namespace {

// An editable sheet with a block of cells selected, nothing else open.
TDataWindowState Editable() {
  // Every other field keeps the default given by TDataWindowState. Each test starts from this base
  // and changes only the fields it is about.
  TDataWindowState s;
  s.Selection = ssCells;
  return s;
}

}  // namespace

// This is the reference case: a cell block with clipboard text. File, clipboard, find and tool
// commands are on; the line commands wait for whole columns or rows, and Undo waits for a recorded
// undo kind.
TEST(DataWindowCommandsTest, EditableSheetWithACellBlock) {
  TDataWindowState s = Editable();
  s.ClipboardHasText = true;
  TDataWindowCommands c = DataWindowCommands(s);
  EXPECT_TRUE(c.New && c.Open && c.Copy && c.Cut && c.Clear && c.Paste && c.Find && c.Replace);
  EXPECT_TRUE(c.Sort && c.Mapping && c.SVD && c.CodeButtons && c.LockPanes && c.Wizard && c.ScriptEditor);
  // Each of these is off for its own reason: no undo kind is set, FindNext needs a search text,
  // PasteInsert needs a clip buffer, and the line commands need a whole-line selection.
  EXPECT_FALSE(c.Undo || c.FindNext || c.PasteInsert || c.EditColumns || c.EditRows || c.FormatColumns);
  EXPECT_FALSE(c.HideUnhide || c.TagCases || c.TagVariables || c.TagButtons || c.RenameColumn || c.PlotIn);
  EXPECT_FALSE(c.SendToWizard || c.RunScript || c.WizardChecked || c.ScriptEditorChecked);
  EXPECT_EQ(c.LockPanesCaption, QStringLiteral("Lock panes"));
  EXPECT_TRUE(c.Popup.Copy && c.Popup.Cut && c.Popup.Clear && c.Popup.Paste && c.Popup.LockPanes);
  EXPECT_FALSE(c.Popup.VariablesShown || c.Popup.CasesShown || c.Popup.SelectInPlotShown || c.Popup.PlotInShown);

  // Three flags change together: PanesLocked changes only the caption, HasSearchText turns on
  // FindNext, and ScriptsListed turns on RunScript.
  s.PanesLocked = true;
  s.HasSearchText = true;
  s.ScriptsListed = true;
  c = DataWindowCommands(s);
  EXPECT_EQ(c.LockPanesCaption, QStringLiteral("Clear locked panes"));
  EXPECT_TRUE(c.FindNext && c.RunScript);
}

TEST(DataWindowCommandsTest, UndoCaptionFollowsTheKindUnlessACellIsEdited) {
  const struct {
    TUndoKind Kind;
    const char* Caption;
  } cases[] = {
      {ukNone, "(No Undo)"},     {ukEdit, "Undo Edit"},
      {ukClear, "Undo Clear"},   {ukPaste, "Undo Paste"},
      {ukSort, "Undo Sort"},     {ukDeleteCols, "Undo Columns Deleted"},
      {ukDeleteRows, "Undo Rows Deleted"},
  };
  // Each kind is checked in three states on one copy: editable, then read-only, then editable with
  // a cell editor open.
  for (const auto& k : cases) {
    TDataWindowState s = Editable();
    s.UndoKind = k.Kind;
    TDataWindowCommands c = DataWindowCommands(s);
    EXPECT_EQ(c.UndoCaption, QString::fromLatin1(k.Caption));
    // Undo depends only on whether any kind is recorded; ukNone gives "(No Undo)" and a disabled
    // command.
    EXPECT_EQ(c.Undo, k.Kind != ukNone) << k.Caption;
    // Read-only turns Undo off for every kind, whatever the caption.
    s.ReadOnly = true;
    EXPECT_FALSE(DataWindowCommands(s).Undo) << k.Caption;
    // An open cell editor: its own undo, and the caption is left as it was.
    s.ReadOnly = false;
    // While a cell is edited, the caption is empty and Undo follows EditorCanUndo alone, whatever
    // kind the sheet has recorded.
    s.Editing = true;
    c = DataWindowCommands(s);
    EXPECT_TRUE(c.UndoCaption.isEmpty());
    EXPECT_FALSE(c.Undo);
    s.EditorCanUndo = true;
    EXPECT_TRUE(DataWindowCommands(s).Undo);
  }
}

// With the cell editor open, Copy, Cut and Clear refer to the editor's selected text, so they are
// off until it has one. Find, FindNext, Replace and the code buttons stay off either way.
TEST(DataWindowCommandsTest, OpenCellEditorRulesCopyFindAndTheCodeButtons) {
  TDataWindowState s = Editable();
  s.Editing = true;
  s.GraphsLinked = true;
  TDataWindowCommands c = DataWindowCommands(s);
  EXPECT_FALSE(c.Copy || c.Cut || c.Clear || c.Find || c.FindNext || c.Replace || c.CodeButtons);
  // The menu's Lock panes stays; the pop-up's goes, as does its Select in Plot.
  EXPECT_TRUE(c.LockPanes);
  EXPECT_FALSE(c.Popup.LockPanes || c.Popup.SelectInPlotShown);
  // As soon as the editor has a selection, the clipboard commands return in both the menu and the
  // pop-up.
  s.EditorHasSelection = true;
  c = DataWindowCommands(s);
  EXPECT_TRUE(c.Copy && c.Cut && c.Clear && c.Popup.Copy && c.Popup.Cut);
}

// The state has everything that could tempt a change: clipboard text, a column selection, a
// columns buffer and a recorded edit. Read-only still turns off every command that alters cells or
// structure.
TEST(DataWindowCommandsTest, ReadOnlySheetKeepsWhatLeavesItAlone) {
  TDataWindowState s = Editable();
  s.ReadOnly = true;
  s.ClipboardHasText = true;
  s.Selection = ssColumns;
  s.ClipKind = cbColumns;
  s.UndoKind = ukEdit;
  const TDataWindowCommands c = DataWindowCommands(s);
  EXPECT_FALSE(c.New || c.Open || c.Undo || c.Cut || c.Clear || c.Paste || c.PasteInsert || c.Replace);
  EXPECT_FALSE(c.EditColumns || c.RenameColumn || c.TagVariables || c.TagButtons || c.Sort || c.Mapping);
  EXPECT_FALSE(c.SVD || c.CodeButtons);
  EXPECT_TRUE(c.Copy && c.Find && c.FormatColumns && c.HideUnhide);
  // The pop-up keeps showing its variable and column entries but disables the ones that edit.
  EXPECT_FALSE(c.Popup.Cut || c.Popup.Paste || c.Popup.PasteInsert || c.Popup.TagVariables || c.Popup.EditLines);
  EXPECT_TRUE(c.Popup.Copy && c.Popup.VariablesShown && c.Popup.ColumnsShown);
}

// Whole columns or rows: the menu shows the line commands of an editable sheet; the pop-up shows
// them always and enables them only while the wizard is closed. A paste insert needs a buffer of
// the same kind of lines.
TEST(DataWindowCommandsTest, WholeLinesAndTheirClipBuffer) {
  // Each row gives the selection kind, the clip buffer kind, and whether column commands, row
  // commands and paste insert are expected.
  const struct {
    TSelStatus Sel;
    TClipKind Clip;
    bool Cols, Rows, PasteInsert;
  } cases[] = {
      {ssColumns, cbColumns, true, false, true}, {ssAllColumns, cbColumns, true, false, true},
      {ssColumns, cbRows, true, false, false},   {ssRows, cbRows, false, true, true},
      {ssRows, cbColumns, false, true, false},   {ssCells, cbRows, false, false, false},
  };
  for (const auto& k : cases) {
    TDataWindowState s = Editable();
    s.Selection = k.Sel;
    s.ClipKind = k.Clip;
    // GraphsLinked is set so that PlotIn and the pop-up's plot entries depend only on the
    // selection.
    s.GraphsLinked = true;
    const TDataWindowCommands c = DataWindowCommands(s);
    EXPECT_EQ(c.EditColumns, k.Cols) << k.Sel << k.Clip;
    EXPECT_EQ(c.RenameColumn, k.Cols);
    EXPECT_EQ(c.FormatColumns, k.Cols);
    EXPECT_EQ(c.TagVariables, k.Cols);
    EXPECT_EQ(c.PlotIn, k.Cols);
    EXPECT_EQ(c.EditRows, k.Rows);
    EXPECT_EQ(c.TagCases, k.Rows);
    EXPECT_EQ(c.TagButtons, k.Cols || k.Rows);
    EXPECT_EQ(c.HideUnhide, k.Cols || k.Rows);
    // Lock panes is offered only for a block of cells, never for whole lines.
    EXPECT_EQ(c.LockPanes, !k.Cols && !k.Rows);
    EXPECT_EQ(c.PasteInsert, k.PasteInsert);
    EXPECT_EQ(c.Popup.PasteInsert, k.PasteInsert);
    EXPECT_EQ(c.Popup.ColumnsShown, k.Cols);
    EXPECT_EQ(c.Popup.RowsShown, k.Rows);
    // Select in Plot is shown for rows and cell blocks but hidden for column selections.
    EXPECT_EQ(c.Popup.SelectInPlotShown, !k.Cols);
    EXPECT_TRUE(c.Popup.EditLines && c.Popup.PlotInShown);
  }
}

// The open wizard takes cases on its page 1 and may still change the system set before page 2;
// the pop-up refuses the sheet's edits while it is open.
TEST(DataWindowCommandsTest, OpenWizardByPage) {
  // The pages cover before page 1 (-1 and 0), page 1 itself and after page 2. Here "early" means
  // any page below 2.
  for (int page : {-1, 0, 1, 2, 4}) {
    for (bool readOnly : {false, true}) {
      TDataWindowState s = Editable();
      s.ReadOnly = readOnly;
      s.WizardOpen = true;
      s.WizardPage = page;
      s.Selection = ssColumns;
      s.ClipboardHasText = true;
      s.ScriptsListed = true;
      const TDataWindowCommands c = DataWindowCommands(s);
      const bool early = page < 2;
      EXPECT_EQ(c.SendToWizard, page == 1) << page;
      EXPECT_EQ(c.Popup.SendToWizard, page == 1);
      // On an editable sheet the menu always tags variables; on a read-only sheet it does so only
      // in the early pages. The pop-up ignores read-only and follows the page alone.
      EXPECT_EQ(c.TagVariables, !readOnly || early) << page << readOnly;
      EXPECT_EQ(c.Popup.TagVariables, early) << page << readOnly;
      // The menu's Cut and Paste follow only read-only, not the open wizard.
      EXPECT_EQ(c.Cut, !readOnly);
      EXPECT_EQ(c.Paste, !readOnly);
      EXPECT_FALSE(c.Popup.Cut || c.Popup.Paste || c.Popup.Clear || c.Popup.RenameColumn || c.Popup.EditLines);
      EXPECT_TRUE(c.WizardChecked && c.Wizard);
      // An open wizard turns off the script editor and Run Script, even with scripts listed.
      EXPECT_FALSE(c.ScriptEditor || c.RunScript);
    }
  }
}

// An open script editor turns off the wizard and Run Script. Each check mark mirrors its own open
// or shown flag.
TEST(DataWindowCommandsTest, ScriptEditorAndWindowChecks) {
  TDataWindowState s = Editable();
  s.ScriptEditorOpen = true;
  s.ScriptsListed = true;
  s.TextPadShown = true;
  s.ToolbarShown = true;
  TDataWindowCommands c = DataWindowCommands(s);
  EXPECT_FALSE(c.Wizard || c.RunScript || c.GraphsChecked);
  EXPECT_TRUE(c.ScriptEditor && c.ScriptEditorChecked && c.TextPadChecked && c.ToolbarChecked);
  // The state is reset to the base so that only GraphsLinked differs from the reference case.
  s = Editable();
  s.GraphsLinked = true;
  c = DataWindowCommands(s);
  EXPECT_TRUE(c.GraphsChecked && c.Popup.PlotInShown && c.Popup.SelectInPlotShown);
  EXPECT_FALSE(c.TextPadChecked || c.ToolbarChecked || c.RunScript);
}
