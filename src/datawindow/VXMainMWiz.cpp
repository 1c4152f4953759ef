/*
 * Builds the set of callbacks that lets the Matrix Analysis Wizard reach the data window, the
 * TextPad and the graphs window, and opens or brings forward the wizard. Each TextPad and graphs
 * callback looks up its global window when it is called. A missing window therefore makes the
 * callback do nothing or return false, instead of failing.
 */
#include "datawindow/VXMainMWiz.h"

#include "datawindow/VXMain.h"
#include "datawindow/VXTxt.h"
#include "graphs/VXGraphs.h"

// The links capture Main by pointer and use it at call time, so Main has to remain valid for as
// long as the wizard can call them.
TVX_MWiz::TLinks MWizLinks(TVX_Main* Main) {
  TVX_MWiz::TLinks l;
  l.DataFileName = [Main] { return Main->FileName(); };
  l.VersionText = [] { return VersionText; };
  l.ShowTextPad = [] {
    if (!VX_Txt) return;
    VX_Txt->show();
    VX_Txt->raise();
    VX_Txt->activateWindow();
  };
  l.TextPadVisible = [] { return VX_Txt && VX_Txt->isVisible(); };
  l.TextPadReadOnly = [] { return VX_Txt && VX_Txt->TxtRichEdit->ReadOnly(); };
  l.TextPadReadOnlyClick = [](QObject* Sender) {
    if (VX_Txt) VX_Txt->ReadOnly1Click(Sender);
  };
  l.TextPadNew = [](QObject* Sender) {
    if (VX_Txt) VX_Txt->New1Click(Sender);
  };
  l.TextPadAddLines = [](const QStringList& Lines) {
    if (VX_Txt) VX_Txt->TxtRichEdit->AddLines(Lines);
  };
  l.TextPadSetTabStops = [](int TabCount, int ColWidthChars) {
    if (VX_Txt) VX_Txt->SetTabStops(TabCount, ColWidthChars);
  };
  l.GraphsVisible = [] { return VX_Graphs && VX_Graphs->isVisible(); };
  l.CloseGraphs = [] {
    if (VX_Graphs) VX_Graphs->close();
  };
  l.SetMAWOpen = [Main](bool Open) { Main->SetMAWOpen(Open); };
  l.SetSheetReadOnly = [Main](bool ReadOnly) { Main->ZVDataSheet1->SetRead_Only(ReadOnly); };
  l.MWGDisconnect = [Main] { return Main->MWGDisconnect(); };
  return l;
}

void OpenAnalysisWizard(TVX_Main* Main) {
  if (!Main) return;
  if (!VX_MWiz) {
    Main->ZVDataSheet1->HideEditor();
    auto* wiz = new TVX_MWiz(Main->ZVDataSheet1, MWizLinks(Main), Main);
    wiz->show();
    return;
  }
  // A wizard that stays on top is left as it is; any other open wizard is shown and raised.
  if (VX_MWiz->StayOnTop()) return;
  VX_MWiz->show();
  VX_MWiz->raise();
}
