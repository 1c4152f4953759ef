#pragma once
// The font every window of the program sets on itself as it is created: Tahoma where the system
// has it, else Arial, 10 pixels high. The window's controls inherit it.
#include <QFont>

class QWidget;

QFont FormFont();
// Gives Window the form font.
void SetFormFont(QWidget* Window);
