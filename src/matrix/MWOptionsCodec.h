#pragma once
// The Matrix Analysis Wizard's options as plain values, and their keys in the settings file.
#include <QString>

class TIniFile;

struct TMWizOptions {
  bool FilterRDups = false;  // filter duplicates in the list of "univariants"
  bool NormReac = true;      // normalise coefficients in labelled relations
  bool OutTol = false;       // write tolerance matrices to the report
  bool OutSVD = false;       // write U, W and V to the report
  int OutFFormat = 0;        // number format 0..3
  double RTolMajor = 3, RTolMinor = 10, RTolTrace = 30, RTolAbsent = 0.1;  // range tolerances, %
  int RefGap = 2;            // reference magnitude gap in decades, 1..15
};

// The smallest absent tolerance the options dialog allows.
constexpr double MinAbsentTolerance = 0.000001;

// The options in Section of Ini; missing keys give the defaults. The file is outside input: values
// are kept within what the options dialog can show, and when one range tolerance does not read as
// a number all four take their defaults.
TMWizOptions ReadMWizOptions(const TIniFile& Ini, const QString& Section);
// All ten keys; the Booleans, "OutFFormat" and "RefGap" as integers, the tolerances in the general
// number format.
void WriteMWizOptions(TIniFile& Ini, const QString& Section, const TMWizOptions& Options);
