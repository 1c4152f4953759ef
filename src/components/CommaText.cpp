/*
 * Reads and writes comma-separated text. Splitting sheet text keeps quoted fields that span line
 * breaks in one record, but falls back to plain line splitting unless the text holds a quote, its
 * first grid line has comma layout, and some record actually joined lines. On writing,
 * CommaFieldNeedsQuotes decides on quoting, and AppendCommaField and QuoteCommaTail quote through
 * AppendQuoted.
 */
#include "components/CommaText.h"

#include "platform/TextCodec.h"

qsizetype CountCommaFields(QStringView Line) {
  qsizetype k = 0;
  const char16_t* b = Line.utf16();
  ScanCommaFields(b, b + Line.size(), [&](const char16_t*, const char16_t*, bool) { ++k; });
  return k;
}

bool CommaQuoteOpenAtEnd(QStringView Line) {
  TCommaQuotes quotes;
  quotes.Feed(Line.utf16(), Line.utf16() + Line.size());
  return quotes.Open();
}

QStringList SplitSheetText(const QString& Text) {
  // Without a quote, no field can span lines.
  if (!Text.contains(QLatin1Char('"'))) return SplitLines(Text);
  const char16_t* const b = QStringView(Text).utf16();
  const char16_t* const end = b + Text.size();
  TCommaClose close;
  // Reuses the running close scan while it covers this offset; otherwise starts a new one there.
  auto closes = [&](const char16_t* At) {
    if (!close.Covers(At - b)) {
      close.Start(At - b);
      if (close.Feed(At, end) == TCommaClose::cvMore) close.End();
    }
    return close.Closes();
  };
  QStringList records;
  bool spans = false, layoutSeen = false;
  for (const char16_t* p = b; p < end;) {
    bool joined = false;
    const char16_t* e = CommaRecordEnd(p, end, true, closes, joined);
    // Only comma text, told from its first grid line, has quoted fields.
    if (!layoutSeen && e > p && *p != u';') {
      layoutSeen = true;
      if (!IsCommaLayoutLine(p, e)) return SplitLines(Text);
    }
    spans = spans || joined;
    records << Text.mid(p - b, e - p);
    if (e == end) break;
    p = SkipLineBreak(e, end);
  }
  // If no record joined lines, the records equal the plain lines.
  return spans ? records : SplitLines(Text);
}

namespace {

bool HoldsCommaSpecial(QStringView Field) {
  for (const QChar c : Field) {
    const char16_t u = c.unicode();
    if ((u >= 1 && u <= 32) || u == u'"' || u == u',') return true;
  }
  return false;
}

void AppendQuoted(QString& Line, QStringView Field) {
  Line += QLatin1Char('"');
  for (const QChar c : Field) {
    // Inner quotes are doubled, so a"b is written as "a""b".
    if (c == QLatin1Char('"')) Line += QLatin1Char('"');
    Line += c;
  }
  Line += QLatin1Char('"');
}

}  // namespace

bool CommaFieldNeedsQuotes(QStringView Field, bool First, bool Last, bool Alone) {
  // An empty field is quoted only when it is the last.
  if (Field.isEmpty()) return Last;
  return HoldsCommaSpecial(Field) || (First && (Field.front() == QLatin1Char(';') || Alone));
}

void AppendCommaField(QString& Line, QStringView Field, bool First, bool Last, bool Alone) {
  if (!First) Line += QLatin1Char(',');
  if (CommaFieldNeedsQuotes(Field, First, Last, Alone))
    AppendQuoted(Line, Field);
  else
    Line += Field;
}

void QuoteCommaTail(QString& Line, qsizetype From, bool First, bool Last) {
  if (!CommaFieldNeedsQuotes(QStringView(Line).mid(From), First, Last)) return;
  // The tail is copied before truncating, because a view of it would point into removed text.
  const QString field = Line.mid(From);
  Line.truncate(From);
  AppendQuoted(Line, field);
}
