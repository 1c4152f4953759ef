// The Graph Settings window and the Coordinate Scales dialog, driven as a user drives them.
#include <QApplication>
#include <QScreen>
#include <QCheckBox>
#include <QColorDialog>
#include <QFontDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QMouseEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <numbers>
#include <set>

#include "GraphsFixture.h"
#include "common/ModalDialog.h"
#include "components/ZVGLPaintBox.h"
#include "graphs/VXCScales.h"
#include "platform/ColorPickerButton.h"
#include "platform/IniFile.h"
#include "platform/PageControl.h"
#include "platform/RealSpinEdit.h"
#include "platform/SymbolComboBox.h"
#include "common/GraphsProbe.h"

namespace {

double Rad(double Degrees) { return static_cast<double>(Degrees * std::numbers::pi_v<long double> / 180.0L); }

// The graphs window shown (so that a repaint paints) with the settings window docked in it, as the
// program creates them; paints are counted.
class SettingsTest : public GraphsTest {
 protected:
  SettingsTest() {
    settings.reset();
    QFile::remove(SettingsFileName());  // the first run's dock state
    graphs->resize(900, 600);
    graphs->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(graphs.get()));
    settings = std::make_unique<TVX_Settings>(nullptr, graphs.get());
    VX_Settings = settings.get();
    auto paint = graphs->GPaintBox->OnPaint;
    graphs->GPaintBox->OnPaint = [this, paint](QObject* Sender) {
      ++paints;
      paint(Sender);
    };
    QApplication::processEvents();
    EXPECT_TRUE(graphs->GPaintBox->isVisible());
    EXPECT_GT(graphs->GPaintBox->width(), 0);
    paints = 0;
  }
  // The docked window is a child of the graphs window: it goes first.
  ~SettingsTest() override { settings.reset(); }

  // Near the left end: a check box reacts on its indicator and caption only.
  void Click(QAbstractButton* B) { QTest::mouseClick(B, Qt::LeftButton, {}, QPoint(4, B->height() / 2)); }
  void ShowPage(int Page) {
    bool allow = true;
    graphs->GTabSetChange(graphs->GTabSet, Page, allow);
    settings->UpdateEnabledStates();
    paints = 0;
  }
  void Choose(QComboBox* Box, int Index) {
    Box->setCurrentIndex(Index);
    emit Box->activated(Index);
  }

  int paints = 0;
};

}  // namespace

TEST_F(SettingsTest, CreatedDockedWithTheGraphsValues) {
  EXPECT_TRUE(settings->Docked());
  EXPECT_EQ(graphs->dockWidgetArea(settings.get()), TVX_Graphs::GPanelDock);
  EXPECT_EQ(settings->windowTitle(), "Graph Settings");
  EXPECT_EQ(settings->STPageControl->tabText(settings->STPageControl->currentIndex()), "Copy/Export");
  EXPECT_EQ(settings->SSpinEditNumberDivisions->Value(), 10);  // the default 9 ticks
  EXPECT_EQ(settings->SPPointLabelFontName->text(), "Times New Roman 10 points");
  EXPECT_EQ(settings->SPApexLabelFontName->text(), "Arial 14 points");
  EXPECT_EQ(settings->STrackBEyeDist->value(), 6);
  EXPECT_EQ(settings->STrackBStereoRot->value(), 5);
  ASSERT_EQ(settings->SCBDefSymShape->count(), 19);
  EXPECT_EQ(settings->SCBDefSymShape->itemText(0), " 0");
  EXPECT_EQ(settings->SCBDefSymShape->itemText(18), " 18");
  EXPECT_EQ(settings->SCBDefSymShape->currentIndex(), 2);
  // The images come from the plot's own symbol drawer: shape 0 is empty, the filled circle and its
  // open form differ.
  EXPECT_EQ(settings->SCBDefSymShape->ImageCount(), 19);
  const QImage empty = settings->SCBDefSymShape->Image(0).toImage();
  const QImage filled = settings->SCBDefSymShape->Image(2).toImage();
  const QImage open = settings->SCBDefSymShape->Image(3).toImage();
  EXPECT_EQ(empty.pixelColor(6, 6).alpha(), 0);
  EXPECT_EQ(filled.pixelColor(6, 6), ToQColor(0xFFCC00));
  EXPECT_EQ(open.pixelColor(6, 6).alpha(), 0);
  EXPECT_FALSE(settings->SBBtnClose->isVisibleTo(settings.get()));

  // A stored floating state: the close button shows, and a place beyond the screen is centred.
  settings->ApplyDockState(false, true, 100000, 40);
  EXPECT_FALSE(settings->Docked());
  EXPECT_TRUE(graphs->SettingsWasVisible());
  settings->UpdateEnabledStates();
  EXPECT_TRUE(settings->SBBtnClose->isVisibleTo(settings.get()));
  EXPECT_EQ(settings->x(), 40);
  EXPECT_LT(settings->y(), 100000);
  settings->ApplyDockState(true, false, 0, 0);
  EXPECT_TRUE(settings->Docked());
  EXPECT_FALSE(settings->isVisibleTo(graphs.get()));
}

// Every control writes its field at once and repaints.
TEST_F(SettingsTest, ControlsWriteTheirFieldAndRepaint) {
  TVX_Settings* s = settings.get();
  TVX_Graphs* g = graphs.get();
  struct Case {
    const char* name;
    std::function<void()> act;
    std::function<bool()> done;
  };
  const std::vector<Case> cases = {
      {"outline colour", [&] { s->SClrPickBTetOutline->ChooseColor(clRed); }, [&] { return g->Engine().Settings().FDiagramColor == clRed; }},
      {"outline width", [&] { s->STrackBOutlineWidth->setValue(20); }, [&] { return g->Engine().Settings().FDiagramPenWidth == 20; }},
      {"draw scale",
       [&] {
         ShowPage(2);  // ticks are set up on the triangular page only
         Click(s->SRButtonTicks);
         paints = 0;
         Click(s->SCheckBoxDrawTickScale);
       },
       [&] { return g->Engine().Settings().FTickScale; }},
      {"variable inset", [&] { Click(s->SCheckBoxInsetProjectionVars); }, [&] { return g->Engine().Settings().FVarInset; }},
      {"shape", [&] { Choose(s->SCBDefSymShape, 5); }, [&] { return g->Engine().Settings().FDefSymbShape == 5; }},
      {"size", [&] { s->SSpinEditDefSymbolSize->SetValue(55); }, [&] { return g->Engine().Settings().FDefSymbSize == 55; }},
      {"symbol colour", [&] { s->SClrPckBDefSymColor->ChooseColor(clBlue); },
       [&] { return g->Engine().Settings().FDefSymbColor == clBlue; }},
      {"apex labels", [&] { Click(s->SCheckBPlotApexLabels); }, [&] { return !g->Engine().Settings().FShowApexLabels; }},
      {"tie colour from points", [&] { Click(s->SRBUseTieColorVar); }, [&] { return !g->Engine().Settings().FUseDefTieColor; }},
      {"tie colour", [&] { s->SClrPickBTieLin->ChooseColor(clGreen); }, [&] { return g->Engine().Settings().FDefTieColor == clGreen; }},
      {"ties filled", [&] { Click(s->SCheckBoxTiesFilled); }, [&] { return g->Engine().Settings().FTiesFilled; }},
      {"tie width", [&] { s->STrackBTiePenWidth->setValue(12); }, [&] { return g->Engine().Settings().FTiePenWidth == 12; }},
      {"infinity length", [&] { s->STrackBInfTieLenFac->setValue(77); },
       [&] { return g->Engine().Settings().FInfinityTieLenFac == 77; }},
      {"tie style", [&] { Choose(s->SCBTielinStyle, 3); }, [&] { return g->Engine().Settings().FTieStyle == 3; }},
      {"line colour from points", [&] { Click(s->SRBUseRegColorVar); }, [&] { return !g->Engine().Settings().FUseDefRegionColor; }},
      {"line colour", [&] { s->SClrPickBDefRegionColor->ChooseColor(clTeal); },
       [&] { return g->Engine().Settings().FRegPenColor == clTeal; }},
      {"closed", [&] { Click(s->SCheckBoxRegionClosed); }, [&] { return g->Engine().Settings().FRegClosed; }},
      {"filled", [&] { Click(s->SCheckBoxRegFilled); }, [&] { return !g->Engine().Settings().FRegFilled; }},
      {"line width", [&] { s->STrackBRegPenWidth->setValue(3); }, [&] { return g->Engine().Settings().FRegPenWidth == 3; }},
      {"eye distance",
       [&] {
         ShowPage(0);
         s->STrackBEyeDist->setValue(9);
       }, [&] { return g->Engine().Settings().FEyeDistance == 9; }},
  };
  s->show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    paints = 0;
    c.act();
    EXPECT_TRUE(c.done());
    EXPECT_EQ(paints, 1);
  }

  // Negative projection shows in the status bar at once.
  paints = 0;
  Click(s->SCheckBoxNegativeProject);
  EXPECT_TRUE(g->Engine().Settings().FPlotNegPoints);
  EXPECT_EQ(g->GStatusPanels[0]->text(), "np: ON");
  EXPECT_EQ(paints, 1);

  // Bitmap width: the height follows the printer page's aspect; nothing to repaint.
  TGraphsProbe::FPageAspect(*g) = 1.4145;
  Click(s->SChkBoxUseScreenBMPSize);
  EXPECT_FALSE(g->Engine().Settings().FUseDisplayBMPSize);
  EXPECT_TRUE(s->SSpinEditBmpWidth->isEnabled());
  paints = 0;
  s->SSpinEditBmpWidth->SetValue(1000);
  EXPECT_EQ(g->Engine().Settings().FDefaultBMPWidth, 1000);
  EXPECT_EQ(g->Engine().Settings().FDefaultBMPHeight, 707);
  EXPECT_EQ(paints, 0);
}

// The controls write through the engine's setters: the engine says what each change needs, and the
// graphs window repaints or recomputes on its word alone.
TEST_F(SettingsTest, ControlsChangeThePlotThroughTheEngine) {
  TVX_Settings* s = settings.get();
  s->show();
  ShowPage(2);
  WatchChanges();
  // The eye distance on the triangular page: the projection is stale, the page shown is not.
  s->STrackBEyeDist->setValue(9);
  EXPECT_EQ(graphs->Engine().Settings().FEyeDistance, 9);
  EXPECT_EQ(changes, pcReproject);
  EXPECT_TRUE(graphs->Engine().Reproject());
  EXPECT_EQ(paints, 0);
  // The same colour again changes nothing.
  changes = 0;
  s->SClrPickBTetOutline->ChooseColor(graphs->Engine().Settings().FDiagramColor);
  EXPECT_EQ(changes, 0u);
  EXPECT_EQ(paints, 0);
  // The scaling switch has the coordinates recomputed.
  Click(s->SCheckBoxScaleBaryCoord);
  EXPECT_TRUE(graphs->Engine().Settings().FCoordScaling);
  EXPECT_EQ(changes, pcRecompute);
  EXPECT_EQ(paints, 1);

  // With the engine's word kept from the window, a control still changes its setting but the
  // plot is not repainted: the settings window does not repaint by itself.
  graphs->Engine().OnChange = [this](unsigned Changes) { changes |= Changes; };
  changes = 0;
  paints = 0;
  s->STrackBOutlineWidth->setValue(30);
  Click(s->SCheckBoxTiesFilled);
  ShowPage(0);
  s->STrackBStereoRot->setValue(11);
  EXPECT_EQ(graphs->Engine().Settings().FDiagramPenWidth, 30);
  EXPECT_TRUE(graphs->Engine().Settings().FTiesFilled);
  EXPECT_EQ(changes, pcRepaint | pcReproject);
  EXPECT_EQ(paints, 0);
}

TEST_F(SettingsTest, LoadingTheControlsChangesNothing) {
  ChangePlotSettings(graphs->Engine(), [](TPlotSettings& ps) {
    ps.FDiagramPenWidth = 33;
    ps.FNumBaryTicks = 13;
    ps.FStereoRot = Rad(12.4);
    ps.FEyeDistance = 4.6;
    ps.FTypeOfMarks = 2;
  });
  paints = 0;
  WatchChanges();
  settings->LoadFromGraphs();
  EXPECT_EQ(settings->STrackBOutlineWidth->value(), 33);
  EXPECT_EQ(settings->SSpinEditNumberDivisions->Value(), 14);
  EXPECT_EQ(settings->STrackBStereoRot->value(), 12);
  EXPECT_EQ(settings->STrackBEyeDist->value(), 5);
  EXPECT_TRUE(settings->SRButtonGrid->isChecked());
  // The values themselves stay as they were: no handler acted while loading.
  EXPECT_DOUBLE_EQ(graphs->Engine().Settings().FStereoRot, Rad(12.4));
  EXPECT_DOUBLE_EQ(graphs->Engine().Settings().FEyeDistance, 4.6);
  EXPECT_EQ(graphs->Engine().Settings().FNumBaryTicks, 13);
  EXPECT_EQ(changes, 0u);
  EXPECT_EQ(paints, 0);
}

TEST_F(SettingsTest, TickControlsOnTheTriangularPageOnly) {
  TVX_Settings* s = settings.get();
  ShowPage(0);
  EXPECT_FALSE(s->SRButtonTicks->isEnabled());
  EXPECT_FALSE(s->SSpinEditNumberDivisions->isEnabled());
  EXPECT_TRUE(s->STrackBEyeDist->isEnabled());
  EXPECT_TRUE(s->STrackBStereoRot->isEnabled());

  ShowPage(2);
  EXPECT_TRUE(s->SRButtonTicks->isEnabled());
  EXPECT_FALSE(s->STrackBEyeDist->isEnabled());
  EXPECT_FALSE(s->STrackBStereoRot->isEnabled());
  EXPECT_FALSE(s->SLabelLess->isEnabled());
  // Divisions and the scale need marks.
  EXPECT_FALSE(s->SSpinEditNumberDivisions->isEnabled());
  s->show();
  Click(s->SRButtonTicks);
  EXPECT_EQ(graphs->Engine().Settings().FTypeOfMarks, 1);
  EXPECT_EQ(paints, 1);
  EXPECT_TRUE(s->SSpinEditNumberDivisions->isEnabled());
  EXPECT_TRUE(s->SCheckBoxDrawTickScale->isEnabled());
  Click(s->SRButtonTicks);  // no change, no repaint
  EXPECT_EQ(paints, 1);

  // Divisions step by 2 and are not typed into; moving to 12 stores 11 ticks and rebuilds the tables.
  EXPECT_FALSE(s->SSpinEditNumberDivisions->EditorEnabled());
  const size_t before = graphs->Engine().TicksAB().size();
  s->SSpinEditNumberDivisions->stepBy(1);
  EXPECT_EQ(s->SSpinEditNumberDivisions->Value(), 12);
  EXPECT_EQ(graphs->Engine().Settings().FNumBaryTicks, 11);
  EXPECT_NE(graphs->Engine().TicksAB().size(), before);
  EXPECT_EQ(paints, 2);

  // On a tetrahedral page the tick type changes without a repaint.
  ShowPage(0);
  s->SRButtonGrid->setEnabled(true);
  Click(s->SRButtonGrid);
  EXPECT_EQ(graphs->Engine().Settings().FTypeOfMarks, 2);
  EXPECT_EQ(paints, 0);
}

TEST_F(SettingsTest, ProjectionDefaults) {
  TVX_Settings* s = settings.get();
  ShowPage(0);
  EXPECT_FALSE(s->SBButtonRestoreDefProjParam->isEnabled());
  s->STrackBEyeDist->setValue(10);
  EXPECT_TRUE(s->SBButtonRestoreDefProjParam->isEnabled());
  // On the triangular page only the stereo effect counts.
  ShowPage(2);
  EXPECT_FALSE(s->SBButtonRestoreDefProjParam->isEnabled());
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FStereoRot = Rad(8); });
  s->UpdateEnabledStates();
  EXPECT_TRUE(s->SBButtonRestoreDefProjParam->isEnabled());

  // The stereo effect repaints on the stereo page only.
  ShowPage(0);
  s->STrackBStereoRot->setValue(15);
  EXPECT_DOUBLE_EQ(graphs->Engine().Settings().FStereoRot, Rad(15));
  EXPECT_EQ(paints, 0);
  ShowPage(1);
  s->STrackBStereoRot->setValue(16);
  EXPECT_EQ(paints, 1);

  WatchChanges();
  paints = 0;
  Click(s->SBButtonRestoreDefProjParam);
  EXPECT_EQ(graphs->Engine().Settings().FEyeDistance, 6);
  EXPECT_EQ(graphs->Engine().Settings().FStereoRot, Rad(5));
  EXPECT_EQ(s->STrackBEyeDist->value(), 6);
  EXPECT_EQ(s->STrackBStereoRot->value(), 5);
  EXPECT_EQ(changes, pcReproject | pcRepaint);
  EXPECT_EQ(paints, 1);
  EXPECT_FALSE(s->SBButtonRestoreDefProjParam->isEnabled());
}

TEST_F(SettingsTest, EnableRulesOfRegionsAndBitmap) {
  TVX_Settings* s = settings.get();
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FRegClosed = false; });
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FRegFilled = true; });
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FUseDisplayBMPSize = true; });
  TPlotEngine& e = graphs->Engine();
  e.SetPageMetrics(640, 452, e.PagePxPerTenthMM(), e.PageScale());
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FCoordScaling = true; });
  s->UpdateEnabledStates();
  EXPECT_FALSE(s->SCheckBoxRegFilled->isEnabled());
  EXPECT_FALSE(s->SCheckBoxRegLightFill->isEnabled());
  EXPECT_FALSE(s->SSpinEditBmpWidth->isEnabled());
  EXPECT_EQ(s->LabelScreenSize->text(), "(640 x 452)");
  EXPECT_TRUE(s->SCheckBoxScaleBaryCoord->isChecked());
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FRegClosed = true; });
  s->UpdateEnabledStates();
  EXPECT_TRUE(s->SCheckBoxRegFilled->isEnabled());
  EXPECT_TRUE(s->SCheckBoxRegLightFill->isEnabled());
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FRegFilled = false; });
  s->UpdateEnabledStates();
  EXPECT_FALSE(s->SCheckBoxRegLightFill->isEnabled());
  // The bitmap width takes at most four typed digits, while the arrows reach 10000.
  EXPECT_EQ(s->SSpinEditBmpWidth->MaxLength(), 4);
  s->SSpinEditBmpWidth->SetValue(10000);
  EXPECT_EQ(s->SSpinEditBmpWidth->Value(), 10000);
}

TEST_F(SettingsTest, StyleDefaultsReloadTheChosenVariable) {
  MakeSheet({"A", "B", "C", "Symbol"}, {{"1", "1", "1", "3"}, {"1", "2", "1", "x"}});
  Link();
  ChooseApexes({1, 2, 3});
  Choose(settings->SCBSymbolShapeVar, 4);
  ASSERT_TRUE(settings->SRBSymbolShapeVar->isChecked());
  ASSERT_TRUE(graphs->Engine().SymbolShapes());
  // A cell without a shape number takes the default shape when the column is read.
  EXPECT_EQ((*graphs->Engine().SymbolShapes())[2], 2);
  Choose(settings->SCBDefSymShape, 7);
  EXPECT_EQ(graphs->Engine().Settings().FDefSymbShape, 7);
  EXPECT_EQ((*graphs->Engine().SymbolShapes())[1], 3);
  EXPECT_EQ((*graphs->Engine().SymbolShapes())[2], 7);
  // With the default shape in use the variable is left alone.
  Click(settings->SRBSymbolDefaultShape);
  EXPECT_TRUE(graphs->Engine().Settings().FUseDefShape);
  Choose(settings->SCBDefSymShape, 9);
  EXPECT_EQ((*graphs->Engine().SymbolShapes())[2], 7);
}

// Taking a style variable away ("(No Selection)") changes the plot, which is painted again at
// once, as choosing one is, whichever the variable.
TEST_F(SettingsTest, ChoosingOrRemovingAStyleVariableRepaints) {
  MakeSheet({"A", "B", "C", "Style"}, {{"1", "1", "1", "3"}, {"1", "2", "1", "5"}});
  Link();
  ChooseApexes({1, 2, 3});
  const struct {
    const char* Name;
    QComboBox* Box;
    QRadioButton* Variable;
  } cases[] = {
      {"shape", settings->SCBSymbolShapeVar, settings->SRBSymbolShapeVar},
      {"colour", settings->SCBSymbolColorVar, settings->SRBSymbolColorVar},
      {"size", settings->SCBSymbolSizeVar, settings->SRBSymbolSizeVar},
      {"label", settings->SCBoxLabelVar, settings->SRBUseVarLabel},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    paints = 0;
    Choose(c.Box, 4);
    ASSERT_TRUE(c.Variable->isChecked());
    EXPECT_EQ(paints, 1);
    paints = 0;
    Choose(c.Box, 0);
    EXPECT_FALSE(c.Variable->isChecked());
    EXPECT_EQ(paints, 1);
  }
}

TEST_F(SettingsTest, FontsAndHelp) {
  TVX_Settings* s = settings.get();
  // The real font dialog: only the colour changes, the stored face (installed or not) stays.
  SetUiServices(nullptr);
  const bool shown = testenv::WithModalDialog<QFontDialog>(
      [](QFontDialog* d) {
        auto* colour = d->findChild<QPushButton*>("FontColorButton");
        ASSERT_NE(colour, nullptr);
        testenv::AnswerColorDialog(QColor(0x80, 0, 0));
        colour->click();
        d->accept();
      },
      [&] { Click(s->SBBChangePointLabelFont); });
  EXPECT_TRUE(shown);
  EXPECT_EQ(graphs->Engine().Settings().FLabelFont.Name, "Times New Roman");
  EXPECT_EQ(graphs->Engine().Settings().FLabelFont.Size(), 10);
  EXPECT_EQ(graphs->Engine().Settings().FLabelFont.Style, 0);
  EXPECT_EQ(graphs->Engine().Settings().FLabelFont.Color, clMaroon);
  EXPECT_EQ(s->SPPointLabelFontName->text(), "Times New Roman 10 points");
  EXPECT_EQ(s->SPPointLabelFontName->palette().color(QPalette::WindowText), QColor(0x80, 0, 0));
  EXPECT_EQ(paints, 1);
  SetUiServices(&ui.ui);

  QFont f(QStringLiteral("Courier New"));
  f.setPointSize(12);
  f.setBold(true);
  ui.ui.QueueFont(f, clMaroon);
  Click(s->SBBChangePointLabelFont);
  EXPECT_EQ(graphs->Engine().Settings().FLabelFont.Name, "Courier New");
  EXPECT_EQ(graphs->Engine().Settings().FLabelFont.Size(), 12);
  EXPECT_EQ(graphs->Engine().Settings().FLabelFont.Style, fsBold);
  EXPECT_EQ(graphs->GPaintBox->font().family(), "Courier New");
  EXPECT_EQ(s->SPPointLabelFontName->text(), "Courier New 12 points");
  EXPECT_EQ(paints, 2);
  // Cancel changes nothing.
  const TFont apex = graphs->Engine().Settings().FApexFont;
  ui.ui.QueueFont(f, clMaroon, 0);
  Click(s->SBBChangeApexLabelFont);
  EXPECT_EQ(graphs->Engine().Settings().FApexFont, apex);
  EXPECT_EQ(s->SPApexLabelFontName->text(), "Arial 14 points");
  EXPECT_EQ(paints, 2);

  // Help follows the page; two pages have none.
  const int expected[7] = {4150, 4120, 4130, 4140, 0, 4160, 0};
  for (int page = 0; page < 7; ++page) {
    ui.ui.Clear();
    s->STPageControl->setCurrentIndex(page);
    Click(s->SBBtnHelp);
    if (expected[page]) {
      ASSERT_EQ(ui.ui.Count(TUiRequest::Help), 1) << page;
      EXPECT_EQ(ui.ui.Last()->helpCtx, expected[page]);
    } else {
      EXPECT_EQ(ui.ui.Count(TUiRequest::Help), 0) << page;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Coordinate Scales

namespace {

// Runs Body on the dialog once it is up, from inside its modal loop.
void WhenScalesShown(std::function<void(TVX_CScales*)> Body) {
  QTimer::singleShot(0, [Body] {
    ASSERT_NE(VX_CScales, nullptr);
    Body(VX_CScales);
  });
}

}  // namespace

TEST_F(SettingsTest, CoordinateScalesPreviewAndCancel) {
  MakeSheet({"A", "B", "C"}, {{"1", "1", "2"}, {"2", "1", "1"}});
  Link();
  ChooseApexes({1, 2, 3});
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FApexScale[1] = {4, true}; });
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FCoordScaling = false; });
  const T2DSafePoint before = graphs->Engine().TriPoints()[1];
  bool previewed = false;
  WhenScalesShown([&, this](TVX_CScales* d) {
    EXPECT_EQ(d->windowTitle(), "Coordinate Scales");
    EXPECT_EQ(d->size(), QSize(300, 197));
    // Every factor up to 1000 shows in full.
    const int needed = d->CoScSpinEditA->fontMetrics().horizontalAdvance(QStringLiteral("1000"));
    EXPECT_GE(d->CoScSpinEditA->Edit()->width(), needed);
    EXPECT_TRUE(d->CheckBoxPreview->isChecked());
    EXPECT_EQ(d->CoScSpinEditB->Value(), 4);
    EXPECT_TRUE(d->CoScCheckBDiv_B->isChecked());
    EXPECT_EQ(d->CoScSpinEditA->MaxLength(), 3);
    // A change previews: scaling on, the new factor applied.
    d->CoScSpinEditA->SetValue(10);
    EXPECT_TRUE(graphs->Engine().Settings().FCoordScaling);
    EXPECT_EQ(graphs->Engine().Settings().FApexScale[0].Factor, 10);
    previewed = graphs->Engine().TriPoints()[1].X != before.X || graphs->Engine().TriPoints()[1].Y != before.Y;
    // Unticking the preview returns to the saved scales; ticking shows the edit again.
    QTest::mouseClick(d->CheckBoxPreview, Qt::LeftButton, {}, QPoint(4, d->CheckBoxPreview->height() / 2));
    EXPECT_FALSE(graphs->Engine().Settings().FCoordScaling);
    EXPECT_EQ(graphs->Engine().Settings().FApexScale[0].Factor, 1);
    QTest::mouseClick(d->CheckBoxPreview, Qt::LeftButton, {}, QPoint(4, d->CheckBoxPreview->height() / 2));
    EXPECT_TRUE(graphs->Engine().Settings().FCoordScaling);
    QTest::mouseClick(d->CoScCheckBDiv_C, Qt::LeftButton, {}, QPoint(4, d->CoScCheckBDiv_C->height() / 2));
    EXPECT_TRUE(graphs->Engine().Settings().FApexScale[2].AsDivisor);
    ui.ui.Clear();
    QTest::mouseClick(d->CoScHelp, Qt::LeftButton);
    EXPECT_EQ(ui.ui.Count(TUiRequest::Help), 1);
    EXPECT_EQ(ui.ui.Last()->helpCtx, 4165);
    // Enter leaves by Cancel.
    QTest::keyClick(d, Qt::Key_Return);
  });
  Click(settings->SSpeedButtonSetupScaling);
  EXPECT_TRUE(previewed);
  EXPECT_EQ(VX_CScales, nullptr);
  EXPECT_FALSE(graphs->Engine().Settings().FCoordScaling);
  EXPECT_EQ(graphs->Engine().Settings().FApexScale[0].Factor, 1);
  EXPECT_EQ(graphs->Engine().Settings().FApexScale[1].Factor, 4);
  EXPECT_FALSE(graphs->Engine().Settings().FApexScale[2].AsDivisor);
  EXPECT_DOUBLE_EQ(graphs->Engine().TriPoints()[1].X, before.X);
  EXPECT_DOUBLE_EQ(graphs->Engine().TriPoints()[1].Y, before.Y);
}

// Coordinate Scales OK after a preview goes to the kept factors in one step: one recompute and
// one paint, and the plot never shows the old factors in between.
TEST_F(SettingsTest, CoordinateScalesOkRecomputesOnce) {
  MakeSheet({"A", "B", "C"}, {{"1", "1", "2"}, {"2", "1", "1"}});
  Link();
  ChooseApexes({1, 2, 3});
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FCoordScaling = false; });
  std::vector<int> factorsSeen;  // apex A's factor at each recompute
  auto onChange = graphs->Engine().OnChange;
  graphs->Engine().OnChange = [&](unsigned Changes) {
    if (Changes & pcRecompute) factorsSeen.push_back(graphs->Engine().Settings().FApexScale[0].Factor);
    onChange(Changes);
  };
  WhenScalesShown([&, this](TVX_CScales* d) {
    d->CoScSpinEditA->SetValue(7);  // previewed
    ASSERT_EQ(factorsSeen, std::vector<int>{7});
    factorsSeen.clear();
    paints = 0;
    QTest::mouseClick(d->CoScOK, Qt::LeftButton);
  });
  Click(settings->SSpeedButtonSetupScaling);
  QApplication::processEvents();
  EXPECT_EQ(factorsSeen, std::vector<int>{7});
  EXPECT_EQ(paints, 1);
  EXPECT_FALSE(graphs->Engine().Settings().FCoordScaling);
  EXPECT_EQ(graphs->Engine().Settings().FApexScale[0].Factor, 7);
  graphs->Engine().OnChange = onChange;
}

TEST_F(SettingsTest, CoordinateScalesOkKeepsFactorsNotTheSwitch) {
  MakeSheet({"A", "B", "C"}, {{"1", "1", "2"}});
  Link();
  ChooseApexes({1, 2, 3});
  ChangePlotSettings(graphs->Engine(), [&](TPlotSettings& ps) { ps.FCoordScaling = false; });
  WhenScalesShown([](TVX_CScales* d) {
    d->CoScSpinEditD->SetValue(250);
    QTest::mouseClick(d->CoScCheckBDiv_D, Qt::LeftButton, {}, QPoint(4, d->CoScCheckBDiv_D->height() / 2));
    QTest::mouseClick(d->CoScOK, Qt::LeftButton);
  });
  Click(settings->SSpeedButtonSetupScaling);
  EXPECT_FALSE(graphs->Engine().Settings().FCoordScaling);
  EXPECT_EQ(graphs->Engine().Settings().FApexScale[3].Factor, 250);
  EXPECT_TRUE(graphs->Engine().Settings().FApexScale[3].AsDivisor);
  EXPECT_FALSE(settings->SCheckBoxScaleBaryCoord->isChecked());
  // "Scale coordinates" switches the scaling on and recomputes.
  Click(settings->SCheckBoxScaleBaryCoord);
  EXPECT_TRUE(graphs->Engine().Settings().FCoordScaling);

  // Closing by the close box also restores the scales, the switch included.
  WhenScalesShown([this](TVX_CScales* d) {
    d->CoScSpinEditA->SetValue(3);
    EXPECT_EQ(graphs->Engine().Settings().FApexScale[0].Factor, 3);
    d->close();
  });
  Click(settings->SSpeedButtonSetupScaling);
  EXPECT_TRUE(graphs->Engine().Settings().FCoordScaling);
  EXPECT_EQ(graphs->Engine().Settings().FApexScale[0].Factor, 1);
  EXPECT_EQ(graphs->Engine().Settings().FApexScale[3].Factor, 250);
}

// ---------------------------------------------------------------------------------------------
// Docking, page buttons and field widths

namespace {

// Drags Widget by a point of it to a global position, in steps, as a mouse does.
void DragTo(QWidget* Widget, QPoint From, QPoint GlobalTo) {
  QTest::mousePress(Widget, Qt::LeftButton, {}, From);
  const QPoint start = Widget->mapToGlobal(From);
  for (int step = 1; step <= 10; ++step) {
    const QPoint at = start + (GlobalTo - start) * step / 10;
    QWidget* under = QWidget::mouseGrabber() ? QWidget::mouseGrabber() : Widget;
    QMouseEvent move(QEvent::MouseMove, under->mapFromGlobal(at), at, Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(under, &move);
    QApplication::processEvents();
  }
  QWidget* under = QWidget::mouseGrabber() ? QWidget::mouseGrabber() : Widget;
  QMouseEvent release(QEvent::MouseButtonRelease, under->mapFromGlobal(GlobalTo), GlobalTo, Qt::LeftButton,
                      Qt::NoButton, {});
  QApplication::sendEvent(under, &release);
  QApplication::processEvents();
}

}  // namespace

TEST_F(SettingsTest, DockedPanelStarts237WideWithPageButtonsOnRows) {
  settings->show();
  QApplication::processEvents();
  EXPECT_EQ(settings->width(), 237);
  // Shown again by the command after the user widened it: 237 again.
  graphs->resizeDocks({settings.get()}, {400}, Qt::Horizontal);
  QApplication::processEvents();
  graphs->SettingsClick(graphs->Settings1);  // hides
  EXPECT_FALSE(settings->isVisible());
  graphs->SettingsClick(graphs->Settings1);
  QApplication::processEvents();
  EXPECT_EQ(settings->width(), 237);

  // Seven page buttons, none cut off, on more than one row.
  TPageControl* pages = settings->STPageControl;
  ASSERT_EQ(pages->count(), 7);
  const char* captions[7] = {"BaryPlot", "Symbols", "Labels", "Tie lines", "Lines/Regions", "Copy/Export", "3D"};
  std::set<int> rows;
  for (int i = 0; i < 7; ++i) {
    QToolButton* b = pages->TabButton(i);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(pages->tabText(i), captions[i]);
    EXPECT_TRUE(b->isVisible()) << captions[i];
    EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text())) << captions[i];
    const QRect inPages(b->mapTo(pages, QPoint(0, 0)), b->size());
    EXPECT_TRUE(pages->rect().contains(inPages)) << captions[i];
    rows.insert(b->y());
  }
  EXPECT_GT(rows.size(), 1u);
  // Each row of buttons spans the page control's width.
  for (int i = 0; i < 7; ++i) {
    QToolButton* b = pages->TabButton(i);
    const bool lastOfRow = i == 6 || pages->TabButton(i + 1)->y() != b->y();
    if (lastOfRow) {
      EXPECT_EQ(b->mapTo(pages, QPoint(b->width(), 0)).x(), pages->width()) << captions[i];
    }
  }
  // A button shows its page and stays pressed; the help follows the page.
  QTest::mouseClick(pages->TabButton(1), Qt::LeftButton);
  EXPECT_EQ(pages->currentIndex(), 1);
  EXPECT_TRUE(pages->TabButton(1)->isChecked());
  EXPECT_FALSE(pages->TabButton(5)->isChecked());
  EXPECT_TRUE(settings->SSpinEditDefSymbolSize->isVisible());
}

TEST_F(SettingsTest, SpinEditsShowTheirWidestValue) {
  settings->show();
  struct Case {
    TRealSpinEdit* spin;
    int page;
    const char* widest;
  } cases[] = {{settings->SSpinEditNumberDivisions, 0, "100"},
               {settings->SSpinEditDefSymbolSize, 1, "1000"},
               {settings->SSpinEditBmpWidth, 5, "10000"}};
  for (const Case& c : cases) {
    settings->STPageControl->setCurrentIndex(c.page);
    QApplication::processEvents();
    ASSERT_TRUE(c.spin->isVisible()) << c.widest;
    const int needed = c.spin->Edit()->fontMetrics().horizontalAdvance(QString::fromLatin1(c.widest));
    EXPECT_GE(c.spin->Edit()->width(), needed) << c.widest;
    EXPECT_GE(c.spin->sizeHint().width(), needed) << c.widest;
  }
}

TEST_F(SettingsTest, DraggedOutOfTheDockPanelAndBackIn) {
  settings->show();
  QApplication::processEvents();
  ASSERT_TRUE(settings->Docked());
  QWidget* caption = settings->titleBarWidget();
  ASSERT_NE(caption, nullptr);
  const QPoint grip(20, caption->height() / 2);
  // Out: dropped over the middle of the plot it floats, with its close button.
  DragTo(caption, grip, graphs->GScrollBox->mapToGlobal(graphs->GScrollBox->rect().center()));
  EXPECT_FALSE(settings->Docked());
  EXPECT_TRUE(settings->isVisible());
  EXPECT_EQ(settings->widget()->height(), 450);  // not the docked panel's full height
  settings->UpdateEnabledStates();
  EXPECT_TRUE(settings->SBBtnClose->isVisibleTo(settings.get()));
  // In: a double click on the caption puts it back into the panel.
  QTest::mouseDClick(settings->titleBarWidget(), Qt::LeftButton, {}, grip);
  QApplication::processEvents();
  EXPECT_TRUE(settings->Docked());
  EXPECT_EQ(graphs->dockWidgetArea(settings.get()), TVX_Graphs::GPanelDock);
  settings->UpdateEnabledStates();
  EXPECT_FALSE(settings->SBBtnClose->isVisibleTo(settings.get()));
}

TEST_F(SettingsTest, FloatingWindowHasItsClientSize) {
  settings->ApplyDockState(false, true, 100, 50);
  EXPECT_TRUE(settings->isVisible());  // the graphs window is shown
  QApplication::processEvents();
  EXPECT_EQ(settings->widget()->size(), QSize(232, 450));
  EXPECT_EQ(settings->pos(), QPoint(50, 100));
}

// A stored place off the screen (SettLeft=-2000) comes back on it and is written back there.
TEST_F(SettingsTest, AFloatingPlaceOffTheScreenComesBackOnIt) {
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  settings->ApplyDockState(false, true, work.top() + 100, -2000);
  EXPECT_EQ(settings->pos(), QPoint(work.left(), work.top() + 100));
  settings->SaveDockState();
  EXPECT_EQ(TIniFile(SettingsFileName()).ReadInteger("VX_Sett", "SettLeft", -1), work.left());
  settings->ApplyDockState(false, true, -3000, work.left() + 60);
  EXPECT_EQ(settings->pos(), QPoint(work.left() + 60, work.top()));
}

// The settings window reaches only the graphs window it was handed. One that outlives that window
// (floating, not yet docked) serves none: its controls change nothing and reach no window, and it
// writes no dock state for it. While the window lives it serves it (every test above).
TEST_F(GraphsTest, SettingsWindowOutlivingItsGraphsWindowServesNone) {
  ASSERT_EQ(settings->Graphs(), graphs.get());
  ASSERT_EQ(settings->Engine(), &graphs->Engine());
  ASSERT_EQ(settings->parentWidget(), nullptr);
  graphs.reset();
  EXPECT_EQ(VX_Graphs, nullptr);
  EXPECT_EQ(settings->Graphs(), nullptr);
  EXPECT_EQ(settings->Engine(), nullptr);
  settings->SCheckBoxNegativeProject->click();
  settings->SSpinEditBmpWidth->SetValue(1000);
  QFile::remove(SettingsFileName());
  settings.reset();
  EXPECT_FALSE(QFile::exists(SettingsFileName()));
}
