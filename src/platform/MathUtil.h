#pragma once
// Integer conversions the program uses everywhere: rounding to the nearest integer with halves to
// the even neighbour, and Pascal-style div/mod (truncating toward zero); the plots' angle
// conversion.
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

// Nearest integer, halves to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2). Non-finite values and values
// beyond the 64-bit range give 0 or the nearest bound, never undefined behaviour.
inline int64_t Round(double Value) {
  if (std::isnan(Value)) return 0;
  if (Value >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
  if (Value <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
  const double r = Value - std::remainder(Value, 1.0);  // remainder rounds halves to even
  return static_cast<int64_t>(r);
}

// Round into int, clamped to the int range.
inline int RoundInt(double Value) {
  const int64_t r = Round(Value);
  if (r > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (r < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(r);
}

// Truncation toward zero, clamped (Pascal Trunc).
inline int64_t Trunc(double Value) {
  if (std::isnan(Value)) return 0;
  if (Value >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
  if (Value <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(Value);
}

// Pascal div and mod: C++ / and % already truncate toward zero; these exist to read like the
// arithmetic they come from and to refuse a zero divisor.
inline int64_t Div(int64_t a, int64_t b) { return b == 0 ? 0 : a / b; }
inline int64_t Mod(int64_t a, int64_t b) { return b == 0 ? 0 : a % b; }

// Degrees to radians in extended precision, rounded once. Every stored plot angle comes from this
// one conversion, so an angle can be compared exactly with a default (Restore defaults).
inline double DegToRad(long double Degrees) {
  return static_cast<double>(Degrees * std::numbers::pi_v<long double> / 180.0L);
}
