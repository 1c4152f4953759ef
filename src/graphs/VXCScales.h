#pragma once
// The Coordinate Scales dialog: a scale factor per apex, applied as a multiplier or as a divisor
// while coordinate scaling is on. With Preview ticked every change is shown on the plot at once;
// however the dialog closes, the graphs window gets back the scales it had, and the caller keeps
// the edited factors only after OK.
#include <QDialog>
#include <array>

#include "graphs/VXGraphs.h"

class QCheckBox;
class QLabel;
class QPushButton;
class TRealSpinEdit;

class TVX_CScales : public QDialog {
  Q_OBJECT

 public:
  // Engine: the plot engine whose scales the dialog edits.
  explicit TVX_CScales(QWidget* AOwner = nullptr, TPlotEngine* Engine = nullptr);
  ~TVX_CScales() override;

  QLabel* CoScLabelA = nullptr;
  QLabel* CoScLabelB = nullptr;
  QLabel* CoScLabelC = nullptr;
  QLabel* CoScLabelD = nullptr;
  TRealSpinEdit* CoScSpinEditA = nullptr;
  TRealSpinEdit* CoScSpinEditB = nullptr;
  TRealSpinEdit* CoScSpinEditC = nullptr;
  TRealSpinEdit* CoScSpinEditD = nullptr;
  QCheckBox* CoScCheckBDiv_A = nullptr;
  QCheckBox* CoScCheckBDiv_B = nullptr;
  QCheckBox* CoScCheckBDiv_C = nullptr;
  QCheckBox* CoScCheckBDiv_D = nullptr;
  QPushButton* CoScOK = nullptr;
  QPushButton* CoScCancel = nullptr;
  QPushButton* CoScHelp = nullptr;
  QCheckBox* CheckBoxPreview = nullptr;

  void FormCreate();
  void FormClose();
  void CoScSpinEditChange(QObject* Sender);
  void CheckBoxPreviewClick(QObject* Sender);
  void CoScHelpClick(QObject* Sender);

  // The four factors and divisor choices as the dialog shows them.
  std::array<TApexScale, 4> EditedScale() const;

  void done(int Result) override;

 private:
  TRealSpinEdit* Spin(int Apex) const;
  QCheckBox* Divisor(int Apex) const;
  // The engine's scaling switch and factors, recomputed once for both.
  void ApplyScale(bool CoordScaling, const TApexScales& Scale);

  std::array<TApexScale, 4> FSavedScale;
  bool FSavedCoordScaling = false;
  TPlotEngine* FEngine = nullptr;
  bool FLoading = false;
};

extern TVX_CScales* VX_CScales;
