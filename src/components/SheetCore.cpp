#include "components/SheetCore.h"

#include <QChar>
#include <algorithm>
#include <cmath>
#include <thread>

#include "platform/DateTimeUtil.h"
#include "platform/LineScan.h"
#include "platform/MathUtil.h"
#include "platform/TextCodec.h"

namespace {

// The numeric date in the order of the short date format F.
QString NumericDateFormat(const QString& f) {
  for (const QChar c : f) {
    switch (c.toUpper().unicode()) {
      case 'E':
      case 'Y':
        return QStringLiteral("yyyy/m/d");
      case 'D':
        return QStringLiteral("d/m/yyyy");
      case 'M':
        return QStringLiteral("m/d/yyyy");
      default:
        break;
    }
  }
  return QStringLiteral("m/d/yyyy");
}

// The date part of a full-precision date-time text: the locale's short date when it is purely
// numeric (with the year forced to four digits), else the numeric form in the locale's date
// order, so that the text reads back as the same date whatever the locale's display choices.
QString FullDateFormat(const TFormatSettings& s) {
  const QString& f = s.ShortDateFormat;
  QString out;
  int fields = 0;
  bool plain = !f.isEmpty();
  for (int i = 0; i < f.size() && plain;) {
    const QChar c = f[i].toLower();
    if (c == QLatin1Char('d') || c == QLatin1Char('m') || c == QLatin1Char('y')) {
      int k = 0;
      while (i < f.size() && f[i].toLower() == c) ++i, ++k;
      if (c == QLatin1Char('y'))
        out += QStringLiteral("yyyy");
      else if (k <= 2)
        out += QString(k, c);
      else
        plain = false;
      ++fields;
    } else if (c == QLatin1Char('/') || c == s.DateSeparator) {
      out += QLatin1Char('/');
      ++i;
    } else {
      plain = false;
    }
  }
  if (plain && fields == 3) return out;
  return NumericDateFormat(f);
}

// The locale's date-time and time value texts under S ("c" with a four-digit year, "tt").
QString LocaleDateTimeText(double Value, const TFormatSettings& s) {
  int h = 0, n = 0, sec = 0, ms = 0;
  DecodeTime(Value, h, n, sec, ms);
  QString fmt = FullDateFormat(s);
  if (h != 0 || n != 0 || sec != 0) fmt += QStringLiteral(" tt");
  return FormatDateTime(fmt, Value, s);
}

// Whether the date-time and time texts of S stand in Windows-1252 and read back, by the cell
// parser's steps, as the values they were made from: not where the locale's date separator (the
// right-to-left mark of Arabic locales), its AM and PM strings or a literal of its time format
// have no byte in the code page, nor where a literal ("()" of Persian locales) or a leading AM
// string keeps the text from being read.
bool DateTextsFitFiles(const TFormatSettings& s) {
  const double day = EncodeDate(2023, 12, 25);
  const double times[] = {EncodeTime(18, 7, 9, 0), EncodeTime(6, 5, 4, 0)};
  auto fits = [&](const QString& Text) {
    if (Text.isEmpty() || !(Text[0].isDigit() || Text[0] == QLatin1Char('+') || Text[0] == QLatin1Char('-')))
      return false;
    return std::all_of(Text.begin(), Text.end(), [](QChar c) { return Win1252Byte(c) >= 0; });
  };
  double v = 0;
  const QString date = LocaleDateTimeText(day, s);
  if (!fits(date) || !TryStrToDateTime(date, v, s) || v != day) return false;
  for (const double t : times) {
    const QString dateTime = LocaleDateTimeText(day + t, s);
    if (!fits(dateTime) || !TryStrToDateTime(dateTime, v, s) || v != day + t) return false;
    const QString time = FormatDateTime(QStringLiteral("tt"), t, s);
    if (!fits(time) || !TryStrToDateTime(time, v, s) || Trunc(v) != 0 || !TryStrToTime(time, v, s) || v != t)
      return false;
  }
  return true;
}

// The settings that date-time and time value texts are made and read with where the locale's do
// not fit a file: the locale's date order with "/", a 24-hour clock with ":" and the file's
// decimal separator. Asked for each cell, so kept for the locale last seen, one per thread (the
// save makes its lines on several).
struct TDateTextSettings {
  TFormatSettings Locale, File;
  bool Fits = true, Known = false;
};
const TDateTextSettings& DateTextSettings() {
  thread_local TDateTextSettings cache;
  const TFormatSettings& s = FormatSettings();
  const TFormatSettings& k = cache.Locale;
  if (!cache.Known || k.ShortDateFormat != s.ShortDateFormat || k.LongTimeFormat != s.LongTimeFormat ||
      k.DateSeparator != s.DateSeparator || k.TimeSeparator != s.TimeSeparator ||
      k.DecimalSeparator != s.DecimalSeparator || k.TimeAMString != s.TimeAMString ||
      k.TimePMString != s.TimePMString) {
    cache.Locale = s;
    cache.Fits = DateTextsFitFiles(s);
    cache.File = s;
    TFormatSettings& f = cache.File;
    f.DateSeparator = QLatin1Char('/');
    f.TimeSeparator = QLatin1Char(':');
    f.ShortDateFormat = NumericDateFormat(s.ShortDateFormat);
    f.LongTimeFormat = QStringLiteral("h:nn:ss");
    f.ShortTimeFormat = QStringLiteral("h:nn");
    f.TimeAMString = QStringLiteral("AM");
    f.TimePMString = QStringLiteral("PM");
    if (Win1252Byte(s.DecimalSeparator) < 0) f.DecimalSeparator = QLatin1Char('.');
    cache.Known = true;
  }
  return cache;
}

}  // namespace

QString SanitizeCellText(const QString& Text) {
  QString out = KeepWin1252(Text);
  const QChar* p = out.constData();
  const qsizetype n = out.size();
  qsizetype i = 0;
  while (i < n && p[i] != QLatin1Char('\t') && p[i] != QLatin1Char('\r') && p[i] != QLatin1Char('\n')) ++i;
  if (i == n) return out;
  for (; i < n; ++i)
    if (out[i] == QLatin1Char('\t') || out[i] == QLatin1Char('\r') || out[i] == QLatin1Char('\n'))
      out[i] = QLatin1Char(' ');
  return out;
}

TSheetSplit& SheetSplit() {
  static TSheetSplit split;
  return split;
}

unsigned SheetThreadCount(qint64 Cells) {
  return Cells >= SheetSplit().Cells ? std::clamp(std::thread::hardware_concurrency(), 1u, SheetMaxThreads) : 1u;
}

// ---- cell objects ----

void TDataCell::Assign(const TPersistent* Source) {
  if (const auto* s = dynamic_cast<const TDataCell*>(Source)) {
    Kind = s->Kind;
    Number = s->Number;
    DateTime = s->DateTime;
  } else {
    TPersistent::Assign(Source);
  }
}

TColCell::TColCell(const QString& ADateTimeFormat, const TNumFormat& ANumFormat, const QString& ATimeFormat,
                   TCCHAlignment AHAlignment)
    : DateTimeFormat(ADateTimeFormat), TimeFormat(ATimeFormat), NumFormat(ANumFormat), HAlignment(AHAlignment) {}

void TColCell::Assign(const TPersistent* Source) {
  if (const auto* s = dynamic_cast<const TColCell*>(Source)) {
    Tagged = s->Tagged;
    SavedWidth = s->SavedWidth;
    DateTimeFormat = s->DateTimeFormat;
    TimeFormat = s->TimeFormat;
    NumFormat = s->NumFormat;
    HAlignment = s->HAlignment;
  } else {
    TPersistent::Assign(Source);
  }
}

namespace {

// A plain decimal number, the bulk of what a data file holds, read straight from the text
// without building any string: a sign, ASCII digits with at most one decimal separator, an
// exponent, trailing blanks, at most 19 significant digits and a power of ten DecimalToFloat
// takes. False for anything else, which the full conversion then decides. The same rules for a
// text and for the Windows-1252 bytes it came from (Sep: the separator's code there, -1 none).
template <class Ch>
bool ReadPlainNumber(const Ch* p, qsizetype n, int sep, double& value) {
  qsizetype i = 0;
  const bool negative = p[0] == '-';
  if (negative || p[0] == '+') ++i;
  const qsizetype first = i;
  uint64_t mant = 0;
  int sig = 0, frac = 0;
  bool dot = false;
  for (; i < n; ++i) {
    const int c = p[i];
    if (c >= '0' && c <= '9') {
      if (mant != 0 || c != '0') {
        if (++sig > 19) return false;
        mant = mant * 10 + uint64_t(c - '0');
      }
      if (dot) ++frac;
    } else if (c == sep && !dot) {
      dot = true;
    } else {
      break;
    }
  }
  if (i == first) return false;
  int exp = 0;
  if (i < n && (p[i] == 'e' || p[i] == 'E')) {
    ++i;
    const bool minus = i < n && p[i] == '-';
    if (i < n && (p[i] == '-' || p[i] == '+')) ++i;
    for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i) exp = std::min(exp * 10 + (p[i] - '0'), 100000);
    if (minus) exp = -exp;
  }
  while (i < n && p[i] == ' ') ++i;
  return i == n && DecimalToFloat(mant, exp - frac, negative, value);
}

}  // namespace

bool ParsePlainNumberText(QStringView Text, double& Value) {
  const char16_t sep = FormatSettings().DecimalSeparator.unicode();
  if (Text.isEmpty()) return false;
  const char16_t c = Text[0].unicode();
  if (!((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == sep)) return false;
  return ReadPlainNumber(reinterpret_cast<const char16_t*>(Text.data()), Text.size(), sep, Value);
}

QChar FileDecimalSeparator() {
  const QChar s = FormatSettings().DecimalSeparator;
  return Win1252Byte(s) < 0 ? QLatin1Char('.') : s;
}

int PlainNumberSeparatorByte() { return Win1252Byte(FileDecimalSeparator()); }

bool ParsePlainNumberBytes(const char* Text, qsizetype Size, int SeparatorByte, double& Value) {
  if (Size <= 0) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(Text);
  const int c = p[0];
  if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == SeparatorByte)) return false;
  return ReadPlainNumber(p, Size, SeparatorByte, Value);
}

// The cell parser: which kind a text becomes and its value.
TCellKind ParseCellText(const QString& text, double& value) {
  if (text.isEmpty()) return ckText;
  const TFormatSettings& s = FormatSettings();
  const QChar c = text[0];
  const bool start = (c.unicode() >= '0' && c.unicode() <= '9') || c == QLatin1Char('+') ||
                     c == QLatin1Char('-') || c == s.DecimalSeparator;
  if (!start) return ckText;
  if (ReadPlainNumber(reinterpret_cast<const char16_t*>(text.constData()), text.size(), s.DecimalSeparator.unicode(),
                      value))
    return ckNumber;
  if (TryTextToFloat(text, value, s)) return ckNumber;
  double dt = 0;
  // Where the locale's own date texts do not fit a file, the value texts are made in the file's
  // form (DateTextSettings), which is read too.
  const TFormatSettings* ds = &s;
  bool read = TryStrToDateTime(text, dt, s);
  if (!read) {
    const TDateTextSettings& d = DateTextSettings();
    if (!d.Fits) read = TryStrToDateTime(text, dt, *(ds = &d.File));
  }
  if (read) {
    if (Trunc(dt) != 0) {
      value = dt;
      return ckDateTime;
    }
    double t = 0;
    if (TryStrToTime(text, t, *ds)) {
      value = t;
      return ckTime;
    }
    // A date on the epoch's own day (its whole part is 0) is still a date-time.
    value = dt;
    return ckDateTime;
  }
  return ckText;
}

QString NumberDisplayText(double Value, const TNumFormat& f) {
  switch (f.Format) {
    case ffGeneral:
      return FloatToStrF(Value, ffGeneral, 15, 0);
    case ffExponent:
      return FloatToStrF(Value, ffExponent, f.Precision, f.Digits);
    case ffFixed:
    case ffNumber: {
      QString t = FloatToStrF(Value, f.Format, 15, f.Digits);
      // a negative value that rounds to zero keeps its sign (-0.000)
      if (Value < 0 && !t.startsWith(QLatin1Char('-'))) t.prepend(QLatin1Char('-'));
      return t;
    }
  }
  return FloatToStrF(Value, ffGeneral, 15, 0);
}

QString CellDisplayText(TCellKind Kind, double Value, const TColCell& Format) {
  switch (Kind) {
    case ckNumber:
      return NumberDisplayText(Value, Format.NumFormat);
    case ckDateTime:
      return FormatDateTime(Format.DateTimeFormat, Value);
    case ckTime:
      return FormatDateTime(Format.TimeFormat, Value);
    default:
      return QString();
  }
}

QString CellDisplayText(const TDataCell& Cell, const TColCell& Format) {
  return CellDisplayText(Cell.Kind, Cell.Kind == ckNumber ? Cell.Number : Cell.DateTime, Format);
}

QString CellValueText(TCellKind Kind, double Value, const QString& Text) {
  switch (Kind) {
    case ckNumber:
      return FloatToStrF(Value, ffGeneral, 15, 0);
    case ckDateTime: {
      const TDateTextSettings& d = DateTextSettings();
      return LocaleDateTimeText(Value, d.Fits ? d.Locale : d.File);
    }
    case ckTime: {
      const TDateTextSettings& d = DateTextSettings();
      return FormatDateTime(QStringLiteral("tt"), Value, d.Fits ? d.Locale : d.File);
    }
    default:
      return Text;
  }
}

void AppendCellValueText(QString& Out, TCellKind Kind, double Value, const QString& Text) {
  if (Kind == ckNumber)
    AppendFloatToStrF(Out, Value, ffGeneral, 15, 0);
  else
    Out += CellValueText(Kind, Value, Text);
}

QString CellValueText(const TDataCell& Cell, const QString& Text) {
  return CellValueText(Cell.Kind, Cell.Kind == ckNumber ? Cell.Number : Cell.DateTime, Text);
}

TNumFormat ClampNumFormat(TNumFormat v) {
  if (v.Format < ffGeneral || v.Format > ffNumber) v.Format = ffFixed;
  v.Precision = static_cast<TPrecision>(std::clamp<int>(v.Precision, MinNumPrecision, MaxNumPrecision));
  v.Digits = static_cast<TDigits>(std::clamp<int>(v.Digits, MinNumDigits, MaxNumDigits));
  return v;
}


// ---- text layouts ----

TFileFormat DetectFileFormat(const QString& FirstLine) {
  const QString& L = FirstLine;
  const bool startsMarked = L.startsWith(QChar(TagMarker));
  const char16_t* b = QStringView(L).utf16();
  if (IsCommaLayoutLine(b, b + L.size()))
    return startsMarked && L.contains(QLatin1Char(',')) ? ffCSVTextTag : ffCSVTextOnly;
  return startsMarked && L.contains(QLatin1Char('\t')) ? ffTSVTextTag : ffTSVTextOnly;
}

qint64 LayoutColumnCount(const QString& FirstLine, TFileFormat Format) {
  const QString& L = FirstLine;
  const bool tagged = Format == ffTSVTextTag || Format == ffCSVTextTag;
  const bool csv = Format == ffCSVTextOnly || Format == ffCSVTextTag;
  qint64 n = csv ? CountCommaFields(L) + (L.endsWith(QLatin1Char(',')) ? 1 : 0) : L.count(QLatin1Char('\t')) + 1;
  if (tagged) --n;
  return n;
}

// ---- tags, order ----

int TagFlagAction(bool f, int Mode, int Action) {
  if (Mode == 0) {
    if (Action == 0) return f ? 1 : 0;
    if (Action == 1) return f ? -1 : 0;
    return 0;
  }
  if (Mode == 1) {
    if (Action == 0) return f ? 1 : -1;
    if (Action == 1) return f ? -1 : 0;
    if (Action == 2) return 1;
  }
  return 0;
}

std::vector<int> InverseOrder(int From, const std::vector<int>& Order) {
  const int n = static_cast<int>(Order.size());
  std::vector<int> back(n, -1);
  for (int k = 0; k < n; ++k) {
    const int i = Order[k] - From;
    if (i < 0 || i >= n || back[i] >= 0) return {};
    back[i] = From + k;
  }
  return back;
}

// ---- search ----

bool IsWordDelimiter(QChar C) {
  switch (C.unicode()) {
    case 0x20: case 0x22: case 0x27: case 0x2E: case 0x2C: case 0x3B: case 0x3A: case 0x2D:
    case 0x2B: case 0x2A: case 0x2F: case 0x28: case 0x29: case 0x7C: case 0x5C: case 0x3D:
    case 0x3F: case 0xBF: case 0xA1: case 0x21: case 0x5B: case 0x5D: case 0x7B: case 0x7D:
    case 0x40: case 0x5E: case 0x60: case 0xB4: case 0x26: case 0x25: case 0x24: case 0xB7:
      return true;
    default:
      return false;
  }
}

bool MatchCellText(const QString& Text, const QString& SearchStr, TSearchOptions Options) {
  const Qt::CaseSensitivity cs = (Options & soMatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive;
  const qsizetype i = Text.indexOf(SearchStr, 0, cs);
  if (i < 0) return false;
  if (!(Options & soWholeWord)) return true;
  const qsizetype e = i + SearchStr.size();
  return (i == 0 || IsWordDelimiter(Text[i - 1])) && (e >= Text.size() || IsWordDelimiter(Text[e]));
}

QString ReplaceCellText(QString Text, const QString& SearchStr, const QString& ReplaceStr, TSearchOptions Options) {
  const Qt::CaseSensitivity cs = (Options & soMatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive;
  if (Options & soReplaceAll) {
    Text.replace(SearchStr, ReplaceStr, cs);
  } else {
    const qsizetype i = Text.indexOf(SearchStr, 0, cs);
    if (i >= 0) Text.replace(i, SearchStr.size(), ReplaceStr);
  }
  return Text;
}

// ---- buffers ----

void TBufferStringGrid::Clear(bool KeepBlock) {
  for (const TSlot& slot : m_slots) delete slot.Object;
  m_slots.clear();
  m_freeSlots.clear();
  m_texts.Clear();
  m_kinds.clear();
  m_values.clear();
  // A small block is kept for the next copy, a large one only when asked.
  if (!KeepBlock && m_kinds.capacity() > (size_t(1) << 20)) {
    m_kinds.shrink_to_fit();
    m_values.shrink_to_fit();
  }
  m_kinds.resize(1);
  m_values.resize(1);
  m_cols = m_rows = 1;
}

QString TBufferStringGrid::Cells(int ACol, int ARow) const {
  if (!Contains(ACol, ARow)) return QString();
  const size_t i = Index(ACol, ARow);
  return IsPoolText(i) ? m_texts.Text(uint32_t(m_values[i])) : SlotAt(i).Text;
}

void TBufferStringGrid::SetCells(int ACol, int ARow, const QString& Value) {
  if (!Contains(ACol, ARow)) return;
  const size_t i = Index(ACol, ARow);
  if (HasSlot(i)) {
    m_slots[SlotNo(i)].Text = Value;
    return;
  }
  // A text alone goes to the pool; one beside a value takes a slot.
  if (!IsPoolText(i) && (m_kinds[i] != ckText || m_values[i] != 0)) {
    if (!Value.isEmpty()) TakeSlot(i).Text = Value;
    return;
  }
  uint32_t slot = TextSlot(ACol, ARow);
  m_texts.Put(slot, Value);
  m_kinds[i] = slot ? kPoolText : uint8_t(ckText);
  m_values[i] = slot;
}

void TBufferStringGrid::SetPoolText(int ACol, int ARow, const TTextPool& From, uint32_t Slot) {
  if (!Contains(ACol, ARow)) return;
  const size_t i = Index(ACol, ARow);
  if (HasSlot(i) || (!IsPoolText(i) && (m_kinds[i] != ckText || m_values[i] != 0))) {
    SetCells(ACol, ARow, From.Text(Slot));
    return;
  }
  uint32_t slot = TextSlot(ACol, ARow);
  m_texts.PutFrom(slot, From, Slot);
  m_kinds[i] = slot ? kPoolText : uint8_t(ckText);
  m_values[i] = slot;
}

TBufferStringGrid::TSlot& TBufferStringGrid::TakeSlot(size_t i) {
  if (HasSlot(i)) return m_slots[SlotNo(i)];
  size_t no = 0;
  // Taken whole before the cell changes: the text, the slot's room, the pool's free slot.
  QString text;
  if (IsPoolText(i)) {
    text = m_texts.Text(uint32_t(m_values[i]));
    m_texts.ReserveDrops(1);
  }
  if (!m_freeSlots.empty()) {
    no = m_freeSlots.back();
    m_freeSlots.pop_back();
  } else {
    no = m_slots.size();
    m_slots.emplace_back();
  }
  TSlot& slot = m_slots[no];
  if (IsPoolText(i)) {
    uint32_t pooled = uint32_t(m_values[i]);
    m_texts.Drop(pooled);
    slot.Text = std::move(text);
    slot.Kind = ckText;
    slot.Value = 0;
  } else {
    slot.Kind = TCellKind(m_kinds[i]);
    slot.Value = m_values[i];
  }
  m_kinds[i] = kHasSlot;
  m_values[i] = double(no);
  return slot;
}

void TBufferStringGrid::DropSlots(size_t From, size_t To) {
  size_t texts = 0;
  for (size_t i = From; i < To; ++i) texts += IsPoolText(i);
  m_texts.ReserveDrops(texts);
  for (size_t i = From; i < To; ++i) {
    if (IsPoolText(i)) {
      uint32_t pooled = uint32_t(m_values[i]);
      m_texts.Drop(pooled);
    } else if (HasSlot(i)) {
      m_slots[SlotNo(i)] = TSlot();
      m_freeSlots.push_back(SlotNo(i));
    } else {
      continue;
    }
    m_kinds[i] = ckText;
    m_values[i] = 0;
  }
}

void TBufferStringGrid::Resize(int Cols, int Rows) {
  if (Cols == m_cols && Rows == m_rows) return;
  const size_t n = size_t(Cols) * size_t(Rows);
  // A block kept from a far larger copy goes back.
  const bool trim = m_kinds.capacity() > (size_t(1) << 20) && m_kinds.capacity() / 4 > n;
  if (Cols == m_cols) {
    // Rows follow one another: the cells kept stay where they are.
    DropSlots(std::min(m_kinds.size(), n), m_kinds.size());
    m_kinds.resize(n);
    m_values.resize(n);
    if (trim) {
      m_kinds.shrink_to_fit();
      m_values.shrink_to_fit();
    }
    m_rows = Rows;
    return;
  }
  std::vector<uint8_t> kinds(n);
  std::vector<double> values(n);
  const size_t kept = size_t(std::min(Cols, m_cols));
  for (int r = 0; r < m_rows; ++r) {
    const size_t from = size_t(r) * size_t(m_cols), to = size_t(r) * size_t(Cols);
    if (r >= Rows) {
      DropSlots(from, from + size_t(m_cols));
      continue;
    }
    std::copy_n(m_kinds.begin() + from, kept, kinds.begin() + to);
    std::copy_n(m_values.begin() + from, kept, values.begin() + to);
    DropSlots(from + kept, from + size_t(m_cols));
  }
  if (trim) {
    m_kinds.swap(kinds);
    m_values.swap(values);
  } else {
    // Into the block there is: a block kept for the next copy stays in use.
    m_kinds.assign(kinds.begin(), kinds.end());
    m_values.assign(values.begin(), values.end());
  }
  m_cols = Cols;
  m_rows = Rows;
}
