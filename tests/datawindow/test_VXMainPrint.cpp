// The data window's printing (sheet lines, the line printer's page layout, output to PDF), printer
// set-up, the close query with its three questions, and About.
#include <gtest/gtest.h>

#include "common/TestEnv.h"

#include <QApplication>
#include <QLabel>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "components/PlainSheet.h"
#include "datawindow/VXAboutBox.h"
#include "datawindow/VXMain.h"
#include "datawindow/VXMainPrint.h"
#include "datawindow/VXTxt.h"
#include "platform/Locale.h"
#include "platform/Printer.h"
#include "platform/UiServices.h"
#include "common/MainProbe.h"
#include "common/MainPrefs.h"

namespace {

// ---- The page layout, with a fixed-pitch stand-in for the font ----

TPlainTextMetrics Fixed(int Width, int Height) {
  TPlainTextMetrics m;
  m.PageWidth = Width;
  m.PageHeight = Height;
  m.LineHeight = 10;
  m.TabWidth = 80;
  m.TextWidth = [](const QString&) { return 10; };
  return m;
}

struct Placed {
  int page, x, y;
  QString text;
  bool operator==(const Placed&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Placed& r) {
  return os << "{" << r.page << "," << r.x << "," << r.y << ",\"" << r.text.toStdString() << "\"}";
}
std::vector<Placed> Flatten(const std::vector<TTextPage>& pages) {
  std::vector<Placed> out;
  for (size_t p = 0; p < pages.size(); ++p)
    for (const TTextRun& r : pages[p]) out.push_back(Placed{int(p), r.X, r.Y, r.Text});
  return out;
}

TEST(LinePrinterLayout, JobLinesAreIndentedBelowTwoEmptyLines) {
  EXPECT_EQ(LinePrinterJobLines({"a", "", "b\tc"}), (QStringList{"", "", "   a", "   ", "   b\tc"}));
}

TEST(LinePrinterLayout, PageBreaksTabsAndLongLines) {
  // Three lines fit on a page 35 high: a fourth would end at 40.
  const auto pages = LayoutPlainText({"", "", "one", "two", "three", "four", "five"}, Fixed(100, 35));
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(Flatten(pages), (std::vector<Placed>{{0, 0, 20, "one"},
                                              {1, 0, 0, "two"},
                                              {1, 0, 10, "three"},
                                              {1, 0, 20, "four"},
                                              {2, 0, 0, "five"}}));

  // Tab stops every 80; a line wider than 100 goes on at the start of the next line; a tab stop
  // beyond the page does too.
  EXPECT_EQ(Flatten(LayoutPlainText({"ab\tc", "0123456789abcde", "abcdefghi\tz"}, Fixed(100, 1000))),
            (std::vector<Placed>{{0, 0, 0, "ab"},
                              {0, 80, 0, "c"},
                              {0, 0, 10, "0123456789"},
                              {0, 0, 20, "abcde"},
                              {0, 0, 30, "abcdefghi"},
                              {0, 0, 40, "z"}}));

  // A page lower than one line or narrower than one character still makes progress.
  EXPECT_EQ(LayoutPlainText({"x", "y"}, Fixed(100, 5)).size(), 2u);
  EXPECT_EQ(Flatten(LayoutPlainText({"xy"}, Fixed(5, 100))),
            (std::vector<Placed>{{0, 0, 0, "x"}, {0, 0, 10, "y"}}));
  EXPECT_EQ(LayoutPlainText({}, Fixed(100, 100)).size(), 1u);
}

// ---- The sheet's print lines ----

// The data window's new sheet as the print lines see it: 20 variables, the first six named for
// the plot, 30 cases.
class SheetPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    s.SetDefColNamePrefix(QStringLiteral("Var"));
    s.NewSheet(20, 30);
    const char* const names[] = {"Label", "Comment", "Symbol", "Color", "Tielin", "Size"};
    for (int c = 1; c <= 6; ++c) s.SetColName(c, QString::fromLatin1(names[c - 1]));
  }
  TScopedFormatSettings fs{FixedFormatSettings()};
  TPlainSheet s;
};

TEST_F(SheetPrint, WholeSheetLines) {
  s.SetCell(1, 1, QStringLiteral("first"));
  s.SetCell(2, 30, QStringLiteral("2.5"));
  s.HideCol(3);
  s.HideRow(4);
  QStringList lines;
  ASSERT_TRUE(SheetPrintLines(&s, false, QStringLiteral("/data/Rocks.vxp"), QString(), QStringLiteral("D T"), lines));
  // Hidden lines are left out of the text but counted in the summary.
  ASSERT_EQ(lines.size(), 2 + 1 + 29);
  EXPECT_EQ(lines[0], "; Rocks.vxp - Printed on D T Cases: 30 Variables: 20");
  EXPECT_EQ(lines[1], ";;");
  EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Label\tComment\tColor\tTielin\t")));
  EXPECT_EQ(lines[2].count(QLatin1Char('\t')), 18);
  EXPECT_EQ(lines[3], QStringLiteral("first") + QString(18, QLatin1Char('\t')));
  // Cells as displayed: Comment keeps the sheet's default fixed format.
  EXPECT_EQ(lines.last(), QStringLiteral("\t2.500") + QString(17, QLatin1Char('\t')));
}

TEST_F(SheetPrint, SelectionLines) {
  s.SetCell(2, 1, QStringLiteral("a"));
  s.SetCell(4, 2, QStringLiteral("b"));
  s.HideCol(3);
  s.SetSelection(TGridRect{2, 0, 4, 30});  // whole columns 2 to 4
  QStringList lines;
  ASSERT_TRUE(SheetPrintLines(&s, true, QStringLiteral("Untitled.vxp"), QStringLiteral("Granites"),
                              QStringLiteral("D T"), lines));
  ASSERT_EQ(lines.size(), 2 + 1 + 30);
  EXPECT_EQ(lines[0], "; Untitled.vxp - Printed on D T Cases: 30 Variables: 3");
  EXPECT_EQ(lines[1], ";;Granites");
  EXPECT_EQ(lines[2], "Comment\tColor");
  EXPECT_EQ(lines[3], "a\t");
  EXPECT_EQ(lines[4], "\tb");
}

// ---- The data window ----

int PdfPages(const QString& path) {
  const QByteArray b = testenv::ReadBytes(path);
  return int(QString::fromLatin1(b).count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![s\\w])"))));
}

class MainPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    TVX_Txt::SetSettingsFileName(dir.filePath(QStringLiteral("dezavu.ini")));
    w = std::make_unique<TVX_Main>();  // a new 30 by 20 sheet
    w->OnCheckPrinter = [this] {
      ++checks;
      return printerOk;
    };
    w->OnLayoutPage = [this] { ++layouts; };
    pdf = dir.filePath(QStringLiteral("out.pdf"));
    TPrinter::Instance().SetPdfOutput(pdf);
    ui().Clear();
  }
  void TearDown() override {
    TPrinter::Instance().SetPdfOutput(QString());
    w.reset();
    TVX_Txt::SetSettingsFileName(QString());  // the folder goes with the test
  }
  TScriptedUiServices& ui() { return scoped.ui; }
  TZVDataSheet* g() const { return w->ZVDataSheet1; }
  void QueuePrint(bool Selection) { ui().answers.push_back(TScriptedUiServices::Answer{1, {}, 0, {}, 1, Selection}); }

  TScopedFormatSettings fs{FixedFormatSettings()};
  TScopedUiServices scoped;
  QTemporaryDir dir;
  std::unique_ptr<TVX_Main> w;
  QString pdf;
  bool printerOk = true;
  int checks = 0;
  int layouts = 0;
};

TEST_F(MainPrint, PrintCommandWritesPagesAndLaysThePlotPageOut) {
  SetPreferences(*w, {{"DefaultRowCount", "300"}});  // several pages
  w->New1Click(nullptr);
  QueuePrint(false);
  w->WSPrint1Click(nullptr);
  EXPECT_EQ(ui().Count(TUiRequest::Print), 1);
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(layouts, 1);
  EXPECT_GT(PdfPages(pdf), 1);
  EXPECT_EQ(TPrinter::Instance().QtPrinter()->docName(), "(Dezavu) Untitled.vxp");

  // Cancelled dialog, or no usable printer: nothing printed, the page is not laid out again.
  QFile::remove(pdf);
  ui().Queue(0);
  w->WSPrint1Click(nullptr);
  printerOk = false;
  QueuePrint(false);
  w->WSPrint1Click(nullptr);
  EXPECT_EQ(checks, 2);
  EXPECT_EQ(layouts, 1);
  EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(MainPrint, LinePrinterTitlesTheJobWithTheDataFile) {
  TMainProbe::FFileName(*w) = QStringLiteral("/x/y/Basalts.vxp");
  w->PrintLines({"some", "text"}, QFont());
  EXPECT_EQ(TPrinter::Instance().QtPrinter()->docName(), "(Dezavu) Basalts.vxp");
  EXPECT_EQ(PdfPages(pdf), 1);
}

TEST_F(MainPrint, PrinterSetup) {
  ui().Queue(0);
  w->PrintSetup1Click(nullptr);
  EXPECT_EQ(checks + layouts, 0);
  printerOk = false;  // a failed check still lays the page out
  ui().Queue(1);
  w->PrintSetup1Click(nullptr);
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(layouts, 1);
  EXPECT_EQ(ui().Count(TUiRequest::PrinterSetup), 2);
}

// ---- Closing ----

class CloseQuery : public MainPrint {
 protected:
  void SetUp() override {
    MainPrint::SetUp();
    txt = std::make_unique<TVX_Txt>();
    VX_Txt = txt.get();  // the program's window set does this
    g()->SetCell(1, 1, QStringLiteral("changed"));
    txt->TxtRichEdit->SetText(QStringLiteral("notes"));
    w->SetScriptEditorOpen(true);
    // Closing the data window here must not end the test program.
    quitOnClose = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    w->OnScriptEditorCloseQuery = [this](QObject* Sender, bool&) {
      EXPECT_EQ(Sender, w.get());
      order << QStringLiteral("script");
    };
    ui().Clear();
  }
  // Runs the close query; the questions and the script editor's turn in the order they came.
  bool Query() {
    bool can = true;
    w->FormCloseQuery(w.get(), can);
    return can;
  }
  QStringList Asked() {
    QStringList out;
    for (const TUiRequest& r : ui().requests) out << r.text.left(r.text.indexOf(QLatin1Char(' ')));
    return out;
  }
  void TearDown() override {
    QApplication::setQuitOnLastWindowClosed(quitOnClose);
    MainPrint::TearDown();
  }
  std::unique_ptr<TVX_Txt> txt;
  QStringList order;
  bool quitOnClose = true;
};

TEST_F(CloseQuery, CancelAtTheSheetAsksNothingElse) {
  ui().Queue(mrCancel);
  EXPECT_FALSE(Query());
  EXPECT_EQ(Asked(), QStringList{"DataSheet"});
  EXPECT_TRUE(order.isEmpty());
}

TEST_F(CloseQuery, QuestionsInOrderAndTheTextPadsCancel) {
  ui().Queue(mrNo);
  ui().Queue(mrCancel);
  EXPECT_FALSE(Query());
  ASSERT_EQ(Asked(), (QStringList{"DataSheet", "TextPad"}));
  EXPECT_EQ(order, QStringList{"script"});
  const TUiRequest& r = ui().requests[1];
  EXPECT_EQ(r.text, "TextPad file \"Untitled\" has changed.\r\rSave modifications ?");
  EXPECT_EQ(r.kind, TUiRequest::Message);
  EXPECT_EQ(r.buttons, mbYesNoCancel);
  EXPECT_EQ(r.type, mtConfirmation);

  // Through File > Exit the window stays.
  w->show();
  ui().Clear();
  ui().Queue(mrNo);
  ui().Queue(mrCancel);
  w->Exit1Click(nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(ui().requests.size(), 2u);
}

TEST_F(CloseQuery, NoToBothCloses) {
  ui().Queue(mrNo);
  ui().Queue(mrNo);
  EXPECT_TRUE(Query());
  w->SetScriptEditorOpen(false);  // a closed editor is not asked
  ui().Clear();
  order.clear();
  ui().Queue(mrNo);
  ui().Queue(mrNo);
  w->show();
  w->Exit1Click(nullptr);
  EXPECT_FALSE(w->isVisible());
  EXPECT_TRUE(order.isEmpty());
  EXPECT_EQ(ui().requests.size(), 2u);
}

TEST_F(CloseQuery, AnUnmodifiedSheetAndTextAskNothing) {
  g()->SetSaved(true);
  txt->TxtRichEdit->SetModified(false);
  EXPECT_TRUE(Query());
  EXPECT_TRUE(ui().requests.empty());
  EXPECT_EQ(order, QStringList{"script"});
}

TEST_F(CloseQuery, AYesWhoseSaveDoesNotHappenKeepsTheProgramRunning) {
  // The untitled sheet's Save As is cancelled: the sheet is not lost, nothing more is asked.
  ui().Queue(mrYes);
  ui().Queue(0);
  EXPECT_FALSE(Query());
  EXPECT_EQ(ui().Count(TUiRequest::SaveFile), 1);
  EXPECT_TRUE(order.isEmpty());
  // The same for the TextPad's text.
  ui().Clear();
  ui().Queue(mrNo);
  ui().Queue(mrYes);
  ui().Queue(0);
  EXPECT_FALSE(Query());
  EXPECT_EQ(ui().Count(TUiRequest::SaveFile), 1);
  EXPECT_TRUE(txt->TxtRichEdit->Modified());
  // A TextPad save that happens lets the program close.
  ui().Clear();
  ui().Queue(mrNo);
  ui().Queue(mrYes);
  ui().QueueText(dir.filePath(QStringLiteral("notes.txt")));
  EXPECT_TRUE(Query());
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("notes.txt"))));
}

// ---- About ----

TEST_F(MainPrint, AboutShowsVersionAndBuildWords) {
  BuildInfoText = QStringLiteral(" Pre-release public beta ");
  bool seen = false;
  QTimer::singleShot(0, [&] {
    ASSERT_NE(VX_AboutBox, nullptr);
    EXPECT_TRUE(VX_AboutBox->isVisible());
    EXPECT_EQ(VX_AboutBox->parent(), nullptr);
    EXPECT_EQ(VX_AboutBox->LabelVersion->text(), QStringLiteral("Version " DEZAVU_VERSION));
    EXPECT_EQ(VX_AboutBox->LabelBuildInfo->text(), " Pre-release public beta ");
    seen = true;
    VX_AboutBox->close();
  });
  w->About1Click(nullptr);
  EXPECT_TRUE(seen);
  EXPECT_EQ(VX_AboutBox, nullptr);
  EXPECT_FALSE(VersionText.isEmpty());
}

}  // namespace
