// The graphs window driven as a user drives it: page metrics per output target, the zoom with its
// history and scroll positions, the page drawn at two zooms, the mouse on the page (rotate, pan,
// rubber band, point selection), the commands' rules and Go to Selected.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <numbers>
#include <utility>

#include "GraphsFixture.h"
#include "common/TestEnv.h"
#include "components/ZVGLPaintBox.h"
#include "platform/Commands.h"
#include "platform/MathUtil.h"
#include "platform/Printer.h"
#include "platform/Shape.h"
#include "common/GraphsProbe.h"

namespace {

constexpr double kDeg = std::numbers::pi / 180;

void SendMouse(QWidget* W, QEvent::Type Type, QPoint At, Qt::MouseButton Button, Qt::MouseButtons Held,
               Qt::KeyboardModifiers Mods = Qt::NoModifier) {
  QMouseEvent e(Type, QPointF(At), W->mapToGlobal(QPointF(At)), Button, Held, Mods);
  QApplication::sendEvent(W, &e);
}

void Press(QWidget* W, QPoint At, Qt::MouseButton B) { SendMouse(W, QEvent::MouseButtonPress, At, B, B); }
void Move(QWidget* W, QPoint At, Qt::MouseButton Held) { SendMouse(W, QEvent::MouseMove, At, Qt::NoButton, Held); }
void Release(QWidget* W, QPoint At, Qt::MouseButton B) {
  SendMouse(W, QEvent::MouseButtonRelease, At, B, Qt::NoButton);
}

QRgb Rgb(TColor C) { return ToQColor(C).rgb() & 0xFFFFFF; }

// Whether any pixel within one pixel of (X, Y) has the colour.
bool ColourNear(const QImage& Img, int X, int Y, QRgb Colour) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int x = X + dx;
      const int y = Y + dy;
      if (x >= 0 && y >= 0 && x < Img.width() && y < Img.height() && (Img.pixel(x, y) & 0xFFFFFF) == Colour)
        return true;
    }
  return false;
}

}  // namespace

class GraphsWindowTest : public GraphsTest {
 protected:
  // The window shown at a known size, with the A4 page a machine without printers gets and a
  // 96 ppi screen.
  void ShowWindow(int Width = 760, int Height = 560) {
    TGraphsProbe::FScreenPPI(*graphs) = 96;
    graphs->resize(Width, Height);
    graphs->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(graphs.get()));
    graphs->LayoutPage();
  }
  QWidget* Box() { return graphs->GPaintBox; }
  int ViewW() { return graphs->GScrollBox->width() - TGraphsProbe::FVScrollWidth(*graphs); }
  int ViewH() { return graphs->GScrollBox->height() - TGraphsProbe::FVScrollWidth(*graphs); }
};

TEST_F(GraphsWindowTest, PageMetricsPerTargetForAKnownPrinterPage) {
  QTemporaryDir dir;
  TPrinter& printer = TPrinter::Instance();
  QPrinter* p = printer.QtPrinter();
  const QPageLayout oldLayout = p->pageLayout();
  const int oldResolution = p->resolution();
  printer.SetPdfOutput(dir.filePath(QStringLiteral("page.pdf")));
  p->setResolution(200);
  // Letter landscape with half-inch margins: a printable page of 10 x 7.5 inches.
  p->setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape, QMarginsF(0.5, 0.5, 0.5, 0.5),
                               QPageLayout::Inch));
  ASSERT_EQ(graphs->ReadPrinterMetrics(), 0);
  EXPECT_EQ(TGraphsProbe::FPrinterDPI(*graphs), 200);
  EXPECT_EQ(graphs->PrinterPageWidth(), 2000);
  EXPECT_EQ(graphs->PrinterPageHeight(), 1500);
  EXPECT_DOUBLE_EQ(graphs->PageAspect(), 2000.0 / 1500.0);
  EXPECT_EQ(graphs->Engine().Settings().FDefaultBMPHeight, 600);  // 800 wide, the printer's proportion
  TGraphsProbe::FScreenPPI(*graphs) = 96;

  struct TCase {
    TPageTarget Target;
    bool DisplaySize;
    int W, H, PPI;
    double Scale;
  };
  graphs->ActualSize1Click(graphs->ActualSize1);  // 2000 x 96 / 200 = 960 wide
  const int boxW = graphs->GPaintBox->width();
  const int boxH = graphs->GPaintBox->height();
  EXPECT_EQ(boxW, 960);
  EXPECT_EQ(boxH, 720 - 4);
  const TCase cases[] = {
      {ptPrinter, true, 2000, 1500, 200, 1.0},
      {ptScreen, true, 960, 720, 96, 1.0},
      {ptMetafile, true, 960, 720, 96, 1.0},
      {ptBitmap, true, boxW, boxH, 96, (boxW / 96.0) / 10.0},
      {ptBitmap, false, 800, 600, 96, (800 / 96.0) / 10.0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Target);
    ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FUseDisplayBMPSize = c.DisplaySize; });
    graphs->UpdatePageMetrics(c.Target);
    EXPECT_EQ(graphs->Engine().PageWidth(), c.W);
    EXPECT_EQ(graphs->Engine().PageHeight(), c.H);
    EXPECT_EQ(TGraphsProbe::FPagePPI(*graphs), c.PPI);
    EXPECT_DOUBLE_EQ(graphs->Engine().PagePxPerTenthMM(), c.PPI / 254.0);
    EXPECT_NEAR(graphs->Engine().PageScale(), c.Scale, 1e-12);
    EXPECT_DOUBLE_EQ(graphs->Engine().BaseSize(), 0.4 * c.W);
    EXPECT_DOUBLE_EQ(graphs->Engine().SeparationBase(), 0.4 * c.W);
  }
  graphs->LayoutPage();
  EXPECT_EQ(graphs->Engine().PageWidth(), 960);  // back on the screen

  // Without a usable printer the page is A4 landscape at 300 dpi.
  printer.SetPdfOutput(QString());
  p->setPageLayout(oldLayout);
  p->setResolution(oldResolution);
  if (QPrinterInfo::availablePrinters().isEmpty()) {
    EXPECT_EQ(graphs->ReadPrinterMetrics(), 2);
    EXPECT_EQ(graphs->PrinterPageWidth(), 3508);
    EXPECT_EQ(graphs->PrinterPageHeight(), 2480);
    EXPECT_EQ(TGraphsProbe::FPrinterDPI(*graphs), 300);
    EXPECT_EQ(graphs->Engine().Settings().FDefaultBMPHeight, 566);
    graphs->LayoutPage();
    EXPECT_EQ(graphs->Engine().PageWidth(), 1123);  // 1122.56 rounded
    EXPECT_EQ(graphs->Engine().PageHeight(), 794);
  }
}

TEST_F(GraphsWindowTest, ZoomStylesRectangleZoomAndHistory) {
  ShowWindow();
  // Fit: the scroll box's width less the scroll bar and 14 pixels.
  const int fitW = graphs->GScrollBox->width() - TGraphsProbe::FVScrollWidth(*graphs) - 14;
  EXPECT_EQ(TGraphsProbe::FZoomStyle(*graphs), 0);
  EXPECT_EQ(graphs->Engine().PageWidth(), fitW);
  EXPECT_EQ(graphs->Engine().PageHeight(), RoundInt(fitW / (3508.0 / 2480.0)));
  EXPECT_DOUBLE_EQ(graphs->Zoom(), fitW / 1123.0);
  EXPECT_EQ(graphs->GPaintBox->geometry(), QRect(4, 4, fitW, graphs->Engine().PageHeight() - 4));
  EXPECT_EQ(graphs->GShapePageborder->geometry(), QRect(3, 3, fitW + 2, graphs->Engine().PageHeight() - 2));

  // Fit while fitting changes nothing, not even the selection-zoom mode.
  graphs->SelectionZoom1Click(nullptr);
  graphs->FitToWindow1Click(nullptr);
  EXPECT_TRUE(TGraphsProbe::FSelectionZoomMode(*graphs));
  EXPECT_EQ(graphs->GPaintBox->statusTip(), QStringLiteral("Drag mouse to define zoom area (right-click cancels)."));
  graphs->ActualSize1Click(nullptr);
  EXPECT_FALSE(TGraphsProbe::FSelectionZoomMode(*graphs));
  EXPECT_EQ(graphs->GPaintBox->statusTip(),
            QStringLiteral("Plot area: Drag mouse or press arrow keys to rotate 3D graphs."));
  EXPECT_EQ(graphs->Engine().PageWidth(), 1123);
  EXPECT_DOUBLE_EQ(graphs->Zoom(), 1.0);
  EXPECT_TRUE(graphs->GPaintBox->BufferedPaintCanvas());

  // A rectangle zoom fills the view with the rectangle and scrolls to its corner.
  graphs->ZoomToRect(TRect{100, 50, 499, 349});
  const double z1 = std::min({10.0, ViewW() / 400.0, ViewH() / 300.0});
  EXPECT_EQ(TGraphsProbe::FZoomStyle(*graphs), 2);
  EXPECT_DOUBLE_EQ(graphs->Zoom(), z1);
  EXPECT_EQ(graphs->Engine().PageWidth(), RoundInt(1123 * z1));
  ASSERT_EQ(TGraphsProbe::FZoomHistory(*graphs).size(), 1u);
  EXPECT_EQ(TGraphsProbe::FZoomHistory(*graphs)[0].ZoomStyle, 1);
  const int contentW = graphs->GScrollContent->width();
  EXPECT_EQ(graphs->GScrollBox->horizontalScrollBar()->value(), RoundInt(contentW * (100.0 / 1123)));
  EXPECT_EQ(graphs->GScrollBox->verticalScrollBar()->value(),
            RoundInt(graphs->GScrollContent->height() * (50.0 / 794)));

  // Output while zoomed returns to the same view.
  graphs->GScrollBox->horizontalScrollBar()->setValue(333);
  graphs->UpdatePageMetrics(ptPrinter);
  EXPECT_EQ(graphs->Engine().PageWidth(), 3508);
  graphs->LayoutPage();
  EXPECT_EQ(graphs->GScrollBox->horizontalScrollBar()->value(), 333);

  // A one-pixel band enlarges by the cap of 10; repeated zooms stop at 30, still scrolling.
  graphs->ZoomToRect(TRect{10, 10, 10, 10});
  EXPECT_DOUBLE_EQ(graphs->Zoom(), z1 * 10);
  EXPECT_FALSE(graphs->GPaintBox->BufferedPaintCanvas());  // far beyond 1280 x 1024
  while (graphs->Zoom() < 30) graphs->ZoomToRect(TRect{0, 0, 0, 0});
  const size_t steps = TGraphsProbe::FZoomHistory(*graphs).size();
  graphs->ZoomToRect(TRect{3000, 2000, 3000, 2000});
  EXPECT_DOUBLE_EQ(graphs->Zoom(), 30);
  EXPECT_EQ(TGraphsProbe::FZoomHistory(*graphs).size(), steps + 1);
  EXPECT_EQ(graphs->GScrollBox->horizontalScrollBar()->value(),
            RoundInt(graphs->GScrollContent->width() * (3000.0 / graphs->Engine().PageWidth())));

  // Zoom Back walks back through every step; the last one empties the history.
  double last = graphs->Zoom();
  while (TGraphsProbe::FZoomHistory(*graphs).size() > 1) {
    const double expected = TGraphsProbe::FZoomHistory(*graphs).back().Zoom;
    graphs->ZoomBack1Click(nullptr);
    EXPECT_DOUBLE_EQ(graphs->Zoom(), expected);
    EXPECT_LE(graphs->Zoom(), last);
    last = graphs->Zoom();
  }
  EXPECT_DOUBLE_EQ(graphs->Zoom(), z1);
  graphs->ZoomBack1Click(nullptr);
  EXPECT_EQ(TGraphsProbe::FZoomStyle(*graphs), 1);
  EXPECT_TRUE(graphs->GPaintBox->BufferedPaintCanvas());
  EXPECT_TRUE(TGraphsProbe::FZoomHistory(*graphs).empty());
  EXPECT_EQ(graphs->GScrollBox->horizontalScrollBar()->value(), 0);
  graphs->ZoomBack1Click(nullptr);  // nothing left
  EXPECT_EQ(TGraphsProbe::FZoomStyle(*graphs), 1);

  // Resizing the window re-fits only in fit style.
  graphs->resize(700, 500);
  QApplication::processEvents();
  EXPECT_EQ(graphs->Engine().PageWidth(), 1123);
  graphs->FitToWindow1Click(nullptr);
  graphs->resize(640, 480);
  QApplication::processEvents();
  EXPECT_EQ(graphs->Engine().PageWidth(), graphs->GScrollBox->width() - TGraphsProbe::FVScrollWidth(*graphs) - 14);
}

TEST_F(GraphsWindowTest, TriangleVerticesLandWhereThePageArithmeticPutsThem) {
  ShowWindow();
  graphs->GTabSet->setCurrentIndex(2);
  ASSERT_EQ(graphs->Engine().PlotPage(), 2);
  const QRgb gray = Rgb(clGray);
  auto check = [&](int W, int H) {
    const QImage img = graphs->GPaintBox->grab().toImage();
    ASSERT_EQ(img.width(), W);
    const double side = 0.4 * W * 1.5;
    const int ox = RoundInt(W * 0.5 - 0.5 * side);
    const int oy = RoundInt(H * 0.5 + 0.433 * side);
    const int ax = RoundInt(side + ox);
    const int bx = RoundInt(0.5 * side + ox);
    const int by = RoundInt(oy - 0.8660254037844 * side);
    EXPECT_TRUE(ColourNear(img, ox, oy, gray));  // C
    EXPECT_TRUE(ColourNear(img, ax, oy, gray));  // A
    EXPECT_TRUE(ColourNear(img, bx, by, gray));  // B
    EXPECT_TRUE(ColourNear(img, (ox + ax) / 2, oy, gray));
    EXPECT_FALSE(ColourNear(img, bx, (by + oy) / 2, gray));  // inside
    EXPECT_FALSE(ColourNear(img, bx, by - 40, gray));        // above the top
  };
  graphs->ActualSize1Click(nullptr);
  check(1123, 794);
  graphs->ZoomToRect(TRect{0, 0, 561, 396});  // about half the page into the view
  const int w = graphs->Engine().PageWidth();
  EXPECT_EQ(w, RoundInt(1123 * graphs->Zoom()));
  ASSERT_GT(w, 1123);
  check(w, RoundInt(w / (3508.0 / 2480.0)));
}

TEST_F(GraphsWindowTest, MouseRotatesPansAndDrawsTheZoomBand) {
  ShowWindow();
  const double z = graphs->Engine().Settings().FZRot;
  const double x = graphs->Engine().Settings().FXRot;
  // One pixel per move never rotates; two or more rotate by one step per axis.
  Press(Box(), {100, 100}, Qt::LeftButton);
  Move(Box(), {101, 100}, Qt::LeftButton);
  Move(Box(), {102, 101}, Qt::LeftButton);
  EXPECT_DOUBLE_EQ(graphs->Engine().Settings().FZRot, z);
  Move(Box(), {104, 101}, Qt::LeftButton);
  EXPECT_NEAR(graphs->Engine().Settings().FZRot, z + 2 * kDeg, 1e-12);
  EXPECT_TRUE(QApplication::overrideCursor() != nullptr);
  Move(Box(), {60, 130}, Qt::LeftButton);
  EXPECT_NEAR(graphs->Engine().Settings().FZRot, z, 1e-12);
  EXPECT_NEAR(graphs->Engine().Settings().FXRot, x + 2 * kDeg, 1e-12);
  Release(Box(), {60, 130}, Qt::LeftButton);
  EXPECT_FALSE(TGraphsProbe::FMouseDragged(*graphs));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // The triangular page: a left drag neither rotates nor changes the cursor.
  graphs->SetPlotPage(ppTriangularPlot);
  Press(Box(), {100, 100}, Qt::LeftButton);
  Move(Box(), {140, 140}, Qt::LeftButton);
  EXPECT_DOUBLE_EQ(graphs->Engine().Settings().FXRot, x + 2 * kDeg);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  Release(Box(), {140, 140}, Qt::LeftButton);

  // A right drag pans and shows no menu; a right click shows it.
  const int pw = graphs->Engine().PageWidth();
  const int ph = graphs->Engine().PageHeight();
  Press(Box(), {200, 200}, Qt::RightButton);
  Move(Box(), {201, 200}, Qt::RightButton);
  Move(Box(), {211, 196}, Qt::RightButton);
  EXPECT_TRUE(TGraphsProbe::FPanning(*graphs));
  EXPECT_DOUBLE_EQ(graphs->Engine().PageCentre()[0], 0.5 + 10.0 / pw);  // the one-pixel move counts no more
  EXPECT_DOUBLE_EQ(graphs->Engine().PageCentre()[1], 0.5 - 4.0 / ph);
  Release(Box(), {211, 196}, Qt::RightButton);
  QApplication::processEvents();
  EXPECT_FALSE(TGraphsProbe::FPanning(*graphs));
  EXPECT_FALSE(graphs->GPopupMenu->isVisible());
  graphs->UpdateMenuStates(graphs->GMView);
  EXPECT_TRUE(graphs->ResetLocation1->isEnabled());
  graphs->ResetLocation1Click(nullptr);
  graphs->UpdateMenuStates(graphs->GMView);
  EXPECT_FALSE(graphs->ResetLocation1->isEnabled());

  // Selection zoom: the band is clipped to the page; a right click leaves the mode and opens the menu.
  ASSERT_EQ(TGraphsProbe::FZoomStyle(*graphs), 0);
  ASSERT_TRUE(TGraphsProbe::FZoomHistory(*graphs).empty());
  const double fitZoom = graphs->Zoom();
  graphs->SelectionZoom1Click(nullptr);
  Press(Box(), {60, 40}, Qt::LeftButton);
  Move(Box(), {10, 90}, Qt::LeftButton);
  EXPECT_EQ(graphs->SelZShape->geometry(), QRect(10, 40, 50, 50));
  Move(Box(), {-20, 5000}, Qt::LeftButton);
  EXPECT_EQ(graphs->SelZShape->geometry().left(), 0);
  EXPECT_EQ(graphs->SelZShape->geometry().top() + graphs->SelZShape->geometry().height(),
            graphs->GPaintBox->height() - 1);
  Move(Box(), {110, 80}, Qt::LeftButton);
  Release(Box(), {110, 80}, Qt::LeftButton);
  EXPECT_FALSE(TGraphsProbe::FSelectionZoomMode(*graphs));
  EXPECT_FALSE(graphs->SelZShape->isVisible());
  EXPECT_EQ(TGraphsProbe::FZoomStyle(*graphs), 2);
  // The history keeps the fitting view the band zoomed from: style, factor and the top-left scroll.
  ASSERT_EQ(TGraphsProbe::FZoomHistory(*graphs).size(), 1u);
  EXPECT_EQ(TGraphsProbe::FZoomHistory(*graphs).back().ZoomStyle, 0);
  EXPECT_DOUBLE_EQ(TGraphsProbe::FZoomHistory(*graphs).back().Zoom, fitZoom);
  EXPECT_EQ(TGraphsProbe::FZoomHistory(*graphs).back().ScrollFraction[0], 0);
  EXPECT_EQ(TGraphsProbe::FZoomHistory(*graphs).back().ScrollFraction[1], 0);
  EXPECT_DOUBLE_EQ(graphs->Zoom(), fitZoom * std::min({10.0, ViewW() / 51.0, ViewH() / 41.0}));

  // A click without a drag in selection-zoom mode does not zoom.
  const size_t depth = TGraphsProbe::FZoomHistory(*graphs).size();
  graphs->SelectionZoom1Click(nullptr);
  Press(Box(), {30, 30}, Qt::LeftButton);
  Release(Box(), {30, 30}, Qt::LeftButton);
  EXPECT_EQ(TGraphsProbe::FZoomHistory(*graphs).size(), depth);
  Press(Box(), {30, 30}, Qt::RightButton);
  EXPECT_FALSE(TGraphsProbe::FSelectionZoomMode(*graphs));
  Release(Box(), {30, 30}, Qt::RightButton);
  QApplication::processEvents();
  EXPECT_TRUE(graphs->GPopupMenu->isVisible());
  graphs->GPopupMenu->hide();
}

TEST_F(GraphsWindowTest, ClickingAPointSelectsItsCaseOnEitherStereoImage) {
  MakeSheet({"Si", "Al", "Fe", "Mg", "Name"},
            {{"1", "1", "1", "1", "one"}, {"5", "1", "1", "1", "two"}, {"1", "1", "6", "2", "three"}});
  Link();
  ChooseApexes({1, 2, 3, 4});
  settings->SCBoxLabelVar->setCurrentIndex(5);
  settings->SCBoxChange(settings->SCBoxLabelVar);
  ASSERT_EQ(graphs->Engine().PlotState(), 2);
  ShowWindow();
  graphs->GTabSet->setCurrentIndex(1);
  (void)graphs->GPaintBox->grab();
  // Row 2's images: the left view's entries come first.
  std::vector<THitEntry> images;
  for (int i = 0; i < graphs->Engine().HitCount(); ++i)
    if (graphs->Engine().HitList()[i].Row == 2) images.push_back(graphs->Engine().HitList()[i]);
  ASSERT_EQ(images.size(), 2u);
  EXPECT_TRUE(graphs->Engine().IsCasePlotted(2));

  Press(Box(), {images[1].X + 3, images[1].Y - 2}, Qt::LeftButton);
  Release(Box(), {images[1].X + 3, images[1].Y - 2}, Qt::LeftButton);
  ASSERT_TRUE(graphs->Engine().PointSelected());
  EXPECT_EQ(graphs->Engine().SelPoint().Row, 2);
  QString hint = QStringLiteral("[2] two");
  for (int c = 1; c <= 3; ++c) hint += "\r\n" + sheet->GetColName(c) + ": " + sheet->Cells(c, 2);
  EXPECT_EQ(graphs->LocShape1->toolTip(), hint + "\r\nMg: " + sheet->Cells(4, 2));
  (void)graphs->GPaintBox->grab();
  const int size = 2 * graphs->Engine().SelSymbolHalf() + 6;
  EXPECT_TRUE(graphs->LocShape1->isVisible());
  EXPECT_TRUE(graphs->LocShape2->isVisible());
  EXPECT_EQ(graphs->LocShape1->geometry(), QRect(images[0].X - size / 2, images[0].Y - size / 2, size, size));
  EXPECT_EQ(graphs->LocShape2->geometry(), QRect(images[1].X - size / 2, images[1].Y - size / 2, size, size));

  // The marks pass the mouse on to the page: a drag that starts on one rotates.
  const double z = graphs->Engine().Settings().FZRot;
  Press(graphs->LocShape2, {1, 1}, Qt::LeftButton);
  Move(graphs->LocShape2, {6, 1}, Qt::LeftButton);
  Release(graphs->LocShape2, {6, 1}, Qt::LeftButton);
  EXPECT_NEAR(graphs->Engine().Settings().FZRot, z + 2 * kDeg, 1e-12);
  EXPECT_TRUE(graphs->Engine().PointSelected());

  // The triangular page drops the D line from the hint and disables the D chooser.
  graphs->TriangularPlot1Click(nullptr);
  EXPECT_EQ(graphs->Engine().PlotPage(), 2);
  EXPECT_FALSE(graphs->GCBoxD->isEnabled());
  EXPECT_EQ(graphs->LocShape1->toolTip(), hint);
  graphs->SingleTetrahedron1Click(nullptr);
  EXPECT_TRUE(graphs->GCBoxD->isEnabled());

  // A click beside every point clears the selection; hidden points count as not plotted.
  (void)graphs->GPaintBox->grab();
  Press(Box(), {2, 2}, Qt::LeftButton);
  Release(Box(), {2, 2}, Qt::LeftButton);
  EXPECT_FALSE(graphs->Engine().PointSelected());
  EXPECT_FALSE(graphs->LocShape1->isVisible());
  graphs->SelectCase(3);
  EXPECT_TRUE(graphs->Engine().PointSelected());
  EXPECT_EQ(graphs->Engine().SelPoint().Row, 3);
  graphs->VPoints1Click(nullptr);
  EXPECT_FALSE(graphs->Engine().IsCasePlotted(3));
  graphs->SetPointSelected(false);
  graphs->SelectCase(3);
  EXPECT_FALSE(graphs->Engine().PointSelected());
}

TEST_F(GraphsWindowTest, ShortcutsFollowTheMenuRules) {
  ShowWindow();
  graphs->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(graphs.get()));
  const double z = graphs->Engine().Settings().FZRot;
  QTest::keyClick(graphs.get(), Qt::Key_Right);
  EXPECT_NEAR(graphs->Engine().Settings().FZRot, z + 2 * kDeg, 1e-12);
  graphs->SetPlotPage(ppTriangularPlot);
  QTest::keyClick(graphs.get(), Qt::Key_Right);  // no rotation on the triangular page
  EXPECT_NEAR(graphs->Engine().Settings().FZRot, z + 2 * kDeg, 1e-12);

  const double sep = graphs->Engine().Settings().FStereoSFactor;
  QTest::keyClick(graphs.get(), Qt::Key_Right, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(graphs->Engine().Settings().FStereoSFactor, sep);
  graphs->SetPlotPage(ppStereoPair);
  QTest::keyClick(graphs.get(), Qt::Key_Right, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(graphs->Engine().Settings().FStereoSFactor, sep + 0.05);

  // Reduce never takes the scale to 0.05 or below; Enlarge has no limit.
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FScale = 0.15; });
  QTest::keyClick(graphs.get(), Qt::Key_Down, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(graphs->Engine().Settings().FScale, 0.15 - 0.05);
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FScale = 0.1; });
  QTest::keyClick(graphs.get(), Qt::Key_Down, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(graphs->Engine().Settings().FScale, 0.1 - 0.05 > 0.05 ? 0.05 : 0.1);

  QTest::keyClick(graphs.get(), Qt::Key_A);
  EXPECT_EQ(TGraphsProbe::FZoomStyle(*graphs), 1);
  QTest::keyClick(graphs.get(), Qt::Key_Z);
  EXPECT_TRUE(TGraphsProbe::FSelectionZoomMode(*graphs));
  QTest::keyClick(graphs.get(), Qt::Key_F);
  EXPECT_EQ(TGraphsProbe::FZoomStyle(*graphs), 0);
  EXPECT_FALSE(TGraphsProbe::FSelectionZoomMode(*graphs));

  graphs->UpdateToolbar();
  EXPECT_EQ(graphs->GStatusPanels[0]->text(), QStringLiteral("np: OFF"));
  EXPECT_TRUE(graphs->GTBFitToWindow->isChecked());
  EXPECT_FALSE(graphs->GTBZoomBack->isEnabled());
  EXPECT_FALSE(graphs->GTBButtonPoints->isEnabled());  // no variables chosen
}

TEST_F(GraphsWindowTest, GoToSelectedSelectsAndScrollsToTheRow) {
  std::vector<QStringList> rows;
  for (int r = 1; r <= 80; ++r) rows.push_back({QString::number(r), "1", "1"});
  MakeSheet({"A", "B", "C"}, rows);
  sheet->resize(300, 200);
  sheet->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
  TPlotEngineProbe::FSelPoint(graphs->Engine()).Row = 60;
  graphs->PUGotoSelectedClick(nullptr);
  const TGridRect s = sheet->Selection();
  EXPECT_EQ(s.Left, 0);
  EXPECT_EQ(s.Right, sheet->ColCount() - 1);
  EXPECT_EQ(s.Top, 60);
  EXPECT_EQ(s.Bottom, 60);
  EXPECT_EQ(sheet->TopRow() + sheet->VisibleRowCount() - 1, 60);  // scrolled just far enough
  TPlotEngineProbe::FSelPoint(graphs->Engine()).Row = 2;
  graphs->PUGotoSelectedClick(nullptr);
  EXPECT_EQ(sheet->TopRow(), 2);
}

// The graphs window's Copy and Export on 100,000 plotted cases, each under an address-space cap a
// few to a hundred MB above what the window uses: done (the clipboard holds the picture, the file is
// written whole), or told with a message, never killed; told as not completed, since neither
// changes the page, and with the screen's page laid out again. Such caps do not bind under
// AddressSanitizer, where the test skips.
TEST_F(GraphsTest, CommandsShortOfMemoryAreDoneOrToldNeverKilled) {
  if (!testenv::AllocationsMeetLimits) GTEST_SKIP() << "address-space caps do not bind here";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  constexpr int kCases = 100000;
  std::vector<QStringList> rows;
  rows.reserve(kCases);
  for (int r = 0; r < kCases; ++r)
    rows.push_back({QString::number(r % 97 + 1), QString::number(r % 89 + 1), QString::number(r % 83 + 1)});
  MakeSheet({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, rows);
  Link();
  ChooseApexes({1, 2, 3});
  QTemporaryDir dir;
  const QString bmp = dir.filePath(QStringLiteral("graph.bmp"));
  struct C {
    const char* name;
    QAction* TVX_Graphs::*action;
    std::function<bool()> done;
  };
  const C cases[] =
      {
          {"Copy", &TVX_Graphs::Copy1,
           [] {
    const QMimeData* m = QGuiApplication::clipboard()->mimeData();
    return m && m->hasImage();
           }},
          {"Export", &TVX_Graphs::Export1,
           [&] {
    QFile f(bmp);
    return f.open(QIODevice::ReadOnly) && f.read(2) == "BM" && !QImage(bmp).isNull();
           }},
          };
  constexpr qint64 kMB = 1024 * 1024;
  int told = 0;
  const testenv::TDoneOrTold doneOrTold{&told};
  // The page metrics the engine draws with.
  const auto metrics = [this] {
    const TPlotEngine& e = graphs->Engine();
    return std::array<double, 3>{double(e.PageWidth()), double(e.PageHeight()), e.PageScale()};
  };
  for (const C& c : cases)
    for (const qint64 margin : {4 * kMB, 16 * kMB, 64 * kMB, 128 * kMB}) {
      EXPECT_EXIT(
          {
            QGuiApplication::clipboard()->clear();
            ui.ui.Clear();
            ui.ui.QueueText(bmp);
            const auto screen = metrics();
            if (!testenv::LimitAddressSpace(margin)) testenv::EndChild(false, "no limit");
            (graphs.get()->*c.action)->trigger();
            testenv::LiftAddressSpaceLimit();
            QString said;
            for (const TUiRequest& r : ui.ui.requests)
              if (r.kind != TUiRequest::SaveFile) said += r.text;
            if (metrics() != screen)
              testenv::EndChild(false, "the page keeps the output's metrics: " + said);
            if (said.isEmpty()) testenv::EndChild(c.done(), "nothing said, and the command was not done");
            // A bitmap that cannot be made is the platform's own report; any other shortage is the
            // runner's, and the page is as it was.
            const QString bitmap = QStringLiteral("Out of memory.");
            const QString rest = said.startsWith(bitmap) ? said.mid(bitmap.size()) : said;
            if (rest == QStringLiteral("Not enough memory for \"%1\".\n\rThe command was not completed.")
                            .arg(QLatin1String(c.name)))
              std::_Exit(testenv::kToldUnchanged);
            testenv::EndChild(rest.isEmpty(), said);
          },
          doneOrTold, "")
          << c.name << " with " << margin / kMB << " MB";
    }
  std::printf("[ graphs outputs under caps ] %d told, not completed\n", told);
}

// Copy meeting memory running out as it makes its bitmap (one too large for the memory, whose
// report then runs short): told once as not completed, since the page did not change, and the
// screen's page laid out again, not left at the bitmap's size; the next Copy is done.
// (AddressSanitizer ends the program at such an allocation instead of failing it: skipped there.)
TEST_F(GraphsTest, CopyShortOfMemoryIsToldNotCompletedAndLeavesTheScreenPage) {
  if (!testenv::AllocationsMeetLimits) GTEST_SKIP() << "a bitmap too large for the memory ends the program here";
  struct TShortUi : TScriptedUiServices {
    bool FailNext = false;
    int MessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) override {
      if (std::exchange(FailNext, false)) throw std::bad_alloc();
      return TScriptedUiServices::MessageDlg(Msg, DlgType, Buttons, HelpCtx);
    }
  } shortUi;
  MakeSheet({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
            {{"1", "2", "3"}, {"3", "2", "1"}, {"2", "2", "2"}});
  Link();
  ChooseApexes({1, 2, 3});
  TPlotEngine& e = graphs->Engine();
  e.SetUseDisplayBMPSize(false);
  e.SetDefaultBMPWidth(2000000, graphs->PageAspect());
  const std::array<double, 3> screen{double(e.PageWidth()), double(e.PageHeight()), e.PageScale()};
  SetUiServices(&shortUi);
  const TAtScopeEnd restore([this] { SetUiServices(&ui.ui); });
  shortUi.FailNext = true;
  graphs->Copy1->trigger();
  ASSERT_EQ(shortUi.requests.size(), 1u);
  EXPECT_EQ(shortUi.requests[0].text, QStringLiteral("Not enough memory for \"Copy\".\n\rThe command was not completed."));
  EXPECT_EQ((std::array<double, 3>{double(e.PageWidth()), double(e.PageHeight()), e.PageScale()}), screen);
  e.SetDefaultBMPWidth(800, graphs->PageAspect());
  shortUi.Clear();
  QGuiApplication::clipboard()->clear();
  graphs->Copy1->trigger();
  EXPECT_TRUE(shortUi.requests.empty());
  const QMimeData* m = QGuiApplication::clipboard()->mimeData();
  EXPECT_TRUE(m && m->hasImage());
}
