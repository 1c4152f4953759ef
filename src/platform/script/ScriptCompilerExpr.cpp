// Expressions: parsing, name resolution, typing, implicit conversions and constant folding.
#include <algorithm>

#include "platform/script/ScriptCompiler.h"

namespace dzs {

namespace {
// Stop flag for compile-time evaluation; nothing in this file sets it, so folding a constant runs
// to the end.
std::atomic<bool> g_noStop{false};

bool IsNumeric(TK k) { return k == TK::Int || k == TK::Float; }
bool IsSimple(TK k) {
  return k == TK::Int || k == TK::Float || k == TK::Bool || k == TK::Str || k == TK::DateTime ||
         k == TK::Variant;
}
// Arrays match by shape (bounds and element type), e.g. two separately declared "array of Integer"
// types are the same; any other type matches only itself.
bool SameType(const Type* a, const Type* b) {
  if (a == b) return true;
  if (a->k != b->k) return false;
  if (a->k == TK::DynArr) return SameType(a->elem, b->elem);
  if (a->k == TK::StaticArr) return a->low == b->low && a->high == b->high && SameType(a->elem, b->elem);
  return false;
}
}  // namespace

// The error expression has type tError, which every check accepts, so one mistake does not bring a
// chain of further messages.
Expr* Compiler::ErrorExpr(int pos) {
  auto* e = pd.Make<ErrExpr>();
  e->pos = pos;
  e->type = tError;
  return e;
}

Expr* Compiler::MakeConst(const Value& v, Type* t, int pos) {
  auto* e = pd.Make<ConstExpr>();
  e->pos = pos;
  e->v = v;
  e->type = t;
  e->isConst = true;
  return e;
}

// Literals are read directly; other constant trees are evaluated now with a fresh context, and a
// script exception raised meanwhile becomes a compile error carrying the exception's "fmessage"
// field when the exception class has one.
bool Compiler::ConstValue(Expr* e, Value& out, int pos) {
  if (e->type->k == TK::Error) return false;
  if (!e->isConst) {
    Error(pos, "Constant expression expected");
    return false;
  }
  if (auto* ce = dynamic_cast<ConstExpr*>(e)) {
    out = ce->v;
    return true;
  }
  Ctx c;
  c.stop = &g_noStop;
  c.prog = &pd;
  try {
    out = e->eval(c);
    return true;
  } catch (ScriptRaise& r) {
    ObjObj* o = static_cast<ObjObj*>(r.obj.h);
    auto it = pd.exceptionClass ? pd.exceptionClass->fieldIndex.find("fmessage") : QHash<QString, int>::iterator();
    Error(pos, o && pd.exceptionClass && it != pd.exceptionClass->fieldIndex.end() ? o->f[size_t(it.value())].Str()
                                                                                   : QString("Invalid constant"));
  }
  return false;
}

// Replaces a constant subtree by a literal of the same type; a failed evaluation turns it into an
// error expression so the value is never used.
Expr* Compiler::Fold(Expr* e) {
  CheckDepth(e);
  if (!e->isConst || dynamic_cast<ConstExpr*>(e)) return e;
  Value v;
  if (!ConstValue(e, v, e->pos)) return ErrorExpr(e->pos);
  // Once a folded concatenation passes 16384 characters it is left as a run-time node and marked
  // non-constant, so the next concatenation above it stops folding too.
  if (v.k == VK::Str && StrRef(v).size() > 16384 && dynamic_cast<Concat*>(e)) {
    // Folding ever longer strings would make a long chain of literals cost quadratic time.
    e->isConst = false;
    return e;
  }
  return MakeConst(v, e->type, e->pos);
}

// Converts to Integer and evaluates; 0 stands in after an error has been reported.
int64_t Compiler::ConstInt(Expr* e, int pos) {
  e = Convert(e, tInt, pos);
  Value v;
  if (!ConstValue(e, v, pos)) return 0;
  return v.i;
}

// Builds a binary node that is constant only when both operands are, one deeper than its deeper
// operand.
template <class N>
N* Compiler::Bin(Expr* a, Expr* b, Type* t, int pos) {
  N* n = pd.Make<N>();
  n->a = a;
  n->b = b;
  n->type = t;
  n->pos = pos;
  n->isConst = a->isConst && b->isConst;
  n->depth = std::max(a->depth, b->depth) + 1;
  return n;
}

// Implicit conversion rules: Integer widens to Float and DateTime, Float and DateTime convert into
// each other, Variant converts to and from the simple types, nil goes to classes and dynamic
// arrays, and a class goes to any of its ancestors; an error type on either side passes to avoid
// cascades.
bool Compiler::Assignable(Type* from, Type* to) const {
  if (from == to || from->k == TK::Error || to->k == TK::Error) return true;
  switch (to->k) {
    case TK::Float: return from->k == TK::Int || from->k == TK::DateTime || from->k == TK::Variant;
    case TK::DateTime: return from->k == TK::Int || from->k == TK::Float || from->k == TK::Variant;
    case TK::Int:
    case TK::Bool:
    case TK::Str: return from->k == TK::Variant;
    case TK::Variant: return IsSimple(from->k);
    case TK::Class: return from->k == TK::Nil || (from->k == TK::Class && from->cls->IsA(to->cls));
    case TK::DynArr: return from->k == TK::Nil || SameType(from, to);
    case TK::StaticArr: return SameType(from, to);
    default: return false;
  }
}

// Finishes e, then wraps it in the node that changes its representation; conversions that keep the
// representation return e itself.
Expr* Compiler::Convert(Expr* e, Type* to, int pos) {
  e = Finish(e);
  Type* from = e->type;
  if (from == to || from->k == TK::Error || to->k == TK::Error) return e;
  if (!Assignable(from, to)) {
    Error(pos, QString("Incompatible types: \"%1\" and \"%2\"").arg(TypeName(to), TypeName(from)));
    return ErrorExpr(pos);
  }
  Expr* r = e;
  // Leaving a Variant checks its content at run time, so the target kind travels with the node.
  if (from->k == TK::Variant && to->k != TK::Variant) {
    auto* n = pd.Make<FromVariant>();
    n->a = e;
    n->to = to->k;
    r = n;
  } else if (to->k == TK::Float || to->k == TK::DateTime) {
    if (from->k == TK::Int) {
      auto* n = pd.Make<IntToFloat>();
      n->a = e;
      n->toDT = to->k == TK::DateTime;
      r = n;
    } else if (from->k != to->k) {
      // Float and DateTime share a representation; the node only changes the tag.
      auto* n = pd.Make<Retag>();
      n->a = e;
      n->toDT = to->k == TK::DateTime;
      r = n;
    }
  } else if (to->k == TK::DynArr && from->k == TK::Nil) {
    // nil becomes a typed null constant, so later comparisons and assignments see the target type.
    return MakeConst(Value::Heap(VK::Arr, nullptr), to, e->pos);
  } else if (to->k == TK::Class && from->k == TK::Nil) {
    return MakeConst(Value::Heap(VK::Obj, nullptr), to, e->pos);
  }
  if (r == e) {
    // Upcasts and boxing into a Variant need no node because the value is stored the same way.
    if (to->k == TK::Variant || to->k == TK::Class || SameType(from, to)) return e;  // same representation
  }
  r->pos = e->pos;
  r->type = to;
  r->isConst = e->isConst;
  r->depth = e->depth + 1;
  // Folding here turns, e.g., the literal 3 converted to Float into the constant 3.0.
  return Fold(r);
}

// Turns compile-time placeholders into values: a property becomes a field read or a getter call,
// while a type name, a statement built-in or, with needValue, a procedure call is reported as
// having no value.
Expr* Compiler::Finish(Expr* e, bool needValue) {
  if (auto* pe = dynamic_cast<PropExpr*>(e)) {
    PropertyDef* p = pe->prop;
    // A property backed by a field reads it directly; otherwise its getter is called, virtually
    // when the getter is virtual.
    if (p->readField >= 0) {
      auto* f = pd.Make<ObjField>();
      f->pos = pe->pos;
      f->base = pe->obj;
      f->field = p->readField;
      f->type = p->type;
      f->depth = pe->obj->depth + 1;
      return f;
    }
    if (p->readFn) {
      auto* call = pd.Make<CallExpr>();
      call->pos = pe->pos;
      call->r = p->readFn;
      call->self = pe->obj;
      call->kind = p->readFn->isVirtual ? CallKind::Virtual : CallKind::Static;
      call->type = p->type;
      call->depth = pe->obj->depth + 1;
      return call;
    }
    Error(pe->pos, QString("Property \"%1\" is write-only").arg(p->name));
    return ErrorExpr(pe->pos);
  }
  if (dynamic_cast<TypeRefExpr*>(e)) {
    Error(e->pos, "Expression expected, but a type name was found");
    return ErrorExpr(e->pos);
  }
  if (auto* fs = dynamic_cast<FnStmtHolder*>(e)) {
    Error(fs->pos, "The procedure has no value");
    return ErrorExpr(e->pos);
  }
  if (needValue && e->type == tVoid) {
    Error(e->pos, "The procedure has no value");
    return ErrorExpr(e->pos);
  }
  return e;
}

// ---------------------------------------------------------------- operators

Expr* Compiler::MakeBinary(T op, Expr* a, Expr* b, int pos) {
  // Both sides are finished first, so properties are read and their types known before kinds are
  // compared.
  a = Finish(a);
  b = Finish(b);
  TK ka = a->type->k, kb = b->type->k;
  if (ka == TK::Error || kb == TK::Error) return ErrorExpr(pos);
  const bool cmp = op == T::Eq || op == T::NotEq || op == T::Less || op == T::Greater ||
                   op == T::LessEq || op == T::GreaterEq;
  auto bad = [&]() {
    Error(pos, QString("Incompatible types: \"%1\" and \"%2\"").arg(TypeName(a->type), TypeName(b->type)));
    return ErrorExpr(pos);
  };
  Expr* r = nullptr;
  // A Variant beside any simple type defers the operation to run time; a comparison still gives a
  // Boolean, anything else a Variant.
  if ((ka == TK::Variant && IsSimple(kb)) || (kb == TK::Variant && IsSimple(ka))) {
    if (cmp) {
      auto* n = Bin<VarCmp>(a, b, tBool, pos);
      n->op = op;
      r = n;
    } else {
      auto* n = Bin<VarBin>(a, b, tVariant, pos);
      n->op = op;
      r = n;
    }
    return Fold(r);
  }
  if (cmp) {
    const Cmp c = op == T::Eq ? Cmp::Eq : op == T::NotEq ? Cmp::Ne : op == T::Less ? Cmp::Lt
                  : op == T::Greater ? Cmp::Gt : op == T::LessEq ? Cmp::Le : Cmp::Ge;
    if (ka == TK::Int && kb == TK::Int) {
      switch (c) {
        case Cmp::Eq: r = Bin<CmpInt<Cmp::Eq>>(a, b, tBool, pos); break;
        case Cmp::Ne: r = Bin<CmpInt<Cmp::Ne>>(a, b, tBool, pos); break;
        case Cmp::Lt: r = Bin<CmpInt<Cmp::Lt>>(a, b, tBool, pos); break;
        case Cmp::Gt: r = Bin<CmpInt<Cmp::Gt>>(a, b, tBool, pos); break;
        case Cmp::Le: r = Bin<CmpInt<Cmp::Le>>(a, b, tBool, pos); break;
        case Cmp::Ge: r = Bin<CmpInt<Cmp::Ge>>(a, b, tBool, pos); break;
      }
    } else if ((IsNumeric(ka) || ka == TK::DateTime) && (IsNumeric(kb) || kb == TK::DateTime)) {
      a = Convert(a, tFloat, pos);
      b = Convert(b, tFloat, pos);
      switch (c) {
        case Cmp::Eq: r = Bin<CmpFloat<Cmp::Eq>>(a, b, tBool, pos); break;
        case Cmp::Ne: r = Bin<CmpFloat<Cmp::Ne>>(a, b, tBool, pos); break;
        case Cmp::Lt: r = Bin<CmpFloat<Cmp::Lt>>(a, b, tBool, pos); break;
        case Cmp::Gt: r = Bin<CmpFloat<Cmp::Gt>>(a, b, tBool, pos); break;
        case Cmp::Le: r = Bin<CmpFloat<Cmp::Le>>(a, b, tBool, pos); break;
        case Cmp::Ge: r = Bin<CmpFloat<Cmp::Ge>>(a, b, tBool, pos); break;
      }
    } else if (ka == TK::Str && kb == TK::Str) {
      auto* n = Bin<CmpStr>(a, b, tBool, pos);
      n->op = c;
      r = n;
    } else if (ka == TK::Bool && kb == TK::Bool) {
      auto* n = Bin<CmpBool>(a, b, tBool, pos);
      n->op = c;
      r = n;
    } else if ((c == Cmp::Eq || c == Cmp::Ne) &&
               (((ka == TK::Class || ka == TK::Nil) && (kb == TK::Class || kb == TK::Nil)) ||
                (ka == TK::DynArr && kb == TK::Nil) || (ka == TK::Nil && kb == TK::DynArr))) {
      // Two classes compare only when one descends from the other; unrelated classes could never
      // be the same object.
      if (ka == TK::Class && kb == TK::Class && !a->type->cls->IsA(b->type->cls) && !b->type->cls->IsA(a->type->cls))
        return bad();
      auto* n = Bin<CmpRef>(a, b, tBool, pos);
      n->ne = c == Cmp::Ne;
      r = n;
    } else {
      return bad();
    }
    return Fold(r);
  }
  switch (op) {
    case T::Plus:
    case T::Minus:
    case T::Star:
      if (ka == TK::Int && kb == TK::Int) {
        r = op == T::Plus ? static_cast<Expr*>(Bin<IntBin<OpAdd>>(a, b, tInt, pos))
            : op == T::Minus ? static_cast<Expr*>(Bin<IntBin<OpSub>>(a, b, tInt, pos))
                             : static_cast<Expr*>(Bin<IntBin<OpMul>>(a, b, tInt, pos));
      } else if (op == T::Plus && ka == TK::Str && kb == TK::Str) {
        r = Bin<Concat>(a, b, tStr, pos);
      } else if ((IsNumeric(ka) || ka == TK::DateTime) && (IsNumeric(kb) || kb == TK::DateTime)) {
        // A date plus a number or a time stays a date, so does a date minus a number; the
        // difference of two dates is a number.
        const bool da = ka == TK::DateTime, db = kb == TK::DateTime;
        // E.g. date + 1 and 1 + date give a DateTime, date - 1 gives a DateTime, date - date and 1
        // - date give a Float.
        const bool dt = (op == T::Plus && (da || db)) || (op == T::Minus && da && !db);
        a = Convert(a, tFloat, pos);
        b = Convert(b, tFloat, pos);
        if (dt) {
          r = op == T::Plus ? static_cast<Expr*>(Bin<FloatBin<OpAdd, true>>(a, b, tDT, pos))
                            : static_cast<Expr*>(Bin<FloatBin<OpSub, true>>(a, b, tDT, pos));
        } else {
          r = op == T::Plus ? static_cast<Expr*>(Bin<FloatBin<OpAdd, false>>(a, b, tFloat, pos))
              : op == T::Minus ? static_cast<Expr*>(Bin<FloatBin<OpSub, false>>(a, b, tFloat, pos))
                               : static_cast<Expr*>(Bin<FloatBin<OpMul, false>>(a, b, tFloat, pos));
        }
      } else {
        return bad();
      }
      break;
    case T::Slash:
      if ((IsNumeric(ka) || ka == TK::DateTime) && (IsNumeric(kb) || kb == TK::DateTime)) {
        // "/" always divides in floats, so 7 / 2 gives 3.5; "div" and "mod" handle integers.
        r = Bin<FloatDiv>(Convert(a, tFloat, pos), Convert(b, tFloat, pos), tFloat, pos);
      } else {
        return bad();
      }
      break;
    case T::Div:
    case T::Mod:
      if (ka != TK::Int || kb != TK::Int) return bad();
      {
        auto* n = Bin<IntDivMod>(a, b, tInt, pos);
        n->isMod = op == T::Mod;
        r = n;
      }
      break;
    case T::Shl:
    case T::Shr:
      if (ka != TK::Int || kb != TK::Int) return bad();
      r = op == T::Shl ? static_cast<Expr*>(Bin<IntBin<OpShl>>(a, b, tInt, pos))
                       : static_cast<Expr*>(Bin<IntBin<OpShr>>(a, b, tInt, pos));
      break;
    case T::And:
    case T::Or:
    case T::Xor:
      if (ka == TK::Bool && kb == TK::Bool) {
        // Boolean "and" and "or" get short-circuit nodes; "xor" always needs both sides.
        r = op == T::And ? static_cast<Expr*>(Bin<AndThen>(a, b, tBool, pos))
            : op == T::Or ? static_cast<Expr*>(Bin<OrElse>(a, b, tBool, pos))
                          : static_cast<Expr*>(Bin<XorBool>(a, b, tBool, pos));
      } else if (ka == TK::Int && kb == TK::Int) {
        // On integers and, or and xor work bitwise.
        r = op == T::And ? static_cast<Expr*>(Bin<IntBin<OpAnd>>(a, b, tInt, pos))
            : op == T::Or ? static_cast<Expr*>(Bin<IntBin<OpOr>>(a, b, tInt, pos))
                          : static_cast<Expr*>(Bin<IntBin<OpXor>>(a, b, tInt, pos));
      } else {
        return bad();
      }
      break;
    default: return bad();
  }
  return Fold(r);
}

Expr* Compiler::MakeUnary(T op, Expr* a, int pos) {
  a = Finish(a);
  const TK k = a->type->k;
  if (k == TK::Error) return a;
  Unary* n = nullptr;
  if (k == TK::Variant) {
    auto* v = pd.Make<VarUn>();
    v->op = op;
    n = v;
    n->type = tVariant;
  } else if (op == T::Minus && k == TK::Int) {
    n = pd.Make<NegInt>();
    n->type = tInt;
  } else if (op == T::Minus && (k == TK::Float || k == TK::DateTime)) {
    a = Convert(a, tFloat, pos);
    n = pd.Make<NegFloat>();
    n->type = tFloat;
  } else if (op == T::Plus && (k == TK::Int || k == TK::Float || k == TK::DateTime)) {
    // Unary plus on a number adds no node.
    return a;
  } else if (op == T::Not && k == TK::Bool) {
    n = pd.Make<NotBool>();
    n->type = tBool;
  } else if (op == T::Not && k == TK::Int) {
    n = pd.Make<NotInt>();
    n->type = tInt;
  } else {
    Error(pos, QString("Operator not applicable to the type \"%1\"").arg(TypeName(a->type)));
    return ErrorExpr(pos);
  }
  n->a = a;
  n->pos = pos;
  n->isConst = a->isConst;
  n->depth = a->depth + 1;
  return Fold(n);
}

// ---------------------------------------------------------------- expression grammar

Expr* Compiler::ParseExpr() {
  // Relational operators bind loosest; "in" and "is" sit at this level, while "as" binds with the
  // multiplying operators in ParseTerm.
  NestGuard g(*this, P(), true);
  Expr* a = ParseSimple();
  for (;;) {
    const T op = tok.t;
    const int pos = P();
    if (op == T::Eq || op == T::NotEq || op == T::Less || op == T::Greater || op == T::LessEq ||
        op == T::GreaterEq) {
      Advance();
      Expr* b = ParseSimple();
      a = MakeBinary(op, a, b, pos);
    } else if (op == T::In) {
      Advance();
      a = ParseSetAndIn(a, pos);
    } else if (op == T::Is) {
      a = ParseClassTest(op, a, pos);
    } else {
      break;
    }
    // Checked after each operator, since a long chain like a = b = c grows depth without
    // recursion.
    CheckDepth(a);
  }
  return a;
}

// "a is C" and "a as C", from the operator on.
Expr* Compiler::ParseClassTest(T op, Expr* a, int pos) {
  Advance();
  a = Finish(a);
  ClassInfo* ci = ExpectClassName();
  const bool isObj = a->type->k == TK::Class;
  // After an unknown class, "as" says no more.
  if (!isObj && a->type->k != TK::Error && (ci || op == T::Is))
    Error(pos, QString("Object expected before \"%1\"").arg(op == T::Is ? "is" : "as"));
  // Nothing useful can be built without both an object and a known class.
  if (!isObj || !ci) return ErrorExpr(pos);
  ClassTest* n = op == T::Is ? static_cast<ClassTest*>(pd.Make<IsExpr>()) : pd.Make<AsExpr>();
  n->a = a;
  n->cls = ci;
  n->pos = pos;
  n->type = op == T::Is ? tBool : ci->type;
  n->depth = a->depth + 1;
  return n;
}

Expr* Compiler::ParseSimple() {
  Expr* a = ParseTerm();
  for (;;) {
    const T op = tok.t;
    // Additive level: + and - as well as or and xor.
    if (op != T::Plus && op != T::Minus && op != T::Or && op != T::Xor) break;
    const int pos = P();
    Advance();
    Expr* b = ParseTerm();
    a = MakeBinary(op, a, b, pos);
    CheckDepth(a);
  }
  return a;
}

Expr* Compiler::ParseTerm() {
  Expr* a = ParseFactor();
  for (;;) {
    const T op = tok.t;
    const int pos = P();
    if (op == T::Star || op == T::Slash || op == T::Div || op == T::Mod || op == T::And ||
        op == T::Shl || op == T::Shr) {
      Advance();
      Expr* b = ParseFactor();
      a = MakeBinary(op, a, b, pos);
    } else if (op == T::As) {
      a = ParseClassTest(op, a, pos);
    } else {
      break;
    }
    CheckDepth(a);
  }
  return a;
}

Expr* Compiler::ParseFactor() {
  const int pos = P();
  switch (tok.t) {
    case T::IntLit: {
      Value v = Value::FromInt(tok.i);
      Advance();
      return MakeConst(v, tInt, pos);
    }
    case T::FloatLit: {
      Value v = Value::FromFloat(tok.f);
      Advance();
      return MakeConst(v, tFloat, pos);
    }
    case T::StrLit: {
      Value v = Value::FromStr(tok.text);
      Advance();
      return MakeConst(v, tStr, pos);
    }
    case T::Nil:
      Advance();
      return MakeConst(Value::Heap(VK::Obj, nullptr), tNil, pos);
    case T::LParen: {
      Advance();
      Expr* e = ParseExpr();
      Expect(T::RParen);
      // A parenthesized value may be followed by member access or indexing, e.g. (x as TFoo).Name.
      return ParsePostfix(Finish(e));
    }
    case T::Not: {
      // A prefix operator recurses into ParseFactor, so each one counts as an expression level and
      // a long run of them hits the depth limit instead of the stack.
      NestGuard g(*this, pos, true);
      Advance();
      return MakeUnary(T::Not, ParseFactor(), pos);
    }
    case T::Minus:
    case T::Plus: {
      NestGuard g(*this, pos, true);
      const T op = tok.t;
      Advance();
      return MakeUnary(op, ParseFactor(), pos);
    }
    case T::Inherited: return ParseInherited();
    case T::Ident: return ParseDesignator();
    case T::LBracket: return ParseArrayLiteral();
    // SyntaxError does not return, so no value follows the switch.
    default: SyntaxError(pos, "Expression expected");
  }
}

// Set elements must be constants; for a string operand each element must be a one-character string
// and is stored as its character code, e.g. c in ['a'..'z'] keeps one range.
Expr* Compiler::ParseSetAndIn(Expr* left, int pos) {
  left = Finish(left);
  const TK k = left->type->k;
  const bool isStr = k == TK::Str;
  // After this error the brackets are still parsed so the following tokens stay in step.
  if (k != TK::Int && k != TK::Str && k != TK::Error) Error(pos, "Ordinal or string expected before \"in\"");
  auto* n = pd.Make<InSet>();
  n->a = left;
  n->isStr = isStr;
  n->pos = pos;
  n->type = tBool;
  n->depth = left->depth + 1;
  Expect(T::LBracket);
  auto element = [&](int epos) -> int64_t {
    Expr* e = Finish(ParseSimple());
    Value v;
    if (isStr) {
      if (!ConstValue(Convert(e, tStr, epos), v, epos)) return 0;
      const QString s = v.Str();
      if (s.size() != 1) {
        Error(epos, "Character expected");
        return 0;
      }
      return s[0].unicode();
    }
    if (!ConstValue(Convert(e, tInt, epos), v, epos)) return 0;
    return v.i;
  };
  if (tok.t != T::RBracket) {
    do {
      const int epos = P();
      const int64_t lo = element(epos);
      int64_t hi = lo;
      // A single element is kept as a range whose low and high are equal.
      if (Accept(T::DotDot)) hi = element(P());
      n->ranges.emplace_back(lo, hi);
    } while (Accept(T::Comma));
  }
  Expect(T::RBracket);
  // An operand of the wrong type gives an error expression once the brackets are consumed.
  if (k == TK::Error) return ErrorExpr(pos);
  return n;
}

// Each element is converted to Variant, so [1, 'x', 2.5] gives one array of Variants.
Expr* Compiler::ParseArrayLiteral() {
  auto* n = pd.Make<ArrayLit>();
  n->pos = P();
  n->type = tVarArray;
  Expect(T::LBracket);
  int depth = 0;
  if (tok.t != T::RBracket) {
    do {
      Expr* e = ParseExprOf(tVariant);
      depth = std::max(depth, e->depth);
      n->elems.push_back(e);
    } while (Accept(T::Comma));
  }
  Expect(T::RBracket);
  n->depth = depth + 1;
  CheckDepth(n);
  return n;
}

// Reports and returns null when the name is unknown or is not a class type.
ClassInfo* Compiler::ExpectClassName() {
  const int pos = P();
  const QString name = ExpectIdent();
  ClassInfo* mo = nullptr;
  int ml = 0;
  Sym* s = Lookup(FoldName(name), &mo, &ml);
  if (!s || s->k != SK::Type || s->type->k != TK::Class) {
    Error(pos, QString("Unknown class \"%1\"").arg(name));
    return nullptr;
  }
  return s->type->cls;
}

Expr* Compiler::ParseDesignator() {
  if (tok.t != T::Ident) SyntaxError(P(), "Identifier expected");
  Token id = tok;
  Advance();
  return ParsePostfix(ParseIdentifier(id));
}

std::vector<Expr*> Compiler::ParseArgList() {
  std::vector<Expr*> args;
  // No parentheses at all and empty ones both give an empty list, so F and F() are the same call.
  if (!Accept(T::LParen)) return args;
  if (Accept(T::RParen)) return args;
  do {
    args.push_back(ParseExpr());
  } while (Accept(T::Comma));
  Expect(T::RParen);
  return args;
}

// Chooses the access node from where the symbol lives: a host instance, a global slot, the current
// frame, or an outer frame reached by hops; var parameters always take the frame path with isRef
// set.
Expr* Compiler::VarAccess(Sym* s, int pos) {
  s->used = true;
  Expr* e;
  if (s->hostInstance >= 0) {
    auto* h = pd.Make<HostInstanceVar>();
    h->slot = s->slot;
    h->instance = s->hostInstance;
    e = h;
  } else if (s->level == 0) {
    auto* g = pd.Make<GlobalVar>();
    g->slot = s->slot;
    e = g;
  } else if (s->level == Level() && !s->isRef) {
    auto* l = pd.Make<LocalVar>();
    l->slot = s->slot;
    e = l;
  } else {
    auto* f = pd.Make<FrameVar>();
    // E.g. a level-1 local read inside a routine at level 3 needs 2 hops.
    f->hops = Level() - s->level;
    f->slot = s->slot;
    f->isRef = s->isRef;
    e = f;
  }
  e->pos = pos;
  e->type = s->type;
  e->readOnly = s->readOnly;
  return e;
}

// Self lives in slot 0 of its method's frame; it is read-only so it can be neither assigned nor
// passed as a var argument.
Expr* Compiler::SelfAccess(int level, ClassInfo* cls, int pos) {
  Expr* e;
  if (level == Level()) {
    auto* l = pd.Make<LocalVar>();
    l->slot = 0;
    e = l;
  } else {
    auto* f = pd.Make<FrameVar>();
    f->hops = Level() - level;
    f->slot = 0;
    e = f;
  }
  e->pos = pos;
  e->type = cls->type;
  e->readOnly = true;
  return e;
}

Expr* Compiler::ParseIdentifier(const Token& id) {
  const int pos = P(id);
  ClassInfo* memberOf = nullptr;
  int memberLevel = 0;
  // Lookup fills memberOf when the name is a member of Self's class visible from a method, so a
  // bare field or method name gets an implicit Self.
  Sym* s = Lookup(id.key, &memberOf, &memberLevel);
  if (!s && memberOf) return ParseMember(SelfAccess(memberLevel, memberOf, pos), id);
  if (!s) {
    Error(pos, QString("Unknown name \"%1\"").arg(id.text));
    // Arguments after an unknown name are still parsed, so the parse resumes after them.
    if (tok.t == T::LParen) {
      for (Expr* a : ParseArgList()) Finish(a);
    }
    return ErrorExpr(pos);
  }
  switch (s->k) {
    case SK::Var: return VarAccess(s, pos);
    case SK::Const: return MakeConst(s->value, s->type, pos);
    case SK::Type: {
      if (tok.t == T::LParen) {
        // A typecast: checked for classes, an implicit conversion otherwise.
        Advance();
        const int epos = P();
        Expr* e = Finish(ParseExpr());
        Expect(T::RParen);
        if (s->type->k == TK::Class && e->type->k == TK::Class) {
          auto* n = pd.Make<AsExpr>();
          n->a = e;
          n->cls = s->type->cls;
          n->pos = pos;
          n->type = s->type;
          n->depth = e->depth + 1;
          return n;
        }
        // Integer(b) of a Boolean gives 1 or 0.
        if (s->type->k == TK::Int && e->type->k == TK::Bool) {
          auto* n = pd.Make<FnExpr>();
          n->pos = pos;
          n->type = tInt;
          n->args = {e};
          n->fn = [](Ctx& c, FnExpr& f) { return Value::FromInt(f.args[0]->evalBool(c) ? 1 : 0); };
          return n;
        }
        return Convert(e, s->type, epos);
      }
      // A type name without parentheses stays a placeholder for ".Create" or "is"/"as"; its error
      // type makes it fail wherever a value is needed.
      auto* t = pd.Make<TypeRefExpr>();
      t->pos = pos;
      t->ref = s->type;
      t->type = tError;
      return t;
    }
    case SK::Routine: return ParseCall(s->routine, nullptr, CallKind::Plain, nullptr, pos);
    case SK::Builtin: return ParseBuiltin(s->builtin, id);
  }
  return ErrorExpr(pos);
}

Expr* Compiler::ParsePostfix(Expr* e) {
  for (;;) {
    if (tok.t == T::Dot) {
      Advance();
      if (tok.t != T::Ident) SyntaxError(P(), "Identifier expected");
      Token name = tok;
      Advance();
      // A class name followed by a dot can only name a constructor.
      if (auto* tr = dynamic_cast<TypeRefExpr*>(e)) {
        if (tr->ref->k == TK::Class) {
          e = ParseClassRefMember(tr->ref->cls, name);
          continue;
        }
      }
      e = ParseMember(Finish(e), name);
    } else if (tok.t == T::LBracket) {
      Advance();
      // a[i, j] is taken as a[i][j], each index checked against the element type it reaches.
      do {
        e = Finish(e);
        const int ipos = P();
        Expr* idx = Finish(ParseExpr());
        const TK k = e->type->k;
        if (k == TK::StaticArr || k == TK::DynArr) {
          idx = Convert(idx, tInt, ipos);
          // A constant index into a static array is bounds-checked now, e.g. a[11] on array[1..10]
          // is reported at compile time.
          if (k == TK::StaticArr && idx->isConst && idx->type->k == TK::Int) {
            Value v;
            if (ConstValue(idx, v, ipos) && (v.i < e->type->low || v.i > e->type->high))
              Error(ipos, QString("Array index out of range (%1)").arg(v.i));
          }
          auto* n = pd.Make<ArrIndex>();
          n->base = e;
          n->index = idx;
          n->pos = ipos;
          n->type = e->type->elem;
          // Only static array elements inherit read-only; the elements of a read-only dynamic
          // array variable can still be written.
          n->readOnly = e->readOnly && k == TK::StaticArr;
          n->depth = std::max(e->depth, idx->depth) + 1;
          e = n;
        } else if (k == TK::Str) {
          auto* n = pd.Make<StrIndex>();
          n->base = e;
          n->index = Convert(idx, tInt, ipos);
          n->pos = ipos;
          n->type = tStr;
          n->readOnly = e->readOnly;
          n->depth = std::max(e->depth, idx->depth) + 1;
          e = n;
        } else {
          if (k != TK::Error) Error(ipos, "Array or string expected before \"[\"");
          e = ErrorExpr(ipos);
        }
        CheckDepth(e);
      } while (Accept(T::Comma));
      Expect(T::RBracket);
    } else if (tok.t == T::LParen && !dynamic_cast<TypeRefExpr*>(e)) {
      // An opening parenthesis after a value is rejected, since only names can be called.
      SyntaxError(P(), "\";\" expected");
    } else {
      return e;
    }
  }
}

// Resolves a member by kind: record fields, then for classes fields, methods and properties in
// that order.
Expr* Compiler::ParseMember(Expr* obj, const Token& name) {
  const int pos = P(name);
  const TK k = obj->type->k;
  // After an earlier error the member is skipped without a message, and any arguments are
  // consumed.
  if (k == TK::Error) {
    if (tok.t == T::LParen)
      for (Expr* a : ParseArgList()) Finish(a);
    return ErrorExpr(pos);
  }
  if (k == TK::Record) {
    auto it = obj->type->rec->index.find(name.key);
    if (it == obj->type->rec->index.end()) {
      Error(pos, QString("Unknown member \"%1\"").arg(name.text));
      return ErrorExpr(pos);
    }
    auto* f = pd.Make<RecField>();
    f->base = obj;
    f->field = it.value();
    f->pos = pos;
    f->type = obj->type->rec->fields[size_t(it.value())].type;
    f->readOnly = obj->readOnly;
    f->depth = obj->depth + 1;
    return f;
  }
  if (k == TK::Class) {
    ClassInfo* ci = obj->type->cls;
    auto fi = ci->fieldIndex.find(name.key);
    if (fi != ci->fieldIndex.end()) {
      auto* f = pd.Make<ObjField>();
      f->base = obj;
      f->field = fi.value();
      f->pos = pos;
      f->type = ci->fields[size_t(fi.value())].type;
      f->depth = obj->depth + 1;
      return f;
    }
    if (Routine* r = ci->FindMethod(name.key)) {
      return ParseCall(r, obj, r->isVirtual ? CallKind::Virtual : CallKind::Static, nullptr, pos);
    }
    // A property stays a placeholder so an assignment can choose the setter and Finish the getter.
    if (PropertyDef* p = ci->FindProp(name.key)) {
      auto* pe = pd.Make<PropExpr>();
      pe->obj = obj;
      pe->prop = p;
      pe->pos = pos;
      pe->type = p->type;
      pe->depth = obj->depth + 1;
      return pe;
    }
    Error(pos, QString("Unknown member \"%1\" of class \"%2\"").arg(name.text, ci->name));
    if (tok.t == T::LParen)
      for (Expr* a : ParseArgList()) Finish(a);
    return ErrorExpr(pos);
  }
  Error(pos, QString("Object or record expected before \".%1\"").arg(name.text));
  return ErrorExpr(pos);
}

Expr* Compiler::ParseClassRefMember(ClassInfo* ci, const Token& name) {
  const int pos = P(name);
  Routine* r = ci->FindMethod(name.key);
  // Only constructors can be called through a class name.
  if (!r || r->kind != RK::Ctor) {
    Error(pos, QString("Constructor expected, but \"%1\" was found").arg(name.text));
    if (tok.t == T::LParen)
      for (Expr* a : ParseArgList()) Finish(a);
    return ErrorExpr(pos);
  }
  return ParseCall(r, nullptr, CallKind::Construct, ci, pos);
}

Expr* Compiler::ParseInherited() {
  const int pos = P();
  Advance();
  Routine* cur = nullptr;
  // The innermost routine with a class wins, so a nested routine inside a method can use
  // "inherited" of that method.
  for (auto it = rstack.rbegin(); it != rstack.rend(); ++it)
    if ((*it)->r->cls) {
      cur = (*it)->r;
      break;
    }
  if (!cur || !cur->cls) {
    Error(pos, "\"inherited\" is only allowed in a method");
    if (tok.t == T::Ident) {
      Advance();
      if (tok.t == T::LParen)
        for (Expr* a : ParseArgList()) Finish(a);
    }
    return ErrorExpr(pos);
  }
  ClassInfo* parent = cur->cls->parent;
  Expr* self = SelfAccess(cur->level, cur->cls, pos);
  if (tok.t == T::Ident) {
    Token name = tok;
    Advance();
    Routine* r = parent ? parent->FindMethod(name.key) : nullptr;
    if (!r) {
      Error(P(name), QString("Unknown method \"%1\" in the ancestor class").arg(name.text));
      if (tok.t == T::LParen)
        for (Expr* a : ParseArgList()) Finish(a);
      return ErrorExpr(pos);
    }
    if (r->isAbstract) Error(P(name), "Cannot call an abstract method");
    // The named form always calls the ancestor's version statically, skipping virtual dispatch.
    return ParsePostfix(ParseCall(r, self, CallKind::Static, nullptr, P(name)));
  }
  // A bare "inherited" calls the same method of the ancestor with the same arguments.
  const QString shortName = FoldName(cur->name.mid(cur->cls->name.size() + 1));
  Routine* r = parent ? parent->FindMethod(shortName) : nullptr;
  // With no matching ancestor method, an abstract one or a different parameter count, a bare
  // "inherited" does nothing.
  if (!r || r->isAbstract || r->params.size() != cur->params.size()) {
    auto* n = pd.Make<FnExpr>();
    n->pos = pos;
    n->type = tVoid;
    n->fn = [](Ctx&, FnExpr&) { return Value(); };
    return n;
  }
  auto* call = pd.Make<CallExpr>();
  call->pos = pos;
  call->r = r;
  call->self = self;
  call->kind = CallKind::Static;
  call->type = r->kind == RK::Ctor ? tVoid : r->result;
  for (size_t k = 0; k < cur->params.size(); ++k) {
    ClassInfo* mo = nullptr;
    int ml = 0;
    Sym* ps = Lookup(FoldName(cur->params[k].name), &mo, &ml);
    // Each parameter is forwarded by looking its name up as a current variable, so its current
    // value is passed on.
    call->args.push_back(ps && ps->k == SK::Var ? VarAccess(ps, pos) : ErrorExpr(pos));
  }
  return call;
}

Expr* Compiler::ParseCall(Routine* r, Expr* self, CallKind kind, ClassInfo* ctorClass, int pos) {
  std::vector<Expr*> args = ParseArgList();
  auto* call = pd.Make<CallExpr>();
  call->pos = pos;
  call->r = r;
  call->self = self;
  call->kind = kind;
  call->ctorClass = ctorClass;
  // Calls to TObject.Free are marked nil-safe.
  call->nilSafe = FoldName(r->name) == "tobject.free";
  // A constructor call through a class gives an object of that class; calling a constructor on an
  // existing object gives no value.
  if (kind == CallKind::Construct) call->type = ctorClass->type;
  else if (r->kind == RK::Ctor) call->type = tVoid;
  else call->type = r->result;
  if (r->cls && !self && kind != CallKind::Construct) {
    Error(pos, QString("Method \"%1\" needs an object").arg(r->name));
    return ErrorExpr(pos);
  }
  // A routine nested in another (level 2 and deeper) needs the frame that encloses it, e.g. a
  // level-2 routine called from its level-1 parent gets 0 hops, from itself 1.
  if (r->level >= 2) call->hops = Level() - (r->level - 1);
  if (args.size() != r->params.size()) {
    Error(pos, QString("Wrong number of arguments in call to \"%1\"").arg(r->name));
    for (Expr* a : args) Finish(a);
    // A procedure keeps its call node after a count error so the statement remains; a function
    // gives an error value.
    return call->type == tVoid ? static_cast<Expr*>(call) : ErrorExpr(pos);
  }
  int depth = self ? self->depth : 0;
  for (size_t k = 0; k < args.size(); ++k) {
    const ParamDef& p = r->params[k];
    Expr* a = Finish(args[k]);
    if (p.mode == PM::Var) {
      // A var argument must be a writable variable of exactly the parameter's type; a character of
      // a string is refused as it is not separate storage.
      if (a->type->k != TK::Error &&
          (!a->isLValue() || a->readOnly || dynamic_cast<StrIndex*>(a) || !SameType(a->type, p.type))) {
        Error(a->pos, QString("Variable of type \"%1\" expected for the var parameter \"%2\"").arg(TypeName(p.type), p.name));
        a = ErrorExpr(a->pos);
      }
      if (!rstack.empty()) {
        auto* lv = dynamic_cast<LocalVar*>(a);
        // Passing Result by reference counts as assigning the result.
        if (lv && lv->slot == rstack.back()->r->resultSlot) rstack.back()->resultAssigned = true;
      }
    } else {
      // By-value arguments take the usual implicit conversions, reported where the argument
      // starts.
      a = Convert(a, p.type, a->pos);
    }
    depth = std::max(depth, a->depth);
    call->args.push_back(a);
  }
  call->depth = depth + 1;
  CheckDepth(call);
  return call;
}

}  // namespace dzs
