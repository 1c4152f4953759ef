#pragma once
// Invariants of a data sheet after a reader has filled it.
#include <QStringList>

#include "components/ZVDataSheet.h"
#include "fuzz/FuzzSupport.h"

namespace fuzz {

// Every cell text, the tag of every line and the sheet's size: what a reader may change.
inline QStringList Snapshot(const TZVDataSheet& S) {
  QStringList out;
  out << QString::number(S.ColCount()) + 'x' + QString::number(S.RowCount());
  for (int r = 0; r < S.RowCount(); ++r) {
    QString line = S.IsRowTagged(r) ? QStringLiteral("T|") : QStringLiteral("-|");
    for (int c = 0; c < S.ColCount(); ++c) line += S.Cells(c, r) + QChar(0x1F);
    out << line;
  }
  QString cols;
  for (int c = 0; c < S.ColCount(); ++c) cols += S.IsColTagged(c) ? 'T' : '-';
  return out << cols;
}

// The sheet's tag counts equal a recount of its tagged cases and variables.
inline void CheckTagCounts(const TZVDataSheet& S) {
  int rows = 0, cols = 0;
  for (int r = 1; r < S.RowCount(); ++r) rows += S.IsRowTagged(r);
  for (int c = 1; c < S.ColCount(); ++c) cols += S.IsColTagged(c);
  Check(rows == S.TaggedRowCount(), "tagged case count equals a recount");
  Check(cols == S.TaggedColCount(), "tagged variable count equals a recount");
}

}  // namespace fuzz
