// Every window and dialog of the program at the size it opens with: nothing a person needs to read
// is hidden or cut. Spin boxes and edits hold their widest value, grids show their fixed rows with
// no scroll bar over them, labels show their whole text.
// With DEZAVU_FIT_SHOTS set to a folder, each window checked is also saved there as a picture.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QLayout>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <functional>
#include <memory>

#include "common/ModalDialog.h"
#include "common/ToolBarCheck.h"
#include "components/ZVFormPlacement.h"
#include "components/ZVGLPaintBox.h"
#include "components/ZVDataSheet.h"
#include "datawindow/VXMain.h"
#include "datawindow/VXTxt.h"
#include "graphs/VXCScales.h"
#include "graphs/VXGraphs.h"
#include "graphs/VXPlotInfoDlg.h"
#include "graphs/Vxsett.h"
#include "matrix/VXLMapd.h"
#include "matrix/VXMWOptions.h"
#include "matrix/VxMWiz.h"
#include "platform/PageControl.h"
#include "matrix/vxMWErrMatrix.h"
#include "platform/Locale.h"
#include "platform/PageControl.h"
#include "platform/RealSpinEdit.h"
#include "platform/StringGrid.h"
#include "platform/SysUtils.h"
#include "platform/UiServices.h"
#include "scripts/ProgramScripts.h"
#include "scripts/VXScriptIDE.h"

namespace {

// Four system-set variables, a label and eight cases.
const QByteArray kRocks =
    "\t\xBBSiO2\t\xBB" "Al2O3+Fe2O3\t\xBB" "CaO\t\xBBMgO\tLabel\r\n"
    "\t100\t0\t0\t0\tQuartz\r\n"
    "\t43.2\t36.6\t20.2\t0\tAnorthite\r\n"
    "\t55.5\t0\t25.9\t18.6\tDiopside\r\n"
    "\t42.7\t0\t0\t57.3\tForsterite\r\n"
    "\t59.8\t0\t0\t40.2\tEnstatite\r\n"
    "\t51.7\t0\t48.3\t0\tWollastonite\r\n"
    "\t0\t71.7\t0\t28.3\tSpinel\r\n"
    "\t49.5\t15.2\t11.1\t8.3\tBasalt\r\n";

// A label text as it is drawn: mnemonics resolve only with a buddy.
QString ShownText(const QLabel* L) {
  QString t = L->text();
  if (L->buddy()) t.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&'))
                      .replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return t;
}

QString Name(const QWidget* W) {
  QString n = W->objectName();
  if (n.isEmpty()) n = QString::fromLatin1(W->metaObject()->className());
  return n;
}

// Where a spin box stands in the layout, for the messages: its class and the label beside it.
QString Describe(const QWidget* W) {
  QString d = Name(W);
  for (const QWidget* p = W->parentWidget(); p; p = p->parentWidget()) {
    if (auto* g = qobject_cast<const QGroupBox*>(p)) return d + " in \"" + g->title() + "\"";
    if (p->isWindow()) break;
  }
  return d;
}

// The widest text a spin box can show: its range's ends, with prefix and suffix.
QString WidestSpinText(const QAbstractSpinBox* S) {
  QStringList texts;
  if (auto* i = qobject_cast<const QSpinBox*>(S)) {
    for (int v : {i->minimum(), i->maximum()}) texts << i->prefix() + QString::number(v) + i->suffix();
  } else if (auto* d = qobject_cast<const QDoubleSpinBox*>(S)) {
    for (double v : {d->minimum(), d->maximum()})
      texts << d->prefix() + QString::number(v, 'f', d->decimals()) + d->suffix();
  } else if (auto* r = dynamic_cast<const TRealSpinEdit*>(S)) {
    for (double v : {r->MinValue(), r->MaxValue()}) texts << FloatToStr(v);
  }
  QString widest;
  const QFontMetrics fm(S->font());
  for (const QString& t : texts)
    if (fm.horizontalAdvance(t) > fm.horizontalAdvance(widest)) widest = t;
  return widest;
}

// What each visible widget of Window would hide or cut; Skip names widgets another change fixes.
QStringList Problems(QWidget* Window, const QStringList& Skip = {}) {
  QStringList out;
  const QString where = Window->windowTitle() + ": ";
  for (QWidget* w : Window->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(Window) || Skip.contains(w->objectName()) || Skip.contains(Describe(w))) continue;
    const QFontMetrics fm(w->font());
    if (auto* l = qobject_cast<QLabel*>(w)) {
      const QString text = ShownText(l);
      if (text.trimmed().isEmpty() || l->textFormat() == Qt::RichText || Qt::mightBeRichText(text)) continue;
      const QRect cr = l->contentsRect().marginsRemoved(QMargins(l->margin(), l->margin(), l->margin(), l->margin()));
      if (l->wordWrap()) {
        // Its lines as the label breaks them at its width.
        const int need = l->heightForWidth(l->width());
        if (need > l->height())
          out << where + "label \"" + text + "\" needs " + QString::number(need) + " px high, has " +
                     QString::number(l->height());
      } else {
        int width = 0;
        for (const QString& line : text.split(QLatin1Char('\n'))) width = std::max(width, fm.horizontalAdvance(line));
        const int height = fm.height() * (static_cast<int>(text.count(QLatin1Char('\n'))) + 1);
        if (width > cr.width() || height > cr.height())
          out << where + "label \"" + text + "\" needs " + QString::number(width) + "x" + QString::number(height) +
                     ", has " + QString::number(cr.width()) + "x" + QString::number(cr.height());
      }
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
      // A group box given less than its layout needs squeezes its title and its controls.
      const QSize need = g->minimumSizeHint();
      const int needHeight = g->layout() && g->layout()->hasHeightForWidth()
                                 ? std::max(need.height(), g->layout()->totalHeightForWidth(g->width()))
                                 : need.height();
      if (g->width() < need.width() || g->height() < needHeight)
        out << where + "group \"" + g->title() + "\" needs " + QString::number(need.width()) + "x" +
                   QString::number(needHeight) + ", has " + QString::number(g->width()) + "x" +
                   QString::number(g->height());
    } else if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) {
      const QString widest = WidestSpinText(s);
      QLineEdit* e = s->findChild<QLineEdit*>();
      if (widest.isEmpty() || !e) continue;
      // The editor keeps a margin of two pixels on either side of its text.
      const int room = e->width() - 4 - e->textMargins().left() - e->textMargins().right();
      if (fm.horizontalAdvance(widest) > room)
        out << where + "spin box " + Describe(s) + " shows " + QString::number(room) + " px of \"" + widest +
                   "\" (" + QString::number(fm.horizontalAdvance(widest)) + " px)";
    } else if (auto* t = qobject_cast<QTableView*>(w)) {
      // A grid held to a fixed height was sized for all its rows; any other for its header rows.
      const bool fixed = t->minimumHeight() == t->maximumHeight();
      const int rows = fixed ? t->model()->rowCount() : std::min(1, t->model()->rowCount());
      int need = 0;
      for (int r = 0; r < rows; ++r) need += t->rowHeight(r);
      const bool bar = t->horizontalScrollBar()->isVisible();
      if (need > t->viewport()->height() || (fixed && bar))
        out << where + "grid " + Describe(t) + " shows " + QString::number(t->viewport()->height()) + " of " +
                   QString::number(need) + " px of its rows" + (bar ? " under a scroll bar" : "");
    } else if (auto* sg = dynamic_cast<TStringGrid*>(w)) {
      int need = 0;
      for (int r = 0; r < sg->FixedRows() && r < sg->RowCount(); ++r) need += sg->RowHeights(r);
      if (need > sg->viewport()->height())
        out << where + "grid " + Describe(sg) + " shows " + QString::number(sg->viewport()->height()) + " of " +
                   QString::number(need) + " px of its fixed rows";
    }
  }
  return out;
}

// Bytes opened as a data file through File > Open, the file dialog answered with their path.
void OpenInDataWindow(const QTemporaryDir& Dir, TScopedUiServices& Ui, const QByteArray& Bytes) {
  const QString path = Dir.filePath("rocks.vxp");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(Bytes);
  f.close();
  Ui.ui.QueueText(path);
  VX_Main->Open1->trigger();
}

void Shot(QWidget* W, const QString& Name) {
  const QString folder = qEnvironmentVariable("DEZAVU_FIT_SHOTS");
  if (!folder.isEmpty()) W->grab().save(folder + "/" + Name + ".png");
}

class WindowFit : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    Windows = CreateDezavuWindows(ScriptWindowHooks());
    Windows->CreateWindows();
    ASSERT_NE(VX_Main, nullptr);
    VX_Main->show();
    Open(kRocks);
    ASSERT_EQ(Sheet()->RowCount(), 9);
  }
  void Open(const QByteArray& Bytes) { OpenInDataWindow(Dir, Ui, Bytes); }
  void TearDown() override {
    if (VX_MWiz) {
      VX_MWiz->SetBusy(false);
      VX_MWiz->close();
    }
    Windows->DestroyWindows();
    Windows.reset();
  }
  TZVDataSheet* Sheet() const { return VX_Main->ZVDataSheet1; }
  void SelectRows(int From, int To) { Sheet()->SetSelection(TGridRect{0, From, Sheet()->ColCount() - 1, To}); }
  // Checks a window once its pending layout has run.
  void Check(QWidget* W, const QString& ShotName, const QStringList& Skip = {}) {
    QApplication::processEvents();
    Shot(W, ShotName);
    for (const QString& p : Problems(W, Skip)) ADD_FAILURE() << p.toStdString();
  }
  // Runs a command that shows a modal dialog and checks it (and each of its tab pages).
  void CheckDialog(QAction* Command, const QString& ShotName, const QStringList& Skip = {}) {
    const bool shown = testenv::WithModalDialog<QDialog>(
        [&](QDialog* d) {
          auto* tabs = d->findChild<QTabWidget*>();
          if (!tabs) return Check(d, ShotName, Skip);
          for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            Check(d, ShotName + QString::number(i), Skip);
          }
        },
        [&] { Command->trigger(); });
    EXPECT_TRUE(shown) << ShotName.toStdString();
  }

  TScopedUiServices Ui;
  TScopedFormatSettings Format{FixedFormatSettings()};
  QTemporaryDir Dir;
  std::unique_ptr<TProgramWindows> Windows;
};

TEST_F(WindowFit, WizardPagesAndItsDialogs) {
  VX_Main->AnalysisWizard1->trigger();
  TVX_MWiz* w = VX_MWiz;
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->size(), QSize(487, 341));
  Check(w, "maw0");
  w->MWBNextFinish->click();
  w->AddCases(TGridRect{0, 1, 0, 8});
  Check(w, "maw1");
  w->MWBNextFinish->click();
  ASSERT_EQ(w->ActivePageIndex(), 2);
  Check(w, "maw2");
  w->MWBNextFinish->click();
  ASSERT_EQ(w->ActivePageIndex(), 3);
  Check(w, "maw3");
  w->MWSBtnShowSVPlot->click();
  Check(w, "maw3plot");
  w->MWSBtnShowSVPlot->click();
  w->MWBNextFinish->click();
  ASSERT_EQ(w->ActivePageIndex(), 4);
  Check(w, "maw4");
  // The Reactions page says how the grid is changed and what each command does.
  QStringList texts;
  for (const QLabel* l : w->MWTabSheetReactions->findChildren<QLabel*>())
    if (l->isVisibleTo(w)) texts << l->text();
  for (const char* t : {"(Right-click on grid to change the WM and/or assemblage assignments)",
                        "Outputs a set of independent relations that completely defines the null/reaction space.",
                        "Outputs a list of the \"univariant\" relations implicit in the null/reaction space.",
                        "Searches \"univariant\" relations that comply with current assemblage assignments."})
    EXPECT_TRUE(texts.contains(QString::fromLatin1(t))) << t;
  // The case list's header is one line high.
  EXPECT_LE(w->MWHeaderControl->height(), w->MWHeaderControl->fontMetrics().height() + 10);

  const bool options = testenv::WithModalDialog<TVX_MWOptions>(
      [&](TVX_MWOptions* d) {
        auto* tabs = d->findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        for (int i = 0; i < tabs->count(); ++i) {
          tabs->setCurrentIndex(i);
          Check(d, "mawoptions" + QString::number(i));
        }
      },
      [&] { w->MWBOptions->click(); });
  EXPECT_TRUE(options);
  w->MWBBack->click();
  w->MWBBack->click();
  ASSERT_EQ(w->ActivePageIndex(), 2);
  const bool editor = testenv::WithModalDialog<TVX_MWErrMatrix>([&](TVX_MWErrMatrix* d) { Check(d, "mawtolerances"); },
                                                                 [&] { w->MWSBtnEditErr->click(); });
  EXPECT_TRUE(editor);
}

// The wizard's singular values at the widest they are written, many of them: the grid still shows
// its row without a scroll bar over it (the arrow keys bring the others into view).
TEST_F(WindowFit, WizardModelPageWithManySingularValues) {
  VX_Main->AnalysisWizard1->trigger();
  TVX_MWiz* w = VX_MWiz;
  ASSERT_NE(w, nullptr);
  w->MWBNextFinish->click();
  w->AddCases(TGridRect{0, 1, 0, 8});
  w->MWBNextFinish->click();
  w->MWBNextFinish->click();
  ASSERT_EQ(w->ActivePageIndex(), 3);
  QTableWidget* g = w->MWStringGridSValues;
  ASSERT_GE(g->columnCount(), 4);
  EXPECT_FALSE(g->horizontalScrollBar()->isVisible());
  EXPECT_GE(g->viewport()->height(), g->rowHeight(0));
  // Each value fits its column.
  const QFontMetrics fm(g->font());
  for (int c = 0; c < g->columnCount(); ++c)
    EXPECT_LE(fm.horizontalAdvance(g->item(0, c)->text()) + 4, g->columnWidth(c)) << g->item(0, c)->text().toStdString();
}

TEST_F(WindowFit, MappingDialogPages) {
  // Three cases in four old components: an overdetermined mapping with its weight row enabled.
  SelectRows(1, 3);
  CheckDialog(VX_Main->LinearMapping1, "mapping");
}

// Sixteen old components and three cases: more weights and values than the grids show at once.
TEST_F(WindowFit, MappingDialogWithManyComponents) {
  QByteArray bytes;
  for (int c = 1; c <= 16; ++c) bytes += "\t\xBB" "Oxide" + QByteArray::number(c);
  bytes += "\r\n";
  for (int r = 1; r <= 3; ++r) {
    for (int c = 1; c <= 16; ++c) bytes += "\t" + QByteArray::number(c == r ? 100 : c * r % 7);
    bytes += "\r\n";
  }
  Open(bytes);
  ASSERT_EQ(Sheet()->ColCount(), 18);  // the empty first field is a column of its own
  SelectRows(1, 3);
  const bool shown = testenv::WithModalDialog<TVX_CMappingDialog>(
      [&](TVX_CMappingDialog* d) {
        d->CMPageControl->setCurrentIndex(1);
        Check(d, "mappingwide");
        // The weights and the values stay in view: no scroll bar over them.
        EXPECT_FALSE(d->CMStringGridWeights->horizontalScrollBar()->isVisible());
        EXPECT_FALSE(d->CMStringGridSValues->horizontalScrollBar()->isVisible());
        EXPECT_GE(d->CMStringGridWeights->viewport()->height(),
                  d->CMStringGridWeights->rowHeight(0) + d->CMStringGridWeights->rowHeight(1));
      },
      [&] { VX_Main->LinearMapping1->trigger(); });
  EXPECT_TRUE(shown);
}

TEST_F(WindowFit, MainWindows) {
  Check(VX_Main, "datawindow");
  VX_Main->TextPad1->trigger();
  ASSERT_NE(VX_Txt, nullptr);
  Check(VX_Txt, "textpad");
  VX_Main->ScriptEditor1->trigger();
  ASSERT_NE(VX_Script_IDE, nullptr);
  Check(VX_Script_IDE, "scripteditor");
  VX_Main->GraphsWindow1->trigger();
  ASSERT_NE(VX_Graphs, nullptr);
  Check(VX_Graphs, "graphs");
}

// The Graph Settings window on each of its pages, floating and docked, and the graphs dialogs.
TEST_F(WindowFit, GraphSettingsPagesAndGraphsDialogs) {
  VX_Main->GraphsWindow1->trigger();
  ASSERT_NE(VX_Graphs, nullptr);
  ASSERT_NE(VX_Settings, nullptr);
  if (!VX_Settings->isVisible()) VX_Graphs->Settings1->trigger();
  ASSERT_TRUE(VX_Settings->isVisible());
  for (bool floating : {false, true}) {
    VX_Settings->setFloating(floating);
    for (int i = 0; i < VX_Settings->STPageControl->count(); ++i) {
      VX_Settings->STPageControl->setCurrentIndex(i);
      Check(VX_Settings, QStringLiteral("settings%1%2").arg(floating ? "f" : "d").arg(i));
    }
  }
  EXPECT_TRUE(testenv::WithModalDialog<TVX_CScales>([&](TVX_CScales* d) { Check(d, "coordscales"); },
                                                    [&] { VX_Settings->SSpeedButtonSetupScalingClick(nullptr); }));
  EXPECT_TRUE(testenv::WithModalDialog<TVX_PlotInfo>([&](TVX_PlotInfo* d) { Check(d, "plotinfo"); },
                                                     [&] { VX_Graphs->PlotInfo1->trigger(); }));
}

TEST_F(WindowFit, DataWindowDialogs) {
  SelectRows(1, 8);
  CheckDialog(VX_Main->SVD1, "svd");
  CheckDialog(VX_Main->Find1, "find");
  CheckDialog(VX_Main->Replace1, "replace");
  CheckDialog(VX_Main->Sort1, "sort");
  CheckDialog(VX_Main->Filter1, "filter");
  CheckDialog(VX_Main->HeaderLine1, "headerline");
  CheckDialog(VX_Main->EditSystemSet1, "systemset");
  CheckDialog(VX_Main->About1, "about");
  Sheet()->SetSelection(TGridRect{2, 0, 2, Sheet()->RowCount() - 1});
  CheckDialog(VX_Main->VarDispFormat1, "displayformat");
  // The Preferences' spin boxes are being widened with the graphs settings' (issue 19).
  CheckDialog(VX_Main->Preferences1, "preferences");
}

// The program's windows at first start on the smallest screens it serves (800 x 600, and 1280 x
// 1024 at scale 2, which is 640 x 512 to the windows) and on 1024 x 768: each lies wholly on the
// work area, every tool-bar command is on its bar, the graphs page can show its message beside
// the diagram, every page tab shows, and the graphs window leaves the data window's menus in view.
class SmallScreens : public ::testing::TestWithParam<QSize> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    TZVFormPlacement::SetTestWorkArea(TRect{0, 0, GetParam().width(), GetParam().height()});
    Windows = CreateDezavuWindows(ScriptWindowHooks());
    Windows->CreateWindows();
    ASSERT_NE(VX_Main, nullptr);
    VX_Main->show();
    OpenInDataWindow(Dir, Ui, kRocks);
  }
  void TearDown() override {
    Windows->DestroyWindows();
    Windows.reset();
    TZVFormPlacement::SetTestWorkArea(std::nullopt);
  }
  void ExpectOnTheWorkArea(QWidget* W) {
    QApplication::processEvents();
    const QRect work(QPoint(0, 0), GetParam());
    const QString name = W->objectName();
    EXPECT_TRUE(work.contains(W->frameGeometry())) << name.toStdString() << " at " << W->frameGeometry().x() << ","
                                                   << W->frameGeometry().y() << " " << W->frameGeometry().width()
                                                   << "x" << W->frameGeometry().height();
    EXPECT_EQ(testenv::ToolBarFaults(W), QStringList()) << name.toStdString();
  }

  TScopedUiServices Ui;
  TScopedFormatSettings Format{FixedFormatSettings()};
  QTemporaryDir Dir;
  std::unique_ptr<TProgramWindows> Windows;
};

TEST_P(SmallScreens, EveryWindowOnTheScreenWithItsCommandsAtHand) {
  const QString size = QStringLiteral("%1x%2").arg(GetParam().width()).arg(GetParam().height());
  ExpectOnTheWorkArea(VX_Main);
  Shot(VX_Main, "small-datawindow-" + size);
  // Some rows of the sheet stay in view under the tool bars.
  EXPECT_GE(VX_Main->ZVDataSheet1->viewport()->height(), 6 * VX_Main->ZVDataSheet1->DefaultRowHeight());

  VX_Main->GraphsWindow1->trigger();
  ASSERT_NE(VX_Graphs, nullptr);
  ASSERT_TRUE(VX_Graphs->isVisible());
  ExpectOnTheWorkArea(VX_Graphs);
  Shot(VX_Graphs, "small-graphs-" + size);
  // The data window's menus are not under the graphs window.
  const QRect menus(VX_Main->menuBar()->mapToGlobal(QPoint(0, 0)), VX_Main->menuBar()->size());
  EXPECT_FALSE(VX_Graphs->frameGeometry().intersects(menus))
      << VX_Graphs->frameGeometry().bottom() << " over " << menus.top();
  // Every page tab is in view, none behind the tab scroller.
  for (int i = 0; i < VX_Graphs->GTabSet->count(); ++i)
    EXPECT_TRUE(VX_Graphs->GTabSet->rect().contains(VX_Graphs->GTabSet->tabRect(i))) << i;
  // The page holds the message it shows when no case is tagged on two lines at most, and in its
  // upper half, so that it does not lie over the diagram.
  const QFont font(QStringLiteral("Times New Roman"), 10);
  const QFontMetrics fm(font);
  const QString message = QStringLiteral("- No cases are currently included for plotting (tagged) -");
  const QSize page = VX_Graphs->GPaintBox->size();
  EXPECT_LE(fm.horizontalAdvance(message), 2 * (page.width() - 20) - fm.horizontalAdvance(QStringLiteral("included"))) << page.width();
  EXPECT_LE(10 + 2 * fm.height(), page.height() / 2) << page.height();

  VX_Main->ScriptEditor1->trigger();
  ASSERT_NE(VX_Script_IDE, nullptr);
  ExpectOnTheWorkArea(VX_Script_IDE);
  Shot(VX_Script_IDE, "small-scripteditor-" + size);
  VX_Main->TextPad1->trigger();
  ASSERT_NE(VX_Txt, nullptr);
  ExpectOnTheWorkArea(VX_Txt);
}

INSTANTIATE_TEST_SUITE_P(WorkAreas, SmallScreens,
                         ::testing::Values(QSize(800, 600), QSize(640, 512), QSize(1024, 768)),
                         [](const ::testing::TestParamInfo<QSize>& I) {
                           return std::to_string(I.param.width()) + "x" + std::to_string(I.param.height());
                         });

}  // namespace
