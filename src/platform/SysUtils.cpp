#include "platform/SysUtils.h"

#include <QVarLengthArray>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The significant digits of a float on the stack: value = 0.d1d2.. x 10^Exponent, no trailing
// zeros, none at all for zero. Number texts are made for every cell shown or saved, so nothing
// here touches the heap.
struct TDigitBuf {
  char Digits[24];
  int Count = 0;
  int Exponent = 0;
  bool Negative = false;
  bool IsZero() const { return Count == 0; }
  void DropTrailingZeros() {
    while (Count > 0 && Digits[Count - 1] == '0') --Count;
  }
};

// Reads the digits of to_chars' scientific form "d[.ddd]e[+-]xx".
void ReadScientific(const char* p, const char* end, TDigitBuf& d) {
  d.Count = 0;
  for (; p < end && *p != 'e'; ++p)
    if (*p != '.') d.Digits[d.Count++] = *p;
  int e = 0;
  std::from_chars(p + 1 + (p[1] == '+'), end, e);
  d.Exponent = e + 1;
  d.DropTrailingZeros();
}

// Nine decimal digits of n < 10^9, leading zeros included, two at a time.
void Write9(uint32_t n, char* out) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  for (int i = 7; i >= 1; i -= 2) {
    const uint32_t pair = n % 100;
    n /= 100;
    out[i] = kPairs[2 * pair];
    out[i + 1] = kPairs[2 * pair + 1];
  }
  out[0] = static_cast<char>('0' + n);
}

// The 18 digits of a value from about 1e-5 up to 1e18 in exact integer arithmetic: the double is
// m x 2^k, so m x 10^s x 2^k, rounded to an integer (half to even, as printf rounds), gives the
// digits with s chosen for 18 of them. False outside that range.
bool Expand18Exact(double v, TDigitBuf& d) {
  using u128 = unsigned __int128;
  constexpr uint64_t kLow = 100000000000000000ull, kHigh = 1000000000000000000ull;  // 10^17, 10^18
  static constexpr auto kPow10 = [] {
    std::array<u128, 23> t{};
    t[0] = 1;
    for (size_t i = 1; i < t.size(); ++i) t[i] = t[i - 1] * 10;
    return t;
  }();
  int k2 = 0;
  const double frac = std::frexp(v, &k2);  // v = frac x 2^k2, 0.5 <= frac < 1
  const uint64_t m = static_cast<uint64_t>(std::ldexp(frac, 53));
  const int k = k2 - 53;
  // v lies in [10^(e-1), 10^e); the estimate from the binary exponent may be one too high.
  int e = static_cast<int>(std::floor(k2 * 0.30102999566398120)) + 1;
  for (int tries = 0; tries < 3; ++tries) {
    const int s = 18 - e;
    if (s < 0 || s > 22 || k < -127) return false;
    const u128 p = u128(m) * kPow10[s];
    u128 q = p;
    bool up = false;
    if (k >= 0) {
      q = p << k;  // v x 10^s, below 10^19
    } else {
      const int sh = -k;
      q = p >> sh;
      const u128 rest = p - (q << sh);
      const u128 half = u128(1) << (sh - 1);
      up = rest > half || (rest == half && (q & 1));
    }
    if (q >= kHigh) {
      ++e;
      continue;
    }
    if (q < kLow) {
      --e;
      continue;
    }
    uint64_t n = static_cast<uint64_t>(q);
    if (up && ++n == kHigh) {
      n = kLow;
      ++e;
    }
    Write9(static_cast<uint32_t>(n / 1000000000), d.Digits);
    Write9(static_cast<uint32_t>(n % 1000000000), d.Digits + 9);
    d.Count = 18;
    d.Exponent = e;
    d.DropTrailingZeros();
    return true;
  }
  return false;
}

// The exact decimal expansion of the double rounded to 18 digits (the same digits as printf's
// "%.17e").
void Expand18(double v, TDigitBuf& d) {
  d.Negative = std::signbit(v);
  d.Count = 0;
  d.Exponent = 0;
  if (v == 0 || !std::isfinite(v)) return;
  v = std::fabs(v);
  if (Expand18Exact(v, d)) return;
  char buf[40];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 17);
  ReadScientific(buf, res.ptr, d);
}

void RoundDigits(TDigitBuf& d, int len) {
  if (d.IsZero()) return;
  if (len < 0) {
    d.Count = 0;
    return;
  }
  if (len >= d.Count) return;
  const bool up = d.Digits[len] >= '5';
  d.Count = len;
  if (up) {
    int i = len - 1;
    while (i >= 0 && d.Digits[i] == '9') d.Digits[i--] = '0';
    if (i < 0) {
      // all nines: the carry makes a new leading 1, the zeros after it go
      d.Digits[0] = '1';
      d.Count = 1;
      d.Exponent += 1;
      return;
    }
    d.Digits[i] += 1;
  }
  d.DropTrailingZeros();
}

TDigitBuf FromFloatDigits(const TFloatDigits& f) {
  TDigitBuf d;
  d.Count = static_cast<int>(std::min<size_t>(f.Digits.size(), sizeof d.Digits));
  std::copy_n(f.Digits.data(), d.Count, d.Digits);
  d.Exponent = f.Exponent;
  d.Negative = f.Negative;
  return d;
}

using TTextBuf = QVarLengthArray<QChar, 64>;

void AppendExponent(TTextBuf& text, int e, bool plus) {
  if (e < 0)
    text.append(QLatin1Char('-'));
  else if (plus)
    text.append(QLatin1Char('+'));
  char buf[12];
  const auto res = std::to_chars(buf, buf + sizeof buf, std::abs(e));
  for (const char* p = buf; p < res.ptr; ++p) text.append(QLatin1Char(*p));
}

// d already rounded.
void FixedText(const TDigitBuf& d, int decimals, bool thousands, const TFormatSettings& s, TTextBuf& text) {
  const int e = d.IsZero() ? 0 : d.Exponent;
  auto digitAt = [&](int i) -> QChar {  // i-th digit (0 = d1)
    return (i >= 0 && i < d.Count) ? QLatin1Char(d.Digits[i]) : QLatin1Char('0');
  };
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
}

// d already rounded to precision digits.
void GeneralText(const TDigitBuf& d, int precision, const TFormatSettings& s, TTextBuf& text) {
  if (d.IsZero()) {
    text.append(QLatin1Char('0'));
    return;
  }
  const int e = d.Exponent;
  const int n = d.Count;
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
      for (int i = 0; i < e; ++i) text.append(i < n ? QLatin1Char(d.Digits[i]) : QLatin1Char('0'));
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
    AppendExponent(text, e - 1, false);
  }
}

// d already rounded to precision digits.
void ExponentText(const TDigitBuf& d, int precision, const TFormatSettings& s, TTextBuf& text) {
  if (d.Negative && !d.IsZero()) text.append(QLatin1Char('-'));
  auto digitAt = [&](int i) { return i < d.Count ? QLatin1Char(d.Digits[i]) : QLatin1Char('0'); };
  text.append(digitAt(0));
  if (precision > 1) {
    text.append(s.DecimalSeparator);
    for (int i = 1; i < precision; ++i) text.append(digitAt(i));
  }
  text.append(QLatin1Char('E'));
  AppendExponent(text, d.IsZero() ? 0 : d.Exponent - 1, true);
}

// The text of digits not yet rounded (an 18-digit expansion or less).
void DigitsText(TDigitBuf d, TFloatFormat Format, int Precision, int Digits, const TFormatSettings& s,
                TTextBuf& text) {
  Precision = std::clamp(Precision, 1, 18);
  Digits = std::clamp(Digits, 0, 18);
  switch (Format) {
    case ffGeneral:
      RoundDigits(d, Precision);
      GeneralText(d, Precision, s, text);
      return;
    case ffExponent:
      RoundDigits(d, Precision);
      ExponentText(d, Precision, s, text);
      return;
    case ffFixed:
    case ffNumber:
      if (!d.IsZero() && d.Exponent > 15) {
        RoundDigits(d, 15);
        GeneralText(d, 15, s, text);
        return;
      }
      RoundDigits(d, std::min(d.Exponent + Digits, 15));
      if (!d.IsZero() && d.Exponent > 15)
        GeneralText(d, 15, s, text);
      else
        FixedText(d, Digits, Format == ffNumber, s, text);
      return;
  }
}

void FloatText(double Value, TFloatFormat Format, int Precision, int Digits, const TFormatSettings& s,
               TTextBuf& text) {
  auto latin1 = [&](const char* p) {
    for (; *p; ++p) text.append(QLatin1Char(*p));
  };
  if (std::isnan(Value)) {
    latin1("NAN");
  } else if (std::isinf(Value)) {
    latin1(Value < 0 ? "-INF" : "INF");
  } else {
    TDigitBuf d;
    Expand18(Value, d);
    DigitsText(d, Format, Precision, Digits, s, text);
  }
}

}  // namespace

TFloatDigits ExpandFloat(double v) {
  TDigitBuf b;
  Expand18(v, b);
  TFloatDigits d;
  d.Negative = b.Negative;
  d.Exponent = b.Exponent;
  d.Digits.assign(b.Digits, b.Count);
  return d;
}

void RoundFloatDigits(TFloatDigits& d, int len) {
  TDigitBuf b = FromFloatDigits(d);
  RoundDigits(b, len);
  d.Digits.assign(b.Digits, b.Count);
  d.Exponent = b.Exponent;
}

TFloatDigits ExpandFloat15(double Value) {
  TFloatDigits d = ExpandFloat(Value);
  RoundFloatDigits(d, 15);
  return d;
}

QString FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits, const TFormatSettings& s) {
  TTextBuf text;
  FloatText(Value, Format, Precision, Digits, s, text);
  return QString(text.constData(), text.size());
}

void AppendFloatToStrF(QString& Out, double Value, TFloatFormat Format, int Precision, int Digits,
                       const TFormatSettings& s) {
  TTextBuf text;
  FloatText(Value, Format, Precision, Digits, s, text);
  Out.append(text.constData(), text.size());
}

QString FloatDigitsToStrF(TFloatDigits d, TFloatFormat Format, int Precision, int Digits, const TFormatSettings& s) {
  TTextBuf text;
  DigitsText(FromFloatDigits(d), Format, Precision, Digits, s, text);
  return QString(text.constData(), text.size());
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
  double quick = 0;
  if (sig <= 19 && DecimalToFloat(mant, exp10 - frac, norm[0] == '-', quick)) {
    Value = quick;
    return true;
  }
  errno = 0;
  const long double v = std::strtold(norm.c_str(), nullptr);
  // The largest double written with 15 digits, 1.79769313486232E308, lies just past it: that text
  // is the largest double, so that a saved value reads back as a value.
  constexpr long double kLargestDouble15 = 1.79769313486232e308L;
  constexpr double kLargestDouble = std::numeric_limits<double>::max();
  if (std::fabs(v) == kLargestDouble15) {
    Value = v < 0 ? -kLargestDouble : kLargestDouble;
    return true;
  }
  if (!std::isfinite(v) || std::fabs(v) > static_cast<long double>(kLargestDouble)) return false;
  Value = static_cast<double>(v);
  return std::isfinite(Value);
}

bool DecimalToFloat(uint64_t Mantissa, int Exp10, bool Negative, double& Value) {
  // Up to 19 significant digits and a power of ten up to 27 are exact in extended precision, so
  // one multiplication or division gives the correctly rounded result that strtold would.
  static const long double kPow10[28] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
                                         1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
                                         1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};
  if (Exp10 < -27 || Exp10 > 27 || std::numeric_limits<long double>::digits < 64 ||
      Mantissa >= 10000000000000000000ull)
    return false;
  long double v = static_cast<long double>(Mantissa);
  v = Exp10 >= 0 ? v * kPow10[Exp10] : v / kPow10[-Exp10];
  Value = static_cast<double>(Negative ? -v : v);
  return true;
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
