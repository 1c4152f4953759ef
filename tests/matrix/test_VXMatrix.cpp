// Matrix routines: texts, block routines, index sort, selection count and the decomposition's
// own conventions (the LAPACK comparisons are in test_VXMatrix_oracle.cpp).
#include <gtest/gtest.h>

#include <QLocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "matrix/VXMatrix.h"
#include "platform/Locale.h"
#include "platform/UiServices.h"

namespace {

// Goes between a message's headline and its advice line.
const QString kSep = "\n\r\n\r";
// Advice line that closes the messages for the internal-error codes.
const QString kUnexpected =
    "This is an unexpected error. Please, try to reproduce it and contact us describing how it was "
    "encountered.";

// Known codes put the context, a colon and the code's headline before the separator and advice;
// code 10 has no advice line, and the codes without a headline (3, -2) join the context directly
// to "Internal error (code)". Each message is one error dialog with an OK button and help context
// 0.
TEST(MatrixErrors, MessagesGoToAnErrorDialogWithTheirExactTexts) {
  struct Case {
    int code;
    QString context;
    QString text;
  };
  const std::vector<Case> cases = {
      {1, "MAW(Init)",
       "MAW(Init): Could not get enough memory to perform requested operation." + kSep +
           "Please try again after closing any other running applications."},
      {4, "SVD",
       "SVD: Found missing or non-numeric values within the input DataSheet selection." + kSep +
           "Please, check the contents of system (tagged) variables within the input cases and try again."},
      {5, "Coordinate Mapping",
       "Coordinate Mapping: Data array too large. Maximun array size is 60 elements." + kSep +
           "Please, check case selection and variable tag status and try again."},
      {6, "MAW(2)",
       "MAW(2): SVD computation failure. Routine could not converge after 30 iterations." + kSep +
           "The SVD of the input matrix could not be found. In some instances this failure can be overcome "
           "by rearranging the matrix (changing the order of rows and or columns). If this fails, please "
           "contact us describing the problem."},
      {7, "MAW(1)",
       "MAW(1): Could not build a matrix from current datasheet selection." + kSep +
           "Please, check case selection and variable tag status and try again."},
      {8, "SelectionsOf", "SelectionsOf: Integer overflow." + kSep + kUnexpected},
      {9, "OutUnivariant", "OutUnivariant: Bad dimensions passed to SVD." + kSep + kUnexpected},
      {10, "IndexFVector", "IndexFVector: Cannot index. Arrays are of different sizes."},
      {3, "Null/Reaction Space", "Null/Reaction SpaceInternal error (3)" + kSep + kUnexpected},
      {-2, "SVD", "SVDInternal error (-2)" + kSep + kUnexpected},
  };
  for (const Case& c : cases) {
    // A fresh scope per case, so each call's requests are counted from zero.
    TScopedUiServices scoped;
    ShowMatrixError(c.code, c.context);
    ASSERT_EQ(scoped.ui.requests.size(), 1u) << c.code;
    const TUiRequest& r = scoped.ui.requests[0];
    EXPECT_EQ(r.kind, TUiRequest::Message);
    EXPECT_EQ(r.text, c.text) << c.code;
    EXPECT_EQ(r.type, mtError);
    EXPECT_EQ(r.buttons, mbOKOnly);
    EXPECT_EQ(r.helpCtx, 0);
  }
}

TEST(MatrixText, FormatMatrixNumber) {
  struct Case {
    int format;
    double x;
    const char* text;
  };
  const Case cases[] = {
      {1, 2.5, " 2.500000"},
      {2, -2.5, "-2.50000000"},
      {0, -0.00001, "-0.0000"},  // rounds to zero but stays marked negative
      {0, 0.0, " 0.0000"},
      {0, -0.0, " 0.0000"},
      {0, 1234.56789, " 1234.5679"},
      {0, 0.03125, " 0.0313"},      // an exact tie rounds up
      {0, -0.03125, "-0.0313"},
      {0, 0.99996, " 1.0000"},      // carry into the integer part
      {0, 0.00005, " 0.0001"},
      {1, -1e-9, "-0.000000"},
      {2, 12345678.123456789, " 12345678.12345679"},
      {3, 123.45, " 1.23450000000000E+2"},
      {3, -0.00012345, "-1.23450000000000E-4"},
      {3, 0.0, " 0.00000000000000E+0"},
      {3, -2.5, "-2.50000000000000E+0"},
      {3, 1e100, " 1.00000000000000E+100"},
      {3, 9.999999999999999, " 1.00000000000000E+1"},  // 15 digits carry into the exponent
      {3, 1.0 / 3.0, " 3.33333333333333E-1"},
      {7, 1.0, " 1.0000"},  // unknown formats read as the short one
  };
  for (const Case& c : cases) EXPECT_EQ(FormatMatrixNumber(c.format, c.x), QString(c.text)) << c.format << " " << c.x;
}

// With the fitting flag set, an element whose text, sign included, reaches the column width (14
// for format 0, 16 for format 1) is written in format 3: " 1234567.5000" is 13 characters and
// stays, " 12345678.5000" is 14 and switches. Without the flag the plain text is kept.
TEST(MatrixText, FittedRowsWriteTooWideElementsInTheExponentFormat) {
  const TScopedFormatSettings fs(FixedFormatSettings());
  TMatrix a;
  a[1][1] = 1234567.5;   // 13 characters: fits the short column of 14
  a[1][2] = 12345678.5;  // 14 characters: fills it
  a[1][3] = -1.7e308;    // a residual over a zero tolerance
  EXPECT_EQ(MatrixRowText(a, 1, 3, 0, true), " 1234567.5000\t 1.23456785000000E+7\t-1.70000000000000E+308");
  EXPECT_EQ(MatrixRowText(a, 1, 2, 0), " 1234567.5000\t 12345678.5000");
  // The long format's column of 16 holds the second element.
  EXPECT_EQ(MatrixRowText(a, 1, 2, 1, true), " 1234567.500000\t 1.23456785000000E+7");
  a[1][2] = 1234567.5;
  EXPECT_EQ(MatrixRowText(a, 1, 2, 1, true), " 1234567.500000\t 1234567.500000");
}

// The decimal separator comes from the format settings, but no thousands separator is written:
// -1234.5 gives "-1234,5000".
TEST(MatrixText, UsesTheLocaleDecimalSeparator) {
  TFormatSettings german;
  german.DecimalSeparator = QLatin1Char(',');
  german.ThousandSeparator = QLatin1Char('.');
  TScopedFormatSettings scoped(german);
  EXPECT_EQ(FormatMatrixNumber(0, -1234.5), "-1234,5000");
  EXPECT_EQ(FormatMatrixNumber(3, 123.45), " 1,23450000000000E+2");
}

// Row numbers and column counts outside 1..60 give an empty text, as does a vector row other than
// 1; DiagonalRowText puts the value in column row of size columns with zeros elsewhere, and is
// empty unless 1 ≤ row ≤ size ≤ 60.
TEST(MatrixText, RowAndDiagonalTexts) {
  TMatrix m;
  m[2][1] = 1.5;
  m[2][2] = -2;
  m[2][3] = 0;
  EXPECT_EQ(MatrixRowText(m, 2, 3, 0), " 1.5000\t-2.0000\t 0.0000");
  EXPECT_EQ(MatrixRowText(m, 2, 1, 0), " 1.5000");  // one field, no tab
  for (auto [row, cols] : {std::pair{0, 3}, {61, 3}, {2, 0}, {2, 61}})
    EXPECT_TRUE(MatrixRowText(m, row, cols, 0).isEmpty()) << row << " " << cols;

  TVector v;
  v[1] = 3;
  v[2] = 0.25;
  EXPECT_EQ(MatrixRowText(v, 1, 2, 1), " 3.000000\t 0.250000");
  EXPECT_TRUE(MatrixRowText(v, 2, 2, 1).isEmpty());

  EXPECT_EQ(DiagonalRowText(2, 3, 0, 5), " 0.0000\t 5.0000\t 0.0000");
  EXPECT_EQ(DiagonalRowText(1, 1, 0, -1), "-1.0000");
  for (auto [row, size] : {std::pair{0, 3}, {4, 3}, {1, 61}, {1, 0}})
    EXPECT_TRUE(DiagonalRowText(row, size, 0, 5).isEmpty()) << row << " " << size;
}

// The block routines act on rows 1..r and columns 1..c only, and a 0 or 61 in either size leaves
// the target untouched.
TEST(MatrixBlocks, TouchOnlyTheBlockAndIgnoreBadSizes) {
  TMatrix a;
  FillMatrix(a, 2, 3, 7);
  EXPECT_EQ(a[2][3], 7);
  EXPECT_EQ(a[3][3], 0);
  EXPECT_EQ(a[2][4], 0);
  for (auto [r, c] : {std::pair{0, 3}, {3, 0}, {61, 3}, {3, 61}}) {
    TMatrix z;
    FillMatrix(z, r, c, 1);
    CopyMatrix(a, z, r, c);
    EXPECT_EQ(z[1][1], 0) << r << " " << c;
  }
  FillMatrix(a, 60, 60, 2);
  EXPECT_EQ(a[60][60], 2);

  TMatrix b, c;
  FillMatrix(b, 60, 60, 9);
  // Copies the 1 × 2 block only, so b[1][3] and b[2][1] keep 9.
  CopyMatrix(a, b, 1, 2);
  EXPECT_EQ(b[1][2], 2);
  EXPECT_EQ(b[1][3], 9);
  EXPECT_EQ(b[2][1], 9);
  // Over the 2 × 2 block a − b gives 2 − 2 = 0 at [1][1] and 2 − 9 = −7 at [2][2]; [3][3] is
  // outside and stays 0.
  SubtractMatrix(a, b, c, 2, 2);
  EXPECT_EQ(c[1][1], 0);
  EXPECT_EQ(c[2][2], -7);
  EXPECT_EQ(c[3][3], 0);
}

// A nonzero value over zero becomes ±1.7e308 with the dividend's sign, and 0 / 0 gives 0.
TEST(MatrixBlocks, DivisionByZeroKeepsTheSignOfTheDividend) {
  TMatrix a, b, c;
  const double num[4] = {6, -3, 3, 0};
  const double den[4] = {-3, 0, 0, 0};
  for (int j = 1; j <= 4; ++j) {
    a[1][j] = num[j - 1];
    b[1][j] = den[j - 1];
  }
  DivideMatrixElements(a, b, c, 1, 4);
  EXPECT_EQ(c[1][1], -2);
  EXPECT_EQ(c[1][2], -1.7e308);  // a negative residual over a zero tolerance stays negative
  EXPECT_EQ(c[1][3], 1.7e308);
  EXPECT_EQ(c[1][4], 0);
}

// The last argument picks the operation: 1 divides each row by its weight (6 / 2 = 3, 6 / 3 = 2),
// 0 multiplies (6 × 2 = 12, 6 × 0 = 0) and 2 leaves [1][1] at 6; columns past 2 are untouched.
TEST(MatrixBlocks, ScaleMatrixRows) {
  TMatrix m;
  FillMatrix(m, 3, 2, 6);
  TVector w;
  w[1] = 2;
  w[2] = 0;  // a zero weight leaves its row alone when dividing
  w[3] = 3;
  TMatrix d = m;
  ScaleMatrixRows(d, w, 3, 2, 1);
  EXPECT_EQ(d[1][2], 3);
  EXPECT_EQ(d[2][1], 6);
  EXPECT_EQ(d[3][2], 2);
  EXPECT_EQ(d[3][3], 0);
  TMatrix p = m;
  ScaleMatrixRows(p, w, 3, 2, 0);
  EXPECT_EQ(p[1][1], 12);
  EXPECT_EQ(p[2][2], 0);
  TMatrix q = m;
  ScaleMatrixRows(q, w, 3, 2, 2);
  EXPECT_EQ(q[1][1], 6);
}

// Squaring 1e300 overflows and squaring 3e-300 underflows, so these exact results are reached only
// if the routine keeps its squares in range.
TEST(MatrixSvd, Pythag) {
  EXPECT_EQ(Pythag(3, 4), 5);
  EXPECT_EQ(Pythag(-4, -3), 5);
  EXPECT_EQ(Pythag(0, 0), 0);
  EXPECT_EQ(Pythag(0, -2), 2);
  EXPECT_DOUBLE_EQ(Pythag(1e300, 1e300), std::sqrt(2.0) * 1e300);
  EXPECT_DOUBLE_EQ(Pythag(3e-300, 4e-300), 5e-300);
}

// U diag(W) V^T, rows 1..M, columns 1..N.
TMatrix Product(const TMatrix& U, const TVector& W, const TMatrix& V, int M, int N) {
  TMatrix r;
  ModelFromSvd(U, V, r, W, M, N);
  return r;
}

// The -2 comes out as 2 with its sign carried by the matching column of V, W keeps the diagonal's
// order 1, 3, 2, and the product rebuilds the input exactly.
TEST(MatrixSvd, NegativeValuesAreFlippedWithTheirColumnOfVAndLeftUnsorted) {
  // A diagonal input goes through the reduction with negative diagonal values and comes out in
  // its own order.
  TMatrix a, v;
  TVector w;
  a[1][1] = 1;
  a[2][2] = 3;
  a[3][3] = -2;
  const TMatrix input = a;
  ASSERT_EQ(SvdDecompose(a, v, 3, 3, w), 0);
  EXPECT_EQ(w[1], 1);
  EXPECT_EQ(w[2], 3);
  EXPECT_EQ(w[3], 2);
  const TMatrix r = Product(a, w, v, 3, 3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(r[i][j], input[i][j]) << i << "," << j;
}

TEST(MatrixSvd, DimensionRules) {
  TMatrix a, v;
  TVector w;
  // 3 x 2 is decomposed; 2 x 3 is refused untouched.
  a[1][1] = 1, a[1][2] = 2, a[2][1] = 3, a[2][2] = 4, a[3][1] = 5, a[3][2] = 6;
  TMatrix tall = a;
  EXPECT_EQ(SvdDecompose(tall, v, 3, 2, w), 0);
  TMatrix wide;
  wide[1][1] = 1, wide[1][2] = 2, wide[1][3] = 3, wide[2][1] = 4, wide[2][2] = 5, wide[2][3] = 6;
  const TMatrix wideInput = wide;
  TVector w2;
  // Fewer rows than columns returns 9 before any change: the matrix matches byte for byte and
  // w2[1] is still zero.
  EXPECT_EQ(SvdDecompose(wide, v, 2, 3, w2), 9);
  EXPECT_EQ(std::memcmp(&wide, &wideInput, sizeof wide), 0);
  EXPECT_EQ(w2[1], 0);

  // Through SvdRank the 2 x 3 matrix is padded to 3 rows.
  int mEff = -1, rank = -1;
  double z = -1;
  // SvdRank pads the 2 × 3 matrix with a zero row, so mEff is 3, one singular value falls below z
  // and the rebuilt product has a zero third row.
  ASSERT_EQ(SvdRank(wide, v, w2, 2, 3, mEff, rank, z), 0);
  EXPECT_EQ(mEff, 3);
  EXPECT_EQ(rank, 2);
  int nonZero = 0;
  for (int i = 1; i <= 3; ++i) nonZero += w2[i] > z;
  EXPECT_EQ(nonZero, 2);
  const TMatrix r = Product(wide, w2, v, 3, 3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(r[i][j], wideInput[i][j], 1e-14) << i << "," << j;

  // One row or one column: code 7 and nothing set.
  for (auto [m, n] : {std::pair{1, 5}, {5, 1}}) {
    TMatrix b;
    FillMatrix(b, m, n, 1);
    int e = -1, k = -1;
    double t = -1;
    EXPECT_EQ(SvdRank(b, v, w, m, n, e, k, t), 7);
    EXPECT_EQ(e, -1);
    EXPECT_EQ(k, -1);
    EXPECT_EQ(t, -1);
  }
}

TEST(MatrixSvd, ThresholdAndRank) {
  TVector w;
  w[1] = 3;
  w[2] = 2;
  // 1e-12 × 3 columns × the largest value 3 gives 9e-12.
  const double z = ZeroThreshold(w, 3);
  EXPECT_DOUBLE_EQ(z, 9e-12);

  // diag(3, 2, 0) has rank 2; a value exactly at the threshold is not counted either.
  for (double last : {0.0, z, 2 * z}) {
    TMatrix a, v;
    TVector s;
    a[1][1] = 3;
    a[2][2] = 2;
    a[3][3] = last;
    int mEff = 0, rank = 0;
    double t = 0;
    ASSERT_EQ(SvdRank(a, v, s, 3, 3, mEff, rank, t), 0);
    EXPECT_EQ(t, z);
    EXPECT_EQ(s[3], last);
    EXPECT_EQ(rank, last > z ? 3 : 2) << last;
  }

  // The threshold counts columns, not rows.
  TMatrix a, v;
  TVector s;
  // Rows (i, 1) for i = 1..5: the threshold uses the 2 columns, 1e-12 × 2 × the largest value, not
  // the 5 rows.
  for (int i = 1; i <= 5; ++i) a[i][1] = i, a[i][2] = 1;
  int mEff = 0, rank = 0;
  double t = 0;
  ASSERT_EQ(SvdRank(a, v, s, 5, 2, mEff, rank, t), 0);
  EXPECT_EQ(mEff, 5);
  EXPECT_EQ(t, ZeroThreshold(s, 2));
  EXPECT_DOUBLE_EQ(t, 2e-12 * std::max(s[1], s[2]));
}

TEST(MatrixSvd, NonFiniteInputStopsAfterThirtyPassesWithCode6) {
  TMatrix a, v;
  TVector w;
  FillMatrix(a, 4, 4, 1);
  a[2][3] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(SvdDecompose(a, v, 4, 4, w), 6);
}

TEST(MatrixSvd, SolveDropsZeroSingularValues) {
  // A = diag(2, 0.5, 0) in a rotated basis: x solves the two non-zero directions only.
  TMatrix u, v;
  TVector w, b, x;
  u[1][1] = 1, u[2][2] = 1, u[3][3] = 1;
  const double c = std::sqrt(0.5);
  v[1][1] = c, v[1][2] = -c, v[2][1] = c, v[2][2] = c, v[3][3] = 1;
  w[1] = 2, w[2] = 0.5, w[3] = 0;
  b[1] = 4, b[2] = 1, b[3] = 5;
  // Each t_k is (U^T b)_k / w_k: 4 / 2 = 2 and 1 / 0.5 = 2, while w_3 = 0 is dropped so b_3 = 5
  // has no effect; then x_1 = c·2 − c·2 = 0 and x_2 = c·2 + c·2 = 4c.
  SvdSolve(u, w, v, 3, 3, b, x);
  // t = (2, 2, 0); x = V t
  EXPECT_DOUBLE_EQ(x[1], 0);
  EXPECT_DOUBLE_EQ(x[2], 4 * c);
  EXPECT_EQ(x[3], 0);
}

// The sort as written: plain recursion on both halves.
void ReferenceSort(std::vector<double>& v, std::vector<int32_t>& idx, int l, int r) {
  int i = l, j = r;
  const double p = v[(l + r) / 2];
  do {
    while (v[i] < p) ++i;
    while (v[j] > p) --j;
    if (i <= j) {
      std::swap(v[i], v[j]);
      std::swap(idx[i], idx[j]);
      ++i;
      --j;
    }
  } while (i <= j);
  // Recurses on both sides, the left part ending at j and the right one starting at i.
  if (l < j) ReferenceSort(v, idx, l, j);
  if (i < r) ReferenceSort(v, idx, i, r);
}

// The flag true leaves values as given and false leaves them sorted; the last argument numbers the
// first position, so {3, 1, 2} gives {2, 3, 1} counted from 1 and {1, 2, 0} counted from 0.
TEST(MatrixIndex, IndexFVectorExamples) {
  std::vector<double> values = {3.0, 1.0, 2.0};
  std::vector<int32_t> index(3);
  EXPECT_EQ(IndexFVector(values, index, true, 1), 0);
  EXPECT_EQ(index, (std::vector<int32_t>{2, 3, 1}));
  EXPECT_EQ(values, (std::vector<double>{3.0, 1.0, 2.0}));
  EXPECT_EQ(IndexFVector(values, index, false, 0), 0);
  EXPECT_EQ(index, (std::vector<int32_t>{1, 2, 0}));
  EXPECT_EQ(values, (std::vector<double>{1.0, 2.0, 3.0}));

  // Equal values are swapped by the partition: not the stable order (1, 3, 0, 2).
  std::vector<double> ties = {2, 1, 2, 1};
  std::vector<int32_t> tieIndex(4);
  IndexFVector(ties, tieIndex, true, 0);
  // With pivot 1 the first swap exchanges the 2 at position 0 and the 1 at position 3, so the 1s
  // read 3, 1; the later swap of the two 2s gives 0, 2.
  EXPECT_EQ(tieIndex, (std::vector<int32_t>{3, 1, 0, 2}));

  std::vector<double> none;
  std::vector<int32_t> noIndex;
  TScopedUiServices scoped;
  // An empty input returns 0 and shows nothing.
  EXPECT_EQ(IndexFVector(none, noIndex, true, 1), 0);
  EXPECT_TRUE(scoped.ui.requests.empty());

  // A length mismatch is returned, not shown (its message: MatrixErrors above).
  std::vector<int32_t> shortIndex = {7, 7};
  // The mismatch code is returned without a dialog and index is left as it was.
  EXPECT_EQ(IndexFVector(values, shortIndex, false, 0), meSizeMismatch);
  EXPECT_TRUE(scoped.ui.requests.empty());
  EXPECT_EQ(shortIndex, (std::vector<int32_t>{7, 7}));
}

TEST(MatrixIndex, OrderMatchesThePlainRecursiveSortOnTiesAndLargeInputs) {
  // A fixed seed keeps the inputs the same each run; 3 levels give long runs of ties and a million
  // levels mostly distinct values, at sizes up to 200000.
  std::mt19937_64 rng(42);
  for (int n : {1, 2, 5, 60, 1000, 200000}) {
    for (int levels : {3, 1000000}) {
      std::uniform_int_distribution<int> pick(0, levels - 1);
      std::vector<double> values(n);
      for (double& x : values) x = pick(rng) * 0.5;
      std::vector<double> ref = values;
      std::vector<int32_t> refIndex(n);
      for (int i = 0; i < n; ++i) refIndex[i] = i + 1;
      ReferenceSort(ref, refIndex, 0, n - 1);
      std::vector<int32_t> index(n);
      // Positions are counted from 1 and values are sorted in place, matching the reference's
      // 1-based index and sorted copy.
      IndexFVector(values, index, false, 1);
      ASSERT_EQ(index, refIndex) << n << " " << levels;
      ASSERT_EQ(values, ref);
    }
  }
}

// SelectionsOf(n, k) is the binomial coefficient C(n, k), and 0 when k is below 1 or above n, e.g.
// C(8, 3) = 56; results up to 2147483647 are returned, such as C(33, 16) = 1166803110 and C(65536,
// 2) = 65536 × 65535 / 2 = 2147450880.
TEST(MatrixCount, SelectionsOf) {
  struct Case {
    int32_t n, k, count;
  };
  const Case cases[] = {
      {8, 3, 56},   {13, 6, 1716}, {60, 1, 60},           {5, 5, 1},
      {4, 5, 0},    {5, 0, 0},     {5, -1, 0},            {33, 16, 1166803110},
      {33, 17, 1166803110},        {2147483647, 1, 2147483647},
      {2147483647, 2147483646, 2147483647},                {65536, 2, 2147450880},
  };
  TScopedUiServices scoped;
  for (const Case& c : cases) EXPECT_EQ(SelectionsOf(c.n, c.k), c.count) << c.n << " " << c.k;
  EXPECT_TRUE(scoped.ui.requests.empty());

  // Each of these exceeds 2147483647, e.g. C(34, 17) = 2333606220 and C(65537, 2) = 2147516416;
  // the result is -1 with one overflow message.
  for (auto [n, k] : {std::pair{34, 17}, {60, 30}, {65537, 2}, {2147483647, 2}}) {
    scoped.ui.Clear();
    EXPECT_EQ(SelectionsOf(n, k), -1) << n << " " << k;
    ASSERT_EQ(scoped.ui.requests.size(), 1u);
    EXPECT_TRUE(scoped.ui.requests[0].text.startsWith("SelectionsOf: Integer overflow.\n\r\n\r"));
  }
}

}  // namespace
