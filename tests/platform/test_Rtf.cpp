#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <random>

#include "platform/Rtf.h"
#include "platform/TextCodec.h"

namespace {

constexpr qreal kDpi = 96;

QString PlainOf(const QTextDocument& doc) {
  QString s = doc.toRawText();
  s.replace(QChar(0x2029), QLatin1Char('\n'));
  return s;
}

QString ReadText(const QByteArray& rtf) {
  QTextDocument doc;
  EXPECT_TRUE(ReadRtf(rtf, doc, kDpi));
  return PlainOf(doc);
}

QList<int> TabTwips(const QTextBlock& b) {
  QList<int> out;
  for (const auto& t : b.blockFormat().tabPositions()) out.append(qRound(t.position * 1440 / kDpi));
  return out;
}

QTextCharFormat FormatAt(const QTextDocument& doc, int pos) {
  QTextCursor c(const_cast<QTextDocument*>(&doc));
  c.setPosition(pos + 1);  // the format of the character before the cursor
  return c.charFormat();
}

}  // namespace

// Text, paragraphs, tab stops, indents and the run attributes come back as written.
TEST(Rtf, WriteReadRoundTrip) {
  QTextDocument doc;
  QFont def(QStringLiteral("Liberation Sans"));
  def.setPointSize(9);
  doc.setDefaultFont(def);
  QTextCursor c(&doc);
  QTextBlockFormat bf;
  bf.setTextIndent(4 * kDpi / 72);
  bf.setTabPositions({QTextOption::Tab(67 * kDpi / 72, QTextOption::LeftTab),
                      QTextOption::Tab(130 * kDpi / 72, QTextOption::LeftTab),
                      QTextOption::Tab(193 * kDpi / 72, QTextOption::RightTab)});
  c.setBlockFormat(bf);
  const QString special = QStringLiteral("  a{b}c\\d\tx\u00BB\u20AC\u00E9\u00A0\u03A9\U0001F600; ");
  c.insertText(QStringLiteral("Col1\tCol2\t\t3.5"));
  c.insertBlock();
  c.insertText(special);
  c.insertBlock();  // an empty paragraph in the middle
  c.insertBlock();
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  c.insertText(QStringLiteral("bold"), bold);
  QTextCharFormat fancy;
  fancy.setFontFamilies({QStringLiteral("Liberation Serif")});
  fancy.setFontPointSize(14);
  fancy.setFontItalic(true);
  fancy.setFontUnderline(true);
  fancy.setFontStrikeOut(true);
  fancy.setForeground(QColor(200, 10, 20));
  c.insertText(QStringLiteral("fancy"), fancy);
  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  centred.setLeftMargin(20 * kDpi / 72);
  c.insertBlock(centred, QTextCharFormat());
  c.insertText(QStringLiteral("line\u2028break"));
  c.insertBlock();  // final empty paragraph

  const QByteArray rtf = WriteRtf(doc, kDpi, QColor(Qt::black));
  ASSERT_TRUE(IsRtf(rtf));
  QTextDocument back;
  ASSERT_TRUE(ReadRtf(rtf, back, kDpi));

  ASSERT_EQ(back.blockCount(), doc.blockCount());
  EXPECT_EQ(back.toRawText(), doc.toRawText());
  for (QTextBlock a = doc.begin(), b = back.begin(); a.isValid(); a = a.next(), b = b.next()) {
    SCOPED_TRACE(a.text().toStdString());
    EXPECT_EQ(TabTwips(b), TabTwips(a));
    EXPECT_EQ(qRound(b.blockFormat().textIndent() * 20 * 72 / kDpi), qRound(a.blockFormat().textIndent() * 20 * 72 / kDpi));
    EXPECT_EQ(qRound(b.blockFormat().leftMargin()), qRound(a.blockFormat().leftMargin()));
    EXPECT_EQ(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, a.blockFormat().alignment() & Qt::AlignHorizontal_Mask);
  }
  const QList<QTextOption::Tab> tabs = back.begin().blockFormat().tabPositions();
  ASSERT_EQ(tabs.size(), 3);
  EXPECT_EQ(tabs[2].type, QTextOption::RightTab);

  const int boldPos = back.findBlockByNumber(3).position();
  const QTextCharFormat fb = FormatAt(back, boldPos);
  EXPECT_TRUE(fb.font().bold());
  EXPECT_FALSE(fb.font().italic());
  EXPECT_EQ(fb.fontFamilies().toStringList().value(0), QStringLiteral("Liberation Sans"));
  EXPECT_EQ(fb.fontPointSize(), 9);
  const QTextCharFormat ff = FormatAt(back, boldPos + 4);
  EXPECT_FALSE(ff.font().bold());
  EXPECT_TRUE(ff.fontItalic());
  EXPECT_TRUE(ff.fontUnderline());
  EXPECT_TRUE(ff.fontStrikeOut());
  EXPECT_EQ(ff.fontPointSize(), 14);
  EXPECT_EQ(ff.fontFamilies().toStringList().value(0), QStringLiteral("Liberation Serif"));
  EXPECT_EQ(ff.foreground().color(), QColor(200, 10, 20));
}

// The reader on input written by other programs and on broken input: what it should make of it.
TEST(Rtf, ReaderCases) {
  struct Case {
    const char* name;
    QByteArray rtf;
    QString text;
  };
  const Case cases[] = {
      {"paragraphs", "{\\rtf1\\ansi Hello\\par World\\par\r\n}", "Hello\nWorld\n"},
      {"unknown destinations", "{\\rtf1 {\\*\\foo secret}A{\\info{\\title T}}{\\stylesheet{\\s0 Normal;}}B}", "AB"},
      {"tables", "{\\rtf1{\\fonttbl{\\f0\\fswiss{\\*\\panose 0} Arial;}{\\f1 Times;}}{\\colortbl;\\red1\\green2\\blue3;}T}", "T"},
      {"unicode", "{\\rtf1\\uc1 x\\u937?y\\uc2 \\u-3913\\'3f\\'3fz{\\uc0\\u8364}}", QStringLiteral("x\u03A9y\uF0B7z\u20AC")},
      {"hex bytes", "{\\rtf1 \\'e9\\'80\\'BB}", QStringLiteral("\u00E9\u20AC\u00BB")},
      {"symbols", "{\\rtf1 a\\{b\\}c\\\\d\\~e\\tab f\\line g\\-h\\_i}", QStringLiteral("a{b}c\\d\u00A0e\tf\u2028gh-i")},
      {"field result only", "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}!}", "link!"},
      {"binary data", "{\\rtf1 a\\bin3 {}}b}", "ab"},
      {"binary past the end", "{\\rtf1 a\\bin99999999 xyz", "a"},
      {"stray closing braces", "{\\rtf1 a}}}}b", "a"},
      {"truncated group", "{\\rtf1 a{\\b b", "ab"},
      {"truncated hex", "{\\rtf1 abc\\'4", "abc"},
      {"truncated control word", "{\\rtf1 abc\\", "abc"},
      {"huge numbers", "{\\rtf1\\fs99999999999999999999\\fi-999999999999\\tx99999999999\\u99999999999 x\\cf-5 y}", "y"},
      {"not rtf", "plain text", "plain text"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadText(c.rtf), c.text);
  }
}

TEST(Rtf, NestingBeyondTheLimitIsReadPast) {
  auto nested = [](int depth) {
    return "{\\rtf1 a" + QByteArray(depth, '{') + "b" + QByteArray(depth, '}') + "c}";
  };
  EXPECT_EQ(ReadText(nested(10)), QStringLiteral("abc"));
  EXPECT_EQ(ReadText(nested(100000)), QStringLiteral("ac"));
  // Never closed: nothing after the deep part, and no hang or crash.
  EXPECT_EQ(ReadText("{\\rtf1 a" + QByteArray(1000000, '{') + "b"), QStringLiteral("a"));
}

TEST(Rtf, SizeCapLeavesTheDocumentAlone) {
  QTextDocument doc;
  doc.setPlainText(QStringLiteral("kept"));
  QByteArray big = "{\\rtf1 ";
  big.append(QByteArray(RtfMaxBytes, 'x'));
  QString error;
  EXPECT_FALSE(ReadRtf(big, doc, kDpi, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(doc.toPlainText(), QStringLiteral("kept"));
}

// Every cut of a written file and random RTF-like bytes are read without a crash (the sanitizers
// watch) and give at most the text that was there.
TEST(Rtf, TruncatedAndRandomInput) {
  QTextDocument doc;
  QTextCursor c(&doc);
  c.insertText(QStringLiteral("Name\tValue\u20AC\u03A9{x}"));
  QTextBlockFormat bf;
  bf.setTabPositions({QTextOption::Tab(50, QTextOption::LeftTab)});
  c.insertBlock(bf);
  QTextCharFormat b;
  b.setFontWeight(QFont::Bold);
  c.insertText(QStringLiteral("second"), b);
  const QByteArray rtf = WriteRtf(doc, kDpi, Qt::black);
  for (int n = 0; n <= rtf.size(); ++n) {
    QTextDocument d;
    ReadRtf(rtf.left(n), d, kDpi);
    ASSERT_LE(d.characterCount(), doc.characterCount() + 1) << n;
  }

  std::mt19937 rng(12345);
  const char alphabet[] = "{}\\\\\\'0123456789abcdefuparbinfstxcl-* ;\r\n\x80\xff";
  for (int i = 0; i < 3000; ++i) {
    QByteArray bytes = "{\\rtf1";
    const int len = rng() % 400;
    for (int k = 0; k < len; ++k) bytes += alphabet[rng() % (sizeof(alphabet) - 1)];
    QTextDocument d;
    ReadRtf(bytes, d, kDpi);
  }
}

// Mended: a TAB in a font name was written as "\tab " in the font table, where the reader drops
// control words, so the file read back differently each time; it is dropped on writing as ";" is.
TEST(Rtf, FontNameWithATabSurvivesWriteAndRead) {
  QTextDocument doc;
  ASSERT_TRUE(ReadRtf("{\\rtf1{\\fonttbl{\\f0 A\tB;}}\\f0 x}", doc, kDpi));
  EXPECT_EQ(FormatAt(doc, 0).fontFamilies().toStringList().value(0), QStringLiteral("A\tB"));
  const QByteArray rtf = WriteRtf(doc, kDpi, Qt::black);
  EXPECT_TRUE(rtf.contains("\\fnil AB;}")) << rtf.constData();
  QTextDocument back;
  ASSERT_TRUE(ReadRtf(rtf, back, kDpi));
  EXPECT_EQ(FormatAt(back, 0).fontFamilies().toStringList().value(0), QStringLiteral("AB"));
  EXPECT_EQ(WriteRtf(back, kDpi, Qt::black), rtf);
}

// Mended: the fallback of a character outside Windows-1252 was a literal "?" after the space that
// ends \uN, which readers without Unicode take as the start of a word of its own.
TEST(Rtf, CharacterOutsideTheCodePageHasAHexFallback) {
  QTextDocument doc;
  QTextCursor(&doc).insertText(QStringLiteral("\u03B1-quartz"));
  const QByteArray rtf = WriteRtf(doc, kDpi, Qt::black);
  EXPECT_TRUE(rtf.contains("\\u945\\'3f-quartz")) << rtf.constData();
  EXPECT_FALSE(rtf.contains(" ?"));
  EXPECT_EQ(ReadText(rtf), QStringLiteral("\u03B1-quartz"));
}

// Tab stops beyond the cap are dropped; every paragraph of a long run of one format keeps the
// stops (reused, not rebuilt, by the reader).
TEST(Rtf, TabCapAndRepeatedParagraphFormats) {
  QByteArray rtf = "{\\rtf1 ";
  for (int i = 0; i < RtfMaxTabs + 10; ++i) rtf += "\\tx" + QByteArray::number(1440 + i) + ' ';
  rtf += "\\tqr\\tx5 ";
  for (int i = 0; i < 1000; ++i) rtf += "p\\par ";
  rtf += "\\pard\\tx720 last}";
  QTextDocument doc;
  ASSERT_TRUE(ReadRtf(rtf, doc, kDpi));
  ASSERT_EQ(doc.blockCount(), 1001);
  for (const int n : {0, 500, 999}) {
    const QList<int> tabs = TabTwips(doc.findBlockByNumber(n));
    ASSERT_EQ(tabs.size(), RtfMaxTabs) << n;
    EXPECT_EQ(tabs.front(), 1440);
    EXPECT_EQ(tabs.back(), 1440 + RtfMaxTabs - 1);
  }
  EXPECT_EQ(TabTwips(doc.lastBlock()), QList<int>{720});
}

// Mended: \u-4 read as U+FFFC, which the writer drops while keeping its formatted run, so a
// second write differed from the first. The reader drops the marks the writer drops.
TEST(Rtf, MarksTheWriterDropsAreDroppedOnReading) {
  for (const char* mark : {"\\u-4?", "\\u-560?", "\\u-559?", "\\u8233?"}) {
    SCOPED_TRACE(mark);
    QTextDocument doc;
    ASSERT_TRUE(ReadRtf(QByteArray("{\\rtf1 a{\\b ") + mark + "}c}", doc, kDpi));
    EXPECT_EQ(PlainOf(doc), QStringLiteral("ac"));
    const QByteArray once = WriteRtf(doc, kDpi, Qt::black);
    QTextDocument back;
    ASSERT_TRUE(ReadRtf(once, back, kDpi));
    EXPECT_EQ(WriteRtf(back, kDpi, Qt::black), once);
  }
}

// Mended: a font name holding a mark the writer drops (or a NUL) kept it on reading, so a name of
// such marks alone was written as an empty one, which reads back as the default font.
TEST(Rtf, MarksTheWriterDropsAreNoPartOfAFontName) {
  const struct {
    const char* Name;
    const char* Family;  // as read; empty: no family of its own
  } cases[] = {{"\\u-4?", ""}, {"\\'00", ""}, {"A\\u-4?B", "AB"}, {"\\u8233?C", "C"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    QTextDocument doc;
    ASSERT_TRUE(ReadRtf(QByteArray("{\\rtf1{\\fonttbl{\\f0 ") + c.Name + ";}}\\f0 x}", doc, kDpi));
    EXPECT_EQ(FormatAt(doc, 0).fontFamilies().toStringList().value(0), QString::fromLatin1(c.Family));
    const QByteArray once = WriteRtf(doc, kDpi, Qt::black);
    QTextDocument back;
    ASSERT_TRUE(ReadRtf(once, back, kDpi));
    EXPECT_EQ(WriteRtf(back, kDpi, Qt::black), once);
  }
}
