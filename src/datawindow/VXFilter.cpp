/*
 * Lets the user pick a data column and one or two comparisons with values, then marks the rows
 * that match across the sheet. The constructor builds the controls and calls FormCreate before
 * connecting any signal, so FormCreate drives the enabling handlers itself. After that, each
 * control's signal updates a cached flag or an enabled state. ApplyFilter reads both conditions
 * from the operator and value boxes and tests every data row through the CaseFilter functions. It
 * then hands one match flag per row, with the tag, reset and show/hide options, to the model's
 * SetRowTags. Filter1Click shows the dialog modally on the data window's sheet model.
 */
#include "datawindow/VXFilter.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <new>
#include <vector>

#include "components/ZVDataSheet.h"
#include "datawindow/CaseFilter.h"
#include "datawindow/VXMain.h"
#include "platform/Colors.h"
#include "platform/FormFont.h"
#include "platform/SysUtils.h"
#include "platform/UiServices.h"

namespace {

constexpr int kHelpContext = 4175;

QComboBox* MakeOperatorBox(QWidget* Parent, bool LeadingBlank) {
  auto* box = new QComboBox(Parent);
  // Index 0 is (None) and indexes 1 to 6 are the six operators; ApplyFilter reads the index, so
  // the leading blank changes only how the text looks.
  box->addItem(QStringLiteral("(None)"));
  const QString blank = LeadingBlank ? QStringLiteral(" ") : QString();
  for (const char* op : {"=", ">", "<", ">=", "<=", "<>"}) box->addItem(blank + QString::fromLatin1(op));
  return box;
}

QComboBox* MakeValueBox(QWidget* Parent) {
  auto* box = new QComboBox(Parent);
  box->setEditable(true);
  // Typed values are not added to the drop-down list.
  box->setInsertPolicy(QComboBox::NoInsert);
  // The values that match what is typed are offered in a list; what is typed is not completed
  // behind the user's back ("10" must not become "10.100").
  box->completer()->setCompletionMode(QCompleter::PopupCompletion);
  return box;
}

}  // namespace

TVX_Filter::TVX_Filter(QWidget* AOwner, TSheetModel* Grid) : QDialog(AOwner), FGrid(Grid) {
  setObjectName(QStringLiteral("VX_Filter"));
  setWindowTitle(QStringLiteral("Filter Cases"));
  setWindowFlags(Qt::Dialog | Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setProperty("HelpContext", kHelpContext);

  LabelFilterVar = new QLabel(QStringLiteral("Filter variable:"), this);
  ComboBoxFilterVar = new QComboBox(this);
  ComboBoxFilterVar->setMaxVisibleItems(15);
  LabelFilterVar->setBuddy(ComboBoxFilterVar);

  GroupBoxConditions = new QGroupBox(QStringLiteral(" Condition(s) to be met by filter variable "), this);
  FCBRelOp1 = MakeOperatorBox(GroupBoxConditions, true);
  FCBValue1 = MakeValueBox(GroupBoxConditions);
  FCBRelOp2 = MakeOperatorBox(GroupBoxConditions, false);
  FCBValue2 = MakeValueBox(GroupBoxConditions);
  FRBAnd = new QRadioButton(QStringLiteral(" &And"), GroupBoxConditions);
  FRBOr = new QRadioButton(QStringLiteral(" &Or"), GroupBoxConditions);
  FRBAnd->setChecked(true);
  // The two pairs of radio buttons sit in separate exclusive groups, so And/Or and Tag/Untag each
  // keep one choice.
  auto* andOr = new QButtonGroup(this);
  andOr->addButton(FRBAnd);
  andOr->addButton(FRBOr);

  GroupBoxOptions = new QGroupBox(QStringLiteral(" Options "), this);
  FCheckBFullText = new QCheckBox(QStringLiteral("&Full text equality"), GroupBoxOptions);
  FCheckBResetMode = new QCheckBox(QStringLiteral("Full &Reset"), GroupBoxOptions);
  FCheckBHideShow = new QCheckBox(QStringLiteral("&Show/Hide"), GroupBoxOptions);

  LabelAction = new QLabel(QStringLiteral("Action:"), this);
  FRBInclude = new QRadioButton(QStringLiteral(" &Tag"), this);
  FRBExclude = new QRadioButton(QStringLiteral(" &Untag"), this);
  FRBInclude->setChecked(true);
  auto* action = new QButtonGroup(this);
  action->addButton(FRBInclude);
  action->addButton(FRBExclude);

  ButtonApply = new QPushButton(QStringLiteral("&Apply Filter"), this);
  ButtonClose = new QPushButton(QStringLiteral("&Close"), this);
  ButtonHlp = new QPushButton(QStringLiteral("&Help"), this);
  // Enter in a value box must not close the dialog.
  for (QPushButton* b : {ButtonApply, ButtonClose, ButtonHlp}) b->setAutoDefault(false);

  auto* cond = new QGridLayout(GroupBoxConditions);
  cond->addWidget(FCBRelOp1, 0, 0);
  cond->addWidget(FCBValue1, 0, 1);
  cond->addWidget(FCBRelOp2, 1, 0);
  cond->addWidget(FCBValue2, 1, 1);
  auto* andOrRow = new QHBoxLayout;
  andOrRow->addWidget(FRBAnd);
  andOrRow->addWidget(FRBOr);
  andOrRow->addStretch(1);
  cond->addLayout(andOrRow, 2, 0, 1, 2);
  cond->setColumnStretch(1, 1);

  auto* opts = new QVBoxLayout(GroupBoxOptions);
  opts->addWidget(FCheckBFullText);
  opts->addWidget(FCheckBResetMode);
  opts->addWidget(FCheckBHideShow);

  auto* top = new QHBoxLayout;
  top->addWidget(LabelFilterVar);
  top->addWidget(ComboBoxFilterVar, 1);
  auto* actionRow = new QHBoxLayout;
  actionRow->addWidget(LabelAction);
  actionRow->addWidget(FRBInclude);
  actionRow->addWidget(FRBExclude);
  actionRow->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ButtonApply);
  buttons->addStretch(1);
  buttons->addWidget(ButtonClose);
  buttons->addWidget(ButtonHlp);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(GroupBoxConditions);
  layout->addWidget(GroupBoxOptions);
  layout->addLayout(actionRow);
  layout->addLayout(buttons);

  // Called before the connects below, so the indexes FormCreate sets start no handler; it runs the
  // operator handlers by hand instead.
  FormCreate(this);

  connect(ComboBoxFilterVar, &QComboBox::currentIndexChanged, this,
          [this] { ComboBoxFilterVarChange(ComboBoxFilterVar); });
  connect(FCBRelOp1, &QComboBox::currentIndexChanged, this, [this] { FCBRelOp1Change(FCBRelOp1); });
  connect(FCBRelOp2, &QComboBox::currentIndexChanged, this, [this] { FCBRelOp2Change(FCBRelOp2); });
  connect(FCheckBFullText, &QCheckBox::clicked, this, [this] { FCheckBFullTextClick(FCheckBFullText); });
  connect(FCheckBResetMode, &QCheckBox::clicked, this, [this] { FCheckBResetModeClick(FCheckBResetMode); });
  connect(FCheckBHideShow, &QCheckBox::clicked, this, [this] { FCheckBHideShowClick(FCheckBHideShow); });
  for (QRadioButton* b : {FRBInclude, FRBExclude})
    connect(b, &QRadioButton::clicked, this, [this, b] { FRBIncludeExcludeClick(b); });
  for (QRadioButton* b : {FRBAnd, FRBOr})
    connect(b, &QRadioButton::clicked, this, [this, b] { FRBAndOrClick(b); });
  connect(ButtonApply, &QPushButton::clicked, this, [this] { ButtonApplyClick(ButtonApply); });
  connect(ButtonClose, &QPushButton::clicked, this, &QDialog::close);
  connect(ButtonHlp, &QPushButton::clicked, this, [this] { ButtonHlpClick(ButtonHlp); });
}

void TVX_Filter::FormCreate(QObject*) {
  SetFormFont(this);

  const int cols = FGrid->ColCount();
  // Column 0 is left out, so combo index i stands for column i + 1.
  for (int c = 1; c < cols; ++c) ComboBoxFilterVar->addItem(FGrid->GetColName(c));
  int index = 0;
  const TSelStatus status = FGrid->SelStatus();
  // With 5 columns the combo holds columns 1 to 4 at indexes 0 to 3; a selection starting at
  // column 3 gives index 2, and one starting at column 0 clamps to 0. Other selection kinds start
  // on the first variable.
  if (status == ssCells || status == ssColumns) index = std::clamp(FGrid->Selection().Left - 1, 0, cols - 2);
  ComboBoxFilterVar->setCurrentIndex(index);
  FFilterCol = index + 1;
  FillValueLists();

  FCBRelOp1->setCurrentIndex(0);
  FCBRelOp2->setCurrentIndex(0);
  FCBRelOp1Change(FCBRelOp1);
  FCBRelOp2Change(FCBRelOp2);
  // The flags are copied once here and then kept up to date by the click handlers.
  FFullText = FCheckBFullText->isChecked();
  FFullReset = FCheckBResetMode->isChecked();
  FShowHide = FCheckBHideShow->isChecked();
  FUntag = FRBExclude->isChecked();
  FOrMode = FRBOr->isChecked();
}

void TVX_Filter::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    QRect r = frameGeometry();
    // Centres on the screen area left free of the desktop's bars, using the frame so that the
    // title bar counts.
    r.moveCenter(s->availableGeometry().center());
    move(r.topLeft());
  }
}

void TVX_Filter::FillValueLists() {
  QStringList values;
  // Row 0 is skipped, as column 0 is in the variable list.
  for (int r = 1; r < FGrid->RowCount(); ++r) values << FGrid->Cells(FFilterCol, r);
  const QStringList unique = FilterValueList(values);
  for (QComboBox* box : {FCBValue1, FCBValue2}) {
    box->clear();
    box->addItems(unique);
    // Neither box starts with a value chosen or typed.
    box->setCurrentIndex(-1);
    box->clearEditText();
  }
}

void TVX_Filter::EnableValueBox(QComboBox* Box, bool Enabled) {
  Box->setEnabled(Enabled);
  QPalette p = Box->palette();
  // A disabled box also gets the work-space colour as its background.
  p.setColor(QPalette::Base, ToQColor(Enabled ? clWindow : clAppWorkSpace));
  Box->setPalette(p);
  // An editable box's line edit gets the same palette; a plain box has none.
  if (QLineEdit* e = Box->lineEdit()) e->setPalette(p);
}

void TVX_Filter::ComboBoxFilterVarChange(QObject*) {
  FFilterCol = ComboBoxFilterVar->currentIndex() + 1;
  FillValueLists();
}

void TVX_Filter::FCBRelOp1Change(QObject*) {
  const bool on = FCBRelOp1->currentIndex() > 0;
  EnableValueBox(FCBValue1, on);
  if (!on) FCBRelOp2->setCurrentIndex(0);  // runs FCBRelOp2Change when it changes
  EnableValueBox(FCBRelOp2, on);
  // Called whether or not the index changed, because enabling or disabling FCBRelOp2 emits no
  // signal, yet it decides FCBValue2's state.
  FCBRelOp2Change(FCBRelOp2);
  // Apply needs a first operator; the second is optional.
  ButtonApply->setEnabled(on);
}

void TVX_Filter::FCBRelOp2Change(QObject*) {
  // Needs both an enabled second operator box and an operator chosen in it.
  EnableValueBox(FCBValue2, FCBRelOp2->isEnabled() && FCBRelOp2->currentIndex() > 0);
}

void TVX_Filter::FCheckBFullTextClick(QObject*) { FFullText = FCheckBFullText->isChecked(); }

void TVX_Filter::FCheckBResetModeClick(QObject*) { FFullReset = FCheckBResetMode->isChecked(); }

void TVX_Filter::FRBIncludeExcludeClick(QObject*) { FUntag = FRBExclude->isChecked(); }

void TVX_Filter::FRBAndOrClick(QObject*) { FOrMode = FRBOr->isChecked(); }

void TVX_Filter::FCheckBHideShowClick(QObject*) { FShowHide = FCheckBHideShow->isChecked(); }

void TVX_Filter::ButtonApplyClick(QObject*) { ApplyFilter(FFilterCol); }

void TVX_Filter::ButtonHlpClick(QObject*) { UiServices().HelpContext(kHelpContext); }

// Both match helpers use the last condition that ApplyFilter stored in the fields.
bool TVX_Filter::MatchNumber(double X) { return FilterMatchNumber(FOperator, X, FNumValue); }

bool TVX_Filter::MatchText(const QString& S) { return FilterMatchText(FOperator, S, FTextValue, FFullText); }

void TVX_Filter::ApplyFilter(int ACol) {
  TFilterSettings settings;
  settings.Cond1 = MakeFilterCondition(uint8_t(std::max(0, FCBRelOp1->currentIndex())), FCBValue1->currentText());
  // With no first operator, nothing is tagged and the stored fields stay as they were.
  if (settings.Cond1.Operator == 0) return;
  settings.Cond2 = MakeFilterCondition(uint8_t(std::max(0, FCBRelOp2->currentIndex())), FCBValue2->currentText());
  settings.FullText = FFullText;
  settings.OrMode = FOrMode;
  // The fields show the condition evaluated last.
  const TFilterCondition& last = settings.Cond2.Operator ? settings.Cond2 : settings.Cond1;
  FOperator = last.Operator;
  FTextValue = last.TextValue;
  // A text value leaves FNumValue at whatever the previous apply stored.
  if (last.Numeric) FNumValue = last.NumValue;

  const int rows = FGrid->RowCount();
  std::vector<bool> match;
  try {
    // One flag per row, row 0 included; that flag stays false since the loop starts at 1.
    match.assign(size_t(rows), false);
  } catch (const std::bad_alloc&) {
    UiServices().MessageDlg(QStringLiteral("Not enough memory for the operation."), mtError, mbOKOnly, 0);
    return;
  }
  for (int r = 1; r < rows; ++r) {
    TFilterValue v;
    v.Text = FGrid->Cells(ACol, r);
    // The cell's text is always passed; IsNumber says whether GetNumber also read a number from
    // it.
    v.IsNumber = FGrid->GetNumber(ACol, r, v.Number);
    match[size_t(r)] = FilterCaseMatches(settings, v);
  }
  // Each option goes to the model as given: full reset and untag as 1 or 0, show/hide as a flag.
  FGrid->SetRowTags(match, FFullReset ? 1 : 0, FUntag ? 1 : 0, FShowHide);
}

// ---- The data window's command ----

void TVX_Main::Filter1Click(QObject*) {
  // A stack dialog on the sheet's model; it is destroyed when exec returns, so its settings last
  // for one use only.
  TVX_Filter dlg(this, &ZVDataSheet1->Model());
  dlg.exec();
}
