/*
 * Reads source text into tokens one at a time. Next skips blanks and the three comment forms, then
 * reads an identifier or keyword, a decimal or hex integer, a float, a string literal or a symbol,
 * recording its start and end offsets. Keywords are matched on the case-folded identifier, so
 * "BEGIN" and "begin" give the same token. Bad input does not throw: Next returns an Error token
 * whose text is the message and whose span runs from the token's start to where reading stopped.
 * Once the text is used up, each call returns Eof.
 */
#include "platform/script/ScriptLexer.h"

#include <QHash>
#include <cmath>

namespace dzs {

// Unicode case folding; this lexer uses it for keywords, and units use it for native names.
QString FoldName(const QString& ident) { return ident.toCaseFolded(); }

namespace {

const QHash<QString, T>& Keywords() {
  // Built once, on first use.
  static const QHash<QString, T> k = {
      {"and", T::And}, {"array", T::Array}, {"as", T::As}, {"begin", T::Begin},
      {"break", T::Break}, {"case", T::Case}, {"class", T::Class}, {"const", T::Const},
      {"constructor", T::Constructor}, {"continue", T::Continue}, {"destructor", T::Destructor},
      {"div", T::Div}, {"do", T::Do}, {"downto", T::Downto}, {"else", T::Else}, {"end", T::End},
      {"except", T::Except}, {"exit", T::Exit}, {"finally", T::Finally}, {"for", T::For},
      {"function", T::Function}, {"if", T::If}, {"in", T::In}, {"inherited", T::Inherited},
      {"is", T::Is}, {"mod", T::Mod}, {"nil", T::Nil}, {"not", T::Not}, {"of", T::Of},
      {"on", T::On}, {"or", T::Or}, {"procedure", T::Procedure}, {"program", T::Program},
      {"property", T::Property}, {"raise", T::Raise}, {"record", T::Record},
      {"repeat", T::Repeat}, {"shl", T::Shl}, {"shr", T::Shr}, {"then", T::Then}, {"to", T::To},
      {"try", T::Try}, {"type", T::Type}, {"until", T::Until}, {"uses", T::Uses},
      {"var", T::Var}, {"while", T::While}, {"xor", T::Xor}};
  return k;
}

// Any Unicode letter may start an identifier.
bool IsIdentStart(QChar c) { return c.isLetter() || c == '_'; }
bool IsIdentChar(QChar c) { return c.isLetterOrNumber() || c == '_'; }
// -1 marks a character that is not a hex digit and ends the digit loops.
int HexDigit(QChar c) {
  if (c >= '0' && c <= '9') return c.unicode() - '0';
  if (c >= 'a' && c <= 'f') return c.unicode() - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c.unicode() - 'A' + 10;
  return -1;
}

}  // namespace

const char* Lexer::Describe(T t) {
  // Only kinds that appear in parse messages get their own text; the rest read "token".
  switch (t) {
    case T::Eof: return "end of file";
    case T::Ident: return "identifier";
    case T::IntLit: case T::FloatLit: return "number";
    case T::StrLit: return "string";
    case T::Semi: return "\";\"";
    case T::Colon: return "\":\"";
    case T::Comma: return "\",\"";
    case T::Dot: return "\".\"";
    case T::DotDot: return "\"..\"";
    case T::Assign: return "\":=\"";
    case T::Eq: return "\"=\"";
    case T::LParen: return "\"(\"";
    case T::RParen: return "\")\"";
    case T::LBracket: return "\"[\"";
    case T::RBracket: return "\"]\"";
    case T::End: return "\"end\"";
    case T::Begin: return "\"begin\"";
    case T::Then: return "\"then\"";
    case T::Do: return "\"do\"";
    case T::Of: return "\"of\"";
    case T::To: return "\"to\"";
    case T::Until: return "\"until\"";
    default: return "token";
  }
}

Token Lexer::Err(int start, const QString& msg) {
  Token t;
  t.t = T::Error;
  t.pos = start;
  // end is the current position, so the span covers what was consumed.
  t.end = p;
  t.text = msg;
  return t;
}

Token Lexer::Next() {
  // Skip blanks and comments.
  for (;;) {
    while (p < n && s[p].isSpace()) ++p;
    if (p >= n) break;
    // The line break is left in place and skipped as a blank on the next pass.
    if (s[p] == '/' && at(p + 1) == '/') {
      while (p < n && s[p] != '\n' && s[p] != '\r') ++p;
      continue;
    }
    // Comments do not nest: the first "}" ends this one, and the first "*)" ends the form below.
    if (s[p] == '{') {
      const int start = p;
      while (p < n && s[p] != '}') ++p;
      if (p >= n) return Err(start, "Unterminated comment");
      ++p;
      continue;
    }
    if (s[p] == '(' && at(p + 1) == '*') {
      const int start = p;
      p += 2;
      while (p < n && !(s[p] == '*' && at(p + 1) == ')')) ++p;
      if (p >= n) return Err(start, "Unterminated comment");
      p += 2;
      continue;
    }
    break;
  }
  Token t;
  t.pos = p;
  if (p >= n) {
    t.t = T::Eof;
    t.end = p;
    return t;
  }
  const QChar c = s[p];
  if (IsIdentStart(c)) {
    const int start = p;
    while (p < n && IsIdentChar(s[p])) ++p;
    t.text = s.mid(start, p - start);
    t.key = FoldName(t.text);
    auto it = Keywords().find(t.key);
    t.t = it != Keywords().end() ? it.value() : T::Ident;
    t.end = p;
    return t;
  }
  if (c.isDigit() && c.unicode() < 128) {
    const int start = p;
    while (p < n && s[p].isDigit()) ++p;
    bool isFloat = false;
    // A dot must be followed by a digit, so "1..5" reads as IntLit, DotDot, IntLit. An exponent
    // needs a digit, alone or after a sign, so in "1e" the e is not consumed here.
    if (at(p) == '.' && at(p + 1).isDigit()) {
      isFloat = true;
      ++p;
      while (p < n && s[p].isDigit()) ++p;
    }
    if ((at(p) == 'e' || at(p) == 'E') &&
        (at(p + 1).isDigit() || ((at(p + 1) == '+' || at(p + 1) == '-') && at(p + 2).isDigit()))) {
      isFloat = true;
      p += 2;
      while (p < n && s[p].isDigit()) ++p;
    }
    const QString txt = s.mid(start, p - start);
    t.end = p;
    if (isFloat) {
      bool ok = false;
      t.f = txt.toDouble(&ok);
      // Overflow to infinity, as in 1e999, is an error.
      if (!ok || !std::isfinite(t.f)) return Err(start, QString("Invalid number \"%1\"").arg(txt));
      t.t = T::FloatLit;
    } else {
      bool ok = false;
      t.i = txt.toLongLong(&ok);
      // A value past the largest int64, such as 9223372036854775808, fails to convert.
      if (!ok) return Err(start, QString("Integer constant too large \"%1\"").arg(txt));
      t.t = T::IntLit;
    }
    return t;
  }
  if (c == '$') {
    const int start = p++;
    uint64_t v = 0;
    int digits = 0;
    while (p < n && HexDigit(s[p]) >= 0) {
      // At most 16 digits keeps the value within 64 bits; the cast below wraps large values, so
      // $FFFFFFFFFFFFFFFF reads as -1.
      if (digits >= 16) return Err(start, "Integer constant too large");
      v = v * 16 + static_cast<uint64_t>(HexDigit(s[p]));
      ++digits;
      ++p;
    }
    if (digits == 0) return Err(start, "Hexadecimal digit expected");
    t.t = T::IntLit;
    t.i = static_cast<int64_t>(v);
    t.end = p;
    return t;
  }
  if (c == '\'' || c == '#') {
    // A string literal: quoted parts and #nn characters, written side by side.
    const int start = p;
    QString v;
    // Quoted parts and # codes join into one value: 'a'#9'b' gives a, tab, b. A doubled quote
    // gives one quote, and a line break inside quotes is an error.
    while (p < n && (s[p] == '\'' || s[p] == '#')) {
      if (s[p] == '\'') {
        ++p;
        for (;;) {
          if (p >= n || s[p] == '\n' || s[p] == '\r') return Err(start, "Unterminated string");
          if (s[p] == '\'') {
            if (at(p + 1) == '\'') {
              v += '\'';
              p += 2;
              continue;
            }
            ++p;
            break;
          }
          v += s[p++];
        }
      } else {
        ++p;
        uint32_t code = 0;
        int digits = 0;
        if (at(p) == '$') {
          ++p;
          // Up to 8 digits, hex after "$" or decimal. A code above $FFFF is rejected because it
          // must fit one UTF-16 unit.
          while (p < n && HexDigit(s[p]) >= 0 && digits < 8) {
            code = code * 16 + static_cast<uint32_t>(HexDigit(s[p]));
            ++digits;
            ++p;
          }
        } else {
          while (p < n && s[p].isDigit() && s[p].unicode() < 128 && digits < 8) {
            code = code * 10 + static_cast<uint32_t>(s[p].unicode() - '0');
            ++digits;
            ++p;
          }
        }
        if (digits == 0 || code > 0xFFFF) return Err(start, "Invalid character code");
        v += QChar(static_cast<char16_t>(code));
      }
    }
    t.t = T::StrLit;
    t.text = v;
    t.end = p;
    return t;
  }
  ++p;
  // two consumes the second character only when it matches; "<>" is tested before "<=".
  auto two = [&](QChar next, T yes, T no) {
    if (at(p) == next) {
      ++p;
      return yes;
    }
    return no;
  };
  switch (c.unicode()) {
    case '+': t.t = T::Plus; break;
    case '-': t.t = T::Minus; break;
    case '*': t.t = T::Star; break;
    case '/': t.t = T::Slash; break;
    case '=': t.t = T::Eq; break;
    case '<':
      if (at(p) == '>') {
        ++p;
        t.t = T::NotEq;
      } else {
        t.t = two('=', T::LessEq, T::Less);
      }
      break;
    case '>': t.t = two('=', T::GreaterEq, T::Greater); break;
    case ':': t.t = two('=', T::Assign, T::Colon); break;
    case '.': t.t = two('.', T::DotDot, T::Dot); break;
    case ',': t.t = T::Comma; break;
    case ';': t.t = T::Semi; break;
    case '(': t.t = T::LParen; break;
    case ')': t.t = T::RParen; break;
    case '[': t.t = T::LBracket; break;
    case ']': t.t = T::RBracket; break;
    // p has already passed the bad character, so the error span covers it.
    default: return Err(t.pos, QString("Invalid character \"%1\"").arg(c));
  }
  t.end = p;
  return t;
}

}  // namespace dzs
