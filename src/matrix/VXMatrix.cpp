/*
 * Numeric helpers shared by the matrix tools. They cover error texts by code, fixed and exponent
 * number texts for tab-separated report rows, and element-wise block operations on 1-based TMatrix
 * and TVector. They also include a singular value decomposition with a rank found against a
 * size-scaled threshold, model rebuilding and least-squares solving from that decomposition, an
 * index-carrying quicksort and a binomial count. Block routines address elements 1..MaxMatrixSize
 * and do nothing when a size falls outside that range. SvdRank runs SvdDecompose and then
 * ZeroThreshold, leaving U in A with V and W. ModelFromSvd or SvdSolve then consume them. Nonzero
 * codes from these routines are shown through ShowMatrixError.
 */
#include "matrix/VXMatrix.h"

#include "platform/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <new>
#include <string>

#include "platform/UiServices.h"

// ---------------------------------------------------------------------------------------------
// Error messages

namespace {

const char* const kUnexpected =
    "This is an unexpected error. Please, try to reproduce it and contact us describing how it was "
    "encountered.";
const char* const kCheckSelection = "Please, check case selection and variable tag status and try again.";

// Builds the text as Context, then the problem sentence, then a blank-line break, then the advice
// line. Code 10 alone is a single line.
QString MatrixErrorText(int Code, const QString& Context) {
  QString first;
  QString second;
  switch (Code) {
    case 1:
      first = ": Could not get enough memory to perform requested operation.";
      second = "Please try again after closing any other running applications.";
      break;
    case 4:
      first = ": Found missing or non-numeric values within the input DataSheet selection.";
      second =
          "Please, check the contents of system (tagged) variables within the input cases and try again.";
      break;
    case 5:
      first = QString(": Data array too large. Maximun array size is %1 elements.").arg(MaxMatrixSize);
      second = kCheckSelection;
      break;
    case 6:
      first = ": SVD computation failure. Routine could not converge after 30 iterations.";
      second =
          "The SVD of the input matrix could not be found. In some instances this failure can be overcome "
          "by rearranging the matrix (changing the order of rows and or columns). If this fails, please "
          "contact us describing the problem.";
      break;
    case 7:
      first = ": Could not build a matrix from current datasheet selection.";
      second = kCheckSelection;
      break;
    case 8:
      first = ": Integer overflow.";
      second = kUnexpected;
      break;
    case 9:
      first = ": Bad dimensions passed to SVD.";
      second = kUnexpected;
      break;
    case 10:
      // One line, without advice: the caller's own mistake.
      return Context + ": Cannot index. Arrays are of different sizes.";
    default:
      first = QString("Internal error (%1)").arg(Code);
      second = kUnexpected;
      break;
  }
  return Context + first + "\n\r\n\r" + second;
}

}  // namespace

// Shows the composed text in a modal error box with only an OK button.
void ShowMatrixError(int Code, const QString& Context) {
  UiServices().MessageDlg(MatrixErrorText(Code, Context), mtError, mbOKOnly, 0);
}

// ---------------------------------------------------------------------------------------------
// Number texts

namespace {

// |X| with Decimals fixed decimals; Point is the locale's decimal separator.
QString FixedText(double Mag, int Decimals, const QString& Point, bool& IsZero) {
  // Going by the loops below, Exponent counts the digits before the point. Rounding keeps Exponent
  // + Decimals digits, which means exactly Decimals places. Example: 0.00123 has digits 123 and
  // Exponent -2; with 4 decimals it rounds to 12 and reads 0.0012.
  TFloatDigits d = ExpandFloat(Mag);
  RoundFloatDigits(d, d.Exponent + Decimals);
  // IsZero is taken after rounding, so a tiny magnitude that rounds away counts as zero.
  IsZero = d.IsZero();
  // Integer part: digits before the point, at least "0".
  const int n = static_cast<int>(d.Digits.size());
  QString text;
  for (int k = 0; k < d.Exponent; ++k) text += QChar(k < n ? d.Digits[k] : '0');
  if (text.isEmpty()) text = "0";
  text += Point;
  for (int k = 0; k < Decimals; ++k) {
    const int pos = d.Exponent + k;  // index into Digits
    text += QChar(pos >= 0 && pos < n ? d.Digits[pos] : '0');
  }
  return text;
}

// Scientific notation with 15 significant digits: "d.ddddddddddddddE+x".
QString ExponentText(double X, const QString& Point) {
  // Exponent minus one is the power of ten for one digit before the point. Digits are padded with
  // zeros to 15, and the exponent is written unpadded. Example: 1234.5 gives 1.23450000000000E+3.
  TFloatDigits d = ExpandFloat(std::fabs(X));
  RoundFloatDigits(d, 15);
  const int exp10 = d.IsZero() ? 0 : d.Exponent - 1;
  d.Digits.resize(15, '0');
  QString s;
  // A negative zero gets no minus sign, because X != 0 is false for it.
  if (std::signbit(X) && X != 0) s += '-';
  s += QChar(d.Digits[0]);
  s += Point;
  s += QString::fromLatin1(d.Digits.data() + 1, 14);
  s += 'E';
  s += exp10 < 0 ? '-' : '+';
  s += QString::number(std::abs(exp10));
  return s;
}

// The decimal separator comes from the current format settings, so report text follows the locale.
QString DecimalPoint() { return FormatSettings().DecimalSeparator; }

}  // namespace

QString FormatMatrixNumber(int Format, double X) {
  // An unknown format falls back to format 0, four decimals.
  if (Format < 0 || Format >= MatrixFormatCount) Format = 0;
  // NaN and infinities take four characters, a sign slot plus three letters, like the signed
  // numbers.
  if (std::isnan(X)) return " NAN";
  if (std::isinf(X)) return X < 0 ? "-INF" : " INF";
  const QString point = DecimalPoint();
  QString s;
  if (Format == 3) {
    s = ExponentText(X, point);
    // Non-negative values get a leading space so they line up with negative ones in columns.
    if (!(X < 0)) s.prepend(' ');
  } else {
    static const int kDecimals[3] = {4, 6, 8};
    bool zero = false;
    const QString digits = FixedText(std::fabs(X), kDecimals[Format], point, zero);
    // The pattern gives a negative value that rounds to zero the positive section, like zero itself.
    s = (X < 0 && !zero) ? "-" + digits : " " + digits;
  }
  // ...and its sign comes back here: -0.00001 reads -0.0000.
  if (X < 0 && !s.startsWith('-')) s[0] = '-';
  return s;
}

// Returns one matrix row as Cols tab-separated cells, or an empty string for an out-of-range Row
// or Cols. With FitColumns, a cell whose fixed text reaches MatrixFormatWidths[Format] characters
// is rewritten in exponent format.
QString MatrixRowText(const TMatrix& Matrix, int Row, int Cols, int Format, bool FitColumns) {
  if (Row < 1 || Row > MaxMatrixSize || Cols < 1 || Cols > MaxMatrixSize) return {};
  if (Format < 0 || Format >= MatrixFormatCount) Format = 0;
  QString s;
  for (int j = 1; j <= Cols; ++j) {
    if (j > 1) s += '\t';
    QString x = FormatMatrixNumber(Format, Matrix[Row][j]);
    if (FitColumns && x.size() >= MatrixFormatWidths[Format]) x = FormatMatrixNumber(3, Matrix[Row][j]);
    s += x;
  }
  return s;
}

QString MatrixRowText(const TVector& Vector, int Row, int Cols, int Format) {
  // A vector is treated as a one-row matrix, so only Row 1 is accepted. FormatMatrixNumber clamps
  // the format itself.
  if (Row != 1 || Cols < 1 || Cols > MaxMatrixSize) return {};
  QString s;
  for (int j = 1; j <= Cols; ++j) {
    if (j > 1) s += '\t';
    s += FormatMatrixNumber(Format, Vector[j]);
  }
  return s;
}

// Returns row Row of a Size x Size diagonal matrix: X in column Row and a formatted zero
// everywhere else. The zero text is built once.
QString DiagonalRowText(int Row, int Size, int Format, double X) {
  if (Size > MaxMatrixSize || Row < 1 || Row > Size) return {};
  const QString zero = FormatMatrixNumber(Format, 0.0);
  QString s;
  for (int j = 1; j <= Size; ++j) {
    if (j > 1) s += '\t';
    s += j == Row ? FormatMatrixNumber(Format, X) : zero;
  }
  return s;
}

// ---------------------------------------------------------------------------------------------
// Block routines

namespace {
bool BlockInRange(int Rows, int Cols) {
  return Rows >= 1 && Rows <= MaxMatrixSize && Cols >= 1 && Cols <= MaxMatrixSize;
}
}  // namespace

void FillMatrix(TMatrix& Matrix, int Rows, int Cols, double Value) {
  if (!BlockInRange(Rows, Cols)) return;
  for (int i = 1; i <= Rows; ++i)
    for (int j = 1; j <= Cols; ++j) Matrix[i][j] = Value;
}

void CopyMatrix(const TMatrix& Source, TMatrix& Dest, int Rows, int Cols) {
  if (!BlockInRange(Rows, Cols)) return;
  for (int i = 1; i <= Rows; ++i)
    for (int j = 1; j <= Cols; ++j) Dest[i][j] = Source[i][j];
}

void SubtractMatrix(const TMatrix& A, const TMatrix& B, TMatrix& C, int Rows, int Cols) {
  if (!BlockInRange(Rows, Cols)) return;
  for (int i = 1; i <= Rows; ++i)
    for (int j = 1; j <= Cols; ++j) C[i][j] = A[i][j] - B[i][j];
}

void DivideMatrixElements(const TMatrix& A, const TMatrix& B, TMatrix& C, int Rows, int Cols) {
  if (!BlockInRange(Rows, Cols)) return;
  for (int i = 1; i <= Rows; ++i)
    for (int j = 1; j <= Cols; ++j) {
      const double a = A[i][j];
      const double b = B[i][j];
      // A zero divisor never yields infinity or NaN. 0/0 gives 0, and any other numerator gives a
      // finite value near the largest double.
      if (b != 0)
        C[i][j] = a / b;
      else if (a == 0)
        C[i][j] = 0;  // nothing over nothing: no deviation
      else
        C[i][j] = a < 0 ? -1.7e308 : 1.7e308;  // a negative residual stays negative
    }
}

// Mode 0 multiplies row i by Weights[i]. Mode 1 divides by it and skips zero weights. Any other
// mode changes nothing. Mode 1 undoes Mode 0 only for rows with nonzero weights.
void ScaleMatrixRows(TMatrix& Matrix, const TVector& Weights, int Rows, int Cols, int Mode) {
  if (!BlockInRange(Rows, Cols)) return;
  if (Mode != 0 && Mode != 1) return;
  for (int i = 1; i <= Rows; ++i) {
    const double w = Weights[i];
    if (Mode == 0) {
      for (int j = 1; j <= Cols; ++j) Matrix[i][j] *= w;
    } else {
      if (w == 0) continue;  // the row stays as it was
      for (int j = 1; j <= Cols; ++j) Matrix[i][j] /= w;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Singular value decomposition

double Pythag(double A, double B) {
  // Computes sqrt(A^2 + B^2) by factoring out the larger magnitude, so squaring cannot overflow.
  // Example: for 3 and 4, r = 0.75 and the result is 4 x sqrt(1.5625) = 5.
  const double absa = std::fabs(A);
  const double absb = std::fabs(B);
  if (absa > absb) {
    const double r = absb / absa;
    return absa * std::sqrt(1.0 + r * r);
  }
  if (absb == 0.0) return 0.0;
  const double r = absa / absb;
  return absb * std::sqrt(1.0 + r * r);
}

namespace {

// |a| carrying the sign of b.
inline double Sign(double a, double b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }

inline double FMax(double a, double b) { return a > b ? a : b; }

// True when X is lost against Norm: the sum is formed and compared in extended precision, so only
// an element below about 2^-64 x Norm counts as negligible.
inline bool Negligible(double X, double Norm) {
  const long double sum = static_cast<long double>(std::fabs(X)) + static_cast<long double>(Norm);
  return sum == static_cast<long double>(Norm);
}

}  // namespace

// Requires N >= 1 and N <= M <= MaxMatrixSize, otherwise it returns meBadDimensions. On success A
// holds U (M x N), W the singular values and V the N x N right vectors, so the input equals U
// diag(W) V transposed. W is made non-negative but is not sorted. On meNoConvergence, A, V and W
// are left part-way through the transformation.
int SvdDecompose(TMatrix& A, TMatrix& V, int M, int N, TVector& W) {
  if (M < N) return meBadDimensions;
  if (N < 1 || M > MaxMatrixSize) return meBadDimensions;

  // 1-based views; rows of A and V are contiguous.
  auto a = [&A](int i, int j) -> double& { return A.Data[i - 1][j - 1]; };
  auto v = [&V](int i, int j) -> double& { return V.Data[i - 1][j - 1]; };
  auto w = [&W](int i) -> double& { return W.Data[i - 1]; };
  // rv1 holds the superdiagonal of the bidiagonal form. rv1[1] gets scale x g while both are still
  // zero, so it stays zero.
  double rv1[MaxMatrixSize + 1] = {};

  int l = 0;
  int nm = 0;
  double anorm = 0.0, c = 0.0, f = 0.0, g = 0.0, h = 0.0, s = 0.0, scale = 0.0;
  double x = 0.0, y = 0.0, z = 0.0;

  // Householder reduction to bidiagonal form.
  for (int i = 1; i <= N; ++i) {
    l = i + 1;
    rv1[i] = scale * g;
    g = s = scale = 0.0;
    if (i <= M) {
      // The column is scaled by its absolute sum before squaring, to keep the sum of squares in
      // range. A zero sum means the column is already zero below the diagonal, and no reflection
      // is applied.
      for (int k = i; k <= M; ++k) scale += std::fabs(a(k, i));
      if (scale != 0.0) {
        for (int k = i; k <= M; ++k) {
          a(k, i) /= scale;
          s += a(k, i) * a(k, i);
        }
        f = a(i, i);
        // g takes the sign opposite to f, so f - g adds magnitudes instead of cancelling.
        g = -Sign(std::sqrt(s), f);
        h = f * g - s;
        a(i, i) = f - g;
        for (int j = l; j <= N; ++j) {
          s = 0.0;
          for (int k = i; k <= M; ++k) s += a(k, i) * a(k, j);
          f = s / h;
          for (int k = i; k <= M; ++k) a(k, j) += f * a(k, i);
        }
        for (int k = i; k <= M; ++k) a(k, i) *= scale;
      }
    }
    w(i) = scale * g;
    g = s = scale = 0.0;
    if (i <= M && i != N) {
      for (int k = l; k <= N; ++k) scale += std::fabs(a(i, k));
      if (scale != 0.0) {
        for (int k = l; k <= N; ++k) {
          a(i, k) /= scale;
          s += a(i, k) * a(i, k);
        }
        f = a(i, l);
        g = -Sign(std::sqrt(s), f);
        h = f * g - s;
        a(i, l) = f - g;
        for (int k = l; k <= N; ++k) rv1[k] = a(i, k) / h;
        for (int j = l; j <= M; ++j) {
          s = 0.0;
          for (int k = l; k <= N; ++k) s += a(j, k) * a(i, k);
          for (int k = l; k <= N; ++k) a(j, k) += s * rv1[k];
        }
        for (int k = l; k <= N; ++k) a(i, k) *= scale;
      }
    }
    // anorm is the largest |diagonal| + |superdiagonal|. It is the yardstick for every
    // negligibility test below.
    anorm = FMax(anorm, std::fabs(w(i)) + std::fabs(rv1[i]));
  }

  // Accumulation of the right-hand transformations.
  for (int i = N; i >= 1; --i) {
    if (i < N) {
      if (g != 0.0) {
        for (int j = l; j <= N; ++j) v(j, i) = (a(i, j) / a(i, l)) / g;  // double division avoids underflow
        for (int j = l; j <= N; ++j) {
          s = 0.0;
          for (int k = l; k <= N; ++k) s += a(i, k) * v(k, j);
          for (int k = l; k <= N; ++k) v(k, j) += s * v(k, i);
        }
      }
      for (int j = l; j <= N; ++j) v(i, j) = v(j, i) = 0.0;
    }
    v(i, i) = 1.0;
    g = rv1[i];
    l = i;
  }

  // Accumulation of the left-hand transformations.
  for (int i = std::min(M, N); i >= 1; --i) {
    l = i + 1;
    g = w(i);
    for (int j = l; j <= N; ++j) a(i, j) = 0.0;
    if (g != 0.0) {
      g = 1.0 / g;
      for (int j = l; j <= N; ++j) {
        s = 0.0;
        for (int k = l; k <= M; ++k) s += a(k, i) * a(k, j);
        f = (s / a(i, i)) * g;
        for (int k = i; k <= M; ++k) a(k, j) += f * a(k, i);
      }
      for (int j = i; j <= M; ++j) a(j, i) *= g;
    } else {
      for (int j = i; j <= M; ++j) a(j, i) = 0.0;
    }
    a(i, i) += 1.0;
  }

  // Diagonalisation of the bidiagonal form: each singular value in turn, at most 30 passes.
  for (int k = N; k >= 1; --k) {
    for (int its = 1; its <= 30; ++its) {
      bool flag = true;
      // Test for splitting; rv1[1] is always zero, so l = 1 always splits.
      for (l = k; l >= 1; --l) {
        nm = l - 1;
        if (l == 1 || Negligible(rv1[l], anorm)) {
          flag = false;
          break;
        }
        if (Negligible(w(nm), anorm)) break;
      }
      if (flag) {
        // Cancellation of rv1[l] when w[l-1] is negligible.
        c = 0.0;
        s = 1.0;
        for (int i = l; i <= k; ++i) {
          f = s * rv1[i];
          rv1[i] = c * rv1[i];
          if (std::fabs(f) + anorm == anorm) break;
          g = w(i);
          h = Pythag(f, g);
          w(i) = h;
          h = 1.0 / h;
          c = g * h;
          s = -f * h;
          for (int j = 1; j <= M; ++j) {
            y = a(j, nm);
            z = a(j, i);
            a(j, nm) = y * c + z * s;
            a(j, i) = z * c - y * s;
          }
        }
      }
      z = w(k);
      if (l == k) {  // converged
        // A negative value is made positive and its V column negated, so U diag(W) V transposed is
        // unchanged.
        if (z < 0.0) {
          w(k) = -z;
          for (int j = 1; j <= N; ++j) v(j, k) = -v(j, k);
        }
        break;
      }
      // After 30 passes without a split, it gives up with the matrices only partly diagonalised.
      if (its == 30) return meNoConvergence;
      // Shift from the bottom 2 x 2 minor.
      x = w(l);
      nm = k - 1;
      y = w(nm);
      g = rv1[nm];
      h = rv1[k];
      f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
      g = Pythag(f, 1.0);
      f = ((x - z) * (x + z) + h * ((y / (f + Sign(g, f))) - h)) / x;
      // Next QR transformation.
      c = s = 1.0;
      for (int j = l; j <= nm; ++j) {
        const int i = j + 1;
        g = rv1[i];
        y = w(i);
        h = s * g;
        g = c * g;
        z = Pythag(f, h);
        rv1[j] = z;
        c = f / z;
        s = h / z;
        f = x * c + g * s;
        g = g * c - x * s;
        h = y * s;
        y *= c;
        for (int jj = 1; jj <= N; ++jj) {
          x = v(jj, j);
          z = v(jj, i);
          v(jj, j) = x * c + z * s;
          v(jj, i) = z * c - x * s;
        }
        z = Pythag(f, h);
        w(j) = z;
        if (z != 0.0) {  // rotation free when z is zero
          z = 1.0 / z;
          c = f * z;
          s = h * z;
        }
        f = c * g + s * y;
        x = c * y - s * g;
        for (int jj = 1; jj <= M; ++jj) {
          y = a(jj, j);
          z = a(jj, i);
          a(jj, j) = y * c + z * s;
          a(jj, i) = z * c - y * s;
        }
      }
      // The chase has swept the bulge out: rv1[l] becomes zero, and the new bottom superdiagonal
      // and diagonal are stored.
      rv1[l] = 0.0;
      rv1[k] = f;
      w(k) = x;
    }
  }
  return 0;
}

// The threshold is N x max W x ZeroTolerance, multiplied in extended precision. Example: N = 4 and
// a largest value of 10 give 40 x ZeroTolerance. It returns 0 for N < 1 and reads at most
// MaxMatrixSize entries.
double ZeroThreshold(const TVector& W, int N) {
  if (N < 1) return 0.0;
  N = std::min(N, MaxMatrixSize);
  double big = W[1];
  for (int i = 2; i <= N; ++i)
    if (W[i] > big) big = W[i];
  // N x max W first, then the tolerance, in extended precision; one rounding to double at the end.
  const long double t = static_cast<long double>(N) * static_cast<long double>(big);
  return static_cast<double>(t * static_cast<long double>(ZeroTolerance));
}

// Needs at least 2 x 2, otherwise it returns meTooSmall. When M < N, SvdDecompose reads rows
// M+1..N of A, so those rows must hold zeros. Threshold is reset before decomposing, so a failure
// leaves it 0 with Rank unchanged. Values equal to the threshold do not count toward the rank.
int SvdRank(TMatrix& A, TMatrix& V, TVector& W, int M, int N, int& MEff, int& Rank, double& Threshold) {
  if (M < 2 || N < 2) return meTooSmall;
  Threshold = 0.0;
  MEff = std::max(M, N);  // fewer rows than columns: decompose the zero-padded square matrix
  const int code = SvdDecompose(A, V, MEff, N, W);
  if (code != 0) return code;
  Threshold = ZeroThreshold(W, N);
  Rank = 0;
  for (int i = 1; i <= N; ++i)
    if (W[i] > Threshold) ++Rank;
  return 0;
}

// Rebuilds R = U diag(W) V transposed over M x N. Passing a W with small values zeroed gives the
// truncated model. R must be a different object from U and V, since its elements are written while
// those are still read.
void ModelFromSvd(const TMatrix& U, const TMatrix& V, TMatrix& R, const TVector& W, int M, int N) {
  if (!BlockInRange(M, N)) return;
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) {
      double sum = 0.0;
      for (int k = 1; k <= N; ++k) sum += (W[k] * U[i][k]) * V[j][k];
      R[i][j] = sum;
    }
}

// Computes X = V diag(1/W) U transposed B, skipping terms whose W is exactly zero. Zeroing small
// singular values first therefore gives a truncated least-squares solution. All of t is formed
// before X is written.
void SvdSolve(const TMatrix& U, const TVector& W, const TMatrix& V, int M, int N, const TVector& B,
              TVector& X) {
  if (!BlockInRange(M, N)) return;
  double t[MaxMatrixSize + 1];
  for (int j = 1; j <= N; ++j) {
    t[j] = 0.0;
    if (W[j] != 0.0) {
      double s = 0.0;
      for (int i = 1; i <= M; ++i) s += U[i][j] * B[i];
      t[j] = s / W[j];
    }
  }
  for (int j = 1; j <= N; ++j) {
    double s = 0.0;
    for (int k = 1; k <= N; ++k) s += V[j][k] * t[k];
    X[j] = s;
  }
}

// ---------------------------------------------------------------------------------------------
// Index sort and selection count

namespace {

// Ascending quicksort of Values[L..R] carrying Index along. Middle pivot; equal values stop both
// scans and are swapped. The two halves are disjoint, so recursing into the smaller one and
// looping on the larger gives the same order with bounded stack depth.
void QuickSortIndexed(double* Values, int32_t* Index, int64_t L, int64_t R) {
  while (L < R) {
    int64_t i = L;
    int64_t j = R;
    // The pivot is taken by value from the middle index; L + (R - L) / 2 avoids overflow of L + R.
    const double p = Values[L + (R - L) / 2];
    do {
      while (Values[i] < p) ++i;
      while (Values[j] > p) --j;
      if (i <= j) {
        std::swap(Values[i], Values[j]);
        std::swap(Index[i], Index[j]);
        ++i;
        --j;
      }
    } while (i <= j);
    if (j - L < R - i) {
      if (L < j) QuickSortIndexed(Values, Index, L, j);
      L = i;
    } else {
      if (i < R) QuickSortIndexed(Values, Index, i, R);
      R = j;
    }
  }
}

}  // namespace

// Fills Index with Base, Base+1, ... and sorts it alongside the keys in ascending order. With
// SortCopy, Values is untouched and only Index reports the order; without it, Values is sorted in
// place. Example: Values {3, 1, 2} with Base 1 gives Index {2, 3, 1}. Mismatched sizes return
// meSizeMismatch, and empty input returns 0. If the copy cannot be allocated, it returns
// meNoMemory after Index has already been filled unsorted.
int IndexFVector(std::span<double> Values, std::span<int32_t> Index, bool SortCopy, int Base) {
  if (Values.size() != Index.size()) return meSizeMismatch;
  if (Values.empty()) return 0;
  const size_t n = Values.size();
  for (size_t i = 0; i < n; ++i) Index[i] = static_cast<int32_t>(Base + static_cast<int64_t>(i));
  double* keys = Values.data();
  std::unique_ptr<double[]> copy;
  if (SortCopy) {
    copy.reset(new (std::nothrow) double[n]);
    if (!copy) return meNoMemory;
    std::copy(Values.begin(), Values.end(), copy.get());
    keys = copy.get();
  }
  QuickSortIndexed(keys, Index.data(), 0, static_cast<int64_t>(n) - 1);
  return 0;
}

// Counts the ways to choose K of N. It returns 0 when K <= 0 or K > N, and -1 after an error box
// when the count exceeds the 32-bit range. It uses the smaller of K and N - K. Example: N = 5, K =
// 2 gives k = 2 and m = 3, then c = 4, then 4 x 5 / 2 = 10.
int32_t SelectionsOf(int32_t N, int32_t K) {
  if (N < K || K <= 0) return 0;
  const int64_t k = std::min<int64_t>(K, static_cast<int64_t>(N) - K);
  const int64_t m = static_cast<int64_t>(N) - k;
  // C(m + i, i) for i = 1..k, each step exact; the sequence never decreases, so the first value
  // above the 32-bit range settles the overflow, and every product stays below 2^62.
  int64_t c = 1;
  for (int64_t i = 1; i <= k; ++i) {
    c = c * (m + i) / i;
    if (c > std::numeric_limits<int32_t>::max()) {
      ShowMatrixError(meOverflow, "SelectionsOf");
      return -1;
    }
  }
  return static_cast<int32_t>(c);
}
