/*
 * Builds the Matrix Analysis Wizard's report as text: ReportHeaderLines gives a new report's
 * opening lines, matrices are added row by row to the FOutput buffer, and FlushOutput hands the
 * buffer to the TextPad, empties it and sets the tab stops for the current number format. Every
 * hand-over, whether or not its link is set, raises the Written count.
 */
#include "matrix/MWizReport.h"

#include <algorithm>

QStringList ReportHeaderLines(const TMWizReportHeader& H) {
  const QString rule(75, QLatin1Char('-'));
  QStringList lines;
  lines << QStringLiteral("Matrix analysis results. (Dezavu %1)").arg(H.VersionText);
  const QString& file = H.DataFileName;
  // The name follows the last slash or backslash; with neither, lastIndexOf gives -1 and the whole
  // text is kept.
  const QString name = file.mid(std::max(file.lastIndexOf(QLatin1Char('/')), file.lastIndexOf(QLatin1Char('\\'))) + 1);
  lines << QStringLiteral("Data from: ") + name + QStringLiteral(" - ") + H.DateTimeText;
  lines << rule;
  QString rows;
  // Each case row is followed by a tab, so the caption falls into the column after the last case.
  for (int row : H.CaseRows) rows += QString::number(row) + QLatin1Char('\t');
  lines << rows + QStringLiteral("(Case numbers)");
  if (H.Labels) lines << H.LabelsLine;
  if (H.Comments) {
    QString comments;
    for (const QString& c : H.CommentTexts) comments += c + QLatin1Char('\t');
    lines << comments + H.CommentCaption;
  }
  lines << rule;
  return lines;
}

int ReportColumnWidth(int Format) {
  return Format >= 0 && Format < MatrixFormatCount ? MatrixFormatWidths[Format] : 25;
}

void TMWizReport::SetTextPadTabs(int TabCount) {
  ++FWritten;
  if (Links.SetTabStops) Links.SetTabStops(TabCount, ReportColumnWidth(Format()));
}

void TMWizReport::FlushOutput(int TabCount) {
  ++FWritten;
  if (Links.AddLines) Links.AddLines(FOutput);
  FOutput.clear();
  // Tab stops follow the lines, so one flush raises the count twice.
  SetTextPadTabs(TabCount);
}

void TMWizReport::OutputHeader(const TMWizReportHeader& Header, int TabCount) {
  ++FWritten;
  if (Links.NewDocument) Links.NewDocument();
  FOutput = ReportHeaderLines(Header);
  FlushOutput(TabCount);
}

void TMWizReport::AddRows(const std::function<QString(int Row)>& RowText, int Rows, const QString& Title,
                          bool WithNames) {
  // Each block opens with a blank line and its title; row i gets the name of input row i after a
  // tab.
  FOutput << QString() << Title;
  for (int i = 1; i <= Rows; ++i) {
    QString line = RowText(i);
    if (WithNames) line += QLatin1Char('\t') + (Links.VarName ? Links.VarName(i) : QString());
    FOutput << line;
  }
}

void TMWizReport::OutputMatrix(const TMatrix& Matrix, int Rows, const QString& Title, bool WithNames, int Cols,
                               bool FitColumns) {
  const int f = Format();
  AddRows([&](int i) { return MatrixRowText(Matrix, i, Cols, f, FitColumns); }, Rows, Title, WithNames);
  // One tab stop more than the columns, for the name column.
  FlushOutput(Cols + 1);
}

void TMWizReport::OutputMatrix(const TVector& Vector, int Rows, const QString& Title, bool WithNames, int Cols) {
  const int f = Format();
  AddRows([&](int i) { return MatrixRowText(Vector, i, Cols, f); }, Rows, Title, WithNames);
  FlushOutput(Cols + 1);
}
