// The data window's commands that change or rearrange the sheet: clipboard, undo, structure,
// tags, system set, hiding, panes, widths, names, alignment, digits, font, colour and symbol
// codes, Plot In, Select in Plot and handing cases to the wizard. The grid does the work; these
// handlers pick the grid operation and tell a linked graphs window what no grid event covers.
#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolButton>
#include <QWheelEvent>

#include "datawindow/NumFormatRules.h"
#include "datawindow/VXMain.h"
#include "graphs/VXGraphs.h"
#include "matrix/VxMWiz.h"
#include "platform/ColorPickerButton.h"
#include "platform/ToolImages.h"
#include "platform/UiServices.h"
#include "platform/WaitCursor.h"

// Clipboard, tag and wizard commands return early unless this holds: the data window is the
// application's active window, or FInputInDataWindow is set.
bool TVX_Main::IsActiveDataWindow() const {
  return QApplication::activeWindow() == this || FInputInDataWindow;
}

// Both ends are inclusive column indexes, as callers pass a selection's Left and Right. The graphs
// window hears nothing while it is unlinked or not created.
void TVX_Main::GraphsColumnsChanged(int FirstCol, int LastCol) {
  if (FGraphsLinked && VX_Graphs) VX_Graphs->ColumnsChanged(FirstCol, LastCol);
}

// ---- clipboard and undo ----

void TVX_Main::Copy1Click(QObject*) {
  if (!IsActiveDataWindow()) return;
  TWaitCursor wait;
  ZVDataSheet1->CopyToClipboard();
}

void TVX_Main::Cut1Click(QObject*) {
  if (!IsActiveDataWindow()) return;
  TWaitCursor wait;
  TZVDataSheet* g = ZVDataSheet1;
  // Selection, status and editor mode are read before CutToClipboard, so the test below sees the
  // state the cut acted on, not the state it leaves.
  const TGridRect sel = g->Selection();
  const TSelStatus status = g->SelStatus();
  const bool editing = g->EditorMode();
  g->CutToClipboard();
  // Only a cut of a cell block made outside an open editor reports its columns; row or column
  // selections report nothing here.
  if (FGraphsLinked && status == ssCells && !editing) GraphsColumnsChanged(sel.Left, sel.Right);
}

void TVX_Main::PasteBlock1Click(QObject*) {
  if (!IsActiveDataWindow()) return;
  TZVDataSheet* g = ZVDataSheet1;
  const TSelStatus status = g->SelStatus();
  TGridRect rect = g->Selection();
  // Under an open editor the paste result is not examined: no messages, no selection reset and no
  // graphs update.
  if (g->EditorMode()) {
    g->PasteFromClipboard(rect);
    return;
  }
  // TPasteResult is a set of bit flags; each test below masks one or more of them, so several can
  // hold at once.
  TPasteResult r = 0;
  {
    TWaitCursor wait;
    r = g->PasteFromClipboard(rect);
  }
  // Missing data or a bad range ends the command silently, before any message box.
  if (r & (prNoData | prBadRange)) return;
  // Each message beeps and opens just inside the window's top-left corner, at x + 4, y + 10.
  auto box = [this](const QString& Text, TMsgDlgType Type) {
    UiServices().Beep();
    UiServices().MessageDlgPos(Text, Type, mbOKOnly, 0, x() + 4, y() + 10);
  };
  // The two room failures end the command before the selection reset and the graphs update, so
  // nothing is reported as changed.
  if (r & prNoRoomInSheet) {
    box(QStringLiteral("Cannot paste. There is not enough room to paste all Clipboard data within current "
                       "datasheet boundaries."),
        mtInformation);
    return;
  }
  if (r & prNoRoomInSelection) {
    box(QStringLiteral("Cannot Paste. There is not enough room to paste all Clipboard data within the current "
                       "selection."),
        mtInformation);
    return;
  }
  // The two warnings are not exclusive: a result with both prExcessFields and prMissingFields
  // shows two boxes in turn, and the paste then goes on as done.
  if (r & prExcessFields)
    box(QStringLiteral("Some data lines contained more values than expected.\n\rExcess values were discarded."),
        mtWarning);
  if (r & prMissingFields)
    box(QStringLiteral("Some data lines contained less values than expected.\n\r"
                       "Corresponding values in the paste range were not changed."),
        mtWarning);
  g->SetSelection(rect);
  if (FGraphsLinked && VX_Graphs) {
    TWaitCursor wait;
    // For a column selection each pasted variable is renamed in the graphs window first, then the
    // whole range is reported as changed.
    if (status == ssColumns)
      for (int c = rect.Left; c <= rect.Right; ++c) VX_Graphs->RenameVariable(c, false);
    VX_Graphs->ColumnsChanged(rect.Left, rect.Right);
  }
}

void TVX_Main::Clear1Click(QObject*) {
  if (!IsActiveDataWindow()) return;
  TWaitCursor wait;
  ZVDataSheet1->ClearSelection();
  // The graphs window is told only when no editor is open after the clear.
  if (!ZVDataSheet1->EditorMode()) {
    const TGridRect sel = ZVDataSheet1->Selection();
    GraphsColumnsChanged(sel.Left, sel.Right);
  }
}

// Unlike the clipboard commands, undo is not gated by IsActiveDataWindow. It reports the columns
// of the selection left after the undo.
void TVX_Main::Undo1Click(QObject*) {
  TWaitCursor wait;
  ZVDataSheet1->Undo();
  if (!ZVDataSheet1->EditorMode()) {
    const TGridRect sel = ZVDataSheet1->Selection();
    GraphsColumnsChanged(sel.Left, sel.Right);
  }
}

void TVX_Main::PasteInsert1Click(QObject*) {
  TWaitCursor wait;
  const TGridRect sel = ZVDataSheet1->Selection();
  // The clipboard's kind picks the insert: rows go in at the selection's top row, columns at its
  // left column; any other kind does nothing.
  if (ZVDataSheet1->ClipKind() == cbRows)
    ZVDataSheet1->PasteInsertRows(sel.Top);
  else if (ZVDataSheet1->ClipKind() == cbColumns)
    ZVDataSheet1->PasteInsertCols(sel.Left);
}

void TVX_Main::SelectAllCols1Click(QObject*) {
  // Columns from 1 to the last, rows from 0 to the last, so header row 0 is part of the selection;
  // the row variant mirrors this with column 0.
  ZVDataSheet1->SetSelection(TGridRect{1, 0, ZVDataSheet1->ColCount() - 1, ZVDataSheet1->RowCount() - 1});
}

void TVX_Main::SelectAllRows1Click(QObject*) {
  ZVDataSheet1->SetSelection(TGridRect{0, 1, ZVDataSheet1->ColCount() - 1, ZVDataSheet1->RowCount() - 1});
}

// ---- structure ----

void TVX_Main::AddRows1Click(QObject*) {
  const TGridRect sel = ZVDataSheet1->Selection();
  // As many rows are added as the selection spans: rows 3 to 5 selected adds 3. The column
  // commands below count Left to Right the same way.
  ZVDataSheet1->AddRows(sel.Bottom - sel.Top + 1);
}

void TVX_Main::InsertRows1Click(QObject*) {
  TWaitCursor wait;
  const TGridRect sel = ZVDataSheet1->Selection();
  ZVDataSheet1->InsertRows(sel.Bottom - sel.Top + 1, sel.Top, true);
}

void TVX_Main::DeleteRows1Click(QObject*) {
  TWaitCursor wait;
  const TGridRect sel = ZVDataSheet1->Selection();
  ZVDataSheet1->DeleteRows(sel.Top, sel.Bottom);
}

void TVX_Main::AddColumns1Click(QObject*) {
  const TGridRect sel = ZVDataSheet1->Selection();
  ZVDataSheet1->AddCols(sel.Right - sel.Left + 1);
}

void TVX_Main::InsertColumns1Click(QObject*) {
  TWaitCursor wait;
  const TGridRect sel = ZVDataSheet1->Selection();
  ZVDataSheet1->InsertCols(sel.Right - sel.Left + 1, sel.Left, true);
}

void TVX_Main::DeleteColumns1Click(QObject*) {
  TWaitCursor wait;
  const TGridRect sel = ZVDataSheet1->Selection();
  ZVDataSheet1->DeleteCols(sel.Left, sel.Right);
}

// ---- hiding, panes, widths, names ----

void TVX_Main::HideOrShow(bool Hide) {
  const TGridRect sel = ZVDataSheet1->Selection();
  // A plain cell selection hides or shows nothing.
  switch (ZVDataSheet1->SelStatus()) {
    case ssRows:
      ZVDataSheet1->HideRows(sel.Top, sel.Bottom, Hide);
      break;
    case ssColumns:
    case ssAllColumns:
      ZVDataSheet1->HideCols(sel.Left, sel.Right, Hide);
      break;
    case ssCells:
      break;
  }
}

void TVX_Main::PMHide1Click(QObject*) { HideOrShow(true); }

void TVX_Main::PMUnhide1Click(QObject*) { HideOrShow(false); }

void TVX_Main::ShowAll1Click(QObject*) {
  // Starts at 1 in both directions, leaving header row and column 0 untouched.
  ZVDataSheet1->HideRows(1, ZVDataSheet1->RowCount() - 1, false);
  ZVDataSheet1->HideCols(1, ZVDataSheet1->ColCount() - 1, false);
}

void TVX_Main::LockPanes1Click(QObject*) {
  // More than one fixed row or column is taken as locked panes, so the command toggles between
  // unlock and lock.
  if (ZVDataSheet1->FixedCols() > 1 || ZVDataSheet1->FixedRows() > 1)
    ZVDataSheet1->UnlockPanes();
  else
    ZVDataSheet1->LockPanes();
}

void TVX_Main::AdjustColWidths1Click(QObject*) {
  TWaitCursor wait;
  ZVDataSheet1->AutoSizeSelectedCols();
}

void TVX_Main::ResetDefaultColumnWidths1Click(QObject*) {
  const TGridRect sel = ZVDataSheet1->Selection();
  for (int c = sel.Left; c <= sel.Right; ++c) ZVDataSheet1->SetColWidths(c, ZVDataSheet1->DefaultColWidth());
}

void TVX_Main::RenameCol1Click(QObject*) { ZVDataSheet1->EditColName(ZVDataSheet1->Selection().Left); }

void TVX_Main::Font1Click(QObject* Sender) {
  QFont font = ZVDataSheet1->font();
  TColor color = FromQColor(ZVDataSheet1->palette().color(QPalette::Text));
  // The callback receives each font and colour the dialog applies while open; a true result
  // applies the final choice as well.
  if (UiServices().FontDialogApply(font, color, [this, Sender](const QFont& F, TColor C) {
        VXFontDialogApply(Sender, F, C);
      }))
    VXFontDialogApply(Sender, font, color);
}

void TVX_Main::VXFontDialogApply(QObject*, const QFont& Font, TColor Color) {
  ZVDataSheet1->setFont(Font);
  QPalette pal = ZVDataSheet1->palette();
  pal.setColor(QPalette::Text, ToQColor(Color));
  ZVDataSheet1->setPalette(pal);
}

// ---- tags and system set ----

void TVX_Main::TagUntagCases(QObject* Sender) {
  if (!IsActiveDataWindow()) return;
  TZVDataSheet* g = ZVDataSheet1;
  const TGridRect sel = g->Selection();
  // The "all" commands run over rows 1 to last, skipping header row 0.
  const int last = g->RowCount() - 1;
  // The sender tells which menu item, pop-up item or toolbar button fired; an unmatched sender
  // changes nothing.
  if (Sender == TagCase1 || Sender == PMTagCase || Sender == WSTButtonTag)
    g->TagRows(sel.Top, sel.Bottom, true);
  else if (Sender == UntagCase1 || Sender == PMUntagCase || Sender == WSTButtonUntag)
    g->TagRows(sel.Top, sel.Bottom, false);
  else if (Sender == ToggleSelCases1)
    g->ToggleRowTags(sel.Top, sel.Bottom);
  else if (Sender == TagAllCases1)
    g->TagRows(1, last, true);
  else if (Sender == UntagAllCases1)
    g->TagRows(1, last, false);
  else if (Sender == ToggleAllCases1)
    g->ToggleRowTags(1, last);
}

void TVX_Main::WSTButtonsTagUntagClick(QObject* Sender) {
  // The toolbar tag buttons act only when whole rows are selected.
  if (ZVDataSheet1->SelStatus() == ssRows) TagUntagCases(Sender);
}

void TVX_Main::TagUntagCols(QObject* Sender) {
  if (!IsActiveDataWindow()) return;
  TZVDataSheet* g = ZVDataSheet1;
  const TGridRect sel = g->Selection();
  if (Sender == TagVar1 || Sender == PMTagVar) {
    g->TagCols(sel.Left, sel.Right, true);
  } else if (Sender == UntagVar1 || Sender == PMUntagVar) {
    g->TagCols(sel.Left, sel.Right, false);
  } else if (Sender == MakeSystemSet1) {
    // One flag per column, set only across the selection clamped to 0 .. ColCount - 1: with 6
    // columns and columns 2 to 4 selected, flags 2, 3 and 4 are true.
    std::vector<bool> flags(size_t(g->ColCount()), false);
    for (int c = std::max(sel.Left, 0); c <= sel.Right && c < g->ColCount(); ++c) flags[size_t(c)] = true;
    g->SetColTags(flags, 1, 0);
  }
}

// ---- formats ----

void TVX_Main::WSTButtonJustClick(QObject* Sender) {
  // A sender that matches no alignment button sets caAuto.
  TCCHAlignment a = caAuto;
  if (Sender == WSTButtonLeftJust)
    a = caLeftJustify;
  else if (Sender == WSTButtonRightJust)
    a = caRightJustify;
  else if (Sender == WSTButtonCentered)
    a = caCenter;
  const TGridRect sel = ZVDataSheet1->Selection();
  for (int c = sel.Left; c <= sel.Right; ++c) ZVDataSheet1->SetColHAlignment(c, a);
}

void TVX_Main::WSTButtonIncDecDigitsClick(QObject* Sender) {
  const bool inc = Sender == WSTButtonIncDigits;
  const TGridRect sel = ZVDataSheet1->Selection();
  for (int c = sel.Left; c <= sel.Right; ++c) {
    TNumFormat nf = ZVDataSheet1->GetColNumberFormat(c);
    // Only formats that StepNumFormatDigits reports as changed are written back.
    if (StepNumFormatDigits(nf, inc)) ZVDataSheet1->SetColNumberFormat(c, nf);
  }
}

// ---- colour and symbol codes ----

void TVX_Main::FillCodes(const QString& Text) {
  TZVDataSheet* g = ZVDataSheet1;
  TGridRect r = g->Selection();
  // Header row and column 0 are clipped out, so codes never overwrite names: a whole column 3 (Top
  // 0) fills rows 1 to Bottom. Undo is saved for the clipped block before any cell changes.
  if (r.Top == 0) r.Top = 1;
  if (r.Left == 0) r.Left = 1;
  g->SaveUndo(ukEdit, r);
  for (int c = r.Left; c <= r.Right; ++c)
    for (int row = r.Top; row <= r.Bottom; ++row) g->SetCell(c, row, Text);
  GraphsColumnsChanged(r.Left, r.Right);
}

void TVX_Main::WSColorPickerBtnColorCodesClick(QObject*) {
  const TColor value = ColorToRGB(WSColorPickerBtnColorCodes->Color());
  // Six upper-case hex digits, zero padded: 0xFF8000 gives "$FF8000", the form CellColorCode reads
  // back for the swatch.
  FillCodes(QLatin1Char('$') + QStringLiteral("%1").arg(uint32_t(value), 6, 16, QLatin1Char('0')).toUpper());
}

void TVX_Main::MenuSymbClick(QObject* Sender) {
  // The action's data holds the shape number that becomes the button's current symbol.
  if (auto* a = qobject_cast<QAction*>(Sender)) SetSymbolButtonImage(a->data().toInt());
}

void TVX_Main::SetSymbolButtonImage(int Shape) {
  WSTButtonSymbCodes->setData(Shape);
  // The shape is stored even when out of range; the icon changes only for a shape inside the
  // symbol image list.
  if (Shape >= 0 && Shape < int(WSImageListSymbols.size()))
    WSTButtonSymbCodes->setIcon(ToolImageFromPixmap(QPixmap::fromImage(WSImageListSymbols[size_t(Shape)])));
}

void TVX_Main::WSTButtonSymbCodesClick(QObject*) {
  // The stored shape becomes the code text: shape 7 fills "#7".
  FillCodes(QLatin1Char('#') + QString::number(WSTButtonSymbCodes->data().toInt()));
}

// ---- graphs and wizard ----

void TVX_Main::PMPlotInApexClick(QObject* Sender) {
  if (!VX_Graphs) return;
  QComboBox* box = nullptr;
  // Menu, pop-up and toolbar senders map onto the four apex boxes; any other sender leaves box
  // null and ends the command.
  if (Sender == A1 || Sender == PMA1 || Sender == tbA1)
    box = VX_Graphs->GCBoxA;
  else if (Sender == B1 || Sender == PMB1 || Sender == tbB1)
    box = VX_Graphs->GCBoxB;
  else if (Sender == C1 || Sender == PMC1 || Sender == tbC1)
    box = VX_Graphs->GCBoxC;
  else if (Sender == D1 || Sender == PMD1 || Sender == tbD1)
    box = VX_Graphs->GCBoxD;
  if (!box) return;
  const int col = ZVDataSheet1->Selection().Left;
  // The box index is used as the sheet column, so a column outside the box's item range is
  // ignored.
  if (col < 0 || col >= box->count()) return;
  {
    // Signals are blocked while the index is set; the change reaches the graphs window through the
    // direct GCBoxChange call below.
    const QSignalBlocker block(box);
    box->setCurrentIndex(col);
  }
  VX_Graphs->GCBoxChange(box);
}

void TVX_Main::PMSelectinPlot1Click(QObject*) {
  if (FGraphsLinked && VX_Graphs) VX_Graphs->SelectCase(ZVDataSheet1->Selection().Top);
}

void TVX_Main::SendToMWizard1Click(QObject*) {
  if (!IsActiveDataWindow() || !VX_MWiz) return;
  VX_MWiz->AddCases(ZVDataSheet1->Selection());
}

void TVX_Main::ZVDataSheet1MouseWheelDown(QObject*, TShiftState, const QPoint&, bool& Handled) {
  // Each step moves the top row by one, capped at MaxTopRow going down and at the first non-fixed
  // row going up.
  ZVDataSheet1->SetTopRow(std::min(ZVDataSheet1->TopRow() + 1, ZVDataSheet1->MaxTopRow()));
  Handled = true;
}

void TVX_Main::ZVDataSheet1MouseWheelUp(QObject*, TShiftState, const QPoint&, bool& Handled) {
  ZVDataSheet1->SetTopRow(std::max(ZVDataSheet1->TopRow() - 1, ZVDataSheet1->FixedRows()));
  Handled = true;
}

bool TVX_Main::ZVDataSheet1MouseDown(QObject*, Qt::MouseButton Button, Qt::MouseButtons Buttons,
                                     Qt::KeyboardModifiers Shift) {
  // Only a plain right press while the wizard shows its Input Matrix page starts a drag.
  return FMAWOpen && VX_MWiz && Button == Qt::RightButton && Buttons == Qt::RightButton &&
         Shift == Qt::NoModifier && VX_MWiz->ActivePageIndex() == 1;
}

bool TVX_Main::SheetMouseFilter(QEvent* Event) {
  switch (Event->type()) {
    case QEvent::Wheel: {
      auto* e = static_cast<QWheelEvent*>(Event);
      const int dy = e->angleDelta().y();
      // A purely horizontal wheel is passed on to the sheet.
      if (dy == 0) return false;
      // One row per notch; finer wheels add up to a notch first.
      if ((FWheelRest < 0) != (dy < 0)) FWheelRest = 0;
      FWheelRest += dy;
      bool handled = true;
      // Negative deltas scroll down. Three events of 40 add up to 120 and give one step up with 0
      // left over; a change of direction first discards the remainder.
      while (FWheelRest <= -120 || FWheelRest >= 120) {
        if (FWheelRest < 0) {
          ZVDataSheet1MouseWheelDown(ZVDataSheet1, 0, e->position().toPoint(), handled);
          FWheelRest += 120;
        } else {
          ZVDataSheet1MouseWheelUp(ZVDataSheet1, 0, e->position().toPoint(), handled);
          FWheelRest -= 120;
        }
      }
      // True even when no whole notch was reached, so partial wheel movement is swallowed rather
      // than passed on.
      return handled;
    }
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(Event);
      // (-1, -1) means no drag is pending; otherwise the press point is kept as the drag origin.
      FDragStart = ZVDataSheet1MouseDown(ZVDataSheet1, e->button(), e->buttons(), e->modifiers())
                       ? e->position().toPoint()
                       : QPoint(-1, -1);
      return false;
    }
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(Event);
      if (FDragStart.x() < 0 || !(e->buttons() & Qt::RightButton)) return false;
      // The move must pass the platform's start-drag distance before a drag begins.
      if ((e->position().toPoint() - FDragStart).manhattanLength() < QApplication::startDragDistance()) return false;
      // State is cleared before exec, which blocks until the drop, so a deferred pop-up is
      // abandoned once a drag starts.
      FDragStart = QPoint(-1, -1);
      FPopupDeferred = false;
      auto* drag = new QDrag(ZVDataSheet1);
      auto* mime = new QMimeData;
      // The payload is empty; only the format identifies the drag.
      mime->setData(QStringLiteral("application/x-dezavu-cases"), QByteArray());
      drag->setMimeData(mime);
      drag->exec(Qt::CopyAction);
      return true;
    }
    case QEvent::ContextMenu:
      // Platforms that raise the pop-up on the press would take the mouse from the drag: while
      // a drag may start, the pop-up waits for the release.
      if (FDragStart.x() < 0) return false;
      FPopupDeferred = true;
      return true;
    case QEvent::MouseButtonRelease: {
      // The pop-up shows only if it was deferred and no drag started from this press. The release
      // still returns false, so the sheet sees it too.
      const bool popup = FPopupDeferred && FDragStart.x() >= 0;
      FDragStart = QPoint(-1, -1);
      FPopupDeferred = false;
      if (popup) WSPopupMenu1->popup(static_cast<QMouseEvent*>(Event)->globalPosition().toPoint());
      return false;
    }
    default:
      return false;
  }
}
