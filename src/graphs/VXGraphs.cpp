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
#include <QRadioButton>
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
#include "platform/FormFont.h"
#include "platform/MathUtil.h"
#include "platform/Shape.h"
#include "platform/SysUtils.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"

TVX_Graphs* VX_Graphs = nullptr;

namespace {

const QString kNoSelection = QStringLiteral("(No Selection)");
const QString kNotEnoughMemory = QStringLiteral(
    "Not enough memory left for the Graph Engine.\r\n"
    "Please, try reducing the number of cases in the DataSheet and/or closing other programs.");
const QString kNoCasesTagged = QStringLiteral("- No cases are currently included for plotting (tagged) -");
const QString kNotEnoughVariables = QStringLiteral("- Not enough plot variables selected -");
// Warnings of cases whose coordinates were computed but cannot be drawn.
const char* const kOutOfRange = ": Coordinates out of range";
const char* const kBehindTheEye = ": At or behind the eye";

// Colour codes 0..14 of a colour variable, blue-green-red.
constexpr TColor kSymbolColors[15] = {0x000000, 0x0000FF, 0xFF0000, 0x008000, 0x800080,
                                      0x00FFFF, 0xFFFF00, 0x00FF00, 0xFF00FF, 0x000080,
                                      0x800000, 0x008080, 0x808000, 0xC0C0C0, 0x808080};

// Utility variable names that AutoAssignVariables gives to the style kinds 0..5.
const QString kStyleVarNames[6] = {QStringLiteral("Symbol"), QStringLiteral("Color"),  QStringLiteral("Size"),
                                   QStringLiteral("Label"),  QStringLiteral("Tielin"), QStringLiteral("LinReg")};

// Screen positions beyond this many pixels are pulled in to it, so the drawing arithmetic of far
// points (a near-zero negative sum, a point close to the eye) never overflows an integer.
constexpr long double kScreenLimit = 1 << 24;

// |round(V)| (halves to even) when V rounds into the integer range; false otherwise.
bool AbsRoundedInteger(double V, int64_t& N) {
  if (!std::isfinite(V) || std::fabs(V) > 4.0e9) return false;
  const int64_t r = Round(V);
  if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max()) return false;
  N = r < 0 ? -r : r;
  return true;
}

// The file name part of a path written with either separator.
QString FileNamePart(const QString& Path) {
  const qsizetype i = std::max(Path.lastIndexOf(QLatin1Char('/')), Path.lastIndexOf(QLatin1Char('\\')));
  return Path.mid(i + 1);
}

}  // namespace

bool TVX_Graphs::ScreenCoord(long double V, int& Out) {
  if (!std::isfinite(V)) return false;
  V = std::clamp(V, -kScreenLimit, kScreenLimit);
  Out = static_cast<int>(std::nearbyint(V));  // halves to even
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
  for (const TEntry& e : Entries) folded.push_back(e.Key.toCaseFolded());
  std::vector<int> order(Entries.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return QString::localeAwareCompare(folded[a], folded[b]) < 0; });
  m_entries.clear();
  m_entries.reserve(Entries.size());
  for (int i : order) m_entries.push_back(std::move(Entries[i]));
}

// ---------------------------------------------------------------------------------------------
// Window

TVX_Graphs::TVX_Graphs(QWidget* AOwner) : QMainWindow(AOwner) {
  setObjectName(QStringLiteral("VX_Graphs"));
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
    // Only the user's choice acts; code that sets a chooser loads the column itself.
    connect(box, &QComboBox::activated, this, [this, box](int) { GCBoxChange(box); });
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
  column->addWidget(GTabSet, 0, Qt::AlignLeft);

  setCentralWidget(GMainPanel);

  GStatusBar = new QStatusBar(this);
  GStatusBar->setObjectName(QStringLiteral("GStatusBar"));
  for (int i = 0; i < 3; ++i) {
    GStatusPanels[i] = new QLabel(GStatusBar);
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
  FPageCentre[0] = FPageCentre[1] = 0.5;
  FZoom = 1.0;
  FScrollFraction[0] = FScrollFraction[1] = 0;

  FZRot = DegToRad(21);
  FXRot = DegToRad(-54);
  FZRotStep = DegToRad(2);
  FXRotStep = DegToRad(2);
  FStereoRot = DegToRad(5);

  FVScrollWidth = GScrollBox->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    FScreenPPI = std::max(1, RoundInt(screen->logicalDotsPerInchX()));
  FScaleStep = 0.05;
  FStereoSFactorStep = 0.05;
  FTriSideFactor = 1.5;

  FApexFont.Name = QStringLiteral("Arial");
  FApexFont.SetSize(14);
  FApexFont.Color = clGray;
  FLabelFont.Name = QStringLiteral("Times New Roman");
  FLabelFont.SetSize(10);
  FLabelFont.Color = clGray;

  // The placement names the settings file and section; it restores the window's place last.
  ZVFormPlacementGraphs = CreateProgramPlacement(this, ppGraphs);
  ReadGraphSection();

  ReadPrinterMetrics();

  FApexPoints[0] = BaryToTet(1, 0, 0);
  FApexPoints[1] = BaryToTet(0, 1, 0);
  FApexPoints[2] = BaryToTet(0, 0, 1);
  FApexPoints[3] = BaryToTet(0, 0, 0);
  FTriVertex[0] = BaryToTri(1, 0);
  FTriVertex[1] = BaryToTri(0, 1);
  FTriVertex[2] = BaryToTri(0, 0);
  BuildTickTables();

  FPlotPage = static_cast<uint8_t>(std::max(0, GTabSet->currentIndex()));
  CreateCommands();

  // Until the scroll box first reports its size, the page is laid out for the current style.
  LayoutPage();

  ZVFormPlacementGraphs->Loaded();
}

TVX_Graphs::~TVX_Graphs() {
  WriteGraphSection();
  if (VX_Graphs == this) VX_Graphs = nullptr;
}

void TVX_Graphs::closeEvent(QCloseEvent* Event) {
  Disconnect(false);
  Event->accept();
}

QComboBox* TVX_Graphs::ApexChooser(int Index) const {
  switch (Index) {
    case 0: return GCBoxA;
    case 1: return GCBoxB;
    case 2: return GCBoxC;
    case 3: return GCBoxD;
    default: return nullptr;
  }
}

QComboBox* TVX_Graphs::StyleChooser(int Kind) const {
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
  const QSignalBlocker block(Box);
  Box->setCurrentIndex(Index);
}

void TVX_Graphs::GCBoxChange(QObject* Sender) {
  const int i = ApexIndexOfChooser(Sender);
  if (i < 0) return;
  LoadApexColumn(QLatin1Char(static_cast<char>('A' + i)), ApexChooser(i)->currentIndex());
  UpdatePlotState();
  if (Host && ZVDataSheet1) {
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
  if (!AllocRows(ZVDataSheet1->RowCount(), false)) return;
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
  SetPointSelected(false);
  FreePlotArrays();
  if (ClearChoices) ClearVariableChoices();
  if (Host) Host->SetGraphsLinked(false);
}

bool TVX_Graphs::AllocRows(int RowCount, bool Reload) {
  const size_t n = static_cast<size_t>(std::max(RowCount, 0));
  FRowCount = static_cast<int>(n);
  try {
    FTetCoords.resize(n);
    FTetPoints.resize(n);
    FDepths.resize(n);
    FDepthOrder.resize(n);
    FTriPoints.resize(n);
    FCaseTagged.resize(n);
    FProjectionFailed.resize(n);
    FHitList.resize(3 * n);
  } catch (const std::bad_alloc&) {
    NotEnoughMemory();
    Disconnect(false);
    return false;
  }
  // The rows changed: an earlier projection and depth order may name rows that no longer exist.
  FReproject = true;
  UpdateTaggedFlags();
  if (Reload) ReloadAll();
  return true;
}

void TVX_Graphs::UpdateTaggedFlags() {
  if (!ZVDataSheet1) return;
  const int n = std::min(ZVDataSheet1->RowCount(), static_cast<int>(FCaseTagged.size()));
  for (int r = 0; r < n; ++r) FCaseTagged[r] = ZVDataSheet1->IsRowTagged(r) ? 1 : 0;
}

void TVX_Graphs::FreePlotArrays() {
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

void TVX_Graphs::ClearVariableChoices() {
  for (int i = 0; i < 10; ++i) {
    QComboBox* box = i < 4 ? ApexChooser(i) : StyleChooser(i - 4);
    if (!box) continue;
    const QSignalBlocker block(box);
    box->setCurrentIndex(0);
    for (int k = box->count() - 1; k >= 1; --k) box->removeItem(k);
  }
}

// ---------------------------------------------------------------------------------------------
// Variable lists

void TVX_Graphs::RebuildVariableLists(bool Reload) {
  if (!ZVDataSheet1) return;
  QStringList items{kNoSelection};
  for (int c = 1; c < ZVDataSheet1->ColCount(); ++c) items << ZVDataSheet1->GetColName(c);
  auto find = [&items](const QString& Text) {
    for (int k = 0; k < items.size(); ++k)
      if (items[k].compare(Text, Qt::CaseInsensitive) == 0) return k;
    return -1;
  };
  // Each choice follows its variable by name: a moved column keeps its choosers, a deleted one
  // loses them.
  auto rebuild = [&](QComboBox* box) {
    const QString chosen = box->currentText();
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(items);
    const int k = find(chosen);
    box->setCurrentIndex(k >= 0 ? k : 0);
    return k >= 0;
  };
  bool apexDropped = false;
  for (int i = 0; i < 4; ++i) {
    if (!rebuild(ApexChooser(i))) {
      LoadApexColumn(QLatin1Char(static_cast<char>('A' + i)), 0);
      apexDropped = true;
    }
  }
  bool styleDropped = false;
  for (int k = 0; k < 6; ++k) {
    QComboBox* box = StyleChooser(k);
    if (box && !rebuild(box)) {
      LoadStyleColumn(static_cast<uint8_t>(k), 0);
      styleDropped = true;
    }
  }
  if (Reload) {
    ReloadAll();
  } else {
    if (apexDropped) UpdatePlotState();
    if (styleDropped) RepaintPlot();
  }
}

void TVX_Graphs::AutoAssignVariables() {
  if (!ZVDataSheet1) return;
  const int cols = ZVDataSheet1->ColCount();
  int apex = 0;
  for (int c = 1; c < cols && apex < 4; ++c) {
    if (!ZVDataSheet1->IsColTagged(c)) continue;
    SetChooserIndex(ApexChooser(apex), c);
    LoadApexColumn(QLatin1Char(static_cast<char>('A' + apex)), c);
    ++apex;
  }
  for (int c = 1; c < cols; ++c) {
    if (ZVDataSheet1->IsColTagged(c)) continue;
    const QString name = ZVDataSheet1->GetColName(c);
    for (int k = 0; k < 6; ++k) {
      if (name.compare(kStyleVarNames[k], Qt::CaseInsensitive) != 0) continue;
      SetChooserIndex(StyleChooser(k), c);
      LoadStyleColumn(static_cast<uint8_t>(k), c);
      break;
    }
  }
  UpdatePlotState();
}

void TVX_Graphs::RenameVariable(int Col, bool Repaint) {
  if (!ZVDataSheet1) return;
  const QString name = ZVDataSheet1->GetColName(Col);
  for (int i = 0; i < 10; ++i) {
    QComboBox* box = i < 4 ? ApexChooser(i) : StyleChooser(i - 4);
    if (!box || Col < 0 || Col >= box->count()) continue;
    const QSignalBlocker block(box);
    const int chosen = box->currentIndex();
    box->setItemText(Col, name);
    box->setCurrentIndex(chosen);
  }
  if (Repaint) RepaintPlot();
}

void TVX_Graphs::ColumnsChanged(int FirstCol, int LastCol) {
  bool apexChanged = false;
  bool styleChanged = false;
  for (int c = std::max(FirstCol, 1); c <= LastCol; ++c) {
    for (int i = 0; i < 4; ++i) {
      if (ApexChooser(i)->currentIndex() != c) continue;
      LoadApexColumn(QLatin1Char(static_cast<char>('A' + i)), c);
      apexChanged = true;
    }
    for (int k = 0; k < 6; ++k) {
      QComboBox* box = StyleChooser(k);
      if (!box || box->currentIndex() != c) continue;
      LoadStyleColumn(static_cast<uint8_t>(k), c);
      styleChanged = true;
    }
  }
  if (apexChanged || styleChanged) SetPointSelected(false);
  if (apexChanged) {
    UpdatePlotState();
    if (Host && Host->RowMarkers() && ZVDataSheet1) ZVDataSheet1->InvalidateCol(0);
  } else if (styleChanged) {
    RepaintPlot();
  }
}

void TVX_Graphs::ReloadAll() {
  SetPointSelected(false);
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
  if (i < 0 || i > 3) return;
  if (Col <= 0) {
    FApexValues[i].reset();
    return;
  }
  try {
    if (!FApexValues[i]) FApexValues[i].emplace();
    FApexValues[i]->resize(static_cast<size_t>(FRowCount));
  } catch (const std::bad_alloc&) {
    NotEnoughMemory();
    SetChooserIndex(ApexChooser(i), 0);
    FApexValues[i].reset();
    return;
  }
  if (!ZVDataSheet1) return;
  TFloatArray& values = *FApexValues[i];
  const int n = std::min({FRowCount, static_cast<int>(FTetPoints.size()), static_cast<int>(FTriPoints.size())});
  for (int r = 1; r < n; ++r) {
    T3DSafePoint& t = FTetPoints[r];
    T2DSafePoint& p = FTriPoints[r];
    double v = 0;
    const bool missing = !ZVDataSheet1->GetNumber(Col, r, v);
    if (!missing) values[r] = v;
    switch (i) {
      case 0: t.MissingA = p.MissingA = missing; break;
      case 1: t.MissingB = p.MissingB = missing; break;
      case 2: t.MissingC = p.MissingC = missing; break;
      case 3: t.MissingD = missing; break;
    }
  }
}

void TVX_Graphs::SetStyleButtons(int Kind, bool FromVariable) {
  if (!VX_Settings) return;
  QRadioButton* def = nullptr;
  QRadioButton* var = nullptr;
  switch (Kind) {
    case 0: def = VX_Settings->SRBSymbolDefaultShape, var = VX_Settings->SRBSymbolShapeVar; break;
    case 1: def = VX_Settings->SRBSymbolDefaultColor, var = VX_Settings->SRBSymbolColorVar; break;
    case 2: def = VX_Settings->SRBSymbolDefaultSize, var = VX_Settings->SRBSymbolSizeVar; break;
    case 3: def = VX_Settings->SRBUseDefLabels, var = VX_Settings->SRBUseVarLabel; break;
    default: return;
  }
  if (FromVariable) {
    var->setEnabled(true);
    var->setChecked(true);
  } else {
    def->setChecked(true);
    var->setEnabled(false);
  }
}

// Reads the shape, colour or size of every row; false when the array cannot be had.
bool TVX_Graphs::ReadStyleArrays(int Kind, int Col) {
  const size_t n = static_cast<size_t>(FRowCount);
  try {
    switch (Kind) {
      case 0:
        if (!FSymbolShapes) FSymbolShapes.emplace();
        FSymbolShapes->resize(n);
        break;
      case 1:
        if (!FSymbolColors) FSymbolColors.emplace();
        FSymbolColors->resize(n);
        break;
      case 2:
        if (!FSymbolSizes) FSymbolSizes.emplace();
        FSymbolSizes->resize(n);
        break;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!ZVDataSheet1) return true;
  for (int r = 1; r < FRowCount; ++r) {
    switch (Kind) {
      case 0: {
        QString text = ZVDataSheet1->Cells(Col, r);
        if (text.startsWith(QLatin1Char('#'))) text.remove(0, 1);
        double v = 0;
        int64_t n19 = 0;
        (*FSymbolShapes)[r] = TryTextToFloat(text, v) && AbsRoundedInteger(v, n19) ? static_cast<uint8_t>(n19 % 19)
                                                                                    : FDefSymbShape;
        break;
      }
      case 1: {
        const QString text = ZVDataSheet1->Cells(Col, r);
        TColor c = FDefSymbColor;
        if (text.startsWith(QLatin1Char('$'))) {
          int code = 0;
          if (TryStrToInt(text, code)) c = static_cast<TColor>(static_cast<uint32_t>(code) & 0xFFFFFFu);
        } else {
          double v = 0;
          int64_t k = 0;
          if (TryTextToFloat(text, v) && AbsRoundedInteger(v, k) && k <= 14) c = kSymbolColors[k];
        }
        (*FSymbolColors)[r] = c;
        break;
      }
      case 2: {
        double v = 0;
        (*FSymbolSizes)[r] = ZVDataSheet1->GetNumber(Col, r, v) && std::isfinite(v)
                                 ? RoundInt(std::clamp(v, 0.0, 1000.0))
                                 : FDefSymbSize;
        break;
      }
    }
  }
  return true;
}

void TVX_Graphs::LoadStyleColumn(uint8_t Kind, int Col) {
  switch (Kind) {
    case 0:
    case 1:
    case 2: {
      bool& useDefault = Kind == 0 ? FUseDefShape : Kind == 1 ? FUseDefColor : FUseDefSize;
      if (Col > 0) {
        if (!ReadStyleArrays(Kind, Col)) {
          NotEnoughMemory();
          SetChooserIndex(StyleChooser(Kind), 0);
          LoadStyleColumn(Kind, 0);
          return;
        }
        SetStyleButtons(Kind, true);
        useDefault = false;
      } else {
        if (Kind == 0) FSymbolShapes.reset();
        if (Kind == 1) FSymbolColors.reset();
        if (Kind == 2) FSymbolSizes.reset();
        SetStyleButtons(Kind, false);
        useDefault = true;
      }
      break;
    }
    case 3:
      FHasLabelVar = Col > 0;
      SetStyleButtons(3, FHasLabelVar);
      FUseCaseNumbers = !FHasLabelVar;
      break;
    case 4:
    case 5: {
      TCaseKeyList& list = Kind == 4 ? FTieSets : FLineSets;
      bool& has = Kind == 4 ? FHasTieVar : FHasLineVar;
      list.Clear();
      has = Col > 0;
      if (!has || !ZVDataSheet1) break;
      std::vector<TCaseKeyList::TEntry> entries;
      entries.reserve(static_cast<size_t>(std::max(FRowCount - 1, 0)));
      for (int r = 1; r < FRowCount; ++r) {
        QString key = ZVDataSheet1->Cells(Col, r);
        if (!key.isEmpty()) entries.push_back({std::move(key), r});
      }
      list.Assign(std::move(entries));
      break;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Plot state and barycentric coordinates

QString TVX_Graphs::WarningsLogFileName() {
  return QDir(UserDataFolder()).filePath(QStringLiteral("dezavugraphs.log"));
}

void TVX_Graphs::AddWarning(int Row, const char* Text) {
  FWarningsLog << QStringLiteral("Case ") + QString::number(Row) + QLatin1String(Text);
}

void TVX_Graphs::SaveWarningsLog() {
  FLastWarningsLog = FWarningsLog;
  const QString name = WarningsLogFileName();
  QDir().mkpath(QFileInfo(name).absolutePath());
  QString error;
  if (!WriteTextLines(name, FWarningsLog, &error))
    UiServices().MessageDlg(QStringLiteral("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(name), error),
                            mtError, mbOKOnly, 0);
}

void TVX_Graphs::UpdatePlotState() {
  int count = 0;
  for (const auto& a : FApexValues) count += a ? 1 : 0;
  if (count < 3)
    FPlotState = 0;
  else if (count == 3)
    FPlotState = FApexValues[3] ? 0 : 1;
  else
    FPlotState = 2;

  if (FPlotState == 1 || FPlotState == 2) {
    FLogCollecting = FLogWarnings;
    if (FLogCollecting) {
      FWarningsLog = QStringList{QStringLiteral("File: ") + (Host ? Host->FileName() : QString()),
                                 QStringLiteral("Plot type: ") + PlotTypeNames[std::min<int>(FPlotPage, 2)],
                                 QStringLiteral("----------------")};
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The log is saved and the cursor restored also when a computation fails.
    struct TFinally {
      TVX_Graphs* g;
      ~TFinally() {
        if (g->FLogCollecting) {
          g->FLogCollecting = false;
          g->SaveWarningsLog();
          g->FWarningsLog.clear();
        }
        QApplication::restoreOverrideCursor();
      }
    } finally{this};
    if (FPlotState == 1) {
      ComputeTriCoords();
    } else {
      ComputeTetCoords();
      ComputeTriCoords();
      FReproject = true;
    }
  }
  RepaintPlot();
}

struct TVX_Graphs::TViewTrig {
  long double CosZ, SinZ, CosX, SinX, CosS, SinS, ED;
};

long double TVX_Graphs::ScaledValue(int Apex, double Value) const {
  if (!FCoordScaling) return Value;
  const TApexScale& s = FApexScale[Apex];
  const long double k = std::max(s.Factor, 1);
  return s.AsDivisor ? Value / k : Value * k;
}

void TVX_Graphs::ComputeTriCoords() {
  if (!FApexValues[0] || !FApexValues[1] || !FApexValues[2]) return;
  const TFloatArray& A = *FApexValues[0];
  const TFloatArray& B = *FApexValues[1];
  const TFloatArray& C = *FApexValues[2];
  const bool log = FLogCollecting && FPlotPage == 2;
  const int n = static_cast<int>(std::min({static_cast<size_t>(std::max(FRowCount, 0)), FTriPoints.size(), A.size(),
                                           B.size(), C.size()}));
  for (int r = 1; r < n; ++r) {
    T2DSafePoint& p = FTriPoints[r];
    p.Negative = false;
    p.Plottable = true;
    if (p.MissingA || p.MissingB || p.MissingC) {
      p.Plottable = false;
      if (log) AddWarning(r, ": Missing value(s)");
      continue;
    }
    long double a = ScaledValue(0, A[r]);
    long double b = ScaledValue(1, B[r]);
    const long double c = ScaledValue(2, C[r]);
    const long double s = a + b + c;
    if (s == 0) {
      p.Plottable = false;
      if (log) AddWarning(r, ": Barycentric sum equals zero");
      continue;
    }
    a /= s;
    b /= s;
    if (s < 0) {
      p.Plottable = false;
      p.Negative = true;
      if (log) AddWarning(r, ": Negative barycentric sum");
    }
    const T2DPoint q = BaryToTri(static_cast<double>(a), static_cast<double>(b));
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

void TVX_Graphs::ComputeTetCoords() {
  for (const auto& v : FApexValues)
    if (!v) return;
  const TFloatArray& A = *FApexValues[0];
  const TFloatArray& B = *FApexValues[1];
  const TFloatArray& C = *FApexValues[2];
  const TFloatArray& D = *FApexValues[3];
  const bool log = FLogCollecting && FPlotPage != 2;
  const int n = static_cast<int>(std::min({static_cast<size_t>(std::max(FRowCount, 0)), FTetPoints.size(),
                                           FTetCoords.size(), FProjectionFailed.size(), A.size(), B.size(),
                                           C.size(), D.size()}));
  // The views of the page in sight: a case that none of them can draw is not plottable.
  const bool pair = FPlotPage == 1;
  const TViewTrig first = ViewTrig(pair ? 1 : 0);
  const TViewTrig second = ViewTrig(2);
  for (int r = 1; r < n; ++r) {
    T3DSafePoint& p = FTetPoints[r];
    p.Negative = false;
    p.Plottable = true;
    FProjectionFailed[r] = 0;
    if (p.MissingA || p.MissingB || p.MissingC || p.MissingD) {
      p.Plottable = false;
      if (log) AddWarning(r, ": Missing value(s)");
      continue;
    }
    long double a = ScaledValue(0, A[r]);
    long double b = ScaledValue(1, B[r]);
    long double c = ScaledValue(2, C[r]);
    const long double d = ScaledValue(3, D[r]);
    const long double s = a + b + c + d;
    if (s == 0) {
      p.Plottable = false;
      if (log) AddWarning(r, ": Barycentric sum equals zero");
      continue;
    }
    a /= s;
    b /= s;
    c /= s;
    if (s < 0) {
      p.Plottable = false;
      p.Negative = true;
      if (log) AddWarning(r, ": Negative barycentric sum");
    }
    FTetCoords[r] = BaryToTet(static_cast<double>(a), static_cast<double>(b), static_cast<double>(c));
    T3DPoint image;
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

T2DPoint TVX_Graphs::BaryToTri(double A, double B) const {
  const long double a = A;
  const long double b = B;
  return T2DPoint{static_cast<double>(a + 0.5L * b), static_cast<double>(0.8660254037844L * b)};
}

T3DPoint TVX_Graphs::BaryToTet(double A, double B, double C) const {
  const long double a = A - 0.25L;
  const long double b = B - 0.25L;
  const long double c = C - 0.25L;
  return T3DPoint{static_cast<double>((a + 0.5L * c + 0.5L * b) * 1.2247356467971068821L),
                  static_cast<double>((c + 0.3333333333333L * b) * 1.0606521830466504652L), static_cast<double>(b)};
}

// ---------------------------------------------------------------------------------------------
// Projection

TVX_Graphs::TViewTrig TVX_Graphs::ViewTrig(int View) const {
  const long double a = FZRot;
  const long double b = FXRot;
  const long double s = View == 1 ? -static_cast<long double>(FStereoRot) : View == 2 ? FStereoRot : 0.0L;
  return TViewTrig{std::cos(a), std::sin(a), std::cos(b), std::sin(b), std::cos(s / 2), std::sin(s / 2),
                   FEyeDistance};
}

T3DPoint TVX_Graphs::Project(const TViewTrig& T, const T3DPoint& P) const {
  const long double x = P.X;
  const long double y = P.Y;
  const long double z = P.Z;
  const long double X1 = x * T.CosZ - y * T.SinZ;
  const long double Y1 = x * T.SinZ + y * T.CosZ;
  const long double Y2 = Y1 * T.CosX + z * T.SinX;
  const long double Z2 = z * T.CosX - Y1 * T.SinX;
  const long double d = Z2 * T.CosS + X1 * T.SinS;
  const long double X3 = X1 * T.CosS - Z2 * T.SinS;
  const long double den = T.ED - d;
  T3DPoint R;
  R.Z = static_cast<double>(d);
  if (!(den > 0) || !std::isfinite(den)) {
    // At or behind the eye: no image.
    R.X = R.Y = std::numeric_limits<double>::quiet_NaN();
    return R;
  }
  R.X = static_cast<double>(X3 * T.ED / den);
  R.Y = static_cast<double>(Y2 * T.ED / den);
  return R;
}

T3DPoint TVX_Graphs::ProjectPoint(const T3DPoint& P, int View) const { return Project(ViewTrig(View), P); }

int TVX_Graphs::ProjectionFault(const TViewTrig& First, const TViewTrig* Second, const T3DPoint& P,
                                T3DPoint& Image) const {
  auto fault = [this](const TViewTrig& T, const T3DPoint& Q, T3DPoint& R) {
    R = Project(T, Q);
    if (std::isfinite(R.X) && std::isfinite(R.Y) && std::isfinite(R.Z)) return 0;
    return std::isfinite(R.Z) && !(T.ED - R.Z > 0) ? 1 : 2;
  };
  const int f = fault(First, P, Image);
  if (f != 0 || !Second) return f;
  T3DPoint other;
  return fault(*Second, P, other);
}

void TVX_Graphs::MarkProjectionFailed(int Row) {
  T3DSafePoint& p = FTetPoints[Row];
  if (p.Plottable || p.Negative) FProjectionFailed[Row] = p.Plottable ? 1 : 2;
  p.Plottable = false;
  p.Negative = false;
}

void TVX_Graphs::ProjectAll(int View) {
  const TViewTrig T = ViewTrig(View);
  const TViewTrig right = ViewTrig(2);
  for (int i = 0; i < 4; ++i) FApexPoints[4 + i] = Project(T, FApexPoints[i]);
  if (FPlotState != 2) return;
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
  if (View != 2 && n > 0) {
    FDepths[0] = 0;
    IndexFVector(std::span<double>(FDepths.data(), n), std::span<int32_t>(FDepthOrder.data(), n), false, 0);
  }
}

// ---------------------------------------------------------------------------------------------
// Paint pass

bool TVX_Graphs::TetScreenPos(int Row, int& X, int& Y) const {
  if (Row < 1 || Row >= FRowCount || static_cast<size_t>(Row) >= FTetPoints.size() ||
      static_cast<size_t>(Row) >= FProjectionFailed.size() || FProjectionFailed[Row])
    return false;
  const T3DSafePoint& p = FTetPoints[Row];
  return ScreenCoord(static_cast<long double>(p.X) * FBaseSize * FScale + FPlotOrigin.X, X) &&
         ScreenCoord(static_cast<long double>(p.Y) * FBaseSize * FScale + FPlotOrigin.Y, Y);
}

QString TVX_Graphs::ApexLabel(int Apex) const {
  QString label = ApexChooser(Apex)->currentText();
  const TApexScale& s = FApexScale[Apex];
  if (FCoordScaling && s.Factor > 1)
    label += (s.AsDivisor ? QStringLiteral(" (/") : QStringLiteral(" (x")) + QString::number(s.Factor) +
             QLatin1Char(')');
  return label;
}

void TVX_Graphs::DrawTetrahedron(TCanvas& Canvas) {
  TPoint P[4];
  bool ok[4];
  for (int i = 0; i < 4; ++i) {
    const T3DPoint& a = FApexPoints[4 + i];
    ok[i] = ScreenCoord(static_cast<long double>(a.X) * FBaseSize * FScale + FPlotOrigin.X, P[i].X) &&
            ScreenCoord(static_cast<long double>(a.Y) * FBaseSize * FScale + FPlotOrigin.Y, P[i].Y);
  }
  Canvas.Pen().Style = psSolid;
  Canvas.Pen().Width = std::max(1, RoundInt(FDiagramPenWidth * FPagePxPerTenthMM * FPageScale));
  Canvas.Pen().Color = FDiagramColor;
  if (ok[0] && ok[1] && ok[2] && ok[3]) {
    const TPoint stroke1[5] = {P[0], P[1], P[2], P[3], P[1]};
    const TPoint stroke2[3] = {P[2], P[0], P[3]};
    Canvas.Polyline(stroke1);
    Canvas.Polyline(stroke2);
  } else {
    static constexpr int kEdges[6][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 1}, {2, 0}, {0, 3}};
    for (const auto& e : kEdges) {
      if (!ok[e[0]] || !ok[e[1]]) continue;
      Canvas.MoveTo(P[e[0]].X, P[e[0]].Y);
      Canvas.LineTo(P[e[1]].X, P[e[1]].Y);
    }
  }
  if (!FShowApexLabels) return;
  Canvas.Brush().Style = bsClear;
  Canvas.Font() = FApexFont;
  Canvas.Font().PixelsPerInch = Canvas.PixelsPerInch();
  Canvas.Font().SetSize(std::max(1, RoundInt(FApexFont.Size() * FPageScale)));
  const int gap = RoundInt(6 * FPageScale);
  if (FPlotState == 2) {
    for (int i = 0; i < 4; ++i) {
      const QString label = ApexLabel(i);
      if (ok[i]) Canvas.TextOut(P[i].X - Canvas.TextWidth(label) - gap, P[i].Y, label);
    }
  } else {
    const int w = Canvas.TextWidth(QStringLiteral("A"));
    for (int i = 0; i < 4; ++i)
      if (ok[i]) Canvas.TextOut(P[i].X - w - gap, P[i].Y, QString(QLatin1Char(static_cast<char>('A' + i))));
  }
}

void TVX_Graphs::DrawTetPoints(TCanvas& Canvas) {
  // Rows named by an order from before a change of the sheet's size are passed over.
  const int n = std::min(FRowCount, static_cast<int>(FDepthOrder.size()));
  for (int i = 0; i < n; ++i) {
    const int r = FDepthOrder[i];
    if (r < 1 || r >= FRowCount || static_cast<size_t>(r) >= FCaseTagged.size() || !FCaseTagged[r]) continue;
    const T3DSafePoint& p = FTetPoints[r];
    if (!(p.Plottable || (p.Negative && FPlotNegPoints))) continue;
    int X = 0;
    int Y = 0;
    if (!TetScreenPos(r, X, Y)) continue;
    ++FCasesPlotted;
    DrawSymbol(Canvas, r, X, Y, false);
  }
}

void TVX_Graphs::DrawTetrahedralView(TCanvas& Canvas, int View) {
  if (FReproject) {
    ProjectAll(View);
    FReproject = false;
  }
  if (FPlotState == 2 && FViewRegions && FHasLineVar) DrawLineSets3D(Canvas);
  if (FViewDiagram) DrawTetrahedron(Canvas);
  if (FPlotState != 2) return;
  if (FVarInset) DrawVarInset(Canvas);
  if (FViewTieLines && FHasTieVar) DrawTieSets3D(Canvas);
  if (FViewPoints) DrawTetPoints(Canvas);
}

void TVX_Graphs::GPaintGraph(TPaintSender Sender) {
  if (QObject* const* object = std::get_if<QObject*>(&Sender)) {
    if (GPaintBox && *object == GPaintBox) PaintPage(GPaintBox->Canvas(), ptScreen);
  } else if (TBitmap* const* bitmap = std::get_if<TBitmap*>(&Sender)) {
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
  const bool screen = Target == ptScreen;
  FCasesPlotted = 0;
  FHitCount = 0;
  FSelPointDrawn = false;
  FDrawingRightView = false;
  const int centreX = RoundInt(FPageWidth * FPageCentre[0]);
  const int centreY = RoundInt(FPageHeight * FPageCentre[1]);
  switch (FPlotPage) {
    case 0:
      FPlotOrigin = TPoint{centreX, centreY};
      DrawTetrahedralView(Canvas, 0);
      break;
    case 1:
      // A separation beyond the screen limit puts both views off any page as well.
      FStereoHalfSep = RoundInt(std::min<long double>(FSeparationBase * static_cast<long double>(FStereoSFactor) / 2,
                                                      kScreenLimit));
      FPlotOrigin = TPoint{centreX - FStereoHalfSep, centreY};
      FReproject = true;
      DrawTetrahedralView(Canvas, 1);
      FCasesPlotted = 0;
      FPlotOrigin.X = centreX + FStereoHalfSep;
      FReproject = true;
      if (screen) FDrawingRightView = true;
      DrawTetrahedralView(Canvas, 2);
      FReproject = true;
      break;
    default:
      FTriSide = FBaseSize * FScale * FTriSideFactor;
      FPlotOrigin = TPoint{RoundInt(FPageWidth * FPageCentre[0] - 0.5 * FTriSide),
                           RoundInt(FPageHeight * FPageCentre[1] + 0.433 * FTriSide)};
      DrawTriangularPlot(Canvas);
      break;
  }
  if (!screen) return;
  const bool noneTagged = !ZVDataSheet1 || ZVDataSheet1->TaggedRowCount() == 0;
  QString message;
  if (FPlotPage < 2) {
    if (FPlotState == 2 && noneTagged) message = kNoCasesTagged;
    if (FPlotState < 2) message = kNotEnoughVariables;
  } else {
    if (FPlotState != 0 && noneTagged) message = kNoCasesTagged;
    if (FPlotState == 0) message = kNotEnoughVariables;
  }
  if (!message.isEmpty()) {
    Canvas.Brush().Style = bsClear;
    Canvas.Font() = FLabelFont;
    Canvas.Font().PixelsPerInch = Canvas.PixelsPerInch();
    Canvas.Font().SetSize(FLabelFont.Size());
    Canvas.TextOut(10, 10, message);
  }
  if (FPointSelected && FSelPointDrawn)
    PlaceSelectionMarks();
  else
    SetPointSelected(false);
}
