/*
 * Turns build-time macros into the program's version text, version flags and web and mail
 * addresses. The build word is parsed into VS_FF_ flags, which BuildInfoFromFlags turns back into
 * words.
 */
#include "platform/VersionInfo.h"

#include <QRegularExpression>
#include <QStringList>

QString ProgramFileVersion() { return QStringLiteral(DEZAVU_VERSION); }

unsigned ProgramFileFlags() { return FileFlagsFromBuildWord(QStringLiteral(DEZAVU_BUILD_WORD)); }

unsigned FileFlagsFromBuildWord(const QString& BuildWord) {
  struct W {
    const char* word;
    unsigned flag;
  };
  // Spelling variants share one flag: both "patch" and "patched" set VS_FF_PATCHED.
  static const W words[] = {{"debug", VS_FF_DEBUG},           {"patched", VS_FF_PATCHED},
                            {"patch", VS_FF_PATCHED},         {"prerelease", VS_FF_PRERELEASE},
                            {"pre-release", VS_FF_PRERELEASE}, {"private", VS_FF_PRIVATEBUILD},
                            {"special", VS_FF_SPECIALBUILD}};
  unsigned flags = 0;
  // For example, "Debug, private" splits on spaces, commas and semicolons into two words, matched
  // case-insensitively, giving VS_FF_DEBUG | VS_FF_PRIVATEBUILD. Unknown words add nothing, and an
  // empty word gives 0.
  for (const QString& w : BuildWord.split(QRegularExpression(QStringLiteral("[\\s,;]+")), Qt::SkipEmptyParts))
    for (const W& k : words)
      if (w.compare(QLatin1String(k.word), Qt::CaseInsensitive) == 0) flags |= k.flag;
  return flags;
}

QString BuildInfoFromFlags(unsigned Flags) {
  // Each word is padded on both sides, so Debug plus Private gives " Debug  Private ", and no
  // flags give an empty string.
  QString s;
  if (Flags & VS_FF_DEBUG) s += QStringLiteral(" Debug ");
  if (Flags & VS_FF_PATCHED) s += QStringLiteral(" Patch ");
  if (Flags & VS_FF_PRERELEASE) s += QStringLiteral(" Pre-release public beta ");
  if (Flags & VS_FF_PRIVATEBUILD) s += QStringLiteral(" Private ");
  if (Flags & VS_FF_SPECIALBUILD) s += QStringLiteral(" Special ");
  return s;
}

QString ProgramWebAddress() { return QStringLiteral(DEZAVU_WEB_ADDRESS); }

QString ProgramMailAddress() { return QStringLiteral(DEZAVU_MAIL_ADDRESS); }
