#include "components/SortedList.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>

#include "components/SheetCore.h"
#include "platform/MemoryInfo.h"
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

// Items sorted in parts, each part's made (Make(Part, From, To, Out) fills Out[From, To)) and
// sorted on a thread of its own, and the sorted parts merged: Less orders the items totally, so
// the outcome is the one-thread sort's. Take(Sorted) is given the N items in order. The items
// lie in scratch rooms: fresh pages of the heap cost more to touch than the sort itself.
template <class TItem, class FMake, class FLess, class FTake>
void SortInParts(size_t N, FMake&& Make, FLess&& Less, FTake&& Take) {
  static_assert(std::is_trivially_copyable_v<TItem> && std::is_trivially_destructible_v<TItem>);
  const unsigned threads = SheetThreadCount(qint64(N));
  const size_t per = (N + threads - 1) / std::max(threads, 1u);
  const size_t parts = per ? (N + per - 1) / per : 0;
  TScratchRoom<TItem> orderRoom(N), mergedRoom(parts > 1 ? N : 0);
  TItem* order = orderRoom.data();
  TItem* merged = mergedRoom.data();
  RunParts(parts, parts > 1, [&](size_t p) {
    const size_t from = p * per, to = std::min(N, from + per);
    Make(p, from, to, order);
    std::sort(order + from, order + to, Less);
  });
  // Neighbouring sorted runs merged in pairs until one run is left; each merge is cut into
  // slices of the output, one per thread, each slice merging its own share of both runs.
  for (size_t run = per; run < N; run *= 2) {
    for (size_t first = 0; first < N; first += 2 * run) {
      const size_t middle = std::min(N, first + run), last = std::min(N, first + 2 * run);
      const TItem* const a = order + first;
      const TItem* const b = order + middle;
      const size_t na = middle - first, nb = last - middle;
      // How many of the first D items of the merge come from the first run.
      auto fromFirst = [&](size_t D) {
        size_t lo = D > nb ? D - nb : 0, hi = std::min(D, na);
        while (lo < hi) {
          const size_t i = lo + (hi - lo) / 2;
          if (!Less(b[D - i - 1], a[i]))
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
        std::merge(a + i0, a + i1, b + (d0 - i0), b + (d1 - i1), merged + first + d0, Less);
      });
    }
    std::swap(order, merged);
  }
  Take(static_cast<const TItem*>(order));
}

// In the C locale the collator's key of a text is its UTF-8 bytes, and keys compare as C strings:
// the key of the case-folded text ends at its first NUL. Such keys are made here without the
// collator, each as its first eight bytes (a number that orders as they do) and the rest in one
// block of its part, so that most comparisons end in the item itself.
struct TByteKey {
  uint64_t Head;    // the first eight bytes, big-endian, zeros past the key's end
  uintptr_t Tail;   // the rest's place: an offset into its part's block until the block is done
  uint32_t TailSize;
  int32_t Row;
};

// Keys hold no NUL, so zeros in a head only ever stand past a key's end: equal heads mean either
// two keys of at most eight bytes that are equal, or two that share their first eight.
int CompareByteKeys(const TByteKey& A, const TByteKey& B) {
  if (A.Head != B.Head) return A.Head < B.Head ? -1 : 1;
  const uint32_t common = std::min(A.TailSize, B.TailSize);
  if (common != 0) {
    const int c = std::memcmp(reinterpret_cast<const void*>(A.Tail), reinterpret_cast<const void*>(B.Tail), common);
    if (c != 0) return c;
  }
  return A.TailSize < B.TailSize ? -1 : (A.TailSize > B.TailSize ? 1 : 0);
}

// Text's key (see TByteKey) into Key. ASCII, the usual case, is folded here; any other text as
// the collator's key is made, through Folded.
void MakeByteKey(const QString& Text, QString& Folded, std::string& Key) {
  const qsizetype n = Text.size();
  const QChar* in = Text.constData();
  Key.resize(size_t(n));
  char* out = Key.data();
  qsizetype i = 0;
  for (; i < n; ++i) {
    const char16_t u = in[i].unicode();
    if (u == 0 || u >= 0x80) break;
    out[i] = char(u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u);
  }
  if (i < n && in[i].unicode() != 0) {
    FoldInto(Text, Folded);
    const QByteArray bytes = Folded.toUtf8();
    Key.assign(bytes.constData(), qstrlen(bytes.constData()));
  } else {
    Key.resize(size_t(i));
  }
}

}  // namespace

void TSortedList::AddText(const QString& Key, int Row) {
  FTexts.push_back(TStrItem{Key, Row});
  FTextsSorted = false;
}

void TSortedList::AddTextRows(int FirstRow, int LastRow, std::function<QString(int)> TextOf) {
  if (LastRow < FirstRow) return;
  FTextRows.push_back(TTextRows{FirstRow, LastRow, std::move(TextOf)});
  FTextsSorted = false;
}

void TSortedList::AddNumber(int Row, double Key) { FNumbers.push_back(TNumItem{Key, Row}); }
void TSortedList::AddDateTime(int Row, double Key) { FNumbers.push_back(TNumItem{Key, Row}); }

size_t TSortedList::TextCount() const {
  size_t n = FTexts.size();
  for (const TTextRows& r : FTextRows) n += size_t(r.Last - r.First) + 1;
  return n;
}

int TSortedList::TextRow(size_t Index) const {
  if (Index < FTexts.size()) return FTexts[Index].Row;
  Index -= FTexts.size();
  for (const TTextRows& r : FTextRows) {
    const size_t count = size_t(r.Last - r.First) + 1;
    if (Index < count) return r.First + int(Index);
    Index -= count;
  }
  return 0;
}

QString TSortedList::TextAt(size_t Index) const {
  if (Index < FTexts.size()) return FTexts[Index].Key;
  Index -= FTexts.size();
  for (const TTextRows& r : FTextRows) {
    const size_t count = size_t(r.Last - r.First) + 1;
    if (Index < count) return r.TextOf(r.First + int(Index));
    Index -= count;
  }
  return QString();
}

int TSortedList::Count() const {
  switch (KeyKind) {
    case skText:
      return static_cast<int>(TextCount());
    case skNumber:
    case skDateTime:
      return static_cast<int>(FNumbers.size());
  }
  return 0;
}

void TSortedList::Sort() {
  const int sign = FDirection == sdDescending ? -1 : 1;
  if (KeyKind == skText) {
    // One key per item, made from the case-folded text, so that each comparison is a plain byte
    // comparison instead of a fresh collation of both texts. The texts are read and keyed in the
    // parts they are sorted in, on threads, each part with a collator of its own.
    const size_t n = TextCount();
    const QLocale locale;
    std::vector<int32_t> rows(n);
    if (locale.language() == QLocale::C) {
      std::vector<std::vector<char>> blocks(std::max(SheetThreadCount(qint64(n)), 1u));
      auto less = [sign](const TByteKey& a, const TByteKey& b) {
        const int c = CompareByteKeys(a, b);
        if (c != 0) return sign * c < 0;
        return a.Row < b.Row;
      };
      SortInParts<TByteKey>(
          n,
          [&](size_t p, size_t from, size_t to, TByteKey* out) {
            std::vector<char>& block = blocks[p];
            block.reserve((to - from) * 8);
            QString folded;
            std::string key;
            for (size_t i = from; i < to; ++i) {
              MakeByteKey(TextAt(i), folded, key);
              uint64_t head = 0;
              const size_t inHead = std::min<size_t>(key.size(), 8);
              for (size_t k = 0; k < inHead; ++k) head |= uint64_t(uint8_t(key[k])) << (56 - 8 * k);
              out[i] = TByteKey{head, block.size(), uint32_t(key.size() - inHead), TextRow(i)};
              block.insert(block.end(), key.begin() + ptrdiff_t(inHead), key.end());
            }
            const auto base = reinterpret_cast<uintptr_t>(block.data());
            for (size_t i = from; i < to; ++i) out[i].Tail += base;
          },
          less, [&](const TByteKey* sorted) {
            for (size_t i = 0; i < n; ++i) rows[i] = sorted[i].Row;
          });
    } else {
      // Each item is sorted as its key's address and its row side by side, so a comparison
      // reaches the key in one step and a tie needs no further look-up.
      struct TKeyed {
        const QCollatorSortKey* Key;
        int32_t Row;
      };
      std::vector<std::vector<QCollatorSortKey>> partKeys(std::max(SheetThreadCount(qint64(n)), 1u));
      auto less = [sign](const TKeyed& a, const TKeyed& b) {
        const int c = a.Key->compare(*b.Key);
        if (c != 0) return sign * c < 0;
        return a.Row < b.Row;
      };
      SortInParts<TKeyed>(
          n,
          [&](size_t p, size_t from, size_t to, TKeyed* out) {
            QCollator collator{locale};
            collator.setCaseSensitivity(Qt::CaseInsensitive);
            std::vector<QCollatorSortKey>& own = partKeys[p];
            own.reserve(to - from);
            QString folded;
            for (size_t i = from; i < to; ++i) {
              FoldInto(TextAt(i), folded);
              own.push_back(collator.sortKey(folded));
            }
            for (size_t i = from; i < to; ++i) out[i] = TKeyed{&own[i - from], TextRow(i)};
          },
          less, [&](const TKeyed* sorted) {
            for (size_t i = 0; i < n; ++i) rows[i] = sorted[i].Row;
          });
      // The keys freed in the parts they were made in, on threads.
      RunParts(partKeys.size(), partKeys.size() > 1, [&](size_t p) { std::vector<QCollatorSortKey>().swap(partKeys[p]); });
    }
    FSortedRows.swap(rows);
    FTextsSorted = true;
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
      if (size_t(Index) >= TextCount()) return 0;
      return FTextsSorted ? FSortedRows[size_t(Index)] : TextRow(size_t(Index));
    case skNumber:
    case skDateTime:
      return Index < static_cast<int>(FNumbers.size()) ? FNumbers[Index].Row : 0;
  }
  return 0;
}
