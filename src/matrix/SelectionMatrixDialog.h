#pragma once
// A dialog over a matrix read from a sheet selection (the SVD report, the coordinate mapping):
// the sheet, the selection and the matrix's dimensions. F1 shows its help; it opens sized to its
// contents in the middle of the desktop.
#include <QDialog>

#include "platform/StringGrid.h"

struct TSelectionMatrix;

class TSheetModel;

class TSelectionMatrixDialog : public QDialog {
  Q_OBJECT

 public:
  TGridRect FSelection;  // whole rows; Top is the first selected case
  int FNumVars = 0;      // m, the matrix's rows
  int FNumCases = 0;     // n, the matrix's columns

  // Takes the selection and the dimensions of a matrix read from the sheet.
  void TakeInput(const TSelectionMatrix& Input);

 protected:
  TSelectionMatrixDialog(TSheetModel* Sheet, QWidget* Parent, int HelpContext);
  void keyPressEvent(QKeyEvent* Event) override;
  void showEvent(QShowEvent* Event) override;

  TSheetModel* FSheet;

 private:
  int FHelpContext;
};
