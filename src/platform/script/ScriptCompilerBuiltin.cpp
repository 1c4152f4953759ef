// Built-in routines whose parameter types vary with the call (Length, SetLength, Inc, Min...).
#include "platform/script/ScriptCompiler.h"

namespace dzs {

namespace {
// Wraps a lambda as an expression node, taking its depth as one more than the deepest argument so
// the depth limit also covers built-in calls.
FnExpr* MakeFn(ProgramData& pd, Type* t, int pos, std::vector<Expr*> args,
               std::function<Value(Ctx&, FnExpr&)> fn) {
  auto* n = pd.Make<FnExpr>();
  n->pos = pos;
  n->type = t;
  n->args = std::move(args);
  n->fn = std::move(fn);
  int d = 0;
  for (Expr* a : n->args) d = std::max(d, a->depth);
  n->depth = d + 1;
  return n;
}

// A null handle is an empty dynamic array, so its length is 0 and no object is touched.
int64_t ArrLength(const Value& v) { return v.h ? int64_t(static_cast<ArrObj*>(v.h)->a.size()) : 0; }
}  // namespace

// Parses the argument list itself, then checks count and kinds per built-in and builds a node
// specialised for the argument types; a constant argument usually lets the result fold to a
// literal at compile time.
Expr* Compiler::ParseBuiltin(int id, const Token& name) {
  const int pos = P(name);
  const int apos = P();
  std::vector<Expr*> args = ParseArgList();
  // Every argument is finished even when the count is wrong, so property reads and placeholders
  // inside still get resolved and their own errors reported; false is also returned when any
  // argument already failed, so one mistake yields no second message.
  auto argc = [&](size_t lo, size_t hi) {
    if (args.size() < lo || args.size() > hi) {
      Error(pos, QString("Wrong number of arguments in call to \"%1\"").arg(name.text));
      for (Expr* a : args) Finish(a);
      return false;
    }
    for (Expr*& a : args) a = Finish(a);
    for (Expr* a : args)
      if (a->type->k == TK::Error) return false;
    return true;
  };
  // Reports at the argument when there is one, else at the opening of the argument list, and
  // yields an error expression to keep parsing.
  auto bad = [&](Expr* a) {
    Error(a ? a->pos : apos, QString("Invalid argument type for \"%1\"").arg(name.text));
    return ErrorExpr(pos);
  };
  switch (id) {
    case bLength: {
      if (!argc(1, 1)) return ErrorExpr(pos);
      Expr* a = args[0];
      // A Variant is read as a string, so its length is that of its text.
      if (a->type->k == TK::Variant) a = Convert(a, tStr, a->pos);
      if (a->type->k == TK::Str) {
        Expr* r = MakeFn(pd, tInt, pos, {a}, [](Ctx& c, FnExpr& f) {
          return Value::FromInt(StrRef(f.args[0]->eval(c)).size());
        });
        r->isConst = a->isConst;
        // Length of a constant string folds here, e.g. Length('abc') becomes the literal 3.
        return Fold(r);
      }
      // The bounds are part of the type, so no run-time work is needed: an array[5..9] gives 9 - 5
      // + 1 = 5.
      if (a->type->k == TK::StaticArr) return MakeConst(Value::FromInt(a->type->high - a->type->low + 1), tInt, pos);
      if (a->type->k == TK::DynArr)
        return MakeFn(pd, tInt, pos, {a}, [](Ctx& c, FnExpr& f) { return Value::FromInt(ArrLength(f.args[0]->eval(c))); });
      return bad(a);
    }
    case bHigh:
    case bLow: {
      if (!argc(1, 1)) return ErrorExpr(pos);
      Expr* a = args[0];
      const bool high = id == bHigh;
      if (a->type->k == TK::StaticArr) return MakeConst(Value::FromInt(high ? a->type->high : a->type->low), tInt, pos);
      if (a->type->k == TK::DynArr) {
        // Dynamic arrays start at 0 and High is length minus 1, so an empty array gives High = -1.
        if (!high) return MakeConst(Value::FromInt(0), tInt, pos);
        return MakeFn(pd, tInt, pos, {a}, [](Ctx& c, FnExpr& f) { return Value::FromInt(ArrLength(f.args[0]->eval(c)) - 1); });
      }
      if (a->type->k == TK::Str) {
        // Strings index from 1, so Low is 1 and High equals the length.
        if (!high) return MakeConst(Value::FromInt(1), tInt, pos);
        return MakeFn(pd, tInt, pos, {a}, [](Ctx& c, FnExpr& f) {
          return Value::FromInt(StrRef(f.args[0]->eval(c)).size());
        });
      }
      return bad(a);
    }
    case bSetLength: {
      if (!argc(2, 2)) return ErrorExpr(pos);
      Expr* a = args[0];
      // The target must be a writable variable, since its storage is resized in place.
      if ((a->type->k != TK::DynArr && a->type->k != TK::Str) || !a->isLValue() || a->readOnly) return bad(a);
      auto* s = pd.Make<SetLengthStmt>();
      s->pos = pos;
      s->target = a;
      s->len = Convert(args[1], tInt, args[1]->pos);
      // The element type goes along for dynamic arrays only; strings carry no element type.
      s->elemType = a->type->k == TK::DynArr ? a->type->elem : nullptr;
      // Wrapped in a holder so it can stand as a statement; Finish rejects it wherever a value is
      // required.
      auto* h = pd.Make<FnStmtHolder>();
      h->pos = pos;
      h->stmt = s;
      h->type = tVoid;
      return h;
    }
    case bInc:
    case bDec: {
      if (!argc(1, 2)) return ErrorExpr(pos);
      Expr* a = args[0];
      if (a->type->k != TK::Int || !a->isLValue() || a->readOnly) return bad(a);
      auto* s = pd.Make<IncDecStmt>();
      s->pos = pos;
      s->target = a;
      // Without a second argument the step stays null.
      s->by = args.size() > 1 ? Convert(args[1], tInt, args[1]->pos) : nullptr;
      s->dec = id == bDec;
      auto* h = pd.Make<FnStmtHolder>();
      h->pos = pos;
      h->stmt = s;
      h->type = tVoid;
      return h;
    }
    case bAssigned: {
      if (!argc(1, 1)) return ErrorExpr(pos);
      Expr* a = args[0];
      // Only references can be unassigned: a null handle gives False.
      if (a->type->k != TK::Class && a->type->k != TK::DynArr) return bad(a);
      return MakeFn(pd, tBool, pos, {a}, [](Ctx& c, FnExpr& f) { return Value::FromBool(f.args[0]->eval(c).h != nullptr); });
    }
    case bAbs:
    case bSqr: {
      if (!argc(1, 1)) return ErrorExpr(pos);
      Expr* a = args[0];
      const bool sqr = id == bSqr;
      Expr* r;
      if (a->type->k == TK::Int) {
        r = MakeFn(pd, tInt, pos, {a}, [sqr](Ctx& c, FnExpr& f) {
          const int64_t x = f.args[0]->evalInt(c);
          // The square is taken in unsigned arithmetic, so an overflow wraps modulo 2^64 instead
          // of overflowing a signed integer.
          if (sqr) return Value::FromInt(int64_t(uint64_t(x) * uint64_t(x)));
          // Negation via unsigned also wraps, so the most negative integer stays itself.
          return Value::FromInt(x < 0 ? int64_t(0 - uint64_t(x)) : x);
        });
      } else if (a->type->k == TK::Float || a->type->k == TK::DateTime || a->type->k == TK::Variant) {
        // Date-times and Variants are computed as floats, so Abs of a date gives a Float.
        a = Convert(a, tFloat, a->pos);
        r = MakeFn(pd, tFloat, pos, {a}, [sqr](Ctx& c, FnExpr& f) {
          const double x = f.args[0]->evalFloat(c);
          return Value::FromFloat(sqr ? FiniteFloat(c, x * x, f.pos) : std::fabs(x));
        });
      } else {
        return bad(a);
      }
      r->isConst = a->isConst;
      return Fold(r);
    }
    case bMin:
    case bMax: {
      if (!argc(2, 2)) return ErrorExpr(pos);
      const bool mx = id == bMax;
      Expr* a = args[0];
      Expr* b = args[1];
      Expr* r;
      if (a->type->k == TK::Int && b->type->k == TK::Int) {
        r = MakeFn(pd, tInt, pos, {a, b}, [mx](Ctx& c, FnExpr& f) {
          const int64_t x = f.args[0]->evalInt(c);
          const int64_t y = f.args[1]->evalInt(c);
          return Value::FromInt(mx ? (x > y ? x : y) : (x < y ? x : y));
        });
      } else {
        // Any mix other than two integers is compared as floats, e.g. Max(1, 2.5) gives the Float
        // 2.5; a non-numeric argument fails here in Convert.
        a = Convert(a, tFloat, a->pos);
        b = Convert(b, tFloat, b->pos);
        if (a->type->k == TK::Error || b->type->k == TK::Error) return ErrorExpr(pos);
        r = MakeFn(pd, tFloat, pos, {a, b}, [mx](Ctx& c, FnExpr& f) {
          const double x = f.args[0]->evalFloat(c);
          const double y = f.args[1]->evalFloat(c);
          return Value::FromFloat(mx ? (x > y ? x : y) : (x < y ? x : y));
        });
      }
      r->isConst = a->isConst && b->isConst;
      return Fold(r);
    }
    case bOrd: {
      if (!argc(1, 1)) return ErrorExpr(pos);
      Expr* a = args[0];
      Expr* r;
      // An integer is already its own ordinal, so the argument is returned unchanged.
      if (a->type->k == TK::Int) return a;
      if (a->type->k == TK::Bool) {
        r = MakeFn(pd, tInt, pos, {a}, [](Ctx& c, FnExpr& f) { return Value::FromInt(f.args[0]->evalBool(c) ? 1 : 0); });
      } else if (a->type->k == TK::Str) {
        r = MakeFn(pd, tInt, pos, {a}, [](Ctx& c, FnExpr& f) {
          Value v = f.args[0]->eval(c);
          const QString& s = StrRef(v);
          // An empty string has no first character, so this is a run-time error rather than a
          // value.
          if (s.isEmpty()) RaiseError(c, "Ord of an empty string", f.pos);
          return Value::FromInt(s[0].unicode());
        });
      } else {
        return bad(a);
      }
      r->isConst = a->isConst;
      return Fold(r);
    }
  }
  // Reached only for an id the switch does not list.
  return ErrorExpr(pos);
}

}  // namespace dzs
