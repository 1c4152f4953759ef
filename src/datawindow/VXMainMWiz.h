#pragma once
// Opening the Matrix Analysis Wizard from the data window: the wizard's links to the data window,
// the TextPad and the graphs window are made here, above the matrix layer.
#include "matrix/VxMWiz.h"

class TVX_Main;

// The links of a wizard working for Main.
TVX_MWiz::TLinks MWizLinks(TVX_Main* Main);

// Creates and shows the wizard when none is open; an open wizard is brought forward unless it
// stays on top already.
void OpenAnalysisWizard(TVX_Main* Main);
