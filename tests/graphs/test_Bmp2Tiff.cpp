// The TIFF writer's bytes, checked field by field, and its pixels read back by a small reader.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QProcess>
#include <QStandardPaths>
#include <QImageReader>
#include <QtEndian>
#include <map>

#include "common/TestEnv.h"
#include "graphs/Bmp2Tiff.h"

namespace {

// Reads little-endian values, as the "II" byte order at the start of every file here requires; At
// is a byte offset and must leave room for the value within B.
quint16 U16(const QByteArray& B, qsizetype At) { return qFromLittleEndian<quint16>(B.constData() + At); }
quint32 U32(const QByteArray& B, qsizetype At) { return qFromLittleEndian<quint32>(B.constData() + At); }

// Gives the bytes WriteTiffToStream writes for B, by running it on a QBuffer that holds an
// in-memory array.
QByteArray Tiff(const TBitmap& B) {
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::ReadWrite);
  WriteTiffToStream(buf, B);
  return bytes;
}

// One 12-byte IFD entry after its tag: a field type, a count, and either the value itself or the
// offset of the values.
struct TEntry {
  quint16 Type;
  quint32 Count;
  quint32 Value;
};

// Tag order and entries of the one IFD.
std::vector<std::pair<quint16, TEntry>> Ifd(const QByteArray& B) {
  std::vector<std::pair<quint16, TEntry>> out;
  // The IFD offset is the word at byte 4, and the IFD begins with a 16-bit entry count.
  const quint32 at = U32(B, 4);
  const int n = U16(B, at);
  for (int i = 0; i < n; ++i) {
    const qsizetype e = at + 2 + 12 * i;
    out.push_back({U16(B, e), TEntry{U16(B, e + 2), U32(B, e + 4), U32(B, e + 8)}});
  }
  // The next-IFD word must be zero, and the file must end right after it: 2 + 12 per entry + 4
  // bytes, so 186 for 15 entries.
  EXPECT_EQ(U32(B, at + 2 + 12 * n), 0u);
  EXPECT_EQ(at + 2 + 12 * n + 4, quint32(B.size()));
  return out;
}

// Pixels of a baseline palette or RGB TIFF as the tags describe them.
QImage ReadTiff(const QByteArray& B) {
  std::map<quint16, TEntry> tags;
  for (const auto& [tag, e] : Ifd(B)) tags[tag] = e;
  // Tags 256 and 257 are width and height, and 273 is the offset of the single strip.
  const int w = static_cast<int>(tags[256].Value), h = static_cast<int>(tags[257].Value);
  const quint32 strip = tags[273].Value;
  QImage img(w, h, QImage::Format_RGB32);
  // Photometric 2 means RGB at three bytes a pixel; any other value is read as a palette.
  if (tags[262].Value == 2) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const qsizetype p = strip + (qsizetype(y) * w + x) * 3;
        img.setPixel(x, y, qRgb(uchar(B[p]), uchar(B[p + 1]), uchar(B[p + 2])));
      }
  } else {
    const int bits = static_cast<int>(tags[258].Value);
    const int n = 1 << bits;
    const quint32 map = tags[320].Value;
    // A 4-bit row takes w / 2 bytes, so the writer is relied on to give an even width.
    const int row = bits == 4 ? w / 2 : w;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uchar byte = uchar(B[strip + qsizetype(y) * row + (bits == 4 ? x / 2 : x)]);
        const int i = bits == 4 ? (x % 2 ? byte & 0x0F : byte >> 4) : byte;
        // The colour map holds n reds, then n greens, then n blues; the high byte of each 16-bit
        // entry is the component.
        img.setPixel(x, y, qRgb(U16(B, map + 2 * i) >> 8, U16(B, map + 2 * (n + i)) >> 8,
                                U16(B, map + 2 * (2 * n + i)) >> 8));
      }
  }
  return img;
}

// Entry i has red i, green 255 - i and blue (7i) & 0xFF, and pixel (x, y) takes index (x + 3y) mod
// 2^Bits, so rows shift by three.
TBitmap PaletteBitmap(int W, int H, int Bits) {
  TBitmap b(W, H, Bits);
  QList<QRgb> pal;
  for (int i = 0; i < (1 << Bits); ++i) pal << qRgb(i, 255 - i, (i * 7) & 0xFF);
  b.Image().setColorTable(pal);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) b.Image().setPixel(x, y, (x + 3 * y) % (1 << Bits));
  return b;
}

}  // namespace

TEST(Bmp2Tiff, EightBitPaletteLayout) {
  const int W = 5, H = 3;
  const QByteArray t = Tiff(PaletteBitmap(W, H, 8));
  // Header 8, colour map 768 shorts (1536 bytes), two rationals of 8 bytes, 10 Software bytes, the
  // pixels, then a 186-byte IFD.
  ASSERT_EQ(t.size(), 8 + 1536 + 8 + 8 + 10 + W * H + 186);
  EXPECT_EQ(t.left(4), QByteArray("II\x2A\x00", 4));
  EXPECT_EQ(U32(t, 4), quint32(1570 + W * H));
  // ColorMap: reds, greens, blues, component in the high byte.
  EXPECT_EQ(U16(t, 8 + 2 * 7), 7 << 8);
  // Entry 7 has green 255 - 7 = 248 and blue 7 × 7 = 49.
  EXPECT_EQ(U16(t, 8 + 512 + 2 * 7), 248 << 8);
  EXPECT_EQ(U16(t, 8 + 1024 + 2 * 7), 49 << 8);
  // The XResolution rational starts at 8 + 1536 = 1544, and YResolution follows at 1552.
  EXPECT_EQ(U32(t, 1544), 877u);
  EXPECT_EQ(U32(t, 1548), 10u);
  EXPECT_EQ(U32(t, 1552), 877u);
  EXPECT_EQ(t.mid(1560, 10), QByteArray(TiffSoftwareLabel, 10));
  EXPECT_EQ(t[1569], '\0');  // an ASCII value ends with its zero
  // Row 1 starts at index 1570 + W.
  EXPECT_EQ(uchar(t[1570 + W]), 3);  // second row starts with (0 + 3) % 256

  // The IFD lists all 15 tags in ascending order; the offsets match the layout checked above.
  const std::vector<std::tuple<quint16, quint16, quint32, quint32>> want = {
      {254, 4, 1, 0},   {256, 3, 1, W},          {257, 3, 1, H},    {258, 3, 1, 8},     {259, 3, 1, 1},
      {262, 3, 1, 3},   {273, 4, 1, 1570},       {277, 3, 1, 1},    {278, 4, 1, H},     {279, 4, 1, W * H},
      {282, 5, 1, 1544}, {283, 5, 1, 1552},      {296, 3, 1, 2},    {305, 2, 10, 1560}, {320, 3, 768, 8}};
  const auto ifd = Ifd(t);
  ASSERT_EQ(ifd.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    const auto& [tag, type, count, value] = want[i];
    EXPECT_EQ(ifd[i].first, tag);
    EXPECT_EQ(ifd[i].second.Type, type) << tag;
    EXPECT_EQ(ifd[i].second.Count, count) << tag;
    EXPECT_EQ(ifd[i].second.Value, value) << tag;
  }
}

TEST(Bmp2Tiff, FourBitPaletteCutsTheWidthToFour) {
  const TBitmap b = PaletteBitmap(1001, 2, 4);
  const QByteArray t = Tiff(b);
  // An odd width loses its last column, giving 1000 pixels and 500 bytes a row; the 16-entry map
  // takes 48 shorts (96 bytes), so the strip starts at 8 + 96 + 8 + 8 + 10 = 130.
  ASSERT_EQ(t.size(), 8 + 96 + 8 + 8 + 10 + 2 * 500 + 186);
  std::map<quint16, TEntry> tags;
  for (const auto& [tag, e] : Ifd(t)) tags[tag] = e;
  EXPECT_EQ(tags[256].Value, 1000u);
  EXPECT_EQ(tags[258].Value, 4u);
  EXPECT_EQ(tags[273].Value, 130u);
  EXPECT_EQ(tags[279].Value, 1000u);
  EXPECT_EQ(tags[320].Count, 48u);
  // Pixel 0 has index 0 and pixel 1 has index 1.
  EXPECT_EQ(uchar(t[130]), 0x01);  // pixels 0 and 1, the left one in the high nibble
  const QImage back = ReadTiff(t);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 1000; ++x) ASSERT_EQ(back.pixel(x, y), b.Image().pixel(x, y)) << x << "," << y;
}

TEST(Bmp2Tiff, RgbLayoutForTrueColourDepths) {
  const int W = 7, H = 4;
  for (int bits : {16, 24, 32}) {
    SCOPED_TRACE(bits);
    TBitmap b(W, H, bits);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) b.Image().setPixelColor(x, y, QColor(x * 32, y * 64, 200 - x * 8));
    const QByteArray t = Tiff(b);
    // With no colour map, 8 + 8 + 8 + 6 (three BitsPerSample shorts) + 10 = 40 bytes come before
    // the pixels; every depth is written as three bytes a pixel.
    ASSERT_EQ(t.size(), 40 + 3 * W * H + 186);
    EXPECT_EQ(U32(t, 4), quint32(40 + 3 * W * H));
    EXPECT_EQ(U32(t, 8), 877u);
    // YResolution's denominator is the word at 20, since that rational starts at 16.
    EXPECT_EQ(U32(t, 20), 10u);
    EXPECT_EQ(U16(t, 24), 8);
    EXPECT_EQ(U16(t, 28), 8);
    EXPECT_EQ(t.mid(30, 10), QByteArray(TiffSoftwareLabel, 10));
    // The Software text fills bytes 30 to 39, and pixel (1, 0) starts at byte 43.
    EXPECT_EQ(t[39], '\0');
    const QColor first = b.Image().pixelColor(1, 0);
    EXPECT_EQ(uchar(t[43]), first.red());  // red, green, blue
    EXPECT_EQ(uchar(t[45]), first.blue());
    std::vector<quint16> order;
    for (const auto& [tag, e] : Ifd(t)) order.push_back(tag);
    EXPECT_EQ(order, (std::vector<quint16>{254, 256, 257, 258, 259, 262, 273, 277, 278, 279, 282, 283, 284, 296, 305}));
    std::map<quint16, TEntry> tags;
    for (const auto& [tag, e] : Ifd(t)) tags[tag] = e;
    EXPECT_EQ(tags[258].Count, 3u);
    EXPECT_EQ(tags[258].Value, 24u);
    EXPECT_EQ(tags[262].Value, 2u);
    EXPECT_EQ(tags[277].Value, 3u);
    EXPECT_EQ(tags[279].Value, quint32(3 * W * H));
    // Software's offset is 30, while the 24-bit samples take three shorts at 24.
    EXPECT_EQ(tags[305].Value, 30u);
    const QImage back = ReadTiff(t);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) ASSERT_EQ(back.pixel(x, y), b.Image().pixel(x, y)) << x << "," << y;
    // Qt's own TIFF plugin, when present, must decode the same pixels as the small reader.
    if (QImageReader::supportedImageFormats().contains("tiff")) {
      QBuffer buf;
      buf.setData(t);
      const QImage qt = QImageReader(&buf, "tiff").read();
      ASSERT_FALSE(qt.isNull());
      EXPECT_EQ(qt.convertToFormat(QImage::Format_RGB32), back);
    }
  }
}

TEST(Bmp2Tiff, OneBitOrEmptyBitmapLeavesAnEmptyFile) {
  const QString name = testenv::WorkDir() + QStringLiteral("/one.tif");
  ASSERT_TRUE(testenv::WriteBytes(name, "old content"));
  // The call still reports success, but a 1-bit bitmap leaves the file with no bytes, and the old
  // content is gone.
  EXPECT_TRUE(WriteTiffToFile(name, TBitmap(9, 9, 1)));
  EXPECT_TRUE(testenv::ReadBytes(name).isEmpty());
  EXPECT_TRUE(Tiff(TBitmap()).isEmpty());
}

// libtiff's own reader takes every layout without a warning and finds the Software text whole.
TEST(Bmp2Tiff, AnIndependentReaderTakesTheFilesWithoutWarnings) {
  const QString tiffinfo = QStandardPaths::findExecutable(QStringLiteral("tiffinfo"));
  // The test is skipped, not failed, when no tiffinfo is on the path.
  if (tiffinfo.isEmpty()) GTEST_SKIP() << "tiffinfo (libtiff-tools) is not installed";
  for (int bits : {4, 8, 24, 32}) {
    SCOPED_TRACE(bits);
    const QString name = testenv::WorkDir() + QStringLiteral("/read%1.tif").arg(bits);
    // Depths of 8 bits or fewer take a palette bitmap, so a colour map is written.
    ASSERT_TRUE(WriteTiffToFile(name, bits <= 8 ? PaletteBitmap(12, 5, bits) : TBitmap(12, 5, bits)));
    QProcess p;
    p.start(tiffinfo, {name});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString out = QString::fromLatin1(p.readAllStandardOutput());
    const QString err = QString::fromLatin1(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 0);
    // Any text on standard error counts as a warning from libtiff.
    EXPECT_EQ(err, QString());
    EXPECT_TRUE(out.contains(QStringLiteral("Software: Dezavu1.0\n"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Image Width: 12 Image Length: 5"))) << out.toStdString();
  }
}
