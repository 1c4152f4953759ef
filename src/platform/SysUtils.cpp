#include "platform/SysUtils.h"

#include <QVarLengthArray>

#include <charconv>
#include <cmath>
#include <limits>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Decimal = TFloatDigits;

QString FixedText(const Decimal& d, int decimals, bool thousands, const TFormatSettings& s) {
  const int e = d.IsZero() ? 0 : d.Exponent;
  auto digitAt = [&](int i) -> QChar {  // i-th digit (0 = d1)
    return (i >= 0 && i < static_cast<int>(d.Digits.size())) ? QChar(d.Digits[i]) : QLatin1Char('0');
  };
  // Built on the stack and copied once: this runs for every displayed number.
  QVarLengthArray<QChar, 64> text;
  if (d.Negative && !d.IsZero()) text.append(QLatin1Char('-'));
  if (e <= 0) {
    text.append(QLatin1Char('0'));
  } else {
    for (int i = 0; i < e; ++i) {
      if (thousands && i > 0 && (e - i) % 3 == 0) text.append(s.ThousandSeparator);
      text.append(digitAt(i));
    }
  }
  if (decimals > 0) {
    text.append(s.DecimalSeparator);
    for (int k = 1; k <= decimals; ++k) text.append(digitAt(e + k - 1));
  }
  return QString(text.constData(), text.size());
}

QString GeneralText(Decimal d, int precision, const TFormatSettings& s) {
  RoundFloatDigits(d, precision);
  if (d.IsZero()) return QStringLiteral("0");
  const int e = d.Exponent;
  const int n = static_cast<int>(d.Digits.size());
  // Built on the stack and copied once: this runs for every value written out.
  QVarLengthArray<QChar, 64> text;
  auto digits = [&](int from, int to) {
    for (int i = from; i < to; ++i) text.append(QLatin1Char(d.Digits[i]));
  };
  if (d.Negative) text.append(QLatin1Char('-'));
  if (e >= -3 && e <= precision) {
    if (e <= 0) {
      text.append(QLatin1Char('0'));
      text.append(s.DecimalSeparator);
      for (int i = 0; i < -e; ++i) text.append(QLatin1Char('0'));
      digits(0, n);
    } else {
      for (int i = 0; i < e; ++i) text.append(i < n ? QChar(d.Digits[i]) : QLatin1Char('0'));
      if (n > e) {
        text.append(s.DecimalSeparator);
        digits(e, n);
      }
    }
  } else {
    text.append(QLatin1Char(d.Digits[0]));
    if (n > 1) {
      text.append(s.DecimalSeparator);
      digits(1, n);
    }
    text.append(QLatin1Char('E'));
    if (e - 1 < 0) text.append(QLatin1Char('-'));
    const QString exp = QString::number(std::abs(e - 1));
    text.append(exp.constData(), exp.size());
  }
  return QString(text.constData(), text.size());
}

}  // namespace

TFloatDigits ExpandFloat(double v) {
  TFloatDigits d;
  d.Negative = std::signbit(v);
  if (v == 0 || !std::isfinite(v)) return d;
  // The exact decimal expansion of the double, rounded to 18 digits (the same digits as printf's
  // "%.17e", several times faster).
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(v), std::chars_format::scientific, 17);
  *res.ptr = 0;
  // buf: d.ddddddddddddddddde[+-]xx
  buf[1] = buf[0];  // drop the decimal point: the 18 digits then run from buf + 1
  d.Digits.assign(buf + 1, 18);
  d.Exponent = std::atoi(buf + 20) + 1;
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
  return d;
}

void RoundFloatDigits(TFloatDigits& d, int len) {
  if (d.IsZero()) return;
  if (len < 0) {
    d.Digits.clear();
    return;
  }
  if (len >= static_cast<int>(d.Digits.size())) return;
  const bool up = d.Digits[len] >= '5';
  d.Digits.resize(len);
  if (up) {
    int i = len - 1;
    while (i >= 0 && d.Digits[i] == '9') d.Digits[i--] = '0';
    if (i < 0) {
      d.Digits.insert(d.Digits.begin(), '1');
      d.Exponent += 1;
    } else {
      d.Digits[i] += 1;
    }
  }
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
}

TFloatDigits ExpandFloat15(double Value) {
  TFloatDigits d = ExpandFloat(Value);
  RoundFloatDigits(d, 15);
  return d;
}

QString FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits, const TFormatSettings& s) {
  if (std::isnan(Value)) return QStringLiteral("NAN");
  if (std::isinf(Value)) return Value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  return FloatDigitsToStrF(ExpandFloat(Value), Format, Precision, Digits, s);
}

QString FloatDigitsToStrF(TFloatDigits d, TFloatFormat Format, int Precision, int Digits, const TFormatSettings& s) {
  Precision = std::clamp(Precision, 1, 18);
  Digits = std::clamp(Digits, 0, 18);
  switch (Format) {
    case ffGeneral:
      return GeneralText(std::move(d), Precision, s);
    case ffExponent: {
      RoundFloatDigits(d, Precision);
      QString digits = QString::fromLatin1(d.Digits.c_str());
      digits = digits.leftJustified(Precision, QLatin1Char('0'));
      const int e = d.IsZero() ? 0 : d.Exponent - 1;
      QString text = digits.left(1);
      if (Precision > 1) text += s.DecimalSeparator + digits.mid(1);
      text += QLatin1Char('E');
      text += e < 0 ? QLatin1Char('-') : QLatin1Char('+');
      text += QString::number(std::abs(e));
      if (d.Negative && !d.IsZero()) text.prepend(QLatin1Char('-'));
      return text;
    }
    case ffFixed:
    case ffNumber: {
      if (!d.IsZero() && d.Exponent > 15) return GeneralText(d, 15, s);
      RoundFloatDigits(d, std::min(d.Exponent + Digits, 15));
      if (!d.IsZero() && d.Exponent > 15) return GeneralText(d, 15, s);
      return FixedText(d, Digits, Format == ffNumber, s);
    }
  }
  return QString();
}

QString FloatToStr(double Value, const TFormatSettings& Settings) {
  return FloatToStrF(Value, ffGeneral, 15, 0, Settings);
}

bool TryTextToFloat(const QString& Text, double& Value, const TFormatSettings& s) {
  std::string norm;
  qsizetype i = 0;
  const qsizetype n = Text.size();
  if (i < n && (Text[i] == QLatin1Char('+') || Text[i] == QLatin1Char('-'))) norm += char(Text[i++].unicode());
  int mantissa = 0, digits = 0;
  bool sep = false;
  // For the fast path: significant digits as an integer, their count and the decimals among them.
  uint64_t mant = 0;
  int sig = 0, frac = 0, exp10 = 0;
  while (i < n) {
    const QChar c = Text[i];
    if (c.unicode() >= '0' && c.unicode() <= '9') {
      norm += char(c.unicode());
      ++digits;
      if (mant != 0 || c.unicode() != '0') {
        if (++sig <= 19) mant = mant * 10 + (c.unicode() - '0');
      }
      if (sep) ++frac;
    } else if (c == s.DecimalSeparator && !sep) {
      sep = true;
      norm += '.';
    } else {
      break;
    }
    ++mantissa;
    ++i;
  }
  if (mantissa == 0) return false;
  if (digits == 0) norm += '0';
  if (i < n && (Text[i] == QLatin1Char('E') || Text[i] == QLatin1Char('e'))) {
    ++i;
    std::string exp;
    if (i < n && (Text[i] == QLatin1Char('+') || Text[i] == QLatin1Char('-'))) exp += char(Text[i++].unicode());
    int expDigits = 0;
    while (i < n && Text[i].unicode() >= '0' && Text[i].unicode() <= '9') {
      exp10 = std::min(exp10 * 10 + (Text[i].unicode() - '0'), 100000);
      exp += char(Text[i++].unicode());
      ++expDigits;
    }
    if (!exp.empty() && exp[0] == '-') exp10 = -exp10;
    if (expDigits > 0) norm += 'e' + exp;
  }
  while (i < n && Text[i] == QLatin1Char(' ')) ++i;
  if (i != n) return false;
  // Up to 19 significant digits and a power of ten up to 27 are exact in extended precision, so
  // one multiplication or division gives the correctly rounded result that strtold would.
  static const long double kPow10[28] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
                                         1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
                                         1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};
  const int e10 = exp10 - frac;
  long double v;
  if (sig <= 19 && e10 >= -27 && e10 <= 27 && std::numeric_limits<long double>::digits >= 64) {
    v = static_cast<long double>(mant);
    v = e10 >= 0 ? v * kPow10[e10] : v / kPow10[-e10];
    if (norm[0] == '-') v = -v;
  } else {
    errno = 0;
    v = std::strtold(norm.c_str(), nullptr);
  }
  if (!std::isfinite(v) || std::fabs(v) > static_cast<long double>(1.7976931348623157e308)) return false;
  Value = static_cast<double>(v);
  return std::isfinite(Value);
}

bool TryStrToInt(const QString& Text, int& Value) {
  const QString t = Text.trimmed();
  bool ok = false;
  qlonglong v = 0;
  if (t.startsWith(QLatin1Char('$')) || t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
    const QString h = t.mid(t.startsWith(QLatin1Char('$')) ? 1 : 2);
    if (h.isEmpty() || h.size() > 8) return false;
    v = static_cast<qlonglong>(static_cast<int32_t>(h.toUInt(&ok, 16)));
  } else {
    v = t.toLongLong(&ok, 10);
    ok = ok && v >= INT32_MIN && v <= INT32_MAX;
  }
  if (!ok) return false;
  Value = static_cast<int>(v);
  return true;
}

int StrToIntDef(const QString& Text, int Default) {
  int v = Default;
  return TryStrToInt(Text, v) ? v : Default;
}
