#pragma once
// Reading back what a paint pass drew: pixels of an image, the ink's extent, and the records of a
// recording canvas.
#include <QImage>
#include <QStringList>
#include <algorithm>
#include <vector>

#include "platform/Canvas.h"

inline QRgb Rgb(TColor C) { return ToQColor(C).rgb() & 0xFFFFFF; }
inline QRgb PixelAt(const QImage& Img, int X, int Y) { return Img.pixel(X, Y) & 0xFFFFFF; }

// Smallest rectangle (inclusive) holding every pixel that is not white; Left > Right when none.
inline QRect InkBox(const QImage& Img) {
  int l = Img.width(), t = Img.height(), r = -1, b = -1;
  for (int y = 0; y < Img.height(); ++y)
    for (int x = 0; x < Img.width(); ++x)
      if (PixelAt(Img, x, y) != 0xFFFFFF) {
        l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
      }
  return QRect(QPoint(l, t), QPoint(r, b));
}

inline std::vector<const TCanvasRecord*> OfKind(const TRecordingCanvas& C, TCanvasRecord::TKind Kind) {
  std::vector<const TCanvasRecord*> out;
  for (const TCanvasRecord& r : C.Records())
    if (r.Kind == Kind) out.push_back(&r);
  return out;
}

inline QStringList Texts(const TRecordingCanvas& C) {
  QStringList out;
  for (const TCanvasRecord* r : OfKind(C, TCanvasRecord::rkTextOut)) out << r->Text;
  return out;
}

inline std::vector<TPoint> Pts(std::initializer_list<TPoint> P) { return P; }
