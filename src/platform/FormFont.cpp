/*
 * Builds the form font on each call and sets it on a window for its children.
 */
#include "platform/FormFont.h"

#include <QFontDatabase>
#include <QWidget>

QFont FormFont() {
  QFont f(QFontDatabase::hasFamily(QStringLiteral("Tahoma")) ? QStringLiteral("Tahoma") : QStringLiteral("Arial"));
  f.setPixelSize(10);
  return f;
}

void SetFormFont(QWidget* Window) { Window->setFont(FormFont()); }
