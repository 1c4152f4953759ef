// The file-name rules the TextPad and the script editor share.
#include <gtest/gtest.h>

#include "datawindow/TextEditorFrame.h"

// The extension is added only when the name after the last path separator has no dot. A trailing
// dot counts as having one, so "notes." is left as it is.
TEST(TextEditorFrameTest, DefaultExtensionOnlyForNamesWithoutDot) {
  const struct {
    const char* Name;
    const char* Ext;
    const char* Expected;
  } cases[] = {
      {"/tmp/report", "txt", "/tmp/report.txt"},
      {"/tmp/report.rtf", "txt", "/tmp/report.rtf"},
      {"/tmp/v1.2/script", "vxr", "/tmp/v1.2/script.vxr"},  // a dot in the folder does not count
      {"/tmp/notes.", "txt", "/tmp/notes."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WithDefaultExt(QString::fromLatin1(c.Name), QString::fromLatin1(c.Ext)), QString::fromLatin1(c.Expected))
        << c.Name;
}

// The ".rtf" ending of the whole path decides, compared without regard to case. A bare "rtf" name,
// or a folder with that ending, does not count.
TEST(TextEditorFrameTest, RichTextByEndingInAnyCase) {
  EXPECT_TRUE(IsRichTextName(QStringLiteral("/tmp/a.rtf")));
  EXPECT_TRUE(IsRichTextName(QStringLiteral("/tmp/A.RtF")));
  EXPECT_FALSE(IsRichTextName(QStringLiteral("/tmp/a.txt")));
  EXPECT_FALSE(IsRichTextName(QStringLiteral("/tmp/rtf")));
  EXPECT_FALSE(IsRichTextName(QStringLiteral("/tmp/x.rtf/a.vxr")));
}
