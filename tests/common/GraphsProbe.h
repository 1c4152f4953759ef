#pragma once
// Reaches the graphs window's private state: sets a page or zoom no command leads to on a test
// machine (a printer page, a screen's resolution, a zoom of a given figure) and reads the zoom and
// mouse state no caller needs.
#include "graphs/VXGraphs.h"

struct TGraphsProbe {
#define DEZAVU_PROBE_SET(Field) \
  static auto& Field(TVX_Graphs& Window) { return Window.Field; }
#define DEZAVU_PROBE_READ(Field) \
  static const auto& Field(const TVX_Graphs& Window) { return Window.Field; }
  DEZAVU_PROBE_SET(FPrinterPageWidth)
  DEZAVU_PROBE_SET(FPrinterPageHeight)
  DEZAVU_PROBE_SET(FPrinterPxPerTenthMM)
  DEZAVU_PROBE_SET(FPageAspect)
  DEZAVU_PROBE_SET(FScreenPPI)
  DEZAVU_PROBE_SET(FZoom)
  DEZAVU_PROBE_READ(FPrinterDPI)
  DEZAVU_PROBE_READ(FPagePPI)
  DEZAVU_PROBE_READ(FZoomStyle)
  DEZAVU_PROBE_READ(FZoomHistory)
  DEZAVU_PROBE_READ(FSelectionZoomMode)
  DEZAVU_PROBE_READ(FVScrollWidth)
  DEZAVU_PROBE_READ(FMouseDragged)
  DEZAVU_PROBE_READ(FPanning)
#undef DEZAVU_PROBE_SET
#undef DEZAVU_PROBE_READ
};
