#pragma once
// The TextPad: the one text document window. Every textual result of the program lands in it, and
// it edits plain-text and RTF files of its own.
//
// Writer interface for the other windows:
//   VX_Txt->New1Click(Sender)        starts a new document (asks Yes/No about unsaved text unless
//                                    Sender is the TextPad's own New command)
//   VX_Txt->TxtRichEdit->SetLines / AddLines / AddLine / SetText / Text / Lines
//                                    write the text directly (counts as a modification)
//   VX_Txt->SetTabStops(TabCount, ColWidthChars)   tab stops for a table just written
//   VX_Txt->ReadOnly1Click(Sender)   toggles the read-only state
#include <QMainWindow>
#include <QStringList>
#include <functional>

#include "components/ZVRichEdit.h"
#include "datawindow/TextEditorFrame.h"
#include "datawindow/TextPadCommands.h"
#include "platform/Colors.h"

class QAction;
class QMenu;
class QToolBar;
class QToolButton;

class TZVFormPlacement;

class TVX_Txt : public QMainWindow, public TTextEditorFrame {
  Q_OBJECT

 public:
  explicit TVX_Txt(QWidget* Parent = nullptr);
  ~TVX_Txt() override;

  // The settings file: the program's own unless a test points the window elsewhere.
  static void SetSettingsFileName(const QString& FileName);
  static QString SettingsFileName();

  // Calls into windows built elsewhere. Unset, the TextPad does without: the backup preference
  // counts as on, the printer port's own check stands for the printer check, and nothing is
  // printed for a selection.
  struct TLinks : TEditorPrintLinks {
    std::function<bool()> BackupFiles;  // the data window's BackupFiles preference
  } Links;

  TZVRichEdit* TxtRichEdit = nullptr;
  TZVFormPlacement* ZVFormPlacementTxtPad = nullptr;
  QToolBar* TXTToolBarStandard = nullptr;
  QToolButton *TxEButtonNew = nullptr, *TxEButtonOpen = nullptr, *TxEButtonSave = nullptr,
              *TxEButtonPrint = nullptr, *TxEButtonUndo = nullptr, *TxEButtonCut = nullptr,
              *TxEButtonCopy = nullptr, *TxEButtonPaste = nullptr;
  QMenu* Options1 = nullptr;
  QAction *Font1 = nullptr, *ReadOnly1 = nullptr, *WordWrap1 = nullptr, *HideToolbar1 = nullptr;
  QMenu* TxtPopupMenu1 = nullptr;
  // The font dialog's font and colour between its Apply presses.
  struct {
    QFont Font;
    TColor Color = clWindowText;
  } TxtFontDialog;

  void FormCreate();
  void FormDestroy();
  void LoadFontSettings();
  void SaveFontSettings();
  int MeasureCharWidth();
  void SetTabStops(int TabCount, int ColWidthChars);
  // The state the command rules look at.
  TTextPadState EditorState() const;
  void UpdateMenus();
  void UpdateToolbar();
  void TxtPopupMenu1Popup(QObject* Sender);

  void New1Click(QObject* Sender);
  void Open1Click(QObject* Sender);
  // Both return true only when the text has been written to its file.
  bool Save1Click(QObject* Sender);
  bool SaveAs1Click(QObject* Sender);
  void Print1Click(QObject* Sender);
  void Close1Click(QObject* Sender);
  void Undo1Click(QObject* Sender);
  void Cut1Click(QObject* Sender);
  void Copy1Click(QObject* Sender);
  void Paste1Click(QObject* Sender);
  void Delete1Click(QObject* Sender);
  void SelectAll1Click(QObject* Sender);
  void Font1Click(QObject* Sender);
  void TxtFontDialogApply(QObject* Sender);
  void ReadOnly1Click(QObject* Sender);
  void WordWrap1Click(QObject* Sender);
  void HideToolbar1Click(QObject* Sender);

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void showEvent(QShowEvent* Event) override;

 private:
  friend struct TTxtProbe;  // tests that read the tab-stop state, or set a width no font here gives

  // FFileName (the frame's) is exactly "Untitled" while the text has no file.
  int FMaxColWidth = 0;  // largest ColWidthChars given to SetTabStops since the last New
  int FMaxTabCount = 0;  // largest TabCount given to SetTabStops since the last New
  int FCharWidth = 0;    // average digit width of the text font, in pixels

  void CreateComponents();
  void SetDocumentCaption() override;
  void ClearDocument() override;
  bool BackupWanted() const override;
  void ApplyFont(const QFont& Font, TColor Color);
};

extern TVX_Txt* VX_Txt;
