/*
 * Turns a recorded canvas into Windows metafile bytes, either EMF or placeable WMF.
 * TMetafileWriter holds what both kinds share: it walks the canvas records in order, writes a pen,
 * brush or font object only when a record's differs from the last one, and numbers objects through
 * TObjectTable. Each concrete writer supplies the record layout through Begin, End, Simple and the
 * shape methods that the base calls back by static cast. Both writers build into one TBytes
 * buffer, leave size and count fields at zero, and patch them at absolute offsets once everything
 * is written, so Write must run once on a fresh writer.
 */
#include "platform/Metafile.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/TextCodec.h"

namespace {

// Little-endian byte output with patching of earlier fields.
class TBytes {
 public:
  // Every field is appended here; Pos is the offset of the next byte, which Begin stores so that
  // End can patch the record's size.
  QByteArray Data;
  int Pos() const { return static_cast<int>(Data.size()); }
  void U8(quint8 V) { Data.append(static_cast<char>(V)); }
  void U16(quint16 V) {
    U8(V & 0xFF);
    U8(V >> 8);
  }
  // A negative value goes out as its two's-complement 16 bits, so -1 becomes 0xFFFF; a value
  // beyond 16 bits keeps only its low bits, which is why the WMF writer passes coordinates through
  // Clamp16 first.
  void I16(int V) { U16(static_cast<quint16>(static_cast<qint16>(V))); }
  void U32(quint32 V) {
    U16(V & 0xFFFF);
    U16(V >> 16);
  }
  void I32(qint32 V) { U32(static_cast<quint32>(V)); }
  // The float's bits are copied, not converted, so 0.0f writes four zero bytes.
  void F32(float V) {
    quint32 bits;
    std::memcpy(&bits, &V, 4);
    U32(bits);
  }
  // Aligns the whole buffer, not the record; every record starts aligned here, so the two come to
  // the same.
  void Pad(int Align) {
    while (Data.size() % Align) U8(0);
  }
  void Patch16(int At, quint16 V) {
    Data[At] = static_cast<char>(V & 0xFF);
    Data[At + 1] = static_cast<char>(V >> 8);
  }
  void Patch32(int At, quint32 V) {
    Patch16(At, V & 0xFFFF);
    Patch16(At + 2, V >> 16);
  }
};

// Keeps only the low 24 bits, so the top byte written is always zero.
quint32 ColorRef(TColor Color) { return static_cast<quint32>(ColorToRGB(Color)) & 0xFFFFFFu; }

// Both writers index this directly by a pen's Style, so its order must follow that enumeration.
constexpr quint32 kPenStyles[] = {0 /*solid*/, 1 /*dash*/, 2 /*dot*/, 3 /*dash-dot*/, 4 /*dash-dot-dot*/,
                                  5 /*null*/, 6 /*inside frame*/};

// Brush style and hatch of the platform's logical brush.
void BrushStyle(const TBrush& B, quint32& Style, quint32& Hatch) {
  Hatch = 0;
  switch (B.Style) {
    case bsSolid: Style = 0; break;
    case bsClear: Style = 1; break;
    default:
      Style = 2;
      Hatch = static_cast<quint32>(B.Style - bsHorizontal);  // HS_HORIZONTAL .. HS_DIAGCROSS
      break;
  }
}

// Which graphics objects a record draws with.
bool UsesPen(TCanvasRecord::TKind K) { return K != TCanvasRecord::rkTextOut; }
// Only closed shapes fill; lines and text leave the current brush selected, so a later fill reuses
// it unless it changed.
bool UsesBrush(TCanvasRecord::TKind K) {
  return K == TCanvasRecord::rkPolygon || K == TCanvasRecord::rkEllipse || K == TCanvasRecord::rkRectangle ||
         K == TCanvasRecord::rkFillRect;
}

// Lowest-free-slot object table, as both metafile kinds number their objects.
class TObjectTable {
 public:
  // First is the number of the first slot: 1 for EMF, whose index 0 is the metafile itself, and 0
  // for WMF.
  explicit TObjectTable(int First) : m_first(First) {}
  // Reuses the lowest freed slot before growing: with slots 0, 1 and 2 in use and 1 removed, the
  // next Add returns 1, and only growth raises Peak.
  int Add() {
    for (size_t i = 0; i < m_used.size(); ++i)
      if (!m_used[i]) {
        m_used[i] = true;
        return static_cast<int>(i) + m_first;
      }
    m_used.push_back(true);
    m_peak = std::max(m_peak, static_cast<int>(m_used.size()));
    return static_cast<int>(m_used.size()) - 1 + m_first;
  }
  void Remove(int Index) { m_used[Index - m_first] = false; }
  // The most slots in use at once, which the headers store as their handle or object count.
  int Peak() const { return m_peak; }

 private:
  int m_first;
  int m_peak = 0;
  std::vector<bool> m_used;
};

// What a record's fill rectangle means when drawn as a pen-less rectangle: GDI leaves out the
// right and bottom edge then, so the box grows by one.
TRect FillBox(const TRect& R) { return TRect{R.Left, R.Top, R.Right + 1, R.Bottom + 1}; }

// Measures each UTF-16 unit with the record's font and returns the box from the start point; with
// Advances given, one width per unit is appended, which becomes the EMF text record's spacing
// array.
TRect TextBounds(const TCanvasRecord& R, std::vector<int>* Advances) {
  const QFontMetrics fm(ToQFont(R.Font));
  int width = 0;
  for (qsizetype i = 0; i < R.Text.size(); ++i) {
    int adv = 0;
    // A surrogate pair is measured as one character and its width goes to the high half; the low
    // half after it matches neither branch and gets 0, so the count still equals Text.size().
    if (R.Text[i].isHighSurrogate() && i + 1 < R.Text.size()) {
      adv = fm.horizontalAdvance(R.Text.mid(i, 2));
    } else if (!R.Text[i].isLowSurrogate() || i == 0 || !R.Text[i - 1].isHighSurrogate()) {
      adv = fm.horizontalAdvance(R.Text.mid(i, 1));
    }
    if (Advances) Advances->push_back(adv);
    width += adv;
  }
  // Points[0] must exist; the start point is the box's top-left, matching the top-left text
  // alignment both writers set.
  const TPoint at = R.Points[0];
  return TRect{at.X, at.Y, at.X + width, at.Y + fm.height()};
}

// Points must not be empty; the EMF caller returns early on an empty list.
TRect PointBounds(const std::vector<TPoint>& Points) {
  TRect b{Points[0].X, Points[0].Y, Points[0].X, Points[0].Y};
  for (const TPoint& p : Points) {
    b.Left = std::min(b.Left, p.X);
    b.Top = std::min(b.Top, p.Y);
    b.Right = std::max(b.Right, p.X);
    b.Bottom = std::max(b.Bottom, p.Y);
  }
  return b;
}

// LOGFONT up to its face name: numbers of 32 bits in an EMF, of 16 in a WMF.
void LogFontHead(TBytes& b, const TFont& F, int Height, bool Wide) {
  // Height, width, escapement, orientation and weight: 700 for bold, 400 otherwise; Wide picks the
  // 32-bit EMF layout over the 16-bit WMF one.
  for (int v : {Height, 0, 0, 0, (F.Style & fsBold) ? 700 : 400}) Wide ? b.I32(v) : b.I16(v);
  b.U8((F.Style & fsItalic) ? 1 : 0);
  b.U8((F.Style & fsUnderline) ? 1 : 0);
  b.U8((F.Style & fsStrikeOut) ? 1 : 0);
  b.U8(1);  // DEFAULT_CHARSET
  b.U8(0);
  b.U8(0);
  b.U8(0);
  // Output precision, clip precision, quality and pitch-and-family all stay 0.
  b.U8(0);
}

// What both metafile kinds do alike: the graphics objects they make and select as a record's pen,
// brush, font and text colours change, and the order a record draws in. W writes the records.
template <class W>
class TMetafileWriter {
 protected:
  TMetafileWriter(const TMetafile& M, int FirstObject) : m_m(M), m_objects(FirstObject) {}
  // W must derive from TMetafileWriter<W> and befriend it, since the hooks called through this are
  // private there.
  W& Self() { return static_cast<W&>(*this); }

  void Record(const TCanvasRecord& R) {
    if (R.Kind == TCanvasRecord::rkFillRect) {
      // A fill is drawn as a rectangle without an outline: a clear pen is selected, and FillBox
      // widens the box by the edge GDI then leaves out.
      UsePen(TPen{clBlack, 1, psClear});
    } else if (UsesPen(R.Kind)) {
      UsePen(R.Pen);
    }
    if (UsesBrush(R.Kind)) UseBrush(R.Brush);
    switch (R.Kind) {
      case TCanvasRecord::rkLine:
        Self().PointRecord(W::kMoveTo, R.Points[0]);
        Self().PointRecord(W::kLineTo, R.Points[1]);
        break;
      case TCanvasRecord::rkPolyline: Self().Polyline(R.Points); break;
      case TCanvasRecord::rkPolygon: Self().Polygon(R.Points); break;
      case TCanvasRecord::rkEllipse: Self().Box(W::kEllipse, R.Rect); break;
      case TCanvasRecord::rkRectangle: Self().Box(W::kRectangle, R.Rect); break;
      case TCanvasRecord::rkFillRect: Self().Box(W::kRectangle, FillBox(R.Rect)); break;
      case TCanvasRecord::rkTextOut: Self().Text(R); break;
    }
  }

  // Compares with the last pen asked for; the first call always writes, since m_pen starts empty.
  void UsePen(const TPen& P) {
    if (m_pen && *m_pen == P) return;
    m_pen = P;
    Self().NewPen(P);
  }
  void UseBrush(const TBrush& B) {
    if (m_brush && *m_brush == B) return;
    m_brush = B;
    Self().NewBrush(B);
  }
  // The text colour is not part of the font object.
  void UseFont(const TFont& F) {
    // The colour is cleared in the key, so black then red text in the same font makes one font
    // record and two text-colour records.
    TFont key = F;
    key.Color = 0;
    if (m_font && *m_font == key) return;
    m_font = key;
    Create(m_fontObj, W::kCreateFont, [&](int Index) { Self().FontRecord(F, Index); });
  }
  // Text colour, background mode and background colour are device-context states, written only
  // when they change; the background colour is tracked only while the mode is opaque.
  void UseTextState(const TCanvasRecord& R) {
    const quint32 color = ColorRef(R.Font.Color);
    if (m_textColor != color) {
      m_textColor = color;
      Self().ColorRecord(W::kSetTextColor, color);
    }
    const quint32 mode = R.Brush.Style == bsSolid ? 2 : 1;  // OPAQUE : TRANSPARENT
    if (m_bkMode != mode) {
      m_bkMode = mode;
      Self().Simple(W::kSetBkMode, mode);
    }
    if (mode == 2 && m_bkColor != ColorRef(R.Brush.Color)) {
      m_bkColor = ColorRef(R.Brush.Color);
      Self().ColorRecord(W::kSetBkColor, *m_bkColor);
    }
  }

  // One record making an object (Body writes all after the record's type, given the object's
  // index), then selecting it in place of Current.
  template <class Type, class Body>
  void Create(std::optional<int>& Current, Type Record, Body Fill) {
    // The index is taken before the old object is freed, so the new object never lands in the slot
    // of the one still selected.
    const int index = m_objects.Add();
    Self().Begin(Record);
    Fill(index);
    Self().End();
    Replace(Current, index);
  }
  // Selects a new object and deletes the one it replaces.
  void Replace(std::optional<int>& Current, int New) {
    // The new object is selected before the old one is deleted, so no object is deleted while
    // selected.
    Self().Simple(W::kSelectObject, static_cast<quint32>(New));
    if (Current) {
      Self().Simple(W::kDeleteObject, static_cast<quint32>(*Current));
      m_objects.Remove(*Current);
    }
    Current = New;
  }

  const TMetafile& m_m;
  TBytes b;
  // Offset of the record being written, set by Begin and read by End to patch its size.
  int m_start = 0;
  TObjectTable m_objects;
  std::optional<TPen> m_pen;
  std::optional<TBrush> m_brush;
  std::optional<TFont> m_font;
  std::optional<int> m_penObj, m_brushObj, m_fontObj;
  // Empty until first written, so the first text record sets every one of these states.
  std::optional<quint32> m_textColor, m_bkMode, m_bkColor;
};

// ---- EMF ----

enum : quint32 {
  EMR_HEADER = 1, EMR_POLYGON = 3, EMR_POLYLINE = 4, EMR_EOF = 14, EMR_SETMAPMODE = 17, EMR_SETBKMODE = 18,
  EMR_SETPOLYFILLMODE = 19, EMR_SETTEXTALIGN = 22, EMR_SETTEXTCOLOR = 24, EMR_SETBKCOLOR = 25,
  EMR_MOVETOEX = 27, EMR_SELECTOBJECT = 37, EMR_CREATEPEN = 38, EMR_CREATEBRUSHINDIRECT = 39,
  EMR_DELETEOBJECT = 40, EMR_ELLIPSE = 42, EMR_RECTANGLE = 43, EMR_LINETO = 54,
  EMR_EXTCREATEFONTINDIRECTW = 82, EMR_EXTTEXTOUTW = 84
};
// Stock objects are selected by these numbers and never created or deleted, so they take no slot
// in the object table.
constexpr quint32 kStockNullBrush = 0x80000005u, kStockNullPen = 0x80000008u;
// The header's own size, so the description starts right after it.
constexpr int kEmfHeaderSize = 108;

class TEmfWriter : public TMetafileWriter<TEmfWriter> {
 public:
  explicit TEmfWriter(const TMetafile& M) : TMetafileWriter(M, 1) {}  // index 0 stands for the metafile itself

  QByteArray Write() {
    WriteHeader();
    Simple(EMR_SETMAPMODE, 1);       // MM_TEXT
    Simple(EMR_SETPOLYFILLMODE, 1);  // ALTERNATE
    Simple(EMR_SETTEXTALIGN, 0);     // TA_TOP | TA_LEFT
    for (const TCanvasRecord& r : m_m.Canvas().Records()) Record(r);
    // The end-of-file record: no palette.
    Begin(EMR_EOF);
    b.U32(0);
    b.U32(16);
    b.U32(20);  // this record's size, read backwards from the end
    End();
    // Offsets 48, 52 and 56 are the header's byte total, record count and handle count; the handle
    // count adds one for index 0.
    b.Patch32(48, static_cast<quint32>(b.Pos()));
    b.Patch32(52, static_cast<quint32>(m_records));
    b.Patch16(56, static_cast<quint16>(m_objects.Peak() + 1));
    return b.Data;
  }

 private:
  friend TMetafileWriter<TEmfWriter>;
  static constexpr quint32 kMoveTo = EMR_MOVETOEX, kLineTo = EMR_LINETO, kEllipse = EMR_ELLIPSE,
                           kRectangle = EMR_RECTANGLE, kCreateFont = EMR_EXTCREATEFONTINDIRECTW,
                           kSelectObject = EMR_SELECTOBJECT, kDeleteObject = EMR_DELETEOBJECT,
                           kSetTextColor = EMR_SETTEXTCOLOR, kSetBkMode = EMR_SETBKMODE,
                           kSetBkColor = EMR_SETBKCOLOR;

  // Each EMF record starts with its type and a 32-bit byte size, left 0 here for End to patch.
  void Begin(quint32 Type) {
    m_start = b.Pos();
    b.U32(Type);
    b.U32(0);
  }
  // Pads before measuring, so every size is a multiple of four; m_records counts each record, the
  // header and end record included.
  void End() {
    b.Pad(4);
    b.Patch32(m_start + 4, static_cast<quint32>(b.Pos() - m_start));
    ++m_records;
  }
  void Simple(quint32 Type, quint32 Value) {
    Begin(Type);
    b.U32(Value);
    End();
  }
  void ColorRecord(quint32 Type, quint32 Color) { Simple(Type, Color); }
  void RectL(const TRect& R) {
    b.I32(R.Left);
    b.I32(R.Top);
    b.I32(R.Right);
    b.I32(R.Bottom);
  }

  void WriteHeader() {
    // ppi is at least 1, so the conversions below never divide by zero.
    const int w = m_m.Width(), h = m_m.Height(), ppi = std::max(1, m_m.PixelsPerInch());
    QString desc;
    // Two strings, each ended by a NUL, plus a final NUL; with both empty there is none, and the
    // offset written below stays 0.
    if (!m_m.CreatedBy().isEmpty() || !m_m.Description().isEmpty())
      desc = m_m.CreatedBy() + QChar(0) + m_m.Description() + QChar(0) + QChar(0);
    Begin(EMR_HEADER);
    RectL(TRect{0, 0, w - 1, h - 1});
    // The frame is in hundredths of a millimetre, 2540 per inch: 96 pixels at 96 ppi give 2540, so
    // the inclusive right edge is 2539.
    RectL(TRect{0, 0, static_cast<int>(std::lround(w * 2540.0 / ppi)) - 1,
                static_cast<int>(std::lround(h * 2540.0 / ppi)) - 1});
    b.U32(0x464D4520u);  // " EMF"
    b.U32(0x10000u);
    b.U32(0);  // bytes
    b.U32(0);  // records
    b.U16(0);  // handles
    b.U16(0);
    b.U32(static_cast<quint32>(desc.size()));
    b.U32(desc.isEmpty() ? 0 : kEmfHeaderSize);
    b.U32(0);  // palette entries
    // The reference device is the page itself at the screen's resolution.
    b.I32(w);
    b.I32(h);
    // The device size in millimetres, at least 1: 800 pixels at 96 ppi give 211.67, rounded to
    // 212.
    b.I32(std::max(1, static_cast<int>(std::lround(w * 25.4 / ppi))));
    b.I32(std::max(1, static_cast<int>(std::lround(h * 25.4 / ppi))));
    b.U32(0);  // no pixel format
    b.U32(0);
    b.U32(0);  // no OpenGL
    b.I32(static_cast<qint32>(std::lround(w * 25400.0 / ppi)));
    b.I32(static_cast<qint32>(std::lround(h * 25400.0 / ppi)));
    // The description's UTF-16 units follow the header at kEmfHeaderSize; its length above counts
    // units, not bytes.
    for (QChar c : desc) b.U16(c.unicode());
    End();
  }

  // A clear pen or brush is the stock null object: nothing to make or delete later.
  void SelectStock(std::optional<int>& Current, quint32 Stock) {
    Simple(EMR_SELECTOBJECT, Stock);
    if (Current) {
      Simple(EMR_DELETEOBJECT, static_cast<quint32>(*Current));
      m_objects.Remove(*Current);
      Current.reset();
    }
  }

  // Unlike WMF, a clear pen selects a stock object; other pens get a record of index, style, width
  // as a point whose y is 0, and colour, with negative widths written as 0.
  void NewPen(const TPen& P) {
    if (P.Style == psClear) return SelectStock(m_penObj, kStockNullPen);
    Create(m_penObj, EMR_CREATEPEN, [&](int Index) {
      b.U32(static_cast<quint32>(Index));
      b.U32(kPenStyles[P.Style]);
      b.I32(std::max(0, P.Width));
      b.I32(0);
      b.U32(ColorRef(P.Color));
    });
  }
  void NewBrush(const TBrush& B) {
    if (B.Style == bsClear) return SelectStock(m_brushObj, kStockNullBrush);
    quint32 style, hatch;
    BrushStyle(B, style, hatch);
    Create(m_brushObj, EMR_CREATEBRUSHINDIRECT, [&](int Index) {
      b.U32(static_cast<quint32>(Index));
      b.U32(style);
      b.U32(ColorRef(B.Color));
      b.U32(hatch);
    });
  }
  void FontRecord(const TFont& F, int Index) {
    b.U32(static_cast<quint32>(Index));
    LogFontHead(b, F, F.Height, true);
    const QString face = F.Name.left(31);
    // At most 31 characters and zeros after them, so the 32-unit face name always ends with a NUL.
    for (int i = 0; i < 32; ++i) b.U16(i < face.size() ? face[i].unicode() : 0);
  }

  void PointRecord(quint32 Type, TPoint P) {
    Begin(Type);
    b.I32(P.X);
    b.I32(P.Y);
    End();
  }
  void Polyline(const std::vector<TPoint>& P) { Points(EMR_POLYLINE, P); }
  void Polygon(const std::vector<TPoint>& P) { Points(EMR_POLYGON, P); }
  // An empty list writes nothing; otherwise the record holds the points' bounds, their count and
  // 32-bit x, y pairs.
  void Points(quint32 Type, const std::vector<TPoint>& P) {
    if (P.empty()) return;
    Begin(Type);
    RectL(PointBounds(P));
    b.U32(static_cast<quint32>(P.size()));
    for (const TPoint& p : P) {
      b.I32(p.X);
      b.I32(p.Y);
    }
    End();
  }
  void Box(quint32 Type, const TRect& R) {
    Begin(Type);
    RectL(R);
    End();
  }

  void Text(const TCanvasRecord& R) {
    if (R.Text.isEmpty()) return;
    // Font and text states are selected before the record that draws with them; empty text writes
    // neither.
    UseFont(R.Font);
    UseTextState(R);
    std::vector<int> dx;
    const TRect bounds = TextBounds(R, &dx);
    const int n = static_cast<int>(R.Text.size());
    // The record header, bounds, graphics mode, two scales and the fixed text fields before the
    // string come to 76 bytes.
    const int offString = 76;
    // The string is padded to four bytes: 5 units take 10 bytes, rounded up to 12, so the spacing
    // array starts at 88.
    const int offDx = offString + ((2 * n + 3) / 4) * 4;
    Begin(EMR_EXTTEXTOUTW);
    // The first rectangle is inclusive; the second, written below, keeps the exclusive edges.
    RectL(TRect{bounds.Left, bounds.Top, bounds.Right - 1, bounds.Bottom - 1});
    b.U32(1);  // GM_COMPATIBLE
    b.F32(0);
    b.F32(0);
    b.I32(R.Points[0].X);
    b.I32(R.Points[0].Y);
    b.U32(static_cast<quint32>(n));
    b.U32(offString);
    b.U32(0);  // options
    RectL(bounds);
    b.U32(static_cast<quint32>(offDx));
    // Every UTF-16 unit is written, so the count n and the dx entries line up with these units,
    // surrogate halves included.
    for (QChar c : R.Text) b.U16(c.unicode());
    b.Pad(4);
    for (int a : dx) b.I32(a);
    End();
  }

  int m_records = 0;
};

// ---- WMF ----

enum : quint16 {
  META_EOF = 0x0000, META_SETBKCOLOR = 0x0201, META_SETBKMODE = 0x0102, META_SETPOLYFILLMODE = 0x0106,
  META_SETTEXTCOLOR = 0x0209, META_SETWINDOWORG = 0x020B, META_SETWINDOWEXT = 0x020C,
  META_SETTEXTALIGN = 0x012E, META_SELECTOBJECT = 0x012D, META_DELETEOBJECT = 0x01F0, META_LINETO = 0x0213,
  META_MOVETO = 0x0214, META_POLYGON = 0x0324, META_POLYLINE = 0x0325, META_ELLIPSE = 0x0418,
  META_RECTANGLE = 0x041B, META_TEXTOUT = 0x0521, META_CREATEPENINDIRECT = 0x02FA,
  META_CREATEFONTINDIRECT = 0x02FB, META_CREATEBRUSHINDIRECT = 0x02FC
};
// WMF point counts are signed 16-bit numbers, so no record carries more points than this.
constexpr int kMaxWmfPoints = 32767;

// WMF coordinates and sizes are 16 bits; values beyond are pinned to the nearest bound, not
// wrapped.
int Clamp16(int V) { return std::clamp(V, -32768, 32767); }

class TWmfWriter : public TMetafileWriter<TWmfWriter> {
 public:
  // WMF create records carry no index: readers put each object in the lowest free slot from 0, the
  // rule TObjectTable follows, so the indices selected here match theirs.
  explicit TWmfWriter(const TMetafile& M) : TMetafileWriter(M, 0) {}

  QByteArray Write() {
    const int w = Clamp16(m_m.Width()), h = Clamp16(m_m.Height());
    // The box states the page's size at 96 units per inch; the records stay in the pixels of the
    // device it was recorded against, which the window extent maps onto the box.
    const double toBox = double(TMetafile::PlaceableUnitsPerInch) / m_m.PixelsPerInch();
    const int boxW = Clamp16(static_cast<int>(std::lround(m_m.Width() * toBox)));
    const int boxH = Clamp16(static_cast<int>(std::lround(m_m.Height() * toBox)));
    // Placeable header; its checksum is the XOR of its first ten words.
    b.U32(TMetafile::PlaceableKey);
    b.U16(0);
    b.I16(0);
    b.I16(0);
    b.I16(boxW);
    b.I16(boxH);
    b.U16(TMetafile::PlaceableUnitsPerInch);
    b.U32(0);
    quint16 sum = 0;
    // The ten words are the key, the handle, the four box edges, the units per inch and the
    // reserved 32 bits.
    for (int i = 0; i < 20; i += 2)
      sum ^= static_cast<quint16>(static_cast<quint8>(b.Data[i]) | (static_cast<quint8>(b.Data[i + 1]) << 8));
    b.U16(sum);
    // Standard header.
    m_header = b.Pos();
    b.U16(1);  // in memory
    b.U16(9);  // header words
    b.U16(0x0300);
    b.U32(0);  // size in words
    b.U16(0);  // objects
    b.U32(0);  // largest record
    b.U16(0);
    Begin(META_SETWINDOWORG);
    b.I16(0);
    b.I16(0);
    End();
    Begin(META_SETWINDOWEXT);
    // Height before width, as WMF parameters run in reverse order.
    b.I16(h);
    b.I16(w);
    End();
    Simple(META_SETPOLYFILLMODE, 1);
    Simple(META_SETTEXTALIGN, 0);
    // Some readers (libwmf) frame the picture by what it draws rather than by the window extent, and
    // stretch that to the page: an invisible rectangle over the whole page makes the page the frame.
    // They add the pen's pixel to its far corner, which therefore stands one pixel in.
    UsePen(TPen{clBlack, 1, psClear});
    UseBrush(TBrush{clWhite, bsClear});
    Box(META_RECTANGLE, TRect{0, 0, w - 1, h - 1});
    for (const TCanvasRecord& r : m_m.Canvas().Records()) Record(r);
    Begin(META_EOF);
    End();
    // The size counts words from the standard header on; the placeable header stays outside it.
    b.Patch32(m_header + 6, static_cast<quint32>((b.Pos() - m_header) / 2));
    b.Patch16(m_header + 10, static_cast<quint16>(m_objects.Peak()));
    b.Patch32(m_header + 12, m_maxRecord);
    return b.Data;
  }

 private:
  friend TMetafileWriter<TWmfWriter>;
  static constexpr quint16 kMoveTo = META_MOVETO, kLineTo = META_LINETO, kEllipse = META_ELLIPSE,
                           kRectangle = META_RECTANGLE, kCreateFont = META_CREATEFONTINDIRECT,
                           kSelectObject = META_SELECTOBJECT, kDeleteObject = META_DELETEOBJECT,
                           kSetTextColor = META_SETTEXTCOLOR, kSetBkMode = META_SETBKMODE,
                           kSetBkColor = META_SETBKCOLOR;

  // A WMF record is a 32-bit size in 16-bit words and a 16-bit function number, then its
  // parameters; a record without parameters is 3 words.
  void Begin(quint16 Function) {
    m_start = b.Pos();
    b.U32(0);
    b.U16(Function);
  }
  // Pads to an even byte count before measuring, and keeps the largest size for the header.
  void End() {
    b.Pad(2);
    const quint32 words = static_cast<quint32>((b.Pos() - m_start) / 2);
    b.Patch32(m_start, words);
    m_maxRecord = std::max(m_maxRecord, words);
  }
  // Only the low 16 bits of Value are written; colours go through ColorRecord, which keeps all 32.
  void Simple(quint16 Function, quint32 Value) {
    Begin(Function);
    b.U16(static_cast<quint16>(Value));
    End();
  }
  void ColorRecord(quint16 Function, quint32 Color) {
    Begin(Function);
    b.U32(Color);
    End();
  }

  // A clear pen or brush is made as an object too, with its style from kPenStyles or BrushStyle;
  // the index Create passes goes unused.
  void NewPen(const TPen& P) {
    Create(m_penObj, META_CREATEPENINDIRECT, [&](int) {
      b.U16(static_cast<quint16>(kPenStyles[P.Style]));
      b.I16(Clamp16(std::max(0, P.Width)));
      b.I16(0);
      b.U32(ColorRef(P.Color));
    });
  }
  void NewBrush(const TBrush& B) {
    quint32 style, hatch;
    BrushStyle(B, style, hatch);
    Create(m_brushObj, META_CREATEBRUSHINDIRECT, [&](int) {
      b.U16(static_cast<quint16>(style));
      b.U32(ColorRef(B.Color));
      b.U16(static_cast<quint16>(hatch));
    });
  }
  void FontRecord(const TFont& F, int) {
    LogFontHead(b, F, Clamp16(F.Height), false);
    // At most 31 Windows-1252 bytes plus a NUL; End pads an odd total to even.
    QByteArray face = EncodeWin1252(F.Name).left(31);
    face.append('\0');
    b.Data.append(face);
  }

  // WMF points run y first.
  void PointRecord(quint16 Function, TPoint P) {
    Begin(Function);
    b.I16(Clamp16(P.Y));
    b.I16(Clamp16(P.X));
    End();
  }
  // Count is written signed, so callers keep it at most kMaxWmfPoints; each point goes x first.
  void PointsRecord(quint16 Function, const TPoint* P, int Count) {
    Begin(Function);
    b.I16(Count);
    for (int i = 0; i < Count; ++i) {
      b.I16(Clamp16(P[i].X));
      b.I16(Clamp16(P[i].Y));
    }
    End();
  }
  // Long lines go out in pieces that share their end points.
  void Polyline(const std::vector<TPoint>& P) {
    const int n = static_cast<int>(P.size());
    for (int from = 0; from < n;) {
      const int count = std::min(kMaxWmfPoints, n - from);
      PointsRecord(META_POLYLINE, P.data() + from, count);
      if (from + count >= n) break;
      from += count - 1;
    }
  }
  void Polygon(const std::vector<TPoint>& P) {
    // Only the polygon's first kMaxWmfPoints points are written.
    if (!P.empty()) PointsRecord(META_POLYGON, P.data(), std::min<int>(kMaxWmfPoints, static_cast<int>(P.size())));
  }
  // Edges in reverse order, bottom first.
  void Box(quint16 Function, const TRect& R) {
    Begin(Function);
    b.I16(Clamp16(R.Bottom));
    b.I16(Clamp16(R.Right));
    b.I16(Clamp16(R.Top));
    b.I16(Clamp16(R.Left));
    End();
  }

  void Text(const TCanvasRecord& R) {
    // Text is encoded before the empty check, so text whose encoding comes out empty selects no
    // font and writes nothing.
    const QByteArray text = EncodeWin1252(R.Text).left(32767);
    if (text.isEmpty()) return;
    UseFont(R.Font);
    UseTextState(R);
    Begin(META_TEXTOUT);
    b.U16(static_cast<quint16>(text.size()));
    b.Data.append(text);
    b.Pad(2);
    b.I16(Clamp16(R.Points[0].Y));
    b.I16(Clamp16(R.Points[0].X));
    End();
  }

  int m_header = 0;
  quint32 m_maxRecord = 0;
};

}  // namespace

// Size and resolution are kept at least 1, so the writers never divide by zero or write an empty
// page.
TMetafile::TMetafile(int Width, int Height, int PixelsPerInch)
    : m_width(std::max(1, Width)), m_height(std::max(1, Height)), m_ppi(std::max(1, PixelsPerInch)),
      m_canvas(m_ppi) {
  m_canvas.Font().PixelsPerInch = m_ppi;
}

void TMetafile::SetDescription(const QString& CreatedBy, const QString& Description) {
  m_createdBy = CreatedBy;
  m_description = Description;
}

QByteArray TMetafile::EmfBytes() const { return TEmfWriter(*this).Write(); }

QByteArray TMetafile::PlaceableWmfBytes() const { return TWmfWriter(*this).Write(); }

bool TMetafile::SaveToFile(const QString& FileName, QString* Error) const {
  // A ".wmf" suffix in any case gives a placeable WMF; every other name, no suffix included, gets
  // EMF bytes.
  const bool wmf = QFileInfo(FileName).suffix().compare(QLatin1String("wmf"), Qt::CaseInsensitive) == 0;
  return WriteFileAtomic(FileName, wmf ? PlaceableWmfBytes() : EmfBytes(), Error);
}
