// Find and replace over the sheet's cells.
#include <algorithm>

#include "components/SheetModel.h"

// ---- find and replace ----

void TSheetModel::SetSearchRange(const TSearchRange& Range) {
  TSearchRange r = Range;
  // A rect that NormalizeRect rejects leaves the previous search range in place.
  if (!NormalizeRect(r.Area, 0)) return;
  // Fixed lines are never searched: with one fixed column, an Area.Left of 0 becomes 1.
  r.Area.Left = std::max(r.Area.Left, FixedCols());
  r.Area.Top = std::max(r.Area.Top, FixedRows());
  // Start and end are ordered by reading order, row first: a start of (5,3) and an end of (2,3)
  // are swapped.
  if (r.EndCell.Y < r.StartCell.Y || (r.EndCell.Y == r.StartCell.Y && r.EndCell.X < r.StartCell.X))
    std::swap(r.StartCell, r.EndCell);
  // A start outside Area moves to the area's left or top edge, and an end outside it moves to the
  // right or bottom edge.
  if (r.StartCell.X < r.Area.Left || r.StartCell.X > r.Area.Right) r.StartCell.X = r.Area.Left;
  if (r.StartCell.Y < r.Area.Top || r.StartCell.Y > r.Area.Bottom) r.StartCell.Y = r.Area.Top;
  if (r.EndCell.X < r.Area.Left || r.EndCell.X > r.Area.Right) r.EndCell.X = r.Area.Right;
  if (r.EndCell.Y < r.Area.Top || r.EndCell.Y > r.Area.Bottom) r.EndCell.Y = r.Area.Bottom;
  FSearchRange = r;
}

// Only the first occurrence counts; under the whole-word option it must be bounded itself.
bool TSheetModel::MatchCell(int ACol, int ARow, const QString& SearchStr) const {
  return MatchCellText(Cells(ACol, ARow), SearchStr, FSearchOptions);
}

bool TSheetModel::FindReplace(const QString& SearchStr, const QString& ReplaceStr, int& Count) {
  Count = 0;
  const TGridRect oldSel = FGrid.Selection();
  const int oldTop = FGrid.TopRow(), oldLeft = FGrid.LeftCol();
  if (SearchStr.isEmpty()) return false;
  // A new search text drops soFindNext, so the walk begins at StartCell itself.
  if (SearchStr != FSearchText) {
    FSearchOptions &= ~soFindNext;
    FSearchText = SearchStr;
  }
  const TSearchOptions opts = FSearchOptions;
  const bool replacing = opts & (soReplace | soReplaceAll);
  // A replacement must not be overwritten later by an edit still open on its cell.
  if (replacing) CommitOpenEdit();
  const TSearchRange range = FSearchRange;
  bool found = false, cancel = false, yesToAll = false;
  for (int y = range.StartCell.Y; y <= range.EndCell.Y && !cancel; ++y) {
    // Under soFindNext, the walk begins one cell past StartCell, which holds the last match. After
    // a match at (3,4), the next find starts at (4,4).
    const int x0 = y == range.StartCell.Y ? range.StartCell.X + ((opts & soFindNext) ? 1 : 0) : range.Area.Left;
    const int x1 = y == range.EndCell.Y ? range.EndCell.X : range.Area.Right;
    for (int x = x0; x <= x1; ++x) {
      if (!MatchCell(x, y, SearchStr)) continue;
      found = true;
      if (replacing) {
        bool replace = true;
        if ((opts & soReplacePrompt) && FGrid.HasReplaceConfirm() && !yesToAll) {
          SetSelection(TGridRect{x, y, x, y});
          FGrid.MakeVisible(x, y);
          bool cancelSearch = false;
          FGrid.ConfirmReplace(SearchStr, replace, cancelSearch, yesToAll);
          if (cancelSearch) {
            cancel = true;
            break;
          }
        }
        if (replace) {
          SetCell(x, y, ReplaceCellText(Cells(x, y), SearchStr, ReplaceStr, opts));
          ++Count;
        }
      }
      // Without soReplaceAll, the first match ends the walk. It becomes the selection and the
      // StartCell for a following find.
      if (!(opts & soReplaceAll)) {
        SetSelection(TGridRect{x, y, x, y});
        FGrid.MakeVisible(x, y);
        FSearchRange.StartCell = TGridCoord{x, y};
        return true;
      }
    }
  }
  // Clearing FSearchText makes the next call treat the same text as new, which drops soFindNext.
  if (!found) FSearchText.clear();
  if (replacing) {
    // Replacements are not undoable: the end of a walk that replaced something ends the undo.
    if (Count > 0) FreeUndo();
    // Only a replace-all walk, or a replacing walk that found nothing, gets here. Prompts may have
    // moved the selection and scroll, so both are put back.
    SetSelection(oldSel);
    FGrid.SetTopRow(oldTop);
    FGrid.SetLeftCol(oldLeft);
  }
  return found;
}
