#pragma once
// The data window: the one document of the program (the sheet, its file name and description),
// the data file reader and writer, and the document commands.
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <functional>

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
  bool FMWGDisconnect = false;
  bool FRowMarkers = true;
  bool FColMarkers = true;
  QString FProgramDir;  // folder of the program file, ending in a separator
  QString FScriptDir;   // scripts folder, ending in a separator
  // Places of the tool bars Standard, VarCases, Windows, Format and Codes in the tool-bar area.
  int FToolBarTop[5] = {2, 28, 2, 28, 28};
  int FToolBarLeft[5] = {11, 388, 426, 11, 293};
  // Preferences that live in windows created later or in higher layers.
  struct TPrefsLinks {
    std::function<int()> ScriptTimeOut;  // the script host's run time limit, in seconds
    std::function<void(int Seconds)> SetScriptTimeOut;
    std::function<void(TColor Color)> SettingsPageColor;  // the Graph Settings window's font panels
  } PrefsLinks;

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

  // Preferences and the settings file (VXMainPrefs.cpp).
  void LoadPreferences();
  void SavePreferences();
  void Preferences1Click(QObject* Sender);
  void UpdateRowHeaderOffset();
  TColor PageColor() const;  // the graphs window's plot page colour
  void SetPageColor(TColor Color, bool Repaint);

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

  // Stores an edited description; a changed description makes the sheet modified, so that it is
  // not lost without the save question.
  void ChangeDescription(const QString& Description);

 protected:
  void closeEvent(QCloseEvent* Event) override;

 private:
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
