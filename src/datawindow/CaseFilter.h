#pragma once
// The case filter's matching: which cases meet one or two conditions on a variable. A condition
// compares numbers when its value text is a number and texts otherwise. No widgets.
#include <QString>
#include <QStringList>
#include <cstdint>

// Operators of a condition, as the items of the operator boxes: 0 none, 1 "=", 2 ">", 3 "<",
// 4 ">=", 5 "<=", 6 "<>".
struct TFilterCondition {
  uint8_t Operator = 0;
  QString TextValue;
  bool Numeric = false;  // the value text is a number: only number cells can match
  double NumValue = 0;
};

// A condition from its operator and value text; the mode follows from the text alone.
TFilterCondition MakeFilterCondition(uint8_t Operator, const QString& ValueText);

struct TFilterSettings {
  TFilterCondition Cond1;
  TFilterCondition Cond2;  // applies when its operator is not none
  bool FullText = false;   // "=" and "<>" compare whole texts, not containment
  bool OrMode = false;     // the two conditions combine by Or, else by And
};

// One case's value of the filter variable: the cell's text as displayed and, for a cell of the
// number kind, its number.
struct TFilterValue {
  QString Text;
  bool IsNumber = false;
  double Number = 0;
};

// X against Value, "=" and "<>" within the zero tolerance (absolute); no operator never matches.
bool FilterMatchNumber(uint8_t Operator, double X, double Value);
// S against Value, ignoring case under the locale's rules.
bool FilterMatchText(uint8_t Operator, const QString& S, const QString& Value, bool FullText);
bool FilterConditionMatches(const TFilterCondition& Condition, bool FullText, const TFilterValue& Value);
// Whether a case with Value meets the filter; nothing matches without a first operator.
bool FilterCaseMatches(const TFilterSettings& Settings, const TFilterValue& Value);

// The values offered for a condition: the texts sorted under the case-insensitive ordering, one
// entry per spelling regardless of case (the first met stays).
QStringList FilterValueList(QStringList Texts);
