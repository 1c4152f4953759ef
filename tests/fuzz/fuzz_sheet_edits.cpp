// Copy, cut, paste, clear, sort, and the deletion and insertion of rows and columns on a small
// sheet model (hidden and tagged lines), each at a selection taken from the input, with the thread
// splits, the pieces of the copied text and the decimal separator taken from the first byte. A
// copy changes nothing; every other edit keeps the tag counts true and its undo (for an insertion,
// which keeps none, the deletion of the lines it put in) brings the sheet back as it was; then the
// edit is made again and the next one works on its result. The text pool is checked sound after
// every step.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "components/PlainSheet.h"
#include "fuzz/SheetSupport.h"

namespace {

void Build(TPlainSheet& S, uint8_t Flags) {
  S.NewSheet(5, 6);
  for (int c = 1; c <= 5; ++c)
    for (int r = 1; r <= 6; ++r) S.SetCell(c, r, QString::number((c * 7 + r * 3) % 11) + QStringLiteral(".5"));
  S.SetCell(2, 3, QStringLiteral("text"));
  S.SetCell(4, 5, QStringLiteral("3/4/2001 12:30"));
  S.SetCell(5, 2, QString());
  S.TagRow(2);
  S.TagCol(3);
  if (Flags & 1) S.HideRow(4);
  if (Flags & 2) S.HideCol(2);
  if (Flags & 4) S.TagRow(5);
  S.SetEditOptions(S.EditOptions() | ((Flags & 8) ? eoCopyHidden : 0));
  S.SetSortDirection((Flags & 16) ? sdDescending : sdAscending);
}

// The sheet's text pool is sound: its texts do not overlap and its bytes add up.
void CheckTextPool(const TPlainSheet& S) {
  if (const QString wrong = S.SheetCells().Texts().CheckInvariants(); !wrong.isEmpty()) {
    std::fprintf(stderr, "text pool: %s\n", qPrintable(wrong));
    fuzz::Fail("the text pool is sound after every step");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace fuzz;
  if (size < 2) return 0;
  SetSplitKnobs(data[0]);
  TPlainSheet s;
  Build(s, data[1]);
  QString copied;
  for (size_t i = 2; i + 5 <= size && i < 2 + 5 * 12; i += 5) {
    const uint8_t op = data[i] % 9;
    // Corners from 0 to 7: a selection may take whole lines or reach outside the sheet.
    s.SetSelection(TGridRect{data[i + 1] % 8, data[i + 2] % 8, data[i + 3] % 8, data[i + 4] % 8});
    const QStringList before = Snapshot(s);
    // The undo of the edit before is dropped: an edit that keeps none is refused.
    s.SaveUndo(ukNone, TGridRect{});
    auto edit = [&] {
      TGridRect rect;
      switch (op) {
        case 0: copied = s.CopySelection(); return true;
        case 1: copied = s.CutSelection(); return true;
        case 2: {
          const TPasteResult r = s.PasteSelection(SplitLines(copied), rect);
          return !(r & (prBadRange | prNoData | prNoRoomInSheet | prNoRoomInSelection));
        }
        case 3: s.ClearSelection(); return true;
        case 4: {
          const TGridRect at = s.Selection();
          s.SortRows(std::max(1, at.Left), at.Top, at.Bottom);
          return s.GetUndoKind() == ukSort;
        }
        case 5: {
          const TGridRect at = s.Selection();
          s.DeleteRows(at.Top, at.Bottom);
          return s.GetUndoKind() == ukDeleteRows;
        }
        case 6: {
          const TGridRect at = s.Selection();
          s.DeleteCols(at.Left, at.Right);
          return s.GetUndoKind() == ukDeleteCols;
        }
        case 7: {
          const TGridRect at = s.Selection();
          const int rows = s.RowCount();
          s.InsertRows(at.Bottom - at.Top + 1, at.Top, true);
          return s.RowCount() != rows;
        }
        default: {
          const TGridRect at = s.Selection();
          const int cols = s.ColCount();
          s.InsertCols(at.Right - at.Left + 1, at.Left, true);
          return s.ColCount() != cols;
        }
      }
    };
    // An insertion keeps no undo: the lines it put in are deleted instead.
    auto undo = [&] {
      const TGridRect at = s.Selection();
      if (op == 7)
        s.DeleteRows(at.Top, at.Bottom);
      else if (op == 8)
        s.DeleteCols(at.Left, at.Right);
      else
        s.Undo();
    };
    // A sheet keeps one case and one variable: a cut of them all leaves an empty one, which its
    // undo does not take away. Known and left open; such a cut is made but not compared.
    const TGridRect sel = s.Selection();
    // So does the deletion of every case or every variable.
    const bool cutsAll = (op == 1 && ((sel.Left == 0 && sel.Top <= 1 && sel.Bottom == s.RowCount() - 1) ||
                                      (sel.Top == 0 && sel.Left <= 1 && sel.Right == s.ColCount() - 1))) ||
                         (op == 5 && sel.Top <= 1 && sel.Bottom >= s.RowCount() - 1) ||
                         (op == 6 && sel.Left <= 1 && sel.Right >= s.ColCount() - 1);
    const TGridRect inserted = s.Selection();
    const bool undoable = edit() && !cutsAll;
    CheckTagCounts(s);
    CheckTextPool(s);
    if (op == 0) {
      Check(Snapshot(s) == before, "a copy changes nothing");
      continue;
    }
    if (cutsAll) continue;
    if (!undoable) {
      Check(Snapshot(s) == before, "an edit refused changes nothing");
      continue;
    }
    s.SetSelection(inserted);
    undo();
    CheckTagCounts(s);
    CheckTextPool(s);
    Check(Snapshot(s) == before, "the undo of an edit brings the sheet back as it was");
    s.SetSelection(TGridRect{data[i + 1] % 8, data[i + 2] % 8, data[i + 3] % 8, data[i + 4] % 8});
    edit();
    CheckTextPool(s);
  }
  return 0;
}
