#pragma once
// Invariants of a data sheet after a reader or a paste has changed it. They read the sheet through
// the names the widget and the model share, so they serve both.
#include <QStringList>

#include "components/SheetModel.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Locale.h"
#include "platform/SafeWrite.h"

namespace fuzz {

// What a cell holds: its text, for a value its kind and every bit of the value, for a name
// whether its variable is in the system set.
template <class TSheet>
QString CellState(TSheet& S, int ACol, int ARow) {
  // An empty name reads as its default one, which the sheet keeps once it is asked for (a copy
  // of the names row does): both are the same name to the user.
  QString out = (ARow == 0 && ACol > 0) ? S.GetColName(ACol) : S.Cells(ACol, ARow);
  if (ARow == 0) return out + (S.IsColTagged(ACol) ? QStringLiteral("|T") : QStringLiteral("|-"));
  if (ACol == 0) return out;
  double v = 0;
  const TCellKind kind = S.GetCellKind(ACol, ARow);
  if ((kind == ckNumber && S.GetNumber(ACol, ARow, v)) || (kind == ckDateTime && S.GetDateTime(ACol, ARow, v)) ||
      (kind == ckTime && S.GetTime(ACol, ARow, v)))
    out += QLatin1Char('|') + QString::number(int(kind)) + QLatin1Char('|') + QString::number(v, 'g', 17);
  return out;
}

// Every cell, the tag and the hidden state of every line and the sheet's size: what a reader may
// change.
template <class TSheet>
QStringList Snapshot(TSheet& S) {
  QStringList out;
  out << QString::number(S.ColCount()) + 'x' + QString::number(S.RowCount());
  for (int r = 0; r < S.RowCount(); ++r) {
    QString line = S.IsRowTagged(r) ? QStringLiteral("T") : QStringLiteral("-");
    line += S.IsRowHidden(r) ? QStringLiteral("H|") : QStringLiteral("-|");
    for (int c = 0; c < S.ColCount(); ++c) line += CellState(S, c, r) + QChar(0x1F);
    out << line;
  }
  QString cols;
  for (int c = 0; c < S.ColCount(); ++c) cols += S.IsColHidden(c) ? 'H' : '-';
  return out << cols;
}

// Knobs from one input byte: the sizes at which work is split among threads and a save or copy
// makes its text in pieces, lowered so that inputs of a few hundred bytes reach every split, and
// the decimal separator (a point, or a comma with the point as thousands separator).
inline void SetSplitKnobs(uint8_t Byte) {
  // Each lowered only for some inputs: a thread started for every few cells makes a run slow.
  TSheetSplit& k = SheetSplit();
  k = TSheetSplit();
  if (Byte & 3) k.Cells = (Byte & 3) * 4;
  if ((Byte >> 2) & 3) k.Bytes = ((Byte >> 2) & 3) * 32;
  if (Byte & 0x40) k.PieceCells = 3;
  TFormatSettings f = FixedFormatSettings();
  if (Byte & 0x80) {
    f.DecimalSeparator = QLatin1Char(',');
    f.ThousandSeparator = QLatin1Char('.');
  }
  SetFormatSettings(f);
}

// The sheet's tag counts equal a recount of its tagged cases and variables.
template <class TSheet>
void CheckTagCounts(const TSheet& S) {
  int rows = 0, cols = 0;
  for (int r = 1; r < S.RowCount(); ++r) rows += S.IsRowTagged(r);
  for (int c = 1; c < S.ColCount(); ++c) cols += S.IsColTagged(c);
  Check(rows == S.TaggedRowCount(), "tagged case count equals a recount");
  Check(cols == S.TaggedColCount(), "tagged variable count equals a recount");
}

// The splits lowered for a while.
class TTinySplits {
 public:
  explicit TTinySplits(const TSheetSplit& Split) : FOld(SheetSplit()) { SheetSplit() = Split; }
  ~TTinySplits() { SheetSplit() = FOld; }

 private:
  TSheetSplit FOld;
};

// A writer's sink that keeps what it is given.
class TBytesSink : public TWriteSink {
 public:
  bool Put(const char* Data, qsizetype Size) override {
    Bytes.append(Data, Size);
    return true;
  }
  QByteArray Bytes;
};

}  // namespace fuzz
