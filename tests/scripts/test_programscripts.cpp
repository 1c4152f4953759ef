#include <gtest/gtest.h>

#include <QTimer>

#include "datawindow/VXMain.h"
#include "datawindow/VXTxt.h"
#include "scripts/ProgramScripts.h"
#include "scripts/VXDataModule.h"
#include "scripts/VXScriptIDE.h"

namespace {

TEST(ProgramScripts, TheScriptHostAndEditorLiveFromAfterTheTextPadToTheEnd) {
  auto windows = CreateDezavuWindows(ScriptWindowHooks());
  bool created = false;
  bool editorAsked = false;
  QTimer::singleShot(20, [&] {
    created = VX_Txt != nullptr && VX_ScriptModule != nullptr && VX_Script_IDE != nullptr;
    // The data window's close question reaches the open editor, which empties itself.
    VX_Script_IDE->show();
    VX_Script_IDE->IDERichEdit->SetText("PrintLn(1);");
    VX_Script_IDE->IDERichEdit->SetModified(false);
    VX_Main->close();
    editorAsked = VX_Script_IDE->IDERichEdit->document()->isEmpty();
  });
  EXPECT_EQ(RunDezavu({}, *windows), 0);
  EXPECT_TRUE(created);
  EXPECT_TRUE(editorAsked);
  EXPECT_EQ(VX_Script_IDE, nullptr);
  EXPECT_EQ(VX_ScriptModule, nullptr);
  EXPECT_EQ(VX_Txt, nullptr);
}

}  // namespace
