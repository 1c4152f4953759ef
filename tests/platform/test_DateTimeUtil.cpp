#include <gtest/gtest.h>

#include "platform/DateTimeUtil.h"

namespace {

double D(int y, int m, int d) { return EncodeDate(y, m, d); }
double T(int h, int n, int s = 0, int ms = 0) { return EncodeTime(h, n, s, ms); }

TEST(DateTimeUtil, EncodeDecodeCalendar) {
  struct C {
    int y, m, d;
    double v;
  };
  const C cases[] = {{1899, 12, 30, 0},       {1899, 12, 29, -1},     {1900, 1, 1, 2},
                     {2000, 1, 1, 36526},     {2001, 3, 4, 36954},    {2000, 2, 29, 36585},
                     {1, 1, 1, -693593},      {9999, 12, 31, 2958465}, {1600, 3, 1, -109511}};
  for (const auto& c : cases) {
    double v = 0;
    ASSERT_TRUE(TryEncodeDate(c.y, c.m, c.d, v)) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(v, c.v) << c.y << "-" << c.m << "-" << c.d;
    int y = 0, m = 0, d = 0;
    DecodeDate(v >= 0 ? v + 0.75 : v - 0.75, y, m, d);  // with a time of day
    EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d);
  }
  double v = 0;
  EXPECT_FALSE(TryEncodeDate(2001, 2, 29, v));
  EXPECT_FALSE(TryEncodeDate(1900, 2, 29, v));
  EXPECT_FALSE(TryEncodeDate(2001, 13, 1, v));
  EXPECT_FALSE(TryEncodeDate(0, 1, 1, v));
  EXPECT_FALSE(TryEncodeDate(10000, 1, 1, v));
  EXPECT_THROW(EncodeDate(2001, 4, 31), EConvertError);
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
  EXPECT_EQ(DayOfWeek(0), 7);  // 30 December 1899 was a Saturday
  EXPECT_EQ(DayOfWeek(D(2001, 3, 4)), 1);
}

TEST(DateTimeUtil, TimeOfDayAndRounding) {
  int h = 0, n = 0, s = 0, ms = 0;
  DecodeTime(T(14, 30, 15, 250), h, n, s, ms);
  EXPECT_EQ(std::vector<int>({h, n, s, ms}), std::vector<int>({14, 30, 15, 250}));
  // a value within half a millisecond of midnight belongs to the next day
  int y = 0, m = 0, d = 0;
  DecodeDate(D(2001, 3, 4) + 0.9999999999, y, m, d);
  DecodeTime(D(2001, 3, 4) + 0.9999999999, h, n, s, ms);
  EXPECT_EQ(d, 5);
  EXPECT_EQ(h + n + s + ms, 0);
  // before the epoch the fraction still counts forward within its day
  DecodeDate(-1.25, y, m, d);
  DecodeTime(-1.25, h, n, s, ms);
  EXPECT_EQ(y * 10000 + m * 100 + d, 18991229);
  EXPECT_EQ(h, 6);
  // values without a calendar date decode as zeros instead of failing
  DecodeDate(std::nan(""), y, m, d);
  EXPECT_EQ(y + m + d, 0);
  DecodeDate(1e12, y, m, d);
  EXPECT_EQ(y + m + d, 0);
}

TEST(DateTimeUtil, FormatSpecifiers) {
  TFormatSettings s = FixedFormatSettings();
  const double v = D(2001, 3, 4) + T(14, 5, 9, 7);
  struct C {
    const char* fmt;
    const char* text;
  };
  const C cases[] = {
      {"c", "3/4/2001 2:05:09 PM"},
      {"", "3/4/2001 2:05:09 PM"},
      {"d dd ddd dddd", "4 04 Sun Sunday"},
      {"ddddd", "3/4/2001"},
      {"dddddd", "Sunday, March 4, 2001"},
      {"m mm mmm mmmm", "3 03 Mar March"},
      {"yy yyyy", "01 2001"},
      {"t", "2:05 PM"},
      {"tt", "2:05:09 PM"},
      {"h:m", "14:5"},       // m after h is the minute
      {"hh:mm:ss", "14:05:09"},
      {"h:n:s", "14:5:9"},
      {"hh:nn:ss.zzz z", "14:05:09.007 7"},
      {"h am/pm", "2 pm"},
      {"h AM/PM", "2 PM"},
      {"h a/p", "2 p"},
      {"hh ampm", "02 PM"},
      {"h \"h=\"h 'mm' m", "14 h=14 mm 5"},  // quoted text is literal and keeps m a minute
      {"h x m", "14 x 3"},                    // another letter in between makes m the month
      {"yyyy-mm-dd", "2001-03-04"},
      {"dd/mm/yy", "04/03/01"},
      {"x", "x"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDateTime(QString::fromLatin1(c.fmt), v, s), QLatin1String(c.text)) << c.fmt;
  // the time is left out of "c" at midnight; midnight and noon on the 12-hour clock
  EXPECT_EQ(FormatDateTime(QStringLiteral("c"), D(2001, 3, 4), s), QStringLiteral("3/4/2001"));
  EXPECT_EQ(FormatDateTime(QStringLiteral("h:nn am/pm"), T(0, 15), s), QStringLiteral("12:15 am"));
  EXPECT_EQ(FormatDateTime(QStringLiteral("h:nn am/pm"), T(12, 15), s), QStringLiteral("12:15 pm"));
  // locale separators and strings
  s.DateSeparator = QLatin1Char('.');
  s.TimeSeparator = QLatin1Char('-');
  s.TimePMString = QStringLiteral("nachm.");
  EXPECT_EQ(FormatDateTime(QStringLiteral("d/m/yyyy h:nn ampm"), v, s), QStringLiteral("4.3.2001 2-05 nachm."));
  // a locale format naming itself does not recurse forever
  s.ShortDateFormat = QStringLiteral("ddddd");
  EXPECT_EQ(FormatDateTime(QStringLiteral("ddddd"), v, s), QString());
}

TEST(DateTimeUtil, ParseDatesAndTimes) {
  const TFormatSettings s = FixedFormatSettings();
  const TScopedCurrentYear now(2026);
  const int year = 2026;
  struct C {
    const char* text;
    bool ok;
    double v;
  };
  const C cases[] = {
      {"3/4/2001", true, D(2001, 3, 4)},
      {" 3 / 4 / 2001 ", true, D(2001, 3, 4)},
      {"3/4/2001/", true, D(2001, 3, 4)},
      {"3/4/01", true, D(2001, 3, 4)},
      {"3/4/0099", true, D(99, 3, 4)},  // a year written with more than two digits is literal
      {"3/4", true, D(year, 3, 4)},
      {"3/4/2001 2:30 PM", true, D(2001, 3, 4) + T(14, 30)},
      {"3/4/2001 14:30:15.5", true, D(2001, 3, 4) + T(14, 30, 15, 5)},
      {"12/29/1899 6:00", true, -1.25},
      {"12:30", true, T(12, 30)},
      {"2:00 PM", true, T(14, 0)},
      {"PM 2:00", true, T(14, 0)},
      {"12 am", true, 0},
      {"12 PM", true, 0.5},
      {"13 PM", false, 0},
      {"0 AM", false, 0},
      {"25:00", false, 0},
      {"12:60", false, 0},
      {"2/30/2001", false, 0},
      {"3/4/20011", false, 0},
      {"3/4/2001 junk", false, 0},
      {"3/4/2001 12:00 junk", false, 0},
      {"1,5", false, 0},
      {"", false, 0},
      {"-3/4/2001", false, 0},
  };
  for (const auto& c : cases) {
    double v = -99;
    EXPECT_EQ(TryStrToDateTime(QString::fromLatin1(c.text), v, s), c.ok) << c.text;
    if (c.ok) {
      EXPECT_NEAR(v, c.v, 1e-9) << c.text;
    }
  }
  double v = 0;
  EXPECT_TRUE(TryStrToTime(QStringLiteral("2:30:15 PM"), v, s));
  EXPECT_NEAR(v, T(14, 30, 15), 1e-12);
  EXPECT_FALSE(TryStrToTime(QStringLiteral("3/4/2001"), v, s));
  EXPECT_TRUE(TryStrToDate(QStringLiteral("3/4/2001"), v, s));
  EXPECT_FALSE(TryStrToDate(QStringLiteral("3/4/2001 12:00"), v, s));
  EXPECT_FALSE(TryStrToDate(QStringLiteral("12:00"), v, s));
}

// Two-digit years slide with the current year, 50 years back and 49 ahead, as spreadsheets read
// them; years written with more digits are taken as written.
TEST(DateTimeUtil, TwoDigitYearsLieAroundTheCurrentYear) {
  const TFormatSettings s = FixedFormatSettings();
  struct C {
    int now;
    const char* text;
    int year;
  };
  const C cases[] = {
      {2026, "3/4/99", 1999},   {2026, "3/4/25", 2025},   {2026, "3/4/26", 2026},  {2026, "3/4/75", 2075},
      {2026, "3/4/76", 1976},   {2026, "3/4/00", 2000},   {2026, "3/4/0", 2000},   {2026, "3/4/7", 2007},
      {2026, "3/4/1999", 1999}, {2026, "3/4/2099", 2099}, {2026, "3/4/099", 99},   {2026, "3/4/0025", 25},
      {2090, "3/4/99", 2099},   {2090, "3/4/39", 2139},   {2090, "3/4/40", 2040},  {1990, "3/4/39", 2039},
      {1990, "3/4/40", 1940},   {1990, "3/4/99", 1999},
  };
  for (const C& c : cases) {
    const TScopedCurrentYear now(c.now);
    double v = 0;
    ASSERT_TRUE(TryStrToDateTime(QString::fromLatin1(c.text), v, s)) << c.now << " " << c.text;
    EXPECT_EQ(v, D(c.year, 3, 4)) << c.now << " " << c.text;
  }
  {
    // what a spreadsheet's default text export writes
    const TScopedCurrentYear now(2026);
    double v = 0;
    ASSERT_TRUE(TryStrToDateTime(QStringLiteral("12/31/99"), v, s));
    EXPECT_EQ(v, D(1999, 12, 31));
  }
  // day-month-year and year-month-day orders use the same window
  TFormatSettings dmy = s;
  dmy.ShortDateFormat = QStringLiteral("dd.mm.yy");
  dmy.DateSeparator = QLatin1Char('.');
  const TScopedCurrentYear now(2026);
  double v = 0;
  ASSERT_TRUE(TryStrToDate(QStringLiteral("31.12.99"), v, dmy));
  EXPECT_EQ(v, D(1999, 12, 31));
  dmy.ShortDateFormat = QStringLiteral("yy-mm-dd");
  dmy.DateSeparator = QLatin1Char('-');
  ASSERT_TRUE(TryStrToDate(QStringLiteral("25-12-31"), v, dmy));
  EXPECT_EQ(v, D(2025, 12, 31));
  // a date without year is in the current year
  ASSERT_TRUE(TryStrToDate(QStringLiteral("12-31"), v, dmy));
  EXPECT_EQ(v, D(2026, 12, 31));
  EXPECT_EQ(CurrentYear(), 2026);
}

TEST(DateTimeUtil, ParseFollowsLocaleOrder) {
  TFormatSettings s = FixedFormatSettings();
  s.ShortDateFormat = QStringLiteral("dd.mm.yyyy");
  s.DateSeparator = QLatin1Char('.');
  s.DecimalSeparator = QLatin1Char(',');
  double v = 0;
  ASSERT_TRUE(TryStrToDateTime(QStringLiteral("4.3.2001 14:30:00,250"), v, s));
  EXPECT_NEAR(v, D(2001, 3, 4) + T(14, 30, 0, 250), 1e-9);
  ASSERT_TRUE(TryStrToDate(QStringLiteral("4.3"), v, s));
  EXPECT_EQ(v, D(CurrentYear(), 3, 4));
  s.ShortDateFormat = QStringLiteral("yyyy/mm/dd");
  s.DateSeparator = QLatin1Char('-');
  ASSERT_TRUE(TryStrToDate(QStringLiteral("2001-03-04"), v, s));
  EXPECT_EQ(v, D(2001, 3, 4));
  // round trip through the locale's own formats
  s = FixedFormatSettings();
  const double x = D(1987, 11, 23) + T(23, 59, 58);
  ASSERT_TRUE(TryStrToDateTime(FormatDateTime(QStringLiteral("c"), x, s), v, s));
  EXPECT_NEAR(v, x, 1e-9);
}

}  // namespace
