#pragma once
// Top of the sheet's three headless units: the whole sheet a grid shows (over SheetCells' store and
// SheetCore's rules). The data sheet's state and logic: cells and their values, column attributes,
// tags and hidden lines, the shapes a selection may take, structure changes with their undo, the
// clip buffer, the row sort and find/replace (the buffers and the clipboard's commands in
// SheetClipboard.cpp, find and replace in SheetSearch.cpp, the row sort in SheetSort.cpp). The text
// layouts of whole sheets are SheetCodec's, over the bulk access below. It works on whatever grid shows it through ISheetGrid;
// TPlainSheetGrid is a grid with no window, for tests and batch work.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "components/SheetCells.h"
#include "components/SheetCore.h"
#include "components/SortedList.h"
#include "platform/CellStore.h"
#include "platform/GridGeometry.h"
#include "platform/TextCodec.h"

// What the sheet needs of the grid that shows it. Setters here are the grid's own, without the
// sheet's rules (those live in TSheetModel).
class ISheetGrid {
 public:
  virtual ~ISheetGrid() = default;

  // The store the grid reads its cells through now.
  virtual TGridCells& GridCells() = 0;
  // Makes the grid show Store (null: a store of its own again), taking its size.
  virtual void InstallCells(TGridCells* Store) = 0;
  virtual void SetColCount(int Value) = 0;
  virtual void SetRowCount(int Value) = 0;
  virtual int FixedCols() const = 0;
  virtual int FixedRows() const = 0;
  virtual void SetFixedCols(int Value) = 0;
  virtual void SetFixedRows(int Value) = 0;

  // Line sizes; 0 is a hidden line.
  virtual int ColWidths(int ACol) const = 0;
  virtual void SetColWidths(int ACol, int Value) = 0;
  virtual int RowHeights(int ARow) const = 0;
  virtual void SetRowHeights(int ARow, int Value) = 0;
  virtual int DefaultColWidth() const = 0;
  virtual int DefaultRowHeight() const = 0;
  // A new sheet: every line back to its default size (nothing hidden).
  virtual void ResetLineSizes() = 0;

  virtual TGridRect Selection() const = 0;
  virtual void SetSelection(const TGridRect& Rect) = 0;
  virtual int TopRow() const = 0;
  virtual int LeftCol() const = 0;
  virtual void SetTopRow(int Value) = 0;
  virtual void SetLeftCol(int Value) = 0;
  virtual void MakeVisible(int ACol, int ARow) = 0;

  // Whole lines with their cells and sizes, without notification.
  virtual void MoveRowBlock(int From, int Count, int To) = 0;
  virtual void MoveColBlock(int From, int Count, int To) = 0;
  virtual void PermuteRowBlock(int From, const std::vector<int>& Order) = 0;
  virtual void PermuteColBlock(int From, const std::vector<int>& Order) = 0;

  // An open cell edit: stored where it was typed, or dropped.
  virtual bool EditorMode() const = 0;
  virtual void CommitEdit() = 0;
  virtual void DiscardEdit() = 0;

  virtual void InvalidateCell(int ACol, int ARow) = 0;
  virtual void InvalidateCol(int ACol) = 0;
  virtual void InvalidateRow(int ARow) = 0;
  virtual void InvalidateGrid() = 0;
  // Shows the sheet as it is now, in the middle of a long operation.
  virtual void ShowNow() = 0;

  virtual void SheetSizeChanged(int OldColCount, int OldRowCount, TSizeChangeType ChangeType) = 0;
  virtual void ColRowTagsChanged(int OldTaggedColCount, int OldTaggedRowCount, bool SheetSizeChanged) = 0;
  // Whether someone confirms each replacement, and the question for the match at the selection.
  virtual bool HasReplaceConfirm() const = 0;
  virtual void ConfirmReplace(const QString& SearchStr, bool& Replace, bool& CancelSearch, bool& YesToAll) = 0;
};

// The last undoable change: a copy of the cells it touched, as plain data.
class TUndoItem {
 public:
  TUndoItem(const TGridRect& ARect, TUndoKind AKind) : Rect(ARect), Kind(AKind) {}
  ~TUndoItem() {
    if (Buffer) Buffer->Clear();
  }

  std::unique_ptr<TBufferStringGrid> Buffer;
  TGridRect Rect;
  TUndoKind Kind;
  // A sort, or a cut that first gathered the visible lines of its selection: the rows (columns)
  // it put at Rect.Top (Rect.Left), +1, ... given by their earlier indexes; the order holds only
  // while the sheet has OrderLineCount rows (columns).
  std::vector<int> RowOrder;
  std::vector<int> ColOrder;
  int OrderLineCount = 0;
  // A row deletion: which of the deleted rows were hidden.
  std::vector<bool> HiddenRows;
  // A sort (with a RowOrder): the case headers of its rows that were not empty before it (tag
  // marks, mostly), by row, in place of a copy of the rows' cells.
  std::vector<std::pair<int, QString>> CaseHeaders;
};

class TSheetModel {
 public:
  // The model's cells take the grid's size and become the grid's store.
  explicit TSheetModel(ISheetGrid& AGrid);
  ~TSheetModel();
  TSheetModel(const TSheetModel&) = delete;
  TSheetModel& operator=(const TSheetModel&) = delete;

  int ColCount() const { return FCells.ColCount(); }
  int RowCount() const { return FCells.RowCount(); }
  // The cells as they are stored, for painting and measuring.
  const TSheetCells& SheetCells() const { return FCells; }
  // The grid that shows the sheet, for what the sheet does not keep itself (line sizes).
  ISheetGrid& Grid() { return FGrid; }
  const ISheetGrid& Grid() const { return FGrid; }
  int FixedCols() const { return FGrid.FixedCols(); }
  int FixedRows() const { return FGrid.FixedRows(); }
  // The text a cell shows (empty outside the sheet).
  QString Cells(int ACol, int ARow) const;

  // ---- cells, values and formats ----
  uint8_t GetCellPosKind(int ACol, int ARow) const;
  // A name cell's attributes; for a data cell a copy of its kind and value, valid until the next
  // call (writing to it changes nothing in the sheet).
  TPersistent* GetCellObject(int ACol, int ARow);
  TCellKind GetCellKind(int ACol, int ARow);
  void SetCell(int ACol, int ARow, const QString& Text);
  void StoreCellText(const QString& Text, int ACol, int ARow);
  // A number, date-time or time value with its display text.
  void StoreValue(int ACol, int ARow, TCellKind Kind, double Value);
  // The value of a cell of that kind; false for any other cell.
  bool GetValue(int ACol, int ARow, TCellKind Kind, double& Value);
  // Stores the value unless the cell holds it already; a change marks the sheet unsaved.
  void PutValue(int ACol, int ARow, TCellKind Kind, double Value);
  void StoreNumber(int ACol, int ARow, double Value) { StoreValue(ACol, ARow, ckNumber, Value); }
  void StoreDateTime(int ACol, int ARow, double Value) { StoreValue(ACol, ARow, ckDateTime, Value); }
  void StoreTime(int ACol, int ARow, double Value) { StoreValue(ACol, ARow, ckTime, Value); }
  bool GetNumber(int ACol, int ARow, double& Value) { return GetValue(ACol, ARow, ckNumber, Value); }
  void PutNumber(int ACol, int ARow, double Value) { PutValue(ACol, ARow, ckNumber, Value); }
  bool GetDateTime(int ACol, int ARow, double& Value) { return GetValue(ACol, ARow, ckDateTime, Value); }
  void PutDateTime(int ACol, int ARow, double Value) { PutValue(ACol, ARow, ckDateTime, Value); }
  bool GetTime(int ACol, int ARow, double& Value) { return GetValue(ACol, ARow, ckTime, Value); }
  void PutTime(int ACol, int ARow, double Value) { PutValue(ACol, ARow, ckTime, Value); }
  QString GetValueText(int ACol, int ARow);

  QString GetColName(int ACol);
  void SetColName(int ACol, const QString& Name);
  TCCHAlignment GetColHAlignment(int ACol);
  void SetColHAlignment(int ACol, TCCHAlignment Value);
  TNumFormat GetColNumberFormat(int ACol);
  void SetColNumberFormat(int ACol, TNumFormat Value);
  QString GetColDateTimeFormat(int ACol);
  void SetColDateTimeFormat(int ACol, const QString& Value);
  QString GetColTimeFormat(int ACol);
  void SetColTimeFormat(int ACol, const QString& Value);

  TFloatFormat DefNumberFormat() const { return FDefNumberFormat; }
  void SetDefNumberFormat(TFloatFormat Value);
  TPrecision DefNumberPrecision() const { return FDefNumberPrecision; }
  void SetDefNumberPrecision(int Value);
  TDigits DefNumberDigits() const { return FDefNumberDigits; }
  void SetDefNumberDigits(int Value);
  QString DefDateTimeFormat() const { return FDefDateTimeFormat; }
  void SetDefDateTimeFormat(const QString& Value) {
    FDefDateTimeFormat = Value;
    SyncDefaults();
  }
  QString DefTimeFormat() const { return FDefTimeFormat; }
  void SetDefTimeFormat(const QString& Value) {
    FDefTimeFormat = Value;
    SyncDefaults();
  }
  TCCHAlignment DefHAlignment() const { return FDefHAlignment; }
  void SetDefHAlignment(TCCHAlignment Value) {
    FDefHAlignment = Value;
    SyncDefaults();
  }
  QString DefColNamePrefix() const { return FDefColNamePrefix; }
  void SetDefColNamePrefix(const QString& Value) { FDefColNamePrefix = Value; }

  // Whether the sheet is as it was last loaded, saved or made new; the window asks before
  // discarding a sheet that is not.
  bool IsSaved() const { return Saved; }
  void SetSaved(bool Value) { Saved = Value; }

  // ---- tags, hidden lines, selection ----
  TEditOptions EditOptions() const { return FEditOptions; }
  void SetEditOptions(TEditOptions Value) { FEditOptions = Value; }
  int TaggedRowCount() const { return FTaggedRowCount; }
  int TaggedColCount() const { return FTaggedColCount; }
  TSelStatus SelStatus() const { return FSelStatus; }
  void SetSelStatus(TSelStatus Value);

  bool IsRowTagged(int ARow) const;
  bool IsColTagged(int ACol) const;
  bool IsRowHidden(int ARow) const;
  bool IsColHidden(int ACol) const;
  void TagRow(int ARow);
  void UntagRow(int ARow);
  void ToggleRowTag(int ARow);
  void TagCol(int ACol);
  void UntagCol(int ACol);
  void TagRows(int FromRow, int ToRow, bool Tag);
  void TagCols(int FromCol, int ToCol, bool Tag);
  void ToggleRowTags(int FromRow, int ToRow);
  void SetColTags(const std::vector<bool>& Flags, int Mode, int Action);
  void SetRowTags(const std::vector<bool>& Flags, int Mode, int Action, bool ShowHide);
  int CountTaggedRows();
  int CountTaggedCols();
  void HideRows(int FromRow, int ToRow, bool Hide);
  void HideCols(int FromCol, int ToCol, bool Hide);
  void HideRow(int ARow);
  void ShowRow(int ARow);
  void HideCol(int ACol);
  void ShowCol(int ACol);

  // The selection of the grid that shows the sheet.
  TGridRect Selection() const { return FGrid.Selection(); }
  void SetSelection(const TGridRect& Rect);
  void UpdateSelStatus();
  bool NormalizeRect(TGridRect& Rect, int Mode) const;
  int GetTaggedCols(TDynIntegerArray& Cols);
  bool GetTaggedMatrix(TDynFloatMatrix& M, int FromRow, int ToRow, bool ByVariables);
  void LockPanes();
  void UnlockPanes();
  void SetFixedCols(int Value);
  void SetFixedRows(int Value);
  void SetColCount(int Value);
  void SetRowCount(int Value);

  // ---- structure, undo, buffers ----
  void NewSheet(int ACols, int ARows);
  void ClearSheet();
  void AddRows(int Count);
  void AddCols(int Count);
  void InsertRows(int Count, int AtRow, bool Notify);
  void InsertCols(int Count, int AtCol, bool Notify);
  void DeleteRows(int FromRow, int ToRow);
  void DeleteCols(int FromCol, int ToCol);
  void PasteInsertRows(int AtRow);
  void PasteInsertCols(int AtCol);
  void BufferSelection(TClipKind Kind);
  TClipKind ClipKind() const { return FClipKind; }
  void SaveUndo(TUndoKind Kind, const TGridRect& Rect);
  TUndoKind GetUndoKind() const;
  // The sheet's change stamp (cells, names, formats, size, hidden lines and its undo), compared
  // before and after a command: equal values, nothing changed in between.
  qint64 DocumentState() const;
  void Undo();
  void CommitOpenEdit();
  // A line the user moved by hand: the clip buffer no longer lines up and the undo is gone.
  void LineMoved(bool Rows);

  void ClearBufferGrid(TBufferStringGrid* Grid);
  void CopyCellsToBuffer(TBufferStringGrid* Buffer, const TGridRect& Rect);
  void CopyCellsFromBuffer(TBufferStringGrid* Buffer, const TGridRect& Rect);
  // Every reordering of rows calls this: a clip buffer of whole columns no longer lines up with
  // the cases and is emptied.
  void RowsReordered();

  // ---- find and replace, row sort ----
  TSortDirection SortDirection() const { return FSortDirection; }
  void SetSortDirection(TSortDirection Value) { FSortDirection = Value; }
  TSortKeyKind GetSortKeyKind(int ACol) const;
  void SortRows(int ACol, int FromRow, int ToRow);
  TSearchOptions SearchOptions() const { return FSearchOptions; }
  void SetSearchOptions(TSearchOptions Value) { FSearchOptions = Value; }
  QString SearchText() const { return FSearchText; }
  const TSearchRange& SearchRange() const { return FSearchRange; }
  void SetSearchRange(const TSearchRange& Range);
  bool FindReplace(const QString& SearchStr, const QString& ReplaceStr, int& Count);

  // ---- the save layout and clip lines ----
  TFileFormat SaveFormat() const { return FSaveFormat; }
  void SetSaveFormat(TFileFormat Value);
  void RangeToStrings(QStringList& List, TGridRect& Rect, TRangeTextOptions Options);
  // Tab lines written into Rect. With its undo it takes its memory (the undo's copy, the pool's room
  // for the texts it writes and for those it replaces) before it changes a cell: short of memory it
  // throws std::bad_alloc with the sheet and the last undo as they were.
  TPasteResult PasteStrings(const QStringList& List, TGridRect& Rect, bool WithUndo);
  // The text a copy of the selection puts on the clipboard, each line followed by CR LF; whole
  // lines also go to the clip buffer.
  QString CopySelection();
  // As CopySelection, then the selection is cleared (cells) or deleted (whole lines).
  QString CutSelection();
  // Pastes clipboard lines into the selection; Rect receives the area written.
  TPasteResult PasteSelection(const QStringList& Lines, TGridRect& Rect);
  void ClearSelection();
  int CountFields(const QString& Line, QChar Separator) const;

  // ---- bulk access, for the codec that reads and writes whole sheets ----
  // A new sheet made beside this one with its settings by Make (which starts with NewSheet and
  // fills it); only once Make returns is it taken as this sheet, with NewSheet's events, and the
  // tags counted. Whatever Make throws leaves this sheet as it was; the cost is the old and the
  // new sheet in memory at once until the new one is taken.
  void ReplaceSheet(const std::function<void(TSheetModel& Fresh)>& Make);
  // A plain number into an empty data cell of a fresh sheet, side by side with other threads
  // filling other cells; false when the cell cannot take it so (it is stored as a field then).
  bool PutFreshNumber(int ACol, int ARow, double Value) { return FCells.PutFreshNumber(ACol, ARow, Value); }
  void ReserveTexts(size_t More, size_t Chars) { FCells.ReserveTexts(More, Chars); }
  // The other fields of a fresh sheet's data cells and case headers (column 0), side by side with
  // other threads filling other rows, as StoreField takes them: SortFreshField puts a value into
  // its cell and tells its kind (ckNone when StoreField would store nothing), or tells ckText and
  // leaves in Field the text, never empty, the cell is to hold; PutFreshText then stores that in
  // the run its pool room was reserved for (TSheetCells'), given SanitizedText of the same field.
  TCellKind SortFreshField(int ACol, int ARow, QString& Field);
  static QString SanitizedText(const QString& Field);
  TTextPool::TRun ReserveFreshTexts(size_t Count, size_t Bytes) { return FCells.ReserveFreshTexts(Count, Bytes); }
  void PutFreshText(int ACol, int ARow, QStringView Text, TTextPool::TRun& Run) {
    FCells.PutFreshText(ACol, ARow, Text, Run);
  }
  // Once a column took numbers by PutFreshNumber: its attributes made, as a stored field makes them.
  void MarkNumberColumn(int ACol) { ColCell(ACol); }
  // A field of grid text into its cell: a name (a leading tag marker tags the variable; without
  // one, UntagName untags it), a case header, or a data cell as SetCell takes it. Whole, when
  // given, is Field as a string already: kept as it is where a text is stored.
  void StoreField(int ACol, int ARow, QStringView Field, bool UntagName, const QString* Whole = nullptr);
  // Tab lines List[FirstLine...] into Rect, field by field; the result tells lines of more or
  // fewer fields than Width.
  TPasteResult WriteTabLines(const QStringList& List, int FirstLine, const TGridRect& Rect, int Width);
  // RangeToStrings of an ordered Rect, its lines made side by side as for WorkCells cells.
  void RangeLines(QStringList& List, const TGridRect& Rect, TRangeTextOptions Options, qint64 WorkCells);
  // The rows of Rect a piece at a time: Piece(top, bottom) for consecutive row ranges of
  // SheetSplit().PieceCells cells each (at least one row), in order, while it returns true.
  bool ForRowPieces(const TGridRect& Rect, const std::function<bool(int Top, int Bottom)>& Piece) const;

  // The operations raise their size and tag events here. A widget whose subclasses may hook the
  // events points these at its overridable handlers, which end in the Apply... below; without
  // them the events are applied at once.
  std::function<void(int OldColCount, int OldRowCount, TSizeChangeType ChangeType)> SheetSizeChangedHook;
  std::function<void(int OldTaggedColCount, int OldTaggedRowCount, bool SheetSizeChanged)> ColRowTagsChangedHook;
  void DoSheetSizeChanged(int OldColCount, int OldRowCount, TSizeChangeType ChangeType);
  void DoColRowTagsChanged(int OldTaggedColCount, int OldTaggedRowCount, bool SheetSizeChanged);
  // The sheet's own handling of an event: its upkeep, then the grid's notification.
  void ApplySheetSizeChanged(int OldColCount, int OldRowCount, TSizeChangeType ChangeType);
  void ApplyColRowTagsChanged(int OldTaggedColCount, int OldTaggedRowCount, bool SheetSizeChanged);

 private:
  bool Saved = true;
  TColCell* ColCell(int ACol) { return FCells.ColCell(ACol); }
  // Stores a name, case header or text cell and repaints it.
  void SetCellText(int ACol, int ARow, const QString& Text);
  void Invalidate(int ACol, int ARow) {
    if (!FBulk) FGrid.InvalidateCell(ACol, ARow);
  }
  // While it lives, a change of more than 10,000 cells repaints nothing; the whole grid repaints
  // once at its end instead of cell by cell.
  class TBulkChange {
   public:
    TBulkChange(TSheetModel& Model, qint64 Cells) : FModel(Model), FOn(!Model.FBulk && Cells > 10000) {
      if (FOn) FModel.FBulk = true;
    }
    ~TBulkChange() {
      if (!FOn) return;
      FModel.FBulk = false;
      FModel.FGrid.InvalidateGrid();
    }
    TBulkChange(const TBulkChange&) = delete;
    TBulkChange& operator=(const TBulkChange&) = delete;
    bool On() const { return FOn; }

   private:
    TSheetModel& FModel;
    const bool FOn;
  };
  // New columns take the model's default formats.
  void SyncDefaults();
  // Every cell of the lines a deletion leaves in the sheet (its one line) emptied.
  void ClearRowCells(int ARow);
  void ClearColCells(int ACol);

  bool IsDataCol(int ACol) const { return ACol >= 1 && ACol < ColCount(); }
  bool IsDataRow(int ARow) const { return ARow >= 1 && ARow < RowCount(); }
  bool IsDataPos(int ACol, int ARow) const { return IsDataCol(ACol) && IsDataRow(ARow); }
  void ClearClipBuffer();
  void FreeUndo();
  void AppendOrInsertRows(int Count, int AtRow);
  void AppendOrInsertCols(int Count, int AtCol);
  // What a change undone whole sets back.
  struct TSheetMark {
    bool Saved;
    quint64 Changes;
  };
  TSheetMark Mark() const { return TSheetMark{Saved, FCells.Changes()}; }
  // Moves Count lines from From to the end and cuts them off. A cut short of memory puts them back,
  // with the locked panes, LastUndo as the sheet's undo and Before's change count, and rethrows.
  void CutLines(bool Rows, int From, int Count, std::unique_ptr<TUndoItem>& LastUndo, const TSheetMark& Before);
  // DeleteRows and DeleteCols: the lines From to To cut with their undo.
  void DeleteLines(bool Rows, int From, int To);
  // Fill gives the cells to the lines just inserted at At into a sheet of OldCount lines; a fill
  // short of memory takes the lines out again, with Before set back, and is rethrown, so that the
  // sheet is as it was.
  void FillInsertedLines(bool Rows, int At, int OldCount, const TSheetMark& Before, const std::function<void()>& Fill);
  // SetCell of a field cut from a line: a plain decimal number is stored without a string.
  void SetCellField(int ACol, int ARow, QStringView Field, const QString* Whole = nullptr);
  // Stores a parsed text as its kind (a text cell when Kind is ckText).
  void StoreParsed(int ACol, int ARow, const QString& Text, TCellKind Kind, double Value);
  // The range rule of the line operations: ordered bounds, nothing when From lies outside the data
  // lines, To clamped; Op on each line, then the tag event when the line kind's count changed.
  void ApplyToLines(bool Rows, int From, int To, const std::function<void(int)>& Op);
  // This model's default formats, name prefix and edit options on Other, so that a sheet made
  // there is made as here.
  void LendSettings(TSheetModel& Other) const;
  // Loaded's complete sheet becomes this one (as NewSheet makes one, with its events); Loaded is
  // left with what this one held.
  void TakeSheet(TSheetModel& Loaded);
  void ClearRect(const TGridRect& Rect, bool VisibleOnly);
  // The lines of RangeToStrings joined as the clipboard takes them, made a piece at a time so that
  // only the text and one piece are held.
  QString RangeToText(TGridRect Rect, TRangeTextOptions Options);
  // Puts the visible rows (columns) From to To together first, the hidden after them; Order gets
  // the lines so put, empty when they were together already. The count of visible lines.
  int GatherVisibleLines(bool Rows, int From, int To, std::vector<int>& Order);
  bool MatchCell(int ACol, int ARow, const QString& SearchStr) const;
  // Moves lines put in Order (see TUndoItem) back to their earlier places.
  void RestoreRowOrder(int FromRow, const std::vector<int>& Order);
  void RestoreColOrder(int FromCol, const std::vector<int>& Order);
  // Rows FromRow to ToRow take the case headers kept by a sort's undo (the others none).
  void RestoreCaseHeaders(int FromRow, int ToRow, const std::vector<std::pair<int, QString>>& Headers);

  // The grid that shows the sheet: the widget, or a plain grid without a screen.
  ISheetGrid& FGrid;
  TSheetCells FCells;
  TDataCell FCellCopy;  // what GetCellObject hands out for a data cell
  // Set while a load fills the sheet: one repaint at the end instead of one per cell.
  bool FBulk = false;

  TFloatFormat FDefNumberFormat = ffFixed;
  TPrecision FDefNumberPrecision = 15;
  TDigits FDefNumberDigits = 3;
  QString FDefDateTimeFormat = QStringLiteral("c");
  QString FDefTimeFormat = QStringLiteral("tt");
  TCCHAlignment FDefHAlignment = caAuto;
  QString FDefColNamePrefix;

  TEditOptions FEditOptions = eoCtlColRowDrag;
  int FTaggedRowCount = 0;
  int FTaggedColCount = 0;
  TSelStatus FSelStatus = ssCells;
  TSheetStates FSheetStates = 0;

  std::unique_ptr<TUndoItem> FUndoItem;
  std::unique_ptr<TBufferStringGrid> FClipBuffer;
  TClipKind FClipKind = cbNone;

  TFileFormat FSaveFormat = ffTSVTextOnly;
  TSortDirection FSortDirection = sdAscending;
  TSearchOptions FSearchOptions = 0;
  QString FSearchText;
  TSearchRange FSearchRange;
};

// A grid with no window under a sheet: cells, and the line sizes, locked panes, selection and
// scroll position of a grid geometry. The notifications go to the callbacks when set.
class TPlainSheetGrid : public ISheetGrid {
 public:
  TPlainSheetGrid() { SetSize(2, 2); }

  TGridCells& GridCells() override { return *m_cells; }
  const TGridCells& GridCells() const { return *m_cells; }
  void InstallCells(TGridCells* Store) override;
  void SetColCount(int Value) override;
  void SetRowCount(int Value) override;
  int FixedCols() const override { return m_geom.FixedCols(); }
  int FixedRows() const override { return m_geom.FixedRows(); }
  void SetFixedCols(int Value) override;
  void SetFixedRows(int Value) override;

  int ColWidths(int ACol) const override { return m_geom.ColWidths(ACol); }
  void SetColWidths(int ACol, int Value) override { m_geom.SetColWidths(ACol, Value); }
  int RowHeights(int ARow) const override { return m_geom.RowHeights(ARow); }
  void SetRowHeights(int ARow, int Value) override { m_geom.SetRowHeights(ARow, Value); }
  int DefaultColWidth() const override { return m_geom.DefaultColWidth(); }
  int DefaultRowHeight() const override { return m_geom.DefaultRowHeight(); }
  void ResetLineSizes() override;

  TGridRect Selection() const override { return m_geom.Selection(); }
  void SetSelection(const TGridRect& Rect) override { m_geom.SetSelection(Rect); }
  int TopRow() const override { return m_geom.TopRow(); }
  int LeftCol() const override { return m_geom.LeftCol(); }
  void SetTopRow(int Value) override { m_geom.SetTopRow(Value); }
  void SetLeftCol(int Value) override { m_geom.SetLeftCol(Value); }
  void MakeVisible(int, int) override {}

  void MoveRowBlock(int From, int Count, int To) override;
  void MoveColBlock(int From, int Count, int To) override;
  void PermuteRowBlock(int From, const std::vector<int>& Order) override;
  void PermuteColBlock(int From, const std::vector<int>& Order) override;

  bool EditorMode() const override { return false; }
  void CommitEdit() override {}
  void DiscardEdit() override {}

  void InvalidateCell(int, int) override {}
  void InvalidateCol(int) override {}
  void InvalidateRow(int) override {}
  void InvalidateGrid() override {}
  void ShowNow() override {}

  void SheetSizeChanged(int OldColCount, int OldRowCount, TSizeChangeType ChangeType) override;
  void ColRowTagsChanged(int OldTaggedColCount, int OldTaggedRowCount, bool SheetSizeChanged) override;
  bool HasReplaceConfirm() const override { return bool(OnReplaceConfirm); }
  void ConfirmReplace(const QString& SearchStr, bool& Replace, bool& CancelSearch, bool& YesToAll) override;

  std::function<void(int OldColCount, int OldRowCount, TSizeChangeType ChangeType)> OnSheetSizeChanged;
  std::function<void(int OldTaggedColCount, int OldTaggedRowCount, bool SheetSizeChanged)> OnColRowTagsChanged;
  std::function<void(const QString& SearchStr, bool& Replace, bool& CancelSearch, bool& YesToAll)> OnReplaceConfirm;

 private:
  void SetSize(int Cols, int Rows);

  TCellStore m_own;
  TGridCells* m_cells = &m_own;
  TGridGeometry m_geom;
};
