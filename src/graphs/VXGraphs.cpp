/*
 * Hosts the graph window: four apex choosers on a toolbar, a scrolled paint box holding the page
 * with its border and shadows, page tabs and a status bar. The plot engine behind them does the
 * computing and painting. StoreChoices copies every chooser change into the engine, and the engine
 * reads columns through FSheetAdapter. The engine's OnChange asks the window to recompute or only
 * repaint. Connect sizes the engine's rows for the data sheet and fills the choosers; Disconnect
 * hides the window and frees the rows. The style choosers live in the Graph Settings window
 * reached through VX_Settings and count as absent when it does not exist.
 */
#include "graphs/VXGraphs.h"

#include "components/ProgramPlacements.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolBar>
#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <numeric>
#include <span>

#include "components/ZVDataSheet.h"
#include "components/ZVGLPaintBox.h"
#include "graphs/VXStringConst.h"
#include "graphs/Vxsett.h"
#include "matrix/VXMatrix.h"
#include "platform/Bitmap.h"
#include "platform/AppPaths.h"
#include "platform/Commands.h"
#include "platform/FormFont.h"
#include "platform/MathUtil.h"
#include "platform/Shape.h"
#include "platform/SysUtils.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "platform/WaitCursor.h"

TVX_Graphs* VX_Graphs = nullptr;

namespace {

const QString kNotEnoughMemory = QStringLiteral(
    "Not enough memory left for the Graph Engine.\r\n"
    "Please, try reducing the number of cases in the DataSheet and/or closing other programs.");

// The file name part of a path written with either separator.
QString FileNamePart(const QString& Path) {
  // lastIndexOf gives -1 without a separator, so a bare name comes back whole; with both kinds
  // present the later one wins.
  const qsizetype i = std::max(Path.lastIndexOf(QLatin1Char('/')), Path.lastIndexOf(QLatin1Char('\\')));
  return Path.mid(i + 1);
}

}  // namespace


TVX_Graphs::TVX_Graphs(QWidget* AOwner) : QMainWindow(AOwner) {
  setObjectName(QStringLiteral("VX_Graphs"));
  // The engine reads the sheet only through this adapter.
  FEngine.SetPlotSheet(&FSheetAdapter);
  setWindowTitle(QStringLiteral("DezavuGraphs [Disconnected]"));
  resize(587, 434);

  // The form font; the tab set below takes it too.
  const QFont formFont = FormFont();
  setFont(formFont);

  GToolBarCommands = addToolBar(QStringLiteral("GToolBarCommands"));
  GToolBarCommands->setObjectName(QStringLiteral("GToolBarCommands"));
  GToolBarCombos = addToolBar(QStringLiteral("GToolBarCombos"));
  GToolBarCombos->setObjectName(QStringLiteral("GToolBarCombos"));
  for (QToolBar* bar : {GToolBarCommands, GToolBarCombos}) {
    bar->setMovable(true);
    bar->setIconSize(QSize(16, 16));
  }
  QComboBox** boxes[4] = {&GCBoxA, &GCBoxB, &GCBoxC, &GCBoxD};
  for (int i = 0; i < 4; ++i) {
    auto* box = new QComboBox(GToolBarCombos);
    const QChar letter(QLatin1Char(static_cast<char>('A' + i)));
    box->setObjectName(QStringLiteral("GCBox") + letter);
    box->setFixedWidth(110);
    box->setMaxVisibleItems(20);
    box->addItem(QStringLiteral("(None)"));
    box->setCurrentIndex(0);
    box->setToolTip(QStringLiteral("Apex ") + letter);
    box->setStatusTip(QStringLiteral("Variable to plot in apex ") + letter + QLatin1Char('.'));
    GToolBarCombos->addWidget(box);
    // Only the user's choice acts; code that sets a chooser loads the column itself. Whatever moves
    // a chooser tells the engine at once: the paint pass reads no widget.
    connect(box, &QComboBox::activated, this, [this, box](int) { GCBoxChange(box); });
    connect(box, &QComboBox::currentIndexChanged, this, [this] { StoreChoices(); });
    *boxes[i] = box;
  }

  GMainPanel = new QWidget(this);
  GMainPanel->setObjectName(QStringLiteral("GMainPanel"));
  auto* outer = new QHBoxLayout(GMainPanel);
  outer->setContentsMargins(1, 1, 1, 1);
  outer->setSpacing(0);
  auto* column = new QVBoxLayout;
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  outer->addLayout(column, 1);

  GScrollBox = new QScrollArea(GMainPanel);
  GScrollBox->setObjectName(QStringLiteral("GScrollBox"));
  GScrollBox->setWidgetResizable(false);
  GScrollBox->setMinimumSize(100, 50);
  GScrollBox->setBackgroundRole(QPalette::Dark);  // the application work space
  GScrollContent = new QWidget;
  GScrollContent->setObjectName(QStringLiteral("GScrollContent"));
  GShapePageborder = new TShape(GScrollContent);
  GShapePageborder->Pen.Color = clGray;
  GShapePageborder->Brush.Style = bsClear;
  GShapeBottomShadow = new TShape(GScrollContent);
  GShapeRightShadow = new TShape(GScrollContent);
  for (TShape* shadow : {GShapeBottomShadow, GShapeRightShadow}) {
    shadow->Pen.Style = psClear;
    shadow->Brush.Color = cl3DDkShadow;
  }
  GPaintBox = new TZVGLPaintBox(GScrollContent);
  GPaintBox->setObjectName(QStringLiteral("GPaintBox"));
  GPaintBox->SetColor(clWindow);
  GPaintBox->SetWantDefaultBkgrnd(true);
  GPaintBox->SetBufferedPaintCanvas(true);
  GPaintBox->SetWantArrowKeys(false);
  // The box's paint requests reach GPaintGraph with the box as sender, which paints the screen
  // target.
  GPaintBox->OnPaint = [this](QObject* Sender) { GPaintGraph(Sender); };
  GScrollBox->setWidget(GScrollContent);
  GScrollBox->installEventFilter(this);
  column->addWidget(GScrollBox, 1);

  GTabSet = new QTabBar(GMainPanel);
  GTabSet->setObjectName(QStringLiteral("GTabSet"));
  GTabSet->setShape(QTabBar::RoundedSouth);
  GTabSet->setFont(formFont);
  GTabSet->addTab(QStringLiteral(" Tetrahedral "));
  GTabSet->addTab(QStringLiteral(" Stereo Tetrahedral "));
  GTabSet->addTab(QStringLiteral(" Triangular "));
  // Every page tab stays in view: none goes behind a tab scroller.
  GTabSet->setUsesScrollButtons(false);
  GTabSet->setElideMode(Qt::ElideNone);
  column->addWidget(GTabSet, 0, Qt::AlignLeft);

  setCentralWidget(GMainPanel);

  GStatusBar = new QStatusBar(this);
  GStatusBar->setObjectName(QStringLiteral("GStatusBar"));
  for (int i = 0; i < 3; ++i) {
    GStatusPanels[i] = new QLabel(GStatusBar);
    // The first two panels are 70 pixels wide and centred; the third takes the spare width through
    // its stretch of 1.
    if (i < 2) {
      GStatusPanels[i]->setFixedWidth(70);
      GStatusPanels[i]->setAlignment(Qt::AlignCenter);
    } else {
      GStatusPanels[i]->setMinimumWidth(50);
    }
    GStatusBar->addWidget(GStatusPanels[i], i == 2 ? 1 : 0);
  }
  setStatusBar(GStatusBar);

  // The selection marks invert what lies beneath them; the rubber band is dotted.
  LocShape1 = new TShape(GPaintBox);
  LocShape2 = new TShape(GPaintBox);
  for (TShape* mark : {LocShape1, LocShape2}) {
    mark->Brush.Style = bsClear;
    mark->Pen.Width = 3;
    mark->Pen.Color = 0xFF7F7F;
    mark->PenMode = pmNotMask;
    mark->hide();
  }
  SelZShape = new TShape(GPaintBox);
  SelZShape->Brush.Style = bsClear;
  SelZShape->Pen.Style = psDot;
  SelZShape->Pen.Color = 0xFF7F7F;
  SelZShape->hide();

  GPaintBox->move(4, 4);
  // The page starts centred, unzoomed and scrolled to its top-left corner.
  FEngine.SetPageCentre(0.5, 0.5);
  FZoom = 1.0;
  FScrollFraction[0] = FScrollFraction[1] = 0;

  FEngine.SetRotation(DegToRad(21), DegToRad(-54));
  FZRotStep = DegToRad(2);
  FXRotStep = DegToRad(2);
  FEngine.SetStereoRot(DegToRad(5));

  FVScrollWidth = GScrollBox->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    FScreenPPI = std::max(1, RoundInt(screen->logicalDotsPerInchX()));
  FScaleStep = 0.05;
  FStereoSFactorStep = 0.05;

  // Each font starts from the engine's own and changes only its name, size and colour.
  TFont apexFont = FEngine.Settings().FApexFont;
  apexFont.Name = QStringLiteral("Arial");
  apexFont.SetSize(14);
  apexFont.Color = clGray;
  FEngine.SetApexFont(apexFont);
  TFont labelFont = FEngine.Settings().FLabelFont;
  labelFont.Name = QStringLiteral("Times New Roman");
  labelFont.SetSize(10);
  labelFont.Color = clGray;
  FEngine.SetLabelFont(labelFont);

  // The placement names the settings file and section; it restores the window's place last.
  ZVFormPlacementGraphs = CreateProgramPlacement(this, ppGraphs);
  ReadGraphSection();

  ReadPrinterMetrics();

  FEngine.BuildTickTables();

  FEngine.SetPlotPage(static_cast<TPlotPage>(std::max(0, GTabSet->currentIndex())));
  // The engine says what a change of its settings or view needs; the window does it.
  FEngine.OnChange = [this](unsigned Changes) {
    // UpdatePlotState ends in a repaint, so a recompute never needs a second repaint.
    if (Changes & pcRecompute)
      UpdatePlotState();
    else if (Changes & pcRepaint)
      RepaintPlot();
  };
  CreateCommands();

  FitMinimumSize();
  // Until the scroll box first reports its size, the page is laid out for the current style.
  LayoutPage();

  ZVFormPlacementGraphs->Loaded();
}

TVX_Graphs::~TVX_Graphs() {
  WriteGraphSection();
  if (VX_Graphs == this) VX_Graphs = nullptr;
  // A Graph Settings window outliving this one, or going with it as a dock, serves no window now.
  if (VX_Settings && VX_Settings->Graphs() == this) VX_Settings->SetGraphs(nullptr);
  // Settings windows parented here are detached too, whether or not VX_Settings names them.
  for (TVX_Settings* s : findChildren<TVX_Settings*>())
    if (s->Graphs() == this) s->SetGraphs(nullptr);
}

void TVX_Graphs::closeEvent(QCloseEvent* Event) {
  // Closing unlinks but keeps the chooser lists, so a later Connect keeps the choices.
  Disconnect(false);
  Event->accept();
}

QComboBox* TVX_Graphs::ApexChooser(int Index) const {
  switch (Index) {
    case 0: return GCBoxA;
    case 1: return GCBoxB;
    case 2: return GCBoxC;
    case 3: return GCBoxD;
    // Any index outside 0 to 3 gives null.
    default: return nullptr;
  }
}

QComboBox* TVX_Graphs::StyleChooser(int Kind) const {
  // With no Graph Settings window, every style kind gives null.
  if (!VX_Settings) return nullptr;
  switch (Kind) {
    case 0: return VX_Settings->SCBSymbolShapeVar;
    case 1: return VX_Settings->SCBSymbolColorVar;
    case 2: return VX_Settings->SCBSymbolSizeVar;
    case 3: return VX_Settings->SCBoxLabelVar;
    case 4: return VX_Settings->SCBTielinVar;
    case 5: return VX_Settings->SCBLinRegVar;
    default: return nullptr;
  }
}

int TVX_Graphs::ApexIndexOfChooser(QObject* Sender) const {
  for (int i = 0; i < 4; ++i)
    if (ApexChooser(i) == Sender) return i;
  return -1;
}

void TVX_Graphs::SetChooserIndex(QComboBox* Box, int Index) {
  if (!Box) return;
  {
    // The blocker keeps currentIndexChanged and any other handler of the box quiet; StoreChoices
    // then runs once by hand.
    const QSignalBlocker block(Box);
    Box->setCurrentIndex(Index);
  }
  StoreChoices();
}

void TVX_Graphs::GCBoxChange(QObject* Sender) {
  // Only the four apex choosers are handled; any other sender is ignored.
  const int i = ApexIndexOfChooser(Sender);
  if (i < 0) return;
  TWaitCursor wait;
  // The engine learns the choice before the column is read and the plot recomputed.
  StoreChoices();
  LoadApexColumn(QLatin1Char(static_cast<char>('A' + i)), ApexChooser(i)->currentIndex());
  UpdatePlotState();
  if (Host && ZVDataSheet1) {
    // The sheet's header row (column markers) or header column (row markers) is repainted after
    // the change.
    if (Host->ColMarkers()) ZVDataSheet1->InvalidateRow(0);
    if (Host->RowMarkers()) ZVDataSheet1->InvalidateCol(0);
  }
}

void TVX_Graphs::NotEnoughMemory() { UiServices().MessageDlg(kNotEnoughMemory, mtError, mbOKOnly, 0); }

void TVX_Graphs::RepaintPlot() {
  if (GPaintBox) GPaintBox->repaint();
}

// ---------------------------------------------------------------------------------------------
// Linking

void TVX_Graphs::Connect() {
  if (!ZVDataSheet1) return;
  TWaitCursor wait;
  // On failure, AllocRows has already reported it and disconnected.
  if (!AllocRows(ZVDataSheet1->RowCount(), false)) return;
  // A box holding only "(None)" has never been filled, so variables are assigned automatically
  // only on the first connection.
  if (GCBoxA->count() < 2) {
    RebuildVariableLists(true);
    AutoAssignVariables();
  } else {
    RebuildVariableLists(true);
  }
  setWindowTitle(QStringLiteral("DezavuGraphs [Connected to ") + FileNamePart(Host ? Host->FileName() : QString()) +
                 QLatin1Char(']'));
  show();
  if (Host) Host->SetGraphsLinked(true);
}

void TVX_Graphs::Disconnect(bool ClearChoices) {
  hide();
  // The selection is dropped before the rows it refers to are freed.
  SetPointSelected(false);
  FreePlotArrays();
  if (ClearChoices) ClearVariableChoices();
  if (Host) Host->SetGraphsLinked(false);
}

bool TVX_Graphs::AllocRows(int RowCount, bool Reload) {
  const size_t n = static_cast<size_t>(std::max(RowCount, 0));
  try {
    FEngine.ResizeRows(static_cast<int>(n));
  } catch (const std::bad_alloc&) {
    NotEnoughMemory();
    Disconnect(false);
    return false;
  }
  UpdateTaggedFlags();
  if (Reload) ReloadAll();
  return true;
}

void TVX_Graphs::UpdateTaggedFlags() { FEngine.ReadTaggedFlags(); }

void TVX_Graphs::FreePlotArrays() { FEngine.FreeRows(); }

void TVX_Graphs::ClearVariableChoices() {
  // Ten choosers: i from 0 to 3 are apexes A to D and 4 to 9 are the six style kinds, so i = 5 is
  // style kind 1.
  for (int i = 0; i < 10; ++i) {
    QComboBox* box = i < 4 ? ApexChooser(i) : StyleChooser(i - 4);
    if (!box) continue;
    const QSignalBlocker block(box);
    box->setCurrentIndex(0);
    // Item 0 stays and is selected; removal runs backwards so the indexes still to remove do not
    // shift.
    for (int k = box->count() - 1; k >= 1; --k) box->removeItem(k);
  }
  StoreChoices();
}

// ---------------------------------------------------------------------------------------------
// Variable lists

void TVX_Graphs::RebuildVariableLists(bool Reload) {
  if (!ZVDataSheet1) return;
  const QStringList items = PlotVariableItems(FSheetAdapter);
  // Each choice follows its variable by name: a moved column keeps its choosers, a deleted one
  // loses them.
  auto rebuild = [&items](QComboBox* box) {
    // The text, not the index, is remembered, so a moved column is found again at its new index.
    const QString chosen = box->currentText();
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(items);
    const int k = FindPlotVariable(items, chosen);
    // A vanished variable leaves the box on item 0, and the lambda returns false.
    box->setCurrentIndex(k >= 0 ? k : 0);
    return k >= 0;
  };
  bool apexDropped = false;
  for (int i = 0; i < 4; ++i) {
    if (!rebuild(ApexChooser(i))) {
      // Column 0 is loaded into a dropped apex so the engine no longer plots the old data.
      LoadApexColumn(QLatin1Char(static_cast<char>('A' + i)), 0);
      apexDropped = true;
    }
  }
  bool styleDropped = false;
  for (int k = 0; k < kStyleKinds; ++k) {
    QComboBox* box = StyleChooser(k);
    if (box && !rebuild(box)) {
      LoadStyleColumn(static_cast<uint8_t>(k), 0);
      styleDropped = true;
    }
  }
  StoreChoices();
  // ReloadAll reads every column anyway; otherwise a dropped apex needs a recompute and a dropped
  // style only a repaint.
  if (Reload) {
    ReloadAll();
  } else {
    if (apexDropped) UpdatePlotState();
    if (styleDropped) RepaintPlot();
  }
}

void TVX_Graphs::AutoAssignVariables() {
  if (!ZVDataSheet1) return;
  const TPlotVariableChoice choice = AutoAssignedPlotVariables(FSheetAdapter);
  for (int i = 0; i < 4; ++i) {
    // A negative index means no variable was found for that apex.
    if (choice.Apex[i] < 0) continue;
    SetChooserIndex(ApexChooser(i), choice.Apex[i]);
    LoadApexColumn(QLatin1Char(static_cast<char>('A' + i)), choice.Apex[i]);
  }
  for (int k = 0; k < kStyleKinds; ++k) {
    if (choice.Style[k] < 0) continue;
    SetChooserIndex(StyleChooser(k), choice.Style[k]);
    LoadStyleColumn(static_cast<uint8_t>(k), choice.Style[k]);
  }
  // One recompute after all columns are read, not one per chooser.
  UpdatePlotState();
}

void TVX_Graphs::RenameVariable(int Col, bool Repaint) {
  if (!ZVDataSheet1) return;
  const QString name = ZVDataSheet1->GetColName(Col);
  for (int i = 0; i < 10; ++i) {
    QComboBox* box = i < 4 ? ApexChooser(i) : StyleChooser(i - 4);
    // Item Col is taken as sheet column Col; boxes too short for it, and a missing settings
    // window, are skipped.
    if (!box || Col < 0 || Col >= box->count()) continue;
    const QSignalBlocker block(box);
    const int chosen = box->currentIndex();
    box->setItemText(Col, name);
    // The selection is restored with signals blocked, so renaming loads nothing.
    box->setCurrentIndex(chosen);
  }
  StoreChoices();
  if (Repaint) RepaintPlot();
}

void TVX_Graphs::ColumnsChanged(int FirstCol, int LastCol) {
  TWaitCursor wait;
  StoreChoices();
  // The result has one bit per choice that lies in the column range: bits 0 to 3 for apexes A to
  // D, bits 4 and up for style kinds. For example, 0x12 reloads apex B and style kind 0.
  const unsigned hit = FEngine.ChoicesInColumns(FirstCol, LastCol);
  const bool apexChanged = (hit & 0xFu) != 0;
  const bool styleChanged = (hit >> 4) != 0;
  for (int i = 0; i < 4; ++i)
    if (hit & (1u << i)) LoadApexColumn(QLatin1Char(static_cast<char>('A' + i)), FEngine.ApexCols()[i]);
  for (int k = 0; k < kStyleKinds; ++k)
    if (hit & (1u << (4 + k))) LoadStyleColumn(static_cast<uint8_t>(k), FEngine.StyleCols()[k]);
  // A selected point may rest on the old values, so it is dropped.
  if (apexChanged || styleChanged) SetPointSelected(false);
  if (apexChanged) {
    UpdatePlotState();
    if (Host && Host->RowMarkers() && ZVDataSheet1) ZVDataSheet1->InvalidateCol(0);
  } else if (styleChanged) {
    RepaintPlot();
  }
}

void TVX_Graphs::ReloadAll() {
  TWaitCursor wait;
  SetPointSelected(false);
  // Each column comes from its chooser's current index; without a settings window, styles read
  // column 0.
  for (int i = 0; i < 4; ++i) LoadApexColumn(QLatin1Char(static_cast<char>('A' + i)), ApexChooser(i)->currentIndex());
  for (int k = 0; k < 6; ++k) {
    QComboBox* box = StyleChooser(k);
    LoadStyleColumn(static_cast<uint8_t>(k), box ? box->currentIndex() : 0);
  }
  UpdatePlotState();
  if (ZVDataSheet1) ZVDataSheet1->InvalidateCol(0);
}

// ---------------------------------------------------------------------------------------------
// Loading columns

void TVX_Graphs::LoadApexColumn(QChar Apex, int Col) {
  const int i = Apex.unicode() - 'A';
  // Only the letters 'A' to 'D' are loaded; any other letter is ignored.
  if (i < 0 || i > 3) return;
  try {
    FEngine.ReadApexColumn(i, Col);
  } catch (const std::bad_alloc&) {
    NotEnoughMemory();
    // On failure the apex falls back to item 0, and the chooser is moved there silently.
    SetChooserIndex(ApexChooser(i), 0);
    FEngine.ReadApexColumn(i, 0);
  }
}

void TVX_Graphs::LoadStyleColumn(uint8_t Kind, int Col) {
  // The engine gets the current choices before the read.
  StoreChoices();
  try {
    FEngine.ReadStyleColumn(Kind, Col);
  } catch (const std::bad_alloc&) {
    NotEnoughMemory();
    SetChooserIndex(StyleChooser(Kind), 0);
    // The retry reads column 0 through the same path.
    LoadStyleColumn(Kind, 0);
    return;
  }
  // The settings window shows what the engine now draws from.
  if (Kind <= skLabel && VX_Settings) VX_Settings->ShowStyleSource(Kind);
}

// ---------------------------------------------------------------------------------------------
// Plot state and barycentric coordinates

QString TVX_Graphs::WarningsLogFileName() {
  return QDir(UserDataFolder()).filePath(QStringLiteral("dezavugraphs.log"));
}


void TVX_Graphs::SaveWarningsLog(const QStringList& Log) {
  // The log is kept in memory even when writing it fails; a failed write is reported with its
  // reason.
  FLastWarningsLog = Log;
  const QString name = WarningsLogFileName();
  QDir().mkpath(QFileInfo(name).absolutePath());
  QString error;
  if (!WriteTextLines(name, Log, &error))
    ShowFileWriteError(name, error);
}

void TVX_Graphs::UpdatePlotState() {
  FEngine.ComputePlotState();

  // Coordinates are computed only in the triangular and tetrahedral states; every other state is
  // only repainted.
  if (FEngine.PlotState() == psTriangular || FEngine.PlotState() == psTetrahedral) {
    if (FEngine.Settings().FLogWarnings) FEngine.StartWarningsLog(Host ? Host->FileName() : QString());
    // The log is saved and the cursor restored also when a computation fails.
    const TWaitCursor wait;
    // Destroyed before the wait cursor declared above it, so the log is written while the wait
    // cursor still shows.
    const TAtScopeEnd saveLog([this] {
      if (const std::optional<QStringList> log = FEngine.TakeWarningsLog()) SaveWarningsLog(*log);
    });
    FEngine.ComputeCoords();
  }
  RepaintPlot();
}

void TVX_Graphs::GPaintGraph(TPaintSender Sender) {
  // The sender picks the target: the paint box paints the screen page, a bitmap its image at
  // FPagePPI, a canvas the printed page.
  if (QObject* const* object = std::get_if<QObject*>(&Sender)) {
    if (GPaintBox && *object == GPaintBox) PaintPage(GPaintBox->Canvas(), ptScreen);
  } else if (TBitmap* const* bitmap = std::get_if<TBitmap*>(&Sender)) {
    // A null or empty bitmap is not painted.
    if (!*bitmap || (*bitmap)->Empty()) return;
    QPainter painter(&(*bitmap)->Image());
    TQtCanvas canvas(painter, FPagePPI);
    PaintPage(canvas, ptBitmap);
  } else if (TCanvas* canvas = std::get<TCanvas*>(Sender)) {
    // Off the screen: no messages, no selection marks.
    PaintPage(*canvas, ptPrinter);
  }
}


void TVX_Graphs::PaintPage(TCanvas& Canvas, TPageTarget Target) {
  FEngine.PaintPage(Canvas, Target);
  if (Target != ptScreen) return;
  // A selection whose point was not drawn in this pass is dropped, so the marks never stand on
  // nothing.
  if (FEngine.PointSelected() && FEngine.SelPointDrawn())
    PlaceSelectionMarks();
  else
    SetPointSelected(false);
}

void TVX_Graphs::StoreChoices() {
  std::array<QString, 4> names;
  std::array<int, 4> cols{};
  for (int i = 0; i < 4; ++i) {
    const QComboBox* box = ApexChooser(i);
    // A missing box gives an empty name and column 0.
    names[i] = box ? box->currentText() : QString();
    cols[i] = box ? box->currentIndex() : 0;
  }
  std::array<int, kStyleKinds> styleCols{};
  for (int k = 0; k < kStyleKinds; ++k) {
    const QComboBox* box = StyleChooser(k);
    // A box with no current item reports -1, which is stored as 0.
    styleCols[k] = box ? std::max(box->currentIndex(), 0) : 0;
  }
  const QComboBox* label = StyleChooser(skLabel);
  // The label index alone is passed as it is: -1 when the settings window is absent.
  FEngine.SetChoices(names, cols, styleCols, label ? label->currentIndex() : -1);
}

// Every reader below except this one dereferences Sheet, so Available must hold before any of them
// is called.
bool TGridPlotSheet::Available() const { return Sheet != nullptr; }

int TGridPlotSheet::RowCount() const { return Sheet->RowCount(); }

int TGridPlotSheet::ColCount() const { return Sheet->ColCount(); }

QString TGridPlotSheet::Cells(int Col, int Row) const { return Sheet->Cells(Col, Row); }

bool TGridPlotSheet::GetNumber(int Col, int Row, double& Value) const { return Sheet->GetNumber(Col, Row, Value); }

QString TGridPlotSheet::GetColName(int Col) const { return Sheet->GetColName(Col); }

bool TGridPlotSheet::IsRowTagged(int Row) const { return Sheet->IsRowTagged(Row); }

bool TGridPlotSheet::IsColTagged(int Col) const { return Sheet->IsColTagged(Col); }

std::vector<int> TGridPlotSheet::TaggedCols() const {
  TDynIntegerArray cols;
  const int count = Sheet->GetTaggedCols(cols);
  // Only the reported count is kept, bounded by the array size; a negative count gives an empty
  // list.
  return std::vector<int>(cols.begin(), cols.begin() + std::clamp<qsizetype>(count, 0, cols.size()));
}

int TGridPlotSheet::TaggedRowCount() const { return Sheet->TaggedRowCount(); }
