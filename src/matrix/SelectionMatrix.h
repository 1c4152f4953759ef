#pragma once
// The input of the SVD command and of the coordinate mapping: the system-set variables (rows) over
// a whole-rows selection of cases (columns), with the checks and messages both commands share.
#include <QString>

#include "components/SheetModel.h"

struct TSelectionMatrix {
  TGridRect Selection{};
  TDynIntegerArray Cols;   // the system-set columns
  TDynFloatMatrix Values;  // Values[variable][case]
  int NumVars = 0;
  int NumCases = 0;
};

// Reads the matrix; false after telling the user why not: RowsMessage (information box with Help,
// context RowsHelpContext) when the selection is not whole rows, then the matrix errors "too small",
// "too large" and "bad value" under Context, in that order.
bool ReadSelectionMatrix(TSheetModel& Sheet, const QString& RowsMessage, int RowsHelpContext, const QString& Context,
                         TSelectionMatrix& Input);
