// Where the graphs window keeps its settings: the [VX_Graphs] section of the settings file, the
// Graph Settings window's [VX_Sett] section, and the plot-settings files (".vxg") the user saves
// and loads. Every number read is pulled into the range its Graph Settings control allows, so a
// hand-edited or hostile file cannot make the plot fail.
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "components/ZVFormPlacement.h"
#include "components/ZVGLPaintBox.h"
#include "graphs/GraphsRanges.h"
#include "graphs/VXGraphs.h"
#include "graphs/VXGraphsSettings.h"
#include "graphs/Vxsett.h"
#include "platform/AppPaths.h"
#include "platform/IniFile.h"
#include "platform/MathUtil.h"
#include "platform/SysUtils.h"
#include "platform/UiServices.h"

namespace {

// The section used when there is no form-placement component to name one.
const QString kSection = QStringLiteral("VX_Graphs");
// The Graph Settings window's dock and place keys always live in this section of the settings
// file.
const QString kSettSection = QStringLiteral("VX_Sett");
const QString kVxgFilter = QStringLiteral("Dezavu Graph configuration file (*.vxg)|*.vxg");
// Shown by SaveCurrentPlotSettings1Click when the chosen name's extension is not .vxg.
const QString kVxgTypeError = QStringLiteral("Sorry, cannot save to specified file type.\n\rFile type must be <.vxg>.");

// Reduce and Decrease Separation keep the scale factors above this; nothing bounds them above
// (the paint pass keeps far positions in range).
constexpr double kMinScale = 0.05;
// No control sets these; the bounds keep sizes far from overflow.
constexpr int kMinFontSize = 1, kMaxFontSize = 1638;

// Rounds to whole degrees, so a stored rotation loses its fraction: 0.1 rad is 5.73 degrees and is
// written as 6.
int RadToDeg(double Radians) { return RoundInt(Radians * 180.0 / std::numbers::pi); }

int ReadClamped(const TIniFile& Ini, const QString& Section, const QString& Key, int Default, int Lo, int Hi) {
  // The default is clamped too. With Lo 1 and Hi 20, a stored 50 becomes 20 and -3 becomes 1.
  return std::clamp(Ini.ReadInteger(Section, Key, Default), Lo, Hi);
}

// Both scale factors under one guard: a text that is not a finite number sets both to 1.
void ReadScales(const TIniFile& Ini, const QString& Section, double& StereoSFactor, double& Scale) {
  // Both texts are checked before either field is set. For example, StereoSFactor 0.01 with Scale
  // 2 gives 0.05 and 2, while StereoSFactor 3 with Scale "abc" gives 1 and 1.
  double s = 1, t = 1;
  if (TryTextToFloat(Ini.ReadString(Section, QStringLiteral("StereoSFactor"), QStringLiteral("1")), s) &&
      std::isfinite(s) && TryTextToFloat(Ini.ReadString(Section, QStringLiteral("Scale"), QStringLiteral("1")), t) &&
      std::isfinite(t)) {
    StereoSFactor = std::max(s, kMinScale);
    Scale = std::max(t, kMinScale);
  } else {
    StereoSFactor = 1;
    Scale = 1;
  }
}

void ReadFont(const TIniFile& Ini, const QString& Section, const QString& Prefix, TFont& Font,
              const QString& DefaultName, int DefaultSize) {
  // A name of only spaces counts as missing and falls back to DefaultName.
  const QString name = Ini.ReadString(Section, Prefix + QStringLiteral("FontName"), DefaultName).trimmed();
  Font.Name = name.isEmpty() ? DefaultName : name;
  // A size outside the bounds is no choice of the user's (a clamped -20 would be unreadable).
  const int size = Ini.ReadInteger(Section, Prefix + QStringLiteral("FontSize"), DefaultSize);
  Font.SetSize(size >= kMinFontSize && size <= kMaxFontSize ? size : DefaultSize);
}

void WriteFont(TIniFile& Ini, const QString& Section, const QString& Prefix, const TFont& Font) {
  // Writes the same Prefix-named keys that ReadFont reads, so the two must keep matching names.
  Ini.WriteString(Section, Prefix + QStringLiteral("FontName"), Font.Name);
  Ini.WriteInteger(Section, Prefix + QStringLiteral("FontSize"), Font.Size());
}

// A tool bar's place in the tool bar area above the page.
QPoint BarPosition(const QMainWindow* Window, const QToolBar* Bar) {
  const QWidget* menu = Window->menuWidget();
  // Y is measured from just under a visible menu bar. With the menu's bottom at 20 and the bar's y
  // at 48, the stored top is 48 - 21 = 27, the design's second row.
  const int areaTop = menu && menu->isVisible() ? menu->geometry().bottom() + 1 : 0;
  // Negative coordinates are stored as 0.
  return QPoint(std::max(0, Bar->x()), std::max(0, Bar->y() - areaTop));
}

// The combo bar's design place: the second row of the control bar.
constexpr int kDesignCombosTop = 27;

// True once the window's layout has placed the tool bar.
bool BarsLaidOut(const QToolBar* Bar) { return Bar->testAttribute(Qt::WA_Resized); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// [VX_Graphs]

void ReadGraphSettings(const TIniFile& Ini, const QString& Section, TPlotSettings& Settings, TColor& PageBkgColor,
                       uint8_t& ZoomStyle) {
  // Every number below is clamped to its Graph Settings control's range, and booleans and colours
  // fall back to their defaults when missing.
  ReadScales(Ini, Section, Settings.FStereoSFactor, Settings.FScale);
  Settings.FEyeDistance = ReadClamped(Ini, Section, QStringLiteral("ED"), 6, kMinEyeDistance, kMaxEyeDistance);
  // Stored as whole degrees; the value is clamped in degrees and then turned into radians.
  Settings.FStereoRot = DegToRad(ReadClamped(Ini, Section, QStringLiteral("StereoRot"), 5, kMinStereoRot, kMaxStereoRot));
  // A stored rectangle zoom starts as fitting: its factor and history are not kept.
  const int zoom = Ini.ReadInteger(Section, QStringLiteral("ZoomStyle"), 0);
  // Only 1 survives; every other stored value, including 2, becomes 0.
  ZoomStyle = zoom == 1 ? 1 : 0;
  Settings.FDiagramPenWidth = ReadClamped(Ini, Section, QStringLiteral("DiagramPenWidth"), 7, kMinPenWidth, kMaxPenWidth);
  Settings.FDiagramColor = Ini.ReadColor(Section, QStringLiteral("DiagramColor"), clGray);
  Settings.FNumBaryTicks =
      ReadClamped(Ini, Section, QStringLiteral("NumBaryTicks"), 9, kMinDivisions - 1, kMaxDivisions - 1);
  Settings.FTypeOfMarks = static_cast<uint8_t>(ReadClamped(Ini, Section, QStringLiteral("TypeOfMarks"), 0, 0, 2));
  Settings.FTickScale = Ini.ReadBool(Section, QStringLiteral("TickScale"), false);
  Settings.FVarInset = Ini.ReadBool(Section, QStringLiteral("VarInset"), false);
  Settings.FRegPenWidth = ReadClamped(Ini, Section, QStringLiteral("RegPenWidth"), 7, kMinPenWidth, kMaxPenWidth);
  Settings.FRegPenColor = Ini.ReadColor(Section, QStringLiteral("RegPenColor"), 0xFFD4D4);
  Settings.FRegClosed = Ini.ReadBool(Section, QStringLiteral("RegClosed"), false);
  Settings.FRegFilled = Ini.ReadBool(Section, QStringLiteral("RegFilled"), true);
  Settings.FRegLightFill = Ini.ReadBool(Section, QStringLiteral("RegLightFill"), false);
  Settings.FDefSymbShape = static_cast<uint8_t>(ReadClamped(Ini, Section, QStringLiteral("DefSymbShape"), 2, 0, kMaxSymbShape));
  Settings.FDefSymbSize = ReadClamped(Ini, Section, QStringLiteral("DefSymbSize"), 30, kMinSymbSize, kMaxSymbSize);
  Settings.FDefSymbColor = Ini.ReadColor(Section, QStringLiteral("DefSymbColor"), 0xFFCC00);
  Settings.FTiePenWidth = ReadClamped(Ini, Section, QStringLiteral("TiePenWidth"), 1, kMinPenWidth, kMaxPenWidth);
  Settings.FDefTieColor = Ini.ReadColor(Section, QStringLiteral("DefTieColor"), clGray);
  Settings.FInfinityTieLenFac = ReadClamped(Ini, Section, QStringLiteral("InfinityTieLenFac"), 3, kMinInfTieLen, kMaxInfTieLen);
  Settings.FTiesFilled = Ini.ReadBool(Section, QStringLiteral("TiesFilled"), false);
  Settings.FPlotNegPoints = Ini.ReadBool(Section, QStringLiteral("PlotNegPoints"), false);
  Settings.FUseDisplayBMPSize = Ini.ReadBool(Section, QStringLiteral("UseDisplayBMPSize"), true);
  Settings.FDefaultBMPWidth = ReadClamped(Ini, Section, QStringLiteral("DefaultBMPWidth"), 800, kMinBmpWidth, kMaxBmpWidth);
  // Handed back to the caller rather than put in Settings, because the page colour lives on the
  // paint box.
  PageBkgColor = Ini.ReadColor(Section, QStringLiteral("PageBkgColor"), clWindow);
  // Window defaults are 10 and 14 points here, against 8 and 12 in plot-settings files.
  ReadFont(Ini, Section, QStringLiteral("Label"), Settings.FLabelFont, QStringLiteral("Times New Roman"), 10);
  Settings.FLabelFont.Color = Ini.ReadColor(Section, QStringLiteral("LabelFontColor"), clGray);
  ReadFont(Ini, Section, QStringLiteral("Apex"), Settings.FApexFont, QStringLiteral("Arial"), 14);
  Settings.FApexFont.Color = Ini.ReadColor(Section, QStringLiteral("ApexFontColor"), clGray);
}

void TVX_Graphs::ReadGraphSection() {
  // The form-placement component, when present, decides both the file and the section; otherwise
  // the settings file and kSection are used.
  const TIniFile ini(ZVFormPlacementGraphs ? ZVFormPlacementGraphs->SaveName() : SettingsFileName());
  const QString s = ZVFormPlacementGraphs ? ZVFormPlacementGraphs->GetSaveKey() : kSection;
  TColor pageColor = clWindow;
  // Starts from the engine's current settings, so fields ReadGraphSettings does not read, such as
  // FZRot and FXRot, keep their present values. The whole set is handed back in one call.
  TPlotSettings settings = FEngine.Settings();
  ReadGraphSettings(ini, s, settings, pageColor, FZoomStyle);
  FEngine.SetSettings(settings);
  GPaintBox->SetColor(pageColor);

  // The tool bars: a bar stored on a lower row than the other starts a row of its own; on one row
  // they stand in the order of their stored left edges.
  // Before the window is first laid out the design's places hold: the combo bar on the second
  // row, so that neither bar needs the overflow at the window's default width.
  const bool laidOut = BarsLaidOut(GToolBarCommands);
  // Before layout, the design places are the defaults: commands at the top, combos at
  // kDesignCombosTop.
  const QPoint cmd = laidOut ? BarPosition(this, GToolBarCommands) : QPoint(0, 0);
  const QPoint combos = laidOut ? BarPosition(this, GToolBarCombos) : QPoint(0, kDesignCombosTop);
  const int cmdTop = ini.ReadInteger(s, QStringLiteral("GCommandsTop"), cmd.y());
  const int cmdLeft = ini.ReadInteger(s, QStringLiteral("GCommandsLeft"), cmd.x());
  const int combosTop = ini.ReadInteger(s, QStringLiteral("GCombosTop"), combos.y());
  const int combosLeft = ini.ReadInteger(s, QStringLiteral("GCombosLeft"), combos.x());
  // Half a bar row; 27 / 2 is 13 in integer division.
  const int halfRow = 27 / 2;
  // Tops 0 and 27 are more than 13 apart, so the bars go on two rows; tops 0 and 10 keep them on
  // one row.
  const bool newRow = std::abs(cmdTop - combosTop) > halfRow;
  // On two rows the higher bar goes first; on one row the bar further left goes first.
  const bool combosFirst = newRow ? combosTop < cmdTop : combosLeft < cmdLeft;
  QToolBar* first = combosFirst ? GToolBarCombos : GToolBarCommands;
  QToolBar* second = combosFirst ? GToolBarCommands : GToolBarCombos;
  // Read before removeToolBar, which hides a bar, so each bar is shown again only if it was shown
  // before.
  const bool firstShown = !first->isHidden(), secondShown = !second->isHidden();
  // Removing both bars and adding them back is what fixes their order, because addToolBar appends
  // to the end of the area.
  removeToolBar(first);
  removeToolBar(second);
  addToolBar(Qt::TopToolBarArea, first);
  if (newRow) addToolBarBreak(Qt::TopToolBarArea);
  addToolBar(Qt::TopToolBarArea, second);
  first->setVisible(firstShown);
  second->setVisible(secondShown);
}

// Writes the same keys ReadGraphSettings reads. Eye distance and stereo rotation are written as
// whole numbers, so their fractions are lost.
void WriteGraphSettings(TIniFile& Ini, const QString& Section, const TPlotSettings& Settings, TColor PageBkgColor,
                        uint8_t ZoomStyle) {
  Ini.WriteFloat(Section, QStringLiteral("StereoSFactor"), Settings.FStereoSFactor);
  Ini.WriteFloat(Section, QStringLiteral("Scale"), Settings.FScale);
  Ini.WriteInteger(Section, QStringLiteral("DiagramPenWidth"), Settings.FDiagramPenWidth);
  Ini.WriteColor(Section, QStringLiteral("DiagramColor"), Settings.FDiagramColor);
  Ini.WriteInteger(Section, QStringLiteral("NumBaryTicks"), Settings.FNumBaryTicks);
  Ini.WriteInteger(Section, QStringLiteral("TypeOfMarks"), Settings.FTypeOfMarks);
  Ini.WriteBool(Section, QStringLiteral("TickScale"), Settings.FTickScale);
  Ini.WriteBool(Section, QStringLiteral("VarInset"), Settings.FVarInset);
  Ini.WriteInteger(Section, QStringLiteral("TiePenWidth"), Settings.FTiePenWidth);
  Ini.WriteColor(Section, QStringLiteral("DefTieColor"), Settings.FDefTieColor);
  Ini.WriteInteger(Section, QStringLiteral("InfinityTieLenFac"), Settings.FInfinityTieLenFac);
  Ini.WriteBool(Section, QStringLiteral("TiesFilled"), Settings.FTiesFilled);
  Ini.WriteInteger(Section, QStringLiteral("DefSymbShape"), Settings.FDefSymbShape);
  Ini.WriteInteger(Section, QStringLiteral("DefSymbSize"), Settings.FDefSymbSize);
  Ini.WriteColor(Section, QStringLiteral("DefSymbColor"), Settings.FDefSymbColor);
  Ini.WriteInteger(Section, QStringLiteral("ED"), RoundInt(Settings.FEyeDistance));
  Ini.WriteInteger(Section, QStringLiteral("StereoRot"), RadToDeg(Settings.FStereoRot));
  Ini.WriteInteger(Section, QStringLiteral("RegPenWidth"), Settings.FRegPenWidth);
  Ini.WriteColor(Section, QStringLiteral("RegPenColor"), Settings.FRegPenColor);
  Ini.WriteBool(Section, QStringLiteral("RegClosed"), Settings.FRegClosed);
  Ini.WriteBool(Section, QStringLiteral("RegFilled"), Settings.FRegFilled);
  Ini.WriteBool(Section, QStringLiteral("RegLightFill"), Settings.FRegLightFill);
  Ini.WriteColor(Section, QStringLiteral("PageBkgColor"), PageBkgColor);
  Ini.WriteInteger(Section, QStringLiteral("ZoomStyle"), ZoomStyle);
  Ini.WriteBool(Section, QStringLiteral("PlotNegPoints"), Settings.FPlotNegPoints);
  Ini.WriteInteger(Section, QStringLiteral("DefaultBMPWidth"), Settings.FDefaultBMPWidth);
  Ini.WriteBool(Section, QStringLiteral("UseDisplayBMPSize"), Settings.FUseDisplayBMPSize);
  WriteFont(Ini, Section, QStringLiteral("Label"), Settings.FLabelFont);
  Ini.WriteColor(Section, QStringLiteral("LabelFontColor"), Settings.FLabelFont.Color);
  WriteFont(Ini, Section, QStringLiteral("Apex"), Settings.FApexFont);
  Ini.WriteColor(Section, QStringLiteral("ApexFontColor"), Settings.FApexFont.Color);
}

void TVX_Graphs::WriteGraphSection() {
  TIniFile ini(ZVFormPlacementGraphs ? ZVFormPlacementGraphs->SaveName() : SettingsFileName());
  const QString s = ZVFormPlacementGraphs ? ZVFormPlacementGraphs->GetSaveKey() : kSection;
  // The page colour is taken from the paint box, where ReadGraphSection put it.
  WriteGraphSettings(ini, s, FEngine.Settings(), GPaintBox->Color(), FZoomStyle);
  // Bars never laid out in this run keep the places the file gave them (or the design's).
  const bool laidOut = BarsLaidOut(GToolBarCommands);
  // Bars not yet laid out write back the file's own stored places unchanged. When those are
  // missing, the design places are written instead.
  const QPoint cmd = laidOut ? BarPosition(this, GToolBarCommands)
                             : QPoint(ini.ReadInteger(s, QStringLiteral("GCommandsLeft"), 0),
                                      ini.ReadInteger(s, QStringLiteral("GCommandsTop"), 0));
  const QPoint combos = laidOut ? BarPosition(this, GToolBarCombos)
                                : QPoint(ini.ReadInteger(s, QStringLiteral("GCombosLeft"), 0),
                                         ini.ReadInteger(s, QStringLiteral("GCombosTop"), kDesignCombosTop));
  ini.WriteInteger(s, QStringLiteral("GCommandsTop"), cmd.y());
  ini.WriteInteger(s, QStringLiteral("GCommandsLeft"), cmd.x());
  ini.WriteInteger(s, QStringLiteral("GCombosTop"), combos.y());
  ini.WriteInteger(s, QStringLiteral("GCombosLeft"), combos.x());
  // The result is not checked, so a failed write here goes unreported.
  ini.UpdateFile();
}

// ---------------------------------------------------------------------------------------------
// Plot-settings files

void WritePlotSettingsKeys(TIniFile& Ini, const TPlotSettings& Settings) {
  // Each group of keys goes in its own section of the .vxg file.
  const QString d3 = QStringLiteral("3D"), sym = QStringLiteral("Symbol"), sc = QStringLiteral("Scales"),
                pens = QStringLiteral("Pens"), fonts = QStringLiteral("Fonts");
  Ini.WriteInteger(d3, QStringLiteral("Z_Rot"), RadToDeg(Settings.FZRot));
  Ini.WriteInteger(d3, QStringLiteral("X_Rot"), RadToDeg(Settings.FXRot));
  // The stereo rotation is stored under the key Y_Rot.
  Ini.WriteInteger(d3, QStringLiteral("Y_Rot"), RadToDeg(Settings.FStereoRot));
  Ini.WriteInteger(d3, QStringLiteral("EyeDistance"), RoundInt(Settings.FEyeDistance));
  Ini.WriteInteger(sym, QStringLiteral("DefaultSymbolSize"), Settings.FDefSymbSize);
  Ini.WriteInteger(sym, QStringLiteral("DefSymShape"), Settings.FDefSymbShape);
  Ini.WriteFloat(sc, QStringLiteral("StereoSFactor"), Settings.FStereoSFactor);
  Ini.WriteFloat(sc, QStringLiteral("Scale"), Settings.FScale);
  Ini.WriteInteger(pens, QStringLiteral("DefaultDiagramPenWidth"), Settings.FDiagramPenWidth);
  Ini.WriteInteger(pens, QStringLiteral("DefaultTiePenWidth"), Settings.FTiePenWidth);
  // This factor is kept in the Scales section, not under Pens.
  Ini.WriteInteger(sc, QStringLiteral("InfinityTieLenFac"), Settings.FInfinityTieLenFac);
  WriteFont(Ini, fonts, QStringLiteral("Label"), Settings.FLabelFont);
  WriteFont(Ini, fonts, QStringLiteral("Apex"), Settings.FApexFont);
}

void TVX_Graphs::WritePlotSettings(TIniFile& Ini) { WritePlotSettingsKeys(Ini, FEngine.Settings()); }

// Reads back exactly the keys WritePlotSettingsKeys writes. Colours and the region and mark
// options are not in the file and keep the caller's values.
void ReadPlotSettingsKeys(const TIniFile& Ini, TPlotSettings& Settings) {
  const QString d3 = QStringLiteral("3D"), sym = QStringLiteral("Symbol"), sc = QStringLiteral("Scales"),
                pens = QStringLiteral("Pens"), fonts = QStringLiteral("Fonts");
  ReadScales(Ini, sc, Settings.FStereoSFactor, Settings.FScale);
  // Any whole number of degrees is a valid rotation; only the stereo effect has a range.
  Settings.FZRot = DegToRad(Ini.ReadInteger(d3, QStringLiteral("Z_Rot"), 21));
  // Defaults apply only to missing keys; a stored 400 stays 400 degrees.
  Settings.FXRot = DegToRad(Ini.ReadInteger(d3, QStringLiteral("X_Rot"), -54));
  Settings.FStereoRot = DegToRad(ReadClamped(Ini, d3, QStringLiteral("Y_Rot"), 5, kMinStereoRot, kMaxStereoRot));
  // Eye distance defaults to 5 here, against 6 in the [VX_Graphs] section.
  Settings.FEyeDistance = ReadClamped(Ini, d3, QStringLiteral("EyeDistance"), 5, kMinEyeDistance, kMaxEyeDistance);
  Settings.FDefSymbSize = ReadClamped(Ini, sym, QStringLiteral("DefaultSymbolSize"), 30, kMinSymbSize, kMaxSymbSize);
  Settings.FDefSymbShape = static_cast<uint8_t>(ReadClamped(Ini, sym, QStringLiteral("DefSymShape"), 2, 0, kMaxSymbShape));
  Settings.FTiePenWidth = ReadClamped(Ini, pens, QStringLiteral("DefaultTiePenWidth"), 1, kMinPenWidth, kMaxPenWidth);
  Settings.FInfinityTieLenFac =
      ReadClamped(Ini, sc, QStringLiteral("InfinityTieLenFac"), 3, kMinInfTieLen, kMaxInfTieLen);
  Settings.FDiagramPenWidth = ReadClamped(Ini, pens, QStringLiteral("DefaultDiagramPenWidth"), 5, kMinPenWidth, kMaxPenWidth);
  ReadFont(Ini, fonts, QStringLiteral("Label"), Settings.FLabelFont, QStringLiteral("Times New Roman"), 8);
  ReadFont(Ini, fonts, QStringLiteral("Apex"), Settings.FApexFont, QStringLiteral("Arial"), 12);
}

void TVX_Graphs::ReadPlotSettings(const TIniFile& Ini) {
  // Works on a copy and hands it back in one call, as ReadGraphSection does.
  TPlotSettings settings = FEngine.Settings();
  ReadPlotSettingsKeys(Ini, settings);
  FEngine.SetSettings(settings);
}

void TVX_Graphs::SaveCurrentPlotSettings1Click(QObject*) {
  // The data file's name without its folder, less the four characters from its first dot on.
  QString proposed = DataFileName();
  const qsizetype dot = proposed.indexOf(QLatin1Char('.'));
  // "Rocks.vxp" gives "Rocks". "a.b.vxp" loses ".b.v" and gives "axp". "ab.c" loses everything
  // from the dot and gives "ab".
  if (dot >= 0) proposed.remove(dot, 4);
  TFileDialogRequest r;
  r.Title = QStringLiteral("Save Plot Settings");
  r.Filter = kVxgFilter;
  r.DefaultExt = QStringLiteral("vxg");
  r.FileName = proposed;
  r.OverwritePrompt = true;
  if (!UiServices().SaveFileDialog(r)) return;
  // A name with no extension gives "." and is refused here.
  if (QLatin1Char('.') + QFileInfo(r.FileName).suffix().toUpper() != QLatin1String(".VXG")) {
    UiServices().MessageDlg(kVxgTypeError, mtError, mbOKOnly, 0);
    return;
  }
  TIniFile ini(r.FileName);
  WritePlotSettings(ini);
  QString error;
  // Unlike WriteGraphSection, this save reports a failed write together with the file name.
  if (!ini.UpdateFile(&error)) ShowFileWriteError(r.FileName, error);
}

void TVX_Graphs::LoadPlotSettings1Click(QObject*) {
  TFileDialogRequest r;
  r.Title = QStringLiteral("Load Plot Settings");
  r.Filter = kVxgFilter;
  r.DefaultExt = QStringLiteral("vxg");
  r.OverwritePrompt = false;
  if (!UiServices().OpenFileDialog(r)) return;
  {
    // The ini object lives in its own block, so it is gone before the settings window is
    // refreshed.
    const TIniFile ini(r.FileName);
    ReadPlotSettings(ini);
  }
  // The Graph Settings window, when it exists, is refreshed through LoadFromGraphs after the
  // engine takes the new settings.
  if (VX_Settings) VX_Settings->LoadFromGraphs();
}

// ---------------------------------------------------------------------------------------------
// [VX_Sett]

TSettDockState ReadSettDockState(const QString& IniFileName, int DefaultTop, int DefaultLeft) {
  // Missing keys mean docked and visible, placed at the given top and left.
  const TIniFile ini(IniFileName);
  TSettDockState st;
  st.Dock = ini.ReadBool(kSettSection, QStringLiteral("SettDock"), true);
  st.Vis = ini.ReadBool(kSettSection, QStringLiteral("SettVis"), true);
  st.Top = ini.ReadInteger(kSettSection, QStringLiteral("SettTop"), DefaultTop);
  st.Left = ini.ReadInteger(kSettSection, QStringLiteral("SettLeft"), DefaultLeft);
  return st;
}

// Writes the keys ReadSettDockState reads and flushes them at once.
void WriteSettDockState(const QString& IniFileName, const TSettDockState& State) {
  TIniFile ini(IniFileName);
  ini.WriteBool(kSettSection, QStringLiteral("SettDock"), State.Dock);
  ini.WriteBool(kSettSection, QStringLiteral("SettVis"), State.Vis);
  ini.WriteInteger(kSettSection, QStringLiteral("SettTop"), State.Top);
  ini.WriteInteger(kSettSection, QStringLiteral("SettLeft"), State.Left);
  ini.UpdateFile();
}

namespace {

// A first run shows the window docked; floating, it would stand centred on the screen.
TSettDockState StoredDockState(const QWidget* Window) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a primary screen, a 1024x768 area is assumed. A 400x300 window on a 1920x1080 screen
  // gets top 390 and left 760.
  const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
  return ReadSettDockState(SettingsFileName(), area.height() / 2 - Window->height() / 2,
                           area.width() / 2 - Window->width() / 2);
}

}  // namespace

void TVX_Settings::RestoreDockState() {
  const TSettDockState st = StoredDockState(this);
  ApplyDockState(st.Dock, st.Vis, st.Top, st.Left);
}

void TVX_Settings::SaveDockState() {
  // Starts from the stored state, so while docked the window keeps its last floating place in the
  // file.
  TSettDockState st = StoredDockState(this);
  st.Dock = Docked();
  if (st.Dock) {
    st.Vis = !isHidden();
  } else {
    // Floating: the visibility to restore when the graphs window shows, and the window's place.
    st.Vis = FGraphs && FGraphs->isVisible() ? isVisible() : (FGraphs && FGraphs->SettingsWasVisible());
    st.Top = y();
    st.Left = x();
  }
  WriteSettDockState(SettingsFileName(), st);
}
