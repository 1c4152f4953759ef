#include "platform/Backup.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <unistd.h>

#include "platform/TextCodec.h"

QString BackupFileName(const QString& FileName) {
  const QFileInfo fi(FileName);
  const QString name = fi.fileName();
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  const QString base = dot < 0 ? name : name.left(dot);
  const QString ext = dot < 0 ? QString() : name.mid(dot).toLower();
  const QString backup = base + QLatin1Char('~') + ext;
  const QString folder = FileName.left(FileName.size() - name.size());
  return folder + backup;
}

bool BackupFile(const QString& FileName) {
  if (!QFileInfo(FileName).isFile()) return false;
  const QString backup = BackupFileName(FileName);
  // A second name for the same contents, put in the older backup's place in one step; where the
  // file system has no links, a copy through the program's safe writer.
  const QByteArray from = QFile::encodeName(FileName);
  const qsizetype slash = from.lastIndexOf('/');
  const QByteArray link = from.left(slash + 1) + ".dezavu-" +
                          QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".bak";
  if (::link(from.constData(), link.constData()) == 0) {
    if (::rename(link.constData(), QFile::encodeName(backup).constData()) == 0) return true;
    ::unlink(link.constData());
    return false;
  }
  QFile f(FileName);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = f.readAll();
  return f.error() == QFileDevice::NoError && WriteFileAtomic(backup, bytes);
}
