/*
 * Checks the colour helpers against tables of worked cases, and checks GradientFill by drawing on
 * a recording canvas whose fill records give each band's rectangle and colour. Bands sets an odd
 * brush first, so each call also shows that the fill hands the caller's brush back and draws every
 * band solid. The last test draws the same gradient onto an image through a Qt canvas and compares
 * its corner pixels with the recorded bands.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <limits>

#include "components/VoduvaLibrary.h"

namespace {

TEST(ColorHelpers, DarkenColor) {
  struct C {
    TColor color;
    int percent;
    TColor expected;
  };
  // The percents run from zero past 100 in both signs and down to the int minimum, so range and
  // sign handling are pinned beside the rounding of each channel.
  const C cases[] = {
      {RGB(1, 3, 5), 50, RGB(0, 2, 2)},             // 0.5, 1.5, 2.5 round to even
      {0x00FFFFFF, 50, RGB(128, 128, 128)},         // 127.5 -> 128
      {0x00FFFFFF, 0, 0x00FFFFFF},                  // no change
      {0x00FFFFFF, 150, 0x00FFFFFF},                // beyond 100: no change
      {0x00FFFFFF, -150, 0x00FFFFFF},
      {RGB(200, 100, 10), 30, RGB(140, 70, 7)},
      {RGB(200, 100, 10), -30, RGB(140, 70, 7)},    // the sign is ignored
      {RGB(200, 100, 10), 100, RGB(0, 0, 0)},
      {RGB(200, 100, 10), 101, RGB(200, 100, 10)},
      {clBtnFace, 50, RGB(8, 0, 0)},                // a system colour is taken as bytes; top byte cleared
      {RGB(10, 20, 30), std::numeric_limits<int>::min(), RGB(10, 20, 30)},
  };
  for (const C& c : cases)
    EXPECT_EQ(DarkenColor(c.color, c.percent), c.expected) << std::hex << c.color << " " << std::dec << c.percent;
}

TEST(ColorHelpers, LightenColor) {
  struct C {
    TColor color;
    int percent;
    TColor expected;
  };
  // Lightening moves each channel toward 255 by the percent of its distance: red 10 at 10% adds
  // 245 * 0.1 = 24.5, rounded to 24, giving 34.
  const C cases[] = {
      {0x00000000, 100, 0x00FFFFFF},
      {0x00000000, 0, 0x00000000},
      {0x00000000, 101, 0x00000000},
      {RGB(0, 1, 255), 50, RGB(128, 128, 255)},     // 127.5 -> 128, 1 + 127 -> 128
      {RGB(0, 1, 255), -50, RGB(128, 128, 255)},
      {RGB(10, 20, 30), 10, RGB(34, 44, 52)},       // 24.5 -> 24, 23.5 -> 24, 22.5 -> 22
      {static_cast<TColor>(0x12345678), 100, 0x00FFFFFF},
  };
  for (const C& c : cases)
    EXPECT_EQ(LightenColor(c.color, c.percent), c.expected) << std::hex << c.color << " " << std::dec << c.percent;
}

struct Band {
  TRect rect;
  TColor color;
};

// Returns one band per recorded fill, in drawing order; any record that is not a solid rectangle
// fill fails the calling test.
std::vector<Band> Bands(const TRect& r, int steps, TColor a, TColor b, TGradientDirection d) {
  TRecordingCanvas rec;
  rec.Brush().Color = clFuchsia;
  rec.Brush().Style = bsCross;
  GradientFill(rec, r, steps, a, b, d);
  EXPECT_EQ(rec.Brush().Color, clFuchsia);  // the caller's brush comes back
  EXPECT_EQ(rec.Brush().Style, bsCross);
  std::vector<Band> out;
  for (const auto& x : rec.Records()) {
    EXPECT_EQ(x.Kind, TCanvasRecord::rkFillRect);
    EXPECT_EQ(x.Brush.Style, bsSolid);
    out.push_back({x.Rect, x.Brush.Color});
  }
  return out;
}

TEST(ColorHelpers, GradientBandsAndColours) {
  // Width 10 in 4 steps: band size 2.5, edges 0, 2 (2.5), 5, 8 (7.5), 10; colours from one step
  // past the start to the end colour.
  auto b = Bands(TRect{0, 0, 10, 6}, 4, RGB(0, 0, 0), RGB(10, 0, 255), gfLeftToRight);
  ASSERT_EQ(b.size(), 4u);
  const int edges[] = {0, 2, 5, 8, 10};
  const TColor colors[] = {RGB(2, 0, 64), RGB(5, 0, 128), RGB(8, 0, 191), RGB(10, 0, 255)};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(b[i].rect, (TRect{edges[i], 0, edges[i + 1], 6})) << i;
    EXPECT_EQ(b[i].color, colors[i]) << i;
  }

  // Top to bottom, moved by the rectangle's corner; falling channels.
  b = Bands(TRect{5, 7, 15, 17}, 4, RGB(255, 255, 255), RGB(0, 0, 0), gfTopToBottom);
  ASSERT_EQ(b.size(), 4u);
  const int vedges[] = {7, 9, 12, 15, 17};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(b[i].rect, (TRect{5, vedges[i], 15, vedges[i + 1]})) << i;
  EXPECT_EQ(b[0].color, RGB(191, 191, 191));  // 255 - 63.75 -> 255 + (-64)
  EXPECT_EQ(b[3].color, RGB(0, 0, 0));

  // A step count of zero or below draws nothing.
  EXPECT_TRUE(Bands(TRect{0, 0, 10, 10}, 0, clBlack, clWhite, gfTopToBottom).empty());
  EXPECT_TRUE(Bands(TRect{0, 0, 10, 10}, -3, clBlack, clWhite, gfTopToBottom).empty());
}

TEST(ColorHelpers, AboutBoxGradientEndsWhite) {
  // 60 bands from the button shadow (looked up) to white over 340 x 228.
  QImage img(340, 228, QImage::Format_RGB32);
  img.fill(Qt::black);
  {
    TQtCanvas c(&img);
    GradientFill(c, TRect{0, 0, 340, 228}, 60, clBtnShadow, clWhite, gfLeftToRight);
  }
  const TColor shadow = ColorToRGB(clBtnShadow);
  const auto b = Bands(TRect{0, 0, 340, 228}, 60, clBtnShadow, clWhite, gfLeftToRight);
  ASSERT_EQ(b.size(), 60u);
  // Neighbouring bands share an edge, and the last ends at 340, so no column of the rectangle is
  // left unpainted.
  for (size_t i = 1; i < b.size(); ++i) EXPECT_EQ(b[i].rect.Left, b[i - 1].rect.Right);
  EXPECT_EQ(b.back().rect.Right, 340);
  // The bottom-right pixel lies in the last band, which takes the end colour exactly.
  EXPECT_EQ(img.pixel(339, 227), qRgb(255, 255, 255));
  // The top-left pixel lies in band 0, so the image and the recording agree on its colour.
  EXPECT_EQ(FromQColor(QColor(img.pixel(0, 0))), b[0].color);
  EXPECT_NE(b[0].color, shadow);  // the start colour itself is never drawn
}

}  // namespace
