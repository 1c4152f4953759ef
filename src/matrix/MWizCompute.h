#pragma once
// The Matrix Analysis Wizard's computations without its window: the case list's entries, the
// default tolerances, the weighted SVD step with its thresholds and ranks, and the model test.
// Each works on plain values and writes its report lines through TMWizReport.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "matrix/MWOptionsCodec.h"
#include "matrix/MWizReport.h"
#include "matrix/VXMatrix.h"

enum TConcentrationClass { ccMajor, ccMinor, ccTrace, ccAbsent };

// Class of a component of Value in a composition whose total is Total (both absolute values).
TConcentrationClass ConcentrationClass(double Value, double Total);

// ---- case list ----

// The entry of a sheet row: a blank, the row with five digits, a tab, the label and, WithComment,
// a tab and the comment.
QString CaseEntryText(int Row, const QString& Label, bool WithComment, const QString& Comment);
// The sheet row an entry stands for: the digits after the leading blank, up to the tab.
int EntryRow(const QString& Entry);
// Adds the rows First..Last to List (kept in ascending row order, an entry of a listed row is not
// added again) with the entries that Entry builds. The list keeps at most MaxMatrixSize entries,
// those of the lowest rows; true when rows were left out for that.
bool AddCaseRows(QStringList& List, int First, int Last, const std::function<QString(int Row)>& Entry);
// Each column label (items 1..n) followed by a tab, then the heading (item 0).
QString LabelsLineOf(const QStringList& ColumnLabels);

// Takes Count and Source[0..Count-1] as the new input rows (or columns) Input[1..Count], whose
// number is InputCount; true when anything differed.
bool SyncInputIndices(int* Input, int& InputCount, const int* Source, int Count);

// ---- tolerances ----

// T(i, j) for the M x N input X from the class of each element within its column's total and the
// range tolerances of Options.
void BuildDefaultTolerances(const TMatrix& X, int M, int N, const TMWizOptions& Options, TMatrix& T);

// The tolerance editor's cells at OK: T(i, j) takes the number of Cell(j, i) (i = 1..M, j = 1..N)
// when it reads as a positive number that differs from the tolerance as the editor showed it
// (the general format); true when any element changed.
bool ApplyToleranceCells(TMatrix& T, int M, int N, const std::function<QString(int ACol, int ARow)>& Cell);

// ---- thresholds and ranks ----

// The k-th largest of the N singular values W, SVOrder[1..N] their ascending order.
double LargestSV(const TVector& W, const int32_t* SVOrder, int N, int k);
// NumericRank minus the number of the N singular values above NumericZT and not above GuessZT.
int GuessRankOf(const TVector& W, int N, int NumericRank, double NumericZT, double GuessZT);
// The guess threshold of a desired rank R: the geometric mean of the R-th and (R+1)-th largest
// singular values while R is below NumericRank, else NumericZT.
double DesiredRankThreshold(const TVector& W, const int32_t* SVOrder, int N, int R, int NumericRank,
                            double NumericZT);

// ---- the SVD step ----

// What the SVD step reads: the M x N input, the weighting check boxes, the weights and options.
struct TSvdStepInput {
  const TMatrix& X;
  int M = 0, N = 0;
  bool Weighting = false;    // "&Apply the following weighting factors..."
  bool OutWeighted = false;  // "&Output weighted matrix"
  const TVector& Weights;
  int RefGap = 2;
  bool OutSVD = false;
};

// The wizard's state that the step reads and settles.
struct TSvdStepFlags {
  bool WeightingOn = false;     // weighting was on at the last SVD
  bool SvdNeeded = false;       // the input was read since the last SVD
  bool WeightsChanged = false;  // the weights changed since the last SVD
};

// Where the step leaves the decomposition: U (the weighted input replaced), V, W, the ascending
// order of W (SVOrder[1..N]) and the thresholds and ranks.
struct TSvdStepOutput {
  TMatrix& U;
  TMatrix& V;
  TVector& W;
  int32_t* SVOrder;
  int& NumericRank;
  double& NumericZT;
  double& GuessZT;
  double& GapValue;
  int& GuessRank;
};

enum TSvdStepResult { ssUnchanged, ssComputed, ssFailed };

// The weighted SVD of the input when the switch, the input or (weighting on) the weights changed,
// with its report lines; ssUnchanged when nothing needed it. On failure (Code the code of SvdRank)
// the flags stay unsettled, so the next attempt computes again.
TSvdStepResult RunSvdStep(const TSvdStepInput& In, TSvdStepFlags& Flags, const TSvdStepOutput& Out,
                          TMWizReport& Report, int& Code);

// ---- the model ----

// The rank-R model U diag(W') V^T (M x N), W' the singular values with the N - R smallest zeroed.
void ModelOfRank(const TMatrix& U, const TMatrix& V, const TVector& W, const int32_t* SVOrder, int M, int N,
                 int R, TMatrix& Model);
// The model at the numeric rank: the input itself, each row times its weight when Weighting.
void InputAsModel(const TMatrix& X, int M, int N, bool Weighting, const TVector& Weights, TMatrix& Model);

struct TModelTestInput {
  const TMatrix& X;          // the input
  const TMatrix& T;          // the tolerances
  const TVector& Weights;
  int M = 0, N = 0, R = 0;
  bool Weighting = false;    // Model holds the weighted model: it is divided back first
  bool OutModel = true;      // "Output tested &model"
  bool OutResiduals = true;  // "Output &residuals"
  QString LabelsLine;
};

// The report of a model test of Model (left in the units of X): the model, the residuals and the
// residual/tolerance ratios.
void WriteModelTest(const TModelTestInput& In, TMatrix& Model, TMWizReport& Report);
