#include "components/SheetCells.h"

#include <cmath>

#include "platform/DateTimeUtil.h"

static_assert(sizeof(TSheetCell) <= 16, "a data cell takes at most 16 bytes");

TSheetCells::TSheetCells() : m_defaults(QStringLiteral("c"), TNumFormat{}, QStringLiteral("tt"), caAuto) {}

TSheetCells::~TSheetCells() = default;

void TSheetCells::SetDefaultFormats(const QString& ADateTimeFormat, const TNumFormat& ANumFormat,
                                    const QString& ATimeFormat, TCCHAlignment AHAlignment) {
  m_defaults.DateTimeFormat = ADateTimeFormat;
  m_defaults.NumFormat = ANumFormat;
  m_defaults.TimeFormat = ATimeFormat;
  m_defaults.HAlignment = AHAlignment;
}

// ---- text pool ----

const QString& TSheetCells::TextOf(const TSheetCell& Cell) const {
  static const QString empty;
  return Cell.TextSlot ? m_texts[Cell.TextSlot - 1] : empty;
}

void TSheetCells::PutText(TSheetCell& Cell, const QString& AText) {
  if (AText.isEmpty()) {
    DropText(Cell);
    return;
  }
  if (!Cell.TextSlot) {
    if (!m_freeSlots.empty()) {
      Cell.TextSlot = m_freeSlots.back();
      m_freeSlots.pop_back();
    } else {
      m_texts.emplace_back();
      Cell.TextSlot = static_cast<uint32_t>(m_texts.size());
    }
  }
  m_texts[Cell.TextSlot - 1] = AText;
}

void TSheetCells::DropText(TSheetCell& Cell) {
  if (!Cell.TextSlot) return;
  m_texts[Cell.TextSlot - 1] = QString();
  m_freeSlots.push_back(Cell.TextSlot);
  Cell.TextSlot = 0;
  // The pool empties with the last text, so a cleared sheet keeps no slots.
  if (m_freeSlots.size() == m_texts.size()) {
    m_texts.clear();
    m_freeSlots.clear();
  }
}

void TSheetCells::DropTexts(std::vector<TSheetCell>& Cells, int From) {
  for (size_t i = From; i < Cells.size(); ++i) DropText(Cells[i]);
}

// ---- grid view ----

void TSheetCells::Resize(int Cols, int Rows) {
  Cols = std::max(Cols, 0);
  Rows = std::max(Rows, 0);
  const size_t width = Cols > 0 ? size_t(Cols - 1) : 0;
  for (int r = Rows; r < RowCount(); ++r) DropTexts(m_rows[r].Cells, 0);
  m_rows.resize(Rows);
  for (int r = 1; r < Rows; ++r) {
    std::vector<TSheetCell>& cells = m_rows[r].Cells;
    if (cells.size() == width) continue;
    // Rows hold exactly their cells: a sheet has many rows and no spare room to give away.
    DropTexts(cells, static_cast<int>(width));
    if (width > cells.size()) cells.reserve(width);
    cells.resize(width);
    cells.shrink_to_fit();
  }
  m_names.resize(Cols);
  m_attrs.resize(Cols);
  SetCounts(Cols, Rows);
}

QString TSheetCells::Text(int ACol, int ARow) const {
  if (ACol == 0) return m_rows[ARow].Header;
  if (ARow == 0) return m_names[ACol];
  const TSheetCell& cell = CellAt(ACol, ARow);
  if (cell.Kind == ckText) return TextOf(cell);
  return CellDisplayText(cell.Kind, cell.Value, FormatsOf(ACol));
}

void TSheetCells::SetText(int ACol, int ARow, const QString& Value) {
  if (ACol == 0)
    m_rows[ARow].Header = Value;
  else if (ARow == 0)
    m_names[ACol] = Value;
  else
    StoreText(ACol, ARow, Value);
}

TPersistent* TSheetCells::Object(int ACol, int ARow) const {
  return ARow == 0 && ACol >= 1 ? m_attrs[ACol].get() : nullptr;
}

void TSheetCells::SetObject(int ACol, int ARow, TPersistent* Value) {
  if (ARow != 0 || ACol < 1) return;
  if (!Value)
    m_attrs[ACol].reset();
  else if (const auto* attrs = dynamic_cast<const TColCell*>(Value))
    ColCell(ACol)->Assign(attrs);
}

bool TSheetCells::MoveRows(int From, int Count, int To) {
  if (From < 1 || To < 1) return false;
  return GridLines::MoveBlock(m_rows, From, Count, To);
}

bool TSheetCells::MoveCols(int From, int Count, int To) {
  if (From < 1 || To < 1 || !GridLines::MoveBlock(m_names, From, Count, To)) return false;
  GridLines::MoveBlock(m_attrs, From, Count, To);
  for (int r = 1; r < RowCount(); ++r) GridLines::MoveBlock(m_rows[r].Cells, From - 1, Count, To - 1);
  return true;
}

bool TSheetCells::PermuteRows(int From, const std::vector<int>& Order) {
  if (From < 1) return false;
  return GridLines::Permute(m_rows, From, Order);
}

bool TSheetCells::PermuteCols(int From, const std::vector<int>& Order) {
  if (From < 1 || !GridLines::Permute(m_names, From, Order)) return false;
  GridLines::Permute(m_attrs, From, Order);
  std::vector<int> inCells(Order);
  for (int& o : inCells) --o;
  for (int r = 1; r < RowCount(); ++r) GridLines::Permute(m_rows[r].Cells, From - 1, inCells);
  return true;
}

// ---- data cells ----

TCellKind TSheetCells::Kind(int ACol, int ARow) const {
  return IsDataCell(ACol, ARow) ? CellAt(ACol, ARow).Kind : ckNone;
}

double TSheetCells::Value(int ACol, int ARow) const {
  if (!IsDataCell(ACol, ARow)) return 0;
  const TSheetCell& cell = CellAt(ACol, ARow);
  return cell.Kind == ckText ? 0 : cell.Value;
}

QString TSheetCells::DisplayText(int ACol, int ARow) const {
  return IsDataCell(ACol, ARow) ? Text(ACol, ARow) : QString();
}

QString TSheetCells::ValueText(int ACol, int ARow) const {
  if (!IsDataCell(ACol, ARow)) return QString();
  const TSheetCell& cell = CellAt(ACol, ARow);
  return cell.Kind == ckText ? TextOf(cell) : CellValueText(cell.Kind, cell.Value, QString());
}

void TSheetCells::AppendValueText(QString& Line, int ACol, int ARow) const {
  if (!IsDataCell(ACol, ARow)) return;
  const TSheetCell& cell = CellAt(ACol, ARow);
  AppendCellValueText(Line, cell.Kind, cell.Value, TextOf(cell));
}

TCellKind TSheetCells::StoreCellText(int ACol, int ARow, const QString& AText) {
  if (!IsDataCell(ACol, ARow)) return ckNone;
  double v = 0;
  const TCellKind kind = ParseCellText(AText, v);
  if (kind != ckText && StoreValue(ACol, ARow, kind, v)) return kind;
  StoreText(ACol, ARow, AText);
  return ckText;
}

bool TSheetCells::StoreValue(int ACol, int ARow, TCellKind AKind, double AValue) {
  if (!IsDataCell(ACol, ARow)) return false;
  switch (AKind) {
    case ckNumber:
      if (!std::isfinite(AValue)) return false;
      break;
    case ckDateTime:
    case ckTime:
      if (!InDateTimeRange(AValue)) return false;
      break;
    default:
      return false;
  }
  // A stored value shows under its column's formats, which exist from then on.
  if (!m_attrs[ACol]) ColCell(ACol);
  TSheetCell& cell = CellAt(ACol, ARow);
  DropText(cell);
  cell.Kind = AKind;
  cell.Value = AValue;
  return true;
}

void TSheetCells::StoreText(int ACol, int ARow, const QString& AText) {
  if (!IsDataCell(ACol, ARow)) return;
  TSheetCell& cell = CellAt(ACol, ARow);
  cell.Kind = ckText;
  cell.Value = 0;
  PutText(cell, AText);
}

void TSheetCells::ClearCell(int ACol, int ARow) { StoreText(ACol, ARow, QString()); }

void TSheetCells::Clear() {
  for (TRow& row : m_rows) {
    row.Header.clear();
    for (TSheetCell& cell : row.Cells) cell = TSheetCell();
  }
  for (QString& name : m_names) name.clear();
  for (auto& attrs : m_attrs) attrs.reset();
  m_texts.clear();
  m_freeSlots.clear();
}

// ---- columns ----

TColCell* TSheetCells::ColCell(int ACol) {
  if (ACol < 1 || ACol >= ColCount()) return nullptr;
  auto& attrs = m_attrs[ACol];
  if (!attrs)
    attrs = std::make_unique<TColCell>(m_defaults.DateTimeFormat, m_defaults.NumFormat, m_defaults.TimeFormat,
                                       m_defaults.HAlignment);
  return attrs.get();
}

const TColCell* TSheetCells::FindColCell(int ACol) const {
  return ACol >= 1 && ACol < ColCount() ? m_attrs[ACol].get() : nullptr;
}

const TColCell& TSheetCells::FormatsOf(int ACol) const {
  const TColCell* attrs = FindColCell(ACol);
  return attrs ? *attrs : m_defaults;
}
