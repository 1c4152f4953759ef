/*
 * Keeps a spreadsheet's state over an ISheetGrid. Cells and column attributes live in FCells,
 * which the constructor installs into the grid, and most edits go through FCells, then invalidate
 * the grid's view. Tags have two homes: a row is tagged when its column-0 text is the lone tag
 * marker, and a column is tagged by its column cell's flag. FTaggedRowCount and FTaggedColCount
 * must be kept in step with these marks, by the tag methods or by a recount. Size and tag changes
 * go out through DoSheetSizeChanged and DoColRowTagsChanged, which call a hook if one is set and
 * otherwise the Apply method. One undo item and one clip buffer are kept, and a whole new sheet is
 * built in a scratch model on a TPlainSheetGrid and then swapped in.
 */
#include "components/SheetModel.h"

#include <QChar>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <thread>
#include <utility>

#include "platform/DateTimeUtil.h"
#include "platform/MemoryInfo.h"
#include "platform/TextCodec.h"

namespace {

// The one-character text whose presence in a row's column-0 cell is that row's tag; built once and
// shared by every tag write.
const QString& MarkerText() {
  static const QString m{QChar(TagMarker)};
  return m;
}

// Only the marker alone counts as a tag: a column-0 text with anything more, such as the marker
// and a blank, is not a tagged row.
bool IsMarker(const QString& s) { return s.size() == 1 && s[0].unicode() == TagMarker; }

// Date-times outside the calendar's range have no text.
bool ValidDateTime(double v) { return InDateTimeRange(v); }

// A number must be finite. Any other kind is checked against the date-time range, so a NaN or
// infinite value never reaches the store.
bool ValidValue(TCellKind Kind, double v) { return Kind == ckNumber ? std::isfinite(v) : ValidDateTime(v); }

// Plain ASCII without TAB or line breaks: what SanitizeCellText would leave as it is.
bool NeedsNoSanitizing(QStringView s) {
  // Any character at or above 0x80, or a TAB, CR or LF, sends the text through SanitizeCellText.
  // For example, "12.5" passes and "a\tb" does not.
  for (QChar ch : s) {
    const char16_t c = ch.unicode();
    if (c >= 0x80 || c == u'\t' || c == u'\r' || c == u'\n') return false;
  }
  return true;
}

// The common ASCII case is returned as it is, so it skips SanitizeCellText's
// character-by-character work.
QString Sanitized(const QString& Text) { return NeedsNoSanitizing(Text) ? Text : SanitizeCellText(Text); }

}  // namespace

// The default formats are set on the store before it is sized to the grid's current size, and only
// then is it handed to the grid, which then reads and writes through FCells.
TSheetModel::TSheetModel(ISheetGrid& AGrid) : FGrid(AGrid) {
  SyncDefaults();
  FCells.Resize(FGrid.GridCells().ColCount(), FGrid.GridCells().RowCount());
  FGrid.InstallCells(&FCells);
}

// The clip buffer's cell objects are freed through ClearBufferGrid, which the buffer does not do
// itself. The grid is then detached, so it keeps no pointer to FCells once FCells is destroyed.
TSheetModel::~TSheetModel() {
  if (FClipBuffer) ClearBufferGrid(FClipBuffer.get());
  FUndoItem.reset();
  FGrid.InstallCells(nullptr);
}

// The store takes the number defaults as one TNumFormat, so each default setter calls this to push
// its new value through.
void TSheetModel::SyncDefaults() {
  FCells.SetDefaultFormats(FDefDateTimeFormat, TNumFormat{FDefNumberFormat, FDefNumberPrecision, FDefNumberDigits},
                           FDefTimeFormat, FDefHAlignment);
}

// A position outside the store reads as an empty text rather than failing.
QString TSheetModel::Cells(int ACol, int ARow) const {
  return FCells.Contains(ACol, ARow) ? FCells.Text(ACol, ARow) : QString();
}

// At least one header line and one data line, and at least one line beyond the locked pane. For
// example, Value 0 with FixedCols() 3 gives 4 columns.
void TSheetModel::SetColCount(int Value) { FGrid.SetColCount(std::max({Value, 2, FixedCols() + 1})); }
void TSheetModel::SetRowCount(int Value) { FGrid.SetRowCount(std::max({Value, 2, FixedRows() + 1})); }

void TSheetModel::SetDefNumberFormat(TFloatFormat Value) {
  // A format outside ffGeneral..ffNumber is ignored, though the defaults are still pushed to the
  // store.
  if (Value >= ffGeneral && Value <= ffNumber) FDefNumberFormat = Value;
  SyncDefaults();
}
void TSheetModel::SetDefNumberPrecision(int Value) {
  // Clamped to 2..15: a request of 20 gives 15, and 0 gives 2.
  FDefNumberPrecision = static_cast<TPrecision>(std::clamp(Value, MinNumPrecision, MaxNumPrecision));
  SyncDefaults();
}
void TSheetModel::SetDefNumberDigits(int Value) {
  FDefNumberDigits = static_cast<TDigits>(std::clamp(Value, MinNumDigits, MaxNumDigits));
  SyncDefaults();
}

// ---- positions and objects ----

uint8_t TSheetModel::GetCellPosKind(int ACol, int ARow) const {
  // For example, (0,0) is cpCorner, (0,5) is cpRowHeader and (3,0) is cpColHeader. With
  // FixedCols() 2, (1,4) is cpData | cpLockedPane, and (2,4) is plain cpData.
  if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount()) return cpOutside;
  if (ACol == 0) return ARow == 0 ? cpCorner : cpRowHeader;
  if (ARow == 0) return cpColHeader;
  return (ACol < FixedCols() || ARow < FixedRows()) ? (cpData | cpLockedPane) : cpData;
}

// A data cell's object is FCellCopy, a single member rebuilt from the store on each call. The
// pointer returned stays the same and is overwritten by the next call for any cell. Only a number
// fills Number; a date-time or time fills DateTime.
TPersistent* TSheetModel::GetCellObject(int ACol, int ARow) {
  const uint8_t pos = GetCellPosKind(ACol, ARow);
  if (pos & cpData) {
    FCellCopy = TDataCell();
    FCellCopy.Kind = FCells.Kind(ACol, ARow);
    if (FCellCopy.Kind != ckText) (FCellCopy.Kind == ckNumber ? FCellCopy.Number : FCellCopy.DateTime) = FCells.Value(ACol, ARow);
    return &FCellCopy;
  }
  // A column header gives the column's TColCell; the corner, row headers and outside positions
  // give null.
  if (pos == cpColHeader) return ColCell(ACol);
  return nullptr;
}

TCellKind TSheetModel::GetCellKind(int ACol, int ARow) { return FCells.Kind(ACol, ARow); }

// Stores the text as given, with no parsing into a value and no sanitizing, and leaves Saved
// alone.
void TSheetModel::SetCellText(int ACol, int ARow, const QString& Text) {
  FCells.SetText(ACol, ARow, Text);
  Invalidate(ACol, ARow);
}

// ---- parsing and display ----

void TSheetModel::StoreParsed(int ACol, int ARow, const QString& Text, TCellKind Kind, double Value) {
  // A parsed value goes through StoreValue, which drops a value that fails ValidValue; only ckText
  // keeps the text itself.
  if (Kind != ckText) {
    StoreValue(ACol, ARow, Kind, Value);
    return;
  }
  SetCellText(ACol, ARow, Text);
}

// Unlike SetCell, this never compares with the old content and never clears Saved.
void TSheetModel::StoreCellText(const QString& Text, int ACol, int ARow) {
  if (!IsDataPos(ACol, ARow)) return;
  const QString text = Sanitized(Text);
  double v = 0;
  const TCellKind kind = ParseCellText(text, v);  // fills v: parsed before v is passed on
  StoreParsed(ACol, ARow, text, kind, v);
}

// Sanitizes and parses like StoreCellText. It stores and clears Saved only when the kind or datum
// differs from what the cell holds.
void TSheetModel::SetCell(int ACol, int ARow, const QString& Text) {
  if (!IsDataPos(ACol, ARow)) return;
  const QString text = Sanitized(Text);
  double v = 0;
  const TCellKind kind = ParseCellText(text, v);
  const TCellKind cur = FCells.Kind(ACol, ARow);
  // The datum decides, not the display text: typing the rounded display of a value is a change.
  if (kind == cur && (kind == ckText ? FCells.HoldsText(ACol, ARow, text) : FCells.Value(ACol, ARow) == v)) return;
  StoreParsed(ACol, ARow, text, kind, v);
  Saved = false;
}

// Fast path for a field that is a plain decimal number: it skips sanitizing and full parsing. Any
// other field goes to SetCell, using Whole when given so a field that spans a whole line is not
// copied.
void TSheetModel::SetCellField(int ACol, int ARow, QStringView Field, const QString* Whole) {
  double v = 0;
  if (!IsDataPos(ACol, ARow) || !ParsePlainNumberText(Field, v)) {
    SetCell(ACol, ARow, Whole ? *Whole : Field.toString());
    return;
  }
  // An unchanged number leaves both the cell and Saved as they are.
  if (FCells.Kind(ACol, ARow) == ckNumber && FCells.Value(ACol, ARow) == v) return;
  StoreValue(ACol, ARow, ckNumber, v);
  Saved = false;
}

// Stores without touching Saved; the callers that count as user edits clear Saved themselves.
void TSheetModel::StoreValue(int ACol, int ARow, TCellKind Kind, double Value) {
  if (!IsDataPos(ACol, ARow) || !ValidValue(Kind, Value)) return;
  FCells.StoreValue(ACol, ARow, Kind, Value);
  Invalidate(ACol, ARow);
}

// Succeeds only when the cell holds exactly the asked kind. On false, Value is left untouched, so
// a number asked of a text or date-time cell fails.
bool TSheetModel::GetValue(int ACol, int ARow, TCellKind Kind, double& Value) {
  if (!IsDataPos(ACol, ARow) || FCells.Kind(ACol, ARow) != Kind) return false;
  Value = FCells.Value(ACol, ARow);
  return true;
}

// An invalid value, or the same kind and value as already held, changes nothing and leaves Saved
// as it is.
void TSheetModel::PutValue(int ACol, int ARow, TCellKind Kind, double Value) {
  if (!IsDataPos(ACol, ARow) || !ValidValue(Kind, Value)) return;
  if (FCells.Kind(ACol, ARow) == Kind && FCells.Value(ACol, ARow) == Value) return;
  StoreValue(ACol, ARow, Kind, Value);
  Saved = false;
}

// Data cells give their full-precision value text; headers and the corner give their stored text.
QString TSheetModel::GetValueText(int ACol, int ARow) {
  return IsDataPos(ACol, ARow) ? FCells.ValueText(ACol, ARow) : Cells(ACol, ARow);
}

// ---- names and column formats ----

QString TSheetModel::GetColName(int ACol) {
  // An empty column name is replaced by the prefix, a blank and the column number (for column 3,
  // "<prefix> 3"). It is written into the store, so reading a name can change the sheet.
  if (!IsDataCol(ACol)) return QString();
  QString text = FCells.Text(ACol, 0);
  if (text.isEmpty()) {
    text = FDefColNamePrefix + QLatin1Char(' ') + QString::number(ACol);
    FCells.SetText(ACol, 0, text);
  }
  return text;
}

void TSheetModel::SetColName(int ACol, const QString& Name) {
  if (!IsDataCol(ACol)) return;
  // Blanks and control characters around the name go; a leading tag marker would read back as
  // a system-set mark, and TAB or line breaks inside would split a saved line.
  QString name = Name.trimmed();
  // Removes every character with code 32 or below from both ends, which also takes control
  // characters that trimmed() may leave.
  auto trimControls = [](QString& s) {
    int a = 0, b = s.size();
    while (a < b && s[a].unicode() <= 32) ++a;
    while (b > a && s[b - 1].unicode() <= 32) --b;
    s = s.mid(a, b - a);
  };
  trimControls(name);
  // Each leading marker is removed and the ends are trimmed again, so markers separated by blanks
  // all go.
  while (name.startsWith(QChar(TagMarker))) {
    name.remove(0, 1);
    trimControls(name);
  }
  name = SanitizeCellText(name);
  // A name that comes out equal to the current one changes nothing and keeps Saved.
  if (name == FCells.Text(ACol, 0)) return;
  SetCellText(ACol, 0, name);
  Saved = false;
}

TCCHAlignment TSheetModel::GetColHAlignment(int ACol) {
  return IsDataCol(ACol) ? ColCell(ACol)->HAlignment : FDefHAlignment;
}

void TSheetModel::SetColHAlignment(int ACol, TCCHAlignment Value) {
  // An alignment value past caCenter is refused.
  if (!IsDataCol(ACol) || Value > caCenter) return;
  TColCell* cc = ColCell(ACol);
  if (cc->HAlignment == Value) return;
  cc->HAlignment = Value;
  // NoteChange advances the store's change count (what DocumentState reports), even though Saved
  // is not touched here.
  FCells.NoteChange();
  FGrid.InvalidateCol(ACol);
}

TNumFormat TSheetModel::GetColNumberFormat(int ACol) {
  // Outside the data columns, the sheet's default number format is given.
  if (!IsDataCol(ACol)) return TNumFormat{FDefNumberFormat, FDefNumberPrecision, FDefNumberDigits};
  return ColCell(ACol)->NumFormat;
}

void TSheetModel::SetColNumberFormat(int ACol, TNumFormat Value) {
  if (!IsDataCol(ACol)) return;
  // Clamped before the comparison, so an out-of-range request that clamps to the current format is
  // no change.
  Value = ClampNumFormat(Value);
  TColCell* cc = ColCell(ACol);
  if (cc->NumFormat == Value) return;
  cc->NumFormat = Value;
  FCells.NoteChange();
  FGrid.InvalidateCol(ACol);  // the cells' texts follow the format
}

QString TSheetModel::GetColDateTimeFormat(int ACol) {
  return IsDataCol(ACol) ? ColCell(ACol)->DateTimeFormat : FDefDateTimeFormat;
}

void TSheetModel::SetColDateTimeFormat(int ACol, const QString& Value) {
  if (!IsDataCol(ACol)) return;
  TColCell* cc = ColCell(ACol);
  const QString v = KeepWin1252(Value);  // as the format line of a file keeps it
  if (cc->DateTimeFormat == v) return;
  cc->DateTimeFormat = v;
  FCells.NoteChange();
  FGrid.InvalidateCol(ACol);
}

QString TSheetModel::GetColTimeFormat(int ACol) {
  return IsDataCol(ACol) ? ColCell(ACol)->TimeFormat : FDefTimeFormat;
}

void TSheetModel::SetColTimeFormat(int ACol, const QString& Value) {
  if (!IsDataCol(ACol)) return;
  TColCell* cc = ColCell(ACol);
  const QString v = KeepWin1252(Value);  // as the format line of a file keeps it
  if (cc->TimeFormat == v) return;
  cc->TimeFormat = v;
  FCells.NoteChange();
  FGrid.InvalidateCol(ACol);
}

// ---- tags ----

bool TSheetModel::IsRowTagged(int ARow) const {
  // A row's tag is stored as its column-0 text (see IsMarker), not as a separate flag.
  return IsDataRow(ARow) && IsMarker(FCells.Text(0, ARow));
}

bool TSheetModel::IsColTagged(int ACol) const {
  if (!IsDataCol(ACol)) return false;
  // FindColCell can give no column cell on this const path, and such a column counts as untagged.
  const TColCell* cc = FCells.FindColCell(ACol);
  return cc && cc->Tagged;
}

// Hidden means a size of 0. The column's width from before hiding is kept in its column cell for
// ShowCol.
bool TSheetModel::IsRowHidden(int ARow) const { return IsDataRow(ARow) && FGrid.RowHeights(ARow) == 0; }
bool TSheetModel::IsColHidden(int ACol) const { return IsDataCol(ACol) && FGrid.ColWidths(ACol) == 0; }

// Under eoUntagHidden a hidden row cannot be tagged. The counter changes only on a real tag, so
// calling this on a tagged row does nothing.
void TSheetModel::TagRow(int ARow) {
  if (!IsDataRow(ARow) || IsRowTagged(ARow)) return;
  if ((FEditOptions & eoUntagHidden) && IsRowHidden(ARow)) return;
  FCells.SetText(0, ARow, MarkerText());
  ++FTaggedRowCount;
  FGrid.InvalidateRow(ARow);
}

// No eoUntagHidden check here: a hidden row can always be untagged.
void TSheetModel::UntagRow(int ARow) {
  if (!IsRowTagged(ARow)) return;
  FCells.SetText(0, ARow, QString());
  --FTaggedRowCount;
  FGrid.InvalidateRow(ARow);
}

void TSheetModel::ToggleRowTag(int ARow) {
  if (IsRowTagged(ARow))
    UntagRow(ARow);
  else
    TagRow(ARow);
}

// As TagRow, but the mark is the column cell's Tagged flag.
void TSheetModel::TagCol(int ACol) {
  if (!IsDataCol(ACol) || IsColTagged(ACol)) return;
  if ((FEditOptions & eoUntagHidden) && IsColHidden(ACol)) return;
  ColCell(ACol)->Tagged = true;
  ++FTaggedColCount;
  FGrid.InvalidateCol(ACol);
}

void TSheetModel::UntagCol(int ACol) {
  if (!IsColTagged(ACol)) return;
  ColCell(ACol)->Tagged = false;
  --FTaggedColCount;
  FGrid.InvalidateCol(ACol);
}

// Normalizes the range, clamps To to the last line and needs From within 1..last. For example,
// From 5 and To 100 on 10 rows runs 5..9. One notice follows the whole loop, with the counts from
// before, and only when the count changed.
void TSheetModel::ApplyToLines(bool Rows, int From, int To, const std::function<void(int)>& Op) {
  if (To < From) std::swap(From, To);
  const int last = (Rows ? RowCount() : ColCount()) - 1;
  if (From < 1 || From > last) return;
  To = std::min(To, last);
  const int oldCols = FTaggedColCount, oldRows = FTaggedRowCount;
  for (int i = From; i <= To; ++i) Op(i);
  if (Rows && FTaggedRowCount != oldRows) DoColRowTagsChanged(FTaggedColCount, oldRows, false);
  if (!Rows && FTaggedColCount != oldCols) DoColRowTagsChanged(oldCols, FTaggedRowCount, false);
}

void TSheetModel::TagRows(int FromRow, int ToRow, bool Tag) {
  ApplyToLines(true, FromRow, ToRow, [&](int r) { Tag ? TagRow(r) : UntagRow(r); });
}

void TSheetModel::TagCols(int FromCol, int ToCol, bool Tag) {
  ApplyToLines(false, FromCol, ToCol, [&](int c) { Tag ? TagCol(c) : UntagCol(c); });
}

void TSheetModel::ToggleRowTags(int FromRow, int ToRow) {
  ApplyToLines(true, FromRow, ToRow, [&](int r) { ToggleRowTag(r); });
}

// Flags is indexed by column and must cover every column, or nothing happens; entry 0, the header,
// is never read. The notice is always sent, with -1 for the old column count.
void TSheetModel::SetColTags(const std::vector<bool>& Flags, int Mode, int Action) {
  if (static_cast<qsizetype>(Flags.size()) < ColCount()) return;
  for (int c = 1; c < ColCount(); ++c) {
    const int a = TagFlagAction(Flags[c], Mode, Action);
    if (a > 0) TagCol(c);
    if (a < 0) UntagCol(c);
  }
  DoColRowTagsChanged(-1, FTaggedRowCount, false);
}

// When ShowHide is set, a row is shown before it is tagged, so eoUntagHidden does not refuse it,
// and hidden before it is untagged.
void TSheetModel::SetRowTags(const std::vector<bool>& Flags, int Mode, int Action, bool ShowHide) {
  if (static_cast<qsizetype>(Flags.size()) < RowCount()) return;
  for (int r = 1; r < RowCount(); ++r) {
    const int a = TagFlagAction(Flags[r], Mode, Action);
    if (a > 0) {
      if (ShowHide) ShowRow(r);
      TagRow(r);
    } else if (a < 0) {
      if (ShowHide) HideRow(r);
      UntagRow(r);
    }
  }
  DoColRowTagsChanged(FTaggedColCount, -1, false);
}

// Recounts the markers in the cells and returns the counter from before, which callers compare
// with the new one to decide whether to notify.
int TSheetModel::CountTaggedRows() {
  const int old = FTaggedRowCount;
  int n = 0;
  for (int r = 1; r < RowCount(); ++r)
    if (IsMarker(FCells.Text(0, r))) ++n;
  FTaggedRowCount = n;
  return old;
}

int TSheetModel::CountTaggedCols() {
  const int old = FTaggedColCount;
  int n = 0;
  for (int c = 1; c < ColCount(); ++c)
    if (IsColTagged(c)) ++n;
  FTaggedColCount = n;
  return old;
}

// ---- hidden lines ----

void TSheetModel::HideRow(int ARow) {
  // Under eoUntagHidden the tag goes first. The change is noted only when the row was visible, so
  // hiding a hidden row again is no change.
  if (!IsDataRow(ARow)) return;
  if (FEditOptions & eoUntagHidden) UntagRow(ARow);
  if (FGrid.RowHeights(ARow) > 0) FCells.NoteChange();
  FGrid.SetRowHeights(ARow, 0);
}

// A shown row takes the default row height; its height from before hiding is not kept, unlike a
// column's width.
void TSheetModel::ShowRow(int ARow) {
  if (!IsDataRow(ARow) || FGrid.RowHeights(ARow) != 0) return;
  FCells.NoteChange();
  FGrid.SetRowHeights(ARow, FGrid.DefaultRowHeight());
}

void TSheetModel::HideCol(int ACol) {
  if (!IsDataCol(ACol)) return;
  TColCell* cc = ColCell(ACol);
  // The visible width is saved before it is set to 0, so that ShowCol can restore it. A column
  // already hidden keeps the width saved earlier.
  if (FGrid.ColWidths(ACol) > 0) cc->SavedWidth = FGrid.ColWidths(ACol);
  if (FEditOptions & eoUntagHidden) UntagCol(ACol);
  if (FGrid.ColWidths(ACol) > 0) FCells.NoteChange();
  FGrid.SetColWidths(ACol, 0);
}

void TSheetModel::ShowCol(int ACol) {
  if (!IsDataCol(ACol) || FGrid.ColWidths(ACol) != 0) return;
  FCells.NoteChange();
  FGrid.SetColWidths(ACol, ColCell(ACol)->SavedWidth);
}

// Negative bounds are taken as their absolute values.
void TSheetModel::HideRows(int FromRow, int ToRow, bool Hide) {
  // Negative bounds become positive before ApplyToLines clamps the range.
  ApplyToLines(true, std::abs(FromRow), std::abs(ToRow), [&](int r) { Hide ? HideRow(r) : ShowRow(r); });
}

void TSheetModel::HideCols(int FromCol, int ToCol, bool Hide) {
  ApplyToLines(false, std::abs(FromCol), std::abs(ToCol), [&](int c) { Hide ? HideCol(c) : ShowCol(c); });
}

// ---- selection and panes ----

bool TSheetModel::NormalizeRect(TGridRect& Rect, int Mode) const {
  // Swaps the corners into order. Mode 0 needs both corners inside the grid, mode 1 needs both on
  // data cells, and any other mode only orders them.
  if (Rect.Right < Rect.Left) std::swap(Rect.Left, Rect.Right);
  if (Rect.Bottom < Rect.Top) std::swap(Rect.Top, Rect.Bottom);
  if (Mode == 0)
    return GetCellPosKind(Rect.Left, Rect.Top) != cpOutside && GetCellPosKind(Rect.Right, Rect.Bottom) != cpOutside;
  if (Mode == 1)
    return (GetCellPosKind(Rect.Left, Rect.Top) & cpData) && (GetCellPosKind(Rect.Right, Rect.Bottom) & cpData);
  return true;
}

// Accepts only the shapes the sheet supports. Row 0 is allowed only for whole data columns (Left >
// 0 and Bottom on the last row), column 0 only for whole rows, and a start inside a locked pane is
// refused. For example, with FixedCols() 3, Left 2 is refused.
void TSheetModel::SetSelection(const TGridRect& Rect) {
  if (Rect == FGrid.Selection()) return;
  TGridRect r = Rect;
  if (!NormalizeRect(r, 0)) return;
  if (r.Top == 0 && !(r.Left > 0 && r.Bottom == RowCount() - 1)) return;
  if (r.Left == 0 && r.Right != ColCount() - 1) return;
  if (r.Left > 0 && r.Left < FixedCols()) return;
  if (r.Top > 0 && r.Top < FixedRows()) return;
  FGrid.SetSelection(r);
  UpdateSelStatus();
}

// Taken from the grid's selection as it is now, in this order: rows, all columns (from column 0 or
// 1 to the last), columns, else cells.
void TSheetModel::UpdateSelStatus() {
  const TGridRect s = FGrid.Selection();
  TSelStatus st = ssCells;
  if (s.Top > 0 && s.Left == 0)
    st = ssRows;
  else if (s.Top == 0 && s.Left <= 1 && s.Right == ColCount() - 1)
    st = ssAllColumns;
  else if (s.Top == 0 && s.Bottom == RowCount() - 1)
    st = ssColumns;
  SetSelStatus(st);
}

void TSheetModel::SetSelStatus(TSelStatus Value) {
  if (Value == FSelStatus) return;
  FSelStatus = Value;
  FGrid.InvalidateCell(0, 0);  // the corner shows whether all columns are selected
}

void TSheetModel::LockPanes() {
  if (FSelStatus != ssCells) return;
  const TGridRect s = FGrid.Selection();
  if (s.Left > 1) SetFixedCols(s.Left);
  if (s.Top > 1) SetFixedRows(s.Top);
}

void TSheetModel::UnlockPanes() {
  SetFixedCols(1);
  SetFixedRows(1);
  UpdateSelStatus();
}

void TSheetModel::SetFixedCols(int Value) {
  if (Value < 1 || Value > ColCount() - 1 || Value == FixedCols()) return;
  FGrid.SetFixedCols(Value);
}

void TSheetModel::SetFixedRows(int Value) {
  if (Value < 1 || Value > RowCount() - 1 || Value == FixedRows()) return;
  FGrid.SetFixedRows(Value);
}

// ---- extraction ----

int TSheetModel::GetTaggedCols(TDynIntegerArray& Cols) {
  // Recounts first, so the array size matches the columns' flags even if the counter had drifted.
  CountTaggedCols();
  const int n = FTaggedColCount;
  if (n > 0) {
    Cols.resize(n);
    int k = 0;
    for (int c = 1; c < ColCount() && k < n; ++c)
      if (IsColTagged(c)) Cols[k++] = c;
  }
  return n;
}

// Every cell of every tagged column in the rows must hold a number. At the first that does not,
// false is returned with M already resized and partly filled. ByVariables makes M column-major:
// one vector per tagged column.
bool TSheetModel::GetTaggedMatrix(TDynFloatMatrix& M, int FromRow, int ToRow, bool ByVariables) {
  if (ToRow < FromRow) std::swap(FromRow, ToRow);
  if (FromRow < 1 || ToRow >= RowCount()) return false;
  TDynIntegerArray cols;
  const int k = GetTaggedCols(cols);
  if (k < 1) return false;
  const int m = ToRow - FromRow + 1;
  // A matrix too large for memory gives false rather than an exception.
  try {
    if (ByVariables)
      M.assign(k, std::vector<double>(m));
    else
      M.assign(m, std::vector<double>(k));
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int i = 0; i < k; ++i) {
    const int c = cols[i];
    for (int j = FromRow; j <= ToRow; ++j) {
      double v = 0;
      if (!GetValue(c, j, ckNumber, v)) return false;
      if (ByVariables)
        M[i][j - FromRow] = v;
      else
        M[j - FromRow][i] = v;
    }
  }
  return true;
}

// ---- structure ----

void TSheetModel::ClearSheet() {
  FGrid.DiscardEdit();  // the sheet is replaced: an unstored edit has no case left
  // Panes are unlocked before the selection is reset, so cell (1,1) lies outside any locked pane.
  UnlockPanes();
  FGrid.SetSelection(TGridRect{1, 1, 1, 1});
  UpdateSelStatus();
  FCells.Clear();
  // The tags lived in the cells just emptied.
  FTaggedRowCount = 0;
  FTaggedColCount = 0;
  FGrid.InvalidateGrid();
}

void TSheetModel::NewSheet(int ACols, int ARows) {
  ClearSheet();
  // ACols variables plus the header column; the counts are at least 1 case and 1 variable.
  SetColCount(std::max(ACols, 1) + 1);
  SetRowCount(std::max(ARows, 1) + 1);
  for (int c = 1; c < ColCount(); ++c)
    FCells.SetText(c, 0, FDefColNamePrefix + QLatin1Char(' ') + QString::number(c));
  Saved = true;
  FTaggedRowCount = 0;
  FTaggedColCount = 0;
  // Rows hidden in the old sheet must not hide cases of the new one.
  FGrid.ResetLineSizes();
  // Both notices use -1 counts: a new sheet has no earlier size or tags to compare with.
  DoSheetSizeChanged(-1, -1, sctNewSheet);
  DoColRowTagsChanged(-1, -1, true);
}

// The selection is put back after the grid grows, so it does not move with the new rows.
void TSheetModel::AddRows(int Count) {
  if (Count <= 0) return;
  const TGridRect sel = FGrid.Selection();
  const int old = RowCount();
  SetRowCount(old + Count);
  FGrid.SetSelection(sel);
  DoSheetSizeChanged(ColCount(), old, sctRowsAdded);
}

void TSheetModel::AddCols(int Count) {
  if (Count <= 0) return;
  const TGridRect sel = FGrid.Selection();
  const int old = ColCount();
  SetColCount(old + Count);
  FGrid.SetSelection(sel);
  DoSheetSizeChanged(old, RowCount(), sctColsAdded);
}

// New lines are appended, then the block at the old end is moved to AtRow. Appending alone, with
// AtRow at or past the end, does not clear Saved.
void TSheetModel::AppendOrInsertRows(int Count, int AtRow) {
  CommitOpenEdit();
  const int old = RowCount();
  SetRowCount(old + Count);
  if (AtRow < old) {
    FGrid.MoveRowBlock(old, Count, AtRow);
    Saved = false;
  }
}

void TSheetModel::AppendOrInsertCols(int Count, int AtCol) {
  CommitOpenEdit();
  const int old = ColCount();
  SetColCount(old + Count);
  if (AtCol < old) {
    FGrid.MoveColBlock(old, Count, AtCol);
    Saved = false;
  }
}

// Notify false lets a caller fill the new rows first and then notify once, as PasteInsertRows
// does.
void TSheetModel::InsertRows(int Count, int AtRow, bool Notify) {
  if (Count <= 0 || AtRow < 1 || AtRow >= RowCount()) return;
  const TGridRect sel = FGrid.Selection();
  const int old = RowCount();
  AppendOrInsertRows(Count, AtRow);
  FGrid.SetSelection(sel);
  if (Notify) DoSheetSizeChanged(ColCount(), old, sctRowsInserted);
}

void TSheetModel::InsertCols(int Count, int AtCol, bool Notify) {
  if (Count <= 0 || AtCol < 1 || AtCol >= ColCount()) return;
  const TGridRect sel = FGrid.Selection();
  const int old = ColCount();
  AppendOrInsertCols(Count, AtCol);
  FGrid.SetSelection(sel);
  if (Notify) DoSheetSizeChanged(old, RowCount(), sctColsInserted);
}

void TSheetModel::DeleteRows(int FromRow, int ToRow) { DeleteLines(true, FromRow, ToRow); }

void TSheetModel::DeleteCols(int FromCol, int ToCol) { DeleteLines(false, FromCol, ToCol); }

// Negative bounds become positive, and the range is ordered and clamped to the data lines. Any
// open edit is stored before the structure changes. The deleted block is captured as the undo
// before any line is cut.
void TSheetModel::DeleteLines(bool Rows, int From, int To) {
  From = std::abs(From);
  To = std::abs(To);
  if (To < From) std::swap(From, To);
  const int old = Rows ? RowCount() : ColCount();
  if (From < 1 || From > old - 1) return;
  To = std::min(To, old - 1);
  const int top = FGrid.TopRow(), left = FGrid.LeftCol();
  const int n = To - From + 1;
  CommitOpenEdit();
  const TSheetMark before = Mark();
  // The last undo, the cells and the formats stay until the cut has its memory: a deletion short
  // of memory keeps them.
  std::unique_ptr<TUndoItem> lastUndo = std::move(FUndoItem);
  // The old undo item was moved aside, so SaveUndo builds a new item; the old one comes back only
  // if the cut fails.
  SaveUndo(Rows ? ukDeleteRows : ukDeleteCols,
           Rows ? TGridRect{0, From, ColCount() - 1, To} : TGridRect{From, 0, To, RowCount() - 1});
  // Which deleted rows were hidden is kept, so Undo can hide them again. When memory runs out, the
  // undo is dropped but the deletion still goes ahead.
  if (Rows && FUndoItem && FUndoItem->Kind == ukDeleteRows) {
    try {
      FUndoItem->HiddenRows.reserve(size_t(n));
      for (int r = From; r <= To; ++r) FUndoItem->HiddenRows.push_back(IsRowHidden(r));
    } catch (const std::bad_alloc&) {
      FreeUndo();  // a capture short of memory is dropped, the deletion goes on
    }
  }
  // Can throw std::bad_alloc. In that case CutLines has already restored the lines, panes and
  // undo, and the rest of this method does not run.
  CutLines(Rows, From, n, lastUndo, before);
  const int now = Rows ? RowCount() : ColCount();
  // A one-case (one-variable) sheet keeps its line: its cells are emptied instead, and the one
  // empty line left is a fresh, visible one.
  for (int k = old - n; k < now; ++k) Rows ? ClearRowCells(k) : ClearColCells(k);
  // SetRowCount never goes below 2, so deleting every case leaves one line, which the loop above
  // empties. For example, deleting row 1 of 2 rows gives old - n = 1, and row 1 is cleared and
  // shown.
  if (old - n < 2) {
    if (Rows)
      ShowRow(1);
    else if (FGrid.ColWidths(1) == 0)
      FGrid.SetColWidths(1, FGrid.DefaultColWidth());
  }
  // Removing the content of lines is a change even when the count stays (a one-case sheet).
  Saved = false;
  // The counters are recounted from the cells left; the value returned is the count from before,
  // used for the notice below.
  const int oldTagged = Rows ? CountTaggedRows() : CountTaggedCols();
  FGrid.SetTopRow(top);
  FGrid.SetLeftCol(left);
  // The selection goes to the line before the deleted range, but not into the locked pane. For
  // example, deleting rows 5..7 selects row 4.
  const int at = std::max(Rows ? FixedRows() : FixedCols(), From - 1);
  SetSelection(Rows ? TGridRect{FixedCols(), at, FixedCols(), at} : TGridRect{at, FixedRows(), at, FixedRows()});
  if (now != old)
    Rows ? DoSheetSizeChanged(ColCount(), old, sctRowsDeleted) : DoSheetSizeChanged(old, RowCount(), sctColsDeleted);
  if (Rows && FTaggedRowCount != oldTagged) DoColRowTagsChanged(FTaggedColCount, oldTagged, true);
  if (!Rows && FTaggedColCount != oldTagged) DoColRowTagsChanged(oldTagged, FTaggedRowCount, true);
}

// For example, with old 10 rows, From 3 and Count 2: rows 3..4 move to 8..9 and SetRowCount(8)
// cuts them off. Deleting lines already at the end needs no move.
void TSheetModel::CutLines(bool Rows, int From, int Count, std::unique_ptr<TUndoItem>& LastUndo,
                           const TSheetMark& Before) {
  const int old = Rows ? RowCount() : ColCount();
  const int oldFixed = Rows ? FixedRows() : FixedCols();
  const int top = FGrid.TopRow(), left = FGrid.LeftCol();
  const auto move = [&](int A, int B) { Rows ? FGrid.MoveRowBlock(A, Count, B) : FGrid.MoveColBlock(A, Count, B); };
  // The lines go to the end and are cut off there; the cut takes its memory before any cell is
  // lost, and a cut that cannot have it puts the lines back.
  const bool moved = From + Count < old;
  if (moved) move(From, old - Count);
  // a deletion reaching into the locked panes shrinks them with the sheet
  if (old - Count <= oldFixed)
    Rows ? SetFixedRows(std::max(1, old - Count - 1)) : SetFixedCols(std::max(1, old - Count - 1));
  // Only the count change can fail for memory, and it comes after the move.
  try {
    Rows ? SetRowCount(old - Count) : SetColCount(old - Count);
  } catch (const std::bad_alloc&) {
    // Only a cut that was not made is taken back (one made but not shown yet is told as made).
    if ((Rows ? RowCount() : ColCount()) == old) {
      // The block goes back to where it was, the pane size is restored, the undo held before is
      // put back, and the change count, top row and left column are restored, so the sheet reads
      // as before the call.
      if (moved) move(old - Count, From);
      if ((Rows ? FixedRows() : FixedCols()) != oldFixed)
        Rows ? FGrid.SetFixedRows(oldFixed) : FGrid.SetFixedCols(oldFixed);
      FUndoItem = std::move(LastUndo);
      FCells.SetChanges(Before.Changes);
      FGrid.SetTopRow(top);
      FGrid.SetLeftCol(left);
    }
    throw;
  }
  // Once the cut is made, the undo from before the deletion is discarded for good.
  LastUndo.reset();
}

// The row's tag text goes too, so a reused row is untagged; the counter is left for the caller's
// recount.
void TSheetModel::ClearRowCells(int ARow) {
  FCells.SetText(0, ARow, QString());
  for (int c = 1; c < ColCount(); ++c) FCells.ClearCell(c, ARow);
}

// Dropping the column cell object removes the column's formats and tag; the header text is emptied
// too.
void TSheetModel::ClearColCells(int ACol) {
  FCells.SetObject(ACol, 0, nullptr);
  FCells.SetText(ACol, 0, QString());
  for (int r = 1; r < RowCount(); ++r) FCells.ClearCell(ACol, r);
}

// Only a row clip buffer fits here; its rows span the whole width of the sheet, including column
// 0. InsertRows is not asked to notify, so a single notice follows the copy.
void TSheetModel::PasteInsertRows(int AtRow) {
  CommitOpenEdit();
  if (FClipKind != cbRows || !FClipBuffer || AtRow < 1 || AtRow >= RowCount()) return;
  const int n = FClipBuffer->RowCount();
  const int old = RowCount();
  const TSheetMark before = Mark();
  InsertRows(n, AtRow, false);
  FillInsertedLines(true, AtRow, old, before, [&] {
    CopyCellsFromBuffer(FClipBuffer.get(), TGridRect{0, AtRow, ColCount() - 1, AtRow + n - 1});
  });
  const int oldTagged = CountTaggedRows();
  DoSheetSizeChanged(ColCount(), old, sctRowsInserted);
  if (FTaggedRowCount != oldTagged) DoColRowTagsChanged(FTaggedColCount, oldTagged, true);
}

void TSheetModel::PasteInsertCols(int AtCol) {
  CommitOpenEdit();
  if (FClipKind != cbColumns || !FClipBuffer || AtCol < 1 || AtCol >= ColCount()) return;
  const int n = FClipBuffer->ColCount();
  const int old = ColCount();
  const TSheetMark before = Mark();
  InsertCols(n, AtCol, false);
  FillInsertedLines(false, AtCol, old, before, [&] {
    CopyCellsFromBuffer(FClipBuffer.get(), TGridRect{AtCol, 0, AtCol + n - 1, RowCount() - 1});
  });
  const int oldTagged = CountTaggedCols();
  DoSheetSizeChanged(old, RowCount(), sctColsInserted);
  if (FTaggedColCount != oldTagged) DoColRowTagsChanged(oldTagged, FTaggedRowCount, true);
}

// If filling runs out of memory, the inserted lines are moved to the end and cut off, and Saved
// and the change count are restored, before the exception goes on.
void TSheetModel::FillInsertedLines(bool Rows, int At, int OldCount, const TSheetMark& Before,
                                    const std::function<void()>& Fill) {
  try {
    Fill();
  } catch (const std::bad_alloc&) {
    // The lines go to the end and are cut off, with what they were given so far.
    const int count = (Rows ? RowCount() : ColCount()) - OldCount;
    if (Rows) {
      if (At < OldCount) FGrid.MoveRowBlock(At, count, OldCount);
      SetRowCount(OldCount);
    } else {
      if (At < OldCount) FGrid.MoveColBlock(At, count, OldCount);
      SetColCount(OldCount);
    }
    Saved = Before.Saved;
    FCells.SetChanges(Before.Changes);
    throw;
  }
}

// ---- undo ----

// The undo is the document's too: a command that replaced or dropped it changed what Undo does.
void TSheetModel::FreeUndo() {
  // Dropping an existing undo counts as a change of the document, through NoteChange.
  if (FUndoItem) FCells.NoteChange();
  FUndoItem.reset();
}

// The store's change count. Two equal readings mean no change came between them, including undo
// changes noted through NoteChange.
qint64 TSheetModel::DocumentState() const { return qint64(FCells.Changes()); }

// An edit still open when the structure changes would later land on whatever case then sits at
// its row and column: it is stored first, where the user typed it.
void TSheetModel::CommitOpenEdit() {
  if (FGrid.EditorMode()) FGrid.CommitEdit();
}

// ukEdit does not commit the open edit, since that edit is what is being captured; every other
// kind stores it first. Kinds above ukDeleteRows are ignored, and ukNone only drops the undo.
void TSheetModel::SaveUndo(TUndoKind Kind, const TGridRect& Rect) {
  if (Kind != ukEdit) CommitOpenEdit();
  if (Kind == ukNone) {
    FreeUndo();
    return;
  }
  if (Kind > ukDeleteRows) return;
  TGridRect r = Rect;
  // Mode 2 only orders the corners; the block captured is not checked against the grid.
  NormalizeRect(r, 2);
  if (!FUndoItem)
    FUndoItem = std::make_unique<TUndoItem>(r, Kind);
  else {
    FUndoItem->Kind = Kind;
    FUndoItem->Rect = r;
  }
  FCells.NoteChange();
  FUndoItem->RowOrder.clear();
  FUndoItem->ColOrder.clear();
  FUndoItem->OrderLineCount = 0;
  FUndoItem->HiddenRows.clear();
  // A large block of the last copy is kept for this one: fresh memory costs more than the copy.
  if (!FUndoItem->Buffer)
    FUndoItem->Buffer = std::make_unique<TBufferStringGrid>();
  else
    FUndoItem->Buffer->Clear(true);
  // A capture that runs out of memory leaves an item of kind ukNone with an empty buffer, so Undo
  // does nothing with it.
  try {
    CopyCellsToBuffer(FUndoItem->Buffer.get(), r);
  } catch (const std::bad_alloc&) {
    ClearBufferGrid(FUndoItem->Buffer.get());
    FUndoItem->Kind = ukNone;
  }
}

TUndoKind TSheetModel::GetUndoKind() const { return FUndoItem ? FUndoItem->Kind : ukNone; }

// Only one undo exists, and it is freed at the end. stUndoing keeps ApplySheetSizeChanged from
// dropping the item during the steps below.
void TSheetModel::Undo() {
  if (!FUndoItem) return;
  FSheetStates |= stUndoing;
  // An undo short of memory leaves the sheet and its undo as they were, and the sheet undoing no more.
  struct TUndoing {
    // The guard clears stUndoing on every way out of the function, including a std::bad_alloc from
    // FillInsertedLines.
    TSheetModel& M;
    ~TUndoing() { M.FSheetStates &= ~stUndoing; }
  } undoing{*this};
  TBufferStringGrid* buf = FUndoItem->Buffer.get();
  const TGridRect rect = FUndoItem->Rect;
  // An item without a buffer is treated as ukNone.
  switch (buf ? FUndoItem->Kind : ukNone) {
    case ukNone:
      break;
    case ukDeleteCols: {
      const int old = ColCount();
      CommitOpenEdit();
      const TSheetMark before = Mark();
      // The deleted columns are inserted at their old place and refilled from the buffer. Their
      // order is restored only when OrderLineCount still matches the column count, and the
      // selection then spans the restored block.
      AppendOrInsertCols(buf->ColCount(), rect.Left);
      FillInsertedLines(false, rect.Left, old, before, [&] { CopyCellsFromBuffer(buf, rect); });
      TGridRect sel = rect;
      if (!FUndoItem->ColOrder.empty() && FUndoItem->OrderLineCount == ColCount()) {
        RestoreColOrder(rect.Left, FUndoItem->ColOrder);
        sel.Right = rect.Left + static_cast<int>(FUndoItem->ColOrder.size()) - 1;
      }
      SetSelection(sel);
      const int oldTagged = CountTaggedCols();
      DoSheetSizeChanged(old, RowCount(), sctColsInserted);
      if (FTaggedColCount != oldTagged) DoColRowTagsChanged(oldTagged, FTaggedRowCount, true);
      break;
    }
    case ukDeleteRows: {
      const int old = RowCount();
      CommitOpenEdit();
      const TSheetMark before = Mark();
      AppendOrInsertRows(buf->RowCount(), rect.Top);
      FillInsertedLines(true, rect.Top, old, before, [&] { CopyCellsFromBuffer(buf, rect); });
      // Set directly, not through HideRow, so that the rows keep the tags they had.
      const std::vector<bool>& hidden = FUndoItem->HiddenRows;
      // HiddenRows is indexed from rect.Top; positions outside the data rows are skipped.
      for (int j = 0; j < static_cast<int>(hidden.size()); ++j)
        if (hidden[j] && IsDataRow(rect.Top + j)) FGrid.SetRowHeights(rect.Top + j, 0);
      TGridRect sel = rect;
      if (!FUndoItem->RowOrder.empty() && FUndoItem->OrderLineCount == RowCount()) {
        RestoreRowOrder(rect.Top, FUndoItem->RowOrder);
        sel.Bottom = rect.Top + static_cast<int>(FUndoItem->RowOrder.size()) - 1;
      }
      SetSelection(sel);
      const int oldTagged = CountTaggedRows();
      DoSheetSizeChanged(ColCount(), old, sctRowsInserted);
      if (FTaggedRowCount != oldTagged) DoColRowTagsChanged(FTaggedColCount, oldTagged, true);
      break;
    }
    default: {
      const int oldCols = FTaggedColCount, oldRows = FTaggedRowCount;
      // A sort with a saved row order is undone by reordering the rows and restoring the case
      // headers, not by copying cells. The order is applied only when the row count still matches.
      if (FUndoItem->Kind == ukSort && !FUndoItem->RowOrder.empty()) {
        if (FUndoItem->OrderLineCount == RowCount()) RestoreRowOrder(rect.Top, FUndoItem->RowOrder);
        RestoreCaseHeaders(rect.Top, rect.Bottom, FUndoItem->CaseHeaders);
      } else {
        CopyCellsFromBuffer(buf, rect);
      }
      SetSelection(rect);
      if (FUndoItem->Kind == ukSort) RowsReordered();
      // Tags may have come back with the restored cells, so both counters are recounted before the
      // comparison.
      CountTaggedCols();
      CountTaggedRows();
      // The restored state differs from the one the user may have saved.
      Saved = false;
      if (FTaggedColCount != oldCols || FTaggedRowCount != oldRows) DoColRowTagsChanged(oldCols, oldRows, false);
      break;
    }
  }
  FreeUndo();
}

// ---- line moves and events ----

void TSheetModel::LineMoved(bool Rows) {
  // Any move of a line clears Saved and drops the undo. A column move also clears a row clip
  // buffer.
  Saved = false;
  if (Rows)
    RowsReordered();
  else if (FClipKind == cbRows)
    ClearClipBuffer();
  FreeUndo();
}

// With a hook set, the default handling in ApplySheetSizeChanged runs only if the hook calls it.
void TSheetModel::DoSheetSizeChanged(int OldColCount, int OldRowCount, TSizeChangeType ChangeType) {
  if (SheetSizeChangedHook)
    SheetSizeChangedHook(OldColCount, OldRowCount, ChangeType);
  else
    ApplySheetSizeChanged(OldColCount, OldRowCount, ChangeType);
}

// Resets the search range to the whole data area. The undo is dropped unless the change is a
// deletion, which has just saved its own, or an Undo is running. A clip buffer is cleared when the
// sheet's size across its lines has changed, since its lines no longer fit.
void TSheetModel::ApplySheetSizeChanged(int OldColCount, int OldRowCount, TSizeChangeType ChangeType) {
  if (ChangeType != sctNewSheet) Saved = false;
  FSearchRange.Area = TGridRect{FixedCols(), FixedRows(), ColCount() - 1, RowCount() - 1};
  FSearchRange.StartCell = TGridCoord{FixedCols(), FixedRows()};
  FSearchRange.EndCell = TGridCoord{ColCount() - 1, RowCount() - 1};
  if (ChangeType != sctColsDeleted && ChangeType != sctRowsDeleted && !(FSheetStates & stUndoing)) FreeUndo();
  if ((FClipKind == cbColumns && OldRowCount != RowCount()) || (FClipKind == cbRows && OldColCount != ColCount()))
    ClearClipBuffer();
  FGrid.SheetSizeChanged(OldColCount, OldRowCount, ChangeType);
}

void TSheetModel::DoColRowTagsChanged(int OldTaggedColCount, int OldTaggedRowCount, bool SheetSizeChanged) {
  if (ColRowTagsChangedHook)
    ColRowTagsChangedHook(OldTaggedColCount, OldTaggedRowCount, SheetSizeChanged);
  else
    ApplyColRowTagsChanged(OldTaggedColCount, OldTaggedRowCount, SheetSizeChanged);
}

void TSheetModel::ApplyColRowTagsChanged(int OldTaggedColCount, int OldTaggedRowCount, bool SheetSizeChanged) {
  // Passing -1 for both counts, as a load does, leaves Saved alone; any other count clears it.
  if (OldTaggedColCount >= 0 || OldTaggedRowCount >= 0) Saved = false;
  FGrid.ColRowTagsChanged(OldTaggedColCount, OldTaggedRowCount, SheetSizeChanged);
}

// ---- fields, and whole sheets for the codec ----

int TSheetModel::CountFields(const QString& Line, QChar Separator) const {
  // Fields are separators plus one, capped at INT_MAX: "a,b," gives 3, and an empty line gives 1.
  return static_cast<int>(std::min<qsizetype>(Line.count(Separator) + 1, INT_MAX));
}

void TSheetModel::SetSaveFormat(TFileFormat Value) {
  if (Value > ffCSVTextTag) return;
  FSaveFormat = Value;
  // The tagged formats are kept as the tag marker in the corner cell; the others empty it.
  SetCellText(0, 0, (Value == ffTSVTextTag || Value == ffCSVTextTag) ? MarkerText() : QString());
}

// In row 0, a leading marker tags the column, and UntagName untags a column without one. In column
// 0 the text is stored as it is, so a lone marker tags the row, but the row counter is not updated
// here. Any other cell is a data field.
void TSheetModel::StoreField(int ACol, int ARow, QStringView Field, bool UntagName, const QString* Whole) {
  if (ARow == 0 && ACol >= 1) {
    QString name = Whole ? *Whole : Field.toString();
    if (name.startsWith(QChar(TagMarker))) {
      name.remove(0, 1);
      TagCol(ACol);
    } else if (UntagName) {
      UntagCol(ACol);
    }
    // A further marker would read back as a system-set mark.
    while (name.startsWith(QChar(TagMarker))) name.remove(0, 1);
    name = SanitizeCellText(name);
    if (name != FCells.Text(ACol, 0)) {
      SetCellText(ACol, 0, name);
      Saved = false;
    }
  } else if (ACol == 0) {
    const QString t = Sanitized(Whole ? *Whole : Field.toString());
    if (t != FCells.Text(0, ARow)) {
      SetCellText(0, ARow, t);
      Saved = false;
    }
  } else {
    SetCellField(ACol, ARow, Field, Whole);
  }
}

// For a fresh cell only. It returns the kind stored, ckNone when the store refused the value or
// the text is empty, and ckText when the caller must keep Field, which has been sanitized in
// place. Column 0 is never parsed.
TCellKind TSheetModel::SortFreshField(int ACol, int ARow, QString& Field) {
  double v = 0;
  if (ACol >= 1 && ParsePlainNumberText(Field, v)) return FCells.PutFreshNumber(ACol, ARow, v) ? ckNumber : ckNone;
  Field = Sanitized(Field);
  if (ACol >= 1) {
    const TCellKind kind = ParseCellText(Field, v);
    if (kind != ckText) return FCells.PutFreshValue(ACol, ARow, kind, v) ? kind : ckNone;
  }
  return Field.isEmpty() ? ckNone : ckText;
}

QString TSheetModel::SanitizedText(const QString& Field) { return Sanitized(Field); }

// Line FirstLine + i goes to row Rect.Top + i. Each line's field count is compared with Width to
// set the excess and missing flags. For example, "a\tb" with Width 3 sets prMissingFields, fills
// two columns and leaves the third as it was. Fields past Rect.Right are ignored.
TPasteResult TSheetModel::WriteTabLines(const QStringList& List, int FirstLine, const TGridRect& Rect, int Width) {
  TPasteResult res = 0;
  for (int r = Rect.Top; r <= Rect.Bottom; ++r) {
    const qsizetype k = FirstLine + (r - Rect.Top);
    if (k >= List.size()) break;
    const QString& line = List[k];
    const qsizetype e = line.count(QLatin1Char('\t')) + 1;
    if (e > Width) res |= prExcessFields;
    if (e < Width) res |= prMissingFields;
    qsizetype pos = 0;
    for (int c = Rect.Left; c <= Rect.Right && pos <= line.size(); ++c) {
      qsizetype t = line.indexOf(QLatin1Char('\t'), pos);
      if (t < 0) t = line.size();
      // A line of one field is that field's text as it is, not a copy (a huge one would not fit twice).
      StoreField(c, r, QStringView(line).mid(pos, t - pos), true, pos == 0 && t == line.size() ? &line : nullptr);
      pos = t + 1;
    }
  }
  return res;
}

// Make builds the new sheet in a scratch model with this sheet's settings. If Make throws, this
// sheet is untouched, because TakeSheet has not yet run.
void TSheetModel::ReplaceSheet(const std::function<void(TSheetModel& Fresh)>& Make) {
  TPlainSheetGrid grid;
  TSheetModel fresh(grid);
  LendSettings(fresh);
  Make(fresh);
  FGrid.DiscardEdit();  // the sheet is replaced: an unstored edit has no case left
  TakeSheet(fresh);
  // Let the new sheet show, without handling user input in the middle of the load.
  FGrid.ShowNow();
  CountTaggedRows();
  CountTaggedCols();
  DoColRowTagsChanged(-1, -1, false);
}

// Only the defaults and edit options pass over; no cells, tags or undo.
void TSheetModel::LendSettings(TSheetModel& Other) const {
  Other.FDefNumberFormat = FDefNumberFormat;
  Other.FDefNumberPrecision = FDefNumberPrecision;
  Other.FDefNumberDigits = FDefNumberDigits;
  Other.FDefDateTimeFormat = FDefDateTimeFormat;
  Other.FDefTimeFormat = FDefTimeFormat;
  Other.FDefHAlignment = FDefHAlignment;
  Other.FDefColNamePrefix = FDefColNamePrefix;
  Other.FEditOptions = FEditOptions;
  Other.SyncDefaults();
}

// After the swap, Loaded holds the old cells and frees them when it is destroyed.
void TSheetModel::TakeSheet(TSheetModel& Loaded) {
  ClearSheet();
  FCells.SwapCells(Loaded.FCells);
  // The grid takes the size of the store it is given: given its own for a moment, then this one
  // again, it takes the new sheet's size without resizing the cells.
  FGrid.InstallCells(nullptr);
  FGrid.InstallCells(&FCells);
  Saved = true;
  FTaggedRowCount = 0;
  FTaggedColCount = 0;
  // Rows hidden in the old sheet must not hide cases of the new one.
  FGrid.ResetLineSizes();
  FGrid.InvalidateGrid();
  DoSheetSizeChanged(-1, -1, sctNewSheet);
  DoColRowTagsChanged(-1, -1, true);
}

// Rect is ordered in place, which the caller can see; a range reaching outside the grid gives no
// lines.
void TSheetModel::RangeToStrings(QStringList& List, TGridRect& Rect, TRangeTextOptions Options) {
  if (!NormalizeRect(Rect, 0)) return;
  RangeLines(List, Rect, Options, qint64(Rect.Right - Rect.Left + 1) * (Rect.Bottom - Rect.Top + 1));
}

// Hidden lines are skipped unless rtoIncludeHidden is set. If no column is left, nothing is
// appended. The case lines are made in rows order, and threads are used only when the range holds
// no date-time or time cell.
void TSheetModel::RangeLines(QStringList& List, const TGridRect& Rect, TRangeTextOptions Options, qint64 WorkCells) {
  const bool all = Options & rtoIncludeHidden;
  std::vector<int> cols;
  for (int c = Rect.Left; c <= Rect.Right; ++c)
    if (all || !IsColHidden(c)) cols.push_back(c);
  if (cols.empty()) return;
  std::vector<int> rows;
  rows.reserve(size_t(Rect.Bottom - Rect.Top + 1));
  for (int r = Rect.Top; r <= Rect.Bottom; ++r)
    if (all || !IsRowHidden(r)) rows.push_back(r);
  // Only reads the cells: the lines of cases can be made side by side.
  // Made in a scratch text that keeps its room from line to line; the line keeps only its size.
  auto caseLine = [&](int r, QString& line) {
    line.truncate(0);
    for (size_t i = 0; i < cols.size(); ++i) {
      const int c = cols[i];
      if (i) line += QLatin1Char('\t');
      if (c == 0)
        line += FCells.Text(0, r);
      else if (Options & rtoDisplayText)
        line += FCells.Text(c, r);
      else
        FCells.AppendValueText(line, c, r);
    }
    // Returns a copy sized to the line, so the scratch text keeps its room for the next row.
    return QString(line.constData(), line.size());
  };
  std::vector<QString> lines(rows.size());
  size_t first = 0;
  // The names line is made first, on the calling thread, with the tag marker before a tagged name
  // under rtoTagMarks. Only the case lines after it are split.
  if (!rows.empty() && rows[0] == 0) {
    // Names are made on demand (GetColName), which changes the sheet: not side by side.
    QString line;
    for (size_t i = 0; i < cols.size(); ++i) {
      const int c = cols[i];
      if (i) line += QLatin1Char('\t');
      if (c == 0) {
        line += FCells.Text(0, 0);
      } else {
        if ((Options & rtoTagMarks) && IsColTagged(c)) line += QChar(TagMarker);
        line += GetColName(c);
      }
    }
    lines[0] = line;
    first = 1;
  }
  // Number texts are made without shared state; date-time texts go through the date formats,
  // so only a range of numbers and texts is split among threads.
  bool numbersOnly = !(Options & rtoDisplayText);
  for (size_t i = 0; i < cols.size() && numbersOnly; ++i)
    for (size_t k = first; k < rows.size() && numbersOnly; ++k) {
      const TCellKind kind = FCells.Kind(cols[i], rows[k]);
      numbersOnly = kind != ckDateTime && kind != ckTime;
    }
  // Each thread has its own scratch text and writes only its own entries of lines, so no two
  // threads write the same entry.
  SplitAmongThreads(first, rows.size(), numbersOnly ? SheetThreadCount(WorkCells) : 1u, [&](size_t from, size_t to) {
    QString scratch;
    for (size_t k = from; k < to; ++k) lines[k] = caseLine(rows[k], scratch);
  });
  // The lines are appended to whatever List held already, and moved rather than copied.
  List.reserve(List.size() + static_cast<qsizetype>(lines.size()));
  for (QString& line : lines) List << std::move(line);
}

// Rows per piece are PieceCells divided by the range width, at least 1. For example, 65536 cells
// and a width of 100 give pieces of 655 rows. A false from Piece stops the walk and is returned.
bool TSheetModel::ForRowPieces(const TGridRect& Rect, const std::function<bool(int Top, int Bottom)>& Piece) const {
  const qint64 width = std::max(Rect.Right - Rect.Left + 1, 1);
  const int rows = static_cast<int>(std::clamp<qint64>(SheetSplit().PieceCells / width, 1, INT_MAX));
  for (int top = Rect.Top; top <= Rect.Bottom; top += rows)
    if (!Piece(top, int(std::min<qint64>(qint64(top) + rows - 1, Rect.Bottom)))) return false;
  return true;
}

// ---- the plain grid ----


void TPlainSheetGrid::SetSize(int Cols, int Rows) {
  // A size below 1 is raised to 1 in each direction.
  Cols = std::max(Cols, 1);
  Rows = std::max(Rows, 1);
  // The memory is taken before anything changes: a grid short of it stays as it was.
  m_geom.Reserve(Cols, Rows);
  m_cells->Resize(Cols, Rows);
  m_geom.SetSize(Cols, Rows);
}

// Null returns the grid to its own store. Either way the grid takes that store's size, as
// TakeSheet relies on.
void TPlainSheetGrid::InstallCells(TGridCells* Store) {
  m_cells = Store ? Store : &m_own;
  // The grid takes the store's size, at least one cell.
  SetSize(m_cells->ColCount(), m_cells->RowCount());
}

void TPlainSheetGrid::SetColCount(int Value) { SetSize(Value, m_cells->RowCount()); }

void TPlainSheetGrid::SetRowCount(int Value) { SetSize(m_cells->ColCount(), Value); }

void TPlainSheetGrid::SetFixedCols(int Value) { m_geom.SetFixedCols(Value); }

void TPlainSheetGrid::SetFixedRows(int Value) { m_geom.SetFixedRows(Value); }

void TPlainSheetGrid::ResetLineSizes() {
  m_geom.SetDefaultColWidth(m_geom.DefaultColWidth());
  m_geom.SetDefaultRowHeight(m_geom.DefaultRowHeight());
}

// The sizes follow the cells; a move the store refuses moves neither.
void TPlainSheetGrid::MoveRowBlock(int From, int Count, int To) {
  if (m_cells->MoveRows(From, Count, To)) m_geom.MoveRows(From, Count, To);
}

void TPlainSheetGrid::MoveColBlock(int From, int Count, int To) {
  if (m_cells->MoveCols(From, Count, To)) m_geom.MoveCols(From, Count, To);
}

void TPlainSheetGrid::PermuteRowBlock(int From, const std::vector<int>& Order) {
  if (m_cells->PermuteRows(From, Order)) m_geom.PermuteRows(From, Order);
}

void TPlainSheetGrid::PermuteColBlock(int From, const std::vector<int>& Order) {
  if (m_cells->PermuteCols(From, Order)) m_geom.PermuteCols(From, Order);
}

// With no callback set, the notice is dropped.
void TPlainSheetGrid::SheetSizeChanged(int OldColCount, int OldRowCount, TSizeChangeType ChangeType) {
  if (OnSheetSizeChanged) OnSheetSizeChanged(OldColCount, OldRowCount, ChangeType);
}

void TPlainSheetGrid::ColRowTagsChanged(int OldTaggedColCount, int OldTaggedRowCount, bool SheetSizeChanged) {
  if (OnColRowTagsChanged) OnColRowTagsChanged(OldTaggedColCount, OldTaggedRowCount, SheetSizeChanged);
}

void TPlainSheetGrid::ConfirmReplace(const QString& SearchStr, bool& Replace, bool& CancelSearch, bool& YesToAll) {
  if (OnReplaceConfirm) OnReplaceConfirm(SearchStr, Replace, CancelSearch, YesToAll);
}
