#pragma once
// Reads the TextPad's tab-stop state, which no caller needs, and sets a character width no font of
// a test machine gives.
#include "datawindow/VXTxt.h"

struct TTxtProbe {
  static int MaxColWidth(const TVX_Txt& Window) { return Window.FMaxColWidth; }
  static int MaxTabCount(const TVX_Txt& Window) { return Window.FMaxTabCount; }
  static int CharWidth(const TVX_Txt& Window) { return Window.FCharWidth; }
  static void SetCharWidth(TVX_Txt& Window, int Value) { Window.FCharWidth = Value; }
};
