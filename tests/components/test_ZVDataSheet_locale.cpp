// The sheet under real locales: German settings as the program builds them from the system
// locale (comma decimal separator, dot thousands and date separator, day-month-year), and text
// sorts under the user's collation rather than the C locale's code point order.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QCollator>
#include <QGuiApplication>
#include <QLocale>

#include <algorithm>
#include <numeric>
#include <random>

#include <QFile>
#include <QTemporaryDir>

#include "components/CommaText.h"
#include "components/DataFile.h"
#include "components/PlainSheet.h"
#include "components/SortedList.h"
#include "components/ZVDataSheet.h"
#include "platform/DateTimeUtil.h"
#include "platform/Locale.h"
#include "platform/TextCodec.h"

namespace {

// Makes Locale the default of QLocale() (the collation of text sorts) for a scope.
class TScopedDefaultLocale {
 public:
  explicit TScopedDefaultLocale(const QLocale& Locale) : m_old(QLocale()) { QLocale::setDefault(Locale); }
  ~TScopedDefaultLocale() { QLocale::setDefault(m_old); }

 private:
  QLocale m_old;
};

const QLocale kGerman(QLocale::German, QLocale::Germany);

class GermanSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    s.SetDefColNamePrefix(QStringLiteral("Var"));
    s.NewSheet(3, 6);
  }
  TScopedDefaultLocale loc{kGerman};
  TScopedFormatSettings fs{LocaleFormatSettings(kGerman)};
  TScopedCurrentYear year{2026};
  TPlainSheet s;
};

TEST_F(GermanSheet, SettingsAreTheLocalesOwn) {
  const TFormatSettings& f = FormatSettings();
  EXPECT_EQ(f.DecimalSeparator, QLatin1Char(','));
  EXPECT_EQ(f.ThousandSeparator, QLatin1Char('.'));
  EXPECT_EQ(f.DateSeparator, QLatin1Char('.'));
  EXPECT_EQ(f.TimeSeparator, QLatin1Char(':'));
  EXPECT_EQ(f.ShortDateFormat, QStringLiteral("dd.mm.yy"));
}

TEST_F(GermanSheet, ParsesAndShowsWithTheCommaDecimalSeparator) {
  struct C {
    const char* text;
    TCellKind kind;
    const char* display;
    const char* value;  // the full-precision text
  };
  const C cases[] = {
      {"12,5", ckNumber, "12,500", "12,5"},
      {"-0,0001", ckNumber, "-0,000", "-0,0001"},
      {",5", ckNumber, "0,500", "0,5"},
      {",", ckNumber, "0,000", "0"},
      {"1,25E-1", ckNumber, "0,125", "0,125"},
      {"1e3", ckNumber, "1000,000", "1000"},
      {"1.5", ckDateTime, "01.05.26", "01.05.2026"},  // the date separator: 1 May
      {"31.12.99", ckDateTime, "31.12.99", "31.12.1999"},
      {"14:30", ckTime, "14:30:00", "14:30:00"},
      {"1.234", ckText, "1.234", "1.234"},  // no thousands separators, and no month 234
      {"12.5", ckDateTime, "12.05.26", "12.05.2026"},
      {"3,4,5", ckText, "3,4,5", "3,4,5"},
  };
  for (const C& c : cases) {
    s.SetCell(1, 1, QStringLiteral("placeholder"));
    s.SetCell(1, 1, QString::fromLatin1(c.text));
    EXPECT_EQ(s.GetCellKind(1, 1), c.kind) << c.text;
    EXPECT_EQ(s.Cells(1, 1), QString::fromLatin1(c.display)) << c.text;
    EXPECT_EQ(s.GetValueText(1, 1), QString::fromLatin1(c.value)) << c.text;
    // the full-precision text reads back to the same datum
    s.SetCell(2, 1, s.GetValueText(1, 1));
    EXPECT_EQ(s.Cells(2, 1), s.Cells(1, 1)) << c.text;
  }
  double v = 0;
  s.SetCell(1, 2, QStringLiteral("12,5"));
  ASSERT_TRUE(s.GetNumber(1, 2, v));
  EXPECT_EQ(v, 12.5);
  // number formats with the locale's separators
  s.PutNumber(2, 2, 1234567.891);
  s.SetColNumberFormat(2, TNumFormat{ffNumber, 15, 3});
  EXPECT_EQ(s.Cells(2, 2), QStringLiteral("1.234.567,891"));
  s.PutNumber(3, 2, 0.1 + 0.2);
  s.PutNumber(3, 3, 1234.5);
  s.SetColNumberFormat(3, TNumFormat{ffGeneral, 15, 0});
  EXPECT_EQ(s.Cells(3, 2), QStringLiteral("0,3"));
  s.SetColNumberFormat(3, TNumFormat{ffExponent, 4, 0});
  EXPECT_EQ(s.Cells(3, 3), QStringLiteral("1,235E+3"));
}

TEST_F(GermanSheet, TextLayoutsAndClipboardKeepCommaNumbers) {
  s.NewSheet(2, 2);
  s.SetCell(1, 1, QStringLiteral("12,5"));
  s.SetCell(2, 1, QStringLiteral("Probe A"));
  s.SetCell(1, 2, QStringLiteral("-3,25"));
  s.SetCell(2, 2, QStringLiteral("31.12.1999 14:30"));
  const QStringList tsv = {"Var 1\tVar 2", "12,5\tProbe A", "-3,25\t31.12.1999 14:30:00"};
  s.SetSaveFormat(ffTSVTextOnly);
  QStringList out;
  s.SaveToStrings(out);
  EXPECT_EQ(out, tsv);
  // comma text quotes the values that hold the decimal separator
  s.SetSaveFormat(ffCSVTextOnly);
  out.clear();
  s.SaveToStrings(out);
  EXPECT_EQ(out, (QStringList{"\"Var 1\",\"Var 2\"", "\"12,5\",\"Probe A\"", "\"-3,25\",\"31.12.1999 14:30:00\""}));
  TPlainSheet t;
  EXPECT_EQ(t.LoadFromStrings(out, true), 0);
  double v = 0;
  ASSERT_TRUE(t.GetNumber(1, 2, v));
  EXPECT_EQ(v, -3.25);
  ASSERT_TRUE(t.GetDateTime(2, 2, v));
  EXPECT_NEAR(v, EncodeDate(1999, 12, 31) + EncodeTime(14, 30, 0, 0), 1e-9);
  // the clipboard (the widget's): copied as full-precision texts, pasted and parsed again
  TZVDataSheet w;
  ASSERT_EQ(w.LoadFromStrings(tsv, true), 0);
  w.SetSelection(TGridRect{1, 1, 1, 2});
  w.CopyToClipboard();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("12,5\r\n-3,25\r\n"));
  w.SetSelection(TGridRect{2, 1, 2, 1});
  TGridRect r;
  EXPECT_EQ(w.PasteFromClipboard(r), 0);
  ASSERT_TRUE(w.GetNumber(2, 2, v));
  EXPECT_EQ(v, -3.25);
}

TEST_F(GermanSheet, SortsNumbersByValueAndTextsByTheLocale) {
  const char* keys[] = {"10,5", "2,25", "-1", "2,5", "100", "0,5"};
  for (int r = 1; r <= 6; ++r) {
    s.SetCell(1, r, QString::fromLatin1(keys[r - 1]));
    s.SetCell(2, r, QString(QChar('a' + r - 1)));
  }
  s.SortRows(1, 1, 6);
  QString letters;
  for (int r = 1; r <= 6; ++r) letters += s.Cells(2, r);
  EXPECT_EQ(letters, QStringLiteral("cfbdae"));
  // one text among them: the display texts are compared as texts
  s.SetCell(1, 6, QStringLiteral("x"));
  s.SortRows(1, 1, 6);
  QStringList shown;
  for (int r = 1; r <= 6; ++r) shown << s.Cells(1, r);
  EXPECT_EQ(shown, (QStringList{"-1,000", "0,500", "10,500", "2,250", "2,500", "x"}));
}

// The order of texts is the user's: German puts umlauts with their base letter, Swedish after z,
// and the C locale goes by code points.
TEST(SortUnderLocales, TextKeysFollowTheCollation) {
  const char* keys[] = {"b", "\xc3\x84pfel", "Zebra", "apfel", "\xc3\xa4hnlich", "A"};
  struct C {
    QLocale locale;
    const char* order;  // rows in sorted order
  };
  const C cases[] = {
      {kGerman, "654213"},
      {QLocale(QLocale::Swedish, QLocale::Sweden), "641352"},
      {QLocale(QLocale::English, QLocale::UnitedStates), "654213"},
      {QLocale::c(), "641352"},
  };
  for (const C& c : cases) {
    TScopedDefaultLocale loc(c.locale);
    TSortedList list;
    list.KeyKind = skText;
    for (int i = 0; i < 6; ++i) list.AddText(QString::fromUtf8(keys[i]), i + 1);
    list.Sort();
    QString order;
    for (int i = 0; i < 6; ++i) order += QString::number(list.GetRow(i));
    EXPECT_EQ(order, QString::fromLatin1(c.order)) << c.locale.name().toStdString();
  }
}

// QCollator's key of each case-folded text: what the sort once made for every case.
std::vector<QCollatorSortKey> CaseKeys(const std::vector<QString>& Texts, const QCollator& Collator) {
  std::vector<QCollatorSortKey> keys;
  keys.reserve(Texts.size());
  for (const QString& t : Texts) keys.push_back(Collator.sortKey(t.toCaseFolded()));
  return keys;
}

// The rows (1 on) in the order of their keys in Dir, equal keys by row.
std::vector<int> KeyOrder(const std::vector<QCollatorSortKey>& Keys, TSortDirection Dir) {
  const int sign = Dir == sdAscending ? 1 : -1;
  std::vector<int> order(Keys.size(), 0);
  std::iota(order.begin(), order.end(), 1);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return sign * Keys[size_t(a - 1)].compare(Keys[size_t(b - 1)]) < 0;
  });
  return order;
}

// Texts sorted in each locale, on one thread and in parts on threads, both directions, in the
// order QCollator itself gives: its key of each case-folded text, ties by row. A table of hard
// cases and random texts of mixed scripts, case, accents, digits, punctuation, NULs and surrogate
// pairs (lone surrogates, which QString::toCaseFolded treats by their surroundings, have a test of
// their own). Where the collator's direct comparison is defined alike (no NUL, no
// surrogate), neighbours in the result are also in its order.
TEST(SortUnderLocales, TextOrderIsTheCollatorsOwn) {
  const QString x40(40, QChar('x'));
  std::vector<QString> texts{
      QString(), QString(), QStringLiteral("abc"), QStringLiteral("ABC"), QStringLiteral("Abc"),
      QStringLiteral("abcdefgh"), QStringLiteral("ABCDEFGH"), QStringLiteral("abcdefghi"), QStringLiteral("abcdefgg"),
      QString::fromUtf8("abcdefgh\u00e9"), QString::fromUtf8("abcdefg\u00e9"), QStringLiteral("abcdefgh site 1"),
      QStringLiteral("ABCDEFGH site 10"), QStringLiteral("abcdefgh site 2"), x40 + QChar('a'), x40 + QChar('B'),
      x40.left(39), x40, QString::fromUtf8("\u00e9"), QString::fromUtf8("\u00c9"), QStringLiteral("e"),
      QStringLiteral("f"), QString::fromUtf8("\u00df"), QStringLiteral("ss"), QString::fromUtf8("\u03a3"),
      QString::fromUtf8("\u03c3"), QString::fromUtf8("\u03c2"), QString::fromUtf8("\u65e5\u672c"),
      QString::fromUtf8("\u4e2d\u6587"), QString::fromUtf8("\U0001F600"), QString::fromUtf8("\U00010400"),
      QString::fromUtf8("\U00010428"), QString::fromUtf8("\ue000"), QString::fromUtf8("\ufffd"),
      QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QStringLiteral("A") + QChar(0) + QStringLiteral("c"),
      QStringLiteral("a"), QString(QChar(0)),
      QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("-1"), QStringLiteral("a-b"), QStringLiteral("a b"),
      QStringLiteral("a_b"), QStringLiteral("a.b"), QStringLiteral("12345678"), QStringLiteral("12345679"),
      QString::fromUtf8("\u0130"), QStringLiteral("i"), QString::fromUtf8("\u212a"), QStringLiteral("K"),
      QString::fromUtf8("\u00e5"), QStringLiteral("z"), QString::fromUtf8("\u00e4"), QString::fromUtf8("\u0153"),
      QStringLiteral("oe"), QString::fromUtf8("\u00e6"), QStringLiteral("ae"), QString::fromUtf8("\u00c6"),
      QString::fromUtf8("\ufb01"), QStringLiteral("fi"), QString::fromUtf8("\u01c4"), QString::fromUtf8("\u01c5"),
      QString::fromUtf8("d\u017e"), QString::fromUtf8("\u1e9e"), QString::fromUtf8("Stra\u00dfe"),
      QStringLiteral("STRASSE"), QString::fromUtf8("o\u0308"), QString::fromUtf8("\u00f6"), QString::fromUtf8("\u00f8"),
      QString::fromUtf8("\u0661\u0662"), QStringLiteral("12"), QString::fromUtf8("\u00bd"), QString::fromUtf8("\u2460"),
  };
  std::mt19937 rng(4711);
  const std::vector<char32_t> pool{'a', 'A', 'b', 'B', 'e', 'E', 'o', 'z', 'Z', ' ', '-', '.', '0', '1', '9', 0,
                                   0xE9, 0xC9, 0xE4, 0xC4, 0xF6, 0xE5, 0xDF, 0x153, 0x3A3, 0x3C3, 0x3C2, 0x416,
                                   0x436, 0x65E5, 0xE000, 0xFF21, 0xFF41, 0x10400, 0x10428, 0x1F600, 0x212A};
  for (int i = 0; i < 3000; ++i) {
    QString t = rng() % 3 == 0 ? QStringLiteral("Abcdefgh") : QString();
    for (int k = int(rng() % 10); k > 0; --k) {
      const char32_t u = pool[rng() % pool.size()];
      t += QString::fromUcs4(&u, 1);
    }
    texts.push_back(t);
  }
  const int n = int(texts.size());
  auto plain = [](const QString& t) {
    return std::none_of(t.begin(), t.end(), [](QChar c) { return c.unicode() == 0 || c.isSurrogate(); });
  };
  const TSheetSplit usual = SheetSplit();
  for (const QLocale& locale : {QLocale::c(), kGerman, QLocale(QLocale::Swedish, QLocale::Sweden),
                                QLocale(QLocale::French, QLocale::France),
                                QLocale(QLocale::English, QLocale::UnitedStates)}) {
    TScopedDefaultLocale loc(locale);
    QCollator collator{locale};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const std::vector<QCollatorSortKey> keys = CaseKeys(texts, collator);
    for (const TSortDirection dir : {sdAscending, sdDescending}) {
      const int sign = dir == sdAscending ? 1 : -1;
      const std::vector<int> expected = KeyOrder(keys, dir);
      for (const qint64 split : {usual.Cells, qint64(1)}) {
        SheetSplit().Cells = split;
        TSortedList l;
        l.SetDirection(dir);
        // Half added one by one, half read through the rows' texts.
        for (int i = 0; i < n / 2; ++i) l.AddText(texts[size_t(i)], i + 1);
        l.AddTextRows(n / 2 + 1, n, [&](int r) { return texts[size_t(r - 1)]; });
        l.Sort();
        SheetSplit() = usual;
        std::vector<int> got;
        for (int i = 0; i < l.Count(); ++i) got.push_back(l.GetRow(i));
        const std::string what = locale.name().toStdString() + (dir == sdAscending ? " up" : " down") +
                                 (split == 1 ? " in parts" : "");
        EXPECT_TRUE(got == expected) << what;
        int direct = 0, misplaced = 0, prev = 0;
        for (const int row : got) {
          const QString& t = texts[size_t(row - 1)];
          if (!plain(t)) continue;
          if (prev != 0) {
            const int c = sign * collator.compare(texts[size_t(prev - 1)], t);
            misplaced += c > 0 || (c == 0 && prev > row);
            ++direct;
          }
          prev = row;
        }
        EXPECT_EQ(misplaced, 0) << what;
        EXPECT_GT(direct, n / 2) << what;
      }
    }
  }
}

// 100,000 names drawn from 2,000 with repeats, as a column of sample names repeats a few: in
// each locale, both directions, on one thread and in parts, the order is the one a key per case
// gives (QCollator's key of each case-folded text, ties by row). The names differ in letter case,
// accents, ß against ss, ligatures against their letters and digits, so that many different texts
// collate alike; the one-key-per-case order must still keep their rows in order.
TEST(SortUnderLocales, RepeatedNamesSortAsWithAKeyPerCase) {
  std::mt19937 rng(2054);
  const std::vector<QString> parts{
      QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("o"), QStringLiteral("z"), QStringLiteral("ss"),
      QString::fromUtf8("\u00df"), QString::fromUtf8("\u00e4"), QString::fromUtf8("\u00c4"), QString::fromUtf8("\u00f6"),
      QString::fromUtf8("\u00e5"), QString::fromUtf8("\u00e9"), QStringLiteral("e"), QString::fromUtf8("\u00e6"),
      QStringLiteral("ae"), QString::fromUtf8("\u0153"), QStringLiteral("oe"), QString::fromUtf8("\ufb01"),
      QStringLiteral("fi"), QStringLiteral("0"), QStringLiteral("7"), QStringLiteral("10"), QStringLiteral(" "),
      QStringLiteral("-"), QStringLiteral("v"), QStringLiteral("w"), QStringLiteral("th"), QString::fromUtf8("\u00fe")};
  std::vector<QString> names{QString()};
  while (names.size() < 2000) {
    QString t;
    for (int k = int(rng() % 6); k >= 0; --k) t += parts[rng() % parts.size()];
    names.push_back(rng() % 4 == 0 ? t.toUpper() : t);
  }
  constexpr int n = 100000;
  std::vector<QString> texts(n);
  for (QString& t : texts) t = names[rng() % names.size()];
  const TSheetSplit usual = SheetSplit();
  for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates), kGerman,
                                QLocale(QLocale::Swedish, QLocale::Sweden)}) {
    TScopedDefaultLocale loc(locale);
    QCollator collator{locale};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const std::vector<QCollatorSortKey> keys = CaseKeys(texts, collator);
    for (const TSortDirection dir : {sdAscending, sdDescending}) {
      const std::vector<int> expected = KeyOrder(keys, dir);
      int ties = 0;
      for (int i = 1; i < n; ++i)
        ties += keys[size_t(expected[size_t(i) - 1] - 1)].compare(keys[size_t(expected[size_t(i)] - 1)]) == 0 &&
                texts[size_t(expected[size_t(i) - 1] - 1)] != texts[size_t(expected[size_t(i)] - 1)];
      const std::string what = locale.name().toStdString() + (dir == sdAscending ? " up" : " down");
      EXPECT_GT(ties, 1000) << what;  // different texts that collate alike met
      for (const qint64 split : {usual.Cells, qint64(1)}) {
        SheetSplit().Cells = split;
        TSortedList l;
        l.SetDirection(dir);
        l.AddTextRows(1, n, [&](int r) { return texts[size_t(r - 1)]; });
        l.Sort();
        SheetSplit() = usual;
        std::vector<int> got;
        for (int i = 0; i < l.Count(); ++i) got.push_back(l.GetRow(i));
        EXPECT_TRUE(got == expected) << what << (split == 1 ? " in parts" : "");
      }
    }
  }
}

// The same through the sheet, in both directions; equal keys (letter case only) keep their order.
TEST(SortUnderLocales, SheetSortsTextColumnsByTheCollation) {
  TScopedDefaultLocale loc(kGerman);
  TScopedFormatSettings fs(LocaleFormatSettings(kGerman));
  TPlainSheet s;  // the model alone
  s.NewSheet(2, 6);
  const char* keys[] = {"b", "\xc3\x84pfel", "Zebra", "apfel", "\xc3\xa4hnlich", "B"};
  for (int r = 1; r <= 6; ++r) {
    s.SetCell(1, r, QString::fromUtf8(keys[r - 1]));
    s.SetCell(2, r, QString(QChar('a' + r - 1)));
  }
  auto letters = [&] {
    QString t;
    for (int r = 1; r <= 6; ++r) t += s.Cells(2, r);
    return t;
  };
  s.SortRows(1, 1, 6);
  EXPECT_EQ(letters(), QStringLiteral("edbafc"));
  s.Undo();
  s.SetSortDirection(sdDescending);
  s.SortRows(1, 1, 6);
  EXPECT_EQ(letters(), QStringLiteral("cafbde"));
}

}  // namespace

// Date-times and times under every column format of the program's lists, saved and read back
// through File > Open and Paste as a New DataSheet. Where the locale's notation has characters
// Windows-1252 lacks (the right-to-left mark, Arabic AM and PM) or does not read back ("()" in
// the Persian time), they are written as its date order with "/" and a 24-hour time; every other
// locale keeps its own notation, byte for byte. Mended: they were saved as "15??3??2023 6:00:00 ?"
// and reopened as texts.
TEST(DateTextsUnderLocales, EveryFormatReadsBackAsTheSameValue) {
  const char* const dateTimeFormats[] = {
      "c",      "ddd",     "dddd",      "mmm",     "mmmm",   "mmm/yy",           "mmmm/yyyy",
      "yyyy",   "ddddd",   "ddddd t",   "ddddd tt", "ddddd h:nn am/pm", "ddddd h:nn:ss am/pm",
      "dddddd", "dddddd t", "dddddd tt", "dddddd h:nn am/pm", "dddddd h:nn:ss am/pm"};
  const char* const timeFormats[] = {"t",     "tt",    "h:nn am/pm", "h:nn:ss am/pm", "h:n",         "h:n:s",
                                     "hh:nn", "hh:nn:ss", "h:n am/pm", "h:n:s am/pm", "hh:nn am/pm", "hh:nn:ss am/pm"};
  const double dates[] = {EncodeDate(2023, 12, 25) + EncodeTime(18, 7, 9, 0), EncodeDate(2001, 2, 3),
                          EncodeDate(1999, 7, 4) + EncodeTime(6, 5, 4, 0)};
  const double times[] = {EncodeTime(18, 7, 9, 0), EncodeTime(6, 5, 4, 0), 0};
  const struct {
    const char* Locale;
    const char* Texts[6];  // the value texts of dates[] and times[]
  } cases[] = {
      {"ar_EG", {"25/12/2023 18:07:09", "3/2/2001", "4/7/1999 6:05:04", "18:07:09", "6:05:04", "0:00:00"}},
      {"ar_SA", {"25/12/2023 18:07:09", "3/2/2001", "4/7/1999 6:05:04", "18:07:09", "6:05:04", "0:00:00"}},
      {"fa_IR", {"2023/12/25 18:07:09", "2001/2/3", "1999/7/4 6:05:04", "18:07:09", "6:05:04", "0:00:00"}},
      {"ps_AF", {"2023/12/25 18:07:09", "2001/2/3", "1999/7/4 6:05:04", "18:07:09", "6:05:04", "0:00:00"}},
      {"de_DE", {"25.12.2023 18:07:09", "03.02.2001", "04.07.1999 06:05:04", "18:07:09", "06:05:04", "00:00:00"}},
      {"en_US",
       {"12/25/2023 6:07:09 PM", "2/3/2001", "7/4/1999 6:05:04 AM", "6:07:09 PM", "6:05:04 AM", "12:00:00 AM"}},
  };
  const int dateCols = int(std::size(dateTimeFormats)), cols = dateCols + int(std::size(timeFormats));
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Locale);
    const TScopedFormatSettings fs{LocaleFormatSettings(QLocale(QString::fromLatin1(c.Locale)))};
    TPlainSheet s;
    s.NewSheet(cols, 3);
    QStringList want[3];
    for (int col = 1; col <= cols; ++col) {
      const bool date = col <= dateCols;
      if (date)
        s.SetColDateTimeFormat(col, QString::fromLatin1(dateTimeFormats[col - 1]));
      else
        s.SetColTimeFormat(col, QString::fromLatin1(timeFormats[col - 1 - dateCols]));
      for (int r = 1; r <= 3; ++r) {
        if (date)
          s.PutDateTime(col, r, dates[r - 1]);
        else
          s.PutTime(col, r, times[r - 1]);
        want[r - 1] << QString::fromLatin1(c.Texts[(date ? 0 : 3) + r - 1]);
      }
    }
    // A value read back is the same kind and value, and its column keeps its format.
    auto same = [&](TPlainSheet& Back, const char* How) {
      SCOPED_TRACE(How);
      ASSERT_EQ(Back.ColCount(), cols + 1);
      ASSERT_EQ(Back.RowCount(), 4);
      for (int col = 1; col <= cols; ++col) {
        const bool date = col <= dateCols;
        for (int r = 1; r <= 3; ++r) {
          double v = -1;
          ASSERT_EQ(Back.GetCellKind(col, r), date ? ckDateTime : ckTime) << col << "," << r;
          EXPECT_TRUE(date ? Back.GetDateTime(col, r, v) : Back.GetTime(col, r, v));
          EXPECT_EQ(v, date ? dates[r - 1] : times[r - 1]) << col << "," << r;
        }
      }
    };
    for (const char* file : {"d.vxp", "d.tsv", "d.csv"}) {
      const QString name = dir.filePath(QString::fromLatin1(file));
      QString error;
      ASSERT_TRUE(WriteDataFile(s, name, TDataFileInfo{}, false, error)) << error.toStdString();
      TPlainSheet back;
      ASSERT_TRUE(ReadDataFile(back, name, true).Loaded());
      same(back, file);
      if (QByteArray(file) == "d.vxp")
        for (int col = 1; col <= cols; ++col) {
          EXPECT_EQ(back.GetColDateTimeFormat(col), s.GetColDateTimeFormat(col));
          EXPECT_EQ(back.GetColTimeFormat(col), s.GetColTimeFormat(col));
        }
      QFile f(name);
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      const QByteArray bytes = f.readAll();
      if (QByteArray(file) == "d.tsv") {
        const QList<QByteArray> lines = bytes.split('\n');
        ASSERT_GE(lines.size(), 4);
        for (int r = 1; r <= 3; ++r) EXPECT_EQ(DecodeWin1252(lines[r].trimmed()), want[r - 1].join(QLatin1Char('\t')));
      }
      QStringList lines = SplitSheetText(DecodeWin1252(bytes));
      QStringList headerSlots = EmptyHeaderSlots();
      TPlainSheet pasted;
      ASSERT_TRUE(LoadDataLines(pasted, lines, headerSlots, true).Loaded());
      same(pasted, "pasted");
    }
  }
}
