/*
 * Paints a grid over the sheet model FModel and turns the user's mouse, key and edit actions into
 * calls on that model. The constructor links the model's hooks to the sheet's handlers, and
 * TGridLink passes the model's events back to the sheet's callbacks. Each paint starts in
 * PaintStarting, which caches the selection and every colour that DrawCell then reads for each
 * cell. MouseDown records the press that MouseMove, ScrollTimerTick and DblClick read to extend
 * whole-row or whole-column selections. goEditing is switched on only while an in-place editor is
 * being opened or is open, and DoExitInPlaceEdit stores what was typed with an undo step.
 */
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
#include <cmath>

#include "platform/MathUtil.h"
#include "platform/TextCodec.h"

namespace {

// A case counts as tagged when its column-0 text is exactly the single marker character.
bool IsMarker(const QString& s) { return s.size() == 1 && s[0].unicode() == TagMarker; }

// The part of a text that a cell Width pixels wide can show, so that painting lays out no more
// than that however long the text is: a text of more characters than such a cell holds (a glyph
// narrower than a quarter pixel shows nothing) is cut to its start, its end or its middle by the
// alignment. Widths add up glyph by glyph, so the start or end shows as in the whole text; a
// centred one shows its middle characters in the middle of the cell.
QString SeenText(const QString& Text, int Width, TCCHAlignment Align) {
  // For example a 100-pixel cell shows at most 464 characters.
  const qsizetype most = 4 * qsizetype(std::max(Width, 0)) + 64;
  if (Text.size() <= most) return Text;
  switch (Align) {
    case caRightJustify:
      return Text.right(most);
    case caCenter:
      // A centred text keeps its middle characters.
      return Text.mid((Text.size() - most) / 2, most);
    default:
      return Text.left(most);
  }
}

}  // namespace

// ---- construction ----

TZVDataSheet::TZVDataSheet(QWidget* AOwner) : TStringGrid(AOwner) {
  // The timer drives scrolling while a drag runs past the visible lines; it runs only between a
  // press and MouseUp.
  FScrollTimer = new QTimer(this);
  FScrollTimer->setInterval(FScrollFreq);
  connect(FScrollTimer, &QTimer::timeout, this, [this] { ScrollTimerTick(); });
  TStringGrid::SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect |
                          goDrawFocusSelected | goColSizing | goTabs | goThumbTracking);
  // With default drawing off, DrawCell paints every cell itself.
  TStringGrid::SetDefaultDrawing(false);
  SetColor(clWindow);
  // Works out the tag shades from the initial tag colour before the first paint.
  SetTagBkgColor(FTagBkgColor);
  UpdateFontCache();
  // The hooks capture this; FModel is a member, so it never outlives the sheet.
  FModel.ColRowTagsChangedHook = [this](int OldCols, int OldRows, bool SizeChanged) {
    DoColRowTagsChanged(OldCols, OldRows, SizeChanged);
  };
  FModel.SheetSizeChangedHook = [this](int OldCols, int OldRows, TSizeChangeType ChangeType) {
    DoSheetSizeChanged(OldCols, OldRows, ChangeType);
  };
}

TZVDataSheet::~TZVDataSheet() {
  // Any open editor is closed before the grid goes.
  EndEditor(false);
  // Stopped so no tick reaches a sheet being destroyed.
  FScrollTimer->stop();
  // The model's cells go before the grid: it must not read them any more.
  SetCellStore(nullptr);
}

// ---- the grid under the model ----

void TZVDataSheet::TGridLink::ResetLineSizes() {
  // Rows hidden in the old sheet must not hide cases of the new one.
  if (!S.FAutoSizeRows) S.SetDefaultRowHeight(S.DefaultRowHeight());
  // Also refits the header width to the new sheet's rows.
  S.UpdateRowHeights(true);
}

void TZVDataSheet::TGridLink::ShowNow() {
  // Let the emptied sheet show, without handling user input in the middle of the load.
  if (S.isVisible()) S.viewport()->repaint();
}

void TZVDataSheet::TGridLink::SheetSizeChanged(int OldColCount, int OldRowCount, TSizeChangeType ChangeType) {
  // Each link method passes the event on only when a handler is set.
  if (S.OnSheetSizeChanged) S.OnSheetSizeChanged(&S, OldColCount, OldRowCount, ChangeType);
}

void TZVDataSheet::TGridLink::ColRowTagsChanged(int OldTaggedColCount, int OldTaggedRowCount, bool SheetSizeChanged) {
  if (S.OnColRowTagsChanged) S.OnColRowTagsChanged(&S, OldTaggedColCount, OldTaggedRowCount, SheetSizeChanged);
}

void TZVDataSheet::TGridLink::ConfirmReplace(const QString& SearchStr, bool& Replace, bool& CancelSearch,
                                             bool& YesToAll) {
  if (S.OnReplaceConfirm) S.OnReplaceConfirm(&S, SearchStr, Replace, CancelSearch, YesToAll);
}

// ---- edits, clipboard, line moves ----

void TZVDataSheet::Undo() {
  // With an editor open, Undo acts on its text only, not on the model.
  if (EditorMode()) {
    InplaceEditor()->undo();
    return;
  }
  FModel.Undo();
}

void TZVDataSheet::CopyToClipboard() {
  if (EditorMode()) {
    InplaceEditor()->copy();
    return;
  }
  // The model builds the text of the selection; the clipboard gets plain text.
  QGuiApplication::clipboard()->setText(FModel.CopySelection());
}

void TZVDataSheet::CutToClipboard() {
  if (EditorMode()) {
    InplaceEditor()->cut();
    return;
  }
  QGuiApplication::clipboard()->setText(FModel.CutSelection());
}

TPasteResult TZVDataSheet::PasteFromClipboard(TGridRect& Rect) {
  const QMimeData* md = QGuiApplication::clipboard()->mimeData();
  // Without text on the clipboard nothing changes and prNoData is returned.
  if (!md || !md->hasText()) return prNoData;
  if (EditorMode()) {
    InplaceEditor()->paste();
    // The editor takes the text itself, and 0 is returned.
    return 0;
  }
  // The model pastes the lines and sets Rect to the area it changed.
  return FModel.PasteSelection(SplitLines(md->text()), Rect);
}

void TZVDataSheet::ClearSelection() {
  if (EditorMode()) {
    // In an editor Delete removes only selected text.
    if (InplaceEditor()->hasSelectedText()) InplaceEditor()->del();
    return;
  }
  FModel.ClearSelection();
}

void TZVDataSheet::ColumnMoved(int FromIndex, int ToIndex) {
  // The model hears of the move before the grid moves the line.
  FModel.LineMoved(false);
  TStringGrid::ColumnMoved(FromIndex, ToIndex);
}

void TZVDataSheet::RowMoved(int FromIndex, int ToIndex) {
  FModel.LineMoved(true);
  TStringGrid::RowMoved(FromIndex, ToIndex);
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
  // The pane colour is the sheet colour 5% darker, with integer division: a channel of 200 becomes
  // 190.
  FPaneColor = MapChannels(c, [](int v) { return v - (v * 5) / 100; });
  // The focus colour is the highlight moved a third of the way to white: a channel of 0 becomes
  // 85.
  FFocusColor = MapChannels(ColorToRGB(clHighlight), [](int v) { return v + (255 - v) / 3; });
  TStringGrid::SetColor(c);
  InvalidateGrid();
}

void TZVDataSheet::SetTagBkgColor(TColor Value) {
  FTagBkgColor = Value;
  const TColor c = ColorToRGB(Value);
  FTagBothColor = c;
  // Rows take two thirds of the way to white and columns about 29%: from a channel of 100, rows
  // get 203 and columns 146.
  FTagRowColor = MapChannels(c, [](int v) { return v + RoundInt((255 - v) / 1.5); });
  FTagColColor = MapChannels(c, [](int v) { return v + RoundInt((255 - v) / 3.4); });
  InvalidateGrid();
}

void TZVDataSheet::SetTagBkgMode(TTagBkgMode Value) {
  // Out-of-range and unchanged modes are ignored, with no repaint.
  if (Value > tbmBoth || Value == FTagBkgMode) return;
  FTagBkgMode = Value;
  InvalidateGrid();
}

void TZVDataSheet::SetTaggedHeaderFontColor(TColor Value) {
  FTaggedHeaderFontColor = Value;
  // Both header lines show tagged names in this colour.
  InvalidateRow(0);
  InvalidateCol(0);
}

void TZVDataSheet::SetColHeaderXOffset(int Value) {
  if (Value == FColHeaderXOffset) return;
  FColHeaderXOffset = Value;
  InvalidateRow(0);
}

void TZVDataSheet::SetScrollFreq(int Value) {
  // The interval is at least 1 ms.
  FScrollFreq = std::max(Value, 1);
  FScrollTimer->setInterval(FScrollFreq);
}

// ---- options ----

void TZVDataSheet::SetGridOption(TGridOptions Option, bool On) {
  // Sets an option directly, past the filter in SetOptions, for the options the sheet manages
  // itself.
  TStringGrid::SetOptions(On ? Options() | Option : Options() & ~Option);
}

void TZVDataSheet::SetOptions(TGridOptions Value) {
  constexpr TGridOptions own = goEditing | goRowSizing | goRowMoving | goColMoving;
  constexpr TGridOptions never = goRowSelect | goAlwaysShowEditor;
  // Editing, row sizing and line moving keep their current state whatever Value says, and row
  // select and always-show-editor are always removed.
  TStringGrid::SetOptions((Value & ~(own | never)) | (Options() & own));
}

void TZVDataSheet::SetAutoSizeRows(bool Value) {
  if (FAutoSizeRows == Value) return;
  FAutoSizeRows = Value;
  // Rows can be sized by hand only when they do not size themselves.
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
  // Column 0's width includes this offset.
  UpdateRowHeaderWidth();
  InvalidateCol(0);
}

void TZVDataSheet::SetDefaultColWidth(int Value) {
  TStringGrid::SetDefaultColWidth(Value);
  UpdateRowHeaderWidth();
}

void TZVDataSheet::SetDefaultRowHeight(int Value) {
  TStringGrid::SetDefaultRowHeight(Value);
  // With FAutoSizeRows on, UpdateRowHeights replaces Value with the font's height.
  UpdateRowHeights(false);
}

void TZVDataSheet::UpdateRowHeights(bool RefitWidths) {
  const int h = QFontMetrics(font()).height() + 2;  // the height of "^_" in this font
  if (FAutoSizeRows) TStringGrid::SetDefaultRowHeight(h);
  // Row 0, the names, always fits the font.
  SetRowHeights(0, h);
  if (RefitWidths) {
    // Setting the same width again through the base class refits the columns.
    TStringGrid::SetDefaultColWidth(DefaultColWidth());
    UpdateRowHeaderWidth();
  }
}

void TZVDataSheet::UpdateRowHeaderWidth() {
  // The number of the last visible row decides how many digits the header must fit.
  const int r = VisibleRowCount() + TopRow();
  FLastVisibleRow = r;
  int n = 12;
  // Digits plus one: row 1234 fits five zeros; outside 1 to 999,999,999 twelve are used.
  if (r >= 1 && r <= 999999999) n = static_cast<int>(QString::number(r).size()) + 1;
  QFont f = font();
  // Measured in plain bold, the face a header number takes when its row is selected.
  f.setBold(true);
  f.setItalic(false);
  f.setUnderline(false);
  f.setStrikeOut(false);
  int w = QFontMetrics(f).horizontalAdvance(QString(n, QLatin1Char('0')));
  double points = font().pointSizeF();
  // A font sized in pixels is converted to points by the vertical DPI.
  if (points <= 0) points = font().pixelSize() * 72.0 / std::max(1, logicalDpiY());
  const int pt = RoundInt(points);
  // The margin shrinks as the font grows: 10 points add 3 pixels, 20 points take 6 away.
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
  // Set only on a change, so the grid is not laid out again for nothing.
  if (ColWidths(0) != w + FRowHeaderXOffset) SetColWidths(0, w + FRowHeaderXOffset);
}

void TZVDataSheet::CheckLastVisibleRow() {
  // Scrolling or resizing refits the header only when the last visible row number changed.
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
  // A new font changes the text caches, the row heights and the header width.
  if (event->type() == QEvent::FontChange) {
    UpdateFontCache();
    UpdateRowHeights(false);
    UpdateRowHeaderWidth();
  }
}

void TZVDataSheet::UpdateFontCache() {
  // The copy is compared with font() before measuring or painting, so a font change not seen here
  // is still caught.
  FCachedFont = font();
  FText.SetFont(FCachedFont);
  QFont bold = FCachedFont;
  bold.setBold(true);
  FBoldText.SetFont(bold);
}

void TZVDataSheet::AutoSizeColWidth(int ACol) {
  if (!IsDataCol(ACol)) return;
  if (FCachedFont != font()) UpdateFontCache();
  // Starts from the name's bold width plus its offset, so the name always fits.
  int w = FBoldText.Width(GetColName(ACol)) + FColHeaderXOffset;
  for (int r = 1; r < RowCount(); ++r) {
    const QString t = FModel.SheetCells().Text(ACol, r);
    if (!t.isEmpty()) w = std::max(w, FBoldText.Width(t));
  }
  // 20 pixels of margin.
  SetColWidths(ACol, w + 20);
}

void TZVDataSheet::AutoSizeSelectedCols() {
  UpdateSelStatus();
  if (SelStatus() != ssColumns && SelStatus() != ssAllColumns) return;
  const TGridRect s = Selection();
  // Column 0 is skipped even when the selection starts there.
  for (int c = std::max(s.Left, 1); c <= s.Right; ++c) AutoSizeColWidth(c);
}

// ---- painting ----

void TZVDataSheet::PaintStarting(const QRect& Clip) {
  // Header highlights follow the selection: when its rows or columns changed since the last
  // paint, the header cells of both the old and the new lines are painted again.
  const TGridRect s = Selection();
  // When the whole viewport is repainted anyway, the headers need no invalidation.
  const bool whole = Clip.contains(viewport()->rect());
  if (!whole && (s.Top != FPrevSelection.Top || s.Bottom != FPrevSelection.Bottom)) InvalidateCol(0);
  if (!whole && (s.Left != FPrevSelection.Left || s.Right != FPrevSelection.Right)) InvalidateRow(0);
  // The selection is kept for the next paint's comparison.
  FPrevSelection = s;

  // DrawCell reads these values for every cell of this paint instead of resolving colours each
  // time.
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
  // Font changes are caught here before any text is measured.
  if (FCachedFont != font()) UpdateFontCache();
}

void TZVDataSheet::Frame3D(const TRect& R, const QColor& TopLeft, const QColor& BottomRight) {
  QPainter& p = *Painter();
  // Right and bottom are made inclusive.
  const int l = R.Left, t = R.Top, r = R.Right - 1, b = R.Bottom - 1;
  if (r <= l || b <= t) return;
  // Left and top edges take TopLeft and right and bottom BottomRight; for R 0,0,10,10 the left
  // edge is column 0 and the right one column 9.
  p.fillRect(QRect(l, t, 1, b - t + 1), TopLeft);
  p.fillRect(QRect(l, t, r - l, 1), TopLeft);
  p.fillRect(QRect(r, t, 1, b - t), BottomRight);
  p.fillRect(QRect(l + 1, b, r - l, 1), BottomRight);
}

void TZVDataSheet::DrawHeaderText(const TRect& R, const QString& Text, int X, bool Bold, TColor TextColor) {
  QPainter& p = *Painter();
  TTextCache& tc = Bold ? FBoldText : FText;
  p.setPen(ToQColor(TextColor));
  const QString seen = SeenText(Text, R.Width(), caLeftJustify);
  const int w = tc.Width(seen);
  // Clipping is set only when the text would overflow, so most cells skip the save and restore.
  const bool clip = X < R.Left || X + w > R.Right || 1 + tc.Height() > R.Height();
  if (clip) {
    p.save();
    p.setClipRect(ToQRect(R));
  }
  // The baseline lies one pixel plus the ascent below the cell's top.
  tc.Draw(p, X, R.Top + 1 + tc.Ascent(), seen);
  if (clip) p.restore();
}

void TZVDataSheet::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
  QPainter& p = *Painter();
  const TPaintCache& pc = FPaint;
  const TGridRect& sel = pc.Sel;
  const QRect qr = ToQRect(ARect);

  if (ACol > 0 && ARow > 0) {
    // A data cell.
    const TSheetCells& cells = FModel.SheetCells();
    const TCellKind kind = cells.Kind(ACol, ARow);
    const QString cellText = cells.Text(ACol, ARow);
    QColor fill, text = pc.Text;
    bool focusFrame = false;
    // A selected cell takes the highlight; the focused one, when goDrawFocusSelected is off, takes
    // the focus colour and a dotted frame.
    if (AState & gdSelected) {
      text = pc.HighlightText;
      fill = pc.Highlight;
      if ((AState & gdFocused) && !(Options() & goDrawFocusSelected)) {
        fill = pc.Focus;
        focusFrame = true;
      }
    } else {
      bool shaded = false;
      // Tag shading applies to unselected cells only; with tbmBoth a cell tagged both ways takes
      // the both colour before the column or row shade.
      if (FTagBkgMode != tbmNone) {
        const bool colTagged = IsColTagged(ACol);
        const bool rowTagged = IsMarker(cells.Text(0, ARow));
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
      // Unshaded cells inside the panes take the pane colour, others the sheet colour.
      if (!shaded) fill = (ACol < FixedCols() || ARow < FixedRows()) ? pc.Pane : pc.Color;
    }
    p.fillRect(qr, fill);
    if (!cellText.isEmpty()) {
      const int cw = ARect.Width();
      TCCHAlignment align = DefHAlignment();
      if (const TColCell* cc = cells.FindColCell(ACol)) align = cc->HAlignment;
      // Automatic alignment puts text left, numbers right and every other kind in the middle.
      if (align == caAuto) align = kind == ckText ? caLeftJustify : kind == ckNumber ? caRightJustify : caCenter;
      QString shown = SeenText(cellText, cw, align);
      int tw = FText.Width(shown);
      // A number too wide for its cell shows as "#" marks, one per character.
      if (kind == ckNumber && tw > cw - 6) {
        // For example a six-digit number that does not fit shows as "######".
        shown = QString(cellText.size(), QLatin1Char('#'));
        tw = FText.Width(shown);
      }
      // Three pixels from the edge; centred text uses the cell's middle.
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
      FText.Draw(p, x, ARect.Top + 1 + FText.Ascent(), shown);
      if (clip) p.restore();
    }
    if (focusFrame) {
      p.setPen(QPen(pc.Text, 1, Qt::DotLine));
      p.setBrush(Qt::NoBrush);
      p.drawRect(qr.adjusted(0, 0, -1, -1));
    }
    // The handler runs after the sheet's painting, so it may draw over it.
    if (OnDrawCell) OnDrawCell(this, ACol, ARow, ARect, AState);
    return;
  }

  const bool selected = AState & gdSelected;
  if (ARow == 0 && ACol > 0) {
    // A variable's name cell.
    const bool inCols = ACol >= sel.Left && ACol <= sel.Right;
    p.fillRect(qr, selected ? pc.BtnShadow : pc.BtnFace);
    // A name in a selected column shows bold; a tagged column's name takes the tagged colour.
    DrawHeaderText(ARect, GetColName(ACol), ARect.Left + FColHeaderXOffset + 3, inCols,
                   IsColTagged(ACol) ? FTaggedHeaderFontColor : clWindowText);
    if (OnDrawCell) OnDrawCell(this, ACol, ARow, ARect, AState);
    // A selected header looks pressed; a header in the selection gets a dark lower edge.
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
    // The offset shifts the centre by half its width.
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
  // The corner looks pressed when all columns are selected.
  if (SelStatus() == ssAllColumns)
    Frame3D(ARect, pc.DkShadow, pc.BtnHighlight);
  else
    Frame3D(ARect, pc.BtnHighlight, pc.BtnShadow);
  if (OnDrawCell) OnDrawCell(this, ACol, ARow, ARect, AState);
}

// ---- selection by the user ----

bool TZVDataSheet::SelectCell(int ACol, int ARow) {
  // Header and pane cells can never become the current cell.
  if (ACol < FixedCols() || ARow < FixedRows()) return false;
  if (!TStringGrid::SelectCell(ACol, ARow)) return false;
  // A cell selection by the user tells the model the selection is of cells.
  FModel.SetSelStatus(ssCells);
  return true;
}

void TZVDataSheet::SelectWholeRows(int FromRow, int ToRow) {
  if (ToRow < FromRow) std::swap(FromRow, ToRow);
  // A whole-row selection spans every column, column 0 included.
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
  // The previous press is kept: Shift+press extends from it.
  const int prevDownCol = FMouseDownCol, prevDownRow = FMouseDownRow;
  const TGridCoord cell = MouseCoord(X, Y);
  FMouseDownCol = cell.X;
  FMouseDownRow = cell.Y;
  FMouseDownShift = Shift;
  // The current cell before the press, repainted at the end since its look may change.
  FDownCurCol = Col();
  FDownCurRow = Row();
  // Other buttons and double-clicks go to the grid unchanged.
  if (Button != mbLeft || (Shift & ssDouble)) {
    TStringGrid::MouseDown(Button, Shift, X, Y);
    return;
  }
  if (CalcSizingState(X, Y) != gsNormal) {
    // A press on a line border sizes the line; the flag keeps MouseMove from selecting meanwhile.
    FSheetStates |= stHeaderSizing;
    TStringGrid::MouseDown(Button, Shift, X, Y);
    return;
  }
  const TShiftState keys = Shift & (ssShift | ssCtrl | ssAlt);
  const bool caseHeader = cell.X == 0 && cell.Y >= FixedRows();
  const bool nameCell = cell.Y == 0 && cell.X >= FixedCols();
  const bool corner = cell.X == 0 && cell.Y == 0;
  if (keys == 0) {
    // No move has been seen yet, so the timer does not act on an older position.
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
    if ((caseHeader || dataCell) && SelStatus() == ssRows) {
      // Example: after pressing the header of row 5, Shift+press on row 9 selects rows 5 to 9;
      // otherwise the selection's top row is the anchor.
      const int anchor = prevDownCol == 0 && prevDownRow >= FixedRows() ? prevDownRow : Selection().Top;
      // The press counts as on the anchor's header, so a drag after it goes on extending whole
      // rows.
      FMouseDownCol = 0;
      FMouseDownRow = anchor;
      FMouseMoveCol = FMouseMoveRow = -1;
      SelectWholeRows(anchor, cell.Y);
      return;
    }
    if ((nameCell || dataCell) && (SelStatus() == ssColumns || SelStatus() == ssAllColumns)) {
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
    if ((EditOptions() & eoCtlColRowDrag) && !FRead_Only && (nameCell || caseHeader)) {
      // A whole-line selection is reduced to one cell on the pressed line before the grid's move
      // begins.
      if (SelStatus() != ssCells) {
        const int c = nameCell ? cell.X : FixedCols(), r = nameCell ? FixedRows() : cell.Y;
        TStringGrid::SetSelection(TGridRect{c, r, c, r});
        UpdateSelStatus();
      }
      // Line moving and default drawing last only for this drag; MouseUp switches them off.
      SetGridOption(nameCell ? goColMoving : goRowMoving, true);
      TStringGrid::SetDefaultDrawing(true);
    }
    TStringGrid::MouseDown(Button, Shift, X, Y);
    return;
  }
  TStringGrid::MouseDown(Button, Shift, X, Y);
}

void TZVDataSheet::MouseMove(TShiftState Shift, int X, int Y) {
  // Only while the left button is held, outside line sizing and editing.
  if ((Shift & ssLeft) && !(FSheetStates & stHeaderSizing) && !EditorMode()) {
    const TGridCoord cell = MouseCoord(X, Y);
    FMouseMoveCol = cell.X;
    FMouseMoveRow = cell.Y;
    // Presses with Ctrl, Alt or a double click do not extend whole lines here.
    if (GridState() == gsNormal && !(FMouseDownShift & (ssCtrl | ssAlt | ssDouble))) {
      if (FMouseDownCol == 0 && FMouseDownRow >= FixedRows()) {
        // An empty cell rectangle means the header is not on screen, so the selection is left as
        // it is.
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
  // Undoes what a Ctrl press set up for a line drag.
  if (EditOptions() & eoCtlColRowDrag) {
    SetGridOption(goColMoving | goRowMoving, false);
    TStringGrid::SetDefaultDrawing(false);
  }
  // The status follows whatever selection the press and release made.
  if (Button == mbLeft) UpdateSelStatus();
}

void TZVDataSheet::ScrollTimerTick() {
  const bool dataPress = FMouseDownCol >= FixedCols() && FMouseDownRow >= FixedRows();
  // Drags begun on data cells or with Ctrl scroll by the grid's own step.
  if (dataPress || (FMouseDownShift & ssCtrl)) {
    DragScrollStep();
    return;
  }
  if (FMouseDownCol == 0 && FMouseDownRow >= FixedRows()) {
    const int last = TopRow() + VisibleRowCount() - 1;
    // Past the last visible row: one row further down, the selection extended, and the move row
    // advanced so the next tick goes one further, up to the last row.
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
    if (SelStatus() == ssRows) {
      // With rows selected a double-click toggles the pressed row's tag; with columns it opens the
      // name's editor; on a data cell the cell's editor.
      if (FMouseDownRow >= FixedRows() && FMouseDownRow < RowCount()) ToggleRowTags(FMouseDownRow, FMouseDownRow);
    } else if (SelStatus() == ssColumns || SelStatus() == ssAllColumns) {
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
  // Shortcuts apply only when enabled and with no editor open, which handles its own keys.
  if ((EditOptions() & eoKeybShortCuts) && !EditorMode()) {
    if (Key == VK_DELETE && keys == 0) {
      // Delete is taken even on a read-only sheet, where it does nothing.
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
          // Receives the pasted area, which is not used here.
          TGridRect r;
          PasteFromClipboard(r);
        }
      }
      Key = 0;
      return;
    }
  }
  // These keys are dropped with whole lines selected, so they do not reach the grid.
  if (keys == ssShift && ((Key == VK_UP && (SelStatus() == ssColumns || SelStatus() == ssAllColumns)) ||
                          (Key == VK_LEFT && SelStatus() == ssRows))) {
    Key = 0;
    return;
  }
  // Enter or F2 opens the editor on a cell selection of an editable sheet.
  if ((Key == VK_RETURN || Key == VK_F2) && keys == 0 && SelStatus() == ssCells && !FRead_Only) {
    OpenEditor();
    Key = 0;
    return;
  }
  TStringGrid::KeyDown(Key, Shift);
  // The grid may have moved the selection, so its status is worked out again.
  UpdateSelStatus();
}

void TZVDataSheet::KeyPress(QChar& Key) {
  // A printable character typed on cells opens the editor with that character; editing is switched
  // off again when no editor opened.
  if (Key.unicode() >= 32 && SelStatus() == ssCells && !FRead_Only) {
    SetGridOption(goEditing, true);
    ShowEditorChar(Key);
    if (!EditorMode()) SetGridOption(goEditing, false);
  }
  // The character is always consumed, so the grid does not act on it.
  Key = QChar();
}

bool TZVDataSheet::WantsShortcutKey(const QKeyEvent* e) const {
  if (TStringGrid::WantsShortcutKey(e)) return true;
  const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  // These checks follow the cases KeyDown and KeyPress act on, so the sheet claims the same keys.
  const bool editable = SelStatus() == ssCells && !FRead_Only;
  if (mods == Qt::NoModifier || mods == Qt::ShiftModifier) {
    if (editable && mods == Qt::NoModifier &&
        (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_F2))
      return true;
    if (editable && !e->text().isEmpty() && e->text()[0].isPrint()) return true;
  }
  if (EditOptions() & eoKeybShortCuts) {
    // Delete, Cut and Paste are claimed only on an editable sheet; Copy always.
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
  // The editor is black on white whatever the sheet's colour.
  pal.setColor(QPalette::Base, Qt::white);
  pal.setColor(QPalette::Text, Qt::black);
  ed->setPalette(pal);
  ed->setAutoFillBackground(true);
  return ed;
}

bool TZVDataSheet::CanEditShow() const {
  if (!(Options() & goEditing)) return false;
  const int c = Col(), r = Row();
  // In row 0 only data columns can be edited, for their names.
  if (r == 0) return IsDataCol(c);
  return c >= FixedCols() && r >= FixedRows() && IsDataPos(c, r);
}

void TZVDataSheet::OpenEditor() {
  SetGridOption(goEditing, true);
  ShowEditor();
  // goEditing stays on only while an editor is open.
  if (!EditorMode()) SetGridOption(goEditing, false);
}

void TZVDataSheet::CancelEdit() {
  EndEditor(false);
  SetGridOption(goEditing, false);
}

QString TZVDataSheet::GetEditText(int ACol, int ARow) {
  QString text = ARow == 0 ? GetColName(ACol) : GetValueText(ACol, ARow);
  if (OnGetEditText) OnGetEditText(this, ACol, ARow, text);
  // The start text is kept so that DoExitInPlaceEdit stores only a change.
  FEditStartText = text;
  FLastEditText = text;
  return text;
}

void TZVDataSheet::SetEditText(int, int, const QString& Value) { FLastEditText = Value; }

void TZVDataSheet::EditorClosed(int ACol, int ARow, const QString& Value) { DoExitInPlaceEdit(ACol, ARow, Value); }

QLineEdit* TZVDataSheet::GetInplaceEditor() {
  if (!InplaceEditor()) {
    // The sheet takes the focus before its editor is made.
    setFocus(Qt::OtherFocusReason);
    SetInplaceEditor(CreateEditor());
  }
  return InplaceEditor();
}

void TZVDataSheet::EditColName(int ACol) {
  if (!IsDataCol(ACol)) return;
  // An open editor is closed first.
  if (EditorMode()) HideEditor();
  // The name cell alone is selected, so the editor opens on it.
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
  // The handler may change the value or refuse it.
  if (OnExitInPlaceEdit) OnExitInPlaceEdit(this, ACol, ARow, editValue, accept);
  // Stored only when accepted, changed and inside the sheet's cells, with the undo step saved
  // before the change.
  if (accept && editValue != FEditStartText && GridCells().Contains(ACol, ARow)) {
    SaveUndo(ukEdit, TGridRect{ACol, ARow, ACol, ARow});
    if (ARow > 0) {
      SetCell(ACol, ARow, editValue);
      // A value that is not text widens its column to fit, with 10 pixels to spare; a hidden
      // column of width 0 stays hidden.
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
void SetupDataWindowSheet(TZVDataSheet* Sheet) {
  // A null sheet is ignored.
  if (!Sheet) return;
  // Ten data columns and twenty cases, besides the header column and row.
  Sheet->SetColCount(11);
  Sheet->SetRowCount(21);
  // goDrawFocusSelected is left out, so a focused selected cell gets the focus colour and dotted
  // frame.
  Sheet->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect | goColSizing |
                    goTabs | goThumbTracking);
  Sheet->SetColor(clWhite);
  Sheet->SetDefaultColWidth(70);
  Sheet->SetDefaultRowHeight(14);
  Sheet->SetTagBkgMode(tbmTaggedCols);
  Sheet->SetTaggedHeaderFontColor(16711765);
  Sheet->SetRowHeaderXOffset(2);
  // Ctrl+press on a header lets the user drag the line.
  Sheet->SetEditOptions(eoUntagHidden | eoCtlColRowDrag);
  Sheet->SetDefColNamePrefix(QStringLiteral("Var"));
  Sheet->SetDefDateTimeFormat(QStringLiteral("c"));
  Sheet->SetDefTimeFormat(QStringLiteral("tt"));
}
