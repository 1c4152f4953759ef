// The windows the program creates at start-up, in their order: the data window (the main window),
// the graphs window, the Graph Settings window, the TextPad, the script host and the script editor.
//
// The windows after the data window are not created here yet. When they land, each is created
// here into its global, in the order above (... VX_Script_IDE = new TVX_Script_IDE(nullptr)), and
// DestroyWindows deletes them last first, clearing the globals.
#include <QPointer>

#include "datawindow/VXMain.h"
#include "datawindow/VxStartup.h"

namespace {

class TDezavuWindows : public TProgramWindows {
 public:
  void CreateWindows() override { FMain = new TVX_Main(nullptr); }
  QWidget* MainWindow() const override { return FMain; }
  void OpenDataFile(const QString& FileName, bool HasNamesLine) override {
    if (FMain) FMain->OpenDataFile(FileName, HasNamesLine);
  }
  void DestroyWindows() override { delete FMain.data(); }

 private:
  QPointer<TVX_Main> FMain;
};

}  // namespace

std::unique_ptr<TProgramWindows> CreateDezavuWindows() { return std::make_unique<TDezavuWindows>(); }
