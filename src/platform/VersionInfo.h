#pragma once
// The program's version information. The build settings stand in for a version resource: the file
// version is the project version and the file flags are named, by word, in the build word
// ("Debug", "Patched", "Prerelease", "Private", "Special"; other words carry no flag).
#include <QString>

enum : unsigned {
  VS_FF_DEBUG = 0x01, VS_FF_PRERELEASE = 0x02, VS_FF_PATCHED = 0x04, VS_FF_PRIVATEBUILD = 0x08,
  VS_FF_SPECIALBUILD = 0x20
};

QString ProgramFileVersion();
unsigned ProgramFileFlags();
unsigned FileFlagsFromBuildWord(const QString& BuildWord);
// " Debug ", " Patch ", " Pre-release public beta ", " Private ", " Special " for the flags set,
// in that order; empty for none.
QString BuildInfoFromFlags(unsigned Flags);
// Addresses of the About box's links.
QString ProgramWebAddress();
QString ProgramMailAddress();
