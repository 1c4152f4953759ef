/*
 * Writes a page bitmap as a little-endian TIFF in one pass. The file holds the header, then the
 * values the entries point to (colormap, resolutions, bits per sample, software label), then the
 * pixel rows, and the directory last. Each writer works out every offset in advance from the sizes
 * of what comes before it. TTiffOut seeks back to patch the header's directory offset, so the
 * stream must be seekable.
 */
#include "graphs/Bmp2Tiff.h"

#include <QBuffer>
#include <QIODevice>
#include <QtEndian>
#include <vector>

#include "platform/TextCodec.h"

// An ASCII tag ends with its zero byte, within the 10 the layout gives the label.
const char TiffSoftwareLabel[11] = "Dezavu1.0";

namespace {

enum : quint16 { tShort = 3, tLong = 4, tRational = 5, tAscii = 2 };

class TTiffOut {
 public:
  explicit TTiffOut(QIODevice& S) : m_s(S) {}
  void U16(quint16 V) {
    char b[2];
    qToLittleEndian(V, b);
    m_s.write(b, 2);
  }
  void U32(quint32 V) {
    char b[4];
    qToLittleEndian(V, b);
    m_s.write(b, 4);
  }
  void Bytes(const char* P, qint64 N) { m_s.write(P, N); }
  // A RATIONAL is two LONGs, numerator first: 877 over 10 gives 87.7.
  void Rational(quint32 Num, quint32 Den) {
    U32(Num);
    U32(Den);
  }
  // One IFD entry; a SHORT value sits in the low two bytes of the value field.
  void Entry(quint16 Tag, quint16 Type, quint32 Count, quint32 Value) {
    U16(Tag);
    U16(Type);
    U32(Count);
    if (Type == tShort && Count == 1) {
      U16(static_cast<quint16>(Value));
      U16(0);
    } else {
      U32(Value);
    }
  }
  quint32 Pos() const { return static_cast<quint32>(m_s.pos()); }
  // The IFD's offset goes into the header once the IFD is written.
  void PatchIfdOffset(quint32 Ifd) {
    // Offset 4 is the header's first-directory field, holding the placeholder 8 until now; the
    // stream goes back to its end so later writes append.
    const qint64 end = m_s.pos();
    m_s.seek(4);
    U32(Ifd);
    m_s.seek(end);
  }

 private:
  QIODevice& m_s;
};

constexpr quint32 kResNum = 877, kResDen = 10;

// Layout: 8-byte header, colormap from offset 8, X and Y resolutions at base and base + 8, the
// 10-byte label at base + 16, the pixels at base + 26, then the directory.
void WritePalette(TTiffOut& T, const TBitmap& B) {
  const int bits = B.BitsPerPixel();
  const int n = 1 << bits;
  const QImage& img = B.Image();
  const int height = img.height();
  // At 4 bits a row is cut down to a multiple of 4 pixels, two to a byte.
  const int width = bits == 4 ? img.width() / 4 * 4 : img.width();
  const int rowBytes = bits == 4 ? width / 2 : width;
  const QList<QRgb> pal = B.Palette();

  T.U16(0x4949);
  T.U16(42);
  T.U32(8);
  // A TIFF colormap holds 16-bit values, so each 8-bit channel is shifted: 255 becomes 65280.
  for (int i = 0; i < n; ++i) T.U16(static_cast<quint16>(qRed(pal[i]) << 8));
  for (int i = 0; i < n; ++i) T.U16(static_cast<quint16>(qGreen(pal[i]) << 8));
  for (int i = 0; i < n; ++i) T.U16(static_cast<quint16>(qBlue(pal[i]) << 8));
  T.Rational(kResNum, kResDen);
  T.Rational(kResNum, kResDen);
  T.Bytes(TiffSoftwareLabel, 10);
  // The colormap takes 3 * n two-byte values: at 8 bits n is 256, so base is 1544 and the pixels
  // start at 1570.
  const quint32 base = 8 + 6 * n;
  std::vector<char> row(static_cast<size_t>(rowBytes));
  for (int y = 0; y < height; ++y) {
    const uchar* src = img.constScanLine(y);
    if (bits == 4) {
      // The image holds one index per byte; each pair is packed into one byte, left pixel in the
      // high nibble, so 200 pixels take 100 bytes.
      for (int x = 0; x < rowBytes; ++x)
        row[x] = static_cast<char>(((src[2 * x] & 0x0F) << 4) | (src[2 * x + 1] & 0x0F));
    } else {
      // Only width bytes are copied, dropping any padding at the end of a Qt scan line.
      std::copy(src, src + width, row.begin());
    }
    T.Bytes(row.data(), rowBytes);
  }
  const quint32 ifd = T.Pos();
  const quint32 pixelBytes = static_cast<quint32>(rowBytes) * static_cast<quint32>(height);
  // Fifteen entries in ascending tag order; RowsPerStrip equals the height, so all rows form one
  // strip.
  T.U16(15);
  T.Entry(254, tLong, 1, 0);
  T.Entry(256, tShort, 1, static_cast<quint32>(width));
  T.Entry(257, tShort, 1, static_cast<quint32>(height));
  T.Entry(258, tShort, 1, static_cast<quint32>(bits));
  T.Entry(259, tShort, 1, 1);
  T.Entry(262, tShort, 1, 3);
  T.Entry(273, tLong, 1, base + 26);
  T.Entry(277, tShort, 1, 1);
  T.Entry(278, tLong, 1, static_cast<quint32>(height));
  T.Entry(279, tLong, 1, pixelBytes);
  T.Entry(282, tRational, 1, base);
  T.Entry(283, tRational, 1, base + 8);
  T.Entry(296, tShort, 1, 2);
  T.Entry(305, tAscii, 10, base + 16);
  T.Entry(320, tShort, static_cast<quint32>(3 * n), 8);
  // A zero next-directory offset makes this the only directory.
  T.U32(0);
  T.PatchIfdOffset(ifd);
}

// The same order with fixed offsets: resolutions at 8 and 16, three SHORTs of 8 at 24, the label
// at 30, the pixels from 40.
void WriteRgb(TTiffOut& T, const TBitmap& B) {
  // A 5-5-5 bitmap goes out as 8 bits per sample like the others.
  const QImage img = B.Image().convertToFormat(QImage::Format_RGB888);
  const int width = img.width(), height = img.height();
  T.U16(0x4949);
  T.U16(42);
  T.U32(8);
  T.Rational(kResNum, kResDen);
  T.Rational(kResNum, kResDen);
  T.U16(8);
  T.U16(8);
  T.U16(8);
  T.Bytes(TiffSoftwareLabel, 10);
  for (int y = 0; y < height; ++y) T.Bytes(reinterpret_cast<const char*>(img.constScanLine(y)), 3 * width);
  const quint32 ifd = T.Pos();
  T.U16(15);
  T.Entry(254, tLong, 1, 0);
  T.Entry(256, tShort, 1, static_cast<quint32>(width));
  T.Entry(257, tShort, 1, static_cast<quint32>(height));
  // Three SHORTs need six bytes, more than the value field holds, so 24 here is their offset, not
  // a bit count.
  T.Entry(258, tShort, 3, 24);
  T.Entry(259, tShort, 1, 1);
  T.Entry(262, tShort, 1, 2);
  T.Entry(273, tLong, 1, 40);
  T.Entry(277, tShort, 1, 3);
  T.Entry(278, tLong, 1, static_cast<quint32>(height));
  T.Entry(279, tLong, 1, static_cast<quint32>(width) * static_cast<quint32>(height) * 3);
  T.Entry(282, tRational, 1, 8);
  T.Entry(283, tRational, 1, 16);
  T.Entry(284, tShort, 1, 1);
  T.Entry(296, tShort, 1, 2);
  T.Entry(305, tAscii, 10, 30);
  T.U32(0);
  T.PatchIfdOffset(ifd);
}

}  // namespace

void WriteTiffToStream(QIODevice& Stream, const TBitmap& Bitmap) {
  if (Bitmap.Empty()) return;
  TTiffOut out(Stream);
  switch (Bitmap.BitsPerPixel()) {
    case 4:
    case 8: WritePalette(out, Bitmap); break;
    case 16:
    case 24:
    case 32: WriteRgb(out, Bitmap); break;
    default: break;  // 1 bit: nothing
  }
}

bool WriteTiffToFile(const QString& FileName, const TBitmap& Bitmap, QString* Error) {
  // The TIFF is built in memory because its header is patched after the directory; the whole
  // buffer then goes to WriteFileAtomic, and it is empty when nothing was written.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadWrite);
  WriteTiffToStream(buffer, Bitmap);
  buffer.close();
  return WriteFileAtomic(FileName, bytes, Error);
}
