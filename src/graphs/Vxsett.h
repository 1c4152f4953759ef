#pragma once
// The Graph Settings tool window: the controls for the look of the plots. Every control writes one
// field of the graphs window at once and repaints. It holds the six style-variable choosers, whose
// item lists the plot engine keeps in step with the sheet's columns.
#include <QWidget>

class QComboBox;
class QGroupBox;
class QRadioButton;
class QTabWidget;

class TVX_Settings : public QWidget {
  Q_OBJECT

 public:
  explicit TVX_Settings(QWidget* AOwner = nullptr);
  ~TVX_Settings() override;

  QTabWidget* STPageControl = nullptr;

  // Symbols page.
  QGroupBox* SGroupShape = nullptr;
  QRadioButton* SRBSymbolDefaultShape = nullptr;
  QRadioButton* SRBSymbolShapeVar = nullptr;
  QComboBox* SCBSymbolShapeVar = nullptr;
  QGroupBox* SGroupSize = nullptr;
  QRadioButton* SRBSymbolDefaultSize = nullptr;
  QRadioButton* SRBSymbolSizeVar = nullptr;
  QComboBox* SCBSymbolSizeVar = nullptr;
  QGroupBox* SGroupColor = nullptr;
  QRadioButton* SRBSymbolDefaultColor = nullptr;
  QRadioButton* SRBSymbolColorVar = nullptr;
  QComboBox* SCBSymbolColorVar = nullptr;
  // Labels page.
  QGroupBox* SGroupPointLabels = nullptr;
  QRadioButton* SRBUseDefLabels = nullptr;
  QRadioButton* SRBUseVarLabel = nullptr;
  QComboBox* SCBoxLabelVar = nullptr;
  // Tie lines page.
  QGroupBox* SGroupTielinVar = nullptr;
  QComboBox* SCBTielinVar = nullptr;
  // Lines/Regions page.
  QGroupBox* SGroupLinRegVar = nullptr;
  QComboBox* SCBLinRegVar = nullptr;

  // The six variable choosers' change handler.
  void SCBoxChange(QObject* Sender);
  // The default / variable radio buttons of shape, size, colour and labels.
  void SRBSymbolShapeClick(QObject* Sender);
  void SRBSymbolSizeClick(QObject* Sender);
  void SRBSymbolColorClick(QObject* Sender);
  void SRBLabelsClick(QObject* Sender);

  // Style kind (0 shape, 1 colour, 2 size, 3 label, 4 tie line, 5 lines) of a chooser, else -1.
  int StyleKindOf(QObject* Chooser) const;
};

extern TVX_Settings* VX_Settings;
