#pragma once
// The Preferences dialog: edits the preferences of all windows. Colour, shading and marker changes
// act at once; the rest is copied into place by the data window on OK.
#include <QDialog>
#include <functional>

#include "platform/Colors.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TColorPickerButton;
class TVX_Main;

// The ranges of the dialog's number controls; the settings readers clamp to the same ranges.
constexpr int kMinSheetSize = 3, kMaxSheetSize = 9999;  // default columns and rows of a new sheet

class TVX_Prefs : public QDialog {
  Q_OBJECT
 public:
  explicit TVX_Prefs(TVX_Main* AOwner);

  bool FLoading = false;

  QTabWidget* PrefsPageControl;
  // General.
  QCheckBox* PChkBoxBackupWanted;
  QCheckBox* PChkBoxParseWarnings;
  QGroupBox* PGroupDefaultSize;
  QSpinBox* PSpinEditNumCols;
  QSpinBox* PSpinEditNumRows;
  QCheckBox* PCheckBoxNewUtilVars;
  // DataSheet.
  QGroupBox* PGroupShading;
  TColorPickerButton* PrefsClrPckBTagBkgColor;
  QRadioButton* PrefRBNoShading;
  QRadioButton* PrefRBTaggedRows;
  QRadioButton* PrefRBTaggedCols;
  QRadioButton* PrefRBTaggedBoth;
  QCheckBox* CheckBoxAutoUntag;
  QCheckBox* CheckBoxNoCopyHidden;
  QGroupBox* PGroupPlotting;
  QCheckBox* PChkBoxColMarkers;
  QCheckBox* PChkBoxRowMarkers;
  // Graphs.
  QCheckBox* PChkBoxDisconnect;
  QCheckBox* PChkBoxAutoConnect;
  QGroupBox* PGroupPageColor;
  TColorPickerButton* PrefsClrPckBPageBkgrnd;
  // Scripts.
  QGroupBox* PGroupTimeOut;
  QSpinBox* SpinEditTimeOut;

  QPushButton* ButtonOK;
  QPushButton* ButtonCancel;
  QPushButton* ButtonHelp;

  void FormCreate(QObject* Sender);
  void FormShow(QObject* Sender);
  void ButtonHelpClick(QObject* Sender);
  void PrefsClrPckBTagBkgColorChange(QObject* Sender);
  void PrefsClrPckBTagBkgColorDefaultSelect(QObject* Sender);
  void PrefRBShadingClick(QObject* Sender);
  void PChkBoxlMarkersClick(QObject* Sender);
  void PrefsClrPckBPageBkgrndChange(QObject* Sender);
  void PrefsClrPckBPageBkgrndDefaultSelect(QObject* Sender);

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  TVX_Main* FMain;
};

extern TVX_Prefs* VX_Prefs;
