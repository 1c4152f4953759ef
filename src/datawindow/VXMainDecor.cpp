// What the data window draws over the sheet's own cell painting: colour swatches and symbol
// images in cells holding a colour or symbol code, and, while the graphs window is linked, the
// plot markers in the variable headers and the status lights in the case headers.
#include <QComboBox>
#include <QFont>
#include <QPainter>
#include <cstdlib>

#include "components/VoduvaLibrary.h"
#include "datawindow/VXMain.h"
#include "graphs/VXGraphs.h"
#include "graphs/Vxsett.h"

namespace {

constexpr int kSymbolCount = 19;
constexpr int kImageSize = 13;
constexpr int kLedSize = 8;

bool IsHexDigit(QChar c) {
  return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
         (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

QImage BlankImage(int Size) {
  QImage image(Size, Size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// The shapes as the plots draw them, small enough for a 13-pixel image.
QImage SymbolImage(int Shape) {
  QImage image = BlankImage(kImageSize);
  if (Shape == 0) return image;
  TQtCanvas canvas(&image);
  DrawSymbolShape(canvas, static_cast<uint8_t>(Shape), kImageSize / 2, kImageSize / 2, 5, clBlack);
  return image;
}

// 0 to 3 the apex letters, 4 label, 5 shape, 6 size, 7 colour, 8 tie-line variable.
QImage MarkerImage(int Index) {
  QImage image = BlankImage(kImageSize);
  QPainter p(&image);
  const QColor ink(0, 0, 0);
  if (Index <= 3) {
    p.setPen(QColor(0x80, 0, 0));
    p.setBrush(QColor(0xC0, 0x10, 0x10));
    p.drawRoundedRect(QRectF(0.5, 0.5, 12, 12), 2, 2);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(10);
    font.setBold(true);
    font.setStyleStrategy(QFont::NoAntialias);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, kImageSize, kImageSize), Qt::AlignCenter, QString(QLatin1Char(char('A' + Index))));
    return image;
  }
  switch (Index) {
    case 4:  // a label: a card with two lines of text
      p.setPen(ink);
      p.setBrush(QColor(0xFF, 0xFF, 0xE0));
      p.drawRect(0, 2, 12, 8);
      p.drawLine(2, 5, 9, 5);
      p.drawLine(2, 7, 7, 7);
      break;
    case 5:  // shapes: a triangle and a circle
      p.setPen(ink);
      p.setBrush(QColor(0, 0, 0x80));
      p.drawPolygon(QPolygon({QPoint(0, 11), QPoint(6, 11), QPoint(3, 5)}));
      p.drawEllipse(6, 1, 6, 6);
      break;
    case 6:  // sizes: a small and a large square
      p.setPen(ink);
      p.setBrush(QColor(0, 0x80, 0));
      p.drawRect(0, 8, 3, 3);
      p.drawRect(5, 3, 7, 8);
      break;
    case 7:  // colours: three dots
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0xFF, 0, 0));
      p.drawEllipse(0, 1, 6, 6);
      p.setBrush(QColor(0, 0xC0, 0));
      p.drawEllipse(6, 1, 6, 6);
      p.setBrush(QColor(0, 0, 0xFF));
      p.drawEllipse(3, 6, 6, 6);
      break;
    case 8:  // tie lines: two cases joined
      p.setPen(QPen(ink, 1));
      p.drawLine(2, 10, 10, 2);
      p.setBrush(ink);
      p.drawRect(0, 8, 4, 4);
      p.drawRect(8, 0, 4, 4);
      break;
    default: break;
  }
  return image;
}

QImage LedImage(QColor Rim, QColor Light) {
  QImage image = BlankImage(kLedSize);
  QPainter p(&image);
  p.fillRect(0, 0, kLedSize, kLedSize, Rim);
  p.fillRect(1, 1, kLedSize - 2, kLedSize - 2, Light);
  return image;
}

}  // namespace

bool CellColorCode(const QString& Text, TColor& Color) {
  if (Text.size() < 2 || Text.size() > 9 || Text[0] != QLatin1Char('$')) return false;
  uint32_t v = 0;
  for (qsizetype i = 1; i < Text.size(); ++i) {
    if (!IsHexDigit(Text[i])) return false;
    v = v * 16 + static_cast<uint32_t>(QString(Text[i]).toUInt(nullptr, 16));
  }
  Color = static_cast<TColor>(v);
  return true;
}

bool CellSymbolCode(const QString& Text, int& Shape) {
  if (Text.size() < 2 || Text[0] != QLatin1Char('#')) return false;
  qsizetype i = 1;
  const bool negative = Text[i] == QLatin1Char('-');
  if (negative || Text[i] == QLatin1Char('+')) ++i;
  if (i >= Text.size()) return false;
  long long n = 0;
  for (; i < Text.size(); ++i) {
    const QChar c = Text[i];
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    n = n * 10 + (c.unicode() - '0');
    if (n > 2147483648LL) return false;  // beyond any 32-bit integer
  }
  if (negative) n = -n;
  if (n > 2147483647LL) return false;
  Shape = static_cast<int>(std::llabs(n % kSymbolCount));
  return true;
}

void TVX_Main::CreateImageLists() {
  WSImageListSymbols.clear();
  for (int s = 0; s < kSymbolCount; ++s) WSImageListSymbols.push_back(SymbolImage(s));
  WSMarkers.clear();
  for (int m = 0; m < 9; ++m) WSMarkers.push_back(MarkerImage(m));
  WSRowLeds = {
      LedImage(QColor(0xFF, 0xFF, 0xFF), QColor(0x00, 0xFF, 0x00)),  // 0 bright green, white rim
      LedImage(QColor(0xFF, 0x80, 0x00), QColor(0xFF, 0x00, 0x00)),  // 1 red, orange rim
      LedImage(QColor(0x00, 0x40, 0x00), QColor(0x00, 0x80, 0x00)),  // 2 dark green
      LedImage(QColor(0x60, 0x60, 0x60), QColor(0xA0, 0xA0, 0xA0)),  // 3 grey
      LedImage(QColor(0x9A, 0xCD, 0x32), QColor(0xFF, 0xBF, 0x00)),  // 4 amber, yellow-green rim
      LedImage(QColor(0x80, 0x80, 0x80), QColor(0xFF, 0x00, 0x00)),  // 5 red, grey rim
  };
}

namespace {

// A small rounded rectangle with 3 x 3 corner ellipses, set pixel by pixel: at this size the
// corner ellipses leave out exactly the four corner pixels, and the outline is one pixel wide on
// every side (the painter's rounded rectangles come out uneven here).
void DrawSwatch(QPainter& P, const QRect& R, const QColor& Pen, const QColor& Brush) {
  if (R.width() < 3 || R.height() < 3) return;
  const int l = R.left(), t = R.top(), r = R.left() + R.width() - 1, b = R.top() + R.height() - 1;
  P.fillRect(QRect(l + 1, t + 1, R.width() - 2, R.height() - 2), Brush);
  P.fillRect(QRect(l + 1, t, R.width() - 2, 1), Pen);
  P.fillRect(QRect(l + 1, b, R.width() - 2, 1), Pen);
  P.fillRect(QRect(l, t + 1, 1, R.height() - 2), Pen);
  P.fillRect(QRect(r, t + 1, 1, R.height() - 2), Pen);
}

}  // namespace

void TVX_Main::ZVDataSheet1DrawCell(QObject*, int ACol, int ARow, const TRect& Rect, TGridDrawState) {
  QPainter* p = ZVDataSheet1->Painter();
  if (!p) return;
  const int H = (Rect.Bottom - Rect.Top) / 2;

  if (ACol > 0 && ARow > 0) {
    const QString text = ZVDataSheet1->Cells(ACol, ARow);
    if (text.startsWith(QLatin1Char('$'))) {
      TColor c = 0;
      if (!CellColorCode(text, c)) return;
      const TColor fill = ColorToRGB(c);
      // From (Right - 7, Top + 1) to (Right - 2, Bottom - 1), right and bottom edges outside.
      DrawSwatch(*p, QRect(Rect.Right - 7, Rect.Top + 1, 5, Rect.Bottom - Rect.Top - 2), ToQColor(DarkenColor(fill, 50)),
                 ToQColor(fill));
      return;
    }
    int shape = 0;
    if (CellSymbolCode(text, shape) && shape < static_cast<int>(WSImageListSymbols.size())) {
      const QImage& image = WSImageListSymbols[static_cast<size_t>(shape)];
      p->drawImage(Rect.Right - image.width(), Rect.Top + H - image.height() / 2, image);
    }
    return;
  }

  if (!FGraphsLinked || !VX_Graphs) return;
  TVX_Graphs* graphs = VX_Graphs;
  if (ACol > 0) {
    if (!FColMarkers) return;
    QComboBox* boxes[9] = {graphs->GCBoxA, graphs->GCBoxB, graphs->GCBoxC, graphs->GCBoxD, nullptr,
                           nullptr,        nullptr,        nullptr,        nullptr};
    if (VX_Settings) {
      boxes[4] = VX_Settings->SCBoxLabelVar;
      boxes[5] = VX_Settings->SCBSymbolShapeVar;
      boxes[6] = VX_Settings->SCBSymbolSizeVar;
      boxes[7] = VX_Settings->SCBSymbolColorVar;
      boxes[8] = VX_Settings->SCBTielinVar;
    }
    for (int i = 0; i < 9; ++i) {
      if (!boxes[i] || boxes[i]->currentIndex() != ACol) continue;
      if (i < static_cast<int>(WSMarkers.size())) p->drawImage(Rect.Right - 15, Rect.Top + H - 7, WSMarkers[size_t(i)]);
      return;
    }
    return;
  }
  if (ARow > 0) {
    if (!FRowMarkers) return;
    // Rows the graphs window has not sized its arrays for yet get no light.
    const size_t r = static_cast<size_t>(ARow);
    if (r >= graphs->Engine().CaseTagged().size()) return;
    auto light = [](bool Plottable, bool Negative) { return Plottable ? 0 : Negative ? 4 : 1; };
    int led = 1;
    if (!graphs->Engine().CaseTagged()[r]) {
      led = 3;
    } else if (graphs->Engine().PlotPage() == ppTriangularPlot) {
      if (graphs->Engine().PlotState() != psNotEnoughVariables && r < graphs->Engine().TriPoints().size())
        led = light(graphs->Engine().TriPoints()[r].Plottable, graphs->Engine().TriPoints()[r].Negative);
    } else if (graphs->Engine().PlotState() == psTetrahedral && r < graphs->Engine().TetPoints().size()) {
      led = light(graphs->Engine().TetPoints()[r].Plottable, graphs->Engine().TetPoints()[r].Negative);
    }
    if (led < static_cast<int>(WSRowLeds.size())) p->drawImage(Rect.Left + 3, Rect.Top + H - 4, WSRowLeds[size_t(led)]);
  }
}
