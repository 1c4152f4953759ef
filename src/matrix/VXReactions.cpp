/*
 * Runs the reaction analyses on a working matrix. ModifySet copies the included model columns into
 * FWorkMatrix, and UpdateWorkingMatrixInfo derives the rank, nullity, selection counts and
 * assemblage sets from it, so ModifySet must run before any command. ReactionSpace writes a
 * null-space basis taken from one SVD. Univariants and Intersections go through ListUnivariants,
 * whose recursive EnumerateSubsets hands each rank+1 column selection to OutUnivariant; that
 * routine turns the selection's null vectors into lines through FormatRelation and collects them
 * in FRelations. Intersections then keeps only the lines AssemblageCompatible accepts, and every
 * command polls the cancel request and writes through Links.
 */
#include "matrix/VXReactions.h"

#include <algorithm>
#include <cmath>

#include "platform/Commands.h"
#include "platform/SysUtils.h"

namespace {

// The character repeated to underline section titles.
const QChar kMacron(0x00AF);

QString Stars() { return QString(75, QLatin1Char('*')); }

QString WorkingMatrixLine(bool Weighted) {
  QString s = QStringLiteral("Working matrix:");
  if (Weighted) s += QStringLiteral(" (derives from weighted input)");
  return s;
}

// An index outside the list gives an empty label rather than failing, so a short label list yields
// blank labels.
QString ItemOf(const QStringList& List, int Index) { return Index >= 0 && Index < List.size() ? List[Index] : QString(); }

// A grid row that does not exist reads as the default row: not included, mark Any.
TReacSetupRow RowOf(const TReacSetup& Setup, int Index) {
  return Index >= 0 && static_cast<size_t>(Index) < Setup.size() ? Setup[Index] : TReacSetupRow();
}

}  // namespace

QString InclusionText(bool Included) { return Included ? QStringLiteral(" Yes") : QStringLiteral(" No"); }

QString AssemblageText(TAssemblage Mark) {
  switch (Mark) {
    case asA: return QStringLiteral(" A");
    case asB: return QStringLiteral(" B");
    case asAny: break;
  }
  return QStringLiteral(" Any");
}

// Advances a mark one step in the cycle Any, A, B and back to Any.
TAssemblage CycledAssemblage(TAssemblage Mark) {
  switch (Mark) {
    case asAny: return asA;
    case asA: return asB;
    case asB: break;
  }
  return asAny;
}

// ---------------------------------------------------------------------------------------------
// Working matrix

bool TReactionAnalyses::ModifySet(const TMatrix& ModelMatrix, int VarCount, int CaseCount,
                                  const QStringList& ColumnLabels, const TReacSetup& Setup, bool Forced) {
  // From here on only case columns 1..60 are considered, whatever CaseCount was passed.
  CaseCount = std::clamp(CaseCount, 0, MaxMatrixSize);
  TFlagSet set;
  QStringList labels{QString()};
  QString line;
  for (int j = 1; j <= CaseCount; ++j) {
    if (!RowOf(Setup, j).Included) continue;
    set.set(j);
    labels << ItemOf(ColumnLabels, j);
    line += ItemOf(ColumnLabels, j);
    // A tab follows every label except the one for the last case column.
    if (j < CaseCount) line += QLatin1Char('\t');
  }
  // Comparing the column set alone means a changed model with the same inclusions is only taken
  // over when Forced.
  if (set == FWMColumns && !Forced) return false;

  FVarCount = std::clamp(VarCount, 0, MaxMatrixSize);
  FCaseCount = CaseCount;
  FWMColCount = static_cast<int>(set.count());
  FWMColumns = set;
  // ExtractColumns zero-fills the destination, so rows past FVarCount hold zeros, which SvdRank
  // needs when there are more columns than variables.
  ExtractColumns(ModelMatrix, FWorkMatrix, CaseCount, set);
  FWMColumnLabels = labels;
  FWMLabelsLine = line;
  UpdateWorkingMatrixInfo(true, Setup);
  return true;
}

void TReactionAnalyses::UpdateWorkingMatrixInfo(bool Recompute, const TReacSetup& Setup) {
  if (Recompute) {
    const int k = FWMColCount;
    // SvdRank refuses fewer than 2 rows or columns, so a working matrix of one column or one
    // variable gets rank -1.
    const int r = MatrixRank(FWorkMatrix, k);
    FWMRank = r;
    if (r < 0) {
      FWMNullity = -1;
      FWMUnivariants = FWMInvariants = -1;
    } else {
      // Example: k = 5 columns of rank 3 give nullity 2, C(5, 4) = 5 univariants and C(5, 5) = 1
      // invariant; SelectionsOf gives -1 on overflow.
      FWMNullity = k - r;
      FWMUnivariants = SelectionsOf(k, r + 1);
      FWMInvariants = SelectionsOf(k, r + 2);
    }
  }
  // The assemblage part is rebuilt even without Recompute, so a changed mark alone only needs this
  // call.
  FAssemblageA.reset();
  FAssemblageB.reset();
  FAssemblageACount = FAssemblageBCount = 0;
  FAssemblageLine.clear();
  int ordinal = 0;
  for (int j = 1; j <= FCaseCount; ++j) {
    if (!FWMColumns.test(j)) continue;
    // The sets are indexed by working-column ordinal, not case number: with cases 1, 3 and 4
    // included, a mark on case 3 sets bit 2.
    ++ordinal;
    const TAssemblage mark = RowOf(Setup, j).Assemblage;
    if (mark == asA) {
      FAssemblageA.set(ordinal);
      ++FAssemblageACount;
    } else if (mark == asB) {
      FAssemblageB.set(ordinal);
      ++FAssemblageBCount;
    }
    FAssemblageLine += AssemblageText(mark) + QLatin1Char('\t');
  }
  FAssemblageLine += QStringLiteral("(assemblage)");
}

QString TReactionAnalyses::PanelText(int Value) {
  return Value < 0 ? QStringLiteral("*E*") : QString::number(Value);
}

bool TReactionAnalyses::ReactionSpaceEnabled() const { return FWMNullity > 0; }

bool TReactionAnalyses::UnivariantsEnabled() const { return FWMNullity > 0 && FWMUnivariants >= 0; }

bool TReactionAnalyses::IntersectionsEnabled() const {
  return UnivariantsEnabled() && FAssemblageACount > 0 && FAssemblageBCount > 0;
}

int TReactionAnalyses::ExtractColumns(const TMatrix& Source, TMatrix& Dest, int Count,
                                      const TFlagSet& Columns) const {
  Dest = TMatrix();
  int copied = 0;
  for (int j = 1; j <= std::min(Count, MaxMatrixSize); ++j) {
    if (!Columns.test(j)) continue;
    ++copied;
    for (int i = 1; i <= FVarCount; ++i) Dest[i][copied] = Source[i][j];
  }
  return copied;
}

int TReactionAnalyses::MatrixRank(const TMatrix& M, int Cols) const {
  // SvdRank overwrites its matrix, so it works on a copy and M stays as it was.
  TMatrix a = M;
  TMatrix v;
  TVector w;
  int mEff = 0, rank = 0;
  double z = 0;
  if (SvdRank(a, v, w, FVarCount, Cols, mEff, rank, z) != 0) return -1;
  return rank;
}

// ---------------------------------------------------------------------------------------------
// Relations

QString TReactionAnalyses::FormatRelation(TVector& Coefs, const TFlagSet& Columns, bool Normalise, int Mode) {
  // Coefs holds one value per member of Columns, so c bounds how many are read.
  const int c = std::min(static_cast<int>(Columns.count()), MaxMatrixSize);
  // Example: coefficients 0.5, -1.5 and 0 have 0.5 as their smallest non-zero magnitude and become
  // 1, -3 and 0. An all-zero vector leaves s at 1e100 and is not divided.
  if (Normalise && FNormReac) {
    double s = 1e100;
    for (int i = 1; i <= c; ++i)
      if (Coefs[i] != 0 && std::fabs(Coefs[i]) < s) s = std::fabs(Coefs[i]);
    if (s < 1e100)
      for (int i = 1; i <= c; ++i) Coefs[i] /= s;
  }
  // The coefficient of every working column.
  std::vector<double> x(FWMColCount + 1, 0.0);
  // Members of Columns receive Coefs[1], Coefs[2] and so on in increasing column order;
  // non-members keep 0.
  int next = 0;
  for (int i = 1; i <= FWMColCount; ++i)
    if (Columns.test(i) && next < c) x[i] = Coefs[++next];

  if (Mode == 0) {
    QStringList row, key;
    for (int i = 1; i <= FWMColCount; ++i) {
      row << FormatMatrixNumber(FOutFFormat, x[i]);
      // The key holds magnitudes in format 2, so two relations whose coefficients differ only in
      // sign give the same key. Inserting an existing key leaves the set's size unchanged, which
      // OutUnivariant relies on.
      if (FFilterRDups) key << FormatMatrixNumber(2, std::fabs(x[i]));
    }
    if (FFilterRDups) FRelationKeys.insert(key.join(QLatin1Char('\t')));
    return row.join(QLatin1Char('\t'));
  }
  QStringList left, right;
  for (int i = 1; i <= FWMColCount; ++i) {
    // Positive terms go left of "=" and negative ones right, each as a magnitude followed by its
    // label; zero terms are left out.
    if (x[i] == 0) continue;
    const QString term = FormatMatrixNumber(FOutFFormat, std::fabs(x[i])) + QLatin1Char(' ') + ItemOf(FWMColumnLabels, i);
    (x[i] > 0 ? left : right) << term;
  }
  return left.join(QStringLiteral(" + ")) + QStringLiteral(" = ") + right.join(QStringLiteral(" + "));
}

bool TReactionAnalyses::AssemblageCompatible(const QString& Line) const {
  // Only the first FWMColCount tab fields are read, which are the coefficient row that starts
  // every relation line.
  const QStringList fields = Line.split(QLatin1Char('\t'));
  TFlagSet pos, neg;
  for (int i = 1; i <= FWMColCount; ++i) {
    // A missing or non-numeric field stays NaN, which fails both comparisons below, so that column
    // counts as on neither side and an assemblage member there makes the line incompatible.
    double c = std::nan("");
    if (i <= fields.size()) {
      double v = 0;
      if (TryTextToFloat(fields[i - 1].trimmed(), v)) c = v;
    }
    // A zero coefficient stands on both sides.
    if (c >= 0) pos.set(i);
    if (c <= 0) neg.set(i);
  }
  const auto subset = [](const TFlagSet& a, const TFlagSet& b) { return (a & ~b).none(); };
  // Either orientation is accepted: A on the non-negative side with B on the non-positive side, or
  // the other way round.
  return (subset(FAssemblageA, pos) && subset(FAssemblageB, neg)) ||
         (subset(FAssemblageA, neg) && subset(FAssemblageB, pos));
}

QStringList TReactionAnalyses::OutUnivariant(const TFlagSet& Columns, int Rank, QString Text) {
  QStringList lines;
  TMatrix c;
  // The selection's columns are packed to the left and rows past FVarCount stay zero, as SvdRank
  // needs.
  const int cols = ExtractColumns(FWorkMatrix, c, FWMColCount, Columns);
  TMatrix v;
  TVector w;
  int mEff = 0, rho = 0;
  double z = 0;
  const int code = SvdRank(c, v, w, FVarCount, cols, mEff, rho, z);
  if (code != 0) {
    ShowMatrixError(code, QStringLiteral("OutUnivariant"));
    return lines;
  }
  // The note marks a selection whose own rank fell below the working matrix's rank.
  if (rho < Rank) Text += QStringLiteral(" D(r = ") + QString::number(rho) + QLatin1Char(')');
  // The singular values are unsorted, so every column of V is checked and each one at or below the
  // threshold yields a null vector.
  for (int j = cols; j >= 1; --j) {
    if (std::fabs(w[j]) > z) continue;
    TVector x;
    // Components smaller in magnitude than the threshold are set to exactly 0 so they print as
    // zero and drop out of the equation.
    for (int i = 1; i <= cols; ++i) x[i] = std::fabs(v[i][j]) >= z ? v[i][j] : 0.0;
    const size_t keys = FRelationKeys.size();
    // The row is formatted before the equation because the normalising call rescales x in place.
    // The key therefore comes from unscaled values, and because V's columns have unit length the
    // same relation from two selections gives equal magnitudes.
    const QString row = FormatRelation(x, Columns, false, 0);
    if (FFilterRDups) {
      // With the filter on, a line is kept only when formatting its row added a new key.
      if (FRelationKeys.size() > keys)
        lines << row + QStringLiteral("\t (") + FormatRelation(x, Columns, true, 1) + QLatin1Char(')');
    } else {
      lines << row + QLatin1Char('\t') + Text + QStringLiteral("\t(") + FormatRelation(x, Columns, true, 1) +
                   QLatin1Char(')');
    }
  }
  return lines;
}

void TReactionAnalyses::EnumerateSubsets(TFlagSet Columns, int Rank, int ToRemove, int Last, int Hi, int Lo) {
  // The cancel request is checked on every call, so a long enumeration stops within one selection.
  if (Poll()) return;
  if (ToRemove == 0) {
    QString text;
    if (!FFilterRDups) {
      QStringList absent;
      for (int i = 1; i <= FWMColCount; ++i)
        if (!Columns.test(i)) absent << ItemOf(FWMColumnLabels, i);
      text = QLatin1Char('[') + absent.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    QStringList lines = OutUnivariant(Columns, Rank, text);
    // Unfiltered output keeps a placeholder line for a selection that produced no relation.
    if (!FFilterRDups && lines.isEmpty()) lines << QStringLiteral(" ***Error");
    FRelations << lines;
    return;
  }
  // Removed columns are chosen in increasing order, and the d-th removal goes no higher than
  // r+1+d, so each removal set is produced once. Example: k = 4, r = 2 removes one column from
  // 1..4, giving C(4, 3) = 4 selections.
  for (int i = std::max(Lo, Last + 1); i <= Hi; ++i) {
    TFlagSet rest = Columns;
    rest.reset(i);
    EnumerateSubsets(rest, Rank, ToRemove - 1, i, Hi + 1, Lo + 1);
    if (FCancelled) return;
  }
}

bool TReactionAnalyses::ListUnivariants() {
  // Keys are cleared before so duplicates are judged within this run only, and after so nothing
  // lingers.
  FRelationKeys.clear();
  const int k = FWMColCount, r = FWMRank;
  // Without a rank or a null space there is nothing to enumerate (and the recursion would not end).
  if (r >= 0 && k - r - 1 >= 0) {
    TFlagSet all;
    for (int i = 1; i <= k; ++i) all.set(i);
    // Removing k-r-1 of the k columns leaves exactly r+1 in each selection.
    EnumerateSubsets(all, r, k - r - 1, 0, r + 2, 1);
  }
  FRelationKeys.clear();
  return !FCancelled;
}

// ---------------------------------------------------------------------------------------------
// Commands

void TReactionAnalyses::Pump() {
  if (Links.ProcessMessages) Links.ProcessMessages();
}

bool TReactionAnalyses::Poll() {
  Pump();
  // FCancelled stays set once a request is seen, until a command resets it.
  if (!FCancelled && Links.CancelRequested && Links.CancelRequested()) FCancelled = true;
  return FCancelled;
}

// With no Output lent, lines are dropped.
void TReactionAnalyses::Add(const QString& Line) {
  if (Links.Output) Links.Output->AddOutput(Line);
}

void TReactionAnalyses::Flush(int TabCount) {
  if (Links.Output) Links.Output->FlushOutput(TabCount);
}

void TReactionAnalyses::WriteWorkMatrix(const QString& Title) {
  if (Links.Output) Links.Output->OutputMatrix(FWorkMatrix, FVarCount, Title, true, FWMColCount);
}

void TReactionAnalyses::WriteSectionHead(const QString& Title, const QString& Underline,
                                         const QString& WorkingMatrix, bool Weighted) {
  if (Links.Output) Links.Output->ClearOutput();
  Add(QString());
  Add(Stars());
  Add(QString());
  Add(Title);
  Add(Underline);
  Add(WorkingMatrix + QStringLiteral(" is a set of %1 columns out of %2 in the current input/model.")
                          .arg(FWMColCount)
                          .arg(FCaseCount));
  Add(WorkingMatrixLine(Weighted));
}

TReactionResult TReactionAnalyses::ReactionSpace(const TReactionOptions& Options, const TWizardDecomposition& Svd) {
  FOutFFormat = Options.OutFFormat;
  FNormReac = Options.NormReac;
  FFilterRDups = Options.FilterRDups;
  TReactionResult result = rrDone;
  {
    const TAtScopeEnd notBusy([this] { SetBusy(false); });
    SetBusy(true);
    Pump();
    const int m = FVarCount, k = FWMColCount, mEff = std::max(m, k);
    WriteSectionHead(QStringLiteral("NULL/REACTION SPACE"), QString(19, kMacron) + QStringLiteral("   "),
                     QStringLiteral("Working Matrix"), Options.Weighted);
    WriteWorkMatrix(FWMLabelsLine);
    Add(QString());
    Add(QStringLiteral("Rank of working matrix is <%1>.").arg(FWMRank));
    Add(QStringLiteral("Null space of the working matrix has <%1> dimension(s).").arg(FWMNullity));

    TMatrix u, v;
    TVector w;
    double z = 0;
    int code = 0;
    // The wizard's decomposition is reused only when the model is the input and every case column
    // is included, so its U, V and W describe this very matrix.
    if (Svd.ModelIsInput && k == FCaseCount && Svd.UMatrix && Svd.VMatrix && Svd.SingularValues) {
      u = *Svd.UMatrix;
      v = *Svd.VMatrix;
      w = *Svd.SingularValues;
      z = Svd.NumericZT;
    } else {
      u = FWorkMatrix;
      // Running on max(m, k) rows meets SvdDecompose's rule that rows are at least as many as
      // columns; the extra rows of FWorkMatrix are zero.
      code = SvdDecompose(u, v, mEff, k, w);
      if (code == 0) z = ZeroThreshold(w, k);
    }
    if (code != 0) {
      ShowMatrixError(code, QStringLiteral("Null/Reaction Space"));
      // The rank lines were never written; they must not surface in a later section.
      if (Links.Output) Links.Output->ClearOutput();
      result = rrFailed;
    } else {
      if (Options.OutSVD) {
        Add(QStringLiteral("SVD of working matrix:"));
        if (Links.Output) {
          TMatrix wRow;
          for (int j = 1; j <= k; ++j) wRow[1][j] = w[j];
          Links.Output->OutputMatrix(u, mEff, QStringLiteral("U:"), false, k);
          Links.Output->OutputMatrix(wRow, 1, QStringLiteral("W:"), false, k);
          Links.Output->OutputMatrix(v, k, QStringLiteral("V:"), false, k);
        }
      }
      Add(QString());
      Add(QStringLiteral(" Independent reaction set (basis vectors for the null/reaction space):"));
      Add(FWMLabelsLine);
      TFlagSet all;
      for (int i = 1; i <= k; ++i) all.set(i);
      int count = 0;
      for (int j = 1; j <= k; ++j) {
        // Each singular value at or below the threshold marks a basis vector of the null space,
        // taken from the matching column of V.
        if (w[j] > z) continue;
        ++count;
        TVector x;
        for (int i = 1; i <= k; ++i) x[i] = std::fabs(v[i][j]) > z ? v[i][j] : 0.0;
        const QString row = FormatRelation(x, all, false, 0);
        Add(row + QStringLiteral("\t[V ") + QString::number(count) + QStringLiteral("]\t(") +
            FormatRelation(x, all, true, 1) + QLatin1Char(')'));
      }
      // k + 2 tab stops hold the k coefficients plus the label and equation fields after them.
      Flush(k + 2);
    }
  }
  if (result == rrDone) Pump();
  return result;
}

TReactionResult TReactionAnalyses::Univariants(const TReactionOptions& Options) {
  FOutFFormat = Options.OutFFormat;
  FNormReac = Options.NormReac;
  FFilterRDups = Options.FilterRDups;
  FCancelled = false;
  FRelations.clear();
  TReactionResult result = rrDone;
  {
    const TAtScopeEnd notBusy([this] { SetBusy(false); });
    SetBusy(true);
    Pump();
    // On cancel, partial relations are discarded and the cancel request is cleared so the next
    // command starts afresh.
    if (!ListUnivariants()) {
      FRelations.clear();
      if (Links.ClearCancelRequest) Links.ClearCancelRequest();
      Pump();
      result = rrCancelled;
    } else {
      const int k = FWMColCount;
      WriteSectionHead(QStringLiteral("\"UNIVARIANT\" RELATIONS (null/reaction space of rank+1 column selections)"),
                       QString(72, kMacron), QStringLiteral("Working matrix"), Options.Weighted);
      WriteWorkMatrix(FWMLabelsLine);
      Add(QString());
      Add(QStringLiteral("Rank of Working matrix is <") + PanelText(FWMRank) + QLatin1Char('>'));
      Add(QStringLiteral("Working matrix has ") + PanelText(FWMUnivariants) +
          QStringLiteral(" implicit \"univariants\" (rank+1 column selections)"));
      Add(QString());
      if (FFilterRDups)
        Add(QStringLiteral("\"Univariant\" relation(s): (duplicate-filtered, totalling %1)").arg(FRelations.size()));
      else
        Add(QStringLiteral("\"Univariant\" relation(s): (unfiltered, absent columns listed within brackets)"));
      Add(FWMLabelsLine);
      for (const QString& line : FRelations) Add(line);
      FRelations.clear();
      Flush(k + 2);
      Pump();
    }
  }
  return result;
}

TReactionResult TReactionAnalyses::Intersections(const TReactionOptions& Options) {
  FOutFFormat = Options.OutFFormat;
  FNormReac = Options.NormReac;
  // Each relation once, whatever the option says, for this run only.
  const TAtScopeEnd option([this, &Options] { FFilterRDups = Options.FilterRDups; });
  FFilterRDups = true;
  FCancelled = false;
  FRelations.clear();
  TReactionResult result = rrDone;
  {
    const TAtScopeEnd notBusy([this] { SetBusy(false); });
    SetBusy(true);
    Pump();
    bool cancelled = !ListUnivariants();
    // Walking backwards lets removeAt drop a line without shifting entries not yet visited.
    for (qsizetype i = FRelations.size() - 1; i >= 0 && !cancelled; --i) {
      if (Poll()) {
        cancelled = true;
        break;
      }
      // Lines here always begin with the coefficient row, because the filter is forced on for this
      // run.
      if (!AssemblageCompatible(FRelations[i])) FRelations.removeAt(i);
    }
    if (cancelled) {
      FRelations.clear();
      if (Links.ClearCancelRequest) Links.ClearCancelRequest();
      result = rrCancelled;
    } else {
      const int k = FWMColCount;
      WriteSectionHead(QStringLiteral("ASSEMBLAGE RELATIONS"), QString(20, kMacron), QStringLiteral("Working matrix"),
                       Options.Weighted);
      Add(QString());
      Add(FAssemblageLine);
      WriteWorkMatrix(FWMLabelsLine);
      Add(QString());
      if (!FRelations.isEmpty()) {
        Add(QStringLiteral("Found %1 relations compatible with current assemblage assignments:").arg(FRelations.size()));
        Add(FWMLabelsLine);
      } else {
        Add(QStringLiteral("-- Found no relations compatible with current assemblage assignments."));
      }
      for (const QString& line : FRelations) Add(line);
      FRelations.clear();
      Flush(k + 2);
    }
    Pump();
  }
  return result;
}
