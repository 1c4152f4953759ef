/*
 * Sets up the Find dialog on the shared search dialog, with one text edit and OK, Cancel and Help
 * buttons; OK follows the search text.
 */
#include "datawindow/VXFindDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TVX_FindDlg::TVX_FindDlg(QWidget* AOwner)
    : TSearchDlg(AOwner, QStringLiteral("VX_FindDlg"), QStringLiteral("Find"), QStringLiteral("C&ase sensitive")) {
  // Each edit runs the check again, so OK is enabled only while the text is not empty.
  connect(EditFindText, &QLineEdit::textChanged, this, [this] { EditFindTextChange(EditFindText); });
  LayOut(QList<QWidget*>{LabelFindText, EditFindText}, nullptr, {ButtonOK, ButtonCancel, ButtonHelp});
}

void TVX_FindDlg::EditFindTextChange(QObject*) { ButtonOK->setEnabled(!EditFindText->text().isEmpty()); }
