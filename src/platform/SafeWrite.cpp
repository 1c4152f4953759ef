#include "platform/SafeWrite.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/AppPaths.h"
#include "platform/Backup.h"

namespace {

std::function<void(TSaveStep)>& StepHook() {
  static std::function<void(TSaveStep)> hook;
  return hook;
}
void Step(TSaveStep S) {
  if (const auto& hook = StepHook()) hook(S);
}

QString SystemError(int Code) { return QString::fromLocal8Bit(std::strerror(Code)); }

constexpr size_t kCopyBytes = 64 * 1024;

// Writes all of Data at the current position, in as many calls as it takes; errno tells why when
// it fails.
bool WriteAll(int Fd, const char* Data, qsizetype Size) {
  while (Size > 0) {
    const ssize_t n = ::write(Fd, Data, size_t(std::min<qsizetype>(Size, qsizetype(1) << 30)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    Data += n;
    Size -= n;
  }
  return true;
}

// Copies all of From (from its start) over To (from its start) and cuts To there; errno tells why
// when it fails. Needs no memory but its stack: it also runs when memory has run out.
bool CopyContents(int From, int To) {
  char buf[kCopyBytes];
  off_t at = 0;
  if (::lseek(To, 0, SEEK_SET) != 0) return false;
  for (;;) {
    const ssize_t n = ::pread(From, buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    if (!WriteAll(To, buf, n)) return false;
    at += n;
  }
  return ::ftruncate(To, at) == 0;
}

bool Sync(int Fd) {
  if (::fsync(Fd) != 0 && errno != EINVAL && errno != ENOTSUP) return false;
  Step(ssFileSynced);
  return true;
}

void SyncFolder(const QByteArray& Folder) {
  const int fd = ::open(Folder.isEmpty() ? "." : Folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  if (::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP) Step(ssFolderSynced);
  ::close(fd);
}

// Every write goes through unbuffered and checked: a full disk shows at the write that meets it.
class TFileSink final : public TWriteSink {
 public:
  explicit TFileSink(int Fd) : m_fd(Fd) {}
  bool Put(const char* Data, qsizetype Size) override {
    if (m_errno != 0) return false;
    if (!WriteAll(m_fd, Data, Size)) return Fail(errno);
    m_written += Size;
#ifdef __linux__
    // The disk starts taking what is written while the rest is made, so that the sync at the end
    // waits for little. Only a hint: the sync still decides.
    if (m_written - m_started >= kStartBytes) {
      (void)::sync_file_range(m_fd, m_started, m_written - m_started, SYNC_FILE_RANGE_WRITE);
      m_started = m_written;
    }
#endif
    return true;
  }
  // The contents end where the producer stopped, are all there and on the disk.
  bool Finish() {
    if (m_errno != 0) return false;
    struct stat st {};
    if (::ftruncate(m_fd, m_written) != 0 || ::fstat(m_fd, &st) != 0) return Fail(errno);
    if (st.st_size != m_written) return Fail(EIO);
    return Sync(m_fd) || Fail(errno);
  }
  bool Fail(int Code) {
    if (m_errno == 0) m_errno = Code;
    return false;
  }
  int Errno() const { return m_errno ? m_errno : EIO; }

 private:
  static constexpr qint64 kStartBytes = qint64(8) << 20;
  int m_fd;
  int m_errno = 0;
  qint64 m_written = 0;
  qint64 m_started = 0;  // what the disk was asked to start taking
};

// A descriptor closed when it goes.
struct TFd {
  int fd = -1;
  TFd() = default;
  explicit TFd(int Fd) : fd(Fd) {}
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  ~TFd() { Reset(); }
  void Reset(int Fd = -1) {
    if (fd >= 0) ::close(fd);
    fd = Fd;
  }
};

// ---- names of a save, and leftovers of saves that died ----

// Every file a save makes beside the target is named ".dezavu-<pid>-<random>.<kind>": the temporary
// (".tmp"), the copy of the old contents (".bak") and the older backup kept until the save is done
// (".old"). Each is locked while the save runs.
constexpr char kPrefix[] = ".dezavu-";
constexpr qsizetype kPrefixSize = sizeof kPrefix - 1;
std::mutex g_liveMutex;
std::set<QByteArray> g_liveStems;  // saves of this process still running

bool IsOurKind(const QByteArray& Name) {
  return Name.endsWith(".tmp") || Name.endsWith(".bak") || Name.endsWith(".old");
}

bool ProcessAlive(pid_t Pid) { return ::kill(Pid, 0) == 0 || errno == EPERM; }

// Removes what saves that died left in Folder. A save that runs in this process is known by its
// name; one in another process by its pid, and by the locks on its files where the pid tells
// nothing (another machine on a shared folder).
void RemoveLeftovers(const QByteArray& Folder) {
  const QByteArray dirName = Folder.isEmpty() ? QByteArray(".") : Folder;
  DIR* dir = ::opendir(dirName.constData());
  if (!dir) return;
  const pid_t self = ::getpid();
  const uid_t me = ::geteuid();
  std::vector<QByteArray> dead;
  while (const dirent* e = ::readdir(dir)) {
    const QByteArray name(e->d_name);
    if (!name.startsWith(kPrefix) || !IsOurKind(name)) continue;
    const qsizetype dash = name.indexOf('-', kPrefixSize);
    bool ok = false;
    const qint64 pid = dash < 0 ? 0 : name.mid(kPrefixSize, dash - kPrefixSize).toLongLong(&ok);
    if (!ok || pid <= 0) continue;
    const QByteArray stem = name.left(name.size() - 4);
    if (pid == self) {
      const std::lock_guard<std::mutex> lock(g_liveMutex);
      if (g_liveStems.count(Folder + stem)) continue;
    } else if (ProcessAlive(pid_t(pid))) {
      continue;
    }
    dead.push_back(name);
  }
  ::closedir(dir);
  for (const QByteArray& name : dead) {
    const QByteArray path = Folder + name;
    // Only regular files of our own (root's saves give them the file's owner), and only while
    // nobody holds their lock.
    TFd fd(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {}, now {};
    if (fd.fd < 0 || ::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_uid != me && me != 0)) continue;
    if (::flock(fd.fd, LOCK_EX | LOCK_NB) != 0) continue;
    if (::lstat(path.constData(), &now) == 0 && now.st_ino == st.st_ino && now.st_dev == st.st_dev)
      ::unlink(path.constData());
  }
}

// A stem for this save's names, known as live until the save ends.
class TSaveNames {
 public:
  explicit TSaveNames(const QByteArray& Folder) : m_folder(Folder) {
    m_stem = kPrefix + QByteArray::number(qint64(::getpid())) + '-' +
             QByteArray::number(QRandomGenerator::global()->generate(), 36);
    const std::lock_guard<std::mutex> lock(g_liveMutex);
    g_liveStems.insert(m_folder + m_stem);
  }
  ~TSaveNames() {
    const std::lock_guard<std::mutex> lock(g_liveMutex);
    g_liveStems.erase(m_folder + m_stem);
  }
  TSaveNames(const TSaveNames&) = delete;
  TSaveNames& operator=(const TSaveNames&) = delete;
  QByteArray Name(const char* Kind) const { return m_folder + m_stem + '.' + Kind; }

 private:
  QByteArray m_folder, m_stem;
};

// ---- attributes ----

// The names of the extended attributes of a file (by path) or of an open file; false when they
// cannot be listed (a file system without them has none).
bool ListAttributes(const char* Path, int Fd, std::vector<std::string>& Names) {
  Names.clear();
  std::vector<char> buf;
  for (;;) {
    const ssize_t need = Path ? ::llistxattr(Path, nullptr, 0) : ::flistxattr(Fd, nullptr, 0);
    if (need < 0) return errno == ENOTSUP;
    buf.resize(size_t(need) + 1);
    const ssize_t n = Path ? ::llistxattr(Path, buf.data(), buf.size()) : ::flistxattr(Fd, buf.data(), buf.size());
    if (n < 0 && errno == ERANGE) continue;  // it grew meanwhile
    if (n < 0) return false;
    for (ssize_t i = 0; i < n;) {
      const std::string name(buf.data() + i);
      i += ssize_t(name.size()) + 1;
      if (!name.empty()) Names.push_back(name);
    }
    return true;
  }
}

// Gives the open file To exactly the extended attributes (the ACL among them) of the file at From.
bool CopyAttributes(const char* From, int To) {
  std::vector<std::string> from, to;
  if (!ListAttributes(From, -1, from) || !ListAttributes(nullptr, To, to)) return false;
  std::vector<char> value;
  for (const std::string& name : from) {
    const ssize_t need = ::lgetxattr(From, name.c_str(), nullptr, 0);
    if (need < 0) return false;
    value.resize(size_t(need) + 1);
    const ssize_t n = ::lgetxattr(From, name.c_str(), value.data(), value.size());
    if (n < 0 || ::fsetxattr(To, name.c_str(), value.data(), size_t(n), 0) != 0) return false;
  }
  // What the new file took from its folder (a default ACL) and the old one lacks.
  for (const std::string& name : to)
    if (std::find(from.begin(), from.end(), name) == from.end() && ::fremovexattr(To, name.c_str()) != 0)
      return false;
  return true;
}

// Gives the open file Fd the owner, group, extended attributes and mode of the file Path, Old
// telling those; false when any of them does not hold.
bool CarryAttributes(const QByteArray& Path, const struct stat& Old, int Fd) {
  struct stat now {};
  if (::fstat(Fd, &now) != 0) return false;
  if ((now.st_uid != Old.st_uid || now.st_gid != Old.st_gid) && ::fchown(Fd, Old.st_uid, Old.st_gid) != 0)
    return false;
  // The mode last: a change of owner drops the set-id bits, and an ACL sets the group bits.
  if (!CopyAttributes(Path.constData(), Fd) || ::fchmod(Fd, Old.st_mode & 07777) != 0 || ::fstat(Fd, &now) != 0)
    return false;
  return now.st_uid == Old.st_uid && now.st_gid == Old.st_gid && (now.st_mode & 07777) == (Old.st_mode & 07777);
}

bool HasAcl(const char* Path) { return ::lgetxattr(Path, "system.posix_acl_access", nullptr, 0) >= 0; }

// A copy of the old contents is at least as private as the file: its attributes where they can
// be carried, else the owner's and others' bits of its mode, nothing for a group; a file with an
// ACL may keep out users its others' bits let in, so its copy is the saver's alone.
void MakeCopyPrivate(const QByteArray& Path, const struct stat& Old, int Fd) {
  if (CarryAttributes(Path, Old, Fd)) return;
  const bool acl = HasAcl(Path.constData());
  (void)::fremovexattr(Fd, "system.posix_acl_access");
  (void)::fchmod(Fd, acl ? 0600 : (Old.st_mode & 0707) | 0600);
}

// Whether the open file Fd lets in nobody the file Path (Old telling its state) keeps out: the same
// owner and group, no permission bit the file lacks, the same ACL.
bool NoMoreOpenThan(int Fd, const QByteArray& Path, const struct stat& Old) {
  struct stat st {};
  if (::fstat(Fd, &st) != 0 || st.st_uid != Old.st_uid || st.st_gid != Old.st_gid ||
      (st.st_mode & 077 & ~Old.st_mode) != 0)
    return false;
  auto acl = [](ssize_t Size, const std::function<ssize_t(char*, size_t)>& Get) {
    std::vector<char> v(size_t(std::max<ssize_t>(Size, 0)));
    const ssize_t n = Size > 0 ? Get(v.data(), v.size()) : Size;
    return n < 0 ? std::string() : std::string(v.data(), size_t(n));
  };
  const char* name = "system.posix_acl_access";
  const std::string mine = acl(::fgetxattr(Fd, name, nullptr, 0), [&](char* B, size_t N) { return ::fgetxattr(Fd, name, B, N); });
  const std::string its = acl(::lgetxattr(Path.constData(), name, nullptr, 0),
                              [&](char* B, size_t N) { return ::lgetxattr(Path.constData(), name, B, N); });
  return mine == its;
}

// Whether Name in a sticky folder is one this process may replace or remove (the folder's owner,
// the file's owner, root). A name that is not there can be made.
bool MayReplace(const QByteArray& Folder, const QByteArray& Name) {
  struct stat dir {}, st {};
  if (::lstat(Name.constData(), &st) != 0) return true;
  if (::stat(Folder.isEmpty() ? "." : Folder.constData(), &dir) != 0) return false;
  const uid_t me = ::geteuid();
  return !(dir.st_mode & S_ISVTX) || me == 0 || st.st_uid == me || dir.st_uid == me;
}

// The folder for copies of old contents that cannot be kept beside their file, private to the user.
QByteArray OwnCopyFolder() {
  const QString own = QDir(UserDataFolder()).filePath(QStringLiteral("Saving"));
  QDir().mkpath(own);
  (void)::chmod(QFile::encodeName(own).constData(), 0700);
  return QFile::encodeName(own) + '/';
}

// The start of the names of a file's copies there: its name and a digest of its full path, so that
// the copies of one file are found again and told apart from another's of the same name.
QByteArray OwnCopyPrefix(const QByteArray& Target) {
  const QString full = QDir::cleanPath(QFileInfo(QFile::decodeName(Target)).absoluteFilePath());
  const QByteArray digest = QCryptographicHash::hash(full.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
  return Target.mid(Target.lastIndexOf('/') + 1).left(100) + '.' + digest + '.';
}

// The copies of Target's old contents in the user's folder that no running save holds; removed
// when Remove.
QStringList DeadOwnCopies(const QByteArray& Target, bool Remove) {
  QStringList out;
  const QString own = QDir(UserDataFolder()).filePath(QStringLiteral("Saving"));
  const QByteArray folder = QFile::encodeName(own) + '/', prefix = OwnCopyPrefix(Target);
  DIR* dir = ::opendir(folder.constData());
  if (!dir) return out;
  std::vector<QByteArray> names;
  while (const dirent* e = ::readdir(dir)) {
    const QByteArray name(e->d_name);
    if (name.startsWith(prefix) && name.endsWith(".copy")) names.push_back(name);
  }
  ::closedir(dir);
  for (const QByteArray& name : names) {
    const QByteArray path = folder + name;
    TFd fd(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (fd.fd < 0 || ::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        ::flock(fd.fd, LOCK_EX | LOCK_NB) != 0)
      continue;
    if (Remove)
      ::unlink(path.constData());
    else
      out << QFile::decodeName(path);
  }
  if (Remove && !names.empty()) SyncFolder(folder);
  return out;
}

// Follows links, the whole chain, to the name of the file they lead to (which may not exist yet).
bool ResolveLinks(QByteArray& Path, int& Errno) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(Path.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    std::vector<char> buf(size_t(std::max<off_t>(st.st_size, PATH_MAX)) + 1);
    const ssize_t n = ::readlink(Path.constData(), buf.data(), buf.size());
    if (n < 0) {
      Errno = errno;
      return false;
    }
    QByteArray to(buf.data(), n);
    if (!to.startsWith('/')) to.prepend(Path.left(Path.lastIndexOf('/') + 1));
    Path = to;
  }
  Errno = ELOOP;
  return false;
}

// ---- one save ----

class TSave {
 public:
  TSave(const QByteArray& Target, const QByteArray& Folder, bool Backup)
      : m_target(Target), m_folder(Folder), m_names(Folder), m_backup(Backup) {}

  // Whether the file is there to be replaced; false (reason set) when it cannot be written.
  bool Examine() {
    m_existed = ::stat(m_target.constData(), &m_old) == 0;
    if (!m_existed) return errno == ENOENT || Fail(errno);
    if (S_ISDIR(m_old.st_mode)) return Fail(EISDIR);
    // A pipe or a device is no file to keep a version of.
    if (!S_ISREG(m_old.st_mode)) return Fail(QStringLiteral("It is not a regular file."));
    return ::faccessat(AT_FDCWD, m_target.constData(), W_OK, AT_EACCESS) == 0 || Fail(errno);
  }

  // 1 written, 0 failed, -1 when the file is to be written in place instead.
  int ByRename(const std::function<bool(TWriteSink&)>& Produce) {
    // A file with more names keeps them only when written in place.
    // A file whose other name is its own backup is the state a save that died between the backup
    // and the rename leaves: the backup keeps that name.
    const bool backupIsTwin = m_existed && m_old.st_nlink == 2 && BackupIsOtherName();
    if (m_existed && m_old.st_nlink != 1 && !backupIsTwin) return -1;
    const QByteArray temp = m_names.Name("tmp");
    // Private from its creation: nobody else can open it before it takes the file's attributes. A
    // new file is created as a plain creation would be (the umask, or the folder's default ACL).
    TFd fd(::open(temp.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, m_existed ? 0600 : 0666));
    if (fd.fd < 0) return m_existed ? -1 : Fail(errno);
    (void)::flock(fd.fd, LOCK_EX);
    bool keepTemp = false;
    struct TRemove {
      const QByteArray& name;
      const bool& keep;
      ~TRemove() {
        if (!keep) ::unlink(name.constData());
      }
    } removeTemp{temp, keepTemp};
    Step(ssTempCreated);
    if (m_existed && !CarryAttributes(m_target, m_old, fd.fd)) return -1;
    Step(ssTempPrepared);
    TFileSink sink(fd.fd);
    if (!Produce(sink) || !sink.Finish() || !KeepSetIdBits(fd.fd)) return Fail(sink.Errno());
    Step(ssTempWritten);

    // The old contents become the backup only now that the new ones are complete; the older
    // backup keeps a name of its own until the new contents have the file's name. A backup that
    // cannot be made is no reason to refuse the save.
    if (m_backup && m_existed && !backupIsTwin) {
      const QByteArray old = m_names.Name("bak");
      if (LinkLocked(m_target, old, m_oldLock) || CopyOld(old)) {
        Step(ssOldLinked);
        PlaceBackup(old);
      }
    }
    if (::rename(temp.constData(), m_target.constData()) != 0) {
      const int code = errno;
      TakeBackBackup();
      return Fail(code);
    }
    keepTemp = true;
    Step(ssRenamed);
    SyncFolder(m_folder);
    if (!m_older.isEmpty()) ::unlink(m_older.constData());
    Step(ssSaveDone);
    return 1;
  }

  bool InPlace(const std::function<bool(TWriteSink&)>& Produce) {
    TFd fd(::open(m_target.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    if (fd.fd < 0) return Fail(errno);
    struct stat now {};
    if (::fstat(fd.fd, &now) != 0) return Fail(errno);
    if (!S_ISREG(now.st_mode)) return Fail(QStringLiteral("It is not a regular file."));
    m_old = now;
    // A complete, synced copy of the old contents before the first byte is written over.
    if (!(m_backup && (CopyAsBackup(fd.fd) || WriteIntoBackup(fd.fd))) && !CopyToOwnFolder(fd.fd)) return false;
    TFileSink sink(fd.fd);
    bool written = false;
    try {
      written = ::lseek(fd.fd, 0, SEEK_SET) == 0 && Produce(sink);
    } catch (...) {
      PutBack(fd.fd);
      throw;
    }
    if (!written || !(Step(ssWrittenOver), sink.Finish() && KeepSetIdBits(fd.fd))) {
      const int code = sink.Errno();
      PutBack(fd.fd);
      return Fail(code);
    }
    Step(ssSaveDone);
    if (!m_older.isEmpty()) ::unlink(m_older.constData());
    if (!m_ownCopy.isEmpty()) ::unlink(m_ownCopy.constData());
    return true;
  }

  int Fail(int Code) { return Fail(SystemError(Code)); }
  int Fail(const QString& Reason) {
    m_error = Reason;
    return 0;
  }
  const QString& Error() const { return m_error; }

 private:
  // A write or a cut by anyone but root drops the set-id bits; the owner sets them again.
  bool KeepSetIdBits(int Fd) {
    struct stat now {};
    if (!m_existed || ::fstat(Fd, &now) != 0 || (now.st_mode & 07777) == (m_old.st_mode & 07777)) return true;
    if (now.st_uid != ::geteuid()) return true;  // not ours to set
    return ::fchmod(Fd, m_old.st_mode & 07777) == 0 && Sync(Fd);
  }

  QByteArray BackupName() const { return QFile::encodeName(BackupFileName(QFile::decodeName(m_target))); }

  bool BackupIsOtherName() const {
    struct stat st {};
    return ::lstat(BackupName().constData(), &st) == 0 && st.st_ino == m_old.st_ino && st.st_dev == m_old.st_dev;
  }

  // A second name To for the file From, locked while the save runs.
  static bool LinkLocked(const QByteArray& From, const QByteArray& To, TFd& Lock) {
    if (::link(From.constData(), To.constData()) != 0) return false;
    Lock.Reset(::open(To.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (Lock.fd >= 0) (void)::flock(Lock.fd, LOCK_EX);
    return true;
  }

  // Where no copy can take the backup's place: the old contents written into the backup itself,
  // synced, when it can be written and lets in nobody the file keeps out. The older backup is given
  // up for them.
  bool WriteIntoBackup(int Fd) {
    // Only where no copy can be placed: a disk too full for one would leave the backup half written.
    if (!m_backupShut) return false;
    const QByteArray backup = BackupName();
    TFd to(::open(backup.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (to.fd < 0 || ::fstat(to.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
        (st.st_ino == m_old.st_ino && st.st_dev == m_old.st_dev))
      return false;
    if (st.st_uid == ::geteuid()) (void)CarryAttributes(m_target, m_old, to.fd);
    if (!NoMoreOpenThan(to.fd, m_target, m_old)) return false;
    (void)::flock(to.fd, LOCK_EX);
    if (!CopyContents(Fd, to.fd) || !Sync(to.fd)) return false;
    m_copy.Reset(to.fd);
    to.fd = -1;
    Step(ssCopyWritten);
    Step(ssBackupPlaced);
    return true;
  }

  // A private file Name with the old contents, synced; false when it could not be made (and then
  // it is not there).
  bool CopyFrom(int From, const QByteArray& Name, TFd& Copy) {
    Copy.Reset(::open(Name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (Copy.fd < 0) {
      m_copyErrno = errno;
      return false;
    }
    (void)::flock(Copy.fd, LOCK_EX);
    if (CopyContents(From, Copy.fd) && Sync(Copy.fd)) {
      MakeCopyPrivate(m_target, m_old, Copy.fd);
      return true;
    }
    m_copyErrno = errno;
    Copy.Reset();
    ::unlink(Name.constData());
    return false;
  }
  bool CopyOld(const QByteArray& Name) {
    TFd from(::open(m_target.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    return from.fd >= 0 && CopyFrom(from.fd, Name, m_copy);
  }

  // The copy beside the file, put in its backup's place; the older backup keeps a name of its own
  // until the save is done, and takes its place again when the save fails.
  bool CopyAsBackup(int Fd) {
    const QByteArray copy = m_names.Name("bak");
    m_copyErrno = 0;
    if (!CopyFrom(Fd, copy, m_copy)) {
      m_backupShut = m_copyErrno == EACCES || m_copyErrno == EPERM;
      return false;
    }
    Step(ssCopyWritten);
    if (PlaceBackup(copy)) return true;
    m_copy.Reset();
    return false;
  }

  // Puts the copy Copy (or a second name of the old contents) in the backup's place; the older
  // backup keeps a name of its own until the save is done, and takes its place again when the save
  // fails. False (and Copy gone) when it cannot be placed.
  bool PlaceBackup(const QByteArray& Copy) {
    const QByteArray backup = BackupName();
    // Another user's backup in a sticky folder: neither it nor a second name of it could be removed.
    if (!MayReplace(m_folder, backup)) {
      m_backupShut = true;
      ::unlink(Copy.constData());
      m_oldLock.Reset();
      return false;
    }
    m_older = m_names.Name("old");
    if (!LinkLocked(backup, m_older, m_olderLock)) {
      // Where the older backup can take no second name, a failed save leaves the old contents in it.
      m_olderGone = errno != ENOENT;
      m_older.clear();
    }
    if (::rename(Copy.constData(), backup.constData()) != 0) {
      if (!m_older.isEmpty()) ::unlink(m_older.constData());
      m_older.clear();
      ::unlink(Copy.constData());
      return false;
    }
    m_placedBackup = true;
    SyncFolder(m_folder);
    Step(ssBackupPlaced);
    return true;
  }

  // The older backup back in its place after a failed save.
  void TakeBackBackup() {
    if (!m_placedBackup) return;
    const QByteArray backup = BackupName();
    if (!m_older.isEmpty()) {
      ::rename(m_older.constData(), backup.constData());
    } else if (!m_olderGone) {
      // There was none: ours goes, if it is still ours (the copy, or a second name of the file).
      struct stat ours {}, there {};
      const bool known = m_copy.fd >= 0 ? ::fstat(m_copy.fd, &ours) == 0 : ::stat(m_target.constData(), &ours) == 0;
      if (known && ::lstat(backup.constData(), &there) == 0 && ours.st_ino == there.st_ino && ours.st_dev == there.st_dev)
        ::unlink(backup.constData());
    }
    m_older.clear();
    m_placedBackup = false;
    SyncFolder(m_folder);
  }

  // The copy in a folder of the user's own, where no backup is made beside the file.
  bool CopyToOwnFolder(int Fd) {
    const QByteArray folder = OwnCopyFolder();
    const QByteArray name = folder + OwnCopyPrefix(m_target) + QByteArray::number(qint64(::getpid())) + '-' +
                            QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".copy";
    m_copyErrno = 0;
    if (!CopyFrom(Fd, name, m_copy)) {
      const int code = m_copyErrno ? m_copyErrno : errno;
      Fail(QStringLiteral("No copy of its contents could be made before writing over it: ") + SystemError(code));
      return false;
    }
    SyncFolder(folder);
    m_ownCopy = name;
    Step(ssCopyWritten);
    return true;
  }

  // After a failed write in place: the old contents back in the file, and the older backup back in
  // its place. Where they cannot be put back, the copy stays (the backup, or the copy in the
  // user's folder, named in the reason).
  void PutBack(int Fd) {
    if (!(CopyContents(m_copy.fd, Fd) && Sync(Fd))) {
      if (!m_ownCopy.isEmpty())
        m_keptCopy = QStringLiteral(" The old contents are kept in \"%1\".").arg(QFile::decodeName(m_ownCopy));
      if (!m_older.isEmpty()) ::unlink(m_older.constData());
      return;
    }
    if (!m_ownCopy.isEmpty()) ::unlink(m_ownCopy.constData());
    TakeBackBackup();
  }

 public:
  QString KeptCopy() const { return m_keptCopy; }

 private:
  QByteArray m_target, m_folder;
  TSaveNames m_names;
  bool m_backup;
  bool m_existed = false;
  struct stat m_old {};
  QString m_error, m_keptCopy;
  TFd m_copy;               // the copy of the old contents
  TFd m_oldLock, m_olderLock;  // hold the locks of the second names below
  QByteArray m_older;       // the older backup's name of its own while the save runs
  QByteArray m_ownCopy;     // in place: the copy in the user's folder
  bool m_placedBackup = false;
  bool m_olderGone = false;
  bool m_backupShut = false;  // the folder takes no copy, or the backup cannot be replaced
  int m_copyErrno = 0;
};

bool SafeWriteFile(const QString& FileName, bool Backup, QString* Error,
                   const std::function<bool(TWriteSink&)>& Produce) {
  auto fail = [Error](const QString& Reason) {
    if (Error) *Error = Reason;
    return false;
  };
  QByteArray target = QFile::encodeName(FileName);
  int code = 0;
  if (target.isEmpty()) return fail(SystemError(ENOENT));
  if (!ResolveLinks(target, code)) return fail(SystemError(code));
  const QByteArray folder = target.left(target.lastIndexOf('/') + 1);
  RemoveLeftovers(folder);
  TSave save(target, folder, Backup);
  if (!save.Examine()) return fail(save.Error());
  const int byRename = save.ByRename(Produce);
  if (byRename == 0) return fail(save.Error());
  if (byRename == -1 && !save.InPlace(Produce)) return fail(save.Error() + save.KeptCopy());
  // The file is whole and new: what earlier saves of it that died kept of it is no longer needed.
  (void)DeadOwnCopies(target, true);
  return true;
}

}  // namespace

void SetSaveStepHook(std::function<void(TSaveStep)> Hook) { StepHook() = std::move(Hook); }

bool WriteFileWith(const QString& FileName, const std::function<bool(TWriteSink&)>& Produce, QString* Error,
                   bool Backup) {
  return SafeWriteFile(FileName, Backup, Error, Produce);
}

bool WriteFileAtomic(const QString& FileName, const QByteArray& Bytes, QString* Error, bool Backup) {
  return SafeWriteFile(FileName, Backup, Error,
                       [&Bytes](TWriteSink& Sink) { return Sink.Put(Bytes.constData(), Bytes.size()); });
}

QStringList LeftOldCopies(const QString& FileName) {
  QByteArray target = QFile::encodeName(FileName);
  int code = 0;
  if (target.isEmpty() || !ResolveLinks(target, code)) return {};
  return DeadOwnCopies(target, false);
}

void IgnoreFileSizeSignal() { ::signal(SIGXFSZ, SIG_IGN); }
