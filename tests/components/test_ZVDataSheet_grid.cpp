// The data sheet as the user sees and works it: painted pixels, mouse, keys and the cell editor.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <array>

#include "components/ZVDataSheet.h"
#include "platform/Locale.h"

namespace {

struct TestSheet : TZVDataSheet {
  using TZVDataSheet::FFocusColor;
  using TZVDataSheet::FPaneColor;
  using TZVDataSheet::FTagBothColor;
  using TZVDataSheet::FTagColColor;
  using TZVDataSheet::FTagRowColor;
};

QFont TestFont() {
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPointSize(9);
  return f;
}

class GridUi : public ::testing::Test {
 protected:
  void SetUp() override {
    s.setFont(TestFont());
    s.SetDefColNamePrefix(QStringLiteral("Var"));
    s.NewSheet(6, 300);
    s.resize(520, 320);
    s.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s));
    s.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&s));
    s.setFocus();
  }

  QImage Grab() {
    QApplication::processEvents();
    return s.viewport()->grab().toImage();
  }
  QColor Pixel(const QImage& img, QPoint p) { return img.pixelColor(p); }
  // A point inside a cell, clear of its frame and text.
  QPoint Inside(int c, int r) {
    const QRect rc = s.CellRect(c, r);
    return QPoint(rc.left() + 2, rc.bottom() - 1);
  }
  QPoint Center(int c, int r) { return s.CellRect(c, r).center(); }

  void Mouse(QEvent::Type t, QPoint pos, Qt::MouseButtons held, Qt::KeyboardModifiers mods = {}) {
    const Qt::MouseButton b = t == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(t, pos, s.viewport()->mapToGlobal(pos), b, held, mods);
    QApplication::sendEvent(s.viewport(), &e);
  }
  void Press(QPoint p, Qt::KeyboardModifiers m = {}) { Mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, m); }
  void Move(QPoint p, Qt::KeyboardModifiers m = {}) { Mouse(QEvent::MouseMove, p, Qt::LeftButton, m); }
  void Release(QPoint p, Qt::KeyboardModifiers m = {}) { Mouse(QEvent::MouseButtonRelease, p, Qt::NoButton, m); }
  void Click(QPoint p, Qt::KeyboardModifiers m = {}) {
    Press(p, m);
    Release(p, m);
  }
  void DoubleClick(QPoint p) {
    Click(p);
    Mouse(QEvent::MouseButtonDblClick, p, Qt::LeftButton);
    Release(p);
  }
  // Keys go where the application sends them: to the focused widget, through the shortcut map.
  void Key(Qt::Key k, Qt::KeyboardModifiers m = {}) { QTest::keyClick(s.windowHandle(), k, m); }
  void Type(const QString& text) {
    for (const QChar c : text) QTest::keyClick(s.windowHandle(), c.toLatin1());
  }
  QString EditorText() { return s.InplaceEditor() ? s.InplaceEditor()->text() : QString(); }

  TScopedFormatSettings fs{FixedFormatSettings()};
  TestSheet s;
};

// ---- colours ----

TEST(GridColours, DerivedColoursTruncateOrRound) {
  QPalette old = QApplication::palette();
  QPalette pal = old;
  pal.setColor(QPalette::Highlight, QColor(100, 10, 254));
  QApplication::setPalette(pal);
  TestSheet s;
  QApplication::setPalette(old);
  // focus: c + (255 - c) div 3 of the highlight colour, truncated
  EXPECT_EQ(s.FFocusColor, RGB(151, 91, 254));
  struct C {
    TColor color, pane;
  };
  // pane: c - (c * 5) div 100, truncated (255 gives 243, not 242)
  for (const C& c : {C{clWhite, RGB(243, 243, 243)}, C{RGB(20, 40, 200), RGB(19, 38, 190)}}) {
    s.SetColor(c.color);
    EXPECT_EQ(s.FPaneColor, c.pane);
    EXPECT_EQ(s.Color(), c.color);
  }
  s.SetColor(clWindow);  // kept as its RGB value
  EXPECT_EQ(s.Color(), ColorToRGB(clWindow));
  // tag shadings of the default $BAF0F8
  EXPECT_EQ(s.TagBkgColor(), 12251384);
  EXPECT_EQ(s.FTagBothColor, RGB(248, 240, 186));
  EXPECT_EQ(s.FTagRowColor, RGB(253, 250, 232));
  EXPECT_EQ(s.FTagColColor, RGB(250, 244, 206));
  s.SetTagBkgColor(RGB(0, 100, 252));
  EXPECT_EQ(s.FTagRowColor, RGB(170, 203, 254));  // 255/1.5 = 170, 155/1.5 = 103.3, 3/1.5 = 2
  EXPECT_EQ(s.FTagColColor, RGB(75, 146, 253));   // 255/3.4 = 75, 155/3.4 = 45.6, 3/3.4 = 0.88
}

TEST_F(GridUi, TagShadingFollowsTheMode) {
  s.TagRows(2, 2, true);
  s.TagCols(2, 2, true);
  s.SetSelection(TGridRect{6, 200, 6, 200});  // away from the cells looked at
  struct C {
    TTagBkgMode mode;
    TColor both, colOnly, rowOnly;
  };
  const TColor white = s.Color();
  const C cases[] = {
      {tbmNone, white, white, white},
      {tbmTaggedCols, s.FTagColColor, s.FTagColColor, white},
      {tbmTaggedRows, s.FTagRowColor, white, s.FTagRowColor},
      {tbmBoth, s.FTagBothColor, s.FTagColColor, s.FTagRowColor},
  };
  for (const C& c : cases) {
    s.SetTagBkgMode(c.mode);
    const QImage img = Grab();
    EXPECT_EQ(Pixel(img, Inside(2, 2)), ToQColor(c.both)) << int(c.mode);
    EXPECT_EQ(Pixel(img, Inside(2, 3)), ToQColor(c.colOnly)) << int(c.mode);
    EXPECT_EQ(Pixel(img, Inside(3, 2)), ToQColor(c.rowOnly)) << int(c.mode);
    EXPECT_EQ(Pixel(img, Inside(3, 3)), ToQColor(white)) << int(c.mode);
  }
  // locked panes take the pane colour unless shaded
  s.SetSelection(TGridRect{4, 5, 4, 5});
  s.LockPanes();
  const QImage img = Grab();
  EXPECT_EQ(Pixel(img, Inside(3, 3)), ToQColor(s.FPaneColor));
  EXPECT_EQ(Pixel(img, Inside(2, 3)), ToQColor(s.FTagColColor));
  EXPECT_EQ(Pixel(img, Inside(5, 6)), ToQColor(white));
}

TEST_F(GridUi, FocusedCellWithoutFocusDrawnSelected) {
  s.SetOptions(s.Options() & ~goDrawFocusSelected);
  s.SetSelection(TGridRect{2, 3, 3, 4});
  const QImage img = Grab();
  EXPECT_EQ(Pixel(img, Inside(2, 3)), ToQColor(clHighlight));
  EXPECT_EQ(Pixel(img, Center(3, 4)), ToQColor(s.FFocusColor));  // the focused cell
  s.SetOptions(s.Options() | goDrawFocusSelected);
  EXPECT_EQ(Pixel(Grab(), Center(3, 4)), ToQColor(clHighlight));
}

// ---- cell texts ----

TEST_F(GridUi, NumbersTooWideShowMarksAndTextsAreClipped) {
  s.SetColWidths(1, 40);
  s.SetColHAlignment(1, caRightJustify);
  s.PutNumber(1, 1, 123456.789);     // "123456.789": ten characters
  s.SetCell(1, 2, QStringLiteral("##########"));
  s.SetCell(1, 3, QStringLiteral("abcdefghij"));  // a text of the same length
  s.PutNumber(1, 4, 1.5);
  s.SetSelection(TGridRect{5, 100, 5, 100});
  const QImage img = Grab();
  auto block = [&](int r) { return img.copy(s.CellRect(1, r)); };
  EXPECT_EQ(block(1), block(2));
  EXPECT_NE(block(3), block(2));
  EXPECT_NE(block(4), block(2));
  // nothing spills into the next column
  EXPECT_EQ(Pixel(img, Inside(2, 3)), ToQColor(s.Color()));
  EXPECT_EQ(Pixel(img, QPoint(s.CellRect(2, 3).left(), s.CellRect(2, 3).center().y())), ToQColor(s.Color()));
  // a wide enough column shows the digits again
  s.SetColWidths(1, 200);
  s.SetColWidths(2, 200);
  const QImage wide = Grab();
  EXPECT_NE(wide.copy(s.CellRect(1, 1)), wide.copy(s.CellRect(1, 2)));
}

TEST_F(GridUi, HeadersShowRowNumbersNotTagTexts) {
  // the tag marker in column 0 is not drawn: a tagged case header reads as its number in the
  // tagged header colour
  s.SetTaggedHeaderFontColor(clRed);
  s.TagRows(3, 3, true);
  s.SetSelection(TGridRect{5, 100, 5, 100});
  const QImage img = Grab();
  auto reddish = [&](const QRect& rc) {  // text is smoothed: look for red-dominated pixels
    int n = 0;
    for (int y = rc.top(); y <= rc.bottom(); ++y)
      for (int x = rc.left(); x <= rc.right(); ++x) {
        const QColor c = img.pixelColor(x, y);
        n += c.red() > 150 && c.green() < 100 && c.blue() < 100;
      }
    return n;
  };
  EXPECT_GT(reddish(s.CellRect(0, 3)), 3);
  EXPECT_EQ(reddish(s.CellRect(0, 4)), 0);
}

// ---- header sizes ----

TEST_F(GridUi, RowHeaderWidthFollowsTheLastFullyVisibleRow) {
  QFont bold = TestFont();
  bold.setBold(true);
  const QFontMetrics fm(bold);
  const int three = fm.horizontalAdvance(QStringLiteral("000")) + 3;  // 9 points: + 3
  const int four = fm.horizontalAdvance(QStringLiteral("0000")) + 3;
  s.SetDefaultColWidth(150);  // room to scroll sideways
  s.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // the height stays the rows' own
  QApplication::processEvents();
  const int n = s.VisibleRowCount();
  s.verticalScrollBar()->setValue(99 - n);  // last fully visible row 98: r = 99
  EXPECT_EQ(s.TopRow() + n, 99);
  EXPECT_EQ(s.ColWidths(0), three);
  s.verticalScrollBar()->setValue(100 - n);  // one row down: r = 100
  EXPECT_EQ(s.ColWidths(0), four);
  // refitted only when r changes: a horizontal scroll leaves a hand-set width alone
  s.SetColWidths(0, 50);
  s.horizontalScrollBar()->setValue(2);
  EXPECT_EQ(s.LeftCol(), 2);
  EXPECT_EQ(s.ColWidths(0), 50);
  s.SetRowHeaderXOffset(9);  // always refits, with the offset
  EXPECT_EQ(s.ColWidths(0), four + 9);
  // a taller window shows more rows
  s.verticalScrollBar()->setValue(99 - n);
  EXPECT_EQ(s.ColWidths(0), three + 9);
  s.resize(s.width(), s.height() + s.DefaultRowHeight() + 1);
  QApplication::processEvents();
  EXPECT_EQ(s.TopRow() + s.VisibleRowCount(), 100);
  EXPECT_EQ(s.ColWidths(0), four + 9);
}

TEST_F(GridUi, RowHeightsFollowTheFont) {
  const int h = QFontMetrics(TestFont()).height() + 2;
  EXPECT_EQ(s.DefaultRowHeight(), h);
  EXPECT_EQ(s.RowHeights(0), h);
  s.HideRow(5);
  QFont big = TestFont();
  big.setPointSize(16);
  s.setFont(big);
  const int hb = QFontMetrics(big).height() + 2;
  EXPECT_EQ(s.RowHeights(5), hb);  // hidden rows reappear
  s.SetAutoSizeRows(false);
  EXPECT_TRUE(s.Options() & goRowSizing);
  s.SetDefaultRowHeight(14);
  EXPECT_EQ(s.RowHeights(7), 14);
  EXPECT_EQ(s.RowHeights(0), hb);
}

// ---- header selection ----

TEST_F(GridUi, HeaderClicksSelectWholeLines) {
  Click(Center(0, 3));
  EXPECT_EQ(s.SelStatus(), ssRows);
  EXPECT_EQ(s.Selection(), (TGridRect{0, 3, s.ColCount() - 1, 3}));
  QImage img = Grab();
  const QRect h = s.CellRect(0, 3);
  EXPECT_EQ(Pixel(img, h.topLeft()), ToQColor(cl3DDkShadow));  // sunken frame
  EXPECT_EQ(Pixel(img, h.bottomRight()), ToQColor(clBtnHighlight));
  EXPECT_EQ(Pixel(img, QPoint(h.left() + 2, h.bottom() - 1)), ToQColor(clBtnShadow));  // shadow fill
  EXPECT_EQ(Pixel(img, Inside(2, 3)), ToQColor(clHighlight));
  const QRect other = s.CellRect(0, 5);  // outside the selection: raised, light and shadow
  EXPECT_EQ(Pixel(img, other.topLeft()), ToQColor(clBtnHighlight));
  EXPECT_EQ(Pixel(img, other.bottomRight()), ToQColor(clBtnShadow));

  Click(Center(0, 0));
  EXPECT_EQ(s.SelStatus(), ssAllColumns);
  EXPECT_EQ(s.Selection(), (TGridRect{1, 0, s.ColCount() - 1, s.RowCount() - 1}));
  img = Grab();
  EXPECT_EQ(Pixel(img, s.CellRect(0, 0).topLeft()), ToQColor(cl3DDkShadow));

  Click(Center(2, 0));
  EXPECT_EQ(s.SelStatus(), ssColumns);
  EXPECT_EQ(s.Selection(), (TGridRect{2, 0, 2, s.RowCount() - 1}));
  Click(Center(3, 4));  // a data cell brings back a cell selection
  EXPECT_EQ(s.SelStatus(), ssCells);
  EXPECT_EQ(s.Selection(), (TGridRect{3, 4, 3, 4}));
  img = Grab();
  EXPECT_EQ(Pixel(img, s.CellRect(0, 0).topLeft()), ToQColor(clBtnHighlight));
  // the headers of the focused cell's lines are raised with a dark shadow
  EXPECT_EQ(Pixel(img, s.CellRect(3, 0).bottomRight()), ToQColor(cl3DDkShadow));
  EXPECT_EQ(Pixel(img, s.CellRect(0, 4).bottomRight()), ToQColor(cl3DDkShadow));
}

TEST_F(GridUi, HeaderDragsAndShiftPresses) {
  Press(Center(0, 2));
  Move(Center(0, 5));
  Release(Center(0, 5));
  EXPECT_EQ(s.Selection(), (TGridRect{0, 2, s.ColCount() - 1, 5}));
  Click(Center(0, 7), Qt::ShiftModifier);  // extends from the row pressed before
  EXPECT_EQ(s.Selection(), (TGridRect{0, 2, s.ColCount() - 1, 7}));
  // Shift+Left keeps whole rows, Shift+Up whole columns
  Key(Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(s.SelStatus(), ssRows);
  Press(Center(4, 0));
  Move(Center(2, 0));
  Release(Center(2, 0));
  EXPECT_EQ(s.Selection(), (TGridRect{2, 0, 4, s.RowCount() - 1}));
  Key(Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_EQ(s.SelStatus(), ssColumns);
  EXPECT_EQ(s.Selection(), (TGridRect{2, 0, 4, s.RowCount() - 1}));
  // a press on a name's border sizes the column and selects nothing
  const TGridRect before = s.Selection();
  const int border = s.CellRect(3, 0).right() + 1, w3 = s.ColWidths(3);
  Press(QPoint(border, Center(3, 0).y()));
  Move(QPoint(border + 30, Center(3, 0).y()));
  Release(QPoint(border + 30, Center(3, 0).y()));
  EXPECT_EQ(s.ColWidths(3), w3 + 30);
  EXPECT_EQ(s.Selection(), before);
  // focus moves are refused into the locked panes
  s.SetSelection(TGridRect{3, 4, 3, 4});
  s.LockPanes();
  Key(Qt::Key_Up);
  Key(Qt::Key_Left);
  EXPECT_EQ(s.Selection(), (TGridRect{3, 4, 3, 4}));
  Click(Center(2, 2));
  EXPECT_EQ(s.Selection(), (TGridRect{3, 4, 3, 4}));
}

// Shift+press on a data cell while whole lines are selected keeps them whole lines: the mouse
// never makes a shape that SetSelection refuses.
TEST_F(GridUi, ShiftPressOnADataCellKeepsWholeLines) {
  const int lastCol = s.ColCount() - 1, lastRow = s.RowCount() - 1;
  struct Case {
    QPoint first;
    QPoint shifted;
    TGridRect want;
    TSelStatus status;
  };
  const Case cases[] = {
      {Center(0, 3), Center(2, 6), {0, 3, lastCol, 6}, ssRows},
      {Center(0, 6), Center(4, 2), {0, 2, lastCol, 6}, ssRows},
      {Center(2, 0), Center(4, 5), {2, 0, 4, lastRow}, ssColumns},
      {Center(4, 0), Center(1, 5), {1, 0, 4, lastRow}, ssColumns},
      {Center(0, 0), Center(3, 5), {1, 0, 3, lastRow}, ssColumns},
  };
  for (const Case& c : cases) {
    Click(c.first);
    Click(c.shifted, Qt::ShiftModifier);
    EXPECT_EQ(s.Selection(), c.want);
    EXPECT_EQ(s.SelStatus(), c.status);
  }
  // a Shift+drag from a data cell goes on in whole rows
  Click(Center(0, 3));
  Press(Center(2, 5), Qt::ShiftModifier);
  Move(Center(2, 8), Qt::ShiftModifier);
  Release(Center(2, 8), Qt::ShiftModifier);
  EXPECT_EQ(s.Selection(), (TGridRect{0, 3, lastCol, 8}));
  EXPECT_EQ(s.SelStatus(), ssRows);
  // after a cell selection Shift+press still extends the block
  Click(Center(2, 2));
  Click(Center(4, 5), Qt::ShiftModifier);
  EXPECT_EQ(s.Selection(), (TGridRect{2, 2, 4, 5}));
  EXPECT_EQ(s.SelStatus(), ssCells);
}

// What Cut takes away is what the clipboard holds, after a Shift+press too.
TEST_F(GridUi, CutAfterAShiftPressTakesTheWholeRowsItCopies) {
  for (int r = 1; r <= 6; ++r)
    for (int c = 1; c <= 6; ++c) s.SetCell(c, r, QStringLiteral("x") + QString::number(r * 10 + c));
  Click(Center(0, 2));
  Click(Center(3, 3), Qt::ShiftModifier);
  s.CutToClipboard();
  EXPECT_EQ(QGuiApplication::clipboard()->text(),
            QStringLiteral("x21\tx22\tx23\tx24\tx25\tx26\r\nx31\tx32\tx33\tx34\tx35\tx36\r\n"));
  EXPECT_EQ(s.Cells(1, 2), QStringLiteral("x41"));
  // after a whole column, Paste never reaches the names row through a Shift+press
  Click(Center(2, 0));
  Click(Center(3, 4), Qt::ShiftModifier);
  EXPECT_EQ(s.Selection().Top, 0);
  EXPECT_EQ(s.Selection().Bottom, s.RowCount() - 1);
}

TEST_F(GridUi, AutoScrollWhileDraggingOutOfTheGrid) {
  s.SetScrollFreq(10);
  const int below = s.viewport()->height() + 30;
  Press(Center(0, 2));
  Move(QPoint(Center(0, 2).x(), below));
  // The scroll timer's ticks, however slowly a loaded machine gives them.
  ASSERT_TRUE(QTest::qWaitFor([&] { return s.TopRow() > 3; }, 60000));
  const int top = s.TopRow();
  EXPECT_EQ(s.SelStatus(), ssRows);
  EXPECT_EQ(s.Selection().Top, 2);
  EXPECT_GE(s.Selection().Bottom, top + s.VisibleRowCount() - 1);
  Release(QPoint(Center(0, 2).x(), below));
  QTest::qWait(50);
  EXPECT_EQ(s.TopRow(), top);  // the timer stopped at the release
  // back up above the grid
  Press(Center(0, s.TopRow() + 2));
  const int pressed = s.TopRow() + 2;
  Move(QPoint(Center(0, 0).x(), -20));
  EXPECT_TRUE(QTest::qWaitFor([&] { return s.TopRow() < top; }, 60000));
  Release(QPoint(Center(0, 0).x(), -20));
  EXPECT_EQ(s.Selection(), (TGridRect{0, s.TopRow(), s.ColCount() - 1, pressed}));
  // a cell selection extends with the platform's drag scrolling
  s.SetTopRow(1);
  Press(Center(2, 2));
  Move(QPoint(Center(2, 2).x(), below));
  EXPECT_TRUE(QTest::qWaitFor([&] { return s.TopRow() > 1; }, 60000));
  Release(QPoint(Center(2, 2).x(), below));
  EXPECT_EQ(s.SelStatus(), ssCells);
  EXPECT_EQ(s.Selection().Top, 2);
  EXPECT_GT(s.Selection().Bottom, s.VisibleRowCount());
}

// ---- line moves ----

TEST_F(GridUi, CtrlDragMovesLinesAndFreesTheUndo) {
  std::vector<std::pair<int, int>> moved;
  s.OnColumnMoved = [&](QObject*, int from, int to) { moved.emplace_back(from, to); };
  s.SetCell(2, 1, QStringLiteral("b"));
  s.SaveUndo(ukEdit, TGridRect{2, 1, 2, 1});
  // released on the line it started from: nothing moves, the undo stays
  Press(Center(2, 0), Qt::ControlModifier);
  EXPECT_TRUE(s.DefaultDrawing());
  Release(Center(2, 0), Qt::ControlModifier);
  EXPECT_EQ(s.GetUndoKind(), ukEdit);
  EXPECT_FALSE(s.DefaultDrawing());
  EXPECT_FALSE(s.Options() & goColMoving);
  EXPECT_TRUE(moved.empty());
  // a real move: the column travels, the undo goes, the event is raised
  s.SetSaved(true);
  Press(Center(2, 0), Qt::ControlModifier);
  Move(Center(4, 0), Qt::ControlModifier);
  Release(Center(4, 0), Qt::ControlModifier);
  EXPECT_EQ(s.Cells(4, 1), QStringLiteral("b"));
  EXPECT_EQ(s.GetColName(4), QStringLiteral("Var 2"));
  EXPECT_EQ(moved, (std::vector<std::pair<int, int>>{{2, 4}}));
  EXPECT_EQ(s.GetUndoKind(), ukNone);
  EXPECT_FALSE(s.Saved());
  // rows: a whole-columns clip buffer no longer fits and is emptied
  s.SetSelection(TGridRect{1, 0, 1, s.RowCount() - 1});
  s.CopyToClipboard();
  EXPECT_EQ(s.ClipKind(), cbColumns);
  s.SetCell(1, 3, QStringLiteral("c3"));
  Press(Center(0, 3), Qt::ControlModifier);
  EXPECT_EQ(s.Selection(), (TGridRect{1, 3, 1, 3}));  // whole columns became one cell first
  Move(Center(0, 6), Qt::ControlModifier);
  Release(Center(0, 6), Qt::ControlModifier);
  EXPECT_EQ(s.Cells(1, 6), QStringLiteral("c3"));
  EXPECT_EQ(s.ClipKind(), cbNone);
  // read-only: no move
  s.SetRead_Only(true);
  Press(Center(0, 6), Qt::ControlModifier);
  Move(Center(0, 2), Qt::ControlModifier);
  Release(Center(0, 2), Qt::ControlModifier);
  EXPECT_EQ(s.Cells(1, 6), QStringLiteral("c3"));
}

// ---- in-place editing ----

TEST_F(GridUi, EditorStartsWithTheFullPrecisionValue) {
  s.PutNumber(2, 3, 1.0 / 3);  // the column shows 0.333
  EXPECT_EQ(s.Cells(2, 3), QStringLiteral("0.333"));
  Click(Center(2, 3));
  Key(Qt::Key_Return);
  ASSERT_TRUE(s.EditorMode());
  EXPECT_EQ(EditorText(), QStringLiteral("0.333333333333333"));
  EXPECT_TRUE(s.InplaceEditor()->hasFocus());
  Key(Qt::Key_Escape);
  EXPECT_FALSE(s.EditorMode());
  Key(Qt::Key_F2);
  EXPECT_EQ(EditorText(), QStringLiteral("0.333333333333333"));
  Key(Qt::Key_Escape);
  // typing replaces the text by the character typed
  Click(Center(3, 3));
  Type(QStringLiteral("7"));
  ASSERT_TRUE(s.EditorMode());
  EXPECT_EQ(EditorText(), QStringLiteral("7"));
  Key(Qt::Key_Escape);
  s.SetEditLimit(4);
  Key(Qt::Key_Return);
  EXPECT_EQ(s.InplaceEditor()->maxLength(), 4);
  Key(Qt::Key_Escape);
}

TEST_F(GridUi, EditCommitRules) {
  s.PutNumber(2, 3, 1.5);
  s.SetSaved(true);
  std::vector<QString> exits, changes;
  bool accept = true;
  s.OnExitInPlaceEdit = [&](QObject*, int, int, QString& v, bool& a) {
    exits.push_back(v);
    a = accept;
  };
  s.OnEditTextChanged = [&](QObject*, int c, int r, const QString& o, const QString& n) {
    changes.push_back(QStringLiteral("%1,%2:%3>%4").arg(c).arg(r).arg(o, n));
  };
  Click(Center(2, 3));
  // Escape: the start text comes back, nothing changes, the exit event still runs
  Key(Qt::Key_Return);
  Type(QStringLiteral("99"));
  Key(Qt::Key_Escape);
  EXPECT_EQ(exits, (std::vector<QString>{QStringLiteral("1.5")}));
  EXPECT_EQ(s.Cells(2, 3), QStringLiteral("1.500"));
  EXPECT_EQ(s.GetUndoKind(), ukNone);
  EXPECT_TRUE(s.Saved());
  // Enter with the text unchanged: no undo, no change event
  Key(Qt::Key_Return);
  Key(Qt::Key_Return);
  EXPECT_EQ(s.GetUndoKind(), ukNone);
  EXPECT_TRUE(changes.empty());
  // refused by the handler
  accept = false;
  Type(QStringLiteral("5"));
  Key(Qt::Key_Return);
  EXPECT_EQ(s.Cells(2, 3), QStringLiteral("1.500"));
  EXPECT_TRUE(changes.empty());
  // accepted: stored, undoable, announced, and the column widens for the new number
  accept = true;
  const int width = s.ColWidths(2);
  Type(QStringLiteral("123456789012"));
  Key(Qt::Key_Return);
  EXPECT_EQ(s.Cells(2, 3), QStringLiteral("123456789012.000"));
  EXPECT_EQ(changes, (std::vector<QString>{QStringLiteral("2,3:1.5>123456789012")}));
  EXPECT_EQ(s.GetUndoKind(), ukEdit);
  EXPECT_FALSE(s.Saved());
  EXPECT_GT(s.ColWidths(2), width);
  EXPECT_EQ(s.ColWidths(2), QFontMetrics(TestFont()).horizontalAdvance(s.Cells(2, 3)) + 10);
  s.Undo();
  EXPECT_EQ(s.Cells(2, 3), QStringLiteral("1.500"));
  // a text cell keeps its width
  Key(Qt::Key_Down);
  Type(QStringLiteral("a rather long piece of text"));
  Key(Qt::Key_Return);
  EXPECT_EQ(s.ColWidths(2), QFontMetrics(TestFont()).horizontalAdvance(QStringLiteral("123456789012.000")) + 10);
  // moving the focus with the mouse commits too
  Type(QStringLiteral("8"));
  Click(Center(4, 4));
  EXPECT_FALSE(s.EditorMode());
  EXPECT_EQ(s.Cells(2, 4), QStringLiteral("8.000"));
}

TEST_F(GridUi, NameEditingMovesToTheFirstCase) {
  s.SetTopRow(50);
  s.EditColName(3);
  ASSERT_TRUE(s.EditorMode());
  EXPECT_EQ(EditorText(), QStringLiteral("Var 3"));
  s.InplaceEditor()->setText(QStringLiteral("  Mass "));
  Key(Qt::Key_Return);
  EXPECT_EQ(s.GetColName(3), QStringLiteral("Mass"));
  EXPECT_EQ(s.Selection(), (TGridRect{3, 1, 3, 1}));
  EXPECT_EQ(s.TopRow(), 1);
  // a double-click on a name opens its editor
  DoubleClick(Center(4, 0));
  ASSERT_TRUE(s.EditorMode());
  EXPECT_EQ(EditorText(), QStringLiteral("Var 4"));
  Key(Qt::Key_Escape);
  EXPECT_EQ(s.Selection(), (TGridRect{4, 1, 4, 1}));
  // and a double-click on a cell opens the cell's
  s.SetCell(2, 5, QStringLiteral("abc"));
  DoubleClick(Center(2, 5));
  EXPECT_EQ(EditorText(), QStringLiteral("abc"));
  Key(Qt::Key_Escape);
}

TEST_F(GridUi, DoubleClickOnACaseHeaderTogglesItsTag) {
  std::vector<std::array<int, 3>> tags;
  s.OnColRowTagsChanged = [&](QObject*, int c, int r, bool b) { tags.push_back({c, r, int(b)}); };
  s.TagRows(1, 1, true);
  tags.clear();
  DoubleClick(Center(0, 4));
  EXPECT_TRUE(s.IsRowTagged(4));
  EXPECT_EQ(tags, (std::vector<std::array<int, 3>>{{0, 1, 0}}));
  DoubleClick(Center(0, 4));
  EXPECT_FALSE(s.IsRowTagged(4));
}

TEST_F(GridUi, ReadOnlyBlocksTheUsersEditsOnly) {
  s.SetEditOptions(s.EditOptions() | eoKeybShortCuts);
  s.SetCell(2, 2, QStringLiteral("x"));
  s.SetCell(2, 3, QStringLiteral("y"));
  Click(Center(2, 2));
  s.SetRead_Only(true);
  Type(QStringLiteral("5"));
  Key(Qt::Key_Return);
  Key(Qt::Key_F2);
  EXPECT_FALSE(s.EditorMode());
  Key(Qt::Key_Delete);
  EXPECT_EQ(s.Cells(2, 2), QStringLiteral("x"));
  Key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("x\r\n"));
  Key(Qt::Key_Down);  // selection still moves
  Key(Qt::Key_V, Qt::ControlModifier);
  Key(Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(s.Cells(2, 3), QStringLiteral("y"));
  DoubleClick(Center(0, 5));
  EXPECT_FALSE(s.IsRowTagged(5));
  DoubleClick(Center(3, 3));
  EXPECT_FALSE(s.EditorMode());
  s.SetCell(2, 3, QStringLiteral("z"));  // the program still writes
  EXPECT_EQ(s.Cells(2, 3), QStringLiteral("z"));
  // writable again: the same keys act
  s.SetRead_Only(false);
  Click(Center(2, 3));
  Key(Qt::Key_Delete);
  EXPECT_EQ(s.Cells(2, 3), QString());
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(s.Cells(2, 3), QStringLiteral("x"));
}

// An edit left open while rows change around it is stored in the case it was typed into, never in
// whatever case later sits at its row number.
TEST_F(GridUi, AnOpenEditIsStoredBeforeTheStructureChanges) {
  s.SetCell(2, 2, QStringLiteral("b"));
  s.SetCell(2, 3, QStringLiteral("c"));
  Click(Center(2, 3));
  Type(QStringLiteral("typed"));
  ASSERT_TRUE(s.EditorMode());
  s.DeleteRows(1, 1);
  EXPECT_FALSE(s.EditorMode());
  EXPECT_EQ(s.Cells(2, 1), QStringLiteral("b"));
  EXPECT_EQ(s.Cells(2, 2), QStringLiteral("typed"));
  s.Undo();  // the deletion is the step undone, the edit stays
  EXPECT_EQ(s.Cells(2, 3), QStringLiteral("typed"));

  Click(Center(2, 3));
  Type(QStringLiteral("again"));
  ASSERT_TRUE(s.EditorMode());
  s.InsertRows(1, 1, true);
  EXPECT_EQ(s.Cells(2, 4), QStringLiteral("again"));

  // a sort does nothing while a cell is edited; stored first, the edit travels with its case
  for (int r = 1; r <= 3; ++r) s.SetCell(1, r, QString::number(4 - r));
  Click(Center(3, 1));
  Type(QStringLiteral("first"));
  ASSERT_TRUE(s.EditorMode());
  s.SortRows(1, 1, 3);
  EXPECT_TRUE(s.EditorMode());
  EXPECT_EQ(s.Cells(1, 1), QStringLiteral("3.000"));
  EXPECT_EQ(s.GetUndoKind(), ukNone);
  s.HideEditor();
  s.SortRows(1, 1, 3);
  EXPECT_EQ(s.Cells(1, 1), QStringLiteral("1.000"));
  EXPECT_EQ(s.Cells(3, 3), QStringLiteral("first"));
  // so does a replacement, which then finds the typed text
  Click(Center(4, 1));
  Type(QStringLiteral("cat"));
  ASSERT_TRUE(s.EditorMode());
  s.SetSearchOptions(soReplace | soReplaceAll);
  s.SetSearchRange(TSearchRange{TGridRect{1, 1, s.ColCount() - 1, s.RowCount() - 1}, {1, 1}, {s.ColCount() - 1, s.RowCount() - 1}});
  int n = 0;
  EXPECT_TRUE(s.FindReplace(QStringLiteral("cat"), QStringLiteral("dog"), n));
  EXPECT_EQ(n, 1);
  EXPECT_FALSE(s.EditorMode());
  EXPECT_EQ(s.Cells(4, 1), QStringLiteral("dog"));
}

// The cell editor stores what the sheet's files can hold, as every other way in does.
TEST_F(GridUi, EditorKeepsWhatTheCodePageHolds) {
  Click(Center(2, 2));
  Type(QStringLiteral("x"));
  ASSERT_TRUE(s.EditorMode());
  s.InplaceEditor()->setText(QString::fromUtf8("\u03b1-quartz \u00e9"));
  Key(Qt::Key_Return);
  EXPECT_EQ(s.Cells(2, 2), QString::fromUtf8("?-quartz \u00e9"));
  s.EditColName(3);
  ASSERT_TRUE(s.EditorMode());
  s.InplaceEditor()->setText(QString::fromUtf8("\u03a3 oxides"));
  Key(Qt::Key_Return);
  EXPECT_EQ(s.GetColName(3), QStringLiteral("? oxides"));
}

// Read_Only holds back the user, not the program: an open edit is stored before the sheet turns
// read-only, and an editor the program opens while it is read-only stores what is typed.
TEST_F(GridUi, TurningReadOnlyStoresTheOpenEditFirst) {
  s.SetCell(2, 2, QStringLiteral("old"));
  std::vector<bool> accepted;
  int changes = 0;
  s.OnExitInPlaceEdit = [&](QObject*, int, int, QString&, bool& a) { accepted.push_back(a); };
  s.OnEditTextChanged = [&](QObject*, int, int, const QString&, const QString&) { ++changes; };
  Click(Center(2, 2));
  Type(QStringLiteral("new"));
  ASSERT_TRUE(s.EditorMode());
  s.SetRead_Only(true);
  EXPECT_FALSE(s.EditorMode());
  EXPECT_FALSE(s.Options() & goEditing);
  EXPECT_EQ(s.Cells(2, 2), QStringLiteral("new"));
  EXPECT_EQ(accepted, (std::vector<bool>{true}));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(s.GetUndoKind(), ukEdit);
  // the user still cannot open an editor
  Key(Qt::Key_Return);
  EXPECT_FALSE(s.EditorMode());
  // a name editor opened by the program (Rename while a paused script holds the sheet)
  s.EditColName(2);
  ASSERT_TRUE(s.EditorMode());
  s.InplaceEditor()->setText(QStringLiteral("Mass"));
  Key(Qt::Key_Return);
  EXPECT_FALSE(s.EditorMode());
  EXPECT_EQ(s.GetColName(2), QStringLiteral("Mass"));
  EXPECT_EQ(changes, 2);
  // a handler may still refuse an edit
  s.OnExitInPlaceEdit = [&](QObject*, int, int, QString&, bool& a) { a = false; };
  s.EditColName(3);
  s.InplaceEditor()->setText(QStringLiteral("Refused"));
  Key(Qt::Key_Return);
  EXPECT_EQ(s.GetColName(3), QStringLiteral("Var 3"));
}

TEST_F(GridUi, EditingKeysAreNotTakenByWindowShortcuts) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  TZVDataSheet sheet;
  layout->addWidget(&sheet);
  layout->addWidget(new QLineEdit(&window));  // somewhere else for Tab to go
  int copies = 0, deletes = 0;
  auto* copy = new QAction(&window);
  copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  QObject::connect(copy, &QAction::triggered, [&] { ++copies; });
  auto* del = new QAction(&window);
  del->setShortcut(QKeySequence(Qt::Key_Delete));
  QObject::connect(del, &QAction::triggered, [&] { ++deletes; });
  window.addAction(copy);
  window.addAction(del);
  window.resize(400, 300);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  sheet.setFocus();
  sheet.SetCell(1, 1, QStringLiteral("abc"));
  // not editing, no grid shortcuts: the window's commands get the keys
  QTest::keyClick(window.windowHandle(), Qt::Key_C, Qt::ControlModifier);
  QTest::keyClick(window.windowHandle(), Qt::Key_Delete);
  EXPECT_EQ(copies, 1);
  EXPECT_EQ(deletes, 1);
  // editing: the editor keeps them
  QTest::keyClick(window.windowHandle(), Qt::Key_F2);
  ASSERT_TRUE(sheet.EditorMode());
  sheet.InplaceEditor()->selectAll();
  QTest::keyClick(window.windowHandle(), Qt::Key_C, Qt::ControlModifier);
  QTest::keyClick(window.windowHandle(), Qt::Key_Delete);
  EXPECT_EQ(copies, 1);
  EXPECT_EQ(deletes, 1);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("abc"));
  EXPECT_EQ(sheet.InplaceEditor()->text(), QString());
  QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
  // with the grid's own shortcuts on, the grid takes them
  sheet.SetEditOptions(eoKeybShortCuts);
  QTest::keyClick(window.windowHandle(), Qt::Key_Delete);
  EXPECT_EQ(deletes, 1);
  EXPECT_EQ(sheet.Cells(1, 1), QString());
  // Tab moves between cells, also from the editor, and the focus stays in the grid
  QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
  EXPECT_EQ(sheet.Selection(), (TGridRect{2, 1, 2, 1}));
  QTest::keyClick(window.windowHandle(), '4');
  QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
  EXPECT_FALSE(sheet.EditorMode());
  EXPECT_EQ(sheet.Cells(2, 1), QStringLiteral("4.000"));
  EXPECT_EQ(sheet.Selection(), (TGridRect{3, 1, 3, 1}));
  EXPECT_TRUE(sheet.hasFocus());
}

TEST_F(GridUi, DecorationsAreDrawnThroughTheCellHook) {
  s.SetSelection(TGridRect{5, 100, 5, 100});
  std::vector<TGridDrawState> states;
  s.OnDrawCell = [&](QObject* sender, int c, int r, const TRect& rect, TGridDrawState st) {
    if (r != 2 || c > 2) return;
    states.push_back(st);
    TCanvas* cv = static_cast<TStringGrid*>(sender)->Canvas();
    cv->Brush().Color = clFuchsia;
    cv->FillRect(Rect(rect.Right - 7, rect.Top + 1, rect.Right - 2, rect.Bottom - 1));
  };
  QApplication::processEvents();
  states.clear();
  const QImage img = s.viewport()->grab().toImage();
  const QRect rc = s.CellRect(2, 2);
  EXPECT_EQ(Pixel(img, QPoint(rc.right() - 3, rc.center().y())), QColor(Qt::magenta));
  EXPECT_EQ(Pixel(img, Inside(2, 3)), ToQColor(s.Color()));
  EXPECT_EQ(states.size(), 3u);  // case header, then cells 1 and 2
  EXPECT_EQ(s.Canvas(), nullptr);  // only while painting
  // the editor can be had before any edit, without opening it
  EXPECT_NE(s.GetInplaceEditor(), nullptr);
  EXPECT_FALSE(s.EditorMode());
}

// ---- painting stays on screen ----

TEST(GridPaint, OnlyCellsOnScreenArePainted) {
  TZVDataSheet s;
  s.NewSheet(20, 100000);
  s.resize(640, 400);
  s.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&s));
  s.SetTopRow(60000);
  int cells = 0, corner = 0, maxRow = 0;
  s.OnDrawCell = [&](QObject*, int c, int r, const TRect&, TGridDrawState) {
    ++cells;
    corner += c == 0 && r == 0;
    maxRow = std::max(maxRow, r);
  };
  s.viewport()->repaint();
  EXPECT_EQ(corner, 1);
  EXPECT_LE(cells, (s.VisibleColCount() + 2) * (s.VisibleRowCount() + 2));
  EXPECT_LE(maxRow, 60000 + s.VisibleRowCount());
  // the last row can be shown but not scrolled past
  s.SetTopRow(200000);
  EXPECT_EQ(s.TopRow(), s.MaxTopRow());
  EXPECT_EQ(s.TopRow() + s.VisibleRowCount(), s.RowCount());
}

// A text of millions of characters in a cell or a name costs a repaint no more than what the
// cell can show, and shows its start, end or middle by its alignment.
TEST_F(GridUi, LongTextsAreLaidOutOnlyAsFarAsTheyShow) {
  const QString blanks(1500000, QLatin1Char(' '));
  for (int c = 1; c <= 3; ++c) s.SetColWidths(c, 110);
  s.SetCell(1, 1, QStringLiteral("S") + blanks + blanks);
  s.SetCell(1, 2, QStringLiteral("S") + blanks.left(200));
  s.SetColHAlignment(2, caRightJustify);
  s.SetCell(2, 1, blanks + blanks + QStringLiteral("E"));
  s.SetColHAlignment(3, caCenter);
  s.SetCell(3, 1, blanks + QStringLiteral("M") + blanks);
  s.SetColName(4, QStringLiteral("NAME") + blanks + blanks);
  s.SetColName(5, QStringLiteral("NAME") + blanks.left(200));
  s.SetSelection(TGridRect{6, 100, 6, 100});
  Grab();
  const qint64 before = TTextCache::CharsHandled();
  const QImage img = Grab();
  const qint64 handled = TTextCache::CharsHandled() - before;
  EXPECT_GT(handled, 0);
  EXPECT_LT(handled, blanks.size() / 10);
  EXPECT_EQ(img.copy(s.CellRect(1, 1)), img.copy(s.CellRect(1, 2)));
  EXPECT_EQ(img.copy(s.CellRect(4, 0)), img.copy(s.CellRect(5, 0)));
  // text pixels in the left, middle and right thirds of a cell
  auto inked = [&](int c, int third) {
    const QRect rc = s.CellRect(c, 1);
    const int w = rc.width() / 3;
    for (int y = rc.top() + 1; y < rc.bottom(); ++y)
      for (int x = rc.left() + third * w; x < rc.left() + (third + 1) * w; ++x)
        if (img.pixelColor(x, y) != ToQColor(s.Color())) return true;
    return false;
  };
  EXPECT_EQ((std::array<bool, 3>{inked(1, 0), inked(1, 1), inked(1, 2)}), (std::array<bool, 3>{true, false, false}));
  EXPECT_EQ((std::array<bool, 3>{inked(2, 0), inked(2, 1), inked(2, 2)}), (std::array<bool, 3>{false, false, true}));
  EXPECT_EQ((std::array<bool, 3>{inked(3, 0), inked(3, 1), inked(3, 2)}), (std::array<bool, 3>{false, true, false}));
}

// ---- column widths ----

TEST_F(GridUi, AutoSizeColumnsToTheirWidestText) {
  s.SetCell(2, 7, QStringLiteral("a much wider text"));
  s.SetColName(3, QStringLiteral("A long variable name"));
  s.SetColHeaderXOffset(4);
  QFont bold = TestFont();
  bold.setBold(true);
  bold.setKerning(false);  // cell texts are measured and drawn without kerning
  const QFontMetrics fm(bold);
  s.SetSelection(TGridRect{2, 4, 3, 4});  // cells: nothing happens
  s.AutoSizeSelectedCols();
  EXPECT_EQ(s.ColWidths(2), s.DefaultColWidth());
  s.SetSelection(TGridRect{2, 0, 3, s.RowCount() - 1});
  s.AutoSizeSelectedCols();
  EXPECT_EQ(s.ColWidths(2), fm.horizontalAdvance(QStringLiteral("a much wider text")) + 20);
  EXPECT_EQ(s.ColWidths(3), fm.horizontalAdvance(QStringLiteral("A long variable name")) + 4 + 20);
}

// ---- creation values ----

TEST(GridCreation, GridAndDataWindowSheetValues) {
  TZVDataSheet g;
  EXPECT_EQ(g.ColCount(), 5);
  EXPECT_EQ(g.RowCount(), 5);
  EXPECT_EQ(g.DefaultColWidth(), 64);
  EXPECT_EQ(g.DefaultRowHeight(), 24);
  EXPECT_EQ(g.Options(), goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect |
                             goDrawFocusSelected | goColSizing | goTabs | goThumbTracking);
  EXPECT_FALSE(g.DefaultDrawing());
  g.SetDefaultDrawing(true);  // not the caller's to change
  EXPECT_FALSE(g.DefaultDrawing());
  g.SetOptions(g.Options() | goEditing | goRowSelect | goRowMoving);  // kept by the grid itself
  EXPECT_FALSE(g.Options() & (goEditing | goRowSelect | goRowMoving));
  EXPECT_EQ(g.TagBkgMode(), tbmNone);
  EXPECT_EQ(g.TaggedHeaderFontColor(), clHighlightText);
  EXPECT_EQ(g.ScrollFreq(), 120);
  EXPECT_EQ(g.EditOptions(), eoCtlColRowDrag);
  EXPECT_FALSE(g.Read_Only());

  // the counts stay above the locked panes
  g.SetFixedCols(3);
  g.SetColCount(2);
  EXPECT_EQ(g.ColCount(), 4);
  EXPECT_EQ(g.FixedCols(), 3);

  TZVDataSheet d;
  SetupDataWindowSheet(&d);
  EXPECT_EQ(d.ColCount(), 11);
  EXPECT_EQ(d.RowCount(), 21);
  EXPECT_EQ(d.DefaultColWidth(), 70);
  EXPECT_FALSE(d.Options() & goDrawFocusSelected);
  EXPECT_EQ(d.Color(), clWhite);
  EXPECT_EQ(d.TagBkgMode(), tbmTaggedCols);
  EXPECT_EQ(d.TaggedHeaderFontColor(), 16711765);
  EXPECT_EQ(d.RowHeaderXOffset(), 2);
  EXPECT_EQ(d.EditOptions(), eoUntagHidden | eoCtlColRowDrag);
  EXPECT_EQ(d.DefColNamePrefix(), QStringLiteral("Var"));
}

}  // namespace
