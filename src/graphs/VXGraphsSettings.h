#pragma once
// The Graph Settings window's dock state in the [VX_Sett] section of the settings file.
#include <QString>

struct TSettDockState {
  bool Dock = true;  // docked in the graphs window's dock panel
  bool Vis = true;   // visible (docked), or shown with the graphs window (floating)
  int Top = 0;       // the floating window's position
  int Left = 0;
};

// Reads [VX_Sett]; DefaultTop and DefaultLeft stand for missing positions (the window centred on
// the screen).
TSettDockState ReadSettDockState(const QString& IniFileName, int DefaultTop, int DefaultLeft);
void WriteSettDockState(const QString& IniFileName, const TSettDockState& State);
