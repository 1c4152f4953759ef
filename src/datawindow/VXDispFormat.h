#pragma once
// "Column Display Format": the number format, date-time format, time format and alignment of the
// selected columns. The first selected column fills the dialog; Apply and OK write all four
// attributes to every selected column.
#include <QDialog>
#include <QStringList>
#include <cstdint>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class TVX_Main;

class TVX_DispFormat : public QDialog {
  Q_OBJECT
 public:
  // AOwner is the data window whose sheet the dialog formats.
  explicit TVX_DispFormat(TVX_Main* AOwner);
  ~TVX_DispFormat() override;

  QTabWidget* DFPageControl;
  QWidget* DFTabSheetNumber;
  QWidget* DFTabSheetDateTime;
  QWidget* DFTabSheetTime;
  QWidget* DFTabSheetAlignment;
  QPushButton* DFButtonHlp;
  QPushButton* DFButtonCancel;
  QPushButton* DFButtonOK;
  QPushButton* DFButtonApply;
  QPushButton* DFBButtonSetAsDef;
  QPushButton* DFBButtonRestoreDef;

  QListWidget* DFListBoxFloatFormat;
  QLabel* DFLabelNumSample;
  QLabel* DFLabelDigits;
  QSpinBox* DFSpinEditDigits;
  QLabel* DFLabelPrecision;
  QSpinBox* DFSpinEditPrecision;
  QLabel* DFLabelNumNotes;
  QToolButton* DFSButtonAutoColWidth1;

  QListWidget* DFListBoxDateTimeFormat;
  QToolButton* DFSButtonAutoColWidth2;
  QListWidget* DFListBoxTimeFormat;
  QToolButton* DFSButtonAutoColWidth3;

  QGroupBox* DFRadioGrpHAlignment;
  QButtonGroup* DFRadioGrpHAlignmentButtons;
  QLabel* DFLabelHAlignNotes;

  // The alignment radio group's item index (-1 while none is chosen) and its setter, which runs the
  // group's click handler when the choice changes.
  int HAlignmentItem() const;
  void SetHAlignmentItem(int Index);

  // The pattern lists behind the date-time and time list boxes, index by index.
  const QStringList& DateTimeFormats() const { return FDateTimeFormats; }
  const QStringList& TimeFormats() const { return FTimeFormats; }
  bool Unchanged() const { return FUnchanged; }

  void FormCreate(QObject* Sender);
  void FormDestroy(QObject* Sender);
  void BuildFormatLists();
  void UpdateNumberSample();
  void MarkChanged();
  void ApplyFormat();
  // Fills the controls from column ACol and clears the changed mark (opening the dialog).
  void ShowColumn(int ACol);

  void DFListBoxFloatFormatClick(QObject* Sender);
  void DFSpinEditDigitsChange(QObject* Sender);
  void DFSpinEditPrecisionChange(QObject* Sender);
  void DFListBoxDateTimeFormatClick(QObject* Sender);
  void DFListBoxTimeFormatClick(QObject* Sender);
  void DFRadioGrpHAlignmentClick(QObject* Sender);
  void DFButtonApplyClick(QObject* Sender);
  void DFButtonResetToDefClick(QObject* Sender);
  void DFButtonSetAsNewDefClick(QObject* Sender);
  void DFSButtonAutoColWidthClick(QObject* Sender);

 protected:
  void keyPressEvent(QKeyEvent* Event) override;
  void showEvent(QShowEvent* Event) override;

 private:
  TVX_Main* FMain;
  double FSampleDateTime;
  double FSampleTime;
  uint8_t FFloatFormat = 0;
  QStringList FDateTimeFormats;
  QStringList FTimeFormats;
  bool FUnchanged = true;
  bool FFilling = false;
};
