#pragma once
// "Find": the search text, case and whole-word options and the scope of a sheet search. The data
// window fills it, runs it modally and reads it back; the search itself is the grid's.
#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TVX_FindDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TVX_FindDlg(QWidget* AOwner);

  QLabel* LabelFindText;
  QLineEdit* EditFindText;
  QGroupBox* GroupBoxOptions;
  QCheckBox* CheckBoxCaseSensitive;
  QCheckBox* CheckBoxWholeWords;
  QGroupBox* RadioGroupScope;
  QRadioButton* RadioGroupScopeItems[2];  // "&Global", "Current &Selection"
  QPushButton* ButtonOK;
  QPushButton* ButtonCancel;
  QPushButton* ButtonHelp;

  // The scope's item index: 0 global, 1 the current selection.
  int ScopeIndex() const;
  void SetScopeIndex(int Index);

  void FormCreate(QObject* Sender);
  void EditFindTextChange(QObject* Sender);

 protected:
  void showEvent(QShowEvent* Event) override;
};
