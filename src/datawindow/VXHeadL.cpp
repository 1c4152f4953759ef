/*
 * A dialog that shows the data window's file name and lets the user edit its one-line description.
 * The constructor builds the widgets and layout, then FormCreate sets the font and ShowDescription
 * fills the labels and the edit from the owner window. The dialog stores nothing itself: OK and
 * Cancel only end it with accept or reject, so the caller reads EditHeaderLine afterwards. F1 goes
 * to the help topic through keyPressEvent.
 */
#include "datawindow/VXHeadL.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "datawindow/VXMain.h"
#include "platform/DialogParts.h"
#include "platform/FormFont.h"
#include "platform/UiServices.h"

namespace {
constexpr int kHelpContext = 4190;
}

const QString DescriptionPrompt =
    QStringLiteral("(write here a short description for the current datasheet (255 characters max)");

// Example with a label too narrow for "C:\a\b\c\f.vxp": the passes try "C:\...\b\c\f.vxp", then
// "C:\...\c\f.vxp", then "C:\...\f.vxp", then "...\f.vxp", and finally the bare "f.vxp".
QString MinimizeName(const QString& FileName, const QFontMetrics& Metrics, int Width) {
  auto fits = [&](const QString& S) { return Metrics.horizontalAdvance(S) <= Width; };
  if (fits(FileName)) return FileName;
  // Shortened with the separator the name is written with.
  const QChar sep = FileName.contains(QLatin1Char('/')) ? QLatin1Char('/') : QLatin1Char('\\');
  // Splitting "/home/x/f" gives an empty first part, so the root keeps its leading separator:
  // "/.../x/f".
  QStringList parts = FileName.split(sep);
  const QString name = parts.takeLast();
  // parts: the drive (or an empty root) followed by the folders.
  const QString drive = parts.isEmpty() ? QString() : parts.takeFirst();
  // Each pass drops the leftmost folder still shown, so the first candidate already has one folder
  // replaced by "...".
  while (!parts.isEmpty()) {
    parts.removeFirst();
    QStringList shown{drive, QStringLiteral("...")};
    shown += parts;
    shown << name;
    const QString s = shown.join(sep);
    if (fits(s)) return s;
  }
  const QString s = QStringLiteral("...") + sep + name;
  // When even "...\name" is too wide, the bare name is returned, and it may still be wider than
  // Width.
  return fits(s) ? s : name;
}

TVX_EditHeaderLine::TVX_EditHeaderLine(TVX_Main* AOwner) : QDialog(AOwner), FMain(AOwner) {
  setObjectName(QStringLiteral("VX_EditHeaderLine"));
  setWindowTitle(QStringLiteral("Data File Description Header"));
  setWindowFlags(Qt::Dialog | Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setProperty("HelpContext", kHelpContext);

  HLineLabel1 = new QLabel(this);
  EditHeaderLine = new QLineEdit(this);
  EditHeaderLine->setMaxLength(255);
  HLineLabel2 = new QLabel(this);
  HLineLabel2->setWordWrap(true);
  ButtonOK = new QPushButton(QStringLiteral("&OK"), this);
  ButtonCancel = new QPushButton(QStringLiteral("&Cancel"), this);
  ButtonOK->setDefault(true);
  ButtonCancel->setAutoDefault(false);
  connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(HLineLabel1);
  layout->addWidget(EditHeaderLine);
  layout->addWidget(HLineLabel2);
  layout->addLayout(buttons);
  // The width must be set before FormCreate, because ShowDescription measures the label room from
  // width().
  resize(440, sizeHint().height());

  FormCreate(this);
}

void TVX_EditHeaderLine::FormCreate(QObject*) {
  SetFormFont(this);
  ShowDescription();
}

void TVX_EditHeaderLine::ShowDescription() {
  // The room is the dialog width minus the layout's left and right margins, which is the width the
  // first label can take.
  const int room = width() - layout()->contentsMargins().left() - layout()->contentsMargins().right();
  HLineLabel1->setText(MinimizeName(FMain->FileName(), QFontMetrics(font()), room));
  HLineLabel2->setText(
      QStringLiteral("(Any text entered here will be stored in the data file when saved using native .vxp file format.)"));
  // The limit is for typing: a longer description read from a file is shown whole, not cut.
  EditHeaderLine->setMaxLength(std::max<int>(255, FMain->Description().size()));
  // With no description, the prompt becomes the edit's own text, so reading the edit back gives
  // the prompt unless the user replaces it.
  EditHeaderLine->setText(FMain->Description().isEmpty() ? DescriptionPrompt : FMain->Description());
}

void TVX_EditHeaderLine::ButtonHelpClick(QObject*) { UiServices().HelpContext(kHelpContext); }

void TVX_EditHeaderLine::keyPressEvent(QKeyEvent* Event) {
  // Keys that DialogHelpKey does not take, such as Enter and Esc, keep the normal dialog handling.
  if (!DialogHelpKey(Event, kHelpContext)) QDialog::keyPressEvent(Event);
}
