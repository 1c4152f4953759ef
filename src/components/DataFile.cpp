#include "components/DataFile.h"

#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <new>
#include <utility>

#include "components/SheetCodec.h"
#include "components/SheetModel.h"
#include "components/SheetWriter.h"
#include "platform/TextCodec.h"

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

// The sheet's new contents from Load; memory running out and a file that fails to read are told,
// not thrown, and leave the sheet as it was.
template <class F>
TDataLoadResult LoadTold(F&& Load) {
  TDataLoadResult r;
  try {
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

// The cell formats of the header slots, given to the new sheet before it becomes the sheet: the
// cells' texts and the new sheet's events find them. A load that fails makes no sheet.
TNewSheetPrepare CellFormatsOf(const QStringList& HeaderSlots) {
  return [&HeaderSlots](TSheetModel& Fresh) { ApplyHeaderSlots(Fresh, HeaderSlots, haCellFormats); };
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
  return LoadTold([&] {
    return LoadFromStrings(Sheet, Lines, HasNamesLine, ApplyCellFormats ? CellFormatsOf(HeaderSlots) : nullptr);
  });
}

TDataLoadResult ReadDataBytes(TSheetModel& Sheet, std::shared_ptr<const TByteSource> Bytes, bool HasNamesLine) {
  // The header lines are taken while the bytes are first read, before the new sheet is made.
  QStringList headerSlots = EmptyHeaderSlots();
  TDataLoadResult r = LoadTold([&] {
    const TSheetBytes text(std::move(Bytes));
    QStringList own = text.OtherLines();
    TakeHeaderLines(own, headerSlots);
    return LoadFromBytes(Sheet, text, HasNamesLine, CellFormatsOf(headerSlots));
  });
  if (!r.Loaded()) return r;
  r.Description = headerSlots[0];
  // Widths wait for the cells: a variable hidden by its width would not take its tag.
  ApplyHeaderSlots(Sheet, headerSlots, haLayout);
  return r;
}

TDataLoadResult ReadDataFile(TSheetModel& Sheet, const QString& FileName, bool HasNamesLine) {
  TDataLoadResult r;
  std::shared_ptr<const TByteSource> bytes = OpenFileBytes(FileName, &r.Error);
  if (!bytes) {
    r.Status = dlUnreadable;
    return r;
  }
  r = ReadDataBytes(Sheet, std::move(bytes), HasNamesLine);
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
      const QString summary = DataFileSummary(QFileInfo(FileName).fileName(), Info.Version, Info.SavedOn,
                                              Sheet.RowCount() - 1, Sheet.ColCount() - 1);
      header = NativeHeaderLines(summary, Info.Description, SheetVarFormats(Sheet));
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
  if (written) Sheet.SetSaved(true);
  return written;
}
