#include "components/SheetWriter.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "components/SheetModel.h"
#include "platform/SideBySide.h"
#include "platform/SysUtils.h"
#include "platform/TextCodec.h"

namespace {

// A number with at most 15 digits in all is the double nearest to m / 10^k for an integer m below
// 10^15 (the division is exact in its rounding, 10^k exact for k up to 22), so it lies closer to
// that decimal than a 15-digit rounding can move it: the digits of m are its text, in fixed
// notation unless it is below 0.0001. Zero shows without a sign.
bool AppendShortDecimal(QString& Line, double Value, QChar Separator) {
  static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  if (Value == 0) {
    Line += QLatin1Char('0');
    return true;
  }
  const double a = std::fabs(Value);
  if (!(a < 1e15) || Separator.unicode() > 0xFF) return false;
  for (int k = 0; k < 16; ++k) {
    const double scaled = a * kPow10[k];
    const double m = std::nearbyint(scaled);
    if (m >= 1e15) return false;
    // Far from an integer: not this k (a cheap test before the exact one).
    if (m == 0 || std::fabs(scaled - m) > m * 1e-15 || m / kPow10[k] != a) continue;
    uint64_t n = uint64_t(m);
    int decimals = k;
    for (; decimals > 0 && n % 10 == 0; --decimals) n /= 10;
    char digits[20];
    int count = 0;
    for (; n; n /= 10) digits[count++] = char('0' + n % 10);  // lowest first
    if (count - decimals < -3) return false;
    // Made in bytes and appended at once; a separator beyond Latin-1 takes the long way.
    char text[40];
    int len = 0;
    if (Value < 0) text[len++] = '-';
    if (count <= decimals) {
      text[len++] = '0';
    } else {
      for (int i = count - 1; i >= decimals; --i) text[len++] = digits[i];
    }
    if (decimals > 0) {
      text[len++] = char(Separator.unicode());
      for (int i = decimals - 1; i >= 0; --i) text[len++] = i < count ? digits[i] : '0';
    }
    Line.append(QLatin1String(text, len));
    return true;
  }
  return false;
}

// The readers take every line that starts with ";" out of the grid text (a header line or a
// comment): the one rule the writer keeps its lines from.
bool StartsLikeHeaderLine(const QString& Text) { return Text.startsWith(QLatin1Char(';')); }

void PutLine(QByteArray& Out, const QString& Line) {
  AppendWin1252(Out, Line);
  Out.append("\r\n", 2);
}

// How the sheet's lines are laid out in this save.
struct TLinePlan {
  bool Comma = false;
  bool Tagged = false;
  // An untagged tab file that would not read back as written gets an empty tag field before each
  // line (and the corner mark on the names line): the tagged layout reads back to the same cases.
  bool EmptyTagField = false;
  int FirstCol = 1;
  int ColCount = 0;
};

// Whether an untagged tab file would read back wrong: its names line would not read as untagged
// tab text by the layout rule (a one-column file whose name holds a comma or a quote, say), or
// leaves a quoted field open that the lines below might close, which would make its first record
// longer than the line; a one-column file loses its empty cases (empty lines are dropped on
// reading); a line starting with ";" reads as a header line. Only text cells can be empty or start
// with ";": a value's text never does.
bool TabTextNeedsTagField(TSheetModel& Sheet) {
  const TSheetCells& cells = Sheet.SheetCells();
  const bool single = Sheet.ColCount() == 2;
  QString names;
  for (int c = 1; c < Sheet.ColCount(); ++c) {
    if (c > 1) names += QLatin1Char('\t');
    names += Sheet.GetColName(c);
  }
  if (StartsLikeHeaderLine(names) || DetectFileFormat(names) != ffTSVTextOnly || CommaQuoteOpenAtEnd(names))
    return true;
  for (int r = 1; r < Sheet.RowCount(); ++r) {
    if (cells.Kind(1, r) != ckText) continue;
    const QString t = cells.Text(1, r);
    if ((single && t.isEmpty()) || StartsLikeHeaderLine(t)) return true;
  }
  return false;
}

// The names line. Missing names are made here (GetColName keeps them), before any thread reads
// the sheet.
QString NamesLine(TSheetModel& Sheet, const TLinePlan& Plan) {
  const TSheetCells& cells = Sheet.SheetCells();
  QString line;
  if (Plan.Comma) {
    for (int c = Plan.FirstCol; c < Plan.ColCount; ++c) {
      QString field = c == 0 ? cells.Text(0, 0) : Sheet.GetColName(c);
      if (c > 0 && Plan.Tagged && Sheet.IsColTagged(c)) field.prepend(QChar(TagMarker));
      const bool last = c == Plan.ColCount - 1;
      AppendCommaField(line, field, c == Plan.FirstCol, last, last);
    }
    return line;
  }
  if (Plan.Tagged) line += cells.Text(0, 0);
  if (Plan.EmptyTagField) line += QChar(TagMarker);
  for (int c = 1; c < Plan.ColCount; ++c) {
    if (c > 1 || Plan.Tagged || Plan.EmptyTagField) line += QLatin1Char('\t');
    if (Plan.Tagged && Sheet.IsColTagged(c)) line += QChar(TagMarker);
    line += Sheet.GetColName(c);
  }
  return line;
}

// Line(Text) for each line of cases From to To. Reads the cells only: pieces are made side by
// side.
template <class F>
void EachCaseLine(const TSheetCells& Cells, const TLinePlan& Plan, int From, int To, F&& Line) {
  TFormatSettings settings = FormatSettings();
  settings.DecimalSeparator = FileDecimalSeparator();
  auto value = [&](QString& Text, int c, int r) {
    if (Cells.Kind(c, r) == ckNumber)
      AppendNumberText(Text, Cells.Value(c, r), settings);
    else
      Cells.AppendValueText(Text, c, r);
  };
  QString line;
  for (int r = From; r <= To; ++r) {
    line.truncate(0);
    if (Plan.Comma) {
      for (int c = Plan.FirstCol; c < Plan.ColCount; ++c) {
        if (c != Plan.FirstCol) line += QLatin1Char(',');
        const qsizetype from = line.size();
        if (c == 0)
          line += Cells.Text(0, r);
        else
          value(line, c, r);
        QuoteCommaTail(line, from, c == Plan.FirstCol, c == Plan.ColCount - 1);
      }
    } else {
      if (Plan.Tagged) {
        // Tab text has no quotes: a case header that would make the line a header line loses
        // what stands before its first TAB (the tag field only says whether the case is tagged).
        const QString head = Cells.Text(0, r);
        if (!StartsLikeHeaderLine(head))
          line += head;
        else if (const qsizetype tab = head.indexOf(QLatin1Char('\t')); tab >= 0)
          line += QStringView(head).mid(tab);
      }
      for (int c = 1; c < Plan.ColCount; ++c) {
        if (c > 1 || Plan.Tagged || Plan.EmptyTagField) line += QLatin1Char('\t');
        value(line, c, r);
      }
    }
    Line(std::as_const(line));
  }
}

// The plan of Sheet's lines in Layout; false when the layout gives no line at all (an untagged
// tab file without a variable).
bool PlanLines(TSheetModel& Sheet, TFileFormat Layout, TLinePlan& Plan) {
  Plan.Comma = Layout == ffCSVTextOnly || Layout == ffCSVTextTag;
  Plan.Tagged = Layout == ffTSVTextTag || Layout == ffCSVTextTag;
  Plan.FirstCol = Plan.Tagged ? 0 : 1;
  Plan.ColCount = Sheet.ColCount();
  if (Layout == ffTSVTextOnly && Plan.ColCount < 2) return false;
  if (Layout == ffTSVTextOnly) Plan.EmptyTagField = TabTextNeedsTagField(Sheet);
  return true;
}

// The cases a piece holds: some thousand cells' worth.
int CasesPerPiece(const TLinePlan& Plan) {
  const qint64 width = std::max(Plan.ColCount - Plan.FirstCol, 1);
  return static_cast<int>(std::clamp<qint64>(SheetSplit().PieceCells / width, 1, INT_MAX));
}

}  // namespace

void AppendNumberText(QString& Line, double Value, const TFormatSettings& Settings) {
  if (!AppendShortDecimal(Line, Value, Settings.DecimalSeparator)) AppendFloatToStrF(Line, Value, ffGeneral, 15, 0, Settings);
}

bool WriteSheetText(TSheetModel& Sheet, TFileFormat Layout, TWriteSink& Sink) {
  TLinePlan plan;
  if (!PlanLines(Sheet, Layout, plan)) return true;
  QByteArray names;
  PutLine(names, NamesLine(Sheet, plan));
  if (!Sink.Put(names.constData(), names.size())) return false;

  const int cases = Sheet.RowCount() - 1;
  if (cases <= 0) return true;
  const int rowsPer = CasesPerPiece(plan);
  const size_t pieces = size_t((qint64(cases) + rowsPer - 1) / rowsPer);
  const unsigned makers = pieces > 1 ? SheetThreadCount(qint64(plan.ColCount - plan.FirstCol) * cases) : 1u;
  const unsigned helpers = makers > 1 ? makers : 0u;
  const TSheetCells& cells = Sheet.SheetCells();
  return RunPartsInOrder<QByteArray>(
      pieces, helpers, helpers + 2,
      [&](size_t k, QByteArray& Out) {
        Out.resize(0);
        const int from = 1 + static_cast<int>(qint64(k) * rowsPer);
        EachCaseLine(cells, plan, from, int(std::min<qint64>(qint64(from) + rowsPer - 1, cases)),
                     [&](const QString& Line) { PutLine(Out, Line); });
      },
      [&](const QByteArray& Piece) { return Sink.Put(Piece.constData(), Piece.size()); });
}

bool SaveToPieces(TSheetModel& Sheet, const std::function<bool(QStringList& Lines)>& Put) {
  TLinePlan plan;
  if (!PlanLines(Sheet, Sheet.SaveFormat(), plan)) return true;
  QStringList piece{NamesLine(Sheet, plan)};
  const int cases = Sheet.RowCount() - 1;
  const int rowsPer = CasesPerPiece(plan);
  const TSheetCells& cells = Sheet.SheetCells();
  for (qint64 from = 1; from <= cases; from += rowsPer) {
    EachCaseLine(cells, plan, int(from), int(std::min<qint64>(from + rowsPer - 1, cases)),
                 [&](const QString& Line) { piece << Line; });
    if (!Put(piece)) return false;
    piece.clear();
  }
  return cases > 0 || Put(piece);
}

void SaveToStrings(TSheetModel& Sheet, QStringList& List) {
  List.reserve(List.size() + Sheet.RowCount());
  SaveToPieces(Sheet, [&](QStringList& Lines) {
    List << Lines;
    return true;
  });
  Sheet.SetSaved(true);
}
