#pragma once
// "Paste as a New File": asks before the clipboard text replaces the sheet, and whether its first
// line holds the variable names.
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

class TVX_PasteNewFile : public QDialog {
  Q_OBJECT
 public:
  explicit TVX_PasteNewFile(QWidget* AOwner);

  QLabel* Label1;
  QLabel* Label2;
  QCheckBox* CheckBoxHeader;
  QPushButton* HelpBtn;
  QPushButton* ButtonCancel;
  QPushButton* ButtonOK;

  void FormCreate(QObject* Sender);
  void HelpBtnClick(QObject* Sender);
};
