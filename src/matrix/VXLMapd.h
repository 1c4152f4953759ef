#pragma once
// Coordinate mapping: the selected cases are the compositions of new components written in the
// system-set variables; every case in scope is expressed in the new components by least squares
// on the truncated SVD of that transformation matrix, and the results become new sheet columns.
// The dialog shows the matrix's properties and the options; RunCoordinateMapping is the command.
#include <functional>

#include "matrix/SelectionMatrixDialog.h"
#include "matrix/VXMatrix.h"
#include "platform/Colors.h"
#include "platform/StringGrid.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class TSheetModel;

class TVX_CMappingDialog : public TSelectionMatrixDialog {
  Q_OBJECT

 public:
  explicit TVX_CMappingDialog(TSheetModel* Sheet, QWidget* Parent = nullptr);
  ~TVX_CMappingDialog() override;

  // Calls into the windows above this layer.
  struct TLinks {
    std::function<void()> ProcessMessages;                  // pending window messages only
    std::function<void(bool Reload)> RebuildVariableLists;  // set only while a graphs window is linked
  } Links;

  // FNumVars: the old components, FNumCases: the new ones.
  int FVarCols[MaxMatrixSize + 1] = {};  // entries 1..m: the old components' sheet columns
  TMatrix FMatrixA;                      // old component i in case j; weighted, then U
  TMatrix FMatrixV;
  TVector FValuesW;
  TVector FWeights;                      // entries 1..m
  bool FApplyWeights = false;
  TVector FRhs, FSolution;

  QTabWidget* CMPageControl = nullptr;
  QGroupBox* CMRadioGroupMappingScope = nullptr;
  QRadioButton* CMScopeButtons[2] = {};  // "All cases", "Tagged cases"
  QPlainTextEdit* CMMemo = nullptr;
  QComboBox* CMCBoxNewVarNames = nullptr;
  QCheckBox* CMCheckBoxNewSystemSet = nullptr;
  QTableWidget* CMStringGridWeights = nullptr;
  QLabel* LabelWeights = nullptr;
  QLabel *CMLabelNZero = nullptr, *CMLabelRank = nullptr, *CMLabelExpectedRank = nullptr;
  QTableWidget* CMStringGridSValues = nullptr;
  QLabel* LabelSVs = nullptr;
  QPushButton *ButtonOK = nullptr, *ButtonCancel = nullptr, *ButtonHelp = nullptr;

  // The scope group's chosen item: 0 all cases, 1 tagged cases.
  int MappingScope() const;
  void SetMappingScope(int Index);

  // The weight grid's cells, (column, row) as in the grid.
  QString WeightCell(int ACol, int ARow) const;
  void SetWeightCell(int ACol, int ARow, const QString& Value);
  // Enables or disables the weight grid with its colour (window or button shadow).
  void EnableWeights(bool Enable);
  // The memo's font colour.
  void SetMemoColor(TColor Color);

  void FormCreate();
  // The edited text of cell (ACol, ARow) of the weight grid changed to Value.
  void CMStringGridWeightsSetEditText(QObject* Sender, int ACol, int ARow, const QString& Value);
  // Focus left the weight grid.
  void CMStringGridWeightsExit(QObject* Sender);
  void CMBHelpClick(QObject* Sender);
  // 0, or the code of SvdRank (the sheet then is unchanged).
  int ApplyMapping();

 private:
  void CreateComponents();
  QMetaObject::Connection FFocusWatch;
};

// Kept for the form list; the command creates its own dialog for each run.
extern TVX_CMappingDialog* VX_CMappingDialog;

// Cases > Map on Sheet: the checks, the dialog (owned by Owner while it runs) and, after OK, the
// mapping. Links go to the dialog.
void RunCoordinateMapping(TSheetModel* Sheet, QWidget* Owner, const TVX_CMappingDialog::TLinks& Links);
