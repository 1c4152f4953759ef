/*
 * Hosts the scripts: it owns the compiled program, compiles and runs the current source, and gives
 * scripts the main data sheet and the host itself through the units UnitData and UnitExtras. The
 * constructor registers the host globally, installs the libraries and units on VXCompiler, and
 * marks the source for compiling. SetSource, SetOptimize and Reset set FNeedsCompile, and Run
 * compiles only when needed before it executes with FTimeOut. A traced run passes each step
 * through SimpleDebuggerDebug to FOnDebugStep, with FInDebugStep set meanwhile. The cell, column
 * and row handlers check their indices and throw EDataSheetError, which UnitData declares to
 * scripts under that name.
 */
#include "scripts/VXDataModule.h"

#include <QFileInfo>
#include <cmath>

#include "components/ZVDataSheet.h"
#include "datawindow/VXMain.h"
#include "platform/DateTimeUtil.h"
#include "platform/ScriptHostLibraries.h"
#include "platform/SysUtils.h"

// The one host instance. The constructor sets it, and the destructor clears it only while it still
// points at that host.
TVX_ScriptModule* VX_ScriptModule = nullptr;

namespace {

// The grid that scripts see as DSheet; null while no main window exists.
TZVDataSheet* DataSheet() { return VX_Main ? VX_Main->ZVDataSheet1 : nullptr; }

// Script Integers are 64 bits wide: checks compare the full value, so that a huge index never
// wraps into a valid one.
bool InRange(int64_t Value, int64_t Low, int64_t High) { return Value >= Low && Value <= High; }

}  // namespace

TVX_ScriptModule::TVX_ScriptModule(QObject* AOwner) : QObject(AOwner) {
  // Set before the units are installed, so the global already names this host during the rest of
  // construction.
  VX_ScriptModule = this;
  InstallScriptLibraries(VXCompiler);
  // The units bind their handlers to this object, so they are installed once for each host, on its
  // own compiler.
  InstallUnits();
  DataModuleCreate(this);
}

TVX_ScriptModule::~TVX_ScriptModule() {
  DataModuleDestroy(this);
  // Cleared only when it still names this host, so deleting an older host does not null a newer
  // one.
  if (VX_ScriptModule == this) VX_ScriptModule = nullptr;
}

void TVX_ScriptModule::DataModuleCreate(QObject*) { FNeedsCompile = true; }

// Dropping the program also drops its messages and result text; GetMsgs then returns null and
// GetResultText an empty string.
void TVX_ScriptModule::DataModuleDestroy(QObject*) { FProgram.reset(); }

// ---- run control ----

void TVX_ScriptModule::SetOnDebugStep(TDebugStepEvent Value) {
  // Tracing is on exactly when a step callback is set. Run reads FUseDebugger when it attaches the
  // debugger, so a change here takes effect at the next run.
  FOnDebugStep = std::move(Value);
  FUseDebugger = bool(FOnDebugStep);
}

void TVX_ScriptModule::SetOptimize(bool Value) {
  // An unchanged setting keeps the compiled program and avoids a recompile.
  if (Value == FOptimize) return;
  FOptimize = Value;
  FNeedsCompile = true;
}

void TVX_ScriptModule::SetSource(const TScriptSource& Value) {
  FSource = Value;
  FNeedsCompile = true;
}

// Each run-state query is false when there is no compiled program.
bool TVX_ScriptModule::IsRunning() const { return FProgram && FProgram->IsRunning(); }

bool TVX_ScriptModule::IsStopRequested() const { return FProgram && FProgram->IsStopRequested(); }

bool TVX_ScriptModule::IsTimedOut() const { return FProgram && FProgram->IsTimedOut(); }

// The list belongs to the program, so the pointer is valid only until the next Compile frees that
// program.
const QList<TScriptMessage>* TVX_ScriptModule::GetMsgs() const { return FProgram ? &FProgram->Msgs() : nullptr; }

QString TVX_ScriptModule::GetResultText() const { return FProgram ? FProgram->ResultText() : QString(); }

void TVX_ScriptModule::Compile() {
  // A paused traced run still executes this program: freeing it would pull the run's code away
  // under it.
  if (IsRunning()) return;
  // The options are rebuilt from FOptimize on every compile, so turning Optimize off takes effect.
  unsigned options = 0;
  if (FOptimize) options |= coOptimize;
  // The old program is freed before compiling. If compiling yields no program, FProgram stays null
  // and Run returns without running.
  FProgram.reset();
  FProgram = VXCompiler.Compile(FSource.Text, options);
  // Cleared even when no program came out; Run still recompiles next time because FProgram is
  // null.
  FNeedsCompile = false;
}

void TVX_ScriptModule::Run() {
  if (IsRunning()) {
    // A second run from inside a paused one: the engine refuses it and says so; the sheet's
    // state belongs to the outer run.
    FProgram->Execute(FTimeOut);
    return;
  }
  // Compiles on the first run and after any change of source or optimize setting; otherwise the
  // same program runs again.
  if (!FProgram || FNeedsCompile) Compile();
  if (!FProgram) return;
  // The debugger is attached on each run, so switching tracing on or off needs no recompile.
  if (FUseDebugger)
    FProgram->SetDebugger([this](TScriptProgram& Prog, const TScriptPosition& Expr) { SimpleDebuggerDebug(Prog, Expr); });
  else
    FProgram->SetDebugger(nullptr);
  TZVDataSheet* grid = DataSheet();
  // The grid is read-only while the script runs, and the tool bar callback, when set, shows the
  // running state.
  if (grid) grid->SetRead_Only(true);
  if (Links.UpdateToolbarStates) Links.UpdateToolbarStates();
  // The guard's destructor runs whether Execute returns or throws, so the grid is writable again
  // on both paths.
  struct TReadOnlyOff {
    ~TReadOnlyOff() {
      // The grid is always writable after a run, whatever it was before.
      if (TZVDataSheet* g = DataSheet()) g->SetRead_Only(false);
    }
  } readOnlyOff;
  // FTimeOut bounds the run; IsTimedOut reports afterwards whether that limit ended it.
  FProgram->Execute(FTimeOut);
}

void TVX_ScriptModule::Stop() {
  // Passes a stop request to the program; with no program it does nothing.
  if (FProgram) FProgram->Stop();
}

void TVX_ScriptModule::Reset() {
  // Reset keeps the compiled program but marks it for recompiling with an empty source named
  // Untitled, and turns tracing off.
  if (IsRunning()) Stop();
  SetSource(TScriptSource{QString(), QStringLiteral("Untitled")});
  SetOnDebugStep(nullptr);
  // Cleared here too, so InDebugStep reads false after a reset.
  FInDebugStep = false;
}

void TVX_ScriptModule::SimpleDebuggerDebug(TScriptProgram& Prog, const TScriptPosition& Expr) {
  // While set, InDebugStep reports the run as paused at a statement. The guard clears it when the
  // handler returns or throws.
  FInDebugStep = true;
  struct TStepEnd {
    bool& Flag;
    ~TStepEnd() { Flag = false; }
  } stepEnd{FInDebugStep};
  // The handler may clear or replace the step callback while it runs (Run from a paused trace,
  // closing the editor): call a copy, so that the running one is not destroyed under itself.
  const TDebugStepEvent handler = FOnDebugStep;
  // With no step callback set, a step only sets and clears the flag.
  if (handler) handler(Prog, Expr);
}

// ---- checks ----

void TVX_ScriptModule::CheckDataCell(const TSheetModel& Grid, int64_t Col, int64_t Row) {
  // Index 0 in either direction is refused, as is anything past the last index. In a grid of 5
  // columns and 10 rows, (4, 9) passes, while (0, 3) or (5, 3) throws.
  if (!InRange(Col, 1, Grid.ColCount() - 1) || !InRange(Row, 1, Grid.RowCount() - 1))
    throw EDataSheetError(
        QStringLiteral("Referenced data cell (%1, %2) is out of bounds in the current datasheet.").arg(Col).arg(Row));
}

void TVX_ScriptModule::CheckColIndex(const TSheetModel& Grid, int64_t ColIndex) {
  if (!InRange(ColIndex, 1, Grid.ColCount() - 1))
    throw EDataSheetError(
        QStringLiteral("Referenced column index (%1) is out of bounds in the current datasheet.").arg(ColIndex));
}

void TVX_ScriptModule::CheckRowIndex(const TSheetModel& Grid, int64_t RowIndex) {
  if (!InRange(RowIndex, 1, Grid.RowCount() - 1))
    throw EDataSheetError(
        QStringLiteral("Referenced row index (%1) is out of bounds in the current datasheet.").arg(RowIndex));
}

void TVX_ScriptModule::CheckNumber(int Col, int Row, double Value) {
  // NaN and the infinities are refused before they reach the grid, and the message shows the value
  // as FloatToStr prints it.
  if (!std::isfinite(Value))
    throw EDataSheetError(QStringLiteral("Cannot store %1 in data cell (%2, %3): not a finite number.")
                              .arg(FloatToStr(Value))
                              .arg(Col)
                              .arg(Row));
}

void TVX_ScriptModule::CheckDateTime(int Col, int Row, double Value) {
  // InDateTimeRange decides; the message gives the range to the script user.
  if (!InDateTimeRange(Value))
    throw EDataSheetError(QStringLiteral("Cannot store %1 in data cell (%2, %3): a date/time lies from "
                                         "1 January 0001 to 31 December 9999.")
                              .arg(FloatToStr(Value))
                              .arg(Col)
                              .arg(Row));
}

// ---- TDataSheet ----

namespace {

// The grid behind Self and the checked data cell named by the arguments Col and Row.
struct TCellArgs {
  TZVDataSheet& g;
  int col;
  int row;
};

// Both indices are checked as 64-bit values before the int casts, so the casts cannot truncate a
// valid-looking index out of a huge one.
TCellArgs DataCellArgs(TVX_ScriptModule& Module, TScriptCall& Info) {
  TZVDataSheet& g = Info.Host<TZVDataSheet>();
  const int64_t col = Info.ArgInteger(QStringLiteral("Col"));
  const int64_t row = Info.ArgInteger(QStringLiteral("Row"));
  Module.CheckDataCell(g.Model(), col, row);
  return TCellArgs{g, int(col), int(row)};
}

}  // namespace


TScriptValue TVX_ScriptModule::UnitDataClassesDataSheetMethodsGetCellEval(TScriptCall& Info) {
  auto [g, col, row] = DataCellArgs(*this, Info);
  return TScriptValue(g.Cells(col, row));
}

TScriptValue TVX_ScriptModule::UnitDataClassesDataSheetMethodsSetCellEval(TScriptCall& Info) {
  auto [g, col, row] = DataCellArgs(*this, Info);
  g.SetCell(col, row, Info.ArgString(QStringLiteral("CellStr")));
  return TScriptValue();
}

TScriptValue TVX_ScriptModule::UnitDataClassesDataSheetMethodsGetValueEval(TScriptCall& Info) {
  auto [g, col, row] = DataCellArgs(*this, Info);
  double v = 0;
  // A number reads as a Float and a date/time as a DateTime. A time reads as a Float; any other
  // kind reads as the cell's text.
  switch (g.GetCellKind(col, row)) {
    case ckNumber:
      g.GetNumber(col, row, v);
      return TScriptValue(v);
    case ckDateTime:
      g.GetDateTime(col, row, v);
      return TScriptValue::DateTime(v);
    case ckTime:
      // A time of day reads as its fraction of a day, a plain Float.
      g.GetTime(col, row, v);
      return TScriptValue(v);
    default:
      return TScriptValue(g.Cells(col, row));
  }
}

TScriptValue TVX_ScriptModule::UnitDataClassesDataSheetMethodsSetValueEval(TScriptCall& Info) {
  auto [g, col, row] = DataCellArgs(*this, Info);
  const TScriptValue value = Info.Arg(QStringLiteral("Value"));
  switch (value.Kind()) {
    // Integers and Floats are both stored as numbers through their Float value, after the finite
    // check.
    case svInteger:
    case svFloat:
      CheckNumber(col, row, value.Float());
      g.PutNumber(col, row, value.Float());
      break;
    case svDateTime:
      CheckDateTime(col, row, value.Float());
      g.PutDateTime(col, row, value.Float());
      break;
    // Strings and every other kind are stored as the text the script engine gives that value.
    default:
      g.SetCell(col, row, Info.Text(value));
      break;
  }
  return TScriptValue();
}

TScriptValue TVX_ScriptModule::UnitDataClassesDataSheetMethodsGetNumberEval(TScriptCall& Info) {
  auto [g, col, row] = DataCellArgs(*this, Info);
  double v = 0;
  // GetNumber reports whether the cell holds a number; any other cell throws rather than returning
  // 0.
  if (!g.GetNumber(col, row, v))
    throw EDataSheetError(QStringLiteral("Referenced data cell (%1, %2) does not contain a number.").arg(col).arg(row));
  return TScriptValue(v);
}

TScriptValue TVX_ScriptModule::UnitDataClassesDataSheetMethodsPutNumberEval(TScriptCall& Info) {
  auto [g, col, row] = DataCellArgs(*this, Info);
  const double v = Info.ArgFloat(QStringLiteral("ANumber"));
  CheckNumber(col, row, v);
  g.PutNumber(col, row, v);
  return TScriptValue();
}

TScriptValue TVX_ScriptModule::UnitDataClassesDataSheetMethodsGetDateTimeEval(TScriptCall& Info) {
  auto [g, col, row] = DataCellArgs(*this, Info);
  double v = 0;
  // A pure time of day also counts; it comes back as a DateTime whose whole part is that of the
  // stored value.
  if (!g.GetDateTime(col, row, v) && !g.GetTime(col, row, v))
    throw EDataSheetError(
        QStringLiteral("Referenced data cell (%1, %2) does not contain a date/time.").arg(col).arg(row));
  return TScriptValue::DateTime(v);
}

TScriptValue TVX_ScriptModule::UnitDataClassesDataSheetMethodsPutDateTimeEval(TScriptCall& Info) {
  auto [g, col, row] = DataCellArgs(*this, Info);
  const double v = Info.ArgFloat(QStringLiteral("ADateTime"));
  CheckDateTime(col, row, v);
  // A value whose whole part is 0 carries no date and is stored as a time of day. For example,
  // 0.75 goes in as a time and 1.75 as a date/time.
  if (std::trunc(v) != 0)
    g.PutDateTime(col, row, v);
  else
    g.PutTime(col, row, v);
  return TScriptValue();
}


namespace {

// Scans row 0 of every column, column 0 included, ignoring case. The first match wins, and -1
// means no match.
int VarIndex(const TSheetModel& Grid, const QString& VarName) {
  for (int c = 0; c < Grid.ColCount(); ++c)
    if (Grid.Cells(c, 0).compare(VarName, Qt::CaseInsensitive) == 0) return c;
  return -1;
}

}  // namespace

TScriptValue TVX_ScriptModule::UnitDataClassesDataSheetMethodsGetVarIndexEval(TScriptCall& Info) {
  TZVDataSheet& g = Info.Host<TZVDataSheet>();
  // May return 0 or -1; the script must test the result itself.
  return TScriptValue(VarIndex(g.Model(), Info.ArgString(QStringLiteral("VarName"))));
}

TScriptValue TVX_ScriptModule::UnitDataClassesDataSheetMethodsCheckVarIndexEval(TScriptCall& Info) {
  TZVDataSheet& g = Info.Host<TZVDataSheet>();
  const QString name = Info.ArgString(QStringLiteral("VarName"));
  const int index = VarIndex(g.Model(), name);
  // Index 0 is refused like a miss, so a name found only in column 0 throws.
  if (index < 1)
    throw EDataSheetError(QStringLiteral("Variable named \"%1\" not found in current datasheet.").arg(name));
  return TScriptValue(index);
}

TScriptValue TVX_ScriptModule::UnitDataClassesDataSheetMethodsGetColNameEval(TScriptCall& Info) {
  TZVDataSheet& g = Info.Host<TZVDataSheet>();
  const int64_t c = Info.ArgInteger(QStringLiteral("ColIndex"));
  // Checked before the cast, with the same 1 to ColCount - 1 range as data cells.
  CheckColIndex(g.Model(), c);
  return TScriptValue(g.GetColName(int(c)));
}

TScriptValue TVX_ScriptModule::UnitDataClassesDataSheetMethodsSetColNameEval(TScriptCall& Info) {
  TZVDataSheet& g = Info.Host<TZVDataSheet>();
  const int64_t c = Info.ArgInteger(QStringLiteral("ColIndex"));
  CheckColIndex(g.Model(), c);
  g.SetColName(int(c), Info.ArgString(QStringLiteral("NewName")));
  return TScriptValue();
}

TScriptValue TVX_ScriptModule::UnitDataClassesDataSheetMethodsGetMaxColEval(TScriptCall& Info) {
  // The grid's last column index, the highest one the checks accept; a grid of one column gives 0.
  return TScriptValue(Info.Host<TZVDataSheet>().ColCount() - 1);
}

TScriptValue TVX_ScriptModule::UnitDataClassesDataSheetMethodsGetMaxRowEval(TScriptCall& Info) {
  return TScriptValue(Info.Host<TZVDataSheet>().RowCount() - 1);
}

TScriptValue TVX_ScriptModule::UnitDataClassesDataSheetMethodsGetFocusColEval(TScriptCall& Info) {
  return TScriptValue(Info.Host<TZVDataSheet>().Col());
}

TScriptValue TVX_ScriptModule::UnitDataClassesDataSheetMethodsSetFocusColEval(TScriptCall& Info) {
  TZVDataSheet& g = Info.Host<TZVDataSheet>();
  const int64_t c = Info.ArgInteger(QStringLiteral("Col"));
  // Focus may move onto fixed columns but not past the last one. The message pairs the refused
  // column with the current row.
  if (!InRange(c, g.FixedCols(), g.ColCount() - 1))
    throw EDataSheetError(QStringLiteral("Cannot move focus to cell (%1, %2).").arg(c).arg(g.Row()));
  g.SetCol(int(c));
  return TScriptValue();
}

TScriptValue TVX_ScriptModule::UnitDataClassesDataSheetMethodsGetFocusRowEval(TScriptCall& Info) {
  return TScriptValue(Info.Host<TZVDataSheet>().Row());
}

TScriptValue TVX_ScriptModule::UnitDataClassesDataSheetMethodsSetFocusRowEval(TScriptCall& Info) {
  TZVDataSheet& g = Info.Host<TZVDataSheet>();
  const int64_t r = Info.ArgInteger(QStringLiteral("Row"));
  if (!InRange(r, g.FixedRows(), g.RowCount() - 1))
    throw EDataSheetError(QStringLiteral("Cannot move focus to cell (%1, %2).").arg(g.Col()).arg(r));
  g.SetRow(int(r));
  return TScriptValue();
}

TScriptValue TVX_ScriptModule::UnitDataClassesDataSheetMethodsGetSelectionEval(TScriptCall& Info) {
  // Right and Bottom pass unchanged; only a 0 in Left or Top is raised to 1.
  const TGridRect s = Info.Host<TZVDataSheet>().Selection();
  // A whole-row or whole-column selection reads as its data part.
  return TScriptValue::Record({TScriptValue(s.Left == 0 ? 1 : s.Left), TScriptValue(s.Top == 0 ? 1 : s.Top),
                               TScriptValue(s.Right), TScriptValue(s.Bottom)});
}

TScriptValue TVX_ScriptModule::UnitDataClassesDataSheetMethodsSetSelectionEval(TScriptCall& Info) {
  TZVDataSheet& g = Info.Host<TZVDataSheet>();
  const TScriptValue r = Info.Arg(QStringLiteral("ASelection"));
  int64_t f[4];
  // Item 0 to 3 are read in record order: Left, Top, Right, Bottom.
  for (int i = 0; i < 4; ++i) f[i] = r.Item(i).Integer();
  // Corners beyond the int range lie outside every sheet; the grid ignores such a rectangle.
  for (int64_t v : f)
    if (!InRange(v, INT32_MIN, INT32_MAX)) return TScriptValue();
  // Only the int range is checked here; the grid itself handles corners outside the sheet.
  g.SetSelection(TGridRect{int(f[0]), int(f[1]), int(f[2]), int(f[3])});
  return TScriptValue();
}

TScriptValue TVX_ScriptModule::UnitDataClassesDataSheetMethodsGetSelStatusEval(TScriptCall& Info) {
  // Returned as a plain Integer, like the ssCells, ssRows, ssColumns and ssAllColumns constants
  // UnitData publishes.
  return TScriptValue(int(Info.Host<TZVDataSheet>().SelStatus()));
}

TScriptValue TVX_ScriptModule::UnitDataClassesDataSheetMethodsAddRowEval(TScriptCall& Info) {
  TZVDataSheet& g = Info.Host<TZVDataSheet>();
  g.AddRows(1);
  // The new row is the last one, so its index is RowCount - 1 after adding.
  return TScriptValue(g.RowCount() - 1);
}

TScriptValue TVX_ScriptModule::UnitDataClassesDataSheetMethodsAddColumnEval(TScriptCall& Info) {
  TZVDataSheet& g = Info.Host<TZVDataSheet>();
  const QString name = Info.ArgString(QStringLiteral("ColName"));
  // The column is added before naming, so the name goes to the new last index, which is also
  // returned.
  g.AddCols(1);
  g.SetColName(g.ColCount() - 1, name);
  return TScriptValue(g.ColCount() - 1);
}

TScriptValue TVX_ScriptModule::UnitDataClassesDataSheetMethodsIsColTaggedEval(TScriptCall& Info) {
  TZVDataSheet& g = Info.Host<TZVDataSheet>();
  const int64_t c = Info.ArgInteger(QStringLiteral("ColIndex"));
  CheckColIndex(g.Model(), c);
  return TScriptValue(g.IsColTagged(int(c)));
}

TScriptValue TVX_ScriptModule::UnitDataClassesDataSheetMethodsIsRowTaggedEval(TScriptCall& Info) {
  TZVDataSheet& g = Info.Host<TZVDataSheet>();
  const int64_t r = Info.ArgInteger(QStringLiteral("RowIndex"));
  CheckRowIndex(g.Model(), r);
  return TScriptValue(g.IsRowTagged(int(r)));
}

TScriptValue TVX_ScriptModule::UnitDataClassesDataSheetMethodsGetDataSheetNameEval(TScriptCall& Info) {
  Info.Host<TZVDataSheet>();
  // The name is the main window's file name without its directory, or empty when there is no main
  // window.
  return TScriptValue(VX_Main ? QFileInfo(VX_Main->FileName()).fileName() : QString());
}

TScriptValue TVX_ScriptModule::UnitDataClassesDataSheetMethodsTagRowEval(TScriptCall& Info) {
  TZVDataSheet& g = Info.Host<TZVDataSheet>();
  const int64_t r = Info.ArgInteger(QStringLiteral("RowIndex"));
  CheckRowIndex(g.Model(), r);
  // Tags or untags a range of just one row, as DoTag says.
  g.TagRows(int(r), int(r), Info.ArgBoolean(QStringLiteral("DoTag")));
  return TScriptValue();
}

TScriptValue TVX_ScriptModule::UnitDataClassesDataSheetMethodsTagColumnEval(TScriptCall& Info) {
  TZVDataSheet& g = Info.Host<TZVDataSheet>();
  const int64_t c = Info.ArgInteger(QStringLiteral("ColIndex"));
  CheckColIndex(g.Model(), c);
  // Tags or untags a range of just one column.
  g.TagCols(int(c), int(c), Info.ArgBoolean(QStringLiteral("DoTag")));
  return TScriptValue();
}

// ---- TScript and UnitExtras ----

TScriptValue TVX_ScriptModule::UnitDataClassesTScriptMethodsHaltEval(TScriptCall& Info) {
  // Halt only requests a stop, so the run ends as a user stop would and ScriptRunHasProblems
  // ignores its messages unless it timed out.
  Info.Host<TVX_ScriptModule>().Stop();
  return TScriptValue();
}

TScriptValue TVX_ScriptModule::UnitDataClassesTScriptMethodsGetRunningFromEditorEval(TScriptCall& Info) {
  return TScriptValue(Info.Host<TVX_ScriptModule>().RunningFromEditor());
}

TScriptValue TVX_ScriptModule::UnitDataClassesTScriptMethodsGetScriptNameEval(TScriptCall& Info) {
  // The name SetSource last received: the file name for a file run, Untitled after Reset.
  return TScriptValue(Info.Host<TVX_ScriptModule>().Source().Name);
}

TScriptValue TVX_ScriptModule::UnitExtrasFunctionsVarToStrEval(TScriptCall& Info) {
  // Converts any value to the text the engine gives it, the same conversion SetValue uses for
  // values that are not numbers.
  return TScriptValue(Info.Text(Info.Arg(QStringLiteral("AVariant"))));
}

// Null when no main window exists when the instance is made.
void* TVX_ScriptModule::UnitDataVariablesDSheetInstantiate() { return DataSheet(); }

// Script is the host itself, so the TScript handlers reach this object through Info.Host.
void* TVX_ScriptModule::UnitDataVariablesScriptInstantiate() { return this; }

// ---- units ----

void TVX_ScriptModule::InstallUnits() {
  using THandler = TScriptValue (TVX_ScriptModule::*)(TScriptCall&);
  // bind turns a member handler into a callable holding this, so the handlers work only while this
  // host exists.
  auto bind = [this](THandler Fn) { return [this, Fn](TScriptCall& Info) { return (this->*Fn)(Info); }; };

  TScriptUnit data(QStringLiteral("UnitData"));
  // The grid's selection-status values, published as Integer constants.
  data.AddConstant(QStringLiteral("ssCells"), int(ssCells));
  data.AddConstant(QStringLiteral("ssRows"), int(ssRows));
  data.AddConstant(QStringLiteral("ssColumns"), int(ssColumns));
  data.AddConstant(QStringLiteral("ssAllColumns"), int(ssAllColumns));
  // TSheetRect is the record GetSelection builds and SetSelection reads, with fields in the order
  // Left, Top, Right, Bottom.
  data.AddDeclarations(QStringLiteral("type TSheetRect = record Left, Top, Right, Bottom: Integer; end;"));
  // Declares EDataSheetError to scripts under the same name as the exception the handlers throw.
  data.AddExceptionClass(QStringLiteral("EDataSheetError"));

  using M = TVX_ScriptModule;
  // Each declaration is paired with its handler. The properties below read and write through these
  // methods, and those with no write part are read-only.
  data.AddClass(QStringLiteral("TDataSheet"))
      .Method("function GetCell(Col, Row: Integer): String", bind(&M::UnitDataClassesDataSheetMethodsGetCellEval))
      .Method("procedure SetCell(Col, Row: Integer; CellStr: String)",
              bind(&M::UnitDataClassesDataSheetMethodsSetCellEval))
      .Method("function GetValue(Col, Row: Integer): Variant", bind(&M::UnitDataClassesDataSheetMethodsGetValueEval))
      .Method("procedure SetValue(Col, Row: Integer; Value: Variant)",
              bind(&M::UnitDataClassesDataSheetMethodsSetValueEval))
      .Method("function GetNumber(Col, Row: Integer): Float", bind(&M::UnitDataClassesDataSheetMethodsGetNumberEval))
      .Method("procedure PutNumber(Col, Row: Integer; ANumber: Float)",
              bind(&M::UnitDataClassesDataSheetMethodsPutNumberEval))
      .Method("function GetDateTime(Col, Row: Integer): DateTime",
              bind(&M::UnitDataClassesDataSheetMethodsGetDateTimeEval))
      .Method("procedure PutDateTime(Col, Row: Integer; ADateTime: DateTime)",
              bind(&M::UnitDataClassesDataSheetMethodsPutDateTimeEval))
      .Method("function GetVarIndex(VarName: String): Integer",
              bind(&M::UnitDataClassesDataSheetMethodsGetVarIndexEval))
      .Method("function CheckVarIndex(VarName: String): Integer",
              bind(&M::UnitDataClassesDataSheetMethodsCheckVarIndexEval))
      .Method("function GetColName(ColIndex: Integer): String", bind(&M::UnitDataClassesDataSheetMethodsGetColNameEval))
      .Method("procedure SetColName(ColIndex: Integer; NewName: String)",
              bind(&M::UnitDataClassesDataSheetMethodsSetColNameEval))
      .Method("function GetMaxCol: Integer", bind(&M::UnitDataClassesDataSheetMethodsGetMaxColEval))
      .Method("function GetMaxRow: Integer", bind(&M::UnitDataClassesDataSheetMethodsGetMaxRowEval))
      .Method("function GetFocusCol: Integer", bind(&M::UnitDataClassesDataSheetMethodsGetFocusColEval))
      .Method("procedure SetFocusCol(Col: Integer)", bind(&M::UnitDataClassesDataSheetMethodsSetFocusColEval))
      .Method("function GetFocusRow: Integer", bind(&M::UnitDataClassesDataSheetMethodsGetFocusRowEval))
      .Method("procedure SetFocusRow(Row: Integer)", bind(&M::UnitDataClassesDataSheetMethodsSetFocusRowEval))
      .Method("function GetSelection: TSheetRect", bind(&M::UnitDataClassesDataSheetMethodsGetSelectionEval))
      .Method("procedure SetSelection(ASelection: TSheetRect)",
              bind(&M::UnitDataClassesDataSheetMethodsSetSelectionEval))
      .Method("function GetSelStatus: Integer", bind(&M::UnitDataClassesDataSheetMethodsGetSelStatusEval))
      .Method("function AddRow: Integer", bind(&M::UnitDataClassesDataSheetMethodsAddRowEval))
      .Method("function AddColumn(ColName: String): Integer", bind(&M::UnitDataClassesDataSheetMethodsAddColumnEval))
      .Method("function IsColTagged(ColIndex: Integer): Boolean",
              bind(&M::UnitDataClassesDataSheetMethodsIsColTaggedEval))
      .Method("function IsRowTagged(RowIndex: Integer): Boolean",
              bind(&M::UnitDataClassesDataSheetMethodsIsRowTaggedEval))
      .Method("function GetDataSheetName: String", bind(&M::UnitDataClassesDataSheetMethodsGetDataSheetNameEval))
      .Method("procedure TagRow(RowIndex: Integer; DoTag: Boolean)", bind(&M::UnitDataClassesDataSheetMethodsTagRowEval))
      .Method("procedure TagColumn(ColIndex: Integer; DoTag: Boolean)",
              bind(&M::UnitDataClassesDataSheetMethodsTagColumnEval))
      .Property("property MaxCol: Integer read GetMaxCol")
      .Property("property MaxRow: Integer read GetMaxRow")
      .Property("property FocusCol: Integer read GetFocusCol write SetFocusCol")
      .Property("property FocusRow: Integer read GetFocusRow write SetFocusRow")
      .Property("property Selection: TSheetRect read GetSelection write SetSelection")
      .Property("property SelStatus: Integer read GetSelStatus")
      .Property("property Name: String read GetDataSheetName");

  // TScript exposes the host to scripts: Halt, the editor flag and the source name.
  data.AddClass(QStringLiteral("TScript"))
      .Method("procedure Halt", bind(&M::UnitDataClassesTScriptMethodsHaltEval))
      .Method("function GetRunningFromEditor: Boolean", bind(&M::UnitDataClassesTScriptMethodsGetRunningFromEditorEval))
      .Method("function GetScriptName: String", bind(&M::UnitDataClassesTScriptMethodsGetScriptNameEval))
      .Property("property RunningFromEditor: Boolean read GetRunningFromEditor")
      .Property("property Name: String read GetScriptName");

  // The instance callbacks look up the grid and the host when called, not when the unit is built.
  data.AddInstance(QStringLiteral("DSheet"), QStringLiteral("TDataSheet"),
                   [this] { return UnitDataVariablesDSheetInstantiate(); });
  data.AddInstance(QStringLiteral("Script"), QStringLiteral("TScript"),
                   [this] { return UnitDataVariablesScriptInstantiate(); });
  VXCompiler.AddUnit(data);

  TScriptUnit extras(QStringLiteral("UnitExtras"));
  // UnitExtras holds the one free function, declared apart from UnitData's classes.
  extras.AddFunction(QStringLiteral("function VarToStr(AVariant: Variant): String"),
                     bind(&M::UnitExtrasFunctionsVarToStrEval));
  VXCompiler.AddUnit(extras);
}
