// The script editor driven as a user would: compiling with its message list and marked line,
// running with the output handed to the TextPad, tracing step by step, running script files
// for the data window, the save questions and the close question during a paused trace.
#include <gtest/gtest.h>

#include "common/QtPrinters.h"
#include "common/TestEnv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QListWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

#include "components/ZVFormPlacement.h"
#include "datawindow/VXMain.h"
#include "datawindow/VXTxt.h"
#include "platform/IniFile.h"
#include "platform/Printer.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "scripts/VXDataModule.h"
#include "scripts/VXScriptIDE.h"

namespace {

const QString kSaveQuestion = QStringLiteral("Script \"%1\" has changed. \r\nSave modifications?");
const QString kPadQuestion = QStringLiteral(
    "Results from command script have been written to the TextPad, which currently is not visible.\r\n\r\n"
    "Show the TextPad window?");

class ScriptEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    main = std::make_unique<TVX_Main>();
    main->ZVDataSheet1->SetSaved(true);
    txt = std::make_unique<TVX_Txt>();
    VX_Txt = txt.get();
    host = std::make_unique<TVX_ScriptModule>();
    ide = std::make_unique<TVX_Script_IDE>();
    host->SetTimeOut(0);
    ed = ide->IDERichEdit;
    main->OnScriptEditorCloseQuery = [this](QObject* s, bool& c) { ide->FormCloseQuery(s, c); };
  }
  void TearDown() override {
    ide.reset();
    host.reset();
    VX_Txt = nullptr;
    txt.reset();
    main.reset();
  }

  TScriptedUiServices& Ui() { return services.ui; }
  QString Path(const QString& name) const { return dir.filePath(name); }
  void Type(const QString& text) {
    ed->SetText(text);  // as typed: a change of the text
  }
  QString PadText() const { return txt->TxtRichEdit->Text(); }
  // The questions asked, as text and buttons.
  std::vector<std::pair<QString, TMsgDlgButtons>> Questions(TMsgDlgType type) const {
    std::vector<std::pair<QString, TMsgDlgButtons>> out;
    for (const auto& r : services.ui.requests)
      if (r.kind == TUiRequest::Message && r.type == type) out.emplace_back(r.text, r.buttons);
    return out;
  }
  bool LineIsMarked(int block) const {
    const QTextBlock b = ed->document()->findBlockByNumber(block);
    QTextCursor c(b);
    c.movePosition(QTextCursor::NextCharacter);
    const QTextCharFormat f = c.charFormat();
    return f.fontWeight() == QFont::Bold && f.foreground().color() == QColor(255, 0, 0);
  }
  QString WriteScript(const QString& name, const QStringList& lines) {
    EXPECT_TRUE(WriteTextLines(Path(name), lines));
    return Path(name);
  }

  // Runs a traced script; at each pause records the state and carries out the next action.
  struct TPause {
    int line;         // editor block of the selection
    QString selected;
    QString state;
    bool stepEnabled;
    bool compileEnabled;
  };
  std::vector<TPause> Trace(const std::vector<std::function<void()>>& actions) {
    std::vector<TPause> pauses;
    size_t next = 0;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      if (!host->InDebugStep() || ide->FStepReleased) return;
      ide->UpdateMenus();
      pauses.push_back({ed->document()->findBlock(ed->textCursor().selectionStart()).blockNumber(),
                        ed->textCursor().selectedText(), ide->PanelText(1), ide->Step1->isEnabled(),
                        ide->Compile1->isEnabled()});
      if (next < actions.size()) actions[next++]();
      else ide->Step1Click(ide->Step1);
    });
    timer.start();
    ide->ExecuteTrace1Click(ide->ExecuteTrace1);
    return pauses;
  }

  TScopedUiServices services;
  QTemporaryDir dir;
  std::unique_ptr<TVX_Main> main;
  std::unique_ptr<TVX_Txt> txt;
  std::unique_ptr<TVX_ScriptModule> host;
  std::unique_ptr<TVX_Script_IDE> ide;
  TZVRichEdit* ed = nullptr;
};

TEST_F(ScriptEditor, CompileListsTheMessagesAndMarksTheFirstOnesLine) {
  // The error stands on the fifth line: a position counted in the CR LF text would drift by a
  // character per line if it were used as an editor position.
  Type("var a: Integer;\na := 1;\nPrintLn(a);\nPrintLn(a + 1);\na := ;\nPrintLn(a);");
  ed->SetModified(false);
  ide->Compile1Click(ide->Compile1);
  ASSERT_GE(ide->LbMsgs->count(), 1);
  EXPECT_TRUE(ide->LbMsgs->item(0)->text().startsWith("Syntax Error: ")) << ide->LbMsgs->item(0)->text().toStdString();
  EXPECT_TRUE(ide->LbMsgs->item(0)->text().contains("line: 5")) << ide->LbMsgs->item(0)->text().toStdString();
  for (int b = 0; b < 6; ++b) EXPECT_EQ(LineIsMarked(b), b == 4) << b;
  // The caret stands on the error: one character selected inside the fifth line.
  const QTextCursor c = ed->textCursor();
  EXPECT_EQ(c.selectionEnd() - c.selectionStart(), 1);
  EXPECT_EQ(ed->document()->findBlock(c.selectionStart()).blockNumber(), 4);
  EXPECT_EQ(ed->GetCaretLine(), 4);
  // Marking is no change of the script.
  EXPECT_FALSE(ed->Modified());
  EXPECT_FALSE(ide->FNeedsRebuild);
  ide->UpdateToolbarAndStatus();
  EXPECT_EQ(ide->PanelText(1), "Ready");
  EXPECT_EQ(ide->PanelText(0), QStringLiteral("5: %1").arg(ed->GetCaretColumn() + 1));

  // Typing: "Rebuild" and "*"; Run then compiles the new text first and runs it.
  QTextCursor end(ed->document());
  end.movePosition(QTextCursor::End);
  ed->setTextCursor(end);
  ed->selectAll();
  ed->insertPlainText("PrintLn('fixed');");
  ide->UpdateToolbarAndStatus();
  EXPECT_EQ(ide->PanelText(1), "Rebuild");
  EXPECT_TRUE(ide->windowTitle().endsWith("*"));
  txt->show();
  ide->Execute1Click(ide->Execute1);
  EXPECT_EQ(PadText(), "fixed\n");
  EXPECT_EQ(ide->LbMsgs->count(), 0);
  EXPECT_EQ(ide->PanelText(1), "Ready");
  // A compile with a clean script marks nothing; the old mark is gone with the recolouring.
  EXPECT_FALSE(LineIsMarked(0));
}

TEST_F(ScriptEditor, ClickingAMessageMarksItsLineAndMessagesWithoutPlaceMarkNothing) {
  Type("PrintLn(1);\nx := 2;\nPrintLn(3);");
  ide->Execute1Click(ide->Execute1);  // compile errors, then "can't execute"
  ASSERT_GE(ide->LbMsgs->count(), 2);
  const QString last = ide->LbMsgs->item(ide->LbMsgs->count() - 1)->text();
  EXPECT_EQ(last, "Error: Script compiled with errors. Can't execute!");
  EXPECT_TRUE(LineIsMarked(1));
  ide->LbMsgs->setCurrentRow(ide->LbMsgs->count() - 1);
  ide->LbMsgsClick(ide->LbMsgs);
  EXPECT_EQ(ide->FHighlightedMsg, &ide->FListedMsgs.back());
  // The previous mark goes; a message without a place marks nothing.
  EXPECT_FALSE(LineIsMarked(1));
  ide->LbMsgs->setCurrentRow(0);
  ide->LbMsgsClick(ide->LbMsgs);
  EXPECT_TRUE(LineIsMarked(1));
  EXPECT_TRUE(PadText().isEmpty());
}

TEST_F(ScriptEditor, RunOutputGoesToTheTextPadWithTheQuestionWhenItIsHidden) {
  txt->TxtRichEdit->SetText("earlier");
  Type("PrintLn('one');\nPrintLn('two');\nPrintLn('three');");
  Ui().Queue(mrNo);
  ide->Execute1Click(ide->Execute1);
  EXPECT_EQ(PadText(), "earlier\none\ntwo\nthree\n");
  auto q = Questions(mtConfirmation);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].first, kPadQuestion);
  EXPECT_EQ(q[0].second, mbYesNo);
  EXPECT_TRUE(txt->isHidden());
  EXPECT_TRUE(host->RunningFromEditor());

  Ui().Queue(mrYes);
  ide->Execute1Click(ide->Execute1);
  EXPECT_EQ(PadText(), "earlier\none\ntwo\nthree\none\ntwo\nthree\n");
  EXPECT_TRUE(txt->isVisible());
  // Visible: no question.
  Ui().Clear();
  ide->Execute1Click(ide->Execute1);
  EXPECT_TRUE(Questions(mtConfirmation).empty());
}

TEST_F(ScriptEditor, TraceStepsThroughTheStatementsInOrder) {
  txt->show();
  Type("PrintLn('a');\nPrintLn('b');\nPrintLn('c');\nPrintLn('d');");
  ide->show();
  const auto pauses = Trace({});
  ASSERT_EQ(pauses.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(pauses[i].line, i);
    EXPECT_EQ(pauses[i].selected, "Pr");
    EXPECT_EQ(pauses[i].state, "Trace");
    EXPECT_TRUE(pauses[i].stepEnabled);
    EXPECT_FALSE(pauses[i].compileEnabled);
  }
  EXPECT_EQ(PadText(), "a\nb\nc\nd\n");
  EXPECT_FALSE(ide->FTraceMode);
  EXPECT_FALSE(host->IsRunning());
  ide->UpdateToolbarAndStatus();
  EXPECT_EQ(ide->PanelText(1), "Ready");
  EXPECT_TRUE(ide->PanelText(2).isEmpty());

  // Run from a pause lets the rest go untraced; the output arrives once.
  txt->TxtRichEdit->Clear();
  auto run = [this] { ide->Execute1Click(ide->Execute1); };
  EXPECT_EQ(Trace({[this] { ide->Step1Click(ide->Step1); }, run}).size(), 2u);
  EXPECT_EQ(PadText(), "a\nb\nc\nd\n");

  // Stop ends the run before the paused statement and lists nothing.
  txt->TxtRichEdit->Clear();
  auto stop = [this] { ide->Stop1Click(ide->Stop1); };
  EXPECT_EQ(Trace({[this] { ide->Step1Click(ide->Step1); }, stop}).size(), 2u);
  EXPECT_EQ(PadText(), "a\n");
  EXPECT_EQ(ide->LbMsgs->count(), 0);
  EXPECT_FALSE(ed->textCursor().hasSelection());
}

// A run the time limit stops lists why and says so in the status bar until the next command; a
// pause in a trace does not count.
TEST_F(ScriptEditor, ATimeOutIsListedAndShownButAPausedTraceDoesNotRunOut) {
  txt->show();
  ide->show();
  host->SetTimeOut(1);
  Type("var i := 0;\nwhile True do\n  Inc(i);");
  ide->Execute1Click(ide->Execute1);
  ASSERT_EQ(ide->LbMsgs->count(), 2);
  EXPECT_TRUE(ide->LbMsgs->item(0)->text().startsWith("Runtime Error: Script was stopped. [line: ")) << ide->LbMsgs->item(0)->text().toStdString();
  EXPECT_EQ(ide->LbMsgs->item(1)->text(), "Error: Time limit of 1 s exceeded");
  EXPECT_EQ(ide->PanelText(2), " Script stopped: time limit of 1 s exceeded");
  ed->moveCursor(QTextCursor::Start);
  ide->UpdateToolbarAndStatus();
  EXPECT_EQ(ide->PanelText(2), " Script stopped: time limit of 1 s exceeded");
  EXPECT_EQ(ide->PanelText(1), "Ready");
  ide->Compile1Click(ide->Compile1);
  EXPECT_TRUE(ide->PanelText(2).isEmpty());

  // Two seconds at a pause, with a limit of one.
  Type("PrintLn('a');\nPrintLn('b');");
  const auto pauses = Trace({[this] {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 2000) QThread::msleep(50);
    ide->Step1Click(ide->Step1);
  }});
  EXPECT_EQ(pauses.size(), 2u);
  EXPECT_EQ(PadText(), "a\nb\n");
  EXPECT_EQ(ide->LbMsgs->count(), 0);
  EXPECT_FALSE(host->IsStopRequested());

  // Run from the scripts folder: a time-out is a problem to report.
  const QString loop = WriteScript("loop.vxr", {"while True do ;"});
  Ui().Clear();
  Ui().Queue(mrYes);
  ide->RunScriptFile(loop);
  const auto errors = Questions(mtError);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].first,
            QStringLiteral("There were problems running script \"%1\".\r\n\r\nOpen in the script editor?").arg(loop));
  ASSERT_EQ(ide->LbMsgs->count(), 2);
  EXPECT_EQ(ide->LbMsgs->item(1)->text(), "Error: Time limit of 1 s exceeded");
  ide->UpdateToolbarAndStatus();
  EXPECT_EQ(ide->PanelText(2), " Script stopped: time limit of 1 s exceeded");
}

TEST_F(ScriptEditor, ClosingDuringAPausedTraceStopsTheRunAndEmptiesTheEditor) {
  txt->show();
  ide->show();
  EXPECT_TRUE(main->ScriptEditorOpen());
  Type("PrintLn('a');\nPrintLn('b');");
  Ui().Queue(mrNo);  // the save question
  const auto pauses = Trace({[this] { ide->Step1Click(ide->Step1); }, [this] { ide->close(); }});
  EXPECT_EQ(pauses.size(), 2u);
  EXPECT_EQ(PadText(), "a\n");
  EXPECT_EQ(ide->LbMsgs->count(), 0);
  EXPECT_TRUE(ide->isHidden());
  EXPECT_FALSE(main->ScriptEditorOpen());
  EXPECT_EQ(ide->FFileName, "Untitled");
  EXPECT_TRUE(ed->document()->isEmpty());
  const auto q = Questions(mtConfirmation);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].first, kSaveQuestion.arg("Untitled"));
  EXPECT_EQ(q[0].second, mbYesNo);

  // The data window's close question releases a paused trace the same way.
  ide->show();
  Type("PrintLn('a');\nPrintLn('b');");
  ed->SetModified(false);
  txt->TxtRichEdit->Clear();
  txt->TxtRichEdit->SetModified(false);
  bool canClose = false;
  Trace({[&] { main->FormCloseQuery(main.get(), canClose); }});
  EXPECT_TRUE(canClose);
  EXPECT_TRUE(PadText().isEmpty());
  EXPECT_FALSE(host->IsRunning());
  EXPECT_TRUE(ed->document()->isEmpty());
}

TEST_F(ScriptEditor, TheSaveQuestionsButtonsDependOnTheCaller) {
  struct Case {
    const char* name;
    std::function<void()> call;
    TMsgDlgButtons buttons;
  };
  const Case cases[] = {
      {"New item", [this] { ide->New1Click(ide->New1); }, mbYesNoCancel},
      {"New button", [this] { ide->New1Click(ide->ButtonNew); }, mbYesNoCancel},
      {"Open", [this] { ide->Open1Click(ide->Open1); }, mbYesNoCancel},
      {"close question", [this] { bool c = true; ide->FormCloseQuery(main.get(), c); }, mbYesNo},
      {"elsewhere", [this] { ide->New1Click(nullptr); }, mbYesNo},
  };
  for (const Case& c : cases) {
    Type("PrintLn(1);");
    Ui().Clear();
    Ui().Queue(mrNo);
    c.call();
    const auto q = Questions(mtConfirmation);
    ASSERT_EQ(q.size(), 1u) << c.name;
    EXPECT_EQ(q[0].first, kSaveQuestion.arg("Untitled")) << c.name;
    EXPECT_EQ(q[0].second, c.buttons) << c.name;
  }
  // Yes with the Save As dialog cancelled saves nothing: with Cancel on offer the text stays;
  // without it the question comes again until the answer is No.
  Type("PrintLn(1);");
  Ui().Clear();
  Ui().Queue(mrYes);
  Ui().Queue(0);  // Save As cancelled
  ide->New1Click(ide->New1);
  EXPECT_EQ(ed->Text(), "PrintLn(1);");
  Ui().Clear();
  Ui().Queue(mrYes);
  Ui().Queue(0);
  Ui().Queue(mrNo);
  bool canClose = true;
  ide->FormCloseQuery(main.get(), canClose);
  EXPECT_TRUE(canClose);
  EXPECT_EQ(Questions(mtConfirmation).size(), 2u);
  EXPECT_TRUE(ed->document()->isEmpty());
}

TEST_F(ScriptEditor, RunScriptFileReportsMissingFilesAndProblemsButNotAHalt) {
  txt->show();
  const QString missing = Path("missing.vxr");
  ide->RunScriptFile(missing);
  EXPECT_EQ(Ui().Count(TUiRequest::Beep), 1);
  auto errors = Questions(mtError);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].first, QStringLiteral("File \"%1\" could not be found.").arg(missing));
  EXPECT_EQ(errors[0].second, mbOKOnly);

  // Script.Halt: the output so far, no question.
  Ui().Clear();
  ide->RunScriptFile(WriteScript("halt.vxr", {"PrintLn('before');", "Script.Halt;", "PrintLn('after');"}));
  EXPECT_EQ(PadText(), "before\n");
  EXPECT_TRUE(Ui().requests.empty());
  EXPECT_FALSE(host->RunningFromEditor());

  // A run-time error: the question; No leaves the editor hidden.
  const QString bad = WriteScript("bad.vxr", {"PrintLn('x');", "", "raise Exception.Create('boom');", "PrintLn('y');"});
  Ui().Clear();
  Ui().Queue(mrNo);
  ide->RunScriptFile(bad);
  errors = Questions(mtError);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].first,
            QStringLiteral("There were problems running script \"%1\".\r\n\r\nOpen in the script editor?").arg(bad));
  EXPECT_EQ(errors[0].second, mbYesNo);
  EXPECT_EQ(Ui().Count(TUiRequest::Beep), 1);
  EXPECT_TRUE(ide->isHidden());

  // Yes: the editor shows the file with the error listed and its line marked.
  Ui().Clear();
  Ui().Queue(mrYes);
  ide->RunScriptFile(bad);
  EXPECT_TRUE(ide->isVisible());
  EXPECT_EQ(ide->FFileName, bad);
  EXPECT_EQ(ide->windowTitle(), "Dezavu Script Editor - bad.vxr");
  EXPECT_EQ(ed->Lines(), QStringList({"PrintLn('x');", "", "raise Exception.Create('boom');", "PrintLn('y');"}));
  ASSERT_GE(ide->LbMsgs->count(), 1);
  EXPECT_TRUE(ide->LbMsgs->item(0)->text().contains("boom"));
  EXPECT_TRUE(LineIsMarked(2));
  EXPECT_FALSE(LineIsMarked(0));
  EXPECT_FALSE(ed->Modified());
  EXPECT_TRUE(ide->FNeedsRebuild);
  EXPECT_EQ(PadText(), "before\nx\nx\n");
}

TEST_F(ScriptEditor, FilesKeepTheirFormAndPrintingTakesTheWholeTextOrTheSelection) {
  // ".rtf" is written as RTF with the syntax colours, other names as plain lines.
  Type("begin\n  PrintLn('a'); // note\nend.");
  Ui().QueueText(Path("s.rtf"));
  ASSERT_TRUE(ide->SaveAs1Click(ide->SaveAs1));
  EXPECT_EQ(ide->windowTitle(), "Dezavu Script Editor - s.rtf");
  EXPECT_TRUE(testenv::ReadBytes(Path("s.rtf")).startsWith("{\\rtf"));
  EXPECT_FALSE(ed->Modified());
  Ui().QueueText(Path("s.txt"));
  ASSERT_TRUE(ide->SaveAs1Click(ide->SaveAs1));
  EXPECT_EQ(testenv::ReadBytes(Path("s.txt")), QByteArray("begin\r\n  PrintLn('a'); // note\r\nend.\r\n"));

  ide->New1Click(ide->New1);
  Ui().QueueText(Path("s.rtf"));
  ide->Open1Click(ide->Open1);
  EXPECT_EQ(ed->Text(), "begin\n  PrintLn('a'); // note\nend.");
  EXPECT_TRUE(ide->FNeedsRebuild);
  QTextCursor k(ed->document()->findBlockByNumber(0));
  k.movePosition(QTextCursor::NextCharacter);
  EXPECT_EQ(k.charFormat().fontWeight(), QFont::Bold);  // "begin", coloured again

  const QString pdf = Path("print.pdf");
  TPrinter::Instance().SetPdfOutput(pdf);
  QStringList printed;
  int layouts = 0;
  ide->Links.CheckPrinter = [] { return true; };
  ide->Links.LayoutPage = [&] { ++layouts; };
  ide->Links.PrintLines = [&](const QStringList& lines, const QFont&, TColor) { printed = lines; };
  Ui().answers.push_back({1, {}, 0, {}, 1, false});
  ide->Print1Click(ide->Print1);
  EXPECT_EQ(TPrinter::Instance().QtPrinter()->docName(), "Dezavu Script Editor Document");
  EXPECT_TRUE(QFile::exists(pdf));
  EXPECT_TRUE(printed.isEmpty());
  QTextCursor sel(ed->document());
  sel.setPosition(ed->document()->findBlockByNumber(1).position() + 2);
  sel.setPosition(ed->document()->findBlockByNumber(2).position() + 3, QTextCursor::KeepAnchor);
  ed->setTextCursor(sel);
  Ui().answers.push_back({1, {}, 0, {}, 1, true});
  ide->Print1Click(ide->Print1);
  EXPECT_EQ(printed, QStringList({"PrintLn('a'); // note", "end"}));
  EXPECT_EQ(layouts, 2);
}

TEST_F(ScriptEditor, OptimizeAndTimeOutComeFromTheIniSection) {
  const QString ini = ide->ZVFormPlacementIDE->SaveName();
  const struct {
    const char* optimize;
    const char* timeOut;
    bool optimizeRead;
    int timeOutRead;
  } cases[] = {{"0", "25", false, 25}, {"1", "0", true, 0}, {"x", "ten", true, 10},
               // Below 0 means no limit, as 0 does.
               {"2", "-5", true, 0}, {"1", "-2147483648", true, 0}};
  for (const auto& c : cases) {
    {
      TIniFile f(ini);
      f.WriteString("VX_Script_IDE", "OptimizeCode", c.optimize);
      f.WriteString("VX_Script_IDE", "ScriptTimeOut", c.timeOut);
      f.UpdateFile();
    }
    auto other = std::make_unique<TVX_Script_IDE>();
    EXPECT_EQ(other->FOptimizeCode, c.optimizeRead) << c.optimize;
    EXPECT_EQ(other->CodeOptimization1->isChecked(), c.optimizeRead) << c.optimize;
    EXPECT_EQ(host->TimeOut(), c.timeOutRead) << c.timeOut;
    other->CodeOptimization1Click(other->CodeOptimization1);
    host->SetTimeOut(7);
    other.reset();
    const TIniFile f(ini);
    EXPECT_EQ(f.ReadBool("VX_Script_IDE", "OptimizeCode", c.optimizeRead), !c.optimizeRead);
    EXPECT_EQ(f.ReadInteger("VX_Script_IDE", "ScriptTimeOut", 0), 7);
  }
  VX_Script_IDE = ide.get();
}

}  // namespace

// Mended: the script editor saved characters outside Windows-1252 as "?" and reported success.
// It asks first, as the TextPad does; a rich-text name keeps them without a question.
TEST_F(ScriptEditor, PlainSaveThatWouldLoseCharactersAsksFirst) {
  Type(QStringLiteral("PrintLn('\u03B1 alpha');"));
  Ui().QueueText(Path("a.vxr"));
  Ui().Queue(mrNo);
  EXPECT_FALSE(ide->SaveAs1Click(ide->SaveAs1));
  const auto warnings = Questions(mtWarning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].first, QStringLiteral("Script \"%1\" holds characters that an unformatted text file cannot "
                                              "store; they would be saved as \"?\".\r\n\r\n"
                                              "Save anyway? (Rich text format keeps them.)")
                                   .arg(Path("a.vxr")));
  EXPECT_FALSE(QFile::exists(Path("a.vxr")));
  EXPECT_TRUE(ed->Modified());
  Ui().Clear();
  Ui().Queue(mrYes);
  EXPECT_TRUE(ide->Save1Click(ide->Save1));
  EXPECT_EQ(testenv::ReadBytes(Path("a.vxr")), QByteArray("PrintLn('? alpha');\r\n"));
  Ui().Clear();
  Ui().QueueText(Path("a.rtf"));
  EXPECT_TRUE(ide->SaveAs1Click(ide->SaveAs1));
  EXPECT_TRUE(Questions(mtWarning).empty());
  EXPECT_TRUE(ed->PlainText());  // the editor stays in plain mode
}

// A script whose write fails keeps its file and stays modified.
TEST_F(ScriptEditor, FailedSaveKeepsTheFileAndTheChanges) {
  const QString file = Path("s.vxr");
  const testenv::TWriterCase c{
      "script", file,
      [this] {
        const QChar fill = ed->Text().startsWith(QLatin1Char('{')) ? QLatin1Char('(') : QLatin1Char('{');
        QString text;
        for (int i = 0; i < 200; ++i) text += QString(40, fill) + QLatin1Char('\n');
        Type(text);
      },
      [this, file] {
        if (ide->FFileName == file) {
          ide->Save1Click(ide->Save1);
        } else {
          Ui().QueueText(file);
          ide->SaveAs1Click(ide->SaveAs1);
        }
      },
      [this] { return ed->Modified(); },
      [this] {
        QStringList out;
        for (const auto& q : Questions(mtError)) out << q.first;
        return out;
      },
      [this] { Ui().Clear(); }};
  testenv::ExpectFailedWritesChangeNothing(c);
}
