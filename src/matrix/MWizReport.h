#pragma once
// The Matrix Analysis Wizard's report writer without its window: the output buffer, titled
// matrices written into it, the report header, and the flush that appends the buffer to the
// TextPad with the tab stops of the number format. The wizard's steps and the reaction analyses
// write through it; the TextPad is reached through its links.
#include <QString>
#include <QStringList>
#include <functional>

#include "matrix/VXMatrix.h"

// What the reaction analyses write into: the buffer of report lines, a titled matrix added to it
// (which flushes it), and the flush that hands the buffer on with TabCount tab stops.
class TMWizOutput {
 public:
  virtual ~TMWizOutput() = default;
  virtual void ClearOutput() = 0;
  virtual void AddOutput(const QString& Line) = 0;
  virtual void OutputMatrix(const TMatrix& Matrix, int Rows, const QString& Title, bool WithNames, int Cols) = 0;
  virtual void FlushOutput(int TabCount) = 0;
};

// What the report header names.
struct TMWizReportHeader {
  QString VersionText;
  QString DataFileName;     // the data window's file name; written without its folder
  QString DateTimeText;     // when the report was made
  QList<int> CaseRows;      // sheet row of each input column
  bool Labels = false;      // a label variable is chosen
  QString LabelsLine;       // each column label followed by a tab, then the label variable's name
  bool Comments = false;    // a comment variable is chosen
  QStringList CommentTexts; // each case's comment
  QString CommentCaption;   // the comment variable's name
};

// The header lines of a new report, between two rules of 75 "-".
QStringList ReportHeaderLines(const TMWizReportHeader& Header);

// The TextPad's column width in characters for number format Format (25 for an unknown one).
int ReportColumnWidth(int Format);

class TMWizReport : public TMWizOutput {
 public:
  // The TextPad and the wizard's current settings. Unset links do nothing (or answer format 0
  // and empty names).
  struct TLinks {
    std::function<void()> NewDocument;                             // a new, empty TextPad document
    std::function<void(const QStringList& Lines)> AddLines;        // appended to the TextPad's text
    std::function<void(int TabCount, int ColWidthChars)> SetTabStops;
    std::function<int()> Format;                                   // number format 0..3
    std::function<QString(int Row)> VarName;                       // name of input row Row (1-based)
  } Links;

  QStringList FOutput;  // the output buffer

  void ClearOutput() override { FOutput.clear(); }
  void AddOutput(const QString& Line) override { FOutput << Line; }
  void OutputMatrix(const TMatrix& Matrix, int Rows, const QString& Title, bool WithNames, int Cols) override {
    OutputMatrix(Matrix, Rows, Title, WithNames, Cols, false);
  }
  // FitColumns: elements too wide for their column are written in the exponent format.
  void OutputMatrix(const TMatrix& Matrix, int Rows, const QString& Title, bool WithNames, int Cols, bool FitColumns);
  // A vector as a matrix of one row.
  void OutputMatrix(const TVector& Vector, int Rows, const QString& Title, bool WithNames, int Cols);
  void FlushOutput(int TabCount) override;
  void SetTextPadTabs(int TabCount);
  // A new TextPad document that begins with the header.
  void OutputHeader(const TMWizReportHeader& Header, int TabCount);
  // How many times the report was handed to the TextPad (a new document, lines, tab stops): equal
  // counts, the TextPad got nothing in between.
  quint64 Written() const { return FWritten; }

 private:
  int Format() const { return Links.Format ? Links.Format() : 0; }
  quint64 FWritten = 0;
  void AddRows(const std::function<QString(int Row)>& RowText, int Rows, const QString& Title, bool WithNames);
};
