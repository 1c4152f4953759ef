#pragma once
// Binding the program to scripts: a unit of declarations whose routines and methods run C++
// functions, global objects bound to C++ objects, host exceptions, and the values that pass
// between script and C++.
//
//   TScriptUnit unit("UnitData");
//   unit.AddConstant("ssCells", 0);
//   unit.AddDeclarations("type TSheetRect = record Left, Top, Right, Bottom: Integer; end;");
//   unit.AddExceptionClass("EDataSheetError");
//   unit.AddClass("TDataSheet")
//       .Method("function GetCell(Col, Row: Integer): String", [](TScriptCall& Call) {
//         TSheet& grid = Call.Host<TSheet>();   // the object behind Self
//         const int col = int(Call.ArgInteger("Col")), row = int(Call.ArgInteger("Row"));
//         if (col < 1) throw EScriptHostError("EDataSheetError", "...");
//         return TScriptValue(grid.Cells(col, row));
//       })
//       .Property("property MaxCol: Integer read GetMaxCol");
//   unit.AddInstance("DSheet", "TDataSheet", [&grid] { return static_cast<void*>(&grid); });
//   engine.AddUnit(unit);
//
// Values and calls live on the thread that runs the script and only during the call.
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "platform/script/ScriptRuntime.h"

enum TScriptValueKind {
  svUnassigned, svNull, svInteger, svFloat, svBoolean, svDateTime, svString, svArray, svRecord, svObject
};

// A script value: what a Variant holds (Unassigned, Null, Integer, Float, Boolean, DateTime,
// String), or an array, a record or an object.
class TScriptValue {
 public:
  TScriptValue() = default;  // Unassigned
  template <class I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>, int> = 0>
  TScriptValue(I V) : FValue(dzs::Value::FromInt(int64_t(V))) {}
  TScriptValue(double V) : FValue(dzs::Value::FromFloat(V)) {}
  TScriptValue(bool V) : FValue(dzs::Value::FromBool(V)) {}
  TScriptValue(const QString& V) : FValue(dzs::Value::FromStr(V)) {}
  TScriptValue(const char* V) : FValue(dzs::Value::FromStr(QString::fromUtf8(V))) {}
  static TScriptValue Null() { return TScriptValue(dzs::Value::MakeNull()); }
  static TScriptValue DateTime(double V) { return TScriptValue(dzs::Value::FromDateTime(V)); }
  // A record with its fields in their declared order.
  static TScriptValue Record(const std::vector<TScriptValue>& Fields);
  // A dynamic array.
  static TScriptValue Array(const std::vector<TScriptValue>& Elements);
  static TScriptValue Array(const QStringList& Elements);

  TScriptValueKind Kind() const;
  bool IsNull() const { return FValue.k == dzs::VK::Null; }
  // Plain reads of a value of that kind (an Integer reads as a Float as well; other kinds give 0,
  // false or empty). Converting reads, with the script's rules and errors, are on TScriptCall.
  int64_t Integer() const;
  double Float() const;
  bool Boolean() const;
  QString String() const;
  // Fields of a record, elements of an array.
  int Count() const;
  TScriptValue Item(int Index) const;
  QStringList Strings() const;  // the String elements of an array

  explicit TScriptValue(dzs::Value V) : FValue(std::move(V)) {}
  const dzs::Value& Raw() const { return FValue; }

 private:
  dzs::Value FValue;
};

// Thrown by a host function: the script sees an exception of the class ClassName (declared by a
// unit and derived from Exception; Exception itself when empty or unknown) with the message,
// raised at the place of the call. Uncaught, it ends the run as "Runtime Error: Message [line..]".
class EScriptHostError : public std::runtime_error {
 public:
  EScriptHostError(const QString& ClassName, const QString& Message)
      : std::runtime_error(Message.toStdString()), FClassName(ClassName), FMessage(Message) {}
  const QString& ClassName() const { return FClassName; }
  const QString& Message() const { return FMessage; }

 private:
  QString FClassName;
  QString FMessage;
};

// One call of a host function: its arguments, Self's C++ object, and conversions by the
// script's rules. Any other std::exception a host function throws becomes an Exception.
class TScriptCall {
 public:
  explicit TScriptCall(dzs::NativeCall& Call) : FCall(Call) {}
  int ArgCount() const { return FCall.argc; }
  // An argument by position (from 0) or by its parameter name (case-insensitive); it has the
  // parameter's type already.
  TScriptValue Arg(int Index) const;
  TScriptValue Arg(const QString& Name) const;
  // Arguments converted as the script converts a Variant; a failure raises EConvertError.
  int64_t ArgInteger(int Index) const;
  int64_t ArgInteger(const QString& Name) const { return ArgInteger(IndexOf(Name)); }
  double ArgFloat(int Index) const;
  double ArgFloat(const QString& Name) const { return ArgFloat(IndexOf(Name)); }
  bool ArgBoolean(int Index) const;
  bool ArgBoolean(const QString& Name) const { return ArgBoolean(IndexOf(Name)); }
  QString ArgString(int Index) const;
  QString ArgString(const QString& Name) const { return ArgString(IndexOf(Name)); }
  // Stores into a var parameter, converted to its type.
  void SetArg(int Index, const TScriptValue& Value);
  // The text of a value as VarToStr gives it (Null and Unassigned give "").
  QString Text(const TScriptValue& Value) const;

  // The C++ object behind Self (bound by AddInstance); nullptr when there is none.
  void* HostObject() const;
  // The same as a reference; a run-time error when Self has none (an object the script made).
  template <class T>
  T& Host() const {
    void* p = HostObject();
    if (!p) NoHostObject();
    return *static_cast<T*>(p);
  }
  QString RoutineName() const;
  dzs::NativeCall& Native() const { return FCall; }

 private:
  int IndexOf(const QString& Name) const;
  [[noreturn]] void NoHostObject() const;
  dzs::NativeCall& FCall;
};

// While it lives, the run's time limit does not count: a host function waits for the user (a
// dialog).
class TScriptUserWait {
 public:
  explicit TScriptUserWait(TScriptCall& Call);
  ~TScriptUserWait();
  TScriptUserWait(const TScriptUserWait&) = delete;
  TScriptUserWait& operator=(const TScriptUserWait&) = delete;

 private:
  dzs::RunClock* FClock;
};

using TScriptHostFn = std::function<TScriptValue(TScriptCall& Call)>;

class TScriptUnit;

// The members of one class of a unit, declared in the order they are added.
class TScriptClassBuilder {
 public:
  // Header as in a class declaration: "function GetCell(Col, Row: Integer): String". The
  // method runs Fn; its result is converted to the declared type.
  TScriptClassBuilder& Method(const QString& Header, TScriptHostFn Fn);
  // "property MaxCol: Integer read GetMaxCol" (its accessors are methods or fields of the class).
  TScriptClassBuilder& Property(const QString& Declaration);
  // Any member as script text ("FCount: Integer;").
  TScriptClassBuilder& Member(const QString& Text);

 private:
  friend class TScriptUnit;
  TScriptClassBuilder(TScriptUnit& Unit, QString Name) : FUnit(Unit), FName(std::move(Name)) {}
  TScriptUnit& FUnit;
  QString FName;
  QString FAncestor;
  QStringList FMembers;
};

// A unit: script declarations (types, constants, routines, classes) whose external routines and
// methods run C++ functions, and global objects bound to C++ objects.
class TScriptUnit {
 public:
  explicit TScriptUnit(const QString& Name) : FName(Name) {}
  TScriptUnit(const TScriptUnit&) = delete;  // its class builders refer to it
  TScriptUnit& operator=(const TScriptUnit&) = delete;
  const QString& Name() const { return FName; }

  // Script text as it stands: type and constant sections, routines with bodies.
  void AddDeclarations(const QString& Text);
  // A constant of the value's type (Integer, Float, Boolean, String, DateTime).
  void AddConstant(const QString& Name, const TScriptValue& Value);
  // An exception class: "type Name = class(Ancestor);".
  void AddExceptionClass(const QString& Name, const QString& Ancestor = QStringLiteral("Exception"));
  // A routine declared by Header ("function VarToStr(AVariant: Variant): String") that runs Fn.
  void AddFunction(const QString& Header, TScriptHostFn Fn);
  // A class deriving from Ancestor (TObject when empty); its members are added on the builder.
  TScriptClassBuilder& AddClass(const QString& Name, const QString& Ancestor = QString());
  // A global of the class ClassName that a script can read but not assign. Its object is made on
  // the first use in each run and bound to the C++ object Instantiate returns; freeing the script
  // object never frees the C++ one.
  void AddInstance(const QString& Name, const QString& ClassName, std::function<void*()> Instantiate);
  // Binds the external routine or method of that qualified name ("TFoo.Bar") to a C++ function
  // working on the engine's values directly (built-in libraries).
  void AddNative(const QString& QualifiedName, dzs::NativeFn Fn);
  void AddHostNative(const QString& QualifiedName, TScriptHostFn Fn);

  // What the engine compiles.
  QString Text() const;
  const QHash<QString, dzs::NativeFn>& Natives() const { return FNatives; }
  const std::vector<dzs::UnitInstance>& Instances() const { return FInstances; }

 private:
  friend class TScriptClassBuilder;
  struct Item {
    QString text;                        // declarations, or
    TScriptClassBuilder* cls = nullptr;  // a class, written out when the text is made
  };
  QString FName;
  std::vector<Item> FItems;
  std::deque<TScriptClassBuilder> FClasses;
  QHash<QString, dzs::NativeFn> FNatives;
  std::vector<dzs::UnitInstance> FInstances;
};

namespace dzs {
// Converts what a host function returned to the declared type (errors as script exceptions).
Value CoerceHostResult(NativeCall& n, Value v, Type* t);
// Wraps a host function as an engine native.
NativeFn HostNative(TScriptHostFn Fn);
}  // namespace dzs
