// The one line-end rule every reader splits by.
#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/LineScan.h"
#include "platform/TextCodec.h"

namespace {

std::vector<std::string> ByteLines(const std::string& Text) {
  std::vector<std::string> out;
  ScanLines(Text.data(), Text.data() + Text.size(),
            [&](const char* From, const char* End) { out.emplace_back(From, End); });
  return out;
}

std::vector<std::string> TextLines(const std::string& Text) {
  const QString t = QString::fromLatin1(Text.data(), qsizetype(Text.size()));
  std::vector<std::string> out;
  ScanLines(t.constData(), t.constData() + t.size(),
            [&](const QChar* From, const QChar* End) { out.push_back(QString(From, End - From).toStdString()); });
  return out;
}

}  // namespace

TEST(LineScan, CrLfLoneCrAndLoneLfEachEndOneLine) {
  using V = std::vector<std::string>;
  const struct {
    const char* Text;
    V Lines;
  } cases[] = {
      {"a\r\nb", V{"a", "b"}},
      {"a\rb", V{"a", "b"}},
      {"a\nb", V{"a", "b"}},
      {"a\r\rb", V{"a", "", "b"}},
      {"a\n\rb", V{"a", "", "b"}},  // LF CR is two breaks
      {"a\r\n\r\nb\r", V{"a", "", "b"}},
      {"\r\n", V{""}},
      {"", V{}},
      {"a\rb\rc\nd", V{"a", "b", "c", "d"}},  // lone CRs before an LF further on
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ByteLines(c.Text), c.Lines) << c.Text;
    EXPECT_EQ(TextLines(c.Text), c.Lines) << c.Text;
    QStringList split;
    for (const std::string& l : c.Lines) split << QString::fromStdString(l);
    EXPECT_EQ(SplitLines(QString::fromLatin1(c.Text)), split) << c.Text;
  }
}

// Bytes read block by block are cut after the last break known whole: a CR at the end of a block
// may still be the first half of a CR LF.
TEST(LineScan, WholeLinesEndWaitsForTheLfOfACrAtTheEnd) {
  const struct {
    const char* Bytes;
    size_t End;
  } cases[] = {
      {"ab\r", 0}, {"a\r\nb", 3}, {"a\rb", 2}, {"a\n", 2}, {"a\rb\r", 2}, {"abc", 0}, {"a\r\n", 3},
  };
  for (const auto& c : cases) EXPECT_EQ(WholeLinesEnd(c.Bytes, std::strlen(c.Bytes)), c.End) << c.Bytes;
}

// A reader that ends its lines as each block comes, with the CR of a block's end carried over,
// finds the lines one reading of the whole text finds, wherever the blocks are cut. Among the cuts:
// a CR LF split across two blocks (one break), a CR LF that ends a block followed by an LF first in
// the next (two breaks, an empty line between), and a lone CR at a block's end.
TEST(LineScan, BlockBreakCarryJoinsACrLfCutBetweenBlocks) {
  const char* const texts[] = {"a\r\nb", "a\r\n\nb", "a\r\rb\r", "a\rb\n\r\nc", "\r\n\r\n", "ab\n\n\rc\r"};
  for (const char* t : texts) {
    const std::string text(t);
    for (size_t block = 1; block <= text.size(); ++block) {
      std::vector<std::string> lines;
      std::string line;
      TBlockBreakCarry carry;
      for (size_t off = 0; off < text.size(); off += block) {
        const char* const b = text.data() + off;
        const char* const e = text.data() + std::min(text.size(), off + block);
        for (const char* p = carry.Resume(b, e); p < e;) {
          const char* const brk = FindLineBreak(p, e);
          line.append(p, brk);
          if (brk == e) break;
          lines.push_back(std::exchange(line, std::string()));
          carry.Ended(brk, e);
          p = SkipLineBreak(brk, e);
        }
      }
      if (!line.empty()) lines.push_back(line);
      EXPECT_EQ(lines, ByteLines(text)) << "text " << testing::PrintToString(text) << ", blocks of " << block;
    }
  }
}
