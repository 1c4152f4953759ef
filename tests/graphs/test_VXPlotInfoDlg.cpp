// The Plot Info dialog: the plot's facts and its per-case warnings.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "GraphsFixture.h"
#include "common/ModalDialog.h"
#include "graphs/VXPlotInfoDlg.h"
#include "platform/Locale.h"
#include "common/GraphsProbe.h"

namespace {

class PlotInfoTest : public GraphsTest {
 protected:
  // Ten tagged cases on the triangular page; cases 3 and 7 lack a value.
  void TenCases() {
    std::vector<QStringList> rows;
    for (int r = 1; r <= 10; ++r)
      rows.push_back({QString::number(r), r == 3 ? QString() : QStringLiteral("2"), r == 7 ? QString() : QStringLiteral("1")});
    MakeSheet({"A", "B", "C"}, rows);
    Link();
    ChooseApexes({1, 2, 3});
    bool allow = true;
    graphs->GTabSetChange(graphs->GTabSet, 2, allow);
  }
  static QStringList Lines(const TVX_PlotInfo& D) { return D.RichEditWarnings->toPlainText().split('\n'); }
};

}  // namespace

TEST_F(PlotInfoTest, FactsAndWarningsOfASheetWithMissingValues) {
  TenCases();
  Render(800, 560);
  TGraphsProbe::FPrinterPageWidth(*graphs) = 3508;
  TGraphsProbe::FPrinterPageHeight(*graphs) = 2480;
  TGraphsProbe::FPrinterPxPerTenthMM(*graphs) = 300.0 / 254.0;
  TGraphsProbe::FZoom(*graphs) = 0.5;
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FPlotNegPoints = true; });
  TVX_PlotInfo dlg(graphs.get());
  EXPECT_EQ(dlg.windowTitle(), "Plot Info");
  EXPECT_EQ(dlg.PageControl->currentWidget(), dlg.TabSheetInfo);
  EXPECT_EQ(dlg.LabelPlotType->text(), "Plot type : Barycentric triangular");
  EXPECT_EQ(dlg.LabelNegPlotting->text(), "Plot negative points : Enabled");
  EXPECT_EQ(dlg.LabelCoordScaling->text(), "Coordinate scaling : Disabled");
  EXPECT_EQ(dlg.LabelNTagged->text(), "Cases included for plotting (tagged) : 10");
  EXPECT_EQ(dlg.LabelPlotted->text(), "Cases actually plotted : 8");
  EXPECT_EQ(dlg.LabelNonPlotted->text(), "Cases that couldn't be plotted : 2");
  EXPECT_EQ(dlg.LabelTotalPointsPlotted->text(), "Total Points Plotted: 8");
  if (QPrinterInfo::availablePrinters().isEmpty()) {
    EXPECT_EQ(dlg.LabelCurPrinter->text(), "Current printer : (Unknown)");
  }
  EXPECT_EQ(dlg.LabelActualSizeMM->text(), "Actual size of plot area (mm) : 297 x 210");
  EXPECT_EQ(dlg.LabelZoomScale->text(), "On-screen scale (zoom) : 0.50");
  EXPECT_EQ(dlg.LabelScreenSizePX->text(), "On-screen size of plot area (pixels): 800 x 560");

  EXPECT_TRUE(dlg.WarningsPageVisible());
  EXPECT_TRUE(dlg.RichEditWarnings->isReadOnly());
  EXPECT_EQ(Lines(dlg), (QStringList{"File: /data/Rocks.vxp", "Plot type: Barycentric triangular",
                                     "----------------", "Case 3: Missing value(s)", "Case 7: Missing value(s)"}));
  EXPECT_FALSE(graphs->Engine().Settings().FLogWarnings);
  // The log was written to the per-user file that the TextPad button opens.
  ASSERT_TRUE(QFile::exists(TVX_Graphs::WarningsLogFileName()));

  // The TextPad is reached through the data window's link, with the button as the asker.
  QObject* asker = nullptr;
  QString opened;
  TVX_PlotInfo::Links.ViewInTextPad = [&](QObject* Sender, const QString& FileName) {
    asker = Sender;
    opened = FileName;
  };
  QTest::mouseClick(dlg.SButtonToTextPad, Qt::LeftButton);
  TVX_PlotInfo::Links.ViewInTextPad = nullptr;
  EXPECT_EQ(asker, dlg.SButtonToTextPad);
  EXPECT_EQ(opened, TVX_Graphs::WarningsLogFileName());
}

TEST_F(PlotInfoTest, NoProblemsUntaggedProblemsAndNoPlot) {
  // Untagged cases are checked too.
  TenCases();
  sheet->UntagRow(3);
  sheet->UntagRow(7);
  {
    TVX_PlotInfo dlg(graphs.get());
    EXPECT_EQ(dlg.LabelNTagged->text(), "Cases included for plotting (tagged) : 8");
    EXPECT_EQ(Lines(dlg).mid(3), (QStringList{"Case 3: Missing value(s)", "Case 7: Missing value(s)"}));
  }
  // Every case plottable: the header and a line that says so.
  sheet->SetCell(2, 3, "2");
  sheet->SetCell(3, 7, "1");
  graphs->ReloadAll();
  {
    TVX_PlotInfo dlg(graphs.get());
    EXPECT_EQ(Lines(dlg).size(), 4);
    EXPECT_EQ(Lines(dlg).last(), "(No problems detected)");
  }
  // No plot: no Warnings tab, the Info page still fills.
  QComboBox* c = graphs->ApexChooser(2);
  c->setCurrentIndex(0);
  graphs->GCBoxChange(c);
  ASSERT_EQ(graphs->Engine().PlotState(), 0);
  {
    TVX_PlotInfo dlg(graphs.get());
    EXPECT_FALSE(dlg.WarningsPageVisible());
    EXPECT_EQ(dlg.LabelPlotType->text(), "Plot type : Barycentric triangular");
  }
}

// When the log file cannot be written the failure is reported, and the page shows this run's log
// rather than nothing or an older file.
TEST_F(PlotInfoTest, UnwritableLogFileStillShowsTheLog) {
  TenCases();
  const QString name = TVX_Graphs::WarningsLogFileName();
  QFile::remove(name);
  ASSERT_TRUE(QDir().mkpath(name));  // a folder in the file's place
  {
    TVX_PlotInfo dlg(graphs.get());
    EXPECT_GE(ui.ui.Count(TUiRequest::Message), 1);
    EXPECT_EQ(Lines(dlg).size(), 5);
    EXPECT_EQ(Lines(dlg).last(), "Case 7: Missing value(s)");
  }
  QDir().rmdir(name);
}

TEST_F(PlotInfoTest, StereoPageCountsBothViews) {
  MakeSheet({"A", "B", "C", "D"}, {{"1", "1", "1", "1"}, {"2", "1", "1", "1"}, {"1", "2", "1", "1"},
                                   {"1", "1", "2", "1"}, {"1", "1", "1", "2"}});
  Link();
  ChooseApexes({1, 2, 3, 4});
  bool allow = true;
  graphs->GTabSetChange(graphs->GTabSet, 1, allow);
  Render(800, 560);
  TVX_PlotInfo dlg(graphs.get());
  EXPECT_EQ(dlg.LabelPlotType->text(), "Plot type : Barycentric stereo tetrahedral");
  EXPECT_EQ(dlg.LabelPlotted->text(), "Cases actually plotted : 5");
  EXPECT_EQ(dlg.LabelTotalPointsPlotted->text(), "Total Points Plotted: 10");
}

// A case behind the eye counts as not plotted and has its warning line, instead of "(No problems
// detected)" beside a count of one case not plotted.
TEST_F(PlotInfoTest, CaseBehindTheEyeIsCountedAndListed) {
  MakeSheet({"A", "B", "C", "D"}, {{"1", "1", "1", "1"}, {"0", "10", "0", "-9"}});
  Link();
  ChooseApexes({1, 2, 3, 4});
  Render(800, 560);
  TVX_PlotInfo dlg(graphs.get());
  EXPECT_EQ(dlg.LabelPlotted->text(), "Cases actually plotted : 1");
  EXPECT_EQ(dlg.LabelNonPlotted->text(), "Cases that couldn't be plotted : 1");
  EXPECT_EQ(Lines(dlg).mid(3), (QStringList{"Case 2: At or behind the eye"}));
}

TEST_F(PlotInfoTest, OpenedModallyFromTheViewMenu) {
  TenCases();
  QObject* owner = nullptr;
  bool closedByEsc = false;
  const bool shown = testenv::WithModalDialog<TVX_PlotInfo>(
      [&](TVX_PlotInfo* dlg) {
        owner = dlg->parent();
        QTest::keyClick(dlg, Qt::Key_Escape);
        closedByEsc = !dlg->isVisible();
      },
      [&] { graphs->PlotInfo1->trigger(); });
  EXPECT_TRUE(shown);
  EXPECT_EQ(owner, graphs.get());
  EXPECT_TRUE(closedByEsc);
  EXPECT_TRUE(graphs->findChildren<TVX_PlotInfo*>().isEmpty());
}

// The zoom reads like the tick labels under the user's number settings; the dialog keeps its size.
TEST_F(PlotInfoTest, ZoomFollowsTheDecimalSeparatorAndTheDialogItsSize) {
  TenCases();
  Render(800, 560);
  TGraphsProbe::FZoom(*graphs) = 0.63;
  TFormatSettings comma = FixedFormatSettings();
  comma.DecimalSeparator = QLatin1Char(',');
  comma.ThousandSeparator = QLatin1Char('.');
  TScopedFormatSettings scoped(comma);
  TVX_PlotInfo dlg(graphs.get());
  EXPECT_EQ(dlg.LabelZoomScale->text(), "On-screen scale (zoom) : 0,63");
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  EXPECT_EQ(dlg.size(), QSize(417, 287));
  // Also in the faces that stand in for Tahoma where it is missing.
  for (const char* face : {"Arial", "DejaVu Sans"}) {
    QFont f{QString::fromLatin1(face)};
    f.setPixelSize(10);
    dlg.setFont(f);
    QApplication::processEvents();
    EXPECT_LE(dlg.minimumSizeHint().height(), 287) << face;
    EXPECT_EQ(dlg.size(), QSize(417, 287)) << face;
  }
}

// The Info page's texts from plain values, without a dialog.
TEST(PlotInfoTexts, FromPlainValues) {
  TScopedFormatSettings format(FixedFormatSettings());
  TPlotInfoValues v;
  v.PlotPage = ppStereoPair;
  v.PlotNegPoints = false;
  v.CoordScaling = true;
  v.Tagged = 12;
  v.CasesPlotted = 9;
  v.HitCount = 20;
  v.Printer = QStringLiteral("Laser 5");
  // 600 dpi: 23.622 px per mm; 5000 x 3500 px are 211.67 x 148.17 mm.
  v.PrinterPageWidth = 5000;
  v.PrinterPageHeight = 3500;
  v.PrinterPxPerTenthMM = 600.0 / 254.0;
  v.Zoom = 1.256;
  v.PageWidth = 1234;
  v.PageHeight = 873;
  EXPECT_EQ(PlotInfoTexts(v), (QStringList{"Plot type : Barycentric stereo tetrahedral",
                                           "Plot negative points : Disabled",
                                           "Coordinate scaling : Enabled",
                                           "Cases included for plotting (tagged) : 12",
                                           "Cases actually plotted : 9",
                                           "Cases that couldn't be plotted : 3",
                                           "Total Points Plotted: 20",
                                           "Current printer : Laser 5",
                                           "Actual size of plot area (mm) : 212 x 148",
                                           "On-screen scale (zoom) : 1.26",
                                           "On-screen size of plot area (pixels): 1234 x 873"}));
  v.Printer.clear();
  v.PrinterPxPerTenthMM = 0;  // no resolution: no division
  const QStringList t = PlotInfoTexts(v);
  EXPECT_EQ(t[7], "Current printer : (Unknown)");
  EXPECT_EQ(t[8], "Actual size of plot area (mm) : 0 x 0");
}
