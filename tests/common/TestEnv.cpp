/*
 * Shared test helpers: fixture paths, whole-file reads and writes, generated CSV tables, and
 * limits on address space and file size set through setrlimit. They also hold two checks. One
 * measures a loader's memory estimate against its peak in a forked child for each content and line
 * ending. The other saves a document under a file-size limit and expects the folder unchanged. The
 * rest are a poll that acts once a window is shown and a way to answer a file dialog.
 */
#include "common/TestEnv.h"

#include <QDir>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#endif

#include "../bench/BenchMemory.h"
#include "platform/MemoryInfo.h"
#include "platform/TextCodec.h"

namespace testenv {
QString g_workDir;

QString WorkDir() { return g_workDir; }

// With DEZAVU_FIXTURES defined the name is joined to that folder; otherwise it is returned as
// given, relative to the current directory.
QString Fixture(const QString& name) {
#ifdef DEZAVU_FIXTURES
  return QDir(QStringLiteral(DEZAVU_FIXTURES)).filePath(name);
#else
  return name;
#endif
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Only the soft limit moves, to current use plus RoomBytes: 400 MB in use and 100 MB room give 500
// MB. The hard limit stays, so LiftAddressSpaceLimit can raise the soft limit back. The result is
// false when use is unknown (0 or less) or off Linux.
bool LimitAddressSpace(qint64 RoomBytes) {
#ifdef Q_OS_LINUX
  const qint64 used = AddressSpaceInUse();
  if (used <= 0) return false;
  rlimit lim{};
  if (getrlimit(RLIMIT_AS, &lim) != 0) return false;
  lim.rlim_cur = rlim_t(used + RoomBytes);
  return setrlimit(RLIMIT_AS, &lim) == 0;
#else
  (void)RoomBytes;
  return false;
#endif
}

// With no python3 or no temporary folder the list comes back empty and no failure is added.
QList<TCsvTable> PythonCsvTables(int Count, int Seed, int* LateTabs) {
  QList<TCsvTable> out;
  const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
  QTemporaryDir dir;
  if (python.isEmpty() || !dir.isValid()) return out;
  QProcess p;
  p.start(python, {Fixture(QStringLiteral("csv_tables.py")), dir.path(), QString::number(Count), QString::number(Seed)});
  if (!p.waitForFinished(120000) || p.exitCode() != 0) {
    ADD_FAILURE() << "csv_tables.py: " << p.readAllStandardError().toStdString();
    return out;
  }
  if (LateTabs) *LateTabs = ReadBytes(dir.filePath(QStringLiteral("summary"))).trimmed().toInt();
  // The tables file holds NUL-separated pairs: a table's raw bytes, then its expected cells in
  // Windows-1252, rows split by 0x1e and cells by 0x1f. A lone trailing part, such as the one
  // after a final NUL, is skipped by the k + 1 test.
  const QList<QByteArray> parts = ReadBytes(dir.filePath(QStringLiteral("tables"))).split('\0');
  for (qsizetype k = 0; k + 1 < parts.size(); k += 2) {
    TCsvTable t;
    t.Bytes = parts[k];
    for (const QString& row : DecodeWin1252(parts[k + 1]).split(QChar(0x1e))) t.Cells << row.split(QChar(0x1f));
    out << t;
  }
  if (out.size() != Count) ADD_FAILURE() << "csv_tables.py wrote " << out.size() << " tables";
  return out;
}

// Sets the soft address-space limit back to the hard one.
void LiftAddressSpaceLimit() {
  rlimit lim{};
  getrlimit(RLIMIT_AS, &lim);
  lim.rlim_cur = lim.rlim_max;
  setrlimit(RLIMIT_AS, &lim);
}

// Each line is decoded as UTF-8.
QStringList L(std::initializer_list<const char*> Lines) {
  QStringList out;
  for (const char* l : Lines) out << QString::fromUtf8(l);
  return out;
}

// std::_Exit flushes no stdio buffers, so stderr is flushed first; the exit status is 0 or 1.
void EndChild(bool Ok, const QString& Why) {
  if (!Ok) std::fprintf(stderr, "%s\n", Why.toLocal8Bit().constData());
  std::fflush(stderr);
  std::_Exit(Ok ? 0 : 1);
}

void ExpectEstimatesCoverPeaks(const TEstimateCase& Case) {
  const std::pair<const char*, QByteArray> ends[] = {{"LF", "\n"}, {"CR LF", "\r\n"}, {"CR", "\r"}};
  QTemporaryDir dir;
  for (const TEstimateContent& content : Case.Contents)
    for (const auto& [endName, eol] : ends) {
      SCOPED_TRACE(std::string(content.Name) + ", " + endName);
      QByteArray text = Case.Head ? Case.Head(content) : QByteArray();
      if (!text.isEmpty()) text += eol;
      for (int r = 0; r < content.Lines; ++r) text += content.Line(r) + eol;
      const QString path = dir.filePath(QStringLiteral("%1 %2.txt").arg(QLatin1String(content.Name), QLatin1String(endName)));
      ASSERT_TRUE(WriteBytes(path, text));
      const double fileMB = text.size() / 1048576.0;
      // The file's bytes are freed before the fork, so the child does not start out holding them.
      text = QByteArray();
      // The child tells the estimate, the peak and the lines taken through a pipe.
      int pipeFds[2];
      ASSERT_EQ(pipe(pipeFds), 0);
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      // The child measures the estimate first, then trims the heap and resets the peak, so the
      // peak minus the resident size before the load is what the load alone took.
      if (child == 0) {
        double out[3] = {Case.Estimate(path), 0, -1};
        const std::function<double()> load = Case.Prepare(path);
        malloc_trim(0);
        const double before = benchmem::Resident();
        benchmem::ResetPeakRss();
        out[2] = load();
        out[1] = benchmem::PeakRss() - before;
        _exit(write(pipeFds[1], out, sizeof out) == ssize_t(sizeof out) ? 0 : 1);
      }
      close(pipeFds[1]);
      // Lines start at -1, so a child that never wrote also fails the line count.
      double got[3] = {0, 0, -1};
      const bool read = ::read(pipeFds[0], got, sizeof got) == ssize_t(sizeof got);
      close(pipeFds[0]);
      int status = 0;
      waitpid(child, &status, 0);
      ASSERT_TRUE(read && WIFEXITED(status) && WEXITSTATUS(status) == 0);
      const auto [estimate, peak, lines] = got;
      std::printf("%-12s %-6s file %5.1f MB  estimate %6.1f MB  peak %6.1f MB  ratio %.2f\n", content.Name, endName,
                  fileMB, estimate / 1048576.0, peak / 1048576.0, estimate / peak);
      EXPECT_EQ(lines, content.Lines);
      // The estimate must lie between the peak and Factor times it: a 50 MB peak with Factor 3
      // allows 50 to 150 MB.
      EXPECT_GE(estimate, peak);
      EXPECT_LE(estimate, Case.Factor * peak);
    }
}

// True only when every byte was written.
bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Act runs once, on the first 10 ms tick where Window() gives a visible widget and only one event
// loop runs, not a nested modal one.
void WhenRunning(std::function<QWidget*()> Window, std::function<void()> Act) {
  auto* poll = new QTimer(QCoreApplication::instance());
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, [poll, Window = std::move(Window), Act = std::move(Act)] {
    QWidget* w = Window();
    if (QThread::currentThread()->loopLevel() != 1 || !w || !w->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    Act();
  });
  poll->start();
}

// SIGXFSZ is ignored, so a write past the limit fails with "File too large" instead of ending the
// process; the destructor restores the limit and the handler.
TFileSizeLimit::TFileSizeLimit(qint64 Bytes) {
  getrlimit(RLIMIT_FSIZE, &m_old);
  m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit l = m_old;
  l.rlim_cur = rlim_t(Bytes);
  setrlimit(RLIMIT_FSIZE, &l);
}

TFileSizeLimit::~TFileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &m_old);
  std::signal(SIGXFSZ, m_oldHandler);
}

QMap<QString, QByteArray> FolderBytes(const QString& Folder) {
  QMap<QString, QByteArray> out;
  const QDir d(Folder);
  // Hidden and system files are included, so a leftover temporary file makes two snapshots differ.
  for (const QString& name : d.entryList(QDir::Files | QDir::Hidden | QDir::System)) out[name] = ReadBytes(d.filePath(name));
  return out;
}

void ExpectFailedWritesChangeNothing(const TWriterCase& Case) {
  SCOPED_TRACE(Case.Name);
  const QString folder = QFileInfo(Case.File).absolutePath();
  for (int i = 0; i < 2; ++i) {  // a file and, where one is kept, its backup
    Case.Change();
    Case.Save();
  }
  const qint64 size = QFileInfo(Case.File).size();
  // Over 2 bytes, both limits stay below the file's size: 1000 bytes give limits of 500 and 999.
  ASSERT_GT(size, 2);
  Case.Change();
  const QMap<QString, QByteArray> before = FolderBytes(folder);
  ASSERT_TRUE(before.contains(QFileInfo(Case.File).fileName()));
  for (const qint64 limit : {size / 2, size - 1}) {
    SCOPED_TRACE(limit);
    Case.ClearErrors();
    {
      TFileSizeLimit full(limit);
      Case.Save();
    }
    const QStringList errors = Case.Errors();
    ASSERT_EQ(errors.size(), 1) << errors.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(errors[0].contains(QDir::toNativeSeparators(Case.File))) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("File too large"))) << errors[0].toStdString();
    EXPECT_EQ(FolderBytes(folder), before);
    if (Case.Unsaved) {
      EXPECT_TRUE(Case.Unsaved());
    }
  }
  Case.ClearErrors();
  Case.Save();
  EXPECT_TRUE(Case.Errors().isEmpty());
  EXPECT_NE(FolderBytes(folder), before);
  if (Case.Unsaved) {
    EXPECT_FALSE(Case.Unsaved());
  }
}

// An absolute name opens its folder and types only the file name; a relative name is typed as
// given.
void TypeFileNameAndAccept(QFileDialog* Dialog, const QString& Name) {
  const QFileInfo info(Name);
  if (info.isAbsolute()) Dialog->setDirectory(info.absolutePath());
  if (auto* edit = Dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
    edit->setText(info.isAbsolute() ? info.fileName() : Name);
  else
    Dialog->selectFile(Name);  // a dialog without Qt's own name field
  QMetaObject::invokeMethod(Dialog, "accept");
}
}  // namespace testenv
