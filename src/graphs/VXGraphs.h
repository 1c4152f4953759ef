#pragma once
// The graphs window. Its plot engine keeps, for every row of the data sheet, the values of the
// apex variables, the barycentric coordinates with their validity flags and the style values, and
// recomputes them when the data window reports a change (it never polls the sheet). The paint pass
// projects the tetrahedron and its points and draws one page onto any canvas. Everything except
// showing the window works headless.
#include <QMainWindow>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "platform/ControlEvents.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QMimeData;
class TIniFile;
class TBitmap;
class TMetafile;
class QScrollArea;
class QStatusBar;
class QTabBar;
class QToolBar;
class QToolButton;
class TShape;
class TZVDataSheet;
class TZVGLPaintBox;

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
  int Factor = 1;  // 1..1000
  bool AsDivisor = false;
};

enum TPageTarget { ptPrinter, ptScreen, ptMetafile, ptBitmap };

// One step of the zoom-back history.
struct TZoomInf {
  TZoomInf(uint8_t AZoomStyle, double AZoom, double AScrollFractionX, double AScrollFractionY)
      : ZoomStyle(AZoomStyle), Zoom(AZoom), ScrollFraction{AScrollFractionX, AScrollFractionY} {}
  uint8_t ZoomStyle;
  double Zoom;
  double ScrollFraction[2];
};

// What the graphs window needs of the data window; the data window installs itself.
class IGraphsHost {
 public:
  virtual ~IGraphsHost() = default;
  // Path of the current data file ("Untitled.vxp" for a sheet without a file).
  virtual QString FileName() const = 0;
  // The RowMarkers and ColMarkers preferences.
  virtual bool RowMarkers() const = 0;
  virtual bool ColMarkers() const = 0;
  virtual void SetGraphsLinked(bool Value) = 0;
};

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

class TZVFormPlacement;

class TVX_Graphs : public QMainWindow {
  Q_OBJECT

 public:
  explicit TVX_Graphs(QWidget* AOwner = nullptr);
  ~TVX_Graphs() override;

  // ---- links to the data window ----
  TZVDataSheet* ZVDataSheet1 = nullptr;  // the data window's sheet
  IGraphsHost* Host = nullptr;

  // ---- components ----
  QToolBar* GToolBarCombos = nullptr;
  QComboBox* GCBoxA = nullptr;
  QComboBox* GCBoxB = nullptr;
  QComboBox* GCBoxC = nullptr;
  QComboBox* GCBoxD = nullptr;
  QToolBar* GToolBarCommands = nullptr;
  QWidget* GMainPanel = nullptr;
  QTabBar* GTabSet = nullptr;
  QScrollArea* GScrollBox = nullptr;
  QWidget* GScrollContent = nullptr;  // what the scroll box scrolls: the page with its frame
  TShape* GShapePageborder = nullptr;
  TShape* GShapeBottomShadow = nullptr;
  TShape* GShapeRightShadow = nullptr;
  TZVGLPaintBox* GPaintBox = nullptr;
  TShape* LocShape1 = nullptr;
  TShape* LocShape2 = nullptr;
  TShape* SelZShape = nullptr;
  // The dock panel of the Graph Settings window: the window's right dock area, empty (no width)
  // while nothing is docked in it.
  static constexpr Qt::DockWidgetArea GPanelDock = Qt::RightDockWidgetArea;
  QStatusBar* GStatusBar = nullptr;
  QLabel* GStatusPanels[3] = {};
  TZVFormPlacement* ZVFormPlacementGraphs = nullptr;

  // ---- menus and tool buttons ----
  QMenu* GMGraph = nullptr;
  QMenu* GMEdit = nullptr;
  QMenu* GMView = nullptr;
  QMenu* GMDiagram = nullptr;
  QMenu* GMWindow = nullptr;
  QAction* Export1 = nullptr;
  QAction* SaveCurrentPlotSettings1 = nullptr;
  QAction* LoadPlotSettings1 = nullptr;
  QAction* PrinterSetup1 = nullptr;
  QAction* Print1 = nullptr;
  QAction* CloseWindow1 = nullptr;
  QAction* Copy1 = nullptr;
  QAction* FitToWindow1 = nullptr;
  QAction* ActualSize1 = nullptr;
  QAction* SelectionZoom1 = nullptr;
  QAction* ZoomBack1 = nullptr;
  QAction* ResetLocation1 = nullptr;
  QAction* VDiagram1 = nullptr;
  QAction* VPoints1 = nullptr;
  QAction* VLabels1 = nullptr;
  QAction* Vtielines1 = nullptr;
  QAction* VLinesRegions1 = nullptr;
  QAction* PlotInfo1 = nullptr;
  QAction* GToolbar1 = nullptr;
  QAction* RotateLeft1 = nullptr;
  QAction* RotateRight1 = nullptr;
  QAction* RotateUp1 = nullptr;
  QAction* RotateDown1 = nullptr;
  QAction* SizeUp1 = nullptr;
  QAction* SizeDown1 = nullptr;
  QAction* IncreaseSeparation1 = nullptr;
  QAction* DecreaseSeparation1 = nullptr;
  QAction* Settings1 = nullptr;
  QAction* SingleTetrahedron1 = nullptr;
  QAction* StereoPair1 = nullptr;
  QAction* TriangularPlot1 = nullptr;
  QMenu* GPopupMenu = nullptr;
  QAction* PUGotoSelected = nullptr;
  QAction* PUCopy = nullptr;
  QAction* PUSettings = nullptr;
  QMenu* PUView = nullptr;
  QAction* PUViewDiagram = nullptr;
  QAction* PUViewPoints = nullptr;
  QAction* PUViewLabels = nullptr;
  QAction* PUViewTieLines = nullptr;
  QAction* PUResetLocation1 = nullptr;
  QAction* GTBExport = nullptr;
  QAction* GTBPrint = nullptr;
  QAction* GTBCopy = nullptr;
  QAction* GTBActualSize = nullptr;
  QAction* GTBFitToWindow = nullptr;
  QAction* GTBSelZoom = nullptr;
  QAction* GTBZoomBack = nullptr;
  QAction* GTBResetLocation = nullptr;
  QAction* GTBButtonDiagram = nullptr;
  QAction* GTBButtonPoints = nullptr;
  QAction* GTBButtonLabels = nullptr;
  QAction* GTBButtonTies = nullptr;
  QAction* GTButtonRegions = nullptr;
  QAction* GTButtonRotateLeft = nullptr;
  QAction* GTButtonRotateRight = nullptr;
  QAction* GTButtonRotateUp = nullptr;
  QAction* GTButtonRotateDown = nullptr;
  QAction* GTBButtonEnlarge = nullptr;
  QAction* GTBButtonReduce = nullptr;
  QAction* GTButtonPlotInfo = nullptr;
  QAction* GTBButtonSettings = nullptr;

  // ---- page geometry and zoom ----
  // 0 printer usable, 1 printer access failure, 2 no printer installed; the last two leave an A4
  // landscape page at 300 dpi.
  uint8_t ReadPrinterMetrics();
  void SetTargetSize(TPageTarget Target);
  void UpdatePageMetrics(TPageTarget Target);
  void LayoutPage();
  void SetSelectionZoomMode(bool On);
  void FitToWindow1Click(QObject* Sender);
  void ActualSize1Click(QObject* Sender);
  void SelectionZoom1Click(QObject* Sender);
  void ZoomBack1Click(QObject* Sender);
  void ZoomToRect(const TRect& R);
  void ResetLocation1Click(QObject* Sender);
  void GScrollBoxResize(QObject* Sender);

  // ---- print, clipboard copy and export ----
  // Reads the printer metrics and tells the user about a missing or inaccessible printer; true when
  // a print can start.
  bool CheckPrinter();
  void Print1Click(QObject* Sender);
  void PrinterSetup1Click(QObject* Sender);
  void Copy1Click(QObject* Sender);
  void Export1Click(QObject* Sender);
  // Each paints the page into one clipboard format of Data, the clipboard content being assembled.
  void CopyBitmapToClipboard(QMimeData* Data);
  void CopyMetafileToClipboard(QMimeData* Data);
  // An EMF file, or a placeable WMF file when the extension is ".wmf".
  void ExportMetafile(const QString& FileName);
  // A BMP file for ".bmp", a TIFF file for any other extension.
  void ExportBitmap(const QString& FileName);
  // The creator text of exported metafiles.
  static QString MetafileCreatorText();

  // ---- settings storage ----
  // The [VX_Graphs] section of the settings file: read while the window is created, written while
  // it is destroyed.
  void ReadGraphSection();
  void WriteGraphSection();
  void SaveCurrentPlotSettings1Click(QObject* Sender);
  void LoadPlotSettings1Click(QObject* Sender);
  // The keys of a plot-settings file, written into or read from Ini.
  void WritePlotSettings(TIniFile& Ini);
  void ReadPlotSettings(const TIniFile& Ini);

  // ---- commands ----
  void UpdateMenuStates(QMenu* Menu);
  void UpdateToolbar();
  void GPopupMenuPopup(QObject* Sender);
  void VDiagram1Click(QObject* Sender);
  void VPoints1Click(QObject* Sender);
  void VLabels1Click(QObject* Sender);
  void VTielines1Click(QObject* Sender);
  void VLinesRegions1Click(QObject* Sender);
  void SingleTetrahedron1Click(QObject* Sender);
  void StereoPair1Click(QObject* Sender);
  void TriangularPlot1Click(QObject* Sender);
  void SettingsClick(QObject* Sender);
  void PlotInfo1Click(QObject* Sender);
  // The point-label font (the paint box's) and the apex-label font (the scroll box's).
  void SetLabelFont(const TFont& Font);
  void SetApexFont(const TFont& Font);
  void ViewMenuSizeItemsClick(QObject* Sender);
  void GTBButtonEnlargeClick(QObject* Sender);
  void GTBButtonReduceClick(QObject* Sender);
  void RotatePlotClick(QObject* Sender);
  void CloseWindow1Click(QObject* Sender);
  void GToolbar1Click(QObject* Sender);
  void PUGotoSelectedClick(QObject* Sender);
  void GTabSetChange(QObject* Sender, int NewTab, bool& AllowChange);
  void SetPlotPage(uint8_t Page);

  // ---- mouse and point selection ----
  void GPaintBoxMouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void GPaintBoxMouseMove(QObject* Sender, TShiftState Shift, int X, int Y);
  void GPaintBoxMouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void GPaintBoxContextPopup(QObject* Sender, TPoint MousePos, bool& Handled);
  bool HitTest(const TPoint& P);
  static double PointDistance(const TPoint& P, const TPoint& Q);
  bool IsCasePlotted(int Row) const;
  void SelectCase(int Row);
  void HideSelectionMarks();

  // ---- linking and plot data ----
  void Connect();
  void Disconnect(bool ClearChoices);
  bool AllocRows(int RowCount, bool Reload);
  void UpdateTaggedFlags();
  void FreePlotArrays();
  void ClearVariableChoices();
  void RebuildVariableLists(bool Reload);
  void AutoAssignVariables();
  void RenameVariable(int Col, bool Repaint);
  void ColumnsChanged(int FirstCol, int LastCol);
  void ReloadAll();
  void RepaintPlot();
  void LoadApexColumn(QChar Apex, int Col);
  void LoadStyleColumn(uint8_t Kind, int Col);
  void UpdatePlotState();
  void ComputeTriCoords();
  void ComputeTetCoords();
  T2DPoint BaryToTri(double A, double B) const;
  T3DPoint BaryToTet(double A, double B, double C) const;

  // The apex choosers' change handler.
  void GCBoxChange(QObject* Sender);
  // The apex chooser 0..3 (A..D) and the style chooser of kind 0..5 on the settings window.
  QComboBox* ApexChooser(int Index) const;
  QComboBox* StyleChooser(int Kind) const;

  // The last warnings log (kept after it was written) and where it is written: a per-user file,
  // since the program folder may be read-only.
  const QStringList& WarningsLog() const { return FLastWarningsLog; }
  static QString WarningsLogFileName();

  // ---- projection and paint pass ----
  // Describes the output target the next paint draws on: page size in pixels, pixels per tenth of
  // a millimetre and the page scale (fonts, pens, gaps). Sets the base sizes from the width.
  void SetPageMetrics(int PageWidth, int PageHeight, double PagePxPerTenthMM, double PageScale);
  // The paint pass of every output: the paint box's paint handler (Sender the paint box), and the
  // outputs' targets, a bitmap or a canvas itself (the printer's, or the metafile canvas of copy
  // and export). Any other object draws nothing.
  using TPaintSender = std::variant<QObject*, TBitmap*, TCanvas*>;
  void GPaintGraph(TPaintSender Sender);
  // The whole page onto Canvas; messages and the selection only when Target is the screen.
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

  // Point selection: switched off by every reload; the marks follow with the window's commands.
  void SetPointSelected(bool Value);
  void PlaceSelectionMarks();

  // ---- plot data ----
  std::array<std::optional<TFloatArray>, 4> FApexValues;
  std::vector<uint8_t> FCaseTagged;
  T2DSafePointArray FTriPoints;
  T3DPointArray FTetCoords;
  T3DSafePointArray FTetPoints;
  TFloatArray FDepths;
  TIntegerArray FDepthOrder;
  std::optional<TSymbolArray> FSymbolShapes;
  std::optional<TColorArray> FSymbolColors;
  std::optional<TIntegerArray> FSymbolSizes;
  std::vector<THitEntry> FHitList;
  TCaseKeyList FTieSets;
  TCaseKeyList FLineSets;

  uint8_t FPlotState = 0;
  uint8_t FPlotPage = 0;
  int FRowCount = 0;
  bool FHasLabelVar = false;
  bool FHasTieVar = false;
  bool FHasLineVar = false;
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
  // Set by every change of the data or the view; cleared only by a projection. Moving the page
  // (panning) must leave it alone: a page switch may follow before the next tetrahedral view.
  bool FReproject = true;
  bool FVarInset = false;

  // ---- projection and page ----
  std::array<T3DPoint, 8> FApexPoints;
  std::array<T2DPoint, 3> FTriVertex;
  double FZRot = 0;
  double FXRot = 0;
  double FStereoRot = 0;
  double FEyeDistance = 6;
  double FBaseSize = 0;
  double FScale = 1;
  double FSeparationBase = 0;
  double FStereoSFactor = 1;
  double FTriSide = 0;
  double FTriSideFactor = 1.5;
  int FPageWidth = 0;
  int FPageHeight = 0;
  double FPageCentre[2] = {0.5, 0.5};
  double FPageScale = 1;
  double FPagePxPerTenthMM = 96.0 / 254.0;
  TPoint FPlotOrigin;
  int FStereoHalfSep = 0;
  bool FDrawingRightView = false;
  int FCasesPlotted = 0;
  int FHitCount = 0;
  int FDiagramPenWidth = 7;
  TColor FDiagramColor = clGray;
  bool FShowApexLabels = true;
  bool FViewDiagram = true;
  bool FViewPoints = true;
  bool FViewLabels = true;
  bool FViewTieLines = true;
  bool FViewRegions = true;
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
  TTickMarkArray FTicksAB;
  TTickMarkArray FTicksBC;
  TTickMarkArray FTicksCA;

  // ---- page geometry and zoom ----
  int FPrinterPageWidth = 3508;
  int FPrinterPageHeight = 2480;
  int FPrinterDPI = 300;
  double FPrinterPxPerTenthMM = 300.0 / 254.0;
  double FPageAspect = 3508.0 / 2480.0;
  int FPagePPI = 96;
  int FScreenPPI = 96;  // the screen's pixels per inch
  uint8_t FZoomStyle = 0;  // 0 fit to window, 1 actual size, 2 zoomed
  double FZoom = 1.0;
  double FScrollFraction[2] = {0, 0};
  std::vector<TZoomInf> FZoomHistory;
  bool FSelectionZoomMode = false;
  int FVScrollWidth = 0;
  int FDefaultBMPWidth = 800;
  int FDefaultBMPHeight = 566;
  bool FUseDisplayBMPSize = true;

  // ---- commands and mouse ----
  double FZRotStep = 0;
  double FXRotStep = 0;
  double FScaleStep = 0.05;
  double FStereoSFactorStep = 0.05;
  TPoint FMousePos;
  bool FMouseDragged = false;
  bool FPanning = false;
  bool FSettingsCreated = false;
  bool FSettingsWasVisible = false;

  // ---- point selection ----
  bool FPointSelected = false;
  THitEntry FSelPoint;
  TPoint FSelPoint2;
  bool FSelPointDrawn = false;
  int FSelSymbolHalf = 0;

 protected:
  void closeEvent(QCloseEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void hideEvent(QHideEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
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
  int ApexIndexOfChooser(QObject* Sender) const;
  void SetChooserIndex(QComboBox* Box, int Index);
  void SetStyleButtons(int Kind, bool FromVariable);
  bool ReadStyleArrays(int Kind, int Col);
  void NotEnoughMemory();
  void AddWarning(int Row, const char* Text);
  void SaveWarningsLog();
  long double ScaledValue(int Apex, double Value) const;

  void CreateCommands();
  QString DataFileName() const;
  void FormHide(QObject* Sender);
  void FormShow(QObject* Sender);
  int ActualPageWidth() const;
  void StoreScrollFractions();
  void SetScreenCursor(Qt::CursorShape Shape, bool Default);
  bool PlotDrawable() const;
  bool ResetLocationEnabled() const;

  bool FScreenCursorSet = false;
  bool FLogCollecting = false;
  QStringList FWarningsLog;
  QStringList FLastWarningsLog;
  // Rows whose projection in the current view is unusable, with the flag they lost: 1 Plottable,
  // 2 Negative.
  std::vector<uint8_t> FProjectionFailed;
};

extern TVX_Graphs* VX_Graphs;
