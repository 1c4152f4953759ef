// The plot engine: barycentric coordinates, plot states, style values, the warnings log, the
// variable choosers, the projection with its depth order, and the paint pass on an image.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QSignalBlocker>
#include <cmath>
#include <numbers>

#include "GraphsFixture.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/TextCodec.h"

namespace {


QRgb Rgb(TColor C) { return ToQColor(C).rgb() & 0xFFFFFF; }
QRgb PixelAt(const QImage& Img, int X, int Y) { return Img.pixel(X, Y) & 0xFFFFFF; }

QStringList Texts(const TRecordingCanvas& C) {
  QStringList out;
  for (const TCanvasRecord& r : C.Records())
    if (r.Kind == TCanvasRecord::rkTextOut) out << r.Text;
  return out;
}

}  // namespace

QImage GraphsTest::Render(int Width, int Height, TPageTarget Target) {
  QImage img(Width, Height, QImage::Format_RGB32);
  img.fill(Qt::white);
  graphs->Engine().SetPageMetrics(Width, Height, 96.0 / 254.0, 1.0);
  TQtCanvas canvas(&img);
  graphs->PaintPage(canvas, Target);
  return img;
}

// ---------------------------------------------------------------------------------------------

TEST_F(GraphsTest, WarningsLogTextAndFile) {
  MakeSheet({"A", "B", "C"}, {{"1", "1", "1"}, {"1", "", "1"}, {"0", "0", "0"}, {"-1", "-1", "1"}, {"", "2", "2"}});
  sheet->UntagRow(5);  // problems of untagged cases are listed too
  Link();
  ChooseApexes({1, 2, 3});
  graphs->Engine().SetPlotPage(ppTriangularPlot);
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FLogWarnings = true; });
  graphs->UpdatePlotState();
  const QStringList expected{"File: /data/Rocks.vxp",         "Plot type: Barycentric triangular",
                             "----------------",              "Case 2: Missing value(s)",
                             "Case 3: Barycentric sum equals zero", "Case 4: Negative barycentric sum",
                             "Case 5: Missing value(s)"};
  EXPECT_EQ(graphs->WarningsLog(), expected);
  QFile f(TVX_Graphs::WarningsLogFileName());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), EncodeWin1252(expected.join("\r\n") + "\r\n"));
  f.close();

  // A tetrahedral page in plot state 1 logs its header only.
  graphs->Engine().SetPlotPage(ppSingleTetrahedron);
  graphs->UpdatePlotState();
  EXPECT_EQ(graphs->WarningsLog(),
            (QStringList{"File: /data/Rocks.vxp", "Plot type: Barycentric tetrahedral", "----------------"}));

  // A log that cannot be written is reported and still kept in memory.
  ASSERT_TRUE(QFile::remove(f.fileName()));
  ASSERT_TRUE(QDir().mkpath(f.fileName()));
  graphs->Engine().SetPlotPage(ppTriangularPlot);
  graphs->UpdatePlotState();
  EXPECT_EQ(ui.ui.Count(TUiRequest::Message), 1);
  EXPECT_EQ(graphs->WarningsLog().size(), 7);
  QDir().rmdir(f.fileName());
}

// The style choosers read the grid's cells and set the settings window's buttons.
TEST_F(GraphsTest, StyleColumnsReadTheGridAndSetTheButtons) {
  MakeSheet({"Symbol", "Color", "Size"}, {{"#20", "$0000FF", "-3"}, {"-5.5", "3", "1500"}, {"abc", "x", "2.5"}});
  Link();
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FDefSymbShape = 7; });
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FDefSymbColor = 0x123456; });
  graphs->LoadStyleColumn(0, 1);
  graphs->LoadStyleColumn(1, 2);
  graphs->LoadStyleColumn(2, 3);
  ASSERT_TRUE(graphs->Engine().SymbolShapes() && graphs->Engine().SymbolColors() && graphs->Engine().SymbolSizes());
  EXPECT_EQ(*graphs->Engine().SymbolShapes(), (std::vector<uint8_t>{0, 1, 6, 7}));
  EXPECT_EQ(*graphs->Engine().SymbolColors(), (std::vector<TColor>{0, 0x0000FF, 0x008000, 0x123456}));
  // The grid's own numbers; 2.5 rounds to even.
  EXPECT_EQ(*graphs->Engine().SymbolSizes(), (std::vector<int>{0, 0, 1000, 2}));
  EXPECT_FALSE(graphs->Engine().Settings().FUseDefShape || graphs->Engine().Settings().FUseDefColor || graphs->Engine().Settings().FUseDefSize);
  EXPECT_TRUE(settings->SRBSymbolShapeVar->isEnabled() && settings->SRBSymbolShapeVar->isChecked());
  EXPECT_TRUE(settings->SRBSymbolColorVar->isChecked() && settings->SRBSymbolSizeVar->isChecked());

  settings->SRBSymbolDefaultColor->click();
  EXPECT_TRUE(graphs->Engine().Settings().FUseDefColor);
  settings->SRBSymbolColorVar->click();
  EXPECT_FALSE(graphs->Engine().Settings().FUseDefColor);

  graphs->LoadStyleColumn(0, 0);
  EXPECT_FALSE(graphs->Engine().SymbolShapes());
  EXPECT_TRUE(graphs->Engine().Settings().FUseDefShape);
  EXPECT_TRUE(settings->SRBSymbolDefaultShape->isChecked());
  EXPECT_FALSE(settings->SRBSymbolShapeVar->isEnabled());

  graphs->LoadStyleColumn(3, 1);
  EXPECT_TRUE(graphs->Engine().HasLabelVar());
  EXPECT_FALSE(graphs->Engine().Settings().FUseCaseNumbers);
  EXPECT_TRUE(settings->SRBUseVarLabel->isChecked());
}

TEST_F(GraphsTest, ConnectAssignsAndDisconnectClears) {
  MakeSheet({"V1", "V2", "V3", "V4", "V5", "V6", "COLOR", "label", "Size", "size"},
            {{"1", "2", "3", "4", "5", "6", "1", "x", "10", "20"}}, {1, 2, 3, 4, 5, 6});
  graphs->Connect();
  EXPECT_TRUE(host.linked);
  EXPECT_EQ(graphs->windowTitle(), "DezavuGraphs [Connected to Rocks.vxp]");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(graphs->ApexChooser(i)->currentIndex(), i + 1);
  EXPECT_EQ(graphs->Engine().PlotState(), 2);
  EXPECT_EQ(settings->SCBSymbolColorVar->currentIndex(), 7);
  EXPECT_EQ(settings->SCBoxLabelVar->currentIndex(), 8);
  EXPECT_EQ(settings->SCBSymbolSizeVar->currentIndex(), 10);  // the last of two matches
  EXPECT_EQ(settings->SCBSymbolShapeVar->currentIndex(), 0);
  EXPECT_EQ((*graphs->Engine().SymbolSizes())[1], 20);
  EXPECT_FALSE(graphs->Engine().Settings().FUseDefColor);

  // Closing keeps the choices for the next Connect; a new sheet clears them.
  graphs->Disconnect(false);
  EXPECT_FALSE(host.linked);
  EXPECT_EQ(graphs->Engine().RowCount(), 0);
  EXPECT_FALSE(graphs->Engine().ApexValues()[0]);
  graphs->Connect();
  EXPECT_EQ(graphs->GCBoxD->currentIndex(), 4);
  EXPECT_EQ(graphs->Engine().PlotState(), 2);
  // The user's choice of "(No Selection)" for apex D reaches the handler.
  graphs->GCBoxD->setCurrentIndex(0);
  emit graphs->GCBoxD->activated(0);
  EXPECT_EQ(graphs->Engine().PlotState(), 1);
  graphs->Disconnect(true);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(graphs->ApexChooser(i)->count(), 1);
  EXPECT_EQ(settings->SCBLinRegVar->count(), 1);
  EXPECT_EQ(graphs->GCBoxA->itemText(0), "(No Selection)");
}

TEST_F(GraphsTest, ChoosersFollowRenameInsertAndDelete) {
  MakeSheet({"P", "Q", "R", "S", "Symbol"}, {{"1", "2", "3", "4", "5"}, {"2", "2", "2", "2", "6"}});
  Link();
  ChooseApexes({1, 2, 3, 4});
  graphs->StyleChooser(0)->setCurrentIndex(5);
  settings->SCBoxChange(settings->SCBSymbolShapeVar);
  ASSERT_EQ(graphs->Engine().PlotState(), 2);
  ASSERT_EQ((*graphs->Engine().SymbolShapes())[1], 5);

  sheet->SetColName(2, "Q2");
  graphs->RenameVariable(2, true);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(graphs->ApexChooser(i)->itemText(2), "Q2");
  for (int k = 0; k < 6; ++k) EXPECT_EQ(graphs->StyleChooser(k)->itemText(2), "Q2");
  EXPECT_EQ(graphs->GCBoxB->currentIndex(), 2);
  EXPECT_EQ(graphs->GCBoxB->currentText(), "Q2");

  sheet->InsertCols(1, 1, true);
  graphs->RebuildVariableLists(false);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(graphs->ApexChooser(i)->currentIndex(), i + 2);
  EXPECT_EQ(settings->SCBSymbolShapeVar->currentIndex(), 6);
  EXPECT_EQ(graphs->Engine().PlotState(), 2);

  sheet->DeleteCols(5, 5);  // apex D
  graphs->RebuildVariableLists(false);
  EXPECT_EQ(graphs->GCBoxD->currentIndex(), 0);
  EXPECT_EQ(graphs->Engine().PlotState(), 1);

  sheet->DeleteCols(3, 3);  // apex B
  graphs->RebuildVariableLists(false);
  EXPECT_EQ(graphs->GCBoxB->currentIndex(), 0);
  EXPECT_EQ(graphs->Engine().PlotState(), 0);
  EXPECT_EQ(graphs->GCBoxC->currentText(), "R");

  sheet->DeleteCols(4, 4);  // the shape variable
  graphs->RebuildVariableLists(false);
  EXPECT_EQ(settings->SCBSymbolShapeVar->currentIndex(), 0);
  EXPECT_TRUE(graphs->Engine().Settings().FUseDefShape);
  EXPECT_FALSE(graphs->Engine().SymbolShapes());
}

// The engine learns the choices when a chooser moves; the paint pass reads no widget.
TEST_F(GraphsTest, ChoicesReachTheEngineWhenAChooserMovesNotOnPaint) {
  MakeSheet({"P", "Q", "R", "S", "Name"}, {{"1", "2", "3", "4", "a"}, {"2", "2", "2", "2", "b"}});
  Link();
  ChooseApexes({1, 2, 3, 4});
  EXPECT_EQ(graphs->Engine().ApexNames()[1], "Q");
  EXPECT_EQ(graphs->Engine().ApexCols()[3], 4);

  // Moved by code: the engine follows at once, before any paint.
  graphs->StyleChooser(3)->setCurrentIndex(5);
  EXPECT_EQ(graphs->Engine().LabelCol(), 5);
  EXPECT_EQ(graphs->Engine().StyleCols()[3], 5);

  // A chooser moved behind the window's back is not read by a paint.
  {
    const QSignalBlocker block(graphs->GCBoxA);
    graphs->GCBoxA->setCurrentIndex(2);
  }
  (void)Render(300, 200, ptScreen);
  EXPECT_EQ(graphs->Engine().ApexCols()[0], 1);
  EXPECT_EQ(graphs->Engine().ApexNames()[0], "P");
}

TEST_F(GraphsTest, ColumnsChangedReloadsChosenColumns) {
  MakeSheet({"A", "B", "C"}, {{"2", "3", "5"}});
  Link();
  ChooseApexes({1, 2, 3});
  sheet->SetCell(1, 1, "12");
  graphs->ColumnsChanged(1, 1);
  EXPECT_NEAR(graphs->Engine().TriPoints()[1].X, 0.6 + 0.5 * 0.15, 1e-15);
  sheet->SetCell(2, 1, "");
  graphs->ColumnsChanged(2, 3);
  EXPECT_TRUE(graphs->Engine().TriPoints()[1].MissingB);
  EXPECT_FALSE(graphs->Engine().TriPoints()[1].Plottable);
}

// ---------------------------------------------------------------------------------------------
// Projection

TEST_F(GraphsTest, DepthOrderTiesFollowTheIndexSort) {
  // Rows 1 and 3 at apex B (in front), rows 2 and 4 at apex A (behind); colours red, green, blue,
  // purple.
  MakeSheet({"A", "B", "C", "D", "Color"},
            {{"0", "1", "0", "0", "1"},
             {"1", "0", "0", "0", "3"},
             {"0", "1", "0", "0", "2"},
             {"1", "0", "0", "0", "4"}});
  Link();
  ChooseApexes({1, 2, 3, 4});
  graphs->LoadStyleColumn(1, 5);
  graphs->Engine().ProjectAll(0);
  // Depths (0, dB, dA, dB, dA) with dA < 0 < dB: the quicksort leaves rows 3 before 1.
  EXPECT_EQ(graphs->Engine().DepthOrder(), (TIntegerArray{2, 4, 0, 3, 1}));
  // The right stereo view draws in the left view's order.
  TPlotEngineProbe::FDepthOrder(graphs->Engine()) = {4, 3, 2, 1, 0};
  graphs->Engine().ProjectAll(2);
  EXPECT_EQ(graphs->Engine().DepthOrder(), (TIntegerArray{4, 3, 2, 1, 0}));
  graphs->Engine().ProjectAll(1);
  EXPECT_EQ(graphs->Engine().DepthOrder(), (TIntegerArray{2, 4, 0, 3, 1}));

  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FShowApexLabels = false; });
  const QImage img = Render(1000, 700);
  int x = 0, y = 0;
  ASSERT_TRUE(graphs->Engine().TetScreenPos(1, x, y));
  EXPECT_EQ(PixelAt(img, x, y), Rgb(clRed));  // row 1 drawn last
  ASSERT_TRUE(graphs->Engine().TetScreenPos(4, x, y));
  EXPECT_EQ(PixelAt(img, x, y), Rgb(clPurple));
  EXPECT_EQ(graphs->Engine().CasesPlotted(), 4);
}

// ---------------------------------------------------------------------------------------------
// Paint pass

TEST_F(GraphsTest, RenderedApexesAndPointsSitWhereTheArithmeticPutsThem) {
  MakeSheet({"A", "B", "C", "D"}, {{"1", "1", "1", "1"}, {"1", "1", "1", "1"}, {"-1", "-1", "-1", "1"}});
  sheet->UntagRow(2);  // an untagged case is never drawn
  Link();
  ChooseApexes({1, 2, 3, 4});
  const QImage img = Render(1000, 700);

  // Apexes: unit 400 px (0.4 x page width), origin at the page centre, pen 3 px of clGray. The
  // projected apexes at the default angles are A (0.67192, 0.13203), B (0, -0.65488),
  // C (-0.27088, 0.63098) and D (-0.40506, -0.10991).
  const TPoint apexes[4] = {{769, 403}, {500, 88}, {392, 602}, {338, 306}};
  for (const TPoint& a : apexes) EXPECT_EQ(PixelAt(img, a.X, a.Y), Rgb(clGray)) << a.X << "," << a.Y;
  // The barycentre case at the page centre in the default colour $FFCC00, a circle 12 px across.
  EXPECT_EQ(PixelAt(img, 500, 350), Rgb(0xFFCC00));
  EXPECT_NE(PixelAt(img, 494, 350), Rgb(clWhite));
  EXPECT_EQ(PixelAt(img, 494, 344), Rgb(clWhite));
  EXPECT_EQ(PixelAt(img, 506, 350), Rgb(clWhite));
  EXPECT_EQ(graphs->Engine().CasesPlotted(), 1);  // row 3 has a negative sum
  EXPECT_EQ(graphs->Engine().HitCount(), 1);
  EXPECT_EQ(graphs->Engine().HitList()[0].Row, 1);

  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FPlotNegPoints = true; });
  Render(1000, 700);
  EXPECT_EQ(graphs->Engine().CasesPlotted(), 2);

  // Stereo page: views 200 px left and right of the centre; the count is the right view's, the
  // hit list holds both.
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FPlotNegPoints = false; });
  graphs->Engine().SetPlotPage(ppStereoPair);
  const QImage stereo = Render(1000, 700);
  EXPECT_EQ(PixelAt(stereo, 300, 350), Rgb(0xFFCC00));
  EXPECT_EQ(PixelAt(stereo, 700, 350), Rgb(0xFFCC00));
  EXPECT_EQ(graphs->Engine().CasesPlotted(), 1);
  EXPECT_EQ(graphs->Engine().HitCount(), 2);
  EXPECT_TRUE(graphs->Engine().Reproject());
}

TEST_F(GraphsTest, ScreenMessagesAndApexLabels) {
  MakeSheet({"A", "B", "C", "D"}, {{"1", "2", "3", "4"}});
  Link();
  ChooseApexes({1, 2, 3, 0});
  graphs->Engine().SetPageMetrics(1000, 700, 96.0 / 254.0, 1.0);
  auto paint = [&](TPageTarget Target) {
    TRecordingCanvas canvas;
    graphs->PaintPage(canvas, Target);
    return canvas;
  };
  // Plot state 1 on a tetrahedral page: the letters and the message, no points.
  TRecordingCanvas c1 = paint(ptScreen);
  EXPECT_EQ(Texts(c1), (QStringList{"A", "B", "C", "D", "- Not enough plot variables selected -"}));
  const TCanvasRecord& msg = c1.Records().back();
  EXPECT_EQ(msg.Points[0], (TPoint{10, 10}));
  EXPECT_EQ(graphs->Engine().HitCount(), 0);
  EXPECT_EQ(Texts(paint(ptBitmap)).size(), 4);  // no message off the screen

  // Plot state 2 with nothing tagged; scaled apexes carry their factor.
  ChooseApexes({1, 2, 3, 4});
  sheet->UntagRow(1);
  graphs->UpdateTaggedFlags();
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FCoordScaling = true; });
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FApexScale[1] = TApexScale{5, false}; });
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FApexScale[2] = TApexScale{3, true}; });
  EXPECT_EQ(Texts(paint(ptScreen)),
            (QStringList{"A", "B (x5)", "C (/3)", "D", "- No cases are currently included for plotting (tagged) -"}));
  // Triangular page: state 1 and 2 give the tagging message, state 0 the variables message.
  graphs->Engine().SetPlotPage(ppTriangularPlot);
  EXPECT_TRUE(Texts(paint(ptScreen)).contains("- No cases are currently included for plotting (tagged) -"));
  ChooseApexes({0, 2, 3, 4});
  EXPECT_TRUE(Texts(paint(ptScreen)).contains("- Not enough plot variables selected -"));

  // A page narrower than the message (the settings docked in a window half a 1024 screen wide)
  // shows it whole, on lines that fit the page.
  ChooseApexes({1, 2, 3, 4});
  graphs->Engine().SetPageMetrics(239, 169, 96.0 / 254.0, 1.0);
  TRecordingCanvas narrow = paint(ptScreen);
  // The message's lines, one under the other, after the apex letters.
  QStringList lines;
  int top = 0;
  for (const TCanvasRecord& r : narrow.Records()) {
    if (r.Kind != TCanvasRecord::rkTextOut || QStringList({"A", "B (x5)", "C (/3)", "D"}).contains(r.Text)) continue;
    EXPECT_EQ(r.Points[0].X, 10);
    EXPECT_LE(10 + narrow.TextWidth(r.Text), 239 - 10) << r.Text.toStdString();
    EXPECT_GT(r.Points[0].Y, top);
    top = r.Points[0].Y;
    lines << r.Text;
  }
  EXPECT_GE(lines.size(), 2);
  EXPECT_EQ(lines.join(' '), "- No cases are currently included for plotting (tagged) -");
}

// The paint handler is the one paint pass: it draws on the paint box, a bitmap or a canvas (the
// printer's or a metafile's), the last two without the screen's messages.
TEST_F(GraphsTest, PaintHandlerDrawsOnEveryTarget) {
  MakeSheet({"P", "Q", "R", "S"}, {{"1", "1", "1", "1"}});
  sheet->UntagRow(1);  // the screen would say that nothing is tagged
  Link();
  ChooseApexes({1, 2, 3, 4});
  graphs->Engine().SetPageMetrics(1000, 700, 96.0 / 254.0, 1.0);

  TRecordingCanvas canvas;
  graphs->GPaintGraph(&canvas);
  EXPECT_EQ(Texts(canvas), (QStringList{"P", "Q", "R", "S"}));  // the apex labels, no message
  EXPECT_FALSE(canvas.Records().empty());

  sheet->TagRow(1);
  graphs->UpdateTaggedFlags();
  TBitmap bitmap(1000, 700, 32);
  graphs->GPaintGraph(&bitmap);
  EXPECT_EQ(PixelAt(bitmap.Image(), 500, 350), Rgb(0xFFCC00));  // the barycentre case at the centre
  EXPECT_EQ(graphs->Engine().CasesPlotted(), 1);

  // Any other sender draws nothing.
  TPlotEngineProbe::FCasesPlotted(graphs->Engine()) = -1;
  graphs->GPaintGraph(static_cast<QObject*>(graphs.get()));
  EXPECT_EQ(graphs->Engine().CasesPlotted(), -1);
}

// A view drawn after rows were deleted, with the reproject flag cleared by something that only
// moved the page, must not draw the rows of the old order, and still draws the kept rows it names.
TEST_F(GraphsTest, StaleDepthOrderNeverDrawsRemovedRows) {
  // (1, 1, 1, k): the larger k, the nearer apex D and the deeper the case (D lies behind the
  // centre at the default angles; the centre, k = 1, has depth 0 like row 0). Ascending depth:
  // rows 1 (k 100), 4 (90), 2 (80), 5 (70), then row 0 and the cases of k below 1.
  const char* k[9] = {"100", "80", "0.5", "90", "70", "0.1", "0.2", "0.3", "0.4"};
  std::vector<QStringList> rows;
  for (const char* d : k) rows.push_back({"1", "1", "1", d});
  MakeSheet({"A", "B", "C", "D"}, rows);
  Link();
  ChooseApexes({1, 2, 3, 4});
  Render(400, 300);
  ASSERT_EQ(graphs->Engine().HitCount(), 9);
  ASSERT_EQ(graphs->Engine().DepthOrder()[0], 1);
  ASSERT_EQ(graphs->Engine().DepthOrder()[1], 4);
  ASSERT_EQ(graphs->Engine().DepthOrder()[2], 2);
  ASSERT_EQ(graphs->Engine().DepthOrder()[3], 5);

  graphs->Engine().SetPlotPage(ppTriangularPlot);
  sheet->DeleteRows(4, 9);
  ASSERT_TRUE(graphs->AllocRows(sheet->RowCount(), false));
  EXPECT_TRUE(graphs->Engine().Reproject());
  Render(400, 300);
  TPlotEngineProbe::KeepProjection(graphs->Engine());
  graphs->Engine().SetPlotPage(ppSingleTetrahedron);
  Render(400, 300);
  // The kept order names rows 1, 4, 2 and 5: only 1 and 2 still exist.
  ASSERT_EQ(graphs->Engine().HitCount(), 2);
  EXPECT_EQ(graphs->Engine().HitList()[0].Row, 1);
  EXPECT_EQ(graphs->Engine().HitList()[1].Row, 2);
}

// A case whose coordinates were computed but that no view can draw is not plottable, has its
// warning line, and counts as not plotted: counts, log and the row light agree.
TEST_F(GraphsTest, CasesThatCannotBeDrawnAreNotPlottable) {
  MakeSheet({"A", "B", "C", "D"}, {{"1", "1", "1", "1"},
                                   // (0, 10, 0): tetrahedral (5.51, 3.18, 9.75), depth 9.73 > 6
                                   {"0", "10", "0", "-9"},
                                   // A / sum = 1E608: no double holds its coordinates
                                   {"1E308", "-1E308", "1E-300", "0"},
                                   // a negative sum at the same point as case 2
                                   {"0", "-10", "0", "9"}});
  Link();
  ChooseApexes({1, 2, 3, 4});
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FPlotNegPoints = true; });
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FLogWarnings = true; });
  graphs->UpdatePlotState();
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FLogWarnings = false; });
  EXPECT_EQ(graphs->WarningsLog(),
            (QStringList{"File: /data/Rocks.vxp", "Plot type: Barycentric tetrahedral", "----------------",
                         "Case 2: At or behind the eye", "Case 3: Coordinates out of range",
                         "Case 4: Negative barycentric sum", "Case 4: At or behind the eye"}));
  Render(1000, 700);
  EXPECT_EQ(graphs->Engine().CasesPlotted(), 1);
  EXPECT_EQ(graphs->Engine().HitCount(), 1);
  EXPECT_TRUE(graphs->Engine().TetPoints()[1].Plottable);
  for (int r : {2, 3, 4}) {
    EXPECT_FALSE(graphs->Engine().TetPoints()[r].Plottable) << r;
    EXPECT_FALSE(graphs->Engine().TetPoints()[r].Negative) << r;
  }

  // Turned half round, cases 2 and 4 come in front of the eye (depth 5.73 - 4.00): drawn, with
  // their flags back.
  graphs->Engine().SetRotation(graphs->Engine().Settings().FZRot + std::numbers::pi, graphs->Engine().Settings().FXRot);
  Render(1000, 700);
  EXPECT_TRUE(graphs->Engine().TetPoints()[2].Plottable);
  EXPECT_TRUE(graphs->Engine().TetPoints()[4].Negative);
  EXPECT_FALSE(graphs->Engine().TetPoints()[4].Plottable);
  EXPECT_FALSE(graphs->Engine().TetPoints()[3].Plottable);
  EXPECT_EQ(graphs->Engine().CasesPlotted(), 3);

  // The triangle: coordinates beyond a double are not plottable and logged; (0, 10, 0) is far
  // outside the triangle but has a position.
  ChooseApexes({1, 2, 3, 0});
  graphs->Engine().SetPlotPage(ppTriangularPlot);
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FLogWarnings = true; });
  graphs->UpdatePlotState();
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FLogWarnings = false; });
  EXPECT_EQ(graphs->WarningsLog().mid(3),
            (QStringList{"Case 3: Coordinates out of range", "Case 4: Negative barycentric sum"}));
  EXPECT_TRUE(graphs->Engine().TriPoints()[2].Plottable);
  EXPECT_FALSE(graphs->Engine().TriPoints()[3].Plottable);
  EXPECT_TRUE(graphs->Engine().TriPoints()[4].Negative);
  Render(1000, 700);
  EXPECT_EQ(graphs->Engine().CasesPlotted(), 3);
}

// On the stereo page a case is drawn in both views or in neither.
TEST_F(GraphsTest, StereoPairDrawsBothImagesOrNone) {
  // Case 2, (99, 9, 1, -97) / 12: tetrahedral (10.002, 0, 0.5). Unrotated, the left view (half
  // angle -2.5 degrees) gives it the depth 0.5 x 0.99905 - 10.002 x 0.04362 = 0.063, the right one
  // 0.5 x 0.99905 + 0.436 = 0.936: with the eye at 0.5 only the left view could draw it.
  MakeSheet({"A", "B", "C", "D"}, {{"1", "1", "1", "1"}, {"99", "9", "1", "-97"}});
  Link();
  ChooseApexes({1, 2, 3, 4});
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FZRot = 0; });
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FXRot = 0; });
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FEyeDistance = 0.5; });
  graphs->Engine().SetPlotPage(ppStereoPair);
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FLogWarnings = true; });
  graphs->UpdatePlotState();
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FLogWarnings = false; });
  EXPECT_EQ(graphs->WarningsLog().mid(3), (QStringList{"Case 2: At or behind the eye"}));
  EXPECT_FALSE(graphs->Engine().TetPoints()[2].Plottable);
  Render(1000, 700);
  EXPECT_EQ(graphs->Engine().CasesPlotted(), 1);
  ASSERT_EQ(graphs->Engine().HitCount(), 2);
  EXPECT_EQ(graphs->Engine().HitList()[0].Row, 1);
  EXPECT_EQ(graphs->Engine().HitList()[1].Row, 1);
  // The single view (no half angle) has it at depth 0.5: at the eye, still no image.
  graphs->Engine().SetPlotPage(ppSingleTetrahedron);
  ASSERT_TRUE(graphs->Engine().Reproject());  // the pair's views leave it stale
  Render(1000, 700);
  EXPECT_EQ(graphs->Engine().CasesPlotted(), 1);
}

TEST_F(GraphsTest, FarAndInvisiblePointsNeverReachIntegers) {
  MakeSheet({"A", "B", "C", "D"}, {{"1", "1", "1", "1"},
                                   {"1E308", "-1E308", "1E-300", "0"},        // coordinates overflow
                                   {"1E300", "-1E300", "0", "-1E-300"},       // negative, overflow
                                   {"-1000000000000", "1", "1", "1000000000001"},  // huge but finite
                                   {"0", "1", "0", "0"}});                    // apex B, depth 0.44
  Link();
  ChooseApexes({1, 2, 3, 4});
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FPlotNegPoints = true; });
  Render(1000, 700);
  EXPECT_EQ(graphs->Engine().CasesPlotted(), 3);  // rows 1, 4 and 5
  for (int i = 0; i < graphs->Engine().HitCount(); ++i) {
    EXPECT_LE(std::abs(graphs->Engine().HitList()[i].X), 1 << 24);
    EXPECT_LE(std::abs(graphs->Engine().HitList()[i].Y), 1 << 24);
  }
  // An eye closer than apex B's depth: B and the case at B have no image, the rest draws.
  graphs->Engine().SetEyeDistance(0.3);
  Render(1000, 700);
  EXPECT_FALSE(std::isfinite(graphs->Engine().ApexPoints()[5].X));
  int x = 0, y = 0;
  EXPECT_FALSE(graphs->Engine().TetScreenPos(5, x, y));
  EXPECT_TRUE(graphs->Engine().TetScreenPos(1, x, y));
}
