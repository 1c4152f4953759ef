// Two lists linked by buttons and by dragging, driven as a user drives them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <stdexcept>

#include "components/ZVListLink.h"

namespace {

QStringList Texts(const TListBox* l) {
  QStringList t;
  for (int i = 0; i < l->count(); ++i) t << l->item(i)->text();
  return t;
}

QStringList Texts(const TListView* v) {
  QStringList t;
  for (int i = 0; i < v->topLevelItemCount(); ++i) t << v->topLevelItem(i)->text(0);
  return t;
}

// A dialog shaped like the system-set editor: available variables left, the system set right.
class ListLink : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* lay = new QHBoxLayout(&w);
    avail = new TListBox;
    sys = new TListBox;
    other = new TListBox;
    auto* buttons = new QVBoxLayout;
    addAll = new TButton(QStringLiteral("Add all"));
    removeAll = new TButton(QStringLiteral("Remove all"));
    addSel = new TButton(QStringLiteral("Add selected"));
    removeSel = new TButton(QStringLiteral("Remove selected"));
    for (TButton* b : {addAll, removeAll, addSel, removeSel}) buttons->addWidget(b);
    lay->addWidget(avail);
    lay->addLayout(buttons);
    lay->addWidget(sys);
    lay->addWidget(other);
    for (TListBox* l : {avail, sys, other}) {
      l->SetMultiSelect(true);
      l->DragMode = dmAutomatic;
    }
    Fill(avail, {"Al2O3", "CaO", "FeO", "MgO", "SiO2", "TiO2"});
    link.SetMoveLR(addAll);
    link.SetMoveRL(removeAll);
    link.SetMoveSelLR(addSel);
    link.SetMoveSelRL(removeSel);
    link.SetLList(avail);
    link.SetRList(sys);
    link.SetDragDropMode(ddMove);
    w.resize(700, 300);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  }
  // Items carry their position as data word, to see that it travels with the text.
  static void Fill(TListBox* l, std::initializer_list<const char*> names) {
    for (const char* n : names) {
      auto* it = new QListWidgetItem(QString::fromLatin1(n));
      it->setData(Qt::UserRole, 100 + l->count());
      l->addItem(it);
    }
  }
  QPoint At(TListBox* l, int i) { return l->visualItemRect(l->item(i)).center(); }
  void CtrlClick(TListBox* l, int i) { QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::ControlModifier, At(l, i)); }
  // Press on item i of From, move in steps onto To, release there.
  void Drag(TListBox* From, int i, QWidget* To) {
    const QPoint start = At(From, i);
    QTest::mousePress(From->viewport(), Qt::LeftButton, {}, start);
    const QPoint end = From->viewport()->mapFromGlobal(To->mapToGlobal(QPoint(20, 20)));
    QTest::mouseMove(From->viewport(), start + QPoint(0, 8));
    QTest::mouseMove(From->viewport(), end);
    QTest::mouseRelease(From->viewport(), Qt::LeftButton, {}, end);
  }

  QWidget w;
  TListBox *avail, *sys, *other;
  TButton *addAll, *removeAll, *addSel, *removeSel;
  TZVListLink link;
};

TEST_F(ListLink, AddSelectedMovesInListOrder) {
  CtrlClick(avail, 4);
  CtrlClick(avail, 1);
  CtrlClick(avail, 2);
  ASSERT_EQ(avail->selectedItems().size(), 3);
  QTest::mouseClick(addSel, Qt::LeftButton);
  EXPECT_EQ(Texts(sys), (QStringList{"CaO", "FeO", "SiO2"}));
  EXPECT_EQ(Texts(avail), (QStringList{"Al2O3", "MgO", "TiO2"}));
  EXPECT_EQ(avail->currentItem()->text(), QStringLiteral("TiO2"));  // the one after the last removed
  EXPECT_TRUE(avail->selectedItems().isEmpty());
  EXPECT_EQ(sys->item(2)->data(Qt::UserRole).toInt(), 104);
  EXPECT_EQ(sys->selectedItems().size(), 3);  // the copies are selected, the last one current
  EXPECT_EQ(sys->currentRow(), 2);
  // the last item removed: the new last item becomes current
  sys->clearSelection();
  CtrlClick(sys, 0);
  CtrlClick(sys, 2);
  QTest::mouseClick(removeSel, Qt::LeftButton);
  EXPECT_EQ(Texts(avail), (QStringList{"Al2O3", "MgO", "TiO2", "CaO", "SiO2"}));
  EXPECT_EQ(Texts(sys), (QStringList{"FeO"}));
  EXPECT_EQ(sys->currentRow(), 0);
}

TEST_F(ListLink, AllButtonsAppendAndEmpty) {
  QTest::mouseClick(removeAll, Qt::LeftButton);  // nothing on the right yet
  EXPECT_EQ(avail->count(), 6);
  Fill(sys, {"Na2O"});
  QTest::mouseClick(addAll, Qt::LeftButton);
  EXPECT_EQ(avail->count(), 0);
  EXPECT_EQ(Texts(sys), (QStringList{"Na2O", "Al2O3", "CaO", "FeO", "MgO", "SiO2", "TiO2"}));
  QTest::mouseClick(addAll, Qt::LeftButton);  // from an empty list: nothing
  EXPECT_EQ(sys->count(), 7);
  // copy buttons keep the source
  TButton copy;
  link.SetCopyRL(&copy);
  copy.click();
  EXPECT_EQ(avail->count(), 7);
  EXPECT_EQ(sys->count(), 7);
}

TEST_F(ListLink, DraggingBetweenTheListsOnly) {
  QTest::mouseClick(addAll, Qt::LeftButton);
  CtrlClick(sys, 1);
  CtrlClick(sys, 3);
  Drag(sys, 3, avail);
  EXPECT_EQ(Texts(avail), (QStringList{"CaO", "MgO"}));
  EXPECT_EQ(Texts(sys), (QStringList{"Al2O3", "FeO", "SiO2", "TiO2"}));
  // onto itself, or from a list outside the pair: refused
  CtrlClick(sys, 0);
  Drag(sys, 0, sys);
  Fill(other, {"K2O"});
  other->item(0)->setSelected(true);
  other->setCurrentRow(0, QItemSelectionModel::NoUpdate);
  Drag(other, 0, sys);
  Drag(other, 0, avail);
  EXPECT_EQ(Texts(sys), (QStringList{"Al2O3", "FeO", "SiO2", "TiO2"}));
  EXPECT_EQ(Texts(avail), (QStringList{"CaO", "MgO"}));
  EXPECT_EQ(other->count(), 1);
  for (QObject* source : {static_cast<QObject*>(sys), static_cast<QObject*>(other), static_cast<QObject*>(avail)}) {
    bool accept = true;
    avail->OnDragOver(avail, source, 0, 0, dsDragMove, accept);
    EXPECT_EQ(accept, source == sys);
  }
  // copy mode with single-selection lists: the current item is copied
  link.SetDragDropMode(ddCopy);
  sys->SetMultiSelect(false);
  QTest::mouseClick(sys->viewport(), Qt::LeftButton, {}, At(sys, 2));
  Drag(sys, 2, avail);
  EXPECT_EQ(Texts(avail), (QStringList{"CaO", "MgO", "SiO2"}));
  EXPECT_EQ(sys->count(), 4);
  EXPECT_EQ(avail->currentRow(), 2);
  // move mode, single selection: the item after the moved one becomes current
  link.SetDragDropMode(ddMove);
  Drag(sys, 1, avail);
  EXPECT_EQ(Texts(sys), (QStringList{"Al2O3", "SiO2", "TiO2"}));
  EXPECT_EQ(Texts(avail), (QStringList{"CaO", "MgO", "SiO2", "FeO"}));
  EXPECT_EQ(sys->currentRow(), 1);
}

TEST_F(ListLink, EarlierClickHandlerRunsFirstEvenWhenItFails) {
  TButton b(QStringLiteral("Add all"));
  QStringList seen;
  b.OnClick = [&](QObject* Sender) {
    seen << QStringLiteral("%1 %2").arg(Sender == &b ? "button" : "?").arg(avail->count());
    throw std::runtime_error("fails");
  };
  link.SetMoveLR(&b);
  link.SetMoveLR(&b);  // linking it twice keeps one chain
  b.click();
  EXPECT_EQ(seen, (QStringList{"button 6"}));
  EXPECT_EQ(avail->count(), 0);  // the move still ran
  EXPECT_EQ(sys->count(), 6);
  // relinking another button forgets the earlier handler; the old button stays linked
  link.SetMoveLR(addAll);
  QTest::mouseClick(removeAll, Qt::LeftButton);
  QTest::mouseClick(addAll, Qt::LeftButton);
  EXPECT_EQ(seen.size(), 1);
  EXPECT_EQ(sys->count(), 6);
  // a button unlinked keeps the link's handler, and linking it again does not chain that handler
  link.SetMoveLR(nullptr);
  link.SetMoveLR(addAll);
  QTest::mouseClick(removeAll, Qt::LeftButton);
  QTest::mouseClick(addAll, Qt::LeftButton);
  EXPECT_EQ(sys->count(), 6);
  EXPECT_EQ(avail->count(), 0);
}

TEST_F(ListLink, ViewsCopyWholeItemsAndCopyAllReplaces) {
  TListView left, right;
  for (TListView* v : {&left, &right}) {
    v->setColumnCount(2);
    v->SetMultiSelect(true);
  }
  auto add = [](TListView& v, const char* cap, const char* sub, int data) {
    auto* it = new QTreeWidgetItem(QStringList{QString::fromLatin1(cap), QString::fromLatin1(sub)});
    it->setData(0, Qt::UserRole, data);
    it->setIcon(0, QApplication::style()->standardIcon(QStyle::SP_FileIcon));
    v.addTopLevelItem(it);
  };
  add(left, "a", "1", 1);
  add(left, "b", "2", 2);
  add(left, "c", "3", 3);
  add(right, "z", "9", 9);
  TButton moveSel, copyAll;
  link.SetLinkMode(lmListView);
  link.SetLListView(&left);
  link.SetRListView(&right);
  link.SetMoveSelLR(&moveSel);
  link.SetCopyRL(&copyAll);
  left.topLevelItem(1)->setSelected(true);
  moveSel.click();
  EXPECT_EQ(Texts(&right), (QStringList{"z", "b"}));
  const QTreeWidgetItem* moved = right.topLevelItem(1);
  EXPECT_EQ(moved->text(1), QStringLiteral("2"));
  EXPECT_EQ(moved->data(0, Qt::UserRole).toInt(), 2);
  EXPECT_FALSE(moved->icon(0).isNull());
  EXPECT_EQ(Texts(&left), (QStringList{"a", "c"}));
  EXPECT_EQ(left.selectedItems(), QList<QTreeWidgetItem*>{left.topLevelItem(1)});
  copyAll.click();  // the target's earlier items are replaced
  EXPECT_EQ(Texts(&left), (QStringList{"z", "b"}));
  EXPECT_EQ(right.topLevelItemCount(), 2);
  // in list-view mode the list-box buttons act on the views
  QTest::mouseClick(addAll, Qt::LeftButton);
  EXPECT_EQ(left.topLevelItemCount(), 0);
  EXPECT_EQ(avail->count(), 6);
}

// In a single-selection list the list itself selects the next item after a removal; only the
// item chosen before the move may leave.
TEST_F(ListLink, MoveSelectedFromSingleSelectionListsMovesOneItem) {
  TListBox left, right;
  left.SetMultiSelect(false);
  right.SetMultiSelect(false);
  for (const char* n : {"A", "B", "C", "D", "E"}) left.addItem(QString::fromLatin1(n));
  TButton moveSel;
  link.SetLList(&left);
  link.SetRList(&right);
  link.SetMoveSelLR(&moveSel);
  left.setCurrentRow(2);
  ASSERT_EQ(left.selectedItems().size(), 1);
  moveSel.click();
  EXPECT_EQ(Texts(&right), (QStringList{"C"}));
  EXPECT_EQ(Texts(&left), (QStringList{"A", "B", "D", "E"}));
  EXPECT_EQ(left.currentRow(), 2);  // D, which followed C

  TListView lv, rv;
  for (TListView* v : {&lv, &rv}) v->SetMultiSelect(false);
  for (const char* n : {"A", "B", "C", "D", "E"})
    lv.addTopLevelItem(new QTreeWidgetItem(QStringList{QString::fromLatin1(n)}));
  link.SetLinkMode(lmListView);
  link.SetLListView(&lv);
  link.SetRListView(&rv);
  lv.setCurrentItem(lv.topLevelItem(2));
  ASSERT_EQ(lv.selectedItems().size(), 1);
  moveSel.click();
  EXPECT_EQ(Texts(&rv), (QStringList{"C"}));
  EXPECT_EQ(Texts(&lv), (QStringList{"A", "B", "D", "E"}));
  ASSERT_EQ(lv.selectedItems().size(), 1);
  EXPECT_EQ(lv.selectedItems().first()->text(0), QStringLiteral("D"));
}

TEST_F(ListLink, DestroyedControlsAreForgotten) {
  Fill(sys, {"MnO"});
  sys->item(0)->setSelected(true);
  delete avail;
  EXPECT_EQ(link.LList(), nullptr);
  for (TButton* b : {addAll, removeAll, addSel, removeSel}) QTest::mouseClick(b, Qt::LeftButton);
  EXPECT_EQ(sys->count(), 1);
  delete addSel;
  EXPECT_EQ(link.MoveSelLR(), nullptr);
  // a button that outlives its link does nothing any more
  TListBox left;
  auto* link2 = new TZVListLink;
  link2->SetLList(&left);
  link2->SetRList(sys);
  link2->SetMoveRL(removeAll);
  delete link2;
  QTest::mouseClick(removeAll, Qt::LeftButton);
  EXPECT_EQ(sys->count(), 1);
  EXPECT_EQ(left.count(), 0);
}

}  // namespace
