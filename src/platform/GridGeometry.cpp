/*
 * Keeps each axis's line sizes in one of two forms: a single shared size while every line matches,
 * or a size stored per line with a 1-based Fenwick tree of extents (size plus grid line, or 0 when
 * hidden), so offsets and hit tests stay logarithmic. Set, and a Resize adding lines of another
 * size, switch to the stored form; Fill and a Resize to no lines return to the shared one.
 * TGridGeometry holds two such axes. After a size change it clamps the selection and first
 * scrolling lines, and after a change of fixed lines it clamps the first scrolling line.
 */
#include "platform/GridGeometry.h"

// ---- TLineSizes ----

void TLineSizes::SetLineWidth(int Width) {
  m_line = std::max(Width, 0);
  Rebuild();
}

void TLineSizes::StoreSizes() {
  if (!Uniform() || m_count == 0) return;
  // Copies the shared size into every line and builds the tree; an empty axis stays shared.
  m_sizes.assign(size_t(m_count), m_uniform);
  Rebuild();
}

bool TLineSizes::StaysUniform(int Count, int Size) const {
  // A shared axis stays shared when it is empty (it then takes Size), when it shrinks, or when it
  // grows with lines of its own size.
  return Uniform() && (m_count == 0 || Count <= m_count || Size == m_uniform);
}

void TLineSizes::Reserve(int Count, int Size) {
  Count = std::max(Count, 0);
  if (StaysUniform(Count, std::max(Size, 0))) return;
  ReserveGrown(m_sizes, size_t(Count));
  ReserveGrown(m_tree, size_t(Count) + 1);
}

void TLineSizes::Resize(int Count, int Size) {
  Count = std::max(Count, 0);
  Size = std::max(Size, 0);
  // Taken first: a resize short of memory changes nothing.
  Reserve(Count, Size);
  if (StaysUniform(Count, Size)) {
    if (m_count == 0) m_uniform = Size;
    m_count = Count;
    return;
  }
  StoreSizes();
  const int old = m_count;
  m_sizes.resize(size_t(Count), Size);
  m_count = Count;
  if (Uniform()) {  // no line left
    Rebuild();
    return;
  }
  // A node of the tree sums lines before it only: the nodes of the lines kept stay right, and
  // a line added costs its own node, not the whole tree.
  m_tree.resize(size_t(std::min(old, Count)) + 1);
  for (int k = old + 1; k <= Count; ++k) {
    qint64 sum = Extent(k - 1);
    for (int j = k - 1; j > k - (k & -k); j -= j & -j) sum += m_tree[j];
    m_tree.push_back(sum);
  }
}

void TLineSizes::Fill(int Size) {
  m_uniform = std::max(Size, 0);
  std::vector<int>().swap(m_sizes);
  std::vector<qint64>().swap(m_tree);
}

void TLineSizes::Set(int i, int Size) {
  Size = std::max(Size, 0);
  // i must lie inside the axis, as SetColWidths and SetRowHeights check; a size other than the
  // shared one stores all sizes first.
  if (Uniform()) {
    if (Size == m_uniform) return;
    StoreSizes();
  }
  const int before = Extent(i);
  m_sizes[i] = Size;
  // The tree holds extents, so hiding a 64-pixel line with a 1-pixel grid line gives a delta of
  // -65, added to every node covering line i.
  const qint64 delta = Extent(i) - before;
  if (delta == 0) return;
  for (int k = i + 1; k <= Count(); k += k & -k) m_tree[k] += delta;
}

bool TLineSizes::Move(int From, int Count, int To) {
  if (Uniform())
    return Count > 0 && From >= 0 && To >= 0 && From + Count <= m_count && To + Count <= m_count && From != To;
  if (!GridLines::MoveBlock(m_sizes, From, Count, To)) return false;
  Rebuild();
  return true;
}

bool TLineSizes::Permute(int From, const std::vector<int>& Order) {
  // Lines all of one size, as a sorted sheet's cases mostly are, stay as they are.
  if (Uniform()) return GridLines::IsPermutation(From, Order, Count());
  const auto first = m_sizes.begin() + std::clamp(From, 0, Count());
  const auto last = first + std::min<std::ptrdiff_t>(std::ptrdiff_t(Order.size()), m_sizes.end() - first);
  // A block of equal sizes reorders to itself, so the tree needs no rebuild.
  if (first != last && std::all_of(first, last, [&](int Size) { return Size == *first; }))
    return GridLines::IsPermutation(From, Order, Count());
  if (!GridLines::Permute(m_sizes, From, Order)) return false;
  Rebuild();
  return true;
}

void TLineSizes::Rebuild() {
  if (Uniform()) {
    std::vector<qint64>().swap(m_tree);
    return;
  }
  const int n = Count();
  // Each node k adds its own line's extent, then passes its whole total to its parent k + (k &
  // -k), which the loop reaches later, so the build is linear.
  m_tree.assign(n + 1, 0);
  for (int k = 1; k <= n; ++k) {
    m_tree[k] += Extent(k - 1);
    const int parent = k + (k & -k);
    if (parent <= n) m_tree[parent] += m_tree[k];
  }
}

qint64 TLineSizes::Prefix(int i) const {
  // With 10 lines of 24 and a 1-pixel grid line, Prefix(3) = 3 * 25 = 75. Lines of size 0 take no
  // grid line either.
  if (Uniform()) return qint64(std::clamp(i, 0, Count())) * (m_uniform > 0 ? m_uniform + m_line : 0);
  qint64 sum = 0;
  for (int k = std::clamp(i, 0, Count()); k > 0; k -= k & -k) sum += m_tree[k];
  return sum;
}

namespace {
int HighBit(int n) {
  int b = 1;
  while (b * 2 <= n) b *= 2;
  return n > 0 ? b : 0;
}
}  // namespace

int TLineSizes::IndexAt(qint64 Offset) const {
  if (Offset < 0) return 0;
  if (Uniform()) {
    const qint64 extent = m_uniform > 0 ? m_uniform + m_line : 0;
    return extent > 0 ? int(std::min<qint64>(Offset / extent, Count())) : Count();
  }
  // the most lines whose extents add up to at most Offset
  int pos = 0;
  qint64 rest = Offset;
  for (int step = HighBit(Count()); step > 0; step /= 2)
    if (pos + step <= Count() && m_tree[pos + step] <= rest) {
      pos += step;
      rest -= m_tree[pos];
    }
  return pos;
}

int TLineSizes::FirstFrom(qint64 Offset) const {
  if (Offset <= 0) return 0;
  if (Uniform()) {
    const qint64 extent = m_uniform > 0 ? m_uniform + m_line : 0;
    return extent > 0 ? int(std::min<qint64>((Offset + extent - 1) / extent, Count())) : Count();
  }
  int pos = 0;
  qint64 rest = Offset;
  for (int step = HighBit(Count()); step > 0; step /= 2)
    if (pos + step <= Count() && m_tree[pos + step] < rest) {
      pos += step;
      rest -= m_tree[pos];
    }
  // pos is the last line starting before Offset, so the next one is the answer; it may be a hidden
  // line.
  return std::min(pos + 1, Count());
}

int TLineSizes::NextShown(int i) const {
  if (i < 0) i = 0;
  if (i >= Count()) return -1;
  if (Size(i) > 0) return i;
  // A hidden line takes no pixels, so the line covering its start pixel is the next shown one;
  // Count() there means none.
  const int j = IndexAt(Prefix(i));
  return j < Count() ? j : -1;
}

int TLineSizes::PrevShown(int i) const {
  if (i >= Count()) i = Count() - 1;
  if (i < 0) return -1;
  if (Size(i) > 0) return i;
  const qint64 p = Prefix(i);
  if (p == 0) return -1;
  // Prefix(i) is where the earlier shown lines end, so the line covering the pixel before it is
  // the last shown one.
  return IndexAt(p - 1);
}

// ---- TGridGeometry ----

TGridGeometry::TGridGeometry() {
  m_colSizes.SetLineWidth(m_gridLineWidth);
  m_rowSizes.SetLineWidth(m_gridLineWidth);
}

void TGridGeometry::Reserve(int Cols, int Rows) {
  m_colSizes.Reserve(std::max(Cols, 1), m_defaultColWidth);
  m_rowSizes.Reserve(std::max(Rows, 1), m_defaultRowHeight);
}

void TGridGeometry::SetSize(int Cols, int Rows) {
  Cols = std::max(Cols, 1);
  Rows = std::max(Rows, 1);
  Reserve(Cols, Rows);
  // At least one scrolling line remains: a one-row grid gets 0 fixed rows.
  m_fixedCols = std::min(m_fixedCols, Cols - 1);
  m_fixedRows = std::min(m_fixedRows, Rows - 1);
  m_colSizes.Resize(Cols, m_defaultColWidth);
  m_rowSizes.Resize(Rows, m_defaultRowHeight);
  ClampSelection();
  SetTopRow(m_topRow);
  SetLeftCol(m_leftCol);
}

bool TGridGeometry::SetFixedCols(int Value) {
  if (Value < 0 || Value >= ColCount() || Value == m_fixedCols) return false;
  m_fixedCols = Value;
  // The first scrolling column may not lie among the fixed ones: with 3 fixed, LeftCol 1 becomes
  // 3.
  SetLeftCol(m_leftCol);
  return true;
}

bool TGridGeometry::SetFixedRows(int Value) {
  if (Value < 0 || Value >= RowCount() || Value == m_fixedRows) return false;
  m_fixedRows = Value;
  SetTopRow(m_topRow);
  return true;
}

bool TGridGeometry::SetColWidths(int ACol, int Value) {
  if (ACol < 0 || ACol >= ColCount()) return false;
  Value = std::max(Value, 0);
  if (m_colSizes.Size(ACol) == Value) return false;
  m_colSizes.Set(ACol, Value);
  return true;
}

bool TGridGeometry::SetRowHeights(int ARow, int Value) {
  if (ARow < 0 || ARow >= RowCount()) return false;
  Value = std::max(Value, 0);
  if (m_rowSizes.Size(ARow) == Value) return false;
  m_rowSizes.Set(ARow, Value);
  return true;
}

void TGridGeometry::SetDefaultColWidth(int Value) {
  m_defaultColWidth = std::max(Value, 0);
  m_colSizes.Fill(m_defaultColWidth);
}

void TGridGeometry::SetDefaultRowHeight(int Value) {
  m_defaultRowHeight = std::max(Value, 0);
  m_rowSizes.Fill(m_defaultRowHeight);
}

void TGridGeometry::SetGridLineWidth(int Value) {
  m_gridLineWidth = std::max(Value, 0);
  m_colSizes.SetLineWidth(m_gridLineWidth);
  m_rowSizes.SetLineWidth(m_gridLineWidth);
}

namespace {
// Where a line index ends up when the line at From moves to To.
int MovedIndex(int i, int From, int To) {
  if (i == From) return To;
  if (From < To && i > From && i <= To) return i - 1;
  if (To < From && i >= To && i < From) return i + 1;
  return i;
}
}  // namespace

void TGridGeometry::ColMoved(int FromIndex, int ToIndex) {
  m_anchor.X = MovedIndex(m_anchor.X, FromIndex, ToIndex);
  m_current.X = MovedIndex(m_current.X, FromIndex, ToIndex);
}

void TGridGeometry::RowMoved(int FromIndex, int ToIndex) {
  m_anchor.Y = MovedIndex(m_anchor.Y, FromIndex, ToIndex);
  m_current.Y = MovedIndex(m_current.Y, FromIndex, ToIndex);
}

void TGridGeometry::SetSelection(const TGridRect& Value) {
  m_anchor = TGridCoord{Value.Left, Value.Top};
  m_current = TGridCoord{Value.Right, Value.Bottom};
  ClampSelection();
}

void TGridGeometry::Focus(int ACol, int ARow, bool MoveAnchor) {
  m_current = TGridCoord{ACol, ARow};
  if (MoveAnchor) m_anchor = m_current;
  ClampSelection();
}

void TGridGeometry::ClampSelection() {
  auto clampCoord = [&](TGridCoord& c) {
    // The max keeps the bounds ordered for a grid with no lines, before SetSize, where count - 1
    // is -1.
    c.X = std::clamp(c.X, 0, std::max(ColCount() - 1, 0));
    c.Y = std::clamp(c.Y, 0, std::max(RowCount() - 1, 0));
  };
  clampCoord(m_anchor);
  clampCoord(m_current);
}

void TGridGeometry::SetTopRow(int Value) {
  // With 10 rows and 1 fixed, 50 gives 9 and 0 gives 1; with no rows the value stays at the fixed
  // count.
  m_topRow = std::clamp(Value, m_fixedRows, std::max(m_fixedRows, RowCount() - 1));
}

void TGridGeometry::SetLeftCol(int Value) {
  m_leftCol = std::clamp(Value, m_fixedCols, std::max(m_fixedCols, ColCount() - 1));
}
