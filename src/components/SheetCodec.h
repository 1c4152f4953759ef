#pragma once
// The data-file codec: a whole sheet's grid text in its four layouts read into a sheet model and
// written out of it, the header lines a data file carries above the grid text, and the data-file
// bytes taken apart into lines. Headless, over the model's bulk access; the document's load and
// save (DataFile) and the windows use it.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "components/SheetCore.h"
#include "components/SheetModel.h"
#include "components/SheetWriter.h"
#include "platform/TextCodec.h"

// A data file's Windows-1252 bytes taken apart into lines as the sheet reads them (LineScan's
// rule). The grid text is every line that is not empty and does not begin with ";"; the ";"
// lines are the reader's own: of them the header lines are kept apart, decoded, in file order (at
// least the topmost of each kind; comments, however many, are not kept). A line longer than a
// cell can hold (MaxLineBytes), or than the memory free can hold as text, is refused
// (ESheetTooLarge) as it is met. The bytes are read block by block, here to find and count the
// lines and again as the sheet is filled, so the file is never held whole in memory; this object
// shares the source, which lives as long as either of them.
class TSheetBytes {
 public:
  static constexpr qsizetype DefaultBlockBytes = 256 * 1024;
  // The bytes are read BlockBytes at a time; a line longer than that is read whole. A UTF-8
  // byte-order mark before the text is skipped.
  explicit TSheetBytes(std::shared_ptr<const TByteSource> Source, qsizetype BlockBytes = DefaultBlockBytes);
  // The header lines, topmost of each kind among them.
  const QStringList& OtherLines() const { return FOtherLines; }
  // The number of grid text lines and the first of them (empty when there is none).
  qint64 LineCount() const { return FLineCount; }
  QString FirstLine() const;
  qint64 FirstLineBytes() const { return FFirstSize; }

  // A run of whole lines, [From, To) of the source; Line is the index of the first grid line in
  // it, Lines how many it holds. The parts are read side by side.
  struct TPart {
    qint64 From = 0;
    qint64 To = 0;
    qint64 Line = 0;
    qint64 Lines = 0;
  };
  size_t PartCount() const { return FParts.size(); }
  // Part I without the first grid line and what stands before it: that line is read on its own.
  TPart AfterFirstLine(size_t I) const;
  const TByteSource& Source() const { return *FSource; }
  qsizetype BlockBytes() const { return FBlock; }
  // The longest line (or comma record) a reading takes.
  qint64 LineLimit() const { return FLimit; }
  // Comma text whose quoted fields hold line breaks: parts that start at record starts, read by
  // records, so that both readings join the lines of a record alike.
  bool CommaRecords() const { return FCommaRecords; }

 private:
  // Comma text whose quoted fields hold line breaks is read by records: both readings then join
  // the lines of a record alike. The parts then start at record starts.
  void ReadCommaRecords();
  std::shared_ptr<const TByteSource> FSource;
  qsizetype FBlock;
  qint64 FLimit = 0;
  bool FCommaRecords = false;
  std::vector<TPart> FParts;
  QStringList FOtherLines;
  qint64 FLineCount = 0;
  qint64 FFirstPos = -1;  // where the first grid line starts, and its size
  qint64 FFirstSize = 0;
};

// Reading the bytes failed while the new sheet was being filled; the sheet is as it was.
class ESheetReadFailed : public EReadFailed {
 public:
  using EReadFailed::EReadFailed;
};

// What a load does to the new sheet once it is filled, before it becomes the sheet (the column
// formats of a file's header lines): the events of the new sheet find it done.
using TNewSheetPrepare = std::function<void(TSheetModel& Fresh)>;

// ---- the grid text in ----

// Replaces Sheet's contents by the grid text List, the layout told from its first line, HasHeader
// telling a names line; the sheet is built beside the old one and taken only when complete.
// ESheetTooLarge (before the sheet is touched) for text no sheet or no memory left can hold.
TPasteResult LoadFromStrings(TSheetModel& Sheet, const QStringList& List, bool HasHeader,
                             const TNewSheetPrepare& Prepare = {});
// LoadFromStrings of the grid text of Text, parsed straight from its bytes: the same sheet, value
// for value and text for text, as LoadFromStrings of its lines decoded. EReadFailed when its bytes
// cannot be read before the sheet is touched; ESheetReadFailed when they fail or hold other lines
// as the new sheet is filled. Either way the sheet stays as it was.
TPasteResult LoadFromBytes(TSheetModel& Sheet, const TSheetBytes& Text, bool HasHeader,
                           const TNewSheetPrepare& Prepare = {});
// The memory LoadFromBytes judges the sheet of Text (its first line decoded, Cols variables and
// Cases cases, comma text or not) to take as it is read in, and refuses it by when the system has
// less to give.
qint64 SheetNeedBytes(const TSheetBytes& Text, const QString& FirstLine, qint64 Cols, qint64 Cases, bool Comma);

// ---- the grid text out: SheetWriter.h ----

// ---- the header lines ----

// Header slots (HeaderSlotCount, HeaderLineSlot): 0 ";;" description, then ";@w" widths, ";@t"
// time formats, ";@d" date-time formats, ";@P" precisions, ";@D" digit counts, ";@F" float
// formats, ";@h" alignments.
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

// Which of the header slots' column formats ApplyHeaderSlots applies.
enum THeaderApply {
  haAll,          // every format
  haCellFormats,  // the number, date-time and time formats: what the cells' texts follow
  haLayout        // the widths and alignments: what the grid shows them in
};
// Applies the column formats of HeaderSlots to the sheet's variables (each line only where it
// applies).
void ApplyHeaderSlots(TSheetModel& Sheet, const QStringList& HeaderSlots, THeaderApply What = haAll);

// The summary line (never read back): "; " name " (Dezavu " version "). Last saved on " ...
QString DataFileSummary(const QString& FileNameOnly, const QString& Version, const QString& SavedOn, int Cases,
                        int Variables);

// The native file's lines above the grid text: the summary, the description line and the seven
// format lines (TAB and one value per variable).
QStringList NativeHeaderLines(const QString& Summary, const QString& Description,
                              const std::vector<TVarFileFormat>& Vars);
// The formats of Sheet's variables as the native header lines carry them.
std::vector<TVarFileFormat> SheetVarFormats(TSheetModel& Sheet);
