#pragma once
// "Replace": the search and replacement texts, the case, whole-word and prompt options and the
// scope of a sheet replacement. Closes with Ok (replace at the first hit) or Replace All.
#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TVX_ReplaceDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TVX_ReplaceDlg(QWidget* AOwner);

  QLabel* LabelFindText;
  QLineEdit* EditFindText;
  QLabel* LabelReplaceText;
  QLineEdit* EditReplaceText;
  QGroupBox* GroupBoxOptions;
  QCheckBox* CheckBoxCaseSensitive;
  QCheckBox* CheckBoxWholeWords;
  QCheckBox* CheckBoxReplacePrompt;
  QGroupBox* RadioGroupScope;
  QRadioButton* RadioGroupScopeItems[2];  // "&Global", "Current &Selection"
  QPushButton* ButtonOK;
  QPushButton* ButtonReplaceAll;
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
