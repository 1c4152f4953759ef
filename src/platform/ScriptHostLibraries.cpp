/*
 * Registers the functions scripts can call with a script engine: the text conversion rules, a
 * locale unit (FormatFloat, date formatting and parsing), a dialog unit and a file unit.
 * FormatFloat takes a picture string in three passes: Sections picks the part for the value's sign
 * or zero, Picture turns it into tokens and digit counts, Lay rounds the value into integer,
 * fraction and exponent digits, and Render walks the tokens and places those digits with the
 * locale's separators. The file functions read and write Windows-1252 text, hold reads to
 * MaxTextFileBytes, and write through WriteFileAtomic, turning failures into script errors.
 */
#include "platform/ScriptHostLibraries.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

#include "platform/DateTimeUtil.h"
#include "platform/SysUtils.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "platform/script/ScriptEngine.h"
#include "platform/script/ScriptHost.h"

namespace {

// The script's strings hold at most this many characters; a file read is held to it too.
constexpr qint64 MaxTextFileBytes = 32LL * 1024 * 1024;

// The upper bound is MaxDateTime + 1, so every time of day on the last date passes; NaN and
// infinities fail isfinite.
bool InDateRange(double v) { return std::isfinite(v) && v >= MinDateTime && v < MaxDateTime + 1; }

[[noreturn]] void BadDate() { throw EScriptHostError("EConvertError", "Invalid date/time value"); }

// ---------------------------------------------------------------- FormatFloat

// Splits at ";" outside quotes.
QStringList Sections(const QString& f) {
  // A quote toggles on its own kind only and stays in the section so that Picture reads it as a
  // literal; "0.00;(0.00);'none;'" gives "0.00", "(0.00)" and "'none;'". An empty format gives one
  // empty section.
  QStringList out;
  QString cur;
  QChar quote;
  for (QChar ch : f) {
    if (!quote.isNull()) {
      if (ch == quote) quote = QChar();
      cur += ch;
    } else if (ch == '\'' || ch == '"') {
      quote = ch;
      cur += ch;
    } else if (ch == ';') {
      out << cur;
      cur.clear();
    } else {
      cur += ch;
    }
  }
  out << cur;
  return out;
}

// For "#,##0.0#": intCount 4, minInt 1 (placeholders from the first "0" on), thousands set,
// fracMax 2, fracMin 1 (the place of the last "0" after the point).
struct Picture {
  enum Kind { Literal, IntDigit, Point, FracDigit, Exponent };
  struct Token {
    Kind kind;
    QString text;     // literal text
    bool zero = false;  // "0" rather than "#"
  };
  std::vector<Token> tokens;
  int intCount = 0, minInt = 0, fracMax = 0, fracMin = 0;
  bool thousands = false;
  bool scientific = false, expAlwaysSign = false;
  int expDigits = 0;
  QChar expChar = 'E';
  bool hasDigits = false;

  explicit Picture(const QString& s) {
    bool afterPoint = false;
    bool seenZero = false;
    const qsizetype n = s.size();
    for (qsizetype k = 0; k < n; ++k) {
      const QChar ch = s[k];
      if (ch == '\'' || ch == '"') {
        const qsizetype end = s.indexOf(ch, k + 1);
        const QString lit = s.mid(k + 1, (end < 0 ? n : end) - k - 1);
        tokens.push_back({Literal, lit});
        // An unclosed quote takes the rest of the picture as literal; k lands on the closing quote
        // so the loop's ++k steps past it.
        k = end < 0 ? n : end;
      } else if ((ch == '0' || ch == '#') && !scientific) {
        hasDigits = true;
        if (afterPoint) {
          ++fracMax;
          if (ch == '0') fracMin = fracMax;
          tokens.push_back({FracDigit, QString(), ch == '0'});
        } else {
          ++intCount;
          if (ch == '0') seenZero = true;
          if (seenZero) ++minInt;
          tokens.push_back({IntDigit, QString(), ch == '0'});
        }
      } else if (ch == '.' && !afterPoint && !scientific) {
        afterPoint = true;
        tokens.push_back({Point, QString()});
      } else if (ch == ',' && !afterPoint && !scientific) {
        // The comma adds no token, so grouping is on wherever it stands before the point.
        thousands = true;
      } else if ((ch == 'E' || ch == 'e') && k + 1 < n && (s[k + 1] == '+' || s[k + 1] == '-') && hasDigits &&
                 !scientific) {
        scientific = true;
        expChar = ch;
        expAlwaysSign = s[k + 1] == '+';
        k += 2;
        while (k < n && s[k] == '0' && expDigits < 4) {
          ++expDigits;
          ++k;
        }
        --k;
        tokens.push_back({Exponent, QString()});
      } else {
        tokens.push_back({Literal, QString(ch)});
      }
    }
  }
};

// The digits of |v| laid out for the picture, rounded half up from its first 15 significant
// digits; false when they all round to zero.
struct Laid {
  QString intDigits, fracDigits, expText;
  bool zero = true;
};

// d.Exponent counts the digits before the point (123.45: digits "12345", Exponent 3). Scientific
// keeps lead digits before the point, so 123.45 with "0.00E+00" rounds to "123" and gives
// 1.23E+02.
Laid Lay(const Picture& p, double v) {
  Laid out;
  TFloatDigits d = ExpandFloat15(std::fabs(v));
  if (p.scientific) {
    const int lead = std::max(1, p.intCount);
    RoundFloatDigits(d, std::min(lead + p.fracMax, 15));
    const int exp = d.IsZero() ? 0 : d.Exponent - lead;
    const QString digits = QString::fromLatin1(d.Digits.c_str());
    out.intDigits = digits.left(lead).leftJustified(lead, '0');
    out.fracDigits = digits.mid(lead, p.fracMax).leftJustified(p.fracMax, '0');
    out.zero = d.IsZero();
    QString e = QString::number(std::abs(exp)).rightJustified(p.expDigits, '0');
    out.expText = QString(p.expChar) + (exp < 0 ? "-" : p.expAlwaysSign ? "+" : "") + e;
  } else {
    // Rounds to fracMax places after the point: 2.675 with "0.00" keeps three digits, "268", so
    // "2" and "68".
    if (!d.IsZero()) RoundFloatDigits(d, std::min(d.Exponent + p.fracMax, 15));
    out.zero = d.IsZero();
    const QString digits = QString::fromLatin1(d.Digits.c_str());
    const int e = d.IsZero() ? 0 : d.Exponent;
    if (e > 0) out.intDigits = digits.left(e).leftJustified(e, '0');
    // Places before the first digit read as "0": 0.05 (Exponent -1, digits "5") with three places
    // gives "050".
    for (int k = 0; k < p.fracMax; ++k) {
      const int idx = e + k;
      out.fracDigits += (idx >= 0 && idx < digits.size()) ? digits[idx] : QChar('0');
    }
  }
  if (out.intDigits.size() < p.minInt) out.intDigits = out.intDigits.rightJustified(p.minInt, '0');
  while (out.fracDigits.size() > p.fracMin && out.fracDigits.endsWith('0')) out.fracDigits.chop(1);
  return out;
}

// extra is the count of digits beyond the placeholders; when negative, the first placeholders
// print nothing. Digits "5" in "000" (extra -2) come out at the third placeholder only, "5", since
// minInt already padded wherever zeros were asked for.
QString Render(const Picture& p, const Laid& l, const TFormatSettings& s) {
  QString out;
  const int len = int(l.intDigits.size());
  const int extra = len - p.intCount;  // digits beyond one per placeholder go to the first one
  int intIdx = 0, fracIdx = 0;
  auto digitAt = [&](int idx) {
    out += l.intDigits[idx];
    const int place = len - 1 - idx;
    // place counts from the right, so "1234567" gets a separator after the digits of places 6 and
    // 3: 1,234,567.
    if (p.thousands && place > 0 && place % 3 == 0) out += s.ThousandSeparator;
  };
  for (const Picture::Token& t : p.tokens) {
    switch (t.kind) {
      case Picture::Literal: out += t.text; break;
      case Picture::IntDigit:
        if (intIdx == 0) {
          // The first placeholder prints all surplus digits: "12345" in "00" prints "1234" there
          // and "5" at the second.
          for (int k = 0; k <= extra && k < len; ++k) digitAt(k);
        } else if (extra + intIdx >= 0 && extra + intIdx < len) {
          digitAt(extra + intIdx);
        }
        ++intIdx;
        break;
      case Picture::Point:
        // No separator when no fraction digits are left: 3 with "0.##" gives "3".
        if (!l.fracDigits.isEmpty()) out += s.DecimalSeparator;
        break;
      case Picture::FracDigit:
        if (fracIdx < l.fracDigits.size()) out += l.fracDigits[fracIdx];
        ++fracIdx;
        break;
      case Picture::Exponent: out += l.expText; break;
    }
  }
  return out;
}

}  // namespace

// A negative value uses a non-empty second section without a minus sign; otherwise the first
// section with a minus in front.
QString FormatFloat(const QString& Format, double Value, const TFormatSettings& Settings) {
  if (!std::isfinite(Value) || Format.isEmpty()) return FloatToStr(Value, Settings);
  const QStringList sec = Sections(Format);
  QString use = sec[0];
  bool minus = false;
  if (Value < 0) {
    if (sec.size() > 1 && !sec[1].isEmpty()) use = sec[1];
    else minus = true;
  }
  Picture p(use);
  // Too many integer digits for a picture: the general notation, as the platform does.
  if (!p.scientific && std::fabs(Value) >= 1e18) return FloatToStr(Value, Settings);
  Laid l = Lay(p, Value);
  // -0.001 with "0.00" rounds to zero and shows "0.00" without a sign.
  if (l.zero && Value != 0) minus = false;  // rounds to zero: no sign
  // The third section serves every value that rounds to zero, exact zero included, and is laid out
  // from 0, not from the value.
  if (l.zero && sec.size() > 2 && !sec[2].isEmpty()) {
    Picture z(sec[2]);
    return Render(z, Lay(z, 0), Settings);
  }
  const QString text = Render(p, l, Settings);
  return minus ? '-' + text : text;
}

namespace {

// ---------------------------------------------------------------- text rules

// Format's numbers round half away from zero from the value's first 15 significant digits, as
// FormatFloat does: Format('%.2f', [2.675]) gives 2.68.
QString FormatNumber(double v, char kind, int prec) {
  // prec below zero means unset: 2 places for "f" and "n", 15 significant digits for "e" and the
  // general form.
  if (!std::isfinite(v)) return FloatToStr(v);
  const TFloatDigits d = ExpandFloat15(v);
  switch (kind) {
    case 'f': return FloatDigitsToStrF(d, ffFixed, 15, prec < 0 ? 2 : prec);
    case 'n': return FloatDigitsToStrF(d, ffNumber, 15, prec < 0 ? 2 : prec);
    case 'e': {
      // The exponent with its sign and at least three digits.
      QString t = FloatDigitsToStrF(d, ffExponent, prec < 0 ? 15 : std::max(prec, 1), 0);
      const qsizetype e = t.indexOf('E');
      if (e < 0) return t;
      // Takes the "E" and the sign, then pads the digits: "1.5E+5" becomes "1.5E+005".
      return t.left(e + 2) + t.mid(e + 2).rightJustified(3, '0');
    }
    default: return FloatDigitsToStrF(d, ffGeneral, prec < 0 ? 15 : std::max(prec, 1), 0);
  }
}

// DateToStr and TimeToStr throw on an out-of-range value, while DateTimeToStr shows its number;
// StrToFloat and StrToDateTime trim their text first.
TScriptTextRules Rules() {
  TScriptTextRules r;
  r.FloatToStr = [](double v) { return FloatToStr(v); };
  // A date-time out of the valid range shows as its number rather than as some other date.
  r.DateTimeToStr = [](double v) { return InDateRange(v) ? FormatDateTime("c", v) : FloatToStr(v); };
  r.DateToStr = [](double v) {
    if (!InDateRange(v)) BadDate();
    return FormatDateTime("ddddd", v);
  };
  r.TimeToStr = [](double v) {
    if (!InDateRange(v)) BadDate();
    return FormatDateTime("tt", v);
  };
  r.StrToFloat = [](const QString& s, double& v) { return TryTextToFloat(s.trimmed(), v); };
  r.StrToDateTime = [](const QString& s, double& v) { return TryStrToDateTime(s.trimmed(), v); };
  r.FormatFloat = FormatNumber;
  return r;
}

// ---------------------------------------------------------------- units

void AddLocaleFunctions(TScriptEngine& engine) {
  TScriptUnit u("LocaleFunctions");
  u.AddFunction("function FormatFloat(const Format: String; Value: Float): String", [](TScriptCall& c) {
    return TScriptValue(FormatFloat(c.ArgString(0), c.ArgFloat(1)));
  });
  u.AddFunction("function FormatDateTime(const Format: String; DT: DateTime): String", [](TScriptCall& c) {
    const double v = c.ArgFloat(1);
    if (!InDateRange(v)) BadDate();
    return TScriptValue(FormatDateTime(c.ArgString(0), v));
  });
  // The error quotes the text as given, untrimmed.
  u.AddFunction("function StrToDate(const S: String): DateTime", [](TScriptCall& c) {
    double v = 0;
    if (!TryStrToDate(c.ArgString(0).trimmed(), v))
      throw EScriptHostError("EConvertError", QString("'%1' is not a valid date").arg(c.ArgString(0)));
    return TScriptValue::DateTime(v);
  });
  u.AddFunction("function StrToDateTime(const S: String): DateTime", [](TScriptCall& c) {
    double v = 0;
    if (!TryStrToDateTime(c.ArgString(0).trimmed(), v))
      throw EScriptHostError("EConvertError", QString("'%1' is not a valid date and time").arg(c.ArgString(0)));
    return TScriptValue::DateTime(v);
  });
  engine.AddUnit(u);
}

void AddGuiFunctions(TScriptEngine& engine) {
  TScriptUnit u("GUIFunctions");
  // The time limit does not count while a dialog waits for the user.
  u.AddFunction("procedure ShowMessage(const Msg: String)", [](TScriptCall& c) {
    const TScriptUserWait wait(c);
    UiServices().ShowMessage(c.ArgString(0));
    return TScriptValue();
  });
  u.AddFunction("function InputBox(const Caption, Prompt, Default: String): String", [](TScriptCall& c) {
    // On cancel the Default argument is put back, whatever InputQuery left in value.
    QString value = c.ArgString(2);
    const TScriptUserWait wait(c);
    if (!UiServices().InputQuery(c.ArgString(0), c.ArgString(1), value)) value = c.ArgString(2);
    return TScriptValue(value);
  });
  u.AddFunction("function Confirm(const Msg: String): Boolean", [](TScriptCall& c) {
    const TScriptUserWait wait(c);
    return TScriptValue(UiServices().MessageDlg(c.ArgString(0), mtConfirmation, mbYesNo, 0) == mrYes);
  });
  engine.AddUnit(u);
}

// Both slashes count, so "C:\dir/a.txt" splits before "a.txt".
bool IsDelimiter(QChar ch) { return ch == '/' || ch == '\\'; }

qsizetype LastDelimiter(const QString& s) {
  for (qsizetype k = s.size() - 1; k >= 0; --k)
    if (IsDelimiter(s[k])) return k;
  return -1;
}

// The position of the extension's dot, or -1.
qsizetype ExtDot(const QString& s) {
  const qsizetype dot = s.lastIndexOf('.');
  return dot > LastDelimiter(s) ? dot : -1;
}

// Thrown with an empty error kind; an empty reason leaves just the first sentence.
[[noreturn]] void FileError(const QString& verb, const QString& name, const QString& why) {
  QString msg = QString("Cannot %1 file \"%2\".").arg(verb, name);
  if (!why.isEmpty()) msg += ' ' + why;
  throw EScriptHostError(QString(), msg);
}

void AddFileFunctions(TScriptEngine& engine) {
  TScriptUnit u("FileFunctions");
  // False for an empty name and for a folder or anything else that is not a regular file.
  u.AddFunction("function FileExists(const FileName: String): Boolean", [](TScriptCall& c) {
    const QString name = c.ArgString(0);
    return TScriptValue(!name.isEmpty() && QFileInfo(name).isFile());
  });
  u.AddFunction("function DeleteFile(const FileName: String): Boolean", [](TScriptCall& c) {
    const QString name = c.ArgString(0);
    return TScriptValue(!name.isEmpty() && QFileInfo(name).isFile() && QFile::remove(name));
  });
  u.AddFunction("function RenameFile(const OldName, NewName: String): Boolean", [](TScriptCall& c) {
    const QString from = c.ArgString(0), to = c.ArgString(1);
    // QFile::rename refuses an existing target: nothing is overwritten.
    return TScriptValue(!from.isEmpty() && !to.isEmpty() && QFile::rename(from, to));
  });
  u.AddFunction("function ExtractFileName(const FileName: String): String", [](TScriptCall& c) {
    const QString s = c.ArgString(0);
    return TScriptValue(s.mid(LastDelimiter(s) + 1));
  });
  // Keeps the trailing delimiter; a name without one gives an empty path.
  u.AddFunction("function ExtractFilePath(const FileName: String): String", [](TScriptCall& c) {
    const QString s = c.ArgString(0);
    return TScriptValue(s.left(LastDelimiter(s) + 1));
  });
  u.AddFunction("function ExtractFileExt(const FileName: String): String", [](TScriptCall& c) {
    const QString s = c.ArgString(0);
    const qsizetype dot = ExtDot(s);
    return TScriptValue(dot < 0 ? QString() : s.mid(dot));
  });
  // The new extension carries its own dot: "a.txt" with "" gives "a", with ".log" gives "a.log".
  u.AddFunction("function ChangeFileExt(const FileName, Extension: String): String", [](TScriptCall& c) {
    const QString s = c.ArgString(0);
    const qsizetype dot = ExtDot(s);
    return TScriptValue((dot < 0 ? s : s.left(dot)) + c.ArgString(1));
  });
  u.AddFunction("function ReadTextFile(const FileName: String): String", [](TScriptCall& c) {
    const QString name = c.ArgString(0);
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly)) FileError("open", name, f.errorString());
    // The size is checked before reading, and the read asks for one byte over the limit so that a
    // file that yields more than its reported size still fails.
    if (f.size() > MaxTextFileBytes) FileError("read", name, "The file is too large.");
    const QByteArray bytes = f.read(MaxTextFileBytes + 1);
    if (bytes.size() > MaxTextFileBytes) FileError("read", name, "The file is too large.");
    return TScriptValue(DecodeWin1252(bytes));
  });
  u.AddFunction("procedure WriteTextFile(const FileName, Text: String)", [](TScriptCall& c) {
    const QString name = c.ArgString(0);
    QString text = c.ArgString(1);
    // All line endings become CRLF: CRLF goes to LF first so it is not doubled, and "a\rb\nc"
    // becomes "a\r\nb\r\nc".
    text.replace("\r\n", "\n").replace('\r', '\n').replace("\n", "\r\n");
    QString error;
    // Written without a backup; an empty name fails with an empty reason.
    if (name.isEmpty() || !WriteFileAtomic(name, EncodeWin1252(text), &error)) FileError("write", name, error);
    return TScriptValue();
  });
  u.AddFunction("function ReadTextLines(const FileName: String): array of String", [](TScriptCall& c) {
    const QString name = c.ArgString(0);
    QStringList lines;
    QString error;
    if (name.isEmpty() || !ReadTextLines(name, lines, &error, MaxTextFileBytes)) FileError("read", name, error);
    return TScriptValue::Array(lines);
  });
  u.AddFunction("procedure WriteTextLines(const FileName: String; const Lines: array of String)", [](TScriptCall& c) {
    const QString name = c.ArgString(0);
    QString error;
    if (name.isEmpty() || !WriteTextLines(name, c.Arg(1).Strings(), &error)) FileError("write", name, error);
    return TScriptValue();
  });
  engine.AddUnit(u);
}

}  // namespace

void InstallScriptLibraries(TScriptEngine& Engine) {
  // The text rules go in before the units are added.
  Engine.SetTextRules(Rules());
  AddLocaleFunctions(Engine);
  AddGuiFunctions(Engine);
  AddFileFunctions(Engine);
}
