#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/TestEnv.h"
#include "platform/AppPaths.h"

namespace {

using testenv::ReadBytes;
using testenv::WriteBytes;

TEST(AppPaths, SettingsFileIsResolvedOnceFromTheStartFolder) {
  QTemporaryDir start, elsewhere;
  const QString before = QDir::currentPath();
  QDir::setCurrent(start.path());
  InitSettingsFileName();
  const QString name = SettingsFileName();
  EXPECT_EQ(name, QDir(start.path()).absoluteFilePath("dezavu.ini"));
  // A file dialog changing the current folder must not move the settings.
  QDir::setCurrent(elsewhere.path());
  EXPECT_EQ(SettingsFileName(), name);
  QDir::setCurrent(before);
}

TEST(AppPaths, UnwritableFolderFallsBackToTheUserFolderKeepingEarlierSettings) {
  QTemporaryDir program, user;
  const QString userFolder = QDir(user.path()).filePath("Dezavu");
  EXPECT_EQ(ResolveWritableFile(program.path(), "dezavu.ini", userFolder, true),
            QDir(program.path()).filePath("dezavu.ini"));

  // Nothing there yet: the user folder is made and used.
  EXPECT_EQ(ResolveWritableFile(program.path(), "dezavu.ini", userFolder, false),
            QDir(userFolder).filePath("dezavu.ini"));
  EXPECT_TRUE(QDir(userFolder).exists());

  // An existing read-only copy seeds the user's copy once; later runs keep the user's changes.
  EXPECT_TRUE(WriteBytes(QDir(program.path()).filePath("dezavu.ini"), "[Prefs]\r\nA=1\r\n"));
  const QString resolved = ResolveWritableFile(program.path(), "dezavu.ini", userFolder, false);
  EXPECT_EQ(ReadBytes(resolved), QByteArray("[Prefs]\r\nA=1\r\n"));
  EXPECT_TRUE(WriteBytes(resolved, "[Prefs]\r\nA=2\r\n"));
  ResolveWritableFile(program.path(), "dezavu.ini", userFolder, false);
  EXPECT_EQ(ReadBytes(resolved), QByteArray("[Prefs]\r\nA=2\r\n"));

  EXPECT_TRUE(IsFolderWritable(program.path()));
  EXPECT_FALSE(IsFolderWritable(QDir(program.path()).filePath("no/such/folder")));
}

// Mended: with a working folder that takes no new file and a per-user folder that cannot be made,
// the per-user name was taken all the same, so the settings file of the working folder was
// never read. The per-user folder here lies under a plain file, which nobody can make.
TEST(AppPaths, SettingsStayWhereTheyAreWhenNoUserFolderCanBeMade) {
  QTemporaryDir program, home;
  const QString blocker = QDir(home.path()).filePath("file");
  ASSERT_TRUE(WriteBytes(blocker, "x"));
  const QString userFolder = QDir(blocker).filePath("Dezavu");
  const QString local = QDir(program.path()).filePath("dezavu.ini");
  ASSERT_TRUE(WriteBytes(local, "[Prefs]\r\nA=1\r\n"));
  EXPECT_EQ(ResolveWritableFile(program.path(), "dezavu.ini", userFolder, false), local);
  // Nothing to read here either: still no name that cannot be made.
  EXPECT_EQ(ResolveWritableFile(program.path(), "other.INI", userFolder, false),
            QDir(program.path()).filePath("other.INI"));
}

}  // namespace
