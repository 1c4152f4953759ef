/*
 * Splits script text into keyword, comment, string and number spans in one left-to-right pass,
 * then rebuilds a text document from those spans with one character format per kind.
 * ScanScriptSyntax looks at each character once to choose a branch, and that branch consumes a
 * whole token. Tokens that get no colour, such as plain identifiers and punctuation, are skipped
 * without a span. WriteScriptSyntax fills the gaps between spans with plain text, so the document
 * holds the same characters at the same offsets.
 */
#include "platform/ScriptSyntax.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include "platform/Colors.h"

namespace {

// Matching ignores case but accepts only ASCII letters, so "Begin" and "BEGIN" both match "begin",
// while any digit, underscore or non-ASCII letter makes the word a plain identifier.
bool IsKeyword(const QChar* s, int n) {
  // The reserved words of the script language, lower case, by length.
  static const char* const kWords[] = {
      "as", "do", "if", "in", "is", "of", "on", "or", "to",
      "and", "div", "end", "for", "mod", "nil", "not", "shl", "shr", "try", "var", "xor",
      "case", "else", "exit", "then", "type", "uses",
      "array", "begin", "break", "class", "const", "raise", "until", "while",
      "downto", "except", "record", "repeat",
      "finally", "program",
      "continue", "function", "property",
      "inherited", "procedure",
      "destructor", "constructor"};
  // The words are 2 to 11 letters long, so other lengths are rejected before the buffer of 12 is
  // filled.
  if (n < 2 || n > 11) return false;
  char low[12];
  for (int i = 0; i < n; ++i) {
    const ushort c = s[i].unicode();
    if (c >= 'A' && c <= 'Z') low[i] = char(c - 'A' + 'a');
    else if (c >= 'a' && c <= 'z') low[i] = char(c);
    else return false;
  }
  // A linear scan that compares lengths first; the list is short enough that no index is kept.
  for (const char* w : kWords)
    if (qstrlen(w) == uint(n) && memcmp(w, low, size_t(n)) == 0) return true;
  return false;
}

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool IsHex(QChar c) {
  return IsDigit(c) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}
// Any Unicode letter can start an identifier, so a non-ASCII name is consumed whole and never
// split into a keyword and a rest.
bool IsIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool IsIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }
bool IsLineEnd(QChar c) { return c == QLatin1Char('\n') || c == QLatin1Char('\r'); }

}  // namespace

std::vector<TScriptSyntaxSpan> ScanScriptSyntax(const QString& Text) {
  std::vector<TScriptSyntaxSpan> out;
  const QChar* s = Text.constData();
  const int n = int(Text.size());
  // Reading past the end gives a null character, which matches no test, so the two- and
  // three-character lookaheads need no bounds checks.
  auto at = [&](int k) { return k < n ? s[k] : QChar(0); };
  auto add = [&](int start, int end, TScriptSyntaxKind kind) {
    // Adjacent spans of one kind (a string made of quoted parts and #nn codes) become one.
    if (!out.empty() && out.back().Kind == kind && out.back().Start + out.back().Length == start)
      out.back().Length = end - out.back().Start;
    else
      out.push_back(TScriptSyntaxSpan{start, end - start, kind});
  };
  int p = 0;
  while (p < n) {
    const QChar c = s[p];
    const int start = p;
    // A line comment stops before the line break, leaving it plain.
    if (c == QLatin1Char('/') && at(p + 1) == QLatin1Char('/')) {
      while (p < n && !IsLineEnd(s[p])) ++p;
      add(start, p, syComment);
    } else if (c == QLatin1Char('{')) {
      while (p < n && s[p] != QLatin1Char('}')) ++p;
      // The closing brace belongs to the comment when present; without it the comment runs to the
      // end of the text.
      if (p < n) ++p;
      add(start, p, syComment);
    } else if (c == QLatin1Char('(') && at(p + 1) == QLatin1Char('*')) {
      p += 2;
      while (p < n && !(s[p] == QLatin1Char('*') && at(p + 1) == QLatin1Char(')'))) ++p;
      // Without a closing "*)", p has reached n and min keeps it there, so the comment ends at the
      // end of the text.
      p = std::min(p + 2, n);
      add(start, p, syComment);
    } else if (IsIdentStart(c)) {
      while (p < n && IsIdentChar(s[p])) ++p;
      // Identifiers that are not keywords get no span but are still consumed whole, so "endif" is
      // never read as "end" plus "if".
      if (IsKeyword(s + start, p - start)) add(start, p, syKeyword);
    } else if (IsDigit(c)) {
      while (p < n && IsDigit(s[p])) ++p;
      // A fraction needs a digit after the dot, so in "1..5" the number ends at "1" and the dots
      // stay plain.
      if (at(p) == QLatin1Char('.') && IsDigit(at(p + 1))) {
        ++p;
        while (p < n && IsDigit(s[p])) ++p;
      }
      // An exponent counts only when digits follow it, with an optional sign: "1.5e-3" gives one
      // 6-character number, and in "2e" only "2" is a number.
      if ((at(p) == QLatin1Char('e') || at(p) == QLatin1Char('E')) &&
          (IsDigit(at(p + 1)) || ((at(p + 1) == QLatin1Char('+') || at(p + 1) == QLatin1Char('-')) && IsDigit(at(p + 2))))) {
        p += 2;
        while (p < n && IsDigit(s[p])) ++p;
      }
      add(start, p, syNumber);
    } else if (c == QLatin1Char('$') && IsHex(at(p + 1))) {
      ++p;
      while (p < n && IsHex(s[p])) ++p;
      add(start, p, syNumber);
    } else if (c == QLatin1Char('\'')) {
      ++p;
      for (;;) {
        // A line break ends an unterminated string, so an open quote cannot colour the lines after
        // it.
        if (p >= n || IsLineEnd(s[p])) break;
        if (s[p] == QLatin1Char('\'')) {
          ++p;
          // A doubled quote is an escaped quote inside the string: 'it''s' is one 7-character
          // span.
          if (at(p) == QLatin1Char('\'')) {
            ++p;
            continue;
          }
          break;
        }
        ++p;
      }
      add(start, p, syString);
    } else if (c == QLatin1Char('#') && (IsDigit(at(p + 1)) || (at(p + 1) == QLatin1Char('$') && IsHex(at(p + 2))))) {
      if (at(p + 1) == QLatin1Char('$')) {
        p += 2;
        while (p < n && IsHex(s[p])) ++p;
      } else {
        ++p;
        while (p < n && IsDigit(s[p])) ++p;
      }
      add(start, p, syString);
    } else {
      // Any other character is plain and moves the scan on by one.
      ++p;
    }
  }
  return out;
}

void WriteScriptSyntax(QTextDocument& Document, const QString& Text) {
  // Indexed by TScriptSyntaxKind; the syPlain entry keeps the default format.
  QTextCharFormat formats[5];
  formats[syKeyword].setFontWeight(QFont::Bold);
  formats[syComment].setFontItalic(true);
  formats[syComment].setForeground(ToQColor(clNavy));
  formats[syString].setForeground(ToQColor(clMaroon));
  formats[syNumber].setForeground(ToQColor(clBlue));

  Document.clear();
  QTextCursor c(&Document);
  // Everything is inserted inside one edit block, so the document takes the whole replacement as a
  // single change.
  c.beginEditBlock();
  int p = 0;
  for (const TScriptSyntaxSpan& span : ScanScriptSyntax(Text)) {
    // The plain gap before each span is inserted first, which keeps every character in its
    // original order.
    if (span.Start > p) c.insertText(Text.mid(p, span.Start - p), formats[syPlain]);
    c.insertText(Text.mid(span.Start, span.Length), formats[span.Kind]);
    p = span.Start + span.Length;
  }
  // Text after the last span, or all of the text when there are no spans, goes in as plain.
  if (p < int(Text.size())) c.insertText(Text.mid(p), formats[syPlain]);
  c.endEditBlock();
}
