#pragma once
// The Matrix Analysis Wizard: a modeless tool window that reads a matrix of system-set variables
// (rows) over cases chosen by the user (columns) from the data sheet, computes its weighted SVD,
// lets the user choose a model rank by zero thresholds, tests the rank-reduced model against a
// tolerance matrix and hands the model to the reaction analyses. Results go to the TextPad.
//
// The data window, the TextPad and the graphs window live above this layer: the wizard reaches
// them only through TLinks, which the data window fills before the wizard is created.
#include <QImage>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <tuple>

#include "matrix/MWOptionsCodec.h"
#include "matrix/MWizCompute.h"
#include "matrix/MWizPlot.h"
#include "matrix/MWizReport.h"
#include "matrix/VXMatrix.h"
#include "matrix/VXReactions.h"
#include "platform/Commands.h"
#include "platform/StringGrid.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QHeaderView;
class QLabel;
class QLayout;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QStandardItemModel;
class QTableWidget;
class QToolBar;
class QToolButton;
class TZVDataSheet;
class TZVFormPlacement;
class TZVGLPaintBox;
class TCanvas;

// The numeric edit of the guess threshold: holds an exact value and shows it in scientific notation.
// OnChange runs only for the user's changes (a finished entry or an up-down click).
class TMWNumEdit : public QWidget {
  Q_OBJECT
 public:
  explicit TMWNumEdit(QWidget* Parent = nullptr);
  double Value() const { return FValue; }
  void SetValue(double Value);               // the program's own update: no OnChange
  void UserSetValue(double Value);           // as the user types it: OnChange follows
  QLineEdit* Edit() const { return FEdit; }
  std::function<void(QObject* Sender)> OnChange;

 private:
  void EditingFinished();
  QLineEdit* FEdit;
  double FValue = 0;
};

// An up-down control: two arrow buttons.
enum TUDBtnType { btNext, btPrev };
class TMWUpDown : public QWidget {
  Q_OBJECT
 public:
  explicit TMWUpDown(QWidget* Parent = nullptr);
  QToolButton *UpButton, *DownButton;
  std::function<void(QObject* Sender, TUDBtnType Button)> OnClick;
};

class TVX_MWiz : public QWidget {
  Q_OBJECT

 public:
  // Calls into the windows above this layer. Unset links do nothing (queries answer false or empty).
  struct TLinks {
    // data window
    std::function<QString()> DataFileName;            // VX_Main.FFileName
    std::function<QString()> VersionText;
    std::function<void(bool Open)> SetMAWOpen;         // VX_Main.FMAWOpen
    std::function<bool()> MWGDisconnect;               // the MWGDisconnect preference
    std::function<void()> ShowTextPad;                 // TVX_Main.WSButtonTxtPadClick
    std::function<void(bool ReadOnly)> SetSheetReadOnly;  // the sheet's Read_Only
    // graphs window
    std::function<bool()> GraphsVisible;
    std::function<void()> CloseGraphs;
    // TextPad
    std::function<bool()> TextPadVisible;
    std::function<bool()> TextPadReadOnly;
    std::function<void(QObject* Sender)> TextPadReadOnlyClick;   // toggles read-only
    std::function<void(QObject* Sender)> TextPadNew;             // New1Click
    std::function<void(const QStringList& Lines)> TextPadAddLines;
    std::function<void(int TabCount, int ColWidthChars)> TextPadSetTabStops;
  };

  // Sheet: the data sheet; Owner: the data window (the wizard stays a tool window of its own).
  TVX_MWiz(TZVDataSheet* Sheet, const TLinks& Links, QWidget* Owner = nullptr);
  ~TVX_MWiz() override;

  TLinks Links;

  // ---- state ----
  // The input's size (m variables, n cases), its column labels and its tolerance matrix.
  int VarCount() const { return FVarCount; }
  int CaseCount() const { return FCaseCount; }
  const QStringList& ColumnLabels() const { return FColumnLabels; }
  const TMatrix& ToleranceMatrix() const { return *FToleranceMatrix; }
  // The options (read and written by LoadOptions / SaveOptions).
  TMWizOptions Options() const;
  void SetOptions(const TMWizOptions& Options);

  // ---- components ----
  TZVFormPlacement* ZVFormPlacementMWiz = nullptr;
  QStackedWidget* MWPageControl = nullptr;
  QWidget *MWTabSheetLabels = nullptr, *MWTabSheetInput = nullptr, *MWTabSheetSVDSetup = nullptr,
          *MWTabSheetModel = nullptr, *MWTabSheetReactions = nullptr;
  QToolBar* MWToolBar = nullptr;
  QToolButton *MWTButtonHelp = nullptr, *MWTBStayOnTop = nullptr, *MWTBTxt = nullptr;
  QPushButton *MWBBack = nullptr, *MWBNextFinish = nullptr, *MWBOptions = nullptr, *MWBCancel = nullptr;
  // page 0
  QLabel *MWLabelTitle = nullptr, *MWImage = nullptr;
  QComboBox *CBoxPrimary = nullptr, *CBoxSecondary = nullptr;
  // page 1
  QListWidget* MWFnpLBox = nullptr;
  QHeaderView* MWHeaderControl = nullptr;
  QToolButton *MWSButtonDelete = nullptr, *MWSButtonAdd = nullptr;
  QLabel* MWPanelCasesAdded = nullptr;
  QMenu* MWPopupMenu = nullptr;
  QAction *Delete1 = nullptr, *Include1 = nullptr, *Exclude1 = nullptr, *IncludeAll1 = nullptr,
          *AssemblageA1 = nullptr, *AssemblageB1 = nullptr, *AssemblageUndefined1 = nullptr;
  // page 2
  QCheckBox *MWChkBoxWeight = nullptr, *MWChkBoxOutWeighted = nullptr;
  QTableWidget* MWStringGridWeight = nullptr;
  QToolButton *MWSBtnResetWeights = nullptr, *MWSBtnEditErr = nullptr;
  QLabel* MWLabelInputInfo = nullptr;
  // page 3
  QTableWidget* MWStringGridSValues = nullptr;
  QToolButton *MWSBtnShowSVPlot = nullptr, *MWSBtnTestModel = nullptr;
  QGroupBox* MWGroupBoxRankCalc = nullptr;
  QLabel *PanelNumericZero = nullptr, *MWPanelNumericRank = nullptr, *MWPanelThresholdRank = nullptr;
  TMWNumEdit* MWNumEditGuessThreshold = nullptr;
  TMWUpDown *UpDownEditGuessThreshold = nullptr, *UpDownPlotThreshold = nullptr;
  QWidget* MWPanelSVPlot = nullptr;
  TZVGLPaintBox* MWPaintBoxSValues = nullptr;
  QSpinBox* MWSpinEditDesiredRank = nullptr;
  QCheckBox *MWChkBoxOutModel = nullptr, *MWCheckBoxOutTestRes = nullptr;
  // page 4
  QTableWidget* MWStringGridReacSetup = nullptr;
  QLabel *RPanelSetCols = nullptr, *RPanelColsA = nullptr, *RPanelColsB = nullptr, *RPanelSetRank = nullptr,
         *RPanelSetUnivariants = nullptr, *RPanelSetInvariants = nullptr;
  QPushButton *MWBBtnRSpace = nullptr, *MWBBtnUnivariants = nullptr, *MWBBtnIntersect = nullptr,
              *MWBBtnInvariants = nullptr;

  // ---- queries for the data window's rules ----
  int ActivePageIndex() const;           // MWPageControl.ActivePage.PageIndex
  bool Busy() const { return FBusy; }
  bool StayOnTop() const;

  // ---- operations ----
  void AddCases(const TGridRect& Rect);
  void UpdateControls();
  void SetBusy(bool Value);
  void FormCloseQuery(QObject* Sender, bool& CanClose);

  // Reactions grid cells as (column, row), row 0 the header: the texts shown.
  QString ReacCells(int ACol, int ARow) const;
  // A case row's inclusion in the working matrix and its assemblage mark: kept in FReacSetup and
  // shown in the grid. Rows outside the grid's case rows are ignored.
  void SetReacIncluded(int ARow, bool Included);
  void SetReacAssemblage(int ARow, TAssemblage Mark);

  // ---- wizard steps ----
  void InitWizard();
  void RebuildCaseList();
  void ParseCaseNumbers();
  int ReadInputMatrix();
  void BuildDefaultTolerances();
  void GuessZeroThreshold(double& Threshold, double& GapValue);
  void UpdateGuessRank(bool SyncRank);
  void ShowSingularValues();
  void TestModel(bool Output);
  // w(k): the k-th largest singular value.
  double LargestSV(int k) const;

  // ---- report writer (forwards to FReport) ----
  void OutputHeader();
  // FitColumns: elements too wide for their column are written in the exponent format.
  void OutputMatrix(const TMatrix& Matrix, int Rows, const QString& Title, bool WithNames, int Cols,
                    bool FitColumns = false);
  void OutputMatrix(const TVector& Vector, int Rows, const QString& Title, bool WithNames, int Cols);
  void FlushOutput(int TabCount);
  void SetTextPadTabs(int TabCount);

  // The name of the i-th system-set variable of the input.
  QString VarName(int i);

  // ---- options, tolerance editor and plot ----
  void LoadOptions();
  void SaveOptions();
  void MWOptionsClick(QObject* Sender);
  void MWSBtnEditErrClick(QObject* Sender);
  void MWPaintBoxSValuesPaint(QObject* Sender);
  // The plot on a client area of Wd x Ht pixels.
  void PaintSingularValues(TCanvas& Canvas, int Wd, int Ht);
  // What the plot shows: the singular values in ascending order and the thresholds.
  TSVPlotData SVPlotData() const;

  // ---- reaction analyses (the Reactions page's commands) ----
  void PMModifySetClick(QObject* Sender);
  void PMModifyAssemblageClick(QObject* Sender);
  void MWBBtnRSpaceClick(QObject* Sender);
  void MWBBtnUnivariantsClick(QObject* Sender);
  void MWBBtnIntersectClick(QObject* Sender);
  void MWBBtnInvariantsClick(QObject* Sender);
  void MWStringGridReacSetupDblClick(QObject* Sender);
  void MWStringGridReacSetupMouseDown(QObject* Sender, int X, int Y);
  // The options the analyses run with.
  TReactionOptions ReactionOptions() const;

  // ---- event handlers ----
  void FormCreate();
  void FormClose();
  void FormDestroy();
  void MWBBackClick(QObject* Sender);
  void MWBNextFinishClick(QObject* Sender);
  void MWBCancelClick(QObject* Sender);
  void MWSButtonAddClick(QObject* Sender);
  void MWSButtonDeleteClick(QObject* Sender);
  bool MWFnpLBoxDragOver(QObject* Sender, QObject* Source);
  void MWFnpLBoxDragDrop(QObject* Sender, QObject* Source);
  void MWHeaderControlSectionResize();
  void CBoxPrimaryChange(QObject* Sender);
  void MWPopupMenuPopup(QObject* Sender);
  void MWTButtonHelpClick(QObject* Sender);
  void MWTBStayOnTopClick(QObject* Sender);
  void MWTBTxtClick(QObject* Sender);
  void MWStringGridWeightSetEditText(QObject* Sender, int ACol, int ARow, const QString& Value);
  void MWStringGridWeightExit(QObject* Sender);
  void MWSBtnResetWeightsClick(QObject* Sender);
  void MWNumEditGuessThresholdChange(QObject* Sender);
  void UpDownEditGuessThresholdClick(QObject* Sender, TUDBtnType Button);
  void MWSpinEditDesiredRankChange(QObject* Sender);
  void MWSBtnTestModelClick(QObject* Sender);
  void MWSBtnShowSVPlotClick(QObject* Sender);

  // The picture of the first page, decoded from its JPEG bytes; null when it cannot be read.
  static QImage WizardPicture();

 protected:
  void closeEvent(QCloseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void CreateComponents();
  // The wizard's areas, built in the order they stand.
  void CreateLabelsPage();
  void CreatePopupMenu();
  void CreateInputPage();
  void CreateSVDSetupPage();
  void CreateModelPage();
  void CreateReactionsPage();
  QLayout* CreateNavigation();
  void ShowPage(int Index);
  void ReadInputStep();          // Next on page 1
  void SvdStep();                // Next on page 2
  void ModelStep();              // Next on page 3
  QString CaseEntry(int Row) const;
  void ShowWorkingMatrixInfo();   // the Reactions page's panels from FReactions
  void ShowReacCell(int ACol, int ARow, const QString& Value);  // the text only
  void SetDesiredRank(int Value);     // the wizard's own update of the spin
  void LayoutListColumns();
  void ShowWeights();
  void FitReacGrid();  // the Reactions grid as wide as its labels need, within the page
  // What the run holds now (page, cases, matrices, results, marks, options and what the report
  // wrote): the wizard's commands are compared by it before and after, so it takes no memory.
  qint64 RunState() const;
  // Sender's command through the command runner, compared by the run's state.
  template <class TSender>
  void Command(TSender* Sender, std::function<void()> Run) {
    ConnectCommand(Sender, this, std::move(Run), {}, [this] { return RunState(); });
  }

  friend struct TMWizProbe;  // tests that set up a state no command leads to
  // ---- state (indices 1..60 as in the matrices; element 0 unused) ----
  QStringList FCaseList;                 // sorted by row, no duplicates, at most 60
  int FCaseRows[MaxMatrixSize + 1] = {};
  int FInputRows[MaxMatrixSize + 1] = {};
  int FInputCols[MaxMatrixSize + 1] = {};
  int FVarCount = 0;                     // m
  int FCaseCount = 0;                    // n
  QStringList FColumnLabels;
  QString FLabelsLine;
  std::unique_ptr<TMatrix> FInputMatrix, FUMatrix, FVMatrix, FModelMatrix, FToleranceMatrix;
  std::unique_ptr<TVector> FSingularValues, FWeights;
  int32_t FSVOrder[MaxMatrixSize + 1] = {};
  double FNumericZT = 0, FGuessZT = 0, FGapValue = 0;
  int FNumericRank = 0, FGuessRank = 0;
  uint64_t FTestedRanks = 0;             // bit r: rank r tested since the last SVD
  int FLastTestedRank = 0;
  bool FInputChanged = true, FSvdNeeded = true, FReacGridReset = true, FWeightsChanged = true;
  bool FWeightingOn = false, FModelIsInput = true, FBusy = false, FCancelRequested = false;
  int FLabelCol = 0, FCommentCol = 0, FListLabelCol = 0, FListCommentCol = 0;
  // The report writer; FOutput is its output buffer.
  TMWizReport FReport;
  QStringList& FOutput = FReport.FOutput;

  // Options (read and written by LoadOptions / SaveOptions).
  int FOutFFormat = 0;
  bool FNormReac = true, FOutSVD = false, FOutTol = false, FFilterRDups = false;
  double FRTolMajor = 3, FRTolMinor = 10, FRTolTrace = 30, FRTolAbsent = 0.1;
  int FRefGap = 2;

  // The reaction analyses: the working matrix (FReactions.FWorkMatrix), its rank and assemblage
  // marks, and the Reactions page's commands.
  TReactionAnalyses FReactions;
  TReacSetup FReacSetup = TReacSetup(1);  // the Reactions grid's state, one item per grid row
  int FReacMouseCol = -1, FReacMouseRow = -1;  // grid cell under the last press (-1 outside)

  // The option fields in the order of TMWizOptions'.
  template <class W>
  static auto WizardOptionFields(W& w) {
    return std::tie(w.FFilterRDups, w.FNormReac, w.FOutTol, w.FOutSVD, w.FOutFFormat, w.FRTolMajor, w.FRTolMinor,
                    w.FRTolTrace, w.FRTolAbsent, w.FRefGap);
  }

  TZVDataSheet* FSheet;
  bool FUpdatingWeights = false;
  bool FUpdatingSpin = false;
  bool FCloseDone = false;
  bool FModelFromLastTest = false;  // FModelMatrix holds the model of the last test
  QMetaObject::Connection FFocusConnection;
  int FListEnds[3] = {60, 238, 400};  // right ends of the case list's three columns
};

extern TVX_MWiz* VX_MWiz;
