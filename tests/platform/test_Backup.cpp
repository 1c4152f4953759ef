#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/Backup.h"

namespace {

TEST(Backup, NameHasTildeBeforeLowerCaseExtension) {
  EXPECT_EQ(BackupFileName("/data/Rocks.VXP"), "/data/Rocks~.vxp");
  EXPECT_EQ(BackupFileName("/a.b/x.Tsv"), "/a.b/x~.tsv");
  EXPECT_EQ(BackupFileName("rel/name.tar.CSV"), "rel/name.tar~.csv");
  EXPECT_EQ(BackupFileName("/a.b/noext"), "/a.b/noext~");
}

TEST(Backup, CopyReplacesAnOlderBackupAndKeepsTheOriginal) {
  QTemporaryDir dir;
  const QString file = dir.filePath("Rocks.VXP");
  auto write = [](const QString& p, const QByteArray& b) {
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
  };
  auto read = [](const QString& p) {
    QFile f(p);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  };
  EXPECT_FALSE(BackupFile(file));  // nothing to keep yet
  write(file, "one");
  write(dir.filePath("Rocks~.vxp"), "older");
  EXPECT_TRUE(BackupFile(file));
  EXPECT_EQ(read(dir.filePath("Rocks~.vxp")), "one");
  EXPECT_EQ(read(file), "one");
}

}  // namespace
