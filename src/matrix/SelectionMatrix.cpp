/*
 * Reads the tagged columns over a whole-rows selection into a TSelectionMatrix, stopping at the
 * first failed check once its message is shown.
 */
#include "matrix/SelectionMatrix.h"

#include <cstdlib>

#include "matrix/VXMatrix.h"
#include "platform/UiServices.h"

bool ReadSelectionMatrix(TSheetModel& Sheet, const QString& RowsMessage, int RowsHelpContext, const QString& Context,
                         TSelectionMatrix& Input) {
  if (Sheet.SelStatus() != ssRows) {
    UiServices().MessageDlg(RowsMessage, mtInformation, mbOKHelp, RowsHelpContext);
    return false;
  }
  Input.Selection = Sheet.Selection();
  // The absolute difference counts the rows whichever end of the selection is the top.
  Input.NumCases = std::abs(Input.Selection.Bottom - Input.Selection.Top) + 1;
  // Fills Cols and answers their count.
  Input.NumVars = Sheet.GetTaggedCols(Input.Cols);
  if (Input.NumVars < 2 || Input.NumCases < 2) {
    ShowMatrixError(meTooSmall, Context);
    return false;
  }
  if (Input.NumVars > MaxMatrixSize || Input.NumCases > MaxMatrixSize) {
    ShowMatrixError(meTooLarge, Context);
    return false;
  }
  if (!Sheet.GetTaggedMatrix(Input.Values, Input.Selection.Top, Input.Selection.Bottom, true)) {
    ShowMatrixError(meBadValue, Context);
    return false;
  }
  return true;
}
