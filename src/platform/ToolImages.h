#pragma once
// Pictures of tool-bar buttons and menu items. Every picture has a grey face and turns to colour
// while the mouse is over its button (the icon's Active mode). Standard actions come from the
// Tango icon theme; the program's own pictures are SVGs in its resources, drawn in the same style.
#include <QIcon>
#include <QPixmap>
#include <QString>

class QAction;
class QToolButton;

// The picture called Name: a program picture (":/images/Name.svg") or a Tango theme icon. A null
// icon when neither is there.
QIcon ToolImage(const QString& Name);
// The same two-mode icon built from a colour picture drawn by the program.
QIcon ToolImageFromPixmap(const QPixmap& Colour);
// Colour picture to its grey face (alpha kept).
QPixmap GreyPixmap(const QPixmap& Colour);

// Puts the picture on a button; the button then shows the picture only.
void SetToolImage(QAction* Action, const QString& Name);
void SetToolImage(QToolButton* Button, const QString& Name);
