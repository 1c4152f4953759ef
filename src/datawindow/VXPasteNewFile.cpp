/*
 * Builds the modal "Paste as a New File" confirmation. It offers two text labels, one check box
 * for taking the column names from the first clipboard line, and Help, Cancel and Ok buttons. The
 * caller runs it and reads the result and CheckBoxHeader itself. The form font is applied last,
 * after every widget and layout exists.
 */
#include "datawindow/VXPasteNewFile.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/FormFont.h"
#include "platform/UiServices.h"

TVX_PasteNewFile::TVX_PasteNewFile(QWidget* AOwner) : QDialog(AOwner) {
  setWindowTitle(QStringLiteral("Paste as a New File"));
  // This is a tool window with only a title and a close button, so there are no minimise or
  // maximise buttons.
  setWindowFlags(Qt::Dialog | Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);

  Label1 = new QLabel(QStringLiteral("If you press Ok, an attempt will be made to import the current contents of "
                                     "the Clipboard into a new datasheet."),
                      this);
  Label2 = new QLabel(QStringLiteral("Check the box below if you know that the data in the Clipboard. includes "
                                     "variable (column) names in the first data line. Otherwise uncheck it to use "
                                     "default names."),
                      this);
  // Word wrap lets both long texts fit within the fixed dialog width rather than widening it.
  Label1->setWordWrap(true);
  Label2->setWordWrap(true);
  CheckBoxHeader = new QCheckBox(QStringLiteral("Use first line of Clipboard data for variable names."), this);
  // This starts checked, so unless the user clears it, the first clipboard line is treated as
  // names.
  CheckBoxHeader->setChecked(true);

  HelpBtn = new QPushButton(QStringLiteral("&Help"), this);
  ButtonCancel = new QPushButton(QStringLiteral("&Cancel"), this);
  ButtonOK = new QPushButton(QStringLiteral("&Ok"), this);
  // Enter cancels: replacing the sheet takes a deliberate click on Ok.
  HelpBtn->setAutoDefault(false);
  ButtonOK->setAutoDefault(false);
  ButtonCancel->setDefault(true);
  connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
  // The lambda hands the button on as Sender, matching the handler's signature.
  connect(HelpBtn, &QPushButton::clicked, this, [this] { HelpBtnClick(HelpBtn); });

  // The order is Help on the left, then a stretch, then Cancel and Ok on the right.
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(HelpBtn);
  buttons->addStretch(1);
  buttons->addWidget(ButtonCancel);
  buttons->addWidget(ButtonOK);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(Label2);
  layout->addWidget(CheckBoxHeader);
  layout->addLayout(buttons);
  // The width is fixed at 360, and the height comes from the layout's size hint, so the labels,
  // box and buttons fit.
  resize(360, sizeHint().height());

  FormCreate(this);
}

void TVX_PasteNewFile::FormCreate(QObject*) {
  SetFormFont(this);
}

// Help opens help context 0, unlike the other dialogs, which pass their own context.
void TVX_PasteNewFile::HelpBtnClick(QObject*) { UiServices().HelpContext(0); }
