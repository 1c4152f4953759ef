#pragma once
// Cell coordinates and the stores of cell texts and objects under every string grid; no window
// is needed to use them.
#include <QString>
#include <algorithm>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/Classes.h"
#include "platform/MemoryInfo.h"

struct TGridCoord {
  int X = 0;
  int Y = 0;
  friend bool operator==(const TGridCoord&, const TGridCoord&) = default;
};

struct TGridRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  friend bool operator==(const TGridRect&, const TGridRect&) = default;
};

// Whole-line rearrangements shared by the stores and the grid's line sizes.
namespace GridLines {

// Moves Count items starting at From so that the first of them ends at index To (counted in the
// final order); false, nothing moved, for an empty or out-of-range request.
template <class V>
bool MoveBlock(V& v, int From, int Count, int To) {
  const int n = static_cast<int>(v.size());
  if (Count <= 0 || From < 0 || To < 0 || From + Count > n || To + Count > n || From == To) return false;
  if (To < From)
    std::rotate(v.begin() + To, v.begin() + From, v.begin() + From + Count);
  else
    std::rotate(v.begin() + From, v.begin() + From + Count, v.begin() + To + Count);
  return true;
}

// Whether Order is a permutation of From .. From + Order.size() - 1 inside Count lines.
inline bool IsPermutation(int From, const std::vector<int>& Order, int Count) {
  const int n = static_cast<int>(Order.size());
  if (From < 0 || From + n > Count) return false;
  std::vector<bool> seen(n);
  for (int o : Order) {
    if (o < From || o >= From + n || seen[o - From]) return false;
    seen[o - From] = true;
  }
  return true;
}

// The item at From + k becomes the one that was at Order[k]; false, nothing moved, when Order is
// not a permutation of From .. From + Order.size() - 1 inside v. The items are gathered into a
// second array and moved back: the scattered reads of a gather do not wait on one another as the
// steps of a cycle do, so a million lines move several times faster. The array is had before
// anything moves, and moves cannot fail: no half-moved lines.
template <class V>
bool Permute(V& v, int From, const std::vector<int>& Order) {
  using T = typename V::value_type;
  static_assert(std::is_nothrow_move_constructible_v<T> && std::is_nothrow_move_assignable_v<T>);
  if (!IsPermutation(From, Order, static_cast<int>(v.size()))) return false;
  const int n = static_cast<int>(Order.size());
  TScratchRoom<T> room(static_cast<size_t>(n));
  T* const moved = room.data();
  for (int k = 0; k < n; ++k) std::construct_at(moved + k, std::move(v[size_t(Order[size_t(k)])]));
  for (int k = 0; k < n; ++k) {
    v[size_t(From + k)] = std::move(moved[k]);
    std::destroy_at(moved + k);
  }
  return true;
}

}  // namespace GridLines

// What a string grid reads and writes its cells through: a text and an object reference per
// cell, addressed by (column, row). The counts live here, so that range checks in the grid's
// loops cost no virtual call. Cell access is unchecked: callers check with Contains.
class TGridCells {
 public:
  virtual ~TGridCells() = default;

  int ColCount() const { return m_colCount; }
  int RowCount() const { return m_rowCount; }
  bool Contains(int ACol, int ARow) const {
    return ACol >= 0 && ARow >= 0 && ACol < m_colCount && ARow < m_rowCount;
  }

  // New cells are empty and without object; objects of cells cut off are not freed.
  virtual void Resize(int Cols, int Rows) = 0;
  // The text the grid shows and edits.
  virtual QString Text(int ACol, int ARow) const = 0;
  virtual void SetText(int ACol, int ARow, const QString& Value) = 0;
  virtual TPersistent* Object(int ACol, int ARow) const = 0;
  virtual void SetObject(int ACol, int ARow, TPersistent* Value) = 0;

  // Moves Count lines starting at From so that the first of them ends at index To (counted in
  // the final order). Reorders the lines from From on: the line at From + k becomes the one that
  // was at Order[k]. False, nothing moved, when the store refuses the request (out of range, not
  // a permutation).
  virtual bool MoveRows(int From, int Count, int To) = 0;
  virtual bool MoveCols(int From, int Count, int To) = 0;
  virtual bool PermuteRows(int From, const std::vector<int>& Order) = 0;
  virtual bool PermuteCols(int From, const std::vector<int>& Order) = 0;

 protected:
  void SetCounts(int Cols, int Rows) {
    m_colCount = Cols;
    m_rowCount = Rows;
  }

 private:
  int m_colCount = 0;
  int m_rowCount = 0;
};

// The plain store: rows of cells, each a text and an object reference that belongs to whoever
// put it there. Whole rows move by reference, so reordering rows costs nothing per cell.
class TCellStore final : public TGridCells {
 public:
  struct TCell {
    QString Text;
    TPersistent* Object = nullptr;
  };

  void Resize(int Cols, int Rows) override;

  // Unchecked direct access for code that knows it holds this store.
  TCell& At(int ACol, int ARow) { return m_rows[ARow][ACol]; }
  const TCell& At(int ACol, int ARow) const { return m_rows[ARow][ACol]; }

  QString Text(int ACol, int ARow) const override { return At(ACol, ARow).Text; }
  void SetText(int ACol, int ARow, const QString& Value) override { At(ACol, ARow).Text = Value; }
  TPersistent* Object(int ACol, int ARow) const override { return At(ACol, ARow).Object; }
  void SetObject(int ACol, int ARow, TPersistent* Value) override { At(ACol, ARow).Object = Value; }

  bool MoveRows(int From, int Count, int To) override;
  bool MoveCols(int From, int Count, int To) override;
  bool PermuteRows(int From, const std::vector<int>& Order) override;
  bool PermuteCols(int From, const std::vector<int>& Order) override;

 private:
  std::vector<std::vector<TCell>> m_rows;
};
