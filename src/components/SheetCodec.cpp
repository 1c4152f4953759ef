#include "components/SheetCodec.h"

#include <QFileInfo>
#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

#include "platform/LineScan.h"
#include "platform/MemoryInfo.h"
#include "platform/SideBySide.h"

namespace {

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
qint64 ReadLineLimit() { return std::min(MaxLineBytes, AvailableMemoryBytes() / 2); }

// Bytes as whole megabytes, rounded up (Up) or down, so that a need just above what is free never
// reads as the same number.
QString WholeMegabytes(qint64 Bytes, bool Up) {
  constexpr qint64 kMB = qint64(1) << 20;
  const qint64 mb = Up ? (std::max<qint64>(Bytes, 0) + kMB - 1) / kMB : std::max<qint64>(Bytes, 0) / kMB;
  return QString::number(mb) + QStringLiteral(" MB");
}

// A line found Found bytes long so far (more than Limit) is refused: for a cell, or for the memory
// its text (two bytes a character) needs against what is free now.
[[noreturn]] void LineTooLong(qint64 Limit, qint64 Found) {
  if (Limit >= MaxLineBytes)
    throw ESheetTooLarge(QStringLiteral("File is too large: a line of it is longer than a cell can hold."));
  throw ESheetTooLarge(QStringLiteral("Not enough memory to read the file: its text needs more than %1, and %2 "
                                      "are free.")
                           .arg(WholeMegabytes(2 * Found, true), WholeMegabytes(AvailableMemoryBytes(), false)));
}

// Every line of the source's [From, To) (To a line start or the end), found Block bytes at a time
// without ever holding a grid line whole: Line(Start, Size, Own, Header), where Own tells a line
// that starts with ";" (the reader's own lines) and Header holds the bytes of such a line when it
// is a header line whose slot no line before it in this range took (else it is empty): the
// others count for nothing and are not kept. Empty lines count for nothing either. A line longer
// than Limit is refused. Quotes is set when a double quote is among the bytes.
template <class F>
void FindSourceLines(const TByteSource& Source, qint64 From, qint64 To, qsizetype Block, qint64 Limit, bool& Quotes,
                     F&& Line) {
  std::vector<char> buf(static_cast<size_t>(std::clamp<qint64>(To - From, 1, Block)));
  qint64 start = From;  // where the line being read starts
  bool own = false;     // it starts with ";"
  bool keep = false;    // its bytes are kept: a header line, or not known yet
  TBlockBreakCarry carry;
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
    TByteLineBreaks breaks(b + n);
    qint64 i = carry.Resume(b, b + n) - b;
    if (i > 0) start = off + i;
    while (i < n) {
      if (off + i == start) keep = own = b[i] == ';';
      const qint64 j = breaks.Next(b + i) - b;
      if (off + j - start > Limit) LineTooLong(Limit, off + j - start);
      if (keep) header.append(b + i, qsizetype(j - i));
      if (j == n) {  // the line goes on in the next block
        decide(false);
        break;
      }
      decide(true);
      Line(start, off + j - start, own, std::as_const(header));
      header.clear();
      own = keep = false;
      i = SkipLineBreak(b + j, b + n) - b;
      carry.Ended(b + j, b + n);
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
    if (p - At > Limit) LineTooLong(Limit, p - At);
    const qint64 n = Source.ReadAt(p, Buffer.data(), qint64(Buffer.size()));
    if (n <= 0) throw EReadFailed::Changed();
    const char* const b = Buffer.data();
    const char* const e = TByteLineBreaks(b + n).Next(b);
    if (e < b + n) {
      if (CRWaitsForLF(e, b + n) && p + n < size) {
        char next = 0;
        Source.ReadAt(p + n, &next, 1);
        return p + n + (next == '\n' ? 1 : 0);
      }
      return p + (SkipLineBreak(e, b + n) - b);
    }
    p += n;
  }
  return size;
}

// Whether the quoted field open at the line break at At closes well formed (see CommaRecordEnd),
// the source looked through from there a block at a time; Close keeps the last answer, which holds
// for the line breaks after At up to the quote it found.
bool CommaQuoteCloses(const TByteSource& Source, qint64 At, TCommaClose& Close, std::vector<char>& Buffer) {
  if (Close.Covers(At)) return Close.Closes();
  Close.Start(At);
  const qint64 size = Source.Size();
  if (Buffer.empty()) Buffer.resize(64 * 1024);
  for (qint64 pos = At;; ) {
    if (pos >= size) {
      Close.End();
      break;
    }
    const qint64 n = Source.ReadAt(pos, Buffer.data(), std::min<qint64>(qint64(Buffer.size()), size - pos));
    if (n <= 0) throw EReadFailed::Changed();
    if (Close.Feed(Buffer.data(), Buffer.data() + n) != TCommaClose::cvMore) break;
    pos += n;
  }
  return Close.Closes();
}

// Record(Start, From, End, Spans) for every comma record that starts in the source's [From, To),
// From a record start, until it returns false: a line, or the lines a well-formed quoted field
// holds (Spans tells so), by CommaRecordEnd's rule; the last one may run past To. Returns where the
// record after the last one starts (-1 when Record stopped). A record longer than Limit is refused.
template <class F>
qint64 ScanCommaRecords(const TByteSource& Source, qint64 From, qint64 To, qsizetype Block, qint64 Limit, F&& Record) {
  const qint64 size = Source.Size();
  std::vector<char> buf(static_cast<size_t>(std::clamp<qint64>(To - From, 1, Block)));
  std::vector<char> ahead;
  TCommaClose close;
  qint64 pos = From;  // the source's place of buf[0], a record start
  size_t have = 0;
  for (;;) {
    const char* const b = buf.data();
    const bool final = pos + qint64(have) == size;
    auto closes = [&](const char* At) { return CommaQuoteCloses(Source, pos + (At - b), close, ahead); };
    size_t r = 0;  // the record start in buf
    for (;;) {
      if (pos + qint64(r) >= To || (r == have && final)) return pos + qint64(r);
      bool spans = false;
      const char* e = r == have ? nullptr : CommaRecordEnd(b + r, b + have, final, closes, spans);
      if (!e) break;
      if (e - (b + r) > Limit) LineTooLong(Limit, e - (b + r));
      // A CR that ends the bytes read may be the first half of a CR LF.
      if (!final && CRWaitsForLF(e, b + have)) break;
      if (!Record(pos + qint64(r), b + r, e, spans)) return -1;
      r = e == b + have ? have : size_t(SkipLineBreak(e, b + have) - b);
    }
    // The record at r goes on past the bytes read: keep it and read on.
    std::memmove(buf.data(), buf.data() + r, have - r);
    pos += qint64(r);
    have -= r;
    if (have == buf.size()) {
      if (qint64(have) > Limit) LineTooLong(Limit, qint64(have));
      buf.resize(2 * buf.size());
    }
    const qint64 n = Source.ReadAt(pos + qint64(have), buf.data() + have,
                                   std::min(qint64(buf.size() - have), size - pos - qint64(have)));
    if (n <= 0) throw EReadFailed::Changed();
    have += size_t(n);
  }
}

}  // namespace

// ---- grid text as bytes ----

TSheetBytes::TSheetBytes(std::shared_ptr<const TByteSource> ASource, qsizetype BlockBytes)
    : FSource(std::move(ASource)), FBlock(std::max<qsizetype>(BlockBytes, 1)) {
  const TByteSource& Source = *FSource;
  const qint64 size = Source.Size();
  const size_t parts =
      size >= SheetSplit().Bytes ? std::clamp(std::thread::hardware_concurrency(), 1u, SheetMaxThreads) : 1;
  std::vector<char> buffer(static_cast<size_t>(FBlock));
  FLimit = ReadLineLimit();
  const qint64 limit = FLimit;
  char head[3];
  qint64 from = Utf8BomSize(head, Source.ReadAt(0, head, 3));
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
    FindSourceLines(Source, part.From, part.To, FBlock, limit, f.Quotes,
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
  if (std::any_of(found.begin(), found.end(), [](const TFound& f) { return f.Quotes; })) ReadCommaRecords();
}

void TSheetBytes::ReadCommaRecords() {
  if (FFirstPos < 0) return;
  // Tab text, told from the first record by the layout rule, is read line by line whatever
  // quotes it holds.
  bool comma = false;
  ScanCommaRecords(*FSource, FFirstPos, FFirstPos + 1, FBlock, FLimit, [&](qint64, const char* B, const char* E, bool) {
    comma = IsCommaLayoutLine(B, E);
    return false;
  });
  if (!comma) return;
  struct TRecords {
    qint64 Next = 0;
    qint64 Count = 0;
    qint64 FirstPos = -1;
    qint64 FirstSize = 0;
    bool FirstComma = false;
    bool Spans = false;
    QStringList Headers;
  };
  auto scan = [&](qint64 From, qint64 To, TRecords& R) {
    R = TRecords();
    bool taken[HeaderSlotCount] = {};
    R.Next = ScanCommaRecords(*FSource, From, To, FBlock, FLimit,
                              [&](qint64 At, const char* B, const char* E, bool Spans) {
      if (B == E) return true;
      if (*B == ';') {
        // Only the topmost header line of each kind is kept.
        const int slot = HeaderLineSlot(B, E - B);
        if (slot >= 0 && !taken[slot]) {
          taken[slot] = true;
          R.Headers << DecodeWin1252(B, E - B);
        }
        return true;
      }
      if (R.Count++ == 0) {
        R.FirstPos = At;
        R.FirstSize = E - B;
        R.FirstComma = IsCommaLayoutLine(B, E);
      }
      R.Spans = R.Spans || Spans;
      return true;
    });
  };
  // Each part read side by side as if it started at a record start; then, in order, a part whose
  // start lay inside the last record of the one before is read again from that record's end.
  const std::vector<TPart> lineParts = FParts;
  std::vector<TRecords> found(lineParts.size());
  RunParts(lineParts.size(), true, [&](size_t i) { scan(lineParts[i].From, lineParts[i].To, found[i]); });
  std::vector<TPart> parts;
  qint64 next = lineParts.front().From, records = 0;
  const TRecords* first = nullptr;
  bool spans = false;
  QStringList other;
  for (size_t i = 0; i < lineParts.size(); ++i) {
    if (next >= lineParts[i].To) continue;
    if (next != lineParts[i].From) scan(next, lineParts[i].To, found[i]);
    const TRecords& f = found[i];
    parts.push_back(TPart{next, f.Next, records, f.Count});
    records += f.Count;
    next = f.Next;
    if (!first && f.Count > 0) first = &f;
    spans = spans || f.Spans;
    other << f.Headers;
  }
  // Without a field over lines the records are the lines.
  if (!first || !first->FirstComma || !spans) return;
  FCommaRecords = true;
  FParts = std::move(parts);
  FLineCount = records;
  FOtherLines = std::move(other);
  FFirstPos = first->FirstPos;
  FFirstSize = first->FirstSize;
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
        FSource->ReadAt(FFirstPos + done, block.data(), std::min<qint64>(qint64(block.size()), FFirstSize - done));
    if (n <= 0) throw EReadFailed::Changed();
    DecodeWin1252To(block.data(), qsizetype(n), line.data() + done);
    done += n;
  }
  return line;
}

// ---- the grid text in ----

namespace {

bool IsCommaLayout(TFileFormat Format) { return Format == ffCSVTextOnly || Format == ffCSVTextTag; }

// A field as a plain number; a text line's field as the text stored after the numbers, viewed
// where it stands.
bool PlainNumber(const QChar* Field, qsizetype Size, int, double& Value) {
  return ParsePlainNumberText(QStringView(Field, Size), Value);
}
bool PlainNumber(const char* Field, qsizetype Size, int SeparatorByte, double& Value) {
  return ParsePlainNumberBytes(Field, Size, SeparatorByte, Value);
}
QStringView FieldText(const QChar* Field, qsizetype Size) { return QStringView(Field, Size); }

// The fields of a tab line: Field(From, End, Doubled) for each, Doubled never set.
struct TTabFields {
  template <class Ch, class F>
  void operator()(const Ch* p, const Ch* end, F&& Field) const {
    for (;;) {
      const Ch* f = p;
      while (p < end && *p != Ch('\t')) ++p;
      Field(f, p, false);
      if (p == end) break;
      ++p;
    }
  }
};

// The fields of a comma line (or record) as Windows-1252 bytes: Field(From, End, Doubled).
struct TCommaFields {
  template <class F>
  void operator()(const char* p, const char* end, F&& Field) const {
    ScanCommaFields(p, end, Field);
  }
};

// A part's fields of Windows-1252 bytes as they wait to be stored, their doubled quotes made
// single: one record a field (its row's step from the last, its column, its length, its bytes) in
// blocks taken from the system one at a time and given back as soon as their fields are stored.
// A few bytes a field besides its own, and nothing left behind in the heap.
class TWaitingFields {
 public:
  void Add(qint64 Row, int Col, const char* From, const char* End, bool Doubled) {
    size_t size = size_t(End - From);
    if (Doubled)
      for (const char* q = From; q + 1 < End; ++q)
        if (q[0] == '"' && q[1] == '"') --size, ++q;
    char* out = Room(3 * 10 + size);
    out = PutNumber(out, Zigzag(Row - m_row));
    out = PutNumber(out, uint64_t(uint32_t(Col)));
    out = PutNumber(out, size);
    m_row = Row;
    if (!Doubled) {
      std::memcpy(out, From, size);
      out += size;
    } else {
      for (const char* q = From; q < End; ++q) {
        *out++ = *q;
        if (*q == '"' && q + 1 < End && q[1] == '"') ++q;
      }
    }
    m_blocks.back().Used = size_t(out - m_blocks.back().Room->data());
    ++m_count;
    m_bytes += size;
  }
  size_t Count() const { return m_count; }
  size_t Bytes() const { return m_bytes; }
  // Hands each field to Store(Col, Row, From, Size) in the order added; with GiveBack each block
  // goes back to the system once read, and the fields with it.
  template <class F>
  void Walk(bool GiveBack, F&& Store) {
    qint64 row = 0;
    for (TBlock& b : m_blocks) {
      const char* p = b.Room->data();
      const char* const end = p + b.Used;
      while (p < end) {
        uint64_t step = 0, col = 0, size = 0;
        p = GetNumber(p, step);
        p = GetNumber(p, col);
        p = GetNumber(p, size);
        row += qint64(step >> 1) ^ -qint64(step & 1);
        Store(int(uint32_t(col)), row, p, size_t(size));
        p += size;
      }
      if (GiveBack) b.Room.reset();
    }
    if (GiveBack) std::vector<TBlock>().swap(m_blocks);
  }

 private:
  static constexpr size_t kBlock = size_t(4) << 20, kFirstBlock = size_t(64) << 10;
  struct TBlock {
    std::unique_ptr<TScratchRoom<char>> Room;
    size_t Size = 0, Used = 0;
  };
  static uint64_t Zigzag(qint64 V) { return (uint64_t(V) << 1) ^ uint64_t(V >> 63); }
  static char* PutNumber(char* Out, uint64_t V) {
    for (; V >= 0x80; V >>= 7) *Out++ = char(V | 0x80);
    *Out++ = char(V);
    return Out;
  }
  static const char* GetNumber(const char* P, uint64_t& V) {
    V = 0;
    for (int shift = 0;; shift += 7) {
      const auto b = static_cast<unsigned char>(*P++);
      V |= uint64_t(b & 0x7F) << shift;
      if (b < 0x80) return P;
    }
  }
  // Where Bytes more can be written, in the last block or a new one.
  char* Room(size_t Bytes) {
    if (m_blocks.empty() || m_blocks.back().Size - m_blocks.back().Used < Bytes) {
      // A small load takes one small block from the heap; the next ones come from the system, and
      // go back to it whole (freed heap blocks would stay resident beside the pool).
      const size_t size = std::max(m_blocks.empty() ? kFirstBlock : kBlock, Bytes);
      m_blocks.reserve(m_blocks.size() + 1);
      m_blocks.push_back(TBlock{std::make_unique<TScratchRoom<char>>(size), size, 0});
    }
    return m_blocks.back().Room->data() + m_blocks.back().Used;
  }

  std::vector<TBlock> m_blocks;
  qint64 m_row = 0;
  size_t m_count = 0, m_bytes = 0;
};

// The lines below the first of either layout into a sheet just made, a part of them at a time
// (side by side when asked): ReadPart(I, Line) hands each line of part I to Line(K, From, End), K
// its index in the grid text, and Split takes a line apart into its fields. Plain numbers go
// straight into their cells; every other field (a data cell's or a case header's: the names are
// the first line's) is stored after them, here, side by side too.
template <class Ch, class S, class R>
TPasteResult LoadParts(TSheetModel& Sheet, const TGridRect& Rect, int Width, size_t Parts,
                       bool SideBySide, S&& Split, R&& ReadPart) {
  // Fields of Windows-1252 bytes wait as those bytes (TWaitingFields); a field of text waits as
  // its view.
  constexpr bool kBytes = std::is_same_v<Ch, char>;
  struct TField {
    int Col, Row;
    QStringView Text;
  };
  struct TPart {
    TPasteResult Res = 0;
    std::conditional_t<kBytes, TWaitingFields, std::vector<TField>> Left;
    std::vector<char> Numbers;
  };
  const int sep = PlainNumberSeparatorByte();
  std::vector<TPart> parts(Parts);
  RunParts(Parts, SideBySide, [&](size_t i) {
    TPart& part = parts[i];
    part.Numbers.assign(size_t(Sheet.ColCount()), 0);
    TMemoryWatch watch;
    ReadPart(i, [&](qint64 K, const Ch* p, const Ch* end) {
      const qint64 r = Rect.Top + K;
      if (r > Rect.Bottom) return;
      qsizetype fields = 0;
      Split(p, end, [&](const Ch* f, const Ch* e, bool Doubled) {
        const qsizetype k = fields++;
        // An empty field leaves the empty cell as it is.
        if (k > Rect.Right - Rect.Left || e == f) return;
        const int c = Rect.Left + int(k);
        double v = 0;
        if (c >= 1 && !Doubled && PlainNumber(f, e - f, sep, v) && Sheet.PutFreshNumber(c, int(r), v)) {
          part.Numbers[size_t(c)] = 1;
          return;
        }
        if constexpr (kBytes) {
          watch.Taking((e - f) + 8);
          part.Left.Add(r, c, f, e, Doubled);
        } else {
          part.Left.push_back(TField{c, int(r), FieldText(f, e - f)});
        }
      });
      if (fields > Width) part.Res |= prExcessFields;
      if (fields < Width) part.Res |= prMissingFields;
    });
  });
  TPasteResult res = 0;
  for (const TPart& part : parts) res |= part.Res;
  // The fields left are stored side by side as well. First each part's are sorted out: values go
  // into their cells, and the texts' places in the pool are counted, from an even and from an odd
  // byte (a wide text starts at an even one). Then the pool takes its room once, the parts' runs
  // laid out one after the other as one thread storing them in order would lay them, and each
  // part stores its texts into its run, its waiting fields going back to the system as it goes:
  // the pool grows as they shrink, and the two are never whole at once.
  struct TTexts {
    std::vector<bool> IsText;  // by field, in the order added
    size_t Count = 0, End[2] = {0, 1};
    TTextPool::TRun Run;
  };
  std::vector<TTexts> texts(Parts);
  auto eachField = [&](TPart& Part, bool GiveBack, auto&& Field) {
    if constexpr (kBytes) {
      Part.Left.Walk(GiveBack, [&](int Col, qint64 Row, const char* From, size_t Size) {
        QString text = DecodeWin1252(From, qsizetype(Size));
        Field(Col, int(Row), text);
      });
    } else {
      for (const TField& f : Part.Left) {
        QString text = f.Text.toString();
        Field(f.Col, f.Row, text);
      }
      if (GiveBack) std::vector<TField>().swap(Part.Left);
    }
  };
  RunParts(Parts, SideBySide, [&](size_t i) {
    TTexts& t = texts[i];
    eachField(parts[i], false, [&](int Col, int Row, QString& Text) {
      const TCellKind kind = Sheet.SortFreshField(Col, Row, Text);
      t.IsText.push_back(kind == ckText);
      if (kind != ckText) {
        if (kind != ckNone) parts[i].Numbers[size_t(Col)] = 1;
        return;
      }
      ++t.Count;
      for (size_t& end : t.End) end = TTextPool::PlaceAfter(end, Text);
    });
  });
  // Extend of nothing tells where the pool's texts end now, and so where the first run starts.
  const TTextPool::TRun start = Sheet.ReserveFreshTexts(0, 0);
  size_t count = 0, end = start.At;
  for (TTexts& t : texts) {
    t.Run = TTextPool::TRun{uint32_t(start.Slot + count), end};
    count += t.Count;
    end = end - (end & 1) + t.End[end & 1];
  }
  Sheet.ReserveFreshTexts(count, end - start.At);
  RunParts(Parts, SideBySide, [&](size_t i) {
    TTexts& t = texts[i];
    size_t k = 0;
    eachField(parts[i], true, [&](int Col, int Row, QString& Text) {
      if (t.IsText[k++]) Sheet.PutFreshText(Col, Row, TSheetModel::SanitizedText(Text), t.Run);
    });
  });
  for (const TPart& part : parts)
    for (size_t c = 0; c < part.Numbers.size(); ++c)
      if (part.Numbers[c]) Sheet.MarkNumberColumn(static_cast<int>(c));
  return res;
}

// The tab layout into a sheet just made: the first line, read already, stored as it is; then the
// lines below it by LoadParts.
template <class Ch, class R>
TPasteResult LoadTabParts(TSheetModel& Sheet, const QString& FirstLine, const TGridRect& Rect, int Width,
                          size_t Parts, bool SideBySide, R&& ReadPart) {
  const TPasteResult res =
      Sheet.WriteTabLines(QStringList{FirstLine}, 0, TGridRect{Rect.Left, Rect.Top, Rect.Right, Rect.Top}, Width);
  return res | LoadParts<Ch>(Sheet, Rect, Width, Parts, SideBySide, TTabFields(), ReadPart);
}

// The tab layout from text lines, List[0] the first.
TPasteResult LoadTabLines(TSheetModel& Sheet, const QStringList& List, const TGridRect& Rect, int Width) {
  const qint64 lines = std::min<qint64>(List.size(), qint64(Rect.Bottom) - Rect.Top + 1);
  const unsigned threads = std::max(SheetThreadCount(lines * (Rect.Right - Rect.Left + 1)), 1u);
  const qint64 per = (lines - 1 + threads - 1) / threads;
  return LoadTabParts<QChar>(Sheet, List[0], Rect, Width, threads, threads > 1, [&](size_t T, auto&& Line) {
    const qint64 from = 1 + qint64(T) * per, to = std::min(lines, from + per);
    for (qint64 k = from; k < to; ++k) {
      const QString& line = List[qsizetype(k)];
      Line(k, line.constData(), line.constData() + line.size());
    }
  });
}

// The one comma-text line of row ARow, its fields from column FirstCol on.
TPasteResult StoreCommaLine(TSheetModel& Sheet, QStringView Line, int ARow, int FirstCol) {
  const int avail = Sheet.ColCount() - FirstCol;
  int c = FirstCol;
  qsizetype count = 0;
  ScanCommaText(Line, [&](QStringView f) {
    if (count++ < avail) Sheet.StoreField(c++, ARow, f, false);
  });
  if (count > avail) return prExcessFields;
  if (count < avail) return prMissingFields;
  return 0;
}

// The comma layout into a sheet just made: the first line, read already, then each line below it
// that ReadRest(Store) hands to Store, in order.
template <class R>
TPasteResult LoadCommaLines(TSheetModel& Sheet, const QString& FirstLine, const TGridRect& Rect, R&& ReadRest) {
  TPasteResult res = StoreCommaLine(Sheet, FirstLine, Rect.Top, Rect.Left);
  qint64 row = qint64(Rect.Top) + 1;
  ReadRest([&](QStringView Line) {
    if (row <= Rect.Bottom) res |= StoreCommaLine(Sheet, Line, int(row), Rect.Left);
    ++row;
  });
  return res;
}

// Either layout from bytes, FirstLine being Text's first line as already read; the lines (or the
// comma records) below it a part at a time.
TPasteResult LoadBytes(TSheetModel& Sheet, const TSheetBytes& Text, const QString& FirstLine, const TGridRect& Rect,
                       int Width, bool Comma) {
  const bool sideBySide = SheetThreadCount(Text.LineCount() * (Rect.Right - Rect.Left + 1)) > 1;
  auto readPart = [&](size_t I, auto&& Line) {
    const TSheetBytes::TPart part = Text.AfterFirstLine(I);
    qint64 k = part.Line;
    auto line = [&](const char* p, const char* end) {
      if (IsGridLine(p, end)) Line(k++, p, end);
    };
    if (Text.CommaRecords()) {
      // The part starts at a record start: its records are the ones the first reading found.
      const qint64 end = ScanCommaRecords(Text.Source(), part.From, part.To, Text.BlockBytes(), Text.LineLimit(),
                                          [&](qint64, const char* B, const char* E, bool) {
                                            line(B, E);
                                            return true;
                                          });
      if (end != part.To) throw EReadFailed::Changed();
    } else {
      std::vector<char> buffer;
      ScanSourceLines(Text.Source(), part.From, part.To, Text.BlockBytes(), buffer, line);
    }
    // Other lines than the first reading found: the file was written to in between.
    if (k - part.Line != part.Lines) throw EReadFailed::Changed();
  };
  if (!Comma) return LoadTabParts<char>(Sheet, FirstLine, Rect, Width, Text.PartCount(), sideBySide, readPart);
  // The first line is stored from its text, which is read already: a huge one is not read again.
  const TPasteResult res = StoreCommaLine(Sheet, FirstLine, Rect.Top, Rect.Left);
  return res | LoadParts<char>(Sheet, Rect, Width, Text.PartCount(), sideBySide, TCommaFields(), readPart);
}

// The memory a sheet of Cols variables and Cases cases takes as it is made: every data cell is
// one TSheetCell; a row also has its header, its place and its height. The first line's fields
// become texts of their own beside the line (FirstLineBytes), and TextBytes the cells' texts.
qint64 SheetBytes(qint64 Cols, qint64 Cases, qint64 FirstLineBytes, qint64 TextBytes) {
  constexpr qint64 kRowBytes = 64;
  return Cols * (Cases + 1) * qint64(sizeof(TSheetCell)) + (Cases + 1) * kRowBytes + (Cols > 1 ? FirstLineBytes : 0) +
         TextBytes;
}

using TLayoutFill = std::function<TPasteResult(TSheetModel& Fresh, TFileFormat Format, const TGridRect& Rect,
                                               int Width)>;

// The frame of both loads: the layout told from FirstLine, the checks (the memory NeedBytes says a
// sheet of Cols variables and Cases cases takes, against what the system can give), a new
// sheet of LineCount lines beside Sheet, Fill(it, Format, the cells from the first line's place,
// the field count each line should have), Prepare, and only then the new sheet taken. Whatever
// fails on the way leaves Sheet as it was.
TPasteResult LoadSheet(TSheetModel& Sheet, const QString& FirstLine, qint64 LineCount, bool HasHeader,
                       const std::function<qint64(qint64 Cols, qint64 Cases, bool Comma)>& NeedBytes,
                       const TNewSheetPrepare& Prepare, const TLayoutFill& Fill) {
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
                             .arg(MaxSheetCols));
  if (cases > MaxSheetRows)
    throw ESheetTooLarge(
        QStringLiteral("It has %1 lines; a sheet holds at most %2 cases.").arg(cases).arg(MaxSheetRows));
  // The texts of the cells come on top: the old sheet stays whole until the new one is filled.
  const qint64 need = NeedBytes(n, cases, IsCommaLayout(fmt));
  const qint64 room = AvailableMemoryBytes();
  if (need > room)
    throw ESheetTooLarge(QStringLiteral("A sheet of %1 cases and %2 variables needs about %3 of memory, and %4 "
                                        "are free.")
                             .arg(cases)
                             .arg(n)
                             .arg(MegabytesText(need), MegabytesText(room)));
  TPasteResult res = 0;
  Sheet.ReplaceSheet([&](TSheetModel& Fresh) {
    try {
      Fresh.NewSheet(static_cast<int>(n), static_cast<int>(cases));
      res = Fill(Fresh, fmt,
                 TGridRect{tagged ? 0 : 1, HasHeader ? 0 : 1, Fresh.ColCount() - 1, Fresh.RowCount() - 1},
                 static_cast<int>(n) + (tagged ? 1 : 0));
      if (Prepare) Prepare(Fresh);
    } catch (const ESheetTooLarge&) {
      throw;
    } catch (const std::bad_alloc&) {
      throw ESheetTooLarge(QStringLiteral("Memory ran out while its %1 cases were read.").arg(cases));
    } catch (const ESheetReadFailed&) {
      throw;
    } catch (const EReadFailed& e) {
      throw ESheetReadFailed(e.Reason());
    }
  });
  return res;
}

// What the cells' texts of a file take in memory while it is read in, judged from lines spread
// over it: the share of the fields that stay texts and the characters they hold, put to the whole
// file. A text's characters wait as bytes until the threads store them in the pool (a byte a
// character), and the two meet only while the waiting blocks go back: measured, a character
// takes 1.2 to 1.35 bytes at the peak, a text some 34 besides (its waiting record, its pool entry,
// the blocks' rounding). Counted as 1.5 and 48, the open's estimate stays above its peak by a
// little and at most half again (DataFileOpen.EstimateCoversThePeakOnEveryLineEnd).
qint64 SampledTextBytes(const TSheetBytes& Text, qint64 Cells, bool Comma) {
  constexpr qint64 kSampleBytes = 16 * 1024;
  constexpr qint64 kTextBytes = 48;
  constexpr double kCharBytes = 1.5;
  const TByteSource& source = Text.Source();
  const qint64 size = source.Size();
  if (size <= 0 || Cells <= 0) return 0;
  const char separator = Comma ? ',' : '\t';
  const int separatorByte = PlainNumberSeparatorByte();
  // A small file is read whole, a larger one in 16 samples spread over it.
  const int samples = size <= 16 * kSampleBytes ? 1 : 16;
  qint64 seen = 0, texts = 0, chars = 0;
  std::vector<char> buf;
  for (int k = 0; k < samples; ++k) {
    const qint64 from = size / samples * k;
    buf.resize(size_t(std::min(samples == 1 ? size : kSampleBytes, size - from)));
    const qint64 got = source.ReadAt(from, buf.data(), qint64(buf.size()));
    if (got <= 0) continue;
    const char* const end = buf.data() + got;
    // The first line of a sample is a line's rest (or the names), the last one may be cut:
    // neither counts. Any line end ends a line.
    const char* p = FindLineBreak(buf.data(), end);
    if (p == end || CRWaitsForLF(p, end)) continue;
    for (p = SkipLineBreak(p, end); p < end;) {
      const char* const eol = FindLineBreak(p, end);
      if (eol == end || CRWaitsForLF(eol, end)) break;
      const char* const next = SkipLineBreak(eol, end);
      seen += next - p;
      if (eol > p && *p != ';') {
        for (const char* f = p; f <= eol;) {
          const char* e = static_cast<const char*>(std::memchr(f, separator, size_t(eol - f)));
          if (!e) e = eol;
          double v = 0;
          if (e > f && !ParsePlainNumberBytes(f, e - f, separatorByte, v) &&
              ParseCellText(DecodeWin1252(f, e - f), v) == ckText) {
            ++texts;
            chars += e - f;
          }
          f = e + 1;
        }
      }
      p = next;
    }
  }
  if (seen == 0) return 0;
  const double scale = double(size) / double(seen);
  const double textCells = std::min(double(Cells), double(texts) * scale);
  return qint64(textCells * kTextBytes + kCharBytes * double(chars) * scale);
}

}  // namespace

TPasteResult LoadFromStrings(TSheetModel& Sheet, const QStringList& List, bool HasHeader,
                             const TNewSheetPrepare& Prepare) {
  const QString first = List.isEmpty() ? QString() : List[0];
  // The list's texts are in memory already, and the cells share them.
  const auto need = [&](qint64 Cols, qint64 Cases, bool) { return SheetBytes(Cols, Cases, 2 * first.size(), 0); };
  return LoadSheet(Sheet, first, List.size(), HasHeader, need, Prepare,
                   [&](TSheetModel& Fresh, TFileFormat Format, const TGridRect& Rect, int Width) {
    if (!IsCommaLayout(Format)) return LoadTabLines(Fresh, List, Rect, Width);
    return LoadCommaLines(Fresh, first, Rect, [&](auto&& Store) {
      for (qsizetype k = 1; k < List.size(); ++k) Store(QStringView(List[k]));
    });
  });
}

qint64 SheetNeedBytes(const TSheetBytes& Text, const QString& FirstLine, qint64 Cols, qint64 Cases, bool Comma) {
  return SheetBytes(Cols, Cases, 2 * FirstLine.size(), SampledTextBytes(Text, Cols * Cases, Comma));
}

TPasteResult LoadFromBytes(TSheetModel& Sheet, const TSheetBytes& Text, bool HasHeader,
                           const TNewSheetPrepare& Prepare) {
  // The first line becomes a text of its own, two bytes a character, before anything else: a file
  // of one huge line is refused before it is decoded, with the reason.
  const qint64 need = 2 * Text.FirstLineBytes() + TSheetBytes::DefaultBlockBytes;
  const qint64 room = AvailableMemoryBytes();
  if (need > room)
    throw ESheetTooLarge(QStringLiteral("Not enough memory to read the file: its text needs about %1, and %2 are "
                                        "free.")
                             .arg(MegabytesText(need), MegabytesText(room)));
  const QString first = Text.FirstLine();
  return LoadSheet(
      Sheet, first, Text.LineCount(), HasHeader,
      [&](qint64 Cols, qint64 Cases, bool Comma) { return SheetNeedBytes(Text, first, Cols, Cases, Comma); }, Prepare,
      [&](TSheetModel& Fresh, TFileFormat Format, const TGridRect& Rect, int Width) {
    return LoadBytes(Fresh, Text, first, Rect, Width, IsCommaLayout(Format));
      });
}

// ---- the header lines ----

namespace {

const QString kFormatTags[] = {QStringLiteral(";@w"), QStringLiteral(";@t"), QStringLiteral(";@d"),
                               QStringLiteral(";@P"), QStringLiteral(";@D"), QStringLiteral(";@F"),
                               QStringLiteral(";@h")};

}  // namespace

QStringList EmptyHeaderSlots() { return QStringList(HeaderSlotCount, QString()); }

void SplitTabbedLine(QString& Text, QStringList& Items) {
  Text.replace(QLatin1Char('\t'), QLatin1Char('\r'));
  Items = SplitLines(Text);
}

void TakeHeaderLines(QStringList& Lines, QStringList& HeaderSlots) {
  while (HeaderSlots.size() < HeaderSlotCount) HeaderSlots << QString();
  // The topmost line of a kind wins: a slot is filled by the first line of its kind only. The
  // grid lines move up over the lines taken out, so the list is walked once and nothing is copied.
  bool filled[HeaderSlotCount] = {};
  qsizetype kept = 0;
  for (qsizetype i = 0; i < Lines.size(); ++i) {
    const QString& s = Lines.at(i);
    if (s.isEmpty()) continue;
    if (s.front() != QLatin1Char(';')) {
      if (kept != i) Lines[kept] = std::move(Lines[i]);
      ++kept;
      continue;
    }
    const int slot = HeaderLineSlot(QStringView(s).utf16(), s.size());
    const qsizetype from = slot == 0 ? 2 : 4;
    if (slot >= 0 && !filled[slot]) {
      HeaderSlots[slot] = s.mid(from);
      filled[slot] = true;
    }
  }
  Lines.resize(kept);
}

THeaderFormats DecodeHeaderSlots(const QStringList& HeaderSlots, int VarCount, const TVarFileFormat& Defaults) {
  THeaderFormats out;
  if (VarCount < 1) return out;
  out.Vars.assign(size_t(VarCount), Defaults);

  // The items of slot k when it has exactly one per variable; an empty list otherwise.
  auto items = [&](int k) {
    QString text = HeaderSlots.value(k);
    // An empty last value (the line ends in TAB) is still a value: the writer puts one item per
    // variable, and a line cut short by one would lose every format of the line.
    const bool emptyLast = text.endsWith(QLatin1Char('\t'));
    QStringList list;
    SplitTabbedLine(text, list);
    if (emptyLast) list << QString();
    if (list.size() != VarCount) list.clear();
    return list;
  };
  // Only the low byte of a number-format or alignment value counts.
  auto lowByte = [](const QStringList& list, int i, int& v) {
    if (i >= list.size() || !TryStrToInt(list[i], v)) return false;
    v &= 0xFF;
    return true;
  };

  const QStringList widths = items(1);
  const QStringList times = items(2);
  const QStringList dates = items(3);
  const QStringList precisions = items(4);
  const QStringList digits = items(5);
  const QStringList formats = items(6);
  const QStringList aligns = items(7);
  out.Widths = !widths.isEmpty();
  out.TimeFormats = !times.isEmpty();
  out.DateTimeFormats = !dates.isEmpty();
  out.HAlignments = !aligns.isEmpty();

  for (int i = 0; i < VarCount; ++i) {
    TVarFileFormat& f = out.Vars[size_t(i)];
    int v = 0;
    if (out.Widths && TryStrToInt(widths[i], v) && v >= 0) f.Width = std::min(v, MaxFileColWidth);
    if (out.TimeFormats) f.TimeFormat = times[i];
    if (out.DateTimeFormats) f.DateTimeFormat = dates[i];
    // A value outside its range is clamped (precision, digits) or gives the default (format).
    TNumFormat nf = f.NumFormat;
    if (lowByte(precisions, i, v)) nf.Precision = TPrecision(v);
    if (lowByte(digits, i, v)) nf.Digits = TDigits(v);
    if (lowByte(formats, i, v) && v <= ffNumber) nf.Format = TFloatFormat(v);
    f.NumFormat = ClampNumFormat(nf);
    if (lowByte(aligns, i, v) && v <= caCenter) f.HAlignment = TCCHAlignment(v);
  }
  return out;
}

QString DataFileSummary(const QString& FileNameOnly, const QString& Version, const QString& SavedOn, int Cases,
                        int Variables) {
  return QStringLiteral("; ") + FileNameOnly + QStringLiteral(" (Dezavu ") + Version +
         QStringLiteral("). Last saved on ") + SavedOn + QStringLiteral(". Cases: ") + QString::number(Cases) +
         QStringLiteral(" Variables: ") + QString::number(Variables);
}

QStringList NativeHeaderLines(const QString& Summary, const QString& Description,
                              const std::vector<TVarFileFormat>& Vars) {
  QStringList format(std::begin(kFormatTags), std::end(kFormatTags));
  const QChar tab = QLatin1Char('\t');
  for (const TVarFileFormat& v : Vars) {
    format[0] += tab + QString::number(v.Width);
    format[1] += tab + v.TimeFormat;
    format[2] += tab + v.DateTimeFormat;
    format[3] += tab + QString::number(int(v.NumFormat.Precision));
    format[4] += tab + QString::number(int(v.NumFormat.Digits));
    format[5] += tab + QString::number(int(v.NumFormat.Format));
    format[6] += tab + QString::number(int(v.HAlignment));
  }
  format.prepend(QStringLiteral(";;") + Description);
  format.prepend(Summary);
  return format;
}

void ApplyHeaderSlots(TSheetModel& Sheet, const QStringList& HeaderSlots, THeaderApply What) {
  ISheetGrid& grid = Sheet.Grid();
  TVarFileFormat defaults;
  defaults.Width = grid.DefaultColWidth();
  defaults.NumFormat = TNumFormat{Sheet.DefNumberFormat(), Sheet.DefNumberPrecision(), Sheet.DefNumberDigits()};
  defaults.HAlignment = Sheet.DefHAlignment();
  const THeaderFormats h = DecodeHeaderSlots(HeaderSlots, Sheet.ColCount() - 1, defaults);
  for (int c = 1; c <= int(h.Vars.size()); ++c) {
    const TVarFileFormat& f = h.Vars[size_t(c - 1)];
    if (What != haLayout) {
      if (h.TimeFormats) Sheet.SetColTimeFormat(c, f.TimeFormat);
      if (h.DateTimeFormats) Sheet.SetColDateTimeFormat(c, f.DateTimeFormat);
      Sheet.SetColNumberFormat(c, f.NumFormat);
    }
    if (What == haCellFormats) continue;
    if (h.Widths) grid.SetColWidths(c, f.Width);
    if (h.HAlignments) Sheet.SetColHAlignment(c, f.HAlignment);
  }
}

std::vector<TVarFileFormat> SheetVarFormats(TSheetModel& Sheet) {
  const ISheetGrid& grid = Sheet.Grid();
  std::vector<TVarFileFormat> vars(size_t(std::max(0, Sheet.ColCount() - 1)));
  for (int c = 1; c < Sheet.ColCount(); ++c) {
    TVarFileFormat& v = vars[size_t(c - 1)];
    v.Width = grid.ColWidths(c);
    v.TimeFormat = Sheet.GetColTimeFormat(c);
    v.DateTimeFormat = Sheet.GetColDateTimeFormat(c);
    v.NumFormat = Sheet.GetColNumberFormat(c);
    v.HAlignment = Sheet.GetColHAlignment(c);
  }
  return vars;
}
