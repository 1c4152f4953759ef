/*
 * Builds widgets parented to the caller's dialog or widget, so Qt deletes them with it. The
 * centring and F1 helpers act on windows and events that already exist.
 */
#include "platform/DialogParts.h"

#include <QBoxLayout>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "platform/UiServices.h"

QLabel* WrappedLabel(const QString& Text, QWidget* Parent) {
  auto* l = new QLabel(Text, Parent);
  l->setWordWrap(true);
  return l;
}

std::tuple<QPushButton*, QPushButton*, QPushButton*> AddOkCancelHelp(QDialog* Dialog, QBoxLayout* Root,
                                                                     const QString& OkCaption,
                                                                     const std::function<void()>& Help,
                                                                     bool RightAligned) {
  auto* row = new QHBoxLayout;
  // The stretch goes before the buttons and takes the spare width, so they sit at the right.
  if (RightAligned) row->addStretch(1);
  auto* ok = new QPushButton(OkCaption, Dialog);
  auto* cancel = new QPushButton(QStringLiteral("&Cancel"), Dialog);
  auto* help = new QPushButton(QStringLiteral("&Help"), Dialog);
  ok->setDefault(true);
  for (QPushButton* b : {ok, cancel, help}) row->addWidget(b);
  Root->addLayout(row);
  QObject::connect(ok, &QPushButton::clicked, Dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, Dialog, &QDialog::reject);
  // Help is copied into the lambda, so the caller's function need not outlive this call; with
  // Dialog as context the connection ends with the dialog.
  QObject::connect(help, &QPushButton::clicked, Dialog, [Help] { Help(); });
  return {ok, cancel, help};
}

void CentreOnDesktop(QWidget* Window) {
  // rect() is in the window's own coordinates, so its centre is half the size: a 400x300 window on
  // a 1920x1040 area at 0,0 moves to (959 - 199, 519 - 149) = (760, 370). Without a screen nothing
  // moves.
  if (QScreen* s = Window->screen()) Window->move(s->availableGeometry().center() - Window->rect().center());
}

bool DialogHelpKey(QKeyEvent* Event, int HelpContext) {
  if (Event->key() != Qt::Key_F1 || Event->modifiers() != Qt::NoModifier) return false;
  Event->accept();
  UiServices().HelpContext(HelpContext);
  return true;
}
