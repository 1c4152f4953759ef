#pragma once
// "Sort on Variable": sorts all cases, or the cases of the selection, on one variable.
#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TVX_Main;

class TVX_SortDlg : public QDialog {
  Q_OBJECT
 public:
  // AOwner is the data window whose sheet is sorted.
  explicit TVX_SortDlg(TVX_Main* AOwner);

  QLabel* SOVLabel;
  QComboBox* SOVComboBoxIndexVar;
  QGroupBox* RadioGroupSortScope;
  QRadioButton* SortScopeAll;        // item 0 "All cases"
  QRadioButton* SortScopeSelection;  // item 1 "Cases within current selection"
  QGroupBox* RadioGroupSortOrder;
  QRadioButton* SortOrderAscending;   // item 0, sdAscending
  QRadioButton* SortOrderDescending;  // item 1, sdDescending
  QPushButton* ButtonCancel;
  QPushButton* ButtonOK;
  QPushButton* ButtonHlp;

  void FormCreate(QObject* Sender);
  void ButtonOKClick(QObject* Sender);
  void ButtonHlpClick(QObject* Sender);
  void ApplySort();

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  TVX_Main* FMain;
};
