#pragma once
// What the coordinate mapping tells about its transformation matrix before it runs: the memo's
// lines and the weighting they imply, from the matrix's size and numeric rank alone.
#include <QString>
#include <QStringList>

struct TMappingNotes {
  QStringList Memo;
  bool Degenerate = false;      // rank below the expected one: the memo warns
  bool WeightsEnabled = false;  // weights can be edited: overdetermined and not degenerate
  bool ApplyWeights = false;    // the weights take part: overdetermined with full rank
};

// NumVars components in the current system set, NumCases in the new set.
TMappingNotes MappingNotes(int NumVars, int NumCases, int Rank);

// The weight a component starts with: 100 for a name with "+" in an overdetermined mapping, else 1.
double DefaultMappingWeight(const QString& ColName, bool Overdetermined);
