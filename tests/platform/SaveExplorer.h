#pragma once
// Explores every way a save can be stopped: for each file state of a table, a save is killed at
// each of its points (every step it reports, every piece of contents it writes), then the next save
// is killed at each of its points, then one completes; and a save meets a full disk from each of
// its points on. After each, the one rule of saving is checked: the last version a save completed
// (or the file before the first) is whole under a name the user has or is told, and a completed
// save's backup is a whole version. Needs root (the states have other owners); each save runs in a
// child process as the state's user. Uses nothing but the writer's interface, so that a build
// before this one can be explored the same way.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <functional>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QRegularExpression>
#include <grp.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/Backup.h"
#include "platform/SafeWrite.h"

namespace explorer {

constexpr uid_t kSaver = 65534, kOther = 65533;

// The versions a file goes through: its backup before the first save, the file before it, and
// what three saves write. Their sizes differ, and a mixed file is none of them.
struct TVersions {
  QByteArray older = "older backup";
  QByteArray v[4] = {QByteArray(100000, 'a'), QByteArray(140000, 'b'), QByteArray(120000, 'c'), QByteArray(90000, 'd')};
};
inline const TVersions& Versions() {
  static const TVersions v;
  return v;
}
inline QString VersionName(const QByteArray& B, bool There) {
  const TVersions& v = Versions();
  if (!There) return QStringLiteral("none");
  if (B.isEmpty()) return QStringLiteral("empty");
  if (B == v.older) return QStringLiteral("older");
  for (int i = 0; i < 4; ++i)
    if (B == v.v[i]) return QStringLiteral("v%1").arg(i);
  return QStringLiteral("mixed");
}

struct TState {
  const char* Name;
  bool Backup;      // the saves make a backup
  bool New;         // no file before the first save
  bool BackupStays; // the backup is never written (too open, or backups off)
  // Makes the state in Folder (which root owns, 0755): Rocks.vxp and what is around it.
  std::function<void(const QString& Folder)> Make;
};

inline QByteArray Enc(const QString& P) { return QFile::encodeName(P); }
inline void Put(const QString& Path, const QByteArray& Bytes, mode_t Mode, uid_t Owner, gid_t Group) {
  QFile f(Path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(Bytes);
  f.close();
  (void)chown(Enc(Path).constData(), Owner, Group);
  (void)chmod(Enc(Path).constData(), Mode);
}
inline void Own(const QString& Folder, uid_t Owner, mode_t Mode) {
  (void)chown(Enc(Folder).constData(), Owner, Owner);
  (void)chmod(Enc(Folder).constData(), Mode);
}

// The file states that lead the writer different ways.
inline const std::vector<TState>& States() {
  static const std::vector<TState> states = [] {
    const TVersions& v = Versions();
    auto file = [&v](const QString& F, mode_t Mode, uid_t Owner, gid_t Group) { Put(F + "/Rocks.vxp", v.v[0], Mode, Owner, Group); };
    auto backup = [&v](const QString& F, mode_t Mode, uid_t Owner, gid_t Group) { Put(F + "/Rocks~.vxp", v.older, Mode, Owner, Group); };
    auto plain = [=](const QString& F) {
      file(F, 0644, kSaver, kSaver);
      backup(F, 0644, kSaver, kSaver);
      Own(F, kSaver, 0755);
    };
    auto twoNames = [=](const QString& F) {
      plain(F);
      (void)link(Enc(F + "/Rocks.vxp").constData(), Enc(F + "/Twin.vxp").constData());
    };
    auto closed = [=](mode_t FileMode, mode_t BackupMode) {
      return [=](const QString& F) {
        file(F, FileMode, kSaver, kSaver);
        if (BackupMode) backup(F, BackupMode, kSaver, kSaver);
        Own(F, 0, 0555);
      };
    };
    return std::vector<TState>{
        {"plain file, backups on", true, false, false, plain},
        {"plain file, backups off", false, false, true, plain},
        {"a second name, backups on", true, false, false, twoNames},
        {"a second name, backups off", false, false, true, twoNames},
        {"folder takes no new file, a private backup", true, false, false, closed(0600, 0600)},
        {"folder takes no new file, no backup yet", true, false, false, closed(0600, 0)},
        {"folder takes no new file, a backup more open than the file", true, false, true, closed(0600, 0644)},
        {"folder takes no new file, backups off", false, false, true, closed(0600, 0600)},
        {"sticky folder, another user's writable file and backup", true, false, false,
         [=](const QString& F) {
           file(F, 0666, kOther, kOther);
           backup(F, 0666, kOther, kOther);
           Own(F, 0, 01777);
         }},
        {"another owner's group-writable file", true, false, false,
         [=](const QString& F) {
           file(F, 0664, kOther, kSaver);
           backup(F, 0664, kOther, kSaver);
           Own(F, 0, 0777);
         }},
        {"a file whose other name is its backup", true, false, false,
         [=](const QString& F) {
           file(F, 0644, kSaver, kSaver);
           (void)link(Enc(F + "/Rocks.vxp").constData(), Enc(F + "/Rocks~.vxp").constData());
           Own(F, kSaver, 0755);
         }},
        {"a new file, backups on", true, true, false, [](const QString& F) { Own(F, kSaver, 0755); }},
    };
  }();
  return states;
}

// What a run of the table found for one state.
struct TReport {
  int runs = 0;                         // sequences of saves explored
  std::vector<std::string> faults;      // each break of the rule, where it happened
  std::map<std::string, int> outcomes;  // what the file, backup and copies held after the save that completed
};

// Explores one state in a child process of its own, which switches between root (to make the
// state, and to keep and put back a state by "cp -a") and the state's user (to save and check).
// A killed save runs in a child of that; a save that completes runs in it. Kills that leave a state
// already explored are not followed again. FillDisk makes the disk full for the rest of the child
// it is called in. Ticks: the producer also offers points between its pieces (for a build whose
// writer reports no piece).
class TExplorer {
 public:
  // Stride: the second save is killed at every Stride-th point only (where processes are slow).
  TExplorer(const TState& State, const QString& Root, std::function<void()> FillDisk, bool Ticks = false, int Stride = 1)
      : m_state(State), m_root(Root), m_fillDisk(std::move(FillDisk)), m_ticks(Ticks), m_stride(Stride) {}

  // Starts the exploration in a child; Finish waits for it and reads its report.
  void Start() {
    int out[2];
    if (pipe(out) != 0) return;
    QDir().mkpath(m_root);
    const pid_t pid = fork();
    if (pid == 0) {
      ::close(out[0]);
      qputenv("XDG_CONFIG_HOME", Home().toLocal8Bit());
      if (setgroups(0, nullptr) != 0 || setresgid(kSaver, kSaver, 0) != 0 || setresuid(kSaver, kSaver, 0) != 0) _exit(99);
      TReport r;
      KillTwiceThenComplete(r);
      FullDiskThenComplete(r);
      QByteArray text = "R" + QByteArray::number(r.runs) + "\n";
      for (const auto& [outcome, count] : r.outcomes) text += "O" + QByteArray::number(count) + " " + QByteArray::fromStdString(outcome) + "\n";
      for (const std::string& f : r.faults) text += "!" + QByteArray::fromStdString(f) + "\n";
      for (qsizetype at = 0; at < text.size();) {
        const ssize_t n = ::write(out[1], text.constData() + at, size_t(text.size() - at));
        if (n <= 0) _exit(97);
        at += n;
      }
      _exit(0);
    }
    ::close(out[1]);
    m_pid = pid;
    m_out = out[0];
  }
  TReport Finish() {
    TReport report;
    int status = 0;
    const QByteArray got = ReadAndWait(m_out, m_pid, status);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) report.faults.push_back("the explorer ended with status " + std::to_string(status));
    for (const QByteArray& line : got.split('\n')) {
      if (line.startsWith('R')) report.runs = line.mid(1).toInt();
      if (line.startsWith('!')) report.faults.push_back(line.mid(1).toStdString());
      if (line.startsWith('O')) {
        const qsizetype space = line.indexOf(' ');
        report.outcomes[line.mid(space + 1).toStdString()] = line.mid(1, space - 1).toInt();
      }
    }
    return report;
  }

 private:
  struct TResult {
    bool killed = false, ok = false, reachedFull = false;
    int points = 0;
    QByteArray outcome, print;
    QStringList faults;
  };

  // Kill, kill, complete: every point of the first save, and for each state it leaves, every
  // point of the second.
  void KillTwiceThenComplete(TReport& Report) {
    Make();
    const TResult whole1 = Save(1, 0);
    std::set<QByteArray> seen;
    for (int first = 1; first <= whole1.points + 1; ++first) {
      Make();
      const TResult a = Save(1, first <= whole1.points ? first : 0);
      // A save killed once everything it does is done has completed.
      const bool aDone = a.ok || (a.killed && a.print == whole1.print);
      const int lastA = aDone ? 1 : Before();
      const std::string whereA = "kill " + Point(first, a);
      AddFaults(Report, whereA, Check(lastA, false));
      if (!seen.insert(Fingerprint()).second) continue;
      Keep();
      const TResult whole2 = Save(2, 0);
      for (int second = 1; second <= whole2.points + 1; second += m_stride) {
        Restore();
        const TResult b = Save(2, second <= whole2.points ? second : 0);
        const bool bDone = b.ok || (b.killed && b.print == whole2.print);
        const int lastB = bDone ? 2 : lastA;
        const std::string where = whereA + ", kill " + Point(second, b);
        AddFaults(Report, where, Check(lastB, false));
        const TResult c = Save(3, 0);
        ++Report.runs;
        AddFaults(Report, where + ", complete", c.faults);
        if (!c.ok) Report.faults.push_back(where + ": the last save failed");
        ++Report.outcomes[c.outcome.toStdString()];
      }
    }
  }

  // A full disk from each point of a save on, then a save that completes.
  void FullDiskThenComplete(TReport& Report) {
    for (int from = 0;; ++from) {
      Make();
      const TResult a = Save(1, 0, from);
      const std::string where = "disk full from point " + std::to_string(from);
      AddFaults(Report, where, a.faults);
      const TResult c = Save(3, 0);
      ++Report.runs;
      AddFaults(Report, where + ", then a save", c.faults);
      if (!c.ok) Report.faults.push_back(where + ": the save after failed");
      if (!a.reachedFull) break;
    }
  }

  // What the child Pid wrote to Fd until it ended, and how it ended.
  static QByteArray ReadAndWait(int Fd, pid_t Pid, int& Status) {
    QByteArray got;
    char buf[65536];
    for (ssize_t n; (n = ::read(Fd, buf, sizeof buf)) > 0;) got.append(buf, n);
    ::close(Fd);
    waitpid(Pid, &Status, 0);
    return got;
  }

  static void AddFaults(TReport& Report, const std::string& Where, const QStringList& Faults) {
    for (const QString& f : Faults) Report.faults.push_back(Where + ": " + f.toStdString());
  }
  static std::string Point(int N, const TResult& R) {
    return R.killed ? "at " + std::to_string(N) : "none (" + std::string(R.ok ? "saved" : "failed") + ")";
  }

  // The version before the first save: none for a new file.
  int Before() const { return m_state.New ? -1 : 0; }
  QString Dir() const { return m_root + "/dir"; }
  QString Home() const { return m_root + "/home"; }
  QString Kept() const { return m_root + "/kept"; }
  QString File() const { return Dir() + "/Rocks.vxp"; }

  struct TAsRoot {
    TAsRoot() {
      (void)seteuid(0);
      (void)setegid(0);
    }
    ~TAsRoot() {
      (void)setegid(kSaver);
      (void)seteuid(kSaver);
    }
  };

  static void Clear(const QString& Path) {
    QDirIterator it(Path, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    (void)chmod(Enc(Path).constData(), 0700);
    while (it.hasNext()) (void)chmod(Enc(it.next()).constData(), 0700);
    QDir(Path).removeRecursively();
  }

  void Make() {
    const TAsRoot root;
    Clear(Dir());
    Clear(Home());
    QDir().mkpath(Dir());
    QDir().mkpath(Home());
    (void)chmod(Enc(m_root).constData(), 0755);
    Own(Home(), kSaver, 0700);
    (void)chmod(Enc(Dir()).constData(), 0755);
    m_state.Make(Dir());
  }

  // Copies the tree From to To as it is: contents, owners, modes, and which names are one file.
  static void Copy(const QString& From, const QString& To) {
    std::map<std::pair<dev_t, ino_t>, QString> made;
    std::vector<std::pair<QString, struct stat>> folders;
    std::function<void(const QString&, const QString&)> copy = [&](const QString& F, const QString& T) {
      struct stat st {};
      if (lstat(Enc(F).constData(), &st) != 0) return;
      if (S_ISDIR(st.st_mode)) {
        QDir().mkpath(T);
        folders.push_back({T, st});
        for (const QString& name : QDir(F).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
          copy(F + "/" + name, T + "/" + name);
        return;
      }
      const auto key = std::make_pair(st.st_dev, st.st_ino);
      if (st.st_nlink > 1 && made.count(key)) {
        (void)link(Enc(made[key]).constData(), Enc(T).constData());
        return;
      }
      made[key] = T;
      Put(T, Read(F), st.st_mode & 07777, st.st_uid, st.st_gid);
    };
    copy(From, To);
    // Folders last, as a folder that takes no new file must be filled first.
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
      (void)chown(Enc(it->first).constData(), it->second.st_uid, it->second.st_gid);
      (void)chmod(Enc(it->first).constData(), it->second.st_mode & 07777);
    }
  }
  // The state now kept, to be put back before each save that starts from it.
  void Keep() {
    const TAsRoot root;
    Clear(Kept());
    QDir().mkpath(Kept());
    Copy(Dir(), Kept() + "/dir");
    Copy(Home(), Kept() + "/home");
  }
  void Restore() {
    const TAsRoot root;
    Clear(Dir());
    Clear(Home());
    Copy(Kept() + "/dir", Dir());
    Copy(Kept() + "/home", Home());
  }

  // What the state is, with the numbers and random parts of names left out.
  QByteArray Fingerprint() const {
    const TAsRoot root;
    QStringList lines;
    static const QRegularExpression generated(QStringLiteral("[0-9]+-[0-9a-z]+(?=\\.[a-z]+$)"));
    for (const QString& top : {Dir(), Home()}) {
      QDirIterator it(top, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
      while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        lstat(Enc(path).constData(), &st);
        QString name = path.mid(m_root.size());
        name.replace(generated, QStringLiteral("N"));
        lines << name + QStringLiteral(" %1 %2 %3 %4 ").arg(st.st_mode).arg(st.st_uid).arg(st.st_nlink).arg(st.st_size) +
                     QString::fromLatin1(QCryptographicHash::hash(S_ISREG(st.st_mode) ? Read(path) : QByteArray(), QCryptographicHash::Md5).toHex());
      }
    }
    lines.sort();
    return lines.join('\n').toUtf8();
  }

  // A save of version Version: in a child killed at its point Kill (0: not killed, and in this
  // process), or with the disk full from its point Full on (in a child). A save that completes is
  // checked at once.
  TResult Save(int Version, int Kill, int Full = -1) {
    if (Kill == 0 && Full < 0) {
      TResult r = SaveHere(Version, Kill, Full, -1);
      r.print = Fingerprint();
      return r;
    }
    int out[2];
    if (pipe(out) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
      ::close(out[0]);
      const TResult r = SaveHere(Version, Kill, Full, out[1]);
      QByteArray text = "P" + QByteArray::number(r.points) + "\n";
      for (const QString& f : r.faults) text += "!" + f.toUtf8() + "\n";
      text = text.left(60000);  // what a pipe takes without a reader
      if (::write(out[1], text.constData(), size_t(text.size())) != text.size()) _exit(97);
      _exit(r.ok ? 0 : 1);
    }
    ::close(out[1]);
    int status = 0;
    const QByteArray got = ReadAndWait(out[0], pid, status);
    TResult r;
    r.killed = WIFSIGNALED(status);
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (WIFEXITED(status) && WEXITSTATUS(status) > 1) r.faults << QStringLiteral("the child ended with %1").arg(WEXITSTATUS(status));
    for (const QByteArray& line : got.split('\n')) {
      if (line.startsWith('F')) r.reachedFull = true;
      if (line.startsWith('!')) r.faults << QString::fromUtf8(line.mid(1));
    }
    r.outcome = Outcome();
    r.print = Fingerprint();
    return r;
  }

  TResult SaveHere(int Version, int Kill, int Full, int Out) {
    TResult r;
    bool full = false;
    auto fill = [&] {
      full = true;
      r.reachedFull = true;
      if (Out >= 0 && ::write(Out, "F\n", 2) != 2) _exit(97);
      m_fillDisk();
    };
    auto point = [&] {
      ++r.points;
      if (r.points == Kill) raise(SIGKILL);
      if (r.points == Full && !full) fill();
    };
    if (Full == 0) fill();
    SetSaveStepHook([&](TSaveStep) { point(); });
    const QByteArray& bytes = Versions().v[Version];
    QString error;
    r.ok = WriteFileWith(File(),
                         [&](TWriteSink& Sink) {
                           // Two pieces: a kill between them leaves a file written halfway.
                           const qsizetype half = bytes.size() / 2;
                           if (!Sink.Put(bytes.constData(), half)) return false;
                           if (m_ticks) point();
                           return Sink.Put(bytes.constData() + half, bytes.size() - half);
                         },
                         &error, m_state.Backup);
    SetSaveStepHook({});
    if (!r.ok && error.isEmpty()) r.faults << QStringLiteral("a failed save gave no reason");
    if (r.ok) r.faults += Check(Version, true);
    else if (Full >= 0) r.faults += Check(Before(), false);
    r.outcome = Outcome();
    return r;
  }

  static QByteArray Read(const QString& Path, bool* There = nullptr) {
    QFile f(Path);
    const bool open = f.open(QIODevice::ReadOnly);
    if (There) *There = open;
    return open ? f.readAll() : QByteArray();
  }

  QByteArray Outcome() const {
    bool fileThere = false, backupThere = false;
    const QByteArray file = Read(File(), &fileThere), backup = Read(BackupFileName(File()), &backupThere);
    QString s = "file " + VersionName(file, fileThere) + ", backup " + VersionName(backup, backupThere);
    QStringList copies;
    for (const QString& c : LeftOldCopies(File())) copies << VersionName(Read(c), true);
    copies.sort();
    if (!copies.isEmpty()) s += ", copies " + copies.join(' ');
    if (!QDir(Dir()).entryList({".dezavu-*"}, QDir::Files | QDir::Hidden | QDir::System).isEmpty()) s += ", hidden files";
    return s.toUtf8();
  }

  // The rule, Last being the version a save completed last (-1: none yet); Completed: a save has
  // just completed.
  QStringList Check(int Last, bool Completed) const {
    const TVersions& v = Versions();
    QStringList faults;
    bool fileThere = false, backupThere = false;
    const QByteArray file = Read(File(), &fileThere), backup = Read(BackupFileName(File()), &backupThere);
    const QStringList copies = LeftOldCopies(File());
    const QByteArray& last = v.v[std::max(Last, 0)];
    bool kept = (fileThere && file == last) || (backupThere && backup == last);
    for (const QString& c : copies) {
      const QByteArray bytes = Read(c);
      kept |= bytes == last;
      if (VersionName(bytes, true) == "mixed") faults << "a named copy is no whole version: " + c;
    }
    const QString state = " (" + QString::fromUtf8(Outcome()) + ")";
    if (Last >= 0 && !kept) faults << QStringLiteral("v%1, the last saved version, is nowhere whole").arg(Last) + state;
    if (Completed) {
      if (file != last) faults << "the completed save's file is not its contents" + state;
      if (backupThere && VersionName(backup, true) == "mixed") faults << "the completed save's backup is mixed" + state;
      if (!m_state.Backup && !copies.isEmpty()) faults << "a copy is left with backups off" + state;
      const QStringList left = QDir(Dir()).entryList({".dezavu-*"}, QDir::Files | QDir::Hidden | QDir::System);
      if (!left.isEmpty()) faults << "left beside the file: " + left.join(' ');
    }
    if (m_state.BackupStays && (!backupThere || backup != v.older)) faults << "a backup no save may write changed" + state;
    return faults;
  }

  const TState& m_state;
  QString m_root;
  std::function<void()> m_fillDisk;
  bool m_ticks;
  int m_stride;
  pid_t m_pid = -1;
  int m_out = -1;
};

// The whole table, Parallel states at a time; a report for each state.
inline std::vector<TReport> ExploreAll(const QString& Root, const std::function<void()>& FillDisk, int Parallel,
                                       bool Ticks = false, const QString& Only = {}, int Stride = 1) {
  const std::vector<TState>& states = States();
  std::vector<TReport> reports(states.size());
  std::vector<std::unique_ptr<TExplorer>> runs(states.size());
  size_t next = 0, done = 0;
  while (done < states.size()) {
    while (next < states.size() && next - done < size_t(Parallel)) {
      if (Only.isEmpty() || QString(states[next].Name).startsWith(Only)) {
        runs[next] = std::make_unique<TExplorer>(states[next], Root + "/" + QString::number(next), FillDisk, Ticks, Stride);
        runs[next]->Start();
      }
      ++next;
    }
    if (runs[done]) reports[done] = runs[done]->Finish();
    ++done;
  }
  return reports;
}

}  // namespace explorer
