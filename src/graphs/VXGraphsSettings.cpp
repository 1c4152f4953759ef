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

const QString kSection = QStringLiteral("VX_Graphs");
const QString kSettSection = QStringLiteral("VX_Sett");
const QString kVxgFilter = QStringLiteral("Dezavu Graph configuration file (*.vxg)|*.vxg");
const QString kVxgTypeError = QStringLiteral("Sorry, cannot save to specified file type.\n\rFile type must be <.vxg>.");

// Reduce and Decrease Separation keep the scale factors above this; nothing bounds them above
// (the paint pass keeps far positions in range).
constexpr double kMinScale = 0.05;
// No control sets these; the bounds keep sizes far from overflow.
constexpr int kMinFontSize = 1, kMaxFontSize = 1638;

int RadToDeg(double Radians) { return RoundInt(Radians * 180.0 / std::numbers::pi); }

int ReadClamped(const TIniFile& Ini, const QString& Section, const QString& Key, int Default, int Lo, int Hi) {
  return std::clamp(Ini.ReadInteger(Section, Key, Default), Lo, Hi);
}

// Both scale factors under one guard: a text that is not a finite number sets both to 1.
void ReadScales(const TIniFile& Ini, const QString& Section, double& StereoSFactor, double& Scale) {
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
  const QString name = Ini.ReadString(Section, Prefix + QStringLiteral("FontName"), DefaultName).trimmed();
  Font.Name = name.isEmpty() ? DefaultName : name;
  Font.SetSize(ReadClamped(Ini, Section, Prefix + QStringLiteral("FontSize"), DefaultSize, kMinFontSize, kMaxFontSize));
}

// A tool bar's place in the tool bar area above the page.
QPoint BarPosition(const QMainWindow* Window, const QToolBar* Bar) {
  const QWidget* menu = Window->menuWidget();
  const int areaTop = menu && menu->isVisible() ? menu->geometry().bottom() + 1 : 0;
  return QPoint(std::max(0, Bar->x()), std::max(0, Bar->y() - areaTop));
}

// The combo bar's design place: the second row of the control bar.
constexpr int kDesignCombosTop = 27;

// True once the window's layout has placed the tool bar.
bool BarsLaidOut(const QToolBar* Bar) { return Bar->testAttribute(Qt::WA_Resized); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// [VX_Graphs]

void TVX_Graphs::ReadGraphSection() {
  const TIniFile ini(ZVFormPlacementGraphs ? ZVFormPlacementGraphs->SaveName() : SettingsFileName());
  const QString s = ZVFormPlacementGraphs ? ZVFormPlacementGraphs->GetSaveKey() : kSection;
  ReadScales(ini, s, FStereoSFactor, FScale);
  FEyeDistance = ReadClamped(ini, s, QStringLiteral("ED"), 6, kMinEyeDistance, kMaxEyeDistance);
  FStereoRot = DegToRad(ReadClamped(ini, s, QStringLiteral("StereoRot"), 5, kMinStereoRot, kMaxStereoRot));
  // A stored rectangle zoom starts as fitting: its factor and history are not kept.
  const int zoom = ini.ReadInteger(s, QStringLiteral("ZoomStyle"), 0);
  FZoomStyle = zoom == 1 ? 1 : 0;
  FDiagramPenWidth = ReadClamped(ini, s, QStringLiteral("DiagramPenWidth"), 7, kMinPenWidth, kMaxPenWidth);
  FDiagramColor = ini.ReadColor(s, QStringLiteral("DiagramColor"), clGray);
  FNumBaryTicks =
      ReadClamped(ini, s, QStringLiteral("NumBaryTicks"), 9, kMinDivisions - 1, kMaxDivisions - 1);
  FTypeOfMarks = static_cast<uint8_t>(ReadClamped(ini, s, QStringLiteral("TypeOfMarks"), 0, 0, 2));
  FTickScale = ini.ReadBool(s, QStringLiteral("TickScale"), false);
  FVarInset = ini.ReadBool(s, QStringLiteral("VarInset"), false);
  FRegPenWidth = ReadClamped(ini, s, QStringLiteral("RegPenWidth"), 7, kMinPenWidth, kMaxPenWidth);
  FRegPenColor = ini.ReadColor(s, QStringLiteral("RegPenColor"), 0xFFD4D4);
  FRegClosed = ini.ReadBool(s, QStringLiteral("RegClosed"), false);
  FRegFilled = ini.ReadBool(s, QStringLiteral("RegFilled"), true);
  FRegLightFill = ini.ReadBool(s, QStringLiteral("RegLightFill"), false);
  FDefSymbShape = static_cast<uint8_t>(ReadClamped(ini, s, QStringLiteral("DefSymbShape"), 2, 0, kMaxSymbShape));
  FDefSymbSize = ReadClamped(ini, s, QStringLiteral("DefSymbSize"), 30, kMinSymbSize, kMaxSymbSize);
  FDefSymbColor = ini.ReadColor(s, QStringLiteral("DefSymbColor"), 0xFFCC00);
  FTiePenWidth = ReadClamped(ini, s, QStringLiteral("TiePenWidth"), 1, kMinPenWidth, kMaxPenWidth);
  FDefTieColor = ini.ReadColor(s, QStringLiteral("DefTieColor"), clGray);
  FInfinityTieLenFac = ReadClamped(ini, s, QStringLiteral("InfinityTieLenFac"), 3, kMinInfTieLen, kMaxInfTieLen);
  FTiesFilled = ini.ReadBool(s, QStringLiteral("TiesFilled"), false);
  FPlotNegPoints = ini.ReadBool(s, QStringLiteral("PlotNegPoints"), false);
  FUseDisplayBMPSize = ini.ReadBool(s, QStringLiteral("UseDisplayBMPSize"), true);
  FDefaultBMPWidth = ReadClamped(ini, s, QStringLiteral("DefaultBMPWidth"), 800, kMinBmpWidth, kMaxBmpWidth);
  GPaintBox->SetColor(ini.ReadColor(s, QStringLiteral("PageBkgColor"), clWindow));
  ReadFont(ini, s, QStringLiteral("Label"), FLabelFont, QStringLiteral("Times New Roman"), 10);
  FLabelFont.Color = ini.ReadColor(s, QStringLiteral("LabelFontColor"), clGray);
  ReadFont(ini, s, QStringLiteral("Apex"), FApexFont, QStringLiteral("Arial"), 14);
  FApexFont.Color = ini.ReadColor(s, QStringLiteral("ApexFontColor"), clGray);

  // The tool bars: a bar stored on a lower row than the other starts a row of its own; on one row
  // they stand in the order of their stored left edges.
  // Before the window is first laid out the design's places hold: the combo bar on the second
  // row, so that neither bar needs the overflow at the window's default width.
  const bool laidOut = BarsLaidOut(GToolBarCommands);
  const QPoint cmd = laidOut ? BarPosition(this, GToolBarCommands) : QPoint(0, 0);
  const QPoint combos = laidOut ? BarPosition(this, GToolBarCombos) : QPoint(0, kDesignCombosTop);
  const int cmdTop = ini.ReadInteger(s, QStringLiteral("GCommandsTop"), cmd.y());
  const int cmdLeft = ini.ReadInteger(s, QStringLiteral("GCommandsLeft"), cmd.x());
  const int combosTop = ini.ReadInteger(s, QStringLiteral("GCombosTop"), combos.y());
  const int combosLeft = ini.ReadInteger(s, QStringLiteral("GCombosLeft"), combos.x());
  const int halfRow = 27 / 2;
  const bool newRow = std::abs(cmdTop - combosTop) > halfRow;
  const bool combosFirst = newRow ? combosTop < cmdTop : combosLeft < cmdLeft;
  QToolBar* first = combosFirst ? GToolBarCombos : GToolBarCommands;
  QToolBar* second = combosFirst ? GToolBarCommands : GToolBarCombos;
  const bool firstShown = !first->isHidden(), secondShown = !second->isHidden();
  removeToolBar(first);
  removeToolBar(second);
  addToolBar(Qt::TopToolBarArea, first);
  if (newRow) addToolBarBreak(Qt::TopToolBarArea);
  addToolBar(Qt::TopToolBarArea, second);
  first->setVisible(firstShown);
  second->setVisible(secondShown);
}

void TVX_Graphs::WriteGraphSection() {
  TIniFile ini(ZVFormPlacementGraphs ? ZVFormPlacementGraphs->SaveName() : SettingsFileName());
  const QString s = ZVFormPlacementGraphs ? ZVFormPlacementGraphs->GetSaveKey() : kSection;
  ini.WriteFloat(s, QStringLiteral("StereoSFactor"), FStereoSFactor);
  ini.WriteFloat(s, QStringLiteral("Scale"), FScale);
  ini.WriteInteger(s, QStringLiteral("DiagramPenWidth"), FDiagramPenWidth);
  ini.WriteColor(s, QStringLiteral("DiagramColor"), FDiagramColor);
  ini.WriteInteger(s, QStringLiteral("NumBaryTicks"), FNumBaryTicks);
  ini.WriteInteger(s, QStringLiteral("TypeOfMarks"), FTypeOfMarks);
  ini.WriteBool(s, QStringLiteral("TickScale"), FTickScale);
  ini.WriteBool(s, QStringLiteral("VarInset"), FVarInset);
  ini.WriteInteger(s, QStringLiteral("TiePenWidth"), FTiePenWidth);
  ini.WriteColor(s, QStringLiteral("DefTieColor"), FDefTieColor);
  ini.WriteInteger(s, QStringLiteral("InfinityTieLenFac"), FInfinityTieLenFac);
  ini.WriteBool(s, QStringLiteral("TiesFilled"), FTiesFilled);
  ini.WriteInteger(s, QStringLiteral("DefSymbShape"), FDefSymbShape);
  ini.WriteInteger(s, QStringLiteral("DefSymbSize"), FDefSymbSize);
  ini.WriteColor(s, QStringLiteral("DefSymbColor"), FDefSymbColor);
  ini.WriteInteger(s, QStringLiteral("ED"), RoundInt(FEyeDistance));
  ini.WriteInteger(s, QStringLiteral("StereoRot"), RadToDeg(FStereoRot));
  ini.WriteInteger(s, QStringLiteral("RegPenWidth"), FRegPenWidth);
  ini.WriteColor(s, QStringLiteral("RegPenColor"), FRegPenColor);
  ini.WriteBool(s, QStringLiteral("RegClosed"), FRegClosed);
  ini.WriteBool(s, QStringLiteral("RegFilled"), FRegFilled);
  ini.WriteBool(s, QStringLiteral("RegLightFill"), FRegLightFill);
  ini.WriteColor(s, QStringLiteral("PageBkgColor"), GPaintBox->Color());
  ini.WriteInteger(s, QStringLiteral("ZoomStyle"), FZoomStyle);
  ini.WriteBool(s, QStringLiteral("PlotNegPoints"), FPlotNegPoints);
  ini.WriteInteger(s, QStringLiteral("DefaultBMPWidth"), FDefaultBMPWidth);
  ini.WriteBool(s, QStringLiteral("UseDisplayBMPSize"), FUseDisplayBMPSize);
  ini.WriteString(s, QStringLiteral("LabelFontName"), FLabelFont.Name);
  ini.WriteInteger(s, QStringLiteral("LabelFontSize"), FLabelFont.Size());
  ini.WriteColor(s, QStringLiteral("LabelFontColor"), FLabelFont.Color);
  ini.WriteString(s, QStringLiteral("ApexFontName"), FApexFont.Name);
  ini.WriteInteger(s, QStringLiteral("ApexFontSize"), FApexFont.Size());
  ini.WriteColor(s, QStringLiteral("ApexFontColor"), FApexFont.Color);
  // Bars never laid out in this run keep the places the file gave them (or the design's).
  const bool laidOut = BarsLaidOut(GToolBarCommands);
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
  ini.UpdateFile();
}

// ---------------------------------------------------------------------------------------------
// Plot-settings files

void TVX_Graphs::WritePlotSettings(TIniFile& Ini) {
  const QString d3 = QStringLiteral("3D"), sym = QStringLiteral("Symbol"), sc = QStringLiteral("Scales"),
                pens = QStringLiteral("Pens"), fonts = QStringLiteral("Fonts");
  Ini.WriteInteger(d3, QStringLiteral("Z_Rot"), RadToDeg(FZRot));
  Ini.WriteInteger(d3, QStringLiteral("X_Rot"), RadToDeg(FXRot));
  Ini.WriteInteger(d3, QStringLiteral("Y_Rot"), RadToDeg(FStereoRot));
  Ini.WriteInteger(d3, QStringLiteral("EyeDistance"), RoundInt(FEyeDistance));
  Ini.WriteInteger(sym, QStringLiteral("DefaultSymbolSize"), FDefSymbSize);
  Ini.WriteInteger(sym, QStringLiteral("DefSymShape"), FDefSymbShape);
  Ini.WriteFloat(sc, QStringLiteral("StereoSFactor"), FStereoSFactor);
  Ini.WriteFloat(sc, QStringLiteral("Scale"), FScale);
  Ini.WriteInteger(pens, QStringLiteral("DefaultDiagramPenWidth"), FDiagramPenWidth);
  Ini.WriteInteger(pens, QStringLiteral("DefaultTiePenWidth"), FTiePenWidth);
  Ini.WriteInteger(sc, QStringLiteral("InfinityTieLenFac"), FInfinityTieLenFac);
  Ini.WriteString(fonts, QStringLiteral("LabelFontName"), FLabelFont.Name);
  Ini.WriteInteger(fonts, QStringLiteral("LabelFontSize"), FLabelFont.Size());
  Ini.WriteString(fonts, QStringLiteral("ApexFontName"), FApexFont.Name);
  Ini.WriteInteger(fonts, QStringLiteral("ApexFontSize"), FApexFont.Size());
}

void TVX_Graphs::ReadPlotSettings(const TIniFile& Ini) {
  const QString d3 = QStringLiteral("3D"), sym = QStringLiteral("Symbol"), sc = QStringLiteral("Scales"),
                pens = QStringLiteral("Pens"), fonts = QStringLiteral("Fonts");
  ReadScales(Ini, sc, FStereoSFactor, FScale);
  // Any whole number of degrees is a valid rotation; only the stereo effect has a range.
  FZRot = DegToRad(Ini.ReadInteger(d3, QStringLiteral("Z_Rot"), 21));
  FXRot = DegToRad(Ini.ReadInteger(d3, QStringLiteral("X_Rot"), -54));
  FStereoRot = DegToRad(ReadClamped(Ini, d3, QStringLiteral("Y_Rot"), 5, kMinStereoRot, kMaxStereoRot));
  FEyeDistance = ReadClamped(Ini, d3, QStringLiteral("EyeDistance"), 5, kMinEyeDistance, kMaxEyeDistance);
  FDefSymbSize = ReadClamped(Ini, sym, QStringLiteral("DefaultSymbolSize"), 30, kMinSymbSize, kMaxSymbSize);
  FDefSymbShape = static_cast<uint8_t>(ReadClamped(Ini, sym, QStringLiteral("DefSymShape"), 2, 0, kMaxSymbShape));
  FTiePenWidth = ReadClamped(Ini, pens, QStringLiteral("DefaultTiePenWidth"), 1, kMinPenWidth, kMaxPenWidth);
  FInfinityTieLenFac =
      ReadClamped(Ini, sc, QStringLiteral("InfinityTieLenFac"), 3, kMinInfTieLen, kMaxInfTieLen);
  FDiagramPenWidth = ReadClamped(Ini, pens, QStringLiteral("DefaultDiagramPenWidth"), 5, kMinPenWidth, kMaxPenWidth);
  ReadFont(Ini, fonts, QStringLiteral("Label"), FLabelFont, QStringLiteral("Times New Roman"), 8);
  ReadFont(Ini, fonts, QStringLiteral("Apex"), FApexFont, QStringLiteral("Arial"), 12);
}

void TVX_Graphs::SaveCurrentPlotSettings1Click(QObject*) {
  // The data file's name without its folder, less the four characters from its first dot on.
  QString proposed = DataFileName();
  const qsizetype dot = proposed.indexOf(QLatin1Char('.'));
  if (dot >= 0) proposed.remove(dot, 4);
  TFileDialogRequest r;
  r.Title = QStringLiteral("Save Plot Settings");
  r.Filter = kVxgFilter;
  r.DefaultExt = QStringLiteral("vxg");
  r.FileName = proposed;
  r.OverwritePrompt = true;
  if (!UiServices().SaveFileDialog(r)) return;
  if (QLatin1Char('.') + QFileInfo(r.FileName).suffix().toUpper() != QLatin1String(".VXG")) {
    UiServices().MessageDlg(kVxgTypeError, mtError, mbOKOnly, 0);
    return;
  }
  TIniFile ini(r.FileName);
  WritePlotSettings(ini);
  if (!ini.UpdateFile())
    UiServices().MessageDlg(QStringLiteral("Cannot create file \"%1\".").arg(QDir::toNativeSeparators(r.FileName)),
                            mtError, mbOKOnly, 0);
}

void TVX_Graphs::LoadPlotSettings1Click(QObject*) {
  TFileDialogRequest r;
  r.Title = QStringLiteral("Load Plot Settings");
  r.Filter = kVxgFilter;
  r.DefaultExt = QStringLiteral("vxg");
  r.OverwritePrompt = false;
  if (!UiServices().OpenFileDialog(r)) return;
  {
    const TIniFile ini(r.FileName);
    ReadPlotSettings(ini);
  }
  FReproject = true;
  RepaintPlot();
  if (VX_Settings) VX_Settings->LoadFromGraphs();
}

// ---------------------------------------------------------------------------------------------
// [VX_Sett]

TSettDockState ReadSettDockState(const QString& IniFileName, int DefaultTop, int DefaultLeft) {
  const TIniFile ini(IniFileName);
  TSettDockState st;
  st.Dock = ini.ReadBool(kSettSection, QStringLiteral("SettDock"), true);
  st.Vis = ini.ReadBool(kSettSection, QStringLiteral("SettVis"), true);
  st.Top = ini.ReadInteger(kSettSection, QStringLiteral("SettTop"), DefaultTop);
  st.Left = ini.ReadInteger(kSettSection, QStringLiteral("SettLeft"), DefaultLeft);
  return st;
}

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
  TSettDockState st = StoredDockState(this);
  st.Dock = Docked();
  if (st.Dock) {
    st.Vis = !isHidden();
  } else {
    // Floating: the visibility to restore when the graphs window shows, and the window's place.
    st.Vis = VX_Graphs && VX_Graphs->isVisible() ? isVisible() : (VX_Graphs && VX_Graphs->FSettingsWasVisible);
    st.Top = y();
    st.Left = x();
  }
  WriteSettDockState(SettingsFileName(), st);
}
