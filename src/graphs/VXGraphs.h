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
#include "graphs/PageGeometry.h"
#include "graphs/VXPlotEngine.h"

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

class TZVFormPlacement;

// The data window's grid as the plot engine reads it; follows the grid the window is linked to.
class TGridPlotSheet : public IPlotSheet {
 public:
  explicit TGridPlotSheet(TZVDataSheet* const& ASheet) : Sheet(ASheet) {}
  bool Available() const override;
  int RowCount() const override;
  int ColCount() const override;
  QString Cells(int Col, int Row) const override;
  bool GetNumber(int Col, int Row, double& Value) const override;
  QString GetColName(int Col) const override;
  bool IsRowTagged(int Row) const override;
  bool IsColTagged(int Col) const override;
  std::vector<int> TaggedCols() const override;
  int TaggedRowCount() const override;

 private:
  TZVDataSheet* const& Sheet;
};

// The window over the plot engine: it owns the widgets and the engine, feeds the engine from the
// data sheet and the choosers when they change, and forwards.
class TVX_Graphs : public QMainWindow {
  Q_OBJECT

 public:
  explicit TVX_Graphs(QWidget* AOwner = nullptr);
  ~TVX_Graphs() override;

  // The plot engine: plot data, settings, geometry and the paint pass.
  TPlotEngine& Engine() { return FEngine; }
  const TPlotEngine& Engine() const { return FEngine; }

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
  void SetPlotPage(TPlotPage Page);

  // ---- mouse and point selection ----
  void GPaintBoxMouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void GPaintBoxMouseMove(QObject* Sender, TShiftState Shift, int X, int Y);
  void GPaintBoxMouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void GPaintBoxContextPopup(QObject* Sender, TPoint MousePos, bool& Handled);
  void SelectCase(int Row);
  void HideSelectionMarks();
  bool HitTest(const TPoint& P) { return FEngine.HitTest(P); }
  bool IsCasePlotted(int Row) const { return FEngine.IsCasePlotted(Row); }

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
  // The paint pass of every output: the paint box's paint handler (Sender the paint box), and the
  // outputs' targets, a bitmap or a canvas itself (the printer's, or the metafile canvas of copy
  // and export). Any other object draws nothing.
  using TPaintSender = std::variant<QObject*, TBitmap*, TCanvas*>;
  void GPaintGraph(TPaintSender Sender);
  // The engine's page onto Canvas; the selection marks follow on the screen. Reads no widget: the
  // engine holds the choosers' state from their last change.
  void PaintPage(TCanvas& Canvas, TPageTarget Target);
  // The choosers' apex names and columns and the style and label columns into the engine; called
  // whenever a chooser changes.
  void StoreChoices();

  // Point selection: switched off by every reload; the marks follow with the window's commands.
  void SetPointSelected(bool Value);
  void PlaceSelectionMarks();

  // ---- page geometry and zoom ----
  // The printer page the plot page stands for, in printer pixels, and the screen zoom.
  int PrinterPageWidth() const { return FPrinterPageWidth; }
  int PrinterPageHeight() const { return FPrinterPageHeight; }
  double PrinterPxPerTenthMM() const { return FPrinterPxPerTenthMM; }
  double PageAspect() const { return FPageAspect; }
  double Zoom() const { return FZoom; }

  // ---- the Graph Settings window ----
  // Floating, it tells whether it is to show with this window.
  bool SettingsWasVisible() const { return FSettingsWasVisible; }
  void SetSettingsWasVisible(bool Value) { FSettingsWasVisible = Value; }
  // Status panel 0: whether negative points are plotted.
  void ShowNegPointsStatus();

 protected:
  void closeEvent(QCloseEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void hideEvent(QHideEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  friend struct TGraphsProbe;  // tests that set up a state no command leads to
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

  // ---- commands and mouse ----
  double FZRotStep = 0;
  double FXRotStep = 0;
  double FScaleStep = 0.05;
  double FStereoSFactorStep = 0.05;
  TPoint FMousePos;
  bool FMouseDragged = false;
  bool FPanning = false;
  bool FSettingsWasVisible = false;

  int ApexIndexOfChooser(QObject* Sender) const;
  void SetChooserIndex(QComboBox* Box, int Index);
  void NotEnoughMemory();
  // The tool bars' pictures as large as their rows leave room for (16 down to 12 pixels), then the
  // apex choosers narrower, so that no command goes to a bar's overflow in a narrow window.
  void FitToolBarPictures();
  void SetToolBarSizes(int PictureSize, int ChooserWidth);
  bool ToolBarsFit(int Width) const;
  // The window's least width: its tool bars at their smallest, and a page that holds its message.
  void FitMinimumSize();
  void SaveWarningsLog(const QStringList& Log);

  void CreateCommands();
  // What the page shows now (the engine's settings and view, the zoom): the window's commands are
  // compared by it before and after, so it takes no memory.
  qint64 PageState() const;
  QString DataFileName() const;
  void FormHide(QObject* Sender);
  void FormShow(QObject* Sender);
  void StoreScrollFractions();
  void SetScreenCursor(Qt::CursorShape Shape, bool Default);
  bool PlotDrawable() const;
  bool ResetLocationEnabled() const;
  // The view switches that can be used: the points and what hangs on them need a plot state.
  struct TViewSwitches {
    bool Points;
    bool Labels;
    bool TieLines;
    bool Regions;
  };
  TViewSwitches ViewSwitchesEnabled() const;
  // The triangle has no rotation.
  bool RotationEnabled() const;

  bool FScreenCursorSet = false;
  QStringList FLastWarningsLog;
  TPlotEngine FEngine;
  // The engine reads the data sheet through this.
  TGridPlotSheet FSheetAdapter{ZVDataSheet1};
  // What the page of the current target is measured from.
  TPageSizeInputs PageSizeInputs() const;
};

extern TVX_Graphs* VX_Graphs;
