// Hostile and malformed scripts end in messages: limits on nesting, recursion and sizes, and
// no crash or hang on any input.
#include <gtest/gtest.h>

#include <QThread>
#include <random>

#include "platform/script/ScriptEngine.h"
#include "common/QtPrinters.h"

namespace {

// The limit only guards against a hang: a sanitized build on a loaded machine is slow.
QString FirstMsg(const QString& src, int timeout = 120) {
  TScriptEngine engine;
  auto prog = engine.Compile(src);
  if (!prog->HasErrors()) prog->Execute(timeout);
  return prog->Msgs().isEmpty() ? QString() : prog->Msgs()[0].DisplayText();
}

TEST(ScriptRobustness, NestingLimits) {
  const int n = 100000;
  EXPECT_TRUE(FirstMsg("PrintLn(" + QString(n, '(') + "1" + QString(n, ')') + ");").startsWith("Syntax Error: Nesting too deep"));
  EXPECT_TRUE(FirstMsg(QString("begin ").repeated(n) + QString("end; ").repeated(n)).startsWith("Syntax Error: Nesting too deep"));
  EXPECT_TRUE(FirstMsg(QString("if True then ").repeated(n) + "PrintLn(1);").startsWith("Syntax Error: Nesting too deep"));
  EXPECT_TRUE(FirstMsg("var y := 1; var x := y" + QString(" + y").repeated(n) + ";").startsWith("Syntax Error: Expression too complex"));
  EXPECT_TRUE(FirstMsg("type T = " + QString("array of ").repeated(n) + "Integer;").startsWith("Syntax Error: Nesting too deep"));
  EXPECT_TRUE(FirstMsg("PrintLn(" + QString("-").repeated(n) + "1);").startsWith("Syntax Error: Nesting too deep"));
  QString chain = "type C0 = class end;\n";
  for (int k = 1; k < 100; ++k) chain += QString("C%1 = class(C%2) end;\n").arg(k).arg(k - 1);
  EXPECT_TRUE(FirstMsg(chain).startsWith("Syntax Error: Too many ancestor classes [line: 65,"));
  QString wide = "type TBase = class\n";
  for (int k = 0; k < 5000; ++k) wide += QString("f%1: Integer;\n").arg(k + 1);
  wide += "end;\n";
  for (int k = 0; k < 1000; ++k) wide += QString("type T%1 = class(TBase) end;\n").arg(k);
  EXPECT_TRUE(FirstMsg(wide).startsWith("Syntax Error: Too many inherited class members"));
  EXPECT_TRUE(FirstMsg("var s := 'x'" + QString(" + 'x'").repeated(n) + ";").startsWith("Syntax Error: Expression too complex"));
  // Parentheses, arguments and signs nest 200 deep within an expression, and one more is refused.
  auto parens = [](int k) { return "if " + QString(k, '(') + "1" + QString(k, ')') + " <> 1 then raise Exception.Create('bad');"; };
  EXPECT_EQ(FirstMsg(parens(200)), "");
  EXPECT_EQ(FirstMsg(parens(201)), "Syntax Error: Nesting too deep [line: 1, column: 205]");
  EXPECT_EQ(FirstMsg("var x := Abs(" + QString("Abs(").repeated(199) + "1" + QString(")").repeated(200) + "; if x <> 1 then raise Exception.Create('bad');"), "");
  EXPECT_EQ(FirstMsg("var x := " + QString("-").repeated(200) + "1; if x <> 1 then raise Exception.Create('bad');"), "");
  // A statement stands inside at most 200 others.
  EXPECT_EQ(FirstMsg(QString("if True then ").repeated(200) + "PrintLn(1);"), "");
  EXPECT_EQ(FirstMsg(QString("if True then ").repeated(201) + "PrintLn(1);"),
            "Syntax Error: Nesting too deep [line: 1, column: 2614]");
  // The deepest blocks holding the deepest expression compile and run on a small stack.
  QString deep;
  std::unique_ptr<QThread> t(QThread::create([&] {
    deep = FirstMsg(QString("begin ").repeated(200) + "if " + QString("-(").repeated(100) + "1" + QString(")").repeated(100) +
                    " <> 1 then raise Exception.Create('bad');" + QString(" end;").repeated(200));
  }));
  t->setStackSize(1024 * 1024);
  t->start();
  t->wait();
  EXPECT_EQ(deep, "");
  // Within the limits, long expressions and deep nesting are fine.
  EXPECT_EQ(FirstMsg("var x := 0" + QString(" + 1").repeated(500) + "; if x <> 500 then raise Exception.Create('bad');"), "");
}

TEST(ScriptRobustness, RecursionLimitIsARuntimeError) {
  EXPECT_TRUE(FirstMsg("procedure P(n: Integer); begin P(n + 1); end;\nP(0);")
                  .startsWith("Runtime Error: Maximal recursion depth exceeded (1024 calls) ["));
  // A recursion error can be caught, and the script goes on.
  EXPECT_EQ(FirstMsg("function F: Integer; begin Result := F + 1; end;\n"
                     "try F; except on E: Exception do PrintLn(E.Message); end;\nraise Exception.Create('after');"),
            "Runtime Error: after [line: 3, column: 1]");
  // Through Free and a destructor that frees itself again: the error stands at the inner call.
  const QString freed = FirstMsg("type TNode = class\n  destructor Destroy; override;\nend;\n"
                                 "destructor TNode.Destroy;\nbegin\n  Free;\nend;\n"
                                 "var n := TNode.Create;\nn.Free;");
  EXPECT_TRUE(freed.startsWith("Runtime Error: Maximal recursion depth exceeded (")) << freed.toStdString();
  EXPECT_TRUE(freed.endsWith(" calls) [line: 6, column: 3]")) << freed.toStdString();
  // An error raised in a destructor stands at its raise.
  EXPECT_EQ(FirstMsg("type TNode = class\n  destructor Destroy; override;\nend;\n"
                     "destructor TNode.Destroy;\nbegin\n  raise Exception.Create('in Destroy');\nend;\n"
                     "var n := TNode.Create;\nn.Free;"),
            "Runtime Error: in Destroy [line: 6, column: 3]");
  // Deep but bounded recursion works.
  EXPECT_EQ(FirstMsg("function S(n: Integer): Integer; begin if n = 0 then Result := 0 else Result := n + S(n - 1); end;\n"
                     "if S(900) <> 405450 then raise Exception.Create('bad');"),
            "");
}

TEST(ScriptRobustness, RecursionOnASmallStackStopsInTime) {
  QString msg;
  std::unique_ptr<QThread> t(QThread::create([&] {
    msg = FirstMsg("procedure P(n: Integer); var a, b, c: Float; begin P(n + 1); end;\nP(0);");
  }));
  t->setStackSize(1024 * 1024);
  t->start();
  t->wait();
  EXPECT_TRUE(msg.startsWith("Runtime Error: Maximal recursion depth exceeded")) << msg.toStdString();
}

TEST(ScriptRobustness, SizeLimits) {
  EXPECT_EQ(FirstMsg("var a: array of Integer;\nSetLength(a, 1000000000000);"),
            "Runtime Error: Array too large (1000000000000) [line: 2, column: 1]");
  EXPECT_EQ(FirstMsg("var s := StringOfChar('x', 1000000000);"), "Runtime Error: String too long [line: 1, column: 10]");
  EXPECT_TRUE(FirstMsg("var s := 'xxxxxxxx'; while True do s := s + s;").startsWith("Runtime Error: String too long [line: 1"));
  EXPECT_EQ(FirstMsg("type T = array[0..1000000, 0..1000000] of Integer;"), "Error: Array type too large [line: 1, column: 10]");
  EXPECT_EQ(FirstMsg("var a: array of Integer; SetLength(a, -1);"), "Runtime Error: Invalid length (-1) [line: 1, column: 26]");
}

TEST(ScriptRobustness, LongObjectChainsAndCyclesAreFreed) {
  // Freeing a long list must not recurse once per node; cycles are broken when the run ends.
  EXPECT_EQ(FirstMsg("type TN = class Next: TN; end;\n"
                     "var head, n: TN; var i: Integer;\n"
                     "for i := 1 to 300000 do begin n := TN.Create; n.Next := head; head := n; end;\n"
                     "head := nil; n := nil;\n"
                     "var a := TN.Create; a.Next := TN.Create; a.Next.Next := a;"),
            "");
}

TEST(ScriptRobustness, MalformedSourcesEndInMessages) {
  const char* const bad[] = {
      "", "begin", "end.", "(((((", "'", "{", "(*", "#", "#999999", "$", "$FFFFFFFFFFFFFFFFF",
      "99999999999999999999", "1.5e999", "procedure", "function F", "type T = class(T) end;",
      "type A = class; B = class(A) end;", "type A = class; var a: A; a := A.Create;",
      "var x: Integer; x := x.y.z;", "inherited;", "raise;", "Self.X := 1;", "Result := 1;",
      "type T = record end; var t: T; t := 5;", "case 1.5 of 1: ; end;", "for x := 1 to 2 do ;",
      "var s: String; s[1] := 65;", "begin var x := 1; end;", "procedure P; forward;", "function F: Integer; forward; F;",
      "var a: array[5..1] of Integer;", "exit(1);", "@", "x := 1 = = 2;", "\x01\x02\x7f",
      "type T = class procedure M; end; procedure T.N; begin end;",
      "type T = class property P: Integer read Q; end;",
      "type T = class function F: Integer; virtual; end; U = class(T) procedure F; override; end;",
      "const C = 1 div 0;", "var v: Variant; v := TObject.Create;", "var o: TObject; o := 1 as TObject;",
  };
  for (const char* src : bad) {
    TScriptEngine engine;
    auto prog = engine.Compile(QString::fromLatin1(src));
    if (!prog->HasErrors()) prog->Execute(1);
    for (const auto& m : prog->Msgs()) EXPECT_FALSE(m.DisplayText().isEmpty()) << src;
  }
  EXPECT_EQ(FirstMsg("function F: Integer; forward;\nF;"), "Error: Unsatisfied forward declaration of \"F\" [line: 1, column: 10]");
  EXPECT_EQ(FirstMsg("type T = class procedure M; end;"), "Error: Unsatisfied forward declaration of \"T.M\" [line: 1, column: 16]");
}

TEST(ScriptRobustness, TokenSoupNeverCrashesTheCompiler) {
  const char* const tokens[] = {"begin", "end", "if", "then", "else", "while", "do", "for", "to", "var", "const",
                                "type", "class", "record", "array", "of", "procedure", "function", "(", ")", "[",
                                "]", ";", ":", ":=", "=", "+", "-", "*", "/", "x", "y", "Integer", "String",
                                "1", "2.5", "'s'", ".", ",", "..", "try", "except", "finally", "on", "raise",
                                "case", "repeat", "until", "nil", "TObject", "Create", "inherited", "exit",
                                "property", "read", "write", "virtual", "override", "not", "and", "in", "is", "as"};
  std::mt19937 rng(12345);
  int failed = 0;
  for (int k = 0; k < 400; ++k) {
    QString src;
    const int len = int(rng() % 60);
    for (int t = 0; t < len; ++t) src += QString::fromLatin1(tokens[rng() % std::size(tokens)]) + " ";
    TScriptEngine engine;
    auto prog = engine.Compile(src);
    // Always a program; one that did not compile says why, and every error stands at a place in
    // the text, on the line and column that place has.
    ASSERT_NE(prog, nullptr) << src.toStdString();
    bool errorListed = false;
    for (const TScriptMessage& m : prog->Msgs()) {
      EXPECT_FALSE(m.Text.isEmpty()) << src.toStdString();
      if (m.Kind != smError && m.Kind != smSyntaxError) continue;
      errorListed = true;
      ASSERT_TRUE(m.HasPosition()) << m.DisplayText().toStdString() << " in: " << src.toStdString();
      ASSERT_LE(m.Pos, src.size() + 1) << src.toStdString();
      // One line only: the column is the place itself.
      EXPECT_EQ(m.Line, 1) << src.toStdString();
      EXPECT_EQ(m.Col, m.Pos) << src.toStdString();
      EXPECT_TRUE(m.DisplayText().endsWith(QString(" [line: 1, column: %1]").arg(m.Col))) << m.DisplayText().toStdString();
    }
    EXPECT_EQ(errorListed, prog->HasErrors()) << src.toStdString();
    failed += prog->HasErrors();
  }
  // Nearly every soup fails to compile, and some do compile (the empty one at least).
  EXPECT_GT(failed, 300);
  EXPECT_LT(failed, 400);
}

}  // namespace
