#pragma once
// A label that opens its link (a web or mail address) when clicked, in an underlined blue font
// while the mouse is over it.
#include <QLabel>
#include <QUrl>
#include <functional>

class THyperLinkLabel : public QLabel {
  Q_OBJECT
 public:
  explicit THyperLinkLabel(const QString& Caption = QString(), QWidget* Parent = nullptr);

  QString Link() const { return FLink; }
  void SetLink(const QString& Value) { FLink = Value; }
  bool Hot() const { return FHot; }
  // Opens the link the way the desktop opens addresses; false when it could not.
  bool OpenLink();

  // Tests replace the desktop; an empty function gives it back.
  static void SetUrlOpener(std::function<bool(const QUrl&)> Opener);

 protected:
  void enterEvent(QEnterEvent* Event) override;
  void leaveEvent(QEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;

 private:
  void SetHot(bool Value);
  QString FLink;
  bool FHot = false;
  QFont FNormalFont;
  QPalette FNormalPalette;
};
