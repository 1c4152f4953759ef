/*
 * Builds the Matrix Analysis Wizard's options dialog in code and loads it from the owning wizard.
 * The dialog has three tabs: the output number format and report switches, four range-tolerance
 * spins, and the reference-gap spin with a label showing its power of ten, plus OK, Cancel and
 * Help buttons. The constructor calls FormCreate last because FormCreate fills every control.
 * FormCreate then clears FRTolChanged, so the flag only records a user's later edit of a tolerance
 * spin. The controls are public, and the wizard reads them back itself.
 */
#include "matrix/VXMWOptions.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

#include "matrix/VxMWiz.h"
#include "platform/DialogParts.h"
#include "platform/FormFont.h"
#include "platform/RealSpinEdit.h"
#include "platform/SysUtils.h"
#include "platform/UiServices.h"

TVX_MWOptions* VX_MWOptions = nullptr;

namespace {

// Topic number passed to UiServices().HelpContext when Help is pressed.
constexpr int kHelpContext = 7070;

// A spin edit that takes no typing: only its arrows change it.
class TGapSpin : public QSpinBox {
 public:
  explicit TGapSpin(QWidget* Parent) : QSpinBox(Parent) {
    // With the text read-only, the value changes only through the spin's arrows or step keys. The
    // 1..15 range set later needs at most two characters.
    lineEdit()->setReadOnly(true);
    lineEdit()->setMaxLength(3);
  }
};

}  // namespace

TVX_MWOptions::TVX_MWOptions(TVX_MWiz* Owner)
    : QDialog(Owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      FWizard(Owner) {
  setObjectName(QStringLiteral("VX_MWOptions"));
  setWindowTitle(QStringLiteral("Matrix Wizard Options"));
  // A stay-on-top wizard must not cover its own dialog.
  if (Owner && Owner->StayOnTop()) setWindowFlag(Qt::WindowStaysOnTopHint, true);
  auto* root = new QVBoxLayout(this);
  PageControl = new QTabWidget(this);
  root->addWidget(PageControl, 1);

  auto* output = new QWidget;
  {
    auto* l = new QVBoxLayout(output);
    auto* nf = new QGroupBox(QStringLiteral(" Number format "), output);
    MWRGroupNF = nf;
    auto* nl = new QGridLayout(nf);
    auto* group = new QButtonGroup(nf);
    // The button ids equal the array index, which NumberFormatIndex returns and
    // SetNumberFormatIndex takes. This order matches FormatMatrixNumber's formats: 0..2 are fixed
    // with 4, 6 and 8 decimals, and 3 is exponent. Laid out by k % 2 and k / 2, Short and Long
    // form the first column and Max and Exponent the second.
    const char* items[4] = {"&Short (4)", "&Long (6)", "&Max (8)", "&Exponent"};
    for (int k = 0; k < 4; ++k) {
      MWRGroupNFItems[k] = new QRadioButton(QString::fromLatin1(items[k]), nf);
      group->addButton(MWRGroupNFItems[k], k);
      nl->addWidget(MWRGroupNFItems[k], k % 2, k / 2);  // two columns
    }
    l->addWidget(nf);
    auto* reac = new QGroupBox(QStringLiteral(" Reactions "), output);
    auto* rl = new QVBoxLayout(reac);
    MWOpChkBoxReacNormalize = new QCheckBox(QStringLiteral("&Normalize coefficients in labeled output"), reac);
    MWOpChkBoxFilterRDups = new QCheckBox(QStringLiteral("&Filter duplicates in the list of \"univariants\""), reac);
    rl->addWidget(MWOpChkBoxReacNormalize);
    rl->addWidget(MWOpChkBoxFilterRDups);
    l->addWidget(reac);
    CheckBoxOutTol = new QCheckBox(QStringLiteral("Output &tolerances"), output);
    MWChkBoxOutMatrices = new QCheckBox(QStringLiteral("&Output SVD matrices"), output);
    l->addWidget(CheckBoxOutTol);
    l->addWidget(MWChkBoxOutMatrices);
    l->addStretch(1);
  }
  PageControl->addTab(output, QStringLiteral("Output"));

  auto* ranges = new QWidget;
  {
    auto* l = new QGridLayout(ranges);
    const char* captions[4] = {"Majors (10-100 %) :", "Minors (1-10 %) :", "Traces (0-1 %) :", "Absent :"};
    TRealSpinEdit** spins[4] = {&FSpinEditErrMajor, &FSpinEditErrMinor, &FSpinEditErrTrace, &FSpinEditErrAbsent};
    for (int k = 0; k < 4; ++k) {
      l->addWidget(new QLabel(QString::fromLatin1(captions[k]), ranges), k, 0);
      auto* s = new TRealSpinEdit(ranges);
      // Majors, Minors and Traces are percentages from 0 to 100, stepped by adding 1. Absent has a
      // positive lower bound of 0.000001 and uses the skMultiply step kind with increment 10.
      if (k < 3) {
        s->SetRange(0, 100);
        s->SetIncrement(1);
        s->SetStepKind(TRealSpinEdit::skAdd);
      } else {
        s->SetRange(0.000001, 100);
        s->SetIncrement(10);
        s->SetStepKind(TRealSpinEdit::skMultiply);
      }
      // Every tolerance spin reports here, so any change sets FRTolChanged.
      s->OnChange = [this](QObject* Sender) { FSpinEditRTolChange(Sender); };
      *spins[k] = s;
      l->addWidget(s, k, 1);
    }
    l->addWidget(
        WrappedLabel(QStringLiteral("Range tolerances consist of the relative errors expected for each "
                                    "normalized concentration range. The Absent tolerance applies where actual "
                                    "concentration is zero, and is specified as a % relative of total for each "
                                    "composition."),
                     ranges),
        4, 0, 1, 2);
  }
  PageControl->addTab(ranges, QStringLiteral("Range Tolerances"));

  auto* advanced = new QWidget;
  {
    auto* l = new QGridLayout(advanced);
    l->addWidget(new QLabel(QStringLiteral("Reference magnitude gap:"), advanced), 0, 0);
    MWSpinEditRefGap = new TGapSpin(advanced);
    MWSpinEditRefGap->setRange(1, 15);
    // Keeps the power-of-ten label in step with the gap spin.
    connect(MWSpinEditRefGap, &QSpinBox::valueChanged, this, [this] { MWSpinEditRefGapChange(MWSpinEditRefGap); });
    l->addWidget(MWSpinEditRefGap, 0, 1);
    LabelRefGap = new QLabel(advanced);
    l->addWidget(LabelRefGap, 0, 2);
    l->addWidget(WrappedLabel(QStringLiteral("The reference magnitude gap is the minimun difference in magnitude of "
                                             "singular values that the MAW searches to locate a suitable guess zero "
                                             "threshold. Defaults to 2 (100x), but you can modify it to better suit "
                                             "your needs."),
                              advanced),
                 1, 0, 1, 3);
  }
  PageControl->addTab(advanced, QStringLiteral("Advanced"));

  // Returns the three created buttons in order; the lambda wires Help to ButtonHlpClick.
  std::tie(ButtonOK, ButtonCancel, ButtonHlp) = AddOkCancelHelp(
      this, root, QStringLiteral("&OK"), [this] { ButtonHlpClick(ButtonHlp); }, true);
  resize(307, 272);

  FormCreate();
}

TVX_MWOptions::~TVX_MWOptions() {
  // Clears the global only if it still refers to this dialog, so another dialog stored there is
  // left alone.
  if (VX_MWOptions == this) VX_MWOptions = nullptr;
}

// The first checked button wins; -1 when none of the four is checked.
int TVX_MWOptions::NumberFormatIndex() const {
  for (int k = 0; k < 4; ++k)
    if (MWRGroupNFItems[k]->isChecked()) return k;
  return -1;
}

void TVX_MWOptions::SetNumberFormatIndex(int Index) {
  // An index outside 0..3 leaves the current choice unchanged.
  if (Index >= 0 && Index < 4) MWRGroupNFItems[Index]->setChecked(true);
}

void TVX_MWOptions::FormCreate() {
  SetFormFont(this);
  // Without a wizard the controls keep the values they were constructed with.
  if (FWizard) {
    const TMWizOptions o = FWizard->Options();
    FSpinEditErrMajor->SetValue(o.RTolMajor);
    FSpinEditErrMinor->SetValue(o.RTolMinor);
    FSpinEditErrTrace->SetValue(o.RTolTrace);
    FSpinEditErrAbsent->SetValue(o.RTolAbsent);
    MWSpinEditRefGap->setValue(o.RefGap);
    SetNumberFormatIndex(o.OutFFormat);
    MWOpChkBoxFilterRDups->setChecked(o.FilterRDups);
    MWOpChkBoxReacNormalize->setChecked(o.NormReac);
    CheckBoxOutTol->setChecked(o.OutTol);
    MWChkBoxOutMatrices->setChecked(o.OutSVD);
  }
  // Called directly because valueChanged fires only on a real change. If the stored gap equals the
  // spin's starting value, or there is no wizard, the label would otherwise stay empty.
  MWSpinEditRefGapChange(MWSpinEditRefGap);
  // The SetValue calls above may already have run OnChange and set the flag, so it is reset here
  // to mean only user edits.
  FRTolChanged = false;
}

void TVX_MWOptions::FSpinEditRTolChange(QObject*) { FRTolChanged = true; }

void TVX_MWOptions::MWSpinEditRefGapChange(QObject*) {
  // The gap is a power of ten: a gap of 2 stands for 100. It is shown in exponent format with two
  // significant digits, between parentheses.
  LabelRefGap->setText(QLatin1Char('(') +
                       FloatToStrF(std::pow(10.0, MWSpinEditRefGap->value()), ffExponent, 2, 0) +
                       QLatin1Char(')'));
}

void TVX_MWOptions::ButtonHlpClick(QObject*) { UiServices().HelpContext(kHelpContext); }
