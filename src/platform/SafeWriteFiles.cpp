#include "platform/SafeWriteFiles.h"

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

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/AppPaths.h"

namespace safewrite {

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
    Step(ssPieceWritten);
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

void TFd::Reset(int Fd) {
  if (fd >= 0) ::close(fd);
  fd = Fd;
}

bool TFileSink::Put(const char* Data, qsizetype Size) {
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
  Step(ssPieceWritten);
  return true;
}

bool TFileSink::Finish() {
  if (m_errno != 0) return false;
  struct stat st {};
  if (::ftruncate(m_fd, m_written) != 0 || ::fstat(m_fd, &st) != 0) return Fail(errno);
  if (st.st_size != m_written) return Fail(EIO);
  return Sync(m_fd) || Fail(errno);
}

// ---- names of a save, and leftovers of saves that died ----

// The temporary a save makes beside the target is named ".dezavu-<pid>-<random>.tmp" and locked
// while the save runs. (".bak" and ".old" are what saves of earlier builds left.)
namespace {
constexpr char kPrefix[] = ".dezavu-";
constexpr qsizetype kPrefixSize = sizeof kPrefix - 1;
std::mutex g_liveMutex;
std::set<QByteArray> g_liveStems;  // saves of this process still running

bool IsOurKind(const QByteArray& Name) {
  return Name.endsWith(".tmp") || Name.endsWith(".bak") || Name.endsWith(".old");
}

bool ProcessAlive(pid_t Pid) { return ::kill(Pid, 0) == 0 || errno == EPERM; }

}  // namespace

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

TSaveNames::TSaveNames(const QByteArray& Folder) : m_folder(Folder) {
  m_stem = kPrefix + QByteArray::number(qint64(::getpid())) + '-' +
           QByteArray::number(QRandomGenerator::global()->generate(), 36);
  const std::lock_guard<std::mutex> lock(g_liveMutex);
  g_liveStems.insert(m_folder + m_stem);
}
TSaveNames::~TSaveNames() {
  const std::lock_guard<std::mutex> lock(g_liveMutex);
  g_liveStems.erase(m_folder + m_stem);
}

// ---- attributes ----

// The names of the extended attributes of a file (by path) or of an open file; false when they
// cannot be listed (a file system without them has none).
namespace {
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

}  // namespace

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

static bool HasAcl(const char* Path) { return ::lgetxattr(Path, "system.posix_acl_access", nullptr, 0) >= 0; }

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

// ---- the copies of a file's last version ----

namespace {

constexpr const char* kStates[] = {".part", ".prev", ".kept"};

QByteArray Digest(const QByteArray& Text) {
  return QCryptographicHash::hash(Text, QCryptographicHash::Sha256).toHex().left(16);
}

// The start of the names of Target's copies in either place: beside it, a digest of its name
// (a name may be as long as a name can be); in the user's folder, its name and a digest of its
// full path, so that the copies of one file are found again and told apart from another's of the
// same name.
QByteArray CopyPrefix(const QByteArray& Target, bool Beside) {
  const qsizetype slash = Target.lastIndexOf('/');
  const QByteArray name = Target.mid(slash + 1);
  if (Beside) return Target.left(slash + 1) + ".dezavu-copy-" + Digest(name) + '.';
  const QString full = QDir::cleanPath(QFileInfo(QFile::decodeName(Target)).absoluteFilePath());
  const QString own = QDir(UserDataFolder()).filePath(QStringLiteral("Saving"));
  return QFile::encodeName(own) + '/' + name.left(100) + '.' + Digest(full.toUtf8()) + '.';
}

// The state a copy's name ends in; -1 for none. A ".copy" is what earlier builds kept in the
// user's folder, perhaps cut short: it is named and removed as a kept copy, never taken as a version.
int StateOf(const QByteArray& Name) {
  for (int s = csPart; s <= csKept; ++s)
    if (Name.endsWith(kStates[s])) return s;
  return Name.endsWith(".copy") ? int(csKept) : -1;
}

}  // namespace

QByteArray TCopy::Name() const { return stem + (earlier ? ".copy" : kStates[state]); }

TCopy NewCopy(const QByteArray& Target, bool Beside) {
  TCopy copy;
  copy.beside = Beside;
  copy.stem = CopyPrefix(Target, Beside) + QByteArray::number(qint64(::getpid())) + '-' +
              QByteArray::number(QRandomGenerator::global()->generate(), 36);
  return copy;
}

QByteArray OwnCopyFolder() {
  const QString own = QDir(UserDataFolder()).filePath(QStringLiteral("Saving"));
  QDir().mkpath(own);
  (void)::chmod(QFile::encodeName(own).constData(), 0700);
  return QFile::encodeName(own) + '/';
}

std::vector<TCopy> DeadCopies(const QByteArray& Target) {
  std::vector<TCopy> out;
  struct stat file {};
  const bool fileThere = ::stat(Target.constData(), &file) == 0;
  const uid_t me = ::geteuid();
  for (const bool beside : {true, false}) {
    const QByteArray prefix = CopyPrefix(Target, beside);
    const QByteArray folder = prefix.left(prefix.lastIndexOf('/') + 1), start = prefix.mid(folder.size());
    DIR* dir = ::opendir(folder.constData());
    if (!dir) continue;
    std::vector<QByteArray> names;
    while (const dirent* e = ::readdir(dir)) {
      const QByteArray name(e->d_name);
      if (name.startsWith(start) && StateOf(name) >= 0) names.push_back(name);
    }
    ::closedir(dir);
    for (const QByteArray& name : names) {
      const QByteArray path = folder + name;
      TFd fd(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
      struct stat st {};
      if (fd.fd < 0 || ::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode) ||
          !(st.st_uid == me || (me == 0 && fileThere && st.st_uid == file.st_uid)) ||
          ::flock(fd.fd, LOCK_EX | LOCK_NB) != 0)
        continue;
      const int state = StateOf(name);
      const qsizetype suffix = name.endsWith(".copy") ? 5 : qsizetype(std::strlen(kStates[state]));
      if (state == csPart) {
        ::unlink(path.constData());
        continue;
      }
      TCopy copy;
      copy.stem = path.left(path.size() - suffix);
      copy.state = TCopyState(state);
      copy.beside = beside;
      copy.earlier = name.endsWith(".copy");
      out.push_back(copy);
    }
  }
  return out;
}

bool MakeCopy(const QByteArray& Target, const struct stat& Old, bool Beside, int From, TCopy& Copy, TFd& Fd) {
  if (!Beside) (void)OwnCopyFolder();
  Copy = NewCopy(Target, Beside);
  const QByteArray part = Copy.Name();
  // Private from its creation, and under a name no version is taken from until it is whole.
  Fd.Reset(::open(part.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (Fd.fd < 0) return false;
  (void)::flock(Fd.fd, LOCK_EX);
  if (CopyContents(From, Fd.fd)) {
    MakeCopyPrivate(Target, Old, Fd.fd);
    if (Sync(Fd.fd) && Rename(Copy, csPrev)) return true;
  }
  const int code = errno;
  Fd.Reset();
  ::unlink(part.constData());
  errno = code;
  return false;
}

bool LinkCopy(const QByteArray& Target, TCopy& Copy, TFd& Fd) {
  Copy = NewCopy(Target, true);
  Copy.state = csPrev;
  if (::link(Target.constData(), Copy.Name().constData()) != 0) return false;
  Fd.Reset(::open(Copy.Name().constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (Fd.fd < 0) {
    ::unlink(Copy.Name().constData());
    return false;
  }
  (void)::flock(Fd.fd, LOCK_EX);
  SyncFolder(Copy.Folder());
  return true;
}

bool Rename(TCopy& Copy, TCopyState To) {
  const QByteArray from = Copy.Name();
  const TCopyState was = Copy.state;
  Copy.state = To;
  if (from == Copy.Name()) return true;
  if (::rename(from.constData(), Copy.Name().constData()) != 0) {
    Copy.state = was;
    return false;
  }
  SyncFolder(Copy.Folder());
  return true;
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


}  // namespace safewrite

void SetSaveStepHook(std::function<void(TSaveStep)> Hook) { safewrite::StepHook() = std::move(Hook); }
