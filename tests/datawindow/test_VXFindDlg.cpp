// Edit > Find..., Find Next and Replace... driven through their dialogs: how the dialogs are
// filled, the options and range they hand to the sheet, the replace question and the messages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <functional>
#include <memory>

#include "components/ZVDataSheet.h"
#include "datawindow/VXFindDlg.h"
#include "datawindow/VXMain.h"
#include "datawindow/VXReplaceDlg.h"
#include "platform/Locale.h"
#include "platform/UiServices.h"

namespace {

QString NotFound(const QString& Text) { return QStringLiteral("     Search text \"") + Text + QStringLiteral("\" not found.    "); }

QString Finished(const QString& Find, const QString& Repl, int Count) {
  return QStringLiteral("Dezavu has finished replacing \"") + Find + QStringLiteral("\" by \"") + Repl +
         QStringLiteral("\".\n\r\n\rA total of ") + QString::number(Count) + QStringLiteral(" replacement(s) done.");
}

// Works the modal dialog of type D once it runs (rejecting it if Act leaves it open, so that no
// test can hang on it) until the command has returned; true when the dialog was shown.
template <class D>
bool WithDialog(std::function<void(D*)> Act, const std::function<void()>& Command) {
  struct Watch {
    std::function<void(D*)> Act;
    bool Shown = false, Done = false;
  };
  auto w = std::make_shared<Watch>();
  w->Act = std::move(Act);
  std::shared_ptr<std::function<void()>> poll = std::make_shared<std::function<void()>>();
  *poll = [w, weak = std::weak_ptr<std::function<void()>>(poll)] {
    if (w->Done) return;
    auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
    if (!d) {
      if (auto p = weak.lock()) QTimer::singleShot(5, [p] { (*p)(); });
      return;
    }
    w->Shown = true;
    w->Act(d);
    if (d->isVisible()) d->reject();
  };
  QTimer::singleShot(0, [poll] { (*poll)(); });
  Command();
  w->Done = true;
  QApplication::processEvents();
  return w->Shown;
}

class FindDlgTest : public ::testing::Test {
 protected:
  // Column 1 "Apple", "apple pie", "pineapple", "APPLE"; column 2 "b apple", "", "apple", "x";
  // column 3 "apple" in every row.
  void SetUp() override {
    main = std::make_unique<TVX_Main>();
    g = main->ZVDataSheet1;
    g->NewSheet(3, 4);
    const char* c1[] = {"Apple", "apple pie", "pineapple", "APPLE"};
    const char* c2[] = {"b apple", "", "apple", "x"};
    for (int r = 1; r <= 4; ++r) {
      g->SetCell(1, r, QString::fromLatin1(c1[r - 1]));
      g->SetCell(2, r, QString::fromLatin1(c2[r - 1]));
      g->SetCell(3, r, QStringLiteral("apple"));
    }
    g->SetSelection(TGridRect{1, 1, 1, 1});
  }
  void TearDown() override { main.reset(); }

  // Find with the given text and check boxes, pressing Ok.
  void Find(const QString& Text, bool Case, bool Whole, int Scope = -1) {
    ASSERT_TRUE(WithDialog<TVX_FindDlg>(
        [&](TVX_FindDlg* d) {
          d->EditFindText->setText(Text);
          d->CheckBoxCaseSensitive->setChecked(Case);
          d->CheckBoxWholeWords->setChecked(Whole);
          if (Scope >= 0) d->RadioGroupScopeItems[Scope]->setChecked(true);
          d->ButtonOK->click();
        },
        [&] { main->Find1Click(main->Find1); }));
  }
  // Replace with the given texts and check boxes, pressing Ok or Replace All.
  void Replace(const QString& Text, const QString& By, bool All, bool Prompt, bool Whole = false) {
    ASSERT_TRUE(WithDialog<TVX_ReplaceDlg>(
        [&](TVX_ReplaceDlg* d) {
          d->EditFindText->setText(Text);
          d->EditReplaceText->setText(By);
          d->CheckBoxCaseSensitive->setChecked(false);
          d->CheckBoxWholeWords->setChecked(Whole);
          d->CheckBoxReplacePrompt->setChecked(Prompt);
          (All ? d->ButtonReplaceAll : d->ButtonOK)->click();
        },
        [&] { main->Replace1Click(main->Replace1); }));
  }
  TGridCoord Current() const { return TGridCoord{g->Col(), g->Row()}; }
  QStringList Messages(TUiRequest::Kind K) const {
    QStringList out;
    for (const TUiRequest& r : ui.ui.requests)
      if (r.kind == K) out << r.text;
    return out;
  }
  QStringList Column(int C) const {
    QStringList out;
    for (int r = 1; r < g->RowCount(); ++r) out << g->Cells(C, r);
    return out;
  }

  TScopedUiServices ui;
  TScopedFormatSettings fs{FixedFormatSettings()};
  std::unique_ptr<TVX_Main> main;
  TZVDataSheet* g = nullptr;
};

// The dialogs start from the sheet: its search text or else the current cell's text, the scope
// from the selection's size, the check boxes from the options; Ok follows the find text (set
// when filled too), Enter cancels.
TEST_F(FindDlgTest, DialogsAreFilledFromTheSheet) {
  g->SetSearchOptions(soMatchCase | soReplacePrompt);
  g->SetSelection(TGridRect{1, 2, 1, 2});
  bool checked = false;
  WithDialog<TVX_ReplaceDlg>(
      [&](TVX_ReplaceDlg* d) {
        checked = true;
        EXPECT_EQ(d->windowTitle(), "Replace");
        EXPECT_EQ(d->EditFindText->text(), "apple pie");
        EXPECT_EQ(d->ScopeIndex(), 0);
        EXPECT_TRUE(d->CheckBoxCaseSensitive->isChecked());
        EXPECT_FALSE(d->CheckBoxWholeWords->isChecked());
        EXPECT_TRUE(d->CheckBoxReplacePrompt->isChecked());
        EXPECT_TRUE(d->ButtonOK->isEnabled());
        EXPECT_TRUE(d->ButtonReplaceAll->isEnabled());
        d->EditFindText->clear();
        EXPECT_FALSE(d->ButtonOK->isEnabled());
        EXPECT_FALSE(d->ButtonReplaceAll->isEnabled());
        d->EditFindText->setText(QStringLiteral("x"));
        QTest::keyClick(d->EditFindText, Qt::Key_Return);
        EXPECT_FALSE(d->isVisible());
      },
      [&] { main->Replace1Click(nullptr); });
  EXPECT_TRUE(checked);
  EXPECT_EQ(Column(2), QStringList({"b apple", "", "apple", "x"}));
  EXPECT_EQ(g->SearchOptions(), soMatchCase | soReplacePrompt);  // cancelled: nothing handed over

  // An empty current cell leaves Ok disabled but Replace All enabled; a larger selection gives
  // Current Selection.
  g->SetSelection(TGridRect{1, 1, 2, 2});  // the current cell (2, 2) at the end
  ASSERT_EQ(g->Cells(g->Col(), g->Row()), "");
  checked = false;
  WithDialog<TVX_ReplaceDlg>(
      [&](TVX_ReplaceDlg* d) {
        checked = true;
        EXPECT_EQ(d->EditFindText->text(), "");
        EXPECT_EQ(d->ScopeIndex(), 1);
        EXPECT_FALSE(d->ButtonOK->isEnabled());
        EXPECT_TRUE(d->ButtonReplaceAll->isEnabled());
        d->ButtonReplaceAll->click();
      },
      [&] { main->Replace1Click(nullptr); });
  EXPECT_TRUE(checked);
  EXPECT_EQ(Messages(TUiRequest::Show), QStringList{NotFound("")});

  // After a search the sheet's search text is offered, in both dialogs.
  g->SetSelection(TGridRect{3, 4, 3, 4});
  Find(QStringLiteral("pie"), false, false);
  checked = false;
  WithDialog<TVX_FindDlg>(
      [&](TVX_FindDlg* d) {
        checked = true;
        EXPECT_EQ(d->windowTitle(), "Find");
        EXPECT_EQ(d->EditFindText->text(), "pie");
        EXPECT_TRUE(d->ButtonOK->isEnabled());
        EXPECT_EQ(d->ScopeIndex(), 0);
        EXPECT_FALSE(d->CheckBoxCaseSensitive->isChecked());
        EXPECT_FALSE(d->CheckBoxWholeWords->isChecked());
        QTest::keyClick(d->EditFindText, Qt::Key_Enter);
      },
      [&] { main->Find1Click(nullptr); });
  EXPECT_TRUE(checked);
}

// Find hands its options to the sheet (keeping the prompt option), selects the hit; Find Next
// goes on from it and, at the end, beeps, reports and leaves itself disabled.
TEST_F(FindDlgTest, FindAndFindNextWalkTheHitsThenStop) {
  g->SetSearchOptions(soReplacePrompt | soReplace | soReplaceAll | soFindNext);
  Find(QStringLiteral("apple"), true, true);
  EXPECT_EQ(g->SearchOptions(), soMatchCase | soWholeWord | soReplacePrompt);
  EXPECT_EQ(Current().X, 2);  // "Apple" differs in case; "b apple" is the first whole word
  EXPECT_EQ(Current().Y, 1);
  EXPECT_TRUE(ui.ui.requests.empty());

  const std::vector<std::pair<int, int>> next = {{3, 1}, {1, 2}, {3, 2}, {2, 3}, {3, 3}, {3, 4}};
  for (const auto& [c, r] : next) {
    main->FindNext1Click(main->FindNext1);
    EXPECT_EQ(Current().X, c);
    EXPECT_EQ(Current().Y, r);
  }
  EXPECT_TRUE(g->SearchOptions() & soFindNext);
  main->UpdateMenuStates(main->Edit1);
  EXPECT_TRUE(main->FindNext1->isEnabled());

  main->FindNext1Click(main->FindNext1);
  ASSERT_EQ(ui.ui.requests.size(), 2u);
  EXPECT_EQ(ui.ui.requests[0].kind, TUiRequest::Beep);
  EXPECT_EQ(ui.ui.requests[1].kind, TUiRequest::Show);
  EXPECT_EQ(ui.ui.requests[1].text, "Reached end of DataSheet and search text \"apple\" was not found.");
  EXPECT_EQ(g->SearchText(), "");
  main->UpdateMenuStates(main->Edit1);
  EXPECT_FALSE(main->FindNext1->isEnabled());
  main->UpdateToolbarStates();
  EXPECT_FALSE(main->WSTButtonFindNext->isEnabled());

  // Nothing found: a beep and the not-found box.
  ui.ui.Clear();
  Find(QStringLiteral("pear"), false, false);
  ASSERT_EQ(ui.ui.requests.size(), 2u);
  EXPECT_EQ(ui.ui.requests[0].kind, TUiRequest::Beep);
  EXPECT_EQ(ui.ui.requests[1].text, NotFound("pear"));
}

// The scope decides the cells searched: the selection only, or the whole sheet but locked panes.
TEST_F(FindDlgTest, ScopeSetsTheSearchedCells) {
  g->SetSelection(TGridRect{1, 3, 2, 4});
  Find(QStringLiteral("apple"), false, true, 1);
  EXPECT_EQ(Current().X, 2);  // "pineapple" is no whole word, column 3 is outside
  EXPECT_EQ(Current().Y, 3);
  main->FindNext1Click(nullptr);
  EXPECT_EQ(Current().X, 1);
  EXPECT_EQ(Current().Y, 4);
  main->FindNext1Click(nullptr);
  EXPECT_EQ(Messages(TUiRequest::Show).size(), 1);

  // With two columns locked, a global replace leaves column 1 alone.
  g->SetFixedCols(2);
  g->SetSelection(TGridRect{3, 1, 3, 1});
  Replace(QStringLiteral("apple"), QStringLiteral("pear"), true, false);
  EXPECT_EQ(Column(1), QStringList({"Apple", "apple pie", "pineapple", "APPLE"}));
  EXPECT_EQ(Column(2), QStringList({"b pear", "", "pear", "x"}));
  EXPECT_EQ(Column(3), QStringList(4, QStringLiteral("pear")));
}

// Replace with Ok changes the first occurrence in the first matching cell; Replace All every
// one; both report the count, and Find Next afterwards only searches.
TEST_F(FindDlgTest, ReplaceAndReplaceAllWithoutPrompt) {
  g->SetCell(1, 1, QStringLiteral("apple apple"));
  Replace(QStringLiteral("APPLE"), QStringLiteral("pear"), false, false);
  EXPECT_EQ(g->Cells(1, 1), "pear apple");
  EXPECT_EQ(Current().X, 1);
  EXPECT_EQ(Current().Y, 1);
  EXPECT_EQ(g->SearchOptions(), soReplace);
  EXPECT_EQ(Messages(TUiRequest::Show), QStringList{Finished("APPLE", "pear", 1)});
  EXPECT_EQ(Messages(TUiRequest::MessagePos).size(), 0);

  main->FindNext1Click(nullptr);
  EXPECT_EQ(Current().X, 2);
  EXPECT_EQ(Current().Y, 1);
  EXPECT_EQ(g->Cells(2, 1), "b apple");

  ui.ui.Clear();
  g->SetSelection(TGridRect{2, 2, 2, 2});
  Replace(QStringLiteral("apple"), QStringLiteral("fig"), true, false);
  EXPECT_EQ(Column(1), QStringList({"pear fig", "fig pie", "pinefig", "fig"}));
  EXPECT_EQ(Column(3), QStringList(4, QStringLiteral("fig")));
  EXPECT_EQ(Messages(TUiRequest::Show), QStringList{Finished("apple", "fig", 10)});
  EXPECT_EQ(Current().X, 2);  // the earlier selection comes back
  EXPECT_EQ(Current().Y, 2);
  EXPECT_EQ(g->GetUndoKind(), ukNone);
  EXPECT_EQ(g->SearchOptions(), soReplace | soReplaceAll);
}

// The replace question: where it stands, and what each answer does.
TEST_F(FindDlgTest, ReplaceQuestionAnswers) {
  main->move(40, 30);
  main->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));

  // No at the only hit of Ok: unchanged, a total of 0, the cell selected; the box just below it.
  g->SetSelection(TGridRect{1, 1, 1, 1});
  ui.ui.Queue(mrNo);
  Replace(QStringLiteral("pie"), QStringLiteral("tart"), false, true);
  EXPECT_EQ(g->Cells(1, 2), "apple pie");
  EXPECT_EQ(Current().X, 1);
  EXPECT_EQ(Current().Y, 2);
  ASSERT_EQ(Messages(TUiRequest::MessagePos), QStringList{"Replace \"pie\" in this cell ?"});
  const TUiRequest& q = ui.ui.requests.front();
  EXPECT_EQ(q.type, mtConfirmation);
  EXPECT_EQ(q.buttons, MsgBtn(mbYes) | MsgBtn(mbNo) | MsgBtn(mbCancel) | MsgBtn(mbYesToAll));
  const QRect cell = g->CellRect(1, 2);
  ASSERT_FALSE(cell.isEmpty());
  const QPoint corner = g->viewport()->mapToGlobal(cell.bottomLeft() + QPoint(0, 1));
  EXPECT_EQ(q.x, corner.x());
  EXPECT_EQ(q.y, corner.y());
  EXPECT_EQ(Messages(TUiRequest::Show), QStringList{Finished("pie", "tart", 0)});

  // Replace All, whole words: nine hits.
  struct Case {
    const char* name;
    std::vector<int> answers;
    int questions;
    int replaced;
  };
  const Case cases[] = {
      {"cancel at the third", {mrYes, mrYes, mrCancel}, 3, 2},
      {"yes to all at the first", {mrYesToAll}, 1, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    ui.ui.Clear();
    for (int a : c.answers) ui.ui.Queue(a);
    Replace(QStringLiteral("apple"), QStringLiteral("kiwi"), true, true, true);
    EXPECT_EQ(Messages(TUiRequest::MessagePos).size(), c.questions);
    EXPECT_EQ(Messages(TUiRequest::Show), QStringList{Finished("apple", "kiwi", c.replaced)});
    int kiwis = 0;
    for (int col = 1; col <= 3; ++col)
      for (const QString& t : Column(col)) kiwis += t.count(QStringLiteral("kiwi"));
    EXPECT_EQ(kiwis, c.replaced);
  }
}

// No skips one cell and the search goes on; Cancel stops it with the earlier replacements kept.
// The first hits in row-major order are (1,1) "Apple", (2,1) "b apple" and (3,1) "apple".
TEST_F(FindDlgTest, NoSkipsCancelStops) {
  for (int a : {mrNo, mrYes, mrCancel}) ui.ui.Queue(a);
  Replace(QStringLiteral("apple"), QStringLiteral("kiwi"), true, true);
  EXPECT_EQ(g->Cells(1, 1), "Apple");
  EXPECT_EQ(g->Cells(2, 1), "b kiwi");
  EXPECT_EQ(g->Cells(3, 1), "apple");
  EXPECT_EQ(Messages(TUiRequest::Show), QStringList{Finished("apple", "kiwi", 1)});

  // The options the Replace left are where the next Find starts.
  bool checked = false;
  WithDialog<TVX_FindDlg>(
      [&](TVX_FindDlg* d) {
        checked = true;
        EXPECT_FALSE(d->CheckBoxWholeWords->isChecked());
        EXPECT_FALSE(d->CheckBoxCaseSensitive->isChecked());
      },
      [&] { main->Find1Click(nullptr); });
  EXPECT_TRUE(checked);
  EXPECT_TRUE(g->SearchOptions() & soReplacePrompt);
}

}  // namespace

// The next control the Tab key moves to.
static QWidget* NextTabStop(QWidget* W) {
  for (QWidget* n = W->nextInFocusChain(); n && n != W; n = n->nextInFocusChain())
    if (n->focusPolicy() & Qt::TabFocus) return n;
  return nullptr;
}

// The Tab key walks the dialogs top to bottom, left to right, the buttons last.
TEST(SearchDialogsTest, TabOrderFollowsTheLayout) {
  TVX_ReplaceDlg replace(nullptr);
  const QList<QWidget*> expected = {replace.EditFindText,
                                    replace.EditReplaceText,
                                    replace.CheckBoxCaseSensitive,
                                    replace.CheckBoxWholeWords,
                                    replace.CheckBoxReplacePrompt,
                                    replace.RadioGroupScopeItems[0],
                                    replace.RadioGroupScopeItems[1],
                                    replace.ButtonOK,
                                    replace.ButtonReplaceAll,
                                    replace.ButtonCancel,
                                    replace.ButtonHelp};
  for (int i = 0; i + 1 < expected.size(); ++i) EXPECT_EQ(NextTabStop(expected[i]), expected[i + 1]) << i;

  TVX_FindDlg find(nullptr);
  EXPECT_EQ(NextTabStop(find.EditFindText), find.CheckBoxCaseSensitive);
  EXPECT_EQ(NextTabStop(find.CheckBoxWholeWords), find.RadioGroupScopeItems[0]);
  EXPECT_EQ(NextTabStop(find.RadioGroupScopeItems[1]), find.ButtonOK);
  EXPECT_EQ(NextTabStop(find.ButtonOK), find.ButtonCancel);
}
