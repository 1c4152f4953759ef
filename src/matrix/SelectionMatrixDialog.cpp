/*
 * Holds what both matrix dialogs share: the sheet, the selection and its dimensions, F1 help, and
 * an opening that fits and centres the window.
 */
#include "matrix/SelectionMatrixDialog.h"

#include <QKeyEvent>

#include "matrix/SelectionMatrix.h"
#include "platform/DialogParts.h"

TSelectionMatrixDialog::TSelectionMatrixDialog(TSheetModel* Sheet, QWidget* Parent, int HelpContext)
    : QDialog(Parent), FSheet(Sheet), FHelpContext(HelpContext) {}

// Only the selection and dimensions are kept; the values stay in Input.
void TSelectionMatrixDialog::TakeInput(const TSelectionMatrix& Input) {
  FSelection = Input.Selection;
  FNumVars = Input.NumVars;
  FNumCases = Input.NumCases;
}

void TSelectionMatrixDialog::keyPressEvent(QKeyEvent* Event) {
  // Keys that DialogHelpKey does not take get the dialog's usual handling.
  if (!DialogHelpKey(Event, FHelpContext)) QDialog::keyPressEvent(Event);
}

void TSelectionMatrixDialog::showEvent(QShowEvent* Event) {
  // Sized before centring, so the centre is that of the final size.
  adjustSize();
  CentreOnDesktop(this);
  QDialog::showEvent(Event);
}
