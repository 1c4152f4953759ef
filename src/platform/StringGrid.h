#pragma once
// The platform's string grid: a scrolling rectangle of cells, each holding a text and one object
// reference that belongs to whoever put it there (the grid never frees it), with per-line sizes
// (0 = hidden), fixed (non-scrolling) lines, a selection rectangle and a focused cell.
//
// The cells live in a store behind a small interface (TGridCells): the grid's own plain
// TCellStore, or one a subclass installs; either can be used and tested without a window. The widget paints only the cells on screen (through the virtual DrawCell),
// lets the user select, size and move lines with the mouse and keys, and edits one cell at a
// time in an in-place line editor.
//
// The line counts, sizes, fixed lines, selection and first scrolling lines, with the rules that
// keep them consistent, live in a TGridGeometry, which a grid with no window uses as well.
#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QHash>
#include <QLineEdit>
#include <QRawFont>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Canvas.h"
#include "platform/CellStore.h"
#include "platform/Classes.h"
#include "platform/Colors.h"
#include "platform/ControlEvents.h"
#include "platform/Geometry.h"
#include "platform/GridGeometry.h"

using TGridOptions = unsigned;
constexpr TGridOptions goFixedVertLine = 1, goFixedHorzLine = 2, goVertLine = 4, goHorzLine = 8,
                       goRangeSelect = 16, goDrawFocusSelected = 32, goRowSizing = 64, goColSizing = 128,
                       goRowMoving = 256, goColMoving = 512, goEditing = 1024, goTabs = 2048,
                       goRowSelect = 4096, goAlwaysShowEditor = 8192, goThumbTracking = 16384;

using TGridDrawState = unsigned;
constexpr TGridDrawState gdSelected = 1, gdFocused = 2, gdFixed = 4;

enum TGridState { gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving };

// Measures and draws single-line cell texts in one font. Plain Western text (the characters of
// the sheet's code page) is laid out from a per-character table of glyphs and advances, which
// gives the same widths and positions as the platform's text layout without shaping each text
// again; any other text goes through the full layout. The font is used without kerning, so that
// a width is the sum of its characters' advances.
class TTextCache {
 public:
  void SetFont(const QFont& Font);
  const QFont& Font() const { return m_font; }
  const QFontMetrics& Metrics() const { return *m_metrics; }
  int Ascent() const { return m_ascent; }
  int Height() const { return m_height; }
  // As QFontMetrics::horizontalAdvance of the font.
  int Width(const QString& Text);
  // Text with its baseline starting at (X, Y), in the painter's pen colour.
  void Draw(QPainter& P, int X, int Y, const QString& Text);
  // The characters every cache has been handed to measure or draw so far (on the window thread):
  // what painting costs grows with it.
  static qint64 CharsHandled() { return s_charsHandled; }

 private:
  static inline qint64 s_charsHandled = 0;
  struct TGlyph {
    quint32 Index = 0;
    qreal Advance = 0;
    int8_t State = 0;  // 0 not looked up, 1 plain, -1 needs the full layout
  };
  const TGlyph& GlyphOf(char16_t c);
  bool Layout(const QString& Text, bool Positions);

  QFont m_font;
  std::unique_ptr<QFontMetrics> m_metrics;
  QRawFont m_raw;
  bool m_fast = false;
  bool m_roundAdvances = false;
  int m_ascent = 0;
  int m_height = 0;
  std::vector<TGlyph> m_latin = std::vector<TGlyph>(256);
  QHash<char16_t, TGlyph> m_other;
  qreal m_width = 0;
  std::vector<quint32> m_glyphs;
  std::vector<QPointF> m_positions;
};

class TStringGrid;

// The in-place cell editor. Enter closes it keeping the text, Escape puts the starting text back
// and closes it, the keys that move between cells close it and move; losing the focus to
// another control of the window closes it too (a pop-up menu or another window does not).
class TInplaceEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TInplaceEdit(TStringGrid* Grid);

 protected:
  bool event(QEvent* e) override;
  bool focusNextPrevChild(bool Next) override;
  void keyPressEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  TStringGrid* m_grid;
};

class TStringGrid : public QAbstractScrollArea {
  Q_OBJECT

 public:
  using TMovedEvent = std::function<void(QObject* Sender, int FromIndex, int ToIndex)>;
  using TNotifyEvent = std::function<void(QObject* Sender)>;
  using TSelectCellEvent = std::function<void(QObject* Sender, int ACol, int ARow, bool& CanSelect)>;
  using TDrawCellEvent =
      std::function<void(QObject* Sender, int ACol, int ARow, const TRect& Rect, TGridDrawState State)>;
  using TGetEditEvent = std::function<void(QObject* Sender, int ACol, int ARow, QString& Value)>;

  explicit TStringGrid(QWidget* Parent = nullptr);
  ~TStringGrid() override;

  // Size. The counts stay above the fixed lines; shrinking below the fixed lines reduces them.
  int ColCount() const { return m_store->ColCount(); }
  virtual void SetColCount(int Value);
  int RowCount() const { return m_store->RowCount(); }
  virtual void SetRowCount(int Value);
  int FixedCols() const { return m_geom.FixedCols(); }
  virtual void SetFixedCols(int Value);
  int FixedRows() const { return m_geom.FixedRows(); }
  virtual void SetFixedRows(int Value);

  TGridOptions Options() const { return m_options; }
  virtual void SetOptions(TGridOptions Value);
  // The cells' colour and the fixed cells' colour.
  TColor Color() const { return m_color; }
  virtual void SetColor(TColor Value);
  TColor FixedColor() const { return m_fixedColor; }
  void SetFixedColor(TColor Value);
  // With default drawing the grid fills each cell and draws its text and focus frame itself;
  // without it DrawCell does everything.
  bool DefaultDrawing() const { return m_defaultDrawing; }
  virtual void SetDefaultDrawing(bool Value);

  // Cells: texts and attached objects. Positions outside the grid read empty and ignore writes.
  QString Cells(int ACol, int ARow) const;
  void SetCells(int ACol, int ARow, const QString& Value);
  TPersistent* Objects(int ACol, int ARow) const;
  void SetObjects(int ACol, int ARow, TPersistent* Value);

  // Line sizes in pixels; 0 hides a line (it then takes no room at all, grid line included).
  int ColWidths(int ACol) const;
  void SetColWidths(int ACol, int Value);
  int RowHeights(int ARow) const;
  void SetRowHeights(int ARow, int Value);
  // Setting a default gives every line that size (hidden lines reappear).
  int DefaultColWidth() const { return m_geom.DefaultColWidth(); }
  virtual void SetDefaultColWidth(int Value);
  int DefaultRowHeight() const { return m_geom.DefaultRowHeight(); }
  virtual void SetDefaultRowHeight(int Value);
  int GridLineWidth() const { return m_geom.GridLineWidth(); }
  void SetGridLineWidth(int Value);

  // Selection and focus. The selection runs from the anchor to the focused cell.
  TGridRect Selection() const;
  void SetSelection(const TGridRect& Value);
  int Col() const { return m_geom.Current().X; }
  void SetCol(int Value);
  int Row() const { return m_geom.Current().Y; }
  void SetRow(int Value);
  // Moves the focus to a cell (refused when SelectCell says no); with MoveAnchor the selection
  // collapses onto it, otherwise it extends from the anchor.
  void FocusCell(int ACol, int ARow, bool MoveAnchor);

  // Scrolling: the first scrolling line shown, and how many scrolling lines fit fully. The first
  // line shown never goes further than needed to show the last line.
  int TopRow() const { return m_geom.TopRow(); }
  void SetTopRow(int Value);
  int LeftCol() const { return m_geom.LeftCol(); }
  void SetLeftCol(int Value);
  int VisibleColCount() const;
  int VisibleRowCount() const;
  int MaxTopRow() const;
  int MaxLeftCol() const;
  // Scrolls the least needed to show a cell whole (as far as it fits).
  void MakeVisible(int ACol, int ARow);

  // Geometry in viewport pixels; an empty rectangle for a cell not on screen.
  QRect CellRect(int ACol, int ARow) const;
  // The cell under a viewport point; -1 for a coordinate beyond the last line. Points above or
  // left of the grid give line 0, points past the viewport the lines that would be there.
  TGridCoord MouseCoord(int X, int Y) const;

  // In-place editing. ShowEditor opens the editor on the focused cell when CanEditShow allows;
  // HideEditor closes it and hands its final text to EditorClosed; EndEditor(false) closes it
  // and forgets the text.
  QLineEdit* InplaceEditor() const { return m_inplaceEdit; }
  bool EditorMode() const { return m_editorOpen; }
  void ShowEditor();
  // Opens the editor with Key in place of the cell text (typing over a cell).
  void ShowEditorChar(QChar Key);
  virtual void HideEditor();
  void EndEditor(bool Commit);
  int EditCol() const { return m_editCol; }
  int EditRow() const { return m_editRow; }

  // Repainting.
  void InvalidateCell(int ACol, int ARow);
  void InvalidateCol(int ACol);
  void InvalidateRow(int ARow);
  void InvalidateGrid();

  // Moving one line as the user does it: the line travels with its cells and size (and the focus
  // and selection with it), then ColumnMoved / RowMoved run.
  void MoveColumn(int FromIndex, int ToIndex);
  void MoveRow(int FromIndex, int ToIndex);

  // The drawing surface while cells are painted (for OnDrawCell handlers); null otherwise.
  TQtCanvas* Canvas();
  QPainter* Painter() const { return m_painter; }
  TGridState GridState() const { return m_gridState; }

  TMovedEvent OnColumnMoved;
  TMovedEvent OnRowMoved;
  TNotifyEvent OnTopLeftChanged;
  TSelectCellEvent OnSelectCell;
  TDrawCellEvent OnDrawCell;
  TNotifyEvent OnDblClick;
  TGetEditEvent OnGetEditText;

 protected:
  friend class TInplaceEdit;

  virtual void ColumnMoved(int FromIndex, int ToIndex);
  virtual void RowMoved(int FromIndex, int ToIndex);
  virtual bool SelectCell(int ACol, int ARow);
  virtual void TopLeftChanged();
  // After ColCount or RowCount changed.
  virtual void SizeChanged(int OldColCount, int OldRowCount);

  // Painting: DrawCell runs for every cell on screen that intersects the area being painted,
  // hidden lines excepted; the base draws the cell text (with default drawing) and raises
  // OnDrawCell. PaintStarting runs once before the cells of a paint of the area Clip.
  virtual void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState);
  virtual void PaintStarting(const QRect& /*Clip*/) {}
  bool HasFocusWithin() const;

  // Mouse and keys, in viewport coordinates, as the platform's handlers.
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void DblClick();
  virtual void KeyDown(int& Key, TShiftState Shift);
  virtual void KeyPress(QChar& Key);
  // The state a press at (X, Y) would start: gsColSizing or gsRowSizing on the border of a
  // header line (with the sizing option), else gsNormal.
  TGridState CalcSizingState(int X, int Y) const;
  // The line whose far border lies under Pos (header sizing), with the pixel where it starts.
  int SizingLine(bool Rows, int Pos, int& Origin) const;
  // One step of scrolling while the mouse is held outside the scrolling area: a cell selection
  // extends and a moved line travels with it.
  void DragScrollStep();
  QPoint LastMousePos() const { return m_lastMouse; }

  // The editor.
  virtual TInplaceEdit* CreateEditor();
  virtual bool CanEditShow() const;
  virtual QString GetEditText(int ACol, int ARow);
  // While the user types; the base writes the text into the cell.
  virtual void SetEditText(int ACol, int ARow, const QString& Value);
  virtual int GetEditLimit() const { return 0; }
  // Once, when the editor closes keeping its text.
  virtual void EditorClosed(int ACol, int ARow, const QString& Value);
  // Keys the editor passes on; true when the grid took the key.
  bool EditorKey(QKeyEvent* e);
  void UpdateEditorGeometry();

  // Block moves of whole lines (cells and sizes) without any notification, for subclasses that
  // rearrange lines as part of a larger operation.
  void MoveRowBlock(int From, int Count, int To);
  void MoveColBlock(int From, int Count, int To);
  void PermuteRowBlock(int From, const std::vector<int>& Order);
  void PermuteColBlock(int From, const std::vector<int>& Order);

  // The grid's own plain store: the one in use unless a subclass installed another.
  TCellStore& CellStore() { return m_cells; }
  const TCellStore& CellStore() const { return m_cells; }
  // The store in use.
  TGridCells& GridCells() { return *m_store; }
  const TGridCells& GridCells() const { return *m_store; }
  // Makes the grid read and write its cells through Store (null: its own store again), taking
  // the store's size (at least one cell). The grid never owns nor frees an installed store; its
  // owner keeps it alive as long as it is installed. An open editor closes without storing.
  void SetCellStore(TGridCells* Store);
  void SetInplaceEditor(TInplaceEdit* Editor);

  bool event(QEvent* e) override;
  // With the Tab option, Tab moves between cells instead of leaving the grid.
  bool focusNextPrevChild(bool Next) override;
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;
  bool viewportEvent(QEvent* e) override;
  // After the viewport changed its size.
  virtual void ViewportResized();
  void UpdateScrollBars();
  // Brings the scroll bars up to date now when line changes left them behind.
  void FlushScrollBars();
  // Keys the grid uses itself and that window shortcuts must not take from it.
  virtual bool WantsShortcutKey(const QKeyEvent* e) const;

 private:
  void ChangeSize(int NewColCount, int NewRowCount);
  void LinesChanged(bool Rows, bool Cols);
  int ColX(int ACol) const;
  int RowY(int ARow) const;
  int FixedWidth() const;
  int FixedHeight() const;
  int Extent(bool Rows, int Index) const { return (Rows ? m_geom.RowSizes() : m_geom.ColSizes()).Extent(Index); }
  int NextVisible(bool Rows, int From, int Step) const;
  int CalcMaxStart(bool Rows) const;
  // The lines of one axis on screen, with the pixel each starts at; the fixed lines first.
  std::vector<std::pair<int, int>> LinesOnScreen(bool Rows) const;
  void MoveFocusTo(int ACol, int ARow, bool Extend);
  void PaintLines(QPainter& p, const std::vector<std::pair<int, int>>& cols,
                  const std::vector<std::pair<int, int>>& rows, int right, int bottom);
  void UpdateMovePos(int X, int Y);

  TCellStore m_cells;
  TGridCells* m_store = &m_cells;
  TGridGeometry m_geom;
  TGridOptions m_options = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;
  TColor m_color = clWindow;
  TColor m_fixedColor = clBtnFace;
  bool m_defaultDrawing = true;
  bool m_updatingScrollBars = false;
  bool m_scrollBarsPending = false;
  mutable int m_maxTopRow = -1;   // -1: to be computed
  mutable int m_maxLeftCol = -1;

  TGridState m_gridState = gsNormal;
  int m_sizingIndex = -1;
  int m_sizingOrigin = 0;  // pixel where the sized line starts
  int m_moveIndex = -1;
  int m_movePos = -1;
  QPoint m_lastMouse;

  QPointer<TInplaceEdit> m_inplaceEdit;
  bool m_editorOpen = false;
  bool m_closingEditor = false;
  int m_editCol = -1;
  int m_editRow = -1;
  QString m_editStartText;

  QPainter* m_painter = nullptr;
  std::unique_ptr<TQtCanvas> m_canvas;
};
