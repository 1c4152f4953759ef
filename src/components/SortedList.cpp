#include "components/SortedList.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {

// NaN after every number, so that the order stays total.
int CompareValues(double A, double B) {
  if (A < B) return -1;
  if (A > B) return 1;
  const bool na = std::isnan(A), nb = std::isnan(B);
  return na == nb ? 0 : (na ? 1 : -1);
}

}  // namespace

void TSortedList::AddText(const QString& Key, int Row) { FTexts.push_back(TStrItem{Key, Row}); }
void TSortedList::AddNumber(int Row, double Key) { FNumbers.push_back(TNumItem{Key, Row}); }
void TSortedList::AddDateTime(int Row, double Key) { FNumbers.push_back(TNumItem{Key, Row}); }

int TSortedList::Count() const {
  switch (KeyKind) {
    case skText:
      return static_cast<int>(FTexts.size());
    case skNumber:
    case skDateTime:
      return static_cast<int>(FNumbers.size());
  }
  return 0;
}

void TSortedList::Sort() {
  const int sign = FDirection == sdDescending ? -1 : 1;
  if (KeyKind == skText) {
    // One collation key per item, built from the case-folded text, so that each comparison is a
    // plain byte comparison instead of a fresh collation of both texts.
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const size_t n = FTexts.size();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(n);
    for (const TStrItem& it : FTexts) keys.push_back(collator.sortKey(it.Key.toCaseFolded()));
    std::vector<int> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = static_cast<int>(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
      const int c = keys[a].compare(keys[b]);
      if (c != 0) return sign * c < 0;
      return FTexts[a].Row < FTexts[b].Row;
    });
    std::vector<TStrItem> sorted;
    sorted.reserve(n);
    for (int i : order) sorted.push_back(std::move(FTexts[i]));
    FTexts.swap(sorted);
  } else if (KeyKind == skNumber || KeyKind == skDateTime) {
    std::sort(FNumbers.begin(), FNumbers.end(), [sign](const TNumItem& a, const TNumItem& b) {
      const int c = CompareValues(a.Key, b.Key);
      if (c != 0) return sign * c < 0;
      return a.Row < b.Row;
    });
  }
}

int TSortedList::GetRow(int Index) const {
  if (Index < 0) return 0;
  switch (KeyKind) {
    case skText:
      return Index < static_cast<int>(FTexts.size()) ? FTexts[Index].Row : 0;
    case skNumber:
    case skDateTime:
      return Index < static_cast<int>(FNumbers.size()) ? FNumbers[Index].Row : 0;
  }
  return 0;
}
