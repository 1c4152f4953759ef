#pragma once
// The compiled form of a script: types, routines, classes, and the executable tree of typed
// expression and statement nodes that the interpreter walks. Every node is owned by the program's
// arena, so the tree is freed without recursion.
#include <QHash>
#include <QString>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "platform/script/ScriptEngine.h"
#include "platform/script/ScriptValue.h"

namespace dzs {

struct Ctx;
struct Stmt;
struct Routine;

enum class TK : uint8_t {
  Error,  // the type of an expression that already failed to compile; matches everything
  Void,
  Int,
  Float,
  Bool,
  Str,
  DateTime,
  Variant,
  Nil,
  StaticArr,
  DynArr,
  Record,
  Class
};

struct RecordInfo;

struct Type {
  TK k = TK::Error;
  QString name;
  Type* elem = nullptr;  // arrays
  int64_t low = 0, high = -1;  // static arrays
  RecordInfo* rec = nullptr;
  ClassInfo* cls = nullptr;
  int64_t cells = 1;  // values one variable of this type holds (static arrays, records)
};

struct FieldDef {
  QString name;
  Type* type = nullptr;
};

struct RecordInfo {
  std::vector<FieldDef> fields;
  QHash<QString, int> index;  // by folded name
};

struct PropertyDef {
  QString name;
  Type* type = nullptr;
  int readField = -1;
  Routine* readFn = nullptr;
  int writeField = -1;
  Routine* writeFn = nullptr;
};

struct ClassInfo {
  QString name;
  ClassInfo* parent = nullptr;
  Type* type = nullptr;
  std::vector<FieldDef> fields;  // inherited ones first
  QHash<QString, int> fieldIndex;
  QHash<QString, Routine*> methods;  // own methods only
  QHash<QString, PropertyDef*> props;  // own properties only
  std::vector<Routine*> vmt;
  bool complete = false;  // false while only declared forward
  int declPos = 0;
  int depth = 0;  // ancestors above it

  bool IsA(const ClassInfo* other) const {
    for (const ClassInfo* c = this; c; c = c->parent)
      if (c == other) return true;
    return false;
  }
  Routine* FindMethod(const QString& key) const {
    for (const ClassInfo* c = this; c; c = c->parent) {
      auto it = c->methods.find(key);
      if (it != c->methods.end()) return it.value();
    }
    return nullptr;
  }
  PropertyDef* FindProp(const QString& key) const {
    for (const ClassInfo* c = this; c; c = c->parent) {
      auto it = c->props.find(key);
      if (it != c->props.end()) return it.value();
    }
    return nullptr;
  }
};

enum class PM : uint8_t { Value, Var, Const };

struct ParamDef {
  QString name;
  Type* type = nullptr;
  PM mode = PM::Value;
};

// Arguments of a call into C++: values (var parameters arrive as Ref values), and Self for methods.
struct NativeCall {
  Ctx& c;
  Value* args;
  int argc;
  Value* self;
  int pos = 0;             // of the call in the script
  Routine* r = nullptr;    // the routine called
  Value& Arg(int n) { return args[n].k == VK::Ref ? *args[n].r : args[n]; }
};
using NativeFn = std::function<Value(NativeCall&)>;

// A global of a host unit bound to a C++ object on its first use in a run.
struct UnitInstance {
  QString name;
  QString className;
  std::function<void*()> make;
};

// Raised by C++ code called from a script; the call site turns it into a script exception of the
// named class (Exception when empty) at its own position.
struct NativeError {
  QString msg;
  QString cls;
};

enum class RK : uint8_t { Proc, Func, Ctor, Dtor };

struct Routine {
  QString name;  // as declared (class-qualified for methods: TFoo.Bar)
  RK kind = RK::Proc;
  std::vector<ParamDef> params;
  Type* result = nullptr;  // Void for procedures
  int level = 1;  // nesting level: 1 for routines declared at top level and methods
  ClassInfo* cls = nullptr;
  bool isVirtual = false, isAbstract = false;
  int vmtIndex = -1;
  bool defined = false;  // a body (or a native) has been given
  bool forward = false;
  int declPos = 0;
  Stmt* body = nullptr;
  NativeFn native;
  // Frame layout: [Self] params [Result] locals
  int selfSlot = -1;
  int firstParam = 0;
  int resultSlot = -1;
  int frameSize = 0;
  std::vector<Type*> slotTypes;  // the type of every slot, for default values
};

struct Frame {
  Value* vals;
  Frame* outer;
};

class ProgramData;

// The run's time limit; it does not count while the program waits for the user.
class RunClock {
 public:
  virtual void Pause() = 0;   // calls nest: the limit counts again after the last Resume
  virtual void Resume() = 0;

 protected:
  ~RunClock() = default;
};

struct Ctx {
  Frame* fp = nullptr;
  Value* globals = nullptr;
  const std::atomic<bool>* stop = nullptr;
  RunClock* clock = nullptr;  // none for a run without a time limit
  std::function<void(int)>* debug = nullptr;
  int depth = 0;
  const char* stackBase = nullptr;
  int64_t stackBudget = 0;  // bytes of native stack the calls may use below stackBase
  ProgramData* prog = nullptr;
  QString* out = nullptr;
  std::vector<Value> handling;  // exceptions whose handlers are running, for a bare raise
  ObjObj* live = nullptr;       // head of the list of live objects
  int64_t heapBase = 0;         // HeapBytes() when the run started
  int64_t heapLimit = INT64_MAX;  // bytes the run's data may take beyond that
  std::vector<Value> chars;       // the one-character strings of codes below 256, made when first asked for
};

// A script exception on its way out: the exception object and where it was raised.
struct ScriptRaise {
  Value obj;
  int pos;
};
// The run was stopped (stop flag or time limit); no handler catches it.
struct ScriptStop {
  int pos;
};
// The run's data would exceed its budget; no handler catches it.
struct ScriptOutOfMemory {
  int pos;
};

enum Flow : uint8_t { fNormal, fBreak, fContinue, fExit };

struct Node {
  int pos = 0;  // 1-based character offset of the node's first token (operator for binaries)
  virtual ~Node() = default;
};

// Keeps containers alive while a reference into them is held (var parameters).
struct Keep {
  bool need = false;
  std::vector<Value> held;
  void Add(const Value& v) {
    if (need && v.IsHeap()) held.push_back(v);
  }
};

struct Expr : Node {
  Type* type = nullptr;
  int depth = 1;
  bool isConst = false;  // made of literals and constants only: foldable
  bool readOnly = false;  // names a constant parameter, Self, or a part of one
  virtual Value eval(Ctx& c) = 0;
  virtual int64_t evalInt(Ctx& c) { return eval(c).i; }
  virtual double evalFloat(Ctx& c) { return eval(c).f; }
  virtual bool evalBool(Ctx& c) { return eval(c).b; }
  // Address of the storage this expression names, or nullptr when it is not a variable.
  virtual Value* addr(Ctx&, Keep&) { return nullptr; }
  virtual bool isLValue() const { return false; }
};

struct Stmt : Node {
  bool traced = true;  // the debugger sees it (false for blocks and empty statements)
  virtual Flow exec(Ctx& c) = 0;
};

[[noreturn]] void ThrowStop(int pos);

inline Flow Exec(Ctx& c, Stmt* s) {
  if (c.stop->load(std::memory_order_relaxed)) ThrowStop(s->pos);
  if (c.debug && s->traced) (*c.debug)(s->pos);
  return s->exec(c);
}

inline void CheckStop(Ctx& c, int pos) {
  if (c.stop->load(std::memory_order_relaxed)) ThrowStop(pos);
}

// Raises a script exception of class Cls (Exception when null) with the message, at pos.
[[noreturn]] void RaiseError(Ctx& c, const QString& msg, int pos, ClassInfo* cls = nullptr);
// The same with a class named by the units (EConvertError...), Exception when there is none.
[[noreturn]] void RaiseNamed(Ctx& c, const QString& msg, int pos, const QString& clsName);
// A Float is always finite: a result that is not raises "Floating point overflow" (infinite) or
// "Invalid floating point operation" (not a number), so that no such value reaches a cell or a text.
[[noreturn]] void FloatError(Ctx& c, double v, int pos);
inline double FiniteFloat(Ctx& c, double v, int pos) {
  if (!std::isfinite(v)) [[unlikely]]
    FloatError(c, v, pos);
  return v;
}
const char* FloatErrorText(double v);
// Ends the run with "Out of memory" when More bytes would take its data beyond its budget.
void CheckHeap(Ctx& c, int64_t more, int pos);

// A variable's value before its first assignment; pos is where a failure is reported.
Value DefaultValue(Ctx* c, Type* t, int pos = 0);

// The compiled program's shared data: arena, types, classes, routines, globals layout.
class ProgramData {
 public:
  std::vector<std::unique_ptr<Node>> nodes;
  std::vector<std::unique_ptr<Type>> types;
  std::vector<std::unique_ptr<RecordInfo>> records;
  std::vector<std::unique_ptr<ClassInfo>> classes;
  std::vector<std::unique_ptr<Routine>> routines;
  std::vector<std::unique_ptr<PropertyDef>> props;
  std::vector<Type*> globalTypes;
  std::vector<Stmt*> mainCode;  // the prelude's and the script's top-level statements, in order
  ClassInfo* objectClass = nullptr;
  ClassInfo* exceptionClass = nullptr;
  QHash<QString, ClassInfo*> classByName;  // built-in and host classes by folded name, for raising from C++
  TScriptTextRules rules;  // number and date texts; empty members use the engine's own
  struct HostInstance {
    ClassInfo* cls = nullptr;
    std::function<void*()> make;
  };
  std::vector<HostInstance> hostInstances;  // globals bound to C++ objects on first use
  int64_t maxData = 0;  // bytes a run's data may take
  QString source;
  std::vector<int> lineStarts;  // offsets (0-based) where each line starts

  template <class T, class... A>
  T* Make(A&&... a) {
    auto p = std::make_unique<T>(std::forward<A>(a)...);
    T* r = p.get();
    nodes.push_back(std::move(p));
    return r;
  }
  Type* NewType(TK k, const QString& name) {
    auto t = std::make_unique<Type>();
    t->k = k;
    t->name = name;
    Type* r = t.get();
    types.push_back(std::move(t));
    return r;
  }
  void LineCol(int pos, int& line, int& col) const;
};

}  // namespace dzs
