#pragma once
// The program's own TIFF writer: an uncompressed single-strip baseline TIFF of a page bitmap, in
// palette layout for 4- and 8-bit bitmaps and in RGB layout for 16-, 24- and 32-bit ones, at
// 87.7 pixels per inch. A 1-bit bitmap writes nothing.
#include <QString>

#include "platform/Bitmap.h"

class QIODevice;

// The 10 bytes of the Software tag, its terminating zero the last.
extern const char TiffSoftwareLabel[11];

// Creates (or empties) the file and writes the bitmap into it; false with Error set when the file
// cannot be written.
bool WriteTiffToFile(const QString& FileName, const TBitmap& Bitmap, QString* Error = nullptr);
// Writes at the stream's position 0 onwards; the stream must be seekable (the header's IFD offset is
// written last).
void WriteTiffToStream(QIODevice& Stream, const TBitmap& Bitmap);
