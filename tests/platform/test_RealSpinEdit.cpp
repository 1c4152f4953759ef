// The real-number spin edit: its range, its two kinds of step and typing into it.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "platform/Locale.h"
#include "platform/RealSpinEdit.h"

TEST(RealSpinEdit, StaysInItsRangeAndFollowsTyping) {
  TRealSpinEdit s;
  s.SetRange(0.000001, 100);
  s.SetIncrement(10);
  s.SetStepKind(TRealSpinEdit::skMultiply);
  int changes = 0;
  s.OnChange = [&](QObject*) { ++changes; };
  s.SetValue(50);
  s.stepBy(1);
  EXPECT_DOUBLE_EQ(s.Value(), 100);
  s.SetValue(0.00001);
  s.stepBy(-3);
  EXPECT_DOUBLE_EQ(s.Value(), 0.000001);
  EXPECT_EQ(changes, 4);
  TScopedFormatSettings fs{FixedFormatSettings()};
  s.SetValue(0.00003);
  EXPECT_EQ(s.text(), QStringLiteral("3E-5"));
  // Text that is no number does not move the value; leaving shows it again.
  for (const char* typed : {"abc", "-"}) {
    s.Edit()->clear();
    QTest::keyClicks(s.Edit(), QString::fromLatin1(typed));
    EXPECT_DOUBLE_EQ(s.Value(), 0.00003) << typed;
  }
  emit s.editingFinished();
  EXPECT_EQ(s.text(), QStringLiteral("3E-5"));
  // Each keystroke that leaves a number in range sets it; one past the range does not.
  s.Edit()->clear();
  QTest::keyClicks(s.Edit(), QStringLiteral("500"));
  EXPECT_DOUBLE_EQ(s.Value(), 50);
  emit s.editingFinished();
  EXPECT_EQ(s.text(), QStringLiteral("50"));
}
