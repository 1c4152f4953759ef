/*
 * Turns the editor's state and the host's results into enabled commands, status texts, text
 * positions and TextPad output, and loads a script file into the host and runs it. None of these
 * functions keeps state of its own; the editor window gathers a TScriptEditorState and passes it
 * in.
 */
#include "scripts/ScriptEditorCore.h"

#include <QFileInfo>
#include <algorithm>

#include "platform/TextCodec.h"
#include "scripts/VXDataModule.h"

TScriptEditorCommands ScriptEditorCommands(const TScriptEditorState& State) {
  TScriptEditorCommands c;
  c.Save = c.SaveAs = c.Print = c.SelectAll = State.HasText;
  c.Undo = State.CanUndo;
  c.Copy = c.Cut = c.Delete = State.HasSelection;
  c.Paste = State.ClipboardHasText;
  // No compile while a program runs: the running program would be freed.
  c.Compile = c.RunTrace = !State.Running;
  // Run stays enabled during a paused trace so that it can resume. For example, Running and Paused
  // both true turn Run and Step on and Compile off.
  c.Run = State.Paused || !State.Running;
  c.Stop = State.Running && !State.StopRequested;
  c.Step = State.Paused;
  return c;
}

bool ScriptEditorStatus(const TScriptEditorState& State, bool NeedsRebuild, const QString& Note, QString& StateText,
                        QString& HintText) {
  if (State.Running) {
    if (!State.Paused) return false;
    StateText = QStringLiteral("Trace");
    HintText = QStringLiteral(" Trace Stop: click <Step> or <Run> to continue; <Stop> to quit");
    return true;
  }
  StateText = NeedsRebuild ? QStringLiteral("Rebuild") : QStringLiteral("Ready");
  HintText = Note;
  return true;
}

TScriptTextPlace CompiledTextPlace(const QString& Compiled, int CompiledPos) {
  const int off = std::clamp(CompiledPos - 1, 0, int(Compiled.size()));
  const QChar* s = Compiled.constData();
  TScriptTextPlace p;
  p.Line = int(std::count(s, s + off, QLatin1Char('\n')));
  const int lineStart = off > 0 ? int(Compiled.lastIndexOf(QLatin1Char('\n'), off - 1)) + 1 : 0;
  p.Column = off - lineStart;
  return p;
}

QString TextPadAddition(const QString& Result, bool LastLineEmpty) {
  if (Result.isEmpty()) return QString();
  QString text = Result;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  // Cut after the last whole line that keeps within both limits.
  qsizetype cut = 0, lines = 0;
  // Each pass takes one more LF-ended line. The loop stops at the first LF at or past
  // MaxHandOverChars or after MaxHandOverLines lines. Output without any LF leaves cut at 0.
  for (qsizetype at = text.indexOf(QLatin1Char('\n')); at >= 0 && at < MaxHandOverChars && lines < MaxHandOverLines;
       at = text.indexOf(QLatin1Char('\n'), at + 1)) {
    cut = at + 1;
    ++lines;
  }
  // Text is cut only when some remains after cut and a limit was reached. Short output whose last
  // line lacks an LF is kept whole.
  if (cut < text.size() && (text.size() > MaxHandOverChars || lines == MaxHandOverLines)) {
    const QStringView rest = QStringView(text).mid(cut);
    // An unterminated last line of the remainder counts as one more line.
    const qsizetype restLines = rest.count(QLatin1Char('\n')) + (rest.endsWith(QLatin1Char('\n')) ? 0 : 1);
    const QString note = QStringLiteral("[%1 more lines of output (%2 characters) left out: the TextPad takes at most "
                                        "%3 lines or %4 characters of a run's output.]\n")
                             .arg(restLines)
                             .arg(rest.size())
                             .arg(MaxHandOverLines)
                             .arg(MaxHandOverChars);
    text.truncate(cut);
    text += note;
  }
  if (!LastLineEmpty) text.prepend(QLatin1Char('\n'));
  return text;
}

bool ScriptRunHasProblems(const TVX_ScriptModule& Host) {
  const QList<TScriptMessage>* msgs = Host.GetMsgs();
  // Messages count only when no stop was requested, or when the run timed out.
  return msgs && !msgs->isEmpty() && (!Host.IsStopRequested() || Host.IsTimedOut());
}

TScriptFileRun RunScriptFileOn(TVX_ScriptModule& Host, const QString& FileName, bool Optimize, QString& Error) {
  if (!QFileInfo(FileName).isFile()) return sfrNotFound;
  QStringList lines;
  if (!ReadTextLines(FileName, lines, &Error)) return sfrUnreadable;
  Host.SetOptimize(Optimize);
  // A file run is never traced: the step callback is cleared first.
  Host.SetOnDebugStep(nullptr);
  // Lines are rejoined with CR LF, the line end CompiledTextPlace assumes. SetSource marks the
  // host for compiling, so Run compiles the new text.
  Host.SetSource(TScriptSource{lines.join(QStringLiteral("\r\n")), QFileInfo(FileName).fileName()});
  Host.SetRunningFromEditor(false);
  Host.Run();
  return sfrRan;
}
