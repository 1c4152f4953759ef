#pragma once
// The page geometry of the graphs window as plain arithmetic: the page size of each output target,
// the rectangle zoom and the hint of a selected point. The window gathers the inputs from its
// widgets and the printer; nothing here reads a widget.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "graphs/VXPlotEngine.h"
#include "platform/Geometry.h"

// The printable page of the printer, in its pixels.
struct TPrinterPage {
  int Width = 3508;
  int Height = 2480;
  int DPI = 300;
};

// What the page of a target is measured from.
struct TPageSizeInputs {
  TPrinterPage Printer;
  double PageAspect = 3508.0 / 2480.0;
  int ScreenPPI = 96;
  uint8_t ZoomStyle = 0;  // 0 fit to window, 1 actual size, 2 zoomed
  double Zoom = 1.0;
  int ScrollBoxWidth = 0;  // the view the page is fitted to
  int VScrollWidth = 0;
  int PaintBoxWidth = 0;  // the page on the screen
  int PaintBoxHeight = 0;
  bool UseDisplayBMPSize = true;
  int DefaultBMPWidth = 800;
  int DefaultBMPHeight = 566;
};

struct TPageSize {
  int PPI = 96;
  int Width = 1;
  int Height = 1;
  double PxPerTenthMM = 96.0 / 254.0;
  double PageScale = 1;  // page width in inches over the printed page's
};

// A * B / C rounded to the nearest integer, halves to even; 0 when C is 0.
int MulDivRound(int A, int B, int C);
// The printed page's width at the screen's resolution.
int ActualPageWidth(const TPrinterPage& Printer, int ScreenPPI);
TPageSize TargetPageSize(TPageTarget Target, const TPageSizeInputs& In);

struct TZoomView {
  double Zoom = 1.0;
  double ScrollFraction[2] = {0, 0};
};

// The zoom that makes R (page pixels) fill a view of ViewWidth x ViewHeight with scroll bars of
// VScrollWidth, from Zoom and a page of PageWidth x PageHeight: at most ten times per step, within
// 0.01 .. 30, the rectangle's top-left corner scrolled to the view's.
TZoomView ZoomedToRect(const TRect& R, double Zoom, int ViewWidth, int ViewHeight, int VScrollWidth, int PageWidth,
                       int PageHeight);

// The hint of a selected case: "[Row] ", the label text when there is a label variable, then a
// line "name: cell" for each apex shown.
QString SelectionHint(int Row, const std::optional<QString>& Label, const QStringList& ApexNames,
                      const QStringList& ApexCells);
