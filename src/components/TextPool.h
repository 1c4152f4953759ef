#pragma once
#include <QString>
#include <QStringView>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

// Texts by slot (1 on; 0 is the empty text), a slot fixed for as long as its text lives. The
// characters lie in one block, each text's after the last one stored, a byte a character when the
// text is all Windows-1252, else two; a slot's entry tells where, in eight bytes. A replaced or
// dropped text leaves its bytes unused until the block is packed anew: when a store would leave
// more of it unused than used (and 4 KB at least). So after every store outside a reservation the
// unused bytes are at most the used ones or under 4 KB, and the block, grown by half when full, at
// most three times the used bytes and 8 KB. Every operation that changes the pool takes what it
// needs first, so that one short of memory throws std::bad_alloc with the pool as it was.
// Wide texts stay although the sheet keeps its texts to the code page: a store gives back any text
// it was given, as every TGridCells does.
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
  // The same with the text From holds in FromSlot, its bytes copied as they are (From is another pool).
  void PutFrom(uint32_t& Slot, const TTextPool& From, uint32_t FromSlot);
  // Whether Slot holds AText, without making a string of it.
  bool Equals(uint32_t Slot, QStringView AText) const;
  // Slot freed and set to 0 (nothing for 0). It may throw only when no room for a free slot was
  // reserved by ReserveDrops.
  void Drop(uint32_t& Slot);
  void ReserveDrops(size_t Count) { m_free.reserve(m_free.size() + Count); }
  // Room for More texts of the code page, Chars characters in all: the stores that follow, up to
  // that much, take no memory and move no text (a load fills the pool without growing it step by
  // step, a paste takes its memory before it changes a cell). The room is packed first when most
  // of the block is unused.
  void Reserve(size_t More, size_t Chars);
  // Ends a reservation: the room left unused goes back when it is most of the block.
  void EndReserve() noexcept;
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
  // Empty when the pool is sound, else what is wrong: the entries lie inside the block and do not
  // overlap, a wide text starts at an even byte, the texts' footprints, the unused bytes and the
  // padding add up to the size, and every slot is used or free, once.
  QString CheckInvariants() const;

 private:
  // An entry: offset << 24 | length << 1 | wide. A text too long for the length's 23 bits has the
  // longest length, and its true length in the eight bytes before its characters.
  static constexpr uint64_t kLongText = (uint64_t(1) << 23) - 1;
  static constexpr int kOffsetShift = 24;
  static constexpr size_t kLimit = size_t(1) << (64 - kOffsetShift);  // the bytes an offset reaches
  struct TPlace {
    size_t At, Length;  // the characters' byte offset, their count
    bool Wide;
  };
  TPlace PlaceOf(uint64_t Entry) const;
  // Bytes an entry's text takes in the block, its length prefix included.
  static size_t Footprint(size_t Length, bool Wide) { return Length * (Wide ? 2 : 1) + (Length >= kLongText ? 8 : 0); }
  size_t FootprintOf(uint64_t Entry) const;
  // Room for Bytes more at the block's end, for a text that replaces one of Replaced bytes: packs
  // the block anew without that one when more of it would be unused than used, else grows it.
  // True when it packed.
  bool MakeRoom(size_t Bytes, size_t Replaced, uint32_t Slot);
  // Room for a text of Length characters in Slot (a free slot when 0), its entry set: where its
  // characters go.
  char* Place(uint32_t& Slot, size_t Length, bool Wide);
  // A text's length prefix written at At when it needs one (At moved past it); its entry.
  uint64_t WriteHead(size_t& At, size_t Length, bool Wide);
  static void WriteChars(char* Out, QStringView AText, bool Wide);
  bool ShouldPack(size_t Bytes, size_t Replaced) const;
  void Repack(size_t Capacity, uint32_t Skip);
  void Realloc(size_t Capacity);

  std::vector<uint64_t> m_entries;  // by slot - 1; 0 for a free slot or an empty text
  std::vector<uint32_t> m_free;     // slots no text uses
  char* m_block = nullptr;
  size_t m_size = 0, m_capacity = 0;
  size_t m_unused = 0;   // bytes of texts replaced or dropped
  std::atomic<size_t> m_padding = 0;  // bytes skipped so that wide texts start at even bytes
  size_t m_promised = 0; // room Reserve promised to the stores that follow
};
