#pragma once
// Executable nodes. Each expression node knows its static type, so the typed entry points
// (evalInt, evalFloat, evalBool) run without building Values on the hot paths.
#include <cmath>
#include <limits>

#include "platform/script/ScriptLexer.h"
#include "platform/script/ScriptRuntime.h"

namespace dzs {

// ---- helpers shared by nodes (ScriptExec.cpp, ScriptVariant.cpp) ----
QString ValueToText(Ctx& c, const Value& v);   // Print, variant to string, by the program's rules
QString RuleFloatText(const ProgramData* pd, double v);
QString RuleDateTimeText(const ProgramData* pd, double v);
bool RuleParseFloat(const ProgramData* pd, const QString& s, double& out);
bool RuleParseDateTime(const ProgramData* pd, const QString& s, double& out);
QString TypeNameOfValue(const Value& v);       // for conversion messages
int64_t VarToInt(Ctx& c, const Value& v, int pos);
double VarToFloat(Ctx& c, const Value& v, int pos);
double VarToDateTime(Ctx& c, const Value& v, int pos);
bool VarToBool(Ctx& c, const Value& v, int pos);
QString VarToString(Ctx& c, const Value& v, int pos);
Value VarBinary(Ctx& c, T op, const Value& a, const Value& b, int pos);
bool VarCompare(Ctx& c, T op, const Value& a, const Value& b, int pos);
Value VarUnary(Ctx& c, T op, const Value& a, int pos);
Value NewObject(Ctx& c, ClassInfo* cls, int pos = 0);
void ChargeArr(ArrObj* a);  // counts the array's elements in HeapBytes()
Value Invoke(Ctx& c, Routine* r, const Value& self, Value* args, int argc, int pos);
QString FloatToText(double v);     // the engine's own rules: "." and 15 digits
QString DateTimeToText(double v);  // yyyy-mm-dd and hh:mm:ss when there is a time
constexpr int64_t MaxStringLength = 32LL * 1024 * 1024;
constexpr int64_t MaxArrayLength = 16LL * 1024 * 1024;
constexpr int MaxCallDepth = 1024;
constexpr int64_t StackBudget = 3LL * 1024 * 1024;  // at most; less on a smaller stack

inline Value MakeStr(Ctx& c, QString s, int pos) {
  if (s.size() > MaxStringLength) RaiseError(c, "String too long", pos);
  CheckHeap(c, int64_t(s.size()) * 2, pos);
  return Value::FromStr(s);
}

// A one-character string. Those of the codes below 256 are made once a run and shared, since
// scripts build texts a character at a time; a shared string is copied before it is changed.
inline Value CharStr(Ctx& c, char16_t ch) {
  if (ch >= 256) return Value::FromStr(QString(QChar(ch)));
  if (c.chars.empty()) c.chars.resize(256);
  Value& v = c.chars[ch];
  if (!v.h) v = Value::FromStr(QString(QChar(ch)));
  return v;
}

// ---- constants and variables ----
struct NoHold {};

// The typed reads of a node whose value stands in place: D::at(c, hold) finds it, and Hold keeps
// what it stands in alive until the read is done.
template <class D, class Hold = NoHold>
struct InPlace : Expr {
  Value eval(Ctx& c) override {
    Hold h;
    return *static_cast<D*>(this)->at(c, h);
  }
  int64_t evalInt(Ctx& c) override {
    Hold h;
    return static_cast<D*>(this)->at(c, h)->i;
  }
  double evalFloat(Ctx& c) override {
    Hold h;
    return static_cast<D*>(this)->at(c, h)->f;
  }
  bool evalBool(Ctx& c) override {
    Hold h;
    return static_cast<D*>(this)->at(c, h)->b;
  }
};

struct ConstExpr : InPlace<ConstExpr> {
  Value v;
  Value* at(Ctx&, NoHold) { return &v; }
};

struct LocalVar : InPlace<LocalVar> {
  int slot = 0;
  Value* at(Ctx& c, NoHold = {}) { return &c.fp->vals[slot]; }
  Value* addr(Ctx& c, Keep&) override { return at(c); }
  bool isLValue() const override { return true; }
};

// A global of a host unit: its object is made and bound to the C++ object on the first use.
struct HostInstanceVar : Expr {
  int slot = 0;
  int instance = 0;
  Value eval(Ctx& c) override;
};

// [a, b, c]: an array of Variant made of the values.
struct ArrayLit : Expr {
  std::vector<Expr*> elems;
  Value eval(Ctx& c) override;
};

struct GlobalVar : InPlace<GlobalVar> {
  int slot = 0;
  Value* at(Ctx& c, NoHold = {}) { return &c.globals[slot]; }
  Value* addr(Ctx& c, Keep&) override { return at(c); }
  bool isLValue() const override { return true; }
};

// A variable of an enclosing routine (hops frames up), or a var parameter (isRef).
struct FrameVar : InPlace<FrameVar> {
  int hops = 0, slot = 0;
  bool isRef = false;
  Value* at(Ctx& c, NoHold = {}) const {
    Frame* f = c.fp;
    for (int k = 0; k < hops; ++k) f = f->outer;
    Value* v = &f->vals[slot];
    return isRef ? v->r : v;
  }
  Value* addr(Ctx& c, Keep&) override { return at(c); }
  bool isLValue() const override { return true; }
};

// ---- arithmetic ----
struct OpAdd { static int64_t Int(int64_t a, int64_t b) { return int64_t(uint64_t(a) + uint64_t(b)); } static double Flt(double a, double b) { return a + b; } };
struct OpSub { static int64_t Int(int64_t a, int64_t b) { return int64_t(uint64_t(a) - uint64_t(b)); } static double Flt(double a, double b) { return a - b; } };
struct OpMul { static int64_t Int(int64_t a, int64_t b) { return int64_t(uint64_t(a) * uint64_t(b)); } static double Flt(double a, double b) { return a * b; } };
struct OpAnd { static int64_t Int(int64_t a, int64_t b) { return a & b; } };
struct OpOr { static int64_t Int(int64_t a, int64_t b) { return a | b; } };
struct OpXor { static int64_t Int(int64_t a, int64_t b) { return a ^ b; } };
struct OpShl { static int64_t Int(int64_t a, int64_t b) { return int64_t(uint64_t(a) << (uint64_t(b) & 63)); } };
struct OpShr { static int64_t Int(int64_t a, int64_t b) { return int64_t(uint64_t(a) >> (uint64_t(b) & 63)); } };

struct Binary : Expr {
  Expr* a = nullptr;
  Expr* b = nullptr;
};

template <class Op>
struct IntBin : Binary {
  int64_t evalInt(Ctx& c) override {
    const int64_t x = a->evalInt(c);
    return Op::Int(x, b->evalInt(c));
  }
  Value eval(Ctx& c) override { return Value::FromInt(evalInt(c)); }
};

struct IntDivMod : Binary {
  bool isMod = false;
  int64_t evalInt(Ctx& c) override {
    const int64_t x = a->evalInt(c);
    const int64_t y = b->evalInt(c);
    if (y == 0) RaiseError(c, "Division by zero", pos);
    if (y == -1) return isMod ? 0 : int64_t(0 - uint64_t(x));
    return isMod ? x % y : x / y;
  }
  Value eval(Ctx& c) override { return Value::FromInt(evalInt(c)); }
};

template <class Op, bool DT>
struct FloatBin : Binary {
  double evalFloat(Ctx& c) override {
    const double x = a->evalFloat(c);
    return FiniteFloat(c, Op::Flt(x, b->evalFloat(c)), pos);
  }
  Value eval(Ctx& c) override {
    const double v = evalFloat(c);
    return DT ? Value::FromDateTime(v) : Value::FromFloat(v);
  }
};

struct FloatDiv : Binary {
  double evalFloat(Ctx& c) override {
    const double x = a->evalFloat(c);
    const double y = b->evalFloat(c);
    if (y == 0) RaiseError(c, "Division by zero", pos);
    return FiniteFloat(c, x / y, pos);
  }
  Value eval(Ctx& c) override { return Value::FromFloat(evalFloat(c)); }
};

struct Concat : Binary {
  Value eval(Ctx& c) override {
    Value x = a->eval(c);
    Value y = b->eval(c);
    if (!y.h) return x;
    if (!x.h) return y;
    const QString& s1 = StrRef(x);
    const QString& s2 = StrRef(y);
    if (int64_t(s1.size()) + s2.size() > MaxStringLength) RaiseError(c, "String too long", pos);
    CheckHeap(c, (int64_t(s1.size()) + s2.size()) * 2, pos);
    return Value::FromStr(s1 + s2);
  }
};

enum class Cmp : uint8_t { Eq, Ne, Lt, Gt, Le, Ge };
template <class V>
inline bool Compare(Cmp op, const V& x, const V& y) {
  switch (op) {
    case Cmp::Eq: return x == y;
    case Cmp::Ne: return x != y;
    case Cmp::Lt: return x < y;
    case Cmp::Gt: return x > y;
    case Cmp::Le: return x <= y;
    case Cmp::Ge: return x >= y;
  }
  return false;
}

template <Cmp op>
struct CmpInt : Binary {
  bool evalBool(Ctx& c) override {
    const int64_t x = a->evalInt(c);
    return Compare(op, x, b->evalInt(c));
  }
  Value eval(Ctx& c) override { return Value::FromBool(evalBool(c)); }
};

template <Cmp op>
struct CmpFloat : Binary {
  bool evalBool(Ctx& c) override {
    const double x = a->evalFloat(c);
    return Compare(op, x, b->evalFloat(c));
  }
  Value eval(Ctx& c) override { return Value::FromBool(evalBool(c)); }
};

struct CmpStr : Binary {
  Cmp op = Cmp::Eq;
  bool evalBool(Ctx& c) override {
    Value x = a->eval(c);
    Value y = b->eval(c);
    return Compare(op, StrRef(x).compare(StrRef(y)), 0);
  }
  Value eval(Ctx& c) override { return Value::FromBool(evalBool(c)); }
};

struct CmpBool : Binary {
  Cmp op = Cmp::Eq;
  bool evalBool(Ctx& c) override {
    const int x = a->evalBool(c) ? 1 : 0;
    return Compare(op, x, b->evalBool(c) ? 1 : 0);
  }
  Value eval(Ctx& c) override { return Value::FromBool(evalBool(c)); }
};

// Identity of objects, or of dynamic arrays against nil.
struct CmpRef : Binary {
  bool ne = false;
  bool evalBool(Ctx& c) override {
    Value x = a->eval(c);
    Value y = b->eval(c);
    return (x.h == y.h) != ne;
  }
  Value eval(Ctx& c) override { return Value::FromBool(evalBool(c)); }
};

struct AndThen : Binary {
  bool evalBool(Ctx& c) override { return a->evalBool(c) && b->evalBool(c); }
  Value eval(Ctx& c) override { return Value::FromBool(evalBool(c)); }
};
struct OrElse : Binary {
  bool evalBool(Ctx& c) override { return a->evalBool(c) || b->evalBool(c); }
  Value eval(Ctx& c) override { return Value::FromBool(evalBool(c)); }
};
struct XorBool : Binary {
  bool evalBool(Ctx& c) override {
    const bool x = a->evalBool(c);  // the left operand's side effects come first
    return x != b->evalBool(c);
  }
  Value eval(Ctx& c) override { return Value::FromBool(evalBool(c)); }
};

struct VarBin : Binary {
  T op = T::Plus;
  Value eval(Ctx& c) override {
    Value x = a->eval(c);
    Value y = b->eval(c);
    return VarBinary(c, op, x, y, pos);
  }
};
struct VarCmp : Binary {
  T op = T::Eq;
  bool evalBool(Ctx& c) override {
    Value x = a->eval(c);
    Value y = b->eval(c);
    return VarCompare(c, op, x, y, pos);
  }
  Value eval(Ctx& c) override { return Value::FromBool(evalBool(c)); }
};

struct Unary : Expr {
  Expr* a = nullptr;
};
struct NegInt : Unary {
  int64_t evalInt(Ctx& c) override { return int64_t(0 - uint64_t(a->evalInt(c))); }
  Value eval(Ctx& c) override { return Value::FromInt(evalInt(c)); }
};
struct NegFloat : Unary {
  double evalFloat(Ctx& c) override { return -a->evalFloat(c); }
  Value eval(Ctx& c) override { return Value::FromFloat(evalFloat(c)); }
};
struct NotBool : Unary {
  bool evalBool(Ctx& c) override { return !a->evalBool(c); }
  Value eval(Ctx& c) override { return Value::FromBool(evalBool(c)); }
};
struct NotInt : Unary {
  int64_t evalInt(Ctx& c) override { return ~a->evalInt(c); }
  Value eval(Ctx& c) override { return Value::FromInt(evalInt(c)); }
};
struct VarUn : Unary {
  T op = T::Minus;
  Value eval(Ctx& c) override { return VarUnary(c, op, a->eval(c), pos); }
};

// ---- conversions ----
struct IntToFloat : Unary {
  bool toDT = false;
  double evalFloat(Ctx& c) override { return double(a->evalInt(c)); }
  Value eval(Ctx& c) override {
    const double v = evalFloat(c);
    return toDT ? Value::FromDateTime(v) : Value::FromFloat(v);
  }
};
// Float <-> DateTime: the same number under another kind.
struct Retag : Unary {
  bool toDT = false;
  double evalFloat(Ctx& c) override { return a->evalFloat(c); }
  Value eval(Ctx& c) override {
    const double v = a->evalFloat(c);
    return toDT ? Value::FromDateTime(v) : Value::FromFloat(v);
  }
};
struct FromVariant : Unary {
  TK to = TK::Int;
  Value eval(Ctx& c) override {
    Value v = a->eval(c);
    switch (to) {
      case TK::Int: return Value::FromInt(VarToInt(c, v, pos));
      case TK::Float: return Value::FromFloat(VarToFloat(c, v, pos));
      case TK::DateTime: return Value::FromDateTime(VarToDateTime(c, v, pos));
      case TK::Bool: return Value::FromBool(VarToBool(c, v, pos));
      case TK::Str: return v.k == VK::Str ? v : MakeStr(c, VarToString(c, v, pos), pos);
      default: return v;
    }
  }
  int64_t evalInt(Ctx& c) override { return VarToInt(c, a->eval(c), pos); }
  double evalFloat(Ctx& c) override {
    return to == TK::DateTime ? VarToDateTime(c, a->eval(c), pos) : VarToFloat(c, a->eval(c), pos);
  }
  bool evalBool(Ctx& c) override { return VarToBool(c, a->eval(c), pos); }
};

// ---- indexing and fields ----
[[noreturn]] void IndexError(Ctx& c, int64_t i, int pos);

// Element of a static or dynamic array. The index is evaluated before the base's address, so
// that no script code runs between taking an address and using it.
struct ArrIndex : InPlace<ArrIndex, Value> {
  Expr* base = nullptr;
  Expr* index = nullptr;
  Value* elem(Ctx& c, Value* arr, int64_t i) {
    ArrObj* o = static_cast<ArrObj*>(arr->h);
    if (!o) IndexError(c, i, pos);
    const uint64_t k = uint64_t(i - o->low);
    if (k >= o->a.size()) IndexError(c, i, pos);
    return &o->a[k];
  }
  // A base that is no variable is evaluated into tmp.
  Value* at(Ctx& c, Value& tmp) {
    const int64_t i = index->evalInt(c);
    if (base->isLValue()) {
      Keep k;
      return elem(c, base->addr(c, k), i);
    }
    tmp = base->eval(c);
    return elem(c, &tmp, i);
  }
  Value* addr(Ctx& c, Keep& k) override {
    const int64_t i = index->evalInt(c);
    Value* arr = base->addr(c, k);
    if (arr->k == VK::Arr && arr->h && static_cast<ArrObj*>(arr->h)->isStatic) MakeUnique(arr);
    k.Add(*arr);
    return elem(c, arr, i);
  }
  bool isLValue() const override { return base->isLValue(); }
};

// One character of a string (1-based), as a string.
struct StrIndex : Expr {
  Expr* base = nullptr;
  Expr* index = nullptr;
  Value eval(Ctx& c) override {
    const int64_t i = index->evalInt(c);
    Value s = base->eval(c);
    const QString& str = StrRef(s);
    if (i < 1 || i > str.size()) RaiseError(c, QString("String index out of range (%1)").arg(i), pos);
    return CharStr(c, str[qsizetype(i - 1)].unicode());
  }
};

struct RecField : InPlace<RecField, Value> {
  Expr* base = nullptr;
  int field = 0;
  Value* at(Ctx& c, Value& tmp) {
    if (base->isLValue()) {
      Keep k;
      return &static_cast<RecObj*>(base->addr(c, k)->h)->f[size_t(field)];
    }
    tmp = base->eval(c);
    return &static_cast<RecObj*>(tmp.h)->f[size_t(field)];
  }
  Value* addr(Ctx& c, Keep& k) override {
    Value* r = base->addr(c, k);
    MakeUnique(r);
    k.Add(*r);
    return &static_cast<RecObj*>(r->h)->f[size_t(field)];
  }
  bool isLValue() const override { return base->isLValue(); }
};

[[noreturn]] void NilObjectError(Ctx& c, int pos);
[[noreturn]] void DestroyedObjectError(Ctx& c, int pos);

inline ObjObj* CheckObj(Ctx& c, const Value& v, int pos) {
  ObjObj* o = static_cast<ObjObj*>(v.h);
  if (!o) NilObjectError(c, pos);
  if (o->destroyed) DestroyedObjectError(c, pos);
  return o;
}

struct ObjField : InPlace<ObjField, Keep> {
  Expr* base = nullptr;
  int field = 0;
  Value* at(Ctx& c, Keep& k) {
    if (base->isLValue()) {
      Value* p = base->addr(c, k);
      ObjObj* o = CheckObj(c, *p, pos);
      k.Add(*p);
      return &o->f[size_t(field)];
    }
    Value v = base->eval(c);
    ObjObj* o = CheckObj(c, v, pos);
    k.need = true;
    k.Add(v);
    return &o->f[size_t(field)];
  }
  Value* addr(Ctx& c, Keep& k) override { return at(c, k); }
  bool isLValue() const override { return true; }
};

// ---- calls ----
enum class CallKind : uint8_t { Plain, Static, Virtual, Construct };

struct CallExpr : Expr {
  Routine* r = nullptr;
  std::vector<Expr*> args;
  Expr* self = nullptr;  // object (Static/Virtual) or nullptr
  CallKind kind = CallKind::Plain;
  ClassInfo* ctorClass = nullptr;  // Construct: the class to instantiate
  int hops = -1;  // static link: frames up from the caller to the callee's parent; -1 none
  bool nilSafe = false;  // Free may be called on nil
  Value eval(Ctx& c) override;
};

struct ClassTest : Expr {
  Expr* a = nullptr;
  ClassInfo* cls = nullptr;
};

struct IsExpr : ClassTest {
  bool evalBool(Ctx& c) override {
    Value v = a->eval(c);
    return v.h && static_cast<ObjObj*>(v.h)->cls->IsA(cls);
  }
  Value eval(Ctx& c) override { return Value::FromBool(evalBool(c)); }
};

struct AsExpr : ClassTest {
  Value eval(Ctx& c) override;
};

struct InSet : Expr {
  Expr* a = nullptr;
  bool isStr = false;
  std::vector<std::pair<int64_t, int64_t>> ranges;
  bool evalBool(Ctx& c) override {
    int64_t x;
    if (isStr) {
      Value v = a->eval(c);
      const QString& s = StrRef(v);
      if (s.size() != 1) return false;
      x = s[0].unicode();
    } else {
      x = a->evalInt(c);
    }
    for (const auto& r : ranges)
      if (x >= r.first && x <= r.second) return true;
    return false;
  }
  Value eval(Ctx& c) override { return Value::FromBool(evalBool(c)); }
};

// A small expression whose behaviour is a lambda: built-in functions off the hot paths.
struct FnExpr : Expr {
  std::function<Value(Ctx&, FnExpr&)> fn;
  std::vector<Expr*> args;
  Value eval(Ctx& c) override { return fn(c, *this); }
};

// ---- statements ----
struct ExprStmt : Stmt {
  Expr* e = nullptr;
  Flow exec(Ctx& c) override {
    e->eval(c);
    return fNormal;
  }
};

struct Assign : Stmt {
  Expr* lhs = nullptr;
  Expr* rhs = nullptr;
  Flow exec(Ctx& c) override {
    Value v = rhs->eval(c);
    Keep k;
    Value* p = lhs->addr(c, k);
    *p = CopyForStore(std::move(v));
    return fNormal;
  }
};
struct AssignInt : Assign {
  Flow exec(Ctx& c) override {
    const int64_t v = rhs->evalInt(c);
    Keep k;
    lhs->addr(c, k)->i = v;
    return fNormal;
  }
};
struct AssignFloat : Assign {
  Flow exec(Ctx& c) override {
    const double v = rhs->evalFloat(c);
    Keep k;
    lhs->addr(c, k)->f = v;
    return fNormal;
  }
};
// A number stored straight into a local or a global: the assignments of the hot loops.
template <bool Global, bool Int>
struct AssignSlot : Stmt {
  int slot = 0;
  Expr* rhs = nullptr;
  Flow exec(Ctx& c) override {
    if constexpr (Int) {
      const int64_t v = rhs->evalInt(c);
      (Global ? c.globals[slot] : c.fp->vals[slot]).i = v;
    } else {
      const double v = rhs->evalFloat(c);
      (Global ? c.globals[slot] : c.fp->vals[slot]).f = v;
    }
    return fNormal;
  }
};
using AssignLocalInt = AssignSlot<false, true>;
using AssignLocalFloat = AssignSlot<false, false>;
using AssignGlobalInt = AssignSlot<true, true>;
using AssignGlobalFloat = AssignSlot<true, false>;

// s := s + a + b ...: appends to the variable's own string when nothing else holds it, so that
// building a string by appends takes linear time. The parts are evaluated first, as in the plain
// assignment, and a part that copies or replaces the variable makes it a plain concatenation.
struct AppendStr : Stmt {
  Expr* target = nullptr;  // a LocalVar, GlobalVar or FrameVar of type String
  std::vector<std::pair<Expr*, int>> parts;  // each with the place of its '+'
  Flow exec(Ctx& c) override;
};

// s[i] := ch
struct AssignStrChar : Stmt {
  Expr* str = nullptr;
  Expr* index = nullptr;
  Expr* rhs = nullptr;
  Flow exec(Ctx& c) override;
};

struct Block : Stmt {
  std::vector<Stmt*> list;
  Block() { traced = false; }
  Flow exec(Ctx& c) override {
    for (Stmt* s : list) {
      const Flow f = Exec(c, s);
      if (f != fNormal) return f;
    }
    return fNormal;
  }
};

struct EmptyStmt : Stmt {
  EmptyStmt() { traced = false; }
  Flow exec(Ctx&) override { return fNormal; }
};

struct IfStmt : Stmt {
  Expr* cond = nullptr;
  Stmt* then = nullptr;
  Stmt* els = nullptr;
  Flow exec(Ctx& c) override {
    if (cond->evalBool(c)) return then ? Exec(c, then) : fNormal;
    return els ? Exec(c, els) : fNormal;
  }
};

struct WhileStmt : Stmt {
  Expr* cond = nullptr;
  Stmt* body = nullptr;
  Flow exec(Ctx& c) override {
    for (;;) {
      CheckStop(c, pos);
      if (!cond->evalBool(c)) return fNormal;
      if (body) {
        const Flow f = Exec(c, body);
        if (f == fBreak) return fNormal;
        if (f == fExit) return fExit;
      }
    }
  }
};

struct RepeatStmt : Stmt {
  std::vector<Stmt*> body;
  Expr* cond = nullptr;
  Flow exec(Ctx& c) override {
    for (;;) {
      CheckStop(c, pos);
      for (Stmt* s : body) {
        const Flow f = Exec(c, s);
        if (f == fBreak) return fNormal;
        if (f == fExit) return fExit;
        if (f == fContinue) break;
      }
      if (cond->evalBool(c)) return fNormal;
    }
  }
};

struct ForStmt : Stmt {
  Expr* var = nullptr;
  Expr* from = nullptr;
  Expr* to = nullptr;
  Stmt* body = nullptr;
  bool down = false;
  Flow exec(Ctx& c) override {
    const int64_t a = from->evalInt(c);
    const int64_t b = to->evalInt(c);
    Keep k;
    Value* v = var->addr(c, k);
    if (down ? a < b : a > b) return fNormal;
    for (int64_t i = a;; down ? --i : ++i) {
      v->i = i;
      CheckStop(c, pos);
      if (body) {
        const Flow f = Exec(c, body);
        if (f == fBreak) return fNormal;
        if (f == fExit) return fExit;
      }
      if (i == b) return fNormal;
    }
  }
};

struct CaseStmt : Stmt {
  struct Branch {
    std::vector<std::pair<int64_t, int64_t>> ranges;
    std::vector<std::pair<QString, QString>> strRanges;
    Stmt* body = nullptr;
  };
  Expr* sel = nullptr;
  bool isStr = false;
  std::vector<Branch> branches;
  Stmt* els = nullptr;
  Flow exec(Ctx& c) override {
    if (isStr) {
      Value v = sel->eval(c);
      const QString& s = StrRef(v);
      for (auto& br : branches)
        for (auto& r : br.strRanges)
          if (s.compare(r.first) >= 0 && s.compare(r.second) <= 0) return br.body ? Exec(c, br.body) : fNormal;
    } else {
      const int64_t x = sel->evalInt(c);
      for (auto& br : branches)
        for (auto& r : br.ranges)
          if (x >= r.first && x <= r.second) return br.body ? Exec(c, br.body) : fNormal;
    }
    return els ? Exec(c, els) : fNormal;
  }
};

struct FlowStmt : Stmt {
  Flow f = fBreak;
  Flow exec(Ctx&) override { return f; }
};

// exit(value): stores the result, then leaves the routine.
struct ExitValue : Stmt {
  Stmt* store = nullptr;
  Flow exec(Ctx& c) override {
    store->exec(c);
    return fExit;
  }
};

struct RaiseStmt : Stmt {
  Expr* e = nullptr;  // nullptr: re-raise the exception being handled
  Flow exec(Ctx& c) override;
};

struct TryExcept : Stmt {
  struct Handler {
    ClassInfo* cls = nullptr;
    Expr* var = nullptr;  // where the exception object goes, or nullptr
    Stmt* body = nullptr;
  };
  Stmt* body = nullptr;
  std::vector<Handler> handlers;
  Stmt* els = nullptr;  // except ... else, or the whole except part when there is no "on"
  Flow exec(Ctx& c) override;
};

struct TryFinally : Stmt {
  Stmt* body = nullptr;
  Stmt* fin = nullptr;
  Flow exec(Ctx& c) override;
};

struct SetLengthStmt : Stmt {
  Expr* target = nullptr;
  Expr* len = nullptr;
  Type* elemType = nullptr;  // nullptr for strings
  Flow exec(Ctx& c) override;
};

struct IncDecStmt : Stmt {
  Expr* target = nullptr;
  Expr* by = nullptr;
  bool dec = false;
  Flow exec(Ctx& c) override {
    const int64_t d = by ? by->evalInt(c) : 1;
    Keep k;
    Value* p = target->addr(c, k);
    p->i = dec ? int64_t(uint64_t(p->i) - uint64_t(d)) : int64_t(uint64_t(p->i) + uint64_t(d));
    return fNormal;
  }
};

// A statement whose behaviour is a lambda (rare statements).
struct FnStmt : Stmt {
  std::function<void(Ctx&)> fn;
  Flow exec(Ctx& c) override {
    fn(c);
    return fNormal;
  }
};

}  // namespace dzs
