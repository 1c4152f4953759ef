#pragma once
// The Graph Settings tool window: the controls for the look of the plots. Every control writes one
// field of the graphs window at once and repaints; nothing waits for a confirming button. It holds
// the six style-variable choosers, whose item lists the plot engine keeps in step with the sheet's
// columns, and opens the Coordinate Scales dialog. It docks into the graphs window's dock panel or
// floats on top of the other windows.
#include <QDockWidget>
#include <type_traits>

#include "platform/Canvas.h"

class TPlotEngine;
class TVX_Graphs;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class TColorPickerButton;
class TPageControl;
class TRealSpinEdit;
class TSymbolComboBox;

class TVX_Settings : public QDockWidget {
  Q_OBJECT

 public:
  // Graphs: the graphs window the controls serve, whose plot engine's settings they edit; without one
  // the controls change nothing. The window is reached only through its methods.
  explicit TVX_Settings(QWidget* AOwner = nullptr, TVX_Graphs* Graphs = nullptr);
  TVX_Graphs* Graphs() const { return FGraphs; }
  void SetGraphs(TVX_Graphs* Value) { FGraphs = Value; }
  // The served window's engine; its setters mark and repaint what a change needs.
  TPlotEngine* Engine() const;
  ~TVX_Settings() override;

  TPageControl* STPageControl = nullptr;
  QPushButton* SBBtnClose = nullptr;
  QPushButton* SBBtnHelp = nullptr;

  // BaryPlot page.
  QGroupBox* SGroupOutline = nullptr;
  TColorPickerButton* SClrPickBTetOutline = nullptr;
  QSlider* STrackBOutlineWidth = nullptr;
  QGroupBox* SGroupTicks = nullptr;
  QRadioButton* SRButtonNoTicks = nullptr;
  QRadioButton* SRButtonTicks = nullptr;
  QRadioButton* SRButtonGrid = nullptr;
  QLabel* SLabelDivisions = nullptr;
  TRealSpinEdit* SSpinEditNumberDivisions = nullptr;
  QCheckBox* SCheckBoxDrawTickScale = nullptr;
  QCheckBox* SCheckBoxInsetProjectionVars = nullptr;
  QCheckBox* SCheckBoxNegativeProject = nullptr;
  QCheckBox* SCheckBoxScaleBaryCoord = nullptr;
  QPushButton* SSpeedButtonSetupScaling = nullptr;

  // Symbols page.
  QGroupBox* SGroupShape = nullptr;
  QRadioButton* SRBSymbolDefaultShape = nullptr;
  QRadioButton* SRBSymbolShapeVar = nullptr;
  TSymbolComboBox* SCBDefSymShape = nullptr;
  QComboBox* SCBSymbolShapeVar = nullptr;
  QGroupBox* SGroupSize = nullptr;
  QRadioButton* SRBSymbolDefaultSize = nullptr;
  QRadioButton* SRBSymbolSizeVar = nullptr;
  TRealSpinEdit* SSpinEditDefSymbolSize = nullptr;
  QComboBox* SCBSymbolSizeVar = nullptr;
  QGroupBox* SGroupColor = nullptr;
  QRadioButton* SRBSymbolDefaultColor = nullptr;
  QRadioButton* SRBSymbolColorVar = nullptr;
  TColorPickerButton* SClrPckBDefSymColor = nullptr;
  QComboBox* SCBSymbolColorVar = nullptr;

  // Labels page.
  QGroupBox* SGroupPointLabels = nullptr;
  QRadioButton* SRBUseDefLabels = nullptr;
  QRadioButton* SRBUseVarLabel = nullptr;
  QComboBox* SCBoxLabelVar = nullptr;
  QLabel* SPPointLabelFontName = nullptr;
  QPushButton* SBBChangePointLabelFont = nullptr;
  QGroupBox* SGroupApexLabels = nullptr;
  QLabel* SPApexLabelFontName = nullptr;
  QPushButton* SBBChangeApexLabelFont = nullptr;
  QCheckBox* SCheckBPlotApexLabels = nullptr;

  // Tie lines page.
  QGroupBox* SGroupTielinVar = nullptr;
  QComboBox* SCBTielinVar = nullptr;
  QGroupBox* SGroupTieColor = nullptr;
  QRadioButton* SRBUseDefTieColor = nullptr;
  QRadioButton* SRBUseTieColorVar = nullptr;
  TColorPickerButton* SClrPickBTieLin = nullptr;
  QGroupBox* SGroupTieStyle = nullptr;
  QComboBox* SCBTielinStyle = nullptr;
  QCheckBox* SCheckBoxTiesFilled = nullptr;
  QSlider* STrackBTiePenWidth = nullptr;
  QGroupBox* SGroupInfTieLen = nullptr;
  QSlider* STrackBInfTieLenFac = nullptr;

  // Lines/Regions page.
  QGroupBox* SGroupLinRegVar = nullptr;
  QComboBox* SCBLinRegVar = nullptr;
  QGroupBox* SGroupRegColor = nullptr;
  QRadioButton* SRBUseDefRegionColor = nullptr;
  QRadioButton* SRBUseRegColorVar = nullptr;
  TColorPickerButton* SClrPickBDefRegionColor = nullptr;
  QGroupBox* SGroupRegStyle = nullptr;
  QCheckBox* SCheckBoxRegionClosed = nullptr;
  QCheckBox* SCheckBoxRegFilled = nullptr;
  QCheckBox* SCheckBoxRegLightFill = nullptr;
  QSlider* STrackBRegPenWidth = nullptr;

  // Copy/Export page.
  QGroupBox* SGroupBmpSize = nullptr;
  TRealSpinEdit* SSpinEditBmpWidth = nullptr;
  QCheckBox* SChkBoxUseScreenBMPSize = nullptr;
  QLabel* LabelScreenSize = nullptr;

  // 3D page.
  QGroupBox* SGroupProjection = nullptr;
  QLabel* SLabelEyeDist = nullptr;
  QSlider* STrackBEyeDist = nullptr;
  QLabel* SLabelStereoEffect = nullptr;
  QSlider* STrackBStereoRot = nullptr;
  QLabel* SLabelLess = nullptr;
  QLabel* SLabelMore = nullptr;
  QPushButton* SBButtonRestoreDefProjParam = nullptr;

  void FormCreate();
  void FormDestroy();
  void UpdateEnabledStates();
  void LoadFromGraphs();
  // The radio buttons of style kind Kind (0..3) show whether the engine draws from the variable.
  void ShowStyleSource(int Kind);

  // Docking: into the graphs window's dock panel (its right dock area), or floating. The user
  // drags the window by its caption between the two.
  bool Docked() const;
  void Dock();
  void Float();
  // Applies the stored dock state (docked and visible, or floating at Left, Top with a stored
  // visibility for when the graphs window shows); a place off the screen is centred.
  void ApplyDockState(bool SettDock, bool SettVis, int SettTop, int SettLeft);
  // The dock state in the settings file: read while the window is created, written while it is
  // destroyed.
  void RestoreDockState();
  void SaveDockState();

  // BaryPlot page.
  void SClrPickBTetOutlineChange(QObject* Sender);
  void STrackBOutlineWidthChange(QObject* Sender);
  void SRButtonTicksClick(QObject* Sender);
  void SSpinEditNumberDivisionsChange(QObject* Sender);
  void SCheckBoxDrawTickScaleClick(QObject* Sender);
  void SCheckBoxInsetProjectionVarsClick(QObject* Sender);
  void SCheckBoxNegativeProjectClick(QObject* Sender);
  void SCheckBoxScaleBaryCoordClick(QObject* Sender);
  void SSpeedButtonSetupScalingClick(QObject* Sender);
  // Symbols page.
  void SRBSymbolShapeClick(QObject* Sender);
  void SRBSymbolSizeClick(QObject* Sender);
  void SRBSymbolColorClick(QObject* Sender);
  void SCBDefSymShapeChange(QObject* Sender);
  void SSpinEditDefSymbolSizeChange(QObject* Sender);
  void SClrPckBDefSymColorChange(QObject* Sender);
  // Labels page.
  void SRBLabelsClick(QObject* Sender);
  void SBBChangePointLabelFontClick(QObject* Sender);
  void SBBChangeApexLabelFontClick(QObject* Sender);
  void SCheckBPlotApexLabelsClick(QObject* Sender);
  // Tie lines page.
  void SRBTieColorClick(QObject* Sender);
  void SClrPickBTieLinChange(QObject* Sender);
  void SCheckBoxTiesFilledClick(QObject* Sender);
  void STrackBTiePenWidthChange(QObject* Sender);
  void STrackBInfTieLenFacChange(QObject* Sender);
  // Lines/Regions page.
  void SRBRegionColorClick(QObject* Sender);
  void SClrPickBDefRegionColorChange(QObject* Sender);
  void SCheckBoxRegionClosedClick(QObject* Sender);
  void SCheckBoxRegFilledClick(QObject* Sender);
  void SCheckBoxRegLightFillClick(QObject* Sender);
  void STrackBRegPenWidthChange(QObject* Sender);
  // Copy/Export page.
  void SSpinEditBmpWidthChange(QObject* Sender);
  void SChkBoxUseScreenBMPSizeClick(QObject* Sender);
  // 3D page.
  void STrackBEyeDistChange(QObject* Sender);
  void STrackBStereoRotChange(QObject* Sender);
  void SBButtonRestoreDefProjParamClick(QObject* Sender);
  // Buttons.
  void SBBtnCloseClick(QObject* Sender);
  void SBBtnHelpClick(QObject* Sender);

  // The six variable choosers' and the tie-line style list's change handler.
  void SCBoxChange(QObject* Sender);

  // Style kind (0 shape, 1 colour, 2 size, 3 label, 4 tie line, 5 lines) of a chooser, else -1.
  int StyleKindOf(QObject* Chooser) const;
  // The sample panel's text for a font: its name and size in points.
  static QString FontPanelText(const TFont& Font);
  // Help context of a page, 0 for the pages without one.
  static int PageHelpContext(int PageIndex);

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  // The floating window's size: its client area with the caption and frame.
  QSize FloatingSize() const;
  void LoadFontPanel(QLabel* Panel, const TFont& Font);
  bool ChangeFont(QLabel* Panel, TFont& Font);
  // The engine draws style kind Kind (0..3) from its variable rather than the default.
  bool StyleFromVariable(int Kind) const;
  void ReloadStyleFor(int Kind);
  // Hands Value to the engine's Setter; true when the setting changed. Nothing is done without an
  // engine, or while the controls are being loaded unless Always.
  template <class T>
  bool SetPlotSetting(bool (TPlotEngine::*Setter)(T), std::type_identity_t<T> Value, bool Always = false);

  TVX_Graphs* FGraphs = nullptr;
  bool FLoading = false;
};

extern TVX_Settings* VX_Settings;
