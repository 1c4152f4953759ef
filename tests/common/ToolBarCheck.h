#pragma once
// What a person would miss on a window's tool bars: buttons pushed into the overflow ("»"), buttons
// without a picture, tool bars outside the window.
#include <QAction>
#include <QStringList>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

namespace testenv {

inline QStringList ToolBarFaults(QWidget* Window) {
  QStringList faults;
  for (QToolBar* tb : Window->findChildren<QToolBar*>()) {
    if (!tb->isVisibleTo(Window)) continue;
    const QString bar = tb->objectName();
    const QRect inWindow(tb->mapTo(Window, QPoint(0, 0)), tb->size());
    if (!Window->rect().contains(inWindow)) faults << bar + ": outside the window";
    for (auto* ext : tb->findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"), Qt::FindDirectChildrenOnly))
      if (ext->isVisibleTo(Window)) faults << bar + ": overflow button shown";
    for (QAction* a : tb->actions()) {
      if (a->isSeparator() || !a->isVisible()) continue;
      QWidget* w = tb->widgetForAction(a);
      const QString name = w && !w->objectName().isEmpty() ? w->objectName() : a->objectName().isEmpty() ? a->text() : a->objectName();
      if (!w || !w->isVisibleTo(Window) || !tb->rect().contains(w->geometry())) {
        faults << bar + "/" + name + ": not on the bar";
        continue;
      }
      auto* button = qobject_cast<QToolButton*>(w);
      // A colour picker's face is its colour swatch.
      if (button && button->icon().isNull() && !button->inherits("TColorPickerButton")) faults << bar + "/" + name + ": no picture";
      if (button && (button->toolButtonStyle() == Qt::ToolButtonTextOnly ||
                     button->toolButtonStyle() == Qt::ToolButtonTextBesideIcon ||
                     button->toolButtonStyle() == Qt::ToolButtonTextUnderIcon))
        faults << bar + "/" + name + ": shows a caption";
    }
  }
  return faults;
}

}  // namespace testenv
