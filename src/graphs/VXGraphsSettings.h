#pragma once
// The settings codecs of the graphs: the plot settings' keys of the [VX_Graphs] section, the keys
// of a plot-settings (.vxg) file, and the Graph Settings window's dock state in [VX_Sett].
#include <QString>
#include <cstdint>

#include "platform/Colors.h"

struct TPlotSettings;
class TIniFile;

// The [VX_Graphs] section named Section; the page colour and the zoom style are the window's, kept
// among the plot settings' keys.
void ReadGraphSettings(const TIniFile& Ini, const QString& Section, TPlotSettings& Settings, TColor& PageBkgColor,
                       uint8_t& ZoomStyle);
void WriteGraphSettings(TIniFile& Ini, const QString& Section, const TPlotSettings& Settings, TColor PageBkgColor,
                        uint8_t ZoomStyle);
// The keys of a plot-settings file.
void ReadPlotSettingsKeys(const TIniFile& Ini, TPlotSettings& Settings);
void WritePlotSettingsKeys(TIniFile& Ini, const TPlotSettings& Settings);

// The Graph Settings window's dock state in the [VX_Sett] section of the settings file.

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
