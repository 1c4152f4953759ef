/*
 * Shows facts about the current plot in a two-page dialog and lists why cases are missing from it.
 * The constructor builds the Info labels and the Warnings page, then FormCreate calls FillInfo.
 * FillInfo gathers values from the graphs window and its engine into a TPlotInfoValues, turns them
 * into texts with PlotInfoTexts and assigns them to the labels in one fixed order. It then reruns
 * the plot state with the engine's warning log switched on and shows that log, or hides the
 * Warnings tab when too few variables are chosen. The TextPad button hands the log file's name to
 * the callback installed in Links.
 */
#include "graphs/VXPlotInfoDlg.h"

#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include "components/ZVDataSheet.h"
#include "graphs/VXGraphs.h"
#include "graphs/VXStringConst.h"
#include "platform/FormFont.h"
#include "platform/MathUtil.h"
#include "platform/Printer.h"
#include "platform/SysUtils.h"
#include "platform/TextCodec.h"

// Starts with an empty ViewInTextPad; until another unit installs one, the TextPad button does
// nothing.
TVX_PlotInfo::TLinks TVX_PlotInfo::Links;

namespace {

// Indexed by a switch's state as 0 or 1, which is how PlotInfoTexts maps its booleans.
const QString kSwitchTexts[2] = {QStringLiteral("Disabled"), QStringLiteral("Enabled")};

// Empty when the system lists no printer.
QString CurrentPrinterName() {
  // With no printer listed the name stays empty, and PlotInfoTexts then shows "(Unknown)".
  if (QPrinterInfo::availablePrinters().isEmpty()) return QString();
  QPrinter* p = TPrinter::Instance().QtPrinter();
  // The application printer's own name comes first; the system default is only the fallback when
  // that is missing or empty.
  QString name = p ? p->printerName() : QString();
  if (name.isEmpty()) name = QPrinterInfo::defaultPrinterName();
  return name;
}

}  // namespace

TVX_PlotInfo::TVX_PlotInfo(QWidget* AOwner)
    : QDialog(AOwner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("VX_PlotInfo"));
  setWindowTitle(QStringLiteral("Plot Info"));
  auto* lay = new QVBoxLayout(this);
  PageControl = new QTabWidget(this);
  lay->addWidget(PageControl, 1);

  TabSheetInfo = new QWidget(PageControl);
  auto* info = new QVBoxLayout(TabSheetInfo);
  // Eleven lines of facts fit the dialog's fixed height.
  info->setSpacing(2);
  // This order must match the order of the texts PlotInfoTexts returns and the label array in
  // FillInfo; if the three differ, texts land on the wrong lines.
  QLabel** labels[] = {&LabelPlotType,     &LabelNegPlotting,        &LabelCoordScaling, &LabelNTagged,
                       &LabelPlotted,      &LabelNonPlotted,         &LabelTotalPointsPlotted,
                       &LabelCurPrinter,   &LabelActualSizeMM,       &LabelZoomScale,    &LabelScreenSizePX};
  // Each label is created and stored through its member pointer in one step, so every label member
  // is non-null after this loop.
  for (QLabel** l : labels) info->addWidget(*l = new QLabel(TabSheetInfo));
  // A placeholder that FillInfo overwrites; it remains only when no graphs window exists.
  LabelPlotType->setText(QStringLiteral("Type of plot : "));
  info->addStretch(1);
  PageControl->addTab(TabSheetInfo, QStringLiteral("Info"));

  TabSheetPWarnings = new QWidget(PageControl);
  auto* warnings = new QVBoxLayout(TabSheetPWarnings);
  RichEditWarnings = new QPlainTextEdit(TabSheetPWarnings);
  RichEditWarnings->setReadOnly(true);
  RichEditWarnings->setLineWrapMode(QPlainTextEdit::NoWrap);
  RichEditWarnings->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  RichEditWarnings->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  warnings->addWidget(RichEditWarnings, 1);
  SButtonToTextPad = new QPushButton(QStringLiteral("View in the TextPad"), TabSheetPWarnings);
  SButtonToTextPad->setFlat(true);
  // Not auto-default, so focusing it does not take the Enter key from the default OK button.
  SButtonToTextPad->setAutoDefault(false);
  warnings->addWidget(SButtonToTextPad, 0, Qt::AlignLeft);
  PageControl->addTab(TabSheetPWarnings, QStringLiteral("Warnings"));

  auto* buttons = new QHBoxLayout;
  ButtonOk = new QPushButton(QStringLiteral("&Ok"), this);
  ButtonHelp = new QPushButton(QStringLiteral("&Help"), this);
  ButtonOk->setDefault(true);
  ButtonHelp->setAutoDefault(false);
  buttons->addStretch(1);
  buttons->addWidget(ButtonOk);
  buttons->addWidget(ButtonHelp);
  lay->addLayout(buttons);

  connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);
  // The lambda passes the button itself as Sender, matching the handler's signature.
  connect(SButtonToTextPad, &QPushButton::clicked, this, [this] { SButtonToTextPadClick(SButtonToTextPad); });

  FormCreate();
  resize(417, 287);
  // Centred after the resize, so rect() already has the final size; with no primary screen the
  // window keeps its default place.
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->geometry().center() - rect().center());
}

QStringList PlotInfoTexts(const TPlotInfoValues& V) {
  // Pixels per millimetre: 1.5 pixels per tenth of a millimetre gives 15, so a page width of 3000
  // pixels reads as 200 mm.
  const double pxPerMM = V.PrinterPxPerTenthMM * 10;
  // A zero or negative scale gives 0 mm instead of dividing by zero.
  const auto mm = [pxPerMM](int Pixels) { return pxPerMM > 0 ? RoundInt(Pixels / pxPerMM) : 0; };
  // The page is capped at 2 so the index never passes the end of the three names. The non-plotted
  // count is Tagged minus CasesPlotted: 10 tagged and 7 plotted give 3.
  return {QStringLiteral("Plot type : ") + PlotTypeNames[std::min<int>(V.PlotPage, 2)],
          QStringLiteral("Plot negative points : ") + kSwitchTexts[V.PlotNegPoints ? 1 : 0],
          QStringLiteral("Coordinate scaling : ") + kSwitchTexts[V.CoordScaling ? 1 : 0],
          QStringLiteral("Cases included for plotting (tagged) : ") + QString::number(V.Tagged),
          QStringLiteral("Cases actually plotted : ") + QString::number(V.CasesPlotted),
          QStringLiteral("Cases that couldn't be plotted : ") + QString::number(V.Tagged - V.CasesPlotted),
          QStringLiteral("Total Points Plotted: ") + QString::number(V.HitCount),
          QStringLiteral("Current printer : ") + (V.Printer.isEmpty() ? QStringLiteral("(Unknown)") : V.Printer),
          QStringLiteral("Actual size of plot area (mm) : ") + QString::number(mm(V.PrinterPageWidth)) +
              QStringLiteral(" x ") + QString::number(mm(V.PrinterPageHeight)),
          QStringLiteral("On-screen scale (zoom) : ") + FloatToStrF(V.Zoom, ffFixed, 15, 2),
          QStringLiteral("On-screen size of plot area (pixels): ") + QString::number(V.PageWidth) +
              QStringLiteral(" x ") + QString::number(V.PageHeight)};
}

void TVX_PlotInfo::FormCreate() {
  SetFormFont(this);
  PageControl->setCurrentWidget(TabSheetInfo);
  FillInfo();
}

bool TVX_PlotInfo::WarningsPageVisible() const { return PageControl->isTabVisible(PageControl->indexOf(TabSheetPWarnings)); }

// Without a graphs window nothing is filled, and the labels keep their constructor texts.
void TVX_PlotInfo::FillInfo() {
  TVX_Graphs* g = VX_Graphs;
  if (!g) return;
  TPlotInfoValues v;
  v.PlotPage = g->Engine().PlotPage();
  v.PlotNegPoints = g->Engine().Settings().FPlotNegPoints;
  v.CoordScaling = g->Engine().Settings().FCoordScaling;
  // Without a data sheet the tagged count is 0.
  v.Tagged = g->ZVDataSheet1 ? g->ZVDataSheet1->CountTaggedRows() : 0;
  v.CasesPlotted = g->Engine().CasesPlotted();
  v.HitCount = g->Engine().HitCount();
  v.Printer = CurrentPrinterName();
  v.PrinterPageWidth = g->PrinterPageWidth();
  v.PrinterPageHeight = g->PrinterPageHeight();
  v.PrinterPxPerTenthMM = g->PrinterPxPerTenthMM();
  v.Zoom = g->Zoom();
  v.PageWidth = g->Engine().PageWidth();
  v.PageHeight = g->Engine().PageHeight();
  const QStringList texts = PlotInfoTexts(v);
  QLabel* const labels[] = {LabelPlotType,           LabelNegPlotting, LabelCoordScaling,  LabelNTagged,
                            LabelPlotted,            LabelNonPlotted,  LabelTotalPointsPlotted,
                            LabelCurPrinter,         LabelActualSizeMM, LabelZoomScale,    LabelScreenSizePX};
  // value() returns an empty string for an index past the list, so a shorter list blanks the
  // remaining labels instead of failing.
  for (size_t i = 0; i < std::size(labels); ++i) labels[i]->setText(texts.value(static_cast<qsizetype>(i)));

  // Cleared before the rerun, so no earlier log remains if the tab ends up hidden.
  RichEditWarnings->clear();
  g->Engine().SetLogWarnings(true);
  // The guard switches logging off when the scope is left, even through an exception from
  // UpdatePlotState. The explicit call below turns it off at once on the normal path.
  struct TResetLog {
    TVX_Graphs* g;
    ~TResetLog() { g->Engine().SetLogWarnings(false); }
  } reset{g};
  g->UpdatePlotState();
  g->Engine().SetLogWarnings(false);

  const int warningsTab = PageControl->indexOf(TabSheetPWarnings);
  // With psNotEnoughVariables the Warnings tab is hidden, and its edit stays empty.
  if (g->Engine().PlotState() == psNotEnoughVariables) {
    PageControl->setTabVisible(warningsTab, false);
    return;
  }
  PageControl->setTabVisible(warningsTab, true);
  // The log as written. When it could not be written (the failure has been reported), the file is
  // missing or still holds an earlier log: the engine's own copy of this run is shown instead.
  QStringList lines;
  const QString fileName = TVX_Graphs::WarningsLogFileName();
  // The file is read only when it exists, and its lines stand only when they equal the engine's
  // copy exactly.
  if (!QFile::exists(fileName) || !ReadTextLines(fileName, lines) || lines != g->WarningsLog())
    lines = g->WarningsLog();
  RichEditWarnings->setPlainText(lines.join(QLatin1Char('\n')));
  // A log of three lines or fewer counts as holding no warnings; the note is appended after those
  // lines.
  if (lines.size() <= 3) RichEditWarnings->appendPlainText(QStringLiteral("(No problems detected)"));
}

void TVX_PlotInfo::SButtonToTextPadClick(QObject* Sender) {
  // The TextPad receives the log file's name, not the text on the page.
  if (Links.ViewInTextPad) Links.ViewInTextPad(Sender, TVX_Graphs::WarningsLogFileName());
}
