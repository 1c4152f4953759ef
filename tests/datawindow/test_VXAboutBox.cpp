/*
 * Checks the about dialog from outside: its fixed texts, fonts, size and window type, that its two
 * link labels pass their targets to the link opener, the gradient painted behind its widgets, and
 * that the Close button or any key ends its modal run. Each test builds its own box. The click
 * test replaces the opener used by THyperLinkLabel with a recording lambda and clears it again
 * with an empty function.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "datawindow/VXAboutBox.h"
#include "platform/HyperLinkLabel.h"
#include "platform/Label3D.h"
#include "platform/VersionInfo.h"

namespace {

TEST(AboutBox, ShowsItsTextsAndLinks) {
  TVX_AboutBox box;
  EXPECT_EQ(box.windowTitle(), "About Dezavu");
  EXPECT_EQ(box.size(), QSize(340, 228));
  // Masking with Qt::WindowType_Mask compares only the window type and ignores the hint flags.
  EXPECT_EQ(box.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_TRUE(box.font().family() == "Tahoma" || box.font().family() == "Arial");
  EXPECT_EQ(box.font().pixelSize(), 10);

  EXPECT_EQ(box.LabelEffectDezavu->Caption(), "Dezavu 2");
  EXPECT_EQ(box.LabelEffectDezavu->font().family(), "Times New Roman");
  EXPECT_EQ(box.LabelEffectDezavu->font().pixelSize(), 40);
  EXPECT_EQ(box.LabelEffectDezavu->TextColor(), clRed);
  EXPECT_EQ(box.LabelEffectDezavu->ShadowColor(), clGray);
  EXPECT_EQ(box.LabelEffectDezavu->ShadowDepth(), 5);
  EXPECT_EQ(box.LabelEffectDezavu->ShadowDirection(), edLowerLeft);
  EXPECT_EQ(box.LabelEffectDezavu->HighlightDirection(), edLowerRight);
  EXPECT_EQ(box.LabelDesigned->text(), "Designed and written by");
  EXPECT_EQ(box.LabelAuthor1->font().pixelSize(), 11);
  EXPECT_EQ(box.LabelAuthor2->font().pixelSize(), 11);
  EXPECT_TRUE(box.LabelAuthor1->alignment() & Qt::AlignRight);
  EXPECT_EQ(box.LabelNotice->font().pixelSize(), 9);
  EXPECT_TRUE(box.LabelBuildInfo->alignment() & Qt::AlignRight);
  EXPECT_TRUE(box.LabelVersion->alignment() & Qt::AlignRight);
  EXPECT_EQ(box.OKButton->text(), "Close");
  EXPECT_TRUE(box.OKButton->isFlat());

  EXPECT_EQ(box.HyperLinkWeb->text(), "[Web site]");
  EXPECT_EQ(box.HyperLinkWeb->Link(), ProgramWebAddress());
  EXPECT_EQ(box.HyperLinkSupport->text(), "[Support]");
  EXPECT_EQ(box.HyperLinkSupport->Link(), ProgramMailAddress());
  EXPECT_TRUE(ProgramMailAddress().startsWith("mailto:"));

  QList<QUrl> opened;
  // Returning true reports the link as opened. Each URL is recorded instead of being handed on.
  THyperLinkLabel::SetUrlOpener([&](const QUrl& u) {
    opened << u;
    return true;
  });
  box.show();
  // The clicks reach the labels only once the window is shown and exposed.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  QTest::mouseClick(box.HyperLinkWeb, Qt::LeftButton);
  QTest::mouseClick(box.HyperLinkSupport, Qt::LeftButton);
  // The opener is cleared before the assertions, so a failing ASSERT cannot leave it capturing the
  // local list.
  THyperLinkLabel::SetUrlOpener({});
  ASSERT_EQ(opened.size(), 2);
  EXPECT_EQ(opened[0], QUrl(ProgramWebAddress()));
  EXPECT_EQ(opened[1].scheme(), "mailto");
}

TEST(AboutBox, BackgroundRunsFromShadowToWhite) {
  TVX_AboutBox box;
  // Hiding every child leaves only the box's own background in the grab.
  for (QWidget* w : box.findChildren<QWidget*>()) w->hide();
  const QImage img = box.grab().toImage();
  EXPECT_EQ(img.pixel(339, 5), qRgb(255, 255, 255));
  const QColor left(img.pixel(0, 5)), shadow = ToQColor(clBtnShadow);
  // The left edge must lie close to the shadow colour. For example, a shadow red of 160 allows a
  // difference of 95 / 60 + 1 = 2.
  EXPECT_LE(std::abs(left.red() - shadow.red()), (255 - shadow.red()) / 60 + 1);
  EXPECT_NE(img.pixel(0, 5), img.pixel(339, 5));
}

TEST(AboutBox, CloseButtonAndAnyKeyEndTheModalRun) {
  // The Close button, a letter and a function key each end the run; the guard's code 99 would mean
  // that nothing did.
  for (int how = 0; how < 3; ++how) {
    TVX_AboutBox box;
    // A zero-delay timer fires only once exec() runs its event loop, so the click or key arrives
    // during the modal run.
    QTimer::singleShot(0, [&] {
      if (how == 0) QTest::mouseClick(box.OKButton, Qt::LeftButton);
      else QTest::keyClick(&box, how == 1 ? Qt::Key_A : Qt::Key_F5);
    });
    // The timer is bound to box, so a pending guard is dropped when that pass's box is destroyed.
    QTimer::singleShot(2000, &box, [&] { box.done(99); });  // guard: never hang
    // Rejected in all three passes shows that a letter or function key closes the box just as
    // Close does.
    EXPECT_EQ(box.exec(), QDialog::Rejected) << how;
    EXPECT_FALSE(box.isVisible()) << how;
  }
}

}  // namespace
