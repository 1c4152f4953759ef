/*
 * Stores texts by slot in one malloc'd block, each slot's 64-bit entry packing the characters'
 * byte offset, a 23-bit length and a wide flag. Put and PutFrom go through Place, which calls
 * MakeRoom to grow or repack the block before any state changes, then writes the optional length
 * prefix with WriteHead and the characters. Drop and replacements only add to m_unused, and Repack
 * compacts the live texts when that count outweighs the used bytes. Reserve and EndReserve bracket
 * a series of stores through m_promised, and Extend, PlaceAfter and PutAt let threads fill runs of
 * new slots without allocating.
 */
#include "components/TextPool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/TextCodec.h"

namespace {
// The byte a character takes in the pool, -1 when the code page lacks it.
inline int PoolByte(char16_t C) { return C < 0x80 || (C >= 0xA0 && C <= 0xFF) ? int(C) : Win1252Byte(QChar(C)); }

// True for an empty text as well; a false result makes the text wide, two bytes a character.
bool FitsCodePage(QStringView Text) {
  for (const QChar c : Text)
    if (PoolByte(c.unicode()) < 0) return false;
  return true;
}
}  // namespace

TTextPool::~TTextPool() { std::free(m_block); }

void TTextPool::swap(TTextPool& Other) noexcept {
  m_entries.swap(Other.m_entries);
  m_free.swap(Other.m_free);
  std::swap(m_block, Other.m_block);
  std::swap(m_size, Other.m_size);
  std::swap(m_capacity, Other.m_capacity);
  std::swap(m_unused, Other.m_unused);
  // The atomic padding count cannot go through std::swap: exchange hands this pool's count to
  // Other and returns Other's old one.
  m_padding = Other.m_padding.exchange(m_padding);
  std::swap(m_promised, Other.m_promised);
}

TTextPool::TPlace TTextPool::PlaceOf(uint64_t Entry) const {
  // Offset in the top 40 bits, length in bits 1 to 23, wide in bit 0; for example a narrow
  // five-character text at byte 16 is 16 << 24 | 5 << 1.
  TPlace p{size_t(Entry >> kOffsetShift), size_t((Entry >> 1) & kLongText), (Entry & 1) != 0};
  // A saturated length field means the true length sits in the eight bytes just before the
  // characters, where WriteHead put it.
  if (p.Length == kLongText) {
    uint64_t n = 0;
    std::memcpy(&n, m_block + p.At - 8, 8);
    p.Length = size_t(n);
  }
  return p;
}

size_t TTextPool::FootprintOf(uint64_t Entry) const {
  const TPlace p = PlaceOf(Entry);
  return Footprint(p.Length, p.Wide);
}

QString TTextPool::Text(uint32_t Slot) const {
  // Slot 0 and a freed slot (entry 0) both read as the empty text; Slot must not exceed the entry
  // count, which is not checked.
  if (!Slot || !m_entries[Slot - 1]) return QString();
  const TPlace p = PlaceOf(m_entries[Slot - 1]);
  const char* chars = m_block + p.At;
  // Wide characters are UTF-16 units stored at an even byte, so they read back directly as QChar.
  if (p.Wide) return QString(reinterpret_cast<const QChar*>(chars), qsizetype(p.Length));
  return DecodeWin1252(chars, qsizetype(p.Length));
}

void TTextPool::AppendText(QString& Out, uint32_t Slot) const {
  if (!Slot || !m_entries[Slot - 1]) return;
  const TPlace p = PlaceOf(m_entries[Slot - 1]);
  const char* chars = m_block + p.At;
  if (p.Wide) {
    Out.append(reinterpret_cast<const QChar*>(chars), qsizetype(p.Length));
  } else {
    // Latin-1 but for the bytes 0x80 to 0x9F, which are few: the bulk goes by Qt's own conversion.
    const qsizetype at = Out.size();
    Out.append(QLatin1StringView(chars, qsizetype(p.Length)));
    const auto* b = reinterpret_cast<const unsigned char*>(chars);
    // (b & 0xE0) == 0x80 picks exactly 0x80 to 0x9F, e.g. 0x93 & 0xE0 is 0x80; each byte became
    // one QChar, so byte i sits at at + i.
    for (size_t i = 0; i < p.Length; ++i)
      if ((b[i] & 0xE0) == 0x80) DecodeWin1252To(chars + i, 1, Out.data() + at + qsizetype(i));
  }
}

void TTextPool::Put(uint32_t& Slot, QStringView AText) {
  if (AText.isEmpty()) {
    Drop(Slot);
    return;
  }
  const bool wide = !FitsCodePage(AText);
  const size_t length = size_t(AText.size());
  // Place takes the room first and may throw with the pool unchanged; WriteChars after it cannot
  // fail.
  WriteChars(Place(Slot, length, wide), AText, wide);
}

void TTextPool::WriteChars(char* Out, QStringView AText, bool Wide) {
  const size_t length = size_t(AText.size());
  if (Wide) {
    std::memcpy(Out, AText.data(), length * 2);
  } else {
    // PoolByte is never negative here, since the text passed FitsCodePage.
    for (size_t i = 0; i < length; ++i) Out[i] = static_cast<char>(PoolByte(AText[qsizetype(i)].unicode()));
  }
}

uint64_t TTextPool::WriteHead(size_t& At, size_t Length, bool Wide) {
  // From kLongText (8,388,607) characters on, the length goes in an eight-byte prefix and At moves
  // past it, so the entry's offset points at the characters.
  if (Length >= kLongText) {
    const uint64_t n = Length;
    std::memcpy(m_block + At, &n, 8);
    At += 8;
  }
  // The length field saturates at kLongText; e.g. 10,000,000 characters store kLongText and leave
  // the true count to the prefix.
  return uint64_t(At) << kOffsetShift | std::min<uint64_t>(Length, kLongText) << 1 | (Wide ? 1 : 0);
}

void TTextPool::PutFrom(uint32_t& Slot, const TTextPool& From, uint32_t FromSlot) {
  if (!FromSlot || !From.m_entries[FromSlot - 1]) {
    Drop(Slot);
    return;
  }
  // Read before the place is taken: taking it may pack this pool, not From.
  const TPlace p = From.PlaceOf(From.m_entries[FromSlot - 1]);
  // The bytes are copied as they are, with no re-encoding, since both pools share one format.
  char* out = Place(Slot, p.Length, p.Wide);
  std::memcpy(out, From.m_block + p.At, p.Length * (p.Wide ? 2 : 1));
}

bool TTextPool::Equals(uint32_t Slot, QStringView AText) const {
  // A free or empty slot equals only an empty text.
  if (!Slot || !m_entries[Slot - 1]) return AText.isEmpty();
  const TPlace p = PlaceOf(m_entries[Slot - 1]);
  if (p.Length != size_t(AText.size())) return false;
  const char* chars = m_block + p.At;
  if (p.Wide) return std::memcmp(chars, AText.data(), p.Length * 2) == 0;
  for (size_t i = 0; i < p.Length; ++i)
    if (PoolByte(AText[qsizetype(i)].unicode()) != int(static_cast<unsigned char>(chars[i]))) return false;
  return true;
}

char* TTextPool::Place(uint32_t& Slot, size_t Length, bool Wide) {
  // A wide text starts at an even byte, as its characters must.
  const size_t bytes = Footprint(Length, Wide) + (Wide ? 1 : 0);
  const uint64_t old = Slot ? m_entries[Slot - 1] : 0;
  // Slots are 32-bit, so no new slot can be handed out past UINT32_MAX entries.
  if (!Slot && m_free.empty() && m_entries.size() >= UINT32_MAX) throw std::bad_alloc();
  // The entry vector grows here, before the block changes, so the push_back below cannot throw
  // once room is taken.
  if (!Slot && m_free.empty() && m_entries.size() == m_entries.capacity())
    m_entries.reserve(std::max<size_t>(16, m_entries.size() + m_entries.size() / 2));
  // Passing the old footprint and Slot lets a packing leave the replaced text out.
  const bool packed = MakeRoom(bytes, old ? FootprintOf(old) : 0, Slot);
  // Nothing below can fail.
  size_t at = m_size;
  // Every padding byte is counted, so footprints, unused bytes and padding still add up to m_size.
  if (Wide && (at & 1)) {
    ++at;
    ++m_padding;
  }
  const uint64_t entry = WriteHead(at, Length, Wide);
  m_size = at + Length * (Wide ? 2 : 1);
  if (Slot) {
    // A packing left the replaced text behind.
    if (old && !packed) m_unused += FootprintOf(old);
  } else if (!m_free.empty()) {
    Slot = m_free.back();
    m_free.pop_back();
  } else {
    m_entries.push_back(0);
    // Slots are one-based, so the new slot number is the new entry count.
    Slot = static_cast<uint32_t>(m_entries.size());
  }
  m_entries[Slot - 1] = entry;
  return m_block + at;
}

void TTextPool::Drop(uint32_t& Slot) {
  if (!Slot) return;
  // The pool empties with the last text, so a cleared sheet keeps none of its room; a reservation
  // keeps it for the stores it was made for.
  if (m_free.size() + 1 == m_entries.size() && !m_promised) {
    Clear();
  } else {
    // This push_back is the one step that can throw, unless ReserveDrops made room.
    m_free.push_back(Slot);
    if (m_entries[Slot - 1]) m_unused += FootprintOf(m_entries[Slot - 1]);
    m_entries[Slot - 1] = 0;
  }
  Slot = 0;
}

void TTextPool::Reserve(size_t More, size_t Chars) {
  m_entries.reserve(m_entries.size() + More);
  // A text too long for an entry's length takes eight bytes more.
  const size_t bytes = Chars + 8 * (Chars / kLongText);
  // Compared as a difference so the sum cannot overflow.
  if (bytes > kLimit - UsedBytes()) throw std::bad_alloc();
  if (ShouldPack(bytes, 0))
    Repack(UsedBytes() + bytes, 0);
  else if (m_capacity - m_size < bytes)
    Realloc(m_size + bytes);
  // MakeRoom takes the stores' bytes from this amount while it lasts.
  m_promised = bytes;
}

void TTextPool::EndReserve() noexcept {
  m_promised = 0;
  // No live texts left: everything is released.
  if (m_free.size() == m_entries.size()) {
    Clear();
    return;
  }
  // Within what a store grows the block to; a smaller block a system short of memory may still refuse.
  const size_t keep = m_size + m_size / 2 + 64;
  if (m_capacity <= keep) return;
  // A failed shrink leaves the old block as it was, so nothing throws.
  if (char* block = static_cast<char*>(std::realloc(m_block, keep))) {
    m_block = block;
    m_capacity = keep;
  }
}

void TTextPool::Clear() noexcept {
  // Swapping with empty vectors gives their memory back, which clear() alone would not.
  std::vector<uint64_t>().swap(m_entries);
  std::vector<uint32_t>().swap(m_free);
  std::free(m_block);
  m_block = nullptr;
  m_size = m_capacity = m_unused = m_padding = m_promised = 0;
}

bool TTextPool::ShouldPack(size_t Bytes, size_t Replaced) const {
  // Packing pays once the unused bytes outweigh the used: it copies the used ones only.
  const size_t unused = m_unused + Replaced;
  // For example a size of 10,000 with 6,000 unused and 100 to store: 6,000 > 4,000 + 100, so it
  // packs.
  return unused >= 4096 && unused > m_size - unused + Bytes;
}

bool TTextPool::MakeRoom(size_t Bytes, size_t Replaced, uint32_t Slot) {
  // Within the promise and the room: no packing and no growth.
  if (Bytes <= m_promised && m_capacity - m_size >= Bytes) {
    m_promised -= Bytes;
    return false;
  }
  // A store beyond what was promised ends the reservation.
  m_promised = 0;
  // The replaced text is left out of the used bytes, since this store drops it.
  const size_t used = m_size - m_unused - Replaced;
  if (Bytes > kLimit - used) throw std::bad_alloc();
  if (ShouldPack(Bytes, Replaced)) {
    const size_t need = used + Bytes;
    // The new block is half again what the live texts need, capped at the reachable offsets; true
    // tells Place not to count the old text as unused.
    Repack(std::min(need + need / 2, kLimit), Slot);
    return true;
  }
  if (m_capacity - m_size >= Bytes) return false;
  if (Bytes > kLimit - m_size) throw std::bad_alloc();
  // Grows to at least the bytes needed, else by half plus 64.
  Realloc(std::min(std::max(m_size + Bytes, m_capacity + m_capacity / 2 + 64), kLimit));
  return false;
}

void TTextPool::Realloc(size_t Capacity) {
  // On failure realloc keeps the old block, so the pool stays as it was.
  char* block = static_cast<char*>(std::realloc(m_block, Capacity));
  if (!block) throw std::bad_alloc();
  m_block = block;
  m_capacity = Capacity;
}

// The texts in use but Skip's copied into a new block, in slot order, their entries set to their
// new places; Skip's entry is left for its caller to set.
void TTextPool::Repack(size_t Capacity, uint32_t Skip) {
  // At least one byte, so malloc is never asked for zero.
  char* block = static_cast<char*>(std::malloc(std::max<size_t>(Capacity, 1)));
  if (!block) throw std::bad_alloc();
  size_t at = 0, padding = 0;
  for (size_t i = 0; i < m_entries.size(); ++i) {
    uint64_t& e = m_entries[i];
    // Free entries and Skip's text are not copied; Skip's entry keeps its old offset until Place
    // sets it.
    if (!e || i + 1 == Skip) continue;
    const TPlace p = PlaceOf(e);
    // Alignment is worked out anew for the new layout, and the padding is recounted from zero.
    if (p.Wide && (at & 1)) {
      ++at;
      ++padding;
    }
    const size_t prefix = p.Length >= kLongText ? 8 : 0;
    const size_t chars = p.Length * (p.Wide ? 2 : 1);
    std::memcpy(block + at, m_block + p.At - prefix, prefix + chars);
    at += prefix;
    // Keeps the low 24 bits (length and wide flag) and puts in the new offset.
    e = uint64_t(at) << kOffsetShift | (e & ((uint64_t(1) << kOffsetShift) - 1));
    at += chars;
  }
  std::free(m_block);
  m_block = block;
  m_size = at;
  m_capacity = Capacity;
  // Only live texts were copied, so nothing is unused.
  m_unused = 0;
  m_padding = padding;
}

QString TTextPool::CheckInvariants() const {
  if (m_size > m_capacity) return QStringLiteral("size %1 beyond the block's %2").arg(m_size).arg(m_capacity);
  if (m_capacity && !m_block) return QStringLiteral("no block for its capacity");
  std::vector<std::pair<size_t, size_t>> spans;
  size_t footprints = 0, empty = 0;
  for (size_t i = 0; i < m_entries.size(); ++i) {
    const uint64_t e = m_entries[i];
    if (!e) {
      ++empty;
      continue;
    }
    const size_t at = size_t(e >> kOffsetShift);
    const bool wide = e & 1, longText = ((e >> 1) & kLongText) == kLongText;
    // A long text needs its eight-byte prefix inside the block.
    if (at > m_size || (longText && at < 8)) return QStringLiteral("slot %1 outside the block").arg(i + 1);
    const TPlace p = PlaceOf(e);
    if (longText && p.Length < kLongText) return QStringLiteral("slot %1: a long text of %2").arg(i + 1).arg(p.Length);
    if (wide && (at & 1)) return QStringLiteral("slot %1: a wide text at an odd byte").arg(i + 1);
    const size_t from = at - (longText ? 8 : 0);
    // Divides rather than multiplies, so a corrupt length cannot overflow.
    if (p.Length > (m_size - at) / (wide ? 2 : 1)) return QStringLiteral("slot %1 runs past the size").arg(i + 1);
    spans.emplace_back(from, at + p.Length * (wide ? 2 : 1));
    footprints += Footprint(p.Length, wide);
  }
  std::sort(spans.begin(), spans.end());
  // After sorting by start, texts overlap when one starts before the previous one ends.
  for (size_t k = 1; k < spans.size(); ++k)
    if (spans[k].first < spans[k - 1].second)
      return QStringLiteral("texts overlap at byte %1").arg(spans[k].first);
  if (footprints + m_unused + m_padding != m_size)
    return QStringLiteral("footprints %1 + unused %2 + padding %3 != size %4")
        .arg(footprints)
        .arg(m_unused)
        .arg(m_padding.load())
        .arg(m_size);
  if (empty != m_free.size()) return QStringLiteral("%1 free slots, %2 empty entries").arg(m_free.size()).arg(empty);
  std::vector<bool> seen(m_entries.size());
  // Each free slot must be in range, empty and listed once.
  for (const uint32_t f : m_free) {
    if (!f || f > m_entries.size() || m_entries[f - 1] || seen[f - 1])
      return QStringLiteral("free slot %1 in use or twice").arg(f);
    seen[f - 1] = true;
  }
  return {};
}

// ---- runs filled side by side ----

size_t TTextPool::PlaceAfter(size_t At, QStringView AText) {
  const bool wide = !FitsCodePage(AText);
  // A wide text at an odd byte first skips one; e.g. three wide characters at byte 7 end at 7 + 1
  // + 6 = 14.
  return At + (wide ? At & 1 : 0) + Footprint(size_t(AText.size()), wide);
}

TTextPool::TRun TTextPool::Extend(size_t Count, size_t Bytes) {
  // Checked before any change, so a throw leaves the pool as it was.
  if (Count > UINT32_MAX - m_entries.size() || Bytes > kLimit - m_size) throw std::bad_alloc();
  // Grows to exactly the bytes asked for, with no margin.
  if (m_capacity - m_size < Bytes) Realloc(m_size + Bytes);
  const TRun run{uint32_t(m_entries.size() + 1), m_size};
  m_entries.resize(m_entries.size() + Count);  // may throw: the block's room alone is harmless
  // The new entries stay 0 and the bytes unwritten until PutAt fills them.
  m_size += Bytes;
  return run;
}

uint32_t TTextPool::PutAt(TRun& Run, QStringView AText) {
  const bool wide = !FitsCodePage(AText);
  const size_t length = size_t(AText.size());
  size_t at = Run.At;
  if (wide && (at & 1)) {
    ++at;
    ++m_padding;  // runs fill side by side: the count is shared
  }
  const uint64_t entry = WriteHead(at, length, wide);
  // Writes straight into the room Extend took; nothing is allocated here.
  WriteChars(m_block + at, AText, wide);
  // The run moves on to its next slot and, below, to the byte after this text.
  const uint32_t slot = Run.Slot++;
  m_entries[slot - 1] = entry;
  Run.At = at + length * (wide ? 2 : 1);
  return slot;
}
