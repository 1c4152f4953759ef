// The data window's preferences: sections [Prefs] and [VX_Main] of the settings file, and the
// Preferences dialog.
#include <QCheckBox>
#include <QCoreApplication>
#include <QLayout>
#include <QPalette>
#include <QSpinBox>
#include <QToolBar>
#include <algorithm>
#include <memory>

#include "components/SheetCore.h"
#include "components/ZVGLPaintBox.h"
#include "datawindow/VXMain.h"
#include "datawindow/VXPrefs.h"
#include "graphs/VXGraphs.h"
#include "platform/AppPaths.h"
#include "platform/ControlBar.h"
#include "platform/IniFile.h"
#include "platform/MathUtil.h"

namespace {

// The two sections of the settings file: general preferences, and the data window's own layout and
// sheet settings.
const QString kPrefs = QStringLiteral("Prefs");
const QString kMain = QStringLiteral("VX_Main");

// The sheet sizes take the dialog's ranges; a hand-edited file may hold anything.
constexpr int kMinFontSize = 1, kMaxFontSize = 200;
// Upper bound for tool bar positions, both read and written; negative positions become 0.
constexpr int kMaxToolBarPos = 10000;

// For each tool bar: its object name and the keys of its top and left positions.
struct TToolBarKeys {
  const char* Name;
  const char* Top;
  const char* Left;
};
// In the order of FToolBarTop and FToolBarLeft, which is also the reading order.
const TToolBarKeys kToolBars[5] = {
    {"WSToolBarStandard", "MStandardTop", "MStandardLeft"},
    {"WSToolBarVarCases", "MVCTop", "MVCLeft"},
    {"WSToolBarWindows", "MWindowsTop", "MWindowsLeft"},
    {"WSToolBarFormat", "MFormatTop", "MFormatLeft"},
    {"WSToolBarCodes", "MCodesTop", "MCodesLeft"},
};
// Writing order: Standard, Windows, VarCases, Format, Codes.
const int kToolBarWriteOrder[5] = {0, 2, 1, 3, 4};

// Reads an integer and clamps it into [Min, Max] rather than falling back to Default. For example,
// a DefaultColCount of 0 in the file becomes kMinSheetSize.
int ReadClamped(const TIniFile& Ini, const QString& Section, const char* Key, int Default, int Min, int Max) {
  return std::clamp(Ini.ReadInteger(Section, QLatin1String(Key), Default), Min, Max);
}

// For example, a 16-pixel font gives RoundInt(16 * 72 / 96) = 12 points.
int FontSizeInPoints(const QFont& Font) {
  if (Font.pointSize() > 0) return Font.pointSize();
  // A font given in pixels: points at 96 pixels per inch, as the window's design has it.
  return RoundInt(Font.pixelSize() * 72.0 / 96.0);
}

}  // namespace

void TVX_Main::LoadPreferences() {
  // The program folder is worked out only once; it is the base of the default script folder below.
  if (FProgramDir.isEmpty()) FProgramDir = WithSeparator(QCoreApplication::applicationDirPath());
  TIniFile ini(SettingsFileName());

  // Each default applies only when its key is absent from the file.
  FMWGDisconnect = ini.ReadBool(kPrefs, QStringLiteral("MWGDisconnect"), false);
  FAutoConnect = ini.ReadBool(kPrefs, QStringLiteral("AutoConnect"), false);
  FBackupFiles = ini.ReadBool(kPrefs, QStringLiteral("BackupFiles"), true);
  FParseWarnings = ini.ReadBool(kPrefs, QStringLiteral("ParseWarnings"), true);
  FDefaultColCount = ReadClamped(ini, kPrefs, "DefaultColCount", 20, kMinSheetSize, kMaxSheetSize);
  FDefaultRowCount = ReadClamped(ini, kPrefs, "DefaultRowCount", 30, kMinSheetSize, kMaxSheetSize);
  FSetupNewUtilVars = ini.ReadBool(kPrefs, QStringLiteral("SetupNewUtilVars"), true);
  FRowMarkers = ini.ReadBool(kPrefs, QStringLiteral("RowMarkers"), true);
  FColMarkers = ini.ReadBool(kPrefs, QStringLiteral("ColMarkers"), true);
  // Script file names are appended to the folder as they stand.
  FScriptDir = WithSeparator(ini.ReadString(kPrefs, QStringLiteral("ScriptDir"), FProgramDir + QStringLiteral("SCRIPTS/")));

  // Each bar's default is its current position, so a missing key leaves the bar where it is. The
  // position is stored even when the bar or the control bar is not found, and is then written back
  // unchanged on save.
  for (int i = 0; i < 5; ++i) {
    FToolBarTop[i] = ReadClamped(ini, kMain, kToolBars[i].Top, FToolBarTop[i], 0, kMaxToolBarPos);
    FToolBarLeft[i] = ReadClamped(ini, kMain, kToolBars[i].Left, FToolBarLeft[i], 0, kMaxToolBarPos);
    if (auto* tb = findChild<QToolBar*>(QLatin1String(kToolBars[i].Name)); tb && WSControlBarTop)
      WSControlBarTop->SetBarPosition(tb, FToolBarTop[i], FToolBarLeft[i]);
  }

  TZVDataSheet* g = ZVDataSheet1;
  TEditOptions opts = g->EditOptions();
  // The default is the flag's current state, so a missing key keeps it; the options are applied to
  // the sheet once, after both keys are read.
  auto readOption = [&](const char* Key, TEditOptions Option) {
    if (ini.ReadBool(kMain, QLatin1String(Key), (opts & Option) != 0))
      opts |= Option;
    else
      opts &= static_cast<TEditOptions>(~Option);
  };
  readOption("AutoUntag", eoUntagHidden);
  readOption("CopyHidden", eoCopyHidden);
  g->SetEditOptions(opts);
  g->SetTagBkgColor(ini.ReadColor(kMain, QStringLiteral("TagBkgColor"), g->TagBkgColor()));
  // A mode outside tbmNone..tbmBoth in the file is clamped to the nearer end.
  g->SetTagBkgMode(static_cast<TTagBkgMode>(ReadClamped(ini, kMain, "TagBkgMode", g->TagBkgMode(), tbmNone, tbmBoth)));

  QFont font = g->font();
  // Surrounding spaces are trimmed, and an empty name keeps the current family.
  const QString name = ini.ReadString(kMain, QStringLiteral("SheetFontName"), font.family()).trimmed();
  const int size = FontSizeInPoints(font);
  // A size no one could read or choose (0, negative, huge) is no choice: the font keeps its size, as
  // the TextPad's does.
  int newSize = ini.ReadInteger(kMain, QStringLiteral("SheetFontSize"), size);
  // Unlike the clamped values, a size out of range is discarded. For example, both 0 and 300 keep
  // the current size.
  if (newSize < kMinFontSize || newSize > kMaxFontSize) newSize = size;
  if (!name.isEmpty() && name != font.family()) font.setFamily(name);
  if (newSize != size) font.setPointSize(newSize);
  // The font is set only when the family or size actually changed.
  if (font != g->font()) g->setFont(font);
  QPalette pal = g->palette();
  // The font colour is kept in the palette's Text role rather than in the font.
  const TColor fontColor = ini.ReadColor(kMain, QStringLiteral("SheetFontColor"), FromQColor(pal.color(QPalette::Text)));
  pal.setColor(QPalette::Text, ToQColor(fontColor));
  g->setPalette(pal);

  g->SetDefNumberFormat(
      static_cast<TFloatFormat>(ReadClamped(ini, kMain, "SheetDefNumFormat", g->DefNumberFormat(), ffGeneral, ffNumber)));
  g->SetDefNumberDigits(ReadClamped(ini, kMain, "SheetDefNumDigits", g->DefNumberDigits(), MinNumDigits, MaxNumDigits));
  g->SetDefNumberPrecision(
      ReadClamped(ini, kMain, "SheetDefNumPrecision", g->DefNumberPrecision(), MinNumPrecision, MaxNumPrecision));
  // The format strings are taken as they stand, with no check.
  g->SetDefDateTimeFormat(ini.ReadString(kMain, QStringLiteral("SheetDefDateTimeFormat"), g->DefDateTimeFormat()));
  g->SetDefTimeFormat(ini.ReadString(kMain, QStringLiteral("SheetDefTimeFormat"), g->DefTimeFormat()));
}

// Writes the same keys that LoadPreferences reads. The font size is written in points, so loading
// it back gives the same size for a font set in points.
void TVX_Main::SavePreferences() {
  TIniFile ini(SettingsFileName());
  ini.WriteBool(kPrefs, QStringLiteral("MWGDisconnect"), FMWGDisconnect);
  ini.WriteBool(kPrefs, QStringLiteral("AutoConnect"), FAutoConnect);
  ini.WriteBool(kPrefs, QStringLiteral("BackupFiles"), FBackupFiles);
  ini.WriteBool(kPrefs, QStringLiteral("ParseWarnings"), FParseWarnings);
  ini.WriteBool(kPrefs, QStringLiteral("SetupNewUtilVars"), FSetupNewUtilVars);
  ini.WriteInteger(kPrefs, QStringLiteral("DefaultColCount"), FDefaultColCount);
  ini.WriteInteger(kPrefs, QStringLiteral("DefaultRowCount"), FDefaultRowCount);
  ini.WriteBool(kPrefs, QStringLiteral("RowMarkers"), FRowMarkers);
  ini.WriteBool(kPrefs, QStringLiteral("ColMarkers"), FColMarkers);
  ini.WriteString(kPrefs, QStringLiteral("ScriptDir"), FScriptDir);

  TZVDataSheet* g = ZVDataSheet1;
  ini.WriteColor(kMain, QStringLiteral("TagBkgColor"), g->TagBkgColor());
  ini.WriteInteger(kMain, QStringLiteral("TagBkgMode"), g->TagBkgMode());
  ini.WriteString(kMain, QStringLiteral("SheetFontName"), g->font().family());
  // Written in points even for a font given in pixels. On load this matches the computed size
  // again, so the font is left untouched.
  ini.WriteInteger(kMain, QStringLiteral("SheetFontSize"), FontSizeInPoints(g->font()));
  ini.WriteColor(kMain, QStringLiteral("SheetFontColor"), FromQColor(g->palette().color(QPalette::Text)));
  ini.WriteInteger(kMain, QStringLiteral("SheetDefNumFormat"), g->DefNumberFormat());
  ini.WriteInteger(kMain, QStringLiteral("SheetDefNumDigits"), g->DefNumberDigits());
  ini.WriteInteger(kMain, QStringLiteral("SheetDefNumPrecision"), g->DefNumberPrecision());
  ini.WriteString(kMain, QStringLiteral("SheetDefDateTimeFormat"), g->DefDateTimeFormat());
  ini.WriteString(kMain, QStringLiteral("SheetDefTimeFormat"), g->DefTimeFormat());
  ini.WriteBool(kMain, QStringLiteral("AutoUntag"), (g->EditOptions() & eoUntagHidden) != 0);
  ini.WriteBool(kMain, QStringLiteral("CopyHidden"), (g->EditOptions() & eoCopyHidden) != 0);
  // When a bar or the control bar is missing, the last stored position is written as it is.
  for (int i : kToolBarWriteOrder) {
    // The place the user left the tool bar at, not where the window's width pushed it.
    if (auto* tb = findChild<QToolBar*>(QLatin1String(kToolBars[i].Name)); tb && WSControlBarTop) {
      FToolBarTop[i] = std::clamp(WSControlBarTop->BarTop(tb), 0, kMaxToolBarPos);
      FToolBarLeft[i] = std::clamp(WSControlBarTop->BarLeft(tb), 0, kMaxToolBarPos);
    }
    ini.WriteInteger(kMain, QLatin1String(kToolBars[i].Top), FToolBarTop[i]);
    ini.WriteInteger(kMain, QLatin1String(kToolBars[i].Left), FToolBarLeft[i]);
  }
}

// The page colour lives in the graphs window's paint box; with no graphs window or paint box, the
// value is clWindow.
TColor TVX_Main::PageColor() const {
  return VX_Graphs && VX_Graphs->GPaintBox ? VX_Graphs->GPaintBox->Color() : clWindow;
}

// The paint box is changed only if one exists, and is repainted only when asked. The settings
// link, if set, is told the colour in every case.
void TVX_Main::SetPageColor(TColor Color, bool Repaint) {
  if (VX_Graphs && VX_Graphs->GPaintBox) {
    VX_Graphs->GPaintBox->SetColor(Color);
    if (Repaint) VX_Graphs->RepaintPlot();
  }
  if (PrefsLinks.SettingsPageColor) PrefsLinks.SettingsPageColor(Color);
}

// Snapshots the values the dialog can change while it is still open (page colour, tag colour and
// mode, markers), so that Cancel can put them back.
void TVX_Main::Preferences1Click(QObject*) {
  TZVDataSheet* g = ZVDataSheet1;
  const TColor oldPageColor = PageColor();
  const TColor oldTagColor = g->TagBkgColor();
  const TTagBkgMode oldTagMode = g->TagBkgMode();
  const bool oldRowMarkers = FRowMarkers;
  const bool oldColMarkers = FColMarkers;

  std::unique_ptr<TVX_Prefs> dlg(new TVX_Prefs(this));
  // VX_Prefs points at the dialog only while it runs; it is cleared before the unique_ptr deletes
  // the dialog on return.
  VX_Prefs = dlg.get();
  if (dlg->exec() == QDialog::Accepted) {
    // These values are taken only on OK; Cancel leaves them as they were.
    FMWGDisconnect = dlg->PChkBoxDisconnect->isChecked();
    FAutoConnect = dlg->PChkBoxAutoConnect->isChecked();
    FBackupFiles = dlg->PChkBoxBackupWanted->isChecked();
    FParseWarnings = dlg->PChkBoxParseWarnings->isChecked();
    FDefaultColCount = dlg->PSpinEditNumCols->value();
    FDefaultRowCount = dlg->PSpinEditNumRows->value();
    FSetupNewUtilVars = dlg->PCheckBoxNewUtilVars->isChecked();
    TEditOptions opts = g->EditOptions();
    if (dlg->CheckBoxAutoUntag->isChecked())
      opts |= eoUntagHidden;
    else
      opts &= static_cast<TEditOptions>(~eoUntagHidden);
    // The check box is inverted: when checked, eoCopyHidden is cleared.
    if (dlg->CheckBoxNoCopyHidden->isChecked())
      opts &= static_cast<TEditOptions>(~eoCopyHidden);
    else
      opts |= eoCopyHidden;
    g->SetEditOptions(opts);
    if (PrefsLinks.SetScriptTimeOut) PrefsLinks.SetScriptTimeOut(dlg->SpinEditTimeOut->value());
  } else {
    // The plot is repainted for a restored page colour only while the graphs window is linked.
    if (PageColor() != oldPageColor) SetPageColor(oldPageColor, FGraphsLinked);
    if (g->TagBkgMode() != oldTagMode) g->SetTagBkgMode(oldTagMode);
    if (g->TagBkgColor() != oldTagColor) g->SetTagBkgColor(oldTagColor);
    FRowMarkers = oldRowMarkers;
    FColMarkers = oldColMarkers;
    // Restoring the marker flags can change the row header offset, so it is applied again.
    UpdateRowHeaderOffset();
  }
  VX_Prefs = nullptr;
}
