#pragma once
// A plain sheet for the plot engine: cells by (column, row), column names, tagged rows and columns.
// Numbers are cells whose text reads as one in the C locale.
#include <QString>
#include <QStringList>
#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "graphs/VXPlotSheet.h"

class TFakeSheet : public IPlotSheet {
 public:
  std::map<std::pair<int, int>, QString> cells;
  QStringList names;  // column 1 first
  std::vector<int> tagged;
  std::set<int> taggedRows;
  int rows = 1;
  // Texts of the cases from row 1 on, one list per row.
  void SetRows(const std::vector<QStringList>& Rows) {
    rows = static_cast<int>(Rows.size()) + 1;
    for (size_t r = 0; r < Rows.size(); ++r)
      for (qsizetype c = 0; c < Rows[r].size(); ++c) cells[{static_cast<int>(c) + 1, static_cast<int>(r) + 1}] = Rows[r][c];
  }
  bool Available() const override { return true; }
  int RowCount() const override { return rows; }
  int ColCount() const override { return static_cast<int>(names.size()) + 1; }
  QString Cells(int Col, int Row) const override {
    const auto it = cells.find({Col, Row});
    return it == cells.end() ? QString() : it->second;
  }
  bool GetNumber(int Col, int Row, double& Value) const override {
    bool ok = false;
    const double v = Cells(Col, Row).toDouble(&ok);
    if (ok) Value = v;
    return ok;
  }
  QString GetColName(int Col) const override { return names.value(Col - 1); }
  bool IsRowTagged(int Row) const override { return taggedRows.count(Row) > 0; }
  bool IsColTagged(int Col) const override { return std::find(tagged.begin(), tagged.end(), Col) != tagged.end(); }
  std::vector<int> TaggedCols() const override { return tagged; }
  int TaggedRowCount() const override { return static_cast<int>(taggedRows.size()); }
};
