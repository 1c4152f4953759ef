// The link between the data window and the graphs window: the link flag and the notices that push
// every change of the sheet to a linked graphs window, which never polls the sheet.
#include "datawindow/VXMain.h"

#include "graphs/VXGraphs.h"

void TVX_Main::ConnectSheetEvents() {
  CreateImageLists();
  TZVDataSheet* g = ZVDataSheet1;
  g->OnDrawCell = [this](QObject* S, int ACol, int ARow, const TRect& R, TGridDrawState State) {
    ZVDataSheet1DrawCell(S, ACol, ARow, R, State);
  };
  g->OnColRowTagsChanged = [this](QObject* S, int OldCols, int OldRows, bool SizeChanged) {
    ZVDataSheet1ColRowTagsChanged(S, OldCols, OldRows, SizeChanged);
  };
  g->OnSheetSizeChanged = [this](QObject* S, int OldCols, int OldRows, TSizeChangeType Type) {
    ZVDataSheet1SheetSizeChanged(S, OldCols, OldRows, Type);
  };
  g->OnColumnMoved = [this](QObject* S, int From, int To) { ZVDataSheet1ColumnMoved(S, From, To); };
  g->OnRowMoved = [this](QObject* S, int From, int To) { ZVDataSheet1RowMoved(S, From, To); };
  g->OnEditTextChanged = [this](QObject* S, int ACol, int ARow, const QString& OldValue, const QString& NewValue) {
    ZVDataSheet1EditTextChanged(S, ACol, ARow, OldValue, NewValue);
  };
  SetGraphsLinked(false);
}

void TVX_Main::SetGraphsLinked(bool Value) {
  const bool changed = FGraphsLinked != Value;
  FGraphsLinked = Value;
  UpdateRowHeaderOffset();
  // The markers come and go with the link: without this, those of an unlinked window would stay
  // on screen until the headers happen to be painted again.
  if (changed) {
    ZVDataSheet1->RepaintRow(0);
    ZVDataSheet1->RepaintCol(0);
  }
}

void TVX_Main::UpdateRowHeaderOffset() {
  ZVDataSheet1->SetRowHeaderXOffset(FGraphsLinked && FRowMarkers ? 9 : 2);
  ZVDataSheet1->viewport()->update();
}

// ---- the grid's change events ----

void TVX_Main::ZVDataSheet1SheetSizeChanged(QObject*, int, int, TSizeChangeType ChangeType) {
  if (!FGraphsLinked || !VX_Graphs) return;
  TVX_Graphs* graphs = VX_Graphs;
  switch (ChangeType) {
    case sctNewSheet:
      graphs->Disconnect(true);
      graphs->FitToWindow1Click(this);
      graphs->ResetLocation1Click(this);
      graphs->Engine().SetCoordScaling(false);
      graphs->Engine().SetPlotNegPoints(false);
      break;
    case sctColsAdded:
    case sctColsInserted:
    case sctColsDeleted:
      graphs->RebuildVariableLists(false);
      break;
    case sctRowsAdded:
    case sctRowsInserted:
    case sctRowsDeleted:
      graphs->AllocRows(ZVDataSheet1->RowCount(), true);
      break;
  }
}

void TVX_Main::ZVDataSheet1ColRowTagsChanged(QObject*, int OldTaggedColCount, int OldTaggedRowCount,
                                             bool SheetSizeChanged) {
  if (!FGraphsLinked || !VX_Graphs || SheetSizeChanged) return;
  TVX_Graphs* graphs = VX_Graphs;
  if (ZVDataSheet1->TaggedRowCount() != OldTaggedRowCount) {
    graphs->UpdateTaggedFlags();
    graphs->RepaintPlot();
  }
  // The inset lists the system-set variables that are not plotted.
  if (ZVDataSheet1->TaggedColCount() != OldTaggedColCount && graphs->Engine().Settings().FVarInset) graphs->RepaintPlot();
}

void TVX_Main::ZVDataSheet1ColumnMoved(QObject*, int, int) {
  if (FGraphsLinked && VX_Graphs) VX_Graphs->RebuildVariableLists(false);
}

void TVX_Main::ZVDataSheet1RowMoved(QObject*, int, int) {
  if (!FGraphsLinked || !VX_Graphs) return;
  VX_Graphs->UpdateTaggedFlags();
  VX_Graphs->ReloadAll();
}

void TVX_Main::ZVDataSheet1EditTextChanged(QObject*, int ACol, int ARow, const QString&, const QString&) {
  if (!FGraphsLinked || !VX_Graphs) return;
  if (ARow == 0)
    VX_Graphs->RenameVariable(ACol, true);
  else
    VX_Graphs->ColumnsChanged(ACol, ACol);
}
