#pragma once
// The plot engine: the plot settings, the per-case plot data (apex values, barycentric coordinates
// with their validity flags, style values, depth order), the barycentric and projection geometry,
// the tick tables and the paint pass that draws one page onto any canvas. It holds no widget: the
// graphs window owns one and feeds it from the data sheet and its choosers.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "graphs/VXPlotSheet.h"

// Per-case coordinates in the unit triangle (Y upwards) with their flags.
struct T2DSafePoint {
  double X = 0;
  double Y = 0;
  bool Plottable = false;
  bool Negative = false;
  bool MissingA = false;
  bool MissingB = false;
  bool MissingC = false;
};

struct T2DPoint {
  double X = 0;
  double Y = 0;
};

struct T3DPoint {
  double X = 0;
  double Y = 0;
  double Z = 0;
};

// Per-case projected coordinates (X, Y) and depth (Z) with their flags.
struct T3DSafePoint {
  double X = 0;
  double Y = 0;
  double Z = 0;
  bool Plottable = false;
  bool Negative = false;
  bool MissingA = false;
  bool MissingB = false;
  bool MissingC = false;
  bool MissingD = false;
};

using T2DSafePointArray = std::vector<T2DSafePoint>;
using T3DPointArray = std::vector<T3DPoint>;
using T3DSafePointArray = std::vector<T3DSafePoint>;
using TFloatArray = std::vector<double>;
using TIntegerArray = std::vector<int32_t>;
using TSymbolArray = std::vector<uint8_t>;
using TColorArray = std::vector<TColor>;

struct THitEntry {
  int X = 0;
  int Y = 0;
  int Row = 0;
};

struct TApexScale {
  int Factor = 1;  // kMinApexFactor..kMaxApexFactor
  bool AsDivisor = false;
  friend bool operator==(const TApexScale&, const TApexScale&) = default;
};
using TApexScales = std::array<TApexScale, 4>;

enum TPageTarget { ptPrinter, ptScreen, ptMetafile, ptBitmap };

// The page in view, in the order of the window's tabs.
enum TPlotPage : uint8_t { ppSingleTetrahedron, ppStereoPair, ppTriangularPlot };
// What the chosen apex variables allow to draw: nothing, the triangle of A, B and C, or every page.
enum TPlotState : uint8_t { psNotEnoughVariables, psTriangular, psTetrahedral };

// What a change of the plot settings or the view leaves to be done before the page shows it: a
// mask of these bits.
constexpr unsigned pcRepaint = 1;    // the page shown looks different: paint it again
constexpr unsigned pcReproject = 2;  // the tetrahedral projection is stale: the next tetrahedral view computes it
constexpr unsigned pcRecompute = 4;  // the coordinates are stale: compute them again from the apex values


// Keys of a tie-line or line/region variable: one entry per row whose cell is not empty, sorted by
// key ignoring case (locale order), duplicates kept, equal keys in ascending row order.
class TCaseKeyList {
 public:
  struct TEntry {
    QString Key;
    int Row = 0;
  };
  int Count() const { return static_cast<int>(m_entries.size()); }
  const QString& Strings(int Index) const { return m_entries[Index].Key; }
  int Objects(int Index) const { return m_entries[Index].Row; }
  const std::vector<TEntry>& Entries() const { return m_entries; }
  void Clear();
  // Replaces the list by Entries, which must be in ascending row order.
  void Assign(std::vector<TEntry> Entries);

 private:
  std::vector<TEntry> m_entries;
};

// One member of a tie set while it is drawn.
struct TTieMember {
  int X = 0;
  int Y = 0;
  bool IsInfinity = false;  // the case has a negative sum
  int Row = 0;
};

// One line/region set while it is drawn.
struct TPlotRegion {
  struct TRegionPoint {
    int Row = 0;
    int X = 0;
    int Y = 0;
  };
  std::vector<TRegionPoint> Points;
  QString Key;
};

// A division point of a triangle side (P0) and the inner ends of its tick's two strokes (P1, P2),
// in unit-triangle coordinates.
struct TTickMark {
  T2DPoint P0;
  T2DPoint P1;
  T2DPoint P2;
};
using TTickMarkArray = std::vector<TTickMark>;

// One set of rows that share a key.
struct TCaseSet {
  QString Key;
  std::vector<int> Rows;
};

// Groups a key list into sets, walking it in order. Entries whose row is not Eligible are passed
// over without looking at their key. An eligible entry starts a set; the scan goes on until the
// first eligible entry with a different key (compared exactly), and the entries in between join the
// set while it holds fewer than MaxMembers (0: no limit); later ones are passed over. The next set
// starts at the entry that ended the scan. Only sets of two or more rows are returned.
std::vector<TCaseSet> BuildCaseSets(const TCaseKeyList& List, const std::function<bool(int Row)>& Eligible,
                                    int MaxMembers);

// Symbol Shape (0..18, 0 draws nothing) centred at X, Y with half size R in Color: the outline a
// darker shade, the odd shapes 3..15 open. The plot and the settings window's shape chooser share it.
void DrawSymbolShape(TCanvas& Canvas, uint8_t Shape, int X, int Y, int R, TColor Color);

// Pen width in pixels of a width in tenths of a millimetre, at least 1.
int PenPixels(double TenthsMM, double PxPerTenthMM, double PageScale);
// A solid pen of Color, Width tenths of a millimetre wide.
void SelectPen(TCanvas& Canvas, TColor Color, double Width, double PxPerTenthMM, double PageScale);
// The canvas font becomes Font at Points (at least 1) in the canvas's resolution.
void SelectFont(TCanvas& Canvas, const TFont& Font, int Points);

// The plot settings: what the Graph Settings window edits, the settings file's [VX_Graphs] section
// and the plot-settings files hold. A settings value is filled field by field (the codecs); the
// engine's settings change only through its setters, which know what each change needs.
struct TPlotSettings {
  // ---- symbols and labels ----
  bool FUseDefShape = true;
  bool FUseDefColor = true;
  bool FUseDefSize = true;
  bool FUseCaseNumbers = true;
  uint8_t FDefSymbShape = 2;
  TColor FDefSymbColor = 0xFFCC00;
  int FDefSymbSize = 30;
  std::array<TApexScale, 4> FApexScale;
  bool FCoordScaling = false;
  bool FPlotNegPoints = false;
  bool FLogWarnings = false;
  bool FVarInset = false;

  // ---- view ----
  double FZRot = 0;
  double FXRot = 0;
  double FStereoRot = 0;
  double FEyeDistance = 6;
  double FScale = 1;
  double FStereoSFactor = 1;
  int FDiagramPenWidth = 7;
  TColor FDiagramColor = clGray;
  bool FShowApexLabels = true;
  TFont FApexFont;   // apex labels (the scroll box's font)
  TFont FLabelFont;  // point labels and messages (the paint box's font)

  // ---- ties, lines and regions ----
  int FTiePenWidth = 1;  // tenths of a millimetre
  uint8_t FTieStyle = 0;  // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot
  TColor FDefTieColor = clGray;
  bool FUseDefTieColor = true;
  bool FTiesFilled = false;
  int FInfinityTieLenFac = 3;  // tenths of the plot unit
  int FRegPenWidth = 7;
  TColor FRegPenColor = 0xFFD4D4;
  bool FUseDefRegionColor = true;
  bool FRegClosed = false;
  bool FRegFilled = true;
  bool FRegLightFill = false;

  // ---- triangular diagram ----
  uint8_t FTypeOfMarks = 0;  // 0 none, 1 ticks, 2 grid
  int FNumBaryTicks = 9;     // division points per side
  bool FTickScale = false;

  // ---- bitmaps ----
  int FDefaultBMPWidth = 800;
  int FDefaultBMPHeight = 566;
  bool FUseDisplayBMPSize = true;

  // The projection the "Restore defaults" command of the settings window brings back.
  static constexpr int kDefaultEyeDistance = 6;
  static constexpr int kDefaultStereoDegrees = 5;
  // The stereo rotation, or the eye distance when WithEyeDistance, differs from its default.
  bool ProjectionDiffersFromDefault(bool WithEyeDistance) const;

  // The bitmap width, and the height that gives the page's proportions (width / height PageAspect).
  void SetDefaultBMPWidth(int Width, double PageAspect);

  friend bool operator==(const TPlotSettings&, const TPlotSettings&) = default;
};

// A setter of the engine's field F##Name: it stores Value and, when that differs from the field,
// marks Changes (evaluated at the call: some changes show on one page only) and tells the window.
// True when the value differed.
#define DEZAVU_PLOT_SETTER(Name, Type, Changes) \
  bool Set##Name(Type Value) { return Change(FSettings.F##Name, Value, (Changes)); }
// The same for a field of the engine's own state.
#define DEZAVU_PLOT_STATE_SETTER(Name, Type, Changes) \
  bool Set##Name(Type Value) { return Change(F##Name, Value, (Changes)); }
// A read accessor of the engine's field F##Name.
#define DEZAVU_PLOT_READ(Name) \
  const auto& Name() const { return F##Name; }

class TPlotEngine {
 public:
  // What the screen page says while no case is tagged; the window keeps its page wide enough for it.
  static const QString& NoCasesTaggedMessage();

  TPlotEngine();
  virtual ~TPlotEngine() = default;

  // The settings value the plot is drawn with.
  const TPlotSettings& Settings() const { return FSettings; }

  // ---- changing the settings and the view ----
  // Told what a change needs (the pc... bits) whenever a setter changed something that needs
  // more than storing; the window repaints or recomputes. Raised only when assigned.
  std::function<void(unsigned Changes)> OnChange;
  // Runs Changes; what the setters called in it change reaches OnChange once, together, at the end.
  void ChangeTogether(const std::function<void()>& Changes);
  // Takes every setting of Value; what differs is marked as its setter would mark it.
  void SetSettings(const TPlotSettings& Value);
  // The projection must be recomputed before the next tetrahedral view is drawn.
  bool Reproject() const { return FReproject; }
  // A count of the changes made through the setters: equal counts, the same settings and view.
  quint64 Changes() const { return FChanges; }

  DEZAVU_PLOT_SETTER(UseDefShape, bool, pcRepaint)
  DEZAVU_PLOT_SETTER(UseDefColor, bool, pcRepaint)
  DEZAVU_PLOT_SETTER(UseDefSize, bool, pcRepaint)
  DEZAVU_PLOT_SETTER(UseCaseNumbers, bool, pcRepaint)
  DEZAVU_PLOT_SETTER(DefSymbShape, uint8_t, pcRepaint)
  DEZAVU_PLOT_SETTER(DefSymbColor, TColor, pcRepaint)
  DEZAVU_PLOT_SETTER(DefSymbSize, int, pcRepaint)
  DEZAVU_PLOT_SETTER(ApexScale, const TApexScales&, pcRecompute)
  DEZAVU_PLOT_SETTER(CoordScaling, bool, pcRecompute)
  DEZAVU_PLOT_SETTER(PlotNegPoints, bool, pcRepaint)
  DEZAVU_PLOT_SETTER(VarInset, bool, pcRepaint)
  // Rotation about the vertical axis and tilt, in radians.
  bool SetRotation(double ZRot, double XRot);
  DEZAVU_PLOT_SETTER(StereoRot, double, pcReproject | (FPlotPage == ppStereoPair ? pcRepaint : 0))
  DEZAVU_PLOT_SETTER(EyeDistance, double, pcReproject | (FPlotPage != ppTriangularPlot ? pcRepaint : 0))
  // Eye distance and stereo rotation back to their defaults; true when either changed.
  bool RestoreDefaultProjection();
  DEZAVU_PLOT_SETTER(Scale, double, pcRepaint)
  DEZAVU_PLOT_SETTER(StereoSFactor, double, pcRepaint)
  DEZAVU_PLOT_SETTER(DiagramPenWidth, int, pcRepaint)
  DEZAVU_PLOT_SETTER(DiagramColor, TColor, pcRepaint)
  DEZAVU_PLOT_SETTER(ShowApexLabels, bool, pcRepaint)
  DEZAVU_PLOT_SETTER(ApexFont, const TFont&, pcRepaint)
  DEZAVU_PLOT_SETTER(LabelFont, const TFont&, pcRepaint)
  DEZAVU_PLOT_SETTER(TiePenWidth, int, pcRepaint)
  DEZAVU_PLOT_SETTER(TieStyle, uint8_t, FViewTieLines ? pcRepaint : 0)
  DEZAVU_PLOT_SETTER(DefTieColor, TColor, pcRepaint)
  DEZAVU_PLOT_SETTER(UseDefTieColor, bool, pcRepaint)
  DEZAVU_PLOT_SETTER(TiesFilled, bool, pcRepaint)
  DEZAVU_PLOT_SETTER(InfinityTieLenFac, int, pcRepaint)
  DEZAVU_PLOT_SETTER(RegPenWidth, int, pcRepaint)
  DEZAVU_PLOT_SETTER(RegPenColor, TColor, pcRepaint)
  DEZAVU_PLOT_SETTER(UseDefRegionColor, bool, pcRepaint)
  DEZAVU_PLOT_SETTER(RegClosed, bool, pcRepaint)
  DEZAVU_PLOT_SETTER(RegFilled, bool, pcRepaint)
  DEZAVU_PLOT_SETTER(RegLightFill, bool, pcRepaint)
  // The tick marks show on the triangular page only.
  DEZAVU_PLOT_SETTER(TypeOfMarks, uint8_t, FPlotPage == ppTriangularPlot ? pcRepaint : 0)
  // Rebuilds the tick tables.
  bool SetNumBaryTicks(int Value);
  DEZAVU_PLOT_SETTER(TickScale, bool, pcRepaint)
  DEZAVU_PLOT_SETTER(UseDisplayBMPSize, bool, 0)
  // The bitmap width, and the height that gives the page's proportions.
  void SetDefaultBMPWidth(int Width, double PageAspect) { FSettings.SetDefaultBMPWidth(Width, PageAspect); }
  // The next coordinate computation logs its warnings; nothing to redraw.
  DEZAVU_PLOT_SETTER(LogWarnings, bool, 0)
  DEZAVU_PLOT_STATE_SETTER(PlotPage, TPlotPage, pcRepaint)
  DEZAVU_PLOT_STATE_SETTER(ViewDiagram, bool, pcRepaint)
  DEZAVU_PLOT_STATE_SETTER(ViewPoints, bool, pcRepaint)
  DEZAVU_PLOT_STATE_SETTER(ViewLabels, bool, pcRepaint)
  DEZAVU_PLOT_STATE_SETTER(ViewTieLines, bool, pcRepaint)
  DEZAVU_PLOT_STATE_SETTER(ViewRegions, bool, pcRepaint)
  // The centre of the plot as fractions of the page. Moving the plot needs no new projection.
  bool SetPageCentre(double X, double Y);

  // The sheet the engine reads its cases from.
  IPlotSheet* PlotSheet() const { return FPlotSheet; }
  void SetPlotSheet(IPlotSheet* Value) { FPlotSheet = Value; }

  // The choosers' apex names and columns (0 none), style columns (0 none) and label column (-1 none).
  void SetChoices(const std::array<QString, 4>& ApexNames, const std::array<int, 4>& ApexCols,
                  const std::array<int, kStyleKinds>& StyleCols, int LabelCol);
  DEZAVU_PLOT_READ(ApexNames)
  DEZAVU_PLOT_READ(ApexCols)
  DEZAVU_PLOT_READ(StyleCols)
  DEZAVU_PLOT_READ(LabelCol)

  // ---- reading the sheet ----
  // FCaseTagged from the sheet's tagged rows.
  void ReadTaggedFlags();
  // The values of column Col (0 or below: none) for apex 0..3 (A..D) and its Missing flags; throws
  // std::bad_alloc.
  void ReadApexColumn(int Apex, int Col);
  // The style values, keys or label switch of kind 0..5 from column Col (0 or below: none), with
  // the use-the-default switch of the kind; throws std::bad_alloc.
  void ReadStyleColumn(int Kind, int Col);
  // The apexes (bits 0..3) and style kinds (bits 4..9) whose chosen column lies in FirstCol..LastCol.
  unsigned ChoicesInColumns(int FirstCol, int LastCol) const;

  // ---- coordinates ----
  // Sizes the per-case arrays for RowCount rows (row 0 the header); throws std::bad_alloc.
  void ResizeRows(int RowCount);
  // Releases the per-case arrays and the sets; no row is left.
  void FreeRows();
  // The plot state from the apex variables present.
  void ComputePlotState();
  // The next coordinate computation collects its warnings under the log's three header lines.
  void StartWarningsLog(const QString& FileName);
  // Ends the collection; the log collected, or nothing when none was being collected.
  std::optional<QStringList> TakeWarningsLog();
  // The coordinates the plot state draws; a tetrahedral plot is projected again.
  void ComputeCoords();
  void ComputeTriCoords();
  void ComputeTetCoords();
  T2DPoint BaryToTri(double A, double B) const;
  T3DPoint BaryToTet(double A, double B, double C) const;

  // ---- projection and paint pass ----
  // Describes the output target the next paint draws on: page size in pixels, pixels per tenth of
  // a millimetre and the page scale (fonts, pens, gaps). Sets the base sizes from the width.
  void SetPageMetrics(int PageWidth, int PageHeight, double PagePxPerTenthMM, double PageScale);
  // The whole page onto Canvas; the messages only when Target is the screen.
  void PaintPage(TCanvas& Canvas, TPageTarget Target);
  void DrawTetrahedralView(TCanvas& Canvas, int View);
  void ProjectAll(int View);
  T3DPoint ProjectPoint(const T3DPoint& P, int View) const;
  void DrawTetrahedron(TCanvas& Canvas);
  void DrawTetPoints(TCanvas& Canvas);
  // Screen position of a row's projected point in the view being drawn; false when the row has no
  // usable projection (not projected, off to infinity, or at or behind the eye).
  bool TetScreenPos(int Row, int& X, int& Y) const;

  // ---- symbols, labels, tie lines, lines and regions ----
  void DrawSymbol(TCanvas& Canvas, int Row, int X, int Y, bool InfinityMark);
  void DrawTieSets2D(TCanvas& Canvas);
  void DrawTieSets3D(TCanvas& Canvas);
  void DrawTieSet(TCanvas& Canvas, const std::array<TTieMember, 4>& Members, int Count, int InfCount);
  void DrawInfinityTie(TCanvas& Canvas, TPoint Finite, TPoint Infinite, int InfRow, TColor Color);
  void DrawLineSets2D(TCanvas& Canvas);
  void DrawLineSets3D(TCanvas& Canvas);
  void DrawLineSet(TCanvas& Canvas, const TPlotRegion& Region, int Count);
  // Screen position of a row's unit-triangle point.
  bool TriScreenPos(int Row, int& X, int& Y) const;

  // ---- triangular diagram and variable inset ----
  void BuildTickTables();
  void DrawTriangularPlot(TCanvas& Canvas);
  void DrawTriDiagram(TCanvas& Canvas);
  void DrawTriPoints(TCanvas& Canvas);
  void DrawVarInset(TCanvas& Canvas);

  // ---- point selection ----
  // The first of the nearest symbols of the last paint within 10 pixels of P becomes FSelPoint.
  bool HitTest(const TPoint& P);
  static double PointDistance(const TPoint& P, const TPoint& Q);
  // The first symbol of Row drawn by the last paint while points are shown, else -1.
  int HitOfRow(int Row) const;
  bool IsCasePlotted(int Row) const { return HitOfRow(Row) >= 0; }
  // The hint of the selected case Row from the sheet's cells: its label and the apexes of the page.
  QString SelectedPointHint(int Row) const;
  // The symbol of the last paint's hit list at Index becomes the selected point.
  void SelectHit(int Index) { FSelPoint = FHitList[Index]; }
  void SetPointSelected(bool Value) { FPointSelected = Value; }

  // ---- reading the state ----
  DEZAVU_PLOT_READ(ApexValues)
  DEZAVU_PLOT_READ(CaseTagged)
  DEZAVU_PLOT_READ(TriPoints)
  DEZAVU_PLOT_READ(TetCoords)
  DEZAVU_PLOT_READ(TetPoints)
  DEZAVU_PLOT_READ(DepthOrder)
  DEZAVU_PLOT_READ(SymbolShapes)
  DEZAVU_PLOT_READ(SymbolColors)
  DEZAVU_PLOT_READ(SymbolSizes)
  DEZAVU_PLOT_READ(HitList)
  DEZAVU_PLOT_READ(TieSets)
  DEZAVU_PLOT_READ(LineSets)
  DEZAVU_PLOT_READ(PlotState)
  DEZAVU_PLOT_READ(PlotPage)
  DEZAVU_PLOT_READ(RowCount)
  DEZAVU_PLOT_READ(HasLabelVar)
  DEZAVU_PLOT_READ(HasTieVar)
  DEZAVU_PLOT_READ(HasLineVar)
  DEZAVU_PLOT_READ(ApexPoints)
  DEZAVU_PLOT_READ(TriVertex)
  DEZAVU_PLOT_READ(BaseSize)
  DEZAVU_PLOT_READ(SeparationBase)
  DEZAVU_PLOT_READ(PageWidth)
  DEZAVU_PLOT_READ(PageHeight)
  DEZAVU_PLOT_READ(PageCentre)
  DEZAVU_PLOT_READ(PageScale)
  DEZAVU_PLOT_READ(PagePxPerTenthMM)
  DEZAVU_PLOT_READ(StereoHalfSep)
  DEZAVU_PLOT_READ(DrawingRightView)
  DEZAVU_PLOT_READ(CasesPlotted)
  DEZAVU_PLOT_READ(HitCount)
  DEZAVU_PLOT_READ(ViewDiagram)
  DEZAVU_PLOT_READ(ViewPoints)
  DEZAVU_PLOT_READ(ViewLabels)
  DEZAVU_PLOT_READ(ViewTieLines)
  DEZAVU_PLOT_READ(ViewRegions)
  DEZAVU_PLOT_READ(TicksAB)
  DEZAVU_PLOT_READ(TicksBC)
  DEZAVU_PLOT_READ(TicksCA)
  DEZAVU_PLOT_READ(PointSelected)
  DEZAVU_PLOT_READ(SelPoint)
  DEZAVU_PLOT_READ(SelPoint2)
  DEZAVU_PLOT_READ(SelPointDrawn)
  DEZAVU_PLOT_READ(SelSymbolHalf)

 private:
  // Stores Value in Field; when it differs, marks Changes. True when it differed.
  template <class T, class V>
  bool Change(T& Field, const V& Value, unsigned Changes) {
    if (Field == Value) return false;
    Field = Value;
    Mark(Changes);
    return true;
  }
  // The projection is marked stale for pcReproject; the window is told (or the batch collects it).
  void Mark(unsigned Changes);

  // Depth of each row in the current view (sorted in place by the depth order), the triangle's
  // side in pixels and its share of the base size, the origin of the view being drawn.
  TFloatArray FDepths;
  double FTriSide = 0;
  double FTriSideFactor = 1.5;
  TPoint FPlotOrigin;

  struct TViewTrig;
  // A coordinate in pixels, pulled in to a bound far beyond any page; false when not finite.
  static bool ScreenCoord(long double V, int& Out);
  bool TriScreenPoint(const T2DPoint& P, TPoint& Out) const;
  bool TetEligible(int Row, bool Negatives) const;
  TColor SetColor(int FirstRow) const;
  void SetTiePen(TCanvas& Canvas, TColor Color) const;
  QString ApexLabel(int Apex) const;
  TViewTrig ViewTrig(int View) const;
  T3DPoint Project(const TViewTrig& T, const T3DPoint& P) const;
  // Why P has no image in the view First (and Second, when given; a stereo pair draws both images
  // of a case or none): 0 it has one (Image, in First), 1 it lies at or behind the eye, 2 the
  // image is out of range.
  int ProjectionFault(const TViewTrig& First, const TViewTrig* Second, const T3DPoint& P, T3DPoint& Image) const;
  // The row cannot be drawn in the current view: it is neither plottable nor negative until a view
  // draws it again.
  void MarkProjectionFailed(int Row);
  void AddWarning(int Row, const char* Text);
  // Row's first Count apex values, scaled, divided by their sum into Bary. False when a value is
  // Missing or the sum is zero: the row is not plottable. A negative sum leaves it not plottable
  // but Negative. The reasons go to the warnings log when Log.
  bool NormalizeRow(int Row, int Count, bool Missing, bool Log, bool& Plottable, bool& Negative,
                    long double (&Bary)[4]);
  long double ScaledValue(int Apex, double Value) const;
  // The tie and line sets of the page, drawn at the screen positions Pos gives (the triangle's or the
  // projection's) of the rows Eligible lets through; Negative tells a row with a negative sum.
  using TScreenPosFn = bool (TPlotEngine::*)(int Row, int& X, int& Y) const;
  void DrawTieSets(TCanvas& Canvas, TScreenPosFn Pos, const std::function<bool(int Row)>& Eligible,
                   const std::function<bool(int Row)>& Negative);
  void DrawLineSets(TCanvas& Canvas, TScreenPosFn Pos, const std::function<bool(int Row)>& Eligible);

  struct TMadeFont {
    TFont Source;
    double PageScale = 0;
    TFont Font;  // Source at the page scale, for a canvas of Font.PixelsPerInch
  };
  TMadeFont FLabelFontMade;
  bool FLogCollecting = false;
  QStringList FWarningsLog;
  // Rows whose projection in the current view is unusable, with the flag they lost: 1 Plottable,
  // 2 Negative.
  std::vector<uint8_t> FProjectionFailed;

  friend struct TPlotEngineProbe;  // tests that set up a state no command leads to

  TPlotSettings FSettings;
  IPlotSheet* FPlotSheet = nullptr;
  // The choosers' state from their last change.
  std::array<QString, 4> FApexNames;
  std::array<int, 4> FApexCols = {0, 0, 0, 0};
  std::array<int, kStyleKinds> FStyleCols = {0, 0, 0, 0, 0, 0};
  int FLabelCol = -1;

  // ---- plot data ----
  std::array<std::optional<TFloatArray>, 4> FApexValues;
  std::vector<uint8_t> FCaseTagged;
  T2DSafePointArray FTriPoints;
  T3DPointArray FTetCoords;
  T3DSafePointArray FTetPoints;
  TIntegerArray FDepthOrder;
  std::optional<TSymbolArray> FSymbolShapes;
  std::optional<TColorArray> FSymbolColors;
  std::optional<TIntegerArray> FSymbolSizes;
  std::vector<THitEntry> FHitList;
  TCaseKeyList FTieSets;
  TCaseKeyList FLineSets;

  TPlotState FPlotState = psNotEnoughVariables;
  TPlotPage FPlotPage = ppSingleTetrahedron;
  int FRowCount = 0;
  bool FHasLabelVar = false;
  bool FHasTieVar = false;
  bool FHasLineVar = false;

  // ---- projection and page ----
  std::array<T3DPoint, 8> FApexPoints;
  std::array<T2DPoint, 3> FTriVertex;
  double FBaseSize = 0;
  double FSeparationBase = 0;
  int FPageWidth = 0;
  int FPageHeight = 0;
  double FPageCentre[2] = {0.5, 0.5};
  double FPageScale = 1;
  double FPagePxPerTenthMM = 96.0 / 254.0;
  int FStereoHalfSep = 0;
  bool FDrawingRightView = false;
  int FCasesPlotted = 0;
  int FHitCount = 0;
  bool FViewDiagram = true;
  bool FViewPoints = true;
  bool FViewLabels = true;
  bool FViewTieLines = true;
  bool FViewRegions = true;
  TTickMarkArray FTicksAB;
  TTickMarkArray FTicksBC;
  TTickMarkArray FTicksCA;

  // ---- point selection ----
  bool FPointSelected = false;
  THitEntry FSelPoint;
  TPoint FSelPoint2;
  bool FSelPointDrawn = false;
  int FSelSymbolHalf = 0;
  // Set by every change of the data or the view; cleared only by a projection. Moving the page
  // (panning) must leave it alone: a page switch may follow before the next tetrahedral view.
  bool FReproject = true;
  int FBatchDepth = 0;
  unsigned FBatchChanges = 0;
  quint64 FChanges = 0;
};

#undef DEZAVU_PLOT_SETTER
#undef DEZAVU_PLOT_STATE_SETTER
#undef DEZAVU_PLOT_READ
