/*
 * Builds a window's placement from one row of a fixed table, chosen by the TProgramPlacement
 * value; every placement also gets the same magnet settings and the program's settings file as its
 * save name.
 */
#include "components/ProgramPlacements.h"

#include <QWidget>

#include "platform/AppPaths.h"

namespace {
struct TPlacementEntry {
  const char* Name;
  const char* SaveKey;
  TDefaultAutoPlacement Place;
  // Width 0 leaves auto-sizing off, so the window keeps its designed size; Height is read only
  // when Width is above 0.
  int Width;   // percent of the work area, 0: the designed size
  int Height;
  bool SaveSize;
  bool ScreenBound;
};

// Rows follow the order of TProgramPlacement, which indexes this table directly, so a new
// enumerator needs its row at the same place.
const TPlacementEntry kPlacements[] = {
    {"ZVFormPlacementMain", "VX_Main", dpBottomRight, 75, 50, true, false},
    // Above the data window's default place, so that its menus stay in view.
    {"ZVFormPlacementGraphs", "VX_Graphs", dpTopLeft, 50, 50, true, false},
    {"ZVFormPlacementTxtPad", "VX_Txt", dpTopLeft, 60, 80, true, false},
    {"ZVFormPlacementIDE", "VX_Script_IDE", dpTopRight, 40, 50, true, false},
    {"ZVFormPlacementMWiz", "VX_MWiz", dpCentered, 0, 0, false, true},
};
}  // namespace

TZVFormPlacement* CreateProgramPlacement(QWidget* Form, TProgramPlacement Which) {
  const TPlacementEntry& s = kPlacements[Which];
  auto* p = new TZVFormPlacement(Form);
  p->setObjectName(QLatin1String(s.Name));
  p->SetMagnet(true);
  p->SetMagnetDistance(15);
  p->SetSaveName(SettingsFileName());
  p->SetSaveKey(QLatin1String(s.SaveKey));
  p->SetDefaultAutoPlacement(s.Place);
  if (s.Width > 0) {
    p->SetAutoSizingWidth(s.Width);
    p->SetAutoSizingHeight(s.Height);
    p->SetDefaultAutoSizing(true);
  }
  p->SetSaveSize(s.SaveSize);
  p->SetScreenBound(s.ScreenBound);
  return p;
}
