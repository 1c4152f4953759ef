// The script host: real scripts run against a small data sheet of the data window, the sheet's
// and the script's objects, their errors, and the run control (time limit, stop, trace, Halt,
// the sheet locked for the user during a run).
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "common/TestEnv.h"
#include "datawindow/VXMain.h"
#include "platform/Locale.h"
#include "platform/UiServices.h"
#include "scripts/VXDataModule.h"
#include "common/ScriptModuleProbe.h"
#include "common/MainPrefs.h"

namespace {

class ScriptHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main = std::make_unique<TVX_Main>();
    SetPreferences(*main, {{"DefaultColCount", "3"}, {"DefaultRowCount", "4"}, {"SetupNewUtilVars", "0"}});
    main->New1Click(nullptr);
    // Label (text), Mass (numbers), Time (times); the corner cell holds "Case".
    g()->SetCells(0, 0, "Case");
    g()->SetColName(1, "Label");
    g()->SetColName(2, "Mass");
    g()->SetColName(3, "Time");
    g()->SetCell(1, 1, "a");
    g()->PutNumber(2, 1, 3.5);
    g()->PutTime(3, 1, 12.5 / 24);
    g()->PutDateTime(2, 2, 45000.25);
    g()->SetSaved(true);
    host = std::make_unique<TVX_ScriptModule>();
    host->SetTimeOut(0);
  }
  void TearDown() override {
    host.reset();
    main.reset();
  }

  TZVDataSheet* g() const { return main->ZVDataSheet1; }

  // Runs a script; gives its output (line breaks as "|") followed by its messages.
  std::string Run(const QString& src) {
    host->SetSource({src, "Test.vxr"});
    host->Run();
    return Output();
  }
  std::string Output() const {
    QStringList msgs;
    if (const auto* m = host->GetMsgs())
      for (const auto& x : *m) msgs << x.DisplayText();
    return (host->GetResultText().replace("\r\n", "|") + msgs.join('\n')).toStdString();
  }

  TScopedUiServices ui;
  TScopedFormatSettings fmt{FixedFormatSettings()};
  std::unique_ptr<TVX_Main> main;
  std::unique_ptr<TVX_ScriptModule> host;
};

struct Case {
  const char* src;
  const char* out;
};

TEST_F(ScriptHostTest, ReadsTheSheet) {
  const Case cases[] = {
      {"PrintLn(DSheet.GetCell(1, 1)); PrintLn(DSheet.GetCell(2, 1)); PrintLn(DSheet.GetCell(DSheet.MaxCol, DSheet.MaxRow) = '');",
       "a|3.500|True|"},
      // By kind: String, Float, DateTime, and a time as a plain Float.
      {"PrintLn(VarType(DSheet.GetValue(1, 1))); PrintLn(VarType(DSheet.GetValue(2, 1))); PrintLn(VarType(DSheet.GetValue(2, 2)));"
       "PrintLn(VarType(DSheet.GetValue(3, 1))); PrintLn(VarType(DSheet.GetValue(1, 4))); PrintLn(DSheet.GetValue(1, 4) = '');",
       "258|5|7|5|258|True|"},
      {"PrintLn(DSheet.GetValue(3, 1) = 12.5 / 24); PrintLn(DSheet.GetDateTime(3, 1) = 12.5 / 24);"
       "PrintLn(DSheet.GetNumber(2, 1) * 2); PrintLn(DSheet.GetDateTime(2, 2) = 45000.25);",
       "True|True|7|True|"},
      {"PrintLn(DSheet.GetVarIndex('label')); PrintLn(DSheet.GetVarIndex('missing')); PrintLn(DSheet.GetVarIndex('CASE'));"
       "PrintLn(DSheet.CheckVarIndex('TIME'));",
       "1|-1|0|3|"},
      {"PrintLn(DSheet.MaxCol); PrintLn(DSheet.MaxRow); PrintLn(DSheet.GetColName(2)); PrintLn(DSheet.Name);"
       "PrintLn(DSheet.IsColTagged(1)); PrintLn(DSheet.IsRowTagged(1));",
       "3|4|Mass|Untitled.vxp|False|False|"},
      {"uses UnitData, UnitExtras;\nPrintLn(Script.Name); PrintLn(Script.RunningFromEditor); PrintLn(VarToStr(Null) = ''); PrintLn(VarToStr(2.5));",
       "Test.vxr|False|True|2.5|"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.src), c.out) << c.src;
  host->SetRunningFromEditor(true);
  EXPECT_EQ(Run("PrintLn(Script.GetRunningFromEditor); PrintLn(Script.GetScriptName);"), "True|Test.vxr|");
}

TEST_F(ScriptHostTest, WritesTheSheet) {
  struct W {
    const char* src;
    TCellKind kind;
    double value;  // the number or date-time; for a text cell unused
    const char* text;
  };
  const W cases[] = {
      {"DSheet.SetCell(1, 2, '3.5');", ckNumber, 3.5, "3.500"},
      {"DSheet.SetValue(1, 2, '3.5');", ckNumber, 3.5, "3.500"},
      {"DSheet.SetValue(1, 2, 7);", ckNumber, 7, "7.000"},
      {"DSheet.SetValue(1, 2, 0.5);", ckNumber, 0.5, "0.500"},
      {"DSheet.SetValue(1, 2, True);", ckText, 0, "True"},
      {"DSheet.SetValue(1, 2, 'word');", ckText, 0, "word"},
      // A DateTime is a date-time cell even without a date part.
      {"DSheet.SetValue(1, 2, EncodeTime(6, 0, 0, 0));", ckDateTime, 0.25, nullptr},
      {"DSheet.PutDateTime(1, 2, 0.75);", ckTime, 0.75, "6:00:00 PM"},
      {"DSheet.PutDateTime(1, 2, EncodeDate(2024, 3, 5) + 0.5);", ckDateTime, 45356.5, nullptr},
      {"DSheet.PutNumber(1, 2, 2.25);", ckNumber, 2.25, "2.250"},
  };
  for (const W& c : cases) {
    g()->SetCell(1, 2, "");
    g()->SetSaved(true);
    EXPECT_EQ(Run(c.src), "") << c.src;
    EXPECT_EQ(g()->GetCellKind(1, 2), c.kind) << c.src;
    double v = 0;
    if (c.kind == ckNumber) g()->GetNumber(1, 2, v);
    if (c.kind == ckDateTime) g()->GetDateTime(1, 2, v);
    if (c.kind == ckTime) g()->GetTime(1, 2, v);
    EXPECT_DOUBLE_EQ(v, c.value) << c.src;
    if (c.text) {
      EXPECT_EQ(g()->Cells(1, 2), c.text) << c.src;
    }
    EXPECT_FALSE(g()->Saved()) << c.src;
  }
  // Writing what a cell already holds changes nothing.
  g()->SetSaved(true);
  EXPECT_EQ(Run("DSheet.PutNumber(2, 1, 3.5); DSheet.SetCell(1, 1, 'a'); DSheet.SetValue(2, 2, DSheet.GetValue(2, 2));"), "");
  EXPECT_TRUE(g()->Saved());
}

TEST_F(ScriptHostTest, ChangesNamesTagsStructureFocusAndSelection) {
  int sizeEvents = 0, tagEvents = 0;
  g()->OnSheetSizeChanged = [&](QObject*, int, int, TSizeChangeType) { ++sizeEvents; };
  g()->OnColRowTagsChanged = [&](QObject*, int, int, bool) { ++tagEvents; };
  EXPECT_EQ(Run("DSheet.SetColName(2, 'Weight'); PrintLn(DSheet.GetColName(2));"
                "DSheet.TagRow(2, True); DSheet.TagColumn(3, True); DSheet.TagRow(2, True);"
                "PrintLn(DSheet.IsRowTagged(2)); PrintLn(DSheet.IsColTagged(3));"
                "PrintLn(DSheet.AddRow); PrintLn(DSheet.AddColumn('New')); PrintLn(DSheet.AddColumn(''));"
                "PrintLn(DSheet.GetVarIndex('')); PrintLn(DSheet.GetColName(5)); PrintLn(DSheet.MaxCol);"),
            "Weight|True|True|5|4|5|5|Var 5|5|");
  EXPECT_EQ(g()->Cells(5, 0), "Var 5");  // the default name stays
  EXPECT_EQ(g()->GetColName(2), "Weight");
  EXPECT_TRUE(g()->IsRowTagged(2));
  EXPECT_TRUE(g()->IsColTagged(3));
  EXPECT_EQ(tagEvents, 2);  // the repeated tag changes no count
  EXPECT_EQ(sizeEvents, 3);
  EXPECT_EQ(g()->ColCount(), 6);
  EXPECT_EQ(g()->RowCount(), 6);
  EXPECT_EQ(g()->Cells(4, 0), "New");
  EXPECT_EQ(Run("DSheet.TagRow(2, False); DSheet.TagColumn(3, False);"), "");
  EXPECT_FALSE(g()->IsRowTagged(2));
  EXPECT_FALSE(g()->IsColTagged(3));

  g()->FocusCell(1, 1, true);
  EXPECT_EQ(Run("DSheet.FocusCol := 3; PrintLn(DSheet.FocusRow); DSheet.SetFocusRow(4); PrintLn(DSheet.GetFocusCol);"),
            "1|3|");
  EXPECT_EQ(g()->Col(), 3);
  EXPECT_EQ(g()->Row(), 4);

  // Whole rows read as their data part.
  g()->SetSelection(TGridRect{0, 2, g()->ColCount() - 1, 3});
  EXPECT_EQ(Run("var r := DSheet.Selection; PrintLn(Format('%d %d %d %d', [r.Left, r.Top, r.Right, r.Bottom]));"
                "PrintLn(DSheet.SelStatus = ssRows);"),
            "1 2 5 3|True|");
  EXPECT_EQ(Run("var r: TSheetRect; r.Left := 3; r.Top := 4; r.Right := 2; r.Bottom := 1; DSheet.Selection := r;"
                "PrintLn(DSheet.GetSelStatus);"),
            "0|");
  EXPECT_EQ(g()->Selection(), (TGridRect{2, 1, 3, 4}));
  // A shape the grid refuses (the corner and a data cell) is ignored without an error.
  EXPECT_EQ(Run("var r: TSheetRect; r.Right := 2; r.Bottom := 2; DSheet.SetSelection(r);"
                "r.Left := 1; r.Top := 1; r.Right := 99999999999; DSheet.SetSelection(r);"),
            "");
  EXPECT_EQ(g()->Selection(), (TGridRect{2, 1, 3, 4}));
}

TEST_F(ScriptHostTest, RejectedArgumentsRaiseDataSheetErrors) {
  const Case cases[] = {
      {"DSheet.GetCell(0, 1)", "Referenced data cell (0, 1) is out of bounds in the current datasheet."},
      {"DSheet.GetCell(1, 0)", "Referenced data cell (1, 0) is out of bounds in the current datasheet."},
      {"DSheet.GetCell(DSheet.MaxCol + 1, 1)", "Referenced data cell (4, 1) is out of bounds in the current datasheet."},
      {"DSheet.SetCell(1, 5, 'x')", "Referenced data cell (1, 5) is out of bounds in the current datasheet."},
      // Never wrapped into a valid index.
      {"DSheet.PutNumber(4294967297, 1, 1)",
       "Referenced data cell (4294967297, 1) is out of bounds in the current datasheet."},
      {"DSheet.GetNumber(3, 1)", "Referenced data cell (3, 1) does not contain a number."},
      {"DSheet.GetNumber(1, 3)", "Referenced data cell (1, 3) does not contain a number."},
      {"DSheet.GetDateTime(2, 1)", "Referenced data cell (2, 1) does not contain a date/time."},
      {"DSheet.GetColName(0)", "Referenced column index (0) is out of bounds in the current datasheet."},
      {"DSheet.SetColName(4, 'x')", "Referenced column index (4) is out of bounds in the current datasheet."},
      {"DSheet.IsColTagged(-1)", "Referenced column index (-1) is out of bounds in the current datasheet."},
      {"DSheet.TagColumn(4, True)", "Referenced column index (4) is out of bounds in the current datasheet."},
      {"DSheet.IsRowTagged(0)", "Referenced row index (0) is out of bounds in the current datasheet."},
      {"DSheet.TagRow(5, True)", "Referenced row index (5) is out of bounds in the current datasheet."},
      {"DSheet.SetFocusCol(0)", "Cannot move focus to cell (0, 2)."},
      {"DSheet.FocusRow := 5", "Cannot move focus to cell (1, 5)."},
      {"DSheet.CheckVarIndex('missing')", "Variable named \"missing\" not found in current datasheet."},
      {"DSheet.CheckVarIndex('case')", "Variable named \"case\" not found in current datasheet."},
      // Values the grid cannot hold.
      {"DSheet.PutDateTime(1, 2, 1E10)",
       "Cannot store 10000000000 in data cell (1, 2): a date/time lies from 1 January 0001 to 31 December 9999."},
      {"DSheet.PutDateTime(1, 2, -693594)",
       "Cannot store -693594 in data cell (1, 2): a date/time lies from 1 January 0001 to 31 December 9999."},
      {"DSheet.SetValue(1, 2, EncodeDate(9999, 12, 31) + 2)",
       "Cannot store 2958467 in data cell (1, 2): a date/time lies from 1 January 0001 to 31 December 9999."},
  };
  for (const Case& c : cases) {
    g()->FocusCell(1, 2, true);
    g()->SetSaved(true);
    // Caught by its class, with its message; nothing in the sheet changed.
    EXPECT_EQ(Run(QString("try %1; except on E: EDataSheetError do PrintLn(E.ClassName + ': ' + E.Message); end;")
                      .arg(c.src)),
              "EDataSheetError: " + std::string(c.out) + "|")
        << c.src;
    EXPECT_TRUE(g()->Saved()) << c.src;
    EXPECT_EQ(g()->Col(), 1);
    EXPECT_EQ(g()->Row(), 2);
    // Uncaught, it ends the run at the call (the method's name).
    EXPECT_EQ(Run(QString("PrintLn('a');\n  %1;\nPrintLn('b');").arg(c.src)),
              "a|Runtime Error: " + std::string(c.out) + " [line: 2, column: 10]")
        << c.src;
    EXPECT_FALSE(host->IsStopRequested());
  }
  // An object the script makes itself has no sheet behind it.
  EXPECT_EQ(Run("var d := TDataSheet.Create;\nd.SetCell(1, 1, 'x');"),
            "Runtime Error: Object of class \"TDataSheet\" is not bound to a program object [line: 2, column: 3]");
  EXPECT_EQ(g()->Cells(1, 1), "a");
}

// A value that is no finite number never reaches a cell: the run ends with an error instead of
// finishing as a success with the old cell kept.
TEST_F(ScriptHostTest, NoValueTheGridRefusesIsDroppedInSilence) {
  const Case cases[] = {
      {"var x := 1E308;\nDSheet.PutNumber(1, 2, x * 10);", "Runtime Error: Floating point overflow [line: 2, column: 26]"},
      {"var v: Variant := 1E308;\nDSheet.SetValue(1, 2, v * 10);", "Runtime Error: Floating point overflow [line: 2, column: 25]"},
      {"var d := EncodeDate(2024, 1, 1);\nDSheet.PutDateTime(1, 2, d + 1E308 + 1E308);",
       "Runtime Error: Floating point overflow [line: 2, column: 36]"},
      {"DSheet.PutNumber(1, 2, Exp(1000));", "Runtime Error: Floating point overflow [line: 1, column: 24]"},
      {"DSheet.SetValue(1, 2, StrToFloat('1E400'));",
       "Runtime Error: '1E400' is not a valid floating point value [line: 1, column: 23]"},
  };
  for (const Case& c : cases) {
    g()->SetSaved(true);
    EXPECT_EQ(Run(c.src), c.out) << c.src;
    EXPECT_TRUE(g()->Saved()) << c.src;
    EXPECT_EQ(g()->Cells(1, 2), "") << c.src;
  }
  // The last date the grid holds is still written.
  EXPECT_EQ(Run("DSheet.PutDateTime(1, 2, EncodeDate(9999, 12, 31) + 0.5);"), "");
  EXPECT_EQ(g()->GetCellKind(1, 2), ckDateTime);
}

TEST_F(ScriptHostTest, CompilesOnlyWhenTheSourceOrOptionChanged) {
  host->SetSource({"PrintLn(1);", "A.vxr"});
  host->Run();
  const TScriptProgram* first = host->Program();
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(TScriptModuleProbe::NeedsCompile(*host));
  host->Run();
  host->SetOptimize(false);
  host->Run();
  EXPECT_EQ(host->Program(), first);
  EXPECT_EQ(Output(), "1|");
  host->SetOptimize(true);
  EXPECT_TRUE(TScriptModuleProbe::NeedsCompile(*host));
  host->Run();
  EXPECT_FALSE(TScriptModuleProbe::NeedsCompile(*host));
  host->SetSource({"PrintLn(1);", "A.vxr"});
  EXPECT_TRUE(TScriptModuleProbe::NeedsCompile(*host));

  // A successful compile's hints go when the run starts.
  host->SetSource({"procedure P;\nvar unused: Integer;\nbegin\nend;\nPrintLn(2);", "A.vxr"});
  host->Compile();
  ASSERT_EQ(host->GetMsgs()->size(), 1);
  EXPECT_EQ(host->GetMsgs()->at(0).Kind, smHint);
  host->Run();
  EXPECT_EQ(Output(), "2|");

  // A program with errors keeps its compile messages and is not run.
  host->SetSource({"PrintLn(;", "A.vxr"});
  host->Compile();
  ASSERT_EQ(host->GetMsgs()->size(), 1);
  const QString syntax = host->GetMsgs()->at(0).DisplayText();
  EXPECT_TRUE(syntax.startsWith("Syntax Error: ")) << syntax.toStdString();
  host->Run();
  EXPECT_EQ(Output(), (syntax + "\nError: Script compiled with errors. Can't execute!").toStdString());

  // Reset: the empty "Untitled" source is compiled by the next run; the program stays until then.
  const TScriptProgram* before = host->Program();
  host->SetOnDebugStep([](TScriptProgram&, const TScriptPosition&) {});
  host->Reset();
  EXPECT_EQ(host->Program(), before);
  EXPECT_EQ(host->Source().Name, "Untitled");
  EXPECT_FALSE(TScriptModuleProbe::UseDebugger(*host));
  host->Run();
  EXPECT_EQ(Output(), "");
  EXPECT_FALSE(TScriptModuleProbe::NeedsCompile(*host));
}

TEST_F(ScriptHostTest, StopHaltAndTimeLimitEndTheRunQuietly) {
  // No program: nothing to stop.
  host->Stop();
  EXPECT_FALSE(host->IsStopRequested());
  EXPECT_FALSE(host->IsRunning());

  EXPECT_EQ(Run("PrintLn('a');\nScript.Halt;\nPrintLn('b');"), "a|Runtime Error: Script was stopped. [line: 3, column: 1]");
  EXPECT_TRUE(host->IsStopRequested());
  // The next run starts without the request.
  EXPECT_EQ(Run("PrintLn(Script.RunningFromEditor);"), "False|");
  EXPECT_FALSE(host->IsStopRequested());
  // A finished program takes a stop request and reports it until the next run.
  host->Stop();
  EXPECT_TRUE(host->IsStopRequested());

  // A handler does not catch it.
  EXPECT_EQ(Run("try\n  Script.Halt;\n  PrintLn('x');\nexcept\n  PrintLn('caught');\nend;\nPrintLn('after');"),
            "Runtime Error: Script was stopped. [line: 3, column: 3]");

  // Stopped from another thread while it loops without a limit (compiled first: the program
  // stays in place while it runs).
  host->SetSource({"while True do ;", "Loop.vxr"});
  host->Compile();
  const TScriptProgram* prog = host->Program();
  std::thread stopper([this, prog] {
    while (!prog->IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    host->Stop();
  });
  host->Run();
  stopper.join();
  EXPECT_EQ(host->Program(), prog);
  const std::string out = Output();
  EXPECT_NE(out.find("Runtime Error: Script was stopped."), std::string::npos) << out;
  EXPECT_TRUE(host->IsStopRequested());
  EXPECT_FALSE(host->IsRunning());
  EXPECT_FALSE(host->IsTimedOut());

  // The time limit: stopped as by Stop, and the messages say why.
  host->SetTimeOut(1);
  QElapsedTimer t;
  t.start();
  const std::string timed = Run("var i := 0;\nwhile True do Inc(i);");
  EXPECT_NE(timed.find("Runtime Error: Script was stopped. [line: 2"), std::string::npos) << timed;
  EXPECT_NE(timed.find("]\nError: Time limit of 1 s exceeded"), std::string::npos) << timed;
  EXPECT_TRUE(host->IsStopRequested());
  EXPECT_TRUE(host->IsTimedOut());
  EXPECT_GE(t.elapsed(), 950);
  // Halt within the limit is no time-out.
  EXPECT_EQ(Run("Script.Halt;\nPrintLn(1);"), "Runtime Error: Script was stopped. [line: 2, column: 1]");
  EXPECT_FALSE(host->IsTimedOut());
}

// While a traced run is paused the time limit does not count: a pause longer than the limit
// lets the run go on.
TEST_F(ScriptHostTest, TheTimeLimitWaitsWhileATraceIsPaused) {
  host->SetTimeOut(1);
  int steps = 0;
  host->SetOnDebugStep([&](TScriptProgram&, const TScriptPosition&) {
    if (++steps == 2) std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  });
  EXPECT_EQ(Run("PrintLn(1);\nPrintLn(2);\nPrintLn(3);"), "1|2|3|");
  EXPECT_EQ(steps, 3);
  EXPECT_FALSE(host->IsStopRequested());
  EXPECT_FALSE(host->IsTimedOut());
  // The time between the pauses still counts.
  host->SetOnDebugStep([](TScriptProgram&, const TScriptPosition&) {});
  const std::string out = Run("var i := 0;\nwhile True do Inc(i);");
  EXPECT_NE(out.find("Error: Time limit of 1 s exceeded"), std::string::npos) << out;
}

TEST_F(ScriptHostTest, TraceCallsTheStepHandlerBeforeEachStatement) {
  int toolbarRefreshes = 0;
  host->Links.UpdateToolbarStates = [&] { ++toolbarRefreshes; };
  QList<int> lines;
  host->SetOnDebugStep([&](TScriptProgram& Prog, const TScriptPosition& Expr) {
    EXPECT_TRUE(host->InDebugStep());
    EXPECT_EQ(&Prog, host->Program());
    EXPECT_TRUE(host->IsRunning());
    lines << Expr.Line;
  });
  EXPECT_TRUE(TScriptModuleProbe::UseDebugger(*host));
  EXPECT_EQ(Run("var i: Integer;\nfor i := 1 to 2 do\n  DSheet.PutNumber(1, i, i);\nPrintLn(DSheet.GetCell(1, 2));"),
            "2.000|");
  EXPECT_EQ(lines, (QList<int>{2, 3, 3, 4}));
  EXPECT_FALSE(host->InDebugStep());
  EXPECT_EQ(toolbarRefreshes, 1);

  // Stopped at a step, and a run started from inside the paused one is refused.
  lines.clear();
  host->SetOnDebugStep([&](TScriptProgram&, const TScriptPosition& Expr) {
    lines << Expr.Line;
    if (lines.size() == 2) {
      host->Run();
      EXPECT_TRUE(host->IsRunning());
      host->Stop();
    }
  });
  EXPECT_EQ(Run("PrintLn(1);\nPrintLn(2);\nPrintLn(3);"),
            "1|Error: Script is already running!\nRuntime Error: Script was stopped. [line: 2, column: 1]");
  EXPECT_TRUE(host->IsStopRequested());
  EXPECT_FALSE(host->InDebugStep());

  // Untraced again: no step calls.
  host->SetOnDebugStep(nullptr);
  EXPECT_FALSE(TScriptModuleProbe::UseDebugger(*host));
  lines.clear();
  EXPECT_EQ(Run("PrintLn(1);"), "1|");
  EXPECT_TRUE(lines.isEmpty());
}

TEST_F(ScriptHostTest, TheSheetIsReadOnlyForTheUserDuringARunOnly) {
  // Locked before the toolbar refresh, through every step, also in a nested refused run.
  int lockedRefreshes = 0, lockedSteps = 0, steps = 0;
  host->Links.UpdateToolbarStates = [&] { lockedRefreshes += g()->Read_Only(); };
  host->SetOnDebugStep([&](TScriptProgram&, const TScriptPosition&) {
    ++steps;
    if (steps == 2) host->Run();
    lockedSteps += g()->Read_Only();
  });
  EXPECT_EQ(Run("DSheet.SetCell(1, 1, 'b');\nPrintLn(DSheet.GetCell(1, 1));"), "b|Error: Script is already running!");
  EXPECT_EQ(lockedRefreshes, 1);
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(lockedSteps, 2);
  EXPECT_FALSE(g()->Read_Only());
  // Writable after a failed, a stopped and a timed-out run, even when it was locked before.
  host->SetOnDebugStep(nullptr);
  const char* scripts[] = {"raise Exception.Create('boom');", "Script.Halt;", "while True do ;"};
  host->SetTimeOut(1);
  for (const char* src : scripts) {
    g()->SetRead_Only(true);
    Run(src);
    EXPECT_FALSE(g()->Read_Only()) << src;
  }
}

}  // namespace
