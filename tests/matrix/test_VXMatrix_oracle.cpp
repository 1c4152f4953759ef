// The decomposition, model and solve routines checked against LAPACK on random and rank-deficient
// matrices up to 60 x 60, including fewer rows than columns (zero-padded through SvdRank).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "matrix/VXMatrix.h"

// LAPACK, the independent oracle (linked into the tests only).
extern "C" {
void dgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, double* a, const int* lda,
             double* s, double* u, const int* ldu, double* vt, const int* ldvt, double* work,
             const int* lwork, int* info, size_t, size_t);
void dgelss_(const int* m, const int* n, const int* nrhs, double* a, const int* lda, double* b,
             const int* ldb, double* s, const double* rcond, int* rank, double* work, const int* lwork,
             int* info);
}

namespace {

struct Shape {
  int m, n, rank;  // rank 0: full random
};

// Column-major copy of rows 1..M, columns 1..N.
std::vector<double> ColumnMajor(const TMatrix& a, int m, int n) {
  std::vector<double> c(static_cast<size_t>(m) * n);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= m; ++i) c[(j - 1) * m + (i - 1)] = a[i][j];
  return c;
}

// Singular values from LAPACK, descending, padded with zeros to n values.
std::vector<double> LapackSingularValues(const TMatrix& a, int m, int n) {
  std::vector<double> c = ColumnMajor(a, m, n);
  std::vector<double> s(std::min(m, n));
  int info = 0, lwork = -1;
  double query = 0;
  double dummy = 0;
  const int one = 1;
  dgesvd_("N", "N", &m, &n, c.data(), &m, s.data(), &dummy, &one, &dummy, &one, &query, &lwork, &info, 1, 1);
  lwork = static_cast<int>(query);
  std::vector<double> work(lwork);
  dgesvd_("N", "N", &m, &n, c.data(), &m, s.data(), &dummy, &one, &dummy, &one, work.data(), &lwork, &info, 1,
          1);
  EXPECT_EQ(info, 0);
  s.resize(n, 0.0);
  return s;
}

// Truncated least-squares solution from LAPACK: singular values at or below Threshold dropped.
std::vector<double> LapackSolve(const TMatrix& a, int m, int n, const std::vector<double>& b, double sMax,
                                double threshold) {
  std::vector<double> c = ColumnMajor(a, m, n);
  const int ldb = std::max(m, n);
  std::vector<double> rhs(ldb, 0.0);
  std::copy(b.begin(), b.end(), rhs.begin());
  std::vector<double> s(std::min(m, n));
  const int nrhs = 1;
  const double rcond = threshold / sMax;
  int rank = 0, info = 0, lwork = -1;
  double query = 0;
  dgelss_(&m, &n, &nrhs, c.data(), &m, rhs.data(), &ldb, s.data(), &rcond, &rank, &query, &lwork, &info);
  lwork = static_cast<int>(query);
  std::vector<double> work(lwork);
  dgelss_(&m, &n, &nrhs, c.data(), &m, rhs.data(), &ldb, s.data(), &rcond, &rank, work.data(), &lwork, &info);
  EXPECT_EQ(info, 0);
  rhs.resize(n);
  return rhs;
}

// Random M x N matrix of the given rank (0: full), entries of order one; rows scaled over a few
// decades as weighted compositions are.
TMatrix RandomMatrix(std::mt19937_64& rng, const Shape& s, bool graded) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  TMatrix a;
  if (s.rank == 0) {
    for (int i = 1; i <= s.m; ++i)
      for (int j = 1; j <= s.n; ++j) a[i][j] = u(rng);
  } else {
    TMatrix b, c;
    for (int i = 1; i <= s.m; ++i)
      for (int k = 1; k <= s.rank; ++k) b[i][k] = u(rng);
    for (int k = 1; k <= s.rank; ++k)
      for (int j = 1; j <= s.n; ++j) c[k][j] = u(rng);
    for (int i = 1; i <= s.m; ++i)
      for (int j = 1; j <= s.n; ++j) {
        double sum = 0;
        for (int k = 1; k <= s.rank; ++k) sum += b[i][k] * c[k][j];
        a[i][j] = sum;
      }
  }
  if (graded)
    for (int i = 1; i <= s.m; ++i) {
      const double f = std::pow(10.0, (i % 7) - 3);
      for (int j = 1; j <= s.n; ++j) a[i][j] *= f;
    }
  return a;
}

double MaxAbs(const TMatrix& a, int m, int n) {
  double big = 0;
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= n; ++j) big = std::max(big, std::fabs(a[i][j]));
  return big;
}

// Largest deviation of the N columns of Q (Rows rows) from orthonormality.
double OrthoError(const TMatrix& q, int rows, int n) {
  double worst = 0;
  for (int p = 1; p <= n; ++p)
    for (int r = p; r <= n; ++r) {
      double dot = 0;
      for (int i = 1; i <= rows; ++i) dot += q[i][p] * q[i][r];
      worst = std::max(worst, std::fabs(dot - (p == r ? 1.0 : 0.0)));
    }
  return worst;
}

TEST(SvdOracle, AgreesWithLapackOnRandomAndRankDeficientMatrices) {
  const Shape shapes[] = {
      {2, 2, 0},   {3, 2, 0},   {7, 7, 0},   {10, 4, 0},   {25, 25, 0},  {40, 13, 0},
      {60, 60, 0}, {60, 30, 0}, {60, 2, 0},  {2, 3, 0},    {5, 60, 0},   {30, 60, 0},
      {59, 60, 0}, {2, 60, 0},  {6, 6, 3},   {20, 10, 1},  {60, 60, 30}, {60, 60, 59},
      {45, 60, 12}, {60, 45, 44}, {12, 40, 5}, {60, 60, 1},
  };
  std::mt19937_64 rng(20240611);
  for (bool graded : {false, true})
    for (const Shape& s : shapes) {
      SCOPED_TRACE(::testing::Message() << s.m << "x" << s.n << " rank " << s.rank << (graded ? " graded" : ""));
      const TMatrix input = RandomMatrix(rng, s, graded);
      TMatrix u = input, v;
      TVector w;
      int mEff = 0, rank = -1;
      double z = 0;
      ASSERT_EQ(SvdRank(u, v, w, s.m, s.n, mEff, rank, z), 0);
      ASSERT_EQ(mEff, std::max(s.m, s.n));

      // Singular values: all non-negative and, sorted, within 1e-12 of LAPACK's relative to the largest.
      std::vector<double> ours(w.Data, w.Data + s.n);
      for (double x : ours) ASSERT_GE(x, 0.0);
      std::sort(ours.rbegin(), ours.rend());
      const std::vector<double> ref = LapackSingularValues(input, s.m, s.n);
      for (int i = 0; i < s.n; ++i) EXPECT_LE(std::fabs(ours[i] - ref[i]), 1e-12 * ref[0]) << "value " << i;
      EXPECT_EQ(z, ZeroThreshold(w, s.n));
      const int expectedRank = s.rank ? s.rank : std::min(s.m, s.n);
      EXPECT_EQ(rank, expectedRank);
      EXPECT_EQ(std::count_if(ref.begin(), ref.end(), [z](double x) { return x > z; }), expectedRank);

      // U (mEff x n) has orthonormal columns, V is orthogonal, U W V^T gives back the input.
      EXPECT_LE(OrthoError(u, mEff, s.n), 1e-13 * s.n);
      EXPECT_LE(OrthoError(v, s.n, s.n), 1e-13 * s.n);
      TMatrix r;
      ModelFromSvd(u, v, r, w, mEff, s.n);
      double err = 0;
      for (int i = 1; i <= mEff; ++i)
        for (int j = 1; j <= s.n; ++j) err = std::max(err, std::fabs(r[i][j] - input[i][j]));
      EXPECT_LE(err, 1e-13 * s.n * ref[0]);

      // Truncated least squares: values at or below the threshold dropped, as the callers do.
      std::uniform_real_distribution<double> d(-1.0, 1.0);
      TVector b, x;
      std::vector<double> bv(s.m);
      for (int i = 1; i <= s.m; ++i) b[i] = bv[i - 1] = d(rng) * MaxAbs(input, s.m, s.n);
      TVector wt = w;
      for (int i = 1; i <= s.n; ++i)
        if (wt[i] <= z) wt[i] = 0;
      SvdSolve(u, wt, v, mEff, s.n, b, x);
      const std::vector<double> xr = LapackSolve(input, s.m, s.n, bv, ref[0], z);
      double norm = 0, diff = 0;
      for (int j = 1; j <= s.n; ++j) {
        norm = std::max(norm, std::fabs(xr[j - 1]));
        diff = std::max(diff, std::fabs(x[j] - xr[j - 1]));
      }
      const double cond = ref[0] / ref[expectedRank - 1];
      EXPECT_LE(diff, 1e-14 * s.n * cond * norm) << "condition " << cond;
    }
}

TEST(SvdOracle, ExactZerosAndRepeatedColumns) {
  // Integer data with a repeated column, an absent (zero) column and a zero row, as sheets have.
  std::mt19937_64 rng(7);
  std::uniform_int_distribution<int> digit(0, 9);
  for (auto [m, n] : {std::pair{8, 6}, {4, 9}, {60, 60}, {5, 4}}) {
    SCOPED_TRACE(::testing::Message() << m << "x" << n);
    TMatrix input;
    for (int i = 1; i <= m; ++i)
      for (int j = 1; j <= n; ++j) input[i][j] = digit(rng);
    for (int i = 1; i <= m; ++i) {
      input[i][3] = input[i][1];
      input[i][n] = 0;
    }
    for (int j = 1; j <= n; ++j) input[2][j] = 0;
    TMatrix u = input, v;
    TVector w;
    int mEff = 0, rank = -1;
    double z = 0;
    ASSERT_EQ(SvdRank(u, v, w, m, n, mEff, rank, z), 0);
    std::vector<double> ours(w.Data, w.Data + n);
    std::sort(ours.rbegin(), ours.rend());
    const std::vector<double> ref = LapackSingularValues(input, m, n);
    for (int i = 0; i < n; ++i) EXPECT_LE(std::fabs(ours[i] - ref[i]), 1e-12 * ref[0]) << "value " << i;
    EXPECT_EQ(rank, std::count_if(ref.begin(), ref.end(), [z](double x) { return x > z; }));
    EXPECT_LE(rank, std::min(m - 1, n - 2));
    EXPECT_LE(OrthoError(u, mEff, n), 1e-13 * n);
    EXPECT_LE(OrthoError(v, n, n), 1e-13 * n);
    TMatrix r;
    ModelFromSvd(u, v, r, w, mEff, n);
    for (int i = 1; i <= mEff; ++i)
      for (int j = 1; j <= n; ++j) ASSERT_NEAR(r[i][j], input[i][j], 1e-13 * n * ref[0]);
  }

  // The zero matrix: rank 0, threshold 0, U the identity.
  TMatrix u, v;
  TVector w;
  int mEff = 0, rank = -1;
  double z = -1;
  ASSERT_EQ(SvdRank(u, v, w, 3, 3, mEff, rank, z), 0);
  EXPECT_EQ(rank, 0);
  EXPECT_EQ(z, 0);
  EXPECT_LE(OrthoError(u, 3, 3), 0);
}

}  // namespace
