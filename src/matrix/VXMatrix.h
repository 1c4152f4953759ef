#pragma once
// Numerical toolkit of the matrix analyses: fixed-size dense matrices and vectors, the singular
// value decomposition with the numeric zero threshold and rank, the rank-reduced model product,
// least-squares back-substitution, an index sort of doubles, a binomial count, the matrix error
// codes with their one message routine, and the number formats of matrix output.
//
// No routine raises: every failure is a returned code that the caller hands to ShowMatrixError
// with its own context word. Nothing here keeps state.
#include <QString>
#include <cassert>
#include <cstdint>
#include <span>

constexpr int MaxMatrixSize = 60;

// Factor of the numeric zero threshold; also the case filter's equality tolerance.
constexpr double ZeroTolerance = 1e-12;

// 60 doubles, indices 1..60. Zero-filled on construction.
struct TVector {
  double Data[MaxMatrixSize] = {};

  double& operator[](int i) {
    assert(i >= 1 && i <= MaxMatrixSize);
    return Data[i - 1];
  }
  const double& operator[](int i) const {
    assert(i >= 1 && i <= MaxMatrixSize);
    return Data[i - 1];
  }
};

// 60 x 60 doubles, both indices 1-based, stored row after row. Rows are the system-set variables,
// columns the cases; an M x N matrix occupies rows 1..M and columns 1..N. Zero-filled on
// construction. Element (i, j) reads M[i][j] or M(i, j).
struct TMatrix {
  double Data[MaxMatrixSize][MaxMatrixSize] = {};

  template <typename T>
  struct Row {
    T* p;
    T& operator[](int j) const {
      assert(j >= 1 && j <= MaxMatrixSize);
      return p[j - 1];
    }
  };
  Row<double> operator[](int i) {
    assert(i >= 1 && i <= MaxMatrixSize);
    return {Data[i - 1]};
  }
  Row<const double> operator[](int i) const {
    assert(i >= 1 && i <= MaxMatrixSize);
    return {Data[i - 1]};
  }
  double& operator()(int i, int j) { return (*this)[i][j]; }
  const double& operator()(int i, int j) const { return (*this)[i][j]; }
};

// Error codes (0 = success).
enum : int32_t {
  meNoMemory = 1,        // not enough memory
  meBadValue = 4,        // a missing or non-numeric value in the selection
  meTooLarge = 5,        // a dimension above MaxMatrixSize
  meNoConvergence = 6,   // SvdDecompose: no convergence within 30 passes
  meTooSmall = 7,        // fewer than 2 rows or fewer than 2 columns
  meOverflow = 8,        // SelectionsOf: the count does not fit a 32-bit integer
  meBadDimensions = 9,   // SvdDecompose: fewer rows than columns
  meSizeMismatch = 10    // IndexFVector: the values and the index differ in length
};

// Shows the message of Code prefixed by Context in an error dialog (OK only) and returns when it
// is closed.
void ShowMatrixError(int Code, const QString& Context);

// Number formats 0..3 (Short, Long, Max, Exponent): captions in the dialogs and the TextPad column
// widths the callers set as tab stops.
constexpr int MatrixFormatCount = 4;
constexpr const char* MatrixFormatCaptions[MatrixFormatCount] = {"&Short (4)", "&Long (6)", "&Max (8)",
                                                                 "&Exponent"};
constexpr int MatrixFormatWidths[MatrixFormatCount] = {14, 16, 18, 25};

// The text of one element. Non-negative values begin with a blank, negative ones with "-" (also
// when they round to zero). A format outside 0..3 is taken as 0.
QString FormatMatrixNumber(int Format, double X);
// Elements 1..Cols of row Row, tab-separated; empty when Row or Cols is outside 1..60. With
// FitColumns, an element whose text would fill its column or more is written in the exponent format
// (1.7e308 takes 310 characters in the short one).
QString MatrixRowText(const TMatrix& Matrix, int Row, int Cols, int Format, bool FitColumns = false);
// A vector written as row 1 of a one-row matrix (any other Row gives an empty text).
QString MatrixRowText(const TVector& Vector, int Row, int Cols, int Format);
// Row Row of a Size x Size diagonal matrix whose diagonal element there is X; empty when Size is
// above 60 or Row is outside 1..Size.
QString DiagonalRowText(int Row, int Size, int Format, double X);

// Block routines; each does nothing unless Rows and Cols both lie in 1..60.
void FillMatrix(TMatrix& Matrix, int Rows, int Cols, double Value);
void CopyMatrix(const TMatrix& Source, TMatrix& Dest, int Rows, int Cols);
// C := A - B.
void SubtractMatrix(const TMatrix& A, const TMatrix& B, TMatrix& C, int Rows, int Cols);
// C := A / B. x / 0 gives 1.7e308 with the sign of x; 0 / 0 gives 0.
void DivideMatrixElements(const TMatrix& A, const TMatrix& B, TMatrix& C, int Rows, int Cols);
// Mode 0 multiplies row i by Weights[i], mode 1 divides it (a zero weight leaves its row as it
// was); other modes do nothing.
void ScaleMatrixRows(TMatrix& Matrix, const TVector& Weights, int Rows, int Cols, int Mode);

// sqrt(A^2 + B^2) without destructive overflow or underflow.
double Pythag(double A, double B);

// Golub-Reinsch SVD of the M x N matrix A, in place: A becomes U (M x N), W[1..N] the singular
// values (non-negative, unsorted), V (N x N) so that A = U diag(W) V^T. Result 0; 6 when a value
// did not converge within 30 passes (A, W, V partly transformed); 9 when M < N (nothing changed)
// or a dimension lies outside 1..60.
int SvdDecompose(TMatrix& A, TMatrix& V, int M, int N, TVector& W);

// The numeric zero threshold of N singular values: 1e-12 x N x max W.
double ZeroThreshold(const TVector& W, int N);

// SVD with threshold and rank. When M < N the decomposition runs on N rows (rows M+1..N of A must
// hold zeros) and U has MEff = max(M, N) rows. Result 0, 6 or 7 (M < 2 or N < 2, nothing set);
// Rank counts the singular values strictly above Threshold.
int SvdRank(TMatrix& A, TMatrix& V, TVector& W, int M, int N, int& MEff, int& Rank, double& Threshold);

// R := U diag(W) V^T, M x N. R must not be U or V.
void ModelFromSvd(const TMatrix& U, const TMatrix& V, TMatrix& R, const TVector& W, int M, int N);

// Least-squares X (N elements) of A X = B (M elements) from a decomposition of A; a zero singular
// value drops its term.
void SvdSolve(const TMatrix& U, const TVector& W, const TMatrix& V, int M, int N, const TVector& B,
              TVector& X);

// Index receives the ascending order of Values as positions counted from Base. With SortCopy the
// values stay in place; without it they end sorted. Result 0; meSizeMismatch when the two spans
// differ in length (nothing changed); meNoMemory when the copy cannot be made (Index then counts
// up from Base, the values unsorted).
int IndexFVector(std::span<double> Values, std::span<int32_t> Index, bool SortCopy, int Base);

// C(N, K): 0 when N < K or K <= 0; -1 after the overflow message when it exceeds 2^31 - 1.
int32_t SelectionsOf(int32_t N, int32_t K);
