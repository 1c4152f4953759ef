#include "common/TestEnv.h"

#include <QDir>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace testenv {
QString g_workDir;

QString WorkDir() { return g_workDir; }

QString Fixture(const QString& name) {
#ifdef DEZAVU_FIXTURES
  return QDir(QStringLiteral(DEZAVU_FIXTURES)).filePath(name);
#else
  return name;
#endif
}

QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

void WhenRunning(std::function<QWidget*()> Window, std::function<void()> Act) {
  auto* poll = new QTimer(QCoreApplication::instance());
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, [poll, Window = std::move(Window), Act = std::move(Act)] {
    QWidget* w = Window();
    if (QThread::currentThread()->loopLevel() != 1 || !w || !w->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    Act();
  });
  poll->start();
}

void TypeFileNameAndAccept(QFileDialog* Dialog, const QString& Name) {
  const QFileInfo info(Name);
  if (info.isAbsolute()) Dialog->setDirectory(info.absolutePath());
  if (auto* edit = Dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
    edit->setText(info.isAbsolute() ? info.fileName() : Name);
  else
    Dialog->selectFile(Name);  // a dialog without Qt's own name field
  QMetaObject::invokeMethod(Dialog, "accept");
}
}  // namespace testenv
