#pragma once
// One press of the increase or decrease digits button on a column's number format.
#include "components/SheetCore.h"

// Fixed and number notations change their decimals, exponent notation its significant digits,
// each within its range; general notation has neither. False when the format stays as it was.
bool StepNumFormatDigits(TNumFormat& Format, bool Increase);
