#include "common/TestEnv.h"

#include <QDir>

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
}  // namespace testenv
