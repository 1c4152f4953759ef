// Recolouring a script of a few thousand lines by syntax, as the script editor does on every
// compile, run and save.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTextDocument>

#include "components/ZVRichEdit.h"
#include "platform/ScriptSyntax.h"

namespace {

QString MakeScript(int Lines) {
  QString s;
  for (int i = 0; i < Lines; ++i) {
    switch (i % 4) {
      case 0: s += QStringLiteral("for i := 1 to DSheet.MaxRow do begin // row %1\n").arg(i); break;
      case 1: s += QStringLiteral("  DSheet.SetCell(2, i, 'value ' + IntToStr(i * 3.25e2));\n"); break;
      case 2: s += QStringLiteral("  { a comment } if DSheet.IsRowTagged(i) and (x > $FF) then x := x + 1;\n"); break;
      default: s += QStringLiteral("end;\n"); break;
    }
  }
  return s;
}

void BM_ScanScriptSyntax(benchmark::State& state) {
  const QString text = MakeScript(int(state.range(0)));
  // DoNotOptimize keeps the scan's result in use, so the call cannot be dropped from the timed
  // loop.
  for (auto _ : state) benchmark::DoNotOptimize(ScanScriptSyntax(text));
  // Items are script lines, so throughput reads as lines recoloured per second.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ScanScriptSyntax)->Arg(3000)->Unit(benchmark::kMillisecond);

void BM_WriteScriptSyntax(benchmark::State& state) {
  const QString text = MakeScript(int(state.range(0)));
  QTextDocument doc;
  // With undo off, each rewrite leaves no undo record in the document.
  doc.setUndoRedoEnabled(false);
  for (auto _ : state) WriteScriptSyntax(doc, text);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WriteScriptSyntax)->Arg(3000)->Unit(benchmark::kMillisecond);

// The same into the editor's shown text control, layout included.
void BM_RecolourRichEdit(benchmark::State& state) {
  const QString text = MakeScript(int(state.range(0)));
  TZVRichEdit edit;
  edit.setLineWrapMode(QTextEdit::NoWrap);
  edit.resize(600, 400);
  // The widget must be shown at a fixed, unwrapped size so that layout really runs on the
  // offscreen platform.
  edit.show();
  edit.document()->setUndoRedoEnabled(false);
  for (auto _ : state) {
    WriteScriptSyntax(*edit.document(), text);
    // Layout and painting that the rewrite queues run here, inside the timed loop, so they count
    // in the time.
    QApplication::processEvents();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RecolourRichEdit)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The platform has to be set before QApplication is built, so that the benchmark runs without a
  // display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
