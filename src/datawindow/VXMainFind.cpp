// Edit > Find..., Find Next and Replace...: the dialogs collect the text, the options and the
// scope; the grid searches, replaces and selects the hit; the data window reports the outcome.
#include <QCheckBox>
#include <QLineEdit>
#include <QPoint>
#include <QRect>

#include "datawindow/VXFindDlg.h"
#include "datawindow/VXMain.h"
#include "datawindow/VXReplaceDlg.h"
#include "platform/UiServices.h"

namespace {

// The sheet's last search text, else the text shown in its current cell.
QString InitialFindText(TZVDataSheet* G) {
  const QString last = G->SearchText();
  return last.isEmpty() ? G->Cells(G->Col(), G->Row()) : last;
}

// A single selected cell searches the whole sheet, anything larger only itself.
int InitialScope(TZVDataSheet* G) {
  const TGridRect s = G->Selection();
  return (s.Left == s.Right && s.Top == s.Bottom) ? 0 : 1;
}

// Scope 0 spans every non-fixed cell, from the first non-fixed column and row to the last ones;
// any other scope uses the current selection. For example, with one fixed column and row in a
// sheet of 21 columns and 31 rows, the area is (1,1) to (20,30). The start cell is the area's
// top-left corner and the end cell its bottom-right.
TSearchRange ScopeRange(TZVDataSheet* G, int Scope) {
  TSearchRange r;
  if (Scope == 0) {
    r.Area = TGridRect{G->FixedCols(), G->FixedRows(), G->ColCount() - 1, G->RowCount() - 1};
  } else {
    r.Area = G->Selection();
  }
  r.StartCell = TGridCoord{r.Area.Left, r.Area.Top};
  r.EndCell = TGridCoord{r.Area.Right, r.Area.Bottom};
  return r;
}

// Sets or clears the one flag Option and leaves every other bit of Options as it was.
TSearchOptions WithOption(TSearchOptions Options, TSearchOptions Option, bool On) {
  return On ? TSearchOptions(Options | Option) : TSearchOptions(Options & ~Option);
}

// The dialog as the sheet's last search left it.
void FillSearchDlg(TSearchDlg& Dlg, TZVDataSheet* G) {
  Dlg.EditFindText->setText(InitialFindText(G));
  Dlg.SetScopeIndex(InitialScope(G));
  Dlg.CheckBoxCaseSensitive->setChecked(G->SearchOptions() & soMatchCase);
  Dlg.CheckBoxWholeWords->setChecked(G->SearchOptions() & soWholeWord);
}

// Only the case and whole-word flags follow the dialog; the scope travels separately, as a range.
TSearchOptions WithDlgOptions(TSearchOptions Options, const TSearchDlg& Dlg) {
  Options = WithOption(Options, soMatchCase, Dlg.CheckBoxCaseSensitive->isChecked());
  return WithOption(Options, soWholeWord, Dlg.CheckBoxWholeWords->isChecked());
}

void ReportNotFound(const QString& FindText) {
  UiServices().Beep();
  UiServices().ShowMessage(QStringLiteral("     Search text \"") + FindText + QStringLiteral("\" not found.    "));
}

}  // namespace

// The dialog lives in its own block, so it is destroyed before the search runs and before any
// message is shown.
void TVX_Main::Find1Click(QObject*) {
  TZVDataSheet* g = ZVDataSheet1;
  QString findText;
  int scope = 0;
  {
    TVX_FindDlg dlg(this);
    FillSearchDlg(dlg, g);
    if (dlg.exec() != mrOk) return;
    findText = dlg.EditFindText->text();
    scope = dlg.ScopeIndex();
    // Find-next and both replace flags are cleared, so this call is a plain find; flags other than
    // these and the dialog's two carry over from the last search.
    g->SetSearchOptions(WithDlgOptions(g->SearchOptions() & ~(soFindNext | soReplace | soReplaceAll), dlg));
  }
  g->SetSearchRange(ScopeRange(g, scope));
  int count = 0;
  // The empty replacement text and the count are only there to fill the call; a find reports
  // nothing but the hit or the miss.
  if (!g->FindReplace(findText, QString(), count)) ReportNotFound(findText);
}

void TVX_Main::FindNext1Click(QObject*) {
  TZVDataSheet* g = ZVDataSheet1;
  // Reuses the sheet's last search text and range with no dialog, turning find-next on and both
  // replace flags off.
  g->SetSearchOptions((g->SearchOptions() | soFindNext) & ~(soReplace | soReplaceAll));
  const QString searchText = g->SearchText();
  int count = 0;
  if (!g->FindReplace(searchText, QString(), count)) {
    UiServices().Beep();
    UiServices().ShowMessage(QStringLiteral("Reached end of DataSheet and search text \"") + searchText +
                             QStringLiteral("\" was not found."));
  }
}

void TVX_Main::Replace1Click(QObject*) {
  TZVDataSheet* g = ZVDataSheet1;
  QString findText, replaceText;
  TSearchRange range;
  {
    TVX_ReplaceDlg dlg(this);
    FillSearchDlg(dlg, g);
    dlg.CheckBoxReplacePrompt->setChecked(g->SearchOptions() & soReplacePrompt);
    const int result = dlg.exec();
    // The Replace All button (mrAll) goes ahead too; any other result cancels without touching the
    // options or the range.
    if (result != mrOk && result != mrAll) return;
    findText = dlg.EditFindText->text();
    replaceText = dlg.EditReplaceText->text();
    // The range is taken while the dialog still exists, because the scope index is read from it.
    range = ScopeRange(g, dlg.ScopeIndex());
    // Find-next is cleared and replace is set; replace-all follows the button pressed, and the
    // prompt follows its check box.
    TSearchOptions o = (g->SearchOptions() & ~soFindNext) | soReplace;
    o = WithOption(o, soReplaceAll, result == mrAll);
    o = WithDlgOptions(o, dlg);
    o = WithOption(o, soReplacePrompt, dlg.CheckBoxReplacePrompt->isChecked());
    g->SetSearchOptions(o);
  }
  g->SetSearchRange(range);
  int count = 0;
  // On a miss, the summary below is skipped; on success it is shown even when no replacement was
  // done.
  if (!g->FindReplace(findText, replaceText, count)) {
    ReportNotFound(findText);
    return;
  }
  // Plots of the searched columns would otherwise show the old values.
  if (count > 0) GraphsColumnsChanged(range.Area.Left, range.Area.Right);
  UiServices().ShowMessage(QStringLiteral("Dezavu has finished replacing \"") + findText + QStringLiteral("\" by \"") +
                           replaceText + QStringLiteral("\".\n\r\n\rA total of ") + QString::number(count) +
                           QStringLiteral(" replacement(s) done."));
}

// Answers the sheet's confirmation request; only No, Cancel and Yes to All write an out flag, so
// Yes leaves all three as the caller passed them.
void TVX_Main::ZVDataSheet1ReplaceConfirm(QObject*, const QString& SearchStr, bool& Replace, bool& CancelSearch,
                                          bool& YesToAll) {
  TZVDataSheet* g = ZVDataSheet1;
  const QRect cell = g->CellRect(g->Col(), g->Row());
  // Just under the cell, so that the question never hides the text it asks about.
  const QPoint at = g->viewport()->mapToGlobal(QPoint(cell.x(), cell.y() + cell.height()));
  const int answer = UiServices().MessageDlgPos(QStringLiteral("Replace \"") + SearchStr +
                                                    QStringLiteral("\" in this cell ?"),
                                                mtConfirmation, mbYesNoCancel | MsgBtn(mbYesToAll), 0, at.x(), at.y());
  switch (answer) {
    case mrNo:
      Replace = false;
      break;
    case mrCancel:
      CancelSearch = true;
      break;
    case mrYesToAll:
      YesToAll = true;
      break;
    // Yes and any other answer write nothing.
    default:
      break;
  }
}
