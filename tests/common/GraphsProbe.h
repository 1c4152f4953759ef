#pragma once
// Reaches the graphs window's private state, for tests that set up a page, zoom or mouse state no
// command leads to on a test machine (a printer page, a screen's resolution) or read one no caller
// needs.
#include "graphs/VXGraphs.h"

struct TGraphsProbe {
#define DEZAVU_PROBE(Field) \
  static auto& Field(TVX_Graphs& Window) { return Window.Field; }
  DEZAVU_PROBE(FPrinterPageWidth)
  DEZAVU_PROBE(FPrinterPageHeight)
  DEZAVU_PROBE(FPrinterDPI)
  DEZAVU_PROBE(FPrinterPxPerTenthMM)
  DEZAVU_PROBE(FPageAspect)
  DEZAVU_PROBE(FPagePPI)
  DEZAVU_PROBE(FScreenPPI)
  DEZAVU_PROBE(FZoomStyle)
  DEZAVU_PROBE(FZoom)
  DEZAVU_PROBE(FZoomHistory)
  DEZAVU_PROBE(FSelectionZoomMode)
  DEZAVU_PROBE(FVScrollWidth)
  DEZAVU_PROBE(FMouseDragged)
  DEZAVU_PROBE(FPanning)
  DEZAVU_PROBE(FSettingsCreated)
  DEZAVU_PROBE(FSettingsWasVisible)
#undef DEZAVU_PROBE
};
