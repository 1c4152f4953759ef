#pragma once
// "Replace": the search and replacement texts, the case, whole-word and prompt options and the
// scope of a sheet replacement. Closes with Ok (replace at the first hit) or Replace All.
#include "datawindow/SearchDlg.h"

class TVX_ReplaceDlg : public TSearchDlg {
  Q_OBJECT
 public:
  explicit TVX_ReplaceDlg(QWidget* AOwner);

  QLabel* LabelReplaceText;
  QLineEdit* EditReplaceText;
  QCheckBox* CheckBoxReplacePrompt;
  QPushButton* ButtonReplaceAll;

  void EditFindTextChange(QObject* Sender);
};
