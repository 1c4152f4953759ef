#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "platform/Canvas.h"

namespace {

QImage White(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::white);
  return img;
}

bool IsWhite(const QImage& img, int x, int y) { return img.pixel(x, y) == qRgb(255, 255, 255); }

// Bounding box of the non-white pixels, exclusive right and bottom.
TRect InkBox(const QImage& img) {
  TRect r{img.width(), img.height(), 0, 0};
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (!IsWhite(img, x, y)) {
        r.Left = std::min(r.Left, x);
        r.Top = std::min(r.Top, y);
        r.Right = std::max(r.Right, x + 1);
        r.Bottom = std::max(r.Bottom, y + 1);
      }
  return r;
}

template <typename F>
QImage Draw(int w, int h, F f) {
  QImage img = White(w, h);
  {
    TQtCanvas c(&img);
    f(c);
  }
  return img;
}

TEST(Canvas, ShapesStayInsideTheirExclusiveBox) {
  const TRect box{2, 3, 9, 11};
  // Outlined rectangle: border on the first and last pixel of the box, brush inside.
  QImage img = Draw(16, 16, [&](TCanvas& c) {
    c.Brush().Color = clRed;
    c.Rectangle(box);
  });
  EXPECT_EQ(InkBox(img), box);
  EXPECT_EQ(img.pixel(2, 5), qRgb(0, 0, 0));
  EXPECT_EQ(img.pixel(8, 5), qRgb(0, 0, 0));
  EXPECT_EQ(img.pixel(5, 10), qRgb(0, 0, 0));
  EXPECT_EQ(img.pixel(5, 6), qRgb(255, 0, 0));

  // An outlined ellipse touches all four sides of its box; a fill alone stays inside it.
  img = Draw(16, 16, [&](TCanvas& c) {
    c.Brush().Color = clBlue;
    c.Ellipse(box);
  });
  EXPECT_EQ(InkBox(img), box);
  img = Draw(16, 16, [&](TCanvas& c) {
    c.Brush().Color = clBlue;
    c.Pen().Style = psClear;
    c.Ellipse(box);
  });
  const TRect fill = InkBox(img);
  EXPECT_TRUE(fill.Left >= box.Left && fill.Top >= box.Top && fill.Right <= box.Right &&
              fill.Bottom <= box.Bottom);
  EXPECT_EQ(img.pixel(5, 7), qRgb(0, 0, 255));

  // FillRect and a rectangle without a pen cover the whole box with the brush, nothing else.
  for (int kind = 0; kind < 2; ++kind) {
    img = Draw(16, 16, [&](TCanvas& c) {
      c.Brush().Color = clGreen;
      c.Pen().Style = psClear;
      if (kind == 0) c.FillRect(box);
      else c.Rectangle(box);
    });
    EXPECT_EQ(InkBox(img), box);
    EXPECT_EQ(img.pixel(2, 3), qRgb(0, 128, 0));
    EXPECT_EQ(img.pixel(8, 10), qRgb(0, 128, 0));
  }

  // A clear brush leaves the inside alone; empty boxes draw nothing.
  img = Draw(16, 16, [&](TCanvas& c) {
    c.Brush().Style = bsClear;
    c.Rectangle(box);
    c.Brush().Style = bsSolid;
    c.Rectangle(5, 5, 5, 9);
    c.Ellipse(9, 9, 3, 3);
    c.FillRect(TRect{7, 7, 6, 6});
  });
  EXPECT_TRUE(IsWhite(img, 5, 6));
  EXPECT_EQ(InkBox(img), box);
}

TEST(Canvas, InsideFramePenKeepsWideOutlinesInTheBox) {
  const TRect box{10, 10, 46, 46};
  for (int kind = 0; kind < 2; ++kind) {
    QImage img = Draw(56, 56, [&](TCanvas& c) {
      c.Pen().Style = psInsideFrame;
      c.Pen().Width = 4;
      c.Brush().Color = clRed;
      if (kind == 0) c.Rectangle(box);
      else c.Ellipse(box);
    });
    EXPECT_EQ(InkBox(img), box) << kind;
    // Four pixels of pen at the left middle, then the brush.
    for (int x = 10; x < 14; ++x) EXPECT_EQ(img.pixel(x, 28), qRgb(0, 0, 0)) << kind << " " << x;
    EXPECT_EQ(img.pixel(14, 28), qRgb(255, 0, 0)) << kind;
    EXPECT_EQ(img.pixel(45, 28), qRgb(0, 0, 0)) << kind;
  }
  // A solid wide pen is centred on the outline and spills out of the box.
  QImage img = Draw(56, 56, [&](TCanvas& c) {
    c.Pen().Width = 4;
    c.Ellipse(box);
  });
  EXPECT_LT(InkBox(img).Left, box.Left);
}

// An image of W x H pixels at the device pixel ratio Ratio (W * Ratio device pixels wide).
QImage WhiteAt(int W, int H, qreal Ratio) {
  QImage img(qRound(W * Ratio), qRound(H * Ratio), QImage::Format_RGB32);
  img.setDevicePixelRatio(Ratio);
  img.fill(Qt::white);
  return img;
}

// Small ellipses on an image are stamped from a cached drawing; a translated painter draws them
// directly. Both must give the same pixels wherever the ellipse lies, at any pixel ratio, and the
// stamp must be used where it can be.
TEST(Canvas, StampedEllipsesMatchDirectDrawing) {
  struct TCase {
    int W, H, PenWidth;
    TPenStyle Pen;
    TBrushStyle Brush;
  };
  const TCase cases[] = {{12, 12, 1, psSolid, bsSolid},       {36, 36, 4, psInsideFrame, bsSolid},
                         {9, 14, 2, psSolid, bsClear},        {20, 20, 3, psInsideFrame, bsClear},
                         {16, 16, 1, psClear, bsSolid},       {5, 5, 1, psInsideFrame, bsSolid}};
  for (const qreal ratio : {1.0, 2.0, 1.5}) {
    for (const TCase& k : cases) {
      int stamped = -1;
      auto draw = [&](bool Translated) {
        QImage img = WhiteAt(120, 120, ratio);
        QPainter p(&img);
        if (Translated) p.translate(7, 5);
        TQtCanvas c(p);
        c.Pen().Style = k.Pen;
        c.Pen().Width = k.PenWidth;
        c.Pen().Color = clNavy;
        c.Brush().Style = k.Brush;
        c.Brush().Color = clYellow;
        const int dx = Translated ? 7 : 0;
        const int dy = Translated ? 5 : 0;
        for (int i = 0; i < 5; ++i)
          c.Ellipse(10 + 19 * i - dx, 10 + 13 * i - dy, 10 + 19 * i + k.W - dx, 10 + 13 * i + k.H - dy);
        p.end();
        if (!Translated) stamped = c.FastPathStats().EllipsesStamped;
        return img;
      };
      const QImage direct = draw(true);
      EXPECT_EQ(draw(false), direct) << k.W << "x" << k.H << " pen " << k.PenWidth << " ratio " << ratio;
      // Whole device pixels per pixel stamp; a fractional ratio leaves it to the painter.
      EXPECT_EQ(stamped, ratio == 1.5 ? 0 : 5) << "ratio " << ratio;
    }
  }
}

TEST(Canvas, LinesMoveThePenAndHonourStyles) {
  QImage img = Draw(40, 5, [](TCanvas& c) {
    c.MoveTo(0, 2);
    c.LineTo(39, 2);
    EXPECT_EQ(c.PenPos(), Point(39, 2));
  });
  for (int x = 0; x < 39; ++x) EXPECT_FALSE(IsWhite(img, x, 2)) << x;

  img = Draw(40, 5, [](TCanvas& c) {
    c.Pen().Style = psDot;
    c.MoveTo(0, 2);
    c.LineTo(39, 2);
  });
  int gaps = 0;
  for (int x = 0; x < 39; ++x) gaps += IsWhite(img, x, 2);
  EXPECT_GT(gaps, 10);

  img = Draw(40, 5, [](TCanvas& c) {
    c.Pen().Style = psClear;
    c.MoveTo(0, 2);
    c.LineTo(39, 2);
    const TPoint pts[] = {{0, 0}, {10, 4}};
    c.Polyline(pts);
  });
  EXPECT_EQ(InkBox(img).Right, 0);
}

TEST(Canvas, HatchDirectionsFollowTheirNames) {
  // bsFDiagonal runs down to the right ("\"), bsBDiagonal up to the right ("/").
  auto ink = [](TBrushStyle s) {
    return Draw(16, 16, [s](TCanvas& c) {
      c.Brush().Style = s;
      c.Brush().Color = clBlack;
      c.FillRect(TRect{0, 0, 16, 16});
    });
  };
  auto along = [](const QImage& img, int dx) {
    for (int y = 0; y < 15; ++y)
      for (int x = 1; x < 15; ++x)
        if (!IsWhite(img, x, y) && IsWhite(img, x + dx, y + 1)) return false;
    return true;
  };
  EXPECT_TRUE(along(ink(bsFDiagonal), 1));
  EXPECT_TRUE(along(ink(bsBDiagonal), -1));
}

TEST(Canvas, TextIsPlacedByItsTopLeft) {
  const QString text = QStringLiteral("Hg|");
  TSize ext;
  QImage img = Draw(80, 40, [&](TCanvas& c) {
    c.Font().Height = -16;
    c.Font().Color = clBlack;
    c.Brush().Style = bsClear;
    ext = c.TextExtent(text);
    c.TextOut(10, 5, text);
  });
  ASSERT_GT(ext.cx, 0);
  const TRect ink = InkBox(img);
  EXPECT_GE(ink.Left, 10);
  EXPECT_GE(ink.Top, 5);
  EXPECT_LE(ink.Right, 10 + ext.cx + 1);
  EXPECT_LE(ink.Bottom, 5 + ext.cy);
  EXPECT_LT(ink.Top, 5 + ext.cy / 2);

  // A solid brush paints exactly the text's extent behind it.
  img = Draw(80, 40, [&](TCanvas& c) {
    c.Font().Height = -16;
    c.Font().Color = clBlack;
    c.Brush().Color = clYellow;
    c.TextOut(10, 5, text);
  });
  EXPECT_EQ(InkBox(img), Bounds(10, 5, ext.cx, ext.cy));

  TRecordingCanvas rec;
  rec.Font().Height = -16;
  EXPECT_EQ(rec.TextExtent(text), ext);
}

// Text on an image is written from per-character ink; a translated painter draws it through the
// painter's own text layout. Both must give the same pixels, in several fonts, sizes and styles,
// also at the image's edges and inside a clip rectangle, at pixel ratios 1 and 2, and for texts
// that are reordered or joined (right-to-left scripts). The per-character path must be taken for
// every plain text and for none of the others.
TEST(Canvas, StampedTextMatchesThePaintersText) {
  struct TCase {
    const char* Name;
    int Height;
    TFontStyles Style;
  };
  const TCase fonts[] = {{"Times New Roman", -13, 0}, {"Arial", -19, 0},     {"Arial", -11, fsBold},
                         {"Times New Roman", -27, fsItalic}, {"Courier New", -9, 0}};
  const QStringList plain = {"1", "9999", "-42", "to 7", "Wij fly", "AVAT", "+Ca (x10)", "33.3333333333333",
                             QString::fromUtf8("\u00b5m \u00c5 \u03b1\u03b2")};
  const QStringList shaped = {QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd 12"),  // Hebrew, right to left
                              QString::fromUtf8("\u0633\u0644\u0627\u0645"),      // Arabic, joined
                              QString::fromUtf8("to \u05d0\u05d1 7"),             // mixed directions
                              QString::fromUtf8("e\u0301a")};                     // a combining accent
  const QStringList texts = plain + shaped;
  for (const qreal ratio : {1.0, 2.0}) {
    for (const TCase& f : fonts) {
      for (const bool clipped : {false, true}) {
        int stamped = -1;
        auto draw = [&](bool Translated) {
          QImage img = WhiteAt(160, 200, ratio);
          QPainter p(&img);
          if (clipped) p.setClipRect(20, 10, 100, 170);
          if (Translated) p.translate(3, 2);
          TQtCanvas c(p);
          c.Font().Name = QString::fromLatin1(f.Name);
          c.Font().Height = f.Height;
          c.Font().Style = f.Style;
          c.Font().Color = clMaroon;
          c.Brush().Style = bsClear;
          const int dx = Translated ? 3 : 0;
          const int dy = Translated ? 2 : 0;
          int y = -6;
          for (const QString& t : texts) {
            c.TextOut(-4 - dx + (y & 7), y - dy, t);
            c.TextOut(130 - dx, y - dy, t);
            y += 15;
          }
          p.end();
          if (!Translated) stamped = c.FastPathStats().TextsStamped;
          return img;
        };
        const QImage direct = draw(true);
        const QString what = QStringLiteral("%1 %2 style %3 clip %4 ratio %5")
                                 .arg(QLatin1String(f.Name)).arg(f.Height).arg(f.Style).arg(clipped).arg(ratio);
        EXPECT_EQ(draw(false), direct) << what.toStdString();
        EXPECT_EQ(stamped, 2 * plain.size()) << what.toStdString();
      }
    }
  }
}

// A right-to-left label is shaped as any text program shapes it: its brackets mirrored ("(12)" in
// a Hebrew text reads as it was typed), Arabic letters joined; its extent is the shaped one. The
// reference is a painter left to shape the text itself.
TEST(Canvas, RightToLeftLabelsAreShaped) {
  const QStringList texts = {QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd (12)"),
                             QString::fromUtf8("\u05d0 [x] \u05d1"),
                             QString::fromUtf8("\u0633\u0644\u0627\u0645 (3)")};
  for (const QString& text : texts) {
    SCOPED_TRACE(text.toStdString());
    TSize extent{};
    const QImage canvas = Draw(200, 30, [&](TCanvas& c) {
      c.Font().Name = QStringLiteral("DejaVu Sans");
      c.Font().Height = -16;
      c.Font().Color = clBlack;
      c.Brush().Style = bsClear;
      c.TextOut(5, 5, text);
      extent = c.TextExtent(text);
    });
    auto painted = [&](bool Shaping) {
      QImage img = White(200, 30);
      QPainter p(&img);
      QFont f(QStringLiteral("DejaVu Sans"));
      f.setPixelSize(16);
      f.setStyleStrategy(Shaping ? QFont::NoAntialias : QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferNoShaping));
      p.setFont(f);
      p.setPen(Qt::black);
      p.drawText(5, 5 + QFontMetrics(f).ascent(), text);
      return img;
    };
    const QImage shaped = painted(true);
    ASSERT_NE(shaped, painted(false));  // the text is one that shaping changes
    EXPECT_EQ(canvas, shaped);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(16);
    EXPECT_EQ(extent.cx, QFontMetrics(f).horizontalAdvance(text));
  }
}

// A glyph mask costs the square of the font size: a huge label is left to the painter, which
// draws it without making any mask, and still writes it.
TEST(Canvas, HugeTextIsNotStampedFromGlyphMasks) {
  QImage img = White(1200, 500);
  TQtCanvas c(&img);
  c.Brush().Style = bsClear;
  c.Font().Color = clBlack;
  c.Font().Height = -13;
  c.TextOut(0, 0, QStringLiteral("12"));
  EXPECT_EQ(c.FastPathStats().TextsStamped, 1);
  const int masks = c.FastPathStats().GlyphMasks;
  EXPECT_GT(masks, 0);
  c.Font().Height = -400;
  c.TextOut(0, 20, QStringLiteral("1638"));
  EXPECT_EQ(c.FastPathStats().TextsStamped, 1);
  EXPECT_EQ(c.FastPathStats().GlyphMasks, masks);
  c.Painter().end();
  const TRect ink = InkBox(img);
  EXPECT_GT(ink.Right - ink.Left, 400);
  EXPECT_GT(ink.Bottom - ink.Top, 200);
}

TEST(Canvas, FontSizeAndHeightFollowPixelsPerInch) {
  TFont f;
  struct C {
    int ppi, points, height;
  };
  for (const C& c : {C{96, 8, -11}, C{96, 10, -13}, C{120, 8, -13}, C{600, 12, -100}}) {
    f.PixelsPerInch = c.ppi;
    f.SetSize(c.points);
    EXPECT_EQ(f.Height, c.height) << c.ppi << " " << c.points;
    EXPECT_EQ(f.Size(), c.points);
  }
  // A positive height is the whole cell: the line fits in it.
  f.Height = 20;
  EXPECT_LE(QFontMetrics(ToQFont(f)).height(), 20);
}

TEST(Canvas, ReplayDrawsWhatWasDrawnDirectly) {
  auto scene = [](TCanvas& c) {
    c.Pen().Color = clNavy;
    c.Pen().Width = 3;
    c.Brush().Color = RGB(248, 240, 186);
    c.Rectangle(5, 5, 60, 40);
    c.Pen().Width = 1;
    c.Pen().Style = psDash;
    c.MoveTo(0, 0);
    c.LineTo(99, 70);
    c.Pen().Style = psSolid;
    c.Brush().Style = bsDiagCross;
    c.Brush().Color = clMaroon;
    const TPoint tri[] = {{70, 10}, {95, 60}, {50, 60}};
    c.Polygon(tri);
    c.Brush().Style = bsSolid;
    c.Ellipse(10, 45, 40, 75);
    const TPoint zig[] = {{0, 79}, {20, 60}, {40, 79}, {60, 60}};
    c.Polyline(zig);
    c.Font().Style = fsBold | fsItalic;
    c.Font().Color = clRed;
    c.Font().SetSize(10);
    c.TextOut(12, 12, QStringLiteral("Dezavu \u00BB"));
    c.Brush().Style = bsClear;
    c.TextOut(50, 66, QStringLiteral("clear"));
    c.Brush().Style = bsSolid;
    c.Brush().Color = clLime;
    c.FillRect(TRect{80, 70, 100, 80});
  };
  const QImage direct = Draw(100, 80, scene);
  TRecordingCanvas rec;
  scene(rec);
  EXPECT_EQ(rec.Records().size(), 8u);
  EXPECT_EQ(rec.Records()[1].Kind, TCanvasRecord::rkLine);
  EXPECT_EQ(rec.Records()[1].Pen.Style, psDash);
  EXPECT_EQ(rec.Records()[5].Text, QStringLiteral("Dezavu \u00BB"));
  QImage replayed = White(100, 80);
  {
    TQtCanvas c(&replayed);
    rec.Replay(c);
  }
  EXPECT_TRUE(replayed == direct);
  EXPECT_NE(InkBox(direct).Right, 0);
}

TEST(Canvas, PainterCanvasLeavesTheCallersPainterOpen) {
  QImage img = White(10, 10);
  QPainter p(&img);
  {
    TQtCanvas c(p);
    c.Brush().Color = clBlack;
    c.FillRect(TRect{0, 0, 2, 2});
  }
  EXPECT_TRUE(p.isActive());
  p.end();
  EXPECT_EQ(img.pixel(1, 1), qRgb(0, 0, 0));
}

}  // namespace
