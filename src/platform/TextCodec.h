#pragma once
// Windows-1252 text and line files: the program reads CR LF, LF or CR and writes CR LF. All 256
// bytes round-trip (the five bytes 1252 leaves undefined map to the C1 controls of the same code).
#include <QByteArray>
#include <QString>
#include <QStringList>

constexpr char16_t TagMarker = 0x00BB;  // "»", byte 0xBB on disk

QString DecodeWin1252(const QByteArray& Bytes);
// Characters outside the code page become "?".
QByteArray EncodeWin1252(const QString& Text);
// True when every character of Text has a byte in the code page.
bool IsWin1252(const QString& Text);
// Text as a 1252 file keeps it: every character outside the code page becomes "?". Texts take this
// form where they enter the program's 8-bit data, so that what is shown is what will be saved.
QString KeepWin1252(const QString& Text);

// Splits text at CR LF, LF or CR; a final line break adds no empty line.
QStringList SplitLines(const QString& Text);
// Joins lines, each followed by CR LF.
QString JoinLines(const QStringList& Lines);

// Reads a whole 1252 text file as lines. False (and Error set) when it cannot be read or is larger
// than MaxBytes.
bool ReadTextLines(const QString& FileName, QStringList& Lines, QString* Error = nullptr,
                   qint64 MaxBytes = qint64(1) << 31);
// Writes lines with CR LF through a temporary file in the same folder renamed over the target, so a
// failed write never leaves a half file behind.
bool WriteTextLines(const QString& FileName, const QStringList& Lines, QString* Error = nullptr);
// The same for raw bytes.
bool WriteFileAtomic(const QString& FileName, const QByteArray& Bytes, QString* Error = nullptr);
