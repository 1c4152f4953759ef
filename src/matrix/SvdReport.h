#pragma once
// The SVD report without its window: the guess zero threshold (shared with the Matrix Analysis
// Wizard) and the lines the SVD command hands to the TextPad.
#include <QString>
#include <QStringList>

#include "matrix/VXMatrix.h"

// The guess zero threshold: the singular values W[1..N] are walked from the largest down, and the
// first pair whose ratio is strictly above 10^GapExponent marks a gap; Threshold is the geometric
// mean of that pair and GapValue the value above the gap. Without a gap, or when a zero value is
// reached first, Threshold is NumericThreshold and GapValue the smallest singular value.
// Threshold is never below NumericThreshold.
void GuessZeroThreshold(const TVector& W, int N, double NumericThreshold, int GapExponent, double& Threshold,
                        double& GapValue);

// The number of W[1..N] strictly greater than Threshold.
int CountAboveThreshold(const TVector& W, int N, double Threshold);

// What the report shows besides the matrix.
struct TSvdReportData {
  QString VersionText;
  QString DataFileName;        // the data window's file name; written without its folder
  QString DateTimeText;        // when the report was made
  int FirstRow = 1;            // sheet row of the first case; the cases are consecutive rows
  bool CaseNumbers = true;     // write the case-number line
  bool CaseLabels = false;     // write the label line
  QStringList Labels;          // one per case
  QString LabelCaption;        // the label column's header
  bool VarNames = true;        // name each input row
  QStringList Names;           // one per variable
  bool VectorizeW = true;      // W as one row of values, else as a diagonal matrix
  int Format = 0;              // number format 0..3
};

struct TSvdReportResult {
  int MEff = 0;
  int NumericRank = 0;
  double NumericThreshold = 0;
  double GuessThreshold = 0;
  double GapValue = 0;
  int GuessRank = 0;
};

// The gap exponent of the report's guess threshold.
constexpr int SvdReportGapExponent = 2;

// Decomposes the M x N matrix A (variables by cases; rows below M zero) with SvdRank and writes
// the report into Lines (replacing them). A becomes U. Result 0, or the code of SvdRank, in which
// case Lines end after the input matrix.
int BuildSvdReport(const TSvdReportData& Data, TMatrix& A, TMatrix& V, TVector& W, int M, int N,
                   QStringList& Lines, TSvdReportResult& Result);
