#pragma once
// What the plot reads of the data sheet, and the readings themselves: the variable list of the
// choosers, the default choice of apex and style variables, and the cell conversions of the style
// variables. The graphs window passes an adapter over its grid; tests pass a plain table.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/Colors.h"

class IPlotSheet {
 public:
  virtual ~IPlotSheet() = default;
  // False while no sheet is linked: nothing else is asked then.
  virtual bool Available() const = 0;
  virtual int RowCount() const = 0;
  virtual int ColCount() const = 0;
  // The cell's text as the sheet shows it.
  virtual QString Cells(int Col, int Row) const = 0;
  // The cell's number; false for an empty, text, date or time cell.
  virtual bool GetNumber(int Col, int Row, double& Value) const = 0;
  virtual QString GetColName(int Col) const = 0;
  virtual bool IsRowTagged(int Row) const = 0;
  virtual bool IsColTagged(int Col) const = 0;
  // The tagged columns in ascending order.
  virtual std::vector<int> TaggedCols() const = 0;
  virtual int TaggedRowCount() const = 0;
};

// The style kinds in the order they are processed everywhere.
enum TStyleKind : uint8_t { skShape, skColor, skSize, skLabel, skTieLine, skLinReg };
constexpr int kStyleKinds = 6;

// The choosers' common item list: "(No Selection)", then the name of every column from 1 on, so an
// item's index is its column.
QStringList PlotVariableItems(const IPlotSheet& Sheet);
// Index of the first item equal to Name ignoring case, else -1.
int FindPlotVariable(const QStringList& Items, const QString& Name);

// The default choice of variables for a sheet: the first four system-set columns for A to D, and
// the last column outside the system set named after each style kind. -1 where nothing is chosen.
struct TPlotVariableChoice {
  std::array<int, 4> Apex = {-1, -1, -1, -1};
  std::array<int, kStyleKinds> Style = {-1, -1, -1, -1, -1, -1};
};
TPlotVariableChoice AutoAssignedPlotVariables(const IPlotSheet& Sheet);

// The shape of a shape cell: an optional "#", then a number whose absolute value, rounded, is taken
// modulo 19. Default for anything else.
uint8_t SymbolShapeOfText(const QString& Text, uint8_t Default);
// The colour of a colour cell: "$" and a hexadecimal colour value, or a colour code 0..14.
TColor SymbolColorOfText(const QString& Text, TColor Default);
// The size of a size cell's number: clamped to the size range and rounded.
int SymbolSizeOfNumber(double Value);
