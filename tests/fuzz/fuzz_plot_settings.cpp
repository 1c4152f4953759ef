// The plot settings reader (.vxg files) on any file. Whatever it reads, the settings it writes
// read back to the same settings: a second write gives the same file.
#include <cstddef>
#include <cstdint>

#include "components/ZVDataSheet.h"
#include "fuzz/FuzzSupport.h"
#include "graphs/VXGraphs.h"
#include "platform/IniFile.h"

namespace {

class THost : public IGraphsHost {
 public:
  QString FileName() const override { return QStringLiteral("Untitled.vxp"); }
  bool RowMarkers() const override { return false; }
  bool ColMarkers() const override { return false; }
  void SetGraphsLinked(bool) override {}
};

TVX_Graphs& Graphs() {
  static TVX_Graphs* g = [] {
    fuzz::App();
    static TZVDataSheet sheet;
    static THost host;
    auto* w = new TVX_Graphs;
    w->ZVDataSheet1 = &sheet;
    w->Host = &host;
    return w;
  }();
  return *g;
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
  const QByteArray first = Written(g, a);
  {
    const TIniFile ini(a);
    g.ReadPlotSettings(ini);
  }
  Check(Written(g, b) == first, "written plot settings read back to the same settings");
  return 0;
}
