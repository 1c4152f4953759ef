// The data window's printing, printer set-up and About command.
#include "datawindow/VXMainPrint.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <algorithm>
#include <memory>

#include "components/ZVDataSheet.h"
#include "datawindow/VXAboutBox.h"
#include "datawindow/VXMain.h"
#include "platform/DateTimeUtil.h"
#include "platform/Printer.h"
#include "platform/UiServices.h"

namespace {

// Put before every printed line of a job.
const QString kIndent = QStringLiteral("   ");

// A font sized in pixels is meant for the screen: carry its size over to the printer in points,
// or it would come out at the printer's pixel size.
QFont PrinterFont(const QFont& Font) {
  QFont f = Font;
  // Only a font with no point size and a pixel size is converted. For example, 12 pixels at 96 dpi
  // gives 9 points; the max() guards against a dpi of 0.
  if (f.pointSizeF() <= 0 && f.pixelSize() > 0) {
    double dpi = 96;
    if (const QScreen* s = QGuiApplication::primaryScreen()) dpi = s->logicalDotsPerInchY();
    f.setPointSizeF(f.pixelSize() * 72.0 / std::max(1.0, dpi));
  }
  // Pieces are placed by the sum of their characters' advances: no kerning between them.
  f.setKerning(false);
  return f;
}

}  // namespace

// ---- Headless parts ----

std::vector<TTextPage> LayoutPlainText(const QStringList& Lines, const TPlainTextMetrics& M) {
  // Always returns at least one page, even for no lines, since the first page exists before any
  // line is laid out.
  std::vector<TTextPage> pages(1);
  const int tab = std::max(1, M.TabWidth);
  int y = 0;
  bool lineOnPage = false;
  // Starts the next visual line: on a new page when it would not fit below the last one.
  auto nextLine = [&] {
    if (lineOnPage) {
      y += M.LineHeight;
      if (y + M.LineHeight > M.PageHeight) {
        pages.emplace_back();
        y = 0;
      }
    }
    lineOnPage = true;
  };

  for (const QString& line : Lines) {
    nextLine();
    int x = 0;
    int runX = 0;
    QString run;
    auto flush = [&] {
      if (!run.isEmpty()) pages.back().push_back(TTextRun{runX, y, run});
      run.clear();
    };
    for (qsizetype i = 0; i < line.size();) {
      // A surrogate pair is measured and placed as one character.
      const qsizetype n = (line[i].isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate()) ? 2 : 1;
      const QString ch = line.mid(i, n);
      if (ch == QLatin1String("\t")) {
        flush();
        // Moves to the next multiple of the tab width, always forward: with a width of 8, both 16
        // and 17 go to 24.
        const int stop = (x / tab + 1) * tab;
        // The x > 0 test keeps a tab at the start of a line from breaking again and again.
        if (stop > M.PageWidth && x > 0) {
          // The tab stop lies beyond the page: the rest goes on at the start of the next line.
          nextLine();
          x = 0;
        } else {
          x = stop;
        }
        runX = x;
        i += n;
        continue;
      }
      // With no width function every character is 0 wide, so nothing wraps.
      const int w = M.TextWidth ? M.TextWidth(ch) : 0;
      // Wraps character by character. A character wider than the page is still placed when it
      // starts a line, so the loop always moves on.
      if (x + w > M.PageWidth && x > 0) {
        flush();
        nextLine();
        x = 0;
        runX = 0;
      }
      if (run.isEmpty()) runX = x;
      run += ch;
      x += w;
      i += n;
    }
    flush();
  }
  return pages;
}

QStringList LinePrinterJobLines(const QStringList& Lines) {
  // Two blank lines start each job, followed by every line with the indent put in front.
  QStringList job{QString(), QString()};
  job.reserve(Lines.size() + 2);
  for (const QString& s : Lines) job << kIndent + s;
  return job;
}

// Builds a header line, a description line, the column names (selection only) and the display text
// of the range. Returns false and leaves Lines untouched when the range has no cases or variables.
bool SheetPrintLines(TSheetModel* Grid, bool SelectionOnly, const QString& FileName, const QString& Description,
                     const QString& DateTimeText, QStringList& Lines) {
  TGridRect rect;
  int rows = 0;
  int cols = 0;
  QString names;
  if (SelectionOnly) {
    rect = Grid->Selection();
    // Column 0 and row 0 are moved out of the selection; the column names are printed as their own
    // line instead.
    if (rect.Left == 0) rect.Left = 1;
    if (rect.Top == 0) rect.Top = 1;
    rows = rect.Bottom - rect.Top + 1;
    cols = rect.Right - rect.Left + 1;
    QStringList visible;
    for (int c = rect.Left; c <= rect.Right; ++c)
      if (!Grid->IsColHidden(c)) visible << Grid->GetColName(c);
    names = visible.join(QLatin1Char('\t'));
  } else {
    // The whole sheet starts at row 0, so its first data line comes from that row; the case count
    // leaves it out, as it does column 0.
    rect = TGridRect{1, 0, Grid->ColCount() - 1, Grid->RowCount() - 1};
    rows = Grid->RowCount() - 1;
    cols = Grid->ColCount() - 1;
  }
  // Lines is changed only once the range is known to be non-empty.
  if (rows <= 0 || cols <= 0) return false;

  Lines.clear();
  Grid->RangeToStrings(Lines, rect, rtoDisplayText);
  if (SelectionOnly) Lines.prepend(names);
  Lines.prepend(QStringLiteral(";;") + Description);
  Lines.prepend(QStringLiteral("; ") + QFileInfo(FileName).fileName() + QStringLiteral(" - Printed on ") +
                DateTimeText + QStringLiteral(" Cases: ") + QString::number(rows) + QStringLiteral(" Variables: ") +
                QString::number(cols));
  return true;
}

// ---- The window's commands ----

void TVX_Main::PrintLines(const QStringList& Lines, const QFont& Font, TColor FontColor) {
  // No printer, or a painter that cannot start on it, ends the call without printing or reporting
  // anything.
  QPrinter* printer = TPrinter::Instance().QtPrinter();
  if (!printer) return;
  printer->setDocName(QStringLiteral("(Dezavu) ") + QFileInfo(FFileName).fileName());
  QPainter painter;
  if (!painter.begin(printer)) return;
  painter.setFont(PrinterFont(Font));
  painter.setPen(ToQColor(FontColor));
  painter.setBackgroundMode(Qt::TransparentMode);
  painter.setBrush(Qt::NoBrush);
  const QFontMetrics fm = painter.fontMetrics();

  // The cache holds one measurement per distinct character, since the layout asks for the width of
  // each character it places.
  QHash<QString, int> widths;  // one measurement per distinct character
  TPlainTextMetrics m;
  m.PageWidth = printer->width();
  m.PageHeight = printer->height();
  m.LineHeight = fm.height();
  // A tab is 8 average characters wide.
  m.TabWidth = 8 * fm.averageCharWidth();
  m.TextWidth = [&](const QString& Ch) {
    auto it = widths.find(Ch);
    if (it == widths.end()) it = widths.insert(Ch, fm.horizontalAdvance(Ch));
    return it.value();
  };
  const std::vector<TTextPage> pages = LayoutPlainText(LinePrinterJobLines(Lines), m);
  for (size_t p = 0; p < pages.size(); ++p) {
    if (p > 0) printer->newPage();
    // A run's Y is the top of its line, so the font's ascent is added to reach the baseline that
    // drawText expects.
    for (const TTextRun& r : pages[p]) painter.drawText(r.X, r.Y + fm.ascent(), r.Text);
  }
  painter.end();
}

// A set OnCheckPrinter hook decides instead of the printer's own check.
bool TVX_Main::CheckPrinter() { return OnCheckPrinter ? OnCheckPrinter() : TPrinter::Instance().Usable(); }

void TVX_Main::WSPrint1Click(QObject*) {
  int copies = 1;
  bool selectionOnly = false;
  if (!UiServices().PrintDialog(copies, selectionOnly, true)) return;
  if (!CheckPrinter()) return;
  QStringList lines;
  if (!SheetPrintLines(&ZVDataSheet1->Model(), selectionOnly, FFileName, FDescription,
                       FormatDateTime(QStringLiteral("ddddd tt"), Now()), lines))
    return;
  // A copy count below 1 is raised to 1.
  if (QPrinter* p = TPrinter::Instance().QtPrinter()) p->setCopyCount(std::max(1, copies));
  PrintLines(lines, ZVDataSheet1->font());
  if (OnLayoutPage) OnLayoutPage();
}

void TVX_Main::PrintSetup1Click(QObject*) {
  if (!UiServices().PrinterSetupDialog()) return;
  CheckPrinter();  // a failure has shown its own message; the page is laid out regardless
  if (OnLayoutPage) OnLayoutPage();
}

void TVX_Main::About1Click(QObject*) {
  // The clear guard is destroyed before the box, so VX_AboutBox is set back to null on any exit
  // and never points at a deleted box.
  std::unique_ptr<TVX_AboutBox> box(new TVX_AboutBox(nullptr));
  VX_AboutBox = box.get();
  struct TClear {
    ~TClear() { VX_AboutBox = nullptr; }
  } clear;
  box->LabelVersion->setText(QStringLiteral("Version ") + VersionText);
  box->LabelBuildInfo->setText(BuildInfoText);
  box->exec();
}
