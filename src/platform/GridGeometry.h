#pragma once
// The non-visual state of a string grid and its rules, with no window: the line counts, the size
// of every line (0 = hidden), the fixed lines, the selection with its focused cell and the first
// scrolling lines shown, each kept inside the grid whatever changes. The widget grid keeps its
// state here and adds what needs a screen; a grid with no window uses it as it is.
#include <QtGlobal>
#include <algorithm>
#include <vector>

#include "platform/CellStore.h"

// The sizes of the lines of one axis (columns or rows) with their running pixel offsets, so that
// the line at a pixel, the pixel of a line and the next shown line are found in logarithmic time
// however many lines are hidden (size 0). A shown line takes its size plus the grid line; a
// hidden one takes nothing. While every line has one size, as the cases of a sheet just opened
// do, no size is stored per line: a million cases cost nothing here until one is sized or hidden.
class TLineSizes {
 public:
  int Count() const { return m_count; }
  int Size(int i) const { return m_sizes.empty() ? m_uniform : m_sizes[i]; }
  int Extent(int i) const { return Size(i) > 0 ? Size(i) + m_line : 0; }
  void SetLineWidth(int Width);
  // Takes what a Resize(Count, Size) needs, so that it cannot fail; the sizes stay as they are.
  void Reserve(int Count, int Size);
  void Resize(int Count, int Size);
  void Set(int i, int Size);
  void Fill(int Size);
  bool Move(int From, int Count, int To);
  bool Permute(int From, const std::vector<int>& Order);
  // Pixels taken by the lines before line i.
  qint64 Prefix(int i) const;
  // The line covering pixel Offset (counted from line 0); Count() beyond the last line.
  int IndexAt(qint64 Offset) const;
  // The first line whose start lies at or beyond Offset; Count() when none.
  int FirstFrom(qint64 Offset) const;
  // The first shown line at or after i / at or before i; -1 when none.
  int NextShown(int i) const;
  int PrevShown(int i) const;

 private:
  bool Uniform() const { return m_sizes.empty(); }
  // Whether a Resize(Count, Size) stores no size per line.
  bool StaysUniform(int Count, int Size) const;
  // Stores every line's size, for a line about to differ from the others.
  void StoreSizes();
  void Rebuild();
  int m_count = 0;
  int m_uniform = 0;           // every line's size while m_sizes is empty
  std::vector<int> m_sizes;    // empty while all lines have one size
  std::vector<qint64> m_tree;  // Fenwick tree of the extents, 1-based; empty with m_sizes
  int m_line = 1;
};

class TGridGeometry {
 public:
  // No lines until SetSize.
  TGridGeometry();

  int ColCount() const { return m_colSizes.Count(); }
  int RowCount() const { return m_rowSizes.Count(); }
  // At least one line each way; the fixed lines stay below the counts, new lines take the default
  // size, and the selection and first scrolling lines are pulled inside.
  void SetSize(int Cols, int Rows);
  // Takes the memory a SetSize(Cols, Rows) needs, changing nothing: after it the size set cannot fail.
  void Reserve(int Cols, int Rows);
  int FixedCols() const { return m_fixedCols; }
  int FixedRows() const { return m_fixedRows; }
  // False, nothing changed, for a value outside 0 .. count - 1 or the value held.
  bool SetFixedCols(int Value);
  bool SetFixedRows(int Value);

  // Line sizes; a line outside the grid reads 0 and ignores writes. The setters say whether the
  // size changed.
  int ColWidths(int ACol) const { return ACol >= 0 && ACol < ColCount() ? m_colSizes.Size(ACol) : 0; }
  bool SetColWidths(int ACol, int Value);
  int RowHeights(int ARow) const { return ARow >= 0 && ARow < RowCount() ? m_rowSizes.Size(ARow) : 0; }
  bool SetRowHeights(int ARow, int Value);
  // Setting a default gives every line that size (hidden lines reappear).
  int DefaultColWidth() const { return m_defaultColWidth; }
  void SetDefaultColWidth(int Value);
  int DefaultRowHeight() const { return m_defaultRowHeight; }
  void SetDefaultRowHeight(int Value);
  int GridLineWidth() const { return m_gridLineWidth; }
  void SetGridLineWidth(int Value);
  const TLineSizes& ColSizes() const { return m_colSizes; }
  const TLineSizes& RowSizes() const { return m_rowSizes; }

  // Whole lines move with their sizes; false, nothing moved, for a request out of range.
  bool MoveCols(int From, int Count, int To) { return m_colSizes.Move(From, Count, To); }
  bool MoveRows(int From, int Count, int To) { return m_rowSizes.Move(From, Count, To); }
  bool PermuteCols(int From, const std::vector<int>& Order) { return m_colSizes.Permute(From, Order); }
  bool PermuteRows(int From, const std::vector<int>& Order) { return m_rowSizes.Permute(From, Order); }
  // The selection follows a single line moved from FromIndex to ToIndex.
  void ColMoved(int FromIndex, int ToIndex);
  void RowMoved(int FromIndex, int ToIndex);

  // The selection runs from the anchor to the focused cell, both kept inside the grid.
  TGridRect Selection() const {
    return TGridRect{std::min(m_anchor.X, m_current.X), std::min(m_anchor.Y, m_current.Y),
                     std::max(m_anchor.X, m_current.X), std::max(m_anchor.Y, m_current.Y)};
  }
  // The anchor goes to (Left, Top), the focus to (Right, Bottom).
  void SetSelection(const TGridRect& Value);
  const TGridCoord& Current() const { return m_current; }
  // The focus moves to a cell of the grid; with MoveAnchor the selection collapses onto it.
  void Focus(int ACol, int ARow, bool MoveAnchor);

  // The first scrolling lines shown, from the first scrolling line to the last line.
  int TopRow() const { return m_topRow; }
  void SetTopRow(int Value);
  int LeftCol() const { return m_leftCol; }
  void SetLeftCol(int Value);

 private:
  void ClampSelection();

  TLineSizes m_colSizes;
  TLineSizes m_rowSizes;
  int m_fixedCols = 1;
  int m_fixedRows = 1;
  int m_defaultColWidth = 64;
  int m_defaultRowHeight = 24;
  int m_gridLineWidth = 1;
  TGridCoord m_anchor{1, 1};
  TGridCoord m_current{1, 1};
  int m_topRow = 1;
  int m_leftCol = 1;
};
