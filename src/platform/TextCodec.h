#pragma once
// Windows-1252 text and line files: the program reads CR LF, LF or CR and writes CR LF. All 256
// bytes round-trip (the five bytes 1252 leaves undefined map to the C1 controls of the same code).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>

#include "platform/SafeWrite.h"

constexpr char16_t TagMarker = 0x00BB;  // "»", byte 0xBB on disk

QString DecodeWin1252(const QByteArray& Bytes);
QString DecodeWin1252(const char* Bytes, qsizetype Size);
// Decodes Size bytes into Out, which has room for as many characters.
void DecodeWin1252To(const char* Bytes, qsizetype Size, QChar* Out);
// The byte that stands for C in the code page; -1 for a character it lacks.
int Win1252Byte(QChar C);
// Characters outside the code page become "?".
QByteArray EncodeWin1252(const QString& Text);
// The same, appended to Out.
void AppendWin1252(QByteArray& Out, QStringView Text);
// True when every character of Text has a byte in the code page.
bool IsWin1252(const QString& Text);
// Text as a 1252 file keeps it: every character outside the code page becomes "?". Texts take this
// form where they enter the program's 8-bit data, so that what is shown is what will be saved.
QString KeepWin1252(const QString& Text);

// The size of the UTF-8 byte-order mark other programs put in front of a text, when Bytes start
// with one (3), else 0. The readers skip it: it is no character of the text.
qsizetype Utf8BomSize(const char* Bytes, qsizetype Size);

// Splits text at CR LF, LF or CR; a final line break adds no empty line.
QStringList SplitLines(const QString& Text);

// Reads a whole 1252 text file as lines (a byte-order mark at its start skipped). False (and Error set) when it cannot be read or is larger
// than MaxBytes.
bool ReadTextLines(const QString& FileName, QStringList& Lines, QString* Error = nullptr,
                   qint64 MaxBytes = qint64(1) << 31);
// Reads a whole file as its bytes. False (and Error set) when it cannot be read, is larger than
// MaxBytes or does not fit in the memory left.
bool ReadFileBytes(const QString& FileName, QByteArray& Bytes, QString* Error = nullptr,
                   qint64 MaxBytes = qint64(1) << 31);
// Reading a file's bytes failed after it was opened: an error of the device, or the file changed
// while it was read.
class EReadFailed : public std::exception {
 public:
  explicit EReadFailed(QString AReason) : FReason(std::move(AReason)) {}
  // The file ended sooner, or held other lines, than when it was first read.
  static EReadFailed Changed();
  const char* what() const noexcept override { return "the file could not be read"; }
  const QString& Reason() const { return FReason; }

 private:
  QString FReason;
};

// A file's bytes for readers that take them block by block, from any place, several threads at
// once.
class TByteSource {
 public:
  virtual ~TByteSource() = default;
  virtual qint64 Size() const = 0;
  // Reads the Max bytes from Pos on (fewer only where the size ends) into To, and tells how many;
  // throws EReadFailed when they cannot be read.
  virtual qint64 ReadAt(qint64 Pos, char* To, qint64 Max) const = 0;
};

// Bytes already in memory.
class TMemoryBytes final : public TByteSource {
 public:
  explicit TMemoryBytes(QByteArray ABytes) : FBytes(std::move(ABytes)) {}
  qint64 Size() const override { return FBytes.size(); }
  qint64 ReadAt(qint64 Pos, char* To, qint64 Max) const override;

 private:
  QByteArray FBytes;
};

// A file opened to be read by block. A regular file is read where it lies, so no copy of it is
// held in memory; anything else (a pipe, a file that tells no size) is read whole at once, as
// ReadFileBytes reads it. Null, with Error set, when it cannot be opened or read.
std::unique_ptr<TByteSource> OpenFileBytes(const QString& FileName, QString* Error = nullptr);

// Writes lines with CR LF, by the one way every file is written (see SafeWrite.h); with Backup the
// previous contents are kept under BackupFileName. A failed write leaves the file and its backup
// as they were, and Error holds the system's reason.
bool WriteTextLines(const QString& FileName, const QStringList& Lines, QString* Error = nullptr,
                    bool Backup = false);
