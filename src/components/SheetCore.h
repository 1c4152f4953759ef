#pragma once
// Lowest of the sheet's three headless units: the parts a sheet is made of, holding no sheet
// (SheetCells stores the cells, SheetModel is the whole sheet). Here: the cell values and column
// attributes, the parsing of a typed text and the texts shown for a value, the
// layout of sheet text, the tag-flag table, the search match and the copies kept for the undo and
// the clip buffer. None of it needs a window; the sheet model (SheetModel) works through it.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "components/CommaText.h"
#include "components/TextPool.h"
#include "platform/CellStore.h"
#include "platform/Classes.h"
#include "platform/SideBySide.h"
#include "platform/SysUtils.h"

// ---- cells ----

enum TCellKind : uint8_t { ckText, ckNumber, ckDateTime, ckTime, ckNone };

// Position classes of GetCellPosKind (bits).
constexpr uint8_t cpOutside = 1;
constexpr uint8_t cpData = 2;
constexpr uint8_t cpLockedPane = 4;
constexpr uint8_t cpColHeader = 8;
constexpr uint8_t cpRowHeader = 16;
constexpr uint8_t cpCorner = 32;

using TPrecision = uint8_t;
using TDigits = uint8_t;
// The ranges of a number format's precision and digits.
constexpr int MinNumPrecision = 2;
constexpr int MaxNumPrecision = 15;
constexpr int MinNumDigits = 0;
constexpr int MaxNumDigits = 15;

struct TNumFormat {
  TFloatFormat Format = ffFixed;
  TPrecision Precision = 15;
  TDigits Digits = 3;
  friend bool operator==(const TNumFormat&, const TNumFormat&) = default;
};

enum TCCHAlignment : uint8_t { caAuto, caLeftJustify, caRightJustify, caCenter };

class TDataCell : public TPersistent {
 public:
  TCellKind Kind = ckText;
  double Number = 0;
  double DateTime = 0;

  void Assign(const TPersistent* Source) override;
};

class TColCell : public TPersistent {
 public:
  TColCell(const QString& ADateTimeFormat, const TNumFormat& ANumFormat, const QString& ATimeFormat,
           TCCHAlignment AHAlignment);

  bool Tagged = false;
  int SavedWidth = 75;
  QString DateTimeFormat;
  QString TimeFormat;
  TNumFormat NumFormat;
  TCCHAlignment HAlignment = caAuto;

  void Assign(const TPersistent* Source) override;
};

// ---- selection, tags, structure ----

enum TSelStatus : uint8_t { ssCells, ssRows, ssColumns, ssAllColumns };

using TEditOptions = uint8_t;
constexpr TEditOptions eoUntagHidden = 1;
constexpr TEditOptions eoCopyHidden = 2;
constexpr TEditOptions eoKeybShortCuts = 4;
constexpr TEditOptions eoCtlColRowDrag = 8;

using TSheetStates = uint8_t;
constexpr TSheetStates stHeaderSizing = 1;
constexpr TSheetStates stInternalMove = 2;
constexpr TSheetStates stUndoing = 4;

enum TUndoKind : uint8_t {
  ukNone = 0,
  ukEdit = 1,
  ukClear = 2,
  ukPaste = 4,
  ukSort = 5,
  ukDeleteCols = 6,
  ukDeleteRows = 7
};

enum TClipKind : uint8_t { cbNone, cbColumns, cbRows };

enum TSizeChangeType : uint8_t {
  sctNewSheet,
  sctColsAdded,
  sctColsInserted,
  sctColsDeleted,
  sctRowsAdded,
  sctRowsInserted,
  sctRowsDeleted
};

// ---- drawing and interaction ----

// Which tagged lines are shaded.
enum TTagBkgMode : uint8_t { tbmNone, tbmTaggedCols, tbmTaggedRows, tbmBoth };

using TDynIntegerArray = std::vector<int32_t>;
using TDynFloatMatrix = std::vector<std::vector<double>>;

// ---- text layouts and clipboard ----

enum TFileFormat : uint8_t { ffTSVTextOnly, ffTSVTextTag, ffCSVTextOnly, ffCSVTextTag };

using TRangeTextOptions = uint8_t;
constexpr TRangeTextOptions rtoTagMarks = 1;
constexpr TRangeTextOptions rtoDisplayText = 2;
constexpr TRangeTextOptions rtoIncludeHidden = 4;

using TPasteResult = uint8_t;
constexpr TPasteResult prNoData = 1;
constexpr TPasteResult prTooFewLines = 2;
constexpr TPasteResult prNoColumns = 4;
constexpr TPasteResult prNoRoomInSheet = 8;
constexpr TPasteResult prNoRoomInSelection = 16;
constexpr TPasteResult prBadRange = 32;
constexpr TPasteResult prExcessFields = 64;
constexpr TPasteResult prMissingFields = 128;

// The largest sheet LoadFromStrings builds: at most MaxSheetCols variables and MaxSheetRows
// cases, and no more than the memory available holds.
constexpr int MaxSheetCols = 65536;
constexpr qint64 MaxSheetRows = 0x7FFFFFFE;

// The longest line of grid text a sheet reads: a cell's text holds fewer than 2^31 characters.
constexpr qint64 MaxLineBytes = 0x7FFFFFFF;

constexpr int HeaderSlotCount = 8;
// The header slot a data file's line of the reader's own stands for: 0 for ";;" (the
// description), 1 to 7 for ";@" and one of w t d P D F h in a line of at least four characters;
// -1 for a comment and any other line.
template <class C>
int HeaderLineSlot(const C* Line, qsizetype Size) {
  if (Size < 2 || Line[0] != C(';')) return -1;
  if (Line[1] == C(';')) return 0;
  if (Size < 4 || Line[1] != C('@')) return -1;
  constexpr char kLetters[] = "wtdPDFh";
  for (int k = 0; k < 7; ++k)
    if (Line[2] == C(kLetters[k])) return k + 1;
  return -1;
}

// Thrown by LoadFromStrings when the text asks for a sheet larger than a sheet can be or than the
// memory available holds, or when memory ran out while the new sheet was filled; the sheet is as
// it was either way. Reason says which, for the user.
class ESheetTooLarge : public std::bad_alloc {
 public:
  explicit ESheetTooLarge(QString AReason) : FReason(std::move(AReason)) {}
  const char* what() const noexcept override { return "the sheet does not fit"; }
  const QString& Reason() const { return FReason; }

 private:
  QString FReason;
};

struct TSearchRange {
  TGridRect Area;
  TGridCoord StartCell;
  TGridCoord EndCell;
};

using TSearchOptions = uint8_t;
constexpr TSearchOptions soFindNext = 1;
constexpr TSearchOptions soMatchCase = 2;
constexpr TSearchOptions soReplace = 4;
constexpr TSearchOptions soReplaceAll = 8;
constexpr TSearchOptions soWholeWord = 16;
constexpr TSearchOptions soReplacePrompt = 32;

// The characters that bound a whole word in a search (TAB, letters, digits, #, _, ~, < and > are
// not among them).
bool IsWordDelimiter(QChar C);

// A block of cells kept apart from the sheet, as plain data: the copies of the undo and the clip
// buffer. It owns the cell objects put into it only as far as the sheet clears them
// (ClearBufferGrid). A number, date-time or time cell is kept as its kind and value, 9 bytes; a
// text cell as its slot in a text pool of its own, as the sheet keeps its texts, 9 bytes and its
// characters. Only a cell with an object, or with both a text and a value, takes a slot beside the
// block. Copying a large block thus allocates nothing per cell, and the fresh memory it takes,
// which costs more than the copy itself, stays small.
class TBufferStringGrid {
 public:
  // Frees every cell object, empties the texts and shrinks to one cell. KeepBlock keeps the memory
  // of a large block for a copy about as large that follows at once.
  void Clear(bool KeepBlock = false);

  TBufferStringGrid() = default;

  int ColCount() const { return m_cols; }
  void SetColCount(int Value) { Resize(std::max(Value, 1), m_rows); }
  int RowCount() const { return m_rows; }
  void SetRowCount(int Value) { Resize(m_cols, std::max(Value, 1)); }
  // Both at once: a block kept by Clear is trimmed only when it is far larger than this size.
  void SetSize(int Cols, int Rows) { Resize(std::max(Cols, 1), std::max(Rows, 1)); }
  QString Cells(int ACol, int ARow) const;
  void SetCells(int ACol, int ARow, const QString& Value);
  // The texts of the cells that keep them in the pool, and a cell's slot there (0 for any other
  // cell): a copy between the sheet and the buffer moves the bytes, not strings.
  const TTextPool& Texts() const { return m_texts; }
  uint32_t TextSlot(int ACol, int ARow) const {
    return Contains(ACol, ARow) && IsPoolText(Index(ACol, ARow)) ? uint32_t(m_values[Index(ACol, ARow)]) : 0;
  }
  // SetCells with the text From holds in Slot.
  void SetPoolText(int ACol, int ARow, const TTextPool& From, uint32_t Slot);
  // Room for the texts of Count cells, Chars characters in all, taken before they are copied.
  void ReserveTexts(size_t Count, size_t Chars) { m_texts.Reserve(Count, Chars); }
  TPersistent* Objects(int ACol, int ARow) const {
    return Contains(ACol, ARow) ? SlotAt(Index(ACol, ARow)).Object : nullptr;
  }
  void SetObjects(int ACol, int ARow, TPersistent* Value) {
    if (!Contains(ACol, ARow)) return;
    const size_t i = Index(ACol, ARow);
    if (HasSlot(i) || Value) TakeSlot(i).Object = Value;
  }
  // A value cell's kind (ckText for any other cell) and value.
  TCellKind ValueKind(int ACol, int ARow) const {
    if (!Contains(ACol, ARow)) return ckText;
    const size_t i = Index(ACol, ARow);
    return HasSlot(i) ? SlotAt(i).Kind : IsPoolText(i) ? ckText : TCellKind(m_kinds[i]);
  }
  double Value(int ACol, int ARow) const {
    if (!Contains(ACol, ARow)) return 0;
    const size_t i = Index(ACol, ARow);
    return HasSlot(i) ? SlotAt(i).Value : IsPoolText(i) ? 0 : m_values[i];
  }
  void SetValue(int ACol, int ARow, TCellKind Kind, double Value) {
    if (!Contains(ACol, ARow)) return;
    const size_t i = Index(ACol, ARow);
    if (HasSlot(i) || IsPoolText(i)) {
      TSlot& slot = TakeSlot(i);
      slot.Kind = Kind;
      slot.Value = Value;
    } else {
      m_kinds[i] = Kind;
      m_values[i] = Value;
    }
  }

 private:
  // A cell with a slot: its kind byte has this bit and its value is the slot's number.
  static constexpr uint8_t kHasSlot = 0x80;
  // A text cell with no value: its value is its text's slot in m_texts.
  static constexpr uint8_t kPoolText = 0x40;
  struct TSlot {
    QString Text;
    TPersistent* Object = nullptr;
    double Value = 0;
    TCellKind Kind = ckText;
  };
  bool Contains(int ACol, int ARow) const { return ACol >= 0 && ARow >= 0 && ACol < m_cols && ARow < m_rows; }
  size_t Index(int ACol, int ARow) const { return size_t(ARow) * size_t(m_cols) + size_t(ACol); }
  bool HasSlot(size_t i) const { return m_kinds[i] & kHasSlot; }
  bool IsPoolText(size_t i) const { return m_kinds[i] & kPoolText; }
  size_t SlotNo(size_t i) const { return size_t(m_values[i]); }
  const TSlot& SlotAt(size_t i) const {
    static const TSlot none;
    return HasSlot(i) ? m_slots[SlotNo(i)] : none;
  }
  // The cell's slot, taken for it when it has none; a pool text moves into it.
  TSlot& TakeSlot(size_t i);
  // Cells keep their places; the objects of cells cut off are not freed.
  void Resize(int Cols, int Rows);
  void DropSlots(size_t From, size_t To);

  // Two blocks, row after row: a copy of a whole column costs no allocation per row.
  std::vector<uint8_t> m_kinds = std::vector<uint8_t>(1);
  std::vector<double> m_values = std::vector<double>(1);
  std::vector<TSlot> m_slots;
  std::vector<size_t> m_freeSlots;  // slots no cell uses
  TTextPool m_texts;
  int m_cols = 1;
  int m_rows = 1;
};

// Replaces TAB, CR and LF by blanks: a cell text or name holding them would split a line or a
// field of every text layout the sheet writes. Characters outside Windows-1252 become "?" here,
// where every text enters the sheet, as the sheet's files would keep them.
QString SanitizeCellText(const QString& Text);

// ---- cell texts ----

// What a typed or loaded text becomes: ckNumber, ckDateTime or ckTime with its value, else ckText.
TCellKind ParseCellText(const QString& Text, double& Value);
// The fast part of ParseCellText: true, with the value, for a plain decimal number (what
// ParseCellText reads as that same ckNumber); false leaves the text to ParseCellText.
bool ParsePlainNumberText(QStringView Text, double& Value);
// The decimal separator of the numbers in data files: the locale's, or "." where Windows-1252 has
// no such character (U+066B of Arabic and Persian locales), which a file would hold as "?".
QChar FileDecimalSeparator();
// The same for a data file's Windows-1252 bytes: SeparatorByte is PlainNumberSeparatorByte() (the
// byte of FileDecimalSeparator), taken once for many fields.
int PlainNumberSeparatorByte();
bool ParsePlainNumberBytes(const char* Text, qsizetype Size, int SeparatorByte, double& Value);
// The text a number shows under a column's number format.
QString NumberDisplayText(double Value, const TNumFormat& Format);
// The text a number, date-time or time cell shows under its column's formats (empty for a text
// cell, whose text is its own).
QString CellDisplayText(TCellKind Kind, double Value, const TColCell& Format);
QString CellDisplayText(const TDataCell& Cell, const TColCell& Format);
// The full-precision text of a cell holding a value (numbers, date-times, times); Text for a text
// cell.
QString CellValueText(TCellKind Kind, double Value, const QString& Text);
QString CellValueText(const TDataCell& Cell, const QString& Text);
// The same text appended to Out (a number without a string of its own: saving makes one per cell).
void AppendCellValueText(QString& Out, TCellKind Kind, double Value, const QString& Text);
// A number format with its fields in their ranges.
TNumFormat ClampNumFormat(TNumFormat Value);

// ---- text layouts ----

// The layout of sheet text, told from its first grid record by IsCommaLayoutLine (comma text or
// tab text), tagged when it starts with the tag marker (and, for comma text, holds a comma).
TFileFormat DetectFileFormat(const QString& FirstLine);
// The number of variables the first line of that layout gives (below 1: none).
qint64 LayoutColumnCount(const QString& FirstLine, TFileFormat Format);
// ---- tags, order ----

// What the flag-vector table of SetColTags / SetRowTags asks for one line: 1 tag, -1 untag, 0 leave.
int TagFlagAction(bool Flag, int Mode, int Action);
// The order that undoes Order, for a block of lines starting at From; empty when Order is not a
// permutation of that block.
std::vector<int> InverseOrder(int From, const std::vector<int>& Order);

// ---- work side by side ----

// Reading or writing at least this many cells is split among threads, at most this many.
constexpr qint64 SheetParallelCells = 200000;
constexpr unsigned SheetMaxThreads = 4;
// Text of at least this many bytes is taken apart into lines side by side.
constexpr qint64 SheetParallelBytes = 1 << 20;
// The sizes work is split at as they are now: the constants above, and the pieces a save or a
// copy makes its text in. Tests and fuzz targets lower them, so that small input reaches the
// splits; set them before the work, not during it.
struct TSheetSplit {
  qint64 Cells = SheetParallelCells;
  qint64 Bytes = SheetParallelBytes;
  qint64 PieceCells = 65536;  // a piece's lines take some 20 bytes a cell
};
TSheetSplit& SheetSplit();
// The threads work on Cells cells is split among (1: the caller's own); the split itself is
// SplitAmongThreads or RunParts.
unsigned SheetThreadCount(qint64 Cells);

// ---- search ----

// Whether a cell text matches: only the first occurrence counts; under soWholeWord it must be
// bounded itself. soMatchCase compares exactly.
bool MatchCellText(const QString& Text, const QString& SearchStr, TSearchOptions Options);
// The text with the search text replaced: every occurrence under soReplaceAll, else the first;
// letter case ignored unless soMatchCase.
QString ReplaceCellText(QString Text, const QString& SearchStr, const QString& ReplaceStr, TSearchOptions Options);

