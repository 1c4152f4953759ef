/*
 * Builds the number, date and time format settings the program uses, either with English month and
 * day names from the default constructor or taken from a QLocale. Current holds one process-wide
 * copy, made from the system locale the first time anyone asks; FormatSettings reads it and
 * SetFormatSettings replaces it. Qt date and time patterns pass through FromQtPattern before they
 * are stored.
 */
#include "platform/Locale.h"

#include <QLocale>

namespace {
const char* kShortMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* kLongMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* kShortDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* kLongDays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

TFormatSettings& Current() {
  // Built from the system locale on the first call only; later system changes are not picked up.
  static TFormatSettings s = SystemFormatSettings();
  return s;
}

// Qt date/time pattern -> the platform's syntax: M -> m, m (minute) -> n, H -> h, AP/ap -> AMPM.
QString FromQtPattern(const QString& qt) {
  // Example: 'dd/MM/yyyy HH:mm' becomes 'dd/mm/yyyy hh:nn'.
  QString out;
  for (int i = 0; i < qt.size(); ++i) {
    const QChar c = qt[i];
    if (c == QLatin1Char('\'')) {  // quoted literal
      // An unclosed quote runs to the end of the pattern. The quoted text is copied untranslated
      // between double quotes.
      int j = qt.indexOf(QLatin1Char('\''), i + 1);
      if (j < 0) j = qt.size();
      out += QLatin1Char('"') + qt.mid(i + 1, j - i - 1) + QLatin1Char('"');
      i = j;
    } else if (c == QLatin1Char('M')) {
      out += QLatin1Char('m');
    } else if (c == QLatin1Char('m')) {
      out += QLatin1Char('n');
    } else if (c == QLatin1Char('H')) {
      out += QLatin1Char('h');
    } else if (c == QLatin1Char('A') || c == QLatin1Char('a')) {
      // 'AP' or 'ap' counts as one token, and a lone 'A' or 'a' also becomes AMPM.
      if (i + 1 < qt.size() && (qt[i + 1] == QLatin1Char('P') || qt[i + 1] == QLatin1Char('p'))) ++i;
      out += QStringLiteral("AMPM");
    } else if (c == QLatin1Char('t') || c == QLatin1Char('z')) {
      // time zone and milliseconds have no place in the sheet's formats
    } else {
      out += c;
    }
  }
  // Dropping a time zone can leave a trailing space, as 'h:mm:ss t' gives 'h:nn:ss ' before
  // trimming.
  return out.trimmed();
}
}  // namespace

TFormatSettings::TFormatSettings() {
  for (int i = 0; i < 12; ++i) {
    ShortMonthNames[i] = QLatin1String(kShortMonths[i]);
    LongMonthNames[i] = QLatin1String(kLongMonths[i]);
  }
  for (int i = 0; i < 7; ++i) {
    ShortDayNames[i] = QLatin1String(kShortDays[i]);
    LongDayNames[i] = QLatin1String(kLongDays[i]);
  }
}

const TFormatSettings& FormatSettings() { return Current(); }
void SetFormatSettings(const TFormatSettings& Settings) { Current() = Settings; }

TFormatSettings FixedFormatSettings() { return TFormatSettings(); }

TFormatSettings SystemFormatSettings() { return LocaleFormatSettings(QLocale::system()); }

TFormatSettings LocaleFormatSettings(const QLocale& loc) {
  // The C locale gets the fixed defaults instead of Qt's C values.
  if (loc.language() == QLocale::C) return TFormatSettings();
  TFormatSettings s;
  const QString dec = loc.decimalPoint();
  const QString grp = loc.groupSeparator();
  // A separator longer than one character cannot fit the QChar fields, so the default stays.
  if (dec.size() == 1) s.DecimalSeparator = dec[0];
  if (grp.size() == 1) s.ThousandSeparator = grp[0];
  s.ShortDateFormat = FromQtPattern(loc.dateFormat(QLocale::ShortFormat));
  s.LongDateFormat = FromQtPattern(loc.dateFormat(QLocale::LongFormat));
  s.ShortTimeFormat = FromQtPattern(loc.timeFormat(QLocale::ShortFormat));
  s.LongTimeFormat = FromQtPattern(loc.timeFormat(QLocale::LongFormat));
  // The first non-letter of the converted short date becomes the date separator; for example,
  // 'dd.mm.yyyy' gives '.'.
  for (const QChar c : s.ShortDateFormat)
    if (!c.isLetter()) {
      s.DateSeparator = c;
      break;
    }
  // Spaces are skipped here, so 'h:nn:ss AMPM' gives ':'.
  for (const QChar c : s.LongTimeFormat)
    if (!c.isLetter() && !c.isSpace()) {
      s.TimeSeparator = c;
      break;
    }
  if (!loc.amText().isEmpty()) s.TimeAMString = loc.amText();
  if (!loc.pmText().isEmpty()) s.TimePMString = loc.pmText();
  for (int i = 0; i < 12; ++i) {
    s.ShortMonthNames[i] = loc.monthName(i + 1, QLocale::ShortFormat);
    s.LongMonthNames[i] = loc.monthName(i + 1, QLocale::LongFormat);
  }
  for (int i = 0; i < 7; ++i) {
    // Index 0 is Sunday, which is 7 in Qt; indexes 1 to 6 match Qt's Monday to Saturday directly.
    const int qtDay = i == 0 ? 7 : i;  // Qt counts Monday as 1
    s.ShortDayNames[i] = loc.dayName(qtDay, QLocale::ShortFormat);
    s.LongDayNames[i] = loc.dayName(qtDay, QLocale::LongFormat);
  }
  return s;
}
