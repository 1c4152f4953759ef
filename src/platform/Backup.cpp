/*
 * Builds a backup name by putting '~' before the last dot of the file name, keeping the folder
 * part as given.
 */
#include "platform/Backup.h"

#include <QFileInfo>

QString BackupFileName(const QString& FileName) {
  const QFileInfo fi(FileName);
  const QString name = fi.fileName();
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  const QString base = dot < 0 ? name : name.left(dot);
  // With no dot, '~' is simply appended: notes gives notes~.
  const QString ext = dot < 0 ? QString() : name.mid(dot).toLower();
  const QString backup = base + QLatin1Char('~') + ext;
  const QString folder = FileName.left(FileName.size() - name.size());
  return folder + backup;
}
