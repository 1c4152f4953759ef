/*
 * Checks the SysUtils float and integer text conversions against tables of inputs. FloatToStrF is
 * tested in fixed, number, general and exponent form, with fixed and with local separators.
 * TryTextToFloat is tested for the syntax it accepts and its range limits near the largest double.
 * TryStrToInt is tested with decimal and $-hex text.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/SysUtils.h"

namespace {
// One FloatToStrF call: the value, the format, the precision in significant digits, the digits
// (the decimal places for ffFixed and ffNumber) and the expected text.
struct FmtCase {
  double v;
  TFloatFormat f;
  int prec, digits;
  const char* text;
};

TEST(FloatToStrF, Table) {
  // ffFixed falls back to exponent form at 1E16, drops the sign once -0.0001 rounds to zero, and
  // lets 999.9996 carry to 1000.000. ffGeneral keeps 0.0001 plain but writes 0.00005 as 5E-5, and
  // it switches to an exponent once the integer part reaches 1E15.
  const FmtCase cases[] = {
      {2, ffFixed, 15, 3, "2.000"},
      {-0.0001, ffFixed, 15, 3, "0.000"},  // the sheet adds the sign itself
      {1234567.891, ffFixed, 15, 3, "1234567.891"},
      {1234567.891, ffNumber, 15, 3, "1,234,567.891"},
      {1e16, ffFixed, 15, 3, "1E16"},
      {0.125, ffFixed, 15, 2, "0.13"},
      {0.0006, ffFixed, 15, 3, "0.001"},
      {999.9996, ffFixed, 15, 3, "1000.000"},
      {0.1 + 0.2, ffGeneral, 15, 0, "0.3"},
      {0.00001, ffGeneral, 15, 0, "1E-5"},
      {0.0001, ffGeneral, 15, 0, "0.0001"},
      {0.00005, ffGeneral, 15, 0, "5E-5"},
      {0.00000015, ffGeneral, 15, 0, "1.5E-7"},
      {1e15, ffGeneral, 15, 0, "1E15"},
      {999999999999999, ffGeneral, 15, 0, "999999999999999"},
      {123456789012345678.0, ffGeneral, 15, 0, "1.23456789012346E17"},
      {-2.5, ffGeneral, 15, 0, "-2.5"},
      {0, ffGeneral, 15, 0, "0"},
      {1234.5, ffExponent, 4, 3, "1.235E+3"},
      {0, ffExponent, 4, 3, "0.000E+0"},
      {-0.00123, ffExponent, 3, 0, "-1.23E-3"},
      {1.5e-300, ffGeneral, 15, 0, "1.5E-300"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FloatToStrF(c.v, c.f, c.prec, c.digits, FixedFormatSettings()), QString::fromLatin1(c.text))
        << c.text;
}

TEST(FloatToStrF, LocaleSeparators) {
  // With only the separators changed, 1234.5 in ffNumber with two decimals gives 1.234,50.
  TFormatSettings s;
  s.DecimalSeparator = QLatin1Char(',');
  s.ThousandSeparator = QLatin1Char('.');
  EXPECT_EQ(FloatToStrF(1234.5, ffNumber, 15, 2, s), QStringLiteral("1.234,50"));
  EXPECT_EQ(FloatToStr(0.5, s), QStringLiteral("0,5"));
}

TEST(TryTextToFloat, Syntax) {
  struct P {
    const char* text;
    bool ok;
    double v;
  };
  // A leading space fails but a trailing one is allowed. "1e" reads as 1 and a lone "." as 0,
  // while a lone sign fails. Underflow gives 0, overflow fails. The largest double's 15-digit
  // text, 1.79769313486232E308, lies past it yet reads as it; the texts above it here fail.
  const P cases[] = {{"12.5", true, 12.5}, {"-3", true, -3},    {"+7", true, 7},      {".5", true, 0.5},
                     {"1e5", true, 1e5},   {"1E-3", true, 1e-3}, {"1e", true, 1},      {".", true, 0},
                     {"+", false, 0},      {"-", false, 0},      {" 1", false, 0},     {"1 ", true, 1},
                     {"1,5", false, 0},    {"1e400", false, 0},  {"1.2.3", false, 0},  {"0x10", false, 0},
                     {"inf", false, 0},    {"nan", false, 0},    {"1e-400", true, 0},  {"", false, 0},
                     // the largest double's 15-digit text is past it, and reads as it
                     {"1.79769313486232E308", true, std::numeric_limits<double>::max()},
                     {"-17976931348623.2e295", true, -std::numeric_limits<double>::max()},
                     {"1.7976931348623157E308", true, std::numeric_limits<double>::max()},
                     {"1.7976931348623158E308", false, 0},
                     {"1.79769313486231E308", true, 1.79769313486231e308},
                     {"1.79769313486233E308", false, 0},
                     {"-1.7976931348623201E308", false, 0}};
  for (const auto& c : cases) {
    // v starts at -99 and is compared only when the parse succeeds, within the few-ULP tolerance
    // of EXPECT_DOUBLE_EQ.
    double v = -99;
    EXPECT_EQ(TryTextToFloat(QString::fromLatin1(c.text), v, FixedFormatSettings()), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.v) << c.text;
    }
  }
}

TEST(TryStrToInt, DecimalAndHex) {
  // Surrounding spaces are accepted here, "$" marks hex, and a fraction or a value beyond int
  // fails. StrToIntDef returns its default, 7, for text that is not a number.
  int v = 0;
  EXPECT_TRUE(TryStrToInt(QStringLiteral(" 42 "), v));
  EXPECT_EQ(v, 42);
  EXPECT_TRUE(TryStrToInt(QStringLiteral("$FF"), v));
  EXPECT_EQ(v, 255);
  EXPECT_FALSE(TryStrToInt(QStringLiteral("4.2"), v));
  EXPECT_FALSE(TryStrToInt(QStringLiteral("99999999999"), v));
  EXPECT_EQ(StrToIntDef(QStringLiteral("x"), 7), 7);
}
}  // namespace
