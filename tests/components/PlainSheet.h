#pragma once
// A sheet model on a grid with no window, answering to both the model's names and the grid's
// (cells, objects, line sizes, selection), as the widget does.
#include "components/SheetModel.h"

struct TPlainSheet : TPlainSheetGrid, TSheetModel {
  TPlainSheet() : TSheetModel(static_cast<ISheetGrid&>(*this)) {}

  using TSheetModel::FixedCols;
  using TSheetModel::FixedRows;
  using TSheetModel::SetColCount;
  using TSheetModel::SetFixedCols;
  using TSheetModel::SetFixedRows;
  using TSheetModel::SetRowCount;
  using TSheetModel::SetSelection;

  void SetCells(int ACol, int ARow, const QString& Value) {
    if (CellStore().Contains(ACol, ARow)) CellStore().At(ACol, ARow).Text = Value;
  }
  TPersistent* Objects(int ACol, int ARow) const {
    return CellStore().Contains(ACol, ARow) ? CellStore().At(ACol, ARow).Object : nullptr;
  }
  void SetObjects(int ACol, int ARow, TPersistent* Value) {
    if (CellStore().Contains(ACol, ARow)) CellStore().At(ACol, ARow).Object = Value;
  }
};
