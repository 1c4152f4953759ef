#pragma once
// The data window: the one document of the program (the sheet, its file name and description),
// the data file reader and writer, and the document commands.
#include <QMainWindow>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>
#include <QImage>

#include "components/DataFile.h"
#include "components/ZVDataSheet.h"
#include "platform/Colors.h"
#include "platform/RecentFiles.h"

class QAction;
class QCloseEvent;
class QFont;
class QKeySequence;
class QLabel;
class QMenu;
class QMenuBar;
class QStatusBar;
class QToolBar;
class TControlBar;
class TColorPickerButton;
class TCommandRouter;

// The program's file version, written into the summary line of native files.
extern QString VersionText;
// The build words of the version information (" Pre-release public beta "...), shown by About.
extern QString BuildInfoText;

// A cell text "$" followed by one to eight hexadecimal digits is a colour code (0x00BBGGRR);
// anything else starting with "$" is plain text.
bool CellColorCode(const QString& Text, TColor& Color);
// A cell text "#" followed by a decimal integer n is a symbol code for shape |n mod 19|.
bool CellSymbolCode(const QString& Text, int& Shape);

class TZVFormPlacement;

class TVX_Main : public QMainWindow {
  Q_OBJECT
 public:
  explicit TVX_Main(QWidget* parent = nullptr);
  ~TVX_Main() override;

  TZVDataSheet* ZVDataSheet1;
  QAction* FromTemplate1;  // File > New > From Template...: the Sender that makes Open a template open
  TRecentFiles WSFileHist;

  // The document: its file and one-line description.
  const QString& FileName() const { return FFileName; }
  const QString& Description() const { return FDescription; }

  // Preferences.
  bool BackupFiles() const { return FBackupFiles; }
  bool ParseWarnings() const { return FParseWarnings; }
  bool AutoConnect() const { return FAutoConnect; }
  int DefaultColCount() const { return FDefaultColCount; }
  int DefaultRowCount() const { return FDefaultRowCount; }
  bool SetupNewUtilVars() const { return FSetupNewUtilVars; }
  bool MWGDisconnect() const { return FMWGDisconnect; }
  // The marker preferences; UpdateRowHeaderOffset shows a change.
  bool RowMarkers() const { return FRowMarkers; }
  void SetRowMarkers(bool Value) { FRowMarkers = Value; }
  bool ColMarkers() const { return FColMarkers; }
  void SetColMarkers(bool Value) { FColMarkers = Value; }
  // Preferences that live in windows created later or in higher layers.
  struct TPrefsLinks {
    std::function<int()> ScriptTimeOut;  // the script host's run time limit, in seconds
    std::function<void(int Seconds)> SetScriptTimeOut;
    std::function<void(TColor Color)> SettingsPageColor;  // the Graph Settings window's font panels
  } PrefsLinks;

  // The graphs window, reached through these until it exists. GraphsLinked is changed only by
  // SetGraphsLinked.
  bool GraphsLinked() const { return FGraphsLinked; }
  TZVFormPlacement* ZVFormPlacementMain = nullptr;
  std::function<void()> OnGraphsConnect;                         // connect the graphs window to the sheet
  std::function<void(const QString& Caption)> OnGraphsRetitle;   // caption of the linked graphs window
  // The graphs window's printer check (it reports a failure itself) and its page layout, which
  // follows every print and printer set-up. Unset, the printer port's check stands in.
  std::function<bool()> OnCheckPrinter;
  std::function<void()> OnLayoutPage;

  // The script editor, asked by the close query while it is open; it tells when it opens and closes.
  bool ScriptEditorOpen() const { return FScriptEditorOpen; }
  void SetScriptEditorOpen(bool Value) { FScriptEditorOpen = Value; }
  std::function<void(QObject* Sender, bool& CanClose)> OnScriptEditorCloseQuery;

  // Preferences and the settings file (VXMainPrefs.cpp).
  void LoadPreferences();
  void SavePreferences();
  void Preferences1Click(QObject* Sender);
  TColor PageColor() const;  // the graphs window's plot page colour
  void SetPageColor(TColor Color, bool Repaint);
  // The sheet's tag shading, which the preferences show as they change.
  TTagBkgMode TagBkgMode() const { return ZVDataSheet1->TagBkgMode(); }
  void SetTagBkgMode(TTagBkgMode Value) { ZVDataSheet1->SetTagBkgMode(Value); }
  TColor TagBkgColor() const { return ZVDataSheet1->TagBkgColor(); }
  void SetTagBkgColor(TColor Value) { ZVDataSheet1->SetTagBkgColor(Value); }
  // The document's sheet: the dialogs work on it, not on the widget that shows it.
  TSheetModel& SheetModel() { return ZVDataSheet1->Model(); }

  void New1Click(QObject* Sender);
  void Open1Click(QObject* Sender);
  bool OpenDataFile(const QString& FileName, bool HasNamesLine);
  void ConvertOldFormat();
  void Save1Click(QObject* Sender);
  void SaveAs1Click(QObject* Sender);
  void PasteNew1Click(QObject* Sender);
  void WSFileHistFileSelected(const QString& FileName, int& SelectAction);
  int QuerySaveChanges();
  void FormCloseQuery(QObject* Sender, bool& CanClose);
  // Closes the window again once the script run that refused the close has returned.
  void CloseAfterRun();
  // True from a close that stopped a script run until that close has asked its questions: the
  // program is ending, so the run's hand-over asks nothing.
  bool ClosingAfterRun() const { return FClosingAfterRun; }
  void Exit1Click(QObject* Sender);
  // Matrix > SVD (VXMainSVD.cpp).
  void SVD1Click(QObject* Sender);
  // Cases > Map (VXMainMap.cpp).
  void LinearMapping1Click(QObject* Sender);
  // Cases > Filter on Variable... (VXFilter.cpp).
  void Filter1Click(QObject* Sender);
  // Sheet dialogs: display format, sort, system set and description (VXMainDialogs.cpp).
  void VarDispFormat1Click(QObject* Sender);
  void SortClick(QObject* Sender);
  void EditSystemSet1Click(QObject* Sender);
  void HeaderLine1Click(QObject* Sender);
  // Edit > Find..., Find Next, Replace... and the sheet's replace question (VXMainFind.cpp).
  void Find1Click(QObject* Sender);
  void FindNext1Click(QObject* Sender);
  void Replace1Click(QObject* Sender);
  void ZVDataSheet1ReplaceConfirm(QObject* Sender, const QString& SearchStr, bool& Replace, bool& CancelSearch,
                                  bool& YesToAll);
  // Printing, printer set-up and About (VXMainPrint.cpp). PrintLines is the one plain-text line
  // printer of the program; its callers check the printer first.
  void PrintLines(const QStringList& Lines, const QFont& Font, TColor FontColor = clBlack);
  void WSPrint1Click(QObject* Sender);
  void PrintSetup1Click(QObject* Sender);
  void About1Click(QObject* Sender);
  bool CheckPrinter();

  // ---- command surface and command state (VXMainCommands.cpp) ----
  bool MAWOpen() const { return FMAWOpen; }
  void SetMAWOpen(bool Value) { FMAWOpen = Value; }

  QMenuBar* WSMenu = nullptr;
  QMenu *File1 = nullptr, *Edit1 = nullptr, *View1 = nullptr, *DataSheet1 = nullptr, *Cases1 = nullptr,
        *Variables1 = nullptr, *Matrix1 = nullptr, *Script1 = nullptr, *Window1 = nullptr, *Help1 = nullptr;
  QMenu *New1 = nullptr, *Reopen1 = nullptr, *ColumnWidths1 = nullptr, *PlotIn1 = nullptr, *Execute1 = nullptr;
  QAction *BlankDataSheet1 = nullptr, *Open1 = nullptr, *Save1 = nullptr, *SaveAs1 = nullptr,
          *PrintSetup1 = nullptr, *WSPrint1 = nullptr, *HeaderLine1 = nullptr, *Preferences1 = nullptr,
          *Exit1 = nullptr;
  QAction *Undo1 = nullptr, *Cut1 = nullptr, *Copy1 = nullptr, *PasteBlock1 = nullptr, *PasteInsert1 = nullptr,
          *PasteFile1 = nullptr, *Clear1 = nullptr, *Find1 = nullptr, *FindNext1 = nullptr, *Replace1 = nullptr,
          *SelectAllCols1 = nullptr, *SelectAllRows1 = nullptr;
  QAction* Toolbar1 = nullptr;
  QAction *Font1 = nullptr, *AdjustColWidths1 = nullptr, *ResetDefaultColumnWidths1 = nullptr,
          *AddColumns1 = nullptr, *InsertColumns1 = nullptr, *DeleteColumns1 = nullptr, *AddRows1 = nullptr,
          *InsertRows1 = nullptr, *DeleteRows1 = nullptr, *Hide1 = nullptr, *Unhide1 = nullptr,
          *ShowAll1 = nullptr, *LockPanes1 = nullptr;
  QAction *Filter1 = nullptr, *Sort1 = nullptr, *TagCase1 = nullptr, *UntagCase1 = nullptr,
          *TagAllCases1 = nullptr, *UntagAllCases1 = nullptr, *ToggleSelCases1 = nullptr,
          *ToggleAllCases1 = nullptr, *LinearMapping1 = nullptr, *SendToMWizard1 = nullptr;
  QAction *MakeSystemSet1 = nullptr, *TagVar1 = nullptr, *UntagVar1 = nullptr, *EditSystemSet1 = nullptr,
          *RenameCol1 = nullptr, *VarDispFormat1 = nullptr, *A1 = nullptr, *B1 = nullptr, *C1 = nullptr,
          *D1 = nullptr;
  QAction *SVD1 = nullptr, *AnalysisWizard1 = nullptr;
  QAction *RefreshCommandList1 = nullptr, *CommandFolder1 = nullptr;
  QAction *GraphsWindow1 = nullptr, *TextPad1 = nullptr, *ScriptEditor1 = nullptr;
  QAction *HelpTopics1 = nullptr, *Quickstart1 = nullptr, *About1 = nullptr, *ProductWebsite = nullptr,
          *SaveTBImages1 = nullptr;

  TControlBar* WSControlBarTop = nullptr;
  QToolBar *WSToolBarStandard = nullptr, *WSToolBarWindows = nullptr, *WSToolBarVarCases = nullptr,
           *WSToolBarFormat = nullptr, *WSToolBarCodes = nullptr;
  QAction *WSTButtonNew = nullptr, *WSTButtonOpen = nullptr, *WSTButtonSave = nullptr, *WSTButtonPrint = nullptr,
          *WSTButtonUndo = nullptr, *WSTButtonCut = nullptr, *WSTButtonCopy = nullptr, *WSTButtonPaste = nullptr,
          *WSTButtonClear = nullptr, *WSTButtonFind = nullptr, *WSTButtonFindNext = nullptr,
          *WSTButtonReplace = nullptr, *WSTButtonColInsert = nullptr, *WSTButtonColDelete = nullptr,
          *WSTButtonRowInsert = nullptr, *WSTButtonRowDelete = nullptr;
  QAction *WSTButtonTxtPad = nullptr, *WSTButtonGraphs = nullptr, *WSTButtonIDE = nullptr, *WSTButtonMAW = nullptr;
  QAction *WSTButtonTag = nullptr, *WSTButtonUntag = nullptr, *WSTButtonMapping = nullptr,
          *WSTButtonSendToMAW = nullptr, *WSTButtonSort = nullptr, *WSTButtonFilter = nullptr;
  QAction *WSTButtonSheetFont = nullptr, *WSTButtonAdjustWidth = nullptr, *WSTButtonDispFormat = nullptr,
          *WSTButtonAutoJust = nullptr, *WSTButtonLeftJust = nullptr, *WSTButtonCentered = nullptr,
          *WSTButtonRightJust = nullptr, *WSTButtonIncDigits = nullptr, *WSTButtonDecDigits = nullptr,
          *WSTButtonPlotIn = nullptr;
  TColorPickerButton* WSColorPickerBtnColorCodes = nullptr;
  QAction *WSColorPickerBtnColorCodesAction = nullptr, *WSTButtonSymbCodes = nullptr;
  QMenu *PopupMenuPlotIn = nullptr, *PopupMenuSymbols = nullptr;
  QAction *tbA1 = nullptr, *tbB1 = nullptr, *tbC1 = nullptr, *tbD1 = nullptr;

  QMenu* WSPopupMenu1 = nullptr;
  QAction *PMSelectinPlot1 = nullptr, *PMTagVar = nullptr, *PMUntagVar = nullptr, *PMDisplayFormat1 = nullptr,
          *PMRenameCol1 = nullptr, *PMA1 = nullptr, *PMB1 = nullptr, *PMC1 = nullptr, *PMD1 = nullptr,
          *PMTagCase = nullptr, *PMUntagCase = nullptr, *PMSendMW1 = nullptr, *PMCut = nullptr,
          *PMCopy = nullptr, *PMPaste = nullptr, *PMPasteInsert = nullptr, *PMClear = nullptr,
          *PMColAdd1 = nullptr, *PMColInsert1 = nullptr, *PMColDelete1 = nullptr, *PMRowAdd1 = nullptr,
          *PMRowInsert1 = nullptr, *PMRowDelete1 = nullptr, *PMHide1 = nullptr, *PMUnhide1 = nullptr,
          *PMLockPanes = nullptr;
  QMenu *PMVariables = nullptr, *PMPlotIn1 = nullptr, *PMCases = nullptr;

  QStatusBar* WSStatusBar = nullptr;
  QLabel* WSStatusPanels[2] = {};

  // Calls into windows that do not exist yet.
  struct TCommandLinks {
    std::function<void()> ShowScriptEditor;                   // VX_Script_IDE.Show
    std::function<void(const QString& FileName)> RunScriptFile;
    std::function<void()> UpdateScriptEditor;                 // VX_Script_IDE.UpdateToolbarAndStatus
    std::function<bool()> ScriptPaused;                       // a traced script waits at a statement
    std::function<bool()> ScriptRunning;                      // a script runs, paused or not
    std::function<void()> StopScript;                         // stops the run and releases a paused step
    std::function<void()> HelpContents;
    std::function<void(const QString& Url)> OpenUrl;
  } CommandLinks;

  void FormCreate(QObject* Sender);
  void AppIdle(QObject* Sender, bool& Done);
  void AppShowHint(QObject* Sender);
  void MainMMenuClick(QObject* Sender);
  void UpdateMenuStates(QObject* Menu);
  void WSPopupMenu1Popup(QObject* Sender);
  void UpdateToolbarStates();
  void UpdateCaseCounts();
  void BuildScriptsMenu();
  void ExecuteCommandClick(QAction* Item);
  void RefreshCommandList1Click(QObject* Sender);
  void CommandFolder1Click(QObject* Sender);
  void WSTButtonGraphsClick(QObject* Sender);
  void WSButtonTxtPadClick(QObject* Sender);
  void ScriptEditor1Click(QObject* Sender);
  void WSTButtonIDEClick(QObject* Sender);
  void AnalysisWizard1Click(QObject* Sender);
  void Toolbar1Click(QObject* Sender);
  void HelpTopics1Click(QObject* Sender);
  void Quickstart1Click(QObject* Sender);
  void ProductWebsiteClick(QObject* Sender);
  void SaveTBImages1Click(QObject* Sender);
  void WSColorPickerBtnColorCodesHint(QObject* Sender, int Cell, QString& Hint);
  // ---- sheet editing, tagging and system-set commands (VXMainEdit.cpp) ----
  // Runs a menu or tool-button command; memory running out on the way is told, naming the
  // command and the document, and the program goes on.
  void RunCommand(QAction* Action, const std::function<void(QObject*)>& Run);
  // Tells that memory ran out in the command What on this document; Changed: the command had
  // already changed the document.
  void ReportNoMemory(const QString& What, bool Changed = false);
  void Copy1Click(QObject* Sender);
  void Cut1Click(QObject* Sender);
  void PasteBlock1Click(QObject* Sender);
  void Clear1Click(QObject* Sender);
  void Undo1Click(QObject* Sender);
  void PasteInsert1Click(QObject* Sender);
  void SelectAllCols1Click(QObject* Sender);
  void SelectAllRows1Click(QObject* Sender);
  void AddRows1Click(QObject* Sender);
  void InsertRows1Click(QObject* Sender);
  void DeleteRows1Click(QObject* Sender);
  void AddColumns1Click(QObject* Sender);
  void InsertColumns1Click(QObject* Sender);
  void DeleteColumns1Click(QObject* Sender);
  void PMHide1Click(QObject* Sender);
  void PMUnhide1Click(QObject* Sender);
  void ShowAll1Click(QObject* Sender);
  void LockPanes1Click(QObject* Sender);
  void AdjustColWidths1Click(QObject* Sender);
  void ResetDefaultColumnWidths1Click(QObject* Sender);
  void RenameCol1Click(QObject* Sender);
  void Font1Click(QObject* Sender);
  void VXFontDialogApply(QObject* Sender, const QFont& Font, TColor Color);
  void TagUntagCases(QObject* Sender);
  void WSTButtonsTagUntagClick(QObject* Sender);
  void TagUntagCols(QObject* Sender);
  void WSTButtonJustClick(QObject* Sender);
  void WSTButtonIncDecDigitsClick(QObject* Sender);
  void WSColorPickerBtnColorCodesClick(QObject* Sender);
  void MenuSymbClick(QObject* Sender);
  // The symbol-code button inserts Shape and shows its picture.
  void SetSymbolButtonImage(int Shape);
  void WSTButtonSymbCodesClick(QObject* Sender);
  void PMPlotInApexClick(QObject* Sender);
  void PMSelectinPlot1Click(QObject* Sender);
  void SendToMWizard1Click(QObject* Sender);
  void ZVDataSheet1MouseWheelDown(QObject* Sender, TShiftState Shift, const QPoint& MousePos, bool& Handled);
  void ZVDataSheet1MouseWheelUp(QObject* Sender, TShiftState Shift, const QPoint& MousePos, bool& Handled);
  // True when the press starts dragging cases to the wizard.
  bool ZVDataSheet1MouseDown(QObject* Sender, Qt::MouseButton Button, Qt::MouseButtons Buttons,
                             Qt::KeyboardModifiers Shift);

  // The hint the hint handler shows: the long part of the hint under the mouse.
  QString CurrentHint;
  // Asks for an idle pass once the pending events are done (several asks make one pass).
  void ScheduleIdle();
  // ---- cell decorations (VXMainDecor.cpp) and the graphs link (VXMainLink.cpp) ----
  // Image lists: 19 symbol shapes and 9 plot markers of 13 x 13 pixels, 6 row lights of 8 x 8.
  std::vector<QImage> WSImageListSymbols;
  std::vector<QImage> WSMarkers;
  std::vector<QImage> WSRowLeds;
  void SetGraphsLinked(bool Value);
  void UpdateRowHeaderOffset();
  void ZVDataSheet1DrawCell(QObject* Sender, int ACol, int ARow, const TRect& Rect, TGridDrawState State);
  void ZVDataSheet1ColRowTagsChanged(QObject* Sender, int OldTaggedColCount, int OldTaggedRowCount,
                                     bool SheetSizeChanged);
  void ZVDataSheet1SheetSizeChanged(QObject* Sender, int OldColCount, int OldRowCount, TSizeChangeType ChangeType);
  void ZVDataSheet1ColumnMoved(QObject* Sender, int FromIndex, int ToIndex);
  void ZVDataSheet1RowMoved(QObject* Sender, int FromIndex, int ToIndex);
  void ZVDataSheet1EditTextChanged(QObject* Sender, int ACol, int ARow, const QString& OldValue,
                                   const QString& NewValue);

  // Stores an edited description; a changed description makes the sheet modified, so that it is
  // not lost without the save question.
  void ChangeDescription(const QString& Description);

 protected:
  void closeEvent(QCloseEvent* Event) override;

 private:
  friend class TCommandRouter;
  friend struct TMainProbe;  // tests that set up a state no command leads to
  // FFileName and the captions that show it.
  void SetDocumentName(const QString& FileName);
  // The document.
  QString FFileName;  // full path, or exactly "Untitled.vxp" while the sheet has no file
  QString FDescription;
  bool FFirstNew = true;

  // Preferences.
  bool FBackupFiles = true;
  bool FParseWarnings = true;
  bool FAutoConnect = false;
  int FDefaultColCount = 20;
  int FDefaultRowCount = 30;
  bool FSetupNewUtilVars = true;
  bool FMWGDisconnect = false;
  // Places of the tool bars Standard, VarCases, Windows, Format and Codes in the tool-bar area.
  int FToolBarTop[5] = {2, 28, 2, 28, 28};
  int FToolBarLeft[5] = {11, 388, 426, 11, 293};
  bool FRowMarkers = true;  // status lights in the case headers while linked
  bool FColMarkers = true;  // plot icons in the variable headers while linked
  QString FScriptDir;       // scripts folder, ending in a separator
  QString FProgramDir;      // folder of the program file, ending in a separator
  bool FGraphsLinked = false;
  bool FScriptEditorOpen = false;
  bool FMAWOpen = false;    // set and cleared by the wizard
  void CreateCommandSurface();
  // The command surface by the window's areas, and the pieces they are made of.
  void CreateFileMenu();
  void CreateEditMenu();
  void CreateSheetMenus();
  void CreateToolMenus();
  void CreateToolBars();
  void CreateStandardToolBars();
  void CreateFormatToolBars();
  void CreateSheetPopupMenu();
  void CreateStatusBar();
  QAction* MenuItem(QMenu* Menu, QAction*& Action, const char* Name, const QString& Caption, const QString& Hint,
                    std::function<void(QObject*)> Run);
  static QMenu* SubMenu(QMenu* Parent, QMenu*& Menu, const char* Name, const QString& Caption, const QString& Hint);
  void MenuKey(QAction* Action, QMenu* Top, const QKeySequence& Key);
  void NewToolBar(QToolBar*& Tb, const char* Name);
  QAction* ToolButton(QToolBar* Tb, QAction*& Action, const char* Name, const QString& Hint,
                      std::function<void(QObject*)> Run);
  void DestroyCommandSurface();
  TCommandRouter* FRouter = nullptr;
  bool FIdlePending = false;
  bool FInputInDataWindow = false;  // the user's latest click or key went to this window
  // Commands that act only while the data window is the active window (their shortcuts reach it
  // from the other windows too), or while the user's latest input went to it.
  bool IsActiveDataWindow() const;
  void GraphsColumnsChanged(int FirstCol, int LastCol);
  void HideOrShow(bool Hide);
  void FillCodes(const QString& Text);
  // Wheel and right-button drag over the sheet; true when the event is used up.
  bool SheetMouseFilter(QEvent* Event);
  QPoint FDragStart{-1, -1};
  bool FPopupDeferred = false;
  bool FClosingAfterRun = false;
  int FWheelRest = 0;

  // Hooks the sheet's drawing and change events and builds the image lists.
  void ConnectSheetEvents();
  void CreateImageLists();
  // The save question with its answer carried out: false when the command must stop (Cancel, or
  // Yes with a save that did not happen).
  bool CanDiscardSheet();
  // Writes the document to FileName in the layout its extension asks for; true when written, the
  // platform's error shown when not.
  bool WriteDocument(const QString& FileName);
  // What the document does at the end of a load: a loaded text gives its parse warnings. False when
  // the sheet did not take the text (and the document is as it was).
  bool LoadEnded(const TDataLoadResult& Result);
};

extern TVX_Main* VX_Main;
