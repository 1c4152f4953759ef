// The TextPad's command rules, without its window.
#include <gtest/gtest.h>

#include "datawindow/TextPadCommands.h"

namespace {
// The arguments follow the aggregate's field order, so each boolean list reads: read-only, has
// text, selection, undo available, clipboard text, clipboard bitmap.
TTextPadState State(bool ReadOnly, bool HasText, bool Selection, bool Undo, bool ClipText, bool ClipBitmap) {
  return TTextPadState{ReadOnly, HasText, Selection, Undo, ClipText, ClipBitmap};
}
}  // namespace

TEST(TextPadCommandsTest, EditableTextWithSelection) {
  const TTextPadCommands c = TextPadCommands(State(false, true, true, true, true, false), tpMenu);
  EXPECT_TRUE(c.New && c.Open && c.Save && c.SaveAs && c.Print && c.SelectAll);
  EXPECT_TRUE(c.Undo && c.Copy && c.Cut && c.Paste && c.Delete);
}

// Save, Print, SelectAll and Copy remain because they leave the text unchanged. Every editing
// command is off even though undo and clipboard data exist.
TEST(TextPadCommandsTest, ReadOnlyKeepsOnlyWhatLeavesTheTextAlone) {
  const TTextPadCommands c = TextPadCommands(State(true, true, true, true, true, true), tpMenu);
  EXPECT_FALSE(c.New || c.Open || c.Undo || c.Cut || c.Paste || c.Delete);
  EXPECT_TRUE(c.Save && c.Print && c.SelectAll && c.Copy);
}

// With no text, no selection and an empty clipboard, only New and Open remain.
TEST(TextPadCommandsTest, EmptyTextWithoutSelection) {
  const TTextPadCommands c = TextPadCommands(State(false, false, false, false, false, false), tpPopup);
  EXPECT_TRUE(c.New && c.Open);
  EXPECT_FALSE(c.Save || c.SaveAs || c.Print || c.SelectAll || c.Undo || c.Copy || c.Cut || c.Delete || c.Paste);
}

// Only the tool button pastes a bitmap.
TEST(TextPadCommandsTest, PasteByPlaceAndClipboard) {
  // The cases show that text pastes from the menu, a bitmap only from the tool button, read-only
  // blocks even the tool button, and an empty clipboard allows no paste anywhere.
  const struct {
    bool ReadOnly, Text, Bitmap;
    TTextPadPlace Place;
    bool Paste;
  } cases[] = {
      {false, true, false, tpMenu, true},      {false, false, true, tpMenu, false},
      {false, false, true, tpPopup, false},    {false, false, true, tpToolButton, true},
      {true, true, true, tpToolButton, false}, {false, false, false, tpToolButton, false},
  };
  for (const auto& k : cases)
    EXPECT_EQ(TextPadCommands(State(k.ReadOnly, true, false, false, k.Text, k.Bitmap), k.Place).Paste, k.Paste)
        << k.ReadOnly << k.Text << k.Bitmap << k.Place;
}
