// The Qt dialogs behind the UI services, worked through their widgets as a user would.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <memory>

#include "common/ModalDialog.h"
#include "common/TestEnv.h"
#include "platform/UiServices.h"

namespace {

// The box's button with this text, mnemonic marks ignored.
QAbstractButton* ButtonText(QMessageBox* Box, const QString& Text) {
  // Qt marks mnemonics with '&', so "&Yes" matches "Yes"; a box without the text gives null, which
  // the caller's assertion reports.
  for (QAbstractButton* b : Box->buttons())
    if (b->text().remove(QLatin1Char('&')) == Text) return b;
  return nullptr;
}

TEST(QtMessageBoxes, EveryButtonGivesItsOwnResult) {
  // All ten buttons at once, so a result shared by two buttons would show as a wrong result for
  // one of them.
  const TMsgDlgButtons all = MsgBtn(mbYes) | MsgBtn(mbNo) | MsgBtn(mbOK) | MsgBtn(mbCancel) | MsgBtn(mbAbort) |
                             MsgBtn(mbRetry) | MsgBtn(mbIgnore) | MsgBtn(mbAll) | MsgBtn(mbNoToAll) |
                             MsgBtn(mbYesToAll);
  struct C {
    const char* text;
    int result;
  };
  const C cases[] = {{"Yes", mrYes},       {"No", mrNo},          {"OK", mrOk},          {"Cancel", mrCancel},
                     {"Abort", mrAbort},   {"Retry", mrRetry},    {"Ignore", mrIgnore},  {"All", mrAll},
                     {"No to All", mrNoToAll}, {"Yes to All", mrYesToAll}};
  for (const C& c : cases) {
    int result = -1;
    // The first callback works the open box, and the second makes the call that opens it; each
    // case opens a fresh box.
    const bool shown = testenv::WithModalDialog<QMessageBox>(
        [&](QMessageBox* box) {
          EXPECT_EQ(box->buttons().size(), 10);
          QAbstractButton* b = ButtonText(box, c.text);
          // A failed ASSERT returns only from this callback, not from the test.
          ASSERT_NE(b, nullptr) << c.text;
          b->click();
        },
        [&] { result = UiServices().MessageDlg("Replace this one?", mtConfirmation, all, 0); });
    EXPECT_TRUE(shown);
    EXPECT_EQ(result, c.result) << c.text;
  }
}

// The replace question offers Yes to All; it is not Yes.
TEST(QtMessageBoxes, YesToAllIsNotYes) {
  int result = -1;
  // The program's Yes-to-All set shows Qt's own YesToAll button, and its click must not come back
  // as mrYes.
  testenv::WithModalDialog<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::YesToAll)->click(); },
                                        [&] { result = UiServices().MessageDlg("Replace?", mtConfirmation, mbYesAllNoCancel, 0); });
  EXPECT_EQ(result, mrYesToAll);
}

TEST(QtMessageBoxes, EachLineEndIsOneBreak) {
  struct C {
    QString in, shown;
  };
  // A CR LF or an LF CR pair is one break, and a lone CR or LF is one too: A, LF, CR, LF, CR, B
  // holds two pairs and shows two breaks; A, CR, CR, B shows two as well.
  const C cases[] = {{"A\n\rB", "A\nB"}, {"A\r\nB", "A\nB"}, {"A\r\rB", "A\n\nB"},
                     {"A\n\r\n\rB", "A\n\nB"}, {"A\r\n\r\nB", "A\n\nB"}, {"A\nB", "A\nB"}};
  for (const C& c : cases) {
    QString shown;
    testenv::WithModalDialog<QMessageBox>([&](QMessageBox* box) { shown = box->text(); },
                                          [&] { UiServices().MessageDlg(c.in, mtInformation, mbOKOnly, 0); });
    EXPECT_EQ(shown, c.shown) << c.in.toStdString();
  }
}

// The question stands in the middle of the screen, not over the window it belongs to.
TEST(QtMessageBoxes, MessageDlgIsCentredOnTheScreen) {
  QWidget owner;
  // The owner sits in the screen's top left corner, far from its centre, so a box placed over its
  // owner would fail the check below.
  owner.setGeometry(0, 0, 160, 90);
  owner.show();
  owner.activateWindow();
  SetUiDialogParent(&owner);
  QPoint centre;
  testenv::WithModalDialog<QMessageBox>([&](QMessageBox* box) { centre = box->frameGeometry().center(); },
                                        [] { UiServices().MessageDlg("TextPad file \"x.txt\" has changed.", mtConfirmation, mbYesNoCancel, 0); });
  // Cleared here because the owner is a local widget destroyed at the end of the test.
  SetUiDialogParent(nullptr);
  const QPoint screen = QGuiApplication::primaryScreen()->availableGeometry().center();
  // The box must be within two pixels of the centre of the screen's available area.
  EXPECT_LE(std::abs(centre.x() - screen.x()), 2) << centre.x() << " " << screen.x();
  EXPECT_LE(std::abs(centre.y() - screen.y()), 2) << centre.y() << " " << screen.y();
}

// Types a name into the save dialog with the given file type chosen and accepts it.
bool SaveAs(TFileDialogRequest& Request, int FilterChoice, const QString& Typed, QStringList* Filters = nullptr) {
  bool accepted = false;
  testenv::WithModalDialog<QFileDialog>(
      [&](QFileDialog* d) {
        if (Filters) *Filters = d->nameFilters();
        // FilterChoice counts from 1, as the request's FilterIndex does; a choice past the list
        // gives an empty filter name.
        d->selectNameFilter(d->nameFilters().value(FilterChoice - 1));
        testenv::TypeFileNameAndAccept(d, Typed);
      },
      [&] { accepted = UiServices().SaveFileDialog(Request); });
  return accepted;
}

TEST(QtFileDialogs, TypedNameTakesTheExtensionOfTheChosenType) {
  const QString dir = QDir(testenv::WorkDir()).filePath("saveext");
  QDir().mkpath(dir);
  // Pairs of description and pattern, separated by bars, as the request takes them.
  const QString filter = "Windows Metafile (*.wmf)|*.wmf|Windows Bitmap (*.bmp)|*.bmp|All files (*.*)|*.*";
  struct C {
    int choice;
    QString typed, saved;
  };
  // Typed names without an extension take the chosen type's: 2 gives .bmp and 1 gives .wmf. All
  // files falls back to the default wmf, and a typed extension is kept even with type 2 chosen.
  const C cases[] = {{2, "noext", "noext.bmp"}, {1, "noext", "noext.wmf"}, {3, "noext", "noext.wmf"},
                     {2, "named.wmf", "named.wmf"}};
  for (const C& c : cases) {
    TFileDialogRequest r;
    r.Filter = filter;
    r.DefaultExt = "wmf";
    r.InitialDir = dir;
    ASSERT_TRUE(SaveAs(r, c.choice, c.typed)) << c.typed.toStdString();
    EXPECT_EQ(QFileInfo(r.FileName).fileName(), c.saved) << c.choice;
    // The 1-based index of the type chosen comes back in the request.
    EXPECT_EQ(r.FilterIndex, c.choice);
  }
}

// The file types as the dialog lists them: each description as it was written, whichever way it
// names its patterns; the patterns the dialog filters by are Qt's own, "*.*" being every file.
TEST(QtFileDialogs, FileTypesShowTheirDescriptionsOnce) {
  TFileDialogRequest r;
  // Patterns are written with "; " and with ";" between them, and the type Bare has a description
  // naming no pattern.
  r.Filter = "Known (*.vxp *.tsv)|*.vxp; *.tsv|Listed (*.txt, *.rtf)|*.txt;*.rtf|"
             "Two  blanks (*.txt)|*.txt|Bare|*.vxg|All files (*.*)|*.*";
  r.FilterIndex = 2;
  r.InitialDir = testenv::WorkDir();
  QStringList shown;
  QList<QStringList> patterns;
  const bool opened = testenv::WithModalDialog<QFileDialog>(
      [&](QFileDialog* d) {
        auto* types = d->findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(types, nullptr);
        // FilterIndex 2 opens on the second type, since the combo counts from 0.
        EXPECT_EQ(types->currentIndex(), 1);
        auto* files = d->findChild<QFileSystemModel*>();
        ASSERT_NE(files, nullptr);
        for (int i = 0; i < types->count(); ++i) {
          shown << types->itemText(i);
          // Selecting each type in turn puts its patterns on the file model, which the dialog
          // filters by.
          d->selectNameFilter(d->nameFilters().value(i));
          patterns << files->nameFilters();
        }
      },
      [&] { UiServices().OpenFileDialog(r); });
  ASSERT_TRUE(opened);
  // (The dialog shows a run of blanks as one.)
  EXPECT_EQ(shown, QStringList({"Known (*.vxp *.tsv)", "Listed (*.txt, *.rtf)", "Two blanks (*.txt)", "Bare",
                                "All files (*.*)"}));
  EXPECT_EQ(patterns, QList<QStringList>({{"*.vxp", "*.tsv"}, {"*.txt", "*.rtf"}, {"*.txt"}, {"*.vxg"}, {"*"}}));

  // The type chosen comes back by its place in the program's filter.
  r.FilterIndex = 1;
  ASSERT_TRUE(SaveAs(r, 4, "config"));
  EXPECT_EQ(QFileInfo(r.FileName).fileName(), "config.vxg");
  EXPECT_EQ(r.FilterIndex, 4);
  // Type 3's pattern *.txt gives notes.txt, and FilterIndex follows the choice.
  ASSERT_TRUE(SaveAs(r, 3, "notes"));
  EXPECT_EQ(QFileInfo(r.FileName).fileName(), "notes.txt");
  EXPECT_EQ(r.FilterIndex, 3);
}

TEST(QtPrintDialogs, PrintOffersNoPageRange) {
  bool pageRange = true, selection = false;
  testenv::WithModalDialog<QPrintDialog>(
      [&](QPrintDialog* d) {
        // Read while the dialog is open, after the print call has set its options.
        pageRange = d->testOption(QAbstractPrintDialog::PrintPageRange);
        selection = d->testOption(QAbstractPrintDialog::PrintSelection);
        // The range choice of the dialog's own page: the "Pages from" button is not offered.
        // Qt's own dialog keeps its page-range choices in the group of print ranges: none is offered.
        for (const char* name : {"printRange", "from", "to", "pagesRadioButton", "pagesLineEdit"})
          if (auto* w = d->findChild<QWidget*>(name)) {
            // A widget not found is not checked; one that is found must be hidden.
            EXPECT_TRUE(w->isHidden()) << name;
          }
        if (auto* all = d->findChild<QRadioButton*>("printAll")) {
          EXPECT_FALSE(all->isHidden());
        }
      },
      [] {
        int copies = 1;
        bool selectionOnly = false;
        // The last argument is true here, and the selection option is expected to be on.
        UiServices().PrintDialog(copies, selectionOnly, true);
      });
  EXPECT_FALSE(pageRange);
  EXPECT_TRUE(selection);
}

TEST(QtPrintDialogs, PrinterSetupIsASetUpDialog) {
  QString title;
  bool isPrintDialog = true;
  bool ok = false;
  testenv::WithModalDialog<QDialog>(
      [&](QDialog* d) {
        title = d->windowTitle();
        // The set-up dialog must be a plain QDialog, not a print dialog with another title.
        isPrintDialog = qobject_cast<QPrintDialog*>(d) != nullptr;
        auto* print = d->findChild<QPushButton*>();
        EXPECT_NE(print, nullptr);
        // It has push buttons, none of them reading Print once its mnemonic mark is removed.
        for (QPushButton* b : d->findChildren<QPushButton*>()) EXPECT_NE(b->text().remove('&'), "Print");
        // Accepting must make PrinterSetupDialog return true.
        d->accept();
      },
      [&] { ok = UiServices().PrinterSetupDialog(); });
  EXPECT_EQ(title, "Print Setup");
  EXPECT_FALSE(isPrintDialog);
  EXPECT_TRUE(ok);
}

TEST(QtFontDialogs, UnchangedFontComesBackAsItWasEvenWhenNotInstalled) {
  // A family no system has, with size and italic set, to show that nothing is replaced by what the
  // dialog resolves.
  QFont font(QStringLiteral("No Such Face Installed"));
  font.setPointSize(13);
  font.setItalic(true);
  TColor color = 0x00102030;
  bool ok = false;
  testenv::WithModalDialog<QFontDialog>([](QFontDialog* d) { d->accept(); },
                                        [&] { ok = UiServices().FontDialog(font, color); });
  ASSERT_TRUE(ok);
  EXPECT_EQ(font.family(), "No Such Face Installed");
  EXPECT_EQ(font.pointSize(), 13);
  EXPECT_TRUE(font.italic());
  // The colour passes through unchanged too.
  EXPECT_EQ(color, TColor(0x00102030));
}

// The graphs' label font is Times New Roman, drawn by its installed stand-in: the dialog shows that
// face, by name, selected in its list; OK unchanged keeps the font the user had.
TEST(QtFontDialogs, AFaceNotInstalledShowsTheFaceThatDrawsIt) {
  QFont font(QStringLiteral("Times New Roman"));
  font.setPointSize(10);
  // The test needs the face to be missing and its fontconfig alias to be installed; these asserts
  // stop it on a machine set up otherwise.
  ASSERT_FALSE(QFontDatabase::hasFamily(font.family())) << "Times New Roman is installed here";
  const QString standIn = QFontInfo(font).family();
  ASSERT_TRUE(QFontDatabase::hasFamily(standIn));
  ASSERT_EQ(standIn, "Liberation Serif");  // fontconfig's alias, from fonts-liberation
  QStringList highlighted;  // in the lists of faces, styles and sizes
  TColor color = 0;
  testenv::WithModalDialog<QFontDialog>(
      [&](QFontDialog* d) {
        for (const QListView* list : d->findChildren<QListView*>()) highlighted << list->currentIndex().data().toString();
        d->accept();
      },
      [&] { UiServices().FontDialog(font, color); });
  EXPECT_TRUE(highlighted.contains(standIn)) << highlighted.join(", ").toStdString();
  EXPECT_EQ(font.family(), "Times New Roman");
  EXPECT_EQ(font.pointSize(), 10);
}

TEST(QtFontDialogs, OpensOnTheStoredFontAndOffersTheColour) {
  QString family;
  // The first family offering both Bold and Regular, so that the bold font set below exists in it.
  for (const QString& f : QFontDatabase::families())
    if (QFontDatabase::styles(f).contains("Bold") && QFontDatabase::styles(f).contains("Regular")) {
      family = f;
      break;
    }
  ASSERT_FALSE(family.isEmpty());
  QFont font(family);
  font.setPointSize(11);
  TColor color = 0;
  QString shownFamily;
  int shownSize = 0;
  bool ok = false;
  testenv::WithModalDialog<QFontDialog>(
      [&](QFontDialog* d) {
        shownFamily = d->currentFont().family();
        shownSize = d->currentFont().pointSize();
        auto* colour = d->findChild<QPushButton*>("FontColorButton");
        ASSERT_NE(colour, nullptr);
        // Queued before the click, since the button opens a modal colour dialog that takes this
        // answer.
        testenv::AnswerColorDialog(QColor(0x80, 0, 0));
        colour->click();
        // The font is changed while the dialog is open, so the result must come back bold.
        d->setCurrentFont(QFont(family, 11, QFont::Bold));
        d->accept();
      },
      [&] { ok = UiServices().FontDialog(font, color); });
  ASSERT_TRUE(ok);
  EXPECT_EQ(shownFamily, family);
  EXPECT_EQ(shownSize, 11);
  EXPECT_EQ(color, TColor(0x00000080));  // maroon: red 0x80 in the low byte
  EXPECT_TRUE(font.bold());
}

}  // namespace
