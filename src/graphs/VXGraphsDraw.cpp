// The plot engine's drawers for symbols with their labels, tie sets with their infinity rays,
// lines and regions, the triangular diagram and the variable inset.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "components/VoduvaLibrary.h"
#include "graphs/VXPlotEngine.h"
#include "platform/MathUtil.h"
#include "platform/SysUtils.h"

namespace {

// Far beyond any page; keeps the symbol arithmetic in range for absurd sizes.
constexpr int kMaxSymbolHalf = 1 << 20;

// Style codes 1 to 4 give the dashed and dotted pens; 0 and any other value, including codes out
// of that range, give a solid pen.
TPenStyle TiePenStyle(uint8_t Style) {
  switch (Style) {
    case 1: return psDash;
    case 2: return psDot;
    case 3: return psDashDot;
    case 4: return psDashDotDot;
    default: return psSolid;
  }
}

}  // namespace

// Pen width in pixels of a width in tenths of a millimetre, at least 1.
int PenPixels(double TenthsMM, double PxPerTenthMM, double PageScale) {
  // Converts tenths of a millimetre to page pixels. For example, 3 tenths at 300/254 pixels per
  // tenth and page scale 1 gives 3.54, which rounds to 4 pixels. A zero or tiny width still gives
  // a 1-pixel pen.
  return std::max(1, RoundInt(TenthsMM * PxPerTenthMM * PageScale));
}

// A solid pen of Color, Width tenths of a millimetre wide.
void SelectPen(TCanvas& Canvas, TColor Color, double Width, double PxPerTenthMM, double PageScale) {
  // The style is reset here because the tie and symbol drawers leave dashed or inside-frame pens
  // on the shared canvas.
  Canvas.Pen().Style = psSolid;
  Canvas.Pen().Color = Color;
  Canvas.Pen().Width = PenPixels(Width, PxPerTenthMM, PageScale);
}

// The canvas font becomes Font at Points (at least 1) in the canvas's resolution.
void SelectFont(TCanvas& Canvas, const TFont& Font, int Points) {
  Canvas.Font() = Font;
  // The resolution is set before the size so that the point size maps to the canvas's own pixels,
  // whether that canvas is the screen, a printer or a metafile.
  Canvas.Font().PixelsPerInch = Canvas.PixelsPerInch();
  Canvas.Font().SetSize(std::max(1, Points));
}

// ---------------------------------------------------------------------------------------------
// Sets of a key list

std::vector<TCaseSet> BuildCaseSets(const TCaseKeyList& List, const std::function<bool(int Row)>& Eligible,
                                    int MaxMembers) {
  // Groups consecutive list entries with equal keys, so the list must keep equal keys next to each
  // other. Ineligible rows are skipped without ending a run. A run ends at the first eligible row
  // with another key. Runs with fewer than 2 eligible members are dropped. For example, keys a, a,
  // b on rows 3, 5, 7 give one set a {3, 5}, and the lone b is dropped.
  std::vector<TCaseSet> sets;
  const int n = List.Count();
  int i = 0;
  while (i < n) {
    if (!Eligible(List.Objects(i))) {
      ++i;
      continue;
    }
    TCaseSet set{List.Strings(i), {List.Objects(i)}};
    int j = i + 1;
    for (; j < n; ++j) {
      const int row = List.Objects(j);
      if (!Eligible(row)) continue;
      if (List.Strings(j) != set.Key) break;
      // With MaxMembers 0 or less a set has no cap. Past the cap, members are still consumed by j,
      // so they cannot start a new set of the same key.
      if (MaxMembers <= 0 || static_cast<int>(set.Rows.size()) < MaxMembers) set.Rows.push_back(row);
    }
    if (set.Rows.size() >= 2) sets.push_back(std::move(set));
    i = j;
  }
  return sets;
}

// ---------------------------------------------------------------------------------------------
// Symbols

void DrawSymbolShape(TCanvas& Canvas, uint8_t shape, int X, int Y, int r, TColor c) {
  // For r = 10: h = 5 and the outline is 2 pixels wide. The inside-frame pen keeps the outline
  // within the shape's bounds.
  const int h = r / 2;
  const int w = std::max(1, RoundInt(0.2 * r));
  Canvas.Pen().Style = psInsideFrame;
  Canvas.Pen().Width = w;
  Canvas.Pen().Color = DarkenColor(c, 50);
  Canvas.Brush().Style = bsSolid;
  Canvas.Brush().Color = c;
  // Odd codes from 3 to 15 are the open forms of the shape before them.
  if (shape >= 3 && shape <= 15 && shape % 2 == 1) Canvas.Brush().Style = bsClear;
  // The initializer list is passed as a span, so the vertices need no separate array.
  auto polygon = [&Canvas](std::initializer_list<TPoint> P) { Canvas.Polygon(std::span<const TPoint>(P.begin(), P.size())); };
  auto line = [&Canvas](int X1, int Y1, int X2, int Y2) {
    Canvas.MoveTo(X1, Y1);
    Canvas.LineTo(X2, Y2);
  };
  switch (shape) {
    // Shape 1 is a small disc of radius h. It has no open form, because the open rule starts at 3.
    case 1: Canvas.Ellipse(X - h, Y - h, X + h, Y + h); break;
    case 2:
    case 3: Canvas.Ellipse(X - r, Y - r, X + r, Y + r); break;
    case 4:
    case 5: Canvas.Rectangle(X - r, Y - r, X + r, Y + r); break;
    case 6:
    // Shapes 6 to 13 are triangles pointing up, down, left and right. 14 and 15 are a diamond.
    case 7: polygon({{X - r, Y + h}, {X + r, Y + h}, {X, Y - r}}); break;
    case 8:
    case 9: polygon({{X - r, Y - h}, {X + r, Y - h}, {X, Y + r}}); break;
    case 10:
    case 11: polygon({{X + h, Y - r}, {X + h, Y + r}, {X - r, Y}}); break;
    case 12:
    case 13: polygon({{X - h, Y - r}, {X - h, Y + r}, {X + r, Y}}); break;
    case 14:
    case 15: polygon({{X - r, Y}, {X, Y - r}, {X + r, Y}, {X, Y + r}}); break;
    // 16 is a plus and 18 is a cross. 17 falls through to draw both. These are pen-only, so the
    // brush has no effect.
    case 16:
    case 17:
      line(X - r, Y, X + r, Y);
      line(X, Y + r, X, Y - r);
      if (shape == 16) break;
      [[fallthrough]];
    case 18:
      line(X - r, Y - r, X + r, Y + r);
      line(X - r, Y + r, X + r, Y - r);
      break;
    default: break;  // 0: no symbol
  }
}

void TPlotEngine::DrawSymbol(TCanvas& Canvas, int Row, int X, int Y, bool InfinityMark) {
  const bool known = Row >= 0 && Row < FRowCount;
  // A per-row size, shape or colour is used only when its default flag is off, its array exists
  // and Row lies within both FRowCount and that array. Otherwise the settings' default applies.
  const bool useSize = !FSettings.FUseDefSize && FSymbolSizes && known && static_cast<size_t>(Row) < FSymbolSizes->size();
  const bool useShape = !FSettings.FUseDefShape && FSymbolShapes && known && static_cast<size_t>(Row) < FSymbolShapes->size();
  const bool useColor = !FSettings.FUseDefColor && FSymbolColors && known && static_cast<size_t>(Row) < FSymbolColors->size();
  const int size = useSize ? (*FSymbolSizes)[Row] : FSettings.FDefSymbSize;
  // The size is in tenths of a millimetre. For size 30 at 300/254 pixels per tenth and scale 1, f
  // is 35.4 and r is 18. r is then kept at least 2 and even, so the half radius h = r/2 used by
  // the shapes is exact.
  const double f = FPageScale * (FPagePxPerTenthMM * size);
  int r = std::min(RoundInt(0.5 * f), kMaxSymbolHalf);
  if (r < 2) r = 2;
  if (r % 2) ++r;
  const uint8_t shape = useShape ? (*FSymbolShapes)[Row] : FSettings.FDefSymbShape;
  const TColor c = useColor ? (*FSymbolColors)[Row] : FSettings.FDefSymbColor;

  DrawSymbolShape(Canvas, shape, X, Y, r, c);
  const int w = std::max(1, RoundInt(0.2 * r));  // the outline's width, as the shape drew it

  // The selected row's screen position is stored for the selection marks. In the right view of a
  // stereo pair the second copy goes into FSelPoint2.
  if (FPointSelected && Row == FSelPoint.Row) {
    FSelPointDrawn = true;
    FSelSymbolHalf = r;
    if (FDrawingRightView) {
      FSelPoint2 = TPoint{X, Y};
    } else {
      FSelPoint.X = X;
      FSelPoint.Y = Y;
    }
  }

  // The infinity ring sits 3 pixels outside the symbol. It keeps the shape's darkened pen colour,
  // at 1 pixel wide.
  if (InfinityMark) {
    Canvas.Pen().Width = 1;
    Canvas.Brush().Style = bsClear;
    Canvas.Ellipse(X - r - 3, Y - r - 3, X + r + 3, Y + r + 3);
  }

  // Every drawn symbol is recorded with its position and row. The list grows with 10 spare
  // entries, and only the first FHitCount entries belong to this paint.
  ++FHitCount;
  if (static_cast<int>(FHitList.size()) < FHitCount) FHitList.resize(static_cast<size_t>(FHitCount) + 10);
  FHitList[FHitCount - 1] = THitEntry{X, Y, Row};

  if (!FViewLabels) return;
  Canvas.Brush().Style = bsClear;
  // The label font at the page scale is made once for the thousands of labels of a paint.
  if (!(FLabelFontMade.Source == FSettings.FLabelFont) || FLabelFontMade.PageScale != FPageScale ||
      FLabelFontMade.Font.PixelsPerInch != Canvas.PixelsPerInch()) {
    TCanvas& c = Canvas;
    SelectFont(c, FSettings.FLabelFont, RoundInt(FSettings.FLabelFont.Size() * FPageScale));
    FLabelFontMade = TMadeFont{FSettings.FLabelFont, FPageScale, c.Font()};
  } else if (!(Canvas.Font() == FLabelFontMade.Font)) {
    Canvas.Font() = FLabelFontMade.Font;
  }
  QString text;
  // The row number is shown when there is no label variable, case numbers are chosen, there is no
  // label column, or the sheet is unavailable.
  if (!FHasLabelVar || FSettings.FUseCaseNumbers || FLabelCol < 0 || !FPlotSheet || !FPlotSheet->Available())
    text = QString::number(Row);
  else
    text = FPlotSheet->Cells(FLabelCol, Row);
  // An infinity end gets "to " and its label 2 pixels further out than a normal label. It never
  // gets the negative marker.
  if (InfinityMark) {
    Canvas.TextOut(X + r + w + 2, Y, QStringLiteral("to ") + text);
    return;
  }
  bool negative = false;
  // The negative flag comes from the array of the page being drawn, and the row is checked against
  // that array's size.
  if (known) {
    if (FPlotPage == ppTriangularPlot)
      negative = static_cast<size_t>(Row) < FTriPoints.size() && FTriPoints[Row].Negative;
    else
      negative = static_cast<size_t>(Row) < FTetPoints.size() && FTetPoints[Row].Negative;
  }
  if (negative) text.prepend(QLatin1Char('-'));
  // The label starts just beyond the outline, at r + w pixels right of the centre.
  Canvas.TextOut(X + r + w, Y, text);
}

// ---------------------------------------------------------------------------------------------
// Tie sets

bool TPlotEngine::TriScreenPoint(const T2DPoint& P, TPoint& Out) const {
  // Triangle coordinates are scaled by the side length, with Y flipped because screen Y grows
  // downward. The long double arithmetic leaves the range check to ScreenCoord, and the method
  // fails if either coordinate is rejected.
  return ScreenCoord(static_cast<long double>(P.X) * FTriSide + FPlotOrigin.X, Out.X) &&
         ScreenCoord(FPlotOrigin.Y - static_cast<long double>(P.Y) * FTriSide, Out.Y);
}

bool TPlotEngine::TriScreenPos(int Row, int& X, int& Y) const {
  // Row 0 is never given a position here.
  if (Row < 1 || Row >= FRowCount || static_cast<size_t>(Row) >= FTriPoints.size()) return false;
  TPoint p;
  if (!TriScreenPoint(T2DPoint{FTriPoints[Row].X, FTriPoints[Row].Y}, p)) return false;
  X = p.X;
  Y = p.Y;
  return true;
}

// A tagged row of the tetrahedral view that is plottable, or has a negative sum when Negatives, and
// whose projection can be drawn.
bool TPlotEngine::TetEligible(int Row, bool Negatives) const {
  if (Row < 1 || Row >= FRowCount || static_cast<size_t>(Row) >= FCaseTagged.size() || !FCaseTagged[Row] ||
      static_cast<size_t>(Row) >= FTetPoints.size())
    return false;
  const T3DSafePoint& p = FTetPoints[Row];
  if (!(p.Plottable || (Negatives && p.Negative))) return false;
  int x = 0;
  int y = 0;
  // The projected position is only tested here; x and y are discarded.
  return TetScreenPos(Row, x, y);
}

// Colour of a tie or region set drawn in its first member's colour.
TColor TPlotEngine::SetColor(int FirstRow) const {
  // Ignores FUseDefColor, so callers check their own default-colour flag first.
  if (FSymbolColors && FirstRow >= 0 && static_cast<size_t>(FirstRow) < FSymbolColors->size())
    return (*FSymbolColors)[FirstRow];
  return FSettings.FDefSymbColor;
}

void TPlotEngine::SetTiePen(TCanvas& Canvas, TColor Color) const {
  Canvas.Pen().Style = TiePenStyle(FSettings.FTieStyle);
  Canvas.Pen().Width = PenPixels(FSettings.FTiePenWidth, FPagePxPerTenthMM, FPageScale);
  Canvas.Pen().Color = Color;
}

void TPlotEngine::DrawTieSets(TCanvas& Canvas, TScreenPosFn Pos, const std::function<bool(int Row)>& Eligible,
                              const std::function<bool(int Row)>& Negative) {
  // At most 4 members are taken per set. A set whose members are all negative draws nothing, since
  // k equals count.
  for (const TCaseSet& set : BuildCaseSets(FTieSets, Eligible, 4)) {
    std::array<TTieMember, 4> m;
    const int count = static_cast<int>(set.Rows.size());
    int k = 0;
    for (int i = 0; i < count; ++i) {
      m[i].Row = set.Rows[i];
      (this->*Pos)(m[i].Row, m[i].X, m[i].Y);
      m[i].IsInfinity = Negative(m[i].Row);
      k += m[i].IsInfinity ? 1 : 0;
    }
    if (k < count) DrawTieSet(Canvas, m, count, k);
  }
}

void TPlotEngine::DrawTieSets2D(TCanvas& Canvas) {
  // Negative rows are eligible whatever FPlotNegPoints says, because they become infinity rays
  // rather than symbols.
  auto eligible = [this](int r) {
    int x = 0;
    int y = 0;
    if (r < 1 || r >= FRowCount || static_cast<size_t>(r) >= FCaseTagged.size() || !FCaseTagged[r] ||
        !TriScreenPos(r, x, y))
      return false;
    return FTriPoints[r].Plottable || FTriPoints[r].Negative;
  };
  // FTriPoints[r] is in range here because eligibility already passed TriScreenPos, which bounds
  // r.
  DrawTieSets(Canvas, &TPlotEngine::TriScreenPos, eligible, [this](int r) { return FTriPoints[r].Negative; });
}

void TPlotEngine::DrawTieSets3D(TCanvas& Canvas) {
  DrawTieSets(Canvas, &TPlotEngine::TetScreenPos, [this](int r) { return TetEligible(r, true); },
              [this](int r) { return FTetPoints[r].Negative; });
}

void TPlotEngine::DrawTieSet(TCanvas& Canvas, const std::array<TTieMember, 4>& Members, int Count, int InfCount) {
  Count = std::clamp(Count, 0, 4);
  if (Count < 2) return;
  // The tie colour is the default tie colour or the first member's symbol colour.
  const TColor color = FSettings.FUseDefTieColor ? FSettings.FDefTieColor : SetColor(Members[0].Row);
  SetTiePen(Canvas, color);
  if (FSettings.FTiesFilled) {
    Canvas.Brush().Style = bsSolid;
    Canvas.Brush().Color = LightenColor(color, 75);
  } else {
    Canvas.Brush().Style = bsClear;
  }
  TPoint finite[4];
  const TTieMember* infinite[4];
  int nf = 0;
  int ni = 0;
  for (int i = 0; i < Count; ++i) {
    if (Members[i].IsInfinity)
      infinite[ni++] = &Members[i];
    else
      finite[nf++] = TPoint{Members[i].X, Members[i].Y};
  }
  (void)InfCount;  // counted again above, so a wrong count cannot index past the members
  auto triangle = [&Canvas, &finite](int a, int b, int c) {
    const TPoint t[3] = {finite[a], finite[b], finite[c]};
    Canvas.Polygon(t);
  };
  // Two finite members give a line and three give a triangle. Four give the four faces of their
  // tetrahedron. With one finite member only the rays below are drawn.
  switch (nf) {
    case 2:
      Canvas.MoveTo(finite[0].X, finite[0].Y);
      Canvas.LineTo(finite[1].X, finite[1].Y);
      break;
    case 3: triangle(0, 1, 2); break;
    case 4:
      triangle(0, 1, 2);
      triangle(0, 1, 3);
      triangle(1, 2, 3);
      triangle(0, 2, 3);
      break;
    default: break;
  }
  // Each finite member gets a ray for each infinite member. For example, 2 finite and 1 infinite
  // members give 2 rays.
  for (int i = 0; i < nf; ++i)
    for (int j = 0; j < ni; ++j)
      DrawInfinityTie(Canvas, finite[i], TPoint{infinite[j]->X, infinite[j]->Y}, infinite[j]->Row, color);
}

void TPlotEngine::DrawInfinityTie(TCanvas& Canvas, TPoint Finite, TPoint Infinite, int InfRow, TColor Color) {
  const TPoint& F = Finite;
  const TPoint& I = Infinite;
  if (F == I) return;
  // atan gives only the slope. The signs below choose the side, and a vertical pair uses pi/2.
  const double angle = I.X == F.X ? std::numbers::pi / 2
                                  : std::atan(static_cast<double>(I.Y - F.Y) / static_cast<double>(I.X - F.X));
  // The ray length is the base size times the plot scale times the length factor, divided by 10.
  const double L = FBaseSize * FSettings.FScale * FSettings.FInfinityTieLenFac / 10;
  const double dx = std::fabs(std::cos(angle) * L);
  const double dy = std::fabs(std::sin(angle) * L);
  TPoint E;
  ScreenCoord(I.X < F.X ? F.X + dx : F.X - dx, E.X);
  ScreenCoord(I.Y < F.Y ? F.Y + dy : F.Y - dy, E.Y);
  SetTiePen(Canvas, Color);
  Canvas.Brush().Style = bsClear;
  Canvas.MoveTo(F.X, F.Y);
  Canvas.LineTo(E.X, E.Y);
  // The infinity member's symbol is drawn at the ray's end, with its ring and "to" label.
  DrawSymbol(Canvas, InfRow, E.X, E.Y, true);
}

// ---------------------------------------------------------------------------------------------
// Lines and regions

void TPlotEngine::DrawLineSets(TCanvas& Canvas, TScreenPosFn Pos, const std::function<bool(int Row)>& Eligible) {
  // Line sets have no member cap. Points keep the key list's order, which sets the order of the
  // polyline's vertices.
  for (const TCaseSet& set : BuildCaseSets(FLineSets, Eligible, 0)) {
    TPlotRegion region;
    region.Key = set.Key;
    region.Points.reserve(set.Rows.size());
    for (int r : set.Rows) {
      TPlotRegion::TRegionPoint p{r, 0, 0};
      (this->*Pos)(r, p.X, p.Y);
      region.Points.push_back(p);
    }
    DrawLineSet(Canvas, region, static_cast<int>(region.Points.size()));
  }
}

void TPlotEngine::DrawLineSets2D(TCanvas& Canvas) {
  auto eligible = [this](int r) {
    int x = 0;
    int y = 0;
    // Unlike ties, only plottable rows qualify, so negative rows break no line.
    return r >= 1 && r < FRowCount && static_cast<size_t>(r) < FCaseTagged.size() && FCaseTagged[r] &&
           TriScreenPos(r, x, y) && FTriPoints[r].Plottable;
  };
  DrawLineSets(Canvas, &TPlotEngine::TriScreenPos, eligible);
}

void TPlotEngine::DrawLineSets3D(TCanvas& Canvas) {
  DrawLineSets(Canvas, &TPlotEngine::TetScreenPos, [this](int r) { return TetEligible(r, false); });
}

// The pen takes the region colour. The fill is that colour, or a lightened form of it. Closed and
// filled gives a polygon, closed alone repeats the first point, and open leaves the polyline as it
// is.
void TPlotEngine::DrawLineSet(TCanvas& Canvas, const TPlotRegion& Region, int Count) {
  Count = std::clamp(Count, 0, static_cast<int>(Region.Points.size()));
  if (Count < 2) return;
  const TColor color = FSettings.FUseDefRegionColor ? FSettings.FRegPenColor : SetColor(Region.Points[0].Row);
  SelectPen(Canvas, color, FSettings.FRegPenWidth, FPagePxPerTenthMM, FPageScale);
  Canvas.Brush().Style = bsSolid;
  Canvas.Brush().Color = FSettings.FRegLightFill ? LightenColor(color, 75) : color;
  std::vector<TPoint> points;
  points.reserve(static_cast<size_t>(Count) + 1);
  for (int i = 0; i < Count; ++i) points.push_back(TPoint{Region.Points[i].X, Region.Points[i].Y});
  if (FSettings.FRegClosed && FSettings.FRegFilled) {
    Canvas.Polygon(points);
    return;
  }
  if (FSettings.FRegClosed) points.push_back(points.front());
  Canvas.Polyline(points);
}

// ---------------------------------------------------------------------------------------------
// Triangular diagram

void TPlotEngine::BuildTickTables() {
  // n ticks split each side into n + 1 equal parts, and a negative count gives empty tables. The
  // tick length L shrinks with the count: 5 ticks use 0.02, 10 use 0.015, 30 use 0.012 and 49 or
  // more use 0.008. For n = 4 the step is 0.2, and t runs 0.2, 0.4, 0.6, 0.8.
  const int n = std::max(FSettings.FNumBaryTicks, 0);
  FTicksAB.assign(static_cast<size_t>(n), TTickMark{});
  FTicksBC.assign(static_cast<size_t>(n), TTickMark{});
  FTicksCA.assign(static_cast<size_t>(n), TTickMark{});
  if (n < 1) return;
  const double step = 1.0 / (n + 1);
  const double L = n <= 5 ? 0.02 : n <= 18 ? 0.015 : n <= 48 ? 0.012 : 0.008;
  double t = 0;
  double u = 1;  // 1 - t, kept as a running difference
  for (int i = 0; i < n; ++i) {
    t += step;
    u -= step;
    // Each point by its barycentric (A, B); C is the rest.
    FTicksAB[i] = TTickMark{BaryToTri(u, t), BaryToTri(u, t - L), BaryToTri(u - L, t)};
    FTicksBC[i] = TTickMark{BaryToTri(0, u), BaryToTri(L, u), BaryToTri(L, u - L)};
    FTicksCA[i] = TTickMark{BaryToTri(t, 0), BaryToTri(t - L, L), BaryToTri(t, L)};
  }
}

void TPlotEngine::DrawTriDiagram(TCanvas& Canvas) {
  // Ticks and grid lines use half the diagram pen width. The outline gets the full width later.
  SelectPen(Canvas, FSettings.FDiagramColor, FSettings.FDiagramPenWidth / 2.0, FPagePxPerTenthMM, FPageScale);
  Canvas.Brush().Style = bsClear;
  SelectFont(Canvas, FSettings.FApexFont, FSettings.FApexFont.Size());

  // Uses the shortest of the three tables, so the shared index stays in range.
  const int n = std::min({static_cast<int>(FTicksAB.size()), static_cast<int>(FTicksBC.size()),
                          static_cast<int>(FTicksCA.size())});
  auto screen = [this](const T2DPoint& P) {
    TPoint q;
    TriScreenPoint(P, q);
    return q;
  };
  auto tick = [&](const TTickMark& M) {
    const TPoint p[3] = {screen(M.P1), screen(M.P0), screen(M.P2)};
    Canvas.Polyline(p);
  };
  auto line = [&](const T2DPoint& From, const T2DPoint& To) {
    const TPoint a = screen(From);
    const TPoint b = screen(To);
    Canvas.MoveTo(a.X, a.Y);
    Canvas.LineTo(b.X, b.Y);
  };
  // The percentage of apex B at A-B division point i, beside that point.
  auto scaleLabel = [&](int i) {
    // For n = 4 and i = 0 the label is 20. With n = 2 the 15-digit general format prints
    // 33.3333333333333.
    const long double pct = (1.0L / (n + 1)) * 100 * (i + 1);
    // The label font shrinks as ticks crowd: up to 24 ticks use 0.6 of the apex size times the
    // page scale. From 100 ticks on, the unscaled apex size is used.
    const double f = n <= 24 ? 0.6 : n <= 49 ? 0.5 : n <= 74 ? 0.4 : n <= 99 ? 0.3 : 0;
    const int points = f > 0 ? RoundInt(FSettings.FApexFont.Size() * f * FPageScale) : FSettings.FApexFont.Size();
    SelectFont(Canvas, FSettings.FApexFont, points);
    const TPoint p = screen(FTicksAB[i].P0);
    const TSize H = Canvas.TextExtent(QStringLiteral("H"));
    Canvas.TextOut(p.X + H.cx, p.Y - H.cy, FloatToStrF(static_cast<double>(pct), ffGeneral, 15, 0));
  };
  // Type 1 draws ticks and type 2 draws full grid lines. Any other value draws no marks.
  if (FSettings.FTypeOfMarks == 1) {
    for (int i = 0; i < n; ++i) {
      tick(FTicksAB[i]);
      if (FSettings.FTickScale) scaleLabel(i);
      tick(FTicksBC[i]);
      tick(FTicksCA[i]);
    }
  } else if (FSettings.FTypeOfMarks == 2) {
    for (int i = 0; i < n; ++i) {
      const int j = n - 1 - i;
      // Pairing AB point i with point j = n-1-i of the other sides joins equal values. For A the
      // CA point has A = t_j = 1 - t_i = u_i, so each line holds one coordinate constant, parallel
      // to a side.
      line(FTicksAB[i].P0, FTicksCA[j].P0);
      if (FSettings.FTickScale) scaleLabel(i);
      line(FTicksAB[i].P0, FTicksBC[j].P0);
      line(FTicksBC[i].P0, FTicksCA[j].P0);
    }
  }

  const TPoint A = screen(FTriVertex[0]);
  const TPoint B = screen(FTriVertex[1]);
  const TPoint C = screen(FTriVertex[2]);
  // The outline is drawn after the grid, so it lies on top at the full pen width.
  Canvas.Pen().Width = PenPixels(FSettings.FDiagramPenWidth, FPagePxPerTenthMM, FPageScale);
  Canvas.Brush().Style = bsClear;
  const TPoint outline[3] = {A, B, C};
  Canvas.Polygon(outline);

  if (!FSettings.FShowApexLabels) return;
  SelectFont(Canvas, FSettings.FApexFont, RoundInt(FSettings.FApexFont.Size() * FPageScale));
  const int gap = RoundInt(6 * FPageScale);
  QString label[3];
  for (int i = 0; i < 3; ++i)
    label[i] = FPlotState == psNotEnoughVariables ? QString(QLatin1Char(static_cast<char>('A' + i))) : ApexLabel(i);
  // Label 0 sits right of vertex A, label 1 is centred above B, and label 2 sits left of C. Each
  // is offset by a gap of 6 pixels times the page scale.
  Canvas.TextOut(A.X + gap, A.Y, label[0]);
  Canvas.TextOut(B.X - Canvas.TextWidth(label[1]) / 2, B.Y - Canvas.TextHeight(QStringLiteral("H")) - gap, label[1]);
  Canvas.TextOut(C.X - Canvas.TextWidth(label[2]) - gap, C.Y, label[2]);
}

void TPlotEngine::DrawTriPoints(TCanvas& Canvas) {
  // The bound is the smallest of the three sizes, so every index in the loop is valid.
  const int n = std::min({FRowCount, static_cast<int>(FTriPoints.size()), static_cast<int>(FCaseTagged.size())});
  for (int r = 1; r < n; ++r) {
    const T2DSafePoint& p = FTriPoints[r];
    // Negative rows are drawn only when FPlotNegPoints is set. FCasesPlotted counts only the
    // symbols actually drawn.
    if (!FCaseTagged[r] || !(p.Plottable || (p.Negative && FSettings.FPlotNegPoints))) continue;
    int X = 0;
    int Y = 0;
    if (!TriScreenPos(r, X, Y)) continue;
    ++FCasesPlotted;
    DrawSymbol(Canvas, r, X, Y, false);
  }
}

void TPlotEngine::DrawTriangularPlot(TCanvas& Canvas) {
  // The drawing order puts regions beneath the diagram and points on top. While variables are
  // missing, only the diagram is drawn.
  if (FPlotState != psNotEnoughVariables && FViewRegions && FHasLineVar) DrawLineSets2D(Canvas);
  if (FViewDiagram) DrawTriDiagram(Canvas);
  if (FPlotState == psNotEnoughVariables) return;
  if (FSettings.FVarInset) DrawVarInset(Canvas);
  if (FViewTieLines && FHasTieVar) DrawTieSets2D(Canvas);
  if (FViewPoints) DrawTriPoints(Canvas);
}

// ---------------------------------------------------------------------------------------------
// Variable inset

void TPlotEngine::DrawVarInset(TCanvas& Canvas) {
  if (!FPlotSheet || !FPlotSheet->Available()) return;
  // The triangle uses 3 apex columns and the tetrahedron uses 4. Tagged columns not plotted on any
  // apex are listed.
  const int apexes = FPlotPage == ppTriangularPlot ? 3 : 4;
  QStringList names;
  for (const int c : FPlotSheet->TaggedCols()) {
    bool plotted = false;
    for (int i = 0; i < apexes; ++i) plotted = plotted || FApexCols[i] == c;
    if (!plotted) names << FPlotSheet->GetColName(c);
    // The list stops after 15 names and then gets "more..".
    if (names.size() == 15) {
      names << QStringLiteral("more..");
      break;
    }
  }
  if (names.isEmpty()) return;
  // The position is set relative to the plot origin, in units of the base size times the plot
  // scale.
  const double s = FBaseSize * FSettings.FScale;
  int x = 0;
  int y = 0;
  if (FPlotPage == ppTriangularPlot) {
    x = RoundInt(FPlotOrigin.X - 0.1 * s);
    y = RoundInt(FPlotOrigin.Y - 0.7 * s);
  } else {
    x = RoundInt(0.5 * s + FPlotOrigin.X);
    y = RoundInt(FPlotOrigin.Y - 0.4 * s);
  }
  Canvas.Brush().Style = bsClear;
  SelectFont(Canvas, FSettings.FApexFont, RoundInt(FSettings.FApexFont.Size() * 0.7 * FPageScale));
  const int lineHeight = Canvas.TextHeight(QStringLiteral("H"));
  // Names are drawn from last to first, moving up a line each time. The list keeps its order
  // reading down, and its last line sits at the starting y.
  for (qsizetype i = names.size() - 1; i >= 0; --i) {
    Canvas.TextOut(x, y, QLatin1Char('+') + names[i]);
    y -= lineHeight;
  }
}
