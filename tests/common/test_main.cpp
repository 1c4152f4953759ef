// Shared main of the test programs: a headless QApplication in a private working folder and HOME,
// so that no test touches real settings or waits for a person.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/TestEnv.h"
#include "platform/AppPaths.h"
#include "platform/RecentFiles.h"
#include "platform/SafeWrite.h"

namespace testenv {
extern QString g_workDir;
}

namespace {
// Windows write their settings and the recent-files list when they change or are destroyed; each
// test starts without them, so that no test sees what an earlier one left.
class TFreshSettings : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    QFile::remove(SettingsFileName());
    QFile::remove(TRecentFiles::DefaultIniFileName());
  }
};
}  // namespace

int main(int argc, char** argv) {
  // As the program does at start-up: a write past a file-size limit fails with EFBIG.
  IgnoreFileSizeSignal();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir work;
  work.setAutoRemove(true);
  // What tests put in the temporary folder goes into this one, and so does the whole folder of a
  // child that runs a test again from its start: such a child ends with _Exit or is killed, which
  // removes nothing, and its leftovers go with this folder when the first process ends.
  const QString temp = work.filePath(QStringLiteral("tmp"));
  QDir().mkpath(temp);
  qputenv("TMPDIR", temp.toLocal8Bit());
  qputenv("HOME", work.path().toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", (work.path() + "/.config").toLocal8Bit());
  qputenv("XDG_RUNTIME_DIR", work.path().toLocal8Bit());
  QDir::setCurrent(work.path());
  testenv::g_workDir = work.path();
  TRecentFiles::SetDefaultFolder(work.path());
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new TFreshSettings);
  return RUN_ALL_TESTS();
}
