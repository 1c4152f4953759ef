#include "platform/StringGrid.h"

#include <QGlyphRun>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

// ---- TCellStore ----

void TCellStore::Resize(int Cols, int Rows) {
  Cols = std::max(Cols, 0);
  Rows = std::max(Rows, 0);
  if (Cols != ColCount())
    for (auto& row : m_rows) row.resize(Cols);
  const int old = RowCount();
  m_rows.resize(Rows);
  for (int r = old; r < Rows; ++r) m_rows[r].resize(Cols);
  SetCounts(Cols, Rows);
}

bool TCellStore::MoveRows(int From, int Count, int To) { return GridLines::MoveBlock(m_rows, From, Count, To); }

bool TCellStore::MoveCols(int From, int Count, int To) {
  const int n = ColCount();
  if (Count <= 0 || From < 0 || To < 0 || From + Count > n || To + Count > n || From == To) return false;
  for (auto& row : m_rows) GridLines::MoveBlock(row, From, Count, To);
  return true;
}

bool TCellStore::PermuteRows(int From, const std::vector<int>& Order) {
  return GridLines::Permute(m_rows, From, Order);
}

bool TCellStore::PermuteCols(int From, const std::vector<int>& Order) {
  if (From < 0 || From + static_cast<int>(Order.size()) > ColCount()) return false;
  for (auto& row : m_rows)
    if (!GridLines::Permute(row, From, Order)) return false;
  return true;
}

// ---- TLineSizes ----

void TLineSizes::SetLineWidth(int Width) {
  m_line = std::max(Width, 0);
  Rebuild();
}

void TLineSizes::Resize(int Count, int Size) {
  m_sizes.resize(std::max(Count, 0), std::max(Size, 0));
  Rebuild();
}

void TLineSizes::Fill(int Size) {
  std::fill(m_sizes.begin(), m_sizes.end(), std::max(Size, 0));
  Rebuild();
}

void TLineSizes::Set(int i, int Size) {
  const int before = Extent(i);
  m_sizes[i] = std::max(Size, 0);
  const qint64 delta = Extent(i) - before;
  if (delta == 0) return;
  for (int k = i + 1; k <= Count(); k += k & -k) m_tree[k] += delta;
}

bool TLineSizes::Move(int From, int Count, int To) {
  if (!GridLines::MoveBlock(m_sizes, From, Count, To)) return false;
  Rebuild();
  return true;
}

bool TLineSizes::Permute(int From, const std::vector<int>& Order) {
  if (!GridLines::Permute(m_sizes, From, Order)) return false;
  Rebuild();
  return true;
}

void TLineSizes::Rebuild() {
  const int n = Count();
  m_tree.assign(n + 1, 0);
  for (int k = 1; k <= n; ++k) {
    m_tree[k] += Extent(k - 1);
    const int parent = k + (k & -k);
    if (parent <= n) m_tree[parent] += m_tree[k];
  }
}

qint64 TLineSizes::Prefix(int i) const {
  qint64 sum = 0;
  for (int k = std::clamp(i, 0, Count()); k > 0; k -= k & -k) sum += m_tree[k];
  return sum;
}

namespace {
int HighBit(int n) {
  int b = 1;
  while (b * 2 <= n) b *= 2;
  return n > 0 ? b : 0;
}
}  // namespace

int TLineSizes::IndexAt(qint64 Offset) const {
  if (Offset < 0) return 0;
  // the most lines whose extents add up to at most Offset
  int pos = 0;
  qint64 rest = Offset;
  for (int step = HighBit(Count()); step > 0; step /= 2)
    if (pos + step <= Count() && m_tree[pos + step] <= rest) {
      pos += step;
      rest -= m_tree[pos];
    }
  return pos;
}

int TLineSizes::FirstFrom(qint64 Offset) const {
  if (Offset <= 0) return 0;
  int pos = 0;
  qint64 rest = Offset;
  for (int step = HighBit(Count()); step > 0; step /= 2)
    if (pos + step <= Count() && m_tree[pos + step] < rest) {
      pos += step;
      rest -= m_tree[pos];
    }
  return std::min(pos + 1, Count());
}

int TLineSizes::NextShown(int i) const {
  if (i < 0) i = 0;
  if (i >= Count()) return -1;
  if (m_sizes[i] > 0) return i;
  const int j = IndexAt(Prefix(i));
  return j < Count() ? j : -1;
}

int TLineSizes::PrevShown(int i) const {
  if (i >= Count()) i = Count() - 1;
  if (i < 0) return -1;
  if (m_sizes[i] > 0) return i;
  const qint64 p = Prefix(i);
  if (p == 0) return -1;
  return IndexAt(p - 1);
}

// ---- TTextCache ----

void TTextCache::SetFont(const QFont& Font) {
  m_font = Font;
  m_font.setKerning(false);
  m_metrics = std::make_unique<QFontMetrics>(m_font);
  m_ascent = m_metrics->ascent();
  m_height = m_metrics->height();
  m_raw = QRawFont::fromFont(m_font);
  std::fill(m_latin.begin(), m_latin.end(), TGlyph{});
  m_other.clear();
  m_fast = m_raw.isValid();
  if (!m_fast) return;
  // How the layout adds advances (whole pixels or not) is found by comparing with it once; when
  // neither way gives its width, every text takes the full layout.
  QString probe;
  for (char16_t c = 0x20; c < 0x7F; ++c)
    if (GlyphOf(c).State > 0) probe += QChar(c);
  const qreal want = QFontMetricsF(m_font).horizontalAdvance(probe);
  qreal exact = 0, rounded = 0;
  for (const QChar c : probe) {
    exact += m_latin[c.unicode()].Advance;
    rounded += std::round(m_latin[c.unicode()].Advance);
  }
  if (std::abs(rounded - want) < 1e-6 && std::abs(exact - want) >= 1e-6)
    m_roundAdvances = true;
  else if (std::abs(exact - want) < 1e-6)
    m_roundAdvances = false;
  else
    m_fast = false;
}

const TTextCache::TGlyph& TTextCache::GlyphOf(char16_t c) {
  TGlyph& g = c < 256 ? m_latin[c] : m_other[c];
  if (g.State != 0) return g;
  g.State = -1;
  const QChar ch(c);
  // Ligatures ("fi") and marks change a text's layout; controls and other scripts are left to it.
  const bool plain = c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0) && c != u'f' && !ch.isSurrogate() &&
                     !ch.isMark() && (ch.script() == QChar::Script_Latin || ch.script() == QChar::Script_Common);
  if (!plain) return g;
  const QList<quint32> idx = m_raw.glyphIndexesForString(QString(ch));
  if (idx.size() != 1 || idx[0] == 0) return g;
  g.Index = idx[0];
  g.Advance = QFontMetricsF(m_font).horizontalAdvance(ch);
  g.State = 1;
  return g;
}

bool TTextCache::Layout(const QString& Text, bool Positions) {
  if (!m_fast) return false;
  const qsizetype n = Text.size();
  if (Positions) {
    m_glyphs.resize(n);
    m_positions.resize(n);
  }
  const QChar* p = Text.constData();
  qreal x = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const TGlyph& g = GlyphOf(p[i].unicode());
    if (g.State < 0) return false;
    if (Positions) {
      m_glyphs[i] = g.Index;
      m_positions[i] = QPointF(x, 0);
    }
    x += m_roundAdvances ? std::round(g.Advance) : g.Advance;
  }
  m_width = x;
  return true;
}

int TTextCache::Width(const QString& Text) {
  if (Text.isEmpty()) return 0;
  s_charsHandled += Text.size();
  if (Layout(Text, false)) return qRound(m_width);
  return m_metrics->horizontalAdvance(Text);
}

void TTextCache::Draw(QPainter& P, int X, int Y, const QString& Text) {
  if (Text.isEmpty()) return;
  s_charsHandled += Text.size();
  if (!Layout(Text, true)) {
    P.setFont(m_font);
    P.drawText(X, Y, Text);
    return;
  }
  QGlyphRun run;
  run.setRawFont(m_raw);
  run.setRawData(m_glyphs.data(), m_positions.data(), static_cast<int>(m_glyphs.size()));
  P.drawGlyphRun(QPointF(X, Y), run);
}

// ---- TInplaceEdit ----

TInplaceEdit::TInplaceEdit(TStringGrid* Grid) : QLineEdit(Grid->viewport()), m_grid(Grid) {
  setFrame(false);
  hide();
}

bool TInplaceEdit::event(QEvent* e) {
  // The keys of the editor are the editor's: a window shortcut (Ctrl+C, Del, Enter...) must not
  // take them while a cell is being edited.
  if (e->type() == QEvent::ShortcutOverride) {
    auto* ke = static_cast<QKeyEvent*>(e);
    const Qt::KeyboardModifiers mods = ke->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    bool mine = false;
    if (mods == Qt::NoModifier) {
      switch (ke->key()) {
        case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Escape: case Qt::Key_Delete:
        case Qt::Key_Backspace: case Qt::Key_Home: case Qt::Key_End: case Qt::Key_Left:
        case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_PageUp:
        case Qt::Key_PageDown: case Qt::Key_Tab: case Qt::Key_Backtab: case Qt::Key_Insert:
          mine = true;
          break;
        default:
          mine = !ke->text().isEmpty() && ke->text()[0].isPrint();
          break;
      }
    } else if (mods == Qt::ControlModifier) {
      switch (ke->key()) {
        case Qt::Key_C: case Qt::Key_V: case Qt::Key_X: case Qt::Key_Z: case Qt::Key_Y: case Qt::Key_A:
        case Qt::Key_Insert: case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Home: case Qt::Key_End:
        case Qt::Key_Backspace: case Qt::Key_Delete:
          mine = true;
          break;
        default:
          break;
      }
    }
    if (mine) {
      e->accept();
      return true;
    }
  }
  return QLineEdit::event(e);
}

bool TInplaceEdit::focusNextPrevChild(bool Next) {
  // Tab belongs to the grid while it moves between cells.
  if (m_grid->Options() & goTabs) return false;
  return QLineEdit::focusNextPrevChild(Next);
}

void TInplaceEdit::keyPressEvent(QKeyEvent* e) {
  if (m_grid->EditorKey(e)) return;
  QLineEdit::keyPressEvent(e);
}

void TInplaceEdit::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  // A menu or another window leaves the edit open (Edit > Copy acts on the editor's text).
  if (e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason) m_grid->HideEditor();
}

// ---- TStringGrid ----

TStringGrid::TStringGrid(QWidget* Parent) : QAbstractScrollArea(Parent) {
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setAutoFillBackground(false);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setMouseTracking(true);
  verticalScrollBar()->setTracking(false);
  horizontalScrollBar()->setTracking(false);
  ChangeSize(5, 5);
}

TStringGrid::~TStringGrid() {
  // An installed store may already be gone with the subclass that owned it.
  m_store = &m_cells;
  // The editor goes first, while this grid is still whole: losing the focus makes it call back.
  m_editorOpen = false;
  delete m_inplaceEdit.data();
}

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
  // The line sizes still have the old counts when a newly installed store brings its own.
  const int oldCols = m_colSizes.Count(), oldRows = m_rowSizes.Count();
  m_store->Resize(NewColCount, NewRowCount);
  m_colSizes.Resize(NewColCount, m_defaultColWidth);
  m_rowSizes.Resize(NewRowCount, m_defaultRowHeight);
  ClampSelection();
  m_topRow = std::clamp(m_topRow, m_fixedRows, std::max(m_fixedRows, RowCount() - 1));
  m_leftCol = std::clamp(m_leftCol, m_fixedCols, std::max(m_fixedCols, ColCount() - 1));
  LinesChanged(true, true);
  if (oldCols != NewColCount || oldRows != NewRowCount) SizeChanged(oldCols, oldRows);
}

void TStringGrid::SetCellStore(TGridCells* Store) {
  TGridCells* next = Store ? Store : &m_cells;
  if (next == m_store) return;
  EndEditor(false);  // the edited cell belongs to the store being left
  m_store = next;
  // The grid takes the store's size, at least one cell; fixed lines stay below the counts.
  const int cols = std::max(m_store->ColCount(), 1), rows = std::max(m_store->RowCount(), 1);
  m_fixedCols = std::min(m_fixedCols, cols - 1);
  m_fixedRows = std::min(m_fixedRows, rows - 1);
  ChangeSize(cols, rows);
}

void TStringGrid::ClampSelection() {
  auto clampCoord = [&](TGridCoord& c) {
    c.X = std::clamp(c.X, 0, ColCount() - 1);
    c.Y = std::clamp(c.Y, 0, RowCount() - 1);
  };
  clampCoord(m_anchor);
  clampCoord(m_current);
}

void TStringGrid::LinesChanged(bool Rows, bool Cols) {
  if (Rows) m_maxTopRow = -1;
  if (Cols) m_maxLeftCol = -1;
  // The scroll bars follow once the current operation is done: a loop that hides or sizes many
  // lines one by one must not measure the screen after each of them.
  if (!m_scrollBarsPending) {
    m_scrollBarsPending = true;
    QMetaObject::invokeMethod(this, [this] { FlushScrollBars(); }, Qt::QueuedConnection);
  }
  if (m_editorOpen) UpdateEditorGeometry();
  viewport()->update();
}

void TStringGrid::FlushScrollBars() {
  if (m_scrollBarsPending) UpdateScrollBars();
}

void TStringGrid::SetFixedCols(int Value) {
  if (Value < 0 || Value >= ColCount() || Value == m_fixedCols) return;
  m_fixedCols = Value;
  m_leftCol = std::clamp(m_leftCol, m_fixedCols, std::max(m_fixedCols, ColCount() - 1));
  LinesChanged(false, true);
}

void TStringGrid::SetFixedRows(int Value) {
  if (Value < 0 || Value >= RowCount() || Value == m_fixedRows) return;
  m_fixedRows = Value;
  m_topRow = std::clamp(m_topRow, m_fixedRows, std::max(m_fixedRows, RowCount() - 1));
  LinesChanged(true, false);
}

void TStringGrid::SetOptions(TGridOptions Value) {
  if (Value == m_options) return;
  m_options = Value;
  verticalScrollBar()->setTracking(m_options & goThumbTracking);
  horizontalScrollBar()->setTracking(m_options & goThumbTracking);
  viewport()->update();
}

void TStringGrid::SetColor(TColor Value) {
  if (Value == m_color) return;
  m_color = Value;
  viewport()->update();
}

void TStringGrid::SetFixedColor(TColor Value) {
  if (Value == m_fixedColor) return;
  m_fixedColor = Value;
  viewport()->update();
}

void TStringGrid::SetDefaultDrawing(bool Value) {
  if (Value == m_defaultDrawing) return;
  m_defaultDrawing = Value;
  viewport()->update();
}

QString TStringGrid::Cells(int ACol, int ARow) const {
  return m_store->Contains(ACol, ARow) ? m_store->Text(ACol, ARow) : QString();
}

void TStringGrid::SetCells(int ACol, int ARow, const QString& Value) {
  if (!m_store->Contains(ACol, ARow)) return;
  m_store->SetText(ACol, ARow, Value);
  InvalidateCell(ACol, ARow);
}

TPersistent* TStringGrid::Objects(int ACol, int ARow) const {
  return m_store->Contains(ACol, ARow) ? m_store->Object(ACol, ARow) : nullptr;
}

void TStringGrid::SetObjects(int ACol, int ARow, TPersistent* Value) {
  if (m_store->Contains(ACol, ARow)) m_store->SetObject(ACol, ARow, Value);
}

int TStringGrid::ColWidths(int ACol) const {
  return ACol >= 0 && ACol < ColCount() ? m_colSizes.Size(ACol) : 0;
}

void TStringGrid::SetColWidths(int ACol, int Value) {
  if (ACol < 0 || ACol >= ColCount()) return;
  Value = std::max(Value, 0);
  if (m_colSizes.Size(ACol) == Value) return;
  m_colSizes.Set(ACol, Value);
  LinesChanged(false, true);
}

int TStringGrid::RowHeights(int ARow) const {
  return ARow >= 0 && ARow < RowCount() ? m_rowSizes.Size(ARow) : 0;
}

void TStringGrid::SetRowHeights(int ARow, int Value) {
  if (ARow < 0 || ARow >= RowCount()) return;
  Value = std::max(Value, 0);
  if (m_rowSizes.Size(ARow) == Value) return;
  m_rowSizes.Set(ARow, Value);
  LinesChanged(true, false);
}

void TStringGrid::SetDefaultColWidth(int Value) {
  m_defaultColWidth = std::max(Value, 0);
  m_colSizes.Fill(m_defaultColWidth);
  LinesChanged(false, true);
}

void TStringGrid::SetDefaultRowHeight(int Value) {
  m_defaultRowHeight = std::max(Value, 0);
  m_rowSizes.Fill(m_defaultRowHeight);
  LinesChanged(true, false);
}

void TStringGrid::SetGridLineWidth(int Value) {
  m_gridLineWidth = std::max(Value, 0);
  m_colSizes.SetLineWidth(m_gridLineWidth);
  m_rowSizes.SetLineWidth(m_gridLineWidth);
  LinesChanged(true, true);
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
  if (!m_store->Contains(ACol, ARow) || !SelectCell(ACol, ARow)) return;
  m_current = TGridCoord{ACol, ARow};
  if (MoveAnchor) m_anchor = m_current;
  viewport()->update();
}

bool TStringGrid::SelectCell(int ACol, int ARow) {
  bool can = true;
  if (OnSelectCell) OnSelectCell(this, ACol, ARow, can);
  return can;
}

// ---- geometry ----

int TStringGrid::FixedWidth() const { return static_cast<int>(m_colSizes.Prefix(m_fixedCols)); }

int TStringGrid::FixedHeight() const { return static_cast<int>(m_rowSizes.Prefix(m_fixedRows)); }

int TStringGrid::CalcMaxStart(bool Rows) const {
  const TLineSizes& sizes = Rows ? m_rowSizes : m_colSizes;
  const int count = sizes.Count();
  const int fixed = Rows ? m_fixedRows : m_fixedCols;
  const int room = (Rows ? viewport()->height() - FixedHeight() : viewport()->width() - FixedWidth());
  // the first line from which all the rest fits
  const int first = sizes.FirstFrom(sizes.Prefix(count) - std::max(room, 0));
  return std::clamp(first, std::max(fixed, 0), std::max(count - 1, fixed));
}

int TStringGrid::MaxTopRow() const {
  if (m_maxTopRow < 0) m_maxTopRow = std::max(CalcMaxStart(true), m_fixedRows);
  return m_maxTopRow;
}

int TStringGrid::MaxLeftCol() const {
  if (m_maxLeftCol < 0) m_maxLeftCol = std::max(CalcMaxStart(false), m_fixedCols);
  return m_maxLeftCol;
}

void TStringGrid::SetTopRow(int Value) {
  Value = std::clamp(Value, m_fixedRows, std::max(m_fixedRows, MaxTopRow()));
  if (Value == m_topRow) return;
  m_topRow = Value;
  UpdateScrollBars();
  if (m_editorOpen) UpdateEditorGeometry();
  viewport()->update();
  TopLeftChanged();
}

void TStringGrid::SetLeftCol(int Value) {
  Value = std::clamp(Value, m_fixedCols, std::max(m_fixedCols, MaxLeftCol()));
  if (Value == m_leftCol) return;
  m_leftCol = Value;
  UpdateScrollBars();
  if (m_editorOpen) UpdateEditorGeometry();
  viewport()->update();
  TopLeftChanged();
}

void TStringGrid::TopLeftChanged() {
  if (OnTopLeftChanged) OnTopLeftChanged(this);
}

void TStringGrid::SizeChanged(int, int) {}

namespace {
// How many lines from Start fit whole into Room pixels (hidden lines count, taking no room).
int FittingLines(const TLineSizes& sizes, int Start, int Room) {
  if (Start >= sizes.Count() || Room < 0) return 0;
  const int end = sizes.IndexAt(sizes.Prefix(Start) + Room);  // the first line not fitting
  return std::max(0, end - Start);
}
}  // namespace

int TStringGrid::VisibleColCount() const {
  return FittingLines(m_colSizes, m_leftCol, viewport()->width() - FixedWidth());
}

int TStringGrid::VisibleRowCount() const {
  return FittingLines(m_rowSizes, m_topRow, viewport()->height() - FixedHeight());
}

void TStringGrid::MakeVisible(int ACol, int ARow) {
  auto firstToShow = [&](bool rows, int index) {
    const TLineSizes& sizes = rows ? m_rowSizes : m_colSizes;
    const int start = rows ? m_topRow : m_leftCol;
    const int fixed = rows ? m_fixedRows : m_fixedCols;
    if (index < fixed) return start;
    if (index < start) return index;
    const int room = rows ? viewport()->height() - FixedHeight() : viewport()->width() - FixedWidth();
    const qint64 end = sizes.Prefix(index + 1);
    if (end - sizes.Prefix(start) <= room) return start;
    // the first line from which the target still fits whole
    return std::clamp(sizes.FirstFrom(end - std::max(room, 0)), fixed, index);
  };
  if (ARow >= 0 && ARow < RowCount()) SetTopRow(firstToShow(true, ARow));
  if (ACol >= 0 && ACol < ColCount()) SetLeftCol(firstToShow(false, ACol));
}

int TStringGrid::ColX(int ACol) const {
  if (ACol < m_fixedCols) return static_cast<int>(m_colSizes.Prefix(ACol));
  if (ACol < m_leftCol) return -1;
  const qint64 x = FixedWidth() + m_colSizes.Prefix(ACol) - m_colSizes.Prefix(m_leftCol);
  return x < viewport()->width() ? static_cast<int>(x) : -1;
}

int TStringGrid::RowY(int ARow) const {
  if (ARow < m_fixedRows) return static_cast<int>(m_rowSizes.Prefix(ARow));
  if (ARow < m_topRow) return -1;
  const qint64 y = FixedHeight() + m_rowSizes.Prefix(ARow) - m_rowSizes.Prefix(m_topRow);
  return y < viewport()->height() ? static_cast<int>(y) : -1;
}

QRect TStringGrid::CellRect(int ACol, int ARow) const {
  if (!m_store->Contains(ACol, ARow)) return QRect();
  if (m_colSizes.Size(ACol) == 0 || m_rowSizes.Size(ARow) == 0) return QRect();
  const int x = ColX(ACol), y = RowY(ARow);
  if (x < 0 || y < 0) return QRect();
  return QRect(x, y, m_colSizes.Size(ACol), m_rowSizes.Size(ARow));
}

TGridCoord TStringGrid::MouseCoord(int X, int Y) const {
  auto coord = [&](bool rows, int pos) {
    const TLineSizes& sizes = rows ? m_rowSizes : m_colSizes;
    const int fixed = rows ? m_fixedRows : m_fixedCols;
    const int boundary = rows ? FixedHeight() : FixedWidth();
    if (pos < boundary) {
      const int i = sizes.IndexAt(std::max(pos, 0));
      return i < fixed ? i : -1;
    }
    const int start = rows ? m_topRow : m_leftCol;
    const int i = sizes.IndexAt(sizes.Prefix(start) + (pos - boundary));
    return i < sizes.Count() ? i : -1;
  };
  return TGridCoord{coord(false, X), coord(true, Y)};
}

std::vector<std::pair<int, int>> TStringGrid::LinesOnScreen(bool Rows) const {
  const TLineSizes& sizes = Rows ? m_rowSizes : m_colSizes;
  const int fixed = Rows ? m_fixedRows : m_fixedCols;
  const int limit = Rows ? viewport()->height() : viewport()->width();
  std::vector<std::pair<int, int>> lines;
  int pos = 0;
  for (int i = sizes.NextShown(0); i >= 0 && i < fixed && pos < limit; i = sizes.NextShown(i + 1)) {
    lines.emplace_back(i, pos);
    pos += sizes.Extent(i);
  }
  pos = Rows ? FixedHeight() : FixedWidth();
  for (int i = sizes.NextShown(Rows ? m_topRow : m_leftCol); i >= 0 && pos < limit; i = sizes.NextShown(i + 1)) {
    lines.emplace_back(i, pos);
    pos += sizes.Extent(i);
  }
  return lines;
}

// ---- repainting ----

void TStringGrid::InvalidateCell(int ACol, int ARow) {
  if (!isVisible()) return;
  const QRect r = CellRect(ACol, ARow);
  if (!r.isEmpty()) viewport()->update(r.adjusted(0, 0, m_gridLineWidth, m_gridLineWidth));
}

void TStringGrid::InvalidateCol(int ACol) {
  if (!isVisible() || ACol < 0 || ACol >= ColCount() || m_colSizes.Size(ACol) == 0) return;
  const int x = ColX(ACol);
  if (x >= 0) viewport()->update(QRect(x, 0, m_colSizes.Size(ACol) + m_gridLineWidth, viewport()->height()));
}

void TStringGrid::InvalidateRow(int ARow) {
  if (!isVisible() || ARow < 0 || ARow >= RowCount() || m_rowSizes.Size(ARow) == 0) return;
  const int y = RowY(ARow);
  if (y >= 0) viewport()->update(QRect(0, y, viewport()->width(), m_rowSizes.Size(ARow) + m_gridLineWidth));
}

void TStringGrid::InvalidateGrid() { viewport()->update(); }

// ---- line moves ----

namespace {
// Where a line index ends up when the line at From moves to To.
int MovedIndex(int i, int From, int To) {
  if (i == From) return To;
  if (From < To && i > From && i <= To) return i - 1;
  if (To < From && i >= To && i < From) return i + 1;
  return i;
}
}  // namespace

void TStringGrid::MoveColumn(int FromIndex, int ToIndex) {
  if (FromIndex == ToIndex || FromIndex < 0 || ToIndex < 0 || FromIndex >= ColCount() || ToIndex >= ColCount())
    return;
  MoveColBlock(FromIndex, 1, ToIndex);
  m_anchor.X = MovedIndex(m_anchor.X, FromIndex, ToIndex);
  m_current.X = MovedIndex(m_current.X, FromIndex, ToIndex);
  ColumnMoved(FromIndex, ToIndex);
}

void TStringGrid::MoveRow(int FromIndex, int ToIndex) {
  if (FromIndex == ToIndex || FromIndex < 0 || ToIndex < 0 || FromIndex >= RowCount() || ToIndex >= RowCount())
    return;
  MoveRowBlock(FromIndex, 1, ToIndex);
  m_anchor.Y = MovedIndex(m_anchor.Y, FromIndex, ToIndex);
  m_current.Y = MovedIndex(m_current.Y, FromIndex, ToIndex);
  RowMoved(FromIndex, ToIndex);
}

void TStringGrid::ColumnMoved(int FromIndex, int ToIndex) {
  if (OnColumnMoved) OnColumnMoved(this, FromIndex, ToIndex);
}

void TStringGrid::RowMoved(int FromIndex, int ToIndex) {
  if (OnRowMoved) OnRowMoved(this, FromIndex, ToIndex);
}

void TStringGrid::MoveRowBlock(int From, int Count, int To) {
  // The store may refuse lines it keeps in place; the sizes follow the cells.
  if (!m_store->MoveRows(From, Count, To)) return;
  m_rowSizes.Move(From, Count, To);
  LinesChanged(true, false);
}

void TStringGrid::MoveColBlock(int From, int Count, int To) {
  if (!m_store->MoveCols(From, Count, To)) return;
  m_colSizes.Move(From, Count, To);
  LinesChanged(false, true);
}

void TStringGrid::PermuteRowBlock(int From, const std::vector<int>& Order) {
  if (!m_store->PermuteRows(From, Order)) return;
  m_rowSizes.Permute(From, Order);
  LinesChanged(true, false);
}

void TStringGrid::PermuteColBlock(int From, const std::vector<int>& Order) {
  if (!m_store->PermuteCols(From, Order)) return;
  m_colSizes.Permute(From, Order);
  LinesChanged(false, true);
}

// ---- scrolling ----

void TStringGrid::UpdateScrollBars() {
  if (m_updatingScrollBars) return;
  m_scrollBarsPending = false;
  m_updatingScrollBars = true;
  const int maxTop = MaxTopRow(), maxLeft = MaxLeftCol();
  const bool clampTop = m_topRow > maxTop, clampLeft = m_leftCol > maxLeft;
  if (clampTop) m_topRow = std::max(maxTop, m_fixedRows);
  if (clampLeft) m_leftCol = std::max(maxLeft, m_fixedCols);
  verticalScrollBar()->setRange(m_fixedRows, std::max(m_fixedRows, maxTop));
  verticalScrollBar()->setPageStep(std::max(1, VisibleRowCount()));
  verticalScrollBar()->setValue(m_topRow);
  horizontalScrollBar()->setRange(m_fixedCols, std::max(m_fixedCols, maxLeft));
  horizontalScrollBar()->setPageStep(std::max(1, VisibleColCount()));
  horizontalScrollBar()->setValue(m_leftCol);
  m_updatingScrollBars = false;
  if (clampTop || clampLeft) {
    viewport()->update();
    TopLeftChanged();
  }
}

void TStringGrid::scrollContentsBy(int, int) {
  if (m_updatingScrollBars) return;
  SetTopRow(verticalScrollBar()->value());
  SetLeftCol(horizontalScrollBar()->value());
}

bool TStringGrid::viewportEvent(QEvent* e) {
  const bool done = QAbstractScrollArea::viewportEvent(e);
  // The viewport changes size with the window and when a scroll bar comes or goes.
  if (e->type() == QEvent::Resize) ViewportResized();
  return done;
}

void TStringGrid::ViewportResized() {
  m_maxTopRow = m_maxLeftCol = -1;
  UpdateScrollBars();
  if (m_editorOpen) UpdateEditorGeometry();
}

// ---- painting ----

bool TStringGrid::HasFocusWithin() const { return hasFocus() || (m_inplaceEdit && m_inplaceEdit->hasFocus()); }

TQtCanvas* TStringGrid::Canvas() {
  if (!m_painter) return nullptr;
  if (!m_canvas) m_canvas = std::make_unique<TQtCanvas>(*m_painter, logicalDpiY());
  return m_canvas.get();
}

void TStringGrid::paintEvent(QPaintEvent* e) {
  FlushScrollBars();
  QPainter p(viewport());
  m_painter = &p;
  const QRect clip = e->rect();
  const int w = viewport()->width(), h = viewport()->height();

  // The lines on screen with their start pixel; hidden lines take no room.
  const std::vector<std::pair<int, int>> cols = LinesOnScreen(false), rows = LinesOnScreen(true);
  const int right = cols.empty() ? 0 : cols.back().second + Extent(false, cols.back().first);
  const int bottom = rows.empty() ? 0 : rows.back().second + Extent(true, rows.back().first);

  PaintStarting(clip);
  const TGridRect sel = Selection();
  const bool focused = HasFocusWithin();
  const QColor fill = ToQColor(m_color), fixedFill = ToQColor(m_fixedColor);
  const QColor highlight = ToQColor(clHighlight);
  for (const auto& [r, y] : rows) {
    const int rh = m_rowSizes.Size(r);
    if (y >= clip.bottom() + 1 || y + rh + m_gridLineWidth <= clip.top()) continue;
    for (const auto& [c, x] : cols) {
      const int cw = m_colSizes.Size(c);
      if (x >= clip.right() + 1 || x + cw + m_gridLineWidth <= clip.left()) continue;
      TGridDrawState state = 0;
      const bool fixed = c < m_fixedCols || r < m_fixedRows;
      if (fixed) state |= gdFixed;
      if (c >= sel.Left && c <= sel.Right && r >= sel.Top && r <= sel.Bottom) state |= gdSelected;
      if (focused && c == m_current.X && r == m_current.Y) state |= gdFocused;
      const TRect rect{x, y, x + cw, y + rh};
      if (m_defaultDrawing) {
        const bool hl = (state & gdSelected) && !fixed &&
                        (!(state & gdFocused) || (m_options & goDrawFocusSelected));
        p.fillRect(ToQRect(rect), fixed ? fixedFill : hl ? highlight : fill);
      }
      DrawCell(c, r, rect, state);
      if (m_defaultDrawing && (state & gdFocused) && !fixed) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(x, y, cw - 1, rh - 1));
      }
    }
  }
  if (right < w) p.fillRect(QRect(right, 0, w - right, h), fill);
  if (bottom < h) p.fillRect(QRect(0, bottom, std::min(right, w), h - bottom), fill);
  PaintLines(p, cols, rows, std::min(right, w), std::min(bottom, h));

  // Where a moved line will go.
  if ((m_gridState == gsColMoving || m_gridState == gsRowMoving) && m_movePos != m_moveIndex) {
    const bool rowMove = m_gridState == gsRowMoving;
    const QRect target = CellRect(rowMove ? 0 : m_movePos, rowMove ? m_movePos : 0);
    if (!target.isEmpty()) {
      if (rowMove) {
        const int yy = m_movePos > m_moveIndex ? target.bottom() : target.top();
        p.fillRect(QRect(0, yy - 1, std::min(right, w), 3), Qt::black);
      } else {
        const int xx = m_movePos > m_moveIndex ? target.right() : target.left();
        p.fillRect(QRect(xx - 1, 0, 3, std::min(bottom, h)), Qt::black);
      }
    }
  }
  m_canvas.reset();
  m_painter = nullptr;
}

void TStringGrid::PaintLines(QPainter& p, const std::vector<std::pair<int, int>>& cols,
                             const std::vector<std::pair<int, int>>& rows, int right, int bottom) {
  const int lw = m_gridLineWidth;
  if (lw <= 0) return;
  const int fixedRight = FixedWidth(), fixedBottom = FixedHeight();
  const QColor fixedLine = ToQColor(clBlack), cellLine = ToQColor(clSilver);
  const bool fv = m_options & goFixedVertLine, fh = m_options & goFixedHorzLine;
  const bool cv = m_options & goVertLine, ch = m_options & goHorzLine;
  for (const auto& [c, x] : cols) {
    const int lx = x + m_colSizes.Size(c);
    const bool fixedCol = c < m_fixedCols;
    if (fv) p.fillRect(QRect(lx, 0, lw, std::min(fixedBottom, bottom)), fixedLine);
    if (bottom > fixedBottom && (fixedCol ? fv : cv))
      p.fillRect(QRect(lx, fixedBottom, lw, bottom - fixedBottom), fixedCol ? fixedLine : cellLine);
  }
  for (const auto& [r, y] : rows) {
    const int ly = y + m_rowSizes.Size(r);
    const bool fixedRow = r < m_fixedRows;
    if (fh) p.fillRect(QRect(0, ly, std::min(fixedRight, right), lw), fixedLine);
    if (right > fixedRight && (fixedRow ? fh : ch))
      p.fillRect(QRect(fixedRight, ly, right - fixedRight, lw), fixedRow ? fixedLine : cellLine);
  }
}

void TStringGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
  if (m_defaultDrawing && m_painter) {
    const bool hl = (AState & gdSelected) && !(AState & gdFixed) &&
                    (!(AState & gdFocused) || (m_options & goDrawFocusSelected));
    m_painter->setPen(ToQColor(hl ? clHighlightText : clWindowText));
    m_painter->setFont(font());
    m_painter->drawText(QRect(ARect.Left + 2, ARect.Top + 2, ARect.Width() - 2, ARect.Height() - 2),
                        Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, Cells(ACol, ARow));
  }
  if (OnDrawCell) OnDrawCell(this, ACol, ARow, ARect, AState);
}

// ---- mouse ----

int TStringGrid::SizingLine(bool Rows, int Pos, int& Origin) const {
  constexpr int kZone = 2;
  const TLineSizes& sizes = Rows ? m_rowSizes : m_colSizes;
  int found = -1;
  for (const auto& [i, start] : LinesOnScreen(Rows)) {
    // the line's far border, grid line included
    const int edge = start + sizes.Extent(i);
    if (Pos >= edge - m_gridLineWidth - kZone && Pos <= edge + kZone - 1) {
      found = i;
      Origin = start;
    }
  }
  return found;
}

TGridState TStringGrid::CalcSizingState(int X, int Y) const {
  int origin = 0;
  if ((m_options & goColSizing) && Y >= 0 && Y < FixedHeight() && SizingLine(false, X, origin) >= 0)
    return gsColSizing;
  if ((m_options & goRowSizing) && X >= 0 && X < FixedWidth() && SizingLine(true, Y, origin) >= 0)
    return gsRowSizing;
  return gsNormal;
}

void TStringGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft && (Shift & ssDouble)) {
    DblClick();
    return;
  }
  if (Button != mbLeft) return;
  const TGridState sizing = CalcSizingState(X, Y);
  if (sizing != gsNormal) {
    m_sizingIndex = SizingLine(sizing == gsRowSizing, sizing == gsRowSizing ? Y : X, m_sizingOrigin);
    m_gridState = sizing;
    return;
  }
  const TGridCoord cell = MouseCoord(X, Y);
  if (cell.X < 0 || cell.Y < 0) return;
  if (cell.X >= m_fixedCols && cell.Y >= m_fixedRows) {
    m_gridState = gsSelecting;
    MoveFocusTo(cell.X, cell.Y, (Shift & ssShift) && (m_options & goRangeSelect));
  } else if ((m_options & goRowMoving) && cell.X < m_fixedCols && cell.Y >= m_fixedRows) {
    m_gridState = gsRowMoving;
    m_moveIndex = m_movePos = cell.Y;
  } else if ((m_options & goColMoving) && cell.Y < m_fixedRows && cell.X >= m_fixedCols) {
    m_gridState = gsColMoving;
    m_moveIndex = m_movePos = cell.X;
  }
}

void TStringGrid::UpdateMovePos(int X, int Y) {
  const TGridCoord cell = MouseCoord(X, Y);
  if (m_gridState == gsRowMoving) {
    int r = cell.Y;
    if (r < 0) r = Y < 0 ? m_topRow : RowCount() - 1;
    m_movePos = std::clamp(r, m_fixedRows, RowCount() - 1);
  } else {
    int c = cell.X;
    if (c < 0) c = X < 0 ? m_leftCol : ColCount() - 1;
    m_movePos = std::clamp(c, m_fixedCols, ColCount() - 1);
  }
  viewport()->update();
}

void TStringGrid::MouseMove(TShiftState, int X, int Y) {
  switch (m_gridState) {
    case gsSelecting: {
      if (!(m_options & goRangeSelect)) break;
      // Cells off screen are reached by the drag scrolling, a line at a time.
      const TGridCoord cell = MouseCoord(X, Y);
      if (cell.X >= m_fixedCols && cell.Y >= m_fixedRows && (cell.X != m_current.X || cell.Y != m_current.Y) &&
          !CellRect(cell.X, cell.Y).isEmpty())
        FocusCell(cell.X, cell.Y, false);
      break;
    }
    case gsColSizing:
      SetColWidths(m_sizingIndex, std::max(1, X - m_sizingOrigin));
      break;
    case gsRowSizing:
      SetRowHeights(m_sizingIndex, std::max(1, Y - m_sizingOrigin));
      break;
    case gsRowMoving:
    case gsColMoving:
      UpdateMovePos(X, Y);
      break;
    default:
      break;
  }
}

void TStringGrid::MouseUp(TMouseButton, TShiftState, int X, int Y) {
  const TGridState state = m_gridState;
  if (state == gsSelecting) MouseMove(0, X, Y);
  m_gridState = gsNormal;
  if (state == gsRowMoving && m_moveIndex != m_movePos) MoveRow(m_moveIndex, m_movePos);
  if (state == gsColMoving && m_moveIndex != m_movePos) MoveColumn(m_moveIndex, m_movePos);
  if (state == gsRowMoving || state == gsColMoving) viewport()->update();
  m_moveIndex = m_movePos = -1;
  m_sizingIndex = -1;
}

void TStringGrid::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TStringGrid::DragScrollStep() {
  if (m_gridState != gsSelecting && m_gridState != gsRowMoving && m_gridState != gsColMoving) return;
  const QPoint pt = m_lastMouse;
  const int w = viewport()->width(), h = viewport()->height();
  const TGridCoord under = MouseCoord(pt.x(), pt.y());
  const int lastRow = m_topRow + VisibleRowCount() - 1, lastCol = m_leftCol + VisibleColCount() - 1;
  int row = under.Y, col = under.X;
  if (m_gridState != gsColMoving) {
    if (pt.y() >= h || (under.Y > lastRow && under.Y >= 0)) {
      SetTopRow(m_topRow + 1);
      row = std::min(m_topRow + VisibleRowCount() - 1, RowCount() - 1);
    } else if (pt.y() < FixedHeight()) {
      SetTopRow(m_topRow - 1);
      row = m_topRow;
    }
  }
  if (m_gridState != gsRowMoving) {
    if (pt.x() >= w || (under.X > lastCol && under.X >= 0)) {
      SetLeftCol(m_leftCol + 1);
      col = std::min(m_leftCol + VisibleColCount() - 1, ColCount() - 1);
    } else if (pt.x() < FixedWidth()) {
      SetLeftCol(m_leftCol - 1);
      col = m_leftCol;
    }
  }
  if (row < 0) row = RowCount() - 1;
  if (col < 0) col = ColCount() - 1;
  switch (m_gridState) {
    case gsSelecting:
      if (m_options & goRangeSelect) {
        row = std::max(row, m_fixedRows);
        col = std::max(col, m_fixedCols);
        if (row != m_current.Y || col != m_current.X) FocusCell(col, row, false);
      }
      break;
    case gsRowMoving:
      m_movePos = std::clamp(row, m_fixedRows, RowCount() - 1);
      viewport()->update();
      break;
    case gsColMoving:
      m_movePos = std::clamp(col, m_fixedCols, ColCount() - 1);
      viewport()->update();
      break;
    default:
      break;
  }
}

void TStringGrid::mousePressEvent(QMouseEvent* e) {
  m_lastMouse = e->position().toPoint();
  if (m_editorOpen) HideEditor();
  if (!hasFocus()) setFocus(Qt::MouseFocusReason);
  MouseDown(MouseButtonOf(e->button()), ShiftStateOf(e->modifiers(), e->buttons()), m_lastMouse.x(),
            m_lastMouse.y());
}

void TStringGrid::mouseDoubleClickEvent(QMouseEvent* e) {
  m_lastMouse = e->position().toPoint();
  if (m_editorOpen) HideEditor();
  MouseDown(MouseButtonOf(e->button()), ShiftStateOf(e->modifiers(), e->buttons()) | ssDouble, m_lastMouse.x(),
            m_lastMouse.y());
}

void TStringGrid::mouseMoveEvent(QMouseEvent* e) {
  m_lastMouse = e->position().toPoint();
  if (e->buttons() == Qt::NoButton && m_gridState == gsNormal) {
    const TGridState s = CalcSizingState(m_lastMouse.x(), m_lastMouse.y());
    viewport()->setCursor(s == gsColSizing ? Qt::SplitHCursor : s == gsRowSizing ? Qt::SplitVCursor : Qt::ArrowCursor);
  }
  MouseMove(ShiftStateOf(e->modifiers(), e->buttons()), m_lastMouse.x(), m_lastMouse.y());
}

void TStringGrid::mouseReleaseEvent(QMouseEvent* e) {
  m_lastMouse = e->position().toPoint();
  MouseUp(MouseButtonOf(e->button()), ShiftStateOf(e->modifiers(), e->buttons()), m_lastMouse.x(), m_lastMouse.y());
}

// ---- keys ----

int TStringGrid::NextVisible(bool Rows, int From, int Step) const {
  const TLineSizes& sizes = Rows ? m_rowSizes : m_colSizes;
  const int fixed = Rows ? m_fixedRows : m_fixedCols;
  if (From < fixed || From >= sizes.Count()) return -1;
  const int i = Step > 0 ? sizes.NextShown(From) : sizes.PrevShown(From);
  return i >= fixed ? i : -1;
}

void TStringGrid::MoveFocusTo(int ACol, int ARow, bool Extend) {
  if (!m_store->Contains(ACol, ARow)) return;
  const TGridCoord before = m_current;
  FocusCell(ACol, ARow, !Extend);
  if (!(m_current == before) || !Extend) MakeVisible(m_current.X, m_current.Y);
}

void TStringGrid::KeyDown(int& Key, TShiftState Shift) {
  const bool ctrl = Shift & ssCtrl;
  const bool extend = (Shift & ssShift) && (m_options & goRangeSelect);
  int c = m_current.X, r = m_current.Y;
  auto go = [&](int nc, int nr, bool ext) {
    if (nc >= 0 && nr >= 0) MoveFocusTo(nc, nr, ext);
    Key = 0;
  };
  switch (Key) {
    case VK_UP:
      go(c, NextVisible(true, r - 1, -1), extend);
      break;
    case VK_DOWN:
      go(c, NextVisible(true, r + 1, 1), extend);
      break;
    case VK_LEFT:
      go(NextVisible(false, c - 1, -1), r, extend);
      break;
    case VK_RIGHT:
      go(NextVisible(false, c + 1, 1), r, extend);
      break;
    case VK_PRIOR: {
      const int page = std::max(1, VisibleRowCount());
      SetTopRow(m_topRow - page);
      int nr = NextVisible(true, std::max(m_fixedRows, r - page), 1);
      if (nr < 0 || nr > r) nr = r;
      go(c, nr, extend);
      break;
    }
    case VK_NEXT: {
      const int page = std::max(1, VisibleRowCount());
      SetTopRow(m_topRow + page);
      int nr = NextVisible(true, std::min(RowCount() - 1, r + page), -1);
      if (nr < 0 || nr < r) nr = r;
      go(c, nr, extend);
      break;
    }
    case VK_HOME:
      go(NextVisible(false, m_fixedCols, 1), ctrl ? NextVisible(true, m_fixedRows, 1) : r, extend);
      break;
    case VK_END:
      go(NextVisible(false, ColCount() - 1, -1), ctrl ? NextVisible(true, RowCount() - 1, -1) : r, extend);
      break;
    case VK_TAB: {
      if (!(m_options & goTabs) || ctrl) break;
      int nc = NextVisible(false, (Shift & ssShift) ? c - 1 : c + 1, (Shift & ssShift) ? -1 : 1);
      int nr = r;
      if (nc < 0) {
        nr = NextVisible(true, (Shift & ssShift) ? r - 1 : r + 1, (Shift & ssShift) ? -1 : 1);
        nc = NextVisible(false, (Shift & ssShift) ? ColCount() - 1 : m_fixedCols, (Shift & ssShift) ? -1 : 1);
      }
      go(nc, nr, false);
      break;
    }
    case VK_RETURN:
    case VK_F2:
      if (m_options & goEditing) {
        ShowEditor();
        Key = 0;
      }
      break;
    default:
      break;
  }
}

void TStringGrid::KeyPress(QChar& Key) {
  if ((m_options & goEditing) && Key.unicode() >= 32) {
    ShowEditorChar(Key);
    Key = QChar();
  }
}

void TStringGrid::keyPressEvent(QKeyEvent* e) {
  int key = VirtualKeyOf(*e);
  const TShiftState shift = ShiftStateOf(e->modifiers());
  if (key != 0) {
    KeyDown(key, shift);
    if (key == 0) return;
  }
  const QString text = e->text();
  if (!(shift & (ssCtrl | ssAlt)) && text.size() == 1 && text[0].unicode() >= 32 && text[0].unicode() != 127) {
    QChar ch = text[0];
    KeyPress(ch);
    return;
  }
  QAbstractScrollArea::keyPressEvent(e);
}

bool TStringGrid::WantsShortcutKey(const QKeyEvent* e) const {
  const Qt::KeyboardModifiers mods = e->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
  if (mods != Qt::NoModifier) return false;
  switch (e->key()) {
    case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_PageUp:
    case Qt::Key_PageDown: case Qt::Key_Home: case Qt::Key_End: case Qt::Key_Tab: case Qt::Key_Backtab:
      return true;
    default:
      return false;
  }
}

bool TStringGrid::focusNextPrevChild(bool Next) {
  if (m_options & goTabs) return false;
  return QAbstractScrollArea::focusNextPrevChild(Next);
}

bool TStringGrid::event(QEvent* e) {
  if (e->type() == QEvent::ShortcutOverride && WantsShortcutKey(static_cast<QKeyEvent*>(e))) {
    e->accept();
    return true;
  }
  return QAbstractScrollArea::event(e);
}

// ---- in-place editor ----

TInplaceEdit* TStringGrid::CreateEditor() { return new TInplaceEdit(this); }

void TStringGrid::SetInplaceEditor(TInplaceEdit* Editor) {
  if (Editor == m_inplaceEdit) return;
  m_inplaceEdit = Editor;
  if (!m_inplaceEdit) return;
  m_inplaceEdit->hide();
  connect(m_inplaceEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (m_editorOpen) SetEditText(m_editCol, m_editRow, text);
  });
}

bool TStringGrid::CanEditShow() const {
  return (m_options & goEditing) && !(m_options & goRowSelect) && m_current.X >= m_fixedCols &&
         m_current.Y >= m_fixedRows;
}

QString TStringGrid::GetEditText(int ACol, int ARow) {
  QString text = Cells(ACol, ARow);
  if (OnGetEditText) OnGetEditText(this, ACol, ARow, text);
  return text;
}

void TStringGrid::SetEditText(int ACol, int ARow, const QString& Value) { SetCells(ACol, ARow, Value); }

void TStringGrid::EditorClosed(int ACol, int ARow, const QString& Value) { SetEditText(ACol, ARow, Value); }

void TStringGrid::ShowEditor() {
  if (m_editorOpen || !CanEditShow()) return;
  if (!m_inplaceEdit) SetInplaceEditor(CreateEditor());
  if (!m_inplaceEdit) return;
  m_editCol = m_current.X;
  m_editRow = m_current.Y;
  MakeVisible(m_editCol, m_editRow);
  const QString text = GetEditText(m_editCol, m_editRow);
  m_editStartText = text;
  const int limit = GetEditLimit();
  m_inplaceEdit->setMaxLength(limit > 0 ? limit : 32767);
  m_inplaceEdit->setFont(font());
  m_inplaceEdit->setText(text);
  m_inplaceEdit->selectAll();
  m_editorOpen = true;
  UpdateEditorGeometry();
  m_inplaceEdit->show();
  m_inplaceEdit->setFocus(Qt::OtherFocusReason);
}

void TStringGrid::ShowEditorChar(QChar Key) {
  ShowEditor();
  if (!m_editorOpen) return;
  m_inplaceEdit->setText(QString(Key));
  m_inplaceEdit->deselect();
  m_inplaceEdit->end(false);
  SetEditText(m_editCol, m_editRow, m_inplaceEdit->text());
}

void TStringGrid::UpdateEditorGeometry() {
  if (!m_inplaceEdit || !m_editorOpen) return;
  const QRect r = CellRect(m_editCol, m_editRow);
  if (r.isEmpty())
    m_inplaceEdit->setGeometry(-10000, -10000, 10, 10);  // scrolled out of view, still editing
  else
    m_inplaceEdit->setGeometry(r);
}

void TStringGrid::HideEditor() { EndEditor(true); }

void TStringGrid::EndEditor(bool Commit) {
  if (!m_editorOpen || m_closingEditor) return;
  m_closingEditor = true;
  const QString text = m_inplaceEdit->text();
  const int c = m_editCol, r = m_editRow;
  m_editorOpen = false;
  if (m_inplaceEdit->hasFocus()) setFocus(Qt::OtherFocusReason);
  m_inplaceEdit->hide();
  m_editCol = m_editRow = -1;
  m_closingEditor = false;
  viewport()->update();
  if (Commit) EditorClosed(c, r, text);
}

bool TStringGrid::EditorKey(QKeyEvent* e) {
  const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      HideEditor();
      return true;
    case Qt::Key_Escape:
      m_inplaceEdit->setText(m_editStartText);
      HideEditor();
      return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      if (mods & (Qt::ControlModifier | Qt::AltModifier)) return false;
      HideEditor();
      keyPressEvent(e);
      return true;
    default:
      return false;
  }
}
