#pragma once
// Sets the plot engine's private state that no command leads to without a sheet or a paint: plot
// data made by hand, a stale projection, a hit list or selection of an older paint, the right view
// of a stereo paint under way. Everything else goes through the engine's setters, as the windows do.
#include <functional>

#include "graphs/VXPlotEngine.h"

struct TPlotEngineProbe {
  static void KeepProjection(TPlotEngine& Engine) { Engine.FReproject = false; }
#define DEZAVU_PROBE(Field) \
  static auto& Field(TPlotEngine& Engine) { return Engine.Field; }
  DEZAVU_PROBE(FApexValues)
  DEZAVU_PROBE(FCaseTagged)
  DEZAVU_PROBE(FTriPoints)
  DEZAVU_PROBE(FTetPoints)
  DEZAVU_PROBE(FDepthOrder)
  DEZAVU_PROBE(FHitList)
  DEZAVU_PROBE(FPlotState)
  DEZAVU_PROBE(FRowCount)
  DEZAVU_PROBE(FHasLabelVar)
  DEZAVU_PROBE(FDrawingRightView)
  DEZAVU_PROBE(FCasesPlotted)
  DEZAVU_PROBE(FHitCount)
  DEZAVU_PROBE(FSelPoint)
#undef DEZAVU_PROBE
};

// Changes the plot settings as loading them or restoring the defaults does: the whole value through
// the engine's setter, which marks what the change needs.
inline void ChangePlotSettings(TPlotEngine& Engine, const std::function<void(TPlotSettings&)>& Change) {
  TPlotSettings settings = Engine.Settings();
  Change(settings);
  Engine.SetSettings(settings);
}
