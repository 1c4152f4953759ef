#pragma once
#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <vector>

// Texts by slot (1 on; 0 is the empty text), a slot fixed for as long as its text lives. The
// characters lie in one block, each text's after the last one stored, a byte a character when the
// text is all Windows-1252, else two; a slot's entry tells where, in eight bytes. A replaced or
// dropped text leaves its bytes unused until the block is packed anew: when a store finds more of
// it unused than used. Every operation that changes the pool takes what it needs first, so that
// one short of memory throws std::bad_alloc with the pool as it was.
class TTextPool {
 public:
  TTextPool() = default;
  ~TTextPool();
  TTextPool(const TTextPool&) = delete;
  TTextPool& operator=(const TTextPool&) = delete;
  void swap(TTextPool& Other) noexcept;

  QString Text(uint32_t Slot) const;
  void AppendText(QString& Out, uint32_t Slot) const;
  // Stores AText in Slot, taking a free slot when it is 0; an empty text drops it.
  void Put(uint32_t& Slot, QStringView AText);
  // Slot freed and set to 0 (nothing for 0). It may throw only when no room for a free slot was
  // reserved by ReserveDrops.
  void Drop(uint32_t& Slot);
  void ReserveDrops(size_t Count) { m_free.reserve(m_free.size() + Count); }
  // Room for More texts of Chars characters in all, so that a load that knows them stores them
  // without growing the pool step by step.
  void Reserve(size_t More, size_t Chars);
  void Clear() noexcept;

  // Many new texts stored from several threads at once, into runs laid out beforehand: a run is
  // the next slot and byte place it fills. PlaceAfter tells where a text put at byte At ends;
  // Extend adds Count slots and Bytes bytes after the pool's last at once (std::bad_alloc with
  // the pool as it was) and gives the run starting there; PutAt stores a text that is not empty at
  // the run's slot and place, which it moves on, and takes nothing. Runs that do not overlap are
  // filled side by side; every slot Extend added is filled before the pool is used otherwise.
  struct TRun {
    uint32_t Slot = 0;
    size_t At = 0;
  };
  static size_t PlaceAfter(size_t At, QStringView AText);
  TRun Extend(size_t Count, size_t Bytes);
  uint32_t PutAt(TRun& Run, QStringView AText);
  // The bytes the block takes, room and unused texts included, and the bytes of the texts in use.
  size_t BlockBytes() const { return m_capacity; }
  size_t UsedBytes() const { return m_size - m_unused; }

 private:
  // An entry: offset << 24 | length << 1 | wide. A text too long for the length's 23 bits has the
  // longest length, and its true length in the eight bytes before its characters.
  static constexpr uint64_t kLongText = (uint64_t(1) << 23) - 1;
  static constexpr int kOffsetShift = 24;
  struct TPlace {
    size_t At, Length;  // the characters' byte offset, their count
    bool Wide;
  };
  TPlace PlaceOf(uint64_t Entry) const;
  // Bytes an entry's text takes in the block, its length prefix included.
  static size_t Footprint(size_t Length, bool Wide) { return Length * (Wide ? 2 : 1) + (Length >= kLongText ? 8 : 0); }
  size_t FootprintOf(uint64_t Entry) const;
  // Room for Bytes more at the block's end: packs it anew when more than half of it is unused,
  // else grows it.
  void MakeRoom(size_t Bytes);
  void Repack(size_t Capacity);

  std::vector<uint64_t> m_entries;  // by slot - 1; 0 for a free slot or an empty text
  std::vector<uint32_t> m_free;     // slots no text uses
  char* m_block = nullptr;
  size_t m_size = 0, m_capacity = 0;
  size_t m_unused = 0;  // bytes of texts replaced or dropped
};
