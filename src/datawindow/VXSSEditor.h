#pragma once
// "System Set Editor": moves variables between the available ones and the system set; OK makes
// exactly the listed variables the system set.
#include <QDialog>

class QLabel;
class QPushButton;
class TButton;
class TListBox;
class TVX_Main;
class TZVListLink;

class TVX_SSEditor : public QDialog {
  Q_OBJECT
 public:
  // AOwner is the data window whose system set is edited.
  explicit TVX_SSEditor(TVX_Main* AOwner);

  QLabel* LabelAvailable;
  TListBox* ListBoxAvailable;
  QLabel* LabelSystemSet;
  TListBox* ListBoxSystemSet;
  QLabel* LabelNote;
  TButton* BitBtnAdd;
  TButton* BitBtnRemove;
  TButton* BitBtnRemoveAll;
  TButton* BitBtnAddAll;
  QPushButton* ButtonOK;
  QPushButton* ButtonCancel;
  TZVListLink* ZVListLink1;

  void FormCreate(QObject* Sender);
  void ButtonOKClick(QObject* Sender);

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  TVX_Main* FMain;
};
