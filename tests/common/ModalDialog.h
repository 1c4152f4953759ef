#pragma once
// Runs a command that shows a modal dialog of type D while Act works the dialog (rejecting it if
// Act leaves it open, so that no test can hang on it); true when the dialog was shown.
#include <QApplication>
#include <QColorDialog>
#include <QTimer>
#include <functional>
#include <memory>

namespace testenv {

template <class D>
bool WithModalDialog(std::function<void(D*)> Act, const std::function<void()>& Command) {
  struct Watch {
    std::function<void(D*)> Act;
    bool Shown = false;
    bool Done = false;
  };
  auto watch = std::make_shared<Watch>();
  watch->Act = std::move(Act);
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [watch, weak = std::weak_ptr<std::function<void()>>(poll)] {
    if (watch->Done) return;
    auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
    if (!d) {
      if (auto p = weak.lock()) QTimer::singleShot(10, [p] { (*p)(); });
      return;
    }
    watch->Shown = true;
    watch->Act(d);
    if (d->isVisible()) d->reject();
  };
  QTimer::singleShot(0, [poll] { (*poll)(); });
  Command();
  watch->Done = true;
  return watch->Shown;
}

// Answers the next colour dialog (opened from inside another dialog) with Color; gives up after
// a minute.
inline void AnswerColorDialog(const QColor& Color) {
  // Owned by the application, so a dialog that never comes leaks nothing.
  auto* poll = new QTimer(QApplication::instance());
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, [poll, Color] {
    if (auto* c = qobject_cast<QColorDialog*>(QApplication::activeModalWidget())) {
      poll->stop();
      poll->deleteLater();
      c->setCurrentColor(Color);
      c->accept();
    }
  });
  poll->start();
  QTimer::singleShot(60000, poll, [poll] {
    poll->stop();
    poll->deleteLater();
  });
}

}  // namespace testenv
