/*
 * Builds and runs the graph settings panel, a dock widget whose seven pages hold the plot engine's
 * drawing options. LoadFromGraphs copies the engine's settings into the controls with FLoading
 * set, so change handlers fired meanwhile mostly write nothing back. After that each handler
 * writes one setting to the engine, mostly through SetPlotSetting, and UpdateEnabledStates
 * re-derives which controls apply. Variable choosers go to the graphs window, which loads the
 * chosen column and stores the choices. The panel docks into or floats over the graphs window;
 * FormCreate restores its placement and FormDestroy saves it.
 */
#include "graphs/Vxsett.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QMainWindow>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "components/ZVDataSheet.h"
#include "components/ZVFormPlacement.h"
#include "components/ZVGLPaintBox.h"
#include "graphs/GraphsRanges.h"
#include "graphs/VXCScales.h"
#include "graphs/VXGraphs.h"
#include "platform/ColorPickerButton.h"
#include "platform/FormFont.h"
#include "platform/MathUtil.h"
#include "platform/PageControl.h"
#include "platform/RealSpinEdit.h"
#include "platform/SymbolComboBox.h"
#include "platform/UiServices.h"

// Points at the live panel; the destructor clears it only while it still names that instance.
TVX_Settings* VX_Settings = nullptr;

namespace {

// Shape k occupies the k-th 13-pixel cell, so the strip of 19 shapes is 247 pixels wide.
constexpr int kShapeImageSize = 13;
// The floating window's client area, and the width of the docked panel when it is shown.
constexpr int kClientWidth = 232;
constexpr int kClientHeight = 450;
constexpr int kDockedWidth = 237;

// The 19 shapes as the plot draws them, side by side.
QPixmap SymbolStrip() {
  // Shape k is drawn centred at x = k * 13 + 6, y = 6, with 6 as the size argument, on a
  // transparent background.
  QPixmap strip(19 * kShapeImageSize, kShapeImageSize);
  strip.fill(Qt::transparent);
  {
    // The canvas lives only inside this block, so drawing has ended before the pixmap is returned.
    TQtCanvas canvas(&strip);
    const int half = kShapeImageSize / 2;
    for (int k = 0; k < 19; ++k)
      DrawSymbolShape(canvas, static_cast<uint8_t>(k), k * kShapeImageSize + half, half, half, 0xFFCC00);
  }
  return strip;
}

QComboBox* NewChooser(QWidget* Parent) {
  auto* box = new QComboBox(Parent);
  box->setMaxVisibleItems(15);
  // Item 0 is "(None)"; ReloadStyleFor treats index 0 as no column chosen.
  box->addItem(QStringLiteral("(None)"));
  box->setCurrentIndex(0);
  return box;
}

QWidget* NewPage(TPageControl* Pages, const QString& Caption) {
  auto* page = new QWidget(Pages);
  auto* lay = new QVBoxLayout(page);
  lay->setContentsMargins(4, 4, 4, 4);
  // This stretch stays last, because AddToPage inserts in front of it, so widgets stack at the top
  // in the order added.
  lay->addStretch(1);
  Pages->addTab(page, Caption);
  return page;
}

void AddToPage(QWidget* Page, QWidget* W) {
  // Precondition: the page came from NewPage, whose layout is a QVBoxLayout with a trailing
  // stretch.
  auto* lay = static_cast<QVBoxLayout*>(Page->layout());
  lay->insertWidget(lay->count() - 1, W);
}

QGroupBox* NewGroup(QWidget* Page, const QString& Title) {
  auto* group = new QGroupBox(Title, Page);
  // The group's vertical layout is the one AddRow and AddWidget cast to.
  new QVBoxLayout(group);
  AddToPage(Page, group);
  return group;
}

void AddRow(QGroupBox* Group, std::initializer_list<QWidget*> Widgets) {
  auto* row = new QHBoxLayout;
  for (QWidget* w : Widgets) row->addWidget(w);
  // The closing stretch keeps the row's widgets to the left.
  row->addStretch(1);
  static_cast<QVBoxLayout*>(Group->layout())->addLayout(row);
}

void AddWidget(QGroupBox* Group, QWidget* W) { static_cast<QVBoxLayout*>(Group->layout())->addWidget(W); }

QSlider* NewTrackBar(QWidget* Parent, int Min, int Max, int TickEvery) {
  auto* bar = new QSlider(Qt::Horizontal, Parent);
  bar->setRange(Min, Max);
  bar->setTickPosition(QSlider::TicksBelow);
  bar->setTickInterval(TickEvery);
  // The page step equals the tick interval, so Page Up and Page Down move one tick.
  bar->setPageStep(TickEvery);
  return bar;
}

// A track bar with a caption above it and its two end labels below.
QSlider* AddTrackBar(QGroupBox* Group, const QString& Caption, const QString& Low, const QString& High, int Min,
                     int Max, int TickEvery, QLabel** CaptionLabel = nullptr, QLabel** LowLabel = nullptr,
                     QLabel** HighLabel = nullptr) {
  QLabel* label = nullptr;
  // An empty caption adds no label, and CaptionLabel is then left untouched.
  if (!Caption.isEmpty()) {
    label = new QLabel(Caption, Group);
    AddWidget(Group, label);
    if (CaptionLabel) *CaptionLabel = label;
  }
  QSlider* bar = NewTrackBar(Group, Min, Max, TickEvery);
  AddWidget(Group, bar);
  // A caption with an accelerator leads to its bar.
  if (label) label->setBuddy(bar);
  auto* ends = new QHBoxLayout;
  auto* low = new QLabel(Low, Group);
  auto* high = new QLabel(High, Group);
  ends->addWidget(low);
  ends->addStretch(1);
  ends->addWidget(high);
  static_cast<QVBoxLayout*>(Group->layout())->addLayout(ends);
  // Out parameters are filled only when given; the end labels are plain texts and do not follow
  // Min and Max.
  if (LowLabel) *LowLabel = low;
  if (HighLabel) *HighLabel = high;
  return bar;
}

TColorPickerButton* NewColorPicker(QWidget* Parent) {
  auto* b = new TColorPickerButton(Parent);
  b->SetMoreColorsCaption(QStringLiteral("&More colors..."));
  return b;
}

QLabel* NewFontPanel(QWidget* Parent) {
  auto* panel = new QLabel(Parent);
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Sunken);
  panel->setAlignment(Qt::AlignCenter);
  // Background filling lets the Window colour set by LoadFontPanel show behind the sample text.
  panel->setAutoFillBackground(true);
  panel->setMinimumHeight(30);
  return panel;
}

QLabel* NewText(QWidget* Parent, const QString& Text) {
  auto* label = new QLabel(Text, Parent);
  // Wrapping keeps long help texts within the narrow panel.
  label->setWordWrap(true);
  return label;
}

}  // namespace

// All pages and connections exist before FormCreate loads values, so the handlers already run
// while loading and rely on FLoading to stay silent.
TVX_Settings::TVX_Settings(QWidget* AOwner, TVX_Graphs* Graphs) : QDockWidget(AOwner), FGraphs(Graphs) {
  setObjectName(QStringLiteral("VX_Settings"));
  setWindowTitle(QStringLiteral("Graph Settings"));
  setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  setAllowedAreas(TVX_Graphs::GPanelDock);
  // The caption carries only a close box; docking and floating are done by dragging it.
  auto* caption = new QWidget(this);
  caption->setObjectName(QStringLiteral("SettingsCaption"));
  auto* captionLay = new QHBoxLayout(caption);
  captionLay->setContentsMargins(4, 1, 1, 1);
  captionLay->setSpacing(2);
  auto* captionText = new QLabel(windowTitle(), caption);
  captionLay->addWidget(captionText, 1);
  auto* closeBox = new QToolButton(caption);
  closeBox->setObjectName(QStringLiteral("SettingsCloseBox"));
  closeBox->setAutoRaise(true);
  closeBox->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, this));
  closeBox->setIconSize(QSize(10, 10));
  closeBox->setToolTip(QStringLiteral("Close"));
  captionLay->addWidget(closeBox);
  connect(closeBox, &QToolButton::clicked, this, [this] { close(); });
  setTitleBarWidget(caption);
  // Docked in a low or narrow graphs window, the pages scroll rather than make the window larger
  // than the screen.
  auto* scroller = new QScrollArea(this);
  scroller->setObjectName(QStringLiteral("SettingsScroller"));
  scroller->setFrameShape(QFrame::NoFrame);
  // The content follows the viewport's size; scroll bars appear only when the viewport is smaller
  // than the content's minimum.
  scroller->setWidgetResizable(true);
  // Never narrower than the pages as designed: the docked panel keeps its width.
  scroller->setMinimumWidth(kClientWidth);
  auto* content = new QWidget(scroller);
  content->setObjectName(QStringLiteral("SettingsContent"));
  scroller->setWidget(content);
  setWidget(scroller);
  auto* lay = new QVBoxLayout(content);
  lay->setContentsMargins(2, 2, 2, 2);
  STPageControl = new TPageControl(content);
  STPageControl->setObjectName(QStringLiteral("STPageControl"));
  lay->addWidget(STPageControl, 1);
  auto* buttons = new QHBoxLayout;
  SBBtnClose = new QPushButton(QStringLiteral("&Close"), content);
  SBBtnHelp = new QPushButton(QStringLiteral("&Help"), content);
  buttons->addStretch(1);
  buttons->addWidget(SBBtnClose);
  buttons->addWidget(SBBtnHelp);
  lay->addLayout(buttons);
  // The initial size is the bare client area; FloatingSize adds frame and caption once the panel
  // floats.
  resize(kClientWidth, kClientHeight);
  // Dragged out of the panel it takes the floating window's height (the docked one spans the whole
  // graphs window); the close button shows while floating only.
  connect(this, &QDockWidget::topLevelChanged, this, [this](bool Floating) {
    // Only the height is reset on undocking; the width stays as it was.
    if (Floating) resize(width(), FloatingSize().height());
    // UpdateEnabledStates shows the Close button only while floating.
    UpdateEnabledStates();
  });

  // Page order fixes the indices PageHelpContext looks up, 0 for BaryPlot to 6 for 3D; inserting a
  // page shifts the help of every page after it.
  QWidget* bary = NewPage(STPageControl, QStringLiteral("BaryPlot"));
  QWidget* symbols = NewPage(STPageControl, QStringLiteral("Symbols"));
  QWidget* labels = NewPage(STPageControl, QStringLiteral("Labels"));
  QWidget* ties = NewPage(STPageControl, QStringLiteral("Tie lines"));
  QWidget* lines = NewPage(STPageControl, QStringLiteral("Lines/Regions"));
  QWidget* copyExport = NewPage(STPageControl, QStringLiteral("Copy/Export"));
  QWidget* threeD = NewPage(STPageControl, QStringLiteral("3D"));

  // BaryPlot.
  SGroupOutline = NewGroup(bary, QStringLiteral(" Diagram Outline "));
  SClrPickBTetOutline = NewColorPicker(SGroupOutline);
  AddRow(SGroupOutline, {new QLabel(QStringLiteral("Color:"), SGroupOutline), SClrPickBTetOutline});
  // The end labels "1" and "50" are fixed texts; the bar's range is kMinPenWidth to kMaxPenWidth.
  STrackBOutlineWidth =
      AddTrackBar(SGroupOutline, QStringLiteral("Thickness (0.1 mm units):"), QStringLiteral("1"), QStringLiteral("50"), kMinPenWidth, kMaxPenWidth, 5);
  SGroupTicks = NewGroup(bary, QStringLiteral(" Tickmarks (triangular plot only) "));
  SRButtonNoTicks = new QRadioButton(QStringLiteral("None"), SGroupTicks);
  SRButtonTicks = new QRadioButton(QStringLiteral("Ticks"), SGroupTicks);
  SRButtonGrid = new QRadioButton(QStringLiteral("Grid"), SGroupTicks);
  SRButtonNoTicks->setChecked(true);
  AddRow(SGroupTicks, {SRButtonNoTicks, SRButtonTicks, SRButtonGrid});
  SLabelDivisions = new QLabel(QStringLiteral("Divisions:"), SGroupTicks);
  // The spin shows divisions, one more than the engine's tick count, as LoadFromGraphs and the
  // change handler convert.
  SSpinEditNumberDivisions = new TRealSpinEdit(SGroupTicks);
  SSpinEditNumberDivisions->SetRange(kMinDivisions, kMaxDivisions);
  SSpinEditNumberDivisions->SetIncrement(2);
  // With the editor off the value changes only by the arrows, in steps of 2.
  SSpinEditNumberDivisions->SetEditorEnabled(false);
  SCheckBoxDrawTickScale = new QCheckBox(QStringLiteral("Draw scale"), SGroupTicks);
  AddRow(SGroupTicks, {SLabelDivisions, SSpinEditNumberDivisions, SCheckBoxDrawTickScale});
  SCheckBoxInsetProjectionVars = new QCheckBox(QStringLiteral("&List of non-plotted system variables"), bary);
  SCheckBoxNegativeProject = new QCheckBox(QStringLiteral("Do negative &projection"), bary);
  SCheckBoxScaleBaryCoord = new QCheckBox(QStringLiteral("Scale &coordinates"), bary);
  SSpeedButtonSetupScaling = new QPushButton(QStringLiteral("&Setup..."), bary);
  for (QWidget* w : {static_cast<QWidget*>(SCheckBoxInsetProjectionVars), static_cast<QWidget*>(SCheckBoxNegativeProject)})
    AddToPage(bary, w);
  // The scaling check box and its Setup button share a margin-free row, aligned with the check
  // boxes above.
  auto* scaleRow = new QWidget(bary);
  auto* scaleLay = new QHBoxLayout(scaleRow);
  scaleLay->setContentsMargins(0, 0, 0, 0);
  scaleLay->addWidget(SCheckBoxScaleBaryCoord);
  scaleLay->addWidget(SSpeedButtonSetupScaling);
  scaleLay->addStretch(1);
  AddToPage(bary, scaleRow);

  // Symbols: each group holds the default button with its control, the variable button and the
  // chooser; the variable buttons stay disabled until the plot engine has a variable for them.
  auto styleGroup = [](QWidget* Page, const QString& Title, const QString& DefaultCaption,
                       const QString& VariableCaption, QRadioButton*& Default, QRadioButton*& Variable,
                       QComboBox*& Chooser, QWidget* DefaultControl, QWidget* Extra) {
    // DefaultControl and Extra, made with other parents, are moved into the group. With Extra, the
    // control goes on an indented row of its own under the default button.
    auto* group = NewGroup(Page, Title);
    Default = new QRadioButton(DefaultCaption, group);
    Variable = new QRadioButton(VariableCaption, group);
    Chooser = NewChooser(group);
    Default->setChecked(true);
    Variable->setEnabled(false);
    if (DefaultControl) {
      DefaultControl->setParent(group);
      if (Extra) {
        // The control and its unit go under the button: the three do not fit the docked width.
        Extra->setParent(group);
        AddWidget(group, Default);
        auto* indent = new QWidget(group);
        indent->setFixedWidth(12);
        AddRow(group, {indent, DefaultControl, Extra});
      } else {
        AddRow(group, {Default, DefaultControl});
      }
    } else {
      AddWidget(group, Default);
    }
    AddWidget(group, Variable);
    AddWidget(group, Chooser);
    return group;
  };
  // Its images and items are added in FormCreate, not here.
  SCBDefSymShape = new TSymbolComboBox(symbols);
  SCBDefSymShape->setMaxVisibleItems(19);
  SSpinEditDefSymbolSize = new TRealSpinEdit(symbols);
  SSpinEditDefSymbolSize->SetRange(kMinSymbSize, kMaxSymbSize);
  SClrPckBDefSymColor = NewColorPicker(symbols);
  // The groups on this page run shape, size, colour, not TStyleKind's order; the handlers tell
  // buttons apart by pointer, not by position.
  SGroupShape = styleGroup(symbols, QStringLiteral(" Shape "), QStringLiteral("Use &default shape:"),
                           QStringLiteral("From this &variable:"), SRBSymbolDefaultShape, SRBSymbolShapeVar,
                           SCBSymbolShapeVar, SCBDefSymShape, nullptr);
  SGroupSize = styleGroup(symbols, QStringLiteral(" Size "), QStringLiteral("Use d&efault size:"),
                          QStringLiteral("F&rom this variable:"), SRBSymbolDefaultSize, SRBSymbolSizeVar,
                          SCBSymbolSizeVar, SSpinEditDefSymbolSize, new QLabel(QStringLiteral("(0.1 mm units)")));
  SGroupColor = styleGroup(symbols, QStringLiteral(" Color "), QStringLiteral("Use de&fault color:"),
                           QStringLiteral("Fr&om this variable:"), SRBSymbolDefaultColor, SRBSymbolColorVar,
                           SCBSymbolColorVar, SClrPckBDefSymColor, nullptr);

  // Labels.
  SGroupPointLabels = styleGroup(labels, QStringLiteral(" Point Labels "), QStringLiteral("Use &case numbers"),
                                 QStringLiteral("&From this variable:"), SRBUseDefLabels, SRBUseVarLabel,
                                 SCBoxLabelVar, nullptr, nullptr);
  SPPointLabelFontName = NewFontPanel(SGroupPointLabels);
  SBBChangePointLabelFont = new QPushButton(QStringLiteral("C&hange..."), SGroupPointLabels);
  AddRow(SGroupPointLabels, {new QLabel(QStringLiteral("Font:"), SGroupPointLabels), SBBChangePointLabelFont});
  AddWidget(SGroupPointLabels, SPPointLabelFontName);
  SGroupApexLabels = NewGroup(labels, QStringLiteral(" Apex Labels "));
  SPApexLabelFontName = NewFontPanel(SGroupApexLabels);
  SBBChangeApexLabelFont = new QPushButton(QStringLiteral("Cha&nge..."), SGroupApexLabels);
  AddRow(SGroupApexLabels, {new QLabel(QStringLiteral("Font:"), SGroupApexLabels), SBBChangeApexLabelFont});
  AddWidget(SGroupApexLabels, SPApexLabelFontName);
  SCheckBPlotApexLabels = new QCheckBox(QStringLiteral("&Visible"), SGroupApexLabels);
  SCheckBPlotApexLabels->setChecked(true);
  AddWidget(SGroupApexLabels, SCheckBPlotApexLabels);

  // Tie lines.
  SGroupTielinVar = NewGroup(ties, QStringLiteral(" Tie line variable "));
  AddWidget(SGroupTielinVar, SCBTielinVar = NewChooser(SGroupTielinVar));
  SGroupTieColor = NewGroup(ties, QStringLiteral(" Tie line color(s) "));
  SRBUseDefTieColor = new QRadioButton(QStringLiteral("Use default &color:"), SGroupTieColor);
  SRBUseDefTieColor->setChecked(true);
  SClrPickBTieLin = NewColorPicker(SGroupTieColor);
  SRBUseTieColorVar = new QRadioButton(QStringLiteral("Color of first &point in each tie set"), SGroupTieColor);
  AddRow(SGroupTieColor, {SRBUseDefTieColor, SClrPickBTieLin});
  AddWidget(SGroupTieColor, SRBUseTieColorVar);
  SGroupTieStyle = NewGroup(ties, QStringLiteral(" Tie line style "));
  SCBTielinStyle = new QComboBox(SGroupTieStyle);
  // An item's index is the tie style number written to the engine, so these five must keep this
  // order.
  SCBTielinStyle->addItems({QStringLiteral("Solid"), QStringLiteral("Dash"), QStringLiteral("Dot"),
                            QStringLiteral("Dash-Dot"), QStringLiteral("Dash-Dot-Dot")});
  AddRow(SGroupTieStyle, {new QLabel(QStringLiteral("Drawing style:"), SGroupTieStyle), SCBTielinStyle});
  SCheckBoxTiesFilled = new QCheckBox(QStringLiteral("&Filled"), SGroupTieStyle);
  AddWidget(SGroupTieStyle, SCheckBoxTiesFilled);
  STrackBTiePenWidth = AddTrackBar(SGroupTieStyle, QStringLiteral("&Thickness (0.1 mm units):"), QStringLiteral("1"),
                                   QStringLiteral("50"), kMinPenWidth, kMaxPenWidth, 5);
  SGroupInfTieLen = NewGroup(ties, QStringLiteral(" Lenght of infinity ties "));
  // With an empty caption only the Min and Max labels go under the bar.
  STrackBInfTieLenFac =
      AddTrackBar(SGroupInfTieLen, QString(), QStringLiteral("Min"), QStringLiteral("Max"), kMinInfTieLen, kMaxInfTieLen, 10);

  // Lines/Regions.
  SGroupLinRegVar = NewGroup(lines, QStringLiteral(" Lines variable "));
  AddWidget(SGroupLinRegVar, SCBLinRegVar = NewChooser(SGroupLinRegVar));
  SGroupRegColor = NewGroup(lines, QStringLiteral(" Line color(s) "));
  SRBUseDefRegionColor = new QRadioButton(QStringLiteral("Use default &color:"), SGroupRegColor);
  SRBUseDefRegionColor->setChecked(true);
  SClrPickBDefRegionColor = NewColorPicker(SGroupRegColor);
  SRBUseRegColorVar = new QRadioButton(QStringLiteral("Color of &first point in each line set"), SGroupRegColor);
  AddRow(SGroupRegColor, {SRBUseDefRegionColor, SClrPickBDefRegionColor});
  AddWidget(SGroupRegColor, SRBUseRegColorVar);
  SGroupRegStyle = NewGroup(lines, QStringLiteral(" Drawing style "));
  SCheckBoxRegionClosed = new QCheckBox(QStringLiteral("Cl&osed"), SGroupRegStyle);
  SCheckBoxRegFilled = new QCheckBox(QStringLiteral("&Filled"), SGroupRegStyle);
  SCheckBoxRegLightFill = new QCheckBox(QStringLiteral("Lightened fill"), SGroupRegStyle);
  AddRow(SGroupRegStyle, {SCheckBoxRegionClosed, SCheckBoxRegFilled});
  AddWidget(SGroupRegStyle, SCheckBoxRegLightFill);
  STrackBRegPenWidth = AddTrackBar(SGroupRegStyle, QStringLiteral("Line thickness (0.1 mm units) :"),
                                   QStringLiteral("1"), QStringLiteral("50"), kMinPenWidth, kMaxPenWidth, 5);

  // Copy/Export.
  SGroupBmpSize = NewGroup(copyExport, QStringLiteral(" Bitmap Size "));
  AddWidget(SGroupBmpSize,
            NewText(SGroupBmpSize,
                    QStringLiteral("This setting defines the size of pixel-based (raster) images when exported to a "
                                   "file or copied to the clipboard. Only the width is required. The height will be "
                                   "set in accordance to the current page format.")));
  SSpinEditBmpWidth = new TRealSpinEdit(SGroupBmpSize);
  SSpinEditBmpWidth->SetRange(kMinBmpWidth, kMaxBmpWidth);
  // At most four digits can be typed.
  SSpinEditBmpWidth->SetMaxLength(4);
  AddWidget(SGroupBmpSize, new QLabel(QStringLiteral("Bitmap is to be:"), SGroupBmpSize));
  AddRow(SGroupBmpSize, {SSpinEditBmpWidth, new QLabel(QStringLiteral("pixels wide."), SGroupBmpSize)});
  SChkBoxUseScreenBMPSize = new QCheckBox(QStringLiteral("Same size as on screen."), SGroupBmpSize);
  AddWidget(SGroupBmpSize, SChkBoxUseScreenBMPSize);
  LabelScreenSize = new QLabel(SGroupBmpSize);
  AddWidget(SGroupBmpSize, LabelScreenSize);

  // 3D.
  SGroupProjection = NewGroup(threeD, QStringLiteral(" Projection parameters "));
  SLabelEyeDist = new QLabel(QStringLiteral("Eye distance:"), SGroupProjection);
  AddWidget(SGroupProjection, SLabelEyeDist);
  // Built without AddTrackBar: its label was added above by hand, and it has no end labels.
  STrackBEyeDist = NewTrackBar(SGroupProjection, kMinEyeDistance, kMaxEyeDistance, 2);
  AddWidget(SGroupProjection, STrackBEyeDist);
  // The caption and end labels are handed back so UpdateEnabledStates can disable them with the
  // bar.
  STrackBStereoRot = AddTrackBar(SGroupProjection, QStringLiteral("Stereo effect:"), QStringLiteral("less"),
                                 QStringLiteral("more"), kMinStereoRot, kMaxStereoRot, 2, &SLabelStereoEffect, &SLabelLess, &SLabelMore);
  SBButtonRestoreDefProjParam = new QPushButton(QStringLiteral(" Restore defaults"), SGroupProjection);
  AddRow(SGroupProjection, {SBButtonRestoreDefProjParam});
  for (const QString& text :
       {QStringLiteral("Decreasing eye distance will increase the perspective effect. Increasing it will lead to a "
                       "parallel projection."),
        QStringLiteral("Stereo effect controls the amount of subjective relief, which also depends on eye distance. "
                       "You might want to increase it for larger eye distance settings."),
        QStringLiteral("The above settings are a matter of taste and comfort. For raw-eye stereo viewing, use "
                       "CTRL-LEFT or CTRL-RIGHT to adjust the separation between the two images.")})
    AddToPage(threeD, NewText(threeD, text));

  // The panel opens on the Copy/Export page.
  STPageControl->setCurrentWidget(copyExport);

  // Choosers and lists act on the user's choices only: code that sets a chooser calls the loader
  // itself.
  for (QComboBox* box : {SCBSymbolShapeVar, SCBSymbolColorVar, SCBSymbolSizeVar, SCBoxLabelVar, SCBTielinVar,
                         SCBLinRegVar, SCBTielinStyle})
    connect(box, &QComboBox::activated, this, [this, box](int) { SCBoxChange(box); });
  // Whatever moves a variable chooser tells the plot engine at once: the paint pass reads no widget.
  for (QComboBox* box : {SCBSymbolShapeVar, SCBSymbolColorVar, SCBSymbolSizeVar, SCBoxLabelVar, SCBTielinVar,
                         SCBLinRegVar})
    connect(box, &QComboBox::currentIndexChanged, this, [this] {
      // currentIndexChanged also fires when code sets the index, unlike activated, so the stored
      // choices follow every change.
      if (FGraphs) FGraphs->StoreChoices();
    });
  connect(SCBDefSymShape, &QComboBox::activated, this, [this](int) { SCBDefSymShapeChange(SCBDefSymShape); });
  auto click = [this](QAbstractButton* B, void (TVX_Settings::*Handler)(QObject*)) {
    // clicked is not emitted by setChecked, so LoadFromGraphs and ShowStyleSource can check
    // buttons without running these handlers.
    connect(B, &QAbstractButton::clicked, this, [this, B, Handler] { (this->*Handler)(B); });
  };
  // The three tick buttons share one handler, which tells them apart by Sender.
  for (QRadioButton* b : {SRButtonNoTicks, SRButtonTicks, SRButtonGrid}) click(b, &TVX_Settings::SRButtonTicksClick);
  click(SCheckBoxDrawTickScale, &TVX_Settings::SCheckBoxDrawTickScaleClick);
  click(SCheckBoxInsetProjectionVars, &TVX_Settings::SCheckBoxInsetProjectionVarsClick);
  click(SCheckBoxNegativeProject, &TVX_Settings::SCheckBoxNegativeProjectClick);
  click(SCheckBoxScaleBaryCoord, &TVX_Settings::SCheckBoxScaleBaryCoordClick);
  click(SSpeedButtonSetupScaling, &TVX_Settings::SSpeedButtonSetupScalingClick);
  for (QRadioButton* b : {SRBSymbolDefaultShape, SRBSymbolShapeVar}) click(b, &TVX_Settings::SRBSymbolShapeClick);
  for (QRadioButton* b : {SRBSymbolDefaultSize, SRBSymbolSizeVar}) click(b, &TVX_Settings::SRBSymbolSizeClick);
  for (QRadioButton* b : {SRBSymbolDefaultColor, SRBSymbolColorVar}) click(b, &TVX_Settings::SRBSymbolColorClick);
  for (QRadioButton* b : {SRBUseDefLabels, SRBUseVarLabel}) click(b, &TVX_Settings::SRBLabelsClick);
  click(SBBChangePointLabelFont, &TVX_Settings::SBBChangePointLabelFontClick);
  click(SBBChangeApexLabelFont, &TVX_Settings::SBBChangeApexLabelFontClick);
  click(SCheckBPlotApexLabels, &TVX_Settings::SCheckBPlotApexLabelsClick);
  for (QRadioButton* b : {SRBUseDefTieColor, SRBUseTieColorVar}) click(b, &TVX_Settings::SRBTieColorClick);
  click(SCheckBoxTiesFilled, &TVX_Settings::SCheckBoxTiesFilledClick);
  for (QRadioButton* b : {SRBUseDefRegionColor, SRBUseRegColorVar}) click(b, &TVX_Settings::SRBRegionColorClick);
  click(SCheckBoxRegionClosed, &TVX_Settings::SCheckBoxRegionClosedClick);
  click(SCheckBoxRegFilled, &TVX_Settings::SCheckBoxRegFilledClick);
  click(SCheckBoxRegLightFill, &TVX_Settings::SCheckBoxRegLightFillClick);
  click(SChkBoxUseScreenBMPSize, &TVX_Settings::SChkBoxUseScreenBMPSizeClick);
  click(SBButtonRestoreDefProjParam, &TVX_Settings::SBButtonRestoreDefProjParamClick);
  click(SBBtnClose, &TVX_Settings::SBBtnCloseClick);
  click(SBBtnHelp, &TVX_Settings::SBBtnHelpClick);

  auto slide = [this](QSlider* S, void (TVX_Settings::*Handler)(QObject*)) {
    // valueChanged also fires on setValue, so each of these handlers checks FLoading itself.
    connect(S, &QSlider::valueChanged, this, [this, S, Handler](int) { (this->*Handler)(S); });
  };
  slide(STrackBOutlineWidth, &TVX_Settings::STrackBOutlineWidthChange);
  slide(STrackBTiePenWidth, &TVX_Settings::STrackBTiePenWidthChange);
  slide(STrackBInfTieLenFac, &TVX_Settings::STrackBInfTieLenFacChange);
  slide(STrackBRegPenWidth, &TVX_Settings::STrackBRegPenWidthChange);
  slide(STrackBEyeDist, &TVX_Settings::STrackBEyeDistChange);
  slide(STrackBStereoRot, &TVX_Settings::STrackBStereoRotChange);
  // Spin edits and colour pickers report through their own OnChange callbacks, not Qt signals.
  SSpinEditNumberDivisions->OnChange = [this](QObject* S) { SSpinEditNumberDivisionsChange(S); };
  SSpinEditDefSymbolSize->OnChange = [this](QObject* S) { SSpinEditDefSymbolSizeChange(S); };
  SSpinEditBmpWidth->OnChange = [this](QObject* S) { SSpinEditBmpWidthChange(S); };
  SClrPickBTetOutline->OnChange = [this](QObject* S) { SClrPickBTetOutlineChange(S); };
  SClrPckBDefSymColor->OnChange = [this](QObject* S) { SClrPckBDefSymColorChange(S); };
  SClrPickBTieLin->OnChange = [this](QObject* S) { SClrPickBTieLinChange(S); };
  SClrPickBDefRegionColor->OnChange = [this](QObject* S) { SClrPickBDefRegionColorChange(S); };

  FormCreate();
}

// Null without a graphs window; every handler checks it before use.
TPlotEngine* TVX_Settings::Engine() const { return FGraphs ? &FGraphs->Engine() : nullptr; }

TVX_Settings::~TVX_Settings() {
  // The dock state is saved while the panel is still whole, before the global is cleared.
  FormDestroy();
  if (VX_Settings == this) VX_Settings = nullptr;
}

void TVX_Settings::FormCreate() {
  SetFormFont(this);
  // Images first, then items " 0" to kMaxSymbShape, so an item's index equals its shape number.
  SCBDefSymShape->SetImages(SymbolStrip(), kShapeImageSize);
  for (int k = 0; k <= kMaxSymbShape; ++k) SCBDefSymShape->AddItem(QStringLiteral(" ") + QString::number(k));
  // Every variable chooser starts on "(None)"; StoreChoices then hands this state to the graphs
  // window.
  for (QComboBox* box : {SCBSymbolShapeVar, SCBSymbolColorVar, SCBSymbolSizeVar, SCBoxLabelVar, SCBTielinVar,
                         SCBLinRegVar})
    box->setCurrentIndex(0);
  LoadFromGraphs();
  if (FGraphs) FGraphs->StoreChoices();
  // Placement is restored last, once the controls hold the engine's values.
  if (FGraphs) RestoreDockState();
}

void TVX_Settings::FormDestroy() {
  if (FGraphs) SaveDockState();
}

// Docked means the panel is a child widget, not a window of its own.
bool TVX_Settings::Docked() const { return !isWindow(); }

void TVX_Settings::Dock() {
  TVX_Graphs* g = FGraphs;
  if (!g) return;
  // Added only when not yet a child of the graphs window or in no dock area, so docking again does
  // not add it twice.
  if (parentWidget() != g || g->dockWidgetArea(this) == Qt::NoDockWidgetArea)
    g->addDockWidget(TVX_Graphs::GPanelDock, this);
  setFloating(false);
  // The docked panel is set to kDockedWidth, 237 pixels wide.
  g->resizeDocks({this}, {kDockedWidth}, Qt::Horizontal);
}

void TVX_Settings::Float() {
  // A floating window still belongs to the graphs window, so that it can be dragged back in.
  if (FGraphs && parentWidget() != FGraphs) FGraphs->addDockWidget(TVX_Graphs::GPanelDock, this);
  setFloating(true);
  // The floating size includes the frame and the caption bar.
  resize(FloatingSize());
}

// A frame width of 1 and a caption 20 pixels high give 234 x 472.
QSize TVX_Settings::FloatingSize() const {
  // Frameless on some platforms: the dock widget draws its own frame around the caption and page.
  const int fw = style()->pixelMetric(QStyle::PM_DockWidgetFrameWidth, nullptr, this);
  const int caption = titleBarWidget() ? titleBarWidget()->sizeHint().height() : 0;
  return QSize(kClientWidth + 2 * fw, kClientHeight + caption + 2 * fw);
}

void TVX_Settings::ApplyDockState(bool SettDock, bool SettVis, int SettTop, int SettLeft) {
  // Without a graphs window a stored docked state falls through to the floating path.
  if (SettDock && FGraphs) {
    Dock();
    setVisible(SettVis);
    return;
  }
  // Floating: shown with the graphs window when it shows.
  const bool graphsShown = FGraphs && FGraphs->isVisible();
  // Hidden first, then floated and positioned, and shown again only if the graphs window was
  // visible at entry and SettVis holds.
  hide();
  Float();
  if (FGraphs) FGraphs->SetSettingsWasVisible(SettVis);
  QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen a 1024 x 768 area is assumed.
  const QRect s = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
  // A stored top or left at or past the screen's size is replaced by a centred one: on 768 pixels
  // high with a window 500 high, a top of 800 becomes 384 - 250 = 134.
  const int top = SettTop >= s.height() ? s.height() / 2 - height() / 2 : SettTop;
  const int left = SettLeft >= s.width() ? s.width() / 2 - width() / 2 : SettLeft;
  // A place off every screen (a stored left of -2000) would keep the window out of reach for good.
  const TRect placed = PlaceInWorkArea(Bounds(left, top, width(), height()), TZVFormPlacement::WorkAreas());
  move(placed.Left, placed.Top);
  if (graphsShown && SettVis) show();
}

int TVX_Settings::PageHelpContext(int PageIndex) {
  // Indexed by page position; 0 means no help context, and SBBtnHelpClick then does nothing. An
  // index out of range also gives 0.
  static const int contexts[7] = {4150, 4120, 4130, 4140, 0, 4160, 0};
  return PageIndex >= 0 && PageIndex < 7 ? contexts[PageIndex] : 0;
}

QString TVX_Settings::FontPanelText(const TFont& Font) {
  // A font named "Serif" of 10 points reads "Serif 10 points".
  return Font.Name + QStringLiteral(" ") + QString::number(Font.Size()) + QStringLiteral(" points");
}

void TVX_Settings::LoadFontPanel(QLabel* Panel, const TFont& Font) {
  QPalette pal = Panel->palette();
  // The sample is drawn on the plot's background in the font's own colour; without a paint box the
  // panel keeps its current background.
  if (FGraphs && FGraphs->GPaintBox) pal.setColor(QPalette::Window, ToQColor(FGraphs->GPaintBox->Color()));
  pal.setColor(QPalette::WindowText, ToQColor(Font.Color));
  Panel->setPalette(pal);
  QFont f(Font.Name);
  // Sizes below 1 are raised to 1, since QFont needs a positive point size.
  f.setPointSize(std::max(1, Font.Size()));
  f.setBold(Font.Style & fsBold);
  f.setItalic(Font.Style & fsItalic);
  f.setUnderline(Font.Style & fsUnderline);
  f.setStrikeOut(Font.Style & fsStrikeOut);
  Panel->setFont(f);
  Panel->setText(FontPanelText(Font));
}

void TVX_Settings::LoadFromGraphs() {
  const TPlotSettings* g = Engine() ? &Engine()->Settings() : nullptr;
  if (!g) return;
  // The setters below may fire change handlers; FLoading makes most of them return without writing
  // to the engine.
  FLoading = true;
  STrackBOutlineWidth->setValue(g->FDiagramPenWidth);
  SClrPickBTetOutline->SetColor(g->FDiagramColor);
  // The engine stores ticks, the spin shows divisions: 9 ticks show as 10.
  SSpinEditNumberDivisions->SetValue(g->FNumBaryTicks + 1);
  (g->FTypeOfMarks == 1 ? SRButtonTicks : g->FTypeOfMarks == 2 ? SRButtonGrid : SRButtonNoTicks)->setChecked(true);
  SCheckBoxDrawTickScale->setChecked(g->FTickScale);
  SCheckBoxInsetProjectionVars->setChecked(g->FVarInset);
  SCheckBoxNegativeProject->setChecked(g->FPlotNegPoints);
  SCheckBoxScaleBaryCoord->setChecked(g->FCoordScaling);
  // Clamped so a stored shape out of range still selects an item.
  SCBDefSymShape->setCurrentIndex(std::clamp<int>(g->FDefSymbShape, 0, kMaxSymbShape));
  SSpinEditDefSymbolSize->SetValue(g->FDefSymbSize);
  SClrPckBDefSymColor->SetColor(g->FDefSymbColor);
  LoadFontPanel(SPPointLabelFontName, g->FLabelFont);
  LoadFontPanel(SPApexLabelFontName, g->FApexFont);
  STrackBTiePenWidth->setValue(g->FTiePenWidth);
  SCBTielinStyle->setCurrentIndex(std::clamp<int>(g->FTieStyle, 0, kMaxTieStyle));
  SClrPickBTieLin->SetColor(g->FDefTieColor);
  STrackBInfTieLenFac->setValue(g->FInfinityTieLenFac);
  SCheckBoxTiesFilled->setChecked(g->FTiesFilled);
  SClrPickBDefRegionColor->SetColor(g->FRegPenColor);
  STrackBRegPenWidth->setValue(g->FRegPenWidth);
  SCheckBoxRegionClosed->setChecked(g->FRegClosed);
  SCheckBoxRegFilled->setChecked(g->FRegFilled);
  SCheckBoxRegLightFill->setChecked(g->FRegLightFill);
  SSpinEditBmpWidth->SetValue(g->FDefaultBMPWidth);
  SChkBoxUseScreenBMPSize->setChecked(g->FUseDisplayBMPSize);
  // Non-finite angles or distances (a damaged settings file) leave the bars where they are.
  const double degrees = g->FStereoRot * 180.0 / std::numbers::pi;
  // Radians become degrees, 0.1 giving about 5.73 and so 6. Clamping to ±1e6 keeps RoundInt's
  // argument bounded, and the slider then clamps to its own range.
  if (std::isfinite(degrees)) STrackBStereoRot->setValue(RoundInt(std::clamp(degrees, -1e6, 1e6)));
  if (std::isfinite(g->FEyeDistance)) STrackBEyeDist->setValue(RoundInt(std::clamp(g->FEyeDistance, -1e6, 1e6)));
  FLoading = false;
  // The enabled states depend on the values just loaded, so they are derived after FLoading is
  // cleared.
  UpdateEnabledStates();
}

void TVX_Settings::UpdateEnabledStates() {
  const TPlotEngine* e = Engine();
  if (!e) return;
  // Close shows only while floating; docked, the caption's close box serves.
  SBBtnClose->setVisible(!Docked());
  const bool tri = e->PlotPage() == ppTriangularPlot;
  // Triangular plots disable the eye distance bar, and the stereo controls below follow its state,
  // so the bar must be set first.
  STrackBEyeDist->setEnabled(!tri);
  for (QWidget* w : {static_cast<QWidget*>(SLabelEyeDist), static_cast<QWidget*>(STrackBStereoRot),
                     static_cast<QWidget*>(SLabelStereoEffect)})
    w->setEnabled(STrackBEyeDist->isEnabled());
  // Restore defaults is enabled from the engine's comparison with the default projection, given
  // whether the 3D controls are enabled.
  SBButtonRestoreDefProjParam->setEnabled(e->Settings().ProjectionDiffersFromDefault(STrackBEyeDist->isEnabled()));
  SLabelLess->setEnabled(STrackBEyeDist->isEnabled());
  SLabelMore->setEnabled(STrackBEyeDist->isEnabled());
  SSpinEditBmpWidth->setEnabled(!e->Settings().FUseDisplayBMPSize);
  // Tick mark buttons apply only to triangular plots.
  for (QRadioButton* b : {SRButtonNoTicks, SRButtonTicks, SRButtonGrid}) b->setEnabled(tri);
  // Divisions and scale need a triangular plot and either ticks or grid.
  SLabelDivisions->setEnabled(tri && e->Settings().FTypeOfMarks != 0);
  SSpinEditNumberDivisions->setEnabled(SLabelDivisions->isEnabled());
  SCheckBoxDrawTickScale->setEnabled(SLabelDivisions->isEnabled());
  // Kept in step with the engine on every refresh, not only by LoadFromGraphs.
  SCheckBoxScaleBaryCoord->setChecked(e->Settings().FCoordScaling);
  // Filling needs a closed region, and lightened fill needs both closed and filled.
  SCheckBoxRegFilled->setEnabled(e->Settings().FRegClosed);
  SCheckBoxRegLightFill->setEnabled(e->Settings().FRegClosed && e->Settings().FRegFilled);
  // Shows the engine's current page size in pixels.
  LabelScreenSize->setText(QStringLiteral("(") + QString::number(e->PageWidth()) + QStringLiteral(" x ") +
                           QString::number(e->PageHeight()) + QStringLiteral(")"));
}

void TVX_Settings::showEvent(QShowEvent* Event) {
  QDockWidget::showEvent(Event);
  // Each show refreshes the enabled states and the page size from the engine.
  UpdateEnabledStates();
}

// ---------------------------------------------------------------------------------------------
// BaryPlot page

template <class T>
bool TVX_Settings::SetPlotSetting(bool (TPlotEngine::*Setter)(T), std::type_identity_t<T> Value, bool Always) {
  // Returns false without calling the setter while loading, unless Always is set, or without an
  // engine; otherwise returns the setter's result, which some callers use to decide on a refresh.
  // std::type_identity_t keeps Value out of deduction, so T comes from the setter alone and a
  // slider's int converts to it.
  if ((FLoading && !Always) || !Engine()) return false;
  return (Engine()->*Setter)(Value);
}

void TVX_Settings::SClrPickBTetOutlineChange(QObject*) {
  // Always is set, so the colour is written even during loading.
  SetPlotSetting(&TPlotEngine::SetDiagramColor, SClrPickBTetOutline->Color(), true);
}

void TVX_Settings::STrackBOutlineWidthChange(QObject*) {
  SetPlotSetting(&TPlotEngine::SetDiagramPenWidth, STrackBOutlineWidth->value());
}

void TVX_Settings::SRButtonTicksClick(QObject* Sender) {
  if (FLoading || !Engine()) return;
  // Sender picks the mark type: Ticks 1, Grid 2, None 0, the mapping LoadFromGraphs reads back.
  const uint8_t marks = Sender == SRButtonTicks ? 1 : Sender == SRButtonGrid ? 2 : 0;
  Engine()->SetTypeOfMarks(marks);
  // The refresh enables or disables the divisions controls for the new type.
  UpdateEnabledStates();
}

void TVX_Settings::SSpinEditNumberDivisionsChange(QObject*) {
  // Divisions back to ticks: 10 divisions store 9.
  SetPlotSetting(&TPlotEngine::SetNumBaryTicks, SSpinEditNumberDivisions->AsInteger() - 1);
}

void TVX_Settings::SCheckBoxDrawTickScaleClick(QObject*) {
  SetPlotSetting(&TPlotEngine::SetTickScale, SCheckBoxDrawTickScale->isChecked());
}

void TVX_Settings::SCheckBoxInsetProjectionVarsClick(QObject*) {
  SetPlotSetting(&TPlotEngine::SetVarInset, SCheckBoxInsetProjectionVars->isChecked());
}

void TVX_Settings::SCheckBoxNegativeProjectClick(QObject*) {
  if (FLoading || !Engine()) return;
  Engine()->SetPlotNegPoints(SCheckBoxNegativeProject->isChecked());
  // The graphs window's negative points status follows the new switch.
  if (FGraphs) FGraphs->ShowNegPointsStatus();
}

void TVX_Settings::SCheckBoxScaleBaryCoordClick(QObject*) {
  SetPlotSetting(&TPlotEngine::SetCoordScaling, SCheckBoxScaleBaryCoord->isChecked());
}

void TVX_Settings::SSpeedButtonSetupScalingClick(QObject*) {
  if (!Engine()) return;
  // The dialog works on the engine directly; VX_CScales names it while it runs.
  auto* dlg = new TVX_CScales(this, Engine());
  VX_CScales = dlg;
  // The dialog leaves the factors it was closed with: the edited ones by OK, else the saved ones.
  dlg->exec();
  delete dlg;
  // Refreshing afterwards re-reads the scaling check box from the engine.
  UpdateEnabledStates();
}

// ---------------------------------------------------------------------------------------------
// Symbols page

void TVX_Settings::SRBSymbolShapeClick(QObject* Sender) {
  // True when the default button was clicked, false for the variable button; Always lets it
  // through during loading.
  SetPlotSetting(&TPlotEngine::SetUseDefShape, Sender == SRBSymbolDefaultShape, true);
}

void TVX_Settings::SRBSymbolSizeClick(QObject* Sender) {
  SetPlotSetting(&TPlotEngine::SetUseDefSize, Sender == SRBSymbolDefaultSize, true);
}

void TVX_Settings::SRBSymbolColorClick(QObject* Sender) {
  SetPlotSetting(&TPlotEngine::SetUseDefColor, Sender == SRBSymbolDefaultColor, true);
}

// Kinds 0 to 3 are shape, colour, size and label, as in TStyleKind; any other kind counts as not
// drawn from a variable.
bool TVX_Settings::StyleFromVariable(int Kind) const {
  if (!Engine()) return false;
  const TPlotSettings& e = Engine()->Settings();
  switch (Kind) {
    case 0: return !e.FUseDefShape;
    case 1: return !e.FUseDefColor;
    case 2: return !e.FUseDefSize;
    case 3: return !e.FUseCaseNumbers;
    default: return false;
  }
}

// Mirrors the engine: when the kind draws from a variable its variable button is enabled and
// checked; otherwise the default is checked and the variable button disabled. Unknown kinds change
// nothing.
void TVX_Settings::ShowStyleSource(int Kind) {
  QRadioButton* def = nullptr;
  QRadioButton* var = nullptr;
  switch (Kind) {
    case 0: def = SRBSymbolDefaultShape, var = SRBSymbolShapeVar; break;
    case 1: def = SRBSymbolDefaultColor, var = SRBSymbolColorVar; break;
    case 2: def = SRBSymbolDefaultSize, var = SRBSymbolSizeVar; break;
    case 3: def = SRBUseDefLabels, var = SRBUseVarLabel; break;
    default: return;
  }
  if (StyleFromVariable(Kind)) {
    var->setEnabled(true);
    var->setChecked(true);
  } else {
    def->setChecked(true);
    var->setEnabled(false);
  }
}

// The style variable's cells that hold no valid value take the default, so a new default reloads it.
void TVX_Settings::ReloadStyleFor(int Kind) {
  if (!FGraphs) return;
  QComboBox* chooser = FGraphs->StyleChooser(Kind);
  // Reloaded only when the kind draws from a variable and a column is chosen; index 0 is "(None)".
  if (StyleFromVariable(Kind) && chooser && chooser->currentIndex() > 0)
    FGraphs->LoadStyleColumn(static_cast<uint8_t>(Kind), chooser->currentIndex());
}

void TVX_Settings::SCBDefSymShapeChange(QObject*) {
  // A negative index means no item is selected, and nothing is written.
  if (FLoading || !Engine() || SCBDefSymShape->currentIndex() < 0) return;
  // The plot is drawn once, with the reloaded variable.
  Engine()->ChangeTogether([this] {
    // The variable is reloaded only when the setter returns true.
    if (Engine()->SetDefSymbShape(static_cast<uint8_t>(SCBDefSymShape->currentIndex())))
      ReloadStyleFor(0);
  });
}

void TVX_Settings::SSpinEditDefSymbolSizeChange(QObject*) {
  if (FLoading || !Engine()) return;
  Engine()->ChangeTogether([this] {
    // The size variable is reloaded only when the setter returns true, inside the same single
    // change.
    if (Engine()->SetDefSymbSize(SSpinEditDefSymbolSize->AsInteger())) ReloadStyleFor(2);
  });
}

void TVX_Settings::SClrPckBDefSymColorChange(QObject*) {
  if (FLoading || !Engine()) return;
  Engine()->ChangeTogether([this] {
    // The colour variable is reloaded only when the setter returns true, inside the same single
    // change.
    if (Engine()->SetDefSymbColor(SClrPckBDefSymColor->Color())) ReloadStyleFor(1);
  });
}

// ---------------------------------------------------------------------------------------------
// Labels page

void TVX_Settings::SRBLabelsClick(QObject* Sender) {
  // The default labels are the case numbers.
  SetPlotSetting(&TPlotEngine::SetUseCaseNumbers, Sender == SRBUseDefLabels, true);
}

// Returns false when the dialog is cancelled, leaving Font untouched; otherwise updates Font and
// redraws the panel.
bool TVX_Settings::ChangeFont(QLabel* Panel, TFont& Font) {
  // The panel shows the stored font; the dialog hands it back as it was when only the colour changed.
  const QFont stored = Panel->font();
  QFont f = stored;
  TColor color = Font.Color;
  if (!UiServices().FontDialog(f, color)) return false;
  Font.Color = color;
  // Equal fonts mean only the colour may differ, so name, size and style keep their stored values.
  if (f == stored) {
    LoadFontPanel(Panel, Font);
    return true;
  }
  Font.Name = f.family();
  // A point size is taken when set; a font sized in pixels is stored as a negative Height, 16
  // pixels as -16.
  if (f.pointSize() > 0)
    Font.SetSize(f.pointSize());
  else if (f.pixelSize() > 0)
    Font.Height = -f.pixelSize();
  // The style flags are rebuilt from scratch, so flags cleared in the dialog are cleared here too.
  Font.Style = (f.bold() ? fsBold : 0) | (f.italic() ? fsItalic : 0) | (f.underline() ? fsUnderline : 0) |
               (f.strikeOut() ? fsStrikeOut : 0);
  Font.Color = color;
  LoadFontPanel(Panel, Font);
  return true;
}

void TVX_Settings::SBBChangePointLabelFontClick(QObject*) {
  if (!FGraphs || !Engine()) return;
  TFont font = Engine()->Settings().FLabelFont;
  // The graphs window gets the font only when the dialog was confirmed.
  if (ChangeFont(SPPointLabelFontName, font)) FGraphs->SetLabelFont(font);
}

void TVX_Settings::SBBChangeApexLabelFontClick(QObject*) {
  if (!FGraphs || !Engine()) return;
  TFont font = Engine()->Settings().FApexFont;
  // The graphs window gets the font only when the dialog was confirmed.
  if (ChangeFont(SPApexLabelFontName, font)) FGraphs->SetApexFont(font);
}

void TVX_Settings::SCheckBPlotApexLabelsClick(QObject*) {
  SetPlotSetting(&TPlotEngine::SetShowApexLabels, SCheckBPlotApexLabels->isChecked(), true);
}

// ---------------------------------------------------------------------------------------------
// Tie lines page

void TVX_Settings::SRBTieColorClick(QObject* Sender) {
  // True for the default colour button, false for the first-point colour; Always lets it through
  // during loading.
  SetPlotSetting(&TPlotEngine::SetUseDefTieColor, Sender == SRBUseDefTieColor, true);
}

void TVX_Settings::SClrPickBTieLinChange(QObject*) {
  SetPlotSetting(&TPlotEngine::SetDefTieColor, SClrPickBTieLin->Color(), true);
}

void TVX_Settings::SCheckBoxTiesFilledClick(QObject*) {
  SetPlotSetting(&TPlotEngine::SetTiesFilled, SCheckBoxTiesFilled->isChecked());
}

void TVX_Settings::STrackBTiePenWidthChange(QObject*) {
  SetPlotSetting(&TPlotEngine::SetTiePenWidth, STrackBTiePenWidth->value());
}

void TVX_Settings::STrackBInfTieLenFacChange(QObject*) {
  SetPlotSetting(&TPlotEngine::SetInfinityTieLenFac, STrackBInfTieLenFac->value());
}

// ---------------------------------------------------------------------------------------------
// Lines/Regions page

void TVX_Settings::SRBRegionColorClick(QObject* Sender) {
  SetPlotSetting(&TPlotEngine::SetUseDefRegionColor, Sender == SRBUseDefRegionColor, true);
}

void TVX_Settings::SClrPickBDefRegionColorChange(QObject*) {
  SetPlotSetting(&TPlotEngine::SetRegPenColor, SClrPickBDefRegionColor->Color(), true);
}

void TVX_Settings::SCheckBoxRegionClosedClick(QObject*) {
  // The setter's result decides whether the fill check boxes are re-enabled.
  if (SetPlotSetting(&TPlotEngine::SetRegClosed, SCheckBoxRegionClosed->isChecked())) UpdateEnabledStates();
}

void TVX_Settings::SCheckBoxRegFilledClick(QObject*) {
  // The setter's result decides whether lightened fill is re-enabled.
  if (SetPlotSetting(&TPlotEngine::SetRegFilled, SCheckBoxRegFilled->isChecked())) UpdateEnabledStates();
}

void TVX_Settings::SCheckBoxRegLightFillClick(QObject*) {
  SetPlotSetting(&TPlotEngine::SetRegLightFill, SCheckBoxRegLightFill->isChecked());
}

void TVX_Settings::STrackBRegPenWidthChange(QObject*) {
  SetPlotSetting(&TPlotEngine::SetRegPenWidth, STrackBRegPenWidth->value());
}

// ---------------------------------------------------------------------------------------------
// Copy/Export page

void TVX_Settings::SSpinEditBmpWidthChange(QObject*) {
  if (FLoading || !Engine() || !FGraphs) return;
  // Passed with the graphs window's page aspect, which, by this page's text, sets the height.
  Engine()->SetDefaultBMPWidth(SSpinEditBmpWidth->AsInteger(), FGraphs->PageAspect());
}

void TVX_Settings::SChkBoxUseScreenBMPSizeClick(QObject*) {
  if (FLoading || !Engine()) return;
  Engine()->SetUseDisplayBMPSize(SChkBoxUseScreenBMPSize->isChecked());
  // The width spin is enabled from the engine's stored flag, not from the check box.
  SSpinEditBmpWidth->setEnabled(!Engine()->Settings().FUseDisplayBMPSize);
}

// ---------------------------------------------------------------------------------------------
// 3D page

void TVX_Settings::STrackBEyeDistChange(QObject*) {
  if (FLoading || !Engine()) return;
  // The slider value goes to the engine unchanged; the refresh then updates Restore defaults.
  Engine()->SetEyeDistance(STrackBEyeDist->value());
  UpdateEnabledStates();
}

void TVX_Settings::STrackBStereoRotChange(QObject*) {
  if (FLoading || !Engine()) return;
  // The slider holds degrees; the engine takes radians.
  Engine()->SetStereoRot(DegToRad(STrackBStereoRot->value()));
  UpdateEnabledStates();
}

void TVX_Settings::SBButtonRestoreDefProjParamClick(QObject*) {
  if (!Engine()) return;
  // The engine is reset first; the sliders follow with FLoading set, so their handlers do not
  // write the same values again.
  Engine()->RestoreDefaultProjection();
  FLoading = true;
  STrackBEyeDist->setValue(TPlotSettings::kDefaultEyeDistance);
  STrackBStereoRot->setValue(TPlotSettings::kDefaultStereoDegrees);
  FLoading = false;
  UpdateEnabledStates();
}

// ---------------------------------------------------------------------------------------------
// Buttons and choosers

void TVX_Settings::SBBtnCloseClick(QObject*) { hide(); }

void TVX_Settings::SBBtnHelpClick(QObject*) {
  const int context = PageHelpContext(STPageControl->currentIndex());
  // Pages without a context get no help.
  if (context) UiServices().HelpContext(context);
}

int TVX_Settings::StyleKindOf(QObject* Chooser) const {
  // The array follows TStyleKind's order, so the result can be passed on as a kind; any other
  // object gives -1.
  const QObject* boxes[6] = {SCBSymbolShapeVar, SCBSymbolColorVar, SCBSymbolSizeVar,
                             SCBoxLabelVar,     SCBTielinVar,      SCBLinRegVar};
  for (int k = 0; k < 6; ++k)
    if (boxes[k] == Chooser) return k;
  return -1;
}

void TVX_Settings::SCBoxChange(QObject* Sender) {
  TVX_Graphs* g = FGraphs;
  if (!g || !Engine()) return;
  // The tie style chooser sets a drawing style, not a variable, so it is handled apart.
  if (Sender == SCBTielinStyle) {
    if (SCBTielinStyle->currentIndex() >= 0) Engine()->SetTieStyle(static_cast<uint8_t>(SCBTielinStyle->currentIndex()));
    return;
  }
  const int kind = StyleKindOf(Sender);
  if (kind < 0) return;
  // Whether the plot draws from the variable, by the engine's own state (the radio buttons change
  // with the load): the change shows when it did before the load or does after it.
  const TPlotEngine& e = *Engine();
  auto fromVariable = [&] {
    switch (kind) {
      case 0:
      case 1:
      case 2: return e.ViewPoints() && StyleFromVariable(kind);
      case 3: return e.ViewLabels() && StyleFromVariable(kind);
      case 4: return e.ViewTieLines();
      default: return e.ViewRegions();
    }
  };
  // With points hidden and shapes from the default, both this and the later check are false, and
  // nothing is repainted.
  const bool before = fromVariable();
  g->LoadStyleColumn(static_cast<uint8_t>(kind), static_cast<QComboBox*>(Sender)->currentIndex());
  // With column markers shown, row 0 of the sheet is invalidated so it repaints for the new
  // choice.
  if (g->Host && g->Host->ColMarkers() && g->ZVDataSheet1) g->ZVDataSheet1->InvalidateRow(0);
  if (before || fromVariable()) g->RepaintPlot();
}
