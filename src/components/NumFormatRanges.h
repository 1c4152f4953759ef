#pragma once
// The ranges a column's number format may take: significant digits (precision) for the general
// and exponent notations, decimals (digits) for the fixed and number notations.

constexpr int MinNumPrecision = 2;
constexpr int MaxNumPrecision = 15;
constexpr int MinNumDigits = 0;
constexpr int MaxNumDigits = 15;
