// The coordinate mapping without its dialog, on a sheet with no window.
#include <gtest/gtest.h>

#include <cmath>

#include "components/PlainSheet.h"
#include "matrix/CoordinateMapping.h"
#include "platform/Locale.h"

namespace {

class CoordinateMapping : public ::testing::Test {
 protected:
  // SiO2, MgO, Label; the first two cases are the new components themselves (the identity), so
  // every other case maps onto its own values. Case 4 holds a text, case 5 is not tagged.
  void SetUp() override {
    s.NewSheet(3, 5);
    s.SetColName(1, QStringLiteral("SiO2"));
    s.SetColName(2, QStringLiteral("MgO"));
    s.SetColName(3, QStringLiteral("Label"));
    const char* rows[5][3] = {
        {"1", "0", "Qz"}, {"0", "1", "Per"}, {"1", "2", "Fo"}, {"n.d.", "1", "y"}, {"2", "3", "z"}};
    for (int r = 1; r <= 5; ++r)
      for (int c = 1; c <= 3; ++c) s.SetCell(c, r, QString::fromLatin1(rows[r - 1][c - 1]));
    s.TagCols(1, 2, true);
    s.TagRows(1, 4, true);
    run.VarCols[1] = 1;
    run.VarCols[2] = 2;
    run.Selection = TGridRect{0, 1, 3, 2};
    run.ProcessMessages = [this] { ++pumps; };
    a(1, 1) = a(2, 2) = 1;
  }
  int Map(int M = 2) { return MapCoordinates(run, a, v, w, rhs, x, M, 2, &s); }
  double Number(int Col, int Row) {
    double value = std::nan("");
    s.GetNumber(Col, Row, value);
    return value;
  }

  TScopedFormatSettings fs{FixedFormatSettings()};
  TPlainSheet s;
  TMappingRun run;
  TMatrix a, v;
  TVector w, rhs, x;
  int pumps = 0;
};

TEST_F(CoordinateMapping, TaggedCasesGetTheNewColumnsNamesAndSystemSet) {
  run.NameCol = 3;
  ASSERT_EQ(Map(), 0);
  ASSERT_EQ(s.ColCount(), 6);
  const double expected[3][2] = {{1, 0}, {0, 1}, {1, 2}};
  for (int r = 1; r <= 3; ++r)
    for (int j = 0; j < 2; ++j) EXPECT_NEAR(Number(4 + j, r), expected[r - 1][j], 1e-14) << r << "," << j;
  // Exact zeros below the threshold.
  EXPECT_EQ(Number(5, 1), 0.0);
  for (int c : {4, 5}) {
    EXPECT_EQ(s.Cells(c, 4), QString()) << "text value";
    EXPECT_EQ(s.Cells(c, 5), QString()) << "untagged";
  }
  EXPECT_EQ(pumps, 4);  // once per case in scope
  EXPECT_EQ(s.GetColName(4), QStringLiteral("Qz"));
  EXPECT_EQ(s.GetColName(5), QStringLiteral("Per"));
  EXPECT_FALSE(s.IsColTagged(1) || s.IsColTagged(2));
  EXPECT_TRUE(s.IsColTagged(4) && s.IsColTagged(5));
  EXPECT_EQ(s.Selection(), (TGridRect{0, 1, 5, 2}));
  EXPECT_NEAR(x[2], 2, 1e-14);  // the last solved case's x
}

TEST_F(CoordinateMapping, AllCasesDefaultNamesKeptSystemSetAndWeights) {
  run.TaggedOnly = false;
  run.NewSystemSet = false;
  run.ApplyWeights = true;
  run.Weights[1] = 3;
  run.Weights[2] = 0.5;
  const QString name4 = s.DefColNamePrefix() + QStringLiteral(" 4");
  ASSERT_EQ(Map(), 0);
  // Weighting both sides of a square, regular system leaves its solution.
  EXPECT_NEAR(Number(4, 5), 2, 1e-14);
  EXPECT_NEAR(Number(5, 5), 3, 1e-14);
  EXPECT_EQ(pumps, 5);
  EXPECT_EQ(s.GetColName(4), name4);
  EXPECT_TRUE(s.IsColTagged(1) && s.IsColTagged(2));
  EXPECT_FALSE(s.IsColTagged(4));
  EXPECT_DOUBLE_EQ(a(1, 1) * a(1, 1) + a(2, 1) * a(2, 1), 1);  // A became U
}

TEST_F(CoordinateMapping, FailedDecompositionLeavesTheSheet) {
  EXPECT_EQ(Map(1), meTooSmall);
  EXPECT_EQ(s.ColCount(), 4);
  EXPECT_EQ(pumps, 0);
  // Without a sheet only the decomposition runs.
  EXPECT_EQ(MapCoordinates(run, a, v, w, rhs, x, 2, 2, nullptr), 0);
  EXPECT_DOUBLE_EQ(w[1] * w[2], 1);
}

}  // namespace
