#pragma once
// A sheet model on a grid with no window, answering to both the model's names and the grid's
// (cells, objects, line sizes, selection), as the widget does.
#include "components/SheetCodec.h"
#include "components/SheetModel.h"

struct TPlainSheet : TPlainSheetGrid, TSheetModel {
  TPlainSheet() : TSheetModel(static_cast<ISheetGrid&>(*this)) {}

  using TSheetModel::FixedCols;
  using TSheetModel::FixedRows;
  using TSheetModel::SetColCount;
  using TSheetModel::SetFixedCols;
  using TSheetModel::SetFixedRows;
  using TSheetModel::SetRowCount;
  using TSheetModel::Selection;
  using TSheetModel::SetSelection;

  // The whole sheet's text through the codec, as the widget offers it.
  TPasteResult LoadFromStrings(const QStringList& List, bool HasHeader) {
    return ::LoadFromStrings(*this, List, HasHeader);
  }
  TPasteResult LoadFromBytes(const TSheetBytes& Text, bool HasHeader) { return ::LoadFromBytes(*this, Text, HasHeader); }
  void SaveToStrings(QStringList& List) { ::SaveToStrings(*this, List); }

  void SetCells(int ACol, int ARow, const QString& Value) {
    if (GridCells().Contains(ACol, ARow)) GridCells().SetText(ACol, ARow, Value);
  }
  TPersistent* Objects(int ACol, int ARow) const {
    return GridCells().Contains(ACol, ARow) ? GridCells().Object(ACol, ARow) : nullptr;
  }
  void SetObjects(int ACol, int ARow, TPersistent* Value) {
    if (GridCells().Contains(ACol, ARow)) GridCells().SetObject(ACol, ARow, Value);
  }
};

// Three variables and four cases holding every kind of value, a tagged case and variable, a
// hidden case and variable; the sheet has 3 variables and 4 cases already.
template <class TSheet>
void FillMixedSheet(TSheet& s) {
  s.SetColName(1, QStringLiteral("Sample name"));
  s.SetColName(2, QStringLiteral("SiO2"));
  s.SetColName(3, QStringLiteral("Date"));
  const char* texts[4][3] = {{"A 1", "52.1", "3/4/2001 14:30"},
                             {"", "1e-5", "12:15"},
                             {"say \"hi\"", "-0.0001", "x,y"},
                             {"B", "123456789.123456789", ""}};
  for (int r = 1; r <= 4; ++r)
    for (int c = 1; c <= 3; ++c) s.SetCell(c, r, QString::fromUtf8(texts[r - 1][c - 1]));
  s.TagRow(2);
  s.TagCol(2);
  s.HideRow(3);
  s.HideCol(3);
}
