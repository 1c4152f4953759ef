#pragma once
// A raster picture with a pixel format in bits per pixel, as the program makes them for export and
// the clipboard, and its Windows bitmap (".bmp") file in that same colour depth.
//
// Storage per depth: 1 bit a mono image, 4 and 8 bits an indexed image (4 bits: at most 16 palette
// entries, pixel values below 16), 16 bits 5-5-5 RGB, 24 bits packed RGB, 32 bits RGB with an
// unused fourth byte.
#include <QImage>
#include <QString>

class QIODevice;

class TBitmap {
 public:
  TBitmap() = default;
  // A bitmap of Width x Height pixels at Bits per pixel (1, 4, 8, 16, 24 or 32; others give 32),
  // filled white. Palette formats get a grey ramp until a palette is set.
  TBitmap(int Width, int Height, int Bits = 32);
  // Wraps an image; Bits 0 takes the image's own depth (an indexed image is 8 bits).
  explicit TBitmap(const QImage& Image, int Bits = 0);

  bool Empty() const { return m_image.isNull(); }
  int Width() const { return m_image.width(); }
  int Height() const { return m_image.height(); }
  int BitsPerPixel() const { return m_bits; }
  QImage& Image() { return m_image; }
  const QImage& Image() const { return m_image; }
  // The palette of a 4- or 8-bit bitmap, padded with black to 2^bits entries.
  QList<QRgb> Palette() const;

  // The Windows bitmap file: file header, info header, palette for up to 8 bits, rows bottom
  // first, each padded to 4 bytes.
  QByteArray BmpBytes() const;
  bool SaveToFile(const QString& FileName, QString* Error = nullptr) const;

 private:
  QImage m_image;
  int m_bits = 0;
};
