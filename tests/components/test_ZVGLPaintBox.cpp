/*
 * Checks TZVGLPaintBox on its defaults, its painting, its setters, its canvas state and its focus
 * and key handling. Paint tests grab the widget into an image and read single pixels, so no window
 * is needed. The repaint test shows the box and counts OnPaint calls. The focus test puts two
 * boxes on one form and drives them with QTest clicks and keys.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "components/ZVGLPaintBox.h"

namespace {

TEST(PaintBox, PaintsBackgroundThenOwnerBufferedOrNot) {
  TZVGLPaintBox box;
  // A new box is expected to be 60 by 40, so (59, 39) further down is its bottom-right pixel.
  EXPECT_EQ(box.size(), QSize(60, 40));
  EXPECT_EQ(box.Color(), clAppWorkSpace);
  EXPECT_TRUE(box.AllowPaintCanvasClipping());
  EXPECT_FALSE(box.BufferedPaintCanvas());
  EXPECT_FALSE(box.WantDefaultBkgrnd());
  EXPECT_TRUE(box.WantArrowKeys());

  box.SetColor(clYellow);
  // With the default background on, the yellow Color fills the whole box before OnPaint runs. The
  // corner pixels check this fill.
  box.SetWantDefaultBkgrnd(true);
  QObject* sender = nullptr;
  box.OnPaint = [&](QObject* s) {
    sender = s;
    TCanvas& c = box.Canvas();
    c.Brush().Color = clBlue;
    c.FillRect(TRect{10, 10, 20, 20});
  };
  // Both paths, direct and buffered, must give the same image and pass the box itself as sender.
  for (bool buffered : {false, true}) {
    box.SetBufferedPaintCanvas(buffered);
    const QImage img = box.grab().toImage();
    EXPECT_EQ(img.pixel(0, 0), qRgb(255, 255, 0)) << buffered;
    EXPECT_EQ(img.pixel(59, 39), qRgb(255, 255, 0));
    EXPECT_EQ(img.pixel(10, 10), qRgb(0, 0, 255));
    // FillRect covers (10, 10) but not (20, 20), so the right and bottom edges of the rectangle
    // are exclusive.
    EXPECT_EQ(img.pixel(20, 20), qRgb(255, 255, 0));
    EXPECT_EQ(sender, &box);
  }
}

TEST(PaintBox, SettersRepaintOnlyOnChange) {
  TZVGLPaintBox box;
  int paints = 0;
  box.OnPaint = [&](QObject*) { ++paints; };
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  // Flushes the paints from showing the window so they do not count towards the first step.
  QCoreApplication::processEvents();
  struct Step {
    std::function<void()> set;
    int repaints;
    const char* what;
  };
  const Step steps[] = {
      {[&] { box.SetBufferedPaintCanvas(true); }, 1, "buffer on"},
      {[&] { box.SetBufferedPaintCanvas(true); }, 0, "buffer on again"},
      {[&] { box.SetWantDefaultBkgrnd(true); }, 1, "background on"},
      {[&] { box.SetWantDefaultBkgrnd(true); }, 0, "background on again"},
      {[&] { box.SetAllowPaintCanvasClipping(false); }, 1, "clipping off"},
      {[&] { box.SetAllowPaintCanvasClipping(true); }, 0, "clipping on"},
  };
  for (const Step& s : steps) {
    const int before = paints;
    s.set();
    EXPECT_EQ(paints - before, s.repaints) << s.what;
  }
}

TEST(PaintBox, CanvasStateOutlivesAPaint) {
  TZVGLPaintBox box;
  box.Canvas().Pen().Color = clRed;
  box.Canvas().Font().Height = -20;
  EXPECT_GT(box.Canvas().TextWidth("Dezavu"), 0);
  TColor seen = clNone;
  box.OnPaint = [&](QObject*) {
    seen = box.Canvas().Pen().Color;
    box.Canvas().Brush().Color = clGreen;
  };
  // Grabbing forces one paint without showing the box.
  box.grab();
  EXPECT_EQ(seen, clRed);
  EXPECT_EQ(box.Canvas().Brush().Color, clGreen);
  EXPECT_EQ(box.Canvas().Font().Height, -20);
}

TEST(PaintBox, ClickTakesFocusAndArrowKeysAreClaimedOnRequest) {
  QWidget form;
  form.resize(200, 60);
  auto* a = new TZVGLPaintBox(&form);
  auto* b = new TZVGLPaintBox(&form);
  b->move(100, 0);
  b->setFocusPolicy(Qt::StrongFocus);
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

  // The press alone may give the focus; the click handler hands it away again, so only the focus
  // taken after the click event leaves it on a.
  int clicks = 0;
  bool focusedInHandler = true;
  std::vector<int> keys;
  a->OnClick = [&](QObject*) {
    ++clicks;
    b->setFocus(Qt::OtherFocusReason);
    // False here shows that OnClick runs before the box takes focus from the click.
    focusedInHandler = a->hasFocus();
  };
  a->OnKeyDown = [&](QObject*, int& Key, TShiftState) { keys.push_back(Key); };
  QTest::mouseClick(a, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(focusedInHandler);
  EXPECT_TRUE(a->hasFocus());
  a->OnClick = [&](QObject*) { ++clicks; };

  QTest::keyClick(a, Qt::Key_Left);
  QTest::keyClick(a, Qt::Key_Down);
  EXPECT_EQ(keys, (std::vector<int>{VK_LEFT, VK_DOWN}));
  EXPECT_TRUE(a->hasFocus());

  // Once arrow keys are not claimed, Right moves focus on to b and never reaches OnKeyDown.
  a->SetWantArrowKeys(false);
  QTest::keyClick(a, Qt::Key_Right);
  EXPECT_EQ(keys.size(), 2u);
  EXPECT_TRUE(b->hasFocus());
}

}  // namespace
