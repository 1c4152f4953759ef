#include "datawindow/VxStartup.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <exception>

#include "datawindow/VxSplash.h"
#include "platform/AppPaths.h"
#include "platform/Application.h"
#include "platform/SafeWrite.h"
#include "platform/UiServices.h"

namespace {

// Ends the event loop when the main window has closed (a refused close keeps it running) or gone,
// whatever other windows are still open. A close may ask questions in nested loops first, so the
// check waits until they are over; the loop ends only back in the program's own loop, where no
// window is destroyed under a nested one.
class TMainWindowWatch : public QObject {
 public:
  explicit TMainWindowWatch(QWidget* Main) : FMain(Main) {
    Main->installEventFilter(this);
    FGone = connect(Main, &QObject::destroyed, qApp, [] { QCoreApplication::exit(0); });
    FCheck.setInterval(20);
    connect(&FCheck, &QTimer::timeout, this, [this] { Check(); });
  }
  ~TMainWindowWatch() override {
    if (FMain) {
      FMain->removeEventFilter(this);
      disconnect(FGone);
    }
  }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Watched != FMain) return false;
    // A hide the user asks of the window system (minimizing) is spontaneous and ends nothing.
    if (Event->type() == QEvent::Close || (Event->type() == QEvent::Hide && !Event->spontaneous())) {
      if (!FCheck.isActive()) FCheck.start();
    }
    return false;
  }

 private:
  void Check() {
    // Still inside a question's or a dialog's loop: wait until it has returned.
    if (QThread::currentThread()->loopLevel() > 1) return;
    FCheck.stop();
    if (!FMain || !FMain->isVisible()) QCoreApplication::exit(0);
  }

  QPointer<QWidget> FMain;
  QMetaObject::Connection FGone;
  QTimer FCheck;
};

}  // namespace

int RunDezavu(const QStringList& Arguments, TProgramWindows& Windows) {
  // A file-size limit set by the shell fails a write (and is told) instead of ending the program.
  IgnoreFileSizeSignal();
  // Taken once, before anything can change the current folder.
  InitSettingsFileName();

  VX_Splash = new TVX_Splash(nullptr);
  VX_Splash->setWindowFlag(Qt::WindowStaysOnTopHint);
  VX_Splash->show();
  VX_Splash->repaint();

  SetApplicationTitle(QStringLiteral("Dezavu"));
  SetApplicationHelpFile(QStringLiteral("dezavu.chm"));

  QString failure;
  try {
    Windows.CreateWindows();
    // Any extension is read as a data file with a names line, without asking.
    if (!Arguments.isEmpty() && QFileInfo(Arguments.first()).isFile())
      Windows.OpenDataFile(Arguments.first(), true);
  } catch (const std::exception& e) {
    failure = QString::fromLocal8Bit(e.what());
    if (failure.isEmpty()) failure = QStringLiteral("Start-up failed.");
  } catch (...) {
    failure = QStringLiteral("Start-up failed.");
  }
  if (VX_Splash) VX_Splash->FCanClose = true;

  int code = 1;
  if (failure.isEmpty()) {
    code = 0;
    if (QWidget* main = Windows.MainWindow()) {
      const bool quitOnLast = QApplication::quitOnLastWindowClosed();
      QApplication::setQuitOnLastWindowClosed(false);
      {
        TMainWindowWatch watch(main);
        if (!main->isVisible()) main->show();
        code = QApplication::exec();
      }
      QApplication::setQuitOnLastWindowClosed(quitOnLast);
    }
  } else {
    UiServices().MessageDlg(failure, mtError, mbOKOnly, 0);
  }
  Windows.DestroyWindows();
  delete VX_Splash;  // still up when the program ended within its first timer period
  return code;
}
