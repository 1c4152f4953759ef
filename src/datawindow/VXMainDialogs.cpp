// The data window's sheet dialogs: display format, sort, system set and description.
#include <QDialog>
#include <QLineEdit>

#include "components/ZVDataSheet.h"
#include "datawindow/VXDispFormat.h"
#include "datawindow/VXHeadL.h"
#include "datawindow/VXMain.h"
#include "datawindow/VXSSEditor.h"
#include "datawindow/VXSortDlg.h"

namespace {

// Text without leading and trailing blanks and control characters.
QString TrimText(const QString& S) {
  int first = 0;
  int last = S.size() - 1;
  while (first <= last && S[first].unicode() <= ' ') ++first;
  while (last >= first && S[last].unicode() <= ' ') --last;
  return S.mid(first, last - first + 1);
}

}  // namespace

void TVX_Main::VarDispFormat1Click(QObject*) {
  TVX_DispFormat dlg(this);
  // The first selected column fills the dialog; the result goes to every selected column.
  dlg.ShowColumn(ZVDataSheet1->Selection().Left);
  if (dlg.exec() == QDialog::Accepted && !dlg.Unchanged()) dlg.ApplyFormat();
}

void TVX_Main::SortClick(QObject*) {
  // The sheet sorts nothing under an open edit: what was typed is stored first.
  ZVDataSheet1->HideEditor();
  TVX_SortDlg dlg(this);
  dlg.exec();
}

void TVX_Main::EditSystemSet1Click(QObject*) {
  TVX_SSEditor dlg(this);
  dlg.exec();
}

void TVX_Main::HeaderLine1Click(QObject*) {
  TVX_EditHeaderLine dlg(this);
  if (dlg.exec() != QDialog::Accepted) return;
  const QString text = dlg.EditHeaderLine->text();
  if (text != DescriptionPrompt) ChangeDescription(TrimText(text));
}
