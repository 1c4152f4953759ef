/*
 * Reads and writes the wizard's options in one settings section. The four range tolerances go
 * through one key table, so reading and writing use the same keys, defaults and fields. Reading
 * clamps every number into the range the options dialog accepts.
 */
#include "matrix/MWOptionsCodec.h"

#include <algorithm>
#include <cmath>

#include "matrix/VXMatrix.h"
#include "platform/IniFile.h"
#include "platform/SysUtils.h"

namespace {

struct TToleranceKey {
  const char* Key;
  const char* Default;
  double Min;
  double TMWizOptions::*Field;
};

// Each entry pairs a key with its default text, its lower bound and the field it fills. Only the
// absent tolerance has a lower bound above 0; all four share the upper bound 100.
constexpr TToleranceKey kTolerances[4] = {{"RTolMajor", "3", 0, &TMWizOptions::RTolMajor},
                                          {"RTolMinor", "10", 0, &TMWizOptions::RTolMinor},
                                          {"RTolTrace", "30", 0, &TMWizOptions::RTolTrace},
                                          {"RTolAbsent", "0.1", MinAbsentTolerance, &TMWizOptions::RTolAbsent}};

}  // namespace

TMWizOptions ReadMWizOptions(const TIniFile& Ini, const QString& Section) {
  TMWizOptions o;
  o.FilterRDups = Ini.ReadBool(Section, QStringLiteral("FilterRDups"), false);
  o.NormReac = Ini.ReadBool(Section, QStringLiteral("NormReac"), true);
  o.OutTol = Ini.ReadBool(Section, QStringLiteral("OutTol"), false);
  o.OutSVD = Ini.ReadBool(Section, QStringLiteral("OutSVD"), false);
  // A stored format outside 0..MatrixFormatCount - 1 is pulled to the nearer end, e.g. -2 becomes
  // 0.
  o.OutFFormat = std::clamp(Ini.ReadInteger(Section, QStringLiteral("OutFFormat"), 0), 0, MatrixFormatCount - 1);
  double values[4];
  bool ok = true;
  for (int k = 0; k < 4; ++k) {
    const QString text = Ini.ReadString(Section, QString::fromLatin1(kTolerances[k].Key),
                                        QString::fromLatin1(kTolerances[k].Default));
    // All four texts are read before any field is set. One unreadable or infinite value then sends
    // all four to the struct's defaults, and no stored value is mixed with defaults.
    if (!TryTextToFloat(text, values[k]) || !std::isfinite(values[k])) ok = false;
  }
  const TMWizOptions defaults;
  for (const TToleranceKey& t : kTolerances) {
    // k is the entry's position in the table, taken from its address, so it matches the index used
    // for values.
    const int k = static_cast<int>(&t - kTolerances);
    o.*t.Field = ok ? std::clamp(values[k], t.Min, 100.0) : defaults.*t.Field;
  }
  o.RefGap = std::clamp(Ini.ReadInteger(Section, QStringLiteral("RefGap"), 2), 1, 15);
  return o;
}

void WriteMWizOptions(TIniFile& Ini, const QString& Section, const TMWizOptions& o) {
  Ini.WriteBool(Section, QStringLiteral("FilterRDups"), o.FilterRDups);
  Ini.WriteBool(Section, QStringLiteral("NormReac"), o.NormReac);
  Ini.WriteBool(Section, QStringLiteral("OutTol"), o.OutTol);
  Ini.WriteBool(Section, QStringLiteral("OutSVD"), o.OutSVD);
  Ini.WriteInteger(Section, QStringLiteral("OutFFormat"), o.OutFFormat);
  for (const TToleranceKey& t : kTolerances)
    Ini.WriteString(Section, QString::fromLatin1(t.Key), FloatToStr(o.*t.Field));
  Ini.WriteInteger(Section, QStringLiteral("RefGap"), o.RefGap);
}
