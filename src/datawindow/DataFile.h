#pragma once
// The native data file ".vxp" (and its template twin ".vxt") as text: taking the header lines out
// of a file's lines, the column formats they carry, and the lines written above the grid text.
// Works on string lists and plain values only; the sheet lays out and parses the grid text itself.
#include <QString>
#include <QStringList>
#include <vector>

#include "components/SheetCore.h"

// Header slots: 0 ";;" description, then ";@w" widths, ";@t" time formats, ";@d" date-time
// formats, ";@P" precisions, ";@D" digit counts, ";@F" float formats, ";@h" alignments.
constexpr int HeaderSlotCount = 8;
QStringList EmptyHeaderSlots();

// Replaces every TAB in Text by CR and sets Items to the resulting lines ("a\tb" gives two items,
// a trailing TAB adds none, an empty text gives none).
void SplitTabbedLine(QString& Text, QStringList& Items);

// Removes empty, comment and header lines from Lines; header texts go into HeaderSlots (grown to
// eight slots). The topmost line of a kind wins. What is left is the grid text, in place.
void TakeHeaderLines(QStringList& Lines, QStringList& HeaderSlots);

// One variable's formats as the header lines carry them.
struct TVarFileFormat {
  int Width = 0;
  QString TimeFormat;
  QString DateTimeFormat;
  TNumFormat NumFormat;
  TCCHAlignment HAlignment = caAuto;
};

// The column formats read from the header slots, one entry per variable. A line applies only
// with exactly one item per variable; number formats always apply (a file without them resets
// every variable to the defaults).
struct THeaderFormats {
  std::vector<TVarFileFormat> Vars;
  bool Widths = false;
  bool TimeFormats = false;
  bool DateTimeFormats = false;
  bool HAlignments = false;
};

// Widest column a data file may ask for; wider values are cut to it.
constexpr int MaxFileColWidth = 32767;

// Reads the column formats of VarCount variables from HeaderSlots. A value that is not an
// integer gives the value of Defaults (its width, number format and alignment); only the low
// byte of a number-format or alignment value counts, precision and digits are clamped to their
// ranges (ClampNumFormat), an unknown format or alignment gives the default, a negative width the
// default.
THeaderFormats DecodeHeaderSlots(const QStringList& HeaderSlots, int VarCount, const TVarFileFormat& Defaults);

// The summary line (never read back): "; " name " (Dezavu " version "). Last saved on " ...
QString DataFileSummary(const QString& FileNameOnly, const QString& Version, const QString& SavedOn, int Cases,
                        int Variables);

// The native file's lines: the summary, the description line, the seven format lines (TAB and
// one value per variable) and then the grid text, which is taken over, not copied.
QStringList NativeFileLines(const QString& Summary, const QString& Description,
                            const std::vector<TVarFileFormat>& Vars, QStringList GridLines);

// An earlier-format native file marks with "#" the variables that are NOT in the system set.
// Removes the first "#" from Name and returns false for such a variable; true (in the system set)
// for the others.
bool ConvertOldFormatName(QString& Name);

// A native file read with its names line is of the earlier format when its extension is ".vxp"
// (any case) and its corner cell holds no tag marker.
bool IsOldFormatFile(const QString& FileName, const QString& CornerCell);
