// The sheet's copies apart from it: the buffers of the undo and the clip buffer, and the clipboard's
// copy, cut and paste of a selection.
#include <QChar>
#include <algorithm>
#include <new>

#include "components/SheetModel.h"

// ---- buffers ----

void TSheetModel::ClearBufferGrid(TBufferStringGrid* Grid) {
  if (Grid) Grid->Clear();
}

// Value cells go as their kind and value (their texts are made from the column's formats when
// shown), text cells, names and case headers as their texts, a name cell with its attributes.
// Row by row, as both the sheet and the buffer keep their cells.
void TSheetModel::CopyCellsToBuffer(TBufferStringGrid* Buffer, const TGridRect& Rect) {
  const int w = Rect.Right - Rect.Left + 1, h = Rect.Bottom - Rect.Top + 1;
  if (w < 1 || h < 1) return;
  Buffer->SetSize(w, h);
  for (int j = 0; j < h; ++j) {
    const int r = Rect.Top + j;
    for (int i = 0; i < w; ++i) {
      const int c = Rect.Left + i;
      if (!FCells.Contains(c, r)) continue;
      if (c == 0) {
        Buffer->SetPoolText(i, j, FCells.Texts(), FCells.TextSlot(c, r));
        continue;
      }
      if (r == 0) {
        Buffer->SetCells(i, j, FCells.Text(c, r));
        // A name cell always travels with its column's width, also one whose column never needed
        // formats (only text in it) and so has no attributes yet.
        const TColCell* cc = r == 0 && IsDataCol(c) ? ColCell(c) : nullptr;
        if (!cc) continue;
        auto* copy = new TColCell(*cc);
        copy->SavedWidth = FGrid.ColWidths(c);
        Buffer->SetObjects(i, j, copy);
        continue;
      }
      const TCellKind kind = FCells.Kind(c, r);
      if (kind == ckText)
        Buffer->SetPoolText(i, j, FCells.Texts(), FCells.TextSlot(c, r));
      else
        Buffer->SetValue(i, j, kind, FCells.Value(c, r));
    }
  }
}

void TSheetModel::CopyCellsFromBuffer(TBufferStringGrid* Buffer, const TGridRect& Rect) {
  const int w = Buffer->ColCount(), h = Buffer->RowCount();
  const TBulkChange bulk(*this, qint64(w) * h);
  std::vector<int> restored;  // columns whose formats came back with their names
  for (int j = 0; j < h; ++j) {
    const int r = Rect.Top + j;
    if (r < 0 || r >= RowCount()) continue;
    for (int i = 0; i < w; ++i) {
      const int c = Rect.Left + i;
      if (c < 0 || c >= ColCount()) continue;
      const TCellKind kind = Buffer->ValueKind(i, j);
      if (kind != ckText && IsDataPos(c, r) && FCells.StoreValue(c, r, kind, Buffer->Value(i, j))) {
        Invalidate(c, r);
        continue;
      }
      if (const auto* cc = dynamic_cast<const TColCell*>(Buffer->Objects(i, j)); cc && r == 0 && IsDataCol(c)) {
        TColCell* target = ColCell(c);
        target->Assign(cc);
        FGrid.SetColWidths(c, target->SavedWidth);
        if (target->SavedWidth == 0) target->SavedWidth = FGrid.DefaultColWidth();
        restored.push_back(c);
      } else if (r == 0) {
        FCells.SetObject(c, 0, nullptr);
      }
      // Texts go from pool to pool as bytes; names are strings.
      if (const uint32_t slot = r > 0 ? Buffer->TextSlot(i, j) : 0) {
        FCells.SetPoolText(c, r, Buffer->Texts(), slot);
        Invalidate(c, r);
      } else {
        SetCellText(c, r, Buffer->Cells(i, j));
      }
    }
  }
  // Every value in such a column shows under the formats that came back.
  if (!bulk.On())
    for (int c : restored) FGrid.InvalidateCol(c);
}

void TSheetModel::ClearClipBuffer() {
  if (FClipBuffer) ClearBufferGrid(FClipBuffer.get());
  FClipKind = cbNone;
}

void TSheetModel::RowsReordered() {
  if (FClipKind == cbColumns) ClearClipBuffer();
}

void TSheetModel::BufferSelection(TClipKind Kind) {
  if (Kind != cbNone && !FClipBuffer) FClipBuffer = std::make_unique<TBufferStringGrid>();
  if (FClipBuffer) FClipBuffer->Clear(Kind != cbNone);
  if (Kind != cbNone) {
    try {
      CopyCellsToBuffer(FClipBuffer.get(), FGrid.Selection());
    } catch (const std::bad_alloc&) {
      ClearClipBuffer();
      return;
    }
  }
  FClipKind = Kind;
}

// ---- clipboard ----

TPasteResult TSheetModel::PasteStrings(const QStringList& List, TGridRect& Rect, bool WithUndo) {
  if (!NormalizeRect(Rect, 0)) return prBadRange;
  if (List.isEmpty()) return prNoData;
  const int a = CountFields(List[0], QLatin1Char('\t'));
  const qsizetype c = List.size();
  const bool one = c == 1 && a == 1;
  if (one) {
    if (Rect.Top == 0) Rect.Top = 1;
    if (Rect.Left == 0) Rect.Left = 1;
    if (Rect.Bottom < Rect.Top || Rect.Right < Rect.Left) return 0;
  } else {
    if (Rect.Left == Rect.Right && Rect.Top == Rect.Bottom) {
      if (ColCount() - Rect.Left < a || RowCount() - Rect.Top < c) return prNoRoomInSheet;
    } else if (Rect.Right - Rect.Left + 1 < a || Rect.Bottom - Rect.Top + 1 < c) {
      return prNoRoomInSelection;
    }
    Rect.Right = Rect.Left + a - 1;
    Rect.Bottom = static_cast<int>(Rect.Top + c - 1);
  }
  const size_t cells = size_t(Rect.Right - Rect.Left + 1) * size_t(Rect.Bottom - Rect.Top + 1);
  size_t chars = 0;
  if (one)
    chars = size_t(List[0].size()) * cells;
  else
    for (const QString& line : List) chars += size_t(line.size());
  const TSheetMark before = Mark();
  std::unique_ptr<TUndoItem> lastUndo;
  // The paste takes its memory before it changes a cell: the copy of the cells it replaces, the
  // pool's room for its texts and for putting back the ones it replaces. Short of it, the sheet
  // and its undo stay as they were.
  if (WithUndo) {
    lastUndo = std::move(FUndoItem);
    SaveUndo(ukPaste, Rect);
    if (GetUndoKind() != ukPaste) {
      FUndoItem = std::move(lastUndo);
      FCells.SetChanges(before.Changes);
      throw std::bad_alloc();
    }
  }
  try {
    FCells.ReserveDrops(cells);
    FCells.ReserveTexts(cells, chars + (WithUndo ? FUndoItem->Buffer->Texts().UsedBytes() : 0));
  } catch (const std::bad_alloc&) {
    FCells.ReleaseTextRoom();
    if (WithUndo) FUndoItem = std::move(lastUndo);
    // The undo put back as it was: nothing changed.
    FCells.SetChanges(before.Changes);
    throw;
  }
  TPasteResult res = 0;
  try {
    const TBulkChange bulk(*this, qint64(cells));
    if (one) {
      for (int r = Rect.Top; r <= Rect.Bottom; ++r)
        for (int col = Rect.Left; col <= Rect.Right; ++col) SetCell(col, r, List[0]);
    } else {
      res = WriteTabLines(List, 0, Rect, a);
    }
  } catch (const std::bad_alloc&) {
    // Short of a small piece of memory all the same: the paste is taken back whole, in the room
    // reserved for that, or, failing that too, left whole to its undo.
    if (WithUndo) {
      try {
        CopyCellsFromBuffer(FUndoItem->Buffer.get(), FUndoItem->Rect);
        FUndoItem = std::move(lastUndo);
        FCells.SetChanges(before.Changes);
        Saved = before.Saved;
      } catch (const std::bad_alloc&) {
      }
    }
    FCells.ReleaseTextRoom();
    throw;
  }
  FCells.ReleaseTextRoom();
  if (Rect.Left == 0) CountTaggedRows();
  return res;
}

QString TSheetModel::CopySelection() {
  UpdateSelStatus();
  const TRangeTextOptions h = (FEditOptions & eoCopyHidden) ? rtoIncludeHidden : 0;
  QString text;
  TGridRect r = FGrid.Selection();
  TClipKind kind = cbNone;
  switch (FSelStatus) {
    case ssCells: text = RangeToText(r, h); break;
    case ssRows:
      r.Left = 1;  // the tag marks are not copied as text
      text = RangeToText(r, h);
      kind = cbRows;
      break;
    default:
      text = RangeToText(r, h | rtoTagMarks);
      kind = cbColumns;
      break;
  }
  BufferSelection(kind);
  return text;
}

QString TSheetModel::RangeToText(TGridRect Rect, TRangeTextOptions Options) {
  QString text;
  if (!NormalizeRect(Rect, 0)) return text;
  QStringList piece;
  const qint64 cells = qint64(Rect.Right - Rect.Left + 1) * (Rect.Bottom - Rect.Top + 1);
  ForRowPieces(Rect, [&](int Top, int Bottom) {
    piece.clear();
    RangeLines(piece, TGridRect{Rect.Left, Top, Rect.Right, Bottom}, Options, cells);
    for (const QString& line : piece) {
      text += line;
      text += QLatin1String("\r\n");
    }
    return true;
  });
  return text;
}

int TSheetModel::GatherVisibleLines(bool Rows, int From, int To, std::vector<int>& Order) {
  const auto hidden = [&](int k) { return Rows ? IsRowHidden(k) : IsColHidden(k); };
  Order.clear();
  for (int k = From; k <= To; ++k)
    if (!hidden(k)) Order.push_back(k);
  const int visible = static_cast<int>(Order.size());
  if (visible == 0 || Order.back() == From + visible - 1) {  // already together
    Order.clear();
    return visible;
  }
  for (int k = From; k <= To; ++k)
    if (hidden(k)) Order.push_back(k);
  if (Rows) {
    FGrid.PermuteRowBlock(From, Order);
    RowsReordered();
  } else {
    FGrid.PermuteColBlock(From, Order);
    if (FClipKind == cbRows) ClearClipBuffer();
  }
  Saved = false;
  return visible;
}

QString TSheetModel::CutSelection() {
  UpdateSelStatus();
  // Without eoCopyHidden hidden lines are not copied, so they must not be cut either: only the
  // visible lines go (gathered first, so that one deletion and one undo step cover them).
  // The undo of the deletion also takes the gathering back, so the lines return in their order.
  const bool all = FEditOptions & eoCopyHidden;
  const TGridRect sel = FGrid.Selection();
  std::vector<int> order;
  QString text;
  switch (FSelStatus) {
    case ssCells:
      text = CopySelection();
      ClearRect(sel, !all);
      break;
    case ssRows: {
      const int n = all ? sel.Bottom - sel.Top + 1 : GatherVisibleLines(true, sel.Top, sel.Bottom, order);
      if (n > 0) FGrid.SetSelection(TGridRect{sel.Left, sel.Top, sel.Right, sel.Top + n - 1});
      text = CopySelection();
      const int before = RowCount();
      if (n > 0) DeleteRows(sel.Top, sel.Top + n - 1);
      if (!order.empty() && FUndoItem && FUndoItem->Kind == ukDeleteRows) {
        FUndoItem->RowOrder = std::move(order);
        FUndoItem->OrderLineCount = before;
      }
      break;
    }
    default: {
      const int n = all ? sel.Right - sel.Left + 1 : GatherVisibleLines(false, sel.Left, sel.Right, order);
      if (n > 0) FGrid.SetSelection(TGridRect{sel.Left, sel.Top, sel.Left + n - 1, sel.Bottom});
      text = CopySelection();
      const int before = ColCount();
      if (n > 0) DeleteCols(sel.Left, sel.Left + n - 1);
      if (!order.empty() && FUndoItem && FUndoItem->Kind == ukDeleteCols) {
        FUndoItem->ColOrder = std::move(order);
        FUndoItem->OrderLineCount = before;
      }
      break;
    }
  }
  return text;
}

// Every field is stored through SanitizeCellText, which keeps what the code page can hold.
TPasteResult TSheetModel::PasteSelection(const QStringList& Lines, TGridRect& Rect) {
  Rect = FGrid.Selection();
  if (Rect.Left == 0) Rect.Left = 1;  // the tag column is never pasted into
  const int before = FTaggedColCount;
  const TPasteResult res = PasteStrings(Lines, Rect, true);
  if (Rect.Top == 0 && FTaggedColCount != before) DoColRowTagsChanged(before, FTaggedRowCount, false);
  return res;
}

void TSheetModel::ClearRect(const TGridRect& Rect, bool VisibleOnly) {
  TGridRect r = Rect;
  if (r.Top == 0) r.Top = 1;  // names and tag marks are never cleared
  if (r.Left == 0) r.Left = 1;
  if (r.Bottom < r.Top || r.Right < r.Left) return;
  SaveUndo(ukClear, r);
  const TBulkChange bulk(*this, qint64(r.Bottom - r.Top + 1) * (r.Right - r.Left + 1));
  for (int row = r.Top; row <= r.Bottom; ++row) {
    if (VisibleOnly && IsRowHidden(row)) continue;
    for (int c = r.Left; c <= r.Right; ++c)
      if (!VisibleOnly || !IsColHidden(c)) SetCell(c, row, QString());
  }
}

void TSheetModel::ClearSelection() {
  ClearRect(FGrid.Selection(), false);
}
