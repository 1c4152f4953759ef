// The program's script libraries: numbers and dates in the user's locale, FormatFloat,
// FormatDateTime, the dialogs through the UI services, and text files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <chrono>
#include <thread>

#include "common/TestEnv.h"
#include "platform/Locale.h"
#include "platform/ScriptHostLibraries.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "platform/script/ScriptEngine.h"

namespace {

// Output (line breaks as "|") followed by the messages of the run, or the compile messages. As a
// std::string, so that failures print readably.
std::string RunText(const QString& src) {
  // Each call builds a fresh engine and installs the libraries before compiling, so no script
  // state carries from one case to the next.
  TScriptEngine engine;
  InstallScriptLibraries(engine);
  auto prog = engine.Compile(src);
  QStringList msgs;
  // When compilation fails nothing runs, and only the compile messages come back, prefixed with
  // "COMPILE: " so no expected output can match them by accident.
  if (prog->HasErrors()) {
    for (const auto& m : prog->Msgs()) msgs << m.DisplayText();
    return ("COMPILE: " + msgs.join('\n')).toStdString();
  }
  prog->Execute(0);
  for (const auto& m : prog->Msgs()) msgs << m.DisplayText();
  // Each CRLF that PrintLn writes becomes "|", so "PrintLn(1); PrintLn(2)" gives "1|2|". The run's
  // messages follow the output directly, joined by newlines.
  return (QString(prog->ResultText()).replace("\r\n", "|") + msgs.join('\n')).toStdString();
}

// Only the separators and the two formats the local cases depend on are set; a date with a time
// prints as ShortDateFormat, a space, then LongTimeFormat, as in "05.03.2024 12:00:00".
TFormatSettings German() {
  TFormatSettings s;
  s.DecimalSeparator = ',';
  s.ThousandSeparator = '.';
  s.DateSeparator = '.';
  s.ShortDateFormat = "dd.mm.yyyy";
  s.LongTimeFormat = "hh:nn:ss";
  return s;
}

// One script and the exact text RunText must return for it.
struct Case {
  const char* src;
  const char* out;
};

TEST(ScriptHostLibraries, NumbersAndDatesFollowTheLocale) {
  // The fixed settings give the US-style text the first table expects: a dot for decimals, a comma
  // for thousands, m/d/yyyy dates and 12-hour times with AM/PM.
  TScopedFormatSettings fixed(FixedFormatSettings());
  const Case cases[] = {
      {"PrintLn(FloatToStr(0.1 + 0.2)); PrintLn(1 / 3); PrintLn(FloatToStr(1E15)); PrintLn(StrToFloat(' 2.5 ') * 2);", "0.3|0.333333333333333|1E15|5|"},
      {"var d := EncodeDate(2024, 3, 5) + EncodeTime(13, 4, 5, 0);\n"
       "PrintLn(d); PrintLn(DateTimeToStr(d)); PrintLn(DateToStr(d)); PrintLn(TimeToStr(d)); PrintLn(DateTimeToStr(EncodeDate(2024, 3, 5)));"
       "PrintLn(VarToStr(d)); PrintLn(Format('%s', [d]));",
       "3/5/2024 1:04:05 PM|3/5/2024 1:04:05 PM|3/5/2024|1:04:05 PM|3/5/2024|3/5/2024 1:04:05 PM|3/5/2024 1:04:05 PM|"},
      {"PrintLn(FormatDateTime('yyyy-mm-dd hh:nn:ss.zzz dddd', EncodeDate(2024, 2, 29) + EncodeTime(23, 59, 58, 7)));"
       "PrintLn(StrToDate('12/31/1999') = EncodeDate(1999, 12, 31)); PrintLn(StrToDateTime('1/2/2003 4:05 PM') = EncodeDate(2003, 1, 2) + EncodeTime(16, 5, 0, 0));",
       "2024-02-29 23:59:58.007 Thursday|True|True|"},
      {"PrintLn(Format('%.2f|%.0f|%8.3f|%e|%.3e|%g|%.3g|%n|%f', [1.005, 2.5, -3.14159, 1234.5, -0.000123, 0.1 + 0.2, 1234.5, 1234567.891, 1E16]));",
       "1.01|3|  -3.142|1.23450000000000E+003|-1.23E-004|0.3|1.23E3|1,234,567.89|1E16|"},
      {"var v: Variant := '2.5'; PrintLn(v * 2); v := '3/5/2024'; var d: DateTime := v; PrintLn(d = EncodeDate(2024, 3, 5));", "5|True|"},
      {"try StrToDate('31/12/1999'); except on E: EConvertError do PrintLn(E.Message); end;"
       "try StrToDateTime('x'); except on E: EConvertError do PrintLn(E.Message); end;"
       "try DateToStr(1E7); except on E: EConvertError do PrintLn(E.Message); end;"
       "try FormatDateTime('c', -1E7); except on E: EConvertError do PrintLn(E.Message); end;"
       "PrintLn(DateTimeToStr(1E7));",
       "'31/12/1999' is not a valid date|'x' is not a valid date and time|Invalid date/time value|Invalid date/time value|10000000|"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunText(c.src), c.out) << c.src;

  // This scope sits on top of the fixed one until the test ends. StrToFloatDef('2.5', -1) then
  // gives -1, because the dot is no longer the decimal separator. Format('%.1f', 2.25) gives 2,3,
  // the half rounded away from zero.
  TScopedFormatSettings german(German());
  const Case local[] = {
      {"PrintLn(FloatToStr(2.5)); PrintLn(StrToFloat('2,5') + 1); PrintLn(StrToFloatDef('2.5', -1)); PrintLn(Format('%.1f|%n', [2.25, 1234.5]));",
       "2,5|3,5|-1|2,3|1.234,50|"},
      {"PrintLn(EncodeDate(2024, 3, 5) + 0.5); PrintLn(StrToDate('05.03.2024') = EncodeDate(2024, 3, 5)); PrintLn(FormatFloat('#,##0.00', 1234.5));",
       "05.03.2024 12:00:00|True|1.234,50|"},
  };
  for (const Case& c : local) EXPECT_EQ(RunText(c.src), c.out) << c.src;
}

TEST(ScriptHostLibraries, FormatRoundsHalfAwayFromZeroFromFifteenDigits) {
  TScopedFormatSettings fixed(FixedFormatSettings());
  // Each value lies exactly on a half at 15 significant digits, though its binary value is just
  // below it. 2.675 is stored as 2.67499999999999982..., yet every conversion here gives 2.68.
  // 1.00499999999999 already has 15 digits and stays 1.00.
  EXPECT_EQ(RunText("PrintLn(Format('%.2f|%.2f|%.2n|%.3e|%.3g|%.0f|%.2f', [2.675, -2.675, 1234.675, 2.675, 2.675, 0.5, 1.00499999999999]));"
                    "PrintLn(FormatFloat('0.00', 2.675));"),
            "2.68|-2.68|1,234.68|2.68E+000|2.68|1|1.00|2.68|");
}

// What the script library page says of Format's f, of the division by zero and of the caps.
TEST(ScriptHostLibraries, FormatAndErrorsAsTheLibraryPageSaysThem) {
  TScopedFormatSettings fixed(FixedFormatSettings());
  // From 1E15 upwards the integer part prints in exponent form even under %.2f, while
  // 999999999999999, with 15 digits, still gets two decimals. %.20f on 0.1 gives 0.1 followed by
  // zeros, 18 places in all.
  EXPECT_EQ(RunText("PrintLn(Format('%.2f|%.20f|%.2f|%.2f|%.2n', [1e20, 0.1, 1e15, 999999999999999, -1e15]));"),
            "1E20|0.100000000000000000|1E15|999999999999999.00|-1E15|");
  // Both 0/0 and 1/0 raise "Division by zero", and Sqrt of -1 raises "Invalid floating point
  // operation". An array of 2^24 + 1 elements and a string of 2^25 + 1 characters are refused with
  // the messages below.
  EXPECT_EQ(RunText("var z := 0.0; var s: String; var a: array of Integer;\n"
                    "try PrintLn(z / z); except on E: Exception do PrintLn(E.Message); end;\n"
                    "try PrintLn(1 / z); except on E: Exception do PrintLn(E.Message); end;\n"
                    "try PrintLn(Sqrt(z - 1)); except on E: Exception do PrintLn(E.Message); end;\n"
                    "try SetLength(a, 16777217); except on E: Exception do PrintLn(E.Message); end;\n"
                    "try s := StringOfChar('x', 33554433); except on E: Exception do PrintLn(E.Message); end;"),
            "Division by zero|Division by zero|Invalid floating point operation|Array too large (16777217)|"
            "String too long|");
}

TEST(ScriptHostLibraries, FormatFloatPictures) {
  struct F {
    const char* format;
    double value;
    const char* text;
  };
  // Sections split by ";" serve positive, negative and zero values, and the section supplies the
  // sign, so "(0.0)" shows -1.25 as (1.3). Zero's section is chosen after rounding, which makes
  // 0.01 under "0.0" become zero. Quoted text is copied as is, "#" prints nothing for 0, and an
  // empty picture gives the general form.
  const F cases[] = {
      {"0.00", 3.14159, "3.14"},
      // Half away from zero from 15 significant digits, as written, not from the binary value
      // (1.00499999999999989..., 2.67499999999999982...).
      {"0.00", 1.005, "1.01"},
      {"0.00", 2.675, "2.68"},
      {"0.00", -2.675, "-2.68"},
      {"0.00E+00", 2.675, "2.68E+00"},
      {"0.00", 0.125, "0.13"},
      {"0.00", 1.00499999999999, "1.00"},
      {"#,##0.00", 1234567.891, "1,234,567.89"},
      {"#,##0", 999.5, "1,000"},
      {"0.##", 2.5, "2.5"},
      {"0.##", 2, "2"},
      {"#.##", 0.5, ".5"},
      {"#", 0, ""},
      {"000", 7, "007"},
      {"000-0000", 1234567, "123-4567"},
      {"0.00E+00", 12345, "1.23E+04"},
      {"0.0e-0", 0.00012, "1.2e-4"},
      {"0.000E+0", 0, "0.000E+0"},
      {"0.0;(0.0);'zero'", -1.25, "(1.3)"},
      {"0.0;(0.0);'zero'", 0, "zero"},
      {"0.0;;'zero'", 0.01, "zero"},  // rounds to zero
      {"0.0", -1.25, "-1.3"},
      {"0.0", -0.01, "0.0"},
      {"\"Total: \"0 'kg'", 5, "Total: 5 kg"},
      {"", 1.5, "1.5"},
      {"0", 1e20, "1E20"},
      {"0.00", -1.0 / 0.0, "-INF"},
  };
  for (const F& c : cases)
    EXPECT_EQ(FormatFloat(c.format, c.value, FixedFormatSettings()).toStdString(), c.text) << c.format << " " << c.value;
}

TEST(ScriptHostLibraries, DialogsGoThroughTheUiServices) {
  // The scoped services answer each dialog from the queue in call order and record every call in
  // requests.
  TScopedUiServices ui;
  ui.ui.Queue(mrOk);  // the message box
  ui.ui.QueueText("typed");
  // A zero result cancels the second input box, and InputBox then returns its default, "def".
  ui.ui.Queue(0);  // the second input box is cancelled
  // Confirm turns mrYes into True and mrNo into False.
  ui.ui.Queue(mrYes);
  ui.ui.Queue(mrNo);
  EXPECT_EQ(RunText("ShowMessage('hello'); PrintLn(InputBox('Cap', 'Name?', 'def')); PrintLn(InputBox('Cap', 'Again?', 'def'));"
                    "PrintLn(Confirm('Sure?')); PrintLn(Confirm('Really?'));"),
            "typed|def|True|False|");
  // There is one request per dialog call, five in all; the second input box and the second Confirm
  // are not inspected.
  ASSERT_EQ(ui.ui.requests.size(), 5u);
  EXPECT_EQ(ui.ui.requests[0].kind, TUiRequest::Show);
  EXPECT_EQ(ui.ui.requests[0].text.toStdString(), "hello");
  EXPECT_EQ(ui.ui.requests[1].kind, TUiRequest::Input);
  EXPECT_EQ(ui.ui.requests[1].caption.toStdString(), "Cap");
  EXPECT_EQ(ui.ui.requests[1].text.toStdString(), "Name?");
  // Confirm goes out as a general message with confirmation type and Yes/No buttons.
  EXPECT_EQ(ui.ui.requests[3].kind, TUiRequest::Message);
  EXPECT_EQ(ui.ui.requests[3].type, mtConfirmation);
  EXPECT_EQ(ui.ui.requests[3].buttons, mbYesNo);
  EXPECT_EQ(ui.ui.requests[3].text.toStdString(), "Sure?");
}

// A dialog that waits for the user longer than the time limit does not stop the script.
TEST(ScriptHostLibraries, DialogsPauseTheTimeLimit) {
  // Sleeps 1.5 seconds inside the dialog, longer than the limit given to Execute, then answers as
  // the scripted services would.
  struct TSlowUser : TScriptedUiServices {
    void ShowMessage(const QString& Msg) override {
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      TScriptedUiServices::ShowMessage(Msg);
    }
  } slow;
  // Installed by pointer and set back to nullptr below, before slow goes out of scope.
  SetUiServices(&slow);
  TScriptEngine engine;
  InstallScriptLibraries(engine);
  auto prog = engine.Compile("ShowMessage('wait');\nPrintLn('after');");
  prog->Execute(1);
  SetUiServices(nullptr);
  // The script went on past the dialog: its output is there, there are no messages, and no timeout
  // was recorded.
  EXPECT_EQ(prog->ResultText(), "after\r\n");
  EXPECT_TRUE(prog->Msgs().isEmpty());
  EXPECT_FALSE(prog->IsTimedOut());
}

TEST(ScriptHostLibraries, FileNames) {
  // Both "/" and "\" separate path parts. A dot in a directory name such as b.c is no extension.
  // ChangeFileExt replaces only the last extension, so x.tar.gz with '' gives x.tar. A bare name
  // has an empty path.
  EXPECT_EQ(RunText("PrintLn(ExtractFileName('/a/b.c/Rocks.VXP')); PrintLn(ExtractFilePath('/a/b.c/Rocks.VXP'));"
                    "PrintLn(ExtractFileExt('/a/b.c/Rocks.VXP')); PrintLn('[' + ExtractFileExt('/a/b.c/Rocks') + ']');"
                    "PrintLn(ChangeFileExt('/a/b.c/Rocks', '.txt')); PrintLn(ChangeFileExt('C:\\dir\\x.tar.gz', ''));"
                    "PrintLn('[' + ExtractFilePath('name') + ']' + ExtractFileName('dir\\name'));"),
            "Rocks.VXP|/a/b.c/|.VXP|[]|/a/b.c/Rocks.txt|C:\\dir\\x.tar|[]name|");
}

TEST(ScriptHostLibraries, TextFilesAreWindows1252WithCrLf) {
  // mkpath creates the directory and any missing parents, and succeeds if they already exist.
  const QString dir = testenv::WorkDir() + "/scriptfiles";
  QDir().mkpath(dir);
  const QString a = dir + "/a.txt", b = dir + "/b.txt", lines = dir + "/lines.txt";
  // QString::arg fills in the script's constants: %1 and %2 are the two files, %3 is the lines
  // file and %4 is the directory.
  const QString src = QString(
      "const A = '%1'; const B = '%2'; const LF = '%3';\n"
      "WriteTextFile(A, 'one'#10'two'#13'caf'#233' '#187);\n"
      "PrintLn(FileExists(A)); PrintLn(Length(ReadTextFile(A)));\n"
      "var l: array of String; SetLength(l, 3); l[0] := 'x'; l[1] := ''; l[2] := #187'z';\n"
      "WriteTextLines(LF, l); var r := ReadTextLines(LF); PrintLn(Length(r)); PrintLn(r[2]);\n"
      "PrintLn(RenameFile(A, LF)); PrintLn(RenameFile(A, B)); PrintLn(FileExists(A));\n"
      "PrintLn(DeleteFile(B)); PrintLn(DeleteFile(B)); PrintLn(FileExists('%4'));\n"
      "try ReadTextFile(A); except on E: Exception do PrintLn(Copy(E.Message, 1, 17)); end;\n"
      "try WriteTextLines('%4/no/such/dir/f.txt', l); except on E: Exception do PrintLn(Copy(E.Message, 1, 18)); end;\n"
      "try ReadTextLines(''); except on E: Exception do PrintLn(E.Message); end;")
                          .arg(a, b, lines, dir);
  // The 14-character text reads back as 16, because the lone LF and the lone CR each became CRLF.
  // RenameFile fails onto an existing file, DeleteFile fails the second time, and a directory is
  // not a file. Copy trims the error messages before their paths.
  EXPECT_EQ(RunText(src), "True|16|3|\u00BBz|False|True|False|True|False|False|Cannot open file |Cannot write file |Cannot read file \"\".|");
  QFile f(lines);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Each line, the empty one and the last included, ends in CRLF, and » is the single byte 0xBB.
  EXPECT_EQ(f.readAll(), QByteArray("x\r\n\r\n\xBBz\r\n"));
  // The first file, renamed and deleted above, is written again to compare its bytes.
  EXPECT_EQ(RunText(QString("WriteTextFile('%1', 'one'#10'two'#13'caf'#233' '#187'!'#$263A);").arg(a)), "");
  QFile g(a);
  ASSERT_TRUE(g.open(QIODevice::ReadOnly));
  // é and » become the single bytes E9 and BB, and U+263A, which Windows-1252 lacks, becomes "?".
  EXPECT_EQ(g.readAll(), QByteArray("one\r\ntwo\r\ncaf\xE9 \xBB!?"));
}

}  // namespace
