/*
 * Turns Pascal-like script text into types, symbols and routine bodies held in ProgramData, by
 * recursive descent over one current token (tok) with a lexer copy for lookahead. The constructor
 * creates the built-in types and the system scope. CompileUnit compiles each unit's source with
 * that unit's native table and adds its host instances. CompileSource then parses a script's
 * header, uses clause, declarations and top-level statements into pd.mainCode. Scopes form a
 * stack: the system scope, one scope per unit (counted by topScopes), the script's global scope,
 * then one scope per routine body, tracked in rstack. SyntaxError throws SyntaxAbort, which
 * CompileSource catches before unwinding that state.
 */
#include "platform/script/ScriptCompiler.h"

#include <algorithm>

namespace dzs {

// Named types answer with their name; anonymous ones are described by their structure, recursing
// into the element type. For example, an unnamed static array with low 1 and high 3 of Integer
// gives "array [1..3] of Integer". A null type gives "?".
QString Compiler::TypeName(const Type* t) {
  if (!t) return "?";
  if (!t->name.isEmpty()) return t->name;
  switch (t->k) {
    case TK::StaticArr: return QString("array [%1..%2] of %3").arg(t->low).arg(t->high).arg(TypeName(t->elem));
    case TK::DynArr: return QString("array of %1").arg(TypeName(t->elem));
    case TK::Record: return "record";
    case TK::Nil: return "nil";
    case TK::Void: return "procedure";
    default: return "?";
  }
}

Compiler::Compiler(ProgramData& p, ReportFn r, const NativeTable& n)
    : pd(p), report(std::move(r)), natives(&n) {
  // Each built-in type exists once per Compiler, and later code compares types by pointer (for
  // example r->result != tVoid, or res == decl->result), so these pointers are what identify the
  // types.
  tError = pd.NewType(TK::Error, "?");
  tVoid = pd.NewType(TK::Void, "");
  tInt = pd.NewType(TK::Int, "Integer");
  tFloat = pd.NewType(TK::Float, "Float");
  tBool = pd.NewType(TK::Bool, "Boolean");
  tStr = pd.NewType(TK::Str, "String");
  tDT = pd.NewType(TK::DateTime, "DateTime");
  tVariant = pd.NewType(TK::Variant, "Variant");
  tNil = pd.NewType(TK::Nil, "nil");
  // Anonymous dynamic array whose element type is Variant, set right after creation because
  // NewType takes only a kind and a name.
  tVarArray = pd.NewType(TK::DynArr, "");
  tVarArray->elem = tVariant;
  // Scope 0 is the system scope and the only scope at this point, so DeclareBuiltins puts
  // everything there. Registering "system" lets a script write "uses system".
  scopes.emplace_back();  // system scope
  unitNames.insert("system");
  DeclareBuiltins();
}

Compiler::~Compiler() = default;

void Compiler::DeclareBuiltins() {
  auto type = [&](const char* n, Type* t) {
    Sym* s = NewSym(SK::Type, n, 0);
    s->type = t;
    Declare(s);
  };
  type("Integer", tInt);
  type("Float", tFloat);
  type("Boolean", tBool);
  type("String", tStr);
  type("DateTime", tDT);
  type("Variant", tVariant);
  auto cnst = [&](const char* n, Type* t, Value v) {
    Sym* s = NewSym(SK::Const, n, 0);
    s->type = t;
    s->value = v;
    Declare(s);
  };
  // All built-in symbols get position 0, since they have no place in any source text.
  cnst("True", tBool, Value::FromBool(true));
  cnst("False", tBool, Value::FromBool(false));
  cnst("Null", tVariant, Value::MakeNull());
  // Unassigned is the default-constructed Value, distinct from Null, which is built by MakeNull.
  cnst("Unassigned", tVariant, Value());
  const std::pair<const char*, int> b[] = {{"Length", bLength}, {"SetLength", bSetLength},
                                           {"High", bHigh}, {"Low", bLow}, {"Inc", bInc},
                                           {"Dec", bDec}, {"Assigned", bAssigned}, {"Abs", bAbs},
                                           {"Sqr", bSqr}, {"Min", bMin}, {"Max", bMax},
                                           {"Ord", bOrd}};
  // Built-in routines carry only their code in s->builtin, with no type or Routine.
  for (const auto& e : b) {
    Sym* s = NewSym(SK::Builtin, e.first, 0);
    s->builtin = e.second;
    Declare(s);
  }
}

// ---------------------------------------------------------------- tokens and messages

void Compiler::Advance() {
  // prev keeps the token just consumed. A lexer error token is turned into a syntax error at once,
  // which throws, so callers never see T::Error as the current token.
  prev = tok;
  tok = lex->Next();
  if (tok.t == T::Error) SyntaxError(P(tok), tok.text);
}

// Consumes the token only when it matches; otherwise nothing changes.
bool Compiler::Accept(T t) {
  if (tok.t != t) return false;
  Advance();
  return true;
}

void Compiler::Expect(T t) {
  if (tok.t == t) {
    Advance();
    return;
  }
  // SyntaxError throws, so Expect returns only after a match.
  SyntaxError(P(), QString("%1 expected").arg(Lexer::Describe(t)));
}

QString Compiler::ExpectIdent() {
  // On a non-identifier this aborts through SyntaxError, so the returned text always comes from an
  // identifier token.
  if (tok.t != T::Ident) SyntaxError(P(), "Identifier expected");
  QString s = tok.text;
  Advance();
  return s;
}

// Directives such as "virtual" or "read" arrive as plain identifiers. Comparing the token's key
// with the lowercase word keeps them usable as ordinary names everywhere else.
bool Compiler::IsDirective(const char* word) const {
  return tok.t == T::Ident && tok.key == QLatin1String(word);
}

Token Compiler::Peek() {
  // Advancing a copy of the whole lexer leaves the real position untouched. Each call costs a
  // lexer copy, and the section loops call it up to twice per iteration.
  Lexer copy = *lex;
  return copy.Next();
}

void Compiler::SyntaxError(int pos, const QString& msg) {
  // Always counts an error and always throws. The message counter only caps how many are reported;
  // errors keeps counting. While a unit is compiled, its name prefixes the text.
  ++errors;
  if (messages++ < MaxMessages)
    report(smSyntaxError, unitName.isEmpty() ? msg : QString("Unit \"%1\": %2").arg(unitName, msg), pos);
  throw SyntaxAbort{};
}

void Compiler::Error(int pos, const QString& msg) {
  // Parsing goes on after an ordinary error. Past MaxMessages, reports are silenced, and once the
  // shared counter passes four times MaxMessages the compile aborts. If MaxMessages were 10 and
  // only errors occurred, the 11th through 40th would be silent and the 41st would throw.
  ++errors;
  if (messages++ < MaxMessages)
    report(smError, unitName.isEmpty() ? msg : QString("Unit \"%1\": %2").arg(unitName, msg), pos);
  else if (messages > MaxMessages * 4) throw SyntaxAbort{};
}

void Compiler::Warning(int pos, const QString& msg) {
  // Suppressed entirely for system sources. Warnings and hints draw on the same message counter as
  // errors but never raise the error count.
  if (!system && messages++ < MaxMessages) report(smWarning, msg, pos);
}

void Compiler::Hint(int pos, const QString& msg) {
  if (!system && messages++ < MaxMessages) report(smHint, msg, pos);
}

// n binds to either exprNest or nest, so expression nesting and statement or type nesting are
// limited separately. The +1 leaves the outermost level uncounted.
Compiler::NestGuard::NestGuard(Compiler& cc, int pos, bool Expr) : n(Expr ? cc.exprNest : cc.nest) {
  // The outermost statement, type or expression is not nested in another: level 0.
  if (++n > MaxNesting + 1) {
    // The counter is lowered before throwing, because a constructor that throws leaves no object
    // whose destructor could undo the increment.
    --n;
    cc.SyntaxError(pos, "Nesting too deep");
  }
}

void Compiler::CheckDepth(Expr* e) {
  // Rejects an expression whose recorded depth exceeds MaxExprDepth, aborting the whole compile.
  if (e->depth > MaxExprDepth) SyntaxError(e->pos, "Expression too complex");
}

// ---------------------------------------------------------------- symbols

Compiler::Sym* Compiler::NewSym(SK k, const QString& name, int pos) {
  // symStore owns every symbol. Since a unique_ptr's target does not move when the vector grows,
  // the raw pointer returned stays valid for the Compiler's lifetime.
  auto s = std::make_unique<Sym>();
  s->k = k;
  s->name = name;
  s->pos = pos;
  Sym* r = s.get();
  symStore.push_back(std::move(s));
  return r;
}

void Compiler::Declare(Sym* s) {
  // Names are matched case-insensitively through FoldName. Only the innermost scope is checked, so
  // a name may shadow an outer one. On a duplicate, the first declaration stays and the new symbol
  // is simply not entered.
  const QString key = FoldName(s->name);
  Scope& sc = scopes.back();
  if (sc.syms.contains(key)) {
    Error(s->pos, QString("Name \"%1\" already exists").arg(s->name));
    return;
  }
  sc.syms.insert(key, s);
}

// Searches from the innermost scope outward. In each scope it tries the scope's own symbols first,
// then, for a method body, the class's fields, methods and properties. A member hit returns
// nullptr with memberOf set, so callers must check memberOf. memberLevel is written only on a
// member hit, which is why each shown caller sets ml beforehand. Inside a method, a local X
// therefore wins over field X, which in turn wins over a global X.
Compiler::Sym* Compiler::Lookup(const QString& key, ClassInfo** memberOf, int* memberLevel) {
  *memberOf = nullptr;
  for (int i = int(scopes.size()) - 1; i >= 0; --i) {
    Scope& sc = scopes[size_t(i)];
    auto it = sc.syms.find(key);
    if (it != sc.syms.end()) return it.value();
    if (sc.cls && (sc.cls->fieldIndex.contains(key) || sc.cls->FindMethod(key) || sc.cls->FindProp(key))) {
      *memberOf = sc.cls;
      *memberLevel = sc.level;
      return nullptr;
    }
  }
  return nullptr;
}

int Compiler::NewSlot(Type* t) {
  // With no routine being compiled the slot is global, indexed into pd.globalTypes. Otherwise it
  // follows the slots LayoutRoutine placed: in a method with two parameters, Self takes 0, the
  // parameters take 1 and 2, and the first local takes 3.
  if (rstack.empty()) {
    pd.globalTypes.push_back(t);
    return int(pd.globalTypes.size()) - 1;
  }
  Routine* r = rstack.back()->r;
  r->slotTypes.push_back(t);
  return int(r->slotTypes.size()) - 1;
}

Compiler::Sym* Compiler::DeclareVar(const QString& name, Type* t, int pos) {
  Sym* s = NewSym(SK::Var, name, pos);
  s->type = t;
  s->level = Level();
  s->slot = NewSlot(t);
  Declare(s);
  // Only routine locals are recorded, for the unused-variable hint; Self, parameters and Result
  // never pass through here.
  if (!rstack.empty()) rstack.back()->locals.push_back(s);
  return s;
}

// ---------------------------------------------------------------- program

void Compiler::CompileSource(const QString& src, bool sys) {
  // The system flag decides whether warnings and hints are shown, whether "external" is accepted,
  // and whether classes are registered by name. lex points at this stack Lexer and is cleared at
  // the end so it never dangles.
  system = sys;
  Lexer lx(src);
  lex = &lx;
  mainOut = &pd.mainCode;
  // The script's global scope is pushed only when just the system and unit scopes exist. The final
  // resize keeps it, so a later script compile reuses it and earlier globals stay visible.
  if (!sys && scopes.size() == topScopes) scopes.emplace_back();  // the script's own global scope
  try {
    Advance();
    if (tok.t == T::Program) {
      Advance();
      ExpectIdent();
      Expect(T::Semi);
    }
    if (tok.t == T::Uses) ParseUses();
    // Remembering these counts limits the checks below to routines and classes added by this
    // source. After an abort the checks are skipped altogether.
    const size_t firstRoutine = pd.routines.size();
    const size_t firstClass = pd.classes.size();
    ParseTopLevel();
    for (size_t k = firstRoutine; k < pd.routines.size(); ++k) {
      Routine* r = pd.routines[k].get();
      if (!r->defined) Error(r->declPos, QString("Unsatisfied forward declaration of \"%1\"").arg(r->name));
    }
    for (size_t k = firstClass; k < pd.classes.size(); ++k)
      if (!pd.classes[k]->complete)
        Error(pd.classes[k]->declPos, QString("Class \"%1\" is declared but not defined").arg(pd.classes[k]->name));
  } catch (SyntaxAbort&) {
  }
  // Leave the scopes as they were at top level, whatever the abort left open.
  while (!rstack.empty()) {
    // RoutineState objects are allocated with new. After an abort, the bodies still open are freed
    // here; on a normal path ParseRoutineBody frees its own.
    delete rstack.back();
    rstack.pop_back();
  }
  // A system source keeps only the system and unit scopes; a script also keeps its global scope.
  // The nesting counters restart at zero for the next compile.
  scopes.resize(sys ? topScopes : topScopes + 1);
  nest = 0;
  exprNest = 0;
  lex = nullptr;
}

void Compiler::CompileUnit(const QString& name, const QString& src, const NativeTable& unitNatives,
                           const std::vector<UnitInstance>& instances) {
  // Drops everything above the unit scopes, including any script global scope, then opens and
  // counts a new unit scope that stays visible to later units and scripts. Units must therefore be
  // compiled before the script whose globals should survive.
  scopes.resize(topScopes);
  scopes.emplace_back();
  ++topScopes;
  unitName = name;
  const NativeTable* saved = natives;
  // "external" directives in this unit resolve against its own native table, and the previous
  // table is restored afterwards.
  natives = &unitNatives;
  CompileSource(src, true);
  // After the source, each host instance becomes a read-only global of a class from this unit. It
  // is declared in the unit's scope, which the system-source resize keeps, with a global slot
  // because rstack is empty here. Its hostInstance index pairs the class with the instance's make
  // entry in pd.hostInstances.
  for (const UnitInstance& in : instances) {
    ClassInfo* mo = nullptr;
    int ml = 0;
    Sym* cs = Lookup(FoldName(in.className), &mo, &ml);
    if (!cs || cs->k != SK::Type || cs->type->k != TK::Class) {
      Error(0, QString("Unknown class \"%1\" of \"%2\"").arg(in.className, in.name));
      continue;
    }
    Sym* s = NewSym(SK::Var, in.name, 0);
    s->type = cs->type;
    s->level = 0;
    s->slot = NewSlot(cs->type);
    s->readOnly = true;
    s->hostInstance = int(pd.hostInstances.size());
    pd.hostInstances.push_back({cs->type->cls, in.make});
    Declare(s);
  }
  natives = saved;
  unitName.clear();
  // A unit's name is registered only after its own source is compiled, so that source cannot name
  // itself in its uses clause.
  unitNames.insert(FoldName(name));
}

void Compiler::ParseUses() {
  // Skips "uses"; the names are only checked against unitNames and load nothing.
  Advance();
  for (;;) {
    const int pos = P();
    const QString name = ExpectIdent();
    // Every unit the engine knows is always visible; only its name is checked here.
    if (!unitNames.contains(FoldName(name))) Error(pos, QString("Unknown unit \"%1\"").arg(name));
    if (!Accept(T::Comma)) break;
  }
  Expect(T::Semi);
}

void Compiler::ParseTopLevel() {
  // Declarations and statements may interleave at top level. A statement must be followed by ';'
  // unless the text ends there, and a begin…end block followed by '.' ends the program.
  while (tok.t != T::Eof) {
    switch (tok.t) {
      case T::Const: ParseConstSection(); continue;
      case T::Var: ParseVarSection(*mainOut); continue;
      case T::Type: ParseTypeSection(); continue;
      case T::Procedure:
      case T::Function:
      case T::Constructor:
      case T::Destructor: ParseRoutine(); continue;
      case T::Semi: Advance(); continue;
      case T::Begin: {
        Stmt* s = ParseCompound();
        mainOut->push_back(s);
        if (tok.t == T::Dot) return;  // end of program; whatever follows is not read
        if (tok.t == T::Eof) return;
        Expect(T::Semi);
        continue;
      }
      default: {
        Stmt* s = ParseStatement();
        mainOut->push_back(s);
        if (tok.t == T::Eof) return;
        Expect(T::Semi);
      }
    }
  }
}

// ---------------------------------------------------------------- declarations

void Compiler::ParseConstSection() {
  // The section continues while an identifier is followed by '=' or ':', so a statement such as "x
  // := 1" (an assignment token, not '=') ends it.
  Advance();
  do {
    const int pos = P();
    const QString name = ExpectIdent();
    Type* declared = nullptr;
    if (Accept(T::Colon)) declared = ParseTypeRef();
    Expect(T::Eq);
    const int epos = P();
    Expr* e = Finish(ParseExpr());
    // A declared type converts the value first, so "const C: Float = 1" holds a Float.
    if (declared) e = Convert(e, declared, epos);
    Sym* s = NewSym(SK::Const, name, pos);
    s->type = e->type;
    // If the value cannot be evaluated, the symbol is still declared, with the error type, so
    // later references resolve.
    if (!ConstValue(e, s->value, epos)) s->type = tError;
    // Any kind ordered after Variant in TK, as well as Void, cannot be a constant.
    if (s->type->k != TK::Error && (s->type->k > TK::Variant || s->type->k == TK::Void)) {
      Error(epos, "Constant expression expected");
      s->type = tError;
    }
    Declare(s);
    Expect(T::Semi);
  } while (tok.t == T::Ident && (Peek().t == T::Eq || Peek().t == T::Colon));
}

// "a, b, c": each name with its place.
std::vector<std::pair<QString, int>> Compiler::ParseNameList() {
  std::vector<std::pair<QString, int>> names;
  do {
    const int pos = P();
    names.emplace_back(ExpectIdent(), pos);
  } while (Accept(T::Comma));
  return names;
}

// Every name in a group receives the same type and the same initializer expression object, as
// separate assignments appended to out. With no ':' the type is taken from the initializer, and
// nil or a procedure call cannot give one.
void Compiler::ParseVarSection(std::vector<Stmt*>& out) {
  Advance();
  // Inside a routine any following identifier continues the section, because only declarations or
  // "begin" may come next. At top level a statement may follow, so the section continues only when
  // ':' or ',' comes after the name.
  do {
    const std::vector<std::pair<QString, int>> names = ParseNameList();
    Type* t = nullptr;
    if (Accept(T::Colon)) t = ParseTypeRef();
    Expr* init = nullptr;
    int ipos = 0;
    if (tok.t == T::Eq || tok.t == T::Assign) {
      Advance();
      ipos = P();
      init = Finish(ParseExpr());
      if (!t) {
        t = init->type;
        if (t->k == TK::Nil || t->k == TK::Void) {
          Error(ipos, "Cannot infer the type of the variable");
          t = tError;
        }
      }
    } else if (!t) {
      SyntaxError(P(), "\":\" expected");
    }
    for (const auto& n : names) {
      Sym* s = DeclareVar(n.first, t, n.second);
      if (init) {
        Expr* lhs = VarAccess(s, n.second);
        // Reset after building the assignment target so that the initializer alone does not count
        // as a use for the unused-variable hint.
        s->used = false;
        out.push_back(MakeAssign(lhs, init, ipos));
      }
    }
    Expect(T::Semi);
  } while (tok.t == T::Ident &&
           (!rstack.empty() || Peek().t == T::Colon || Peek().t == T::Comma));
}

void Compiler::ParseTypeSection() {
  // Classes go through ParseClassType, which declares its own symbol and may complete an earlier
  // forward declaration; other types are declared here.
  Advance();
  do {
    const int pos = P();
    const QString name = ExpectIdent();
    Expect(T::Eq);
    // A class declared forward earlier in the section is completed here.
    if (tok.t == T::Class) {
      ParseClassType(name, pos);
    } else {
      Type* t = ParseType(name);
      Sym* s = NewSym(SK::Type, name, pos);
      s->type = t;
      Declare(s);
    }
    Expect(T::Semi);
  } while (tok.t == T::Ident && Peek().t == T::Eq);
}

Type* Compiler::ParseTypeRef() {
  // Anonymous array and record types may be written inline. Anything else must name a type, and an
  // unknown name yields the error type without aborting.
  if (tok.t == T::Array || tok.t == T::Record) return ParseType(QString());
  const int pos = P();
  const QString name = ExpectIdent();
  ClassInfo* mo = nullptr;
  int ml = 0;
  Sym* s = Lookup(FoldName(name), &mo, &ml);
  if (!s || s->k != SK::Type) {
    Error(pos, QString("Unknown type \"%1\"").arg(name));
    return tError;
  }
  return s->type;
}

Type* Compiler::ParseType(const QString& name) {
  // Counts nesting, so deeply nested "array of array of …" aborts instead of recursing without
  // bound.
  NestGuard g(*this, P());
  if (tok.t == T::Array) return ParseArrayType(name);
  if (tok.t == T::Record) return ParseRecordType(name);
  if (tok.t == T::Class) {
    Error(P(), "Class types must be declared in a type section");
    return tError;
  }
  Type* t = ParseTypeRef();
  return t;
}

Type* Compiler::ParseArrayType(const QString& name) {
  const int pos = P();
  Advance();
  // "array [1..2, 0..4] of Integer" builds nested static arrays from the last dimension outward.
  // First comes [0..4] with 5×max(Integer cells, 1) cells, then [1..2] of that with twice as many.
  // Only the outermost array gets the name.
  if (Accept(T::LBracket)) {
    std::vector<std::pair<int64_t, int64_t>> dims;
    do {
      const int lpos = P();
      const int64_t lo = ConstInt(Finish(ParseSimple()), lpos);
      Expect(T::DotDot);
      const int hpos = P();
      const int64_t hi = ConstInt(Finish(ParseSimple()), hpos);
      if (hi < lo) {
        Error(hpos, "Upper bound is less than lower bound");
        // An inverted range is reported and kept as a single-element range, so parsing can
        // continue.
        dims.emplace_back(lo, lo);
      } else {
        dims.emplace_back(lo, hi);
      }
    } while (Accept(T::Comma));
    Expect(T::RBracket);
    Expect(T::Of);
    Type* elem = ParseType(QString());
    for (size_t k = dims.size(); k-- > 0;) {
      Type* t = pd.NewType(TK::StaticArr, k == 0 ? name : QString());
      t->elem = elem;
      t->low = dims[k].first;
      t->high = dims[k].second;
      // Computed in long double so that bounds near the int64 limits cannot overflow before the
      // size check. An oversized dimension is cut to one element.
      const long double count = (long double)t->high - (long double)t->low + 1;
      const long double cells = count * (long double)std::max<int64_t>(elem->cells, 1);
      if (cells > MaxStaticCells) {
        Error(pos, "Array type too large");
        t->high = t->low;
        t->cells = elem->cells;
      } else {
        t->cells = int64_t(cells);
      }
      elem = t;
    }
    return elem;
  }
  Expect(T::Of);
  Type* elem = ParseType(QString());
  Type* t = pd.NewType(TK::DynArr, name);
  t->elem = elem;
  return t;
}

Type* Compiler::ParseRecordType(const QString& name) {
  const int pos = P();
  Advance();
  // Each record gets its own RecordInfo in pd.records; the Type holds only a pointer to it.
  Type* t = pd.NewType(TK::Record, name);
  pd.records.push_back(std::make_unique<RecordInfo>());
  t->rec = pd.records.back().get();
  int64_t cells = 0;
  while (tok.t != T::End) {
    const std::vector<std::pair<QString, int>> names = ParseNameList();
    Expect(T::Colon);
    Type* ft = ParseType(QString());
    for (const auto& n : names) {
      const QString key = FoldName(n.first);
      if (t->rec->index.contains(key)) Error(n.second, QString("Name \"%1\" already exists").arg(n.first));
      t->rec->index.insert(key, int(t->rec->fields.size()));
      t->rec->fields.push_back({n.first, ft});
      // Every field takes at least one cell. After a size error the running count restarts at 1,
      // so one oversized field reports once rather than once per later field.
      cells += std::max<int64_t>(ft->cells, 1);
      if (cells > MaxStaticCells) {
        Error(pos, "Record type too large");
        cells = 1;
      }
    }
    if (tok.t != T::End) Expect(T::Semi);
  }
  Advance();
  t->cells = std::max<int64_t>(cells, 1);
  return t;
}

Type* Compiler::ParseClassType(const QString& name, int pos) {
  Advance();  // class
  // An incomplete class of the same name in the innermost scope is a forward declaration and is
  // completed instead of being declared again.
  const QString key = FoldName(name);
  ClassInfo* ci = nullptr;
  {
    auto it = scopes.back().syms.find(key);
    if (it != scopes.back().syms.end() && it.value()->k == SK::Type && it.value()->type->k == TK::Class &&
        !it.value()->type->cls->complete)
      ci = it.value()->type->cls;
  }
  // The parent defaults to pd.objectClass, which stays null until a system source defines TObject.
  ClassInfo* parent = pd.objectClass;
  bool hasParent = false;
  if (Accept(T::LParen)) {
    hasParent = true;
    const int ppos = P();
    const QString pname = ExpectIdent();
    ClassInfo* mo = nullptr;
    int ml = 0;
    Sym* ps = Lookup(FoldName(pname), &mo, &ml);
    if (!ps || ps->k != SK::Type || ps->type->k != TK::Class) {
      Error(ppos, QString("Unknown class \"%1\"").arg(pname));
    } else if (!ps->type->cls->complete) {
      Error(ppos, QString("Class \"%1\" is not yet completely defined").arg(pname));
    } else {
      parent = ps->type->cls;
    }
    Expect(T::RParen);
  }
  if (!ci) {
    pd.classes.push_back(std::make_unique<ClassInfo>());
    ci = pd.classes.back().get();
    ci->name = name;
    ci->declPos = pos;
    ci->type = pd.NewType(TK::Class, name);
    ci->type->cls = ci;
    Sym* s = NewSym(SK::Type, name, pos);
    s->type = ci->type;
    Declare(s);
    if (system) pd.classByName.insert(key, ci);  // the classes C++ code may raise
  }
  // "class;" is a forward declaration, while "class(TParent);" is a complete class with no body.
  if (tok.t == T::Semi && !hasParent) return ci->type;  // forward declaration
  ci->parent = parent;
  if (parent) {
    // Each class holds its ancestors' fields and virtual methods: bound what a text can ask for.
    ci->depth = parent->depth + 1;
    if (ci->depth > MaxClassDepth) SyntaxError(pos, "Too many ancestor classes");
    // inheritedEntries is cumulative over the whole Compiler. Since each class copies its parent's
    // fields and VMT, a long chain of classes copies 1, 2, 3, … entries, and this bounds that
    // total.
    inheritedEntries += int64_t(parent->fields.size() + parent->vmt.size());
    if (inheritedEntries > MaxInheritedEntries) SyntaxError(pos, "Too many inherited class members");
    ci->fields = parent->fields;
    ci->fieldIndex = parent->fieldIndex;
    ci->vmt = parent->vmt;
  }
  // TObject and Exception are recognized by folded name, only in system sources, and the first
  // definition of each is kept.
  if (FoldName(name) == "tobject" && system && !pd.objectClass) pd.objectClass = ci;
  if (FoldName(name) == "exception" && system && !pd.exceptionClass) pd.exceptionClass = ci;
  // Marked complete before its body, so the end-of-source check treats the class as defined even
  // if its body reports errors.
  ci->complete = true;
  if (tok.t != T::Semi) {
    ParseClassBody(ci);
    Expect(T::End);
  }
  return ci->type;
}

void Compiler::ParseClassBody(ClassInfo* ci) {
  // Visibility words are skipped and have no effect. Each member counts one nesting level.
  while (tok.t != T::End) {
    NestGuard g(*this, P());
    if (IsDirective("private") || IsDirective("protected") || IsDirective("public") ||
        IsDirective("published")) {
      Advance();
      continue;
    }
    if (tok.t == T::Procedure || tok.t == T::Function || tok.t == T::Constructor ||
        tok.t == T::Destructor) {
      const RK kind = tok.t == T::Procedure ? RK::Proc
                      : tok.t == T::Function ? RK::Func
                      : tok.t == T::Constructor ? RK::Ctor
                                                : RK::Dtor;
      const int pos = P();
      Advance();
      const QString mname = ExpectIdent();
      const QString key = FoldName(mname);
      // Only fields and the VMT are copied from the parent, not the methods map. A method may
      // therefore reuse an inherited method name, as "override" needs, but not an inherited field
      // name.
      if (ci->methods.contains(key) || ci->props.contains(key) || ci->fieldIndex.contains(key)) {
        Error(pos, QString("Name \"%1\" already exists").arg(mname));
      }
      Routine* r = ParseRoutineHeader(ci, kind, pos, mname);
      ParseDirectives(r, true);
      ci->methods.insert(key, r);
      continue;
    }
    if (tok.t == T::Property) {
      const int pos = P();
      Advance();
      auto pr = std::make_unique<PropertyDef>();
      pr->name = ExpectIdent();
      Expect(T::Colon);
      pr->type = ParseTypeRef();
      // A field accessor must have a type assignable both ways with the property. A reader method
      // must be a function without parameters whose result is assignable to the property. A writer
      // must be a procedure taking one non-var parameter that accepts the property's type. Fields
      // are found only if declared above the property.
      auto accessor = [&](bool write) {
        const int apos = P();
        const QString an = ExpectIdent();
        const QString ak = FoldName(an);
        auto fi = ci->fieldIndex.find(ak);
        if (fi != ci->fieldIndex.end()) {
          if (!Assignable(ci->fields[size_t(fi.value())].type, pr->type) ||
              !Assignable(pr->type, ci->fields[size_t(fi.value())].type))
            Error(apos, QString("Incompatible types: \"%1\" and \"%2\"")
                            .arg(TypeName(ci->fields[size_t(fi.value())].type), TypeName(pr->type)));
          (write ? pr->writeField : pr->readField) = fi.value();
          return;
        }
        Routine* m = ci->FindMethod(ak);
        if (!m) {
          Error(apos, QString("Unknown field or method \"%1\"").arg(an));
          return;
        }
        if (write) {
          if (m->kind != RK::Proc || m->params.size() != 1 || m->params[0].mode == PM::Var ||
              !Assignable(pr->type, m->params[0].type))
            Error(apos, QString("Method \"%1\" cannot write the property").arg(an));
          else
            pr->writeFn = m;
        } else {
          if (m->kind != RK::Func || !m->params.empty() || !Assignable(m->result, pr->type))
            Error(apos, QString("Method \"%1\" cannot read the property").arg(an));
          else
            pr->readFn = m;
        }
      };
      if (IsDirective("read")) {
        Advance();
        accessor(false);
      }
      if (IsDirective("write")) {
        Advance();
        accessor(true);
      }
      if (pr->readField < 0 && !pr->readFn && pr->writeField < 0 && !pr->writeFn)
        Error(pos, "Property needs a read or write accessor");
      Expect(T::Semi);
      const QString key = FoldName(pr->name);
      if (ci->props.contains(key) || ci->methods.contains(key) || ci->fieldIndex.contains(key))
        Error(pos, QString("Name \"%1\" already exists").arg(pr->name));
      // ci->props keeps a raw pointer, and ownership passes to pd.props; the object itself does
      // not move.
      ci->props.insert(key, pr.get());
      pd.props.push_back(std::move(pr));
      continue;
    }
    // fields
    const std::vector<std::pair<QString, int>> names = ParseNameList();
    Expect(T::Colon);
    Type* ft = ParseType(QString());
    for (const auto& n : names) {
      const QString key = FoldName(n.first);
      auto own = ci->fieldIndex.find(key);
      // fieldIndex already holds the inherited fields, so a new field may not repeat an ancestor's
      // field name.
      if (own != ci->fieldIndex.end() || ci->methods.contains(key) || ci->props.contains(key)) {
        Error(n.second, QString("Name \"%1\" already exists").arg(n.first));
        continue;
      }
      ci->fieldIndex.insert(key, int(ci->fields.size()));
      ci->fields.push_back({n.first, ft});
    }
    Expect(T::Semi);
  }
}

void Compiler::ParseParams(std::vector<ParamDef>& params) {
  // No parentheses and "()" both give an empty list. Groups are separated by ';', and each new
  // name is compared with every earlier parameter.
  if (!Accept(T::LParen)) return;
  if (Accept(T::RParen)) return;
  do {
    PM mode = PM::Value;
    if (Accept(T::Var)) mode = PM::Var;
    else if (Accept(T::Const)) mode = PM::Const;
    const std::vector<std::pair<QString, int>> names = ParseNameList();
    Expect(T::Colon);
    Type* t = ParseTypeRef();
    for (const auto& n : names) {
      for (auto& q : params)
        if (FoldName(q.name) == FoldName(n.first)) Error(n.second, QString("Name \"%1\" already exists").arg(n.first));
      params.push_back({n.first, t, mode});
    }
  } while (Accept(T::Semi));
  Expect(T::RParen);
}

Routine* Compiler::ParseRoutineHeader(ClassInfo* cls, RK kind, int pos, const QString& name) {
  pd.routines.push_back(std::make_unique<Routine>());
  Routine* r = pd.routines.back().get();
  // Methods are named "Class.Method". Their level is always 1 because method bodies stand at top
  // level; other routines sit one level below the current one.
  r->name = cls ? cls->name + "." + name : name;
  r->kind = kind;
  r->cls = cls;
  r->declPos = pos;
  r->level = cls ? 1 : Level() + 1;
  ParseParams(r->params);
  r->result = tVoid;
  if (kind == RK::Func) {
    Expect(T::Colon);
    r->result = ParseTypeRef();
  } else if (kind == RK::Ctor && cls) {
    // A constructor's result is its class, yet LayoutRoutine gives constructors no Result slot.
    r->result = cls->type;
  }
  Expect(T::Semi);
  LayoutRoutine(r);
  return r;
}

void Compiler::ParseDirectives(Routine* r, bool inClass) {
  // Directives are read one at a time, each followed by ';', until a non-directive token appears.
  for (;;) {
    const int pos = P();
    if (IsDirective("virtual") && inClass) {
      Advance();
      if (r->kind == RK::Ctor) Error(pos, "Constructors cannot be virtual");
      else if (r->vmtIndex < 0) {
        r->isVirtual = true;
        // A new virtual method takes the next free VMT index; one that already has an index keeps
        // it.
        r->vmtIndex = int(r->cls->vmt.size());
        r->cls->vmt.push_back(r);
      }
    } else if (IsDirective("override") && inClass) {
      Advance();
      // The unqualified name is cut from r->name: for "TFoo.Draw" in class TFoo, mid(5) gives
      // "Draw". The check compares only parameter count, result type and kind.
      Routine* base = r->cls->parent ? r->cls->parent->FindMethod(FoldName(r->name.mid(r->cls->name.size() + 1))) : nullptr;
      if (!base || !base->isVirtual) {
        Error(pos, QString("No virtual method \"%1\" to override").arg(r->name));
      } else if (base->params.size() != r->params.size() || base->result != r->result ||
                 base->kind != r->kind) {
        Error(pos, QString("Declaration of \"%1\" differs from the overridden method").arg(r->name));
      } else {
        r->isVirtual = true;
        r->vmtIndex = base->vmtIndex;
        r->cls->vmt[size_t(r->vmtIndex)] = r;
      }
    } else if (IsDirective("abstract") && inClass) {
      Advance();
      if (!r->isVirtual) Error(pos, "Only virtual methods can be abstract");
      r->isAbstract = true;
      // Marked defined so that no body is expected and no unsatisfied-declaration error is raised.
      r->defined = true;
    } else if (IsDirective("external") && system) {
      Advance();
      // Natives are looked up by the folded, qualified routine name, and only in system sources.
      auto it = natives->find(FoldName(r->name));
      if (it == natives->end()) {
        Error(pos, QString("Unknown external routine \"%1\"").arg(r->name));
      } else {
        r->native = it.value();
        r->defined = true;
      }
    } else if (IsDirective("forward") && !inClass) {
      Advance();
      r->forward = true;
    } else {
      break;
    }
    Expect(T::Semi);
  }
}

void Compiler::LayoutRoutine(Routine* r) {
  // Slots go Self, parameters, then Result. For "function TFoo.Get(a, b: Integer): String" that
  // gives Self 0, a 1, b 2, Result 3 and a frame of 4. Clearing first lets ParseRoutineBody lay
  // the routine out again before its locals are appended.
  r->slotTypes.clear();
  if (r->cls) {
    r->selfSlot = 0;
    r->slotTypes.push_back(r->cls->type);
  }
  r->firstParam = int(r->slotTypes.size());
  for (auto& p : r->params) r->slotTypes.push_back(p.type);
  if (r->result != tVoid && r->kind != RK::Ctor) {
    r->resultSlot = int(r->slotTypes.size());
    r->slotTypes.push_back(r->result);
  }
  r->frameSize = int(r->slotTypes.size());
}

void Compiler::ParseRoutine() {
  const RK kind = tok.t == T::Procedure ? RK::Proc
                  : tok.t == T::Function ? RK::Func
                  : tok.t == T::Constructor ? RK::Ctor
                                            : RK::Dtor;
  const int pos = P();
  NestGuard g(*this, pos);
  Advance();
  const int npos = P();
  QString name = ExpectIdent();
  // "Class.Method" introduces the body of a method, which is matched against the declaration in
  // the class.
  if (Accept(T::Dot)) {
    // Body of a method declared in its class.
    if (!rstack.empty()) SyntaxError(npos, "Method bodies must stand at the top level");
    ClassInfo* mo = nullptr;
    int ml = 0;
    Sym* cs = Lookup(FoldName(name), &mo, &ml);
    const int mpos = P();
    const QString mname = ExpectIdent();
    Routine* decl = nullptr;
    if (!cs || cs->k != SK::Type || cs->type->k != TK::Class) {
      Error(npos, QString("Unknown class \"%1\"").arg(name));
    } else {
      auto it = cs->type->cls->methods.find(FoldName(mname));
      if (it == cs->type->cls->methods.end())
        Error(mpos, QString("Method \"%1\" not declared in class \"%2\"").arg(mname, cs->type->cls->name));
      else
        decl = it.value();
    }
    // Parse the repeated header; the parameter list may be left out.
    std::vector<ParamDef> params;
    const int ppos = P();
    const bool hasParams = tok.t == T::LParen;
    ParseParams(params);
    Type* res = nullptr;
    // The result type is required only when a colon follows or no declaration was found; otherwise
    // the declared one applies.
    if (kind == RK::Func && (tok.t == T::Colon || !decl)) {
      Expect(T::Colon);
      res = ParseTypeRef();
    }
    Expect(T::Semi);
    if (decl) {
      bool same = decl->kind == kind && (!res || res == decl->result);
      if (hasParams) {
        same = same && params.size() == decl->params.size();
        for (size_t k = 0; same && k < params.size(); ++k)
          same = params[k].type == decl->params[k].type && params[k].mode == decl->params[k].mode;
      }
      if (!same) Error(ppos, QString("Declaration of \"%1\" differs from previous declaration").arg(decl->name));
      if (decl->defined) Error(mpos, QString("Method \"%1\" already has a body").arg(decl->name));
    }
    // A method not declared in its class still gets a Routine, so that its body is parsed and
    // checked. It has no class, and so no Self.
    if (!decl) {
      pd.routines.push_back(std::make_unique<Routine>());
      decl = pd.routines.back().get();
      decl->name = name + "." + mname;
      decl->kind = kind;
      decl->params = params;
      decl->result = res ? res : tVoid;
    }
    ParseRoutineBody(decl);
    return;
  }
  // Constructors and destructors exist only as methods.
  if (kind == RK::Ctor || kind == RK::Dtor) SyntaxError(npos, "\".\" expected");
  // A routine declared forward earlier in this scope gets its body now.
  Routine* r = nullptr;
  {
    // Only a forward declaration in the innermost scope is completed, and only once.
    auto it = scopes.back().syms.find(FoldName(name));
    if (it != scopes.back().syms.end() && it.value()->k == SK::Routine && it.value()->routine->forward &&
        !it.value()->routine->defined)
      r = it.value()->routine;
  }
  if (r) {
    std::vector<ParamDef> params;
    const int ppos = P();
    const bool hasParams = tok.t == T::LParen;
    ParseParams(params);
    // An omitted result type defaults to the forward declaration's, so it passes the comparison
    // below.
    Type* res = r->result;
    if (kind == RK::Func && tok.t == T::Colon) {
      Advance();
      res = ParseTypeRef();
    }
    Expect(T::Semi);
    bool same = r->kind == kind && res == r->result;
    if (hasParams) {
      same = same && params.size() == r->params.size();
      for (size_t k = 0; same && k < params.size(); ++k)
        same = params[k].type == r->params[k].type && params[k].mode == r->params[k].mode;
    }
    if (!same) Error(ppos, QString("Declaration of \"%1\" differs from previous declaration").arg(r->name));
    r->forward = false;
  } else {
    r = ParseRoutineHeader(nullptr, kind, npos, name);
    Sym* s = NewSym(SK::Routine, name, npos);
    s->routine = r;
    Declare(s);
    ParseDirectives(r, false);
    // Forward and external routines have no body here; abstract applies only to methods.
    if (r->forward || r->defined) return;
  }
  ParseRoutineBody(r);
}

void Compiler::ParseRoutineBody(Routine* r) {
  // Freed at the end of this method, or by CompileSource after an abort.
  auto* rs = new RoutineState;
  rs->r = r;
  rs->level = r->level;
  LayoutRoutine(r);
  rstack.push_back(rs);
  Scope sc;
  // The scope carries the class, so Lookup finds members of Self inside method bodies.
  sc.cls = r->cls;
  sc.level = r->level;
  scopes.push_back(sc);
  // Self, parameters and Result live in the first vals.
  if (r->cls) {
    Sym* s = NewSym(SK::Var, "Self", r->declPos);
    s->type = r->cls->type;
    s->level = r->level;
    s->slot = 0;
    s->readOnly = true;
    s->used = true;
    Declare(s);
  }
  for (size_t k = 0; k < r->params.size(); ++k) {
    Sym* s = NewSym(SK::Var, r->params[k].name, r->declPos);
    s->type = r->params[k].type;
    s->level = r->level;
    s->slot = r->firstParam + int(k);
    s->isRef = r->params[k].mode == PM::Var;
    s->readOnly = r->params[k].mode == PM::Const;
    s->used = true;
    Declare(s);
  }
  if (r->resultSlot >= 0) {
    Sym* s = NewSym(SK::Var, "Result", r->declPos);
    s->type = r->result;
    s->level = r->level;
    s->slot = r->resultSlot;
    s->isResult = true;
    s->used = true;
    Declare(s);
  }
  std::vector<Stmt*> init;
  // Local declarations, including nested routines, come before "begin". Their initializers are put
  // in front of the body statements, in declaration order.
  ParseDeclarations(init);
  const int bpos = P();
  if (tok.t != T::Begin) SyntaxError(bpos, "\"begin\" expected");
  Advance();
  Block* body = ParseStatementList(T::End);
  Expect(T::End);
  Expect(T::Semi);
  if (!init.empty()) body->list.insert(body->list.begin(), init.begin(), init.end());
  r->body = body;
  r->defined = true;
  // Recomputed because local variables appended slots after LayoutRoutine ran.
  r->frameSize = int(r->slotTypes.size());
  for (Sym* s : rs->locals)
    if (!s->used) Hint(s->pos, QString("Variable \"%1\" declared but never used").arg(s->name));
  // resultAssigned records whether any assignment to Result was compiled in the body.
  if (r->kind == RK::Func && !rs->resultAssigned)
    Warning(r->declPos, QString("Result of function \"%1\" is never assigned").arg(r->name));
  scopes.pop_back();
  rstack.pop_back();
  delete rs;
}

void Compiler::ParseDeclarations(std::vector<Stmt*>& init) {
  // Only const, var, type, procedure and function sections may appear; any other token, including
  // constructor, ends the declarations, and "begin" is then expected.
  for (;;) {
    switch (tok.t) {
      case T::Const: ParseConstSection(); break;
      case T::Var: ParseVarSection(init); break;
      case T::Type: ParseTypeSection(); break;
      case T::Procedure:
      case T::Function: ParseRoutine(); break;
      default: return;
    }
  }
}

}  // namespace dzs
