#include "components/SheetModel.h"

#include <QChar>
#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <thread>
#include <utility>

#include "platform/DateTimeUtil.h"
#include "platform/MemoryInfo.h"
#include "platform/TextCodec.h"

namespace {

const QString& MarkerText() {
  static const QString m{QChar(TagMarker)};
  return m;
}

bool IsMarker(const QString& s) { return s.size() == 1 && s[0].unicode() == TagMarker; }

// The readers take every line that starts with ";" out of the grid text (a header line or a
// comment): the one rule each writer keeps its lines from.
bool ReadsAsHeaderLine(const QString& LineStart) { return LineStart.startsWith(QLatin1Char(';')); }

// Date-times outside the calendar's range have no text.
bool ValidDateTime(double v) { return InDateTimeRange(v); }

bool ValidValue(TCellKind Kind, double v) { return Kind == ckNumber ? std::isfinite(v) : ValidDateTime(v); }

// Plain ASCII without TAB or line breaks: what SanitizeCellText would leave as it is.
bool NeedsNoSanitizing(QStringView s) {
  for (QChar ch : s) {
    const char16_t c = ch.unicode();
    if (c >= 0x80 || c == u'\t' || c == u'\r' || c == u'\n') return false;
  }
  return true;
}

QString Sanitized(const QString& Text) { return NeedsNoSanitizing(Text) ? Text : SanitizeCellText(Text); }

// The bits of a value as an unsigned number in the order of the values (0 and -0 alike), or in the
// reverse order when Down.
uint64_t SortKeyBits(double Value, bool Down) {
  uint64_t u = std::bit_cast<uint64_t>(Value == 0 ? 0.0 : Value);
  u = (u >> 63) ? ~u : u | (uint64_t(1) << 63);
  return Down ? ~u : u;
}

// Line(From, End) for every line of [From, To), empty ones included; To is a line start or the end.
// The breaks are found by memchr: the next LF is looked for again only once it has been passed,
// so that a text of lone CRs is not searched to its end for every line.
template <class F>
void ScanLines(const char* From, const char* To, F&& Line) {
  const char* p = From;
  const char* lf = nullptr;
  while (p < To) {
    if (!lf || lf < p) {
      lf = static_cast<const char*>(std::memchr(p, '\n', size_t(To - p)));
      if (!lf) lf = To;
    }
    const char* cr = static_cast<const char*>(std::memchr(p, '\r', size_t(lf - p)));
    const char* e = cr ? cr : lf;
    Line(p, e);
    if (e == To) break;
    p = e + 1;
    if (*e == '\r' && p < To && *p == '\n') ++p;
  }
}

// Counts the bytes a fill takes for texts and, every few megabytes, asks whether the system can
// still give a reserve: memory is overcommitted, so an allocation may never fail where the system
// would rather kill the process; running short is thrown as bad_alloc while it can be told.
class TMemoryWatch {
 public:
  void Taking(qint64 Bytes) {
    FTaken += Bytes;
    if (FTaken < kStep) return;
    FTaken = 0;
    if (AvailableMemoryBytes() < kReserve) throw std::bad_alloc();
  }

 private:
  static constexpr qint64 kStep = qint64(16) << 20;
  static constexpr qint64 kReserve = qint64(32) << 20;
  qint64 FTaken = 0;
};

// A line of the grid text: not empty and not one of the reader's own ";" lines.
bool IsGridLine(const char* From, const char* End) { return End > From && *From != ';'; }

// The end of the last whole line in Bytes[0, Size); 0 when no line ends there. A CR LF cut in two
// gives an empty line more, which counts for nothing.
size_t WholeLinesEnd(const char* Bytes, size_t Size) {
  for (size_t i = Size; i-- > 0;)
    if (Bytes[i] == '\n' || Bytes[i] == '\r') return i + 1;
  return 0;
}

// Line(From, End) for every line of the source's [From, To), To a line start or the end. The bytes
// are read Block at a time into Buffer, which grows to hold a line longer than that.
template <class F>
void ScanSourceLines(const TByteSource& Source, qint64 From, qint64 To, qsizetype Block, std::vector<char>& Buffer,
                     F&& Line) {
  if (Buffer.size() < size_t(Block)) Buffer.resize(size_t(Block));
  qint64 pos = From;  // where the bytes not taken yet start
  size_t have = 0;    // how many of them Buffer holds
  while (pos + qint64(have) < To) {
    if (have == Buffer.size()) Buffer.resize(2 * Buffer.size());
    const qint64 n = Source.ReadAt(pos + qint64(have), Buffer.data() + have,
                                   std::min(qint64(Buffer.size() - have), To - pos - qint64(have)));
    if (n <= 0) throw EReadFailed::Changed();
    have += size_t(n);
    const size_t cut = pos + qint64(have) == To ? have : WholeLinesEnd(Buffer.data(), have);
    if (cut == 0) continue;
    ScanLines(Buffer.data(), Buffer.data() + cut, Line);
    std::memmove(Buffer.data(), Buffer.data() + cut, have - cut);
    pos += qint64(cut);
    have -= cut;
  }
}

// The longest line a reading takes: one a cell can hold, and whose text (two bytes a character)
// the memory the system can give holds.
qint64 LineLimit() { return std::min(MaxLineBytes, AvailableMemoryBytes() / 2); }

[[noreturn]] void LineTooLong(qint64 Limit) {
  if (Limit >= MaxLineBytes)
    throw ESheetTooLarge(QStringLiteral("File is too large: a line of it is longer than a cell can hold."), false);
  throw ESheetTooLarge(QStringLiteral("Not enough memory to read the file: its text needs more than %1, and %1 "
                                      "are free.")
                           .arg(MegabytesText(2 * Limit)),
                       false);
}

// Every line of the source's [From, To) (To a line start or the end), found Block bytes at a time
// without ever holding a grid line whole: Line(Start, Size, Own, Header), where Own tells a line
// that starts with ";" (the reader's own lines) and Header holds the bytes of such a line when it
// is a header line whose slot no line before it in this range took (else it is empty): the
// others count for nothing and are not kept. Every CR and LF ends a line here: a CR LF gives an
// empty line more, and empty lines count for nothing. A line longer than Limit is refused. Quotes
// is set when a double quote is among the bytes.
template <class F>
void FindSourceLines(const TByteSource& Source, qint64 From, qint64 To, qsizetype Block, qint64 Limit, bool& Quotes,
                     F&& Line) {
  std::vector<char> buf(static_cast<size_t>(std::clamp<qint64>(To - From, 1, Block)));
  qint64 start = From;  // where the line being read starts
  bool own = false;     // it starts with ";"
  bool keep = false;    // its bytes are kept: a header line, or not known yet
  bool taken[HeaderSlotCount] = {};
  QByteArray header;
  // Whether the bytes of the line so far tell enough; Complete: the line ends there.
  auto decide = [&](bool Complete) {
    if (!keep || (!Complete && header.size() < 4 && !(header.size() >= 2 && header[1] == ';'))) return;
    const int slot = HeaderLineSlot(header.constData(), header.size());
    keep = slot >= 0 && !taken[slot];
    if (keep) taken[slot] = Complete;
    if (!keep) header.clear();
  };
  for (qint64 off = From; off < To;) {
    const qint64 n = Source.ReadAt(off, buf.data(), std::min<qint64>(qint64(buf.size()), To - off));
    if (n <= 0) throw EReadFailed::Changed();
    const char* const b = buf.data();
    Quotes = Quotes || std::memchr(b, '"', size_t(n));
    const char* lf = nullptr;
    for (qint64 i = 0; i < n;) {
      if (off + i == start) keep = own = b[i] == ';';
      if (!lf || lf < b + i) {
        lf = static_cast<const char*>(std::memchr(b + i, '\n', size_t(n - i)));
        if (!lf) lf = b + n;
      }
      const char* cr = static_cast<const char*>(std::memchr(b + i, '\r', size_t(lf - (b + i))));
      const qint64 j = (cr ? cr : lf) - b;
      if (off + j - start > Limit) LineTooLong(Limit);
      if (keep) header.append(b + i, qsizetype(j - i));
      if (j == n) {  // the line goes on in the next block
        decide(false);
        break;
      }
      decide(true);
      Line(start, off + j - start, own, std::as_const(header));
      header.clear();
      own = keep = false;
      i = j + 1;
      start = off + i;
    }
    off += n;
  }
  if (start < To) {
    decide(true);
    Line(start, To - start, own, std::as_const(header));
  }
}

// The start of the line after the one holding byte At - 1 (At itself when a line starts there);
// a line going on past Limit bytes from there is refused.
qint64 LineStartFrom(const TByteSource& Source, qint64 At, std::vector<char>& Buffer, qint64 Limit) {
  const qint64 size = Source.Size();
  if (At <= 0) return 0;
  for (qint64 p = At - 1; p < size;) {
    if (p - At > Limit) LineTooLong(Limit);
    const qint64 n = Source.ReadAt(p, Buffer.data(), qint64(Buffer.size()));
    if (n <= 0) throw EReadFailed::Changed();
    const char* const b = Buffer.data();
    const char* lf = static_cast<const char*>(std::memchr(b, '\n', size_t(n)));
    const char* cr = static_cast<const char*>(std::memchr(b, '\r', size_t((lf ? lf : b + n) - b)));
    if (cr) {
      const qint64 i = cr - b;
      char next = 0;
      if (i + 1 < n)
        next = b[i + 1];
      else if (p + i + 1 < size)
        Source.ReadAt(p + i + 1, &next, 1);
      return p + i + 1 + (next == '\n' ? 1 : 0);
    }
    if (lf) return p + (lf - b) + 1;
    p += n;
  }
  return size;
}

// Record(Start, Bytes, Spans) for every record of comma text in the source's [From, To) until it
// returns false: a line, or lines joined while a quoted field is open, with the breaks between them
// as they are in the text (Spans tells so). A line that starts with ";" is a record of its own
// whatever quotes it holds; every CR and LF outside a quoted field ends a record, so a CR LF gives
// an empty record more. False when the text ends inside a quoted field. A record longer than Limit
// is refused.
template <class F>
bool ScanCommaRecords(const TByteSource& Source, qint64 From, qint64 To, qsizetype Block, qint64 Limit, F&& Record) {
  std::vector<char> buf(static_cast<size_t>(std::clamp<qint64>(To - From, 1, Block)));
  QByteArray rec;
  qint64 start = From;
  bool own = false, spans = false;
  TCommaQuotes quotes;
  for (qint64 off = From; off < To;) {
    const qint64 n = Source.ReadAt(off, buf.data(), std::min<qint64>(qint64(buf.size()), To - off));
    if (n <= 0) throw EReadFailed::Changed();
    for (qint64 i = 0; i < n; ++i) {
      const char c = buf[size_t(i)];
      if (off + i == start) own = c == ';';
      if (c == '\r' || c == '\n') {
        if (own || !quotes.Open()) {
          if (!Record(start, std::as_const(rec), spans)) return true;
          rec.clear();
          quotes = TCommaQuotes();
          spans = false;
          start = off + i + 1;
          continue;
        }
        spans = true;
      }
      if (rec.size() >= Limit) LineTooLong(Limit);
      rec.append(c);
      if (!own) quotes.Feed(static_cast<unsigned char>(c));
    }
    off += n;
  }
  if (start >= To) return true;
  if (!own && quotes.Open()) return false;
  Record(start, std::as_const(rec), spans);
  return true;
}

// The layout the first line's bytes give is comma text (see DetectFileFormat).
bool CommaLayoutBytes(const QByteArray& Line) {
  return !Line.contains('\t') && (Line.contains(',') || Line.contains('"'));
}

}  // namespace

// ---- grid text as bytes ----

TSheetBytes::TSheetBytes(const TByteSource& Source, qsizetype BlockBytes)
    : FSource(Source), FBlock(std::max<qsizetype>(BlockBytes, 1)) {
  const qint64 size = Source.Size();
  const size_t parts =
      size >= SheetSplit().Bytes ? std::clamp(std::thread::hardware_concurrency(), 1u, SheetMaxThreads) : 1;
  std::vector<char> buffer(static_cast<size_t>(FBlock));
  FLimit = LineLimit();
  const qint64 limit = FLimit;
  char head[3];
  qint64 from = Utf8BomSize(head, Source.ReadAt(0, head, 3));
  const qint64 textStart = from;
  for (size_t i = 1; i <= parts; ++i) {
    const qint64 to = i == parts ? size : LineStartFrom(Source, size / qint64(parts) * qint64(i), buffer, limit);
    if (to > from) FParts.push_back(TPart{from, to});
    from = std::max(from, to);
  }
  struct TFound {
    qint64 FirstPos = -1;
    qint64 FirstSize = 0;
    QStringList Headers;
    bool Quotes = false;
  };
  std::vector<TFound> found(FParts.size());
  RunParts(FParts.size(), true, [&](size_t i) {
    TFound& f = found[i];
    TPart& part = FParts[i];
    FindSourceLines(FSource, part.From, part.To, FBlock, limit, f.Quotes,
                    [&](qint64 At, qint64 Size, bool Own, const QByteArray& Header) {
      if (Size == 0) return;
      if (Own) {
        if (!Header.isEmpty()) f.Headers << DecodeWin1252(Header);
      } else if (part.Lines++ == 0) {
        f.FirstPos = At;
        f.FirstSize = Size;
      }
    });
  });
  for (size_t i = 0; i < FParts.size(); ++i) {
    FParts[i].Line = FLineCount;
    if (FFirstPos < 0 && found[i].FirstPos >= 0) {
      FFirstPos = found[i].FirstPos;
      FFirstSize = found[i].FirstSize;
    }
    FLineCount += FParts[i].Lines;
    FOtherLines << found[i].Headers;
  }
  // Only a double quote can make a field of several lines.
  if (std::any_of(found.begin(), found.end(), [](const TFound& f) { return f.Quotes; }))
    ReadCommaRecords(textStart, parts);
}

void TSheetBytes::ReadCommaRecords(qint64 From, size_t Parts) {
  if (FFirstPos < 0) return;
  qint64 records = 0, firstPos = -1, firstSize = 0;
  QStringList other;
  bool taken[HeaderSlotCount] = {};
  bool comma = true, spanned = false;
  // The parts start at record starts, about as far apart as the line parts would.
  const qint64 size = FSource.Size();
  std::vector<TPart> parts{TPart{From, size, 0, 0}};
  const auto partStart = [&](size_t I) { return size / qint64(Parts) * qint64(I); };
  const bool closed = ScanCommaRecords(FSource, From, size, FBlock, FLimit,
                                       [&](qint64 At, const QByteArray& Record, bool Spans) {
                                         if (parts.size() < Parts && At > parts.back().From &&
                                             At >= partStart(parts.size())) {
                                           parts.back().To = At;
                                           parts.back().Lines = records - parts.back().Line;
                                           parts.push_back(TPart{At, size, records, 0});
                                         }
                                         if (Record.isEmpty()) return true;
                                         if (Record.front() == ';') {
                                           // Only the topmost header line of each kind is kept.
                                           const int slot = HeaderLineSlot(Record.constData(), Record.size());
                                           if (slot >= 0 && !taken[slot]) {
                                             taken[slot] = true;
                                             other << DecodeWin1252(Record);
                                           }
                                           return true;
                                         }
                                         // Tab text is read line by line, whatever quotes it holds.
                                         if (records++ == 0) {
                                           comma = CommaLayoutBytes(Record);
                                           firstPos = At;
                                           firstSize = Record.size();
                                         }
                                         spanned |= Spans;
                                         return comma;
                                       });
  // A quote left open to the end is no field: such text reads line by line, as any other.
  if (!comma || !closed || !spanned) return;
  FCommaRecords = true;
  parts.back().Lines = records - parts.back().Line;
  FParts = std::move(parts);
  FLineCount = records;
  FOtherLines = std::move(other);
  FFirstPos = firstPos;
  FFirstSize = firstSize;
}

TSheetBytes::TPart TSheetBytes::AfterFirstLine(size_t I) const {
  TPart p = FParts[I];
  if (FFirstPos >= p.From && FFirstPos < p.To) {
    p.From = FFirstPos + FFirstSize;
    ++p.Line;
    --p.Lines;
  }
  return p;
}

QString TSheetBytes::FirstLine() const {
  if (FFirstPos < 0) return QString();
  // Decoded a block at a time into the text: the line is never held as bytes and text at once.
  QString line(qsizetype(FFirstSize), Qt::Uninitialized);
  std::vector<char> block(size_t(std::min<qint64>(FFirstSize, FBlock)));
  for (qint64 done = 0; done < FFirstSize;) {
    const qint64 n =
        FSource.ReadAt(FFirstPos + done, block.data(), std::min<qint64>(qint64(block.size()), FFirstSize - done));
    if (n <= 0) throw EReadFailed::Changed();
    DecodeWin1252To(block.data(), qsizetype(n), line.data() + done);
    done += n;
  }
  return line;
}

TSheetModel::TSheetModel(ISheetGrid& AGrid) : FGrid(AGrid) {
  SyncDefaults();
  FCells.Resize(FGrid.GridCells().ColCount(), FGrid.GridCells().RowCount());
  FGrid.InstallCells(&FCells);
}

TSheetModel::~TSheetModel() {
  if (FClipBuffer) ClearBufferGrid(FClipBuffer.get());
  FUndoItem.reset();
  FGrid.InstallCells(nullptr);
}

void TSheetModel::SyncDefaults() {
  FCells.SetDefaultFormats(FDefDateTimeFormat, TNumFormat{FDefNumberFormat, FDefNumberPrecision, FDefNumberDigits},
                           FDefTimeFormat, FDefHAlignment);
}

QString TSheetModel::Cells(int ACol, int ARow) const {
  return FCells.Contains(ACol, ARow) ? FCells.Text(ACol, ARow) : QString();
}

void TSheetModel::SetColCount(int Value) { FGrid.SetColCount(std::max({Value, 2, FixedCols() + 1})); }
void TSheetModel::SetRowCount(int Value) { FGrid.SetRowCount(std::max({Value, 2, FixedRows() + 1})); }

void TSheetModel::SetDefNumberFormat(TFloatFormat Value) {
  if (Value >= ffGeneral && Value <= ffNumber) FDefNumberFormat = Value;
  SyncDefaults();
}
void TSheetModel::SetDefNumberPrecision(int Value) {
  FDefNumberPrecision = static_cast<TPrecision>(std::clamp(Value, MinNumPrecision, MaxNumPrecision));
  SyncDefaults();
}
void TSheetModel::SetDefNumberDigits(int Value) {
  FDefNumberDigits = static_cast<TDigits>(std::clamp(Value, MinNumDigits, MaxNumDigits));
  SyncDefaults();
}

// ---- positions and objects ----

uint8_t TSheetModel::GetCellPosKind(int ACol, int ARow) const {
  if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount()) return cpOutside;
  if (ACol == 0) return ARow == 0 ? cpCorner : cpRowHeader;
  if (ARow == 0) return cpColHeader;
  return (ACol < FixedCols() || ARow < FixedRows()) ? (cpData | cpLockedPane) : cpData;
}

TPersistent* TSheetModel::GetCellObject(int ACol, int ARow) {
  const uint8_t pos = GetCellPosKind(ACol, ARow);
  if (pos & cpData) {
    FCellCopy = TDataCell();
    FCellCopy.Kind = FCells.Kind(ACol, ARow);
    if (FCellCopy.Kind != ckText) (FCellCopy.Kind == ckNumber ? FCellCopy.Number : FCellCopy.DateTime) = FCells.Value(ACol, ARow);
    return &FCellCopy;
  }
  if (pos == cpColHeader) return ColCell(ACol);
  return nullptr;
}

TCellKind TSheetModel::GetCellKind(int ACol, int ARow) { return FCells.Kind(ACol, ARow); }

void TSheetModel::SetCellText(int ACol, int ARow, const QString& Text) {
  FCells.SetText(ACol, ARow, Text);
  Invalidate(ACol, ARow);
}

// ---- parsing and display ----

void TSheetModel::StoreParsed(int ACol, int ARow, const QString& Text, TCellKind Kind, double Value) {
  if (Kind != ckText) {
    StoreValue(ACol, ARow, Kind, Value);
    return;
  }
  SetCellText(ACol, ARow, Text);
}

void TSheetModel::StoreCellText(const QString& Text, int ACol, int ARow) {
  if (!IsDataPos(ACol, ARow)) return;
  const QString text = Sanitized(Text);
  double v = 0;
  const TCellKind kind = ParseCellText(text, v);  // fills v: parsed before v is passed on
  StoreParsed(ACol, ARow, text, kind, v);
}

void TSheetModel::SetCell(int ACol, int ARow, const QString& Text) {
  if (!IsDataPos(ACol, ARow)) return;
  const QString text = Sanitized(Text);
  double v = 0;
  const TCellKind kind = ParseCellText(text, v);
  const TCellKind cur = FCells.Kind(ACol, ARow);
  // The datum decides, not the display text: typing the rounded display of a value is a change.
  if (kind == cur && (kind == ckText ? FCells.Text(ACol, ARow) == text : FCells.Value(ACol, ARow) == v)) return;
  StoreParsed(ACol, ARow, text, kind, v);
  Saved = false;
}

void TSheetModel::SetCellField(int ACol, int ARow, QStringView Field, const QString* Whole) {
  double v = 0;
  if (!IsDataPos(ACol, ARow) || !ParsePlainNumberText(Field, v)) {
    SetCell(ACol, ARow, Whole ? *Whole : Field.toString());
    return;
  }
  if (FCells.Kind(ACol, ARow) == ckNumber && FCells.Value(ACol, ARow) == v) return;
  StoreValue(ACol, ARow, ckNumber, v);
  Saved = false;
}

void TSheetModel::StoreValue(int ACol, int ARow, TCellKind Kind, double Value) {
  if (!IsDataPos(ACol, ARow) || !ValidValue(Kind, Value)) return;
  FCells.StoreValue(ACol, ARow, Kind, Value);
  Invalidate(ACol, ARow);
}

bool TSheetModel::GetValue(int ACol, int ARow, TCellKind Kind, double& Value) {
  if (!IsDataPos(ACol, ARow) || FCells.Kind(ACol, ARow) != Kind) return false;
  Value = FCells.Value(ACol, ARow);
  return true;
}

void TSheetModel::PutValue(int ACol, int ARow, TCellKind Kind, double Value) {
  if (!IsDataPos(ACol, ARow) || !ValidValue(Kind, Value)) return;
  if (FCells.Kind(ACol, ARow) == Kind && FCells.Value(ACol, ARow) == Value) return;
  StoreValue(ACol, ARow, Kind, Value);
  Saved = false;
}

QString TSheetModel::GetValueText(int ACol, int ARow) {
  return IsDataPos(ACol, ARow) ? FCells.ValueText(ACol, ARow) : Cells(ACol, ARow);
}

// ---- names and column formats ----

QString TSheetModel::GetColName(int ACol) {
  if (!IsDataCol(ACol)) return QString();
  QString text = FCells.Text(ACol, 0);
  if (text.isEmpty()) {
    text = FDefColNamePrefix + QLatin1Char(' ') + QString::number(ACol);
    FCells.SetText(ACol, 0, text);
  }
  return text;
}

void TSheetModel::SetColName(int ACol, const QString& Name) {
  if (!IsDataCol(ACol)) return;
  // Blanks and control characters around the name go; a leading tag marker would read back as
  // a system-set mark, and TAB or line breaks inside would split a saved line.
  QString name = Name.trimmed();
  auto trimControls = [](QString& s) {
    int a = 0, b = s.size();
    while (a < b && s[a].unicode() <= 32) ++a;
    while (b > a && s[b - 1].unicode() <= 32) --b;
    s = s.mid(a, b - a);
  };
  trimControls(name);
  while (name.startsWith(QChar(TagMarker))) {
    name.remove(0, 1);
    trimControls(name);
  }
  name = SanitizeCellText(name);
  if (name == FCells.Text(ACol, 0)) return;
  SetCellText(ACol, 0, name);
  Saved = false;
}

TCCHAlignment TSheetModel::GetColHAlignment(int ACol) {
  return IsDataCol(ACol) ? ColCell(ACol)->HAlignment : FDefHAlignment;
}

void TSheetModel::SetColHAlignment(int ACol, TCCHAlignment Value) {
  if (!IsDataCol(ACol) || Value > caCenter) return;
  TColCell* cc = ColCell(ACol);
  if (cc->HAlignment == Value) return;
  cc->HAlignment = Value;
  FGrid.InvalidateCol(ACol);
}

TNumFormat TSheetModel::GetColNumberFormat(int ACol) {
  if (!IsDataCol(ACol)) return TNumFormat{FDefNumberFormat, FDefNumberPrecision, FDefNumberDigits};
  return ColCell(ACol)->NumFormat;
}

void TSheetModel::SetColNumberFormat(int ACol, TNumFormat Value) {
  if (!IsDataCol(ACol)) return;
  Value = ClampNumFormat(Value);
  TColCell* cc = ColCell(ACol);
  if (cc->NumFormat == Value) return;
  cc->NumFormat = Value;
  FGrid.InvalidateCol(ACol);  // the cells' texts follow the format
}

QString TSheetModel::GetColDateTimeFormat(int ACol) {
  return IsDataCol(ACol) ? ColCell(ACol)->DateTimeFormat : FDefDateTimeFormat;
}

void TSheetModel::SetColDateTimeFormat(int ACol, const QString& Value) {
  if (!IsDataCol(ACol)) return;
  TColCell* cc = ColCell(ACol);
  const QString v = KeepWin1252(Value);  // as the format line of a file keeps it
  if (cc->DateTimeFormat == v) return;
  cc->DateTimeFormat = v;
  FGrid.InvalidateCol(ACol);
}

QString TSheetModel::GetColTimeFormat(int ACol) {
  return IsDataCol(ACol) ? ColCell(ACol)->TimeFormat : FDefTimeFormat;
}

void TSheetModel::SetColTimeFormat(int ACol, const QString& Value) {
  if (!IsDataCol(ACol)) return;
  TColCell* cc = ColCell(ACol);
  const QString v = KeepWin1252(Value);  // as the format line of a file keeps it
  if (cc->TimeFormat == v) return;
  cc->TimeFormat = v;
  FGrid.InvalidateCol(ACol);
}

// ---- tags ----

bool TSheetModel::IsRowTagged(int ARow) const {
  return IsDataRow(ARow) && IsMarker(FCells.Text(0, ARow));
}

bool TSheetModel::IsColTagged(int ACol) const {
  if (!IsDataCol(ACol)) return false;
  const TColCell* cc = FCells.FindColCell(ACol);
  return cc && cc->Tagged;
}

bool TSheetModel::IsRowHidden(int ARow) const { return IsDataRow(ARow) && FGrid.RowHeights(ARow) == 0; }
bool TSheetModel::IsColHidden(int ACol) const { return IsDataCol(ACol) && FGrid.ColWidths(ACol) == 0; }

void TSheetModel::TagRow(int ARow) {
  if (!IsDataRow(ARow) || IsRowTagged(ARow)) return;
  if ((FEditOptions & eoUntagHidden) && IsRowHidden(ARow)) return;
  FCells.SetText(0, ARow, MarkerText());
  ++FTaggedRowCount;
  FGrid.InvalidateRow(ARow);
}

void TSheetModel::UntagRow(int ARow) {
  if (!IsRowTagged(ARow)) return;
  FCells.SetText(0, ARow, QString());
  --FTaggedRowCount;
  FGrid.InvalidateRow(ARow);
}

void TSheetModel::ToggleRowTag(int ARow) {
  if (IsRowTagged(ARow))
    UntagRow(ARow);
  else
    TagRow(ARow);
}

void TSheetModel::TagCol(int ACol) {
  if (!IsDataCol(ACol) || IsColTagged(ACol)) return;
  if ((FEditOptions & eoUntagHidden) && IsColHidden(ACol)) return;
  ColCell(ACol)->Tagged = true;
  ++FTaggedColCount;
  FGrid.InvalidateCol(ACol);
}

void TSheetModel::UntagCol(int ACol) {
  if (!IsColTagged(ACol)) return;
  ColCell(ACol)->Tagged = false;
  --FTaggedColCount;
  FGrid.InvalidateCol(ACol);
}

void TSheetModel::ApplyToLines(bool Rows, int From, int To, const std::function<void(int)>& Op) {
  if (To < From) std::swap(From, To);
  const int last = (Rows ? RowCount() : ColCount()) - 1;
  if (From < 1 || From > last) return;
  To = std::min(To, last);
  const int oldCols = FTaggedColCount, oldRows = FTaggedRowCount;
  for (int i = From; i <= To; ++i) Op(i);
  if (Rows && FTaggedRowCount != oldRows) DoColRowTagsChanged(FTaggedColCount, oldRows, false);
  if (!Rows && FTaggedColCount != oldCols) DoColRowTagsChanged(oldCols, FTaggedRowCount, false);
}

void TSheetModel::TagRows(int FromRow, int ToRow, bool Tag) {
  ApplyToLines(true, FromRow, ToRow, [&](int r) { Tag ? TagRow(r) : UntagRow(r); });
}

void TSheetModel::TagCols(int FromCol, int ToCol, bool Tag) {
  ApplyToLines(false, FromCol, ToCol, [&](int c) { Tag ? TagCol(c) : UntagCol(c); });
}

void TSheetModel::ToggleRowTags(int FromRow, int ToRow) {
  ApplyToLines(true, FromRow, ToRow, [&](int r) { ToggleRowTag(r); });
}

void TSheetModel::SetColTags(const std::vector<bool>& Flags, int Mode, int Action) {
  if (static_cast<qsizetype>(Flags.size()) < ColCount()) return;
  for (int c = 1; c < ColCount(); ++c) {
    const int a = TagFlagAction(Flags[c], Mode, Action);
    if (a > 0) TagCol(c);
    if (a < 0) UntagCol(c);
  }
  DoColRowTagsChanged(-1, FTaggedRowCount, false);
}

void TSheetModel::SetRowTags(const std::vector<bool>& Flags, int Mode, int Action, bool ShowHide) {
  if (static_cast<qsizetype>(Flags.size()) < RowCount()) return;
  for (int r = 1; r < RowCount(); ++r) {
    const int a = TagFlagAction(Flags[r], Mode, Action);
    if (a > 0) {
      if (ShowHide) ShowRow(r);
      TagRow(r);
    } else if (a < 0) {
      if (ShowHide) HideRow(r);
      UntagRow(r);
    }
  }
  DoColRowTagsChanged(FTaggedColCount, -1, false);
}

int TSheetModel::CountTaggedRows() {
  const int old = FTaggedRowCount;
  int n = 0;
  for (int r = 1; r < RowCount(); ++r)
    if (IsMarker(FCells.Text(0, r))) ++n;
  FTaggedRowCount = n;
  return old;
}

int TSheetModel::CountTaggedCols() {
  const int old = FTaggedColCount;
  int n = 0;
  for (int c = 1; c < ColCount(); ++c)
    if (IsColTagged(c)) ++n;
  FTaggedColCount = n;
  return old;
}

// ---- hidden lines ----

void TSheetModel::HideRow(int ARow) {
  if (!IsDataRow(ARow)) return;
  if (FEditOptions & eoUntagHidden) UntagRow(ARow);
  FGrid.SetRowHeights(ARow, 0);
}

void TSheetModel::ShowRow(int ARow) {
  if (IsDataRow(ARow) && FGrid.RowHeights(ARow) == 0) FGrid.SetRowHeights(ARow, FGrid.DefaultRowHeight());
}

void TSheetModel::HideCol(int ACol) {
  if (!IsDataCol(ACol)) return;
  TColCell* cc = ColCell(ACol);
  if (FGrid.ColWidths(ACol) > 0) cc->SavedWidth = FGrid.ColWidths(ACol);
  if (FEditOptions & eoUntagHidden) UntagCol(ACol);
  FGrid.SetColWidths(ACol, 0);
}

void TSheetModel::ShowCol(int ACol) {
  if (IsDataCol(ACol) && FGrid.ColWidths(ACol) == 0) FGrid.SetColWidths(ACol, ColCell(ACol)->SavedWidth);
}

// Negative bounds are taken as their absolute values.
void TSheetModel::HideRows(int FromRow, int ToRow, bool Hide) {
  ApplyToLines(true, std::abs(FromRow), std::abs(ToRow), [&](int r) { Hide ? HideRow(r) : ShowRow(r); });
}

void TSheetModel::HideCols(int FromCol, int ToCol, bool Hide) {
  ApplyToLines(false, std::abs(FromCol), std::abs(ToCol), [&](int c) { Hide ? HideCol(c) : ShowCol(c); });
}

// ---- selection and panes ----

bool TSheetModel::NormalizeRect(TGridRect& Rect, int Mode) const {
  if (Rect.Right < Rect.Left) std::swap(Rect.Left, Rect.Right);
  if (Rect.Bottom < Rect.Top) std::swap(Rect.Top, Rect.Bottom);
  if (Mode == 0)
    return GetCellPosKind(Rect.Left, Rect.Top) != cpOutside && GetCellPosKind(Rect.Right, Rect.Bottom) != cpOutside;
  if (Mode == 1)
    return (GetCellPosKind(Rect.Left, Rect.Top) & cpData) && (GetCellPosKind(Rect.Right, Rect.Bottom) & cpData);
  return true;
}

void TSheetModel::SetSelection(const TGridRect& Rect) {
  if (Rect == FGrid.Selection()) return;
  TGridRect r = Rect;
  if (!NormalizeRect(r, 0)) return;
  if (r.Top == 0 && !(r.Left > 0 && r.Bottom == RowCount() - 1)) return;
  if (r.Left == 0 && r.Right != ColCount() - 1) return;
  if (r.Left > 0 && r.Left < FixedCols()) return;
  if (r.Top > 0 && r.Top < FixedRows()) return;
  FGrid.SetSelection(r);
  UpdateSelStatus();
}

void TSheetModel::UpdateSelStatus() {
  const TGridRect s = FGrid.Selection();
  TSelStatus st = ssCells;
  if (s.Top > 0 && s.Left == 0)
    st = ssRows;
  else if (s.Top == 0 && s.Left <= 1 && s.Right == ColCount() - 1)
    st = ssAllColumns;
  else if (s.Top == 0 && s.Bottom == RowCount() - 1)
    st = ssColumns;
  SetSelStatus(st);
}

void TSheetModel::SetSelStatus(TSelStatus Value) {
  if (Value == FSelStatus) return;
  FSelStatus = Value;
  FGrid.InvalidateCell(0, 0);  // the corner shows whether all columns are selected
}

void TSheetModel::LockPanes() {
  if (FSelStatus != ssCells) return;
  const TGridRect s = FGrid.Selection();
  if (s.Left > 1) SetFixedCols(s.Left);
  if (s.Top > 1) SetFixedRows(s.Top);
}

void TSheetModel::UnlockPanes() {
  SetFixedCols(1);
  SetFixedRows(1);
  UpdateSelStatus();
}

void TSheetModel::SetFixedCols(int Value) {
  if (Value < 1 || Value > ColCount() - 1 || Value == FixedCols()) return;
  FGrid.SetFixedCols(Value);
}

void TSheetModel::SetFixedRows(int Value) {
  if (Value < 1 || Value > RowCount() - 1 || Value == FixedRows()) return;
  FGrid.SetFixedRows(Value);
}

// ---- extraction ----

int TSheetModel::GetTaggedCols(TDynIntegerArray& Cols) {
  CountTaggedCols();
  const int n = FTaggedColCount;
  if (n > 0) {
    Cols.resize(n);
    int k = 0;
    for (int c = 1; c < ColCount() && k < n; ++c)
      if (IsColTagged(c)) Cols[k++] = c;
  }
  return n;
}

bool TSheetModel::GetTaggedMatrix(TDynFloatMatrix& M, int FromRow, int ToRow, bool ByVariables) {
  if (ToRow < FromRow) std::swap(FromRow, ToRow);
  if (FromRow < 1 || ToRow >= RowCount()) return false;
  TDynIntegerArray cols;
  const int k = GetTaggedCols(cols);
  if (k < 1) return false;
  const int m = ToRow - FromRow + 1;
  try {
    if (ByVariables)
      M.assign(k, std::vector<double>(m));
    else
      M.assign(m, std::vector<double>(k));
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int i = 0; i < k; ++i) {
    const int c = cols[i];
    for (int j = FromRow; j <= ToRow; ++j) {
      double v = 0;
      if (!GetValue(c, j, ckNumber, v)) return false;
      if (ByVariables)
        M[i][j - FromRow] = v;
      else
        M[j - FromRow][i] = v;
    }
  }
  return true;
}

// ---- structure ----

void TSheetModel::ClearSheet() {
  FGrid.DiscardEdit();  // the sheet is replaced: an unstored edit has no case left
  UnlockPanes();
  FGrid.SetSelection(TGridRect{1, 1, 1, 1});
  UpdateSelStatus();
  FCells.Clear();
  // The tags lived in the cells just emptied.
  FTaggedRowCount = 0;
  FTaggedColCount = 0;
  FGrid.InvalidateGrid();
}

void TSheetModel::NewSheet(int ACols, int ARows) {
  ClearSheet();
  SetColCount(std::max(ACols, 1) + 1);
  SetRowCount(std::max(ARows, 1) + 1);
  for (int c = 1; c < ColCount(); ++c)
    FCells.SetText(c, 0, FDefColNamePrefix + QLatin1Char(' ') + QString::number(c));
  Saved = true;
  FTaggedRowCount = 0;
  FTaggedColCount = 0;
  // Rows hidden in the old sheet must not hide cases of the new one.
  FGrid.ResetLineSizes();
  DoSheetSizeChanged(-1, -1, sctNewSheet);
  DoColRowTagsChanged(-1, -1, true);
}

void TSheetModel::AddRows(int Count) {
  if (Count <= 0) return;
  const TGridRect sel = FGrid.Selection();
  const int old = RowCount();
  SetRowCount(old + Count);
  FGrid.SetSelection(sel);
  DoSheetSizeChanged(ColCount(), old, sctRowsAdded);
}

void TSheetModel::AddCols(int Count) {
  if (Count <= 0) return;
  const TGridRect sel = FGrid.Selection();
  const int old = ColCount();
  SetColCount(old + Count);
  FGrid.SetSelection(sel);
  DoSheetSizeChanged(old, RowCount(), sctColsAdded);
}

void TSheetModel::AppendOrInsertRows(int Count, int AtRow) {
  CommitOpenEdit();
  const int old = RowCount();
  SetRowCount(old + Count);
  if (AtRow < old) {
    FGrid.MoveRowBlock(old, Count, AtRow);
    Saved = false;
  }
}

void TSheetModel::AppendOrInsertCols(int Count, int AtCol) {
  CommitOpenEdit();
  const int old = ColCount();
  SetColCount(old + Count);
  if (AtCol < old) {
    FGrid.MoveColBlock(old, Count, AtCol);
    Saved = false;
  }
}

void TSheetModel::InsertRows(int Count, int AtRow, bool Notify) {
  if (Count <= 0 || AtRow < 1 || AtRow >= RowCount()) return;
  const TGridRect sel = FGrid.Selection();
  const int old = RowCount();
  AppendOrInsertRows(Count, AtRow);
  FGrid.SetSelection(sel);
  if (Notify) DoSheetSizeChanged(ColCount(), old, sctRowsInserted);
}

void TSheetModel::InsertCols(int Count, int AtCol, bool Notify) {
  if (Count <= 0 || AtCol < 1 || AtCol >= ColCount()) return;
  const TGridRect sel = FGrid.Selection();
  const int old = ColCount();
  AppendOrInsertCols(Count, AtCol);
  FGrid.SetSelection(sel);
  if (Notify) DoSheetSizeChanged(old, RowCount(), sctColsInserted);
}

void TSheetModel::DeleteRows(int FromRow, int ToRow) {
  FromRow = std::abs(FromRow);
  ToRow = std::abs(ToRow);
  if (ToRow < FromRow) std::swap(FromRow, ToRow);
  if (FromRow < 1 || FromRow > RowCount() - 1) return;
  ToRow = std::min(ToRow, RowCount() - 1);
  const int top = FGrid.TopRow(), left = FGrid.LeftCol();
  SaveUndo(ukDeleteRows, TGridRect{0, FromRow, ColCount() - 1, ToRow});
  if (FUndoItem && FUndoItem->Kind == ukDeleteRows)
    for (int r = FromRow; r <= ToRow; ++r) FUndoItem->HiddenRows.push_back(IsRowHidden(r));
  const int n = ToRow - FromRow + 1;
  const int oldRows = RowCount();
  if (ToRow < RowCount() - 1) {
    FGrid.MoveRowBlock(FromRow, n, RowCount() - n);
  }
  for (int r = RowCount() - n; r < RowCount(); ++r) ClearRowCells(r);
  // a deletion reaching into the locked panes shrinks them with the sheet
  if (RowCount() - n <= FixedRows()) SetFixedRows(std::max(1, RowCount() - n - 1));
  SetRowCount(RowCount() - n);
  if (oldRows - n < 2) ShowRow(1);  // the one empty case left is a fresh, visible one
  // Removing the content of cases is a change even when the row count stays (a one-case sheet).
  Saved = false;
  const int oldTagged = CountTaggedRows();
  FGrid.SetTopRow(top);
  FGrid.SetLeftCol(left);
  SetSelection(TGridRect{FixedCols(), std::max(FixedRows(), FromRow - 1), FixedCols(),
                         std::max(FixedRows(), FromRow - 1)});
  if (RowCount() != oldRows) DoSheetSizeChanged(ColCount(), oldRows, sctRowsDeleted);
  if (FTaggedRowCount != oldTagged) DoColRowTagsChanged(FTaggedColCount, oldTagged, true);
}

void TSheetModel::DeleteCols(int FromCol, int ToCol) {
  FromCol = std::abs(FromCol);
  ToCol = std::abs(ToCol);
  if (ToCol < FromCol) std::swap(FromCol, ToCol);
  if (FromCol < 1 || FromCol > ColCount() - 1) return;
  ToCol = std::min(ToCol, ColCount() - 1);
  const int top = FGrid.TopRow(), left = FGrid.LeftCol();
  SaveUndo(ukDeleteCols, TGridRect{FromCol, 0, ToCol, RowCount() - 1});
  const int n = ToCol - FromCol + 1;
  const int oldCols = ColCount();
  if (ToCol < ColCount() - 1) {
    FGrid.MoveColBlock(FromCol, n, ColCount() - n);
  }
  for (int c = ColCount() - n; c < ColCount(); ++c) ClearColCells(c);
  if (ColCount() - n <= FixedCols()) SetFixedCols(std::max(1, ColCount() - n - 1));
  SetColCount(ColCount() - n);
  if (oldCols - n < 2 && FGrid.ColWidths(1) == 0) FGrid.SetColWidths(1, FGrid.DefaultColWidth());
  Saved = false;
  const int oldTagged = CountTaggedCols();
  FGrid.SetTopRow(top);
  FGrid.SetLeftCol(left);
  const int c = std::max(FixedCols(), FromCol - 1);
  SetSelection(TGridRect{c, FixedRows(), c, FixedRows()});
  if (ColCount() != oldCols) DoSheetSizeChanged(oldCols, RowCount(), sctColsDeleted);
  if (FTaggedColCount != oldTagged) DoColRowTagsChanged(oldTagged, FTaggedRowCount, true);
}

void TSheetModel::ClearRowCells(int ARow) {
  FCells.SetText(0, ARow, QString());
  for (int c = 1; c < ColCount(); ++c) FCells.ClearCell(c, ARow);
}

void TSheetModel::ClearColCells(int ACol) {
  FCells.SetObject(ACol, 0, nullptr);
  FCells.SetText(ACol, 0, QString());
  for (int r = 1; r < RowCount(); ++r) FCells.ClearCell(ACol, r);
}

void TSheetModel::PasteInsertRows(int AtRow) {
  CommitOpenEdit();
  if (FClipKind != cbRows || !FClipBuffer || AtRow < 1 || AtRow >= RowCount()) return;
  const int n = FClipBuffer->RowCount();
  const int old = RowCount();
  InsertRows(n, AtRow, false);
  CopyCellsFromBuffer(FClipBuffer.get(), TGridRect{0, AtRow, ColCount() - 1, AtRow + n - 1});
  const int oldTagged = CountTaggedRows();
  DoSheetSizeChanged(ColCount(), old, sctRowsInserted);
  if (FTaggedRowCount != oldTagged) DoColRowTagsChanged(FTaggedColCount, oldTagged, true);
}

void TSheetModel::PasteInsertCols(int AtCol) {
  CommitOpenEdit();
  if (FClipKind != cbColumns || !FClipBuffer || AtCol < 1 || AtCol >= ColCount()) return;
  const int n = FClipBuffer->ColCount();
  const int old = ColCount();
  InsertCols(n, AtCol, false);
  CopyCellsFromBuffer(FClipBuffer.get(), TGridRect{AtCol, 0, AtCol + n - 1, RowCount() - 1});
  const int oldTagged = CountTaggedCols();
  DoSheetSizeChanged(old, RowCount(), sctColsInserted);
  if (FTaggedColCount != oldTagged) DoColRowTagsChanged(oldTagged, FTaggedRowCount, true);
}

// ---- buffers ----

void TSheetModel::ClearBufferGrid(TBufferStringGrid* Grid) {
  if (Grid) Grid->Clear();
}

// Value cells go as their kind and value (their texts are made from the column's formats when
// shown), text cells, names and case headers as their texts, a name cell with its attributes.
// Row by row, as both the sheet and the buffer keep their cells.
void TSheetModel::CopyCellsToBuffer(TBufferStringGrid* Buffer, const TGridRect& Rect) {
  const int w = Rect.Right - Rect.Left + 1, h = Rect.Bottom - Rect.Top + 1;
  if (w < 1 || h < 1) return;
  Buffer->SetSize(w, h);
  for (int j = 0; j < h; ++j) {
    const int r = Rect.Top + j;
    for (int i = 0; i < w; ++i) {
      const int c = Rect.Left + i;
      if (!FCells.Contains(c, r)) continue;
      if (r == 0 || c == 0) {
        Buffer->SetCells(i, j, FCells.Text(c, r));
        // A name cell always travels with its column's width, also one whose column never needed
        // formats (only text in it) and so has no attributes yet.
        const TColCell* cc = r == 0 && IsDataCol(c) ? ColCell(c) : nullptr;
        if (!cc) continue;
        auto* copy = new TColCell(*cc);
        copy->SavedWidth = FGrid.ColWidths(c);
        Buffer->SetObjects(i, j, copy);
        continue;
      }
      const TCellKind kind = FCells.Kind(c, r);
      if (kind == ckText)
        Buffer->SetCells(i, j, FCells.Text(c, r));
      else
        Buffer->SetValue(i, j, kind, FCells.Value(c, r));
    }
  }
}

void TSheetModel::CopyCellsFromBuffer(TBufferStringGrid* Buffer, const TGridRect& Rect) {
  const int w = Buffer->ColCount(), h = Buffer->RowCount();
  const TBulkChange bulk(*this, qint64(w) * h);
  std::vector<int> restored;  // columns whose formats came back with their names
  for (int j = 0; j < h; ++j) {
    const int r = Rect.Top + j;
    if (r < 0 || r >= RowCount()) continue;
    for (int i = 0; i < w; ++i) {
      const int c = Rect.Left + i;
      if (c < 0 || c >= ColCount()) continue;
      const TCellKind kind = Buffer->ValueKind(i, j);
      if (kind != ckText && IsDataPos(c, r) && FCells.StoreValue(c, r, kind, Buffer->Value(i, j))) {
        Invalidate(c, r);
        continue;
      }
      if (const auto* cc = dynamic_cast<const TColCell*>(Buffer->Objects(i, j)); cc && r == 0 && IsDataCol(c)) {
        TColCell* target = ColCell(c);
        target->Assign(cc);
        FGrid.SetColWidths(c, target->SavedWidth);
        if (target->SavedWidth == 0) target->SavedWidth = FGrid.DefaultColWidth();
        restored.push_back(c);
      } else if (r == 0) {
        FCells.SetObject(c, 0, nullptr);
      }
      SetCellText(c, r, Buffer->Cells(i, j));
    }
  }
  // Every value in such a column shows under the formats that came back.
  if (!bulk.On())
    for (int c : restored) FGrid.InvalidateCol(c);
}

void TSheetModel::ClearClipBuffer() {
  if (FClipBuffer) ClearBufferGrid(FClipBuffer.get());
  FClipKind = cbNone;
}

void TSheetModel::RowsReordered() {
  if (FClipKind == cbColumns) ClearClipBuffer();
}

void TSheetModel::BufferSelection(TClipKind Kind) {
  if (Kind != cbNone && !FClipBuffer) FClipBuffer = std::make_unique<TBufferStringGrid>();
  if (FClipBuffer) FClipBuffer->Clear(Kind != cbNone);
  if (Kind != cbNone) {
    try {
      CopyCellsToBuffer(FClipBuffer.get(), FGrid.Selection());
    } catch (const std::bad_alloc&) {
      ClearClipBuffer();
      return;
    }
  }
  FClipKind = Kind;
}

// ---- undo ----

void TSheetModel::FreeUndo() { FUndoItem.reset(); }

// An edit still open when the structure changes would later land on whatever case then sits at
// its row and column: it is stored first, where the user typed it.
void TSheetModel::CommitOpenEdit() {
  if (FGrid.EditorMode()) FGrid.CommitEdit();
}

void TSheetModel::SaveUndo(TUndoKind Kind, const TGridRect& Rect) {
  if (Kind != ukEdit) CommitOpenEdit();
  if (Kind == ukNone) {
    FreeUndo();
    return;
  }
  if (Kind > ukDeleteRows) return;
  TGridRect r = Rect;
  NormalizeRect(r, 2);
  if (!FUndoItem)
    FUndoItem = std::make_unique<TUndoItem>(r, Kind);
  else {
    FUndoItem->Kind = Kind;
    FUndoItem->Rect = r;
  }
  FUndoItem->RowOrder.clear();
  FUndoItem->ColOrder.clear();
  FUndoItem->OrderLineCount = 0;
  FUndoItem->HiddenRows.clear();
  // A large block of the last copy is kept for this one: fresh memory costs more than the copy.
  if (!FUndoItem->Buffer)
    FUndoItem->Buffer = std::make_unique<TBufferStringGrid>();
  else
    FUndoItem->Buffer->Clear(true);
  try {
    CopyCellsToBuffer(FUndoItem->Buffer.get(), r);
  } catch (const std::bad_alloc&) {
    ClearBufferGrid(FUndoItem->Buffer.get());
    FUndoItem->Kind = ukNone;
  }
}

TUndoKind TSheetModel::GetUndoKind() const { return FUndoItem ? FUndoItem->Kind : ukNone; }

void TSheetModel::Undo() {
  if (!FUndoItem) return;
  FSheetStates |= stUndoing;
  TBufferStringGrid* buf = FUndoItem->Buffer.get();
  const TGridRect rect = FUndoItem->Rect;
  switch (buf ? FUndoItem->Kind : ukNone) {
    case ukNone:
      break;
    case ukDeleteCols: {
      const int old = ColCount();
      AppendOrInsertCols(buf->ColCount(), rect.Left);
      CopyCellsFromBuffer(buf, rect);
      TGridRect sel = rect;
      if (!FUndoItem->ColOrder.empty() && FUndoItem->OrderLineCount == ColCount()) {
        RestoreColOrder(rect.Left, FUndoItem->ColOrder);
        sel.Right = rect.Left + static_cast<int>(FUndoItem->ColOrder.size()) - 1;
      }
      SetSelection(sel);
      const int oldTagged = CountTaggedCols();
      DoSheetSizeChanged(old, RowCount(), sctColsInserted);
      if (FTaggedColCount != oldTagged) DoColRowTagsChanged(oldTagged, FTaggedRowCount, true);
      break;
    }
    case ukDeleteRows: {
      const int old = RowCount();
      AppendOrInsertRows(buf->RowCount(), rect.Top);
      CopyCellsFromBuffer(buf, rect);
      // Set directly, not through HideRow, so that the rows keep the tags they had.
      const std::vector<bool>& hidden = FUndoItem->HiddenRows;
      for (int j = 0; j < static_cast<int>(hidden.size()); ++j)
        if (hidden[j] && IsDataRow(rect.Top + j)) FGrid.SetRowHeights(rect.Top + j, 0);
      TGridRect sel = rect;
      if (!FUndoItem->RowOrder.empty() && FUndoItem->OrderLineCount == RowCount()) {
        RestoreRowOrder(rect.Top, FUndoItem->RowOrder);
        sel.Bottom = rect.Top + static_cast<int>(FUndoItem->RowOrder.size()) - 1;
      }
      SetSelection(sel);
      const int oldTagged = CountTaggedRows();
      DoSheetSizeChanged(ColCount(), old, sctRowsInserted);
      if (FTaggedRowCount != oldTagged) DoColRowTagsChanged(FTaggedColCount, oldTagged, true);
      break;
    }
    default: {
      const int oldCols = FTaggedColCount, oldRows = FTaggedRowCount;
      if (FUndoItem->Kind == ukSort && !FUndoItem->RowOrder.empty()) {
        if (FUndoItem->OrderLineCount == RowCount()) RestoreRowOrder(rect.Top, FUndoItem->RowOrder);
        RestoreCaseHeaders(rect.Top, rect.Bottom, FUndoItem->CaseHeaders);
      } else {
        CopyCellsFromBuffer(buf, rect);
      }
      SetSelection(rect);
      if (FUndoItem->Kind == ukSort) RowsReordered();
      CountTaggedCols();
      CountTaggedRows();
      // The restored state differs from the one the user may have saved.
      Saved = false;
      if (FTaggedColCount != oldCols || FTaggedRowCount != oldRows) DoColRowTagsChanged(oldCols, oldRows, false);
      break;
    }
  }
  FUndoItem.reset();
  FSheetStates &= ~stUndoing;
}

// ---- line moves and events ----

void TSheetModel::LineMoved(bool Rows) {
  Saved = false;
  if (Rows)
    RowsReordered();
  else if (FClipKind == cbRows)
    ClearClipBuffer();
  FreeUndo();
}

void TSheetModel::DoSheetSizeChanged(int OldColCount, int OldRowCount, TSizeChangeType ChangeType) {
  if (SheetSizeChangedHook)
    SheetSizeChangedHook(OldColCount, OldRowCount, ChangeType);
  else
    ApplySheetSizeChanged(OldColCount, OldRowCount, ChangeType);
}

void TSheetModel::ApplySheetSizeChanged(int OldColCount, int OldRowCount, TSizeChangeType ChangeType) {
  if (ChangeType != sctNewSheet) Saved = false;
  FSearchRange.Area = TGridRect{FixedCols(), FixedRows(), ColCount() - 1, RowCount() - 1};
  FSearchRange.StartCell = TGridCoord{FixedCols(), FixedRows()};
  FSearchRange.EndCell = TGridCoord{ColCount() - 1, RowCount() - 1};
  if (ChangeType != sctColsDeleted && ChangeType != sctRowsDeleted && !(FSheetStates & stUndoing)) FreeUndo();
  if ((FClipKind == cbColumns && OldRowCount != RowCount()) || (FClipKind == cbRows && OldColCount != ColCount()))
    ClearClipBuffer();
  FGrid.SheetSizeChanged(OldColCount, OldRowCount, ChangeType);
}

void TSheetModel::DoColRowTagsChanged(int OldTaggedColCount, int OldTaggedRowCount, bool SheetSizeChanged) {
  if (ColRowTagsChangedHook)
    ColRowTagsChangedHook(OldTaggedColCount, OldTaggedRowCount, SheetSizeChanged);
  else
    ApplyColRowTagsChanged(OldTaggedColCount, OldTaggedRowCount, SheetSizeChanged);
}

void TSheetModel::ApplyColRowTagsChanged(int OldTaggedColCount, int OldTaggedRowCount, bool SheetSizeChanged) {
  if (OldTaggedColCount >= 0 || OldTaggedRowCount >= 0) Saved = false;
  FGrid.ColRowTagsChanged(OldTaggedColCount, OldTaggedRowCount, SheetSizeChanged);
}

// ---- text layouts ----

int TSheetModel::CountFields(const QString& Line, QChar Separator) const {
  return static_cast<int>(std::min<qsizetype>(Line.count(Separator) + 1, INT_MAX));
}

void TSheetModel::SetSaveFormat(TFileFormat Value) {
  if (Value > ffCSVTextTag) return;
  FSaveFormat = Value;
  SetCellText(0, 0, (Value == ffTSVTextTag || Value == ffCSVTextTag) ? MarkerText() : QString());
}

void TSheetModel::StoreField(int ACol, int ARow, QStringView Field, bool UntagName, const QString* Whole) {
  if (ARow == 0 && ACol >= 1) {
    QString name = Whole ? *Whole : Field.toString();
    if (name.startsWith(QChar(TagMarker))) {
      name.remove(0, 1);
      TagCol(ACol);
    } else if (UntagName) {
      UntagCol(ACol);
    }
    // A further marker would read back as a system-set mark.
    while (name.startsWith(QChar(TagMarker))) name.remove(0, 1);
    name = SanitizeCellText(name);
    if (name != FCells.Text(ACol, 0)) {
      SetCellText(ACol, 0, name);
      Saved = false;
    }
  } else if (ACol == 0) {
    const QString t = Sanitized(Whole ? *Whole : Field.toString());
    if (t != FCells.Text(0, ARow)) {
      SetCellText(0, ARow, t);
      Saved = false;
    }
  } else {
    SetCellField(ACol, ARow, Field, Whole);
  }
}

TPasteResult TSheetModel::WriteTabLines(const QStringList& List, int FirstLine, const TGridRect& Rect, int Width) {
  TPasteResult res = 0;
  for (int r = Rect.Top; r <= Rect.Bottom; ++r) {
    const qsizetype k = FirstLine + (r - Rect.Top);
    if (k >= List.size()) break;
    const QString& line = List[k];
    const qsizetype e = line.count(QLatin1Char('\t')) + 1;
    if (e > Width) res |= prExcessFields;
    if (e < Width) res |= prMissingFields;
    qsizetype pos = 0;
    for (int c = Rect.Left; c <= Rect.Right && pos <= line.size(); ++c) {
      qsizetype t = line.indexOf(QLatin1Char('\t'), pos);
      if (t < 0) t = line.size();
      // A line of one field is that field's text as it is, not a copy (a huge one would not fit twice).
      StoreField(c, r, QStringView(line).mid(pos, t - pos), true, pos == 0 && t == line.size() ? &line : nullptr);
      pos = t + 1;
    }
  }
  return res;
}

TPasteResult TSheetModel::LoadTabLines(const QStringList& List, const TGridRect& Rect, int Width) {
  TPasteResult res = 0;
  int top = Rect.Top;
  if (top == 0) {
    res |= WriteTabLines(List, 0, TGridRect{Rect.Left, 0, Rect.Right, 0}, Width);
    top = 1;
  }
  const int lines = static_cast<int>(std::min<qsizetype>(List.size() - (top - Rect.Top), Rect.Bottom - top + 1));
  if (lines <= 0) return res;
  struct TField {
    int Col, Row;
    QStringView Text;
  };
  struct TPart {
    TPasteResult Res = 0;
    std::vector<TField> Left;
    std::vector<char> Numbers;
  };
  auto fill = [&](TPart& part, int from, int to) {
    part.Numbers.assign(size_t(ColCount()), 0);
    for (int i = from; i < to; ++i) {
      const int r = top + i;
      const QString& line = List[top - Rect.Top + i];
      const qsizetype e = line.count(QLatin1Char('\t')) + 1;
      if (e > Width) part.Res |= prExcessFields;
      if (e < Width) part.Res |= prMissingFields;
      qsizetype pos = 0;
      for (int c = Rect.Left; c <= Rect.Right && pos <= line.size(); ++c) {
        qsizetype t = line.indexOf(QLatin1Char('\t'), pos);
        if (t < 0) t = line.size();
        const QStringView f = QStringView(line).mid(pos, t - pos);
        pos = t + 1;
        // An empty field leaves the empty cell as it is.
        if (f.isEmpty()) continue;
        double v = 0;
        if (c >= 1 && ParsePlainNumberText(f, v) && FCells.PutFreshNumber(c, r, v))
          part.Numbers[size_t(c)] = 1;
        else
          part.Left.push_back(TField{c, r, f});
      }
    }
  };
  const int threads = static_cast<int>(SheetThreadCount(qint64(lines) * (Rect.Right - Rect.Left + 1)));
  std::vector<TPart> parts(static_cast<size_t>(threads));
  const int per = (lines + threads - 1) / threads;
  RunParts(parts.size(), true, [&](size_t t) {
    const int from = int(t) * per, to = std::min(lines, from + per);
    if (from < to) fill(parts[t], from, to);
  });
  for (TPart& part : parts) {
    res |= part.Res;
    for (size_t c = 0; c < part.Numbers.size(); ++c)
      if (part.Numbers[c]) ColCell(static_cast<int>(c));
    for (const TField& f : part.Left) StoreField(f.Col, f.Row, f.Text, true);
  }
  return res;
}

TPasteResult TSheetModel::LoadTabBytes(const TSheetBytes& Text, const QString& FirstLine, const TGridRect& Rect,
                                       int Width) {
  // The first line is stored from its text, which is read already: a huge one is not read again.
  TPasteResult res =
      WriteTabLines(QStringList{FirstLine}, 0, TGridRect{Rect.Left, Rect.Top, Rect.Right, Rect.Top}, Width);
  // Fields that are not plain numbers are decoded where they are found and stored afterwards,
  // here: the text pool is the sheet's own.
  struct TField {
    int Col, Row;
    QString Text;
  };
  struct TPart {
    TPasteResult Res = 0;
    std::vector<TField> Left;
    std::vector<char> Numbers;
  };
  const int sep = PlainNumberSeparatorByte();
  std::vector<TPart> parts(Text.FParts.size());
  auto fill = [&](size_t i) {
    TPart& part = parts[i];
    const TSheetBytes::TPart from = Text.AfterFirstLine(i);
    part.Numbers.assign(size_t(ColCount()), 0);
    qint64 k = from.Line;
    std::vector<char> buffer;
    TMemoryWatch watch;
    ScanSourceLines(Text.FSource, from.From, from.To, Text.FBlock, buffer, [&](const char* p, const char* end) {
      if (!IsGridLine(p, end)) return;
      const qint64 r = Rect.Top + k++;
      if (r > Rect.Bottom) return;
      qsizetype fields = 0;
      for (int c = Rect.Left;; ++c) {
        const char* f = p;
        while (p < end && *p != '\t') ++p;
        ++fields;
        // An empty field leaves the empty cell as it is.
        if (c <= Rect.Right && p > f) {
          double v = 0;
          if (c >= 1 && ParsePlainNumberBytes(f, p - f, sep, v) && FCells.PutFreshNumber(c, int(r), v)) {
            part.Numbers[size_t(c)] = 1;
          } else {
            watch.Taking(2 * (p - f) + qint64(sizeof(TField)));
            part.Left.push_back(TField{c, int(r), DecodeWin1252(f, p - f)});
          }
        }
        if (p == end) break;
        ++p;
      }
      if (fields > Width) part.Res |= prExcessFields;
      if (fields < Width) part.Res |= prMissingFields;
    });
    // Other lines than the first reading found: the file was written to in between.
    if (k - from.Line != from.Lines) throw EReadFailed::Changed();
  };
  RunParts(parts.size(), SheetThreadCount(Text.LineCount() * (Rect.Right - Rect.Left + 1)) > 1, fill);
  for (TPart& part : parts) {
    res |= part.Res;
    for (size_t c = 0; c < part.Numbers.size(); ++c)
      if (part.Numbers[c]) ColCell(static_cast<int>(c));
    for (TField& f : part.Left) {
      const QString text = std::exchange(f.Text, QString());
      StoreField(f.Col, f.Row, text, true, &text);
    }
  }
  return res;
}

namespace {

// Field(From, End, Doubled) for every field of one comma-text line (or record) as Windows-1252
// bytes, split as ScanCommaText splits its text: a quoted field comes without its quotes, and
// Doubled tells that the quotes inside it are still doubled.
template <class F>
void ScanCommaBytes(const char* p, const char* end, F&& Field) {
  // NUL is not a blank here either.
  auto blank = [](char c) { return static_cast<unsigned char>(c) >= 1 && static_cast<unsigned char>(c) <= 32; };
  auto find = [&](char c) {
    const void* at = std::memchr(p, c, size_t(end - p));
    return at ? static_cast<const char*>(at) : end;
  };
  while (p < end && blank(*p)) ++p;
  while (p < end) {
    if (*p == '"') {
      const char* f = ++p;
      bool doubled = false;
      for (p = find('"'); p + 1 < end && p[1] == '"'; p = find('"')) {
        doubled = true;
        p += 2;
      }
      Field(f, p, doubled);
      if (p < end) ++p;
    } else {
      const char* f = p;
      p = find(',');
      const char* b = p;
      while (b > f && blank(b[-1])) --b;
      Field(f, b, false);
    }
    while (p < end && blank(*p)) ++p;
    if (p < end && *p == ',') {
      ++p;
      while (p < end && blank(*p)) ++p;
    }
  }
}

}  // namespace

TPasteResult TSheetModel::LoadCommaBytes(const TSheetBytes& Text, const QString& FirstLine, const TGridRect& Rect,
                                         int Width) {
  // The first line is stored from its text, which is read already: a huge one is not read again.
  TPasteResult res = StoreCommaLine(FirstLine, Rect.Top, Rect.Left);
  // Plain numbers go straight into their cells; the other fields are decoded where they are found
  // and stored afterwards, here, by the comma rule.
  struct TField {
    int Col, Row;
    QString Text;
  };
  struct TPart {
    TPasteResult Res = 0;
    std::vector<TField> Left;
    std::vector<char> Numbers;
  };
  const int sep = PlainNumberSeparatorByte();
  std::vector<TPart> parts(Text.FParts.size());
  auto fill = [&](size_t i) {
    TPart& part = parts[i];
    const TSheetBytes::TPart from = Text.AfterFirstLine(i);
    part.Numbers.assign(size_t(ColCount()), 0);
    qint64 k = from.Line;
    TMemoryWatch watch;
    auto line = [&](const char* p, const char* end) {
      if (!IsGridLine(p, end)) return;
      const qint64 r = Rect.Top + k++;
      if (r > Rect.Bottom) return;
      qsizetype fields = 0;
      ScanCommaBytes(p, end, [&](const char* f, const char* e, bool doubled) {
        if (fields++ >= Width) return;
        const int c = Rect.Left + int(fields - 1);
        // An empty field leaves the empty cell of the new sheet as it is.
        if (e == f) return;
        double v = 0;
        if (c >= 1 && !doubled && ParsePlainNumberBytes(f, e - f, sep, v) && FCells.PutFreshNumber(c, int(r), v)) {
          part.Numbers[size_t(c)] = 1;
          return;
        }
        watch.Taking(2 * (e - f) + qint64(sizeof(TField)));
        QString t = DecodeWin1252(f, e - f);
        if (doubled) t.replace(QLatin1String("\"\""), QLatin1String("\""));
        part.Left.push_back(TField{c, int(r), std::move(t)});
      });
      if (fields > Width) part.Res |= prExcessFields;
      if (fields < Width) part.Res |= prMissingFields;
    };
    if (Text.FCommaRecords) {
      // The part starts at a record start: its records are the ones the first reading found.
      if (!ScanCommaRecords(Text.FSource, from.From, from.To, Text.FBlock, Text.FLimit,
                            [&](qint64, const QByteArray& Record, bool) {
                              line(Record.cbegin(), Record.cend());
                              return true;
                            }))
        throw EReadFailed::Changed();
    } else {
      std::vector<char> buffer;
      ScanSourceLines(Text.FSource, from.From, from.To, Text.FBlock, buffer, line);
    }
    // Other lines or records than the first reading found: the file was written to in between.
    if (k - from.Line != from.Lines) throw EReadFailed::Changed();
  };
  RunParts(parts.size(), SheetThreadCount(Text.LineCount() * (Rect.Right - Rect.Left + 1)) > 1, fill);
  for (TPart& part : parts) {
    res |= part.Res;
    for (size_t c = 0; c < part.Numbers.size(); ++c)
      if (part.Numbers[c]) ColCell(static_cast<int>(c));
    for (TField& f : part.Left) {
      const QString text = std::exchange(f.Text, QString());
      StoreField(f.Col, f.Row, text, false, &text);
    }
  }
  return res;
}

TPasteResult TSheetModel::StoreCommaLine(QStringView Line, int ARow, int FirstCol) {
  const int avail = ColCount() - FirstCol;
  int c = FirstCol;
  qsizetype count = 0;
  ScanCommaText(Line, [&](QStringView f, bool) {
    if (count++ < avail) StoreField(c++, ARow, f, false);
  });
  if (count > avail) return prExcessFields;
  if (count < avail) return prMissingFields;
  return 0;
}

TPasteResult TSheetModel::LoadSheet(
    const QString& FirstLine, qint64 LineCount, bool HasHeader, qint64 FirstLineBytes,
    const std::function<TPasteResult(TSheetModel&, TFileFormat, const TGridRect&, int)>& Fill) {
  if (LineCount == 0) return prNoData;
  if (!HasHeader && LineCount < 2) return prTooFewLines;
  const TFileFormat fmt = DetectFileFormat(FirstLine);
  const bool tagged = fmt == ffTSVTextTag || fmt == ffCSVTextTag;
  const qint64 n = LayoutColumnCount(FirstLine, fmt);
  if (n < 1) return prNoColumns;
  const qint64 cases = std::max<qint64>(HasHeader ? LineCount - 1 : LineCount, 1);
  // Foreign or broken text can ask for any size: refuse, with the reason, what a sheet cannot be
  // or what the memory left cannot hold, before the sheet is touched.
  if (n > MaxSheetCols)
    throw ESheetTooLarge(QStringLiteral("Its first line has %1 fields; a sheet holds at most %2 variables.")
                             .arg(n)
                             .arg(MaxSheetCols),
                         false);
  if (cases > MaxSheetRows)
    throw ESheetTooLarge(
        QStringLiteral("It has %1 lines; a sheet holds at most %2 cases.").arg(cases).arg(MaxSheetRows), false);
  // Every data cell is one TSheetCell; a row also has its header, its place and its height. The
  // first line's fields become texts of their own beside the line.
  constexpr qint64 kRowBytes = 64;
  const qint64 need =
      n * (cases + 1) * qint64(sizeof(TSheetCell)) + (cases + 1) * kRowBytes + (n > 1 ? FirstLineBytes : 0);
  const qint64 room = AvailableMemoryBytes();
  if (need > room)
    throw ESheetTooLarge(QStringLiteral("A sheet of %1 cases and %2 variables needs about %3 of memory, and %4 "
                                        "are free.")
                             .arg(cases)
                             .arg(n)
                             .arg(MegabytesText(need), MegabytesText(room)),
                         false);
  TPlainSheetGrid grid;
  TSheetModel fresh(grid);
  LendSettings(fresh);
  TPasteResult res = 0;
  try {
    fresh.NewSheet(static_cast<int>(n), static_cast<int>(cases));
    res = Fill(fresh, fmt, TGridRect{tagged ? 0 : 1, HasHeader ? 0 : 1, fresh.ColCount() - 1, fresh.RowCount() - 1},
               static_cast<int>(n) + (tagged ? 1 : 0));
  } catch (const ESheetTooLarge&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw ESheetTooLarge(QStringLiteral("Memory ran out while its %1 cases were read.").arg(cases), false);
  } catch (const ESheetReadFailed&) {
    throw;
  } catch (const EReadFailed& e) {
    throw ESheetReadFailed(e.Reason());
  }
  FGrid.DiscardEdit();  // the sheet is replaced: an unstored edit has no case left
  TakeSheet(fresh);
  // Let the new sheet show, without handling user input in the middle of the load.
  FGrid.ShowNow();
  CountTaggedRows();
  CountTaggedCols();
  DoColRowTagsChanged(-1, -1, false);
  return res;
}

void TSheetModel::LendSettings(TSheetModel& Other) const {
  Other.FDefNumberFormat = FDefNumberFormat;
  Other.FDefNumberPrecision = FDefNumberPrecision;
  Other.FDefNumberDigits = FDefNumberDigits;
  Other.FDefDateTimeFormat = FDefDateTimeFormat;
  Other.FDefTimeFormat = FDefTimeFormat;
  Other.FDefHAlignment = FDefHAlignment;
  Other.FDefColNamePrefix = FDefColNamePrefix;
  Other.FEditOptions = FEditOptions;
  Other.SyncDefaults();
}

void TSheetModel::TakeSheet(TSheetModel& Loaded) {
  ClearSheet();
  FCells.SwapCells(Loaded.FCells);
  // The grid takes the size of the store it is given: given its own for a moment, then this one
  // again, it takes the new sheet's size without resizing the cells.
  FGrid.InstallCells(nullptr);
  FGrid.InstallCells(&FCells);
  Saved = true;
  FTaggedRowCount = 0;
  FTaggedColCount = 0;
  // Rows hidden in the old sheet must not hide cases of the new one.
  FGrid.ResetLineSizes();
  FGrid.InvalidateGrid();
  DoSheetSizeChanged(-1, -1, sctNewSheet);
  DoColRowTagsChanged(-1, -1, true);
}

namespace {
bool IsCommaLayout(TFileFormat Format) { return Format == ffCSVTextOnly || Format == ffCSVTextTag; }
}  // namespace

TPasteResult TSheetModel::LoadFromStrings(const QStringList& List, bool HasHeader) {
  const QString first = List.isEmpty() ? QString() : List[0];
  return LoadSheet(first, List.size(), HasHeader, 2 * first.size(),
                   [&](TSheetModel& Sheet, TFileFormat Format, const TGridRect& Rect, int Width) {
    if (!IsCommaLayout(Format)) return Sheet.LoadTabLines(List, Rect, Width);
    TPasteResult res = 0;
    for (qsizetype k = 0; k < List.size() && Rect.Top + k <= Rect.Bottom; ++k)
      res |= Sheet.StoreCommaLine(List[k], static_cast<int>(Rect.Top + k), Rect.Left);
    return res;
  });
}

TPasteResult TSheetModel::LoadFromBytes(const TSheetBytes& Text, bool HasHeader) {
  // The first line becomes a text of its own, two bytes a character, before anything else: a file
  // of one huge line is refused before it is decoded, with the reason.
  const qint64 need = 2 * Text.FFirstSize + TSheetBytes::DefaultBlockBytes;
  const qint64 room = AvailableMemoryBytes();
  if (need > room)
    throw ESheetTooLarge(QStringLiteral("Not enough memory to read the file: its text needs about %1, and %2 are "
                                        "free.")
                             .arg(MegabytesText(need), MegabytesText(room)),
                         false);
  const QString first = Text.FirstLine();
  return LoadSheet(first, Text.LineCount(), HasHeader,
                   2 * first.size(), [&](TSheetModel& Sheet, TFileFormat Format, const TGridRect& Rect, int Width) {
                     if (!IsCommaLayout(Format)) return Sheet.LoadTabBytes(Text, first, Rect, Width);
                     return Sheet.LoadCommaBytes(Text, first, Rect, Width);
                   });
}

void TSheetModel::RangeToStrings(QStringList& List, TGridRect& Rect, TRangeTextOptions Options) {
  if (!NormalizeRect(Rect, 0)) return;
  RangeLines(List, Rect, Options, qint64(Rect.Right - Rect.Left + 1) * (Rect.Bottom - Rect.Top + 1));
}

void TSheetModel::RangeLines(QStringList& List, const TGridRect& Rect, TRangeTextOptions Options, qint64 WorkCells) {
  const bool all = Options & rtoIncludeHidden;
  std::vector<int> cols;
  for (int c = Rect.Left; c <= Rect.Right; ++c)
    if (all || !IsColHidden(c)) cols.push_back(c);
  if (cols.empty()) return;
  std::vector<int> rows;
  rows.reserve(size_t(Rect.Bottom - Rect.Top + 1));
  for (int r = Rect.Top; r <= Rect.Bottom; ++r)
    if (all || !IsRowHidden(r)) rows.push_back(r);
  // Only reads the cells: the lines of cases can be made side by side.
  // Made in a scratch text that keeps its room from line to line; the line keeps only its size.
  auto caseLine = [&](int r, QString& line) {
    line.truncate(0);
    for (size_t i = 0; i < cols.size(); ++i) {
      const int c = cols[i];
      if (i) line += QLatin1Char('\t');
      if (c == 0)
        line += FCells.Text(0, r);
      else if (Options & rtoDisplayText)
        line += FCells.Text(c, r);
      else
        FCells.AppendValueText(line, c, r);
    }
    return QString(line.constData(), line.size());
  };
  std::vector<QString> lines(rows.size());
  size_t first = 0;
  if (!rows.empty() && rows[0] == 0) {
    // Names are made on demand (GetColName), which changes the sheet: not side by side.
    QString line;
    for (size_t i = 0; i < cols.size(); ++i) {
      const int c = cols[i];
      if (i) line += QLatin1Char('\t');
      if (c == 0) {
        line += FCells.Text(0, 0);
      } else {
        if ((Options & rtoTagMarks) && IsColTagged(c)) line += QChar(TagMarker);
        line += GetColName(c);
      }
    }
    lines[0] = line;
    first = 1;
  }
  // Number texts are made without shared state; date-time texts go through the date formats,
  // so only a range of numbers and texts is split among threads.
  bool numbersOnly = !(Options & rtoDisplayText);
  for (size_t i = 0; i < cols.size() && numbersOnly; ++i)
    for (size_t k = first; k < rows.size() && numbersOnly; ++k) {
      const TCellKind kind = FCells.Kind(cols[i], rows[k]);
      numbersOnly = kind != ckDateTime && kind != ckTime;
    }
  SplitAmongThreads(first, rows.size(), numbersOnly ? SheetThreadCount(WorkCells) : 1u, [&](size_t from, size_t to) {
    QString scratch;
    for (size_t k = from; k < to; ++k) lines[k] = caseLine(rows[k], scratch);
  });
  List.reserve(List.size() + static_cast<qsizetype>(lines.size()));
  for (QString& line : lines) List << std::move(line);
}

void TSheetModel::SaveToStrings(QStringList& List) {
  List.reserve(List.size() + RowCount());
  SaveToPieces([&](QStringList& Lines) {
    List << Lines;
    return true;
  });
  Saved = true;
}

bool TSheetModel::ForRowPieces(const TGridRect& Rect, const std::function<bool(int Top, int Bottom)>& Piece) const {
  const qint64 width = std::max(Rect.Right - Rect.Left + 1, 1);
  const int rows = static_cast<int>(std::clamp<qint64>(SheetSplit().PieceCells / width, 1, INT_MAX));
  for (int top = Rect.Top; top <= Rect.Bottom; top += rows)
    if (!Piece(top, int(std::min<qint64>(qint64(top) + rows - 1, Rect.Bottom)))) return false;
  return true;
}

bool TSheetModel::SaveToPieces(const std::function<bool(QStringList& Lines)>& Put) {
  QStringList piece;
  // The pieces are small, the work they share among threads is the whole sheet's.
  const qint64 cells = qint64(ColCount()) * RowCount();
  switch (FSaveFormat) {
    case ffTSVTextOnly: {
      // Without quoting, some sheets cannot be written untagged: a one-column file loses its
      // empty cases (empty lines are dropped on reading) and reads as comma text when its name
      // holds a comma or quote, and a line starting with ";" reads as a header line. Those are
      // written in the tagged layout, which reads back to the same cases; its tag fields stay
      // empty and names carry no mark, as a text-only file holds no tags.
      // Only text cells can be empty or start with ";": a value's text never does.
      const QString name = GetColName(1);
      const bool single = ColCount() == 2;
      bool unsafe = ReadsAsHeaderLine(name) ||
                    (single && (name.contains(QLatin1Char(',')) || name.contains(QLatin1Char('"'))));
      for (int r = 1; r < RowCount() && !unsafe; ++r) {
        if (FCells.Kind(1, r) != ckText) continue;
        const QString t = FCells.Text(1, r);
        unsafe = (single && t.isEmpty()) || ReadsAsHeaderLine(t);
      }
      return ForRowPieces(TGridRect{1, 0, ColCount() - 1, RowCount() - 1}, [&](int Top, int Bottom) {
        piece.clear();
        RangeLines(piece, TGridRect{1, Top, ColCount() - 1, Bottom}, rtoIncludeHidden, cells);
        if (unsafe)
          for (qsizetype i = 0; i < piece.size(); ++i)
            piece[i].prepend(Top + i == 0 ? MarkerText() + QLatin1Char('\t') : QStringLiteral("\t"));
        return Put(piece);
      });
    }
    case ffTSVTextTag:
      return ForRowPieces(TGridRect{0, 0, ColCount() - 1, RowCount() - 1}, [&](int Top, int Bottom) {
        piece.clear();
        RangeLines(piece, TGridRect{0, Top, ColCount() - 1, Bottom}, rtoIncludeHidden | rtoTagMarks, cells);
        // The tag field only says whether the case is tagged, and tab text has no quotes: a case
        // header text that would make the line a header line is written as an empty tag field.
        for (qsizetype i = Top == 0 ? 1 : 0; i < piece.size(); ++i) {
          if (!ReadsAsHeaderLine(piece[i])) continue;
          const qsizetype tab = piece[i].indexOf(QLatin1Char('\t'));
          piece[i].remove(0, tab < 0 ? piece[i].size() : tab);
        }
        return Put(piece);
      });
    case ffCSVTextOnly:
    case ffCSVTextTag: {
      const bool tagged = FSaveFormat == ffCSVTextTag;
      const int firstCol = tagged ? 0 : 1;
      QStringList fields;
      return ForRowPieces(TGridRect{firstCol, 0, ColCount() - 1, RowCount() - 1}, [&](int Top, int Bottom) {
        piece.clear();
        for (int r = Top; r <= Bottom; ++r) {
          fields.clear();
          for (int c = firstCol; c < ColCount(); ++c) {
            if (c == 0)
              fields << FCells.Text(0, r);
            else if (r == 0)
              fields << ((tagged && IsColTagged(c)) ? MarkerText() + GetColName(c) : GetColName(c));
            else
              fields << GetValueText(c, r);
          }
          QString line = WriteCommaText(fields);
          // A first field starting with ";" would read as a header line, and the one name of a
          // single-column file would make the file read as tab text: quote them.
          const QString& f0 = fields[0];
          if (!line.startsWith(QLatin1Char('"')) && (ReadsAsHeaderLine(f0) || (r == 0 && fields.size() == 1)))
            line = QuoteCommaField(f0) + line.mid(f0.size());
          piece << line;
        }
        return Put(piece);
      });
    }
  }
  return true;
}

TPasteResult TSheetModel::PasteStrings(const QStringList& List, TGridRect& Rect, bool WithUndo) {
  if (!NormalizeRect(Rect, 0)) return prBadRange;
  if (List.isEmpty()) return prNoData;
  const int a = CountFields(List[0], QLatin1Char('\t'));
  const qsizetype c = List.size();
  if (c == 1 && a == 1) {
    if (Rect.Top == 0) Rect.Top = 1;
    if (Rect.Left == 0) Rect.Left = 1;
    if (Rect.Bottom < Rect.Top || Rect.Right < Rect.Left) return 0;
    if (WithUndo) SaveUndo(ukPaste, Rect);
    for (int r = Rect.Top; r <= Rect.Bottom; ++r)
      for (int col = Rect.Left; col <= Rect.Right; ++col) SetCell(col, r, List[0]);
    return 0;
  }
  if (Rect.Left == Rect.Right && Rect.Top == Rect.Bottom) {
    if (ColCount() - Rect.Left < a || RowCount() - Rect.Top < c) return prNoRoomInSheet;
  } else if (Rect.Right - Rect.Left + 1 < a || Rect.Bottom - Rect.Top + 1 < c) {
    return prNoRoomInSelection;
  }
  Rect.Right = Rect.Left + a - 1;
  Rect.Bottom = static_cast<int>(Rect.Top + c - 1);
  if (WithUndo) SaveUndo(ukPaste, Rect);
  TPasteResult res = 0;
  {
    const TBulkChange bulk(*this, qint64(a) * c);
    res = WriteTabLines(List, 0, Rect, a);
  }
  if (Rect.Left == 0) CountTaggedRows();
  return res;
}

// ---- clipboard ----

QString TSheetModel::CopySelection() {
  UpdateSelStatus();
  const TRangeTextOptions h = (FEditOptions & eoCopyHidden) ? rtoIncludeHidden : 0;
  QString text;
  TGridRect r = FGrid.Selection();
  TClipKind kind = cbNone;
  switch (FSelStatus) {
    case ssCells: text = RangeToText(r, h); break;
    case ssRows:
      r.Left = 1;  // the tag marks are not copied as text
      text = RangeToText(r, h);
      kind = cbRows;
      break;
    default:
      text = RangeToText(r, h | rtoTagMarks);
      kind = cbColumns;
      break;
  }
  BufferSelection(kind);
  return text;
}

QString TSheetModel::RangeToText(TGridRect Rect, TRangeTextOptions Options) {
  QString text;
  if (!NormalizeRect(Rect, 0)) return text;
  QStringList piece;
  const qint64 cells = qint64(Rect.Right - Rect.Left + 1) * (Rect.Bottom - Rect.Top + 1);
  ForRowPieces(Rect, [&](int Top, int Bottom) {
    piece.clear();
    RangeLines(piece, TGridRect{Rect.Left, Top, Rect.Right, Bottom}, Options, cells);
    for (const QString& line : piece) {
      text += line;
      text += QLatin1String("\r\n");
    }
    return true;
  });
  return text;
}

int TSheetModel::GatherVisibleRows(int Top, int Bottom, std::vector<int>& order) {
  order.clear();
  for (int r = Top; r <= Bottom; ++r)
    if (!IsRowHidden(r)) order.push_back(r);
  const int visible = static_cast<int>(order.size());
  if (visible == 0 || order.back() == Top + visible - 1) {  // already together
    order.clear();
    return visible;
  }
  for (int r = Top; r <= Bottom; ++r)
    if (IsRowHidden(r)) order.push_back(r);
  FGrid.PermuteRowBlock(Top, order);
  RowsReordered();
  Saved = false;
  return visible;
}

int TSheetModel::GatherVisibleCols(int Left, int Right, std::vector<int>& order) {
  order.clear();
  for (int c = Left; c <= Right; ++c)
    if (!IsColHidden(c)) order.push_back(c);
  const int visible = static_cast<int>(order.size());
  if (visible == 0 || order.back() == Left + visible - 1) {
    order.clear();
    return visible;
  }
  for (int c = Left; c <= Right; ++c)
    if (IsColHidden(c)) order.push_back(c);
  FGrid.PermuteColBlock(Left, order);
  if (FClipKind == cbRows) ClearClipBuffer();
  Saved = false;
  return visible;
}

QString TSheetModel::CutSelection() {
  UpdateSelStatus();
  // Without eoCopyHidden hidden lines are not copied, so they must not be cut either: only the
  // visible lines go (gathered first, so that one deletion and one undo step cover them).
  // The undo of the deletion also takes the gathering back, so the lines return in their order.
  const bool all = FEditOptions & eoCopyHidden;
  const TGridRect sel = FGrid.Selection();
  std::vector<int> order;
  QString text;
  switch (FSelStatus) {
    case ssCells:
      text = CopySelection();
      ClearRect(sel, !all);
      break;
    case ssRows: {
      const int n = all ? sel.Bottom - sel.Top + 1 : GatherVisibleRows(sel.Top, sel.Bottom, order);
      if (n > 0) FGrid.SetSelection(TGridRect{sel.Left, sel.Top, sel.Right, sel.Top + n - 1});
      text = CopySelection();
      const int before = RowCount();
      if (n > 0) DeleteRows(sel.Top, sel.Top + n - 1);
      if (!order.empty() && FUndoItem && FUndoItem->Kind == ukDeleteRows) {
        FUndoItem->RowOrder = std::move(order);
        FUndoItem->OrderLineCount = before;
      }
      break;
    }
    default: {
      const int n = all ? sel.Right - sel.Left + 1 : GatherVisibleCols(sel.Left, sel.Right, order);
      if (n > 0) FGrid.SetSelection(TGridRect{sel.Left, sel.Top, sel.Left + n - 1, sel.Bottom});
      text = CopySelection();
      const int before = ColCount();
      if (n > 0) DeleteCols(sel.Left, sel.Left + n - 1);
      if (!order.empty() && FUndoItem && FUndoItem->Kind == ukDeleteCols) {
        FUndoItem->ColOrder = std::move(order);
        FUndoItem->OrderLineCount = before;
      }
      break;
    }
  }
  return text;
}

// Every field is stored through SanitizeCellText, which keeps what the code page can hold.
TPasteResult TSheetModel::PasteSelection(const QStringList& Lines, TGridRect& Rect) {
  Rect = FGrid.Selection();
  if (Rect.Left == 0) Rect.Left = 1;  // the tag column is never pasted into
  const int before = FTaggedColCount;
  const TPasteResult res = PasteStrings(Lines, Rect, true);
  if (Rect.Top == 0 && FTaggedColCount != before) DoColRowTagsChanged(before, FTaggedRowCount, false);
  return res;
}

void TSheetModel::ClearRect(const TGridRect& Rect, bool VisibleOnly) {
  TGridRect r = Rect;
  if (r.Top == 0) r.Top = 1;  // names and tag marks are never cleared
  if (r.Left == 0) r.Left = 1;
  if (r.Bottom < r.Top || r.Right < r.Left) return;
  SaveUndo(ukClear, r);
  const TBulkChange bulk(*this, qint64(r.Bottom - r.Top + 1) * (r.Right - r.Left + 1));
  for (int row = r.Top; row <= r.Bottom; ++row) {
    if (VisibleOnly && IsRowHidden(row)) continue;
    for (int c = r.Left; c <= r.Right; ++c)
      if (!VisibleOnly || !IsColHidden(c)) SetCell(c, row, QString());
  }
}

void TSheetModel::ClearSelection() {
  ClearRect(FGrid.Selection(), false);
}

// ---- row sort ----

namespace {

// Sorts the N words by their upper halves, equal ones keeping their order: counting sorts of 11,
// 11 and 10 bits, lowest first, between Words and Other. Three linear passes over a million words
// take a fraction of a comparison sort's time; a digit that all words share is skipped. Returns
// the one of the two that holds the sorted words.
uint64_t* SortByUpperHalves(uint64_t* Words, uint64_t* Other, size_t N) {
  constexpr int kDigitBits = 11;
  constexpr size_t kBuckets = size_t(1) << kDigitBits;
  constexpr int kDigits = 3;
  std::vector<size_t> counts(kDigits * kBuckets);
  auto digit = [](uint64_t w, int d) { return size_t(w >> (32 + kDigitBits * d)) & (kBuckets - 1); };
  for (size_t k = 0; k < N; ++k)
    for (int d = 0; d < kDigits; ++d) ++counts[d * kBuckets + digit(Words[k], d)];
  for (int d = 0; d < kDigits; ++d) {
    size_t* c = counts.data() + d * kBuckets;
    if (c[digit(Words[0], d)] == N) continue;
    size_t at = 0;
    for (size_t b = 0; b < kBuckets; ++b) at += std::exchange(c[b], at);
    for (size_t k = 0; k < N; ++k) Other[c[digit(Words[k], d)]++] = Words[k];
    std::swap(Words, Other);
  }
  return Words;
}

}  // namespace

TSortKeyKind TSheetModel::GetSortKeyKind(int ACol) const {
  bool numbers = true, dates = true;
  for (int r = 1; r < RowCount() && (numbers || dates); ++r) {
    const TCellKind k = FCells.Kind(ACol, r);
    numbers = numbers && k == ckNumber;
    dates = dates && (k == ckDateTime || k == ckTime);
  }
  return numbers ? skNumber : dates ? skDateTime : skText;
}

void TSheetModel::SortRows(int ACol, int FromRow, int ToRow) {
  // Rows never move under an open edit; the caller stores it first when it wants the sort.
  if (FGrid.EditorMode() || !IsDataCol(ACol)) return;
  if (ToRow < FromRow) std::swap(FromRow, ToRow);
  ToRow = std::min(ToRow, RowCount() - 1);
  if (ToRow - FromRow < 2 || FromRow < 1 || FromRow >= RowCount()) return;
  // The undo moves the rows back by the order recorded below; the rows move by reference, so no
  // copy of their cells is needed. Of the tag column only the case headers that are not empty are
  // kept: a copy of every row's would cost a sort of many cases more than the sort itself.
  auto undo = std::make_unique<TUndoItem>(TGridRect{0, FromRow, ColCount() - 1, ToRow}, ukSort);
  undo->Buffer = std::make_unique<TBufferStringGrid>();
  for (int r = FromRow; r <= ToRow; ++r)
    if (QString h = FCells.Text(0, r); !h.isEmpty()) undo->CaseHeaders.emplace_back(r, std::move(h));
  // Everything the sort needs is made before a row moves, and the undo is taken after: memory
  // running out on the way leaves the rows and the last undo as they were.
  const int n = ToRow - FromRow + 1;
  std::vector<int> order(n);
  // One pass over the column: the key kind (of the whole column) and the keys of the range. A
  // value's sort key (SortKeyBits) is split in halves: the upper one sorts in one word with the
  // row's offset, the lower one waits in order, which is filled with the rows only at the end.
  // Fresh memory is slow to touch the first time: these two arrays of n words take half of what
  // pairs of value and row took; the keys and the sort's second array are scratch rooms.
  const size_t count = static_cast<size_t>(n);
  TScratchRoom<uint64_t> keyRoom(count), otherRoom(count);
  uint64_t* keys = keyRoom.data();
  const bool down = FSortDirection == sdDescending;
  // The column is read in parts on threads, each telling whether all its cells were numbers or
  // dates; each part writes the keys of its own rows only.
  std::atomic<bool> allNumbers = true, allDates = true;
  SplitAmongThreads(1, size_t(RowCount()), SheetThreadCount(RowCount()), [&](size_t From, size_t To) {
    bool numbers = true, dates = true;
    for (int r = int(From); r < int(To) && (numbers || dates); ++r) {
      const TCellKind k = FCells.Kind(ACol, r);
      numbers = numbers && k == ckNumber;
      dates = dates && (k == ckDateTime || k == ckTime);
      if (r >= FromRow && r <= ToRow) {
        const uint64_t key = SortKeyBits(FCells.Value(ACol, r), down);
        const auto i = static_cast<uint32_t>(r - FromRow);
        keys[i] = (key & 0xFFFFFFFF00000000u) | i;
        order[i] = static_cast<int>(static_cast<uint32_t>(key));
      }
    }
    if (!numbers) allNumbers = false;
    if (!dates) allDates = false;
  });
  const bool numbers = allNumbers, dates = allDates;
  if (numbers || dates) {
    // By value in the sort's direction; equal values keep their rows' order.
    keys = SortByUpperHalves(keys, otherRoom.data(), count);
    // Where upper halves tie: by the lower halves, then the rows.
    for (size_t a = 0; a < count;) {
      size_t b = a + 1;
      while (b < count && (keys[b] >> 32) == (keys[a] >> 32)) ++b;
      if (b - a > 1) {
        for (size_t k = a; k < b; ++k) {
          const auto i = static_cast<uint32_t>(keys[k]);
          keys[k] = uint64_t(static_cast<uint32_t>(order[i])) << 32 | i;
        }
        std::sort(keys + a, keys + b);
      }
      a = b;
    }
    for (int k = 0; k < n; ++k) order[k] = FromRow + static_cast<int>(static_cast<uint32_t>(keys[size_t(k)]));
  } else {
    TSortedList list;
    list.KeyKind = skText;
    list.SetDirection(FSortDirection);
    for (int r = FromRow; r <= ToRow; ++r) list.AddText(FCells.Text(ACol, r), r);
    list.Sort();
    for (int k = 0; k < n; ++k) order[k] = list.GetRow(k);
  }
  // Whole rows move by reference, their heights with them: a hidden case stays hidden.
  FGrid.PermuteRowBlock(FromRow, order);
  undo->RowOrder = std::move(order);
  undo->OrderLineCount = RowCount();
  FUndoItem = std::move(undo);
  RowsReordered();
  Saved = false;
}

void TSheetModel::RestoreRowOrder(int FromRow, const std::vector<int>& Order) {
  const int n = static_cast<int>(Order.size());
  if (n == 0 || FromRow < 1 || FromRow + n > RowCount()) return;
  const std::vector<int> back = InverseOrder(FromRow, Order);
  if (!back.empty()) FGrid.PermuteRowBlock(FromRow, back);
}

void TSheetModel::RestoreCaseHeaders(int FromRow, int ToRow, const std::vector<std::pair<int, QString>>& Headers) {
  auto saved = Headers.begin();
  for (int row = std::max(FromRow, 1); row <= ToRow && row < RowCount(); ++row) {
    while (saved != Headers.end() && saved->first < row) ++saved;
    const QString text = saved != Headers.end() && saved->first == row ? saved->second : QString();
    if (FCells.Text(0, row) != text) SetCellText(0, row, text);
  }
}

void TSheetModel::RestoreColOrder(int FromCol, const std::vector<int>& Order) {
  const int n = static_cast<int>(Order.size());
  if (n == 0 || FromCol < 1 || FromCol + n > ColCount()) return;
  const std::vector<int> back = InverseOrder(FromCol, Order);
  if (!back.empty()) FGrid.PermuteColBlock(FromCol, back);
}

// ---- find and replace ----

void TSheetModel::SetSearchRange(const TSearchRange& Range) {
  TSearchRange r = Range;
  if (!NormalizeRect(r.Area, 0)) return;
  r.Area.Left = std::max(r.Area.Left, FixedCols());
  r.Area.Top = std::max(r.Area.Top, FixedRows());
  if (r.EndCell.Y < r.StartCell.Y || (r.EndCell.Y == r.StartCell.Y && r.EndCell.X < r.StartCell.X))
    std::swap(r.StartCell, r.EndCell);
  if (r.StartCell.X < r.Area.Left || r.StartCell.X > r.Area.Right) r.StartCell.X = r.Area.Left;
  if (r.StartCell.Y < r.Area.Top || r.StartCell.Y > r.Area.Bottom) r.StartCell.Y = r.Area.Top;
  if (r.EndCell.X < r.Area.Left || r.EndCell.X > r.Area.Right) r.EndCell.X = r.Area.Right;
  if (r.EndCell.Y < r.Area.Top || r.EndCell.Y > r.Area.Bottom) r.EndCell.Y = r.Area.Bottom;
  FSearchRange = r;
}

// Only the first occurrence counts; under the whole-word option it must be bounded itself.
bool TSheetModel::MatchCell(int ACol, int ARow, const QString& SearchStr) const {
  return MatchCellText(Cells(ACol, ARow), SearchStr, FSearchOptions);
}

bool TSheetModel::FindReplace(const QString& SearchStr, const QString& ReplaceStr, int& Count) {
  Count = 0;
  const TGridRect oldSel = FGrid.Selection();
  const int oldTop = FGrid.TopRow(), oldLeft = FGrid.LeftCol();
  if (SearchStr.isEmpty()) return false;
  if (SearchStr != FSearchText) {
    FSearchOptions &= ~soFindNext;
    FSearchText = SearchStr;
  }
  const TSearchOptions opts = FSearchOptions;
  const bool replacing = opts & (soReplace | soReplaceAll);
  // A replacement must not be overwritten later by an edit still open on its cell.
  if (replacing) CommitOpenEdit();
  const TSearchRange range = FSearchRange;
  bool found = false, cancel = false, yesToAll = false;
  for (int y = range.StartCell.Y; y <= range.EndCell.Y && !cancel; ++y) {
    const int x0 = y == range.StartCell.Y ? range.StartCell.X + ((opts & soFindNext) ? 1 : 0) : range.Area.Left;
    const int x1 = y == range.EndCell.Y ? range.EndCell.X : range.Area.Right;
    for (int x = x0; x <= x1; ++x) {
      if (!MatchCell(x, y, SearchStr)) continue;
      found = true;
      if (replacing) {
        bool replace = true;
        if ((opts & soReplacePrompt) && FGrid.HasReplaceConfirm() && !yesToAll) {
          SetSelection(TGridRect{x, y, x, y});
          FGrid.MakeVisible(x, y);
          bool cancelSearch = false;
          FGrid.ConfirmReplace(SearchStr, replace, cancelSearch, yesToAll);
          if (cancelSearch) {
            cancel = true;
            break;
          }
        }
        if (replace) {
          SetCell(x, y, ReplaceCellText(Cells(x, y), SearchStr, ReplaceStr, opts));
          ++Count;
        }
      }
      if (!(opts & soReplaceAll)) {
        SetSelection(TGridRect{x, y, x, y});
        FGrid.MakeVisible(x, y);
        FSearchRange.StartCell = TGridCoord{x, y};
        return true;
      }
    }
  }
  if (!found) FSearchText.clear();
  if (replacing) {
    // Replacements are not undoable: the end of a walk that replaced something ends the undo.
    if (Count > 0) FreeUndo();
    SetSelection(oldSel);
    FGrid.SetTopRow(oldTop);
    FGrid.SetLeftCol(oldLeft);
  }
  return found;
}


// ---- the plain grid ----


void TPlainSheetGrid::SetSize(int Cols, int Rows) {
  m_geom.SetSize(Cols, Rows);
  m_cells->Resize(m_geom.ColCount(), m_geom.RowCount());
}

void TPlainSheetGrid::InstallCells(TGridCells* Store) {
  m_cells = Store ? Store : &m_own;
  // The grid takes the store's size, at least one cell.
  SetSize(m_cells->ColCount(), m_cells->RowCount());
}

void TPlainSheetGrid::SetColCount(int Value) { SetSize(Value, m_cells->RowCount()); }

void TPlainSheetGrid::SetRowCount(int Value) { SetSize(m_cells->ColCount(), Value); }

void TPlainSheetGrid::SetFixedCols(int Value) { m_geom.SetFixedCols(Value); }

void TPlainSheetGrid::SetFixedRows(int Value) { m_geom.SetFixedRows(Value); }

void TPlainSheetGrid::ResetLineSizes() {
  m_geom.SetDefaultColWidth(m_geom.DefaultColWidth());
  m_geom.SetDefaultRowHeight(m_geom.DefaultRowHeight());
}

// The sizes follow the cells; a move the store refuses moves neither.
void TPlainSheetGrid::MoveRowBlock(int From, int Count, int To) {
  if (m_cells->MoveRows(From, Count, To)) m_geom.MoveRows(From, Count, To);
}

void TPlainSheetGrid::MoveColBlock(int From, int Count, int To) {
  if (m_cells->MoveCols(From, Count, To)) m_geom.MoveCols(From, Count, To);
}

void TPlainSheetGrid::PermuteRowBlock(int From, const std::vector<int>& Order) {
  if (m_cells->PermuteRows(From, Order)) m_geom.PermuteRows(From, Order);
}

void TPlainSheetGrid::PermuteColBlock(int From, const std::vector<int>& Order) {
  if (m_cells->PermuteCols(From, Order)) m_geom.PermuteCols(From, Order);
}

void TPlainSheetGrid::SheetSizeChanged(int OldColCount, int OldRowCount, TSizeChangeType ChangeType) {
  if (OnSheetSizeChanged) OnSheetSizeChanged(OldColCount, OldRowCount, ChangeType);
}

void TPlainSheetGrid::ColRowTagsChanged(int OldTaggedColCount, int OldTaggedRowCount, bool SheetSizeChanged) {
  if (OnColRowTagsChanged) OnColRowTagsChanged(OldTaggedColCount, OldTaggedRowCount, SheetSizeChanged);
}

void TPlainSheetGrid::ConfirmReplace(const QString& SearchStr, bool& Replace, bool& CancelSearch, bool& YesToAll) {
  if (OnReplaceConfirm) OnReplaceConfirm(SearchStr, Replace, CancelSearch, YesToAll);
}
