#pragma once
// The one way a window runs the commands of its menus and tool buttons: memory running short in a
// command is told, and the window goes on with what the command left.
#include <QString>
#include <functional>
#include <new>
#include <utility>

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
// The message of a command short of memory, every window's: the command by name, on Place (a
// window's document, as "the DataSheet \"x\"") when given, and whether it changed anything.
QString NoMemoryText(const QString& Name, bool Changed, const QString& Place = QString());

// Runs End when the scope it lives in ends, however it ends: what a command switched on for its run
// (a busy flag, an output's page) is switched off also when memory ran out in the middle. End runs
// while a bad_alloc may be on its way out, so one of its own is dropped, never let out of a
// destructor.
class TAtScopeEnd {
 public:
  explicit TAtScopeEnd(std::function<void()> End) : FEnd(std::move(End)) {}
  ~TAtScopeEnd() {
    try {
      if (FEnd) FEnd();
    } catch (const std::bad_alloc&) {
    }
  }
  TAtScopeEnd(const TAtScopeEnd&) = delete;
  TAtScopeEnd& operator=(const TAtScopeEnd&) = delete;

 private:
  std::function<void()> FEnd;
};

// Action's triggered and Button's clicked run Run through RunCommand, named by the caption it has
// when it runs, while Context lives.
void ConnectCommand(QAction* Action, const QObject* Context, std::function<void()> Run, TNoMemoryTeller Tell = {},
                    TDocumentState State = {});
void ConnectCommand(QAbstractButton* Button, const QObject* Context, std::function<void()> Run,
                    TNoMemoryTeller Tell = {}, TDocumentState State = {});
