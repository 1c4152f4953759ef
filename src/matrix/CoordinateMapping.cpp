/*
 * Runs the coordinate mapping. The weighted transformation matrix is decomposed once. Each case
 * row in scope is then read, weighted the same way and solved against that one decomposition. The
 * solutions go into columns appended after the sheet's last column, at new column j = c0 + j - 1.
 * Naming, system-set tagging and the selection then use only that appended range.
 */
#include "matrix/CoordinateMapping.h"

#include <algorithm>
#include <cmath>

#include "components/SheetModel.h"

int MapCoordinates(const TMappingRun& Run, TMatrix& A, TMatrix& V, TVector& W, TVector& Rhs, TVector& Solution,
                   int M, int N, TSheetModel* Sheet) {
  if (Run.ApplyWeights) ScaleMatrixRows(A, Run.Weights, M, N, 0);
  int mEff = 0, rank = 0;
  double z = 0;
  const int code = SvdRank(A, V, W, M, N, mEff, rank, z);
  if (code != 0) return code;
  // From here on, singular values at or below the zero threshold z count as 0 for every solve
  // below.
  for (int j = 1; j <= N; ++j)
    if (W[j] <= z) W[j] = 0;
  if (!Sheet) return 0;

  const int c0 = Sheet->ColCount();
  Sheet->SetColCount(c0 + N);
  for (int r = 1; r < Sheet->RowCount(); ++r) {
    if (Run.TaggedOnly && !Sheet->IsRowTagged(r)) continue;
    if (Run.ProcessMessages) Run.ProcessMessages();
    // Rhs is cleared for each case. A case with a non-number in any old column is skipped, and its
    // new cells stay as the widened sheet left them.
    Rhs = TVector();
    bool numbers = true;
    for (int i = 1; i <= M && numbers; ++i) numbers = Sheet->GetNumber(Run.VarCols[i], r, Rhs[i]);
    if (!numbers) continue;
    if (Run.ApplyWeights)
      for (int i = 1; i <= M; ++i) Rhs[i] *= Run.Weights[i];
    SvdSolve(A, W, V, mEff, N, Rhs, Solution);
    for (int j = 1; j <= N; ++j) {
      if (std::fabs(Solution[j]) <= z) Solution[j] = 0;
      Sheet->PutNumber(c0 + j - 1, r, Solution[j]);
    }
  }

  // Top may exceed Bottom, so the smaller is taken. New variable j is named from NameCol's cell in
  // the j-th selected row.
  const int top = std::min(Run.Selection.Top, Run.Selection.Bottom);
  if (Run.NameCol > 0)
    for (int j = 1; j <= N; ++j) Sheet->SetColName(c0 + j - 1, Sheet->Cells(Run.NameCol, top + j - 1));
  if (Run.NewSystemSet) {
    Sheet->TagCols(1, c0 - 1, false);
    Sheet->TagCols(c0, Sheet->ColCount() - 1, true);
  }
  TGridRect selection = Run.Selection;
  selection.Right = Sheet->ColCount() - 1;
  Sheet->SetSelection(selection);
  return 0;
}
