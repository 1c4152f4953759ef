#pragma once
// The tolerance-matrix editor of the Matrix Analysis Wizard: one cell per element of the
// tolerance matrix (columns the cases, rows the system-set variables). A cell accepts only
// positive numbers; anything else returns at once to the last accepted text.
#include <QDialog>

#include "platform/StringGrid.h"

class QLabel;
class QPushButton;
class TVX_MWiz;

// The editor's grid: reports the opening of a cell editor and every change of the edited text.
class TMWErrGrid : public TStringGrid {
  Q_OBJECT
 public:
  using TSetEditEvent = std::function<void(QObject* Sender, int ACol, int ARow, const QString& Value)>;
  explicit TMWErrGrid(QWidget* Parent = nullptr) : TStringGrid(Parent) {}
  TSetEditEvent OnSetEditText;

 protected:
  void SetEditText(int ACol, int ARow, const QString& Value) override;
};

class TVX_MWErrMatrix : public QDialog {
  Q_OBJECT
 public:
  explicit TVX_MWErrMatrix(TVX_MWiz* Owner);
  ~TVX_MWErrMatrix() override;

  TMWErrGrid* MWStringGridErr = nullptr;
  QPushButton *ButtonOk = nullptr, *ButtonCancel = nullptr, *ButtonHelp = nullptr;
  QLabel* LabelInstr = nullptr;
  // The text an edited cell returns to.
  QString FLastGoodText;

  void FormCreate();
  void MWStringGridErrGetEditText(QObject* Sender, int ACol, int ARow, QString& Value);
  void MWStringGridErrSetEditText(QObject* Sender, int ACol, int ARow, const QString& Value);
  void ButtonHelpClick(QObject* Sender);

 private:
  TVX_MWiz* FWizard;
};

// The editor while it runs; null otherwise.
extern TVX_MWErrMatrix* VX_MWErrMatrix;
