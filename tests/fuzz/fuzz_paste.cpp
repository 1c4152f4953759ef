// PasteStrings of any text into a small sheet, at a place and with a selection taken from the
// first bytes, with or without undo. Nothing it pastes leaves the tag counts wrong.
#include <cstddef>
#include <cstdint>

#include "fuzz/SheetSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace fuzz;
  if (size < 5) return 0;
  App();
  TZVDataSheet s;
  s.NewSheet(4, 5);
  for (int c = 1; c <= 4; ++c)
    for (int r = 1; r <= 5; ++r) s.SetCell(c, r, QString::number(c * 10 + r));
  s.TagRow(2);
  s.TagCol(3);
  // Corners from -1 to 6, so that a rectangle may reach outside the sheet or be reversed.
  TGridRect rect{int(data[0] % 8) - 1, int(data[1] % 8) - 1, int(data[2] % 8) - 1, int(data[3] % 8) - 1};
  const bool undo = data[4] & 1;
  const QStringList lines = Lines(data + 5, size - 5);
  s.PasteStrings(lines, rect, undo);
  CheckTagCounts(s);
  return 0;
}
