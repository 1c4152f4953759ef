#pragma once
// A data sheet, the graphs window and the settings window wired as the program wires them, without
// showing anything.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QStringList>
#include <memory>
#include <vector>

#include "common/PlotEngineProbe.h"
#include "common/SheetFill.h"
#include "components/ZVDataSheet.h"
#include "graphs/VXGraphs.h"
#include "graphs/Vxsett.h"
#include "platform/AppPaths.h"
#include "platform/Locale.h"
#include "platform/UiServices.h"


class TTestGraphsHost : public IGraphsHost {
 public:
  QString fileName = QStringLiteral("/data/Rocks.vxp");
  bool rowMarkers = false;
  bool colMarkers = false;
  bool linked = false;
  QString FileName() const override { return fileName; }
  bool RowMarkers() const override { return rowMarkers; }
  bool ColMarkers() const override { return colMarkers; }
  void SetGraphsLinked(bool Value) override { linked = Value; }
};

class GraphsTest : public ::testing::Test {
 protected:
  // Every window starts from the built-in settings: the one before wrote its own when it went.
  GraphsTest() : format(FixedFormatSettings()) {
    QFile::remove(SettingsFileName());
    sheet = std::make_unique<TZVDataSheet>();
    graphs = std::make_unique<TVX_Graphs>();
    settings = std::make_unique<TVX_Settings>();
    VX_Graphs = graphs.get();
    VX_Settings = settings.get();
    settings->SetGraphs(graphs.get());
    graphs->ZVDataSheet1 = sheet.get();
    graphs->Host = &host;
  }
  // The settings window, docked or floating, belongs to the graphs window: it goes first.
  ~GraphsTest() override {
    settings.reset();
    graphs.reset();
    QFile::remove(SettingsFileName());
  }

  // The window's sheet made as ::MakeSheet makes it, every case tagged.
  void MakeSheet(const QStringList& Names, const std::vector<QStringList>& Rows,
                 const std::vector<int>& SystemSet = {}) {
    ::MakeSheet(*sheet, Names, Rows, SystemSet, true);
  }

  // Links the engine to the sheet as Connect does, without showing the window.
  void Link() {
    ASSERT_TRUE(graphs->AllocRows(sheet->RowCount(), false));
    graphs->RebuildVariableLists(false);
  }

  // Chooses the apex variables as the user (or "Plot In") does; 0 leaves an apex empty.
  void ChooseApexes(std::initializer_list<int> Cols) {
    int i = 0;
    for (int c : Cols) {
      QComboBox* box = graphs->ApexChooser(i++);
      box->setCurrentIndex(c);
      graphs->GCBoxChange(box);
    }
  }

  // The page drawn onto an image of the given size at 96 ppi, page scale 1.
  QImage Render(int Width, int Height, TPageTarget Target = ptBitmap);

  // From now on the changes the engine tells the window of are OR-ed into changes; the window
  // still acts on them.
  void WatchChanges() {
    changes = 0;
    graphs->Engine().OnChange = [this, window = graphs->Engine().OnChange](unsigned Changes) {
      changes |= Changes;
      if (window) window(Changes);
    };
  }

  TScopedFormatSettings format;
  TScopedUiServices ui;
  TTestGraphsHost host;
  std::unique_ptr<TZVDataSheet> sheet;
  std::unique_ptr<TVX_Graphs> graphs;
  std::unique_ptr<TVX_Settings> settings;
  unsigned changes = 0;
};
