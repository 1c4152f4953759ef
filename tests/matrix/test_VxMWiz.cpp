// The Matrix Analysis Wizard driven headless through its pages over a small sheet: the case list,
// the input reading, the weights, the SVD with its thresholds, the model test and the closing rules.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <new>
#include <utility>

#include "common/SheetFill.h"
#include "components/ZVDataSheet.h"
#include "components/ZVFormPlacement.h"
#include "components/ZVGLPaintBox.h"
#include "platform/Canvas.h"
#include "matrix/VXMWOptions.h"
#include "matrix/VxMWiz.h"
#include "matrix/vxMWErrMatrix.h"
#include "platform/AppPaths.h"
#include "platform/IniFile.h"
#include "platform/Locale.h"
#include "platform/RealSpinEdit.h"
#include "platform/UiServices.h"
#include "common/MWizProbe.h"

namespace {

// What the TextPad and the data window see of the wizard.
struct TOthers {
  QStringList Lines;
  int News = 0;
  int TabCount = -1, TabWidth = -1;
  bool TextPadReadOnly = false;
  bool SheetReadOnly = false;
  bool MAWOpen = false;
  bool GraphsVisible = true;
  bool Disconnect = false;
  // The next call of the link that asks whether the TextPad shows (made by every change of the
  // buttons), or of the one that appends lines, meets memory running out.
  bool FailVisible = false;
  bool FailLines = false;
};

// Throws bad_alloc once when Fail is set.
void RunShortIf(bool& Fail) {
  if (std::exchange(Fail, false)) throw std::bad_alloc();
}

// Columns: 1 Label, 2 A, 3 B, 4 C (the system set), 5 Comment; rows 1..70. Rows 1 to 3 hold
// diag(10, 5, 0.001) in A..C, the others A = r, B = 2r + 1, C = 3.
void MakeWizardSheet(TZVDataSheet& S) {
  std::vector<QStringList> rows;
  for (int r = 1; r <= 70; ++r)
    rows.push_back({QStringLiteral("S%1").arg(r), QString::number(r > 3 ? r : (r == 1 ? 10 : 0)),
                    QString::number(r > 3 ? 2 * r + 1 : (r == 2 ? 5 : 0)),
                    r > 3 ? QStringLiteral("3") : (r == 3 ? QStringLiteral("0.001") : QStringLiteral("0")),
                    QStringLiteral("c%1").arg(r)});
  MakeSheet(S, {"Label", "A", "B", "C", "Comment"}, rows, {2, 3, 4});
}

class MWizTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearOptions();
    MakeWizardSheet(Sheet);
    Wiz = Create();
  }
  // Each wizard stores its options when it goes; every test starts from none.
  static void ClearOptions() {
    TIniFile ini(SettingsFileName());
    ini.EraseSection(QStringLiteral("VX_MWiz"));
  }
  void TearDown() override {
    if (Wiz) {
      Wiz->SetBusy(false);
      delete Wiz.data();
    }
  }

  TVX_MWiz* Create() {
    TVX_MWiz::TLinks l;
    l.DataFileName = [] { return QStringLiteral("/data/Rocks.vxp"); };
    l.VersionText = [] { return QStringLiteral("1.0"); };
    l.SetMAWOpen = [this](bool V) { O.MAWOpen = V; };
    l.MWGDisconnect = [this] { return O.Disconnect; };
    l.SetSheetReadOnly = [this](bool V) { O.SheetReadOnly = V; };
    l.GraphsVisible = [this] { return O.GraphsVisible; };
    l.CloseGraphs = [this] { O.GraphsVisible = false; };
    l.TextPadVisible = [this] {
      RunShortIf(O.FailVisible);
      return true;
    };
    l.TextPadReadOnly = [this] { return O.TextPadReadOnly; };
    l.TextPadReadOnlyClick = [this](QObject*) { O.TextPadReadOnly = !O.TextPadReadOnly; };
    l.TextPadNew = [this](QObject*) {
      O.Lines.clear();
      ++O.News;
    };
    l.TextPadAddLines = [this](const QStringList& L) {
      RunShortIf(O.FailLines);
      O.Lines += L;
    };
    l.TextPadSetTabStops = [this](int C, int W) {
      O.TabCount = C;
      O.TabWidth = W;
    };
    auto* w = new TVX_MWiz(&Sheet, l);
    w->show();
    return w;
  }

  void Add(int Top, int Bottom) { Wiz->AddCases(TGridRect{1, Top, 1, Bottom}); }
  void Next() { Wiz->MWBNextFinishClick(Wiz->MWBNextFinish); }
  // Cases rows 1..3, label chooser "None", through to page 3.
  void ToModelPage() {
    Wiz->CBoxPrimary->setCurrentIndex(0);
    Wiz->CBoxPrimaryChange(Wiz->CBoxPrimary);
    Next();
    Add(1, 3);
    Next();
    Next();
    ASSERT_EQ(Wiz->ActivePageIndex(), 3);
  }
  void UserRank(int R) { Wiz->MWSpinEditDesiredRank->setValue(R); }
  // On to page 4 at rank 2 (three columns of rank 2: one reaction), case 1 in assemblage A and
  // case 2 in B.
  void ToReactionsPage() {
    ToModelPage();
    Next();
    ASSERT_EQ(Wiz->ActivePageIndex(), 4);
    for (int row = 1; row <= 2; ++row) {
      Wiz->MWStringGridReacSetup->setCurrentCell(row, 2);
      Wiz->PMModifyAssemblageClick(row == 1 ? Wiz->AssemblageA1 : Wiz->AssemblageB1);
    }
  }
  // The wizard free for the user: its navigation and Command enabled, Close a close again.
  bool Usable(QAbstractButton* Command) const {
    return !Wiz->Busy() && Command->isEnabled() && Wiz->MWBBack->isEnabled() && Wiz->MWBNextFinish->isEnabled() &&
           Wiz->MWBOptions->isEnabled() && Wiz->MWBCancel->isEnabled() &&
           Wiz->MWBCancel->text() == QStringLiteral("&Close");
  }
  // A command of page 3 or 4, and the first line of the report section it writes.
  struct TWizardCommand {
    const char* name;
    QAbstractButton* (*button)(TVX_MWiz& W);
    bool modelPage;
    const char* title;
  };
  static constexpr TWizardCommand kCommands[] = {
      {"Test Model", [](TVX_MWiz& W) -> QAbstractButton* { return W.MWSBtnTestModel; }, true,
       "TEST: Model matrix of rank 2"},
      {"Reaction Space", [](TVX_MWiz& W) -> QAbstractButton* { return W.MWBBtnRSpace; }, false, "NULL/REACTION SPACE"},
      {"\"Univariants\"", [](TVX_MWiz& W) -> QAbstractButton* { return W.MWBBtnUnivariants; }, false,
       "\"UNIVARIANT\" RELATIONS (null/reaction space of rank+1 column selections)"},
      {"Intersections", [](TVX_MWiz& W) -> QAbstractButton* { return W.MWBBtnIntersect; }, false,
       "ASSEMBLAGE RELATIONS"},
  };
  void ToPageOf(const TWizardCommand& C) {
    if (C.modelPage)
      ToModelPage();
    else
      ToReactionsPage();
  }
  int Count(const QString& Line) const { return static_cast<int>(O.Lines.count(Line)); }

  TScopedFormatSettings fs{FixedFormatSettings()};
  TScopedUiServices ui;
  TZVDataSheet Sheet;
  TOthers O;
  QPointer<TVX_MWiz> Wiz;
};

// Runs Open, which shows a modal dialog of type D, and hands the dialog to Act once it shows.
template <class D>
bool WithDialog(const std::function<void()>& Open, const std::function<void(D*)>& Act) {
  auto state = std::make_shared<int>(0);  // 0 waiting, 1 seen, 2 given up
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [state, poll, Act, tries = 0]() mutable {
    if (*state != 0) return;
    if (auto* d = qobject_cast<D*>(QApplication::activeModalWidget())) {
      *state = 1;
      Act(d);
      return;
    }
    if (++tries > 400) {
      *state = 2;
      return;
    }
    QTimer::singleShot(5, *poll);
  };
  QTimer::singleShot(0, *poll);
  Open();
  const bool seen = *state == 1;
  *state = 2;
  *poll = nullptr;
  return seen;
}

TEST(MWizClasses, PictureDecodesFromJpeg) {
  const QImage img = TVX_MWiz::WizardPicture();
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(img.size(), QSize(120, 104));
}

TEST_F(MWizTest, OpeningAndClosingSetTheOtherWindowsState) {
  EXPECT_TRUE(O.SheetReadOnly);
  EXPECT_TRUE(O.MAWOpen);
  EXPECT_TRUE(O.TextPadReadOnly);
  EXPECT_TRUE(O.GraphsVisible);  // MWGDisconnect off
  EXPECT_EQ(VX_MWiz, Wiz.data());
  EXPECT_EQ(Wiz->windowTitle(), QStringLiteral(" MAW"));
  EXPECT_EQ(Wiz->CBoxPrimary->currentText(), QStringLiteral("Label"));
  EXPECT_EQ(Wiz->CBoxSecondary->currentText(), QStringLiteral("Comment"));
  EXPECT_EQ(Wiz->CBoxPrimary->count(), 6);
  EXPECT_FALSE(Wiz->MWBBack->isEnabled());

  Wiz->MWBCancelClick(Wiz->MWBCancel);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(Wiz.isNull());
  EXPECT_EQ(VX_MWiz, nullptr);
  EXPECT_FALSE(O.SheetReadOnly);
  EXPECT_FALSE(O.MAWOpen);
  EXPECT_FALSE(O.TextPadReadOnly);

  // Read-only before opening: still writable after closing; the disconnect preference closes graphs.
  O.TextPadReadOnly = true;
  O.Disconnect = true;
  Wiz = Create();
  EXPECT_TRUE(O.TextPadReadOnly);
  EXPECT_FALSE(O.GraphsVisible);
  Wiz->close();
  EXPECT_FALSE(O.TextPadReadOnly);
}

TEST_F(MWizTest, CaseListKeepsRowOrderAndTheCap) {
  Next();
  ASSERT_EQ(Wiz->ActivePageIndex(), 1);
  Add(5, 5);
  EXPECT_FALSE(Wiz->MWBNextFinish->isEnabled());  // one case
  Add(0, 2);                                      // the names row is never added
  Add(2, 5);                                      // rows already listed add nothing
  ASSERT_EQ(TMWizProbe::FCaseList(*Wiz).size(), 5);
  EXPECT_EQ(TMWizProbe::FCaseList(*Wiz)[0], QStringLiteral(" 00001\tS1\tc1"));
  EXPECT_EQ(TMWizProbe::FCaseList(*Wiz)[4], QStringLiteral(" 00005\tS5\tc5"));
  EXPECT_EQ(TMWizProbe::FCaseRows(*Wiz)[4], 4);
  EXPECT_EQ(Wiz->MWPanelCasesAdded->text(), QStringLiteral("5"));
  EXPECT_TRUE(Wiz->MWBNextFinish->isEnabled());
  EXPECT_EQ(ui.ui.Count(TUiRequest::Message), 0);

  // Deleting two selected entries.
  Wiz->MWFnpLBox->item(1)->setSelected(true);
  Wiz->MWFnpLBox->item(3)->setSelected(true);
  Wiz->MWSButtonDeleteClick(Wiz->MWSButtonDelete);
  ASSERT_EQ(TMWizProbe::FCaseList(*Wiz).size(), 3);
  EXPECT_EQ(TMWizProbe::FCaseRows(*Wiz)[2], 3);
  EXPECT_EQ(TMWizProbe::FCaseRows(*Wiz)[3], 5);

  // 70 rows on top: the 60 lowest stay, with the warning.
  Add(1, 70);
  ASSERT_EQ(ui.ui.Count(TUiRequest::Message), 1);
  EXPECT_EQ(ui.ui.Last()->text,
            QStringLiteral("Too many cases added to the MAW. Maximun is 60.\n\rExcess cases will be ignored."));
  EXPECT_EQ(ui.ui.Last()->type, mtWarning);
  ASSERT_EQ(TMWizProbe::FCaseList(*Wiz).size(), 60);
  EXPECT_EQ(TMWizProbe::FCaseRows(*Wiz)[1], 1);
  EXPECT_EQ(TMWizProbe::FCaseRows(*Wiz)[60], 60);
  EXPECT_EQ(Wiz->MWFnpLBox->count(), 60);

  // A drop from the sheet adds its selection; other sources are refused.
  TMWizProbe::FCaseList(*Wiz).clear();
  EXPECT_TRUE(Wiz->MWFnpLBoxDragOver(Wiz->MWFnpLBox, &Sheet));
  EXPECT_FALSE(Wiz->MWFnpLBoxDragOver(Wiz->MWFnpLBox, Wiz));
  Sheet.SetSelection(TGridRect{0, 8, Sheet.ColCount() - 1, 9});
  Wiz->MWFnpLBoxDragDrop(Wiz->MWFnpLBox, &Sheet);
  ASSERT_EQ(TMWizProbe::FCaseList(*Wiz).size(), 2);
  EXPECT_EQ(TMWizProbe::FCaseRows(*Wiz)[1], 8);

  // Back, label chooser to "None": the entries are built anew.
  Wiz->MWBBackClick(Wiz->MWBBack);
  Wiz->CBoxPrimary->setCurrentIndex(0);
  Wiz->CBoxPrimaryChange(Wiz->CBoxPrimary);
  Next();
  EXPECT_EQ(TMWizProbe::FCaseList(*Wiz)[0], QStringLiteral(" 00008\t\tc8"));
  EXPECT_TRUE(TMWizProbe::FInputChanged(*Wiz));
}

TEST_F(MWizTest, InputReadingStopsOnBadSystemSetAndCells) {
  Next();
  Add(4, 6);
  Sheet.UntagCol(3);
  Sheet.UntagCol(4);
  Next();
  ASSERT_EQ(ui.ui.Count(TUiRequest::Message), 1);
  EXPECT_TRUE(ui.ui.Last()->text.startsWith(QStringLiteral("MAW(1): Could not build a matrix")));
  EXPECT_EQ(Wiz->ActivePageIndex(), 1);
  Sheet.TagCol(3);
  Sheet.TagCol(4);

  // The first empty cell in variables-then-cases order gets the cursor.
  Sheet.SetCell(3, 6, QString());
  Sheet.SetCell(4, 5, QStringLiteral("x"));
  Next();
  ASSERT_EQ(ui.ui.Count(TUiRequest::Message), 2);
  EXPECT_TRUE(ui.ui.Last()->text.startsWith(QStringLiteral("MAW(1)")));
  EXPECT_EQ(Wiz->ActivePageIndex(), 1);
  EXPECT_EQ(Sheet.Col(), 3);
  EXPECT_EQ(Sheet.Row(), 6);
  EXPECT_TRUE(TMWizProbe::FInputChanged(*Wiz));

  Sheet.SetCell(3, 6, QStringLiteral("7"));
  Sheet.SetCell(4, 5, QStringLiteral("8"));
  Next();
  ASSERT_EQ(Wiz->ActivePageIndex(), 2);
  EXPECT_EQ(Wiz->VarCount(), 3);
  EXPECT_EQ(Wiz->CaseCount(), 3);
  EXPECT_DOUBLE_EQ((*TMWizProbe::FInputMatrix(*Wiz))(2, 3), 7);
  EXPECT_DOUBLE_EQ((*TMWizProbe::FInputMatrix(*Wiz))(3, 2), 8);
  EXPECT_DOUBLE_EQ((*TMWizProbe::FInputMatrix(*Wiz))(1, 1), 4);
  EXPECT_EQ(Wiz->MWLabelInputInfo->text(),
            QStringLiteral("Input matrix has 3 rows (from tagged variables) and 3 columns (from added cases)."));
  EXPECT_EQ(TMWizProbe::FLabelsLine(*Wiz), QStringLiteral("S4\tS5\tS6\tLabel"));
  EXPECT_EQ(O.News, 1);
  EXPECT_EQ(O.Lines.value(0), QStringLiteral("Matrix analysis results. (Dezavu 1.0)"));
  EXPECT_TRUE(O.Lines.value(1).startsWith(QStringLiteral("Data from: Rocks.vxp - ")));
  EXPECT_EQ(O.Lines.value(2), QString(75, QLatin1Char('-')));
  EXPECT_EQ(O.Lines.value(3), QStringLiteral("4\t5\t6\t(Case numbers)"));
  EXPECT_EQ(O.Lines.value(4), QStringLiteral("S4\tS5\tS6\tLabel"));
  EXPECT_EQ(O.Lines.value(5), QStringLiteral("c4\tc5\tc6\tComment"));
  const int at = static_cast<int>(O.Lines.indexOf(QStringLiteral("INPUT MATRIX:")));
  ASSERT_GT(at, 0);
  EXPECT_EQ(O.Lines.value(at + 1), MatrixRowText(*TMWizProbe::FInputMatrix(*Wiz), 1, 3, 0) + QStringLiteral("\tA"));
  EXPECT_EQ(O.TabCount, 4);
  EXPECT_EQ(O.TabWidth, 14);

  // Back and Next without changes reads nothing and writes nothing.
  Wiz->MWBBackClick(Wiz->MWBBack);
  Next();
  EXPECT_EQ(O.News, 1);
  // A changed system set reads again.
  Wiz->MWBBackClick(Wiz->MWBBack);
  Sheet.UntagCol(4);
  Next();
  EXPECT_EQ(O.News, 2);
  EXPECT_EQ(Wiz->VarCount(), 2);
}

TEST_F(MWizTest, WeightsEditExitAndReset) {
  Next();
  Add(4, 6);
  Next();
  ASSERT_EQ(Wiz->ActivePageIndex(), 2);
  EXPECT_FALSE(Wiz->MWStringGridWeight->isEnabled());
  Wiz->MWChkBoxWeight->setChecked(true);
  EXPECT_TRUE(Wiz->MWStringGridWeight->isEnabled());
  EXPECT_EQ(Wiz->MWStringGridWeight->item(0, 1)->text(), QStringLiteral("B"));
  EXPECT_EQ(Wiz->MWStringGridWeight->item(1, 1)->text(), QStringLiteral("1"));

  TMWizProbe::FWeightsChanged(*Wiz) = false;
  Wiz->MWStringGridWeightSetEditText(Wiz->MWStringGridWeight, 0, 1, QStringLiteral("-2.5"));
  Wiz->MWStringGridWeightSetEditText(Wiz->MWStringGridWeight, 1, 1, QStringLiteral("0"));
  Wiz->MWStringGridWeightSetEditText(Wiz->MWStringGridWeight, 2, 1, QStringLiteral("abc"));
  EXPECT_TRUE(TMWizProbe::FWeightsChanged(*Wiz));
  EXPECT_DOUBLE_EQ((*TMWizProbe::FWeights(*Wiz))[1], -2.5);
  EXPECT_DOUBLE_EQ((*TMWizProbe::FWeights(*Wiz))[3], 1);
  Wiz->MWStringGridWeightExit(Wiz->MWStringGridWeight);
  ASSERT_EQ(ui.ui.Count(TUiRequest::Message), 1);
  EXPECT_EQ(ui.ui.Last()->text,
            QStringLiteral("Row Weights: Zero entry for component B\n\rThis entry will be (re)set to 1."));
  EXPECT_DOUBLE_EQ((*TMWizProbe::FWeights(*Wiz))[1], 2.5);
  EXPECT_DOUBLE_EQ((*TMWizProbe::FWeights(*Wiz))[2], 1);
  EXPECT_EQ(Wiz->MWStringGridWeight->item(1, 0)->text(), QStringLiteral("2.5"));

  Wiz->MWSBtnResetWeightsClick(Wiz->MWSBtnResetWeights);
  EXPECT_DOUBLE_EQ((*TMWizProbe::FWeights(*Wiz))[1], 1);
  EXPECT_EQ(Wiz->MWStringGridWeight->item(1, 0)->text(), QStringLiteral("1"));

  // A zero typed into a cell and Next reached by a shortcut (the editor still open) is settled
  // once, before the decomposition.
  Wiz->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Wiz));
  QTableWidgetItem* cell = Wiz->MWStringGridWeight->item(1, 2);
  Wiz->MWStringGridWeight->setCurrentItem(cell);
  Wiz->MWStringGridWeight->editItem(cell);
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, QStringLiteral("0"));
  EXPECT_DOUBLE_EQ((*TMWizProbe::FWeights(*Wiz))[3], 0);
  Next();
  QCoreApplication::processEvents();
  EXPECT_EQ(Wiz->ActivePageIndex(), 3);
  EXPECT_EQ(ui.ui.Count(TUiRequest::Message), 2);
  EXPECT_DOUBLE_EQ((*TMWizProbe::FWeights(*Wiz))[3], 1);
  EXPECT_EQ(cell->text(), QStringLiteral("1"));
  const int at = static_cast<int>(O.Lines.indexOf(QStringLiteral("Current Row Weights:")));
  ASSERT_GT(at, 0);
  EXPECT_EQ(O.Lines.value(at + 1), QStringLiteral(" 1.0000\t 1.0000\t 1.0000"));
}

TEST_F(MWizTest, SvdThresholdsAndDesiredRank) {
  ToModelPage();
  EXPECT_EQ(TMWizProbe::FNumericRank(*Wiz), 3);
  EXPECT_NEAR(TMWizProbe::FNumericZT(*Wiz), 3e-11, 1e-24);
  EXPECT_NEAR(TMWizProbe::FGuessZT(*Wiz), std::sqrt(0.005), 1e-15);
  EXPECT_DOUBLE_EQ(TMWizProbe::FGapValue(*Wiz), 5);
  EXPECT_EQ(TMWizProbe::FGuessRank(*Wiz), 2);
  EXPECT_EQ(Wiz->MWSpinEditDesiredRank->value(), 2);
  EXPECT_EQ(Wiz->MWSpinEditDesiredRank->maximum(), 3);
  EXPECT_EQ(Wiz->MWPanelNumericRank->text(), QStringLiteral("3"));
  EXPECT_EQ(Wiz->PanelNumericZero->text(), QStringLiteral("3.00000000000000E-11 "));
  EXPECT_EQ(Wiz->MWStringGridSValues->item(0, 0)->text(), QStringLiteral("1.0000E-3"));
  EXPECT_EQ(Wiz->MWStringGridSValues->item(0, 2)->text(), QStringLiteral("1.0000E+1"));
  EXPECT_EQ(Count(QStringLiteral("Numeric rank of Input Matrix is 3 (numeric zero threshold: 3E-11).")), 1);
  EXPECT_EQ(Count(QStringLiteral("Guess rank of Input Matrix is 2 (guess zero threshold: 0.0707106781186548).")), 1);
  EXPECT_TRUE(Wiz->MWSBtnTestModel->isEnabled());
  EXPECT_TRUE(Wiz->MWBNextFinish->isEnabled());

  // Desired rank: geometric mean of the r-th and (r+1)-th largest; at the numeric rank, the numeric one.
  UserRank(1);
  EXPECT_NEAR(TMWizProbe::FGuessZT(*Wiz), std::sqrt(50.0), 1e-12);
  EXPECT_EQ(Wiz->MWPanelThresholdRank->text(), QStringLiteral("1"));
  UserRank(3);
  EXPECT_DOUBLE_EQ(TMWizProbe::FGuessZT(*Wiz), TMWizProbe::FNumericZT(*Wiz));
  EXPECT_EQ(TMWizProbe::FGuessRank(*Wiz), 3);
  EXPECT_FALSE(Wiz->MWSBtnTestModel->isEnabled());  // numeric rank equals n
  EXPECT_FALSE(Wiz->MWBNextFinish->isEnabled());

  // The threshold edit: outside [numeric, largest] returns to the threshold in use.
  auto* edit = Wiz->MWNumEditGuessThreshold;
  edit->UserSetValue(1);
  EXPECT_DOUBLE_EQ(TMWizProbe::FGuessZT(*Wiz), 1);
  EXPECT_EQ(Wiz->MWSpinEditDesiredRank->value(), 2);
  for (double bad : {20.0, 1e-20}) {
    edit->UserSetValue(bad);
    EXPECT_DOUBLE_EQ(TMWizProbe::FGuessZT(*Wiz), 1);
    EXPECT_DOUBLE_EQ(edit->Value(), 1);
  }
  edit->UserSetValue(6);
  Wiz->UpDownEditGuessThresholdClick(Wiz->UpDownEditGuessThreshold, btNext);  // 12 > 10: refused
  EXPECT_DOUBLE_EQ(TMWizProbe::FGuessZT(*Wiz), 6);
  Wiz->UpDownEditGuessThresholdClick(Wiz->UpDownEditGuessThreshold, btPrev);
  EXPECT_DOUBLE_EQ(TMWizProbe::FGuessZT(*Wiz), 3);
  EXPECT_EQ(TMWizProbe::FGuessRank(*Wiz), 2);

  // The plot toggle swaps the plot and the threshold group.
  Wiz->MWSBtnShowSVPlotClick(Wiz->MWSBtnShowSVPlot);
  EXPECT_TRUE(Wiz->MWPanelSVPlot->isVisible());
  EXPECT_FALSE(Wiz->MWGroupBoxRankCalc->isVisible());
  Wiz->MWSBtnShowSVPlotClick(Wiz->MWSBtnShowSVPlot);
  EXPECT_TRUE(Wiz->MWGroupBoxRankCalc->isVisible());
}

TEST_F(MWizTest, ModelTestWritesItsBlocksAndAsksBeforeRepeating) {
  ToModelPage();
  O.Lines.clear();
  ASSERT_EQ(Wiz->MWSpinEditDesiredRank->value(), 2);
  Wiz->MWSBtnTestModelClick(Wiz->MWSBtnTestModel);
  EXPECT_FALSE(Wiz->Busy());
  EXPECT_EQ(TMWizProbe::FLastTestedRank(*Wiz), 2);
  const QString labels = QStringLiteral("1\t2\t3\t(Case numbers)");
  const QStringList expectHead = {QString(), QStringLiteral("TEST: Model matrix of rank 2"), QString(),
                                  QStringLiteral("Model matrix:"), QString(), labels};
  EXPECT_EQ(O.Lines.mid(0, 6), expectHead);
  const int res = static_cast<int>(O.Lines.indexOf(QStringLiteral("Matrix of residuals (Model - Input):")));
  const int rat = static_cast<int>(O.Lines.indexOf(QStringLiteral("Matrix of residual/tolerance ratios:")));
  ASSERT_GT(res, 0);
  ASSERT_GT(rat, res);
  EXPECT_EQ(O.Lines.value(rat + 2), labels);
  // The trace-free element 0.001 is a major of its case (tolerance 3 %): ratio -0.001 / 3e-5.
  EXPECT_EQ(O.Lines.value(rat + 5), QStringLiteral(" 0.0000\t 0.0000\t-33.3333\tC"));
  EXPECT_EQ(O.TabCount, 4);

  // The second test of the same rank asks, placed off the wizard's corner; No writes nothing.
  O.Lines.clear();
  ui.ui.Queue(mrNo);
  Wiz->MWSBtnTestModelClick(Wiz->MWSBtnTestModel);
  ASSERT_EQ(ui.ui.Count(TUiRequest::MessagePos), 1);
  EXPECT_EQ(ui.ui.Last()->text,
            QStringLiteral("A model matrix of rank 2 has been already tested.\n\rRepeat testing ?"));
  EXPECT_EQ(ui.ui.Last()->x, Wiz->frameGeometry().left() - 1);
  EXPECT_EQ(ui.ui.Last()->y, Wiz->frameGeometry().top() + 10);
  EXPECT_TRUE(O.Lines.isEmpty());

  // A new SVD (weights changed with weighting on) forgets the tested ranks.
  Wiz->MWBBackClick(Wiz->MWBBack);
  Wiz->MWChkBoxWeight->setChecked(true);
  Wiz->MWStringGridWeightSetEditText(Wiz->MWStringGridWeight, 0, 1, QStringLiteral("2"));
  Next();
  EXPECT_EQ(Count(QStringLiteral("** Row weighting enabled.")), 1);
  EXPECT_EQ(Count(QStringLiteral("** New weights are in effect.")), 1);
  EXPECT_EQ(Count(QStringLiteral("Current Row Weights:")), 1);
  UserRank(2);
  Wiz->MWSBtnTestModelClick(Wiz->MWSBtnTestModel);
  EXPECT_EQ(ui.ui.Count(TUiRequest::MessagePos), 1);
  // With weighting on the tested model is in the units of the input again.
  EXPECT_NEAR((*TMWizProbe::FModelMatrix(*Wiz))(1, 1), 10, 1e-9);

  // Weighting off again: a new SVD with its message.
  Wiz->MWBBackClick(Wiz->MWBBack);
  Wiz->MWChkBoxWeight->setChecked(false);
  O.Lines.clear();
  Next();
  EXPECT_EQ(Count(QStringLiteral("** Row weighting disabled.")), 1);
  EXPECT_EQ(Count(QStringLiteral("Numeric rank of Input Matrix is 3 (numeric zero threshold: 3E-11).")), 1);
  // Nothing changed: page 3 keeps its state and nothing is written.
  Wiz->MWBBackClick(Wiz->MWBBack);
  O.Lines.clear();
  Next();
  EXPECT_TRUE(O.Lines.isEmpty());
}

// The window's part: the zero tolerance reaches the test, which ends and frees the wizard (the
// ratios themselves: MWizCompute.ZeroToleranceStillEndsTheTest).
TEST_F(MWizTest, TestWithAZeroToleranceFreesTheWizard) {
  ToModelPage();
  ChangeMWizOptions(*Wiz, [&](TMWizOptions& o) { o.RTolMajor = 0; });
  Wiz->BuildDefaultTolerances();
  O.Lines.clear();
  Wiz->MWSBtnTestModelClick(Wiz->MWSBtnTestModel);
  EXPECT_FALSE(Wiz->Busy());
  const int rat = static_cast<int>(O.Lines.indexOf(QStringLiteral("Matrix of residual/tolerance ratios:")));
  ASSERT_GT(rat, 0);
  EXPECT_EQ(O.Lines.value(rat + 5), QStringLiteral(" 0.0000\t 0.0000\t-1.70000000000000E+308\tC"));
  EXPECT_TRUE(Wiz->MWSBtnTestModel->isEnabled());
}

TEST_F(MWizTest, ModelStepWarnsResetsAndFillsTheReactionsGrid) {
  ToModelPage();
  // Rank 1 puts the guess threshold above the gap: the deviation warning; No stays.
  UserRank(1);
  ui.ui.Queue(mrNo);
  Next();
  EXPECT_EQ(ui.ui.Count(TUiRequest::Beep), 1);
  ASSERT_EQ(ui.ui.Count(TUiRequest::Message), 1);
  EXPECT_EQ(ui.ui.Last()->text,
            QStringLiteral("The requested matrix model might deviate substantially from input matrix.\n\rIt is "
                           "advised that you check (test) that the model is acceptable before proceeding.\n\r\n\r"
                           "Proceed anyway ?"));
  EXPECT_EQ(Wiz->ActivePageIndex(), 3);

  // Rank 2 lies below the gap: no question; the model is the rank-2 model, all cases included.
  UserRank(2);
  Next();
  EXPECT_EQ(ui.ui.Count(TUiRequest::Message), 1);
  ASSERT_EQ(Wiz->ActivePageIndex(), 4);
  EXPECT_FALSE(TMWizProbe::FModelIsInput(*Wiz));
  EXPECT_NEAR((*TMWizProbe::FModelMatrix(*Wiz))(3, 3), 0, 1e-12);
  EXPECT_EQ(Wiz->MWBNextFinish->text(), QStringLiteral("&Finish"));
  ASSERT_EQ(Wiz->MWStringGridReacSetup->rowCount(), 4);
  EXPECT_EQ(Wiz->ReacCells(1, 0), QStringLiteral("Incl."));
  EXPECT_EQ(Wiz->ReacCells(0, 2), QStringLiteral("2"));
  EXPECT_EQ(Wiz->ReacCells(1, 3), QStringLiteral(" Yes"));
  EXPECT_EQ(Wiz->ReacCells(2, 3), QStringLiteral(" Any"));
  EXPECT_EQ(TMWizProbe::FReactions(*Wiz).FWMColCount, 3);

  // Back, a case excluded, Next at the numeric rank: the reset question; Yes includes all again.
  Wiz->MWBBackClick(Wiz->MWBBack);
  Wiz->SetReacIncluded(2, false);
  Wiz->SetReacAssemblage(1, asA);
  UserRank(1);
  ui.ui.Queue(mrYes);
  ui.ui.Queue(mrYes);
  Next();
  ASSERT_EQ(ui.ui.Count(TUiRequest::Message), 3);
  EXPECT_EQ(ui.ui.Last()->text, QStringLiteral("A matrix model is being analyzed.\n\rReset WM (working matrix) to "
                                               "comprise all compositions again?"));
  EXPECT_EQ(Wiz->ReacCells(1, 2), QStringLiteral(" Yes"));
  EXPECT_EQ(Wiz->ReacCells(2, 1), QStringLiteral(" A"));  // marks survive a change of model rank
}

TEST_F(MWizTest, ModelOfTheLastTestedRankIsNotTakenFromAnotherVisit) {
  ToModelPage();
  Wiz->MWSBtnTestModelClick(Wiz->MWSBtnTestModel);  // rank 2 tested
  UserRank(1);
  ui.ui.Queue(mrYes);
  Next();
  ASSERT_EQ(Wiz->ActivePageIndex(), 4);
  EXPECT_NEAR((*TMWizProbe::FModelMatrix(*Wiz))(2, 2), 0, 1e-12);
  Wiz->MWBBackClick(Wiz->MWBBack);
  UserRank(2);
  Next();
  ASSERT_EQ(Wiz->ActivePageIndex(), 4);
  EXPECT_NEAR((*TMWizProbe::FModelMatrix(*Wiz))(2, 2), 5, 1e-12);
  EXPECT_NEAR((*TMWizProbe::FModelMatrix(*Wiz))(3, 3), 0, 1e-12);
}

TEST_F(MWizTest, ModelAtNumericRankIsTheWeightedInput) {
  // Rows 4..6: rank 2 of 3 cases, so Next is open at the numeric rank.
  Wiz->CBoxPrimary->setCurrentIndex(0);
  Wiz->CBoxPrimaryChange(Wiz->CBoxPrimary);
  Next();
  Add(4, 6);
  Next();
  Wiz->MWChkBoxWeight->setChecked(true);
  Wiz->MWStringGridWeightSetEditText(Wiz->MWStringGridWeight, 2, 1, QStringLiteral("4"));
  Next();
  ASSERT_EQ(TMWizProbe::FNumericRank(*Wiz), 2);
  ASSERT_EQ(Wiz->MWSpinEditDesiredRank->value(), 2);
  EXPECT_FALSE(Wiz->MWSBtnTestModel->isEnabled());
  EXPECT_TRUE(Wiz->MWBNextFinish->isEnabled());
  Next();
  ASSERT_EQ(Wiz->ActivePageIndex(), 4);
  EXPECT_TRUE(TMWizProbe::FModelIsInput(*Wiz));
  EXPECT_DOUBLE_EQ((*TMWizProbe::FModelMatrix(*Wiz))(3, 1), 12);
  EXPECT_DOUBLE_EQ((*TMWizProbe::FModelMatrix(*Wiz))(1, 2), 5);
}

// Test Model and the reaction commands meeting memory running out at their start (the busy
// buttons' update) and in their report: each is told once by name, as not completed only when the
// run is as it was, and leaves the wizard free, its buttons enabled; run again, it writes its
// section.
TEST_F(MWizTest, CommandsShortOfMemoryLeaveTheWizardUsable) {
  const QString notDone = QStringLiteral("The command was not completed.");
  const QString partWay = QStringLiteral("The command stopped part way; what it had done is kept.");
  for (const TWizardCommand& c : kCommands)
    for (const bool atStart : {true, false}) {
      const std::string row = std::string(c.name) + (atStart ? " at its start" : " in its report");
      delete Wiz.data();
      O = TOthers();
      Wiz = Create();
      ToPageOf(c);
      QAbstractButton* command = c.button(*Wiz);
      ASSERT_TRUE(Usable(command)) << row;
      const QStringList before = O.Lines;
      ui.ui.Clear();
      (atStart ? O.FailVisible : O.FailLines) = true;
      command->click();
      ASSERT_EQ(ui.ui.requests.size(), 1u) << row;
      // At its start nothing is done; in its report a test has its model, an analysis has handed
      // its lines on.
      EXPECT_EQ(ui.ui.requests[0].text, QStringLiteral("Not enough memory for \"%1\".\n\r").arg(QLatin1String(c.name)) +
                                            (atStart ? notDone : partWay))
          << row;
      EXPECT_EQ(O.Lines, before) << row;
      EXPECT_TRUE(Usable(command)) << row;
      ui.ui.Clear();
      command->click();
      EXPECT_TRUE(ui.ui.requests.empty()) << row;
      EXPECT_TRUE(O.Lines.contains(QLatin1String(c.title))) << row;
      EXPECT_TRUE(Usable(command)) << row;
    }
}

TEST_F(MWizTest, BusyRefusesCloseAndTurnsCloseIntoCancel) {
  ToModelPage();
  Next();
  ASSERT_EQ(Wiz->ActivePageIndex(), 4);
  EXPECT_EQ(Wiz->MWBCancel->text(), QStringLiteral("&Close"));
  Wiz->SetBusy(true);
  EXPECT_EQ(Wiz->MWBCancel->text(), QStringLiteral("&Cancel"));
  EXPECT_FALSE(Wiz->MWBBack->isEnabled());
  EXPECT_FALSE(Wiz->MWBNextFinish->isEnabled());
  EXPECT_FALSE(Wiz->MWBOptions->isEnabled());
  Wiz->MWBCancelClick(Wiz->MWBCancel);
  EXPECT_TRUE(TMWizProbe::FCancelRequested(*Wiz));
  EXPECT_FALSE(Wiz->close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(Wiz.isNull());
  EXPECT_TRUE(O.MAWOpen);

  Wiz->SetBusy(false);
  EXPECT_EQ(Wiz->MWBCancel->text(), QStringLiteral("&Close"));
  Wiz->MWBNextFinishClick(Wiz->MWBNextFinish);  // Finish
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(Wiz.isNull());
  EXPECT_FALSE(O.MAWOpen);
}

TEST_F(MWizTest, HelpFollowsThePage) {
  Wiz->MWTButtonHelpClick(Wiz->MWTButtonHelp);
  Next();
  Wiz->MWTButtonHelpClick(Wiz->MWTButtonHelp);
  ASSERT_EQ(ui.ui.Count(TUiRequest::Help), 2);
  EXPECT_EQ(ui.ui.requests[0].helpCtx, 7020);
  EXPECT_EQ(ui.ui.requests[1].helpCtx, 7030);
}


// ---- options and their settings -----------------------------------------------------------------

TEST_F(MWizTest, OptionsStartFromDefaultsAndKeepTheFileInRange) {
  EXPECT_EQ(TMWizProbe::FOutFFormat(*Wiz), 0);
  EXPECT_TRUE(TMWizProbe::FNormReac(*Wiz));
  EXPECT_FALSE(TMWizProbe::FFilterRDups(*Wiz) || TMWizProbe::FOutTol(*Wiz) || TMWizProbe::FOutSVD(*Wiz));
  EXPECT_EQ(TMWizProbe::FRefGap(*Wiz), 2);
  const QString file = Wiz->ZVFormPlacementMWiz->SaveName();
  EXPECT_EQ(file, SettingsFileName());

  // The wizard starts with what its section holds (the codec's own cases are in test_MWizCompute).
  delete Wiz.data();
  ClearOptions();
  {
    TIniFile ini(file);
    ini.WriteString(QStringLiteral("VX_MWiz"), QStringLiteral("RefGap"), QStringLiteral("40"));
    ini.WriteString(QStringLiteral("VX_MWiz"), QStringLiteral("RTolMinor"), QStringLiteral("12.5"));
  }
  Wiz = Create();
  EXPECT_EQ(TMWizProbe::FRefGap(*Wiz), 15);
  EXPECT_DOUBLE_EQ(TMWizProbe::FRTolMinor(*Wiz), 12.5);
}

TEST_F(MWizTest, OptionsDialogSetsTheOptionsThatTheFileKeeps) {
  // Cancel changes nothing.
  ASSERT_TRUE(WithDialog<TVX_MWOptions>([this] { Wiz->MWOptionsClick(Wiz->MWBOptions); },
                                        [](TVX_MWOptions* D) {
                                          D->MWSpinEditRefGap->setValue(9);
                                          D->ButtonCancel->click();
                                        }));
  EXPECT_EQ(TMWizProbe::FRefGap(*Wiz), 2);

  ASSERT_TRUE(WithDialog<TVX_MWOptions>([this] { Wiz->MWOptionsClick(Wiz->MWBOptions); }, [](TVX_MWOptions* D) {
    EXPECT_EQ(D->windowTitle(), QStringLiteral("Matrix Wizard Options"));
    EXPECT_EQ(D->NumberFormatIndex(), 0);
    EXPECT_TRUE(D->MWOpChkBoxReacNormalize->isChecked());
    EXPECT_FALSE(D->MWOpChkBoxFilterRDups->isChecked());
    EXPECT_DOUBLE_EQ(D->FSpinEditErrTrace->Value(), 30);
    EXPECT_DOUBLE_EQ(D->FSpinEditErrAbsent->Value(), 0.1);
    EXPECT_FALSE(D->FRTolChanged);
    EXPECT_EQ(D->LabelRefGap->text(), QStringLiteral("(1.0E+2)"));
    D->MWSpinEditRefGap->setValue(15);
    EXPECT_EQ(D->LabelRefGap->text(), QStringLiteral("(1.0E+15)"));
    D->MWSpinEditRefGap->stepBy(1);  // the top of the range
    EXPECT_EQ(D->MWSpinEditRefGap->value(), 15);
    D->MWSpinEditRefGap->setValue(5);
    D->SetNumberFormatIndex(2);
    D->MWOpChkBoxFilterRDups->setChecked(true);
    D->CheckBoxOutTol->setChecked(true);
    D->ButtonHlp->click();
    D->ButtonOK->click();
  }));
  EXPECT_EQ(ui.ui.Last()->helpCtx, 7070);
  EXPECT_EQ(TMWizProbe::FRefGap(*Wiz), 5);
  EXPECT_EQ(TMWizProbe::FOutFFormat(*Wiz), 2);
  EXPECT_TRUE(TMWizProbe::FFilterRDups(*Wiz));
  EXPECT_TRUE(TMWizProbe::FOutTol(*Wiz));
  EXPECT_DOUBLE_EQ(TMWizProbe::FRTolMajor(*Wiz), 3);

  const QString file = Wiz->ZVFormPlacementMWiz->SaveName();
  delete Wiz.data();
  {
    const TIniFile ini(file);
    EXPECT_EQ(ini.ReadString(QStringLiteral("VX_MWiz"), QStringLiteral("RefGap"), QString()), QStringLiteral("5"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("VX_MWiz"), QStringLiteral("FilterRDups"), QString()), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("VX_MWiz"), QStringLiteral("RTolAbsent"), QString()),
              QStringLiteral("0.1"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("VX_MWiz"), QStringLiteral("OutFFormat"), QString()), QStringLiteral("2"));
  }
  Wiz = Create();
  EXPECT_EQ(TMWizProbe::FRefGap(*Wiz), 5);
  EXPECT_TRUE(TMWizProbe::FFilterRDups(*Wiz));
  EXPECT_EQ(TMWizProbe::FOutFFormat(*Wiz), 2);
}

TEST_F(MWizTest, NewRangeTolerancesRebuildTheMatrixFromPageTwoOn) {
  ToModelPage();
  TMatrix& T = *TMWizProbe::FToleranceMatrix(*Wiz);
  EXPECT_DOUBLE_EQ(T(1, 1), 0.3);
  T(2, 2) = 99;  // as if edited
  // The number format alone leaves the matrix as it is.
  ASSERT_TRUE(WithDialog<TVX_MWOptions>([this] { Wiz->MWOptionsClick(Wiz->MWBOptions); }, [](TVX_MWOptions* D) {
    D->SetNumberFormatIndex(1);
    D->ButtonOK->click();
  }));
  EXPECT_EQ(TMWizProbe::FOutFFormat(*Wiz), 1);
  EXPECT_DOUBLE_EQ(T(2, 2), 99);

  // A tolerance step: all four are taken and the matrix is built again (the edit is replaced).
  ASSERT_TRUE(WithDialog<TVX_MWOptions>([this] { Wiz->MWOptionsClick(Wiz->MWBOptions); }, [](TVX_MWOptions* D) {
    D->FSpinEditErrMajor->stepBy(1);
    EXPECT_TRUE(D->FRTolChanged);
    D->FSpinEditErrAbsent->stepBy(1);
    EXPECT_DOUBLE_EQ(D->FSpinEditErrAbsent->Value(), 1);
    D->FSpinEditErrAbsent->stepBy(-2);
    EXPECT_DOUBLE_EQ(D->FSpinEditErrAbsent->Value(), 0.01);
    D->FSpinEditErrMinor->Edit()->setText(QString());
    QTest::keyClicks(D->FSpinEditErrMinor->Edit(), QStringLiteral("12.5"));
    EXPECT_DOUBLE_EQ(D->FSpinEditErrMinor->Value(), 12.5);
    D->ButtonOK->click();
  }));
  EXPECT_DOUBLE_EQ(TMWizProbe::FRTolMajor(*Wiz), 4);
  EXPECT_DOUBLE_EQ(TMWizProbe::FRTolMinor(*Wiz), 12.5);
  EXPECT_DOUBLE_EQ(TMWizProbe::FRTolAbsent(*Wiz), 0.01);
  EXPECT_DOUBLE_EQ(T(1, 1), 0.4);
  EXPECT_DOUBLE_EQ(T(2, 2), 0.2);
  // The absent elements of case 1 are 0.01 % of its total 10.
  EXPECT_DOUBLE_EQ(T(2, 1), 0.001);
}

// ---- tolerance editor ---------------------------------------------------------------------------

TEST_F(MWizTest, ToleranceEditorAcceptsOnlyPositiveNumbers) {
  ToModelPage();
  ChangeMWizOptions(*Wiz, [&](TMWizOptions& o) { o.OutTol = true; });
  // OK without edits writes nothing.
  O.Lines.clear();
  ASSERT_TRUE(WithDialog<TVX_MWErrMatrix>([this] { Wiz->MWSBtnEditErrClick(Wiz->MWSBtnEditErr); },
                                          [](TVX_MWErrMatrix* D) {
                                            EXPECT_EQ(D->windowTitle(), QStringLiteral("Tolerance matrix editor"));
                                            D->ButtonOk->click();
                                          }));
  EXPECT_TRUE(O.Lines.isEmpty());

  ASSERT_TRUE(WithDialog<TVX_MWErrMatrix>([this] { Wiz->MWSBtnEditErrClick(Wiz->MWSBtnEditErr); },
                                          [](TVX_MWErrMatrix* D) {
    TMWErrGrid* g = D->MWStringGridErr;
    ASSERT_EQ(g->ColCount(), 4);
    ASSERT_EQ(g->RowCount(), 4);
    EXPECT_EQ(g->Cells(2, 0), QStringLiteral("2"));  // case rows as labels
    EXPECT_EQ(g->Cells(0, 3), QStringLiteral("C"));
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral("0.3"));
    EXPECT_EQ(g->Cells(3, 3), QStringLiteral("3E-5"));
    g->FocusCell(1, 1, true);
    // A first character "0", "." or "-", or a letter, is refused at once.
    for (QChar c : {QChar('0'), QChar('.'), QChar('-'), QChar('a')}) {
      g->HideEditor();
      g->ShowEditorChar(c);
      EXPECT_EQ(g->InplaceEditor()->text(), QStringLiteral("0.3")) << c.toLatin1();
      EXPECT_EQ(g->Cells(1, 1), QStringLiteral("0.3"));
    }
    // A value below 1 is reached by editing a positive one: "5", then ".5", then ".05".
    g->HideEditor();
    g->ShowEditorChar(QChar('5'));
    QLineEdit* e = g->InplaceEditor();
    QTest::keyClick(e, Qt::Key_Home);
    QTest::keyClicks(e, QStringLiteral("."));
    QTest::keyClicks(e, QStringLiteral("0"));
    EXPECT_EQ(e->text(), QStringLiteral(".05"));
    QTest::keyClick(e, Qt::Key_Home);
    QTest::keyClicks(e, QStringLiteral("-"));
    EXPECT_EQ(e->text(), QStringLiteral(".05"));
    g->HideEditor();
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral(".05"));
    D->ButtonOk->click();
  }));
  EXPECT_DOUBLE_EQ((*TMWizProbe::FToleranceMatrix(*Wiz))(1, 1), 0.05);
  EXPECT_DOUBLE_EQ((*TMWizProbe::FToleranceMatrix(*Wiz))(2, 2), 0.15);
  ASSERT_EQ(O.Lines.size(), 5);
  EXPECT_EQ(O.Lines[1], QStringLiteral("New matrix of tolerances in effect:"));
  EXPECT_EQ(O.Lines[2], QStringLiteral(" 0.0500\t 0.0050\t 0.0000\tA"));
  // A later test divides by the edited tolerance.
  O.Lines.clear();
  Wiz->MWSBtnTestModelClick(Wiz->MWSBtnTestModel);
  EXPECT_TRUE(O.Lines.contains(QStringLiteral("Matrix of residual/tolerance ratios:")));
}

// ---- report header ------------------------------------------------------------------------------

// The window's part: the chosen label and comment columns and the listed cases reach the header
// (its lines from a filled header: MWizCompute.ReportHeaderNamesTheCasesLabelsAndComments).
TEST_F(MWizTest, ReportHeaderTakesTheChosenCasesLabelsAndComments) {
  const QString rule(75, QLatin1Char('-'));
  struct {
    int Label, Comment;
    QStringList Lines;
  } cases[] = {
      {0, 0, {QStringLiteral("3\t7\t(Case numbers)")}},
      {1, 5, {QStringLiteral("3\t7\t(Case numbers)"), QStringLiteral("S3\tS7\tLabel"), QStringLiteral("c3\tc7\tComment")}},
  };
  for (const auto& c : cases) {
    delete Wiz.data();
    ClearOptions();
    Wiz = Create();
    Wiz->CBoxPrimary->setCurrentIndex(c.Label);
    Wiz->CBoxSecondary->setCurrentIndex(c.Comment);
    Wiz->CBoxPrimaryChange(Wiz->CBoxPrimary);
    Next();
    Add(3, 3);
    Add(7, 7);
    const int news = O.News;
    Next();
    ASSERT_EQ(Wiz->ActivePageIndex(), 2);
    EXPECT_EQ(O.News, news + 1);
    EXPECT_EQ(O.Lines.value(0), QStringLiteral("Matrix analysis results. (Dezavu 1.0)"));
    EXPECT_TRUE(O.Lines.value(1).startsWith(QStringLiteral("Data from: Rocks.vxp - "))) << O.Lines.value(1).toStdString();
    EXPECT_EQ(O.Lines.value(2), rule);
    EXPECT_EQ(O.Lines.mid(3, c.Lines.size()), c.Lines);
    EXPECT_EQ(O.Lines.value(3 + c.Lines.size()), rule);
    const QStringList input = O.Lines.mid(4 + c.Lines.size(), 5);
    EXPECT_EQ(input, (QStringList{QString(), QStringLiteral("INPUT MATRIX:"), QStringLiteral(" 0.0000\t 7.0000\tA"),
                                  QStringLiteral(" 0.0000\t 15.0000\tB"), QStringLiteral(" 0.0010\t 3.0000\tC")}));
    EXPECT_EQ(O.TabCount, 3);
    EXPECT_EQ(O.TabWidth, 14);
  }
}


// ---- reaction analyses on the Reactions page -----------------------------------------------------

// Columns 1 Label, 2 MgO, 3 SiO2; rows forsterite Mg2SiO4, quartz SiO2, enstatite MgSiO3 and
// periclase MgO as moles of the two oxides.
class MWizMinerals : public MWizTest {
 protected:
  void SetUp() override {
    ClearOptions();
    MakeSheet(Sheet, {"Label", "MgO", "SiO2"}, {{"Fo", "2", "1"}, {"Qz", "0", "1"}, {"En", "1", "1"}, {"Per", "1", "0"}},
              {2, 3});
    Wiz = Create();
  }
  void ToReactions(int Cases) {
    Next();
    Add(1, Cases);
    Next();
    Next();
    ASSERT_EQ(Wiz->ActivePageIndex(), 3);
    Next();
    ASSERT_EQ(Wiz->ActivePageIndex(), 4);
  }
  // The lines holding the relation A = B, its sides in either order.
  int Relations(const QString& A, const QString& B) const {
    int count = 0;
    for (const QString& l : O.Lines)
      if (l.endsWith(QLatin1Char('(') + A + QStringLiteral(" = ") + B + QLatin1Char(')')) ||
          l.endsWith(QLatin1Char('(') + B + QStringLiteral(" = ") + A + QLatin1Char(')')))
        ++count;
    return count;
  }
  void DoubleClick(int Col, int Row) {
    QTableWidget* g = Wiz->MWStringGridReacSetup;
    const QPoint at = g->visualRect(g->model()->index(Row, Col)).center();
    // As a real double click: a press and release, then the double-click press.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  }
  QString Panel(QLabel* L) const { return L->text(); }
};

// The grid's label column is as wide as the minerals' names, and the grid stays beside the WM
// properties and the commands, which keep the room they need.
TEST_F(MWizMinerals, ReactionsGridShowsWholeNamesWithinThePage) {
  const char* names[4] = {"Forsterite", "Grossular", "Clinoenstatite", "Anorthite"};
  for (int r = 1; r <= 4; ++r) Sheet.SetCell(1, r, QString::fromLatin1(names[r - 1]));
  ToReactions(4);
  QApplication::processEvents();
  QTableWidget* g = Wiz->MWStringGridReacSetup;
  const QFontMetrics fm(g->font());
  for (int r = 1; r <= 4; ++r)
    EXPECT_LE(fm.horizontalAdvance(g->item(r, 0)->text()) + 6, g->columnWidth(0)) << names[r - 1];
  EXPECT_FALSE(g->horizontalScrollBar()->isVisible());
  for (QGroupBox* box : Wiz->MWTabSheetReactions->findChildren<QGroupBox*>()) {
    EXPECT_LE(g->geometry().right(), box->geometry().left()) << box->title().toStdString();
    EXPECT_GE(box->width(), box->minimumSizeHint().width()) << box->title().toStdString();
  }
}

TEST_F(MWizMinerals, ReactionSpaceAndUnivariantOfThreeMinerals) {
  ToReactions(3);
  EXPECT_TRUE(TMWizProbe::FModelIsInput(*Wiz));
  EXPECT_EQ(Panel(Wiz->RPanelSetCols), QStringLiteral("3"));
  EXPECT_EQ(Panel(Wiz->RPanelSetRank), QStringLiteral("2"));
  EXPECT_EQ(Panel(Wiz->RPanelSetUnivariants), QStringLiteral("1"));
  EXPECT_EQ(Panel(Wiz->RPanelSetInvariants), QStringLiteral("0"));
  EXPECT_TRUE(Wiz->MWBBtnRSpace->isEnabled());
  EXPECT_TRUE(Wiz->MWBBtnUnivariants->isEnabled());
  EXPECT_FALSE(Wiz->MWBBtnIntersect->isEnabled());
  EXPECT_DOUBLE_EQ(TMWizProbe::FReactions(*Wiz).FWorkMatrix[1][1], 2);

  const QString fo = QStringLiteral(" 1.0000 Fo +  1.0000 Qz"), en = QStringLiteral(" 2.0000 En");
  O.Lines.clear();
  Wiz->MWBBtnRSpaceClick(Wiz->MWBBtnRSpace);
  const QStringList head = {QString(),
                            QString(75, QLatin1Char('*')),
                            QString(),
                            QStringLiteral("NULL/REACTION SPACE"),
                            QString(19, QChar(0xAF)) + QStringLiteral("   "),
                            QStringLiteral("Working Matrix is a set of 3 columns out of 3 in the current input/model."),
                            QStringLiteral("Working matrix:"),
                            QString(),
                            QStringLiteral("Fo\tQz\tEn"),
                            QStringLiteral(" 2.0000\t 0.0000\t 1.0000\tMgO"),
                            QStringLiteral(" 1.0000\t 1.0000\t 1.0000\tSiO2"),
                            QString(),
                            QStringLiteral("Rank of working matrix is <2>."),
                            QStringLiteral("Null space of the working matrix has <1> dimension(s)."),
                            QString(),
                            QStringLiteral(" Independent reaction set (basis vectors for the null/reaction space):"),
                            QStringLiteral("Fo\tQz\tEn")};
  EXPECT_EQ(O.Lines.mid(0, head.size()), head);
  ASSERT_EQ(O.Lines.size(), head.size() + 1);
  EXPECT_TRUE(O.Lines.last().contains(QStringLiteral("0.4082\t")));
  EXPECT_TRUE(O.Lines.last().contains(QStringLiteral("\t[V 1]\t(")));
  EXPECT_EQ(Relations(fo, en), 1);
  EXPECT_EQ(O.TabCount, 5);
  EXPECT_FALSE(Wiz->Busy());

  O.Lines.clear();
  Wiz->MWBBtnUnivariantsClick(Wiz->MWBBtnUnivariants);
  EXPECT_TRUE(O.Lines.contains(
      QStringLiteral("\"UNIVARIANT\" RELATIONS (null/reaction space of rank+1 column selections)")));
  EXPECT_TRUE(O.Lines.contains(QStringLiteral("Working matrix has 1 implicit \"univariants\" (rank+1 column selections)")));
  EXPECT_TRUE(O.Lines.contains(
      QStringLiteral("\"Univariant\" relation(s): (unfiltered, absent columns listed within brackets)")));
  EXPECT_EQ(Relations(fo, en), 1);
  EXPECT_TRUE(O.Lines.last().contains(QStringLiteral("\t[]\t(")));

  // Normalisation off: the equation shows the basis vector's own coefficients.
  ChangeMWizOptions(*Wiz, [&](TMWizOptions& o) { o.NormReac = false; });
  O.Lines.clear();
  Wiz->MWBBtnUnivariantsClick(Wiz->MWBBtnUnivariants);
  EXPECT_EQ(Relations(QStringLiteral(" 0.4082 Fo +  0.4082 Qz"), QStringLiteral(" 0.8165 En")), 1);
}

TEST_F(MWizMinerals, GridMarksSteerTheWorkingMatrixAndIntersections) {
  ToReactions(3);
  // The label column and the header row take no double click.
  DoubleClick(0, 1);
  DoubleClick(2, 0);
  EXPECT_EQ(Wiz->ReacCells(2, 1), QStringLiteral(" Any"));
  EXPECT_EQ(Wiz->ReacCells(2, 0), QStringLiteral("Assem."));
  // "Assem." cycles Any -> A -> B -> Any.
  DoubleClick(2, 1);
  EXPECT_EQ(Wiz->ReacCells(2, 1), QStringLiteral(" A"));
  DoubleClick(2, 1);
  EXPECT_EQ(Wiz->ReacCells(2, 1), QStringLiteral(" B"));
  DoubleClick(2, 1);
  EXPECT_EQ(Wiz->ReacCells(2, 1), QStringLiteral(" Any"));
  DoubleClick(2, 1);
  DoubleClick(2, 2);
  EXPECT_EQ(Panel(Wiz->RPanelColsA), QStringLiteral("2"));
  EXPECT_FALSE(Wiz->MWBBtnIntersect->isEnabled());
  DoubleClick(2, 3);
  DoubleClick(2, 3);
  EXPECT_EQ(Panel(Wiz->RPanelColsB), QStringLiteral("1"));
  EXPECT_EQ(TMWizProbe::FReactions(*Wiz).FAssemblageLine, QStringLiteral(" A\t A\t B\t(assemblage)"));
  ASSERT_TRUE(Wiz->MWBBtnIntersect->isEnabled());

  // Fo and Qz on one side, En on the other: compatible.
  O.Lines.clear();
  Wiz->MWBBtnIntersectClick(Wiz->MWBBtnIntersect);
  EXPECT_TRUE(O.Lines.contains(QStringLiteral("ASSEMBLAGE RELATIONS")));
  EXPECT_TRUE(O.Lines.contains(QStringLiteral(" A\t A\t B\t(assemblage)")));
  EXPECT_TRUE(O.Lines.contains(QStringLiteral("Found 1 relations compatible with current assemblage assignments:")));
  EXPECT_EQ(Relations(QStringLiteral(" 1.0000 Fo +  1.0000 Qz"), QStringLiteral(" 2.0000 En")), 1);
  EXPECT_FALSE(TMWizProbe::FFilterRDups(*Wiz));  // forced for the run only

  // Qz in B with En: Fo and Qz stand on one side, so nothing is compatible.
  Wiz->MWStringGridReacSetup->setCurrentCell(2, 2);
  Wiz->PMModifyAssemblageClick(Wiz->AssemblageB1);
  O.Lines.clear();
  Wiz->MWBBtnIntersectClick(Wiz->MWBBtnIntersect);
  EXPECT_TRUE(O.Lines.contains(QStringLiteral("-- Found no relations compatible with current assemblage assignments.")));

  // "Incl." toggles the row out of the working matrix: two columns of rank 2 leave no null space.
  DoubleClick(1, 3);
  EXPECT_EQ(Wiz->ReacCells(1, 3), QStringLiteral(" No"));
  EXPECT_EQ(Panel(Wiz->RPanelSetCols), QStringLiteral("2"));
  EXPECT_EQ(Panel(Wiz->RPanelSetUnivariants), QStringLiteral("0"));
  EXPECT_EQ(Panel(Wiz->RPanelColsB), QStringLiteral("1"));  // En's mark stays but does not count
  EXPECT_FALSE(Wiz->MWBBtnRSpace->isEnabled());
  EXPECT_FALSE(Wiz->MWBBtnUnivariants->isEnabled());
  // One column left: no rank at all.
  DoubleClick(1, 2);
  EXPECT_EQ(Panel(Wiz->RPanelSetRank), QStringLiteral("*E*"));
  EXPECT_EQ(Panel(Wiz->RPanelSetUnivariants), QStringLiteral("*E*"));
  DoubleClick(1, 3);
  DoubleClick(1, 2);
  EXPECT_EQ(Panel(Wiz->RPanelSetCols), QStringLiteral("3"));
  EXPECT_TRUE(Wiz->MWBBtnRSpace->isEnabled());
}

TEST_F(MWizMinerals, UnivariantsOfFourMinerals) {
  ToReactions(4);
  EXPECT_EQ(Panel(Wiz->RPanelSetUnivariants), QStringLiteral("4"));
  EXPECT_EQ(Panel(Wiz->RPanelSetInvariants), QStringLiteral("1"));
  EXPECT_FALSE(Wiz->MWBBtnInvariants->isVisible());
  EXPECT_TRUE(Wiz->MWBBtnInvariants->isEnabled());
  Wiz->MWBBtnInvariantsClick(Wiz->MWBBtnInvariants);
  EXPECT_EQ(ui.ui.Last()->text, QStringLiteral("Sorry, implementation of this function is not yet finished."));

  O.Lines.clear();
  Wiz->MWBBtnRSpaceClick(Wiz->MWBBtnRSpace);
  EXPECT_EQ(std::count_if(O.Lines.begin(), O.Lines.end(),
                          [](const QString& L) { return L.contains(QStringLiteral("\t[V ")); }),
            2);

  const auto one = [](const char* Label) { return QStringLiteral(" 1.0000 ") + QString::fromLatin1(Label); };
  for (bool filter : {false, true}) {
    ChangeMWizOptions(*Wiz, [&](TMWizOptions& o) { o.FilterRDups = filter; });
    O.Lines.clear();
    Wiz->MWBBtnUnivariantsClick(Wiz->MWBBtnUnivariants);
    EXPECT_EQ(Relations(one("Fo") + QStringLiteral(" + ") + one("Qz"), QStringLiteral(" 2.0000 En")), 1);
    EXPECT_EQ(Relations(one("Fo"), one("Qz") + QStringLiteral(" +  2.0000 Per")), 1);
    EXPECT_EQ(Relations(one("Fo"), one("En") + QStringLiteral(" + ") + one("Per")), 1);
    EXPECT_EQ(Relations(one("En"), one("Qz") + QStringLiteral(" + ") + one("Per")), 1);
    EXPECT_EQ(O.Lines.contains(QStringLiteral("\"Univariant\" relation(s): (duplicate-filtered, totalling 4)")), filter);
    EXPECT_EQ(O.TabCount, 6);
  }
}

TEST_F(MWizMinerals, CancelStopsTheEnumerationWithoutOutput) {
  ToReactions(4);
  for (QPushButton* command : {Wiz->MWBBtnUnivariants, Wiz->MWBBtnIntersect}) {
    if (command == Wiz->MWBBtnIntersect) {
      ChangeMWizOptions(*Wiz, [&](TMWizOptions& o) { o.FilterRDups = false; });
      for (int row = 1; row <= 2; ++row) {
        Wiz->MWStringGridReacSetup->setCurrentCell(row, 2);
        Wiz->PMModifyAssemblageClick(row == 1 ? Wiz->AssemblageA1 : Wiz->AssemblageB1);
      }
    }
    ASSERT_TRUE(command->isEnabled());
    O.Lines.clear();
    bool sawBusy = false;
    QTimer::singleShot(0, Wiz.data(), [this, &sawBusy] {
      sawBusy = Wiz->Busy() && !Wiz->MWBBtnRSpace->isEnabled() && !Wiz->MWBBack->isEnabled() &&
                Wiz->MWBCancel->text() == QStringLiteral("&Cancel");
      Wiz->MWBCancel->click();
    });
    command->click();
    EXPECT_TRUE(sawBusy);
    EXPECT_TRUE(O.Lines.isEmpty());
    EXPECT_FALSE(Wiz->Busy());
    EXPECT_FALSE(TMWizProbe::FCancelRequested(*Wiz));
    EXPECT_FALSE(TMWizProbe::FFilterRDups(*Wiz));
    EXPECT_EQ(Wiz->MWBCancel->text(), QStringLiteral("&Close"));
  }
  // The next run is not cancelled by the earlier request.
  Wiz->MWBBtnUnivariantsClick(Wiz->MWBBtnUnivariants);
  EXPECT_FALSE(O.Lines.isEmpty());
}

// ---- singular-value plot (its labels and decades: test_MWizCompute) ------------------------------

// The plot's frame as its paint computes it.
struct TPlotFrame {
  int L, Ox, Oy, PW, D, Y0;
  TPlotFrame(int Wd, int Ht) {
    QImage probe(4, 4, QImage::Format_RGB32);
    TQtCanvas c(&probe);
    c.Font().Name = QStringLiteral("Arial");
    c.Font().Height = -9;
    L = c.TextWidth(QStringLiteral("000")) + 5;
    Ox = L;
    Oy = Ht - 18;
    PW = Wd - L - 8;
    D = (Ht - 23) / 16;
    Y0 = Oy - 14 * D;
  }
  int Y(double V) const { return V <= 1e-14 ? Oy : Y0 - static_cast<int>(std::nearbyint(std::log10(V) * D)); }
};

TEST_F(MWizTest, PlotPutsValuesOnTheDecadeScale) {
  ToModelPage();
  Wiz->MWSBtnShowSVPlotClick(Wiz->MWSBtnShowSVPlot);
  // Guess threshold 6: 5 lies between the gap value and the threshold (yellow), the others lime.
  Wiz->MWNumEditGuessThreshold->UserSetValue(6);
  TZVGLPaintBox* box = Wiz->MWPaintBoxSValues;
  box->resize(300, 200);
  const QImage img = box->grab().toImage();
  const TPlotFrame f(box->width(), box->height());
  const int X = f.PW / 2;
  const double sv[3] = {0.001, 5, 10};
  const QColor fills[3] = {QColor(0, 255, 0), QColor(255, 255, 0), QColor(0, 255, 0)};
  for (int i = 0; i < 3; ++i) {
    const int x = f.Ox + i * X, y = f.Y(sv[i]);
    EXPECT_EQ(img.pixelColor(x, y), fills[i]) << i;
    EXPECT_EQ(img.pixelColor(x - 3, y), i == 1 ? QColor(128, 0, 0) : QColor(0, 128, 0)) << i;  // outline
    EXPECT_EQ(img.pixelColor(x - 5, y - 5), ToQColor(0xBAF0F8)) << i;                         // background
  }
  // The numeric threshold: a solid maroon line; the guess threshold: dashed lime over dashed maroon.
  const int yN = f.Y(TMWizProbe::FNumericZT(*Wiz)), yG = f.Y(6);
  EXPECT_EQ(img.pixelColor(f.Ox + f.PW - 1, yN), QColor(128, 0, 0));
  int lime = 0, maroon = 0;
  for (int x = f.Ox + 1; x < f.Ox + f.PW; ++x) {
    lime += img.pixelColor(x, yG - 1) == QColor(0, 255, 0);
    maroon += img.pixelColor(x, yG) == QColor(128, 0, 0);
  }
  EXPECT_GT(lime, f.PW / 4);
  EXPECT_LT(lime, f.PW - 10);
  EXPECT_GT(maroon, f.PW / 4);
  // The vertical axis in the button-shadow colour.
  EXPECT_EQ(img.pixelColor(f.Ox, f.Oy - 3 * f.D - 2), ToQColor(clBtnShadow));

  // A zero value sits on the base line in red; a threshold below 1e-14 draws no lines.
  (*TMWizProbe::FSingularValues(*Wiz))[TMWizProbe::FSVOrder(*Wiz)[1]] = 0;
  TMWizProbe::FGuessZT(*Wiz) = 1e-15;
  const QImage low = box->grab().toImage();
  EXPECT_EQ(low.pixelColor(f.Ox, f.Oy), QColor(255, 0, 0));
  EXPECT_EQ(low.pixelColor(f.Ox + f.PW - 1, yN), ToQColor(0xBAF0F8));
}

}  // namespace
