#pragma once
// An item delegate for grids whose edited cells are read as they are typed: its line editor
// reports every change of its text, not only the finished entry.
#include <QStyledItemDelegate>
#include <functional>

class TEditTextDelegate : public QStyledItemDelegate {
 public:
  explicit TEditTextDelegate(QObject* Parent) : QStyledItemDelegate(Parent) {}

  // Every change of the editor's text, as typed.
  std::function<void(int ACol, int ARow, const QString& Value)> OnSetEditText;
  // When set, the cell's own text: the editor starts from it and shows it again when the handler
  // put another text into the cell (a refused entry); the cell then keeps what the handler left
  // in it. When not set, the editor works on the item's text as usual.
  std::function<QString(int ACol, int ARow)> OnGetCellText;

  QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
  void setEditorData(QWidget* Editor, const QModelIndex& Index) const override;
  void setModelData(QWidget* Editor, QAbstractItemModel* Model, const QModelIndex& Index) const override;
};
