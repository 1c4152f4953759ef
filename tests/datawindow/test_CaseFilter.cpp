// The case filter's matching on its own: conditions, modes and And/Or over plain case values.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "datawindow/CaseFilter.h"
#include "platform/Locale.h"

namespace {

using Rows = std::set<int>;

TFilterValue Num(const char* text, double x) { return {QString::fromLatin1(text), true, x}; }
TFilterValue Text(const char* text) { return {QString::fromLatin1(text), false, 0}; }

// Rows 1 to 7 of three variables: numbers and a text that reads like one; texts; an interval.
const std::vector<TFilterValue> kNum = {Num("5", 5),  Num("5.0000000000001", 5.0000000000001), Num("7", 7),
                                        Num("3", 3),  Text(" 5"), Text(""), Num("12", 12)};
const std::vector<TFilterValue> kTxt = {Text("Rock"), Text("bedrock"), Text("ROCKS"), Text("sand"),
                                        Text(""),     Text("rock"),    Text("Clay")};
const std::vector<TFilterValue> kIvl = {Num("1", 1),   Num("2", 2),   Num("5", 5), Num("10", 10),
                                        Num("11", 11), Num("15", 15), Num("0", 0)};

Rows Matching(const TFilterSettings& s, const std::vector<TFilterValue>& values) {
  Rows out;
  for (size_t i = 0; i < values.size(); ++i)
    if (FilterCaseMatches(s, values[i])) out.insert(int(i) + 1);
  return out;
}

TFilterSettings Settings(uint8_t op1, const char* v1, uint8_t op2 = 0, const char* v2 = "", bool Or = false,
                         bool FullText = false) {
  TFilterSettings s;
  s.Cond1 = MakeFilterCondition(op1, QString::fromLatin1(v1));
  s.Cond2 = MakeFilterCondition(op2, QString::fromLatin1(v2));
  s.OrMode = Or;
  s.FullText = FullText;
  return s;
}

class CaseFilterTest : public ::testing::Test {
 protected:
  TScopedFormatSettings fs{FixedFormatSettings()};
};

TEST_F(CaseFilterTest, NumericConditionsMatchOnlyNumberCells) {
  // Row 2 differs from 5 by 1e-13 (equal within the tolerance), row 5 is the text " 5", row 6 empty.
  struct C {
    uint8_t op;
    Rows rows;
  } cases[] = {
      {1, {1, 2}}, {2, {2, 3, 7}}, {3, {4}}, {4, {1, 2, 3, 7}}, {5, {1, 4}}, {6, {3, 4, 7}},
  };
  for (const C& c : cases) EXPECT_EQ(Matching(Settings(c.op, "5"), kNum), c.rows) << "operator " << int(c.op);
  // No first operator: nothing matches, whatever the second condition says.
  EXPECT_TRUE(Matching(Settings(0, "5", 6, "5"), kNum).empty());
}

TEST_F(CaseFilterTest, TextConditionsWithAndWithoutFullText) {
  struct C {
    uint8_t op;
    const char* value;
    bool full;
    Rows rows;
  } cases[] = {
      {1, "rock", false, {1, 2, 3, 6}},  // contained, any case
      {1, "rock", true, {1, 6}},
      {6, "rock", false, {4, 5, 7}},
      {6, "rock", true, {2, 3, 4, 5, 7}},
      {1, "", false, {}},                // an empty value occurs nowhere
      {1, "", true, {5}},                // but equals the empty cell
      {2, "m", false, {1, 3, 4, 6}},
      {3, "m", false, {2, 5, 7}},
      {4, "ROCK", false, {1, 3, 4, 6}},
      {5, "rock", false, {1, 2, 5, 6, 7}},
  };
  for (const C& c : cases)
    EXPECT_EQ(Matching(Settings(c.op, c.value, 0, "", false, c.full), kTxt), c.rows)
        << "operator " << int(c.op) << " '" << c.value << "' full " << c.full;
}

TEST_F(CaseFilterTest, TwoConditionsCombineByAndOr) {
  EXPECT_EQ(Matching(Settings(2, "10", 3, "2", true), kIvl), (Rows{1, 5, 6, 7}));   // > 10 Or < 2
  EXPECT_EQ(Matching(Settings(4, "2", 5, "10", false), kIvl), (Rows{2, 3, 4}));    // >= 2 And <= 10
  // A text value makes its own condition a text comparison: "5" is not below "2a", "10" is.
  EXPECT_EQ(Matching(Settings(4, "2", 3, "2a", false), kIvl), (Rows{2, 4, 5, 6}));
}

TEST_F(CaseFilterTest, ConditionModeFollowsTheValueText) {
  const TFilterCondition n = MakeFilterCondition(1, "2.5");
  EXPECT_TRUE(n.Numeric);
  EXPECT_EQ(n.NumValue, 2.5);
  EXPECT_EQ(n.TextValue, "2.5");
  const TFilterCondition t = MakeFilterCondition(1, "2.5x");
  EXPECT_FALSE(t.Numeric);
  EXPECT_EQ(t.TextValue, "2.5x");
  EXPECT_FALSE(FilterMatchNumber(0, 1, 1));
  EXPECT_FALSE(FilterMatchText(0, "a", "a", true));
}

TEST_F(CaseFilterTest, ValueListSortedOnePerSpelling) {
  QStringList texts;
  for (const TFilterValue& v : kTxt) texts << v.Text;
  EXPECT_EQ(FilterValueList(texts), (QStringList{"", "bedrock", "Clay", "Rock", "ROCKS", "sand"}));
  EXPECT_EQ(FilterValueList({"b", "A", "a", "B"}), (QStringList{"A", "b"}));
}

}  // namespace
