/*
 * Keeps the recent-file list in m_files and mirrors it to an ini file. Load reads keys File1 to
 * File9 when the object is built or the ini file is switched. Each change rewrites the whole
 * section through Changed, which then raises OnChange. Names are compared case-insensitively on
 * Windows and exactly elsewhere.
 */
#include "platform/RecentFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "platform/AppPaths.h"
#include "platform/IniFile.h"

namespace {
QString g_defaultFolder;
const QString kSection = QStringLiteral("RecentFiles");

QString Key(int i) { return QStringLiteral("File%1").arg(i); }

Qt::CaseSensitivity PathCase() {
#ifdef Q_OS_WIN
  return Qt::CaseInsensitive;
#else
  return Qt::CaseSensitive;
#endif
}
}  // namespace

TRecentFiles::TRecentFiles(const QString& IniFileName) : m_iniFileName(IniFileName) { Load(); }

QString TRecentFiles::DefaultIniFileName() {
  QString exe = QCoreApplication::applicationFilePath();
  // A name to fall back on when the application path is not known, so the ini file still gets a
  // base name.
  if (exe.isEmpty()) exe = QStringLiteral("dezavu");
  const QFileInfo fi(exe);
  const QString folder = g_defaultFolder.isEmpty() ? fi.absolutePath() : g_defaultFolder;
  // The last argument tells whether the chosen folder can be written. The per-user data folder is
  // passed as the alternative.
  return ResolveWritableFile(folder, fi.completeBaseName() + QStringLiteral(".INI"), UserDataFolder(),
                             IsFolderWritable(folder));
}

void TRecentFiles::SetDefaultFolder(const QString& Folder) { g_defaultFolder = Folder; }

void TRecentFiles::SetIniFileName(const QString& IniFileName) {
  m_iniFileName = IniFileName;
  Load();
  if (OnChange) OnChange();
}

int TRecentFiles::IndexOf(const QString& FileName) const {
  for (int i = 0; i < m_files.size(); ++i)
    if (m_files[i].compare(FileName, PathCase()) == 0) return i;
  return -1;
}

void TRecentFiles::Load() {
  m_files.clear();
  const TIniFile ini(m_iniFileName);
  for (int i = 1; i <= MaxFiles; ++i) {
    const QString f = ini.ReadString(kSection, Key(i), QString()).trimmed();
    // Blank entries and later duplicates are dropped, so equal File1 and File3 entries give one
    // entry and the list closes up.
    if (!f.isEmpty() && IndexOf(f) < 0) m_files << f;
  }
}

void TRecentFiles::Changed() {
  // Failing to write the list is not worth a message: the list in memory stays right.
  TIniFile ini(m_iniFileName);
  // The section is erased first, so a shorter list leaves no old keys behind it.
  ini.EraseSection(kSection);
  for (int i = 0; i < m_files.size(); ++i) ini.WriteString(kSection, Key(i + 1), m_files[i]);
  QString ignored;
  ini.UpdateFile(&ignored);
  if (OnChange) OnChange();
}

void TRecentFiles::AddFile(const QString& FileName) {
  if (FileName.isEmpty()) return;
  const int i = IndexOf(FileName);
  // The same name in the same spelling already at the top means nothing to write. A match that
  // differs only in case is replaced, so the new spelling is kept.
  if (i == 0 && m_files[0] == FileName) return;
  if (i >= 0) m_files.removeAt(i);
  m_files.prepend(FileName);
  while (m_files.size() > MaxFiles) m_files.removeLast();
  Changed();
}

void TRecentFiles::RemoveFile(const QString& FileName) {
  const int i = IndexOf(FileName);
  if (i < 0) return;
  m_files.removeAt(i);
  Changed();
}

void TRecentFiles::SelectFile(int Index) {
  if (Index < 0 || Index >= m_files.size()) return;
  const QString name = m_files[Index];
  // Stays 1 when no handler is set or the handler leaves it unchanged, so picking an entry moves
  // it to the top by default.
  int action = 1;
  if (OnFileSelected) OnFileSelected(name, action);
  if (action == 1)
    AddFile(name);
  else if (action == 2)
    RemoveFile(name);
}
