#pragma once
// Links two lists, a left and a right one, so that the user moves or copies items between them
// with up to eight buttons and by dragging items from one list onto the other. The lists are two
// list boxes or two list views. A linked control that is destroyed is forgotten.
#include <QObject>
#include <QPointer>
#include <array>

#include "platform/ListControls.h"

enum TLinkMode { lmListBox, lmListView };
enum TDragDropMode { ddCopy, ddMove };

class TZVListLink : public QObject {
  Q_OBJECT

 public:
  explicit TZVListLink(QObject* AOwner = nullptr);

  // Buttons. Linking takes over the button's click handler; one it had before still runs first
  // on each click. Unlinking leaves the old button's handler as it is.
  TButton* MoveLR() const { return FButtons[bMoveLR]; }
  void SetMoveLR(TButton* Value) { SetButton(bMoveLR, Value); }
  TButton* MoveRL() const { return FButtons[bMoveRL]; }
  void SetMoveRL(TButton* Value) { SetButton(bMoveRL, Value); }
  TButton* MoveSelLR() const { return FButtons[bMoveSelLR]; }
  void SetMoveSelLR(TButton* Value) { SetButton(bMoveSelLR, Value); }
  TButton* MoveSelRL() const { return FButtons[bMoveSelRL]; }
  void SetMoveSelRL(TButton* Value) { SetButton(bMoveSelRL, Value); }
  TButton* CopyLR() const { return FButtons[bCopyLR]; }
  void SetCopyLR(TButton* Value) { SetButton(bCopyLR, Value); }
  TButton* CopyRL() const { return FButtons[bCopyRL]; }
  void SetCopyRL(TButton* Value) { SetButton(bCopyRL, Value); }
  TButton* CopySelLR() const { return FButtons[bCopySelLR]; }
  void SetCopySelLR(TButton* Value) { SetButton(bCopySelLR, Value); }
  TButton* CopySelRL() const { return FButtons[bCopySelRL]; }
  void SetCopySelRL(TButton* Value) { SetButton(bCopySelRL, Value); }

  TLinkMode LinkMode() const { return FLinkMode; }
  void SetLinkMode(TLinkMode Value) { FLinkMode = Value; }
  TDragDropMode DragDropMode() const { return FDragDropMode; }
  void SetDragDropMode(TDragDropMode Value) { FDragDropMode = Value; }

  // Lists. Linking one replaces its drag-over and drop handlers: it then takes drags from the
  // other list of its pair only.
  TListBox* LList() const { return FLList; }
  void SetLList(TListBox* Value);
  TListBox* RList() const { return FRList; }
  void SetRList(TListBox* Value);
  TListView* LListView() const { return FLListView; }
  void SetLListView(TListView* Value);
  TListView* RListView() const { return FRListView; }
  void SetRListView(TListView* Value);

  // List boxes: an item is its text together with its data word.
  void MoveAll(TListBox* Source, TListBox* Target);
  void CopyAll(TListBox* Source, TListBox* Target);
  void MoveItem(TListBox* Source, TListBox* Target);
  void CopyItem(TListBox* Source, TListBox* Target, int Index);
  void CopySelected(TListBox* Source, TListBox* Target);
  void MoveSelected(TListBox* Source, TListBox* Target);
  // List views: an item is copied whole (caption, sub-items, image and data).
  void MoveAllViews(TListView* Source, TListView* Target);
  void CopyAllViews(TListView* Source, TListView* Target);
  void CopySelectedViews(TListView* Source, TListView* Target);
  void MoveSelectedViews(TListView* Source, TListView* Target);

 private:
  enum TSlot { bMoveLR, bMoveRL, bMoveSelLR, bMoveSelRL, bCopyLR, bCopyRL, bCopySelLR, bCopySelRL, bSlotCount };

  struct TLinkClick;
  bool IsOwnHandler(const TNotifyEvent& Handler, TSlot Slot) const;
  void SetButton(TSlot Slot, TButton* Value);
  void ButtonClick(TSlot Slot, QObject* Sender);
  void ListDrop(TListBox* Target, QObject* Source);
  void ViewDrop(TListView* Target, QObject* Source);
  // Lets List take drags from the list Partner names at the time, and drop them through Drop.
  template <class TList>
  void AcceptDrags(TList* List, QObject* (*Partner)(const TZVListLink&), void (TZVListLink::*Drop)(TList*, QObject*));

  std::array<QPointer<TButton>, bSlotCount> FButtons;
  std::array<TNotifyEvent, bSlotCount> FChained;
  std::array<bool, bSlotCount> FHasChained{};
  TLinkMode FLinkMode = lmListBox;
  TDragDropMode FDragDropMode = ddCopy;
  QPointer<TListBox> FLList;
  QPointer<TListBox> FRList;
  QPointer<TListView> FLListView;
  QPointer<TListView> FRListView;
};
