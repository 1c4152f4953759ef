#pragma once
// The Matrix Analysis Wizard's options dialog: report number format and contents, the range
// tolerances behind the default tolerance matrix, and the magnitude gap of the guess threshold.
// It is created for one run with the wizard as owner; the wizard reads the controls on OK.
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TRealSpinEdit;
class TVX_MWiz;

class TVX_MWOptions : public QDialog {
  Q_OBJECT
 public:
  explicit TVX_MWOptions(TVX_MWiz* Owner);
  ~TVX_MWOptions() override;

  // A range-tolerance spin was changed by the user.
  bool FRTolChanged = false;

  QTabWidget* PageControl = nullptr;
  // "Output"
  QWidget* MWRGroupNF = nullptr;
  QRadioButton* MWRGroupNFItems[4] = {};
  QCheckBox *MWOpChkBoxReacNormalize = nullptr, *MWOpChkBoxFilterRDups = nullptr, *CheckBoxOutTol = nullptr,
            *MWChkBoxOutMatrices = nullptr;
  // "Range Tolerances"
  TRealSpinEdit *FSpinEditErrMajor = nullptr, *FSpinEditErrMinor = nullptr, *FSpinEditErrTrace = nullptr,
                *FSpinEditErrAbsent = nullptr;
  // "Advanced"
  QSpinBox* MWSpinEditRefGap = nullptr;
  QLabel* LabelRefGap = nullptr;
  QPushButton *ButtonOK = nullptr, *ButtonCancel = nullptr, *ButtonHlp = nullptr;

  // The radio group's item index (-1 when none is checked).
  int NumberFormatIndex() const;
  void SetNumberFormatIndex(int Index);

  void FormCreate();
  void FSpinEditRTolChange(QObject* Sender);
  void MWSpinEditRefGapChange(QObject* Sender);
  void ButtonHlpClick(QObject* Sender);

 private:
  TVX_MWiz* FWizard;
};

// The dialog while it runs; null otherwise.
extern TVX_MWOptions* VX_MWOptions;
