// Symbols with their labels and hit entries, tie sets with infinity rays, lines and regions, the
// triangular diagram with its tick tables and scale, and the variable inset.
#include <QComboBox>
#include <QFontMetrics>
#include <cmath>

#include "GraphsFixture.h"
#include "components/VoduvaLibrary.h"
#include "platform/Canvas.h"

namespace {

QRgb Rgb(TColor C) { return ToQColor(C).rgb() & 0xFFFFFF; }
QRgb PixelAt(const QImage& Img, int X, int Y) { return Img.pixel(X, Y) & 0xFFFFFF; }

// Smallest rectangle (inclusive) holding every pixel that is not white; Left > Right when none.
QRect InkBox(const QImage& Img) {
  int l = Img.width(), t = Img.height(), r = -1, b = -1;
  for (int y = 0; y < Img.height(); ++y)
    for (int x = 0; x < Img.width(); ++x)
      if (PixelAt(Img, x, y) != 0xFFFFFF) {
        l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
      }
  return QRect(QPoint(l, t), QPoint(r, b));
}

std::vector<const TCanvasRecord*> OfKind(const TRecordingCanvas& C, TCanvasRecord::TKind Kind) {
  std::vector<const TCanvasRecord*> out;
  for (const TCanvasRecord& r : C.Records())
    if (r.Kind == Kind) out.push_back(&r);
  return out;
}

QStringList Texts(const TRecordingCanvas& C) {
  QStringList out;
  for (const TCanvasRecord* r : OfKind(C, TCanvasRecord::rkTextOut)) out << r->Text;
  return out;
}

TSize Extent(const TFont& Font, const QString& Text) {
  const QFontMetrics fm(ToQFont(Font));
  return TSize{fm.horizontalAdvance(Text), fm.height()};
}

std::vector<TPoint> Pts(std::initializer_list<TPoint> P) { return P; }

TCaseKeyList Keys(std::vector<TCaseKeyList::TEntry> Entries) {
  TCaseKeyList list;
  list.Assign(std::move(Entries));
  return list;
}

std::vector<std::vector<int>> Rows(const std::vector<TCaseSet>& Sets) {
  std::vector<std::vector<int>> out;
  for (const TCaseSet& s : Sets) out.push_back(s.Rows);
  return out;
}

}  // namespace

// Symbols drawn alone: pixels per tenth of a millimetre 1 and page scale 1, so the size in tenths
// is the full size in pixels.
class SymbolTest : public GraphsTest {
 protected:
  SymbolTest() {
    graphs->SetPageMetrics(200, 200, 1.0, 1.0);
    graphs->FViewLabels = false;
  }
  // Draws shape Shape with half size R at (X, Y) on the recording canvas.
  void Draw(int Shape, int R, int X = 50, int Y = 40, bool Infinity = false) {
    graphs->FDefSymbShape = static_cast<uint8_t>(Shape);
    graphs->FDefSymbSize = 2 * R;
    graphs->DrawSymbol(canvas, 1, X, Y, Infinity);
  }
  TRecordingCanvas canvas;
};

TEST_F(SymbolTest, HalfSizeIsRoundedEvenAndAtLeastTwo) {
  graphs->FPointSelected = true;
  graphs->FSelPoint.Row = 1;
  // Full size f in pixels -> half size r: round(f / 2) halves to even, below 2 -> 2, odd -> +1.
  const std::pair<int, int> table[] = {{0, 2},  {2, 2},  {5, 2},  {6, 4},  {7, 4},  {9, 4},
                                       {10, 6}, {11, 6}, {13, 6}, {14, 8}, {34, 18}, {36, 18}};
  for (const auto& [f, r] : table) {
    graphs->FDefSymbSize = f;
    graphs->DrawSymbol(canvas, 1, 0, 0, false);
    EXPECT_EQ(graphs->FSelSymbolHalf, r) << f;
  }

  // The default symbol on a 300 dpi page: f = 35.43, r = 18, pen 4 px inside the frame, darkened.
  canvas.Clear();
  graphs->SetPageMetrics(3508, 2480, 300.0 / 254.0, 1.0);
  graphs->FDefSymbShape = 2;
  graphs->FDefSymbSize = 30;
  graphs->DrawSymbol(canvas, 1, 100, 100, false);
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
  graphs->DrawSymbol(qt, 1, 100, 100, false);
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
      graphs->FDefSymbShape = static_cast<uint8_t>(shape);
      graphs->DrawSymbol(qt, 1, X, Y, false);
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
  graphs->FHitList.clear();
  Draw(4, 8, 50, 40, true);
  ASSERT_EQ(canvas.Records().size(), 2u);
  const TCanvasRecord& ring = canvas.Records()[1];
  EXPECT_EQ(ring.Kind, TCanvasRecord::rkEllipse);
  EXPECT_EQ(ring.Rect, (TRect{39, 29, 61, 51}));
  EXPECT_EQ(ring.Pen.Width, 1);
  EXPECT_EQ(ring.Pen.Color, DarkenColor(0xFFCC00, 50));
  EXPECT_EQ(ring.Brush.Style, bsClear);

  // The hit list grows to the count plus ten; every symbol is entered, shape 0 too.
  EXPECT_EQ(graphs->FHitCount, 1);
  EXPECT_EQ(graphs->FHitList.size(), 11u);
  Draw(0, 8, 7, 9);
  EXPECT_EQ(graphs->FHitCount, 2);
  EXPECT_EQ(graphs->FHitList[1].X, 7);
  EXPECT_EQ(graphs->FHitList[1].Y, 9);
  EXPECT_EQ(graphs->FHitList[1].Row, 1);

  // The selected row's position goes to the left or the right view's record.
  graphs->FPointSelected = true;
  graphs->FSelPoint.Row = 1;
  Draw(2, 8, 11, 12);
  EXPECT_TRUE(graphs->FSelPointDrawn);
  EXPECT_EQ(graphs->FSelPoint.X, 11);
  EXPECT_EQ(graphs->FSelPoint.Y, 12);
  graphs->FDrawingRightView = true;
  Draw(2, 6, 21, 22);
  EXPECT_EQ(graphs->FSelPoint2, (TPoint{21, 22}));
  EXPECT_EQ(graphs->FSelPoint.X, 11);
  EXPECT_EQ(graphs->FSelSymbolHalf, 6);
}

TEST_F(GraphsTest, SymbolLabels) {
  MakeSheet({"A", "B", "C", "Label"}, {{"1", "1", "1", "alpha"}, {"-1", "-1", "-1", "beta"}});
  Link();
  ChooseApexes({1, 2, 3});
  graphs->FPlotPage = 2;
  graphs->SetPageMetrics(200, 200, 1.0, 1.0);
  graphs->FDefSymbSize = 16;  // r 8, pen 2
  graphs->FLabelFont.SetSize(10);

  auto label = [&](int Row, bool Infinity) {
    TRecordingCanvas c;
    graphs->DrawSymbol(c, Row, 50, 40, Infinity);
    const auto texts = OfKind(c, TCanvasRecord::rkTextOut);
    return texts.empty() ? TCanvasRecord{} : *texts.back();
  };
  // Case numbers until a label variable is chosen; label beside the symbol, top at its centre.
  TCanvasRecord t = label(1, false);
  EXPECT_EQ(t.Text, "1");
  EXPECT_EQ(t.Points[0], (TPoint{60, 40}));  // X + r + pen
  EXPECT_EQ(t.Brush.Style, bsClear);
  EXPECT_EQ(t.Font.Size(), 10);
  EXPECT_EQ(label(2, false).Text, "-2");  // negative sum

  settings->SCBoxLabelVar->setCurrentIndex(4);
  graphs->LoadStyleColumn(3, 4);
  EXPECT_EQ(label(1, false).Text, "alpha");
  EXPECT_EQ(label(2, false).Text, "-beta");
  t = label(2, true);
  EXPECT_EQ(t.Text, "to beta");
  EXPECT_EQ(t.Points[0], (TPoint{62, 40}));
  graphs->FUseCaseNumbers = true;
  EXPECT_EQ(label(1, false).Text, "1");

  // The page scale multiplies the font size; no labels while they are out of view.
  graphs->FPageScale = 2;
  EXPECT_EQ(label(1, false).Font.Size(), 20);
  graphs->FViewLabels = false;
  EXPECT_TRUE(label(1, false).Text.isEmpty());
}

TEST(CaseSets, WalkOfTheKeyList) {
  auto all = [](int) { return true; };
  // Five rows of one key: four join, the fifth is passed over and starts nothing.
  const TCaseKeyList x = Keys({{"x", 3}, {"x", 5}, {"x", 8}, {"x", 9}, {"x", 12}, {"y", 13}, {"y", 14}});
  EXPECT_EQ(Rows(BuildCaseSets(x, all, 4)), (std::vector<std::vector<int>>{{3, 5, 8, 9}, {13, 14}}));
  EXPECT_EQ(Rows(BuildCaseSets(x, all, 0)), (std::vector<std::vector<int>>{{3, 5, 8, 9, 12}, {13, 14}}));
  EXPECT_EQ(BuildCaseSets(x, all, 4)[0].Key, "x");

  // Keys compare exactly: a, A, a are neighbours in the list but no two are equal.
  const TCaseKeyList aAa = Keys({{"a", 2}, {"A", 4}, {"a", 6}});
  EXPECT_TRUE(BuildCaseSets(aAa, all, 4).empty());
  // A row that is not eligible is passed over without its key being looked at.
  EXPECT_EQ(Rows(BuildCaseSets(aAa, [](int r) { return r != 4; }, 4)), (std::vector<std::vector<int>>{{2, 6}}));
  // An ineligible first entry starts nothing; lone rows form no set.
  const TCaseKeyList b = Keys({{"b", 1}, {"b", 2}, {"b", 3}, {"c", 4}, {"d", 5}, {"d", 6}});
  EXPECT_EQ(Rows(BuildCaseSets(b, [](int r) { return r != 1 && r != 6; }, 4)),
            (std::vector<std::vector<int>>{{2, 3}}));
}

// A triangular page 1000 px wide: triangle side 600 px, vertex C at (200, 610).
class TriPageTest : public GraphsTest {
 protected:
  TRecordingCanvas Paint() {
    graphs->FPlotPage = 2;
    graphs->SetPageMetrics(1000, 700, 96.0 / 254.0, 1.0);
    TRecordingCanvas c;
    graphs->PaintPage(c, ptBitmap);
    return c;
  }
  // Screen position of barycentric (a, b, c) on that page.
  static TPoint At(double a, double b, double c) {
    const double s = a + b + c;
    return TPoint{static_cast<int>(std::nearbyint((a / s + 0.5 * b / s) * 600 + 200)),
                  static_cast<int>(std::nearbyint(610 - 0.8660254037844 * b / s * 600))};
  }
};

TEST_F(TriPageTest, TieSetsAndInfinityRays) {
  // Sets: p (segment), q (triangle), r (four members and a fifth), s (one member at infinity),
  // t (two at infinity: not drawn), u (untagged partner: no set).
  MakeSheet({"A", "B", "C", "Tie", "Color"},
            {{"1", "0", "0", "p", "1"},   {"0", "1", "0", "p", "2"},    {"1", "1", "0", "q", ""},
             {"0", "1", "1", "q", ""},    {"1", "0", "1", "q", ""},     {"1", "0", "0", "r", ""},
             {"0", "1", "0", "r", ""},    {"0", "0", "1", "r", ""},     {"1", "1", "1", "r", ""},
             {"1", "2", "1", "r", ""},    {"1", "1", "0", "s", ""},     {"0", "1", "1", "s", ""},
             {"-1", "-1", "-2", "s", ""}, {"-1", "-1", "-1", "t", ""},  {"-1", "0", "0", "t", ""},
             {"1", "1", "1", "u", ""},    {"2", "1", "1", "u", ""}});
  sheet->UntagRow(17);
  Link();
  ChooseApexes({1, 2, 3});
  graphs->FPlotPage = 2;
  settings->SCBTielinVar->setCurrentIndex(4);
  graphs->LoadStyleColumn(4, 4);
  graphs->FViewPoints = false;
  graphs->FViewDiagram = false;
  graphs->FViewLabels = true;
  graphs->FTieStyle = 2;

  TRecordingCanvas c = Paint();
  const auto lines = OfKind(c, TCanvasRecord::rkLine);
  const auto polygons = OfKind(c, TCanvasRecord::rkPolygon);
  // p: one segment; s: its segment and two rays; nothing else draws lines.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0]->Points, (std::vector<TPoint>{At(1, 0, 0), At(0, 1, 0)}));
  EXPECT_EQ(lines[0]->Pen.Style, psDot);
  EXPECT_EQ(lines[0]->Pen.Width, 1);
  EXPECT_EQ(lines[0]->Pen.Color, clGray);
  EXPECT_EQ(lines[1]->Points, (std::vector<TPoint>{At(1, 1, 0), At(0, 1, 1)}));
  // q: one triangle; r: the four faces of its first four members.
  ASSERT_EQ(polygons.size(), 5u);
  EXPECT_EQ(polygons[0]->Points, (std::vector<TPoint>{At(1, 1, 0), At(0, 1, 1), At(1, 0, 1)}));
  EXPECT_EQ(polygons[0]->Brush.Style, bsClear);
  const TPoint m[4] = {At(1, 0, 0), At(0, 1, 0), At(0, 0, 1), At(1, 1, 1)};
  const int faces[4][3] = {{0, 1, 2}, {0, 1, 3}, {1, 2, 3}, {0, 2, 3}};
  for (int f = 0; f < 4; ++f)
    EXPECT_EQ(polygons[1 + f]->Points, (std::vector<TPoint>{m[faces[f][0]], m[faces[f][1]], m[faces[f][2]]}));

  // The rays of s leave each finite member away from the member at infinity, 0.3 of the plot unit
  // (120 px) long; each ends in that member's symbol, ringed and labelled "to 13". Both count in the
  // hit list.
  const TPoint inf = At(-1, -1, -2);
  for (int k = 0; k < 2; ++k) {
    const TPoint F = k == 0 ? At(1, 1, 0) : At(0, 1, 1);
    const double angle = std::atan(static_cast<double>(inf.Y - F.Y) / (inf.X - F.X));
    const int ex = static_cast<int>(std::nearbyint(F.X + (inf.X < F.X ? 1 : -1) * std::fabs(std::cos(angle) * 120)));
    const int ey = static_cast<int>(std::nearbyint(F.Y + (inf.Y < F.Y ? 1 : -1) * std::fabs(std::sin(angle) * 120)));
    EXPECT_EQ(lines[2 + k]->Points, (std::vector<TPoint>{F, TPoint{ex, ey}})) << k;
    EXPECT_EQ(graphs->FHitList[k].X, ex);
    EXPECT_EQ(graphs->FHitList[k].Y, ey);
    EXPECT_EQ(graphs->FHitList[k].Row, 13);
  }
  EXPECT_EQ(graphs->FHitCount, 2);
  EXPECT_EQ(Texts(c), (QStringList{"to 13", "to 13"}));
  EXPECT_EQ(OfKind(c, TCanvasRecord::rkEllipse).size(), 4u);  // two symbols, two rings

  // Colours: the first member's colour when the default is off, filled triangles lightened.
  graphs->FUseDefTieColor = false;
  graphs->FTiesFilled = true;
  settings->SCBSymbolColorVar->setCurrentIndex(5);
  graphs->LoadStyleColumn(1, 5);
  c = Paint();
  EXPECT_EQ(OfKind(c, TCanvasRecord::rkLine)[0]->Pen.Color, clRed);  // colour code 1 of row 1
  const TCanvasRecord* q = OfKind(c, TCanvasRecord::rkPolygon)[0];
  EXPECT_EQ(q->Pen.Color, graphs->FDefSymbColor);  // row 3 has no colour code
  EXPECT_EQ(q->Brush.Style, bsSolid);
  EXPECT_EQ(q->Brush.Color, LightenColor(graphs->FDefSymbColor, 75));
}

TEST_F(GraphsTest, InfinityRayDirections) {
  graphs->SetPageMetrics(1000, 700, 1.0, 1.0);  // plot unit 400 px, rays 120 px
  graphs->FViewLabels = false;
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
    graphs->FHitCount = 0;
    graphs->DrawInfinityTie(c, k.F, k.I, 1, clRed);
    ASSERT_EQ(OfKind(c, TCanvasRecord::rkLine).size(), 1u);
    const TCanvasRecord* line = OfKind(c, TCanvasRecord::rkLine)[0];
    EXPECT_EQ(line->Points, (std::vector<TPoint>{k.F, k.E}));
    EXPECT_EQ(line->Pen.Color, clRed);
    EXPECT_EQ(graphs->FHitCount, 1);
    EXPECT_EQ(graphs->FHitList[0].X, k.E.X);
    EXPECT_EQ(graphs->FHitList[0].Y, k.E.Y);
  }
  // Both on one pixel: nothing at all.
  TRecordingCanvas c;
  graphs->FHitCount = 0;
  graphs->DrawInfinityTie(c, TPoint{5, 5}, TPoint{5, 5}, 1, clRed);
  EXPECT_TRUE(c.Records().empty());
  EXPECT_EQ(graphs->FHitCount, 0);
}

TEST_F(TriPageTest, LinesAndRegions) {
  // Set k joins rows 1, 2, 4 and 7; the untagged row 3, the missing value of row 5, the zero sum of
  // row 6 and the negative sum of row 8 never join.
  MakeSheet({"A", "B", "C", "Line", "Color"}, {{"1", "0", "0", "k", "2"},
                                               {"0", "1", "0", "k", ""},
                                               {"1", "1", "0", "k", ""},
                                               {"0", "0", "1", "k", ""},
                                               {"", "1", "1", "k", ""},
                                               {"0", "0", "0", "k", ""},
                                               {"1", "1", "1", "k", ""},
                                               {"-1", "-1", "-1", "k", ""}});
  sheet->UntagRow(3);
  Link();
  ChooseApexes({1, 2, 3});
  graphs->FPlotPage = 2;
  settings->SCBLinRegVar->setCurrentIndex(4);
  graphs->LoadStyleColumn(5, 4);
  graphs->FViewDiagram = false;
  graphs->FViewPoints = false;
  const std::vector<TPoint> members{At(1, 0, 0), At(0, 1, 0), At(0, 0, 1), At(1, 1, 1)};

  // Defaults: open polyline; the fill has no effect.
  TRecordingCanvas c = Paint();
  ASSERT_EQ(c.Records().size(), 1u);
  EXPECT_EQ(c.Records()[0].Kind, TCanvasRecord::rkPolyline);
  EXPECT_EQ(c.Records()[0].Points, members);
  EXPECT_EQ(c.Records()[0].Pen.Color, 0xFFD4D4u);
  EXPECT_EQ(c.Records()[0].Pen.Width, 3);  // round(7 x 96 / 254)

  graphs->FRegClosed = true;
  c = Paint();
  ASSERT_EQ(c.Records().size(), 1u);
  EXPECT_EQ(c.Records()[0].Kind, TCanvasRecord::rkPolygon);
  EXPECT_EQ(c.Records()[0].Points, members);
  EXPECT_EQ(c.Records()[0].Brush.Style, bsSolid);
  EXPECT_EQ(c.Records()[0].Brush.Color, 0xFFD4D4u);

  graphs->FRegLightFill = true;
  graphs->FUseDefRegionColor = false;
  settings->SCBSymbolColorVar->setCurrentIndex(5);
  graphs->LoadStyleColumn(1, 5);
  c = Paint();
  EXPECT_EQ(c.Records()[0].Pen.Color, clBlue);  // colour code 2 of the first member
  EXPECT_EQ(c.Records()[0].Brush.Color, LightenColor(clBlue, 75));

  graphs->FRegFilled = false;
  c = Paint();
  ASSERT_EQ(c.Records().size(), 1u);
  EXPECT_EQ(c.Records()[0].Kind, TCanvasRecord::rkPolyline);
  std::vector<TPoint> loop = members;
  loop.push_back(members[0]);
  EXPECT_EQ(c.Records()[0].Points, loop);

  // Rendered with the fill: the interior takes the fill colour.
  graphs->FRegFilled = true;
  graphs->FRegLightFill = false;
  graphs->FUseDefRegionColor = true;
  const QImage img = Render(1000, 700);
  EXPECT_EQ(PixelAt(img, At(1, 1, 1).X + 20, At(1, 1, 1).Y), Rgb(0xFFD4D4));
}

TEST_F(GraphsTest, TieAndLineSetsOnATetrahedralView) {
  MakeSheet({"A", "B", "C", "D", "Tie"},
            {{"1", "0", "0", "0", "t"}, {"0", "1", "0", "0", "t"}, {"0", "0", "1", "0", "t"}});
  Link();
  ChooseApexes({1, 2, 3, 4});
  settings->SCBTielinVar->setCurrentIndex(5);
  graphs->LoadStyleColumn(4, 5);
  settings->SCBLinRegVar->setCurrentIndex(5);
  graphs->LoadStyleColumn(5, 5);
  graphs->FViewDiagram = false;
  graphs->SetPageMetrics(1000, 700, 96.0 / 254.0, 1.0);
  TRecordingCanvas c;
  graphs->PaintPage(c, ptBitmap);
  std::vector<TPoint> at(4);
  for (int r = 1; r <= 3; ++r) ASSERT_TRUE(graphs->TetScreenPos(r, at[r].X, at[r].Y));
  const std::vector<TPoint> tri{at[1], at[2], at[3]};
  // The region first, then the tie triangle, then the three symbols in depth order.
  ASSERT_GE(c.Records().size(), 2u);
  EXPECT_EQ(c.Records()[0].Kind, TCanvasRecord::rkPolyline);
  EXPECT_EQ(c.Records()[0].Points, tri);
  EXPECT_EQ(c.Records()[1].Kind, TCanvasRecord::rkPolygon);
  EXPECT_EQ(c.Records()[1].Points, tri);
  EXPECT_EQ(graphs->FHitCount, 3);
}

TEST_F(GraphsTest, TickTables) {
  // The stroke length L by the number of division points: the B-C side's inner point lies L to the
  // right of its division point (A = L there, and X = A + B / 2).
  struct TCase {
    int n;
    double L;
  };
  const TCase cases[] = {{1, 0.02},   {5, 0.02},   {6, 0.015},  {9, 0.015}, {18, 0.015},
                         {19, 0.012}, {48, 0.012}, {49, 0.008}, {99, 0.008}};
  for (const TCase& k : cases) {
    graphs->FNumBaryTicks = k.n;
    graphs->BuildTickTables();
    ASSERT_EQ(graphs->FTicksAB.size(), static_cast<size_t>(k.n));
    ASSERT_EQ(graphs->FTicksBC.size(), static_cast<size_t>(k.n));
    ASSERT_EQ(graphs->FTicksCA.size(), static_cast<size_t>(k.n));
    for (int i = 0; i < k.n; ++i) {
      const TTickMark& bc = graphs->FTicksBC[i];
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
    graphs->FNumBaryTicks = k.n;
    graphs->BuildTickTables();
    const TTickMarkArray& side = k.side == 'a' ? graphs->FTicksAB : k.side == 'b' ? graphs->FTicksBC : graphs->FTicksCA;
    const TTickMark& m = side[k.i];
    const T2DPoint* p[3] = {&m.P0, &m.P1, &m.P2};
    for (int j = 0; j < 3; ++j) {
      EXPECT_NEAR(p[j]->X, k.X[j], 1e-12) << k.n << k.side << j;
      EXPECT_NEAR(p[j]->Y, k.Y[j], 1e-12) << k.n << k.side << j;
    }
  }

  graphs->FNumBaryTicks = 0;
  graphs->BuildTickTables();
  EXPECT_TRUE(graphs->FTicksAB.empty());
}

TEST_F(TriPageTest, TicksGridScaleAndVertexLabels) {
  MakeSheet({"Quartz", "Feldspar", "Mica"}, {{"1", "1", "1"}});
  Link();
  graphs->FViewPoints = false;
  graphs->FApexFont.SetSize(20);
  graphs->FTickScale = true;

  // Ticks, ten divisions: three polylines per division point, the scale beside the A-B points in
  // 0.6 of the apex font, half-width pen for the marks, full width for the outline.
  graphs->FTypeOfMarks = 1;
  graphs->FNumBaryTicks = 9;
  graphs->BuildTickTables();
  TRecordingCanvas c = Paint();
  const auto ticks = OfKind(c, TCanvasRecord::rkPolyline);
  ASSERT_EQ(ticks.size(), 27u);
  EXPECT_EQ(ticks[0]->Pen.Width, 1);  // round(7 x 96 / 254 / 2)
  EXPECT_EQ(ticks[0]->Points[1], At(0.9, 0.1, 0));
  EXPECT_EQ(ticks[1]->Points[1], At(0, 0.9, 0.1));
  EXPECT_EQ(ticks[2]->Points[1], At(0.1, 0, 0.9));
  const auto outline = OfKind(c, TCanvasRecord::rkPolygon);
  ASSERT_EQ(outline.size(), 1u);
  EXPECT_EQ(outline[0]->Points, (std::vector<TPoint>{At(1, 0, 0), At(0, 1, 0), At(0, 0, 1)}));
  EXPECT_EQ(outline[0]->Pen.Width, 3);
  EXPECT_EQ(outline[0]->Brush.Style, bsClear);
  const auto texts = OfKind(c, TCanvasRecord::rkTextOut);
  ASSERT_EQ(texts.size(), 12u);
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(texts[i]->Text, QString::number(10 * (i + 1)));
    EXPECT_EQ(texts[i]->Font.Size(), 12);
    const TSize H = Extent(texts[i]->Font, "H");
    const TPoint p = At(1 - 0.1 * (i + 1), 0.1 * (i + 1), 0);
    EXPECT_EQ(texts[i]->Points[0], (TPoint{p.X + H.cx, p.Y - H.cy}));
  }
  // Vertex letters in plot state 0: A right of A, B centred above B, C left of C.
  const int gap = 6;
  const TFont& f = texts[9]->Font;
  EXPECT_EQ(f.Size(), 20);
  EXPECT_EQ(Texts(c).mid(9), (QStringList{"A", "B", "C"}));
  EXPECT_EQ(texts[9]->Points[0], (TPoint{800 + gap, 610}));
  EXPECT_EQ(texts[10]->Points[0], (TPoint{500 - Extent(f, "B").cx / 2, At(0, 1, 0).Y - Extent(f, "H").cy - gap}));
  EXPECT_EQ(texts[11]->Points[0], (TPoint{200 - Extent(f, "C").cx - gap, 610}));

  // Three divisions: thirds in general format.
  graphs->FNumBaryTicks = 2;
  graphs->BuildTickTables();
  EXPECT_EQ(Texts(Paint()).mid(0, 2), (QStringList{"33.3333333333333", "66.6666666666667"}));
  // 100 divisions: 0.3 of the apex font.
  graphs->FNumBaryTicks = 99;
  graphs->BuildTickTables();
  c = Paint();
  EXPECT_EQ(OfKind(c, TCanvasRecord::rkTextOut)[0]->Font.Size(), 6);
  EXPECT_EQ(OfKind(c, TCanvasRecord::rkTextOut)[0]->Text, "1");

  // Grid, two divisions: the three midlines, each from one side to another.
  graphs->FTypeOfMarks = 2;
  graphs->FNumBaryTicks = 1;
  graphs->FTickScale = false;
  graphs->BuildTickTables();
  ChooseApexes({1, 2, 3});
  graphs->FCoordScaling = true;
  graphs->FApexScale[2] = TApexScale{4, true};
  c = Paint();
  const auto grid = OfKind(c, TCanvasRecord::rkLine);
  ASSERT_EQ(grid.size(), 3u);
  EXPECT_EQ(grid[0]->Points, (std::vector<TPoint>{At(1, 1, 0), At(1, 0, 1)}));  // A = 1/2
  EXPECT_EQ(grid[1]->Points, (std::vector<TPoint>{At(1, 1, 0), At(0, 1, 1)}));  // B = 1/2
  EXPECT_EQ(grid[2]->Points, (std::vector<TPoint>{At(0, 1, 1), At(1, 0, 1)}));  // C = 1/2
  EXPECT_EQ(grid[0]->Pen.Width, 1);
  // Plot state 1: the choosers' names, B centred above B whatever its length.
  const auto names = OfKind(c, TCanvasRecord::rkTextOut);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(Texts(c), (QStringList{"Quartz", "Feldspar", "Mica (/4)"}));
  EXPECT_EQ(names[1]->Points[0].X, 500 - Extent(names[1]->Font, "Feldspar").cx / 2);
  EXPECT_EQ(names[2]->Points[0].X, 200 - Extent(names[2]->Font, "Mica (/4)").cx - gap);
}

TEST_F(TriPageTest, PointsAndTheOrderOfPasses) {
  MakeSheet({"A", "B", "C", "Tie", "Extra"},
            {{"1", "0", "0", "k", ""}, {"0", "1", "0", "k", ""}, {"-1", "-1", "-1", "", ""}}, {1, 2, 3, 5});
  Link();
  ChooseApexes({1, 2, 3});
  settings->SCBTielinVar->setCurrentIndex(4);
  graphs->LoadStyleColumn(4, 4);
  settings->SCBLinRegVar->setCurrentIndex(4);
  graphs->LoadStyleColumn(5, 4);
  graphs->FRegClosed = true;
  graphs->FVarInset = true;
  graphs->FViewLabels = false;

  TRecordingCanvas c = Paint();
  std::vector<TCanvasRecord::TKind> kinds;
  for (const TCanvasRecord& r : c.Records()) kinds.push_back(r.Kind);
  using K = TCanvasRecord;
  // Region, outline, vertex labels, inset, tie, two symbols.
  EXPECT_EQ(kinds, (std::vector<K::TKind>{K::rkPolygon, K::rkPolygon, K::rkTextOut, K::rkTextOut, K::rkTextOut,
                                           K::rkTextOut, K::rkLine, K::rkEllipse, K::rkEllipse}));
  // The case at A sits on vertex A.
  EXPECT_EQ(graphs->FHitList[0].X, 800);
  EXPECT_EQ(graphs->FHitList[0].Y, 610);
  EXPECT_EQ(graphs->FCasesPlotted, 2);
  graphs->FPlotNegPoints = true;
  Paint();
  EXPECT_EQ(graphs->FCasesPlotted, 3);

  // Plot state 0: outline and letters only.
  ChooseApexes({0, 2, 3});
  c = Paint();
  EXPECT_EQ(Texts(c), (QStringList{"A", "B", "C"}));
  EXPECT_EQ(graphs->FHitCount, 0);
}

TEST_F(GraphsTest, VariableInset) {
  // A, B, C, D and twenty more variables in the system set.
  QStringList names{"A", "B", "C", "D"};
  std::vector<int> system{1, 2, 3, 4};
  QStringList row{"1", "1", "1", "1"};
  for (int i = 1; i <= 20; ++i) {
    names << QStringLiteral("V%1").arg(i);
    system.push_back(4 + i);
    row << "1";
  }
  names << "Outside";
  MakeSheet(names, {row}, system);
  Link();
  ChooseApexes({1, 2, 3, 4});
  graphs->FVarInset = true;
  graphs->FViewDiagram = graphs->FViewPoints = false;
  graphs->FApexFont.SetSize(20);
  graphs->SetPageMetrics(1000, 700, 96.0 / 254.0, 1.0);
  auto inset = [&] {
    TRecordingCanvas c;
    graphs->PaintPage(c, ptBitmap);
    return c;
  };

  // Fifteen names and "more..", written from the last line up, the last at the anchor.
  graphs->FPlotPage = 2;  // anchor (200 - 40, 610 - 280); D counts as not plotted here
  TRecordingCanvas c = inset();
  QStringList expected;
  for (int i = 19; i >= 6; --i) expected << QStringLiteral("+V%1").arg(i - 5);
  expected.prepend("+more..");
  expected << "+D";
  EXPECT_EQ(Texts(c), expected);
  const auto lines = OfKind(c, TCanvasRecord::rkTextOut);
  EXPECT_EQ(lines[0]->Font.Size(), 14);
  const int lh = Extent(lines[0]->Font, "H").cy;
  for (size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(lines[i]->Points[0], (TPoint{160, 330 - static_cast<int>(i) * lh}));

  // Tetrahedral page: D is plotted; anchor (500 + 200, 350 - 160).
  graphs->FPlotPage = 0;
  c = inset();
  EXPECT_EQ(Texts(c).size(), 16);
  EXPECT_EQ(Texts(c).front(), "+more..");
  EXPECT_EQ(Texts(c).back(), "+V1");
  EXPECT_EQ(OfKind(c, TCanvasRecord::rkTextOut)[0]->Points[0], (TPoint{700, 190}));

  // Exactly fifteen: "more.." still follows; none: nothing.
  for (int col = 20; col <= 24; ++col) sheet->UntagCol(col);
  EXPECT_EQ(Texts(inset()).front(), "+more..");
  EXPECT_EQ(Texts(inset()).size(), 16);
  for (int col = 5; col <= 19; ++col) sheet->UntagCol(col);
  EXPECT_TRUE(Texts(inset()).isEmpty());
}
