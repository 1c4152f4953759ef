// The sheet's row sort: rows ordered by one column's numbers, date-times or texts, and put back
// by the order an undo keeps.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

#include "components/SheetModel.h"
#include "components/SortedList.h"
#include "platform/MemoryInfo.h"

namespace {

// The bits of a value as an unsigned number in the order of the values (0 and -0 alike), or in the
// reverse order when Down.
uint64_t SortKeyBits(double Value, bool Down) {
  uint64_t u = std::bit_cast<uint64_t>(Value == 0 ? 0.0 : Value);
  u = (u >> 63) ? ~u : u | (uint64_t(1) << 63);
  return Down ? ~u : u;
}

// Sorts the N words by their upper halves, equal ones keeping their order: counting sorts of 11,
// 11 and 10 bits, lowest first, between Words and Other. Three linear passes over a million words
// take a fraction of a comparison sort's time; a digit that all words share is skipped. Each pass
// runs on threads, a thread per consecutive part: the parts' counts are laid out bucket by bucket,
// part after part, so every part writes its words where they go in order and equal ones keep it.
// Returns the one of the two that holds the sorted words.
uint64_t* SortByUpperHalves(uint64_t* Words, uint64_t* Other, size_t N) {
  constexpr int kDigitBits = 11;
  constexpr size_t kBuckets = size_t(1) << kDigitBits;
  constexpr int kDigits = 3;
  if (N == 0) return Words;
  auto digit = [](uint64_t w, int d) { return size_t(w >> (32 + kDigitBits * d)) & (kBuckets - 1); };
  const size_t threads = SheetThreadCount(qint64(N));
  const size_t per = (N + threads - 1) / threads;
  const size_t parts = (N + per - 1) / per;
  std::vector<size_t> counts(parts * kBuckets);
  for (int d = 0; d < kDigits; ++d) {
    RunParts(parts, parts > 1, [&](size_t t) {
      size_t* c = counts.data() + t * kBuckets;
      std::fill(c, c + kBuckets, size_t(0));
      for (size_t k = t * per, e = std::min(N, k + per); k < e; ++k) ++c[digit(Words[k], d)];
    });
    const size_t shared = digit(Words[0], d);
    size_t withShared = 0;
    for (size_t t = 0; t < parts; ++t) withShared += counts[t * kBuckets + shared];
    if (withShared == N) continue;
    size_t at = 0;
    for (size_t b = 0; b < kBuckets; ++b)
      for (size_t t = 0; t < parts; ++t) at += std::exchange(counts[t * kBuckets + b], at);
    RunParts(parts, parts > 1, [&](size_t t) {
      size_t* c = counts.data() + t * kBuckets;
      for (size_t k = t * per, e = std::min(N, k + per); k < e; ++k) Other[c[digit(Words[k], d)]++] = Words[k];
    });
    std::swap(Words, Other);
  }
  return Words;
}

}  // namespace

TSortKeyKind TSheetModel::GetSortKeyKind(int ACol) const {
  bool numbers = true, dates = true;
  for (int r = 1; r < RowCount() && (numbers || dates); ++r) {
    const TCellKind k = FCells.Kind(ACol, r);
    numbers = numbers && k == ckNumber;
    dates = dates && (k == ckDateTime || k == ckTime);
  }
  return numbers ? skNumber : dates ? skDateTime : skText;
}

void TSheetModel::SortRows(int ACol, int FromRow, int ToRow) {
  // Rows never move under an open edit; the caller stores it first when it wants the sort.
  if (FGrid.EditorMode() || !IsDataCol(ACol)) return;
  if (ToRow < FromRow) std::swap(FromRow, ToRow);
  ToRow = std::min(ToRow, RowCount() - 1);
  if (ToRow - FromRow < 2 || FromRow < 1 || FromRow >= RowCount()) return;
  // The undo moves the rows back by the order recorded below; the rows move by reference, so no
  // copy of their cells is needed. Of the tag column only the case headers that are not empty are
  // kept: a copy of every row's would cost a sort of many cases more than the sort itself.
  auto undo = std::make_unique<TUndoItem>(TGridRect{0, FromRow, ColCount() - 1, ToRow}, ukSort);
  undo->Buffer = std::make_unique<TBufferStringGrid>();
  undo->CaseHeaders = FCells.CaseHeaders(FromRow, ToRow);
  // Everything the sort needs is made before a row moves, and the undo is taken after: memory
  // running out on the way leaves the rows and the last undo as they were.
  const int n = ToRow - FromRow + 1;
  std::vector<int> order(n);
  // One pass over the column: the key kind (of the whole column) and the keys of the range. A
  // value's sort key (SortKeyBits) is split in halves: the upper one sorts in one word with the
  // row's offset, the lower one waits in order, which is filled with the rows only at the end.
  // Fresh memory is slow to touch the first time: these two arrays of n words take half of what
  // pairs of value and row took; the keys and the sort's second array are scratch rooms.
  const size_t count = static_cast<size_t>(n);
  TScratchRoom<uint64_t> keyRoom(count), otherRoom(count);
  uint64_t* keys = keyRoom.data();
  const bool down = FSortDirection == sdDescending;
  // The column is read in parts on threads, each telling whether all its cells were numbers or
  // dates; each part writes the keys of its own rows only.
  std::atomic<bool> allNumbers = true, allDates = true;
  SplitAmongThreads(1, size_t(RowCount()), SheetThreadCount(RowCount()), [&](size_t From, size_t To) {
    bool numbers = true, dates = true;
    for (int r = int(From); r < int(To) && (numbers || dates); ++r) {
      const TCellKind k = FCells.Kind(ACol, r);
      numbers = numbers && k == ckNumber;
      dates = dates && (k == ckDateTime || k == ckTime);
      if (r >= FromRow && r <= ToRow) {
        const uint64_t key = SortKeyBits(FCells.Value(ACol, r), down);
        const auto i = static_cast<uint32_t>(r - FromRow);
        keys[i] = (key & 0xFFFFFFFF00000000u) | i;
        order[i] = static_cast<int>(static_cast<uint32_t>(key));
      }
    }
    if (!numbers) allNumbers = false;
    if (!dates) allDates = false;
  });
  const bool numbers = allNumbers, dates = allDates;
  if (numbers || dates) {
    // By value in the sort's direction; equal values keep their rows' order.
    keys = SortByUpperHalves(keys, otherRoom.data(), count);
    // Where upper halves tie: by the lower halves, then the rows.
    for (size_t a = 0; a < count;) {
      size_t b = a + 1;
      while (b < count && (keys[b] >> 32) == (keys[a] >> 32)) ++b;
      if (b - a > 1) {
        for (size_t k = a; k < b; ++k) {
          const auto i = static_cast<uint32_t>(keys[k]);
          keys[k] = uint64_t(static_cast<uint32_t>(order[i])) << 32 | i;
        }
        std::sort(keys + a, keys + b);
      }
      a = b;
    }
    for (int k = 0; k < n; ++k) order[k] = FromRow + static_cast<int>(static_cast<uint32_t>(keys[size_t(k)]));
  } else {
    TSortedList list;
    list.KeyKind = skText;
    list.SetDirection(FSortDirection);
    // The texts are read where they are keyed, in parts on threads (const reads of the cells).
    list.AddTextRows(FromRow, ToRow, [this, ACol](int r) { return FCells.Text(ACol, r); });
    list.Sort();
    for (int k = 0; k < n; ++k) order[k] = list.GetRow(k);
  }
  // Whole rows move by reference, their heights with them: a hidden case stays hidden.
  FGrid.PermuteRowBlock(FromRow, order);
  undo->RowOrder = std::move(order);
  undo->OrderLineCount = RowCount();
  FUndoItem = std::move(undo);
  RowsReordered();
  Saved = false;
}

void TSheetModel::RestoreRowOrder(int FromRow, const std::vector<int>& Order) {
  const int n = static_cast<int>(Order.size());
  if (n == 0 || FromRow < 1 || FromRow + n > RowCount()) return;
  const std::vector<int> back = InverseOrder(FromRow, Order);
  if (!back.empty()) FGrid.PermuteRowBlock(FromRow, back);
}

void TSheetModel::RestoreCaseHeaders(int FromRow, int ToRow, const std::vector<std::pair<int, QString>>& Headers) {
  auto saved = Headers.begin();
  for (int row = std::max(FromRow, 1); row <= ToRow && row < RowCount(); ++row) {
    while (saved != Headers.end() && saved->first < row) ++saved;
    const QString text = saved != Headers.end() && saved->first == row ? saved->second : QString();
    if (FCells.Text(0, row) != text) SetCellText(0, row, text);
  }
}

void TSheetModel::RestoreColOrder(int FromCol, const std::vector<int>& Order) {
  const int n = static_cast<int>(Order.size());
  if (n == 0 || FromCol < 1 || FromCol + n > ColCount()) return;
  const std::vector<int> back = InverseOrder(FromCol, Order);
  if (!back.empty()) FGrid.PermuteColBlock(FromCol, back);
}
