// The script editor's rules and run steps without its window: command states, status texts,
// message positions, the TextPad addition and running a script file on the host.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/TextCodec.h"
#include "scripts/ScriptEditorCore.h"
#include "scripts/VXDataModule.h"

namespace {

// ScriptEditorCommands derives every command flag from the editor state alone, so the test changes
// fields of s and calls it again each time rather than expecting c to update.
TEST(ScriptEditorCore, CommandStatesFollowTextClipboardAndRun) {
  TScriptEditorState s;
  TScriptEditorCommands c = ScriptEditorCommands(s);
  // An empty editor with nothing running: New, Open, Compile, Run and Run Trace only.
  EXPECT_TRUE(c.New && c.Open && c.Compile && c.RunTrace && c.Run);
  EXPECT_FALSE(c.Save || c.SaveAs || c.Print || c.SelectAll || c.Undo || c.Copy || c.Cut || c.Delete || c.Paste ||
               c.Stop || c.Step);

  // Text plus an undo step enables Save, Save As, Print, Select All and Undo, but Copy, Cut and
  // Delete also need a selection and Paste needs clipboard text; the two are set together below,
  // so only their joint effect is checked.
  s.HasText = true;
  s.CanUndo = true;
  c = ScriptEditorCommands(s);
  EXPECT_TRUE(c.Save && c.SaveAs && c.Print && c.SelectAll && c.Undo);
  EXPECT_FALSE(c.Copy || c.Cut || c.Delete || c.Paste);
  s.HasSelection = true;
  s.ClipboardHasText = true;
  c = ScriptEditorCommands(s);
  EXPECT_TRUE(c.Copy && c.Cut && c.Delete && c.Paste);

  // Each row gives the three inputs, then the expected Compile, Run, Stop and Step flags; Run
  // Trace is expected to match Compile. Run is on when idle or paused, Stop only while running
  // with no stop requested, Step only while paused.
  struct Run {
    bool running, paused, stop;
    bool compile, run, stopCmd, step;
  } runs[] = {
      {false, false, false, true, true, false, false},  // idle
      {true, false, false, false, false, true, false},  // untraced run
      {true, true, false, false, true, true, true},     // paused trace
      {true, false, true, false, false, false, false},  // stop requested, not yet ended
      {true, true, true, false, true, false, true},     // stop requested while paused
  };
  for (const Run& r : runs) {
    s.Running = r.running;
    s.Paused = r.paused;
    s.StopRequested = r.stop;
    c = ScriptEditorCommands(s);
    EXPECT_EQ(c.Compile, r.compile) << r.running << r.paused << r.stop;
    EXPECT_EQ(c.RunTrace, r.compile) << r.running << r.paused << r.stop;
    EXPECT_EQ(c.Run, r.run) << r.running << r.paused << r.stop;
    EXPECT_EQ(c.Stop, r.stopCmd) << r.running << r.paused << r.stop;
    EXPECT_EQ(c.Step, r.step) << r.running << r.paused << r.stop;
    EXPECT_TRUE(c.New && c.Open);
  }
}

// ScriptEditorStatus returns true when it wrote both texts. The second argument picks "Rebuild"
// over "Ready", and an unpaused run returns false and leaves both texts as they were.
TEST(ScriptEditorCore, StatusTexts) {
  TScriptEditorState s;
  QString state = "old", hint = "old";
  ASSERT_TRUE(ScriptEditorStatus(s, true, "", state, hint));
  EXPECT_EQ(state, "Rebuild");
  EXPECT_EQ(hint, "");
  ASSERT_TRUE(ScriptEditorStatus(s, false, " note", state, hint));
  EXPECT_EQ(state, "Ready");
  EXPECT_EQ(hint, " note");
  s.Running = true;
  state = hint = "kept";
  EXPECT_FALSE(ScriptEditorStatus(s, false, "", state, hint));
  EXPECT_EQ(state, "kept");
  EXPECT_EQ(hint, "kept");
  // When paused, the trace instructions replace the hint that was passed in.
  s.Paused = true;
  ASSERT_TRUE(ScriptEditorStatus(s, false, " note", state, hint));
  EXPECT_EQ(state, "Trace");
  EXPECT_EQ(hint, " Trace Stop: click <Step> or <Run> to continue; <Stop> to quit");
}

TEST(ScriptEditorCore, CompiledPositionsToLineAndColumn) {
  const QString text = "ab\r\ncde\r\n\r\nf";
  struct C {
    int pos, line, column;
  } cases[] = {
      {1, 0, 0}, {2, 0, 1}, {3, 0, 2},  // "a", "b", the CR
      {5, 1, 0}, {7, 1, 2},             // "c", "e"
      {10, 2, 0},                       // the empty line's CR
      {12, 3, 0},                       // "f"
      {0, 0, 0}, {-4, 0, 0},            // before the text: its start
      {99, 3, 1},                       // after it: its end
  };
  for (const C& c : cases) {
    const TScriptTextPlace p = CompiledTextPlace(text, c.pos);
    EXPECT_EQ(p.Line, c.line) << c.pos;
    EXPECT_EQ(p.Column, c.column) << c.pos;
  }
}

// CRLF, a lone CR and LF all become LF, and empty output stays empty. With false, non-empty output
// gets a leading line break.
TEST(ScriptEditorCore, TextPadAdditionHasLfLineEnds) {
  EXPECT_EQ(TextPadAddition("", true), "");
  EXPECT_EQ(TextPadAddition("", false), "");
  EXPECT_EQ(TextPadAddition("a\r\nb\rc\n", true), "a\nb\nc\n");
  EXPECT_EQ(TextPadAddition("x\r\n", false), "\nx\n");
}

// A long output is handed over up to a line end within the limits, and a last line says what was
// left out; an output at the limits goes over whole.
TEST(ScriptEditorCore, TextPadAdditionTellsWhatItLeavesOut) {
  // The limits sentence follows the note on the same last line.
  const QString limits = QStringLiteral(" left out: the TextPad takes at most 10000 lines or 262144 characters of a run's output.]\n");
  static_assert(MaxHandOverLines == 10000 && MaxHandOverChars == 262144);
  const QString line99 = QString(99, QLatin1Char('y')) + QStringLiteral("\r\n");
  struct C {
    const char* name;
    QString output;
    QString kept;
    QString note;
  };
  // Character case: each kept line is 100 characters once CRLF becomes LF. 2621 lines make 262100,
  // and one more would pass 262144. The other 379 lines are reported as 37900 characters, and the
  // "tail" line without a break counts as one line.
  const C cases[] = {
      {"at the line limit", QStringLiteral("x\r\n").repeated(10000), QStringLiteral("x\n").repeated(10000), ""},
      {"five lines over", QStringLiteral("x\r\n").repeated(10005), QStringLiteral("x\n").repeated(10000),
       "[5 more lines of output (10 characters)"},
      {"a last line without its break", QStringLiteral("x\n").repeated(10000) + "tail",
       QStringLiteral("x\n").repeated(10000), "[1 more lines of output (4 characters)"},
      {"over the character limit", line99.repeated(3000), (QString(99, QLatin1Char('y')) + "\n").repeated(2621),
       "[379 more lines of output (37900 characters)"},
  };
  for (const C& c : cases) {
    const QString expected = c.kept + (c.note.isEmpty() ? QString() : c.note + limits);
    EXPECT_EQ(TextPadAddition(c.output, true), expected) << c.name;
  }
}

// Each test gets its own temporary folder and its own host, with SetTimeOut(0) applied before any
// run.
class ScriptFileRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    host.SetTimeOut(0);
  }
  // Write records a failed write as a test failure but still returns the file's path.
  QString Write(const QString& name, const QStringList& lines) {
    EXPECT_TRUE(WriteTextLines(dir.filePath(name), lines));
    return dir.filePath(name);
  }
  QTemporaryDir dir;
  TVX_ScriptModule host;
};

// A path that names a folder is reported like a missing file, and the host prints nothing.
TEST_F(ScriptFileRun, MissingFileRunsNothing) {
  QString error;
  EXPECT_EQ(RunScriptFileOn(host, dir.filePath("missing.vxr"), true, error), sfrNotFound);
  EXPECT_EQ(RunScriptFileOn(host, dir.path(), true, error), sfrNotFound);  // a folder is no script file
  EXPECT_EQ(host.GetResultText(), "");
}

// Script.Halt ends the run at once, so only "before" is printed. It counts as no problem, and the
// run clears the running-from-editor flag.
TEST_F(ScriptFileRun, HaltIsNoProblemAnErrorIs) {
  QString error;
  host.SetRunningFromEditor(true);
  ASSERT_EQ(RunScriptFileOn(host, Write("halt.vxr", {"PrintLn('before');", "Script.Halt;", "PrintLn('after');"}),
                            true, error),
            sfrRan);
  EXPECT_EQ(host.GetResultText(), "before\r\n");
  EXPECT_FALSE(host.RunningFromEditor());
  EXPECT_FALSE(ScriptRunHasProblems(host));

  // After an exception, the output printed before it is kept and the host's messages carry the
  // exception text.
  ASSERT_EQ(RunScriptFileOn(host, Write("bad.vxr", {"PrintLn('x');", "", "raise Exception.Create('boom');"}), false,
                            error),
            sfrRan);
  EXPECT_EQ(host.GetResultText(), "x\r\n");
  EXPECT_TRUE(ScriptRunHasProblems(host));
  ASSERT_NE(host.GetMsgs(), nullptr);
  ASSERT_FALSE(host.GetMsgs()->isEmpty());
  EXPECT_TRUE(host.GetMsgs()->first().DisplayText().contains("boom"));

  // A good run on the same host clears the problems left by the failed one.
  ASSERT_EQ(RunScriptFileOn(host, Write("good.vxr", {"PrintLn('ok');"}), true, error), sfrRan);
  EXPECT_FALSE(ScriptRunHasProblems(host));
}

}  // namespace
