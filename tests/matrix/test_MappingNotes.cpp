// What the coordinate mapping says about its transformation matrix, without the dialog.
#include <gtest/gtest.h>

#include "matrix/MappingNotes.h"

TEST(MappingNotesTest, KindOfMappingBySize) {
  const struct {
    int m, n;
    const char* kind;
  } cases[] = {
      {3, 2, "Type of mapping implied: Overdetermined (you would expect a \"best fit\" mapping)"},
      {2, 3, "Type of mapping implied: Underdetermined (you would expect one exact, but non-unique mapping)"},
      {2, 2, "Type of mapping implied: Determined (you would expect an exact, unique mapping)"},
  };
  for (const auto& c : cases) {
    // A rank of min(m, n) is full rank, so each of these sizes gives no degeneracy and a 7-line
    // memo.
    const TMappingNotes notes = MappingNotes(c.m, c.n, std::min(c.m, c.n));
    ASSERT_EQ(notes.Memo.size(), 7) << c.m << c.n;
    EXPECT_EQ(notes.Memo[0], QStringLiteral("Components in the current system set (tagged variables): %1").arg(c.m));
    EXPECT_EQ(notes.Memo[1], QStringLiteral("Components in the new set (selected cases): %1").arg(c.n));
    EXPECT_EQ(notes.Memo[2], QString::fromLatin1(c.kind));
    EXPECT_EQ(notes.Memo[3], "");
    EXPECT_EQ(notes.Memo[4], "Notes on the transformation matrix");
    // The separator line under the heading is five middle dots.
    EXPECT_EQ(notes.Memo[5], QString(5, QChar(0x00B7)));
    EXPECT_TRUE(notes.Memo[6].startsWith("No degeneracy problems detected")) << notes.Memo[6].toStdString();
    EXPECT_FALSE(notes.Degenerate);
  }
}

TEST(MappingNotesTest, WeightsOnlyForAFullRankOverdeterminedMapping) {
  const struct {
    int m, n, rank;
    bool degenerate, enabled, apply;
  } cases[] = {
      {3, 2, 2, false, true, true},    // overdetermined, full rank
      {3, 2, 1, true, false, false},   // overdetermined, degenerate
      {2, 3, 2, false, false, false},  // underdetermined
      {2, 2, 2, false, false, false},  // determined
      {2, 2, 1, true, false, false},
  };
  for (const auto& c : cases) {
    const TMappingNotes notes = MappingNotes(c.m, c.n, c.rank);
    EXPECT_EQ(notes.Degenerate, c.degenerate) << c.m << c.n << c.rank;
    EXPECT_EQ(notes.WeightsEnabled, c.enabled) << c.m << c.n << c.rank;
    EXPECT_EQ(notes.ApplyWeights, c.apply) << c.m << c.n << c.rank;
  }
  const TMappingNotes degenerate = MappingNotes(3, 2, 1);
  // A degenerate mapping puts a warning in place of the no-degeneracy line and adds an 8th line
  // pointing to Matrix/SVD.
  ASSERT_EQ(degenerate.Memo.size(), 8);
  EXPECT_EQ(degenerate.Memo[6],
            "Warning: intrinsic degeneracies detected. Click on the \"Advanced\" tab for more information.");
  EXPECT_TRUE(degenerate.Memo[7].endsWith("issue the Matrix/SVD... command with the same range of cases selected."));
}

TEST(MappingNotesTest, PlusNamesWeighHundredWhenOverdetermined) {
  // A name containing "+" weighs 100, but only when the mapping is overdetermined.
  EXPECT_EQ(DefaultMappingWeight("Al2O3+Fe2O3", true), 100.0);
  EXPECT_EQ(DefaultMappingWeight("SiO2", true), 1.0);
  EXPECT_EQ(DefaultMappingWeight("Al2O3+Fe2O3", false), 1.0);
}
