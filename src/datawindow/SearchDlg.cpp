/*
 * Builds the controls that Find and Replace share, then lets a subclass place them together with
 * its own rows and buttons. The constructor creates the text field, the two options, the scope
 * buttons and the three buttons. LayOut, called by the subclass once its own controls exist,
 * arranges everything, sets the Tab order and applies the form font. Ok and Cancel end the dialog
 * with mrOk or mrCancel, and the dialog centres itself each time it is shown.
 */
#include "datawindow/SearchDlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/DialogParts.h"
#include "platform/FormFont.h"
#include "platform/UiServices.h"

TSearchDlg::TSearchDlg(QWidget* AOwner, const QString& Name, const QString& Caption, const QString& CaseCaption)
    : QDialog(AOwner) {
  setObjectName(Name);
  setWindowTitle(Caption);
  setWindowFlags(Qt::Dialog | Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  LabelFindText = new QLabel(QStringLiteral("&Text to find:"), this);
  EditFindText = new QLineEdit(this);
  EditFindText->setObjectName(QStringLiteral("EditFindText"));
  LabelFindText->setBuddy(EditFindText);

  GroupBoxOptions = new QGroupBox(QStringLiteral(" Options "), this);
  CheckBoxCaseSensitive = new QCheckBox(CaseCaption, GroupBoxOptions);
  CheckBoxWholeWords = new QCheckBox(QStringLiteral("&Whole words only"), GroupBoxOptions);
  // Whole words starts checked and Global starts selected.
  CheckBoxWholeWords->setChecked(true);
  FOptions = new QVBoxLayout(GroupBoxOptions);
  FOptions->addWidget(CheckBoxCaseSensitive);
  FOptions->addWidget(CheckBoxWholeWords);

  RadioGroupScope = new QGroupBox(QStringLiteral(" Scope of search "), this);
  RadioGroupScopeItems[0] = new QRadioButton(QStringLiteral("&Global"), RadioGroupScope);
  RadioGroupScopeItems[1] = new QRadioButton(QStringLiteral("Current &Selection"), RadioGroupScope);
  RadioGroupScopeItems[0]->setChecked(true);
  auto* scope = new QVBoxLayout(RadioGroupScope);
  scope->addWidget(RadioGroupScopeItems[0]);
  scope->addWidget(RadioGroupScopeItems[1]);

  ButtonOK = new QPushButton(QStringLiteral("&Ok"), this);
  ButtonCancel = new QPushButton(QStringLiteral("&Cancel"), this);
  ButtonHelp = new QPushButton(QStringLiteral("&Help"), this);
  ButtonOK->setEnabled(false);
  // Enter cancels: only a click on a button that acts searches.
  ButtonOK->setAutoDefault(false);
  ButtonHelp->setAutoDefault(false);
  ButtonCancel->setDefault(true);
  connect(ButtonOK, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TSearchDlg::LayOut(const QList<QWidget*>& TextRows, QCheckBox* ExtraOption, const QList<QPushButton*>& Buttons) {
  QWidget* previous = nullptr;
  // Each call links the widget given before to this one, so the order of chain calls is the Tab
  // order.
  auto chain = [&previous](QWidget* w) {
    if (previous) setTabOrder(previous, w);
    previous = w;
  };
  // The extra option goes below the two standard check boxes in the Options box.
  if (ExtraOption) FOptions->addWidget(ExtraOption);
  auto* boxes = new QHBoxLayout;
  boxes->addWidget(GroupBoxOptions);
  boxes->addWidget(RadioGroupScope);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (QPushButton* b : Buttons) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  for (QWidget* w : TextRows) {
    layout->addWidget(w);
    // Labels and other rows that take no focus are laid out but left out of the Tab chain.
    if (w->focusPolicy() != Qt::NoFocus) chain(w);
  }
  layout->addLayout(boxes);
  layout->addLayout(buttons);
  // After the text rows the Tab key goes to case, whole words, the extra option, the two scope
  // items, then the buttons in the order given.
  for (QWidget* w : {static_cast<QWidget*>(CheckBoxCaseSensitive), static_cast<QWidget*>(CheckBoxWholeWords)}) chain(w);
  if (ExtraOption) chain(ExtraOption);
  chain(RadioGroupScopeItems[0]);
  chain(RadioGroupScopeItems[1]);
  for (QPushButton* b : Buttons) chain(b);
  // The form font is applied last, once every control is in the dialog.
  FormCreate(this);
}

void TSearchDlg::FormCreate(QObject*) { SetFormFont(this); }

// Any state other than Current Selection being checked reads as 0.
int TSearchDlg::ScopeIndex() const { return RadioGroupScopeItems[1]->isChecked() ? 1 : 0; }

// Any index other than 1 selects Global, so for example -1 or 2 falls back to 0.
void TSearchDlg::SetScopeIndex(int Index) { RadioGroupScopeItems[Index == 1 ? 1 : 0]->setChecked(true); }

// Centres the dialog on every show, not only the first, before the base class shows it.
void TSearchDlg::showEvent(QShowEvent* Event) {
  CentreOnDesktop(this);
  QDialog::showEvent(Event);
}
