#pragma once
// The number-format rules of the data window's digits buttons and display-format dialog.
#include <QString>

#include "components/SheetCore.h"

// One press of the increase or decrease digits button: fixed and number notations change their
// decimals, exponent notation its significant digits, each within its range; general notation
// has neither. False when the format stays as it was.
bool StepNumFormatDigits(TNumFormat& Format, bool Increase);

// The dialog's explanation of a notation.
QString NumberNote(TFloatFormat Format);

// The dialog's sample number as the sheet shows it in a notation: general and fixed notations
// with 15 significant digits.
QString NumberSample(TFloatFormat Format, int Precision, int Digits);
