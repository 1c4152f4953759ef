#pragma once
// Which of the TextPad's commands are enabled, from the state of its text and the clipboard; the
// same rule for the menu items, the tool buttons and the pop-up items, but for Paste.

struct TTextPadState {
  bool ReadOnly = false;
  bool HasText = false;
  bool HasSelection = false;  // at least one character selected
  bool CanUndo = false;
  bool ClipboardHasText = false;
  bool ClipboardHasBitmap = false;
};

// Where the commands are shown: the tool button's Paste also takes a bitmap.
enum TTextPadPlace { tpMenu, tpToolButton, tpPopup };

struct TTextPadCommands {
  bool New = false, Open = false;
  bool Save = false, SaveAs = false, Print = false, SelectAll = false;
  bool Undo = false, Copy = false, Cut = false, Paste = false, Delete = false;
};

TTextPadCommands TextPadCommands(const TTextPadState& State, TTextPadPlace Place);
