#pragma once
// Reaches the data window's private state, for tests that set up a state no command leads to (a
// preference without the settings file, a link without a graphs window) or read one no caller needs.
#include "datawindow/VXMain.h"

struct TMainProbe {
#define DEZAVU_PROBE(Field) \
  static auto& Field(TVX_Main& Window) { return Window.Field; }
  DEZAVU_PROBE(FFileName)
  DEZAVU_PROBE(FDescription)
  DEZAVU_PROBE(FFirstNew)
  DEZAVU_PROBE(FBackupFiles)
  DEZAVU_PROBE(FParseWarnings)
  DEZAVU_PROBE(FAutoConnect)
  DEZAVU_PROBE(FDefaultColCount)
  DEZAVU_PROBE(FDefaultRowCount)
  DEZAVU_PROBE(FSetupNewUtilVars)
  DEZAVU_PROBE(FMWGDisconnect)
  DEZAVU_PROBE(FToolBarTop)
  DEZAVU_PROBE(FToolBarLeft)
  DEZAVU_PROBE(FGraphsLinked)
  DEZAVU_PROBE(FScriptEditorOpen)
  DEZAVU_PROBE(FScriptDir)
#undef DEZAVU_PROBE
};
