#include "platform/StringGrid.h"

#include <QLineEdit>
#include <QScrollBar>
#include <algorithm>

// ---- TCellStore ----

void TCellStore::Resize(int Cols, int Rows) {
  Cols = std::max(Cols, 0);
  Rows = std::max(Rows, 0);
  if (Cols != m_cols)
    for (auto& row : m_rows) row.resize(Cols);
  m_cols = Cols;
  const int old = RowCount();
  m_rows.resize(Rows);
  for (int r = old; r < Rows; ++r) m_rows[r].resize(Cols);
}

namespace {
template <class V>
bool MoveBlock(V& v, int from, int count, int to) {
  const int n = static_cast<int>(v.size());
  if (count <= 0 || from < 0 || to < 0 || from + count > n || to + count > n || from == to) return false;
  if (to < from)
    std::rotate(v.begin() + to, v.begin() + from, v.begin() + from + count);
  else
    std::rotate(v.begin() + from, v.begin() + from + count, v.begin() + to + count);
  return true;
}
}  // namespace

void TCellStore::MoveRows(int From, int Count, int To) { MoveBlock(m_rows, From, Count, To); }

void TCellStore::MoveCols(int From, int Count, int To) {
  if (Count <= 0 || From < 0 || To < 0 || From + Count > m_cols || To + Count > m_cols || From == To)
    return;
  for (auto& row : m_rows) MoveBlock(row, From, Count, To);
}

namespace {
template <class V>
bool Permute(V& v, int from, const std::vector<int>& order) {
  const int n = static_cast<int>(order.size());
  if (from < 0 || from + n > static_cast<int>(v.size())) return false;
  std::vector<bool> seen(n);
  for (int o : order) {
    if (o < from || o >= from + n || seen[o - from]) return false;
    seen[o - from] = true;
  }
  V moved;
  moved.reserve(n);
  for (int o : order) moved.push_back(std::move(v[o]));
  std::move(moved.begin(), moved.end(), v.begin() + from);
  return true;
}
}  // namespace

void TCellStore::PermuteRows(int From, const std::vector<int>& Order) { Permute(m_rows, From, Order); }

void TCellStore::PermuteCols(int From, const std::vector<int>& Order) {
  if (From < 0 || From + static_cast<int>(Order.size()) > m_cols) return;
  for (auto& row : m_rows)
    if (!Permute(row, From, Order)) return;
}

// ---- TStringGrid ----

TStringGrid::TStringGrid(QWidget* Parent) : QAbstractScrollArea(Parent) {
  ChangeSize(5, 5);
}

TStringGrid::~TStringGrid() = default;

void TStringGrid::SetColCount(int Value) {
  Value = std::max(Value, 1);
  if (Value == ColCount()) return;
  if (Value <= m_fixedCols) m_fixedCols = Value - 1;
  ChangeSize(Value, RowCount());
}

void TStringGrid::SetRowCount(int Value) {
  Value = std::max(Value, 1);
  if (Value == RowCount()) return;
  if (Value <= m_fixedRows) m_fixedRows = Value - 1;
  ChangeSize(ColCount(), Value);
}

void TStringGrid::ChangeSize(int NewColCount, int NewRowCount) {
  const int oldCols = ColCount(), oldRows = RowCount();
  m_cells.Resize(NewColCount, NewRowCount);
  m_colWidths.resize(NewColCount, m_defaultColWidth);
  m_rowHeights.resize(NewRowCount, m_defaultRowHeight);
  ClampSelection();
  m_topRow = std::clamp(m_topRow, m_fixedRows, std::max(m_fixedRows, RowCount() - 1));
  m_leftCol = std::clamp(m_leftCol, m_fixedCols, std::max(m_fixedCols, ColCount() - 1));
  UpdateScrollBars();
  viewport()->update();
  if (oldCols != NewColCount || oldRows != NewRowCount) SizeChanged(oldCols, oldRows);
}

void TStringGrid::ClampSelection() {
  auto clampCoord = [&](TGridCoord& c) {
    c.X = std::clamp(c.X, 0, ColCount() - 1);
    c.Y = std::clamp(c.Y, 0, RowCount() - 1);
  };
  clampCoord(m_anchor);
  clampCoord(m_current);
}

void TStringGrid::SetFixedCols(int Value) {
  if (Value < 0 || Value >= ColCount() || Value == m_fixedCols) return;
  m_fixedCols = Value;
  m_leftCol = std::clamp(m_leftCol, m_fixedCols, std::max(m_fixedCols, ColCount() - 1));
  UpdateScrollBars();
  viewport()->update();
}

void TStringGrid::SetFixedRows(int Value) {
  if (Value < 0 || Value >= RowCount() || Value == m_fixedRows) return;
  m_fixedRows = Value;
  m_topRow = std::clamp(m_topRow, m_fixedRows, std::max(m_fixedRows, RowCount() - 1));
  UpdateScrollBars();
  viewport()->update();
}

QString TStringGrid::Cells(int ACol, int ARow) const {
  return m_cells.Contains(ACol, ARow) ? m_cells.At(ACol, ARow).Text : QString();
}

void TStringGrid::SetCells(int ACol, int ARow, const QString& Value) {
  if (!m_cells.Contains(ACol, ARow)) return;
  m_cells.At(ACol, ARow).Text = Value;
  InvalidateCell(ACol, ARow);
}

TPersistent* TStringGrid::Objects(int ACol, int ARow) const {
  return m_cells.Contains(ACol, ARow) ? m_cells.At(ACol, ARow).Object : nullptr;
}

void TStringGrid::SetObjects(int ACol, int ARow, TPersistent* Value) {
  if (m_cells.Contains(ACol, ARow)) m_cells.At(ACol, ARow).Object = Value;
}

int TStringGrid::ColWidths(int ACol) const {
  return ACol >= 0 && ACol < ColCount() ? m_colWidths[ACol] : 0;
}

void TStringGrid::SetColWidths(int ACol, int Value) {
  if (ACol < 0 || ACol >= ColCount()) return;
  Value = std::max(Value, 0);
  if (m_colWidths[ACol] == Value) return;
  m_colWidths[ACol] = Value;
  UpdateScrollBars();
  viewport()->update();
}

int TStringGrid::RowHeights(int ARow) const {
  return ARow >= 0 && ARow < RowCount() ? m_rowHeights[ARow] : 0;
}

void TStringGrid::SetRowHeights(int ARow, int Value) {
  if (ARow < 0 || ARow >= RowCount()) return;
  Value = std::max(Value, 0);
  if (m_rowHeights[ARow] == Value) return;
  m_rowHeights[ARow] = Value;
  UpdateScrollBars();
  viewport()->update();
}

void TStringGrid::SetDefaultColWidth(int Value) {
  m_defaultColWidth = std::max(Value, 0);
  std::fill(m_colWidths.begin(), m_colWidths.end(), m_defaultColWidth);
  UpdateScrollBars();
  viewport()->update();
}

void TStringGrid::SetDefaultRowHeight(int Value) {
  m_defaultRowHeight = std::max(Value, 0);
  std::fill(m_rowHeights.begin(), m_rowHeights.end(), m_defaultRowHeight);
  UpdateScrollBars();
  viewport()->update();
}

void TStringGrid::SetGridLineWidth(int Value) {
  m_gridLineWidth = std::max(Value, 0);
  viewport()->update();
}

TGridRect TStringGrid::Selection() const {
  return TGridRect{std::min(m_anchor.X, m_current.X), std::min(m_anchor.Y, m_current.Y),
                   std::max(m_anchor.X, m_current.X), std::max(m_anchor.Y, m_current.Y)};
}

void TStringGrid::SetSelection(const TGridRect& Value) {
  m_anchor = TGridCoord{Value.Left, Value.Top};
  m_current = TGridCoord{Value.Right, Value.Bottom};
  ClampSelection();
  viewport()->update();
}

void TStringGrid::SetCol(int Value) { FocusCell(Value, Row(), true); }
void TStringGrid::SetRow(int Value) { FocusCell(Col(), Value, true); }

void TStringGrid::FocusCell(int ACol, int ARow, bool MoveAnchor) {
  if (!m_cells.Contains(ACol, ARow) || !SelectCell(ACol, ARow)) return;
  m_current = TGridCoord{ACol, ARow};
  if (MoveAnchor) m_anchor = m_current;
  viewport()->update();
}

bool TStringGrid::SelectCell(int ACol, int ARow) {
  bool can = true;
  if (OnSelectCell) OnSelectCell(this, ACol, ARow, can);
  return can;
}

void TStringGrid::SetTopRow(int Value) {
  Value = std::clamp(Value, m_fixedRows, std::max(m_fixedRows, RowCount() - 1));
  if (Value == m_topRow) return;
  m_topRow = Value;
  UpdateScrollBars();
  viewport()->update();
  TopLeftChanged();
}

void TStringGrid::SetLeftCol(int Value) {
  Value = std::clamp(Value, m_fixedCols, std::max(m_fixedCols, ColCount() - 1));
  if (Value == m_leftCol) return;
  m_leftCol = Value;
  UpdateScrollBars();
  viewport()->update();
  TopLeftChanged();
}

void TStringGrid::TopLeftChanged() {
  if (OnTopLeftChanged) OnTopLeftChanged(this);
}

void TStringGrid::SizeChanged(int, int) {}

int TStringGrid::VisibleColCount() const {
  int x = 0;
  for (int c = 0; c < m_fixedCols; ++c) x += m_colWidths[c] + m_gridLineWidth;
  const int w = viewport()->width();
  int n = 0;
  for (int c = m_leftCol; c < ColCount(); ++c) {
    x += m_colWidths[c] + m_gridLineWidth;
    if (x > w) break;
    ++n;
  }
  return n;
}

int TStringGrid::VisibleRowCount() const {
  int y = 0;
  for (int r = 0; r < m_fixedRows; ++r) y += m_rowHeights[r] + m_gridLineWidth;
  const int h = viewport()->height();
  int n = 0;
  for (int r = m_topRow; r < RowCount(); ++r) {
    y += m_rowHeights[r] + m_gridLineWidth;
    if (y > h) break;
    ++n;
  }
  return n;
}

int TStringGrid::ColX(int ACol) const {
  int x = 0;
  if (ACol < m_fixedCols) {
    for (int c = 0; c < ACol; ++c) x += m_colWidths[c] + m_gridLineWidth;
    return x;
  }
  if (ACol < m_leftCol) return -1;
  for (int c = 0; c < m_fixedCols; ++c) x += m_colWidths[c] + m_gridLineWidth;
  const int w = viewport()->width();
  for (int c = m_leftCol; c < ACol; ++c) {
    x += m_colWidths[c] + m_gridLineWidth;
    if (x >= w) return -1;
  }
  return x;
}

int TStringGrid::RowY(int ARow) const {
  int y = 0;
  if (ARow < m_fixedRows) {
    for (int r = 0; r < ARow; ++r) y += m_rowHeights[r] + m_gridLineWidth;
    return y;
  }
  if (ARow < m_topRow) return -1;
  for (int r = 0; r < m_fixedRows; ++r) y += m_rowHeights[r] + m_gridLineWidth;
  const int h = viewport()->height();
  for (int r = m_topRow; r < ARow; ++r) {
    y += m_rowHeights[r] + m_gridLineWidth;
    if (y >= h) return -1;
  }
  return y;
}

QRect TStringGrid::CellRect(int ACol, int ARow) const {
  if (!m_cells.Contains(ACol, ARow)) return QRect();
  const int x = ColX(ACol), y = RowY(ARow);
  if (x < 0 || y < 0 || m_colWidths[ACol] == 0 || m_rowHeights[ARow] == 0) return QRect();
  return QRect(x, y, m_colWidths[ACol], m_rowHeights[ARow]);
}

bool TStringGrid::EditorMode() const { return m_inplaceEdit && m_inplaceEdit->isVisible(); }

void TStringGrid::HideEditor() {
  if (m_inplaceEdit) m_inplaceEdit->hide();
}

void TStringGrid::InvalidateCell(int ACol, int ARow) {
  if (!isVisible()) return;
  const QRect r = CellRect(ACol, ARow);
  if (!r.isEmpty()) viewport()->update(r.adjusted(0, 0, m_gridLineWidth, m_gridLineWidth));
}

void TStringGrid::InvalidateCol(int ACol) {
  if (!isVisible() || ACol < 0 || ACol >= ColCount()) return;
  const int x = ColX(ACol);
  if (x >= 0) viewport()->update(QRect(x, 0, m_colWidths[ACol] + m_gridLineWidth, viewport()->height()));
}

void TStringGrid::InvalidateRow(int ARow) {
  if (!isVisible() || ARow < 0 || ARow >= RowCount()) return;
  const int y = RowY(ARow);
  if (y >= 0) viewport()->update(QRect(0, y, viewport()->width(), m_rowHeights[ARow] + m_gridLineWidth));
}

void TStringGrid::InvalidateGrid() { viewport()->update(); }

void TStringGrid::MoveColumn(int FromIndex, int ToIndex) {
  if (FromIndex == ToIndex || FromIndex < 0 || ToIndex < 0 || FromIndex >= ColCount() || ToIndex >= ColCount())
    return;
  MoveColBlock(FromIndex, 1, ToIndex);
  ColumnMoved(FromIndex, ToIndex);
}

void TStringGrid::MoveRow(int FromIndex, int ToIndex) {
  if (FromIndex == ToIndex || FromIndex < 0 || ToIndex < 0 || FromIndex >= RowCount() || ToIndex >= RowCount())
    return;
  MoveRowBlock(FromIndex, 1, ToIndex);
  RowMoved(FromIndex, ToIndex);
}

void TStringGrid::ColumnMoved(int FromIndex, int ToIndex) {
  if (OnColumnMoved) OnColumnMoved(this, FromIndex, ToIndex);
}

void TStringGrid::RowMoved(int FromIndex, int ToIndex) {
  if (OnRowMoved) OnRowMoved(this, FromIndex, ToIndex);
}

void TStringGrid::MoveRowBlock(int From, int Count, int To) {
  if (!MoveBlock(m_rowHeights, From, Count, To)) return;
  m_cells.MoveRows(From, Count, To);
  viewport()->update();
}

void TStringGrid::MoveColBlock(int From, int Count, int To) {
  if (!MoveBlock(m_colWidths, From, Count, To)) return;
  m_cells.MoveCols(From, Count, To);
  viewport()->update();
}

void TStringGrid::PermuteRowBlock(int From, const std::vector<int>& Order) {
  if (!Permute(m_rowHeights, From, Order)) return;
  m_cells.PermuteRows(From, Order);
  viewport()->update();
}

void TStringGrid::PermuteColBlock(int From, const std::vector<int>& Order) {
  if (!Permute(m_colWidths, From, Order)) return;
  m_cells.PermuteCols(From, Order);
  viewport()->update();
}

void TStringGrid::UpdateScrollBars() {
  m_updatingScrollBars = true;
  verticalScrollBar()->setRange(m_fixedRows, std::max(m_fixedRows, RowCount() - 1));
  verticalScrollBar()->setValue(m_topRow);
  horizontalScrollBar()->setRange(m_fixedCols, std::max(m_fixedCols, ColCount() - 1));
  horizontalScrollBar()->setValue(m_leftCol);
  m_updatingScrollBars = false;
}

void TStringGrid::scrollContentsBy(int, int) {
  if (m_updatingScrollBars) return;
  SetTopRow(verticalScrollBar()->value());
  SetLeftCol(horizontalScrollBar()->value());
}

void TStringGrid::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}
