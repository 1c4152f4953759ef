// Print, copy and export of the plot page, and the graph settings in the settings file and in
// plot-settings files.
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QPrinterInfo>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>
#include <numbers>

#include "GraphsFixture.h"
#include "common/TestEnv.h"
#include "components/ZVGLPaintBox.h"
#include "platform/AppPaths.h"
#include "platform/IniFile.h"
#include "platform/Printer.h"
#include "graphs/Vxsett.h"
#include "common/GraphsProbe.h"

namespace {

// Fixture for the output tests: a linked four-column sheet of three rows with all four columns
// chosen as apexes, and the shared printer sent to a PDF file in the fixture's temporary
// directory, so printing needs no installed printer.
class GraphsOutputTest : public GraphsTest {
 protected:
  GraphsOutputTest() {
    MakeSheet({"A", "B", "C", "D"}, {{"1", "2", "3", "4"}, {"4", "3", "2", "1"}, {"1", "1", "1", "1"}});
    Link();
    ChooseApexes({1, 2, 3, 4});
    // The PDF output is set before the printer metrics are read, so the metrics come from the
    // redirected printer; LayoutPage then lays out the screen page from those metrics, which is
    // why these three calls keep this order.
    TPrinter::Instance().SetPdfOutput(dir.filePath(QStringLiteral("page.pdf")));
    graphs->ReadPrinterMetrics();
    graphs->LayoutPage();
  }
  // TPrinter is one instance for the whole process; clearing its PDF output here keeps one test's
  // redirection out of the next.
  ~GraphsOutputTest() override { TPrinter::Instance().SetPdfOutput(QString()); }

  // Builds paths inside the temporary directory, which is removed with the fixture, so each test
  // starts with no files left by earlier ones.
  QString Path(const QString& Name) const { return dir.filePath(Name); }
  // Only Message and Box requests count as errors, so the save dialogs a test answers through the
  // scripted UI never appear in the result.
  QStringList Errors() const {
    QStringList out;
    for (const TUiRequest& r : ui.ui.requests)
      if (r.kind == TUiRequest::Message || r.kind == TUiRequest::Box) out << r.text;
    return out;
  }

  // Declared as a member so its path is valid for the fixture's whole life, including the
  // constructor's PDF path.
  QTemporaryDir dir;
};

// Reads a little-endian 32-bit field at byte offset At; callers first check that the buffer is
// longer than the header fields they read.
quint32 U32(const QByteArray& B, qsizetype At) { return qFromLittleEndian<quint32>(B.constData() + At); }

// The exact text a refused export shows, including the "\n\r" order, compared whole by the export
// tests.
const QString kExportError =
    QStringLiteral("Cannot export to specified file type.\n\rFile type must be either <.bmp>, <.emf> or <.wmf>.");

}  // namespace

// Extensions are matched whatever their case: ".Tif", ".BMP" and ".WMF" are accepted like their
// lower-case forms, while ".jpg" and a name with no extension are refused.
TEST_F(GraphsOutputTest, ExportDispatchesOnTheUpperCasedExtension) {
  // Taken before any export so that each case can check the screen page width comes back
  // afterwards.
  const int screenWidth = graphs->Engine().PageWidth();
  struct TCase {
    const char* Name;
    QByteArray Magic;  // empty: refused
  };
  // Each accepted case names the leading bytes its file must start with; an empty value marks a
  // case that must be refused and write nothing.
  const TCase cases[] = {{"plot.Tif", QByteArray("II\x2A\x00", 4)},
                         {"plot2.tif", QByteArray("II\x2A\x00", 4)},
                         {"plot.BMP", QByteArray("BM")},
                         {"plot.emf", QByteArray("\x01\x00\x00\x00", 4)},
                         {"plot.WMF", QByteArray("\xD7\xCD\xC6\x9A", 4)},
                         {"plot.jpg", QByteArray()},
                         {"plot", QByteArray()}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Clearing the recorded requests makes front() this case's save dialog and keeps earlier
    // cases' messages out of Errors().
    ui.ui.Clear();
    // The queued text is what the scripted save dialog returns as the chosen file name.
    ui.ui.QueueText(Path(QLatin1String(c.Name)));
    graphs->Export1Click(graphs->Export1);
    // The save dialog is expected as the first request, before any file is written or refused.
    const TUiRequest& dlg = ui.ui.requests.front();
    EXPECT_EQ(dlg.kind, TUiRequest::SaveFile);
    EXPECT_EQ(dlg.file.Title, QStringLiteral("Export Graph"));
    EXPECT_EQ(dlg.file.FilterIndex, 2);
    EXPECT_EQ(dlg.file.DefaultExt, QStringLiteral("wmf"));
    EXPECT_EQ(dlg.file.FileName, QStringLiteral("VXGraph"));
    // Read before the branch; for refused cases the bytes go unused and only the file's absence is
    // checked.
    const QByteArray bytes = testenv::ReadBytes(Path(QLatin1String(c.Name)));
    if (c.Magic.isEmpty()) {
      EXPECT_EQ(Errors(), QStringList{kExportError});
      EXPECT_FALSE(QFile::exists(Path(QLatin1String(c.Name))));
    } else {
      EXPECT_TRUE(Errors().isEmpty());
      EXPECT_EQ(bytes.left(c.Magic.size()), c.Magic);
    }
    EXPECT_EQ(graphs->Engine().PageWidth(), screenWidth);  // the screen page is laid out again
  }
  // The exported bitmap has the page's size on screen.
  const QImage bmp(Path(QStringLiteral("plot.BMP")), "BMP");
  // plot.BMP is left by the loop above; its size matching the paint box shows the bitmap takes the
  // on-screen page size while the display-size setting is on.
  EXPECT_EQ(bmp.size(), graphs->GPaintBox->size());
}

TEST_F(GraphsOutputTest, MetafileDescriptionNamesTheDataFile) {
  // Lays out the metafile page only to record its width, then goes back to the screen page, so the
  // export below must lay out the metafile page by itself.
  graphs->UpdatePageMetrics(ptMetafile);
  const int actualWidth = graphs->Engine().PageWidth();
  graphs->LayoutPage();
  // A full path and a bare name: only the file-name part appears in the description, so both give
  // the same form.
  for (const QString& file : {QStringLiteral("/data/Rocks.vxp"), QStringLiteral("Untitled.vxp")}) {
    host.fileName = file;
    const QString name = Path(QStringLiteral("d.emf"));
    graphs->ExportMetafile(name);
    const QByteArray b = testenv::ReadBytes(name);
    // The length check covers the fixed EMF header fields read below: the description's length in
    // UTF-16 units at offset 60 and its byte offset at 64.
    ASSERT_GT(b.size(), 108);
    QString desc;
    // Builds the description one UTF-16 unit at a time from the offset and count stored in the
    // file's own header.
    for (quint32 i = 0; i < U32(b, 60); ++i) desc += QChar(qFromLittleEndian<quint16>(b.constData() + U32(b, 64) + 2 * i));
    // The description holds the creator text and the plot line, each ended by a NUL, with one more
    // NUL after the last.
    EXPECT_EQ(desc, TVX_Graphs::MetafileCreatorText() + QChar(0) + QStringLiteral("Plot from data in: ") +
                        QFileInfo(file).fileName() + QChar(0) + QChar(0));
    // The actual-size page at screen resolution (bounds inclusive).
    EXPECT_EQ(qFromLittleEndian<qint32>(b.constData() + 16), actualWidth - 1);
  }
}

TEST_F(GraphsOutputTest, CopyPutsBitmapAndMetafileOnTheClipboard) {
  // A rectangle zoom sets zoom style 2, the case in which Copy uses the stored bitmap size rather
  // than the screen's.
  graphs->ZoomToRect(TRect{10, 10, 60, 40});
  ASSERT_EQ(TGraphsProbe::FZoomStyle(*graphs), 2);
  ASSERT_TRUE(graphs->Engine().Settings().FUseDisplayBMPSize);
  // Recorded so the test can check that Copy, which lays the page out at the bitmap size, scrolls
  // back to the same view.
  const int scrolled = graphs->GScrollBox->horizontalScrollBar()->value();
  graphs->Copy1Click(graphs->Copy1);
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  ASSERT_TRUE(data->hasImage());
  // Zoomed: the stored bitmap size, not the screen's.
  const QImage img = qvariant_cast<QImage>(data->imageData());
  EXPECT_EQ(img.size(), QSize(graphs->Engine().Settings().FDefaultBMPWidth, graphs->Engine().Settings().FDefaultBMPHeight));
  // The metafile is read from the clipboard under the "image/x-emf" MIME type, alongside the
  // bitmap.
  const QByteArray emf = data->data(QStringLiteral("image/x-emf"));
  ASSERT_GT(emf.size(), 108);
  // Offset 40 is the EMF header's signature field and offset 48 its total-size field; the size
  // equalling the clipboard data's length shows the metafile arrived whole.
  EXPECT_EQ(U32(emf, 40), 0x464D4520u);
  EXPECT_EQ(U32(emf, 48), quint32(emf.size()));
  EXPECT_EQ(graphs->GScrollBox->horizontalScrollBar()->value(), scrolled);  // back at the same view
  EXPECT_EQ(TGraphsProbe::FZoomStyle(*graphs), 2);
}

TEST_F(GraphsOutputTest, PrintsThePageToAPdfPrinter) {
  const QString pdf = Path(QStringLiteral("page.pdf"));
  // Prints into the PDF file the fixture set up.
  graphs->Print1Click(graphs->Print1);
  // On failure the collected messages are printed, joined by '|'.
  EXPECT_TRUE(Errors().isEmpty()) << Errors().join(QLatin1Char('|')).toStdString();
  const QByteArray b = testenv::ReadBytes(pdf);
  EXPECT_TRUE(b.startsWith("%PDF"));
  // More than 1000 bytes is taken as evidence that a page was drawn, not just an empty document.
  EXPECT_GT(b.size(), 1000);
  EXPECT_EQ(TGraphsProbe::FPagePPI(*graphs), TGraphsProbe::FScreenPPI(*graphs));  // the screen page again

  // Without the PDF output and with no printer installed the user is told, and nothing prints.
  if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "this machine has printers";
  // With the PDF output cleared, CheckPrinter looks at the printers actually installed.
  TPrinter::Instance().SetPdfOutput(QString());
  ui.ui.Clear();
  // With no printer it returns false after exactly one "No Printer Found" box.
  EXPECT_FALSE(graphs->CheckPrinter());
  ASSERT_EQ(ui.ui.requests.size(), 1u);
  EXPECT_EQ(ui.ui.requests[0].caption, QStringLiteral("No Printer Found"));
  EXPECT_TRUE(ui.ui.requests[0].text.startsWith(QStringLiteral("Dezavu could not find any printer in your system.")));
  // With no printer the printer resolution falls back to 300 dpi.
  EXPECT_EQ(TGraphsProbe::FPrinterDPI(*graphs), 300);
  graphs->Print1Click(graphs->Print1);
  // Print shows the same box again and goes no further, so the count rises only from one to two.
  EXPECT_EQ(ui.ui.requests.size(), 2u);  // the box again, no print
}

// ---------------------------------------------------------------------------------------------
// Settings

TEST_F(GraphsTest, MissingSettingsGiveTheDefaultsAndAreWrittenBack) {
  // The window is destroyed before the settings file is removed, so the window built next finds no
  // file to read.
  graphs.reset();
  QFile::remove(SettingsFileName());
  graphs = std::make_unique<TVX_Graphs>();
  // The global is pointed at the new window; after reset it still held the destroyed one.
  VX_Graphs = graphs.get();
  EXPECT_EQ(graphs->Engine().Settings().FScale, 1);
  EXPECT_EQ(graphs->Engine().Settings().FEyeDistance, 6);
  // Angles are kept in radians; the default stereo rotation is 5 degrees.
  EXPECT_DOUBLE_EQ(graphs->Engine().Settings().FStereoRot, 5 * std::numbers::pi / 180);
  EXPECT_EQ(graphs->Engine().Settings().FDefaultBMPWidth, 800);
  EXPECT_EQ(graphs->Engine().Settings().FLabelFont.Name, QStringLiteral("Times New Roman"));
  EXPECT_EQ(graphs->Engine().Settings().FLabelFont.Size(), 10);
  EXPECT_EQ(graphs->Engine().Settings().FApexFont.Size(), 14);
  EXPECT_EQ(graphs->GPaintBox->Color(), clWindow);
  // Writes the VX_Graphs section: angles in whole degrees, colours as names such as "clGray" or as
  // "$"-prefixed hex values, and flags as "1" or "0".
  graphs->WriteGraphSection();
  const TIniFile ini(SettingsFileName());
  const std::pair<const char*, const char*> want[] = {
      {"StereoSFactor", "1"},         {"Scale", "1"},         {"ED", "6"},          {"StereoRot", "5"},
      {"DiagramColor", "clGray"},     {"RegPenColor", "$00FFD4D4"}, {"DefSymbColor", "$00FFCC00"},
      {"PageBkgColor", "clWindow"},   {"UseDisplayBMPSize", "1"},   {"RegFilled", "1"}, {"TickScale", "0"},
      {"LabelFontName", "Times New Roman"}, {"ApexFontSize", "14"}};
  for (const auto& [key, value] : want)
    EXPECT_EQ(ini.ReadString(QStringLiteral("VX_Graphs"), QLatin1String(key), QString()), QLatin1String(value)) << key;
  const QStringList keys = ini.ReadSection(QStringLiteral("VX_Graphs"));
  // Keys are written in a fixed order, with DefSymbColor before ED, and ReadSection returns them
  // in file order.
  EXPECT_LT(keys.indexOf(QStringLiteral("DefSymbColor")), keys.indexOf(QStringLiteral("ED")));  // written order
}

TEST_F(GraphsTest, HostileSettingsAreClampedOrTakeTheirDefaults) {
  // Destroyed first so the values written below are the ones the new window reads at start-up.
  graphs.reset();
  {
    TIniFile ini(SettingsFileName());
    // Each value breaks one rule: a comma decimal, overflow, zero, a value beyond an integer,
    // out-of-range choices, negative and huge sizes, a blank font name, an unknown colour and a
    // non-number.
    const std::pair<const char*, const char*> values[] = {
        {"StereoSFactor", "2,5"}, {"Scale", "1e999"},     {"ED", "0"},            {"StereoRot", "99999999999"},
        {"ZoomStyle", "2"},       {"DiagramPenWidth", "-4"}, {"NumBaryTicks", "500"}, {"TypeOfMarks", "7"},
        {"DefSymbShape", "255"},  {"DefSymbSize", "0"},   {"InfinityTieLenFac", "1000"},
        {"DefaultBMPWidth", "2147483647"}, {"LabelFontSize", "-20"}, {"ApexFontSize", "90000"},
        {"LabelFontName", "   "}, {"DiagramColor", "notacolour"}, {"TiePenWidth", "x"}};
    // The block ends the ini object's life before the window that reads the file is built.
    for (const auto& [key, value] : values) ini.WriteString(QStringLiteral("VX_Graphs"), QLatin1String(key), QLatin1String(value));
  }
  graphs = std::make_unique<TVX_Graphs>();
  VX_Graphs = graphs.get();
  EXPECT_EQ(graphs->Engine().Settings().FStereoSFactor, 1);  // the scale was not a number: both are 1
  EXPECT_EQ(graphs->Engine().Settings().FScale, 1);
  // An eye distance of 0 is raised to 1.
  EXPECT_EQ(graphs->Engine().Settings().FEyeDistance, 1);
  EXPECT_DOUBLE_EQ(graphs->Engine().Settings().FStereoRot, 5 * std::numbers::pi / 180);  // beyond an integer: the default
  // A stored zoom style of 2 is read back as 0, so the window starts in fit style.
  EXPECT_EQ(TGraphsProbe::FZoomStyle(*graphs), 0);
  EXPECT_EQ(graphs->Engine().Settings().FDiagramPenWidth, 1);
  // Out-of-range numbers are clamped to their limits: 500 ticks to 99, shape 255 to 18, tie factor
  // 1000 to 100, and bitmap width to 10000.
  EXPECT_EQ(graphs->Engine().Settings().FNumBaryTicks, 99);
  EXPECT_EQ(graphs->Engine().Settings().FTypeOfMarks, 2);
  EXPECT_EQ(graphs->Engine().Settings().FDefSymbShape, 18);
  EXPECT_EQ(graphs->Engine().Settings().FDefSymbSize, 1);
  EXPECT_EQ(graphs->Engine().Settings().FInfinityTieLenFac, 100);
  EXPECT_EQ(graphs->Engine().Settings().FDefaultBMPWidth, 10000);
  EXPECT_EQ(graphs->Engine().Settings().FLabelFont.Size(), 10);  // absurd sizes: the defaults
  EXPECT_EQ(graphs->Engine().Settings().FApexFont.Size(), 14);
  EXPECT_EQ(graphs->Engine().Settings().FLabelFont.Name, QStringLiteral("Times New Roman"));
  EXPECT_EQ(graphs->Engine().Settings().FDiagramColor, clGray);
  // A pen width that is not a number takes 1.
  EXPECT_EQ(graphs->Engine().Settings().FTiePenWidth, 1);
  // A page bitmap of the clamped width still paints.
  EXPECT_GT(graphs->Engine().Settings().FDefaultBMPHeight, 0);
}

// Enlarge and Increase Separation have no upper limit, so neither has reading them back; only what
// Reduce and Decrease Separation never reach is raised.
TEST_F(GraphsTest, LargeScaleFactorsReadBackAsStored) {
  // Closed so that the values written below are read when the window is built again.
  graphs.reset();
  {
    TIniFile ini(SettingsFileName());
    ini.WriteString(QStringLiteral("VX_Graphs"), QStringLiteral("StereoSFactor"), QStringLiteral("1000"));
    ini.WriteString(QStringLiteral("VX_Graphs"), QStringLiteral("Scale"), QStringLiteral("250.5"));
    // Writes the values to disk before the new window reads the settings file.
    ini.UpdateFile();
  }
  graphs = std::make_unique<TVX_Graphs>();
  VX_Graphs = graphs.get();
  // Values above the defaults read back exactly; nothing caps them from above.
  EXPECT_EQ(graphs->Engine().Settings().FStereoSFactor, 1000);
  EXPECT_EQ(graphs->Engine().Settings().FScale, 250.5);

  struct TCase {
    const char* Text;
    double Expected;
  };
  // 150 and 1E300 are kept, while 0.01 and -3, both at or below 0.05, are raised to 0.05, the
  // lowest value Reduce and Decrease Separation leave.
  for (const TCase& c : {TCase{"150", 150}, TCase{"1E300", 1e300}, TCase{"0.01", 0.05}, TCase{"-3", 0.05}}) {
    // The same file is rewritten on each pass; both keys are replaced, so each pass reads only its
    // own case.
    TIniFile vxg(QDir(QDir::tempPath()).filePath(QStringLiteral("scales.vxg")));
    vxg.WriteString(QStringLiteral("Scales"), QStringLiteral("StereoSFactor"), QLatin1String(c.Text));
    vxg.WriteString(QStringLiteral("Scales"), QStringLiteral("Scale"), QLatin1String(c.Text));
    graphs->ReadPlotSettings(vxg);
    EXPECT_EQ(graphs->Engine().Settings().FStereoSFactor, c.Expected) << c.Text;
    EXPECT_EQ(graphs->Engine().Settings().FScale, c.Expected) << c.Text;
  }

  // Factors far beyond any page still paint: the stereo views are pulled in to the screen limit.
  MakeSheet({"A", "B", "C", "D"}, {{"1", "1", "1", "1"}, {"1", "2", "3", "4"}});
  Link();
  ChooseApexes({1, 2, 3, 4});
  // Both factors set to 1e300, far beyond any page width in pixels.
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FScale = ps.FStereoSFactor = 1e300; });
  // Renders each of the three plot pages at 800 x 560; none must fail at these factors.
  for (uint8_t page : {0, 1, 2}) {
    graphs->Engine().SetPlotPage(static_cast<TPlotPage>(page));
    Render(800, 560);
  }
  // The stereo half-separation is capped at 1 << 24, that is 16777216 pixels.
  EXPECT_EQ(graphs->Engine().StereoHalfSep(), 1 << 24);
}

TEST_F(GraphsTest, PlotSettingsFileRoundTripAndLoadingDefaults) {
  QTemporaryDir dir;
  // The data file's base name, without path or extension, becomes the save dialog's suggested name
  // "rocks".
  host.fileName = QStringLiteral("/data/rocks.vxp");
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FZRot = 33.4 * std::numbers::pi / 180; });
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FXRot = -12.6 * std::numbers::pi / 180; });
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FStereoRot = 7 * std::numbers::pi / 180; });
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FEyeDistance = 9; });
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FDefSymbSize = 44; });
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FDefSymbShape = 11; });
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FScale = 1.25; });
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FStereoSFactor = 0.85; });
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FDiagramPenWidth = 12; });
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FTiePenWidth = 4; });
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FInfinityTieLenFac = 17; });
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FLabelFont.Name = QStringLiteral("Courier New"); });
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FLabelFont.SetSize(9); });
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FApexFont.SetSize(20); });
  const QString file = dir.filePath(QStringLiteral("set.vxg"));
  {
    // A foreign section written first must survive the save, showing that saving updates its own
    // keys and keeps the rest of an existing file.
    TIniFile keep(file);
    keep.WriteString(QStringLiteral("Mine"), QStringLiteral("Key"), QStringLiteral("kept"));
  }
  ui.ui.QueueText(file);
  graphs->SaveCurrentPlotSettings1Click(graphs->SaveCurrentPlotSettings1);
  // Only the save dialog: no error is shown.
  ASSERT_EQ(ui.ui.requests.size(), 1u);
  EXPECT_EQ(ui.ui.requests[0].file.FileName, QStringLiteral("rocks"));
  EXPECT_EQ(ui.ui.requests[0].file.Title, QStringLiteral("Save Plot Settings"));
  const TIniFile saved(file);
  EXPECT_EQ(saved.ReadString(QStringLiteral("Mine"), QStringLiteral("Key"), QString()), QStringLiteral("kept"));
  // Rotations are saved rounded to whole degrees: 33.4 gives 33 and -12.6 gives -13.
  EXPECT_EQ(saved.ReadString(QStringLiteral("3D"), QStringLiteral("Z_Rot"), QString()), QStringLiteral("33"));
  EXPECT_EQ(saved.ReadString(QStringLiteral("3D"), QStringLiteral("X_Rot"), QString()), QStringLiteral("-13"));
  // The scale factor is saved as decimal text and reads back exactly.
  EXPECT_EQ(saved.ReadString(QStringLiteral("Scales"), QStringLiteral("StereoSFactor"), QString()), QStringLiteral("0.85"));

  // Values are changed after the save so that loading can be seen to bring back the saved ones.
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FZRot = ps.FXRot = 0; });
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FEyeDistance = 3; });
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FDefSymbSize = 1; });
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FScale = 3; });
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FLabelFont.Name = QStringLiteral("Arial"); });
  // Starts recording the change flags the load raises, which are checked against pcReproject |
  // pcRepaint below.
  WatchChanges();
  ui.ui.QueueText(file);
  graphs->LoadPlotSettings1Click(graphs->LoadPlotSettings1);
  EXPECT_DOUBLE_EQ(graphs->Engine().Settings().FZRot, 33 * std::numbers::pi / 180);  // to the whole degree
  EXPECT_DOUBLE_EQ(graphs->Engine().Settings().FXRot, -13 * std::numbers::pi / 180);
  EXPECT_DOUBLE_EQ(graphs->Engine().Settings().FStereoRot, 7 * std::numbers::pi / 180);
  EXPECT_EQ(graphs->Engine().Settings().FEyeDistance, 9);
  EXPECT_EQ(graphs->Engine().Settings().FDefSymbSize, 44);
  EXPECT_EQ(graphs->Engine().Settings().FDefSymbShape, 11);
  EXPECT_EQ(graphs->Engine().Settings().FScale, 1.25);
  EXPECT_EQ(graphs->Engine().Settings().FStereoSFactor, 0.85);
  EXPECT_EQ(graphs->Engine().Settings().FDiagramPenWidth, 12);
  EXPECT_EQ(graphs->Engine().Settings().FTiePenWidth, 4);
  EXPECT_EQ(graphs->Engine().Settings().FInfinityTieLenFac, 17);
  EXPECT_EQ(graphs->Engine().Settings().FLabelFont.Name, QStringLiteral("Courier New"));
  EXPECT_EQ(graphs->Engine().Settings().FLabelFont.Size(), 9);
  EXPECT_EQ(graphs->Engine().Settings().FApexFont.Size(), 20);
  EXPECT_EQ(changes, pcReproject | pcRepaint);
  EXPECT_TRUE(graphs->Engine().Reproject());

  // A file with only fonts loads the loading defaults, which differ from the start-up values.
  const QString fonts = dir.filePath(QStringLiteral("fonts.txt"));
  // A file holding only a [Fonts] section, with a .txt name: keys missing from the file take the
  // loading defaults.
  ASSERT_TRUE(testenv::WriteBytes(fonts, "[Fonts]\r\nApexFontName=Verdana\r\n"));
  ui.ui.QueueText(fonts);
  graphs->LoadPlotSettings1Click(graphs->LoadPlotSettings1);
  // The loading defaults differ from start-up: eye distance 5 instead of 6, label size 8 instead
  // of 10, and apex size 12 instead of 14.
  EXPECT_DOUBLE_EQ(graphs->Engine().Settings().FZRot, 21 * std::numbers::pi / 180);
  EXPECT_DOUBLE_EQ(graphs->Engine().Settings().FXRot, -54 * std::numbers::pi / 180);
  EXPECT_DOUBLE_EQ(graphs->Engine().Settings().FStereoRot, 5 * std::numbers::pi / 180);
  EXPECT_EQ(graphs->Engine().Settings().FEyeDistance, 5);
  EXPECT_EQ(graphs->Engine().Settings().FDiagramPenWidth, 5);
  EXPECT_EQ(graphs->Engine().Settings().FLabelFont.Size(), 8);
  EXPECT_EQ(graphs->Engine().Settings().FApexFont.Size(), 12);
  EXPECT_EQ(graphs->Engine().Settings().FApexFont.Name, QStringLiteral("Verdana"));
  EXPECT_EQ(graphs->Engine().Settings().FScale, 1);
}

TEST_F(GraphsTest, PlotSettingsRefuseOtherExtensionsAndClampHostileFiles) {
  QTemporaryDir dir;
  const QString txt = dir.filePath(QStringLiteral("set.txt"));
  // The save dialog returns a .txt name, which saving refuses.
  ui.ui.QueueText(txt);
  graphs->SaveCurrentPlotSettings1Click(graphs->SaveCurrentPlotSettings1);
  // Two requests: the save dialog, then the refusal message.
  ASSERT_EQ(ui.ui.requests.size(), 2u);
  EXPECT_EQ(ui.ui.requests[1].text,
            QStringLiteral("Sorry, cannot save to specified file type.\n\rFile type must be <.vxg>."));
  EXPECT_FALSE(QFile::exists(txt));

  const QString hostile = dir.filePath(QStringLiteral("bad.vxg"));
  // Every section holds out-of-range values: the largest and smallest integers, zero, negatives, a
  // non-number and an oversized symbol.
  ASSERT_TRUE(testenv::WriteBytes(hostile,
                                  "[3D]\r\nZ_Rot=2147483647\r\nY_Rot=-40\r\nEyeDistance=0\r\n"
                                  "[Symbol]\r\nDefaultSymbolSize=99999\r\nDefSymShape=-1\r\n"
                                  "[Scales]\r\nStereoSFactor=1\r\nScale=nan\r\nInfinityTieLenFac=0\r\n"
                                  "[Pens]\r\nDefaultDiagramPenWidth=51\r\nDefaultTiePenWidth=-2147483648\r\n"
                                  "[Fonts]\r\nLabelFontSize=0\r\nApexFontSize=2147483647\r\n"));
  ui.ui.QueueText(hostile);
  graphs->LoadPlotSettings1Click(graphs->LoadPlotSettings1);
  // A Z rotation of the largest integer in degrees still gives a finite angle.
  EXPECT_TRUE(std::isfinite(graphs->Engine().Settings().FZRot));
  EXPECT_EQ(graphs->Engine().Settings().FStereoRot, 0);
  EXPECT_EQ(graphs->Engine().Settings().FEyeDistance, 1);
  // Limits applied while loading: symbol size 99999 becomes 1000, shape -1 becomes 0, scale "nan"
  // becomes 1, tie factor 0 becomes 1, and a diagram pen width of 51 becomes 50.
  EXPECT_EQ(graphs->Engine().Settings().FDefSymbSize, 1000);
  EXPECT_EQ(graphs->Engine().Settings().FDefSymbShape, 0);
  EXPECT_EQ(graphs->Engine().Settings().FScale, 1);
  EXPECT_EQ(graphs->Engine().Settings().FStereoSFactor, 1);
  EXPECT_EQ(graphs->Engine().Settings().FInfinityTieLenFac, 1);
  EXPECT_EQ(graphs->Engine().Settings().FDiagramPenWidth, 50);
  EXPECT_EQ(graphs->Engine().Settings().FTiePenWidth, 1);
  EXPECT_EQ(graphs->Engine().Settings().FLabelFont.Size(), 8);  // absurd sizes: the file's defaults
  EXPECT_EQ(graphs->Engine().Settings().FApexFont.Size(), 12);
  // The plot still paints.
  MakeSheet({"A", "B", "C", "D"}, {{"1", "2", "3", "4"}});
  Link();
  ChooseApexes({1, 2, 3, 4});
  // A page rendered after loading the clamped values must still give an image.
  const QImage img = Render(400, 300);
  EXPECT_FALSE(img.isNull());
}

TEST_F(GraphsTest, SettingsWindowDockStateIsStoredAndRestored) {
  settings.reset();
  QFile::remove(SettingsFileName());
  // Built with no settings file, which is a first run and starts docked.
  settings = std::make_unique<TVX_Settings>(nullptr, graphs.get());
  VX_Settings = settings.get();
  EXPECT_TRUE(settings->Docked());  // a first run
  // Undocks with top 120 and left 140.
  settings->ApplyDockState(false, true, 120, 140);
  // By the time the window has been destroyed, the VX_Sett section holds the dock flag and the
  // position.
  settings.reset();
  const TIniFile ini(SettingsFileName());
  EXPECT_EQ(ini.ReadString(QStringLiteral("VX_Sett"), QStringLiteral("SettDock"), QString()), QStringLiteral("0"));
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("VX_Sett"), QStringLiteral("SettTop"), 0), 120);
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("VX_Sett"), QStringLiteral("SettLeft"), 0), 140);
  settings = std::make_unique<TVX_Settings>(nullptr, graphs.get());
  VX_Settings = settings.get();
  EXPECT_FALSE(settings->Docked());
  // pos() is (left, top), so it reads (140, 120).
  EXPECT_EQ(settings->pos(), QPoint(140, 120));
}

// Mended: an export or a plot-settings file that failed to be written (the disk full) was left
// empty or cut short, with no message. Each failure names the file and leaves the old one.
TEST_F(GraphsOutputTest, FailedExportsAndPlotSettingsKeepTheOldFile) {
  // Switches the diagram colour between gray and red, so each call is a real change to the plot.
  auto changePlot = [this] {
    ChangePlotSettings(graphs->Engine(), [](TPlotSettings& ps) { ps.FDiagramColor = ps.FDiagramColor == clGray ? clRed : clGray; });
  };
  // Switches the default symbol size between 30 and 40, a change to a value the plot-settings file
  // stores.
  auto changeSettings = [this] {
    ChangePlotSettings(graphs->Engine(), [](TPlotSettings& ps) { ps.FDefSymbSize = ps.FDefSymbSize == 30 ? 40 : 30; });
  };
  // Returns a closure that queues the file name for the save dialog, then calls the click handler
  // through the member pointer with a null sender.
  auto command = [this](QString File, void (TVX_Graphs::*Click)(QObject*)) {
    return [this, File, Click] {
      ui.ui.QueueText(File);
      (graphs.get()->*Click)(nullptr);
    };
  };
  // Packs one writer case: its name, target path, change, command, the hook that reads the shown
  // messages and the hook that clears them.
  auto row = [&](const char* Name, const char* File, std::function<void()> Change,
                 void (TVX_Graphs::*Click)(QObject*)) {
    return testenv::TWriterCase{Name, Path(QLatin1String(File)), std::move(Change),
                                command(Path(QLatin1String(File)), Click), {},
                                [this] { return Errors(); }, [this] { ui.ui.Clear(); }};
  };
  const testenv::TWriterCase cases[] = {
      row("enhanced metafile", "plot.emf", changePlot, &TVX_Graphs::Export1Click),
      row("placeable metafile", "plot.wmf", changePlot, &TVX_Graphs::Export1Click),
      row("bitmap", "plot.bmp", changePlot, &TVX_Graphs::Export1Click),
      row("TIFF", "plot.tif", changePlot, &TVX_Graphs::Export1Click),
      row("plot settings", "plot.vxg", changeSettings, &TVX_Graphs::SaveCurrentPlotSettings1Click),
  };
  // ExpectFailedWritesChangeNothing runs each case and makes the checks.
  for (const auto& c : cases) testenv::ExpectFailedWritesChangeNothing(c);
}
