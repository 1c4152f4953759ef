// Every file dialog of the program as the user sees it: the file types list each description once,
// as the program writes it (a run of blanks shown as one), and the dialog filters by the patterns
// the description names.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <memory>

#include "common/ModalDialog.h"
#include "datawindow/VXMain.h"
#include "datawindow/VXTxt.h"
#include "datawindow/VxStartup.h"
#include "graphs/VXGraphs.h"
#include "platform/UiServices.h"
#include "scripts/ProgramScripts.h"
#include "scripts/VXScriptIDE.h"

namespace {

class FileDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    Windows = CreateDezavuWindows(ScriptWindowHooks());
    Windows->CreateWindows();
    ASSERT_NE(VX_Main, nullptr);
    ASSERT_NE(VX_Txt, nullptr);
    ASSERT_NE(VX_Script_IDE, nullptr);
    ASSERT_NE(VX_Graphs, nullptr);
  }
  void TearDown() override {
    Windows->DestroyWindows();
    Windows.reset();
  }
  // The file types the dialog of Command lists, the one chosen at first, and the patterns each filters
  // by; the dialog is the program's own (not a scripted one) and is cancelled.
  struct TShown {
    QString title;
    QStringList types;
    int chosen = -1;
    QList<QStringList> patterns;
  };
  TShown Show(QAction* Command) {
    TShown shown;
    SetUiServices(nullptr);
    const bool opened = testenv::WithModalDialog<QFileDialog>(
        [&](QFileDialog* d) {
          shown.title = d->windowTitle();
          // The combo box is found by the name Qt's own non-native dialog gives it; if either
          // widget is missing, the lambda returns early, leaving chosen at -1 and the lists empty,
          // so the expectations fail instead of crashing.
          auto* types = d->findChild<QComboBox*>("fileTypeCombo");
          auto* files = d->findChild<QFileSystemModel*>();
          if (!types || !files) return;
          // The starting index is read before the loop, because each selectNameFilter call below
          // moves the combo's current index.
          shown.chosen = types->currentIndex();
          for (int i = 0; i < types->count(); ++i) {
            shown.types << types->itemText(i);
            // Choosing each description in turn and reading the model's filters gives the patterns
            // the dialog really applies; for example "All files (*.*)" yields {"*"}, not {"*.*"}.
            d->selectNameFilter(d->nameFilters().value(i));
            shown.patterns << files->nameFilters();
          }
        },
        [&] { Command->trigger(); });
    SetUiServices(&Ui.ui);
    // The command's object name tells which command's dialog never came up.
    EXPECT_TRUE(opened) << Command->objectName().toStdString();
    return shown;
  }

  TScopedUiServices Ui;
  std::unique_ptr<TProgramWindows> Windows;
};

TEST_F(FileDialogs, DataWindow) {
  const TShown open = Show(VX_Main->Open1);
  EXPECT_EQ(open.title, "Open");
  EXPECT_EQ(open.types, QStringList({"All known types (*.vxp *.vxt *.tsv *.csv)", "Dezavu data files (*.vxp)",
                                     "Dezavu file template (*.vxt)", "Comma-separated files (*.csv)",
                                     "Tab-separated files (*.tsv)", "All files (*.*)"}));
  // Index 0 means Open starts on the all-known-types entry, while From Template below starts on
  // index 2, the template type.
  EXPECT_EQ(open.chosen, 0);
  EXPECT_EQ(open.patterns, QList<QStringList>({{"*.vxp", "*.vxt", "*.tsv", "*.csv"}, {"*.vxp"}, {"*.vxt"},
                                                {"*.csv"}, {"*.tsv"}, {"*"}}));
  EXPECT_EQ(Show(VX_Main->FromTemplate1).chosen, 2);

  const TShown save = Show(VX_Main->SaveAs1);
  EXPECT_EQ(save.title, "Save As");
  EXPECT_EQ(save.types, QStringList({"Dezavu data file (*.vxp)", "Tab-separated text file (*.tsv)",
                                     "Comma-separated text file (*.csv)", "File Template (*.vxt)"}));
  // Save As lists one pattern per type, with no all-types or all-files entry.
  EXPECT_EQ(save.patterns, QList<QStringList>({{"*.vxp"}, {"*.tsv"}, {"*.csv"}, {"*.vxt"}}));
}

TEST_F(FileDialogs, TextPad) {
  const TShown open = Show(VX_Txt->Open1);
  EXPECT_EQ(open.types, QStringList({"All known types (*.txt, *.rtf, *.vxp, *.tsv, *.csv)",
                                     "Text, unformatted (*.txt, *.vxp, *.tsv, *.csv)", "Rich text format (*.rtf)",
                                     "All files (*.*)"}));
  // The descriptions separate their patterns with commas, yet each filter list comes out as bare
  // patterns with the commas gone.
  EXPECT_EQ(open.patterns, QList<QStringList>({{"*.txt", "*.rtf", "*.vxp", "*.tsv", "*.csv"},
                                                {"*.txt", "*.vxp", "*.tsv", "*.csv"}, {"*.rtf"}, {"*"}}));
  EXPECT_EQ(Show(VX_Txt->SaveAs1).types, QStringList({"Text, unformatted (*.txt)", "Rich text format (*.rtf)"}));
}

TEST_F(FileDialogs, ScriptEditor) {
  const TShown open = Show(VX_Script_IDE->Open1);
  EXPECT_EQ(open.types, QStringList({"All known types (*.vxr, *.txt, *.rtf)", "Dezavu script (*.vxr)",
                                     "Text, unformatted (*.txt)", "Rich text format (*.rtf)", "All files (*.*)"}));
  EXPECT_EQ(open.patterns.value(0), QStringList({"*.vxr", "*.txt", "*.rtf"}));
  VX_Script_IDE->IDERichEdit->SetText("PrintLn(1);");  // Save As wants a script
  // The toolbar and status are refreshed after the text is set, so the editor's state is up to
  // date before Save As is triggered.
  VX_Script_IDE->UpdateToolbarAndStatus();
  EXPECT_EQ(Show(VX_Script_IDE->SaveAs1).types,
            QStringList({"Dezavu script (*.vxr)", "Text, unformatted (*.txt)", "Rich text format (*.rtf)"}));
}

TEST_F(FileDialogs, GraphsWindow) {
  const TShown exported = Show(VX_Graphs->Export1);
  EXPECT_EQ(exported.types, QStringList({"Enhanced Metafile (*.emf)", "Standard Metafile (Aldus header) (*.wmf)",
                                         "Windows Bitmap (*.bmp)", "TIFF 6.0 (*.tif)"}));
  // The export dialog starts on the second type, the metafile one; value(1) gives an empty list if
  // fewer types are shown, so that case reads as a mismatch.
  EXPECT_EQ(exported.chosen, 1);
  EXPECT_EQ(exported.patterns.value(1), QStringList({"*.wmf"}));
  // Saving and loading plot settings offer the same single configuration type.
  for (QAction* a : {VX_Graphs->SaveCurrentPlotSettings1, VX_Graphs->LoadPlotSettings1})
    EXPECT_EQ(Show(a).types, QStringList({"Dezavu Graph configuration file (*.vxg)"}));
}

}  // namespace
