// The metafile writers read back by small independent readers, and the bitmap file read back by
// Qt's own reader.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>
#include <map>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Metafile.h"

namespace {

quint16 U16(const QByteArray& B, qsizetype At) { return qFromLittleEndian<quint16>(B.constData() + At); }
qint16 I16(const QByteArray& B, qsizetype At) { return qFromLittleEndian<qint16>(B.constData() + At); }
quint32 U32(const QByteArray& B, qsizetype At) { return qFromLittleEndian<quint32>(B.constData() + At); }
qint32 I32(const QByteArray& B, qsizetype At) { return qFromLittleEndian<qint32>(B.constData() + At); }

struct TEmfRecord {
  quint32 Type;
  qsizetype At;
  quint32 Size;
};

// Walks the records; fails the test on any record that does not fit the file.
std::vector<TEmfRecord> ReadEmf(const QByteArray& B) {
  std::vector<TEmfRecord> out;
  qsizetype at = 0;
  while (at + 8 <= B.size()) {
    const quint32 type = U32(B, at), size = U32(B, at + 4);
    EXPECT_GE(size, 8u);
    EXPECT_EQ(size % 4, 0u);
    EXPECT_LE(at + size, B.size());
    if (size < 8 || at + size > B.size()) break;
    out.push_back({type, at, size});
    at += size;
    if (type == 14) break;
  }
  EXPECT_EQ(at, B.size());
  return out;
}

struct TWmfRecord {
  quint16 Function;
  qsizetype At;
  quint32 Words;
};

std::vector<TWmfRecord> ReadWmf(const QByteArray& B, qsizetype From) {
  std::vector<TWmfRecord> out;
  qsizetype at = From;
  while (at + 6 <= B.size()) {
    const quint32 words = U32(B, at);
    const quint16 fn = U16(B, at + 4);
    EXPECT_GE(words, 3u);
    EXPECT_LE(at + 2 * qsizetype(words), B.size());
    if (words < 3 || at + 2 * qsizetype(words) > B.size()) break;
    out.push_back({fn, at, words});
    at += 2 * words;
    if (fn == 0) break;
  }
  EXPECT_EQ(at, B.size());
  return out;
}

void DrawSample(TCanvas& C) {
  C.Pen() = TPen{clRed, 3, psSolid};
  C.MoveTo(10, 20);
  C.LineTo(110, 20);
  C.Pen() = TPen{clBlue, 1, psDot};
  const std::vector<TPoint> line{{0, 0}, {50, 60}, {70, 10}};
  C.Polyline(line);
  C.Brush() = TBrush{clLime, bsSolid};
  const std::vector<TPoint> tri{{5, 5}, {40, 5}, {20, 30}};
  C.Polygon(tri);
  C.Brush().Style = bsClear;
  C.Ellipse(30, 30, 60, 50);
  C.Rectangle(1, 2, 3, 4);
  C.Brush() = TBrush{clYellow, bsSolid};
  C.FillRect(TRect{0, 0, 10, 10});
  C.Font().Name = QStringLiteral("Arial");
  C.Font().Color = clGreen;
  C.Font().Height = -12;
  C.Brush().Style = bsClear;
  C.TextOut(7, 8, QStringLiteral("Ab\u00BB"));
}

}  // namespace

TEST(Metafile, EnhancedMetafileParsesWithHeaderDescriptionAndDrawing) {
  TMetafile m(200, 100, 96);
  m.SetDescription(QStringLiteral("Maker"), QStringLiteral("Plot from data in: a.vxp"));
  DrawSample(m.Canvas());
  const QByteArray b = m.EmfBytes();
  const auto recs = ReadEmf(b);
  ASSERT_GE(recs.size(), 3u);
  EXPECT_EQ(recs.front().Type, 1u);
  EXPECT_EQ(recs.back().Type, 14u);
  EXPECT_EQ(recs.back().Size, 20u);
  EXPECT_EQ(U32(b, b.size() - 4), 20u);  // the end record's size, readable from the file's end
  EXPECT_EQ(U32(b, 40), 0x464D4520u);
  EXPECT_EQ(U32(b, 48), quint32(b.size()));
  EXPECT_EQ(U32(b, 52), quint32(recs.size()));
  EXPECT_EQ(I32(b, 8 + 8), 199);  // bounds right, inclusive
  EXPECT_EQ(I32(b, 8 + 12), 99);
  const quint32 nDesc = U32(b, 60), offDesc = U32(b, 64);
  QString desc;
  for (quint32 i = 0; i < nDesc; ++i) desc += QChar(U16(b, offDesc + 2 * i));
  EXPECT_EQ(desc, QStringLiteral("Maker") + QChar(0) + QStringLiteral("Plot from data in: a.vxp") + QChar(0) + QChar(0));

  std::map<quint32, int> count;
  quint32 maxHandle = 0;
  for (const auto& r : recs) {
    ++count[r.Type];
    if (r.Type == 38 || r.Type == 39 || r.Type == 82) maxHandle = std::max(maxHandle, U32(b, r.At + 8));
    if (r.Type == 37 || r.Type == 40) {
      const quint32 h = U32(b, r.At + 8);
      EXPECT_TRUE(h & 0x80000000u || h < U16(b, 56)) << h;
    }
  }
  EXPECT_LT(maxHandle, U16(b, 56));
  EXPECT_EQ(count[27], 1);  // move to
  EXPECT_EQ(count[54], 1);  // line to
  EXPECT_EQ(count[4], 1);   // polyline
  EXPECT_EQ(count[3], 1);   // polygon
  EXPECT_EQ(count[42], 1);  // ellipse
  EXPECT_EQ(count[43], 2);  // rectangle, fill
  EXPECT_EQ(count[84], 1);  // text
  EXPECT_EQ(count[38], 2);  // pens: red, blue dotted (no pen is a stock object)
  EXPECT_EQ(count[39], 2);  // brushes: lime, yellow (no brush is a stock object)
  EXPECT_EQ(count[82], 1);  // one font

  for (const auto& r : recs) {
    if (r.Type == 38 && U32(b, r.At + 12) == 0) {  // the solid pen
      EXPECT_EQ(I32(b, r.At + 16), 3);
      EXPECT_EQ(U32(b, r.At + 24), quint32(clRed));
    }
    if (r.Type == 3) {
      EXPECT_EQ(U32(b, r.At + 24), 3u);
      EXPECT_EQ(I32(b, r.At + 28 + 16), 20);
      EXPECT_EQ(I32(b, r.At + 28 + 20), 30);
    }
    if (r.Type == 84) {
      EXPECT_EQ(I32(b, r.At + 36), 7);
      EXPECT_EQ(I32(b, r.At + 40), 8);
      const quint32 n = U32(b, r.At + 44), off = U32(b, r.At + 48);
      ASSERT_EQ(n, 3u);
      EXPECT_EQ(U16(b, r.At + off + 4), 0x00BB);
      const quint32 offDx = U32(b, r.At + 72);
      EXPECT_LE(offDx + 4 * n, r.Size);
      EXPECT_GT(I32(b, r.At + offDx), 0);
    }
    if (r.Type == 82) {
      EXPECT_EQ(I32(b, r.At + 12), -12);
    }
  }
}

TEST(Metafile, PlaceableWmfHeaderBytesAndRecords) {
  TMetafile m(1123, 794, 96);
  DrawSample(m.Canvas());
  const QByteArray b = m.PlaceableWmfBytes();
  // Key, handle 0, box (0, 0, 1123, 794), 96 per inch, reserved 0, then the XOR of those words.
  const QByteArray head = QByteArray::fromHex("d7cdc69a 0000 0000 0000 6304 1a03 6000 00000000");
  ASSERT_GE(b.size(), 22 + 18);
  EXPECT_EQ(b.left(20), head);
  quint16 sum = 0;
  for (int i = 0; i < 20; i += 2) sum ^= U16(b, i);
  EXPECT_EQ(U16(b, 20), sum);
  EXPECT_EQ(U16(b, 20), 0x9AC6 ^ 0xCDD7 ^ 0x0463 ^ 0x031A ^ 0x0060);
  // Standard header.
  EXPECT_EQ(U16(b, 22), 1);
  EXPECT_EQ(U16(b, 24), 9);
  EXPECT_EQ(U16(b, 26), 0x0300);
  EXPECT_EQ(U32(b, 28), quint32((b.size() - 22) / 2));
  const auto recs = ReadWmf(b, 22 + 18);
  ASSERT_FALSE(recs.empty());
  EXPECT_EQ(recs.back().Function, 0);
  quint32 maxWords = 0;
  std::map<quint16, int> count;
  int live = 0, peak = 0;
  for (const auto& r : recs) {
    maxWords = std::max(maxWords, r.Words);
    ++count[r.Function];
    if (r.Function == 0x02FA || r.Function == 0x02FB || r.Function == 0x02FC) peak = std::max(peak, ++live);
    if (r.Function == 0x01F0) --live;
  }
  EXPECT_EQ(U32(b, 34), maxWords);
  EXPECT_EQ(U16(b, 32), peak);
  EXPECT_EQ(count[0x0214], 1);
  EXPECT_EQ(count[0x0213], 1);
  EXPECT_EQ(count[0x0325], 1);
  EXPECT_EQ(count[0x0324], 1);
  EXPECT_EQ(count[0x0418], 1);
  EXPECT_EQ(count[0x041B], 3);  // the invisible page frame and the sample's two
  EXPECT_EQ(count[0x0521], 1);
  for (const auto& r : recs) {
    if (r.Function == 0x0521) {
      ASSERT_EQ(U16(b, r.At + 6), 3);
      EXPECT_EQ(b.mid(r.At + 8, 3), QByteArray("Ab\xBB"));
      EXPECT_EQ(I16(b, r.At + 12), 8);  // y, then x
      EXPECT_EQ(I16(b, r.At + 14), 7);
    }
    if (r.Function == 0x0418) {  // bottom, right, top, left
      EXPECT_EQ(I16(b, r.At + 6), 50);
      EXPECT_EQ(I16(b, r.At + 8), 60);
      EXPECT_EQ(I16(b, r.At + 10), 30);
      EXPECT_EQ(I16(b, r.At + 12), 30);
    }
  }
}

// Recorded against a 144-ppi screen, a page of 288 x 144 pixels is 2 x 1 inches: the box says so
// in 96ths of an inch while the records keep their pixels.
TEST(Metafile, PlaceableBoxIsThePageSizeAtNinetySixPerInch) {
  TMetafile m(288, 144, 144);
  const QByteArray b = m.PlaceableWmfBytes();
  EXPECT_EQ(I16(b, 10), 192);
  EXPECT_EQ(I16(b, 12), 96);
  EXPECT_EQ(U16(b, 14), 96);
  quint16 sum = 0;
  for (int i = 0; i < 20; i += 2) sum ^= U16(b, i);
  EXPECT_EQ(U16(b, 20), sum);
  bool sawExt = false;
  for (const auto& r : ReadWmf(b, 22 + 18))
    if (r.Function == 0x020C) {  // window extent: y, then x
      sawExt = true;
      EXPECT_EQ(I16(b, r.At + 6), 144);
      EXPECT_EQ(I16(b, r.At + 8), 288);
    }
  EXPECT_TRUE(sawExt);
}

// Readers that take the extent of what is drawn as the frame see the whole page: before anything
// else the file draws a rectangle from corner to corner of the page with a null pen and brush.
TEST(Metafile, WmfFramesThePageWithAnInvisibleRectangle) {
  TMetafile m(400, 300, 96);
  m.Canvas().Ellipse(100, 100, 112, 112);  // a small drawing in the middle of the page
  const QByteArray b = m.PlaceableWmfBytes();
  int penStyle = -1, brushStyle = -1;
  std::vector<quint16> drawn;
  for (const auto& r : ReadWmf(b, 22 + 18)) {
    if (r.Function == 0x02FA) penStyle = U16(b, r.At + 6);
    if (r.Function == 0x02FC) brushStyle = U16(b, r.At + 6);
    if (r.Function == 0x041B || r.Function == 0x0418) {
      drawn.push_back(r.Function);
      if (drawn.size() == 1) {
        EXPECT_EQ(r.Function, 0x041B);
        EXPECT_EQ(penStyle, 5);    // PS_NULL
        EXPECT_EQ(brushStyle, 1);  // BS_NULL
        EXPECT_EQ(I16(b, r.At + 6), 299);  // bottom, right, top, left
        EXPECT_EQ(I16(b, r.At + 8), 399);
        EXPECT_EQ(I16(b, r.At + 10), 0);
        EXPECT_EQ(I16(b, r.At + 12), 0);
      }
    }
  }
  EXPECT_EQ(drawn, (std::vector<quint16>{0x041B, 0x0418}));
  // The placeable header still holds the page's box.
  EXPECT_EQ(I16(b, 10), 400);
  EXPECT_EQ(I16(b, 12), 300);
}

TEST(Metafile, WmfSplitsLongLinesAndClampsFarPoints) {
  TMetafile m(100, 100, 96);
  std::vector<TPoint> pts;
  for (int i = 0; i < 40000; ++i) pts.push_back(TPoint{i % 100, i / 100});
  pts.back() = TPoint{1 << 20, -(1 << 20)};
  m.Canvas().Polyline(pts);
  const QByteArray b = m.PlaceableWmfBytes();
  const auto recs = ReadWmf(b, 40);
  std::vector<TWmfRecord> lines;
  for (const auto& r : recs)
    if (r.Function == 0x0325) lines.push_back(r);
  ASSERT_EQ(lines.size(), 2u);
  const int n1 = U16(b, lines[0].At + 6), n2 = U16(b, lines[1].At + 6);
  EXPECT_EQ(n1, 32767);
  EXPECT_EQ(n1 + n2, 40001);  // the joint point is in both
  const qsizetype last = lines[1].At + 8 + 4 * (n2 - 1);
  EXPECT_EQ(I16(b, last), 32767);
  EXPECT_EQ(I16(b, last + 2), -32768);
}

TEST(Bitmap, BmpFilesReadBackInEveryDepth) {
  for (int bits : {1, 4, 8, 16, 24, 32}) {
    SCOPED_TRACE(bits);
    TBitmap bmp(13, 7, bits);
    ASSERT_EQ(bmp.BitsPerPixel(), bits);
    QImage& img = bmp.Image();
    if (bits <= 8) {
      img.setPixel(3, 2, 0);  // black in the grey ramp
      img.setPixel(12, 6, 0);
    } else {
      img.setPixelColor(3, 2, QColor(200, 16, 40));
      img.setPixelColor(12, 6, QColor(8, 240, 96));
    }
    const QByteArray file = bmp.BmpBytes();
    EXPECT_EQ(U16(file, 28), bits);
    QBuffer buf;
    buf.setData(file);
    QImageReader reader(&buf, "bmp");
    const QImage back = reader.read();
    ASSERT_FALSE(back.isNull()) << reader.errorString().toStdString();
    ASSERT_EQ(back.size(), QSize(13, 7));
    // Five bits per channel at 16 bits: readers differ in how they widen them.
    const QRgb mask = bits == 16 ? 0xFFF8F8F8u : 0xFFFFFFFFu;
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 13; ++x) ASSERT_EQ(back.pixel(x, y) & mask, img.pixel(x, y) & mask) << x << "," << y;
  }
}
