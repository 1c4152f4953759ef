// Statements.
#include "platform/script/ScriptCompiler.h"

namespace dzs {

namespace {
// Empty statements are dropped from the tree.
Stmt* Useful(Stmt* s) { return dynamic_cast<EmptyStmt*>(s) ? nullptr : s; }
}  // namespace

// Collects statements until the current token is one of the three terminators, and leaves that
// terminator for the caller to Expect. Statements are separated by semicolons, and empty ones are
// dropped through Useful. Reaching Eof first is a syntax error that names only until1. For
// example, "a := 1; ; b := 2 end" with until1 = End gives a list of two statements, because the
// lone semicolon parses as an EmptyStmt and is discarded.
Block* Compiler::ParseStatementList(T until1, T until2, T until3) {
  Block* b = pd.Make<Block>();
  b->pos = P();
  for (;;) {
    if (tok.t == until1 || tok.t == until2 || tok.t == until3) break;
    if (tok.t == T::Eof) SyntaxError(P(), QString("%1 expected").arg(Lexer::Describe(until1)));
    Stmt* s = ParseStatement();
    if (Useful(s)) b->list.push_back(s);
    // This second check lets the last statement stand before the terminator without a trailing
    // semicolon.
    if (tok.t == until1 || tok.t == until2 || tok.t == until3) break;
    Expect(T::Semi);
  }
  return b;
}

// Tokens that can only end a statement yield an EmptyStmt without being consumed, so "begin end",
// "x; end" and "if c then else y" all parse, and the caller then sees the terminator.
Stmt* Compiler::ParseStatement() {
  NestGuard g(*this, P());
  switch (tok.t) {
    case T::Semi:
    case T::End:
    case T::Until:
    case T::Else:
    case T::Except:
    case T::Finally: {
      Stmt* s = pd.Make<EmptyStmt>();
      s->pos = P();
      return s;
    }
    case T::Begin: return ParseCompound();
    case T::If: return ParseIf();
    case T::While: return ParseWhile();
    case T::Repeat: return ParseRepeat();
    case T::For: return ParseFor();
    case T::Case: return ParseCase();
    case T::Try: return ParseTry();
    case T::Raise: return ParseRaise();
    case T::Exit: return ParseExit();
    // loopDepth counts the loop bodies that enclose this point. When it is zero the error is
    // reported, but the node is still built and the keyword consumed so parsing carries on.
    case T::Break:
    case T::Continue: {
      auto* s = pd.Make<FlowStmt>();
      s->pos = P();
      s->f = tok.t == T::Break ? fBreak : fContinue;
      if (loopDepth == 0) Error(s->pos, tok.t == T::Break ? "Break outside of a loop" : "Continue outside of a loop");
      Advance();
      return s;
    }
    case T::Var:
      SyntaxError(P(), "Variables cannot be declared inside a statement");
    default: return ParseSimpleStatement();
  }
}

Stmt* Compiler::ParseCompound() {
  Expect(T::Begin);
  // A Block is itself a Stmt, so the compound statement is returned as the list it holds, with no
  // wrapper.
  Block* b = ParseStatementList(T::End);
  Expect(T::End);
  return b;
}

Expr* Compiler::ParseExprOf(Type* t) {
  // The position is taken before parsing, so a conversion error points at the start of the
  // expression rather than its end.
  const int pos = P();
  return Convert(Finish(ParseExpr()), t, pos);
}

// "do" and the statement a while or for loop repeats.
Stmt* Compiler::ParseLoopBody() {
  Expect(T::Do);
  // Only the body counts as inside the loop; the condition or bounds were already parsed at the
  // outer depth.
  ++loopDepth;
  Stmt* b = ParseStatement();
  --loopDepth;
  return Useful(b);
}

// A dangling else goes to the innermost if, because a nested ParseIf runs its own Accept(Else)
// first. then and els are null when their statement is empty.
Stmt* Compiler::ParseIf() {
  auto* s = pd.Make<IfStmt>();
  s->pos = P();
  Advance();
  s->cond = ParseExprOf(tBool);
  Expect(T::Then);
  Stmt* t = ParseStatement();
  s->then = Useful(t);
  if (Accept(T::Else)) {
    Stmt* e = ParseStatement();
    s->els = Useful(e);
  }
  return s;
}

Stmt* Compiler::ParseWhile() {
  auto* s = pd.Make<WhileStmt>();
  s->pos = P();
  Advance();
  s->cond = ParseExprOf(tBool);
  s->body = ParseLoopBody();
  return s;
}

Stmt* Compiler::ParseRepeat() {
  auto* s = pd.Make<RepeatStmt>();
  s->pos = P();
  Advance();
  // A repeat body is a statement list, so it needs no begin/end. The Block is only a carrier, and
  // just its list is kept.
  ++loopDepth;
  Block* b = ParseStatementList(T::Until);
  --loopDepth;
  s->body = b->list;
  Expect(T::Until);
  s->cond = ParseExprOf(tBool);
  return s;
}

// The control variable must resolve to a Var symbol of Integer type that is neither by-reference
// nor read-only, and it must be global (level 0) or belong to the current routine's level. Each
// failure substitutes an ErrorExpr so the rest of the header and body still parse.
Stmt* Compiler::ParseFor() {
  auto* s = pd.Make<ForStmt>();
  s->pos = P();
  Advance();
  const int vpos = P();
  const QString vname = ExpectIdent();
  ClassInfo* mo = nullptr;
  int ml = 0;
  Sym* v = Lookup(FoldName(vname), &mo, &ml);
  if (!v || v->k != SK::Var) {
    // An unknown-name error is given only when neither a symbol nor a member (mo) was found;
    // otherwise the name exists but is not a usable variable.
    Error(vpos, v || mo ? QString("For loop control variable must be a simple local or global variable")
                        : QString("Unknown name \"%1\"").arg(vname));
    s->var = ErrorExpr(vpos);
  } else if (v->type->k != TK::Int) {
    Error(vpos, "For loop control variable must be of type Integer");
    s->var = ErrorExpr(vpos);
  } else if (v->isRef || v->readOnly || (v->level != 0 && v->level != Level())) {
    Error(vpos, "For loop control variable must be a simple local or global variable");
    s->var = ErrorExpr(vpos);
  } else {
    s->var = VarAccess(v, vpos);
  }
  Expect(T::Assign);
  s->from = ParseExprOf(tInt);
  // Either keyword is consumed by the Advance below, and down stays false for "to".
  if (tok.t == T::Downto) s->down = true;
  else if (tok.t != T::To) SyntaxError(P(), "\"to\" or \"downto\" expected");
  Advance();
  s->to = ParseExprOf(tInt);
  s->body = ParseLoopBody();
  return s;
}

// A Variant selector is converted to a string first, and isStr is then decided from the resulting
// type. An Error-typed selector passes silently so one fault gives one message. Each branch holds
// comma-separated labels, each either a constant or a lo..hi constant range; a single value is
// stored as the range (v, v). For example, "1, 3..5:" gives ranges (1,1) and (3,5). A label that
// ConstValue rejects adds no range, but the branch is still kept.
Stmt* Compiler::ParseCase() {
  auto* s = pd.Make<CaseStmt>();
  s->pos = P();
  Advance();
  const int spos = P();
  s->sel = Finish(ParseExpr());
  if (s->sel->type->k == TK::Variant) s->sel = Convert(s->sel, tStr, spos);
  s->isStr = s->sel->type->k == TK::Str;
  if (s->sel->type->k != TK::Int && s->sel->type->k != TK::Str && s->sel->type->k != TK::Error) {
    Error(spos, "Ordinal or string expression expected");
  }
  Expect(T::Of);
  while (tok.t != T::End && tok.t != T::Else) {
    CaseStmt::Branch br;
    do {
      const int lpos = P();
      Expr* lo = Finish(ParseSimple());
      Expr* hi = lo;
      int hpos = lpos;
      if (Accept(T::DotDot)) {
        hpos = P();
        hi = Finish(ParseSimple());
      }
      Value a, b;
      if (s->isStr) {
        if (ConstValue(Convert(lo, tStr, lpos), a, lpos) && ConstValue(Convert(hi, tStr, hpos), b, hpos))
          br.strRanges.emplace_back(a.Str(), b.Str());
      } else {
        if (ConstValue(Convert(lo, tInt, lpos), a, lpos) && ConstValue(Convert(hi, tInt, hpos), b, hpos))
          br.ranges.emplace_back(a.i, b.i);
      }
    } while (Accept(T::Comma));
    Expect(T::Colon);
    Stmt* body = ParseStatement();
    br.body = Useful(body);
    s->branches.push_back(std::move(br));
    // The semicolon is optional after the last branch, before end or else.
    if (tok.t == T::End || tok.t == T::Else) break;
    Expect(T::Semi);
  }
  // The else part is a statement list, so it can hold several statements without begin/end.
  if (Accept(T::Else)) {
    Block* e = ParseStatementList(T::End);
    s->els = e;
  }
  Expect(T::End);
  return s;
}

// The body is parsed up to either except or finally, and the token found decides which node is
// built.
Stmt* Compiler::ParseTry() {
  const int pos = P();
  Advance();
  Block* body = ParseStatementList(T::Except, T::Finally);
  if (Accept(T::Finally)) {
    auto* s = pd.Make<TryFinally>();
    s->pos = pos;
    s->traced = false;
    s->body = body;
    s->fin = ParseStatementList(T::End);
    Expect(T::End);
    return s;
  }
  Expect(T::Except);
  auto* s = pd.Make<TryExcept>();
  s->pos = pos;
  s->traced = false;
  s->body = body;
  // exceptDepth is raised only after the try body, so a bare raise is accepted in handlers and the
  // except part but not in the protected body.
  ++exceptDepth;
  // Without any "on" clause, the whole except part becomes els, which runs for any exception.
  if (tok.t == T::On) {
    while (tok.t == T::On) {
      Advance();
      TryExcept::Handler h;
      const int npos = P();
      const QString first = ExpectIdent();
      QString cname = first;
      int cpos = npos;
      QString vname;
      // "on E: EFoo do" names a variable and a class; "on EFoo do" names only the class. first is
      // reinterpreted once the colon is seen.
      if (Accept(T::Colon)) {
        vname = first;
        cpos = P();
        cname = ExpectIdent();
      }
      ClassInfo* mo = nullptr;
      int ml = 0;
      Sym* cs = Lookup(FoldName(cname), &mo, &ml);
      if (!cs || cs->k != SK::Type || cs->type->k != TK::Class) {
        Error(cpos, QString("Unknown class \"%1\"").arg(cname));
      } else {
        h.cls = cs->type->cls;
      }
      Expect(T::Do);
      // The handler gets its own scope at the same level, so its exception variable is visible
      // only in this handler's statement and adds no frame level.
      scopes.push_back(Scope{{}, nullptr, scopes.back().level});
      if (!vname.isEmpty() && h.cls) {
        Sym* v = DeclareVar(vname, h.cls->type, npos);
        v->used = true;
        h.var = VarAccess(v, npos);
      }
      Stmt* hb = ParseStatement();
      scopes.pop_back();
      h.body = hb;
      if (h.cls || !cs) s->handlers.push_back(h);
      // A semicolon is required between handlers except before on, else or end, and any extra
      // semicolons are swallowed.
      if (tok.t != T::On && tok.t != T::Else && tok.t != T::End) Expect(T::Semi);
      while (Accept(T::Semi)) {
      }
    }
    if (Accept(T::Else)) s->els = ParseStatementList(T::End);
  } else {
    s->els = ParseStatementList(T::End);
  }
  --exceptDepth;
  Expect(T::End);
  return s;
}

Stmt* Compiler::ParseRaise() {
  auto* s = pd.Make<RaiseStmt>();
  s->pos = P();
  Advance();
  // A bare raise is recognised by a statement-ending token right after the keyword.
  if (tok.t == T::Semi || tok.t == T::End || tok.t == T::Else || tok.t == T::Eof || tok.t == T::Until) {
    if (exceptDepth == 0) Error(s->pos, "A bare raise is only allowed in an exception handler");
    return s;
  }
  const int epos = P();
  Expr* e = Finish(ParseExpr());
  // The operand must be an object whose class descends from pd.exceptionClass. An Error-typed
  // operand is let through, since its error was already reported.
  if (e->type->k != TK::Error &&
      (e->type->k != TK::Class || !pd.exceptionClass || !e->type->cls->IsA(pd.exceptionClass))) {
    Error(epos, "Exception object expected");
    e = ErrorExpr(epos);
  }
  s->e = e;
  return s;
}

Stmt* Compiler::ParseExit() {
  const int pos = P();
  Advance();
  if (Accept(T::LParen)) {
    const int epos = P();
    Expr* e = Finish(ParseExpr());
    Expect(T::RParen);
    // resultSlot < 0 marks a routine without a result, and an empty rstack means main code. In
    // either case the value has already been parsed, and a plain exit is returned so compilation
    // continues.
    if (rstack.empty() || rstack.back()->r->resultSlot < 0) {
      Error(epos, "Exit with a value is only allowed in a function");
      auto* s = pd.Make<FlowStmt>();
      s->pos = pos;
      s->f = fExit;
      return s;
    }
    RoutineState* rs = rstack.back();
    // The result slot is addressed directly as a local of the innermost routine, and the store
    // becomes an ordinary assignment through MakeAssign.
    auto* lv = pd.Make<LocalVar>();
    lv->pos = pos;
    lv->slot = rs->r->resultSlot;
    lv->type = rs->r->result;
    rs->resultAssigned = true;
    auto* s = pd.Make<ExitValue>();
    s->pos = pos;
    s->store = MakeAssign(lv, e, epos);
    return s;
  }
  auto* s = pd.Make<FlowStmt>();
  s->pos = pos;
  s->f = fExit;
  return s;
}

Stmt* Compiler::ParseSimpleStatement() {
  const int pos = P();
  // Assigning to the function's own name sets its result.
  if (tok.t == T::Ident && !rstack.empty()) {
    ClassInfo* mo = nullptr;
    int ml = 0;
    Sym* s = Lookup(tok.key, &mo, &ml);
    if (s && s->k == SK::Routine) {
      for (auto it = rstack.rbegin(); it != rstack.rend(); ++it) {
        if ((*it)->r == s->routine && (*it)->r->resultSlot >= 0) {
          Token save = tok;
          Advance();
          if (tok.t == T::Assign) {
            Advance();
            const int epos = P();
            Expr* rhs = Finish(ParseExpr());
            Expr* lhs;
            // The innermost routine's result is a local slot. An enclosing routine's result is
            // reached through frames: for a routine at level 1 and code at level 2, hops = 2 - 1 =
            // 1.
            if (it == rstack.rbegin()) {
              auto* lv = pd.Make<LocalVar>();
              lv->slot = (*it)->r->resultSlot;
              lv->type = (*it)->r->result;
              lhs = lv;
            } else {
              auto* fv = pd.Make<FrameVar>();
              fv->hops = Level() - (*it)->level;
              fv->slot = (*it)->r->resultSlot;
              fv->type = (*it)->r->result;
              lhs = fv;
            }
            lhs->pos = pos;
            (*it)->resultAssigned = true;
            return MakeAssign(lhs, rhs, epos);
          }
          // Not an assignment: an ordinary call of the routine.
          Expr* e = Finish(ParsePostfix(ParseIdentifier(save)), false);
          if (!dynamic_cast<CallExpr*>(e) && !dynamic_cast<ErrExpr*>(e)) Error(pos, "Statement expected");
          auto* st = pd.Make<ExprStmt>();
          st->pos = pos;
          st->e = e;
          return st;
        }
      }
    }
  }
  if (tok.t == T::Inherited) {
    Expr* e = ParseInherited();
    auto* st = pd.Make<ExprStmt>();
    st->pos = pos;
    st->e = e;
    return st;
  }
  // A statement starting with "(" is parsed as a factor and anything else as a designator; := then
  // turns it into an assignment.
  Expr* e = tok.t == T::LParen ? ParseFactor() : ParseDesignator();
  if (tok.t == T::Assign) {
    Advance();
    const int epos = P();
    Expr* rhs = Finish(ParseExpr());
    return MakeAssign(e, rhs, epos);
  }
  // Some designators have already produced a whole statement, which is returned unchanged.
  if (auto* fs = dynamic_cast<FnStmtHolder*>(e)) return fs->stmt;
  e = Finish(e, false);
  // Only calls and FnExpr results may stand alone as statements; an Error-typed expression passes
  // to avoid a second message.
  if (!dynamic_cast<CallExpr*>(e) && !dynamic_cast<FnExpr*>(e) && e->type->k != TK::Error)
    Error(pos, "Statement expected");
  auto* st = pd.Make<ExprStmt>();
  st->pos = pos;
  st->e = e;
  return st;
}

// Chooses the statement node for lhs := rhs in this order: a property write, an Error-typed
// operand, a string character, a non-assignable target, and then a node chosen by type and
// storage.
Stmt* Compiler::MakeAssign(Expr* lhs, Expr* rhs, int epos) {
  const int pos = lhs->pos;
  // Properties are handled before the Error-type check. The rhs is converted to the property type
  // and then stored either straight into the backing field or through a setter call.
  if (auto* pe = dynamic_cast<PropExpr*>(lhs)) {
    PropertyDef* p = pe->prop;
    rhs = Convert(rhs, p->type, epos);
    if (p->writeField >= 0) {
      auto* f = pd.Make<ObjField>();
      f->pos = pos;
      f->base = pe->obj;
      f->field = p->writeField;
      f->type = p->type;
      auto* a = pd.Make<Assign>();
      a->pos = pos;
      a->lhs = f;
      a->rhs = rhs;
      return a;
    }
    if (p->writeFn) {
      auto* call = pd.Make<CallExpr>();
      call->pos = pos;
      call->r = p->writeFn;
      call->self = pe->obj;
      call->kind = p->writeFn->isVirtual ? CallKind::Virtual : CallKind::Static;
      call->args.push_back(rhs);
      call->type = tVoid;
      auto* st = pd.Make<ExprStmt>();
      st->pos = pos;
      st->e = call;
      return st;
    }
    Error(pos, QString("Property \"%1\" is read-only").arg(p->name));
    return pd.Make<EmptyStmt>();
  }
  // An EmptyStmt marked traced takes the place of an assignment whose operand already failed, so
  // no further error follows.
  if (lhs->type->k == TK::Error || rhs->type->k == TK::Error) {
    Stmt* s = pd.Make<EmptyStmt>();
    s->pos = pos;
    s->traced = true;
    return s;
  }
  // s[i] := x becomes a character store into the base string, which must itself be assignable and
  // not read-only.
  if (auto* si = dynamic_cast<StrIndex*>(lhs)) {
    if (!si->base->isLValue() || readOnlyExpr(si->base)) {
      Error(pos, "Cannot assign to this expression");
      return pd.Make<EmptyStmt>();
    }
    auto* a = pd.Make<AssignStrChar>();
    a->pos = pos;
    a->str = si->base;
    a->index = si->index;
    a->rhs = Convert(rhs, tStr, epos);
    return a;
  }
  if (!lhs->isLValue() || readOnlyExpr(lhs)) {
    Error(pos, "Cannot assign to this expression");
    Stmt* s = pd.Make<EmptyStmt>();
    s->traced = true;
    return s;
  }
  rhs = Convert(rhs, lhs->type, epos);
  // Assigning the innermost routine's result slot through a local counts as setting the result,
  // the same as assigning to the routine's name.
  if (!rstack.empty()) {
    auto* lv = dynamic_cast<LocalVar*>(lhs);
    if (lv && lv->slot == rstack.back()->r->resultSlot) rstack.back()->resultAssigned = true;
  }
  // DateTime shares the float nodes. Local and global slot targets get dedicated nodes, and other
  // int or float targets get AssignInt or AssignFloat with the full lhs.
  if (lhs->type->k == TK::Int || lhs->type->k == TK::Float || lhs->type->k == TK::DateTime) {
    const bool isInt = lhs->type->k == TK::Int;
    // The generic lambda fills pos, slot and rhs for any of the four slot-assignment node types.
    auto slotAssign = [&]<class N>(N* a, int slot) -> Stmt* {
      a->pos = pos;
      a->slot = slot;
      a->rhs = rhs;
      return a;
    };
    if (auto* lv = dynamic_cast<LocalVar*>(lhs))
      return isInt ? slotAssign(pd.Make<AssignLocalInt>(), lv->slot)
                   : slotAssign(pd.Make<AssignLocalFloat>(), lv->slot);
    if (auto* gv = dynamic_cast<GlobalVar*>(lhs))
      return isInt ? slotAssign(pd.Make<AssignGlobalInt>(), gv->slot)
                   : slotAssign(pd.Make<AssignGlobalFloat>(), gv->slot);
    Assign* a = isInt ? static_cast<Assign*>(pd.Make<AssignInt>()) : pd.Make<AssignFloat>();
    a->pos = pos;
    a->lhs = lhs;
    a->rhs = rhs;
    return a;
  }
  if (lhs->type->k == TK::Str)
    if (Stmt* s = MakeAppend(lhs, rhs)) return s;
  auto* a = pd.Make<Assign>();
  a->pos = pos;
  a->lhs = lhs;
  a->rhs = rhs;
  return a;
}

namespace {
// Two expressions are the same variable only when both are locals, globals or frame variables with
// matching slot (and matching hops and isRef for frame variables). Every other shape compares
// false, so fields or indexed targets never become appends.
bool SameVariable(Expr* x, Expr* y) {
  if (auto* a = dynamic_cast<LocalVar*>(x)) {
    auto* b = dynamic_cast<LocalVar*>(y);
    return b && a->slot == b->slot;
  }
  if (auto* a = dynamic_cast<GlobalVar*>(x)) {
    auto* b = dynamic_cast<GlobalVar*>(y);
    return b && a->slot == b->slot;
  }
  if (auto* a = dynamic_cast<FrameVar*>(x)) {
    auto* b = dynamic_cast<FrameVar*>(y);
    return b && a->hops == b->hops && a->slot == b->slot && a->isRef == b->isRef;
  }
  return false;
}
}  // namespace

// v := v + a + b ... on a string variable becomes an append; nullptr for any other shape.
Stmt* Compiler::MakeAppend(Expr* lhs, Expr* rhs) {
  // Concatenation nests to the left, so "s + a + b" is Concat(Concat(s, a), b). The loop collects
  // right operands innermost-last and stops at the leftmost operand. For s := s + 'x' + y it
  // collects [y, 'x'], finds s on the left, and stores the parts reversed as ['x', y]. s := 'x' +
  // s (leftmost 'x') and s := t (no Concat) both return nullptr.
  std::vector<std::pair<Expr*, int>> parts;
  Expr* e = rhs;
  while (auto* cc = dynamic_cast<Concat*>(e)) {
    parts.emplace_back(cc->b, cc->pos);
    e = cc->a;
  }
  if (parts.empty() || !SameVariable(lhs, e)) return nullptr;
  auto* a = pd.Make<AppendStr>();
  a->pos = lhs->pos;
  a->target = lhs;
  a->parts.assign(parts.rbegin(), parts.rend());
  return a;
}

}  // namespace dzs
