#pragma once
// The script engine: compiles the Pascal-style script language into a program object and runs
// it on the calling thread, with a time limit, a stop request that any thread may set, a
// per-statement debugger hook and a message list with source positions.
//
//   TScriptEngine engine;
//   std::unique_ptr<TScriptProgram> prog = engine.Compile(text);
//   prog->Execute(10);                       // seconds; 0 = no limit
//   for (const TScriptMessage& m : prog->Msgs()) ... m.DisplayText() ...
//   prog->ResultText();                      // what Print and PrintLn wrote
#include <QList>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

namespace dzs {
class ProgramData;
class Compiler;
}

enum TScriptMsgKind { smHint, smWarning, smError, smSyntaxError, smRuntimeError, smInfo };

struct TScriptMessage {
  TScriptMsgKind Kind = smError;
  QString Text;  // without the kind and place
  int Pos = 0;   // character offset (from 1) into the compiled text; 0: not tied to the script
  int Line = 0;  // from 1
  int Col = 0;   // from 1
  bool HasPosition() const { return Pos > 0; }
  // "Syntax Error: text [line: 3, column: 7]", "Error: text", "Runtime Error: ..." and so on.
  QString DisplayText() const;
};

// The place of a statement about to run, as the debugger hook receives it.
struct TScriptPosition {
  int Pos = 0;  // character offset from 1
  int Line = 0;
  int Col = 0;
};

class TScriptProgram;
using TScriptDebugHook = std::function<void(TScriptProgram& Prog, const TScriptPosition& Expr)>;

enum : unsigned { coOptimize = 1 };

class TScriptProgram {
 public:
  ~TScriptProgram();
  TScriptProgram(const TScriptProgram&) = delete;
  TScriptProgram& operator=(const TScriptProgram&) = delete;

  const QList<TScriptMessage>& Msgs() const { return FMsgs; }
  bool HasErrors() const;  // any error or syntax error from the compile
  const QString& SourceText() const;

  // Runs the program to its end on this thread; never lets a script error escape. A time limit
  // above 0 (seconds) starts a watcher thread that requests a stop when it runs out.
  void Execute(int TimeOutSeconds = 0);
  // Requests a stop; safe from any thread, at any time. Stays set until the next Execute.
  void Stop() { FStop.store(true); }
  bool IsRunning() const { return FRunning.load(); }
  bool IsStopRequested() const { return FStop.load(); }
  const QString& ResultText() const { return FResult; }

  // With a hook set, the next executions call it before every statement.
  void SetDebugger(TScriptDebugHook Hook) { FDebugger = std::move(Hook); }

 private:
  friend class TScriptEngine;
  TScriptProgram();
  void AddMsg(TScriptMsgKind kind, const QString& text, int pos);

  std::unique_ptr<dzs::ProgramData> FData;
  QList<TScriptMessage> FMsgs;
  bool FCompileErrors = false;
  QString FResult;
  std::atomic<bool> FStop{false};
  std::atomic<bool> FRunning{false};
  TScriptDebugHook FDebugger;
};

class TScriptEngine {
 public:
  TScriptEngine();
  ~TScriptEngine();
  // Always returns a program; its messages say whether it compiled.
  std::unique_ptr<TScriptProgram> Compile(const QString& Source, unsigned Options = 0);
};
