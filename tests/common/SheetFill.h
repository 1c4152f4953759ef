#pragma once
// Filling a test sheet, for the widget and the headless sheet alike.
#include <QStringList>
#include <vector>

// v(c, r) = 10 c + r in every data cell.
template <class TSheet>
void FillNumbers(TSheet& S) {
  for (int r = 1; r < S.RowCount(); ++r)
    for (int c = 1; c < S.ColCount(); ++c) S.PutNumber(c, r, 10 * c + r);
}

// A new sheet of the given variable names and case rows (cell texts, "" for empty); the variables
// listed in SystemSet join the system set; with TagCases every case is tagged.
template <class TSheet>
void MakeSheet(TSheet& S, const QStringList& Names, const std::vector<QStringList>& Rows,
               const std::vector<int>& SystemSet = {}, bool TagCases = false) {
  S.NewSheet(static_cast<int>(Names.size()), static_cast<int>(Rows.size()));
  for (int c = 0; c < Names.size(); ++c) S.SetColName(c + 1, Names[c]);
  for (size_t r = 0; r < Rows.size(); ++r) {
    for (int c = 0; c < Rows[r].size(); ++c) S.SetCell(c + 1, static_cast<int>(r) + 1, Rows[r][c]);
    if (TagCases) S.TagRow(static_cast<int>(r) + 1);
  }
  for (int c : SystemSet) S.TagCol(c);
}
