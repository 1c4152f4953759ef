#pragma once
// "Find": the search text, case and whole-word options and the scope of a sheet search. The data
// window fills it, runs it modally and reads it back; the search itself is the grid's.
#include "datawindow/SearchDlg.h"

class TVX_FindDlg : public TSearchDlg {
  Q_OBJECT
 public:
  explicit TVX_FindDlg(QWidget* AOwner);

  void EditFindTextChange(QObject* Sender);
};
