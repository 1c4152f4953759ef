#include "components/DataFile.h"

#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <new>
#include <utility>

#include "components/SheetModel.h"
#include "components/SheetWriter.h"
#include "platform/TextCodec.h"

namespace {

const QString kFormatTags[] = {QStringLiteral(";@w"), QStringLiteral(";@t"), QStringLiteral(";@d"),
                               QStringLiteral(";@P"), QStringLiteral(";@D"), QStringLiteral(";@F"),
                               QStringLiteral(";@h")};

}  // namespace

QStringList EmptyHeaderSlots() { return QStringList(HeaderSlotCount, QString()); }

void SplitTabbedLine(QString& Text, QStringList& Items) {
  Text.replace(QLatin1Char('\t'), QLatin1Char('\r'));
  Items = SplitLines(Text);
}

void TakeHeaderLines(QStringList& Lines, QStringList& HeaderSlots) {
  while (HeaderSlots.size() < HeaderSlotCount) HeaderSlots << QString();
  // The topmost line of a kind wins: a slot is filled by the first line of its kind only. The
  // grid lines move up over the lines taken out, so the list is walked once and nothing is copied.
  bool filled[HeaderSlotCount] = {};
  qsizetype kept = 0;
  for (qsizetype i = 0; i < Lines.size(); ++i) {
    const QString& s = Lines.at(i);
    if (s.isEmpty()) continue;
    if (s.front() != QLatin1Char(';')) {
      if (kept != i) Lines[kept] = std::move(Lines[i]);
      ++kept;
      continue;
    }
    const int slot = HeaderLineSlot(QStringView(s).utf16(), s.size());
    const qsizetype from = slot == 0 ? 2 : 4;
    if (slot >= 0 && !filled[slot]) {
      HeaderSlots[slot] = s.mid(from);
      filled[slot] = true;
    }
  }
  Lines.resize(kept);
}

THeaderFormats DecodeHeaderSlots(const QStringList& HeaderSlots, int VarCount, const TVarFileFormat& Defaults) {
  THeaderFormats out;
  if (VarCount < 1) return out;
  out.Vars.assign(size_t(VarCount), Defaults);

  // The items of slot k when it has exactly one per variable; an empty list otherwise.
  auto items = [&](int k) {
    QString text = HeaderSlots.value(k);
    // An empty last value (the line ends in TAB) is still a value: the writer puts one item per
    // variable, and a line cut short by one would lose every format of the line.
    const bool emptyLast = text.endsWith(QLatin1Char('\t'));
    QStringList list;
    SplitTabbedLine(text, list);
    if (emptyLast) list << QString();
    if (list.size() != VarCount) list.clear();
    return list;
  };
  // Only the low byte of a number-format or alignment value counts.
  auto lowByte = [](const QStringList& list, int i, int& v) {
    if (i >= list.size() || !TryStrToInt(list[i], v)) return false;
    v &= 0xFF;
    return true;
  };

  const QStringList widths = items(1);
  const QStringList times = items(2);
  const QStringList dates = items(3);
  const QStringList precisions = items(4);
  const QStringList digits = items(5);
  const QStringList formats = items(6);
  const QStringList aligns = items(7);
  out.Widths = !widths.isEmpty();
  out.TimeFormats = !times.isEmpty();
  out.DateTimeFormats = !dates.isEmpty();
  out.HAlignments = !aligns.isEmpty();

  for (int i = 0; i < VarCount; ++i) {
    TVarFileFormat& f = out.Vars[size_t(i)];
    int v = 0;
    if (out.Widths && TryStrToInt(widths[i], v) && v >= 0) f.Width = std::min(v, MaxFileColWidth);
    if (out.TimeFormats) f.TimeFormat = times[i];
    if (out.DateTimeFormats) f.DateTimeFormat = dates[i];
    // A value outside its range is clamped (precision, digits) or gives the default (format).
    TNumFormat nf = f.NumFormat;
    if (lowByte(precisions, i, v)) nf.Precision = TPrecision(v);
    if (lowByte(digits, i, v)) nf.Digits = TDigits(v);
    if (lowByte(formats, i, v) && v <= ffNumber) nf.Format = TFloatFormat(v);
    f.NumFormat = ClampNumFormat(nf);
    if (lowByte(aligns, i, v) && v <= caCenter) f.HAlignment = TCCHAlignment(v);
  }
  return out;
}

QString DataFileSummary(const QString& FileNameOnly, const QString& Version, const QString& SavedOn, int Cases,
                        int Variables) {
  return QStringLiteral("; ") + FileNameOnly + QStringLiteral(" (Dezavu ") + Version +
         QStringLiteral("). Last saved on ") + SavedOn + QStringLiteral(". Cases: ") + QString::number(Cases) +
         QStringLiteral(" Variables: ") + QString::number(Variables);
}

QStringList NativeHeaderLines(const QString& Summary, const QString& Description,
                              const std::vector<TVarFileFormat>& Vars) {
  QStringList format(std::begin(kFormatTags), std::end(kFormatTags));
  const QChar tab = QLatin1Char('\t');
  for (const TVarFileFormat& v : Vars) {
    format[0] += tab + QString::number(v.Width);
    format[1] += tab + v.TimeFormat;
    format[2] += tab + v.DateTimeFormat;
    format[3] += tab + QString::number(int(v.NumFormat.Precision));
    format[4] += tab + QString::number(int(v.NumFormat.Digits));
    format[5] += tab + QString::number(int(v.NumFormat.Format));
    format[6] += tab + QString::number(int(v.HAlignment));
  }
  format.prepend(QStringLiteral(";;") + Description);
  format.prepend(Summary);
  return format;
}

QStringList NativeFileLines(const QString& Summary, const QString& Description, const std::vector<TVarFileFormat>& Vars,
                            QStringList GridLines) {
  const QStringList format = NativeHeaderLines(Summary, Description, Vars);
  GridLines.insert(0, format.size(), QString());
  std::move(format.begin(), format.end(), GridLines.begin());
  return GridLines;
}

bool ConvertOldFormatName(QString& Name) {
  const qsizetype hash = Name.indexOf(QLatin1Char('#'));
  if (hash < 0) return true;
  Name.remove(hash, 1);
  return false;
}

bool IsOldFormatFile(const QString& FileName, const QString& CornerCell) {
  return QFileInfo(FileName).suffix().toLower() == QLatin1String("vxp") && !CornerCell.contains(QChar(TagMarker));
}

// ---- a document's load and save ----

namespace {

QString LowerExt(const QString& FileName) { return QFileInfo(FileName).suffix().toLower(); }

// The cell formats of the header slots go to the new sheet the load makes, as it becomes the
// sheet's contents; a load that fails makes none and the old sheet takes nothing.
class TCellFormatsOnNewSheet {
 public:
  TCellFormatsOnNewSheet(TSheetModel& Sheet, const QStringList* HeaderSlots)
      : FSheet(Sheet), FSlots(HeaderSlots), FOld(Sheet.SheetSizeChangedHook) {
    if (!FSlots) return;
    FSheet.SheetSizeChangedHook = [this](int OldColCount, int OldRowCount, TSizeChangeType ChangeType) {
      if (ChangeType == sctNewSheet && FSlots) ApplyHeaderSlots(FSheet, *std::exchange(FSlots, nullptr), true);
      if (FOld)
        FOld(OldColCount, OldRowCount, ChangeType);
      else
        FSheet.ApplySheetSizeChanged(OldColCount, OldRowCount, ChangeType);
    };
  }
  ~TCellFormatsOnNewSheet() { FSheet.SheetSizeChangedHook = std::move(FOld); }
  TCellFormatsOnNewSheet(const TCellFormatsOnNewSheet&) = delete;
  TCellFormatsOnNewSheet& operator=(const TCellFormatsOnNewSheet&) = delete;

 private:
  TSheetModel& FSheet;
  const QStringList* FSlots;
  std::function<void(int, int, TSizeChangeType)> FOld;
};

// The sheet's new contents from Load, the column formats of FormatSlots (if any) given to the new
// sheet's columns as it is taken; memory running out and a file that fails to read are told, not
// thrown, and leave the sheet as it was.
template <class F>
TDataLoadResult LoadTold(TSheetModel& Sheet, const QStringList* FormatSlots, F&& Load) {
  TDataLoadResult r;
  try {
    TCellFormatsOnNewSheet formats(Sheet, FormatSlots);
    r.Parse = Load();
  } catch (const ESheetTooLarge& e) {
    r.Status = dlTooLarge;
    r.Error = e.Reason();
    return r;
  } catch (const std::bad_alloc&) {
    r.Status = dlTooLarge;
    r.Error = QStringLiteral("Not enough memory to load it.");
    return r;
  } catch (const EReadFailed& e) {
    r.Status = dlUnreadable;
    r.Error = e.Reason();
    return r;
  }
  r.Status = (r.Parse & (prNoData | prTooFewLines | prNoColumns | prBadRange)) ? dlUnrecognized : dlLoaded;
  return r;
}

// A data file's bytes: its header lines go to HeaderSlots, the data part (what is left once the
// header, comment and empty lines are out) is parsed straight into the sheet, which detects the
// layout from its first line.
TDataLoadResult LoadDataBytes(TSheetModel& Sheet, const TByteSource& Bytes, QStringList& HeaderSlots,
                              bool HasNamesLine) {
  // The slots are read only once the new sheet exists, after the header lines are taken.
  return LoadTold(Sheet, &HeaderSlots, [&] {
    const TSheetBytes text(Bytes);
    QStringList own = text.OtherLines();
    TakeHeaderLines(own, HeaderSlots);
    return Sheet.LoadFromBytes(text, HasNamesLine);
  });
}

}  // namespace

bool IsDataFileName(const QString& FileName) {
  const QString ext = LowerExt(FileName);
  return ext == QLatin1String("vxp") || ext == QLatin1String("vxt") || ext == QLatin1String("tsv") ||
         ext == QLatin1String("csv");
}

TFileFormat DataFileFormat(const QString& FileName) {
  const QString ext = LowerExt(FileName);
  if (ext == QLatin1String("tsv")) return ffTSVTextOnly;
  if (ext == QLatin1String("csv")) return ffCSVTextOnly;
  return ffTSVTextTag;
}

TDataLoadResult LoadDataLines(TSheetModel& Sheet, QStringList& Lines, QStringList& HeaderSlots, bool HasNamesLine,
                              bool ApplyCellFormats) {
  TakeHeaderLines(Lines, HeaderSlots);
  return LoadTold(Sheet, ApplyCellFormats ? &HeaderSlots : nullptr,
                  [&] { return Sheet.LoadFromStrings(Lines, HasNamesLine); });
}

void ApplyHeaderSlots(TSheetModel& Sheet, const QStringList& HeaderSlots, bool CellFormatsOnly) {
  ISheetGrid& grid = Sheet.Grid();
  TVarFileFormat defaults;
  defaults.Width = grid.DefaultColWidth();
  defaults.NumFormat = TNumFormat{Sheet.DefNumberFormat(), Sheet.DefNumberPrecision(), Sheet.DefNumberDigits()};
  defaults.HAlignment = Sheet.DefHAlignment();
  const THeaderFormats h = DecodeHeaderSlots(HeaderSlots, Sheet.ColCount() - 1, defaults);
  for (int c = 1; c <= int(h.Vars.size()); ++c) {
    const TVarFileFormat& f = h.Vars[size_t(c - 1)];
    if (h.TimeFormats) Sheet.SetColTimeFormat(c, f.TimeFormat);
    if (h.DateTimeFormats) Sheet.SetColDateTimeFormat(c, f.DateTimeFormat);
    Sheet.SetColNumberFormat(c, f.NumFormat);
    if (CellFormatsOnly) continue;
    if (h.Widths) grid.SetColWidths(c, f.Width);
    if (h.HAlignments) Sheet.SetColHAlignment(c, f.HAlignment);
  }
}

TDataLoadResult ReadDataBytes(TSheetModel& Sheet, const TByteSource& Bytes, bool HasNamesLine) {
  QStringList headerSlots = EmptyHeaderSlots();
  TDataLoadResult r = LoadDataBytes(Sheet, Bytes, headerSlots, HasNamesLine);
  if (!r.Loaded()) return r;
  r.Description = headerSlots[0];
  // The cell formats were applied as the new sheet was made; setting them again costs nothing.
  // Widths wait for the cells: a variable hidden by its width would not take its tag.
  ApplyHeaderSlots(Sheet, headerSlots);
  return r;
}

TDataLoadResult ReadDataFile(TSheetModel& Sheet, const QString& FileName, bool HasNamesLine) {
  TDataLoadResult r;
  const std::unique_ptr<TByteSource> bytes = OpenFileBytes(FileName, &r.Error);
  if (!bytes) {
    r.Status = dlUnreadable;
    return r;
  }
  r = ReadDataBytes(Sheet, *bytes, HasNamesLine);
  r.OldFormat = r.Loaded() && HasNamesLine && IsOldFormatFile(FileName, Sheet.Cells(0, 0));
  return r;
}

void ConvertOldFormatNames(TSheetModel& Sheet) {
  for (int c = 1; c < Sheet.ColCount(); ++c) {
    QString name = Sheet.Cells(c, 0);
    const bool inSystemSet = ConvertOldFormatName(name);
    if (!inSystemSet) Sheet.SetColName(c, name);
    Sheet.TagCols(c, c, inSystemSet);
  }
}

bool WriteDataFile(TSheetModel& Sheet, const QString& FileName, const TDataFileInfo& Info, bool Backup,
                   QString& Error) {
  const TFileFormat format = DataFileFormat(FileName);
  Sheet.SetSaveFormat(format);

  bool written = false;
  try {
    QStringList header;
    if (format == ffTSVTextTag) {
      const ISheetGrid& grid = Sheet.Grid();
      std::vector<TVarFileFormat> vars(size_t(std::max(0, Sheet.ColCount() - 1)));
      for (int c = 1; c < Sheet.ColCount(); ++c) {
        TVarFileFormat& v = vars[size_t(c - 1)];
        v.Width = grid.ColWidths(c);
        v.TimeFormat = Sheet.GetColTimeFormat(c);
        v.DateTimeFormat = Sheet.GetColDateTimeFormat(c);
        v.NumFormat = Sheet.GetColNumberFormat(c);
        v.HAlignment = Sheet.GetColHAlignment(c);
      }
      const QString summary = DataFileSummary(QFileInfo(FileName).fileName(), Info.Version, Info.SavedOn,
                                              Sheet.RowCount() - 1, Sheet.ColCount() - 1);
      header = NativeHeaderLines(summary, Info.Description, vars);
    }
    // The grid text is made and written a piece at a time: a save holds a few pieces besides the
    // sheet, however large the sheet.
    written = WriteFileWith(
        FileName,
        [&](TWriteSink& Sink) {
          QByteArray head;
          for (const QString& line : std::as_const(header)) {
            AppendWin1252(head, line);
            head += "\r\n";
          }
          return Sink.Put(head.constData(), head.size()) && WriteSheetText(Sheet, format, Sink);
        },
        &Error, Backup);
  } catch (const std::bad_alloc&) {
    Error = QStringLiteral("Not enough memory to write it; the file on disk was left as it was.");
    return false;
  }
  // Only a written file counts as saved.
  if (written) Sheet.Saved = true;
  return written;
}
