#pragma once
// Tokens of the script language, with their character offsets into the source.
#include <QString>
#include <cstdint>

namespace dzs {

enum class T : uint8_t {
  Eof,
  Error,  // a malformed token; text holds the message
  Ident,
  IntLit,
  FloatLit,
  StrLit,
  // keywords
  And, Array, As, Begin, Break, Case, Class, Const, Constructor, Continue, Destructor, Div, Do,
  Downto, Else, End, Except, Exit, Finally, For, Function, If, In, Inherited, Is, Mod, Nil, Not,
  Of, On, Or, Procedure, Program, Property, Raise, Record, Repeat, Shl, Shr, Then, To, Try, Type,
  Until, Uses, Var, While, Xor,
  // symbols
  Plus, Minus, Star, Slash, Eq, NotEq, Less, Greater, LessEq, GreaterEq, Assign, Dot, DotDot,
  Comma, Semi, Colon, LParen, RParen, LBracket, RBracket
};

struct Token {
  T t = T::Eof;
  int pos = 0;  // 0-based offset of the first character
  int end = 0;  // offset after the last character
  QString text;  // identifier as written, string value, or error message
  QString key;   // folded identifier
  int64_t i = 0;
  double f = 0;
};

class Lexer {
 public:
  explicit Lexer(const QString& src) : s(src), n(static_cast<int>(src.size())) {}
  Token Next();
  static const char* Describe(T t);  // how a token kind reads in a message

 private:
  const QString& s;
  int n;
  int p = 0;
  QChar at(int k) const { return k < n ? s[k] : QChar(0); }
  Token Err(int start, const QString& msg);
};

QString FoldName(const QString& ident);

}  // namespace dzs
