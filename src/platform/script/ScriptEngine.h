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
//
// Host units (ScriptHost.h) add declarations bound to C++; TScriptTextRules lets the program put
// its own number and date texts in place of the engine's plain ones.
#include <QList>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace dzs {
class ProgramData;
class Compiler;
}
class TScriptUnit;

// How numbers and date-times become text and back wherever a script converts them (Print,
// FloatToStr, DateToStr, Variant conversions, Format). An empty member keeps the engine's own
// rule: general notation with "." and 15 significant digits, dates as yyyy-mm-dd hh:mm:ss,
// numbers read with ".".
struct TScriptTextRules {
  std::function<QString(double Value)> FloatToStr;
  std::function<QString(double Value)> DateTimeToStr;
  std::function<QString(double Value)> DateToStr;
  std::function<QString(double Value)> TimeToStr;
  std::function<bool(const QString& Text, double& Value)> StrToFloat;
  std::function<bool(const QString& Text, double& Value)> StrToDateTime;
  // Format's %f %e %g %n: Kind is 'f', 'e', 'g' or 'n'; Precision as written, -1 when absent.
  std::function<QString(double Value, char Kind, int Precision)> FormatFloat;
};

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
  // above 0 (seconds) starts a watcher thread that requests a stop when it runs out; the limit
  // does not count while the debugger hook runs or a host function waits for the user
  // (TScriptUserWait).
  void Execute(int TimeOutSeconds = 0);
  // Requests a stop; safe from any thread, at any time. Stays set until the next Execute.
  void Stop() { FStop.store(true); }
  bool IsRunning() const { return FRunning.load(); }
  bool IsStopRequested() const { return FStop.load(); }
  // The last execution was stopped by its time limit (its messages say so); false when a stop
  // request came first.
  bool IsTimedOut() const { return FTimedOut.load(); }
  // The time limit of the last execution in seconds; 0 or less: none.
  int TimeLimit() const { return FTimeLimit; }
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
  std::atomic<bool> FTimedOut{false};
  int FTimeLimit = 0;
  TScriptDebugHook FDebugger;
};

class TScriptEngine {
 public:
  TScriptEngine();
  ~TScriptEngine();
  // Always returns a program; its messages say whether it compiled.
  std::unique_ptr<TScriptProgram> Compile(const QString& Source, unsigned Options = 0);

  // Units are compiled after the built-in one and before the script, in the order added. Every
  // script sees their declarations (a later unit's names hide an earlier one's) and may name
  // them in "uses". The engine keeps a copy; adding a unit of a name already added replaces it.
  void AddUnit(const TScriptUnit& Unit);
  void SetTextRules(const TScriptTextRules& Rules) { FRules = Rules; }
  const TScriptTextRules& TextRules() const { return FRules; }
  // Bytes the data of one run may take (strings, arrays, records, objects); beyond it the run
  // stops with "Out of memory". 0 means DefaultMaxDataSize.
  void SetMaxDataSize(int64_t Bytes) { FMaxDataSize = Bytes; }
  static constexpr int64_t DefaultMaxDataSize = int64_t(1) << 30;

 private:
  struct UnitImage;  // what a unit gives every compile
  std::vector<std::shared_ptr<const UnitImage>> FUnits;
  TScriptTextRules FRules;
  int64_t FMaxDataSize = 0;
};
