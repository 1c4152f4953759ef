#pragma once
// Reaches the data window's private state: sets what no command leads to (a document name without
// its file, a link without a graphs window, a first sheet smaller than Preferences allows) and
// reads what no caller needs. Preferences go through the settings file (MainPrefs.h).
#include "datawindow/VXMain.h"

struct TMainProbe {
#define DEZAVU_PROBE_SET(Field) \
  static auto& Field(TVX_Main& Window) { return Window.Field; }
#define DEZAVU_PROBE_READ(Field) \
  static const auto& Field(const TVX_Main& Window) { return Window.Field; }
  DEZAVU_PROBE_SET(FFileName)
  DEZAVU_PROBE_SET(FDescription)
  DEZAVU_PROBE_SET(FGraphsLinked)
  DEZAVU_PROBE_READ(FFirstNew)
  DEZAVU_PROBE_READ(FToolBarTop)
  DEZAVU_PROBE_READ(FToolBarLeft)
  DEZAVU_PROBE_READ(FScriptDir)
#undef DEZAVU_PROBE_SET
#undef DEZAVU_PROBE_READ
  static void SetDefaultSheetSize(TVX_Main& Window, int Cols, int Rows) {
    Window.FDefaultColCount = Cols;
    Window.FDefaultRowCount = Rows;
  }
};
