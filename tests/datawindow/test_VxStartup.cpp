/*
 * Tests the start-up block RunDezavu and the splash window TVX_Splash. A fake TProgramWindows
 * records each call the block makes ("create", "open …", "destroy") and samples the splash and
 * application state while its windows are being created. Each test ends RunDezavu by closing the
 * main window from a timer that fires once the event loop runs. The global VX_Splash follows the
 * live splash and must be null once that splash is deleted. The last two tests use the program's
 * own windows from CreateDezavuWindows.
 */
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "common/TestEnv.h"
#include "components/ZVDataSheet.h"
#include "datawindow/VXMain.h"
#include "datawindow/VxSplash.h"
#include "datawindow/VxStartup.h"
#include "platform/AppPaths.h"
#include "platform/Application.h"
#include "platform/Label3D.h"
#include "platform/UiServices.h"

namespace {

TEST(Splash, ClosesOnlyOnATickAfterStartUpIsOver) {
  QPointer<TVX_Splash> splash = new TVX_Splash(nullptr);
  VX_Splash = splash;
  EXPECT_EQ(splash->size(), QSize(426, 182));
  EXPECT_EQ(splash->Image1->geometry(), QRect(4, 4, 418, 174));
  EXPECT_TRUE(splash->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(splash->Timer1->interval(), 1500);
  EXPECT_TRUE(splash->Timer1->isActive());
  EXPECT_FALSE(splash->FCanClose);
  splash->show();

  // Calling the slot directly stands in for a tick; with FCanClose false the splash must neither
  // hide nor schedule its deletion, which flushing deferred deletes then confirms.
  splash->Timer1Timer(splash->Timer1);  // start-up still running
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(splash);
  EXPECT_TRUE(splash->isVisible());

  splash->FCanClose = true;  // over, but the splash waits for its timer
  // 100 ms is far below the 1500 ms interval, so no tick happens here: setting FCanClose alone
  // must not close the splash.
  QTest::qWait(100);
  ASSERT_TRUE(splash);
  EXPECT_TRUE(splash->isVisible());

  splash->Timer1Timer(splash->Timer1);
  EXPECT_FALSE(splash->isVisible());
  // The splash's deletion is deferred, so only after this flush does the QPointer read null and
  // VX_Splash get cleared.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(splash);
  EXPECT_EQ(VX_Splash, nullptr);
}

TEST(Splash, ItsTimerClosesIt) {
  QPointer<TVX_Splash> splash = new TVX_Splash(nullptr);
  splash->Timer1->setInterval(30);
  splash->show();
  QTest::qWait(100);
  // With a 30 ms interval, several ticks have fired by now, yet the splash lives on because
  // FCanClose is still false.
  EXPECT_TRUE(splash);  // not allowed yet
  splash->FCanClose = true;
  // 60 s is only an upper bound; the wait ends as soon as the first tick after FCanClose deletes
  // the splash.
  QTRY_VERIFY_WITH_TIMEOUT(!splash, 60000);
}

// Records what the program block asks of the windows.
class TFakeWindows : public TProgramWindows {
 public:
  // Ignores a close while refusals is positive, using up one refusal per ignored close.
  class TMain : public QWidget {
   public:
    int refusals = 0;
    void closeEvent(QCloseEvent* e) override {
      if (refusals > 0) {
        --refusals;
        e->ignore();
      }
    }
  };

  QStringList calls;
  std::function<void()> onCreate;
  std::function<void()> onDestroy;
  bool throwOnCreate = false;
  QPointer<TMain> main;
  QPointer<QWidget> other;
  bool splashUpDuringCreate = false;
  bool splashMayCloseDuringCreate = true;
  QString titleDuringCreate, helpDuringCreate;

  void CreateWindows() override {
    calls << "create";
    // Sampled inside CreateWindows: the splash must already be shown and not yet free to close.
    splashUpDuringCreate = VX_Splash && VX_Splash->isVisible();
    splashMayCloseDuringCreate = VX_Splash && VX_Splash->FCanClose;
    titleDuringCreate = ApplicationTitle();
    helpDuringCreate = ApplicationHelpFile();
    if (throwOnCreate) throw std::runtime_error("No window today.");
    main = new TMain;
    other = new QWidget;  // another top-level window, as the graphs window is
    other->show();
    if (onCreate) onCreate();
  }
  QWidget* MainWindow() const override { return main; }
  void OpenDataFile(const QString& FileName, bool HasNamesLine) override {
    calls << QStringLiteral("open %1 %2").arg(QFileInfo(FileName).fileName()).arg(HasNamesLine);
  }
  void DestroyWindows() override {
    calls << "destroy";
    if (onDestroy) onDestroy();
    // Deleting through QPointer does nothing harmful if the window is already gone, since data()
    // then returns null.
    delete other.data();
    delete main.data();
  }
};

// Closes the main window once the event loop runs.
void CloseMainSoon(TFakeWindows& w, int ms = 0) {
  // Captures w by reference; this holds because RunDezavu runs the loop while w is still on the
  // caller's stack.
  QTimer::singleShot(ms, [&w] {
    if (w.main) w.main->close();
  });
}

TEST(Startup, CreatesWindowsUnderTheSplashAndEndsWithTheMainWindow) {
  TScopedUiServices ui;
  TFakeWindows w;
  bool shownInLoop = false;
  w.onCreate = [&] {
    // Queued at 0 ms, it runs once the loop starts, after RunDezavu has shown the main window and
    // before the close at 10 ms.
    QTimer::singleShot(0, [&] { shownInLoop = w.main && w.main->isVisible(); });
    CloseMainSoon(w, 10);
  };
  bool splashFreeAtEnd = false;
  w.onDestroy = [&] { splashFreeAtEnd = VX_Splash && VX_Splash->FCanClose; };
  EXPECT_EQ(RunDezavu({}, w), 0);
  EXPECT_EQ(w.calls, QStringList({"create", "destroy"}));
  EXPECT_TRUE(w.splashUpDuringCreate);
  EXPECT_FALSE(w.splashMayCloseDuringCreate);
  EXPECT_TRUE(splashFreeAtEnd);
  EXPECT_EQ(w.titleDuringCreate, "Dezavu");
  EXPECT_EQ(w.helpDuringCreate, "dezavu.chm");
  EXPECT_TRUE(shownInLoop);
  EXPECT_EQ(VX_Splash, nullptr);
  EXPECT_EQ(SettingsFileName(), QDir::current().absoluteFilePath("dezavu.ini"));
  EXPECT_TRUE(ui.ui.requests.empty());
}

TEST(Startup, CommandLineFileIsOpenedOnlyWhenItIsAnExistingFile) {
  const QString tsv = QDir(testenv::WorkDir()).filePath("rocks.tsv");
  {
    QFile f(tsv);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("SiO2\tMgO\r\n1\t2\r\n");
  }
  struct C {
    QStringList args;
    QStringList calls;
  };
  // A second argument is ignored, a missing path or a folder opens nothing, and an existing file
  // is opened with HasNamesLine 1.
  const C cases[] = {
      {{tsv}, {"create", "open rocks.tsv 1", "destroy"}},
      {{tsv, "extra"}, {"create", "open rocks.tsv 1", "destroy"}},
      {{tsv + ".missing"}, {"create", "destroy"}},
      {{testenv::WorkDir()}, {"create", "destroy"}},  // a folder is no data file
      {{}, {"create", "destroy"}},
  };
  for (const C& c : cases) {
    TScopedUiServices ui;
    TFakeWindows w;
    w.onCreate = [&] { CloseMainSoon(w); };
    EXPECT_EQ(RunDezavu(c.args, w), 0);
    EXPECT_EQ(w.calls, c.calls) << c.args.join(' ').toStdString();
    EXPECT_TRUE(ui.ui.requests.empty());  // no question, no message
  }
}

TEST(Startup, RefusedCloseKeepsTheProgramRunning) {
  TFakeWindows w;
  int closes = 0;
  w.onCreate = [&] {
    w.main->refusals = 1;
    // The first close is refused. If RunDezavu ended on it, the second timer would never fire and
    // closes would stay at 1.
    QTimer::singleShot(0, [&] {
      ++closes;
      w.main->close();  // refused
      QTimer::singleShot(20, [&] {
        ++closes;
        EXPECT_TRUE(w.main->isVisible());
        w.main->close();
      });
    });
  };
  EXPECT_EQ(RunDezavu({}, w), 0);
  EXPECT_EQ(closes, 2);
}

TEST(Startup, FailureFreesTheSplashAndIsReported) {
  TScopedUiServices ui;
  TFakeWindows w;
  w.throwOnCreate = true;
  bool splashFree = false;
  w.onDestroy = [&] { splashFree = VX_Splash && VX_Splash->FCanClose; };
  // A throw from CreateWindows gives a nonzero result. DestroyWindows still runs with the splash
  // released, and the exception's text becomes the one error message.
  EXPECT_NE(RunDezavu({}, w), 0);
  EXPECT_TRUE(splashFree);
  ASSERT_EQ(ui.ui.Count(TUiRequest::Message), 1);
  EXPECT_EQ(ui.ui.Last()->text, "No window today.");
  EXPECT_EQ(ui.ui.Last()->type, mtError);
  EXPECT_EQ(VX_Splash, nullptr);
}

TEST(Startup, SplashGoesOnItsFirstTickAfterStartUp) {
  TFakeWindows w;
  bool goneInLoop = false;
  QElapsedTimer clock;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (VX_Splash && clock.elapsed() < 60000) return;  // a guard, not a time limit
    poll.stop();
    goneInLoop = VX_Splash == nullptr;
    w.main->close();
  });
  w.onCreate = [&] {
    // 20 ms ticks let the poll see the splash go soon after RunDezavu allows it to close.
    VX_Splash->Timer1->setInterval(20);
    clock.start();
    poll.start();
  };
  EXPECT_EQ(RunDezavu({}, w), 0);
  EXPECT_TRUE(goneInLoop);
}

TEST(Startup, TheProgramsOwnWindowsRunHeadless) {
  auto windows = CreateDezavuWindows();
  bool shown = false;
  testenv::WhenRunning([&] { return windows->MainWindow(); }, [&] {
    shown = true;
    windows->MainWindow()->close();
  });
  EXPECT_EQ(RunDezavu({}, *windows), 0);
  EXPECT_TRUE(shown);
}


// The program as started with a data file: the splash stays up for a whole timer period, then the
// data window shows the file's sheet.
TEST(Startup, DataFileArgumentShowsTheSplashThenTheFilesSheet) {
  const QString tsv = QDir(testenv::WorkDir()).filePath("basalts.tsv");
  {
    QFile f(tsv);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("SiO2\tMgO\r\n48.5\t7.25\r\n51\t6\r\n");
  }
  TScopedUiServices ui;
  auto windows = CreateDezavuWindows();
  QElapsedTimer clock;
  bool splashBeforeTick = false;
  qint64 splashGoneAfter = -1;
  QStringList cells;
  bool mainVisible = false;
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (VX_Splash && VX_Splash->isVisible()) splashBeforeTick = true;
    // Before 1400 ms the poll only records that the splash was up; after that it waits for
    // VX_Splash to turn null before checking the data window.
    if (clock.elapsed() < 1400) return;
    if (VX_Splash && clock.elapsed() < 60000) return;  // a guard, not a time limit
    poll.stop();
    splashGoneAfter = clock.elapsed();
    mainVisible = VX_Main && VX_Main->isVisible();
    if (VX_Main) {
      TZVDataSheet* s = VX_Main->ZVDataSheet1;
      cells << QString::number(s->ColCount()) << QString::number(s->RowCount()) << s->GetColName(1)
            << s->GetColName(2) << s->Cells(1, 1) << s->Cells(2, 2);
      VX_Main->close();
    }
  });
  clock.start();
  poll.start();
  EXPECT_EQ(RunDezavu({tsv}, *windows), 0);
  EXPECT_TRUE(splashBeforeTick);
  // The splash closes only on a tick of its 1500 ms timer, so it cannot be gone earlier.
  EXPECT_GE(splashGoneAfter, 1500);
  EXPECT_TRUE(mainVisible);
  // Two variables and two cases give 3 columns and 3 rows, counting the names row and the marker
  // column; 48.5 and 6 show with 3 fixed digits.
  EXPECT_EQ(cells, QStringList({"3", "3", "SiO2", "MgO", "48.500", "6.000"}));
  EXPECT_EQ(ui.ui.Count(TUiRequest::Message), 0);
}

}  // namespace
