/*
 * Moves the digit count a number format shows by one step, choosing the field by notation and
 * staying inside its range.
 */
#include "datawindow/NumFormatStep.h"

#include "components/NumFormatRanges.h"

namespace {
template <class T>
bool Step(T& Value, bool Increase, int Min, int Max) {
  const int next = int(Value) + (Increase ? 1 : -1);
  // Out of range, Value is left untouched: at MaxNumDigits an increase returns false.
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
    default:
      return false;
  }
}
