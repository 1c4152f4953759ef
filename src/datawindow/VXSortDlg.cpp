/*
 * Builds a modal dialog that sorts the data window's sheet rows on one chosen column. FormCreate
 * fills the column list from the sheet and presets the order, scope and column from the sheet's
 * sort direction and selection. OK runs ApplySort, which sets the sheet's direction, sorts either
 * all data rows or the selected rows, and then reloads the linked graphs. The dialog is centred on
 * the desktop each time it is shown.
 */
#include "datawindow/VXSortDlg.h"

#include <new>

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "datawindow/VXMain.h"
#include "graphs/VXGraphs.h"
#include "platform/DialogParts.h"
#include "platform/FormFont.h"
#include "platform/UiServices.h"
#include "platform/WaitCursor.h"

TVX_SortDlg::TVX_SortDlg(TVX_Main* AOwner) : QDialog(AOwner), FMain(AOwner) {
  setObjectName(QStringLiteral("VX_SortDlg"));
  setWindowTitle(QStringLiteral("Sort on Variable"));
  setWindowFlags(Qt::Dialog | Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);

  SOVLabel = new QLabel(QStringLiteral("Sort on this &variable:"), this);
  SOVComboBoxIndexVar = new QComboBox(this);
  SOVComboBoxIndexVar->setMaxVisibleItems(15);
  // Every control has its key, as in the program's other dialogs.
  SOVLabel->setBuddy(SOVComboBoxIndexVar);

  RadioGroupSortScope = new QGroupBox(QStringLiteral(" Sort scope "), this);
  SortScopeAll = new QRadioButton(QStringLiteral("&All cases"), RadioGroupSortScope);
  SortScopeSelection = new QRadioButton(QStringLiteral("Cases within current &selection"), RadioGroupSortScope);
  auto* scope = new QVBoxLayout(RadioGroupSortScope);
  scope->addWidget(SortScopeAll);
  scope->addWidget(SortScopeSelection);

  RadioGroupSortOrder = new QGroupBox(QStringLiteral(" Sort order "), this);
  SortOrderAscending = new QRadioButton(QStringLiteral("Asc&ending"), RadioGroupSortOrder);
  SortOrderDescending = new QRadioButton(QStringLiteral("&Descending"), RadioGroupSortOrder);
  auto* order = new QVBoxLayout(RadioGroupSortOrder);
  order->addWidget(SortOrderAscending);
  order->addWidget(SortOrderDescending);

  ButtonCancel = new QPushButton(QStringLiteral("&Cancel"), this);
  ButtonOK = new QPushButton(QStringLiteral("&OK"), this);
  ButtonHlp = new QPushButton(QStringLiteral("&Help"), this);
  // Enter cancels: a sort takes a deliberate OK.
  ButtonOK->setAutoDefault(false);
  ButtonHlp->setAutoDefault(false);
  ButtonCancel->setDefault(true);
  // The sort runs before accept(), so the sheet is already reordered when the dialog's exec()
  // returns.
  connect(ButtonOK, &QPushButton::clicked, this, [this] {
    ButtonOKClick(ButtonOK);
    accept();
  });
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(ButtonHlp, &QPushButton::clicked, this, [this] { ButtonHlpClick(ButtonHlp); });

  auto* groups = new QHBoxLayout;
  groups->addWidget(RadioGroupSortScope);
  groups->addWidget(RadioGroupSortOrder);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ButtonHlp);
  buttons->addStretch(1);
  buttons->addWidget(ButtonCancel);
  buttons->addWidget(ButtonOK);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(SOVLabel);
  layout->addWidget(SOVComboBoxIndexVar);
  layout->addLayout(groups);
  layout->addLayout(buttons);

  FormCreate(this);
}

void TVX_SortDlg::FormCreate(QObject*) {
  SetFormFont(this);

  TSheetModel* g = &FMain->SheetModel();
  // Item i stands for column i + 1.
  for (int c = 1; c < g->ColCount(); ++c) SOVComboBoxIndexVar->addItem(g->GetColName(c));
  SOVComboBoxIndexVar->setCurrentIndex(0);
  (g->SortDirection() == sdDescending ? SortOrderDescending : SortOrderAscending)->setChecked(true);

  const TGridRect sel = g->Selection();
  // A column outside 1..ColCount-1 is ignored and item 0 stays chosen; sel.Left 3 picks item 2.
  auto chooseColumn = [&](int Col) {
    if (Col >= 1 && Col < g->ColCount()) SOVComboBoxIndexVar->setCurrentIndex(Col - 1);
  };
  // A cell or row selection presets the selection scope; a column selection sorts all cases but
  // preselects its first column.
  switch (g->SelStatus()) {
    case ssCells:
      SortScopeSelection->setChecked(true);
      chooseColumn(sel.Left);
      break;
    case ssRows:
      SortScopeSelection->setChecked(true);
      break;
    case ssColumns:
      SortScopeAll->setChecked(true);
      chooseColumn(sel.Left);
      break;
    case ssAllColumns:
      SortScopeAll->setChecked(true);
      break;
  }
}

void TVX_SortDlg::ApplySort() {
  TSheetModel* g = &FMain->SheetModel();
  g->SetSortDirection(SortOrderDescending->isChecked() ? sdDescending : sdAscending);
  int first = 1;
  // Row 0 is left out of a full sort: with RowCount 11, rows 1 to 10 are sorted.
  int last = g->RowCount() - 1;
  if (SortScopeSelection->isChecked()) {
    const TGridRect sel = g->Selection();
    first = sel.Top;
    last = sel.Bottom;
  }
  TWaitCursor wait;
  try {
    // Item index back to column number: item 0 sorts column 1.
    g->SortRows(SOVComboBoxIndexVar->currentIndex() + 1, first, last);
  } catch (const std::bad_alloc&) {
    FMain->ReportNoMemory(QStringLiteral("Sort"));
    return;
  }
  // The rows moved: the plot reloads every variable and the case tags.
  if (FMain->GraphsLinked() && VX_Graphs) {
    VX_Graphs->UpdateTaggedFlags();
    VX_Graphs->ReloadAll();
  }
}

void TVX_SortDlg::ButtonOKClick(QObject*) { ApplySort(); }

void TVX_SortDlg::ButtonHlpClick(QObject*) { UiServices().HelpContext(0); }

void TVX_SortDlg::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  // Runs after the base show, so the dialog is placed at its final size.
  CentreOnDesktop(this);
}
