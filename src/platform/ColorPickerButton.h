#pragma once
// A drop-down colour button: the face shows the current colour; the drop-down offers a grid of the
// 16 standard colours and a last item that opens the colour dialog. OnChange is raised only for the
// user's choices, never by SetColor. With OnClick set the face runs that command (a toolbar button
// applying its colour); without it the face opens the drop-down too.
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

  // The user's picks: a colour of the grid, or the colour dialog started with the current colour
  // (Cancel changes nothing).
  void ChooseColor(TColor Value);
  void MoreColorsClick();

  // The 16 colours offered in the grid, in their order.
  static const TColor StandardColors[16];

  QMenu* DropDown() const { return FMenu; }
  std::function<void(QObject* Sender)> OnChange;
  std::function<void(QObject* Sender)> OnClick;
  // Asks the tool tip of a grid cell as the drop-down opens; Hint starts as the colour's identifier.
  std::function<void(QObject* Sender, int Cell, QString& Hint)> OnHint;

 protected:
  void paintEvent(QPaintEvent* Event) override;

 private:
  TColor FColor = clBlack;
  QMenu* FMenu = nullptr;
  QAction* FMoreAction = nullptr;
  QToolButton* FCells[16] = {};
};
