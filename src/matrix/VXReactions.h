#pragma once
// The reaction analyses of the Matrix Analysis Wizard, without its window: the working matrix
// (the included columns of the model matrix) with its rank, nullity and assemblage marks, and the
// three analyses of its null space (a basis of reactions, the "univariant" relations of every
// rank+1 column selection, and those relations compatible with two assemblages), each written as
// a report section through the wizard's output buffer.
//
// The wizard owns one TReactionAnalyses, lends it its report writer and its message pump through
// Links, and calls it from the Reactions page's handlers.
#include <QString>
#include <QStringList>
#include <bitset>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "matrix/MWizReport.h"
#include "matrix/VXMatrix.h"

// A set of small integers with members 1..63.
using TFlagSet = std::bitset<64>;

// The state of one case row of the Reactions grid: in the working matrix or not, and its
// assemblage mark.
enum TAssemblage : uint8_t { asAny, asA, asB };
struct TReacSetupRow {
  bool Included = false;
  TAssemblage Assemblage = asAny;
};
// Item j: case column j; item 0 stands for the grid's header row and is not read.
using TReacSetup = std::vector<TReacSetupRow>;

// The texts the grid shows for the state, with their leading blank: " Yes" or " No"; " Any", " A"
// or " B" (also the assemblage line's marks).
QString InclusionText(bool Included);
QString AssemblageText(TAssemblage Mark);
// The mark a double click on an "Assem." cell puts: Any -> A -> B -> Any.
TAssemblage CycledAssemblage(TAssemblage Mark);

// The wizard's options as a command runs.
struct TReactionOptions {
  int OutFFormat = 0;        // number format 0..3 of all output
  bool NormReac = false;     // normalise the coefficients of the equations
  bool OutSVD = false;       // write the decomposition of the working matrix
  bool FilterRDups = false;  // list each univariant relation once
  bool Weighted = false;     // the input rows were weighted (the SVD set-up page's check box)
};

// The wizard's own decomposition of its input, reused when the working matrix is the whole input.
struct TWizardDecomposition {
  bool ModelIsInput = false;
  const TMatrix* UMatrix = nullptr;
  const TMatrix* VMatrix = nullptr;
  const TVector* SingularValues = nullptr;
  double NumericZT = 0;
};

enum TReactionResult { rrDone, rrCancelled, rrFailed };

class TReactionAnalyses {
 public:
  // What the wizard lends. Output is the report the sections are written into (no output when
  // unset); ProcessMessages handles pending window messages only; CancelRequested reads the
  // Cancel button's request and ClearCancelRequest clears it; SetBusy switches the wizard's busy
  // state.
  struct TLinks {
    TMWizOutput* Output = nullptr;
    std::function<void()> ProcessMessages;
    std::function<bool()> CancelRequested;
    std::function<void()> ClearCancelRequest;
    std::function<void(bool Busy)> SetBusy;
  } Links;

  // The model as last handed over.
  TMatrix FWorkMatrix;    // columns 1..k: the included model columns in case order; zeros elsewhere
  int FVarCount = 0;      // m
  int FCaseCount = 0;     // n

  TFlagSet FWMColumns;    // case columns 1..n in the working matrix
  int FWMColCount = 0;    // k
  int FWMRank = -1;       // r; -1 when it cannot be computed
  int FWMNullity = -1;    // k - r; -1 with the rank
  int32_t FWMUnivariants = -1;  // C(k, r + 1); -1 when unknown or too large ("*E*")
  int32_t FWMInvariants = -1;   // C(k, r + 2); likewise
  QStringList FWMColumnLabels;  // item 0 a placeholder, item i the label of working column i
  QString FWMLabelsLine;
  TFlagSet FAssemblageA, FAssemblageB;  // working-column ordinals 1..k
  int FAssemblageACount = 0;
  int FAssemblageBCount = 0;
  QString FAssemblageLine;
  QStringList FRelations;
  std::set<QString> FRelationKeys;

  // Options in effect for the running command.
  int FOutFFormat = 0;
  bool FNormReac = false;
  bool FFilterRDups = false;

  // Working-matrix membership from the grid's rows (a missing row is not included). Unless Forced,
  // an unchanged set leaves everything as it was. Otherwise the working matrix, its labels and
  // UpdateWorkingMatrixInfo(true, Setup) are rebuilt from ModelMatrix (VarCount x CaseCount) and
  // ColumnLabels (item j: case column j). True when rebuilt.
  bool ModifySet(const TMatrix& ModelMatrix, int VarCount, int CaseCount, const QStringList& ColumnLabels,
                 const TReacSetup& Setup, bool Forced);
  // With Recompute, the rank, nullity and selection counts of the working matrix; always, the
  // assemblage sets and line from the rows' marks.
  void UpdateWorkingMatrixInfo(bool Recompute, const TReacSetup& Setup);

  // The text a panel shows for a rank or a count: the number, or "*E*" when negative.
  static QString PanelText(int Value);
  // The enable rules of the three analysis commands while the wizard is not busy.
  bool ReactionSpaceEnabled() const;
  bool UnivariantsEnabled() const;
  bool IntersectionsEnabled() const;

  // The commands. Each writes one report section after the TextPad's text; Univariants and
  // Intersections stop without output when the user cancels.
  TReactionResult ReactionSpace(const TReactionOptions& Options, const TWizardDecomposition& Svd);
  TReactionResult Univariants(const TReactionOptions& Options);
  TReactionResult Intersections(const TReactionOptions& Options);

  // Dest := zeros, then the columns of Source (rows 1..m) whose numbers 1..Count are in Columns,
  // in increasing order; the number of columns copied.
  int ExtractColumns(const TMatrix& Source, TMatrix& Dest, int Count, const TFlagSet& Columns) const;
  // The numeric rank of the m x Cols matrix M, or -1 when it cannot be computed.
  int MatrixRank(const TMatrix& M, int Cols) const;
  // Fills FRelations with the relations of every selection of r + 1 working columns; false when
  // cancelled.
  bool ListUnivariants();
  void EnumerateSubsets(TFlagSet Columns, int Rank, int ToRemove, int Last, int Hi, int Lo);
  // The relation lines of one column selection.
  QStringList OutUnivariant(const TFlagSet& Columns, int Rank, QString Text);
  // Coefs[1..c] belong to the members of Columns in increasing order; every other working column
  // has the coefficient 0. Mode 0 gives the tab-separated coefficient row (and records its key for
  // the duplicate filter), mode 1 the equation. Normalise (honoured only with FNormReac) divides
  // Coefs in place by their smallest non-zero magnitude first.
  QString FormatRelation(TVector& Coefs, const TFlagSet& Columns, bool Normalise, int Mode);
  // Whether the relation line puts assemblage A and B on opposite sides (or leaves them out).
  bool AssemblageCompatible(const QString& Line) const;

 private:
  void Pump();
  void SetBusy(bool Busy) {
    if (Links.SetBusy) Links.SetBusy(Busy);
  }
  // Pumps messages; true once a cancel was requested during this command.
  bool Poll();
  void Add(const QString& Line);
  void Flush(int TabCount);
  void WriteWorkMatrix(const QString& WeightNote);
  // The opening of a section: rule, Title over Underline, and the working matrix's extent.
  void WriteSectionHead(const QString& Title, const QString& Underline, const QString& WorkingMatrix, bool Weighted);
  bool FCancelled = false;
};
