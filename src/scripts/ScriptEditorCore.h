#pragma once
// The script editor's rules and run steps without its window: which commands are enabled, what
// the status bar says, where a message's position lies in the editor's text, what a run's output
// adds to the TextPad, and running a script file on the host.
#include <QString>

class TVX_ScriptModule;

// What the command rules look at: the text, the clipboard and the host's run state.
struct TScriptEditorState {
  bool HasText = false;
  bool CanUndo = false;
  bool HasSelection = false;
  bool ClipboardHasText = false;
  bool Running = false;        // the host runs a program
  bool Paused = false;         // a traced run waits at a statement
  bool StopRequested = false;
};

// Enabled states of the commands, for the menus, the tool bar and the pop-up menu alike.
struct TScriptEditorCommands {
  bool New = true, Open = true;
  bool Save = false, SaveAs = false, Print = false, SelectAll = false;
  bool Undo = false, Copy = false, Cut = false, Delete = false, Paste = false;
  bool Compile = false, RunTrace = false, Run = false, Stop = false, Step = false;
};

TScriptEditorCommands ScriptEditorCommands(const TScriptEditorState& State);

// Status-bar panels 1 (state) and 2 (hint). False when a run goes on untraced: the panels then
// stay as the run left them.
bool ScriptEditorStatus(const TScriptEditorState& State, bool NeedsRebuild, const QString& Note, QString& StateText,
                        QString& HintText);

// Line and column (both from 0) of a character offset (from 1) into a compiled text, whose
// lines end in CR LF: the line counts the LFs before it, the column counts from the character
// after the last of them. Offsets outside the text are taken to its nearest end.
struct TScriptTextPlace {
  int Line = 0;
  int Column = 0;
};
TScriptTextPlace CompiledTextPlace(const QString& Compiled, int CompiledPos);

// The most of a run's output one hand-over gives the TextPad: its rich edit lays out every line
// it receives at once, so that more would hold the program up for seconds.
constexpr qsizetype MaxHandOverLines = 10000;
constexpr qsizetype MaxHandOverChars = 256 * 1024;

// What a run's output adds to the TextPad: the output with LF line ends, after a line break when
// the TextPad's last line is not empty; empty when the run printed nothing. Output beyond
// MaxHandOverLines lines or MaxHandOverChars characters is left out at a line end, and a last
// line says how much.
QString TextPadAddition(const QString& Result, bool LastLineEmpty);

// The last run has messages and was not stopped by the user or by Script.Halt: it failed or ran
// out of time.
bool ScriptRunHasProblems(const TVX_ScriptModule& Host);

// Runs a script file as Script > Run does: untraced, not from the editor.
enum TScriptFileRun { sfrNotFound, sfrUnreadable, sfrRan };
TScriptFileRun RunScriptFileOn(TVX_ScriptModule& Host, const QString& FileName, bool Optimize, QString& Error);
