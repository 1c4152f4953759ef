#pragma once
// What a benchmark of the windows sets up before its application object: the offscreen platform
// unless another is asked for, and a private HOME for the settings the data window reads and
// writes, so that the user's stay as they are. Lives as long as main().
#include <QTemporaryDir>
#include <QtGlobal>

namespace benchhome {

class TPrivateHome {
 public:
  TPrivateHome() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HOME", FDir.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (FDir.path() + "/.config").toLocal8Bit());
  }

 private:
  QTemporaryDir FDir;
};

}  // namespace benchhome
