/*
 * Tests the recent-files list: it keeps at most nine names, newest first, moves a re-added name to
 * the front, and rewrites its INI file on each change, so a list built on the same path reads the
 * same names back. SelectFile passes the zero-based entry to OnFileSelected with action 1; the
 * action left there moves it to the front (1), keeps it (0) or removes it (2).
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "common/TestEnv.h"
#include "platform/RecentFiles.h"

namespace {

using testenv::ReadBytes;
using testenv::WriteBytes;

// Deletes any file left at the path, so each test starts with no saved list.
QString IniPath(const char* name) {
  const QString p = QDir(testenv::WorkDir()).filePath(QString::fromLatin1(name));
  QFile::remove(p);
  return p;
}

TEST(RecentFiles, NineMostRecentFirstWrittenOnEveryChange) {
  const QString ini = IniPath("recent1.INI");
  TRecentFiles r(ini);
  EXPECT_EQ(r.Count(), 0);
  // Ten adds into nine slots: f1, the oldest, drops off, leaving f10 first and f2 last.
  for (int i = 1; i <= 10; ++i) r.AddFile(QStringLiteral("/d/f%1.vxp").arg(i));
  ASSERT_EQ(r.Count(), 9);
  EXPECT_EQ(r.Files().first(), "/d/f10.vxp");
  EXPECT_EQ(r.Files().last(), "/d/f2.vxp");

  // Adding a name already listed moves it up instead of listing it twice.
  r.AddFile("/d/f5.vxp");
  EXPECT_EQ(r.Count(), 9);
  EXPECT_EQ(r.Files()[0], "/d/f5.vxp");
  EXPECT_EQ(r.Files()[1], "/d/f10.vxp");

  const QByteArray bytes = ReadBytes(ini);
  // Keys count from File1 and each line ends in CR LF.
  EXPECT_TRUE(bytes.startsWith("[RecentFiles]\r\nFile1=/d/f5.vxp\r\nFile2=/d/f10.vxp\r\n")) << bytes.constData();
  EXPECT_TRUE(bytes.contains("File9=/d/f2.vxp\r\n"));
  EXPECT_FALSE(bytes.contains("File10"));

  TRecentFiles again(ini);
  EXPECT_EQ(again.Files(), r.Files());
}

TEST(RecentFiles, SelectActionDecidesWhatHappensToTheEntry) {
  TRecentFiles r(IniPath("recent2.INI"));
  r.AddFile("/a");
  r.AddFile("/b");
  r.AddFile("/c");  // list: c b a
  QString picked;
  int answer = 1;
  r.OnFileSelected = [&](const QString& f, int& action) {
    picked = f;
    EXPECT_EQ(action, 1);
    action = answer;
  };
  r.SelectFile(2);
  EXPECT_EQ(picked, "/a");
  EXPECT_EQ(r.Files(), QStringList({"/a", "/c", "/b"}));
  answer = 0;
  r.SelectFile(2);
  EXPECT_EQ(r.Files(), QStringList({"/a", "/c", "/b"}));
  answer = 2;
  r.SelectFile(1);
  EXPECT_EQ(r.Files(), QStringList({"/a", "/b"}));
  r.SelectFile(7);  // no such entry: nothing
  EXPECT_EQ(r.Count(), 2);
}

}  // namespace
