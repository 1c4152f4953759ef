/*
 * Builds the four-tab Preferences dialog (General, DataSheet, Graphs, Scripts) over the data
 * window FMain. Each time the program shows the dialog, FormShow copies FMain's current settings
 * into the controls. The shading radio buttons, the marker check boxes and the two colour pickers
 * write back to FMain as soon as they change. FLoading is set while FormShow fills the controls,
 * and the radio and marker handlers return while it is set. OK and Cancel only close the dialog
 * with accept or reject.
 */
#include "datawindow/VXPrefs.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "datawindow/VXMain.h"
#include "graphs/VXGraphs.h"
#include "platform/ColorPickerButton.h"
#include "platform/DialogParts.h"
#include "platform/FormFont.h"
#include "platform/UiServices.h"

TVX_Prefs* VX_Prefs = nullptr;

namespace {

constexpr int kHelpContext = 4170;
constexpr TColor kDefaultTagColor = 0xBAF0F8;

// QSpinBox clamps values set outside [Min, Max], so settings loaded by FormShow always land within
// the range.
QSpinBox* NewSpinEdit(int Min, int Max, QWidget* Parent) {
  auto* s = new QSpinBox(Parent);
  s->setRange(Min, Max);
  return s;
}

// A picker with the predetermined colour at the top of its drop-down and the system colours.
TColorPickerButton* NewColorPicker(TColor DefaultColor, const QString& MoreCaption, QWidget* Parent) {
  auto* b = new TColorPickerButton(Parent);
  b->SetDefaultText(QStringLiteral("Predetermined"));
  b->SetDefaultColor(DefaultColor);
  b->SetShowSystemColors(true);
  b->SetMoreColorsCaption(MoreCaption);
  return b;
}

}  // namespace

// ---- dialog ----

TVX_Prefs::TVX_Prefs(TVX_Main* AOwner) : QDialog(AOwner), FMain(AOwner) {
  setObjectName(QStringLiteral("VX_Prefs"));
  setWindowTitle(QStringLiteral("Dezavu Preferences"));
  // This is a tool window with a title and a close button only.
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  PrefsPageControl = new QTabWidget(this);

  // General.
  auto* general = new QWidget;
  PChkBoxBackupWanted = new QCheckBox(QStringLiteral("&Backup files"), general);
  PChkBoxParseWarnings = new QCheckBox(QStringLiteral("Issue &warnings on non-fatal file-reading errors"), general);
  PGroupDefaultSize = new QGroupBox(QStringLiteral(" Default size of new (blank) data files "), general);
  // The default sheet size is bounded by kMinSheetSize..kMaxSheetSize, the same range used when
  // the settings are read.
  PSpinEditNumCols = NewSpinEdit(kMinSheetSize, kMaxSheetSize, PGroupDefaultSize);
  PSpinEditNumRows = NewSpinEdit(kMinSheetSize, kMaxSheetSize, PGroupDefaultSize);
  {
    auto* l = new QHBoxLayout(PGroupDefaultSize);
    l->addWidget(new QLabel(QStringLiteral("Variables :"), PGroupDefaultSize));
    l->addWidget(PSpinEditNumCols);
    l->addSpacing(12);
    l->addWidget(new QLabel(QStringLiteral("Cases :"), PGroupDefaultSize));
    l->addWidget(PSpinEditNumRows);
    l->addStretch(1);
  }
  PCheckBoxNewUtilVars = new QCheckBox(QStringLiteral("Include default set of &utility variables"), general);
  {
    auto* l = new QVBoxLayout(general);
    l->addWidget(PChkBoxBackupWanted);
    l->addWidget(PChkBoxParseWarnings);
    l->addWidget(PGroupDefaultSize);
    l->addWidget(PCheckBoxNewUtilVars);
    l->addStretch(1);
  }
  PrefsPageControl->addTab(general, QStringLiteral(" Ge&neral "));

  // DataSheet.
  auto* sheet = new QWidget;
  PGroupShading = new QGroupBox(QStringLiteral(" Cell Shading "), sheet);
  // The tag-shading picker falls back to kDefaultTagColor when "Predetermined" is chosen.
  PrefsClrPckBTagBkgColor = NewColorPicker(kDefaultTagColor, QStringLiteral("More colors..."), PGroupShading);
  PrefRBNoShading = new QRadioButton(QStringLiteral("No shading"), PGroupShading);
  PrefRBTaggedRows = new QRadioButton(QStringLiteral("Tagged rows"), PGroupShading);
  PrefRBTaggedCols = new QRadioButton(QStringLiteral("Tagged columns"), PGroupShading);
  PrefRBTaggedBoth = new QRadioButton(QStringLiteral("Tagged rows and columns"), PGroupShading);
  {
    auto* l = new QVBoxLayout(PGroupShading);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Base Shading Color:"), PGroupShading));
    row->addWidget(PrefsClrPckBTagBkgColor);
    row->addStretch(1);
    l->addLayout(row);
    // The four radio buttons share PGroupShading as parent, so Qt keeps exactly one of them
    // checked.
    for (QRadioButton* b : {PrefRBNoShading, PrefRBTaggedRows, PrefRBTaggedCols, PrefRBTaggedBoth}) l->addWidget(b);
  }
  CheckBoxAutoUntag = new QCheckBox(QStringLiteral("&Hidden columns or rows locked untagged"), sheet);
  CheckBoxNoCopyHidden = new QCheckBox(QStringLiteral("Hidden columns or rows not copied to the clipboard"), sheet);
  PGroupPlotting = new QGroupBox(QStringLiteral(" When plotting "), sheet);
  PChkBoxColMarkers =
      new QCheckBox(QStringLiteral("Display icons for current plot variables (column header)"), PGroupPlotting);
  PChkBoxRowMarkers = new QCheckBox(QStringLiteral("Display plot status indicators (row header)"), PGroupPlotting);
  {
    auto* l = new QVBoxLayout(PGroupPlotting);
    l->addWidget(PChkBoxColMarkers);
    l->addWidget(PChkBoxRowMarkers);
  }
  {
    auto* l = new QVBoxLayout(sheet);
    l->addWidget(PGroupShading);
    l->addWidget(CheckBoxAutoUntag);
    l->addWidget(CheckBoxNoCopyHidden);
    l->addWidget(PGroupPlotting);
    l->addStretch(1);
  }
  PrefsPageControl->addTab(sheet, QStringLiteral(" &DataSheet "));

  // Graphs.
  auto* graphs = new QWidget;
  PChkBoxDisconnect = new QCheckBox(QStringLiteral("Close the Graphs window when &MAW is opened"), graphs);
  PChkBoxAutoConnect = new QCheckBox(QStringLiteral("&Open the Graphs window when files are loaded"), graphs);
  PGroupPageColor = new QGroupBox(QStringLiteral(" Plot page color "), graphs);
  // The page-colour picker falls back to the system window colour, clWindow.
  PrefsClrPckBPageBkgrnd = NewColorPicker(clWindow, QStringLiteral("&More colors..."), PGroupPageColor);
  {
    auto* l = new QHBoxLayout(PGroupPageColor);
    l->addWidget(PrefsClrPckBPageBkgrnd);
    l->addWidget(new QLabel(QStringLiteral("(on-screen display only)"), PGroupPageColor));
    l->addStretch(1);
  }
  {
    auto* l = new QVBoxLayout(graphs);
    l->addWidget(PChkBoxDisconnect);
    l->addWidget(PChkBoxAutoConnect);
    l->addWidget(PGroupPageColor);
    l->addStretch(1);
  }
  PrefsPageControl->addTab(graphs, QStringLiteral(" &Graphs "));

  // Scripts.
  auto* scripts = new QWidget;
  PGroupTimeOut = new QGroupBox(QStringLiteral(" Execution TimeOut "), scripts);
  // The range is 0..500 seconds; 0 is allowed and stands for no limit, as the note below says.
  SpinEditTimeOut = NewSpinEdit(0, 500, PGroupTimeOut);
  {
    auto* l = new QVBoxLayout(PGroupTimeOut);
    l->addWidget(SpinEditTimeOut, 0, Qt::AlignLeft);
    auto* note = new QLabel(QStringLiteral("Specifies the number of seconds that command scripts will be allowed to "
                                           "run. A zero timeout means no time limit."),
                            PGroupTimeOut);
    note->setWordWrap(true);
    l->addWidget(note);
  }
  {
    auto* l = new QVBoxLayout(scripts);
    l->addWidget(PGroupTimeOut);
    l->addStretch(1);
  }
  PrefsPageControl->addTab(scripts, QStringLiteral("Scripts"));

  ButtonOK = new QPushButton(QStringLiteral("OK"), this);
  // Enter closes the dialog as OK.
  ButtonOK->setDefault(true);
  ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
  ButtonHelp = new QPushButton(QStringLiteral("&Help"), this);
  {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    buttons->addWidget(ButtonHelp);
    auto* l = new QVBoxLayout(this);
    l->addWidget(PrefsPageControl);
    l->addLayout(buttons);
  }
  connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(ButtonHelp); });

  // Each picker reports through its OnChange and OnDefaultSelect callbacks, which pass the picker
  // itself as the sender.
  PrefsClrPckBTagBkgColor->OnChange = [this](QObject* S) { PrefsClrPckBTagBkgColorChange(S); };
  PrefsClrPckBTagBkgColor->OnDefaultSelect = [this](QObject* S) { PrefsClrPckBTagBkgColorDefaultSelect(S); };
  PrefsClrPckBPageBkgrnd->OnChange = [this](QObject* S) { PrefsClrPckBPageBkgrndChange(S); };
  PrefsClrPckBPageBkgrnd->OnDefaultSelect = [this](QObject* S) { PrefsClrPckBPageBkgrndDefaultSelect(S); };
  for (QRadioButton* b : {PrefRBNoShading, PrefRBTaggedRows, PrefRBTaggedCols, PrefRBTaggedBoth})
    connect(b, &QRadioButton::clicked, this, [this, b] { PrefRBShadingClick(b); });
  for (QCheckBox* b : {PChkBoxColMarkers, PChkBoxRowMarkers})
    connect(b, &QCheckBox::clicked, this, [this, b] { PChkBoxlMarkersClick(b); });

  FormCreate(this);
}

void TVX_Prefs::FormCreate(QObject*) {
  SetFormFont(this);
}

void TVX_Prefs::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  // Spontaneous shows, which come from the window system (such as restoring a minimised window),
  // keep the current position and control values. Only a show requested by the program re-centres
  // the dialog and reloads it from FMain.
  if (Event->spontaneous()) return;
  // Centred on the desktop rather than over the data window.
  CentreOnDesktop(this);
  FormShow(this);
}

void TVX_Prefs::FormShow(QObject*) {
  // This guard stays set until every control holds FMain's value, so the handlers ignore the
  // loading.
  FLoading = true;
  TVX_Main* m = FMain;
  PChkBoxBackupWanted->setChecked(m->BackupFiles());
  PChkBoxParseWarnings->setChecked(m->ParseWarnings());
  PSpinEditNumCols->setValue(m->DefaultColCount());
  PSpinEditNumRows->setValue(m->DefaultRowCount());
  PCheckBoxNewUtilVars->setChecked(m->SetupNewUtilVars());

  PrefsClrPckBTagBkgColor->SetColor(m->TagBkgColor());
  // Any mode other than the three named ones, including tbmBoth, checks "Tagged rows and columns".
  switch (m->TagBkgMode()) {
    case tbmNone: PrefRBNoShading->setChecked(true); break;
    case tbmTaggedCols: PrefRBTaggedCols->setChecked(true); break;
    case tbmTaggedRows: PrefRBTaggedRows->setChecked(true); break;
    default: PrefRBTaggedBoth->setChecked(true); break;
  }
  CheckBoxAutoUntag->setChecked((m->SheetModel().EditOptions() & eoUntagHidden) != 0);
  // This box is inverted: it is checked when eoCopyHidden is clear, meaning hidden rows and
  // columns are not copied.
  CheckBoxNoCopyHidden->setChecked((m->SheetModel().EditOptions() & eoCopyHidden) == 0);
  PChkBoxColMarkers->setChecked(m->ColMarkers());
  PChkBoxRowMarkers->setChecked(m->RowMarkers());

  PChkBoxDisconnect->setChecked(m->MWGDisconnect());
  PChkBoxAutoConnect->setChecked(m->AutoConnect());
  PrefsClrPckBPageBkgrnd->SetColor(m->PageColor());

  // If no ScriptTimeOut link is set, the box shows 0, meaning no limit.
  SpinEditTimeOut->setValue(m->PrefsLinks.ScriptTimeOut ? m->PrefsLinks.ScriptTimeOut() : 0);
  FLoading = false;
}

void TVX_Prefs::ButtonHelpClick(QObject*) { UiServices().HelpContext(kHelpContext); }

void TVX_Prefs::PrefsClrPckBTagBkgColorChange(QObject*) {
  // The picker's colour is applied to FMain at once, with no wait for OK.
  FMain->SetTagBkgColor(PrefsClrPckBTagBkgColor->Color());
}

// The picker then chooses its predetermined colour, which its change handler applies.
void TVX_Prefs::PrefsClrPckBTagBkgColorDefaultSelect(QObject*) {}

void TVX_Prefs::PrefRBShadingClick(QObject* Sender) {
  if (FLoading) return;
  // Tagged rows and columns is the fallback, chosen when the sender is none of the other three
  // buttons.
  TTagBkgMode mode = tbmBoth;
  if (Sender == PrefRBNoShading)
    mode = tbmNone;
  else if (Sender == PrefRBTaggedCols)
    mode = tbmTaggedCols;
  else if (Sender == PrefRBTaggedRows)
    mode = tbmTaggedRows;
  // The mode goes to FMain straight away.
  FMain->SetTagBkgMode(mode);
}

void TVX_Prefs::PChkBoxlMarkersClick(QObject*) {
  if (FLoading) return;
  // Both flags are written whichever box was clicked. The row-header offset is then recomputed,
  // because the row markers' setting has just changed.
  FMain->SetColMarkers(PChkBoxColMarkers->isChecked());
  FMain->SetRowMarkers(PChkBoxRowMarkers->isChecked());
  FMain->UpdateRowHeaderOffset();
}

void TVX_Prefs::PrefsClrPckBPageBkgrndChange(QObject*) {
  // The second argument is true only when the Graphs window exists and is visible.
  FMain->SetPageColor(PrefsClrPckBPageBkgrnd->Color(), VX_Graphs && VX_Graphs->isVisible());
}

void TVX_Prefs::PrefsClrPckBPageBkgrndDefaultSelect(QObject*) {}
