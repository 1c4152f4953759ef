#pragma once
// Rows of the sheet with one key each, sorted by that key. Equal keys keep the order of their
// rows, in both directions, so the outcome does not depend on the sorting method.
#include <QString>
#include <cstdint>
#include <functional>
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
  // The texts of rows FirstRow..LastRow, after those added so far, read through TextOf only when
  // sorted. Many are read in parts on threads: TextOf must allow calls from several at once.
  void AddTextRows(int FirstRow, int LastRow, std::function<QString(int)> TextOf);
  void AddNumber(int Row, double Key);
  void AddDateTime(int Row, double Key);

  // Texts compare by the user's collation with letter case ignored; numbers and date-times by
  // value. Only the differing keys follow the direction; ties go by row, ascending.
  void Sort();
  int Count() const;
  // The row of the Index-th item in sorted order; 0 for an index or key kind out of range.
  int GetRow(int Index) const;

 private:
  struct TTextRows {
    int First = 0, Last = -1;
    std::function<QString(int)> TextOf;
  };
  size_t TextCount() const;
  // The index-th text item (those added one by one first) and its row.
  int TextRow(size_t Index) const;
  QString TextAt(size_t Index) const;
  void SortTexts();

  TSortDirection FDirection = sdAscending;
  std::vector<TStrItem> FTexts;
  std::vector<TTextRows> FTextRows;
  // The text items' rows in sorted order, once sorted.
  std::vector<int32_t> FSortedRows;
  bool FTextsSorted = false;
  std::vector<TNumItem> FNumbers;
};
