/*
 * Builds the program's windows with the script hooks, then runs it on the command-line arguments,
 * program name dropped.
 */
#include <QApplication>

#include "datawindow/VxStartup.h"
#include "scripts/ProgramScripts.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  auto windows = CreateDezavuWindows(ScriptWindowHooks());
  return RunDezavu(QApplication::arguments().mid(1), *windows);
}
