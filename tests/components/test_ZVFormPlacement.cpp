/*
 * Checks how TZVFormPlacement restores, fits, snaps and stores a top-level form's bounds. The
 * usual order is: make the form, attach a placement (which the form then owns), set its
 * properties, and call Loaded(), which reads the ini file and applies the result. Destroying the
 * form writes the bounds back. Two static test overrides, the work area and the frame margins,
 * replace the real screen and window decorations. Each test points its placements at one ini file
 * in the test work directory.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <memory>

#include "common/TestEnv.h"
#include "components/ProgramPlacements.h"
#include "components/ZVFormPlacement.h"
#include "platform/AppPaths.h"
#include "platform/IniFile.h"
#include "platform/UiServices.h"

namespace {

class Placement : public ::testing::Test {
 protected:
  // Removing the ini file first means a test reads back only what it stored itself, never what an
  // earlier test's destroyed form saved.
  void SetUp() override {
    ini = QDir(testenv::WorkDir()).filePath("placement.ini");
    QFile::remove(ini);
  }
  // Both overrides are static, so they are reset after every test; otherwise the next test would
  // place windows on a fake work area.
  void TearDown() override {
    TZVFormPlacement::SetTestWorkArea(std::nullopt);
    TZVFormPlacement::SetTestFrameMargins(std::nullopt);
  }

  // A form of the designed size with a placement reading and writing the test's ini file.
  std::unique_ptr<QWidget> Form(const QString& name, QSize designed = QSize(300, 200)) {
    auto f = std::make_unique<QWidget>();
    f->setObjectName(name);
    // The designed size is what placements fall back to when no usable size is stored.
    f->resize(designed);
    return f;
  }
  TZVFormPlacement* Place(QWidget* form, TDefaultAutoPlacement where = dpNone) {
    // Created with new because the form owns it as its QObject parent and deletes it along with
    // itself. That destruction is what writes the ini file.
    auto* p = new TZVFormPlacement(form);
    p->SetSaveName(ini);
    p->SetDefaultAutoPlacement(where);
    return p;
  }
  void Store(const QString& section, const QStringList& keyValues) {
    TIniFile f(ini);
    // Splits at the first '=': "Left=100" becomes the key Left with the value "100".
    for (const QString& kv : keyValues) f.WriteString(section, kv.section('=', 0, 0), kv.section('=', 1));
  }
  QString ini;
};

TEST_F(Placement, CreationNeedsOneFormAndStartsWithItsDefaults) {
  TScopedUiServices ui;
  QWidget form;
  form.setObjectName("VX_Sample");
  QWidget child(&form);
  QObject plain;
  // A child widget (not top-level), a plain QObject and null must each be refused with the same
  // message.
  for (QObject* owner : {static_cast<QObject*>(&child), &plain, static_cast<QObject*>(nullptr)}) {
    try {
      TZVFormPlacement p(owner);
      ADD_FAILURE() << "accepted a non-form owner";
    } catch (const EFormPlacementError& e) {
      EXPECT_EQ(e.Message(), "Control parent must be a form!");
    }
  }
  // Kept on the heap and never deleted here; the form owns it, and its presence makes a second
  // placement on the same form throw.
  auto* p = new TZVFormPlacement(&form);
  try {
    TZVFormPlacement second(&form);
    ADD_FAILURE() << "accepted a second placement";
  } catch (const EFormPlacementError& e) {
    EXPECT_EQ(e.Message(), "The form already contains a TZVFormPlacement component");
  }
  EXPECT_EQ(p->parent(), &form);
  EXPECT_TRUE(p->Magnet());
  EXPECT_EQ(p->MagnetDistance(), 25);
  EXPECT_TRUE(p->SaveSize());
  EXPECT_TRUE(p->SaveName().isEmpty());
  EXPECT_EQ(p->SaveKey(), "VX_Sample");
  EXPECT_FALSE(p->ScreenBound());
  EXPECT_EQ(p->DefaultAutoPlacement(), dpNone);
  EXPECT_FALSE(p->DefaultAutoSizing());
  EXPECT_EQ(p->AutoSizingHeight(), 60);
  EXPECT_EQ(p->AutoSizingWidth(), 60);
  // An empty SaveKey falls back to the form's object name at the time it is asked for, so renaming
  // the form changes the key.
  p->SetSaveKey("");
  form.setObjectName("Renamed");
  EXPECT_EQ(p->GetSaveKey(), "Renamed");

  QWidget fixed;
  fixed.setFixedSize(200, 100);
  // A fixed-size form has nothing to resize, so SaveSize starts false.
  EXPECT_FALSE(TZVFormPlacement(&fixed).SaveSize());
  EXPECT_TRUE(ui.ui.requests.empty());
}

TEST_F(Placement, SettersKeepTheirRanges) {
  TScopedUiServices ui;
  QWidget form;
  TZVFormPlacement p(&form);
  // 0, 61 and -5 lie outside 1..60 and are dropped silently, keeping 25.
  for (int v : {0, 61, -5}) p.SetMagnetDistance(v);
  EXPECT_EQ(p.MagnetDistance(), 25);
  p.SetMagnetDistance(1);
  EXPECT_EQ(p.MagnetDistance(), 1);
  p.SetMagnetDistance(60);
  EXPECT_EQ(p.MagnetDistance(), 60);
  EXPECT_TRUE(ui.ui.requests.empty());  // no message for the distance

  const QString msg =
      "- Default autosizing is disabled when DefaultAutoPlacement is dpNone.\n\r"
      "- Autosizing values must be within the range 10..100.";
  // An autosizing value outside 10..100 is refused with a beep and then one information message
  // (two requests), and the old value stays.
  p.SetAutoSizingWidth(5);
  EXPECT_EQ(p.AutoSizingWidth(), 60);
  ASSERT_EQ(ui.ui.requests.size(), 2u);
  EXPECT_EQ(ui.ui.requests[0].kind, TUiRequest::Beep);
  EXPECT_EQ(ui.ui.requests[1].text, msg);
  EXPECT_EQ(ui.ui.requests[1].type, mtInformation);
  EXPECT_EQ(ui.ui.requests[1].buttons, mbOKOnly);
  p.SetAutoSizingHeight(101);
  EXPECT_EQ(p.AutoSizingHeight(), 60);
  p.SetAutoSizingHeight(10);
  p.SetAutoSizingWidth(100);
  EXPECT_EQ(p.AutoSizingHeight(), 10);
  EXPECT_EQ(p.AutoSizingWidth(), 100);
  // Only the two refused values, 5 and 101, produced messages.
  EXPECT_EQ(ui.ui.Count(TUiRequest::Message), 2);

  // Autosizing needs a default placement, so it is refused with a message; switching back to
  // dpNone later turns it off without one.
  p.SetDefaultAutoSizing(true);  // no default placement yet
  EXPECT_FALSE(p.DefaultAutoSizing());
  EXPECT_EQ(ui.ui.Count(TUiRequest::Message), 3);
  p.SetDefaultAutoPlacement(dpTopLeft);
  p.SetDefaultAutoSizing(true);
  EXPECT_TRUE(p.DefaultAutoSizing());
  p.SetDefaultAutoPlacement(dpNone);
  EXPECT_FALSE(p.DefaultAutoSizing());
  EXPECT_EQ(ui.ui.Count(TUiRequest::Message), 3);
}

TEST_F(Placement, ProgramWindowsFirstStartOnTheScreenWorkArea) {
  const TRect w = FromQRect(QGuiApplication::primaryScreen()->availableGeometry());
  struct C {
    TProgramPlacement which;
    const char* key;
    TRect expected;
  };
  const int ww = w.Width(), wh = w.Height();
  // Worked example: ppMain is 75 % by 50 % of the work area anchored bottom right; the wizard
  // keeps its designed 301 x 201 and is centred by integer halves, (ww - 301) / 2.
  const C cases[] = {
      {ppMain, "VX_Main", Rect(w.Right - 75 * ww / 100, w.Bottom - 50 * wh / 100, w.Right, w.Bottom)},
      {ppGraphs, "VX_Graphs", Bounds(w.Left, w.Top, 50 * ww / 100, 50 * wh / 100)},
      {ppTxtPad, "VX_Txt", Bounds(w.Left, w.Top, 60 * ww / 100, 80 * wh / 100)},
      {ppIDE, "VX_Script_IDE", Rect(w.Right - 40 * ww / 100, w.Top, w.Right, w.Top + 50 * wh / 100)},
      {ppMWiz, "VX_MWiz", Bounds(w.Left + (ww - 301) / 2, w.Top + (wh - 201) / 2, 301, 201)},
  };
  for (const C& c : cases) {
    auto form = Form("Form", QSize(301, 201));
    TZVFormPlacement* p = CreateProgramPlacement(form.get(), c.which);
    EXPECT_EQ(p->GetWorkArea(), w);
    EXPECT_EQ(p->GetSaveKey(), c.key);
    EXPECT_EQ(p->SaveName(), SettingsFileName());
    EXPECT_TRUE(p->Magnet());
    EXPECT_EQ(p->MagnetDistance(), 15);
    EXPECT_EQ(p->SaveSize(), c.which != ppMWiz);
    EXPECT_EQ(p->ScreenBound(), c.which == ppMWiz);
    // The real settings file is swapped for the empty test ini before Loaded, so the first-start
    // defaults apply.
    p->SetSaveName(ini);
    p->Loaded();
    EXPECT_EQ(FromQRect(form->geometry()), c.expected) << c.key;
  }
}

TEST_F(Placement, StoredBoundsAreBroughtBackIntoTheWorkArea) {
  // Task bar along the top: the work area starts at 40.
  const TRect work{0, 40, 1000, 800};
  TZVFormPlacement::SetTestWorkArea(work);
  struct C {
    QStringList stored;
    TRect expected;
    const char* what;
  };
  // Worked example: Top=0 with height 300 lies under the task bar and is moved down to 40, which
  // keeps the height (bottom 340). Top=45 is within the magnet's 25 px and snaps to 40, keeping
  // the stored bottom. Invalid widths or heights fall back to the designed 300 or 200 one
  // dimension at a time.
  const C cases[] = {
      {{"Left=100", "Top=0", "Right=500", "Bottom=300"}, {100, 40, 500, 340}, "top under the task bar"},
      {{"Left=100", "Top=45", "Right=500", "Bottom=300"}, {100, 40, 500, 295}, "top 5 below the work area's"},
      {{"Left=100", "Top=50", "Right=500", "Bottom=300"}, {100, 50, 500, 300}, "inside: kept"},
      {{"Left=995", "Top=100", "Right=1395", "Bottom=400"}, {0, 100, 400, 400}, "off the right edge"},
      {{"Left=-500", "Top=100", "Right=5", "Bottom=400"}, {0, 100, 505, 400}, "off the left edge"},
      {{"Left=-500", "Top=100", "Right=20", "Bottom=400"}, {-500, 100, 20, 400}, "partly visible: kept"},
      {{"Left=100", "Top=795", "Right=500", "Bottom=900"}, {100, 40, 500, 145}, "below the bottom"},
      {{"Left=100", "Top=100"}, {100, 100, 400, 300}, "position only: designed size"},
      {{"Left=x", "Top=100", "Right=y"}, {20, 100, 320, 300}, "unreadable values: defaults"},
      // Outside input: boxes without area or beyond any screen keep the default size.
      {{"Left=100", "Top=100", "Right=50", "Bottom=400"}, {100, 100, 400, 400}, "right before left"},
      {{"Left=100", "Top=100", "Right=500", "Bottom=100"}, {100, 100, 500, 300}, "no height"},
      {{"Left=100", "Top=100", "Right=2147483647", "Bottom=-2147483648"}, {100, 100, 400, 300}, "huge"},
      {{"Left=2147483647", "Top=-2147483648", "Right=-2147483648", "Bottom=2147483647"},
       {0, 40, 300, 240}, "extreme corners"},
  };
  for (const C& c : cases) {
    QFile::remove(ini);
    Store("Win", c.stored);
    auto form = Form("Win", QSize(300, 200));
    // This position is the one kept when a stored Left or Top can't be read.
    form->move(20, 0);
    Place(form.get())->Loaded();
    EXPECT_EQ(FromQRect(form->geometry()), c.expected) << c.what;
  }

  // Centred within the work area, not the screen.
  QFile::remove(ini);
  auto form = Form("Win", QSize(300, 200));
  Place(form.get(), dpCentered)->Loaded();
  // Centred in the work area: x = (1000 - 300) / 2 = 350 and y = 40 + (760 - 200) / 2 = 320.
  EXPECT_EQ(FromQRect(form->geometry()), Bounds(350, 320, 300, 200));
}

// One rule for every stored window rectangle, on the work areas of the screens (primary first).
TEST_F(Placement, AStoredRectangleComesBackWhollyUsable) {
  const TRect small{0, 0, 1024, 740};  // 1024 x 768 less a task bar
  const TRect right{1024, 0, 2304, 1024};
  const TRect left{-1280, 0, 0, 1024};
  struct C {
    TRect stored;
    std::vector<TRect> areas;
    TRect expected;
    const char* what;
  };
  // Work areas are given primary first. A rectangle larger than its area is fitted to it, one
  // lying off every area goes to the primary one, and one partly visible is kept.
  const C cases[] = {
      {{0, 0, 1280, 1000}, {small}, {0, 0, 1024, 740}, "stored on a larger screen: fits"},
      {{100, 50, 1380, 1050}, {small}, {0, 0, 1024, 740}, "larger and shifted: from the edges"},
      {{100, 100, 1300, 500}, {small}, {0, 100, 1024, 500}, "only too wide"},
      {{100, 100, 500, 1100}, {small}, {100, 0, 500, 740}, "only too tall"},
      {{-2000, 100, -1760, 580}, {small}, {0, 100, 240, 580}, "far left of the screen"},
      {{3000, 5000, 3400, 5300}, {small}, {0, 0, 400, 300}, "far right and below"},
      {{100, 100, 500, 400}, {small}, {100, 100, 500, 400}, "inside: kept"},
      {{900, 100, 1300, 400}, {small}, {900, 100, 1300, 400}, "partly visible: kept"},
      // More screens: a window on another screen stays there, and fits that screen.
      {{1100, 100, 1600, 600}, {small, right}, {1100, 100, 1600, 600}, "on the second screen"},
      {{900, 100, 1500, 500}, {small, right}, {900, 100, 1500, 500}, "mostly on the second screen"},
      {{1024, 0, 2500, 1100}, {small, right}, {1024, 0, 2304, 1024}, "larger than the second screen"},
      {{-1000, 100, -500, 500}, {small, left}, {-1000, 100, -500, 500}, "on a screen left of the primary"},
      {{3000, 100, 3400, 400}, {small, right, left}, {0, 100, 400, 400}, "off every screen: the primary"},
  };
  for (const C& c : cases) EXPECT_EQ(PlaceInWorkArea(c.stored, c.areas), c.expected) << c.what;
}

// The graphs window stored at 1280 x 1000 opens on a 1024 x 768 screen with its tabs and status bar
// on screen; the wizard, whose size is not stored, is fitted the same way.
TEST_F(Placement, AWindowLargerThanTheWorkAreaIsShrunkToIt) {
  TZVFormPlacement::SetTestWorkArea(TRect{0, 0, 1024, 740});
  Store("VX_Graphs", {"Left=0", "Top=0", "Right=1280", "Bottom=1000"});
  {
    auto form = Form("VX_Graphs");
    Place(form.get(), dpTopLeft)->Loaded();
    // The stored 1280 x 1000 is cut to the whole 1024 x 740 work area.
    EXPECT_EQ(FromQRect(form->geometry()), Rect(0, 0, 1024, 740));
  }
  const TIniFile f(ini);
  // Once the block ends and the form is destroyed, the bounds written are the shown ones, not the
  // oversized stored ones.
  EXPECT_EQ(f.ReadInteger("VX_Graphs", "Right", 0), 1024);  // stored as it was shown
  auto wizard = Form("VX_MWiz", QSize(1100, 600));
  TZVFormPlacement* p = Place(wizard.get(), dpCentered);
  p->SetSaveSize(false);
  p->Loaded();
  // The 1100-wide wizard is cut to 1024 and centred in height: (740 - 600) / 2 = 70.
  EXPECT_EQ(FromQRect(wizard->geometry()), Rect(0, 70, 1024, 670));
}

// A window whose layout needs more than its default or stored size is given what it needs, and
// what lay on the work area stays on it; a stored place partly off the left edge stays there.
TEST_F(Placement, AWindowLargerThanItsDefaultStaysOnTheWorkArea) {
  TZVFormPlacement::SetTestWorkArea(TRect{0, 0, 800, 600});
  TZVFormPlacement::SetTestFrameMargins(QMargins(4, 20, 4, 4));
  struct C {
    TDefaultAutoPlacement where;
    QStringList stored;
    TRect expected;  // the frame
    const char* what;
  };
  // Worked example: the 500 x 300 minimum client area plus margins makes a 508 x 324 frame. That
  // exceeds 40 % of 800 x 600 (320 x 240), so the minimum wins. Bottom right gives 800 - 508 = 292
  // and 600 - 324 = 276.
  const C cases[] = {
      {dpTopLeft, {}, {0, 0, 508, 324}, "top left: grows right and down"},
      {dpBottomRight, {}, {292, 276, 800, 600}, "bottom right: grows left and up"},
      {dpTopLeft, {"Left=500", "Top=400", "Right=700", "Bottom=500"}, {292, 276, 800, 600}, "stored: moved back in"},
      {dpTopLeft, {"Left=-100", "Top=400", "Right=700", "Bottom=550"}, {-100, 276, 700, 600},
       "stored partly off: only moved up"},
  };
  for (const C& c : cases) {
    QFile::remove(ini);
    if (!c.stored.isEmpty()) Store("Win", c.stored);
    auto form = Form("Win", QSize(300, 200));
    form->setMinimumSize(500, 300);
    TZVFormPlacement* p = Place(form.get(), c.where);
    p->SetDefaultAutoSizing(true);
    p->SetAutoSizingWidth(40);
    p->SetAutoSizingHeight(40);
    p->Loaded();
    // GetBounds gives the frame, margins included.
    EXPECT_EQ(p->GetBounds(), c.expected) << c.what;
  }
}

TEST_F(Placement, SavesNormalBoundsAndMaximizedAndReopensMaximized) {
  const TRect work{0, 0, 800, 600};
  TZVFormPlacement::SetTestWorkArea(work);
  {
    auto form = Form("VX_Main");
    TZVFormPlacement* p = Place(form.get());
    // The magnet is off so the later move to (120, 80) is stored unsnapped.
    p->SetMagnet(false);
    p->Loaded();
    form->move(120, 80);
    form->resize(400, 300);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->showMaximized();
    QTRY_VERIFY(form->isMaximized());
  }  // destroying the form stores its placement
  // The bounds are the frame's: the offscreen platform draws 2 px around a window in its normal
  // state (none around a maximized one).
  QFile f(ini);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Normal bounds are stored even while maximized. Right = 120 + 400 + 2 * 2 = 524 and Bottom = 80
  // + 300 + 2 * 2 = 384, written with CRLF line ends.
  EXPECT_EQ(f.readAll(), QByteArray("[VX_Main]\r\nLeft=120\r\nTop=80\r\nRight=524\r\nBottom=384\r\nMaximized=1\r\n"));
  f.close();

  auto form = Form("VX_Main");
  Place(form.get())->Loaded();
  // Loaded sets the maximized state before showing; showNormal then brings back the stored normal
  // bounds.
  EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  form->showNormal();
  QTRY_COMPARE(form->pos(), QPoint(120, 80));
  EXPECT_EQ(form->size(), QSize(400, 300));
}

TEST_F(Placement, WithoutSaveSizeOnlyThePositionTravels) {
  TZVFormPlacement::SetTestWorkArea(TRect{0, 0, 800, 600});
  Store("VX_MWiz", {"Left=50", "Top=60", "Right=900", "Bottom=900", "Maximized=1"});
  {
    auto form = Form("VX_MWiz", QSize(320, 240));
    TZVFormPlacement* p = Place(form.get(), dpCentered);
    p->SetSaveSize(false);
    p->Loaded();
    // Without SaveSize the stored Right, Bottom and Maximized are ignored; only the position is
    // used, with the designed 320 x 240.
    EXPECT_EQ(FromQRect(form->geometry()), Bounds(50, 60, 320, 240));
    EXPECT_FALSE(form->windowState() & Qt::WindowMaximized);
    form->move(70, 90);
  }
  const TIniFile f(ini);
  EXPECT_EQ(f.ReadInteger("VX_MWiz", "Left", 0), 70);
  EXPECT_EQ(f.ReadInteger("VX_MWiz", "Top", 0), 90);
  // Only Left and Top are rewritten; the stored Right stays.
  EXPECT_EQ(f.ReadInteger("VX_MWiz", "Right", 0), 900);  // left as it was

  // No file name: nothing read or written.
  QFile::remove(ini);
  {
    auto form = Form("Free");
    form->move(33, 44);
    auto* p = new TZVFormPlacement(form.get());
    p->SetDefaultAutoPlacement(dpBottomRight);
    p->Loaded();
    // With no save name even the default placement dpBottomRight is not applied: the form stays
    // where it was moved.
    EXPECT_EQ(form->pos(), QPoint(33, 44));
  }
  EXPECT_FALSE(QFile::exists(ini));
}

TEST_F(Placement, MagnetSnapsWithinTheDistanceOnly) {
  const TRect w{0, 40, 1000, 800};
  TZVFormPlacement::SetTestWorkArea(w);
  QWidget form;
  // The form is never shown; PositionChanging adjusts x and y in place from the size passed in.
  TZVFormPlacement p(&form);
  p.SetMagnetDistance(15);
  struct C {
    int x, y, cx, cy;
    int ex, ey;
    const char* what;
  };
  // A snap needs strictly less than 15 px. In the right-edge case, 786 + 200 = 986 is 14 short of
  // 1000, so x becomes 800. When both edges are 5 px off, the right edge wins: x = 1000 - 990 =
  // 10.
  const C magnet[] = {
      {14, 300, 200, 100, 0, 300, "14 px from the left edge"},
      {15, 300, 200, 100, 15, 300, "15 px: no snap"},
      {-14, 300, 200, 100, 0, 300, "14 px past the left edge"},
      {-15, 300, 200, 100, -15, 300, "15 px past: no snap"},
      {300, 54, 200, 100, 300, 40, "top"},
      {300, 55, 200, 100, 300, 55, "top, 15 px"},
      {300, 686, 200, 100, 300, 700, "bottom 14 px short"},
      {300, 685, 200, 100, 300, 685, "bottom 15 px short"},
      {786, 300, 200, 100, 800, 300, "right 14 px short"},
      {785, 300, 200, 100, 785, 300, "right 15 px short"},
      {5, 300, 990, 100, 10, 300, "left and right both near: right wins"},
  };
  for (const C& c : magnet) {
    int x = c.x, y = c.y;
    p.PositionChanging(x, y, c.cx, c.cy);
    EXPECT_EQ(x, c.ex) << c.what;
    EXPECT_EQ(y, c.ey) << c.what;
  }
  // Screen-bound clamps the window fully inside the work area and still snaps within the distance.
  p.SetScreenBound(true);
  const C bound[] = {
      {-300, -300, 200, 100, 0, 40, "past the top-left corner"},
      {14, 54, 200, 100, 0, 40, "within the distance"},
      {15, 55, 200, 100, 15, 55, "at the distance"},
      {900, 790, 200, 100, 800, 700, "past the bottom-right corner"},
  };
  for (const C& c : bound) {
    int x = c.x, y = c.y;
    p.PositionChanging(x, y, c.cx, c.cy);
    EXPECT_EQ(x, c.ex) << c.what;
    EXPECT_EQ(y, c.ey) << c.what;
  }
  // With the magnet off, screen-bound no longer acts either: -300 is left alone.
  p.SetMagnet(false);
  int x = -300, y = -300;
  p.PositionChanging(x, y, 200, 100);
  EXPECT_EQ(x, -300);
}

TEST_F(Placement, MovingAShownWindowSnaps) {
  TZVFormPlacement::SetTestWorkArea(TRect{0, 0, 800, 600});
  auto form = Form("Moving");
  TZVFormPlacement* p = Place(form.get());
  // An empty save name keeps this window from writing the ini file.
  p->SetSaveName("");
  p->SetMagnetDistance(15);
  form->move(100, 100);
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  // A real move of a shown window goes through the same snapping, once the event loop has run.
  form->move(14, 200);
  QTRY_COMPARE(form->pos(), QPoint(0, 200));
  form->move(15, 200);
  QTest::qWait(20);
  EXPECT_EQ(form->pos(), QPoint(15, 200));
}

// The bounds are the frame's: with a title bar of 24 px and borders of 4 px, a window placed in a
// corner or centred has its frame, not its client area, where the rule puts it.
TEST_F(Placement, BoundsAreTheFramesWithTheDecorations) {
  TZVFormPlacement::SetTestWorkArea(TRect{0, 0, 1000, 800});
  TZVFormPlacement::SetTestFrameMargins(QMargins(4, 24, 4, 4));
  struct C {
    TDefaultAutoPlacement where;
    bool autoSize;
    QRect client;
    const char* what;
  };
  // Designed client area 300 x 200: its frame is 308 x 228.
  const C cases[] = {
      {dpBottomRight, false, QRect(696, 596, 300, 200), "bottom right"},
      {dpTopRight, false, QRect(696, 24, 300, 200), "top right"},
      {dpBottomLeft, false, QRect(4, 596, 300, 200), "bottom left"},
      {dpCentered, false, QRect(350, 310, 300, 200), "centred"},
      // 75 % x 50 % of the work area is the frame's size: 750 x 400.
      {dpBottomRight, true, QRect(254, 424, 742, 372), "autosized bottom right"},
  };
  for (const C& c : cases) {
    QFile::remove(ini);
    auto form = Form("Win", QSize(300, 200));
    TZVFormPlacement* p = Place(form.get(), c.where);
    if (c.autoSize) {
      p->SetDefaultAutoSizing(true);
      p->SetAutoSizingWidth(75);
      p->SetAutoSizingHeight(50);
    }
    p->Loaded();
    EXPECT_EQ(form->geometry(), c.client) << c.what;
  }

  // Stored bounds go back to the frame, and a frame stored is read back unchanged.
  QFile::remove(ini);
  Store("Win", {"Left=100", "Top=50", "Right=500", "Bottom=300"});
  {
    auto form = Form("Win", QSize(300, 200));
    Place(form.get())->Loaded();
    // The stored frame 100..500 by 50..300 becomes a client area at (104, 74) of 400 - 8 by 250 -
    // 28.
    EXPECT_EQ(form->geometry(), QRect(104, 74, 392, 222));
  }
  // After destruction the frame is written back exactly as it was read.
  const TIniFile f(ini);
  EXPECT_EQ(f.ReadInteger("Win", "Left", 0), 100);
  EXPECT_EQ(f.ReadInteger("Win", "Top", 0), 50);
  EXPECT_EQ(f.ReadInteger("Win", "Right", 0), 500);
  EXPECT_EQ(f.ReadInteger("Win", "Bottom", 0), 300);

  // Without SaveSize the client area keeps its designed size inside the frame.
  QFile::remove(ini);
  auto form = Form("VX_MWiz", QSize(487, 341));
  TZVFormPlacement* p = Place(form.get(), dpCentered);
  p->SetSaveSize(false);
  p->Loaded();
  // The frame is 495 x 369 centred: (1000 - 495) / 2 = 252 plus 4 gives 256, and (800 - 369) / 2 =
  // 215 plus 24 gives 239.
  EXPECT_EQ(form->geometry(), QRect(256, 239, 487, 341));
}

// The window system frames a window only once it is shown: the placement made before is made again
// with the frame, so the window ends inside the work area all the same.
TEST_F(Placement, PlacedAgainWhenTheFrameAppears) {
  TZVFormPlacement::SetTestWorkArea(TRect{0, 0, 1000, 800});
  auto form = Form("Win", QSize(300, 200));
  TZVFormPlacement* p = Place(form.get(), dpBottomRight);
  p->SetMagnet(false);
  p->Loaded();
  // No margins exist yet, so the client itself sits in the corner: 1000 - 300 = 700.
  EXPECT_EQ(form->geometry(), QRect(700, 600, 300, 200));
  // Margins appear only now, before showing, so the placement is made again with the frame.
  TZVFormPlacement::SetTestFrameMargins(QMargins(4, 24, 4, 4));
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  QTRY_COMPARE(form->geometry(), QRect(696, 596, 300, 200));
  // Once placed with its frame, moving it is the user's.
  form->move(100, 100);
  QTest::qWait(20);
  EXPECT_EQ(form->pos(), QPoint(100, 100));
}

// The magnet works on the frame: the frame's right edge snaps to the work area's.
TEST_F(Placement, MagnetSnapsTheFrame) {
  TZVFormPlacement::SetTestWorkArea(TRect{0, 0, 800, 600});
  TZVFormPlacement::SetTestFrameMargins(QMargins(4, 24, 4, 4));
  auto form = Form("Moving");
  TZVFormPlacement* p = Place(form.get());
  p->SetSaveName("");
  p->SetMagnetDistance(15);
  // This client position puts the frame at (100, 100).
  form->setGeometry(104, 124, 300, 200);
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  // Frame from 490 to 798: 2 px short of the right edge.
  form->setGeometry(494, 124, 300, 200);
  // The frame's right edge snaps from 798 to 800, so the frame moves to 492 and the client to 496.
  QTRY_COMPARE(form->geometry(), QRect(496, 124, 300, 200));
}

}  // namespace
