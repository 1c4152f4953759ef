#include "components/SortedList.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <cmath>

#include "components/SheetCore.h"
#include "platform/SideBySide.h"

namespace {

// NaN after every number, so that the order stays total.
int CompareValues(double A, double B) {
  if (A < B) return -1;
  if (A > B) return 1;
  const bool na = std::isnan(A), nb = std::isnan(B);
  return na == nb ? 0 : (na ? 1 : -1);
}

// Text.toCaseFolded() written into Out, whose buffer serves text after text. Folding goes code
// point by code point and never changes a text's length in UTF-16.
void FoldInto(const QString& Text, QString& Out) {
  const qsizetype n = Text.size();
  Out.resize(n);
  const QChar* in = Text.constData();
  QChar* out = Out.data();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t u = in[i].unicode();
    if (u < 0x80) {
      out[i] = QChar(char16_t(u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u));
    } else if (QChar::isHighSurrogate(u) && i + 1 < n && in[i + 1].isLowSurrogate()) {
      const char32_t f = QChar::toCaseFolded(QChar::surrogateToUcs4(u, in[i + 1].unicode()));
      out[i] = QChar(QChar::highSurrogate(f));
      out[++i] = QChar(QChar::lowSurrogate(f));
    } else {
      out[i] = QChar(char16_t(QChar::toCaseFolded(char32_t(u))));
    }
  }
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
    // plain byte comparison instead of a fresh collation of both texts. Many items are keyed and
    // sorted in parts on threads, each with a collator of its own, and the sorted parts merged:
    // keys and rows order the items totally, so the outcome is the one-thread sort's.
    const size_t n = FTexts.size();
    const unsigned threads = SheetThreadCount(qint64(n));
    const size_t per = (n + threads - 1) / std::max(threads, 1u);
    const size_t parts = per ? (n + per - 1) / per : 0;
    const QLocale locale;
    // Each item is sorted as its key's address and its row side by side, so a comparison reaches
    // the key in one step and a tie needs no further look-up.
    struct TKeyed {
      const QCollatorSortKey* Key;
      int32_t Row;
      int32_t Index;
    };
    std::vector<std::vector<QCollatorSortKey>> partKeys(parts);
    std::vector<TKeyed> order(n), merged(parts > 1 ? n : 0);
    auto less = [sign](const TKeyed& a, const TKeyed& b) {
      const int c = a.Key->compare(*b.Key);
      if (c != 0) return sign * c < 0;
      return a.Row < b.Row;
    };
    RunParts(parts, parts > 1, [&](size_t p) {
      QCollator collator{locale};
      collator.setCaseSensitivity(Qt::CaseInsensitive);
      const size_t from = p * per, to = std::min(n, from + per);
      std::vector<QCollatorSortKey>& own = partKeys[p];
      own.reserve(to - from);
      QString folded;
      for (size_t i = from; i < to; ++i) {
        FoldInto(FTexts[i].Key, folded);
        own.push_back(collator.sortKey(folded));
      }
      for (size_t i = from; i < to; ++i) order[i] = TKeyed{&own[i - from], FTexts[i].Row, static_cast<int32_t>(i)};
      std::sort(order.begin() + ptrdiff_t(from), order.begin() + ptrdiff_t(to), less);
    });
    // Neighbouring sorted runs merged in pairs until one run is left; each merge is cut into
    // slices of the output, one per thread, each slice merging its own share of both runs.
    for (size_t run = per; run < n; run *= 2) {
      for (size_t first = 0; first < n; first += 2 * run) {
        const size_t middle = std::min(n, first + run), last = std::min(n, first + 2 * run);
        const TKeyed* const a = order.data() + first;
        const TKeyed* const b = order.data() + middle;
        const size_t na = middle - first, nb = last - middle;
        // How many of the first D items of the merge come from the first run.
        auto fromFirst = [&](size_t D) {
          size_t lo = D > nb ? D - nb : 0, hi = std::min(D, na);
          while (lo < hi) {
            const size_t i = lo + (hi - lo) / 2;
            if (!less(b[D - i - 1], a[i]))
              lo = i + 1;
            else
              hi = i;
          }
          return lo;
        };
        const size_t slices = nb ? threads : 1;
        RunParts(slices, slices > 1, [&](size_t t) {
          const size_t d0 = (na + nb) * t / slices, d1 = (na + nb) * (t + 1) / slices;
          const size_t i0 = fromFirst(d0), i1 = fromFirst(d1);
          std::merge(a + i0, a + i1, b + (d0 - i0), b + (d1 - i1), merged.begin() + ptrdiff_t(first + d0), less);
        });
      }
      order.swap(merged);
    }
    // The items taken in order, and the keys freed, in the same parts on threads.
    std::vector<TStrItem> sorted(n);
    RunParts(parts, parts > 1, [&](size_t p) {
      const size_t from = p * per, to = std::min(n, from + per);
      for (size_t i = from; i < to; ++i) sorted[i] = std::move(FTexts[size_t(order[i].Index)]);
      std::vector<QCollatorSortKey>().swap(partKeys[p]);
    });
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
