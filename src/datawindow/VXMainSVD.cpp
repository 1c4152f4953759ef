/*
 * Runs the data window's SVD command. The selected cases at the system-set columns are read into a
 * TSelectionMatrix and copied into a modal TVx_SVD dialog. When the dialog is accepted, the report
 * is written into the TextPad (VX_Txt). The dialog reaches the file name, the version text and the
 * TextPad only through its Links callbacks. SVD1Click only forwards the window's sheet model, file
 * name and version text.
 */
#include "datawindow/VXMainSVD.h"

#include <cstdlib>
#include <memory>

#include "components/ZVDataSheet.h"
#include "datawindow/VXMain.h"
#include "datawindow/VXTxt.h"
#include "matrix/SelectionMatrix.h"
#include "matrix/VXMatrix.h"
#include "matrix/VXSVD.h"
#include "platform/UiServices.h"

namespace {

constexpr int kRowsHelpContext = 4045;
const QString kContext = QStringLiteral("SVD");
const QString kRowsMessage = QStringLiteral(
    "SVD: This command requires that you previously select a range of cases (rows). Values "
    "taken from these cases, at their intersection with current system (tagged) variables, "
    "will be used to build the matrix whose SVD is to be computed.\r\n\r\nPress F1 or click "
    "the Help button for more information.");

}  // namespace

void RunSvdCommand(TSheetModel* Sheet, QWidget* Owner, QObject* Sender, const QString& DataFileName,
                   const QString& VersionText) {
  if (!Sheet) return;
  TSelectionMatrix input;
  // When this returns false, the command ends before any dialog is made.
  if (!ReadSelectionMatrix(*Sheet, kRowsMessage, kRowsHelpContext, kContext, input)) return;
  const int n = input.NumCases;
  const int m = input.NumVars;

  // Released when the command ends, however it ends.
  const auto dlg = std::make_unique<TVx_SVD>(Sheet, Owner);
  dlg->TakeInput(input);
  for (int i = 0; i < m; ++i) {
    dlg->FVarCols[i] = input.Cols[i];
    // FMatrixA is filled from index 1: variable i goes to row i+1 and case j to column j+1. So 3
    // variables over 10 cases fill rows 1..3 and columns 1..10.
    for (int j = 0; j < n; ++j) dlg->FMatrixA[i + 1][j + 1] = input.Values[i][j];
  }
  dlg->Links.DataFileName = [DataFileName] { return DataFileName; };
  dlg->Links.VersionText = [VersionText] { return VersionText; };
  // VX_Txt is checked on every call, so the dialog can report even when no TextPad exists.
  dlg->Links.ReportLines = [](const QStringList& Lines) {
    if (VX_Txt) VX_Txt->TxtRichEdit->SetLines(Lines);
  };
  if (dlg->exec() != QDialog::Accepted) return;

  if (VX_Txt) {
    VX_Txt->New1Click(Sender);
    // There are n + 2 tab stops, n being the number of cases, each as wide as the chosen number
    // format's entry in MatrixFormatWidths.
    VX_Txt->SetTabStops(n + 2, MatrixFormatWidths[dlg->NumberFormat()]);
  }
  const int code = dlg->WriteSvdReport();
  // A non-zero code shows the error box and appends a marked line below whatever was written. The
  // TextPad is then not brought forward.
  if (code != 0) {
    ShowMatrixError(code, kContext);
    if (VX_Txt) {
      VX_Txt->TxtRichEdit->AddLine(QString());
      VX_Txt->TxtRichEdit->AddLine(QStringLiteral("*ERROR*: SVD COMPUTATION COULD NOT BE COMPLETED"));
    }
  } else if (VX_Txt) {
    VX_Txt->show();
    VX_Txt->raise();
    VX_Txt->activateWindow();
  }
}

void TVX_Main::SVD1Click(QObject* Sender) {
  RunSvdCommand(&ZVDataSheet1->Model(), this, Sender, FFileName, VersionText);
}
