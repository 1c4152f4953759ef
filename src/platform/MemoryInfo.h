#pragma once
// How much more memory the process may still take, so that work whose size is known beforehand
// (reading a file, building a sheet) can be refused with a reason instead of failing halfway.
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <cstddef>
#include <new>

// The bytes this process can still allocate: the least of the room left under its address-space
// limit, the memory and swap the system has available and the room its memory control group
// leaves. A platform that does not tell gives a
// value that limits nothing.
qint64 AvailableMemoryBytes();
// The address space this process has mapped now, in bytes; 0 where the platform does not tell.
qint64 AddressSpaceInUse();

// Whether this build runs under AddressSanitizer: its heap lives in address space reserved up
// front, so an address-space limit never makes an allocation fail there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool UnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool UnderAddressSanitizer = true;
#else
constexpr bool UnderAddressSanitizer = false;
#endif
#else
constexpr bool UnderAddressSanitizer = false;
#endif

// Bytes as whole megabytes for messages ("12 MB"), at least 1 MB for anything above zero.
QString MegabytesText(qint64 Bytes);

// A block of Bytes zero bytes that no pass has to write: a large one comes straight from the
// system, its pages made (and zeroed) when first touched, by whichever thread touches them, and
// in huge pages where the system has them, which makes touching them far cheaper. Null when the
// memory is not there. Free it with FreeZeroed and the same size.
void* AllocateZeroed(size_t Bytes);
void FreeZeroed(void* Block, size_t Bytes);
// Such a block of Bytes made NewBytes long (no shorter), its bytes kept and the ones added zero;
// a large one keeps its pages, which need not be made again. Null, the block as it was, when the
// memory is not there.
void* ReallocateZeroed(void* Block, size_t Bytes, size_t NewBytes);
// Makes a block of AllocateZeroed all zero again; a large one gives its pages back instead of
// writing them.
void ZeroAgain(void* Block, size_t Bytes);

// Room for Count items of T for a pass's scratch array. A large one (4 MB on) is a block of AllocateZeroed:
// in huge pages, its fresh pages cost a first pass far less; a small one comes from the heap,
// which gives a later pass the same pages again. std::bad_alloc when the memory is not there.
// Nothing is constructed there: items put there are destroyed by whoever put them.
template <class T>
class TScratchRoom {
 public:
  explicit TScratchRoom(size_t Count)
      : m_bytes(Count * sizeof(T)),
        m_data(static_cast<T*>(Large() ? AllocateZeroed(m_bytes) : ::operator new(m_bytes))) {
    if (!m_data) throw std::bad_alloc();
  }
  ~TScratchRoom() {
    if (Large())
      FreeZeroed(m_data, m_bytes);
    else
      ::operator delete(m_data);
  }
  TScratchRoom(const TScratchRoom&) = delete;
  TScratchRoom& operator=(const TScratchRoom&) = delete;
  T* data() const { return m_data; }

 private:
  bool Large() const { return m_bytes >= (size_t(4) << 20); }
  size_t m_bytes;
  T* m_data;
};

// The room a store that grows a few items at a time takes when Need items no longer fit in Room:
// an eighth more at least, so that items added one by one are each copied a bounded number of
// times however many come, while a large store keeps little of its room unused. Every store that
// grows so takes its room by this rule.
constexpr size_t GrownRoom(size_t Room, size_t Need) {
  return Need <= Room ? Room : std::max(Need, Room + std::max<size_t>(Room / 8, 1));
}
// Room in v for Need items, by GrownRoom; std::bad_alloc, v as it was, when it is not there.
template <class V>
void ReserveGrown(V& v, size_t Need) {
  if (Need > v.capacity()) v.reserve(GrownRoom(v.capacity(), Need));
}
