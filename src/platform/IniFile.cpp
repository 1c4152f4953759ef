/*
 * Keeps an ini file in memory as lines: the text before the first section, then the sections, each
 * holding its raw header and its lines. Every line keeps its original text next to the key and
 * value parsed from it. Reads and writes look up the section first and then the key, both without
 * regard to case. A write changes only the matching line's text and sets m_dirty. UpdateFile
 * rebuilds the file from the kept texts only when something changed, and the destructor calls it,
 * so pending edits are written when the object goes away unless the write fails.
 */
#include "platform/IniFile.h"

#include <QFileInfo>
#include <QSet>
#include <cmath>

#include "platform/SysUtils.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"

namespace {
// 64 MiB, passed to ReadTextLines as its size limit; when reading fails the object starts with no
// lines.
constexpr qint64 kMaxIniBytes = qint64(64) << 20;
// Files whose failed write has been shown and not written since: at the end of a run every
// window writes its part of the settings file, and one box says it for all.
QSet<QString> g_reported;
}

TIniFile::TIniFile(const QString& FileName) : m_fileName(FileName) {
  QStringList lines;
  // A missing or unreadable file gives an empty object, so every read returns its Default.
  if (!QFileInfo::exists(FileName) || !ReadTextLines(FileName, lines, nullptr, kMaxIniBytes)) return;
  Section* current = nullptr;
  for (const QString& raw : lines) {
    const QString t = raw.trimmed();
    // A header only needs a '[' at the start and a ']' somewhere after it; text after the ']' is
    // ignored. The raw line is kept as the header so it is written back unchanged. Sections with
    // the same name each get an entry, but Find only ever returns the first.
    if (t.startsWith(QLatin1Char('[')) && t.contains(QLatin1Char(']'))) {
      Section s;
      s.name = t.mid(1, t.indexOf(QLatin1Char(']')) - 1).trimmed();
      s.header = raw;
      m_sections.push_back(std::move(s));
      current = &m_sections.back();
      continue;
    }
    Line l;
    l.text = raw;
    const int eq = raw.indexOf(QLatin1Char('='));
    // Example: '  Width = 120 ' becomes key 'Width' and value '120'. Lines such as '=5', ';a=b' or
    // any line before the first header stay plain text with an empty key.
    if (current && eq > 0 && !t.startsWith(QLatin1Char(';'))) {
      l.key = raw.left(eq).trimmed();
      l.value = raw.mid(eq + 1).trimmed();
    }
    (current ? current->lines : m_preamble).push_back(std::move(l));
  }
}

TIniFile::~TIniFile() { UpdateFile(); }

const TIniFile::Section* TIniFile::Find(const QString& Section) const {
  for (const auto& s : m_sections)
    if (s.name.compare(Section, Qt::CaseInsensitive) == 0) return &s;
  return nullptr;
}

TIniFile::Section* TIniFile::Find(const QString& Section) {
  // Shares the lookup with the const overload; const is cast away only from a section owned by
  // this object, which is itself non-const here.
  return const_cast<TIniFile::Section*>(static_cast<const TIniFile*>(this)->Find(Section));
}

const TIniFile::Line* TIniFile::FindKey(const QString& Section, const QString& Ident) const {
  const auto* s = Find(Section);
  if (!s) return nullptr;
  for (const auto& l : s->lines)
    if (!l.key.isEmpty() && l.key.compare(Ident, Qt::CaseInsensitive) == 0) return &l;
  return nullptr;
}

QString TIniFile::ReadString(const QString& Section, const QString& Ident, const QString& Default) const {
  const Line* l = FindKey(Section, Ident);
  return l ? l->value : Default;
}

void TIniFile::WriteString(const QString& Section, const QString& Ident, const QString& Value) {
  // Line breaks would split the entry; a value is one line.
  QString v = Value;
  v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  auto* s = Find(Section);
  // A missing section is appended at the end of the file, with a header built from the name
  // exactly as given.
  if (!s) {
    TIniFile::Section ns;
    ns.name = Section;
    ns.header = QLatin1Char('[') + Section + QLatin1Char(']');
    m_sections.push_back(std::move(ns));
    s = &m_sections.back();
  }
  for (auto& l : s->lines)
    if (!l.key.isEmpty() && l.key.compare(Ident, Qt::CaseInsensitive) == 0) {
      // An unchanged value leaves m_dirty as it is, so writing the same settings again does not
      // rewrite the file.
      if (l.value == v) return;
      l.value = v;
      // The line is rebuilt as key=value using the stored key's spelling, which drops any spacing
      // the original line had around the '='.
      l.text = l.key + QLatin1Char('=') + v;
      m_dirty = true;
      return;
    }
  // New keys go after the last key line, before trailing blank lines of the section.
  auto pos = s->lines.end();
  while (pos != s->lines.begin() && (pos - 1)->key.isEmpty() && (pos - 1)->text.trimmed().isEmpty()) --pos;
  s->lines.insert(pos, Line{Ident + QLatin1Char('=') + v, Ident, v});
  m_dirty = true;
}

int TIniFile::ReadInteger(const QString& Section, const QString& Ident, int Default) const {
  const Line* l = FindKey(Section, Ident);
  return l ? StrToIntDef(l->value, Default) : Default;
}

void TIniFile::WriteInteger(const QString& Section, const QString& Ident, int Value) {
  WriteString(Section, Ident, QString::number(Value));
}

bool TIniFile::ReadBool(const QString& Section, const QString& Ident, bool Default) const {
  // Default is passed to ReadInteger as 1 or 0, so any non-zero integer stored in the file reads
  // as true.
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TIniFile::WriteBool(const QString& Section, const QString& Ident, bool Value) {
  WriteString(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

double TIniFile::ReadFloat(const QString& Section, const QString& Ident, double Default) const {
  const Line* l = FindKey(Section, Ident);
  double v = Default;
  // A value that parses but is infinite or NaN is refused as well, and Default is returned.
  if (!l || !TryTextToFloat(l->value, v) || !std::isfinite(v)) return Default;
  return v;
}

void TIniFile::WriteFloat(const QString& Section, const QString& Ident, double Value) {
  WriteString(Section, Ident, FloatToStr(Value));
}

TColor TIniFile::ReadColor(const QString& Section, const QString& Ident, TColor Default) const {
  const Line* l = FindKey(Section, Ident);
  return l ? StringToColor(l->value, Default) : Default;
}

void TIniFile::WriteColor(const QString& Section, const QString& Ident, TColor Value) {
  WriteString(Section, Ident, ColorToString(Value));
}

bool TIniFile::SectionExists(const QString& Section) const { return Find(Section) != nullptr; }

bool TIniFile::ValueExists(const QString& Section, const QString& Ident) const {
  return FindKey(Section, Ident) != nullptr;
}

QStringList TIniFile::ReadSection(const QString& Section) const {
  QStringList keys;
  if (const auto* s = Find(Section))
    for (const auto& l : s->lines)
      if (!l.key.isEmpty()) keys << l.key;
  return keys;
}

QStringList TIniFile::ReadSections() const {
  QStringList names;
  for (const auto& s : m_sections) names << s.name;
  return names;
}

QStringList TIniFile::ReadSectionValues(const QString& Section) const {
  QStringList out;
  if (const auto* s = Find(Section))
    for (const auto& l : s->lines)
      if (!l.key.isEmpty()) out << l.key + QLatin1Char('=') + l.value;
  return out;
}

void TIniFile::EraseSection(const QString& Section) {
  for (auto it = m_sections.begin(); it != m_sections.end(); ++it)
    if (it->name.compare(Section, Qt::CaseInsensitive) == 0) {
      // Only the first section with this name is erased. The return right after the erase means
      // the now-invalid iterator is never advanced.
      m_sections.erase(it);
      m_dirty = true;
      return;
    }
}

void TIniFile::DeleteKey(const QString& Section, const QString& Ident) {
  auto* s = Find(Section);
  if (!s) return;
  for (auto it = s->lines.begin(); it != s->lines.end(); ++it)
    if (!it->key.isEmpty() && it->key.compare(Ident, Qt::CaseInsensitive) == 0) {
      // As with sections, only the first matching key line is removed, and the loop stops at once.
      s->lines.erase(it);
      m_dirty = true;
      return;
    }
}

bool TIniFile::UpdateFile(QString* Error) {
  // With nothing changed, no write happens and the call reports success.
  if (!m_dirty) return true;
  QStringList out;
  // The output order is the preamble, then each section's header followed by its lines, so
  // untouched lines go out with their text as kept.
  for (const auto& l : m_preamble) out << l.text;
  for (const auto& s : m_sections) {
    out << s.header;
    for (const auto& l : s.lines) out << l.text;
  }
  QString error;
  if (WriteTextLines(m_fileName, out, &error)) {
    m_dirty = false;
    // Success clears the report mark, so a later failure for this file gets its box again.
    g_reported.remove(m_fileName);
    return true;
  }
  // The changes stay pending, so that a later call (the destructor's) tries again; the failure is
  // said once, by the caller that took the reason or in a box.
  const bool said = g_reported.contains(m_fileName);
  // A caller that takes Error also marks the file, so no box follows for that failure. For
  // example, when two objects for the same file both fail without Error, only the first shows the
  // box.
  g_reported.insert(m_fileName);
  if (Error)
    *Error = error;
  else if (!said)
    ShowFileWriteError(m_fileName, error);
  return false;
}
