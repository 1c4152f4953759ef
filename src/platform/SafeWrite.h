#pragma once
// The one way the program writes a file, and the one rule it keeps: at every moment of a save,
// after a kill at any step, and after any sequence of killed and completed saves, the last
// contents a save completed (or the file as it was before the first save) exist whole on the disk
// under a name the user has or is told: the file, its "~" backup, or a copy the program names
// (LeftCopiesWarning). A completed save's backup is a whole earlier version, never a file a killed
// save left mixed.
//
// The record that keeps it is one copy of the last version, named for the file (beside it, or in
// the user's own folder), filled under a name of its own and named as a version only once whole
// and synced. While it is there the file may not hold that version: the next save takes the
// previous version from it, never from the file, puts it in the backup, and only then removes it.
// A save:
// - By rename, when the file has one name (or its only other name is its own backup) and its
//   owner, group, mode and extended attributes a new file can take, or when it is not there yet:
//   the new contents go to a private temporary beside it, which takes those attributes, is
//   written, synced and renamed over the file. With Backup the old version first takes a second
//   name (the record) that becomes the backup after that rename.
// - In place otherwise (more names, attributes a new file cannot take, a folder that takes no new
//   file): the record is made first (unless a save that died left one), then the file is written
//   over, cut to its new length and synced; a failure puts the record's contents back.
// Then the record becomes the backup: renamed over it; or, where the folder takes no new file,
//   written into it, only when the backup lets in nobody the file kept out (owner, group, mode,
//   ACL, one name) and only once its room is taken; where neither can be done the backup stays as
//   it was and the record stays, named, until the next completed save. Without Backup the record
//   goes once the file is whole.
// A new file gets what a plain creation there gives (the umask, or the folder's default ACL).
// Links are followed, the whole chain, to the file they name. A failed write leaves the file and
// its backup as they were, and Error holds the system's reason. The temporaries of saves that
// died in the same folder are removed by the next save there; those of a save still running (each
// of its files is locked while it runs) are left.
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

// The steps of a save, named for tests that stop a save at one of them.
enum TSaveStep {
  ssTempCreated,   // the temporary file exists, private, still empty
  ssTempPrepared,  // it carries the file's attributes
  ssTempWritten,   // the new contents are in it, synced
  ssCopyWritten,   // the record of the last version is whole, synced and named
  ssRenamed,       // the temporary took the file's name
  ssWrittenOver,   // in place: the new contents are written over the old, not yet synced
  ssBackupPlaced,  // the backup holds the last version, or the record is kept in its stead
  ssSaveDone,      // the save is complete: the copies it no longer needs are gone
  ssFileSynced,    // a file of the save (the temporary, a copy, the file, the backup) was synced
  ssFolderSynced,  // a folder the save changed was synced
  ssPieceWritten,  // a piece of contents was written: the new contents, a copy, the backup
};
// Called at each step when set; for tests only.
void SetSaveStepHook(std::function<void(TSaveStep)> Hook);

// The copies of FileName's versions that saves left, to be named to the user: those of saves that
// died (the file may be mixed) and those kept where the backup could not take the old contents.
QStringList LeftOldCopies(const QString& FileName);
// What to tell the user of them before the file is opened or saved, and what the next completed
// save does with each (Backup: whether it makes a backup); empty when there are none.
QString LeftCopiesWarning(const QString& FileName, bool Backup);

// A file grown past the process's size limit (ulimit -f) ends the program by default; ignored, the
// write fails with EFBIG and is reported like a full disk. Called once at start-up.
void IgnoreFileSizeSignal();
