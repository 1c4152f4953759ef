#include "datawindow/VXReplaceDlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/FormFont.h"
#include "platform/UiServices.h"

TVX_ReplaceDlg::TVX_ReplaceDlg(QWidget* AOwner) : QDialog(AOwner) {
  setObjectName(QStringLiteral("VX_ReplaceDlg"));
  setWindowTitle(QStringLiteral("Replace"));
  setWindowFlags(Qt::Dialog | Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);

  LabelFindText = new QLabel(QStringLiteral("&Text to find:"), this);
  EditFindText = new QLineEdit(this);
  EditFindText->setObjectName(QStringLiteral("EditFindText"));
  LabelFindText->setBuddy(EditFindText);
  LabelReplaceText = new QLabel(QStringLiteral("&Replace with:"), this);
  EditReplaceText = new QLineEdit(this);
  EditReplaceText->setObjectName(QStringLiteral("EditReplaceText"));
  LabelReplaceText->setBuddy(EditReplaceText);

  GroupBoxOptions = new QGroupBox(QStringLiteral(" Options "), this);
  CheckBoxCaseSensitive = new QCheckBox(QStringLiteral("Case sensiti&ve"), GroupBoxOptions);
  CheckBoxWholeWords = new QCheckBox(QStringLiteral("&Whole words only"), GroupBoxOptions);
  CheckBoxWholeWords->setChecked(true);
  CheckBoxReplacePrompt = new QCheckBox(QStringLiteral("&Prompt before replacing"), GroupBoxOptions);
  auto* options = new QVBoxLayout(GroupBoxOptions);
  options->addWidget(CheckBoxCaseSensitive);
  options->addWidget(CheckBoxWholeWords);
  options->addWidget(CheckBoxReplacePrompt);

  RadioGroupScope = new QGroupBox(QStringLiteral(" Scope of search "), this);
  RadioGroupScopeItems[0] = new QRadioButton(QStringLiteral("&Global"), RadioGroupScope);
  RadioGroupScopeItems[1] = new QRadioButton(QStringLiteral("Current &Selection"), RadioGroupScope);
  RadioGroupScopeItems[0]->setChecked(true);
  auto* scope = new QVBoxLayout(RadioGroupScope);
  scope->addWidget(RadioGroupScopeItems[0]);
  scope->addWidget(RadioGroupScopeItems[1]);

  ButtonOK = new QPushButton(QStringLiteral("&Ok"), this);
  ButtonReplaceAll = new QPushButton(QStringLiteral("Replace &All"), this);
  ButtonCancel = new QPushButton(QStringLiteral("&Cancel"), this);
  ButtonHelp = new QPushButton(QStringLiteral("&Help"), this);
  ButtonOK->setEnabled(false);
  // Enter cancels: only a click on Ok or Replace All changes cells.
  ButtonOK->setAutoDefault(false);
  ButtonReplaceAll->setAutoDefault(false);
  ButtonHelp->setAutoDefault(false);
  ButtonCancel->setDefault(true);
  connect(ButtonOK, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(ButtonReplaceAll, &QPushButton::clicked, this, [this] { done(mrAll); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(EditFindText, &QLineEdit::textChanged, this, [this] { EditFindTextChange(EditFindText); });

  auto* boxes = new QHBoxLayout;
  boxes->addWidget(GroupBoxOptions);
  boxes->addWidget(RadioGroupScope);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonReplaceAll);
  buttons->addWidget(ButtonCancel);
  buttons->addWidget(ButtonHelp);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(LabelFindText);
  layout->addWidget(EditFindText);
  layout->addWidget(LabelReplaceText);
  layout->addWidget(EditReplaceText);
  layout->addLayout(boxes);
  layout->addLayout(buttons);

  FormCreate(this);
}

void TVX_ReplaceDlg::FormCreate(QObject*) {
  SetFormFont(this);
}

void TVX_ReplaceDlg::EditFindTextChange(QObject*) {
  const bool any = !EditFindText->text().isEmpty();
  ButtonOK->setEnabled(any);
  ButtonReplaceAll->setEnabled(any);
}

int TVX_ReplaceDlg::ScopeIndex() const { return RadioGroupScopeItems[1]->isChecked() ? 1 : 0; }

void TVX_ReplaceDlg::SetScopeIndex(int Index) { RadioGroupScopeItems[Index == 1 ? 1 : 0]->setChecked(true); }

void TVX_ReplaceDlg::showEvent(QShowEvent* Event) {
  if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  QDialog::showEvent(Event);
}
