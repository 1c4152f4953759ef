// The interpreter's run-time support: heap cells, objects, calls, exceptions.
#include <QVarLengthArray>
#include <algorithm>
#include <optional>

#include "platform/script/ScriptCompiler.h"
#include "platform/script/ScriptHost.h"
#include "platform/script/ScriptNodes.h"

namespace dzs {

// ---------------------------------------------------------------- heap

int64_t& HeapBytes() {
  static thread_local int64_t bytes = 0;
  return bytes;
}

void CheckHeap(Ctx& c, int64_t more, int pos) {
  // Throws ScriptOutOfMemory when the bytes counted since the run's c.heapBase, plus the extra
  // asked for, would pass c.heapLimit; it only checks and charges nothing. Example: heapBase 1000,
  // HeapBytes 5000, limit 4096, more 100 gives 4100 > 4096, so it throws.
  if (HeapBytes() - c.heapBase + more > c.heapLimit) throw ScriptOutOfMemory{pos};
}

namespace {
// Charges by capacity, not size, so reserved but unused slots count against the budget too.
void ChargeRec(RecObj* r) { r->Recharge(int64_t(sizeof(RecObj) + r->f.capacity() * sizeof(Value))); }
}  // namespace

void ChargeArr(ArrObj* a) { a->Recharge(int64_t(sizeof(ArrObj) + a->a.capacity() * sizeof(Value))); }

// Deletions go through a thread-local queue: a call made while the loop below is running (such as
// from a destructor) only queues its object, and the outermost call deletes everything. Long
// chains of owned objects are therefore freed in a loop rather than by nested calls.
void DestroyHeap(HeapObj* h) {
  static thread_local std::vector<HeapObj*> pending;
  static thread_local bool draining = false;
  pending.push_back(h);
  if (draining) return;
  draining = true;
  while (!pending.empty()) {
    HeapObj* x = pending.back();
    pending.pop_back();
    delete x;
  }
  draining = false;
}

// Unlinks the object from the run's doubly linked live list that MakeObject put it on, patching
// either the previous object or the list head.
ObjObj::~ObjObj() {
  if (liveHead) {
    if (prevLive) prevLive->nextLive = nextLive;
    else *liveHead = nextLive;
    if (nextLive) nextLive->prevLive = prevLive;
  }
}

// Copies one level deep: a record or array gets a fresh container whose elements each pass through
// CopyForStore, keeping the array's low bound and static flag. Every other value, including a nil
// record or array, is returned as it is.
Value CloneValue(const Value& v) {
  if (v.k == VK::Rec && v.h) {
    auto* src = static_cast<RecObj*>(v.h);
    auto* r = new RecObj;
    r->f.reserve(src->f.size());
    for (const Value& x : src->f) r->f.push_back(CopyForStore(x));
    ChargeRec(r);
    return Value::Heap(VK::Rec, r);
  }
  if (v.k == VK::Arr && v.h) {
    auto* src = static_cast<ArrObj*>(v.h);
    auto* r = new ArrObj;
    r->low = src->low;
    r->isStatic = src->isStatic;
    r->a.reserve(src->a.size());
    for (const Value& x : src->a) r->a.push_back(CopyForStore(x));
    ChargeArr(r);
    return Value::Heap(VK::Arr, r);
  }
  return v;
}

// Copy-on-write. Nothing happens unless the heap cell has another holder (refs > 1). Records and
// static arrays are cloned and strings copied, so a later write changes only this slot. Dynamic
// arrays and objects keep sharing their cell.
void MakeUnique(Value* slot) {
  if (!slot->h || slot->h->refs <= 1) return;
  if (slot->k == VK::Rec || (slot->k == VK::Arr && static_cast<ArrObj*>(slot->h)->isStatic)) {
    *slot = CloneValue(*slot);
  } else if (slot->k == VK::Str) {
    *slot = Value::FromStr(QString(StrRef(*slot).constData(), StrRef(*slot).size()));
  }
}

// Builds the zero value of a type. With c null, no budget checks are made. Dynamic arrays and
// class references start as nil handles, and kinds not listed give an empty Value.
Value DefaultValue(Ctx* c, Type* t, int pos) {
  switch (t->k) {
    case TK::Int: return Value::FromInt(0);
    case TK::Float: return Value::FromFloat(0);
    case TK::DateTime: return Value::FromDateTime(0);
    case TK::Bool: return Value::FromBool(false);
    case TK::Str: return Value::FromStr(QString());
    case TK::DynArr: return Value::Heap(VK::Arr, nullptr);
    case TK::Class: return Value::Heap(VK::Obj, nullptr);
    case TK::StaticArr: {
      // Example: array[1..3] gives n = 3 elements, with low = 1 kept for indexing.
      const int64_t n = t->high - t->low + 1;
      if (c) CheckHeap(*c, n * int64_t(sizeof(Value)), pos);
      auto* a = new ArrObj;
      // Wrapped before filling, so the array is released if an element's default throws.
      Value out = Value::Heap(VK::Arr, a);
      a->isStatic = true;
      a->low = t->low;
      a->a.reserve(size_t(n));
      ChargeArr(a);
      for (int64_t k = 0; k < n; ++k) a->a.push_back(DefaultValue(c, t->elem, pos));
      return out;
    }
    case TK::Record: {
      if (c) CheckHeap(*c, int64_t(t->rec->fields.size() * sizeof(Value)), pos);
      auto* r = new RecObj;
      Value out = Value::Heap(VK::Rec, r);
      r->f.reserve(t->rec->fields.size());
      ChargeRec(r);
      for (auto& f : t->rec->fields) r->f.push_back(DefaultValue(c, f.type, pos));
      return out;
    }
    default: return Value();
  }
}

namespace {
// Links the new object at the head of c.live before its fields are built, then charges its size by
// capacity. It makes no budget check of its own: NewObject checks first, and RaiseError
// deliberately skips the check.
Value MakeObject(Ctx& c, ClassInfo* cls, int pos) {
  auto* o = new ObjObj;
  Value out = Value::Heap(VK::Obj, o);  // owns it from here, also when a field fails
  o->cls = cls;
  o->liveHead = &c.live;
  o->nextLive = c.live;
  if (c.live) c.live->prevLive = o;
  c.live = o;
  o->f.reserve(cls->fields.size());
  o->Recharge(int64_t(sizeof(ObjObj) + o->f.capacity() * sizeof(Value)));
  for (auto& f : cls->fields) o->f.push_back(DefaultValue(&c, f.type, pos));
  return out;
}
}  // namespace

// Checks room for the object and one Value per field up front. Record or static-array fields are
// checked again as DefaultValue builds them.
Value NewObject(Ctx& c, ClassInfo* cls, int pos) {
  CheckHeap(c, int64_t(sizeof(ObjObj) + cls->fields.size() * sizeof(Value)), pos);
  return MakeObject(c, cls, pos);
}

// ---------------------------------------------------------------- errors

void ThrowStop(int pos) { throw ScriptStop{pos}; }

void RaiseError(Ctx& c, const QString& msg, int pos, ClassInfo* cls) {
  // A missing class, or one not descended from the program's exception class, falls back to that
  // base class.
  ClassInfo* ci = cls && cls->IsA(c.prog->exceptionClass) ? cls : c.prog->exceptionClass;
  Value obj = MakeObject(c, ci, pos);  // not held to the budget: an error must be reportable
  // The message field is looked up by name in the base exception class; if it has no "fmessage"
  // field, the object carries no text.
  auto it = c.prog->exceptionClass->fieldIndex.find("fmessage");
  if (it != c.prog->exceptionClass->fieldIndex.end())
    static_cast<ObjObj*>(obj.h)->f[size_t(it.value())] = Value::FromStr(msg);
  throw ScriptRaise{std::move(obj), pos};
}

void RaiseNamed(Ctx& c, const QString& msg, int pos, const QString& clsName) {
  // An empty or unknown class name ends up as the base exception class.
  RaiseError(c, msg, pos, clsName.isEmpty() ? nullptr : c.prog->classByName.value(FoldName(clsName), nullptr));
}

const char* FloatErrorText(double v) {
  // NaN reports an invalid operation; any other value (an infinity) reports an overflow.
  return std::isnan(v) ? "Invalid floating point operation" : "Floating point overflow";
}

void FloatError(Ctx& c, double v, int pos) { RaiseError(c, FloatErrorText(v), pos); }

void IndexError(Ctx& c, int64_t i, int pos) { RaiseError(c, QString("Array index out of range (%1)").arg(i), pos); }
void NilObjectError(Ctx& c, int pos) { RaiseError(c, "Object not instantiated", pos); }
void DestroyedObjectError(Ctx& c, int pos) { RaiseError(c, "Object already destroyed", pos); }

// ---------------------------------------------------------------- calls

namespace {

// Sets the current frame and counts the call depth, restoring both on every exit, including
// exceptions.
struct FrameGuard {
  Ctx& c;
  Frame* saved;
  FrameGuard(Ctx& cc, Frame* f) : c(cc), saved(cc.fp) {
    c.fp = f;
    ++c.depth;
  }
  ~FrameGuard() {
    c.fp = saved;
    --c.depth;
  }
};

// Two limits apply: the number of nested calls (MaxCallDepth), and the stack bytes used, measured
// as the distance from c.stackBase down to a local variable. The stack check is skipped when
// stackBase is null.
void CheckDepthLimit(Ctx& c, int pos) {
  char probe = 0;
  if (c.depth >= MaxCallDepth || (c.stackBase && c.stackBase - &probe > c.stackBudget))
    RaiseError(c, QString("Maximal recursion depth exceeded (%1 calls)").arg(c.depth), pos);
}

ClassInfo* ClassForNative(Ctx& c, const QString& name) {
  if (name.isEmpty()) return nullptr;
  return c.prog->classByName.value(FoldName(name), nullptr);
}

// Runs a routine whose frame vals are already filled (params) or default (the rest).
Value RunFrameAt(Ctx& c, Routine* r, Value* vals, Frame* outer, int pos);
// Because each level fills a position only while it is still 0 or less, the innermost call with a
// real position is the one reported.
Value RunFrame(Ctx& c, Routine* r, Value* vals, Frame* outer, int pos) {
  // Code without a place of its own (the built-in unit's routines) reports an error at the call
  // that led into it.
  try {
    return RunFrameAt(c, r, vals, outer, pos);
  } catch (ScriptRaise& e) {
    if (e.pos <= 0) e.pos = pos;
    throw;
  } catch (ScriptStop& e) {
    if (e.pos <= 0) e.pos = pos;
    throw;
  } catch (ScriptOutOfMemory& e) {
    if (e.pos <= 0) e.pos = pos;
    throw;
  }
}

Value RunFrameAt(Ctx& c, Routine* r, Value* vals, Frame* outer, int pos) {
  // Native routines receive the parameter slots, their count and the self slot. Host-side
  // exceptions become script exceptions, with the class named by the error where the program knows
  // it, and bad_alloc becomes the run's out-of-memory error.
  if (r->native) {
    NativeCall nc{c, vals + r->firstParam, int(r->params.size()), r->selfSlot >= 0 ? &vals[r->selfSlot] : nullptr,
                  pos, r};
    Value res;
    try {
      res = r->native(nc);
    } catch (NativeError& e) {
      RaiseError(c, e.msg, pos, ClassForNative(c, e.cls));
    } catch (EScriptHostError& e) {
      RaiseError(c, e.Message(), pos, ClassForNative(c, e.ClassName()));
    } catch (std::bad_alloc&) {
      throw ScriptOutOfMemory{pos};
    } catch (std::exception& e) {
      RaiseError(c, QString::fromLocal8Bit(e.what()), pos);
    }
    // Catches a native call that allocated past the budget, even though it asked for nothing more
    // here.
    CheckHeap(c, 0, pos);
    return res;
  }
  if (!r->body) RaiseError(c, QString("Abstract method \"%1\" called").arg(r->name), pos);
  CheckDepthLimit(c, pos);
  // Parameter slots keep what the caller stored; only the locals and result after them are reset
  // to defaults.
  for (int k = r->firstParam + int(r->params.size()); k < r->frameSize; ++k) vals[k] = DefaultValue(&c, r->slotTypes[size_t(k)], pos);
  Frame f{vals, outer};
  {
    FrameGuard g(c, &f);
    Exec(c, r->body);
  }
  if (r->resultSlot >= 0) return std::move(vals[r->resultSlot]);
  return Value();
}

// Frames of up to 8 slots live inline, which avoids a heap allocation for most calls.
struct Slots {
  Value inl[8];
  std::unique_ptr<Value[]> heap;
  Value* p;
  explicit Slots(int n) { p = n <= 8 ? inl : (heap.reset(new Value[size_t(n)]), heap.get()); }
};

}  // namespace

// Evaluates self first for method calls. A nil or destroyed self yields an empty Value when the
// call is nil-safe; otherwise it raises an error. Virtual calls dispatch through the run-time
// class's vmt. Var parameters get a reference to the argument's location, others a stored copy. A
// constructor allocates its object only after the arguments are evaluated, and returns that object
// instead of the routine's result.
Value CallExpr::eval(Ctx& c) {
  Routine* target = r;
  Value selfV;
  if (kind == CallKind::Static || kind == CallKind::Virtual) {
    selfV = self->eval(c);
    ObjObj* o = static_cast<ObjObj*>(selfV.h);
    if (!o) {
      if (nilSafe) return Value();
      NilObjectError(c, pos);
    }
    if (o->destroyed) {
      if (nilSafe) return Value();
      DestroyedObjectError(c, pos);
    }
    if (kind == CallKind::Virtual) target = o->cls->vmt[size_t(r->vmtIndex)];
  }
  // Sized to hold every parameter even when the routine's frameSize is smaller.
  Slots s(std::max(target->frameSize, target->firstParam + int(target->params.size())));
  Keep keep;
  keep.need = true;
  for (size_t k = 0; k < args.size(); ++k) {
    Value* slot = &s.p[target->firstParam + int(k)];
    if (target->params[k].mode == PM::Var) *slot = Value::MakeRef(args[k]->addr(c, keep));
    else *slot = CopyForStore(args[k]->eval(c));
  }
  if (kind == CallKind::Construct) {
    CheckDepthLimit(c, pos);
    selfV = NewObject(c, ctorClass, pos);
  }
  if (target->selfSlot >= 0) s.p[target->selfSlot] = selfV;
  Frame* outer = nullptr;
  // For a nested routine, walks hops links up the static chain from the current frame; hops < 0
  // means no enclosing frame.
  if (hops >= 0) {
    outer = c.fp;
    for (int k = 0; k < hops; ++k) outer = outer->outer;
  }
  Value res = RunFrame(c, target, s.p, outer, pos);
  if (kind == CallKind::Construct) return selfV;
  return res;
}

// Host-side entry for calling script routines with arguments already evaluated; they are stored
// exactly as given. Dispatch is virtual only when self is non-nil, and the call never has an
// enclosing frame.
Value Invoke(Ctx& c, Routine* r, const Value& self, Value* args, int argc, int pos) {
  Routine* target = r;
  if (r->isVirtual && self.h) target = static_cast<ObjObj*>(self.h)->cls->vmt[size_t(r->vmtIndex)];
  Slots s(std::max(target->frameSize, target->firstParam + argc));
  for (int k = 0; k < argc; ++k) s.p[target->firstParam + k] = args[k];
  if (target->selfSlot >= 0) s.p[target->selfSlot] = self;
  return RunFrame(c, target, s.p, nullptr, pos);
}

// Creates the host instance on first use and keeps it in its global slot. If the factory throws,
// the slot stays empty, so the next read tries again.
Value HostInstanceVar::eval(Ctx& c) {
  Value& g = c.globals[slot];
  if (!g.h) {
    const ProgramData::HostInstance& hi = c.prog->hostInstances[size_t(instance)];
    Value o = NewObject(c, hi.cls, pos);
    try {
      static_cast<ObjObj*>(o.h)->external = hi.make ? hi.make() : nullptr;
    } catch (std::exception& e) {
      RaiseError(c, QString::fromLocal8Bit(e.what()), pos);
    }
    g = o;
  }
  return g;
}

Value ArrayLit::eval(Ctx& c) {
  // An empty literal is a nil array and is not charged.
  if (elems.empty()) return Value::Heap(VK::Arr, nullptr);
  CheckHeap(c, int64_t(elems.size() * sizeof(Value)), pos);
  auto* a = new ArrObj;
  Value out = Value::Heap(VK::Arr, a);
  a->a.reserve(elems.size());
  ChargeArr(a);
  for (Expr* e : elems) a->a.push_back(e->eval(c));
  return out;
}

Value AsExpr::eval(Ctx& c) {
  Value v = a->eval(c);
  if (!v.h) return v;
  ClassInfo* have = static_cast<ObjObj*>(v.h)->cls;
  if (!have->IsA(cls))
    RaiseError(c, QString("Cannot cast an instance of class \"%1\" to class \"%2\"").arg(have->name, cls->name), pos);
  return v;
}

// ---------------------------------------------------------------- statements

Flow AppendStr::exec(Ctx& c) {
  // Evaluates the target and every part before writing. The length limit is checked part by part,
  // so the error points at the "+" whose part passed it.
  Value x = target->eval(c);
  QVarLengthArray<Value, 4> ys;
  int64_t total = StrRef(x).size();
  int at = pos;
  for (const auto& [e, plusAt] : parts) {
    ys.push_back(e->eval(c));
    const int64_t more = StrRef(ys.back()).size();
    at = plusAt;
    if (total + more > MaxStringLength) RaiseError(c, "String too long", at);
    total += more;
  }
  Keep k;
  Value* p = target->addr(c, k);
  // refs == 2 means only the variable and x hold the string. Clearing x leaves the variable as
  // sole owner, so the string can be appended to in place.
  if (p->k == VK::Str && p->h && p->h == x.h && p->h->refs == 2) {
    x = Value();
    auto* so = static_cast<StrObj*>(p->h);
    QString& s = so->s;
    if (total > s.capacity()) {
      // Grow geometrically, within the length limit; only what the budget allows beyond that.
      int64_t cap = std::min(std::max(total, int64_t(s.capacity()) * 2), MaxStringLength);
      // The budget's remaining bytes are halved because each character takes 2 bytes. Example:
      // capacity 100 and total 150 give cap 200; with 120 bytes left, room = 60 + 100 = 160, so
      // cap becomes max(150, 160) = 160.
      const int64_t room = (c.heapLimit - std::max<int64_t>(0, HeapBytes() - c.heapBase)) / 2 + s.capacity();
      if (cap > room) cap = std::max(total, room);
      CheckHeap(c, (cap - s.capacity()) * 2, at);
      s.reserve(qsizetype(cap));
    }
    for (const Value& y : ys) s.append(StrRef(y));
    so->Recharge(int64_t(sizeof(StrObj)) + int64_t(s.capacity()) * 2);
    return fNormal;
  }
  // A shared or non-string target gets a newly built string, and other holders keep the old one.
  CheckHeap(c, total * 2, at);
  QString s;
  s.reserve(qsizetype(total));
  s.append(StrRef(x));
  for (const Value& y : ys) s.append(StrRef(y));
  *p = Value::FromStr(s);
  return fNormal;
}

Flow AssignStrChar::exec(Ctx& c) {
  // The character is evaluated before the index and the string's location. The index runs from 1,
  // and MakeUnique runs before the write so that other holders of the same text see no change.
  Value v = rhs->eval(c);
  const int64_t i = index->evalInt(c);
  const QString& ch = StrRef(v);
  if (ch.size() != 1) RaiseError(c, "A single character expected", pos);
  Keep k;
  Value* p = str->addr(c, k);
  if (i < 1 || i > StrRef(*p).size()) RaiseError(c, QString("String index out of range (%1)").arg(i), pos);
  MakeUnique(p);
  static_cast<StrObj*>(p->h)->s[qsizetype(i - 1)] = ch[0];
  return fNormal;
}

Flow RaiseStmt::exec(Ctx& c) {
  // A bare "raise" re-raises the exception whose handler is innermost, which is the one last
  // pushed on c.handling.
  if (!e) {
    if (c.handling.empty()) RaiseError(c, "No exception to raise again", pos);
    throw ScriptRaise{c.handling.back(), pos};
  }
  Value v = e->eval(c);
  if (!v.h) NilObjectError(c, pos);
  throw ScriptRaise{std::move(v), pos};
}

// Catches only script exceptions; stop requests and out-of-memory pass straight through. The first
// handler, in written order, whose class the object descends from is chosen. With no match and no
// else part, the same object is raised again at its original position. While a handler or else
// part runs, the object is on c.handling for a bare "raise".
Flow TryExcept::exec(Ctx& c) {
  std::optional<ScriptRaise> caught;
  try {
    return Exec(c, body);
  } catch (ScriptRaise& e) {
    caught.emplace(std::move(e));
  }
  ObjObj* o = static_cast<ObjObj*>(caught->obj.h);
  const Handler* chosen = nullptr;
  for (const Handler& h : handlers)
    if (o && o->cls->IsA(h.cls)) {
      chosen = &h;
      break;
    }
  if (!chosen && !els) throw ScriptRaise{std::move(caught->obj), caught->pos};
  struct Handling {
    Ctx& c;
    Handling(Ctx& cc, const Value& v) : c(cc) { c.handling.push_back(v); }
    ~Handling() { c.handling.pop_back(); }
  } handling(c, caught->obj);
  if (chosen) {
    if (chosen->var) {
      Keep k;
      *chosen->var->addr(c, k) = caught->obj;
    }
    // A handler without a body simply ends the exception.
    return chosen->body ? Exec(c, chosen->body) : fNormal;
  }
  return Exec(c, els);
}

// The finally part runs for script exceptions and any other C++ exception, but not for a stop or
// out-of-memory, which leave at once. A non-normal flow from the finally part (for example an
// exit) overrides the body's flow.
Flow TryFinally::exec(Ctx& c) {
  Flow f;
  try {
    f = Exec(c, body);
  } catch (ScriptStop&) {
    throw;
  } catch (ScriptOutOfMemory&) {
    throw;
  } catch (...) {
    Exec(c, fin);
    throw;
  }
  const Flow g = Exec(c, fin);
  return g != fNormal ? g : f;
}

namespace {
// The capacity for an array of N elements that had capacity Cap, Owned of it already counted in
// the run's heap: at least doubled when growing, so that growing by one element at a time costs
// amortised constant time (the length stays N); just N when the run's heap has no room for more.
// Raises the run's out-of-memory error when even N does not fit.
size_t GrownCapacity(Ctx& c, size_t Cap, size_t N, size_t Owned, int pos) {
  // Example: Cap 8, N 9 gives want = max(9, min(16, MaxArrayLength)) = 16. With Owned 8, only the
  // 8 new slots are costed; if those do not fit, only N = 9 is checked.
  const size_t want = N > Cap ? std::max(N, std::min(2 * Cap, size_t(MaxArrayLength))) : N;
  auto cost = [Owned](size_t Elems) { return int64_t(Elems - std::min(Owned, Elems)) * int64_t(sizeof(Value)); };
  if (HeapBytes() - c.heapBase + cost(want) <= c.heapLimit) return want;
  CheckHeap(c, cost(N), pos);
  return N;
}
}  // namespace

// For strings (no element type), pads with spaces and charges only the growth. It always stores a
// new string value, leaving other holders untouched. A length of 0 for an array makes it nil.
Flow SetLengthStmt::exec(Ctx& c) {
  const int64_t n = len->evalInt(c);
  if (n < 0) RaiseError(c, QString("Invalid length (%1)").arg(n), pos);
  Keep k;
  Value* p = target->addr(c, k);
  if (!elemType) {
    if (n > MaxStringLength) RaiseError(c, "String too long", pos);
    CheckHeap(c, std::max<int64_t>(0, n - StrRef(*p).size()) * 2, pos);
    QString s = StrRef(*p);
    s.resize(qsizetype(n), QChar(' '));
    *p = Value::FromStr(s);
    return fNormal;
  }
  if (n > MaxArrayLength) RaiseError(c, QString("Array too large (%1)").arg(n), pos);
  ArrObj* old = static_cast<ArrObj*>(p->h);
  if (n == 0) {
    *p = Value::Heap(VK::Arr, nullptr);
    return fNormal;
  }
  if (old && old->refs == 1) {
    const size_t have = old->a.size();
    if (size_t(n) < have) {
      old->a.resize(size_t(n));
      // Example: capacity 100 cut to 20 elements is below a quarter, so the memory is released.
      if (size_t(n) < old->a.capacity() / 4) old->a.shrink_to_fit();
    } else {
      const size_t cap = old->a.capacity();
      if (size_t(n) > cap) old->a.reserve(GrownCapacity(c, cap, size_t(n), cap, pos));
      // Charged after reserving, so that building element defaults is checked against the budget
      // that already includes the new capacity.
      ChargeArr(old);
      for (size_t i = have; i < size_t(n); ++i) old->a.push_back(DefaultValue(&c, elemType, pos));
    }
    ChargeArr(old);
    return fNormal;
  }
  // Shared or empty: the variable gets an array of its own, with room to grow as the shared one had.
  const size_t cap = GrownCapacity(c, old ? old->a.capacity() : 0, size_t(n), 0, pos);
  auto* a = new ArrObj;
  Value fresh = Value::Heap(VK::Arr, a);
  a->a.reserve(cap);
  ChargeArr(a);
  const size_t have = old ? old->a.size() : 0;
  // Keeps the first min(old length, n) elements as stored copies and fills the rest with defaults.
  for (size_t i = 0; i < size_t(n); ++i) a->a.push_back(i < have ? CopyForStore(old->a[i]) : DefaultValue(&c, elemType, pos));
  *p = std::move(fresh);
  return fNormal;
}

// ---------------------------------------------------------------- positions

void ProgramData::LineCol(int pos, int& line, int& col) const {
  const int off = pos - 1;
  auto it = std::upper_bound(lineStarts.begin(), lineStarts.end(), off);
  const int idx = int(it - lineStarts.begin()) - 1;
  line = idx + 1;
  col = off - (idx >= 0 ? lineStarts[size_t(idx)] : 0) + 1;
}

}  // namespace dzs
