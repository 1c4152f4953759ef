#pragma once
// The pieces a save is made of, each on its own: checked writes and copies, syncs, the attributes
// a file carries, the names of a save's files, and the copies of a file's last version (the one
// record a save keeps of what it may break). Used by SafeWrite only.
#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

#include "platform/SafeWrite.h"

namespace safewrite {

void Step(TSaveStep S);
QString SystemError(int Code);

// A descriptor closed when it goes.
struct TFd {
  int fd = -1;
  TFd() = default;
  explicit TFd(int Fd) : fd(Fd) {}
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  ~TFd() { Reset(); }
  void Reset(int Fd = -1);
  int Release() {
    const int f = fd;
    fd = -1;
    return f;
  }
};

// Writes all of Data at the current position; errno tells why when it fails.
bool WriteAll(int Fd, const char* Data, qsizetype Size);
// Copies all of From (from its start) over To (from its start) and cuts To there; errno tells why
// when it fails. Needs no memory but its stack: it also runs when memory has run out.
bool CopyContents(int From, int To);
// The file on the disk; each sync is a step of the save.
bool Sync(int Fd);
void SyncFolder(const QByteArray& Folder);

// Every write goes through unbuffered and checked: a full disk shows at the write that meets it.
class TFileSink final : public TWriteSink {
 public:
  explicit TFileSink(int Fd) : m_fd(Fd) {}
  bool Put(const char* Data, qsizetype Size) override;
  // The contents end where the producer stopped, are all there and on the disk.
  bool Finish();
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

// ---- attributes ----

// Gives the open file Fd the owner, group, extended attributes and mode of the file Path, Old
// telling those; false when any of them does not hold.
bool CarryAttributes(const QByteArray& Path, const struct stat& Old, int Fd);
// A copy of the old contents at least as private as the file.
void MakeCopyPrivate(const QByteArray& Path, const struct stat& Old, int Fd);
// Whether the file St (open as Fd) lets in nobody the file Path (Old telling its state) keeps out:
// the same owner and group, no permission bit the file lacks, the same ACL.
bool NoMoreOpenThan(int Fd, const QByteArray& Path, const struct stat& Old);
// Whether Name in a sticky folder is one this process may replace (a name not there can be made).
bool MayReplace(const QByteArray& Folder, const QByteArray& Name);

// ---- names ----

// Follows links, the whole chain, to the name of the file they lead to (which may not exist yet).
bool ResolveLinks(QByteArray& Path, int& Errno);
// Removes the temporaries that saves which died left in Folder.
void RemoveLeftovers(const QByteArray& Folder);
// A stem for this save's temporary beside the file, known as live until the save ends.
class TSaveNames {
 public:
  explicit TSaveNames(const QByteArray& Folder);
  ~TSaveNames();
  TSaveNames(const TSaveNames&) = delete;
  TSaveNames& operator=(const TSaveNames&) = delete;
  QByteArray Name(const char* Kind) const { return m_folder + m_stem + '.' + Kind; }

 private:
  QByteArray m_folder, m_stem;
};

// ---- the copies of a file's last version ----

// A copy of the last version of a file, named for that file, beside it or in the user's own folder.
// Its last part tells its state: ".part" while it is filled (never a version), ".prev" once whole
// and synced while the file may not hold that version (a save writes, or died writing), ".kept"
// once the file holds a newer version that the backup could not take the place of. A save that
// runs holds a lock on each of its copies.
enum TCopyState { csPart, csPrev, csKept };
struct TCopy {
  QByteArray stem;  // the name without its state
  TCopyState state = csPart;
  bool beside = false;
  bool earlier = false;  // a ".copy" an earlier build kept, perhaps cut short: kept, never a version
  QByteArray Name() const;
  QByteArray Folder() const { return stem.left(stem.lastIndexOf('/') + 1); }
};
// The copies of Target that no running save holds, in both places; the parts among them are
// removed. Only the saver's own copies count (root's: those of the file's owner too).
std::vector<TCopy> DeadCopies(const QByteArray& Target);
// Fills a new copy of Target in the given place from From (Old: the file's state), syncs it and
// names it ".prev"; the copy is left open and locked in Fd. False (nothing left) when it cannot
// be made, errno telling why.
bool MakeCopy(const QByteArray& Target, const struct stat& Old, bool Beside, int From, TCopy& Copy, TFd& Fd);
// A second name of Target beside it, in the state ".prev", open and locked in Fd.
bool LinkCopy(const QByteArray& Target, TCopy& Copy, TFd& Fd);
// Gives the copy the state To: the name changes in its folder, which is synced.
bool Rename(TCopy& Copy, TCopyState To);
// The folder of the user's own copies.
QByteArray OwnCopyFolder();

}  // namespace safewrite
