// The sheet widget with the system clipboard: copy, cut and paste, and a load while the sheet is
// shown.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>
#include <array>

#include "common/TestEnv.h"
#include "components/PlainSheet.h"
#include "components/ZVDataSheet.h"
#include "platform/DateTimeUtil.h"
#include "platform/Locale.h"
#include "platform/TextCodec.h"

namespace {

using testenv::L;

const QString M{QChar(TagMarker)};
using A3 = std::array<int, 3>;

QString ClipboardText() { return QGuiApplication::clipboard()->text(); }

class SheetClipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    s.SetDefColNamePrefix(QStringLiteral("Var"));
    s.NewSheet(3, 4);
    s.OnSheetSizeChanged = [this](QObject*, int c, int r, TSizeChangeType t) { size.push_back({c, r, int(t)}); };
    s.OnColRowTagsChanged = [this](QObject*, int c, int r, bool b) { tags.push_back({c, r, int(b)}); };
  }
  void FillMixed() { FillMixedSheet(s); }
  TScopedFormatSettings fs{FixedFormatSettings()};
  TZVDataSheet s;
  std::vector<A3> size, tags;
};

// Mended: loading lets the emptied sheet repaint but runs no other pending event (user input).
TEST_F(SheetClipboard, LoadingRunsNoPendingEvents) {
  s.show();
  bool ran = false;
  QTimer::singleShot(0, &s, [&] { ran = true; });
  s.LoadFromStrings(L({"a\tb", "1\t2"}), true);
  EXPECT_FALSE(ran);
  QCoreApplication::processEvents();
  EXPECT_TRUE(ran);
}

TEST_F(SheetClipboard, ClipboardTextForCellsRowsAndColumns) {
  FillMixed();
  s.SetSelection(TGridRect{1, 1, 2, 2});
  s.CopyToClipboard();
  EXPECT_EQ(ClipboardText(), QStringLiteral("A 1\t52.1\r\n\t1E-5\r\n"));
  EXPECT_EQ(s.ClipKind(), cbNone);
  // whole rows: no tag marks, no names; the hidden row and column are left out
  s.SetSelection(TGridRect{0, 1, 3, 4});
  s.CopyToClipboard();
  EXPECT_EQ(ClipboardText(), QStringLiteral("A 1\t52.1\r\n\t1E-5\r\nB\t123456789.123457\r\n"));
  EXPECT_EQ(s.ClipKind(), cbRows);
  // whole columns: the names line first, system-set names marked
  s.SetSelection(TGridRect{1, 0, 3, 4});
  s.SetEditOptions(eoCopyHidden);
  s.CopyToClipboard();
  EXPECT_EQ(ClipboardText(), QStringLiteral("Sample name\t»SiO2\tDate\r\nA 1\t52.1\t3/4/2001 2:30:00 PM\r\n"
                                            "\t1E-5\t12:15:00 PM\r\nsay \"hi\"\t-0.0001\tx,y\r\n"
                                            "B\t123456789.123457\t\r\n"));
  EXPECT_EQ(s.ClipKind(), cbColumns);
}

TEST_F(SheetClipboard, PasteFromClipboardIntoNamesRaisesTheTagEvent) {
  QGuiApplication::clipboard()->setMimeData(new QMimeData);
  TGridRect r;
  EXPECT_EQ(s.PasteFromClipboard(r), prNoData);
  // copy two whole columns, then paste them over two others
  s.SetColName(1, QStringLiteral("CaO"));
  s.TagCol(1);
  s.SetCell(1, 1, QStringLiteral("3"));
  s.SetSelection(TGridRect{1, 0, 2, s.RowCount() - 1});
  s.CopyToClipboard();
  s.SetSelection(TGridRect{2, 0, 3, s.RowCount() - 1});
  tags.clear();
  EXPECT_EQ(s.PasteFromClipboard(r), 0);
  EXPECT_EQ(r, (TGridRect{2, 0, 3, 4}));
  EXPECT_EQ(s.GetColName(2), QStringLiteral("CaO"));
  EXPECT_EQ(s.GetColName(3), QStringLiteral("Var 2"));
  EXPECT_TRUE(s.IsColTagged(2));
  EXPECT_EQ(tags, (std::vector<A3>{{1, 0, 0}}));
  EXPECT_EQ(s.GetUndoKind(), ukPaste);
  tags.clear();
  s.Undo();  // brings the names and flags back, and says so
  EXPECT_EQ(s.GetColName(2), QStringLiteral("Var 2"));
  EXPECT_EQ(s.TaggedColCount(), 1);
  EXPECT_EQ(tags, (std::vector<A3>{{2, 0, 0}}));
  // a paste into whole rows never writes the tag column
  QGuiApplication::clipboard()->setText(QStringLiteral("7\r\n"));
  s.SetSelection(TGridRect{0, 2, s.ColCount() - 1, 2});
  EXPECT_EQ(s.PasteFromClipboard(r), 0);
  EXPECT_EQ(r, (TGridRect{1, 2, 3, 2}));
  EXPECT_EQ(s.Cells(0, 2), QString());
  EXPECT_EQ(s.Cells(3, 2), QStringLiteral("7.000"));
  // text the code page cannot hold arrives as it would be saved
  QGuiApplication::clipboard()->setText(QString::fromUtf8("\u03b1-Quartz \u00e9"));
  s.SetSelection(TGridRect{1, 1, 1, 1});
  s.PasteFromClipboard(r);
  EXPECT_EQ(s.Cells(1, 1), QString::fromUtf8("?-Quartz \u00e9"));
}

// Every way in keeps what a saved file would keep: a character outside Windows-1252 is "?" at
// once, so the sheet never shows a text its file loses.

TEST_F(SheetClipboard, CutAndClear) {
  FillMixed();
  s.SetEditOptions(eoCopyHidden);
  s.SetSelection(TGridRect{1, 1, 2, 1});
  s.SetSaved(true);
  s.CutToClipboard();
  EXPECT_EQ(ClipboardText(), QStringLiteral("A 1\t52.1\r\n"));
  EXPECT_EQ(s.Cells(1, 1), QString());
  EXPECT_EQ(s.GetUndoKind(), ukClear);
  EXPECT_FALSE(s.Saved());
  s.Undo();
  EXPECT_EQ(s.Cells(2, 1), QStringLiteral("52.100"));
  // whole rows go to the undo, and the clip buffer survives the deletion
  s.SetSelection(TGridRect{0, 1, 3, 2});
  size.clear();
  s.CutToClipboard();
  EXPECT_EQ(s.RowCount(), 3);
  EXPECT_EQ(s.ClipKind(), cbRows);
  EXPECT_EQ(size, (std::vector<A3>{{4, 5, sctRowsDeleted}}));
  s.PasteInsertRows(2);
  EXPECT_EQ(s.Cells(1, 2), QStringLiteral("A 1"));
  EXPECT_TRUE(s.IsRowTagged(3));
  // whole columns
  s.SetSelection(TGridRect{2, 0, 2, s.RowCount() - 1});
  s.CutToClipboard();
  EXPECT_EQ(s.ColCount(), 3);
  EXPECT_EQ(s.ClipKind(), cbColumns);
  // ClearSelection never touches names or tag marks, and clears hidden cells too
  s.SetSelection(TGridRect{0, 1, s.ColCount() - 1, s.RowCount() - 1});
  s.SetSaved(true);
  s.ClearSelection();
  EXPECT_FALSE(s.Saved());
  for (int r = 1; r < s.RowCount(); ++r)
    for (int c = 1; c < s.ColCount(); ++c) EXPECT_EQ(s.Cells(c, r), QString());
  EXPECT_TRUE(s.IsRowTagged(3));
  EXPECT_EQ(s.GetColName(1), QStringLiteral("Sample name"));
  s.SetSaved(true);
  s.ClearSelection();  // nothing left to change
  EXPECT_TRUE(s.Saved());
}

// Mended: without eoCopyHidden hidden lines are not copied, so a cut leaves them in place.

TEST_F(SheetClipboard, CutSparesHiddenLinesThatWereNotCopied) {
  FillMixed();  // row 3 and column 3 hidden
  s.SetSelection(TGridRect{1, 1, 3, 4});
  s.CutToClipboard();
  EXPECT_EQ(s.Cells(1, 3), QStringLiteral("say \"hi\""));
  EXPECT_EQ(s.Cells(3, 1), QStringLiteral("3/4/2001 2:30:00 PM"));
  EXPECT_EQ(s.Cells(1, 4), QString());
  s.Undo();
  EXPECT_EQ(s.Cells(1, 4), QStringLiteral("B"));
  // whole rows: the visible ones are deleted in one step, the hidden one stays
  s.SetSelection(TGridRect{0, 2, 3, 4});
  s.CutToClipboard();
  EXPECT_EQ(ClipboardText(), QStringLiteral("\t1E-5\r\nB\t123456789.123457\r\n"));
  ASSERT_EQ(s.RowCount(), 3);
  EXPECT_EQ(s.Cells(1, 2), QStringLiteral("say \"hi\""));
  EXPECT_TRUE(s.IsRowHidden(2));
  s.PasteInsertRows(1);  // the clip buffer holds exactly what was cut
  EXPECT_EQ(s.RowCount(), 5);
  EXPECT_EQ(s.Cells(1, 2), QStringLiteral("B"));
  s.Undo();  // the paste-insert discarded the undo
  EXPECT_EQ(s.RowCount(), 5);
  // whole columns
  s.SetSelection(TGridRect{2, 0, 3, s.RowCount() - 1});
  s.CutToClipboard();
  ASSERT_EQ(s.ColCount(), 3);
  EXPECT_EQ(s.GetColName(2), QStringLiteral("Date"));
  s.Undo();
  EXPECT_EQ(s.GetColName(2), QStringLiteral("SiO2"));
  EXPECT_TRUE(s.IsColTagged(2));
}

}  // namespace
