#include "platform/Canvas.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygon>
#include <QRegion>
#include <algorithm>
#include <cmath>

namespace {

// a * b / c rounded half away from zero, the platform's MulDiv.
int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const long long n = static_cast<long long>(a) * b;
  const long long q = (std::llabs(n) + std::llabs(c) / 2) / std::llabs(c);
  return static_cast<int>(((n < 0) != (c < 0)) ? -q : q);
}

// Dash patterns of the platform's styled one-pixel pens, in pen widths.
QList<qreal> DashPattern(TPenStyle Style) {
  switch (Style) {
    case psDash: return {18, 6};
    case psDot: return {3, 3};
    case psDashDot: return {9, 6, 3, 6};
    case psDashDotDot: return {9, 3, 3, 3, 3, 3};
    default: return {};
  }
}

Qt::BrushStyle QtBrushStyle(TBrushStyle Style) {
  switch (Style) {
    case bsSolid: return Qt::SolidPattern;
    case bsClear: return Qt::NoBrush;
    case bsHorizontal: return Qt::HorPattern;
    case bsVertical: return Qt::VerPattern;
    case bsFDiagonal: return Qt::FDiagPattern;  // "\"
    case bsBDiagonal: return Qt::BDiagPattern;  // "/"
    case bsCross: return Qt::CrossPattern;
    case bsDiagCross: return Qt::DiagCrossPattern;
  }
  return Qt::SolidPattern;
}

QPolygon ToQPolygon(std::span<const TPoint> Points) {
  QPolygon p;
  p.reserve(static_cast<int>(Points.size()));
  for (const TPoint& t : Points) p << QPoint(t.X, t.Y);
  return p;
}

}  // namespace

int TFont::Size() const { return -MulDiv(Height, 72, PixelsPerInch); }

void TFont::SetSize(int Points) { Height = -MulDiv(Points, PixelsPerInch, 72); }

QFont ToQFont(const TFont& Font) {
  QFont f(Font.Name);
  // Plain text is placed glyph by glyph, without kerning or ligatures: far faster for the thousands
  // of labels of a plot. Text that needs shaping is drawn with it (TQtCanvas).
  f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferNoShaping));
  f.setBold(Font.Style & fsBold);
  f.setItalic(Font.Style & fsItalic);
  f.setUnderline(Font.Style & fsUnderline);
  f.setStrikeOut(Font.Style & fsStrikeOut);
  if (Font.Height < 0) {
    f.setPixelSize(std::max(1, -Font.Height));
  } else if (Font.Height > 0) {
    // A cell height: shrink the em size until the line height fits it.
    f.setPixelSize(Font.Height);
    const int cell = QFontMetrics(f).height();
    if (cell > Font.Height) f.setPixelSize(std::max(1, MulDiv(Font.Height, Font.Height, cell)));
  } else {
    f.setPixelSize(std::max(1, MulDiv(8, Font.PixelsPerInch, 72)));
  }
  return f;
}

TCanvas::TCanvas(int PixelsPerInch) : m_ppi(PixelsPerInch > 0 ? PixelsPerInch : 96) {
  m_font.PixelsPerInch = m_ppi;
  m_font.SetSize(8);
}

void TCanvas::CopyState(const TCanvas& From) {
  m_pen = From.m_pen;
  m_brush = From.m_brush;
  m_font = From.m_font;
  m_font.PixelsPerInch = m_ppi;
  m_penPos = From.m_penPos;
}

void TCanvas::LineTo(int X, int Y) {
  const TPoint to{X, Y};
  DoLine(m_penPos, to);
  m_penPos = to;
}

void TCanvas::Polyline(std::span<const TPoint> Points) {
  if (!Points.empty()) DoPolyline(Points);
}

void TCanvas::Polygon(std::span<const TPoint> Points) {
  if (!Points.empty()) DoPolygon(Points);
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) { DoEllipse(TRect{X1, Y1, X2, Y2}); }

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) { DoRectangle(TRect{X1, Y1, X2, Y2}); }

void TCanvas::FillRect(const TRect& R) { DoFillRect(R); }

void TCanvas::TextOut(int X, int Y, const QString& Text) { DoTextOut(X, Y, Text); }

// ---------------------------------------------------------------------------------------------

TQtCanvas::TQtCanvas(QPainter& Painter, int PixelsPerInch)
    : TCanvas(PixelsPerInch), m_painter(&Painter), m_owned(false) {
  m_painter->setRenderHint(QPainter::Antialiasing, false);
  m_painter->setRenderHint(QPainter::TextAntialiasing, false);
}

TQtCanvas::TQtCanvas(QPaintDevice* Device)
    : TCanvas(Device->logicalDpiY()), m_painter(new QPainter(Device)), m_owned(true) {
  m_painter->setRenderHint(QPainter::Antialiasing, false);
  m_painter->setRenderHint(QPainter::TextAntialiasing, false);
}

TQtCanvas::~TQtCanvas() {
  if (m_owned) delete m_painter;
}

QPen TQtCanvas::QtPen() const {
  if (Pen().Style == psClear) return QPen(Qt::NoPen);
  QPen pen(ToQColor(Pen().Color));
  const int w = std::max(1, Pen().Width);
  pen.setWidth(w);
  if (w > 1) {
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
  } else {
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
  }
  const QList<qreal> dashes = DashPattern(Pen().Style);
  if (!dashes.isEmpty()) {
    pen.setCapStyle(Qt::FlatCap);
    pen.setDashPattern(dashes);
  }
  return pen;
}

QBrush TQtCanvas::QtBrush() const {
  if (Brush().Style == bsClear) return QBrush(Qt::NoBrush);
  return QBrush(ToQColor(Brush().Color), QtBrushStyle(Brush().Style));
}

void TQtCanvas::Prepare(bool UsePen, bool UseBrush) {
  m_painter->setPen(UsePen ? QtPen() : QPen(Qt::NoPen));
  m_painter->setBrush(UseBrush ? QtBrush() : QBrush(Qt::NoBrush));
}

void TQtCanvas::DoLine(TPoint From, TPoint To) {
  if (Pen().Style == psClear) return;
  Prepare(true, false);
  m_painter->drawLine(From.X, From.Y, To.X, To.Y);
}

void TQtCanvas::DoPolyline(std::span<const TPoint> Points) {
  if (Pen().Style == psClear) return;
  Prepare(true, false);
  m_painter->drawPolyline(ToQPolygon(Points));
}

void TQtCanvas::DoPolygon(std::span<const TPoint> Points) {
  Prepare(true, true);
  m_painter->drawPolygon(ToQPolygon(Points), Qt::OddEvenFill);
}

// An outlined shape with a one-pixel pen covers Left..Right-1: Qt strokes one pixel beyond the
// rectangle it is given, so the rectangle is one pixel smaller. Without a pen the fill alone covers
// the whole box.
// An inside-frame pen wider than one pixel keeps the whole stroke within the box: the outline runs
// half a pen width inside it.
static bool InsideFrameBox(const TPen& Pen, const TRect& R, QRectF& Box) {
  if (Pen.Style != psInsideFrame || Pen.Width <= 1) return false;
  const int w = std::min({Pen.Width, R.Width() / 2, R.Height() / 2});
  if (w <= 1) return false;
  Box = QRectF(R.Left + w / 2.0, R.Top + w / 2.0, R.Width() - w, R.Height() - w);
  return true;
}

// The ellipse in R with the painter's pen and brush, which Prepare has set from ours.
static void PaintEllipse(QPainter& Painter, const TPen& Pen, const TRect& R) {
  QRectF inside;
  if (InsideFrameBox(Pen, R, inside)) {
    QPen pen = Painter.pen();
    pen.setWidth(std::min({Pen.Width, R.Width() / 2, R.Height() / 2}));
    Painter.setPen(pen);
    Painter.drawEllipse(inside);
  } else if (Pen.Style == psClear) {
    Painter.drawEllipse(ToQRect(R));
  } else {
    Painter.drawEllipse(QRect(R.Left, R.Top, R.Width() - 1, R.Height() - 1));
  }
}

int TQtCanvas::StampRatio() const {
  const QPainter& p = *m_painter;
  const QPaintDevice* device = p.device();
  if (!device || device->devType() != QInternal::Image || p.worldTransform().type() != QTransform::TxNone ||
      p.testRenderHint(QPainter::Antialiasing) || p.compositionMode() != QPainter::CompositionMode_SourceOver ||
      p.opacity() != 1.0)
    return 0;
  // Under a fractional ratio a pixel's edges fall between device pixels: the painter places them.
  const qreal ratio = device->devicePixelRatio();
  if (ratio < 1 || ratio > 8 || ratio != std::floor(ratio)) return 0;
  return static_cast<int>(ratio);
}

// Small ellipses on an image are drawn once into a transparent sprite and stamped from then on:
// a plot draws thousands of equal symbols. Aliased rasterising moves with whole pixels, so the
// stamp gives the same pixels as drawing directly; the sprite has the device's pixel ratio, so it
// lands device pixel on device pixel. Only plain solid pens and brushes qualify (hatches and dashes
// are anchored to the page, not to the shape).
bool TQtCanvas::StampEllipse(const TRect& R) {
  constexpr int kMaxSide = 64;
  constexpr size_t kMaxSprites = 32;
  const int ratio = StampRatio();
  if (R.Width() > kMaxSide || R.Height() > kMaxSide || ratio == 0) return false;
  const TPen& pen = Pen();
  const TBrush& brush = Brush();
  if (pen.Style != psSolid && pen.Style != psInsideFrame && pen.Style != psClear) return false;
  if (brush.Style != bsSolid && brush.Style != bsClear) return false;
  const TEllipseKey key{R.Width(), R.Height(), ratio, pen, brush};
  auto it = std::find_if(m_sprites.begin(), m_sprites.end(), [&](const TEllipseSprite& s) { return s.Key == key; });
  if (it == m_sprites.end()) {
    if (m_sprites.size() >= kMaxSprites) m_sprites.clear();
    const int margin = std::max(1, pen.Width) + 1;
    TEllipseSprite s{key,
                     QImage((R.Width() + 2 * margin) * ratio, (R.Height() + 2 * margin) * ratio,
                            QImage::Format_ARGB32_Premultiplied),
                     margin};
    s.Image.setDevicePixelRatio(ratio);
    s.Image.fill(Qt::transparent);
    {
      QPainter sp(&s.Image);
      sp.setRenderHint(QPainter::Antialiasing, false);
      sp.setPen(QtPen());
      sp.setBrush(QtBrush());
      PaintEllipse(sp, pen, TRect{margin, margin, margin + R.Width(), margin + R.Height()});
    }
    m_sprites.push_back(std::move(s));
    it = m_sprites.end() - 1;
  }
  m_painter->drawImage(R.Left - it->Margin, R.Top - it->Margin, it->Image);
  ++m_stats.EllipsesStamped;
  return true;
}

void TQtCanvas::DoEllipse(const TRect& R) {
  if (R.Right <= R.Left || R.Bottom <= R.Top) return;
  if (StampEllipse(R)) return;
  Prepare(true, true);
  PaintEllipse(*m_painter, Pen(), R);
}

void TQtCanvas::DoRectangle(const TRect& R) {
  if (R.Right <= R.Left || R.Bottom <= R.Top) return;
  if (Pen().Style == psClear) {
    if (Brush().Style != bsClear) DoFillRect(R);
    return;
  }
  Prepare(true, true);
  QRectF inside;
  if (InsideFrameBox(Pen(), R, inside)) {
    QPen pen = m_painter->pen();
    pen.setWidth(std::min({Pen().Width, R.Width() / 2, R.Height() / 2}));
    pen.setJoinStyle(Qt::MiterJoin);
    m_painter->setPen(pen);
    m_painter->drawRect(inside);
    return;
  }
  m_painter->drawRect(QRect(R.Left, R.Top, R.Width() - 1, R.Height() - 1));
}

void TQtCanvas::DoFillRect(const TRect& R) {
  if (R.Right <= R.Left || R.Bottom <= R.Top || Brush().Style == bsClear) return;
  m_painter->fillRect(ToQRect(R), QBrush(ToQColor(Brush().Color), QtBrushStyle(Brush().Style)));
}

const QFontMetrics& TQtCanvas::Metrics() const {
  const TFont& f = Font();
  const TFont& k = m_metricsFont;
  // The colour does not change the glyphs.
  if (!m_metrics || k.Name != f.Name || k.Height != f.Height || k.Style != f.Style ||
      k.PixelsPerInch != f.PixelsPerInch) {
    m_metricsFont = f;
    m_qfont = std::make_unique<QFont>(ToQFont(f));
    m_metrics = std::make_unique<QFontMetrics>(*m_qfont, m_painter->device());
    m_metricsF = std::make_unique<QFontMetricsF>(*m_qfont, m_painter->device());
    m_painterFontValid = false;
    m_glyphs.clear();
    m_advances.clear();
    m_pairs.clear();
    m_asciiGlyphs.clear();
    m_asciiAdvances.clear();
    m_asciiPairs.clear();
  }
  return *m_metrics;
}

namespace {
bool PlacedAlone(char16_t Ch);

// Text the painter must shape (right-to-left runs with their mirrored brackets, joined or combined
// characters, other scripts): it is laid out with shaping on, plain text glyph by glyph.
bool NeedsShaping(const QString& Text) {
  for (const QChar ch : Text)
    if (!PlacedAlone(ch.unicode())) return true;
  return false;
}

QFont WithShaping(QFont F) {
  F.setStyleStrategy(QFont::StyleStrategy(F.styleStrategy() & ~QFont::PreferNoShaping));
  return F;
}
}  // namespace

void TQtCanvas::DoTextOut(int X, int Y, const QString& Text) {
  if (Text.isEmpty()) return;
  if (NeedsShaping(Text)) {
    DrawShapedText(X, Y, Text);
    return;
  }
  const QFontMetrics& fm = Metrics();
  // The painter may be shared with other code: its font is set again unless it still holds ours.
  if (!m_painterFontValid || !m_painter->font().isCopyOf(m_painterFont)) {
    m_painter->setFont(*m_qfont);
    m_painterFont = m_painter->font();
    m_painterFontValid = true;
  }
  if (Brush().Style == bsSolid)
    m_painter->fillRect(QRect(X, Y, fm.horizontalAdvance(Text), fm.height()), ToQColor(Brush().Color));
  // Setting an equal pen again still costs the paint engine a state update.
  if (StampText(X, Y, Text, fm)) return;
  const QPen& current = m_painter->pen();
  const QColor color = ToQColor(Font().Color);
  if (current.style() != Qt::SolidLine || current.color() != color || current.widthF() != 1 ||
      current.brush().style() != Qt::SolidPattern)
    m_painter->setPen(color);
  m_painter->drawText(X, Y + fm.ascent(), Text);
}

void TQtCanvas::DrawShapedText(int X, int Y, const QString& Text) {
  const QFont font = WithShaping(ToQFont(Font()));
  const QFontMetrics fm(font, m_painter->device());
  if (Brush().Style == bsSolid)
    m_painter->fillRect(QRect(X, Y, fm.horizontalAdvance(Text), fm.height()), ToQColor(Brush().Color));
  m_painter->setFont(font);
  m_painterFontValid = false;
  m_painter->setPen(ToQColor(Font().Color));
  m_painter->drawText(X, Y + fm.ascent(), Text);
}

int TQtCanvas::GlyphAdvance64(char16_t Ch) {
  if (Ch < 128) {
    if (m_asciiAdvances.empty()) m_asciiAdvances.assign(128, -1);
    int& a = m_asciiAdvances[Ch];
    if (a < 0) a = static_cast<int>(std::lround(m_metricsF->horizontalAdvance(QChar{Ch}) * 64));
    return a;
  }
  auto it = m_advances.find(Ch);
  if (it == m_advances.end())
    it = m_advances.emplace(Ch, static_cast<int>(std::lround(m_metricsF->horizontalAdvance(QChar{Ch}) * 64))).first;
  return it->second;
}

bool TQtCanvas::PairUnkerned(char16_t A, char16_t B) {
  if (A < 128 && B < 128) {
    if (m_asciiPairs.empty()) m_asciiPairs.assign(128 * 128, -1);
    int8_t& known = m_asciiPairs[A << 7 | B];
    if (known < 0) {
      const QChar pair[2] = {QChar{A}, QChar{B}};
      const long advance = std::lround(m_metricsF->horizontalAdvance(QString(pair, 2)) * 64);
      known = advance == GlyphAdvance64(A) + GlyphAdvance64(B) ? 1 : 0;
    }
    return known == 1;
  }
  const uint32_t key = static_cast<uint32_t>(A) << 16 | B;
  auto it = m_pairs.find(key);
  if (it == m_pairs.end()) {
    const QChar pair[2] = {QChar{A}, QChar{B}};
    const long advance = std::lround(m_metricsF->horizontalAdvance(QString(pair, 2)) * 64);
    it = m_pairs.emplace(key, advance == GlyphAdvance64(A) + GlyphAdvance64(B)).first;
  }
  return it->second;
}

const TQtCanvas::TGlyphInk& TQtCanvas::GlyphInk(char16_t Ch, int Frac, const QFontMetrics& Fm, int Ratio) {
  const uint32_t key = static_cast<uint32_t>(Ch) << 6 | static_cast<uint32_t>(Frac);
  if (Ch < 128) {
    if (m_asciiGlyphs.empty()) m_asciiGlyphs.assign(128 * 64, nullptr);
    if (const TGlyphInk* known = m_asciiGlyphs[key]) return *known;
  }
  auto it = m_glyphs.find(key);
  if (it != m_glyphs.end()) return it->second;
  TGlyphInk g;
  const QString text(QChar{Ch});
  // Room for overhanging glyphs on every side.
  const int margin = Fm.height() + 2;
  QImage img((Fm.horizontalAdvance(text) + 2 * margin + 1) * Ratio, (Fm.height() + 2 * margin) * Ratio,
             QImage::Format_ARGB32_Premultiplied);
  const QPaintDevice* device = m_painter->device();
  if (device && device->devType() == QInternal::Image) {
    img.setDotsPerMeterX(static_cast<const QImage*>(device)->dotsPerMeterX());
    img.setDotsPerMeterY(static_cast<const QImage*>(device)->dotsPerMeterY());
  }
  img.setDevicePixelRatio(Ratio);
  img.fill(Qt::transparent);
  ++m_stats.GlyphMasks;
  m_stats.GlyphMaskPixels += static_cast<long long>(img.width()) * img.height();
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setFont(*m_qfont);
    p.setPen(Qt::black);
    p.drawText(QPointF(margin + Frac / 64.0, margin + Fm.ascent()), text);
  }
  const int offset = margin * Ratio;
  g.Usable = true;
  for (int y = 0; y < img.height() && g.Usable; ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      const int a = qAlpha(line[x]);
      if (a == 0) continue;
      if (a != 255) {
        g.Usable = false;
        break;
      }
      int end = x + 1;
      while (end < img.width() && qAlpha(line[end]) == 255) ++end;
      g.Ink.push_back(TInkSpan{static_cast<int16_t>(y - offset), static_cast<int16_t>(x - offset),
                               static_cast<int16_t>(end - x)});
      g.Box |= QRect(x - offset, y - offset, end - x, 1);
      x = end - 1;
    }
  }
  // The map's elements stay where they are when it grows.
  const TGlyphInk& made = m_glyphs.emplace(key, std::move(g)).first->second;
  if (Ch < 128) m_asciiGlyphs[key] = &made;
  return made;
}

namespace {

// Whether the painter draws Ch alone as it draws it within a text: no shaping, joining, combining
// or reordering, in a script whose glyphs stand each on their own.
bool PlacedAlone(char16_t Ch) {
  if (Ch >= 0x20 && Ch < 0x7F) return true;
  const QChar ch{Ch};
  if (ch.isSurrogate() || ch.isMark() || !ch.isPrint()) return false;
  switch (ch.script()) {
    case QChar::Script_Common:
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic: break;
    default: return false;
  }
  switch (ch.direction()) {
    case QChar::DirL:
    case QChar::DirEN:
    case QChar::DirES:
    case QChar::DirET:
    case QChar::DirCS:
    case QChar::DirWS:
    case QChar::DirON: return ch.joiningType() == QChar::Joining_None;
    default: return false;
  }
}

}  // namespace

// The painter lays a text out glyph by glyph at the sums of their advances, and an aliased glyph
// comes out the same at the same sub-pixel offset wherever it is drawn; so when no pair of the
// text is kerned, the text is the union of its glyphs' masks.
// Anything else (transformed or clipped to a region, another blend, a fractional pixel ratio, a
// font with grey pixels or decorations, text that is shaped or reordered) is drawn by the painter,
// and so are glyphs too large for their masks to pay: each mask costs the square of the size, and
// Qt itself stops keeping glyph images from this size on.
bool TQtCanvas::StampText(int X, int Y, const QString& Text, const QFontMetrics& Fm) {
  constexpr int kMaxStampedPixelSize = 64;
  QPainter& p = *m_painter;
  const int ratio = StampRatio();
  if (ratio == 0 || p.testRenderHint(QPainter::TextAntialiasing) || p.layoutDirection() == Qt::RightToLeft ||
      (Font().Style & (fsUnderline | fsStrikeOut)) || Text.size() > 64 ||
      m_qfont->pixelSize() * ratio >= kMaxStampedPixelSize)
    return false;
  auto* image = static_cast<QImage*>(p.device());
  const QImage::Format format = image->format();
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
      format != QImage::Format_ARGB32_Premultiplied)
    return false;
  for (const QChar ch : Text)
    if (!PlacedAlone(ch.unicode())) return false;
  QRect bounds = image->rect();
  if (p.hasClipping()) {
    const QRegion clip = p.clipRegion();
    if (clip.rectCount() > 1) return false;
    const QRect r = clip.boundingRect();
    bounds &= QRect(r.left() * ratio, r.top() * ratio, r.width() * ratio, r.height() * ratio);
  }
  if (ratio != m_glyphRatio) {
    m_glyphs.clear();
    m_asciiGlyphs.clear();
    m_glyphRatio = ratio;
  }
  struct TPlaced {
    const TGlyphInk* Glyph;
    int X;
  };
  TPlaced placed[64];
  int count = 0;
  int pos = 0;  // 64ths of a pixel from X
  char16_t previous = 0;
  for (const QChar ch : Text) {
    if (count > 0 && !PairUnkerned(previous, ch.unicode())) return false;
    previous = ch.unicode();
    const TGlyphInk& g = GlyphInk(ch.unicode(), pos & 63, Fm, ratio);
    if (!g.Usable) return false;
    placed[count++] = TPlaced{&g, (X + (pos >> 6)) * ratio};
    pos += GlyphAdvance64(ch.unicode());
  }
  const QRgb color = ToQColor(Font().Color).rgba() | 0xFF000000u;
  // The painter draws into the image's own buffer; writing there through constBits keeps one buffer.
  uchar* bits = const_cast<uchar*>(image->constBits());
  const qsizetype stride = image->bytesPerLine();
  const int left = bounds.left(), right = bounds.right() + 1, top = bounds.top(), bottom = bounds.bottom() + 1;
  const int gy = Y * ratio;
  for (int i = 0; i < count; ++i) {
    const TGlyphInk& g = *placed[i].Glyph;
    const int gx = placed[i].X;
    const bool inside = bounds.contains(g.Box.translated(gx, gy));
    for (const TInkSpan& span : g.Ink) {
      const int y = gy + span.Y;
      int x0 = gx + span.X;
      int x1 = x0 + span.Length;
      if (!inside) {
        if (y < top || y >= bottom) continue;
        x0 = std::max(x0, left);
        x1 = std::min(x1, right);
        if (x0 >= x1) continue;
      }
      std::fill(reinterpret_cast<QRgb*>(bits + y * stride) + x0, reinterpret_cast<QRgb*>(bits + y * stride) + x1, color);
    }
  }
  ++m_stats.TextsStamped;
  return true;
}

TSize TQtCanvas::TextExtent(const QString& Text) const {
  if (NeedsShaping(Text)) {
    const QFontMetrics fm(WithShaping(ToQFont(Font())), m_painter->device());
    return TSize{fm.horizontalAdvance(Text), fm.height()};
  }
  const QFontMetrics& fm = Metrics();
  return TSize{fm.horizontalAdvance(Text), fm.height()};
}

// ---------------------------------------------------------------------------------------------

TCanvasRecord& TRecordingCanvas::Add(TCanvasRecord::TKind Kind) {
  TCanvasRecord& r = m_records.emplace_back();
  r.Kind = Kind;
  r.Pen = Pen();
  r.Brush = Brush();
  r.Font = Font();
  return r;
}

void TRecordingCanvas::DoLine(TPoint From, TPoint To) { Add(TCanvasRecord::rkLine).Points = {From, To}; }

void TRecordingCanvas::DoPolyline(std::span<const TPoint> Points) {
  Add(TCanvasRecord::rkPolyline).Points.assign(Points.begin(), Points.end());
}

void TRecordingCanvas::DoPolygon(std::span<const TPoint> Points) {
  Add(TCanvasRecord::rkPolygon).Points.assign(Points.begin(), Points.end());
}

void TRecordingCanvas::DoEllipse(const TRect& R) { Add(TCanvasRecord::rkEllipse).Rect = R; }

void TRecordingCanvas::DoRectangle(const TRect& R) { Add(TCanvasRecord::rkRectangle).Rect = R; }

void TRecordingCanvas::DoFillRect(const TRect& R) { Add(TCanvasRecord::rkFillRect).Rect = R; }

void TRecordingCanvas::DoTextOut(int X, int Y, const QString& Text) {
  TCanvasRecord& r = Add(TCanvasRecord::rkTextOut);
  r.Points = {TPoint{X, Y}};
  r.Text = Text;
}

TSize TRecordingCanvas::TextExtent(const QString& Text) const {
  const QFontMetrics fm(NeedsShaping(Text) ? WithShaping(ToQFont(Font())) : ToQFont(Font()));
  return TSize{fm.horizontalAdvance(Text), fm.height()};
}

void TRecordingCanvas::Replay(TCanvas& Target) const {
  for (const TCanvasRecord& r : m_records) {
    Target.Pen() = r.Pen;
    Target.Brush() = r.Brush;
    const int ppi = Target.Font().PixelsPerInch;
    Target.Font() = r.Font;
    Target.Font().PixelsPerInch = ppi;
    switch (r.Kind) {
      case TCanvasRecord::rkLine:
        Target.MoveTo(r.Points[0].X, r.Points[0].Y);
        Target.LineTo(r.Points[1].X, r.Points[1].Y);
        break;
      case TCanvasRecord::rkPolyline: Target.Polyline(r.Points); break;
      case TCanvasRecord::rkPolygon: Target.Polygon(r.Points); break;
      case TCanvasRecord::rkEllipse: Target.Ellipse(r.Rect); break;
      case TCanvasRecord::rkRectangle: Target.Rectangle(r.Rect); break;
      case TCanvasRecord::rkFillRect: Target.FillRect(r.Rect); break;
      case TCanvasRecord::rkTextOut: Target.TextOut(r.Points[0].X, r.Points[0].Y, r.Text); break;
    }
  }
}
