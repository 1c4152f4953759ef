// The one path every file is written by: a write that fails anywhere (midway, at its last piece)
// changes no file; a folder that takes no temporary file is written in place.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/TestEnv.h"
#include "platform/Backup.h"
#include "platform/IniFile.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"

namespace {

using testenv::FolderBytes;
using testenv::ReadBytes;
using testenv::WriteBytes;

// More than one piece of the chunked writer, so that its last piece is written on its own.
QStringList ManyLines(char Fill) {
  QStringList lines;
  for (int i = 0; i < 3000; ++i) lines << QString(40, QLatin1Char(Fill));
  return lines;
}

TEST(SafeWrite, FailedWritesChangeNoFile) {
  QTemporaryDir dir;
  TScopedUiServices scoped;
  QString error;
  char fill = 'a';
  // The writers' errors: the reason as the writer gave it, named as the program's boxes do.
  auto report = [&](const QString& File, bool Ok) {
    if (!Ok) ShowFileWriteError(File, error);
  };
  auto errors = [&] {
    QStringList out;
    for (const TUiRequest& r : scoped.ui.requests) out << r.text;
    return out;
  };
  auto clear = [&] { scoped.ui.Clear(); };
  auto next = [&] { fill = fill == 'a' ? 'b' : 'a'; };
  const QString lines = dir.filePath("Lines.txt"), bytes = dir.filePath("Bytes.rtf"),
                iniFile = dir.filePath("dezavu.ini");
  auto writeIni = [&](TIniFile& Ini) {
    for (int i = 0; i < 2000; ++i) Ini.WriteString("Prefs", QStringLiteral("Key%1").arg(i), QString(20, QLatin1Char(fill)));
  };
  const testenv::TWriterCase cases[] = {
      {"lines with a backup", lines, next,
       [&] { report(lines, WriteTextLines(lines, ManyLines(fill), &error, true)); }, {}, errors, clear},
      {"bytes with a backup", bytes, next,
       [&] { report(bytes, WriteFileAtomic(bytes, ManyLines(fill).join('\n').toLatin1(), &error, true)); }, {},
       errors, clear},
      {"settings file, its reason taken", iniFile, next,
       [&] {
         TIniFile ini(iniFile);
         writeIni(ini);
         report(iniFile, ini.UpdateFile(&error));
       },
       {}, errors, clear},
  };
  for (const auto& c : cases) testenv::ExpectFailedWritesChangeNothing(c);
  EXPECT_TRUE(QFile::exists(dir.filePath("Lines~.txt")));
  EXPECT_TRUE(QFile::exists(dir.filePath("Bytes~.rtf")));
}

// Every window writes the settings file when the program ends: one box says it for all, and a
// later failure after a successful write is said again.
TEST(SafeWrite, SettingsFileFailureIsSaidOnceUntilItIsWrittenAgain) {
  QTemporaryDir dir;
  TScopedUiServices scoped;
  const QString name = dir.filePath("dezavu.ini");
  ASSERT_TRUE(WriteBytes(name, "[Prefs]\r\nA=1\r\n"));
  auto writeMany = [&](const char* Section) {
    TIniFile ini(name);
    for (int i = 0; i < 100; ++i) ini.WriteInteger(Section, QStringLiteral("K%1").arg(i), i);
  };
  {
    testenv::TFileSizeLimit full(20);
    writeMany("VX_Main");
    writeMany("VX_Txt");
  }
  ASSERT_EQ(scoped.ui.requests.size(), 1u);
  EXPECT_EQ(scoped.ui.requests[0].type, mtError);
  EXPECT_EQ(ReadBytes(name), "[Prefs]\r\nA=1\r\n");
  writeMany("VX_Main");
  EXPECT_EQ(scoped.ui.requests.size(), 1u);
  {
    testenv::TFileSizeLimit full(20);
    writeMany("VX_Txt");
  }
  EXPECT_EQ(scoped.ui.requests.size(), 2u);
}

// A save replaces the file only once the new contents are complete; the backup takes the old
// contents then, and the file keeps its permissions.
TEST(SafeWrite, BackupAndPermissionsFollowASuccessfulSave) {
  QTemporaryDir dir;
  const QString name = dir.filePath("Rocks.VXP");
  ASSERT_TRUE(WriteBytes(name, "one"));
  ASSERT_TRUE(WriteBytes(dir.filePath("Rocks~.vxp"), "older"));
  ASSERT_TRUE(QFile::setPermissions(name, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
  ASSERT_TRUE(WriteFileAtomic(name, "two", nullptr, true));
  EXPECT_EQ(ReadBytes(name), "two");
  EXPECT_EQ(ReadBytes(dir.filePath("Rocks~.vxp")), "one");
  EXPECT_EQ(QFile::permissions(name) & 0x7077, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
  ASSERT_TRUE(WriteFileAtomic(name, "three", nullptr, false));
  EXPECT_EQ(ReadBytes(dir.filePath("Rocks~.vxp")), "one");
  EXPECT_EQ(FolderBytes(dir.path()).size(), 2);  // no temporary file left
  QString error;
  EXPECT_FALSE(WriteFileAtomic(dir.path(), "x", &error));
  EXPECT_FALSE(error.isEmpty());
}

// Mended: the temporary name of a name of 249 to 255 bytes was too long, so every save of such a
// file failed. The backup name is longer still and cannot be made; the save goes on without it.
TEST(SafeWrite, LongestNamesAreWritten) {
  QTemporaryDir dir;
  const QString name = dir.filePath(QString(251, QLatin1Char('n')) + ".vxp");
  ASSERT_TRUE(WriteBytes(name, "old"));
  QString error;
  EXPECT_TRUE(WriteTextLines(name, {"new"}, &error, true)) << error.toStdString();
  EXPECT_EQ(ReadBytes(name), "new\r\n");
  EXPECT_EQ(FolderBytes(dir.path()).size(), 1);
}

// Runs Body in a child process as the user Uid (root may write anywhere) and returns its exit
// code; 99 when the user could not be taken. The user has a private folder of its own, as a real
// user's home is.
int AsUser(uid_t Uid, gid_t Gid, const std::function<int()>& Body) {
  QTemporaryDir home(QStringLiteral("/tmp/dezavu-home-XXXXXX"));
  if (getuid() == 0 && chown(QFile::encodeName(home.path()).constData(), Uid, Gid) != 0) return 99;
  const pid_t pid = fork();
  if (pid == 0) {
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    if (getuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(Gid) != 0 || setuid(Uid) != 0)) _exit(99);
    _exit(Body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}
int AsUnprivilegedChild(const std::function<int()>& Body) { return AsUser(65534, 65534, Body); }

// Mended: a writable file in a folder that takes no new file could not be saved at all
// ("Permission denied"). It is written in place; when that fails too, its old contents are put
// back and the reason is given.
TEST(SafeWrite, ReadOnlyFolderIsWrittenInPlace) {
  QTemporaryDir dir(QStringLiteral("/tmp/dezavu-ro-XXXXXX"));  // a folder another user can reach
  const QString name = dir.filePath("Rocks.vxp");
  ASSERT_TRUE(WriteBytes(name, "old contents"));
  ASSERT_TRUE(QFile::setPermissions(name, QFileDevice::Permissions(0x6666)));
  ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x5555)));
  const int code = AsUnprivilegedChild([&] {
    if (WriteTextLines(dir.filePath("new.vxp"), {"x"})) return 1;  // no new file in this folder
    {
      testenv::TFileSizeLimit full(20);
      QString error;
      if (WriteTextLines(name, ManyLines('a'), &error, true)) return 2;
      if (!error.contains("File too large")) return 3;
    }
    if (ReadBytes(name) != "old contents") return 4;
    if (!WriteTextLines(name, {"new"}, nullptr, true)) return 5;
    return ReadBytes(name) == "new\r\n" ? 0 : 6;
  });
  QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7755));
  if (code == 99) GTEST_SKIP() << "no unprivileged user";
  EXPECT_EQ(code, 0);
  EXPECT_EQ(FolderBytes(dir.path()).keys(), QStringList{"Rocks.vxp"});
}

}  // namespace
