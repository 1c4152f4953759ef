#include "components/ZVFormPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "platform/IniFile.h"
#include "platform/UiServices.h"

namespace {

std::optional<TRect> g_testWorkArea;

// Stored coordinates are outside input: anything beyond what a screen can hold is no window.
constexpr int kMaxCoord = 32767;
constexpr int kMaxExtent = 32767;

QWidget* CheckOwner(QObject* AOwner) {
  auto* form = qobject_cast<QWidget*>(AOwner);
  if (!form || !form->isWindow()) throw EFormPlacementError(QStringLiteral("Control parent must be a form!"));
  for (QObject* child : form->children())
    if (qobject_cast<TZVFormPlacement*>(child))
      throw EFormPlacementError(QStringLiteral("The form already contains a TZVFormPlacement component"));
  return form;
}

bool IsSizeable(const QWidget* Form) {
  if (Form->windowFlags() & Qt::MSWindowsFixedSizeDialogHint) return false;
  return Form->minimumSize() != Form->maximumSize();
}

int ClampCoord(int v) { return std::clamp(v, -kMaxCoord, kMaxCoord); }

}  // namespace

TZVFormPlacement::TZVFormPlacement(QObject* AOwner) : QObject(nullptr), FForm(CheckOwner(AOwner)) {
  setParent(FForm);
  FSaveSize = IsSizeable(FForm);
  FSaveKey = FForm->objectName();
  FForm->installEventFilter(this);
}

TZVFormPlacement::~TZVFormPlacement() {
  SavePlacement();
  FForm->removeEventFilter(this);
}

void TZVFormPlacement::SetTestWorkArea(std::optional<TRect> WorkArea) { g_testWorkArea = WorkArea; }

void TZVFormPlacement::SetMagnetDistance(int Value) {
  if (Value >= 1 && Value <= 60) FMagnetDistance = Value;
}

void TZVFormPlacement::SetDefaultAutoPlacement(TDefaultAutoPlacement Value) {
  FDefaultAutoPlacement = Value;
  if (Value == dpNone) FDefaultAutoSizing = false;
}

void TZVFormPlacement::SetDefaultAutoSizing(bool Value) {
  if (Value && FDefaultAutoPlacement == dpNone) {
    ShowAutoSizingMessage();
    return;
  }
  FDefaultAutoSizing = Value;
}

void TZVFormPlacement::SetAutoSizingHeight(int Value) {
  if (Value < 10 || Value > 100) {
    ShowAutoSizingMessage();
    return;
  }
  FAutoSizingHeight = Value;
}

void TZVFormPlacement::SetAutoSizingWidth(int Value) {
  if (Value < 10 || Value > 100) {
    ShowAutoSizingMessage();
    return;
  }
  FAutoSizingWidth = Value;
}

void TZVFormPlacement::ShowAutoSizingMessage() {
  UiServices().Beep();
  UiServices().MessageDlg(
      QStringLiteral("- Default autosizing is disabled when DefaultAutoPlacement is dpNone.\n\r"
                     "- Autosizing values must be within the range 10..100."),
      mtInformation, mbOKOnly, 0);
}

QString TZVFormPlacement::GetSaveKey() const { return FSaveKey.isEmpty() ? FForm->objectName() : FSaveKey; }

TRect TZVFormPlacement::GetWorkArea() const {
  if (g_testWorkArea) return *g_testWorkArea;
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return TRect{0, 0, 640, 480};
  return FromQRect(screen->availableGeometry());
}

void TZVFormPlacement::Loaded() { RestorePlacement(); }

void TZVFormPlacement::RestorePlacement() {
  if (FSaveName.isEmpty()) return;
  const TRect work = GetWorkArea();
  const int ww = work.Width(), wh = work.Height();

  int left = FForm->x(), top = FForm->y();
  int w = FForm->width(), h = FForm->height();
  bool maximized = FForm->windowState() & Qt::WindowMaximized;

  if (FDefaultAutoPlacement != dpNone) {
    if (FDefaultAutoSizing) {
      w = FAutoSizingWidth * ww / 100;
      h = FAutoSizingHeight * wh / 100;
    }
    switch (FDefaultAutoPlacement) {
      case dpCentered:
        left = work.Left + (ww - w) / 2;
        top = work.Top + (wh - h) / 2;
        break;
      case dpTopLeft: left = work.Left; top = work.Top; break;
      case dpTopRight: left = work.Right - w; top = work.Top; break;
      case dpBottomLeft: left = work.Left; top = work.Bottom - h; break;
      case dpBottomRight: left = work.Right - w; top = work.Bottom - h; break;
      case dpNone: break;
    }
  }

  TRect r;
  {
    const TIniFile ini(FSaveName);
    const QString key = GetSaveKey();
    r.Left = ClampCoord(ini.ReadInteger(key, QStringLiteral("Left"), left));
    r.Top = ClampCoord(ini.ReadInteger(key, QStringLiteral("Top"), top));
    if (FSaveSize) {
      // A stored box with no area or larger than any screen keeps the default size.
      const long long sw = static_cast<long long>(ini.ReadInteger(key, QStringLiteral("Right"), r.Left + w)) - r.Left;
      const long long sh = static_cast<long long>(ini.ReadInteger(key, QStringLiteral("Bottom"), r.Top + h)) - r.Top;
      r.Right = r.Left + (sw > 0 && sw <= kMaxExtent ? static_cast<int>(sw) : w);
      r.Bottom = r.Top + (sh > 0 && sh <= kMaxExtent ? static_cast<int>(sh) : h);
      maximized = ini.ReadBool(key, QStringLiteral("Maximized"), maximized);
    } else {
      r.Right = r.Left + FForm->width();
      r.Bottom = r.Top + FForm->height();
    }
  }

  if (r.Left > work.Right - 10 || r.Right < work.Left + 10) {
    r.Right = work.Left + r.Width();
    r.Left = work.Left;
  }
  if (r.Top > work.Bottom - 10 || r.Top < work.Top + 10) {
    r.Bottom = work.Top + r.Height();
    r.Top = work.Top;
  }

  FForm->move(r.Left, r.Top);
  FForm->resize(r.Width(), r.Height());
  if (FSaveSize && maximized) FForm->setWindowState(FForm->windowState() | Qt::WindowMaximized);
}

void TZVFormPlacement::SavePlacement() {
  if (FSaveName.isEmpty()) return;
  // The normal bounds, so that a maximized or minimized window stores where it returns to.
  int left = FForm->x(), top = FForm->y(), w = FForm->width(), h = FForm->height();
  const Qt::WindowStates state = FForm->windowState();
  if (state & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) {
    const QRect normal = FForm->normalGeometry();
    if (normal.isValid()) {
      const QPoint frame = FForm->geometry().topLeft() - FForm->pos();
      left = normal.x() - frame.x();
      top = normal.y() - frame.y();
      w = normal.width();
      h = normal.height();
    }
  }
  TIniFile ini(FSaveName);
  const QString key = GetSaveKey();
  ini.WriteInteger(key, QStringLiteral("Left"), left);
  ini.WriteInteger(key, QStringLiteral("Top"), top);
  if (FSaveSize) {
    ini.WriteInteger(key, QStringLiteral("Right"), left + w);
    ini.WriteInteger(key, QStringLiteral("Bottom"), top + h);
    ini.WriteBool(key, QStringLiteral("Maximized"), state & Qt::WindowMaximized);
  }
}

void TZVFormPlacement::PositionChanging(int& X, int& Y, int CX, int CY) const {
  if (!FMagnet) return;
  const TRect w = GetWorkArea();
  const int d = FMagnetDistance;
  if (!FScreenBound) {
    if (w.Left - d < X && X < w.Left + d) X = w.Left;
    if (w.Top - d < Y && Y < w.Top + d) Y = w.Top;
    if (w.Bottom - d < Y + CY && Y + CY < w.Bottom + d) Y = w.Bottom - CY;
    if (w.Right - d < X + CX && X + CX < w.Right + d) X = w.Right - CX;
  } else {
    if (X < w.Left + d) X = w.Left;
    if (Y < w.Top + d) Y = w.Top;
    if (Y + CY > w.Bottom - d) Y = w.Bottom - CY;
    if (X + CX > w.Right - d) X = w.Right - CX;
  }
}

// Qt reports a move after the window system made it; the magnet then puts the window where the
// rule says. The rule's result is a fixed point of the rule, so the correction does not repeat.
bool TZVFormPlacement::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == FForm && (Event->type() == QEvent::Move || Event->type() == QEvent::Resize) && FMagnet &&
      !FSnapping && FForm->isVisible() &&
      !(FForm->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))) {
    const QRect frame = FForm->frameGeometry();
    int x = frame.x(), y = frame.y();
    PositionChanging(x, y, frame.width(), frame.height());
    if (x != frame.x() || y != frame.y()) {
      FSnapping = true;
      FForm->move(x, y);
      FSnapping = false;
    }
  }
  return QObject::eventFilter(Watched, Event);
}
