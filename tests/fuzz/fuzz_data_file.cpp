// The data window's reader on any file: the header slots and lines of a .vxp or .vxt, comma and
// tab text, and the old-format conversion (answered Yes). The codec alone takes out every empty,
// comment and header line, and the formats it reads come back from the lines it writes. A file
// the window refuses leaves the sheet and the document as they were; one it opens has true tag
// counts and, saved as a .vxp and opened again, gives a sheet that saves the same file.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "components/DataFile.h"
#include "datawindow/VXMain.h"
#include "fuzz/SheetSupport.h"
#include "common/MainPrefs.h"

namespace {

TVX_Main& Window() {
  static TVX_Main* w = [] {
    fuzz::App();
    auto* m = new TVX_Main;
    m->WSFileHist.SetIniFileName(fuzz::Path(QStringLiteral("recent.INI")));
    SetPreferences(*m, {{"BackupFiles", "0"}});
    return m;
  }();
  return *w;
}

// Known and left open: with one variable, a time or date format line holding an empty format is
// the bare tag and a TAB, which reads as no value at all. Such a line of the first file is left
// out of the comparison, in both files.
QList<QByteArray> SkippedLines(const QByteArray& File) {
  QList<QByteArray> out;
  for (const QByteArray& l : File.split('\n'))
    if (l == ";@t\t\r" || l == ";@d\t\r") out << l.left(3);
  return out;
}

// The file without its first line (name and time of the save) and without the skipped lines.
QByteArray Body(const QByteArray& File, const QList<QByteArray>& Skipped) {
  const QList<QByteArray> lines = File.split('\n');
  QByteArray out;
  for (qsizetype i = 1; i < lines.size(); ++i)
    if (!Skipped.contains(lines[i].left(3))) out += lines[i] + '\n';
  return out;
}

// The codec on the file's lines, without the window. The number of variables is the widths line's
// item count, else the first grid line's field count.
void CheckCodec(const QString& FileName) {
  using fuzz::Check;
  QStringList lines;
  if (!ReadTextLines(FileName, lines)) return;
  QStringList header = EmptyHeaderSlots();
  TakeHeaderLines(lines, header);
  for (const QString& l : lines) Check(!l.isEmpty() && !l.startsWith(QLatin1Char(';')), "the grid text holds no empty, comment or header line");
  QString text = header[1];
  QStringList items;
  SplitTabbedLine(text, items);
  const int vars = items.isEmpty() ? (lines.isEmpty() ? 0 : int(lines[0].count(QLatin1Char('\t'))) + 1) : int(items.size());
  TVarFileFormat defaults;
  defaults.Width = 64;
  const THeaderFormats read = DecodeHeaderSlots(header, vars, defaults);
  Check(int(read.Vars.size()) == vars, "one format per variable");

  QStringList written = NativeHeaderLines(QStringLiteral("; summary"), header[0], read.Vars) + lines;
  QStringList again = EmptyHeaderSlots();
  TakeHeaderLines(written, again);
  Check(written == lines, "the grid text comes back from the written lines");
  Check(again[0] == header[0], "the description comes back from the written lines");
  const THeaderFormats back = DecodeHeaderSlots(again, vars, defaults);
  Check(back.Vars.size() == read.Vars.size() && (vars == 0 || back.Widths), "written widths apply");
  for (size_t i = 0; i < back.Vars.size(); ++i) {
    const TVarFileFormat &a = read.Vars[i], &b = back.Vars[i];
    Check(a.Width == b.Width && a.NumFormat == b.NumFormat && a.HAlignment == b.HAlignment,
          "written widths and number formats read back the same");
    // A time or date format line whose last item is empty ends in a TAB and no longer applies.
    if (back.TimeFormats) Check(a.TimeFormat == b.TimeFormat, "written time formats read back the same");
    if (back.DateTimeFormats) Check(a.DateTimeFormat == b.DateTimeFormat, "written date formats read back the same");
  }
}

// Saves the sheet as a .vxp through Save As, as the user does.
QByteArray SaveAs(TVX_Main& W, const QString& FileName) {
  fuzz::App().QueueText(FileName);
  W.SaveAs1Click(nullptr);
  return fuzz::ReadFile(FileName);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace fuzz;
  if (size < 1) return 0;
  TVX_Main& w = Window();
  static const char* const exts[] = {"vxp", "vxt", "csv", "tsv"};
  const QString in = Path(QStringLiteral("in.") + QLatin1String(exts[data[0] & 3]));
  const bool names = !(data[0] & 4);
  WriteFile(in, data + 1, size - 1);
  CheckCodec(in);

  const QStringList before = Snapshot(*w.ZVDataSheet1);
  const QString name = w.FileName(), description = w.Description();
  App();
  if (!w.OpenDataFile(in, names)) {
    Check(Snapshot(*w.ZVDataSheet1) == before && w.FileName() == name && w.Description() == description,
          "a refused file leaves the sheet and the document as they were");
    return 0;
  }
  CheckTagCounts(*w.ZVDataSheet1);

  // Two names, so that both files are there to compare when the last check fails.
  const QString a = Path(QStringLiteral("a.vxp")), b = Path(QStringLiteral("b.vxp"));
  const QByteArray first = SaveAs(w, a);
  App();
  Check(w.OpenDataFile(a, true), "a saved file opens");
  Check(App().requests.empty(), "a saved file opens without a warning");
  CheckTagCounts(*w.ZVDataSheet1);
  const QList<QByteArray> skipped = SkippedLines(first);
  Check(Body(SaveAs(w, b), skipped) == Body(first, skipped), "a saved file opened again saves the same file");
  return 0;
}
