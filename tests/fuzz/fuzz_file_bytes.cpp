// A data file read from disk and the same bytes read from memory, block by block, with the block
// size, the thread splits and the decimal separator taken from the first bytes: both give the same
// header lines and the same sheet (or the same refusal), and a load that is refused leaves the
// sheet as it was.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "components/PlainSheet.h"
#include "fuzz/SheetSupport.h"

namespace {

// The sheet, header lines and result of a load from Source, or the reason it was refused.
QStringList LoadedState(const std::shared_ptr<const TByteSource>& Source, qsizetype Block, bool Header) {
  TPlainSheet s;
  s.NewSheet(2, 2);
  s.SetCell(1, 1, QStringLiteral("before"));
  const QStringList before = fuzz::Snapshot(s);
  try {
    const TSheetBytes text(Source, Block);
    const TPasteResult r = s.LoadFromBytes(text, Header);
    if (r & (prNoData | prTooFewLines | prNoColumns))
      fuzz::Check(fuzz::Snapshot(s) == before, "a refused text leaves the sheet as it was");
    fuzz::CheckTagCounts(s);
    return fuzz::Snapshot(s) << text.OtherLines() << QString::number(r);
  } catch (const ESheetTooLarge& e) {
    fuzz::Check(fuzz::Snapshot(s) == before, "a sheet too large is refused before it is touched");
    return {e.Reason()};
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace fuzz;
  if (size < 2) return 0;
  App();
  SetSplitKnobs(data[0]);
  const qsizetype block = 1 + (data[1] & 0x3F);
  const bool header = data[1] & 0x40;
  const QString path = Path(QStringLiteral("bytes.vxp"));
  WriteFile(path, data + 2, size - 2);
  QString error;
  const std::shared_ptr<const TByteSource> file = OpenFileBytes(path, &error);
  Check(file != nullptr, "a file just written opens");
  const auto memory =
      std::make_shared<TMemoryBytes>(QByteArray(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2)));
  Check(LoadedState(file, block, header) == LoadedState(memory, block, header),
        "a file read from disk loads as its bytes from memory do");
  return 0;
}
