// Speed of the SVD against LAPACK's dgesvd (U with N columns and V, as SvdDecompose gives them) on
// the same random matrices, in the same run. Goal: at most twice the reference LAPACK's time at
// 60 x 60.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "matrix/VXMatrix.h"

// The Fortran routine takes every argument by pointer; the two trailing size_t values are the
// lengths of the jobu and jobvt texts, 1 each here.
extern "C" void dgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, double* a,
                        const int* lda, double* s, double* u, const int* ldu, double* vt, const int* ldvt,
                        double* work, const int* lwork, int* info, size_t, size_t);

namespace {

TMatrix RandomMatrix(int m, int n) {
  // A fixed seed gives both contenders the same matrix for each shape.
  std::mt19937_64 rng(12345);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  TMatrix a;
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= n; ++j) a[i][j] = u(rng);
  return a;
}

void BM_SvdDecompose(benchmark::State& state) {
  const int m = static_cast<int>(state.range(0));
  const int n = static_cast<int>(state.range(1));
  const TMatrix input = RandomMatrix(m, n);
  TMatrix a, v;
  TVector w;
  for (auto _ : state) {
    // Each contender copies its input back inside the timed loop, so both pay the copy alike.
    a = input;
    if (SvdDecompose(a, v, m, n, w) != 0) state.SkipWithError("no convergence");
    benchmark::DoNotOptimize(w);
    benchmark::ClobberMemory();
  }
}

void BM_Dgesvd(benchmark::State& state) {
  const int m = static_cast<int>(state.range(0));
  const int n = static_cast<int>(state.range(1));
  const TMatrix input = RandomMatrix(m, n);
  std::vector<double> colMajor(static_cast<size_t>(m) * n), a(colMajor.size()), s(n),
      u(static_cast<size_t>(m) * n), vt(static_cast<size_t>(n) * n);
  // Column-major copy for LAPACK: (i, j) goes to (j-1)*m + (i-1), so at m = 60 the cell (2, 3)
  // lands at 121.
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= m; ++i) colMajor[(j - 1) * m + (i - 1)] = input[i][j];
  // lwork = -1 is LAPACK's workspace query: dgesvd only writes the best work size into query.
  int info = 0, lwork = -1;
  double query = 0;
  // "S" asks for min(m, n) columns of U and rows of V^T, n for every shape here.
  dgesvd_("S", "S", &m, &n, a.data(), &m, s.data(), u.data(), &m, vt.data(), &n, &query, &lwork, &info, 1, 1);
  lwork = static_cast<int>(query);
  std::vector<double> work(lwork);
  for (auto _ : state) {
    a = colMajor;
    dgesvd_("S", "S", &m, &n, a.data(), &m, s.data(), u.data(), &m, vt.data(), &n, work.data(), &lwork, &info,
            1, 1);
    if (info != 0) state.SkipWithError("dgesvd failed");
    benchmark::DoNotOptimize(s.data());
    benchmark::ClobberMemory();
  }
}

void Shapes(benchmark::internal::Benchmark* b) {
  // Every shape has m >= n, as the m x n and n x n sizes of u and vt need.
  b->Args({10, 10})->Args({30, 30})->Args({60, 30})->Args({60, 60});
}

}  // namespace

BENCHMARK(BM_SvdDecompose)->Apply(Shapes);
BENCHMARK(BM_Dgesvd)->Apply(Shapes);

BENCHMARK_MAIN();
