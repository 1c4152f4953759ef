#pragma once
// The user's number and date settings, in the platform's format-string syntax ("m/d/yyyy",
// "h:nn:ss AMPM"). Built once from the system locale; tests install fixed settings.
#include <QChar>
#include <QString>

class QLocale;

struct TFormatSettings {
  QChar DecimalSeparator = QLatin1Char('.');
  QChar ThousandSeparator = QLatin1Char(',');
  QChar DateSeparator = QLatin1Char('/');
  QChar TimeSeparator = QLatin1Char(':');
  QString ShortDateFormat = QStringLiteral("m/d/yyyy");
  QString LongDateFormat = QStringLiteral("dddd, mmmm d, yyyy");
  QString ShortTimeFormat = QStringLiteral("h:nn AMPM");
  QString LongTimeFormat = QStringLiteral("h:nn:ss AMPM");
  QString TimeAMString = QStringLiteral("AM");
  QString TimePMString = QStringLiteral("PM");
  QString ShortMonthNames[12];
  QString LongMonthNames[12];
  QString ShortDayNames[7];  // Sunday first
  QString LongDayNames[7];

  TFormatSettings();  // English names, the separators and formats above
};

// The settings in use.
const TFormatSettings& FormatSettings();
void SetFormatSettings(const TFormatSettings& Settings);
// The settings of the system locale (what the program installs at start-up).
TFormatSettings SystemFormatSettings();
// The settings the program would install when Locale were the system's (tests of other locales).
TFormatSettings LocaleFormatSettings(const QLocale& Locale);
// Fixed US-English settings for tests: ".", ",", "/", ":", m/d/yyyy, h:nn:ss AMPM.
TFormatSettings FixedFormatSettings();

// Installs settings for a scope and restores the earlier ones (tests).
class TScopedFormatSettings {
 public:
  explicit TScopedFormatSettings(const TFormatSettings& S) : m_old(FormatSettings()) { SetFormatSettings(S); }
  ~TScopedFormatSettings() { SetFormatSettings(m_old); }

 private:
  TFormatSettings m_old;
};
