#include "components/SortedList.h"

#include <unicode/ucol.h>

#include <QHash>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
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

// A text's key is a string of bytes without NUL, and keys compare as C strings do: in the C
// locale the UTF-8 bytes of the case-folded text (cut at its first NUL), elsewhere the collator's
// sort key. Each is sorted as its first eight bytes (a number that orders as they do) and the rest
// in one block of its part, so that most comparisons end in the item itself.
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

// The collator QCollator makes for a locale with letter case ignored, opened as it opens it, so
// that its sort keys, plain bytes, order texts as QCollator::compare does.
class TCollationKeys {
 public:
  explicit TCollationKeys(const QLocale& Locale) {
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray name = Locale.bcp47Name().replace('-', '_').toLatin1();
    m_collator = ucol_open(name.constData(), &status);
    if (U_FAILURE(status)) {
      m_collator = nullptr;
      return;
    }
    ucol_setAttribute(m_collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(m_collator, UCOL_STRENGTH, UCOL_SECONDARY, &status);
    ucol_setAttribute(m_collator, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
    ucol_setAttribute(m_collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    if (U_FAILURE(status)) {
      ucol_close(m_collator);
      m_collator = nullptr;
    }
  }
  ~TCollationKeys() {
    if (m_collator) ucol_close(m_collator);
  }
  TCollationKeys(const TCollationKeys&) = delete;
  TCollationKeys& operator=(const TCollationKeys&) = delete;
  bool Usable() const { return m_collator != nullptr; }
  // A collator of a thread's own; null when none could be made.
  UCollator* Clone() const {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* c = ucol_clone(m_collator, &status);
    if (U_FAILURE(status)) {
      if (c) ucol_close(c);
      return nullptr;
    }
    return c;
  }

 private:
  UCollator* m_collator = nullptr;
};

// Keys of one part's texts, one after the other, in buffers the part reuses: the collator's for
// the case-folded text when Collation is given, else the C locale's bytes.
class TKeyMaker {
 public:
  explicit TKeyMaker(const TCollationKeys* Collation) {
    if (Collation) {
      m_collator = Collation->Clone();
      if (!m_collator) throw std::bad_alloc();
    }
  }
  ~TKeyMaker() {
    if (m_collator) ucol_close(m_collator);
  }
  TKeyMaker(const TKeyMaker&) = delete;
  TKeyMaker& operator=(const TKeyMaker&) = delete;

  std::string_view Key(const QString& Text) {
    if (!m_collator) {
      MakeByteKey(Text, m_folded, m_key);
      return m_key;
    }
    FoldInto(Text, m_folded);
    const auto* chars = reinterpret_cast<const UChar*>(m_folded.constData());
    const auto length = int32_t(m_folded.size());
    if (m_key.size() < 64) m_key.resize(64);
    int32_t size = ucol_getSortKey(m_collator, chars, length, reinterpret_cast<uint8_t*>(m_key.data()),
                                   int32_t(m_key.size()));
    if (size > int32_t(m_key.size())) {
      m_key.resize(size_t(size));
      size = ucol_getSortKey(m_collator, chars, length, reinterpret_cast<uint8_t*>(m_key.data()), size);
    }
    // The size counts the closing NUL; no other byte of a key is 0.
    return std::string_view(m_key.data(), size_t(std::max(size - 1, 0)));
  }

 private:
  UCollator* m_collator = nullptr;
  QString m_folded;
  std::string m_key;
};

// Bytes laid one after the other in blocks that never move, each a scratch room of 4 MB or more:
// fresh pages of the heap, and a vector's copies as it grows, would cost more than the sort.
class TArena {
 public:
  const char* Put(const void* Data, size_t Size) {
    if (m_left < Size) {
      const size_t bytes = std::max(Size, kBlockBytes);
      m_blocks.push_back(std::make_unique<TScratchRoom<char>>(bytes));
      m_at = m_blocks.back()->data();
      m_left = bytes;
    }
    char* const p = m_at;
    if (Size != 0) std::memcpy(p, Data, Size);
    m_at += Size;
    m_left -= Size;
    return p;
  }

 private:
  static constexpr size_t kBlockBytes = size_t(4) << 20;
  std::vector<std::unique_ptr<TScratchRoom<char>>> m_blocks;
  char* m_at = nullptr;
  size_t m_left = 0;
};

// The keys of one part's items, each different text of the part keyed once, while it is fresh:
// Id[i] is the index in Keys of item From + i's key. Texts are told apart by a table of their
// hashes (open addressing; a slot holds the hash's high half and the text's index plus one,
// and the table doubles at half full), equal hashes by the texts themselves.
class TPartKeys {
 public:
  TPartKeys(size_t From, size_t To)
      : m_from(From), m_count(To - From), m_keys(m_count), m_ids(m_count), m_texts(m_count) {}

  template <class FTextOf>
  void Make(FTextOf&& TextOf, TKeyMaker& Maker) {
    std::vector<uint64_t> table(256, 0);
    size_t mask = table.size() - 1;
    TByteKey* const keys = m_keys.data();
    TText* const texts = m_texts.data();
    const size_t count = m_count;
    for (size_t i = 0; i < count; ++i) {
      const QString text = TextOf(m_from + i);
      const size_t h = qHash(text, 0);
      const uint64_t tag = uint64_t(uint32_t(h >> 32)) << 32;
      size_t at = h & mask;
      for (;; at = (at + 1) & mask) {
        const uint64_t slot = table[at];
        if (slot == 0) break;
        if ((slot & ~uint64_t(0xFFFFFFFF)) == tag && texts[uint32_t(slot) - 1].View() == text) break;
      }
      if (table[at] != 0) {
        m_ids.data()[i] = uint32_t(table[at]) - 1;
        continue;
      }
      const auto k = uint32_t(m_size++);
      m_ids.data()[i] = k;
      table[at] = tag | (uint64_t(k) + 1);
      const std::string_view key = Maker.Key(text);
      uint64_t head = 0;
      const size_t inHead = std::min<size_t>(key.size(), 8);
      for (size_t b = 0; b < inHead; ++b) head |= uint64_t(uint8_t(key[b])) << (56 - 8 * b);
      const size_t tail = key.size() - inHead;
      keys[k] = TByteKey{head, reinterpret_cast<uintptr_t>(m_bytes.Put(key.data() + inHead, tail)), uint32_t(tail),
                         int32_t(k)};
      texts[k] = TText{reinterpret_cast<const QChar*>(m_bytes.Put(text.constData(), size_t(text.size()) * sizeof(QChar))),
                       text.size(), h};
      if ((k + 1) * 2 > table.size()) {
        std::vector<uint64_t>(table.size() * 2, 0).swap(table);
        mask = table.size() - 1;
        for (size_t j = 0; j <= k; ++j) {
          size_t to = texts[j].Hash & mask;
          while (table[to] != 0) to = (to + 1) & mask;
          table[to] = (uint64_t(uint32_t(texts[j].Hash >> 32)) << 32) | (uint64_t(j) + 1);
        }
      }
    }
  }

  size_t Count() const { return m_size; }
  const TByteKey& Key(size_t K) const { return m_keys.data()[K]; }
  uint32_t Id(size_t Item) const { return m_ids.data()[Item - m_from]; }

 private:
  struct TText {
    const QChar* Chars;
    qsizetype Length;
    size_t Hash;
    QStringView View() const { return QStringView(Chars, Length); }
  };
  size_t m_from;
  size_t m_count;     // items
  size_t m_size = 0;  // keys made
  TScratchRoom<TByteKey> m_keys;
  TScratchRoom<uint32_t> m_ids;
  TScratchRoom<TText> m_texts;
  TArena m_bytes;  // the keys' bytes past their heads, and the texts
};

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
    SortTexts();
  } else if (KeyKind == skNumber || KeyKind == skDateTime) {
    std::sort(FNumbers.begin(), FNumbers.end(), [sign](const TNumItem& a, const TNumItem& b) {
      const int c = CompareValues(a.Key, b.Key);
      if (c != 0) return sign * c < 0;
      return a.Row < b.Row;
    });
  }
}

void TSortedList::SortTexts() {
  // Each different text is keyed once and the keys are ranked; the rows then go in the order of
  // their texts' ranks, a counting sort that keeps equal ones in row order. A column of a few
  // names repeated over many cases makes a few keys only. The texts are read and keyed in parts
  // on threads, each part keying its own different texts (a text met in several parts is keyed
  // in each, and its keys rank alike).
  const size_t n = TextCount();
  const unsigned threads = std::max(SheetThreadCount(qint64(n)), 1u);
  const QLocale locale;
  std::unique_ptr<TCollationKeys> collation;
  if (locale.language() != QLocale::C) {
    collation = std::make_unique<TCollationKeys>(locale);
    if (!collation->Usable()) collation.reset();
  }
  const size_t per = (n + threads - 1) / threads;
  const size_t parts = per ? (n + per - 1) / per : 0;
  std::vector<std::unique_ptr<TPartKeys>> partKeys(parts);
  RunParts(parts, parts > 1, [&](size_t p) {
    TKeyMaker maker(collation.get());
    partKeys[p] = std::make_unique<TPartKeys>(p * per, std::min(n, (p + 1) * per));
    partKeys[p]->Make([this](size_t i) { return TextAt(i); }, maker);
  });
  // Part p's keys are keys base[p] on.
  std::vector<size_t> base(parts + 1, 0);
  for (size_t p = 0; p < parts; ++p) base[p + 1] = base[p] + partKeys[p]->Count();
  const size_t keyCount = base[parts];
  // The rank of each key: equal keys share one.
  std::vector<uint32_t> rank(keyCount);
  uint32_t ranks = 0;
  SortInParts<TByteKey>(
      keyCount,
      [&](size_t, size_t from, size_t to, TByteKey* out) {
        size_t p = size_t(std::upper_bound(base.begin(), base.end(), from) - base.begin()) - 1;
        for (size_t k = from; k < to; ++k) {
          while (k >= base[p + 1]) ++p;
          out[k] = partKeys[p]->Key(k - base[p]);
          out[k].Row = int32_t(k);
        }
      },
      [](const TByteKey& a, const TByteKey& b) {
        const int c = CompareByteKeys(a, b);
        return c != 0 ? c < 0 : a.Row < b.Row;
      },
      [&](const TByteKey* sorted) {
        for (size_t k = 0; k < keyCount; ++k) {
          if (k > 0 && CompareByteKeys(sorted[k - 1], sorted[k]) != 0) ++ranks;
          rank[size_t(sorted[k].Row)] = ranks;
        }
        if (keyCount > 0) ++ranks;
      });
  auto rankOf = [&](size_t i) {
    const size_t p = i / per;
    return rank[base[p] + partKeys[p]->Id(i)];
  };
  // The items in row order (as AddTextRows gives them, and most AddText callers).
  std::vector<uint32_t> byRow;
  bool inRowOrder = true;
  for (size_t i = 1; i < n && inRowOrder; ++i) inRowOrder = TextRow(i - 1) <= TextRow(i);
  if (!inRowOrder) {
    byRow.resize(n);
    for (size_t i = 0; i < n; ++i) byRow[i] = uint32_t(i);
    std::stable_sort(byRow.begin(), byRow.end(), [this](uint32_t a, uint32_t b) { return TextRow(a) < TextRow(b); });
  }
  // Counting sort by rank (reversed going down): items of one rank keep their row order.
  const bool down = FDirection == sdDescending;
  std::vector<uint32_t> start(size_t(ranks) + 1, 0);
  for (size_t i = 0; i < n; ++i) {
    const uint32_t r = rankOf(i);
    ++start[(down ? ranks - 1 - r : r) + 1];
  }
  for (size_t r = 1; r <= ranks; ++r) start[r] += start[r - 1];
  std::vector<int32_t> rows(n);
  for (size_t k = 0; k < n; ++k) {
    const size_t i = inRowOrder ? k : byRow[k];
    const uint32_t r = rankOf(i);
    rows[start[down ? ranks - 1 - r : r]++] = TextRow(i);
  }
  FSortedRows.swap(rows);
  FTextsSorted = true;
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
