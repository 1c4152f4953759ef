/*
 * Converts between a QTextDocument and RTF. WriteRtf walks the blocks and their fragments, writing
 * paragraph controls for each block and only those character controls that differ from the run
 * before. The fonts and colours it meets go into tables that are put ahead of the body once it is
 * finished. ReadRtf hands the bytes to TRtfReader, a one-pass reader with a stack of Group states
 * copied at each opening brace. The reader sends characters by the current destination and gathers
 * runs of equal character properties before inserting them through one QTextCursor.
 */
#include "platform/Rtf.h"

#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/TextCodec.h"

namespace {

constexpr int kMaxTwips = 0xFFFFFF;     // the widest length either side keeps (about 11650 inches)
constexpr int kMaxTableEntries = 65536;  // fonts and colours
// Longest font name kept, in characters; the rest of a longer name is dropped.
constexpr int kMaxFontName = 256;

// Narrows a 64-bit value to int within the given bounds.
int ClampInt(qint64 v, int lo, int hi) { return static_cast<int>(std::clamp<qint64>(v, lo, hi)); }

// The character of one Windows-1252 byte.
char16_t CharOfByte(unsigned char b) {
  // Built once by decoding all 256 byte values, so each later lookup is a single index.
  static const QString table = [] {
    QByteArray all(256, 0);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<char>(i);
    return DecodeWin1252(all);
  }();
  return table.at(b).unicode();
}

// ---------------------------------------------------------------- writer

struct RunProps {
  // Index into the writer's font list, size in half points (24 is 12 pt) and 1-based index into
  // the colour list.
  int font = 0;
  int halfPoints = 24;
  int color = 0;
  bool bold = false, italic = false, underline = false, strike = false;
  bool operator==(const RunProps&) const = default;
};

// Object and frame marks of a rich text document: never written, so never read either, or a
// text would change between a write and the write after reading it back.
bool IsDroppedChar(char16_t c) { return c == 0xFFFC || c == 0xFDD0 || c == 0xFDD1 || c == 0x2029; }

void AppendEscaped(QByteArray& out, QStringView text, bool fontName) {
  for (const QChar qc : text) {
    const char16_t c = qc.unicode();
    // A font name ends at ";" and holds no control words: the reader would drop "\tab" there.
    if (fontName && (c == u';' || c == u'\t')) continue;
    switch (c) {
      case u'\\': out += "\\\\"; continue;
      case u'{': out += "\\{"; continue;
      case u'}': out += "\\}"; continue;
      case u'\t': out += "\\tab "; continue;
      case 0x2028: out += "\\line "; continue;
      default: break;
    }
    if (IsDroppedChar(c)) continue;
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
      continue;
    }
    const QString one(qc);
    if (IsWin1252(one)) {
      const auto b = static_cast<unsigned char>(EncodeWin1252(one).at(0));
      // A character that encodes to a zero byte is not written, matching the reader, which drops
      // \'00.
      if (b == 0) continue;
      static const char hex[] = "0123456789abcdef";
      out += "\\'";
      out += hex[b >> 4];
      out += hex[b & 15];
    } else {
      out += "\\u";
      out += QByteArray::number(static_cast<int>(static_cast<int16_t>(c)));
      // The fallback as a hex escape: a literal one after the space reads as part of the word.
      out += "\\'3f";
    }
  }
}

// Pixels to twips at the given dpi, so 96 px at 96 dpi is 1440 twips. The result is kept within
// ±kMaxTwips.
int Twips(qreal px, qreal dpi) { return ClampInt(qRound64(px * 1440.0 / dpi), -kMaxTwips, kMaxTwips); }

// ---------------------------------------------------------------- reader

struct RtfTab {
  int twips;
  QTextOption::TabType kind;
};

struct ParaProps {
  // First-line, left and right indents in twips.
  int fi = 0, li = 0, ri = 0;
  int align = 0;  // left, centre, right, justified
  std::shared_ptr<const std::vector<RtfTab>> tabs;  // shared: groups copy this state often
  // Type for the next \tx or \tb; AddTab resets it to left once a tab uses it.
  QTextOption::TabType nextTabKind = QTextOption::LeftTab;
};

struct CharProps {
  int font = -1;  // -1: the default font (\deff)
  int halfPoints = 24;
  int color = 0;  // 0: automatic
  bool bold = false, italic = false, underline = false, strike = false;
  bool operator==(const CharProps&) const = default;
};

enum Dest { dText, dSkip, dFontTable, dColorTable };

struct Group {
  CharProps ch;
  ParaProps pa;
  Dest dest = dText;
  int uc = 1;
};

// Destinations whose content is dropped whole. A linear scan over the names, run for every control
// word that reaches it.
bool IsSkippedDestination(const QByteArray& w) {
  static const char* const names[] = {
      "info", "stylesheet", "header", "footer", "headerl", "headerr", "headerf", "footerl",
      "footerr", "footerf", "pict", "object", "fldinst", "footnote", "listtable",
      "listoverridetable", "revtbl", "rsidtbl", "xmlnstbl", "filetbl", "themedata",
      "colorschememapping", "datastore", "latentstyles", "generator", "pgdsctbl", "nonshppict",
      "shppict", "private", "userprops", "docvar", "template", "annotation", "atnid",
      "atnauthor", "comment", "author", "operator", "title", "subject", "keywords", "doccomm",
      "bkmkstart", "bkmkend", "txe", "xe", "tc", "shp", "shpinst", "sp", "fldtype", "objdata",
      "result", "mmathPr", "listpicture", "blipuid", "passwordhash", "company", "manager",
      "category", "hlinkbase", "buptim", "creatim", "revtim", "printim", "falt", "panose", "fname"};
  for (const char* n : names)
    if (w == n) return true;
  return false;
}

class TRtfReader {
 public:
  // The stack starts with one group, the state outside all braces. The first "{" pushes the
  // document's own group, and popping back to one group ends the read.
  TRtfReader(const QByteArray& bytes, QTextDocument& doc, qreal dpi)
      : m_p(bytes.constData()), m_end(bytes.constData() + bytes.size()), m_dpi(dpi), m_cur(&doc) {
    m_stack.reserve(64);
    m_stack.push_back(Group{});
  }

  void Run() {
    // One edit block wraps the whole import.
    m_cur.beginEditBlock();
    while (m_p < m_end && !m_done) Step();
    FlushText();
    // insertBlock formats only the paragraphs a \par ends, so the last paragraph takes its format
    // here. That is the state of the outermost group when it closed, or of the current group when
    // the input simply ran out.
    m_cur.setBlockFormat(BlockFormat(m_done ? m_finalPara : m_stack.back().pa));
    m_cur.endEditBlock();
  }

 private:
  Group& Top() { return m_stack.back(); }

  void Step() {
    const char c = *m_p++;
    // Past the depth limit no group is pushed. Braces are only counted until the extra groups have
    // closed, and any byte after a backslash is stepped over so an escaped brace does not count.
    if (m_overflow > 0) {
      // Too deep: only keep count of the braces until we are back within the limit.
      if (c == '{') ++m_overflow;
      else if (c == '}') --m_overflow;
      else if (c == '\\' && m_p < m_end) ++m_p;
      return;
    }
    switch (c) {
      case '{':
        if (static_cast<int>(m_stack.size()) > RtfMaxGroupDepth) {
          m_overflow = 1;
        } else {
          // The new group starts as a copy of its parent's state. A pending count of fallback
          // characters does not carry into the group.
          m_stack.push_back(m_stack.back());
          m_skipChars = 0;
        }
        break;
      case '}': EndGroup(); break;
      case '\\': Control(); break;
      // Raw line breaks are not text in RTF; only \par and the escaped forms end a paragraph.
      case '\r': case '\n': break;
      case '\t': Char(u'\t'); break;
      default: {
        const auto b = static_cast<unsigned char>(c);
        // Other control bytes are dropped; every byte from 0x20 up is read as Windows-1252.
        if (b < 0x20) break;
        Char(CharOfByte(b));
      }
    }
  }

  void EndGroup() {
    m_skipChars = 0;
    // A font entry whose group closes without a ";" still has its name committed.
    if (Top().dest == dFontTable) CommitFont();
    if (m_stack.size() <= 1) {  // a stray closing brace: nothing more belongs to the text
      m_finalPara = Top().pa;
      m_done = true;
      return;
    }
    // Copied before popping, so its paragraph state can become the final one.
    const Group closing = m_stack.back();
    m_stack.pop_back();
    if (m_stack.size() == 1) {  // the outermost group has ended
      m_finalPara = closing.pa;
      m_done = true;
    }
  }

  void Control() {
    if (m_p >= m_end) return;
    const char c = *m_p;
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
      ++m_p;
      Symbol(c);
      return;
    }
    QByteArray word;
    // Up to 32 letters are kept; longer words are still consumed to their end.
    while (m_p < m_end && ((*m_p >= 'a' && *m_p <= 'z') || (*m_p >= 'A' && *m_p <= 'Z'))) {
      if (word.size() < 32) word += *m_p;
      ++m_p;
    }
    bool hasParam = false;
    bool negative = false;
    qint64 value = 0;
    // A minus sign counts only when a digit follows it; otherwise it stays in the input as text.
    if (m_p + 1 < m_end && *m_p == '-' && m_p[1] >= '0' && m_p[1] <= '9') {
      negative = true;
      ++m_p;
    }
    while (m_p < m_end && *m_p >= '0' && *m_p <= '9') {
      hasParam = true;
      // Digits past about 1e11 are consumed but no longer added, and the value is then clamped to
      // int. For example, \fs99999999999999 reaches Word as 2147483647 and \fs then clamps it to
      // 3276.
      if (value < 100000000000LL) value = value * 10 + (*m_p - '0');
      ++m_p;
    }
    if (negative) value = -value;
    // A single space after a control word is its delimiter, not text.
    if (m_p < m_end && *m_p == ' ') ++m_p;
    Word(word, hasParam, ClampInt(value, -2147483647, 2147483647));
  }

  void Symbol(char c) {
    switch (c) {
      case '\'': {
        int v = 0, n = 0;
        while (n < 2 && m_p < m_end) {
          const char h = *m_p;
          int d;
          if (h >= '0' && h <= '9') d = h - '0';
          else if (h >= 'a' && h <= 'f') d = h - 'a' + 10;
          else if (h >= 'A' && h <= 'F') d = h - 'A' + 10;
          else break;
          v = v * 16 + d;
          ++n;
          ++m_p;
        }
        // Fewer than two hex digits give no character, and the digits that were read are consumed.
        if (n < 2) return;  // cut short: no character
        if (m_skipChars > 0) {
          --m_skipChars;
          return;
        }
        // false: the fallback skip was already dealt with above, so it must not be counted twice.
        if (v != 0) Char(CharOfByte(static_cast<unsigned char>(v)), false);
        return;
      }
      case '\\': case '{': case '}': Char(char16_t(c)); return;
      case '~': Char(0x00A0); return;
      case '_': Char(u'-'); return;
      case '*': Top().dest = dSkip; return;  // destinations we do not know: all of them
      // A backslash before a raw line break ends a paragraph.
      case '\r': case '\n': Paragraph(); return;
      case '\t': Char(u'\t'); return;
      default: return;  // \- \: \| and the rest
    }
  }

  void Word(const QByteArray& w, bool hasParam, int v) {
    if (w == "bin") {  // binary data is skipped wherever it stands
      // \bin N steps over N bytes without reading them. The count is capped at what is left, and a
      // missing or negative N skips nothing.
      const qint64 n = std::clamp<qint64>(hasParam ? v : 0, 0, m_end - m_p);
      m_p += n;
      return;
    }
    Group& g = Top();
    // Inside a skipped destination every other word is ignored, though braces still push and pop
    // groups.
    if (g.dest == dSkip) return;
    if (w == "u") {
      // A 16-bit code, negative above 32767; anything else is no character.
      if ((g.dest == dText || g.dest == dFontTable) && v >= -32768 && v <= 65535 && v != 0)
        Char(static_cast<char16_t>(v < 0 ? v + 65536 : v), false);
      // The next uc fallback characters are skipped whether or not the code was kept.
      m_skipChars = g.uc;
      return;
    }
    if (w == "uc") {
      // A missing parameter means 1; values are held to 0..16.
      g.uc = std::clamp(hasParam ? v : 1, 0, 16);
      return;
    }
    if (w == "fonttbl") {
      g.dest = dFontTable;
      return;
    }
    if (w == "colortbl") {
      g.dest = dColorTable;
      // Clears the colour parts before the first entry of the table.
      m_red = m_green = m_blue = 0;
      m_colorSet = false;
      return;
    }
    if (IsSkippedDestination(w)) {
      g.dest = dSkip;
      return;
    }
    if (g.dest == dFontTable) {
      if (w == "f") {
        // The entry read so far is committed before the new font number starts.
        CommitFont();
        m_fontNum = v;
      }
      return;
    }
    if (g.dest == dColorTable) {
      // The comma operator sets the colour part and marks the entry as set.
      if (w == "red") m_red = std::clamp(v, 0, 255), m_colorSet = true;
      else if (w == "green") m_green = std::clamp(v, 0, 255), m_colorSet = true;
      else if (w == "blue") m_blue = std::clamp(v, 0, 255), m_colorSet = true;
      return;
    }
    // "\b" and "\b1" turn a property on, "\b0" turns it off.
    const bool on = !hasParam || v != 0;
    CharProps& ch = g.ch;
    ParaProps& pa = g.pa;
    if (w == "par" || w == "sect" || w == "page" || w == "row" || w == "nestrow") Paragraph();
    else if (w == "tab" || w == "cell" || w == "nestcell") Char(u'\t');
    else if (w == "line") Char(0x2028);
    else if (w == "emdash") Char(0x2014);
    else if (w == "endash") Char(0x2013);
    else if (w == "bullet") Char(0x2022);
    else if (w == "lquote") Char(0x2018);
    else if (w == "rquote") Char(0x2019);
    else if (w == "ldblquote") Char(0x201C);
    else if (w == "rdblquote") Char(0x201D);
    else if (w == "emspace" || w == "enspace" || w == "qmspace") Char(u' ');
    else if (w == "deff") m_deff = v;
    else if (w == "f") ch.font = v;
    else if (w == "fs") ch.halfPoints = hasParam ? std::clamp(v, 2, 3276) : 24;
    else if (w == "cf") ch.color = std::max(v, 0);
    else if (w == "b") ch.bold = on;
    else if (w == "i") ch.italic = on;
    else if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "ulth" || w == "uldash") ch.underline = on;
    else if (w == "ulnone") ch.underline = false;
    else if (w == "strike") ch.strike = on;
    else if (w == "plain") ch = CharProps{};
    else if (w == "pard") pa = ParaProps{};
    else if (w == "fi") pa.fi = std::clamp(v, -kMaxTwips, kMaxTwips);
    else if (w == "li") pa.li = std::clamp(v, -kMaxTwips, kMaxTwips);
    else if (w == "ri") pa.ri = std::clamp(v, -kMaxTwips, kMaxTwips);
    else if (w == "ql") pa.align = 0;
    else if (w == "qc") pa.align = 1;
    else if (w == "qr") pa.align = 2;
    else if (w == "qj") pa.align = 3;
    else if (w == "tqr") pa.nextTabKind = QTextOption::RightTab;
    else if (w == "tqc") pa.nextTabKind = QTextOption::CenterTab;
    else if (w == "tqdec") pa.nextTabKind = QTextOption::DelimiterTab;
    else if (w == "tx" || w == "tb") AddTab(pa, std::clamp(v, 0, kMaxTwips));
  }

  // Tabs beyond the cap are dropped without copying the list again.
  static void AddTab(ParaProps& pa, int twips) {
    // The type is used up by this tab even when the tab is then dropped at the cap.
    const QTextOption::TabType kind = pa.nextTabKind;
    pa.nextTabKind = QTextOption::LeftTab;
    if (pa.tabs && static_cast<int>(pa.tabs->size()) >= RtfMaxTabs) return;
    // The list is copied before adding, so other groups and the block cache that share the old
    // list still see it unchanged.
    auto tabs = pa.tabs ? std::make_shared<std::vector<RtfTab>>(*pa.tabs)
                        : std::make_shared<std::vector<RtfTab>>();
    tabs->push_back(RtfTab{twips, kind});
    pa.tabs = std::move(tabs);
  }

  void CommitFont() {
    // Empty names are not stored, the first name given for a font number is kept, and the table
    // stops growing at kMaxTableEntries.
    if (!m_fontName.isEmpty() && m_fonts.size() < kMaxTableEntries && !m_fonts.contains(m_fontNum))
      m_fonts.insert(m_fontNum, m_fontName.trimmed());
    m_fontName.clear();
  }

  // A character of the text, or of the font or colour table being read.
  void Char(char16_t c, bool countsForSkip = true) {
    if (countsForSkip && m_skipChars > 0) {
      --m_skipChars;
      return;
    }
    switch (Top().dest) {
      case dText:
        if (IsDroppedChar(c)) break;
        // A change of character properties closes the gathered run, so each inserted run has one
        // format.
        if (!(Top().ch == m_pendingProps) && !m_pending.isEmpty()) FlushText();
        m_pendingProps = Top().ch;
        m_pending += QChar(c);
        break;
      case dFontTable:
        if (c == u';') {
          CommitFont();
        } else if (m_fontName.size() < kMaxFontName && c != 0 && !IsDroppedChar(c)) {
          // What the writer leaves out of a name is not part of it: a name of such marks alone
          // would come back as no name.
          m_fontName += QChar(c);
        }
        break;
      case dColorTable:
        // Each ";" closes a colour. An entry with no parts gives an invalid QColor, the automatic
        // colour, so the usual "\colortbl ;" makes index 0 automatic.
        if (c == u';') {
          if (m_colors.size() < kMaxTableEntries)
            m_colors.push_back(m_colorSet ? QColor(m_red, m_green, m_blue) : QColor());
          m_red = m_green = m_blue = 0;
          m_colorSet = false;
        }
        break;
      case dSkip: break;
    }
  }

  void Paragraph() {
    // \par inside a font, colour or skipped destination starts no paragraph.
    if (Top().dest != dText) return;
    FlushText();
    const QTextBlockFormat f = BlockFormat(Top().pa);
    // The ending paragraph gets its format, and the new block starts with the same format and the
    // current character format.
    m_cur.setBlockFormat(f);
    m_cur.insertBlock(f, CharFormat(Top().ch));
  }

  void FlushText() {
    if (m_pending.isEmpty()) return;
    m_cur.insertText(m_pending, CharFormat(m_pendingProps));
    m_pending.clear();
  }

  // Twips to pixels, so 1440 twips at 96 dpi is 96 px.
  qreal Px(int twips) const { return twips * m_dpi / 1440.0; }

  // The format of the last paragraph is kept while its settings stay: building it sorts up to
  // RtfMaxTabs tab stops, and files repeat one paragraph format over many paragraphs.
  QTextBlockFormat BlockFormat(const ParaProps& pa) {
    // Tab lists are compared by pointer. A group copy shares the list and AddTab always makes a
    // new one, so equal pointers mean equal lists.
    if (m_haveLastBlock && pa.fi == m_lastPara.fi && pa.li == m_lastPara.li && pa.ri == m_lastPara.ri &&
        pa.align == m_lastPara.align && pa.tabs == m_lastPara.tabs)
      return m_lastBlock;
    m_lastBlock = BuildBlockFormat(pa);
    m_lastPara = pa;  // holds the tab list, so an equal pointer is the same list
    m_haveLastBlock = true;
    return m_lastBlock;
  }

  QTextBlockFormat BuildBlockFormat(const ParaProps& pa) const {
    QTextBlockFormat f;
    f.setTextIndent(Px(pa.fi));
    f.setLeftMargin(Px(pa.li));
    f.setRightMargin(Px(pa.ri));
    if (pa.align == 1) f.setAlignment(Qt::AlignHCenter);
    else if (pa.align == 2) f.setAlignment(Qt::AlignRight);
    else if (pa.align == 3) f.setAlignment(Qt::AlignJustify);
    if (pa.tabs && !pa.tabs->empty()) {
      // Sorted by position; the stable sort keeps the order of tabs at the same position.
      std::vector<RtfTab> sorted = *pa.tabs;
      std::stable_sort(sorted.begin(), sorted.end(),
                       [](const RtfTab& a, const RtfTab& b) { return a.twips < b.twips; });
      QList<QTextOption::Tab> tabs;
      for (const RtfTab& t : sorted)
        tabs.append(QTextOption::Tab(Px(t.twips), t.kind,
                                     t.kind == QTextOption::DelimiterTab ? QChar(u'.') : QChar()));
      // The sorted positions are measured from the paragraph's margin; SetAbsoluteTabs takes the
      // first-line indent off before storing them.
      SetAbsoluteTabs(f, tabs);
    }
    return f;
  }

  QTextCharFormat CharFormat(const CharProps& ch) {
    // Runs with the same properties as the last one reuse its format.
    if (m_haveLastFormat && ch == m_lastProps) return m_lastFormat;
    QTextCharFormat f;
    // -1 means the font named by \deff.
    const int font = ch.font >= 0 ? ch.font : m_deff;
    const auto it = m_fonts.constFind(font);
    // A font number with no table entry leaves the family unset, so the document's default
    // applies.
    if (it != m_fonts.constEnd() && !it->isEmpty()) f.setFontFamilies(QStringList{*it});
    f.setFontPointSize(ch.halfPoints / 2.0);
    f.setFontWeight(ch.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(ch.italic);
    f.setFontUnderline(ch.underline);
    f.setFontStrikeOut(ch.strike);
    // Index 0 and entries with no colour set no foreground, so the text keeps the document's
    // colour.
    if (ch.color >= 0 && ch.color < static_cast<int>(m_colors.size()) && m_colors[ch.color].isValid())
      f.setForeground(m_colors[ch.color]);
    m_lastProps = ch;
    m_lastFormat = f;
    m_haveLastFormat = true;
    return f;
  }

  const char* m_p;
  const char* m_end;
  qreal m_dpi;
  QTextCursor m_cur;
  std::vector<Group> m_stack;
  int m_overflow = 0;
  bool m_done = false;
  ParaProps m_finalPara;
  int m_skipChars = 0;
  int m_deff = -1;
  QHash<int, QString> m_fonts;
  int m_fontNum = 0;
  QString m_fontName;
  std::vector<QColor> m_colors;
  int m_red = 0, m_green = 0, m_blue = 0;
  bool m_colorSet = false;
  QString m_pending;
  CharProps m_pendingProps;
  CharProps m_lastProps;
  QTextCharFormat m_lastFormat;
  bool m_haveLastFormat = false;
  ParaProps m_lastPara;
  QTextBlockFormat m_lastBlock;
  bool m_haveLastBlock = false;
};

}  // namespace

bool IsRtf(const QByteArray& Bytes) {
  qsizetype i = 0;
  while (i < Bytes.size() && (Bytes[i] == ' ' || Bytes[i] == '\t' || Bytes[i] == '\r' || Bytes[i] == '\n')) ++i;
  return Bytes.mid(i, 5) == "{\\rtf";
}

QList<QTextOption::Tab> AbsoluteTabs(const QTextBlockFormat& Format) {
  QList<QTextOption::Tab> tabs = Format.tabPositions();
  // Adds the first-line indent to each position, and SetAbsoluteTabs takes it off again. For
  // example, indent 20 and a stored tab at 100 give 120, which converts back to 100.
  for (QTextOption::Tab& t : tabs) t.position += Format.textIndent();
  return tabs;
}

void SetAbsoluteTabs(QTextBlockFormat& Format, QList<QTextOption::Tab> Tabs) {
  for (QTextOption::Tab& t : Tabs) t.position -= Format.textIndent();
  Format.setTabPositions(Tabs);
}

QByteArray WriteRtf(const QTextDocument& Document, qreal DocDpi, const QColor& DefaultColor) {
  // A dpi of zero or below falls back to 96.
  if (DocDpi <= 0) DocDpi = 96;
  const QFont def = Document.defaultFont();
  QStringList fonts;
  std::vector<QRgb> colors;
  auto fontIndex = [&](const QString& family) {
    qsizetype i = fonts.indexOf(family);
    if (i < 0) {
      fonts.append(family);
      i = fonts.size() - 1;
    }
    return static_cast<int>(i);
  };
  auto colorIndex = [&](const QColor& c) {
    // Alpha is dropped, so colours that differ only in alpha share one table entry.
    const QRgb rgb = c.rgb() & 0xFFFFFF;
    auto it = std::find(colors.begin(), colors.end(), rgb);
    if (it == colors.end()) {
      colors.push_back(rgb);
      // 1-based, because entry 0 of the written table is the empty automatic entry after
      // "\colortbl ".
      return static_cast<int>(colors.size());
    }
    return static_cast<int>(it - colors.begin()) + 1;
  };
  auto propsOf = [&](const QTextCharFormat& fmt) {
    // Resolved against the default font, so properties the fragment leaves unset come from it.
    const QFont f = fmt.font().resolve(def);
    RunProps r;
    r.font = fontIndex(f.family());
    qreal pt = f.pointSizeF();
    // A pixel-sized font is converted to points, so 16 px at 96 dpi is 12 pt; with neither size
    // set, 12 pt is used.
    if (pt <= 0 && f.pixelSize() > 0) pt = f.pixelSize() * 72.0 / DocDpi;
    if (pt <= 0) pt = 12;
    r.halfPoints = std::clamp(qRound(pt * 2), 2, 3276);
    // Runs without a brush of their own are written in DefaultColor, so every run carries an
    // explicit \cf.
    const bool ownColor = fmt.hasProperty(QTextFormat::ForegroundBrush) && fmt.foreground().style() != Qt::NoBrush;
    r.color = colorIndex(ownColor ? fmt.foreground().color() : DefaultColor);
    r.bold = f.bold();
    r.italic = f.italic();
    r.underline = f.underline();
    r.strike = f.strikeOut();
    return r;
  };

  // The default family takes font index 0, which the header names with \deff0.
  fontIndex(def.family());
  QByteArray body;
  bool havePrev = false;
  RunProps prev;
  for (QTextBlock b = Document.begin(); b.isValid(); b = b.next()) {
    // \par separates blocks; there is none after the last one.
    if (b != Document.begin()) body += "\\par\r\n";
    const QTextBlockFormat bf = b.blockFormat();
    body += "\\pard";
    // Left alignment writes nothing, since \pard already resets the alignment to left.
    const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter) body += "\\qc";
    else if (a & Qt::AlignRight) body += "\\qr";
    else if (a & Qt::AlignJustify) body += "\\qj";
    body += "\\fi" + QByteArray::number(Twips(bf.textIndent(), DocDpi));
    body += "\\li" + QByteArray::number(Twips(bf.leftMargin(), DocDpi));
    body += "\\ri" + QByteArray::number(Twips(bf.rightMargin(), DocDpi));
    for (const QTextOption::Tab& t : AbsoluteTabs(bf)) {
      if (t.type == QTextOption::RightTab) body += "\\tqr";
      else if (t.type == QTextOption::CenterTab) body += "\\tqc";
      else if (t.type == QTextOption::DelimiterTab) body += "\\tqdec";
      // Positions left of the margin are written as 0.
      body += "\\tx" + QByteArray::number(std::max(0, Twips(t.position, DocDpi)));
    }
    // The space ends the last control word before the run controls or text.
    body += ' ';
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      if (!frag.isValid()) continue;
      const RunProps r = propsOf(frag.charFormat());
      // prev carries across blocks because \pard resets only paragraph properties. The first run
      // of a paragraph therefore writes only what changed since the previous paragraph's last run.
      if (!havePrev || !(r == prev)) {
        if (!havePrev || r.font != prev.font) body += "\\f" + QByteArray::number(r.font);
        if (!havePrev || r.halfPoints != prev.halfPoints) body += "\\fs" + QByteArray::number(r.halfPoints);
        if (!havePrev || r.color != prev.color) body += "\\cf" + QByteArray::number(r.color);
        if (!havePrev || r.bold != prev.bold) body += r.bold ? "\\b" : "\\b0";
        if (!havePrev || r.italic != prev.italic) body += r.italic ? "\\i" : "\\i0";
        if (!havePrev || r.underline != prev.underline) body += r.underline ? "\\ul" : "\\ulnone";
        if (!havePrev || r.strike != prev.strike) body += r.strike ? "\\strike" : "\\strike0";
        body += ' ';
        prev = r;
        havePrev = true;
      }
      AppendEscaped(body, frag.text(), false);
    }
  }

  // The header and tables come after the body is built, because writing the body is what fills the
  // font and colour lists.
  QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
  for (int i = 0; i < fonts.size(); ++i) {
    out += "{\\f" + QByteArray::number(i) + "\\fnil ";
    // Font names are escaped without ";" and tabs, which would end the entry or be lost when read.
    AppendEscaped(out, fonts[i], true);
    out += ";}";
  }
  out += "}\r\n{\\colortbl ;";
  for (const QRgb c : colors)
    out += "\\red" + QByteArray::number(qRed(c)) + "\\green" + QByteArray::number(qGreen(c)) + "\\blue" +
           QByteArray::number(qBlue(c)) + ';';
  out += "}\r\n";
  out += body;
  out += "\r\n}\r\n";
  return out;
}

bool ReadRtf(const QByteArray& Bytes, QTextDocument& Document, qreal DocDpi, QString* Error) {
  // Input over the limit is rejected before the document is cleared, so the document keeps its
  // text.
  if (Bytes.size() > RtfMaxBytes) {
    if (Error) *Error = QStringLiteral("File is too large.");
    return false;
  }
  if (DocDpi <= 0) DocDpi = 96;
  const bool undo = Document.isUndoRedoEnabled();
  // Undo is off while the document is cleared and filled, and the earlier setting is restored
  // afterwards.
  Document.setUndoRedoEnabled(false);
  Document.clear();
  TRtfReader reader(Bytes, Document, DocDpi);
  reader.Run();
  Document.setUndoRedoEnabled(undo);
  // Any input within the size limit counts as read; text that is not well-formed RTF gives
  // whatever characters the reader took from it.
  return true;
}
