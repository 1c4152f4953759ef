// The one path every file is written by: a write that fails anywhere (midway, at its last piece)
// changes no file; a folder that takes no temporary file is written in place.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <atomic>
#include <csignal>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <new>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/TestEnv.h"
#include "platform/AppPaths.h"
#include "platform/Backup.h"
#include "platform/IniFile.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "SaveExplorer.h"

namespace {
std::atomic<int> g_fileSyncs{0}, g_folderSyncs{0};
}  // namespace

// Every fsync of this program passes here first (its own definition comes before the C library's),
// counted by what it syncs, then goes on to the library's.
extern "C" int fsync(int Fd) {
  using TFsync = int (*)(int);
  static const TFsync real = reinterpret_cast<TFsync>(dlsym(RTLD_NEXT, "fsync"));
  struct stat st {};
  if (::fstat(Fd, &st) == 0) ++(S_ISDIR(st.st_mode) ? g_folderSyncs : g_fileSyncs);
  return real(Fd);
}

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

// Mended: the settings file counted its changes as written before it wrote them, so a failed
// write was never tried again. They stay pending until a write succeeds: a later call, or the
// destructor, writes them; a file written stays unchanged by a call with nothing new.
TEST(SafeWrite, SettingsChangesStayPendingUntilWritten) {
  QTemporaryDir dir;
  TScopedUiServices scoped;
  const QString name = dir.filePath("dezavu.ini");
  ASSERT_TRUE(WriteBytes(name, "[Prefs]\r\nA=1\r\n"));
  const struct {
    const char* Name;
    bool ByDestructor;
  } cases[] = {{"tried again by a later call", false}, {"tried again when the file is closed", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_TRUE(WriteBytes(name, "[Prefs]\r\nA=1\r\n"));
    {
      TIniFile ini(name);
      ini.WriteInteger("Prefs", "A", 2);
      QString error;
      {
        testenv::TFileSizeLimit full(5);
        EXPECT_FALSE(ini.UpdateFile(&error));
      }
      EXPECT_EQ(error, "File too large");
      EXPECT_EQ(ReadBytes(name), "[Prefs]\r\nA=1\r\n");
      if (!c.ByDestructor) {
        EXPECT_TRUE(ini.UpdateFile(&error));
        EXPECT_EQ(ReadBytes(name), "[Prefs]\r\nA=2\r\n");
        ASSERT_TRUE(WriteBytes(name, "[Prefs]\r\nA=3\r\n"));  // changed by another hand meanwhile
        EXPECT_TRUE(ini.UpdateFile(&error));                  // nothing new: not written again
      }
    }
    EXPECT_EQ(ReadBytes(name), c.ByDestructor ? "[Prefs]\r\nA=2\r\n" : "[Prefs]\r\nA=3\r\n");
  }
  EXPECT_TRUE(scoped.ui.requests.empty());  // the reason went to the caller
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
  // The old contents are kept in the backup's stead, named, until the next save.
  const QStringList kept = LeftOldCopies(name);
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(ReadBytes(kept[0]), "old");
  EXPECT_TRUE(WriteTextLines(name, {"newer"}, &error, false));
  EXPECT_EQ(LeftOldCopies(name), QStringList());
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

namespace {

const QByteArray kOld = "old contents";
// The copies the in-place way keeps in the user's own folder.
QMap<QString, QByteArray> OwnCopies() { return FolderBytes(QDir(UserDataFolder()).filePath("Saving")); }
const QByteArray kNew = "new contents";

QByteArray Enc(const QString& Path) { return QFile::encodeName(Path); }

// A folder other users can reach (the test's own working folder is private to it).
struct TSharedFolder {
  QTemporaryDir dir{QStringLiteral("/tmp/dezavu-sw-XXXXXX")};
  TSharedFolder() { chmod(Enc(dir.path()).constData(), 0755); }
  QString Path(const QString& Name) const { return dir.filePath(Name); }
};

// A file with the old contents, its owner and mode set.
void MakeFile(const QString& Path, mode_t Mode, uid_t Uid = 0, gid_t Gid = 0) {
  ASSERT_TRUE(WriteBytes(Path, kOld));
  ASSERT_EQ(chown(Enc(Path).constData(), Uid, Gid), 0);
  ASSERT_EQ(chmod(Enc(Path).constData(), Mode), 0);
}

// Names starting as the writer's temporary names do, anywhere under Folder.
QStringList Leftovers(const QString& Folder) {
  QStringList out;
  QDirIterator it(Folder, {".dezavu-*"}, QDir::AllEntries | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) out << it.next();
  return out;
}

// What a file's name says of it, and its extended attributes.
struct TFileState {
  struct stat st {};
  std::map<std::string, std::string> attrs;
};
TFileState StateOf(const QString& Path) {
  TFileState s;
  const QByteArray p = Enc(Path);
  lstat(p.constData(), &s.st);
  char names[4096];
  const ssize_t n = llistxattr(p.constData(), names, sizeof names);
  for (ssize_t i = 0; i > -1 && i < n; i += ssize_t(std::strlen(names + i)) + 1) {
    char value[4096];
    const ssize_t v = lgetxattr(p.constData(), names + i, value, sizeof value);
    s.attrs[names + i] = std::string(value, size_t(std::max<ssize_t>(v, 0)));
  }
  return s;
}

// An ACL in the form the kernel keeps it (as setfacl writes it): the owner's, one more user's, the
// group's, the mask's and others' permissions.
QByteArray Acl(int Owner, uid_t User, int UserPerm, int Group, int Mask, int Others) {
  QByteArray b;
  auto u32 = [&b](quint32 v) { for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF); };
  auto entry = [&](quint16 Tag, quint16 Perm, quint32 Id) {
    b += char(Tag & 0xFF), b += char(Tag >> 8), b += char(Perm), b += char(0);
    u32(Id);
  };
  u32(2);
  entry(0x01, quint16(Owner), 0xFFFFFFFF);
  entry(0x02, quint16(UserPerm), User);
  entry(0x04, quint16(Group), 0xFFFFFFFF);
  entry(0x10, quint16(Mask), 0xFFFFFFFF);
  entry(0x20, quint16(Others), 0xFFFFFFFF);
  return b;
}
// The owner rw, the user 65533 r, the group r, the mask r, others nothing.
QByteArray AclGrantingReadTo65533() { return Acl(6, 65533, 4, 4, 4, 0); }
bool SetAcl(const QString& Path, const char* Kind, const QByteArray& Acl) {
  return setxattr(Enc(Path).constData(), Kind, Acl.constData(), size_t(Acl.size()), 0) == 0;
}

// What the backup holds after a save: the old contents, nothing (none could be made beside the
// file), or the older backup's contents as they were.
enum TBackupKept { bkOld, bkNone, bkOlder };
const QByteArray kOlder = "older backup";

struct TStateCase {
  const char* Name;
  uid_t Saver;  // 0: the test itself
  // Makes the state in Folder; the name saved, and the file it names (empty: the state cannot be
  // made on this file system).
  std::function<std::pair<QString, QString>(const QString& Folder)> Make;
  TBackupKept Backup = bkOld;
  nlink_t Links = 0;        // the file's names after the save; 0: as many as before
  mode_t BackupMode = 0;    // the backup's mode, where a row fixes it
  bool Kept = false;        // the backup cannot take the old contents: a copy named to the user keeps them
};

// Whether the user Uid (its group of the same number) can open Path for reading.
bool ReadableBy(uid_t Uid, const QString& Path) {
  return AsUser(Uid, Uid, [&] { return open(Enc(Path).constData(), O_RDONLY) >= 0 ? 0 : 1; }) == 0;
}
// A file as a plain creation makes it in Folder.
TFileState PlainCreation(const QString& Folder);

}  // namespace

// Every state a user's file is often in keeps what it holds: its owner, group, mode, ACL and
// attributes, its links and other names, its backup as private as the file; no temporary is left.
TEST(SafeWrite, FileStatesKeepWhatTheyHold) {
  if (getuid() != 0) GTEST_SKIP() << "the states need other owners";
  auto own = [](const QString& Folder, uid_t Uid, mode_t Mode) {
    EXPECT_EQ(chown(Enc(Folder).constData(), Uid, Uid), 0);
    EXPECT_EQ(chmod(Enc(Folder).constData(), Mode), 0);
  };
  using TMake = std::function<std::pair<QString, QString>(const QString&)>;
  auto plain = [&](mode_t Mode, uid_t Owner, gid_t Group, uid_t FolderOwner = 0, mode_t FolderMode = 0755) -> TMake {
    return [=](const QString& F) {
      MakeFile(F + "/real.vxp", Mode, Owner, Group);
      own(F, FolderOwner, FolderMode);
      return std::make_pair(F + "/real.vxp", F + "/real.vxp");
    };
  };
  // An older backup beside the file, made before the folder is closed.
  auto withBackup = [](TMake Make, mode_t Mode, uid_t Owner, gid_t Group) -> TMake {
    return [=](const QString& F) {
      EXPECT_TRUE(WriteBytes(F + "/real~.vxp", kOlder));
      EXPECT_EQ(chown(Enc(F + "/real~.vxp").constData(), Owner, Group), 0);
      EXPECT_EQ(chmod(Enc(F + "/real~.vxp").constData(), Mode), 0);
      return Make(F);
    };
  };
  const TStateCase cases[] = {
      {"0600, saved by its owner", 65534, plain(0600, 65534, 65534, 65534)},
      {"0640, saved by its owner", 65534, plain(0640, 65534, 65534, 65534)},
      {"0755, saved by its owner", 65534, plain(0755, 65534, 65534, 65534)},
      {"4755, saved by its owner", 65534, plain(04755, 65534, 65534, 65534)},
      {"another owner's file, saved by root", 0, plain(0644, 65533, 65533)},
      {"another owner's group-writable file", 65534, plain(0664, 65533, 65534, 0, 0777)},
      {"sticky folder, another user's writable file", 65534, plain(0666, 65533, 65533, 0, 01777)},
      {"read-only folder", 65534, plain(0666, 65534, 65534, 0, 0555), bkNone, 0, 0, true},
      {"read-only folder, a writable backup", 65534, withBackup(plain(0666, 65534, 65534, 0, 0555), 0666, 65534, 65534)},
      // Another user may hold it open: it is not written over.
      {"read-only folder, a backup open to more than the file", 65534,
       withBackup(plain(0600, 65534, 65534, 0, 0555), 0644, 65534, 65534), bkOlder, 0, 0, true},
      {"sticky folder, another user's writable file and backup", 65534,
       withBackup(plain(0666, 65533, 65533, 0, 01777), 0666, 65533, 65533)},
      {"sticky folder, another user's backup the saver cannot write", 65534,
       withBackup(plain(0666, 65533, 65533, 0, 01777), 0644, 65533, 65533), bkOlder, 0, 0, true},
      {"another owner's group-writable file, backup of its mode", 65534, plain(0664, 65533, 65534, 0, 0777), bkOld, 0,
       0604},
      {"another owner's file with an ACL keeping a user out, saved by a group member", 65533,
       [&](const QString& F) {
         MakeFile(F + "/real.vxp", 0664, 65532, 65533);
         own(F, 0, 0777);
         if (!SetAcl(F + "/real.vxp", "system.posix_acl_access", Acl(6, 65534, 0, 6, 6, 4))) return std::make_pair(QString(), QString());
         return std::make_pair(F + "/real.vxp", F + "/real.vxp");
       },
       bkOld, 0, 0600},
      {"new file in a folder with a default ACL", 0,
       [](const QString& F) {
         if (!SetAcl(F, "system.posix_acl_default", Acl(7, 65534, 6, 6, 7, 5))) return std::make_pair(QString(), QString());
         return std::make_pair(F + "/new.vxp", F + "/new.vxp");
       }},
      {"a file in a folder with a default ACL", 0,
       [](const QString& F) {
         MakeFile(F + "/real.vxp", 0640);
         if (!SetAcl(F, "system.posix_acl_default", Acl(7, 65534, 6, 6, 7, 5))) return std::make_pair(QString(), QString());
         return std::make_pair(F + "/real.vxp", F + "/real.vxp");
       }},
      {"a file whose other name is its backup (a save died before its rename)", 0,
       [](const QString& F) {
         MakeFile(F + "/real.vxp", 0644);
         EXPECT_EQ(link(Enc(F + "/real.vxp").constData(), Enc(F + "/real~.vxp").constData()), 0);
         return std::make_pair(F + "/real.vxp", F + "/real.vxp");
       },
       bkOld, 1},
      {"link chain", 0,
       [](const QString& F) {
         MakeFile(F + "/real.vxp", 0644);
         EXPECT_EQ(symlink(Enc(F + "/real.vxp").constData(), Enc(F + "/l1.vxp").constData()), 0);
         EXPECT_EQ(symlink("l1.vxp", Enc(F + "/l2.vxp").constData()), 0);
         return std::make_pair(F + "/l2.vxp", F + "/real.vxp");
       }},
      {"relative link into another folder", 0,
       [](const QString& F) {
         QDir(F).mkdir("sub");
         MakeFile(F + "/sub/real.vxp", 0644);
         EXPECT_EQ(symlink("sub/real.vxp", Enc(F + "/link.vxp").constData()), 0);
         return std::make_pair(F + "/link.vxp", F + "/sub/real.vxp");
       }},
      {"dangling link", 0,
       [](const QString& F) {
         EXPECT_EQ(symlink("real.vxp", Enc(F + "/link.vxp").constData()), 0);
         return std::make_pair(F + "/link.vxp", F + "/real.vxp");
       }},
      {"two hard links", 0,
       [](const QString& F) {
         MakeFile(F + "/real.vxp", 0644);
         EXPECT_EQ(link(Enc(F + "/real.vxp").constData(), Enc(F + "/other.vxp").constData()), 0);
         return std::make_pair(F + "/real.vxp", F + "/real.vxp");
       }},
      {"an ACL", 0,
       [](const QString& F) {
         MakeFile(F + "/real.vxp", 0640);
         const QByteArray acl = AclGrantingReadTo65533();
         if (setxattr(Enc(F + "/real.vxp").constData(), "system.posix_acl_access", acl.constData(), size_t(acl.size()), 0) != 0)
           return std::make_pair(QString(), QString());
         return std::make_pair(F + "/real.vxp", F + "/real.vxp");
       }},
      {"an extended attribute", 0,
       [](const QString& F) {
         MakeFile(F + "/real.vxp", 0644);
         if (setxattr(Enc(F + "/real.vxp").constData(), "user.dezavu.origin", "lab", 3, 0) != 0)
           return std::make_pair(QString(), QString());
         return std::make_pair(F + "/real.vxp", F + "/real.vxp");
       }},
  };
  for (const TStateCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSharedFolder folder;
    const auto made = c.Make(folder.dir.path());
    const QString saved = made.first, real = made.second;
    if (saved.isEmpty()) {
      std::cout << "[ SKIPPED  ] " << c.Name << ": the file system keeps no such attribute\n";
      continue;
    }
    const TFileState savedBefore = StateOf(saved), before = StateOf(real);
    const bool existed = QFileInfo::exists(real);
    std::vector<uid_t> keptOut;  // who cannot read the file
    for (const uid_t user : {65532u, 65533u, 65534u})
      if (existed && !ReadableBy(user, real)) keptOut.push_back(user);
    auto save = [&] {
      QString error;
      const bool ok = WriteFileAtomic(saved, kNew, &error, true);
      if (!ok) std::cerr << error.toStdString() << "\n";
      // No copy of the file's old contents is left in the saver's own folder, but the one named in
      // the backup's stead.
      int left = 0;
      for (const QString& copy : OwnCopies().keys())
        if (copy.startsWith(QFileInfo(real).fileName() + ".")) ++left;
      const QStringList named = LeftOldCopies(saved);
      if (left != (c.Kept ? 1 : 0) || named.size() != left) return 2;
      if (c.Kept && ReadBytes(named[0]) != kOld) return 3;
      return ok ? 0 : 1;
    };
    ASSERT_EQ(c.Saver == 0 ? save() : AsUser(c.Saver, c.Saver, save), 0);
    EXPECT_EQ(ReadBytes(saved), kNew);
    EXPECT_EQ(ReadBytes(real), kNew);
    const TFileState after = StateOf(real);
    if (savedBefore.st.st_mode != 0) {
      EXPECT_EQ(StateOf(saved).st.st_mode & S_IFMT, savedBefore.st.st_mode & S_IFMT);  // a link stays one
    }
    EXPECT_TRUE(S_ISREG(after.st.st_mode));
    const QString backup = BackupFileName(real);
    if (existed) {
      EXPECT_EQ(after.st.st_uid, before.st.st_uid);
      EXPECT_EQ(after.st.st_gid, before.st.st_gid);
      EXPECT_EQ(after.st.st_mode, before.st.st_mode);
      EXPECT_EQ(after.st.st_nlink, c.Links ? c.Links : before.st.st_nlink);
      EXPECT_EQ(after.attrs, before.attrs);
      if (c.Backup == bkOld) {
        EXPECT_EQ(ReadBytes(backup), kOld);
        const TFileState kept = StateOf(backup);
        EXPECT_TRUE(S_ISREG(kept.st.st_mode));
        // Nobody the file kept out reads its backup.
        EXPECT_EQ(kept.st.st_mode & 077 & ~before.st.st_mode, 0u);
        if (kept.st.st_gid != before.st.st_gid) {
          EXPECT_EQ(kept.st.st_mode & 070, 0u);
        }
        if (c.BackupMode) {
          EXPECT_EQ(kept.st.st_mode & 07777, c.BackupMode);
        }
        for (const uid_t user : keptOut) EXPECT_FALSE(ReadableBy(user, backup)) << "user " << user;
      } else if (c.Backup == bkOlder) {
        EXPECT_EQ(ReadBytes(backup), kOlder);
      } else {
        EXPECT_FALSE(QFileInfo::exists(backup));
      }
    } else {
      // Exactly what a plain creation there gives: the umask, or the folder's default ACL.
      const TFileState plainFile = PlainCreation(QFileInfo(real).absolutePath());
      EXPECT_EQ(after.st.st_mode & 07777, plainFile.st.st_mode & 07777);
      EXPECT_EQ(after.attrs, plainFile.attrs);
      EXPECT_FALSE(QFileInfo::exists(backup));
    }
    EXPECT_EQ(Leftovers(folder.dir.path()), QStringList());
  }
}

namespace {
TFileState PlainCreation(const QString& Folder) {
  const QString probe = QDir(Folder).filePath("plain.probe");
  const int fd = open(Enc(probe).constData(), O_WRONLY | O_CREAT | O_EXCL, 0666);
  EXPECT_GE(fd, 0);
  close(fd);
  const TFileState s = StateOf(probe);
  unlink(Enc(probe).constData());
  return s;
}

// The two ways a save takes, and the file states that lead to each.
enum TWay { wRename, wInPlace, wInPlaceNoBackup };
const char* const kWayNames[] = {"by rename", "in place", "in place, no backup"};

// A folder with Rocks.vxp (the old contents, large enough to take several writes) and its older
// backup; the in-place way is taken by a second name for the file.
// A folder in memory where there is one: a sync there costs nothing, and the kill tests make many.
QString FastFolder() {
  return QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
}

struct TSaveScene {
  QTemporaryDir dir{FastFolder() + "/dezavu-scene-XXXXXX"};
  QByteArray old = QByteArray(200000, 'o'), older = "older backup", fresh = QByteArray(300000, 'n');
  explicit TSaveScene(TWay Way) {
    EXPECT_TRUE(WriteBytes(File(), old));
    EXPECT_TRUE(WriteBytes(Backup(), older));
    if (Way != wRename) {
      EXPECT_EQ(link(Enc(File()).constData(), Enc(dir.filePath("Twin.vxp")).constData()), 0);
    }
  }
  QString File() const { return dir.filePath("Rocks.vxp"); }
  QString Backup() const { return dir.filePath("Rocks~.vxp"); }
  // Puts the new contents in three pieces, calling Midway after the first.
  std::function<bool(TWriteSink&)> Producer(const std::function<void()>& Midway = {}) const {
    return [this, Midway](TWriteSink& Sink) {
      const qsizetype third = fresh.size() / 3;
      if (!Sink.Put(fresh.constData(), third)) return false;
      if (Midway) Midway();
      return Sink.Put(fresh.constData() + third, third) && Sink.Put(fresh.constData() + 2 * third, fresh.size() - 2 * third);
    };
  }
};


// Runs a save of the scene's file in a child killed at Step (a step, or kMidway: inside its
// contents); true when it was killed there.
constexpr int kMidway = 100;
const int kAllSteps[] = {ssTempCreated, ssTempPrepared, ssTempWritten, ssCopyWritten, ssRenamed, ssWrittenOver,
                         ssBackupPlaced, ssSaveDone, ssFileSynced, ssFolderSynced, ssPieceWritten, kMidway};
// The steps each way passes, where a kill stops it (the first piece: of the temporary, or of the
// copy made before writing in place).
const std::vector<int>& KillingSteps(TWay Way) {
  static const std::map<TWay, std::vector<int>> stepsOf = {
      {wRename, {ssTempCreated, ssTempPrepared, ssPieceWritten, ssFileSynced, ssTempWritten, ssFolderSynced,
                 ssCopyWritten, ssRenamed, ssBackupPlaced, ssSaveDone, kMidway}},
      {wInPlace, {ssPieceWritten, ssFileSynced, ssFolderSynced, ssCopyWritten, kMidway, ssWrittenOver, ssBackupPlaced,
                  ssSaveDone}},
      {wInPlaceNoBackup, {ssPieceWritten, ssFileSynced, ssFolderSynced, ssCopyWritten, kMidway, ssWrittenOver, ssSaveDone}},
  };
  return stepsOf.at(Way);
}
bool KilledAt(const TSaveScene& Scene, int Step, bool Backup) {
  const pid_t pid = fork();
  if (pid == 0) {
    SetSaveStepHook([Step](TSaveStep S) {
      if (S == Step) raise(SIGKILL);
    });
    const bool ok = WriteFileWith(Scene.File(), Scene.Producer([Step] {
      if (Step == kMidway) raise(SIGKILL);
    }), nullptr, Backup);
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
  return WIFSIGNALED(status);
}

// Whether Contents is kept whole in the file, its backup or a copy named to the user.
bool KeptWhole(const TSaveScene& Scene, const QByteArray& Contents) {
  bool kept = ReadBytes(Scene.File()) == Contents || ReadBytes(Scene.Backup()) == Contents;
  for (const QString& copy : LeftOldCopies(Scene.File())) kept |= ReadBytes(copy) == Contents;
  return kept;
}

}  // namespace

// A save killed at each of its steps, its syncs among them, and midway through its contents: the
// old version is kept, complete, in the file or in the backup (without one, in the user's copy,
// which is named for the file), and the file is the old or the new one unless that copy holds the
// old; the older backup gives way only to the old version; the next save leaves no leftover and
// removes the copy.
TEST(SafeWrite, ACrashAtAnyStepLosesNoVersion) {
  for (const TWay way : {wRename, wInPlace, wInPlaceNoBackup}) {
    const std::vector<int>& steps = KillingSteps(way);
    for (const int step : kAllSteps) {
      SCOPED_TRACE(std::string(kWayNames[way]) + ", step " + std::to_string(step));
      TSaveScene scene(way);
      const bool killed = KilledAt(scene, step, way != wInPlaceNoBackup);
      EXPECT_EQ(killed, std::find(steps.begin(), steps.end(), step) != steps.end());
      const QByteArray file = ReadBytes(scene.File()), backup = ReadBytes(scene.Backup());
      // A kill at the last step comes when the save is complete.
      if (killed && step != ssSaveDone) {
        EXPECT_TRUE(KeptWhole(scene, scene.old));
      }
      // A file of neither version was being written over, its old contents kept.
      if (file != scene.old && file != scene.fresh) {
        EXPECT_TRUE(KeptWhole(scene, scene.old));
      }
      EXPECT_TRUE(backup == scene.older || backup == scene.old);
      if (!killed) {
        EXPECT_EQ(file, scene.fresh);
      }
      // A copy a dead save left is named for the file, and holds the old version whole; one is
      // left wherever the file may be mixed.
      const QStringList left = LeftOldCopies(scene.File());
      for (const QString& copy : left) EXPECT_EQ(ReadBytes(copy), scene.old);
      if (file != scene.old && file != scene.fresh) {
        EXPECT_FALSE(left.isEmpty());
      }
      // The next save takes the previous version from that copy, never from a file that may be
      // mixed, and clears what the dead one left beside the file and in the user's folder.
      ASSERT_TRUE(WriteFileAtomic(scene.File(), "third", nullptr, true));
      EXPECT_EQ(ReadBytes(scene.File()), "third");
      EXPECT_EQ(ReadBytes(scene.Backup()), left.isEmpty() ? file : scene.old);
      EXPECT_EQ(Leftovers(scene.dir.path()), QStringList());
      EXPECT_EQ(LeftOldCopies(scene.File()), QStringList());
      EXPECT_EQ(OwnCopies(), (QMap<QString, QByteArray>()));
    }
  }
}

// Mended: a save that died between the backup and the rename left the file and its backup as two
// names of one file; the next save wrote in place, and a kill there left a mixed file that the
// save after made the backup. A second crash after the first, at any step of each, keeps whole the
// last version a save completed, and the save after it leaves nothing behind.
TEST(SafeWrite, ASecondCrashAfterTheFirstLosesNoVersion) {
  const QByteArray second(250000, 's');
  for (const TWay way : {wRename, wInPlace, wInPlaceNoBackup}) {
    for (const int first : KillingSteps(way)) {
      for (const int step : KillingSteps(way)) {
        SCOPED_TRACE(std::string(kWayNames[way]) + ", steps " + std::to_string(first) + ", " + std::to_string(step));
        TSaveScene scene(way);
        const bool backup = way != wInPlaceNoBackup;
        ASSERT_TRUE(KilledAt(scene, first, backup));
        // The last version a save completed. A save killed once its file holds the new contents
        // and no copy of the old is left had completed.
        auto completed = [&] { return ReadBytes(scene.File()) == scene.fresh && LeftOldCopies(scene.File()).isEmpty(); };
        const QByteArray was = completed() ? scene.fresh : scene.old;
        EXPECT_TRUE(KeptWhole(scene, was));
        scene.fresh = second;
        const bool killed = KilledAt(scene, step, backup);
        const QByteArray file = ReadBytes(scene.File());
        if (!killed) {
          EXPECT_EQ(file, second);
        }
        EXPECT_TRUE(KeptWhole(scene, completed() ? second : was));
        ASSERT_TRUE(WriteFileAtomic(scene.File(), "third", nullptr, backup));
        EXPECT_EQ(Leftovers(scene.dir.path()), QStringList());
        EXPECT_EQ(OwnCopies(), (QMap<QString, QByteArray>()));
      }
    }
  }
}

// Each sync of a save is one of its steps, in its place: the temporary (or the copy, or the file
// written over) before it counts as written, the folder after each change of names.
TEST(SafeWrite, EverySyncOfASaveIsInItsPlace) {
  const std::map<TWay, std::vector<int>> expected = {
      {wRename, {ssTempCreated, ssTempPrepared, ssFileSynced, ssTempWritten, ssFolderSynced, ssCopyWritten, ssRenamed,
                 ssFolderSynced, ssFolderSynced, ssBackupPlaced, ssSaveDone}},
      {wInPlace, {ssFileSynced, ssFolderSynced, ssCopyWritten, ssWrittenOver, ssFileSynced, ssFolderSynced, ssBackupPlaced,
                  ssSaveDone}},
      {wInPlaceNoBackup, {ssFileSynced, ssFolderSynced, ssCopyWritten, ssWrittenOver, ssFileSynced, ssFolderSynced, ssSaveDone}},
  };
  for (const TWay way : {wRename, wInPlace, wInPlaceNoBackup}) {
    SCOPED_TRACE(kWayNames[way]);
    TSaveScene scene(way);
    std::vector<int> seen;
    SetSaveStepHook([&](TSaveStep S) {
      if (S != ssPieceWritten) seen.push_back(S);
    });
    EXPECT_TRUE(WriteFileWith(scene.File(), scene.Producer(), nullptr, way != wInPlaceNoBackup));
    SetSaveStepHook({});
    EXPECT_EQ(seen, expected.at(way));
  }
}

// A step that says a file or a folder was synced follows a sync of one, made since the step before:
// a sync left out (its step still reported) shows.
TEST(SafeWrite, EverySyncStepFollowsASync) {
  for (const TWay way : {wRename, wInPlace, wInPlaceNoBackup}) {
    SCOPED_TRACE(kWayNames[way]);
    TSaveScene scene(way);
    int files = g_fileSyncs, folders = g_folderSyncs, fileSteps = 0, folderSteps = 0;
    SetSaveStepHook([&](TSaveStep S) {
      if (S == ssFileSynced) {
        ++fileSteps;
        EXPECT_GT(g_fileSyncs, files);
      }
      if (S == ssFolderSynced) {
        ++folderSteps;
        EXPECT_GT(g_folderSyncs, folders);
      }
      files = g_fileSyncs, folders = g_folderSyncs;
    });
    EXPECT_TRUE(WriteFileWith(scene.File(), scene.Producer(), nullptr, way != wInPlaceNoBackup));
    SetSaveStepHook({});
    EXPECT_GE(fileSteps, 1);
    EXPECT_GE(folderSteps, 1);
  }
}

// Mended: a backup more open than the file, in a folder that takes no new file, was narrowed and
// then took the file's private contents in place; a user who had opened it while it let them in
// read them through that descriptor. A backup is written over only when it was no more open than
// the file before the save; else it stays as it was, and a named copy keeps the old contents.
TEST(SafeWrite, ADescriptorOpenedOnTheBackupBeforeASaveReadsNothingPrivate) {
  if (getuid() != 0) GTEST_SKIP() << "the state needs other owners";
  const struct {
    const char* Name;
    mode_t BackupMode;
    bool Written;  // the backup takes the old contents
  } cases[] = {
      {"a backup more open than the file", 0644, false},
      {"a backup as private as the file", 0600, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TSharedFolder folder;
    const QString file = folder.Path("Rocks.vxp"), backup = folder.Path("Rocks~.vxp");
    MakeFile(file, 0600, 65534, 65534);
    ASSERT_TRUE(WriteBytes(backup, kOlder));
    ASSERT_EQ(chown(Enc(backup).constData(), 65534, 65534), 0);
    ASSERT_EQ(chmod(Enc(backup).constData(), c.BackupMode), 0);
    ASSERT_EQ(chmod(Enc(folder.dir.path()).constData(), 0555), 0);
    // Another user opens the backup (where it lets them in), then reads it after the saves.
    int opened[2], go[2];
    ASSERT_EQ(pipe(opened), 0);
    ASSERT_EQ(pipe(go), 0);
    const pid_t reader = fork();
    if (reader == 0) {
      if (setgroups(0, nullptr) != 0 || setgid(65533) != 0 || setuid(65533) != 0) _exit(99);
      const int fd = open(Enc(backup).constData(), O_RDONLY);
      char ch = 0;
      if (write(opened[1], "x", 1) != 1 || read(go[0], &ch, 1) != 1) _exit(98);
      if (fd < 0) _exit(0);  // kept out from the start
      char buf[256] = {};
      const ssize_t n = pread(fd, buf, sizeof buf, 0);
      _exit(QByteArray(buf, int(std::max<ssize_t>(n, 0))) == kOlder ? 0 : 1);
    }
    char ch = 0;
    ASSERT_EQ(read(opened[0], &ch, 1), 1);
    const int saved = AsUser(65534, 65534, [&] {
      return WriteFileAtomic(file, "private one", nullptr, true) && WriteFileAtomic(file, "private two", nullptr, true) ? 0 : 1;
    });
    ASSERT_EQ(write(go[1], "x", 1), 1);
    int status = 0;
    waitpid(reader, &status, 0);
    chmod(Enc(folder.dir.path()).constData(), 0755);
    EXPECT_EQ(saved, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reader read what the file keeps from it";
    EXPECT_EQ(ReadBytes(backup), c.Written ? QByteArray("private one") : kOlder);
    for (int fd : {opened[0], opened[1], go[0], go[1]}) close(fd);
  }
}

namespace {

// The files a save running in another process made, under names that tell nothing of it (a save
// from another machine on a shared folder: its pid means nothing here).
QStringList Disguise(const QStringList& Names) {
  QStringList out;
  pid_t dead = 4000000;  // above any pid this system gives
  for (const QString& name : Names) {
    QString to = name;
    to.replace(QRegularExpression("dezavu-[0-9]+-"), QStringLiteral("dezavu-%1-").arg(dead));
    EXPECT_EQ(rename(Enc(name).constData(), Enc(to).constData()), 0);
    out << to;
  }
  return out;
}

}  // namespace

// Mended: the clean-up took only a temporary by its lock; the copy and the older backup of a live
// save whose pid is not ours were removed, and that save made no backup. Every file of a live save
// is left; once that save is dead the next save of its file clears them.
TEST(SafeWrite, TheCleanUpLeavesWhatALiveSaveHolds) {
  const struct {
    TWay way;
    TSaveStep stop;
    int files;
  } cases[] = {
      {wRename, ssCopyWritten, 2},  // its temporary and the old contents' second name
      {wRename, ssRenamed, 1},      // that second name, until it is the backup
      {wInPlace, ssWrittenOver, 1},  // the copy of the old contents while the file is written
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(kWayNames[c.way]) + ", step " + std::to_string(c.stop));
    TSaveScene scene(c.way);
    int ready[2], go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      SetSaveStepHook([&](TSaveStep S) {
        char ch = 0;
        if (S == c.stop && (write(ready[1], "x", 1) != 1 || read(go[0], &ch, 1) != 1)) _exit(3);
      });
      _exit(WriteFileWith(scene.File(), scene.Producer(), nullptr, true) ? 0 : 1);
    }
    char ch = 0;
    ASSERT_EQ(read(ready[0], &ch, 1), 1);
    QStringList made = Disguise(Leftovers(scene.dir.path()));
    made.sort();
    EXPECT_EQ(made.size(), c.files);
    EXPECT_TRUE(WriteFileAtomic(scene.dir.filePath("Other.vxp"), "other", nullptr, true));
    QStringList left = Leftovers(scene.dir.path());
    left.sort();
    EXPECT_EQ(left, made);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // Its temporary goes with the next save in the folder, its copy with the next of its file.
    EXPECT_TRUE(WriteFileAtomic(scene.File(), "third", nullptr, true));
    EXPECT_EQ(Leftovers(scene.dir.path()), QStringList());
    for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
  }
}

// Mended: the temporary was created readable by all and narrowed only afterwards. It is private
// from its creation, and takes the file's mode before any contents.
TEST(SafeWrite, TemporaryIsPrivateFromItsCreation) {
  QTemporaryDir dir;
  const QString name = dir.filePath("Rocks.vxp");
  std::vector<mode_t> seen;
  SetSaveStepHook([&](TSaveStep S) {
    if (S != ssTempCreated && S != ssTempPrepared) return;
    const QStringList temps = Leftovers(dir.path());
    ASSERT_EQ(temps.size(), 1);
    struct stat st {};
    ASSERT_EQ(lstat(Enc(temps[0]).constData(), &st), 0);
    seen.push_back(st.st_mode & 07777);
  });
  const mode_t modes[] = {0600, 0644, 0755};
  for (const mode_t mode : modes) {
    MakeFile(name, mode, getuid(), getgid());
    seen.clear();
    EXPECT_TRUE(WriteFileAtomic(name, kNew));
    EXPECT_EQ(seen, (std::vector<mode_t>{0600, mode}));
  }
  SetSaveStepHook({});
}

// A producer that throws (memory ran out) leaves every file as it was, the older backup too, and
// its exception goes on to the caller.
TEST(SafeWrite, AThrowingProducerLeavesEveryFile) {
  for (const TWay way : {wRename, wInPlace, wInPlaceNoBackup}) {
    SCOPED_TRACE(kWayNames[way]);
    TSaveScene scene(way);
    const QMap<QString, QByteArray> before = FolderBytes(scene.dir.path()), copies = OwnCopies();
    EXPECT_THROW(WriteFileWith(scene.File(), scene.Producer([] { throw std::bad_alloc(); }), nullptr,
                               way != wInPlaceNoBackup),
                 std::bad_alloc);
    EXPECT_EQ(FolderBytes(scene.dir.path()), before);
    EXPECT_EQ(OwnCopies(), copies);
  }
}

// Mended: a rename that failed had already replaced the older backup with the current contents.
TEST(SafeWrite, AFailedRenameKeepsTheOlderBackup) {
  TSaveScene scene(wRename);
  const QString moved = scene.dir.filePath("moved.vxp");
  SetSaveStepHook([&](TSaveStep S) {
    // Something takes the name meanwhile: a folder, which no file is renamed over.
    if (S == ssCopyWritten) QFile::rename(scene.File(), moved), QDir().mkdir(scene.File());
  });
  QString error;
  EXPECT_FALSE(WriteFileWith(scene.File(), scene.Producer(), &error, true));
  SetSaveStepHook({});
  EXPECT_EQ(error, "Is a directory");
  EXPECT_EQ(ReadBytes(scene.Backup()), scene.older);
  EXPECT_EQ(ReadBytes(moved), scene.old);
  EXPECT_EQ(Leftovers(scene.dir.path()), QStringList());
}

// What a save that still runs in another process made is left alone; its save completes.
TEST(SafeWrite, ALiveSaveKeepsWhatItMade) {
  TSaveScene scene(wRename);
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    SetSaveStepHook([&](TSaveStep S) {
      char c = 0;
      if (S == ssCopyWritten && (write(ready[1], "x", 1) != 1 || read(go[0], &c, 1) != 1)) _exit(3);
    });
    _exit(WriteFileWith(scene.File(), scene.Producer(), nullptr, true) ? 0 : 1);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  const QStringList made = Leftovers(scene.dir.path());
  EXPECT_EQ(made.size(), 2);  // its temporary and the old contents' second name
  EXPECT_TRUE(WriteFileAtomic(scene.dir.filePath("Other.vxp"), "other", nullptr, true));
  EXPECT_EQ(Leftovers(scene.dir.path()), made);
  ASSERT_EQ(write(go[1], "x", 1), 1);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadBytes(scene.File()), scene.fresh);
  EXPECT_EQ(ReadBytes(scene.Backup()), scene.old);
  EXPECT_EQ(Leftovers(scene.dir.path()), QStringList());
  for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
}

// Mended: a pipe at the name was refused as "Is a directory", and an existing file that could not
// be written over was said not to be created. Each box names the file, the system's reason and
// the right verb.
TEST(SafeWrite, WhatCannotBeWrittenIsSaidForWhatItIs) {
  QTemporaryDir dir(QStringLiteral("/tmp/dezavu-wr-XXXXXX"));  // a folder another user can reach
  TScopedUiServices scoped;
  ASSERT_EQ(mkfifo(Enc(dir.filePath("pipe.vxp")).constData(), 0644), 0);
  QDir(dir.path()).mkdir("folder.vxp");
  MakeFile(dir.filePath("locked.vxp"), 0444, getuid(), getgid());
  const struct {
    const char* Name;
    const char* Message;
    bool AsUser;  // root writes a read-only file all the same
  } cases[] = {
      {"pipe.vxp", "Cannot write file \"%1\". It is not a regular file.", false},
      {"folder.vxp", "Cannot write file \"%1\". Is a directory", false},
      {"nowhere/new.vxp", "Cannot create file \"%1\". No such file or directory", false},
      {"locked.vxp", "Cannot write file \"%1\". Permission denied", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString name = dir.filePath(c.Name);
    auto attempt = [&] {
      QString error;
      if (WriteTextLines(name, {"x"}, &error, true)) return 1;
      ShowFileWriteError(name, error);
      return scoped.ui.requests.back().text == QString(c.Message).arg(name) ? 0 : 2;
    };
    if (c.AsUser && getuid() == 0) {
      chown(Enc(dir.path()).constData(), 65534, 65534);
      chown(Enc(name).constData(), 65534, 65534);
      EXPECT_EQ(AsUnprivilegedChild(attempt), 0);
    } else {
      EXPECT_EQ(attempt(), 0) << scoped.ui.requests.back().text.toStdString();
    }
  }
  struct stat st {};
  EXPECT_EQ(lstat(Enc(dir.filePath("pipe.vxp")).constData(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(Leftovers(dir.path()), QStringList());
}

// Kills at random moments of a large save, inside its writes and syncs too: the old version is
// kept as at the named steps, and the next save leaves no leftover.
TEST(SafeWrite, AKillAtAnyMomentLosesNoVersion) {
  QRandomGenerator random(36);
  for (const TWay way : {wRename, wInPlace}) {
    std::map<QString, int> outcomes;
    qint64 span = 0;  // how long a whole save takes here, in microseconds
    for (int round = -1; round < 12; ++round) {
      SCOPED_TRACE(std::string(kWayNames[way]) + ", round " + std::to_string(round));
      TSaveScene scene(way);
      scene.old = QByteArray(2 << 20, 'o');
      scene.fresh = QByteArray(3 << 20, 'n');
      ASSERT_TRUE(WriteBytes(scene.File(), scene.old));
      QElapsedTimer clock;
      clock.start();
      const pid_t pid = fork();
      if (pid == 0) _exit(WriteFileWith(scene.File(), scene.Producer(), nullptr, true) ? 0 : 1);
      if (round >= 0) {
        usleep(useconds_t(random.bounded(span)));
        kill(pid, SIGKILL);
      }
      int status = 0;
      waitpid(pid, &status, 0);
      if (round < 0) span = std::max<qint64>(clock.nsecsElapsed() / 1000, 1);
      const QByteArray file = ReadBytes(scene.File()), backup = ReadBytes(scene.Backup());
      EXPECT_TRUE(KeptWhole(scene, scene.old));
      EXPECT_TRUE(file == scene.old || file == scene.fresh || KeptWhole(scene, scene.old));
      EXPECT_TRUE(backup == scene.older || backup == scene.old);
      ++outcomes[file == scene.old ? "old" : file == scene.fresh ? "new" : "between"];
      ASSERT_TRUE(WriteFileAtomic(scene.File(), "third", nullptr, true));
      EXPECT_EQ(Leftovers(scene.dir.path()), QStringList());
    }
    std::cout << "[          ] " << kWayNames[way] << ", files left:";
    for (const auto& [kind, count] : outcomes) std::cout << " " << count << " " << kind.toStdString();
    std::cout << "\n";
  }
}

// For every file state and every way it leads to, a save killed at each of its points, then the
// next save killed at each of its points, then one that completes; and a save meeting a full disk
// from each of its points on: the last version a save completed is always whole under a name the
// user has or is told, and a completed save's backup is a whole version.
TEST(SafeWrite, NoSequenceOfKillsAndFullDisksLosesTheLastVersion) {
  if (getuid() != 0) GTEST_SKIP() << "the states need other owners";
  QTemporaryDir root(FastFolder() + "/dezavu-explore-XXXXXX");
  chmod(Enc(root.path()).constData(), 0755);
  // Two states at a time: the saves wait for little but the processes they run in. Under the
  // sanitizers, whose processes are slow to start, the second save is killed at every third point.
  const std::vector<explorer::TReport> reports =
      explorer::ExploreAll(root.path(), [] { new testenv::TFileSizeLimit(4096); }, 2, false,
                           qEnvironmentVariable("EXPLORE_ONLY"), UnderAddressSanitizer ? 3 : 1);
  for (size_t i = 0; i < reports.size(); ++i) {
    const explorer::TState& state = explorer::States()[i];
    const explorer::TReport& report = reports[i];
    if (report.runs == 0 && report.faults.empty()) continue;
    SCOPED_TRACE(state.Name);
    std::string faults;
    for (size_t f = 0; f < report.faults.size() && f < 8; ++f) faults += "\n  " + report.faults[f];
    EXPECT_TRUE(report.faults.empty()) << report.faults.size() << " faults in " << report.runs << " runs:" << faults;
    std::cout << "[          ] " << state.Name << ": " << report.runs << " runs;";
    for (const auto& [outcome, count] : report.outcomes) std::cout << " " << count << "x " << outcome << ";";
    std::cout << "\n";
  }
}

// Mended: the warning about a dead save's copy said only where it was, and the next save removed
// it. It says what the next completed save does with each copy, and that save does it: the copy of
// a save that died goes into the backup (or, with backups off, is removed); a copy kept where the
// backup could not take the old contents is removed.
TEST(SafeWrite, TheWarningAboutALeftCopySaysWhatTheNextSaveDoes) {
  TSaveScene scene(wInPlace);
  ASSERT_TRUE(KilledAt(scene, ssWrittenOver, true));
  const QStringList died = LeftOldCopies(scene.File());
  ASSERT_EQ(died.size(), 1);
  EXPECT_EQ(LeftCopiesWarning(scene.File(), true),
            QStringLiteral("A save of \"%1\" did not complete. Its last saved contents are kept in \"%2\"; the next "
                           "completed save puts them in the backup \"%3\" (or, where the backup cannot take them, keeps "
                           "this copy until the save after), then removes this copy.")
                .arg(scene.File(), died[0], scene.Backup()));
  EXPECT_EQ(LeftCopiesWarning(scene.File(), false),
            QStringLiteral("A save of \"%1\" did not complete. Its last saved contents are kept in \"%2\"; backups are "
                           "off, so the next completed save removes this copy: copy it elsewhere to keep it.")
                .arg(scene.File(), died[0]));
  ASSERT_TRUE(WriteFileAtomic(scene.File(), "next", nullptr, true));
  EXPECT_EQ(ReadBytes(scene.Backup()), scene.old);
  EXPECT_EQ(LeftCopiesWarning(scene.File(), true), QString());

  // A name too long for a backup beside it: the old contents are kept in a copy instead.
  QTemporaryDir dir;
  const QString name = dir.filePath(QString(251, QLatin1Char('n')) + ".vxp");
  ASSERT_TRUE(WriteBytes(name, "old"));
  ASSERT_TRUE(WriteFileAtomic(name, "new", nullptr, true));
  const QStringList kept = LeftOldCopies(name);
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(LeftCopiesWarning(name, true),
            QStringLiteral("The backup of \"%1\" could not be written. Its previous contents are kept in \"%2\" instead; "
                           "the next completed save removes this copy.")
                .arg(name, kept[0]));
  ASSERT_TRUE(WriteFileAtomic(name, "newer", nullptr, false));
  EXPECT_EQ(LeftCopiesWarning(name, true), QString());
}
