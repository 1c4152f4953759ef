#include "platform/TextCodec.h"

#include <QFile>
#include <QSaveFile>

namespace {
const char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

int ByteOf(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == c) return 0x80 + i;
  return -1;
}
}  // namespace

QString DecodeWin1252(const QByteArray& Bytes) {
  QString s;
  s.resize(Bytes.size());
  QChar* out = s.data();
  for (qsizetype i = 0; i < Bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(Bytes[i]);
    out[i] = QChar(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char16_t(b));
  }
  return s;
}

QByteArray EncodeWin1252(const QString& Text) {
  QByteArray b;
  b.resize(Text.size());
  char* out = b.data();
  for (qsizetype i = 0; i < Text.size(); ++i) {
    const int v = ByteOf(Text[i].unicode());
    out[i] = static_cast<char>(v < 0 ? '?' : v);
  }
  return b;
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
  const QChar* p = Text.constData();
  const qsizetype n = Text.size();
  qsizetype start = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = p[i].unicode();
    if (c == u'\r' || c == u'\n') {
      lines.append(QString(p + start, i - start));
      if (c == u'\r' && i + 1 < n && p[i + 1] == u'\n') ++i;
      start = i + 1;
    }
  }
  if (start < n) lines.append(QString(p + start, n - start));
  return lines;
}

QString JoinLines(const QStringList& Lines) {
  qsizetype total = 0;
  for (const QString& l : Lines) total += l.size() + 2;
  QString s;
  s.reserve(total);
  for (const QString& l : Lines) {
    s += l;
    s += QLatin1String("\r\n");
  }
  return s;
}

bool ReadTextLines(const QString& FileName, QStringList& Lines, QString* Error, qint64 MaxBytes) {
  QFile f(FileName);
  if (!f.open(QIODevice::ReadOnly)) {
    if (Error) *Error = f.errorString();
    return false;
  }
  if (f.size() > MaxBytes) {
    if (Error) *Error = QStringLiteral("File is too large.");
    return false;
  }
  const QByteArray bytes = f.readAll();
  if (f.error() != QFileDevice::NoError) {
    if (Error) *Error = f.errorString();
    return false;
  }
  Lines = SplitLines(DecodeWin1252(bytes));
  return true;
}

bool WriteFileAtomic(const QString& FileName, const QByteArray& Bytes, QString* Error) {
  QSaveFile f(FileName);
  if (!f.open(QIODevice::WriteOnly) || f.write(Bytes) != Bytes.size() || !f.commit()) {
    if (Error) *Error = f.errorString();
    f.cancelWriting();
    return false;
  }
  return true;
}

bool WriteTextLines(const QString& FileName, const QStringList& Lines, QString* Error) {
  return WriteFileAtomic(FileName, EncodeWin1252(JoinLines(Lines)), Error);
}
