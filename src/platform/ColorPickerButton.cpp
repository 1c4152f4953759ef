#include "platform/ColorPickerButton.h"

#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QWidgetAction>

#include "platform/UiServices.h"

namespace {

constexpr int kColumns = 8;

QIcon Swatch(TColor Color, int Size) {
  QPixmap pm(Size, Size);
  pm.fill(ToQColor(Color));
  QPainter p(&pm);
  p.setPen(Qt::darkGray);
  p.drawRect(0, 0, Size - 1, Size - 1);
  return QIcon(pm);
}

}  // namespace

TColorPickerButton::TColorPickerButton(QWidget* Parent) : QToolButton(Parent) {
  setPopupMode(QToolButton::MenuButtonPopup);
  FMenu = new QMenu(this);
  BuildPalette();
  setMenu(FMenu);
  connect(this, &QToolButton::clicked, this, [this] {
    if (OnClick) OnClick(this);
  });
  // The cells' tool tips are asked for as the palette opens, so a handler set later still counts.
  connect(FMenu, &QMenu::aboutToShow, this, [this] {
    const auto& colors = PaletteColors();
    for (size_t i = 0; i < FCells.size(); ++i) {
      QString hint = ColorToString(colors[i]);
      if (OnHint) OnHint(this, int(i), hint);
      FCells[i]->setToolTip(hint);
    }
  });
  UpdateFace();
}

const std::vector<TColor>& TColorPickerButton::PaletteColors() {
  static const std::vector<TColor> colors{clBlack, clMaroon, clGreen, clOlive, clNavy,   clPurple, clTeal,
                                          clGray,  clSilver, clRed,   clLime,  clYellow, clBlue,   clFuchsia,
                                          clAqua,  clWhite};
  return colors;
}

void TColorPickerButton::BuildPalette() {
  auto* grid = new QWidget(FMenu);
  auto* layout = new QGridLayout(grid);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(2);
  const auto& colors = PaletteColors();
  for (size_t i = 0; i < colors.size(); ++i) {
    auto* cell = new QToolButton(grid);
    cell->setAutoRaise(true);
    cell->setIcon(Swatch(colors[i], 14));
    const TColor c = colors[i];
    connect(cell, &QToolButton::clicked, this, [this, c] {
      FMenu->close();
      ChooseColor(c);
    });
    layout->addWidget(cell, int(i) / kColumns, int(i) % kColumns);
    FCells.push_back(cell);
  }
  auto* wa = new QWidgetAction(FMenu);
  wa->setDefaultWidget(grid);
  FMenu->addAction(wa);
  FMenu->addSeparator();
  FCustomAction = FMenu->addAction(FCustomText);
  connect(FCustomAction, &QAction::triggered, this, [this] { ChooseCustomColor(); });
}

void TColorPickerButton::SetSelectionColor(TColor Value) {
  FSelectionColor = Value;
  UpdateFace();
}

void TColorPickerButton::SetCustomText(const QString& Value) {
  FCustomText = Value;
  FCustomAction->setText(Value);
}

void TColorPickerButton::ChooseColor(TColor Value) { SetSelectionColor(Value); }

void TColorPickerButton::ChooseCustomColor() {
  TColor c = FSelectionColor;
  if (UiServices().ColorDialog(c)) SetSelectionColor(c);
}

void TColorPickerButton::UpdateFace() { setIcon(Swatch(FSelectionColor, 16)); }
