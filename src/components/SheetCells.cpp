#include "components/SheetCells.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <span>
#include <type_traits>

#include "platform/DateTimeUtil.h"
#include "platform/MemoryInfo.h"
#include "platform/SideBySide.h"
#include "platform/TextCodec.h"

static_assert(sizeof(TSheetCell) <= 16, "a data cell takes at most 16 bytes");
// The block's zero bytes are empty cells, and cells are moved by copying their bytes.
static_assert(ckText == 0 && std::is_trivially_copyable_v<TSheetCell>);

// ---- cell block ----

TCellBlock::TCellBlock(size_t Size) {
  if (Size == 0) return;
  if (Size > SIZE_MAX / sizeof(TSheetCell)) throw std::bad_alloc();
  m_data = static_cast<TSheetCell*>(AllocateZeroed(Size * sizeof(TSheetCell)));
  if (!m_data) throw std::bad_alloc();
  m_size = m_capacity = Size;
}

TCellBlock::~TCellBlock() { FreeZeroed(m_data, m_capacity * sizeof(TSheetCell)); }

void TCellBlock::swap(TCellBlock& Other) noexcept {
  std::swap(m_data, Other.m_data);
  std::swap(m_size, Other.m_size);
  std::swap(m_capacity, Other.m_capacity);
}

void TCellBlock::Reserve(size_t Capacity) {
  if (Capacity > SIZE_MAX / sizeof(TSheetCell)) throw std::bad_alloc();
  void* data = ReallocateZeroed(m_data, m_capacity * sizeof(TSheetCell), Capacity * sizeof(TSheetCell));
  if (!data) throw std::bad_alloc();
  m_data = static_cast<TSheetCell*>(data);
  m_capacity = Capacity;
}

void TCellBlock::Grow(size_t Size) {
  if (Size <= m_size) return;
  if (Size > m_capacity) Reserve(GrownRoom(m_capacity, Size));
  m_size = Size;
}

void TCellBlock::Widen(size_t OldStride, size_t NewStride) {
  if (OldStride == 0 || NewStride <= OldStride) return;
  const size_t places = m_size / OldStride;
  if (places > SIZE_MAX / NewStride) throw std::bad_alloc();
  const size_t size = places * NewStride;
  if (size > m_capacity) Reserve(size);
  // From the last place down, so that no place is written over before it has moved; the room
  // beyond the size was empty and stays so.
  for (size_t p = places; p-- > 0;) {
    TSheetCell* to = m_data + p * NewStride;
    std::memmove(static_cast<void*>(to), m_data + p * OldStride, OldStride * sizeof(TSheetCell));
    std::memset(static_cast<void*>(to + OldStride), 0, (NewStride - OldStride) * sizeof(TSheetCell));
  }
  m_size = size;
}

void TCellBlock::Clear() { ZeroAgain(m_data, m_capacity * sizeof(TSheetCell)); }

TSheetCells::TSheetCells() : m_defaults(QStringLiteral("c"), TNumFormat{}, QStringLiteral("tt"), caAuto) {}

TSheetCells::~TSheetCells() = default;

void TSheetCells::SetDefaultFormats(const QString& ADateTimeFormat, const TNumFormat& ANumFormat,
                                    const QString& ATimeFormat, TCCHAlignment AHAlignment) {
  m_defaults.DateTimeFormat = ADateTimeFormat;
  m_defaults.NumFormat = ANumFormat;
  m_defaults.TimeFormat = ATimeFormat;
  m_defaults.HAlignment = AHAlignment;
}

void TSheetCells::DropTexts(TSheetCell* Cells, size_t From, size_t To) {
  for (size_t i = From; i < To; ++i) m_texts.Drop(Cells[i].TextSlot);
}

// ---- grid view ----

void TSheetCells::Relayout(int Cols, int Rows, size_t Stride, TCellBlock& Cells) {
  const size_t width = Cols > 0 ? size_t(Cols - 1) : 0;
  const int kept = std::min(Rows, RowCount());
  const size_t n = std::min(width, Width());
  for (int r = 0; r < kept; ++r) {
    const TSheetCell* from = RowCells(r);
    std::copy(from, from + n, Cells.data() + size_t(r) * Stride);
  }
  m_rows.resize(Rows);
  for (int r = 0; r < Rows; ++r) m_rows[r].Place = static_cast<uint32_t>(r);
  m_cells.swap(Cells);
  m_stride = Stride;
  m_freePlaces.clear();
}

void TSheetCells::Resize(int Cols, int Rows) {
  Cols = std::max(Cols, 0);
  Rows = std::max(Rows, 0);
  const size_t oldWidth = Width();
  const size_t width = Cols > 0 ? size_t(Cols - 1) : 0;
  const int oldRows = RowCount();
  const size_t freeAfter = m_freePlaces.size() + size_t(std::max(oldRows - Rows, 0));
  // The block is made anew: exactly as wide for fewer columns; with room to spare for columns
  // beyond the room, so that columns added one at a time do not copy the sheet each time (a
  // sheet's first columns get no room); packed when more places are unused than used. Columns
  // added to rows that stay as they are widen the places where they lie instead, so that the
  // sheet's pages are not made anew either.
  bool relayout = true;
  size_t stride = m_stride;
  if (width < oldWidth)
    stride = width;
  else if (width > m_stride)
    stride = m_stride ? GrownRoom(m_stride, width) : width;
  else
    relayout = freeAfter > size_t(Rows);
  // Columns added beyond the room, the rows as they are: the places widen where they lie.
  const bool widen = relayout && m_stride > 0 && width > m_stride && Rows == oldRows && freeAfter <= size_t(Rows);
  if (widen) relayout = false;
  // Everything the change needs is taken before a cell moves, so that running short of memory
  // leaves the store as it was.
  size_t dropped = 0;  // texts freed below: each gives its slot back to the free list
  for (int r = Rows; r < oldRows; ++r) {
    dropped += m_rows[r].HeaderSlot ? 1 : 0;
    const TSheetCell* cells = RowCells(r);
    for (size_t c = 0; c < oldWidth; ++c) dropped += cells[c].TextSlot ? 1 : 0;
  }
  if (width < oldWidth)
    for (int r = 0; r < std::min(Rows, oldRows); ++r) {
      const TSheetCell* cells = RowCells(r);
      for (size_t c = width; c < oldWidth; ++c) dropped += cells[c].TextSlot ? 1 : 0;
    }
  m_texts.ReserveDrops(dropped);
  ReserveGrown(m_rows, size_t(Rows));
  ReserveGrown(m_names, size_t(Cols));
  ReserveGrown(m_attrs, size_t(Cols));
  // Rows added that no free place takes.
  const size_t grown =
      Rows > oldRows ? size_t(Rows - oldRows) - std::min(m_freePlaces.size(), size_t(Rows - oldRows)) : 0;
  size_t next = m_stride ? m_cells.size() / m_stride : oldRows + m_freePlaces.size();
  TCellBlock block;
  if (widen) {
    m_cells.Widen(m_stride, stride);  // the last taking: a widening that fails keeps the block
    m_stride = stride;
  } else if (relayout)
    TCellBlock(size_t(Rows) * stride).swap(block);
  else if (Rows < oldRows)
    ReserveGrown(m_freePlaces, freeAfter);
  else if (grown > 0 && m_stride > 0)
    m_cells.Grow(m_cells.size() + grown * m_stride);  // the last taking: a growth that fails keeps the block
  for (int r = Rows; r < oldRows; ++r) {
    DropTexts(RowCells(r), 0, oldWidth);
    m_texts.Drop(m_rows[r].HeaderSlot);
  }
  if (width < oldWidth)
    for (int r = 0; r < std::min(Rows, oldRows); ++r) DropTexts(RowCells(r), width, oldWidth);
  if (relayout) {
    Relayout(Cols, Rows, stride, block);
  } else if (Rows < oldRows) {
    // The places of rows cut off are empty again (the room beyond the width always is).
    for (int r = Rows; r < oldRows; ++r) {
      TSheetCell* cells = RowCells(r);
      std::fill(cells, cells + oldWidth, TSheetCell());
      m_freePlaces.push_back(m_rows[r].Place);
    }
    m_rows.resize(Rows);
  } else if (Rows > oldRows) {
    m_rows.resize(Rows);
    for (int r = oldRows; r < Rows; ++r) {
      if (!m_freePlaces.empty()) {
        m_rows[r].Place = m_freePlaces.back();
        m_freePlaces.pop_back();
      } else {
        m_rows[r].Place = static_cast<uint32_t>(next++);
      }
    }
  }
  m_names.resize(Cols);
  m_attrs.resize(Cols);
  SetCounts(Cols, Rows);
  ++m_changes;
}

QString TSheetCells::Text(int ACol, int ARow) const {
  if (ACol == 0) return m_texts.Text(m_rows[ARow].HeaderSlot);
  if (ARow == 0) return m_names[ACol];
  const TSheetCell& cell = CellAt(ACol, ARow);
  if (cell.Kind == ckText) return m_texts.Text(cell.TextSlot);
  return CellDisplayText(cell.Kind, cell.Value, FormatsOf(ACol));
}

void TSheetCells::SetText(int ACol, int ARow, const QString& Value) {
  // Counted once stored: a text short of memory changes nothing.
  if (ACol == 0)
    m_texts.Put(m_rows[ARow].HeaderSlot, Value);
  else if (ARow == 0)
    m_names[ACol] = Value;
  else
    StoreText(ACol, ARow, Value);
  ++m_changes;
}

TPersistent* TSheetCells::Object(int ACol, int ARow) const {
  return ARow == 0 && ACol >= 1 ? m_attrs[ACol].get() : nullptr;
}

void TSheetCells::SetObject(int ACol, int ARow, TPersistent* Value) {
  if (ARow != 0 || ACol < 1) return;
  ++m_changes;
  if (!Value)
    m_attrs[ACol].reset();
  else if (const auto* attrs = dynamic_cast<const TColCell*>(Value))
    ColCell(ACol)->Assign(attrs);
}

bool TSheetCells::MoveRows(int From, int Count, int To) {
  if (From < 1 || To < 1) return false;
  ++m_changes;
  return GridLines::MoveBlock(m_rows, From, Count, To);
}

bool TSheetCells::MoveCols(int From, int Count, int To) {
  if (From < 1 || To < 1 || !GridLines::MoveBlock(m_names, From, Count, To)) return false;
  ++m_changes;
  GridLines::MoveBlock(m_attrs, From, Count, To);
  const size_t width = Width();
  for (int r = 1; r < RowCount(); ++r) {
    std::span<TSheetCell> cells(RowCells(r), width);
    GridLines::MoveBlock(cells, From - 1, Count, To - 1);
  }
  return true;
}

// The rows are gathered into a scratch room and copied back, as GridLines::Permute does; a row is
// eight bytes that need no moving with care, so a million of them are gathered on threads.
bool TSheetCells::PermuteRows(int From, const std::vector<int>& Order) {
  static_assert(std::is_trivially_copyable_v<TRow>);
  if (From < 1 || !GridLines::IsPermutation(From, Order, RowCount())) return false;
  ++m_changes;
  const size_t n = Order.size();
  TScratchRoom<TRow> room(n);
  TRow* const moved = room.data();
  SplitAmongThreads(0, n, SheetThreadCount(qint64(n)), [&](size_t A, size_t B) {
    for (size_t k = A; k < B; ++k) std::construct_at(moved + k, m_rows[size_t(Order[k])]);
  });
  std::copy(moved, moved + n, m_rows.begin() + From);
  return true;
}

std::vector<std::pair<int, QString>> TSheetCells::CaseHeaders(int From, int To) const {
  std::vector<std::pair<int, QString>> headers;
  for (int r = std::max(From, 0); r <= To && r < RowCount(); ++r)
    if (const uint32_t slot = m_rows[size_t(r)].HeaderSlot) headers.emplace_back(r, m_texts.Text(slot));
  return headers;
}

bool TSheetCells::PermuteCols(int From, const std::vector<int>& Order) {
  if (From < 1 || !GridLines::Permute(m_names, From, Order)) return false;
  ++m_changes;
  GridLines::Permute(m_attrs, From, Order);
  std::vector<TSheetCell> moved(Order.size());
  for (int r = 1; r < RowCount(); ++r) {
    TSheetCell* cells = RowCells(r);
    for (size_t k = 0; k < Order.size(); ++k) moved[k] = cells[Order[k] - 1];
    std::copy(moved.begin(), moved.end(), cells + (From - 1));
  }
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
  return cell.Kind == ckText ? m_texts.Text(cell.TextSlot) : CellValueText(cell.Kind, cell.Value, QString());
}

void TSheetCells::AppendValueText(QString& Line, int ACol, int ARow) const {
  if (!IsDataCell(ACol, ARow)) return;
  const TSheetCell& cell = CellAt(ACol, ARow);
  if (cell.Kind == ckText)
    m_texts.AppendText(Line, cell.TextSlot);
  else
    AppendCellValueText(Line, cell.Kind, cell.Value, QString());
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
  ++m_changes;
  // A stored value shows under its column's formats, which exist from then on.
  if (!m_attrs[ACol]) ColCell(ACol);
  TSheetCell& cell = CellAt(ACol, ARow);
  m_texts.Drop(cell.TextSlot);
  cell.Kind = AKind;
  cell.Value = AValue;
  return true;
}

bool TSheetCells::PutFreshNumber(int ACol, int ARow, double AValue) {
  return PutFreshValue(ACol, ARow, ckNumber, AValue);
}

bool TSheetCells::PutFreshValue(int ACol, int ARow, TCellKind AKind, double AValue) {
  if (!IsDataCell(ACol, ARow)) return false;
  if (AKind == ckNumber ? !std::isfinite(AValue) : (AKind != ckDateTime && AKind != ckTime) || !InDateTimeRange(AValue))
    return false;
  TSheetCell& cell = CellAt(ACol, ARow);
  if (cell.Kind != ckText || cell.TextSlot != 0) return false;
  cell.Kind = AKind;
  cell.Value = AValue;
  return true;
}

void TSheetCells::PutFreshText(int ACol, int ARow, QStringView AText, TTextPool::TRun& Run) {
  if (ACol == 0) {
    if (ARow >= 1 && ARow < RowCount() && !m_rows[ARow].HeaderSlot) m_rows[ARow].HeaderSlot = m_texts.PutAt(Run, AText);
    return;
  }
  if (!IsDataCell(ACol, ARow)) return;
  TSheetCell& cell = CellAt(ACol, ARow);
  if (cell.Kind == ckText && !cell.TextSlot) cell.TextSlot = m_texts.PutAt(Run, AText);
}

void TSheetCells::StoreText(int ACol, int ARow, const QString& AText) {
  if (!IsDataCell(ACol, ARow)) return;
  TSheetCell& cell = CellAt(ACol, ARow);
  m_texts.Put(cell.TextSlot, AText);  // first: a text short of memory leaves the cell as it was
  cell.Kind = ckText;
  cell.Value = 0;
  ++m_changes;
}

void TSheetCells::ClearCell(int ACol, int ARow) { StoreText(ACol, ARow, QString()); }

uint32_t TSheetCells::TextSlot(int ACol, int ARow) const {
  if (ACol == 0) return ARow >= 0 && ARow < RowCount() ? m_rows[ARow].HeaderSlot : 0;
  if (!IsDataCell(ACol, ARow)) return 0;
  const TSheetCell& cell = CellAt(ACol, ARow);
  return cell.Kind == ckText ? cell.TextSlot : 0;
}

void TSheetCells::SetPoolText(int ACol, int ARow, const TTextPool& From, uint32_t Slot) {
  if (ACol == 0 && ARow >= 0 && ARow < RowCount()) {
    m_texts.PutFrom(m_rows[ARow].HeaderSlot, From, Slot);
  } else if (IsDataCell(ACol, ARow)) {
    TSheetCell& cell = CellAt(ACol, ARow);
    m_texts.PutFrom(cell.TextSlot, From, Slot);  // first, as in StoreText
    cell.Kind = ckText;
    cell.Value = 0;
  } else {
    return;
  }
  ++m_changes;
}

bool TSheetCells::HoldsText(int ACol, int ARow, QStringView AText) const {
  if (ACol != 0 && (!IsDataCell(ACol, ARow) || CellAt(ACol, ARow).Kind != ckText)) return false;
  return m_texts.Equals(TextSlot(ACol, ARow), AText);
}

void TSheetCells::SwapCells(TSheetCells& Other) noexcept {
  ++m_changes;
  m_rows.swap(Other.m_rows);
  m_cells.swap(Other.m_cells);
  std::swap(m_stride, Other.m_stride);
  m_freePlaces.swap(Other.m_freePlaces);
  m_names.swap(Other.m_names);
  m_attrs.swap(Other.m_attrs);
  m_texts.swap(Other.m_texts);
  const int cols = ColCount(), rows = RowCount();
  SetCounts(Other.ColCount(), Other.RowCount());
  Other.SetCounts(cols, rows);
}

void TSheetCells::Clear() {
  ++m_changes;
  for (TRow& row : m_rows) row.HeaderSlot = 0;
  m_cells.Clear();
  for (QString& name : m_names) name.clear();
  for (auto& attrs : m_attrs) attrs.reset();
  m_texts.Clear();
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
