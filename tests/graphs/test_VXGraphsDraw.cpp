// Symbols with their labels and hit entries, tie sets with infinity rays, lines and regions, the
// triangular diagram with its tick tables and scale, and the variable inset.
#include <QComboBox>
#include <QFontMetrics>
#include <cmath>

#include "GraphsFixture.h"
#include "components/VoduvaLibrary.h"
#include "PaintRecords.h"
#include "platform/Canvas.h"

namespace {

TSize Extent(const TFont& Font, const QString& Text) {
  const QFontMetrics fm(ToQFont(Font));
  return TSize{fm.horizontalAdvance(Text), fm.height()};
}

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

TEST_F(GraphsTest, SymbolLabels) {
  MakeSheet({"A", "B", "C", "Label"}, {{"1", "1", "1", "alpha"}, {"-1", "-1", "-1", "beta"}});
  Link();
  ChooseApexes({1, 2, 3});
  graphs->Engine().SetPlotPage(ppTriangularPlot);
  graphs->Engine().SetPageMetrics(200, 200, 1.0, 1.0);
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FDefSymbSize = 16; });  // r 8, pen 2
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FLabelFont.SetSize(10); });

  auto label = [&](int Row, bool Infinity) {
    TRecordingCanvas c;
    graphs->Engine().DrawSymbol(c, Row, 50, 40, Infinity);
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
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FUseCaseNumbers = true; });
  EXPECT_EQ(label(1, false).Text, "1");

  // The page scale multiplies the font size; no labels while they are out of view.
  TPlotEngine& e = graphs->Engine();
  e.SetPageMetrics(e.PageWidth(), e.PageHeight(), e.PagePxPerTenthMM(), 2);
  EXPECT_EQ(label(1, false).Font.Size(), 20);
  graphs->Engine().SetViewLabels(false);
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
    graphs->Engine().SetPlotPage(ppTriangularPlot);
    graphs->Engine().SetPageMetrics(1000, 700, 96.0 / 254.0, 1.0);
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
  graphs->Engine().SetPlotPage(ppTriangularPlot);
  settings->SCBTielinVar->setCurrentIndex(4);
  graphs->LoadStyleColumn(4, 4);
  graphs->Engine().SetViewPoints(false);
  graphs->Engine().SetViewDiagram(false);
  graphs->Engine().SetViewLabels(true);
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FTieStyle = 2; });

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
    EXPECT_EQ(graphs->Engine().HitList()[k].X, ex);
    EXPECT_EQ(graphs->Engine().HitList()[k].Y, ey);
    EXPECT_EQ(graphs->Engine().HitList()[k].Row, 13);
  }
  EXPECT_EQ(graphs->Engine().HitCount(), 2);
  EXPECT_EQ(Texts(c), (QStringList{"to 13", "to 13"}));
  EXPECT_EQ(OfKind(c, TCanvasRecord::rkEllipse).size(), 4u);  // two symbols, two rings

  // Colours: the first member's colour when the default is off, filled triangles lightened.
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FUseDefTieColor = false; });
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FTiesFilled = true; });
  settings->SCBSymbolColorVar->setCurrentIndex(5);
  graphs->LoadStyleColumn(1, 5);
  c = Paint();
  EXPECT_EQ(OfKind(c, TCanvasRecord::rkLine)[0]->Pen.Color, clRed);  // colour code 1 of row 1
  const TCanvasRecord* q = OfKind(c, TCanvasRecord::rkPolygon)[0];
  EXPECT_EQ(q->Pen.Color, graphs->Engine().Settings().FDefSymbColor);  // row 3 has no colour code
  EXPECT_EQ(q->Brush.Style, bsSolid);
  EXPECT_EQ(q->Brush.Color, LightenColor(graphs->Engine().Settings().FDefSymbColor, 75));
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
  graphs->Engine().SetPlotPage(ppTriangularPlot);
  settings->SCBLinRegVar->setCurrentIndex(4);
  graphs->LoadStyleColumn(5, 4);
  graphs->Engine().SetViewDiagram(false);
  graphs->Engine().SetViewPoints(false);
  const std::vector<TPoint> members{At(1, 0, 0), At(0, 1, 0), At(0, 0, 1), At(1, 1, 1)};

  // Defaults: open polyline; the fill has no effect.
  TRecordingCanvas c = Paint();
  ASSERT_EQ(c.Records().size(), 1u);
  EXPECT_EQ(c.Records()[0].Kind, TCanvasRecord::rkPolyline);
  EXPECT_EQ(c.Records()[0].Points, members);
  EXPECT_EQ(c.Records()[0].Pen.Color, 0xFFD4D4u);
  EXPECT_EQ(c.Records()[0].Pen.Width, 3);  // round(7 x 96 / 254)

  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FRegClosed = true; });
  c = Paint();
  ASSERT_EQ(c.Records().size(), 1u);
  EXPECT_EQ(c.Records()[0].Kind, TCanvasRecord::rkPolygon);
  EXPECT_EQ(c.Records()[0].Points, members);
  EXPECT_EQ(c.Records()[0].Brush.Style, bsSolid);
  EXPECT_EQ(c.Records()[0].Brush.Color, 0xFFD4D4u);

  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FRegLightFill = true; });
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FUseDefRegionColor = false; });
  settings->SCBSymbolColorVar->setCurrentIndex(5);
  graphs->LoadStyleColumn(1, 5);
  c = Paint();
  EXPECT_EQ(c.Records()[0].Pen.Color, clBlue);  // colour code 2 of the first member
  EXPECT_EQ(c.Records()[0].Brush.Color, LightenColor(clBlue, 75));

  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FRegFilled = false; });
  c = Paint();
  ASSERT_EQ(c.Records().size(), 1u);
  EXPECT_EQ(c.Records()[0].Kind, TCanvasRecord::rkPolyline);
  std::vector<TPoint> loop = members;
  loop.push_back(members[0]);
  EXPECT_EQ(c.Records()[0].Points, loop);

  // Rendered with the fill: the interior takes the fill colour.
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FRegFilled = true; });
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FRegLightFill = false; });
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FUseDefRegionColor = true; });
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
  graphs->Engine().SetViewDiagram(false);
  graphs->Engine().SetPageMetrics(1000, 700, 96.0 / 254.0, 1.0);
  TRecordingCanvas c;
  graphs->PaintPage(c, ptBitmap);
  std::vector<TPoint> at(4);
  for (int r = 1; r <= 3; ++r) ASSERT_TRUE(graphs->Engine().TetScreenPos(r, at[r].X, at[r].Y));
  const std::vector<TPoint> tri{at[1], at[2], at[3]};
  // The region first, then the tie triangle, then the three symbols in depth order.
  ASSERT_GE(c.Records().size(), 2u);
  EXPECT_EQ(c.Records()[0].Kind, TCanvasRecord::rkPolyline);
  EXPECT_EQ(c.Records()[0].Points, tri);
  EXPECT_EQ(c.Records()[1].Kind, TCanvasRecord::rkPolygon);
  EXPECT_EQ(c.Records()[1].Points, tri);
  EXPECT_EQ(graphs->Engine().HitCount(), 3);
}

TEST_F(TriPageTest, TicksGridScaleAndVertexLabels) {
  MakeSheet({"Quartz", "Feldspar", "Mica"}, {{"1", "1", "1"}});
  Link();
  graphs->Engine().SetViewPoints(false);
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FApexFont.SetSize(20); });
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FTickScale = true; });

  // Ticks, ten divisions: three polylines per division point, the scale beside the A-B points in
  // 0.6 of the apex font, half-width pen for the marks, full width for the outline.
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FTypeOfMarks = 1; });
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FNumBaryTicks = 9; });
  graphs->Engine().BuildTickTables();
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
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FNumBaryTicks = 2; });
  graphs->Engine().BuildTickTables();
  EXPECT_EQ(Texts(Paint()).mid(0, 2), (QStringList{"33.3333333333333", "66.6666666666667"}));
  // 100 divisions: 0.3 of the apex font.
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FNumBaryTicks = 99; });
  graphs->Engine().BuildTickTables();
  c = Paint();
  EXPECT_EQ(OfKind(c, TCanvasRecord::rkTextOut)[0]->Font.Size(), 6);
  EXPECT_EQ(OfKind(c, TCanvasRecord::rkTextOut)[0]->Text, "1");

  // Grid, two divisions: the three midlines, each from one side to another.
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FTypeOfMarks = 2; });
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FNumBaryTicks = 1; });
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FTickScale = false; });
  graphs->Engine().BuildTickTables();
  ChooseApexes({1, 2, 3});
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FCoordScaling = true; });
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FApexScale[2] = TApexScale{4, true}; });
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
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FRegClosed = true; });
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FVarInset = true; });
  graphs->Engine().SetViewLabels(false);

  TRecordingCanvas c = Paint();
  std::vector<TCanvasRecord::TKind> kinds;
  for (const TCanvasRecord& r : c.Records()) kinds.push_back(r.Kind);
  using K = TCanvasRecord;
  // Region, outline, vertex labels, inset, tie, two symbols.
  EXPECT_EQ(kinds, (std::vector<K::TKind>{K::rkPolygon, K::rkPolygon, K::rkTextOut, K::rkTextOut, K::rkTextOut,
                                           K::rkTextOut, K::rkLine, K::rkEllipse, K::rkEllipse}));
  // The case at A sits on vertex A.
  EXPECT_EQ(graphs->Engine().HitList()[0].X, 800);
  EXPECT_EQ(graphs->Engine().HitList()[0].Y, 610);
  EXPECT_EQ(graphs->Engine().CasesPlotted(), 2);
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FPlotNegPoints = true; });
  Paint();
  EXPECT_EQ(graphs->Engine().CasesPlotted(), 3);

  // Plot state 0: outline and letters only.
  ChooseApexes({0, 2, 3});
  c = Paint();
  EXPECT_EQ(Texts(c), (QStringList{"A", "B", "C"}));
  EXPECT_EQ(graphs->Engine().HitCount(), 0);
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
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FVarInset = true; });
  graphs->Engine().SetViewDiagram(false);
  graphs->Engine().SetViewPoints(false);
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FApexFont.SetSize(20); });
  graphs->Engine().SetPageMetrics(1000, 700, 96.0 / 254.0, 1.0);
  auto inset = [&] {
    TRecordingCanvas c;
    graphs->PaintPage(c, ptBitmap);
    return c;
  };

  // Fifteen names and "more..", written from the last line up, the last at the anchor.
  graphs->Engine().SetPlotPage(ppTriangularPlot);  // anchor (200 - 40, 610 - 280); D counts as not plotted here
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
  graphs->Engine().SetPlotPage(ppSingleTetrahedron);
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
