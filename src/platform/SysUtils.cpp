#include "platform/SysUtils.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Decimal = TFloatDigits;

QString GroupThousands(const QString& intPart, QChar sep) {
  QString out;
  const int n = intPart.size();
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += sep;
    out += intPart[i];
  }
  return out;
}

QString FixedText(const Decimal& d, int decimals, bool thousands, const TFormatSettings& s) {
  QString intPart, frac;
  const int e = d.IsZero() ? 0 : d.Exponent;
  auto digitAt = [&](int i) -> QChar {  // i-th digit (0 = d1)
    return (i >= 0 && i < static_cast<int>(d.Digits.size())) ? QChar(d.Digits[i]) : QLatin1Char('0');
  };
  if (e <= 0) {
    intPart = QStringLiteral("0");
  } else {
    for (int i = 0; i < e; ++i) intPart += digitAt(i);
  }
  for (int k = 1; k <= decimals; ++k) frac += digitAt(e + k - 1);
  if (thousands) intPart = GroupThousands(intPart, s.ThousandSeparator);
  QString text = intPart;
  if (decimals > 0) text += s.DecimalSeparator + frac;
  if (d.Negative && !d.IsZero()) text.prepend(QLatin1Char('-'));
  return text;
}

QString GeneralText(Decimal d, int precision, const TFormatSettings& s) {
  RoundFloatDigits(d, precision);
  if (d.IsZero()) return QStringLiteral("0");
  QString text;
  const int e = d.Exponent;
  const int n = static_cast<int>(d.Digits.size());
  if (e >= -3 && e <= precision) {
    if (e <= 0) {
      text = QStringLiteral("0") + s.DecimalSeparator + QString(-e, QLatin1Char('0')) +
             QString::fromLatin1(d.Digits.c_str());
    } else {
      for (int i = 0; i < e; ++i) text += i < n ? QChar(d.Digits[i]) : QLatin1Char('0');
      if (n > e) text += s.DecimalSeparator + QString::fromLatin1(d.Digits.c_str() + e);
    }
  } else {
    text = QChar(d.Digits[0]);
    if (n > 1) text += s.DecimalSeparator + QString::fromLatin1(d.Digits.c_str() + 1);
    text += QLatin1Char('E');
    if (e - 1 < 0) text += QLatin1Char('-');
    text += QString::number(std::abs(e - 1));
  }
  if (d.Negative) text.prepend(QLatin1Char('-'));
  return text;
}

}  // namespace

TFloatDigits ExpandFloat(double v) {
  TFloatDigits d;
  d.Negative = std::signbit(v);
  if (v == 0 || !std::isfinite(v)) return d;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17Le", static_cast<long double>(std::fabs(v)));
  // buf: d.ddddddddddddddddde[+-]xx
  const std::string s(buf);
  const auto epos = s.find('e');
  d.Digits = s.substr(0, 1) + s.substr(2, epos - 2);
  d.Exponent = std::atoi(s.c_str() + epos + 1) + 1;
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
  return d;
}

void RoundFloatDigits(TFloatDigits& d, int len) {
  if (d.IsZero()) return;
  if (len < 0) {
    d.Digits.clear();
    return;
  }
  if (len < static_cast<int>(d.Digits.size())) {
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
  }
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
}

QString FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits, const TFormatSettings& s) {
  if (std::isnan(Value)) return QStringLiteral("NAN");
  if (std::isinf(Value)) return Value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  Precision = std::clamp(Precision, 1, 18);
  Digits = std::clamp(Digits, 0, 18);
  Decimal d = ExpandFloat(Value);
  switch (Format) {
    case ffGeneral:
      return GeneralText(d, Precision, s);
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
  while (i < n) {
    const QChar c = Text[i];
    if (c.unicode() >= '0' && c.unicode() <= '9') {
      norm += char(c.unicode());
      ++digits;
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
      exp += char(Text[i++].unicode());
      ++expDigits;
    }
    if (expDigits > 0) norm += 'e' + exp;
  }
  while (i < n && Text[i] == QLatin1Char(' ')) ++i;
  if (i != n) return false;
  errno = 0;
  const long double v = std::strtold(norm.c_str(), nullptr);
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
