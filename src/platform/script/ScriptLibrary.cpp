// The language's own unit: the root class, exceptions, output, conversions, strings, mathematics,
// dates. Declared in the script language itself; the external routines are bound by name.
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <chrono>
#include <cmath>
#include <random>

#include "platform/MathUtil.h"
#include "platform/script/ScriptFormat.h"
#include "platform/script/ScriptLibrary.h"
#include "platform/script/ScriptNodes.h"

namespace dzs {

// The script text for the built-in unit, compiled as the language's own declarations; each
// external here must have an entry in the table that SystemNatives builds, and the var* constants
// must keep the numbers that the VarType routine returns.
const char* SystemPrelude() {
  return R"(
type
  TObject = class
    constructor Create;
    destructor Destroy; virtual;
    procedure Free; external;
    function ClassName: String; external;
  end;
  Exception = class(TObject)
    FMessage: String;
    constructor Create(const Msg: String);
    property Message: String read FMessage write FMessage;
  end;
  EConvertError = class(Exception);

constructor TObject.Create; begin end;
destructor TObject.Destroy; begin end;
constructor Exception.Create(const Msg: String); begin FMessage := Msg; end;

const
  varEmpty = 0; varNull = 1; varDouble = 5; varDate = 7; varBoolean = 11; varInt64 = 20;
  varUString = 258;

procedure Print(const V: Variant); external;
procedure PrintLn(const V: Variant); external;

function IntToStr(I: Integer): String; external;
function StrToInt(const S: String): Integer; external;
function StrToIntDef(const S: String; Default: Integer): Integer; external;
function IntToHex(V: Integer; Digits: Integer): String; external;
function FloatToStr(F: Float): String; external;
function StrToFloat(const S: String): Float; external;
function StrToFloatDef(const S: String; Default: Float): Float; external;
function BoolToStr(B: Boolean): String; external;
function VarToStr(const V: Variant): String; external;
function VarType(const V: Variant): Integer; external;
function Format(const Fmt: String; const Args: array of Variant): String; external;

function Copy(const S: String; Index, Count: Integer): String; external;
function Pos(const SubStr, S: String): Integer; external;
procedure Delete(var S: String; Index, Count: Integer); external;
procedure Insert(const Source: String; var S: String; Index: Integer); external;
function UpperCase(const S: String): String; external;
function LowerCase(const S: String): String; external;
function Trim(const S: String): String; external;
function TrimLeft(const S: String): String; external;
function TrimRight(const S: String): String; external;
function StringOfChar(const Ch: String; Count: Integer): String; external;
function Chr(I: Integer): String; external;
function SameText(const S1, S2: String): Boolean; external;
function CompareText(const S1, S2: String): Integer; external;
function StringReplace(const S, OldPattern, NewPattern: String): String; external;
function QuotedStr(const S: String): String; external;

function Sqrt(X: Float): Float; external;
function Sin(X: Float): Float; external;
function Cos(X: Float): Float; external;
function Tan(X: Float): Float; external;
function ArcTan(X: Float): Float; external;
function ArcTan2(Y, X: Float): Float; external;
function Exp(X: Float): Float; external;
function Ln(X: Float): Float; external;
function Log10(X: Float): Float; external;
function Power(Base, Exponent: Float): Float; external;
function Round(X: Float): Integer; external;
function Trunc(X: Float): Integer; external;
function Ceil(X: Float): Integer; external;
function Floor(X: Float): Integer; external;
function Frac(X: Float): Float; external;
function Int(X: Float): Float; external;
function Pi: Float; external;
function Odd(I: Integer): Boolean; external;
function Random: Float; external;
function RandomInt(Range: Integer): Integer; external;
procedure Randomize; external;

function Now: DateTime; external;
function Date: DateTime; external;
function Time: DateTime; external;
function EncodeDate(Year, Month, Day: Integer): DateTime; external;
function EncodeTime(Hour, Min, Sec, MSec: Integer): DateTime; external;
procedure DecodeDate(DT: DateTime; var Year, Month, Day: Integer); external;
procedure DecodeTime(DT: DateTime; var Hour, Min, Sec, MSec: Integer); external;
function DateTimeToStr(DT: DateTime): String; external;
function DateToStr(DT: DateTime): String; external;
function TimeToStr(DT: DateTime): String; external;
function DayOfWeek(DT: DateTime): Integer; external;
function IsLeapYear(Year: Integer): Boolean; external;
)";
}

namespace {

// Never returns, so callers need no return value after it; cls names the script exception class to
// raise, as EConvertError for the conversion failures below.
[[noreturn]] void Fail(const QString& msg, const QString& cls = QString()) { throw NativeError{msg, cls}; }

// Only the length is checked here, against the same limit the nodes use; a longer result becomes a
// script error instead of a value.
Value Str(const QString& s) {
  if (s.size() > MaxStringLength) Fail("String too long");
  return Value::FromStr(s);
}

// Turns a NaN or infinite result, such as Sqrt(-1) or Ln(0), into a script error whose text
// FloatErrorText chooses, so no non-finite number reaches a script variable.
double CheckedFloat(double v) {
  if (!std::isfinite(v)) Fail(FloatErrorText(v));
  return v;
}

// One generator per thread with a fixed seed, so Random and RandomInt give the same sequence on
// every run until Randomize reseeds it.
std::mt19937_64& Rng() {
  static thread_local std::mt19937_64 rng(0x5eed);
  return rng;
}

// Day zero of DateTime values: a value is whole days from this date plus the fraction of a day, so
// 1900-01-01 00:00 is 2.0.
const QDate& Epoch() {
  static const QDate d(1899, 12, 30);
  return d;
}

// Whole days plus milliseconds over the 86400000 in a day; noon on 1899-12-31 gives 1 +
// 43200000/86400000 = 1.5.
double FromQDateTime(const QDateTime& dt) {
  const double days = double(Epoch().daysTo(dt.date()));
  return days + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

// The day and time of a value, rounded to whole milliseconds first (so 23:59:59.9999 is the next
// day); the fraction of a value before the epoch counts forward from the start of its day.
void SplitDate(double v, QDate& d, QTime& t) {
  // Values that are not finite or lie outside this range raise EConvertError before any date
  // arithmetic is attempted.
  if (!std::isfinite(v) || v < -693594.0 || v > 2958466.0) Fail("Invalid date/time value", "EConvertError");
  // Worked cases: 2.75 gives days 2 and ms 64800000, that is 18:00 on 1900-01-01; -1.25 gives days
  // -1 and ms 21600000, 06:00 on 1899-12-29.
  int64_t days = int64_t(std::trunc(v));
  int64_t ms = std::llround(std::fabs(v - double(days)) * 86400000.0);
  // Rounding can reach a full day, as with 0.99999999999; the carry moves one day away from zero
  // and the time becomes 00:00.
  if (ms >= 86400000) {
    ms -= 86400000;
    days += v < 0 ? -1 : 1;
  }
  d = Epoch().addDays(days);
  // ms is below 86400000 here, so the int conversion cannot overflow.
  t = QTime::fromMSecsSinceStartOfDay(int(ms));
}

// The size of all captured output so far is capped, and the check runs before appending, so a
// failing Print leaves the output as it was.
void Output(NativeCall& n, const QString& text) {
  if (int64_t(n.c.out->size()) + text.size() > MaxStringLength) Fail("Output too long");
  n.c.out->append(text);
}

// A leading '$' selects hexadecimal, parsed as unsigned 64-bit and reinterpreted, so
// "$FFFFFFFFFFFFFFFF" gives -1; the error message quotes the untrimmed text.
int64_t IntOrFail(const QString& s) {
  const QString t = s.trimmed();
  bool ok = false;
  int64_t v = t.startsWith('$') ? int64_t(t.mid(1).toULongLong(&ok, 16)) : t.toLongLong(&ok, 10);
  if (!ok) Fail(QString("'%1' is not a valid integer value").arg(s), "EConvertError");
  return v;
}


}  // namespace

// Builds the table of routines bound to the prelude's externals, keyed by the folded name
// ("Class.Method" for methods); n.Arg(i) follows the prelude's parameter order, and var parameters
// are written back by assigning to n.Arg(i).
NativeTable SystemNatives() {
  NativeTable t;
  auto F = [&](const char* name, NativeFn fn) { t.insert(FoldName(name), std::move(fn)); };
  using N = NativeCall;

  // Free on nil or on an object already destroyed does nothing, so calling Free twice is harmless.
  F("TObject.Free", [](N& n) {
    ObjObj* o = static_cast<ObjObj*>(n.self->h);
    if (!o || o->destroyed) return Value();
    Routine* destroy = n.c.prog->objectClass->methods.value("destroy");
    // An error in the destructor, or one that it reaches, is placed at this call.
    if (destroy) Invoke(n.c, destroy, *n.self, nullptr, 0, n.pos);
    // Marked destroyed only after the destructor, so the destructor can still read the object's
    // fields.
    o->destroyed = true;
    // The old field values move into a local vector and the object gets the same number of empty
    // Values, so field slots stay in range; the old values are released when this vector goes out
    // of scope, after the object is marked destroyed.
    std::vector<Value> fields;
    fields.swap(o->f);
    o->f.resize(fields.size());
    return Value();
  });
  F("TObject.ClassName", [](N& n) { return Value::FromStr(static_cast<ObjObj*>(n.self->h)->cls->name); });

  F("Print", [](N& n) {
    Output(n, VarToString(n.c, n.Arg(0), n.pos));
    return Value();
  });
  F("PrintLn", [](N& n) {
    // PrintLn ends each line with CR LF.
    Output(n, VarToString(n.c, n.Arg(0), n.pos) + "\r\n");
    return Value();
  });

  F("IntToStr", [](N& n) { return Value::FromStr(QString::number(n.Arg(0).i)); });
  F("StrToInt", [](N& n) { return Value::FromInt(IntOrFail(StrRef(n.Arg(0)))); });
  // The same parse as StrToInt, but a failure returns the Default argument instead of raising
  // EConvertError.
  F("StrToIntDef", [](N& n) {
    const QString s = StrRef(n.Arg(0)).trimmed();
    bool ok = false;
    const int64_t v = s.startsWith('$') ? int64_t(s.mid(1).toULongLong(&ok, 16)) : s.toLongLong(&ok, 10);
    return Value::FromInt(ok ? v : n.Arg(1).i);
  });
  F("IntToHex", [](N& n) {
    // The digit count is clamped to 0..32; rightJustified pads but never cuts, so IntToHex(255, 4)
    // is "00FF" and IntToHex(-1, 4) gives all sixteen F digits of the 64-bit two's complement.
    const int digits = int(std::clamp<int64_t>(n.Arg(1).i, 0, 32));
    return Value::FromStr(QString::number(uint64_t(n.Arg(0).i), 16).toUpper().rightJustified(digits, '0'));
  });
  F("FloatToStr", [](N& n) { return Value::FromStr(RuleFloatText(n.c.prog, n.Arg(0).f)); });
  F("StrToFloat", [](N& n) {
    double v = 0;
    if (!RuleParseFloat(n.c.prog, StrRef(n.Arg(0)), v))
      Fail(QString("'%1' is not a valid floating point value").arg(StrRef(n.Arg(0))), "EConvertError");
    return Value::FromFloat(v);
  });
  F("StrToFloatDef", [](N& n) {
    double v = 0;
    return Value::FromFloat(RuleParseFloat(n.c.prog, StrRef(n.Arg(0)), v) ? v : n.Arg(1).f);
  });
  F("BoolToStr", [](N& n) { return Value::FromStr(n.Arg(0).b ? "True" : "False"); });
  F("VarToStr", [](N& n) {
    const Value& v = n.Arg(0);
    // Null and Unassigned give an empty string here instead of an error; other kinds go through
    // ValueToText.
    if (v.k == VK::Null || v.k == VK::Unassigned) return Value::FromStr(QString());
    return Value::FromStr(ValueToText(n.c, v));
  });
  F("VarType", [](N& n) {
    // The numbers match the var* constants in the prelude; any kind not listed reports 0,
    // varEmpty.
    switch (n.Arg(0).k) {
      case VK::Null: return Value::FromInt(1);
      case VK::Int: return Value::FromInt(20);
      case VK::Float: return Value::FromInt(5);
      case VK::DateTime: return Value::FromInt(7);
      case VK::Bool: return Value::FromInt(11);
      case VK::Str: return Value::FromInt(258);
      default: return Value::FromInt(0);
    }
  });
  F("Format", [](N& n) {
    const Value& a = n.Arg(1);
    static const std::vector<Value> none;
    // An empty open array may arrive with no array object, so a static empty vector stands in for
    // it.
    const std::vector<Value>& args = a.h ? static_cast<ArrObj*>(a.h)->a : none;
    return Str(FormatText(n.c, StrRef(n.Arg(0)), args));
  });

  // Index below 1 counts as 1 and Count is cut at the end of the string: Copy('Hello', 0, 3) is
  // 'Hel', Copy('Hello', 4, 10) is 'lo'.
  F("Copy", [](N& n) {
    const QString& s = StrRef(n.Arg(0));
    int64_t index = n.Arg(1).i, count = n.Arg(2).i;
    if (index < 1) index = 1;
    if (index > s.size() || count <= 0) return Value::FromStr(QString());
    count = std::min<int64_t>(count, s.size() - index + 1);
    return Value::FromStr(s.mid(qsizetype(index - 1), qsizetype(count)));
  });
  F("Pos", [](N& n) {
    const QString& sub = StrRef(n.Arg(0));
    if (sub.isEmpty()) return Value::FromInt(0);
    // indexOf gives -1 when absent, so the 1-based result is 0 for not found; an empty SubStr also
    // gives 0.
    return Value::FromInt(StrRef(n.Arg(1)).indexOf(sub) + 1);
  });
  // S is a var parameter, changed by storing into Arg(0); an index outside the string or a count
  // of 0 or less leaves it untouched, and Delete('Hello', 2, 2) leaves 'Hlo'.
  F("Delete", [](N& n) {
    Value& sv = n.Arg(0);
    QString s = StrRef(sv);
    const int64_t index = n.Arg(1).i, count = n.Arg(2).i;
    if (index < 1 || index > s.size() || count <= 0) return Value();
    s.remove(qsizetype(index - 1), qsizetype(std::min<int64_t>(count, s.size() - index + 1)));
    sv = Value::FromStr(s);
    return Value();
  });
  F("Insert", [](N& n) {
    Value& sv = n.Arg(1);
    QString s = StrRef(sv);
    int64_t index = n.Arg(2).i;
    // An index past either end is clamped, so Insert('X', S, 100) appends and Insert('X', S, 0)
    // prepends; the result goes through Str for its length check.
    index = std::clamp<int64_t>(index, 1, s.size() + 1);
    s.insert(qsizetype(index - 1), StrRef(n.Arg(0)));
    sv = Str(s);
    return Value();
  });
  F("UpperCase", [](N& n) { return Value::FromStr(StrRef(n.Arg(0)).toUpper()); });
  F("LowerCase", [](N& n) { return Value::FromStr(StrRef(n.Arg(0)).toLower()); });
  // Every character at or below the space, control characters included, is trimmed, not only
  // spaces.
  F("Trim", [](N& n) {
    const QString& s = StrRef(n.Arg(0));
    qsizetype a = 0, b = s.size();
    while (a < b && s[a] <= ' ') ++a;
    while (b > a && s[b - 1] <= ' ') --b;
    return Value::FromStr(s.mid(a, b - a));
  });
  F("TrimLeft", [](N& n) {
    const QString& s = StrRef(n.Arg(0));
    qsizetype k = 0;
    while (k < s.size() && s[k] <= ' ') ++k;
    return Value::FromStr(s.mid(k));
  });
  F("TrimRight", [](N& n) {
    const QString& s = StrRef(n.Arg(0));
    qsizetype k = s.size();
    while (k > 0 && s[k - 1] <= ' ') --k;
    return Value::FromStr(s.left(k));
  });
  // Only the first character of Ch is repeated; the count is checked before the string is
  // allocated.
  F("StringOfChar", [](N& n) {
    const QString& ch = StrRef(n.Arg(0));
    const int64_t count = n.Arg(1).i;
    if (ch.isEmpty() || count <= 0) return Value::FromStr(QString());
    if (count > MaxStringLength) Fail("String too long");
    return Value::FromStr(QString(qsizetype(count), ch[0]));
  });
  F("Chr", [](N& n) {
    const int64_t c = n.Arg(0).i;
    // One UTF-16 code unit, 0..65535; CharStr hands back its shared strings for codes below 256.
    if (c < 0 || c > 0xFFFF) Fail(QString("Invalid character code (%1)").arg(c));
    return CharStr(n.c, char16_t(c));
  });
  F("SameText", [](N& n) {
    return Value::FromBool(StrRef(n.Arg(0)).compare(StrRef(n.Arg(1)), Qt::CaseInsensitive) == 0);
  });
  F("CompareText", [](N& n) {
    // Only the sign of the result is meaningful: negative, zero or positive, not necessarily -1, 0
    // or 1.
    return Value::FromInt(StrRef(n.Arg(0)).compare(StrRef(n.Arg(1)), Qt::CaseInsensitive));
  });
  F("StringReplace", [](N& n) {
    const QString& s = StrRef(n.Arg(0));
    const QString& old = StrRef(n.Arg(1));
    const QString& rep = StrRef(n.Arg(2));
    // Replaces every occurrence, case-sensitively; an empty pattern returns the input unchanged.
    if (old.isEmpty()) return n.Arg(0);
    // Refuse a result beyond the string limit before building it.
    const int64_t count = s.count(old);
    // For a length of 10 with three occurrences of 'a' replaced by 'xyz', the result length is 10
    // + 3 * (3 - 1) = 16.
    if (int64_t(s.size()) + count * (int64_t(rep.size()) - int64_t(old.size())) > MaxStringLength)
      Fail("String too long");
    return Value::FromStr(QString(s).replace(old, rep));
  });
  F("QuotedStr", [](N& n) {
    // Embedded quotes are doubled: It's becomes 'It''s'.
    return Str('\'' + QString(StrRef(n.Arg(0))).replace("'", "''") + '\'');
  });

  // Binds a one-argument function whose result always passes through CheckedFloat.
  auto M1 = [&](const char* name, double (*f)(double)) {
    F(name, [f](N& n) { return Value::FromFloat(CheckedFloat(f(n.Arg(0).f))); });
  };
  M1("Sqrt", [](double x) { return std::sqrt(x); });
  M1("Sin", [](double x) { return std::sin(x); });
  M1("Cos", [](double x) { return std::cos(x); });
  M1("Tan", [](double x) { return std::tan(x); });
  M1("ArcTan", [](double x) { return std::atan(x); });
  F("ArcTan2", [](N& n) { return Value::FromFloat(CheckedFloat(std::atan2(n.Arg(0).f, n.Arg(1).f))); });
  M1("Exp", [](double x) { return std::exp(x); });
  M1("Ln", [](double x) { return std::log(x); });
  M1("Log10", [](double x) { return std::log10(x); });
  // Frac keeps the sign of X: Frac(-2.5) is -0.5.
  M1("Frac", [](double x) { return x - std::trunc(x); });
  M1("Int", [](double x) { return std::trunc(x); });
  F("Power", [](N& n) { return Value::FromFloat(CheckedFloat(std::pow(n.Arg(0).f, n.Arg(1).f))); });
  // A value beyond the Integer range is an error here, not clamped.
  auto toInt = [&](const char* name, int64_t (*f)(double)) {
    F(name, [f](N& n) {
      const double x = n.Arg(0).f;
      // The bound lies just under 2^63, so converting the rounded value to int64_t cannot
      // overflow.
      if (!std::isfinite(x) || std::fabs(x) >= 9.2e18) Fail("Invalid floating point operation");
      return Value::FromInt(f(x));
    });
  };
  toInt("Round", ::Round);
  toInt("Trunc", ::Trunc);
  toInt("Ceil", [](double x) { return int64_t(std::ceil(x)); });
  toInt("Floor", [](double x) { return int64_t(std::floor(x)); });
  F("Pi", [](N&) { return Value::FromFloat(M_PI); });
  // Two's complement makes Odd(-3) True.
  F("Odd", [](N& n) { return Value::FromBool((n.Arg(0).i & 1) != 0); });
  // Draws from [0, 1); 1.0 is never returned.
  F("Random", [](N&) { return Value::FromFloat(std::uniform_real_distribution<double>(0.0, 1.0)(Rng())); });
  F("RandomInt", [](N& n) {
    const int64_t range = n.Arg(0).i;
    // A range of 0 or less gives 0 without drawing, leaving the sequence unchanged.
    if (range <= 0) return Value::FromInt(0);
    return Value::FromInt(std::uniform_int_distribution<int64_t>(0, range - 1)(Rng()));
  });
  F("Randomize", [](N&) {
    Rng().seed(uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    return Value();
  });

  F("Now", [](N&) { return Value::FromDateTime(FromQDateTime(QDateTime::currentDateTime())); });
  // Date has no fraction and Time has no whole days, so Date + Time matches Now to the
  // millisecond.
  F("Date", [](N&) { return Value::FromDateTime(double(Epoch().daysTo(QDate::currentDate()))); });
  F("Time", [](N&) { return Value::FromDateTime(QTime::currentTime().msecsSinceStartOfDay() / 86400000.0); });
  F("EncodeDate", [](N& n) {
    const int64_t y = n.Arg(0).i, m = n.Arg(1).i, d = n.Arg(2).i;
    // Month and day are clamped only for the int conversion, so a huge month cannot wrap into a
    // valid one; the clamp ends 0, 13 and 32 are never valid.
    if (y < 1 || y > 9999 || !QDate::isValid(int(y), int(std::clamp<int64_t>(m, 0, 13)), int(std::clamp<int64_t>(d, 0, 32))))
      Fail("Invalid argument to date encode", "EConvertError");
    return Value::FromDateTime(double(Epoch().daysTo(QDate(int(y), int(m), int(d)))));
  });
  F("EncodeTime", [](N& n) {
    const int64_t h = n.Arg(0).i, mi = n.Arg(1).i, s = n.Arg(2).i, ms = n.Arg(3).i;
    if (h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59 || ms < 0 || ms > 999)
      Fail("Invalid argument to time encode", "EConvertError");
    // 12:30:00.500 gives 45000 / 86400 + 500 / 86400000, about 0.520839.
    return Value::FromDateTime(((h * 60 + mi) * 60 + s) / 86400.0 + ms / 86400000.0);
  });
  F("DecodeDate", [](N& n) {
    QDate d;
    QTime t;
    // Only the date part is returned; the time part goes unused.
    SplitDate(n.Arg(0).f, d, t);
    n.Arg(1) = Value::FromInt(d.year());
    n.Arg(2) = Value::FromInt(d.month());
    n.Arg(3) = Value::FromInt(d.day());
    return Value();
  });
  F("DecodeTime", [](N& n) {
    QDate d;
    QTime t;
    SplitDate(n.Arg(0).f, d, t);
    n.Arg(1) = Value::FromInt(t.hour());
    n.Arg(2) = Value::FromInt(t.minute());
    n.Arg(3) = Value::FromInt(t.second());
    n.Arg(4) = Value::FromInt(t.msec());
    return Value();
  });
  F("DateTimeToStr", [](N& n) { return Value::FromStr(RuleDateTimeText(n.c.prog, n.Arg(0).f)); });
  // The program's text rule when it has one, else the engine's own.
  using Rule = std::function<QString(double)> TScriptTextRules::*;
  // rule points to a std::function member of the program's text rules; when it holds no function
  // the value is checked by SplitDate and formatted in the fixed form, while a rule receives the
  // number unchanged.
  auto partText = [&](const char* name, Rule rule, QString (*own)(const QDate&, const QTime&)) {
    F(name, [rule, own](N& n) {
      if (n.c.prog->rules.*rule) return Value::FromStr((n.c.prog->rules.*rule)(n.Arg(0).f));
      QDate d;
      QTime t;
      SplitDate(n.Arg(0).f, d, t);
      return Value::FromStr(own(d, t));
    });
  };
  partText("DateToStr", &TScriptTextRules::DateToStr,
           [](const QDate& d, const QTime&) { return d.toString("yyyy-MM-dd"); });
  partText("TimeToStr", &TScriptTextRules::TimeToStr,
           [](const QDate&, const QTime& t) { return t.toString("HH:mm:ss"); });
  F("DayOfWeek", [](N& n) {
    QDate d;
    QTime t;
    SplitDate(n.Arg(0).f, d, t);
    // Qt counts Monday 1 to Sunday 7; the modulo maps Sunday 7 to 1, Monday 1 to 2 and Saturday 6
    // to 7.
    return Value::FromInt(d.dayOfWeek() % 7 + 1);  // Sunday is 1
  });
  F("IsLeapYear", [](N& n) {
    const int64_t y = n.Arg(0).i;
    // 1900 is not a leap year, 2000 is.
    return Value::FromBool((y % 4 == 0 && y % 100 != 0) || y % 400 == 0);
  });
  return t;
}

}  // namespace dzs
