// The plot engine reading a plain sheet: apex values with their Missing flags and the coordinates
// they give, plot states, style values, tie and line keys, tagged rows, the choosers' variable list
// and the default choice of variables.
#include <gtest/gtest.h>

#include "FakePlotSheet.h"
#include "common/PlotEngineProbe.h"
#include "graphs/VXPlotEngine.h"
#include "platform/Locale.h"

class PlotSheetTest : public ::testing::Test {
 protected:
  PlotSheetTest() : format(FixedFormatSettings()) { engine.SetPlotSheet(&sheet); }
  // Sizes the engine for the sheet and reads the apex columns (0 none).
  void Load(std::initializer_list<int> ApexCols) {
    engine.ResizeRows(sheet.RowCount());
    int i = 0;
    for (int c : ApexCols) engine.ReadApexColumn(i++, c);
    engine.ComputePlotState();
    engine.ComputeCoords();
  }
  TScopedFormatSettings format;
  TFakeSheet sheet;
  TPlotEngine engine;
};

TEST_F(PlotSheetTest, TriangularCoordinatesAndFlags) {
  sheet.names = {"A", "B", "C"};
  sheet.SetRows({{"2", "3", "5"}, {"0", "0", "0"}, {"-1", "-1", "1"}, {"1", "", "1"}, {"10", "1", "1"}});
  Load({1, 2, 3});
  ASSERT_EQ(engine.PlotState(), 1);
  const auto& p = engine.TriPoints();
  EXPECT_TRUE(p[1].Plottable);
  EXPECT_FALSE(p[1].Negative);
  EXPECT_NEAR(p[1].X, 0.35, 1e-15);
  EXPECT_NEAR(p[1].Y, 0.25980762113532, 1e-15);
  EXPECT_FALSE(p[2].Plottable);  // zero sum
  EXPECT_FALSE(p[2].Negative);
  EXPECT_FALSE(p[3].Plottable);  // negative sum: coordinates of (1, 1, -1)
  EXPECT_TRUE(p[3].Negative);
  EXPECT_NEAR(p[3].X, 1.5, 1e-15);
  EXPECT_NEAR(p[3].Y, 0.8660254037844, 1e-15);
  EXPECT_TRUE(p[4].MissingB);  // empty cell
  EXPECT_TRUE(engine.TetPoints()[4].MissingB);
  EXPECT_FALSE(p[4].MissingA || p[4].MissingC);
  EXPECT_FALSE(p[4].Plottable);
  EXPECT_TRUE(p[5].Plottable);
  EXPECT_NEAR(p[5].X, 10.0 / 12 + 0.5 / 12, 1e-15);

  // Apex A divided by 10: (10, 1, 1) becomes the centre.
  ChangePlotSettings(engine, [&](TPlotSettings& ps) { ps.FCoordScaling = true; });
  ChangePlotSettings(engine, [&](TPlotSettings& ps) { ps.FApexScale[0] = TApexScale{10, true}; });
  engine.ComputeCoords();
  EXPECT_NEAR(p[5].X, 0.5, 1e-15);
  EXPECT_NEAR(p[5].Y, 0.8660254037844 / 3, 1e-15);
  EXPECT_NEAR(p[1].X, (0.2 + 0.5 * 3) / 8.2, 1e-15);  // (0.2, 3, 5)

  // A cell that holds no number keeps the value read before and sets Missing again; filled, it
  // clears it.
  sheet.cells[{2, 4}] = "4";
  engine.ReadApexColumn(1, 2);
  EXPECT_FALSE(p[4].MissingB);
  EXPECT_EQ((*engine.ApexValues()[1])[4], 4);
  sheet.cells[{2, 4}] = "text";
  engine.ReadApexColumn(1, 2);
  EXPECT_TRUE(p[4].MissingB);
  EXPECT_EQ((*engine.ApexValues()[1])[4], 4);
  engine.ReadApexColumn(1, 0);
  EXPECT_FALSE(engine.ApexValues()[1]);
}

TEST_F(PlotSheetTest, PlotStates) {
  sheet.names = {"P", "Q", "R", "S"};
  sheet.SetRows({{"1", "2", "3", "4"}});
  struct Case {
    std::initializer_list<int> cols;
    int state;
  } cases[] = {{{1, 2, 3, 0}, 1}, {{1, 2, 3, 4}, 2}, {{1, 2, 0, 4}, 0}, {{1, 2, 0, 0}, 0}, {{0, 2, 3, 4}, 0}};
  for (const Case& c : cases) {
    Load(c.cols);
    EXPECT_EQ(engine.PlotState(), c.state);
  }
}

TEST_F(PlotSheetTest, StyleValuesFromCells) {
  sheet.names = {"Symbol", "Color", "Size"};
  sheet.SetRows({{"#20", "$0000FF", "-3"},
                 {"-5.5", "3", "1500"},
                 {"2.5", "15", "abc"},
                 {"abc", "x", "2.5"},
                 {"", "$FF00FF00", "1e300"},
                 {"#1e300", "1e20", ""},
                 {"#-41", "-2.5", "7"}});
  engine.ResizeRows(sheet.RowCount());
  ChangePlotSettings(engine, [&](TPlotSettings& ps) { ps.FDefSymbShape = 7; });
  ChangePlotSettings(engine, [&](TPlotSettings& ps) { ps.FDefSymbColor = 0x123456; });
  ChangePlotSettings(engine, [&](TPlotSettings& ps) { ps.FDefSymbSize = 44; });
  engine.ReadStyleColumn(skShape, 1);
  engine.ReadStyleColumn(skColor, 2);
  engine.ReadStyleColumn(skSize, 3);
  ASSERT_TRUE(engine.SymbolShapes() && engine.SymbolColors() && engine.SymbolSizes());
  const std::vector<uint8_t> shapes{0, 1, 6, 2, 7, 7, 7, 3};
  const std::vector<TColor> colors{0, 0x0000FF, 0x008000, 0x123456, 0x123456, 0x00FF00, 0x123456, 0xFF0000};
  const std::vector<int> sizes{0, 0, 1000, 44, 2, 1000, 44, 7};
  for (int r = 1; r <= 7; ++r) {
    EXPECT_EQ((*engine.SymbolShapes())[r], shapes[r]) << r;
    EXPECT_EQ((*engine.SymbolColors())[r], colors[r]) << r;
    EXPECT_EQ((*engine.SymbolSizes())[r], sizes[r]) << r;
  }
  EXPECT_FALSE(engine.Settings().FUseDefShape || engine.Settings().FUseDefColor || engine.Settings().FUseDefSize);

  engine.ReadStyleColumn(skShape, 0);
  EXPECT_FALSE(engine.SymbolShapes());
  EXPECT_TRUE(engine.Settings().FUseDefShape);

  engine.ReadStyleColumn(skLabel, 1);
  EXPECT_TRUE(engine.HasLabelVar());
  EXPECT_FALSE(engine.Settings().FUseCaseNumbers);
  engine.ReadStyleColumn(skLabel, 0);
  EXPECT_FALSE(engine.HasLabelVar());
  EXPECT_TRUE(engine.Settings().FUseCaseNumbers);
}

TEST_F(PlotSheetTest, TieAndLineKeys) {
  sheet.names = {"Tielin"};
  sheet.SetRows({{"b"}, {"a"}, {""}, {"B"}, {"A"}, {"c"}, {"a"}});
  engine.ResizeRows(sheet.RowCount());
  engine.ReadStyleColumn(skTieLine, 1);
  engine.ReadStyleColumn(skLinReg, 1);
  EXPECT_TRUE(engine.HasTieVar() && engine.HasLineVar());
  for (const TCaseKeyList* list : {&engine.TieSets(), &engine.LineSets()}) {
    QStringList keys;
    std::vector<int> rows;
    for (int i = 0; i < list->Count(); ++i) {
      keys << list->Strings(i);
      rows.push_back(list->Objects(i));
    }
    // Case is ignored; equal keys keep ascending rows; the empty cell joins nothing.
    EXPECT_EQ(keys, (QStringList{"a", "A", "a", "b", "B", "c"}));
    EXPECT_EQ(rows, (std::vector<int>{2, 5, 7, 1, 4, 6}));
  }
  engine.ReadStyleColumn(skTieLine, 0);
  EXPECT_FALSE(engine.HasTieVar());
  EXPECT_EQ(engine.TieSets().Count(), 0);
}

TEST_F(PlotSheetTest, TaggedRows) {
  sheet.SetRows({{}, {}, {}, {}});
  sheet.taggedRows = {2, 4};
  engine.ResizeRows(sheet.RowCount());
  engine.ReadTaggedFlags();
  EXPECT_EQ(engine.CaseTagged(), (std::vector<uint8_t>{0, 0, 1, 0, 1}));
}

TEST_F(PlotSheetTest, VariableListAndDefaultChoice) {
  sheet.names = {"V1", "V2", "V3", "V4", "V5", "V6", "COLOR", "label", "Size", "size", "Tielin", "linreg"};
  sheet.tagged = {1, 2, 3, 4, 5, 6, 11};
  const QStringList items = PlotVariableItems(sheet);
  ASSERT_EQ(items.size(), 13);
  EXPECT_EQ(items[0], "(No Selection)");
  EXPECT_EQ(items[7], "COLOR");
  EXPECT_EQ(FindPlotVariable(items, "color"), 7);
  EXPECT_EQ(FindPlotVariable(items, "SIZE"), 9);  // the first of two matches
  EXPECT_EQ(FindPlotVariable(items, "V7"), -1);

  const TPlotVariableChoice choice = AutoAssignedPlotVariables(sheet);
  // The first four of the system set; a style name inside the system set is not taken.
  EXPECT_EQ(choice.Apex, (std::array<int, 4>{1, 2, 3, 4}));
  // Shape none, colour 7, size the last of two matches, label 8, tie line none, lines 12.
  EXPECT_EQ(choice.Style, (std::array<int, 6>{-1, 7, 10, 8, -1, 12}));

  sheet.tagged = {2, 5};
  EXPECT_EQ(AutoAssignedPlotVariables(sheet).Apex, (std::array<int, 4>{2, 5, -1, -1}));
}

TEST_F(PlotSheetTest, ChoicesInColumns) {
  engine.SetChoices({}, {3, 5, 0, 7}, {0, 5, 0, 2, 9, 0}, -1);
  struct Case {
    int First, Last;
    unsigned Hit;
  } cases[] = {{5, 5, 0x2u | 0x20u}, {1, 4, 0x1u | 0x80u}, {6, 20, 0x8u | 0x100u}, {0, 0, 0}, {7, 6, 0}};
  for (const Case& c : cases) EXPECT_EQ(engine.ChoicesInColumns(c.First, c.Last), c.Hit) << c.First << ".." << c.Last;
}
