#pragma once
// Reaches the wizard's private state: sets what no command leads to (a changed weight marked
// unchanged, a case list emptied under the page, singular values and a threshold made by hand) and
// reads the working values the pages are made from.
#include <functional>

#include "matrix/VxMWiz.h"

struct TMWizProbe {
#define DEZAVU_PROBE_SET(Field) \
  static auto& Field(TVX_MWiz& Wizard) { return Wizard.Field; }
#define DEZAVU_PROBE_READ(Field) \
  static const auto& Field(const TVX_MWiz& Wizard) { return Wizard.Field; }
  DEZAVU_PROBE_SET(FCaseList)
  DEZAVU_PROBE_SET(FSingularValues)
  DEZAVU_PROBE_SET(FGuessZT)
  DEZAVU_PROBE_SET(FWeightsChanged)
  DEZAVU_PROBE_READ(FCaseRows)
  DEZAVU_PROBE_READ(FLabelsLine)
  DEZAVU_PROBE_READ(FInputMatrix)
  DEZAVU_PROBE_READ(FModelMatrix)
  DEZAVU_PROBE_READ(FToleranceMatrix)
  DEZAVU_PROBE_READ(FWeights)
  DEZAVU_PROBE_READ(FSVOrder)
  DEZAVU_PROBE_READ(FNumericZT)
  DEZAVU_PROBE_READ(FGapValue)
  DEZAVU_PROBE_READ(FNumericRank)
  DEZAVU_PROBE_READ(FGuessRank)
  DEZAVU_PROBE_READ(FLastTestedRank)
  DEZAVU_PROBE_READ(FInputChanged)
  DEZAVU_PROBE_READ(FModelIsInput)
  DEZAVU_PROBE_READ(FCancelRequested)
  DEZAVU_PROBE_READ(FOutFFormat)
  DEZAVU_PROBE_READ(FNormReac)
  DEZAVU_PROBE_READ(FOutSVD)
  DEZAVU_PROBE_READ(FOutTol)
  DEZAVU_PROBE_READ(FFilterRDups)
  DEZAVU_PROBE_READ(FRTolMajor)
  DEZAVU_PROBE_READ(FRTolMinor)
  DEZAVU_PROBE_READ(FRTolAbsent)
  DEZAVU_PROBE_READ(FRefGap)
  DEZAVU_PROBE_READ(FReactions)
#undef DEZAVU_PROBE_SET
#undef DEZAVU_PROBE_READ
};

// Changes the wizard's options as loading them does: the whole set through the wizard's setter.
inline void ChangeMWizOptions(TVX_MWiz& Wizard, const std::function<void(TMWizOptions&)>& Change) {
  TMWizOptions options = Wizard.Options();
  Change(options);
  Wizard.SetOptions(options);
}
