#pragma once
// The About box: product name, version and build words, authors, the web and support links, on a
// gradient background. Help > About sets LabelVersion and LabelBuildInfo and runs it modally.
#include <QDialog>

#include "platform/ControlEvents.h"

class QFrame;
class QLabel;
class QPushButton;
class TLabel3D;
class THyperLinkLabel;

class TVX_AboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit TVX_AboutBox(QWidget* AOwner = nullptr);

  QLabel* LabelBuildInfo;
  TLabel3D* LabelEffectDezavu;
  QFrame* Panel1;
  QLabel* ABkgImage;
  QLabel* LabelVersion;
  QLabel* LabelDesigned;
  QLabel* LabelAuthor1;
  QLabel* LabelAuthor2;
  THyperLinkLabel* HyperLinkWeb;
  THyperLinkLabel* HyperLinkSupport;
  QFrame* Bevel1;
  QLabel* LabelNotice;
  QPushButton* OKButton;

  void FormCreate(QObject* Sender);
  void FormPaint(QObject* Sender);
  void FormKeyDown(QObject* Sender, int& Key, TShiftState Shift);
  void OKButtonClick(QObject* Sender);

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
};

extern TVX_AboutBox* VX_AboutBox;
