#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/Backup.h"
#include "platform/SafeWrite.h"

namespace {

TEST(Backup, NameHasTildeBeforeLowerCaseExtension) {
  EXPECT_EQ(BackupFileName("/data/Rocks.VXP"), "/data/Rocks~.vxp");
  EXPECT_EQ(BackupFileName("/a.b/x.Tsv"), "/a.b/x~.tsv");
  EXPECT_EQ(BackupFileName("rel/name.tar.CSV"), "rel/name.tar~.csv");
  EXPECT_EQ(BackupFileName("/a.b/noext"), "/a.b/noext~");
}

// A save with a backup keeps the old contents under the backup name, in place of an older backup;
// a file written for the first time has none.
TEST(Backup, ASaveKeepsTheOldContentsInPlaceOfAnOlderBackup) {
  QTemporaryDir dir;
  const QString file = dir.filePath("Rocks.VXP"), backup = dir.filePath("Rocks~.vxp");
  auto read = [](const QString& p) {
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
  };
  ASSERT_TRUE(WriteFileAtomic(file, "one", nullptr, true));
  EXPECT_FALSE(QFile::exists(backup));  // nothing to keep yet
  ASSERT_TRUE(WriteFileAtomic(backup, "older"));
  ASSERT_TRUE(WriteFileAtomic(file, "two", nullptr, true));
  EXPECT_EQ(read(backup), "one");
  EXPECT_EQ(read(file), "two");
  ASSERT_TRUE(WriteFileAtomic(file, "three", nullptr, false));
  EXPECT_EQ(read(backup), "one");  // a save without a backup leaves it
}

}  // namespace
