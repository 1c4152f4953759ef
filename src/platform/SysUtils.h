#pragma once
// Number text conversions of the program, reproducing the platform's rules exactly: floats are
// expanded to 18 significant digits and that digit string is rounded half-up to the wanted length.
#include <QString>
#include <cstdint>
#include <string>

#include "platform/Locale.h"

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber };

// The decimal digits of a float as the platform's conversions see them: the value expanded to 18
// significant digits, value = 0.Digits x 10^Exponent (no digits for zero).
struct TFloatDigits {
  std::string Digits;
  int Exponent = 0;
  bool Negative = false;
  bool IsZero() const { return Digits.empty(); }
};
TFloatDigits ExpandFloat(double Value);
// Cuts D to Keep digits, rounding half up on the first dropped digit (a carry can raise the
// exponent); Keep <= 0 leaves zero unless the rounding carries into a new leading 1. Trailing
// zeros are dropped.
void RoundFloatDigits(TFloatDigits& D, int Keep);

// ffGeneral: Precision significant digits, trailing zeros dropped, fixed when -3 <= e <= Precision
//            (e the exponent of 0.d1d2.. x 10^e), else scientific without "+" ("1E15", "1.5E-7").
// ffExponent: one digit, separator, Precision-1 digits, "E", sign always, exponent without leading
//            zeros ("1.235E+3").
// ffFixed / ffNumber: Digits decimals (ffNumber with thousands separators), at most 15 significant
//            digits (later decimals show as zeros); more than 15 integer digits fall back to general.
// A value that rounds to zero shows without a sign. Non-finite values give "NAN", "INF", "-INF".
QString FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits,
                    const TFormatSettings& Settings = FormatSettings());
// The same text appended to Out, without a string of its own.
void AppendFloatToStrF(QString& Out, double Value, TFloatFormat Format, int Precision, int Digits,
                       const TFormatSettings& Settings = FormatSettings());
// The same texts from digits already expanded (finite values only).
QString FloatDigitsToStrF(TFloatDigits D, TFloatFormat Format, int Precision, int Digits,
                          const TFormatSettings& Settings = FormatSettings());
// ExpandFloat cut to 15 significant digits, the digits a Double holds for certain: rounding these
// further rounds a number as it is written (2.675 expands to 267499999999999982, to 15 digits
// 2675, so two decimals give 2.68).
TFloatDigits ExpandFloat15(double Value);
// General notation with 15 significant digits.
QString FloatToStr(double Value, const TFormatSettings& Settings = FormatSettings());

// Number syntax: optional sign; digits with at most one decimal separator (at least one character,
// so a lone separator reads 0); optional exponent "E"/"e" with optional sign and zero or more digits;
// trailing blanks. Computed in extended precision; false when the value overflows a Double, except
// that 1.79769313486232E308, the largest Double's 15-digit text, reads as the largest Double.
bool TryTextToFloat(const QString& Text, double& Value, const TFormatSettings& Settings = FormatSettings());
// Mantissa x 10^Exp10, negated when Negative, as the number syntax computes it, when one exact
// extended-precision operation gives it: a mantissa below 10^19 and |Exp10| <= 27. False when
// the full conversion is needed.
bool DecimalToFloat(uint64_t Mantissa, int Exp10, bool Negative, double& Value);
// Decimal integer (optional sign, surrounding blanks allowed) or "$" hex; false on anything else or
// when it does not fit in 32 bits.
bool TryStrToInt(const QString& Text, int& Value);
int StrToIntDef(const QString& Text, int Default);
