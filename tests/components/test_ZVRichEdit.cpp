#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <memory>

#include "common/TestEnv.h"
#include "components/ZVRichEdit.h"
#include "platform/MemoryInfo.h"
#include "platform/TextCodec.h"

namespace {
void SelectFromTo(TZVRichEdit& e, int anchor, int position) {
  QTextCursor c = e.textCursor();
  c.setPosition(anchor);
  c.setPosition(position, QTextCursor::KeepAnchor);
  e.setTextCursor(c);
}
}  // namespace

TEST(ZVRichEdit, CaretLineAndColumn) {
  TZVRichEdit e;
  e.setLineWrapMode(QTextEdit::NoWrap);
  e.setPlainText(QStringLiteral("Hello world!\nsecond line"));
  struct Case {
    int anchor, position, line, column;
  };
  const Case cases[] = {
      {0, 0, 0, 0},     // start of the text
      {12, 12, 0, 12},  // end of a 12-character line
      {16, 16, 1, 3},
      {18, 14, 1, 1},   // selected right to left: the start counts, not where the user stopped
      {3, 20, 0, 3},
  };
  for (const Case& c : cases) {
    SelectFromTo(e, c.anchor, c.position);
    EXPECT_EQ(e.GetCaretLine(), c.line) << c.anchor << "-" << c.position;
    EXPECT_EQ(e.GetCaretColumn(), c.column) << c.anchor << "-" << c.position;
  }
}

TEST(ZVRichEdit, WrappedParagraphCountsDisplayedLines) {
  TZVRichEdit e;
  e.setLineWrapMode(QTextEdit::FixedPixelWidth);
  e.setLineWrapColumnOrWidth(120);
  QString words;
  for (int i = 0; i < 40; ++i) words += QStringLiteral("word ");
  e.setPlainText(QStringLiteral("first\n") + words + QStringLiteral("\nlast"));
  e.moveCursor(QTextCursor::End);
  const int lastLine = e.GetCaretLine();
  EXPECT_GT(lastLine, 3);  // the long paragraph took several lines
  EXPECT_EQ(e.GetCaretColumn(), 4);
  // Inside the wrapped paragraph the column counts from the displayed line, not the paragraph.
  SelectFromTo(e, 6 + 150, 6 + 150);
  EXPECT_GT(e.GetCaretLine(), 1);
  EXPECT_LT(e.GetCaretColumn(), 150);
}

TEST(ZVRichEdit, ScrollEventsOnlyForTheScrollBars) {
  TZVRichEdit e;
  e.setLineWrapMode(QTextEdit::NoWrap);
  QStringList lines;
  for (int i = 0; i < 300; ++i) lines << QStringLiteral("line %1 ").arg(i).repeated(20);
  e.SetLines(lines);
  e.resize(300, 200);
  e.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
  int v = 0, h = 0;
  e.OnVScroll = [&](QObject* s) {
    EXPECT_EQ(s, &e);
    ++v;
  };
  e.OnHScroll = [&](QObject*) { ++h; };

  QScrollBar* bar = e.verticalScrollBar();
  bar->setValue(10);  // program call
  QWheelEvent wheel(QPointF(50, 50), e.viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(e.viewport(), &wheel);
  QTest::keyClick(&e, Qt::Key_PageDown);
  QCoreApplication::processEvents();
  EXPECT_EQ(v, 0);
  EXPECT_GT(bar->value(), 10);  // the wheel and the key did scroll
  bar->setValue(0);
  const int before = bar->value();

  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() / 2, bar->height() - 25));
  QCoreApplication::processEvents();
  EXPECT_EQ(v, 1);
  EXPECT_GT(bar->value(), before);  // raised after the control scrolled
  QScrollBar* hbar = e.horizontalScrollBar();
  QTest::mouseClick(hbar, Qt::LeftButton, Qt::NoModifier, QPoint(hbar->width() - 25, hbar->height() / 2));
  QCoreApplication::processEvents();
  EXPECT_EQ(h, 1);
}

// The lines of the text as the report writers see them; writing counts as a modification.
TEST(ZVRichEdit, LinesAndModification) {
  TZVRichEdit e;
  e.SetModified(false);
  e.SetLines({QStringLiteral("a"), QString(), QStringLiteral("b\u00A0c")});
  EXPECT_TRUE(e.Modified());
  EXPECT_EQ(e.Text(), QStringLiteral("a\n\nb\u00A0c\n"));
  EXPECT_EQ(e.Lines(), (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b\u00A0c")}));

  e.SetText(QStringLiteral("typed"));
  e.SetModified(false);
  e.AddLine(QStringLiteral("one"));
  e.AddLines({QStringLiteral("two"), QStringLiteral("three")});
  EXPECT_TRUE(e.Modified());
  EXPECT_EQ(e.Lines(), (QStringList{QStringLiteral("typed"), QStringLiteral("one"), QStringLiteral("two"),
                                    QStringLiteral("three")}));
  e.Clear();
  EXPECT_TRUE(e.Lines().isEmpty());

  // Read-only stops the user, not the writers.
  e.SetReadOnly(true);
  e.AddLine(QStringLiteral("report"));
  EXPECT_EQ(e.Lines(), QStringList{QStringLiteral("report")});
  QTest::keyClicks(&e, QStringLiteral("x"));
  EXPECT_EQ(e.Lines(), QStringList{QStringLiteral("report")});
}

// Tab positions are measured from the paragraph's left edge, as the report tables were laid out
// for: a first-line indent does not push the columns to the right.
TEST(ZVRichEdit, TabStopsAreAbsoluteOnAnIndentedFirstLine) {
  TZVRichEdit e;
  e.resize(800, 200);
  e.setLineWrapMode(QTextEdit::NoWrap);
  e.SetText(QStringLiteral("a\tb\tc"));
  e.selectAll();
  e.SetParagraphIndents(30, 0);
  e.SetParagraphTabs({90, 180});
  e.show();
  const qreal px = TZVRichEdit::ScreenPixelsPerInch() / 72.0;
  const int left = e.cursorRect(QTextCursor(e.document())).left();  // the line's start (indented)
  auto xOf = [&](int Pos) {
    QTextCursor c(e.document());
    c.setPosition(Pos);
    return e.cursorRect(c).left();
  };
  const int margin = left - qRound(30 * px);
  EXPECT_NEAR(xOf(2) - margin, 90 * px, 2);   // "b"
  EXPECT_NEAR(xOf(4) - margin, 180 * px, 2);  // "c"
  // The positions read back as they were set.
  EXPECT_EQ(e.ParagraphTabs(0), (QList<int>{90, 180}));
  EXPECT_EQ(e.ParagraphFirstIndent(0), 30);
}

// The TextPad's estimate against the memory a text takes once loaded into the control and laid
// out, on every line end: never under the peak, and at most half again. Texts of 2 to 4 MB: lines
// of numbers, many short lines, long lines.
TEST(ZVRichEditLoad, EstimateCoversThePeakOnEveryLineEnd) {
  if (UnderAddressSanitizer) GTEST_SKIP() << "the sanitizer's own memory swamps the figures";
  testenv::TEstimateCase c;
  c.Contents = {
      {"numbers", 30000, [](int r) {
         QByteArray l;
         for (int c = 0; c < 10; ++c) l += (c ? "\t" : "") + QByteArray::number((r * 37 + c * 11) % 5000 / 100.0, 'f', 4);
         return l;
       }},
      {"short lines", 150000, [](int r) { return "line " + QByteArray::number(r); }},
      {"long lines", 4000, [](int r) { return QByteArray(500 + r % 1000, char('a' + r % 26)); }},
  };
  c.Factor = 1.5;
  // For the characters and paragraphs of the text as the load counts them.
  c.Estimate = [](const QString& Path) {
    QStringList lines;
    ReadTextLines(Path, lines);
    qint64 chars = 0;
    for (const QString& l : lines) chars += l.size() + 1;
    return double(TZVRichEdit::TextNeedBytes(chars, lines.size()));
  };
  // Shown at its size, and laid out whole, but never painted: the painter's helper threads stayed
  // in the parent process.
  c.Prepare = [](const QString& Path) {
    auto e = std::make_shared<TZVRichEdit>();
    e->resize(800, 600);
    e->show();
    return std::function<double()>([e, Path] {
      QString error;
      if (!e->LoadFromFile(Path, error)) return -1.0;
      e->document()->size();
      return double(e->document()->blockCount() - 1);
    });
  };
  testenv::ExpectEstimatesCoverPeaks(c);
}
