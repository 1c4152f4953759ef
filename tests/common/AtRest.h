#pragma once
// What a window does while nobody touches it: its widgets' paints and layout requests, counted
// by an application-wide event filter. A window at rest does neither.
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QStringList>
#include <QStyleHints>
#include <QTest>
#include <QWidget>

namespace testenv {

class TRestWatch : public QObject {
 public:
  explicit TRestWatch(QWidget* Window) : FWindow(Window) { qApp->installEventFilter(this); }
  ~TRestWatch() override { qApp->removeEventFilter(this); }
  TRestWatch(const TRestWatch&) = delete;
  TRestWatch& operator=(const TRestWatch&) = delete;

  int Paints = 0;
  int LayoutRequests = 0;
  QStringList Painted;  // the first widgets painted, for the failure message

  void Reset() {
    Paints = LayoutRequests = 0;
    Painted.clear();
  }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    const QEvent::Type type = Event->type();
    if (type != QEvent::Paint && type != QEvent::LayoutRequest) return false;
    auto* w = qobject_cast<QWidget*>(Watched);
    if (!w || !FWindow || w->window() != FWindow) return false;
    if (type == QEvent::LayoutRequest) {
      ++LayoutRequests;
    } else {
      ++Paints;
      if (Painted.size() < 10) Painted << QString::fromLatin1(w->metaObject()->className()) + " " + w->objectName();
    }
    return false;
  }

 private:
  QPointer<QWidget> FWindow;
};

// The caret of a focused text field blinks by design; it is kept still while a rest is measured.
class TStillCaret {
 public:
  TStillCaret() : FFlash(QGuiApplication::styleHints()->cursorFlashTime()) {
    QGuiApplication::styleHints()->setCursorFlashTime(0);
  }
  ~TStillCaret() { QGuiApplication::styleHints()->setCursorFlashTime(FFlash); }
  TStillCaret(const TStillCaret&) = delete;
  TStillCaret& operator=(const TStillCaret&) = delete;

 private:
  int FFlash;
};

// Lets the window finish what showing it started, then watches it for a second of rest.
inline void SettleThenWatch(TRestWatch& Watch, int SettleMs = 700, int RestMs = 1000) {
  QTest::qWait(SettleMs);
  Watch.Reset();
  QTest::qWait(RestMs);
}

}  // namespace testenv
