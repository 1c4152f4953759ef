#pragma once
// Rows of the sheet with one key each, sorted by that key. Equal keys keep the order of their
// rows, in both directions, so the outcome does not depend on the sorting method.
#include <QString>
#include <cstdint>
#include <vector>

enum TSortKeyKind : uint8_t { skText, skNumber, skDateTime };
enum TSortDirection : uint8_t { sdAscending, sdDescending };

struct TStrItem {
  QString Key;
  int32_t Row = 0;
};

struct TNumItem {
  double Key = 0;
  int32_t Row = 0;
};

class TSortedList {
 public:
  TSortedList() = default;

  // Set before items are added.
  TSortKeyKind KeyKind = skText;

  TSortDirection Direction() const { return FDirection; }
  void SetDirection(TSortDirection Value) { FDirection = Value; }

  void AddText(const QString& Key, int Row);
  void AddNumber(int Row, double Key);
  void AddDateTime(int Row, double Key);

  // Texts compare by the user's collation with letter case ignored; numbers and date-times by
  // value. Only the differing keys follow the direction; ties go by row, ascending.
  void Sort();
  int Count() const;
  // The row of the Index-th item in sorted order; 0 for an index or key kind out of range.
  int GetRow(int Index) const;

 private:
  TSortDirection FDirection = sdAscending;
  std::vector<TStrItem> FTexts;
  std::vector<TNumItem> FNumbers;
};
