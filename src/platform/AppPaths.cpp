/*
 * Resolves the settings file's path once and keeps it in g_settingsFileName, so later changes of
 * the current folder do not move it. ResolveWritableFile prefers the file in the given folder;
 * otherwise it uses a per-user folder under the generic config location, seeded from an existing
 * local copy.
 */
#include "platform/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "platform/TextCodec.h"

namespace {
QString g_settingsFileName;
}

QString UserDataFolder() {
  QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (base.isEmpty()) base = QDir::homePath();
  return QDir(base).filePath(QStringLiteral("Dezavu"));
}

bool IsFolderWritable(const QString& Folder) {
  // Qt replaces the XXXXXX with a unique name, and the probe file is removed when probe goes out
  // of scope.
  QTemporaryFile probe(QDir(Folder).filePath(QStringLiteral("dezavu-probe-XXXXXX")));
  return probe.open();
}

QString ResolveWritableFile(const QString& Folder, const QString& Name, const QString& UserFolder,
                            bool FolderWritable) {
  const QString local = QDir(Folder).absoluteFilePath(Name);
  const QFileInfo info(local);
  // Example: a writable folder holding a read-only dezavu.ini falls through to the per-user file.
  if (FolderWritable && (!info.exists() || info.isWritable())) return local;
  // The per-user file is taken only where it exists or can be made: otherwise the file here is
  // still the one read (and written in place when it can be).
  const QString user = QDir(UserFolder).absoluteFilePath(Name);
  if (QFileInfo(user).isFile()) return user;
  // When the per-user folder cannot be made, the local path is kept.
  if (!QDir().mkpath(UserFolder)) return local;
  if (info.isFile()) {
    QByteArray bytes;
    if (!ReadFileBytes(local, bytes) || !WriteFileAtomic(user, bytes)) return local;
  } else if (!IsFolderWritable(UserFolder)) {
    return local;
  }
  return user;
}

void InitSettingsFileName() {
  const QString folder = QDir::currentPath();
  g_settingsFileName =
      ResolveWritableFile(folder, QStringLiteral("dezavu.ini"), UserDataFolder(), IsFolderWritable(folder));
}

QString SettingsFileName() {
  if (g_settingsFileName.isEmpty()) InitSettingsFileName();
  return g_settingsFileName;
}

QString WithSeparator(const QString& Folder) {
  if (Folder.isEmpty() || Folder.endsWith(QLatin1Char('/')) || Folder.endsWith(QLatin1Char('\\'))) return Folder;
  return Folder + QLatin1Char('/');
}
