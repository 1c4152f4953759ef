#pragma once
// What "Find" and "Replace" have in common: the search text, the case and whole-word options,
// the scope of the search, the Ok, Cancel and Help buttons, and their place on the desktop.
#include <QDialog>
#include <QList>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

class TSearchDlg : public QDialog {
  Q_OBJECT
 public:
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

 protected:
  TSearchDlg(QWidget* AOwner, const QString& Name, const QString& Caption, const QString& CaseCaption);
  // The layout: the text rows, the options and the scope side by side, then the buttons right
  // aligned. Controls a subclass adds come in the order given here, also for the Tab key.
  void LayOut(const QList<QWidget*>& TextRows, QCheckBox* ExtraOption, const QList<QPushButton*>& Buttons);
  void showEvent(QShowEvent* Event) override;

 private:
  QVBoxLayout* FOptions;
};
