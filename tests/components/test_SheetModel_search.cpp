// The sheet's row sort and its find and replace, on the model with no window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <random>

#include <QCollator>
#include <QLocale>

#include "components/SortedList.h"
#include "components/PlainSheet.h"
#include "platform/DateTimeUtil.h"
#include "platform/Locale.h"
#include "platform/TextCodec.h"

namespace {

const QString kMark{QChar(TagMarker)};

// ---- the sorted list ----

TEST(SortedList, NumbersKeepTiesInRowOrderInBothDirections) {
  struct C {
    TSortDirection dir;
    std::vector<int> rows;
  };
  // keys by row: 10 -> 2, 11 -> 1, 12 -> 2, 13 -> 1, 14 -> 3
  const C cases[] = {{sdAscending, {11, 13, 10, 12, 14}}, {sdDescending, {14, 10, 12, 11, 13}}};
  for (const C& c : cases) {
    TSortedList l;
    l.KeyKind = skNumber;
    l.SetDirection(c.dir);
    const double keys[] = {2, 1, 2, 1, 3};
    for (int i = 0; i < 5; ++i) l.AddNumber(10 + i, keys[i]);
    l.Sort();
    std::vector<int> got;
    for (int i = 0; i < l.Count(); ++i) got.push_back(l.GetRow(i));
    EXPECT_EQ(got, c.rows) << int(c.dir);
  }
}

TEST(SortedList, TextsIgnoreCaseAndOutOfRangeGivesZero) {
  TSortedList l;
  l.SetDirection(sdDescending);
  l.AddText(QStringLiteral("beta"), 1);
  l.AddText(QStringLiteral("ALPHA"), 2);
  l.AddText(QStringLiteral("Beta"), 3);
  l.AddText(QStringLiteral("alpha"), 4);
  l.AddText(QStringLiteral("Gamma"), 5);
  l.Sort();
  std::vector<int> got;
  for (int i = 0; i < 5; ++i) got.push_back(l.GetRow(i));
  EXPECT_EQ(got, (std::vector<int>{5, 1, 3, 2, 4}));
  EXPECT_EQ(l.GetRow(5), 0);
  EXPECT_EQ(l.GetRow(-1), 0);
  l.KeyKind = TSortKeyKind(3);
  EXPECT_EQ(l.GetRow(0), 0);
}

// Text keys sorted on one thread and, with the splits lowered, keyed and sorted in parts on threads
// and merged: the order written out by hand, either way. Odd counts leave a short last part and a
// part without a partner in a merge; ties (letter case only, equal texts) keep their rows' order
// in both directions, whichever parts they fell in.
TEST(SortedList, TextOrderIsTheSameInPartsOnThreads) {
  struct C {
    const char* what;
    std::vector<const char*> keys;  // of rows 1, 2, ... unless rows are given
    std::vector<int> rows;
    TSortDirection dir;
    std::vector<int> order;
  };
  const std::vector<C> cases{
      {"none", {}, {}, sdAscending, {}},
      {"one", {"x"}, {}, sdAscending, {1}},
      {"two reversed", {"b", "a"}, {}, sdAscending, {2, 1}},
      {"ties by case up", {"b", "B", "a", "A", "b", "a", "c"}, {}, sdAscending, {3, 4, 6, 1, 2, 5, 7}},
      {"ties by case down", {"b", "B", "a", "A", "b", "a", "c"}, {}, sdDescending, {7, 1, 2, 5, 3, 4, 6}},
      {"all equal", {"q", "Q", "q", "Q", "q"}, {}, sdDescending, {1, 2, 3, 4, 5}},
      {"empty texts first", {"m", "", "a", "", "z"}, {}, sdAscending, {2, 4, 3, 1, 5}},
      {"prefixes", {"abc", "ab", "abcd", "a", "ABC"}, {}, sdAscending, {4, 2, 1, 5, 3}},
      {"rows out of order", {"k", "k", "j", "k", "j"}, {9, 3, 7, 1, 8}, sdAscending, {7, 8, 1, 3, 9}},
      {"sorted already", {"a", "b", "c", "d", "e", "f", "g", "h", "i"}, {}, sdAscending, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"reversed", {"i", "h", "g", "f", "e", "d", "c", "b", "a"}, {}, sdAscending, {9, 8, 7, 6, 5, 4, 3, 2, 1}},
  };
  const TSheetSplit usual = SheetSplit();
  for (const qint64 split : {usual.Cells, qint64(1)}) {
    SheetSplit().Cells = split;
    for (const C& c : cases) {
      TSortedList l;
      l.SetDirection(c.dir);
      for (size_t i = 0; i < c.keys.size(); ++i)
        l.AddText(QString::fromLatin1(c.keys[i]), c.rows.empty() ? int(i) + 1 : c.rows[i]);
      l.Sort();
      std::vector<int> got;
      for (int i = 0; i < l.Count(); ++i) got.push_back(l.GetRow(i));
      EXPECT_EQ(got, c.order) << c.what << (split == 1 ? " in parts" : "");
    }
  }
  SheetSplit() = usual;
}

// 100,000 sample names of eight letters and a site, some of them repeated in another letter case:
// in parts on threads the order is the one-thread order, and it is the collation's order checked
// pair by pair with the collator itself, ties by row.
TEST(SortedList, ManyNamesInPartsSortAsOnOneThread) {
  constexpr int n = 100001;  // the last part a little short
  std::mt19937 rng(47);
  std::uniform_int_distribution<int> letter(0, 25), site(1, 40), coin(0, 9);
  std::vector<QString> names(n);
  for (int i = 0; i < n; ++i) {
    if (i > 0 && coin(rng) == 0) {
      names[i] = names[size_t(std::uniform_int_distribution<int>(0, i - 1)(rng))].toUpper();
      continue;
    }
    QString t;
    for (int k = 0; k < 8; ++k) t += QChar((coin(rng) < 3 ? 'A' : 'a') + letter(rng));
    names[i] = t + QStringLiteral(" site ") + QString::number(site(rng));
  }
  QCollator collator{QLocale()};
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  const TSheetSplit usual = SheetSplit();
  for (const TSortDirection dir : {sdAscending, sdDescending}) {
    std::vector<int> orders[2];
    for (int lowered = 0; lowered < 2; ++lowered) {
      SheetSplit().Cells = lowered ? 1 : usual.Cells;
      TSortedList l;
      l.SetDirection(dir);
      for (int i = 0; i < n; ++i) l.AddText(names[size_t(i)], i + 1);
      l.Sort();
      for (int i = 0; i < l.Count(); ++i) orders[lowered].push_back(l.GetRow(i));
    }
    SheetSplit() = usual;
    ASSERT_EQ(orders[1].size(), size_t(n));
    EXPECT_TRUE(orders[0] == orders[1]) << (dir == sdAscending ? "up" : "down");
    std::vector<int> seen(n + 1);
    int misplaced = 0, ties = 0;
    for (int i = 0; i < n; ++i) {
      const int row = orders[1][size_t(i)];
      ASSERT_TRUE(row >= 1 && row <= n);
      ++seen[size_t(row)];
      if (i == 0) continue;
      const int prev = orders[1][size_t(i) - 1];
      const int c = collator.compare(names[size_t(prev) - 1].toCaseFolded(), names[size_t(row) - 1].toCaseFolded());
      ties += c == 0;
      misplaced += (dir == sdAscending ? c > 0 : c < 0) || (c == 0 && prev > row);
    }
    EXPECT_EQ(misplaced, 0);
    EXPECT_GT(ties, 1000);  // the repeated names met their originals
    EXPECT_EQ(std::count(seen.begin() + 1, seen.end(), 1), n);
  }
}

// Letter case beyond ASCII ties as plain letter case does, whatever the collation: accented
// capitals, the Greek final sigma, the Kelvin sign, letters outside the BMP (a surrogate pair) and
// a lone surrogate at a text's end. Each group's rows keep their order in both directions, on one
// thread and in parts.
TEST(SortedList, CaseVariantsBeyondAsciiTie) {
  const std::vector<QString> keys{
      QString::fromUtf8("béta"),                 // 1
      QString::fromUtf8("d\u212A"),              // 2 Kelvin sign
      QString::fromUtf8("aΣ"),                   // 3
      QString::fromUtf8("C\U00010428"),          // 4 Deseret small long i
      QString::fromUtf8("BÉTA"),                 // 5
      QString::fromUtf8("aς"),                   // 6
      QString::fromUtf8("c\U00010400"),          // 7 Deseret capital long i
      QStringLiteral("DK"),                      // 8
      QString::fromUtf8("Aσ"),                   // 9
      QString::fromUtf8("Béta"),                 // 10
      QStringLiteral("e") + QChar(0xD801),       // 11
      QStringLiteral("E") + QChar(0xD801),       // 12
  };
  const std::vector<int> up{3, 6, 9, 1, 5, 10, 4, 7, 2, 8, 11, 12};
  const std::vector<int> down{11, 12, 2, 8, 4, 7, 1, 5, 10, 3, 6, 9};
  const TSheetSplit usual = SheetSplit();
  for (const qint64 split : {usual.Cells, qint64(1)}) {
    SheetSplit().Cells = split;
    for (const TSortDirection dir : {sdAscending, sdDescending}) {
      TSortedList l;
      l.SetDirection(dir);
      for (size_t i = 0; i < keys.size(); ++i) l.AddText(keys[i], int(i) + 1);
      l.Sort();
      std::vector<int> got;
      for (int i = 0; i < l.Count(); ++i) got.push_back(l.GetRow(i));
      EXPECT_EQ(got, dir == sdAscending ? up : down) << (split == 1 ? "in parts " : "") << int(dir);
    }
  }
  SheetSplit() = usual;
}

// ---- sheet fixture ----

class SheetSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    s.SetDefColNamePrefix(QStringLiteral("Var"));
    s.NewSheet(3, 6);
  }
  // Column 1 the given keys, column 2 the case's letter (a, b, c...).
  void Keys(const std::vector<QString>& keys) {
    for (int r = 1; r < s.RowCount(); ++r) {
      s.SetCell(1, r, r - 1 < int(keys.size()) ? keys[r - 1] : QString());
      s.SetCell(2, r, QString(QChar('a' + r - 1)));
    }
  }
  QString Letters() {
    QString t;
    for (int r = 1; r < s.RowCount(); ++r) t += s.Cells(2, r);
    return t;
  }
  // A sheet of the keys in column 1 and each case's first row in column 2.
  void StoreKeys(const std::vector<double>& keys) {
    const int n = static_cast<int>(keys.size());
    s.NewSheet(2, n);
    for (int r = 1; r <= n; ++r) {
      s.StoreNumber(1, r, keys[size_t(r - 1)]);
      s.StoreNumber(2, r, r);
    }
  }
  // The cases whose first rows are not in the plain order of the keys, ties in row order.
  int CasesOutOfOrder(const std::vector<double>& keys, TSortDirection dir) {
    std::vector<int> expected(keys.size());
    std::iota(expected.begin(), expected.end(), 1);
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
      const double x = keys[size_t(a - 1)], y = keys[size_t(b - 1)];
      return dir == sdAscending ? x < y : x > y;
    });
    int wrong = 0;
    for (int r = 1; r <= int(keys.size()); ++r) {
      double row = 0;
      wrong += !s.GetNumber(2, r, row) || row != expected[size_t(r - 1)];
    }
    return wrong;
  }
  TScopedFormatSettings fs{FixedFormatSettings()};
  TPlainSheet s;
};

// ---- sort ----

TEST_F(SheetSearch, SortRangeBoundsAndColumn) {
  Keys({"5", "4", "3", "2", "1", "0"});
  s.SortRows(1, 2, 3);  // two rows stay as they are
  EXPECT_EQ(Letters(), "abcdef");
  s.SortRows(0, 1, 6);  // the header column is no variable
  s.SortRows(4, 1, 6);
  s.SortRows(1, 0, 6);
  EXPECT_EQ(Letters(), "abcdef");
  EXPECT_EQ(s.GetUndoKind(), ukNone);
  s.SortRows(1, 4, 2);  // swapped bounds: rows 2 to 4
  EXPECT_EQ(Letters(), "adcbef");
  s.SortRows(1, 4, 99);  // clamped to the last row
  EXPECT_EQ(Letters(), "adcfeb");
  // whole rows moved: values, texts and the value objects
  double v = 0;
  ASSERT_TRUE(s.GetNumber(1, 4, v));
  EXPECT_EQ(v, 0);
  EXPECT_EQ(s.Cells(1, 4), QStringLiteral("0.000"));
}

TEST_F(SheetSearch, SortKeyFollowsTheWholeColumn) {
  Keys({"10", "2", "1", "3", "4", "note"});
  EXPECT_EQ(s.GetSortKeyKind(1), skText);
  s.SortRows(1, 1, 5);  // the text lies outside the range, yet display texts are compared
  EXPECT_EQ(s.Cells(1, 1), QStringLiteral("1.000"));
  EXPECT_EQ(s.Cells(1, 2), QStringLiteral("10.000"));
  EXPECT_EQ(s.Cells(1, 3), QStringLiteral("2.000"));
  s.SetCell(1, 6, QStringLiteral("7"));
  EXPECT_EQ(s.GetSortKeyKind(1), skNumber);
  s.SortRows(1, 1, 6);
  EXPECT_EQ(Letters(), "cbdefa");
  // dates and times together sort by value; one empty cell makes the column a text column
  Keys({"3/1/2020", "12:00", "1/1/2020 6:00", "6:00", "1/1/1900", "2/1/2020"});
  EXPECT_EQ(s.GetSortKeyKind(1), skDateTime);
  s.SortRows(1, 1, 6);
  EXPECT_EQ(Letters(), "dbecfa");
  s.SetCell(1, 3, QString());
  EXPECT_EQ(s.GetSortKeyKind(1), skText);
  // a cell without value object counts as a text cell
  s.NewSheet(3, 6);
  for (int r = 1; r < 6; ++r) s.SetCell(1, r, QString::number(r));
  EXPECT_EQ(s.GetSortKeyKind(1), skText);
  s.SetCell(1, 6, QStringLiteral("6"));
  EXPECT_EQ(s.GetSortKeyKind(1), skNumber);
}

TEST_F(SheetSearch, EqualKeysKeepTheirOrder) {
  Keys({"2", "1", "2", "1", "3", "2"});
  s.SortRows(1, 1, 6);
  EXPECT_EQ(Letters(), "bdacfe");
  Keys({"2", "1", "2", "1", "3", "2"});
  s.SetSortDirection(sdDescending);
  s.SortRows(1, 1, 6);
  EXPECT_EQ(Letters(), "eacfbd");
  Keys({"b", "A", "B", "a", "c", "b"});
  s.SortRows(1, 1, 6);
  EXPECT_EQ(Letters(), "eacfbd");
}

// Values that differ only far down in their bits, signed zeros, the extremes and ties, against the
// plain order of doubles (0 and -0 equal, ties in row order), both ways.
TEST_F(SheetSearch, NumberKeysSortByTheirFullValue) {
  const double tiny = std::numeric_limits<double>::denorm_min();
  const std::vector<double> keys{1 + std::ldexp(1.0, -40), 1, -0.0, 1 + std::ldexp(1.0, -52), -1e300,
                                 0,  -1 - std::ldexp(1.0, -52), 1e300, tiny, -1, 1, -tiny, 0, -0.0,
                                 std::ldexp(1.0, 32), std::ldexp(1.0, 32) + 1, -2.5, 1 + std::ldexp(1.0, -40)};
  const int n = static_cast<int>(keys.size());
  for (const TSortDirection dir : {sdAscending, sdDescending}) {
    s.NewSheet(2, n);
    for (int r = 1; r <= n; ++r) {
      s.StoreNumber(1, r, keys[size_t(r - 1)]);
      s.StoreNumber(2, r, r);
    }
    s.SetSortDirection(dir);
    s.SortRows(1, 1, n);
    std::vector<int> expected(static_cast<size_t>(n));
    std::iota(expected.begin(), expected.end(), 1);
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
      const double x = keys[size_t(a - 1)], y = keys[size_t(b - 1)];
      return dir == sdAscending ? x < y : x > y;
    });
    for (int r = 1; r <= n; ++r) {
      double row = 0;
      ASSERT_TRUE(s.GetNumber(2, r, row));
      EXPECT_EQ(row, expected[size_t(r - 1)]) << "row " << r << (dir == sdAscending ? " up" : " down");
    }
    s.Undo();
    for (int r = 1; r <= n; ++r) {
      double row = 0;
      ASSERT_TRUE(s.GetNumber(2, r, row));
      EXPECT_EQ(row, r);
    }
  }
}

// Thousands of cases against the plain order of doubles, both ways: keys of every magnitude and
// sign, keys in one binade (their leading bits all alike), and few distinct keys (long ties). With
// the splits lowered the keys are sorted and the rows gathered in parts on threads: ties must keep
// their order across the parts, and case headers (every seventh case is tagged) go with their cases.
TEST_F(SheetSearch, ManyNumberKeysSortAsThePlainOrder) {
  constexpr int n = 5000;
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_int_distribution<int> exp10(-30, 30), few(0, 7);
  const std::vector<std::pair<const char*, std::function<double()>>> kinds{
      {"every magnitude and sign", [&] { return (unit(rng) - 0.5) * std::pow(10.0, exp10(rng)); }},
      {"one binade", [&] { return 1 + unit(rng); }},
      {"few distinct", [&] { return few(rng) - 3.5; }},
  };
  const TSheetSplit usual = SheetSplit();
  for (const qint64 splitCells : {usual.Cells, qint64(1)}) {
    SheetSplit().Cells = splitCells;
    for (const auto& [name, draw] : kinds)
      for (const TSortDirection dir : {sdAscending, sdDescending}) {
        std::vector<double> keys(n);
        for (double& k : keys) k = draw();
        StoreKeys(keys);
        for (int r = 1; r <= n; r += 7) s.TagRow(r);
        s.SetSortDirection(dir);
        s.SortRows(1, 1, n);
        const std::string what = std::string(name) + (dir == sdAscending ? " up" : " down") +
                                 (splitCells == 1 ? " in parts" : "");
        EXPECT_EQ(CasesOutOfOrder(keys, dir), 0) << what;
        int headersAway = 0;
        for (int r = 1; r <= n; ++r) {
          double first = 0;
          s.GetNumber(2, r, first);
          const int row = int(first);
          headersAway += s.Cells(0, r) != (row % 7 == 1 ? kMark : QString());
        }
        EXPECT_EQ(headersAway, 0) << what;
      }
  }
  SheetSplit() = usual;
}

// A column long enough to be read in parts on threads: every part's keys count, and a text in
// the last part alone makes the column a text column.
TEST_F(SheetSearch, LongColumnsAreReadWholeInParts) {
  constexpr int n = 250000;
  std::mt19937 rng(9);
  std::uniform_int_distribution<int> draw(-1000000, 1000000);
  std::vector<double> keys(n);
  for (double& k : keys) k = draw(rng) / 8.0;
  StoreKeys(keys);
  s.SortRows(1, 1, n);
  EXPECT_EQ(CasesOutOfOrder(keys, sdAscending), 0);
  // as texts "10.000" < "100.000" < "9.000"; as numbers 9 < 10 < 100
  s.StoreNumber(1, 1, 10);
  s.StoreNumber(1, 2, 9);
  s.StoreNumber(1, 3, 100);
  s.SetCell(1, n, QStringLiteral("note"));
  s.SortRows(1, 1, 3);
  EXPECT_EQ(s.Cells(1, 1) + s.Cells(1, 2) + s.Cells(1, 3), QStringLiteral("10.000100.0009.000"));
}

// A text column read and keyed in parts on threads by the sheet: names in mixed case, some
// repeated, empty cells and numbers (their display texts are the keys) sorted over a range that
// leaves rows out at both ends. Whole rows move, in the collator's order of the shown texts with
// ties by row, as on one thread; the undo puts every row back.
TEST_F(SheetSearch, TextColumnsSortInPartsAsOnOneThread) {
  constexpr int n = 3001, from = 3, to = n - 2;
  std::mt19937 rng(43);
  const TSheetSplit usual = SheetSplit();
  for (const TSortDirection dir : {sdAscending, sdDescending}) {
    std::vector<int> orders[2];
    for (int lowered = 0; lowered < 2; ++lowered) {
      rng.seed(43);
      s.NewSheet(2, n);
      for (int r = 1; r <= n; ++r) {
        const unsigned kind = rng() % 10;
        if (kind == 0) {
          s.StoreNumber(1, r, double(rng() % 2000) / 8);
        } else if (kind == 1) {
          s.SetCell(1, r, QString());
        } else if (kind == 2 && r > 1) {
          s.SetCell(1, r, s.Cells(1, int(rng() % unsigned(r - 1)) + 1).toUpper());
        } else {
          QString t;
          for (int k = 0; k < 8; ++k) t += QChar(char16_t((rng() % 3 == 0 ? 'A' : 'a') + rng() % 26));
          s.SetCell(1, r, t + QStringLiteral(" site ") + QString::number(rng() % 40));
        }
        s.StoreNumber(2, r, r);
      }
      std::vector<QString> shown(n + 1);
      for (int r = 1; r <= n; ++r) shown[size_t(r)] = s.Cells(1, r);
      SheetSplit().Cells = lowered ? 1 : usual.Cells;
      s.SetSortDirection(dir);
      s.SortRows(1, from, to);
      SheetSplit() = usual;
      for (int r = 1; r <= n; ++r) {
        double v = 0;
        ASSERT_TRUE(s.GetNumber(2, r, v));
        orders[lowered].push_back(int(v));
        EXPECT_EQ(s.Cells(1, r), shown[size_t(v)]) << r;  // the row moved whole
      }
      QCollator collator{QLocale()};
      collator.setCaseSensitivity(Qt::CaseInsensitive);
      int misplaced = 0, ties = 0;
      for (int r = from + 1; r <= to; ++r) {
        const int a = orders[lowered][size_t(r - 2)], b = orders[lowered][size_t(r - 1)];
        const int c = collator.compare(shown[size_t(a)], shown[size_t(b)]);
        ties += c == 0;
        misplaced += (dir == sdAscending ? c > 0 : c < 0) || (c == 0 && a > b);
      }
      EXPECT_EQ(misplaced, 0);
      EXPECT_GT(ties, 200);  // empty cells and repeated names
      EXPECT_EQ(orders[lowered][0] + orders[lowered][1] + orders[lowered][n - 1] + orders[lowered][n - 2], 1 + 2 + n + n - 1);
      s.Undo();
      for (int r = 1; r <= n; ++r) ASSERT_EQ(s.Cells(1, r), shown[size_t(r)]) << "undone " << r;
    }
    EXPECT_TRUE(orders[0] == orders[1]) << (dir == sdAscending ? "up" : "down");
  }
}

TEST_F(SheetSearch, UndoOfASortRestoresRowsTagsAndHiddenCases) {
  Keys({"3", "1", "2", "5", "4", "0"});
  s.TagRow(1);
  s.HideRow(4);  // the case "d"
  s.SetSelection(TGridRect{2, 0, 2, s.RowCount() - 1});
  s.BufferSelection(cbColumns);
  ASSERT_EQ(s.ClipKind(), cbColumns);
  s.SetSaved(true);
  s.SortRows(1, 1, 6);
  EXPECT_EQ(Letters(), "fbcaed");
  EXPECT_EQ(s.Cells(0, 4), kMark);  // the tag travels with its case
  EXPECT_EQ(s.TaggedRowCount(), 1);
  EXPECT_TRUE(s.IsRowHidden(6));  // and so does the hidden state
  EXPECT_FALSE(s.IsRowHidden(4));
  EXPECT_EQ(s.ClipKind(), cbNone);  // a columns buffer would no longer line up with the cases
  EXPECT_FALSE(s.IsSaved());
  EXPECT_EQ(s.GetUndoKind(), ukSort);
  s.BufferSelection(cbColumns);
  s.UntagRow(4);  // tag changes since the sort are undone with it
  s.TagRow(2);
  s.SetCells(0, 3, QStringLiteral("note"));
  s.Undo();
  EXPECT_EQ(Letters(), "abcdef");
  EXPECT_EQ(s.Cells(0, 1), kMark);
  EXPECT_EQ(s.Cells(0, 4), QString());
  EXPECT_EQ(s.Cells(0, 2), QString());
  EXPECT_EQ(s.Cells(0, 3), QString());
  EXPECT_EQ(s.TaggedRowCount(), 1);
  EXPECT_TRUE(s.IsRowHidden(4));
  EXPECT_FALSE(s.IsRowHidden(6));
  EXPECT_EQ(s.ClipKind(), cbNone);
  double v = 0;
  ASSERT_TRUE(s.GetNumber(1, 4, v));
  EXPECT_EQ(v, 5);
}

// ---- find and replace ----

TEST_F(SheetSearch, MatchingRules) {
  struct C {
    const char* cell;
    const char* search;
    TSearchOptions opts;
    bool hit;
  };
  const C cases[] = {
      {"concat cat", "cat", soWholeWord, false},  // only the first occurrence counts
      {"cat, dog", "cat", soWholeWord, true},
      {"dog (cat)", "cat", soWholeWord, true},
      {"a\xB7" "cat\xBF", "cat", soWholeWord, true},
      {"cat_1", "cat", soWholeWord, false},
      {"#cat", "cat", soWholeWord, false},
      {"<cat>", "cat", soWholeWord, false},
      {"cat2", "cat", soWholeWord, false},
      {"concat", "cat", 0, true},
      {"CAT", "Cat", 0, true},
      {"CAT", "Cat", soMatchCase, false},
      {"Cat", "Cat", soMatchCase | soWholeWord, true},
  };
  for (const C& c : cases) {
    s.SetCell(1, 1, QString::fromLatin1(c.cell));
    s.SetSearchOptions(c.opts);
    s.SetSearchRange(TSearchRange{TGridRect{1, 1, 1, 1}, {1, 1}, {1, 1}});
    int n = -1;
    EXPECT_EQ(s.FindReplace(QString::fromLatin1(c.search), QString(), n), c.hit) << c.cell << " " << c.search;
    EXPECT_EQ(n, 0);
    EXPECT_EQ(s.SearchText(), c.hit ? QString::fromLatin1(c.search) : QString());
  }
}

TEST_F(SheetSearch, FindWalksTheRangeAndContinuesAfterAHit) {
  s.NewSheet(3, 4);
  // hits at (2,1), (1,2), (3,2), (1,4); (3,3) hidden but still searched
  s.SetCell(2, 1, QStringLiteral("x"));
  s.SetCell(1, 2, QStringLiteral("x"));
  s.SetCell(3, 2, QStringLiteral("x"));
  s.SetCell(3, 3, QStringLiteral("x"));
  s.SetCell(1, 4, QStringLiteral("x"));
  s.HideRow(3);
  s.SetSearchOptions(0);
  // the end cell given first: searched from (2,1) to (3,3)
  s.SetSearchRange(TSearchRange{TGridRect{3, 3, 0, 0}, {3, 3}, {2, 1}});
  std::vector<TGridCoord> hits;
  int n = 0;
  while (s.FindReplace(QStringLiteral("X"), QString(), n)) {
    hits.push_back({s.Selection().Left, s.Selection().Top});
    EXPECT_EQ(s.Selection().Right, s.Selection().Left);
    s.SetSearchOptions(soFindNext);
  }
  EXPECT_EQ(hits, (std::vector<TGridCoord>{{2, 1}, {1, 2}, {3, 2}, {3, 3}}));  // no wrap to (1,4)
  EXPECT_EQ(s.SearchText(), QString());
  // a new text starts at the range's start cell again, even with soFindNext
  s.SetSearchRange(TSearchRange{TGridRect{1, 1, 3, 4}, {2, 1}, {3, 4}});
  ASSERT_TRUE(s.FindReplace(QStringLiteral("x"), QString(), n));
  s.SetSearchOptions(soFindNext);
  ASSERT_TRUE(s.FindReplace(QStringLiteral("x"), QString(), n));
  EXPECT_EQ(s.Selection().Left, 1);
  EXPECT_EQ(s.Selection().Top, 2);
  ASSERT_TRUE(s.FindReplace(QStringLiteral("x "), QString(), n) == false);
  EXPECT_FALSE(s.SearchOptions() & soFindNext);
  // a start cell outside the area becomes its first cell, an end cell its last; the header
  // lines are never searched
  s.SetCell(1, 1, QStringLiteral("x"));
  s.SetSearchOptions(0);
  s.SetSearchRange(TSearchRange{TGridRect{0, 0, 3, 4}, {0, 0}, {9, 9}});
  ASSERT_TRUE(s.FindReplace(QStringLiteral("x"), QString(), n));
  EXPECT_EQ(s.Selection().Left, 1);
  EXPECT_EQ(s.Selection().Top, 1);
  // a range with a corner outside the grid is ignored
  s.SetSearchRange(TSearchRange{TGridRect{1, 4, 1, 4}, {1, 4}, {1, 4}});
  s.SetSearchRange(TSearchRange{TGridRect{1, 1, 9, 1}, {1, 1}, {9, 1}});
  ASSERT_TRUE(s.FindReplace(QStringLiteral("x"), QString(), n));
  EXPECT_EQ(s.Selection().Top, 4);
}

TEST_F(SheetSearch, ReplaceAllReplacesEveryOccurrenceAndRestoresTheView) {
  s.SetCell(1, 1, QStringLiteral("cat catalog"));
  s.SetCell(2, 3, QStringLiteral("Cat, CAT"));
  s.SetCell(3, 5, QStringLiteral("concat cat"));  // not bounded first: left alone
  s.SetCell(1, 6, QStringLiteral("2cat5"));
  s.SetSelection(TGridRect{2, 2, 3, 4});
  s.SaveUndo(ukEdit, TGridRect{1, 1, 1, 1});
  s.SetSaved(true);
  s.SetSearchOptions(soReplace | soReplaceAll | soWholeWord);
  s.SetSearchRange(TSearchRange{TGridRect{1, 1, 3, 6}, {1, 1}, {3, 6}});
  int n = 0;
  ASSERT_TRUE(s.FindReplace(QStringLiteral("cat"), QStringLiteral("dog"), n));
  EXPECT_EQ(n, 2);
  EXPECT_EQ(s.Cells(1, 1), QStringLiteral("dog dogalog"));
  EXPECT_EQ(s.Cells(2, 3), QStringLiteral("dog, dog"));
  EXPECT_EQ(s.Cells(3, 5), QStringLiteral("concat cat"));
  EXPECT_EQ(s.Selection(), (TGridRect{2, 2, 3, 4}));
  EXPECT_EQ(s.GetUndoKind(), ukNone);
  EXPECT_FALSE(s.IsSaved());
  // the new text is parsed again
  s.SetSearchOptions(soReplace | soReplaceAll);
  ASSERT_TRUE(s.FindReplace(QStringLiteral("CAT"), QStringLiteral("."), n));
  EXPECT_EQ(s.GetCellKind(1, 6), ckNumber);
  EXPECT_EQ(s.Cells(1, 6), QStringLiteral("2.500"));
  EXPECT_EQ(s.Cells(3, 5), QStringLiteral("con. ."));
  // nothing found: no change, the undo stays
  s.SaveUndo(ukEdit, TGridRect{1, 1, 1, 1});
  EXPECT_FALSE(s.FindReplace(QStringLiteral("zebra"), QStringLiteral("x"), n));
  EXPECT_EQ(n, 0);
  EXPECT_EQ(s.GetUndoKind(), ukEdit);
}

TEST_F(SheetSearch, ReplaceStopsAtTheFirstHitWithOneReplacement) {
  s.SetCell(1, 2, QStringLiteral("aXa"));
  s.SetCell(2, 2, QStringLiteral("a"));
  s.SaveUndo(ukEdit, TGridRect{1, 1, 1, 1});
  s.SetSearchOptions(soReplace);
  s.SetSearchRange(TSearchRange{TGridRect{1, 1, 3, 6}, {1, 1}, {3, 6}});
  int n = 0;
  ASSERT_TRUE(s.FindReplace(QStringLiteral("A"), QStringLiteral("b"), n));
  EXPECT_EQ(n, 1);
  EXPECT_EQ(s.Cells(1, 2), QStringLiteral("bXa"));
  EXPECT_EQ(s.Cells(2, 2), QStringLiteral("a"));
  EXPECT_EQ(s.Selection(), (TGridRect{1, 2, 1, 2}));
  // a single replacement leaves the undo alone; only the end of a replace walk discards it
  EXPECT_EQ(s.GetUndoKind(), ukEdit);
  s.SetSearchOptions(soReplace | soFindNext);
  ASSERT_TRUE(s.FindReplace(QStringLiteral("A"), QStringLiteral("b"), n));
  EXPECT_EQ(s.Cells(2, 2), QStringLiteral("b"));
  EXPECT_EQ(s.Cells(1, 2), QStringLiteral("bXa"));
  EXPECT_EQ(s.GetUndoKind(), ukEdit);
  s.SetSearchOptions(soReplace | soFindNext);
  EXPECT_FALSE(s.FindReplace(QStringLiteral("A"), QStringLiteral("b"), n));  // no hit left
  EXPECT_EQ(n, 0);
  EXPECT_EQ(s.GetUndoKind(), ukEdit);
}

}  // namespace
