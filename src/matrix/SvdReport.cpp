/*
 * Writes the SVD command's report and estimates a second zero threshold from the singular values.
 * BuildSvdReport writes the header and the input matrix, then decomposes with SvdRank.
 * GuessZeroThreshold and CountAboveThreshold then give the guess threshold and rank. U, W, V and
 * the matrix properties are written last.
 */
#include "matrix/SvdReport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cmath>
#include <vector>

void GuessZeroThreshold(const TVector& W, int N, double NumericThreshold, int GapExponent, double& Threshold,
                        double& GapValue) {
  // These presets are what an N out of range gets: the numeric threshold and a gap value of 0.
  Threshold = NumericThreshold;
  GapValue = 0;
  if (N < 1 || N > MaxMatrixSize) return;
  // The index sorts this copy itself, so that it has nothing to allocate and cannot fail.
  std::vector<double> values(W.Data, W.Data + N);
  std::vector<int32_t> order(N);
  IndexFVector(values, order, false, 1);
  // order[0] is the smallest value, order[N - 1] the largest.
  auto largest = [&](int c) { return W[order[N - c]]; };  // c-th largest, c from 1
  GapValue = W[order[0]];
  double gap = 1;  // 10^g, exact for the exponents in use
  // 10^GapExponent by repeated multiplication; 1 for an exponent of 0 or less.
  for (int k = 0; k < GapExponent; ++k) gap *= 10;
  // Example with N = 3 and values 50, 10, 0.01 from the largest: 50 / 10 = 5 is no gap at exponent
  // 2, 10 / 0.01 = 1000 is, so Threshold = sqrt(1000) * 0.01 ≈ 0.316, the geometric mean of 10 and
  // 0.01, and GapValue = 10.
  for (int c = 1; c <= N - 1; ++c) {
    const double big = largest(c);
    const double small = largest(c + 1);
    // A zero value ends the walk before it could be divided by.
    if (small == 0) {
      Threshold = NumericThreshold;
      break;
    }
    const double ratio = big / small;
    if (ratio > gap) {
      Threshold = std::sqrt(ratio) * small;
      GapValue = big;
      break;
    }
  }
  // A gap found below the numeric threshold still yields the numeric threshold.
  if (Threshold < NumericThreshold) Threshold = NumericThreshold;
}

int CountAboveThreshold(const TVector& W, int N, double Threshold) {
  int count = 0;
  // Stops at MaxMatrixSize even for a larger N.
  for (int i = 1; i <= N && i <= MaxMatrixSize; ++i)
    if (W[i] > Threshold) ++count;
  return count;
}

namespace {

// Scientific notation of number format 3 without its leading blank.
QString ThresholdText(double X) {
  QString s = FormatMatrixNumber(3, X);
  // Only one leading blank is removed.
  if (s.startsWith(QLatin1Char(' '))) s.remove(0, 1);
  return s;
}

}  // namespace

int BuildSvdReport(const TSvdReportData& Data, TMatrix& A, TMatrix& V, TVector& W, int M, int N,
                   QStringList& Lines, TSvdReportResult& Result) {
  const QChar tab = QLatin1Char('\t');
  const int f = Data.Format;
  Lines.clear();
  Lines << QStringLiteral("Singular Value Decomposition (SVD) results. (Dezavu %1)").arg(Data.VersionText)
        << QStringLiteral("Data from: ") + QFileInfo(Data.DataFileName).fileName() + QStringLiteral(" - ") +
               Data.DateTimeText
        << QStringLiteral("----------");
  // Case numbers count up from FirstRow, one per column; a missing label here or name below is
  // written empty.
  if (Data.CaseNumbers) {
    QString s;
    for (int j = 0; j < N; ++j) s += QString::number(Data.FirstRow + j) + tab;
    Lines << s + QStringLiteral("(case number)");
  }
  if (Data.CaseLabels) {
    QString s;
    for (int j = 0; j < N; ++j) s += Data.Labels.value(j) + tab;
    Lines << s + QStringLiteral("(") + Data.LabelCaption + QStringLiteral(")");
  }
  Lines << QString() << QStringLiteral("INPUT MATRIX:");
  for (int i = 1; i <= M; ++i) {
    QString s = MatrixRowText(A, i, N, f);
    if (Data.VarNames) s += tab + QStringLiteral("(") + Data.Names.value(i - 1) + QStringLiteral(")");
    Lines << s;
  }

  // Let the screen catch up (the dialog has just closed) before the decomposition.
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
  // SvdRank turns A into U, which is why U is printed from A below.
  const int code = SvdRank(A, V, W, M, N, Result.MEff, Result.NumericRank, Result.NumericThreshold);
  if (code != 0) return code;
  GuessZeroThreshold(W, N, Result.NumericThreshold, SvdReportGapExponent, Result.GuessThreshold,
                     Result.GapValue);
  Result.GuessRank = CountAboveThreshold(W, N, Result.GuessThreshold);

  Lines << QString() << QStringLiteral("MATRIX U:");
  // Only the first MEff rows of U are written.
  for (int i = 1; i <= Result.MEff; ++i) Lines << MatrixRowText(A, i, N, f);
  Lines << QString();
  if (Data.VectorizeW) {
    Lines << QStringLiteral("SINGULAR VALUES W:") << MatrixRowText(W, 1, N, f);
  } else {
    Lines << QStringLiteral("MATRIX W: ");
    // Row j of the diagonal matrix holds W[j] in column j.
    for (int j = 1; j <= N; ++j) Lines << DiagonalRowText(j, N, f, W[j]);
  }
  Lines << QString() << QStringLiteral("MATRIX V:");
  for (int i = 1; i <= N; ++i) Lines << MatrixRowText(V, i, N, f);
  Lines << QStringLiteral(" ") << QStringLiteral("MATRIX PROPERTIES:")
        << QStringLiteral(" Numeric zero threshold: ") + ThresholdText(Result.NumericThreshold)
        << QStringLiteral(" Numeric Rank: ") + QString::number(Result.NumericRank)
        << QStringLiteral(" Guess zero threshold: ") + ThresholdText(Result.GuessThreshold)
        << QStringLiteral(" Guess Rank: ") + QString::number(Result.GuessRank);
  return 0;
}
