/*
 * Turns the pad and clipboard state into enabled flags: read-only turns off New, Open, Undo, Cut,
 * Delete and Paste, and only a tool button's Paste takes a bitmap.
 */
#include "datawindow/TextPadCommands.h"

TTextPadCommands TextPadCommands(const TTextPadState& S, TTextPadPlace Place) {
  TTextPadCommands c;
  const bool writable = !S.ReadOnly;
  c.New = c.Open = writable;
  c.Save = c.SaveAs = c.Print = c.SelectAll = S.HasText;
  c.Undo = S.CanUndo && writable;
  c.Copy = S.HasSelection;
  c.Cut = c.Delete = c.Copy && writable;
  const bool pasteable = S.ClipboardHasText || (Place == tpToolButton && S.ClipboardHasBitmap);
  c.Paste = pasteable && writable;
  return c;
}
