// The windows the program creates at start-up, in their order: the data window (the main window),
// the graphs window, the Graph Settings window, the TextPad, the script host and the script editor.
//
// Until the data window exists a bare main window stands in for it, and the windows after it are
// not created yet. When they land, each is created here into its global, in the order above:
//   VX_Main = new TVX_Main(nullptr);  ... VX_Script_IDE = new TVX_Script_IDE(nullptr);
// OpenDataFile forwards to VX_Main->OpenDataFile(FileName, HasNamesLine), MainWindow returns
// VX_Main, and DestroyWindows deletes them last first, clearing the globals.
#include <QMainWindow>
#include <QPointer>

#include "datawindow/VxStartup.h"

namespace {

class TDezavuWindows : public TProgramWindows {
 public:
  void CreateWindows() override {
    // Stand-in for TVX_Main.
    FMain = new QMainWindow;
    FMain->setObjectName(QStringLiteral("VX_Main"));
    FMain->setWindowTitle(QStringLiteral("DezavuData - Untitled.vxp"));
    FMain->resize(800, 600);
  }
  QWidget* MainWindow() const override { return FMain; }
  void OpenDataFile(const QString&, bool) override {
    // Stand-in: VX_Main->OpenDataFile(FileName, HasNamesLine) once the data window exists.
  }
  void DestroyWindows() override { delete FMain.data(); }

 private:
  QPointer<QMainWindow> FMain;
};

}  // namespace

std::unique_ptr<TProgramWindows> CreateDezavuWindows() { return std::make_unique<TDezavuWindows>(); }
