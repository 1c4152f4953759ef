// The windows the program creates at start-up, in their order: the data window (the main window),
// the graphs window, the Graph Settings window, the TextPad, then the windows of the layers above
// (the script host). They live until the program ends
// and are destroyed last-created first, each writing its settings as it goes.
#include <QDir>
#include <QLabel>
#include <QPointer>

#include "datawindow/VXMain.h"
#include "datawindow/VXTxt.h"
#include "datawindow/VxStartup.h"
#include "graphs/VXGraphs.h"
#include "graphs/VXPlotInfoDlg.h"
#include "graphs/Vxsett.h"
#include "platform/Printer.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"

namespace {

// What the graphs window asks of the data window.
class TMainGraphsHost : public IGraphsHost {
 public:
  QString FileName() const override { return VX_Main ? VX_Main->FileName() : QString(); }
  bool RowMarkers() const override { return VX_Main && VX_Main->RowMarkers(); }
  bool ColMarkers() const override { return VX_Main && VX_Main->ColMarkers(); }
  void SetGraphsLinked(bool Value) override {
    if (VX_Main) VX_Main->SetGraphsLinked(Value);
  }
};

class TDezavuWindows : public TProgramWindows {
 public:
  explicit TDezavuWindows(TProgramWindowHooks Hooks) : FHooks(std::move(Hooks)) {}
  void CreateWindows() override {
    FMain = new TVX_Main(nullptr);
    VX_Graphs = FGraphs = new TVX_Graphs(nullptr);
    FGraphs->ZVDataSheet1 = FMain->ZVDataSheet1;
    FGraphs->Host = &FHost;
    VX_Settings = FSettings = new TVX_Settings(nullptr, FGraphs);
    VX_Txt = FTxt = new TVX_Txt(nullptr);
    FTxt->Links.BackupFiles = [] { return VX_Main && VX_Main->BackupFiles(); };
    FTxt->Links.PrintLines = [](const QStringList& Lines, const QFont& Font, TColor FontColor) {
      if (VX_Main) VX_Main->PrintLines(Lines, Font, FontColor);
    };
    // The plot page stands for the printer page: every print and printer set-up lays it out again.
    auto layoutPage = [] {
      if (VX_Graphs) VX_Graphs->LayoutPage();
    };
    FTxt->Links.LayoutPage = layoutPage;
    FMain->OnLayoutPage = layoutPage;
    // Every print command checks the printer through the graphs window, which tells the user.
    auto checkPrinter = [] { return VX_Graphs ? VX_Graphs->CheckPrinter() : TPrinter::Instance().Usable(); };
    FTxt->Links.CheckPrinter = checkPrinter;
    FMain->OnCheckPrinter = checkPrinter;
    FMain->OnGraphsConnect = [] {
      if (VX_Graphs && !VX_Main->GraphsLinked()) VX_Graphs->Connect();
    };
    // The font-name panels of the Graph Settings window show their fonts on the page colour.
    FMain->PrefsLinks.SettingsPageColor = [](TColor Color) {
      if (!VX_Settings) return;
      for (QLabel* panel : {VX_Settings->SPPointLabelFontName, VX_Settings->SPApexLabelFontName}) {
        if (!panel) continue;
        QPalette pal = panel->palette();
        pal.setColor(QPalette::Window, ToQColor(Color));
        panel->setPalette(pal);
      }
    };
    FMain->OnGraphsRetitle = [](const QString& Caption) {
      if (VX_Graphs) VX_Graphs->setWindowTitle(Caption);
    };
    TVX_PlotInfo::Links.ViewInTextPad = [](QObject* Sender, const QString& FileName) {
      if (!VX_Txt) return;
      VX_Txt->New1Click(Sender);
      QStringList lines;
      QString error;
      if (!ReadTextLines(FileName, lines, &error)) {
        ShowFileReadError(FileName, error);
        return;
      }
      VX_Txt->TxtRichEdit->SetLines(lines);
      VX_Txt->show();
      VX_Txt->raise();
      VX_Txt->activateWindow();
    };
    if (FHooks.CreateLater) FHooks.CreateLater();
  }
  QWidget* MainWindow() const override { return FMain; }
  void OpenDataFile(const QString& FileName, bool HasNamesLine) override {
    if (FMain) FMain->OpenDataFile(FileName, HasNamesLine);
  }
  void DestroyWindows() override {
    if (FHooks.DestroyFirst) FHooks.DestroyFirst();
    delete FTxt.data();
    delete FSettings.data();
    delete FGraphs.data();
    delete FMain.data();
  }

 private:
  TProgramWindowHooks FHooks;
  TMainGraphsHost FHost;
  QPointer<TVX_Main> FMain;
  QPointer<TVX_Graphs> FGraphs;
  QPointer<TVX_Settings> FSettings;
  QPointer<TVX_Txt> FTxt;
};

}  // namespace

std::unique_ptr<TProgramWindows> CreateDezavuWindows(TProgramWindowHooks Hooks) {
  return std::make_unique<TDezavuWindows>(std::move(Hooks));
}
