#pragma once
// The SVD dialog: the report options of Matrix > SVD, and the report itself. The command fills
// the selection, the dimensions, the variable columns and the matrix, shows the dialog modally and,
// after OK, runs WriteSvdReport.
#include <QStringList>
#include <functional>

#include "matrix/SelectionMatrixDialog.h"
#include "matrix/SvdReport.h"
#include "matrix/VXMatrix.h"
#include "platform/StringGrid.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TSheetModel;

class TVx_SVD : public TSelectionMatrixDialog {
  Q_OBJECT

 public:
  // Sheet: the data sheet whose header row, labels and names the report reads.
  explicit TVx_SVD(TSheetModel* Sheet, QWidget* Parent = nullptr);

  // Calls into the data window and the TextPad, which live above this layer.
  struct TLinks {
    std::function<QString()> DataFileName;                      // the data window's file name
    std::function<QString()> VersionText;                       // the program's version text
    std::function<void(const QStringList& Lines)> ReportLines;  // replaces the TextPad's text
  } Links;

  int FVarCols[MaxMatrixSize] = {};      // sheet columns of the m variables, ascending
  TMatrix FMatrixA;                      // variable i, case j; becomes U
  TMatrix FMatrixV;
  TVector FValuesW;
  TSvdReportResult FReportResult;        // thresholds and ranks of the last report

  QComboBox* SVDCBoxCaseNames = nullptr;
  QCheckBox *ChkBoxCaseNumbers = nullptr, *ChkBoxCaseNames = nullptr, *ChkBoxVarNames = nullptr,
            *ChkBoxVectorizeW = nullptr;
  QGroupBox* SVDRGroupNumberFormat = nullptr;
  QRadioButton* NumberFormatButtons[MatrixFormatCount] = {};
  QPushButton *ButtonOK = nullptr, *ButtonCancel = nullptr, *ButtonHelp = nullptr;

  // The radio group's chosen item: the number format 0..3.
  int NumberFormat() const;
  void SetNumberFormat(int Index);

  void FormCreate();
  void SVDCBoxCaseNamesChange(QObject* Sender);
  void ButtonHelpClick(QObject* Sender);
  // 0, or the code of SvdRank; on success the TextPad's text is replaced by the report.
  int WriteSvdReport();

 private:
  void CreateComponents();
};

// Kept for the form list; the command creates its own dialog for each run.
extern TVx_SVD* Vx_SVD;
