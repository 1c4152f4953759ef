#pragma once
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <vector>
#include <sys/resource.h>
#include <sys/wait.h>

#include "platform/MemoryInfo.h"

class QFileDialog;
class QWidget;

namespace testenv {
// A private working folder (also HOME) for the whole test program, created by the test main.
QString WorkDir();
// Path of a file under tests/fixtures.
QString Fixture(const QString& name);
// A table written by Python's csv module at test time (fixtures/csv_tables.py): its file's bytes
// and the texts its cells must hold once read, a row a list, the names row first.
struct TCsvTable {
  QByteArray Bytes;
  QList<QStringList> Cells;
};
// Count seeded random tables of texts with commas, quotes, TABs and line breaks. Empty when there
// is no python3 (the caller skips). LateTabs: how many have a TAB inside a quoted field on a later
// line of their first record.
QList<TCsvTable> PythonCsvTables(int Count, int Seed, int* LateTabs = nullptr);
// Lines written as UTF-8 literals, as a table of texts is easiest to read.
QStringList L(std::initializer_list<const char*> Lines);
// Whole-file bytes; empty when the file cannot be read.
QByteArray ReadBytes(const QString& path);
// Writes bytes over a file; false when it cannot be written.
bool WriteBytes(const QString& path, const QByteArray& bytes);
// Runs Act once the program's own event loop runs with the window Window() gives shown. Start-up
// pumps events while it builds its windows, so a plain timer may fire before they exist.
void WhenRunning(std::function<QWidget*()> Window, std::function<void()> Act);

// While it lives, no file of this process grows beyond Bytes: a write past that fails (EFBIG) as
// on a full disk, without root. SIGXFSZ is ignored meanwhile; both come back afterwards.
class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(qint64 Bytes);
  ~TFileSizeLimit();
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

 private:
  rlimit m_old{};
  void (*m_oldHandler)(int) = nullptr;
};

// Every file of a folder (names starting with a dot too) with its bytes.
QMap<QString, QByteArray> FolderBytes(const QString& Folder);

// A writer of a user's file, as one row of a table of such writers.
struct TWriterCase {
  const char* Name;
  QString File;                    // what it writes
  std::function<void()> Change;    // makes the document differ from its file; same size each time
  std::function<void()> Save;      // the command that writes
  std::function<bool()> Unsaved;   // the document counts as modified; unset for outputs
  std::function<QStringList()> Errors;  // the error boxes shown since the last ClearErrors
  std::function<void()> ClearErrors;
};
// Saves twice (the file then holds its size S, and a backup where one is kept), changes the document, then saves with the disk
// "full" at S / 2 (a write fails midway) and at S - 1 (the last piece fails): each failure is
// said in one box naming the file, leaves every file of its folder (the old file, its backup)
// byte for byte as it was and no temporary file, and the document unsaved. A last save without
// a limit succeeds.
void ExpectFailedWritesChangeNothing(const TWriterCase& Case);
// Caps this process's address space at what it uses now plus RoomBytes (RLIMIT_AS): for a child
// process that must meet memory running out. False where the limit cannot be set.
bool LimitAddressSpace(qint64 RoomBytes);
// Takes such a cap off again, so that a child can check what it did.
void LiftAddressSpaceLimit();
// Whether such a cap makes allocations fail: not under AddressSanitizer, where a test that needs
// memory to really run out skips.
constexpr bool AllocationsMeetLimits = !UnderAddressSanitizer;
// A child process's end for a death test: exit code 0 when Ok, else Why on stderr and code 1.
[[noreturn]] void EndChild(bool Ok, const QString& Why);
// A child that ran short of memory and left everything as it was ends with this code.
constexpr int kToldUnchanged = 2;
// A death test's judge of a child under a memory cap: done (0) or told with nothing changed
// (kToldUnchanged), the second kind counted in Told.
struct TDoneOrTold {
  int* Told;
  bool operator()(int Status) const {
    if (!WIFEXITED(Status)) return false;
    *Told += WEXITSTATUS(Status) == kToldUnchanged;
    return WEXITSTATUS(Status) == 0 || WEXITSTATUS(Status) == kToldUnchanged;
  }
};
// A memory estimate against the peak it estimates, over a table of files: each content written
// with LF, CR LF and CR line ends (Head, then its lines), and each file measured in a child
// process of its own, so that nothing else of the test program counts: Estimate(Path) there, then
// Prepare(Path), whose result loads the file and tells how many lines it took, with the peak of
// resident memory taken around that load alone. The estimate must be at least the peak and at
// most Factor times it, and the load must take every line; each row is printed.
struct TEstimateContent {
  const char* Name;
  int Lines;
  std::function<QByteArray(int Line)> Line;
};
struct TEstimateCase {
  std::vector<TEstimateContent> Contents;
  std::function<QByteArray(const TEstimateContent&)> Head;
  double Factor;
  std::function<double(const QString& Path)> Estimate;
  std::function<std::function<double()>(const QString& Path)> Prepare;
};
void ExpectEstimatesCoverPeaks(const TEstimateCase& Case);
// Types Name into a file dialog's name field and accepts, as a user does. (QFileDialog::selectFile
// leaves the field as it is once the field has the focus, and the dialog would take the old name.)
void TypeFileNameAndAccept(QFileDialog* Dialog, const QString& Name);
}  // namespace testenv
