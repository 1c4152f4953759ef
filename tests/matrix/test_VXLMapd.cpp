// Coordinate mapping driven as a user would: the selection checks, the dialog's notes, weights and
// properties, and the new columns, whose values are checked against LAPACK's least squares.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "common/ModalDialog.h"
#include "common/SheetFill.h"
#include "components/PlainSheet.h"
#include "matrix/VXLMapd.h"
#include "platform/Locale.h"
#include "platform/SysUtils.h"
#include "platform/UiServices.h"

extern "C" {
void dgelss_(const int* m, const int* n, const int* nrhs, double* a, const int* lda, double* b, const int* ldb,
             double* s, const double* rcond, int* rank, double* work, const int* lwork, int* info);
}

namespace {

// Truncated least squares from LAPACK: min ||A x - b|| of minimum norm, singular values at or
// below Threshold dropped. A is m x n (row-major input).
std::vector<double> LapackSolve(const std::vector<std::vector<double>>& A, std::vector<double> b, double Threshold) {
  int m = static_cast<int>(A.size()), n = static_cast<int>(A[0].size());
  std::vector<double> c(static_cast<size_t>(m) * n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < m; ++i) c[j * m + i] = A[i][j];
  const int ldb = std::max(m, n);
  b.resize(ldb, 0.0);
  std::vector<double> s(std::min(m, n));
  // rcond is relative to the largest singular value: find it first.
  double sMax = 0;
  {
    std::vector<double> c2 = c, b2 = b;
    int rank = 0, info = 0, lwork = -1, one = 1;
    double q = 0, rc = -1;
    dgelss_(&m, &n, &one, c2.data(), &m, b2.data(), &ldb, s.data(), &rc, &rank, &q, &lwork, &info);
    lwork = static_cast<int>(q);
    std::vector<double> work(lwork);
    dgelss_(&m, &n, &one, c2.data(), &m, b2.data(), &ldb, s.data(), &rc, &rank, work.data(), &lwork, &info);
    sMax = s[0];
  }
  int rank = 0, info = 0, lwork = -1, one = 1;
  const double rcond = Threshold / sMax;
  double q = 0;
  dgelss_(&m, &n, &one, c.data(), &m, b.data(), &ldb, s.data(), &rcond, &rank, &q, &lwork, &info);
  lwork = static_cast<int>(q);
  std::vector<double> work(lwork);
  dgelss_(&m, &n, &one, c.data(), &m, b.data(), &ldb, s.data(), &rcond, &rank, work.data(), &lwork, &info);
  EXPECT_EQ(info, 0);
  b.resize(n);
  return b;
}

const QString kSecond = QStringLiteral("Please, check case selection and variable tag status and try again.");

class Mapping : public ::testing::Test {
 protected:
  void SelectRows(int Top, int Bottom) { sheet.SetSelection(TGridRect{0, Top, sheet.ColCount() - 1, Bottom}); }
  // Runs the command while Act works the dialog; true when the dialog was shown.
  bool Run(std::function<void(TVX_CMappingDialog*)> Act) {
    TVX_CMappingDialog::TLinks links;
    links.ProcessMessages = [this] { ++pumps; };
    links.RebuildVariableLists = [this](bool Reload) { rebuilds.push_back(Reload); };
    return testenv::WithModalDialog<TVX_CMappingDialog>(std::move(Act),
                                                         [&] { RunCoordinateMapping(&sheet, nullptr, links); });
  }
  static void Ok(TVX_CMappingDialog* d) { QTest::mouseClick(d->ButtonOK, Qt::LeftButton); }
  double Number(int Col, int Row) {
    double v = std::nan("");
    sheet.GetNumber(Col, Row, v);
    return v;
  }
  static QStringList Memo(TVX_CMappingDialog* d) { return d->CMMemo->toPlainText().split('\n'); }
  QStringList Snapshot() {
    QStringList all{sheet.IsSaved() ? "saved" : "changed", QString::number(sheet.ColCount())};
    for (int r = 0; r < sheet.RowCount(); ++r)
      for (int c = 0; c < sheet.ColCount(); ++c) all << sheet.Cells(c, r);
    return all;
  }

  TScopedFormatSettings fs{FixedFormatSettings()};
  TScopedUiServices ui;
  TPlainSheet sheet;
  int pumps = 0;
  std::vector<bool> rebuilds;
};

TEST_F(Mapping, ChecksBeforeTheDialog) {
  const QString rows = QStringLiteral(
      "Coordinate Mapping: This command requires that you previously select a range of cases (rows). The cases "
      "comprised in this range should specify the composition of the new variables in terms of the current system "
      "set.\r\n\r\nPress F1 or click the Help button for more information.");
  const QString tooSmall = "Coordinate Mapping: Could not build a matrix from current datasheet selection.\n\r\n\r" + kSecond;
  const QString tooLarge = "Coordinate Mapping: Data array too large. Maximun array size is 60 elements.\n\r\n\r" + kSecond;
  const QString badValue =
      "Coordinate Mapping: Found missing or non-numeric values within the input DataSheet selection.\n\r\n\rPlease, "
      "check the contents of system (tagged) variables within the input cases and try again.";
  struct Case {
    const char* what;
    std::function<void(TPlainSheet&)> set;
    QString message;
    int helpCtx;
  };
  const Case cases[] = {
      {"cells", [](TPlainSheet& s) { s.SetSelection(TGridRect{1, 1, 2, 2}); }, rows, 4040},
      {"one case", [](TPlainSheet& s) { s.SetSelection(TGridRect{0, 2, s.ColCount() - 1, 2}); }, tooSmall, 0},
      {"one variable", [](TPlainSheet& s) { s.UntagCol(2); }, tooSmall, 0},
      {"61 cases",
       [](TPlainSheet& s) {
         s.AddRows(60);
         s.SetSelection(TGridRect{0, 1, s.ColCount() - 1, 61});
       },
       tooLarge, 0},
      {"61 variables",
       [](TPlainSheet& s) {
         s.AddCols(60);
         s.TagCols(1, s.ColCount() - 1, true);
         s.SetSelection(TGridRect{0, 1, s.ColCount() - 1, 2});
       },
       tooLarge, 0},
      {"a text cell", [](TPlainSheet& s) { s.SetCell(2, 2, QStringLiteral("n.d.")); }, badValue, 0},
  };
  for (const Case& c : cases) {
    MakeSheet(sheet, {"SiO2", "MgO", "Label"}, {{"1", "2", "Fo"}, {"1", "1", "En"}, {"1", "0", "Qz"}}, {1, 2});
    SelectRows(1, 2);
    ui.ui.Clear();
    c.set(sheet);
    const QStringList before = Snapshot();
    EXPECT_FALSE(Run(Ok)) << c.what;
    ASSERT_EQ(ui.ui.requests.size(), 1u) << c.what;
    EXPECT_EQ(ui.ui.Last()->text, c.message) << c.what;
    EXPECT_EQ(ui.ui.Last()->helpCtx, c.helpCtx) << c.what;
    EXPECT_EQ(ui.ui.Last()->buttons, c.helpCtx ? mbOKHelp : mbOKOnly) << c.what;
    EXPECT_EQ(Snapshot(), before) << c.what;
  }
}

// Forsterite, enstatite and quartz as mixtures of two new components, MgO and SiO2 themselves: the
// determined case maps each oxide case onto itself.
TEST_F(Mapping, UnderdeterminedMappingGivesTheMinimumNormSolution) {
  MakeSheet(sheet, {"SiO2", "MgO", "Label"},
            {{"1", "2", "Fo"}, {"1", "1", "En"}, {"1", "0", "Qz"}, {"0.3", "-0.7", "x"}, {"n.d.", "1", "y"},
             {"2", "2", "z"}},
            {1, 2});
  sheet.TagRows(1, 5, true);  // case 6 is not tagged
  SelectRows(1, 3);
  const bool shown = Run([](TVX_CMappingDialog* d) {
    EXPECT_EQ(d->windowTitle(), "Coordinate Mapping");
    const QStringList memo = Memo(d);
    EXPECT_EQ(memo.value(0), "Components in the current system set (tagged variables): 2");
    EXPECT_EQ(memo.value(1), "Components in the new set (selected cases): 3");
    EXPECT_EQ(memo.value(2),
              "Type of mapping implied: Underdetermined (you would expect one exact, but non-unique mapping)");
    EXPECT_EQ(memo.value(3), "");
    EXPECT_EQ(memo.value(4), "Notes on the transformation matrix");
    EXPECT_EQ(memo.value(5), QString(5, QChar(0x00B7)));
    EXPECT_TRUE(memo.value(6).startsWith("No degeneracy problems detected"));
    EXPECT_EQ(d->CMMemo->palette().color(QPalette::Text), ToQColor(clTeal));
    EXPECT_FALSE(d->CMStringGridWeights->isEnabled());
    EXPECT_EQ(d->WeightCell(0, 0), "SiO2");
    EXPECT_EQ(d->WeightCell(1, 1), "1.00");
    EXPECT_FALSE(d->FApplyWeights);
    EXPECT_EQ(d->CMLabelRank->text(), "Numeric rank:  2");
    EXPECT_EQ(d->CMLabelExpectedRank->text(), "Expected rank:  2");
    EXPECT_EQ(d->CMStringGridSValues->columnCount(), 3);
    EXPECT_EQ(d->MappingScope(), 1);
    EXPECT_EQ(d->CMCBoxNewVarNames->currentText(), "Label");  // found by name
    d->CMCBoxNewVarNames->setCurrentIndex(0);                  // "(Assign default names)"
    Ok(d);
  });
  ASSERT_TRUE(shown);
  EXPECT_TRUE(ui.ui.requests.empty());
  ASSERT_EQ(sheet.ColCount(), 7);

  const std::vector<std::vector<double>> a = {{1, 1, 1}, {2, 1, 0}};
  // U of the decomposition has 3 rows; the threshold is 1e-12 x 3 x the largest singular value.
  const double z = 1e-12 * 3 * 2.9;  // an upper bound; small values must come out as exact zeros
  const double values[][2] = {{1, 2}, {1, 1}, {1, 0}, {0.3, -0.7}};
  for (int r = 1; r <= 4; ++r) {
    const std::vector<double> x = LapackSolve(a, {values[r - 1][0], values[r - 1][1]}, 0);
    for (int j = 0; j < 3; ++j) {
      const double got = Number(4 + j, r);
      if (std::fabs(x[j]) <= z)
        EXPECT_EQ(got, 0.0) << r << "," << j;
      else
        EXPECT_NEAR(got, x[j], 1e-13) << r << "," << j;
    }
  }
  // A row with a text value and an untagged row are left empty.
  for (int j = 4; j <= 6; ++j) {
    EXPECT_EQ(sheet.Cells(j, 5), "");
    EXPECT_EQ(sheet.Cells(j, 6), "");
  }
  // Default names; the system set is exactly the new columns; the rows stay selected as whole rows.
  EXPECT_EQ(sheet.GetColName(4), sheet.DefColNamePrefix() + " 4");
  EXPECT_FALSE(sheet.IsColTagged(1));
  EXPECT_TRUE(sheet.IsColTagged(4) && sheet.IsColTagged(6));
  EXPECT_EQ(sheet.Selection(), (TGridRect{0, 1, 6, 3}));
  EXPECT_EQ(sheet.SelStatus(), ssRows);
  EXPECT_EQ(rebuilds, std::vector<bool>{false});
  EXPECT_EQ(pumps, 5);  // once per case in scope
}

TEST_F(Mapping, OverdeterminedMappingWithWeights) {
  MakeSheet(sheet, {"SiO2", "Al2O3+Fe2O3", "CaO", "Label"},
            {{"40", "30", "20", "An"}, {"50", "5", "30", "Wo"}, {"45", "20", "22", "rock"}, {"60", "1", "2", "q"}},
            {1, 2, 3});
  sheet.HideRow(4);
  SelectRows(1, 2);
  const bool shown = Run([](TVX_CMappingDialog* d) {
    EXPECT_EQ(Memo(d).value(2), "Type of mapping implied: Overdetermined (you would expect a \"best fit\" mapping)");
    EXPECT_TRUE(d->CMStringGridWeights->isEnabled());
    EXPECT_EQ(d->WeightCell(0, 1), " 1.00");
    EXPECT_EQ(d->WeightCell(1, 1), " 100.00");
    EXPECT_EQ(d->WeightCell(2, 1), " 1.00");
    EXPECT_TRUE(d->FApplyWeights);
    // The threshold and the singular values in scientific notation with 9 digits.
    const QString nz = d->CMLabelNZero->text();
    const QString prefix = "Reference (computational) zero threshold:  ";
    EXPECT_TRUE(nz.startsWith(prefix));
    double z = 0;
    EXPECT_TRUE(TryTextToFloat(nz.mid(prefix.size()), z));
    EXPECT_EQ(nz.mid(prefix.size()), FloatToStrF(z, ffExponent, 9, 0));
    EXPECT_TRUE(nz.contains(QRegularExpression("  \\d\\.\\d{8}E-\\d+$"))) << nz.toStdString();
    EXPECT_TRUE(d->CMStringGridSValues->item(0, 0)->text().contains(QRegularExpression("^ \\d\\.\\d{8}E\\+\\d+$")));
    // Edited weights: refused texts show the current weight again at once.
    struct Edit {
      const char* text;
      const char* cell;
      double weight;
    };
    const Edit edits[] = {{"abc", " 1.00", 1}, {"0", " 1.00", 1}, {"-2", " 1.00", 1}, {"", " 1.00", 1},
                          {" 2.5", " 2.5", 2.5}, {"3", "3", 3}};
    for (const Edit& e : edits) {
      d->SetWeightCell(2, 1, e.text);
      d->CMStringGridWeightsSetEditText(d->CMStringGridWeights, 2, 1, e.text);
      EXPECT_EQ(d->WeightCell(2, 1), e.cell) << e.text;
      EXPECT_EQ(d->FWeights[3], e.weight) << e.text;
    }
    d->SetMappingScope(0);
    d->CMCheckBoxNewSystemSet->setChecked(false);
    Ok(d);
  });
  ASSERT_TRUE(shown);
  ASSERT_EQ(sheet.ColCount(), 7);
  // Weighted least squares: the rows of A and b multiplied by (1, 100, 3).
  const double w[3] = {1, 100, 3};
  const double cases[4][3] = {{40, 30, 20}, {50, 5, 30}, {45, 20, 22}, {60, 1, 2}};
  std::vector<std::vector<double>> a(3, std::vector<double>(2));
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j) a[i][j] = w[i] * cases[j][i];
  for (int r = 1; r <= 4; ++r) {  // all cases, the hidden one too
    std::vector<double> b(3);
    for (int i = 0; i < 3; ++i) b[i] = w[i] * cases[r - 1][i];
    const std::vector<double> x = LapackSolve(a, b, 0);
    for (int j = 0; j < 2; ++j) EXPECT_NEAR(Number(5 + j, r), x[j], 1e-12 * (1 + std::fabs(x[j]))) << r;
  }
  // Full column rank: each selected case is 1 in its own column and 0 in the other.
  EXPECT_NEAR(Number(5, 1), 1, 1e-12);
  EXPECT_NEAR(Number(6, 1), 0, 1e-12);
  EXPECT_NEAR(Number(6, 2), 1, 1e-12);
  // Named from the label column; the system set stays as it was.
  EXPECT_EQ(sheet.GetColName(5), "An");
  EXPECT_EQ(sheet.GetColName(6), "Wo");
  EXPECT_TRUE(sheet.IsColTagged(1));
  EXPECT_FALSE(sheet.IsColTagged(5));
}

TEST_F(Mapping, DegenerateMatrixWarnsAndDropsTheWeights) {
  MakeSheet(sheet, {"SiO2", "Al2O3+Fe2O3", "CaO"}, {{"1", "2", "3"}, {"2", "4", "6"}, {"3", "1", "0"}}, {1, 2, 3});
  sheet.TagRows(1, 3, true);
  SelectRows(1, 2);
  const bool shown = Run([](TVX_CMappingDialog* d) {
    const QStringList memo = Memo(d);
    EXPECT_EQ(memo.value(6),
              "Warning: intrinsic degeneracies detected. Click on the \"Advanced\" tab for more information.");
    EXPECT_TRUE(memo.value(7).startsWith("The transformation matrix contains degeneracies"));
    EXPECT_TRUE(memo.value(7).endsWith("issue the Matrix/SVD... command with the same range of cases selected."));
    EXPECT_EQ(d->CMMemo->palette().color(QPalette::Text), ToQColor(clMaroon));
    EXPECT_FALSE(d->CMStringGridWeights->isEnabled());
    EXPECT_FALSE(d->FApplyWeights);
    EXPECT_EQ(d->CMLabelRank->text(), "Numeric rank:  1");
    EXPECT_EQ(d->CMLabelExpectedRank->text(), "Expected rank:  2");
    Ok(d);
  });
  ASSERT_TRUE(shown);
  // Unweighted, truncated: (3, 1, 0) against the single direction (1, 2, 3).
  const std::vector<double> x = LapackSolve({{1, 2}, {2, 4}, {3, 6}}, {3, 1, 0}, 1e-9);
  EXPECT_NEAR(Number(4, 3), x[0], 1e-13);
  EXPECT_NEAR(Number(5, 3), x[1], 1e-13);
}

TEST_F(Mapping, CancelHelpAndWeightExit) {
  MakeSheet(sheet, {"SiO2", "Al2O3+Fe2O3", "CaO"}, {{"1", "2", "3"}, {"2", "1", "6"}}, {1, 2, 3});
  SelectRows(1, 2);
  const QStringList before = Snapshot();
  const bool shown = Run([this](TVX_CMappingDialog* d) {
    QTest::mouseClick(d->ButtonHelp, Qt::LeftButton);
    EXPECT_EQ(ui.ui.Count(TUiRequest::Help), 1);
    EXPECT_EQ(ui.ui.Last()->helpCtx, 4180);
    // A weight found zero on leaving the grid is reset to 1 with a warning; the others lose their sign.
    d->FWeights[1] = 0;
    d->FWeights[3] = -4;
    d->CMStringGridWeightsExit(d->CMStringGridWeights);
    EXPECT_EQ(ui.ui.Last()->text, "Row Weights: Zero entry for component SiO2\n\rThis entry will be (re)set to 1.0");
    EXPECT_EQ(ui.ui.Last()->type, mtWarning);
    EXPECT_EQ(d->WeightCell(0, 1), " 1.00");
    EXPECT_EQ(d->WeightCell(2, 1), " 4.00");
    EXPECT_EQ(d->FWeights[3], 4.0);

    // Typing into the weight editor: each change is checked at once; a refused text is replaced by
    // the current weight; leaving the grid rewrites the cells.
    QTableWidget* t = d->CMStringGridWeights;
    d->CMPageControl->setCurrentIndex(1);
    d->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(d));
    t->setFocus();
    t->setCurrentCell(1, 1);
    t->editItem(t->item(1, 1));
    auto* e = t->findChild<QLineEdit*>();
    ASSERT_TRUE(e);
    e->selectAll();
    QTest::keyClicks(e, "7");
    EXPECT_EQ(d->FWeights[2], 7.0);
    EXPECT_EQ(d->WeightCell(1, 1), "7");
    QTest::keyClicks(e, "x");
    EXPECT_EQ(e->text(), " 7.00");
    EXPECT_EQ(d->FWeights[2], 7.0);
    d->FWeights[2] = 0.5;
    d->ButtonOK->setFocus();
    EXPECT_EQ(d->WeightCell(1, 1), " 0.50");
    QTest::mouseClick(d->ButtonCancel, Qt::LeftButton);
  });
  ASSERT_TRUE(shown);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_TRUE(rebuilds.empty());
}

}  // namespace
