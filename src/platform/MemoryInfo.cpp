#include "platform/MemoryInfo.h"

#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

constexpr qint64 kUnlimited = std::numeric_limits<qint64>::max() / 4;

#ifdef Q_OS_LINUX
// A "Key:   1234 kB" value of /proc/meminfo in bytes, -1 when missing.
qint64 MemInfoValue(const QByteArray& Text, const char* Key) {
  const qsizetype at = Text.indexOf(Key);
  if (at < 0) return -1;
  qsizetype p = at + qsizetype(qstrlen(Key));
  while (p < Text.size() && (Text[p] == ' ' || Text[p] == ':')) ++p;
  qint64 kb = 0;
  bool any = false;
  while (p < Text.size() && Text[p] >= '0' && Text[p] <= '9') {
    kb = kb * 10 + (Text[p++] - '0');
    any = true;
  }
  return any ? kb * 1024 : -1;
}

// A number read from a control file, -1 when missing or not a number ("max").
qint64 FileNumber(const QString& Path) {
  QFile f(Path);
  if (!f.open(QIODevice::ReadOnly)) return -1;
  bool ok = false;
  const qint64 v = f.readLine().trimmed().toLongLong(&ok);
  return ok ? v : -1;
}

// What the memory control groups of this process still let it take (cgroup v2 or v1), -1 where
// none limits it: its own group's limit and every enclosing group's (a slice or a container above
// the process's own group) count, the least room wins. A container's limit is met long before the
// machine's memory is gone.
qint64 ControlGroupRoom() {
  QFile groups(QStringLiteral("/proc/self/cgroup"));
  if (!groups.open(QIODevice::ReadOnly)) return -1;
  qint64 room = -1;
  for (const QByteArray& line : groups.readAll().split('\n')) {
    const QList<QByteArray> f = line.split(':');
    if (f.size() < 3) continue;
    const bool v2 = f[0] == "0" && f[1].isEmpty();
    if (!v2 && !f[1].split(',').contains("memory")) continue;
    const QString base = v2 ? QStringLiteral("/sys/fs/cgroup") : QStringLiteral("/sys/fs/cgroup/memory");
    const QString limitFile = v2 ? QStringLiteral("/memory.max") : QStringLiteral("/memory.limit_in_bytes");
    const QString usageFile = v2 ? QStringLiteral("/memory.current") : QStringLiteral("/memory.usage_in_bytes");
    // The group's own folder and each one above it up to the mount's root (the namespace's root
    // group where the group's path is not seen from here).
    QString path = QString::fromLocal8Bit(f[2]);
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    for (;;) {
      const QString dir = base + path;
      const qint64 limit = FileNumber(dir + limitFile);
      qint64 used = FileNumber(dir + usageFile);
      if (limit >= 0 && used >= 0) {
        // The group's use counts the file cache, which the system gives back when asked.
        QFile stat(dir + QStringLiteral("/memory.stat"));
        if (stat.open(QIODevice::ReadOnly)) {
          const qint64 cache = MemInfoValue(stat.readAll(), v2 ? "\nfile " : "total_cache ");
          if (cache > 0) used = std::max<qint64>(0, used - cache / 1024);
        }
        if (limit < kUnlimited) room = room < 0 ? limit - used : std::min(room, limit - used);
      }
      if (path.isEmpty()) break;
      path.truncate(std::max<qsizetype>(path.lastIndexOf(QLatin1Char('/')), 0));
    }
  }
  return room < 0 ? -1 : std::max<qint64>(0, room);
}
#endif

}  // namespace

// Blocks from this size on are mapped on their own; under AddressSanitizer none is, so that the
// ordinary allocator's redzones catch a pass that runs over a block's end.
constexpr size_t kMappedBytes = UnderAddressSanitizer ? SIZE_MAX : size_t(1) << 20;

void* AllocateZeroed(size_t Bytes) {
#ifdef Q_OS_LINUX
  if (Bytes >= kMappedBytes) {
    void* p = mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
#ifdef MADV_HUGEPAGE
    madvise(p, Bytes, MADV_HUGEPAGE);  // only advice: without it the block still works
#endif
    return p;
  }
#endif
  return std::calloc(std::max<size_t>(Bytes, 1), 1);
}

void* ReallocateZeroed(void* Block, size_t Bytes, size_t NewBytes) {
  if (!Block) return AllocateZeroed(NewBytes);
  if (NewBytes <= Bytes) return Block;
#ifdef Q_OS_LINUX
  if (Bytes >= kMappedBytes) {
    // The pages held stay where they are; only the room added is new.
    void* p = mremap(Block, Bytes, NewBytes, MREMAP_MAYMOVE);
    if (p == MAP_FAILED) return nullptr;
#ifdef MADV_HUGEPAGE
    madvise(p, NewBytes, MADV_HUGEPAGE);
#endif
    return p;
  }
  if (NewBytes >= kMappedBytes) {
    void* p = AllocateZeroed(NewBytes);
    if (!p) return nullptr;
    std::memcpy(p, Block, Bytes);
    FreeZeroed(Block, Bytes);
    return p;
  }
#endif
  void* p = std::realloc(Block, NewBytes);
  if (!p) return nullptr;
  std::memset(static_cast<char*>(p) + Bytes, 0, NewBytes - Bytes);
  return p;
}

void FreeZeroed(void* Block, size_t Bytes) {
  if (!Block) return;
#ifdef Q_OS_LINUX
  if (Bytes >= kMappedBytes) {
    munmap(Block, Bytes);
    return;
  }
#endif
  std::free(Block);
}

void ZeroAgain(void* Block, size_t Bytes) {
  if (!Block) return;
#ifdef Q_OS_LINUX
  // A private anonymous mapping reads as zeros again once its pages are dropped.
  if (Bytes >= kMappedBytes && madvise(Block, Bytes, MADV_DONTNEED) == 0) return;
#endif
  std::memset(Block, 0, Bytes);
}

#ifdef Q_OS_LINUX
namespace {
// What the system and the control group can give, read again once it is a few milliseconds old:
// a load asks several times, and reading the files each time would cost a small load more than
// its work.
qint64 SystemRoom() {
  using Clock = std::chrono::steady_clock;
  static std::mutex lock;
  static Clock::time_point readAt;
  static qint64 room = -1;
  const std::lock_guard<std::mutex> hold(lock);
  const Clock::time_point now = Clock::now();
  if (room >= 0 && now - readAt < std::chrono::milliseconds(20)) return room;
  room = kUnlimited;
  QFile info(QStringLiteral("/proc/meminfo"));
  if (info.open(QIODevice::ReadOnly)) {
    const QByteArray text = info.readAll();
    const qint64 avail = MemInfoValue(text, "MemAvailable");
    const qint64 swap = MemInfoValue(text, "SwapFree");
    if (avail >= 0) room = std::min(room, avail + std::max<qint64>(0, swap));
  }
  if (const qint64 group = ControlGroupRoom(); group >= 0) room = std::min(room, group);
  readAt = now;
  return room;
}
}  // namespace
#endif

qint64 AvailableMemoryBytes() {
  qint64 room = kUnlimited;
#ifdef Q_OS_LINUX
  // The address-space limit is asked every time: a process may set it at any moment.
  rlimit lim{};
  if (getrlimit(RLIMIT_AS, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY)
    room = std::min(room, std::max<qint64>(0, qint64(lim.rlim_cur) - AddressSpaceInUse()));
  room = std::min(room, SystemRoom());
#endif
  return room;
}

qint64 AddressSpaceInUse() {
#ifdef Q_OS_LINUX
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (statm.open(QIODevice::ReadOnly)) return statm.readLine().split(' ').value(0).toLongLong() * sysconf(_SC_PAGESIZE);
#endif
  return 0;
}

QString MegabytesText(qint64 Bytes) {
  const qint64 mb = Bytes <= 0 ? 0 : std::max<qint64>(1, (Bytes + 512 * 1024) / (1024 * 1024));
  return QString::number(mb) + QStringLiteral(" MB");
}
