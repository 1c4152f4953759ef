/*
 * The line editor hands each keystroke to OnSetEditText, then reads the cell back and shows that
 * text, so the cell rather than the editor holds the entry.
 */
#include "platform/EditTextDelegate.h"

#include <QLineEdit>

QWidget* TEditTextDelegate::createEditor(QWidget* Parent, const QStyleOptionViewItem&, const QModelIndex& Index) const {
  auto* edit = new QLineEdit(Parent);
  const int col = Index.column(), row = Index.row();
  // textEdited fires only for user edits, so the setText below does not re-enter this handler.
  QObject::connect(edit, &QLineEdit::textEdited, edit, [this, edit, col, row](const QString& Text) {
    if (OnSetEditText) OnSetEditText(col, row, Text);
    if (!OnGetCellText) return;
    const QString now = OnGetCellText(col, row);
    if (now != edit->text()) edit->setText(now);
  });
  return edit;
}

void TEditTextDelegate::setEditorData(QWidget* Editor, const QModelIndex& Index) const {
  if (OnGetCellText)
    static_cast<QLineEdit*>(Editor)->setText(OnGetCellText(Index.column(), Index.row()));
  else
    QStyledItemDelegate::setEditorData(Editor, Index);
}

void TEditTextDelegate::setModelData(QWidget* Editor, QAbstractItemModel* Model, const QModelIndex& Index) const {
  // With OnGetCellText set, the handlers have already written the cell, so nothing is written
  // back.
  if (!OnGetCellText) QStyledItemDelegate::setModelData(Editor, Model, Index);
}
