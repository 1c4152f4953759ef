/*
 * Keeps the program's title as the Qt application name and its help file as a dynamic property on
 * the application object.
 */
#include "platform/Application.h"

#include <QCoreApplication>
#include <QVariant>

namespace {
const char* const kHelpFile = "dezavuHelpFile";
}

// The message boxes take their caption from the application name.
void SetApplicationTitle(const QString& Title) { QCoreApplication::setApplicationName(Title); }

QString ApplicationTitle() { return QCoreApplication::applicationName(); }

void SetApplicationHelpFile(const QString& FileName) {
  // Without an application object the name is dropped, and ApplicationHelpFile then returns an
  // empty string.
  if (auto* app = QCoreApplication::instance()) app->setProperty(kHelpFile, FileName);
}

QString ApplicationHelpFile() {
  auto* app = QCoreApplication::instance();
  return app ? app->property(kHelpFile).toString() : QString();
}
