#pragma once
// The compiler: a recursive-descent parser that resolves names and checks types as it reads
// (the language declares every name before its use), and builds the typed executable tree.
#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/script/ScriptEngine.h"
#include "platform/script/ScriptLexer.h"
#include "platform/script/ScriptNodes.h"

namespace dzs {

using NativeTable = QHash<QString, NativeFn>;  // by folded qualified name ("tobject.free")
using ReportFn = std::function<void(TScriptMsgKind, const QString&, int pos)>;

struct SyntaxAbort {};

// Compile-time placeholders: a class name used as a value (before .Create, is, as), a property
// (read or written depending on what follows), a failed expression, and a built-in procedure
// that compiles to a statement (SetLength, Inc, Dec).
struct TypeRefExpr : Expr {
  Type* ref = nullptr;
  Value eval(Ctx&) override { return Value(); }
};
struct PropExpr : Expr {
  Expr* obj = nullptr;
  PropertyDef* prop = nullptr;
  Value eval(Ctx&) override { return Value(); }
};
struct ErrExpr : Expr {
  Value dummy;
  Value eval(Ctx&) override { return Value(); }
  bool isLValue() const override { return true; }
  Value* addr(Ctx&, Keep&) override { return &dummy; }
};
struct FnStmtHolder : Expr {
  Stmt* stmt = nullptr;
  Value eval(Ctx&) override { return Value(); }
};
enum Builtin {
  bLength = 1, bSetLength, bHigh, bLow, bInc, bDec, bAssigned, bAbs, bSqr, bMin, bMax, bOrd
};

inline bool readOnlyExpr(const Expr* e) { return e->readOnly; }

class Compiler {
 public:
  Compiler(ProgramData& pd, ReportFn report, const NativeTable& natives);
  ~Compiler();
  // Compiles one source into the program: the system prelude first (system = true, its
  // positions are not reported), then the script.
  void CompileSource(const QString& src, bool system);
  // Compiles a host unit after the system one: its names in a scope of their own, its external
  // routines bound to Natives, its instances declared as read-only globals.
  void CompileUnit(const QString& name, const QString& src, const NativeTable& natives,
                   const std::vector<UnitInstance>& instances);
  int ErrorCount() const { return errors; }

  static constexpr int MaxNesting = 200;
  static constexpr int MaxExprDepth = 1000;
  static constexpr int64_t MaxStaticCells = 1024 * 1024;
  static constexpr int MaxMessages = 500;
  static constexpr int MaxClassDepth = 64;
  static constexpr int64_t MaxInheritedEntries = 4 * 1024 * 1024;

 private:
  enum class SK { Var, Const, Type, Routine, Builtin };
  struct Sym {
    SK k = SK::Var;
    QString name;
    int pos = 0;
    Type* type = nullptr;
    int level = 0;  // 0: global
    int slot = 0;
    bool isRef = false;
    bool readOnly = false;
    bool used = false;
    bool isResult = false;
    Value value;  // constants
    Routine* routine = nullptr;
    int builtin = 0;
    int hostInstance = -1;  // a host unit's global bound on first use
  };
  struct Scope {
    QHash<QString, Sym*> syms;
    ClassInfo* cls = nullptr;  // method scope: members of Self are visible
    int level = 0;
  };
  struct RoutineState {
    Routine* r = nullptr;
    int level = 1;
    bool resultAssigned = false;
    std::vector<Sym*> locals;
    std::vector<Stmt*> init;
  };

  ProgramData& pd;
  ReportFn report;
  const NativeTable* natives;
  QString unitName;       // of the host unit being compiled
  size_t topScopes = 1;   // the system scope and one per host unit
  QSet<QString> unitNames;  // folded names "uses" accepts
  Lexer* lex = nullptr;
  Token tok, prev;
  bool system = false;
  int errors = 0;
  int messages = 0;
  int nest = 0;
  int exprNest = 0;
  int loopDepth = 0;
  int exceptDepth = 0;
  int64_t inheritedEntries = 0;  // fields and virtual methods copied into derived classes
  std::vector<std::unique_ptr<Sym>> symStore;
  std::vector<Scope> scopes;
  std::vector<RoutineState*> rstack;
  std::vector<Stmt*>* mainOut = nullptr;

 public:
  Type *tError, *tVoid, *tInt, *tFloat, *tBool, *tStr, *tDT, *tVariant, *tNil, *tVarArray;

 private:
  // tokens and messages
  void Advance();
  bool Accept(T t);
  void Expect(T t);
  QString ExpectIdent();
  bool IsDirective(const char* word) const;
  int P(const Token& t) const { return system ? 0 : t.pos + 1; }
  int P() const { return P(tok); }
  [[noreturn]] void SyntaxError(int pos, const QString& msg);
  void Error(int pos, const QString& msg);
  void Warning(int pos, const QString& msg);
  void Hint(int pos, const QString& msg);
  // Counts one level of nesting: of blocks (statements, types, routines), or, with Expr set, of
  // expressions (parentheses, brackets, arguments, signs) inside the outermost one.
  struct NestGuard {
    int& n;
    NestGuard(Compiler& cc, int pos, bool Expr = false);
    ~NestGuard() { --n; }
  };

  // symbols
  Sym* NewSym(SK k, const QString& name, int pos);
  void Declare(Sym* s);
  Sym* Lookup(const QString& key, ClassInfo** memberOf, int* memberLevel);
  int Level() const { return int(rstack.size()); }
  Sym* DeclareVar(const QString& name, Type* t, int pos);
  int NewSlot(Type* t);
  void DeclareBuiltins();

  // declarations
  void ParseTopLevel();
  void ParseUses();
  void ParseConstSection();
  void ParseVarSection(std::vector<Stmt*>& out);
  std::vector<std::pair<QString, int>> ParseNameList();
  void ParseTypeSection();
  Type* ParseType(const QString& name);
  Type* ParseTypeRef();
  Type* ParseArrayType(const QString& name);
  Type* ParseRecordType(const QString& name);
  Type* ParseClassType(const QString& name, int pos);
  void ParseClassBody(ClassInfo* ci);
  void ParseParams(std::vector<ParamDef>& params);
  Routine* ParseRoutineHeader(ClassInfo* cls, RK kind, int pos, const QString& name);
  void ParseDirectives(Routine* r, bool inClass);
  void ParseRoutine();
  void ParseRoutineBody(Routine* r);
  void ParseDeclarations(std::vector<Stmt*>& init);
  void LayoutRoutine(Routine* r);

  // statements
  Stmt* ParseStatement();
  Block* ParseStatementList(T until1, T until2 = T::Eof, T until3 = T::Eof);
  Stmt* ParseCompound();
  Stmt* ParseIf();
  Stmt* ParseWhile();
  Stmt* ParseLoopBody();
  Stmt* ParseRepeat();
  Stmt* ParseFor();
  Stmt* ParseCase();
  Stmt* ParseTry();
  Stmt* ParseRaise();
  Stmt* ParseExit();
  Stmt* ParseSimpleStatement();
  Stmt* MakeAssign(Expr* lhs, Expr* rhs, int pos);
  Stmt* MakeAppend(Expr* lhs, Expr* rhs);

  // expressions
  Expr* ParseExpr();
  Expr* ParseExprOf(Type* t);  // converted to t, mismatches reported where it starts
  Expr* ParseSimple();
  Expr* ParseTerm();
  Expr* ParseFactor();
  Expr* ParseDesignator();
  Expr* ParsePostfix(Expr* e);
  Expr* ParseIdentifier(const Token& id);
  Expr* ParseMember(Expr* obj, const Token& name);
  Expr* ParseClassRefMember(ClassInfo* ci, const Token& name);
  Expr* ParseInherited();
  Expr* ParseCall(Routine* r, Expr* self, CallKind kind, ClassInfo* ctorClass, int pos);
  Expr* ParseBuiltin(int id, const Token& name);
  std::vector<Expr*> ParseArgList();
  Expr* ParseSetAndIn(Expr* left, int pos);
  Expr* ParseClassTest(T op, Expr* a, int pos);
  Expr* ParseArrayLiteral();
  Expr* Finish(Expr* e, bool needValue = true);
  Token Peek();
  Expr* MakeBinary(T op, Expr* a, Expr* b, int pos);
  Expr* MakeUnary(T op, Expr* a, int pos);
  Expr* Convert(Expr* e, Type* to, int pos);
  bool Assignable(Type* from, Type* to) const;
  Expr* Fold(Expr* e);
  bool ConstValue(Expr* e, Value& out, int pos);
  Expr* ErrorExpr(int pos);
  Expr* MakeConst(const Value& v, Type* t, int pos);
  Expr* VarAccess(Sym* s, int pos);
  Expr* SelfAccess(int level, ClassInfo* cls, int pos);
  ClassInfo* ExpectClassName();
  int64_t ConstInt(Expr* e, int pos);
  template <class N>
  N* Bin(Expr* a, Expr* b, Type* t, int pos);
  void CheckDepth(Expr* e);

 public:
  static QString TypeName(const Type* t);
};

}  // namespace dzs
