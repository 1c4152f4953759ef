// LoadFromStrings on any text (tab or comma layout, tagged or not, with or without a names line),
// on the sheet model without a window, with the thread splits lowered and a decimal point or
// comma as the first byte says. A refused text leaves the sheet as it was; a loaded one has
// true tag counts, and each of the four layouts it can be saved in reads back, without a missing or
// excess field, to a sheet that saves the same lines again; the save's own writer gives those lines
// as the file's bytes, whatever its pieces and threads. The same text as a file's bytes,
// loaded straight from them, gives the sheet its lines give once the reader's own lines are out:
// its lines as sheet text splits them (comma records whose quoted fields hold line breaks whole),
// after a byte-order mark at its start.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "components/PlainSheet.h"
#include "components/SheetWriter.h"
#include "fuzz/SheetSupport.h"

namespace {

// The sheet and result of a load, or the reason it was refused as too large.
template <class F>
QStringList LoadedState(F&& Load) {
  TPlainSheet s;
  s.NewSheet(2, 2);
  try {
    const TPasteResult r = Load(s);
    return fuzz::Snapshot(s) << QString::number(r);
  } catch (const ESheetTooLarge& e) {
    return {e.Reason()};
  }
}

// The topmost line of each header kind among Lines, by slot.
QStringList TopHeaderLines(const QStringList& Lines) {
  QStringList top(HeaderSlotCount);
  std::vector<bool> seen(HeaderSlotCount);
  for (const QString& l : Lines) {
    const int k = HeaderLineSlot(QStringView(l).utf16(), l.size());
    if (k >= 0 && !seen[size_t(k)]) {
      top[k] = l;
      seen[size_t(k)] = true;
    }
  }
  return top;
}

void CheckBytesLoad(const QByteArray& Bytes, bool Header) {
  const qsizetype mark = Utf8BomSize(Bytes.constData(), Bytes.size());
  QStringList grid, own;
  for (const QString& l : SplitSheetText(DecodeWin1252(Bytes.constData() + mark, Bytes.size() - mark)))
    if (!l.isEmpty()) (l.startsWith(QLatin1Char(';')) ? own : grid) << l;
  // Blocks of a few bytes: lines and line ends cut at every place.
  const TSheetBytes text(std::make_shared<TMemoryBytes>(Bytes), 7);
  fuzz::Check(TopHeaderLines(text.OtherLines()) == TopHeaderLines(own),
              "the bytes give the topmost header line of each kind");
  for (const QString& l : text.OtherLines())
    fuzz::Check(HeaderLineSlot(QStringView(l).utf16(), l.size()) >= 0, "the bytes keep header lines only");
  fuzz::Check(LoadedState([&](TPlainSheet& s) { return s.LoadFromStrings(grid, Header); }) ==
                  LoadedState([&](TPlainSheet& s) { return s.LoadFromBytes(text, Header); }),
              "the bytes load as their lines do");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace fuzz;
  if (size < 1) return 0;
  const bool header = data[0] & 1;
  // The same byte lowers the thread splits and picks the decimal separator.
  SetSplitKnobs(data[0]);
  const QStringList lines = Lines(data + 1, size - 1);
  CheckBytesLoad(QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)), header);

  TPlainSheet s;
  s.NewSheet(2, 2);
  s.SetCell(1, 1, QStringLiteral("before"));
  const QStringList before = Snapshot(s);
  TPasteResult r = 0;
  try {
    r = s.LoadFromStrings(lines, header);
  } catch (const ESheetTooLarge& e) {
    Check(Snapshot(s) == before, "a sheet too large is refused before it is touched");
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
    QByteArray lineBytes;
    for (const QString& l : saved) lineBytes += EncodeWin1252(l) + "\r\n";
    TBytesSink sink;
    Check(WriteSheetText(s, f, sink) && sink.Bytes == lineBytes, "the file's bytes are the saved lines");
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
