// The colour-picker button, the real-number spin edit and the symbol combo box.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QToolButton>

#include "platform/ColorPickerButton.h"
#include "platform/RealSpinEdit.h"
#include "platform/SymbolComboBox.h"
#include "platform/UiServices.h"

TEST(ColorPickerButton, OnlyTheUsersChoicesRaiseOnChange) {
  TScopedUiServices ui;
  TColorPickerButton b;
  int changes = 0;
  b.OnChange = [&](QObject* Sender) {
    EXPECT_EQ(Sender, &b);
    ++changes;
  };
  b.SetColor(clRed);
  EXPECT_EQ(b.Color(), clRed);
  EXPECT_EQ(changes, 0);

  // A cell of the drop-down's grid.
  auto* cell = b.DropDown()->findChild<QToolButton*>(QStringLiteral("ColorCell12"));
  ASSERT_NE(cell, nullptr);
  cell->click();
  EXPECT_EQ(b.Color(), TColorPickerButton::StandardColors[12]);
  EXPECT_EQ(changes, 1);

  // The dialog item starts from the current colour; Cancel changes nothing.
  EXPECT_EQ(b.MoreColorsCaption(), "&More colors...");
  ui.ui.answers.push_back({0, {}, clGreen, {}, 1, false});
  b.MoreColorsClick();
  EXPECT_EQ(b.Color(), clBlue);
  EXPECT_EQ(changes, 1);
  ui.ui.answers.push_back({1, {}, 0x123456, {}, 1, false});
  b.MoreColorsClick();
  EXPECT_EQ(b.Color(), 0x123456);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(ui.ui.Count(TUiRequest::Color), 2);
}

// The default entry and the system colours are there only when asked for; the default entry tells
// its handler first, then chooses the default colour.
TEST(ColorPickerButton, DefaultEntryAndSystemColours) {
  TColorPickerButton b;
  EXPECT_FALSE(b.DefaultItem()->isVisible());
  EXPECT_FALSE(b.ShowSystemColors());
  b.SetDefaultText(QStringLiteral("Predetermined"));
  b.SetDefaultColor(0xBAF0F8);
  b.SetShowSystemColors(true);
  EXPECT_TRUE(b.DefaultItem()->isVisible());
  EXPECT_EQ(b.DropDown()->actions().first(), b.DefaultItem());
  EXPECT_TRUE(b.ShowSystemColors());
  std::vector<QString> events;
  b.OnDefaultSelect = [&](QObject*) { events.push_back(QStringLiteral("default ") + ColorToString(b.Color())); };
  b.OnChange = [&](QObject*) { events.push_back(QStringLiteral("change ") + ColorToString(b.Color())); };
  b.SetColor(clRed);
  b.DefaultItem()->trigger();
  EXPECT_EQ(events, (std::vector<QString>{"default clRed", "change $00BAF0F8"}));
  auto* face = b.DropDown()->findChild<QToolButton*>(QStringLiteral("ColorCell31"));
  ASSERT_NE(face, nullptr);
  face->click();
  EXPECT_EQ(b.Color(), clBtnFace);
  EXPECT_EQ(b.Cell(31), face);
  EXPECT_EQ(b.Cell(41), nullptr);
}

// Typing is limited to MaxLength characters; the arrows reach every value of the range.
TEST(RealSpinEdit, TypingLimitAndSteps) {
  TRealSpinEdit e;
  e.SetRange(1, 1000);
  e.SetMaxLength(3);
  e.SetValue(1);
  int changes = 0;
  e.OnChange = [&](QObject*) { ++changes; };
  e.findChild<QLineEdit*>()->selectAll();
  QTest::keyClicks(&e, "1234");
  EXPECT_EQ(e.Value(), 123);
  e.SetValue(999);
  e.stepBy(1);
  EXPECT_EQ(e.Value(), 1000);
  e.stepBy(1);
  EXPECT_EQ(e.Value(), 1000);
  EXPECT_GE(changes, 3);

  // Not typed into: keys are refused, the arrows still step by the increment.
  TRealSpinEdit d;
  d.SetRange(2, 100);
  d.SetIncrement(2);
  d.SetEditorEnabled(false);
  d.SetValue(10);
  d.findChild<QLineEdit*>()->selectAll();
  QTest::keyClicks(&d, "44");
  EXPECT_EQ(d.Value(), 10);
  d.stepBy(1);
  EXPECT_EQ(d.Value(), 12);
  EXPECT_EQ(d.AsInteger(), 12);
}

TEST(SymbolComboBox, ItemsTakeTheStripsImagesInOrder) {
  QPixmap strip(30, 10);
  strip.fill(Qt::white);
  {
    QPainter p(&strip);
    p.fillRect(10, 0, 10, 10, Qt::red);
  }
  TSymbolComboBox box;
  box.SetImages(strip, 10);
  ASSERT_EQ(box.ImageCount(), 3);
  for (int k = 0; k < 4; ++k) box.AddItem(QString::number(k));
  EXPECT_EQ(box.Image(1).toImage().pixelColor(5, 5), QColor(Qt::red));
  EXPECT_EQ(box.Image(0).toImage().pixelColor(5, 5), QColor(Qt::white));
  EXPECT_FALSE(box.itemIcon(1).isNull());
  EXPECT_TRUE(box.itemIcon(3).isNull());
}
