#pragma once
// A tool button with a colour face and a drop-down arrow: the face runs the command with the
// button's colour, the arrow opens a palette of standard colours and a custom-colour entry.
#include <QToolButton>
#include <functional>
#include <vector>

#include "platform/Colors.h"

class QMenu;
class QGridLayout;

class TColorPickerButton : public QToolButton {
  Q_OBJECT

 public:
  explicit TColorPickerButton(QWidget* Parent = nullptr);

  TColor SelectionColor() const { return FSelectionColor; }
  void SetSelectionColor(TColor Value);
  // Caption of the custom-colour entry of the drop-down.
  QString CustomText() const { return FCustomText; }
  void SetCustomText(const QString& Value);

  // The colours the drop-down offers, in order.
  static const std::vector<TColor>& PaletteColors();
  // Chooses a colour as a click in the drop-down does (the custom entry asks the colour dialog).
  void ChooseColor(TColor Value);
  void ChooseCustomColor();

  // The face was clicked.
  std::function<void(QObject* Sender)> OnClick;
  // Asks the tool tip of a palette cell; Hint starts as the colour's identifier.
  std::function<void(QObject* Sender, int Cell, QString& Hint)> OnHint;

  QMenu* DropDown() const { return FMenu; }

 private:
  void UpdateFace();
  void BuildPalette();

  TColor FSelectionColor = clBlack;
  QString FCustomText = QStringLiteral("Other...");
  QMenu* FMenu = nullptr;
  QAction* FCustomAction = nullptr;
  std::vector<QToolButton*> FCells;
};
