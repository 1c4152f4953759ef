// The built-in library with the engine's own number and date texts: each call with what it prints,
// and bad arguments as catchable script exceptions.
#include <gtest/gtest.h>

#include <clocale>

#include "platform/script/ScriptEngine.h"
#include "common/QtPrinters.h"

namespace {

// One row of the table: a display name, a script source and the exact text that script must
// produce. All three are plain UTF-8 C strings, so the table can be a constant array.
struct Case {
  // CaseName turns this into the gtest case name. Once its non-alphanumeric characters become '_',
  // it must still be unique within the table.
  const char* name;
  // The script text handed to RunText. Several fragments may be written as adjacent literals,
  // which the compiler joins into one string.
  const char* src;
  // The expected RunText result. Each printed line ends in '|', and any messages follow the last
  // '|' with no separator. When the compile fails, the result is "COMPILE: " followed by the
  // messages.
  const char* out;
};

// Runs a script and flattens everything it reports into one string, so a case is checked with a
// single comparison. For example, a script that prints 1 and then 2 yields "1|2|". A script whose
// compile fails yields only "COMPILE: " and its messages.
QString RunText(const QString& src) {
  // A new engine for each call, so no declaration or state from one case can reach the next.
  TScriptEngine engine;
  auto prog = engine.Compile(src);
  QStringList msgs;
  // Compile hints and warnings are read now because a run empties the message list. Without this
  // step they would be missing from the result of any script that compiles.
  for (const auto& m : prog->Msgs()) msgs << m.DisplayText();
  // A failing compile is never run. The prefix keeps a compile failure apart from printed text
  // that happens to look the same.
  if (prog->HasErrors()) return "COMPILE: " + msgs.join('\n');
  prog->Execute(0);
  // Run-time messages, such as an uncaught exception, are appended after the compile ones.
  for (const auto& m : prog->Msgs()) msgs << m.DisplayText();
  // Every CR LF becomes '|', so each expected text stays on one line. The messages, joined by
  // '\n', follow directly after the last '|'.
  return QString(prog->ResultText()).replace("\r\n", "|") + msgs.join('\n');
}

// Each row is checked by the parameterized test below. Traced from the first row: StrToInt(' 17 ')
// gives 17 and StrToInt('$FF') gives 255, so the second PrintLn prints 272. In the Format error
// row, each failing Format is caught inside the script as EConvertError and its message printed,
// so the run itself ends without messages. The expected texts carry the engine's own number and
// date formats, such as 1E15 and 2024-03-01.
const Case kCases[] = {
    // ---- conversions
    {"IntToStr, StrToInt", "PrintLn(IntToStr(-42)); PrintLn(StrToInt(' 17 ') + StrToInt('$FF')); PrintLn(StrToInt('-9223372036854775808'));",
     "-42|272|-9223372036854775808|"},
    {"StrToIntDef", "PrintLn(StrToIntDef('12', 0)); PrintLn(StrToIntDef('1.5', -1)); PrintLn(StrToIntDef('', 3));", "12|-1|3|"},
    {"FloatToStr, 15 significant digits",
     "PrintLn(FloatToStr(0.1 + 0.2)); PrintLn(FloatToStr(1/3)); PrintLn(FloatToStr(1E15)); PrintLn(FloatToStr(123456789012345.6));"
     "PrintLn(FloatToStr(-0.00005)); PrintLn(FloatToStr(0.0001)); PrintLn(FloatToStr(2.5E-300));",
     "0.3|0.333333333333333|1E15|123456789012346|-5E-5|0.0001|2.5E-300|"},
    {"StrToFloat, StrToFloatDef", "PrintLn(StrToFloat('2.5') * 2); PrintLn(StrToFloat('-1e3')); PrintLn(StrToFloatDef('x', 1.5)); PrintLn(StrToFloatDef('0.25', 0));",
     "5|-1000|1.5|0.25|"},
    {"IntToHex, Chr, Ord", "PrintLn(IntToHex(255, 4)); PrintLn(IntToHex(-1, 2)); PrintLn(Chr(65) + Chr(97)); PrintLn(Ord('A')); PrintLn(Ord(True));",
     "00FF|FFFFFFFFFFFFFFFF|Aa|65|1|"},
    {"VarToStr and VarType",
     "var v: Variant; PrintLn(VarType(v)); PrintLn('[' + VarToStr(v) + ']'); v := Null; PrintLn(VarType(v) = varNull); PrintLn('[' + VarToStr(v) + ']');"
     "v := 3; PrintLn(VarType(v) = varInt64); v := 2.5; PrintLn(VarType(v) = varDouble); PrintLn(VarToStr(v));"
     "v := 'a'; PrintLn(VarType(v) = varUString); v := True; PrintLn(VarType(v) = varBoolean); PrintLn(VarToStr(v));"
     "v := EncodeDate(2024, 3, 1); PrintLn(VarType(v) = varDate); PrintLn(VarToStr(v)); v := v + 1; PrintLn(VarType(v) = varDate);",
     "0|[]|True|[]|True|True|2.5|True|True|True|True|2024-03-01|True|"},

    // ---- Format
    {"Format integers", "PrintLn(Format('%d|%5d|%-5d|%.3d|%x|%.4X|%d', [42, 42, 42, 7, 255, 255, -12]));",
     "42|   42|42   |007|FF|00FF|-12|"},
    {"Format strings and percent", "PrintLn(Format('%s=%s %% %.2s [%6s] [%-4s]', ['a', 1, 'abc', 'r', 'l']));", "a=1 % ab [     r] [l   ]|"},
    {"Format floats", "PrintLn(Format('%f|%.3f|%8.1f|%.0f|%e|%.3e|%g|%n|%.1n', [1.004, 3.14159, -2.26, 2.4, 1234.5, 0.000123, 0.1 + 0.2, 1234567.891, -1000]));",
     "1.00|3.142|    -2.3|2|1.23450000000000E+003|1.23E-004|0.3|1,234,567.89|-1,000.0|"},
    {"Format index and star", "PrintLn(Format('%1:s %0:s %s', ['a', 'b'])); PrintLn(Format('[%*d] [%-*.*f]', [4, 7, 6, 1, 2.26]));",
     "b a b|[   7] [2.3   ]|"},
    {"Format without arguments", "PrintLn(Format('plain', [])); var a: array of Variant; SetLength(a, 1); a[0] := 5; PrintLn(Format('%d', a));", "plain|5|"},
    {"Format errors raise EConvertError",
     "procedure T(const F: String; const A: array of Variant);\nbegin\n"
     "  try PrintLn(Format(F, A)); except on E: EConvertError do PrintLn(E.Message); end;\nend;\n"
     "T('%d', ['x']); T('%d', [1.5]); T('%s', [Null]); T('%f', ['1']); T('%d %d', [1]); T('%q', [1]); T('50%', [1]); T('%9999999d', [1]);",
     "Format '%d' invalid or incompatible with argument|Format '%d' invalid or incompatible with argument|"
     "Format '%s' invalid or incompatible with argument|Format '%f' invalid or incompatible with argument|"
     "Format '%d %d' invalid or incompatible with argument|Format '%q' invalid or incompatible with argument|"
     "Format '50%' invalid or incompatible with argument|Format '%9999999d' invalid or incompatible with argument|"},

    // ---- maths
    {"Round halves to even, Trunc, Ceil, Floor",
     "PrintLn(Round(2.5)); PrintLn(Round(3.5)); PrintLn(Round(-2.5)); PrintLn(Round(2.6)); PrintLn(Trunc(-2.7));"
     "PrintLn(Ceil(1.2)); PrintLn(Ceil(-1.2)); PrintLn(Floor(1.8)); PrintLn(Floor(-1.2)); PrintLn(Ceil(3));",
     "2|4|-2|3|-2|2|-1|1|-2|3|"},
    {"Abs, Sqr, Sqrt, Exp, Ln, Log10, Power",
     "PrintLn(Abs(-3)); PrintLn(Abs(-2.5)); PrintLn(Sqr(3)); PrintLn(Sqr(1.5)); PrintLn(Sqrt(16)); PrintLn(Exp(0));"
     "PrintLn(Ln(Exp(2))); PrintLn(Log10(1000)); PrintLn(Power(2, 10)); PrintLn(Power(4, 0.5));",
     "3|2.5|9|2.25|4|1|2|3|1024|2|"},
    {"trigonometry and Pi", "PrintLn(Sin(0)); PrintLn(Cos(0)); PrintLn(Tan(0)); PrintLn(ArcTan(1) * 4 = Pi); PrintLn(ArcTan2(1, -1) / Pi); PrintLn(Pi);",
     "0|1|0|True|0.75|3.14159265358979|"},
    {"Frac, Int, Min, Max, Odd",
     "PrintLn(Frac(-2.75)); PrintLn(Int(-2.75)); PrintLn(Min(3, -4)); PrintLn(Max(2.5, 1)); PrintLn(Odd(7)); PrintLn(Odd(-4));",
     "-0.75|-2|-4|2.5|True|False|"},
    {"Inc, Dec", "var i := 5; Inc(i); Inc(i, 10); Dec(i, 3); Dec(i); PrintLn(i);", "12|"},
    {"Random ranges", "var k, n: Integer; var f: Float; var ok := True; Randomize;\nfor k := 1 to 1000 do begin f := Random; n := RandomInt(6);\n"
                      "  if (f < 0) or (f >= 1) or (n < 0) or (n > 5) then ok := False; end;\nPrintLn(ok); PrintLn(RandomInt(0));",
     "True|0|"},

    // ---- strings
    {"Length, Copy, Pos",
     "PrintLn(Length('abc')); PrintLn(Copy('abcdef', 2, 3)); PrintLn('[' + Copy('abc', 3, 9) + Copy('abc', 5, 1) + Copy('abc', 1, -1) + ']');"
     "PrintLn(Copy('abc', -1, 2)); PrintLn(Pos('cd', 'abcdcd')); PrintLn(Pos('x', 'abc')); PrintLn(Pos('', 'abc'));",
     "3|bcd|[c]|ab|3|0|0|"},
    {"Delete, Insert, SetLength",
     "var s := 'abcdef'; Delete(s, 2, 2); PrintLn(s); Delete(s, 10, 1); Delete(s, 3, 100); PrintLn(s);"
     "Insert('XY', s, 2); PrintLn(s); Insert('!', s, 99); PrintLn(s); SetLength(s, 2); PrintLn(s); SetLength(s, 4); PrintLn('[' + s + ']');",
     "adef|ad|aXYd|aXYd!|aX|[aX  ]|"},
    {"case and trimming",
     "PrintLn(UpperCase('aBc') + LowerCase('XyZ')); PrintLn('[' + Trim(#9' a b '#13#10) + ']'); PrintLn('[' + TrimLeft('  a ') + ']'); PrintLn('[' + TrimRight('  a ') + ']');",
     "ABCxyz|[a b]|[a ]|[  a]|"},
    {"StringOfChar, SameText, CompareText, QuotedStr, StringReplace",
     "PrintLn(StringOfChar('x', 3) + StringOfChar('y', 0)); PrintLn(SameText('Abc', 'aBC')); PrintLn(CompareText('a', 'B') < 0);"
     "PrintLn(CompareText('b', 'A') > 0); PrintLn(QuotedStr('it''s')); PrintLn(StringReplace('a-b-c', '-', '+')); PrintLn(StringReplace('abc', '', 'x'));",
     "xxx|True|True|True|'it''s'|a+b+c|abc|"},

    // ---- dates
    {"EncodeDate, DecodeDate, DateToStr, DayOfWeek",
     "var d := EncodeDate(2024, 2, 29); var y, m, dd: Integer; DecodeDate(d, y, m, dd);\n"
     "PrintLn(d); PrintLn(y * 10000 + m * 100 + dd); PrintLn(DateToStr(d + 0.75)); PrintLn(DayOfWeek(EncodeDate(2024, 1, 7)));"
     "PrintLn(DayOfWeek(EncodeDate(2024, 1, 13))); PrintLn(DayOfWeek(0));",
     "2024-02-29|20240229|2024-02-29|1|7|7|"},
    {"EncodeTime, DecodeTime, TimeToStr, DateTimeToStr",
     "var t := EncodeTime(12, 30, 15, 250); var h, n, s, ms: Integer; DecodeTime(t, h, n, s, ms);\n"
     "PrintLn(h * 1000000 + n * 10000 + s * 100 + ms div 10); PrintLn(TimeToStr(t)); PrintLn(DateTimeToStr(EncodeDate(2000, 1, 1) + t));"
     "PrintLn(EncodeTime(18, 0, 0, 0) = 0.75);",
     "12301525|12:30:15|2000-01-01 12:30:15|True|"},
    {"dates before 1900 and rounding to the millisecond",
     "var y, m, d, h, n, s, ms: Integer; DecodeDate(-1.25, y, m, d); DecodeTime(-1.25, h, n, s, ms); PrintLn(Format('%d-%d-%d %d', [y, m, d, h]));"
     "DecodeDate(1.9999999999, y, m, d); DecodeTime(1.9999999999, h, n, s, ms); PrintLn(Format('%d-%d-%d %d:%d', [y, m, d, h, n]));",
     "1899-12-29 6|1900-1-1 0:0|"},
    {"IsLeapYear", "PrintLn(IsLeapYear(1900)); PrintLn(IsLeapYear(2000)); PrintLn(IsLeapYear(2024)); PrintLn(IsLeapYear(2023));",
     "False|True|True|False|"},
    {"Now, Date, Time", "PrintLn((Date <= Now) and (Now < Date + 1)); PrintLn((Time >= 0) and (Time < 1)); PrintLn(Frac(Date) = 0);",
     "True|True|True|"},

    // ---- bad arguments are catchable script exceptions
    {"bad arguments",
     "try Sqrt(-1); except on E: Exception do PrintLn(E.ClassName + ': ' + E.Message); end;\n"
     "try StrToInt('12x'); except on E: Exception do PrintLn(E.ClassName + ': ' + E.Message); end;\n"
     "try StrToFloat('1,5'); except on E: Exception do PrintLn(E.ClassName + ': ' + E.Message); end;\n"
     "try EncodeDate(2023, 2, 29); except on E: Exception do PrintLn(E.ClassName + ': ' + E.Message); end;\n"
     "try EncodeTime(24, 0, 0, 0); except on E: Exception do PrintLn(E.ClassName + ': ' + E.Message); end;\n"
     "try Chr(-1); except on E: Exception do PrintLn(E.ClassName + ': ' + E.Message); end;\n"
     "try Round(1E300); except on E: Exception do PrintLn(E.ClassName + ': ' + E.Message); end;\n"
     "try Ceil(0/0.5 - Ln(-1)); except on E: Exception do PrintLn(E.ClassName + ': ' + E.Message); end;\n"
     "try DateToStr(1E10); except on E: Exception do PrintLn(E.ClassName + ': ' + E.Message); end;\n"
     "try StringOfChar('x', 100000000); except on E: Exception do PrintLn(E.ClassName + ': ' + E.Message); end;",
     "Exception: Invalid floating point operation|EConvertError: '12x' is not a valid integer value|"
     "EConvertError: '1,5' is not a valid floating point value|EConvertError: Invalid argument to date encode|"
     "EConvertError: Invalid argument to time encode|Exception: Invalid character code (-1)|"
     "Exception: Invalid floating point operation|Exception: Invalid floating point operation|"
     "EConvertError: Invalid date/time value|Exception: String too long|"},
    {"no result leaves the finite Floats",
     "procedure T(const What: String; F: Float); begin PrintLn(What + ' ' + FloatToStr(F)); end;\n"
     "var x := 1E308; var v: Variant := x; var d: DateTime := x;\n"
     "try T('mul', x * 10); except on E: Exception do PrintLn(E.Message); end;\n"
     "try T('add', x + x); except on E: Exception do PrintLn(E.Message); end;\n"
     "try T('div', x / 1E-10); except on E: Exception do PrintLn(E.Message); end;\n"
     "try T('sqr', Sqr(x)); except on E: Exception do PrintLn(E.Message); end;\n"
     "try T('var', v * 10); except on E: Exception do PrintLn(E.Message); end;\n"
     "try T('var/', v / 1E-10); except on E: Exception do PrintLn(E.Message); end;\n"
     "try T('date', d + x); except on E: Exception do PrintLn(E.Message); end;\n"
     "try T('exp', Exp(1000)); except on E: Exception do PrintLn(E.Message); end;\n"
     "try T('ln', Ln(0)); except on E: Exception do PrintLn(E.Message); end;\n"
     "try T('power', Power(0, -1)); except on E: Exception do PrintLn(E.Message); end;\n"
     "try T('nan', Sqrt(-1)); except on E: Exception do PrintLn(E.Message); end;\n"
     "try T('text', StrToFloat('INF')); except on E: EConvertError do PrintLn(E.Message); end;\n"
     "v := 'NAN'; try T('variant text', v); except on E: EConvertError do PrintLn(E.Message); end;\n"
     "T('max', x * 1.7);",
     "Floating point overflow|Floating point overflow|Floating point overflow|Floating point overflow|"
     "Floating point overflow|Floating point overflow|Floating point overflow|Floating point overflow|"
     "Floating point overflow|Floating point overflow|Invalid floating point operation|"
     "'INF' is not a valid floating point value|Could not convert variant of type (String) into type (Float)|"
     "max 1.7E308|"},
    {"a constant beyond the Float range does not compile", "const C = 1E308 * 10;", "COMPILE: Error: Floating point overflow [line: 1, column: 17]"},
    {"StringReplace refuses a result beyond the limit",
     "var s := StringOfChar('a', 1000000); try s := StringReplace(s, 'a', StringOfChar('b', 100)); except on E: Exception do PrintLn(E.Message); end; PrintLn(Length(s));",
     "String too long|1000000|"},
};

// A fixture with no state of its own. It only lets TEST_P receive a Case through GetParam.
class ScriptLibrary : public ::testing::TestWithParam<Case> {};

// One test is generated for each row of kCases, named through CaseName.
TEST_P(ScriptLibrary, Prints) {
  const Case& c = GetParam();
  // Both sides are built from UTF-8, and one comparison covers the printed text and any messages
  // together. On a mismatch, gtest shows both whole strings.
  EXPECT_EQ(RunText(QString::fromUtf8(c.src)), QString::fromUtf8(c.out));
}

// gtest accepts only letters, digits and underscores in parameter names, so every other character
// becomes '_'. For example, "IntToStr, StrToInt" becomes "IntToStr__StrToInt". Two rows whose
// names map to the same text would make the instantiation fail.
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string n;
  // The cast to unsigned char keeps std::isalnum defined for bytes above 127, which a plain char
  // may hold as negative values.
  for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return n;
}

// Registers every row of kCases under the prefix Table, using CaseName for the names.
INSTANTIATE_TEST_SUITE_P(Table, ScriptLibrary, ::testing::ValuesIn(kCases), CaseName);

// The program runs with the user's C locale (Qt sets it at start-up); numbers still use '.'.
TEST(ScriptLibraryLocale, FloatTextsIgnoreTheCLibrarysNumberLocale) {
  // The locale name is copied into a std::string because the pointer setlocale returns may be
  // overwritten by the next setlocale call.
  const std::string old = std::setlocale(LC_NUMERIC, nullptr);
  // A German numeric locale uses ',' as the decimal separator. Number text built through the C
  // library's locale would therefore print 2,50 here. Machines that lack this locale skip the test
  // instead of failing it.
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale on this machine";
  // Covers fixed, thousands-separated, exponent and general formats, plus FloatToStr, all under
  // the changed locale.
  const QString out = RunText("PrintLn(Format('%.2f|%n|%.3e|%g', [2.5, 1234567.891, 1234.5, 0.1 + 0.2])); PrintLn(FloatToStr(0.25));");
  // The old numeric locale is restored before the comparison, so later tests run with the locale
  // they started with.
  std::setlocale(LC_NUMERIC, old.c_str());
  // The expected text is identical to what the C locale would give: '.' for decimals and ',' for
  // thousands.
  EXPECT_EQ(out, "2.50|1,234,567.89|1.23E+003|0.3|0.25|");
}

}  // namespace
