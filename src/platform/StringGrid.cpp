/*
 * Implements a scrolling grid of text cells, with fixed header lines, selection, line sizing and
 * moving by mouse, keyboard navigation and an in-place editor. TStringGrid reads and writes cells
 * through m_store, which is its own TCellStore unless another store is installed. m_geom holds
 * line sizes, fixed counts, the top-left line and the selection. Every change to lines goes
 * through LinesChanged: it drops the cached scroll limits, queues one scroll bar update and
 * repaints. Mouse and key events are turned into MouseDown/MouseMove/MouseUp and KeyDown/KeyPress,
 * and painting calls DrawCell for each cell on screen. TTextCache measures and draws text from
 * cached glyphs when the font allows it.
 */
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
  // Negative counts become 0, so a store can be emptied but never given a negative size.
  Cols = std::max(Cols, 0);
  Rows = std::max(Rows, 0);
  // Existing rows are resized only when the width changes; rows added below get the new width in
  // the loop after, so every row ends with exactly Cols cells. Example: 3x2 to 4x5 widens the two
  // old rows to 4, then appends three rows of 4.
  if (Cols != ColCount())
    for (auto& row : m_rows) row.resize(Cols);
  // Read before the resize, so only the newly added rows are widened.
  const int old = RowCount();
  m_rows.resize(Rows);
  for (int r = old; r < Rows; ++r) m_rows[r].resize(Cols);
  // The counts are recorded only after the rows already match them.
  SetCounts(Cols, Rows);
}

bool TCellStore::MoveRows(int From, int Count, int To) { return GridLines::MoveBlock(m_rows, From, Count, To); }

bool TCellStore::MoveCols(int From, int Count, int To) {
  const int n = ColCount();
  // The block is checked once for all rows: it must fit wholly both where it starts and where it
  // lands. With 5 columns, From 3, Count 2, To 1 passes, while To 4 fails because 4 + 2 > 5.
  if (Count <= 0 || From < 0 || To < 0 || From + Count > n || To + Count > n || From == To) return false;
  for (auto& row : m_rows) GridLines::MoveBlock(row, From, Count, To);
  return true;
}

bool TCellStore::PermuteRows(int From, const std::vector<int>& Order) {
  return GridLines::Permute(m_rows, From, Order);
}

bool TCellStore::PermuteCols(int From, const std::vector<int>& Order) {
  // The range is checked once before any row is touched.
  if (From < 0 || From + static_cast<int>(Order.size()) > ColCount()) return false;
  for (auto& row : m_rows)
    if (!GridLines::Permute(row, From, Order)) return false;
  return true;
}

// ---- TTextCache ----

void TTextCache::SetFont(const QFont& Font) {
  m_font = Font;
  // Kerning is turned off so that a text's width is the sum of its characters' advances, which is
  // what the fast path adds up.
  m_font.setKerning(false);
  // These metrics serve the fallback width for texts the glyph path cannot handle.
  m_metrics = std::make_unique<QFontMetrics>(m_font);
  m_ascent = m_metrics->ascent();
  m_height = m_metrics->height();
  m_raw = QRawFont::fromFont(m_font);
  // Cached glyphs belong to the previous font, so both the Latin table and the map are emptied.
  std::fill(m_latin.begin(), m_latin.end(), TGlyph{});
  m_other.clear();
  // Without a usable raw font, every text takes the full layout.
  m_fast = m_raw.isValid();
  if (!m_fast) return;
  // How the layout adds advances (whole pixels or not) is found by comparing with it once; when
  // neither way gives its width, every text takes the full layout.
  QString probe;
  // The probe holds every printable ASCII character that has a plain glyph of its own.
  for (char16_t c = 0x20; c < 0x7F; ++c)
    if (GlyphOf(c).State > 0) probe += QChar(c);
  const qreal want = QFontMetricsF(m_font).horizontalAdvance(probe);
  qreal exact = 0, rounded = 0;
  for (const QChar c : probe) {
    exact += m_latin[c.unicode()].Advance;
    rounded += std::round(m_latin[c.unicode()].Advance);
  }
  // If the sum of rounded advances matches the layout and the exact sum does not, advances are
  // rounded. For two characters of 7.4, the exact sum is 14.8 and the rounded sum is 14, so a
  // layout width of 14 chooses rounding. When both sums match, as with whole-pixel advances, the
  // exact sum is kept.
  if (std::abs(rounded - want) < 1e-6 && std::abs(exact - want) >= 1e-6)
    m_roundAdvances = true;
  else if (std::abs(exact - want) < 1e-6)
    m_roundAdvances = false;
  else
    m_fast = false;
}

const TTextCache::TGlyph& TTextCache::GlyphOf(char16_t c) {
  // Characters below 256 sit in a fixed table and others in a map. State 0 means not looked up
  // yet, -1 means left to the layout, and 1 means usable.
  TGlyph& g = c < 256 ? m_latin[c] : m_other[c];
  if (g.State != 0) return g;
  // The character is marked unusable before any test, so every early return leaves it at -1 and it
  // is never examined again.
  g.State = -1;
  const QChar ch(c);
  // Ligatures ("fi") and marks change a text's layout; controls and other scripts are left to it.
  const bool plain = c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0) && c != u'f' && !ch.isSurrogate() &&
                     !ch.isMark() && (ch.script() == QChar::Script_Latin || ch.script() == QChar::Script_Common);
  if (!plain) return g;
  const QList<quint32> idx = m_raw.glyphIndexesForString(QString(ch));
  // A character that maps to several glyphs, or to glyph 0, the font's missing glyph, is left to
  // the full layout.
  if (idx.size() != 1 || idx[0] == 0) return g;
  g.Index = idx[0];
  // The advance is measured for the lone character, with kerning already off.
  g.Advance = QFontMetricsF(m_font).horizontalAdvance(ch);
  g.State = 1;
  return g;
}

bool TTextCache::Layout(const QString& Text, bool Positions) {
  // A false result sends the caller to the full layout; m_width is then not set.
  if (!m_fast) return false;
  const qsizetype n = Text.size();
  if (Positions) {
    // One glyph per character, since each usable character maps to exactly one glyph.
    m_glyphs.resize(n);
    m_positions.resize(n);
  }
  const QChar* p = Text.constData();
  qreal x = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const TGlyph& g = GlyphOf(p[i].unicode());
    // A single unusable character sends the whole text to the full layout, so no text is ever
    // drawn half by each path.
    if (g.State < 0) return false;
    if (Positions) {
      m_glyphs[i] = g.Index;
      m_positions[i] = QPointF(x, 0);
    }
    // Each advance is rounded or kept exact as SetFont found the layout does, so the sum matches
    // the layout's width.
    x += m_roundAdvances ? std::round(g.Advance) : g.Advance;
  }
  m_width = x;
  return true;
}

int TTextCache::Width(const QString& Text) {
  if (Text.isEmpty()) return 0;
  s_charsHandled += Text.size();
  // The fast sum is rounded to whole pixels, like the metrics' result.
  if (Layout(Text, false)) return qRound(m_width);
  return m_metrics->horizontalAdvance(Text);
}

void TTextCache::Draw(QPainter& P, int X, int Y, const QString& Text) {
  if (Text.isEmpty()) return;
  s_charsHandled += Text.size();
  if (!Layout(Text, true)) {
    P.setFont(m_font);
    // In both paths Y is the baseline, and X is where the first character starts.
    P.drawText(X, Y, Text);
    return;
  }
  QGlyphRun run;
  run.setRawFont(m_raw);
  // The glyphs sit at the x positions Layout computed, all on the baseline at y 0, offset by the
  // point given to drawGlyphRun.
  run.setRawData(m_glyphs.data(), m_positions.data(), static_cast<int>(m_glyphs.size()));
  P.drawGlyphRun(QPointF(X, Y), run);
}

// ---- TInplaceEdit ----

TInplaceEdit::TInplaceEdit(TStringGrid* Grid) : QLineEdit(Grid->viewport()), m_grid(Grid) {
  // The editor lives on the viewport, so it scrolls and clips with the cells. Without a frame it
  // fits the cell rectangle exactly, and it stays hidden until ShowEditor.
  setFrame(false);
  hide();
}

bool TInplaceEdit::event(QEvent* e) {
  // The keys of the editor are the editor's: a window shortcut (Ctrl+C, Del, Enter...) must not
  // take them while a cell is being edited.
  if (e->type() == QEvent::ShortcutOverride) {
    auto* ke = static_cast<QKeyEvent*>(e);
    // Shift and the keypad flag are ignored, so Shift+Home and keypad Enter are claimed like Home
    // and Enter.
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
          // Any other key that types a printable character belongs to the editor, so typing never
          // triggers a single-key shortcut.
          mine = !ke->text().isEmpty() && ke->text()[0].isPrint();
          break;
      }
    } else if (mods == Qt::ControlModifier) {
      switch (ke->key()) {
        // Ctrl combinations the line edit uses: clipboard, undo and redo, select all, and
        // word-wise moves and deletes.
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
      // Accepting the override sends the key on to the editor as a key press instead of to the
      // shortcut.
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
  // The grid sees each key first; Enter, Escape, vertical moves and Tab close the editor there,
  // and all other keys edit the text.
  if (m_grid->EditorKey(e)) return;
  QLineEdit::keyPressEvent(e);
}

void TInplaceEdit::focusOutEvent(QFocusEvent* e) {
  // The line edit ends its own focus handling first. Losing focus to anything other than a popup
  // or a window switch then closes the editor with its text committed.
  QLineEdit::focusOutEvent(e);
  // A menu or another window leaves the edit open (Edit > Copy acts on the editor's text).
  if (e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason) m_grid->HideEditor();
}

// ---- TStringGrid ----

TStringGrid::TStringGrid(QWidget* Parent) : QAbstractScrollArea(Parent) {
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setAutoFillBackground(false);
  // paintEvent paints the whole viewport itself, so no background is filled first.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  // Tracking delivers moves with no button pressed, which the sizing cursor in mouseMoveEvent
  // needs.
  viewport()->setMouseTracking(true);
  // Without tracking, dragging a thumb scrolls only when it is released; SetOptions switches
  // tracking on with goThumbTracking.
  verticalScrollBar()->setTracking(false);
  horizontalScrollBar()->setTracking(false);
  ChangeSize(5, 5);
}

TStringGrid::~TStringGrid() {
  // An installed store may already be gone with the subclass that owned it.
  m_store = &m_cells;
  // The editor goes first, while this grid is still whole: losing the focus makes it call back.
  m_editorOpen = false;
  // m_editorOpen is already false, so the editor's focus-out reaches EndEditor, which returns at
  // once instead of writing into the store.
  delete m_inplaceEdit.data();
}

void TStringGrid::SetColCount(int Value) {
  // The comparison is made after clamping to 1, so asking a one-column grid for 0 columns changes
  // nothing.
  if (std::max(Value, 1) == ColCount()) return;
  ChangeSize(Value, RowCount());
}

void TStringGrid::SetRowCount(int Value) {
  if (std::max(Value, 1) == RowCount()) return;
  ChangeSize(ColCount(), Value);
}

void TStringGrid::ChangeSize(int NewColCount, int NewRowCount) {
  // The line sizes still have the old counts when a newly installed store brings its own.
  const int oldCols = m_geom.ColCount(), oldRows = m_geom.RowCount();
  // A grid keeps at least one column and one row.
  NewColCount = std::max(NewColCount, 1);
  NewRowCount = std::max(NewRowCount, 1);
  // The memory is taken before anything changes: a grid short of it stays as it was.
  m_geom.Reserve(NewColCount, NewRowCount);
  // The store is resized before the line sizes, so cells exist for every line the geometry
  // reports.
  m_store->Resize(NewColCount, NewRowCount);
  m_geom.SetSize(NewColCount, NewRowCount);
  LinesChanged(true, true);
  // SizeChanged fires only when the counts really differ. Installing a store of the same size as
  // the grid therefore fires nothing.
  if (oldCols != NewColCount || oldRows != NewRowCount) SizeChanged(oldCols, oldRows);
}

void TStringGrid::SetCellStore(TGridCells* Store) {
  // A null store returns the grid to its own cells.
  TGridCells* next = Store ? Store : &m_cells;
  if (next == m_store) return;
  EndEditor(false);  // the edited cell belongs to the store being left
  m_store = next;
  // The grid takes the store's size, at least one cell.
  ChangeSize(m_store->ColCount(), m_store->RowCount());
}

void TStringGrid::LinesChanged(bool Rows, bool Cols) {
  // -1 marks the cached scroll limit as stale; MaxTopRow and MaxLeftCol compute it again when next
  // asked.
  if (Rows) m_maxTopRow = -1;
  if (Cols) m_maxLeftCol = -1;
  // The scroll bars follow once the current operation is done: a loop that hides or sizes many
  // lines one by one must not measure the screen after each of them.
  if (!m_scrollBarsPending) {
    m_scrollBarsPending = true;
    // The flag keeps one call queued however many changes come before it runs.
    QMetaObject::invokeMethod(this, [this] { FlushScrollBars(); }, Qt::QueuedConnection);
  }
  // The open editor moves with its cell when lines before it change size.
  if (m_editorOpen) UpdateEditorGeometry();
  viewport()->update();
}

void TStringGrid::FlushScrollBars() {
  // UpdateScrollBars clears the flag. A queued call that finds the work already done, by painting
  // or scrolling, does nothing.
  if (m_scrollBarsPending) UpdateScrollBars();
}

void TStringGrid::SetFixedCols(int Value) {
  // The geometry reports whether the count changed; only then is anything laid out again.
  if (m_geom.SetFixedCols(Value)) LinesChanged(false, true);
}

void TStringGrid::SetFixedRows(int Value) {
  if (m_geom.SetFixedRows(Value)) LinesChanged(true, false);
}

void TStringGrid::SetOptions(TGridOptions Value) {
  if (Value == m_options) return;
  m_options = Value;
  // The scroll bars follow goThumbTracking as soon as the options change.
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
  // A cell outside the store reads as an empty string.
  return m_store->Contains(ACol, ARow) ? m_store->Text(ACol, ARow) : QString();
}

void TStringGrid::SetCells(int ACol, int ARow, const QString& Value) {
  // Writes outside the store are ignored. A write repaints only its own cell.
  if (!m_store->Contains(ACol, ARow)) return;
  m_store->SetText(ACol, ARow, Value);
  InvalidateCell(ACol, ARow);
}

TPersistent* TStringGrid::Objects(int ACol, int ARow) const {
  return m_store->Contains(ACol, ARow) ? m_store->Object(ACol, ARow) : nullptr;
}

void TStringGrid::SetObjects(int ACol, int ARow, TPersistent* Value) {
  // Objects are not drawn by the default drawing, so setting one repaints nothing.
  if (m_store->Contains(ACol, ARow)) m_store->SetObject(ACol, ARow, Value);
}

int TStringGrid::ColWidths(int ACol) const { return m_geom.ColWidths(ACol); }

void TStringGrid::SetColWidths(int ACol, int Value) {
  if (m_geom.SetColWidths(ACol, Value)) LinesChanged(false, true);
}

int TStringGrid::RowHeights(int ARow) const { return m_geom.RowHeights(ARow); }

void TStringGrid::SetRowHeights(int ARow, int Value) {
  if (m_geom.SetRowHeights(ARow, Value)) LinesChanged(true, false);
}

void TStringGrid::SetDefaultColWidth(int Value) {
  // The default size is applied without a change check, so the grid is always laid out again.
  m_geom.SetDefaultColWidth(Value);
  LinesChanged(false, true);
}

void TStringGrid::SetDefaultRowHeight(int Value) {
  m_geom.SetDefaultRowHeight(Value);
  LinesChanged(true, false);
}

void TStringGrid::SetGridLineWidth(int Value) {
  m_geom.SetGridLineWidth(Value);
  LinesChanged(true, true);
}

TGridRect TStringGrid::Selection() const { return m_geom.Selection(); }

void TStringGrid::SetSelection(const TGridRect& Value) {
  // The old and new selections can lie anywhere, so the whole viewport is repainted.
  m_geom.SetSelection(Value);
  viewport()->update();
}

// Both move the anchor with the focus, and unlike MoveFocusTo neither scrolls the cell into view.
void TStringGrid::SetCol(int Value) { FocusCell(Value, Row(), true); }
void TStringGrid::SetRow(int Value) { FocusCell(Col(), Value, true); }

void TStringGrid::FocusCell(int ACol, int ARow, bool MoveAnchor) {
  // A cell outside the store, or one refused by OnSelectCell, leaves the focus where it was.
  if (!m_store->Contains(ACol, ARow) || !SelectCell(ACol, ARow)) return;
  m_geom.Focus(ACol, ARow, MoveAnchor);
  viewport()->update();
}

bool TStringGrid::SelectCell(int ACol, int ARow) {
  bool can = true;
  // The handler can refuse by clearing can; with no handler, every cell can be selected.
  if (OnSelectCell) OnSelectCell(this, ACol, ARow, can);
  return can;
}

// ---- geometry ----

int TStringGrid::FixedWidth() const { return static_cast<int>(m_geom.ColSizes().Prefix(FixedCols())); }

int TStringGrid::FixedHeight() const { return static_cast<int>(m_geom.RowSizes().Prefix(FixedRows())); }

int TStringGrid::CalcMaxStart(bool Rows) const {
  const TLineSizes& sizes = Rows ? m_geom.RowSizes() : m_geom.ColSizes();
  const int count = sizes.Count();
  const int fixed = Rows ? FixedRows() : FixedCols();
  // The space left for scrolling lines once the fixed lines have their room.
  const int room = (Rows ? viewport()->height() - FixedHeight() : viewport()->width() - FixedWidth());
  // the first line from which all the rest fits
  const int first = sizes.FirstFrom(sizes.Prefix(count) - std::max(room, 0));
  // The result never lies in the fixed lines. When no scrolling line exists, it stays at the fixed
  // count. Example: ten 20-pixel rows with one fixed and a 100-pixel viewport leave 80 pixels,
  // which rows 6 to 9 fill.
  return std::clamp(first, std::max(fixed, 0), std::max(count - 1, fixed));
}

int TStringGrid::MaxTopRow() const {
  // The limit is cached until LinesChanged or a resize resets it to -1, and it is never smaller
  // than the fixed count.
  if (m_maxTopRow < 0) m_maxTopRow = std::max(CalcMaxStart(true), FixedRows());
  return m_maxTopRow;
}

int TStringGrid::MaxLeftCol() const {
  if (m_maxLeftCol < 0) m_maxLeftCol = std::max(CalcMaxStart(false), FixedCols());
  return m_maxLeftCol;
}

void TStringGrid::SetTopRow(int Value) {
  // Example: with 1 fixed row and a limit of 6, a value of 9 becomes 6 and a value of 0 becomes 1.
  Value = std::clamp(Value, FixedRows(), std::max(FixedRows(), MaxTopRow()));
  if (Value == TopRow()) return;
  m_geom.SetTopRow(Value);
  // Setting the scroll bar's value can call scrollContentsBy, which finds the same top row and
  // returns.
  UpdateScrollBars();
  if (m_editorOpen) UpdateEditorGeometry();
  viewport()->update();
  // The event comes after the new position is in place and a repaint is queued.
  TopLeftChanged();
}

void TStringGrid::SetLeftCol(int Value) {
  Value = std::clamp(Value, FixedCols(), std::max(FixedCols(), MaxLeftCol()));
  if (Value == LeftCol()) return;
  m_geom.SetLeftCol(Value);
  UpdateScrollBars();
  if (m_editorOpen) UpdateEditorGeometry();
  viewport()->update();
  TopLeftChanged();
}

void TStringGrid::TopLeftChanged() {
  if (OnTopLeftChanged) OnTopLeftChanged(this);
}

// Does nothing here; ChangeSize calls it with the old counts only when they change.
void TStringGrid::SizeChanged(int, int) {}

namespace {
// How many lines from Start fit whole into Room pixels (hidden lines count, taking no room).
int FittingLines(const TLineSizes& sizes, int Start, int Room) {
  // A start past the last line, or negative room, fits nothing.
  if (Start >= sizes.Count() || Room < 0) return 0;
  const int end = sizes.IndexAt(sizes.Prefix(Start) + Room);  // the first line not fitting
  return std::max(0, end - Start);
}
}  // namespace

int TStringGrid::VisibleColCount() const {
  // Counts only the scrolling columns that show whole to the right of the fixed columns.
  return FittingLines(m_geom.ColSizes(), LeftCol(), viewport()->width() - FixedWidth());
}

int TStringGrid::VisibleRowCount() const {
  return FittingLines(m_geom.RowSizes(), TopRow(), viewport()->height() - FixedHeight());
}

void TStringGrid::MakeVisible(int ACol, int ARow) {
  auto firstToShow = [&](bool rows, int index) {
    const TLineSizes& sizes = rows ? m_geom.RowSizes() : m_geom.ColSizes();
    const int start = rows ? TopRow() : LeftCol();
    const int fixed = rows ? FixedRows() : FixedCols();
    // A fixed line always shows, so no scrolling is needed for it.
    if (index < fixed) return start;
    // A target above or left of the first shown line becomes the first line.
    if (index < start) return index;
    const int room = rows ? viewport()->height() - FixedHeight() : viewport()->width() - FixedWidth();
    const qint64 end = sizes.Prefix(index + 1);
    // The target already ends within the room, so the view stays.
    if (end - sizes.Prefix(start) <= room) return start;
    // the first line from which the target still fits whole
    return std::clamp(sizes.FirstFrom(end - std::max(room, 0)), fixed, index);
  };
  // An index outside the grid leaves that direction unscrolled; SetTopRow and SetLeftCol clamp the
  // rest.
  if (ARow >= 0 && ARow < RowCount()) SetTopRow(firstToShow(true, ARow));
  if (ACol >= 0 && ACol < ColCount()) SetLeftCol(firstToShow(false, ACol));
}

int TStringGrid::ColX(int ACol) const {
  // Fixed columns sit at their own offset from the left edge and never scroll.
  if (ACol < FixedCols()) return static_cast<int>(m_geom.ColSizes().Prefix(ACol));
  // A column scrolled out to the left has no position, shown as -1.
  if (ACol < LeftCol()) return -1;
  const qint64 x = FixedWidth() + m_geom.ColSizes().Prefix(ACol) - m_geom.ColSizes().Prefix(LeftCol());
  // Example: with fixed width 64 and LeftCol 5, column 7 starts at 64 plus the room that columns 5
  // and 6 take. Columns starting at or past the right edge give -1.
  return x < viewport()->width() ? static_cast<int>(x) : -1;
}

int TStringGrid::RowY(int ARow) const {
  if (ARow < FixedRows()) return static_cast<int>(m_geom.RowSizes().Prefix(ARow));
  if (ARow < TopRow()) return -1;
  const qint64 y = FixedHeight() + m_geom.RowSizes().Prefix(ARow) - m_geom.RowSizes().Prefix(TopRow());
  return y < viewport()->height() ? static_cast<int>(y) : -1;
}

QRect TStringGrid::CellRect(int ACol, int ARow) const {
  if (!m_store->Contains(ACol, ARow)) return QRect();
  // A hidden line, of size 0, has no rectangle. The empty QRect is how callers learn that a cell
  // is not on screen.
  if (m_geom.ColSizes().Size(ACol) == 0 || m_geom.RowSizes().Size(ARow) == 0) return QRect();
  const int x = ColX(ACol), y = RowY(ARow);
  if (x < 0 || y < 0) return QRect();
  // A cell at the right or bottom edge keeps its full size, reaching past the viewport.
  return QRect(x, y, m_geom.ColSizes().Size(ACol), m_geom.RowSizes().Size(ARow));
}

TGridCoord TStringGrid::MouseCoord(int X, int Y) const {
  auto coord = [&](bool rows, int pos) {
    const TLineSizes& sizes = rows ? m_geom.RowSizes() : m_geom.ColSizes();
    const int fixed = rows ? FixedRows() : FixedCols();
    const int boundary = rows ? FixedHeight() : FixedWidth();
    if (pos < boundary) {
      // Inside the fixed band, only a hit on a fixed line counts; any other hit gives -1.
      const int i = sizes.IndexAt(std::max(pos, 0));
      return i < fixed ? i : -1;
    }
    const int start = rows ? TopRow() : LeftCol();
    // Beyond the band, the pixel offset is added to where the first scrolled line starts. A hit
    // past the last line gives -1.
    const int i = sizes.IndexAt(sizes.Prefix(start) + (pos - boundary));
    return i < sizes.Count() ? i : -1;
  };
  return TGridCoord{coord(false, X), coord(true, Y)};
}

std::vector<std::pair<int, int>> TStringGrid::LinesOnScreen(bool Rows) const {
  const TLineSizes& sizes = Rows ? m_geom.RowSizes() : m_geom.ColSizes();
  const int fixed = Rows ? FixedRows() : FixedCols();
  const int limit = Rows ? viewport()->height() : viewport()->width();
  std::vector<std::pair<int, int>> lines;
  int pos = 0;
  // Fixed lines are laid from pixel 0 and scrolled lines from the end of the fixed band. Hidden
  // lines are skipped by NextShown. Each line that starts before the limit is listed with its
  // start, so the last one may reach past the edge.
  for (int i = sizes.NextShown(0); i >= 0 && i < fixed && pos < limit; i = sizes.NextShown(i + 1)) {
    lines.emplace_back(i, pos);
    pos += sizes.Extent(i);
  }
  pos = Rows ? FixedHeight() : FixedWidth();
  for (int i = sizes.NextShown(Rows ? TopRow() : LeftCol()); i >= 0 && pos < limit; i = sizes.NextShown(i + 1)) {
    lines.emplace_back(i, pos);
    pos += sizes.Extent(i);
  }
  return lines;
}

// ---- repainting ----

void TStringGrid::InvalidateCell(int ACol, int ARow) {
  // A hidden grid has nothing to repaint.
  if (!isVisible()) return;
  const QRect r = CellRect(ACol, ARow);
  // The rectangle grows by the grid line width to the right and below, because each cell's grid
  // line is painted just past its far edges.
  if (!r.isEmpty()) viewport()->update(r.adjusted(0, 0, GridLineWidth(), GridLineWidth()));
}

void TStringGrid::InvalidateCol(int ACol) {
  // A hidden column has no pixels to repaint.
  if (!isVisible() || ACol < 0 || ACol >= ColCount() || m_geom.ColSizes().Size(ACol) == 0) return;
  const int x = ColX(ACol);
  if (x >= 0) viewport()->update(QRect(x, 0, m_geom.ColSizes().Size(ACol) + GridLineWidth(), viewport()->height()));
}

void TStringGrid::InvalidateRow(int ARow) {
  if (!isVisible() || ARow < 0 || ARow >= RowCount() || m_geom.RowSizes().Size(ARow) == 0) return;
  const int y = RowY(ARow);
  if (y >= 0) viewport()->update(QRect(0, y, viewport()->width(), m_geom.RowSizes().Size(ARow) + GridLineWidth()));
}

void TStringGrid::InvalidateGrid() { viewport()->update(); }

// ---- line moves ----

void TStringGrid::MoveColumn(int FromIndex, int ToIndex) {
  // Moving a column onto itself, or from or to an index outside the grid, does nothing.
  if (FromIndex == ToIndex || FromIndex < 0 || ToIndex < 0 || FromIndex >= ColCount() || ToIndex >= ColCount())
    return;
  // The cells and their widths move first; the geometry is then told of the single move, and the
  // event fires last.
  MoveColBlock(FromIndex, 1, ToIndex);
  m_geom.ColMoved(FromIndex, ToIndex);
  ColumnMoved(FromIndex, ToIndex);
}

void TStringGrid::MoveRow(int FromIndex, int ToIndex) {
  if (FromIndex == ToIndex || FromIndex < 0 || ToIndex < 0 || FromIndex >= RowCount() || ToIndex >= RowCount())
    return;
  MoveRowBlock(FromIndex, 1, ToIndex);
  m_geom.RowMoved(FromIndex, ToIndex);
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
  // The sizes move only once the store has accepted the move, so cells and sizes stay in step.
  m_geom.MoveRows(From, Count, To);
  LinesChanged(true, false);
}

void TStringGrid::MoveColBlock(int From, int Count, int To) {
  if (!m_store->MoveCols(From, Count, To)) return;
  m_geom.MoveCols(From, Count, To);
  LinesChanged(false, true);
}

void TStringGrid::PermuteRowBlock(int From, const std::vector<int>& Order) {
  if (!m_store->PermuteRows(From, Order)) return;
  m_geom.PermuteRows(From, Order);
  LinesChanged(true, false);
}

void TStringGrid::PermuteColBlock(int From, const std::vector<int>& Order) {
  if (!m_store->PermuteCols(From, Order)) return;
  m_geom.PermuteCols(From, Order);
  LinesChanged(false, true);
}

// ---- scrolling ----

void TStringGrid::UpdateScrollBars() {
  // setRange and setValue can call scrollContentsBy, which calls SetTopRow and so comes back here;
  // the flag stops that loop.
  if (m_updatingScrollBars) return;
  // Clearing the pending flag makes an already queued flush do nothing.
  m_scrollBarsPending = false;
  m_updatingScrollBars = true;
  const int maxTop = MaxTopRow(), maxLeft = MaxLeftCol();
  // After the viewport grows or lines shrink, a start past its limit is pulled back directly in
  // the geometry, so SetTopRow does not come back here.
  const bool clampTop = TopRow() > maxTop, clampLeft = LeftCol() > maxLeft;
  if (clampTop) m_geom.SetTopRow(maxTop);
  if (clampLeft) m_geom.SetLeftCol(maxLeft);
  // The scroll bars count lines, not pixels. Example: 1 fixed row and a limit of 6 give a range of
  // 1 to 6, with a page of the whole rows that fit.
  verticalScrollBar()->setRange(FixedRows(), std::max(FixedRows(), maxTop));
  verticalScrollBar()->setPageStep(std::max(1, VisibleRowCount()));
  verticalScrollBar()->setValue(TopRow());
  horizontalScrollBar()->setRange(FixedCols(), std::max(FixedCols(), maxLeft));
  horizontalScrollBar()->setPageStep(std::max(1, VisibleColCount()));
  horizontalScrollBar()->setValue(LeftCol());
  m_updatingScrollBars = false;
  // The repaint and event come after the guard is lifted, so a handler can scroll again.
  if (clampTop || clampLeft) {
    viewport()->update();
    TopLeftChanged();
  }
}

void TStringGrid::scrollContentsBy(int, int) {
  // Pixel deltas are ignored; the scroll bar values are read as the new top row and left column.
  if (m_updatingScrollBars) return;
  SetTopRow(verticalScrollBar()->value());
  SetLeftCol(horizontalScrollBar()->value());
}

bool TStringGrid::viewportEvent(QEvent* e) {
  // The base handles the resize first, so the new viewport size is in place when the limits are
  // computed.
  const bool done = QAbstractScrollArea::viewportEvent(e);
  // The viewport changes size with the window and when a scroll bar comes or goes.
  if (e->type() == QEvent::Resize) ViewportResized();
  return done;
}

void TStringGrid::ViewportResized() {
  // Both scroll limits depend on the viewport size, so both are stale.
  m_maxTopRow = m_maxLeftCol = -1;
  UpdateScrollBars();
  if (m_editorOpen) UpdateEditorGeometry();
}

// ---- painting ----

bool TStringGrid::HasFocusWithin() const { return hasFocus() || (m_inplaceEdit && m_inplaceEdit->hasFocus()); }

TQtCanvas* TStringGrid::Canvas() {
  // A canvas exists only while paintEvent has a painter. It wraps that painter, so it is made
  // lazily and dropped at the end of each paint.
  if (!m_painter) return nullptr;
  if (!m_canvas) m_canvas = std::make_unique<TQtCanvas>(*m_painter, logicalDpiY());
  return m_canvas.get();
}

void TStringGrid::paintEvent(QPaintEvent* e) {
  // A pending scroll bar update runs first, so the top row and left column are within their limits
  // before lines are laid out.
  FlushScrollBars();
  QPainter p(viewport());
  m_painter = &p;
  const QRect clip = e->rect();
  const int w = viewport()->width(), h = viewport()->height();

  // The lines on screen with their start pixel; hidden lines take no room.
  const std::vector<std::pair<int, int>> cols = LinesOnScreen(false), rows = LinesOnScreen(true);
  // The painted cells end where the last line on screen ends, its grid line included; the area
  // beyond is filled with the cell colour.
  const int right = cols.empty() ? 0 : cols.back().second + Extent(false, cols.back().first);
  const int bottom = rows.empty() ? 0 : rows.back().second + Extent(true, rows.back().first);

  PaintStarting(clip);
  const TGridRect sel = Selection();
  const bool focused = HasFocusWithin();
  const QColor fill = ToQColor(m_color), fixedFill = ToQColor(m_fixedColor);
  const QColor highlight = ToQColor(clHighlight);
  for (const auto& [r, y] : rows) {
    const int rh = m_geom.RowSizes().Size(r);
    // Rows outside the clip are skipped. The grid line width counts with the row, because the line
    // below a row is painted with it.
    if (y >= clip.bottom() + 1 || y + rh + GridLineWidth() <= clip.top()) continue;
    for (const auto& [c, x] : cols) {
      const int cw = m_geom.ColSizes().Size(c);
      if (x >= clip.right() + 1 || x + cw + GridLineWidth() <= clip.left()) continue;
      TGridDrawState state = 0;
      // A cell is fixed when either its column or its row is fixed.
      const bool fixed = c < FixedCols() || r < FixedRows();
      if (fixed) state |= gdFixed;
      if (c >= sel.Left && c <= sel.Right && r >= sel.Top && r <= sel.Bottom) state |= gdSelected;
      if (focused && c == Col() && r == Row()) state |= gdFocused;
      const TRect rect{x, y, x + cw, y + rh};
      if (m_defaultDrawing) {
        // Selected cells are highlighted, except fixed ones, and except the focused cell unless
        // goDrawFocusSelected is set.
        const bool hl = (state & gdSelected) && !fixed &&
                        (!(state & gdFocused) || (m_options & goDrawFocusSelected));
        p.fillRect(ToQRect(rect), fixed ? fixedFill : hl ? highlight : fill);
      }
      // DrawCell runs even when default drawing is off, so OnDrawCell or a subclass can paint the
      // whole cell.
      DrawCell(c, r, rect, state);
      // The dotted focus frame is drawn after DrawCell, so custom drawing cannot hide it. Its size
      // is one pixel less each way, because a 1-pixel pen stroke covers one pixel past the
      // rectangle.
      if (m_defaultDrawing && (state & gdFocused) && !fixed) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(x, y, cw - 1, rh - 1));
      }
    }
  }
  if (right < w) p.fillRect(QRect(right, 0, w - right, h), fill);
  // The bottom strip stops where the right strip starts, so no area is painted twice.
  if (bottom < h) p.fillRect(QRect(0, bottom, std::min(right, w), h - bottom), fill);
  // Grid lines are painted after the cells, so cell fills never cover them.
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
  const int lw = GridLineWidth();
  // Lines of width 0 or less are not drawn at all.
  if (lw <= 0) return;
  const int fixedRight = FixedWidth(), fixedBottom = FixedHeight();
  const QColor fixedLine = ToQColor(clBlack), cellLine = ToQColor(clSilver);
  const bool fv = m_options & goFixedVertLine, fh = m_options & goFixedHorzLine;
  const bool cv = m_options & goVertLine, ch = m_options & goHorzLine;
  for (const auto& [c, x] : cols) {
    const int lx = x + m_geom.ColSizes().Size(c);
    const bool fixedCol = c < FixedCols();
    // Each column's line lies just right of it. Over the fixed rows it is black, drawn only with
    // goFixedVertLine.
    if (fv) p.fillRect(QRect(lx, 0, lw, std::min(fixedBottom, bottom)), fixedLine);
    // Below the fixed rows, a fixed column's line follows goFixedVertLine in black and any other
    // column's follows goVertLine in silver.
    if (bottom > fixedBottom && (fixedCol ? fv : cv))
      p.fillRect(QRect(lx, fixedBottom, lw, bottom - fixedBottom), fixedCol ? fixedLine : cellLine);
  }
  for (const auto& [r, y] : rows) {
    const int ly = y + m_geom.RowSizes().Size(r);
    const bool fixedRow = r < FixedRows();
    // Rows follow the same rule as columns: left of the fixed columns the line follows
    // goFixedHorzLine, and to the right, non-fixed rows follow goHorzLine.
    if (fh) p.fillRect(QRect(0, ly, std::min(fixedRight, right), lw), fixedLine);
    if (right > fixedRight && (fixedRow ? fh : ch))
      p.fillRect(QRect(fixedRight, ly, right - fixedRight, lw), fixedRow ? fixedLine : cellLine);
  }
}

void TStringGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
  if (m_defaultDrawing && m_painter) {
    // The same highlight rule as in paintEvent, so the text colour matches the fill beneath it.
    const bool hl = (AState & gdSelected) && !(AState & gdFixed) &&
                    (!(AState & gdFocused) || (m_options & goDrawFocusSelected));
    m_painter->setPen(ToQColor(hl ? clHighlightText : clWindowText));
    m_painter->setFont(font());
    // The text is inset 2 pixels from the top left and kept to one line at the top.
    m_painter->drawText(QRect(ARect.Left + 2, ARect.Top + 2, ARect.Width() - 2, ARect.Height() - 2),
                        Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, Cells(ACol, ARow));
  }
  // The handler runs after the default text, so it can draw over it.
  if (OnDrawCell) OnDrawCell(this, ACol, ARow, ARect, AState);
}

// ---- mouse ----

int TStringGrid::SizingLine(bool Rows, int Pos, int& Origin) const {
  constexpr int kZone = 2;
  const TLineSizes& sizes = Rows ? m_geom.RowSizes() : m_geom.ColSizes();
  int found = -1;
  for (const auto& [i, start] : LinesOnScreen(Rows)) {
    // the line's far border, grid line included
    const int edge = start + sizes.Extent(i);
    // The zone runs from the grid line width plus 2 pixels before the far edge to 1 pixel past it.
    // With a start of 0, an extent of 65 and a 1-pixel line, the zone is 62 to 66. Where zones
    // overlap, the later line wins.
    if (Pos >= edge - GridLineWidth() - kZone && Pos <= edge + kZone - 1) {
      found = i;
      // Origin holds the line's start, so the new size is the pointer position minus it.
      Origin = start;
    }
  }
  return found;
}

TGridState TStringGrid::CalcSizingState(int X, int Y) const {
  int origin = 0;
  // Columns are sized only from the fixed rows, that is the header band, and rows only from the
  // fixed columns.
  if ((m_options & goColSizing) && Y >= 0 && Y < FixedHeight() && SizingLine(false, X, origin) >= 0)
    return gsColSizing;
  if ((m_options & goRowSizing) && X >= 0 && X < FixedWidth() && SizingLine(true, Y, origin) >= 0)
    return gsRowSizing;
  return gsNormal;
}

void TStringGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // A double click goes only to DblClick; it neither selects nor starts a drag.
  if (Button == mbLeft && (Shift & ssDouble)) {
    DblClick();
    return;
  }
  if (Button != mbLeft) return;
  // Sizing is checked before cells, so a pointer near a header border grabs the border rather than
  // the cell.
  const TGridState sizing = CalcSizingState(X, Y);
  if (sizing != gsNormal) {
    m_sizingIndex = SizingLine(sizing == gsRowSizing, sizing == gsRowSizing ? Y : X, m_sizingOrigin);
    m_gridState = sizing;
    return;
  }
  const TGridCoord cell = MouseCoord(X, Y);
  if (cell.X < 0 || cell.Y < 0) return;
  if (cell.X >= FixedCols() && cell.Y >= FixedRows()) {
    m_gridState = gsSelecting;
    // Shift extends the selection only when goRangeSelect allows it; otherwise the anchor moves
    // with the focus.
    MoveFocusTo(cell.X, cell.Y, (Shift & ssShift) && (m_options & goRangeSelect));
  } else if ((m_options & goRowMoving) && cell.X < FixedCols() && cell.Y >= FixedRows()) {
    m_gridState = gsRowMoving;
    // The drag starts and points at the pressed line, so no marker shows until the pointer moves
    // to another line.
    m_moveIndex = m_movePos = cell.Y;
  } else if ((m_options & goColMoving) && cell.Y < FixedRows() && cell.X >= FixedCols()) {
    m_gridState = gsColMoving;
    m_moveIndex = m_movePos = cell.X;
  }
}

void TStringGrid::UpdateMovePos(int X, int Y) {
  const TGridCoord cell = MouseCoord(X, Y);
  if (m_gridState == gsRowMoving) {
    int r = cell.Y;
    // Off the lines, above the grid means the first scrolled row and anywhere else means the last
    // row.
    if (r < 0) r = Y < 0 ? TopRow() : RowCount() - 1;
    // The target never lies among the fixed lines.
    m_movePos = std::clamp(r, FixedRows(), RowCount() - 1);
  } else {
    int c = cell.X;
    if (c < 0) c = X < 0 ? LeftCol() : ColCount() - 1;
    m_movePos = std::clamp(c, FixedCols(), ColCount() - 1);
  }
  viewport()->update();
}

void TStringGrid::MouseMove(TShiftState, int X, int Y) {
  switch (m_gridState) {
    case gsSelecting: {
      if (!(m_options & goRangeSelect)) break;
      // Cells off screen are reached by the drag scrolling, a line at a time.
      const TGridCoord cell = MouseCoord(X, Y);
      // Only on-screen scrolling cells other than the current one move the focus, and the anchor
      // stays where the press set it.
      if (cell.X >= FixedCols() && cell.Y >= FixedRows() && (cell.X != Col() || cell.Y != Row()) &&
          !CellRect(cell.X, cell.Y).isEmpty())
        FocusCell(cell.X, cell.Y, false);
      break;
    }
    case gsColSizing:
      // The size runs from the line's start to the pointer, at least 1 pixel. With an origin of
      // 100 and X at 160, the width becomes 60.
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
  // The release position takes effect as a last move.
  if (state == gsSelecting) MouseMove(0, X, Y);
  // The state is normal again before the move, so handlers of the move event see no drag in
  // progress.
  m_gridState = gsNormal;
  if (state == gsRowMoving && m_moveIndex != m_movePos) MoveRow(m_moveIndex, m_movePos);
  if (state == gsColMoving && m_moveIndex != m_movePos) MoveColumn(m_moveIndex, m_movePos);
  // Repainting removes the marker even when the line stays where it was.
  if (state == gsRowMoving || state == gsColMoving) viewport()->update();
  m_moveIndex = m_movePos = -1;
  m_sizingIndex = -1;
}

void TStringGrid::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TStringGrid::DragScrollStep() {
  // Each call scrolls at most one line each way toward the last mouse position, then moves the
  // selection or the move target onto the line that came into view.
  if (m_gridState != gsSelecting && m_gridState != gsRowMoving && m_gridState != gsColMoving) return;
  const QPoint pt = m_lastMouse;
  const int w = viewport()->width(), h = viewport()->height();
  const TGridCoord under = MouseCoord(pt.x(), pt.y());
  const int lastRow = TopRow() + VisibleRowCount() - 1, lastCol = LeftCol() + VisibleColCount() - 1;
  int row = under.Y, col = under.X;
  if (m_gridState != gsColMoving) {
    // Pointer below the viewport, or over a row past the last whole one: scroll down one row and
    // target the last row now showing.
    if (pt.y() >= h || (under.Y > lastRow && under.Y >= 0)) {
      SetTopRow(TopRow() + 1);
      row = std::min(TopRow() + VisibleRowCount() - 1, RowCount() - 1);
    } else if (pt.y() < FixedHeight()) {
      SetTopRow(TopRow() - 1);
      row = TopRow();
    }
  }
  if (m_gridState != gsRowMoving) {
    if (pt.x() >= w || (under.X > lastCol && under.X >= 0)) {
      SetLeftCol(LeftCol() + 1);
      col = std::min(LeftCol() + VisibleColCount() - 1, ColCount() - 1);
    } else if (pt.x() < FixedWidth()) {
      SetLeftCol(LeftCol() - 1);
      col = LeftCol();
    }
  }
  // A pointer past the last line targets the last line.
  if (row < 0) row = RowCount() - 1;
  if (col < 0) col = ColCount() - 1;
  switch (m_gridState) {
    case gsSelecting:
      if (m_options & goRangeSelect) {
        // The focus never moves into the fixed lines.
        row = std::max(row, FixedRows());
        col = std::max(col, FixedCols());
        if (row != Row() || col != Col()) FocusCell(col, row, false);
      }
      break;
    case gsRowMoving:
      m_movePos = std::clamp(row, FixedRows(), RowCount() - 1);
      viewport()->update();
      break;
    case gsColMoving:
      m_movePos = std::clamp(col, FixedCols(), ColCount() - 1);
      viewport()->update();
      break;
    default:
      break;
  }
}

void TStringGrid::mousePressEvent(QMouseEvent* e) {
  m_lastMouse = e->position().toPoint();
  // An open editor is closed, committing its text, before the press is handled.
  if (m_editorOpen) HideEditor();
  if (!hasFocus()) setFocus(Qt::MouseFocusReason);
  MouseDown(MouseButtonOf(e->button()), ShiftStateOf(e->modifiers(), e->buttons()), m_lastMouse.x(),
            m_lastMouse.y());
}

void TStringGrid::mouseDoubleClickEvent(QMouseEvent* e) {
  m_lastMouse = e->position().toPoint();
  if (m_editorOpen) HideEditor();
  // ssDouble makes MouseDown hand the event to DblClick.
  MouseDown(MouseButtonOf(e->button()), ShiftStateOf(e->modifiers(), e->buttons()) | ssDouble, m_lastMouse.x(),
            m_lastMouse.y());
}

void TStringGrid::mouseMoveEvent(QMouseEvent* e) {
  m_lastMouse = e->position().toPoint();
  // The cursor shape changes only while no button is held and no drag runs, so a drag keeps its
  // cursor.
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
  const TLineSizes& sizes = Rows ? m_geom.RowSizes() : m_geom.ColSizes();
  const int fixed = Rows ? FixedRows() : FixedCols();
  // A start outside the scrolling lines gives -1, so callers can pass r - 1 or c + 1 without
  // checking bounds.
  if (From < fixed || From >= sizes.Count()) return -1;
  // The search includes From itself and skips hidden lines in the direction of Step. A result
  // among the fixed lines becomes -1.
  const int i = Step > 0 ? sizes.NextShown(From) : sizes.PrevShown(From);
  return i >= fixed ? i : -1;
}

void TStringGrid::MoveFocusTo(int ACol, int ARow, bool Extend) {
  if (!m_store->Contains(ACol, ARow)) return;
  const TGridCoord before = m_geom.Current();
  FocusCell(ACol, ARow, !Extend);
  // The grid scrolls when the focus really moved or when the selection was not extended.
  if (!(m_geom.Current() == before) || !Extend) MakeVisible(Col(), Row());
}

void TStringGrid::KeyDown(int& Key, TShiftState Shift) {
  const bool ctrl = Shift & ssCtrl;
  const bool extend = (Shift & ssShift) && (m_options & goRangeSelect);
  int c = Col(), r = Row();
  auto go = [&](int nc, int nr, bool ext) {
    if (nc >= 0 && nr >= 0) MoveFocusTo(nc, nr, ext);
    // The key counts as handled even when there is nowhere to move, so an arrow at the edge never
    // reaches the scroll area.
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
      // Page Up scrolls a page and moves the focus up a page, onto the first shown row at or after
      // the target and never below the current row. From row 20 with a page of 10, the focus goes
      // to row 10.
      SetTopRow(TopRow() - page);
      int nr = NextVisible(true, std::max(FixedRows(), r - page), 1);
      if (nr < 0 || nr > r) nr = r;
      go(c, nr, extend);
      break;
    }
    case VK_NEXT: {
      const int page = std::max(1, VisibleRowCount());
      // Page Down mirrors Page Up and never moves the focus above the current row.
      SetTopRow(TopRow() + page);
      int nr = NextVisible(true, std::min(RowCount() - 1, r + page), -1);
      if (nr < 0 || nr < r) nr = r;
      go(c, nr, extend);
      break;
    }
    case VK_HOME:
      // Home goes to the first shown scrolling column, and with Ctrl to the first row as well; End
      // does the same toward the last.
      go(NextVisible(false, FixedCols(), 1), ctrl ? NextVisible(true, FixedRows(), 1) : r, extend);
      break;
    case VK_END:
      go(NextVisible(false, ColCount() - 1, -1), ctrl ? NextVisible(true, RowCount() - 1, -1) : r, extend);
      break;
    case VK_TAB: {
      if (!(m_options & goTabs) || ctrl) break;
      // Tab moves one column, or one back with Shift. Past the last column it wraps to the first
      // column of the next row. With no row left, go gets -1 and the focus stays. Ctrl+Tab is left
      // alone.
      int nc = NextVisible(false, (Shift & ssShift) ? c - 1 : c + 1, (Shift & ssShift) ? -1 : 1);
      int nr = r;
      if (nc < 0) {
        nr = NextVisible(true, (Shift & ssShift) ? r - 1 : r + 1, (Shift & ssShift) ? -1 : 1);
        nc = NextVisible(false, (Shift & ssShift) ? ColCount() - 1 : FixedCols(), (Shift & ssShift) ? -1 : 1);
      }
      // Tab never extends the selection.
      go(nc, nr, false);
      break;
    }
    case VK_RETURN:
    case VK_F2:
      // Enter and F2 open the editor only when goEditing is set; otherwise they pass on.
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
  // A printable character opens the editor with that character as its whole text.
  if ((m_options & goEditing) && Key.unicode() >= 32) {
    ShowEditorChar(Key);
    Key = QChar();
  }
}

void TStringGrid::keyPressEvent(QKeyEvent* e) {
  // A key with no virtual key code comes back as 0 and goes straight to the character handling.
  int key = VirtualKeyOf(*e);
  const TShiftState shift = ShiftStateOf(e->modifiers());
  if (key != 0) {
    KeyDown(key, shift);
    // KeyDown clears the key when it has handled it.
    if (key == 0) return;
  }
  const QString text = e->text();
  // Plain printable characters, without Ctrl or Alt and not DEL, go only to KeyPress; every other
  // key goes to the scroll area.
  if (!(shift & (ssCtrl | ssAlt)) && text.size() == 1 && text[0].unicode() >= 32 && text[0].unicode() != 127) {
    QChar ch = text[0];
    KeyPress(ch);
    return;
  }
  QAbstractScrollArea::keyPressEvent(e);
}

bool TStringGrid::WantsShortcutKey(const QKeyEvent* e) const {
  // Shift is ignored, so Shift with a navigation key extends the selection instead of firing a
  // shortcut.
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
  // With goTabs, Tab does not move the focus away, so it reaches keyPressEvent and moves between
  // cells.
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
  // A null editor clears it; the next ShowEditor creates one again.
  if (!m_inplaceEdit) return;
  m_inplaceEdit->hide();
  connect(m_inplaceEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
    // Every edit is written to the cell at once, so typing "12" writes "1" and then "12".
    if (m_editorOpen) SetEditText(m_editCol, m_editRow, text);
  });
}

bool TStringGrid::CanEditShow() const {
  // No editor opens in row-select mode or on a fixed cell.
  return (m_options & goEditing) && !(m_options & goRowSelect) && Col() >= FixedCols() &&
         Row() >= FixedRows();
}

QString TStringGrid::GetEditText(int ACol, int ARow) {
  QString text = Cells(ACol, ARow);
  // The handler can replace the text the editor starts with.
  if (OnGetEditText) OnGetEditText(this, ACol, ARow, text);
  return text;
}

void TStringGrid::SetEditText(int ACol, int ARow, const QString& Value) { SetCells(ACol, ARow, Value); }

// Closing writes the final text once more through SetEditText.
void TStringGrid::EditorClosed(int ACol, int ARow, const QString& Value) { SetEditText(ACol, ARow, Value); }

void TStringGrid::ShowEditor() {
  if (m_editorOpen || !CanEditShow()) return;
  if (!m_inplaceEdit) SetInplaceEditor(CreateEditor());
  if (!m_inplaceEdit) return;
  m_editCol = Col();
  m_editRow = Row();
  // The cell is scrolled into view first, so the editor lands on it.
  MakeVisible(m_editCol, m_editRow);
  const QString text = GetEditText(m_editCol, m_editRow);
  // The starting text is kept for Escape, which restores it.
  m_editStartText = text;
  const int limit = GetEditLimit();
  // A limit of 0 or less gives 32767.
  m_inplaceEdit->setMaxLength(limit > 0 ? limit : 32767);
  m_inplaceEdit->setFont(font());
  m_inplaceEdit->setText(text);
  m_inplaceEdit->selectAll();
  // The flag is set before the geometry, because UpdateEditorGeometry does nothing while the
  // editor is closed.
  m_editorOpen = true;
  UpdateEditorGeometry();
  m_inplaceEdit->show();
  m_inplaceEdit->setFocus(Qt::OtherFocusReason);
}

void TStringGrid::ShowEditorChar(QChar Key) {
  ShowEditor();
  if (!m_editorOpen) return;
  // The typed character replaces the cell's text with the caret after it. A programmatic setText
  // does not emit textEdited, so the text is written to the cell directly.
  m_inplaceEdit->setText(QString(Key));
  m_inplaceEdit->deselect();
  m_inplaceEdit->end(false);
  SetEditText(m_editCol, m_editRow, m_inplaceEdit->text());
}

void TStringGrid::UpdateEditorGeometry() {
  if (!m_inplaceEdit || !m_editorOpen) return;
  const QRect r = CellRect(m_editCol, m_editRow);
  // The editor is moved out of sight rather than hidden, so editing and focus go on while its cell
  // is scrolled away.
  if (r.isEmpty())
    m_inplaceEdit->setGeometry(-10000, -10000, 10, 10);  // scrolled out of view, still editing
  else
    m_inplaceEdit->setGeometry(r);
}

void TStringGrid::HideEditor() { EndEditor(true); }

void TStringGrid::EndEditor(bool Commit) {
  // Re-entry, as from the editor's focus-out while the focus moves back, returns at once.
  if (!m_editorOpen || m_closingEditor) return;
  m_closingEditor = true;
  // The text and cell are copied first, since the state is cleared before EditorClosed runs with
  // them.
  const QString text = m_inplaceEdit->text();
  const int c = m_editCol, r = m_editRow;
  m_editorOpen = false;
  // The focus returns to the grid only when the editor held it, so closing on a focus change
  // elsewhere leaves the focus where it went.
  if (m_inplaceEdit->hasFocus()) setFocus(Qt::OtherFocusReason);
  m_inplaceEdit->hide();
  m_editCol = m_editRow = -1;
  m_closingEditor = false;
  viewport()->update();
  // The commit comes last, once the editor is closed and the grid is in its normal state.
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
      // Edits were written to the cell as they were typed, so Escape puts the starting text back
      // and commits that.
      m_inplaceEdit->setText(m_editStartText);
      HideEditor();
      return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      // With Ctrl or Alt these keys stay with the editor.
      if (mods & (Qt::ControlModifier | Qt::AltModifier)) return false;
      HideEditor();
      // After closing, the grid handles the same key, so Down commits and moves to the next row.
      keyPressEvent(e);
      return true;
    default:
      return false;
  }
}
