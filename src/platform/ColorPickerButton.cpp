/*
 * Builds a drop-down colour button on a QToolButton in MenuButtonPopup mode: the constructor fills
 * one menu with a hidden default entry, two swatch grids wrapped in widget actions (the system
 * grid hidden), a separator and a dialog entry. Grid cells, the default entry and the dialog entry
 * all end in ChooseColor, which stores the colour through SetColor and then raises OnChange;
 * SetColor on its own only repaints. FCells keeps every cell by its global index, so Cell and the
 * tool-tip refresh on opening address both grids alike. paintEvent draws the button's frame and
 * arrow, then the current colour as a framed swatch inside the face.
 */
#include "platform/ColorPickerButton.h"

#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>
#include <QWidgetAction>

#include "platform/UiServices.h"

const TColor TColorPickerButton::StandardColors[16] = {
    clBlack, clMaroon, clGreen, clOlive, clNavy, clPurple, clTeal, clGray,
    clSilver, clRed, clLime, clYellow, clBlue, clFuchsia, clAqua, clWhite};

const TColor TColorPickerButton::SystemColors[25] = {
    clScrollBar,   clBackground, clActiveCaption, clInactiveCaption, clMenu,         clWindow,
    clWindowFrame, clMenuText,   clWindowText,    clCaptionText,     clActiveBorder, clInactiveBorder,
    clAppWorkSpace, clHighlight, clHighlightText, clBtnFace,         clBtnShadow,    clGrayText,
    clBtnText,     clInactiveCaptionText, clBtnHighlight, cl3DDkShadow, cl3DLight,   clInfoText,
    clInfoBk};

TColorPickerButton::TColorPickerButton(QWidget* AOwner) : QToolButton(AOwner) {
  setPopupMode(QToolButton::MenuButtonPopup);
  setMinimumSize(44, 22);
  // The menu is a child of the button; the grid widgets, cells and actions are children of the
  // menu, so all of them go with the button.
  FMenu = new QMenu(this);
  // Added first so that it stays at the top of the drop-down; it stays hidden until SetDefaultText
  // gives it a caption.
  FDefaultAction = FMenu->addAction(QString());
  FDefaultAction->setVisible(false);
  connect(FDefaultAction, &QAction::triggered, this, [this] { DefaultSelect(); });
  // One grid of swatch cells per colour set, eight to a row.
  auto addGrid = [this](const TColor* Colors, int Count, int First) {
    auto* gridHolder = new QWidget(FMenu);
    auto* grid = new QGridLayout(gridHolder);
    grid->setSpacing(2);
    grid->setContentsMargins(4, 4, 4, 4);
    // First offsets each cell's index, so FCells holds the standard cells at 0..15 and the system
    // cells at 16..40.
    for (int i = 0; i < Count; ++i) {
      auto* cell = new QToolButton(gridHolder);
      cell->setObjectName(QStringLiteral("ColorCell%1").arg(First + i));
      cell->setFixedSize(18, 18);
      cell->setAutoRaise(true);
      cell->setToolTip(ColorToString(Colors[i]));
      // A grey rim keeps white and pale system colours visible on the menu.
      QPixmap swatch(12, 12);
      swatch.fill(ToQColor(Colors[i]));
      {
        QPainter rim(&swatch);
        rim.setPen(QColor(128, 128, 128));
        rim.drawRect(0, 0, 11, 11);
      }
      cell->setIcon(QIcon(swatch));
      const TColor c = Colors[i];
      connect(cell, &QToolButton::clicked, this, [this, c] {
        // A click on a widget inside a menu does not close the menu by itself, so it is closed
        // before the colour is taken.
        FMenu->close();
        ChooseColor(c);
      });
      // Cell 9, for example, goes to row 1, column 1; the 25 system colours fill three rows and
      // one cell of a fourth.
      grid->addWidget(cell, i / 8, i % 8);
      FCells[First + i] = cell;
    }
    auto* gridAction = new QWidgetAction(FMenu);
    gridAction->setDefaultWidget(gridHolder);
    FMenu->addAction(gridAction);
    return gridAction;
  };
  addGrid(StandardColors, 16, 0);
  FSystemGrid = addGrid(SystemColors, 25, 16);
  FSystemGrid->setVisible(false);
  FMenu->addSeparator();
  FMoreAction = FMenu->addAction(QStringLiteral("&More colors..."));
  connect(FMoreAction, &QAction::triggered, this, [this] { MoreColorsClick(); });
  setMenu(FMenu);
  // In MenuButtonPopup mode the arrow opens the menu on its own; this handles clicks on the face.
  connect(this, &QToolButton::clicked, this, [this] {
    if (OnClick)
      OnClick(this);
    else
      showMenu();
  });
  // The cells' tool tips are asked for as the grid opens, so a handler set later still counts.
  connect(FMenu, &QMenu::aboutToShow, this, [this] {
    for (int i = 0; i < 16 + 25; ++i) {
      // Each opening starts again from the colour's identifier, so a hint set by OnHint during one
      // opening does not carry into the next.
      QString hint = ColorToString(i < 16 ? StandardColors[i] : SystemColors[i - 16]);
      if (OnHint) OnHint(this, i, hint);
      FCells[i]->setToolTip(hint);
    }
  });
}

QString TColorPickerButton::DefaultText() const { return FDefaultAction->text(); }

void TColorPickerButton::SetDefaultText(const QString& Value) {
  FDefaultAction->setText(Value);
  FDefaultAction->setVisible(!Value.isEmpty());
}

// Reads the action's own visibility flag, which holds whether or not the menu is open.
bool TColorPickerButton::ShowSystemColors() const { return FSystemGrid->isVisible(); }

void TColorPickerButton::SetShowSystemColors(bool Value) { FSystemGrid->setVisible(Value); }

QToolButton* TColorPickerButton::Cell(int Index) const {
  return Index >= 0 && Index < 16 + 25 ? FCells[Index] : nullptr;
}

void TColorPickerButton::DefaultSelect() {
  if (OnDefaultSelect) OnDefaultSelect(this);
  // OnDefaultSelect runs first, so it still sees the previous Color.
  ChooseColor(FDefaultColor);
}

void TColorPickerButton::SetColor(TColor Value) {
  // An equal value neither repaints nor raises anything; ChooseColor still raises OnChange after a
  // pick of the same colour.
  if (FColor == Value) return;
  FColor = Value;
  update();
}

QString TColorPickerButton::MoreColorsCaption() const { return FMoreAction->text(); }

void TColorPickerButton::SetMoreColorsCaption(const QString& Value) { FMoreAction->setText(Value); }

void TColorPickerButton::ChooseColor(TColor Value) {
  SetColor(Value);
  if (OnChange) OnChange(this);
}

void TColorPickerButton::MoreColorsClick() {
  TColor c = FColor;
  // The dialog edits c in place and returns false on Cancel, so FColor is untouched then.
  if (UiServices().ColorDialog(c)) ChooseColor(c);
}

void TColorPickerButton::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionToolButton opt;
  initStyleOption(&opt);
  // Text and icon are cleared so the style draws only the frame and the arrow; the colour is
  // painted over the face afterwards.
  opt.text.clear();
  opt.icon = QIcon();
  p.drawComplexControl(QStyle::CC_ToolButton, opt);
  const QRect face = style()->subControlRect(QStyle::CC_ToolButton, &opt, QStyle::SC_ToolButton, this);
  // For a 30 by 22 face the swatch is 22 by 14, inset 4 pixels on each side.
  const QRect swatch = face.adjusted(4, 4, -4, -4);
  p.fillRect(swatch, isEnabled() ? ToQColor(FColor) : palette().color(QPalette::Window));
  p.setPen(palette().color(isEnabled() ? QPalette::WindowText : QPalette::Mid));
  // The rectangle is shrunk by one because the outline is drawn one pixel past its right and
  // bottom edges, which would put it outside the filled swatch.
  p.drawRect(swatch.adjusted(0, 0, -1, -1));
}
