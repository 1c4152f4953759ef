#pragma once
// The script host: owns the script engine, the compiled program and the two units through which
// scripts reach the program (UnitData: the data sheet as DSheet and the running script as Script;
// UnitExtras: VarToStr). The script editor and its run-file entry drive it:
//
//   VX_ScriptModule->SetSource({text, "Rocks.vxr"});
//   VX_ScriptModule->SetRunningFromEditor(true);
//   VX_ScriptModule->SetOnDebugStep(stepHandler);   // empty for an untraced run
//   VX_ScriptModule->Run();                         // returns when the run has ended
//   if (!VX_ScriptModule->IsStopRequested()) ... VX_ScriptModule->GetMsgs() ...
//   ... VX_ScriptModule->GetResultText() ...
//
// A run executes on the calling (user-interface) thread; the data sheet is read-only for the user
// meanwhile, while the script's own calls still change it.
#include <QList>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/script/ScriptEngine.h"
#include "platform/script/ScriptHost.h"

class TSheetModel;

// The script to compile: the whole text (lines joined by CR LF) and the file name without folder
// ("Untitled" for an unsaved script).
struct TScriptSource {
  QString Text;
  QString Name;
};

// Raised by the sheet's script methods for a rejected argument; scripts catch it by this name.
class EDataSheetError : public EScriptHostError {
 public:
  explicit EDataSheetError(const QString& Msg) : EScriptHostError(QStringLiteral("EDataSheetError"), Msg) {}
};

class TVX_ScriptModule : public QObject {
  Q_OBJECT

 public:
  // Called before each statement of a traced run; returns when the run may go on.
  using TDebugStepEvent = std::function<void(TScriptProgram& Prog, const TScriptPosition& Expr)>;

  explicit TVX_ScriptModule(QObject* AOwner = nullptr);
  ~TVX_ScriptModule() override;

  // Calls into the data window that it does not offer yet; unset, they are skipped.
  struct TLinks {
    std::function<void()> UpdateToolbarStates;  // the data window's tool-button refresh
  } Links;

  TScriptEngine VXCompiler;

  // The last compile's result; none before the first.
  const TScriptProgram* Program() const { return FProgram.get(); }
  int32_t TimeOut() const { return FTimeOut; }
  void SetTimeOut(int32_t Value) { FTimeOut = Value; }
  const TScriptSource& Source() const { return FSource; }
  // True exactly while a traced run is paused in the step callback.
  bool InDebugStep() const { return FInDebugStep; }
  // Told by whoever starts a run; scripts read it as Script.RunningFromEditor.
  bool RunningFromEditor() const { return FRunningFromEditor; }
  void SetRunningFromEditor(bool Value) { FRunningFromEditor = Value; }

  void DataModuleCreate(QObject* Sender);
  void DataModuleDestroy(QObject* Sender);

  void SetOnDebugStep(TDebugStepEvent Value);
  void SetOptimize(bool Value);
  void SetSource(const TScriptSource& Value);
  bool IsRunning() const;
  bool IsStopRequested() const;
  // The last run was stopped by the time limit; its messages say so.
  bool IsTimedOut() const;
  // The messages of the last compile or run; nullptr before the first compile.
  const QList<TScriptMessage>* GetMsgs() const;
  QString GetResultText() const;
  void Compile();
  void Run();
  void Stop();
  void Reset();
  void SimpleDebuggerDebug(TScriptProgram& Prog, const TScriptPosition& Expr);

  // The checks of the sheet's script methods; each throws EDataSheetError.
  void CheckDataCell(const TSheetModel& Grid, int64_t Col, int64_t Row);
  void CheckColIndex(const TSheetModel& Grid, int64_t ColIndex);
  void CheckRowIndex(const TSheetModel& Grid, int64_t RowIndex);
  // Values the grid would refuse, so that a write is never dropped in silence.
  void CheckNumber(int Col, int Row, double Value);
  void CheckDateTime(int Col, int Row, double Value);

  // Script-visible members (UnitData: TDataSheet, TScript; UnitExtras).
  TScriptValue UnitDataClassesDataSheetMethodsGetCellEval(TScriptCall& Info);
  TScriptValue UnitDataClassesDataSheetMethodsSetCellEval(TScriptCall& Info);
  TScriptValue UnitDataClassesDataSheetMethodsGetValueEval(TScriptCall& Info);
  TScriptValue UnitDataClassesDataSheetMethodsSetValueEval(TScriptCall& Info);
  TScriptValue UnitDataClassesDataSheetMethodsGetNumberEval(TScriptCall& Info);
  TScriptValue UnitDataClassesDataSheetMethodsPutNumberEval(TScriptCall& Info);
  TScriptValue UnitDataClassesDataSheetMethodsGetDateTimeEval(TScriptCall& Info);
  TScriptValue UnitDataClassesDataSheetMethodsPutDateTimeEval(TScriptCall& Info);
  TScriptValue UnitDataClassesDataSheetMethodsGetVarIndexEval(TScriptCall& Info);
  TScriptValue UnitDataClassesDataSheetMethodsCheckVarIndexEval(TScriptCall& Info);
  TScriptValue UnitDataClassesDataSheetMethodsGetColNameEval(TScriptCall& Info);
  TScriptValue UnitDataClassesDataSheetMethodsSetColNameEval(TScriptCall& Info);
  TScriptValue UnitDataClassesDataSheetMethodsGetMaxColEval(TScriptCall& Info);
  TScriptValue UnitDataClassesDataSheetMethodsGetMaxRowEval(TScriptCall& Info);
  TScriptValue UnitDataClassesDataSheetMethodsGetFocusColEval(TScriptCall& Info);
  TScriptValue UnitDataClassesDataSheetMethodsSetFocusColEval(TScriptCall& Info);
  TScriptValue UnitDataClassesDataSheetMethodsGetFocusRowEval(TScriptCall& Info);
  TScriptValue UnitDataClassesDataSheetMethodsSetFocusRowEval(TScriptCall& Info);
  TScriptValue UnitDataClassesDataSheetMethodsGetSelectionEval(TScriptCall& Info);
  TScriptValue UnitDataClassesDataSheetMethodsSetSelectionEval(TScriptCall& Info);
  TScriptValue UnitDataClassesDataSheetMethodsGetSelStatusEval(TScriptCall& Info);
  TScriptValue UnitDataClassesDataSheetMethodsAddRowEval(TScriptCall& Info);
  TScriptValue UnitDataClassesDataSheetMethodsAddColumnEval(TScriptCall& Info);
  TScriptValue UnitDataClassesDataSheetMethodsIsColTaggedEval(TScriptCall& Info);
  TScriptValue UnitDataClassesDataSheetMethodsIsRowTaggedEval(TScriptCall& Info);
  TScriptValue UnitDataClassesDataSheetMethodsGetDataSheetNameEval(TScriptCall& Info);
  TScriptValue UnitDataClassesDataSheetMethodsTagRowEval(TScriptCall& Info);
  TScriptValue UnitDataClassesDataSheetMethodsTagColumnEval(TScriptCall& Info);
  TScriptValue UnitDataClassesTScriptMethodsHaltEval(TScriptCall& Info);
  TScriptValue UnitDataClassesTScriptMethodsGetRunningFromEditorEval(TScriptCall& Info);
  TScriptValue UnitDataClassesTScriptMethodsGetScriptNameEval(TScriptCall& Info);
  TScriptValue UnitExtrasFunctionsVarToStrEval(TScriptCall& Info);
  void* UnitDataVariablesDSheetInstantiate();
  void* UnitDataVariablesScriptInstantiate();

 private:
  friend struct TScriptModuleProbe;  // tests that read when a compile is due

  std::unique_ptr<TScriptProgram> FProgram;
  int32_t FTimeOut = 10;  // run time limit in seconds; 0 or less: none
  TScriptSource FSource{QString(), QStringLiteral("Untitled")};
  bool FOptimize = false;
  bool FUseDebugger = false;  // FOnDebugStep is set
  bool FInDebugStep = false;
  bool FNeedsCompile = true;
  bool FRunningFromEditor = false;
  TDebugStepEvent FOnDebugStep;

  void InstallUnits();
};

extern TVX_ScriptModule* VX_ScriptModule;
