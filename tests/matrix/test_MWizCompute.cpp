// The Matrix Analysis Wizard's computations without its window: concentration classes, the case
// list, the default tolerances, the SVD step with its thresholds, the model test, the report
// writer, the options codec and the singular-value plot.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <cmath>

#include "matrix/MWOptionsCodec.h"
#include "matrix/MWizCompute.h"
#include "matrix/MWizPlot.h"
#include "matrix/MWizReport.h"
#include "platform/Canvas.h"
#include "platform/IniFile.h"
#include "platform/Locale.h"

namespace {

// The TextPad as the report writer sees it.
struct TTextPad {
  // Collects every line the report adds, in order; NewDocument clears it, so after a header it
  // holds only that document's lines.
  QStringList Lines;
  // Counts NewDocument calls, so a test can check that OutputHeader starts exactly one new
  // document.
  int News = 0;
  // Both stay -1 until the report calls SetTabStops, which lets a test tell "never set" apart from
  // "set to 0".
  int TabCount = -1, TabWidth = -1;
  // Returned to the report through Links.Format; 0 gives four decimals and 14-wide columns, 1
  // gives six decimals and 16-wide columns.
  int Format = 0;
  // Variable names by 0-based index; VarName asks by 1-based row, and value() gives an empty
  // string for a row past the end instead of failing.
  QStringList Names;

  // The lambdas capture this pad, so it must outlive every write through the report; the fixture
  // declares pad before report, so it is destroyed after it.
  void Bind(TMWizReport& R) {
    R.Links.NewDocument = [this] {
      Lines.clear();
      ++News;
    };
    R.Links.AddLines = [this](const QStringList& L) { Lines += L; };
    R.Links.SetTabStops = [this](int C, int W) {
      TabCount = C;
      TabWidth = W;
    };
    R.Links.Format = [this] { return Format; };
    R.Links.VarName = [this](int Row) { return Names.value(Row - 1); };
  }
};

// diag(10, 5, 0.001) over variables A, B, C and cases 1..3.
TMatrix Diagonal() {
  // Entries not set here are written out as 0 (see the "0.000000" cells below), so the singular
  // values are 10, 5 and 0.001, with the widest gap between 5 and 0.001.
  TMatrix x;
  x(1, 1) = 10;
  x(2, 2) = 5;
  x(3, 3) = 0.001;
  return x;
}

class MWizCompute : public ::testing::Test {
 protected:
  void SetUp() override {
    pad.Names = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    pad.Bind(report);
    // Unit weights by default, so a weighted run matches an unweighted one unless a test changes
    // an entry, as the weighted-model test does with weights[1] = 2.
    for (int i = 1; i <= MaxMatrixSize; ++i) weights[i] = 1;
  }
  // Runs the SVD step on the fixture's x with M variables and 3 cases; every result lands in a
  // fixture field, and code gets the error code (it starts at -1, so a test can see that it was
  // set).
  TSvdStepResult Svd(TSvdStepFlags& Flags, bool Weighting, int M = 3) {
    const TSvdStepInput in{x, M, 3, Weighting, false, weights, 2, false};
    const TSvdStepOutput out{u, v, w, order, numericRank, numericZT, guessZT, gapValue, guessRank};
    return RunSvdStep(in, Flags, out, report, code);
  }
  // Counts exact matches only, so a line that merely contains the text is not counted.
  int Count(const QString& Line) const { return static_cast<int>(pad.Lines.count(Line)); }
  // The model test of rank 2 with both blocks written.
  void TestRankTwo(TMatrix& Model, bool Weighting, const QString& Labels) {
    // Uses the fixture's t as tolerances, so callers fill t first; Model is passed by reference
    // and, with Weighting on, comes back divided by the weights.
    WriteModelTest(TModelTestInput{.X = x,
                                   .T = t,
                                   .Weights = weights,
                                   .M = 3,
                                   .N = 3,
                                   .R = 2,
                                   .Weighting = Weighting,
                                   .LabelsLine = Labels},
                   Model, report);
  }

  TScopedFormatSettings fs{FixedFormatSettings()};
  TTextPad pad;
  TMWizReport report;
  TMatrix x = Diagonal(), u, v, t;
  TVector w, weights;
  // 1-based indices into w in ascending order of value: order[1] points at the smallest value,
  // 0.001.
  int32_t order[MaxMatrixSize + 1] = {};
  int numericRank = 0, guessRank = 0, code = -1;
  double numericZT = 0, guessZT = 0, gapValue = 0;
};

TEST(MWizClasses, ConcentrationClassesAtTheirBounds) {
  struct {
    double v, t;
    TConcentrationClass c;
  } cases[] = {{10, 100, ccMajor}, {1, 100, ccMinor}, {0.999, 100, ccTrace}, {100, 100, ccMajor},
               {0, 100, ccAbsent}, {5, 0, ccAbsent}, {9.99, 100, ccMinor}};
  // The class follows the share v/t: 10 of 100 (10 %) is major, 1 and 9.99 minor, 0.999 trace; a
  // zero value, or a zero total as in 5/0, gives absent.
  for (const auto& k : cases) EXPECT_EQ(ConcentrationClass(k.v, k.t), k.c) << k.v << "/" << k.t;
}

TEST(MWizCaseList, EntriesStayInRowOrderUnderTheCap) {
  const auto entry = [](int Row) { return CaseEntryText(Row, QStringLiteral("S%1").arg(Row), false, QString()); };
  // The row is zero-padded to five digits after a leading space; with the flag set the label stays
  // empty and the comment follows a second tab.
  EXPECT_EQ(CaseEntryText(8, QString(), true, QStringLiteral("c8")), QStringLiteral(" 00008\t\tc8"));
  // A row of more than five digits is written in full, and EntryRow still reads it back.
  EXPECT_EQ(CaseEntryText(123456, QStringLiteral("L"), false, QString()), QStringLiteral(" 123456\tL"));
  EXPECT_EQ(EntryRow(QStringLiteral(" 123456\tL")), 123456);
  QStringList list;
  EXPECT_FALSE(AddCaseRows(list, 5, 5, entry));
  EXPECT_FALSE(AddCaseRows(list, 1, 2, entry));
  // The list keeps row order and skips rows it already holds, so adding 5, then 1..2, then 2..5
  // gives 1..5 once each.
  EXPECT_FALSE(AddCaseRows(list, 2, 5, entry));  // listed rows add nothing
  EXPECT_EQ(list, (QStringList{QStringLiteral(" 00001\tS1"), QStringLiteral(" 00002\tS2"), QStringLiteral(" 00003\tS3"),
                               QStringLiteral(" 00004\tS4"), QStringLiteral(" 00005\tS5")}));
  // 70 rows: the 60 lowest stay.
  EXPECT_TRUE(AddCaseRows(list, 1, 70, entry));
  ASSERT_EQ(list.size(), 60);
  EXPECT_EQ(EntryRow(list.first()), 1);
  EXPECT_EQ(EntryRow(list.last()), 60);
  // The caption entry moves from the front to the end, and the entries are joined by tabs.
  EXPECT_EQ(LabelsLineOf({QStringLiteral("(Case numbers)"), QStringLiteral("12"), QStringLiteral("15")}),
            QStringLiteral("12\t15\t(Case numbers)"));
}

TEST(MWizCaseList, InputIndicesChangeWithCountOrContent) {
  int input[MaxMatrixSize + 1] = {};
  int count = 0;
  const int first[3] = {4, 5, 6};
  // The source array is 0-based and input is 1-based, so first[2] = 6 lands in input[3].
  EXPECT_TRUE(SyncInputIndices(input, count, first, 3));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(input[3], 6);
  // The same count and content copy nothing and return false.
  EXPECT_FALSE(SyncInputIndices(input, count, first, 3));
  const int other[3] = {4, 7, 6};
  EXPECT_TRUE(SyncInputIndices(input, count, other, 3));
  EXPECT_EQ(input[2], 7);
  // Dropping the last index alone is a change, even though the first two entries are equal.
  EXPECT_TRUE(SyncInputIndices(input, count, other, 2));  // one fewer, the rest equal
  EXPECT_EQ(count, 2);
}

TEST(MWizTolerances, EditorCellsTakeOnlyChangedPositiveNumbers) {
  TScopedFormatSettings fs{FixedFormatSettings()};
  TMatrix t;
  t(1, 1) = 0.3;
  t(1, 2) = 1.0 / 3;  // shown with 15 digits, which read back as another number
  t(2, 1) = 2;
  t(2, 2) = 5;
  const QString cells[3][3] = {{}, {{}, QStringLiteral("0.3"), QStringLiteral("-1")},
                               {{}, QStringLiteral("0.333333333333333"), QStringLiteral("abc")}};
  // Index 0 of each array is unused; cell(ACol, ARow) feeds t(ARow, ACol), so cells[2][1] is the
  // text for t(1, 2).
  const auto cell = [&](int ACol, int ARow) { return cells[ACol][ARow]; };
  // "0.3" and the 15-digit text match what the cells show, so they count as unchanged; "-1" and
  // "abc" are rejected, so the call reports no change.
  EXPECT_FALSE(ApplyToleranceCells(t, 2, 2, cell));
  EXPECT_DOUBLE_EQ(t(1, 2), 1.0 / 3);
  EXPECT_DOUBLE_EQ(t(2, 1), 2);
  EXPECT_DOUBLE_EQ(t(2, 2), 5);
  const QString edited[3][3] = {{}, {{}, QStringLiteral(".05"), QStringLiteral("0")}, {{}, {}, QStringLiteral("7")}};
  // ".05" and "7" are taken; "0" is not positive and leaves t(2, 1) at 2, and the empty cell
  // leaves t(1, 2) alone.
  EXPECT_TRUE(ApplyToleranceCells(t, 2, 2, [&](int ACol, int ARow) { return edited[ACol][ARow]; }));
  EXPECT_DOUBLE_EQ(t(1, 1), 0.05);
  EXPECT_DOUBLE_EQ(t(2, 1), 2);
  EXPECT_DOUBLE_EQ(t(2, 2), 7);
}

TEST(MWizTolerances, ClassesPickTheirRangeTolerance) {
  // One case of total 100: a major, a minor, a trace and an absent component.
  TMatrix x, t;
  x(1, 1) = 90;
  x(2, 1) = 9.5;
  x(3, 1) = 0.5;
  TMWizOptions o;
  // Row 4 is never set, so it reads as an absent component against the total 90 + 9.5 + 0.5 = 100.
  BuildDefaultTolerances(x, 4, 1, o, t);
  EXPECT_DOUBLE_EQ(t(1, 1), 2.7);    // 3 %
  EXPECT_DOUBLE_EQ(t(2, 1), 0.95);   // 10 %
  EXPECT_DOUBLE_EQ(t(3, 1), 0.15);   // 30 %
  EXPECT_DOUBLE_EQ(t(4, 1), 0.1);    // 0.1 % of the total
}

TEST_F(MWizCompute, SvdStepFindsTheGapAndWritesTheRanks) {
  TSvdStepFlags flags{false, true, true};
  ASSERT_EQ(Svd(flags, false), ssComputed);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(numericRank, 3);
  EXPECT_NEAR(numericZT, 3e-11, 1e-24);
  // The guess threshold is the geometric mean across the widest gap: sqrt(5 × 0.001) = sqrt(0.005)
  // ≈ 0.0707; gapValue is 5, the value just above the gap.
  EXPECT_NEAR(guessZT, std::sqrt(0.005), 1e-15);
  EXPECT_DOUBLE_EQ(gapValue, 5);
  EXPECT_EQ(guessRank, 2);
  EXPECT_DOUBLE_EQ(w[order[1]], 0.001);
  EXPECT_DOUBLE_EQ(LargestSV(w, order, 3, 1), 10);
  EXPECT_EQ(pad.Lines, (QStringList{QString(), QStringLiteral("Numeric rank of Input Matrix is 3 (numeric zero "
                                                               "threshold: 3E-11)."),
                                    QStringLiteral("Guess rank of Input Matrix is 2 (guess zero threshold: "
                                                   "0.0707106781186548).")}));
  EXPECT_EQ(pad.TabCount, 0);

  // Desired ranks: the geometric mean of the r-th and (r+1)-th largest; the numeric rank gives the
  // numeric threshold.
  EXPECT_NEAR(DesiredRankThreshold(w, order, 3, 1, numericRank, numericZT), std::sqrt(50.0), 1e-12);
  EXPECT_DOUBLE_EQ(DesiredRankThreshold(w, order, 3, 3, numericRank, numericZT), numericZT);
  // GuessRankOf counts the values above the threshold: 6 leaves only 10, 3 leaves 10 and 5, and
  // numericZT leaves all three.
  EXPECT_EQ(GuessRankOf(w, 3, numericRank, numericZT, 6), 1);
  EXPECT_EQ(GuessRankOf(w, 3, numericRank, numericZT, 3), 2);
  EXPECT_EQ(GuessRankOf(w, 3, numericRank, numericZT, numericZT), 3);

  // Nothing changed: nothing computed, nothing written.
  flags.SvdNeeded = false;
  pad.Lines.clear();
  // With no SVD needed and weighting unchanged, the step neither computes nor writes anything.
  EXPECT_EQ(Svd(flags, false), ssUnchanged);
  EXPECT_TRUE(pad.Lines.isEmpty());

  // Weighting switched on: its lines and the weights row.
  EXPECT_EQ(Svd(flags, true), ssComputed);
  EXPECT_TRUE(flags.WeightingOn);
  EXPECT_FALSE(flags.WeightsChanged);
  EXPECT_EQ(Count(QStringLiteral("** Row weighting enabled.")), 1);
  EXPECT_EQ(Count(QStringLiteral("** New weights are in effect.")), 1);
  const int at = static_cast<int>(pad.Lines.indexOf(QStringLiteral("Current Row Weights:")));
  ASSERT_GT(at, 0);
  // The three unit weights are written with four decimals and separated by tabs.
  EXPECT_EQ(pad.Lines.value(at + 1), QStringLiteral(" 1.0000\t 1.0000\t 1.0000"));
  pad.Lines.clear();
  EXPECT_EQ(Svd(flags, false), ssComputed);
  EXPECT_EQ(Count(QStringLiteral("** Row weighting disabled.")), 1);
}

TEST_F(MWizCompute, FailedSvdLeavesTheStepUnsettled) {
  TSvdStepFlags flags{false, false, true};
  // With one variable the decomposition fails with meTooSmall; the flags keep their input values
  // and nothing goes to the pending output.
  EXPECT_EQ(Svd(flags, true, 1), ssFailed);  // one variable: too small
  EXPECT_EQ(code, meTooSmall);
  EXPECT_FALSE(flags.WeightingOn);
  EXPECT_TRUE(flags.WeightsChanged);
  EXPECT_TRUE(report.FOutput.isEmpty());
}

TEST_F(MWizCompute, ZeroToleranceStillEndsTheTest) {
  TSvdStepFlags flags{false, true, true};
  ASSERT_EQ(Svd(flags, false), ssComputed);
  TMWizOptions o;
  o.RTolMajor = 0;
  // With RTolMajor 0, every diagonal entry is the whole of its case and so major, and its
  // tolerance becomes 0; the zero off-diagonal entries are absent.
  BuildDefaultTolerances(x, 3, 3, o, t);
  TMatrix model;
  ModelOfRank(u, v, w, order, 3, 3, 2, model);
  // The rank-2 model drops the 0.001 value, so cell (3, 3) has residual -0.001 against a tolerance
  // of 0.
  EXPECT_NEAR(model(3, 3), 0, 1e-12);
  pad.Lines.clear();
  TestRankTwo(model, false, QStringLiteral("1\t2\t3\t(Case numbers)"));
  EXPECT_EQ(pad.Lines.mid(0, 6), (QStringList{QString(), QStringLiteral("TEST: Model matrix of rank 2"), QString(),
                                              QStringLiteral("Model matrix:"), QString(),
                                              QStringLiteral("1\t2\t3\t(Case numbers)")}));
  const int rat = static_cast<int>(pad.Lines.indexOf(QStringLiteral("Matrix of residual/tolerance ratios:")));
  ASSERT_GT(rat, 0);
  // The ratio block ends the report: its caption, a blank line, the labels line and one row per
  // variable, A to C, at rat+3 to rat+5.
  ASSERT_EQ(pad.Lines.size(), rat + 6);
  // No residual over zero tolerance reads 0; a residual over zero tolerance the largest finite value,
  // written in the exponent format so that the columns hold.
  EXPECT_TRUE(pad.Lines.value(rat + 3).startsWith(QStringLiteral(" 0.0000\t")));
  EXPECT_EQ(pad.Lines.value(rat + 5), QStringLiteral(" 0.0000\t 0.0000\t-1.70000000000000E+308\tC"));
  EXPECT_EQ(pad.TabCount, 4);
}

TEST_F(MWizCompute, WeightedModelIsWrittenInTheUnitsOfTheInput) {
  weights[1] = 2;
  TSvdStepFlags flags{false, true, true};
  ASSERT_EQ(Svd(flags, true), ssComputed);
  TMatrix model;
  ModelOfRank(u, v, w, order, 3, 3, 2, model);
  // Row 1 was doubled before the SVD, so the weighted model holds 20 at (1, 1).
  EXPECT_NEAR(model(1, 1), 20, 1e-9);
  TestRankTwo(model, true, QString());
  // Writing the model test divides the weights back out, leaving 10 in the model, in input units.
  EXPECT_NEAR(model(1, 1), 10, 1e-9);
  // InputAsModel with weighting on applies the weights, so (1, 1) is 20 and the unweighted row 2
  // keeps its 5.
  InputAsModel(x, 3, 3, true, weights, model);
  EXPECT_DOUBLE_EQ(model(1, 1), 20);
  EXPECT_DOUBLE_EQ(model(2, 2), 5);
}

TEST_F(MWizCompute, ReportHeaderNamesTheCasesLabelsAndComments) {
  const QString rule(75, QLatin1Char('-'));
  TMWizReportHeader h;
  h.VersionText = QStringLiteral("1.0");
  h.DataFileName = QStringLiteral("/data/Rocks.vxp");
  h.DateTimeText = QStringLiteral("14/12/2026 20:00:00");
  h.CaseRows = {3, 7};
  // Only the file name is kept from the path; the 75-dash rules frame the case-numbers line, and
  // format 0 sets stops 14 wide.
  report.OutputHeader(h, 3);
  EXPECT_EQ(pad.News, 1);
  EXPECT_EQ(pad.Lines, (QStringList{QStringLiteral("Matrix analysis results. (Dezavu 1.0)"),
                                    QStringLiteral("Data from: Rocks.vxp - 14/12/2026 20:00:00"), rule,
                                    QStringLiteral("3\t7\t(Case numbers)"), rule}));
  EXPECT_EQ(pad.TabCount, 3);
  EXPECT_EQ(pad.TabWidth, 14);
  // A backslash path is cut to its file name just like a slash path.
  h.DataFileName = QStringLiteral("C:\\data\\Rocks.vxp");
  h.Labels = true;
  h.LabelsLine = QStringLiteral("S3\tS7\tLabel");
  h.Comments = true;
  h.CommentTexts = {QStringLiteral("c3"), QStringLiteral("c7")};
  h.CommentCaption = QStringLiteral("Comment");
  // ReportHeaderLines builds the same lines without a pad; mid(1, 5) skips the title, and the
  // labels and comments lines follow the case numbers, each ending in its caption.
  EXPECT_EQ(ReportHeaderLines(h).mid(1, 5),
            (QStringList{QStringLiteral("Data from: Rocks.vxp - 14/12/2026 20:00:00"), rule,
                         QStringLiteral("3\t7\t(Case numbers)"), QStringLiteral("S3\tS7\tLabel"),
                         QStringLiteral("c3\tc7\tComment")}));
}

TEST_F(MWizCompute, MatricesGoOutWithTheirTabStops) {
  pad.Format = 1;
  report.AddOutput(QStringLiteral("heading"));
  // OutputMatrix puts a blank line before its caption and ends each row with the variable name
  // from VarName.
  report.OutputMatrix(x, 2, QStringLiteral("T:"), true, 2);
  EXPECT_EQ(pad.Lines, (QStringList{QStringLiteral("heading"), QString(), QStringLiteral("T:"),
                                    QStringLiteral(" 10.000000\t 0.000000\tA"),
                                    QStringLiteral(" 0.000000\t 5.000000\tB")}));
  // The pending output is flushed to the pad, so FOutput ends up empty.
  EXPECT_TRUE(report.FOutput.isEmpty());
  EXPECT_EQ(pad.TabCount, 3);
  EXPECT_EQ(pad.TabWidth, 16);
  // Format 7 gets the same width as format 3.
  for (const auto& [format, width] : {std::pair{0, 14}, {2, 18}, {3, 25}, {7, 25}})
    EXPECT_EQ(ReportColumnWidth(format), width) << format;
}

// ---- options codec ------------------------------------------------------------------------------

TEST(MWizOptionsCodec, DefaultsAndTheFileKeptInRange) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("dezavu.ini"));
  const QString section = QStringLiteral("VX_MWiz");
  {
    const TIniFile ini(file);
    // With a settings file that does not exist yet, every option takes its default.
    const TMWizOptions o = ReadMWizOptions(ini, section);
    EXPECT_EQ(o.OutFFormat, 0);
    EXPECT_TRUE(o.NormReac);
    EXPECT_FALSE(o.FilterRDups || o.OutTol || o.OutSVD);
    EXPECT_EQ(o.RefGap, 2);
    EXPECT_DOUBLE_EQ(o.RTolMajor, 3);
    EXPECT_DOUBLE_EQ(o.RTolMinor, 10);
    EXPECT_DOUBLE_EQ(o.RTolTrace, 30);
    EXPECT_DOUBLE_EQ(o.RTolAbsent, 0.1);
  }
  struct {
    QList<QPair<QString, QString>> Keys;
    double Major, Minor, Trace, Absent;
    int Format, Gap;
    bool Filter, Norm;
  } cases[] = {
      // One tolerance that does not read as a number: all four take their defaults.
      {{{"RTolMajor", "5"}, {"RTolMinor", "abc"}, {"RTolTrace", "20"}}, 3, 10, 30, 0.1, 0, 2, false, true},
      // Out of the controls' ranges: clamped to them.
      {{{"RTolMajor", "500"}, {"RTolMinor", "-2"}, {"RTolTrace", "1.5"}, {"RTolAbsent", "0"}, {"OutFFormat", "9"},
        {"RefGap", "40"}, {"FilterRDups", "7"}, {"NormReac", "0"}},
       100, 0, 1.5, 0.000001, 3, 15, true, false},
      {{{"OutFFormat", "-1"}, {"RefGap", "0"}, {"RTolAbsent", "1E-9"}}, 3, 10, 30, 0.000001, 0, 1, false, true},
  };
  for (const auto& c : cases) {
    TIniFile ini(file);
    // The section is erased on each pass so that keys from one case do not leak into the next.
    ini.EraseSection(section);
    for (const auto& kv : c.Keys) ini.WriteString(section, kv.first, kv.second);
    const TMWizOptions o = ReadMWizOptions(ini, section);
    EXPECT_DOUBLE_EQ(o.RTolMajor, c.Major);
    EXPECT_DOUBLE_EQ(o.RTolMinor, c.Minor);
    EXPECT_DOUBLE_EQ(o.RTolTrace, c.Trace);
    EXPECT_DOUBLE_EQ(o.RTolAbsent, c.Absent);
    EXPECT_EQ(o.OutFFormat, c.Format);
    EXPECT_EQ(o.RefGap, c.Gap);
    EXPECT_EQ(o.FilterRDups, c.Filter);
    EXPECT_EQ(o.NormReac, c.Norm);
  }
}

TEST(MWizOptionsCodec, WritesEveryKeyAndReadsItBack) {
  TScopedFormatSettings fs{FixedFormatSettings()};
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("dezavu.ini"));
  TMWizOptions o;
  o.RefGap = 5;
  o.FilterRDups = true;
  o.OutFFormat = 2;
  o.RTolTrace = 12.5;
  {
    TIniFile ini(file);
    WriteMWizOptions(ini, QStringLiteral("VX_MWiz"), o);
  }
  const TIniFile ini(file);
  const QString s = QStringLiteral("VX_MWiz");
  EXPECT_EQ(ini.ReadString(s, QStringLiteral("RefGap"), QString()), QStringLiteral("5"));
  // Booleans are written as 1 or 0, and options left at their defaults, such as NormReac, OutSVD
  // and RTolAbsent, are written as well.
  EXPECT_EQ(ini.ReadString(s, QStringLiteral("FilterRDups"), QString()), QStringLiteral("1"));
  EXPECT_EQ(ini.ReadString(s, QStringLiteral("NormReac"), QString()), QStringLiteral("1"));
  EXPECT_EQ(ini.ReadString(s, QStringLiteral("OutSVD"), QString()), QStringLiteral("0"));
  EXPECT_EQ(ini.ReadString(s, QStringLiteral("RTolAbsent"), QString()), QStringLiteral("0.1"));
  EXPECT_EQ(ini.ReadString(s, QStringLiteral("RTolTrace"), QString()), QStringLiteral("12.5"));
  EXPECT_EQ(ini.ReadString(s, QStringLiteral("OutFFormat"), QString()), QStringLiteral("2"));
  const TMWizOptions back = ReadMWizOptions(ini, s);
  EXPECT_EQ(back.RefGap, 5);
  EXPECT_TRUE(back.FilterRDups);
  EXPECT_DOUBLE_EQ(back.RTolTrace, 12.5);
}

// ---- singular-value plot ------------------------------------------------------------------------

TEST(MWizPlot, PlotLabelsTheCasesByTheirCount) {
  struct {
    int n;
    QStringList Labels;
  } cases[] = {{24, {}}, {30, {}}, {60, {}}};
  for (int k = 24; k >= 1; --k) cases[0].Labels << QString::number(k);
  for (int k = 30; k >= 2; k -= 2) cases[1].Labels << QString::number(k);
  for (int k = 58; k >= 1; k -= 3) cases[2].Labels << QString::number(k);
  for (const auto& c : cases) {
    TSVPlotData d;
    // The values 1 to n stand for n cases; the labels are collected from the highest case down.
    for (int i = 1; i <= c.n; ++i) d.Values.push_back(i);
    TRecordingCanvas rec;
    PaintSingularValuePlot(rec, 600, 300, d);
    QStringList labels, decades;
    for (const TCanvasRecord& r : rec.Records())
      if (r.Kind == TCanvasRecord::rkTextOut) (r.Points[0].Y >= 300 - 15 ? labels : decades) << r.Text;
    // All 24 cases are labelled; with 30 cases every second one is, starting at 30, and with 60
    // every third one, starting at 58.
    EXPECT_EQ(labels, c.Labels) << c.n;
    EXPECT_EQ(decades.first(), QStringLiteral("-14"));
    // Decades step by 2 from -14, so the 7th to 9th are -02, 00 and +02, with a space in place of
    // the zero's sign.
    EXPECT_EQ(decades.mid(6, 3), (QStringList{QStringLiteral("-02"), QStringLiteral(" 00"), QStringLiteral("+02")}));
  }
}

TEST(MWizPlot, ThresholdsBelowTheScaleDrawNoLines) {
  TSVPlotData d;
  // Both thresholds sit below the lowest decade, -14, so neither gets a "ZT:" label.
  d.Values = {0, 1e-15, 1};
  d.NumericZT = 1e-15;
  d.GuessZT = 1e-15;
  TRecordingCanvas rec;
  PaintSingularValuePlot(rec, 300, 200, d);
  for (const TCanvasRecord& r : rec.Records()) {
    if (r.Kind == TCanvasRecord::rkTextOut) {
      EXPECT_FALSE(r.Text.contains(QStringLiteral("ZT:"))) << r.Text.toStdString();
    }
  }
}

}  // namespace
