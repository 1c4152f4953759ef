// The sheet codec's own contracts: the bytes it reads stay alive while it reads them, a load's new
// sheet is prepared before it becomes the sheet (and only when it does), and only SaveToStrings
// marks the sheet saved.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "components/DataFile.h"
#include "components/PlainSheet.h"
#include "components/SheetCodec.h"
#include "fuzz/SheetSupport.h"

TEST(SheetCodec, BytesKeepTheirSourceAliveWhileTheyLive) {
  auto source = std::make_shared<TMemoryBytes>(QByteArray("A\tB\r\n1\tx\r\n"));
  const std::weak_ptr<TMemoryBytes> watch = source;
  auto text = std::make_unique<TSheetBytes>(std::move(source), 3);
  EXPECT_FALSE(watch.expired());
  TPlainSheet s;
  ASSERT_EQ(s.LoadFromBytes(*text, true), 0);
  EXPECT_EQ(s.Cells(2, 1), "x");
  text.reset();
  EXPECT_TRUE(watch.expired());
}

// Prepare works on the new sheet once it is filled: the sheet's new-sheet event finds its work
// done. A text refused or failing makes no new sheet and prepares nothing.
TEST(SheetCodec, NewSheetIsPreparedBeforeItsEventAndOnlyWhenTaken) {
  const struct {
    QStringList Lines;
    bool Header;
    TPasteResult Result;
    bool Taken;
  } cases[] = {
      {{"A\tB", "1234.5\t2"}, true, 0, true},
      {{"A,B", "1234.5,2"}, true, 0, true},
      {{}, true, prNoData, false},
      {{"1\t2"}, false, prTooFewLines, false},
  };
  for (const auto& c : cases) {
    TPlainSheet s;
    s.SetCell(1, 1, QStringLiteral("before"));
    const QStringList before = fuzz::Snapshot(s);
    int prepared = 0;
    TFloatFormat seen = ffFixed;
    s.OnSheetSizeChanged = [&](int, int, TSizeChangeType Type) {
      if (Type == sctNewSheet) seen = s.GetColNumberFormat(1).Format;
    };
    const TPasteResult r = LoadFromStrings(s, c.Lines, c.Header, [&](TSheetModel& Fresh) {
      ++prepared;
      EXPECT_EQ(Fresh.GetValueText(2, 1), "2");  // filled already
      Fresh.SetColNumberFormat(1, TNumFormat{ffExponent, 4, 3});
    });
    EXPECT_EQ(r, c.Result);
    EXPECT_EQ(prepared, c.Taken ? 1 : 0);
    if (c.Taken) {
      EXPECT_EQ(seen, ffExponent);
      EXPECT_EQ(s.Cells(1, 1), "1.235E+3");
    } else {
      EXPECT_EQ(fuzz::Snapshot(s), before);
    }
  }
}

// A file's cell formats reach the new sheet before its event; its widths only after the cells.
TEST(SheetCodec, FileFormatsReachTheNewSheetsEvent) {
  TPlainSheet s;
  TFloatFormat seen = ffFixed;
  s.OnSheetSizeChanged = [&](int, int, TSizeChangeType Type) {
    if (Type == sctNewSheet) seen = s.GetColNumberFormat(1).Format;
  };
  const auto bytes = std::make_shared<TMemoryBytes>(QByteArray("\xBB\tA\r\n;@F\t1\r\n;@w\t77\r\n\t5\r\n"));
  ASSERT_EQ(ReadDataBytes(s, bytes, true).Status, dlLoaded);
  EXPECT_EQ(seen, ffExponent);
  EXPECT_EQ(s.ColWidths(1), 77);
}

TEST(SheetCodec, OnlySaveToStringsMarksTheSheetSaved) {
  TPlainSheet s;
  ASSERT_EQ(s.LoadFromStrings({"A", "1", "2"}, true), 0);
  s.SetSaved(false);
  QStringList pieces;
  ASSERT_TRUE(SaveToPieces(s, [&](QStringList& Lines) {
    pieces << Lines;
    return true;
  }));
  EXPECT_EQ(pieces, (QStringList{"A", "1", "2"}));
  EXPECT_FALSE(s.IsSaved());
  QStringList lines;
  SaveToStrings(s, lines);
  EXPECT_EQ(lines, pieces);
  EXPECT_TRUE(s.IsSaved());
}
