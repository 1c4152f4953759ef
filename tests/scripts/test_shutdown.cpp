// The program's end as a user brings it about: its real start-up, windows and question boxes, File >
// Exit, every question answered every way. Each answer either ends the program, writing the
// settings file, or (Cancel) keeps it running. A guard ends any run that
// would hang, and fails the test.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <deque>
#include <functional>

#include "common/TestEnv.h"
#include "components/ZVDataSheet.h"
#include "datawindow/VXMain.h"
#include "datawindow/VXMainMWiz.h"
#include "datawindow/VXTxt.h"
#include "datawindow/VxStartup.h"
#include "platform/AppPaths.h"
#include "platform/UiServices.h"
#include "scripts/ProgramScripts.h"
#include "scripts/VXDataModule.h"
#include "scripts/VXScriptIDE.h"

namespace {

// Generous: a loaded machine may take many seconds for what takes a moment alone.
constexpr int kGuardMs = 120000;

// Works the program's modal boxes and dialogs as they come up, one step each.
class TModalAnswers : public QObject {
 public:
  using TStep = std::function<bool(QWidget*)>;  // true once it has answered the widget
  TModalAnswers() {
    FPoll.setInterval(10);
    connect(&FPoll, &QTimer::timeout, this, [this] {
      QWidget* w = QApplication::activeModalWidget();
      if (!w || !w->isVisible() || FSteps.empty()) return;
      if (FSteps.front()(w)) FSteps.pop_front();
    });
    FPoll.start();
  }
  // Clicks the button with Text in the next message box, noting the box's text.
  void Click(const QString& Text) {
    FSteps.push_back([this, Text](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (!box) return false;
      for (QAbstractButton* b : box->buttons())
        if (b->text().remove(QLatin1Char('&')) == Text) {
          Asked << box->text();
          b->click();
          return true;
        }
      ADD_FAILURE() << "no button " << Text.toStdString() << " in " << box->text().toStdString();
      return false;
    });
  }
  // Saves under Path in the next file dialog.
  void SaveAs(const QString& Path) {
    FSteps.push_back([Path](QWidget* w) {
      auto* d = qobject_cast<QFileDialog*>(w);
      if (!d) return false;
      testenv::TypeFileNameAndAccept(d, Path);
      return true;
    });
  }
  bool Done() const { return FSteps.empty(); }
  QStringList Asked;

 private:
  std::deque<TStep> FSteps;
  QTimer FPoll;
};

struct TRun {
  int code = -1;
  bool hung = false;
};

// Runs the program as main() does; Act runs once it is up. A run still going after the guard time
// is ended (that is a failure).
TRun RunProgram(const std::function<void()>& Act) {
  TRun run;
  auto windows = CreateDezavuWindows(ScriptWindowHooks());
  QTimer start;
  start.setInterval(20);
  QObject::connect(&start, &QTimer::timeout, [&] {
    if (!VX_Main || !VX_Main->isVisible() || !VX_Script_IDE) return;
    start.stop();
    Act();
  });
  start.start();
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&] {
    run.hung = true;
    if (VX_MWiz) VX_MWiz->SetBusy(false);
    if (VX_Script_IDE) VX_Script_IDE->FStepReleased = true;
    if (QWidget* w = QApplication::activeModalWidget()) w->close();
    QCoreApplication::exit(99);
  });
  guard.start(kGuardMs);
  run.code = RunDezavu({}, *windows);
  guard.stop();
  return run;
}

QString SettingsText() { return QString::fromLatin1(testenv::ReadBytes(SettingsFileName())); }

void ExpectEndedAndWritten(const TRun& Run) {
  EXPECT_FALSE(Run.hung) << "the program did not end";
  EXPECT_EQ(Run.code, 0);
  const QString ini = SettingsText();
  EXPECT_TRUE(ini.contains("[VX_Main]")) << ini.toStdString();
  EXPECT_TRUE(ini.contains("[Prefs]"));
  EXPECT_TRUE(ini.contains("[VX_Txt]"));
  EXPECT_TRUE(ini.contains("[VX_Script_IDE]"));
}

void ChangeACell() {
  VX_Main->ZVDataSheet1->SetCell(1, 1, "12.5");
  VX_Main->ZVDataSheet1->SetSaved(false);
}

void ChangeTheScript() {
  VX_Main->CommandLinks.ShowScriptEditor();
  VX_Script_IDE->IDERichEdit->SetText("PrintLn('a');");
}

void ChangeTheTextPad() {
  VX_Txt->TxtRichEdit->SetLines({"some notes"});
  VX_Txt->TxtRichEdit->SetModified(true);
}

// Exit; after a refusal (Cancel) the program is checked still up, then exited with No.
void ExitThenNoAfterCancel(TModalAnswers& Answers, bool Cancelled, bool& StillUp) {
  VX_Main->Exit1Click(nullptr);
  if (!Cancelled) return;
  // Once the Cancel is given and its question box is gone, however long that takes.
  auto* wait = new QTimer(VX_Main);
  wait->setInterval(20);
  QObject::connect(wait, &QTimer::timeout, [wait, &Answers, &StillUp] {
    if (!Answers.Done() || QThread::currentThread()->loopLevel() != 1) return;
    wait->stop();
    wait->deleteLater();
    StillUp = VX_Main && VX_Main->isVisible();
    Answers.Click("No");
    VX_Main->Exit1Click(nullptr);
  });
  wait->start();
}

struct TAnswerCase {
  const char* question;  // sheet, script, textpad
  const char* answer;    // Yes, No, Cancel
};

class ShutdownQuestion : public ::testing::TestWithParam<TAnswerCase> {};

TEST_P(ShutdownQuestion, EveryAnswerEndsTheProgramOrKeepsItRunning) {
  const TAnswerCase c = GetParam();
  const QString q = c.question, a = c.answer;
  const QString saved = QDir(testenv::WorkDir()).filePath(q + "-saved." + (q == "sheet" ? "vxp" : "txt"));
  QFile::remove(saved);
  TModalAnswers answers;
  answers.Click(a);
  if (a == "Yes") answers.SaveAs(saved);
  bool stillUp = false;
  const TRun run = RunProgram([&] {
    if (q == "sheet") ChangeACell();
    if (q == "script") ChangeTheScript();
    if (q == "textpad") ChangeTheTextPad();
    ExitThenNoAfterCancel(answers, a == "Cancel", stillUp);
  });
  ExpectEndedAndWritten(run);
  ASSERT_FALSE(answers.Asked.isEmpty());
  const QString expected = q == "sheet" ? "DataSheet \"Untitled.vxp\" has changed."
                           : q == "script" ? "Script \"Untitled\" has changed."
                                           : "TextPad file \"";
  EXPECT_TRUE(answers.Asked.first().startsWith(expected)) << answers.Asked.first().toStdString();
  if (a == "Cancel") {
    EXPECT_TRUE(stillUp);
    EXPECT_EQ(answers.Asked.size(), 2);
  }
  if (a == "Yes") {
    EXPECT_TRUE(QFile::exists(saved));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ShutdownQuestion,
    ::testing::Values(TAnswerCase{"sheet", "No"}, TAnswerCase{"sheet", "Yes"}, TAnswerCase{"sheet", "Cancel"},
                      TAnswerCase{"script", "No"}, TAnswerCase{"script", "Yes"}, TAnswerCase{"textpad", "No"},
                      TAnswerCase{"textpad", "Yes"}, TAnswerCase{"textpad", "Cancel"}),
    [](const auto& info) { return std::string(info.param.question) + info.param.answer; });

// The same through the scripted double: every question in a row, answered No.
TEST(Shutdown, ScriptedNoToEveryQuestionEndsTheProgram) {
  TScopedUiServices ui;
  ui.ui.defaultResult = mrNo;
  const TRun run = RunProgram([] {
    ChangeACell();
    ChangeTheScript();
    ChangeTheTextPad();
    VX_Main->Exit1Click(nullptr);
  });
  ExpectEndedAndWritten(run);
  ASSERT_EQ(ui.ui.Count(TUiRequest::Message), 3);
  EXPECT_TRUE(ui.ui.requests[0].text.startsWith("DataSheet"));
  EXPECT_TRUE(ui.ui.requests[1].text.startsWith("Script"));
  EXPECT_TRUE(ui.ui.requests[2].text.startsWith("TextPad file"));
}

TEST(Shutdown, ScriptedCancelKeepsTheProgramRunning) {
  TScopedUiServices ui;
  ui.ui.Queue(mrCancel);
  bool stillUp = false;
  const TRun run = RunProgram([&] {
    ChangeACell();
    VX_Main->Exit1Click(nullptr);
    QTimer::singleShot(300, [&] {
      stillUp = VX_Main->isVisible();
      ui.ui.Queue(mrNo);
      VX_Main->Exit1Click(nullptr);
    });
  });
  EXPECT_TRUE(stillUp);
  ExpectEndedAndWritten(run);
  EXPECT_EQ(ui.ui.Count(TUiRequest::Message), 2);
}

// A busy wizard refuses the close, silently: nothing is asked and no window goes.
TEST(Shutdown, BusyWizardRefusesTheClose) {
  TScopedUiServices ui;
  bool mainUp = false, wizardUp = false;
  const TRun run = RunProgram([&] {
    ChangeACell();
    OpenAnalysisWizard(VX_Main);
    ASSERT_NE(VX_MWiz, nullptr);
    VX_MWiz->SetBusy(true);
    VX_Main->Exit1Click(nullptr);
    QTimer::singleShot(300, [&] {
      mainUp = VX_Main->isVisible();
      wizardUp = VX_MWiz && VX_MWiz->isVisible();
      EXPECT_EQ(ui.ui.Count(TUiRequest::Message), 0);
      VX_MWiz->SetBusy(false);
      ui.ui.Queue(mrNo);
      VX_Main->Exit1Click(nullptr);
    });
  });
  EXPECT_TRUE(mainUp);
  EXPECT_TRUE(wizardUp);
  ExpectEndedAndWritten(run);
  EXPECT_TRUE(SettingsText().contains("[VX_MWiz]"));
  EXPECT_EQ(ui.ui.Count(TUiRequest::Message), 1);
}

// Exit while a traced script waits at a statement: the run is stopped and hands over its output
// first, without asking to show the TextPad (the program is ending); only then come the
// questions, with the data window still up.
void ExitWhilePaused(const std::function<void()>& AnswerAll) {
  const TRun run = RunProgram([&] {
    VX_Main->CommandLinks.ShowScriptEditor();
    VX_Script_IDE->IDERichEdit->SetText("PrintLn('a');\nPrintLn('b');\nPrintLn('c');");
    int pauses = 0;
    auto* poll = new QTimer(VX_Main);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, &pauses] {
      if (!VX_ScriptModule->InDebugStep() || VX_Script_IDE->FStepReleased) return;
      if (++pauses == 1) {
        VX_Script_IDE->Step1Click(nullptr);  // PrintLn('a') runs
        return;
      }
      poll->stop();
      VX_Main->Exit1Click(nullptr);
    });
    poll->start();
    AnswerAll();
    VX_Script_IDE->ExecuteTrace1Click(VX_Script_IDE->ExecuteTrace1);
  });
  ExpectEndedAndWritten(run);
  EXPECT_FALSE(VX_ScriptModule);
}

TEST(Shutdown, PausedTraceIsStoppedBeforeAnyQuestion) {
  TModalAnswers answers;
  ExitWhilePaused([&] {
    answers.Click("No");  // the script
    answers.Click("No");  // the TextPad
  });
  ASSERT_EQ(answers.Asked.size(), 2) << answers.Asked.join(" | ").toStdString();
  EXPECT_TRUE(answers.Asked[0].startsWith("Script"));
  EXPECT_TRUE(answers.Asked[1].startsWith("TextPad file"));
}

TEST(Shutdown, ScriptedPausedTraceIsStoppedBeforeAnyQuestion) {
  TScopedUiServices ui;
  ui.ui.defaultResult = mrNo;
  ExitWhilePaused([] {});
  ASSERT_EQ(ui.ui.Count(TUiRequest::Message), 2);
  EXPECT_TRUE(ui.ui.requests[0].text.startsWith("Script"));
  EXPECT_TRUE(ui.ui.requests[1].text.startsWith("TextPad file"));
}

}  // namespace
