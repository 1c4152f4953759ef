#pragma once
// The window shown while the program's windows are created. It closes itself on the first tick of
// its timer after start-up is over (FCanClose), so it stays up at least one timer period and until
// the windows exist.
#include <QWidget>

#include "platform/ControlEvents.h"

class QFrame;
class QLabel;
class QTimer;
class TLabel3D;

class TVX_Splash : public QWidget {
  Q_OBJECT
 public:
  explicit TVX_Splash(QWidget* AOwner = nullptr);
  ~TVX_Splash() override;

  QFrame* Shape1;
  QLabel* Image1;
  TLabel3D* Label3D1;
  QTimer* Timer1;

  bool FCanClose = false;

  void FormCreate(QObject* Sender);
  void Timer1Timer(QObject* Sender);
  void FormClose(QObject* Sender, TCloseAction& Action);

 protected:
  void closeEvent(QCloseEvent* Event) override;
};

extern TVX_Splash* VX_Splash;
