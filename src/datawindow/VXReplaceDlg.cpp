/*
 * Builds the sheet Replace dialog on top of the shared search dialog TSearchDlg. It adds a
 * replacement text field, a prompt option and a Replace All button. Ok and Replace All are enabled
 * only while the search text is non-empty. The dialog ends with mrAll for Replace All, and the
 * caller tells the two outcomes apart by the result code.
 */
#include "datawindow/VXReplaceDlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/UiServices.h"

TVX_ReplaceDlg::TVX_ReplaceDlg(QWidget* AOwner)
    : TSearchDlg(AOwner, QStringLiteral("VX_ReplaceDlg"), QStringLiteral("Replace"),
                 QStringLiteral("Case sensiti&ve")) {
  LabelReplaceText = new QLabel(QStringLiteral("&Replace with:"), this);
  EditReplaceText = new QLineEdit(this);
  EditReplaceText->setObjectName(QStringLiteral("EditReplaceText"));
  LabelReplaceText->setBuddy(EditReplaceText);
  CheckBoxReplacePrompt = new QCheckBox(QStringLiteral("&Prompt before replacing"), GroupBoxOptions);
  ButtonReplaceAll = new QPushButton(QStringLiteral("Replace &All"), this);
  // Replace All is never the Enter default, so a bulk replacement needs a click.
  ButtonReplaceAll->setAutoDefault(false);
  // Replace All closes the dialog with mrAll instead of accept, so the caller sees a distinct
  // result.
  connect(ButtonReplaceAll, &QPushButton::clicked, this, [this] { done(mrAll); });
  connect(EditFindText, &QLineEdit::textChanged, this, [this] { EditFindTextChange(EditFindText); });
  // This gives the row order of labels and edits, then the option box added to GroupBoxOptions,
  // then the button order.
  LayOut(QList<QWidget*>{LabelFindText, EditFindText, LabelReplaceText, EditReplaceText}, CheckBoxReplacePrompt,
         {ButtonOK, ButtonReplaceAll, ButtonCancel, ButtonHelp});
}

void TVX_ReplaceDlg::EditFindTextChange(QObject*) {
  const bool any = !EditFindText->text().isEmpty();
  // Both buttons follow the text: an empty search text disables replace-once and Replace All
  // together.
  ButtonOK->setEnabled(any);
  ButtonReplaceAll->setEnabled(any);
}
