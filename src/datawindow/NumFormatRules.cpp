/*
 * Holds the rules behind the digits buttons and the display-format dialog. StepNumFormatDigits
 * moves a format's decimals or precision by one within their limits. NumberNote gives the dialog's
 * explanation of a notation. NumberSample formats one fixed sample number in the chosen notation,
 * so the dialog shows its effect.
 */
#include "datawindow/NumFormatRules.h"

#include "components/SheetCore.h"
#include "platform/SysUtils.h"

namespace {
// The sample's long fraction makes the rounding of each precision or digits setting visible.
constexpr double kSampleNumber = 1234.123456789012345;

// Widens Value to int and moves it by one. A result outside [Min, Max] is refused and leaves Value
// unchanged; for example, Digits at MaxNumDigits with Increase gives false.
template <class T>
bool Step(T& Value, bool Increase, int Min, int Max) {
  const int next = int(Value) + (Increase ? 1 : -1);
  if (next < Min || next > Max) return false;
  Value = T(next);
  return true;
}
}  // namespace

bool StepNumFormatDigits(TNumFormat& Format, bool Increase) {
  switch (Format.Format) {
    case ffFixed:
    case ffNumber:
      return Step(Format.Digits, Increase, MinNumDigits, MaxNumDigits);
    case ffExponent:
      return Step(Format.Precision, Increase, MinNumPrecision, MaxNumPrecision);
    // General notation and any other format have no digits to step, so they report no change.
    default:
      return false;
  }
}

QString NumberNote(TFloatFormat Format) {
  switch (Format) {
    case ffGeneral:
      return QStringLiteral(
          "General: Numbers will be displayed with the shortest format compatible with no loss of precision. "
          "Decimal point not shown unless necessary.");
    case ffExponent:
      return QStringLiteral(
          "Exponent: Numbers will be displayed in scientific format. \"Precision\" specifies the total number "
          "of digits in the mantissa.If required, the mantissa will be rounded to the specified precision.");
    case ffFixed:
      return QStringLiteral(
          "Fixed: Numbers will be displayed in fixed point format and at least one digit appears before the "
          "decimal point. \"Decimal digits\" specifies the number of decimal digits to be displayed. If "
          "required, numbers will be rounded to the specified number of decimal digits.");
    // This branch serves ffNumber and any other value. The thousand separator is read from the
    // current format settings on each call.
    default:
      return QStringLiteral("Number: Numbers will be displayed as for the fixed format, and will include thousand (") +
             FormatSettings().ThousandSeparator + QStringLiteral(") separators.");
  }
}

QString NumberSample(TFloatFormat Format, int Precision, int Digits) {
  switch (Format) {
    case ffGeneral:
      // General notation ignores Precision and Digits and always asks for MaxNumPrecision.
      return FloatToStrF(kSampleNumber, ffGeneral, MaxNumPrecision, 0);
    case ffExponent:
      return FloatToStrF(kSampleNumber, ffExponent, Precision, Digits);
    default:
      // Fixed and number notations use the given Digits with MaxNumPrecision; Precision is
      // ignored.
      return FloatToStrF(kSampleNumber, Format, MaxNumPrecision, Digits);
  }
}
