#pragma once
// The data sheet: the program's only data store. Row 0 holds the variable names, column 0 the
// case headers (the tag marker of a tagged case), every other cell one datum of a case. A data
// cell carries a typed value (TDataCell), a variable's name cell the column's attributes
// (TColCell); the cell text of a number, date-time or time is its display text under the
// column's format, while the value itself is what is saved, copied and edited.
//
// The sheet's state and logic live in TSheetModel (SheetModel.h), which this widget shows; the
// widget draws, takes the mouse and keys, edits a cell in place and moves text to and from the
// system clipboard.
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
#include "components/SheetCodec.h"
#include "components/SheetModel.h"
#include "components/SortedList.h"
#include "platform/Classes.h"
#include "platform/StringGrid.h"
#include "platform/SysUtils.h"

class TZVDataSheet;
class QTimer;

class TZVDataSheet : public TStringGrid {
  Q_OBJECT

  // The grid as the sheet's logic sees it.
  class TGridLink : public ISheetGrid {
   public:
    explicit TGridLink(TZVDataSheet& ASheet) : S(ASheet) {}
    TGridCells& GridCells() override { return S.GridCells(); }
    void InstallCells(TGridCells* Store) override { S.SetCellStore(Store); }
    void SetColCount(int Value) override { S.TStringGrid::SetColCount(Value); }
    void SetRowCount(int Value) override { S.TStringGrid::SetRowCount(Value); }
    int FixedCols() const override { return S.FixedCols(); }
    int FixedRows() const override { return S.FixedRows(); }
    void SetFixedCols(int Value) override { S.TStringGrid::SetFixedCols(Value); }
    void SetFixedRows(int Value) override { S.TStringGrid::SetFixedRows(Value); }
    int ColWidths(int ACol) const override { return S.ColWidths(ACol); }
    void SetColWidths(int ACol, int Value) override { S.SetColWidths(ACol, Value); }
    int RowHeights(int ARow) const override { return S.RowHeights(ARow); }
    void SetRowHeights(int ARow, int Value) override { S.SetRowHeights(ARow, Value); }
    int DefaultColWidth() const override { return S.DefaultColWidth(); }
    int DefaultRowHeight() const override { return S.DefaultRowHeight(); }
    void ResetLineSizes() override;
    TGridRect Selection() const override { return S.Selection(); }
    void SetSelection(const TGridRect& Rect) override { S.TStringGrid::SetSelection(Rect); }
    int TopRow() const override { return S.TopRow(); }
    int LeftCol() const override { return S.LeftCol(); }
    void SetTopRow(int Value) override { S.SetTopRow(Value); }
    void SetLeftCol(int Value) override { S.SetLeftCol(Value); }
    void MakeVisible(int ACol, int ARow) override { S.MakeVisible(ACol, ARow); }
    void MoveRowBlock(int From, int Count, int To) override { S.MoveRowBlock(From, Count, To); }
    void MoveColBlock(int From, int Count, int To) override { S.MoveColBlock(From, Count, To); }
    void PermuteRowBlock(int From, const std::vector<int>& Order) override { S.PermuteRowBlock(From, Order); }
    void PermuteColBlock(int From, const std::vector<int>& Order) override { S.PermuteColBlock(From, Order); }
    bool EditorMode() const override { return S.EditorMode(); }
    void CommitEdit() override { S.HideEditor(); }
    void DiscardEdit() override { S.CancelEdit(); }
    void InvalidateCell(int ACol, int ARow) override { S.InvalidateCell(ACol, ARow); }
    void InvalidateCol(int ACol) override { S.InvalidateCol(ACol); }
    void InvalidateRow(int ARow) override { S.InvalidateRow(ARow); }
    void InvalidateGrid() override { S.InvalidateGrid(); }
    void ShowNow() override;
    void SheetSizeChanged(int OldColCount, int OldRowCount, TSizeChangeType ChangeType) override;
    void ColRowTagsChanged(int OldTaggedColCount, int OldTaggedRowCount, bool SheetSizeChanged) override;
    bool HasReplaceConfirm() const override { return bool(S.OnReplaceConfirm); }
    void ConfirmReplace(const QString& SearchStr, bool& Replace, bool& CancelSearch, bool& YesToAll) override;

   private:
    TZVDataSheet& S;
  };
  TGridLink FLink{*this};
  TSheetModel FModel{FLink};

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

  // ---- cells, values and formats (kept by the sheet model) ----
  TSheetModel& Model() { return FModel; }
  uint8_t GetCellPosKind(int ACol, int ARow) const { return FModel.GetCellPosKind(ACol, ARow); }
  TPersistent* GetCellObject(int ACol, int ARow) { return FModel.GetCellObject(ACol, ARow); }
  TCellKind GetCellKind(int ACol, int ARow) { return FModel.GetCellKind(ACol, ARow); }
  void SetCell(int ACol, int ARow, const QString& Text) { FModel.SetCell(ACol, ARow, Text); }
  void StoreCellText(const QString& Text, int ACol, int ARow) { FModel.StoreCellText(Text, ACol, ARow); }
  void StoreNumber(int ACol, int ARow, double Value) { FModel.StoreNumber(ACol, ARow, Value); }
  void StoreDateTime(int ACol, int ARow, double Value) { FModel.StoreDateTime(ACol, ARow, Value); }
  void StoreTime(int ACol, int ARow, double Value) { FModel.StoreTime(ACol, ARow, Value); }
  bool GetNumber(int ACol, int ARow, double& Value) { return FModel.GetNumber(ACol, ARow, Value); }
  void PutNumber(int ACol, int ARow, double Value) { FModel.PutNumber(ACol, ARow, Value); }
  bool GetDateTime(int ACol, int ARow, double& Value) { return FModel.GetDateTime(ACol, ARow, Value); }
  void PutDateTime(int ACol, int ARow, double Value) { FModel.PutDateTime(ACol, ARow, Value); }
  bool GetTime(int ACol, int ARow, double& Value) { return FModel.GetTime(ACol, ARow, Value); }
  void PutTime(int ACol, int ARow, double Value) { FModel.PutTime(ACol, ARow, Value); }
  // The full-precision text of a cell, as it leaves the sheet (saving, copying, editing): a
  // number in general notation with 15 digits, a date-time as date (four-digit year) and time,
  // a time as the long time, a text as it is.
  QString GetValueText(int ACol, int ARow) { return FModel.GetValueText(ACol, ARow); }

  QString GetColName(int ACol) { return FModel.GetColName(ACol); }
  void SetColName(int ACol, const QString& Name) { FModel.SetColName(ACol, Name); }
  TCCHAlignment GetColHAlignment(int ACol) { return FModel.GetColHAlignment(ACol); }
  void SetColHAlignment(int ACol, TCCHAlignment Value) { FModel.SetColHAlignment(ACol, Value); }
  TNumFormat GetColNumberFormat(int ACol) { return FModel.GetColNumberFormat(ACol); }
  void SetColNumberFormat(int ACol, TNumFormat Value) { FModel.SetColNumberFormat(ACol, Value); }
  QString GetColDateTimeFormat(int ACol) { return FModel.GetColDateTimeFormat(ACol); }
  void SetColDateTimeFormat(int ACol, const QString& Value) { FModel.SetColDateTimeFormat(ACol, Value); }
  QString GetColTimeFormat(int ACol) { return FModel.GetColTimeFormat(ACol); }
  void SetColTimeFormat(int ACol, const QString& Value) { FModel.SetColTimeFormat(ACol, Value); }

  // Defaults seeding each new TColCell.
  TFloatFormat DefNumberFormat() const { return FModel.DefNumberFormat(); }
  void SetDefNumberFormat(TFloatFormat Value) { FModel.SetDefNumberFormat(Value); }
  TPrecision DefNumberPrecision() const { return FModel.DefNumberPrecision(); }
  void SetDefNumberPrecision(int Value) { FModel.SetDefNumberPrecision(Value); }
  TDigits DefNumberDigits() const { return FModel.DefNumberDigits(); }
  void SetDefNumberDigits(int Value) { FModel.SetDefNumberDigits(Value); }
  QString DefDateTimeFormat() const { return FModel.DefDateTimeFormat(); }
  void SetDefDateTimeFormat(const QString& Value) { FModel.SetDefDateTimeFormat(Value); }
  QString DefTimeFormat() const { return FModel.DefTimeFormat(); }
  void SetDefTimeFormat(const QString& Value) { FModel.SetDefTimeFormat(Value); }
  TCCHAlignment DefHAlignment() const { return FModel.DefHAlignment(); }
  void SetDefHAlignment(TCCHAlignment Value) { FModel.SetDefHAlignment(Value); }
  QString DefColNamePrefix() const { return FModel.DefColNamePrefix(); }
  void SetDefColNamePrefix(const QString& Value) { FModel.SetDefColNamePrefix(Value); }

  bool Saved() const { return FModel.IsSaved(); }
  void SetSaved(bool Value) { FModel.SetSaved(Value); }

  // ---- tags, hidden lines, selection ----
  TEditOptions EditOptions() const { return FModel.EditOptions(); }
  void SetEditOptions(TEditOptions Value) { FModel.SetEditOptions(Value); }
  int TaggedRowCount() const { return FModel.TaggedRowCount(); }
  int TaggedColCount() const { return FModel.TaggedColCount(); }
  TSelStatus SelStatus() const { return FModel.SelStatus(); }

  bool IsRowTagged(int ARow) const { return FModel.IsRowTagged(ARow); }
  bool IsColTagged(int ACol) const { return FModel.IsColTagged(ACol); }
  bool IsRowHidden(int ARow) const { return FModel.IsRowHidden(ARow); }
  bool IsColHidden(int ACol) const { return FModel.IsColHidden(ACol); }
  void TagRow(int ARow) { FModel.TagRow(ARow); }
  void UntagRow(int ARow) { FModel.UntagRow(ARow); }
  void ToggleRowTag(int ARow) { FModel.ToggleRowTag(ARow); }
  void TagCol(int ACol) { FModel.TagCol(ACol); }
  void UntagCol(int ACol) { FModel.UntagCol(ACol); }
  void TagRows(int FromRow, int ToRow, bool Tag) { FModel.TagRows(FromRow, ToRow, Tag); }
  void TagCols(int FromCol, int ToCol, bool Tag) { FModel.TagCols(FromCol, ToCol, Tag); }
  void ToggleRowTags(int FromRow, int ToRow) { FModel.ToggleRowTags(FromRow, ToRow); }
  void SetColTags(const std::vector<bool>& Flags, int Mode, int Action) { FModel.SetColTags(Flags, Mode, Action); }
  void SetRowTags(const std::vector<bool>& Flags, int Mode, int Action, bool ShowHide) {
    FModel.SetRowTags(Flags, Mode, Action, ShowHide);
  }
  int CountTaggedRows() { return FModel.CountTaggedRows(); }
  int CountTaggedCols() { return FModel.CountTaggedCols(); }
  void HideRows(int FromRow, int ToRow, bool Hide) { FModel.HideRows(FromRow, ToRow, Hide); }
  void HideCols(int FromCol, int ToCol, bool Hide) { FModel.HideCols(FromCol, ToCol, Hide); }
  void HideRow(int ARow) { FModel.HideRow(ARow); }
  void ShowRow(int ARow) { FModel.ShowRow(ARow); }
  void HideCol(int ACol) { FModel.HideCol(ACol); }
  void ShowCol(int ACol) { FModel.ShowCol(ACol); }

  // Accepts only the shapes the sheet allows (cells outside the locked panes, whole rows, whole
  // columns); hides the platform grid's unrestricted setter.
  void SetSelection(const TGridRect& Rect) { FModel.SetSelection(Rect); }
  void UpdateSelStatus() { FModel.UpdateSelStatus(); }
  bool NormalizeRect(TGridRect& Rect, int Mode) const { return FModel.NormalizeRect(Rect, Mode); }
  int GetTaggedCols(TDynIntegerArray& Cols) { return FModel.GetTaggedCols(Cols); }
  bool GetTaggedMatrix(TDynFloatMatrix& M, int FromRow, int ToRow, bool ByVariables) {
    return FModel.GetTaggedMatrix(M, FromRow, ToRow, ByVariables);
  }
  void LockPanes() { FModel.LockPanes(); }
  void UnlockPanes() { FModel.UnlockPanes(); }
  // Locked panes: accepted from 1 to ColCount - 1 (RowCount - 1) only.
  void SetFixedCols(int Value) override { FModel.SetFixedCols(Value); }
  void SetFixedRows(int Value) override { FModel.SetFixedRows(Value); }
  // The sheet keeps at least one variable and one case besides the header lines.
  void SetColCount(int Value) override { FModel.SetColCount(Value); }
  void SetRowCount(int Value) override { FModel.SetRowCount(Value); }

  // ---- structure, undo, buffers ----
  void NewSheet(int ACols, int ARows) { FModel.NewSheet(ACols, ARows); }
  void ClearSheet() { FModel.ClearSheet(); }
  void AddRows(int Count) { FModel.AddRows(Count); }
  void AddCols(int Count) { FModel.AddCols(Count); }
  void InsertRows(int Count, int AtRow, bool Notify) { FModel.InsertRows(Count, AtRow, Notify); }
  void InsertCols(int Count, int AtCol, bool Notify) { FModel.InsertCols(Count, AtCol, Notify); }
  void DeleteRows(int FromRow, int ToRow) { FModel.DeleteRows(FromRow, ToRow); }
  void DeleteCols(int FromCol, int ToCol) { FModel.DeleteCols(FromCol, ToCol); }
  void PasteInsertRows(int AtRow) { FModel.PasteInsertRows(AtRow); }
  void PasteInsertCols(int AtCol) { FModel.PasteInsertCols(AtCol); }
  void BufferSelection(TClipKind Kind) { FModel.BufferSelection(Kind); }
  TClipKind ClipKind() const { return FModel.ClipKind(); }
  void SaveUndo(TUndoKind Kind, const TGridRect& Rect) { FModel.SaveUndo(Kind, Rect); }
  TUndoKind GetUndoKind() const { return FModel.GetUndoKind(); }
  // In an open edit, the edit's own undo.
  void Undo();

  // ---- find and replace, row sort ----
  TSortDirection SortDirection() const { return FModel.SortDirection(); }
  void SetSortDirection(TSortDirection Value) { FModel.SetSortDirection(Value); }
  // The key a sort on column ACol uses, judged from every data row of the column.
  TSortKeyKind GetSortKeyKind(int ACol) const { return FModel.GetSortKeyKind(ACol); }
  void SortRows(int ACol, int FromRow, int ToRow) { FModel.SortRows(ACol, FromRow, ToRow); }
  TSearchOptions SearchOptions() const { return FModel.SearchOptions(); }
  void SetSearchOptions(TSearchOptions Value) { FModel.SetSearchOptions(Value); }
  QString SearchText() const { return FModel.SearchText(); }
  void SetSearchRange(const TSearchRange& Range) { FModel.SetSearchRange(Range); }
  bool FindReplace(const QString& SearchStr, const QString& ReplaceStr, int& Count) {
    return FModel.FindReplace(SearchStr, ReplaceStr, Count);
  }

  // ---- text layouts and clipboard ----
  TFileFormat SaveFormat() const { return FModel.SaveFormat(); }
  void SetSaveFormat(TFileFormat Value) { FModel.SetSaveFormat(Value); }
  TPasteResult LoadFromStrings(const QStringList& List, bool HasHeader) {
    return ::LoadFromStrings(FModel, List, HasHeader);
  }
  void SaveToStrings(QStringList& List) { ::SaveToStrings(FModel, List); }
  void RangeToStrings(QStringList& List, TGridRect& Rect, TRangeTextOptions Options) {
    FModel.RangeToStrings(List, Rect, Options);
  }
  TPasteResult PasteStrings(const QStringList& List, TGridRect& Rect, bool WithUndo) {
    return FModel.PasteStrings(List, Rect, WithUndo);
  }
  // In an open edit these act on the edit's text.
  void CopyToClipboard();
  void CutToClipboard();
  TPasteResult PasteFromClipboard(TGridRect& Rect);
  void ClearSelection();
  int CountFields(const QString& Line, QChar Separator) const { return FModel.CountFields(Line, Separator); }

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
  void CommitOpenEdit() { FModel.CommitOpenEdit(); }
  // Every tag and size event of the sheet passes through these; a subclass may put its own
  // handling around them. The default does the sheet's upkeep (Saved, the undo, the clip buffer,
  // the search range) and raises OnColRowTagsChanged / OnSheetSizeChanged.
  virtual void DoColRowTagsChanged(int OldTaggedColCount, int OldTaggedRowCount, bool SheetSizeChanged) {
    FModel.ApplyColRowTagsChanged(OldTaggedColCount, OldTaggedRowCount, SheetSizeChanged);
  }
  virtual void DoSheetSizeChanged(int OldColCount, int OldRowCount, TSizeChangeType ChangeType) {
    FModel.ApplySheetSizeChanged(OldColCount, OldRowCount, ChangeType);
  }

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
  void ClearBufferGrid(TBufferStringGrid* Grid) { FModel.ClearBufferGrid(Grid); }
  void CopyCellsToBuffer(TBufferStringGrid* Buffer, const TGridRect& Rect) { FModel.CopyCellsToBuffer(Buffer, Rect); }
  void CopyCellsFromBuffer(TBufferStringGrid* Buffer, const TGridRect& Rect) {
    FModel.CopyCellsFromBuffer(Buffer, Rect);
  }
  void RowsReordered() { FModel.RowsReordered(); }

  // Only stHeaderSizing lives here; the model keeps the states of its own operations.
  TSheetStates FSheetStates = 0;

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
  bool IsDataCol(int ACol) const { return ACol >= 1 && ACol < ColCount(); }
  bool IsDataPos(int ACol, int ARow) const { return IsDataCol(ACol) && ARow >= 1 && ARow < RowCount(); }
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
