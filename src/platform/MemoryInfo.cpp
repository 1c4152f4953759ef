#include "platform/MemoryInfo.h"

#include <QFile>
#include <algorithm>
#include <limits>

#ifdef Q_OS_LINUX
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
#endif

}  // namespace

qint64 AvailableMemoryBytes() {
  qint64 room = kUnlimited;
#ifdef Q_OS_LINUX
  rlimit lim{};
  if (getrlimit(RLIMIT_AS, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY)
    room = std::min(room, std::max<qint64>(0, qint64(lim.rlim_cur) - AddressSpaceInUse()));
  QFile info(QStringLiteral("/proc/meminfo"));
  if (info.open(QIODevice::ReadOnly)) {
    const QByteArray text = info.readAll();
    const qint64 avail = MemInfoValue(text, "MemAvailable");
    const qint64 swap = MemInfoValue(text, "SwapFree");
    if (avail >= 0) room = std::min(room, avail + std::max<qint64>(0, swap));
  }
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
