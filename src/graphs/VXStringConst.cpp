/*
 * Defines the plot type names, one per plot page, for several graphs units.
 */
#include "graphs/VXStringConst.h"

const QString PlotTypeNames[3] = {QStringLiteral("Barycentric tetrahedral"),
                                  QStringLiteral("Barycentric stereo tetrahedral"),
                                  QStringLiteral("Barycentric triangular")};
