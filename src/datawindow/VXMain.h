#pragma once
// The data window: the one document of the program (the sheet, its file name and description),
// the data file reader and writer, and the document commands.
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>
#include <QImage>

#include "components/ZVDataSheet.h"
#include "platform/Colors.h"
#include "platform/RecentFiles.h"

class QAction;
class QCloseEvent;
class QFont;

// The program's file version, written into the summary line of native files.
extern QString VersionText;
// The build words of the version information (" Pre-release public beta "...), shown by About.
extern QString BuildInfoText;

// Replaces every TAB in Text by CR and sets Items to the resulting lines ("a\tb" gives two items,
// a trailing TAB adds none, an empty text gives none).
void SplitTabbedLine(QString& Text, QStringList& Items);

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

  // The graphs window, reached through these until it exists.
  bool FGraphsLinked = false;
  TZVFormPlacement* ZVFormPlacementMain = nullptr;
  std::function<void()> OnGraphsConnect;                         // connect the graphs window to the sheet
  std::function<void(const QString& Caption)> OnGraphsRetitle;   // caption of the linked graphs window
  // The graphs window's printer check (it reports a failure itself) and its page layout, which
  // follows every print and printer set-up. Unset, the printer port's check stands in.
  std::function<bool()> OnCheckPrinter;
  std::function<void()> OnLayoutPage;

  // The script editor, asked by the close query while it is open.
  bool FScriptEditorOpen = false;
  std::function<void(QObject* Sender, bool& CanClose)> OnScriptEditorCloseQuery;

  void New1Click(QObject* Sender);
  void Open1Click(QObject* Sender);
  bool OpenDataFile(const QString& FileName, bool HasNamesLine);
  bool LoadDataLines(QStringList& Lines, QStringList& HeaderSlots, bool HasNamesLine);
  void ConvertOldFormat();
  void Save1Click(QObject* Sender);
  void SaveAs1Click(QObject* Sender);
  void PasteNew1Click(QObject* Sender);
  void WSFileHistFileSelected(const QString& FileName, int& SelectAction);
  int QuerySaveChanges();
  void FormCloseQuery(QObject* Sender, bool& CanClose);
  void Exit1Click(QObject* Sender);
  // Matrix > SVD (VXMainSVD.cpp).
  void SVD1Click(QObject* Sender);
  // Cases > Map (VXMainMap.cpp).
  void LinearMapping1Click(QObject* Sender);
  // Cases > Filter on Variable... (VXFilter.cpp).
  void Filter1Click(QObject* Sender);
  // Printing, printer set-up and About (VXMainPrint.cpp). PrintLines is the one plain-text line
  // printer of the program; its callers check the printer first.
  void PrintLines(const QStringList& Lines, const QFont& Font, TColor FontColor = clBlack);
  void WSPrint1Click(QObject* Sender);
  void PrintSetup1Click(QObject* Sender);
  void About1Click(QObject* Sender);
  bool CheckPrinter();

  // ---- cell decorations (VXMainDecor.cpp) and the graphs link (VXMainLink.cpp) ----
  bool FRowMarkers = true;  // status lights in the case headers while linked
  bool FColMarkers = true;  // plot icons in the variable headers while linked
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
  // Notices of the commands that change the sheet through its methods; each does nothing unless
  // the graphs window is linked. Cells of Rect's columns changed (cut, clear, paste, undo, codes):
  void NotifyGraphsColumnsChanged(const TGridRect& Rect);
  // Whole columns pasted: their names and cells changed.
  void NotifyGraphsColumnsPasted(const TGridRect& Rect);
  // The cases were put in a new order (sort).
  void NotifyGraphsRowsReordered();
  // Plot In A to D: the selected column becomes that apex's variable.
  void PlotInA1Click(QObject* Sender);
  void PlotInB1Click(QObject* Sender);
  void PlotInC1Click(QObject* Sender);
  void PlotInD1Click(QObject* Sender);

  // Stores an edited description; a changed description makes the sheet modified, so that it is
  // not lost without the save question.
  void ChangeDescription(const QString& Description);

 protected:
  void closeEvent(QCloseEvent* Event) override;

 private:
  // Hooks the sheet's drawing and change events and builds the image lists.
  void ConnectSheetEvents();
  void CreateImageLists();
  void PlotInApex(int Apex);
  // FFileName and the captions that show it.
  void SetDocumentName(const QString& FileName);
  // The save question with its answer carried out: false when the command must stop (Cancel, or
  // Yes with a save that did not happen).
  bool CanDiscardSheet();
  // Writes the sheet to FileName in the layout its extension asks for; true when written.
  bool WriteDataFile(const QString& FileName);
  void ApplyHeaderSlots(const QStringList& HeaderSlots);
};

extern TVX_Main* VX_Main;
