#pragma once
// "Filter Cases": tags or untags (and optionally shows or hides) the cases whose value of one
// variable meets one or two conditions. A condition compares numbers when its value text is a
// number and texts otherwise. The dialog stays open after each application, so that filters can be
// applied one after another.
#include <QDialog>
#include <QString>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TSheetModel;

class TVX_Filter : public QDialog {
  Q_OBJECT
 public:
  // Grid is the sheet the filter reads and tags.
  TVX_Filter(QWidget* AOwner, TSheetModel* Grid);

  QLabel* LabelFilterVar;
  QComboBox* ComboBoxFilterVar;
  QGroupBox* GroupBoxConditions;
  QComboBox* FCBRelOp1;
  QComboBox* FCBValue1;
  QComboBox* FCBRelOp2;
  QComboBox* FCBValue2;
  QRadioButton* FRBAnd;
  QRadioButton* FRBOr;
  QGroupBox* GroupBoxOptions;
  QCheckBox* FCheckBFullText;
  QCheckBox* FCheckBResetMode;
  QCheckBox* FCheckBHideShow;
  QLabel* LabelAction;
  QRadioButton* FRBInclude;
  QRadioButton* FRBExclude;
  QPushButton* ButtonApply;
  QPushButton* ButtonClose;
  QPushButton* ButtonHlp;

  int FFilterCol = 1;
  uint8_t FOperator = 0;  // 0 none, 1 "=", 2 ">", 3 "<", 4 ">=", 5 "<=", 6 "<>"
  double FNumValue = 0;
  QString FTextValue;
  bool FFullText = false;
  bool FOrMode = false;
  bool FUntag = false;
  bool FFullReset = false;
  bool FShowHide = false;

  void FormCreate(QObject* Sender);
  void ComboBoxFilterVarChange(QObject* Sender);
  void FCBRelOp1Change(QObject* Sender);
  void FCBRelOp2Change(QObject* Sender);
  void FCheckBFullTextClick(QObject* Sender);
  void FCheckBResetModeClick(QObject* Sender);
  void FRBIncludeExcludeClick(QObject* Sender);
  void FRBAndOrClick(QObject* Sender);
  void FCheckBHideShowClick(QObject* Sender);
  void ButtonApplyClick(QObject* Sender);
  void ButtonHlpClick(QObject* Sender);

  bool MatchNumber(double X);
  bool MatchText(const QString& S);
  void ApplyFilter(int ACol);
  void FillValueLists();

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  TSheetModel* FGrid;
  void EnableValueBox(QComboBox* Box, bool Enabled);
};
