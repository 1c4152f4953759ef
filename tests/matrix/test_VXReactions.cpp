// The reaction analyses: working-matrix membership and properties, the relation texts, the three
// report sections, cancelling, and the relations checked against an independent rank and the
// matrix product.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <cmath>
#include <random>
#include <vector>

#include "matrix/VXReactions.h"
#include "platform/Locale.h"
#include "platform/SysUtils.h"
#include "platform/UiServices.h"

extern "C" {
void dgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, double* a, const int* lda,
             double* s, double* u, const int* ldu, double* vt, const int* ldvt, double* work,
             const int* lwork, int* info, size_t, size_t);
}

namespace {

const QString kMacron(QChar(0x00AF));

// The wizard as the analyses see it: the output buffer, a titled matrix written into it and
// flushed, the TextPad that receives the flushed lines, and the busy and cancel state.
struct TWizardDouble : TMWizOutput {
  QStringList Output;
  QStringList TextPad;
  std::vector<int> TabCounts;
  QStringList Names;  // system-set variable names
  int Format = 0;
  std::vector<bool> BusyCalls;
  int Polls = 0;
  int CancelAfterPolls = -1;  // -1: never
  bool CancelRequested = false;

  void Bind(TReactionAnalyses& R) {
    R.Links.Output = this;
    R.Links.ProcessMessages = [this] {
      ++Polls;
      if (Polls == CancelAfterPolls + 1) CancelRequested = true;  // one click of Cancel
    };
    R.Links.CancelRequested = [this] { return CancelRequested; };
    R.Links.ClearCancelRequest = [this] { CancelRequested = false; };
    R.Links.SetBusy = [this](bool B) { BusyCalls.push_back(B); };
  }
  void ClearOutput() override { Output.clear(); }
  void AddOutput(const QString& Line) override { Output << Line; }
  void OutputMatrix(const TMatrix& M, int Rows, const QString& Title, bool WithNames, int Cols) override {
    Output << QString() << Title;
    for (int i = 1; i <= Rows; ++i) {
      QString line = MatrixRowText(M, i, Cols, Format);
      if (WithNames) line += '\t' + Names.value(i - 1);
      Output << line;
    }
    FlushOutput(Cols + 1);
  }
  void FlushOutput(int TabCount) override {
    TextPad << Output;
    Output.clear();
    TabCounts.push_back(TabCount);
  }
};

// Columns of a model given as compositions (one vector per case).
TMatrix ModelOf(const std::vector<std::vector<double>>& Cases) {
  TMatrix m;
  for (size_t j = 0; j < Cases.size(); ++j)
    for (size_t i = 0; i < Cases[j].size(); ++i) m[static_cast<int>(i) + 1][static_cast<int>(j) + 1] = Cases[j][i];
  return m;
}

// Coefficients of a relation line: its first K fields.
std::vector<double> Coefficients(const QString& Line, int K) {
  const QStringList f = Line.split('\t');
  std::vector<double> c(K);
  for (int i = 0; i < K; ++i) {
    double v = 0;
    EXPECT_TRUE(TryTextToFloat(f.value(i).trimmed(), v)) << Line.toStdString();
    c[i] = v;
  }
  return c;
}

class Reactions : public ::testing::Test {
 protected:
  // Hands the model to the analyses with every case included and no marks.
  void Load(const std::vector<std::vector<double>>& Cases, const QStringList& Labels) {
    model = ModelOf(Cases);
    m = static_cast<int>(Cases[0].size());
    n = static_cast<int>(Cases.size());
    columnLabels = QStringList{QStringLiteral("(Case numbers)")} + Labels;
    setup.assign(n + 1, TReacSetupRow{true, asAny});  // item 0: the grid's header
    wiz.Names.clear();
    for (int i = 1; i <= m; ++i) wiz.Names << QStringLiteral("V%1").arg(i);
    wiz.Bind(r);
    r.ModifySet(model, m, n, columnLabels, setup, true);
  }
  void Mark(int Case, TAssemblage Mark) {
    setup[Case].Assemblage = Mark;
    r.UpdateWorkingMatrixInfo(false, setup);
  }
  // Fo = Mg2SiO4, En = MgSiO3, Qz = SiO2 in (SiO2, MgO): Fo + Qz = 2 En.
  void LoadSilicates() {
    Load({{1, 2}, {1, 1}, {1, 0}}, {"Fo", "En", "Qz"});
  }
  // Four cases of rank 2; the first two are proportional.
  void LoadProportionalPair() {
    Load({{1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {"a", "b", "c", "d"});
  }

  TScopedFormatSettings fs{FixedFormatSettings()};
  TScopedUiServices ui;
  TWizardDouble wiz;
  TReactionAnalyses r;
  TMatrix model;
  int m = 0, n = 0;
  QStringList columnLabels;
  TReacSetup setup;
};

TEST_F(Reactions, MembershipBuildsTheWorkingMatrixAndItsProperties) {
  LoadSilicates();
  EXPECT_EQ(r.FWMColCount, 3);
  EXPECT_EQ(r.FWMRank, 2);
  EXPECT_EQ(r.FWMNullity, 1);
  EXPECT_EQ(r.FWMUnivariants, 1);  // C(3, 3)
  EXPECT_EQ(r.FWMInvariants, 0);   // C(3, 4)
  EXPECT_EQ(r.FWMLabelsLine, "Fo\tEn\tQz");
  EXPECT_EQ(r.FWMColumnLabels, QStringList({"", "Fo", "En", "Qz"}));
  EXPECT_TRUE(r.ReactionSpaceEnabled());
  EXPECT_TRUE(r.UnivariantsEnabled());
  EXPECT_FALSE(r.IntersectionsEnabled());

  // Excluding the last case: the WM keeps the others in order, the labels line keeps a tab after
  // every label but that of the last case column, the rank equals k (nullity 0) and nothing is enabled.
  setup[3].Included = false;
  ASSERT_TRUE(r.ModifySet(model, m, n, columnLabels, setup, false));
  EXPECT_EQ(r.FWMColCount, 2);
  EXPECT_EQ(r.FWMLabelsLine, "Fo\tEn\t");
  EXPECT_EQ(r.FWorkMatrix[2][2], 1.0);
  EXPECT_EQ(r.FWorkMatrix[1][3], 0.0);
  EXPECT_EQ(r.FWMNullity, 0);
  EXPECT_EQ(r.FWMUnivariants, 0);  // C(2, 3)
  EXPECT_EQ(r.FWMInvariants, 0);
  EXPECT_FALSE(r.ReactionSpaceEnabled());
  EXPECT_FALSE(r.UnivariantsEnabled());

  // The same set again changes nothing unless the wizard itself asks.
  r.FWMRank = 99;
  EXPECT_FALSE(r.ModifySet(model, m, n, columnLabels, setup, false));
  EXPECT_EQ(r.FWMRank, 99);
  EXPECT_TRUE(r.ModifySet(model, m, n, columnLabels, setup, true));
  EXPECT_EQ(r.FWMRank, 2);

  // A single column: its rank cannot be computed; every panel reads "*E*".
  setup[2].Included = false;
  r.ModifySet(model, m, n, columnLabels, setup, false);
  EXPECT_EQ(r.FWMRank, -1);
  EXPECT_EQ(r.FWMNullity, -1);
  EXPECT_EQ(TReactionAnalyses::PanelText(r.FWMRank), "*E*");
  EXPECT_EQ(TReactionAnalyses::PanelText(r.FWMUnivariants), "*E*");
  EXPECT_EQ(TReactionAnalyses::PanelText(r.FWMInvariants), "*E*");
  EXPECT_FALSE(r.ReactionSpaceEnabled());
  EXPECT_TRUE(ui.ui.requests.empty());
}

TEST_F(Reactions, AssemblageMarksCountOnlyInsideTheWorkingMatrix) {
  LoadProportionalPair();
  Mark(1, asA);
  Mark(3, asB);
  Mark(4, asB);
  EXPECT_EQ(r.FAssemblageLine, " A\t Any\t B\t B\t(assemblage)");
  EXPECT_EQ(r.FAssemblageACount, 1);
  EXPECT_EQ(r.FAssemblageBCount, 2);
  EXPECT_TRUE(r.IntersectionsEnabled());

  // Case 3 leaves the WM: its mark stays in the grid but no longer counts; case 4 becomes WM column 3.
  setup[3].Included = false;
  r.ModifySet(model, m, n, columnLabels, setup, false);
  EXPECT_EQ(r.FAssemblageLine, " A\t Any\t B\t(assemblage)");
  EXPECT_EQ(r.FAssemblageBCount, 1);
  EXPECT_TRUE(r.FAssemblageB.test(3));
  EXPECT_FALSE(r.FAssemblageB.test(4));
  setup[3].Included = true;
  r.ModifySet(model, m, n, columnLabels, setup, false);
  EXPECT_EQ(r.FAssemblageBCount, 2);

  // A double click cycles Any -> A -> B -> Any; the grid shows the marks with their blank.
  EXPECT_EQ(CycledAssemblage(asAny), asA);
  EXPECT_EQ(CycledAssemblage(asA), asB);
  EXPECT_EQ(CycledAssemblage(asB), asAny);
  EXPECT_EQ(AssemblageText(asAny), " Any");
  EXPECT_EQ(AssemblageText(asA), " A");
  EXPECT_EQ(AssemblageText(asB), " B");
  EXPECT_EQ(InclusionText(true), " Yes");
  EXPECT_EQ(InclusionText(false), " No");
}

TEST_F(Reactions, RelationTexts) {
  Load({{1, 0}, {0, 1}, {1, 1}}, {"a", "b", "c"});
  TFlagSet all;
  all.set(1).set(2).set(3);
  TVector x;
  x[1] = 0.5;
  x[2] = -1;
  x[3] = 0.25;
  EXPECT_EQ(r.FormatRelation(x, all, false, 0), " 0.5000\t-1.0000\t 0.2500");
  // Normalisation is honoured only with the option on; then it also rewrites the caller's values.
  EXPECT_EQ(r.FormatRelation(x, all, true, 1), " 0.5000 a +  0.2500 c =  1.0000 b");
  r.FNormReac = true;
  EXPECT_EQ(r.FormatRelation(x, all, true, 1), " 2.0000 a +  1.0000 c =  4.0000 b");
  EXPECT_EQ(x[1], 2.0);
  EXPECT_EQ(x[2], -4.0);

  // A selection: its values go to its members in order; the others are 0 and leave the equation.
  TFlagSet sel;
  sel.set(1).set(3);
  TVector y;
  y[1] = -1;
  y[2] = -2;
  r.FOutFFormat = 1;
  EXPECT_EQ(r.FormatRelation(y, sel, false, 0), "-1.000000\t 0.000000\t-2.000000");
  EXPECT_EQ(r.FormatRelation(y, sel, false, 1), " =  1.000000 a +  2.000000 c");

  // The duplicate filter keeps the magnitudes: a relation and its negative share one key.
  r.FFilterRDups = true;
  r.FRelationKeys.clear();
  TVector z = y;
  r.FormatRelation(z, sel, false, 0);
  z[1] = 1;
  z[2] = 2;
  r.FormatRelation(z, sel, false, 0);
  ASSERT_EQ(r.FRelationKeys.size(), 1u);
  EXPECT_EQ(*r.FRelationKeys.begin(), " 1.00000000\t 0.00000000\t 2.00000000");
}

TEST_F(Reactions, AssemblageCompatibility) {
  LoadProportionalPair();  // four WM columns
  struct Case {
    const char* a;  // WM ordinals in assemblage A
    const char* b;
    const char* line;
    bool compatible;
  };
  const Case cases[] = {
      {"1", "2", " 1.0000\t-2.0000\t 0.0000\t 0.0000\trest", true},
      {"1", "2", "-1.0000\t 2.0000\t 0.0000\t 0.0000", true},   // the other way round
      {"1", "2", " 1.0000\t 2.0000\t-1.0000\t 0.0000", false},  // A and B on one side
      {"34", "1", " 1.0000\t 2.0000\t 0.0000\t-0.0000", true},  // zeros stand on both sides
      {"13", "2", " 1.0000\t-1.0000\t-1.0000\t 0.0000", false}, // A split across the equation
      {"1", "24", "-1.0000\t 1.0000\t 0.0000\t 3.0000", true},
  };
  for (const Case& c : cases) {
    r.FAssemblageA.reset();
    r.FAssemblageB.reset();
    for (const char* p = c.a; *p; ++p) r.FAssemblageA.set(*p - '0');
    for (const char* p = c.b; *p; ++p) r.FAssemblageB.set(*p - '0');
    EXPECT_EQ(r.AssemblageCompatible(c.line), c.compatible) << c.line;
  }
  // A coefficient that rounds to zero in the output format counts as zero.
  r.FAssemblageA.reset().set(1);
  r.FAssemblageB.reset().set(2);
  EXPECT_TRUE(r.AssemblageCompatible(" 0.0000\t 1.0000\t 0.0000\t 0.0000"));
}

TEST_F(Reactions, ReactionSpaceReportOfThreePhasesInTwoComponents) {
  LoadSilicates();
  TReactionOptions o;
  o.NormReac = true;
  ASSERT_EQ(r.ReactionSpace(o, TWizardDecomposition{}), rrDone);

  // The basis vector is (1, -2, 1) / sqrt(6) up to its sign.
  const QString row = QStringLiteral(" 0.4082\t-0.8165\t 0.4082");
  const QString neg = QStringLiteral("-0.4082\t 0.8165\t-0.4082");
  const QString last = wiz.TextPad.last();
  const bool positive = last.startsWith(row);
  const QString expectedLast = positive ? row + "\t[V 1]\t( 1.0000 Fo +  1.0000 Qz =  2.0000 En)"
                                        : neg + "\t[V 1]\t( 2.0000 En =  1.0000 Fo +  1.0000 Qz)";
  const QStringList expected = {"",
                                QString(75, '*'),
                                "",
                                "NULL/REACTION SPACE",
                                QString(19, QChar(0x00AF)) + "   ",
                                "Working Matrix is a set of 3 columns out of 3 in the current input/model.",
                                "Working matrix:",
                                "",
                                "Fo\tEn\tQz",
                                " 1.0000\t 1.0000\t 1.0000\tV1",
                                " 2.0000\t 1.0000\t 0.0000\tV2",
                                "",
                                "Rank of working matrix is <2>.",
                                "Null space of the working matrix has <1> dimension(s).",
                                "",
                                " Independent reaction set (basis vectors for the null/reaction space):",
                                "Fo\tEn\tQz",
                                expectedLast};
  EXPECT_EQ(wiz.TextPad, expected);
  EXPECT_EQ(wiz.TabCounts, (std::vector<int>{4, 5}));
  EXPECT_EQ(wiz.BusyCalls, (std::vector<bool>{true, false}));
  EXPECT_TRUE(wiz.Output.isEmpty());
}

TEST_F(Reactions, ReactionSpaceWritesTheDecompositionWhenAsked) {
  LoadSilicates();
  TReactionOptions o;
  o.OutSVD = true;
  o.Weighted = true;
  ASSERT_EQ(r.ReactionSpace(o, TWizardDecomposition{}), rrDone);
  const QStringList& t = wiz.TextPad;
  EXPECT_EQ(t[6], "Working matrix: (derives from weighted input)");
  const qsizetype s = t.indexOf("SVD of working matrix:");
  ASSERT_GT(s, 0);
  // U has max(m, k) = 3 rows, W one, V k = 3, each after an empty line and its title.
  EXPECT_EQ(t[s + 2], "U:");
  EXPECT_EQ(t[s + 6], "");
  EXPECT_EQ(t[s + 7], "W:");
  EXPECT_EQ(t[s + 9], "");
  EXPECT_EQ(t[s + 10], "V:");
  EXPECT_EQ(t[s + 14], "");
  EXPECT_EQ(t[s + 15], " Independent reaction set (basis vectors for the null/reaction space):");
  EXPECT_EQ(t.size(), s + 18);
}

TEST_F(Reactions, ReactionSpaceReusesTheWizardsDecompositionOfTheWholeInput) {
  LoadSilicates();
  // A decomposition that is not the WM's: its null vector is the third column of V.
  TMatrix u, v;
  TVector w;
  for (int i = 1; i <= 3; ++i) v[i][i] = 1;
  w[1] = 2;
  w[2] = 1;
  w[3] = 1e-20;
  TWizardDecomposition svd{true, &u, &v, &w, 1e-10};
  TReactionOptions o;
  r.ReactionSpace(o, svd);
  EXPECT_EQ(wiz.TextPad.last(), " 0.0000\t 0.0000\t 1.0000\t[V 1]\t( 1.0000 Qz = )");

  // A WM smaller than the input decomposes itself.
  Load({{1, 2}, {1, 1}, {1, 0}, {2, 2}}, {"Fo", "En", "Qz", "X"});
  setup[4].Included = false;
  r.ModifySet(model, m, n, columnLabels, setup, false);
  wiz.TextPad.clear();
  r.ReactionSpace(o, svd);
  EXPECT_TRUE(wiz.TextPad.last().contains("\t 0.8165\t") || wiz.TextPad.last().contains("\t-0.8165\t"));
}

TEST_F(Reactions, ReactionSpaceFailureLeavesTheReportAtTheWorkingMatrix) {
  LoadSilicates();
  // A decomposition that cannot converge.
  r.FWorkMatrix[1][1] = std::nan("");
  TReactionOptions o;
  EXPECT_EQ(r.ReactionSpace(o, TWizardDecomposition{}), rrFailed);
  ASSERT_EQ(ui.ui.Count(TUiRequest::Message), 1);
  EXPECT_TRUE(ui.ui.Last()->text.startsWith("Null/Reaction Space: SVD computation failure."));
  EXPECT_EQ(wiz.TextPad.last(), " 2.0000\t 1.0000\t 0.0000\tV2");
  EXPECT_TRUE(wiz.Output.isEmpty());
  EXPECT_EQ(wiz.BusyCalls, (std::vector<bool>{true, false}));
}

TEST_F(Reactions, UnivariantsOfFourColumnsWithAProportionalPair) {
  LoadProportionalPair();
  ASSERT_EQ(r.FWMRank, 2);
  TReactionOptions o;
  o.NormReac = true;
  ASSERT_EQ(r.Univariants(o), rrDone);
  const QStringList& t = wiz.TextPad;
  const qsizetype h = t.indexOf("\"Univariant\" relation(s): (unfiltered, absent columns listed within brackets)");
  ASSERT_GT(h, 0);
  EXPECT_EQ(t[3], "\"UNIVARIANT\" RELATIONS (null/reaction space of rank+1 column selections)");
  EXPECT_EQ(t[4], QString(72, QChar(0x00AF)));
  EXPECT_EQ(t[5], "Working matrix is a set of 4 columns out of 4 in the current input/model.");
  EXPECT_EQ(t[h - 3], "Rank of Working matrix is <2>");
  EXPECT_EQ(t[h - 2], "Working matrix has 4 implicit \"univariants\" (rank+1 column selections)");
  EXPECT_EQ(t[h + 1], "a\tb\tc\td");
  const QStringList lines = t.mid(h + 2);
  ASSERT_EQ(lines.size(), 4);
  // Removed in turn: a, b, c, d. Without c and without d the relation is 2 a = b.
  const char* absent[] = {"[a]", "[b]", "[c]", "[d]"};
  const QString ab[] = {" 2.0000 a =  1.0000 b", " 1.0000 b =  2.0000 a"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(lines[i].split('\t').value(4), absent[i]);
  for (int i = 2; i < 4; ++i) {
    const QString eq = lines[i].section('\t', 5);
    EXPECT_TRUE(eq == "(" + ab[0] + ")" || eq == "(" + ab[1] + ")") << eq.toStdString();
  }
  EXPECT_TRUE(lines[1].endsWith("( 1.0000 a +  1.0000 c =  1.0000 d)") ||
              lines[1].endsWith("( 1.0000 d =  1.0000 a +  1.0000 c)"));
  EXPECT_EQ(wiz.TabCounts.back(), 6);
  EXPECT_TRUE(r.FRelations.isEmpty());
  EXPECT_TRUE(r.FRelationKeys.empty());

  // Filtered: the repeated relation is listed once, without the bracket field.
  wiz.TextPad.clear();
  o.FilterRDups = true;
  ASSERT_EQ(r.Univariants(o), rrDone);
  const qsizetype f = wiz.TextPad.indexOf("\"Univariant\" relation(s): (duplicate-filtered, totalling 3)");
  ASSERT_GT(f, 0);
  const QStringList filtered = wiz.TextPad.mid(f + 2);
  ASSERT_EQ(filtered.size(), 3);
  for (const QString& l : filtered) EXPECT_TRUE(l.split('\t').value(4).startsWith(" (")) << l.toStdString();
}

TEST_F(Reactions, UnivariantsMarkDegenerateSelections) {
  // Three collinear cases and one more: the selection {a, b, c} has rank 1 < 2 and two relations.
  Load({{1, 0}, {2, 0}, {3, 0}, {0, 1}}, {"a", "b", "c", "d"});
  ASSERT_EQ(r.FWMRank, 2);
  ASSERT_EQ(r.Univariants(TReactionOptions{}), rrDone);
  const QStringList lines = wiz.TextPad.filter("[d]");
  ASSERT_EQ(lines.size(), 2);
  for (const QString& l : lines) EXPECT_EQ(l.split('\t').value(4), "[d] D(r = 1)");
}

TEST_F(Reactions, UnivariantsReportSelectionsThatCannotBeDecomposed) {
  // A zero WM has rank 0: every selection is a single column, which the decomposition refuses.
  Load({{0, 0}, {0, 0}}, {"a", "b"});
  ASSERT_EQ(r.FWMRank, 0);
  ASSERT_EQ(r.FWMUnivariants, 2);
  ASSERT_EQ(r.Univariants(TReactionOptions{}), rrDone);
  EXPECT_EQ(ui.ui.Count(TUiRequest::Message), 2);
  EXPECT_TRUE(ui.ui.Last()->text.startsWith("OutUnivariant: Could not build a matrix"));
  EXPECT_EQ(wiz.TextPad.mid(wiz.TextPad.size() - 2), QStringList({" ***Error", " ***Error"}));
}

TEST_F(Reactions, CancelStopsWithoutOutput) {
  LoadProportionalPair();
  TReactionOptions o;
  for (int after : {0, 1, 3}) {
    wiz.BusyCalls.clear();
    wiz.Polls = 0;
    wiz.CancelAfterPolls = after;
    EXPECT_EQ(r.Univariants(o), rrCancelled);
    wiz.Polls = 0;
    EXPECT_EQ(r.Intersections(o), rrCancelled);
    EXPECT_TRUE(wiz.TextPad.isEmpty());
    EXPECT_FALSE(wiz.CancelRequested);
    EXPECT_EQ(wiz.BusyCalls, (std::vector<bool>{true, false, true, false}));
    EXPECT_TRUE(r.FRelations.isEmpty());
    EXPECT_FALSE(r.FFilterRDups);
  }
  // Cancel arrives during the compatibility visit, after the enumeration.
  Mark(1, asA);
  Mark(2, asB);
  wiz.Polls = 0;
  wiz.CancelAfterPolls = 6;  // 1 before + 5 nodes of the enumeration
  EXPECT_EQ(r.Intersections(o), rrCancelled);
  EXPECT_TRUE(wiz.TextPad.isEmpty());
  wiz.CancelAfterPolls = -1;
  EXPECT_EQ(r.Intersections(o), rrDone);
  EXPECT_FALSE(wiz.TextPad.isEmpty());
}

TEST_F(Reactions, IntersectionsKeepCompatibleRelationsOnly) {
  LoadSilicates();
  Mark(2, asA);  // En
  Mark(1, asB);  // Fo
  Mark(3, asB);  // Qz
  TReactionOptions o;
  o.NormReac = true;
  ASSERT_EQ(r.Intersections(o), rrDone);
  const QStringList& t = wiz.TextPad;
  EXPECT_EQ(t[3], "ASSEMBLAGE RELATIONS");
  EXPECT_EQ(t[4], QString(20, QChar(0x00AF)));
  EXPECT_EQ(t[7], "");
  EXPECT_EQ(t[8], " B\t A\t B\t(assemblage)");
  EXPECT_EQ(t[9], "");
  EXPECT_EQ(t[10], "Fo\tEn\tQz");
  EXPECT_EQ(t[13], "");
  EXPECT_EQ(t[14], "Found 1 relations compatible with current assemblage assignments:");
  EXPECT_EQ(t[15], "Fo\tEn\tQz");
  // The filtered form of the line, whatever the option says.
  EXPECT_TRUE(t[16].endsWith("\t ( 1.0000 Fo +  1.0000 Qz =  2.0000 En)") ||
              t[16].endsWith("\t ( 2.0000 En =  1.0000 Fo +  1.0000 Qz)"));
  EXPECT_EQ(t.size(), 17);
  EXPECT_FALSE(r.FFilterRDups);

  // Fo and En on one side cannot be.
  wiz.TextPad.clear();
  Mark(2, asA);
  Mark(1, asA);
  ASSERT_EQ(r.Intersections(o), rrDone);
  EXPECT_EQ(wiz.TextPad.last(), "-- Found no relations compatible with current assemblage assignments.");
  EXPECT_EQ(wiz.TextPad[wiz.TextPad.size() - 2], "");
}

// ---------------------------------------------------------------------------------------------
// Independent check: the relations lie in the null space of the WM (the product with the WM
// vanishes), their number matches the nullity from LAPACK's singular values, and each univariant
// relation uses only its own selection.

int LapackRank(const TMatrix& a, int m, int n) {
  std::vector<double> c(static_cast<size_t>(m) * n);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= m; ++i) c[(j - 1) * m + (i - 1)] = a[i][j];
  std::vector<double> s(std::min(m, n));
  int info = 0, lwork = -1;
  double query = 0, dummy = 0;
  const int one = 1;
  dgesvd_("N", "N", &m, &n, c.data(), &m, s.data(), &dummy, &one, &dummy, &one, &query, &lwork, &info, 1, 1);
  lwork = static_cast<int>(query);
  std::vector<double> work(lwork);
  dgesvd_("N", "N", &m, &n, c.data(), &m, s.data(), &dummy, &one, &dummy, &one, work.data(), &lwork, &info, 1, 1);
  int rank = 0;
  for (double v : s)
    if (v > 1e-9 * s[0]) ++rank;
  return rank;
}

TEST_F(Reactions, RelationsLieInTheNullSpaceOfRandomWorkingMatrices) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(0.0, 10.0);
  struct Shape {
    int m, n, rank;
  };
  for (const Shape s : {Shape{4, 7, 4}, Shape{5, 6, 3}, Shape{3, 6, 2}}) {
    // Compositions built from `rank` end-members.
    std::vector<std::vector<double>> ends(s.rank, std::vector<double>(s.m));
    for (auto& e : ends)
      for (double& x : e) x = u(rng);
    std::vector<std::vector<double>> cases(s.n, std::vector<double>(s.m, 0.0));
    QStringList labels;
    for (int j = 0; j < s.n; ++j) {
      for (const auto& e : ends) {
        const double f = u(rng);
        for (int i = 0; i < s.m; ++i) cases[j][i] += f * e[i];
      }
      labels << QStringLiteral("P%1").arg(j + 1);
    }
    wiz.TextPad.clear();
    Load(cases, labels);
    const int k = s.n;
    ASSERT_EQ(r.FWMRank, LapackRank(model, s.m, k));
    TReactionOptions o;
    o.OutFFormat = 3;  // 15 digits, so that the product can be checked

    const auto residual = [&](const std::vector<double>& c) {
      double worst = 0, norm = 0;
      for (double x : c) norm = std::max(norm, std::fabs(x));
      for (int i = 1; i <= s.m; ++i) {
        double sum = 0;
        for (int j = 1; j <= k; ++j) sum += model[i][j] * c[j - 1];
        worst = std::max(worst, std::fabs(sum));
      }
      return worst / norm;
    };

    ASSERT_EQ(r.ReactionSpace(o, TWizardDecomposition{}), rrDone);
    const QStringList basis = wiz.TextPad.filter("\t[V ");
    ASSERT_EQ(basis.size(), k - r.FWMRank);
    for (const QString& l : basis) EXPECT_LT(residual(Coefficients(l, k)), 1e-10);

    wiz.TextPad.clear();
    ASSERT_EQ(r.Univariants(o), rrDone);
    const qsizetype h = wiz.TextPad.indexOf(QRegularExpression("\"Univariant\" relation.*"));
    const QStringList lines = wiz.TextPad.mid(h + 2);
    ASSERT_GT(h, 0);
    ASSERT_EQ(lines.size(), r.FWMUnivariants);  // generic data: one relation per selection
    for (const QString& l : lines) {
      const std::vector<double> c = Coefficients(l, k);
      EXPECT_LT(residual(c), 1e-10);
      // Columns named absent carry no coefficient.
      const QString absent = l.split('\t').value(k);
      for (int j = 1; j <= k; ++j)
        if (absent.contains(QStringLiteral("P%1,").arg(j)) || absent.contains(QStringLiteral("P%1]").arg(j))) {
          EXPECT_EQ(c[j - 1], 0.0) << l.toStdString();
        }
    }
  }
}

}  // namespace
