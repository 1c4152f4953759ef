// Format: "%[index:][-][width][.precision]type" with the types d, s, f, e, g, n, x; "*" takes a
// width or precision from the arguments; "%%" is a percent sign.
#include <charconv>
#include <cmath>

#include "platform/script/ScriptFormat.h"
#include "platform/script/ScriptNodes.h"

namespace dzs {

namespace {

// The largest width, precision or argument index accepted; larger ones are invalid formats.
constexpr int MaxFormatWidth = 100000;

[[noreturn]] void BadFormat(const QString& fmt) {
  throw NativeError{QString("Format '%1' invalid or incompatible with argument").arg(fmt), "EConvertError"};
}

QString NonFinite(double v) {
  if (std::isnan(v)) return "NAN";
  return v > 0 ? "INF" : "-INF";
}

// printf's forms, but always with a '.': the C library's number locale follows the user's.
QString CFormat(double v, std::chars_format form, int prec) {
  // Enough for fixed notation of any finite double with up to 300 decimals. If the conversion
  // fails, the result is an empty string.
  char buf[700];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, form, prec);
  return QString::fromLatin1(buf, r.ec == std::errc() ? r.ptr - buf : 0);
}

// Example: "-1234567.89" becomes "-1,234,567.89"; commas go before every third digit counted back
// from the point.
QString Thousands(const QString& fixed) {
  // fixed: optional "-", digits, optional "." and decimals
  const qsizetype dot = fixed.indexOf('.');
  const qsizetype end = dot < 0 ? fixed.size() : dot;
  const qsizetype start = fixed.startsWith('-') ? 1 : 0;
  QString out = fixed.left(start);
  for (qsizetype k = start; k < end; ++k) {
    if (k > start && (end - k) % 3 == 0) out += ',';
    out += fixed[k];
  }
  return out + fixed.mid(end);
}

}  // namespace

QString StandInFormatFloat(double v, char kind, int prec) {
  // Infinities and NaN give "INF", "-INF" or "NAN" for every kind.
  if (!std::isfinite(v)) return NonFinite(v);
  switch (kind) {
    case 'f':
    case 'n': {
      // Default 2 decimals, at most 300.
      const int d = prec < 0 ? 2 : std::min(prec, 300);
      QString t = CFormat(v, std::chars_format::fixed, d);
      // A negative value that rounds to all zeros, such as "-0.00", loses its minus sign.
      if (t.startsWith('-') && t.mid(1).count('0') + t.mid(1).count('.') == t.size() - 1) t.remove(0, 1);
      return kind == 'n' ? Thousands(t) : t;
    }
    case 'e': {
      // Precision counts significant digits, from 1 to 18. Example: 1234.5 with precision 3 gives
      // "1.23e+03", which is shown as "1.23E+003".
      const int digits = std::clamp(prec < 0 ? 15 : prec, 1, 18);
      QString t = CFormat(v, std::chars_format::scientific, digits - 1).toUpper();
      // The exponent as sign and at least three digits.
      const qsizetype e = t.indexOf('E');
      QString exp = t.mid(e + 2);
      while (exp.size() < 3) exp.prepend('0');
      return t.left(e + 2) + exp;
    }
    default: {  // 'g'
      const int digits = std::clamp(prec < 0 ? 15 : prec, 1, 18);
      if (v == 0) return "0";
      const QString t = CFormat(v, std::chars_format::scientific, digits - 1);
      const qsizetype e = t.indexOf('e');
      const int exp10 = t.mid(e + 1).toInt();
      QString mant = t.left(e);
      const bool neg = mant.startsWith('-');
      if (neg) mant.remove(0, 1);
      mant.remove('.');
      while (mant.size() > 1 && mant.endsWith('0')) mant.chop(1);
      QString out = neg ? "-" : "";
      // ex is the number of digits before the point. Fixed notation is used when -3 <= ex <=
      // digits. Examples: 0.000123 (ex -3) gives "0.000123", 12345 gives "12345", 1.5 gives "1.5",
      // and 1e20 with 15 digits gives "1E20".
      const int ex = exp10 + 1;
      if (ex >= -3 && ex <= digits) {
        if (ex <= 0) out += "0." + QString(-ex, '0') + mant;
        else if (mant.size() <= ex) out += mant + QString(ex - int(mant.size()), '0');
        else out += mant.left(ex) + '.' + mant.mid(ex);
      } else {
        out += mant.left(1);
        if (mant.size() > 1) out += '.' + mant.mid(1);
        out += 'E' + QString::number(exp10);
      }
      return out;
    }
  }
}

// Copies literal text and turns each specifier into text from the next argument. An "N:" index
// moves the argument position to N, and later specifiers continue from there.
QString FormatText(Ctx& c, const QString& fmt, const std::vector<Value>& args) {
  auto bad = [&fmt]() { BadFormat(fmt); };
  QString out;
  size_t next = 0;
  const qsizetype n = fmt.size();
  qsizetype k = 0;
  auto number = [&](int& into) {
    // digits or "*" (the next argument); false when there is neither
    if (k < n && fmt[k] == '*') {
      ++k;
      if (next >= args.size() || args[next].k != VK::Int) bad();
      const int64_t v = args[next++].i;
      if (v > MaxFormatWidth) bad();
      // A negative width or precision from "*" counts as absent (-1).
      into = int(std::max<int64_t>(v, -1));
      return true;
    }
    if (k >= n || !fmt[k].isDigit()) return false;
    int64_t v = 0;
    while (k < n && fmt[k].isDigit()) {
      v = v * 10 + fmt[k].digitValue();
      if (v > MaxFormatWidth) bad();
      ++k;
    }
    into = int(v);
    return true;
  };
  while (k < n) {
    const qsizetype pct = fmt.indexOf('%', k);
    if (pct < 0) {
      out += QStringView(fmt).mid(k);
      break;
    }
    out += QStringView(fmt).mid(k, pct - k);
    k = pct + 1;
    if (k >= n) bad();
    if (fmt[k] == '%') {
      out += '%';
      ++k;
      continue;
    }
    // An argument index: digits followed by ":".
    {
      const qsizetype save = k;
      int idx = -1;
      // Digits not followed by ":" are rewound and read again as the width.
      if (k < n && fmt[k].isDigit() && number(idx) && k < n && fmt[k] == ':') {
        next = size_t(idx);
        ++k;
      } else {
        k = save;
      }
    }
    bool left = false;
    if (k < n && fmt[k] == '-') {
      left = true;
      ++k;
    }
    int width = -1, prec = -1;
    number(width);
    if (k < n && fmt[k] == '.') {
      ++k;
      // A "." without digits means precision 0.
      if (!number(prec)) prec = 0;
    }
    if (k >= n) bad();
    // Types are case-insensitive.
    const char type = char(fmt[k].toLower().unicode());
    ++k;
    if (next >= args.size()) bad();
    const Value& a = args[next++];
    QString text;
    switch (type) {
      case 'd': {
        if (a.k != VK::Int) bad();
        const bool neg = a.i < 0;
        // Taking the magnitude as unsigned keeps the most negative integer exact. Precision pads
        // the digits with zeros, keeping the sign outside.
        QString digits = QString::number(neg ? uint64_t(0) - uint64_t(a.i) : uint64_t(a.i));
        if (prec > digits.size()) digits = QString(prec - digits.size(), '0') + digits;
        text = neg ? '-' + digits : digits;
        break;
      }
      case 'x': {
        if (a.k != VK::Int) bad();
        // Negative numbers show their 64-bit two's complement: -1 gives sixteen F's.
        text = QString::number(uint64_t(a.i), 16).toUpper();
        if (prec > text.size()) text = QString(prec - text.size(), '0') + text;
        break;
      }
      case 's': {
        if (a.k == VK::Null || a.k == VK::Arr || a.k == VK::Rec || a.k == VK::Obj) bad();
        text = ValueToText(c, a);
        if (prec >= 0 && prec < text.size()) text.truncate(prec);
        break;
      }
      case 'f':
      case 'e':
      case 'g':
      case 'n': {
        if (a.k != VK::Float && a.k != VK::DateTime && a.k != VK::Int) bad();
        const double v = a.k == VK::Int ? double(a.i) : a.f;
        // The program's FormatFloat rule, when set, takes the place of the built-in one; integers
        // are formatted as floats.
        text = c.prog && c.prog->rules.FormatFloat ? c.prog->rules.FormatFloat(v, type, prec)
                                                   : StandInFormatFloat(v, type, prec);
        break;
      }
      default: BadFormat(fmt);
    }
    if (width > text.size()) {
      const QString pad(width - text.size(), ' ');
      text = left ? text + pad : pad + text;
    }
    out += text;
    // Checked after each specifier, counting the literal text before it as well.
    if (out.size() > MaxStringLength) throw NativeError{"String too long", QString()};
  }
  return out;
}

}  // namespace dzs
