/*
 * Derives the coordinate mapping's notes from the matrix's size and rank alone. Comparing m
 * variables with n cases gives the mapping type. A rank below min(m, n) flags degeneracy, which
 * picks the warning text and keeps the weights off.
 */
#include "matrix/MappingNotes.h"

#include <QChar>
#include <algorithm>

TMappingNotes MappingNotes(int NumVars, int NumCases, int Rank) {
  const int m = NumVars, n = NumCases;
  TMappingNotes r;
  r.Memo << QStringLiteral("Components in the current system set (tagged variables): ") + QString::number(m)
         << QStringLiteral("Components in the new set (selected cases): ") + QString::number(n);
  if (n < m)
    r.Memo << QStringLiteral("Type of mapping implied: Overdetermined (you would expect a \"best fit\" mapping)");
  else if (m < n)
    r.Memo << QStringLiteral(
        "Type of mapping implied: Underdetermined (you would expect one exact, but non-unique mapping)");
  else
    r.Memo << QStringLiteral("Type of mapping implied: Determined (you would expect an exact, unique mapping)");
  // A blank line, the caption and a row of five middle dots part the mapping type from the notes.
  r.Memo << QString() << QStringLiteral("Notes on the transformation matrix") << QString(5, QChar(0x00B7));
  // For example m = 5, n = 3: rank 3 is overdetermined with full rank, so the weights are enabled
  // and applied; rank 2 is degenerate and leaves both off.
  r.Degenerate = Rank < std::min(m, n);
  r.ApplyWeights = Rank == n && n < m;
  r.WeightsEnabled = n < m && !r.Degenerate;
  if (r.Degenerate) {
    r.Memo << QStringLiteral(
                  "Warning: intrinsic degeneracies detected. Click on the \"Advanced\" tab for more "
                  "information.")
           << QStringLiteral(
                  "The transformation matrix contains degeneracies that will make the mapping effectively "
                  "underdetermined (or add further degrees of freedom, if already underdetermined). It is suggested "
                  "that you check the mapping setup and data before proceeding. If inspecting the current "
                  "transformation matrix is desired (as well as its full SVD), exit this dialog and issue the "
                  "Matrix/SVD... command with the same range of cases selected.");
  } else {
    r.Memo << QStringLiteral(
        "No degeneracy problems detected at the computational level (the transformation "
        "matrix has the expected rank). Click on the \"Advanced\" tab for more information.");
  }
  return r;
}

double DefaultMappingWeight(const QString& ColName, bool Overdetermined) {
  // A "+" in the name counts only when the mapping is overdetermined; otherwise each component
  // starts at 1.
  return Overdetermined && ColName.contains(QLatin1Char('+')) ? 100.0 : 1.0;
}
