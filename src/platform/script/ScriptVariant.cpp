// Values as text, and the dynamic rules of Variant conversions and operators.
#include <QDate>
#include <QDateTime>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/MathUtil.h"
#include "platform/script/ScriptLexer.h"
#include "platform/script/ScriptNodes.h"

namespace dzs {

QString FloatToText(double v) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  if (v == 0) return "0";
  // Expand to 18 significant digits, then cut to 15, rounding half up.
  char buf[64];
  // to_chars, not printf: the C library's number locale follows the user's.
  *std::to_chars(buf, buf + sizeof buf - 1, std::fabs(v), std::chars_format::scientific, 17).ptr = 0;
  std::string digits;
  digits += buf[0];
  const char* p = buf + 2;
  while (*p && *p != 'e') digits += *p++;
  int exp10 = std::atoi(p + 1);
  std::string d = digits.substr(0, 15);
  if (digits.size() > 15 && digits[15] >= '5') {
    int k = 14;
    while (k >= 0 && d[size_t(k)] == '9') d[size_t(k--)] = '0';
    if (k < 0) {
      d.insert(d.begin(), '1');
      d.pop_back();
      ++exp10;
    } else {
      ++d[size_t(k)];
    }
  }
  while (d.size() > 1 && d.back() == '0') d.pop_back();
  const int e = exp10 + 1;
  QString out;
  if (v < 0) out += '-';
  const QString ds = QString::fromLatin1(d.c_str());
  if (e >= -3 && e <= 15) {
    if (e <= 0) {
      out += "0." + QString(-e, '0') + ds;
    } else if (int(ds.size()) <= e) {
      out += ds + QString(e - int(ds.size()), '0');
    } else {
      out += ds.left(e) + '.' + ds.mid(e);
    }
  } else {
    out += ds.left(1);
    if (ds.size() > 1) out += '.' + ds.mid(1);
    out += 'E';
    if (exp10 < 0) out += '-';
    out += QString::number(std::abs(exp10));
  }
  return out;
}

// Day 0 is 1899-12-30 and the fraction is the time of day; values that are not finite or lie
// beyond 3.0e6 days either way print as plain numbers instead. For a negative value the time comes
// from the fraction's magnitude: -1.25 gives 1899-12-29 06:00:00.
QString DateTimeToText(double v) {
  if (!std::isfinite(v) || std::fabs(v) > 3.0e6) return FloatToText(v);
  const double days = std::trunc(v);
  double frac = std::fabs(v - days);
  const QDate d = QDate(1899, 12, 30).addDays(int64_t(days));
  // A fraction that rounds up to a whole day is held at 86399999 ms, so it prints 23:59:59 instead
  // of wrapping to the next midnight; a time of zero is left out of the text.
  qint64 ms = qint64(std::llround(frac * 86400000.0));
  if (ms >= 86400000) ms = 86399999;
  QString s = d.toString("yyyy-MM-dd");
  if (ms > 0) s += " " + QTime::fromMSecsSinceStartOfDay(int(ms)).toString("HH:mm:ss");
  return s;
}

namespace {

// Tries seconds, then minutes, then a bare date, in that order. The result counts days from
// 1899-12-30 plus the time as a fraction: "1900-01-01 12:00" gives 2.5.
bool ParseIsoDateTime(const QString& s, double& out) {
  const QString t = s.trimmed();
  QDateTime dt = QDateTime::fromString(t, "yyyy-MM-dd HH:mm:ss");
  if (!dt.isValid()) dt = QDateTime::fromString(t, "yyyy-MM-dd HH:mm");
  if (!dt.isValid()) {
    const QDate d = QDate::fromString(t, "yyyy-MM-dd");
    if (!d.isValid()) return false;
    dt = QDateTime(d, QTime(0, 0));
  }
  out = double(QDate(1899, 12, 30).daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
  return true;
}

}  // namespace

// Each Rule function prefers the program's own rule when one is set and falls back to the engine's
// format otherwise; pd may be null.
QString RuleFloatText(const ProgramData* pd, double v) {
  if (pd && pd->rules.FloatToStr) return pd->rules.FloatToStr(v);
  return FloatToText(v);
}

QString RuleDateTimeText(const ProgramData* pd, double v) {
  if (pd && pd->rules.DateTimeToStr) return pd->rules.DateTimeToStr(v);
  return DateTimeToText(v);
}

bool RuleParseFloat(const ProgramData* pd, const QString& s, double& out) {
  if (pd && pd->rules.StrToFloat) return pd->rules.StrToFloat(s, out);
  bool ok = false;
  out = s.trimmed().toDouble(&ok);
  return ok && std::isfinite(out);  // "inf" and "nan" are no numbers here
}

bool RuleParseDateTime(const ProgramData* pd, const QString& s, double& out) {
  if (pd && pd->rules.StrToDateTime) return pd->rules.StrToDateTime(s, out);
  return ParseIsoDateTime(s, out);
}

// Unassigned, Null, arrays, records, objects and Ref values all give the empty text.
QString ValueToText(Ctx& c, const Value& v) {
  switch (v.k) {
    case VK::Int: return QString::number(v.i);
    case VK::Float: return RuleFloatText(c.prog, v.f);
    case VK::DateTime: return RuleDateTimeText(c.prog, v.f);
    case VK::Bool: return v.b ? "True" : "False";
    case VK::Str: return StrRef(v);
    default: return QString();
  }
}

QString TypeNameOfValue(const Value& v) {
  switch (v.k) {
    case VK::Unassigned: return "Unassigned";
    case VK::Null: return "Null";
    case VK::Int: return "Integer";
    case VK::Float: return "Float";
    case VK::DateTime: return "DateTime";
    case VK::Bool: return "Boolean";
    case VK::Str: return "String";
    case VK::Arr: return "Array";
    case VK::Rec: return "Record";
    case VK::Obj: return "Object";
    default: return "?";
  }
}

namespace {

// Every failed Variant conversion raises EConvertError naming the value's kind and the target
// type.
[[noreturn]] void ConvError(Ctx& c, const Value& v, const char* to, int pos) {
  RaiseNamed(c, QString("Could not convert variant of type (%1) into type (%2)").arg(TypeNameOfValue(v), to), pos,
             "EConvertError");
}

// A leading '$' reads hexadecimal as unsigned and casts it, so "$FFFFFFFFFFFFFFFF" yields -1;
// otherwise decimal.
bool ParseInt(const QString& s, int64_t& out) {
  const QString t = s.trimmed();
  bool ok = false;
  if (t.startsWith('$')) out = int64_t(t.mid(1).toULongLong(&ok, 16));
  else out = t.toLongLong(&ok, 10);
  return ok;
}

}  // namespace

// Floats and DateTimes at or beyond 9.2e18 in magnitude, or not finite, cannot become an Integer
// and raise. Unassigned is 0.
int64_t VarToInt(Ctx& c, const Value& v, int pos) {
  switch (v.k) {
    case VK::Int: return v.i;
    case VK::Float:
    case VK::DateTime:
      if (!std::isfinite(v.f) || std::fabs(v.f) >= 9.2e18) ConvError(c, v, "Integer", pos);
      return Round(v.f);
    case VK::Bool: return v.b ? 1 : 0;
    case VK::Unassigned: return 0;
    // Integer text is tried before number text, so "7" stays exact while "2.6" goes through the
    // float rule and Round.
    case VK::Str: {
      int64_t r = 0;
      if (ParseInt(StrRef(v), r)) return r;
      double d = 0;
      if (RuleParseFloat(c.prog, StrRef(v), d) && std::isfinite(d) && std::fabs(d) < 9.2e18) return Round(d);
      ConvError(c, v, "Integer", pos);
    }
    default: ConvError(c, v, "Integer", pos);
  }
}

double VarToFloat(Ctx& c, const Value& v, int pos) {
  switch (v.k) {
    case VK::Int: return double(v.i);
    case VK::Float:
    case VK::DateTime: return v.f;
    case VK::Bool: return v.b ? 1 : 0;
    case VK::Unassigned: return 0;
    case VK::Str: {
      double d = 0;
      if (RuleParseFloat(c.prog, StrRef(v), d)) return d;
      ConvError(c, v, "Float", pos);
    }
    default: ConvError(c, v, "Float", pos);
  }
}

// After trimming, "true" and "false" match in any case; any other text must read as a number, and
// only zero is False.
bool VarToBool(Ctx& c, const Value& v, int pos) {
  switch (v.k) {
    case VK::Bool: return v.b;
    case VK::Int: return v.i != 0;
    case VK::Float:
    case VK::DateTime: return v.f != 0;
    case VK::Unassigned: return false;
    case VK::Str: {
      const QString s = StrRef(v).trimmed();
      if (s.compare("true", Qt::CaseInsensitive) == 0) return true;
      if (s.compare("false", Qt::CaseInsensitive) == 0) return false;
      double d = 0;
      if (RuleParseFloat(c.prog, s, d)) return d != 0;
      ConvError(c, v, "Boolean", pos);
    }
    default: ConvError(c, v, "Boolean", pos);
  }
}

// A string is read as a date first and as a number only when that fails; non-strings convert as
// floats.
double VarToDateTime(Ctx& c, const Value& v, int pos) {
  if (v.k != VK::Str) return VarToFloat(c, v, pos);
  double d = 0;
  if (RuleParseDateTime(c.prog, StrRef(v), d) || RuleParseFloat(c.prog, StrRef(v), d)) return d;
  ConvError(c, v, "DateTime", pos);
}

// Unassigned passes through ValueToText and gives the empty string.
QString VarToString(Ctx& c, const Value& v, int pos) {
  if (v.k == VK::Null) ConvError(c, v, "String", pos);
  if (v.k == VK::Arr || v.k == VK::Rec || v.k == VK::Obj) ConvError(c, v, "String", pos);
  return ValueToText(c, v);
}

namespace {
bool IsNum(VK k) { return k == VK::Int || k == VK::Float || k == VK::Bool || k == VK::Unassigned || k == VK::DateTime; }
}

// Null in either operand makes the whole result Null before any conversion is tried.
Value VarBinary(Ctx& c, T op, const Value& a, const Value& b, int pos) {
  if (a.k == VK::Null || b.k == VK::Null) return Value::MakeNull();
  // Plus concatenates when one side is a string and the other is a string or Unassigned, which
  // reads as empty text; a string with a number falls through to the arithmetic below.
  if (op == T::Plus && (a.k == VK::Str || b.k == VK::Str) && (a.k == VK::Str || a.k == VK::Unassigned) &&
      (b.k == VK::Str || b.k == VK::Unassigned))
    return MakeStr(c, StrRef(a) + StrRef(b), pos);
  if (op == T::Plus && a.k == VK::Str && b.k == VK::Str) return MakeStr(c, StrRef(a) + StrRef(b), pos);
  switch (op) {
    case T::Div:
    case T::Mod:
    case T::Shl:
    case T::Shr: {
      // Both operands convert to Integer before the zero check, so a conversion error is raised
      // ahead of "Division by zero".
      const int64_t x = VarToInt(c, a, pos), y = VarToInt(c, b, pos);
      if ((op == T::Div || op == T::Mod) && y == 0) RaiseError(c, "Division by zero", pos);
      // A divisor of -1 is handled apart because the lowest int64 divided by -1 does not fit; the
      // negation through uint64 wraps it to itself, and the remainder is 0.
      if (op == T::Div) return Value::FromInt(y == -1 ? int64_t(0 - uint64_t(x)) : x / y);
      if (op == T::Mod) return Value::FromInt(y == -1 ? 0 : x % y);
      if (op == T::Shl) return Value::FromInt(OpShl::Int(x, y));
      return Value::FromInt(OpShr::Int(x, y));
    }
    case T::And:
    case T::Or:
    case T::Xor:
      // One Boolean operand makes the operation logical, converting the other with VarToBool (5
      // and True is True); otherwise both are Integers and the operation is bitwise.
      if (a.k == VK::Bool || b.k == VK::Bool) {
        const bool x = VarToBool(c, a, pos), y = VarToBool(c, b, pos);
        return Value::FromBool(op == T::And ? (x && y) : op == T::Or ? (x || y) : (x != y));
      } else {
        const int64_t x = VarToInt(c, a, pos), y = VarToInt(c, b, pos);
        return Value::FromInt(op == T::And ? (x & y) : op == T::Or ? (x | y) : (x ^ y));
      }
    // Slash always yields a Float, even for two Integers: 7 / 2 gives 3.5.
    case T::Slash: {
      const double y = VarToFloat(c, b, pos);
      if (y == 0) RaiseError(c, "Division by zero", pos);
      return Value::FromFloat(FiniteFloat(c, VarToFloat(c, a, pos) / y, pos));
    }
    case T::Plus:
    case T::Minus:
    case T::Star: {
      const bool ints = (a.k == VK::Int || a.k == VK::Bool || a.k == VK::Unassigned) &&
                        (b.k == VK::Int || b.k == VK::Bool || b.k == VK::Unassigned);
      // A string operand keeps the integer path only when no operand is a Float or DateTime, and
      // only if it reads as an integer.
      const bool strInt = (a.k == VK::Str || b.k == VK::Str);
      if (ints || (strInt && a.k != VK::Float && b.k != VK::Float && a.k != VK::DateTime && b.k != VK::DateTime)) {
        // A string operand counts as an integer when it reads as one.
        int64_t x = 0, y = 0;
        bool ok = true;
        if (a.k == VK::Str) ok = ParseInt(StrRef(a), x);
        else x = VarToInt(c, a, pos);
        if (ok && b.k == VK::Str) ok = ParseInt(StrRef(b), y);
        else if (ok) y = VarToInt(c, b, pos);
        // When a string does not read as an integer, ok is false and the float path below runs
        // instead: "1.5" * 2 gives 3.0, while "3" * 2 gives 6.
        if (ok) {
          return Value::FromInt(op == T::Plus ? OpAdd::Int(x, y) : op == T::Minus ? OpSub::Int(x, y) : OpMul::Int(x, y));
        }
      }
      const double x = VarToFloat(c, a, pos), y = VarToFloat(c, b, pos);
      const double r = FiniteFloat(c, op == T::Plus ? x + y : op == T::Minus ? x - y : x * y, pos);
      // The result is a DateTime when Plus has any DateTime operand or Minus subtracts a
      // non-DateTime from one; a DateTime minus a DateTime is a Float count of days.
      const bool da = a.k == VK::DateTime, db = b.k == VK::DateTime;
      if ((op == T::Plus && (da || db)) || (op == T::Minus && da && !db)) return Value::FromDateTime(r);
      return Value::FromFloat(r);
    }
    default: RaiseError(c, "Invalid variant operation", pos);
  }
}

// Returns the comparison as a Boolean instead of a Variant, so Null never propagates here.
bool VarCompare(Ctx& c, T op, const Value& a, const Value& b, int pos) {
  int r;
  // Null equals only Null; every ordering against Null is False.
  if (a.k == VK::Null || b.k == VK::Null) {
    const bool eq = a.k == b.k;
    if (op == T::Eq) return eq;
    if (op == T::NotEq) return !eq;
    return false;
  }
  if (a.k == VK::Str && b.k == VK::Str) {
    // QString::compare orders by UTF-16 code units and is case-sensitive.
    r = StrRef(a).compare(StrRef(b));
  } else if (a.k == VK::Str || b.k == VK::Str) {
    // A string against a number compares as numbers when the string reads as one.
    const Value& s = a.k == VK::Str ? a : b;
    double d = 0;
    // The numeric path needs the other side to be a number kind; a string against an array or
    // object, or one that does not read as a number, compares the two texts, and those kinds give
    // the empty text.
    if (IsNum(a.k == VK::Str ? b.k : a.k) && RuleParseFloat(c.prog, StrRef(s), d)) {
      const double x = a.k == VK::Str ? d : VarToFloat(c, a, pos);
      const double y = b.k == VK::Str ? d : VarToFloat(c, b, pos);
      r = x < y ? -1 : x > y ? 1 : 0;
    } else {
      r = ValueToText(c, a).compare(ValueToText(c, b));
    }
  } else {
    // Two Integers compare exactly so that values above 2^53 are not merged by the conversion to
    // double.
    if (a.k == VK::Int && b.k == VK::Int) {
      r = a.i < b.i ? -1 : a.i > b.i ? 1 : 0;
    } else {
      const double x = VarToFloat(c, a, pos), y = VarToFloat(c, b, pos);
      r = x < y ? -1 : x > y ? 1 : 0;
    }
  }
  switch (op) {
    case T::Eq: return r == 0;
    case T::NotEq: return r != 0;
    case T::Less: return r < 0;
    case T::Greater: return r > 0;
    case T::LessEq: return r <= 0;
    case T::GreaterEq: return r >= 0;
    default: return false;
  }
}

// Null is returned unchanged, and unary Plus returns its operand without converting it, even a
// string.
Value VarUnary(Ctx& c, T op, const Value& a, int pos) {
  if (a.k == VK::Null) return a;
  if (op == T::Not) {
    if (a.k == VK::Bool) return Value::FromBool(!a.b);
    // Not is logical only for a Boolean; any other kind becomes an Integer and is complemented
    // bitwise, so Not 0 is -1.
    return Value::FromInt(~VarToInt(c, a, pos));
  }
  if (op == T::Plus) return a;
  // Negation goes through uint64 so the lowest int64 wraps to itself.
  if (a.k == VK::Int) return Value::FromInt(int64_t(0 - uint64_t(a.i)));
  // A string that reads as an integer negates as an Integer; any other value goes through
  // VarToFloat and gives a Float.
  if (a.k == VK::Str) {
    int64_t x = 0;
    if (ParseInt(StrRef(a), x)) return Value::FromInt(int64_t(0 - uint64_t(x)));
  }
  return Value::FromFloat(-VarToFloat(c, a, pos));
}

}  // namespace dzs
