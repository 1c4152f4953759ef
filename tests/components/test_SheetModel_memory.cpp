// The sheet's structural edits, text stores and pastes short of memory: each is done whole, or throws
// bad_alloc with the cells, names, formats, hidden lines, undo and change count as they were. Each case runs in a
// child process under an address-space cap a few to a hundred MB above what the sheet uses; such
// caps do not bind under AddressSanitizer, where the test skips.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <QStringList>
#include <cstdlib>
#include <functional>
#include <new>

#include "common/TestEnv.h"
#include "components/PlainSheet.h"

namespace {

using testenv::EndChild;
using testenv::LimitAddressSpace;
using testenv::LiftAddressSpaceLimit;

constexpr qint64 kMB = 1024 * 1024;
constexpr int kCases = 200000;
constexpr int kHalf = kCases / 2;

// The value the sheet is filled with at (column, case), as its full-precision text.
QString Filled(int Col, int Case) { return QString::number(Case * 100.0 + Col + 0.25, 'g', 15); }

// A pasted text: 200 characters, 20 MB for half the cases.
QString Pasted(int Case) { return QStringLiteral("pasted %1 ").arg(Case).leftJustified(200, QLatin1Char('p')); }

QStringList Sample(TPlainSheet& S) {
  QStringList s{QString::number(S.ColCount()), QString::number(S.RowCount()), QString::number(S.GetUndoKind()),
                QString::number(S.DocumentState())};
  for (const int r : {0, 1, 2, S.RowCount() / 2, S.RowCount() - 1})
    for (const int c : {1, 5, 6, 7, 20, S.ColCount() - 1})
      s << S.GetValueText(c, r) << S.Cells(c, r) << QString::number(S.IsRowHidden(r));
  for (const int c : {1, 6, 11, S.ColCount() - 1}) s << QString::number(S.GetColNumberFormat(c).Format);
  return s;
}

TEST(SheetModelMemory, StructuralEditsAreDoneWholeOrChangeNothing) {
  if (!testenv::AllocationsMeetLimits) GTEST_SKIP() << "address-space caps do not bind here";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TPlainSheet s;
  s.NewSheet(20, kCases);
  for (int r = 1; r <= kCases; ++r)
    for (int c = 1; c <= 20; ++c) s.PutNumber(c, r, r * 100.0 + c + 0.25);
  s.SetCell(7, 2, QStringLiteral("a text"));
  s.SetColNumberFormat(6, TNumFormat{ffExponent, 7, 2});
  s.HideRow(3);
  const auto v = [&](int Col, int Case) { return s.GetValueText(Col, Case); };
  // 48 MB of text, 24 MB in the pool.
  const QString big(24 * kMB, QLatin1Char('y'));
  QStringList pasted;
  struct C {
    const char* name;
    std::function<void()> prepare;  // before the cap
    std::function<void()> edit;
    std::function<bool()> done;
  };
  // A child ends with 0 for an edit done, kToldUnchanged for one that ran short and changed nothing.
  int told = 0;
  const testenv::TDoneOrTold doneOrTold{&told};
  const C cases[] =
      {
          {"delete columns", [] {}, [&] { s.DeleteCols(1, 5); },
           [&] {
    return s.ColCount() == 16 && v(1, 1) == Filled(6, 1) && v(2, 2) == "a text" &&
           v(15, kCases) == Filled(20, kCases) && s.GetColNumberFormat(1).Format == ffExponent;
           }},
          {"delete rows", [] {}, [&] { s.DeleteRows(2, kHalf); },
           [&] {
    return s.RowCount() == kCases - kHalf + 2 && v(1, 1) == Filled(1, 1) && v(1, 2) == Filled(1, kHalf + 1) &&
           v(20, kCases - kHalf + 1) == Filled(20, kCases) && !s.IsRowHidden(2);
           }},
          {"insert columns", [] {}, [&] { s.InsertCols(5, 1, true); },
           [&] {
    return s.ColCount() == 26 && v(1, 1).isEmpty() && v(6, 1) == Filled(1, 1) && v(12, 2) == "a text" &&
           s.GetColNumberFormat(11).Format == ffExponent;
           }},
      {"insert rows", [] {}, [&] { s.InsertRows(kHalf, 1, true); },
       [&] {
    return s.RowCount() == kCases + kHalf + 1 && v(1, 1).isEmpty() && v(1, kHalf + 1) == Filled(1, 1) &&
           s.IsRowHidden(kHalf + 3) && v(20, kCases + kHalf) == Filled(20, kCases);
       }},
      {"add columns", [] {}, [&] { s.AddCols(5); },
       [&] { return s.ColCount() == 26 && v(21, 1).isEmpty() && v(20, kCases) == Filled(20, kCases); }},
      {"add rows", [] {}, [&] { s.AddRows(kHalf); },
       [&] { return s.RowCount() == kCases + kHalf + 1 && v(1, kCases + 1).isEmpty(); }},
      {"undo of deleted columns", [&] { s.DeleteCols(1, 5); }, [&] { s.Undo(); },
       [&] {
    return s.ColCount() == 21 && v(1, 1) == Filled(1, 1) && v(7, 2) == "a text" &&
           v(20, kCases) == Filled(20, kCases) && s.GetColNumberFormat(6).Format == ffExponent;
       }},
      {"a long text stored", [] {}, [&] { s.SetCell(7, 2, big); }, [&] { return v(7, 2) == big && v(1, 2) == Filled(1, 2); }},
      {"a text stored where most texts were replaced",
       [&] {
    for (int r = 1; r <= kCases; ++r) s.SetCell(5, r, QStringLiteral("first %1").arg(r));
    for (int r = 1; r <= kCases; ++r) s.SetCell(5, r, QStringLiteral("then %1").arg(r));
       },
       [&] { s.SetCell(7, 2, QStringLiteral("another text")); },
       [&] {
    return v(7, 2) == "another text" && v(5, 1) == "then 1" && v(5, kCases) == QStringLiteral("then %1").arg(kCases);
       }},
      // Whole, or untouched: never the first rows pasted and the rest not.
      {"paste of texts over texts",
       [&] {
    for (int r = 1; r <= kCases; ++r) s.SetCell(5, r, QStringLiteral("first %1").arg(r));
    for (int r = 1; r <= kHalf; ++r) pasted << Pasted(r);
    s.SetSelection(TGridRect{5, 1, 5, 1});
       },
       [&] {
    TGridRect at;
    s.PasteSelection(pasted, at);
       },
       [&] {
    return v(5, 1) == Pasted(1) && v(5, kHalf) == Pasted(kHalf) && v(5, kHalf + 1) == QStringLiteral("first %1").arg(kHalf + 1) &&
           v(4, kHalf) == Filled(4, kHalf) && s.GetUndoKind() == ukPaste;
       }},
      {"undo of deleted rows", [&] { s.DeleteRows(2, kHalf); }, [&] { s.Undo(); },
       [&] {
    return s.RowCount() == kCases + 1 && v(1, 2) == Filled(1, 2) && s.IsRowHidden(3) &&
           v(20, kHalf) == Filled(20, kHalf) && v(20, kCases) == Filled(20, kCases);
       }},
      };
  for (const C& c : cases)
    for (const qint64 margin : {4 * kMB, 16 * kMB, 32 * kMB, 64 * kMB, 128 * kMB}) {
      EXPECT_EXIT(
          {
            c.prepare();
            // The last undo kept: a deletion short of memory must leave it.
            if (s.GetUndoKind() == ukNone) s.SaveUndo(ukEdit, TGridRect{1, 1, 1, 1});
            const QStringList before = Sample(s);
            if (!LimitAddressSpace(margin)) EndChild(false, "no limit");
            bool thrown = false;
            try {
              c.edit();
            } catch (const std::bad_alloc&) {
              thrown = true;
            }
            LiftAddressSpaceLimit();
            if (!thrown) EndChild(c.done(), "done, but not as it should be");
            if (Sample(s) != before) EndChild(false, "short of memory, but changed");
            std::_Exit(testenv::kToldUnchanged);
          },
          doneOrTold, "")
          << c.name << " with " << margin / kMB << " MB";
    }
  // The caps bite: some edits ran short, so the way back was taken.
  EXPECT_GT(told, 0);
}

}  // namespace
