// LoadFromStrings on any text (tab or comma layout, tagged or not, with or without a names line),
// on the sheet model without a window. A refused text leaves the sheet as it was; a loaded one has
// true tag counts, and each of the four layouts it can be saved in reads back, without a missing or
// excess field, to a sheet that saves the same lines again.
#include <cstddef>
#include <cstdint>

#include "components/PlainSheet.h"
#include "fuzz/SheetSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace fuzz;
  if (size < 1) return 0;
  const bool header = data[0] & 1;
  const QStringList lines = Lines(data + 1, size - 1);

  TPlainSheet s;
  s.NewSheet(2, 2);
  s.SetCell(1, 1, QStringLiteral("before"));
  const QStringList before = Snapshot(s);
  TPasteResult r = 0;
  try {
    r = s.LoadFromStrings(lines, header);
  } catch (const ESheetTooLarge& e) {
    Check(!e.SheetEmptied() && Snapshot(s) == before, "a sheet too large is refused before it is touched");
    return 0;
  }
  if (r & (prNoData | prTooFewLines | prNoColumns | prBadRange)) {
    Check(Snapshot(s) == before, "a refused text leaves the sheet as it was");
    return 0;
  }
  CheckTagCounts(s);

  for (const TFileFormat f : {ffTSVTextOnly, ffTSVTextTag, ffCSVTextOnly, ffCSVTextTag}) {
    s.SetSaveFormat(f);
    QStringList saved;
    s.SaveToStrings(saved);
    TPlainSheet t;
    Check(t.LoadFromStrings(saved, true) == 0, "a saved sheet reads back without a warning");
    CheckTagCounts(t);
    t.SetSaveFormat(f);
    QStringList again;
    t.SaveToStrings(again);
    Check(again == saved, "a saved sheet read back saves the same lines");
  }
  return 0;
}
