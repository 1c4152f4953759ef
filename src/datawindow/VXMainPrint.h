#pragma once
// The data window's plain-text printing, apart from the printer: the lines of a sheet print and
// the page layout of the line printer. TVX_Main::PrintLines draws what these produce.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class TSheetModel;

// One piece of text drawn at X, Y (top of the line) on a page, in printer units from the top-left
// corner of the printable area. A TAB or a line break starts a new piece.
struct TTextRun {
  int X = 0;
  int Y = 0;
  QString Text;
};
using TTextPage = std::vector<TTextRun>;

struct TPlainTextMetrics {
  int PageWidth = 0;   // printable area
  int PageHeight = 0;
  int LineHeight = 0;  // advance from one line to the next
  int TabWidth = 0;    // distance between tab stops
  std::function<int(const QString& Text)> TextWidth;  // advance of one character (or surrogate pair)
};

// Lays Lines out as plain text: tab stops every TabWidth, a line wider than the page breaks at the
// last character that fits, a new page when the next line would not fit. Every job has at least
// one page.
std::vector<TTextPage> LayoutPlainText(const QStringList& Lines, const TPlainTextMetrics& Metrics);

// What the line printer puts on paper for Lines: two empty lines, then every line indented by
// three blanks.
QStringList LinePrinterJobLines(const QStringList& Lines);

// The lines of a sheet print: the summary line, the description line, the names line and the
// displayed cell texts of the whole sheet or of the selection, separated by TAB (hidden lines left
// out). False when the range has no rows or no columns.
bool SheetPrintLines(TSheetModel* Grid, bool SelectionOnly, const QString& FileName, const QString& Description,
                     const QString& DateTimeText, QStringList& Lines);
