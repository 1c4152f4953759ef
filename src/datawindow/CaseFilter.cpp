/*
 * Decides whether one case's value meets a filter of one or two conditions. MakeFilterCondition
 * fixes a condition's mode once, from its value text. FilterCaseMatches sends each condition
 * through FilterConditionMatches, which picks the number or the text comparison, and joins the two
 * results by Or or And. FilterValueList sorts and dedupes the offered values under the same
 * case-insensitive ordering the text comparisons use.
 */
#include "datawindow/CaseFilter.h"

#include <algorithm>
#include <cmath>

#include "matrix/VXMatrix.h"
#include "platform/SysUtils.h"

namespace {

// Case-insensitive, locale-aware ordering of two texts.
int CompareTextCI(const QString& A, const QString& B) {
  // Both sides are lowered first, so "ABC" and "abc" compare as 0.
  return QString::localeAwareCompare(A.toLower(), B.toLower());
}

}  // namespace

TFilterCondition MakeFilterCondition(uint8_t Operator, const QString& ValueText) {
  TFilterCondition c;
  c.Operator = Operator;
  c.TextValue = ValueText;
  double v = 0;
  // When the text does not parse, Numeric is false and NumValue keeps its default 0.
  c.Numeric = TryTextToFloat(ValueText, v);
  if (c.Numeric) c.NumValue = v;
  return c;
}

bool FilterMatchNumber(uint8_t Operator, double X, double Value) {
  switch (Operator) {
    // Only "=" and "<>" allow the absolute tolerance; the ordering operators compare exactly.
    case 1: return std::fabs(X - Value) <= ZeroTolerance;
    case 2: return X > Value;
    case 3: return X < Value;
    case 4: return X >= Value;
    case 5: return X <= Value;
    case 6: return std::fabs(X - Value) > ZeroTolerance;
    default: return false;
  }
}

bool FilterMatchText(uint8_t Operator, const QString& S, const QString& Value, bool FullText) {
  auto equal = [&] {
    // Without FullText, "=" means case-insensitive containment: "Tree" equals "re". An empty value
    // never matches "=", so it matches every text under "<>".
    if (FullText) return CompareTextCI(S, Value) == 0;
    return !Value.isEmpty() && S.toLower().contains(Value.toLower());
  };
  switch (Operator) {
    case 1: return equal();
    case 6: return !equal();
    // The ordering operators always compare whole texts, whatever FullText says.
    case 2: return CompareTextCI(S, Value) > 0;
    case 3: return CompareTextCI(S, Value) < 0;
    case 4: return CompareTextCI(S, Value) >= 0;
    case 5: return CompareTextCI(S, Value) <= 0;
    default: return false;
  }
}

bool FilterConditionMatches(const TFilterCondition& Condition, bool FullText, const TFilterValue& Value) {
  // A numeric condition never matches a cell that is not a number, whatever the operator.
  if (Condition.Numeric) return Value.IsNumber && FilterMatchNumber(Condition.Operator, Value.Number, Condition.NumValue);
  return FilterMatchText(Condition.Operator, Value.Text, Condition.TextValue, FullText);
}

bool FilterCaseMatches(const TFilterSettings& Settings, const TFilterValue& Value) {
  // Without a first operator nothing matches, even when Cond2 is set.
  if (Settings.Cond1.Operator == 0) return false;
  const bool first = FilterConditionMatches(Settings.Cond1, Settings.FullText, Value);
  if (Settings.Cond2.Operator == 0) return first;
  const bool second = FilterConditionMatches(Settings.Cond2, Settings.FullText, Value);
  // Cond1 "> 5", Cond2 "< 10", value 12: first true, second false, so And gives false and Or gives
  // true.
  return Settings.OrMode ? (first || second) : (first && second);
}

QStringList FilterValueList(QStringList Texts) {
  // The stable sort keeps texts that differ only in case in their input order, so the loop below
  // keeps the first one met.
  std::stable_sort(Texts.begin(), Texts.end(), [](const QString& a, const QString& b) { return CompareTextCI(a, b) < 0; });
  QStringList unique;
  for (const QString& v : Texts)
    if (unique.isEmpty() || CompareTextCI(unique.last(), v) != 0) unique << v;
  return unique;
}
