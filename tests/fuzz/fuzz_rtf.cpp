// The RTF reader on any bytes. What it reads, written as RTF and read again, writes the same RTF.
#include <QTextDocument>
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "platform/Rtf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace fuzz;
  App();
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QTextDocument doc;
  Check(ReadRtf(bytes, doc, 96), "input under the size cap is read");
  const QByteArray first = WriteRtf(doc, 96, Qt::black);
  QTextDocument back;
  Check(ReadRtf(first, back, 96), "written RTF is read");
  Check(WriteRtf(back, 96, Qt::black) == first, "written RTF read again writes the same RTF");
  return 0;
}
