#pragma once
// The program's ini files: case-insensitive sections and keys; a file edited by hand keeps its
// comments, unknown sections and key order; values update in place and new keys go to the end of
// their section. 8-bit text with CR LF. The file's content is outside input: anything malformed is
// read as well as it can be and never fails.
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/Colors.h"

class TIniFile {
 public:
  explicit TIniFile(const QString& FileName);
  ~TIniFile();  // writes pending changes (UpdateFile)
  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;

  QString FileName() const { return m_fileName; }

  QString ReadString(const QString& Section, const QString& Ident, const QString& Default) const;
  void WriteString(const QString& Section, const QString& Ident, const QString& Value);
  // Decimal (or "$" hex) integer; Default when missing or not an integer.
  int ReadInteger(const QString& Section, const QString& Ident, int Default) const;
  void WriteInteger(const QString& Section, const QString& Ident, int Value);
  // "1"/"0" written; any non-zero integer reads true; Default when missing or not an integer.
  bool ReadBool(const QString& Section, const QString& Ident, bool Default) const;
  void WriteBool(const QString& Section, const QString& Ident, bool Value);
  // General format, 15 significant digits, the locale's decimal separator; Default when missing,
  // malformed or not finite.
  double ReadFloat(const QString& Section, const QString& Ident, double Default) const;
  void WriteFloat(const QString& Section, const QString& Ident, double Value);
  // A standard identifier ("clGray") or "$" and 8 hex digits.
  TColor ReadColor(const QString& Section, const QString& Ident, TColor Default) const;
  void WriteColor(const QString& Section, const QString& Ident, TColor Value);

  bool SectionExists(const QString& Section) const;
  bool ValueExists(const QString& Section, const QString& Ident) const;
  QStringList ReadSection(const QString& Section) const;        // the keys, in file order
  QStringList ReadSections() const;
  QStringList ReadSectionValues(const QString& Section) const;  // "key=value" lines
  void EraseSection(const QString& Section);
  void DeleteKey(const QString& Section, const QString& Ident);

  // Writes the file now if anything changed; false when it could not be written, the file then
  // left as it was. The reason goes to Error; without Error it is shown in an error box naming
  // the file (once until the file is written again: every window writes the settings file at the end).
  // The changes stay pending until a write succeeds: a later call, the destructor's too, tries again.
  bool UpdateFile(QString* Error = nullptr);

 private:
  struct Line {
    QString text;  // the line as in the file (kept for comments and unknown lines)
    QString key;   // empty unless a key line
    QString value;
  };
  struct Section {
    QString name;
    QString header;  // the "[name]" line as written
    std::vector<Line> lines;
  };
  const Section* Find(const QString& Section) const;
  Section* Find(const QString& Section);
  const Line* FindKey(const QString& Section, const QString& Ident) const;

  QString m_fileName;
  std::vector<Line> m_preamble;  // lines before the first section
  std::vector<Section> m_sections;
  bool m_dirty = false;
};
