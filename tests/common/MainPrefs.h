#pragma once
// Gives the data window preferences as a run of the program gets them: written into its settings
// file, which the window then reads.
#include <QString>
#include <initializer_list>
#include <utility>

#include "datawindow/VXMain.h"
#include "platform/AppPaths.h"
#include "platform/IniFile.h"

// Keys and values of the [Prefs] section ("DefaultColCount", "3"); the others keep what the file
// holds, or their defaults.
inline void SetPreferences(TVX_Main& Main, std::initializer_list<std::pair<const char*, QString>> Keys) {
  {
    TIniFile ini(SettingsFileName());
    for (const auto& [key, value] : Keys) ini.WriteString(QStringLiteral("Prefs"), QLatin1String(key), value);
  }
  Main.LoadPreferences();
}
