#pragma once
// Run-time values of the script engine. A value is a kind tag and one machine word; strings,
// arrays, records and objects live on the heap, reference-counted (single-threaded: a program
// runs on one thread). Records and static arrays have copy semantics, made by copying on store
// when the heap cell is shared; dynamic arrays and objects are references.
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

namespace dzs {

enum class VK : uint8_t {
  Unassigned,  // a Variant never given a value
  Null,        // the Variant Null
  Int,
  Float,
  Bool,
  DateTime,    // a day count like Float, but its own kind, also inside a Variant
  Str,         // h is a StrObj or nullptr for the empty string
  Arr,         // h is an ArrObj or nullptr for an empty dynamic array
  Rec,         // h is a RecObj
  Obj,         // h is an ObjObj or nullptr for nil
  Ref          // r points at another value (var parameters); never stored in a variable
};

inline bool IsHeapKind(VK k) { return k >= VK::Str && k <= VK::Obj; }

struct HeapObj {
  int32_t refs = 0;
  virtual ~HeapObj() = default;
};

// Frees a heap cell whose count fell to zero. Children released meanwhile are queued, not freed
// recursively, so that a long chain of objects cannot exhaust the native stack.
void DestroyHeap(HeapObj* h);

struct Value {
  VK k = VK::Unassigned;
  union {
    int64_t i;
    double f;
    bool b;
    HeapObj* h;
    Value* r;
  };

  Value() : i(0) {}
  ~Value() { Release(); }
  Value(const Value& o) : k(o.k), i(o.i) {
    if (IsHeapKind(k) && h) ++h->refs;
  }
  Value(Value&& o) noexcept : k(o.k), i(o.i) {
    o.k = VK::Unassigned;
    o.i = 0;
  }
  Value& operator=(const Value& o) {
    if (this != &o) {
      if (IsHeapKind(o.k) && o.h) ++o.h->refs;
      Release();
      k = o.k;
      i = o.i;
    }
    return *this;
  }
  Value& operator=(Value&& o) noexcept {
    if (this != &o) {
      Value tmp(std::move(*this));
      k = o.k;
      i = o.i;
      o.k = VK::Unassigned;
      o.i = 0;
    }
    return *this;
  }

  static Value FromInt(int64_t v) { Value r; r.k = VK::Int; r.i = v; return r; }
  static Value FromFloat(double v) { Value r; r.k = VK::Float; r.f = v; return r; }
  static Value FromDateTime(double v) { Value r; r.k = VK::DateTime; r.f = v; return r; }
  static Value FromBool(bool v) { Value r; r.k = VK::Bool; r.i = 0; r.b = v; return r; }
  static Value FromStr(const QString& s);
  static Value Heap(VK kind, HeapObj* p) {
    Value r;
    r.k = kind;
    r.h = p;
    if (p) ++p->refs;
    return r;
  }
  static Value MakeRef(Value* target) { Value r; r.k = VK::Ref; r.r = target; return r; }
  static Value MakeNull() { Value r; r.k = VK::Null; return r; }

  bool IsHeap() const { return IsHeapKind(k) && h; }
  QString Str() const;  // the text of a Str value

 private:
  void Release() {
    if (IsHeapKind(k) && h && --h->refs == 0) DestroyHeap(h);
  }
};

struct StrObj : HeapObj {
  QString s;
  explicit StrObj(QString v) : s(std::move(v)) {}
};

struct ArrObj : HeapObj {
  std::vector<Value> a;
  int64_t low = 0;
  bool isStatic = false;
};

struct RecObj : HeapObj {
  std::vector<Value> f;
};

struct ClassInfo;
struct ObjObj : HeapObj {
  ClassInfo* cls = nullptr;
  std::vector<Value> f;
  bool destroyed = false;
  // Every live object of a run is on a list, so that the end of the run can break cycles.
  ObjObj* prevLive = nullptr;
  ObjObj* nextLive = nullptr;
  ObjObj** liveHead = nullptr;
  ~ObjObj() override;
};

inline Value Value::FromStr(const QString& s) {
  if (s.isEmpty()) {
    Value r;
    r.k = VK::Str;
    r.h = nullptr;
    return r;
  }
  return Heap(VK::Str, new StrObj(s));
}

inline QString Value::Str() const {
  if (k == VK::Str && h) return static_cast<StrObj*>(h)->s;
  return QString();
}

inline const QString& StrRef(const Value& v) {
  static const QString empty;
  return (v.k == VK::Str && v.h) ? static_cast<StrObj*>(v.h)->s : empty;
}

// A deep copy of a record or a static array; other values are returned as they are.
Value CloneValue(const Value& v);

// What a variable, field or element receives when v is stored into it: records and static
// arrays that are shared are copied, so that two variables never share one.
inline Value CopyForStore(const Value& v) {
  if ((v.k == VK::Rec || (v.k == VK::Arr && v.h && static_cast<ArrObj*>(v.h)->isStatic)) && v.h &&
      v.h->refs > 1)
    return CloneValue(v);
  return v;
}
inline Value CopyForStore(Value&& v) {
  if ((v.k == VK::Rec || (v.k == VK::Arr && v.h && static_cast<ArrObj*>(v.h)->isStatic)) && v.h &&
      v.h->refs > 1)
    return CloneValue(v);
  return std::move(v);
}

// Makes the record, static array or string held in *slot unshared before it is changed in place.
void MakeUnique(Value* slot);

}  // namespace dzs
