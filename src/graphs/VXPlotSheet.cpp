// Reading the plot data from the sheet: apex values with their Missing flags, style values, tie and
// line keys, tagged rows, the variable list and the default choice of variables.
#include "graphs/VXPlotSheet.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "graphs/GraphsRanges.h"
#include "graphs/VXPlotEngine.h"
#include "platform/MathUtil.h"
#include "platform/SysUtils.h"

namespace {

// Colour codes 0..14 of a colour variable, blue-green-red.
constexpr TColor kSymbolColors[15] = {0x000000, 0x0000FF, 0xFF0000, 0x008000, 0x800080,
                                      0x00FFFF, 0xFFFF00, 0x00FF00, 0xFF00FF, 0x000080,
                                      0x800000, 0x008080, 0x808000, 0xC0C0C0, 0x808080};

// Utility variable names that give the style kinds their default variables.
const QString kStyleVarNames[kStyleKinds] = {QStringLiteral("Symbol"), QStringLiteral("Color"),
                                             QStringLiteral("Size"),   QStringLiteral("Label"),
                                             QStringLiteral("Tielin"), QStringLiteral("LinReg")};

// |round(V)| (halves to even) when V rounds into the integer range; false otherwise.
bool AbsRoundedInteger(double V, int64_t& N) {
  // Values that are not finite or exceed 4e9 in size are refused before rounding, so Round's
  // result fits 64 bits; 3e9 passes here but fails the 32-bit check below.
  if (!std::isfinite(V) || std::fabs(V) > 4.0e9) return false;
  const int64_t r = Round(V);
  if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max()) return false;
  // The sign is dropped only after the 32-bit check, so negating the lowest value cannot overflow.
  N = r < 0 ? -r : r;
  return true;
}

}  // namespace

QStringList PlotVariableItems(const IPlotSheet& Sheet) {
  QStringList items{QStringLiteral("(No Selection)")};
  // Column 0 is never offered; a sheet with only column 0 yields just "(No Selection)".
  for (int c = 1; c < Sheet.ColCount(); ++c) items << Sheet.GetColName(c);
  return items;
}

// A linear scan, so with duplicate names the first, lowest index wins.
int FindPlotVariable(const QStringList& Items, const QString& Name) {
  for (qsizetype k = 0; k < Items.size(); ++k)
    if (Items[k].compare(Name, Qt::CaseInsensitive) == 0) return static_cast<int>(k);
  return -1;
}

// Entries stay -1 where no column qualifies; two tagged columns fill only A and B.
TPlotVariableChoice AutoAssignedPlotVariables(const IPlotSheet& Sheet) {
  TPlotVariableChoice choice;
  const int cols = Sheet.ColCount();
  int apex = 0;
  // Stops at the fourth tagged column; later tagged columns are not assigned.
  for (int c = 1; c < cols && apex < 4; ++c)
    if (Sheet.IsColTagged(c)) choice.Apex[apex++] = c;
  for (int c = 1; c < cols; ++c) {
    if (Sheet.IsColTagged(c)) continue;
    // The index into kStyleVarNames is the style kind, because the names follow TStyleKind's
    // order. Matching ignores case, so "color" fills the colour kind, and a later match overwrites
    // an earlier one.
    const int k = FindPlotVariable(QStringList(std::begin(kStyleVarNames), std::end(kStyleVarNames)),
                                   Sheet.GetColName(c));
    if (k >= 0) choice.Style[k] = c;
  }
  return choice;
}

uint8_t SymbolShapeOfText(const QString& Text, uint8_t Default) {
  // "#20" and "-20" both give 20 % 19 = 1, while "x" gives Default.
  const QString number = Text.startsWith(QLatin1Char('#')) ? Text.mid(1) : Text;
  double v = 0;
  int64_t n = 0;
  return TryTextToFloat(number, v) && AbsRoundedInteger(v, n) ? static_cast<uint8_t>(n % 19) : Default;
}

TColor SymbolColorOfText(const QString& Text, TColor Default) {
  if (Text.startsWith(QLatin1Char('$'))) {
    int code = 0;
    // TryStrToInt sees the whole text with its "$", and only the low 24 bits of the parsed value
    // are kept.
    return TryStrToInt(Text, code) ? static_cast<TColor>(static_cast<uint32_t>(code) & 0xFFFFFFu) : Default;
  }
  double v = 0;
  int64_t k = 0;
  // "-3" selects entry 3, but a code of 15 or more falls back to Default.
  return TryTextToFloat(Text, v) && AbsRoundedInteger(v, k) && k <= 14 ? kSymbolColors[k] : Default;
}

// -4 becomes 0, and values above kMaxSymbSize become kMaxSymbSize before rounding.
int SymbolSizeOfNumber(double Value) { return RoundInt(std::clamp(Value, 0.0, static_cast<double>(kMaxSymbSize))); }

// ---------------------------------------------------------------------------------------------
// The engine's readings

void TPlotEngine::ReadTaggedFlags() {
  // Unlike the column readers this starts at row 0. Rows beyond either the sheet or the flag array
  // are left unchanged.
  if (!FPlotSheet || !FPlotSheet->Available()) return;
  const int n = std::min(FPlotSheet->RowCount(), static_cast<int>(FCaseTagged.size()));
  for (int r = 0; r < n; ++r) FCaseTagged[r] = FPlotSheet->IsRowTagged(r) ? 1 : 0;
}

void TPlotEngine::ReadApexColumn(int Apex, int Col) {
  // An apex index outside 0..3 is ignored.
  if (Apex < 0 || Apex > 3) return;
  if (Col <= 0) {
    // No column drops the apex's value array entirely.
    FApexValues[Apex].reset();
    return;
  }
  if (!FApexValues[Apex]) FApexValues[Apex].emplace();
  // resize keeps earlier values, so the array has FRowCount entries even when no sheet is
  // available and nothing is read.
  FApexValues[Apex]->resize(static_cast<size_t>(std::max(FRowCount, 0)));
  if (!FPlotSheet || !FPlotSheet->Available()) return;
  TFloatArray& values = *FApexValues[Apex];
  // Bounded by all three arrays so no index passes the shortest one; row 0 is not read.
  const int n = std::min({FRowCount, static_cast<int>(FTetPoints.size()), static_cast<int>(FTriPoints.size())});
  for (int r = 1; r < n; ++r) {
    T3DSafePoint& t = FTetPoints[r];
    T2DSafePoint& p = FTriPoints[r];
    double v = 0;
    // A cell without a number keeps the value stored before.
    const bool missing = !FPlotSheet->GetNumber(Col, r, v);
    if (!missing) values[r] = v;
    switch (Apex) {
      case 0: t.MissingA = p.MissingA = missing; break;
      case 1: t.MissingB = p.MissingB = missing; break;
      case 2: t.MissingC = p.MissingC = missing; break;
      // Triangle points carry no D flag, so only the tetrahedral point is marked for apex 3.
      default: t.MissingD = missing; break;
    }
  }
}

void TPlotEngine::ReadStyleColumn(int Kind, int Col) {
  const bool sheet = FPlotSheet && FPlotSheet->Available();
  const size_t n = static_cast<size_t>(std::max(FRowCount, 0));
  // A style array of values per row, or none (the default for every row) without a column.
  auto read = [&](auto& Array, bool& UseDefault, auto ValueOf) {
    // The settings' UseDefault flag follows the column alone, before any cell is read.
    UseDefault = Col <= 0;
    if (UseDefault) {
      Array.reset();
      return;
    }
    if (!Array) Array.emplace();
    Array->resize(n);
    // Without a sheet the array is sized but keeps earlier or default-constructed values.
    for (int r = 1; sheet && r < FRowCount; ++r) (*Array)[r] = ValueOf(r);
  };
  switch (Kind) {
    case skShape:
      read(FSymbolShapes, FSettings.FUseDefShape, [&](int r) { return SymbolShapeOfText(FPlotSheet->Cells(Col, r), FSettings.FDefSymbShape); });
      break;
    case skColor:
      read(FSymbolColors, FSettings.FUseDefColor, [&](int r) { return SymbolColorOfText(FPlotSheet->Cells(Col, r), FSettings.FDefSymbColor); });
      break;
    case skSize:
      read(FSymbolSizes, FSettings.FUseDefSize, [&](int r) {
        double v = 0;
        return FPlotSheet->GetNumber(Col, r, v) && std::isfinite(v) ? SymbolSizeOfNumber(v) : FSettings.FDefSymbSize;
      });
      break;
    case skLabel:
      // Labels are read when they are drawn.
      FHasLabelVar = Col > 0;
      // Case numbers are used exactly when no label column is chosen.
      FSettings.FUseCaseNumbers = !FHasLabelVar;
      break;
    case skTieLine:
    case skLinReg: {
      TCaseKeyList& list = Kind == skTieLine ? FTieSets : FLineSets;
      bool& has = Kind == skTieLine ? FHasTieVar : FHasLineVar;
      // Cleared first, so no column or no sheet leaves the list empty.
      list.Clear();
      has = Col > 0;
      if (!has || !sheet) break;
      std::vector<TCaseKeyList::TEntry> entries;
      entries.reserve(n > 0 ? n - 1 : 0);
      for (int r = 1; r < FRowCount; ++r) {
        QString key = FPlotSheet->Cells(Col, r);
        // Empty cells join no set; each key keeps its row number.
        if (!key.isEmpty()) entries.push_back({std::move(key), r});
      }
      list.Assign(std::move(entries));
      break;
    }
    default: break;
  }
}

void TPlotEngine::SetChoices(const std::array<QString, 4>& ApexNames, const std::array<int, 4>& ApexCols,
                             const std::array<int, kStyleKinds>& StyleCols, int LabelCol) {
  // Only stores the choices; nothing is read from the sheet here.
  FApexNames = ApexNames;
  FApexCols = ApexCols;
  FStyleCols = StyleCols;
  FLabelCol = LabelCol;
}

unsigned TPlotEngine::ChoicesInColumns(int FirstCol, int LastCol) const {
  // Bit i marks apex i and bit 4+k style kind k. With apex columns {2, 5, -1, -1} and shape column
  // 3, the range 2..3 gives bits 0 and 4, i.e. 17. Column 0 never counts, since the range starts
  // at 1 at least.
  unsigned hit = 0;
  const auto in = [&](int c) { return c >= std::max(FirstCol, 1) && c <= LastCol; };
  for (int i = 0; i < 4; ++i)
    if (in(FApexCols[i])) hit |= 1u << i;
  for (int k = 0; k < kStyleKinds; ++k)
    if (in(FStyleCols[k])) hit |= 1u << (4 + k);
  return hit;
}
