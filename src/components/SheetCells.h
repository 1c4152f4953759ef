#pragma once
// Middle of the sheet's three headless units: the cell store only (SheetCore gives it its types
// and rules, SheetModel adds everything else a sheet is). The cells in compact form. Data cells (columns and rows from 1 on)
// hold their value inline with its kind; a text cell keeps its text in the store's text pool, whose
// texts lie side by side in one block, a byte a character (Windows-1252), or two for a text the
// code page cannot hold. Row 0 holds the variable names with each column's attributes (TColCell);
// column 0 the case headers, whose texts are in the pool as well. The text a number, date-time or time cell shows is not stored: it
// is made from the value and the column's formats when asked for, by the same functions that
// format a stored cell (CellDisplayText), so changing a column's format changes what its cells
// show at once.
//
// All data cells live in one block, a row's cells side by side; rows refer to their place in it,
// so a permutation of many cases moves no cell, and a sheet costs one allocation, not one per
// row. A place is as wide as the sheet until columns are added: it then gets room to spare (by
// GrownRoom, as every growing store here), so that columns added one at a time widen the places
// only now and then, within the block's own pages, as rows added grow it. The store serves a
// string grid through TGridCells: Text is the display text, Object a name cell's TColCell.
//
// Typed operations take (column, row) and check the position: they do nothing, or return ckNone,
// 0 or an empty text, for a cell that is not a data cell. Const operations change nothing, not even
// a cache: several threads may read one store at once.
#include <QString>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "components/SheetCore.h"
#include "components/TextPool.h"
#include "platform/CellStore.h"

// One data cell: 16 bytes.
struct TSheetCell {
  double Value = 0;       // a number, date-time or time
  uint32_t TextSlot = 0;  // a text cell's text: its pool slot + 1; 0 for no text
  TCellKind Kind = ckText;
};

// The block the data cells live in. It is taken zero-filled from the system, and an all-zero cell
// is an empty text cell: a new sheet costs no pass that writes its empty cells, and the threads
// that load the cells are the first to touch their pages. It only grows or is zeroed whole, so the
// room beyond its size is always zero.
class TCellBlock {
 public:
  TCellBlock() = default;
  // Size empty cells.
  explicit TCellBlock(size_t Size);
  ~TCellBlock();
  TCellBlock(const TCellBlock&) = delete;
  TCellBlock& operator=(const TCellBlock&) = delete;
  void swap(TCellBlock& Other) noexcept;

  TSheetCell* data() { return m_data; }
  const TSheetCell* data() const { return m_data; }
  size_t size() const { return m_size; }
  // At least Size cells, the new ones empty; when the room runs out it grows by GrownRoom, so
  // that rows added one at a time do not copy the block each time.
  void Grow(size_t Size);
  // Its places of OldStride cells become places of NewStride (more), in the same order, each
  // keeping its cells at its start and empty beyond them. The block keeps its pages and moves
  // the places within them: columns added one at a time do not make the sheet's pages anew.
  void Widen(size_t OldStride, size_t NewStride);
  // Every cell empty, the size kept.
  void Clear();

 private:
  // Room for Capacity cells (more than now), the new ones empty.
  void Reserve(size_t Capacity);
  TSheetCell* m_data = nullptr;
  size_t m_size = 0;
  size_t m_capacity = 0;
};

class TSheetCells final : public TGridCells {
 public:
  // Created with the grid's default formats: ffFixed, 15, 3, "c", "tt", caAuto.
  TSheetCells();
  ~TSheetCells() override;
  TSheetCells(const TSheetCells&) = delete;
  TSheetCells& operator=(const TSheetCells&) = delete;

  // The formats a column's attributes start with, in TColCell's constructor order; a change
  // reaches only columns whose attributes do not exist yet.
  void SetDefaultFormats(const QString& ADateTimeFormat, const TNumFormat& ANumFormat, const QString& ATimeFormat,
                         TCCHAlignment AHAlignment);
  const TColCell& DefaultFormats() const { return m_defaults; }

  // ---- what a grid sees (unchecked: callers check with Contains) ----

  // New cells are empty text cells, new columns have no attributes yet.
  void Resize(int Cols, int Rows) override;
  // A data cell's display text; a name or case header as stored.
  QString Text(int ACol, int ARow) const override;
  // A data cell becomes a text cell holding Value as it is (no parsing).
  void SetText(int ACol, int ARow, const QString& Value) override;
  // A name cell's attributes (null until created); no other cell carries an object.
  TPersistent* Object(int ACol, int ARow) const override;
  // On a name cell a TColCell is copied into the column's own attributes (the store keeps no
  // pointer to Value) and null drops them; ignored elsewhere.
  void SetObject(int ACol, int ARow, TPersistent* Value) override;
  // Row 0 and column 0 stay in place: a move or permutation that includes them is refused.
  // Names and attributes travel with their columns, case headers with their rows.
  bool MoveRows(int From, int Count, int To) override;
  bool MoveCols(int From, int Count, int To) override;
  // Many cases are gathered on threads.
  bool PermuteRows(int From, const std::vector<int>& Order) override;
  bool PermuteCols(int From, const std::vector<int>& Order) override;

  // The case headers of rows From to To that are not empty, with their rows, in row order.
  std::vector<std::pair<int, QString>> CaseHeaders(int From, int To) const;

  // ---- data cells ----

  bool IsDataCell(int ACol, int ARow) const {
    return ACol >= 1 && ARow >= 1 && ACol < ColCount() && ARow < RowCount();
  }
  // ckNone for any other position.
  TCellKind Kind(int ACol, int ARow) const;
  // The value of a number, date-time or time cell; 0 for a text cell.
  double Value(int ACol, int ARow) const;
  // What the cell shows (as Text).
  QString DisplayText(int ACol, int ARow) const;
  // The full-precision text that leaves the sheet (saving, copying, editing): CellValueText.
  QString ValueText(int ACol, int ARow) const;
  // The same text appended to Line, as saving and copying build their lines.
  void AppendValueText(QString& Line, int ACol, int ARow) const;

  // Parses Text as a typed or loaded text (ParseCellText) and stores the value, or the text
  // when it is none; the kind stored.
  TCellKind StoreCellText(int ACol, int ARow, const QString& Text);
  // Makes the cell a number, date-time or time cell holding Value, creating the column's
  // attributes when missing; false, nothing changed, for ckText, a non-finite number or a
  // date-time out of range.
  bool StoreValue(int ACol, int ARow, TCellKind AKind, double AValue);
  // Makes an empty text cell a number cell holding a finite Value, without creating the
  // column's attributes (the caller creates them before the sheet is shown); false, nothing
  // changed, for any other cell or value. Touches nothing but the cell, so loads can fill
  // different rows side by side.
  bool PutFreshNumber(int ACol, int ARow, double AValue);
  // The same for a date-time or time as well (StoreValue's checks).
  bool PutFreshValue(int ACol, int ARow, TCellKind AKind, double AValue);
  // A load's texts stored side by side: ReserveFreshTexts takes Count slots and Bytes bytes in
  // the pool at once (TTextPool::Extend), and PutFreshText stores a text that is not empty in an
  // empty data cell or case header (column 0) at the run's next place, touching nothing but that
  // cell and the run; each slot reserved gets a text. Not counted as changes, as PutFreshNumber.
  TTextPool::TRun ReserveFreshTexts(size_t Count, size_t Bytes) { return m_texts.Extend(Count, Bytes); }
  void PutFreshText(int ACol, int ARow, QStringView AText, TTextPool::TRun& Run);
  // Room in the text pool for More texts beyond those it holds, of Chars characters in all, so
  // that a load that knows them fills it without growing it step by step.
  void ReserveTexts(size_t More, size_t Chars) { m_texts.Reserve(More, Chars); }
  // The end of what ReserveTexts was for: the room left goes back when it is most of the pool.
  void ReleaseTextRoom() noexcept { m_texts.EndReserve(); }
  // Room for Count texts to be emptied without taking memory.
  void ReserveDrops(size_t Count) { m_texts.ReserveDrops(Count); }
  // The pool itself: its texts copied by slot, its size and its soundness read.
  const TTextPool& Texts() const { return m_texts; }
  // A text cell holding Text as it is.
  void StoreText(int ACol, int ARow, const QString& AText);
  // A text cell's or case header's slot in the pool (Texts); 0 for no text and any other cell.
  uint32_t TextSlot(int ACol, int ARow) const;
  // SetText (on a data cell or case header) with the text From holds in Slot, its bytes copied.
  void SetPoolText(int ACol, int ARow, const TTextPool& From, uint32_t Slot);
  // Whether a text cell or case header holds AText, without making a string of it.
  bool HoldsText(int ACol, int ARow, QStringView AText) const;
  // An empty text cell.
  void ClearCell(int ACol, int ARow);
  // Every cell empty and every column's attributes dropped; the size stays.
  void Clear();
  // Trades every cell, name, case header and attribute, and the size, with Other; each store keeps
  // its default formats.
  void SwapCells(TSheetCells& Other) noexcept;

  // A count of the changes made to the cells, names, case headers, attributes and size (not by
  // PutFreshNumber), and those the sheet notes: equal counts, no change in between. A change
  // undone whole may set it back.
  quint64 Changes() const { return m_changes; }
  void SetChanges(quint64 Count) { m_changes = Count; }
  // A change made through the attributes ColCell gives, or one the sheet keeps outside the cells
  // (a hidden line, its undo).
  void NoteChange() { ++m_changes; }

  // ---- columns ----

  // The column's attributes, created from the default formats when missing; null for column 0
  // and positions outside.
  TColCell* ColCell(int ACol);
  // The attributes when they exist, else null.
  const TColCell* FindColCell(int ACol) const;
  // The formats a data column's cells are shown with: its attributes or the defaults.
  const TColCell& FormatsOf(int ACol) const;

 private:
  // Eight bytes: case headers are few, so theirs are pool texts as text cells' are, and a sort
  // of many cases moves little more than the rows' places.
  struct TRow {
    uint32_t Place = 0;       // where its cells (columns 1 .. ColCount - 1) start in m_cells, in rows
    uint32_t HeaderSlot = 0;  // column 0: its text's pool slot + 1; 0 for none
  };

  size_t Width() const { return ColCount() > 0 ? size_t(ColCount() - 1) : 0; }
  TSheetCell* RowCells(int ARow) { return m_cells.data() + size_t(m_rows[ARow].Place) * m_stride; }
  const TSheetCell* RowCells(int ARow) const { return m_cells.data() + size_t(m_rows[ARow].Place) * m_stride; }
  TSheetCell& CellAt(int ACol, int ARow) { return RowCells(ARow)[ACol - 1]; }
  const TSheetCell& CellAt(int ACol, int ARow) const { return RowCells(ARow)[ACol - 1]; }
  // Lays the rows out anew in row order, Stride cells a place, no place left unused, in Cells
  // (Rows x Stride, empty), which the old block is traded for.
  void Relayout(int Cols, int Rows, size_t Stride, TCellBlock& Cells);
  void DropTexts(TSheetCell* Cells, size_t From, size_t To);

  std::vector<TRow> m_rows;                           // every row has a place, row 0 too
  TCellBlock m_cells;                                 // the places, m_stride cells each
  // Cells a place holds: Width() and room for columns added later, always empty beyond Width().
  size_t m_stride = 0;
  std::vector<uint32_t> m_freePlaces;                 // places of rows cut off
  std::vector<QString> m_names;                       // row 0; [0] unused (the corner is m_rows[0])
  std::vector<std::unique_ptr<TColCell>> m_attrs;     // per column; [0] always null
  TTextPool m_texts;                                  // text cells and case headers
  TColCell m_defaults;
  quint64 m_changes = 0;
};
