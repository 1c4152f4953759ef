#pragma once
// The one seam through which the program asks the user anything: message boxes, beeps, file,
// folder, colour, font and print dialogs, help topics and one-line input. Production answers with
// Qt dialogs; tests install TScriptedUiServices, which records every request and answers from a
// queue, so no test ever waits for a person.
#include <QFont>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

#include "platform/Colors.h"

class QFileDialog;
class QWidget;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };
using TMsgDlgButtons = unsigned;
constexpr TMsgDlgButtons MsgBtn(TMsgDlgBtn b) { return 1u << b; }
constexpr TMsgDlgButtons mbYesNo = MsgBtn(mbYes) | MsgBtn(mbNo);
constexpr TMsgDlgButtons mbYesNoCancel = MsgBtn(mbYes) | MsgBtn(mbNo) | MsgBtn(mbCancel);
constexpr TMsgDlgButtons mbOKCancel = MsgBtn(mbOK) | MsgBtn(mbCancel);
constexpr TMsgDlgButtons mbOKOnly = MsgBtn(mbOK);
constexpr TMsgDlgButtons mbOKHelp = MsgBtn(mbOK) | MsgBtn(mbHelp);
constexpr TMsgDlgButtons mbYesAllNoCancel =
    MsgBtn(mbYes) | MsgBtn(mbYesToAll) | MsgBtn(mbNo) | MsgBtn(mbCancel);

// Results of modal dialogs and message boxes (the same numbers as the platform's IDOK...).
enum TModalResult {
  mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
  mrYes = 6, mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10
};

// Flags of the plain message box (Application.MessageBox style).
enum : unsigned {
  MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
  MB_RETRYCANCEL = 0x5, MB_ICONHAND = 0x10, MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20,
  MB_ICONEXCLAMATION = 0x30, MB_ICONWARNING = 0x30, MB_ICONASTERISK = 0x40,
  MB_ICONINFORMATION = 0x40, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200
};

// A file dialog request. Filter is "Description|*.ext;*.ext2|Other|*.x" as the program writes it.
struct TFileDialogRequest {
  QString Title;
  QString Filter;
  int FilterIndex = 1;  // 1-based, updated with the user's choice
  QString InitialDir;
  QString FileName;     // in: proposed name; out: the chosen one
  QString DefaultExt;   // without the dot
  bool OverwritePrompt = true;
};

// Sets Dialog up for Request: its title, its file types and the one chosen. Each type shows its
// description exactly as the program wrote it (patterns the description names are not repeated).
void PrepareFileDialog(QFileDialog& Dialog, const TFileDialogRequest& Request);
// The 1-based index, in Request's filter, of the file type chosen in Dialog (0: none).
int ChosenFilterIndex(const QFileDialog& Dialog, const TFileDialogRequest& Request);

// What one request asked; tests read these back.
struct TUiRequest {
  enum Kind { Message, MessagePos, Box, Show, Beep, OpenFile, SaveFile, Folder, Color, Font,
              Print, PrinterSetup, Help, Input };
  Kind kind = Message;
  QString text;
  QString caption;
  TMsgDlgType type = mtInformation;
  TMsgDlgButtons buttons = 0;
  unsigned flags = 0;
  int helpCtx = 0;
  int x = 0;
  int y = 0;
  TFileDialogRequest file;
};

class IUiServices {
 public:
  virtual ~IUiServices() = default;
  // Standard message dialog, centred on the screen; returns a TModalResult.
  virtual int MessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) = 0;
  // The same with its top-left corner at the screen point X, Y.
  virtual int MessageDlgPos(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx,
                            int X, int Y) = 0;
  // Plain box with a caption and MB_ flags; returns a TModalResult.
  virtual int MessageBox(const QString& Text, const QString& Caption, unsigned Flags) = 0;
  // Plain information box with OK and the application title as caption.
  virtual void ShowMessage(const QString& Msg) = 0;
  virtual void Beep() = 0;
  virtual bool OpenFileDialog(TFileDialogRequest& Request) = 0;
  virtual bool SaveFileDialog(TFileDialogRequest& Request) = 0;
  virtual bool SelectDirectory(const QString& Caption, QString& Directory) = 0;
  virtual bool ColorDialog(TColor& Color) = 0;
  virtual bool FontDialog(QFont& Font, TColor& Color) = 0;
  // The font dialog with effects (colour, underline, strike-out) and an Apply button: each Apply
  // hands the dialog's current choice to OnApply and leaves the dialog open.
  using TFontApply = std::function<void(const QFont& Font, TColor Color)>;
  virtual bool FontDialogApply(QFont& Font, TColor& Color, const TFontApply& OnApply) {
    (void)OnApply;
    return FontDialog(Font, Color);
  }
  // Print dialog: Copies and the selection choice travel both ways.
  virtual bool PrintDialog(int& Copies, bool& SelectionOnly, bool SelectionEnabled) = 0;
  virtual bool PrinterSetupDialog() = 0;
  virtual void HelpContext(int Context) = 0;
  // The help file's contents page.
  virtual void HelpContents() = 0;
  virtual bool InputQuery(const QString& Caption, const QString& Prompt, QString& Value) = 0;
};

// The save question of a modified document; true to go on (saved, or No). A Yes whose save did not
// happen (Save As cancelled, write failed) never counts as saved: with Cancel on offer it stops, without
// it the question comes again, so the document is only dropped on an explicit No.
bool QuerySaveDocument(const QString& Question, bool WithCancel, const std::function<bool()>& Modified,
                       const std::function<bool()>& Save);

// The error boxes of a file that could not be read or written: its name and the system's reason;
// "Cannot create file" for a file that is not there, "Cannot write file" for one written over.
void ShowFileReadError(const QString& FileName, const QString& Reason);
void ShowFileWriteError(const QString& FileName, const QString& Reason);
// Names the copies of FileName's versions that saves left, if any, and what the next completed
// save (with a backup or not) does with them.
void ShowLeftOldCopies(const QString& FileName, bool Backup);

// The services in use; Qt dialogs unless a test installed its own.
IUiServices& UiServices();
// Installs Services (not owned); nullptr restores the Qt implementation.
void SetUiServices(IUiServices* Services);
// The window over which dialogs are centred, if any.
void SetUiDialogParent(QWidget* Parent);

// Test double: records every request; answers from a queue, then from the defaults.
class TScriptedUiServices : public IUiServices {
 public:
  struct Answer {
    int result = mrOk;          // modal result, or 1/0 for dialogs that accept or cancel
    QString text;               // file name, folder or input text
    TColor color = 0;
    QFont font;
    int copies = 1;
    bool selectionOnly = false;
  };
  std::vector<TUiRequest> requests;
  std::deque<Answer> answers;
  int defaultResult = mrOk;     // for message boxes when the queue is empty
  bool defaultAccept = false;   // for dialogs when the queue is empty

  // Queues a modal result for the next message box or a result for the next dialog.
  void Queue(int Result) { answers.push_back(Answer{Result, {}, 0, {}, 1, false}); }
  // Queues an accepted file, folder or input dialog giving Text.
  void QueueText(const QString& Text) { answers.push_back(Answer{1, Text, 0, {}, 1, false}); }
  // Queues a font dialog answer: Result 1 accepts, 0 cancels, FontApply presses Apply (the dialog
  // then takes the next answer).
  static constexpr int FontApply = 2;
  void QueueFont(const QFont& Font, TColor Color, int Result = 1) {
    answers.push_back(Answer{Result, {}, Color, Font, 1, false});
  }
  int Count(TUiRequest::Kind k) const;
  const TUiRequest* Last() const { return requests.empty() ? nullptr : &requests.back(); }
  void Clear() { requests.clear(); answers.clear(); }

  int MessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) override;
  int MessageDlgPos(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx, int X,
                    int Y) override;
  int MessageBox(const QString& Text, const QString& Caption, unsigned Flags) override;
  void ShowMessage(const QString& Msg) override;
  void Beep() override;
  bool OpenFileDialog(TFileDialogRequest& Request) override;
  bool SaveFileDialog(TFileDialogRequest& Request) override;
  bool SelectDirectory(const QString& Caption, QString& Directory) override;
  bool ColorDialog(TColor& Color) override;
  bool FontDialog(QFont& Font, TColor& Color) override;
  bool FontDialogApply(QFont& Font, TColor& Color, const TFontApply& OnApply) override;
  bool PrintDialog(int& Copies, bool& SelectionOnly, bool SelectionEnabled) override;
  bool PrinterSetupDialog() override;
  void HelpContext(int Context) override;
  void HelpContents() override;  // a Help request with the text "Contents"
  bool InputQuery(const QString& Caption, const QString& Prompt, QString& Value) override;

 private:
  bool TakeAnswer(Answer& A);
  int TakeResult();
  bool FileAnswer(TUiRequest::Kind Kind, TFileDialogRequest& Request);
};

// Installs a scripted double for the lifetime of the guard (tests).
class TScopedUiServices {
 public:
  TScopedUiServices() { SetUiServices(&ui); }
  ~TScopedUiServices() { SetUiServices(nullptr); }
  TScriptedUiServices ui;
};
