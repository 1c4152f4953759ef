#include "platform/Commands.h"

#include <QAbstractButton>
#include <QAction>
#include <new>
#include <utility>

#include "platform/UiServices.h"

QString CommandName(const QString& Caption) {
  QString name = Caption.section(QLatin1Char('\t'), 0, 0);
  name.remove(QLatin1Char('&'));
  name = name.trimmed();
  if (name.endsWith(QLatin1String("..."))) name.chop(3);
  return name.trimmed();
}

QString NoMemoryText(const QString& Name, bool Changed, const QString& Place) {
  return QStringLiteral("Not enough memory for \"%1\"%2.\n\r%3")
      .arg(Name, Place.isEmpty() ? QString() : QStringLiteral(" on ") + Place,
           Changed ? QStringLiteral("The command stopped part way; what it had done is kept.")
                   : QStringLiteral("The command was not completed."));
}

void RunCommand(const QString& Name, const std::function<void()>& Run, const TNoMemoryTeller& Tell,
                const TDocumentState& State) {
  // Taken before the command: the state is read again only when memory ran out.
  const qint64 before = State ? State() : 0;
  bool changed = false;
  try {
    Run();
    return;
  } catch (const std::bad_alloc&) {
    // What the command held is freed with its stack, so that the message below has room.
    // A window that cannot tell is not taken at its word that nothing changed.
    changed = !State || State() != before;
  }
  if (Tell)
    Tell(Name, changed);
  else
    UiServices().MessageDlg(NoMemoryText(Name, changed), mtError, mbOKOnly, 0);
}

void ConnectCommand(QAction* Action, const QObject* Context, std::function<void()> Run, TNoMemoryTeller Tell,
                    TDocumentState State) {
  QObject::connect(Action, &QAction::triggered, Context,
                   [Action, Run = std::move(Run), Tell = std::move(Tell), State = std::move(State)] {
    RunCommand(CommandName(Action->text()), Run, Tell, State);
  });
}

void ConnectCommand(QAbstractButton* Button, const QObject* Context, std::function<void()> Run, TNoMemoryTeller Tell,
                    TDocumentState State) {
  QObject::connect(Button, &QAbstractButton::clicked, Context,
                   [Button, Run = std::move(Run), Tell = std::move(Tell), State = std::move(State)] {
    // A button shows its caption or only a picture with its hint.
    RunCommand(CommandName(Button->text().isEmpty() ? Button->toolTip() : Button->text()), Run, Tell, State);
  });
}
