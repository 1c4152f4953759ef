// The graphs window around the paint pass: the page laid out for each output target, the zoom with
// its history, the commands with their enable rules, the mouse on the page and the point selection.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHideEvent>
#include <QShowEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QPrinterInfo>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTabBar>
#include <QToolBar>
#include <algorithm>
#include <cmath>

#include "components/ZVDataSheet.h"
#include "components/ZVGLPaintBox.h"
#include "graphs/VXGraphs.h"
#include "graphs/VXPlotInfoDlg.h"
#include "graphs/Vxsett.h"
#include "platform/Commands.h"
#include "platform/MathUtil.h"
#include "platform/Printer.h"
#include "platform/Shape.h"
#include "platform/ToolImages.h"

namespace {

// Status text for the page while selection zoom is off. CreateCommands sets it first, and
// SetSelectionZoomMode(false) sets it again.
const QString kPlotAreaHint = QStringLiteral("Plot area: Drag mouse or press arrow keys to rotate 3D graphs.");
// Status text for the page while selection zoom is on. It replaces the plot-area hint until the
// mode is left.
const QString kSelZoomHint = QStringLiteral("Drag mouse to define zoom area (right-click cancels).");

// Pages larger than this paint directly rather than through an off-screen image.
constexpr int64_t kMaxBufferedPixels = 1280 * 1024;

// A hint "short|long": the short part is the tool tip, the long part the status text.
void SetHint(QAction* Action, const QString& Hint) {
  // Only the first '|' splits the hint. "Zoom back|Undo last selection zoom." gives the tool tip
  // "Zoom back" and the status "Undo last selection zoom.", while "Print", which has no bar, is
  // used for both.
  const qsizetype bar = Hint.indexOf(QLatin1Char('|'));
  Action->setToolTip(bar < 0 ? Hint : Hint.left(bar));
  Action->setStatusTip(bar < 0 ? Hint : Hint.mid(bar + 1));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Page geometry

uint8_t TVX_Graphs::ReadPrinterMetrics() {
  // The result is 0 when real metrics were read. It is 2 when no printer is installed and output
  // is not going to a named PDF file. It is 1 when the printer object is missing or unusable, or
  // reports a non-positive resolution or page size. Any non-zero result falls back to the page
  // below.
  uint8_t result = 0;
  TPrinter& printer = TPrinter::Instance();
  QPrinter* p = printer.QtPrinter();
  // PDF output that has a file name counts as a target even when no printer is installed.
  const bool toFile = p && p->outputFormat() == QPrinter::PdfFormat && !p->outputFileName().isEmpty();
  if (!toFile && QPrinterInfo::availablePrinters().isEmpty()) {
    result = 2;
  } else if (!p || !printer.Usable()) {
    result = 1;
  } else {
    const int dpi = p->resolution();
    const QRect page = p->pageRect(QPrinter::DevicePixel).toRect();
    if (dpi <= 0 || page.width() <= 0 || page.height() <= 0) {
      result = 1;
    } else {
      FPrinterDPI = dpi;
      // One inch is 254 tenths of a millimetre, so 300 dpi gives about 1.181 pixels per tenth of a
      // millimetre.
      FPrinterPxPerTenthMM = FPrinterDPI / 254.0;
      FPrinterPageWidth = page.width();
      FPrinterPageHeight = page.height();
    }
  }
  // The fallback page is 2970 by 2100 tenths of a millimetre. At 300 dpi, 2970*300/254 = 3507.87
  // rounds to 3508 and 2100*300/254 = 2480.3 rounds to 2480.
  if (result != 0) {
    // A4 landscape at 300 dpi.
    FPrinterDPI = 300;
    FPrinterPxPerTenthMM = 300.0 / 254.0;
    FPrinterPageWidth = RoundInt(2970.0 * 300 / 254);
    FPrinterPageHeight = RoundInt(2100.0 * 300 / 254);
  }
  // Both branches leave a positive height, so the division is defined. The fallback gives
  // 3508/2480, about 1.4145.
  FPageAspect = static_cast<double>(FPrinterPageWidth) / FPrinterPageHeight;
  // Hands the engine its stored default bitmap width again, together with the page aspect just
  // computed.
  FEngine.SetDefaultBMPWidth(FEngine.Settings().FDefaultBMPWidth, FPageAspect);
  return result;
}

// Takes a snapshot of everything TargetPageSize needs: the printer page, the aspect, the zoom
// state and the widget sizes. Widths are read at call time, so the widgets must already have their
// current sizes.
TPageSizeInputs TVX_Graphs::PageSizeInputs() const {
  TPageSizeInputs in;
  in.Printer = TPrinterPage{FPrinterPageWidth, FPrinterPageHeight, FPrinterDPI};
  in.PageAspect = FPageAspect;
  in.ScreenPPI = FScreenPPI;
  in.ZoomStyle = FZoomStyle;
  in.Zoom = FZoom;
  in.ScrollBoxWidth = GScrollBox->width();
  in.VScrollWidth = FVScrollWidth;
  in.PaintBoxWidth = GPaintBox->width();
  in.PaintBoxHeight = GPaintBox->height();
  in.UseDisplayBMPSize = FEngine.Settings().FUseDisplayBMPSize;
  in.DefaultBMPWidth = FEngine.Settings().FDefaultBMPWidth;
  in.DefaultBMPHeight = FEngine.Settings().FDefaultBMPHeight;
  return in;
}

// Stores the page PPI that LayoutPage later uses for the fit-to-window zoom, and gives the engine
// the target's width, height and scales.
void TVX_Graphs::SetTargetSize(TPageTarget Target) {
  const TPageSize page = TargetPageSize(Target, PageSizeInputs());
  FPagePPI = page.PPI;
  FEngine.SetPageMetrics(page.Width, page.Height, page.PxPerTenthMM, page.PageScale);
}

// The scroll range is the whole extent of what the scroll box scrolls.
void TVX_Graphs::StoreScrollFractions() {
  const int w = GScrollContent->width();
  const int h = GScrollContent->height();
  // The fraction is the scroll value over the content extent. A value of 300 on a 1200-pixel
  // content gives 0.25. A zero extent gives 0 rather than dividing by zero.
  FScrollFraction[0] = w > 0 ? static_cast<double>(GScrollBox->horizontalScrollBar()->value()) / w : 0;
  FScrollFraction[1] = h > 0 ? static_cast<double>(GScrollBox->verticalScrollBar()->value()) / h : 0;
}

void TVX_Graphs::UpdatePageMetrics(TPageTarget Target) {
  // The fractions are saved only when leaving the screen under a selection zoom. LayoutPage, in
  // zoom style 2, rebuilds the scroll position from them, so the view returns to the same spot
  // after the other target has changed the page metrics.
  if (Target != ptScreen && FZoomStyle == 2) StoreScrollFractions();
  SetTargetSize(Target);
}

// The order matters. First the screen metrics, then the bars zeroed, then the page, border and
// shadows placed. Next the content is resized and the scroll ranges are updated. Only after that
// is the scroll restored or the zoom reset.
void TVX_Graphs::LayoutPage() {
  UpdatePageMetrics(ptScreen);
  QScrollBar* hbar = GScrollBox->horizontalScrollBar();
  QScrollBar* vbar = GScrollBox->verticalScrollBar();
  // Both bars start from zero. Zoom style 2 sets them again from the stored fractions, and the
  // other styles stay at the top-left.
  hbar->setValue(0);
  vbar->setValue(0);
  // The bottom edge stands at the page height, not 4 below it.
  GPaintBox->setGeometry(4, 4, FEngine.PageWidth(), std::max(FEngine.PageHeight() - 4, 1));
  // The border frame lies one pixel outside the paint box on every side. An 800x600 page gives a
  // box of (4,4,800,596) and a frame of (3,3,802,598).
  const QRect box = GPaintBox->geometry();
  const QRect frame(box.left() - 1, box.top() - 1, box.width() + 2, box.height() + 2);
  GShapePageborder->SetBounds(frame.left(), frame.top(), frame.width(), frame.height());
  // The shadows are offset 6 pixels along the frame's bottom and right edges. With the frame
  // above, the bottom shadow is (9,601,801,6) and the right shadow is (805,9,5,598).
  GShapeBottomShadow->SetBounds(frame.left() + 6, frame.top() + frame.height(), frame.width() - 1, 6);
  GShapeRightShadow->SetBounds(frame.left() + frame.width(), frame.top() + 6, 5, frame.height());
  // The scrolled extent reaches the far edges of both shadows. In the example, 805+5 = 810 wide
  // and 601+6 = 607 tall.
  const QSize extent(GShapeRightShadow->geometry().right() + 1, GShapeBottomShadow->geometry().bottom() + 1);
  const QSize old = GScrollContent->size();
  GScrollContent->resize(extent);
  // A hidden widget keeps its resize event until shown; the scroll bars need their ranges now.
  QResizeEvent resized(extent, old);
  // Sends the resize event now, so that the scroll bars have their new ranges before the values
  // are set below.
  QCoreApplication::sendEvent(GScrollContent, &resized);
  switch (FZoomStyle) {
    case 2:
      // Restores the stored position on the new extent. A fraction of 0.5 on a content width of
      // 810 gives a value of 405.
      hbar->setValue(RoundInt(GScrollContent->width() * FScrollFraction[0]));
      vbar->setValue(RoundInt(GScrollContent->height() * FScrollFraction[1]));
      break;
    case 0:
      // Fit to window: the zoom is the box width over the printer page width converted from
      // printer dots to page pixels. Take 3508 dots at 300 dpi on a 96-PPI page: that is about
      // 1123, so an 800-pixel box gives a zoom of about 0.712. The zoom history is dropped.
      FZoom = static_cast<double>(GPaintBox->width()) / MulDivRound(FPrinterPageWidth, FPagePPI, FPrinterDPI);
      FScrollFraction[0] = FScrollFraction[1] = 0;
      FZoomHistory.clear();
      break;
    default:
      // Every style other than 0 and 2 shows the page unscaled, resets the scroll and drops the
      // zoom history.
      FZoom = 1.0;
      FScrollFraction[0] = FScrollFraction[1] = 0;
      FZoomHistory.clear();
      break;
  }
  // A page of up to 1280*1024 = 1,310,720 pixels is buffered. 1123x794 is buffered, while
  // 2000x1414 is painted directly. The product is taken in 64 bits, so large zoomed pages cannot
  // overflow it.
  GPaintBox->SetBufferedPaintCanvas(static_cast<int64_t>(GPaintBox->width()) * GPaintBox->height() <=
                                    kMaxBufferedPixels);
  GPaintBox->update();
}

// ---------------------------------------------------------------------------------------------
// Zoom

void TVX_Graphs::SetSelectionZoomMode(bool On) {
  // The page's hint goes to the status bar only; it shows no tool tip of its own.
  if (On) {
    // The cross cursor marks the mode while the drag defines the zoom area.
    GPaintBox->setCursor(Qt::CrossCursor);
    GPaintBox->setStatusTip(kSelZoomHint);
  } else {
    GPaintBox->unsetCursor();
    GPaintBox->setStatusTip(kPlotAreaHint);
    // Leaving the mode also hides the rubber band, so an unfinished selection disappears.
    SelZShape->hide();
  }
  // The mouse handlers, the popup check and the menu and toolbar check marks all read this flag.
  FSelectionZoomMode = On;
}

void TVX_Graphs::FitToWindow1Click(QObject*) {
  // Choosing the current style again does nothing. Otherwise the mode ends and LayoutPage computes
  // the fitted zoom and clears the history.
  if (FZoomStyle == 0) return;
  FZoomStyle = 0;
  SetSelectionZoomMode(false);
  LayoutPage();
}

void TVX_Graphs::ActualSize1Click(QObject*) {
  // Same rule as fit to window. LayoutPage's default case sets the zoom to 1 and clears the
  // history.
  if (FZoomStyle == 1) return;
  FZoomStyle = 1;
  SetSelectionZoomMode(false);
  LayoutPage();
}

// Only toggles the mode. The zoom itself happens when the left button is released after a drag.
void TVX_Graphs::SelectionZoom1Click(QObject*) { SetSelectionZoomMode(!FSelectionZoomMode); }

void TVX_Graphs::ZoomToRect(const TRect& R) {
  // The current style, zoom and scroll fractions are pushed before anything changes, so Zoom Back
  // can return to them.
  StoreScrollFractions();
  FZoomHistory.emplace_back(FZoomStyle, FZoom, FScrollFraction[0], FScrollFraction[1]);
  // Style 2 keeps the history in LayoutPage and restores the scroll from the fractions that
  // ZoomedToRect computes.
  FZoomStyle = 2;
  const TZoomView view = ZoomedToRect(R, FZoom, GScrollBox->width(), GScrollBox->height(), FVScrollWidth,
                                      FEngine.PageWidth(), FEngine.PageHeight());
  FZoom = view.Zoom;
  FScrollFraction[0] = view.ScrollFraction[0];
  FScrollFraction[1] = view.ScrollFraction[1];
  LayoutPage();
}

void TVX_Graphs::ZoomBack1Click(QObject*) {
  // An empty history leaves the view as it is; the Zoom Back item and button are disabled in that
  // state.
  if (FZoomHistory.empty()) return;
  const TZoomInf last = FZoomHistory.back();
  FZoomHistory.pop_back();
  // Restoring style 0 or 1 makes LayoutPage clear what remains of the history. Restoring style 2
  // keeps it and reapplies the saved fractions.
  FZoomStyle = last.ZoomStyle;
  FZoom = last.Zoom;
  FScrollFraction[0] = last.ScrollFraction[0];
  FScrollFraction[1] = last.ScrollFraction[1];
  LayoutPage();
}

// The centre is given as fractions of the page. ResetLocationEnabled compares it with these same
// values, so the reset disables itself until the next pan.
void TVX_Graphs::ResetLocation1Click(QObject*) { FEngine.SetPageCentre(0.5, 0.5); }

void TVX_Graphs::GScrollBoxResize(QObject*) {
  // Only the fit-to-window layout depends on the scroll box width. The other styles keep their
  // page size when the box resizes.
  if (FZoomStyle == 0) LayoutPage();
}

void TVX_Graphs::resizeEvent(QResizeEvent* Event) {
  // The base class runs first, so width() already holds the new size when the bars are fitted.
  QMainWindow::resizeEvent(Event);
  FitToolBarPictures();
}

namespace {
// The apex choosers' width as designed, and the least they keep on a narrow window.
constexpr int kChooserWidth = 110;
// The choosers shrink from 110 toward this width in steps of 6: 104, 98, 92, 86, 80, 74, and then
// 72.
constexpr int kLeastChooserWidth = 72;
}  // namespace

void TVX_Graphs::SetToolBarSizes(int PictureSize, int ChooserWidth) {
  // Both bars always share one picture size, and all four choosers share one width.
  for (QToolBar* bar : {GToolBarCommands, GToolBarCombos}) bar->setIconSize(QSize(PictureSize, PictureSize));
  for (QComboBox* box : {GCBoxA, GCBoxB, GCBoxC, GCBoxD}) box->setFixedWidth(ChooserWidth);
}

bool TVX_Graphs::ToolBarsFit(int Width) const {
  // The bars count as one row when they share an area and neither starts a break. In that case
  // their widths add; otherwise the wider one alone must fit. Commands at 620 and choosers at 500
  // on a 1000-pixel window fail as one row (1120) but fit on two rows (620).
  const bool oneRow = toolBarArea(GToolBarCombos) == toolBarArea(GToolBarCommands) &&
                      !toolBarBreak(GToolBarCombos) && !toolBarBreak(GToolBarCommands);
  // A hidden bar takes no width.
  const int commands = GToolBarCommands->isHidden() ? 0 : GToolBarCommands->sizeHint().width();
  const int combos = GToolBarCombos->isHidden() ? 0 : GToolBarCombos->sizeHint().width();
  return (oneRow ? commands + combos : std::max(commands, combos)) <= Width;
}

void TVX_Graphs::FitToolBarPictures() {
  // Resize events can arrive before the bars exist.
  if (!GToolBarCommands || !GToolBarCombos) return;
  // Smaller pictures first, then narrower choosers: every command stays on its bar.
  for (int size = 16;; size -= 2) {
    SetToolBarSizes(size, kChooserWidth);
    if (size == 12 || ToolBarsFit(width())) break;
  }
  // Still too wide at 12: the choosers narrow until the bars fit or the least width is reached.
  if (ToolBarsFit(width())) return;
  int chooser = kChooserWidth;
  while (chooser > kLeastChooserWidth && !ToolBarsFit(width())) {
    chooser = std::max(kLeastChooserWidth, chooser - 6);
    SetToolBarSizes(12, chooser);
  }
}

void TVX_Graphs::FitMinimumSize() {
  // The window is never narrower than its bars at their smallest, nor its page narrower than the
  // message it shows while no case is tagged, on two lines beside the diagram.
  SetToolBarSizes(12, kLeastChooserWidth);
  // Held by the bars themselves, so that the window's layout adds the dock and the page to it.
  for (QToolBar* bar : {GToolBarCommands, GToolBarCombos}) bar->setMinimumWidth(bar->sizeHint().width());
  // The measurement uses the engine's label font, the font the page draws its text in.
  const QFontMetrics fm(ToQFont(FEngine.Settings().FLabelFont));
  const int message = fm.horizontalAdvance(TPlotEngine::NoCasesTaggedMessage());
  // The width is half the message, plus the word "included", plus 20, kept within 150 to 320. A
  // 400-pixel message with a 50-pixel word gives 270. A 900-pixel message gives 520, which is
  // capped at 320.
  const int page = std::clamp(message / 2 + fm.horizontalAdvance(QStringLiteral("included")) + 20, 150, 320);
  // The page is the scroll box's width less its scroll bar and margins (the fit-to-window layout).
  GScrollBox->setMinimumWidth(page + FVScrollWidth + 14 + 4);
  // FitMinimumSize set the smallest sizes for measuring. Refitting to the current width restores
  // the largest sizes that fit.
  FitToolBarPictures();
}

bool TVX_Graphs::eventFilter(QObject* Watched, QEvent* Event) {
  // The scroll box's resize still goes on to the base class. Only the fit-to-window relayout is
  // added.
  if (Watched == GScrollBox && Event->type() == QEvent::Resize) {
    GScrollBoxResize(GScrollBox);
  } else if (Watched == GPaintBox && Event->type() == QEvent::ContextMenu) {
    // A mouse request waits for the right button's release, when a pan can be told from a click.
    auto* e = static_cast<QContextMenuEvent*>(Event);
    // Keyboard and other non-mouse requests open the menu at once, at the event's position.
    if (e->reason() != QContextMenuEvent::Mouse) {
      bool handled = false;
      // Handled means selection zoom or a pan is in progress. Either one suppresses the menu.
      GPaintBoxContextPopup(GPaintBox, TPoint{e->pos().x(), e->pos().y()}, handled);
      if (!handled) GPopupMenu->popup(e->globalPos());
    }
    // Every context-menu event on the page is consumed, the mouse ones included, so that only the
    // mouse-up path opens the menu for them.
    return true;
  }
  return QMainWindow::eventFilter(Watched, Event);
}

// ---------------------------------------------------------------------------------------------
// Commands

qint64 TVX_Graphs::PageState() const {
  // The scroll position is left out: an output stores it on its way without changing the view.
  return qint64(qHashMulti(0, FEngine.Changes(), FZoomStyle, FZoom, FZoomHistory.size()));
}

void TVX_Graphs::CreateCommands() {
  // Creates the action and stores it in the referenced member, then returns it. The run lambdas
  // read members such as Export1 when triggered, by which time they are set. Help ids are stored
  // only when non-zero. ConnectCommand gets the run function and a function returning PageState().
  auto make = [this](QMenu* Menu, QAction*& Action, const QString& Caption, const QString& Status, int Help,
                     const char* Name, std::function<void()> Run) {
    Action = new QAction(Caption, this);
    Action->setObjectName(QLatin1String(Name));
    if (!Status.isEmpty()) Action->setStatusTip(Status);
    if (Help) Action->setData(Help);
    if (Run) ConnectCommand(Action, this, std::move(Run), {}, [this] { return PageState(); });
    if (Menu) Menu->addAction(Action);
    return Action;
  };
  // A shortcut asks its menu's rules first, so a disabled item's shortcut does nothing. The key
  // is shown in the item's caption after a tab.
  auto shortcut = [this](QAction* Action, QMenu* Menu, const QKeySequence& Key) {
    // The key appears after a tab in the caption, since the shortcut is a separate QShortcut
    // rather than the action's own shortcut.
    Action->setText(Action->text() + QLatin1Char('\t') + Key.toString(QKeySequence::NativeText));
    auto* sc = new QShortcut(Key, this);
    // Active whenever this window has focus, whether or not the menu is open.
    sc->setContext(Qt::WindowShortcut);
    // Menu states are otherwise refreshed only when a menu is about to show. Refreshing first
    // keeps a shortcut from acting on a stale enabled state, for example rotating on the
    // triangular page.
    connect(sc, &QShortcut::activated, this, [this, Action, Menu] {
      UpdateMenuStates(Menu);
      if (Action->isEnabled()) Action->trigger();
    });
  };

  QMenuBar* bar = menuBar();
  GMGraph = bar->addMenu(QStringLiteral("&Graph"));
  GMEdit = bar->addMenu(QStringLiteral("&Edit"));
  GMView = bar->addMenu(QStringLiteral("&View"));
  GMDiagram = bar->addMenu(QStringLiteral("&Diagram"));
  GMWindow = bar->addMenu(QStringLiteral("&Window"));
  // Each menu sets its items' enabled and checked states just before it opens.
  for (QMenu* m : {GMGraph, GMEdit, GMView, GMDiagram, GMWindow})
    connect(m, &QMenu::aboutToShow, this, [this, m] { UpdateMenuStates(m); });

  // Items of the Graph menu carry help id 4060. The Edit menu uses 4070, View 4080, and Window
  // 4090 or 4110. Items given 0 carry no help data.
  make(GMGraph, Export1, QStringLiteral("&Export..."),
       QStringLiteral("Export current graph to a disk-based metafile or bitmap."), 4060, "Export1",
       [this] { Export1Click(Export1); });
  GMGraph->addSeparator();
  make(GMGraph, SaveCurrentPlotSettings1, QStringLiteral("&Save Plot Settings..."),
       QStringLiteral("Save current graph settings to a configuration (*.vxg) file."), 4060,
       "SaveCurrentPlotSettings1", [this] { SaveCurrentPlotSettings1Click(SaveCurrentPlotSettings1); });
  make(GMGraph, LoadPlotSettings1, QStringLiteral("&Load Plot Settings..."),
       QStringLiteral("Load graph settings from an existing configuration (*.vxg) file."), 4060, "LoadPlotSettings1",
       [this] { LoadPlotSettings1Click(LoadPlotSettings1); });
  GMGraph->addSeparator();
  make(GMGraph, PrinterSetup1, QStringLiteral("Printer Se&tup..."), QStringLiteral("Choose or setup printer."), 4060,
       "PrinterSetup1", [this] { PrinterSetup1Click(PrinterSetup1); });
  make(GMGraph, Print1, QStringLiteral("&Print"), QStringLiteral("Print the current graph."), 4060, "Print1",
       [this] { Print1Click(Print1); });
  GMGraph->addSeparator();
  make(GMGraph, CloseWindow1, QStringLiteral("&Close"), QStringLiteral("Close the Graphs window."), 4060,
       "CloseWindow1", [this] { CloseWindow1Click(CloseWindow1); });

  make(GMEdit, Copy1, QStringLiteral("&Copy"), QStringLiteral("Copy current graph to the Clipboard."), 4070, "Copy1",
       [this] { Copy1Click(Copy1); });
  // Goes through the Edit menu's rules, so Ctrl+C does nothing while no plot is drawable.
  shortcut(Copy1, GMEdit, QKeySequence(Qt::CTRL | Qt::Key_C));

  make(GMView, FitToWindow1, QStringLiteral("&Fit to Window"),
       QStringLiteral("Scale the plot page area to fit the window width."), 4080, "FitToWindow1",
       [this] { FitToWindow1Click(FitToWindow1); });
  // F, A and Z act without modifiers anywhere in the window, subject to the View menu's rules.
  shortcut(FitToWindow1, GMView, QKeySequence(Qt::Key_F));
  // This item has no status text and no help id.
  make(GMView, ActualSize1, QStringLiteral("&Actual Size"), QString(), 0, "ActualSize1",
       [this] { ActualSize1Click(ActualSize1); });
  shortcut(ActualSize1, GMView, QKeySequence(Qt::Key_A));
  make(GMView, SelectionZoom1, QStringLiteral("Selection &Zoom"), QStringLiteral("Click to select an area to zoom into."),
       0, "SelectionZoom1", [this] { SelectionZoom1Click(SelectionZoom1); });
  shortcut(SelectionZoom1, GMView, QKeySequence(Qt::Key_Z));
  make(GMView, ZoomBack1, QStringLiteral("Zoom &Back"), QStringLiteral("Undo last selection zoom."), 0, "ZoomBack1",
       [this] { ZoomBack1Click(ZoomBack1); });
  GMView->addSeparator();
  // The same status text serves the menu item, the pop-up item and the toolbar button.
  const QString resetStatus =
      QStringLiteral("Restores the default location of the plots (centered within the plot page area).");
  make(GMView, ResetLocation1, QStringLiteral("&Restore Default Location"), resetStatus, 0, "ResetLocation1",
       [this] { ResetLocation1Click(ResetLocation1); });
  GMView->addSeparator();
  make(GMView, VDiagram1, QStringLiteral("&Diagram"), QStringLiteral("Show or hide the diagram outline (toggle)."),
       4080, "VDiagram1", [this] { VDiagram1Click(VDiagram1); });
  make(GMView, VPoints1, QStringLiteral("&Points"), QStringLiteral("Show or hide data points (toggle)."), 4080,
       "VPoints1", [this] { VPoints1Click(VPoints1); });
  make(GMView, VLabels1, QStringLiteral("Point &Labels"), QStringLiteral("Show or hide point labels (toggle)."), 4080,
       "VLabels1", [this] { VLabels1Click(VLabels1); });
  make(GMView, Vtielines1, QStringLiteral("&Tie lines"), QStringLiteral("Show or hide tie-lines (toggle)."), 4080,
       "Vtielines1", [this] { VTielines1Click(Vtielines1); });
  make(GMView, VLinesRegions1, QStringLiteral("Lines/Regions"), QString(), 0, "VLinesRegions1",
       [this] { VLinesRegions1Click(VLinesRegions1); });
  GMView->addSeparator();
  make(GMView, PlotInfo1, QStringLiteral("Plot Info..."),
       QStringLiteral("Display general and troubleshooting information about current plot."), 4080, "PlotInfo1",
       [this] { PlotInfo1Click(PlotInfo1); });
  GMView->addSeparator();
  make(GMView, GToolbar1, QStringLiteral("Toolbar"), QStringLiteral("Hide or display the DezavuGraphs button toolbar."),
       4080, "GToolbar1", [this] { GToolbar1Click(GToolbar1); });
  // Starts checked, matching the commands bar shown. GToolbar1Click shows or hides the bar to
  // match the check.
  GToolbar1->setCheckable(true);
  GToolbar1->setChecked(true);
  // Checkable, so that UpdateMenuStates can show the zoom style and each view switch as a check
  // mark.
  for (QAction* a : {FitToWindow1, ActualSize1, SelectionZoom1, VDiagram1, VPoints1, VLabels1, Vtielines1,
                     VLinesRegions1})
    a->setCheckable(true);

  make(GMDiagram, RotateLeft1, QStringLiteral("Rotate Left"), QString(), 0, "RotateLeft1",
       [this] { RotatePlotClick(RotateLeft1); });
  make(GMDiagram, RotateRight1, QStringLiteral("Rotate Right"), QString(), 0, "RotateRight1",
       [this] { RotatePlotClick(RotateRight1); });
  make(GMDiagram, RotateUp1, QStringLiteral("Rotate Up"), QString(), 0, "RotateUp1",
       [this] { RotatePlotClick(RotateUp1); });
  make(GMDiagram, RotateDown1, QStringLiteral("Rotate Down"), QString(), 0, "RotateDown1",
       [this] { RotatePlotClick(RotateDown1); });
  // Arrow keys rotate through the Diagram menu's rules, and RotationEnabled makes them do nothing
  // on the triangular page.
  shortcut(RotateLeft1, GMDiagram, QKeySequence(Qt::Key_Left));
  shortcut(RotateRight1, GMDiagram, QKeySequence(Qt::Key_Right));
  shortcut(RotateUp1, GMDiagram, QKeySequence(Qt::Key_Up));
  shortcut(RotateDown1, GMDiagram, QKeySequence(Qt::Key_Down));
  GMDiagram->addSeparator();
  make(GMDiagram, SizeUp1, QStringLiteral("&Enlarge"), QStringLiteral("Increase plot size."), 4080, "SizeUp1",
       [this] { ViewMenuSizeItemsClick(SizeUp1); });
  make(GMDiagram, SizeDown1, QStringLiteral("&Reduce"), QStringLiteral("Reduce plot size."), 4080, "SizeDown1",
       [this] { ViewMenuSizeItemsClick(SizeDown1); });
  // Ctrl+Up and Ctrl+Down change the plot size; the step rules are in ViewMenuSizeItemsClick.
  shortcut(SizeUp1, GMDiagram, QKeySequence(Qt::CTRL | Qt::Key_Up));
  shortcut(SizeDown1, GMDiagram, QKeySequence(Qt::CTRL | Qt::Key_Down));
  GMDiagram->addSeparator();
  make(GMDiagram, IncreaseSeparation1, QStringLiteral("&Increase Separation"),
       QStringLiteral("Increase separation between right and left stereo views."), 4080, "IncreaseSeparation1",
       [this] { ViewMenuSizeItemsClick(IncreaseSeparation1); });
  make(GMDiagram, DecreaseSeparation1, QStringLiteral("De&crease Separation"),
       QStringLiteral("Decrease separation between right and left stereo views."), 4080, "DecreaseSeparation1",
       [this] { ViewMenuSizeItemsClick(DecreaseSeparation1); });
  // Ctrl+Right and Ctrl+Left change the stereo separation. They are enabled only on the stereo
  // pair page.
  shortcut(IncreaseSeparation1, GMDiagram, QKeySequence(Qt::CTRL | Qt::Key_Right));
  shortcut(DecreaseSeparation1, GMDiagram, QKeySequence(Qt::CTRL | Qt::Key_Left));

  make(GMWindow, Settings1, QStringLiteral("Graph &Settings..."), QString(), 4090, "Settings1",
       [this] { SettingsClick(Settings1); });
  // The check follows whether the settings window is visible, not a stored flag.
  Settings1->setCheckable(true);
  GMWindow->addSeparator();
  // The three Window items select tabs 0, 1 and 2. The tab change then sets the plot page.
  make(GMWindow, SingleTetrahedron1, QStringLiteral("&Tetrahedral"),
       QStringLiteral("Bring the single tetrahedral page up front (same as clicking the Single Tetrahedral Tab)."),
       4110, "SingleTetrahedron1", [this] { SingleTetrahedron1Click(SingleTetrahedron1); });
  make(GMWindow, StereoPair1, QStringLiteral("&Stereo Tetrahedral"),
       QStringLiteral("Bring the stereo tetrahedral page up front (same as clicking the Stereo Tetrahedral Tab)."),
       4110, "StereoPair1", [this] { StereoPair1Click(StereoPair1); });
  make(GMWindow, TriangularPlot1, QStringLiteral("T&riangular"),
       QStringLiteral("Bring the triangular plot page up front (same as clicking the Triangular Tab)."), 4110,
       "TriangularPlot1", [this] { TriangularPlot1Click(TriangularPlot1); });
  for (QAction* a : {SingleTetrahedron1, StereoPair1, TriangularPlot1}) a->setCheckable(true);

  // Pop-up menu of the page.
  GPopupMenu = new QMenu(this);
  GPopupMenu->setObjectName(QStringLiteral("GPopupMenu"));
  // The pop-up refreshes its items each time it opens, by the same rules as the menus.
  connect(GPopupMenu, &QMenu::aboutToShow, this, [this] { GPopupMenuPopup(GPopupMenu); });
  // Enabled only while a point is selected; it moves the data sheet to that point's row.
  make(GPopupMenu, PUGotoSelected, QStringLiteral("Go to Selected"),
       QStringLiteral("Bring about the case that corresponds to the currently selected plot point."), 0,
       "PUGotoSelected", [this] { PUGotoSelectedClick(PUGotoSelected); });
  GPopupMenu->addSeparator();
  make(GPopupMenu, PUCopy, QStringLiteral("Copy"), QStringLiteral("Copy current graph to the Clipboard."), 0, "PUCopy",
       [this] { Copy1Click(PUCopy); });
  GPopupMenu->addSeparator();
  make(GPopupMenu, PUSettings, QStringLiteral("Graph Settings..."), QStringLiteral("Open the Graph Settings dialog."), 0,
       "PUSettings", [this] { SettingsClick(PUSettings); });
  PUSettings->setCheckable(true);
  GPopupMenu->addSeparator();
  // The pop-up's View submenu has no lines/regions item.
  PUView = GPopupMenu->addMenu(QStringLiteral("View"));
  PUView->setObjectName(QStringLiteral("PUView"));
  make(PUView, PUViewDiagram, QStringLiteral("Diagram"), QStringLiteral("View or hide the diagram outline."), 0,
       "PUViewDiagram", [this] { VDiagram1Click(PUViewDiagram); });
  make(PUView, PUViewPoints, QStringLiteral("Points"), QStringLiteral("View or hide point symbols."), 0,
       "PUViewPoints", [this] { VPoints1Click(PUViewPoints); });
  make(PUView, PUViewLabels, QStringLiteral("Point Labels"), QStringLiteral("View or hide point labels."), 0,
       "PUViewLabels", [this] { VLabels1Click(PUViewLabels); });
  make(PUView, PUViewTieLines, QStringLiteral("Tie-Lines"), QStringLiteral("View or hide tie-lines."), 0,
       "PUViewTieLines", [this] { VTielines1Click(PUViewTieLines); });
  for (QAction* a : {PUViewDiagram, PUViewPoints, PUViewLabels, PUViewTieLines}) a->setCheckable(true);
  make(GPopupMenu, PUResetLocation1, QStringLiteral("Restore Default Location"), resetStatus, 0, "PUResetLocation1",
       [this] { ResetLocation1Click(PUResetLocation1); });

  // Tool bars: each button runs its menu twin's handler.
  auto button = [this](QToolBar* Bar, QAction*& Action, const char* Name, const QString& Hint, bool Check,
                       std::function<void()> Run) {
    // The caption is the hint's text before the first '|', or the whole hint when it has none.
    Action = new QAction(Hint.section(QLatin1Char('|'), 0, 0), this);
    Action->setObjectName(QLatin1String(Name));
    SetHint(Action, Hint);
    Action->setCheckable(Check);
    if (Run) ConnectCommand(Action, this, std::move(Run), {}, [this] { return PageState(); });
    Bar->addAction(Action);
  };
  QToolBar* tb = GToolBarCommands;
  button(tb, GTBExport, "GTBExport", QStringLiteral("Export...|Export current graph to a disk-based metafile or bitmap."),
         false, [this] { Export1Click(GTBExport); });
  // A hint without a bar, so the tool tip and the status text are both "Print".
  button(tb, GTBPrint, "GTBPrint", QStringLiteral("Print"), false, [this] { Print1Click(GTBPrint); });
  tb->addSeparator();
  button(tb, GTBCopy, "GTBCopy", QStringLiteral("Copy"), false, [this] { Copy1Click(GTBCopy); });
  tb->addSeparator();
  button(tb, GTBActualSize, "GTBActualSize",
         QStringLiteral("Actual size|Display using the actual size of current plot page area (unscaled)."), true,
         [this] { ActualSize1Click(GTBActualSize); });
  button(tb, GTBFitToWindow, "GTBFitToWindow", QStringLiteral("Fit to window|Scale plot page area to fit the window width."),
         true, [this] { FitToWindow1Click(GTBFitToWindow); });
  button(tb, GTBSelZoom, "GTBSelZoom", QStringLiteral("Selection zoom|Click to select an area to zoom into."), true,
         [this] { SelectionZoom1Click(GTBSelZoom); });
  button(tb, GTBZoomBack, "GTBZoomBack", QStringLiteral("Zoom back|Undo last selection zoom."), false,
         [this] { ZoomBack1Click(GTBZoomBack); });
  tb->addSeparator();
  button(tb, GTBResetLocation, "GTBResetLocation",
         QStringLiteral("Restore default location (centered)|") + resetStatus, false,
         [this] { ResetLocation1Click(GTBResetLocation); });
  tb->addSeparator();
  button(tb, GTBButtonDiagram, "GTBButtonDiagram", QStringLiteral("View diagram outline (toggle)"), true,
         [this] { VDiagram1Click(GTBButtonDiagram); });
  button(tb, GTBButtonPoints, "GTBButtonPoints", QStringLiteral("View points (toggle)"), true,
         [this] { VPoints1Click(GTBButtonPoints); });
  button(tb, GTBButtonLabels, "GTBButtonLabels", QStringLiteral("View labels (toggle)"), true,
         [this] { VLabels1Click(GTBButtonLabels); });
  button(tb, GTBButtonTies, "GTBButtonTies", QStringLiteral("View tie lines (toggle)"), true,
         [this] { VTielines1Click(GTBButtonTies); });
  button(tb, GTButtonRegions, "GTButtonRegions", QStringLiteral("View lines/regions (toggle)"), true,
         [this] { VLinesRegions1Click(GTButtonRegions); });
  tb->addSeparator();
  // The rotate buttons pass the menu actions as the sender, because RotatePlotClick compares the
  // sender against those actions. Passing the button itself would match no branch and rotate
  // nothing.
  button(tb, GTButtonRotateLeft, "GTButtonRotateLeft", QStringLiteral("Rotate left"), false,
         [this] { RotatePlotClick(RotateLeft1); });
  button(tb, GTButtonRotateRight, "GTButtonRotateRight", QStringLiteral("Rotate right"), false,
         [this] { RotatePlotClick(RotateRight1); });
  button(tb, GTButtonRotateUp, "GTButtonRotateUp", QStringLiteral("Rotate up"), false,
         [this] { RotatePlotClick(RotateUp1); });
  button(tb, GTButtonRotateDown, "GTButtonRotateDown", QStringLiteral("Rotate down"), false,
         [this] { RotatePlotClick(RotateDown1); });
  tb->addSeparator();
  // Enlarge and Reduce go through their own handlers, which pass SizeUp1 or SizeDown1 as the
  // sender for the same reason.
  button(tb, GTBButtonEnlarge, "GTBButtonEnlarge", QStringLiteral("Enlarge|Click to increase plot size."), false,
         [this] { GTBButtonEnlargeClick(GTBButtonEnlarge); });
  button(tb, GTBButtonReduce, "GTBButtonReduce", QStringLiteral("Reduce|Click to decrease plot size."), false,
         [this] { GTBButtonReduceClick(GTBButtonReduce); });
  // These last two buttons sit on the choosers' bar, not the commands bar.
  button(GToolBarCombos, GTButtonPlotInfo, "GTButtonPlotInfo",
         QStringLiteral("Plot info...|Display general and troubleshooting information about current plot."), false,
         [this] { PlotInfo1Click(GTButtonPlotInfo); });
  button(GToolBarCombos, GTBButtonSettings, "GTBButtonSettings",
         QStringLiteral("Graph Settings...|Display/hide the graph settings panel."), true,
         [this] { SettingsClick(GTBButtonSettings); });
  const std::pair<QAction*, const char*> images[] = {
      {GTBExport, "export"}, {GTBPrint, "document-print"}, {GTBCopy, "edit-copy"},
      {GTBActualSize, "zoom-actual"}, {GTBFitToWindow, "zoom-fit"}, {GTBSelZoom, "zoom-select"},
      {GTBZoomBack, "zoom-back"}, {GTBResetLocation, "reset-location"}, {GTBButtonDiagram, "view-diagram"},
      {GTBButtonPoints, "view-points"}, {GTBButtonLabels, "view-labels"}, {GTBButtonTies, "view-ties"},
      {GTButtonRegions, "view-regions"}, {GTButtonRotateLeft, "rotate-left"}, {GTButtonRotateRight, "rotate-right"},
      {GTButtonRotateUp, "rotate-up"}, {GTButtonRotateDown, "rotate-down"}, {GTBButtonEnlarge, "enlarge"},
      {GTBButtonReduce, "reduce"}, {GTButtonPlotInfo, "plot-info"}, {GTBButtonSettings, "graph-settings"},
  };
  // Each toolbar action gets its picture by name.
  for (const auto& [action, image] : images) SetToolImage(action, QLatin1String(image));

  // Tabs, mouse.
  connect(GTabSet, &QTabBar::currentChanged, this, [this](int Index) {
    bool allow = true;
    // The tab index becomes the plot page, and only indices 0 to 2 are accepted.
    GTabSetChange(GTabSet, Index, allow);
  });
  // Starts with the plot-area hint, matching selection zoom being off.
  GPaintBox->setStatusTip(kPlotAreaHint);
  // The filter lets the window intercept the page's context-menu events.
  GPaintBox->installEventFilter(this);
  // The page's mouse callbacks forward to the handlers below, which share FMousePos, FMouseDragged
  // and FPanning.
  GPaintBox->OnMouseDown = [this](QObject* S, TMouseButton B, TShiftState Sh, int X, int Y) {
    GPaintBoxMouseDown(S, B, Sh, X, Y);
  };
  GPaintBox->OnMouseMove = [this](QObject* S, TShiftState Sh, int X, int Y) { GPaintBoxMouseMove(S, Sh, X, Y); };
  GPaintBox->OnMouseUp = [this](QObject* S, TMouseButton B, TShiftState Sh, int X, int Y) {
    GPaintBoxMouseUp(S, B, Sh, X, Y);
  };
}

// Something can be drawn when enough variables are plotted, or when the diagram outline is shown
// even without them. Export, print and copy follow this.
bool TVX_Graphs::PlotDrawable() const { return FEngine.PlotState() != psNotEnoughVariables || FEngine.ViewDiagram(); }

TVX_Graphs::TViewSwitches TVX_Graphs::ViewSwitchesEnabled() const {
  const bool plotted = FEngine.PlotState() != psNotEnoughVariables;
  // The four switches in TViewSwitches' declaration order. The first needs only a plot, the second
  // also needs points shown, the third a tie variable and the fourth a line variable.
  return {plotted, plotted && FEngine.ViewPoints(), plotted && FEngine.HasTieVar(), plotted && FEngine.HasLineVar()};
}

// Rotation is disabled only on the triangular page.
bool TVX_Graphs::RotationEnabled() const { return FEngine.PlotPage() != ppTriangularPlot; }

// The exact comparison works because the reset stores 0.5 exactly. Any pan that moved the centre
// enables the reset.
bool TVX_Graphs::ResetLocationEnabled() const { return FEngine.PageCentre()[0] != 0.5 || FEngine.PageCentre()[1] != 0.5; }

// Refreshes only the menu given and leaves the others untouched. Both the aboutToShow handlers and
// the shortcuts call it.
void TVX_Graphs::UpdateMenuStates(QMenu* Menu) {
  const bool settingsVisible = VX_Settings && VX_Settings->isVisible();
  if (Menu == GMGraph) {
    Export1->setEnabled(PlotDrawable());
    Print1->setEnabled(PlotDrawable());
  } else if (Menu == GMEdit) {
    Copy1->setEnabled(PlotDrawable());
  } else if (Menu == GMView) {
    // In zoom style 2, neither Fit to Window nor Actual Size is checked.
    FitToWindow1->setChecked(FZoomStyle == 0);
    ActualSize1->setChecked(FZoomStyle == 1);
    SelectionZoom1->setChecked(FSelectionZoomMode);
    ZoomBack1->setEnabled(!FZoomHistory.empty());
    ResetLocation1->setEnabled(ResetLocationEnabled());
    VDiagram1->setChecked(FEngine.ViewDiagram());
    const TViewSwitches can = ViewSwitchesEnabled();
    VPoints1->setEnabled(can.Points);
    VPoints1->setChecked(FEngine.ViewPoints());
    VLabels1->setEnabled(can.Labels);
    VLabels1->setChecked(FEngine.ViewLabels());
    Vtielines1->setEnabled(can.TieLines);
    Vtielines1->setChecked(FEngine.ViewTieLines());
    VLinesRegions1->setEnabled(can.Regions);
    VLinesRegions1->setChecked(FEngine.ViewRegions());
  } else if (Menu == GMDiagram) {
    for (QAction* a : {RotateLeft1, RotateRight1, RotateUp1, RotateDown1}) a->setEnabled(RotationEnabled());
    // The separation items apply only on the stereo pair page.
    IncreaseSeparation1->setEnabled(FEngine.PlotPage() == ppStereoPair);
    DecreaseSeparation1->setEnabled(FEngine.PlotPage() == ppStereoPair);
  } else if (Menu == GMWindow) {
    Settings1->setChecked(settingsVisible);
    SingleTetrahedron1->setChecked(FEngine.PlotPage() == ppSingleTetrahedron);
    StereoPair1->setChecked(FEngine.PlotPage() == ppStereoPair);
    TriangularPlot1->setChecked(FEngine.PlotPage() == ppTriangularPlot);
  }
}

void TVX_Graphs::GPopupMenuPopup(QObject*) {
  // Mirrors the menu rules for the pop-up's own items.
  PUGotoSelected->setEnabled(FEngine.PointSelected());
  PUCopy->setEnabled(PlotDrawable());
  PUSettings->setChecked(VX_Settings && VX_Settings->isVisible());
  PUResetLocation1->setEnabled(ResetLocationEnabled());
  PUViewDiagram->setChecked(FEngine.ViewDiagram());
  const TViewSwitches can = ViewSwitchesEnabled();
  PUViewPoints->setEnabled(can.Points);
  PUViewPoints->setChecked(FEngine.ViewPoints());
  PUViewLabels->setEnabled(can.Labels);
  PUViewLabels->setChecked(FEngine.ViewLabels());
  PUViewTieLines->setEnabled(can.TieLines);
  PUViewTieLines->setChecked(FEngine.ViewTieLines());
}

// Applies the menus' enable and check rules to the toolbar, then updates the two status panels.
void TVX_Graphs::UpdateToolbar() {
  GTBPrint->setEnabled(PlotDrawable());
  GTBCopy->setEnabled(PlotDrawable());
  GTBFitToWindow->setChecked(FZoomStyle == 0);
  GTBActualSize->setChecked(FZoomStyle == 1);
  GTBSelZoom->setChecked(FSelectionZoomMode);
  GTBZoomBack->setEnabled(!FZoomHistory.empty());
  GTBResetLocation->setEnabled(ResetLocationEnabled());
  GTBButtonDiagram->setChecked(FEngine.ViewDiagram());
  const TViewSwitches can = ViewSwitchesEnabled();
  GTBButtonPoints->setEnabled(can.Points);
  GTBButtonPoints->setChecked(FEngine.ViewPoints());
  GTBButtonLabels->setEnabled(can.Labels);
  GTBButtonLabels->setChecked(FEngine.ViewLabels());
  GTBButtonTies->setEnabled(can.TieLines);
  GTBButtonTies->setChecked(FEngine.ViewTieLines());
  GTButtonRegions->setEnabled(can.Regions);
  GTButtonRegions->setChecked(FEngine.ViewRegions());
  for (QAction* a : {GTButtonRotateLeft, GTButtonRotateRight, GTButtonRotateUp, GTButtonRotateDown})
    a->setEnabled(RotationEnabled());
  GTBButtonSettings->setChecked(VX_Settings && VX_Settings->isVisible());
  ShowNegPointsStatus();
  // Panel 1 shows the engine setting FCoordScaling as ON or OFF.
  GStatusPanels[1]->setText(FEngine.Settings().FCoordScaling ? QStringLiteral("sc: ON") : QStringLiteral("sc: OFF"));
}

void TVX_Graphs::ShowNegPointsStatus() {
  // Panel 0 may not exist yet, so it is checked first.
  if (GStatusPanels[0])
    GStatusPanels[0]->setText(FEngine.Settings().FPlotNegPoints ? QStringLiteral("np: ON") : QStringLiteral("np: OFF"));
}

// Each view switch flips the engine's flag. The check marks follow on the next menu, pop-up or
// toolbar refresh.
void TVX_Graphs::VDiagram1Click(QObject*) { FEngine.SetViewDiagram(!FEngine.ViewDiagram()); }

void TVX_Graphs::VPoints1Click(QObject*) { FEngine.SetViewPoints(!FEngine.ViewPoints()); }

void TVX_Graphs::VLabels1Click(QObject*) { FEngine.SetViewLabels(!FEngine.ViewLabels()); }

void TVX_Graphs::VTielines1Click(QObject*) { FEngine.SetViewTieLines(!FEngine.ViewTieLines()); }

void TVX_Graphs::VLinesRegions1Click(QObject*) { FEngine.SetViewRegions(!FEngine.ViewRegions()); }

// Setting the tab fires currentChanged, which sets the plot page. Selecting the tab that is
// already current emits nothing.
void TVX_Graphs::SingleTetrahedron1Click(QObject*) { GTabSet->setCurrentIndex(0); }
void TVX_Graphs::StereoPair1Click(QObject*) { GTabSet->setCurrentIndex(1); }
void TVX_Graphs::TriangularPlot1Click(QObject*) { GTabSet->setCurrentIndex(2); }

void TVX_Graphs::SettingsClick(QObject*) {
  // Without a settings window the command does nothing. Otherwise it toggles that window's
  // visibility.
  if (!VX_Settings) return;
  if (VX_Settings->isVisible()) {
    VX_Settings->hide();
    return;
  }
  VX_Settings->show();
  // A docked settings panel is given a width of 237 pixels each time it is shown.
  if (VX_Settings->Docked()) resizeDocks({VX_Settings}, {237}, Qt::Horizontal);
}

void TVX_Graphs::PlotInfo1Click(QObject*) {
  // The dialog is modal and is deleted once exec returns.
  auto* dlg = new TVX_PlotInfo(this);
  dlg->exec();
  delete dlg;
}

void TVX_Graphs::SetLabelFont(const TFont& Font) {
  // The paint box's widget font follows the label font, as well as the engine's.
  if (GPaintBox) GPaintBox->setFont(ToQFont(Font));
  FEngine.SetLabelFont(Font);
}

void TVX_Graphs::SetApexFont(const TFont& Font) {
  // The apex font goes to the scroll box widget as well as the engine.
  if (GScrollBox) GScrollBox->setFont(ToQFont(Font));
  FEngine.SetApexFont(Font);
}

void TVX_Graphs::FormHide(QObject*) {
  // Only a floating settings window, which is a top-level window, needs this. A docked one hides
  // with this window. Its visibility is saved so FormShow can bring it back.
  if (VX_Settings && VX_Settings->isWindow()) {
    FSettingsWasVisible = VX_Settings->isVisible();
    VX_Settings->hide();
  }
}

void TVX_Graphs::FormShow(QObject*) {
  // Shows the floating settings window again only if it was visible when this window was hidden.
  if (VX_Settings && VX_Settings->isWindow() && FSettingsWasVisible) VX_Settings->show();
}

void TVX_Graphs::showEvent(QShowEvent* Event) {
  QMainWindow::showEvent(Event);
  // Spontaneous events come from the window system, such as minimizing, so they leave the floating
  // settings window alone.
  if (!Event->spontaneous()) FormShow(this);
}

void TVX_Graphs::hideEvent(QHideEvent* Event) {
  QMainWindow::hideEvent(Event);
  // Same rule as showEvent, for hiding.
  if (!Event->spontaneous()) FormHide(this);
}

void TVX_Graphs::ViewMenuSizeItemsClick(QObject* Sender) {
  if (Sender == SizeUp1) {
    // Enlarging has no upper limit here.
    FEngine.SetScale(FEngine.Settings().FScale + FScaleStep);
  } else if (Sender == SizeDown1) {
    // Reducing is applied only if the result stays above 0.05. With a step of 0.1, a scale of 0.2
    // drops to 0.1, while 0.15 stays as it is.
    if (FEngine.Settings().FScale - FScaleStep > 0.05) FEngine.SetScale(FEngine.Settings().FScale - FScaleStep);
  } else if (Sender == IncreaseSeparation1) {
    FEngine.SetStereoSFactor(FEngine.Settings().FStereoSFactor + FStereoSFactorStep);
  } else if (Sender == DecreaseSeparation1) {
    // The separation is reduced under the same floor of 0.05.
    if (FEngine.Settings().FStereoSFactor - FStereoSFactorStep > 0.05)
      FEngine.SetStereoSFactor(FEngine.Settings().FStereoSFactor - FStereoSFactorStep);
  }
}

void TVX_Graphs::GTBButtonEnlargeClick(QObject*) { ViewMenuSizeItemsClick(SizeUp1); }
void TVX_Graphs::GTBButtonReduceClick(QObject*) { ViewMenuSizeItemsClick(SizeDown1); }

void TVX_Graphs::RotatePlotClick(QObject* Sender) {
  // Right and Left change the Z rotation by one step, and Up and Down change the X rotation. Any
  // other sender changes nothing.
  if (Sender == RotateRight1)
    FEngine.SetRotation(FEngine.Settings().FZRot + FZRotStep, FEngine.Settings().FXRot);
  else if (Sender == RotateLeft1)
    FEngine.SetRotation(FEngine.Settings().FZRot - FZRotStep, FEngine.Settings().FXRot);
  else if (Sender == RotateUp1)
    FEngine.SetRotation(FEngine.Settings().FZRot, FEngine.Settings().FXRot - FXRotStep);
  else if (Sender == RotateDown1)
    FEngine.SetRotation(FEngine.Settings().FZRot, FEngine.Settings().FXRot + FXRotStep);
}

void TVX_Graphs::CloseWindow1Click(QObject*) { close(); }

// Hides or shows only the commands bar; the choosers' bar stays.
void TVX_Graphs::GToolbar1Click(QObject*) { GToolBarCommands->setVisible(GToolbar1->isChecked()); }

void TVX_Graphs::GTabSetChange(QObject*, int NewTab, bool& AllowChange) {
  AllowChange = true;
  // The index is cast to TPlotPage, so the tab order must match the page order: 0 single
  // tetrahedron, 1 stereo pair, 2 triangular. An index of -1 (no current tab) is ignored.
  if (NewTab >= 0 && NewTab <= 2) SetPlotPage(static_cast<TPlotPage>(NewTab));
}

void TVX_Graphs::SetPlotPage(TPlotPage Page) {
  FEngine.SetPlotPage(Page);
  // The fourth chooser is disabled on page 2.
  GCBoxD->setEnabled(Page != 2);
  // With row markers on, column 0 of the sheet is repainted for the new page.
  if (Host && Host->RowMarkers() && ZVDataSheet1) ZVDataSheet1->InvalidateCol(0);
  // Re-running SetPointSelected gives the selection marks the hint for the new page.
  if (FEngine.PointSelected()) SetPointSelected(true);
}

// ---------------------------------------------------------------------------------------------
// Mouse

void TVX_Graphs::SetScreenCursor(Qt::CursorShape Shape, bool Default) {
  // The override cursor is pushed once, changed while dragging, and popped once. The flag keeps a
  // single push outstanding, so repeated move events never stack cursors and the restore never
  // pops another one.
  if (Default) {
    if (FScreenCursorSet) QApplication::restoreOverrideCursor();
    FScreenCursorSet = false;
  } else if (FScreenCursorSet) {
    QApplication::changeOverrideCursor(QCursor(Shape));
  } else {
    QApplication::setOverrideCursor(QCursor(Shape));
    FScreenCursorSet = true;
  }
}

void TVX_Graphs::GPaintBoxMouseDown(QObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The press point anchors the rubber band and the movement deltas. It is also the hit-test point
  // of a plain click.
  FMousePos = TPoint{X, Y};
  // Only the left button with no other keys starts a selection, as a zero-size band at the press
  // point.
  if (Button == mbLeft && Shift == ssLeft && FSelectionZoomMode) {
    SelZShape->SetBounds(X, Y, 0, 0);
    SelZShape->show();
  } else {
    // Any other press leaves selection zoom, so a right click cancels it.
    SetSelectionZoomMode(false);
  }
}

void TVX_Graphs::GPaintBoxMouseMove(QObject*, TShiftState Shift, int X, int Y) {
  // The deltas are taken from the last anchor.
  const int dx = X - FMousePos.X;
  const int dy = Y - FMousePos.Y;
  if (Shift == ssLeft) {
    FMouseDragged = true;
    // The band is normalised so the press corner can be on either side. It is then clamped to the
    // paint box. A press at (100,50) dragged to (-20,700) on an 800x596 box gives (0,50,100,545).
    // The anchor is not moved, so the press corner stays fixed.
    if (FSelectionZoomMode) {
      int left = std::min(FMousePos.X, X);
      int top = std::min(FMousePos.Y, Y);
      int right = std::max(FMousePos.X, X);
      int bottom = std::max(FMousePos.Y, Y);
      left = std::max(left, 0);
      top = std::max(top, 0);
      if (right >= GPaintBox->width()) right = GPaintBox->width() - 1;
      if (bottom >= GPaintBox->height()) bottom = GPaintBox->height() - 1;
      SelZShape->SetBounds(left, top, std::max(right - left, 0), std::max(bottom - top, 0));
      SelZShape->show();
    } else if (FEngine.PlotPage() != ppTriangularPlot) {
      SetScreenCursor(Qt::SizeAllCursor, false);
      double zRot = FEngine.Settings().FZRot;
      double xRot = FEngine.Settings().FXRot;
      if (std::abs(dx) >= 2) zRot += dx < 0 ? -FZRotStep : FZRotStep;
      if (std::abs(dy) >= 2) xRot += dy < 0 ? -FXRotStep : FXRotStep;
      FEngine.SetRotation(zRot, xRot);
      FMousePos = TPoint{X, Y};
    }
  } else if (Shift == ssRight) {
    FMouseDragged = true;
    SetScreenCursor(Qt::ClosedHandCursor, false);
    // FPanning stays set until the release, so the release opens no pop-up menu.
    FPanning = true;
    double centreX = FEngine.PageCentre()[0];
    double centreY = FEngine.PageCentre()[1];
    if (std::abs(dx) >= 2 && FEngine.PageWidth() > 0) centreX += static_cast<double>(dx) / FEngine.PageWidth();
    if (std::abs(dy) >= 2 && FEngine.PageHeight() > 0) centreY += static_cast<double>(dy) / FEngine.PageHeight();
    FMousePos = TPoint{X, Y};
    FEngine.SetPageCentre(centreX, centreY);
  }
}

void TVX_Graphs::GPaintBoxMouseUp(QObject*, TMouseButton Button, TShiftState, int, int) {
  // The destructor runs on every path out of this handler, restoring the cursor and clearing the
  // drag flag.
  struct TRestore {
    TVX_Graphs* Self;
    ~TRestore() {
      Self->SetScreenCursor(Qt::ArrowCursor, true);
      Self->FMouseDragged = false;
    }
  } restore{this};
  // The pop-up menu answers a right click here, once it is known whether the button panned.
  if (Button == mbRight) {
    bool handled = false;
    // FPanning is read here before it is cleared below, so the release that ends a pan shows no
    // menu.
    GPaintBoxContextPopup(GPaintBox, FMousePos, handled);
    if (!handled) {
      const QPoint at = GPaintBox->mapToGlobal(QPoint(FMousePos.X, FMousePos.Y));
      // Queued, so the menu opens after this mouse event has finished and the cursor has been
      // restored.
      QMetaObject::invokeMethod(this, [this, at] { GPopupMenu->popup(at); }, Qt::QueuedConnection);
    }
  }
  // A drag ends the pan. In selection mode it also ends the mode, and a left release zooms to the
  // band. A right release only leaves the mode.
  if (FMouseDragged) {
    FPanning = false;
    if (FSelectionZoomMode) {
      SetSelectionZoomMode(false);
      if (Button == mbLeft) {
        const QRect g = SelZShape->geometry();
        // QRect's right() is left+width-1, so the rectangle is built from left plus width instead.
        // The band (0,50,100,545) becomes {0,50,100,595}.
        ZoomToRect(TRect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()});
      }
    }
  } else if (Button == mbLeft && FEngine.ViewPoints() && FEngine.PlotState() != psNotEnoughVariables) {
    // A hit selects the point and places the marks. A miss clears the selection.
    if (FEngine.HitTest(FMousePos)) {
      SetPointSelected(true);
      PlaceSelectionMarks();
    } else {
      SetPointSelected(false);
    }
  }
}

void TVX_Graphs::GPaintBoxContextPopup(QObject*, TPoint, bool& Handled) {
  // The pop-up is suppressed while a zoom area is being selected or the page is being panned.
  Handled = FSelectionZoomMode || FPanning;
}

// ---------------------------------------------------------------------------------------------
// Point selection

void TVX_Graphs::SelectCase(int Row) {
  // A row with no plotted point gives a negative index and leaves the selection unchanged.
  const int i = FEngine.HitOfRow(Row);
  if (i < 0) return;
  FEngine.SelectHit(i);
  SetPointSelected(true);
  PlaceSelectionMarks();
}

// Sets only the engine's flag and the marks' tool tips. Callers place the marks themselves, with
// PlaceSelectionMarks.
void TVX_Graphs::SetPointSelected(bool Value) {
  FEngine.SetPointSelected(Value);
  if (!Value) {
    HideSelectionMarks();
    return;
  }
  const QString hint = FEngine.SelectedPointHint(FEngine.SelPoint().Row);
  LocShape1->setToolTip(hint);
  LocShape2->setToolTip(hint);
}

void TVX_Graphs::PlaceSelectionMarks() {
  // The mark is a square of 2*half+6 pixels centred on the point. A half of 4 gives 14, so a point
  // at (200,150) gives (193,143,14,14).
  const int size = 2 * FEngine.SelSymbolHalf() + 6;
  LocShape1->SetBounds(FEngine.SelPoint().X - size / 2, FEngine.SelPoint().Y - size / 2, size, size);
  LocShape1->show();
  // The stereo pair page shows the point twice, so it gets a second mark. Every other page hides
  // that mark.
  if (FEngine.PlotPage() == ppStereoPair) {
    LocShape2->SetBounds(FEngine.SelPoint2().X - size / 2, FEngine.SelPoint2().Y - size / 2, size, size);
    LocShape2->show();
  } else {
    LocShape2->hide();
  }
}

void TVX_Graphs::HideSelectionMarks() {
  // The marks are checked before hiding, since this can run before they exist.
  if (LocShape1) LocShape1->hide();
  if (LocShape2) LocShape2->hide();
}

void TVX_Graphs::PUGotoSelectedClick(QObject*) {
  if (!ZVDataSheet1) return;
  const int row = FEngine.SelPoint().Row;
  // Selects the selected point's row across all columns.
  ZVDataSheet1->SetSelection(TGridRect{0, row, ZVDataSheet1->ColCount() - 1, row});
  // Scrolls up one row at a time until the row is on screen. The loop stops if the sheet refuses
  // to move its top row.
  while (row < ZVDataSheet1->TopRow()) {
    const int top = ZVDataSheet1->TopRow();
    ZVDataSheet1->SetTopRow(top - 1);
    if (ZVDataSheet1->TopRow() == top) break;
  }
  // Scrolls down until the row is the last visible one or above it. With a top of 10 and 20
  // visible rows, row 35 ends with a top row of 16.
  while (row > ZVDataSheet1->TopRow() + ZVDataSheet1->VisibleRowCount() - 1) {
    const int top = ZVDataSheet1->TopRow();
    ZVDataSheet1->SetTopRow(top + 1);
    if (ZVDataSheet1->TopRow() == top) break;
  }
}
