/*
 * Tests the version helpers and two label widgets. The build text is made from version flags and
 * parsed back from free text. The hyperlink label is driven by enter, leave and mouse events, with
 * its opener replaced. The 3D label is rendered into an image, and its coloured pixels are
 * measured.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "platform/HyperLinkLabel.h"
#include "platform/Label3D.h"
#include "platform/VersionInfo.h"

namespace {

TEST(VersionInfo, BuildWordsFromFlags) {
  struct C {
    unsigned flags;
    const char* text;
  };
  // Each flag's word stands between single spaces, so two words meet with two blanks, and the
  // words keep one order whatever the flag bits.
  const C cases[] = {
      {0, ""},
      {VS_FF_PRIVATEBUILD | VS_FF_SPECIALBUILD, " Private  Special "},
      {VS_FF_DEBUG | VS_FF_PATCHED | VS_FF_PRERELEASE | VS_FF_PRIVATEBUILD | VS_FF_SPECIALBUILD,
       " Debug  Patch  Pre-release public beta  Private  Special "},
      {VS_FF_PRERELEASE, " Pre-release public beta "},
  };
  for (const C& c : cases) EXPECT_EQ(BuildInfoFromFlags(c.flags), QString::fromLatin1(c.text)) << c.flags;

  // Parsing matches words in any case, split by commas, semicolons or blanks, and takes "Patched"
  // for the patch flag; a text with no known word gives 0.
  EXPECT_EQ(FileFlagsFromBuildWord("Build 1"), 0u);
  EXPECT_EQ(FileFlagsFromBuildWord("special, PRIVATE"), VS_FF_PRIVATEBUILD | VS_FF_SPECIALBUILD);
  EXPECT_EQ(FileFlagsFromBuildWord("Pre-release;Debug Patched"), VS_FF_PRERELEASE | VS_FF_DEBUG | VS_FF_PATCHED);
  EXPECT_EQ(ProgramFileVersion(), QStringLiteral(DEZAVU_VERSION));
  EXPECT_FALSE(ProgramFileVersion().isEmpty());
}

TEST(Labels, HyperLinkIsHotUnderTheMouseAndOpensItsLink) {
  QWidget form;
  form.resize(200, 60);
  auto* link = new THyperLinkLabel("[Web site]", &form);
  link->setGeometry(10, 10, 80, 20);
  link->SetLink("https://example.org/dezavu");
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

  const QColor normal = link->palette().color(QPalette::WindowText);
  QEnterEvent enter(QPointF(5, 5), QPointF(15, 15), QPointF(15, 15));
  QCoreApplication::sendEvent(link, &enter);
  EXPECT_TRUE(link->Hot());
  EXPECT_TRUE(link->font().underline());
  EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(Qt::blue));
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(link, &leave);
  EXPECT_FALSE(link->font().underline());
  EXPECT_EQ(link->palette().color(QPalette::WindowText), normal);

  QList<QUrl> opened;
  // The opener records each URL instead of opening it, and returns true as a successful open
  // would.
  THyperLinkLabel::SetUrlOpener([&](const QUrl& u) {
    opened << u;
    return true;
  });
  // Only the left click opens: the right click adds nothing to the list checked below.
  QTest::mouseClick(link, Qt::LeftButton);
  QTest::mouseClick(link, Qt::RightButton);
  link->SetLink("");
  EXPECT_FALSE(link->OpenLink());
  // Cleared before the test ends, since the static opener still refers to the local list.
  THyperLinkLabel::SetUrlOpener({});
  EXPECT_EQ(opened, QList<QUrl>({QUrl("https://example.org/dezavu")}));
}

TEST(Labels, Label3DDrawsShadowTowardItsCorner) {
  TLabel3D label;
  QFont f("Arial");
  f.setPixelSize(30);
  f.setBold(true);
  label.setFont(f);
  label.SetCaption("I");
  label.SetTextColor(clRed);
  // A shadow of depth 5 toward the lower left; the highlight has depth 0, and only red and blue
  // pixels are measured.
  label.SetShadow(clBlue, 5, edLowerLeft);
  label.SetHighlight(clWhite, 0, edLowerRight);
  label.resize(label.sizeHint());
  label.setStyleSheet("background: black");
  QImage img(label.size(), QImage::Format_RGB32);
  img.fill(Qt::black);
  label.render(&img);
  // The shadow shows left of and below the text, never right of or above it.
  int redLeft = img.width(), redBottom = 0, blueLeft = img.width(), blueBottom = 0, blueRight = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QRgb p = img.pixel(x, y);
      // Only exact colours count, so blended edge pixels are skipped; text reaching x=20 and y=35
      // puts the shadow at x=15 and y=40.
      if (p == qRgb(255, 0, 0)) redLeft = std::min(redLeft, x), redBottom = std::max(redBottom, y);
      if (p == qRgb(0, 0, 255)) blueLeft = std::min(blueLeft, x), blueBottom = std::max(blueBottom, y),
                                blueRight = std::max(blueRight, x);
    }
  ASSERT_LT(redLeft, img.width());
  ASSERT_LT(blueLeft, img.width());
  EXPECT_EQ(blueLeft, redLeft - 5);
  EXPECT_EQ(blueBottom, redBottom + 5);
}

}  // namespace
