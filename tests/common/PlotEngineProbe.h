#pragma once
// Reaches the plot engine's private state, for tests that set up a state no command leads to (a
// stale projection, a hit list of an older paint) or that must not trigger what a setter marks.
#include "graphs/VXPlotEngine.h"

struct TPlotEngineProbe {
  static void KeepProjection(TPlotEngine& Engine) { Engine.FReproject = false; }
  static TPlotSettings& Settings(TPlotEngine& Engine) { return Engine.FSettings; }
#define DEZAVU_PROBE(Field) \
  static auto& Field(TPlotEngine& Engine) { return Engine.Field; }
  DEZAVU_PROBE(FApexNames)
  DEZAVU_PROBE(FApexCols)
  DEZAVU_PROBE(FStyleCols)
  DEZAVU_PROBE(FLabelCol)
  DEZAVU_PROBE(FApexValues)
  DEZAVU_PROBE(FCaseTagged)
  DEZAVU_PROBE(FTriPoints)
  DEZAVU_PROBE(FTetCoords)
  DEZAVU_PROBE(FTetPoints)
  DEZAVU_PROBE(FDepthOrder)
  DEZAVU_PROBE(FSymbolShapes)
  DEZAVU_PROBE(FSymbolColors)
  DEZAVU_PROBE(FSymbolSizes)
  DEZAVU_PROBE(FHitList)
  DEZAVU_PROBE(FTieSets)
  DEZAVU_PROBE(FLineSets)
  DEZAVU_PROBE(FPlotState)
  DEZAVU_PROBE(FPlotPage)
  DEZAVU_PROBE(FRowCount)
  DEZAVU_PROBE(FHasLabelVar)
  DEZAVU_PROBE(FHasTieVar)
  DEZAVU_PROBE(FHasLineVar)
  DEZAVU_PROBE(FApexPoints)
  DEZAVU_PROBE(FTriVertex)
  DEZAVU_PROBE(FBaseSize)
  DEZAVU_PROBE(FSeparationBase)
  DEZAVU_PROBE(FPageWidth)
  DEZAVU_PROBE(FPageHeight)
  DEZAVU_PROBE(FPageCentre)
  DEZAVU_PROBE(FPageScale)
  DEZAVU_PROBE(FPagePxPerTenthMM)
  DEZAVU_PROBE(FStereoHalfSep)
  DEZAVU_PROBE(FDrawingRightView)
  DEZAVU_PROBE(FCasesPlotted)
  DEZAVU_PROBE(FHitCount)
  DEZAVU_PROBE(FViewDiagram)
  DEZAVU_PROBE(FViewPoints)
  DEZAVU_PROBE(FViewLabels)
  DEZAVU_PROBE(FViewTieLines)
  DEZAVU_PROBE(FViewRegions)
  DEZAVU_PROBE(FTicksAB)
  DEZAVU_PROBE(FTicksBC)
  DEZAVU_PROBE(FTicksCA)
  DEZAVU_PROBE(FPointSelected)
  DEZAVU_PROBE(FSelPoint)
  DEZAVU_PROBE(FSelPoint2)
  DEZAVU_PROBE(FSelPointDrawn)
  DEZAVU_PROBE(FSelSymbolHalf)
#undef DEZAVU_PROBE
};
