#pragma once
// Comma text in one place: the fields of a line, the records that quoted fields carry over lines,
// and the writing of a field. The file reader, Paste as a New DataSheet and the save use these
// and no other rule.
//
// Reading a line: blanks and control characters (codes 1 to 32, not NUL) around a field are
// skipped; a field that begins with a double quote runs to the next single double quote (a
// doubled one stands for one; without a closing one, to the end of the line), any other field to
// the next comma; one comma separates fields, and a trailing comma adds none.
//
// Records: a quote at a field's start holds the lines after it in its field only when the field
// is well formed, its closing quote followed (after blanks) by a comma, a line break or the end of
// the text; any other quote is read by the line rule, so a stray quote takes nothing from the
// lines below it. A line that starts with ";" is a record of its own.
//
// Writing: fields joined by commas; a field holding a character from 1 to 32, a double quote or a
// comma is enclosed in double quotes with the ones inside doubled.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/LineScan.h"

namespace comma_text {

inline unsigned CodeOf(char C) { return static_cast<unsigned char>(C); }
inline unsigned CodeOf(char16_t C) { return C; }
// The blanks skipped around a field; NUL is not one of them.
template <class Ch>
bool IsBlank(Ch C) {
  const unsigned u = CodeOf(C);
  return u >= 1 && u <= 32;
}
inline const char* Find(const char* From, const char* To, char C) {
  const void* at = std::memchr(From, C, size_t(To - From));
  return at ? static_cast<const char*>(at) : To;
}
inline const char16_t* Find(const char16_t* From, const char16_t* To, char16_t C) { return std::find(From, To, C); }
// The first CR or LF in [From, To), or To.
inline const char* FindBreak(const char* From, const char* To) {
  const char* lf = Find(From, To, '\n');
  return Find(From, lf, '\r');
}
inline const char16_t* FindBreak(const char16_t* From, const char16_t* To) { return FindLineBreak(From, To); }

}  // namespace comma_text

// The quote state of comma text, the one machine the field scanner, the records and the close
// check share. Step moves it on from p in [p, e) (p < e) and returns where it stopped: a field's
// start skips blanks, then opens a quoted field at a double quote, reads an empty field at a comma
// or starts an unquoted one; an unquoted field runs to the next comma; a quoted one to the next
// double quote, which a second one right after it makes a doubled quote inside the field; after
// the closing quote come blanks and at most one comma before the next field.
class TCommaQuotes {
 public:
  enum TState { qsFieldStart, qsInField, qsInQuote, qsQuoteSeen, qsAfterQuote };
  explicit TCommaQuotes(TState State = qsFieldStart) : FState(State) {}

  template <class Ch>
  const Ch* Step(const Ch* p, const Ch* e) {
    switch (FState) {
      case qsFieldStart:
        while (p < e && comma_text::IsBlank(*p)) ++p;
        if (p == e) return p;
        if (*p == Ch('"')) {
          FState = qsInQuote;
          return p + 1;
        }
        if (*p == Ch(',')) return p + 1;  // an empty field
        FState = qsInField;
        return p;
      case qsInField:
        p = comma_text::Find(p, e, Ch(','));
        if (p == e) return p;
        FState = qsFieldStart;
        return p + 1;
      case qsInQuote:
        p = comma_text::Find(p, e, Ch('"'));
        if (p == e) return p;
        FState = qsQuoteSeen;
        return p + 1;
      case qsQuoteSeen:
        if (*p == Ch('"')) {  // a doubled quote stands for one
          FState = qsInQuote;
          return p + 1;
        }
        FState = qsAfterQuote;  // the quote before p closed the field
        return p;
      case qsAfterQuote:
        if (comma_text::IsBlank(*p)) return p + 1;
        FState = qsFieldStart;
        return *p == Ch(',') ? p + 1 : p;
    }
    return e;
  }
  template <class Ch>
  void Feed(const Ch* p, const Ch* e) {
    while (p < e) p = Step(p, e);
  }
  TState State() const { return FState; }
  // Whether a line break met now lies inside a quoted field.
  bool Open() const { return FState == qsInQuote; }

 private:
  TState FState;
};

// ---- fields of a line ----

// Walks the fields of one comma-text line (or record), handing each to Field(From, End, Doubled):
// a quoted field without its quotes, Doubled telling that the quotes inside it are still doubled.
template <class Ch, class F>
void ScanCommaFields(const Ch* p, const Ch* end, F&& Field) {
  TCommaQuotes quotes;
  const Ch* f = p;  // the start of the field being read
  bool doubled = false;
  // An unquoted field ends where it stops; blanks before there are not its own.
  auto unquoted = [&](const Ch* Stop) {
    while (Stop > f && comma_text::IsBlank(Stop[-1])) --Stop;
    Field(f, Stop, false);
  };
  while (p < end) {
    const TCommaQuotes::TState was = quotes.State();
    const Ch* const n = quotes.Step(p, end);
    switch (was) {
      case TCommaQuotes::qsFieldStart:
        if (quotes.State() != TCommaQuotes::qsFieldStart) {
          f = n;
          doubled = false;
        } else if (n > p && n[-1] == Ch(',')) {
          Field(n - 1, n - 1, false);
        }
        break;
      case TCommaQuotes::qsInField:
        if (quotes.State() != TCommaQuotes::qsInField) unquoted(n - 1);  // at its comma
        break;
      case TCommaQuotes::qsQuoteSeen:
        if (quotes.State() == TCommaQuotes::qsInQuote)
          doubled = true;
        else
          Field(f, p - 1, doubled);
        break;
      default: break;
    }
    p = n;
  }
  switch (quotes.State()) {
    case TCommaQuotes::qsInField: unquoted(end); break;
    case TCommaQuotes::qsInQuote: Field(f, end, doubled); break;
    case TCommaQuotes::qsQuoteSeen: Field(f, end - 1, doubled); break;
    default: break;
  }
}

// The fields of a line of text as Emit(field), a quoted field's doubled quotes made single.
template <class F>
void ScanCommaText(QStringView Line, F&& Emit) {
  const char16_t* b = Line.utf16();
  ScanCommaFields(b, b + Line.size(), [&](const char16_t* f, const char16_t* e, bool Doubled) {
    if (!Doubled) {
      Emit(QStringView(f, e - f));
      return;
    }
    QString single = QStringView(f, e - f).toString();
    single.replace(QLatin1String("\"\""), QLatin1String("\""));
    Emit(QStringView(single));
  });
}
qsizetype CountCommaFields(QStringView Line);

// ---- records ----

// Whether a line read as comma text ends inside a quoted field, which the lines below it might
// close (a tab names line that does is written with the tag field).
bool CommaQuoteOpenAtEnd(QStringView Line);

// Whether a quoted field open at a line break closes well formed: its first quote after there that
// is not doubled is followed, after blanks, by a comma, a line break or the end of the text. The
// text is handed over in pieces (Feed) until the answer is known, then End at the end of the text.
// The answer holds for every later line break before that quote (Covers), so a text is looked
// through once however many stray quotes it holds.
class TCommaClose {
 public:
  enum TVerdict { cvMore, cvCloses, cvStray };
  // A look from the line break at position At.
  void Start(qint64 At) {
    FFrom = FPos = At;
    FQuote = -1;
    FQuotes = TCommaQuotes(TCommaQuotes::qsInQuote);
  }
  // The next characters, from the position reached.
  template <class Ch>
  TVerdict Feed(const Ch* p, const Ch* e) {
    const Ch* const b = p;
    TVerdict v = cvMore;
    while (p < e) {
      // After the closing quote only blanks may come before a comma or a line break.
      if (FQuotes.State() == TCommaQuotes::qsAfterQuote) {
        if (*p == Ch(',') || IsLineBreak(*p)) {
          v = cvCloses;
          break;
        }
        if (!comma_text::IsBlank(*p)) {
          v = cvStray;
          break;
        }
      }
      const bool inQuote = FQuotes.Open();
      p = FQuotes.Step(p, e);
      if (inQuote && !FQuotes.Open()) FQuote = FPos + (p - 1 - b);
    }
    FPos += p - b;
    return Settle(v);
  }
  TVerdict End() { return Settle(FQuotes.Open() ? cvStray : cvCloses); }
  // Whether the answer known holds for a look from At, and which it is.
  bool Covers(qint64 At) const { return FVerdict != cvMore && At >= FFrom && At < FUntil; }
  bool Closes() const { return FVerdict == cvCloses; }
  // Where the answer was found (how far the text was looked through).
  qint64 Reached() const { return FPos; }

 private:
  TVerdict Settle(TVerdict V) {
    FVerdict = V;
    if (V != cvMore) FUntil = FQuote >= 0 ? FQuote : FPos;
    return V;
  }
  TCommaQuotes FQuotes{TCommaQuotes::qsInQuote};
  qint64 FFrom = 0, FPos = 0, FQuote = -1, FUntil = 0;
  TVerdict FVerdict = cvMore;
};

// The end of the comma record that starts at Begin in [Begin, End): where its last line ends (a
// line break, or End). Closes(At) tells whether the quoted field open at the line break At closes
// well formed (TCommaClose). Null when more text may follow (not Final) and the record could go on
// past End; Spans tells that the record holds line breaks.
template <class Ch, class C>
const Ch* CommaRecordEnd(const Ch* Begin, const Ch* End, bool Final, C&& Closes, bool& Spans) {
  Spans = false;
  TCommaQuotes quotes;
  const bool own = Begin < End && *Begin == Ch(';');
  for (const Ch* p = Begin;;) {
    const Ch* e = comma_text::FindBreak(p, End);
    if (e == End) return Final ? End : nullptr;
    if (own) return e;
    if (quotes.Open() || comma_text::Find(p, e, Ch('"')) < e) quotes.Feed(p, e);
    if (!quotes.Open() || !Closes(e)) return e;
    if (!Final && e + 1 == End) return nullptr;  // a CR LF may be cut here
    Spans = true;
    p = SkipLineBreak(e, End);
  }
}

// Sheet text as its lines; comma text whose quoted fields hold line breaks as its records instead,
// the breaks kept inside them. Tab text, told from its first grid line, splits at every break.
QStringList SplitSheetText(const QString& Text);

// The one layout rule of sheet text, told from its first grid record [From, To) (a line, or the
// lines a well-formed quoted field holds): comma text when no TAB stands outside its well-formed
// quoted fields and it holds a comma or a double quote; tab text otherwise. A TAB inside a quoted
// field that closes well formed (its closing quote followed, after blanks, by a comma or the end)
// is the field's: that is how Python's csv module and every spreadsheet write it.
template <class Ch>
bool IsCommaLayoutLine(const Ch* From, const Ch* To) {
  using comma_text::Find;
  if (Find(From, To, Ch(',')) == To && Find(From, To, Ch('"')) == To) return false;
  qsizetype tabs = std::count(From, To, Ch('\t'));
  if (tabs == 0) return true;
  ScanCommaFields(From, To, [&](const Ch* F, const Ch* E, bool) {
    // A quoted field ends at its closing quote; an unquoted one never ends at a quote.
    if (E == To || *E != Ch('"')) return;
    const Ch* after = E + 1;
    while (after < To && comma_text::IsBlank(*after)) ++after;
    if (after == To || *after == Ch(',')) tabs -= std::count(F, E, Ch('\t'));
  });
  return tabs == 0;
}

// ---- writing ----

// Whether a field at that place of a line is written in quotes: one holding a character from 1 to
// 32, a double quote or a comma; an empty last field, as a trailing comma adds no field on
// reading; a first field that starts with ";", which would make the line the reader's own; and a
// line's one field when Alone says it must read as comma text (the one name of a one-column file).
bool CommaFieldNeedsQuotes(QStringView Field, bool First, bool Last, bool Alone = false);
// Field appended to Line as the comma-text field at that place (after a comma unless First).
void AppendCommaField(QString& Line, QStringView Field, bool First, bool Last, bool Alone = false);
// The same for a field already appended to Line from From on, after its comma: enclosed in quotes
// in place where it needs them.
void QuoteCommaTail(QString& Line, qsizetype From, bool First, bool Last);
