// Run control: refusals, the stop request from another thread and from the time limit, the
// debugger hook, and what a run resets.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/script/ScriptEngine.h"
#include "common/QtPrinters.h"

namespace {

// Collects the display text of each message in order, so a test can compare the whole list,
// positions and message kinds included, against one expected list.
QStringList Texts(const TScriptProgram& p) {
  QStringList l;
  for (const auto& m : p.Msgs()) l << m.DisplayText();
  return l;
}

TEST(ScriptRun, ProgramWithErrorsIsRefused) {
  TScriptEngine engine;
  auto prog = engine.Compile("PrintLn('never');\nPrintLn(;");
  ASSERT_TRUE(prog->HasErrors());
  prog->Execute();
  EXPECT_EQ(Texts(*prog), QStringList({"Syntax Error: Expression expected [line: 2, column: 9]",
                                       "Error: Script compiled with errors. Can't execute!"}));
  EXPECT_FALSE(prog->Msgs().last().HasPosition());
  EXPECT_TRUE(prog->ResultText().isEmpty());
  EXPECT_FALSE(prog->IsRunning());
}

TEST(ScriptRun, EachRunStartsAfresh) {
  TScriptEngine engine;
  // The global n is zero at the start of each run, so both runs print 1; a second run printing 2
  // would mean globals carried over. Column 41 is where the raise begins.
  auto prog = engine.Compile("var n: Integer; n := n + 1; PrintLn(n); raise Exception.Create('e');");
  for (int k = 0; k < 2; ++k) {
    prog->Execute();
    EXPECT_EQ(prog->ResultText(), "1\r\n");  // globals, output and messages are fresh
    EXPECT_EQ(Texts(*prog), QStringList({"Runtime Error: e [line: 1, column: 41]"}));
  }
}

TEST(ScriptRun, AlreadyRunningIsRefused) {
  TScriptEngine engine;
  auto prog = engine.Compile("PrintLn(1);\nPrintLn(2);");
  bool runningInside = false;
  prog->SetDebugger([&](TScriptProgram& p, const TScriptPosition& pos) {
    runningInside = p.IsRunning();
    // The hook re-enters Execute while the first statement is pending; that inner call is refused
    // with the only message, and the outer run goes on to print both lines.
    if (pos.Line == 1) p.Execute();
  });
  prog->Execute();
  EXPECT_TRUE(runningInside);
  EXPECT_FALSE(prog->IsRunning());
  EXPECT_EQ(prog->ResultText(), "1\r\n2\r\n");
  EXPECT_EQ(Texts(*prog), QStringList({"Error: Script is already running!"}));
}

TEST(ScriptRun, TraceHookSeesEveryStatementInOrder) {
  const QString src =
      "procedure P(n: Integer);\n"  // 1
      "begin\n"                     // 2
      "  if n > 1 then\n"           // 3
      "    PrintLn(n);\n"           // 4
      "end;\n"                      // 5
      "var i: Integer;\n"           // 6
      "for i := 1 to 2 do\n"        // 7
      "begin\n"                     // 8
      "  P(i);\n"                   // 9
      "end;\n"                      // 10
      "try\n"                       // 11
      "  i := 0;\n"                 // 12
      "finally\n"                   // 13
      "  i := 1;\n"                 // 14
      "end;";                       // 15
  TScriptEngine engine;
  auto prog = engine.Compile(src);
  ASSERT_FALSE(prog->HasErrors()) << Texts(*prog).join('\n').toStdString();
  QList<int> lines;
  QStringList starts;
  // The hook is called before each statement runs, with that statement's position.
  prog->SetDebugger([&](TScriptProgram& p, const TScriptPosition& pos) {
    lines << pos.Line;
    // Pos is 1-based into the source, hence the minus one; two characters are enough to tell which
    // statement starts there.
    starts << p.SourceText().mid(pos.Pos - 1, 2);
  });
  prog->Execute();
  // Only statements are reported, never begin, end, try or finally: the for at 7, each call at 9,
  // the if at 3 in each call, PrintLn at 4 only when n is 2, then the assignments at 12 and 14.
  EXPECT_EQ(lines, QList<int>({7, 9, 3, 9, 3, 4, 12, 14}));
  EXPECT_EQ(starts, QStringList({"fo", "P(", "if", "P(", "if", "Pr", "i ", "i "}));
  EXPECT_TRUE(prog->Msgs().isEmpty());

  // Without the hook nothing is called.
  prog->SetDebugger(nullptr);
  lines.clear();
  prog->Execute();
  EXPECT_TRUE(lines.isEmpty());
}

TEST(ScriptRun, StopFromTheHookEndsTheRunBeforeThatStatement) {
  TScriptEngine engine;
  auto prog = engine.Compile("PrintLn(1);\nPrintLn(2);\nPrintLn(3);");
  prog->SetDebugger([&](TScriptProgram& p, const TScriptPosition& pos) {
    if (pos.Line == 2) p.Stop();
  });
  prog->Execute();
  EXPECT_EQ(prog->ResultText(), "1\r\n");
  EXPECT_EQ(Texts(*prog), QStringList({"Runtime Error: Script was stopped. [line: 2, column: 1]"}));
  EXPECT_TRUE(prog->IsStopRequested());
}

// Loops that never end by themselves; each must notice the stop request.
const char* const kEndless[] = {
    "while True do ;",
    "while True do begin end;",
    "repeat until False;",
    "var i: Integer; for i := 0 to 9223372036854775807 do ;",
    "procedure P; begin while True do ; end; P;",
    "var i := 0; while True do try i := i + 1; except end;",
};

TEST(ScriptRun, StopFromAnotherThreadEndsEveryEndlessLoop) {
  TScriptEngine engine;
  for (const char* src : kEndless) {
    auto prog = engine.Compile(src);
    ASSERT_FALSE(prog->HasErrors()) << src;
    std::thread stopper([&] {
      while (!prog->IsRunning()) std::this_thread::yield();
      // The short pause lets the loop be well under way before the request arrives, so the loop
      // itself must notice it.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      prog->Stop();
    });
    prog->Execute();
    stopper.join();
    ASSERT_EQ(prog->Msgs().size(), 1) << src;
    EXPECT_EQ(prog->Msgs()[0].Kind, smRuntimeError) << src;
    EXPECT_EQ(prog->Msgs()[0].Text, "Script was stopped.") << src;
    EXPECT_TRUE(prog->IsStopRequested());
  }
}

TEST(ScriptRun, TimeLimitStopsAnEndlessLoop) {
  TScriptEngine engine;
  auto prog = engine.Compile("while True do ;");
  const auto t0 = std::chrono::steady_clock::now();
  // The limit is given in seconds; here it is 1.
  prog->Execute(1);
  const auto elapsed = std::chrono::steady_clock::now() - t0;
  // Stopped as by a stop request, and the messages say that the limit did it.
  EXPECT_EQ(Texts(*prog), QStringList({"Runtime Error: Script was stopped. [line: 1, column: 1]",
                                       "Error: Time limit of 1 s exceeded"}));
  EXPECT_TRUE(prog->IsStopRequested());
  EXPECT_TRUE(prog->IsTimedOut());
  EXPECT_EQ(prog->TimeLimit(), 1);
  EXPECT_FALSE(prog->IsRunning());
  // Within the limit plus a generous margin (not a timing test: it only must not run on).
  EXPECT_GE(elapsed, std::chrono::milliseconds(900));
  EXPECT_LT(elapsed, std::chrono::seconds(60));
}

TEST(ScriptRun, StopRequestStaysUntilTheNextRun) {
  TScriptEngine engine;
  auto prog = engine.Compile("PrintLn('x');");
  // A run that finishes quickly leaves no stop request behind.
  prog->Execute(5);  // a quick run with a limit ends its watcher at once
  EXPECT_FALSE(prog->IsStopRequested());
  prog->Stop();
  EXPECT_TRUE(prog->IsStopRequested());
  // A request made between runs is cleared when the next run starts, so this run prints x in full.
  prog->Execute();
  EXPECT_FALSE(prog->IsStopRequested());
  EXPECT_EQ(prog->ResultText(), "x\r\n");
}

}  // namespace
