#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Dezavu"));
  QMainWindow w;
  w.setWindowTitle(QStringLiteral("DezavuData - Untitled.vxp"));
  w.resize(800, 600);
  w.show();
  return app.exec();
}
