#pragma once
// The one way a window runs the commands of its menus and tool buttons: memory running short in a
// command is told, and the window goes on with what the command left.
#include <QString>
#include <functional>

class QAbstractButton;
class QAction;
class QObject;

// How a window tells that its command Name ran short of memory. Changed: whether the command had
// already changed the window's document (a command that had not can say it was not done).
using TNoMemoryTeller = std::function<void(const QString& Name, bool Changed)>;
// What a window's document is now, compared before and after a command: equal states are an
// unchanged document. A window with no document of its own gives none.
using TDocumentState = std::function<qint64()>;

// Runs Run as the command Name. A std::bad_alloc out of it is told through Tell (by default a
// plain error box naming the command), and goes no further; anything else does. Without State
// the command counts as one that may have changed the document.
void RunCommand(const QString& Name, const std::function<void()>& Run, const TNoMemoryTeller& Tell = {},
                const TDocumentState& State = {});
// The name a caption gives a command: no "&", no "..." at its end, no shortcut after a tab.
QString CommandName(const QString& Caption);
// The plain message of a command short of memory.
QString NoMemoryText(const QString& Name, bool Changed);

// Action's triggered and Button's clicked run Run through RunCommand, named by the caption it has
// when it runs, while Context lives.
void ConnectCommand(QAction* Action, const QObject* Context, std::function<void()> Run, TNoMemoryTeller Tell = {},
                    TDocumentState State = {});
void ConnectCommand(QAbstractButton* Button, const QObject* Context, std::function<void()> Run,
                    TNoMemoryTeller Tell = {}, TDocumentState State = {});
