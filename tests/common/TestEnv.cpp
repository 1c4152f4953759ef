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
#include <gtest/gtest.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#endif

#include "platform/MemoryInfo.h"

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

bool LimitAddressSpace(qint64 RoomBytes) {
#ifdef Q_OS_LINUX
  const qint64 used = AddressSpaceInUse();
  if (used <= 0) return false;
  rlimit lim{};
  if (getrlimit(RLIMIT_AS, &lim) != 0) return false;
  lim.rlim_cur = rlim_t(used + RoomBytes);
  return setrlimit(RLIMIT_AS, &lim) == 0;
#else
  (void)RoomBytes;
  return false;
#endif
}

void EndChild(bool Ok, const QString& Why) {
  if (!Ok) std::fprintf(stderr, "%s\n", Why.toLocal8Bit().constData());
  std::fflush(stderr);
  std::_Exit(Ok ? 0 : 1);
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
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
}  // namespace testenv
