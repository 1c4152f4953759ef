/*
 * Shows a frameless splash window with a drawn gradient picture and a shaded title, centred on the
 * primary screen. A timer ticks every 1500 ms from construction, and each tick closes the window
 * once FCanClose is true. The close handler asks FormClose what to do; caFree stops the timer and
 * deletes the window later. The destructor clears VX_Splash only when it still points to this
 * window.
 */
#include "datawindow/VxSplash.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include "components/VoduvaLibrary.h"
#include "platform/Label3D.h"
#include "platform/VersionInfo.h"

TVX_Splash* VX_Splash = nullptr;

namespace {
QPixmap SplashPicture() {
  // The picture matches Image1's geometry, which sits at 4,4 inside the 426x182 frame and leaves a
  // 4-pixel border on each side.
  QPixmap pic(418, 174);
  TQtCanvas c(&pic);
  GradientFill(c, TRect{0, 0, 418, 174}, 40, RGB(248, 240, 186), clWhite, gfTopToBottom);
  c.Brush().Style = bsClear;
  c.Font().Name = QStringLiteral("Arial");
  c.Font().Height = -13;
  c.Font().Color = clGray;
  c.TextOut(16, 14, QStringLiteral("Compositional data analysis"));
  return pic;
}
}  // namespace

TVX_Splash::TVX_Splash(QWidget* AOwner) : QWidget(AOwner, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("VX_Splash"));
  setFixedSize(426, 182);
  Shape1 = new QFrame(this);
  Shape1->setFrameShape(QFrame::Box);
  Shape1->setGeometry(0, 0, 426, 182);
  Image1 = new QLabel(this);
  Image1->setGeometry(4, 4, 418, 174);
  Image1->setPixmap(SplashPicture());
  Label3D1 = new TLabel3D(this);
  Label3D1->setGeometry(12, 112, 300, 60);
  Label3D1->SetCaption(QStringLiteral("Dezavu"));
  QFont f(QStringLiteral("Times New Roman"));
  f.setPixelSize(40);
  f.setBold(true);
  Label3D1->setFont(f);
  Label3D1->SetTextColor(clRed);
  Label3D1->SetShadow(clGray, 3, edLowerLeft);
  Label3D1->SetHighlight(clWhite, 1, edLowerRight);
  Label3D1->SetAlignment(Qt::AlignLeft | Qt::AlignBottom);
  Timer1 = new QTimer(this);
  Timer1->setInterval(1500);
  // A coarse timer may fire up to 5 % early; the splash stays up for at least one whole period.
  Timer1->setTimerType(Qt::PreciseTimer);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(Timer1); });
  // Centred on the primary screen; with no screen the window stays where it is.
  if (const QScreen* s = QGuiApplication::primaryScreen()) move(s->geometry().center() - rect().center());
  FormCreate(this);
  // Started after FormCreate has cleared FCanClose, so no tick can close the window before
  // start-up marks it closable.
  Timer1->start();
}

TVX_Splash::~TVX_Splash() {
  if (VX_Splash == this) VX_Splash = nullptr;
}

void TVX_Splash::FormCreate(QObject*) { FCanClose = false; }

void TVX_Splash::Timer1Timer(QObject*) {
  // Ticks repeat until FCanClose is set: if start-up ends at 4 s, the ticks at 1.5 s and 3 s do
  // nothing and the one at 4.5 s closes the window.
  if (FCanClose) close();
}

void TVX_Splash::FormClose(QObject*, TCloseAction& Action) { Action = caFree; }

void TVX_Splash::closeEvent(QCloseEvent* Event) {
  // caHide is the default; FormClose then sets caFree, and only caNone would refuse the close.
  TCloseAction action = caHide;
  FormClose(this, action);
  if (action == caNone) {
    Event->ignore();
    return;
  }
  Event->accept();
  Timer1->stop();
  // deleteLater lets the close event finish before the window is destroyed and its destructor
  // clears VX_Splash.
  if (action == caFree) deleteLater();
}
