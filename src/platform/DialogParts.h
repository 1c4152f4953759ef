#pragma once
// Pieces many dialogs build alike: a word-wrapped explanation, the OK, Cancel and Help row, the
// place in the middle of the desktop and F1 for help.
#include <QString>
#include <functional>
#include <tuple>

class QBoxLayout;
class QDialog;
class QKeyEvent;
class QLabel;
class QPushButton;
class QWidget;

QLabel* WrappedLabel(const QString& Text, QWidget* Parent);

// OK (the default button, accepts), Cancel (rejects) and Help (calls Help) in a row at the end of
// Root; pushed to the right when RightAligned.
std::tuple<QPushButton*, QPushButton*, QPushButton*> AddOkCancelHelp(QDialog* Dialog, QBoxLayout* Root,
                                                                     const QString& OkCaption,
                                                                     const std::function<void()>& Help,
                                                                     bool RightAligned);

// Moves the window to the middle of its screen's free area.
void CentreOnDesktop(QWidget* Window);

// F1 without modifiers shows the help for HelpContext; true when it did.
bool DialogHelpKey(QKeyEvent* Event, int HelpContext);
