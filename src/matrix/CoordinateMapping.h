#pragma once
// The coordinate mapping without its dialog: every case in scope is solved for the new components
// on the truncated SVD of the transformation matrix, and the results become new sheet columns.
#include <functional>

#include "matrix/VXMatrix.h"
#include "platform/StringGrid.h"

class TSheetModel;

// What the dialog's options and the command's input say about one run.
struct TMappingRun {
  int VarCols[MaxMatrixSize + 1] = {};  // entries 1..M: the old components' sheet columns
  TVector Weights;                      // entries 1..M
  bool ApplyWeights = false;
  bool TaggedOnly = true;     // the scope: tagged cases, else all cases
  int NameCol = 0;            // the column whose cells in the selected rows name the new variables; 0: default names
  bool NewSystemSet = true;   // the new variables replace the system set
  TGridRect Selection{};      // whole rows: the cases that define the new components
  std::function<void()> ProcessMessages;  // pending window messages only, once per case in scope
};

// A is the M x N transformation matrix (old component i in case j); with ApplyWeights its rows are
// scaled by the weights. It is decomposed with SvdRank (A becomes U) and singular values at or
// below the zero threshold are dropped. Without a sheet nothing more happens. Otherwise N columns
// are appended; each case in scope holding numbers in all M old columns gets its least-squares
// solution there (values at or below the threshold as 0); the new columns take their names and,
// with NewSystemSet, the system set; the selection is widened over them. Rhs holds each case's b
// as it is read, Solution ends as the last solved case's x. Result 0, or the code of SvdRank (the
// sheet is then unchanged).
int MapCoordinates(const TMappingRun& Run, TMatrix& A, TMatrix& V, TVector& W, TVector& Rhs, TVector& Solution,
                   int M, int N, TSheetModel* Sheet);
