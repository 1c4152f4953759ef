// PasteStrings of any text into a small sheet model (a hidden case and variable, a tagged case and
// variable), at a place and with a selection taken from the first bytes, with or without undo, and
// the decimal separator and thread splits the fifth byte picks.
// The tag counts stay true, no cell outside the area the paste reports as written changes (none
// at all when it is refused), and with undo the sheet comes back as it was.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "components/PlainSheet.h"
#include "fuzz/SheetSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace fuzz;
  if (size < 5) return 0;
  SetSplitKnobs(data[4]);
  TPlainSheet s;
  s.NewSheet(4, 5);
  for (int c = 1; c <= 4; ++c)
    for (int r = 1; r <= 5; ++r) s.SetCell(c, r, QString::number(c * 10 + r) + QStringLiteral(".25"));
  s.SetCell(2, 3, QStringLiteral("text"));
  s.SetCell(4, 5, QStringLiteral("3/4/2001 12:30"));
  s.TagRow(2);
  s.TagCol(3);
  s.HideRow(4);
  s.HideCol(2);
  const QStringList before = Snapshot(s);
  std::vector<QString> cells;
  std::vector<bool> hidden;
  for (int r = 0; r < s.RowCount(); ++r) {
    hidden.push_back(s.IsRowHidden(r));
    for (int c = 0; c < s.ColCount(); ++c) cells.push_back(CellState(s, c, r));
  }

  // Corners from -1 to 6, so that a rectangle may reach outside the sheet or be reversed.
  TGridRect rect{int(data[0] % 8) - 1, int(data[1] % 8) - 1, int(data[2] % 8) - 1, int(data[3] % 8) - 1};
  const bool undo = data[4] & 1;
  const QStringList lines = Lines(data + 5, size - 5);
  const TPasteResult res = s.PasteStrings(lines, rect, undo);
  CheckTagCounts(s);

  const bool refused = res & (prBadRange | prNoData | prNoRoomInSheet | prNoRoomInSelection);
  const QStringList after = Snapshot(s);
  Check(after.first() == before.first() && after.last() == before.last(),
        "a paste keeps the sheet's size and its hidden variables");
  size_t k = 0;
  for (int r = 0; r < s.RowCount(); ++r) {
    Check(s.IsRowHidden(r) == hidden[size_t(r)], "a paste keeps the hidden cases");
    for (int c = 0; c < s.ColCount(); ++c, ++k) {
      const bool written = !refused && c >= rect.Left && c <= rect.Right && r >= rect.Top && r <= rect.Bottom;
      if (!written) Check(CellState(s, c, r) == cells[k], "no cell outside the pasted area changes");
    }
  }
  if (undo) {
    s.Undo();
    Check(Snapshot(s) == before, "undoing a paste brings the sheet back as it was");
    CheckTagCounts(s);
  }
  return 0;
}
