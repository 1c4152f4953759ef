#pragma once
// The data sheet: the program's only data store. Row 0 holds the variable names, column 0 the
// case headers (the tag marker of a tagged case), every other cell one datum of a case. A data
// cell carries a typed value (TDataCell), a variable's name cell the column's attributes
// (TColCell); the cell text of a number, date-time or time is its display text under the
// column's format, while the value itself is what is saved, copied and edited.
#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "components/SheetCore.h"
#include "components/SortedList.h"
#include "platform/Classes.h"
#include "platform/StringGrid.h"
#include "platform/SysUtils.h"

class TZVDataSheet;
class QTimer;

class TUndoItem {
 public:
  TUndoItem(TZVDataSheet* AOwner, const TGridRect& ARect, TUndoKind AKind);
  ~TUndoItem();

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

 private:
  TZVDataSheet* m_owner;
};

class TZVDataSheet : public TStringGrid {
  Q_OBJECT

 public:
  using TSheetSizeChangedEvent =
      std::function<void(QObject* Sender, int OldColCount, int OldRowCount, TSizeChangeType ChangeType)>;
  using TColRowTagsChangedEvent =
      std::function<void(QObject* Sender, int OldTaggedColCount, int OldTaggedRowCount, bool SheetSizeChanged)>;
  using TEditTextChangedEvent = std::function<void(QObject* Sender, int ACol, int ARow, const QString& OldValue,
                                                   const QString& NewValue)>;
  using TExitInplaceEditEvent =
      std::function<void(QObject* Sender, int ACol, int ARow, QString& EditValue, bool& Accept)>;
  using TReplaceConfirmEvent = std::function<void(QObject* Sender, const QString& SearchStr, bool& Replace,
                                                  bool& CancelSearch, bool& YesToAll)>;

  explicit TZVDataSheet(QWidget* AOwner = nullptr);
  ~TZVDataSheet() override;

  // ---- cells, values and formats ----
  uint8_t GetCellPosKind(int ACol, int ARow) const;
  TPersistent* GetCellObject(int ACol, int ARow);
  TCellKind GetCellKind(int ACol, int ARow);
  void SetCell(int ACol, int ARow, const QString& Text);
  void StoreCellText(const QString& Text, int ACol, int ARow);
  void StoreNumber(int ACol, int ARow, double Value);
  void StoreDateTime(int ACol, int ARow, double Value);
  void StoreTime(int ACol, int ARow, double Value);
  bool GetNumber(int ACol, int ARow, double& Value);
  void PutNumber(int ACol, int ARow, double Value);
  bool GetDateTime(int ACol, int ARow, double& Value);
  void PutDateTime(int ACol, int ARow, double Value);
  bool GetTime(int ACol, int ARow, double& Value);
  void PutTime(int ACol, int ARow, double Value);
  // The full-precision text of a cell, as it leaves the sheet (saving, copying, editing): a
  // number in general notation with 15 digits, a date-time as date (four-digit year) and time,
  // a time as the long time, a text as it is.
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

  // Defaults seeding each new TColCell.
  TFloatFormat DefNumberFormat() const { return FDefNumberFormat; }
  void SetDefNumberFormat(TFloatFormat Value);
  TPrecision DefNumberPrecision() const { return FDefNumberPrecision; }
  void SetDefNumberPrecision(int Value);
  TDigits DefNumberDigits() const { return FDefNumberDigits; }
  void SetDefNumberDigits(int Value);
  QString DefDateTimeFormat() const { return FDefDateTimeFormat; }
  void SetDefDateTimeFormat(const QString& Value) { FDefDateTimeFormat = Value; }
  QString DefTimeFormat() const { return FDefTimeFormat; }
  void SetDefTimeFormat(const QString& Value) { FDefTimeFormat = Value; }
  TCCHAlignment DefHAlignment() const { return FDefHAlignment; }
  void SetDefHAlignment(TCCHAlignment Value) { FDefHAlignment = Value; }
  QString DefColNamePrefix() const { return FDefColNamePrefix; }
  void SetDefColNamePrefix(const QString& Value) { FDefColNamePrefix = Value; }

  bool Saved = true;

  // ---- tags, hidden lines, selection ----
  TEditOptions EditOptions() const { return FEditOptions; }
  void SetEditOptions(TEditOptions Value) { FEditOptions = Value; }
  int TaggedRowCount() const { return FTaggedRowCount; }
  int TaggedColCount() const { return FTaggedColCount; }
  TSelStatus SelStatus() const { return FSelStatus; }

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

  // Accepts only the shapes the sheet allows (cells outside the locked panes, whole rows, whole
  // columns); hides the platform grid's unrestricted setter.
  void SetSelection(const TGridRect& Rect);
  void UpdateSelStatus();
  bool NormalizeRect(TGridRect& Rect, int Mode) const;
  int GetTaggedCols(TDynIntegerArray& Cols);
  bool GetTaggedMatrix(TDynFloatMatrix& M, int FromRow, int ToRow, bool ByVariables);
  void LockPanes();
  void UnlockPanes();
  // Locked panes: accepted from 1 to ColCount - 1 (RowCount - 1) only.
  void SetFixedCols(int Value) override;
  void SetFixedRows(int Value) override;
  // The sheet keeps at least one variable and one case besides the header lines.
  void SetColCount(int Value) override;
  void SetRowCount(int Value) override;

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
  void Undo();

  // ---- find and replace, row sort ----
  TSortDirection SortDirection() const { return FSortDirection; }
  void SetSortDirection(TSortDirection Value) { FSortDirection = Value; }
  // The key a sort on column ACol uses, judged from every data row of the column.
  TSortKeyKind GetSortKeyKind(int ACol) const;
  void SortRows(int ACol, int FromRow, int ToRow);
  TSearchOptions SearchOptions() const { return FSearchOptions; }
  void SetSearchOptions(TSearchOptions Value) { FSearchOptions = Value; }
  QString SearchText() const { return FSearchText; }
  void SetSearchRange(const TSearchRange& Range);
  bool FindReplace(const QString& SearchStr, const QString& ReplaceStr, int& Count);

  // ---- text layouts and clipboard ----
  TFileFormat SaveFormat() const { return FSaveFormat; }
  void SetSaveFormat(TFileFormat Value);
  TPasteResult LoadFromStrings(const QStringList& List, bool HasHeader);
  void SaveToStrings(QStringList& List);
  void RangeToStrings(QStringList& List, TGridRect& Rect, TRangeTextOptions Options);
  TPasteResult PasteStrings(const QStringList& List, TGridRect& Rect, bool WithUndo);
  void CopyToClipboard();
  void CutToClipboard();
  TPasteResult PasteFromClipboard(TGridRect& Rect);
  void ClearSelection();
  int CountFields(const QString& Line, QChar Separator) const;

  // ---- drawing and interaction ----
  // The cells' colour, kept as its RGB value; it also sets the pane and focus colours.
  void SetColor(TColor Value) override;
  TTagBkgMode TagBkgMode() const { return FTagBkgMode; }
  void SetTagBkgMode(TTagBkgMode Value);
  TColor TagBkgColor() const { return FTagBkgColor; }
  void SetTagBkgColor(TColor Value);
  TColor TaggedHeaderFontColor() const { return FTaggedHeaderFontColor; }
  void SetTaggedHeaderFontColor(TColor Value);
  int ColHeaderXOffset() const { return FColHeaderXOffset; }
  void SetColHeaderXOffset(int Value);
  int RowHeaderXOffset() const { return FRowHeaderXOffset; }
  void SetRowHeaderXOffset(int Value);
  // Row heights follow the font while set; otherwise the user may size rows by hand.
  bool AutoSizeRows() const { return FAutoSizeRows; }
  void SetAutoSizeRows(bool Value);
  int EditLimit() const { return FEditLimit; }
  void SetEditLimit(int Value) { FEditLimit = std::max(Value, 0); }
  // Interval of the auto-scroll timer in milliseconds.
  int ScrollFreq() const { return FScrollFreq; }
  void SetScrollFreq(int Value);
  // Blocks the user's own edits (typing, Del, paste, cut, tag toggling, line moves); methods
  // called by the program keep working.
  bool Read_Only() const { return FRead_Only; }
  void SetRead_Only(bool Value);
  // The grid keeps its own editing, row sizing and line moving options and never takes row
  // selection or an always-open editor.
  void SetOptions(TGridOptions Value) override;
  void SetDefaultColWidth(int Value) override;
  void SetDefaultRowHeight(int Value) override;
  // Default drawing is the grid's own business (on only during a Ctrl+drag move).
  void SetDefaultDrawing(bool) override {}
  bool Ctl3D() const { return false; }
  void SetCtl3D(bool) {}

  void UpdateRowHeights(bool RefitWidths);
  void UpdateRowHeaderWidth();
  QLineEdit* GetInplaceEditor();
  void EditColName(int ACol);
  virtual void DoExitInPlaceEdit(int ACol, int ARow, const QString& Value);
  void AutoSizeColWidth(int ACol);
  void AutoSizeSelectedCols();
  void RepaintCol(int ACol) { InvalidateCol(ACol); }
  void RepaintRow(int ARow) { InvalidateRow(ARow); }

  TSheetSizeChangedEvent OnSheetSizeChanged;
  TColRowTagsChangedEvent OnColRowTagsChanged;
  TEditTextChangedEvent OnEditTextChanged;
  TExitInplaceEditEvent OnExitInPlaceEdit;
  TReplaceConfirmEvent OnReplaceConfirm;

  // Stores an open cell edit before the sheet's structure or contents change around it.
  void CommitOpenEdit();
  virtual void DoColRowTagsChanged(int OldTaggedColCount, int OldTaggedRowCount, bool SheetSizeChanged);
  virtual void DoSheetSizeChanged(int OldColCount, int OldRowCount, TSizeChangeType ChangeType);

 protected:
  void ColumnMoved(int FromIndex, int ToIndex) override;

  void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
  void PaintStarting(const QRect& Clip) override;
  bool SelectCell(int ACol, int ARow) override;
  void TopLeftChanged() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DblClick() override;
  void KeyDown(int& Key, TShiftState Shift) override;
  void KeyPress(QChar& Key) override;
  TInplaceEdit* CreateEditor() override;
  bool CanEditShow() const override;
  QString GetEditText(int ACol, int ARow) override;
  void SetEditText(int ACol, int ARow, const QString& Value) override;
  int GetEditLimit() const override { return FEditLimit; }
  void EditorClosed(int ACol, int ARow, const QString& Value) override;
  bool WantsShortcutKey(const QKeyEvent* e) const override;
  void ViewportResized() override;
  void changeEvent(QEvent* event) override;
  void RowMoved(int FromIndex, int ToIndex) override;

  // Buffer grids.
  void ClearBufferGrid(TBufferStringGrid* Grid);
  void CopyCellsToBuffer(TBufferStringGrid* Buffer, const TGridRect& Rect);
  void CopyCellsFromBuffer(TBufferStringGrid* Buffer, const TGridRect& Rect);
  // Every reordering of rows calls this: a clip buffer of whole columns no longer lines up with
  // the cases and is emptied.
  void RowsReordered();

  TSheetStates FSheetStates = 0;
  TSearchRange FSearchRange;

  // Derived colours (RGB).
  TColor FPaneColor = clWhite;
  TColor FFocusColor = clWhite;
  TColor FTagBothColor = clWhite;
  TColor FTagRowColor = clWhite;
  TColor FTagColColor = clWhite;

  // Interaction state.
  int FMouseDownCol = -1;
  int FMouseDownRow = -1;
  TShiftState FMouseDownShift = 0;
  int FMouseMoveCol = -1;
  int FMouseMoveRow = -1;
  int FDownCurCol = -1;
  int FDownCurRow = -1;
  bool FScrollTimerOn = false;
  TGridRect FPrevSelection{-1, -1, -1, -1};
  int FLastVisibleRow = -1;
  QString FEditStartText;
  QString FLastEditText;

 private:
  friend class TUndoItem;

  TDataCell* DataCell(int ACol, int ARow);
  TColCell* ColCell(int ACol);
  bool IsDataCol(int ACol) const { return ACol >= 1 && ACol < ColCount(); }
  bool IsDataRow(int ARow) const { return ARow >= 1 && ARow < RowCount(); }
  bool IsDataPos(int ACol, int ARow) const { return IsDataCol(ACol) && IsDataRow(ARow); }
  void SetCellText(int ACol, int ARow, const QString& Text);
  void ReformatCell(int ACol, int ARow, const TColCell* Fmt);
  void ReformatColumn(int ACol, TCellKind Kind);
  void FreeCellObject(int ACol, int ARow);
  void ClearClipBuffer();
  void FreeUndo();
  void AppendOrInsertRows(int Count, int AtRow);
  void AppendOrInsertCols(int Count, int AtCol);
  void StoreField(int ACol, int ARow, const QString& Field, bool UntagName);
  // Stores a parsed text as its kind (a text cell when Kind is ckText).
  void StoreParsed(int ACol, int ARow, const QString& Text, TCellKind Kind, double Value);
  // A number, date-time or time value with its display text.
  void StoreValue(int ACol, int ARow, TCellKind Kind, double Value);
  // The range rule of the line operations: ordered bounds, nothing when From lies outside the data
  // lines, To clamped; Op on each line, then the tag event when the line kind's count changed.
  void ApplyToLines(bool Rows, int From, int To, const std::function<void(int)>& Op);
  TPasteResult WriteTabLines(const QStringList& List, int FirstLine, const TGridRect& Rect, int Width);
  void ClearRect(const TGridRect& Rect, bool VisibleOnly);
  int GatherVisibleRows(int Top, int Bottom, std::vector<int>& Order);
  int GatherVisibleCols(int Left, int Right, std::vector<int>& Order);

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

  std::unique_ptr<TUndoItem> FUndoItem;
  std::unique_ptr<TBufferStringGrid> FClipBuffer;
  TClipKind FClipKind = cbNone;

  TFileFormat FSaveFormat = ffTSVTextOnly;
  TSortDirection FSortDirection = sdAscending;
  TSearchOptions FSearchOptions = 0;
  QString FSearchText;
  bool MatchCell(int ACol, int ARow, const QString& SearchStr) const;
  // Moves lines put in Order (see TUndoItem) back to their earlier places.
  void RestoreRowOrder(int FromRow, const std::vector<int>& Order);
  void RestoreColOrder(int FromCol, const std::vector<int>& Order);
  bool FAutoSizeRows = true;
  int FRowHeaderXOffset = 0;

  // Drawing and interaction.
  void SetGridOption(TGridOptions Option, bool On);
  void OpenEditor();
  void CancelEdit();
  void SelectWholeRows(int FromRow, int ToRow);
  void SelectWholeCols(int FromCol, int ToCol);
  void StartScrollTimer();
  void StopScrollTimer();
  void ScrollTimerTick();
  void CheckLastVisibleRow();
  void DrawHeaderText(const TRect& R, const QString& Text, int X, bool Bold, TColor TextColor);
  void Frame3D(const TRect& R, const QColor& TopLeft, const QColor& BottomRight);

  TTagBkgMode FTagBkgMode = tbmNone;
  TColor FTagBkgColor = 0xBAF0F8;
  TColor FTaggedHeaderFontColor = clHighlightText;
  int FColHeaderXOffset = 0;
  int FEditLimit = 0;
  int FScrollFreq = 120;
  bool FRead_Only = false;
  QTimer* FScrollTimer = nullptr;

  // What one paint needs again for every cell.
  struct TPaintCache {
    TGridRect Sel;
    bool Focused = false;
    QColor Color, Pane, Focus, TagBoth, TagRow, TagCol, Highlight, HighlightText, Text, BtnFace, BtnShadow,
        BtnHighlight, DkShadow;
  };
  TPaintCache FPaint;
  QFont FCachedFont;
  TTextCache FText;      // the font of the cells
  TTextCache FBoldText;  // the same in bold, for highlighted headers and column widths
  void UpdateFontCache();
};

// Gives a sheet the values the data window's sheet is created with.
void SetupDataWindowSheet(TZVDataSheet* Sheet);
