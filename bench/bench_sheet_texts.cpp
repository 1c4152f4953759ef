// Text work on the sheet model, without a window: a sheet of 1,000,000 cases by 20 variables, 5
// of them texts (names like "Basalt 123456"), the rest numbers. Paste of a text column with its
// undo, Find of a text that only the last case holds, Replace All of a text in every name, the
// undo of a text column's deletion (and the heap its undo takes per text), and reading every text cell as a script's GetCell does.
// Processor time of the whole process; every round's result is checked. Built the same against
// the build before, the two run side by side: the goal is no slower than it.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <array>

#include "components/PlainSheet.h"
#include "platform/Locale.h"

namespace {

constexpr int kCols = 20;
constexpr int kRows = 1000000;
constexpr int kTextCols[] = {2, 6, 10, 14, 18};
const char* const kStones[] = {"Basalt", "Granite", "Gneiss", "Schist", "Marble", "Dolerite", "Andesite"};

QString Name(int Col, int Case, int Set) {
  return QStringLiteral("%1 %2%3").arg(QLatin1String(kStones[(Case + Col) % 7])).arg(Case).arg(Set ? "b" : "");
}

bool IsTextCol(int Col) {
  for (int c : kTextCols)
    if (c == Col) return true;
  return false;
}

TPlainSheet& Sheet() {
  static TPlainSheet* s = [] {
    auto* sheet = new TPlainSheet();
    sheet->NewSheet(kCols, kRows);
    for (int r = 1; r <= kRows; ++r)
      for (int c = 1; c <= kCols; ++c)
        if (IsTextCol(c))
          sheet->SetCell(c, r, Name(c, r, 0));
        else
          sheet->PutNumber(c, r, r * 0.25 + c);
    sheet->SetCell(kTextCols[4], kRows, QStringLiteral("Obsidian last"));
    return sheet;
  }();
  return *s;
}

// Column 2's texts of set 0 or 1, as lines to paste.
const QStringList& ColumnLines(int Set) {
  static const std::array<QStringList, 2> lines = [] {
    std::array<QStringList, 2> l;
    for (int set = 0; set < 2; ++set) {
      l[set].reserve(kRows);
      for (int r = 1; r <= kRows; ++r) l[set] << Name(kTextCols[0], r, set);
    }
    return l;
  }();
  return lines[Set];
}

bool ColumnHolds(TPlainSheet& S, int Col, int Set) {
  for (int r : {1, 2, kRows / 2, kRows - 1})
    if (S.Cells(Col, r) != Name(Col, r, Set)) return false;
  return true;
}

void BM_ModelPasteTextColumn(benchmark::State& state) {
  TPlainSheet& s = Sheet();
  ColumnLines(1);
  int set = 0;
  for (auto _ : state) {
    set = 1 - set;
    TGridRect at{kTextCols[0], 1, kTextCols[0], 1};
    if (s.PasteStrings(ColumnLines(set), at, true) != 0) state.SkipWithError("paste refused");
    state.PauseTiming();
    if (!ColumnHolds(s, kTextCols[0], set) || s.GetUndoKind() != ukPaste) state.SkipWithError("not pasted");
    state.ResumeTiming();
  }
  // Back as the other benchmarks find it.
  if (set) {
    TGridRect at{kTextCols[0], 1, kTextCols[0], 1};
    s.PasteStrings(ColumnLines(0), at, true);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kRows));
}
BENCHMARK(BM_ModelPasteTextColumn)->Unit(benchmark::kMillisecond)->Iterations(4)->MeasureProcessCPUTime();

void SearchAll(TPlainSheet& S, TSearchOptions Options) {
  S.SetSearchOptions(Options);
  S.SetSearchRange(TSearchRange{TGridRect{1, 1, kCols, kRows}, TGridCoord{1, 1}, TGridCoord{kCols, kRows}});
}

void BM_ModelFindText(benchmark::State& state) {
  TPlainSheet& s = Sheet();
  for (auto _ : state) {
    SearchAll(s, 0);
    int count = 0;
    const bool found = s.FindReplace(QStringLiteral("Obsidian"), QString(), count);
    state.PauseTiming();
    if (!found || s.Selection().Top != kRows || s.Selection().Left != kTextCols[4]) state.SkipWithError("not found");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kRows) * kCols);
}
BENCHMARK(BM_ModelFindText)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();

// Every "Basalt" becomes "Basanite" and back, round after round: a seventh of the names.
void BM_ModelReplaceAll(benchmark::State& state) {
  TPlainSheet& s = Sheet();
  bool forth = true;
  for (auto _ : state) {
    SearchAll(s, soReplaceAll | soMatchCase);
    int count = 0;
    if (forth)
      s.FindReplace(QStringLiteral("Basalt"), QStringLiteral("Basanite"), count);
    else
      s.FindReplace(QStringLiteral("Basanite"), QStringLiteral("Basalt"), count);
    state.PauseTiming();
    const int want = 5 * (kRows / 7);
    if (count < want || count > want + 5) state.SkipWithError("a wrong count replaced");
    forth = !forth;
    state.ResumeTiming();
  }
  if (!forth) {
    SearchAll(s, soReplaceAll | soMatchCase);
    int count = 0;
    s.FindReplace(QStringLiteral("Basanite"), QStringLiteral("Basalt"), count);
  }
  if (!ColumnHolds(s, kTextCols[1], 0)) state.SkipWithError("names not back");
  state.SetItemsProcessed(state.iterations() * int64_t(kRows) * kCols);
}
BENCHMARK(BM_ModelReplaceAll)->Unit(benchmark::kMillisecond)->Iterations(4)->MeasureProcessCPUTime();

// Heap in use, large blocks malloc maps on their own included.
size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// undo_bytes: what the deletion's undo holds, per text of the column (the heap it took).
void BM_ModelUndoDeleteTextColumn(benchmark::State& state) {
  TPlainSheet& s = Sheet();
  double undoBytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    s.SaveUndo(ukNone, TGridRect{});
    const size_t heap = HeapInUse();
    s.DeleteCols(kTextCols[2], kTextCols[2]);
    undoBytes = double(HeapInUse() - std::min(heap, HeapInUse())) / kRows;
    if (s.ColCount() != kCols) state.SkipWithError("not deleted");
    state.ResumeTiming();
    s.Undo();
    state.PauseTiming();
    if (s.ColCount() != kCols + 1 || !ColumnHolds(s, kTextCols[2], 0)) state.SkipWithError("not undone");
    state.ResumeTiming();
  }
  state.counters["undo_bytes"] = undoBytes;
  state.SetItemsProcessed(state.iterations() * int64_t(kRows));
}
BENCHMARK(BM_ModelUndoDeleteTextColumn)->Unit(benchmark::kMillisecond)->Iterations(4)->MeasureProcessCPUTime();

// Every text cell read as a script's GetCell reads it.
void BM_ModelReadTextCells(benchmark::State& state) {
  TPlainSheet& s = Sheet();
  qint64 want = QStringLiteral("Obsidian last").size() - Name(kTextCols[4], kRows, 0).size();
  for (int r = 1; r <= kRows; ++r)
    for (int c : kTextCols) want += Name(c, r, 0).size();
  for (auto _ : state) {
    qint64 chars = 0;
    for (int r = 1; r <= kRows; ++r)
      for (int c : kTextCols) chars += s.Cells(c, r).size();
    state.PauseTiming();
    if (chars != want) state.SkipWithError("texts changed");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kRows) * 5);
}
BENCHMARK(BM_ModelReadTextCells)->Unit(benchmark::kMillisecond)->Iterations(4)->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const TScopedFormatSettings fs(FixedFormatSettings());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
