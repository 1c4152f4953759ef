#pragma once
// "Data File Description Header": edits the one-line description stored in native data files.
#include <QDialog>
#include <QString>

class QFontMetrics;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class TVX_Main;

// The prompt the edit shows while the sheet has no description.
extern const QString DescriptionPrompt;

// Path shortened to fit Width pixels in Metrics: folders in the middle give way to "...".
QString MinimizeName(const QString& FileName, const QFontMetrics& Metrics, int Width);

class TVX_EditHeaderLine : public QDialog {
  Q_OBJECT
 public:
  // AOwner is the data window whose description is edited.
  explicit TVX_EditHeaderLine(TVX_Main* AOwner);

  QLabel* HLineLabel1;
  QLineEdit* EditHeaderLine;
  QLabel* HLineLabel2;
  QPushButton* ButtonOK;
  QPushButton* ButtonCancel;

  void FormCreate(QObject* Sender);
  void ShowDescription();
  void ButtonHelpClick(QObject* Sender);

 protected:
  // F1 asks the help system for the dialog's topic.
  void keyPressEvent(QKeyEvent* Event) override;

 private:
  TVX_Main* FMain;
};
