// The plot engine's plot data, barycentric coordinates and projection, and the page's paint pass.
#include "graphs/VXPlotEngine.h"

#include <algorithm>
#include <utility>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>
#include <span>

#include "graphs/GraphsRanges.h"
#include "graphs/PageGeometry.h"
#include "graphs/VXStringConst.h"
#include "matrix/VXMatrix.h"
#include "platform/MathUtil.h"

namespace {

// Bound to the function-local static returned by NoCasesTaggedMessage, so the text is built on
// that function's first call rather than depending on the order in which namespace-scope objects
// are initialized.
const QString& kNoCasesTagged = TPlotEngine::NoCasesTaggedMessage();
const QString kNotEnoughVariables = QStringLiteral("- Not enough plot variables selected -");
// Warnings of cases whose coordinates were computed but cannot be drawn.
const char* const kOutOfRange = ": Coordinates out of range";
// Each of these is appended after "Case " and the row number, as in "Case 12: At or behind the
// eye".
const char* const kBehindTheEye = ": At or behind the eye";

// Screen positions beyond this many pixels are pulled in to it, so the drawing arithmetic of far
// points (a near-zero negative sum, a point close to the eye) never overflows an integer.
constexpr long double kScreenLimit = 1 << 24;

// Text in lines no wider than Width where its blanks allow; a word wider than Width stands alone.
QStringList WrapWords(const TCanvas& Canvas, const QString& Text, int Width) {
  // A word starts a new line only when the current line already holds text, so a first word wider
  // than Width is kept whole instead of leaving an empty line before it.
  QStringList lines;
  QString line;
  for (const QString& word : Text.split(QLatin1Char(' '))) {
    const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
    if (!line.isEmpty() && Canvas.TextWidth(longer) > Width) {
      lines << line;
      line = word;
    } else {
      line = longer;
    }
  }
  // The last line is always added, so an empty Text gives one empty line.
  lines << line;
  return lines;
}

}  // namespace

// The string is built once on first call and lives for the rest of the program, so references to
// it stay valid.
const QString& TPlotEngine::NoCasesTaggedMessage() {
  static const QString m = QStringLiteral("- No cases are currently included for plotting (tagged) -");
  return m;
}

// The eye distance counts only when WithEyeDistance is set; the stereo rotation is always
// compared.
bool TPlotSettings::ProjectionDiffersFromDefault(bool WithEyeDistance) const {
  // The rotation is compared with the default converted exactly as it is stored.
  return (WithEyeDistance && FEyeDistance != kDefaultEyeDistance) || FStereoRot != DegToRad(kDefaultStereoDegrees);
}

void TPlotSettings::SetDefaultBMPWidth(int Width, double PageAspect) {
  FDefaultBMPWidth = Width;
  // The height follows the width and the page shape, and is at least 1: Width 800 with PageAspect
  // 1.5 gives 533. A zero, negative or non-finite aspect leaves the old height.
  if (PageAspect > 0 && std::isfinite(PageAspect)) FDefaultBMPHeight = std::max(1, RoundInt(Width / PageAspect));
}

TPlotEngine::TPlotEngine() {
  // Entries 0 to 3 hold the apexes A to D in model space; ProjectAll writes their images to
  // entries 4 to 7. D is the point whose A, B and C shares are all zero.
  FApexPoints[0] = BaryToTet(1, 0, 0);
  FApexPoints[1] = BaryToTet(0, 1, 0);
  FApexPoints[2] = BaryToTet(0, 0, 1);
  FApexPoints[3] = BaryToTet(0, 0, 0);
  // BaryToTri puts A at (1, 0), B at (0.5, about 0.866) and C at (0, 0).
  FTriVertex[0] = BaryToTri(1, 0);
  FTriVertex[1] = BaryToTri(0, 1);
  FTriVertex[2] = BaryToTri(0, 0);
  BuildTickTables();
}

// ---------------------------------------------------------------------------------------------
// Changes of the settings and the view

void TPlotEngine::Mark(unsigned Changes) {
  // Every call is counted, even with no change bits, and a reprojection request is recorded at
  // once, even inside a batch. Only the notice to OnChange waits for the outermost ChangeTogether
  // to end.
  ++FChanges;
  if (Changes & pcReproject) FReproject = true;
  if (FBatchDepth > 0)
    FBatchChanges |= Changes;
  else if (Changes && OnChange)
    OnChange(Changes);
}

// Calls may nest; only the outermost one sends a notice, carrying the union of all bits marked
// inside.
void TPlotEngine::ChangeTogether(const std::function<void()>& Changes) {
  ++FBatchDepth;
  try {
    Changes();
  } catch (...) {
    // What was changed goes with the next notice.
    --FBatchDepth;
    throw;
  }
  // Each change was counted and marked as it was made; only the notice is left.
  if (--FBatchDepth > 0) return;
  // The bits are cleared before OnChange runs, so a handler that marks further changes starts a
  // new set instead of losing them.
  const unsigned changes = std::exchange(FBatchChanges, 0u);
  if (changes && OnChange) OnChange(changes);
}

bool TPlotEngine::SetRotation(double ZRot, double XRot) {
  bool changed = false;
  ChangeTogether([&] {
    changed = Change(FSettings.FZRot, ZRot, pcReproject | pcRepaint);
    // Change is written before the || so that it still runs when the Z rotation has already
    // changed.
    changed = Change(FSettings.FXRot, XRot, pcReproject | pcRepaint) || changed;
  });
  return changed;
}

bool TPlotEngine::RestoreDefaultProjection() {
  bool changed = false;
  ChangeTogether([&] {
    changed = SetEyeDistance(TPlotSettings::kDefaultEyeDistance);
    changed = SetStereoRot(DegToRad(TPlotSettings::kDefaultStereoDegrees)) || changed;
  });
  return changed;
}

bool TPlotEngine::SetNumBaryTicks(int Value) {
  if (FSettings.FNumBaryTicks == Value) return false;
  FSettings.FNumBaryTicks = Value;
  BuildTickTables();
  // Ticks are drawn only on the triangular page; on other pages Mark(0) counts the change but
  // sends no notice.
  Mark(FPlotPage == ppTriangularPlot ? pcRepaint : 0u);
  return true;
}

bool TPlotEngine::SetPageCentre(double X, double Y) {
  if (FPageCentre[0] == X && FPageCentre[1] == Y) return false;
  FPageCentre[0] = X;
  FPageCentre[1] = Y;
  Mark(pcRepaint);
  return true;
}

void TPlotEngine::SetSettings(const TPlotSettings& Value) {
  const TPlotSettings old = Settings();
  // When nothing differs, nothing is counted or sent.
  if (old == Value) return;
  FSettings = Value;
  unsigned changes = pcRepaint;
  // Any settings change repaints. A change to any of the four view values also reprojects, and a
  // change to the scaling recomputes the coordinates.
  if (old.FZRot != Value.FZRot || old.FXRot != Value.FXRot || old.FStereoRot != Value.FStereoRot ||
      old.FEyeDistance != Value.FEyeDistance)
    changes |= pcReproject;
  if (old.FCoordScaling != Value.FCoordScaling || old.FApexScale != Value.FApexScale) changes |= pcRecompute;
  if (old.FNumBaryTicks != Value.FNumBaryTicks) BuildTickTables();
  // FSettings already holds the new values, so an OnChange handler sees them.
  Mark(changes);
}

void TPlotEngine::ResizeRows(int RowCount) {
  // An earlier projection and depth order may name rows that no longer exist.
  FReproject = true;
  // A negative count is taken as zero rows.
  const size_t n = static_cast<size_t>(std::max(RowCount, 0));
  FRowCount = static_cast<int>(n);
  FTetCoords.resize(n);
  FTetPoints.resize(n);
  FDepths.resize(n);
  FDepthOrder.resize(n);
  FTriPoints.resize(n);
  FCaseTagged.resize(n);
  FProjectionFailed.resize(n);
  // The hit list holds three entries per row.
  FHitList.resize(3 * n);
}

void TPlotEngine::FreeRows() {
  // Assigning empty containers releases their storage rather than only clearing their contents.
  for (auto& a : FApexValues) a.reset();
  FCaseTagged = {};
  FTriPoints = {};
  FTetCoords = {};
  FTetPoints = {};
  FDepths = {};
  FDepthOrder = {};
  FProjectionFailed = {};
  FSymbolShapes.reset();
  FSymbolColors.reset();
  FSymbolSizes.reset();
  FHitList = {};
  FHitCount = 0;
  FTieSets.Clear();
  FLineSets.Clear();
  // Nothing may index the released arrays.
  FRowCount = 0;
}

void TPlotEngine::ComputePlotState() {
  int count = 0;
  // Example: A, B and D present with C missing gives a count of 3, but D is present, so the state
  // is not enough variables. A, B and C alone give triangular; all four give tetrahedral.
  for (const auto& a : FApexValues) count += a ? 1 : 0;
  // D with one of A to C missing cannot be drawn.
  if (count < 3)
    FPlotState = psNotEnoughVariables;
  else if (count == 3)
    FPlotState = FApexValues[3] ? psNotEnoughVariables : psTriangular;
  else
    FPlotState = psTetrahedral;
}

void TPlotEngine::StartWarningsLog(const QString& FileName) {
  FLogCollecting = true;
  // Page numbers above 2 take the name at index 2.
  FWarningsLog = QStringList{QStringLiteral("File: ") + FileName,
                             QStringLiteral("Plot type: ") + PlotTypeNames[std::min<int>(FPlotPage, 2)],
                             QStringLiteral("----------------")};
}

std::optional<QStringList> TPlotEngine::TakeWarningsLog() {
  // Without a log in progress nothing is returned; otherwise collection stops and the lines are
  // handed over, leaving an empty list behind.
  if (!FLogCollecting) return std::nullopt;
  FLogCollecting = false;
  return std::exchange(FWarningsLog, QStringList());
}

QString TPlotEngine::SelectedPointHint(int Row) const {
  // Without a usable sheet the hint shows only the row.
  if (!FPlotSheet || !FPlotSheet->Available()) return SelectionHint(Row, std::nullopt, {}, {});
  std::optional<QString> label;
  if (FHasLabelVar && FLabelCol >= 0) label = FPlotSheet->Cells(FLabelCol, Row);
  QStringList names;
  QStringList cells;
  // The triangular page lists the cells of A to C; the tetrahedral pages list all four apexes.
  const int apexes = FPlotPage == ppTriangularPlot ? 3 : 4;
  for (int i = 0; i < apexes; ++i) {
    names << FApexNames[i];
    cells << FPlotSheet->Cells(FApexCols[i], Row);
  }
  return SelectionHint(Row, label, names, cells);
}

void TPlotEngine::ComputeCoords() {
  if (FPlotState == psTriangular) {
    ComputeTriCoords();
  } else if (FPlotState == psTetrahedral) {
    // Tetrahedral data also gets triangle coordinates from its first three apexes. New 3D
    // positions need a new projection before drawing.
    ComputeTetCoords();
    ComputeTriCoords();
    FReproject = true;
  }
}

void TPlotEngine::SetPageMetrics(int PageWidth, int PageHeight, double PagePxPerTenthMM, double PageScale) {
  FPageWidth = PageWidth;
  FPageHeight = PageHeight;
  FPagePxPerTenthMM = PagePxPerTenthMM;
  FPageScale = PageScale;
  // Example: a page 1000 pixels wide gives a base size of 400, which is also the stereo separation
  // base.
  FBaseSize = 0.4 * FPageWidth;
  FSeparationBase = FBaseSize;
}

bool TPlotEngine::ScreenCoord(long double V, int& Out) {
  // A NaN or infinite value leaves Out unchanged and reports failure.
  if (!std::isfinite(V)) return false;
  // Example: 3e7 is pulled in to 16777216, so lrint's result always fits an int.
  V = std::clamp(V, -kScreenLimit, kScreenLimit);
  // Halves to even, in the default rounding mode; lrint spares nearbyint's save of the FPU state.
  Out = static_cast<int>(std::lrint(V));
  return true;
}

// ---------------------------------------------------------------------------------------------
// Key lists

void TCaseKeyList::Clear() { m_entries.clear(); }

void TCaseKeyList::Assign(std::vector<TEntry> Entries) {
  // Equal keys stay in the order given (ascending rows): the same list as inserting the rows from
  // the last one upwards, each before its equals.
  std::vector<QString> folded;
  folded.reserve(Entries.size());
  // Each key is case-folded once instead of on every comparison.
  for (const TEntry& e : Entries) folded.push_back(e.Key.toCaseFolded());
  std::vector<int> order(Entries.size());
  std::iota(order.begin(), order.end(), 0);
  // The sort reorders indices, not entries, so each entry is moved only once into place
  // afterwards.
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return QString::localeAwareCompare(folded[a], folded[b]) < 0; });
  m_entries.clear();
  m_entries.reserve(Entries.size());
  for (int i : order) m_entries.push_back(std::move(Entries[i]));
}

// ---------------------------------------------------------------------------------------------
// Window

void TPlotEngine::AddWarning(int Row, const char* Text) {
  FWarningsLog << QStringLiteral("Case ") + QString::number(Row) + QLatin1String(Text);
}

struct TPlotEngine::TViewTrig {
  // The cosine and sine of each rotation, with the stereo angle halved, and the eye distance,
  // computed once per view and shared by every point.
  long double CosZ, SinZ, CosX, SinX, CosS, SinS, ED;
};

long double TPlotEngine::ScaledValue(int Apex, double Value) const {
  if (!FSettings.FCoordScaling) return Value;
  const TApexScale& s = FSettings.FApexScale[Apex];
  // The factor is floored at kMinApexFactor. Example: factor 2 as a divisor turns 10 into 5; as a
  // multiplier it turns 10 into 20.
  const long double k = std::max(s.Factor, kMinApexFactor);
  return s.AsDivisor ? Value / k : Value * k;
}

bool TPlotEngine::NormalizeRow(int Row, int Count, bool Missing, bool Log, bool& Plottable, bool& Negative,
                               long double (&Bary)[4]) {
  // The result is true when Bary holds normalized shares, including for a negative sum, and false
  // when nothing was computed.
  Negative = false;
  Plottable = !Missing;
  if (Missing) {
    if (Log) AddWarning(Row, ": Missing value(s)");
    return false;
  }
  long double s = 0;
  for (int i = 0; i < Count; ++i) {
    Bary[i] = ScaledValue(i, (*FApexValues[i])[Row]);
    s += Bary[i];
  }
  // Only an exact zero is caught here; a tiny sum gives huge shares, which the callers reject when
  // their coordinates are not finite.
  if (s == 0) {
    Plottable = false;
    if (Log) AddWarning(Row, ": Barycentric sum equals zero");
    return false;
  }
  // Example: 2, 3 and 5 sum to 10 and become 0.2, 0.3 and 0.5. A sum of -4 from -1, -1 and -2
  // gives 0.25, 0.25 and 0.5, kept only so negative points can be drawn on request.
  for (int i = 0; i < Count; ++i) Bary[i] /= s;
  if (s < 0) {
    Plottable = false;
    Negative = true;
    if (Log) AddWarning(Row, ": Negative barycentric sum");
  }
  return true;
}

void TPlotEngine::ComputeTriCoords() {
  if (!FApexValues[0] || !FApexValues[1] || !FApexValues[2]) return;
  const TFloatArray& A = *FApexValues[0];
  const TFloatArray& B = *FApexValues[1];
  const TFloatArray& C = *FApexValues[2];
  // Warnings come from here only on the triangular page, so a tetrahedral page does not log each
  // case twice.
  const bool log = FLogCollecting && FPlotPage == ppTriangularPlot;
  // Rows are bounded by the shortest array, so arrays of different lengths are never read past
  // their ends.
  const int n = static_cast<int>(std::min({static_cast<size_t>(std::max(FRowCount, 0)), FTriPoints.size(), A.size(),
                                           B.size(), C.size()}));
  // Row 0 is not a case and is skipped in every row loop.
  for (int r = 1; r < n; ++r) {
    T2DSafePoint& p = FTriPoints[r];
    long double bary[4];
    if (!NormalizeRow(r, 3, p.MissingA || p.MissingB || p.MissingC, log, p.Plottable, p.Negative, bary)) continue;
    const T2DPoint q = BaryToTri(static_cast<double>(bary[0]), static_cast<double>(bary[1]));
    p.X = q.X;
    p.Y = q.Y;
    if (!std::isfinite(q.X) || !std::isfinite(q.Y)) {
      // Too far for a double: no position to draw at.
      p.Plottable = false;
      p.Negative = false;
      if (log) AddWarning(r, kOutOfRange);
    }
  }
}

void TPlotEngine::ComputeTetCoords() {
  // Nothing is computed unless all four apex arrays are present.
  for (const auto& v : FApexValues)
    if (!v) return;
  const TFloatArray& A = *FApexValues[0];
  const TFloatArray& B = *FApexValues[1];
  const TFloatArray& C = *FApexValues[2];
  const TFloatArray& D = *FApexValues[3];
  const bool log = FLogCollecting && FPlotPage != ppTriangularPlot;
  const int n = static_cast<int>(std::min({static_cast<size_t>(std::max(FRowCount, 0)), FTetPoints.size(),
                                           FTetCoords.size(), FProjectionFailed.size(), A.size(), B.size(),
                                           C.size(), D.size()}));
  // The views of the page in sight: a case that none of them can draw is not plottable.
  const bool pair = FPlotPage == ppStereoPair;
  // A single tetrahedron is tested in view 0; a stereo pair is tested in the left view, then the
  // right one.
  const TViewTrig first = ViewTrig(pair ? 1 : 0);
  const TViewTrig second = ViewTrig(2);
  for (int r = 1; r < n; ++r) {
    T3DSafePoint& p = FTetPoints[r];
    // Cleared for each row so that an earlier verdict does not outlive the new coordinates.
    FProjectionFailed[r] = 0;
    long double bary[4];
    if (!NormalizeRow(r, 4, p.MissingA || p.MissingB || p.MissingC || p.MissingD, log, p.Plottable, p.Negative, bary))
      continue;
    FTetCoords[r] = BaryToTet(static_cast<double>(bary[0]), static_cast<double>(bary[1]), static_cast<double>(bary[2]));
    T3DPoint image;
    // 0 means drawable, 1 at or behind the eye, and anything else coordinates that do not fit a
    // double.
    switch (ProjectionFault(first, pair ? &second : nullptr, FTetCoords[r], image)) {
      case 0: break;
      case 1:
        MarkProjectionFailed(r);
        if (log) AddWarning(r, kBehindTheEye);
        break;
      default:
        MarkProjectionFailed(r);
        if (log) AddWarning(r, kOutOfRange);
        break;
    }
  }
}

T2DPoint TPlotEngine::BaryToTri(double A, double B) const {
  const long double a = A;
  const long double b = B;
  // Example: A=1, B=0 gives (1, 0); A=0, B=1 gives (0.5, about 0.866); A=B=0 gives C at (0, 0).
  return T2DPoint{static_cast<double>(a + 0.5L * b), static_cast<double>(0.8660254037844L * b)};
}

T3DPoint TPlotEngine::BaryToTet(double A, double B, double C) const {
  // With all four shares equal to 0.25, a, b and c are zero, so the centre of the tetrahedron
  // lands on the origin, around which the views rotate.
  const long double a = A - 0.25L;
  const long double b = B - 0.25L;
  const long double c = C - 0.25L;
  return T3DPoint{static_cast<double>((a + 0.5L * c + 0.5L * b) * 1.2247356467971068821L),
                  static_cast<double>((c + 0.3333333333333L * b) * 1.0606521830466504652L), static_cast<double>(b)};
}

// ---------------------------------------------------------------------------------------------
// Projection

TPlotEngine::TViewTrig TPlotEngine::ViewTrig(int View) const {
  const long double a = FSettings.FZRot;
  const long double b = FSettings.FXRot;
  // View 1 turns by minus half the stereo angle and view 2 by plus half, so the two views differ
  // by the full angle; view 0 is not turned.
  const long double s = View == 1 ? -static_cast<long double>(FSettings.FStereoRot) : View == 2 ? FSettings.FStereoRot : 0.0L;
  return TViewTrig{std::cos(a), std::sin(a), std::cos(b), std::sin(b), std::cos(s / 2), std::sin(s / 2),
                   FSettings.FEyeDistance};
}

T3DPoint TPlotEngine::Project(const TViewTrig& T, const T3DPoint& P) const {
  const long double x = P.X;
  const long double y = P.Y;
  const long double z = P.Z;
  // The point is turned about Z by ZRot, then about X by XRot, then in the X-Z plane by the stereo
  // half angle.
  const long double X1 = x * T.CosZ - y * T.SinZ;
  const long double Y1 = x * T.SinZ + y * T.CosZ;
  const long double Y2 = Y1 * T.CosX + z * T.SinX;
  const long double Z2 = z * T.CosX - Y1 * T.SinX;
  // d is the depth toward the eye; the image is scaled by ED / (ED - d). Example: ED 10, d 2, X3 1
  // gives X = 10 / 8 = 1.25, so nearer points spread out.
  const long double d = Z2 * T.CosS + X1 * T.SinS;
  const long double X3 = X1 * T.CosS - Z2 * T.SinS;
  const long double den = T.ED - d;
  T3DPoint R;
  // Depth is set even when there is no image, so callers can tell a point behind the eye from an
  // overflow.
  R.Z = static_cast<double>(d);
  // The negated test also catches a NaN difference.
  if (!(den > 0) || !std::isfinite(den)) {
    // At or behind the eye: no image.
    R.X = R.Y = std::numeric_limits<double>::quiet_NaN();
    return R;
  }
  R.X = static_cast<double>(X3 * T.ED / den);
  R.Y = static_cast<double>(Y2 * T.ED / den);
  return R;
}

T3DPoint TPlotEngine::ProjectPoint(const T3DPoint& P, int View) const { return Project(ViewTrig(View), P); }

int TPlotEngine::ProjectionFault(const TViewTrig& First, const TViewTrig* Second, const T3DPoint& P,
                                T3DPoint& Image) const {
  auto fault = [this](const TViewTrig& T, const T3DPoint& Q, T3DPoint& R) {
    R = Project(T, Q);
    if (std::isfinite(R.X) && std::isfinite(R.Y) && std::isfinite(R.Z)) return 0;
    // A finite depth at or behind the eye gives 1; anything else that is not finite, such as
    // overflow, gives 2.
    return std::isfinite(R.Z) && !(T.ED - R.Z > 0) ? 1 : 2;
  };
  const int f = fault(First, P, Image);
  // The second view is tested only when the first succeeded, and only its verdict is kept, not its
  // image.
  if (f != 0 || !Second) return f;
  T3DPoint other;
  return fault(*Second, P, other);
}

void TPlotEngine::MarkProjectionFailed(int Row) {
  T3DSafePoint& p = FTetPoints[Row];
  // Records which flag is being dropped (1 plottable, 2 negative) so ProjectAll can restore it for
  // the next view; a case with neither flag records 0.
  if (p.Plottable || p.Negative) FProjectionFailed[Row] = p.Plottable ? 1 : 2;
  p.Plottable = false;
  p.Negative = false;
}

void TPlotEngine::ProjectAll(int View) {
  const TViewTrig T = ViewTrig(View);
  const TViewTrig right = ViewTrig(2);
  // The apexes are projected in every state, because the diagram is drawn even without enough
  // variables.
  for (int i = 0; i < 4; ++i) FApexPoints[4 + i] = Project(T, FApexPoints[i]);
  if (FPlotState != psTetrahedral) return;
  const size_t n = std::min({static_cast<size_t>(std::max(FRowCount, 0)), FTetPoints.size(), FTetCoords.size(),
                             FDepths.size(), FDepthOrder.size(), FProjectionFailed.size()});
  for (size_t r = 1; r < n; ++r) {
    T3DSafePoint& p = FTetPoints[r];
    // A case the last view could not draw is tried again by the first view of a page; the right
    // view of the pair keeps the left view's verdict, which covered both.
    if (View != 2 && FProjectionFailed[r]) {
      (FProjectionFailed[r] == 1 ? p.Plottable : p.Negative) = true;
      FProjectionFailed[r] = 0;
    }
    if (!(p.Plottable || p.Negative)) {
      // Rows that cannot be drawn get depth 0, so every sorted entry has a defined value.
      FDepths[r] = 0;
      continue;
    }
    T3DPoint q;
    if (ProjectionFault(T, View == 1 ? &right : nullptr, FTetCoords[r], q) == 0) {
      p.X = q.X;
      p.Y = q.Y;
      p.Z = q.Z;
      FDepths[r] = q.Z;
    } else {
      MarkProjectionFailed(static_cast<int>(r));
      FDepths[r] = 0;
    }
  }
  // The right view reuses the order built for the left one, so both draw their points in the same
  // sequence.
  if (View != 2 && n > 0) {
    FDepths[0] = 0;
    // Builds FDepthOrder from the depths of the first n rows, with row 0 set to depth 0.
    IndexFVector(std::span<double>(FDepths.data(), n), std::span<int32_t>(FDepthOrder.data(), n), false, 0);
  }
}

// ---------------------------------------------------------------------------------------------
// Paint pass

bool TPlotEngine::TetScreenPos(int Row, int& X, int& Y) const {
  // Row 0, rows outside the arrays and rows whose projection failed have no position.
  if (Row < 1 || Row >= FRowCount || static_cast<size_t>(Row) >= FTetPoints.size() ||
      static_cast<size_t>(Row) >= FProjectionFailed.size() || FProjectionFailed[Row])
    return false;
  const T3DSafePoint& p = FTetPoints[Row];
  // Example: p.X 0.5 with base size 400, scale 1 and origin X 500 gives pixel 700.
  return ScreenCoord(static_cast<long double>(p.X) * FBaseSize * FSettings.FScale + FPlotOrigin.X, X) &&
         ScreenCoord(static_cast<long double>(p.Y) * FBaseSize * FSettings.FScale + FPlotOrigin.Y, Y);
}

QString TPlotEngine::ApexLabel(int Apex) const {
  QString label = FApexNames[Apex];
  const TApexScale& s = FSettings.FApexScale[Apex];
  // The factor is shown only when scaling is on and the factor exceeds 1, as in "Name (x2)" or
  // "Name (/3)".
  if (FSettings.FCoordScaling && s.Factor > 1)
    label += (s.AsDivisor ? QStringLiteral(" (/") : QStringLiteral(" (x")) + QString::number(s.Factor) +
             QLatin1Char(')');
  return label;
}

void TPlotEngine::DrawTetrahedron(TCanvas& Canvas) {
  TPoint P[4];
  bool ok[4];
  for (int i = 0; i < 4; ++i) {
    const T3DPoint& a = FApexPoints[4 + i];
    ok[i] = ScreenCoord(static_cast<long double>(a.X) * FBaseSize * FSettings.FScale + FPlotOrigin.X, P[i].X) &&
            ScreenCoord(static_cast<long double>(a.Y) * FBaseSize * FSettings.FScale + FPlotOrigin.Y, P[i].Y);
  }
  SelectPen(Canvas, FSettings.FDiagramColor, FSettings.FDiagramPenWidth, FPagePxPerTenthMM, FPageScale);
  // Together the two strokes draw all six edges: 0-1, 1-2, 2-3, 3-1, 2-0 and 0-3.
  if (ok[0] && ok[1] && ok[2] && ok[3]) {
    const TPoint stroke1[5] = {P[0], P[1], P[2], P[3], P[1]};
    const TPoint stroke2[3] = {P[2], P[0], P[3]};
    Canvas.Polyline(stroke1);
    Canvas.Polyline(stroke2);
  } else {
    // When an apex has no screen position, the same six edges are drawn one at a time, leaving out
    // each edge that touches it.
    static constexpr int kEdges[6][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 1}, {2, 0}, {0, 3}};
    for (const auto& e : kEdges) {
      if (!ok[e[0]] || !ok[e[1]]) continue;
      Canvas.MoveTo(P[e[0]].X, P[e[0]].Y);
      Canvas.LineTo(P[e[1]].X, P[e[1]].Y);
    }
  }
  if (!FSettings.FShowApexLabels) return;
  Canvas.Brush().Style = bsClear;
  SelectFont(Canvas, FSettings.FApexFont, RoundInt(FSettings.FApexFont.Size() * FPageScale));
  const int gap = RoundInt(6 * FPageScale);
  if (FPlotState == psTetrahedral) {
    for (int i = 0; i < 4; ++i) {
      const QString label = ApexLabel(i);
      // Labels end a gap to the left of their apex.
      if (ok[i]) Canvas.TextOut(P[i].X - Canvas.TextWidth(label) - gap, P[i].Y, label);
    }
  } else {
    // Without a tetrahedral state the apexes are lettered A to D, all placed by the width of "A".
    const int w = Canvas.TextWidth(QStringLiteral("A"));
    for (int i = 0; i < 4; ++i)
      if (ok[i]) Canvas.TextOut(P[i].X - w - gap, P[i].Y, QString(QLatin1Char(static_cast<char>('A' + i))));
  }
}

void TPlotEngine::DrawTetPoints(TCanvas& Canvas) {
  // Rows named by an order from before a change of the sheet's size are passed over.
  const int n = std::min(FRowCount, static_cast<int>(FDepthOrder.size()));
  // Points are drawn in depth order, so each one covers those drawn before it.
  for (int i = 0; i < n; ++i) {
    const int r = FDepthOrder[i];
    if (r < 1 || r >= FRowCount || static_cast<size_t>(r) >= FCaseTagged.size() || !FCaseTagged[r]) continue;
    const T3DSafePoint& p = FTetPoints[r];
    // Negative cases are drawn only when the settings ask for them.
    if (!(p.Plottable || (p.Negative && FSettings.FPlotNegPoints))) continue;
    int X = 0;
    int Y = 0;
    if (!TetScreenPos(r, X, Y)) continue;
    // Counts only points that reach a screen position.
    ++FCasesPlotted;
    DrawSymbol(Canvas, r, X, Y, false);
  }
}

void TPlotEngine::DrawTetrahedralView(TCanvas& Canvas, int View) {
  // Projection runs only when asked for, and must come before any drawing that uses projected
  // positions.
  if (FReproject) {
    ProjectAll(View);
    FReproject = false;
  }
  // Layers later in this sequence are painted over earlier ones: region lines, diagram, inset, tie
  // lines, points.
  if (FPlotState == psTetrahedral && FViewRegions && FHasLineVar) DrawLineSets3D(Canvas);
  if (FViewDiagram) DrawTetrahedron(Canvas);
  if (FPlotState != psTetrahedral) return;
  if (FSettings.FVarInset) DrawVarInset(Canvas);
  if (FViewTieLines && FHasTieVar) DrawTieSets3D(Canvas);
  if (FViewPoints) DrawTetPoints(Canvas);
}


void TPlotEngine::PaintPage(TCanvas& Canvas, TPageTarget Target) {
  const bool screen = Target == ptScreen;
  // The counts, hits and selection are rebuilt by each paint.
  FCasesPlotted = 0;
  FHitCount = 0;
  FSelPointDrawn = false;
  FDrawingRightView = false;
  const int centreX = RoundInt(FPageWidth * FPageCentre[0]);
  const int centreY = RoundInt(FPageHeight * FPageCentre[1]);
  switch (FPlotPage) {
    case ppSingleTetrahedron:
      FPlotOrigin = TPoint{centreX, centreY};
      DrawTetrahedralView(Canvas, 0);
      break;
    case ppStereoPair:
      // A separation beyond the screen limit puts both views off any page as well.
      FStereoHalfSep = RoundInt(std::min<long double>(FSeparationBase * static_cast<long double>(FSettings.FStereoSFactor) / 2,
                                                      kScreenLimit));
      FPlotOrigin = TPoint{centreX - FStereoHalfSep, centreY};
      // The two views differ, so each one is projected afresh.
      FReproject = true;
      DrawTetrahedralView(Canvas, 1);
      // The count restarts so that it covers the right view alone, not both views together.
      FCasesPlotted = 0;
      FPlotOrigin.X = centreX + FStereoHalfSep;
      FReproject = true;
      if (screen) FDrawingRightView = true;
      DrawTetrahedralView(Canvas, 2);
      // The projection left behind belongs to the right view, so the next paint projects again.
      FReproject = true;
      break;
    default:
      FTriSide = FBaseSize * FSettings.FScale * FTriSideFactor;
      // The origin is the triangle's lower left corner. Example: side 400 on a 1000 by 800 page
      // centred at 0.5, 0.5 gives (300, 573).
      FPlotOrigin = TPoint{RoundInt(FPageWidth * FPageCentre[0] - 0.5 * FTriSide),
                           RoundInt(FPageHeight * FPageCentre[1] + 0.433 * FTriSide)};
      DrawTriangularPlot(Canvas);
      break;
  }
  if (!screen) return;
  const bool noneTagged = !FPlotSheet || !FPlotSheet->Available() || FPlotSheet->TaggedRowCount() == 0;
  QString message;
  if (FPlotPage != ppTriangularPlot) {
    // The second test comes after the first, so the not-enough-variables message replaces the
    // no-cases one.
    if (FPlotState == psTetrahedral && noneTagged) message = kNoCasesTagged;
    if (FPlotState != psTetrahedral) message = kNotEnoughVariables;
  } else {
    if (FPlotState != psNotEnoughVariables && noneTagged) message = kNoCasesTagged;
    if (FPlotState == psNotEnoughVariables) message = kNotEnoughVariables;
  }
  if (!message.isEmpty()) {
    Canvas.Brush().Style = bsClear;
    SelectFont(Canvas, FSettings.FLabelFont, FSettings.FLabelFont.Size());
    // A page narrower than the message (the settings docked beside it) gets it on more lines.
    int y = 10;
    // The message keeps a 10 pixel margin on each side.
    for (const QString& line : WrapWords(Canvas, message, FPageWidth - 20)) {
      Canvas.TextOut(10, y, line);
      y += Canvas.TextHeight(line);
    }
  }
}


// ---------------------------------------------------------------------------------------------
// Hits

double TPlotEngine::PointDistance(const TPoint& P, const TPoint& Q) {
  // The differences are taken in double so that their squares cannot overflow an int.
  const double dx = static_cast<double>(P.X) - Q.X;
  const double dy = static_cast<double>(P.Y) - Q.Y;
  return std::sqrt(dx * dx + dy * dy);
}

bool TPlotEngine::HitTest(const TPoint& P) {
  // Starting at 11 lets only hits closer than 11 pixels be found; the check below then keeps those
  // within 10 pixels. On equal distances the earliest hit wins, because the test is strict.
  double best = 11.0;
  int found = -1;
  const int n = std::min(FHitCount, static_cast<int>(FHitList.size()));
  for (int i = 0; i < n; ++i) {
    const double d = PointDistance(P, TPoint{FHitList[i].X, FHitList[i].Y});
    if (d < best) {
      best = d;
      found = i;
    }
  }
  if (found < 0 || best > 10.0) return false;
  FSelPoint = FHitList[found];
  return true;
}

int TPlotEngine::HitOfRow(int Row) const {
  // No hits are listed while points are hidden or cannot be plotted; otherwise the first hit of
  // the row is returned.
  if (FPlotState == psNotEnoughVariables || !FViewPoints) return -1;
  const int n = std::min(FHitCount, static_cast<int>(FHitList.size()));
  for (int i = 0; i < n; ++i)
    if (FHitList[i].Row == Row) return i;
  return -1;
}
