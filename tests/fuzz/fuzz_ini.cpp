// The ini reader on any file. Every value it reads, written into a fresh file and read from there,
// reads the same; the typed readers give their defaults, never fail, on malformed values.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "platform/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace fuzz;
  App();
  const QString in = Path(QStringLiteral("in.ini")), copy = Path(QStringLiteral("copy.ini"));
  WriteFile(in, data, size);
  QFile::remove(copy);
  struct Entry {
    QString section, key, value;
  };
  std::vector<Entry> entries;
  {
    const TIniFile ini(in);
    for (const QString& section : ini.ReadSections()) {
      Check(ini.SectionExists(section), "a listed section exists");
      for (const QString& key : ini.ReadSection(section)) {
        Check(ini.ValueExists(section, key), "a listed key exists");
        entries.push_back({section, key, ini.ReadString(section, key, QStringLiteral("\x01missing"))});
        ini.ReadInteger(section, key, 0);
        ini.ReadBool(section, key, false);
        Check(std::isfinite(ini.ReadFloat(section, key, 0.5)), "a float read is finite");
        ini.ReadColor(section, key, 0);
      }
      ini.ReadSectionValues(section);
    }
  }
  {
    TIniFile out(copy);
    for (const Entry& e : entries) out.WriteString(e.section, e.key, e.value);
  }
  const TIniFile back(copy);
  for (const Entry& e : entries)
    Check(back.ReadString(e.section, e.key, QString()) == e.value, "a value written to a fresh file reads the same");
  return 0;
}
