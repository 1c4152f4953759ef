/*
 * Implements the host side of the script bridge: TScriptValue builds and reads engine values,
 * TScriptCall reads and converts one native call's arguments, TScriptUnit with its class builders
 * collects declaration text and registers C++ functions, and HostNative adapts a host function to
 * an engine native. At run time the engine calls the lambda from HostNative. That lambda wraps the
 * NativeCall in a TScriptCall, runs the host function, and passes the result through
 * CoerceHostResult to the routine's declared result type. Class builders live in a deque, so the
 * pointers kept in FItems stay valid as more classes are added. Text writes each class only when
 * it is called, so members added after AddClass still appear.
 */
#include "platform/script/ScriptHost.h"

#include <QRegularExpression>
#include <cmath>

#include "platform/script/ScriptLexer.h"
#include "platform/script/ScriptNodes.h"

using namespace dzs;

// ---------------------------------------------------------------- values

TScriptValue TScriptValue::Record(const std::vector<TScriptValue>& Fields) {
  // Each field is stored through CopyForStore. Recharge is given the object's size plus the
  // reserved slots, whose capacity equals the field count.
  auto* r = new RecObj;
  r->f.reserve(Fields.size());
  for (const TScriptValue& v : Fields) r->f.push_back(CopyForStore(v.FValue));
  r->Recharge(int64_t(sizeof(RecObj) + r->f.capacity() * sizeof(Value)));
  return TScriptValue(Value::Heap(VK::Rec, r));
}

TScriptValue TScriptValue::Array(const std::vector<TScriptValue>& Elements) {
  // An empty array is an Arr value with a null heap pointer; Count, Item and Strings test for that
  // pointer before reading.
  if (Elements.empty()) return TScriptValue(Value::Heap(VK::Arr, nullptr));
  auto* a = new ArrObj;
  a->a.reserve(Elements.size());
  for (const TScriptValue& v : Elements) a->a.push_back(CopyForStore(v.FValue));
  a->Recharge(int64_t(sizeof(ArrObj) + a->a.capacity() * sizeof(Value)));
  return TScriptValue(Value::Heap(VK::Arr, a));
}

// Each string becomes a String value and goes through the vector overload, so an empty list also
// gives the null-pointer array.
TScriptValue TScriptValue::Array(const QStringList& Elements) {
  std::vector<TScriptValue> v;
  v.reserve(size_t(Elements.size()));
  for (const QString& s : Elements) v.emplace_back(s);
  return Array(v);
}

TScriptValueKind TScriptValue::Kind() const {
  switch (FValue.k) {
    case VK::Null: return svNull;
    case VK::Int: return svInteger;
    case VK::Float: return svFloat;
    case VK::Bool: return svBoolean;
    case VK::DateTime: return svDateTime;
    case VK::Str: return svString;
    case VK::Arr: return svArray;
    case VK::Rec: return svRecord;
    case VK::Obj: return svObject;
    // Any other kind, Unassigned included, reports svUnassigned.
    default: return svUnassigned;
  }
}

// A Float is not truncated here: 2.7 reads as 0. A Boolean reads as 1 or 0.
int64_t TScriptValue::Integer() const {
  if (FValue.k == VK::Int) return FValue.i;
  if (FValue.k == VK::Bool) return FValue.b ? 1 : 0;
  return 0;
}

double TScriptValue::Float() const {
  // A DateTime keeps its number in f, so it reads as a Float.
  if (FValue.k == VK::Float || FValue.k == VK::DateTime) return FValue.f;
  if (FValue.k == VK::Int) return double(FValue.i);
  return 0;
}

// Only a Boolean True gives true; an Integer 1 gives false.
bool TScriptValue::Boolean() const { return FValue.k == VK::Bool && FValue.b; }

QString TScriptValue::String() const { return FValue.Str(); }

int TScriptValue::Count() const {
  // A null heap pointer counts as 0 whatever the kind.
  if (!FValue.h) return 0;
  if (FValue.k == VK::Rec) return int(static_cast<RecObj*>(FValue.h)->f.size());
  if (FValue.k == VK::Arr) return int(static_cast<ArrObj*>(FValue.h)->a.size());
  return 0;
}

TScriptValue TScriptValue::Item(int Index) const {
  // Out of range, or any kind other than record or array (Count is 0), gives Unassigned, so the
  // array cast below is reached only for an array.
  if (Index < 0 || Index >= Count()) return TScriptValue();
  if (FValue.k == VK::Rec) return TScriptValue(static_cast<RecObj*>(FValue.h)->f[size_t(Index)]);
  return TScriptValue(static_cast<ArrObj*>(FValue.h)->a[size_t(Index)]);
}

QStringList TScriptValue::Strings() const {
  QStringList l;
  if (FValue.k != VK::Arr || !FValue.h) return l;
  // Every element is read through Str, whatever its kind.
  for (const Value& v : static_cast<ArrObj*>(FValue.h)->a) l << v.Str();
  return l;
}

// ---------------------------------------------------------------- calls

TScriptValue TScriptCall::Arg(int Index) const {
  // An index outside 0..argc-1 gives Unassigned, and so does an unknown name, since IndexOf
  // returns -1.
  if (Index < 0 || Index >= FCall.argc) return TScriptValue();
  return TScriptValue(FCall.Arg(Index));
}

TScriptValue TScriptCall::Arg(const QString& Name) const { return Arg(IndexOf(Name)); }

int TScriptCall::IndexOf(const QString& Name) const {
  // Without routine information there are no parameter names; otherwise the first parameter whose
  // name matches wins, in declared order.
  if (!FCall.r) return -1;
  for (size_t k = 0; k < FCall.r->params.size(); ++k)
    if (FCall.r->params[k].name.compare(Name, Qt::CaseInsensitive) == 0) return int(k);
  return -1;
}

int64_t TScriptCall::ArgInteger(int Index) const {
  const TScriptValue v = Arg(Index);
  // An Integer is returned directly; other kinds go through VarToInt with the call's position, so
  // a conversion error points at the call.
  if (v.Raw().k == VK::Int) return v.Raw().i;
  return VarToInt(FCall.c, v.Raw(), FCall.pos);
}

double TScriptCall::ArgFloat(int Index) const {
  const TScriptValue v = Arg(Index);
  return VarToFloat(FCall.c, v.Raw(), FCall.pos);
}

bool TScriptCall::ArgBoolean(int Index) const {
  const TScriptValue v = Arg(Index);
  return VarToBool(FCall.c, v.Raw(), FCall.pos);
}

QString TScriptCall::ArgString(int Index) const {
  const TScriptValue v = Arg(Index);
  // A String is returned directly; other kinds go through VarToString.
  if (v.Raw().k == VK::Str) return StrRef(v.Raw());
  return VarToString(FCall.c, v.Raw(), FCall.pos);
}

void TScriptCall::SetArg(int Index, const TScriptValue& V) {
  // An out-of-range index or a call without routine information is ignored, since the parameter's
  // type is needed for the conversion below.
  if (Index < 0 || Index >= FCall.argc || !FCall.r) return;
  Value& slot = FCall.Arg(Index);
  slot = CopyForStore(CoerceHostResult(FCall, V.Raw(), FCall.r->params[size_t(Index)].type));
}

// Pausing in the constructor and resuming in the destructor ties the pause to the object's scope;
// a null clock makes both steps do nothing.
TScriptUserWait::TScriptUserWait(TScriptCall& Call) : FClock(Call.Native().c.clock) {
  if (FClock) FClock->Pause();
}

TScriptUserWait::~TScriptUserWait() {
  if (FClock) FClock->Resume();
}

QString TScriptCall::Text(const TScriptValue& V) const {
  // Null and Unassigned give an empty string before VarToString is reached.
  if (V.Raw().k == VK::Null || V.Raw().k == VK::Unassigned) return QString();
  return VarToString(FCall.c, V.Raw(), FCall.pos);
}

void* TScriptCall::HostObject() const {
  // Null is returned when there is no Self, Self is not an object, or the object is nil; otherwise
  // the bound external pointer is returned, and that pointer may itself be null.
  if (!FCall.self || FCall.self->k != VK::Obj || !FCall.self->h) return nullptr;
  return static_cast<ObjObj*>(FCall.self->h)->external;
}

void TScriptCall::NoHostObject() const {
  // The message falls back to "TObject" when Self is not a live object. The empty class name makes
  // the script see a plain Exception.
  QString cls = "TObject";
  if (FCall.self && FCall.self->k == VK::Obj && FCall.self->h) cls = static_cast<ObjObj*>(FCall.self->h)->cls->name;
  throw EScriptHostError(QString(), QString("Object of class \"%1\" is not bound to a program object").arg(cls));
}

QString TScriptCall::RoutineName() const { return FCall.r ? FCall.r->name : QString(); }

// ---------------------------------------------------------------- units

namespace {

// The name a routine header declares: "function GetCell(Col, Row: Integer): String" -> GetCell.
QString HeaderName(const QString& header) {
  // Compiled once. Leading spaces are allowed and the keyword is matched case-insensitively; a
  // header without one of the four keywords gives an empty name.
  static const QRegularExpression re(
      "^\\s*(?:procedure|function|constructor|destructor)\\s+([A-Za-z_][A-Za-z0-9_]*)",
      QRegularExpression::CaseInsensitiveOption);
  const auto m = re.match(header);
  return m.hasMatch() ? m.captured(1) : QString();
}

QString Statement(QString text) {
  // Trailing semicolons are stripped and exactly one is added: "procedure X;; " becomes "procedure
  // X;".
  text = text.trimmed();
  while (text.endsWith(';')) text.chop(1);
  return text + ';';
}

// Characters below 32 are written as #n outside quotes, and other runs are quoted with quotes
// doubled: a, tab, b, quote gives 'a'#9'b'''. Empty input gives ''.
QString ScriptLiteral(const QString& s) {
  QString out;
  bool open = false;
  for (QChar ch : s) {
    if (ch.unicode() < 32) {
      if (open) out += '\'';
      open = false;
      out += '#' + QString::number(ch.unicode());
    } else {
      if (!open) out += '\'';
      open = true;
      out += ch;
      if (ch == '\'') out += '\'';
    }
  }
  if (open) out += '\'';
  return out.isEmpty() ? QString("''") : out;
}

}  // namespace

TScriptClassBuilder& TScriptClassBuilder::Method(const QString& Header, TScriptHostFn Fn) {
  // The native is registered under "Class.Method", and the member text ends in "external;".
  FUnit.AddHostNative(FName + '.' + HeaderName(Header), std::move(Fn));
  FMembers << Statement(Header) + " external;";
  return *this;
}

TScriptClassBuilder& TScriptClassBuilder::Property(const QString& Declaration) {
  FMembers << Statement(Declaration);
  return *this;
}

TScriptClassBuilder& TScriptClassBuilder::Member(const QString& Text) {
  FMembers << Text;
  return *this;
}

void TScriptUnit::AddDeclarations(const QString& Text) { FItems.push_back({Text, nullptr}); }

void TScriptUnit::AddConstant(const QString& Name, const TScriptValue& Value) {
  const dzs::Value& v = Value.Raw();
  QString text;
  switch (v.k) {
    case VK::Int: text = QString::number(v.i); break;
    // Seventeen significant digits let the value read back unchanged: 0.1 is written
    // 0.10000000000000001.
    case VK::Float: text = QString::number(v.f, 'g', 17); break;
    case VK::DateTime: text = "DateTime(" + QString::number(v.f, 'g', 17) + ")"; break;
    case VK::Bool: text = v.b ? "True" : "False"; break;
    case VK::Str: text = ScriptLiteral(StrRef(v)); break;
    // Unassigned, Null, arrays, records and objects all become Null.
    default: text = "Null"; break;
  }
  FItems.push_back({QString("const %1 = %2;").arg(Name, text), nullptr});
}

void TScriptUnit::AddExceptionClass(const QString& Name, const QString& Ancestor) {
  FItems.push_back({QString("type %1 = class(%2);").arg(Name, Ancestor), nullptr});
}

void TScriptUnit::AddFunction(const QString& Header, TScriptHostFn Fn) {
  AddHostNative(HeaderName(Header), std::move(Fn));
  FItems.push_back({Statement(Header) + " external;", nullptr});
}

TScriptClassBuilder& TScriptUnit::AddClass(const QString& Name, const QString& Ancestor) {
  // A deque's push_back does not move existing elements, so both the pointer kept in FItems and
  // the returned reference stay valid.
  FClasses.push_back(TScriptClassBuilder(*this, Name));
  FClasses.back().FAncestor = Ancestor;
  FItems.push_back({QString(), &FClasses.back()});
  return FClasses.back();
}

void TScriptUnit::AddInstance(const QString& Name, const QString& ClassName, std::function<void*()> Instantiate) {
  FInstances.push_back({Name, ClassName, std::move(Instantiate)});
}

void TScriptUnit::AddNative(const QString& QualifiedName, NativeFn Fn) {
  // Keys are case-folded, so lookup ignores case; QHash::insert replaces an earlier function with
  // the same folded name.
  FNatives.insert(FoldName(QualifiedName), std::move(Fn));
}

void TScriptUnit::AddHostNative(const QString& QualifiedName, TScriptHostFn Fn) {
  AddNative(QualifiedName, HostNative(std::move(Fn)));
}

// Items come out in the order added. A class is written as "type Name = class(Ancestor)" with
// indented members and "end;", with the parentheses left out when Ancestor is empty.
QString TScriptUnit::Text() const {
  QString out;
  for (const Item& it : FItems) {
    if (!it.cls) {
      out += it.text + '\n';
      continue;
    }
    out += "type " + it.cls->FName + " = class";
    if (!it.cls->FAncestor.isEmpty()) out += '(' + it.cls->FAncestor + ')';
    out += '\n';
    for (const QString& m : it.cls->FMembers) out += "  " + m + '\n';
    out += "end;\n";
  }
  return out;
}

// ---------------------------------------------------------------- results

namespace dzs {

namespace {
[[noreturn]] void WrongKind(NativeCall& n, Type* t) {
  // "?" stands in when the call has no routine or the type has no name.
  throw NativeError{QString("\"%1\" returned a value that is not of type \"%2\"")
                        .arg(n.r ? n.r->name : QString("?"), t->name.isEmpty() ? QString("?") : t->name),
                    QString()};
}
}  // namespace

Value CoerceHostResult(NativeCall& n, Value v, Type* t) {
  Ctx& c = n.c;
  // Scalar targets keep a value already of their kind and convert any other by the script's
  // Variant rules. Variant accepts only scalar kinds. WrongKind never returns, so no case falls
  // through.
  switch (t->k) {
    case TK::Void: return Value();
    case TK::Int: return v.k == VK::Int ? v : Value::FromInt(VarToInt(c, v, n.pos));
    case TK::Float: return v.k == VK::Float ? v : Value::FromFloat(VarToFloat(c, v, n.pos));
    case TK::DateTime: return v.k == VK::DateTime ? v : Value::FromDateTime(VarToDateTime(c, v, n.pos));
    case TK::Bool: return v.k == VK::Bool ? v : Value::FromBool(VarToBool(c, v, n.pos));
    case TK::Str: return v.k == VK::Str ? v : MakeStr(c, VarToString(c, v, n.pos), n.pos);
    case TK::Variant:
      if (v.k == VK::Unassigned || v.k == VK::Null || v.k == VK::Int || v.k == VK::Float || v.k == VK::Bool ||
          v.k == VK::DateTime || v.k == VK::Str)
        return v;
      WrongKind(n, t);
    case TK::Record: {
      if (v.k != VK::Rec || !v.h) WrongKind(n, t);
      auto* src = static_cast<RecObj*>(v.h);
      // The field count must match. Each field is converted to its declared type into a new
      // record, so the value the host returned is not stored.
      if (src->f.size() != t->rec->fields.size()) WrongKind(n, t);
      auto* r = new RecObj;
      Value out = Value::Heap(VK::Rec, r);
      for (size_t k = 0; k < src->f.size(); ++k) r->f.push_back(CoerceHostResult(n, src->f[k], t->rec->fields[k].type));
      r->Recharge(int64_t(sizeof(RecObj) + r->f.capacity() * sizeof(Value)));
      return out;
    }
    case TK::DynArr:
    case TK::StaticArr: {
      if (v.k != VK::Arr) WrongKind(n, t);
      auto* src = static_cast<ArrObj*>(v.h);
      const size_t count = src ? src->a.size() : 0;
      // A static array needs exactly high-low+1 elements: array[1..3] needs 3.
      if (t->k == TK::StaticArr && int64_t(count) != t->high - t->low + 1) WrongKind(n, t);
      // An empty dynamic array becomes the null-pointer array.
      if (count == 0 && t->k == TK::DynArr) return Value::Heap(VK::Arr, nullptr);
      if (int64_t(count) > MaxArrayLength) WrongKind(n, t);
      // The length limit and CheckHeap both run before anything is allocated.
      CheckHeap(c, int64_t(count * sizeof(Value)), n.pos);
      auto* a = new ArrObj;
      Value out = Value::Heap(VK::Arr, a);
      a->isStatic = t->k == TK::StaticArr;
      // A dynamic array's low bound is 0.
      a->low = a->isStatic ? t->low : 0;
      a->a.reserve(count);
      for (size_t k = 0; k < count; ++k) a->a.push_back(CoerceHostResult(n, src->a[k], t->elem));
      a->Recharge(int64_t(sizeof(ArrObj) + a->a.capacity() * sizeof(Value)));
      return out;
    }
    case TK::Class:
      if (v.k != VK::Obj) WrongKind(n, t);
      // A nil object passes; a live one must be of the declared class or a descendant.
      if (v.h && !static_cast<ObjObj*>(v.h)->cls->IsA(t->cls)) WrongKind(n, t);
      return v;
    default: WrongKind(n, t);
  }
}

NativeFn HostNative(TScriptHostFn Fn) {
  // Fn is moved into the capture. Without routine information the result is returned as the host
  // made it; otherwise it is converted to the declared result type.
  return [fn = std::move(Fn)](NativeCall& n) -> Value {
    TScriptCall call(n);
    TScriptValue r = fn(call);
    if (!n.r) return r.Raw();
    return CoerceHostResult(n, r.Raw(), n.r->result);
  };
}

}  // namespace dzs
