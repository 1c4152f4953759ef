/*
 * Drives the TextPad window through its click handlers as a user would, with every file dialog,
 * question, font dialog and print dialog answered from the scripted UI services' queue, in the
 * order the answers were pushed. Each test gets a fresh TVX_Txt whose settings file lies in a
 * temporary folder, plus the editor pointer ed taken from it. The tests check how tab stops are
 * laid out from the character width and the kept maxima, which commands are enabled, how plain and
 * rich text are saved, opened and backed up, and when the save question is asked. They also check
 * how printing splits between the whole text and the selection, and how the font settings are read
 * at creation and written at destruction.
 */
#include <gtest/gtest.h>
#include <QtMath>
#include <QTextLayout>
#include <QTextBlock>
#include <QScrollBar>

#include "common/TestEnv.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <memory>

#include "datawindow/VXTxt.h"
#include "platform/IniFile.h"
#include "platform/Printer.h"
#include "platform/UiServices.h"
#include "common/TxtProbe.h"

namespace {

using testenv::ReadBytes;
using testenv::WriteBytes;

// The save question for a modified text; %1 takes the file name, such as Untitled.
const QString kQuestion = QStringLiteral("TextPad file \"%1\" has changed.\r\n\r\nSave modifications?");

class TextPad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // The settings name is set before the window is built, because the window reads its font
    // settings at creation.
    TVX_Txt::SetSettingsFileName(Path(QStringLiteral("dezavu.ini")));
    w = std::make_unique<TVX_Txt>();
    ed = w->TxtRichEdit;
  }
  void TearDown() override {
    // The window goes first because it writes its font settings when destroyed, and those must
    // land in the test's folder.
    w.reset();
    TVX_Txt::SetSettingsFileName(QString());  // the folder goes with the test
  }

  QString Path(const QString& name) const { return dir.filePath(name); }
  TScriptedUiServices& Ui() { return services.ui; }
  // Selects from anchor to position as character offsets in the whole document: on the lines a, b,
  // c, Select(2, 5) covers b, the paragraph break and c.
  void Select(int anchor, int position) {
    QTextCursor c = ed->textCursor();
    c.setPosition(anchor);
    c.setPosition(position, QTextCursor::KeepAnchor);
    ed->setTextCursor(c);
  }
  // Queues an answer that makes the print dialog print only the selection, as the printing test
  // shows.
  void QueueSelectionPrint() { Ui().answers.push_back({1, {}, 0, {}, 1, true}); }
  // The file dialog gets the full path in the test folder; the result is SaveAs1Click's success.
  bool SaveAs(const QString& name) {
    Ui().QueueText(Path(name));
    return w->SaveAs1Click(w->SaveAs1);
  }
  // Tells RTF from plain text by the file's first bytes, not by its name.
  bool IsRtfFile(const QString& name) const { return ReadBytes(Path(name)).startsWith("{\\rtf"); }
  // Counts the messages of one type among all requests recorded since the last Clear.
  int Asked(TMsgDlgType type) const {
    int n = 0;
    for (const auto& r : services.ui.requests) n += r.kind == TUiRequest::Message && r.type == type;
    return n;
  }

  // Declared first, so it outlives both the folder and the window.
  TScopedUiServices services;
  QTemporaryDir dir;
  std::unique_ptr<TVX_Txt> w;
  TZVRichEdit* ed = nullptr;
};

}  // namespace

TEST_F(TextPad, Creation) {
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Untitled - Dezavu TextPad"));
  EXPECT_EQ(w->FFileName, QStringLiteral("Untitled"));
  EXPECT_FALSE(ed->Modified());
  EXPECT_TRUE(ed->PlainText());
  EXPECT_EQ(ed->lineWrapMode(), QTextEdit::NoWrap);
  // The character width is the average advance of the ten digits, cut to an integer.
  EXPECT_EQ(TTxtProbe::CharWidth(*w), QFontMetrics(ed->font()).horizontalAdvance(QStringLiteral("0123456789")) / 10);
  // The first-line indent is one character width turned into points: a width of 6 pixels at 96
  // pixels per inch gives 6 * 72 / 96 = 4.
  EXPECT_EQ(ed->ParagraphFirstIndent(0), TTxtProbe::CharWidth(*w) * 72 / TZVRichEdit::ScreenPixelsPerInch());
}

TEST_F(TextPad, TabStopsAt96PixelsPerInchAndGrowingMaxima) {
  if (TZVRichEdit::ScreenPixelsPerInch() != 96) GTEST_SKIP() << "the figures assume 96 pixels per inch";
  // A fixed width of 6 makes the figures independent of the installed fonts.
  TTxtProbe::SetCharWidth(*w, 6);
  ed->SetLines({QStringLiteral("a\tb"), QStringLiteral("c\td")});
  // Cleared so the check below shows that nothing but SetTabStops could have set it.
  ed->SetModified(false);
  auto expectTabs = [&](const QList<int>& tabs) {
    for (int b = 0; b < ed->document()->blockCount(); ++b) {
      EXPECT_EQ(ed->ParagraphFirstIndent(b), 4) << b;
      EXPECT_EQ(ed->ParagraphLeftIndent(b), 0) << b;
      EXPECT_EQ(ed->ParagraphTabs(b), tabs) << b;
    }
  };
  // Five stops 14 characters apart: the step is 14 * 6 * 72 / 96 = 63 points, and each stop is the
  // indent 4 plus a multiple of it, giving 67, 130 and so on up to 319.
  w->SetTabStops(5, 14);
  expectTabs({67, 130, 193, 256, 319});
  EXPECT_FALSE(ed->textCursor().hasSelection());
  EXPECT_TRUE(ed->textCursor().atEnd());
  EXPECT_FALSE(ed->Modified());  // tab stops are no change of the text

  w->SetTabStops(3, 10);  // smaller tables keep the wider layout
  expectTabs({67, 130, 193, 256, 319});
  w->SetTabStops(0, 20);  // widens the step for later tables, sets no positions
  EXPECT_EQ(TTxtProbe::MaxColWidth(*w), 20);
  expectTabs({67, 130, 193, 256, 319});
  // A new paragraph gets the stops on the next call, which lays out every block.
  ed->AddLine(QStringLiteral("e\tf"));
  w->SetTabStops(1, 1);  // step 20 x 6 x 72 div 96 = 90, still five stops
  expectTabs({94, 184, 274, 364, 454});

  Ui().Queue(mrNo);
  // The added line left the text modified, so New asks first; after No it resets both maxima to 0.
  w->New1Click(nullptr);
  EXPECT_EQ(TTxtProbe::MaxTabCount(*w), 0);
  EXPECT_EQ(TTxtProbe::MaxColWidth(*w), 0);
  // A count of 0 only raises the width maximum to 20, so no stops are set.
  w->SetTabStops(0, 20);
  expectTabs({});
  // Two stops whose step comes from the kept width 20 rather than 10: 90 points each, after the
  // indent 4.
  w->SetTabStops(2, 10);
  expectTabs({94, 184});
}

// A long report line (a relation with its equation after the last tab stop) can be scrolled to
// its end: the text area is as wide as its widest line.
TEST_F(TextPad, ALongReportLineCanBeScrolledToItsEnd) {
  w->resize(400, 300);
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  const QString equation = QStringLiteral("( 1.0000 Quartz +  2.0000 Anorthite +  3.0000 Diopside =  1.0000 "
                                          "Forsterite +  4.0000 Enstatite +  1.0000 Wollastonite)");
  // The text runs past the last of the seven stops set next.
  ed->SetLines({QStringLiteral("  1  -2  3  -1  4  -1\t[V 1]\t") + equation});
  w->SetTabStops(7, 14);
  QApplication::processEvents();
  const QTextBlock block = ed->document()->firstBlock();
  const QTextLine line = block.layout()->lineAt(0);
  // The width the laid-out first line needs: its natural width plus its offset in the document,
  // rounded up.
  const int needed = qCeil(line.naturalTextWidth() + block.layout()->position().x());
  QScrollBar* bar = ed->horizontalScrollBar();
  // The scroll range plus the visible width must reach that width, so the end of the line can be
  // brought into view.
  EXPECT_GE(bar->maximum() + ed->viewport()->width(), needed);
}

TEST_F(TextPad, FontChangeRelaysTabStopsWithTheKeptMaxima) {
  ed->SetLines({QStringLiteral("1\t2\t3")});
  w->SetTabStops(3, 10);
  const int ppi = TZVRichEdit::ScreenPixelsPerInch();
  // Recomputed from the current character width on each call, so one formula checks the stops
  // under each font: the indent plus one to three steps of 10 characters.
  auto expected = [&] {
    const int cw = TTxtProbe::CharWidth(*w);
    const int indent = cw * 72 / ppi, step = 10 * cw * 72 / ppi;
    return QList<int>{indent + step, indent + 2 * step, indent + 3 * step};
  };
  const int oldWidth = TTxtProbe::CharWidth(*w);

  QFont big(QStringLiteral("Liberation Mono"));
  big.setPointSize(20);
  // The font dialog returns this font and colour as its final answer.
  Ui().QueueFont(big, clRed);
  w->Font1Click(w->Font1);
  EXPECT_EQ(ed->font().pointSize(), 20);
  EXPECT_EQ(ed->FontColor(), clRed);
  EXPECT_EQ(TTxtProbe::CharWidth(*w), QFontMetrics(big).horizontalAdvance(QStringLiteral("0123456789")) / 10);
  // The bigger font has a wider character, so the stops move right.
  EXPECT_GT(TTxtProbe::CharWidth(*w), oldWidth);
  EXPECT_EQ(ed->ParagraphTabs(0), expected());

  // Apply takes effect at once and stays when the dialog is then cancelled.
  QFont small(QStringLiteral("Liberation Sans"));
  small.setPointSize(7);
  // The first answer presses Apply with the small blue font; the second, with flag 0, closes the
  // dialog without its big red font being applied.
  Ui().QueueFont(small, clBlue, TScriptedUiServices::FontApply);
  Ui().QueueFont(big, clRed, 0);
  w->Font1Click(w->Font1);
  EXPECT_EQ(ed->font().pointSize(), 7);
  EXPECT_EQ(ed->FontColor(), clBlue);
  EXPECT_EQ(ed->ParagraphTabs(0), expected());
  // The last request made was the font dialog; no message followed it.
  EXPECT_EQ(Ui().Last()->kind, TUiRequest::Font);
}

TEST_F(TextPad, ReadOnlyColourAndCommandStates) {
  ed->SetLines({QStringLiteral("abc")});
  w->resize(400, 300);
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  // Text on the clipboard enables Paste while the pad is writable.
  QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
  w->UpdateMenus();
  w->UpdateToolbar();
  EXPECT_TRUE(w->New1->isEnabled());
  EXPECT_TRUE(w->Paste1->isEnabled());
  EXPECT_TRUE(w->TxEButtonPaste->isEnabled());

  w->ReadOnly1Click(w->ReadOnly1);
  EXPECT_TRUE(ed->ReadOnly());
  const QColor readOnlyColour(252, 249, 227);  // $E3F9FC
  EXPECT_EQ(ed->palette().color(QPalette::Base), readOnlyColour);
  const QImage shot = ed->viewport()->grab().toImage();
  // A pixel near the bottom-right corner of the painted viewport, clear of the text, shows that
  // the colour is drawn and not only set in the palette.
  EXPECT_EQ(shot.pixelColor(shot.width() - 3, shot.height() - 3), readOnlyColour);

  ed->selectAll();
  w->UpdateMenus();
  w->UpdateToolbar();
  // The popup handler sets the state of the popup items PCut, PPaste, PDelete and PCopy.
  w->TxtPopupMenu1Popup(w->TxtPopupMenu1);
  // While the pad is read-only, every command here that changes or replaces the text is off, even
  // with a selection; Copy and Save stay on.
  for (QAction* a : {w->New1, w->Open1, w->Cut1, w->Paste1, w->Delete1, w->Undo1, w->PCut, w->PPaste, w->PDelete})
    EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
  for (QToolButton* b : {w->TxEButtonNew, w->TxEButtonOpen, w->TxEButtonCut, w->TxEButtonPaste})
    EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
  EXPECT_TRUE(w->Copy1->isEnabled());
  EXPECT_TRUE(w->PCopy->isEnabled());
  EXPECT_TRUE(w->Save1->isEnabled());
  EXPECT_TRUE(w->ReadOnly1->isChecked());

  // The writers and another window's New still work while read-only.
  ed->AddLine(QStringLiteral("report"));
  EXPECT_EQ(ed->Lines().last(), QStringLiteral("report"));
  // AddLine left the text modified, so New asks first, and No drops the text.
  Ui().Queue(mrNo);
  w->New1Click(nullptr);
  EXPECT_TRUE(ed->Lines().isEmpty());

  w->ReadOnly1Click(w->ReadOnly1);
  EXPECT_FALSE(ed->ReadOnly());
  // Leaving read-only restores the normal window background.
  EXPECT_EQ(ed->palette().color(QPalette::Base), ToQColor(clWindow));
  w->UpdateMenus();
  EXPECT_TRUE(w->New1->isEnabled());
  EXPECT_FALSE(w->ReadOnly1->isChecked());
}

TEST_F(TextPad, CommandStatesFollowTextSelectionUndoAndClipboard) {
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  w->UpdateMenus();
  w->UpdateToolbar();
  // An empty, unmodified pad offers none of these commands.
  for (QAction* a : {w->Save1, w->SaveAs1, w->Print1, w->SelectAll1, w->Undo1, w->Copy1, w->Cut1, w->Delete1})
    EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
  EXPECT_FALSE(w->TxEButtonSave->isEnabled());
  EXPECT_FALSE(w->TxEButtonPrint->isEnabled());

  ed->setFocus();
  // Typed keys create an undo step and modify the text, which enables Save and Undo; Copy still
  // needs a selection.
  QTest::keyClicks(ed, QStringLiteral("typed"));
  w->UpdateMenus();
  w->UpdateToolbar();
  for (QAction* a : {w->Save1, w->SaveAs1, w->Print1, w->SelectAll1, w->Undo1})
    EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
  EXPECT_TRUE(w->TxEButtonSave->isEnabled());
  EXPECT_TRUE(w->TxEButtonUndo->isEnabled());
  EXPECT_FALSE(w->Copy1->isEnabled());
  // Selects "typ" of "typed", so Delete leaves "ed".
  Select(0, 3);
  w->UpdateMenus();
  EXPECT_TRUE(w->Copy1->isEnabled());
  EXPECT_TRUE(w->Cut1->isEnabled());
  EXPECT_TRUE(w->Delete1->isEnabled());
  w->Delete1Click(w->Delete1);
  EXPECT_EQ(ed->Text(), QStringLiteral("ed"));

  // A picture on the clipboard: only the tool button takes it.
  QImage picture(4, 4, QImage::Format_RGB32);
  picture.fill(Qt::red);
  QGuiApplication::clipboard()->setImage(picture);
  w->UpdateMenus();
  w->UpdateToolbar();
  // Menu and popup Paste need text; the tool button is enabled for the image as well.
  w->TxtPopupMenu1Popup(w->TxtPopupMenu1);
  EXPECT_FALSE(w->Paste1->isEnabled());
  EXPECT_FALSE(w->PPaste->isEnabled());
  EXPECT_TRUE(w->TxEButtonPaste->isEnabled());

  // A shortcut does nothing while its command is disabled.
  w->ReadOnly1Click(w->ReadOnly1);
  // Ctrl+Z would undo the delete, but with the pad read-only Undo is disabled and the shortcut
  // does nothing.
  QTest::keyClick(ed, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(ed->Text(), QStringLiteral("ed"));

  // The hide item is checked while the toolbar is hidden.
  w->HideToolbar1Click(w->HideToolbar1);
  w->UpdateMenus();
  EXPECT_TRUE(w->TXTToolBarStandard->isHidden());
  EXPECT_TRUE(w->HideToolbar1->isChecked());
  w->WordWrap1Click(w->WordWrap1);
  w->UpdateMenus();
  EXPECT_TRUE(w->WordWrap1->isChecked());
  EXPECT_NE(ed->lineWrapMode(), QTextEdit::NoWrap);

  w->Close1Click(w->Close1);  // hides; the document stays
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(ed->Text(), QStringLiteral("ed"));
}

TEST_F(TextPad, PlainTextFilesKeepTheirBytes) {
  // Backups are off, so the save leaves only the file itself in the folder.
  w->Links.BackupFiles = [] { return false; };
  QByteArray all;
  // Every byte from 0x20 to 0xFF; none of them is a line end, so they form a single line.
  for (int b = 0x20; b <= 0xFF; ++b) all += static_cast<char>(b);
  // The lines are a tabbed header, all those bytes, an empty line, a line with spaces at both
  // ends, 0xBB followed by "tagged", and a last line ending in CR LF.
  const QByteArray bytes = "Name\tValue\r\n" + all + "\r\n\r\n  leading and trailing  \r\n\xBB" + "tagged\r\nlast\r\n";
  EXPECT_TRUE(WriteBytes(Path(QStringLiteral("data.txt")), bytes));
  Ui().QueueText(Path(QStringLiteral("data.txt")));
  w->Open1Click(w->Open1);
  // The request just made is the Open dialog, with its title and filter.
  const TUiRequest* open = Ui().Last();
  ASSERT_EQ(open->kind, TUiRequest::OpenFile);
  EXPECT_EQ(open->file.Title, QStringLiteral("Open"));
  EXPECT_EQ(open->file.Filter,
            QStringLiteral("All known types (*.txt, *.rtf, *.vxp, *.tsv, *.csv)|*.txt;*.rtf;*.vxp;*.tsv;*.csv|"
                           "Text, unformatted  (*.txt, *.vxp, *.tsv, *.csv)|*.txt;*.vxp;*.tsv;*.csv|"
                           "Rich text format (*.rtf)|*.rtf|All files (*.*)|*.*"));
  EXPECT_EQ(w->FFileName, Path(QStringLiteral("data.txt")));
  EXPECT_EQ(w->windowTitle(), QStringLiteral("data.txt - Dezavu TextPad"));
  EXPECT_FALSE(ed->Modified());
  // The fifth text line starts with byte 0xBB, read back as U+00BB.
  EXPECT_EQ(ed->Lines().at(4), QStringLiteral("\u00BBtagged"));

  // Saving the unchanged text writes back the same bytes, including the spaces, the tab and the
  // empty line.
  ASSERT_TRUE(w->Save1Click(w->Save1));
  EXPECT_EQ(ReadBytes(Path(QStringLiteral("data.txt"))), bytes);

  // Any line end is read; CR LF is written.
  EXPECT_TRUE(WriteBytes(Path(QStringLiteral("mixed.txt")), "a\nb\rc"));
  Ui().QueueText(Path(QStringLiteral("mixed.txt")));
  w->Open1Click(w->Open1);
  ASSERT_TRUE(w->Save1Click(w->Save1));
  EXPECT_EQ(ReadBytes(Path(QStringLiteral("mixed.txt"))), QByteArray("a\r\nb\r\nc\r\n"));
  // None of these reads or writes raised an error message.
  EXPECT_EQ(Asked(mtError), 0);
}

TEST_F(TextPad, RichTextKeepsTextAndTabStops) {
  w->Links.BackupFiles = [] { return false; };
  ed->SetLines({QStringLiteral("Col\tA\tB"), QStringLiteral("1.5\t2\t3 \u20AC\u03A9\u00BB"), QString(),
                QStringLiteral("{x}\\  ")});
  w->SetTabStops(3, 12);
  const QString text = ed->Text();
  // The .rtf name makes Save As write rich text.
  ASSERT_TRUE(SaveAs(QStringLiteral("report.rtf")));
  const TUiRequest* save = Ui().Last();
  EXPECT_EQ(save->file.Title, QStringLiteral("Save As"));
  EXPECT_EQ(save->file.FileName, QStringLiteral("Untitled"));
  EXPECT_EQ(save->file.DefaultExt, QStringLiteral("txt"));
  EXPECT_EQ(save->file.Filter, QStringLiteral("Text, unformatted (*.txt)|*.txt|Rich text format (*.rtf)|*.rtf"));
  EXPECT_TRUE(IsRtfFile(QStringLiteral("report.rtf")));
  EXPECT_EQ(w->windowTitle(), QStringLiteral("report.rtf - Dezavu TextPad"));

  QList<QList<int>> tabs;
  QList<int> indents;
  // Each paragraph's stops and first indent are kept for comparison after reopening.
  for (int b = 0; b < ed->document()->blockCount(); ++b) {
    tabs.append(ed->ParagraphTabs(b));
    indents.append(ed->ParagraphFirstIndent(b));
  }
  ASSERT_EQ(tabs.first().size(), 3);
  // New empties the pad, so only the Open below can fill it again.
  w->New1Click(w->New1);
  ASSERT_TRUE(ed->Text().isEmpty());
  Ui().QueueText(Path(QStringLiteral("report.rtf")));
  w->Open1Click(w->Open1);
  // The file's RTF content switches the editor out of plain text mode.
  EXPECT_FALSE(ed->PlainText());
  EXPECT_EQ(ed->Text(), text);
  ASSERT_EQ(ed->document()->blockCount(), tabs.size());
  // Every paragraph gets back the same stops and the same first indent.
  for (int b = 0; b < tabs.size(); ++b) {
    EXPECT_EQ(ed->ParagraphTabs(b), tabs[b]) << b;
    EXPECT_EQ(ed->ParagraphFirstIndent(b), indents[b]) << b;
  }
}

TEST_F(TextPad, OnlyTheRtfExtensionSavesRichText) {
  w->Links.BackupFiles = [] { return false; };
  struct Case {
    const char* typed;
    const char* saved;
    bool rich;
  };
  // The extension is matched without regard to case and only as the whole last suffix; a name with
  // no suffix gets the default txt.
  const Case cases[] = {{"a.rtf", "a.rtf", true},   {"B.RTF", "B.RTF", true},  {"c.rtf.txt", "c.rtf.txt", false},
                        {"d.txt", "d.txt", false},  {"e.xrtf", "e.xrtf", false}, {"f", "f.txt", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ed->SetLines({QStringLiteral("text")});
    ASSERT_TRUE(SaveAs(QString::fromLatin1(c.typed)));
    EXPECT_EQ(w->FFileName, Path(QString::fromLatin1(c.saved)));
    EXPECT_EQ(IsRtfFile(QString::fromLatin1(c.saved)), c.rich);
    // The editor's mode follows the format just saved.
    EXPECT_EQ(ed->PlainText(), !c.rich);
  }
  // A file named .rtf that holds no RTF opens as plain text.
  EXPECT_TRUE(WriteBytes(Path(QStringLiteral("fake.rtf")), "just text\r\n"));
  Ui().QueueText(Path(QStringLiteral("fake.rtf")));
  w->Open1Click(w->Open1);
  EXPECT_EQ(ed->Lines(), QStringList{QStringLiteral("just text")});
}

// An unformatted file keeps Windows-1252 only; the TextPad asks before it writes "?" for the rest.
TEST_F(TextPad, PlainSaveThatWouldLoseCharactersAsksFirst) {
  w->Links.BackupFiles = [] { return false; };
  const QString file = Path(QStringLiteral("greek.txt"));
  ed->SetLines({QStringLiteral("\u03B1-quartz \u20AC5")});
  Ui().QueueText(file);
  // No to the warning: nothing is written and the text stays modified.
  Ui().Queue(mrNo);
  EXPECT_FALSE(w->SaveAs1Click(w->SaveAs1));
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_TRUE(ed->Modified());
  ASSERT_EQ(Asked(mtWarning), 1);
  EXPECT_EQ(Ui().Last()->text,
            QStringLiteral("TextPad file \"%1\" holds characters that an unformatted text file cannot store; they "
                           "would be saved as \"?\".\r\n\r\nSave anyway? (Rich text format keeps them.)")
                .arg(file));
  EXPECT_EQ(Ui().Last()->buttons, mbYesNo);
  // Yes this time; Save1Click writes to the name chosen in the declined Save As, and no file name
  // was queued for it.
  Ui().Queue(mrYes);
  EXPECT_TRUE(w->Save1Click(w->Save1));
  // The alpha becomes "?" and the euro sign becomes its Windows-1252 byte 0x80.
  EXPECT_EQ(ReadBytes(file), QByteArray("?-quartz \x80" "5\r\n"));
  EXPECT_FALSE(ed->Modified());
  // Windows-1252 text and rich text are saved without the question
  ed->SetLines({QStringLiteral("quartz \u20AC5 \u00BB")});
  EXPECT_TRUE(w->Save1Click(w->Save1));
  ed->SetLines({QStringLiteral("\u03B1-quartz")});
  EXPECT_TRUE(SaveAs(QStringLiteral("greek.rtf")));
  // Only the two warnings answered above were raised; the last two saves asked nothing.
  EXPECT_EQ(Asked(mtWarning), 2);
}

TEST_F(TextPad, BackupsBeforeSaving) {
  bool backups = true;
  w->Links.BackupFiles = [&] { return backups; };
  ed->SetLines({QStringLiteral("one")});
  ASSERT_TRUE(SaveAs(QStringLiteral("Report.RTF")));  // nothing to back up yet: ignored
  EXPECT_FALSE(QFile::exists(Path(QStringLiteral("Report~.rtf"))));
  ed->SetLines({QStringLiteral("two")});
  // The backup takes the name with ~ before the extension, which is lower-cased: Report.RTF gives
  // Report~.rtf, holding the previous file's bytes.
  ASSERT_TRUE(w->Save1Click(w->Save1));
  EXPECT_TRUE(ReadBytes(Path(QStringLiteral("Report~.rtf"))).contains("one"));
  EXPECT_TRUE(IsRtfFile(QStringLiteral("Report~.rtf")));
  ed->SetLines({QStringLiteral("three")});
  ASSERT_TRUE(w->Save1Click(w->Save1));  // the older backup goes
  EXPECT_TRUE(ReadBytes(Path(QStringLiteral("Report~.rtf"))).contains("two"));
  EXPECT_TRUE(ReadBytes(Path(QStringLiteral("Report.RTF"))).contains("three"));
  // With backups off, the old backup is left as it is.
  backups = false;
  ed->SetLines({QStringLiteral("four")});
  ASSERT_TRUE(w->Save1Click(w->Save1));
  EXPECT_TRUE(ReadBytes(Path(QStringLiteral("Report~.rtf"))).contains("two"));

  backups = true;
  ed->SetLines({QStringLiteral("plain")});
  ASSERT_TRUE(SaveAs(QStringLiteral("Notes.TXT")));
  ASSERT_TRUE(w->Save1Click(w->Save1));
  // The backup holds the previous plain file byte for byte.
  EXPECT_EQ(ReadBytes(Path(QStringLiteral("Notes~.txt"))), QByteArray("plain\r\n"));
  // A backup that cannot be made does not stop the save.
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Notes~.txt.d/x")));
  QFile::remove(Path(QStringLiteral("Notes~.txt")));
  ASSERT_TRUE(QDir(dir.path()).rename(QStringLiteral("Notes~.txt.d"), QStringLiteral("Notes~.txt")));
  ed->SetLines({QStringLiteral("again")});
  ASSERT_TRUE(w->Save1Click(w->Save1));
  EXPECT_EQ(ReadBytes(Path(QStringLiteral("Notes.TXT"))), QByteArray("again\r\n"));
  // The failed backup raised no error message either.
  EXPECT_EQ(Asked(mtError), 0);
}

// A failed Open used to leave the window on the new name with the old text, so that Save wrote the
// old text over the file that failed to open.
TEST_F(TextPad, FailedOpenKeepsNameModeAndText) {
  w->Links.BackupFiles = [] { return false; };
  ed->SetLines({QStringLiteral("old")});
  ASSERT_TRUE(SaveAs(QStringLiteral("a.txt")));
  ed->AddLine(QStringLiteral("more"));
  const QString bad = Path(QStringLiteral("unreadable.rtf"));
  EXPECT_TRUE(WriteBytes(bad, "{\\rtf1 secret}"));
  // With no permissions the file cannot be opened, except by a user who is not bound by them.
  QFile::setPermissions(bad, QFileDevice::Permissions());
  const bool canStillRead = QFile(bad).open(QIODevice::ReadOnly);  // running as root
  // Each target fails to open: a missing file, and either the unreadable file or, where it can
  // still be read, the folder itself.
  for (const QString& target : {Path(QStringLiteral("missing.rtf")), canStillRead ? dir.path() : bad}) {
    SCOPED_TRACE(target.toStdString());
    // The text is modified, so Open asks first; No lets it go on to the file dialog.
    Ui().Queue(mrNo);
    Ui().QueueText(target);
    w->Open1Click(w->Open1);
    // Exactly one error per attempt, counted since the Clear that ends the previous attempt.
    ASSERT_EQ(Asked(mtError), 1);
    Ui().Clear();
    EXPECT_EQ(w->FFileName, Path(QStringLiteral("a.txt")));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("a.txt - Dezavu TextPad"));
    EXPECT_EQ(ed->Lines(), (QStringList{QStringLiteral("old"), QStringLiteral("more")}));
    EXPECT_TRUE(ed->Modified());
    EXPECT_TRUE(ed->PlainText());
  }
  // Save still goes to a.txt with the kept text, and neither failed target is written.
  ASSERT_TRUE(w->Save1Click(w->Save1));
  EXPECT_EQ(ReadBytes(Path(QStringLiteral("a.txt"))), QByteArray("old\r\nmore\r\n"));
  EXPECT_FALSE(QFile::exists(Path(QStringLiteral("missing.rtf"))));
  // Read access is given back so the unchanged content can be checked.
  QFile::setPermissions(bad, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  EXPECT_EQ(ReadBytes(bad), QByteArray("{\\rtf1 secret}"));
}

// Yes to the save question used to discard the text when the Save As was cancelled or failed.
TEST_F(TextPad, UnsavedYesKeepsTheText) {
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  const QStringList report{QStringLiteral("report")};
  struct Case {
    const char* name;
    std::function<void()> act;
  };
  // The pad's own New, through both menu and button, and Open all offer Cancel.
  const Case own[] = {
      {"New menu item", [&] { w->New1Click(w->New1); }},
      {"New button", [&] { QTest::mouseClick(w->TxEButtonNew, Qt::LeftButton); }},
      {"Open", [&] { w->Open1Click(w->Open1); }},
  };
  for (const Case& c : own) {
    SCOPED_TRACE(c.name);
    ed->SetLines(report);
    Ui().Clear();
    // Yes to the question, then 0 as the Save As dialog's answer.
    Ui().Queue(mrYes);
    Ui().Queue(0);  // Save As cancelled
    c.act();
    EXPECT_EQ(ed->Lines(), report);
    EXPECT_TRUE(ed->Modified());
    EXPECT_EQ(Asked(mtConfirmation), 1);
    EXPECT_EQ(Ui().requests.front().buttons, mbYesNoCancel);
    // The Open dialog is never reached when the save was not made.
    EXPECT_EQ(Ui().Count(TUiRequest::OpenFile), 0);
  }
  // Another window's New has no Cancel: the question comes again until the text is saved or
  // dropped on purpose.
  Ui().Clear();
  Ui().Queue(mrYes);
  Ui().Queue(0);
  // Yes followed by a cancelled Save As brings the question back, and No then drops the text.
  Ui().Queue(mrNo);
  w->New1Click(nullptr);
  EXPECT_EQ(Asked(mtConfirmation), 2);
  for (const auto& r : Ui().requests)
    if (r.kind == TUiRequest::Message) {
      EXPECT_EQ(r.buttons, mbYesNo);
    }
  EXPECT_TRUE(ed->Lines().isEmpty());
  EXPECT_EQ(w->FFileName, QStringLiteral("Untitled"));

  ed->SetLines(report);
  Ui().Clear();
  Ui().Queue(mrYes);
  Ui().QueueText(Path(QStringLiteral("kept.txt")));
  // Yes with a file name saves the report, and New then clears the pad.
  w->New1Click(nullptr);
  EXPECT_EQ(ReadBytes(Path(QStringLiteral("kept.txt"))), QByteArray("report\r\n"));
  EXPECT_TRUE(ed->Lines().isEmpty());

  // A save that fails counts like a cancelled one.
  ed->SetLines(report);
  Ui().Clear();
  Ui().Queue(mrYes);
  // A path whose folder does not exist makes the save fail with one error.
  Ui().QueueText(Path(QStringLiteral("no/such/folder/x.txt")));
  w->New1Click(w->New1);
  EXPECT_EQ(Asked(mtError), 1);
  EXPECT_EQ(ed->Lines(), report);
  EXPECT_TRUE(ed->Modified());
}

// What other windows write counts as a modification, so that a report is offered for saving.
TEST_F(TextPad, WrittenReportsAreOfferedForSaving) {
  ed->SetLines({QStringLiteral("SVD report")});
  // AddLine marks the text modified, as a typed change would.
  ed->AddLine(QStringLiteral("more"));
  EXPECT_TRUE(ed->Modified());
  Ui().Queue(mrNo);
  w->New1Click(nullptr);
  ASSERT_EQ(Asked(mtConfirmation), 1);
  EXPECT_EQ(Ui().requests[0].text, kQuestion.arg(QStringLiteral("Untitled")));
  // A call without a sender offers only Yes and No.
  EXPECT_EQ(Ui().requests[0].buttons, mbYesNo);
  EXPECT_TRUE(ed->Lines().isEmpty());
  EXPECT_FALSE(ed->Modified());
  // An unmodified text is replaced without a question.
  Ui().Clear();
  w->New1Click(nullptr);
  EXPECT_TRUE(Ui().requests.empty());
}

TEST_F(TextPad, PrintWholeTextOrSelection) {
  const QString pdf = Path(QStringLiteral("out.pdf"));
  // Printing goes to a PDF file in the test folder.
  TPrinter::Instance().SetPdfOutput(pdf);
  int layouts = 0;
  QStringList printed;
  QFont printedFont;
  bool printerOk = true;
  // The links count page layouts, decide whether the printer is usable, and record what the
  // selection path prints.
  w->Links.LayoutPage = [&] { ++layouts; };
  w->Links.CheckPrinter = [&] { return printerOk; };
  w->Links.PrintLines = [&](const QStringList& lines, const QFont& font, TColor) {
    printed = lines;
    printedFont = font;
  };
  ed->SetLines({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});

  // 1 answers the print dialog for the whole text, which goes to the PDF and not through
  // PrintLines.
  Ui().Queue(1);
  w->Print1Click(w->Print1);
  EXPECT_GT(QFileInfo(pdf).size(), 0);
  EXPECT_EQ(TPrinter::Instance().QtPrinter()->docName(), QStringLiteral("Dezavu TextPad document"));
  EXPECT_TRUE(printed.isEmpty());
  EXPECT_EQ(layouts, 1);

  Select(2, 5);  // "b" and "c"
  // The selection goes through PrintLines, with the editor's font.
  QueueSelectionPrint();
  w->Print1Click(w->Print1);
  EXPECT_EQ(printed, (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
  EXPECT_EQ(printedFont, ed->font());
  EXPECT_EQ(layouts, 2);

  printed.clear();
  // With the printer reported unusable, neither the selection print nor the cancelled dialog
  // prints anything or lays out a page.
  printerOk = false;
  QueueSelectionPrint();
  w->Print1Click(w->Print1);
  Ui().Queue(0);  // dialog cancelled
  w->Print1Click(w->Print1);
  EXPECT_TRUE(printed.isEmpty());
  EXPECT_EQ(layouts, 2);
}

TEST_F(TextPad, FontSettingsReadAtCreationWrittenAtDestruction) {
  struct Case {
    const char* name;
    const char* size;
    const char* color;
    bool valid;
  };
  // One valid case, one with an unreadable size and colour, and one with size 0 and a $ number for
  // the colour.
  const Case cases[] = {{"Liberation Serif", "14", "clRed", true}, {"Liberation Mono", "abc", "nonsense", false},
                        {"Liberation Mono", "0", "$00FF00FF", false}};
  const QString ini = Path(QStringLiteral("dezavu.ini"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    // The previous window writes its settings when destroyed; removing the file afterwards leaves
    // only the three keys written next.
    w.reset();
    QFile::remove(ini);
    {
      TIniFile f(ini);
      f.WriteString(QStringLiteral("VX_Txt"), QStringLiteral("TextPadFontName"), QString::fromLatin1(c.name));
      f.WriteString(QStringLiteral("VX_Txt"), QStringLiteral("TextPadFontSize"), QString::fromLatin1(c.size));
      f.WriteString(QStringLiteral("VX_Txt"), QStringLiteral("TextPadFontColor"), QString::fromLatin1(c.color));
    }
    w = std::make_unique<TVX_Txt>();
    ed = w->TxtRichEdit;
    EXPECT_EQ(ed->font().family(), QString::fromLatin1(c.name));
    // Invalid values give the window font's: 10 pixels, 8 points at 96 pixels per inch.
    const int defaultSize = qRound(10 * 72.0 / TZVRichEdit::ScreenPixelsPerInch());
    EXPECT_EQ(ed->font().pointSize(), c.valid ? 14 : defaultSize);
    // A colour starting with $ is read as a number, here giving clFuchsia; unreadable text gives
    // clWindowText.
    const TColor colour = c.valid ? clRed : c.color[0] == '$' ? clFuchsia : clWindowText;
    EXPECT_EQ(ed->FontColor(), colour);
    EXPECT_EQ(TTxtProbe::CharWidth(*w), QFontMetrics(ed->font()).horizontalAdvance(QStringLiteral("0123456789")) / 10);
  }
  // The last window wrote its family, the default size it fell back to, and clFuchsia by name.
  w.reset();
  const TIniFile f(ini);
  EXPECT_EQ(f.ReadString(QStringLiteral("VX_Txt"), QStringLiteral("TextPadFontName"), QString()),
            QStringLiteral("Liberation Mono"));
  EXPECT_EQ(f.ReadString(QStringLiteral("VX_Txt"), QStringLiteral("TextPadFontSize"), QString()),
            QString::number(qRound(10 * 72.0 / TZVRichEdit::ScreenPixelsPerInch())));
  EXPECT_EQ(f.ReadString(QStringLiteral("VX_Txt"), QStringLiteral("TextPadFontColor"), QString()),
            QStringLiteral("clFuchsia"));
}
