/*
 * Builds the System Set Editor, a two-list dialog for choosing the tagged (system-set) columns of
 * the data window's sheet. FormCreate splits the column names of columns 1 onward between the
 * Available list and the System Set list by their tag state. TZVListLink moves names between the
 * lists, through the four arrow buttons or by drag and drop. On Ok, ButtonOKClick turns the System
 * Set list back into one flag per column and passes the flags to the sheet, before the dialog is
 * accepted.
 */
#include "datawindow/VXSSEditor.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <vector>

#include "components/ZVListLink.h"
#include "datawindow/VXMain.h"
#include "platform/DialogParts.h"

namespace {

// The button shows only an icon, with the hint as its tooltip. It is never auto-default, so Enter
// stays with Ok.
TButton* MakeMoveButton(QWidget* Parent, QStyle::StandardPixmap Icon, const char* Hint) {
  auto* b = new TButton(QString(), Parent);
  b->setIcon(Parent->style()->standardIcon(Icon));
  b->setToolTip(QString::fromLatin1(Hint));
  b->setAutoDefault(false);
  return b;
}

}  // namespace

TVX_SSEditor::TVX_SSEditor(TVX_Main* AOwner) : QDialog(AOwner), FMain(AOwner) {
  setObjectName(QStringLiteral("VX_SSEditor"));
  setWindowTitle(QStringLiteral("System Set Editor"));
  setWindowFlags(Qt::Dialog | Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  // The form's own font, without a fallback.
  QFont f(QStringLiteral("Tahoma"));
  f.setPixelSize(10);
  setFont(f);

  LabelAvailable = new QLabel(QStringLiteral("&Available variables:"), this);
  ListBoxAvailable = new TListBox(this);
  LabelSystemSet = new QLabel(QStringLiteral("Current &system set:"), this);
  ListBoxSystemSet = new TListBox(this);
  for (TListBox* l : {ListBoxAvailable, ListBoxSystemSet}) {
    l->SetMultiSelect(true);
    // Both lists allow several selected names and start a drag automatically, so a group can be
    // moved in one gesture.
    l->DragMode = dmAutomatic;
  }
  LabelAvailable->setBuddy(ListBoxAvailable);
  LabelSystemSet->setBuddy(ListBoxSystemSet);
  LabelNote = new QLabel(QStringLiteral("Use buttons or drag to relocate variables in either list."), this);
  LabelNote->setWordWrap(true);

  BitBtnAdd = MakeMoveButton(this, QStyle::SP_ArrowRight, "Add selected");
  BitBtnRemove = MakeMoveButton(this, QStyle::SP_ArrowLeft, "Remove selected");
  BitBtnRemoveAll = MakeMoveButton(this, QStyle::SP_MediaSeekBackward, "Remove all");
  BitBtnAddAll = MakeMoveButton(this, QStyle::SP_MediaSeekForward, "Add all");

  ButtonOK = new QPushButton(QStringLiteral("&Ok"), this);
  ButtonCancel = new QPushButton(QStringLiteral("&Cancel"), this);
  ButtonOK->setDefault(true);
  ButtonCancel->setAutoDefault(false);
  connect(ButtonOK, &QPushButton::clicked, this, [this] {
    // The tags are written before accept(), so the sheet is updated by the time exec() returns.
    // Cancel changes nothing.
    ButtonOKClick(ButtonOK);
    accept();
  });
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

  ZVListLink1 = new TZVListLink(this);
  // The link's left list is Available and its right list is the System Set. Left-to-right buttons
  // add, right-to-left buttons remove, and dragging moves names rather than copying them.
  ZVListLink1->SetLinkMode(lmListBox);
  ZVListLink1->SetLList(ListBoxAvailable);
  ZVListLink1->SetRList(ListBoxSystemSet);
  ZVListLink1->SetMoveSelLR(BitBtnAdd);
  ZVListLink1->SetMoveSelRL(BitBtnRemove);
  ZVListLink1->SetMoveLR(BitBtnAddAll);
  ZVListLink1->SetMoveRL(BitBtnRemoveAll);
  ZVListLink1->SetDragDropMode(ddMove);

  auto* moves = new QVBoxLayout;
  moves->addStretch(1);
  for (TButton* b : {BitBtnAdd, BitBtnRemove, BitBtnAddAll, BitBtnRemoveAll}) moves->addWidget(b);
  moves->addStretch(1);
  auto* grid = new QGridLayout;
  grid->addWidget(LabelAvailable, 0, 0);
  grid->addWidget(LabelSystemSet, 0, 2);
  grid->addWidget(ListBoxAvailable, 1, 0);
  grid->addLayout(moves, 1, 1);
  grid->addWidget(ListBoxSystemSet, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(LabelNote, 1);
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid, 1);
  layout->addLayout(buttons);
  resize(380, 300);

  FormCreate(this);
}

void TVX_SSEditor::FormCreate(QObject*) {
  TSheetModel* g = &FMain->SheetModel();
  // Column 0 is skipped, so only columns 1..ColCount()-1 appear, each in exactly one list.
  for (int c = 1; c < g->ColCount(); ++c)
    (g->IsColTagged(c) ? ListBoxSystemSet : ListBoxAvailable)->addItem(g->GetColName(c));
}

void TVX_SSEditor::ButtonOKClick(QObject*) {
  TSheetModel* g = &FMain->SheetModel();
  const int cols = g->ColCount();
  // The vector has one flag per column, with index 0 included, and all flags start clear. A column
  // whose name is no longer listed therefore ends up untagged.
  std::vector<bool> flags(size_t(cols), false);
  // Each listed name flags the first variable of that name (ignoring case).
  for (int i = 0; i < ListBoxSystemSet->count(); ++i) {
    const QString name = ListBoxSystemSet->item(i)->text();
    int p = -1;
    // The search stops at the first column whose header cell matches. If "Age" and "age" head
    // columns 2 and 5, listing "age" flags only column 2.
    for (int c = 0; c < cols && p < 0; ++c)
      if (g->Cells(c, 0).compare(name, Qt::CaseInsensitive) == 0) p = c;
    // A match at column 0, or no match at all, flags nothing.
    if (p > 0) flags[size_t(p)] = true;
  }
  g->SetColTags(flags, 1, 0);
}

void TVX_SSEditor::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  // Unlike Preferences, this dialog re-centres on every show, including spontaneous ones.
  CentreOnDesktop(this);
}
