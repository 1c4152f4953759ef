// The SVD dialog: its controls and defaults from the sheet's header row, and the report it hands
// over (labels and names read from the sheet, nothing handed over on failure).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include "common/SheetFill.h"
#include "components/PlainSheet.h"
#include "matrix/VXSVD.h"
#include "platform/Locale.h"
#include "platform/UiServices.h"

namespace {

// Columns: Label, SiO2, MgO, Name; four cases.
void MakeOxideSheet(TPlainSheet& s, const QString& labelHeader) {
  // Each row's MgO is the square of its SiO2. The last header is "Label", so which column the
  // dialog picks as its default label depends on whether labelHeader also matches "Label".
  MakeSheet(s, {labelHeader, "SiO2", "MgO", "Label"},
            {{"a", "1", "1", "x1"}, {"b", "2", "4", "x2"}, {"c", "3", "9", "x3"}, {"d", "4", "16", "x4"}});
}

TEST(VxSvdDialog, ControlsAndDefaults) {
  TPlainSheet sheet;
  MakeOxideSheet(sheet, QStringLiteral("Sample"));
  TVx_SVD dlg(&sheet);
  EXPECT_EQ(dlg.windowTitle(), "Singular Value Decomposition");
  // The list holds "(None)" followed by the four headers, so the header in sheet column c sits at
  // index c. For example, SiO2 is at index 2 and the last "Label" is at index 4.
  ASSERT_EQ(dlg.SVDCBoxCaseNames->count(), 5);
  EXPECT_EQ(dlg.SVDCBoxCaseNames->itemText(0), "(None)");
  EXPECT_EQ(dlg.SVDCBoxCaseNames->itemText(2), "SiO2");
  // The first header equal to "Label" ignoring case.
  EXPECT_EQ(dlg.SVDCBoxCaseNames->currentIndex(), 4);
  EXPECT_TRUE(dlg.ChkBoxCaseNames->isEnabled());
  for (QCheckBox* b : {dlg.ChkBoxCaseNumbers, dlg.ChkBoxCaseNames, dlg.ChkBoxVarNames, dlg.ChkBoxVectorizeW})
    EXPECT_TRUE(b->isChecked()) << b->text().toStdString();
  EXPECT_EQ(dlg.ChkBoxCaseNumbers->text(), "Case &numbers");
  EXPECT_EQ(dlg.ChkBoxCaseNames->text(), "Case &labels");
  EXPECT_EQ(dlg.ChkBoxVarNames->text(), "&Variable names");
  EXPECT_EQ(dlg.ChkBoxVectorizeW->text(), "&W matrix as a vector");
  EXPECT_EQ(dlg.SVDRGroupNumberFormat->title(), " Number format ");
  EXPECT_EQ(dlg.NumberFormat(), 0);
  EXPECT_EQ(dlg.NumberFormatButtons[3]->text(), "&Exponent");
  EXPECT_TRUE(dlg.ButtonOK->isDefault());

  // Index 0 is "(None)". With no label column, the case-labels checkbox is disabled, and choosing
  // any column enables it again.
  dlg.SVDCBoxCaseNames->setCurrentIndex(0);
  EXPECT_FALSE(dlg.ChkBoxCaseNames->isEnabled());
  dlg.SVDCBoxCaseNames->setCurrentIndex(1);
  EXPECT_TRUE(dlg.ChkBoxCaseNames->isEnabled());

  // Help requests are recorded here rather than shown. Both the Help button and F1 must ask for
  // the same context, 4200.
  TScopedUiServices ui;
  QTest::mouseClick(dlg.ButtonHelp, Qt::LeftButton);
  QTest::keyClick(&dlg, Qt::Key_F1);
  ASSERT_EQ(ui.ui.Count(TUiRequest::Help), 2);
  EXPECT_EQ(ui.ui.requests[0].helpCtx, 4200);
  EXPECT_EQ(ui.ui.requests[1].helpCtx, 4200);

  // Without a "Label" header (the earlier "label" wins over a later "Label") and without any.
  TPlainSheet lower;
  // "label" in column 1 matches ignoring case and comes before the "Label" in column 4, so the
  // default is index 1.
  MakeOxideSheet(lower, QStringLiteral("label"));
  EXPECT_EQ(TVx_SVD(&lower).SVDCBoxCaseNames->currentIndex(), 1);
  TPlainSheet none;
  // This sheet has no header matching "label", so the chooser stays on "(None)" and the checkbox
  // starts disabled.
  none.NewSheet(2, 2);
  TVx_SVD plain(&none);
  EXPECT_EQ(plain.SVDCBoxCaseNames->currentIndex(), 0);
  EXPECT_FALSE(plain.ChkBoxCaseNames->isEnabled());
}

TEST(VxSvdDialog, OkAndCancelCloseTheDialog) {
  TPlainSheet sheet;
  MakeOxideSheet(sheet, QStringLiteral("Sample"));
  TVx_SVD dlg(&sheet);
  // OK closes the dialog, so it is shown again before Escape can reject it.
  dlg.show();
  QTest::mouseClick(dlg.ButtonOK, Qt::LeftButton);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  dlg.show();
  QTest::keyClick(&dlg, Qt::Key_Escape);
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

// The dialog filled as the command fills it: rows 2..4, variables SiO2 and MgO.
void Fill(TVx_SVD& dlg, TPlainSheet& sheet) {
  dlg.FSelection = TGridRect{1, 2, 4, 4};
  dlg.FNumVars = 2;
  dlg.FNumCases = 3;
  dlg.FVarCols[0] = 2;
  dlg.FVarCols[1] = 3;
  // FMatrixA is indexed from 1, with one row per variable and one column per case. Case j reads
  // sheet row j+1, so j=1 takes SiO2 2 and MgO 4 from row "b".
  for (int j = 1; j <= 3; ++j) {
    double x = 0;
    sheet.GetNumber(2, j + 1, x);
    dlg.FMatrixA[1][j] = x;
    sheet.GetNumber(3, j + 1, x);
    dlg.FMatrixA[2][j] = x;
  }
}

TEST(VxSvdDialog, WriteSvdReportHandsTheLinesOver) {
  // The fixed format settings make the number columns compare exactly, for example " 2.000000" in
  // format 1.
  const TScopedFormatSettings fs(FixedFormatSettings());
  TPlainSheet sheet;
  MakeOxideSheet(sheet, QStringLiteral("Sample"));
  TVx_SVD dlg(&sheet);
  Fill(dlg, sheet);
  QStringList got;
  int calls = 0;
  // These links stand in for the application. ReportLines keeps the last handover and counts how
  // many calls it gets.
  dlg.Links.DataFileName = [] { return QStringLiteral("/tmp/x/Untitled.vxp"); };
  dlg.Links.VersionText = [] { return QStringLiteral("9.8"); };
  dlg.Links.ReportLines = [&](const QStringList& l) {
    got = l;
    ++calls;
  };
  // Index 1 is "Sample", so the label line reads b, c, d, tagged "(Sample)".
  dlg.SVDCBoxCaseNames->setCurrentIndex(1);  // "Sample"
  dlg.SetNumberFormat(1);
  ASSERT_EQ(dlg.WriteSvdReport(), 0);
  ASSERT_EQ(calls, 1);
  EXPECT_EQ(got[0], "Singular Value Decomposition (SVD) results. (Dezavu 9.8)");
  EXPECT_TRUE(got[1].startsWith("Data from: Untitled.vxp - ")) << got[1].toStdString();
  EXPECT_EQ(got[3], "2\t3\t4\t(case number)");
  EXPECT_EQ(got[4], "b\tc\td\t(Sample)");
  EXPECT_EQ(got[6], "INPUT MATRIX:");
  EXPECT_EQ(got[7], " 2.000000\t 3.000000\t 4.000000\t(SiO2)");
  EXPECT_EQ(got[8], " 4.000000\t 9.000000\t 16.000000\t(MgO)");
  // MEff is the three cases. The rank is 2 because the rows (2,3,4) and (4,9,16) are not
  // proportional.
  EXPECT_EQ(dlg.FReportResult.MEff, 3);
  EXPECT_EQ(dlg.FReportResult.NumericRank, 2);

  // Labels cleared: no label line; a failing decomposition hands nothing over.
  TVx_SVD again(&sheet);
  Fill(again, sheet);
  // Sharing the first dialog's lambda makes got and calls keep collecting, so calls reaches 2
  // after this report.
  again.Links.ReportLines = dlg.Links.ReportLines;
  again.ChkBoxCaseNames->setChecked(false);
  again.ChkBoxCaseNumbers->setChecked(false);
  ASSERT_EQ(again.WriteSvdReport(), 0);
  EXPECT_EQ(got[3], "");
  EXPECT_EQ(got[4], "INPUT MATRIX:");
  EXPECT_TRUE(got[1].startsWith("Data from:  - "));

  TVx_SVD failing(&sheet);
  Fill(failing, sheet);
  failing.Links.ReportLines = dlg.Links.ReportLines;
  // A NaN stops the decomposition with meNoConvergence. The call count stays at 2, which shows
  // that no lines were handed over.
  failing.FMatrixA[1][2] = std::nan("");
  EXPECT_EQ(failing.WriteSvdReport(), meNoConvergence);
  EXPECT_EQ(calls, 2);
}

}  // namespace
