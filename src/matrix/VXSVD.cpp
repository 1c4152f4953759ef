/*
 * Builds the options dialog for the SVD report and turns its choices into that report. The
 * constructor lays out the widgets, then FormCreate fills the case-label combo from the sheet's
 * header row and preselects a column headed "Label". Each combo item's index equals the sheet
 * column it stands for, with item 0 meaning no labels. WriteSvdReport reads the check boxes and
 * the chosen number format. It also collects one label per case from the top of the selection and
 * one name per variable column, then hands everything with the matrices to BuildSvdReport, which
 * fills the report lines.
 */
#include "matrix/VXSVD.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "components/SheetModel.h"
#include "platform/DateTimeUtil.h"
#include "platform/DialogParts.h"
#include "platform/FormFont.h"
#include "platform/UiServices.h"
#include "platform/WaitCursor.h"

// Starts null; the constructor shown here never assigns it.
TVx_SVD* Vx_SVD = nullptr;

namespace {

// One help context serves both the base dialog and the Help button, so the two always open the
// same topic.
constexpr int kHelpContext = 4200;

}  // namespace

TVx_SVD::TVx_SVD(TSheetModel* Sheet, QWidget* Parent) : TSelectionMatrixDialog(Sheet, Parent, kHelpContext) {
  setWindowFlags(Qt::Dialog | Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setWindowTitle(QStringLiteral("Singular Value Decomposition"));
  CreateComponents();
  FormCreate();
}

void TVx_SVD::CreateComponents() {
  auto* root = new QVBoxLayout(this);

  auto* labels = new QGroupBox(QStringLiteral(" Take case labels from: "), this);
  auto* labelsLayout = new QVBoxLayout(labels);
  SVDCBoxCaseNames = new QComboBox(labels);
  SVDCBoxCaseNames->setEditable(false);
  labelsLayout->addWidget(SVDCBoxCaseNames);
  root->addWidget(labels);

  root->addWidget(new QLabel(QStringLiteral(" Output Options "), this));
  ChkBoxCaseNumbers = new QCheckBox(QStringLiteral("Case &numbers"), this);
  ChkBoxCaseNames = new QCheckBox(QStringLiteral("Case &labels"), this);
  ChkBoxVarNames = new QCheckBox(QStringLiteral("&Variable names"), this);
  ChkBoxVectorizeW = new QCheckBox(QStringLiteral("&W matrix as a vector"), this);
  // All four output options start checked.
  for (QCheckBox* b : {ChkBoxCaseNumbers, ChkBoxCaseNames, ChkBoxVarNames, ChkBoxVectorizeW}) {
    b->setChecked(true);
    root->addWidget(b);
  }

  SVDRGroupNumberFormat = new QGroupBox(QStringLiteral(" Number format "), this);
  auto* grid = new QGridLayout(SVDRGroupNumberFormat);
  auto* group = new QButtonGroup(SVDRGroupNumberFormat);
  for (int i = 0; i < MatrixFormatCount; ++i) {
    NumberFormatButtons[i] = new QRadioButton(QString::fromLatin1(MatrixFormatCaptions[i]), SVDRGroupNumberFormat);
    // Buttons in one QButtonGroup are exclusive, so at most one format is checked at a time.
    group->addButton(NumberFormatButtons[i], i);
    // Two columns, filled column by column.
    grid->addWidget(NumberFormatButtons[i], i % 2, i / 2);
  }
  // The first format is the default, matching the fallback of NumberFormat when nothing is
  // checked.
  NumberFormatButtons[0]->setChecked(true);
  root->addWidget(SVDRGroupNumberFormat);

  std::tie(ButtonOK, ButtonCancel, ButtonHelp) = AddOkCancelHelp(
      this, root, QStringLiteral("&OK"), [this] { ButtonHelpClick(ButtonHelp); }, false);
  // FormCreate blocks this signal while it refills the combo and sets the check box state itself
  // instead.
  connect(SVDCBoxCaseNames, &QComboBox::currentIndexChanged, this,
          [this] { SVDCBoxCaseNamesChange(SVDCBoxCaseNames); });
}

void TVx_SVD::FormCreate() {
  SetFormFont(this);
  // Keeps clear() and addItem() from firing currentIndexChanged while the list is only half built.
  const QSignalBlocker block(SVDCBoxCaseNames);
  SVDCBoxCaseNames->clear();
  int chosen = 0;
  // Without a sheet, cols is 1 and the combo holds only "(None)"; otherwise item c is the header
  // cell of column c.
  const int cols = FSheet ? FSheet->ColCount() : 1;
  for (int c = 0; c < cols; ++c) {
    const QString text = c == 0 ? QStringLiteral("(None)") : FSheet->Cells(c, 0);
    SVDCBoxCaseNames->addItem(text);
    // Only the first column whose header equals "Label", ignoring case, is taken, and c > 0 keeps
    // "(None)" from matching; for headers "(None)", "Id", "label", "Label" the choice is 2.
    if (chosen == 0 && c > 0 && text.compare(QStringLiteral("Label"), Qt::CaseInsensitive) == 0) chosen = c;
  }
  SVDCBoxCaseNames->setCurrentIndex(chosen);
  // The Case labels box makes sense only once a label column is chosen.
  ChkBoxCaseNames->setEnabled(chosen > 0);
}

void TVx_SVD::SVDCBoxCaseNamesChange(QObject*) { ChkBoxCaseNames->setEnabled(SVDCBoxCaseNames->currentIndex() > 0); }

void TVx_SVD::ButtonHelpClick(QObject*) { UiServices().HelpContext(kHelpContext); }

int TVx_SVD::NumberFormat() const {
  // Returns the first checked button's index; with none checked the result falls back to format 0.
  for (int i = 0; i < MatrixFormatCount; ++i)
    if (NumberFormatButtons[i]->isChecked()) return i;
  return 0;
}

void TVx_SVD::SetNumberFormat(int Index) {
  // Indexes outside 0..MatrixFormatCount-1 are ignored and leave the current choice unchanged.
  if (Index >= 0 && Index < MatrixFormatCount) NumberFormatButtons[Index]->setChecked(true);
}

int TVx_SVD::WriteSvdReport() {
  const TWaitCursor wait;
  TSvdReportData d;
  if (Links.VersionText) d.VersionText = Links.VersionText();
  if (Links.DataFileName) d.DataFileName = Links.DataFileName();
  d.DateTimeText = FormatDateTime(QStringLiteral("c"), Now());
  // Uses the smaller row of the selection, so a selection made bottom-up starts at the same case.
  const int top = std::min(FSelection.Top, FSelection.Bottom);
  d.FirstRow = top;
  d.CaseNumbers = ChkBoxCaseNumbers->isChecked();
  const int labelCol = SVDCBoxCaseNames->currentIndex();
  // Since the combo index is the sheet column, labelCol can be passed straight to Cells.
  d.CaseLabels = labelCol > 0 && ChkBoxCaseNames->isChecked();
  if (d.CaseLabels) {
    d.LabelCaption = SVDCBoxCaseNames->currentText();
    // Case j reads row top + j; with top 3 and 4 cases, rows 3 to 6 are used. Without a sheet each
    // label is empty.
    for (int j = 0; j < FNumCases; ++j) d.Labels << (FSheet ? FSheet->Cells(labelCol, top + j) : QString());
  }
  d.VarNames = ChkBoxVarNames->isChecked();
  if (d.VarNames)
    for (int i = 0; i < FNumVars && i < MaxMatrixSize; ++i)
      d.Names << (FSheet ? FSheet->GetColName(FVarCols[i]) : QString());
  d.VectorizeW = ChkBoxVectorizeW->isChecked();
  d.Format = NumberFormat();

  QStringList lines;
  const int code = BuildSvdReport(d, FMatrixA, FMatrixV, FValuesW, FNumVars, FNumCases, lines, FReportResult);
  // A non-zero code leaves the TextPad untouched and is handed back to the caller.
  if (code == 0 && Links.ReportLines) Links.ReportLines(lines);
  return code;
}
