// The data window's number-format rules, without its windows.
#include <gtest/gtest.h>

#include "datawindow/NumFormatRules.h"

// Each case steps once up or down, then checks the result and whether anything changed. Fixed and
// number formats move Digits between 0 and 15. Exponent moves Precision between 2 and 15 and
// leaves Digits alone. General never changes. The format kind never changes in any case.
TEST(NumFormatStepTest, DigitsStopAtTheirLimits) {
  struct Case {
    TFloatFormat format;
    int precision, digits;
    bool inc;
    int wantPrecision, wantDigits;
    bool changed;
  };
  const Case cases[] = {
      {ffFixed, 15, 3, true, 15, 4, true},     {ffFixed, 15, 15, true, 15, 15, false},
      {ffNumber, 15, 0, false, 15, 0, false},  {ffNumber, 15, 2, false, 15, 1, true},
      {ffExponent, 15, 3, true, 15, 3, false}, {ffExponent, 2, 3, false, 2, 3, false},
      {ffExponent, 6, 3, false, 5, 3, true},   {ffGeneral, 6, 3, true, 6, 3, false},
      {ffExponent, 14, 3, true, 15, 3, true},  {ffFixed, 15, 1, false, 15, 0, true},
  };
  for (const Case& c : cases) {
    TNumFormat nf{c.format, TPrecision(c.precision), TDigits(c.digits)};
    EXPECT_EQ(StepNumFormatDigits(nf, c.inc), c.changed) << c.format << ' ' << c.precision << ' ' << c.digits;
    EXPECT_EQ(nf.Format, c.format);
    EXPECT_EQ(nf.Precision, c.wantPrecision);
    EXPECT_EQ(nf.Digits, c.wantDigits);
  }
}

// Each sample renders one number in the given notation. Number notation adds thousand separators.
// General notation here uses neither the precision nor the digits passed to it.
TEST(NumFormatRulesTest, SampleAndNoteByNotation) {
  EXPECT_EQ(NumberSample(ffNumber, 15, 2), "1,234.12");
  EXPECT_EQ(NumberSample(ffNumber, 15, 3), "1,234.123");
  EXPECT_EQ(NumberSample(ffFixed, 2, 4), "1234.1235");  // the precision box plays no part in fixed notation
  EXPECT_EQ(NumberSample(ffGeneral, 2, 0), "1234.12345678901");
  EXPECT_EQ(NumberSample(ffExponent, 4, 2), "1.234E+3");
  EXPECT_TRUE(NumberNote(ffNumber).endsWith("include thousand (,) separators."));
  EXPECT_TRUE(NumberNote(ffGeneral).startsWith("General: "));
}
