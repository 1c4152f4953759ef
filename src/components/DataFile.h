#pragma once
// The data files of a document: the native ".vxp" (and its template twin ".vxt") and plain TSV and
// CSV text, loaded and saved whole through the sheet codec (SheetCodec), with no window: the
// window asks its questions and shows the results.
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "components/SheetCodec.h"
#include "components/SheetCore.h"

// An earlier-format native file marks with "#" the variables that are NOT in the system set.
// Removes the first "#" from Name and returns false for such a variable; true (in the system set)
// for the others.
bool ConvertOldFormatName(QString& Name);

// A native file read with its names line is of the earlier format when its extension is ".vxp"
// (any case) and its corner cell holds no tag marker.
bool IsOldFormatFile(const QString& FileName, const QString& CornerCell);

// ---- a document's load and save ----

// The extensions a data file may have (any case): ".vxp", ".vxt", ".tsv", ".csv".
bool IsDataFileName(const QString& FileName);

// The grid layout a file of that name is written in: tab text alone for ".tsv", comma text alone
// for ".csv", the tagged native layout for the others.
TFileFormat DataFileFormat(const QString& FileName);

enum TDataLoadStatus {
  dlLoaded,        // the sheet holds the text
  dlUnreadable,    // the file could not be read; Error says why
  dlUnrecognized,  // empty, or text the sheet cannot take
  dlTooLarge       // refused for its size, or memory ran out on the way; Error says why
};

struct TDataLoadResult {
  TDataLoadStatus Status = dlUnrecognized;
  // The sheet's result bits for the grid text; a loaded text may carry prExcessFields and
  // prMissingFields, which the parse warnings tell.
  TPasteResult Parse = 0;
  // The description line of a loaded file.
  QString Description;
  QString Error;
  // A file read with its names line whose corner cell shows the earlier native format.
  bool OldFormat = false;
  bool Loaded() const { return Status == dlLoaded; }
};

// Takes the header lines out of Lines into HeaderSlots and gives the rest to Sheet as its new
// contents. With ApplyCellFormats, the new sheet's columns take the number, date-time and time
// formats of the slots as the sheet takes it.
// Lines is left holding the grid text.
TDataLoadResult LoadDataLines(TSheetModel& Sheet, QStringList& Lines, QStringList& HeaderSlots, bool HasNamesLine,
                              bool ApplyCellFormats = false);

// Reads a data file into Sheet with the formats of its header lines. A file that fails, however far
// it got, leaves the sheet as it was: the new sheet is made beside it and taken only when
// complete.
TDataLoadResult ReadDataFile(TSheetModel& Sheet, const QString& FileName, bool HasNamesLine);
// The same for a data file's bytes from any source (OldFormat is left false: it depends on the
// file's name).
TDataLoadResult ReadDataBytes(TSheetModel& Sheet, std::shared_ptr<const TByteSource> Bytes, bool HasNamesLine);

// An earlier-format sheet: the variables named with "#" lose it and leave the system set, all
// others join it.
void ConvertOldFormatNames(TSheetModel& Sheet);

// What a native file holds beside the sheet.
struct TDataFileInfo {
  QString Description;
  QString Version;  // of the program, in the summary line
  QString SavedOn;  // the time of the save as the summary line shows it
};

// Writes Sheet to FileName in the layout its name asks for (the sheet's corner cell follows the
// layout), through the safe write; with Backup the previous file is kept as name~.ext. Sheet is
// marked saved only once the file is written; false with Error set when it was not.
bool WriteDataFile(TSheetModel& Sheet, const QString& FileName, const TDataFileInfo& Info, bool Backup,
                   QString& Error);
