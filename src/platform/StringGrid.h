#pragma once
// The platform's string grid: a scrolling rectangle of cells, each holding a text and one object
// reference that belongs to whoever put it there (the grid never frees it), with per-line sizes
// (0 = hidden), fixed (non-scrolling) lines, a selection rectangle and a focused cell.
//
// The cell store is a plain class of its own (TCellStore) so that it can be used and tested
// without a window. Painting, mouse and keyboard handling are left to subclasses.
#include <QAbstractScrollArea>
#include <QString>
#include <functional>
#include <vector>

#include "platform/Classes.h"

class QLineEdit;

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

class TStringGrid : public QAbstractScrollArea {
  Q_OBJECT

 public:
  using TMovedEvent = std::function<void(QObject* Sender, int FromIndex, int ToIndex)>;
  using TNotifyEvent = std::function<void(QObject* Sender)>;
  using TSelectCellEvent = std::function<void(QObject* Sender, int ACol, int ARow, bool& CanSelect)>;

  explicit TStringGrid(QWidget* Parent = nullptr);
  ~TStringGrid() override;

  // Size. The counts stay above the fixed lines; shrinking below the fixed lines reduces them.
  int ColCount() const { return m_cells.ColCount(); }
  virtual void SetColCount(int Value);
  int RowCount() const { return m_cells.RowCount(); }
  virtual void SetRowCount(int Value);
  int FixedCols() const { return m_fixedCols; }
  virtual void SetFixedCols(int Value);
  int FixedRows() const { return m_fixedRows; }
  virtual void SetFixedRows(int Value);

  // Cells: texts and attached objects. Positions outside the grid read empty and ignore writes.
  QString Cells(int ACol, int ARow) const;
  void SetCells(int ACol, int ARow, const QString& Value);
  TPersistent* Objects(int ACol, int ARow) const;
  void SetObjects(int ACol, int ARow, TPersistent* Value);

  // Line sizes in pixels; 0 hides a line.
  int ColWidths(int ACol) const;
  void SetColWidths(int ACol, int Value);
  int RowHeights(int ARow) const;
  void SetRowHeights(int ARow, int Value);
  // Setting a default gives every line that size (hidden lines reappear).
  int DefaultColWidth() const { return m_defaultColWidth; }
  void SetDefaultColWidth(int Value);
  int DefaultRowHeight() const { return m_defaultRowHeight; }
  void SetDefaultRowHeight(int Value);
  int GridLineWidth() const { return m_gridLineWidth; }
  void SetGridLineWidth(int Value);

  // Selection and focus. The selection runs from the anchor to the focused cell.
  TGridRect Selection() const;
  void SetSelection(const TGridRect& Value);
  int Col() const { return m_current.X; }
  void SetCol(int Value);
  int Row() const { return m_current.Y; }
  void SetRow(int Value);
  // Moves the focus to a cell (refused when SelectCell says no); with MoveAnchor the selection
  // collapses onto it, otherwise it extends from the anchor.
  void FocusCell(int ACol, int ARow, bool MoveAnchor);

  // Scrolling: the first scrolling line shown, and how many scrolling lines fit fully.
  int TopRow() const { return m_topRow; }
  void SetTopRow(int Value);
  int LeftCol() const { return m_leftCol; }
  void SetLeftCol(int Value);
  int VisibleColCount() const;
  int VisibleRowCount() const;

  // Geometry in viewport pixels; an empty rectangle for a cell not on screen.
  QRect CellRect(int ACol, int ARow) const;

  // In-place editing: the editor exists once a subclass creates it.
  QLineEdit* InplaceEditor() const { return m_inplaceEdit; }
  bool EditorMode() const;
  virtual void HideEditor();

  // Repainting.
  void InvalidateCell(int ACol, int ARow);
  void InvalidateCol(int ACol);
  void InvalidateRow(int ARow);
  void InvalidateGrid();

  // Moving one line as the user does it: the line travels with its cells and size, then
  // ColumnMoved / RowMoved run.
  void MoveColumn(int FromIndex, int ToIndex);
  void MoveRow(int FromIndex, int ToIndex);

  TMovedEvent OnColumnMoved;
  TMovedEvent OnRowMoved;
  TNotifyEvent OnTopLeftChanged;
  TSelectCellEvent OnSelectCell;

 protected:
  virtual void ColumnMoved(int FromIndex, int ToIndex);
  virtual void RowMoved(int FromIndex, int ToIndex);
  virtual bool SelectCell(int ACol, int ARow);
  virtual void TopLeftChanged();
  // After ColCount or RowCount changed.
  virtual void SizeChanged(int OldColCount, int OldRowCount);

  // Block moves of whole lines (cells and sizes) without any notification, for subclasses that
  // rearrange lines as part of a larger operation.
  void MoveRowBlock(int From, int Count, int To);
  void MoveColBlock(int From, int Count, int To);
  void PermuteRowBlock(int From, const std::vector<int>& Order);
  void PermuteColBlock(int From, const std::vector<int>& Order);

  TCellStore& CellStore() { return m_cells; }
  const TCellStore& CellStore() const { return m_cells; }
  void SetInplaceEditor(QLineEdit* Editor) { m_inplaceEdit = Editor; }

  void scrollContentsBy(int dx, int dy) override;
  void resizeEvent(QResizeEvent* event) override;
  void UpdateScrollBars();

 private:
  void ChangeSize(int NewColCount, int NewRowCount);
  void ClampSelection();
  int ColX(int ACol) const;
  int RowY(int ARow) const;

  TCellStore m_cells;
  std::vector<int> m_colWidths;
  std::vector<int> m_rowHeights;
  int m_fixedCols = 1;
  int m_fixedRows = 1;
  int m_defaultColWidth = 64;
  int m_defaultRowHeight = 24;
  int m_gridLineWidth = 1;
  TGridCoord m_anchor{1, 1};
  TGridCoord m_current{1, 1};
  int m_topRow = 1;
  int m_leftCol = 1;
  bool m_updatingScrollBars = false;
  QLineEdit* m_inplaceEdit = nullptr;
};
