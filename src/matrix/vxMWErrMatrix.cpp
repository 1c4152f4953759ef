/*
 * A tool dialog for editing the wizard's tolerance matrix. FormCreate fills a grid from the
 * wizard: variable names down the fixed first column, case labels across the fixed first row, and
 * the tolerances as text. When a cell edit starts, its text is saved as the last good text. Each
 * change is kept only if it parses as a positive number; otherwise the cell and its editor go back
 * to that saved text.
 */
#include "matrix/vxMWErrMatrix.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "matrix/VxMWiz.h"
#include "platform/FormFont.h"
#include "platform/SysUtils.h"
#include "platform/UiServices.h"

// The destructor clears this only while it still points to the instance being destroyed.
TVX_MWErrMatrix* VX_MWErrMatrix = nullptr;

namespace {
constexpr int kHelpContext = 7080;
constexpr TColor kLightColor = 0xBAF0F8;
}  // namespace

// The base grid stores the text first, so the handler finds the new value already in the cell and
// can overwrite it.
void TMWErrGrid::SetEditText(int ACol, int ARow, const QString& Value) {
  TStringGrid::SetEditText(ACol, ARow, Value);
  if (OnSetEditText) OnSetEditText(this, ACol, ARow, Value);
}

TVX_MWErrMatrix::TVX_MWErrMatrix(TVX_MWiz* Owner)
    : QDialog(Owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      FWizard(Owner) {
  setObjectName(QStringLiteral("VX_MWErrMatrix"));
  // The dialog takes on the wizard's stay-on-top setting.
  if (Owner && Owner->StayOnTop()) setWindowFlag(Qt::WindowStaysOnTopHint, true);
  auto* root = new QHBoxLayout(this);
  MWStringGridErr = new TMWErrGrid(this);
  root->addWidget(MWStringGridErr, 1);
  auto* panel = new QVBoxLayout;
  ButtonOk = new QPushButton(QStringLiteral("&Ok"), this);
  ButtonCancel = new QPushButton(QStringLiteral("&Cancel"), this);
  ButtonHelp = new QPushButton(QStringLiteral("&Help"), this);
  for (QPushButton* b : {ButtonOk, ButtonCancel, ButtonHelp}) {
    // With auto-default off, a button does not become the dialog's default when it takes focus.
    b->setAutoDefault(false);
    panel->addWidget(b);
  }
  LabelInstr = new QLabel(this);
  LabelInstr->setWordWrap(true);
  LabelInstr->setMaximumWidth(100);
  panel->addWidget(LabelInstr);
  panel->addStretch(1);
  root->addLayout(panel);
  connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(ButtonHelp); });
  // The text a cell holds when editing starts becomes the fallback for rejected entries.
  MWStringGridErr->OnGetEditText = [this](QObject* S, int C, int R, QString& V) {
    MWStringGridErrGetEditText(S, C, R, V);
  };
  MWStringGridErr->OnSetEditText = [this](QObject* S, int C, int R, const QString& V) {
    MWStringGridErrSetEditText(S, C, R, V);
  };
  setMinimumSize(300, 220);
  resize(481, 220);
  FormCreate();
}

TVX_MWErrMatrix::~TVX_MWErrMatrix() {
  if (VX_MWErrMatrix == this) VX_MWErrMatrix = nullptr;
}

void TVX_MWErrMatrix::FormCreate() {
  SetFormFont(this);
  setWindowTitle(QStringLiteral("Tolerance matrix editor"));
  LabelInstr->setText(
      QStringLiteral("Press any key or click selected cell to edit values. Use arrow keys to navigate."));
  TMWErrGrid* g = MWStringGridErr;
  g->SetFixedColor(kLightColor);
  g->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goColSizing | goEditing);
  g->SetDefaultRowHeight(QFontMetrics(g->font()).height() + 4);
  g->SetDefaultColWidth(54);
  // Without a wizard, only the grid's look is set and it keeps its default size.
  if (!FWizard) return;
  const int m = FWizard->VarCount(), n = FWizard->CaseCount();
  // Row 0 and column 0 are headers, so m=3 variables over n=4 cases give 4 rows by 5 columns, with
  // tolerance T(i,j) in cell (j,i).
  g->SetColCount(n + 1);
  g->SetRowCount(m + 1);
  g->SetFixedCols(1);
  g->SetFixedRows(1);
  for (int j = 1; j <= n; ++j) g->SetCells(j, 0, FWizard->ColumnLabels().value(j));
  const TMatrix& T = FWizard->ToleranceMatrix();
  for (int i = 1; i <= m; ++i) {
    g->SetCells(0, i, FWizard->VarName(i));
    for (int j = 1; j <= n; ++j) g->SetCells(j, i, FloatToStr(T(i, j)));
  }
}

void TVX_MWErrMatrix::MWStringGridErrGetEditText(QObject*, int ACol, int ARow, QString& Value) {
  FLastGoodText = MWStringGridErr->Cells(ACol, ARow);
  Value = FLastGoodText;
}

void TVX_MWErrMatrix::MWStringGridErrSetEditText(QObject*, int ACol, int ARow, const QString& Value) {
  double v = 0;
  // For example, "2.5" passes and becomes the new fallback, while "0", "-1" or "abc" restore the
  // fallback.
  if (TryTextToFloat(Value, v) && v > 0) {
    FLastGoodText = Value;
    return;
  }
  // Not a positive number (also an unfinished "0" or "-"): the cell and its editor go back.
  MWStringGridErr->SetCells(ACol, ARow, FLastGoodText);
  // The in-place editor is rewritten only if it is editing this very cell and still shows other
  // text.
  if (MWStringGridErr->EditorMode() && MWStringGridErr->EditCol() == ACol && MWStringGridErr->EditRow() == ARow &&
      MWStringGridErr->InplaceEditor()->text() != FLastGoodText)
    MWStringGridErr->InplaceEditor()->setText(FLastGoodText);
}

void TVX_MWErrMatrix::ButtonHelpClick(QObject*) { UiServices().HelpContext(kHelpContext); }
