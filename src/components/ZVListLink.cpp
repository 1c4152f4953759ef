/*
 * Links two list boxes or two list views so items can be moved or copied between them. Each linked
 * button gets a TLinkClick handler that runs the button's earlier handler and then the operation
 * named by its slot, on the list boxes or the list views according to LinkMode. Each linked list
 * gets drag handlers that accept drops only from its current partner and route them to ListDrop or
 * ViewDrop, which follow DragDropMode. Move operations copy first and then delete the chosen items
 * from the source, leaving the selection where the last of them stood.
 */
#include "components/ZVListLink.h"

#include <QItemSelectionModel>

TZVListLink::TZVListLink(QObject* AOwner) : QObject(AOwner) {}

// ---- buttons ----

// The click handler the link gives a button: it knows its link and slot, so that a handler that
// is already the link's own is recognised and never chained to itself.
struct TZVListLink::TLinkClick {
  // Held as a QPointer, so a click that arrives after the link is destroyed finds it null.
  QPointer<TZVListLink> Link;
  TSlot Slot;
  // The button may outlive the link: its handler then does nothing.
  void operator()(QObject* Sender) const {
    if (Link) Link->ButtonClick(Slot, Sender);
  }
};

bool TZVListLink::IsOwnHandler(const TNotifyEvent& Handler, TSlot Slot) const {
  // A handler is the link's own only if it holds a TLinkClick for this link and this slot. One for
  // another slot or another link is chained like any other handler.
  const auto* own = Handler.target<TLinkClick>();
  return own && own->Link == this && own->Slot == Slot;
}

void TZVListLink::SetButton(TSlot Slot, TButton* Value) {
  // Linking the same button again changes nothing (chaining it would make it call itself).
  if (Value && Value == FButtons[Slot] && IsOwnHandler(Value->OnClick, Slot)) return;
  // The chained handler is cleared first, so a previous button's handler never runs for the new
  // button.
  FChained[Slot] = nullptr;
  FHasChained[Slot] = false;
  FButtons[Slot] = Value;
  if (!Value) return;
  if (Value->OnClick && !IsOwnHandler(Value->OnClick, Slot)) {
    FChained[Slot] = Value->OnClick;
    FHasChained[Slot] = true;
  }
  Value->OnClick = TLinkClick{this, Slot};
}

void TZVListLink::ButtonClick(TSlot Slot, QObject* Sender) {
  if (FHasChained[Slot] && FChained[Slot]) {
    try {
      FChained[Slot](Sender);
    } catch (...) {
      // the list operation runs whatever the earlier handler did
    }
  }
  // lmListBox works on the list boxes; any other mode works on the list views. bSlotCount matches
  // no case.
  if (FLinkMode == lmListBox) {
    switch (Slot) {
      case bMoveLR: MoveAll(FLList, FRList); break;
      case bMoveRL: MoveAll(FRList, FLList); break;
      case bMoveSelLR: MoveSelected(FLList, FRList); break;
      case bMoveSelRL: MoveSelected(FRList, FLList); break;
      case bCopyLR: CopyAll(FLList, FRList); break;
      case bCopyRL: CopyAll(FRList, FLList); break;
      case bCopySelLR: CopySelected(FLList, FRList); break;
      case bCopySelRL: CopySelected(FRList, FLList); break;
      default: break;
    }
  } else {
    switch (Slot) {
      case bMoveLR: MoveAllViews(FLListView, FRListView); break;
      case bMoveRL: MoveAllViews(FRListView, FLListView); break;
      case bMoveSelLR: MoveSelectedViews(FLListView, FRListView); break;
      case bMoveSelRL: MoveSelectedViews(FRListView, FLListView); break;
      case bCopyLR: CopyAllViews(FLListView, FRListView); break;
      case bCopyRL: CopyAllViews(FRListView, FLListView); break;
      case bCopySelLR: CopySelectedViews(FLListView, FRListView); break;
      case bCopySelRL: CopySelectedViews(FRListView, FLListView); break;
      default: break;
    }
  }
}

// ---- lists and dropping ----

template <class TList>
void TZVListLink::AcceptDrags(TList* List, QObject* (*Partner)(const TZVListLink&),
                              void (TZVListLink::*Drop)(TList*, QObject*)) {
  if (!List) return;
  QPointer<TZVListLink> self(this);
  // Partner is looked up at each drag, so relinking the other list takes effect without relinking
  // this one. Once the link is gone, nothing is accepted.
  List->OnDragOver = [self, Partner](QObject*, QObject* Source, int, int, TDragState, bool& Accept) {
    Accept = self && Partner(*self) && Source == Partner(*self);
  };
  // The list is captured when it is linked and is passed to Drop as the target.
  List->OnDragDrop = [self, List, Drop](QObject*, QObject* Source, int, int) {
    if (self) (self.data()->*Drop)(List, Source);
  };
}

void TZVListLink::SetLList(TListBox* Value) {
  FLList = Value;
  AcceptDrags(
      Value, [](const TZVListLink& L) -> QObject* { return L.FRList; }, &TZVListLink::ListDrop);
}

void TZVListLink::SetRList(TListBox* Value) {
  FRList = Value;
  AcceptDrags(
      Value, [](const TZVListLink& L) -> QObject* { return L.FLList; }, &TZVListLink::ListDrop);
}

void TZVListLink::SetLListView(TListView* Value) {
  FLListView = Value;
  AcceptDrags(
      Value, [](const TZVListLink& L) -> QObject* { return L.FRListView; }, &TZVListLink::ViewDrop);
}

void TZVListLink::SetRListView(TListView* Value) {
  FRListView = Value;
  AcceptDrags(
      Value, [](const TZVListLink& L) -> QObject* { return L.FLListView; }, &TZVListLink::ViewDrop);
}

void TZVListLink::ListDrop(TListBox* Target, QObject* Source) {
  // The source must be the target's current partner; a list no longer linked on either side finds
  // none, and the drop is ignored. A source with no current row is ignored too.
  TListBox* src = Target == FLList ? FRList.data() : Target == FRList ? FLList.data() : nullptr;
  if (!src || Source != src || src->currentRow() < 0) return;
  // A multi-select source moves or copies all its selected items; a single-select source moves or
  // copies its current row only.
  if (FDragDropMode == ddMove) {
    if (src->MultiSelect())
      MoveSelected(src, Target);
    else
      MoveItem(src, Target);
  } else {
    if (src->MultiSelect())
      CopySelected(src, Target);
    else
      CopyItem(src, Target, src->currentRow());
  }
}

void TZVListLink::ViewDrop(TListView* Target, QObject* Source) {
  TListView* src = Target == FLListView ? FRListView.data() : Target == FRListView ? FLListView.data() : nullptr;
  // A view with no selected items gives nothing to drop.
  if (!src || Source != src || src->selectedItems().isEmpty()) return;
  if (FDragDropMode == ddMove)
    MoveSelectedViews(src, Target);
  else
    CopySelectedViews(src, Target);
}

// ---- list boxes ----

namespace {

// The item index of a list box: in a multiple-selection list it moves the focus only.
void SetItemIndex(TListBox* List, int Index, bool AlsoSelect) {
  // NoUpdate moves only the current item and keeps the existing selection; AlsoSelect then adds
  // the item to it.
  if (List->MultiSelect()) {
    List->setCurrentRow(Index, QItemSelectionModel::NoUpdate);
    if (AlsoSelect && Index >= 0) List->item(Index)->setSelected(true);
  } else {
    List->setCurrentRow(Index);
  }
}

// Deletes the chosen items; the place the selection goes to: where the last of them stood, kept
// inside the list (-1 when the list is empty).
template <class TItem, class TCount, class TAt, class TTake>
int RemoveChosen(const QList<TItem*>& Chosen, TCount Count, TAt At, TTake Take) {
  int p = 0;
  // After a take the next item slides down into index i, so i is advanced only past kept items.
  // Example: from A B C D with B and C chosen, B and then C are taken at index 1, D is kept, and p
  // is 1, so the selection goes to D.
  for (int i = 0; i < Count();) {
    if (Chosen.contains(At(i))) {
      delete Take(i);
      p = i;
    } else {
      ++i;
    }
  }
  // p can equal the count only when the last item was removed. Example: from A B C D with C and D
  // chosen, p is 2 and the count is 2, so p becomes 1 (B). With every item removed, p becomes -1;
  // with none chosen, p stays 0.
  if (p >= Count()) --p;
  return p;
}

}  // namespace

void TZVListLink::CopyAll(TListBox* Source, TListBox* Target) {
  if (!Source || !Target || Source->count() == 0) return;
  const int n = Source->count();
  // Each item is cloned, so the target gets its own copies and the source keeps its items.
  for (int i = 0; i < n; ++i) Target->addItem(Source->item(i)->clone());
}

void TZVListLink::MoveAll(TListBox* Source, TListBox* Target) {
  if (!Source || !Target) return;
  CopyAll(Source, Target);
  Source->clear();
}

void TZVListLink::CopyItem(TListBox* Source, TListBox* Target, int Index) {
  if (!Source || !Target || Index < 0 || Index >= Source->count()) return;
  Target->addItem(Source->item(Index)->clone());
  // The copied item becomes the target's current item and is selected.
  SetItemIndex(Target, Target->count() - 1, true);
}

void TZVListLink::MoveItem(TListBox* Source, TListBox* Target) {
  if (!Source || !Target) return;
  const int i = Source->currentRow();
  if (i < 0 || i >= Source->count()) return;
  CopyItem(Source, Target, i);
  delete Source->takeItem(i);
  // The selection stays at the removed index, or at the last item when the removed one was last.
  // Example: removing index 4 of 5 gives min(4, 3) = 3. An emptied list gets -1, with no item
  // selected.
  SetItemIndex(Source, std::min(i, Source->count() - 1), true);
}

void TZVListLink::CopySelected(TListBox* Source, TListBox* Target) {
  if (!Source || !Target || Source->count() == 0) return;
  // Each selected item goes through CopyItem, so the items keep their order and the last one
  // copied ends up current in the target.
  for (int i = 0; i < Source->count(); ++i)
    if (Source->item(i)->isSelected()) CopyItem(Source, Target, i);
}

void TZVListLink::MoveSelected(TListBox* Source, TListBox* Target) {
  if (!Source || !Target || Source->count() == 0) return;
  CopySelected(Source, Target);
  // Taken before deleting: a single-selection list selects the next item after a takeItem().
  const QList<QListWidgetItem*> chosen = Source->selectedItems();
  const int p = RemoveChosen(
      chosen, [Source] { return Source->count(); }, [Source](int i) { return Source->item(i); },
      [Source](int i) { return Source->takeItem(i); });
  // A multi-select list gets only its current item moved here, with nothing selected; a
  // single-select list also selects it.
  if (p >= 0) SetItemIndex(Source, p, false);
}

// ---- list views ----

void TZVListLink::CopyAllViews(TListView* Source, TListView* Target) {
  if (!Source || !Target || Source->topLevelItemCount() == 0) return;
  // Unlike CopyAll for list boxes, the target is emptied first, so it ends up holding exactly the
  // source's items.
  Target->clear();
  for (int i = 0; i < Source->topLevelItemCount(); ++i) Target->addTopLevelItem(Source->topLevelItem(i)->clone());
}

void TZVListLink::MoveAllViews(TListView* Source, TListView* Target) {
  if (!Source || !Target) return;
  CopyAllViews(Source, Target);
  Source->clear();
}

void TZVListLink::CopySelectedViews(TListView* Source, TListView* Target) {
  if (!Source || !Target || Source->topLevelItemCount() == 0) return;
  // Only top-level items are checked for selection.
  for (int i = 0; i < Source->topLevelItemCount(); ++i)
    if (Source->topLevelItem(i)->isSelected()) Target->addTopLevelItem(Source->topLevelItem(i)->clone());
}

void TZVListLink::MoveSelectedViews(TListView* Source, TListView* Target) {
  if (!Source || !Target || Source->topLevelItemCount() == 0) return;
  CopySelectedViews(Source, Target);
  // Taken before deleting: a single-selection view selects the next item after a take.
  const QList<QTreeWidgetItem*> chosen = Source->selectedItems();
  const int p = RemoveChosen(
      chosen, [Source] { return Source->topLevelItemCount(); }, [Source](int i) { return Source->topLevelItem(i); },
      [Source](int i) { return Source->takeTopLevelItem(i); });
  if (p >= 0) {
    // p is already kept inside the list by RemoveChosen, so the item exists; it becomes both
    // current and selected.
    QTreeWidgetItem* item = Source->topLevelItem(p);
    Source->setCurrentItem(item);
    item->setSelected(true);
  }
}
