#include "platform/SafeWrite.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Backup.h"
#include "platform/SafeWriteFiles.h"

using namespace safewrite;

namespace {

bool SameFile(const struct stat& A, const struct stat& B) { return A.st_ino == B.st_ino && A.st_dev == B.st_dev; }

// One save of one file, a short sequence of steps over its record: the copy of the last version,
// made by this save or left by one that died.
class TSave {
 public:
  TSave(const QByteArray& Target, const QByteArray& Folder, bool Backup)
      : m_target(Target), m_folder(Folder), m_names(Folder), m_backup(Backup) {}

  // Whether the file is there to be replaced, and what saves that died left of it; false (reason
  // set) when it cannot be written.
  bool Examine() {
    m_existed = ::stat(m_target.constData(), &m_old) == 0;
    if (!m_existed && errno != ENOENT) return Fail(errno);
    if (m_existed && S_ISDIR(m_old.st_mode)) return Fail(EISDIR);
    // A pipe or a device is no file to keep a version of.
    if (m_existed && !S_ISREG(m_old.st_mode)) return Fail(QStringLiteral("It is not a regular file."));
    if (m_existed && ::faccessat(AT_FDCWD, m_target.constData(), W_OK, AT_EACCESS) != 0) return Fail(errno);
    TakeRecord();
    const QByteArray backup = BackupName();
    m_backupThere = ::lstat(backup.constData(), &m_backupBefore) == 0;
    const QByteArray folder = m_folder.isEmpty() ? QByteArray(".") : m_folder;
    m_besideBackup = ::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) == 0 &&
                     MayReplace(m_folder, backup);
    return true;
  }

  // 1 written, 0 failed, -1 when the file is to be written in place instead.
  int ByRename(const std::function<bool(TWriteSink&)>& Produce) {
    // A file whose other name is its own backup is the state a save of an earlier build that died
    // between the backup and the rename leaves: the backup keeps that name and the old version.
    const bool backupIsTwin = m_existed && m_old.st_nlink == 2 && m_backupThere && SameFile(m_backupBefore, m_old);
    // A file with more names keeps them only when written in place.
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
    // The old version takes a name of its own before the file's name goes to the new one: a
    // second name where the backup is replaced beside it, else a copy. None is no reason to
    // refuse the save (the file keeps the version until the rename).
    if (m_backup && m_existed && m_recordFd.fd < 0 && !backupIsTwin) {
      if (m_besideBackup && LinkCopy(m_target, m_record, m_recordFd)) {
        Step(ssCopyWritten);
      } else {
        TFd from(::open(m_target.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (from.fd >= 0) (void)MakeRecord(from.fd);
      }
    }
    if (::rename(temp.constData(), m_target.constData()) != 0) {
      const int code = errno;
      DropOwnRecord();
      return Fail(code);
    }
    keepTemp = true;
    Step(ssRenamed);
    SyncFolder(m_folder);
    PlaceBackup();
    return 1;
  }

  bool InPlace(const std::function<bool(TWriteSink&)>& Produce) {
    TFd fd(::open(m_target.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    if (fd.fd < 0) return Fail(errno);
    struct stat now {};
    if (::fstat(fd.fd, &now) != 0) return Fail(errno);
    if (!S_ISREG(now.st_mode)) return Fail(QStringLiteral("It is not a regular file."));
    m_old = now;
    // A whole, synced record of the last version before the first byte is written over; the
    // record a dead save left holds it already (the file may be mixed).
    if (m_recordFd.fd < 0 && !MakeRecord(fd.fd))
      return Fail(QStringLiteral("No copy of its contents could be made before writing over it: ") + SystemError(errno));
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
    PlaceBackup();
    return true;
  }

  int Fail(int Code) { return Fail(SystemError(Code)); }
  int Fail(const QString& Reason) {
    m_error = Reason;
    return 0;
  }
  const QString& Error() const { return m_error; }
  QString KeptCopy() const { return m_keptCopy; }

 private:
  QByteArray BackupName() const { return QFile::encodeName(BackupFileName(QFile::decodeName(m_target))); }

  // The record a save that died left (a whole copy of the last version: the file may be mixed),
  // taken and locked; the copies kept for the backup go once this save completes. A record that
  // is a second name of the file is only that: the file is whole.
  void TakeRecord() {
    for (const TCopy& copy : DeadCopies(m_target)) {
      if (copy.state != csPrev || copy.earlier || m_recordFd.fd >= 0) {
        m_others.push_back(copy);
        continue;
      }
      TFd fd(::open(copy.Name().constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
      struct stat st {};
      if (fd.fd < 0 || ::fstat(fd.fd, &st) != 0 || ::flock(fd.fd, LOCK_EX | LOCK_NB) != 0) continue;
      if (m_existed && SameFile(st, m_old)) {
        ::unlink(copy.Name().constData());
        SyncFolder(copy.Folder());
        (void)::stat(m_target.constData(), &m_old);
        continue;
      }
      m_record = copy;
      m_recordFd.Reset(fd.Release());
      m_adopted = true;
    }
  }

  // A record of the old contents read from From: beside the file where it is to become the
  // backup there, else (or where none can be made there) in the user's own folder.
  bool MakeRecord(int From) {
    const bool beside = m_backup && m_besideBackup;
    if (!MakeCopy(m_target, m_old, beside, From, m_record, m_recordFd) &&
        !(beside && MakeCopy(m_target, m_old, false, From, m_record, m_recordFd)))
      return false;
    Step(ssCopyWritten);
    return true;
  }

  // The record this save made goes (a failed save leaves what it found).
  void DropOwnRecord() {
    if (m_recordFd.fd < 0 || m_adopted) return;
    ::unlink(m_record.Name().constData());
    m_recordFd.Reset();
  }

  // The file is whole and new: the last version goes from the record to the backup, and only then
  // is the record removed; where the backup cannot take it, the record stays, named, until the
  // next completed save. Then the copies earlier saves kept go.
  void PlaceBackup() {
    if (m_recordFd.fd >= 0) {
      bool placed = !m_backup;
      if (!placed && m_besideBackup) placed = RenameIntoBackup();
      if (!placed) placed = WriteIntoBackup();
      if (!placed) KeepRecord();
      // A record beside the file was renamed over the backup; any other goes now.
      if (placed && !m_recordMoved && ::unlink(m_record.Name().constData()) == 0)
        SyncFolder(m_record.Folder());
      if (m_backup) Step(ssBackupPlaced);
    }
    for (const TCopy& copy : m_others)
      if (::unlink(copy.Name().constData()) == 0) SyncFolder(copy.Folder());
    Step(ssSaveDone);
  }

  // The record kept in the backup's stead, in the user's folder (a copy of it made there first
  // when it is beside the file).
  void KeepRecord() {
    TCopy own;
    TFd ownFd;
    if (m_record.beside && MakeCopy(m_target, m_old, false, m_recordFd.fd, own, ownFd)) {
      ::unlink(m_record.Name().constData());
      SyncFolder(m_record.Folder());
      m_record = own;
      m_recordFd.Reset(ownFd.Release());
    }
    (void)Rename(m_record, csKept);
  }

  // The record renamed over the backup; a record in the user's folder is first copied beside it.
  bool RenameIntoBackup() {
    const QByteArray backup = BackupName();
    TCopy beside;
    TFd besideFd;
    if (!m_record.beside && !MakeCopy(m_target, m_old, true, m_recordFd.fd, beside, besideFd)) return false;
    const TCopy& from = m_record.beside ? m_record : beside;
    if (::rename(from.Name().constData(), backup.constData()) != 0) {
      if (!m_record.beside) ::unlink(beside.Name().constData());
      return false;
    }
    m_recordMoved = m_record.beside;
    SyncFolder(m_folder);
    return true;
  }

  // Where no copy can be renamed over the backup: the record written into it, only when nobody
  // else can hold it open (one name, and before this save no more open than the file: owner,
  // group, mode, ACL) and only once its room is taken, so that a full disk leaves it as it was.
  // A write refused all the same leaves it empty, and the record kept.
  bool WriteIntoBackup() {
    const struct stat& was = m_backupBefore;
    if (!m_backupThere || !S_ISREG(was.st_mode) || was.st_nlink != 1 || SameFile(was, m_old) ||
        was.st_uid != m_old.st_uid || was.st_gid != m_old.st_gid || (was.st_mode & 077 & ~m_old.st_mode) != 0)
      return false;
    TFd to(::open(BackupName().constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {}, from {};
    if (to.fd < 0 || ::fstat(to.fd, &st) != 0 || !SameFile(st, was) || st.st_nlink != 1 ||
        !NoMoreOpenThan(to.fd, m_target, m_old) || ::flock(to.fd, LOCK_EX | LOCK_NB) != 0 ||
        ::fstat(m_recordFd.fd, &from) != 0)
      return false;
    if (from.st_size > 0 && ::posix_fallocate(to.fd, 0, from.st_size) != 0) {
      (void)::ftruncate(to.fd, st.st_size);  // what a failed reservation may have added
      return false;
    }
    if (CopyContents(m_recordFd.fd, to.fd) && Sync(to.fd)) return true;
    // Refused within the room taken (an I/O error): no half version stays under the backup's name.
    (void)::ftruncate(to.fd, 0);
    return false;
  }

  // After a failed write in place: the record's contents back in the file. Where they cannot be
  // put back, the record stays and the reason names it.
  void PutBack(int Fd) {
    if (CopyContents(m_recordFd.fd, Fd) && Sync(Fd)) {
      DropOwnRecord();
      return;
    }
    m_keptCopy = QStringLiteral(" The old contents are kept in \"%1\".").arg(QFile::decodeName(m_record.Name()));
  }

  // A write or a cut by anyone but root drops the set-id bits; the owner sets them again.
  bool KeepSetIdBits(int Fd) {
    struct stat now {};
    if (!m_existed || ::fstat(Fd, &now) != 0 || (now.st_mode & 07777) == (m_old.st_mode & 07777)) return true;
    if (now.st_uid != ::geteuid()) return true;  // not ours to set
    return ::fchmod(Fd, m_old.st_mode & 07777) == 0 && Sync(Fd);
  }

  QByteArray m_target, m_folder;
  TSaveNames m_names;
  bool m_backup;
  bool m_existed = false;
  struct stat m_old {};
  struct stat m_backupBefore {};  // the backup as it was before the save
  bool m_backupThere = false;
  bool m_besideBackup = false;  // a copy beside the file can be renamed over the backup
  TCopy m_record;               // the copy of the last version
  TFd m_recordFd;               // open and locked while the save runs
  bool m_adopted = false;       // left by a save that died
  bool m_recordMoved = false;   // renamed over the backup
  std::vector<TCopy> m_others;  // copies earlier saves kept, removed once this one completes
  QString m_error, m_keptCopy;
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
  return true;
}

std::vector<TCopy> LeftCopies(const QString& FileName) {
  QByteArray target = QFile::encodeName(FileName);
  int code = 0;
  if (target.isEmpty() || !ResolveLinks(target, code)) return {};
  return DeadCopies(target);
}

}  // namespace

bool WriteFileWith(const QString& FileName, const std::function<bool(TWriteSink&)>& Produce, QString* Error,
                   bool Backup) {
  return SafeWriteFile(FileName, Backup, Error, Produce);
}

bool WriteFileAtomic(const QString& FileName, const QByteArray& Bytes, QString* Error, bool Backup) {
  return SafeWriteFile(FileName, Backup, Error,
                       [&Bytes](TWriteSink& Sink) { return Sink.Put(Bytes.constData(), Bytes.size()); });
}

QStringList LeftOldCopies(const QString& FileName) {
  QStringList out;
  for (const TCopy& copy : LeftCopies(FileName)) out << QFile::decodeName(copy.Name());
  return out;
}

QString LeftCopiesWarning(const QString& FileName, bool Backup) {
  QStringList died, kept;
  for (const TCopy& copy : LeftCopies(FileName))
    (copy.state == csPrev && !copy.earlier ? died : kept) << QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(QFile::decodeName(copy.Name())));
  const QString file = QDir::toNativeSeparators(FileName);
  QStringList text;
  if (!died.isEmpty()) {
    const QString next =
        Backup ? QStringLiteral("the next completed save puts them in the backup \"%1\" (or, where the backup cannot "
                                "take them, keeps this copy until the save after), then removes this copy.")
                     .arg(QDir::toNativeSeparators(BackupFileName(FileName)))
               : QStringLiteral("backups are off, so the next completed save removes this copy: copy it elsewhere to "
                                "keep it.");
    text << QStringLiteral("A save of \"%1\" did not complete. Its last saved contents are kept in %2; %3")
                .arg(file, died.join(QStringLiteral(", ")), next);
  }
  if (!kept.isEmpty())
    text << QStringLiteral("The backup of \"%1\" could not be written. Its previous contents are kept in %2 "
                           "instead; the next completed save removes this copy.")
                .arg(file, kept.join(QStringLiteral(", ")));
  return text.join(QStringLiteral("\n\n"));
}

void IgnoreFileSizeSignal() { ::signal(SIGXFSZ, SIG_IGN); }
