#include "graphs/Vxsett.h"

#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "components/ZVDataSheet.h"
#include "graphs/VXGraphs.h"

TVX_Settings* VX_Settings = nullptr;

namespace {

QComboBox* NewChooser(QWidget* Parent) {
  auto* box = new QComboBox(Parent);
  box->setMaxVisibleItems(15);
  box->addItem(QStringLiteral("(None)"));
  box->setCurrentIndex(0);
  return box;
}

void InsertBeforeStretch(QWidget* Page, QWidget* W) {
  auto* lay = static_cast<QVBoxLayout*>(Page->layout());
  lay->insertWidget(lay->count() - 1, W);
}

// A group with the default button (checked), the variable button (disabled until a variable is
// chosen) and the chooser below them.
QGroupBox* NewStyleGroup(QWidget* Page, const QString& Title, const QString& DefaultCaption,
                         const QString& VariableCaption, QRadioButton*& Default, QRadioButton*& Variable,
                         QComboBox*& Chooser) {
  auto* group = new QGroupBox(Title, Page);
  auto* lay = new QVBoxLayout(group);
  Default = new QRadioButton(DefaultCaption, group);
  Variable = new QRadioButton(VariableCaption, group);
  Chooser = NewChooser(group);
  Default->setChecked(true);
  Variable->setEnabled(false);
  lay->addWidget(Default);
  lay->addWidget(Variable);
  lay->addWidget(Chooser);
  InsertBeforeStretch(Page, group);
  return group;
}

QWidget* NewPage(QTabWidget* Pages, const QString& Caption) {
  auto* page = new QWidget(Pages);
  auto* lay = new QVBoxLayout(page);
  lay->addStretch(1);
  Pages->addTab(page, Caption);
  return page;
}

}  // namespace

TVX_Settings::TVX_Settings(QWidget* AOwner) : QWidget(AOwner, Qt::Tool) {
  setObjectName(QStringLiteral("VX_Settings"));
  setWindowTitle(QStringLiteral("Graph Settings"));
  resize(232, 450);
  auto* lay = new QVBoxLayout(this);
  STPageControl = new QTabWidget(this);
  lay->addWidget(STPageControl);

  NewPage(STPageControl, QStringLiteral("BaryPlot"));
  QWidget* symbols = NewPage(STPageControl, QStringLiteral("Symbols"));
  QWidget* labels = NewPage(STPageControl, QStringLiteral("Labels"));
  QWidget* ties = NewPage(STPageControl, QStringLiteral("Tie lines"));
  QWidget* lines = NewPage(STPageControl, QStringLiteral("Lines/Regions"));
  QWidget* copyExport = NewPage(STPageControl, QStringLiteral("Copy/Export"));
  NewPage(STPageControl, QStringLiteral("3D"));

  SGroupShape = NewStyleGroup(symbols, QStringLiteral(" Shape "), QStringLiteral("Use &default shape:"),
                              QStringLiteral("From this &variable:"), SRBSymbolDefaultShape, SRBSymbolShapeVar,
                              SCBSymbolShapeVar);
  SGroupSize = NewStyleGroup(symbols, QStringLiteral(" Size "), QStringLiteral("Use d&efault size:"),
                             QStringLiteral("F&rom this variable:"), SRBSymbolDefaultSize, SRBSymbolSizeVar,
                             SCBSymbolSizeVar);
  SGroupColor = NewStyleGroup(symbols, QStringLiteral(" Color "), QStringLiteral("Use de&fault color:"),
                              QStringLiteral("Fr&om this variable:"), SRBSymbolDefaultColor, SRBSymbolColorVar,
                              SCBSymbolColorVar);
  SGroupPointLabels = NewStyleGroup(labels, QStringLiteral(" Point Labels "), QStringLiteral("Use &case numbers"),
                                    QStringLiteral("&From this variable:"), SRBUseDefLabels, SRBUseVarLabel,
                                    SCBoxLabelVar);

  SGroupTielinVar = new QGroupBox(QStringLiteral(" Tie line variable "), ties);
  (new QVBoxLayout(SGroupTielinVar))->addWidget(SCBTielinVar = NewChooser(SGroupTielinVar));
  InsertBeforeStretch(ties, SGroupTielinVar);
  SGroupLinRegVar = new QGroupBox(QStringLiteral(" Lines variable "), lines);
  (new QVBoxLayout(SGroupLinRegVar))->addWidget(SCBLinRegVar = NewChooser(SGroupLinRegVar));
  InsertBeforeStretch(lines, SGroupLinRegVar);

  STPageControl->setCurrentWidget(copyExport);

  // Only the user's choices act: code that sets a chooser calls the loader itself.
  for (QComboBox* box : {SCBSymbolShapeVar, SCBSymbolColorVar, SCBSymbolSizeVar, SCBoxLabelVar, SCBTielinVar,
                         SCBLinRegVar})
    connect(box, &QComboBox::activated, this, [this, box](int) { SCBoxChange(box); });
  for (QRadioButton* b : {SRBSymbolDefaultShape, SRBSymbolShapeVar})
    connect(b, &QRadioButton::clicked, this, [this, b] { SRBSymbolShapeClick(b); });
  for (QRadioButton* b : {SRBSymbolDefaultSize, SRBSymbolSizeVar})
    connect(b, &QRadioButton::clicked, this, [this, b] { SRBSymbolSizeClick(b); });
  for (QRadioButton* b : {SRBSymbolDefaultColor, SRBSymbolColorVar})
    connect(b, &QRadioButton::clicked, this, [this, b] { SRBSymbolColorClick(b); });
  for (QRadioButton* b : {SRBUseDefLabels, SRBUseVarLabel})
    connect(b, &QRadioButton::clicked, this, [this, b] { SRBLabelsClick(b); });
}

TVX_Settings::~TVX_Settings() {
  if (VX_Settings == this) VX_Settings = nullptr;
}

int TVX_Settings::StyleKindOf(QObject* Chooser) const {
  const QObject* boxes[6] = {SCBSymbolShapeVar, SCBSymbolColorVar, SCBSymbolSizeVar,
                             SCBoxLabelVar,     SCBTielinVar,      SCBLinRegVar};
  for (int k = 0; k < 6; ++k)
    if (boxes[k] == Chooser) return k;
  return -1;
}

void TVX_Settings::SCBoxChange(QObject* Sender) {
  const int kind = StyleKindOf(Sender);
  TVX_Graphs* g = VX_Graphs;
  if (kind < 0 || !g) return;
  g->LoadStyleColumn(static_cast<uint8_t>(kind), static_cast<QComboBox*>(Sender)->currentIndex());
  if (g->Host && g->Host->ColMarkers() && g->ZVDataSheet1) g->ZVDataSheet1->InvalidateRow(0);
  bool visible = false;
  switch (kind) {
    case 0: visible = g->FViewPoints && SRBSymbolShapeVar->isChecked(); break;
    case 1: visible = g->FViewPoints && SRBSymbolColorVar->isChecked(); break;
    case 2: visible = g->FViewPoints && SRBSymbolSizeVar->isChecked(); break;
    case 3: visible = g->FViewLabels && SRBUseVarLabel->isChecked(); break;
    case 4: visible = g->FViewTieLines; break;
    case 5: visible = g->FViewRegions; break;
  }
  if (visible) g->RepaintPlot();
}

void TVX_Settings::SRBSymbolShapeClick(QObject* Sender) {
  if (!VX_Graphs) return;
  VX_Graphs->FUseDefShape = Sender == SRBSymbolDefaultShape;
  VX_Graphs->RepaintPlot();
}

void TVX_Settings::SRBSymbolSizeClick(QObject* Sender) {
  if (!VX_Graphs) return;
  VX_Graphs->FUseDefSize = Sender == SRBSymbolDefaultSize;
  VX_Graphs->RepaintPlot();
}

void TVX_Settings::SRBSymbolColorClick(QObject* Sender) {
  if (!VX_Graphs) return;
  VX_Graphs->FUseDefColor = Sender == SRBSymbolDefaultColor;
  VX_Graphs->RepaintPlot();
}

void TVX_Settings::SRBLabelsClick(QObject* Sender) {
  if (!VX_Graphs) return;
  VX_Graphs->FUseCaseNumbers = Sender == SRBUseDefLabels;
  VX_Graphs->RepaintPlot();
}
