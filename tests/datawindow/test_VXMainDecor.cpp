// The data window's cell decorations (read back from the painted sheet) and its link to the graphs
// window: the markers, the change notices and Plot In, with the program's own windows wired as at
// start-up.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "common/PlotEngineProbe.h"
#include "common/TestEnv.h"
#include "components/VoduvaLibrary.h"
#include "datawindow/VXMain.h"
#include "datawindow/VxStartup.h"
#include "graphs/VXGraphs.h"
#include "graphs/Vxsett.h"
#include "platform/Locale.h"
#include "platform/UiServices.h"
#include "common/MainPrefs.h"

namespace {

TEST(CellCodes, ColourAndSymbolTexts) {
  struct ColorCase {
    const char* text;
    bool code;
    TColor color;
  };
  const ColorCase colors[] = {
      {"$0000FF", true, 0x0000FF}, {"$FF0000", true, 0xFF0000}, {"$ab", true, 0xAB},
      {"$80000005", true, static_cast<TColor>(0x80000005u)},  // a system colour, as the platform reads it
      {"$", false, 0},             {"$xyz", false, 0},          {"$12 ", false, 0},
      {"$123456789", false, 0},  // more than 32 bits
      {"#5", false, 0},            {"", false, 0},
  };
  for (const ColorCase& c : colors) {
    TColor v = 0;
    EXPECT_EQ(CellColorCode(QString::fromLatin1(c.text), v), c.code) << c.text;
    if (c.code) {
      EXPECT_EQ(v, c.color) << c.text;
    }
  }
  struct SymbolCase {
    const char* text;
    int shape;  // -1: no code
  };
  const SymbolCase symbols[] = {{"#5", 5},   {"#24", 5},  {"#-3", 3},         {"#19", 0},
                                {"#0", 0},   {"#-24", 5}, {"#2147483647", 2}, {"#-2147483648", 3},
                                {"#", -1},   {"#a", -1},  {"#5a", -1},        {"#2147483648", -1},
                                {"# 5", -1}, {"5", -1},   {"#-", -1}};
  for (const SymbolCase& c : symbols) {
    int shape = -1;
    const bool code = CellSymbolCode(QString::fromLatin1(c.text), shape);
    EXPECT_EQ(code, c.shape >= 0) << c.text;
    if (code) {
      EXPECT_EQ(shape, c.shape) << c.text;
    }
  }
}

class DecorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    windows = CreateDezavuWindows();
    windows->CreateWindows();
    main = VX_Main;
    graphs = VX_Graphs;
    ASSERT_NE(main, nullptr);
    ASSERT_NE(graphs, nullptr);
    main->resize(900, 500);
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
  }
  void TearDown() override { windows->DestroyWindows(); }

  TZVDataSheet* g() const { return main->ZVDataSheet1; }

  // A blank sheet of the given size, without utility variables and unsaved changes.
  void Blank(int cols, int rows) {
    SetPreferences(*main, {{"DefaultColCount", QString::number(cols)},
                           {"DefaultRowCount", QString::number(rows)},
                           {"SetupNewUtilVars", "0"}});
    g()->SetSaved(true);
    main->New1Click(nullptr);
  }

  // Variables SiO2, MgO, FeO, CaO in the system set and Symbol outside it; every case tagged except
  // row 2. Row 3 has a negative sum, row 4 a missing value.
  void PlotSheet() {
    Blank(5, 5);
    const QStringList names{"SiO2", "MgO", "FeO", "CaO", "Symbol"};
    const QStringList rows[] = {{"1", "2", "3", "4", "#4"},
                                {"1", "1", "1", "1", "#5"},
                                {"-5", "1", "1", "1", "#2"},
                                {"1", "", "1", "1", "#3"},
                                {"2", "2", "2", "2", "#6"}};
    for (int c = 1; c <= 5; ++c) g()->SetColName(c, names[c - 1]);
    for (int r = 1; r <= 5; ++r)
      for (int c = 1; c <= 5; ++c) g()->SetCell(c, r, rows[r - 1][c - 1]);
    g()->TagCols(1, 4, true);
    g()->TagRows(1, 5, true);
    g()->TagRows(2, 2, false);
    g()->SetSaved(true);
  }

  void Connect() {
    graphs->Connect();
    ASSERT_TRUE(main->GraphsLinked());
  }

  QImage Grab() { return g()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

  // Every opaque pixel of Image inside Clip appears at (X, Y) of Shot. A header row shorter than
  // the icon puts the icon's top line on the cell's frame, which the grid draws last.
  static bool Shows(const QImage& Shot, int X, int Y, const QImage& Image, const QRect& Clip = QRect()) {
    for (int y = 0; y < Image.height(); ++y)
      for (int x = 0; x < Image.width(); ++x) {
        const QColor c = Image.pixelColor(x, y);
        if (c.alpha() != 255 || !Shot.valid(X + x, Y + y)) continue;
        if (!Clip.isNull() && !Clip.contains(X + x, Y + y)) continue;
        if (Shot.pixelColor(X + x, Y + y).rgb() != c.rgb()) return false;
      }
    return true;
  }
  // The part of a cell where the decorations go: its right 16 pixels, or its left 12 in column 0.
  QImage DecorArea(const QImage& Shot, int c, int r) {
    const QRect cell = g()->CellRect(c, r);
    return c == 0 ? Shot.copy(cell.left(), cell.top(), 12, cell.height())
                  : Shot.copy(cell.right() - 15, cell.top(), 16, cell.height());
  }
  int Mid(int r) const {
    const QRect cell = g()->CellRect(1, r);
    return cell.top() + cell.height() / 2;
  }
  // Where the light of row r and the marker of column c are drawn.
  QPoint LedPos(int r) const {
    const QRect cell = g()->CellRect(0, r);
    return {cell.left() + 3, cell.top() + cell.height() / 2 - 4};
  }
  QPoint MarkerPos(int c) const {
    const QRect cell = g()->CellRect(c, 0);
    return {cell.left() + cell.width() - 15, cell.top() + cell.height() / 2 - 7};
  }
  bool HasLed(const QImage& Shot, int r, int Led) {
    return Shows(Shot, LedPos(r).x(), LedPos(r).y(), main->WSRowLeds[size_t(Led)]);
  }
  bool HasMarker(const QImage& Shot, int c, int Marker) {
    return Shows(Shot, MarkerPos(c).x(), MarkerPos(c).y(), main->WSMarkers[size_t(Marker)],
                 g()->CellRect(c, 0).adjusted(1, 1, -1, -1));
  }

  TScopedUiServices ui;
  TScopedFormatSettings fmt{FixedFormatSettings()};
  std::unique_ptr<TProgramWindows> windows;
  TVX_Main* main = nullptr;
  TVX_Graphs* graphs = nullptr;
};

TEST_F(DecorTest, SwatchesAndSymbolsInCodedCells) {
  Blank(3, 12);
  const char* texts[] = {"$0000FF", "$xyz", "$", "#5", "#24", "#-3", "#19", "#", "#a", "#4", "", "$5"};
  for (int r = 1; r <= 12; ++r) g()->SetCell(1, r, QString::fromLatin1(texts[r - 1]));
  g()->FocusCell(3, 12, true);
  const QImage shot = Grab();

  // A red swatch with a darker outline at the right edge.
  const QRect red = g()->CellRect(1, 1);
  const int right = red.left() + red.width();
  EXPECT_EQ(shot.pixelColor(right - 5, Mid(1)), QColor(255, 0, 0));
  EXPECT_EQ(shot.pixelColor(right - 7, Mid(1)), QColor(128, 0, 0));
  EXPECT_EQ(shot.pixelColor(right - 3, Mid(1)), QColor(128, 0, 0));
  EXPECT_NE(shot.pixelColor(right - 1, Mid(1)), QColor(128, 0, 0));
  // Texts that are no codes draw nothing over an empty cell's area.
  const QImage empty = DecorArea(shot, 1, 11);
  for (int r : {2, 3, 7, 8, 9}) EXPECT_EQ(DecorArea(shot, 1, r), empty) << texts[r - 1];
  // "$5" is a swatch (red 5), not symbol 5.
  EXPECT_EQ(shot.pixelColor(right - 5, Mid(12)), QColor(5, 0, 0));
  EXPECT_NE(DecorArea(shot, 1, 12), DecorArea(shot, 1, 4));

  // Symbols stand at the right edge, centred: #24 is #5; the open square is hollow, #4 filled.
  for (int r : {4, 5, 6, 10}) {
    const QRect cell = g()->CellRect(1, r);
    const int shape = r == 6 ? 3 : r == 10 ? 4 : 5;
    const QImage& image = main->WSImageListSymbols[size_t(shape)];
    EXPECT_TRUE(Shows(shot, right - image.width(), cell.top() + cell.height() / 2 - image.height() / 2, image))
        << texts[r - 1];
  }
  EXPECT_EQ(DecorArea(shot, 1, 5), DecorArea(shot, 1, 4));
  EXPECT_EQ(shot.pixelColor(right - 7, Mid(4)), shot.pixelColor(right - 7, Mid(11)));
  EXPECT_EQ(shot.pixelColor(right - 7, Mid(10)), QColor(0, 0, 0));
}

// The swatch is a rounded rectangle 5 pixels wide and 2 less than the row high (5 x 11 in a row of
// 13): one-pixel outline on every side, the four corner pixels left out, the inside filled;
// nothing else of the cell changes.
TEST_F(DecorTest, SwatchOutlineIsSymmetric) {
  Blank(3, 3);
  g()->SetCell(1, 1, QStringLiteral("$0000FF"));
  g()->FocusCell(3, 3, true);
  const QImage shot = Grab();
  const QRect cell = g()->CellRect(1, 1);
  const QRect plain = g()->CellRect(1, 2);
  const int h = cell.height() - 2;
  ASSERT_GE(h, 3);
  const int left = cell.left() + cell.width() - 7;
  const int top = cell.top() + 1;
  const QColor outline(128, 0, 0), inside(255, 0, 0);
  // The decoration area of the cell, two pixels round the swatch, against the same place in an
  // empty cell.
  for (int dy = -1; dy <= h; ++dy)
    for (int dx = -2; dx <= 6; ++dx) {
      const bool inBox = dx >= 0 && dx < 5 && dy >= 0 && dy < h;
      const bool corner = (dx == 0 || dx == 4) && (dy == 0 || dy == h - 1);
      const bool edge = dx == 0 || dx == 4 || dy == 0 || dy == h - 1;
      const QColor got = shot.pixelColor(left + dx, top + dy);
      const QColor empty = shot.pixelColor(left + dx, plain.top() + 1 + dy);
      if (!inBox || corner)
        EXPECT_EQ(got, empty) << dx << "," << dy;
      else if (edge)
        EXPECT_EQ(got, outline) << dx << "," << dy;
      else
        EXPECT_EQ(got, inside) << dx << "," << dy;
    }
}

TEST_F(DecorTest, MarkersAndLightsFollowTheLink) {
  PlotSheet();
  const QImage before = Grab();
  const QImage unmarked[] = {DecorArea(before, 1, 0), DecorArea(before, 2, 0), DecorArea(before, 0, 1)};
  EXPECT_EQ(g()->RowHeaderXOffset(), 2);
  Connect();
  EXPECT_TRUE(graphs->isVisible());
  EXPECT_EQ(g()->RowHeaderXOffset(), 9);
  ASSERT_EQ(graphs->Engine().PlotState(), 2);

  QImage shot = Grab();
  for (int c = 1; c <= 4; ++c) EXPECT_TRUE(HasMarker(shot, c, c - 1)) << c;
  EXPECT_TRUE(HasMarker(shot, 5, 5));  // the symbol-shape variable
  EXPECT_TRUE(HasLed(shot, 1, 0));     // plotted
  EXPECT_TRUE(HasLed(shot, 2, 3));     // untagged
  EXPECT_TRUE(HasLed(shot, 3, 4));     // negative sum
  EXPECT_TRUE(HasLed(shot, 4, 1));     // missing value
  EXPECT_TRUE(HasLed(shot, 5, 0));

  // A variable with two roles shows the first; one that lost its role shows none.
  graphs->ApexChooser(1)->setCurrentIndex(1);
  graphs->GCBoxChange(graphs->ApexChooser(1));
  ASSERT_EQ(graphs->Engine().PlotState(), 2);
  shot = Grab();
  EXPECT_TRUE(HasMarker(shot, 1, 0));
  EXPECT_EQ(DecorArea(shot, 2, 0), unmarked[1]);

  // Apexes A to C only: red on the tetrahedral pages, the triangle's flags on the triangular one.
  graphs->ApexChooser(1)->setCurrentIndex(2);
  graphs->ApexChooser(3)->setCurrentIndex(0);
  graphs->GCBoxChange(graphs->ApexChooser(1));
  graphs->GCBoxChange(graphs->ApexChooser(3));
  ASSERT_EQ(graphs->Engine().PlotState(), 1);
  shot = Grab();
  EXPECT_TRUE(HasLed(shot, 1, 1));
  EXPECT_TRUE(HasLed(shot, 2, 3));
  graphs->Engine().SetPlotPage(ppTriangularPlot);
  g()->RepaintCol(0);
  shot = Grab();
  EXPECT_TRUE(HasLed(shot, 1, 0));
  EXPECT_TRUE(HasLed(shot, 3, 4));
  EXPECT_TRUE(HasLed(shot, 4, 1));

  // The preferences switch each kind off.
  main->SetRowMarkers(false);
  main->SetColMarkers(false);
  main->UpdateRowHeaderOffset();
  EXPECT_EQ(g()->RowHeaderXOffset(), 2);
  g()->RepaintRow(0);
  shot = Grab();
  EXPECT_EQ(DecorArea(shot, 1, 0), unmarked[0]);
  EXPECT_EQ(DecorArea(shot, 0, 1), unmarked[2]);
  main->SetRowMarkers(true);
  main->SetColMarkers(true);
  main->UpdateRowHeaderOffset();

  // Closing the graphs window unlinks it and takes the markers away at once.
  graphs->close();
  EXPECT_FALSE(main->GraphsLinked());
  EXPECT_EQ(g()->RowHeaderXOffset(), 2);
  shot = Grab();
  EXPECT_EQ(DecorArea(shot, 1, 0), unmarked[0]);
  EXPECT_EQ(DecorArea(shot, 0, 1), unmarked[2]);
}

TEST_F(DecorTest, NameAndCellEditsReachTheGraphsWindow) {
  PlotSheet();
  Connect();
  // A name edited in the cell editor: every chooser shows it, each keeping its choice.
  g()->EditColName(2);
  QLineEdit* ed = g()->InplaceEditor();
  ASSERT_TRUE(ed && g()->EditorMode());
  ed->selectAll();
  QTest::keyClicks(ed, "Al2O3");
  QTest::keyClick(ed, Qt::Key_Return);
  ASSERT_EQ(g()->GetColName(2), "Al2O3");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(graphs->ApexChooser(i)->itemText(2), "Al2O3") << i;
  for (int k = 0; k < 6; ++k) EXPECT_EQ(graphs->StyleChooser(k)->itemText(2), "Al2O3") << k;
  EXPECT_EQ(graphs->ApexChooser(1)->currentIndex(), 2);

  // A cell edited: its column is reloaded (the missing value of row 4 is filled in).
  ASSERT_FALSE(graphs->Engine().TetPoints()[4].Plottable);
  g()->FocusCell(2, 4, true);
  QTest::keyClick(g(), Qt::Key_Return);
  ed = g()->InplaceEditor();
  ASSERT_TRUE(ed && g()->EditorMode());
  ed->selectAll();
  QTest::keyClicks(ed, "7");
  QTest::keyClick(ed, Qt::Key_Return);
  EXPECT_EQ((*graphs->Engine().ApexValues()[1])[4], 7.0);
  EXPECT_TRUE(graphs->Engine().TetPoints()[4].Plottable);
}

TEST_F(DecorTest, StructureAndTagChangesReachTheGraphsWindow) {
  PlotSheet();
  Connect();
  QComboBox* a = graphs->ApexChooser(0);
  QComboBox* b = graphs->ApexChooser(1);

  // Columns inserted, moved, deleted: the lists follow, each choice by name.
  g()->InsertCols(1, 1, true);
  EXPECT_EQ(a->count(), 7);
  EXPECT_EQ(a->currentIndex(), 2);
  EXPECT_EQ(a->currentText(), "SiO2");
  g()->MoveColumn(2, 6);
  EXPECT_EQ(a->currentIndex(), 6);
  EXPECT_EQ(a->currentText(), "SiO2");
  EXPECT_EQ(b->currentIndex(), 2);
  EXPECT_EQ(b->currentText(), "MgO");
  g()->DeleteCols(2, 2);
  EXPECT_EQ(b->count(), 6);
  EXPECT_EQ(b->currentIndex(), 0);
  EXPECT_EQ(graphs->Engine().PlotState(), 0);

  // Rows inserted and deleted: the per-case arrays follow the sheet.
  const int rows = g()->RowCount();
  g()->InsertRows(3, 2, true);
  EXPECT_EQ(graphs->Engine().RowCount(), rows + 3);
  EXPECT_EQ(graphs->Engine().TriPoints().size(), size_t(rows + 3));
  EXPECT_EQ(graphs->Engine().CaseTagged().size(), size_t(rows + 3));
  g()->DeleteRows(1, 4);
  EXPECT_EQ(graphs->Engine().RowCount(), rows - 1);
  EXPECT_EQ(graphs->Engine().TetPoints().size(), size_t(rows - 1));
  EXPECT_EQ(graphs->Engine().ApexValues()[0]->size(), size_t(rows - 1));

  // Tags: the flags are copied when the tagged-case count changes.
  g()->TagRows(1, g()->RowCount() - 1, true);
  for (int r = 1; r < g()->RowCount(); ++r) EXPECT_EQ(graphs->Engine().CaseTagged()[size_t(r)], 1) << r;
  g()->TagRows(1, 1, false);
  EXPECT_EQ(graphs->Engine().CaseTagged()[1], 0);

  // A row moved: tags and values move with it.
  const double first = (*graphs->Engine().ApexValues()[0])[1];
  g()->MoveRow(1, 2);
  EXPECT_EQ(graphs->Engine().CaseTagged()[1], 1);
  EXPECT_EQ(graphs->Engine().CaseTagged()[2], 0);
  EXPECT_EQ((*graphs->Engine().ApexValues()[0])[2], first);
}

TEST_F(DecorTest, ANewSheetDisconnectsAndEmptiesTheLists) {
  PlotSheet();
  Connect();
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FCoordScaling = true; });
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FPlotNegPoints = true; });
  Blank(4, 4);
  EXPECT_FALSE(main->GraphsLinked());
  EXPECT_FALSE(graphs->isVisible());
  EXPECT_FALSE(graphs->Engine().Settings().FCoordScaling);
  EXPECT_FALSE(graphs->Engine().Settings().FPlotNegPoints);
  EXPECT_EQ(graphs->Engine().RowCount(), 0);
  EXPECT_EQ(graphs->ApexChooser(0)->count(), 1);
  EXPECT_EQ(graphs->StyleChooser(0)->count(), 1);
  EXPECT_EQ(g()->RowHeaderXOffset(), 2);
  // Unlinked, the sheet's changes are not sent.
  g()->InsertCols(1, 1, true);
  EXPECT_EQ(graphs->ApexChooser(0)->count(), 1);
}

TEST_F(DecorTest, AutoConnectAfterALoad) {
  QTemporaryDir dir;
  const QString path = dir.filePath("rocks.tsv");
  ASSERT_TRUE(testenv::WriteBytes(path, "A\tB\tC\r\n1\t2\t3\r\n"));
  SetPreferences(*main, {{"AutoConnect", "0"}});
  ASSERT_TRUE(main->OpenDataFile(path, true));
  EXPECT_FALSE(main->GraphsLinked());
  SetPreferences(*main, {{"AutoConnect", "1"}});
  ASSERT_TRUE(main->OpenDataFile(path, true));
  EXPECT_TRUE(main->GraphsLinked());
  EXPECT_TRUE(graphs->isVisible());
  EXPECT_EQ(graphs->windowTitle(), "DezavuGraphs [Connected to rocks.tsv]");
  EXPECT_EQ(graphs->Engine().RowCount(), g()->RowCount());
}

TEST_F(DecorTest, PlotInSetsTheApexOfTheSelectedColumn) {
  PlotSheet();
  Connect();
  QComboBox* d = graphs->ApexChooser(3);
  d->setCurrentIndex(0);
  graphs->GCBoxChange(d);
  ASSERT_EQ(graphs->Engine().PlotState(), 1);
  g()->SetSelection(TGridRect{4, 1, 4, g()->RowCount() - 1});
  main->PMPlotInApexClick(main->D1);
  EXPECT_EQ(d->currentIndex(), 4);
  EXPECT_EQ(graphs->Engine().PlotState(), 2);
  ASSERT_TRUE(graphs->Engine().ApexValues()[3]);
  EXPECT_EQ((*graphs->Engine().ApexValues()[3])[1], 4.0);
  const QImage shot = Grab();
  EXPECT_TRUE(HasMarker(shot, 4, 3));

  g()->SetSelection(TGridRect{1, 1, 1, g()->RowCount() - 1});
  main->PMPlotInApexClick(main->C1);
  EXPECT_EQ(graphs->ApexChooser(2)->currentIndex(), 1);
  EXPECT_EQ((*graphs->Engine().ApexValues()[2])[1], 1.0);
}

}  // namespace
