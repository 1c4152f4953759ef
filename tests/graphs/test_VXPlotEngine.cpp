// The plot engine without any window: model geometry, projection, symbols, infinity rays, tick
// tables, and the paint pass reading the sheet and the choices through its plain state.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>

#include "common/PlotEngineProbe.h"
#include "components/VoduvaLibrary.h"
#include "graphs/VXGraphsSettings.h"
#include "graphs/VXPlotEngine.h"
#include "platform/IniFile.h"
#include "FakePlotSheet.h"
#include "PaintRecords.h"
#include "platform/Canvas.h"

class PlotEngineTest : public ::testing::Test {
 protected:
  TPlotEngine engine;
};

// Symbols drawn alone: pixels per tenth of a millimetre 1 and page scale 1, so the size in tenths
// is the full size in pixels.
class SymbolTest : public PlotEngineTest {
 protected:
  SymbolTest() {
    engine.SetPageMetrics(200, 200, 1.0, 1.0);
    engine.SetViewLabels(false);
  }
  // Draws shape Shape with half size R at (X, Y) on the recording canvas.
  void Draw(int Shape, int R, int X = 50, int Y = 40, bool Infinity = false) {
    ChangePlotSettings(engine, [&](TPlotSettings& ps) { ps.FDefSymbShape = static_cast<uint8_t>(Shape); });
    ChangePlotSettings(engine, [&](TPlotSettings& ps) { ps.FDefSymbSize = 2 * R; });
    engine.DrawSymbol(canvas, 1, X, Y, Infinity);
  }
  TRecordingCanvas canvas;
};

TEST_F(PlotEngineTest, ModelApexesAndBarycentre) {
  const T3DPoint expected[4] = {{0.6123678233985534, -0.3535507276822080, -0.25},
                                {0, 0, 0.75},
                                {0, 0.7071014553644425, -0.25},
                                {-0.6123678233985534, -0.3535507276822080, -0.25}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(engine.ApexPoints()[i].X, expected[i].X, 1e-16) << i;
    // The thirteen threes leave apex B a hair below the axis.
    EXPECT_NEAR(engine.ApexPoints()[i].Y, expected[i].Y, i == 1 ? 3e-14 : 1e-16) << i;
    EXPECT_NEAR(engine.ApexPoints()[i].Z, expected[i].Z, 1e-16) << i;
  }
  const T3DPoint centre = engine.BaryToTet(0.25, 0.25, 0.25);
  EXPECT_EQ(centre.X, 0);
  EXPECT_EQ(centre.Y, 0);
  EXPECT_EQ(centre.Z, 0);
  EXPECT_EQ(engine.TriVertex()[1].Y, 0.8660254037844);
}

TEST_F(PlotEngineTest, ProjectionOfPoints) {
  // The window's default angles: the barycentre stays at the origin, apex B lies above it on the screen.
  ChangePlotSettings(engine, [&](TPlotSettings& ps) { ps.FZRot = 21 * std::numbers::pi / 180; });
  ChangePlotSettings(engine, [&](TPlotSettings& ps) { ps.FXRot = -54 * std::numbers::pi / 180; });
  ChangePlotSettings(engine, [&](TPlotSettings& ps) { ps.FStereoRot = 5 * std::numbers::pi / 180; });
  const T3DPoint c = engine.ProjectPoint(T3DPoint{0, 0, 0}, 0);
  EXPECT_EQ(c.X, 0);
  EXPECT_EQ(c.Y, 0);
  EXPECT_EQ(c.Z, 0);
  // Apex B (0, 0, 0.75): the tilt of -54 degrees gives Y2 = 0.75 sin(-54) = -0.606762745781211
  // and the depth 0.75 cos(54) = 0.440838939219355; the eye at 6 magnifies by 6 / 5.559161060780645.
  const T3DPoint b = engine.ProjectPoint(engine.ApexPoints()[1], 0);
  EXPECT_NEAR(b.X, 0, 1e-13);  // the thirteen threes leave B a hair off the axis
  EXPECT_NEAR(b.Y, -0.654878755064534, 1e-13);
  EXPECT_NEAR(b.Z, 0.440838939219355, 1e-13);

  // Without rotation: depth 1 is magnified by 6/5, depth -1 by 6/7.
  ChangePlotSettings(engine, [&](TPlotSettings& ps) { ps.FZRot = ps.FXRot = 0; });
  const T3DPoint near = engine.ProjectPoint(T3DPoint{0.5, 0.25, 1}, 0);
  EXPECT_NEAR(near.X, 0.6, 1e-15);
  EXPECT_NEAR(near.Y, 0.3, 1e-15);
  EXPECT_EQ(near.Z, 1);
  const T3DPoint far = engine.ProjectPoint(T3DPoint{0.5, 0.25, -1}, 0);
  EXPECT_NEAR(far.X, 0.5 * 6 / 7, 1e-15);
  EXPECT_NEAR(far.Y, 0.25 * 6 / 7, 1e-15);

  // The stereo views turn the scene by half the stereo angle each way: (1, 0, 0) gets the depth
  // sin(-+2.5 degrees) = -+0.043619387365336 and X = cos(2.5) x 6 / (6 - depth).
  struct TView {
    int view;
    double X, Z;
  };
  for (const TView& v : {TView{1, 0.991837663043884, -0.043619387365336}, TView{2, 1.006364387926465, 0.043619387365336}}) {
    const T3DPoint p = engine.ProjectPoint(T3DPoint{1, 0, 0}, v.view);
    EXPECT_NEAR(p.X, v.X, 1e-14) << v.view;
    EXPECT_NEAR(p.Y, 0, 1e-15) << v.view;
    EXPECT_NEAR(p.Z, v.Z, 1e-14) << v.view;
  }

  // A point at the eye's depth or behind it has no image (and no division by zero).
  ChangePlotSettings(engine, [&](TPlotSettings& ps) { ps.FEyeDistance = 1; });
  for (double z : {1.0, 2.0}) {
    const T3DPoint p = engine.ProjectPoint(T3DPoint{0.5, 0.5, z}, 0);
    EXPECT_FALSE(std::isfinite(p.X) || std::isfinite(p.Y)) << z;
    EXPECT_EQ(p.Z, z);
  }
}

TEST_F(SymbolTest, HalfSizeIsRoundedEvenAndAtLeastTwo) {
  engine.SetPointSelected(true);
  TPlotEngineProbe::FSelPoint(engine).Row = 1;
  // Full size f in pixels -> half size r: round(f / 2) halves to even, below 2 -> 2, odd -> +1.
  const std::pair<int, int> table[] = {{0, 2},  {2, 2},  {5, 2},  {6, 4},  {7, 4},  {9, 4},
                                       {10, 6}, {11, 6}, {13, 6}, {14, 8}, {34, 18}, {36, 18}};
  for (const auto& [f, r] : table) {
    ChangePlotSettings(engine, [size = f](TPlotSettings& ps) { ps.FDefSymbSize = size; });
    engine.DrawSymbol(canvas, 1, 0, 0, false);
    EXPECT_EQ(engine.SelSymbolHalf(), r) << f;
  }

  // The default symbol on a 300 dpi page: f = 35.43, r = 18, pen 4 px inside the frame, darkened.
  canvas.Clear();
  engine.SetPageMetrics(3508, 2480, 300.0 / 254.0, 1.0);
  ChangePlotSettings(engine, [&](TPlotSettings& ps) { ps.FDefSymbShape = 2; });
  ChangePlotSettings(engine, [&](TPlotSettings& ps) { ps.FDefSymbSize = 30; });
  engine.DrawSymbol(canvas, 1, 100, 100, false);
  ASSERT_EQ(canvas.Records().size(), 1u);
  const TCanvasRecord& e = canvas.Records()[0];
  EXPECT_EQ(e.Kind, TCanvasRecord::rkEllipse);
  EXPECT_EQ(e.Rect, (TRect{82, 82, 118, 118}));
  EXPECT_EQ(e.Pen.Width, 4);
  EXPECT_EQ(e.Pen.Style, psInsideFrame);
  EXPECT_EQ(e.Pen.Color, DarkenColor(0xFFCC00, 50));
  EXPECT_EQ(e.Brush.Style, bsSolid);
  EXPECT_EQ(e.Brush.Color, 0xFFCC00u);

  // Rendered, the stroke stays inside the 36 px box.
  QImage img(200, 200, QImage::Format_RGB32);
  img.fill(Qt::white);
  TQtCanvas qt(&img);
  engine.DrawSymbol(qt, 1, 100, 100, false);
  EXPECT_EQ(InkBox(img), QRect(QPoint(82, 82), QPoint(117, 117)));
  EXPECT_EQ(PixelAt(img, 100, 100), Rgb(0xFFCC00));
  EXPECT_EQ(PixelAt(img, 85, 100), Rgb(DarkenColor(0xFFCC00, 50)));
  EXPECT_EQ(PixelAt(img, 86, 100), Rgb(0xFFCC00));
}

TEST_F(SymbolTest, NineteenShapesGeometry) {
  const int X = 50, Y = 40, r = 8, h = 4;
  using K = TCanvasRecord;
  struct TCase {
    int Shape;
    K::TKind Kind;
    std::vector<std::vector<TPoint>> Points;  // per record: corners of a box, a polygon or a line
  };
  const std::vector<TCase> cases = {
      {1, K::rkEllipse, {Pts({{X - h, Y - h}, {X + h, Y + h}})}},
      {2, K::rkEllipse, {Pts({{X - r, Y - r}, {X + r, Y + r}})}},
      {3, K::rkEllipse, {Pts({{X - r, Y - r}, {X + r, Y + r}})}},
      {4, K::rkRectangle, {Pts({{X - r, Y - r}, {X + r, Y + r}})}},
      {5, K::rkRectangle, {Pts({{X - r, Y - r}, {X + r, Y + r}})}},
      {6, K::rkPolygon, {Pts({{X - r, Y + h}, {X + r, Y + h}, {X, Y - r}})}},
      {7, K::rkPolygon, {Pts({{X - r, Y + h}, {X + r, Y + h}, {X, Y - r}})}},
      {8, K::rkPolygon, {Pts({{X - r, Y - h}, {X + r, Y - h}, {X, Y + r}})}},
      {9, K::rkPolygon, {Pts({{X - r, Y - h}, {X + r, Y - h}, {X, Y + r}})}},
      {10, K::rkPolygon, {Pts({{X + h, Y - r}, {X + h, Y + r}, {X - r, Y}})}},
      {11, K::rkPolygon, {Pts({{X + h, Y - r}, {X + h, Y + r}, {X - r, Y}})}},
      {12, K::rkPolygon, {Pts({{X - h, Y - r}, {X - h, Y + r}, {X + r, Y}})}},
      {13, K::rkPolygon, {Pts({{X - h, Y - r}, {X - h, Y + r}, {X + r, Y}})}},
      {14, K::rkPolygon, {Pts({{X - r, Y}, {X, Y - r}, {X + r, Y}, {X, Y + r}})}},
      {15, K::rkPolygon, {Pts({{X - r, Y}, {X, Y - r}, {X + r, Y}, {X, Y + r}})}},
      {16, K::rkLine, {Pts({{X - r, Y}, {X + r, Y}}), Pts({{X, Y + r}, {X, Y - r}})}},
      {17,
       K::rkLine,
       {Pts({{X - r, Y}, {X + r, Y}}), Pts({{X, Y + r}, {X, Y - r}}), Pts({{X - r, Y - r}, {X + r, Y + r}}),
        Pts({{X - r, Y + r}, {X + r, Y - r}})}},
      {18, K::rkLine, {Pts({{X - r, Y - r}, {X + r, Y + r}}), Pts({{X - r, Y + r}, {X + r, Y - r}})}},
  };
  for (const TCase& c : cases) {
    canvas.Clear();
    Draw(c.Shape, r);
    ASSERT_EQ(canvas.Records().size(), c.Points.size()) << c.Shape;
    for (size_t i = 0; i < c.Points.size(); ++i) {
      const TCanvasRecord& rec = canvas.Records()[i];
      EXPECT_EQ(rec.Kind, c.Kind) << c.Shape;
      if (rec.Kind == K::rkEllipse || rec.Kind == K::rkRectangle) {
        EXPECT_EQ(rec.Rect, (TRect{c.Points[i][0].X, c.Points[i][0].Y, c.Points[i][1].X, c.Points[i][1].Y}))
            << c.Shape;
      } else {
        EXPECT_EQ(rec.Points, c.Points[i]) << c.Shape;
      }
      EXPECT_EQ(rec.Pen.Width, 2) << c.Shape;  // round(0.2 x 8)
      const bool open = c.Shape >= 3 && c.Shape <= 15 && c.Shape % 2 == 1;
      if (rec.Kind != K::rkLine) {
        EXPECT_EQ(rec.Brush.Style, open ? bsClear : bsSolid) << c.Shape;
      }
    }
  }
  canvas.Clear();
  Draw(0, r);
  EXPECT_TRUE(canvas.Records().empty());

  // Rendered: filled shapes show the fill at their centre, open ones the background, the line
  // shapes their pen; nothing leaves the box widened by the pen.
  const TColor fill = 0xFFCC00;
  const TColor pen = DarkenColor(fill, 50);
  for (int shape = 0; shape <= 18; ++shape) {
    QImage img(100, 80, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
      TQtCanvas qt(&img);
      ChangePlotSettings(engine, [&](TPlotSettings& ps) { ps.FDefSymbShape = static_cast<uint8_t>(shape); });
      engine.DrawSymbol(qt, 1, X, Y, false);
    }
    const QRect box = InkBox(img);
    if (shape == 0) {
      EXPECT_TRUE(box.isEmpty());
      continue;
    }
    const bool open = shape >= 3 && shape <= 15 && shape % 2 == 1;
    const TColor centre = shape >= 16 ? pen : open ? clWhite : fill;
    EXPECT_EQ(PixelAt(img, X, Y), Rgb(centre)) << shape;
    EXPECT_TRUE(QRect(QPoint(X - r - 2, Y - r - 2), QPoint(X + r + 2, Y + r + 2)).contains(box)) << shape;
    // Circles and squares keep their pen inside the box.
    if (shape >= 2 && shape <= 5) {
      EXPECT_EQ(box, QRect(X - r, Y - r, 2 * r, 2 * r)) << shape;
    }
  }
}

TEST_F(SymbolTest, InfinityRingHitListAndSelection) {
  TPlotEngineProbe::FHitList(engine).clear();
  Draw(4, 8, 50, 40, true);
  ASSERT_EQ(canvas.Records().size(), 2u);
  const TCanvasRecord& ring = canvas.Records()[1];
  EXPECT_EQ(ring.Kind, TCanvasRecord::rkEllipse);
  EXPECT_EQ(ring.Rect, (TRect{39, 29, 61, 51}));
  EXPECT_EQ(ring.Pen.Width, 1);
  EXPECT_EQ(ring.Pen.Color, DarkenColor(0xFFCC00, 50));
  EXPECT_EQ(ring.Brush.Style, bsClear);

  // The hit list grows to the count plus ten; every symbol is entered, shape 0 too.
  EXPECT_EQ(engine.HitCount(), 1);
  EXPECT_EQ(engine.HitList().size(), 11u);
  Draw(0, 8, 7, 9);
  EXPECT_EQ(engine.HitCount(), 2);
  EXPECT_EQ(engine.HitList()[1].X, 7);
  EXPECT_EQ(engine.HitList()[1].Y, 9);
  EXPECT_EQ(engine.HitList()[1].Row, 1);

  // The selected row's position goes to the left or the right view's record.
  engine.SetPointSelected(true);
  TPlotEngineProbe::FSelPoint(engine).Row = 1;
  Draw(2, 8, 11, 12);
  EXPECT_TRUE(engine.SelPointDrawn());
  EXPECT_EQ(engine.SelPoint().X, 11);
  EXPECT_EQ(engine.SelPoint().Y, 12);
  TPlotEngineProbe::FDrawingRightView(engine) = true;
  Draw(2, 6, 21, 22);
  EXPECT_EQ(engine.SelPoint2(), (TPoint{21, 22}));
  EXPECT_EQ(engine.SelPoint().X, 11);
  EXPECT_EQ(engine.SelSymbolHalf(), 6);
}

// A label's text and place: its top-left a pen width right of the symbol, level with the centre;
// "-" before a case with a negative sum, "to " at the end of an infinity ray; the label font at
// the page scale.
TEST_F(SymbolTest, LabelsBesideTheSymbol) {
  TFakeSheet sheet;
  sheet.cells[{2, 3}] = "Ol-7";
  engine.SetPlotSheet(&sheet);
  engine.ResizeRows(5);
  TPlotEngineProbe::FTetPoints(engine)[4].Negative = true;
  engine.SetViewLabels(true);
  ChangePlotSettings(engine, [&](TPlotSettings& ps) { ps.FLabelFont.Name = QStringLiteral("Times New Roman"); });
  ChangePlotSettings(engine, [&](TPlotSettings& ps) { ps.FLabelFont.SetSize(10); });
  ChangePlotSettings(engine, [&](TPlotSettings& ps) { ps.FLabelFont.Color = clGray; });
  ChangePlotSettings(engine, [&](TPlotSettings& ps) { ps.FDefSymbShape = 2; });
  ChangePlotSettings(engine, [&](TPlotSettings& ps) { ps.FDefSymbSize = 30; });  // r 16 (15 raised to even), pen 3
  struct TCase {
    int Row;
    bool Infinity, LabelVar;
    int X, Y;
    const char* Text;
  } cases[] = {{3, false, false, 69, 40, "3"},  {4, false, false, 69, 40, "-4"},     {4, true, false, 71, 40, "to 4"},
               {3, false, true, 69, 40, "Ol-7"}, {3, true, true, 71, 40, "to Ol-7"}, {2, false, true, 69, 40, ""}};
  for (const TCase& k : cases) {
    TPlotEngineProbe::FHasLabelVar(engine) = k.LabelVar;
    ChangePlotSettings(engine, [&](TPlotSettings& ps) { ps.FUseCaseNumbers = !k.LabelVar; });
    engine.SetChoices(engine.ApexNames(), engine.ApexCols(), engine.StyleCols(), k.LabelVar ? 2 : -1);
    canvas.Clear();
    engine.DrawSymbol(canvas, k.Row, 50, 40, k.Infinity);
    const auto texts = OfKind(canvas, TCanvasRecord::rkTextOut);
    ASSERT_EQ(texts.size(), 1u) << k.Row;
    EXPECT_EQ(texts[0]->Text, QString::fromUtf8(k.Text)) << k.Row;
    EXPECT_EQ(texts[0]->Points, Pts({{k.X, k.Y}})) << k.Text;
    EXPECT_EQ(texts[0]->Font.Name, "Times New Roman");
    EXPECT_EQ(texts[0]->Font.Height, -13);  // 10 points at 96 pixels per inch
    EXPECT_EQ(texts[0]->Font.Color, clGray);
    EXPECT_EQ(texts[0]->Brush.Style, bsClear);
  }
  // Twice the page scale: the font doubles.
  engine.SetPageMetrics(200, 200, 1.0, 2.0);
  canvas.Clear();
  engine.DrawSymbol(canvas, 3, 50, 40, false);
  EXPECT_EQ(OfKind(canvas, TCanvasRecord::rkTextOut)[0]->Font.Height, -27);
}

TEST_F(PlotEngineTest, InfinityRayDirections) {
  engine.SetPageMetrics(1000, 700, 1.0, 1.0);  // plot unit 400 px, rays 120 px
  engine.SetViewLabels(false);
  struct TCase {
    TPoint F, I, E;
  };
  const TCase cases[] = {
      {{100, 100}, {100, 50}, {100, 220}},   // infinity straight above: the ray goes down
      {{100, 100}, {100, 150}, {100, -20}},  // straight below: up
      {{100, 100}, {40, 20}, {172, 196}},    // up-left (3-4-5): down-right
      {{100, 100}, {160, 180}, {28, 4}},     // down-right: up-left
      {{100, 100}, {0, 100}, {220, 100}},    // left: right
  };
  for (const TCase& k : cases) {
    TRecordingCanvas c;
    TPlotEngineProbe::FHitCount(engine) = 0;
    engine.DrawInfinityTie(c, k.F, k.I, 1, clRed);
    ASSERT_EQ(OfKind(c, TCanvasRecord::rkLine).size(), 1u);
    const TCanvasRecord* line = OfKind(c, TCanvasRecord::rkLine)[0];
    EXPECT_EQ(line->Points, (std::vector<TPoint>{k.F, k.E}));
    EXPECT_EQ(line->Pen.Color, clRed);
    EXPECT_EQ(engine.HitCount(), 1);
    EXPECT_EQ(engine.HitList()[0].X, k.E.X);
    EXPECT_EQ(engine.HitList()[0].Y, k.E.Y);
  }
  // Both on one pixel: nothing at all.
  TRecordingCanvas c;
  TPlotEngineProbe::FHitCount(engine) = 0;
  engine.DrawInfinityTie(c, TPoint{5, 5}, TPoint{5, 5}, 1, clRed);
  EXPECT_TRUE(c.Records().empty());
  EXPECT_EQ(engine.HitCount(), 0);
}

TEST_F(PlotEngineTest, TickTables) {
  // The stroke length L by the number of division points: the B-C side's inner point lies L to the
  // right of its division point (A = L there, and X = A + B / 2).
  struct TCase {
    int n;
    double L;
  };
  const TCase cases[] = {{1, 0.02},   {5, 0.02},   {6, 0.015},  {9, 0.015}, {18, 0.015},
                         {19, 0.012}, {48, 0.012}, {49, 0.008}, {99, 0.008}};
  for (const TCase& k : cases) {
    ChangePlotSettings(engine, [&](TPlotSettings& ps) { ps.FNumBaryTicks = k.n; });
    engine.BuildTickTables();
    ASSERT_EQ(engine.TicksAB().size(), static_cast<size_t>(k.n));
    ASSERT_EQ(engine.TicksBC().size(), static_cast<size_t>(k.n));
    ASSERT_EQ(engine.TicksCA().size(), static_cast<size_t>(k.n));
    for (int i = 0; i < k.n; ++i) {
      const TTickMark& bc = engine.TicksBC()[i];
      EXPECT_NEAR(bc.P1.X - bc.P0.X, k.L, 1e-12) << k.n << " " << i;
      EXPECT_NEAR(bc.P1.Y, bc.P0.Y, 1e-12) << k.n << " " << i;
    }
  }
  // Unit-triangle points worked from X = A + B / 2, Y = 0.8660254037844 B: the division point,
  // then the inner ends of its two strokes, each given by its (A, B).
  struct TMark {
    int n, i;
    char side;
    double X[3], Y[3];
  };
  const TMark marks[] = {
      // One division point, L 0.02: the midpoints. AB (0.5, 0.5), (0.5, 0.48), (0.48, 0.5).
      {1, 0, 'a', {0.75, 0.74, 0.73}, {0.4330127018922, 0.41569219381651, 0.4330127018922}},
      // BC (0, 0.5), (0.02, 0.5), (0.02, 0.48); CA (0.5, 0), (0.48, 0.02), (0.5, 0.02).
      {1, 0, 'b', {0.25, 0.27, 0.26}, {0.4330127018922, 0.4330127018922, 0.41569219381651}},
      {1, 0, 'c', {0.5, 0.49, 0.51}, {0, 0.017320508075688, 0.017320508075688}},
      // Nine, L 0.015, the third at 0.3. AB (0.7, 0.3), (0.7, 0.285), (0.685, 0.3).
      {9, 2, 'a', {0.85, 0.8425, 0.835}, {0.25980762113532, 0.24681724007854, 0.25980762113532}},
      // BC (0, 0.7), (0.015, 0.7), (0.015, 0.685); CA (0.3, 0), (0.285, 0.015), (0.3, 0.015).
      {9, 2, 'b', {0.35, 0.365, 0.3575}, {0.60621778264908, 0.60621778264908, 0.59322740159231}},
      {9, 2, 'c', {0.3, 0.2925, 0.3075}, {0, 0.012990381056766, 0.012990381056766}},
  };
  for (const TMark& k : marks) {
    ChangePlotSettings(engine, [&](TPlotSettings& ps) { ps.FNumBaryTicks = k.n; });
    engine.BuildTickTables();
    const TTickMarkArray& side = k.side == 'a' ? engine.TicksAB() : k.side == 'b' ? engine.TicksBC() : engine.TicksCA();
    const TTickMark& m = side[k.i];
    const T2DPoint* p[3] = {&m.P0, &m.P1, &m.P2};
    for (int j = 0; j < 3; ++j) {
      EXPECT_NEAR(p[j]->X, k.X[j], 1e-12) << k.n << k.side << j;
      EXPECT_NEAR(p[j]->Y, k.Y[j], 1e-12) << k.n << k.side << j;
    }
  }

  ChangePlotSettings(engine, [&](TPlotSettings& ps) { ps.FNumBaryTicks = 0; });
  engine.BuildTickTables();
  EXPECT_TRUE(engine.TicksAB().empty());
}

// The paint pass takes the apex names, the plotted columns and the label column from the engine's
// state and the cells from the sheet it is given: no chooser is read.
TEST_F(PlotEngineTest, PaintPassReadsChoicesFromItsState) {
  TFakeSheet sheet;
  sheet.taggedRows = {1};
  sheet.names = {"Si", "Al", "Fe", "Lab", "Ca"};
  sheet.tagged = {1, 2, 3, 5};
  sheet.cells[{4, 1}] = "first";
  engine.SetPlotSheet(&sheet);
  TPlotEngineProbe::FRowCount(engine) = 2;
  TPlotEngineProbe::FCaseTagged(engine) = {0, 1};
  TPlotEngineProbe::FTriPoints(engine).resize(2);
  TPlotEngineProbe::FTriPoints(engine)[1] = T2DSafePoint{0.5, 0.25, true};
  TPlotEngineProbe::FApexValues(engine)[0] = TPlotEngineProbe::FApexValues(engine)[1] = TPlotEngineProbe::FApexValues(engine)[2] = TFloatArray{0, 1};
  TPlotEngineProbe::FPlotState(engine) = psTriangular;
  engine.SetPlotPage(ppTriangularPlot);
  engine.SetChoices({"Si", "Al", "Fe", ""}, {1, 2, 3, 0}, {0, 0, 0, 4, 0, 0}, 4);
  TPlotEngineProbe::FHasLabelVar(engine) = true;
  ChangePlotSettings(engine, [&](TPlotSettings& ps) { ps.FUseCaseNumbers = false; });
  ChangePlotSettings(engine, [&](TPlotSettings& ps) { ps.FVarInset = true; });
  ChangePlotSettings(engine, [&](TPlotSettings& ps) { ps.FTypeOfMarks = 0; });
  engine.SetPageMetrics(1000, 700, 96.0 / 254.0, 1.0);
  TRecordingCanvas c;
  engine.PaintPage(c, ptBitmap);
  // The inset lists the tagged column that is not plotted, the vertices the apex names, the point
  // its label cell.
  EXPECT_EQ(Texts(c), (QStringList{"Si", "Al", "Fe", "+Ca", "first"}));

  // Case numbers instead of the label column; no label column at all gives them too.
  engine.SetChoices({"Si", "Al", "Fe", ""}, {1, 2, 3, 0}, {0, 0, 0, 4, 0, 0}, -1);
  TRecordingCanvas d;
  engine.PaintPage(d, ptBitmap);
  EXPECT_EQ(Texts(d).back(), "1");
}

// The plot-settings keys written from a plain settings value, in their file order and sections.
TEST_F(PlotEngineTest, PlotSettingsKeysFromAPlainValue) {
  TPlotSettings set;
  set.FZRot = 33.4 * std::numbers::pi / 180;
  set.FXRot = -12.6 * std::numbers::pi / 180;
  set.FStereoRot = 7 * std::numbers::pi / 180;
  set.FEyeDistance = 9;
  set.FDefSymbSize = 44;
  set.FDefSymbShape = 11;
  set.FScale = 1.25;
  set.FStereoSFactor = 0.85;
  set.FDiagramPenWidth = 12;
  set.FTiePenWidth = 4;
  set.FInfinityTieLenFac = 17;
  set.FLabelFont.Name = QStringLiteral("Courier New");
  set.FLabelFont.SetSize(9);
  set.FApexFont.Name = QStringLiteral("Arial");
  set.FApexFont.SetSize(20);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("set.vxg"));
  {
    TIniFile ini(file);
    WritePlotSettingsKeys(ini, set);
  }
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll().toStdString(), std::string("[3D]\r\nZ_Rot=33\r\nX_Rot=-13\r\nY_Rot=7\r\nEyeDistance=9\r\n"
                                    "[Symbol]\r\nDefaultSymbolSize=44\r\nDefSymShape=11\r\n"
                                    "[Scales]\r\nStereoSFactor=0.85\r\nScale=1.25\r\nInfinityTieLenFac=17\r\n"
                                    "[Pens]\r\nDefaultDiagramPenWidth=12\r\nDefaultTiePenWidth=4\r\n"
                                    "[Fonts]\r\nLabelFontName=Courier New\r\nLabelFontSize=9\r\n"
                                    "ApexFontName=Arial\r\nApexFontSize=20\r\n"));

  // Read back into a value holding other numbers: only the file's keys change.
  TPlotSettings back;
  back.FTieStyle = 3;
  ReadPlotSettingsKeys(TIniFile(file), back);
  EXPECT_EQ(back.FEyeDistance, 9);
  EXPECT_NEAR(back.FZRot, 33 * std::numbers::pi / 180, 1e-15);
  EXPECT_EQ(back.FScale, 1.25);
  EXPECT_EQ(back.FLabelFont.Name, QStringLiteral("Courier New"));
  EXPECT_EQ(back.FTieStyle, 3);
}

// The settings value's own rules: the bitmap height of a width, and the default projection.
TEST(PlotSettings, BitmapHeightAndDefaultProjection) {
  TPlotEngine s;
  s.SetDefaultBMPWidth(1000, 1.4145);
  EXPECT_EQ(s.Settings().FDefaultBMPWidth, 1000);
  EXPECT_EQ(s.Settings().FDefaultBMPHeight, 707);
  s.SetDefaultBMPWidth(20, 100.0);  // never below one pixel
  EXPECT_EQ(s.Settings().FDefaultBMPHeight, 1);
  s.SetDefaultBMPWidth(500, 0.0);  // no aspect: the height stays
  EXPECT_EQ(s.Settings().FDefaultBMPWidth, 500);
  EXPECT_EQ(s.Settings().FDefaultBMPHeight, 1);

  ChangePlotSettings(s, [&](TPlotSettings& ps) { ps.FEyeDistance = 2; });
  ChangePlotSettings(s, [&](TPlotSettings& ps) { ps.FStereoRot = 0; });
  s.RestoreDefaultProjection();
  EXPECT_EQ(s.Settings().FEyeDistance, 6);
  EXPECT_NEAR(s.Settings().FStereoRot, 5 * std::numbers::pi / 180, 1e-15);
  EXPECT_FALSE(s.Settings().ProjectionDiffersFromDefault(true));
  ChangePlotSettings(s, [&](TPlotSettings& ps) { ps.FEyeDistance = 9; });
  EXPECT_TRUE(s.Settings().ProjectionDiffersFromDefault(true));
  EXPECT_FALSE(s.Settings().ProjectionDiffersFromDefault(false));  // the triangular page: the rotation alone
  ChangePlotSettings(s, [&](TPlotSettings& ps) { ps.FStereoRot = 7 * std::numbers::pi / 180; });
  EXPECT_TRUE(s.Settings().ProjectionDiffersFromDefault(false));
}

TEST_F(PlotEngineTest, HitTestPicksTheFirstNearestWithinTenPixels) {
  TPlotEngineProbe::FHitList(engine) = {{100, 100, 1}, {120, 100, 2}, {300, 300, 3}};
  TPlotEngineProbe::FHitCount(engine) = 2;  // the third entry is from an older paint
  struct TCase {
    TPoint P;
    int Row;  // 0: nothing hit
  } cases[] = {{{106, 108}, 1}, {{110, 101}, 0}, {{110, 100}, 1}, {{121, 91}, 2}, {{300, 300}, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.P.X << "," << c.P.Y);
    TPlotEngineProbe::FSelPoint(engine) = THitEntry{-1, -1, -1};
    EXPECT_EQ(engine.HitTest(c.P), c.Row != 0);
    EXPECT_EQ(engine.SelPoint().Row, c.Row != 0 ? c.Row : -1);
  }
}


TEST_F(PlotEngineTest, CasePlottedWhenItsSymbolWasDrawn) {
  TPlotEngineProbe::FHitList(engine) = {{10, 10, 4}, {20, 20, 7}, {30, 30, 9}};
  TPlotEngineProbe::FHitCount(engine) = 2;
  TPlotEngineProbe::FPlotState(engine) = psTriangular;
  EXPECT_EQ(engine.HitOfRow(7), 1);
  EXPECT_TRUE(engine.IsCasePlotted(4));
  EXPECT_FALSE(engine.IsCasePlotted(9));  // from an older paint
  engine.SetViewPoints(false);
  EXPECT_FALSE(engine.IsCasePlotted(4));
  engine.SetViewPoints(true);
  TPlotEngineProbe::FPlotState(engine) = psNotEnoughVariables;
  EXPECT_EQ(engine.HitOfRow(7), -1);
}

// ---------------------------------------------------------------------------------------------
// Setters: what each change marks and tells the window

namespace {

// Draws the single view, which leaves the projection fresh, and shows page Page after.
void Project(TPlotEngine& Engine, uint8_t Page) {
  Engine.SetPlotPage(ppSingleTetrahedron);
  Engine.SetPageMetrics(400, 300, 96.0 / 254.0, 1.0);
  TRecordingCanvas canvas;
  Engine.PaintPage(canvas, ptBitmap);
  Engine.SetPlotPage(static_cast<TPlotPage>(Page));
}

// An engine whose projection is fresh, recording what it tells the window.
class PlotEngineSetterTest : public PlotEngineTest {
 protected:
  PlotEngineSetterTest() {
    engine.OnChange = [this](unsigned Changes) { notices.push_back(Changes); };
    Project(engine, 0);
  }
  std::vector<unsigned> notices;
};

}  // namespace

TEST(PlotEngineSetters, EachSetterMarksWhatItsChangeNeeds) {
  TFont font;
  font.Name = QStringLiteral("Courier New");
  TApexScales scales;
  scales[2] = {5, true};
  struct Case {
    const char* name;
    uint8_t page;  // shown while the setter runs
    std::function<bool(TPlotEngine&)> set;
    unsigned expected;
    std::function<void(TPlotEngine&)> before = nullptr;  // the state the setter meets, not counted
  };
  const unsigned both = pcReproject | pcRepaint;
  const std::vector<Case> cases = {
      // The projection: stale for every page, drawn again where it shows.
      {"rotation", 0, [](TPlotEngine& e) { return e.SetRotation(1.0, -0.5); }, both},
      {"tilt alone", 1, [](TPlotEngine& e) { return e.SetRotation(e.Settings().FZRot, 0.7); }, both},
      {"eye distance, tetrahedron", 0, [](TPlotEngine& e) { return e.SetEyeDistance(9); }, both},
      {"eye distance, stereo pair", 1, [](TPlotEngine& e) { return e.SetEyeDistance(9); }, both},
      {"eye distance, triangle", 2, [](TPlotEngine& e) { return e.SetEyeDistance(9); }, pcReproject},
      {"stereo rotation, stereo pair", 1, [](TPlotEngine& e) { return e.SetStereoRot(0.2); }, both},
      {"stereo rotation, tetrahedron", 0, [](TPlotEngine& e) { return e.SetStereoRot(0.2); }, pcReproject},
      {"default projection", 1, [](TPlotEngine& e) { return e.RestoreDefaultProjection(); }, both},
      // The coordinates.
      {"scaling switch", 0, [](TPlotEngine& e) { return e.SetCoordScaling(true); }, pcRecompute},
      {"apex factors", 2, [&](TPlotEngine& e) { return e.SetApexScale(scales); }, pcRecompute},
      // The picture alone: moving, sizing and styling never reproject.
      {"page centre", 0, [](TPlotEngine& e) { return e.SetPageCentre(0.25, 0.5); }, pcRepaint},
      {"size", 0, [](TPlotEngine& e) { return e.SetScale(1.5); }, pcRepaint},
      {"separation", 1, [](TPlotEngine& e) { return e.SetStereoSFactor(1.5); }, pcRepaint},
      {"page", 0, [](TPlotEngine& e) { return e.SetPlotPage(ppTriangularPlot); }, pcRepaint},
      {"diagram colour", 0, [](TPlotEngine& e) { return e.SetDiagramColor(clRed); }, pcRepaint},
      {"label font", 0, [&](TPlotEngine& e) { return e.SetLabelFont(font); }, pcRepaint},
      {"points shown", 0, [](TPlotEngine& e) { return e.SetViewPoints(false); }, pcRepaint},
      {"negative points", 0, [](TPlotEngine& e) { return e.SetPlotNegPoints(true); }, pcRepaint},
      {"default shape", 0, [](TPlotEngine& e) { return e.SetDefSymbShape(7); }, pcRepaint},
      {"region fill", 0, [](TPlotEngine& e) { return e.SetRegFilled(false); }, pcRepaint},
      // What shows on some pages or views only.
      {"marks, triangle", 2, [](TPlotEngine& e) { return e.SetTypeOfMarks(2); }, pcRepaint},
      {"marks, tetrahedron", 0, [](TPlotEngine& e) { return e.SetTypeOfMarks(2); }, 0u},
      {"tick count, triangle", 2, [](TPlotEngine& e) { return e.SetNumBaryTicks(4); }, pcRepaint},
      {"tick count, stereo pair", 1, [](TPlotEngine& e) { return e.SetNumBaryTicks(4); }, 0u},
      {"tie style, ties shown", 0, [](TPlotEngine& e) { return e.SetTieStyle(3); }, pcRepaint},
      {"tie style, ties hidden", 0, [](TPlotEngine& e) { return e.SetTieStyle(3); }, 0u,
       [](TPlotEngine& e) { e.SetViewTieLines(false); }},
      // Stored only.
      {"bitmap size switch", 0, [](TPlotEngine& e) { return e.SetUseDisplayBMPSize(false); }, 0u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPlotEngine engine;
    std::vector<unsigned> notices;
    engine.OnChange = [&notices](unsigned Changes) { notices.push_back(Changes); };
    if (c.before) c.before(engine);
    Project(engine, c.page);
    notices.clear();
    ASSERT_FALSE(engine.Reproject());
    EXPECT_TRUE(c.set(engine));
    EXPECT_EQ(notices, c.expected ? std::vector<unsigned>{c.expected} : std::vector<unsigned>{});
    EXPECT_EQ(engine.Reproject(), (c.expected & pcReproject) != 0);

    // The same value again marks nothing.
    Project(engine, engine.PlotPage());
    notices.clear();
    EXPECT_FALSE(c.set(engine));
    EXPECT_TRUE(notices.empty());
    EXPECT_FALSE(engine.Reproject());
  }
}

TEST_F(PlotEngineSetterTest, TickCountRebuildsTheTables) {
  ASSERT_EQ(engine.TicksAB().size(), 9u);
  EXPECT_TRUE(engine.SetNumBaryTicks(3));
  EXPECT_EQ(engine.Settings().FNumBaryTicks, 3);
  EXPECT_EQ(engine.TicksAB().size(), 3u);
}

TEST_F(PlotEngineSetterTest, ChangesMadeTogetherAreToldOnce) {
  notices.clear();
  engine.ChangeTogether([this] {
    engine.SetPageCentre(0.3, 0.3);
    engine.ChangeTogether([this] { engine.SetCoordScaling(true); });
    engine.SetEyeDistance(3);
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(engine.Reproject());  // marked at once, told at the end
  });
  EXPECT_EQ(notices, std::vector<unsigned>{pcRepaint | pcRecompute | pcReproject});
  notices.clear();
  engine.ChangeTogether([this] { engine.SetPageCentre(0.3, 0.3); });
  EXPECT_TRUE(notices.empty());
}

// A settings value taken whole (the settings file, a plot-settings file) marks what differs.
TEST_F(PlotEngineSetterTest, SettingsTakenWholeMarkWhatDiffers) {
  notices.clear();
  TPlotSettings s = engine.Settings();
  engine.SetSettings(s);
  EXPECT_TRUE(notices.empty());

  s.FDiagramPenWidth = 12;
  engine.SetSettings(s);
  EXPECT_EQ(engine.Settings().FDiagramPenWidth, 12);
  EXPECT_EQ(notices, std::vector<unsigned>{pcRepaint});
  EXPECT_FALSE(engine.Reproject());

  notices.clear();
  s.FXRot = 0.4;
  s.FNumBaryTicks = 5;
  engine.SetSettings(s);
  EXPECT_EQ(notices, std::vector<unsigned>{pcRepaint | pcReproject});
  EXPECT_TRUE(engine.Reproject());
  EXPECT_EQ(engine.TicksAB().size(), 5u);

  notices.clear();
  s.FApexScale[0].Factor = 3;
  engine.SetSettings(s);
  EXPECT_EQ(notices, std::vector<unsigned>{pcRepaint | pcRecompute});
}

// New rows make the last projection and depth order stale.
TEST_F(PlotEngineSetterTest, NewRowsNeedANewProjection) {
  ASSERT_FALSE(engine.Reproject());
  engine.ResizeRows(5);
  EXPECT_TRUE(engine.Reproject());
}
