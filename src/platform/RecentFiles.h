#pragma once
// The recent-files list behind File > Reopen: at most nine full paths, most recent first, kept in
// an ini file of its own (section "RecentFiles", keys File1 to File9) that is rewritten whenever
// the list changes. The menu that shows the list is built over this class.
#include <QString>
#include <QStringList>
#include <functional>

class TRecentFiles {
 public:
  static constexpr int MaxFiles = 9;

  // Reads the list from IniFileName (a missing file gives an empty list).
  explicit TRecentFiles(const QString& IniFileName = DefaultIniFileName());

  // The program file's name with the extension ".INI", in the program folder, or in the per-user
  // settings folder when the program folder cannot be written.
  static QString DefaultIniFileName();
  // Puts the file of DefaultIniFileName in Folder instead of the program folder (empty: back to
  // the program folder); the tests keep it in their private home this way.
  static void SetDefaultFolder(const QString& Folder);

  QString IniFileName() const { return m_iniFileName; }
  // Switches to another ini file and reads the list from it.
  void SetIniFileName(const QString& IniFileName);

  const QStringList& Files() const { return m_files; }
  int Count() const { return int(m_files.size()); }

  // Puts FileName at the top, dropping an older entry of the same name and the tenth entry.
  void AddFile(const QString& FileName);
  void RemoveFile(const QString& FileName);

  // The user picked entry Index: OnFileSelected runs with SelectAction 1; afterwards 1 moves the
  // entry to the top, 2 removes it, 0 leaves the list as it is.
  void SelectFile(int Index);
  std::function<void(const QString& FileName, int& SelectAction)> OnFileSelected;
  // Raised after every change of the list (the menu rebuilds its items).
  std::function<void()> OnChange;

 private:
  int IndexOf(const QString& FileName) const;
  void Load();
  void Changed();

  QString m_iniFileName;
  QStringList m_files;
};
