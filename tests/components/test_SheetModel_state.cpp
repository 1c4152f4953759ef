// The sheet's change stamp, which the command runner compares before and after a command: every
// change of the document moves it (hidden lines and the undo included), and what only looks at
// the sheet leaves it.
#include <gtest/gtest.h>

#include <functional>
#include <new>

#include "components/PlainSheet.h"
#include "platform/Commands.h"
#include "platform/Locale.h"
#include "platform/UiServices.h"

namespace {

class SheetState : public ::testing::Test {
 protected:
  void SetUp() override {
    s.NewSheet(4, 6);
    s.SetCell(1, 1, QStringLiteral("a"));
    s.HideRow(5);
    s.HideCol(4);
    s.SaveUndo(ukEdit, TGridRect{1, 1, 1, 1});
    s.SetCell(1, 1, QStringLiteral("b"));  // the undo brings back "a"
  }
  TScopedFormatSettings fs{FixedFormatSettings()};
  TPlainSheet s;
};

TEST_F(SheetState, EveryChangeMovesTheStampAndLookingDoesNot) {
  struct C {
    const char* name;
    std::function<void(TPlainSheet&)> act;
    bool changes;
  };
  const C cases[] =
      {
          {"hide a row", [](TPlainSheet& S) { S.HideRows(2, 3, true); }, true},
          {"show a hidden row", [](TPlainSheet& S) { S.HideRows(5, 5, false); }, true},
          {"hide a column", [](TPlainSheet& S) { S.HideCols(1, 1, true); }, true},
          {"show a hidden column", [](TPlainSheet& S) { S.HideCols(4, 4, false); }, true},
          // The item is the same object at the same place with the same kind and area; only what
          // Undo would bring back differs ("b" now, not "a").
          {"replace the undo by one of its kind",
           [](TPlainSheet& S) {
    S.SaveUndo(ukEdit, TGridRect{1, 1, 1, 1});
           },
           true},
          {"drop the undo", [](TPlainSheet& S) { S.SaveUndo(ukNone, TGridRect{}); }, true},
          {"undo", [](TPlainSheet& S) { S.Undo(); }, true},
          {"tag a case", [](TPlainSheet& S) { S.TagRows(2, 2, true); }, true},
          {"set a cell", [](TPlainSheet& S) { S.SetCell(2, 2, QStringLiteral("c")); }, true},
          {"format a column",
           [](TPlainSheet& S) {
    S.SetColNumberFormat(2, TNumFormat{ffExponent, 5, 2});
           },
           true},
          {"hide a hidden row", [](TPlainSheet& S) { S.HideRows(5, 5, true); }, false},
          {"show a shown row", [](TPlainSheet& S) { S.HideRows(1, 2, false); }, false},
          {"show a shown column", [](TPlainSheet& S) { S.HideCols(1, 2, false); }, false},
          {"select",
           [](TPlainSheet& S) {
    S.SetSelection(TGridRect{2, 2, 3, 3});
           },
           false},
      {"read", [](TPlainSheet& S) { (void)S.GetValueText(1, 1); }, false},
      };
  for (const C& c : cases) {
    SetUp();
    const qint64 before = s.DocumentState();
    c.act(s);
    EXPECT_EQ(s.DocumentState() != before, c.changes) << c.name;
  }
}

// A command that hid lines and then ran short of memory is told as stopped part way; one that ran
// short before it hid any is told as not completed.
TEST_F(SheetState, HidingShortOfMemoryIsToldAsTheStampSays) {
  struct C {
    const char* name;
    int from, to;  // the rows hidden before memory runs out
    const char* said;
  };
  const C cases[] = {
      {"rows hidden", 2, 3, "The command stopped part way; what it had done is kept."},
      {"only hidden rows", 5, 5, "The command was not completed."},
  };
  for (const C& c : cases) {
    SetUp();
    TScopedUiServices scoped;
    RunCommand(
        QStringLiteral("Hide"),
        [&] {
      s.HideRows(c.from, c.to, true);
      throw std::bad_alloc();
        },
        {}, [this] { return s.DocumentState(); });
    ASSERT_EQ(scoped.ui.requests.size(), 1u) << c.name;
    EXPECT_EQ(scoped.ui.requests[0].text, QStringLiteral("Not enough memory for \"Hide\".\n\r") + c.said) << c.name;
  }
}

}  // namespace
