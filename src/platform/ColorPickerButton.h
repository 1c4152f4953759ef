#pragma once
// A drop-down colour button: the face shows the current colour; the drop-down offers an optional
// default entry, a grid of the 16 standard colours, optionally a grid of the system colours, and a
// last item that opens the colour dialog. OnChange is raised only for the user's choices, never by
// SetColor. With OnClick set the face runs that command (a toolbar button applying its colour);
// without it the face opens the drop-down too.
#include <QToolButton>
#include <functional>

#include "platform/Colors.h"

class QMenu;
class QToolButton;

class TColorPickerButton : public QToolButton {
  Q_OBJECT

 public:
  explicit TColorPickerButton(QWidget* AOwner = nullptr);

  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  // Caption of the drop-down's dialog item ("&More colors..." unless set).
  QString MoreColorsCaption() const;
  void SetMoreColorsCaption(const QString& Value);

  // The default entry at the top of the drop-down: shown while its caption is not empty; it
  // raises OnDefaultSelect, then chooses DefaultColor.
  QString DefaultText() const;
  void SetDefaultText(const QString& Value);
  TColor DefaultColor() const { return FDefaultColor; }
  void SetDefaultColor(TColor Value) { FDefaultColor = Value; }
  // The grid of the system colours (window, button face, highlight...) below the standard ones.
  bool ShowSystemColors() const;
  void SetShowSystemColors(bool Value);

  // The user's picks: a colour of the grid, the default entry, or the colour dialog started with
  // the current colour (Cancel changes nothing).
  void ChooseColor(TColor Value);
  void DefaultSelect();
  void MoreColorsClick();

  // The colours offered in the two grids, in their order.
  static const TColor StandardColors[16];
  static const TColor SystemColors[25];

  QMenu* DropDown() const { return FMenu; }
  QAction* DefaultItem() const { return FDefaultAction; }
  QAction* MoreColorsItem() const { return FMoreAction; }
  // The cells of the standard grid (0..15) followed by those of the system grid (16..40).
  QToolButton* Cell(int Index) const;
  std::function<void(QObject* Sender)> OnChange;
  std::function<void(QObject* Sender)> OnDefaultSelect;
  std::function<void(QObject* Sender)> OnClick;
  // Asks the tool tip of a grid cell as the drop-down opens; Hint starts as the colour's identifier.
  std::function<void(QObject* Sender, int Cell, QString& Hint)> OnHint;

 protected:
  void paintEvent(QPaintEvent* Event) override;

 private:
  TColor FColor = clBlack;
  TColor FDefaultColor = clBlack;
  QMenu* FMenu = nullptr;
  QAction* FDefaultAction = nullptr;
  QAction* FMoreAction = nullptr;
  QAction* FSystemGrid = nullptr;
  QToolButton* FCells[16 + 25] = {};
};
