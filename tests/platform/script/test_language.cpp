// The script language, construct by construct: each script with the output it prints or the
// messages (with their places) it produces.
#include <gtest/gtest.h>

#include "platform/script/ScriptEngine.h"
#include "common/QtPrinters.h"

namespace {

// What RunScript reports, kept as two texts so that each case can check printed output and
// messages separately.
struct Outcome {
  // Empty when the compile failed, because the script is then not run.
  QString out;   // printed text, line breaks as \n
  // There is no line break after the last message, and an empty string means there were no
  // messages.
  QString msgs;  // display texts, one a line
};

// Joins the display texts with '\n', with no break after the last one. An empty list gives an
// empty string, which is exactly what a row with "" for msgs expects.
QString Join(const QList<TScriptMessage>& msgs) {
  QStringList l;
  for (const auto& m : msgs) l << m.DisplayText();
  // Returning a joined text lets one EXPECT_EQ compare all messages and their order at once.
  return l.join('\n');
}

// Compiles; runs when the compile had no error. Compile messages are reported when it had.
Outcome RunScript(const QString& src) {
  // A fresh engine per script, so declarations from one case never reach another.
  TScriptEngine engine;
  // The outcome of the compile is read from the returned program through HasErrors and Msgs.
  auto prog = engine.Compile(src);
  // With errors, the output stays empty and only the compile messages are returned.
  if (prog->HasErrors()) return {QString(), Join(prog->Msgs())};
  // Runs only after a clean compile. The uncaught-exception rows expect an uncaught exception to
  // end up in Msgs as a run-time error, not to escape into the test.
  prog->Execute(0);
  // After Execute, the list holds only what the run produced, because a run empties the compile
  // messages. Hints and warnings of a script that compiles are therefore not part of this result.
  // CR LF becomes '\n' to match the table.
  return {QString(prog->ResultText()).replace("\r\n", "\n"), Join(prog->Msgs())};
}

// One row of the language table. The lambda below derives the gtest name from it, so names must
// stay unique once their non-alphanumeric characters become '_'.
struct Case {
  const char* name;
  // May span several lines. Lines and columns in the expected messages count from the start of
  // this text.
  const char* src;
  // Expected printed text with '\n' after each PrintLn. Print adds no break, so "for i := 1 to 3
  // do Print(i)" contributes "123".
  const char* out;
  // Expected messages joined by '\n', or "" for none. When a row expects a compile error, its out
  // must be "".
  const char* msgs;
};

const Case kCases[] = {
    // ---- lexical
    {"comments", "// line\n{ brace } (* paren\n star *) PrintLn('a'); { (* not nested } PrintLn('b');", "a\nb\n", ""},
    {"literals", "PrintLn($FF); PrintLn(1.5e3); PrintLn(2.5E-2); PrintLn('it''s'); PrintLn('a'#66#$43'd');",
     "255\n1500\n0.025\nit's\naBCd\n", ""},
    {"case insensitive", "VAR X: INTEGER; x := 2; BEGIN printLN(X * x) END.", "4\n", ""},
    {"program header and uses", "program Demo; uses System;\nPrintLn('ok');", "ok\n", ""},
    {"text after the final end is not read", "begin PrintLn(1); end. this is not ( read", "1\n", ""},

    // ---- declarations
    {"const and typed const", "const N = 3 * 4; S = 'x' + 'y'; F: Float = 2;\nPrintLn(N); PrintLn(S); PrintLn(F / 4);",
     "12\nxy\n0.5\n", ""},
    {"var with initial values", "var a: Integer = 5; var b := 2.5; var c: String := 'c';\nPrintLn(a); PrintLn(b); PrintLn(c);",
     "5\n2.5\nc\n", ""},
    {"statements between declarations",
     "var i := 1;\nPrintLn(i);\nprocedure P; begin PrintLn(i * 10); end;\ni := 2;\nP;\nconst K = 7;\nPrintLn(K);",
     "1\n20\n7\n", ""},
    {"type alias and multi-dimensional static array",
     "type TM = array[1..2, 0..1] of Integer; TI = Integer;\nvar m: TM; var k: TI;\n"
     "m[2, 1] := 9; m[1][0] := 4; k := m[2][1] + m[1, 0]; PrintLn(k); PrintLn(Length(m)); PrintLn(High(m[1]));",
     "13\n2\n1\n", ""},

    // ---- routines
    {"parameters: value, var, const",
     "procedure P(a: Integer; var b: Integer; const c: String);\nbegin a := a + 1; b := b + a; PrintLn(c); end;\n"
     "var x := 1; var y := 10; P(x, y, 'c'); PrintLn(x); PrintLn(y);",
     "c\n1\n12\n", ""},
    {"function result through Result, its name and exit(value)",
     "function A: Integer; begin Result := 1; end;\nfunction B: Integer; begin B := 2; end;\n"
     "function C(x: Integer): Integer; begin if x > 0 then exit(3); Result := 4; end;\n"
     "PrintLn(A + B); PrintLn(C(1)); PrintLn(C(0));",
     "3\n3\n4\n", ""},
    {"exit leaves a procedure", "procedure P; begin PrintLn(1); exit; PrintLn(2); end; P; PrintLn(3);", "1\n3\n", ""},
    {"recursion and forward declarations",
     "function IsOdd(n: Integer): Boolean; forward;\n"
     "function IsEven(n: Integer): Boolean; begin if n = 0 then Result := True else Result := IsOdd(n - 1); end;\n"
     "function IsOdd(n: Integer): Boolean; begin if n = 0 then Result := False else Result := IsEven(n - 1); end;\n"
     "function Fib(n: Integer): Integer; begin if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2); end;\n"
     "PrintLn(IsEven(10)); PrintLn(IsOdd(7)); PrintLn(Fib(20));",
     "True\nTrue\n6765\n", ""},
    {"nested routines reach the enclosing variables",
     "function Outer(n: Integer): Integer;\nvar acc: Integer;\n"
     "  procedure Add(k: Integer); begin acc := acc + k * n; end;\n"
     "begin acc := 0; Add(1); Add(2); Result := acc; end;\nPrintLn(Outer(5));",
     "15\n", ""},
    {"var parameter to array element and record field",
     "type TR = record a: array of Integer; v: Integer; end;\nprocedure Inc2(var x: Integer); begin x := x + 2; end;\n"
     "var r: TR; SetLength(r.a, 2); Inc2(r.a[1]); Inc2(r.v); Inc(r.v, 3); Dec(r.a[1]); PrintLn(r.a[1]); PrintLn(r.v);",
     "1\n5\n", ""},

    // ---- statements
    {"if and else binding", "var x := 5; if x > 3 then if x > 10 then PrintLn('big') else PrintLn('mid'); if x < 0 then PrintLn('neg') else PrintLn('pos');",
     "mid\npos\n", ""},
    {"case with lists, ranges and else",
     "procedure T(x: Integer); begin case x of 1, 2: PrintLn('low'); 3..5: PrintLn('mid'); else PrintLn('other'); PrintLn('!'); end; end;\n"
     "T(2); T(4); T(9); case 'b' of 'a'..'c': PrintLn('abc'); end;",
     "low\nmid\nother\n!\nabc\n", ""},
    {"for to and downto", "var i: Integer; for i := 1 to 3 do Print(i); for i := 3 downto 1 do Print(i); for i := 2 to 1 do Print('x');",
     "123321", ""},
    {"while, repeat, break and continue",
     "var i := 0; while True do begin i := i + 1; if i = 2 then continue; if i > 4 then break; Print(i); end;\n"
     "i := 0; repeat i := i + 1; if i = 2 then continue; Print(i); until i >= 4;",
     "134134", ""},

    // ---- exceptions
    {"try except with on, class match and message",
     "type EMy = class(Exception);\n"
     "try raise EMy.Create('m1'); except on E: EConvertError do PrintLn('no'); on E: EMy do PrintLn(E.ClassName + ': ' + E.Message); end;\n"
     "try raise Exception.Create('m2'); except on EMy do PrintLn('no'); else PrintLn('else'); end;\n"
     "try raise Exception.Create('m3'); except PrintLn('all'); end;",
     "EMy: m1\nelse\nall\n", ""},
    {"run-time errors are exceptions",
     "var z := 0; try PrintLn(1 div z); except on E: Exception do PrintLn(E.Message); end;\n"
     "try StrToInt('x1'); except on E: EConvertError do PrintLn(E.Message); end;",
     "Division by zero\n'x1' is not a valid integer value\n", ""},
    {"a script class may shadow a built-in exception class",
     "type EConvertError = class X: Integer; end;\ntry StrToInt('q'); except on E: EConvertError do PrintLn('mine'); on E: Exception do PrintLn(E.ClassName); end;",
     "EConvertError\n", ""},
    {"try finally runs on exit, break and exceptions",
     "procedure P; begin try exit; finally PrintLn('f1'); end; end;\nP;\n"
     "var i: Integer; for i := 1 to 3 do try if i = 2 then break; finally PrintLn('f' + IntToStr(i + 1)); end;\n"
     "try try raise Exception.Create('x'); finally PrintLn('f4'); end; except on E: Exception do PrintLn('caught ' + E.Message); end;",
     "f1\nf2\nf3\nf4\ncaught x\n", ""},
    {"re-raise keeps the exception", "try try raise Exception.Create('inner'); except PrintLn('log'); raise; end; except on E: Exception do PrintLn(E.Message); end;",
     "log\ninner\n", ""},
    {"uncaught exception ends the run at its place", "PrintLn('a');\nraise Exception.Create('bad thing');\nPrintLn('b');",
     "a\n", "Runtime Error: bad thing [line: 2, column: 1]"},
    {"uncaught run-time error in a call", "function F(a: Integer): Integer; begin Result := 10 div a; end;\nPrintLn(F(0));",
     "", "Runtime Error: Division by zero [line: 1, column: 53]"},

    // ---- operators
    {"precedence", "PrintLn(2 + 3 * 4); PrintLn((2 + 3) * 4); PrintLn(-2 * 3 + 1); PrintLn(7 div 2 * 2); PrintLn(2 + 3 = 5);",
     "14\n20\n-5\n6\nTrue\n", ""},
    {"integer operators", "PrintLn(-7 div 2); PrintLn(-7 mod 2); PrintLn(1 shl 40); PrintLn(256 shr 4); PrintLn(6 xor 3); PrintLn(6 and 3); PrintLn(6 or 3); PrintLn(not 0);",
     "-3\n-1\n1099511627776\n16\n5\n2\n7\n-1\n", ""},
    {"64-bit integers wrap", "var x := 9223372036854775807; x := x + 1; PrintLn(x); PrintLn(-x div -1);",
     "-9223372036854775808\n-9223372036854775808\n", ""},
    {"short-circuit and, or",
     "function T(s: String; v: Boolean): Boolean; begin Print(s); Result := v; end;\n"
     "if T('a', False) and T('b', True) then Print('!'); if T('c', True) or T('d', True) then Print('?'); if T('e', True) xor T('f', True) then Print('x');",
     "ac?ef", ""},
    {"in over constant sets", "var c := 'q'; PrintLn(c in ['a'..'z', '_']); PrintLn(5 in [1, 3..4, 9]); PrintLn(4 in [1, 3..4]); PrintLn('ab' in ['a']);",
     "True\nFalse\nTrue\nFalse\n", ""},
    {"is and as",
     "type TA = class end; TB = class(TA) procedure Hi; end;\nprocedure TB.Hi; begin PrintLn('hi'); end;\n"
     "var a: TA := TB.Create; PrintLn(a is TB); PrintLn(a is TA); (a as TB).Hi; a := TA.Create; PrintLn(a is TB);\n(a as TB).Hi;",
     "True\nTrue\nhi\nFalse\n", "Runtime Error: Cannot cast an instance of class \"TA\" to class \"TB\" [line: 4, column: 4]"},
    {"float arithmetic and general format",
     "PrintLn(1 / 3); PrintLn(0.1 + 0.2); PrintLn(1e15); PrintLn(1e16 / 10); PrintLn(0.0001); PrintLn(0.00005); PrintLn(-2.5 * 2); PrintLn(7 / 2);",
     "0.333333333333333\n0.3\n1E15\n1E15\n0.0001\n5E-5\n-5\n3.5\n", ""},

    // ---- types
    {"strings are 1-based and copied on change",
     "var s := 'abc'; var t := s; t[1] := 'X'; PrintLn(s + t); PrintLn(s[3]); PrintLn(Length(s)); PrintLn(Copy('hello', 2, 3)); PrintLn(Pos('l', 'hello'));",
     "abcXbc\nc\n3\nell\n3\n", ""},
    {"string index out of range", "var s := 'ab';\nPrintLn(s[3]);", "", "Runtime Error: String index out of range (3) [line: 2, column: 11]"},
    {"booleans", "var b := not (1 > 2); PrintLn(b); PrintLn(b and False); PrintLn(Ord(True)); PrintLn(True > False);",
     "True\nFalse\n1\nTrue\n", ""},
    {"DateTime stays a date, also in a Variant",
     "var d: DateTime := EncodeDate(2024, 2, 28) + 1; var v: Variant := d; PrintLn(d); PrintLn(v); PrintLn(v + 1.5);\n"
     "var f: Float := d; PrintLn(f); PrintLn(d - EncodeDate(2024, 1, 1)); PrintLn(EncodeTime(12, 30, 0, 0));",
     "2024-02-29\n2024-02-29\n2024-03-01 12:00:00\n45351\n59\n1899-12-30 12:30:00\n", ""},
    {"variants", "var v: Variant := 2; var w: Variant := '3'; PrintLn(v + w); PrintLn(v * 1.5); var i: Integer := v; PrintLn(i); v := 'a'; PrintLn(v + 'b'); PrintLn(v = 'a');",
     "5\n3\n2\nab\nTrue\n", ""},
    {"variant conversion failure", "var v: Variant := 'abc';\nvar i: Integer := v;", "",
     "Runtime Error: Could not convert variant of type (String) into type (Integer) [line: 2, column: 19]"},
    {"static arrays are values", "type TA = array[1..3] of Integer; var a, b: TA; a[1] := 1; b := a; b[1] := 2; PrintLn(a[1]); PrintLn(b[1]); PrintLn(Low(a)); PrintLn(High(a));",
     "1\n2\n1\n3\n", ""},
    {"dynamic arrays are references", "var a, b: array of Integer; SetLength(a, 2); b := a; b[0] := 7; PrintLn(a[0]); SetLength(a, 3); PrintLn(Length(a)); PrintLn(High(b));",
     "7\n3\n1\n", ""},
    {"array index out of range", "var a: array of Integer;\nSetLength(a, 2);\na[2] := 1;", "",
     "Runtime Error: Array index out of range (2) [line: 3, column: 3]"},
    {"records are values",
     "type TP = record X, Y: Float; end; TL = record A, B: TP; end;\n"
     "function Mid(const l: TL): TP; begin Result.X := (l.A.X + l.B.X) / 2; Result.Y := (l.A.Y + l.B.Y) / 2; end;\n"
     "var l, m: TL; l.B.X := 4; l.B.Y := 2; m := l; m.B.X := 0; var p := Mid(l); PrintLn(p.X); PrintLn(p.Y); PrintLn(m.B.X); PrintLn(l.B.X);",
     "2\n1\n0\n4\n", ""},
    {"classes: fields, constructor, methods, properties, Self",
     "type TC = class\n  FN: Integer;\n  constructor Create(n: Integer);\n  function GetD: Integer;\n  procedure SetD(v: Integer);\n"
     "  property N: Integer read FN;\n  property D: Integer read GetD write SetD;\nend;\n"
     "constructor TC.Create(n: Integer); begin FN := n; end;\nfunction TC.GetD: Integer; begin Result := Self.FN * 2; end;\n"
     "procedure TC.SetD(v: Integer); begin FN := v div 2; end;\n"
     "var c := TC.Create(4); PrintLn(c.N); PrintLn(c.D); c.D := 10; PrintLn(c.N); c.Free; c.Free;",
     "4\n8\n5\n", ""},
    {"inheritance, virtual, override, inherited",
     "type TA = class function Name: String; virtual; function Both: String; end;\n"
     "TB = class(TA) function Name: String; override; end;\n"
     "function TA.Name: String; begin Result := 'A'; end;\nfunction TA.Both: String; begin Result := Name + '/' + ClassName; end;\n"
     "function TB.Name: String; begin Result := 'B' + inherited Name; end;\n"
     "var x: TA := TB.Create; PrintLn(x.Name); PrintLn(x.Both); PrintLn(TA.Create.Both);",
     "BA\nBA/TB\nA/TA\n", ""},
    {"constructors chain with inherited",
     "type TA = class V: Integer; constructor Create(AV: Integer); end; TB = class(TA) W: Integer; constructor Create; end;\n"
     "constructor TA.Create(AV: Integer); begin V := AV; end;\nconstructor TB.Create; begin inherited Create(3); W := V + 1; end;\n"
     "var b := TB.Create; PrintLn(b.V * 10 + b.W);",
     "34\n", ""},
    {"destructor runs on Free, then the object is gone",
     "type TD = class destructor Destroy; override; end;\ndestructor TD.Destroy; begin PrintLn('bye'); inherited; end;\n"
     "var d := TD.Create; d.Free;\nPrintLn(d.ClassName);",
     "bye\n", "Runtime Error: Object already destroyed [line: 4, column: 11]"},
    {"nil object", "type TA = class X: Integer; end; var a: TA;\nPrintLn(a.X);", "",
     "Runtime Error: Object not instantiated [line: 2, column: 11]"},
    {"exception class with its own fields",
     "type ECode = class(Exception) Code: Integer; constructor Create(c: Integer); end;\n"
     "constructor ECode.Create(c: Integer); begin inherited Create('code ' + IntToStr(c)); Code := c; end;\n"
     "try raise ECode.Create(42); except on E: ECode do PrintLn(E.Message + ' ' + IntToStr(E.Code)); end;",
     "code 42 42\n", ""},

    // ---- appending to a string (done in place when the variable alone holds the text)
    {"a copy taken before an append keeps its text",
     "var s := 'ab'; var t := s;\ns := s + 'c'; s := s + 'd' + 'e';\nPrintLn(t); PrintLn(s);", "ab\nabcde\n", ""},
    {"copies taken between appends keep their texts",
     "var s: String; var i: Integer; var l: array of String; SetLength(l, 4);\n"
     "for i := 0 to 3 do begin s := s + IntToStr(i); l[i] := s; end;\n"
     "s := s + s; PrintLn(l[0] + ' ' + l[1] + ' ' + l[2] + ' ' + l[3] + ' ' + s);",
     "0 01 012 0123 01230123\n", ""},
    {"a part that copies or replaces the variable sees the old text",
     "var s := 'a'; var t: String;\nfunction Grab: String; begin t := s; Result := '?'; end;\n"
     "function Reset: String; begin s := 'zzz'; Result := '!'; end;\n"
     "s := s + Grab; s := s + 'x'; PrintLn(t + ' ' + s);\ns := s + Reset + 'y'; PrintLn(s);",
     "a a?x\na?x!y\n", ""},
    {"appends to var parameters, also two for one variable",
     "procedure Add(var x: String; y: String); begin x := x + y; x := x + y; end;\n"
     "procedure Two(var x, y: String); begin x := x + '1'; y := y + '2'; PrintLn(x + ' ' + y); end;\n"
     "var s := 'a'; var t := s; Add(s, 'b'); PrintLn(s + ' ' + t); Two(s, s); PrintLn(s + ' ' + t);",
     "abb a\nabb12 abb12\nabb12 a\n", ""},
    {"appends to record fields, array elements and class fields",
     "type TR = record S: String; end;\ntype TC = class S: String; procedure Add(x: String); end;\n"
     "procedure TC.Add(x: String); begin S := S + x; end;\n"
     "var r, q: TR; r.S := 'r'; q := r; r.S := r.S + 'x'; PrintLn(r.S + ' ' + q.S);\n"
     "var a: array of String; SetLength(a, 2); a[0] := 'e'; a[1] := a[0]; var b := a;\n"
     "a[0] := a[0] + 'x'; PrintLn(a[0] + ' ' + a[1] + ' ' + b[0]);\n"
     "var o := TC.Create; o.S := 'o'; var k := o.S; o.S := o.S + 'x'; o.Add('y'); PrintLn(o.S + ' ' + k);",
     "rx r\nex e ex\noxy o\n", ""},
    {"appends to a function result and to an enclosing routine's variable",
     "function F: String; var i: Integer; begin for i := 1 to 3 do Result := Result + IntToStr(i); end;\n"
     "procedure Outer; var s: String; procedure Inner; begin s := s + 'i'; end;\n"
     "begin s := 'o'; Inner; Inner; PrintLn(s); end;\nPrintLn(F); Outer;",
     "123\noii\n", ""},
    {"one-character strings of Chr and of indexing stay apart when changed",
     "var a := Chr(65); var b := Chr(65); a := a + 'x'; b[1] := 'B'; PrintLn(a + ' ' + b + ' ' + Chr(65));\n"
     "var s := 'abc'; var t := s[2]; t := t + 'z'; var u := s[2]; u[1] := 'Q'; PrintLn(s + ' ' + t + ' ' + u + ' ' + s[2]);\n"
     "procedure P(var x: String); begin x[1] := 'z'; x := x + 'y'; end;\n"
     "var c := Chr(97); var d := c; P(c); PrintLn(c + ' ' + d + ' ' + Chr(97));\n"
     "function F: String; begin Result := Chr(70); end;\nvar g := F; g := g + 'f'; g[1] := 'g'; PrintLn(g + F);\n"
     "var w := Chr(960); var v := w; w := w + Chr(960); PrintLn(Length(w) * 10 + Length(v));",
     "Ax B A\nabc bz Q b\nzy a a\ngfF\n21\n", ""},
    {"a text built from Chr and indexing, then changed, leaves its sources",
     "var s, t: String; var i: Integer;\n"
     "for i := 1 to 5 do s := s + Chr(64 + i);\n"
     "for i := 5 downto 1 do t := t + s[i];\n"
     "t[1] := '*'; s := s + t; PrintLn(s + ' ' + t + ' ' + Chr(69) + s[5]);",
     "ABCDE*DCBA *DCBA EE\n", ""},
    {"an append beyond the length limit stops at its '+'",
     "var s := StringOfChar('x', 33554430);\ns := s + 'ab'; PrintLn(Length(s));\ns := s + '' + 'c';",
     "33554432\n", "Runtime Error: String too long [line: 3, column: 13]"},

    // ---- compile messages
    {"first syntax error stops the parse", "var x: Integer;\nx := 1 +;\ny := 2;", "", "Syntax Error: Expression expected [line: 2, column: 9]"},
    {"missing semicolon", "PrintLn(1)\nPrintLn(2);", "", "Syntax Error: \";\" expected [line: 2, column: 1]"},
    {"unterminated string", "var s := 'abc;\n", "", "Syntax Error: Unterminated string [line: 1, column: 10]"},
    {"unterminated comment", "PrintLn(1); { never closed", "", "Syntax Error: Unterminated comment [line: 1, column: 13]"},
    {"errors go on after the first", "x := 1;\nvar s: String := 5;\nUnknownProc(1);", "",
     "Error: Unknown name \"x\" [line: 1, column: 1]\n"
     "Error: Incompatible types: \"String\" and \"Integer\" [line: 2, column: 18]\n"
     "Error: Unknown name \"UnknownProc\" [line: 3, column: 1]"},
    {"wrong argument count and var argument", "procedure P(var a: Integer); begin end;\nP(1);\nP;", "",
     "Error: Variable of type \"Integer\" expected for the var parameter \"a\" [line: 2, column: 3]\n"
     "Error: Wrong number of arguments in call to \"P\" [line: 3, column: 1]"},
    {"assignment to a constant parameter", "procedure P(const a: Integer); begin a := 1; end;", "",
     "Error: Cannot assign to this expression [line: 1, column: 38]"},
    {"break outside a loop", "break;", "", "Error: Break outside of a loop [line: 1, column: 1]"},
    {"CR LF counts two characters", "PrintLn(1);\r\nPrintLn(2);\r\n  x;", "", "Error: Unknown name \"x\" [line: 3, column: 3]"},
};

// A fixture with no state. It only carries a Case into TEST_P.
class ScriptLanguage : public ::testing::TestWithParam<Case> {};

// One test is generated per row, checking printed output and messages as separate expectations.
TEST_P(ScriptLanguage, OutputAndMessages) {
  const Case& c = GetParam();
  // The source goes in as UTF-8, matching how the expected texts are written.
  const Outcome o = RunScript(QString::fromUtf8(c.src));
  // Comparing std::string with the const char* row field keeps a failure readable, and streaming
  // the name labels the failure with its row.
  EXPECT_EQ(o.out.toStdString(), c.out) << c.name;
  // Checked even when the output differs, since both are EXPECT and not ASSERT, so one failure
  // shows both mismatches.
  EXPECT_EQ(o.msgs.toStdString(), c.msgs) << c.name;
}

// Registers every row under the prefix Table, with the names built by this lambda.
INSTANTIATE_TEST_SUITE_P(Table, ScriptLanguage, ::testing::ValuesIn(kCases), [](const auto& info) {
  // Works on a copy of the row's name, because the row itself is constant.
  std::string n = info.param.name;
  for (char& ch : n)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  // Every non-alphanumeric character has become '_', since gtest accepts only letters, digits and
  // underscores. For example, "for to and downto" becomes "for_to_and_downto".
  return n;
});

// A function that never sets Result and has an unused local compiles without errors but leaves a
// hint and a warning. The test pins their order: the hint comes first even though its place is on
// the later line.
TEST(ScriptMessages, WarningsAndHintsStandWithTheirPlaces) {
  TScriptEngine engine;
  auto prog = engine.Compile(
      "function F: Integer;\nvar unused: Integer;\nbegin\nend;\nPrintLn(F);");
  // Hints and warnings alone do not count as errors, so the program can still run.
  EXPECT_FALSE(prog->HasErrors());
  // ASSERT stops the test here if the count differs, so the indexing below never reads past the
  // end of the list.
  ASSERT_EQ(prog->Msgs().size(), 2);
  EXPECT_EQ(prog->Msgs()[0].DisplayText(), "Hint: Variable \"unused\" declared but never used [line: 2, column: 5]");
  EXPECT_EQ(prog->Msgs()[1].DisplayText(), "Warning: Result of function \"F\" is never assigned [line: 1, column: 10]");
  // On the first line, the offset equals the column: the F after "function " is the tenth
  // character.
  EXPECT_EQ(prog->Msgs()[1].Pos, 10);
  // A run empties the compile messages.
  prog->Execute();
  EXPECT_TRUE(prog->Msgs().isEmpty());
  // The unassigned Result reads as 0, and PrintLn ends its line with CR LF, which ResultText keeps
  // as is.
  EXPECT_EQ(prog->ResultText(), "0\r\n");
}

// A run-time error's Pos is a 1-based offset into the whole source text, in which CR and LF each
// count as one character. Line and Col are reported alongside it.
TEST(ScriptMessages, OffsetsCountEveryCharacterOfTheText) {
  TScriptEngine engine;
  // Each "PrintLn(n);" is 11 characters, and each CR LF adds two more, before the raise on the
  // third line.
  auto prog = engine.Compile("PrintLn(1);\r\nPrintLn(2);\r\nraise Exception.Create('x');");
  // The raise is uncaught, so the run ends there with one message and the two printed lines.
  prog->Execute();
  // ASSERT here keeps the reference below from reading an empty list.
  ASSERT_EQ(prog->Msgs().size(), 1);
  const TScriptMessage& m = prog->Msgs()[0];
  // An uncaught raise is reported as a run-time error, not as a compile message.
  EXPECT_EQ(m.Kind, smRuntimeError);
  // 2 × (11 + 2) = 26 characters come before the raise, so its 1-based offset is 27.
  EXPECT_EQ(m.Pos, 27);  // after two lines of 11 characters and CR LF each
  // The line counts CR LF as a single break, unlike Pos, which counts both characters.
  EXPECT_EQ(m.Line, 3);
  // The raise starts its line, so the column is 1.
  EXPECT_EQ(m.Col, 1);
  // QString::mid takes a 0-based index, hence Pos - 1. Finding "raise" there shows that the offset
  // points at the statement that raised.
  EXPECT_EQ(prog->SourceText().mid(m.Pos - 1, 5), "raise");
}

}  // namespace
