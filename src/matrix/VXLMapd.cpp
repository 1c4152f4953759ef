/*
 * Runs the Coordinate Mapping command. RunCoordinateMapping reads the tagged variables over the
 * selected cases and decomposes that matrix with SvdRank. It then fills a two-page dialog with the
 * mapping notes, a weight for each component and the singular values. Only an accepted dialog
 * calls ApplyMapping, which gathers the settings into a TMappingRun for MapCoordinates along with
 * the original matrix and its decomposition. Weight edits pass through the grid's delegate into
 * FWeights as they are typed, and leaving the grid normalizes them all.
 */
#include "matrix/VXLMapd.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

#include "components/SheetModel.h"
#include "matrix/CoordinateMapping.h"
#include "matrix/MappingNotes.h"
#include "matrix/SelectionMatrix.h"
#include "platform/DialogParts.h"
#include "platform/EditTextDelegate.h"
#include "platform/FormFont.h"
#include "platform/SysUtils.h"
#include "platform/UiServices.h"
#include "platform/WaitCursor.h"

TVX_CMappingDialog* VX_CMappingDialog = nullptr;

namespace {

constexpr int kHelpContext = 4180;
constexpr int kRowsHelpContext = 4040;
constexpr TColor kLightColor = 0xBAF0F8;
const QString kContext = QStringLiteral("Coordinate Mapping");
const QString kRowsMessage = QStringLiteral(
    "Coordinate Mapping: This command requires that you previously select a range of cases "
    "(rows). The cases comprised in this range should specify the composition of the new "
    "variables in terms of the current system set.\r\n\r\nPress F1 or click the Help button "
    "for more information.");

// A weight as the grid shows it: a blank and two decimals.
QString WeightText(double W) { return QLatin1Char(' ') + FloatToStrF(W, ffFixed, 15, 2); }

// Scientific notation with 9 significant digits (1.23456789E-12).
QString SciText(double X) { return FloatToStrF(X, ffExponent, 9, 0); }

// Base colours text areas and cells and Window the background; both are set so the whole widget
// takes the colour.
void SetBaseColor(QWidget* W, TColor Color) {
  QPalette p = W->palette();
  p.setColor(QPalette::Base, ToQColor(Color));
  p.setColor(QPalette::Window, ToQColor(Color));
  W->setPalette(p);
}

// Walks up the parent chain from W; W itself counts as inside, and a null W never is.
bool Inside(const QWidget* W, const QWidget* Parent) {
  for (; W; W = W->parentWidget())
    if (W == Parent) return true;
  return false;
}

}  // namespace

TVX_CMappingDialog::TVX_CMappingDialog(TSheetModel* Sheet, QWidget* Parent)
    : TSelectionMatrixDialog(Sheet, Parent, kHelpContext) {
  // A title and a close button only, with no minimise or maximise.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setWindowTitle(QStringLiteral("Coordinate Mapping"));
  CreateComponents();
  FormCreate();
}

// The focus watch must not outlive the dialog's own part: children losing focus as they are
// destroyed would otherwise call into it.
TVX_CMappingDialog::~TVX_CMappingDialog() { disconnect(FFocusWatch); }

void TVX_CMappingDialog::CreateComponents() {
  auto* root = new QVBoxLayout(this);
  CMPageControl = new QTabWidget(this);
  root->addWidget(CMPageControl);

  // General page.
  auto* general = new QWidget;
  auto* g = new QVBoxLayout(general);
  g->addWidget(new QLabel(QStringLiteral("  Options  "), general));
  CMRadioGroupMappingScope = new QGroupBox(QStringLiteral(" Mapping Scope "), general);
  auto* scope = new QGridLayout(CMRadioGroupMappingScope);
  auto* scopeGroup = new QButtonGroup(CMRadioGroupMappingScope);
  const char* scopes[2] = {"All cases", "Tagged cases"};
  for (int i = 0; i < 2; ++i) {
    CMScopeButtons[i] = new QRadioButton(QString::fromLatin1(scopes[i]), CMRadioGroupMappingScope);
    scopeGroup->addButton(CMScopeButtons[i], i);
    scope->addWidget(CMScopeButtons[i], 0, i);
  }
  // Tagged cases is the default scope; the ids 0 and 1 match what MappingScope reads back.
  CMScopeButtons[1]->setChecked(true);
  g->addWidget(CMRadioGroupMappingScope);
  auto* names = new QGroupBox(QStringLiteral(" Take new variable names from: "), general);
  auto* namesLayout = new QVBoxLayout(names);
  CMCBoxNewVarNames = new QComboBox(names);
  CMCBoxNewVarNames->setEditable(false);
  namesLayout->addWidget(CMCBoxNewVarNames);
  g->addWidget(names);
  CMCheckBoxNewSystemSet = new QCheckBox(QStringLiteral("Change system set to the new variables"), general);
  CMCheckBoxNewSystemSet->setChecked(true);
  g->addWidget(CMCheckBoxNewSystemSet);
  g->addWidget(new QLabel(QStringLiteral("  Notes  "), general));
  CMMemo = new QPlainTextEdit(general);
  CMMemo->setReadOnly(true);
  CMMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  SetBaseColor(CMMemo, kLightColor);
  g->addWidget(CMMemo);
  CMPageControl->addTab(general, QStringLiteral(" General "));

  // Advanced page.
  auto* advanced = new QWidget;
  auto* a = new QVBoxLayout(advanced);
  a->addWidget(new QLabel(QStringLiteral(" Apply these weights to old components: "), advanced));
  // Row 0 holds the component names and row 1 their weights; the columns are added, one per
  // variable, when the command runs.
  CMStringGridWeights = new QTableWidget(2, 0, advanced);
  CMStringGridWeights->horizontalHeader()->hide();
  CMStringGridWeights->verticalHeader()->hide();
  // Every change of an edited weight goes to the dialog as it is typed; a refused text is put back
  // into the editor at once.
  auto* weightEditor = new TEditTextDelegate(this);
  weightEditor->OnSetEditText = [this](int ACol, int ARow, const QString& Value) {
    // The text is stored first and then checked, so a refused value is overwritten by the stored
    // weight.
    SetWeightCell(ACol, ARow, Value);
    CMStringGridWeightsSetEditText(CMStringGridWeights, ACol, ARow, Value);
  };
  // The editor opens on the cell's current text.
  weightEditor->OnGetCellText = [this](int ACol, int ARow) { return WeightCell(ACol, ARow); };
  CMStringGridWeights->setItemDelegate(weightEditor);
  CMStringGridWeights->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::DoubleClicked |
                                       QAbstractItemView::AnyKeyPressed);
  CMStringGridWeights->setTabKeyNavigation(true);
  a->addWidget(CMStringGridWeights);
  LabelWeights = new QLabel(
      QStringLiteral("(Weights are applied only if the system is effectively overdetermined. Press <Enter> to edit "
                     "selected value. Use arrow keys to scroll values into view)"),
      advanced);
  LabelWeights->setWordWrap(true);
  a->addWidget(LabelWeights);
  a->addWidget(new QLabel(QStringLiteral(" Properties of the transformation  matrix: "), advanced));
  CMLabelNZero = new QLabel(advanced);
  CMLabelRank = new QLabel(advanced);
  CMLabelExpectedRank = new QLabel(advanced);
  a->addWidget(CMLabelNZero);
  a->addWidget(CMLabelRank);
  a->addWidget(CMLabelExpectedRank);
  a->addWidget(new QLabel(QStringLiteral("Singular values:"), advanced));
  CMStringGridSValues = new QTableWidget(1, 0, advanced);
  CMStringGridSValues->horizontalHeader()->hide();
  CMStringGridSValues->verticalHeader()->hide();
  CMStringGridSValues->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SetBaseColor(CMStringGridSValues, kLightColor);
  a->addWidget(CMStringGridSValues);
  LabelSVs = new QLabel(QStringLiteral("(use arrow keys to scroll values into view)"), advanced);
  a->addWidget(LabelSVs);
  CMPageControl->addTab(advanced, QStringLiteral(" Advanced "));

  std::tie(ButtonOK, ButtonCancel, ButtonHelp) = AddOkCancelHelp(
      this, root, QStringLiteral("OK"), [this] { CMBHelpClick(ButtonHelp); }, false);
  // Leaving the weight grid: focus moves from it (or its editor) to anything outside it.
  FFocusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* Old, QWidget* Now) {
    // A null Now, focus leaving the application, also counts as leaving the grid.
    if (Inside(Old, CMStringGridWeights) && !Inside(Now, CMStringGridWeights))
      CMStringGridWeightsExit(CMStringGridWeights);
  });
}

void TVX_CMappingDialog::FormCreate() {
  const QFont f = FormFont();
  setFont(f);
  LabelWeights->setFont(f);
  LabelSVs->setFont(f);
  // "^j" spans a tall ascender and a descender, giving the height of one line of text.
  const int rowHeight = QFontMetrics(f).boundingRect(QStringLiteral("^j")).height() + 4;
  // Both grids are exactly as high as their rows: a scroll bar would cover them. The arrow keys
  // bring further values into view, as the notes under the grids say.
  for (QTableWidget* t : {CMStringGridWeights, CMStringGridSValues}) {
    t->verticalHeader()->setDefaultSectionSize(rowHeight);
    t->verticalHeader()->setMinimumSectionSize(1);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }
  CMStringGridWeights->setFixedHeight(2 * rowHeight + 4);
  CMStringGridSValues->setFixedHeight(rowHeight + 4);
  // Weights start disabled; RunCoordinateMapping enables them only when the notes allow it.
  EnableWeights(false);

  // Filling the box fires no change signals.
  const QSignalBlocker block(CMCBoxNewVarNames);
  CMCBoxNewVarNames->clear();
  CMCBoxNewVarNames->addItem(QStringLiteral("(Assign default names)"));
  int chosen = 0;
  const int cols = FSheet ? FSheet->ColCount() : 1;
  // Item c stands for sheet column c, since item 0 is the default-names entry. The first column
  // named "Label", in any case, is preselected, else the defaults. Without a sheet only the
  // default entry is listed.
  for (int c = 1; c < cols; ++c) {
    const QString name = FSheet->GetColName(c);
    CMCBoxNewVarNames->addItem(name);
    if (chosen == 0 && name.compare(QStringLiteral("Label"), Qt::CaseInsensitive) == 0) chosen = c;
  }
  CMCBoxNewVarNames->setCurrentIndex(chosen);
}

// 0 for all cases, 1 for tagged cases; ApplyMapping maps only tagged cases for 1.
int TVX_CMappingDialog::MappingScope() const { return CMScopeButtons[0]->isChecked() ? 0 : 1; }

void TVX_CMappingDialog::SetMappingScope(int Index) {
  // Any other index leaves the scope as it is.
  if (Index == 0 || Index == 1) CMScopeButtons[Index]->setChecked(true);
}

QString TVX_CMappingDialog::WeightCell(int ACol, int ARow) const {
  const QTableWidgetItem* it = CMStringGridWeights->item(ARow, ACol);
  return it ? it->text() : QString();
}

void TVX_CMappingDialog::SetWeightCell(int ACol, int ARow, const QString& Value) {
  // Cells outside the grid are ignored.
  if (ACol < 0 || ARow < 0 || ACol >= CMStringGridWeights->columnCount() || ARow >= CMStringGridWeights->rowCount())
    return;
  QTableWidgetItem* it = CMStringGridWeights->item(ARow, ACol);
  if (!it) {
    it = new QTableWidgetItem;
    // Name cells in row 0 are only enabled, so they can be neither selected nor edited, and get
    // the light background.
    if (ARow == 0) {
      it->setFlags(Qt::ItemIsEnabled);
      it->setBackground(ToQColor(kLightColor));
    }
    CMStringGridWeights->setItem(ARow, ACol, it);
  }
  it->setText(Value);
}

void TVX_CMappingDialog::EnableWeights(bool Enable) {
  CMStringGridWeights->setEnabled(Enable);
  // A disabled grid takes the button-shadow colour.
  SetBaseColor(CMStringGridWeights, Enable ? clWindow : clBtnShadow);
}

void TVX_CMappingDialog::SetMemoColor(TColor Color) {
  QPalette p = CMMemo->palette();
  p.setColor(QPalette::Text, ToQColor(Color));
  CMMemo->setPalette(p);
}

void TVX_CMappingDialog::CMStringGridWeightsSetEditText(QObject*, int ACol, int ARow, const QString& Value) {
  const int i = ACol + 1;
  // Only row 1 holds weights; column ACol is component ACol + 1, and columns past FNumVars are
  // ignored.
  if (ARow != 1 || i < 1 || i > FNumVars) return;
  double w = 0;
  // Only a positive number is taken; for "0", "-2" or "abc" the cell shows the stored weight
  // again.
  if (TryTextToFloat(Value.trimmed(), w) && w > 0)
    FWeights[i] = w;
  else
    SetWeightCell(ACol, ARow, WeightText(FWeights[i]));
}

void TVX_CMappingDialog::CMStringGridWeightsExit(QObject*) {
  for (int i = 1; i <= FNumVars; ++i) {
    // Each weight is made non-negative, and a zero becomes 1.0 with a warning naming the component
    // from row 0. Each cell is then rewritten in the grid's format, so a stored 3 shows as "
    // 3.00".
    FWeights[i] = std::fabs(FWeights[i]);
    if (FWeights[i] == 0) {
      UiServices().MessageDlg(QStringLiteral("Row Weights: Zero entry for component ") + WeightCell(i - 1, 0) +
                                  QStringLiteral("\n\rThis entry will be (re)set to 1.0"),
                              mtWarning, mbOKOnly, 0);
      FWeights[i] = 1.0;
    }
    SetWeightCell(i - 1, 1, WeightText(FWeights[i]));
  }
}

void TVX_CMappingDialog::CMBHelpClick(QObject*) { UiServices().HelpContext(kHelpContext); }

int TVX_CMappingDialog::ApplyMapping() {
  const TWaitCursor wait;
  TMappingRun run;
  // The settings are copied into the run. NameCol is the box index: 0 for default names, else the
  // sheet column.
  std::copy(std::begin(FVarCols), std::end(FVarCols), std::begin(run.VarCols));
  run.Weights = FWeights;
  run.ApplyWeights = FApplyWeights;
  run.TaggedOnly = MappingScope() == 1;
  run.NameCol = CMCBoxNewVarNames->currentIndex();
  run.NewSystemSet = CMCheckBoxNewSystemSet->isChecked();
  run.Selection = FSelection;
  run.ProcessMessages = Links.ProcessMessages;
  const int code = MapCoordinates(run, FMatrixA, FMatrixV, FValuesW, FRhs, FSolution, FNumVars, FNumCases, FSheet);
  // Without a sheet the code is returned as it is and nothing else is updated.
  if (code != 0 || !FSheet) return code;
  FSelection.Right = FSheet->ColCount() - 1;
  if (Links.RebuildVariableLists) Links.RebuildVariableLists(false);
  return 0;
}

// ---------------------------------------------------------------------------------------------

void RunCoordinateMapping(TSheetModel* Sheet, QWidget* Owner, const TVX_CMappingDialog::TLinks& Links) {
  if (!Sheet) return;
  TSelectionMatrix input;
  if (!ReadSelectionMatrix(*Sheet, kRowsMessage, kRowsHelpContext, kContext, input)) return;
  const int n = input.NumCases;
  const int m = input.NumVars;

  // Released when the command ends, however it ends.
  const auto dlg = std::make_unique<TVX_CMappingDialog>(Sheet, Owner);
  dlg->Links = Links;
  dlg->TakeInput(input);
  dlg->CMStringGridWeights->setColumnCount(m);
  for (int i = 1; i <= m; ++i) {
    const QString name = Sheet->GetColName(input.Cols[i - 1]);
    // In an overdetermined mapping (fewer cases than variables), names with "+" start at 100.
    // Otherwise the row shows "1.00", matching the default of 1.
    dlg->FWeights[i] = DefaultMappingWeight(name, n < m);
    dlg->SetWeightCell(i - 1, 0, name);
    dlg->SetWeightCell(i - 1, 1, n < m ? WeightText(dlg->FWeights[i]) : QStringLiteral("1.00"));
  }

  // SvdRank turns its first matrix into U, so it gets this copy while FMatrixA keeps the input
  // values for MapCoordinates.
  TMatrix work;
  for (int i = 1; i <= m; ++i) {
    dlg->FVarCols[i] = input.Cols[i - 1];
    // Values is 0-based [variable][case]; the matrices are 1-based, with variables as rows and
    // cases as columns.
    for (int j = 1; j <= n; ++j) work[i][j] = dlg->FMatrixA[i][j] = input.Values[i - 1][j - 1];
  }
  int mEff = 0, rank = 0;
  double z = 0;
  const int code = SvdRank(work, dlg->FMatrixV, dlg->FValuesW, m, n, mEff, rank, z);
  if (code != 0) {
    // The dialog is released on this return too, never shown.
    ShowMatrixError(code, kContext);
    return;
  }
  const TMappingNotes notes = MappingNotes(m, n, rank);
  dlg->FApplyWeights = notes.ApplyWeights;
  dlg->EnableWeights(notes.WeightsEnabled);
  // Maroon notes for a degenerate matrix, teal otherwise.
  dlg->SetMemoColor(notes.Degenerate ? clMaroon : clTeal);
  dlg->CMMemo->setPlainText(notes.Memo.join(QLatin1Char('\n')));

  const QString zText = SciText(z);
  dlg->CMLabelNZero->setText(QStringLiteral("Reference (computational) zero threshold:  ") + zText);
  dlg->CMLabelRank->setText(QStringLiteral("Numeric rank:  ") + QString::number(rank));
  dlg->CMLabelExpectedRank->setText(QStringLiteral("Expected rank:  ") + QString::number(std::min(m, n)));
  QTableWidget* sv = dlg->CMStringGridSValues;
  sv->setColumnCount(n);
  // Every column gets the width of the threshold's text plus three "+" of margin; the values are
  // written in the same exponent format.
  const int width = QFontMetrics(dlg->font()).horizontalAdvance(QStringLiteral("+++") + zText);
  for (int j = 1; j <= n; ++j) {
    sv->setColumnWidth(j - 1, width);
    sv->setItem(0, j - 1, new QTableWidgetItem(QLatin1Char(' ') + SciText(dlg->FValuesW[j])));
  }

  if (dlg->exec() != QDialog::Accepted) return;
  const int mapped = dlg->ApplyMapping();
  // A failed mapping is reported under the command's name.
  if (mapped != 0) ShowMatrixError(mapped, kContext);
}
