#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "platform/ScriptSyntax.h"

namespace {

// The spans as "kind:text" words, e.g. "K:begin C:{x} S:'a''b' N:12".
std::string Spans(const QString& text) {
  static const char kinds[] = "PKCSN";
  std::string out;
  for (const TScriptSyntaxSpan& s : ScanScriptSyntax(text)) {
    if (!out.empty()) out += ' ';
    out += kinds[s.Kind];
    out += ':';
    out += text.mid(s.Start, s.Length).toStdString();
  }
  return out;
}

TEST(ScriptSyntax, ScansKeywordsCommentsStringsAndNumbers) {
  const struct {
    const char* text;
    const char* spans;
  } cases[] = {
      {"BEGIN x := 1; End.", "K:BEGIN N:1 K:End"},
      {"if Index then Writeln(beginning)", "K:if K:then"},
      {"a { c } b (* d *) e // f\ng", "C:{ c } C:(* d *) C:// f"},
      {"s := 'it''s' + #13#$0A + 'x'", "S:'it''s' S:#13#$0A S:'x'"},
      {"x := 1.5e-3 + $FF + 2..3 + 1.x", "N:1.5e-3 N:$FF N:2 N:3 N:1"},
      // Unterminated: a comment runs to the end, a string to the end of its line.
      {"a { open\nb", "C:{ open\nb"},
      {"a (* open", "C:(* open"},
      {"x := 'open\ny", "S:'open"},
      {"$ # ' ", "S:' "},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Spans(QString::fromUtf8(c.text)), c.spans) << c.text;
}

TEST(ScriptSyntax, TheDocumentHoldsExactlyTheTextsCharacters) {
  const QString text = QStringLiteral("begin\n  s := 'a\u00bb'; { note }\n\n  x := $1F;\nend.\n");
  QTextDocument doc;
  WriteScriptSyntax(doc, text);
  EXPECT_EQ(doc.toPlainText(), text);
  // A keyword is bold, the plain text after it has no format of its own.
  QTextCursor c(doc.firstBlock());
  c.movePosition(QTextCursor::NextCharacter);
  EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
  c.movePosition(QTextCursor::NextBlock);
  c.movePosition(QTextCursor::NextCharacter);
  EXPECT_FALSE(c.charFormat().hasProperty(QTextFormat::FontWeight));
  // Rewriting replaces the old content.
  WriteScriptSyntax(doc, QStringLiteral("x"));
  EXPECT_EQ(doc.toPlainText(), "x");
}

}  // namespace
