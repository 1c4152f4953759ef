// Reading RTF that repeats one paragraph format with the most tab stops over many paragraphs:
// the time per paragraph must not grow with the number of paragraphs or tab stops.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTextDocument>

#include "platform/Rtf.h"

namespace {

QByteArray ManyParagraphs(int Tabs, int Paragraphs) {
  QByteArray rtf = "{\\rtf1 ";
  for (int i = 0; i < Tabs; ++i) rtf += "\\tx1";
  for (int i = 0; i < Paragraphs; ++i) rtf += "\\par";
  rtf += '}';
  return rtf;
}

void BM_ReadRtfParagraphsWithTabs(benchmark::State& state) {
  const QByteArray rtf = ManyParagraphs(int(state.range(0)), int(state.range(1)));
  for (auto _ : state) {
    QTextDocument doc;
    ReadRtf(rtf, doc, 96);
    benchmark::DoNotOptimize(doc.blockCount());
  }
  state.SetItemsProcessed(state.iterations() * state.range(1));
}
BENCHMARK(BM_ReadRtfParagraphsWithTabs)->Args({256, 10000})->Args({256, 100000})->Args({0, 100000})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
