#pragma once
// Cell coordinates and the plain store of cell texts and objects under every string grid; no
// window is needed to use them.
#include <QString>
#include <vector>

#include "platform/Classes.h"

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

// Rows of cells. Whole rows move by reference, so reordering rows costs nothing per cell.
class TCellStore {
 public:
  struct TCell {
    QString Text;
    TPersistent* Object = nullptr;
  };

  int ColCount() const { return m_cols; }
  int RowCount() const { return static_cast<int>(m_rows.size()); }
  // New cells are empty and without object; cells cut off are dropped without freeing objects.
  void Resize(int Cols, int Rows);

  bool Contains(int ACol, int ARow) const {
    return ACol >= 0 && ARow >= 0 && ACol < m_cols && ARow < RowCount();
  }
  // Unchecked access; callers check with Contains.
  TCell& At(int ACol, int ARow) { return m_rows[ARow][ACol]; }
  const TCell& At(int ACol, int ARow) const { return m_rows[ARow][ACol]; }

  // Moves Count lines starting at From so that the first of them ends at index To (counted in
  // the final order). Out-of-range requests do nothing.
  void MoveRows(int From, int Count, int To);
  void MoveCols(int From, int Count, int To);
  // Rearranges the lines from From on: the line at From + k becomes the one that was at
  // Order[k]; Order must be a permutation of From .. From + Order.size() - 1.
  void PermuteRows(int From, const std::vector<int>& Order);
  void PermuteCols(int From, const std::vector<int>& Order);

 private:
  std::vector<std::vector<TCell>> m_rows;
  int m_cols = 0;
};
