/*
 * Converts between date-time values (a day count as a double, with the fraction giving the time of
 * day) and calendar fields, formatted text and parsed text. Every decoder and the formatter pass
 * through SplitValue, which rounds to whole milliseconds and refuses non-finite or out-of-range
 * values. Calendar arithmetic runs on days since 1970 through DaysFromCivil and CivilFromDays,
 * shifted by kUnixToEpoch. Formatter expands a format string token by token and can descend into
 * the locale formats of TFormatSettings. Scanner reads numbers, separators and AM/PM markers from
 * a shared position, and each Try function accepts only when the scanner has consumed the whole
 * text.
 */
#include "platform/DateTimeUtil.h"

#include <QDateTime>
#include <cmath>
#include <cstdint>

#include "platform/MathUtil.h"

namespace {

constexpr int64_t kMSecsPerDay = 86400000;
// Days from 1 January 1970 back to the epoch of the date-time values, 30 December 1899.
constexpr int64_t kUnixToEpoch = 25569;

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so the leap day falls at the end of a year and January and
  // February belong to the year before.
  y -= m <= 2;
  // Floor division into 400-year eras of 146097 days; for negative years the subtraction rounds
  // down instead of toward zero.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of a March-first year: (153 * month + 2) / 5 gives the days before each month, so March
  // gives 0 and April 31.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // The last constant moves the origin so that DaysFromCivil(1970, 1, 1) is 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Inverse of DaysFromCivil: the same March-first eras, with year, month and day read back from the
// day within the era; z = 0 gives 1970-01-01.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // The corrections take out the leap days, so dividing by 365 gives the year within the era, 0 to
  // 399.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the civil year after the March-first year they were counted in.
  y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
}

// Splits a value into its day (days since the epoch) and the milliseconds of that day, after
// rounding to whole milliseconds. False for values outside the valid range.
bool SplitValue(double value, int64_t& day, int64_t& msec) {
  if (!std::isfinite(value) || value < MinDateTime - 1 || value > MaxDateTime + 1) return false;
  const int64_t total = Round(value * MSecsPerDay);
  day = total / kMSecsPerDay;  // truncates toward zero: the fraction counts within its day
  // Negative values keep the time as a positive count: -1.25 gives day -1 and a quarter day of
  // milliseconds, so 06:00.
  msec = (total < 0 ? -total : total) % kMSecsPerDay;
  return true;
}

enum TDateOrder { doMDY, doDMY, doYMD };

// The first E, Y, M or D (in any case) in the short date format decides the order: "dd/mm/yyyy"
// gives doDMY, and a format with none of them gives doMDY.
TDateOrder GetDateOrder(const QString& fmt) {
  for (const QChar c : fmt) {
    switch (c.toUpper().unicode()) {
      case 'E':
      case 'Y':
        return doYMD;
      case 'M':
        return doMDY;
      case 'D':
        return doDMY;
      default:
        break;
    }
  }
  return doMDY;
}

// ---- formatting ----

class Formatter {
 public:
  // For values that SplitValue refuses, m_valid stays false and every field stays 0. Names are
  // then left out and numbers print as zeros.
  Formatter(double value, const TFormatSettings& s) : m_s(s) {
    int64_t day = 0, ms = 0;
    if (SplitValue(value, day, ms)) {
      m_valid = true;
      CivilFromDays(day - kUnixToEpoch, m_year, m_month, m_day);
      m_hour = static_cast<int>(ms / 3600000);
      m_min = static_cast<int>(ms / 60000 % 60);
      m_sec = static_cast<int>(ms / 1000 % 60);
      m_msec = static_cast<int>(ms % 1000);
      // Adding 7 after the first modulus keeps negative day counts in 0..6: day 1 gives 0 and day
      // -1 gives 5.
      m_dow = static_cast<int>(((day + 6) % 7 + 7) % 7);  // 0 = Sunday; the epoch was a Saturday
    }
  }

  // Appends fmt's expansion to m_out. Level counts the nested locale formats (dddddd, t, c)
  // entered from FormatDateTime's level 0.
  void Append(const QString& fmt, int level) {
    if (level > 2) return;  // a locale format naming itself must not recurse forever
    QChar lastToken;
    const int n = fmt.size();
    int i = 0;
    // Consumes the run of letters equal to upper from i, ignoring case, and returns its length;
    // each token handler advances i this way.
    auto count = [&](QChar upper) {
      int k = 0;
      while (i < n && fmt[i].toUpper() == upper) {
        ++i;
        ++k;
      }
      return k;
    };
    while (i < n) {
      const QChar raw = fmt[i];
      QChar token = raw.toUpper();
      if (token >= QLatin1Char('A') && token <= QLatin1Char('Z')) {
        // An m whose previous letter was an h means minutes, even with non-letters between them:
        // in "hh:mm" lastToken is still H, while in "hh dd mm" it is D and the m stays a month.
        if (token == QLatin1Char('M') && lastToken == QLatin1Char('H')) token = QLatin1Char('N');
        lastToken = token;
      }
      switch (token.unicode()) {
        case 'Y': {
          const int k = count(QLatin1Char('Y'));
          // A run of one or two y's prints the last two digits and a longer run prints four, so
          // 2024 prints as "24" or "2024".
          if (k <= 2)
            Number(m_year % 100, 2);
          else
            Number(m_year, 4);
          break;
        }
        case 'M': {
          const int k = count(QLatin1Char('M'));
          // One m prints the month unpadded (7) and two pad it (07). Three and four m's print the
          // locale's short and long month names.
          if (k <= 2)
            Number(m_month, k);
          else if (k == 3)
            m_out += m_valid ? m_s.ShortMonthNames[m_month - 1] : QString();
          else
            m_out += m_valid ? m_s.LongMonthNames[m_month - 1] : QString();
          break;
        }
        case 'N': {
          // an "m" turned into minutes: count m's, an explicit "n" counts n's
          const int k = count(raw.toUpper() == QLatin1Char('N') ? QLatin1Char('N') : QLatin1Char('M'));
          Number(m_min, std::min(k, 2));
          break;
        }
        case 'D': {
          const int k = count(QLatin1Char('D'));
          // Runs of five and six d's expand the short and long date formats one level deeper.
          if (k <= 2)
            Number(m_day, k);
          else if (k == 3)
            m_out += m_valid ? m_s.ShortDayNames[m_dow] : QString();
          else if (k == 4)
            m_out += m_valid ? m_s.LongDayNames[m_dow] : QString();
          else if (k == 5)
            Append(m_s.ShortDateFormat, level + 1);
          else
            Append(m_s.LongDateFormat, level + 1);
          break;
        }
        case 'H': {
          const int k = count(QLatin1Char('H'));
          int h = m_hour;
          // Here i already points past the h's, so the search for an am/pm specifier starts after
          // them. On the 12-hour clock, hour 0 reads as 12 and 13 to 23 read as 1 to 11.
          if (TwelveHourAhead(fmt, i)) h = h == 0 ? 12 : (h > 12 ? h - 12 : h);
          Number(h, std::min(k, 2));
          break;
        }
        case 'S': {
          const int k = count(QLatin1Char('S'));
          Number(m_sec, std::min(k, 2));
          break;
        }
        case 'Z': {
          const int k = count(QLatin1Char('Z'));
          // A single z prints the milliseconds unpadded and a longer run pads them to three
          // digits: 7 ms prints as "7" or "007".
          Number(m_msec, k == 1 ? 1 : 3);
          break;
        }
        case 'T': {
          const int k = count(QLatin1Char('T'));
          Append(k == 1 ? m_s.ShortTimeFormat : m_s.LongTimeFormat, level + 1);
          break;
        }
        case 'C': {
          // The run of c's is consumed and its length is ignored. The time is added only when the
          // hour, minute or second is non-zero, so milliseconds alone do not show it.
          count(QLatin1Char('C'));
          Append(m_s.ShortDateFormat, level + 1);
          if (m_hour != 0 || m_min != 0 || m_sec != 0) {
            m_out += QLatin1Char(' ');
            Append(m_s.LongTimeFormat, level + 1);
          }
          break;
        }
        case 'A': {
          const QStringView rest = QStringView(fmt).mid(i);
          const bool pm = m_hour >= 12;
          // The am/pm and a/p specifiers copy their own text in the case it was written: "AM/PM"
          // at 14:00 prints "PM". Aaaa is tested before its prefix aaa, and an a that starts no
          // specifier is copied as it stands.
          if (rest.startsWith(QLatin1String("am/pm"), Qt::CaseInsensitive)) {
            m_out += rest.mid(pm ? 3 : 0, 2);
            i += 5;
          } else if (rest.startsWith(QLatin1String("a/p"), Qt::CaseInsensitive)) {
            m_out += rest.mid(pm ? 2 : 0, 1);
            i += 3;
          } else if (rest.startsWith(QLatin1String("ampm"), Qt::CaseInsensitive)) {
            m_out += pm ? m_s.TimePMString : m_s.TimeAMString;
            i += 4;
          } else if (rest.startsWith(QLatin1String("aaaa"), Qt::CaseInsensitive)) {
            m_out += m_valid ? m_s.LongDayNames[m_dow] : QString();
            i += 4;
          } else if (rest.startsWith(QLatin1String("aaa"), Qt::CaseInsensitive)) {
            m_out += m_valid ? m_s.ShortDayNames[m_dow] : QString();
            i += 3;
          } else {
            m_out += raw;
            ++i;
          }
          break;
        }
        case '/':
          // The / and : characters print the locale's separators, not themselves.
          m_out += m_s.DateSeparator;
          ++i;
          break;
        case ':':
          m_out += m_s.TimeSeparator;
          ++i;
          break;
        case '"':
        case '\'': {
          // Text between matching quotes is copied without the quotes; an unclosed quote runs to
          // the end of the format.
          int j = i + 1;
          while (j < n && fmt[j] != raw) ++j;
          m_out += QStringView(fmt).mid(i + 1, j - i - 1);
          i = j < n ? j + 1 : n;
          break;
        }
        default:
          // Any other character is copied as it stands, including letters that have no meaning
          // here.
          m_out += raw;
          ++i;
          break;
      }
    }
  }

  QString Result() const { return m_out; }

 private:
  // An h is read on the 12-hour clock when, before the next h, the first "a" outside quotes
  // starts an am/pm, a/p or ampm specifier.
  static bool TwelveHourAhead(const QString& fmt, int from) {
    bool quoted = false;
    QChar quote;
    for (int j = from; j < fmt.size(); ++j) {
      const QChar c = fmt[j];
      if (quoted) {
        if (c == quote) quoted = false;
        continue;
      }
      if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
        quoted = true;
        quote = c;
      } else if (c == QLatin1Char('h') || c == QLatin1Char('H')) {
        return false;
      } else if (c == QLatin1Char('a') || c == QLatin1Char('A')) {
        const QStringView rest = QStringView(fmt).mid(j);
        return rest.startsWith(QLatin1String("am/pm"), Qt::CaseInsensitive) ||
               rest.startsWith(QLatin1String("a/p"), Qt::CaseInsensitive) ||
               rest.startsWith(QLatin1String("ampm"), Qt::CaseInsensitive);
      }
    }
    return false;
  }

  // Pads with leading zeros up to width and never cuts digits: 5 at width 2 prints "05", while 123
  // stays "123".
  void Number(int v, int width) {
    const QString t = QString::number(v);
    if (t.size() < width) m_out += QString(width - t.size(), QLatin1Char('0'));
    m_out += t;
  }

  // This is a reference to the caller's settings, so a Formatter must not outlive them;
  // FormatDateTime keeps both within one call.
  const TFormatSettings& m_s;
  bool m_valid = false;
  int m_year = 0, m_month = 0, m_day = 0, m_dow = 0;
  int m_hour = 0, m_min = 0, m_sec = 0, m_msec = 0;
  QString m_out;
};

// ---- scanning ----

class Scanner {
 public:
  Scanner(const QString& s, const TFormatSettings& fs) : m_s(s), m_fs(fs) {}

  // This is the read position that all the readers below share and advance; each of them skips
  // blanks first.
  int pos = 0;
  bool AtEnd() const { return pos >= m_s.size(); }

  // Only the space character counts as a blank; a tab stops the skip.
  void Blanks() {
    while (pos < m_s.size() && m_s[pos] == QLatin1Char(' ')) ++pos;
  }

  // An unsigned number; Len receives the digit count. Very long numbers saturate, so they fail
  // every range check instead of wrapping.
  bool Number(int& value, int& len) {
    Blanks();
    int i = pos;
    int64_t v = 0;
    while (i < m_s.size() && m_s[i].unicode() >= '0' && m_s[i].unicode() <= '9') {
      v = std::min<int64_t>(v * 10 + (m_s[i].unicode() - '0'), 1000000000);
      ++i;
    }
    if (i == pos) return false;
    len = i - pos;
    pos = i;
    value = static_cast<int>(v);
    return true;
  }

  bool Char(QChar c) {
    Blanks();
    if (pos < m_s.size() && m_s[pos] == c) {
      ++pos;
      return true;
    }
    return false;
  }

  bool Symbol(const QString& sym) {
    // An empty symbol would match at any position, so it is refused. The match ignores case, and
    // text shorter than sym at pos does not match.
    if (sym.isEmpty()) return false;
    Blanks();
    if (QStringView(m_s).mid(pos, sym.size()).compare(sym, Qt::CaseInsensitive) == 0) {
      pos += sym.size();
      return true;
    }
    return false;
  }

  bool Date(double& date) {
    const TDateOrder order = GetDateOrder(m_fs.ShortDateFormat);
    int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
    // A date needs at least two numbers with the date separator between them.
    if (!(Number(n1, l1) && Char(m_fs.DateSeparator) && Number(n2, l2))) return false;
    int y = 0, m = 0, d = 0, ylen = 0;
    if (Char(m_fs.DateSeparator)) {
      if (!Number(n3, l3)) return false;
      switch (order) {
        case doMDY: y = n3; ylen = l3; m = n1; d = n2; break;
        case doDMY: y = n3; ylen = l3; m = n2; d = n1; break;
        case doYMD: y = n1; ylen = l1; m = n2; d = n3; break;
      }
      // Only years written with one or two digits are expanded: "99" becomes a year near the
      // current one, while "0099" stays year 99.
      if (ylen <= 2) y = ExpandTwoDigitYear(y);
    } else {
      // With only two numbers the year is the current one. Under doDMY the day comes first, and
      // under the other orders the month does: "31/12" under doDMY is 31 December.
      y = CurrentYear();
      if (order == doDMY) {
        d = n1;
        m = n2;
      } else {
        m = n1;
        d = n2;
      }
    }
    // A date separator after the last number is accepted and skipped.
    Char(m_fs.DateSeparator);
    Blanks();
    // TryEncodeDate checks the day against the month, so "31/02" fails instead of rolling over
    // into March.
    return TryEncodeDate(y, m, d, date);
  }

  bool Time(double& time) {
    // Base is -1 with no marker, 0 for AM and 12 for PM. The marker may come before the hour or
    // after the last number.
    int base = -1;
    if (Symbol(m_fs.TimeAMString) || Symbol(QStringLiteral("AM")))
      base = 0;
    else if (Symbol(m_fs.TimePMString) || Symbol(QStringLiteral("PM")))
      base = 12;
    if (base >= 0) Blanks();
    int hour = 0, min = 0, sec = 0, msec = 0, len = 0;
    if (!Number(hour, len)) return false;
    if (Char(m_fs.TimeSeparator)) {
      if (!Number(min, len)) return false;
      if (Char(m_fs.TimeSeparator)) {
        if (!Number(sec, len)) return false;
        // Milliseconds count only after the seconds and the decimal separator, and they are read
        // as a whole number: "1:02:03.5" gives 5 ms.
        if (Char(m_fs.DecimalSeparator) && !Number(msec, len)) return false;
      }
    }
    if (base < 0) {
      if (Symbol(m_fs.TimeAMString) || Symbol(QStringLiteral("AM")))
        base = 0;
      else if (Symbol(m_fs.TimePMString) || Symbol(QStringLiteral("PM")))
        base = 12;
    }
    if (base >= 0) {
      // With a marker the hour must be 1 to 12: 12 AM becomes 0, 12 PM stays 12 and 1 PM becomes
      // 13.
      if (hour == 0 || hour > 12) return false;
      if (hour == 12) hour = 0;
      hour += base;
    }
    Blanks();
    // TryEncodeTime refuses 24 hours or more, 60 minutes or seconds, and 1000 ms.
    return TryEncodeTime(hour, min, sec, msec, time);
  }

 private:
  const QString& m_s;
  const TFormatSettings& m_fs;
};

}  // namespace

// 2000 is a leap year; 1900 is not.
bool IsLeapYear(int Year) { return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0); }

int DaysInMonth(int Year, int Month) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Returning 0 for a year outside 1 to 9999 or a month outside 1 to 12 makes TryEncodeDate refuse
  // every day there.
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12) return 0;
  return Month == 2 && IsLeapYear(Year) ? 29 : days[Month - 1];
}

bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Date) {
  if (Day < 1 || Day > DaysInMonth(Year, Month)) return false;
  // Days since 1970 are shifted to the epoch, so 1970-01-01 encodes as 25569 and 1899-12-30 as 0.
  Date = static_cast<double>(DaysFromCivil(Year, Month, Day) + kUnixToEpoch);
  return true;
}

bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, TDateTime& Time) {
  if (Hour < 0 || Hour >= 24 || Min < 0 || Min >= 60 || Sec < 0 || Sec >= 60 || MSec < 0 || MSec >= 1000)
    return false;
  // The time becomes a fraction of a day of MSecsPerDay milliseconds.
  Time = (((Hour * 60.0 + Min) * 60.0 + Sec) * 1000.0 + MSec) / MSecsPerDay;
  return true;
}

TDateTime EncodeDate(int Year, int Month, int Day) {
  double d = 0;
  if (!TryEncodeDate(Year, Month, Day, d)) throw EConvertError("Invalid argument to date encode");
  return d;
}

TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec) {
  double t = 0;
  if (!TryEncodeTime(Hour, Min, Sec, MSec, t)) throw EConvertError("Invalid argument to time encode");
  return t;
}

void DecodeDate(TDateTime Date, int& Year, int& Month, int& Day) {
  int64_t day = 0, ms = 0;
  // Non-finite and out-of-range dates decode to all zeros.
  if (!SplitValue(Date, day, ms)) {
    Year = Month = Day = 0;
    return;
  }
  CivilFromDays(day - kUnixToEpoch, Year, Month, Day);
}

void DecodeTime(TDateTime Time, int& Hour, int& Min, int& Sec, int& MSec) {
  int64_t day = 0, ms = 0;
  if (!SplitValue(Time, day, ms)) {
    Hour = Min = Sec = MSec = 0;
    return;
  }
  // For negative values the time comes from the magnitude of the fraction, as SplitValue gives it.
  Hour = static_cast<int>(ms / 3600000);
  Min = static_cast<int>(ms / 60000 % 60);
  Sec = static_cast<int>(ms / 1000 % 60);
  MSec = static_cast<int>(ms % 1000);
}

int DayOfWeek(TDateTime Date) {
  int64_t day = 0, ms = 0;
  if (!SplitValue(Date, day, ms)) return 0;
  // 1 is Sunday and 7 is Saturday, so value 0 gives 7; values that SplitValue refuses give 0.
  return static_cast<int>(((day + 6) % 7 + 7) % 7) + 1;
}

// Encodes the local clock through the same functions, so the result matches the values they build.
TDateTime Now() {
  const QDateTime now = QDateTime::currentDateTime();
  const QDate d = now.date();
  const QTime t = now.time();
  double date = 0, time = 0;
  TryEncodeDate(d.year(), d.month(), d.day(), date);
  TryEncodeTime(t.hour(), t.minute(), t.second(), t.msec(), time);
  return date + time;
}

namespace {
// Set by SetCurrentYear. It fixes the year used for dates written without a year and for expanding
// two-digit years.
int gCurrentYear = 0;  // 0: the clock's
}  // namespace

int CurrentYear() { return gCurrentYear > 0 ? gCurrentYear : QDate::currentDate().year(); }

// A zero or negative year gives the year back to the clock.
void SetCurrentYear(int Year) { gCurrentYear = Year > 0 ? Year : 0; }

int ExpandTwoDigitYear(int Year) {
  // Spreadsheets read two-digit years the same way: "12/31/99" is 1999, not 2099.
  const int first = CurrentYear() - 50;
  // The window starts 50 years before the current year: with 2024, first is 1974, so 30 becomes
  // 2030 and 74 becomes 1974.
  int y = first / 100 * 100 + Year % 100;
  if (y < first) y += 100;
  return y;
}

QString FormatDateTime(const QString& Format, TDateTime Value, const TFormatSettings& Settings) {
  Formatter f(Value, Settings);
  // An empty format prints as "c": the short date, plus the long time when the time is not
  // midnight.
  f.Append(Format.isEmpty() ? QStringLiteral("c") : Format, 0);
  return f.Result();
}

bool TryStrToDate(const QString& S, TDateTime& Value, const TFormatSettings& Settings) {
  Scanner sc(S, Settings);
  double d = 0;
  // The whole text must be read, so "1/2 x" fails even though it starts with a date.
  if (!sc.Date(d) || !sc.AtEnd()) return false;
  Value = d;
  return true;
}

bool TryStrToTime(const QString& S, TDateTime& Value, const TFormatSettings& Settings) {
  Scanner sc(S, Settings);
  double t = 0;
  if (!sc.Time(t) || !sc.AtEnd()) return false;
  Value = t;
  return true;
}

bool TryStrToDateTime(const QString& S, TDateTime& Value, const TFormatSettings& Settings) {
  Scanner sc(S, Settings);
  double date = 0, time = 0;
  // Text after the date must be a time reaching the end of the text; anything else is refused.
  if (sc.Date(date) && (sc.AtEnd() || (sc.Time(time) && sc.AtEnd()))) {
    // Negative dates subtract the time, so the fraction's magnitude is the time of day, matching
    // how SplitValue splits them.
    Value = date >= 0 ? date + time : date - time;
    return true;
  }
  // Text that does not parse as a date is read again from its start as a time alone, which gives a
  // value below one day.
  return TryStrToTime(S, Value, Settings);
}
