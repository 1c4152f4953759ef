// The plot settings reader (.vxg files) on any file. Whatever it reads, the settings it writes
// read back to the same settings: a second write gives the same file. What it read is painted
// too, each of the three pages of a plot of a few cases, onto a recording canvas: the paint pass
// with every setting the reader lets through, without the cost of rasterising it.
#include <cstddef>
#include <cstdint>

#include <QComboBox>

#include "components/ZVDataSheet.h"
#include "fuzz/FuzzSupport.h"
#include "graphs/VXGraphs.h"
#include "graphs/Vxsett.h"
#include "platform/Canvas.h"
#include "platform/IniFile.h"

namespace {

class THost : public IGraphsHost {
 public:
  QString FileName() const override { return QStringLiteral("Untitled.vxp"); }
  bool RowMarkers() const override { return false; }
  bool ColMarkers() const override { return false; }
  void SetGraphsLinked(bool) override {}
};

// The graphs window and its settings window on a sheet of four variables and a few tagged cases,
// the four apexes chosen, as the program wires them.
TVX_Graphs& Graphs() {
  static TVX_Graphs* g = [] {
    fuzz::App();
    static TZVDataSheet sheet;
    static THost host;
    sheet.NewSheet(4, 5);
    const char* rows[5][4] = {{"1", "2", "3", "4"},
                              {"0.5", "0.25", "0.125", "0.125"},
                              {"-1", "2", "1", "0"},
                              {"3", "", "1", "1"},
                              {"1e-300", "1e300", "1", "2"}};
    for (int r = 1; r <= 5; ++r) {
      for (int c = 1; c <= 4; ++c) sheet.SetCell(c, r, QString::fromLatin1(rows[r - 1][c - 1]));
      sheet.TagRow(r);
    }
    auto* w = new TVX_Graphs;
    VX_Graphs = w;
    VX_Settings = new TVX_Settings(nullptr, w);
    w->ZVDataSheet1 = &sheet;
    w->Host = &host;
    if (!w->AllocRows(sheet.RowCount(), false)) fuzz::Fail("the plot takes the cases");
    w->RebuildVariableLists(false);
    for (int i = 0; i < 4; ++i) {
      QComboBox* box = w->ApexChooser(i);
      box->setCurrentIndex(i + 1);
      w->GCBoxChange(box);
    }
    return w;
  }();
  return *g;
}

void PaintPages(TVX_Graphs& G) {
  TPlotEngine& e = G.Engine();
  const TPlotPage page = e.PlotPage();
  // The stereo page first: its views leave the projection stale, so the single view projects anew.
  for (const TPlotPage p : {ppStereoPair, ppSingleTetrahedron, ppTriangularPlot}) {
    e.SetPlotPage(p);
    e.SetPageMetrics(800, 600, 96.0 / 254.0, 1.0);
    TRecordingCanvas canvas;
    G.PaintPage(canvas, ptBitmap);
  }
  e.SetPlotPage(page);
}

QByteArray Written(TVX_Graphs& G, const QString& FileName) {
  QFile::remove(FileName);
  {
    TIniFile ini(FileName);
    G.WritePlotSettings(ini);
  }
  return fuzz::ReadFile(FileName);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace fuzz;
  TVX_Graphs& g = Graphs();
  App();
  const QString in = Path(QStringLiteral("in.vxg")), a = Path(QStringLiteral("a.vxg")),
                b = Path(QStringLiteral("b.vxg"));
  WriteFile(in, data, size);
  {
    const TIniFile ini(in);
    g.ReadPlotSettings(ini);
  }
  PaintPages(g);
  const QByteArray first = Written(g, a);
  {
    const TIniFile ini(a);
    g.ReadPlotSettings(ini);
  }
  Check(Written(g, b) == first, "written plot settings read back to the same settings");
  return 0;
}
