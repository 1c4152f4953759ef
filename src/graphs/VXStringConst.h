#pragma once
// Texts of the graphs window that several of its units show.
#include <QString>

// Indexed by the plot page: 0 tetrahedral, 1 stereo tetrahedral, 2 triangular.
extern const QString PlotTypeNames[3];
