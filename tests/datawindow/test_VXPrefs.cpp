// The data window's preferences: the settings file read before the first New and written at the
// end, and the Preferences dialog driven as the user does it.
#include <gtest/gtest.h>

#include "common/TestEnv.h"

#include <QCheckBox>
#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTimer>
#include <functional>
#include <memory>

#include "components/ZVGLPaintBox.h"
#include "datawindow/VXMain.h"
#include "datawindow/VXPrefs.h"
#include "graphs/VXGraphs.h"
#include "platform/AppPaths.h"
#include "platform/ColorPickerButton.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "common/MainProbe.h"

namespace {

// The lines of one section of the settings file, in file order, without the placement keys.
QStringList SectionLines(const QString& Section) {
  // Reads the whole settings file on each call, so it sees what the last destroyed window wrote;
  // every line starting with '[' is taken as a section header.
  const QStringList lines = SplitLines(DecodeWin1252(testenv::ReadBytes(SettingsFileName())));
  // Window placement keys are dropped so the expected lists below need not hold the window's
  // position or size.
  static const QStringList placement = {"Left", "Top", "Right", "Bottom", "Maximized"};
  QStringList out;
  bool in = false;
  for (const QString& l : lines) {
    // in turns true only on an exact header match and false on any other header, so the lines of a
    // later section are not collected.
    if (l.startsWith('[')) {
      in = l == "[" + Section + "]";
      continue;
    }
    // Blank lines are skipped, and a line is matched on its key alone, the text before the first
    // '=': "MStandardLeft=11" has the key "MStandardLeft" and is kept, while "Left=120" is
    // dropped.
    if (in && !l.isEmpty() && !placement.contains(l.section('=', 0, 0))) out << l;
  }
  return out;
}

// ASSERT_TRUE here only returns from this helper, so a failed write is reported but the calling
// test goes on.
void WriteSettings(const QByteArray& Text) { ASSERT_TRUE(testenv::WriteBytes(SettingsFileName(), Text)); }

// Runs the Preferences dialog; Act works on it once it is up and closes it.
void RunPrefs(TVX_Main* w, const std::function<void(TVX_Prefs*)>& Act, bool FromMenu = false) {
  // ran is captured by reference together with Act; both stay valid because the queued step is
  // expected to run before RunPrefs returns, which the check after the call confirms.
  bool ran = false;
  // A zero-delay timer runs once an event loop takes over; the Preferences call below is expected
  // to run the dialog's own loop, so Act finds the dialog shown and ran is set before that call
  // returns.
  QTimer::singleShot(0, [&] {
    ran = true;
    // An ASSERT failure returns from this lambda only, and Act is then skipped.
    ASSERT_TRUE(VX_Prefs && VX_Prefs->isVisible());
    Act(VX_Prefs);
    // If Act left the dialog open, reject ends it so the call below returns instead of waiting for
    // input.
    if (VX_Prefs->isVisible()) VX_Prefs->reject();
  });
  // FromMenu goes through the menu action, which also exercises its connection; otherwise the
  // click handler is called directly with no sender.
  if (FromMenu)
    w->Preferences1->trigger();
  else
    w->Preferences1Click(nullptr);
  EXPECT_TRUE(ran);
  // VX_Prefs is expected to be cleared once the dialog has closed, whichever button closed it.
  EXPECT_EQ(VX_Prefs, nullptr);
}

class PrefsTest : public ::testing::Test {
 protected:
  // The window is destroyed first, which writes the settings file while the scripted UI services
  // are still installed.
  void TearDown() override {
    w.reset();
    // Tests point the global VX_Graphs at a graphs window they own; clearing it keeps the next
    // test from seeing a destroyed one.
    VX_Graphs = nullptr;
  }
  TZVDataSheet* g() const { return w->ZVDataSheet1; }
  // Queues a scripted answer carrying c, which the next colour dialog opened through the UI
  // services returns.
  void QueueColor(TColor c) { scoped.ui.answers.push_back({1, {}, c, {}, 1, false}); }

  // Its ui records every request and hands out the queued answers in order; it is declared before
  // w, so it is destroyed after the window.
  TScopedUiServices scoped;
  std::unique_ptr<TVX_Main> w;
};

// With no settings file, the first sheet has one column and one row more than the default counts,
// 20 and 30, that the dialog shows and the file stores.
TEST_F(PrefsTest, WithoutSettingsTheFirstSheetAndPreferencesAreTheDefaults) {
  w = std::make_unique<TVX_Main>();
  EXPECT_EQ(g()->ColCount(), 21);
  EXPECT_EQ(g()->RowCount(), 31);
  // Label and Size are set up only while SetupNewUtilVars is on, its default; the next test turns
  // it off and the names are gone.
  EXPECT_EQ(g()->GetColName(1), "Label");
  EXPECT_EQ(g()->GetColName(6), "Size");
  EXPECT_TRUE(w->BackupFiles());
  EXPECT_TRUE(w->ParseWarnings());
  EXPECT_FALSE(w->AutoConnect());
  EXPECT_FALSE(w->MWGDisconnect());
  EXPECT_TRUE(w->RowMarkers());
  EXPECT_TRUE(w->ColMarkers());
  EXPECT_EQ(TMainProbe::FScriptDir(*w), QCoreApplication::applicationDirPath() + "/SCRIPTS/");
  EXPECT_EQ(g()->TagBkgMode(), tbmTaggedCols);
  EXPECT_EQ(g()->TagBkgColor(), TColor(0xBAF0F8));
  // Of the two edit-option bits, only eoUntagHidden is set by default.
  EXPECT_EQ(g()->EditOptions() & (eoUntagHidden | eoCopyHidden), eoUntagHidden);
}

TEST_F(PrefsTest, PreferencesReadBeforeTheFirstNew) {
  // Only three keys are written; every other key is absent and keeps its default.
  WriteSettings("[Prefs]\r\nDefaultColCount=12\r\nDefaultRowCount=5\r\nSetupNewUtilVars=0\r\n");
  w = std::make_unique<TVX_Main>();
  // As with the defaults, one is added to each count: 12 gives 13 columns and 5 gives 6 rows.
  EXPECT_EQ(g()->ColCount(), 13);
  EXPECT_EQ(g()->RowCount(), 6);
  EXPECT_NE(g()->GetColName(1), "Label");
}

TEST_F(PrefsTest, EveryKeyWrittenUnderItsNameAndReadBack) {
  w = std::make_unique<TVX_Main>();
  // AutoConnect goes from off to on and ParseWarnings from on to off, and OK stores them along
  // with the column count 44.
  RunPrefs(w.get(), [](TVX_Prefs* d) {
    d->PChkBoxAutoConnect->click();
    d->PChkBoxParseWarnings->click();
    d->PSpinEditNumCols->setValue(44);
    d->ButtonOK->click();
  });
  w->SetColMarkers(false);
  // The folder prompt gets this path; it is stored with a trailing slash added.
  scoped.ui.QueueText("/data/scripts");
  w->CommandFolder1Click(w->CommandFolder1);
  g()->SetTagBkgColor(0x123456);
  g()->SetTagBkgMode(tbmBoth);
  g()->SetEditOptions(eoCopyHidden | eoCtlColRowDrag);  // untag lock off, copy hidden on
  g()->SetDefNumberFormat(ffGeneral);
  g()->SetDefNumberDigits(5);
  g()->SetDefNumberPrecision(9);
  g()->SetDefDateTimeFormat("dd/mm/yyyy");
  const QString family = g()->font().family();
  // Destroying the window writes the settings file that the checks below read.
  w.reset();

  // Keys come in this fixed order; 44 is written as it was entered, while the sheet itself had 45
  // columns.
  EXPECT_EQ(SectionLines("Prefs"), QStringList({"MWGDisconnect=0", "AutoConnect=1", "BackupFiles=1",
                                                 "ParseWarnings=0", "SetupNewUtilVars=1", "DefaultColCount=44",
                                                 "DefaultRowCount=30", "RowMarkers=1", "ColMarkers=0",
                                                 "ScriptDir=/data/scripts/"}));
  const QStringList main = SectionLines("VX_Main");
  // 22 lines once placement is removed: twelve sheet settings and ten toolbar offsets.
  ASSERT_EQ(main.size(), 22);
  // Colours are written as $ followed by eight hex digits, and tbmBoth as its number 3.
  EXPECT_EQ(main.mid(0, 3), QStringList({"TagBkgColor=$00123456", "TagBkgMode=3", "SheetFontName=" + family}));
  EXPECT_TRUE(main[3].startsWith("SheetFontSize="));
  // ffGeneral is written as 0, AutoUntag=0 and CopyHidden=1 mirror the edit options set above, and
  // the toolbar offsets are unchanged defaults, five Top/Left pairs in the order Standard,
  // Windows, VC, Format, Codes.
  EXPECT_EQ(main.mid(4), QStringList({"SheetFontColor=clBlack", "SheetDefNumFormat=0", "SheetDefNumDigits=5",
                                      "SheetDefNumPrecision=9", "SheetDefDateTimeFormat=dd/mm/yyyy",
                                      "SheetDefTimeFormat=tt", "AutoUntag=0", "CopyHidden=1", "MStandardTop=2",
                                      "MStandardLeft=11", "MWindowsTop=2", "MWindowsLeft=426", "MVCTop=28",
                                      "MVCLeft=388", "MFormatTop=28", "MFormatLeft=11", "MCodesTop=28",
                                      "MCodesLeft=293"}));

  // The next run starts from them.
  w = std::make_unique<TVX_Main>();
  EXPECT_TRUE(w->AutoConnect());
  EXPECT_FALSE(w->ParseWarnings());
  EXPECT_FALSE(w->ColMarkers());
  EXPECT_EQ(TMainProbe::FScriptDir(*w), "/data/scripts/");
  // DefaultColCount 44, read back, gives 45 sheet columns.
  EXPECT_EQ(g()->ColCount(), 45);
  EXPECT_EQ(g()->TagBkgColor(), TColor(0x123456));
  EXPECT_EQ(g()->TagBkgMode(), tbmBoth);
  EXPECT_EQ(g()->EditOptions() & (eoUntagHidden | eoCopyHidden), eoCopyHidden);
  EXPECT_EQ(g()->DefNumberFormat(), ffGeneral);
  EXPECT_EQ(g()->DefNumberDigits(), 5);
  EXPECT_EQ(g()->DefNumberPrecision(), 9);
  EXPECT_EQ(g()->DefDateTimeFormat(), "dd/mm/yyyy");
}

TEST_F(PrefsTest, HandEditedValuesAreClampedOrDefaulted) {
  struct C {
    const char* section;
    const char* line;
    std::function<int(TVX_Main*)> get;
    int expected;
  };
  auto sheet = [](TVX_Main* m) { return m->ZVDataSheet1; };
  // Column counts above 9999 give 9999 and those below 3 give 3, while text that is not an
  // in-range integer (a 14-digit number, nan, 1e308) gives the default 20 or 30.
  const C cases[] = {
      {"Prefs", "DefaultColCount=100000", [](TVX_Main* m) { return m->DefaultColCount(); }, 9999},
      {"Prefs", "DefaultColCount=99999999999999", [](TVX_Main* m) { return m->DefaultColCount(); }, 20},
      {"Prefs", "DefaultColCount=0", [](TVX_Main* m) { return m->DefaultColCount(); }, 3},
      {"Prefs", "DefaultRowCount=-40", [](TVX_Main* m) { return m->DefaultRowCount(); }, 3},
      {"Prefs", "DefaultRowCount=nan", [](TVX_Main* m) { return m->DefaultRowCount(); }, 30},
      {"Prefs", "DefaultRowCount=1e308", [](TVX_Main* m) { return m->DefaultRowCount(); }, 30},
      {"Prefs", "BackupFiles=yes", [](TVX_Main* m) { return int(m->BackupFiles()); }, 1},
      {"Prefs", "BackupFiles=0", [](TVX_Main* m) { return int(m->BackupFiles()); }, 0},
      {"Prefs", "RowMarkers=-7", [](TVX_Main* m) { return int(m->RowMarkers()); }, 1},
      {"VX_Main", "TagBkgMode=7", [=](TVX_Main* m) { return int(sheet(m)->TagBkgMode()); }, tbmBoth},
      {"VX_Main", "TagBkgMode=-1", [=](TVX_Main* m) { return int(sheet(m)->TagBkgMode()); }, tbmNone},
      {"VX_Main", "TagBkgColor=pink", [=](TVX_Main* m) { return int(sheet(m)->TagBkgColor()); }, 0xBAF0F8},
      {"VX_Main", "SheetDefNumPrecision=40", [=](TVX_Main* m) { return int(sheet(m)->DefNumberPrecision()); }, 15},
      {"VX_Main", "SheetDefNumDigits=-3", [=](TVX_Main* m) { return int(sheet(m)->DefNumberDigits()); }, 0},
      {"VX_Main", "SheetDefNumFormat=9", [=](TVX_Main* m) { return int(sheet(m)->DefNumberFormat()); }, ffNumber},
      {"VX_Main", "SheetFontSize=200", [=](TVX_Main* m) { return sheet(m)->font().pointSize(); }, 200},
      {"VX_Main", "SheetFontSize=1", [=](TVX_Main* m) { return sheet(m)->font().pointSize(); }, 1},
      {"VX_Main", "MFormatTop=-50", [](TVX_Main* m) { return TMainProbe::FToolBarTop(*m)[3]; }, 0},
      {"VX_Main", "MCodesLeft=2147483647", [](TVX_Main* m) { return TMainProbe::FToolBarLeft(*m)[4]; }, 10000},
      {"VX_Main", "MCodesLeft=abc", [](TVX_Main* m) { return TMainProbe::FToolBarLeft(*m)[4]; }, 293},
  };
  // Unreadable text falls back to the default (yes, pink, abc), while out-of-range numbers are
  // pulled to the nearest limit: TagBkgMode 7 gives tbmBoth and -1 gives tbmNone, precision 40
  // gives 15, digits -3 give 0, a toolbar top of -50 gives 0 and a left of 2147483647 gives 10000.
  // Indexes 3 and 4 are the Format and Codes toolbars, in the order their keys are written.
  for (const C& c : cases) {
    SCOPED_TRACE(c.line);
    // Each case writes a file holding only its one line, so every other key is absent and takes
    // its default.
    WriteSettings(QByteArray("[") + c.section + "]\r\n" + c.line + "\r\n");
    w = std::make_unique<TVX_Main>();
    EXPECT_EQ(c.get(w.get()), c.expected);
    // Destroying the window writes the settings back, but the next case overwrites the file first.
    w.reset();
  }
  // An absurd font size leaves the sheet's font as it is, as the TextPad does with its own.
  QFile::remove(SettingsFileName());
  w = std::make_unique<TVX_Main>();
  const QFont designed = g()->font();
  w.reset();
  // Sizes 1 and 200 are accepted above; these lie outside that range, so no size is applied.
  for (const char* size : {"-3", "0", "201", "100000"}) {
    WriteSettings(QByteArray("[VX_Main]\r\nSheetFontSize=") + size + "\r\n");
    w = std::make_unique<TVX_Main>();
    EXPECT_EQ(g()->font(), designed) << size;
    w.reset();
  }
  // A sheet size that was clamped still makes a usable first sheet.
  WriteSettings("[Prefs]\r\nDefaultColCount=-1\r\nDefaultRowCount=0\r\n");
  // -1 and 0 are both clamped to 3, and the sheet adds one: 4 columns and 4 rows.
  w = std::make_unique<TVX_Main>();
  EXPECT_EQ(g()->ColCount(), 4);
  EXPECT_EQ(g()->RowCount(), 4);
}

TEST_F(PrefsTest, DialogShowsChangesAtOnceAndCancelRestoresThem) {
  w = std::make_unique<TVX_Main>();
  // A live graphs window lets the dialog show and change the page background colour.
  auto graphs = std::make_unique<TVX_Graphs>();
  VX_Graphs = graphs.get();
  // White differs from the clWindow that the default item gives, so both the change and its
  // undoing can be seen.
  graphs->GPaintBox->SetColor(clWhite);
  // With the graphs linked, the row header offset is 9 while the markers are on and 2 once both
  // are off.
  TMainProbe::FGraphsLinked(*w) = true;
  w->UpdateRowHeaderOffset();
  ASSERT_EQ(g()->RowHeaderXOffset(), 9);
  std::vector<TColor> panels;
  // Records each colour pushed to the settings page, so the check after Cancel sees both the
  // change and its restoration.
  w->PrefsLinks.SettingsPageColor = [&](TColor c) { panels.push_back(c); };

  RunPrefs(w.get(), [&](TVX_Prefs* d) {
    EXPECT_EQ(d->windowTitle(), "Dezavu Preferences");
    // Filled from the current values.
    EXPECT_TRUE(d->PrefRBTaggedCols->isChecked());
    EXPECT_TRUE(d->CheckBoxAutoUntag->isChecked());
    EXPECT_TRUE(d->CheckBoxNoCopyHidden->isChecked());
    EXPECT_EQ(d->PSpinEditNumCols->value(), 20);
    EXPECT_EQ(d->PrefsClrPckBTagBkgColor->Color(), TColor(0xBAF0F8));
    EXPECT_EQ(d->PrefsClrPckBPageBkgrnd->Color(), clWhite);

    QueueColor(0x0000FF);
    // More colors opens the colour dialog, which returns the queued 0x0000FF; the sheet takes it
    // while the dialog is still open.
    d->PrefsClrPckBTagBkgColor->MoreColorsItem()->trigger();
    EXPECT_EQ(g()->TagBkgColor(), TColor(0x0000FF));
    d->PrefRBTaggedBoth->click();
    EXPECT_EQ(g()->TagBkgMode(), tbmBoth);
    d->PChkBoxRowMarkers->click();
    d->PChkBoxColMarkers->click();
    EXPECT_FALSE(w->RowMarkers());
    EXPECT_FALSE(w->ColMarkers());
    EXPECT_EQ(g()->RowHeaderXOffset(), 2);
    d->PrefsClrPckBPageBkgrnd->DefaultItem()->trigger();
    EXPECT_EQ(graphs->GPaintBox->Color(), clWindow);
    // The rest waits for OK.
    d->PSpinEditNumCols->setValue(50);
    d->PChkBoxAutoConnect->click();
    d->CheckBoxNoCopyHidden->click();
    EXPECT_EQ(w->DefaultColCount(), 20);
    EXPECT_FALSE(w->AutoConnect());
    EXPECT_EQ(g()->EditOptions() & eoCopyHidden, 0);
    // Cancel puts back every change that was applied while the dialog was open.
    d->ButtonCancel->click();
  });

  EXPECT_EQ(g()->TagBkgColor(), TColor(0xBAF0F8));
  EXPECT_EQ(g()->TagBkgMode(), tbmTaggedCols);
  EXPECT_TRUE(w->RowMarkers());
  EXPECT_TRUE(w->ColMarkers());
  EXPECT_EQ(g()->RowHeaderXOffset(), 9);
  EXPECT_EQ(graphs->GPaintBox->Color(), clWhite);
  // clWindow comes from the default item, then clWhite when Cancel restored the page.
  EXPECT_EQ(panels, (std::vector<TColor>{clWindow, clWhite}));
  EXPECT_EQ(w->DefaultColCount(), 20);
  EXPECT_FALSE(w->AutoConnect());
}

TEST_F(PrefsTest, OkAppliesTheRestAndTheNextNewUsesIt) {
  w = std::make_unique<TVX_Main>();
  int timeOut = 10;
  // The script time-out is reached only through these links, which let the dialog read and set a
  // local value.
  w->PrefsLinks.ScriptTimeOut = [&] { return timeOut; };
  w->PrefsLinks.SetScriptTimeOut = [&](int s) { timeOut = s; };

  // This time the dialog is opened through the menu action.
  RunPrefs(w.get(), [&](TVX_Prefs* d) {
    EXPECT_EQ(d->SpinEditTimeOut->value(), 10);
    EXPECT_EQ(d->PSpinEditNumRows->maximum(), 9999);
    EXPECT_EQ(d->SpinEditTimeOut->maximum(), 500);
    // Help records a request with its context number, checked after the dialog has closed.
    d->ButtonHelp->click();
    QueueColor(0x00FF00);
    d->PrefsClrPckBTagBkgColor->MoreColorsItem()->trigger();
    d->PSpinEditNumCols->setValue(11);
    d->PSpinEditNumRows->setValue(7);
    // This turns SetupNewUtilVars off; each following click inverts its box, and the last two
    // leave eoCopyHidden set and eoUntagHidden clear, since CheckBoxNoCopyHidden is checked while
    // eoCopyHidden is clear.
    d->PCheckBoxNewUtilVars->click();
    d->PChkBoxBackupWanted->click();
    d->PChkBoxParseWarnings->click();
    d->PChkBoxDisconnect->click();
    d->PChkBoxAutoConnect->click();
    d->CheckBoxAutoUntag->click();
    d->CheckBoxNoCopyHidden->click();
    d->SpinEditTimeOut->setValue(120);
    d->ButtonOK->click();
  }, true);

  // The help request comes first because the colour dialog is only asked for after it.
  ASSERT_EQ(scoped.ui.Count(TUiRequest::Help), 1);
  EXPECT_EQ(scoped.ui.requests[0].kind, TUiRequest::Help);
  EXPECT_EQ(scoped.ui.requests[0].helpCtx, 4170);
  EXPECT_EQ(g()->TagBkgColor(), TColor(0x00FF00));
  EXPECT_FALSE(w->BackupFiles());
  EXPECT_FALSE(w->ParseWarnings());
  EXPECT_TRUE(w->MWGDisconnect());
  EXPECT_TRUE(w->AutoConnect());
  EXPECT_EQ(g()->EditOptions() & (eoUntagHidden | eoCopyHidden), eoCopyHidden);
  EXPECT_EQ(timeOut, 120);

  g()->SetSaved(true);
  // New builds the next sheet from the stored counts: 11 and 7 give 12 columns and 8 rows, without
  // the utility variable names.
  w->New1Click(nullptr);
  EXPECT_EQ(g()->ColCount(), 12);
  EXPECT_EQ(g()->RowCount(), 8);
  EXPECT_NE(g()->GetColName(1), "Label");

  // Written at the end, read by the next run.
  w.reset();
  // The destroyed window wrote the settings, and the new one starts from them: copy-hidden on and
  // 11 + 1 columns.
  w = std::make_unique<TVX_Main>();
  EXPECT_EQ(g()->EditOptions() & (eoUntagHidden | eoCopyHidden), eoCopyHidden);
  EXPECT_EQ(g()->ColCount(), 12);
}

}  // namespace

// Both colour pickers are the program's one picker: the predetermined colour on top, the standard
// and the system colours, and the colour dialog; a system colour is kept as such.
TEST_F(PrefsTest, ColourPickersOfferThePredeterminedAndTheSystemColours) {
  w = std::make_unique<TVX_Main>();
  auto graphs = std::make_unique<TVX_Graphs>();
  VX_Graphs = graphs.get();
  RunPrefs(w.get(), [&](TVX_Prefs* d) {
    // Both pickers are checked the same way; only their More colors captions differ.
    for (TColorPickerButton* b : {d->PrefsClrPckBTagBkgColor, d->PrefsClrPckBPageBkgrnd}) {
      EXPECT_EQ(b->DefaultText(), "Predetermined");
      EXPECT_TRUE(b->DefaultItem()->isVisible());
      EXPECT_TRUE(b->ShowSystemColors());
      // The system grid follows the sixteen standard cells: window, button face, highlight...
      ASSERT_NE(b->Cell(16 + 24), nullptr);
      EXPECT_EQ(b->Cell(16 + 5)->toolTip(), "clWindow");
      EXPECT_EQ(b->Cell(16 + 15)->toolTip(), "clBtnFace");
    }
    EXPECT_EQ(d->PrefsClrPckBTagBkgColor->MoreColorsCaption(), "More colors...");
    // The & in the page picker's caption marks a keyboard accelerator.
    EXPECT_EQ(d->PrefsClrPckBPageBkgrnd->MoreColorsCaption(), "&More colors...");
    d->PrefsClrPckBTagBkgColor->Cell(16 + 15)->click();
    EXPECT_EQ(g()->TagBkgColor(), clBtnFace);
    // Each picker's default item gives its own default: 0xBAF0F8 for tags, clWindow for the page.
    d->PrefsClrPckBTagBkgColor->DefaultItem()->trigger();
    EXPECT_EQ(g()->TagBkgColor(), TColor(0xBAF0F8));
    d->PrefsClrPckBPageBkgrnd->Cell(16 + 24)->click();
    EXPECT_EQ(graphs->GPaintBox->Color(), clInfoBk);
    d->PrefsClrPckBPageBkgrnd->DefaultItem()->trigger();
    EXPECT_EQ(graphs->GPaintBox->Color(), clWindow);
    d->ButtonOK->click();
  });
}
