#pragma once
// Reaches the wizard's private state, for tests that set up a state no command leads to (a busy
// run, a changed weight) or read the working values the pages are made from.
#include "matrix/VxMWiz.h"

struct TMWizProbe {
#define DEZAVU_PROBE(Field) \
  static auto& Field(TVX_MWiz& Wizard) { return Wizard.Field; }
  DEZAVU_PROBE(FCaseList)
  DEZAVU_PROBE(FCaseRows)
  DEZAVU_PROBE(FVarCount)
  DEZAVU_PROBE(FCaseCount)
  DEZAVU_PROBE(FLabelsLine)
  DEZAVU_PROBE(FInputMatrix)
  DEZAVU_PROBE(FModelMatrix)
  DEZAVU_PROBE(FToleranceMatrix)
  DEZAVU_PROBE(FSingularValues)
  DEZAVU_PROBE(FWeights)
  DEZAVU_PROBE(FSVOrder)
  DEZAVU_PROBE(FNumericZT)
  DEZAVU_PROBE(FGuessZT)
  DEZAVU_PROBE(FGapValue)
  DEZAVU_PROBE(FNumericRank)
  DEZAVU_PROBE(FGuessRank)
  DEZAVU_PROBE(FLastTestedRank)
  DEZAVU_PROBE(FInputChanged)
  DEZAVU_PROBE(FWeightsChanged)
  DEZAVU_PROBE(FModelIsInput)
  DEZAVU_PROBE(FBusy)
  DEZAVU_PROBE(FCancelRequested)
  DEZAVU_PROBE(FOutFFormat)
  DEZAVU_PROBE(FNormReac)
  DEZAVU_PROBE(FOutSVD)
  DEZAVU_PROBE(FOutTol)
  DEZAVU_PROBE(FFilterRDups)
  DEZAVU_PROBE(FRTolMajor)
  DEZAVU_PROBE(FRTolMinor)
  DEZAVU_PROBE(FRTolTrace)
  DEZAVU_PROBE(FRTolAbsent)
  DEZAVU_PROBE(FRefGap)
  DEZAVU_PROBE(FReactions)
#undef DEZAVU_PROBE
};
