/*
 * Builds a fixed-size tool dialog from absolutely placed labels, links and a drawn emblem, centres
 * it on the primary screen and closes it on the Close button or on any key. The constructor lays
 * out every child and then calls FormCreate for the fonts. paintEvent hands painting to FormPaint,
 * which fills the gradient behind the children. keyPressEvent routes every key through
 * FormKeyDown.
 */
#include "datawindow/VXAboutBox.h"

#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include "components/VoduvaLibrary.h"
#include "platform/FormFont.h"
#include "platform/HyperLinkLabel.h"
#include "platform/Label3D.h"
#include "platform/VersionInfo.h"

// Starts null; nothing in this file sets it.
TVX_AboutBox* VX_AboutBox = nullptr;

namespace {

// A small composition triangle with a few cases: the program's emblem.
QPixmap Emblem() {
  // Drawn once per dialog at 64 by 64 pixels, the same size as the label that shows it, so that
  // label's content scaling leaves it as drawn.
  QPixmap pic(64, 64);
  pic.fill(Qt::white);
  TQtCanvas c(&pic);
  const TPoint tri[] = {{4, 58}, {60, 58}, {32, 9}};
  c.Pen().Color = clNavy;
  c.Brush().Color = RGB(248, 240, 186);
  c.Polygon(tri);
  c.Pen().Color = clMaroon;
  c.Brush().Color = clRed;
  const TPoint cases[] = {{22, 46}, {34, 40}, {41, 50}, {29, 30}};
  // Each dot's box spans three pixels each way from its centre: the centre (22, 46) gives the box
  // 19, 43 to 25, 49.
  for (const TPoint& p : cases) c.Ellipse(p.X - 3, p.Y - 3, p.X + 3, p.Y + 3);
  return pic;
}

QLabel* MakeLabel(QWidget* parent, const QString& text, const QRect& r, Qt::Alignment a = Qt::AlignLeft) {
  auto* l = new QLabel(text, parent);
  l->setGeometry(r);
  // Vertical centring is always added, so callers pass only the horizontal part.
  l->setAlignment(a | Qt::AlignVCenter);
  return l;
}

void SetPixelHeight(QWidget* w, int pixels) {
  QFont f = w->font();
  // A pixel size, unlike a point size, does not follow the screen's resolution.
  f.setPixelSize(pixels);
  w->setFont(f);
}

}  // namespace

TVX_AboutBox::TVX_AboutBox(QWidget* AOwner)
    : QDialog(AOwner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("VX_AboutBox"));
  setWindowTitle(QStringLiteral("About Dezavu"));
  setFixedSize(340, 228);

  Panel1 = new QFrame(this);
  Panel1->setGeometry(10, 12, 72, 72);
  Panel1->setFrameShape(QFrame::Panel);
  // Without auto-fill the frame would not paint the white palette colour behind the emblem.
  Panel1->setAutoFillBackground(true);
  QPalette white = Panel1->palette();
  white.setColor(QPalette::Window, Qt::white);
  Panel1->setPalette(white);
  ABkgImage = new QLabel(Panel1);
  ABkgImage->setGeometry(4, 4, 64, 64);
  ABkgImage->setScaledContents(true);
  ABkgImage->setAttribute(Qt::WA_TranslucentBackground);
  ABkgImage->setPixmap(Emblem());

  LabelBuildInfo = MakeLabel(this, QString(), QRect(96, 2, 238, 14), Qt::AlignRight);
  LabelEffectDezavu = new TLabel3D(this);
  LabelEffectDezavu->setObjectName(QStringLiteral("LabelEffectDezavu"));
  LabelEffectDezavu->setGeometry(96, 14, 238, 56);
  LabelEffectDezavu->SetCaption(QStringLiteral("Dezavu 2"));
  LabelEffectDezavu->SetTextColor(clRed);
  LabelEffectDezavu->SetShadow(clGray, 5, edLowerLeft);
  LabelEffectDezavu->SetHighlight(clWhite, 1, edLowerRight);
  LabelEffectDezavu->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
  LabelVersion = MakeLabel(this, QString(), QRect(96, 70, 238, 16), Qt::AlignRight);
  LabelDesigned = MakeLabel(this, QStringLiteral("Designed and written by"), QRect(96, 94, 238, 14));
  LabelAuthor1 = MakeLabel(this, QStringLiteral("The Dezavu project"), QRect(96, 110, 238, 15), Qt::AlignRight);
  LabelAuthor2 = MakeLabel(this, QStringLiteral("and its contributors"), QRect(96, 126, 238, 15), Qt::AlignRight);

  HyperLinkWeb = new THyperLinkLabel(QStringLiteral("[Web site]"), this);
  HyperLinkWeb->setGeometry(10, 150, 70, 16);
  HyperLinkWeb->SetLink(ProgramWebAddress());
  HyperLinkSupport = new THyperLinkLabel(QStringLiteral("[Support]"), this);
  HyperLinkSupport->setGeometry(86, 150, 70, 16);
  HyperLinkSupport->SetLink(ProgramMailAddress());

  Bevel1 = new QFrame(this);
  Bevel1->setGeometry(8, 172, 324, 2);
  Bevel1->setFrameShape(QFrame::HLine);
  Bevel1->setFrameShadow(QFrame::Sunken);

  LabelNotice = MakeLabel(this, QStringLiteral("This program is provided as is, without warranty of any kind."),
                          QRect(8, 180, 240, 40));
  LabelNotice->setWordWrap(true);
  OKButton = new QPushButton(QStringLiteral("Close"), this);
  OKButton->setGeometry(262, 194, 70, 24);
  OKButton->setFlat(true);
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(OKButton); });

  // Centres on the whole primary screen. For a 1920 by 1080 screen the centre is (959, 539) and
  // the dialog's own centre is (169, 113), so it moves to (790, 426). With no screen it stays
  // where Qt puts it.
  if (const QScreen* s = QGuiApplication::primaryScreen()) move(s->geometry().center() - rect().center());
  FormCreate(this);
}

void TVX_AboutBox::FormCreate(QObject*) {
  // Runs after every label exists; the sizes below come after SetFormFont, so they are what these
  // labels end up with.
  SetFormFont(this);
  SetPixelHeight(LabelAuthor1, 11);
  SetPixelHeight(LabelAuthor2, 11);
  SetPixelHeight(LabelNotice, 9);
  QFont product(QStringLiteral("Times New Roman"));
  product.setPixelSize(40);
  LabelEffectDezavu->setFont(product);
}

void TVX_AboutBox::FormPaint(QObject*) {
  QPainter p(this);
  TQtCanvas c(p);
  // Paints under the children each time the dialog is painted, from the button-shadow colour at
  // the left to white at the right.
  GradientFill(c, TRect{0, 0, width(), height()}, 60, clBtnShadow, clWhite, gfLeftToRight);
}

// Any key, whatever it is, closes the box.
void TVX_AboutBox::FormKeyDown(QObject*, int&, TShiftState) { close(); }

void TVX_AboutBox::OKButtonClick(QObject*) { close(); }

void TVX_AboutBox::paintEvent(QPaintEvent*) { FormPaint(this); }

void TVX_AboutBox::keyPressEvent(QKeyEvent* Event) {
  int key = VirtualKeyOf(*Event);
  FormKeyDown(this, key, ShiftStateOf(Event->modifiers()));
}
