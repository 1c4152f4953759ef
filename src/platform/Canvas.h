#pragma once
// The one drawing interface of the program: a pen, a brush and a font, and the handful of
// operations the windows and the plot engine draw with. Coordinates are integer pixels of the
// target; rectangles and ellipses take their bounding box with Right and Bottom exclusive.
//
// TQtCanvas draws through a QPainter (no antialiasing, so pixels are predictable); TRecordingCanvas
// keeps a list of drawing records that can be replayed onto another canvas (metafile writers work
// from it).
#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QBrush>
#include <QImage>
#include <QPen>
#include <QString>
#include <memory>
#include <unordered_map>
#include <span>
#include <vector>

#include "platform/Colors.h"
#include "platform/Geometry.h"

class QPainter;
class QPaintDevice;

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

using TFontStyles = unsigned;
constexpr TFontStyles fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8;

struct TPen {
  TColor Color = clBlack;
  int Width = 1;  // pixels; 0 draws as 1
  TPenStyle Style = psSolid;
  friend bool operator==(const TPen&, const TPen&) = default;
};

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
  friend bool operator==(const TBrush&, const TBrush&) = default;
};

struct TFont {
  QString Name = QStringLiteral("Arial");
  // Pixels of the target. Negative: the character height (em size); positive: the cell height
  // including internal leading.
  int Height = -11;
  TFontStyles Style = 0;
  TColor Color = clWindowText;
  int PixelsPerInch = 96;  // of the canvas; links Size and Height

  int Size() const;            // points
  void SetSize(int Points);    // sets Height
  friend bool operator==(const TFont&, const TFont&) = default;
};

// The QFont a TFont stands for (pixel sized, no antialiasing).
QFont ToQFont(const TFont& Font);

class TCanvas {
 public:
  explicit TCanvas(int PixelsPerInch = 96);
  virtual ~TCanvas() = default;

  TPen& Pen() { return m_pen; }
  const TPen& Pen() const { return m_pen; }
  TBrush& Brush() { return m_brush; }
  const TBrush& Brush() const { return m_brush; }
  TFont& Font() { return m_font; }
  const TFont& Font() const { return m_font; }
  TPoint PenPos() const { return m_penPos; }
  void SetPenPos(TPoint P) { m_penPos = P; }
  int PixelsPerInch() const { return m_ppi; }
  // Takes over pen, brush, font and pen position of another canvas.
  void CopyState(const TCanvas& From);

  void MoveTo(int X, int Y) { m_penPos = TPoint{X, Y}; }
  // Line from the pen position to (X, Y), which becomes the pen position.
  void LineTo(int X, int Y);
  void Polyline(std::span<const TPoint> Points);
  // Filled with the brush, outlined with the pen; alternate filling.
  void Polygon(std::span<const TPoint> Points);
  void Ellipse(int X1, int Y1, int X2, int Y2);
  void Ellipse(const TRect& R) { Ellipse(R.Left, R.Top, R.Right, R.Bottom); }
  void Rectangle(int X1, int Y1, int X2, int Y2);
  void Rectangle(const TRect& R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }
  // The brush only, no outline.
  void FillRect(const TRect& R);
  // Text with its top-left at (X, Y); a solid brush fills the text's extent behind it.
  void TextOut(int X, int Y, const QString& Text);

  virtual TSize TextExtent(const QString& Text) const = 0;
  int TextWidth(const QString& Text) const { return TextExtent(Text).cx; }
  int TextHeight(const QString& Text) const { return TextExtent(Text).cy; }

 protected:
  virtual void DoLine(TPoint From, TPoint To) = 0;
  virtual void DoPolyline(std::span<const TPoint> Points) = 0;
  virtual void DoPolygon(std::span<const TPoint> Points) = 0;
  virtual void DoEllipse(const TRect& R) = 0;
  virtual void DoRectangle(const TRect& R) = 0;
  virtual void DoFillRect(const TRect& R) = 0;
  virtual void DoTextOut(int X, int Y, const QString& Text) = 0;

 private:
  TPen m_pen;
  TBrush m_brush;
  TFont m_font;
  TPoint m_penPos;
  int m_ppi;
};

// Draws through a painter: either one it is given (not owned) or one it opens on a paint device.
class TQtCanvas : public TCanvas {
 public:
  explicit TQtCanvas(QPainter& Painter, int PixelsPerInch = 96);
  explicit TQtCanvas(QPaintDevice* Device);
  ~TQtCanvas() override;
  QPainter& Painter() { return *m_painter; }

  TSize TextExtent(const QString& Text) const override;

  // What the fast paths for images have done: texts and ellipses stamped instead of drawn by the
  // painter, and the glyph masks made for them with their pixels.
  struct TFastPathStats {
    int TextsStamped = 0;
    int EllipsesStamped = 0;
    int GlyphMasks = 0;
    long long GlyphMaskPixels = 0;
  };
  const TFastPathStats& FastPathStats() const { return m_stats; }

 protected:
  void DoLine(TPoint From, TPoint To) override;
  void DoPolyline(std::span<const TPoint> Points) override;
  void DoPolygon(std::span<const TPoint> Points) override;
  void DoEllipse(const TRect& R) override;
  void DoRectangle(const TRect& R) override;
  void DoFillRect(const TRect& R) override;
  void DoTextOut(int X, int Y, const QString& Text) override;

 private:
  void Prepare(bool UsePen, bool UseBrush);
  QPen QtPen() const;
  QBrush QtBrush() const;
  // The font and metrics of the current TFont, made again only when it changes: a plot writes
  // thousands of labels in one font.
  const QFontMetrics& Metrics() const;
  QPainter* m_painter;
  bool m_owned;
  mutable TFont m_metricsFont;
  mutable std::unique_ptr<QFont> m_qfont;
  mutable std::unique_ptr<QFontMetrics> m_metrics;
  mutable bool m_painterFontValid = false;
  QFont m_painterFont;  // the painter's font as set by the last text
  // The whole device pixels per pixel of a plain image the painter draws on without a transform,
  // without antialiasing and blending as is; 0 when the fast paths cannot be used.
  int StampRatio() const;
  bool StampEllipse(const TRect& R);
  // Aliased text on a plain image is written glyph by glyph from ink masks made once per font,
  // character and sub-pixel offset: a plot writes thousands of short labels, and laying each out
  // costs far more than its pixels.
  bool StampText(int X, int Y, const QString& Text, const QFontMetrics& Fm);
  // Text that needs shaping, drawn by the painter with shaping on.
  void DrawShapedText(int X, int Y, const QString& Text);
  struct TInkSpan {
    int16_t Y, X, Length;  // device pixels from the glyph's whole-pixel pen position at the text's top
  };
  struct TGlyphInk {
    bool Usable = false;  // every pixel of the glyph is either ink or background
    std::vector<TInkSpan> Ink;
    QRect Box;  // of the ink, relative like the spans
  };
  // Ch drawn at Frac 64ths of a pixel right of a whole pixel.
  const TGlyphInk& GlyphInk(char16_t Ch, int Frac, const QFontMetrics& Fm, int Ratio);
  // Advance of Ch in 64ths of a pixel.
  int GlyphAdvance64(char16_t Ch);
  mutable std::unordered_map<uint32_t, TGlyphInk> m_glyphs;  // of m_metricsFont, by Ch << 6 | Frac
  mutable std::unordered_map<char16_t, int> m_advances;      // of m_metricsFont
  // Whether the pair's advance is the sum of its characters' (not kerned); by A << 16 | B.
  bool PairUnkerned(char16_t A, char16_t B);
  mutable std::unordered_map<uint32_t, bool> m_pairs;  // of m_metricsFont
  mutable std::unique_ptr<QFontMetricsF> m_metricsF;
  // The same for the first 128 characters, looked up directly: labels are digits and letters.
  mutable std::vector<const TGlyphInk*> m_asciiGlyphs;  // by Ch << 6 | Frac
  mutable std::vector<int> m_asciiAdvances;             // -1 not yet measured
  mutable std::vector<int8_t> m_asciiPairs;             // by A << 7 | B; -1 not yet measured
  int m_glyphRatio = 1;                                  // the device pixel ratio of the glyph masks
  TFastPathStats m_stats;
  struct TEllipseKey {
    int Width = 0;
    int Height = 0;
    int Ratio = 1;
    TPen Pen;
    TBrush Brush;
    friend bool operator==(const TEllipseKey&, const TEllipseKey&) = default;
  };
  struct TEllipseSprite {
    TEllipseKey Key;
    QImage Image;
    int Margin = 0;
  };
  std::vector<TEllipseSprite> m_sprites;
};

struct TCanvasRecord {
  enum TKind { rkLine, rkPolyline, rkPolygon, rkEllipse, rkRectangle, rkFillRect, rkTextOut };
  TKind Kind = rkLine;
  TPen Pen;
  TBrush Brush;
  TFont Font;
  std::vector<TPoint> Points;  // rkLine: from, to; rkPolyline, rkPolygon: the points; rkTextOut: (X, Y)
  TRect Rect;                  // rkEllipse, rkRectangle, rkFillRect
  QString Text;                // rkTextOut
};

// Keeps what is drawn, each record with the pen, brush and font it was drawn with. Text extents are
// measured with the font alone (no device).
class TRecordingCanvas : public TCanvas {
 public:
  explicit TRecordingCanvas(int PixelsPerInch = 96) : TCanvas(PixelsPerInch) {}
  const std::vector<TCanvasRecord>& Records() const { return m_records; }
  void Clear() { m_records.clear(); }
  // Draws every record onto Target in order.
  void Replay(TCanvas& Target) const;

  TSize TextExtent(const QString& Text) const override;

 protected:
  void DoLine(TPoint From, TPoint To) override;
  void DoPolyline(std::span<const TPoint> Points) override;
  void DoPolygon(std::span<const TPoint> Points) override;
  void DoEllipse(const TRect& R) override;
  void DoRectangle(const TRect& R) override;
  void DoFillRect(const TRect& R) override;
  void DoTextOut(int X, int Y, const QString& Text) override;

 private:
  TCanvasRecord& Add(TCanvasRecord::TKind Kind);
  std::vector<TCanvasRecord> m_records;
};
