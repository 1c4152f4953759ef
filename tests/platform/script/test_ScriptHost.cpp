// Host units: constants, records, a class whose methods and properties run C++, a global bound to
// a C++ object on first use, host exceptions caught and uncaught, values passing both ways, and
// the caps on output and data.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/script/ScriptEngine.h"
#include "platform/script/ScriptHost.h"
#include "common/QtPrinters.h"

namespace {

// The C++ object behind the script's Tally.
struct TTally {
  // Add sums into Count and the read-only Count property reads it back; after Add(2) and Add(3) it
  // holds 5.
  int64_t Count = 0;
  QString Name = "tally";
  // SetPair writes item 0 and item 1 of a TPair here, and GetPair returns them as a two-item
  // record; A=4, B=5 reads back as Pair.A * 10 + Pair.B = 45.
  int64_t PairA = 0, PairB = 0;
};

// Joins each message's DisplayText with '\n', so a run with no messages gives an empty string,
// which the tests compare against "".
QString Join(const QList<TScriptMessage>& msgs) {
  QStringList l;
  for (const auto& m : msgs) l << m.DisplayText();
  return l.join('\n');
}

// Each test gets a fresh engine, with the UnitTest unit built in SetUp and registered by the final
// AddUnit call; tally and made are fixture fields so the lambdas that capture this reach them.
class ScriptHost : public ::testing::Test {
 protected:
  TTally tally;
  int made = 0;  // how often the engine asked for the bound object

  void SetUp() override {
    TScriptUnit unit("UnitTest");
    unit.AddConstant("tkOne", 1);
    // A quote and a tab in the constant; ConstantsAndShadowedNames expects them printed back
    // unchanged.
    unit.AddConstant("tkName", QString("it's\tx"));
    unit.AddConstant("tkRatio", 0.1);
    // Built as a DateTime so the script's VarType(tkDay) = varDate prints True; the number itself
    // is never printed.
    unit.AddConstant("tkDay", TScriptValue::DateTime(45000.5));
    unit.AddDeclarations("type TPair = record A, B: Integer; end;");
    unit.AddExceptionClass("ETallyError");
    unit.AddClass("TTally")
        .Method("procedure Add(N: Integer)",
                [](TScriptCall& call) {
                  const int64_t n = call.ArgInteger("n");
                  // The throw comes before Count is changed, so a negative Add leaves the tally as
                  // it was. The script catches it as ETallyError with this message, and uncaught
                  // it ends the run as a Runtime Error.
                  if (n < 0) throw EScriptHostError("ETallyError", QString("Negative count (%1)").arg(n));
                  // Host<TTally>() reaches the object returned by the AddInstance factory, which
                  // is always &tally.
                  call.Host<TTally>().Count += n;
                  return TScriptValue();
                })
        .Method("function GetCount: Integer", [](TScriptCall& call) { return TScriptValue(call.Host<TTally>().Count); })
        .Method("function GetName: String", [](TScriptCall& call) { return TScriptValue(call.Host<TTally>().Name); })
        .Method("procedure SetName(const Value: String)",
                [](TScriptCall& call) {
                  call.Host<TTally>().Name = call.ArgString(0);
                  return TScriptValue();
                })
        .Method("function GetPair: TPair",
                [](TScriptCall& call) {
                  TTally& t = call.Host<TTally>();
                  // Items go in TPair's field order, A then B, matching the Item(0) and Item(1)
                  // reads in SetPair.
                  return TScriptValue::Record({t.PairA, t.PairB});
                })
        .Method("procedure SetPair(const P: TPair)",
                [](TScriptCall& call) {
                  const TScriptValue p = call.Arg("P");
                  call.Host<TTally>().PairA = p.Item(0).Integer();
                  call.Host<TTally>().PairB = p.Item(1).Integer();
                  return TScriptValue();
                })
        .Method("function Echo(const V: Variant): Variant", [](TScriptCall& call) { return call.Arg(0); })
        .Method("function KindOf(const V: Variant): Integer", [](TScriptCall& call) { return TScriptValue(int(call.Arg(0).Kind())); })
        .Method("function TextOf(const V: Variant): String", [](TScriptCall& call) { return TScriptValue(call.Text(call.Arg(0))); })
        .Method("procedure Boom", [](TScriptCall&) -> TScriptValue { throw std::runtime_error("boom"); })
        .Method("function Wrong: Integer", [](TScriptCall&) { return TScriptValue("abc"); })
        .Method("procedure Split(const S: String; var Head, Tail: String)",
                [](TScriptCall& call) {
                  const QString s = call.ArgString(0);
                  // SetArg writes back into the var parameters Head and Tail; Split('xyz', h, t)
                  // leaves h = 'x' and t = 'yz'.
                  call.SetArg(1, s.left(1));
                  call.SetArg(2, s.mid(1));
                  return TScriptValue();
                })
        .Method("function Lines: array of String", [](TScriptCall&) { return TScriptValue::Array(QStringList{"a", "b"}); })
        .Property("property Count: Integer read GetCount")
        .Property("property Name: String read GetName write SetName")
        .Property("property Pair: TPair read GetPair write SetPair;");
    // A unit function with a built-in's name hides the built-in; IntToStr(7) gives "#7", not "7".
    unit.AddFunction("function IntToStr(I: Integer): String",
                     [](TScriptCall& call) { return TScriptValue("#" + QString::number(call.ArgInteger(0))); });
    // The engine calls this factory only when a run uses Tally, once per run. Because it always
    // hands back the same &tally, the tally's state carries from one run to the next within a
    // test.
    unit.AddInstance("Tally", "TTally", [this] {
      ++made;
      return static_cast<void*>(&tally);
    });
    engine.AddUnit(unit);
  }

  // Declared after tally and made, so the engine is destroyed before them and the factory's
  // captured this outlives it.
  TScriptEngine engine;

  // Output (line breaks as \n) and messages of a run, or the compile messages.
  std::pair<QString, QString> Run(const QString& src) {
    auto prog = engine.Compile(src);
    // A program that fails to compile is not run: the output is empty and the messages are the
    // compile errors.
    if (prog->HasErrors()) return {QString(), Join(prog->Msgs())};
    prog->Execute(0);
    // ResultText ends lines with \r\n, as the caps cases show; turning them into \n lets the
    // expected output here use \n.
    return {QString(prog->ResultText()).replace("\r\n", "\n"), Join(prog->Msgs())};
  }
};

TEST_F(ScriptHost, MethodsAndPropertiesReachTheBoundObject) {
  const auto r = Run("uses UnitTest, System;\n"
                     "Tally.Add(2); Tally.Add(3);\n"
                     "PrintLn(Tally.Count);\n"
                     "Tally.Name := 'renamed'; PrintLn(Tally.Name);\n"
                     "var p: TPair; p.A := 4; p.B := 5; Tally.Pair := p;\n"
                     "PrintLn(Tally.Pair.A * 10 + Tally.Pair.B);\n"
                     "var h, t: String; Tally.Split('xyz', h, t); PrintLn(h + '|' + t);\n"
                     "var l := Tally.Lines; PrintLn(Length(l)); PrintLn(l[1]);");
  EXPECT_EQ(r.first, "5\nrenamed\n45\nx|yz\n2\nb\n");
  EXPECT_EQ(r.second, "");
  EXPECT_EQ(tally.Count, 5);
  EXPECT_EQ(tally.Name, "renamed");
  EXPECT_EQ(tally.PairA, 4);
  EXPECT_EQ(made, 1);  // made on first use, once per run
  Run("PrintLn(1);");
  EXPECT_EQ(made, 1);  // a run that never names it does not make it
}

TEST_F(ScriptHost, ConstantsAndShadowedNames) {
  const auto r = Run("PrintLn(tkOne + 1); PrintLn(tkName); PrintLn(tkRatio * 10); PrintLn(VarType(tkDay) = varDate);\n"
                     "PrintLn(IntToStr(7));");
  EXPECT_EQ(r.first, "2\nit's\tx\n1\nTrue\n#7\n");  // the unit's IntToStr hides the built-in one
  EXPECT_EQ(r.second, "");
}

// Each case compiles and runs afresh against the same tally. Only the Add(1) in the third case
// succeeds, so Count ends at 1. Error columns point at the method name: in "  Tally.Add(-4);" the
// A of Add is column 9.
TEST_F(ScriptHost, HostExceptionsCaughtAndUncaught) {
  struct Case {
    const char* src;
    const char* out;
    const char* msgs;
  };
  const Case cases[] = {
      {"try Tally.Add(-1); except on E: ETallyError do PrintLn(E.ClassName + ': ' + E.Message); end;",
       "ETallyError: Negative count (-1)\n", ""},
      {"try Tally.Boom; except on E: ETallyError do PrintLn('no'); on E: Exception do PrintLn(E.ClassName + ': ' + E.Message); end;",
       "Exception: boom\n", ""},
      {"Tally.Add(1);\n  Tally.Add(-4);\nPrintLn('not reached');", "",
       "Runtime Error: Negative count (-4) [line: 2, column: 9]"},
      {"try PrintLn(Tally.Wrong); except on E: EConvertError do PrintLn(E.Message); end;",
       "Could not convert variant of type (String) into type (Integer)\n", ""},
      // An object the script makes itself has nothing behind it.
      {"var t := TTally.Create;\nt.Add(1);", "",
       "Runtime Error: Object of class \"TTally\" is not bound to a program object [line: 2, column: 3]"},
      // Freeing the script object leaves the C++ one alone.
      {"Tally.Free;\nTally.Add(1);", "", "Runtime Error: Object already destroyed [line: 2, column: 7]"},
  };
  for (const Case& c : cases) {
    const auto r = Run(c.src);
    EXPECT_EQ(r.first, c.out) << c.src;
    EXPECT_EQ(r.second, c.msgs) << c.src;
  }
  EXPECT_EQ(tally.Count, 1);  // the failing calls changed nothing
}

TEST_F(ScriptHost, BoundGlobalIsReadOnly) {
  // Both attempts are compile errors. In the second, column 42 is where Tally begins as the
  // argument to P, because a bound global cannot be passed to a var parameter.
  EXPECT_EQ(Run("Tally := nil;").second, "Error: Cannot assign to this expression [line: 1, column: 1]");
  EXPECT_EQ(Run("procedure P(var t: TTally); begin end; P(Tally);").second,
            "Error: Variable of type \"TTally\" expected for the var parameter \"t\" [line: 1, column: 42]");
}

TEST_F(ScriptHost, VariantKindsPassBothWays) {
  // The host sees each kind as the script made it; a DateTime stays a DateTime.
  const auto r = Run(
      "PrintLn(Tally.KindOf(Null)); PrintLn(Tally.KindOf(Unassigned)); PrintLn(Tally.KindOf(3));\n"
      "PrintLn(Tally.KindOf(1.5)); PrintLn(Tally.KindOf(True)); PrintLn(Tally.KindOf('s'));\n"
      "PrintLn(Tally.KindOf(EncodeDate(2020, 1, 2)));\n"
      "var v := Tally.Echo(EncodeDate(2020, 1, 2) + 0.5); PrintLn(VarType(v) = varDate); PrintLn(v);\n"
      "v := Tally.Echo(Null); PrintLn(VarType(v)); PrintLn('[' + VarToStr(v) + ']');\n"
      "PrintLn(Tally.TextOf(Null) + '|' + Tally.TextOf(2.5) + '|' + Tally.TextOf(False));");
  // The expected kinds come from the sv constants through arg, so the text follows their values
  // instead of fixing numbers.
  EXPECT_EQ(r.first, QString("%1\n%2\n%3\n%4\n%5\n%6\n%7\nTrue\n2020-01-02 12:00:00\n1\n[]\n|2.5|False\n")
                         .arg(svNull)
                         .arg(svUnassigned)
                         .arg(svInteger)
                         .arg(svFloat)
                         .arg(svBoolean)
                         .arg(svString)
                         .arg(svDateTime));
  EXPECT_EQ(r.second, "");
}

TEST_F(ScriptHost, UnitsInUsesAndUnitErrors) {
  // Column 16 is where Nowhere starts in the uses list.
  EXPECT_EQ(Run("uses UnitTest, Nowhere;").second, "Error: Unknown unit \"Nowhere\" [line: 1, column: 16]");
  TScriptUnit bad("Broken");
  bad.AddDeclarations("type TX = class F: Missing; end;");
  // A unit whose declarations fail, once added, makes every later Compile fail, even a program
  // that never names it. The message names the unit and the unknown type, with no position.
  engine.AddUnit(bad);
  auto prog = engine.Compile("PrintLn(1);");
  EXPECT_TRUE(prog->HasErrors());
  EXPECT_EQ(Join(prog->Msgs()), "Error: Unit \"Broken\": Unknown type \"Missing\"");
}

TEST(ScriptValue, ReadsAndBuilds) {
  EXPECT_EQ(TScriptValue().Kind(), svUnassigned);
  EXPECT_EQ(TScriptValue(qsizetype(7)).Integer(), 7);
  EXPECT_EQ(TScriptValue(7).Float(), 7.0);
  EXPECT_EQ(TScriptValue(2.5).Kind(), svFloat);
  EXPECT_EQ(TScriptValue::DateTime(2.5).Kind(), svDateTime);
  // A DateTime keeps its number, so Float reads 2.5 back; its Kind still differs from a plain
  // float.
  EXPECT_EQ(TScriptValue::DateTime(2.5).Float(), 2.5);
  EXPECT_EQ(TScriptValue("x").String(), "x");
  EXPECT_EQ(TScriptValue(true).Kind(), svBoolean);
  EXPECT_TRUE(TScriptValue::Null().IsNull());
  const TScriptValue rec = TScriptValue::Record({1, "two"});
  EXPECT_EQ(rec.Kind(), svRecord);
  EXPECT_EQ(rec.Count(), 2);
  EXPECT_EQ(rec.Item(1).String(), "two");
  // Reading past a record's last item gives Unassigned rather than failing.
  EXPECT_EQ(rec.Item(2).Kind(), svUnassigned);
  EXPECT_EQ(TScriptValue::Array(QStringList{"a", "b"}).Strings(), QStringList({"a", "b"}));
  EXPECT_EQ(TScriptValue::Array(QStringList{}).Count(), 0);
}

// ---------------------------------------------------------------- caps

TEST(ScriptCaps, OutputIsCappedEvenWhenTheErrorIsCaught) {
  TScriptEngine engine;
  auto prog = engine.Compile(
      "var big := StringOfChar('x', 1000000); var fails := 0;\n"
      "while fails < 3 do\n"
      "  try Print(big); except fails := fails + 1; end;\n"
      "Print(big);");
  ASSERT_FALSE(prog->HasErrors());
  prog->Execute(0);
  EXPECT_EQ(Join(prog->Msgs()), "Runtime Error: Output too long [line: 4, column: 1]");
  EXPECT_LE(prog->ResultText().size(), 32 * 1024 * 1024);
  // Together with the bound above, the kept output lies between the 32 MiB cap and one Print less
  // than it.
  EXPECT_GE(prog->ResultText().size(), 32 * 1024 * 1024 - 1000000);
}

TEST(ScriptCaps, DataBeyondTheBudgetEndsTheRun) {
  struct Case {
    const char* name;
    const char* src;
    const char* msgs;
  };
  const Case cases[] = {
      {"arrays", "var a: array of array of Integer; var i: Integer;\nSetLength(a, 100);\n"
                 "for i := 0 to 99 do\n  SetLength(a[i], 1000000);",
       "Runtime Error: Out of memory [line: 4, column: 3]"},
      {"objects, not catchable",
       "type TNode = class Next: TNode; Pad: array[1..100] of Integer; end;\nvar head, n: TNode;\n"
       "try\n  while True do begin n := TNode.Create; n.Next := head; head := n; end;\n"
       "except PrintLn('caught'); end;",
       "Runtime Error: Out of memory [line: 4, column: 34]"},
      {"strings", "var s := 'abcdefgh'; var l: array of String; var i: Integer; SetLength(l, 1000);\n"
                  "for i := 0 to 999 do begin s := s + 'x'; l[i] := StringOfChar(s, 1000000); end;",
       "Runtime Error: Out of memory [line: 2, column: 50]"},
  };
  for (const Case& c : cases) {
    TScriptEngine engine;
    engine.SetMaxDataSize(32 * 1024 * 1024);
    // Read before the program is made so the closing check can tell whether any of the run's data
    // was left behind.
    const int64_t before = dzs::HeapBytes();
    {
      auto prog = engine.Compile(c.src);
      ASSERT_FALSE(prog->HasErrors()) << c.name << ": " << Join(prog->Msgs()).toStdString();
      prog->Execute(0);
      EXPECT_EQ(Join(prog->Msgs()), c.msgs) << c.name;
      EXPECT_EQ(prog->ResultText(), "") << c.name;
    }
    EXPECT_EQ(dzs::HeapBytes(), before) << c.name;  // everything the run made was freed
  }
}

// An array grown one element at a time keeps its exact length, its values and its reference
// semantics, and near the data budget it still grows to a length that fits exactly (room kept
// for later growth must not be asked of a budget that has none).
TEST(ScriptCaps, GrowingArraysKeepExactLengthsWithinTheBudget) {
  struct Case {
    const char* name;
    const char* src;
    const char* out;
  };
  // Grow by one: the sum of 0 to 99999 is 4999950000, beyond 32 bits, so Integer holds it whole.
  // Shrinking to 3 and growing to 5 keeps a[2] = 2 and fills a[4] with 0. Shared, then grown: b
  // keeps length 1000 and b[0] = 0, so growing a detached it from b.
  const Case cases[] = {
      {"grow by one", "var a: array of Integer; var i, s: Integer;\n"
                      "for i := 0 to 99999 do begin SetLength(a, Length(a) + 1); a[i] := i; end;\n"
                      "for i := 0 to High(a) do s := s + a[i];\n"
                      "PrintLn(Length(a)); PrintLn(High(a)); PrintLn(s);\n"
                      "SetLength(a, 3); SetLength(a, 5); PrintLn(Length(a)); PrintLn(a[2]); PrintLn(a[4]);",
       "100000\r\n99999\r\n4999950000\r\n5\r\n2\r\n0\r\n"},
      {"shared, then grown", "var a, b: array of Integer; var i: Integer;\n"
                             "for i := 0 to 999 do begin SetLength(a, i + 1); a[i] := i; b := a; end;\n"
                             "SetLength(a, 1001); a[0] := -1;\n"
                             "PrintLn(Length(a)); PrintLn(Length(b)); PrintLn(b[0]); PrintLn(a[999]);",
       "1001\r\n1000\r\n0\r\n999\r\n"},
      {"exact fit near the budget", "var a: array of Integer;\nSetLength(a, 1500000);\n"
                                    "SetLength(a, 1500001); a[1500000] := 7; PrintLn(Length(a)); PrintLn(a[1500000]);",
       "1500001\r\n7\r\n"},
  };
  for (const Case& c : cases) {
    TScriptEngine engine;
    // A 40 MiB budget, so 1,500,000 Integers fit and one more must still fit without asking for
    // spare room.
    engine.SetMaxDataSize(40 * 1024 * 1024);
    auto prog = engine.Compile(c.src);
    ASSERT_FALSE(prog->HasErrors()) << c.name << ": " << Join(prog->Msgs()).toStdString();
    prog->Execute(0);
    EXPECT_EQ(Join(prog->Msgs()), "") << c.name;
    EXPECT_EQ(prog->ResultText(), c.out) << c.name;
  }
}

}  // namespace
