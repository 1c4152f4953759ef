#pragma once
// The placements of the program's five windows. A window creates its placement at the end of its
// constructor, once its designed size is set, calls Loaded() (which restores the stored place)
// and then reads its own settings from SaveName(), section GetSaveKey(). The placement stores the
// window's place when the window is destroyed.
//
//   window               component name           SaveKey          default place   default size
//   data window          ZVFormPlacementMain      "VX_Main"        bottom right    75 % x 50 %
//   graphs window        ZVFormPlacementGraphs    "VX_Graphs"      top left        50 % x 50 %
//   TextPad              ZVFormPlacementTxtPad    "VX_Txt"         top left        60 % x 80 %
//   script editor        ZVFormPlacementIDE       "VX_Script_IDE"  top right       40 % x 50 %
//   Matrix Analysis Wiz. ZVFormPlacementMWiz      "VX_MWiz"        centred         designed size,
//                                                                                  SaveSize off,
//                                                                                  ScreenBound on
// All: Magnet on, MagnetDistance 15, SaveName the program's settings file (SettingsFileName()).
// A window whose layout needs more than its default size gets that much, on the work area.
#include "components/ZVFormPlacement.h"

enum TProgramPlacement { ppMain, ppGraphs, ppTxtPad, ppIDE, ppMWiz };

// Creates and sets up the placement of Form (not yet restored: call Loaded()).
TZVFormPlacement* CreateProgramPlacement(QWidget* Form, TProgramPlacement Which);
