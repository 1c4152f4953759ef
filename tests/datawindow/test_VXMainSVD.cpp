// Matrix > SVD driven as a user would: the selection checks and their messages, the dialog, and
// the report that lands in the TextPad.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "common/ModalDialog.h"
#include "components/PlainSheet.h"
#include "datawindow/VXMain.h"
#include "datawindow/VXMainSVD.h"
#include "datawindow/VXTxt.h"
#include "matrix/VXSVD.h"
#include "platform/Locale.h"
#include "platform/UiServices.h"
#include "common/MainProbe.h"
#include "common/TxtProbe.h"

namespace {

// These are the exact texts the command shows, compared character for character, line breaks
// included.
const QString kRowsMessage = QStringLiteral(
    "SVD: This command requires that you previously select a range of cases (rows). Values taken from these "
    "cases, at their intersection with current system (tagged) variables, will be used to build the matrix whose "
    "SVD is to be computed.\r\n\r\nPress F1 or click the Help button for more information.");
// This second paragraph is shared by the two matrix-size errors.
const QString kSecondText = QStringLiteral("Please, check case selection and variable tag status and try again.");
// This is the line left in the TextPad when the decomposition fails.
const QString kError = QStringLiteral("*ERROR*: SVD COMPUTATION COULD NOT BE COMPLETED");

// Runs Command while Act works the SVD dialog; true when the dialog was shown.
bool WithDialog(std::function<void(TVx_SVD*)> Act, const std::function<void()>& Command) {
  return testenv::WithModalDialog<TVx_SVD>(std::move(Act), Command);
}

// Three variables (tagged), a label column, five cases: rows 2 to 4 (selected) hold
// diag(3, 0.01, 2).
void FillDiagonal(TSheetModel& s) {
  // Four columns and five rows. Column 2 holds the text labels R1 to R5, and the other columns
  // start at zero.
  s.NewSheet(4, 5);
  s.SetColName(1, QStringLiteral("SiO2"));
  s.SetColName(2, QStringLiteral("Name"));
  s.SetColName(3, QStringLiteral("MgO"));
  s.SetColName(4, QStringLiteral("FeO"));
  const int varCols[] = {1, 3, 4};
  for (int r = 1; r <= 5; ++r) {
    for (int k = 0; k < 3; ++k) s.SetCell(varCols[k], r, QStringLiteral("0"));
    s.SetCell(2, r, QStringLiteral("R%1").arg(r));
  }
  // The diagonal falls on row 2 col 1, row 3 col 3 and row 4 col 4, which form the selected 3 by 3
  // block.
  s.SetCell(1, 2, QStringLiteral("3"));
  s.SetCell(3, 3, QStringLiteral("0.01"));
  s.SetCell(4, 4, QStringLiteral("2"));
  // Only the numeric columns are tagged. The Name column stays untagged, so its text is never read
  // as a value unless a case tags it.
  s.TagCol(1);
  s.TagCol(3);
  s.TagCol(4);
  // A selection spanning column 0 to the last column covers whole rows, which is what the command
  // requires.
  s.SetSelection(TGridRect{0, 2, s.ColCount() - 1, 4});
}

// Each test gets its own settings folder and a TextPad installed as VX_Txt. The TextPad is seeded
// with "earlier text", so a test can tell whether the command wrote to it.
class SvdCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    TVX_Txt::SetSettingsFileName(dir.filePath(QStringLiteral("dezavu.ini")));
    txt = std::make_unique<TVX_Txt>();
    VX_Txt = txt.get();
    FillDiagonal(sheet);
    txt->TxtRichEdit->SetLines({QStringLiteral("earlier text")});
  }
  void TearDown() override {
    VX_Txt = nullptr;
    txt.reset();
    TVX_Txt::SetSettingsFileName(QString());  // the folder goes with the test
  }
  // Runs the command; Act (if any) works the dialog.
  bool Run(std::function<void(TVx_SVD*)> Act) {
    return WithDialog(std::move(Act), [this] {
      // Only the file name of this path appears on the report's data line. The version string
      // appears in the title.
      RunSvdCommand(&sheet, nullptr, nullptr, QStringLiteral("/home/u/Rocks.vxp"), QStringLiteral("2.0.1.7"));
    });
  }
  // Every cell text and the saved state: the command leaves the sheet as it was.
  QStringList Snapshot() {
    // The first entry records the saved state, so a command that only marks the sheet changed also
    // makes the snapshot differ.
    QStringList all{sheet.IsSaved() ? "saved" : "changed"};
    for (int r = 0; r < sheet.RowCount(); ++r)
      for (int c = 0; c < sheet.ColCount(); ++c) all << sheet.Cells(c, r);
    return all;
  }
  // Returns the text of the most recent request, or an empty string when nothing was asked.
  QString Message() const { return ui.ui.Last() ? ui.ui.Last()->text : QString(); }

  QTemporaryDir dir;
  TScopedUiServices ui;
  TScopedFormatSettings fs{FixedFormatSettings()};
  std::unique_ptr<TVX_Txt> txt;
  TPlainSheet sheet;
};

TEST_F(SvdCommand, OnlyWholeRowsAreAccepted) {
  // Starting at column 1 rather than 0 makes this a block of cells, not whole rows.
  sheet.SetSelection(TGridRect{1, 2, 3, 4});
  ASSERT_EQ(sheet.SelStatus(), ssCells);
  EXPECT_FALSE(Run([](TVx_SVD*) {}));
  // All rows from 0 to RowCount()-1 make this a selection of whole columns.
  sheet.SetSelection(TGridRect{1, 0, 3, sheet.RowCount() - 1});
  ASSERT_EQ(sheet.SelStatus(), ssColumns);
  EXPECT_FALSE(Run([](TVx_SVD*) {}));
  // There is one message per rejected selection, and neither opened the dialog.
  ASSERT_EQ(ui.ui.requests.size(), 2u);
  for (const TUiRequest& r : ui.ui.requests) {
    EXPECT_EQ(r.text, kRowsMessage);
    EXPECT_EQ(r.type, mtInformation);
    EXPECT_EQ(r.buttons, mbOKHelp);
    EXPECT_EQ(r.helpCtx, 4045);
  }
  EXPECT_EQ(txt->TxtRichEdit->Lines(), QStringList{"earlier text"});
}

TEST_F(SvdCommand, MatrixErrorsBeforeTheDialog) {
  const QString tooSmall =
      "SVD: Could not build a matrix from current datasheet selection.\n\r\n\r" + kSecondText;
  const QString tooLarge = "SVD: Data array too large. Maximun array size is 60 elements.\n\r\n\r" + kSecondText;
  const QString badValue =
      "SVD: Found missing or non-numeric values within the input DataSheet selection.\n\r\n\rPlease, check the "
      "contents of system (tagged) variables within the input cases and try again.";
  struct Case {
    const char* what;
    std::function<void(TPlainSheet&)> set;
    QString message;
  };
  // Each case starts from the diagonal sheet and changes one thing. Every case must fail before
  // the dialog, with a single error and an untouched TextPad.
  const Case cases[] = {
      {"one case", [](TPlainSheet& s) { s.SetSelection(TGridRect{0, 3, s.ColCount() - 1, 3}); }, tooSmall},
      {"one variable", [](TPlainSheet& s) { s.TagCols(3, 4, false); }, tooSmall},
      // Too few variables is reported before too many cases.
      {"one variable, 61 cases",
       [](TPlainSheet& s) {
         // Untagging MgO and FeO leaves SiO2 as the only variable.
         s.TagCols(3, 4, false);
         s.AddRows(60);
         s.SetSelection(TGridRect{0, 1, s.ColCount() - 1, 61});
       },
       tooSmall},
      {"61 cases",
       [](TPlainSheet& s) {
         // With 60 more rows, the selection runs over rows 1 to 61.
         s.AddRows(60);
         s.SetSelection(TGridRect{0, 1, s.ColCount() - 1, 61});
       },
       tooLarge},
      {"61 variables",
       [](TPlainSheet& s) {
         // Sixty more columns are added and every column from 1 on is tagged, including the Name
         // column. The expected size error shows that size is checked before any cell value.
         s.AddCols(60);
         s.TagCols(1, s.ColCount() - 1, true);
         s.SetSelection(TGridRect{0, 2, s.ColCount() - 1, 4});
       },
       tooLarge},
      {"a text cell", [](TPlainSheet& s) { s.SetCell(3, 4, QStringLiteral("n.d.")); }, badValue},
      {"an empty cell", [](TPlainSheet& s) { s.SetCell(4, 2, QString()); }, badValue},
      {"a text cell in the label column only", [](TPlainSheet& s) { s.TagCol(2); }, badValue},
  };
  for (const Case& c : cases) {
    // The fixture is rebuilt for each case: NewSheet resets the sheet and a fresh TextPad replaces
    // the previous one.
    SetUp();
    ui.ui.Clear();
    c.set(sheet);
    EXPECT_FALSE(Run([](TVx_SVD*) {})) << c.what;
    ASSERT_EQ(ui.ui.requests.size(), 1u) << c.what;
    EXPECT_EQ(Message(), c.message) << c.what;
    EXPECT_EQ(ui.ui.Last()->type, mtError) << c.what;
    EXPECT_EQ(txt->TxtRichEdit->Lines(), QStringList{"earlier text"}) << c.what;
  }
}

TEST_F(SvdCommand, CancelLeavesTheTextPadAlone) {
  // The dialog is shown, so the result is true, but cancelling it asks nothing, writes nothing and
  // leaves the TextPad hidden.
  EXPECT_TRUE(Run([](TVx_SVD* d) { QTest::mouseClick(d->ButtonCancel, Qt::LeftButton); }));
  EXPECT_TRUE(ui.ui.requests.empty());
  EXPECT_EQ(txt->TxtRichEdit->Lines(), QStringList{"earlier text"});
  EXPECT_FALSE(txt->isVisible());
}

TEST_F(SvdCommand, ReportOfADiagonalMatrix) {
  const QStringList before = Snapshot();
  // This answers the question raised because the TextPad still holds the modified "earlier text".
  ui.ui.Queue(mrNo);  // the earlier text is not saved
  const bool shown = Run([](TVx_SVD* d) {
    // Defaults from the sheet: no "Label" header, so no label column.
    EXPECT_EQ(d->SVDCBoxCaseNames->currentIndex(), 0);
    d->SVDCBoxCaseNames->setCurrentIndex(2);  // "Name"
    d->ChkBoxVectorizeW->setChecked(false);
    // The format chosen here sets the column width checked further down.
    d->SetNumberFormat(1);
    QTest::mouseClick(d->ButtonOK, Qt::LeftButton);
  });
  ASSERT_TRUE(shown);
  // New offers Yes and No only to another window.
  ASSERT_EQ(ui.ui.requests.size(), 1u);
  EXPECT_EQ(ui.ui.requests[0].buttons, mbYesNo);
  EXPECT_TRUE(ui.ui.requests[0].text.startsWith("TextPad file \"Untitled\" has changed."));

  // diag(3, 0.01, 2) decomposes with U = V = -I and W in the diagonal's order; the threshold is
  // 1e-12 x 3 x 3; the values sorted are 3, 2, 0.01: 3 / 2 = 1.5, 2 / 0.01 = 200 > 100, so the
  // guess is sqrt(2 x 0.01).
  const QString z = " 0.000000", one = "-1.000000";
  const QStringList expected = {
      "Singular Value Decomposition (SVD) results. (Dezavu 2.0.1.7)",
      "",  // date line, checked below
      "----------",
      "2\t3\t4\t(case number)",
      "R2\tR3\tR4\t(Name)",
      "",
      "INPUT MATRIX:",
      " 3.000000\t" + z + "\t" + z + "\t(SiO2)",
      z + "\t 0.010000\t" + z + "\t(MgO)",
      z + "\t" + z + "\t 2.000000\t(FeO)",
      "",
      "MATRIX U:",
      one + "\t" + z + "\t" + z,
      z + "\t" + one + "\t" + z,
      z + "\t" + z + "\t" + one,
      "",
      "MATRIX W: ",
      " 3.000000\t" + z + "\t" + z,
      z + "\t 0.010000\t" + z,
      z + "\t" + z + "\t 2.000000",
      "",
      "MATRIX V:",
      one + "\t" + z + "\t" + z,
      z + "\t" + one + "\t" + z,
      z + "\t" + z + "\t" + one,
      " ",
      "MATRIX PROPERTIES:",
      " Numeric zero threshold: 9.00000000000000E-12",
      " Numeric Rank: 3",
      " Guess zero threshold: 1.41421356237310E-1",
      " Guess Rank: 2",
  };
  const QStringList lines = txt->TxtRichEdit->Lines();
  ASSERT_EQ(lines.size(), expected.size());
  for (int i = 0; i < lines.size(); ++i) {
    // The date line varies from run to run, so only its prefix is compared.
    if (i == 1) continue;
    EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
  }
  EXPECT_TRUE(lines[1].startsWith("Data from: Rocks.vxp - ")) << lines[1].toStdString();
  EXPECT_GT(lines[1].size(), QString("Data from: Rocks.vxp - ").size());

  // Tab stops for n + 2 columns of the Long format's width, over the whole report.
  EXPECT_EQ(TTxtProbe::MaxTabCount(*txt), 5);
  // Width 16 comes from the format chosen in the dialog. The data-window run below keeps the
  // dialog's default format and gets 14.
  EXPECT_EQ(TTxtProbe::MaxColWidth(*txt), 16);
  EXPECT_EQ(txt->TxtRichEdit->ParagraphTabs(0).size(), 5);
  EXPECT_EQ(txt->TxtRichEdit->ParagraphTabs(lines.size() - 1), txt->TxtRichEdit->ParagraphTabs(0));
  EXPECT_EQ(txt->FFileName, "Untitled");
  EXPECT_TRUE(txt->isVisible());
  // The command reads the sheet but leaves every cell and the saved state as they were.
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(SvdCommand, FailedDecompositionLeavesTheErrorLine) {
  // Values this large overflow the decomposition's sums, and it cannot converge.
  for (int r = 2; r <= 4; ++r)
    for (int c : {1, 3, 4}) sheet.PutNumber(c, r, (r + c % 3) % 2 ? 1.7e308 : -1.6e308);
  // With the text unmodified, no save question is raised, so the only request is the failure
  // message.
  txt->TxtRichEdit->SetModified(false);
  ASSERT_TRUE(Run([](TVx_SVD* d) { QTest::mouseClick(d->ButtonOK, Qt::LeftButton); }));
  ASSERT_EQ(ui.ui.requests.size(), 1u);
  EXPECT_EQ(Message(),
            "SVD: SVD computation failure. Routine could not converge after 30 iterations.\n\r\n\rThe SVD of the "
            "input matrix could not be found. In some instances this failure can be overcome by rearranging the "
            "matrix (changing the order of rows and or columns). If this fails, please contact us describing the "
            "problem.");
  // The earlier text is replaced by an empty line and the error line, and the TextPad is not
  // shown.
  EXPECT_EQ(txt->TxtRichEdit->Lines(), (QStringList{"", kError}));
  EXPECT_FALSE(txt->isVisible());
}

// The data window's command: its sheet, its file name and the program's version.
TEST_F(SvdCommand, FromTheDataWindow) {
  // The data window's own sheet gets the same diagonal data. SVD1Click passes that sheet, the file
  // name set below and VersionText.
  TVX_Main main;
  FillDiagonal(main.ZVDataSheet1->Model());
  TMainProbe::FFileName(main) = dir.filePath(QStringLiteral("Basalts.vxp"));
  // The fixture's TextPad still holds modified text, so its save question needs this answer.
  ui.ui.Queue(mrNo);
  ASSERT_TRUE(WithDialog([](TVx_SVD* d) { QTest::mouseClick(d->ButtonOK, Qt::LeftButton); },
                         [&] { main.SVD1Click(nullptr); }));
  const QStringList lines = txt->TxtRichEdit->Lines();
  ASSERT_GT(lines.size(), 4);
  EXPECT_EQ(lines[0], "Singular Value Decomposition (SVD) results. (Dezavu " + VersionText + ")");
  EXPECT_TRUE(lines[1].startsWith("Data from: Basalts.vxp - ")) << lines[1].toStdString();
  EXPECT_EQ(lines[3], "2\t3\t4\t(case number)");
  EXPECT_EQ(lines[5], "INPUT MATRIX:");
  EXPECT_EQ(lines.last(), " Guess Rank: 2");
  EXPECT_EQ(TTxtProbe::MaxColWidth(*txt), 14);
}

}  // namespace
