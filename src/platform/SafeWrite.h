#pragma once
// The one way the program writes a file. It decides, before the first byte, how the file is
// replaced:
// - A regular file with one name whose owner, group, mode and extended attributes (its ACL too)
//   a new file can take, or a file not there yet: the new contents go to a private temporary
//   file beside it, which takes those attributes, is written, checked and synced, and is then
//   renamed over the file; the folder is synced. With Backup, the old contents become the "~"
//   backup just before that rename, and a rename that fails puts the older backup back.
// - Any other file (another user's, one with more names, one whose attributes cannot be carried,
//   one in a folder that takes no new file): a complete, synced copy of its old contents is made
//   first (the "~" backup, or a private copy in the user's own folder removed after success),
//   then the file is written over, cut to its new length and synced; a failure puts the old
//   contents back.
// - A file whose only other name is its own "~" backup takes the first way: the backup keeps the
//   old contents.
// Where the folder takes no new file (or the backup is another user's in a sticky folder), a "~"
// backup that can be written and lets nobody in whom the file keeps out takes the old contents in
// place. A new file gets what a plain creation there gives (the umask, or the folder's default ACL).
// Links are followed, the whole chain, to the file they name. A failed write leaves the file and
// its backup as they were, and Error holds the system's reason. Leftovers of a save that died in
// the same folder are removed by the next save there; those of a save still running (each of its
// files is locked while it runs) are left. A copy in the user's folder that a save which died left
// behind is removed by the next completed save of that file.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>

// Where a writer's producer puts its bytes. Put is false once a write failed: the producer stops
// then and returns false.
class TWriteSink {
 public:
  virtual ~TWriteSink() = default;
  virtual bool Put(const char* Data, qsizetype Size) = 0;
};
// Contents made piece by piece while they are written, so that a large file is never held whole
// in memory. Produce returns false when it stopped (a failed Put); an exception it throws
// (bad_alloc) leaves the file and its backup as they were and is passed on.
bool WriteFileWith(const QString& FileName, const std::function<bool(TWriteSink&)>& Produce,
                   QString* Error = nullptr, bool Backup = false);
// The same for raw bytes.
bool WriteFileAtomic(const QString& FileName, const QByteArray& Bytes, QString* Error = nullptr,
                     bool Backup = false);

// The steps of a save, in order, named for tests that stop a save at one of them.
enum TSaveStep {
  ssTempCreated,      // the temporary file exists, private, still empty
  ssTempPrepared,     // it carries the file's attributes
  ssTempWritten,      // the new contents are in it, synced
  ssOldLinked,        // a second name holds the old contents for the backup
  ssCopyWritten,      // in place: the copy of the old contents is complete and synced
  ssBackupPlaced,     // the old contents are the backup (both ways)
  ssRenamed,          // the temporary took the file's name
  ssWrittenOver,      // in place: the new contents are written over the old
  ssSaveDone,         // everything is in place and synced; only clean-up follows
  ssFileSynced,       // a file of the save (the temporary, a copy, the file) was synced
  ssFolderSynced,     // a folder the save changed was synced
};
// Called at each step when set; for tests only.
void SetSaveStepHook(std::function<void(TSaveStep)> Hook);

// The copies of FileName's old contents that saves which died left in the user's folder, to be
// named to the user; the next completed save of the file removes them.
QStringList LeftOldCopies(const QString& FileName);

// A file grown past the process's size limit (ulimit -f) ends the program by default; ignored, the
// write fails with EFBIG and is reported like a full disk. Called once at start-up.
void IgnoreFileSizeSignal();

