// Pieces many dialogs share: F1 for help and the OK, Cancel and Help row.
#include <gtest/gtest.h>

#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/DialogParts.h"
#include "platform/UiServices.h"

// Shift+F1 and F2 must answer false and record nothing, so the empty request list checked before
// plain F1 proves neither raised a help request on the side.
TEST(DialogPartsTest, OnlyPlainF1AsksForHelp) {
  TScopedUiServices scoped;
  QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
  QKeyEvent shiftF1(QEvent::KeyPress, Qt::Key_F1, Qt::ShiftModifier);
  QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
  EXPECT_FALSE(DialogHelpKey(&shiftF1, 4045));
  EXPECT_FALSE(DialogHelpKey(&f2, 4045));
  EXPECT_TRUE(scoped.ui.requests.empty());
  EXPECT_TRUE(DialogHelpKey(&f1, 4045));
  ASSERT_EQ(scoped.ui.requests.size(), 1u);
  EXPECT_EQ(scoped.ui.requests[0].kind, TUiRequest::Help);
  EXPECT_EQ(scoped.ui.requests[0].helpCtx, 4045);
}

TEST(DialogPartsTest, ButtonRowAcceptsRejectsAndAsksForHelp) {
  QDialog dlg;
  auto* root = new QVBoxLayout(&dlg);
  int helps = 0;
  // The buttons come back in the order OK, Cancel, Help; the help callback only counts, and helps
  // still being 1 at the end shows OK and Cancel never call it.
  auto [ok, cancel, help] = AddOkCancelHelp(
      &dlg, root, QStringLiteral("&OK"), [&helps] { ++helps; }, true);
  EXPECT_TRUE(ok->isDefault());
  EXPECT_EQ(cancel->text(), QStringLiteral("&Cancel"));
  help->click();
  EXPECT_EQ(helps, 1);
  // The dialog is opened again before each click so result() reflects that click alone.
  dlg.open();
  ok->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  dlg.open();
  cancel->click();
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  EXPECT_EQ(helps, 1);
}
