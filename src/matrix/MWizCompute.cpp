/*
 * Free functions that hold the wizard's computations over plain matrices, vectors and lists. The
 * case list stays sorted by the row number parsed back from each entry's text. Default tolerances
 * come from each element's share of its column total. RunSvdStep decomposes the input, weighted or
 * not, only when the flags show a change. It fills SVOrder and derives the thresholds and ranks
 * that LargestSV, DesiredRankThreshold and ModelOfRank read. WriteModelTest compares a model with
 * the input through its tolerances.
 */
#include "matrix/MWizCompute.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "matrix/SvdReport.h"
#include "platform/SysUtils.h"

TConcentrationClass ConcentrationClass(double Value, double Total) {
  // A share of at least 10% is major, 1% up to 10% is minor, and anything lower is trace. For
  // example, 0.5 of 20 is 2.5%, so it is minor. A zero value or a zero total is absent.
  if (Value == 0 || Total == 0) return ccAbsent;
  const double s = Value / Total;
  if (s >= 0.1) return ccMajor;
  if (s >= 0.01) return ccMinor;
  return ccTrace;
}

// ---- case list ----------------------------------------------------------------------------------

QString CaseEntryText(int Row, const QString& Label, bool WithComment, const QString& Comment) {
  QString entry = QLatin1Char(' ') + QStringLiteral("%1").arg(Row, 5, 10, QLatin1Char('0')) + QLatin1Char('\t');
  entry += Label;
  if (WithComment) entry += QLatin1Char('\t') + Comment;
  return entry;
}

// Rows above 99999 have more than five digits.
int EntryRow(const QString& Entry) {
  const int tab = Entry.indexOf(QLatin1Char('\t'));
  // Reads from index 1 up to the tab; without a tab, the rest of the entry is read.
  return Entry.mid(1, tab < 0 ? -1 : tab - 1).toInt();
}

bool AddCaseRows(QStringList& List, int First, int Last, const std::function<QString(int Row)>& Entry) {
  bool excess = false;
  for (int row = First; row <= Last; ++row) {
    // The list keeps the lowest rows; once it is full, a row above its last cannot enter it.
    if (List.size() >= MaxMatrixSize && row > EntryRow(List.back())) {
      excess = true;
      break;
    }
    // The binary search relies on the ascending row order, which every insert keeps.
    auto pos = std::lower_bound(List.begin(), List.end(), row,
                                [](const QString& E, int R) { return EntryRow(E) < R; });
    if (pos != List.end() && EntryRow(*pos) == row) continue;
    List.insert(pos, Entry(row));
    // Inserting into a full list pushes out its highest row, which is reported as excess.
    if (List.size() > MaxMatrixSize) {
      List.removeLast();
      excess = true;
    }
  }
  return excess;
}

QString LabelsLineOf(const QStringList& ColumnLabels) {
  QString line;
  // The labels 1..n come first and the heading last. An empty list gives an empty line.
  for (int j = 1; j < ColumnLabels.size(); ++j) line += ColumnLabels[j] + QLatin1Char('\t');
  return line + ColumnLabels.value(0);
}

bool SyncInputIndices(int* Input, int& InputCount, const int* Source, int Count) {
  bool changed = Count != InputCount;
  InputCount = Count;
  for (int k = 1; k <= Count; ++k)
    if (Input[k] != Source[k - 1]) {
      Input[k] = Source[k - 1];
      changed = true;
    }
  return changed;
}

// ---- tolerances ---------------------------------------------------------------------------------

void BuildDefaultTolerances(const TMatrix& X, int M, int N, const TMWizOptions& o, TMatrix& T) {
  for (int j = 1; j <= N; ++j) {
    double total = 0;
    for (int i = 1; i <= M; ++i) total += X(i, j);
    for (int i = 1; i <= M; ++i) {
      const double x = X(i, j);
      // Absolute values class negative elements by size. An absent element gets a share of the
      // column total, e.g. a total of 50 with RTolAbsent 0.1 gives 0.05.
      switch (ConcentrationClass(std::abs(x), std::abs(total))) {
        case ccMajor: T(i, j) = std::abs(x * o.RTolMajor * 0.01); break;
        case ccMinor: T(i, j) = std::abs(x * o.RTolMinor * 0.01); break;
        case ccTrace: T(i, j) = std::abs(x * o.RTolTrace * 0.01); break;
        case ccAbsent: T(i, j) = std::abs(total * o.RTolAbsent * 0.01); break;
      }
    }
  }
}

bool ApplyToleranceCells(TMatrix& T, int M, int N, const std::function<QString(int ACol, int ARow)>& Cell) {
  bool changed = false;
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) {
      // A cell counts as changed when its number differs from the tolerance as the editor showed
      // it: the shown text has 15 digits, which need not read back as the exact tolerance.
      double v = 0, shown = T(i, j);
      TryTextToFloat(FloatToStr(T(i, j)), shown);
      // A cell that is empty, non-numeric, infinite, zero or negative leaves its tolerance
      // unchanged.
      if (TryTextToFloat(Cell(j, i), v) && std::isfinite(v) && v > 0 && v != shown) {
        T(i, j) = v;
        changed = true;
      }
    }
  return changed;
}

// ---- thresholds and ranks -----------------------------------------------------------------------

double LargestSV(const TVector& W, const int32_t* SVOrder, int N, int k) { return W[SVOrder[N - k + 1]]; }

int GuessRankOf(const TVector& W, int N, int NumericRank, double NumericZT, double GuessZT) {
  int between = 0;
  for (int k = 1; k <= N; ++k)
    if (W[k] > NumericZT && W[k] <= GuessZT) ++between;
  return NumericRank - between;
}

double DesiredRankThreshold(const TVector& W, const int32_t* SVOrder, int N, int R, int NumericRank,
                            double NumericZT) {
  // For R outside 1..NumericRank - 1, the numeric threshold stands. For the values 8 and 2, the
  // threshold is sqrt(8 / 2) * 2 = 4, which lies between them on a log scale.
  if (R < 1 || R >= NumericRank) return NumericZT;
  const double a = LargestSV(W, SVOrder, N, R), b = LargestSV(W, SVOrder, N, R + 1);
  return std::sqrt(a / b) * b;
}

// ---- the SVD step -------------------------------------------------------------------------------

TSvdStepResult RunSvdStep(const TSvdStepInput& In, TSvdStepFlags& Flags, const TSvdStepOutput& Out,
                          TMWizReport& Report, int& Code) {
  const int m = In.M, n = In.N;
  const bool on = In.Weighting;
  const TSvdStepFlags before = Flags;
  Code = 0;
  Report.ClearOutput();
  bool changed = false;
  // Only a change of the weighting switch writes a note. The flag is set at once and is put back
  // below if the SVD fails.
  if (!on && Flags.WeightingOn) {
    Flags.WeightingOn = false;
    Report.AddOutput(QString());
    Report.AddOutput(QStringLiteral("** Row weighting disabled."));
    changed = true;
  } else if (on && !Flags.WeightingOn) {
    Flags.WeightingOn = true;
    Report.AddOutput(QString());
    Report.AddOutput(QStringLiteral("** Row weighting enabled."));
    changed = true;
  }
  // Changed weights force a new decomposition only while weighting is on.
  if (!changed && !Flags.SvdNeeded && !(Flags.WeightsChanged && on)) return ssUnchanged;

  // U is cleared in full before the M x N input is copied in, so no earlier values remain outside
  // it.
  FillMatrix(Out.U, MaxMatrixSize, MaxMatrixSize, 0);
  CopyMatrix(In.X, Out.U, m, n);
  if (on) {
    ScaleMatrixRows(Out.U, In.Weights, m, n, 0);
    if (Flags.WeightsChanged) Report.AddOutput(QStringLiteral("** New weights are in effect."));
    Report.OutputMatrix(In.Weights, 1, QStringLiteral("Current Row Weights:"), false, m);
    if (In.OutWeighted) Report.OutputMatrix(Out.U, m, QStringLiteral("Weighted input matrix:"), true, n);
    Flags.WeightsChanged = false;
  }
  int mEff = 0;
  Code = SvdRank(Out.U, Out.V, Out.W, m, n, mEff, Out.NumericRank, Out.NumericZT);
  if (Code != 0) {
    // The switch and the weights stay unsettled, so that the next attempt computes again.
    Flags.WeightingOn = before.WeightingOn;
    Flags.WeightsChanged = before.WeightsChanged;
    // The notes added above are cleared, so a failed step flushes nothing.
    Report.ClearOutput();
    return ssFailed;
  }
  // The index sorts this copy itself, so that it has nothing to allocate and cannot fail.
  double copy[MaxMatrixSize];
  std::copy(Out.W.Data, Out.W.Data + n, copy);
  // This fills SVOrder[1..N] with the indices of W in ascending order of value.
  IndexFVector(std::span<double>(copy, n), std::span<int32_t>(Out.SVOrder + 1, n), false, 1);
  GuessZeroThreshold(Out.W, n, Out.NumericZT, In.RefGap, Out.GuessZT, Out.GapValue);
  Out.GuessRank = GuessRankOf(Out.W, n, Out.NumericRank, Out.NumericZT, Out.GuessZT);

  if (In.OutSVD) {
    Report.OutputMatrix(Out.U, mEff, QStringLiteral("MATRIX U:"), false, n);
    Report.OutputMatrix(Out.W, 1, QStringLiteral("SINGULAR VALUES [W]:"), false, n);
    Report.OutputMatrix(Out.V, n, QStringLiteral("MATRIX V:"), false, n);
  }
  Report.AddOutput(QString());
  Report.AddOutput(QStringLiteral("Numeric rank of Input Matrix is %1 (numeric zero threshold: %2).")
                       .arg(Out.NumericRank)
                       .arg(FloatToStr(Out.NumericZT)));
  // The guess line appears only when the gap search raised the threshold above the numeric one.
  if (Out.GuessZT > Out.NumericZT)
    Report.AddOutput(QStringLiteral("Guess rank of Input Matrix is %1 (guess zero threshold: %2).")
                         .arg(Out.GuessRank)
                         .arg(FloatToStr(Out.GuessZT)));
  Report.FlushOutput(0);
  return ssComputed;
}

// ---- the model ----------------------------------------------------------------------------------

void ModelOfRank(const TMatrix& U, const TMatrix& V, const TVector& W, const int32_t* SVOrder, int M, int N,
                 int R, TMatrix& Model) {
  TVector w = W;
  // SVOrder[1..N - R] are the N - R smallest values; e.g. N = 5 and R = 2 zero the three smallest,
  // in a copy of W.
  for (int k = 1; k <= N - R; ++k) w[SVOrder[k]] = 0;
  ModelFromSvd(U, V, Model, w, M, N);
}

void InputAsModel(const TMatrix& X, int M, int N, bool Weighting, const TVector& Weights, TMatrix& Model) {
  CopyMatrix(X, Model, M, N);
  if (Weighting) ScaleMatrixRows(Model, Weights, M, N, 0);
}

void WriteModelTest(const TModelTestInput& In, TMatrix& Model, TMWizReport& Report) {
  const int m = In.M, n = In.N;
  Report.ClearOutput();
  Report.AddOutput(QString());
  Report.AddOutput(QStringLiteral("TEST: Model matrix of rank %1").arg(In.R));
  // The weights are taken back out first, so the residuals below are in the units of X.
  if (In.Weighting) ScaleMatrixRows(Model, In.Weights, m, n, 1);
  if (In.OutModel) {
    Report.AddOutput(QString());
    Report.AddOutput(QStringLiteral("Model matrix:"));
    Report.OutputMatrix(Model, m, In.LabelsLine, true, n);
  }
  TMatrix residuals, ratios;
  SubtractMatrix(Model, In.X, residuals, m, n);
  if (In.OutResiduals) {
    Report.AddOutput(QString());
    Report.AddOutput(QStringLiteral("Matrix of residuals (Model - Input):"));
    Report.OutputMatrix(residuals, m, In.LabelsLine, true, n);
  }
  // A zero tolerance gives the largest finite ratio with the residual's sign (0 for no residual);
  // such ratios are written in the exponent format, so the report keeps its columns.
  DivideMatrixElements(residuals, In.T, ratios, m, n);
  Report.AddOutput(QString());
  Report.AddOutput(QStringLiteral("Matrix of residual/tolerance ratios:"));
  Report.OutputMatrix(ratios, m, In.LabelsLine, true, n, true);
  Report.FlushOutput(n + 1);
}
