// Speed and memory of the data sheet on a 100,000-case by 20-variable numeric sheet.
// Goals: at least 10 M cells filled per second, at most 32 heap bytes per numeric cell, a sort of
// all cases on a number key under 20 ms. Opening and saving a file: bench_open. The BM_Store...
// benchmarks measure the compact cell store (TSheetCells) on its own.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <QApplication>
#include <QStringList>
#include <array>
#include <cmath>
#include <random>

#include "BenchMemory.h"
#include "components/SheetCells.h"
#include "components/ZVDataSheet.h"
#include "platform/Locale.h"

namespace {

constexpr int kCols = 20;
constexpr int kRows = 100000;

// Numeric texts of mixed magnitudes and lengths, as a data file holds them.
const QStringList& NumberTexts() {
  static const QStringList texts = [] {
    QStringList t;
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> mant(0.0, 1.0);
    std::uniform_int_distribution<int> mag(-3, 4);
    for (int i = 0; i < 65536; ++i) {
      const double v = mant(rng) * std::pow(10.0, mag(rng));
      t << QString::number(v, 'g', 3 + i % 6);
    }
    return t;
  }();
  return texts;
}

void Fill(TZVDataSheet& s) {
  const QStringList& t = NumberTexts();
  int k = 0;
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kCols; ++c) s.SetCell(c, r, t[k++ & 65535]);
}

// Heap in use, large blocks that malloc maps on their own included (not the sheet's cell block,
// which the sheet maps itself).
size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

void BM_FillNumeric(benchmark::State& state) {
  double bytesPerCell = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto s = std::make_unique<TZVDataSheet>();
    s->NewSheet(kCols, kRows);
    malloc_trim(0);
    const size_t before = HeapInUse();
    state.ResumeTiming();
    Fill(*s);
    state.PauseTiming();
    bytesPerCell = double(HeapInUse() - before) / (double(kCols) * kRows);
    s.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kCols) * kRows);
  state.counters["heap_bytes_per_cell"] = bytesPerCell;
}
BENCHMARK(BM_FillNumeric)->Unit(benchmark::kMillisecond)->Iterations(3);

// Whole-sheet memory, resident: the cell block, the rows, texts and attributes.
void BM_SheetMemory(benchmark::State& state) {
  double bytesPerCell = 0;
  for (auto _ : state) {
    malloc_trim(0);
    const double before = benchmem::AnonResident();
    auto s = std::make_unique<TZVDataSheet>();
    s->NewSheet(kCols, kRows);
    Fill(*s);
    bytesPerCell = (benchmem::AnonResident() - before) / (double(kCols) * kRows);
  }
  state.counters["total_bytes_per_numeric_cell"] = bytesPerCell;
}
BENCHMARK(BM_SheetMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

TZVDataSheet& FilledSheet() {
  static TZVDataSheet* s = [] {
    auto* sheet = new TZVDataSheet();
    sheet->NewSheet(kCols, kRows);
    Fill(*sheet);
    return sheet;
  }();
  return *s;
}

void BM_TaggedMatrix(benchmark::State& state) {
  TZVDataSheet& s = FilledSheet();
  s.TagCols(1, kCols, true);
  TDynFloatMatrix m;
  for (auto _ : state) {
    const bool ok = s.GetTaggedMatrix(m, 1, kRows, true);
    benchmark::DoNotOptimize(ok);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kCols) * kRows);
}
BENCHMARK(BM_TaggedMatrix)->Unit(benchmark::kMillisecond);

// The whole sheet as tab text, the layout of a plain data file (about 15 MB).
const QStringList& SheetLines() {
  static const QStringList lines = [] {
    QStringList l;
    FilledSheet().SaveToStrings(l);
    return l;
  }();
  return lines;
}

void BM_LoadFromStrings(benchmark::State& state) {
  const QStringList& lines = SheetLines();
  qint64 bytes = 0;
  for (const QString& l : lines) bytes += l.size() + 2;
  for (auto _ : state) {
    state.PauseTiming();
    auto s = std::make_unique<TZVDataSheet>();
    state.ResumeTiming();
    const TPasteResult r = s->LoadFromStrings(lines, true);
    benchmark::DoNotOptimize(r);
    state.PauseTiming();
    s.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["text_MB"] = double(bytes) / 1e6;
}
// Threaded: timed on the wall clock.
BENCHMARK(BM_LoadFromStrings)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_SaveToStrings(benchmark::State& state) {
  TZVDataSheet& s = FilledSheet();
  s.SetSaveFormat(ffTSVTextOnly);
  for (auto _ : state) {
    QStringList lines;
    s.SaveToStrings(lines);
    benchmark::DoNotOptimize(lines);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kCols) * kRows);
}
BENCHMARK(BM_SaveToStrings)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A number text of mixed magnitude and length drawn afresh for every cell, so that a column's
// keys do not repeat (the 65,536 shared texts come back every 16,384 rows of 20 variables).
QString FreshNumberText(std::mt19937& Rng, int K) {
  std::uniform_real_distribution<double> mant(0.0, 1.0);
  std::uniform_int_distribution<int> mag(-3, 4);
  return QString::number(mant(Rng) * std::pow(10.0, mag(Rng)), 'g', 5 + K % 6);
}

// Sorting all 100,000 cases on one variable, undo snapshot included; each run sorts on another
// column, so the rows are really reordered every time. Column kCols holds one text, which makes
// its sort compare display texts.
TZVDataSheet& SortSheet() {
  static TZVDataSheet* s = [] {
    auto* sheet = new TZVDataSheet();
    sheet->NewSheet(kCols, kRows);
    std::mt19937 rng(7);
    int k = 0;
    for (int r = 1; r <= kRows; ++r)
      for (int c = 1; c <= kCols; ++c) sheet->SetCell(c, r, FreshNumberText(rng, k++));
    sheet->SetCell(kCols, 1, QStringLiteral("text"));
    return sheet;
  }();
  return *s;
}

// The sort key's values in row order are ascending.
bool SortedOn(TZVDataSheet& s, int Col) {
  double prev = -HUGE_VAL;
  for (int r = 1; r < s.RowCount(); ++r) {
    double v = 0;
    if (!s.GetNumber(Col, r, v) || v < prev) return false;
    prev = v;
  }
  return true;
}

void BM_SortRowsNumbers(benchmark::State& state) {
  TZVDataSheet& s = SortSheet();
  int col = 0;
  for (auto _ : state) {
    col = col % (kCols - 1) + 1;
    s.SortRows(col, 1, kRows);
    state.PauseTiming();
    if (!SortedOn(s, col)) state.SkipWithError("rows not in the key's order");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kRows));
}
BENCHMARK(BM_SortRowsNumbers)->Unit(benchmark::kMillisecond);

void BM_SortRowsTexts(benchmark::State& state) {
  TZVDataSheet& s = SortSheet();
  bool down = false;
  for (auto _ : state) {
    down = !down;
    s.SetSortDirection(down ? sdDescending : sdAscending);
    s.SortRows(kCols, 1, kRows);
    state.PauseTiming();
    // the one text sorts after every number going up, first going down
    if (s.Cells(kCols, down ? 1 : kRows) != QStringLiteral("text")) state.SkipWithError("text not in its place");
    state.ResumeTiming();
  }
  s.SetSortDirection(sdAscending);
  state.SetItemsProcessed(state.iterations() * int64_t(kRows));
}
BENCHMARK(BM_SortRowsTexts)->Unit(benchmark::kMillisecond);

// Pasting 4 whole columns of 1,000,000 cases (names line first, as a whole-column copy puts them
// on the clipboard) with its undo record, and undoing that paste. Every paste changes every cell:
// the lines alternate between the sheet's first rows and the same rows one case further up.
// fresh_undo:1 drops the undo record before each paste, as after an undo: the paste's copy of the
// cells then takes fresh memory, which costs more than the copy. The goal: under 1 s each.
constexpr int kPasteCols = 4;
constexpr int kPasteRows = 1000000;

TZVDataSheet& PasteSheet() {
  static TZVDataSheet* s = [] {
    auto* sheet = new TZVDataSheet();
    sheet->NewSheet(kPasteCols, kPasteRows);
    const QStringList& t = NumberTexts();
    int k = 0;
    for (int r = 1; r <= kPasteRows; ++r)
      for (int c = 1; c <= kPasteCols; ++c) sheet->SetCell(c, r, t[k++ & 65535]);
    return sheet;
  }();
  return *s;
}

// The two sets of lines; the sheet holds set PasteState().
const QStringList& PasteLines(int Set) {
  static const std::array<QStringList, 2> lines = [] {
    QStringList l;
    TGridRect cols{1, 0, kPasteCols, kPasteRows};
    PasteSheet().RangeToStrings(l, cols, rtoTagMarks | rtoIncludeHidden);
    QStringList up = l;
    up.move(1, kPasteRows);
    return std::array<QStringList, 2>{l, up};
  }();
  return lines[Set];
}
int& PasteState() {
  static int set = 0;
  return set;
}

// The sheet's cases at the start, middle and end read as the set's lines.
bool HoldsLines(TZVDataSheet& s, int Set) {
  for (int r : {1, kPasteRows / 2, kPasteRows}) {
    QStringList l;
    TGridRect row{1, r, kPasteCols, r};
    s.RangeToStrings(l, row, rtoIncludeHidden);
    if (l.size() != 1 || l[0] != PasteLines(Set)[r]) return false;
  }
  return true;
}

TPasteResult PasteOtherLines(TZVDataSheet& s) {
  TGridRect cols{1, 0, kPasteCols, kPasteRows};
  PasteState() = 1 - PasteState();
  return s.PasteStrings(PasteLines(PasteState()), cols, true);
}

void BM_PasteWholeColumns1M(benchmark::State& state) {
  TZVDataSheet& s = PasteSheet();
  PasteLines(0);
  for (auto _ : state) {
    if (state.range(0)) {
      state.PauseTiming();
      s.SaveUndo(ukNone, TGridRect{});
      state.ResumeTiming();
    }
    if (PasteOtherLines(s) != 0) state.SkipWithError("paste refused");
  }
  if (!HoldsLines(s, PasteState())) state.SkipWithError("the paste did not write the lines");
  state.SetItemsProcessed(state.iterations() * int64_t(kPasteCols) * kPasteRows);
}
BENCHMARK(BM_PasteWholeColumns1M)->ArgName("fresh_undo")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)
    ->Iterations(3)->UseRealTime();

void BM_UndoPasteWholeColumns1M(benchmark::State& state) {
  TZVDataSheet& s = PasteSheet();
  for (auto _ : state) {
    state.PauseTiming();
    const int before = PasteState();
    if (PasteOtherLines(s) != 0) state.SkipWithError("paste refused");
    state.ResumeTiming();
    s.Undo();
    state.PauseTiming();
    PasteState() = before;
    if (!HoldsLines(s, before)) state.SkipWithError("undo did not bring the cells back");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kPasteCols) * kPasteRows);
}
BENCHMARK(BM_UndoPasteWholeColumns1M)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Copying 4 whole columns of 1,000,000 cases (the clipboard's lines and the clip buffer), cutting
// them (the copy, then their deletion with its undo record) and undoing the cut.
TZVDataSheet& CutSheet() {
  static TZVDataSheet* s = [] {
    auto* sheet = new TZVDataSheet();
    sheet->NewSheet(kPasteCols + 2, kPasteRows);
    const QStringList& t = NumberTexts();
    int k = 0;
    for (int r = 1; r <= kPasteRows; ++r)
      for (int c = 1; c <= kPasteCols + 2; ++c) sheet->SetCell(c, r, t[k++ & 65535]);
    return sheet;
  }();
  return *s;
}

void SelectCutColumns(TZVDataSheet& s) { s.SetSelection(TGridRect{2, 0, kPasteCols + 1, kPasteRows}); }

void BM_CopyWholeColumns1M(benchmark::State& state) {
  TZVDataSheet& s = CutSheet();
  SelectCutColumns(s);
  for (auto _ : state) {
    const QString text = s.Model().CopySelection();
    if (text.count(QLatin1Char('\n')) != kPasteRows + 1 || s.ClipKind() != cbColumns)
      state.SkipWithError("nothing copied");
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kPasteCols) * kPasteRows);
}
BENCHMARK(BM_CopyWholeColumns1M)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_CutWholeColumns1M(benchmark::State& state) {
  TZVDataSheet& s = CutSheet();
  const bool undo = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    SelectCutColumns(s);
    if (undo) {
      s.Model().CutSelection();
      state.ResumeTiming();
      s.Undo();
    } else {
      state.ResumeTiming();
      s.Model().CutSelection();
      state.PauseTiming();
      s.Undo();
      state.ResumeTiming();
    }
    state.PauseTiming();
    if (s.ColCount() != kPasteCols + 3) state.SkipWithError("the columns did not come back");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kPasteCols) * kPasteRows);
}
BENCHMARK(BM_CutWholeColumns1M)->ArgName("undo")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)
    ->UseRealTime();

// The first sort of 1,000,000 cases of 20 number variables just loaded from text, as after
// File > Open, and the next sort of the same sheet (on another variable): the first may cost no
// more than the next. Every cell is drawn on its own, so that the first sort leaves the next
// one's keys as shuffled as they were. Its peers: BM_SortAfterOpen of bench_open.
const QStringList& MillionCaseLines() {
  static const QStringList lines = [] {
    std::mt19937 rng(11);
    QStringList l;
    QString names;
    for (int c = 1; c <= kCols; ++c) names += (c > 1 ? QStringLiteral("\tV") : QStringLiteral("V")) + QString::number(c);
    l << names;
    int k = 0;
    for (int r = 0; r < 1000000; ++r) {
      QString line = FreshNumberText(rng, k++);
      for (int c = 1; c < kCols; ++c) line += QLatin1Char('\t') + FreshNumberText(rng, k++);
      l << line;
    }
    return l;
  }();
  return lines;
}

// Pages the process touched for the first time (minor page faults) so far.
long FreshPages() {
  struct rusage u {};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt;
}

// Fresh pages are what a first sort pays for (slow to touch on some machines, virtual ones most):
// their count per sort is shown beside the time.
void BM_SortAfterLoad(benchmark::State& state) {
  const bool first = state.range(0) == 0;
  long fresh = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto s = std::make_unique<TZVDataSheet>();
    s->LoadFromStrings(MillionCaseLines(), true);
    if (!first) s->SortRows(3, 1, s->RowCount() - 1);
    const long before = FreshPages();
    state.ResumeTiming();
    s->SortRows(2, 1, s->RowCount() - 1);
    state.PauseTiming();
    fresh += FreshPages() - before;
    if (!SortedOn(*s, 2)) state.SkipWithError("rows not in the key's order");
    s.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
  state.counters["fresh_pages_per_sort"] = double(fresh) / double(state.iterations());
}
BENCHMARK(BM_SortAfterLoad)->ArgName("sorted_before")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- the compact cell store on its own ----

void FillStore(TSheetCells& s) {
  const QStringList& t = NumberTexts();
  int k = 0;
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kCols; ++c) s.StoreCellText(c, r, t[k++ & 65535]);
}

// Parse and store of every cell; the memory the store holds afterwards (its rows included) per
// cell, resident: its cell block is mapped on its own, outside malloc's figures.
void BM_StoreFill(benchmark::State& state) {
  double bytesPerCell = 0;
  for (auto _ : state) {
    state.PauseTiming();
    malloc_trim(0);
    const double before = benchmem::AnonResident();
    auto s = std::make_unique<TSheetCells>();
    s->Resize(kCols + 1, kRows + 1);
    state.ResumeTiming();
    FillStore(*s);
    state.PauseTiming();
    bytesPerCell = (benchmem::AnonResident() - before) / (double(kCols) * kRows);
    s.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kCols) * kRows);
  state.counters["total_bytes_per_numeric_cell"] = bytesPerCell;
}
BENCHMARK(BM_StoreFill)->Unit(benchmark::kMillisecond)->Iterations(3);

TSheetCells& FilledStore() {
  static TSheetCells* s = [] {
    auto* store = new TSheetCells();
    store->Resize(kCols + 1, kRows + 1);
    FillStore(*store);
    return store;
  }();
  return *s;
}

// The texts of all cells: the full-precision ones saving writes (ValueText), or the ones shown
// under the default fixed format (DisplayText), both made on demand from the values.
void BM_StoreTexts(benchmark::State& state, QString (TSheetCells::*Text)(int, int) const) {
  const TSheetCells& s = FilledStore();
  for (auto _ : state)
    for (int r = 1; r <= kRows; ++r)
      for (int c = 1; c <= kCols; ++c) benchmark::DoNotOptimize((s.*Text)(c, r));
  state.SetItemsProcessed(state.iterations() * int64_t(kCols) * kRows);
}
BENCHMARK_CAPTURE(BM_StoreTexts, ValueText, &TSheetCells::ValueText)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_StoreTexts, DisplayText, &TSheetCells::DisplayText)->Unit(benchmark::kMillisecond)->Iterations(3);

// The tab-separated lines of a plain data file made from the store: what saving the sheet will
// do once it sits on the store (compare BM_SaveToStrings).
void BM_StoreSaveLines(benchmark::State& state) {
  const TSheetCells& s = FilledStore();
  for (auto _ : state) {
    QStringList lines;
    lines.reserve(kRows + 1);
    for (int r = 0; r <= kRows; ++r) {
      QString line;
      line.reserve(kCols * 12);
      for (int c = 1; c <= kCols; ++c) {
        if (c > 1) line += QLatin1Char('\t');
        if (r == 0)
          line += s.Text(c, 0);
        else
          s.AppendValueText(line, c, r);
      }
      lines << line;
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kCols) * kRows);
}
BENCHMARK(BM_StoreSaveLines)->Unit(benchmark::kMillisecond)->Iterations(3);

// Reversing the order of all cases: rows move by reference.
void BM_StorePermuteRows(benchmark::State& state) {
  TSheetCells& s = FilledStore();
  std::vector<int> order(kRows);
  for (int k = 0; k < kRows; ++k) order[k] = kRows - k;
  for (auto _ : state) s.PermuteRows(1, order);
  state.SetItemsProcessed(state.iterations() * int64_t(kRows));
}
BENCHMARK(BM_StorePermuteRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  SetFormatSettings(FixedFormatSettings());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
