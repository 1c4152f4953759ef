#pragma once
// The Plot Info dialog: what the graphs window shows and why cases are missing from the plot. The
// Info page lists the plot type, the switches that decide which cases can be plotted, the case
// counts, the printer and the page sizes; the Warnings page reruns the coordinate computation with
// the warnings log on and shows the log, which can also be opened in the TextPad.
#include <QDialog>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "graphs/VXPlotEngine.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// What the Info page tells, from plain values: one text per label, top to bottom.
struct TPlotInfoValues {
  TPlotPage PlotPage = ppSingleTetrahedron;
  bool PlotNegPoints = false;
  bool CoordScaling = false;
  int Tagged = 0;
  int CasesPlotted = 0;
  int HitCount = 0;
  QString Printer;  // empty when the system lists none
  int PrinterPageWidth = 0;
  int PrinterPageHeight = 0;
  double PrinterPxPerTenthMM = 0;
  double Zoom = 1;
  int PageWidth = 0;
  int PageHeight = 0;
};
QStringList PlotInfoTexts(const TPlotInfoValues& V);

class TVX_PlotInfo : public QDialog {
  Q_OBJECT

 public:
  explicit TVX_PlotInfo(QWidget* AOwner = nullptr);

  // Calls into windows of a higher layer, installed by the data window.
  struct TLinks {
    // Starts a new TextPad document (Sender as the asker), puts the lines of the log file FileName
    // into it and shows the TextPad.
    std::function<void(QObject* Sender, const QString& FileName)> ViewInTextPad;
  };
  static TLinks Links;

  QTabWidget* PageControl = nullptr;
  QWidget* TabSheetInfo = nullptr;
  QWidget* TabSheetPWarnings = nullptr;
  QLabel* LabelPlotType = nullptr;
  QLabel* LabelNegPlotting = nullptr;
  QLabel* LabelCoordScaling = nullptr;
  QLabel* LabelNTagged = nullptr;
  QLabel* LabelPlotted = nullptr;
  QLabel* LabelNonPlotted = nullptr;
  QLabel* LabelTotalPointsPlotted = nullptr;
  QLabel* LabelCurPrinter = nullptr;
  QLabel* LabelActualSizeMM = nullptr;
  QLabel* LabelZoomScale = nullptr;
  QLabel* LabelScreenSizePX = nullptr;
  QPlainTextEdit* RichEditWarnings = nullptr;
  QPushButton* SButtonToTextPad = nullptr;
  QPushButton* ButtonOk = nullptr;
  QPushButton* ButtonHelp = nullptr;

  void FormCreate();
  void FillInfo();
  void SButtonToTextPadClick(QObject* Sender);

  // Whether the Warnings page's tab is shown.
  bool WarningsPageVisible() const;
};

// The name the graphs window's callers know the dialog by.
using TVX_PlotInfoDlg = TVX_PlotInfo;
