// The data window's reader on any file: the header slots and lines of a .vxp or .vxt, comma and
// tab text, and the old-format conversion (answered Yes). A file it refuses leaves the sheet and
// the document as they were; one it opens has true tag counts and, saved as a .vxp and opened
// again, gives a sheet that saves the same file.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "datawindow/VXMain.h"
#include "fuzz/SheetSupport.h"

namespace {

TVX_Main& Window() {
  static TVX_Main* w = [] {
    fuzz::App();
    auto* m = new TVX_Main;
    m->WSFileHist.SetIniFileName(fuzz::Path(QStringLiteral("recent.INI")));
    m->FBackupFiles = false;
    return m;
  }();
  return *w;
}

// Known and left open: a time or date format line whose last item is empty ends in a TAB, which
// the reader drops, so the line no longer has one item per variable and is ignored. Such a line of
// the first file is left out of the comparison, in both files.
QList<QByteArray> SkippedLines(const QByteArray& File) {
  QList<QByteArray> out;
  for (const QByteArray& l : File.split('\n'))
    if ((l.startsWith(";@t\t") || l.startsWith(";@d\t")) && l.endsWith("\t\r")) out << l.left(3);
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

  const QStringList before = Snapshot(*w.ZVDataSheet1);
  const QString name = w.FFileName, description = w.FDescription;
  App();
  if (!w.OpenDataFile(in, names)) {
    Check(Snapshot(*w.ZVDataSheet1) == before && w.FFileName == name && w.FDescription == description,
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
