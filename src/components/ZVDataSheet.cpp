#include "components/ZVDataSheet.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

#include "platform/DateTimeUtil.h"
#include "platform/MathUtil.h"
#include "platform/TextCodec.h"

namespace {

const QString& MarkerText() {
  static const QString m{QChar(TagMarker)};
  return m;
}

bool IsMarker(const QString& s) { return s.size() == 1 && s[0].unicode() == TagMarker; }

// Date-times outside the calendar's range have no text.
bool ValidDateTime(double v) { return InDateTimeRange(v); }

void CopyFormats(TBufferStringGrid::TColFormats& f, const TColCell* cc) {
  f.Known = cc != nullptr;
  if (!cc) return;
  f.NumFormat = cc->NumFormat;
  f.DateTimeFormat = cc->DateTimeFormat;
  f.TimeFormat = cc->TimeFormat;
}

}  // namespace

TUndoItem::TUndoItem(TZVDataSheet* AOwner, const TGridRect& ARect, TUndoKind AKind)
    : Rect(ARect), Kind(AKind), m_owner(AOwner) {}

TUndoItem::~TUndoItem() {
  if (Buffer) m_owner->ClearBufferGrid(Buffer.get());
}

// ---- construction ----

TZVDataSheet::TZVDataSheet(QWidget* AOwner) : TStringGrid(AOwner) {
  FScrollTimer = new QTimer(this);
  FScrollTimer->setInterval(FScrollFreq);
  connect(FScrollTimer, &QTimer::timeout, this, [this] { ScrollTimerTick(); });
  TStringGrid::SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect |
                          goDrawFocusSelected | goColSizing | goTabs | goThumbTracking);
  TStringGrid::SetDefaultDrawing(false);
  SetColor(clWindow);
  SetTagBkgColor(FTagBkgColor);
  UpdateFontCache();
}

TZVDataSheet::~TZVDataSheet() {
  EndEditor(false);
  FScrollTimer->stop();
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c) FreeCellObject(c, r);
  if (FClipBuffer) ClearBufferGrid(FClipBuffer.get());
  FUndoItem.reset();
}

void TZVDataSheet::SetColCount(int Value) { TStringGrid::SetColCount(std::max({Value, 2, FixedCols() + 1})); }
void TZVDataSheet::SetRowCount(int Value) { TStringGrid::SetRowCount(std::max({Value, 2, FixedRows() + 1})); }

void TZVDataSheet::SetDefNumberFormat(TFloatFormat Value) {
  if (Value >= ffGeneral && Value <= ffNumber) FDefNumberFormat = Value;
}
void TZVDataSheet::SetDefNumberPrecision(int Value) {
  FDefNumberPrecision = static_cast<TPrecision>(std::clamp(Value, 2, 15));
}
void TZVDataSheet::SetDefNumberDigits(int Value) {
  FDefNumberDigits = static_cast<TDigits>(std::clamp(Value, 0, 15));
}

// ---- positions and objects ----

uint8_t TZVDataSheet::GetCellPosKind(int ACol, int ARow) const {
  if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount()) return cpOutside;
  if (ACol == 0) return ARow == 0 ? cpCorner : cpRowHeader;
  if (ARow == 0) return cpColHeader;
  return (ACol < FixedCols() || ARow < FixedRows()) ? (cpData | cpLockedPane) : cpData;
}

TDataCell* TZVDataSheet::DataCell(int ACol, int ARow) {
  TCellStore::TCell& cell = CellStore().At(ACol, ARow);
  if (!cell.Object) cell.Object = new TDataCell;
  return static_cast<TDataCell*>(cell.Object);
}

TColCell* TZVDataSheet::ColCell(int ACol) {
  TCellStore::TCell& cell = CellStore().At(ACol, 0);
  if (!cell.Object)
    cell.Object = new TColCell(FDefDateTimeFormat, TNumFormat{FDefNumberFormat, FDefNumberPrecision, FDefNumberDigits},
                               FDefTimeFormat, FDefHAlignment);
  return static_cast<TColCell*>(cell.Object);
}

TPersistent* TZVDataSheet::GetCellObject(int ACol, int ARow) {
  const uint8_t pos = GetCellPosKind(ACol, ARow);
  if (pos & cpData) return DataCell(ACol, ARow);
  if (pos == cpColHeader) return ColCell(ACol);
  return nullptr;
}

TCellKind TZVDataSheet::GetCellKind(int ACol, int ARow) {
  if (!IsDataPos(ACol, ARow)) return ckNone;
  return DataCell(ACol, ARow)->Kind;
}

void TZVDataSheet::FreeCellObject(int ACol, int ARow) {
  TCellStore::TCell& cell = CellStore().At(ACol, ARow);
  delete cell.Object;
  cell.Object = nullptr;
}

void TZVDataSheet::SetCellText(int ACol, int ARow, const QString& Text) {
  CellStore().At(ACol, ARow).Text = Text;
  InvalidateCell(ACol, ARow);
}

// ---- parsing and display ----

void TZVDataSheet::StoreParsed(int ACol, int ARow, const QString& Text, TCellKind Kind, double Value) {
  if (Kind != ckText) {
    StoreValue(ACol, ARow, Kind, Value);
    return;
  }
  DataCell(ACol, ARow)->Kind = ckText;
  SetCellText(ACol, ARow, Text);
}

void TZVDataSheet::StoreCellText(const QString& Text, int ACol, int ARow) {
  if (!IsDataPos(ACol, ARow)) return;
  const QString text = SanitizeCellText(Text);
  double v = 0;
  StoreParsed(ACol, ARow, text, ParseCellText(text, v), v);
}

void TZVDataSheet::SetCell(int ACol, int ARow, const QString& Text) {
  if (!IsDataPos(ACol, ARow)) return;
  const QString text = SanitizeCellText(Text);
  double v = 0;
  const TCellKind kind = ParseCellText(text, v);
  const TCellStore::TCell& cell = CellStore().At(ACol, ARow);
  const auto* dc = static_cast<const TDataCell*>(cell.Object);
  const TCellKind cur = dc ? dc->Kind : ckText;
  // The datum decides, not the display text: typing the rounded display of a value is a change.
  if (kind == cur) {
    if (kind == ckText && cell.Text == text) return;
    if (kind == ckNumber && dc->Number == v) return;
    if ((kind == ckDateTime || kind == ckTime) && dc->DateTime == v) return;
  }
  StoreParsed(ACol, ARow, text, kind, v);
  Saved = false;
}

void TZVDataSheet::StoreValue(int ACol, int ARow, TCellKind Kind, double Value) {
  const bool valid = Kind == ckNumber ? std::isfinite(Value) : ValidDateTime(Value);
  if (!IsDataPos(ACol, ARow) || !valid) return;
  TDataCell* dc = DataCell(ACol, ARow);
  dc->Kind = Kind;
  (Kind == ckNumber ? dc->Number : dc->DateTime) = Value;
  SetCellText(ACol, ARow, CellDisplayText(*dc, *ColCell(ACol)));
}

void TZVDataSheet::StoreNumber(int ACol, int ARow, double Value) { StoreValue(ACol, ARow, ckNumber, Value); }
void TZVDataSheet::StoreDateTime(int ACol, int ARow, double Value) { StoreValue(ACol, ARow, ckDateTime, Value); }
void TZVDataSheet::StoreTime(int ACol, int ARow, double Value) { StoreValue(ACol, ARow, ckTime, Value); }

bool TZVDataSheet::GetNumber(int ACol, int ARow, double& Value) {
  if (!IsDataPos(ACol, ARow)) return false;
  const TDataCell* dc = DataCell(ACol, ARow);
  if (dc->Kind != ckNumber) return false;
  Value = dc->Number;
  return true;
}

void TZVDataSheet::PutNumber(int ACol, int ARow, double Value) {
  if (!IsDataPos(ACol, ARow) || !std::isfinite(Value)) return;
  const TDataCell* dc = DataCell(ACol, ARow);
  if (dc->Kind == ckNumber && dc->Number == Value) return;
  StoreNumber(ACol, ARow, Value);
  Saved = false;
}

bool TZVDataSheet::GetDateTime(int ACol, int ARow, double& Value) {
  if (!IsDataPos(ACol, ARow)) return false;
  const TDataCell* dc = DataCell(ACol, ARow);
  if (dc->Kind != ckDateTime) return false;
  Value = dc->DateTime;
  return true;
}

void TZVDataSheet::PutDateTime(int ACol, int ARow, double Value) {
  if (!IsDataPos(ACol, ARow) || !ValidDateTime(Value)) return;
  const TDataCell* dc = DataCell(ACol, ARow);
  if (dc->Kind == ckDateTime && dc->DateTime == Value) return;
  StoreDateTime(ACol, ARow, Value);
  Saved = false;
}

bool TZVDataSheet::GetTime(int ACol, int ARow, double& Value) {
  if (!IsDataPos(ACol, ARow)) return false;
  const TDataCell* dc = DataCell(ACol, ARow);
  if (dc->Kind != ckTime) return false;
  Value = dc->DateTime;
  return true;
}

void TZVDataSheet::PutTime(int ACol, int ARow, double Value) {
  if (!IsDataPos(ACol, ARow) || !ValidDateTime(Value)) return;
  const TDataCell* dc = DataCell(ACol, ARow);
  if (dc->Kind == ckTime && dc->DateTime == Value) return;
  StoreTime(ACol, ARow, Value);
  Saved = false;
}

QString TZVDataSheet::GetValueText(int ACol, int ARow) {
  if (!IsDataPos(ACol, ARow)) return Cells(ACol, ARow);
  // A cell without value object is a text cell; reading it must not create one (saving a
  // sparse sheet would otherwise fill it with objects).
  const auto* dc = static_cast<const TDataCell*>(Objects(ACol, ARow));
  return dc ? CellValueText(*dc, CellStore().At(ACol, ARow).Text) : CellStore().At(ACol, ARow).Text;
}

// ---- names and column formats ----

QString TZVDataSheet::GetColName(int ACol) {
  if (!IsDataCol(ACol)) return QString();
  QString& text = CellStore().At(ACol, 0).Text;
  if (text.isEmpty()) text = FDefColNamePrefix + QLatin1Char(' ') + QString::number(ACol);
  return text;
}

void TZVDataSheet::SetColName(int ACol, const QString& Name) {
  if (!IsDataCol(ACol)) return;
  // Blanks and control characters around the name go; a leading tag marker would read back as
  // a system-set mark, and TAB or line breaks inside would split a saved line.
  QString name = Name.trimmed();
  auto trimControls = [](QString& s) {
    int a = 0, b = s.size();
    while (a < b && s[a].unicode() <= 32) ++a;
    while (b > a && s[b - 1].unicode() <= 32) --b;
    s = s.mid(a, b - a);
  };
  trimControls(name);
  while (name.startsWith(QChar(TagMarker))) {
    name.remove(0, 1);
    trimControls(name);
  }
  name = SanitizeCellText(name);
  if (name == CellStore().At(ACol, 0).Text) return;
  SetCellText(ACol, 0, name);
  Saved = false;
}

TCCHAlignment TZVDataSheet::GetColHAlignment(int ACol) {
  return IsDataCol(ACol) ? ColCell(ACol)->HAlignment : FDefHAlignment;
}

void TZVDataSheet::SetColHAlignment(int ACol, TCCHAlignment Value) {
  if (!IsDataCol(ACol) || Value > caCenter) return;
  TColCell* cc = ColCell(ACol);
  if (cc->HAlignment == Value) return;
  cc->HAlignment = Value;
  InvalidateCol(ACol);
}

TNumFormat TZVDataSheet::GetColNumberFormat(int ACol) {
  if (!IsDataCol(ACol)) return TNumFormat{FDefNumberFormat, FDefNumberPrecision, FDefNumberDigits};
  return ColCell(ACol)->NumFormat;
}

void TZVDataSheet::SetColNumberFormat(int ACol, TNumFormat Value) {
  if (!IsDataCol(ACol)) return;
  Value = ClampNumFormat(Value);
  TColCell* cc = ColCell(ACol);
  if (cc->NumFormat == Value) return;
  cc->NumFormat = Value;
  ReformatColumn(ACol, ckNumber);
}

QString TZVDataSheet::GetColDateTimeFormat(int ACol) {
  return IsDataCol(ACol) ? ColCell(ACol)->DateTimeFormat : FDefDateTimeFormat;
}

void TZVDataSheet::SetColDateTimeFormat(int ACol, const QString& Value) {
  if (!IsDataCol(ACol)) return;
  TColCell* cc = ColCell(ACol);
  const QString v = KeepWin1252(Value);  // as the format line of a file keeps it
  if (cc->DateTimeFormat == v) return;
  cc->DateTimeFormat = v;
  ReformatColumn(ACol, ckDateTime);
}

QString TZVDataSheet::GetColTimeFormat(int ACol) {
  return IsDataCol(ACol) ? ColCell(ACol)->TimeFormat : FDefTimeFormat;
}

void TZVDataSheet::SetColTimeFormat(int ACol, const QString& Value) {
  if (!IsDataCol(ACol)) return;
  TColCell* cc = ColCell(ACol);
  const QString v = KeepWin1252(Value);  // as the format line of a file keeps it
  if (cc->TimeFormat == v) return;
  cc->TimeFormat = v;
  ReformatColumn(ACol, ckTime);
}

void TZVDataSheet::ReformatCell(int ACol, int ARow, const TColCell* Fmt) {
  const TDataCell* dc = DataCell(ACol, ARow);
  if (dc->Kind != ckText) SetCellText(ACol, ARow, CellDisplayText(*dc, *Fmt));
}

void TZVDataSheet::ReformatColumn(int ACol, TCellKind Kind) {
  const TColCell* fmt = ColCell(ACol);
  for (int r = 1; r < RowCount(); ++r)
    if (DataCell(ACol, r)->Kind == Kind) ReformatCell(ACol, r, fmt);
}

// ---- tags ----

bool TZVDataSheet::IsRowTagged(int ARow) const {
  return IsDataRow(ARow) && IsMarker(CellStore().At(0, ARow).Text);
}

bool TZVDataSheet::IsColTagged(int ACol) const {
  if (!IsDataCol(ACol)) return false;
  const auto* cc = static_cast<const TColCell*>(CellStore().At(ACol, 0).Object);
  return cc && cc->Tagged;
}

bool TZVDataSheet::IsRowHidden(int ARow) const { return IsDataRow(ARow) && RowHeights(ARow) == 0; }
bool TZVDataSheet::IsColHidden(int ACol) const { return IsDataCol(ACol) && ColWidths(ACol) == 0; }

void TZVDataSheet::TagRow(int ARow) {
  if (!IsDataRow(ARow) || IsRowTagged(ARow)) return;
  if ((FEditOptions & eoUntagHidden) && IsRowHidden(ARow)) return;
  CellStore().At(0, ARow).Text = MarkerText();
  ++FTaggedRowCount;
  InvalidateRow(ARow);
}

void TZVDataSheet::UntagRow(int ARow) {
  if (!IsRowTagged(ARow)) return;
  CellStore().At(0, ARow).Text.clear();
  --FTaggedRowCount;
  InvalidateRow(ARow);
}

void TZVDataSheet::ToggleRowTag(int ARow) {
  if (IsRowTagged(ARow))
    UntagRow(ARow);
  else
    TagRow(ARow);
}

void TZVDataSheet::TagCol(int ACol) {
  if (!IsDataCol(ACol) || IsColTagged(ACol)) return;
  if ((FEditOptions & eoUntagHidden) && IsColHidden(ACol)) return;
  ColCell(ACol)->Tagged = true;
  ++FTaggedColCount;
  InvalidateCol(ACol);
}

void TZVDataSheet::UntagCol(int ACol) {
  if (!IsColTagged(ACol)) return;
  ColCell(ACol)->Tagged = false;
  --FTaggedColCount;
  InvalidateCol(ACol);
}

void TZVDataSheet::ApplyToLines(bool Rows, int From, int To, const std::function<void(int)>& Op) {
  if (To < From) std::swap(From, To);
  const int last = (Rows ? RowCount() : ColCount()) - 1;
  if (From < 1 || From > last) return;
  To = std::min(To, last);
  const int oldCols = FTaggedColCount, oldRows = FTaggedRowCount;
  for (int i = From; i <= To; ++i) Op(i);
  if (Rows && FTaggedRowCount != oldRows) DoColRowTagsChanged(FTaggedColCount, oldRows, false);
  if (!Rows && FTaggedColCount != oldCols) DoColRowTagsChanged(oldCols, FTaggedRowCount, false);
}

void TZVDataSheet::TagRows(int FromRow, int ToRow, bool Tag) {
  ApplyToLines(true, FromRow, ToRow, [&](int r) { Tag ? TagRow(r) : UntagRow(r); });
}

void TZVDataSheet::TagCols(int FromCol, int ToCol, bool Tag) {
  ApplyToLines(false, FromCol, ToCol, [&](int c) { Tag ? TagCol(c) : UntagCol(c); });
}

void TZVDataSheet::ToggleRowTags(int FromRow, int ToRow) {
  ApplyToLines(true, FromRow, ToRow, [&](int r) { ToggleRowTag(r); });
}

void TZVDataSheet::SetColTags(const std::vector<bool>& Flags, int Mode, int Action) {
  if (static_cast<qsizetype>(Flags.size()) < ColCount()) return;
  for (int c = 1; c < ColCount(); ++c) {
    const int a = TagFlagAction(Flags[c], Mode, Action);
    if (a > 0) TagCol(c);
    if (a < 0) UntagCol(c);
  }
  DoColRowTagsChanged(-1, FTaggedRowCount, false);
}

void TZVDataSheet::SetRowTags(const std::vector<bool>& Flags, int Mode, int Action, bool ShowHide) {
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

int TZVDataSheet::CountTaggedRows() {
  const int old = FTaggedRowCount;
  int n = 0;
  for (int r = 1; r < RowCount(); ++r)
    if (IsMarker(CellStore().At(0, r).Text)) ++n;
  FTaggedRowCount = n;
  return old;
}

int TZVDataSheet::CountTaggedCols() {
  const int old = FTaggedColCount;
  int n = 0;
  for (int c = 1; c < ColCount(); ++c)
    if (IsColTagged(c)) ++n;
  FTaggedColCount = n;
  return old;
}

// ---- hidden lines ----

void TZVDataSheet::HideRow(int ARow) {
  if (!IsDataRow(ARow)) return;
  if (FEditOptions & eoUntagHidden) UntagRow(ARow);
  SetRowHeights(ARow, 0);
}

void TZVDataSheet::ShowRow(int ARow) {
  if (IsDataRow(ARow) && RowHeights(ARow) == 0) SetRowHeights(ARow, DefaultRowHeight());
}

void TZVDataSheet::HideCol(int ACol) {
  if (!IsDataCol(ACol)) return;
  TColCell* cc = ColCell(ACol);
  if (ColWidths(ACol) > 0) cc->SavedWidth = ColWidths(ACol);
  if (FEditOptions & eoUntagHidden) UntagCol(ACol);
  SetColWidths(ACol, 0);
}

void TZVDataSheet::ShowCol(int ACol) {
  if (IsDataCol(ACol) && ColWidths(ACol) == 0) SetColWidths(ACol, ColCell(ACol)->SavedWidth);
}

// Negative bounds are taken as their absolute values.
void TZVDataSheet::HideRows(int FromRow, int ToRow, bool Hide) {
  ApplyToLines(true, std::abs(FromRow), std::abs(ToRow), [&](int r) { Hide ? HideRow(r) : ShowRow(r); });
}

void TZVDataSheet::HideCols(int FromCol, int ToCol, bool Hide) {
  ApplyToLines(false, std::abs(FromCol), std::abs(ToCol), [&](int c) { Hide ? HideCol(c) : ShowCol(c); });
}

// ---- selection and panes ----

bool TZVDataSheet::NormalizeRect(TGridRect& Rect, int Mode) const {
  if (Rect.Right < Rect.Left) std::swap(Rect.Left, Rect.Right);
  if (Rect.Bottom < Rect.Top) std::swap(Rect.Top, Rect.Bottom);
  if (Mode == 0)
    return GetCellPosKind(Rect.Left, Rect.Top) != cpOutside && GetCellPosKind(Rect.Right, Rect.Bottom) != cpOutside;
  if (Mode == 1)
    return (GetCellPosKind(Rect.Left, Rect.Top) & cpData) && (GetCellPosKind(Rect.Right, Rect.Bottom) & cpData);
  return true;
}

void TZVDataSheet::SetSelection(const TGridRect& Rect) {
  if (Rect == Selection()) return;
  TGridRect r = Rect;
  if (!NormalizeRect(r, 0)) return;
  if (r.Top == 0 && !(r.Left > 0 && r.Bottom == RowCount() - 1)) return;
  if (r.Left == 0 && r.Right != ColCount() - 1) return;
  if (r.Left > 0 && r.Left < FixedCols()) return;
  if (r.Top > 0 && r.Top < FixedRows()) return;
  TStringGrid::SetSelection(r);
  UpdateSelStatus();
}

void TZVDataSheet::UpdateSelStatus() {
  const TGridRect s = Selection();
  TSelStatus st = ssCells;
  if (s.Top > 0 && s.Left == 0)
    st = ssRows;
  else if (s.Top == 0 && s.Left <= 1 && s.Right == ColCount() - 1)
    st = ssAllColumns;
  else if (s.Top == 0 && s.Bottom == RowCount() - 1)
    st = ssColumns;
  if (st == FSelStatus) return;
  FSelStatus = st;
  InvalidateCell(0, 0);
}

void TZVDataSheet::LockPanes() {
  if (FSelStatus != ssCells) return;
  const TGridRect s = Selection();
  if (s.Left > 1) SetFixedCols(s.Left);
  if (s.Top > 1) SetFixedRows(s.Top);
}

void TZVDataSheet::UnlockPanes() {
  SetFixedCols(1);
  SetFixedRows(1);
  UpdateSelStatus();
}

void TZVDataSheet::SetFixedCols(int Value) {
  if (Value < 1 || Value > ColCount() - 1 || Value == FixedCols()) return;
  TStringGrid::SetFixedCols(Value);
}

void TZVDataSheet::SetFixedRows(int Value) {
  if (Value < 1 || Value > RowCount() - 1 || Value == FixedRows()) return;
  TStringGrid::SetFixedRows(Value);
}

// ---- extraction ----

int TZVDataSheet::GetTaggedCols(TDynIntegerArray& Cols) {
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

bool TZVDataSheet::GetTaggedMatrix(TDynFloatMatrix& M, int FromRow, int ToRow, bool ByVariables) {
  if (ToRow < FromRow) std::swap(FromRow, ToRow);
  if (FromRow < 1 || ToRow >= RowCount()) return false;
  TDynIntegerArray cols;
  const int k = GetTaggedCols(cols);
  if (k < 1) return false;
  const int m = ToRow - FromRow + 1;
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
      if (!GetNumber(c, j, v)) return false;
      if (ByVariables)
        M[i][j - FromRow] = v;
      else
        M[j - FromRow][i] = v;
    }
  }
  return true;
}

// ---- structure ----

void TZVDataSheet::ClearSheet() {
  EndEditor(false);  // the sheet is replaced: an unstored edit has no case left
  CancelEdit();
  UnlockPanes();
  TStringGrid::SetSelection(TGridRect{1, 1, 1, 1});
  UpdateSelStatus();
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c) {
      TCellStore::TCell& cell = CellStore().At(c, r);
      delete cell.Object;
      cell.Object = nullptr;
      cell.Text.clear();
    }
  // The tags lived in the cells just emptied.
  FTaggedRowCount = 0;
  FTaggedColCount = 0;
  InvalidateGrid();
}

void TZVDataSheet::NewSheet(int ACols, int ARows) {
  EndEditor(false);  // the sheet is replaced: an unstored edit has no case left
  ClearSheet();
  SetColCount(std::max(ACols, 1) + 1);
  SetRowCount(std::max(ARows, 1) + 1);
  for (int c = 1; c < ColCount(); ++c)
    CellStore().At(c, 0).Text = FDefColNamePrefix + QLatin1Char(' ') + QString::number(c);
  Saved = true;
  FTaggedRowCount = 0;
  FTaggedColCount = 0;
  // Rows hidden in the old sheet must not hide cases of the new one.
  if (!FAutoSizeRows) SetDefaultRowHeight(DefaultRowHeight());
  UpdateRowHeights(true);
  DoSheetSizeChanged(-1, -1, sctNewSheet);
  DoColRowTagsChanged(-1, -1, true);
}

void TZVDataSheet::AddRows(int Count) {
  if (Count <= 0) return;
  const TGridRect sel = Selection();
  const int old = RowCount();
  SetRowCount(old + Count);
  TStringGrid::SetSelection(sel);
  DoSheetSizeChanged(ColCount(), old, sctRowsAdded);
}

void TZVDataSheet::AddCols(int Count) {
  if (Count <= 0) return;
  const TGridRect sel = Selection();
  const int old = ColCount();
  SetColCount(old + Count);
  TStringGrid::SetSelection(sel);
  DoSheetSizeChanged(old, RowCount(), sctColsAdded);
}

void TZVDataSheet::AppendOrInsertRows(int Count, int AtRow) {
  CommitOpenEdit();
  const int old = RowCount();
  SetRowCount(old + Count);
  if (AtRow < old) {
    FSheetStates |= stInternalMove;
    MoveRowBlock(old, Count, AtRow);
    RowMoved(old, AtRow);
    FSheetStates &= ~stInternalMove;
  }
}

void TZVDataSheet::AppendOrInsertCols(int Count, int AtCol) {
  CommitOpenEdit();
  const int old = ColCount();
  SetColCount(old + Count);
  if (AtCol < old) {
    FSheetStates |= stInternalMove;
    MoveColBlock(old, Count, AtCol);
    ColumnMoved(old, AtCol);
    FSheetStates &= ~stInternalMove;
  }
}

void TZVDataSheet::InsertRows(int Count, int AtRow, bool Notify) {
  if (Count <= 0 || AtRow < 1 || AtRow >= RowCount()) return;
  const TGridRect sel = Selection();
  const int old = RowCount();
  AppendOrInsertRows(Count, AtRow);
  TStringGrid::SetSelection(sel);
  if (Notify) DoSheetSizeChanged(ColCount(), old, sctRowsInserted);
}

void TZVDataSheet::InsertCols(int Count, int AtCol, bool Notify) {
  if (Count <= 0 || AtCol < 1 || AtCol >= ColCount()) return;
  const TGridRect sel = Selection();
  const int old = ColCount();
  AppendOrInsertCols(Count, AtCol);
  TStringGrid::SetSelection(sel);
  if (Notify) DoSheetSizeChanged(old, RowCount(), sctColsInserted);
}

void TZVDataSheet::DeleteRows(int FromRow, int ToRow) {
  FromRow = std::abs(FromRow);
  ToRow = std::abs(ToRow);
  if (ToRow < FromRow) std::swap(FromRow, ToRow);
  if (FromRow < 1 || FromRow > RowCount() - 1) return;
  ToRow = std::min(ToRow, RowCount() - 1);
  const int top = TopRow(), left = LeftCol();
  SaveUndo(ukDeleteRows, TGridRect{0, FromRow, ColCount() - 1, ToRow});
  if (FUndoItem && FUndoItem->Kind == ukDeleteRows)
    for (int r = FromRow; r <= ToRow; ++r) FUndoItem->HiddenRows.push_back(IsRowHidden(r));
  const int n = ToRow - FromRow + 1;
  const int oldRows = RowCount();
  if (ToRow < RowCount() - 1) {
    FSheetStates |= stInternalMove;
    MoveRowBlock(FromRow, n, RowCount() - n);
    RowMoved(FromRow, RowCount() - 1);
    FSheetStates &= ~stInternalMove;
  }
  for (int r = RowCount() - n; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c) {
      FreeCellObject(c, r);
      CellStore().At(c, r).Text.clear();
    }
  // a deletion reaching into the locked panes shrinks them with the sheet
  if (RowCount() - n <= FixedRows()) SetFixedRows(std::max(1, RowCount() - n - 1));
  SetRowCount(RowCount() - n);
  if (oldRows - n < 2) ShowRow(1);  // the one empty case left is a fresh, visible one
  // Removing the content of cases is a change even when the row count stays (a one-case sheet).
  Saved = false;
  const int oldTagged = CountTaggedRows();
  SetTopRow(top);
  SetLeftCol(left);
  SetSelection(TGridRect{FixedCols(), std::max(FixedRows(), FromRow - 1), FixedCols(),
                         std::max(FixedRows(), FromRow - 1)});
  if (RowCount() != oldRows) DoSheetSizeChanged(ColCount(), oldRows, sctRowsDeleted);
  if (FTaggedRowCount != oldTagged) DoColRowTagsChanged(FTaggedColCount, oldTagged, true);
}

void TZVDataSheet::DeleteCols(int FromCol, int ToCol) {
  FromCol = std::abs(FromCol);
  ToCol = std::abs(ToCol);
  if (ToCol < FromCol) std::swap(FromCol, ToCol);
  if (FromCol < 1 || FromCol > ColCount() - 1) return;
  ToCol = std::min(ToCol, ColCount() - 1);
  const int top = TopRow(), left = LeftCol();
  SaveUndo(ukDeleteCols, TGridRect{FromCol, 0, ToCol, RowCount() - 1});
  const int n = ToCol - FromCol + 1;
  const int oldCols = ColCount();
  if (ToCol < ColCount() - 1) {
    FSheetStates |= stInternalMove;
    MoveColBlock(FromCol, n, ColCount() - n);
    ColumnMoved(FromCol, ColCount() - 1);
    FSheetStates &= ~stInternalMove;
  }
  for (int c = ColCount() - n; c < ColCount(); ++c)
    for (int r = 0; r < RowCount(); ++r) {
      FreeCellObject(c, r);
      CellStore().At(c, r).Text.clear();
    }
  if (ColCount() - n <= FixedCols()) SetFixedCols(std::max(1, ColCount() - n - 1));
  SetColCount(ColCount() - n);
  if (oldCols - n < 2 && ColWidths(1) == 0) SetColWidths(1, DefaultColWidth());
  Saved = false;
  const int oldTagged = CountTaggedCols();
  SetTopRow(top);
  SetLeftCol(left);
  const int c = std::max(FixedCols(), FromCol - 1);
  SetSelection(TGridRect{c, FixedRows(), c, FixedRows()});
  if (ColCount() != oldCols) DoSheetSizeChanged(oldCols, RowCount(), sctColsDeleted);
  if (FTaggedColCount != oldTagged) DoColRowTagsChanged(oldTagged, FTaggedRowCount, true);
}

void TZVDataSheet::PasteInsertRows(int AtRow) {
  CommitOpenEdit();
  if (FClipKind != cbRows || !FClipBuffer || AtRow < 1 || AtRow >= RowCount()) return;
  const int n = FClipBuffer->RowCount();
  const int old = RowCount();
  InsertRows(n, AtRow, false);
  CopyCellsFromBuffer(FClipBuffer.get(), TGridRect{0, AtRow, ColCount() - 1, AtRow + n - 1});
  const int oldTagged = CountTaggedRows();
  DoSheetSizeChanged(ColCount(), old, sctRowsInserted);
  if (FTaggedRowCount != oldTagged) DoColRowTagsChanged(FTaggedColCount, oldTagged, true);
}

void TZVDataSheet::PasteInsertCols(int AtCol) {
  CommitOpenEdit();
  if (FClipKind != cbColumns || !FClipBuffer || AtCol < 1 || AtCol >= ColCount()) return;
  const int n = FClipBuffer->ColCount();
  const int old = ColCount();
  InsertCols(n, AtCol, false);
  CopyCellsFromBuffer(FClipBuffer.get(), TGridRect{AtCol, 0, AtCol + n - 1, RowCount() - 1});
  const int oldTagged = CountTaggedCols();
  DoSheetSizeChanged(old, RowCount(), sctColsInserted);
  if (FTaggedColCount != oldTagged) DoColRowTagsChanged(oldTagged, FTaggedRowCount, true);
}

// ---- buffers ----

void TZVDataSheet::ClearBufferGrid(TBufferStringGrid* Grid) {
  if (Grid) Grid->Clear();
}

void TZVDataSheet::CopyCellsToBuffer(TBufferStringGrid* Buffer, const TGridRect& Rect) {
  const int w = Rect.Right - Rect.Left + 1, h = Rect.Bottom - Rect.Top + 1;
  if (w < 1 || h < 1) return;
  Buffer->SetColCount(w);
  Buffer->SetRowCount(h);
  Buffer->CapturedFormats.assign(w, {});
  for (int i = 0; i < w; ++i) {
    const int c = Rect.Left + i;
    // A name cell always travels with its column's width, also one whose column never needed
    // formats (only text in it) and so has no attributes yet.
    if (IsDataCol(c) && Rect.Top == 0) ColCell(c);
    if (IsDataCol(c)) CopyFormats(Buffer->CapturedFormats[i], static_cast<TColCell*>(Objects(c, 0)));
    for (int j = 0; j < h; ++j) {
      const int r = Rect.Top + j;
      if (!CellStore().Contains(c, r)) continue;
      const TCellStore::TCell& cell = CellStore().At(c, r);
      Buffer->SetCells(i, j, cell.Text);
      if (!cell.Object) continue;
      if (r == 0) {
        auto* copy = new TColCell(*static_cast<const TColCell*>(cell.Object));
        copy->SavedWidth = ColWidths(c);
        Buffer->SetObjects(i, j, copy);
      } else {
        Buffer->SetObjects(i, j, new TDataCell(*static_cast<const TDataCell*>(cell.Object)));
      }
    }
  }
}

void TZVDataSheet::CopyCellsFromBuffer(TBufferStringGrid* Buffer, const TGridRect& Rect) {
  const int w = Buffer->ColCount(), h = Buffer->RowCount();
  for (int i = 0; i < w; ++i) {
    const int c = Rect.Left + i;
    if (c < 0 || c >= ColCount()) continue;
    // Formats of the column before the restore, to see whether a restored name cell changed them.
    TBufferStringGrid::TColFormats before;
    if (IsDataCol(c)) CopyFormats(before, static_cast<TColCell*>(Objects(c, 0)));
    bool nameRestored = false;
    for (int j = 0; j < h; ++j) {
      const int r = Rect.Top + j;
      if (r < 0 || r >= RowCount()) continue;
      TPersistent* src = Buffer->Objects(i, j);
      if (const auto* dc = dynamic_cast<const TDataCell*>(src); dc && IsDataPos(c, r)) {
        DataCell(c, r)->Assign(dc);
      } else if (const auto* cc = dynamic_cast<const TColCell*>(src); cc && r == 0 && IsDataCol(c)) {
        TColCell* target = ColCell(c);
        target->Assign(cc);
        SetColWidths(c, target->SavedWidth);
        if (target->SavedWidth == 0) target->SavedWidth = DefaultColWidth();
        nameRestored = true;
      } else {
        FreeCellObject(c, r);
      }
      SetCellText(c, r, Buffer->Cells(i, j));
    }
    if (!IsDataCol(c)) continue;
    // Texts of typed cells follow the column's format as it is now: rebuild what a format
    // change since the copy (or a format brought back with the name cell) left stale.
    const TColCell* now = static_cast<TColCell*>(Objects(c, 0));
    if (!now) continue;
    const bool colNum = nameRestored && before.Known && before.NumFormat != now->NumFormat;
    const bool colDt = nameRestored && before.Known && before.DateTimeFormat != now->DateTimeFormat;
    const bool colTm = nameRestored && before.Known && before.TimeFormat != now->TimeFormat;
    if (colNum) ReformatColumn(c, ckNumber);
    if (colDt) ReformatColumn(c, ckDateTime);
    if (colTm) ReformatColumn(c, ckTime);
    const TBufferStringGrid::TColFormats captured =
        i < static_cast<int>(Buffer->CapturedFormats.size()) ? Buffer->CapturedFormats[i] : TBufferStringGrid::TColFormats{};
    const bool num = !colNum && (!captured.Known || captured.NumFormat != now->NumFormat);
    const bool dt = !colDt && (!captured.Known || captured.DateTimeFormat != now->DateTimeFormat);
    const bool tm = !colTm && (!captured.Known || captured.TimeFormat != now->TimeFormat);
    if (!num && !dt && !tm) continue;
    for (int j = 0; j < h; ++j) {
      const int r = Rect.Top + j;
      if (!IsDataRow(r) || !Objects(c, r)) continue;
      const TCellKind k = static_cast<TDataCell*>(Objects(c, r))->Kind;
      if ((k == ckNumber && num) || (k == ckDateTime && dt) || (k == ckTime && tm)) ReformatCell(c, r, now);
    }
  }
}

void TZVDataSheet::ClearClipBuffer() {
  if (FClipBuffer) ClearBufferGrid(FClipBuffer.get());
  FClipKind = cbNone;
}

void TZVDataSheet::RowsReordered() {
  if (FClipKind == cbColumns) ClearClipBuffer();
}

void TZVDataSheet::BufferSelection(TClipKind Kind) {
  if (Kind != cbNone && !FClipBuffer) FClipBuffer = std::make_unique<TBufferStringGrid>();
  if (FClipBuffer) ClearBufferGrid(FClipBuffer.get());
  if (Kind != cbNone) {
    try {
      CopyCellsToBuffer(FClipBuffer.get(), Selection());
    } catch (const std::bad_alloc&) {
      ClearClipBuffer();
      return;
    }
  }
  FClipKind = Kind;
}

// ---- undo ----

void TZVDataSheet::FreeUndo() { FUndoItem.reset(); }

// An edit still open when the structure changes would later land on whatever case then sits at
// its row and column: it is stored first, where the user typed it.
void TZVDataSheet::CommitOpenEdit() {
  if (EditorMode()) HideEditor();
}

void TZVDataSheet::SaveUndo(TUndoKind Kind, const TGridRect& Rect) {
  if (Kind != ukEdit) CommitOpenEdit();
  if (Kind == ukNone) {
    FreeUndo();
    return;
  }
  if (Kind > ukDeleteRows) return;
  TGridRect r = Rect;
  NormalizeRect(r, 2);
  if (!FUndoItem)
    FUndoItem = std::make_unique<TUndoItem>(this, r, Kind);
  else {
    FUndoItem->Kind = Kind;
    FUndoItem->Rect = r;
  }
  FUndoItem->RowOrder.clear();
  FUndoItem->ColOrder.clear();
  FUndoItem->OrderLineCount = 0;
  FUndoItem->HiddenRows.clear();
  if (!FUndoItem->Buffer)
    FUndoItem->Buffer = std::make_unique<TBufferStringGrid>();
  else
    ClearBufferGrid(FUndoItem->Buffer.get());
  try {
    CopyCellsToBuffer(FUndoItem->Buffer.get(), r);
  } catch (const std::bad_alloc&) {
    ClearBufferGrid(FUndoItem->Buffer.get());
    FUndoItem->Kind = ukNone;
  }
}

TUndoKind TZVDataSheet::GetUndoKind() const { return FUndoItem ? FUndoItem->Kind : ukNone; }

void TZVDataSheet::Undo() {
  if (EditorMode()) {
    InplaceEditor()->undo();
    return;
  }
  if (!FUndoItem) return;
  FSheetStates |= stUndoing;
  TBufferStringGrid* buf = FUndoItem->Buffer.get();
  const TGridRect rect = FUndoItem->Rect;
  switch (buf ? FUndoItem->Kind : ukNone) {
    case ukNone:
      break;
    case ukDeleteCols: {
      const int old = ColCount();
      AppendOrInsertCols(buf->ColCount(), rect.Left);
      CopyCellsFromBuffer(buf, rect);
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
      AppendOrInsertRows(buf->RowCount(), rect.Top);
      CopyCellsFromBuffer(buf, rect);
      // Set directly, not through HideRow, so that the rows keep the tags they had.
      const std::vector<bool>& hidden = FUndoItem->HiddenRows;
      for (int j = 0; j < static_cast<int>(hidden.size()); ++j)
        if (hidden[j] && IsDataRow(rect.Top + j)) SetRowHeights(rect.Top + j, 0);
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
      if (FUndoItem->Kind == ukSort && FUndoItem->OrderLineCount == RowCount())
        RestoreRowOrder(rect.Top, FUndoItem->RowOrder);
      CopyCellsFromBuffer(buf, rect);
      SetSelection(rect);
      if (FUndoItem->Kind == ukSort) RowsReordered();
      CountTaggedCols();
      CountTaggedRows();
      // The restored state differs from the one the user may have saved.
      Saved = false;
      if (FTaggedColCount != oldCols || FTaggedRowCount != oldRows) DoColRowTagsChanged(oldCols, oldRows, false);
      break;
    }
  }
  FUndoItem.reset();
  FSheetStates &= ~stUndoing;
}

// ---- line moves and events ----

void TZVDataSheet::ColumnMoved(int FromIndex, int ToIndex) {
  Saved = false;
  if (FSheetStates & stInternalMove) return;
  if (FClipKind == cbRows) ClearClipBuffer();
  FreeUndo();
  TStringGrid::ColumnMoved(FromIndex, ToIndex);
}

void TZVDataSheet::RowMoved(int FromIndex, int ToIndex) {
  Saved = false;
  if (FSheetStates & stInternalMove) return;
  RowsReordered();
  FreeUndo();
  TStringGrid::RowMoved(FromIndex, ToIndex);
}

void TZVDataSheet::DoSheetSizeChanged(int OldColCount, int OldRowCount, TSizeChangeType ChangeType) {
  if (ChangeType != sctNewSheet) Saved = false;
  FSearchRange.Area = TGridRect{FixedCols(), FixedRows(), ColCount() - 1, RowCount() - 1};
  FSearchRange.StartCell = TGridCoord{FixedCols(), FixedRows()};
  FSearchRange.EndCell = TGridCoord{ColCount() - 1, RowCount() - 1};
  if (ChangeType != sctColsDeleted && ChangeType != sctRowsDeleted && !(FSheetStates & stUndoing)) FreeUndo();
  if ((FClipKind == cbColumns && OldRowCount != RowCount()) || (FClipKind == cbRows && OldColCount != ColCount()))
    ClearClipBuffer();
  if (OnSheetSizeChanged) OnSheetSizeChanged(this, OldColCount, OldRowCount, ChangeType);
}

void TZVDataSheet::DoColRowTagsChanged(int OldTaggedColCount, int OldTaggedRowCount, bool SheetSizeChanged) {
  if (OldTaggedColCount >= 0 || OldTaggedRowCount >= 0) Saved = false;
  if (OnColRowTagsChanged) OnColRowTagsChanged(this, OldTaggedColCount, OldTaggedRowCount, SheetSizeChanged);
}

// ---- text layouts ----

int TZVDataSheet::CountFields(const QString& Line, QChar Separator) const {
  return static_cast<int>(std::min<qsizetype>(Line.count(Separator) + 1, INT_MAX));
}

void TZVDataSheet::SetSaveFormat(TFileFormat Value) {
  if (Value > ffCSVTextTag) return;
  FSaveFormat = Value;
  SetCellText(0, 0, (Value == ffTSVTextTag || Value == ffCSVTextTag) ? MarkerText() : QString());
}

void TZVDataSheet::StoreField(int ACol, int ARow, const QString& Field, bool UntagName) {
  if (ARow == 0 && ACol >= 1) {
    QString name = Field;
    if (name.startsWith(QChar(TagMarker))) {
      name.remove(0, 1);
      TagCol(ACol);
    } else if (UntagName) {
      UntagCol(ACol);
    }
    // A further marker would read back as a system-set mark.
    while (name.startsWith(QChar(TagMarker))) name.remove(0, 1);
    name = SanitizeCellText(name);
    QString& text = CellStore().At(ACol, 0).Text;
    if (name != text) {
      SetCellText(ACol, 0, name);
      Saved = false;
    }
  } else if (ACol == 0) {
    const QString t = SanitizeCellText(Field);
    if (t != CellStore().At(0, ARow).Text) {
      SetCellText(0, ARow, t);
      Saved = false;
    }
  } else {
    SetCell(ACol, ARow, Field);
  }
}

TPasteResult TZVDataSheet::WriteTabLines(const QStringList& List, int FirstLine, const TGridRect& Rect, int Width) {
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
      StoreField(c, r, line.mid(pos, t - pos), true);
      pos = t + 1;
    }
  }
  return res;
}

TPasteResult TZVDataSheet::LoadFromStrings(const QStringList& List, bool HasHeader) {
  EndEditor(false);  // the sheet is replaced: an unstored edit has no case left
  if (List.isEmpty()) return prNoData;
  if (!HasHeader && List.size() < 2) return prTooFewLines;
  const QString& L = List[0];
  const TFileFormat fmt = DetectFileFormat(L);
  const bool tagged = fmt == ffTSVTextTag || fmt == ffCSVTextTag;
  const bool csv = fmt == ffCSVTextOnly || fmt == ffCSVTextTag;
  const qint64 n = LayoutColumnCount(L, fmt);
  if (n < 1) return prNoColumns;
  const qint64 cases = std::max<qint64>(HasHeader ? List.size() - 1 : List.size(), 1);
  // Foreign or broken text can ask for any size: refuse what no data file of the program holds.
  if (n > MaxSheetCols || (n + 1) * (cases + 1) > MaxSheetCells) return prNoColumns;
  NewSheet(static_cast<int>(n), static_cast<int>(cases));
  // Let the emptied sheet show, without handling user input in the middle of the load.
  if (isVisible()) viewport()->repaint();
  TPasteResult res = 0;
  const int firstRow = HasHeader ? 0 : 1;
  const int firstCol = tagged ? 0 : 1;
  if (!csv) {
    res = WriteTabLines(List, 0, TGridRect{firstCol, firstRow, ColCount() - 1, RowCount() - 1},
                        static_cast<int>(n) + (tagged ? 1 : 0));
  } else {
    const int avail = ColCount() - firstCol;
    for (qsizetype k = 0; k < List.size() && firstRow + k < RowCount(); ++k) {
      const int r = static_cast<int>(firstRow + k);
      int c = firstCol;
      qsizetype count = 0;
      ScanCommaText(List[k], [&](QStringView f, bool) {
        if (count++ < avail) StoreField(c++, r, f.toString(), false);
      });
      if (count > avail) res |= prExcessFields;
      if (count < avail) res |= prMissingFields;
    }
  }
  Saved = true;
  CountTaggedRows();
  CountTaggedCols();
  DoColRowTagsChanged(-1, -1, false);
  return res;
}

void TZVDataSheet::RangeToStrings(QStringList& List, TGridRect& Rect, TRangeTextOptions Options) {
  if (!NormalizeRect(Rect, 0)) return;
  const bool all = Options & rtoIncludeHidden;
  std::vector<int> cols;
  for (int c = Rect.Left; c <= Rect.Right; ++c)
    if (all || !IsColHidden(c)) cols.push_back(c);
  if (cols.empty()) return;
  for (int r = Rect.Top; r <= Rect.Bottom; ++r) {
    if (!all && IsRowHidden(r)) continue;
    QString line;
    line.reserve(static_cast<qsizetype>(cols.size()) * 12);
    for (size_t i = 0; i < cols.size(); ++i) {
      const int c = cols[i];
      if (i) line += QLatin1Char('\t');
      if (c == 0) {
        line += CellStore().At(0, r).Text;
      } else if (r == 0) {
        if ((Options & rtoTagMarks) && IsColTagged(c)) line += QChar(TagMarker);
        line += GetColName(c);
      } else if (Options & rtoDisplayText) {
        line += CellStore().At(c, r).Text;
      } else {
        line += GetValueText(c, r);
      }
    }
    List << line;
  }
}

void TZVDataSheet::SaveToStrings(QStringList& List) {
  List.reserve(List.size() + RowCount());
  switch (FSaveFormat) {
    case ffTSVTextOnly: {
      // Without quoting, some sheets cannot be written untagged: a one-column file loses its
      // empty cases (empty lines are dropped on reading) and reads as comma text when its name
      // holds a comma or quote, and a line starting with ";" reads as a header line. Those are
      // written in the tagged layout, which reads back to the same cases; its tag fields stay
      // empty and names carry no mark, as a text-only file holds no tags.
      bool unsafe = false;
      if (ColCount() == 2) {
        const QString name = GetColName(1);
        unsafe = name.contains(QLatin1Char(',')) || name.contains(QLatin1Char('"'));
        for (int r = 1; r < RowCount() && !unsafe; ++r) unsafe = GetValueText(1, r).isEmpty();
      }
      for (int r = 0; r < RowCount() && !unsafe; ++r)
        unsafe = (r == 0 ? GetColName(1) : GetValueText(1, r)).startsWith(QLatin1Char(';'));
      const qsizetype first = List.size();
      TGridRect rect{1, 0, ColCount() - 1, RowCount() - 1};
      RangeToStrings(List, rect, rtoIncludeHidden);
      if (unsafe) {
        List[first].prepend(MarkerText() + QLatin1Char('\t'));
        for (qsizetype i = first + 1; i < List.size(); ++i) List[i].prepend(QLatin1Char('\t'));
      }
      break;
    }
    case ffTSVTextTag: {
      TGridRect rect{0, 0, ColCount() - 1, RowCount() - 1};
      RangeToStrings(List, rect, rtoIncludeHidden | rtoTagMarks);
      break;
    }
    case ffCSVTextOnly:
    case ffCSVTextTag: {
      const bool tagged = FSaveFormat == ffCSVTextTag;
      const int firstCol = tagged ? 0 : 1;
      QStringList fields;
      for (int r = 0; r < RowCount(); ++r) {
        fields.clear();
        for (int c = firstCol; c < ColCount(); ++c) {
          if (c == 0)
            fields << CellStore().At(0, r).Text;
          else if (r == 0)
            fields << ((tagged && IsColTagged(c)) ? MarkerText() + GetColName(c) : GetColName(c));
          else
            fields << GetValueText(c, r);
        }
        QString line = WriteCommaText(fields);
        // A first field starting with ";" would read as a header line, and the one name of a
        // single-column file would make the file read as tab text: quote them.
        const QString& f0 = fields[0];
        if (!line.startsWith(QLatin1Char('"')) &&
            (f0.startsWith(QLatin1Char(';')) || (r == 0 && fields.size() == 1)))
          line = QuoteCommaField(f0) + line.mid(f0.size());
        List << line;
      }
      break;
    }
  }
  Saved = true;
}

TPasteResult TZVDataSheet::PasteStrings(const QStringList& List, TGridRect& Rect, bool WithUndo) {
  if (!NormalizeRect(Rect, 0)) return prBadRange;
  if (List.isEmpty()) return prNoData;
  const int a = CountFields(List[0], QLatin1Char('\t'));
  const qsizetype c = List.size();
  if (c == 1 && a == 1) {
    if (Rect.Top == 0) Rect.Top = 1;
    if (Rect.Left == 0) Rect.Left = 1;
    if (Rect.Bottom < Rect.Top || Rect.Right < Rect.Left) return 0;
    if (WithUndo) SaveUndo(ukPaste, Rect);
    for (int r = Rect.Top; r <= Rect.Bottom; ++r)
      for (int col = Rect.Left; col <= Rect.Right; ++col) SetCell(col, r, List[0]);
    return 0;
  }
  if (Rect.Left == Rect.Right && Rect.Top == Rect.Bottom) {
    if (ColCount() - Rect.Left < a || RowCount() - Rect.Top < c) return prNoRoomInSheet;
  } else if (Rect.Right - Rect.Left + 1 < a || Rect.Bottom - Rect.Top + 1 < c) {
    return prNoRoomInSelection;
  }
  Rect.Right = Rect.Left + a - 1;
  Rect.Bottom = static_cast<int>(Rect.Top + c - 1);
  if (WithUndo) SaveUndo(ukPaste, Rect);
  const TPasteResult res = WriteTabLines(List, 0, Rect, a);
  if (Rect.Left == 0) CountTaggedRows();
  return res;
}

// ---- clipboard ----

void TZVDataSheet::CopyToClipboard() {
  if (EditorMode()) {
    InplaceEditor()->copy();
    return;
  }
  UpdateSelStatus();
  const TRangeTextOptions h = (FEditOptions & eoCopyHidden) ? rtoIncludeHidden : 0;
  QStringList lines;
  TGridRect r = Selection();
  TClipKind kind = cbNone;
  switch (FSelStatus) {
    case ssCells:
      RangeToStrings(lines, r, h);
      break;
    case ssRows:
      r.Left = 1;  // the tag marks are not copied as text
      RangeToStrings(lines, r, h);
      kind = cbRows;
      break;
    default:
      RangeToStrings(lines, r, h | rtoTagMarks);
      kind = cbColumns;
      break;
  }
  QGuiApplication::clipboard()->setText(JoinLines(lines));
  BufferSelection(kind);
}

int TZVDataSheet::GatherVisibleRows(int Top, int Bottom, std::vector<int>& order) {
  order.clear();
  for (int r = Top; r <= Bottom; ++r)
    if (!IsRowHidden(r)) order.push_back(r);
  const int visible = static_cast<int>(order.size());
  if (visible == 0 || order.back() == Top + visible - 1) {  // already together
    order.clear();
    return visible;
  }
  for (int r = Top; r <= Bottom; ++r)
    if (IsRowHidden(r)) order.push_back(r);
  FSheetStates |= stInternalMove;
  PermuteRowBlock(Top, order);
  FSheetStates &= ~stInternalMove;
  RowsReordered();
  Saved = false;
  return visible;
}

int TZVDataSheet::GatherVisibleCols(int Left, int Right, std::vector<int>& order) {
  order.clear();
  for (int c = Left; c <= Right; ++c)
    if (!IsColHidden(c)) order.push_back(c);
  const int visible = static_cast<int>(order.size());
  if (visible == 0 || order.back() == Left + visible - 1) {
    order.clear();
    return visible;
  }
  for (int c = Left; c <= Right; ++c)
    if (IsColHidden(c)) order.push_back(c);
  FSheetStates |= stInternalMove;
  PermuteColBlock(Left, order);
  FSheetStates &= ~stInternalMove;
  if (FClipKind == cbRows) ClearClipBuffer();
  Saved = false;
  return visible;
}

void TZVDataSheet::CutToClipboard() {
  if (EditorMode()) {
    InplaceEditor()->cut();
    return;
  }
  UpdateSelStatus();
  // Without eoCopyHidden hidden lines are not copied, so they must not be cut either: only the
  // visible lines go (gathered first, so that one deletion and one undo step cover them).
  // The undo of the deletion also takes the gathering back, so the lines return in their order.
  const bool all = FEditOptions & eoCopyHidden;
  const TGridRect sel = Selection();
  std::vector<int> order;
  switch (FSelStatus) {
    case ssCells:
      CopyToClipboard();
      ClearRect(sel, !all);
      break;
    case ssRows: {
      const int n = all ? sel.Bottom - sel.Top + 1 : GatherVisibleRows(sel.Top, sel.Bottom, order);
      if (n > 0) TStringGrid::SetSelection(TGridRect{sel.Left, sel.Top, sel.Right, sel.Top + n - 1});
      CopyToClipboard();
      const int before = RowCount();
      if (n > 0) DeleteRows(sel.Top, sel.Top + n - 1);
      if (!order.empty() && FUndoItem && FUndoItem->Kind == ukDeleteRows) {
        FUndoItem->RowOrder = std::move(order);
        FUndoItem->OrderLineCount = before;
      }
      break;
    }
    default: {
      const int n = all ? sel.Right - sel.Left + 1 : GatherVisibleCols(sel.Left, sel.Right, order);
      if (n > 0) TStringGrid::SetSelection(TGridRect{sel.Left, sel.Top, sel.Left + n - 1, sel.Bottom});
      CopyToClipboard();
      const int before = ColCount();
      if (n > 0) DeleteCols(sel.Left, sel.Left + n - 1);
      if (!order.empty() && FUndoItem && FUndoItem->Kind == ukDeleteCols) {
        FUndoItem->ColOrder = std::move(order);
        FUndoItem->OrderLineCount = before;
      }
      break;
    }
  }
}

TPasteResult TZVDataSheet::PasteFromClipboard(TGridRect& Rect) {
  const QMimeData* md = QGuiApplication::clipboard()->mimeData();
  if (!md || !md->hasText()) return prNoData;
  if (EditorMode()) {
    InplaceEditor()->paste();
    return 0;
  }
  // Every field is stored through SanitizeCellText, which keeps what the code page can hold.
  const QStringList lines = SplitLines(md->text());
  Rect = Selection();
  if (Rect.Left == 0) Rect.Left = 1;  // the tag column is never pasted into
  const int before = FTaggedColCount;
  const TPasteResult res = PasteStrings(lines, Rect, true);
  if (Rect.Top == 0 && FTaggedColCount != before) DoColRowTagsChanged(before, FTaggedRowCount, false);
  return res;
}

void TZVDataSheet::ClearRect(const TGridRect& Rect, bool VisibleOnly) {
  TGridRect r = Rect;
  if (r.Top == 0) r.Top = 1;  // names and tag marks are never cleared
  if (r.Left == 0) r.Left = 1;
  if (r.Bottom < r.Top || r.Right < r.Left) return;
  SaveUndo(ukClear, r);
  for (int row = r.Top; row <= r.Bottom; ++row) {
    if (VisibleOnly && IsRowHidden(row)) continue;
    for (int c = r.Left; c <= r.Right; ++c)
      if (!VisibleOnly || !IsColHidden(c)) SetCell(c, row, QString());
  }
}

void TZVDataSheet::ClearSelection() {
  if (EditorMode()) {
    if (InplaceEditor()->hasSelectedText()) InplaceEditor()->del();
    return;
  }
  ClearRect(Selection(), false);
}

// ---- colours ----

namespace {
template <class F>
TColor MapChannels(TColor c, F&& f) {
  return RGB(f(GetRValue(c)), f(GetGValue(c)), f(GetBValue(c)));
}
}  // namespace

void TZVDataSheet::SetColor(TColor Value) {
  const TColor c = ColorToRGB(Value);
  FPaneColor = MapChannels(c, [](int v) { return v - (v * 5) / 100; });
  FFocusColor = MapChannels(ColorToRGB(clHighlight), [](int v) { return v + (255 - v) / 3; });
  TStringGrid::SetColor(c);
  InvalidateGrid();
}

void TZVDataSheet::SetTagBkgColor(TColor Value) {
  FTagBkgColor = Value;
  const TColor c = ColorToRGB(Value);
  FTagBothColor = c;
  FTagRowColor = MapChannels(c, [](int v) { return v + RoundInt((255 - v) / 1.5); });
  FTagColColor = MapChannels(c, [](int v) { return v + RoundInt((255 - v) / 3.4); });
  InvalidateGrid();
}

void TZVDataSheet::SetTagBkgMode(TTagBkgMode Value) {
  if (Value > tbmBoth || Value == FTagBkgMode) return;
  FTagBkgMode = Value;
  InvalidateGrid();
}

void TZVDataSheet::SetTaggedHeaderFontColor(TColor Value) {
  FTaggedHeaderFontColor = Value;
  InvalidateRow(0);
  InvalidateCol(0);
}

void TZVDataSheet::SetColHeaderXOffset(int Value) {
  if (Value == FColHeaderXOffset) return;
  FColHeaderXOffset = Value;
  InvalidateRow(0);
}

void TZVDataSheet::SetScrollFreq(int Value) {
  FScrollFreq = std::max(Value, 1);
  FScrollTimer->setInterval(FScrollFreq);
}

// ---- options ----

void TZVDataSheet::SetGridOption(TGridOptions Option, bool On) {
  TStringGrid::SetOptions(On ? Options() | Option : Options() & ~Option);
}

void TZVDataSheet::SetOptions(TGridOptions Value) {
  constexpr TGridOptions own = goEditing | goRowSizing | goRowMoving | goColMoving;
  constexpr TGridOptions never = goRowSelect | goAlwaysShowEditor;
  TStringGrid::SetOptions((Value & ~(own | never)) | (Options() & own));
}

void TZVDataSheet::SetAutoSizeRows(bool Value) {
  if (FAutoSizeRows == Value) return;
  FAutoSizeRows = Value;
  SetGridOption(goRowSizing, !Value);
  UpdateRowHeights(false);
}

void TZVDataSheet::SetRead_Only(bool Value) {
  if (Value == FRead_Only) return;
  // An edit open when the sheet turns read-only is stored first: what was typed is kept.
  if (Value && EditorMode()) HideEditor();
  FRead_Only = Value;
}

// ---- header sizes ----

void TZVDataSheet::SetRowHeaderXOffset(int Value) {
  if (FRowHeaderXOffset == Value) return;
  FRowHeaderXOffset = Value;
  UpdateRowHeaderWidth();
  InvalidateCol(0);
}

void TZVDataSheet::SetDefaultColWidth(int Value) {
  TStringGrid::SetDefaultColWidth(Value);
  UpdateRowHeaderWidth();
}

void TZVDataSheet::SetDefaultRowHeight(int Value) {
  TStringGrid::SetDefaultRowHeight(Value);
  UpdateRowHeights(false);
}

void TZVDataSheet::UpdateRowHeights(bool RefitWidths) {
  const int h = QFontMetrics(font()).height() + 2;  // the height of "^_" in this font
  if (FAutoSizeRows) TStringGrid::SetDefaultRowHeight(h);
  SetRowHeights(0, h);
  if (RefitWidths) {
    TStringGrid::SetDefaultColWidth(DefaultColWidth());
    UpdateRowHeaderWidth();
  }
}

void TZVDataSheet::UpdateRowHeaderWidth() {
  const int r = VisibleRowCount() + TopRow();
  FLastVisibleRow = r;
  int n = 12;
  if (r >= 1 && r <= 999999999) n = static_cast<int>(QString::number(r).size()) + 1;
  QFont f = font();
  f.setBold(true);
  f.setItalic(false);
  f.setUnderline(false);
  f.setStrikeOut(false);
  int w = QFontMetrics(f).horizontalAdvance(QString(n, QLatin1Char('0')));
  double points = font().pointSizeF();
  if (points <= 0) points = font().pixelSize() * 72.0 / std::max(1, logicalDpiY());
  const int pt = RoundInt(points);
  if (pt < 8)
    w += 5;
  else if (pt <= 11)
    w += 3;
  else if (pt <= 15)
    w += 0;
  else if (pt <= 18)
    w -= 4;
  else
    w -= 6;
  if (ColWidths(0) != w + FRowHeaderXOffset) SetColWidths(0, w + FRowHeaderXOffset);
}

void TZVDataSheet::CheckLastVisibleRow() {
  if (VisibleRowCount() + TopRow() != FLastVisibleRow) UpdateRowHeaderWidth();
}

void TZVDataSheet::TopLeftChanged() {
  CheckLastVisibleRow();
  TStringGrid::TopLeftChanged();
}

void TZVDataSheet::ViewportResized() {
  TStringGrid::ViewportResized();
  CheckLastVisibleRow();
}

void TZVDataSheet::changeEvent(QEvent* event) {
  TStringGrid::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    UpdateFontCache();
    UpdateRowHeights(false);
    UpdateRowHeaderWidth();
  }
}

void TZVDataSheet::UpdateFontCache() {
  FCachedFont = font();
  FText.SetFont(FCachedFont);
  QFont bold = FCachedFont;
  bold.setBold(true);
  FBoldText.SetFont(bold);
}

void TZVDataSheet::AutoSizeColWidth(int ACol) {
  if (!IsDataCol(ACol)) return;
  if (FCachedFont != font()) UpdateFontCache();
  int w = FBoldText.Width(GetColName(ACol)) + FColHeaderXOffset;
  for (int r = 1; r < RowCount(); ++r) {
    const QString& t = CellStore().At(ACol, r).Text;
    if (!t.isEmpty()) w = std::max(w, FBoldText.Width(t));
  }
  SetColWidths(ACol, w + 20);
}

void TZVDataSheet::AutoSizeSelectedCols() {
  UpdateSelStatus();
  if (FSelStatus != ssColumns && FSelStatus != ssAllColumns) return;
  const TGridRect s = Selection();
  for (int c = std::max(s.Left, 1); c <= s.Right; ++c) AutoSizeColWidth(c);
}

// ---- painting ----

void TZVDataSheet::PaintStarting(const QRect& Clip) {
  // Header highlights follow the selection: when its rows or columns changed since the last
  // paint, the header cells of both the old and the new lines are painted again.
  const TGridRect s = Selection();
  const bool whole = Clip.contains(viewport()->rect());
  if (!whole && (s.Top != FPrevSelection.Top || s.Bottom != FPrevSelection.Bottom)) InvalidateCol(0);
  if (!whole && (s.Left != FPrevSelection.Left || s.Right != FPrevSelection.Right)) InvalidateRow(0);
  FPrevSelection = s;

  TPaintCache& pc = FPaint;
  pc.Sel = s;
  pc.Focused = HasFocusWithin();
  pc.Color = ToQColor(Color());
  pc.Pane = ToQColor(FPaneColor);
  pc.Focus = ToQColor(FFocusColor);
  pc.TagBoth = ToQColor(FTagBothColor);
  pc.TagRow = ToQColor(FTagRowColor);
  pc.TagCol = ToQColor(FTagColColor);
  pc.Highlight = ToQColor(clHighlight);
  pc.HighlightText = ToQColor(clHighlightText);
  pc.Text = ToQColor(clWindowText);
  pc.BtnFace = ToQColor(clBtnFace);
  pc.BtnShadow = ToQColor(clBtnShadow);
  pc.BtnHighlight = ToQColor(clBtnHighlight);
  pc.DkShadow = ToQColor(cl3DDkShadow);
  if (FCachedFont != font()) UpdateFontCache();
}

void TZVDataSheet::Frame3D(const TRect& R, const QColor& TopLeft, const QColor& BottomRight) {
  QPainter& p = *Painter();
  const int l = R.Left, t = R.Top, r = R.Right - 1, b = R.Bottom - 1;
  if (r <= l || b <= t) return;
  p.fillRect(QRect(l, t, 1, b - t + 1), TopLeft);
  p.fillRect(QRect(l, t, r - l, 1), TopLeft);
  p.fillRect(QRect(r, t, 1, b - t), BottomRight);
  p.fillRect(QRect(l + 1, b, r - l, 1), BottomRight);
}

void TZVDataSheet::DrawHeaderText(const TRect& R, const QString& Text, int X, bool Bold, TColor TextColor) {
  QPainter& p = *Painter();
  TTextCache& tc = Bold ? FBoldText : FText;
  p.setPen(ToQColor(TextColor));
  const int w = tc.Width(Text);
  const bool clip = X < R.Left || X + w > R.Right || 1 + tc.Height() > R.Height();
  if (clip) {
    p.save();
    p.setClipRect(ToQRect(R));
  }
  tc.Draw(p, X, R.Top + 1 + tc.Ascent(), Text);
  if (clip) p.restore();
}

void TZVDataSheet::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
  QPainter& p = *Painter();
  const TPaintCache& pc = FPaint;
  const TGridRect& sel = pc.Sel;
  const QRect qr = ToQRect(ARect);

  if (ACol > 0 && ARow > 0) {
    // A data cell.
    const TCellStore::TCell& cell = CellStore().At(ACol, ARow);
    QColor fill, text = pc.Text;
    bool focusFrame = false;
    if (AState & gdSelected) {
      text = pc.HighlightText;
      fill = pc.Highlight;
      if ((AState & gdFocused) && !(Options() & goDrawFocusSelected)) {
        fill = pc.Focus;
        focusFrame = true;
      }
    } else {
      bool shaded = false;
      if (FTagBkgMode != tbmNone) {
        const bool colTagged = IsColTagged(ACol);
        const bool rowTagged = IsMarker(CellStore().At(0, ARow).Text);
        switch (FTagBkgMode) {
          case tbmTaggedCols:
            if (colTagged) fill = pc.TagCol, shaded = true;
            break;
          case tbmTaggedRows:
            if (rowTagged) fill = pc.TagRow, shaded = true;
            break;
          case tbmBoth:
            if (colTagged && rowTagged)
              fill = pc.TagBoth, shaded = true;
            else if (colTagged)
              fill = pc.TagCol, shaded = true;
            else if (rowTagged)
              fill = pc.TagRow, shaded = true;
            break;
          default:
            break;
        }
      }
      if (!shaded) fill = (ACol < FixedCols() || ARow < FixedRows()) ? pc.Pane : pc.Color;
    }
    p.fillRect(qr, fill);
    const auto* dc = static_cast<const TDataCell*>(cell.Object);
    if (dc && !cell.Text.isEmpty()) {
      const int cw = ARect.Width();
      const QString* shown = &cell.Text;
      QString marks;
      int tw = FText.Width(cell.Text);
      // A number too wide for its cell shows as "#" marks, one per character.
      if (dc->Kind == ckNumber && tw > cw - 6) {
        marks = QString(cell.Text.size(), QLatin1Char('#'));
        shown = &marks;
        tw = FText.Width(marks);
      }
      TCCHAlignment align = FDefHAlignment;
      if (const auto* cc = static_cast<const TColCell*>(CellStore().At(ACol, 0).Object)) align = cc->HAlignment;
      if (align == caAuto)
        align = dc->Kind == ckText ? caLeftJustify : dc->Kind == ckNumber ? caRightJustify : caCenter;
      int x = ARect.Left + 3;
      if (align == caRightJustify)
        x = ARect.Right - 3 - tw;
      else if (align == caCenter)
        x = (ARect.Left + ARect.Right) / 2 - tw / 2;
      const bool clip = 1 + FText.Height() > ARect.Height() || x < ARect.Left || x + tw > ARect.Right;
      p.setPen(text);
      if (clip) {
        p.save();
        p.setClipRect(qr);
      }
      FText.Draw(p, x, ARect.Top + 1 + FText.Ascent(), *shown);
      if (clip) p.restore();
    }
    if (focusFrame) {
      p.setPen(QPen(pc.Text, 1, Qt::DotLine));
      p.setBrush(Qt::NoBrush);
      p.drawRect(qr.adjusted(0, 0, -1, -1));
    }
    if (OnDrawCell) OnDrawCell(this, ACol, ARow, ARect, AState);
    return;
  }

  const bool selected = AState & gdSelected;
  if (ARow == 0 && ACol > 0) {
    // A variable's name cell.
    const bool inCols = ACol >= sel.Left && ACol <= sel.Right;
    p.fillRect(qr, selected ? pc.BtnShadow : pc.BtnFace);
    DrawHeaderText(ARect, GetColName(ACol), ARect.Left + FColHeaderXOffset + 3, inCols,
                   IsColTagged(ACol) ? FTaggedHeaderFontColor : clWindowText);
    if (OnDrawCell) OnDrawCell(this, ACol, ARow, ARect, AState);
    if (selected)
      Frame3D(ARect, pc.DkShadow, pc.BtnHighlight);
    else
      Frame3D(ARect, pc.BtnHighlight, inCols ? pc.DkShadow : pc.BtnShadow);
    return;
  }
  if (ACol == 0 && ARow > 0) {
    // A case header: the row number, not the tag text.
    const bool inRows = ARow >= sel.Top && ARow <= sel.Bottom;
    p.fillRect(qr, selected ? pc.BtnShadow : pc.BtnFace);
    const QString number = QString::number(ARow);
    const int w = (inRows ? FBoldText : FText).Width(number);
    const int x = (ARect.Left + ARect.Right + FRowHeaderXOffset) / 2 - w / 2;
    DrawHeaderText(ARect, number, x, inRows, IsRowTagged(ARow) ? FTaggedHeaderFontColor : clWindowText);
    if (OnDrawCell) OnDrawCell(this, ACol, ARow, ARect, AState);
    if (selected)
      Frame3D(ARect, pc.DkShadow, pc.BtnHighlight);
    else
      Frame3D(ARect, pc.BtnHighlight, inRows ? pc.DkShadow : pc.BtnShadow);
    return;
  }
  // The corner.
  p.fillRect(qr, pc.BtnFace);
  if (FSelStatus == ssAllColumns)
    Frame3D(ARect, pc.DkShadow, pc.BtnHighlight);
  else
    Frame3D(ARect, pc.BtnHighlight, pc.BtnShadow);
  if (OnDrawCell) OnDrawCell(this, ACol, ARow, ARect, AState);
}

// ---- selection by the user ----

bool TZVDataSheet::SelectCell(int ACol, int ARow) {
  if (ACol < FixedCols() || ARow < FixedRows()) return false;
  if (!TStringGrid::SelectCell(ACol, ARow)) return false;
  if (FSelStatus != ssCells) {
    FSelStatus = ssCells;
    InvalidateCell(0, 0);
  }
  return true;
}

void TZVDataSheet::SelectWholeRows(int FromRow, int ToRow) {
  if (ToRow < FromRow) std::swap(FromRow, ToRow);
  TStringGrid::SetSelection(TGridRect{0, FromRow, ColCount() - 1, ToRow});
  UpdateSelStatus();
}

void TZVDataSheet::SelectWholeCols(int FromCol, int ToCol) {
  if (ToCol < FromCol) std::swap(FromCol, ToCol);
  TStringGrid::SetSelection(TGridRect{FromCol, 0, ToCol, RowCount() - 1});
  UpdateSelStatus();
}

void TZVDataSheet::StartScrollTimer() {
  FScrollTimer->start(FScrollFreq);
  FScrollTimerOn = true;
}

void TZVDataSheet::StopScrollTimer() {
  FScrollTimer->stop();
  FScrollTimerOn = false;
}

void TZVDataSheet::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  const int prevDownCol = FMouseDownCol, prevDownRow = FMouseDownRow;
  const TGridCoord cell = MouseCoord(X, Y);
  FMouseDownCol = cell.X;
  FMouseDownRow = cell.Y;
  FMouseDownShift = Shift;
  FDownCurCol = Col();
  FDownCurRow = Row();
  if (Button != mbLeft || (Shift & ssDouble)) {
    TStringGrid::MouseDown(Button, Shift, X, Y);
    return;
  }
  if (CalcSizingState(X, Y) != gsNormal) {
    FSheetStates |= stHeaderSizing;
    TStringGrid::MouseDown(Button, Shift, X, Y);
    return;
  }
  const TShiftState keys = Shift & (ssShift | ssCtrl | ssAlt);
  const bool caseHeader = cell.X == 0 && cell.Y >= FixedRows();
  const bool nameCell = cell.Y == 0 && cell.X >= FixedCols();
  const bool corner = cell.X == 0 && cell.Y == 0;
  if (keys == 0) {
    FMouseMoveCol = FMouseMoveRow = -1;
    StartScrollTimer();
    if (caseHeader)
      SelectWholeRows(cell.Y, cell.Y);
    else if (nameCell)
      SelectWholeCols(cell.X, cell.X);
    else if (corner)
      SelectWholeCols(1, ColCount() - 1);
    else
      TStringGrid::MouseDown(Button, Shift, X, Y);
    InvalidateCell(FDownCurCol, FDownCurRow);
    return;
  }
  if (keys == ssShift) {
    // Shift+press on a header extends a whole-line selection from the line pressed before. A
    // press on a data cell does the same, so that whole lines stay whole: a block half made of
    // rows, or reaching into the names, would let Cut and Paste act on another area than shown.
    const bool dataCell = cell.X >= FixedCols() && cell.Y >= FixedRows();
    if ((caseHeader || dataCell) && FSelStatus == ssRows) {
      const int anchor = prevDownCol == 0 && prevDownRow >= FixedRows() ? prevDownRow : Selection().Top;
      FMouseDownCol = 0;
      FMouseDownRow = anchor;
      FMouseMoveCol = FMouseMoveRow = -1;
      SelectWholeRows(anchor, cell.Y);
      return;
    }
    if ((nameCell || dataCell) && (FSelStatus == ssColumns || FSelStatus == ssAllColumns)) {
      const int anchor = prevDownRow == 0 && prevDownCol >= FixedCols() ? prevDownCol : Selection().Left;
      FMouseDownCol = anchor;
      FMouseDownRow = 0;
      FMouseMoveCol = FMouseMoveRow = -1;
      SelectWholeCols(anchor, cell.X);
      return;
    }
    TStringGrid::MouseDown(Button, Shift, X, Y);
    return;
  }
  if (keys == ssCtrl) {
    StartScrollTimer();
    if ((FEditOptions & eoCtlColRowDrag) && !FRead_Only && (nameCell || caseHeader)) {
      if (FSelStatus != ssCells) {
        const int c = nameCell ? cell.X : FixedCols(), r = nameCell ? FixedRows() : cell.Y;
        TStringGrid::SetSelection(TGridRect{c, r, c, r});
        UpdateSelStatus();
      }
      SetGridOption(nameCell ? goColMoving : goRowMoving, true);
      TStringGrid::SetDefaultDrawing(true);
    }
    TStringGrid::MouseDown(Button, Shift, X, Y);
    return;
  }
  TStringGrid::MouseDown(Button, Shift, X, Y);
}

void TZVDataSheet::MouseMove(TShiftState Shift, int X, int Y) {
  if ((Shift & ssLeft) && !(FSheetStates & stHeaderSizing) && !EditorMode()) {
    const TGridCoord cell = MouseCoord(X, Y);
    FMouseMoveCol = cell.X;
    FMouseMoveRow = cell.Y;
    if (GridState() == gsNormal && !(FMouseDownShift & (ssCtrl | ssAlt | ssDouble))) {
      if (FMouseDownCol == 0 && FMouseDownRow >= FixedRows()) {
        if (cell.Y >= FixedRows() && !CellRect(0, cell.Y).isEmpty()) SelectWholeRows(FMouseDownRow, cell.Y);
      } else if (FMouseDownRow == 0 && FMouseDownCol >= FixedCols()) {
        if (cell.X >= FixedCols() && !CellRect(cell.X, 0).isEmpty()) SelectWholeCols(FMouseDownCol, cell.X);
      }
    }
  }
  TStringGrid::MouseMove(Shift, X, Y);
}

void TZVDataSheet::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  FSheetStates &= ~stHeaderSizing;
  StopScrollTimer();
  TStringGrid::MouseUp(Button, Shift, X, Y);
  if (FEditOptions & eoCtlColRowDrag) {
    SetGridOption(goColMoving | goRowMoving, false);
    TStringGrid::SetDefaultDrawing(false);
  }
  if (Button == mbLeft) UpdateSelStatus();
}

void TZVDataSheet::ScrollTimerTick() {
  const bool dataPress = FMouseDownCol >= FixedCols() && FMouseDownRow >= FixedRows();
  if (dataPress || (FMouseDownShift & ssCtrl)) {
    DragScrollStep();
    return;
  }
  if (FMouseDownCol == 0 && FMouseDownRow >= FixedRows()) {
    const int last = TopRow() + VisibleRowCount() - 1;
    if (FMouseMoveRow > last) {
      SetTopRow(TopRow() + 1);
      SelectWholeRows(FMouseDownRow, FMouseMoveRow);
      FMouseMoveRow = std::min(FMouseMoveRow + 1, RowCount() - 1);
    } else if (FMouseMoveRow >= 0 && FMouseMoveRow < FixedRows() && TopRow() > FixedRows()) {
      SetTopRow(TopRow() - 1);
      SelectWholeRows(FMouseDownRow, TopRow());
    }
  } else if (FMouseDownRow == 0 && FMouseDownCol >= FixedCols()) {
    const int last = LeftCol() + VisibleColCount() - 1;
    if (FMouseMoveCol > last) {
      SetLeftCol(LeftCol() + 1);
      SelectWholeCols(FMouseDownCol, FMouseMoveCol);
      FMouseMoveCol = std::min(FMouseMoveCol + 1, ColCount() - 1);
    } else if (FMouseMoveCol >= 0 && FMouseMoveCol < FixedCols() && LeftCol() > FixedCols()) {
      SetLeftCol(LeftCol() - 1);
      SelectWholeCols(FMouseDownCol, LeftCol());
    }
  }
}

void TZVDataSheet::DblClick() {
  if (!FRead_Only) {
    UpdateSelStatus();
    if (FSelStatus == ssRows) {
      if (FMouseDownRow >= FixedRows() && FMouseDownRow < RowCount()) ToggleRowTags(FMouseDownRow, FMouseDownRow);
    } else if (FSelStatus == ssColumns || FSelStatus == ssAllColumns) {
      if (IsDataCol(FMouseDownCol)) EditColName(FMouseDownCol);
    } else if (FMouseDownCol >= FixedCols() && FMouseDownRow >= FixedRows()) {
      OpenEditor();
    }
  }
  TStringGrid::DblClick();
}

// ---- keys ----

void TZVDataSheet::KeyDown(int& Key, TShiftState Shift) {
  const TShiftState keys = Shift & (ssShift | ssCtrl | ssAlt);
  if ((FEditOptions & eoKeybShortCuts) && !EditorMode()) {
    if (Key == VK_DELETE && keys == 0) {
      if (!FRead_Only) ClearSelection();
      Key = 0;
      return;
    }
    if (keys == ssCtrl && (Key == 'C' || Key == 'V' || Key == 'X')) {
      if (Key == 'C') {
        CopyToClipboard();
      } else if (!FRead_Only) {
        if (Key == 'X') {
          CutToClipboard();
        } else {
          TGridRect r;
          PasteFromClipboard(r);
        }
      }
      Key = 0;
      return;
    }
  }
  if (keys == ssShift && ((Key == VK_UP && (FSelStatus == ssColumns || FSelStatus == ssAllColumns)) ||
                          (Key == VK_LEFT && FSelStatus == ssRows))) {
    Key = 0;
    return;
  }
  if ((Key == VK_RETURN || Key == VK_F2) && keys == 0 && FSelStatus == ssCells && !FRead_Only) {
    OpenEditor();
    Key = 0;
    return;
  }
  TStringGrid::KeyDown(Key, Shift);
  UpdateSelStatus();
}

void TZVDataSheet::KeyPress(QChar& Key) {
  if (Key.unicode() >= 32 && FSelStatus == ssCells && !FRead_Only) {
    SetGridOption(goEditing, true);
    ShowEditorChar(Key);
    if (!EditorMode()) SetGridOption(goEditing, false);
  }
  Key = QChar();
}

bool TZVDataSheet::WantsShortcutKey(const QKeyEvent* e) const {
  if (TStringGrid::WantsShortcutKey(e)) return true;
  const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  const bool editable = FSelStatus == ssCells && !FRead_Only;
  if (mods == Qt::NoModifier || mods == Qt::ShiftModifier) {
    if (editable && mods == Qt::NoModifier &&
        (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_F2))
      return true;
    if (editable && !e->text().isEmpty() && e->text()[0].isPrint()) return true;
  }
  if (FEditOptions & eoKeybShortCuts) {
    if (mods == Qt::NoModifier && e->key() == Qt::Key_Delete) return !FRead_Only;
    if (mods == Qt::ControlModifier && e->key() == Qt::Key_C) return true;
    if (mods == Qt::ControlModifier && (e->key() == Qt::Key_V || e->key() == Qt::Key_X)) return !FRead_Only;
  }
  return false;
}

// ---- in-place editing ----

TInplaceEdit* TZVDataSheet::CreateEditor() {
  TInplaceEdit* ed = TStringGrid::CreateEditor();
  QPalette pal = ed->palette();
  pal.setColor(QPalette::Base, Qt::white);
  pal.setColor(QPalette::Text, Qt::black);
  ed->setPalette(pal);
  ed->setAutoFillBackground(true);
  return ed;
}

bool TZVDataSheet::CanEditShow() const {
  if (!(Options() & goEditing)) return false;
  const int c = Col(), r = Row();
  if (r == 0) return IsDataCol(c);
  return c >= FixedCols() && r >= FixedRows() && IsDataPos(c, r);
}

void TZVDataSheet::OpenEditor() {
  SetGridOption(goEditing, true);
  ShowEditor();
  if (!EditorMode()) SetGridOption(goEditing, false);
}

void TZVDataSheet::CancelEdit() {
  EndEditor(false);
  SetGridOption(goEditing, false);
}

QString TZVDataSheet::GetEditText(int ACol, int ARow) {
  QString text = ARow == 0 ? GetColName(ACol) : GetValueText(ACol, ARow);
  if (OnGetEditText) OnGetEditText(this, ACol, ARow, text);
  FEditStartText = text;
  FLastEditText = text;
  return text;
}

void TZVDataSheet::SetEditText(int, int, const QString& Value) { FLastEditText = Value; }

void TZVDataSheet::EditorClosed(int ACol, int ARow, const QString& Value) { DoExitInPlaceEdit(ACol, ARow, Value); }

QLineEdit* TZVDataSheet::GetInplaceEditor() {
  if (!InplaceEditor()) {
    setFocus(Qt::OtherFocusReason);
    SetInplaceEditor(CreateEditor());
  }
  return InplaceEditor();
}

void TZVDataSheet::EditColName(int ACol) {
  if (!IsDataCol(ACol)) return;
  if (EditorMode()) HideEditor();
  TStringGrid::SetSelection(TGridRect{ACol, 0, ACol, 0});
  UpdateSelStatus();
  MakeVisible(ACol, 0);
  OpenEditor();
}

void TZVDataSheet::DoExitInPlaceEdit(int ACol, int ARow, const QString& Value) {
  SetGridOption(goEditing, false);
  EndEditor(false);
  QString editValue = Value;
  // Read_Only stops the user from opening an editor, not the program: an editor open while the
  // sheet is read-only was opened by a method (EditColName) and is stored like any other.
  bool accept = true;
  if (OnExitInPlaceEdit) OnExitInPlaceEdit(this, ACol, ARow, editValue, accept);
  if (accept && editValue != FEditStartText && CellStore().Contains(ACol, ARow)) {
    SaveUndo(ukEdit, TGridRect{ACol, ARow, ACol, ARow});
    if (ARow > 0) {
      SetCell(ACol, ARow, editValue);
      if (GetCellKind(ACol, ARow) != ckText && ColWidths(ACol) > 0) {
        if (FCachedFont != font()) UpdateFontCache();
        const int w = FText.Width(Cells(ACol, ARow)) + 10;
        if (w > ColWidths(ACol)) SetColWidths(ACol, w);
      }
    } else {
      SetColName(ACol, editValue);
    }
    if (OnEditTextChanged) OnEditTextChanged(this, ACol, ARow, FEditStartText, editValue);
  }
  if (ARow == 0 && IsDataCol(ACol)) {
    // After a name, the focus goes to the column's first case (the first one outside the panes).
    const int c = std::max(ACol, FixedCols()), r = std::max(1, FixedRows());
    TStringGrid::SetSelection(TGridRect{c, r, c, r});
    UpdateSelStatus();
    MakeVisible(c, r);
  }
}

// ---- the data window's sheet ----

// ---- row sort ----

TSortKeyKind TZVDataSheet::GetSortKeyKind(int ACol) const {
  bool numbers = true, dates = true;
  for (int r = 1; r < RowCount() && (numbers || dates); ++r) {
    const auto* dc = static_cast<const TDataCell*>(Objects(ACol, r));
    const TCellKind k = dc ? dc->Kind : ckText;
    numbers = numbers && k == ckNumber;
    dates = dates && (k == ckDateTime || k == ckTime);
  }
  return numbers ? skNumber : dates ? skDateTime : skText;
}

void TZVDataSheet::SortRows(int ACol, int FromRow, int ToRow) {
  // Rows never move under an open edit; the caller stores it first when it wants the sort.
  if (EditorMode() || !IsDataCol(ACol)) return;
  if (ToRow < FromRow) std::swap(FromRow, ToRow);
  ToRow = std::min(ToRow, RowCount() - 1);
  if (ToRow - FromRow < 2 || FromRow < 1 || FromRow >= RowCount()) return;
  // The undo moves the rows back by the order recorded below and restores the tag column from
  // its copy; the rows move by reference, so no copy of their cells is needed, which keeps a sort
  // of many cases quick.
  SaveUndo(ukSort, TGridRect{0, FromRow, 0, ToRow});
  TSortedList list;
  list.KeyKind = GetSortKeyKind(ACol);
  list.SetDirection(FSortDirection);
  for (int r = FromRow; r <= ToRow; ++r) {
    const TCellStore::TCell& cell = CellStore().At(ACol, r);
    switch (list.KeyKind) {
      case skNumber:
        list.AddNumber(r, static_cast<const TDataCell*>(cell.Object)->Number);
        break;
      case skDateTime:
        list.AddDateTime(r, static_cast<const TDataCell*>(cell.Object)->DateTime);
        break;
      default:
        list.AddText(cell.Text, r);
        break;
    }
  }
  list.Sort();
  std::vector<int> order(ToRow - FromRow + 1);
  for (int k = 0; k < static_cast<int>(order.size()); ++k) order[k] = list.GetRow(k);
  // Whole rows move by reference, their heights with them: a hidden case stays hidden.
  PermuteRowBlock(FromRow, order);
  if (FUndoItem && FUndoItem->Kind == ukSort) {
    FUndoItem->Rect.Right = ColCount() - 1;
    FUndoItem->RowOrder = std::move(order);
    FUndoItem->OrderLineCount = RowCount();
  }
  RowsReordered();
  Saved = false;
}

void TZVDataSheet::RestoreRowOrder(int FromRow, const std::vector<int>& Order) {
  const int n = static_cast<int>(Order.size());
  if (n == 0 || FromRow < 1 || FromRow + n > RowCount()) return;
  const std::vector<int> back = InverseOrder(FromRow, Order);
  if (!back.empty()) PermuteRowBlock(FromRow, back);
}

void TZVDataSheet::RestoreColOrder(int FromCol, const std::vector<int>& Order) {
  const int n = static_cast<int>(Order.size());
  if (n == 0 || FromCol < 1 || FromCol + n > ColCount()) return;
  const std::vector<int> back = InverseOrder(FromCol, Order);
  if (!back.empty()) PermuteColBlock(FromCol, back);
}

// ---- find and replace ----

void TZVDataSheet::SetSearchRange(const TSearchRange& Range) {
  TSearchRange r = Range;
  if (!NormalizeRect(r.Area, 0)) return;
  r.Area.Left = std::max(r.Area.Left, FixedCols());
  r.Area.Top = std::max(r.Area.Top, FixedRows());
  if (r.EndCell.Y < r.StartCell.Y || (r.EndCell.Y == r.StartCell.Y && r.EndCell.X < r.StartCell.X))
    std::swap(r.StartCell, r.EndCell);
  if (r.StartCell.X < r.Area.Left || r.StartCell.X > r.Area.Right) r.StartCell.X = r.Area.Left;
  if (r.StartCell.Y < r.Area.Top || r.StartCell.Y > r.Area.Bottom) r.StartCell.Y = r.Area.Top;
  if (r.EndCell.X < r.Area.Left || r.EndCell.X > r.Area.Right) r.EndCell.X = r.Area.Right;
  if (r.EndCell.Y < r.Area.Top || r.EndCell.Y > r.Area.Bottom) r.EndCell.Y = r.Area.Bottom;
  FSearchRange = r;
}

// Only the first occurrence counts; under the whole-word option it must be bounded itself.
bool TZVDataSheet::MatchCell(int ACol, int ARow, const QString& SearchStr) const {
  return MatchCellText(Cells(ACol, ARow), SearchStr, FSearchOptions);
}

bool TZVDataSheet::FindReplace(const QString& SearchStr, const QString& ReplaceStr, int& Count) {
  Count = 0;
  const TGridRect oldSel = Selection();
  const int oldTop = TopRow(), oldLeft = LeftCol();
  if (SearchStr.isEmpty()) return false;
  if (SearchStr != FSearchText) {
    FSearchOptions &= ~soFindNext;
    FSearchText = SearchStr;
  }
  const TSearchOptions opts = FSearchOptions;
  const bool replacing = opts & (soReplace | soReplaceAll);
  // A replacement must not be overwritten later by an edit still open on its cell.
  if (replacing) CommitOpenEdit();
  const TSearchRange range = FSearchRange;
  bool found = false, cancel = false, yesToAll = false;
  for (int y = range.StartCell.Y; y <= range.EndCell.Y && !cancel; ++y) {
    const int x0 = y == range.StartCell.Y ? range.StartCell.X + ((opts & soFindNext) ? 1 : 0) : range.Area.Left;
    const int x1 = y == range.EndCell.Y ? range.EndCell.X : range.Area.Right;
    for (int x = x0; x <= x1; ++x) {
      if (!MatchCell(x, y, SearchStr)) continue;
      found = true;
      if (replacing) {
        bool replace = true;
        if ((opts & soReplacePrompt) && OnReplaceConfirm && !yesToAll) {
          SetSelection(TGridRect{x, y, x, y});
          MakeVisible(x, y);
          bool cancelSearch = false;
          OnReplaceConfirm(this, SearchStr, replace, cancelSearch, yesToAll);
          if (cancelSearch) {
            cancel = true;
            break;
          }
        }
        if (replace) {
          SetCell(x, y, ReplaceCellText(Cells(x, y), SearchStr, ReplaceStr, opts));
          ++Count;
        }
      }
      if (!(opts & soReplaceAll)) {
        SetSelection(TGridRect{x, y, x, y});
        MakeVisible(x, y);
        FSearchRange.StartCell = TGridCoord{x, y};
        return true;
      }
    }
  }
  if (!found) FSearchText.clear();
  if (replacing) {
    // Replacements are not undoable: the end of a walk that replaced something ends the undo.
    if (Count > 0) FreeUndo();
    SetSelection(oldSel);
    SetTopRow(oldTop);
    SetLeftCol(oldLeft);
  }
  return found;
}

void SetupDataWindowSheet(TZVDataSheet* Sheet) {
  if (!Sheet) return;
  Sheet->SetColCount(11);
  Sheet->SetRowCount(21);
  Sheet->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect | goColSizing |
                    goTabs | goThumbTracking);
  Sheet->SetColor(clWhite);
  Sheet->SetDefaultColWidth(70);
  Sheet->SetDefaultRowHeight(14);
  Sheet->SetTagBkgMode(tbmTaggedCols);
  Sheet->SetTaggedHeaderFontColor(16711765);
  Sheet->SetRowHeaderXOffset(2);
  Sheet->SetEditOptions(eoUntagHidden | eoCtlColRowDrag);
  Sheet->SetDefColNamePrefix(QStringLiteral("Var"));
  Sheet->SetDefDateTimeFormat(QStringLiteral("c"));
  Sheet->SetDefTimeFormat(QStringLiteral("tt"));
}
