#pragma once
// Date-time values and their texts in the platform's conventions. A date-time is a double
// counting days since 30 December 1899 00:00; its fraction is the time of day (for a value
// before that day the fraction counts forward from the start of its day, so -1.25 is
// 29 December 1899 06:00). Valid dates run from 1 January 0001 to 31 December 9999.
#include <QString>
#include <stdexcept>

#include "platform/Locale.h"

using TDateTime = double;

constexpr double MinDateTime = -693593.0;          // 01/01/0001 00:00
constexpr double MaxDateTime = 2958465.99999999;   // 12/31/9999 23:59:59.999
constexpr double MSecsPerDay = 86400000.0;

// A value the data sheet keeps as a date-time: finite and strictly between MinDateTime - 1 and
// MaxDateTime + 1 (a value before the epoch counts its fraction forward within its day).
inline bool InDateTimeRange(double Value) { return Value > MinDateTime - 1 && Value < MaxDateTime + 1; }

// Raised by the throwing encoders; everything else here reports failure by its result.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

bool IsLeapYear(int Year);
// 0 for a month or year out of range.
int DaysInMonth(int Year, int Month);

bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Date);
bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, TDateTime& Time);
// The same, raising EConvertError on an invalid date or time.
TDateTime EncodeDate(int Year, int Month, int Day);
TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec);

// The value is first rounded to whole milliseconds, so 23:59:59.9999 decodes as the next day.
// Values outside the valid range (or not finite) decode as zeros.
void DecodeDate(TDateTime Date, int& Year, int& Month, int& Day);
void DecodeTime(TDateTime Time, int& Hour, int& Min, int& Sec, int& MSec);
// 1 = Sunday ... 7 = Saturday; 0 for a value outside the valid range.
int DayOfWeek(TDateTime Date);

// The current local date and time.
TDateTime Now();
// The year of today's date, or the year set with SetCurrentYear.
int CurrentYear();
// Fixes the year the date conversions take as the current one (tests); 0 goes back to the clock.
void SetCurrentYear(int Year);
// A year written with one or two digits, read in the window of 100 years that runs from 50 years
// before the current year to 49 after it (in 2026: 76 is 1976, 99 is 1999, 25 is 2025, 75 is 2075).
int ExpandTwoDigitYear(int Year);

// Sets the current year for a scope and restores the clock's (tests).
class TScopedCurrentYear {
 public:
  explicit TScopedCurrentYear(int Year) { SetCurrentYear(Year); }
  ~TScopedCurrentYear() { SetCurrentYear(0); }
  TScopedCurrentYear(const TScopedCurrentYear&) = delete;
  TScopedCurrentYear& operator=(const TScopedCurrentYear&) = delete;
};

// Format specifiers (case-insensitive, letters outside them and "..."/'...' literals are copied):
//   c       short date, then a blank and the long time unless the time is 00:00:00
//   d dd    day without/with leading zero; ddd dddd short/long day name;
//   ddddd   short date; dddddd long date
//   m mm    month (minute when it follows an h); mmm mmmm short/long month name
//   yy      two-digit year; yyyy (or any longer run) four-digit year
//   h hh    hour; 12-hour clock when an am/pm specifier follows before the next h
//   n nn    minute; s ss second; z zzz millisecond; t tt short/long time
//   am/pm a/p  12-hour marker in the case written; ampm the locale's AM/PM strings
//   /       the date separator; : the time separator
// An empty format means "c".
QString FormatDateTime(const QString& Format, TDateTime Value,
                       const TFormatSettings& Settings = FormatSettings());

// Text to date-time in the locale's short date order (month-day-year, day-month-year or
// year-month-day, taken from ShortDateFormat) with its date separator: two or three numbers; with
// two the year is the current one; a year written with one or two digits is read with
// ExpandTwoDigitYear, a longer one as written. A time may follow the date. A time alone is
// accepted with whole part 0.
bool TryStrToDateTime(const QString& S, TDateTime& Value,
                      const TFormatSettings& Settings = FormatSettings());
bool TryStrToDate(const QString& S, TDateTime& Value,
                  const TFormatSettings& Settings = FormatSettings());
// Hours, optionally ":" minutes, ":" seconds and the decimal separator and milliseconds, with an
// optional AM/PM marker (the locale's strings or "AM"/"PM") before or after, which selects the
// 12-hour reading (hours 1 to 12).
bool TryStrToTime(const QString& S, TDateTime& Value,
                  const TFormatSettings& Settings = FormatSettings());
