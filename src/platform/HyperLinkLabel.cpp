/*
 * Turns a label into a clickable link. On hover it saves the current font and palette and swaps in
 * an underlined blue version, and on leave it restores the saved ones. A left-button release
 * inside the label opens FLink through a process-wide opener function, or through the desktop
 * services when none is set.
 */
#include "platform/HyperLinkLabel.h"

#include <QDesktopServices>
#include <QMouseEvent>

namespace {
// Shared by every label in the process; empty until SetUrlOpener installs a function.
std::function<bool(const QUrl&)> g_opener;
}

THyperLinkLabel::THyperLinkLabel(const QString& Caption, QWidget* Parent) : QLabel(Caption, Parent) {
  setCursor(Qt::PointingHandCursor);
}

void THyperLinkLabel::SetUrlOpener(std::function<bool(const QUrl&)> Opener) { g_opener = std::move(Opener); }

bool THyperLinkLabel::OpenLink() {
  if (FLink.isEmpty()) return false;
  QUrl url(FLink);
  // A link with no scheme, such as a bare host name, is reparsed as user input so that Qt supplies
  // one.
  if (url.scheme().isEmpty()) url = QUrl::fromUserInput(FLink);
  return g_opener ? g_opener(url) : QDesktopServices::openUrl(url);
}

void THyperLinkLabel::SetHot(bool Value) {
  // Without this early return, a second enter would overwrite the saved normal font and palette
  // with the hot ones, and leaving could never restore them.
  if (Value == FHot) return;
  FHot = Value;
  if (Value) {
    FNormalFont = font();
    FNormalPalette = palette();
    QFont f = FNormalFont;
    f.setUnderline(true);
    setFont(f);
    QPalette pal = FNormalPalette;
    pal.setColor(QPalette::WindowText, Qt::blue);
    setPalette(pal);
  } else {
    setFont(FNormalFont);
    setPalette(FNormalPalette);
  }
}

void THyperLinkLabel::enterEvent(QEnterEvent* Event) {
  QLabel::enterEvent(Event);
  SetHot(true);
}

void THyperLinkLabel::leaveEvent(QEvent* Event) {
  QLabel::leaveEvent(Event);
  SetHot(false);
}

void THyperLinkLabel::mouseReleaseEvent(QMouseEvent* Event) {
  QLabel::mouseReleaseEvent(Event);
  // A release outside the label does not open the link, so dragging off the label cancels the
  // click.
  if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint())) OpenLink();
}
