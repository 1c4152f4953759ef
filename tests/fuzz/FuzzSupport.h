#pragma once
// What the fuzz targets share: a headless application in a private folder, the scripted user
// interface (never a dialog), input bytes as lines or as a file, and a failure that stops the
// fuzzer with the broken invariant named.
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "platform/TextCodec.h"
#include "platform/UiServices.h"

namespace fuzz {

// A private folder for the files the targets write (also HOME). The current folder stays: the
// fuzzer's corpus paths may be relative to it.
inline const QString& WorkDir() {
  static QTemporaryDir work;
  static const QString path = work.path();
  return path;
}

// The application and the scripted answers, made once per fuzzer process. Message boxes answer
// Yes, so that questions such as the old-format conversion take their working path.
inline TScriptedUiServices& App() {
  static TScriptedUiServices* ui = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HOME", WorkDir().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (WorkDir() + "/.config").toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", WorkDir().toLocal8Bit());
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives as long as the process
    auto* s = new TScriptedUiServices;
    s->defaultResult = mrYes;
    SetUiServices(s);
    return s;
  }();
  ui->Clear();
  return *ui;
}

// A path in the private folder.
inline QString Path(const QString& Name) { return QDir(WorkDir()).absoluteFilePath(Name); }

inline void WriteFile(const QString& FileName, const uint8_t* Data, size_t Size) {
  QFile f(FileName);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
  f.write(reinterpret_cast<const char*>(Data), static_cast<qint64>(Size));
}

inline QByteArray ReadFile(const QString& FileName) {
  QFile f(FileName);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The bytes as Windows-1252 text cut at CR LF, CR or LF, as the program reads its text files.
inline QStringList Lines(const uint8_t* Data, size_t Size) {
  return SplitLines(DecodeWin1252(QByteArray(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size))));
}

// A broken invariant: say which, then stop so the fuzzer keeps the input.
[[noreturn]] inline void Fail(const char* What) {
  std::fprintf(stderr, "invariant broken: %s\n", What);
  std::fflush(stderr);
  std::abort();
}

inline void Check(bool Ok, const char* What) {
  if (!Ok) Fail(What);
}

}  // namespace fuzz
