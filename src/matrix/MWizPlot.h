#pragma once
// The singular-value plot of the Matrix Analysis Wizard's Model page, painted onto any canvas from
// plain values: the singular values on a decade scale from 10^-14 to 10^2 with the two zero
// thresholds.
#include <vector>

class TCanvas;

struct TSVPlotData {
  std::vector<double> Values;  // the singular values in ascending order
  double NumericZT = 0;
  double GuessZT = 0;
  double GapValue = 0;
};

// The plot on a client area of Wd x Ht pixels; with fewer than two values, the axis only.
void PaintSingularValuePlot(TCanvas& Canvas, int Wd, int Ht, const TSVPlotData& Data);
