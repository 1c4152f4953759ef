#include "common/TestEnv.h"

#include <QDir>
#include <QFile>

namespace testenv {
QString g_workDir;

QString WorkDir() { return g_workDir; }

QString Fixture(const QString& name) {
#ifdef DEZAVU_FIXTURES
  return QDir(QStringLiteral(DEZAVU_FIXTURES)).filePath(name);
#else
  return name;
#endif
}

QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
}  // namespace testenv
