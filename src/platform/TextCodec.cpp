#include "platform/TextCodec.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/LineScan.h"
#include "platform/MemoryInfo.h"

namespace {
const char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Files are read and written in pieces of this size: a large file never needs a second copy of
// itself in memory, bytes or text, besides its lines.
constexpr qsizetype kChunkBytes = 64 * 1024;

int ByteOf(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == c) return 0x80 + i;
  return -1;
}

// Only the bytes 0x80 to 0x9F differ from Latin-1: the bulk goes through Qt's Latin-1 conversion
// and the few such bytes are put right afterwards.
QString Decode(const char* Bytes, qsizetype Size) {
  QString s = QString::fromLatin1(Bytes, Size);
  const auto* b = reinterpret_cast<const unsigned char*>(Bytes);
  bool high = false;
  for (qsizetype i = 0; i < Size; ++i) high |= (b[i] & 0xE0) == 0x80;
  if (high) {
    QChar* out = s.data();
    for (qsizetype i = 0; i < Size; ++i)
      if ((b[i] & 0xE0) == 0x80) out[i] = QChar(kHigh[b[i] - 0x80]);
  }
  return s;
}

// Encodes Size characters to Out, which has room for them.
void Encode(const QChar* Text, qsizetype Size, char* Out) {
  for (qsizetype i = 0; i < Size; ++i) {
    const char16_t c = Text[i].unicode();
    if (c < 0x80) {
      Out[i] = static_cast<char>(c);
    } else {
      const int v = ByteOf(c);
      Out[i] = static_cast<char>(v < 0 ? '?' : v);
    }
  }
}

}  // namespace

QString DecodeWin1252(const QByteArray& Bytes) { return Decode(Bytes.constData(), Bytes.size()); }
QString DecodeWin1252(const char* Bytes, qsizetype Size) { return Decode(Bytes, Size); }

qsizetype Utf8BomSize(const char* Bytes, qsizetype Size) {
  return Size >= 3 && Bytes[0] == '\xEF' && Bytes[1] == '\xBB' && Bytes[2] == '\xBF' ? 3 : 0;
}

void DecodeWin1252To(const char* Bytes, qsizetype Size, QChar* Out) {
  const auto* b = reinterpret_cast<const unsigned char*>(Bytes);
  for (qsizetype i = 0; i < Size; ++i) Out[i] = (b[i] & 0xE0) == 0x80 ? QChar(kHigh[b[i] - 0x80]) : QChar(b[i]);
}

int Win1252Byte(QChar C) { return ByteOf(C.unicode()); }

QByteArray EncodeWin1252(const QString& Text) {
  QByteArray b(Text.size(), Qt::Uninitialized);
  Encode(Text.constData(), Text.size(), b.data());
  return b;
}

void AppendWin1252(QByteArray& Out, QStringView Text) {
  const qsizetype at = Out.size();
  Out.resize(at + Text.size());
  Encode(Text.data(), Text.size(), Out.data() + at);
}

bool IsWin1252(const QString& Text) {
  for (const QChar c : Text)
    if (ByteOf(c.unicode()) < 0) return false;
  return true;
}

QString KeepWin1252(const QString& Text) {
  return IsWin1252(Text) ? Text : DecodeWin1252(EncodeWin1252(Text));
}

QStringList SplitLines(const QString& Text) {
  QStringList lines;
  ScanLines(Text.constData(), Text.constData() + Text.size(),
            [&](const QChar* From, const QChar* End) { lines.append(QString(From, End - From)); });
  return lines;
}

bool ReadTextLines(const QString& FileName, QStringList& Lines, QString* Error, qint64 MaxBytes) {
  auto fail = [Error](const QString& Message) {
    if (Error) *Error = Message;
    return false;
  };
  const QString tooLarge = QStringLiteral("File is too large.");
  QFile f(FileName);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return fail(f.errorString());
  if (f.size() > MaxBytes) return fail(tooLarge);

  // The text takes two bytes a character and every line a string of its own: refuse, before the
  // memory is gone, a file whose lines will not fit.
  const qint64 room = AvailableMemoryBytes();
  auto noRoom = [&](qint64 Need) {
    return fail(QStringLiteral("Not enough memory to read the file: its text needs about ") + MegabytesText(Need) +
                QStringLiteral(", and ") + MegabytesText(room) + QStringLiteral(" are free."));
  };
  if (2 * f.size() > room) return noRoom(2 * f.size());
  constexpr qint64 kLineCost = 64;  // a line's string and its place in the list, besides its characters

  try {
    // The bytes are split into lines as they come, each line decoded straight into its own string.
    QStringList lines;
    std::vector<char> buf(kChunkBytes);
    qsizetype have = 0;  // bytes in buf, from the start of a line not yet taken
    qint64 total = 0;
    qint64 held = 0;  // what the lines take so far
    bool bomChecked = false;
    for (;;) {
      if (have == qsizetype(buf.size())) {  // a line longer than the buffer
        // Both buffers for a moment, then the line as text, which may run to the end of the file.
        const qint64 line = std::max<qint64>(f.size() - total + have, 2 * qint64(buf.size()));
        const qint64 need = held + 3 * qint64(buf.size()) + 2 * line;
        if (need > room) return noRoom(need);
        buf.resize(buf.size() * 2);
      }
      const qint64 n = f.read(buf.data() + have, qint64(buf.size()) - have);
      if (n < 0) return fail(f.errorString());
      total += n;
      // A device without a size (a pipe) is held to the same limit.
      if (total > MaxBytes) return fail(tooLarge);
      const bool end = n == 0;
      have += qsizetype(n);
      const char* p = buf.data();
      const char* const stop = p + have;
      if (!bomChecked) {
        if (have < 3 && !end) continue;  // not enough yet to tell a mark
        bomChecked = true;
        p += Utf8BomSize(p, have);
      }
      for (;;) {
        const char* e = FindLineBreak(p, stop);
        if (e == stop) break;
        if (!end && CRWaitsForLF(e, stop)) break;
        lines.append(Decode(p, e - p));
        held += 2 * (e - p) + kLineCost;
        p = SkipLineBreak(e, stop);
      }
      if (end) {
        if (p < stop) lines.append(Decode(p, stop - p));
        break;
      }
      // What the whole file will take at the rate seen so far.
      if (held > room / 2 && total > 0 && held / double(total) * double(f.size()) > double(room))
        return noRoom(qint64(held / double(total) * double(f.size())));
      have = stop - p;
      std::memmove(buf.data(), p, size_t(have));
    }
    Lines = std::move(lines);
    return true;
  } catch (const std::bad_alloc&) {
    return noRoom(2 * f.size());
  }
}

EReadFailed EReadFailed::Changed() { return EReadFailed(QStringLiteral("The file changed while it was read.")); }

qint64 TMemoryBytes::ReadAt(qint64 Pos, char* To, qint64 Max) const {
  const qint64 n = std::clamp<qint64>(FBytes.size() - Pos, 0, std::max<qint64>(Max, 0));
  if (n > 0) std::memcpy(To, FBytes.constData() + Pos, size_t(n));
  return n;
}

namespace {

// A regular file, read with pread: threads reading different places share no file position. The
// size is the one it had when opened; a file that ends sooner has changed under the reader.
class TFileBytes final : public TByteSource {
 public:
  TFileBytes(std::unique_ptr<QFile> AFile, qint64 ASize) : FFile(std::move(AFile)), FSize(ASize) {}
  qint64 Size() const override { return FSize; }
  qint64 ReadAt(qint64 Pos, char* To, qint64 Max) const override {
    const qint64 want = std::clamp<qint64>(FSize - Pos, 0, std::max<qint64>(Max, 0));
    qint64 have = 0;
    while (have < want) {
      const ssize_t n = pread(FFile->handle(), To + have, size_t(want - have), off_t(Pos + have));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw EReadFailed(QString::fromLocal8Bit(std::strerror(errno)));
      if (n == 0) throw EReadFailed::Changed();
      have += n;
    }
    return have;
  }

 private:
  std::unique_ptr<QFile> FFile;
  qint64 FSize;
};

// The rest of an open file, as ReadFileBytes reads it.
bool ReadRest(QFile& f, QByteArray& Bytes, QString* Error, qint64 MaxBytes) {
  auto fail = [Error](const QString& Message) {
    if (Error) *Error = Message;
    return false;
  };
  const qint64 size = f.size();
  if (size > MaxBytes) return fail(QStringLiteral("File is too large."));
  const qint64 room = AvailableMemoryBytes();
  if (size > room)
    return fail(QStringLiteral("Not enough memory to read the file: it needs about ") + MegabytesText(size) +
                QStringLiteral(", and ") + MegabytesText(room) + QStringLiteral(" are free."));
  try {
    // The size told up front is only a hint (a pipe has none, a file may grow): read to the end,
    // in a buffer of its own once the hint is reached, so that a file of the size told is read
    // into exactly its own size.
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    qsizetype have = 0;
    std::vector<char> more(kChunkBytes);
    for (;;) {
      const bool inPlace = have < bytes.size();
      char* to = inPlace ? bytes.data() + have : more.data();
      const qint64 n = f.read(to, inPlace ? bytes.size() - have : qint64(more.size()));
      if (n < 0) return fail(f.errorString());
      if (n == 0) break;
      if (!inPlace) {
        if (qint64(have) + n > MaxBytes) return fail(QStringLiteral("File is too large."));
        bytes.append(more.data(), qsizetype(n));
      }
      have += qsizetype(n);
    }
    bytes.truncate(have);
    Bytes = std::move(bytes);
    return true;
  } catch (const std::bad_alloc&) {
    return fail(QStringLiteral("Not enough memory to read the file."));
  }
}

}  // namespace

bool ReadFileBytes(const QString& FileName, QByteArray& Bytes, QString* Error, qint64 MaxBytes) {
  QFile f(FileName);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
    if (Error) *Error = f.errorString();
    return false;
  }
  return ReadRest(f, Bytes, Error, MaxBytes);
}

std::unique_ptr<TByteSource> OpenFileBytes(const QString& FileName, QString* Error) {
  auto f = std::make_unique<QFile>(FileName);
  if (!f->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
    if (Error) *Error = f->errorString();
    return nullptr;
  }
  struct stat st {};
  if (f->handle() >= 0 && fstat(f->handle(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
    return std::make_unique<TFileBytes>(std::move(f), qint64(st.st_size));
  // Read from this opening: a pipe's writer would lose its reader if it were opened again.
  QByteArray bytes;
  if (!ReadRest(*f, bytes, Error, qint64(1) << 31)) return nullptr;
  return std::make_unique<TMemoryBytes>(std::move(bytes));
}

bool WriteTextLines(const QString& FileName, const QStringList& Lines, QString* Error, bool Backup) {
  return WriteFileWith(FileName, [&Lines](TWriteSink& Sink) {
    // The lines are encoded piece by piece into one buffer, written as it fills and at the end.
    std::vector<char> buf(kChunkBytes);
    qsizetype used = 0;
    for (const QString& line : Lines) {
      const qsizetype need = line.size() + 2;
      if (used + need > qsizetype(buf.size())) {
        if (!Sink.Put(buf.data(), used)) return false;
        used = 0;
        if (need > qsizetype(buf.size())) buf.resize(size_t(need));
      }
      Encode(line.constData(), line.size(), buf.data() + used);
      used += line.size();
      buf[size_t(used++)] = '\r';
      buf[size_t(used++)] = '\n';
    }
    return Sink.Put(buf.data(), used);
  }, Error, Backup);
}
