#include "components/TextPool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/TextCodec.h"

namespace {
// The byte a character takes in the pool, -1 when the code page lacks it.
inline int PoolByte(char16_t C) { return C < 0x80 || (C >= 0xA0 && C <= 0xFF) ? int(C) : Win1252Byte(QChar(C)); }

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
}

TTextPool::TPlace TTextPool::PlaceOf(uint64_t Entry) const {
  TPlace p{size_t(Entry >> kOffsetShift), size_t((Entry >> 1) & kLongText), (Entry & 1) != 0};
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
  if (!Slot || !m_entries[Slot - 1]) return QString();
  const TPlace p = PlaceOf(m_entries[Slot - 1]);
  const char* chars = m_block + p.At;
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
  // A wide text starts at an even byte, as its characters must.
  const size_t bytes = Footprint(length, wide) + (wide ? 1 : 0);
  if (!Slot && m_free.empty() && m_entries.size() >= UINT32_MAX) throw std::bad_alloc();
  if (!Slot && m_free.empty() && m_entries.size() == m_entries.capacity())
    m_entries.reserve(std::max<size_t>(16, m_entries.size() + m_entries.size() / 2));
  MakeRoom(bytes);
  // Nothing below can fail.
  size_t at = m_size;
  if (wide) at += at & 1;
  if (length >= kLongText) {
    const uint64_t n = length;
    std::memcpy(m_block + at, &n, 8);
    at += 8;
  }
  if (wide) {
    std::memcpy(m_block + at, AText.data(), length * 2);
  } else {
    char* out = m_block + at;
    for (size_t i = 0; i < length; ++i) out[i] = static_cast<char>(PoolByte(AText[qsizetype(i)].unicode()));
  }
  m_size = at + length * (wide ? 2 : 1);
  const uint64_t entry = uint64_t(at) << kOffsetShift | std::min<uint64_t>(length, kLongText) << 1 | (wide ? 1 : 0);
  if (Slot) {
    if (m_entries[Slot - 1]) m_unused += FootprintOf(m_entries[Slot - 1]);
  } else if (!m_free.empty()) {
    Slot = m_free.back();
    m_free.pop_back();
  } else {
    m_entries.push_back(0);
    Slot = static_cast<uint32_t>(m_entries.size());
  }
  m_entries[Slot - 1] = entry;
}

void TTextPool::Drop(uint32_t& Slot) {
  if (!Slot) return;
  // The pool empties with the last text, so a cleared sheet keeps none of its room.
  if (m_free.size() + 1 == m_entries.size()) {
    Clear();
  } else {
    m_free.push_back(Slot);
    if (m_entries[Slot - 1]) m_unused += FootprintOf(m_entries[Slot - 1]);
    m_entries[Slot - 1] = 0;
  }
  Slot = 0;
}

void TTextPool::Reserve(size_t More, size_t Chars) {
  m_entries.reserve(m_entries.size() + More);
  if (m_capacity - m_size >= Chars) return;
  if (Chars > (size_t(1) << (64 - kOffsetShift)) - m_size) throw std::bad_alloc();
  char* block = static_cast<char*>(std::realloc(m_block, m_size + Chars));
  if (!block) throw std::bad_alloc();
  m_block = block;
  m_capacity = m_size + Chars;
}

void TTextPool::Clear() noexcept {
  std::vector<uint64_t>().swap(m_entries);
  std::vector<uint32_t>().swap(m_free);
  std::free(m_block);
  m_block = nullptr;
  m_size = m_capacity = m_unused = 0;
}

void TTextPool::MakeRoom(size_t Bytes) {
  constexpr size_t kLimit = size_t(1) << (64 - kOffsetShift);
  const size_t used = m_size - m_unused;
  if (Bytes > kLimit - used) throw std::bad_alloc();
  // Packing pays once the unused bytes outweigh the used: it copies the used ones only.
  if (m_unused > used && m_unused >= 4096) {
    const size_t need = used + Bytes;
    Repack(std::min(need + need / 2, kLimit));
    return;
  }
  if (m_capacity - m_size >= Bytes) return;
  if (Bytes > kLimit - m_size) throw std::bad_alloc();
  const size_t capacity = std::min(std::max(m_size + Bytes, m_capacity + m_capacity / 2 + 64), kLimit);
  char* block = static_cast<char*>(std::realloc(m_block, capacity));
  if (!block) throw std::bad_alloc();
  m_block = block;
  m_capacity = capacity;
}

// The texts in use copied into a new block, in slot order, their entries set to their new places.
void TTextPool::Repack(size_t Capacity) {
  char* block = static_cast<char*>(std::malloc(std::max<size_t>(Capacity, 1)));
  if (!block) throw std::bad_alloc();
  size_t at = 0;
  for (uint64_t& e : m_entries) {
    if (!e) continue;
    const TPlace p = PlaceOf(e);
    if (p.Wide) at += at & 1;
    const size_t prefix = p.Length >= kLongText ? 8 : 0;
    const size_t chars = p.Length * (p.Wide ? 2 : 1);
    std::memcpy(block + at, m_block + p.At - prefix, prefix + chars);
    at += prefix;
    e = uint64_t(at) << kOffsetShift | (e & ((uint64_t(1) << kOffsetShift) - 1));
    at += chars;
  }
  std::free(m_block);
  m_block = block;
  m_size = at;
  m_capacity = Capacity;
  m_unused = 0;
}

// ---- runs filled side by side ----

size_t TTextPool::PlaceAfter(size_t At, QStringView AText) {
  const bool wide = !FitsCodePage(AText);
  return At + (wide ? At & 1 : 0) + Footprint(size_t(AText.size()), wide);
}

TTextPool::TRun TTextPool::Extend(size_t Count, size_t Bytes) {
  constexpr size_t kLimit = size_t(1) << (64 - kOffsetShift);
  if (Count > UINT32_MAX - m_entries.size() || Bytes > kLimit - m_size) throw std::bad_alloc();
  if (m_capacity - m_size < Bytes) {
    char* block = static_cast<char*>(std::realloc(m_block, m_size + Bytes));
    if (!block) throw std::bad_alloc();
    m_block = block;
    m_capacity = m_size + Bytes;
  }
  const TRun run{uint32_t(m_entries.size() + 1), m_size};
  m_entries.resize(m_entries.size() + Count);  // may throw: the block's room alone is harmless
  m_size += Bytes;
  return run;
}

uint32_t TTextPool::PutAt(TRun& Run, QStringView AText) {
  const bool wide = !FitsCodePage(AText);
  const size_t length = size_t(AText.size());
  size_t at = Run.At + (wide ? Run.At & 1 : 0);
  if (length >= kLongText) {
    const uint64_t n = length;
    std::memcpy(m_block + at, &n, 8);
    at += 8;
  }
  if (wide) {
    std::memcpy(m_block + at, AText.data(), length * 2);
  } else {
    char* out = m_block + at;
    for (size_t i = 0; i < length; ++i) out[i] = static_cast<char>(PoolByte(AText[qsizetype(i)].unicode()));
  }
  const uint32_t slot = Run.Slot++;
  m_entries[slot - 1] = uint64_t(at) << kOffsetShift | std::min<uint64_t>(length, kLongText) << 1 | (wide ? 1 : 0);
  Run.At = at + length * (wide ? 2 : 1);
  return slot;
}
