// The guess zero threshold and the SVD report text: exact lines where the decomposition can be
// worked out by hand (a diagonal matrix), and a rank-deficient matrix checked against LAPACK.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "matrix/SvdReport.h"
#include "platform/Locale.h"

extern "C" {
// The two trailing size_t parameters carry the lengths of the one-character jobu and jobvt
// strings, as Fortran character arguments need; the call below passes 1 for each.
void dgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, double* a, const int* lda,
             double* s, double* u, const int* ldu, double* vt, const int* ldvt, double* work,
             const int* lwork, int* info, size_t, size_t);
}

namespace {

// Fills from index 1 upward, since the vectors are indexed from 1; index 0 and every entry past
// the list keep what a default TVector holds.
TVector Vec(std::initializer_list<double> v) {
  TVector w;
  int i = 1;
  for (double x : v) w[i++] = x;
  return w;
}

// Each z is the numeric threshold in the form 1e-12 × n × the largest value (1e-12 × 3 × 5 =
// 1.5e-11 for "no gap"), and g is the exponent of the ratio that counts as a gap, 100 for g = 2. A
// gap sets the threshold to the geometric mean of its two values, sqrt(50 × 0.1) for "gap", and
// the gap value to the larger of them; with no gap the threshold stays z and the gap value is the
// last value the walk reached.
TEST(GuessZeroThreshold, FirstGapAboveTenToTheExponent) {
  const double sqrt500 = std::sqrt(500.0);
  struct Case {
    const char* what;
    TVector w;
    int n;
    double z;
    int g;
    double threshold, gapValue;
    int guessRank;
  };
  // In "gap mean below the numeric threshold", sqrt(1 × 1e-30) = 1e-15 is under z = 3e-12, so the
  // threshold stays z; in "zero reached first" the walk stops at the zero and finds no gap.
  const Case cases[] = {
      // Unsorted input: the walk goes by size, 100/50 = 2, then 50/0.1 = 500 > 100.
      {"gap", Vec({50, 0.1, 100}), 3, 1e-9, 2, sqrt500 * 0.1, 50, 2},
      {"no gap", Vec({5, 4, 3}), 3, 1.5e-11, 2, 1.5e-11, 3, 3},
      {"ratio of exactly 100 is no gap", Vec({100, 1}), 2, 2e-10, 2, 2e-10, 1, 2},
      {"zero reached first", Vec({5, 4, 0}), 3, 1.5e-11, 2, 1.5e-11, 0, 2},
      {"gap before the zero", Vec({100, 0.5, 0}), 3, 3e-10, 2, std::sqrt(200.0) * 0.5, 100, 1},
      {"gap mean below the numeric threshold", Vec({1, 1, 1e-30}), 3, 3e-12, 2, 3e-12, 1, 2},
      {"equal values", Vec({3, 3, 3}), 3, 9e-12, 2, 9e-12, 3, 3},
      {"smaller exponent finds an earlier gap", Vec({100, 5, 1}), 3, 3e-10, 1, std::sqrt(20.0) * 5, 100, 1},
      {"same values, exponent 2", Vec({100, 5, 1}), 3, 3e-10, 2, 3e-10, 1, 3},
      {"single value", Vec({7}), 1, 7e-12, 2, 7e-12, 7, 1},
  };
  for (const Case& c : cases) {
    // Outputs start at -1 so an output the call never writes fails the comparison.
    double threshold = -1, gapValue = -1;
    GuessZeroThreshold(c.w, c.n, c.z, c.g, threshold, gapValue);
    EXPECT_DOUBLE_EQ(threshold, c.threshold) << c.what;
    EXPECT_DOUBLE_EQ(gapValue, c.gapValue) << c.what;
    // The guess rank is how many of the n values lie strictly above the returned threshold, e.g.
    // 100 and 50 above sqrt(5) in the "gap" case.
    EXPECT_EQ(CountAboveThreshold(c.w, c.n, threshold), c.guessRank) << c.what;
  }
}

// The count is strict: 9e-12 equals the threshold and is left out, so three values give 2.
TEST(GuessZeroThreshold, ValueEqualToThresholdIsNotCounted) {
  EXPECT_EQ(CountAboveThreshold(Vec({3, 2, 9e-12}), 3, 9e-12), 2);
}

// FirstRow 3 numbers the three cases 3, 4, 5 in the header, the three names follow the input rows,
// and only the file name part of DataFileName reaches the "Data from:" line.
TSvdReportData BaseData() {
  TSvdReportData d;
  d.VersionText = QStringLiteral("1.2.3.4");
  d.DataFileName = QStringLiteral("/data/rocks/Rocks.vxp");
  d.DateTimeText = QStringLiteral("5/6/2024 10:11:12 AM");
  d.FirstRow = 3;
  d.Names = {QStringLiteral("SiO2"), QStringLiteral("MgO"), QStringLiteral("FeO")};
  return d;
}

// diag(3, 0.01, 2): the Householder steps flip every sign, so U = V = -I and W keeps the
// diagonal's order; 3 / 2 = 1.5, then 2 / 0.01 = 200 > 100 is the gap.
TMatrix Diagonal() {
  TMatrix a;
  a[1][1] = 3;
  a[2][2] = 0.01;
  a[3][3] = 2;
  return a;
}

TEST(SvdReport, DiagonalMatrixLineByLine) {
  // Pins the format settings while the test runs so the expected texts do not depend on the
  // machine's locale.
  const TScopedFormatSettings fs(FixedFormatSettings());
  // The guess threshold sqrt(2 × 0.01) = 0.1414… lies between 0.01 and 2, giving guess rank 2,
  // while the numeric threshold 1e-12 × 3 × 3 = 9e-12 leaves all three values counted.
  const QStringList tail = {
      "",
      "MATRIX V:",
      "-1.0000\t 0.0000\t 0.0000",
      " 0.0000\t-1.0000\t 0.0000",
      " 0.0000\t 0.0000\t-1.0000",
      " ",
      "MATRIX PROPERTIES:",
      " Numeric zero threshold: 9.00000000000000E-12",
      " Numeric Rank: 3",
      " Guess zero threshold: 1.41421356237310E-1",
      " Guess Rank: 2",
  };
  const QStringList uLines = {
      "",
      "MATRIX U:",
      "-1.0000\t 0.0000\t 0.0000",
      " 0.0000\t-1.0000\t 0.0000",
      " 0.0000\t 0.0000\t-1.0000",
      "",
  };
  struct Case {
    const char* what;
    std::function<void(TSvdReportData&)> set;
    QStringList lines;
  };
  // The defaults print case numbers, each row's variable name and W as one row of values; the
  // second case prints the labels instead (an empty label as an empty field between tabs), drops
  // the names, and prints W as a diagonal matrix.
  const Case cases[] = {
      {"defaults", [](TSvdReportData&) {},
       QStringList{"Singular Value Decomposition (SVD) results. (Dezavu 1.2.3.4)",
                   "Data from: Rocks.vxp - 5/6/2024 10:11:12 AM", "----------", "3\t4\t5\t(case number)", "",
                   "INPUT MATRIX:", " 3.0000\t 0.0000\t 0.0000\t(SiO2)", " 0.0000\t 0.0100\t 0.0000\t(MgO)",
                   " 0.0000\t 0.0000\t 2.0000\t(FeO)"} +
           uLines + QStringList{"SINGULAR VALUES W:", " 3.0000\t 0.0100\t 2.0000"} + tail},
      {"labels, no numbers, no names, W as a matrix",
       [](TSvdReportData& d) {
         d.CaseNumbers = false;
         d.CaseLabels = true;
         d.Labels = {QStringLiteral("A-1"), QString(), QStringLiteral("C 3")};
         d.LabelCaption = QStringLiteral("Label");
         d.VarNames = false;
         d.VectorizeW = false;
       },
       QStringList{"Singular Value Decomposition (SVD) results. (Dezavu 1.2.3.4)",
                   "Data from: Rocks.vxp - 5/6/2024 10:11:12 AM", "----------", "A-1\t\tC 3\t(Label)", "",
                   "INPUT MATRIX:", " 3.0000\t 0.0000\t 0.0000", " 0.0000\t 0.0100\t 0.0000",
                   " 0.0000\t 0.0000\t 2.0000"} +
           uLines +
           QStringList{"MATRIX W: ", " 3.0000\t 0.0000\t 0.0000", " 0.0000\t 0.0100\t 0.0000",
                       " 0.0000\t 0.0000\t 2.0000"} +
           tail},
  };
  // Each pass starts from fresh settings and a fresh Diagonal(), so neither case sees what the
  // other's call left in its matrices.
  for (const Case& c : cases) {
    TSvdReportData d = BaseData();
    c.set(d);
    TMatrix a = Diagonal(), v;
    TVector w;
    QStringList lines;
    TSvdReportResult r;
    ASSERT_EQ(BuildSvdReport(d, a, v, w, 3, 3, lines, r), 0) << c.what;
    // The size is checked on its own and the loop stops at the shorter list, so a length mismatch
    // still reports each differing line without reading past either end.
    EXPECT_EQ(lines.size(), c.lines.size()) << c.what;
    for (int i = 0; i < std::min(lines.size(), c.lines.size()); ++i)
      EXPECT_EQ(lines[i], c.lines[i]) << c.what << ", line " << i + 1;
    EXPECT_EQ(r.MEff, 3);
    EXPECT_EQ(r.NumericRank, 3);
    EXPECT_EQ(r.GuessRank, 2);
    // GapValue is the larger value of the gap pair 2 / 0.01.
    EXPECT_DOUBLE_EQ(r.GapValue, 2);
  }
}

// With 2 rows and 3 columns the matrix is padded to 3 rows: MEff is 3 and the padding adds a zero
// singular value, so the numeric rank is 2.
TEST(SvdReport, FormatsAndFewerVariablesThanCases) {
  const TScopedFormatSettings fs(FixedFormatSettings());
  // 2 variables x 3 cases, scaled diagonal: U gets a third (padded) row.
  TMatrix a;
  a[1][1] = -2.5;
  a[2][2] = 4;
  // The first input row in each number format, worked from the formats' patterns.
  const char* const firstRow[MatrixFormatCount] = {
      "-2.5000\t 0.0000\t 0.0000\t(SiO2)",
      "-2.500000\t 0.000000\t 0.000000\t(SiO2)",
      "-2.50000000\t 0.00000000\t 0.00000000\t(SiO2)",
      "-2.50000000000000E+0\t 0.00000000000000E+0\t 0.00000000000000E+0\t(SiO2)",
  };
  for (int f = 0; f < MatrixFormatCount; ++f) {
    TSvdReportData d = BaseData();
    d.Format = f;
    TMatrix u = a, v;
    TVector w;
    QStringList lines;
    TSvdReportResult r;
    ASSERT_EQ(BuildSvdReport(d, u, v, w, 2, 3, lines, r), 0);
    // Sections are found by their headers; U follows the two input rows and a blank line, four
    // lines after the input header.
    const int input = lines.indexOf("INPUT MATRIX:");
    EXPECT_EQ(lines[input + 1], QString::fromLatin1(firstRow[f])) << "format " << f;
    const int uAt = lines.indexOf("MATRIX U:");
    EXPECT_EQ(uAt, input + 4);
    EXPECT_EQ(lines[uAt + 4], "");  // three rows of U
    EXPECT_EQ(lines[uAt + 5], "SINGULAR VALUES W:");
    EXPECT_EQ(r.MEff, 3);
    EXPECT_EQ(r.NumericRank, 2);
    // The padded zero value is reached before any ratio above 100.
    EXPECT_EQ(lines.last(), " Guess Rank: 2");
    EXPECT_EQ(r.GuessThreshold, r.NumericThreshold);
  }
}

// Both failures stop after the input rows: 3 header lines, the case-number line, a blank, the
// input header and 3 rows make 9. The second call ends with 9 although lines already held the
// first report's 7, so the call replaces the list rather than appending.
TEST(SvdReport, FailureEndsAfterTheInputMatrix) {
  TMatrix a, v;
  TVector w;
  a[1][1] = 1;
  a[1][2] = 2;
  QStringList lines;
  TSvdReportResult r;
  EXPECT_EQ(BuildSvdReport(BaseData(), a, v, w, 1, 2, lines, r), meTooSmall);
  EXPECT_EQ(lines.last(), " 1.0000\t 2.0000\t(SiO2)");

  TMatrix b, v2;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) b[i][j] = i + j;
  // The last line written is input row 3, whose first value is 3 + 1 = 4.
  b[2][3] = std::nan("");
  EXPECT_EQ(BuildSvdReport(BaseData(), b, v2, w, 3, 3, lines, r), meNoConvergence);
  EXPECT_EQ(lines.last().left(8), " 4.0000\t");
  EXPECT_EQ(lines.size(), 9);
}

// Numbers of a report line written in format 3.
std::vector<double> Fields(const QString& line) {
  // A field that does not parse as a number adds 0.
  std::vector<double> v;
  for (const QString& s : line.split('\t')) v.push_back(s.toDouble());
  return v;
}

// Here the values are not known by hand: the 3 rows of 5 cases are padded to 5 rows, giving five
// singular values of which three are zero in exact arithmetic.
TEST(SvdReport, RankDeficientMatrixAgainstLapack) {
  const TScopedFormatSettings fs(FixedFormatSettings());
  // 3 variables x 5 cases, the second variable twice the first: rank 2.
  const int m = 3, n = 5;
  const double rows[m][n] = {{1, 2, 0, 1, 3}, {2, 4, 0, 2, 6}, {0.5, 1, 1, 0, 1}};
  TMatrix a;
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j) a[i + 1][j + 1] = rows[i][j];

  TSvdReportData d = BaseData();
  d.Format = 3;
  TMatrix u = a, v;
  TVector w;
  QStringList lines;
  TSvdReportResult r;
  ASSERT_EQ(BuildSvdReport(d, u, v, w, m, n, lines, r), 0);

  // LAPACK's singular values, descending, padded to n.
  std::vector<double> col(m * n);
  // LAPACK reads column-major: element (i, j) goes to j × m + i with leading dimension m.
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < m; ++i) col[j * m + i] = rows[i][j];
  std::vector<double> s(m), work(200);
  int info = 0, lwork = 200, one = 1, mm = m, nn = n;
  double dummy = 0;
  // "N", "N" asks for singular values only, so a single dummy double with leading dimension 1 is
  // passed for both U and VT.
  dgesvd_("N", "N", &mm, &nn, col.data(), &mm, s.data(), &dummy, &one, &dummy, &one, work.data(), &lwork, &info,
          1, 1);
  ASSERT_EQ(info, 0);
  // The padded rows add n − m = 2 zero singular values, so LAPACK's three values get zeros after
  // them to match the report's five.
  s.resize(n, 0.0);

  // Layout: 5 rows of U, one row of 5 values, 5 rows of V.
  const int uAt = lines.indexOf("MATRIX U:");
  const int wAt = lines.indexOf("SINGULAR VALUES W:");
  const int vAt = lines.indexOf("MATRIX V:");
  ASSERT_EQ(wAt, uAt + 7);
  ASSERT_EQ(vAt, wAt + 3);
  EXPECT_EQ(lines[vAt + 6], " ");
  std::vector<std::vector<double>> U, V;
  for (int i = 1; i <= n; ++i) U.push_back(Fields(lines[uAt + i]));
  for (int i = 1; i <= n; ++i) V.push_back(Fields(lines[vAt + i]));
  const std::vector<double> W = Fields(lines[wAt + 1]);
  ASSERT_EQ(W.size(), size_t(n));
  for (const auto& row : U) ASSERT_EQ(row.size(), size_t(n));

  std::vector<double> sorted = W;
  // The report keeps W in the decomposition's order, so it is sorted descending first; the
  // tolerance scales with the largest value.
  std::sort(sorted.rbegin(), sorted.rend());
  for (int k = 0; k < n; ++k) EXPECT_NEAR(sorted[k], s[k], 1e-12 * s[0]) << k;
  // The printed factors rebuild the input (zero rows below it).
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double x = 0;
      // The product takes V[j][k], so the printed V holds the right singular vectors as columns;
      // input rows past m are the zero padding.
      for (int k = 0; k < n; ++k) x += U[i][k] * W[k] * V[j][k];
      EXPECT_NEAR(x, i < m ? rows[i][j] : 0.0, 1e-12) << i << "," << j;
    }

  // The threshold counts the 5 padded columns: 1e-12 × 5 × the largest singular value.
  const double zt = 1e-12 * n * s[0];
  // The last four lines are the numeric threshold, numeric rank, guess threshold and guess rank;
  // 25 and 23 are the lengths of their prefixes.
  const QString ztLine = lines[lines.size() - 4];
  ASSERT_TRUE(ztLine.startsWith(" Numeric zero threshold: "));
  EXPECT_NEAR(ztLine.mid(25).toDouble(), zt, 1e-14 * zt);
  EXPECT_EQ(lines[lines.size() - 3], " Numeric Rank: 2");
  // Whatever the decomposition left of the three zero values, the guess stays below the second
  // value and above the numeric threshold.
  const QString guessLine = lines[lines.size() - 2];
  ASSERT_TRUE(guessLine.startsWith(" Guess zero threshold: "));
  const double guess = guessLine.mid(23).toDouble();
  // The lower bound allows for rounding to the 15 significant digits printed.
  EXPECT_GE(guess, zt * (1 - 1e-14));
  EXPECT_LT(guess, s[1]);
  EXPECT_EQ(lines.last(), " Guess Rank: 2");
}

}  // namespace
