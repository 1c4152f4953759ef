#include "datawindow/DataFile.h"

#include <QFileInfo>
#include <algorithm>

#include "platform/TextCodec.h"

namespace {

// Header line letters after ";@", in slot order from slot 1.
const QString kSlotLetters = QStringLiteral("wtdPDFh");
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
  // Walk upward so that the topmost line of a kind is stored last and wins; keep the others.
  std::vector<bool> keep(size_t(Lines.size()), false);
  for (qsizetype i = Lines.size() - 1; i >= 0; --i) {
    const QString& s = Lines[i];
    if (s.isEmpty()) continue;
    if (!s.startsWith(QLatin1Char(';'))) {
      keep[size_t(i)] = true;
      continue;
    }
    if (s.size() >= 2 && s[1] == QLatin1Char(';')) {
      HeaderSlots[0] = s.mid(2);
    } else if (s.size() >= 4 && s[1] == QLatin1Char('@')) {
      const qsizetype k = kSlotLetters.indexOf(s[2]);
      if (k >= 0) HeaderSlots[k + 1] = s.mid(4);
    }
  }
  QStringList rest;
  rest.reserve(Lines.size());
  for (qsizetype i = 0; i < Lines.size(); ++i)
    if (keep[size_t(i)]) rest << Lines[i];
  Lines = std::move(rest);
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
    // A value outside the type's range is clamped (precision, digits) or gives the default (format).
    if (lowByte(precisions, i, v)) f.Precision = uint8_t(std::clamp(v, 2, 15));
    if (lowByte(digits, i, v)) f.Digits = uint8_t(std::clamp(v, 0, 15));
    if (lowByte(formats, i, v) && v <= ffNumber) f.Format = TFloatFormat(v);
    if (lowByte(aligns, i, v) && v <= 3) f.HAlignment = uint8_t(v);
  }
  return out;
}

QString DataFileSummary(const QString& FileNameOnly, const QString& Version, const QString& SavedOn, int Cases,
                        int Variables) {
  return QStringLiteral("; ") + FileNameOnly + QStringLiteral(" (Dezavu ") + Version +
         QStringLiteral("). Last saved on ") + SavedOn + QStringLiteral(". Cases: ") + QString::number(Cases) +
         QStringLiteral(" Variables: ") + QString::number(Variables);
}

QStringList NativeFileLines(const QString& Summary, const QString& Description,
                            const std::vector<TVarFileFormat>& Vars, const QStringList& GridLines) {
  QStringList format(std::begin(kFormatTags), std::end(kFormatTags));
  const QChar tab = QLatin1Char('\t');
  for (const TVarFileFormat& v : Vars) {
    format[0] += tab + QString::number(v.Width);
    format[1] += tab + v.TimeFormat;
    format[2] += tab + v.DateTimeFormat;
    format[3] += tab + QString::number(int(v.Precision));
    format[4] += tab + QString::number(int(v.Digits));
    format[5] += tab + QString::number(int(v.Format));
    format[6] += tab + QString::number(int(v.HAlignment));
  }
  return QStringList{Summary, QStringLiteral(";;") + Description} + format + GridLines;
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
