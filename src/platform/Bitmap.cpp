/*
 * Makes TBitmap images, normalising any requested depth to one of six supported ones, and writes
 * their .bmp bytes by hand. Header fields go little-endian at fixed offsets, then an optional
 * palette, then pixel rows converted from Qt's scan-line layout to the file's byte order.
 */
#include "platform/Bitmap.h"

#include <QtEndian>

#include "platform/TextCodec.h"

namespace {

int NormalBits(int Bits) {
  switch (Bits) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: return Bits;
    // Other depths, such as 2 or 15, fall back to 32.
    default: return 32;
  }
}

QImage::Format FormatOf(int Bits) {
  switch (Bits) {
    case 1: return QImage::Format_Mono;
    case 4:
    // A 4-bit bitmap is held as 8-bit indexed; BmpBytes packs it into nibbles.
    case 8: return QImage::Format_Indexed8;
    case 16: return QImage::Format_RGB555;
    case 24: return QImage::Format_RGB888;
    default: return QImage::Format_RGB32;
  }
}

void Put16(QByteArray& B, int At, quint16 V) { qToLittleEndian(V, B.data() + At); }
void Put32(QByteArray& B, int At, quint32 V) { qToLittleEndian(V, B.data() + At); }

}  // namespace

TBitmap::TBitmap(int Width, int Height, int Bits) : m_bits(NormalBits(Bits)) {
  if (Width <= 0 || Height <= 0) return;
  m_image = QImage(Width, Height, FormatOf(m_bits));
  if (m_image.isNull()) return;
  if (m_bits <= 8) {
    // Example for 4 bits: n is 16 and entry i is i*255/15, so entry 15 is white; filling with n-1
    // makes the picture white.
    const int n = 1 << m_bits;
    QList<QRgb> ramp;
    for (int i = 0; i < n; ++i) {
      const int v = n > 1 ? i * 255 / (n - 1) : 0;
      ramp << qRgb(v, v, v);
    }
    m_image.setColorTable(ramp);
    m_image.fill(n - 1);
  } else {
    m_image.fill(Qt::white);
  }
}

TBitmap::TBitmap(const QImage& Image, int Bits) : m_image(Image) {
  if (Bits == 0) Bits = Image.depth();
  m_bits = NormalBits(Bits);
  if (!m_image.isNull() && m_image.format() != FormatOf(m_bits)) m_image = m_image.convertToFormat(FormatOf(m_bits));
}

QList<QRgb> TBitmap::Palette() const {
  QList<QRgb> p;
  if (m_bits > 8) return p;
  p = m_image.colorTable();
  // Padding gives exactly 2^bits entries, so the palette count written to the file matches the
  // depth: 16 entries at 4 bits.
  p.resize(1 << m_bits, qRgb(0, 0, 0));
  return p;
}

QByteArray TBitmap::BmpBytes() const {
  if (Empty()) return {};
  const int w = Width(), h = Height();
  // Each row is padded to 4 bytes: width 10 at 24 bits gives (240+31)/32*4 = 32 bytes.
  const int stride = ((w * m_bits + 31) / 32) * 4;
  const QList<QRgb> palette = Palette();
  // A 14-byte file header and a 40-byte info header, then 4 bytes per palette entry.
  const int offBits = 14 + 40 + 4 * static_cast<int>(palette.size());
  QByteArray out(offBits + stride * h, '\0');
  out[0] = 'B';
  out[1] = 'M';
  Put32(out, 2, static_cast<quint32>(out.size()));
  Put32(out, 10, static_cast<quint32>(offBits));
  Put32(out, 14, 40);
  Put32(out, 18, static_cast<quint32>(w));
  Put32(out, 22, static_cast<quint32>(h));
  Put16(out, 26, 1);
  Put16(out, 28, static_cast<quint16>(m_bits));
  Put32(out, 30, 0);  // BI_RGB
  Put32(out, 34, static_cast<quint32>(stride * h));
  // 96 dpi in pixels per metre.
  Put32(out, 38, 3780);
  Put32(out, 42, 3780);
  Put32(out, 46, static_cast<quint32>(palette.size()));
  for (int i = 0; i < palette.size(); ++i) {
    // Entries are stored blue, green, red; the fourth byte stays zero.
    char* q = out.data() + 54 + 4 * i;
    q[0] = static_cast<char>(qBlue(palette[i]));
    q[1] = static_cast<char>(qGreen(palette[i]));
    q[2] = static_cast<char>(qRed(palette[i]));
  }
  for (int y = 0; y < h; ++y) {
    const uchar* src = m_image.constScanLine(y);
    // A positive height means the file stores the bottom row first, so image row y goes to file
    // row h-1-y.
    auto* dst = reinterpret_cast<uchar*>(out.data() + offBits + (h - 1 - y) * stride);
    switch (m_bits) {
      case 1:
        std::copy(src, src + (w + 7) / 8, dst);
        break;
      case 4:
        // The buffer starts zeroed, so OR places even x in the high nibble and odd x in the low
        // one; higher bits of a value are masked off.
        for (int x = 0; x < w; ++x) dst[x / 2] |= static_cast<uchar>((src[x] & 0x0F) << ((x % 2) ? 0 : 4));
        break;
      case 8:
        std::copy(src, src + w, dst);
        break;
      case 16:
        // RGB555 pixels are stored as little-endian words already.
        std::copy(src, src + 2 * w, dst);
        break;
      case 24:
        for (int x = 0; x < w; ++x) {
          // The file stores blue, green, red, while Qt's RGB888 is red, green, blue.
          dst[3 * x] = src[3 * x + 2];
          dst[3 * x + 1] = src[3 * x + 1];
          dst[3 * x + 2] = src[3 * x];
        }
        break;
      default: {
        const auto* px = reinterpret_cast<const QRgb*>(src);
        for (int x = 0; x < w; ++x) {
          dst[4 * x] = static_cast<uchar>(qBlue(px[x]));
          dst[4 * x + 1] = static_cast<uchar>(qGreen(px[x]));
          dst[4 * x + 2] = static_cast<uchar>(qRed(px[x]));
        }
        break;
      }
    }
  }
  return out;
}

bool TBitmap::SaveToFile(const QString& FileName, QString* Error) const {
  return WriteFileAtomic(FileName, BmpBytes(), Error);
}
