#pragma once
// Where a line of text ends, for every reader of bytes or text: CR LF, a lone CR and a lone LF
// each end one line. Two readings of the same text count the same lines only while both split by
// this one rule, so nothing else decides it.
#include <cstddef>
#include <cstring>

template <class Ch>
constexpr bool IsLineBreak(Ch C) {
  return C == Ch('\r') || C == Ch('\n');
}

// Just past the line break that starts at At (a CR or LF before To): a CR LF is one break.
template <class Ch>
const Ch* SkipLineBreak(const Ch* At, const Ch* To) {
  return At + (*At == Ch('\r') && At + 1 < To && At[1] == Ch('\n') ? 2 : 1);
}

// The first CR or LF in [From, To), or To.
template <class Ch>
const Ch* FindLineBreak(const Ch* From, const Ch* To) {
  while (From < To && !IsLineBreak(*From)) ++From;
  return From;
}

// The breaks of a byte text found by memchr: the next LF is looked for again only once it has been
// passed, so that a text of lone CRs is not searched to its end for every line.
class TByteLineBreaks {
 public:
  explicit TByteLineBreaks(const char* To) : FTo(To) {}
  const char* Next(const char* From) {
    if (!FLf || FLf < From) {
      FLf = static_cast<const char*>(std::memchr(From, '\n', size_t(FTo - From)));
      if (!FLf) FLf = FTo;
    }
    const char* cr = static_cast<const char*>(std::memchr(From, '\r', size_t(FLf - From)));
    return cr ? cr : FLf;
  }

 private:
  const char* FTo;
  const char* FLf = nullptr;
};

// Line(From, End) for every line of [From, To), empty ones included; a break at the very end adds
// no line.
template <class F>
void ScanLines(const char* From, const char* To, F&& Line) {
  TByteLineBreaks breaks(To);
  for (const char* p = From; p < To;) {
    const char* e = breaks.Next(p);
    Line(p, e);
    if (e == To) break;
    p = SkipLineBreak(e, To);
  }
}
template <class Ch, class F>
void ScanLines(const Ch* From, const Ch* To, F&& Line) {
  for (const Ch* p = From; p < To;) {
    const Ch* e = FindLineBreak(p, To);
    Line(p, e);
    if (e == To) break;
    p = SkipLineBreak(e, To);
  }
}

// The break at Break, a CR that ends the bytes at hand [.., To), may be the first half of a CR LF
// whose LF is still to come: a reader that takes its bytes a block at a time waits for the next
// block (or the end) before it ends the line there, or carries the CR over (TBlockBreakCarry).
template <class Ch>
constexpr bool CRWaitsForLF(const Ch* Break, const Ch* To) {
  return *Break == Ch('\r') && Break + 1 == To;
}

// The end of the last line of Bytes[0, Size) known to be whole while more bytes may follow: a CR
// that ends the bytes waits for them. 0 when none is.
inline size_t WholeLinesEnd(const char* Bytes, size_t Size) {
  for (size_t i = Size; i-- > 0;)
    if (Bytes[i] == '\n' || (Bytes[i] == '\r' && !CRWaitsForLF(Bytes + i, Bytes + Size))) return i + 1;
  return 0;
}

// For a reader that ends its lines as each block comes and keeps no bytes back: a CR that ended
// one block and an LF that starts the next are one break.
class TBlockBreakCarry {
 public:
  // A line ended at the break at Break in the block that ends at To.
  template <class Ch>
  void Ended(const Ch* Break, const Ch* To) {
    FCR = CRWaitsForLF(Break, To);
  }
  // Where the next block, [From, To), starts its own bytes: past an LF that ends the CR carried
  // over. Asked once per block, before the block's first byte is taken.
  template <class Ch>
  const Ch* Resume(const Ch* From, const Ch* To) {
    const bool cr = FCR;
    FCR = false;
    return cr && From < To && *From == Ch('\n') ? From + 1 : From;
  }

 private:
  bool FCR = false;
};
