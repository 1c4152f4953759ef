// The program's own windows, created as at start-up and driven through their menu commands along
// the paths a user takes: open, tag and plot; SVD into the TextPad; a script from the scripts
// folder; edit, save, close and reopen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>
#include <memory>

#include "components/ZVDataSheet.h"
#include "datawindow/VXMain.h"
#include "datawindow/VXTxt.h"
#include "graphs/VXGraphs.h"
#include "matrix/VXSVD.h"
#include "platform/Locale.h"
#include "platform/UiServices.h"
#include "scripts/ProgramScripts.h"
#include "scripts/VXDataModule.h"
#include "scripts/VXScriptIDE.h"
#include "common/MainProbe.h"

namespace {

// Four system-set variables and a label; case 1 is tagged in the file.
const QByteArray kRocks =
    "\xBB\t\xBBSiO2\t\xBB" "Al2O3\t\xBB" "FeO\t\xBBMgO\tName\r\n"
    "\xBB\t10\t20\t30\t40\tr1\r\n"
    "\t1\t1\t1\t1\tr2\r\n"
    "\t50\t25\t15\t10\tr3\r\n"
    "\t5\t5\t5\t85\tr4\r\n";

QByteArray ReadBytes(const QString& Path) {
  QFile f(Path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteBytes(const QString& Path, const QByteArray& Bytes) {
  QFile f(Path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(Bytes);
}

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    StartProgram();
  }
  void TearDown() override { StopProgram(); }

  void StartProgram() {
    Windows = CreateDezavuWindows(ScriptWindowHooks());
    Windows->CreateWindows();
    ASSERT_NE(VX_Main, nullptr);
    VX_Main->show();
    VX_Main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(VX_Main));
  }
  void StopProgram() {
    if (!Windows) return;
    Windows->DestroyWindows();
    Windows.reset();
  }
  // Commands that act on the active window: the data window gets the focus back first.
  void Activate() {
    VX_Main->activateWindow();
    (void)QTest::qWaitForWindowActive(VX_Main);
  }
  TZVDataSheet* Sheet() const { return VX_Main->ZVDataSheet1; }
  // Types Text into a cell through the cell editor, as the user does.
  void EditCell(int Col, int Row, const QString& Text) {
    Activate();
    Sheet()->FocusCell(Col, Row, true);
    QTest::keyClick(Sheet(), Qt::Key_Return);
    QLineEdit* ed = Sheet()->InplaceEditor();
    ASSERT_TRUE(ed && Sheet()->EditorMode());
    ed->selectAll();
    QTest::keyClicks(ed, Text);
    QTest::keyClick(ed, Qt::Key_Return);
    ASSERT_EQ(Number(Col, Row), Text.toDouble());
  }
  double Number(int Col, int Row) const {
    double v = std::nan("");
    return Sheet()->GetNumber(Col, Row, v) ? v : std::nan("");
  }
  void SelectRows(int From, int To) { Sheet()->SetSelection(TGridRect{0, From, Sheet()->ColCount() - 1, To}); }
  void SelectCol(int Col) { Sheet()->SetSelection(TGridRect{Col, 0, Col, Sheet()->RowCount() - 1}); }
  // File > Open through the open dialog.
  void OpenFile(const QString& Path) {
    Ui.ui.QueueText(Path);
    VX_Main->Open1->trigger();
    ASSERT_EQ(QDir::cleanPath(VX_Main->FileName()), QDir::cleanPath(Path));
  }

  TScopedUiServices Ui;
  TScopedFormatSettings Format{FixedFormatSettings()};
  QTemporaryDir Dir;
  std::unique_ptr<TProgramWindows> Windows;
};

TEST_F(EndToEnd, OpenTagConnectAndPlotInEveryApex) {
  const QString path = Dir.filePath("rocks.vxp");
  WriteBytes(path, kRocks);
  OpenFile(path);
  ASSERT_EQ(Sheet()->RowCount(), 5);
  EXPECT_TRUE(Sheet()->IsRowTagged(1));
  EXPECT_TRUE(Sheet()->IsColTagged(4));
  EXPECT_FALSE(Sheet()->IsColTagged(5));

  // Cases 2 and 3 are tagged by Cases > Tag; case 4 stays untagged.
  Activate();
  SelectRows(2, 3);
  VX_Main->TagCase1->trigger();
  EXPECT_EQ(Sheet()->TaggedRowCount(), 3);

  VX_Main->WSTButtonGraphs->trigger();
  ASSERT_TRUE(VX_Main->GraphsLinked());
  TVX_Graphs* g = VX_Graphs;
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(g->isVisible());
  EXPECT_EQ(g->windowTitle(), "DezavuGraphs [Connected to " + QFileInfo(path).fileName() + "]")
      << g->windowTitle().toStdString();
  // The first four system-set variables are at the apexes already.
  EXPECT_EQ(g->Engine().PlotState(), 2);

  // Plot In A..D puts the selected columns at the apexes in reverse order.
  QAction* plotIn[] = {VX_Main->A1, VX_Main->B1, VX_Main->C1, VX_Main->D1};
  for (int apex = 0; apex < 4; ++apex) {
    Activate();
    SelectCol(4 - apex);
    plotIn[apex]->trigger();
    EXPECT_EQ(g->ApexChooser(apex)->currentIndex(), 4 - apex) << apex;
  }
  EXPECT_EQ(g->Engine().PlotState(), 2);
  ASSERT_EQ(g->Engine().CaseTagged().size(), 5u);
  for (int r = 1; r <= 4; ++r) EXPECT_EQ(g->Engine().CaseTagged()[r] != 0, r <= 3) << r;
  // Apex A is MgO now: case 4 (mostly MgO) lies nearest apex A, case 2 at the centre.
  ASSERT_GE(g->Engine().TetCoords().size(), 5u);
  ASSERT_GE(g->Engine().TetPoints().size(), 5u);
  for (int r = 1; r <= 3; ++r) {
    EXPECT_TRUE(g->Engine().TetPoints()[r].Plottable) << r;
    EXPECT_TRUE(std::isfinite(g->Engine().TetCoords()[r].X) && std::isfinite(g->Engine().TetCoords()[r].Y) &&
                std::isfinite(g->Engine().TetCoords()[r].Z))
        << r;
  }
  const T3DPoint apexA = g->Engine().BaryToTet(1, 0, 0);
  const T3DPoint centre = g->Engine().BaryToTet(0.25, 0.25, 0.25);
  auto dist = [](const T3DPoint& p, const T3DPoint& q) {
    return std::hypot(p.X - q.X, p.Y - q.Y, p.Z - q.Z);
  };
  EXPECT_NEAR(dist(g->Engine().TetCoords()[2], centre), 0, 1e-9);
  EXPECT_LT(dist(g->Engine().TetCoords()[4], apexA), dist(g->Engine().TetCoords()[1], apexA));

  // Untagging a case reaches the graphs window.
  Activate();
  SelectRows(1, 1);
  VX_Main->UntagCase1->trigger();
  EXPECT_EQ(g->Engine().CaseTagged()[1], 0);
}

TEST_F(EndToEnd, SvdOfSelectedCasesReportsToTheTextPad) {
  const QString path = Dir.filePath("rocks.vxp");
  WriteBytes(path, kRocks);
  OpenFile(path);
  Activate();
  SelectRows(1, 4);
  ASSERT_EQ(Sheet()->SelStatus(), ssRows);

  bool shown = false;
  std::function<void()> poll = [&] {
    auto* d = qobject_cast<TVx_SVD*>(QApplication::activeModalWidget());
    if (!d) {
      QTimer::singleShot(10, poll);
      return;
    }
    shown = true;
    d->ButtonOK->click();
    if (d->isVisible()) d->reject();
  };
  QTimer::singleShot(0, poll);
  VX_Main->SVD1->trigger();
  ASSERT_TRUE(shown);
  ASSERT_NE(VX_Txt, nullptr);
  const QString report = VX_Txt->TxtRichEdit->Text();
  EXPECT_TRUE(report.contains("INPUT MATRIX:")) << report.toStdString();
  EXPECT_TRUE(report.contains("SINGULAR VALUES W:") || report.contains("MATRIX W:")) << report.toStdString();
  EXPECT_FALSE(report.contains("*ERROR*"));
  EXPECT_TRUE(VX_Txt->isVisible());
}

TEST_F(EndToEnd, ScriptFromTheScriptsFolderChangesTheSheetAndWritesToTheTextPad) {
  const QString path = Dir.filePath("rocks.vxp");
  WriteBytes(path, kRocks);
  OpenFile(path);

  const QString scripts = Dir.filePath("scripts");
  ASSERT_TRUE(QDir().mkpath(scripts));
  WriteBytes(scripts + "/double.vxr",
             "DSheet.SetCell(1, 2, '7.5');\r\n"
             "PrintLn('SiO2 of ' + DSheet.GetCell(5, 2) + ' is ' + FloatToStr(DSheet.GetNumber(1, 2)));\r\n");
  // Script > Scripts Folder... picks the folder and lists its scripts under Script > Run.
  Ui.ui.QueueText(scripts);
  VX_Main->CommandFolder1->trigger();
  ASSERT_EQ(TMainProbe::FScriptDir(*VX_Main), QDir(scripts).absolutePath() + "/");
  const QList<QAction*> items = VX_Main->Execute1->actions();
  ASSERT_EQ(items.size(), 1);
  EXPECT_EQ(items[0]->text().remove('&'), "double.vxr");

  // The hidden TextPad: its question is answered Yes.
  Ui.ui.Queue(mrYes);
  items[0]->trigger();
  EXPECT_EQ(Number(1, 2), 7.5);
  EXPECT_FALSE(Sheet()->Saved());
  ASSERT_NE(VX_Txt, nullptr);
  EXPECT_TRUE(VX_Txt->TxtRichEdit->Text().contains("SiO2 of r2 is 7.5")) << VX_Txt->TxtRichEdit->Text().toStdString();
  EXPECT_TRUE(VX_Txt->isVisible());
  EXPECT_FALSE(VX_Script_IDE->isVisible());

  // Exit asks about the changed sheet and the changed TextPad; No to both ends the program.
  Ui.ui.Clear();
  Ui.ui.Queue(mrNo);
  Ui.ui.Queue(mrNo);
  VX_Main->Exit1->trigger();
  EXPECT_FALSE(VX_Main->isVisible());
  ASSERT_EQ(Ui.ui.Count(TUiRequest::Message), 2);
  EXPECT_TRUE(Ui.ui.requests[0].text.startsWith("DataSheet \"")) << Ui.ui.requests[0].text.toStdString();
  EXPECT_TRUE(Ui.ui.requests[1].text.startsWith("TextPad file \"")) << Ui.ui.requests[1].text.toStdString();
  EXPECT_EQ(ReadBytes(path), kRocks);
}

TEST_F(EndToEnd, EditSaveCloseAndReopen) {
  const QString path = Dir.filePath("rocks.vxp");
  WriteBytes(path, kRocks);
  OpenFile(path);

  EditCell(2, 3, "33");
  EXPECT_FALSE(Sheet()->Saved());
  VX_Main->Save1->trigger();
  EXPECT_TRUE(Sheet()->Saved());
  const QByteArray saved = ReadBytes(path);
  EXPECT_TRUE(saved.contains("\t50\t33\t15\t10\tr3\r\n")) << saved.constData();
  EXPECT_TRUE(saved.contains("\xBB\t10\t20\t30\t40\tr1\r\n")) << saved.constData();
  EXPECT_FALSE(saved.contains('\xC2'));

  // A second edit, with the graphs window linked; File > Exit asks and the answer Yes saves it before the program ends.
  VX_Main->WSTButtonGraphs->trigger();
  ASSERT_TRUE(VX_Main->GraphsLinked());
  EditCell(1, 4, "6");
  EXPECT_EQ((*VX_Graphs->Engine().ApexValues()[0])[4], 6.0);
  Ui.ui.Queue(mrYes);
  VX_Main->Exit1->trigger();
  EXPECT_FALSE(VX_Main->isVisible());
  const QByteArray closed = ReadBytes(path);
  EXPECT_TRUE(closed.contains("\t6\t5\t5\t85\tr4\r\n")) << closed.constData();
  StopProgram();

  StartProgram();
  OpenFile(path);
  EXPECT_EQ(Number(2, 3), 33);
  EXPECT_EQ(Number(1, 4), 6);
  EXPECT_TRUE(Sheet()->IsRowTagged(1));
  EXPECT_TRUE(Sheet()->IsColTagged(4));
  EXPECT_TRUE(Sheet()->Saved());
}

}  // namespace
