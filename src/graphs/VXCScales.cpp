/*
 * Builds the Coordinate Scales dialog, with one row per apex holding a spin edit and a divisor
 * box. FormCreate takes a snapshot of the engine's scaling switch and factors and fills the rows
 * from it. While Preview is ticked, each edit is pushed to the engine with scaling forced on.
 * Unticking Preview, Cancel and closing push the snapshot back; OK pushes the edited factors under
 * the saved switch. Every push goes through ApplyScale, so nothing acts without an engine.
 */
#include "graphs/VXCScales.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "graphs/GraphsRanges.h"
#include "platform/FormFont.h"
#include "platform/RealSpinEdit.h"
#include "platform/UiServices.h"

TVX_CScales* VX_CScales = nullptr;

namespace {
constexpr int kHelpContext = 4165;
}

TVX_CScales::TVX_CScales(QWidget* AOwner, TPlotEngine* Engine)
    : QDialog(AOwner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      FEngine(Engine) {
  setObjectName(QStringLiteral("VX_CScales"));
  setWindowTitle(QStringLiteral("Coordinate Scales"));
  setModal(true);
  // The apex rows on the left with the preview switch below them, the buttons in a column on the
  // right: the dialog stays 300 pixels wide.
  auto* lay = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  lay->addLayout(left, 1);
  auto* grid = new QGridLayout;
  left->addLayout(grid);
  grid->addWidget(new QLabel(QStringLiteral(" Apex "), this), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral(" Scale factor "), this), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral(" As divisor "), this), 0, 2);
  // These point at the member fields, so the loop fills the named members.
  QLabel** labels[4] = {&CoScLabelA, &CoScLabelB, &CoScLabelC, &CoScLabelD};
  TRealSpinEdit** spins[4] = {&CoScSpinEditA, &CoScSpinEditB, &CoScSpinEditC, &CoScSpinEditD};
  QCheckBox** boxes[4] = {&CoScCheckBDiv_A, &CoScCheckBDiv_B, &CoScCheckBDiv_C, &CoScCheckBDiv_D};
  for (int i = 0; i < 4; ++i) {
    auto* label = *labels[i] = new QLabel(QStringLiteral(" %1 : ").arg(QChar('A' + i)), this);
    label->setAutoFillBackground(true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, ToQColor(0xFF0055));
    label->setPalette(pal);
    auto* spin = *spins[i] = new TRealSpinEdit(this);
    spin->SetRange(kMinApexFactor, kMaxApexFactor);
    spin->SetMaxLength(3);
    spin->SetValue(1);
    auto* box = *boxes[i] = new QCheckBox(this);
    grid->addWidget(label, i + 1, 0);
    grid->addWidget(spin, i + 1, 1);
    grid->addWidget(box, i + 1, 2, Qt::AlignCenter);
  }
  grid->setColumnStretch(3, 1);  // the spare width stays right of the rows
  left->addStretch(1);
  CheckBoxPreview = new QCheckBox(QStringLiteral("&Preview"), this);
  CheckBoxPreview->setChecked(true);
  left->addWidget(CheckBoxPreview);
  auto* buttons = new QVBoxLayout;
  CoScOK = new QPushButton(QStringLiteral("&Ok"), this);
  CoScCancel = new QPushButton(QStringLiteral("&Cancel"), this);
  CoScHelp = new QPushButton(QStringLiteral("&Help"), this);
  // Enter, like Esc, leaves by Cancel: only the OK button keeps the factors.
  CoScOK->setAutoDefault(false);
  CoScHelp->setAutoDefault(false);
  CoScCancel->setDefault(true);
  buttons->addWidget(CoScOK);
  buttons->addWidget(CoScCancel);
  buttons->addWidget(CoScHelp);
  buttons->addStretch(1);
  lay->addLayout(buttons);

  connect(CoScOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(CoScCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(CoScHelp, &QPushButton::clicked, this, [this] { CoScHelpClick(CoScHelp); });
  connect(CheckBoxPreview, &QCheckBox::clicked, this, [this] { CheckBoxPreviewClick(CheckBoxPreview); });
  for (int i = 0; i < 4; ++i) {
    TRealSpinEdit* spin = Spin(i);
    // Spin edits report through OnChange and divisor boxes through clicked; both reach the same
    // preview handler.
    spin->OnChange = [this](QObject* S) { CoScSpinEditChange(S); };
    QCheckBox* box = Divisor(i);
    connect(box, &QCheckBox::clicked, this, [this, box] { CoScSpinEditChange(box); });
  }
  FormCreate();
  resize(300, 197);
  // Centred on the primary screen; without one the dialog stays where Qt puts it.
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->geometry().center() - rect().center());
}

TVX_CScales::~TVX_CScales() {
  // The global is cleared only while it still points at this dialog.
  if (VX_CScales == this) VX_CScales = nullptr;
}

TRealSpinEdit* TVX_CScales::Spin(int Apex) const {
  TRealSpinEdit* spins[4] = {CoScSpinEditA, CoScSpinEditB, CoScSpinEditC, CoScSpinEditD};
  // Apex is an index from 0 to 3 into the fixed array.
  return spins[Apex];
}

QCheckBox* TVX_CScales::Divisor(int Apex) const {
  QCheckBox* boxes[4] = {CoScCheckBDiv_A, CoScCheckBDiv_B, CoScCheckBDiv_C, CoScCheckBDiv_D};
  return boxes[Apex];
}

void TVX_CScales::FormCreate() {
  SetFormFont(this);
  QFont apexFont(QStringLiteral("Arial"));
  apexFont.setPixelSize(11);
  apexFont.setBold(true);
  for (QLabel* label : {CoScLabelA, CoScLabelB, CoScLabelC, CoScLabelD}) label->setFont(apexFont);
  if (FEngine) {
    // Without an engine, the saved values keep their defaults and are still loaded into the rows.
    FSavedScale = FEngine->Settings().FApexScale;
    FSavedCoordScaling = FEngine->Settings().FCoordScaling;
  }
  // FLoading makes CoScSpinEditChange ignore any change that filling the rows raises, so opening
  // the dialog previews nothing.
  FLoading = true;
  for (int i = 0; i < 4; ++i) {
    Spin(i)->SetValue(FSavedScale[i].Factor);
    Divisor(i)->setChecked(FSavedScale[i].AsDivisor);
  }
  FLoading = false;
}

std::array<TApexScale, 4> TVX_CScales::EditedScale() const {
  std::array<TApexScale, 4> scale;
  for (int i = 0; i < 4; ++i) {
    // A typed value outside 1 to 1000 is pulled back into that range before it reaches the engine.
    scale[i].Factor = std::clamp(Spin(i)->AsInteger(), kMinApexFactor, kMaxApexFactor);
    scale[i].AsDivisor = Divisor(i)->isChecked();
  }
  return scale;
}

void TVX_CScales::ApplyScale(bool CoordScaling, const TApexScales& Scale) {
  // Callers test FEngine first; this reference needs it to be non-null.
  TPlotEngine& engine = *FEngine;
  engine.ChangeTogether([&] {
    engine.SetCoordScaling(CoordScaling);
    engine.SetApexScale(Scale);
  });
}

void TVX_CScales::CoScSpinEditChange(QObject*) {
  // Nothing is pushed while loading, without an engine, or with Preview off. The sender is ignored
  // and all four rows are read again.
  if (FLoading || !FEngine || !CheckBoxPreview->isChecked()) return;
  // The preview turns coordinate scaling on, whatever the saved switch.
  ApplyScale(true, EditedScale());
}

void TVX_CScales::CheckBoxPreviewClick(QObject* Sender) {
  if (!FEngine) return;
  // Ticking Preview pushes the current edits at once; unticking puts the snapshot back.
  if (CheckBoxPreview->isChecked()) {
    CoScSpinEditChange(Sender);
    return;
  }
  ApplyScale(FSavedCoordScaling, FSavedScale);
}

void TVX_CScales::CoScHelpClick(QObject*) { UiServices().HelpContext(kHelpContext); }

void TVX_CScales::FormClose() {
  if (!FEngine) return;
  // Every way out except OK ends here and restores the snapshot.
  ApplyScale(FSavedCoordScaling, FSavedScale);
}

void TVX_CScales::done(int Result) {
  // OK goes from the preview to the kept factors in one change (under the switch as it was), so
  // the plot is recomputed once and never shows the old scales in between.
  if (Result == QDialog::Accepted && FEngine)
    ApplyScale(FSavedCoordScaling, EditedScale());
  else
    FormClose();
  QDialog::done(Result);
}
