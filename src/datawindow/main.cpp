/*
 * Runs the program's windows with the command-line arguments, program name dropped.
 */
#include <QApplication>

#include "datawindow/VxStartup.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  auto windows = CreateDezavuWindows();
  return RunDezavu(QApplication::arguments().mid(1), *windows);
}
