#include "components/ZVFormPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "platform/IniFile.h"
#include "platform/UiServices.h"

namespace {

std::optional<TRect> g_testWorkArea;
std::optional<QMargins> g_testFrameMargins;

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

void TZVFormPlacement::SetTestFrameMargins(std::optional<QMargins> Margins) { g_testFrameMargins = Margins; }

QMargins TZVFormPlacement::FrameMargins() const {
  if (g_testFrameMargins) return *g_testFrameMargins;
  const QWindow* w = FForm->windowHandle();
  return w && FForm->isVisible() ? w->frameMargins() : QMargins();
}

TRect TZVFormPlacement::GetBounds() const { return FromQRect(FForm->geometry().marginsAdded(FrameMargins())); }

void TZVFormPlacement::SetBounds(const TRect& Bounds) {
  const QMargins m = FrameMargins();
  FForm->setGeometry(QRect(Bounds.Left + m.left(), Bounds.Top + m.top(), Bounds.Width() - m.left() - m.right(),
                           Bounds.Height() - m.top() - m.bottom()));
}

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

TRect TZVFormPlacement::GetWorkArea() const { return WorkAreas().front(); }

std::vector<TRect> TZVFormPlacement::WorkAreas() {
  if (g_testWorkArea) return {*g_testWorkArea};
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (!primary) return {TRect{0, 0, 640, 480}};
  std::vector<TRect> areas{FromQRect(primary->availableGeometry())};
  for (const QScreen* screen : QGuiApplication::screens())
    if (screen != primary) areas.push_back(FromQRect(screen->availableGeometry()));
  return areas;
}

namespace {

// The work area R lies mostly on; the first one when it lies on none.
const TRect* MostCovered(const TRect& R, const std::vector<TRect>& WorkAreas) {
  const TRect* work = &WorkAreas.front();
  long long most = 0;
  for (const TRect& w : WorkAreas) {
    const long long cx = std::min(R.Right, w.Right) - std::max(R.Left, w.Left);
    const long long cy = std::min(R.Bottom, w.Bottom) - std::max(R.Top, w.Top);
    if (cx > 0 && cy > 0 && cx * cy > most) {
      most = cx * cy;
      work = &w;
    }
  }
  return work;
}

// R at least Least big, grown from its top-left corner; an edge that lay inside the work area
// before stays inside it.
TRect GrowTo(const TRect& R, QSize Least, const std::vector<TRect>& WorkAreas) {
  if (WorkAreas.empty()) return R;
  const TRect& a = *MostCovered(R, WorkAreas);
  TRect g = R;
  g.Right = std::max(R.Right, R.Left + std::min(Least.width(), a.Width()));
  g.Bottom = std::max(R.Bottom, R.Top + std::min(Least.height(), a.Height()));
  const int dx = R.Right <= a.Right ? std::max(0, g.Right - a.Right) : 0;
  const int dy = R.Bottom <= a.Bottom ? std::max(0, g.Bottom - a.Bottom) : 0;
  return TRect{g.Left - dx, g.Top - dy, g.Right - dx, g.Bottom - dy};
}

}  // namespace

TRect PlaceInWorkArea(const TRect& Stored, const std::vector<TRect>& WorkAreas) {
  if (WorkAreas.empty()) return Stored;
  const TRect* work = MostCovered(Stored, WorkAreas);
  TRect r = Stored;
  // A window stored on a larger screen would hide its edges (status bar, tabs) beyond this one.
  if (r.Width() > work->Width()) {
    r.Left = work->Left;
    r.Right = work->Right;
  }
  if (r.Height() > work->Height()) {
    r.Top = work->Top;
    r.Bottom = work->Bottom;
  }
  if (r.Left > work->Right - 10 || r.Right < work->Left + 10) {
    r.Right = work->Left + r.Width();
    r.Left = work->Left;
  }
  if (r.Top > work->Bottom - 10 || r.Top < work->Top + 10) {
    r.Bottom = work->Top + r.Height();
    r.Top = work->Top;
  }
  return r;
}

void TZVFormPlacement::Loaded() { RestorePlacement(); }

void TZVFormPlacement::RestorePlacement() {
  if (FSaveName.isEmpty()) return;
  FDesignedPos = FForm->pos();
  FDesignedSize = FForm->size();
  ApplyPlacement();
}

void TZVFormPlacement::ApplyPlacement() {
  const std::vector<TRect> areas = WorkAreas();
  const TRect work = areas.front();
  const int ww = work.Width(), wh = work.Height();

  // The form's bounds: its designed client area with the frame around it.
  const QMargins frame = FrameMargins();
  const int frameWidth = frame.left() + frame.right(), frameHeight = frame.top() + frame.bottom();
  int left = FDesignedPos.x(), top = FDesignedPos.y();
  int w = FDesignedSize.width() + frameWidth, h = FDesignedSize.height() + frameHeight;
  bool maximized = FForm->windowState() & Qt::WindowMaximized;
  // The window cannot be made smaller than its layout allows: a place worked out for a smaller
  // size would leave its right or bottom part beyond the work area.
  const QSize least = FForm->minimumSize().expandedTo(FForm->minimumSizeHint()).grownBy(frame);

  if (FDefaultAutoPlacement != dpNone) {
    if (FDefaultAutoSizing) {
      w = FAutoSizingWidth * ww / 100;
      h = FAutoSizingHeight * wh / 100;
    }
    w = std::min(std::max(w, least.width()), ww);
    h = std::min(std::max(h, least.height()), wh);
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
      r.Right = r.Left + FDesignedSize.width() + frameWidth;
      r.Bottom = r.Top + FDesignedSize.height() + frameHeight;
    }
  }

  // A stored place smaller than the window can be grows, without leaving the work area where it
  // lay on it.
  r = GrowTo(r, least, areas);
  SetBounds(PlaceInWorkArea(r, areas));
  if (FSaveSize && maximized) FForm->setWindowState(FForm->windowState() | Qt::WindowMaximized);
  FPlacedMargins = frame;
  FPlacedGeometry = FForm->geometry();
  FAwaitFrame = frame.isNull();
}

void TZVFormPlacement::FrameChanged() {
  if (!FAwaitFrame || !FForm->isVisible() ||
      (FForm->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
    return;
  if (FrameMargins() == FPlacedMargins) return;
  // A form moved or sized since is where its owner wants it; one only grown to what its layout
  // needs now is not.
  const QRect now = FForm->geometry();
  const QSize least = FForm->minimumSize().expandedTo(FForm->minimumSizeHint());
  const QMargins m = FrameMargins();
  // The window system may have moved the form by its new frame: the frame's corner tells.
  const QPoint frameNow = now.topLeft() - QPoint(m.left(), m.top());
  const QPoint framePlaced = FPlacedGeometry.topLeft() - QPoint(FPlacedMargins.left(), FPlacedMargins.top());
  if ((now.topLeft() != FPlacedGeometry.topLeft() && frameNow != framePlaced) ||
      (now.size() != FPlacedGeometry.size() && now.size() != FPlacedGeometry.size().expandedTo(least))) {
    FAwaitFrame = false;
    return;
  }
  ApplyPlacement();
}

void TZVFormPlacement::SavePlacement() {
  if (FSaveName.isEmpty()) return;
  // The normal bounds, so that a maximized or minimized window stores where it returns to.
  QRect client = FForm->geometry();
  const Qt::WindowStates state = FForm->windowState();
  if (state & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) {
    const QRect normal = FForm->normalGeometry();
    if (normal.isValid()) client = normal;
  }
  // A maximized window's frame is not the one it returns to.
  const bool normalState = !(state & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
  const QRect bounds = client.marginsAdded(normalState ? FrameMargins() : FNormalMargins);
  const int left = bounds.x(), top = bounds.y(), w = bounds.width(), h = bounds.height();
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
    const TRect frame = GetBounds();
    int x = frame.Left, y = frame.Top;
    PositionChanging(x, y, frame.Width(), frame.Height());
    if (x != frame.Left || y != frame.Top) {
      FSnapping = true;
      SetBounds(TRect{x, y, x + frame.Width(), y + frame.Height()});
      FSnapping = false;
    }
  }
  if (Watched == FForm && FForm->isVisible() &&
      !(FForm->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
    FNormalMargins = FrameMargins();
  // The window manager frames a window after it is mapped, and tells so a little later.
  if (Watched == FForm && FAwaitFrame) {
    if (Event->type() == QEvent::Show)
      for (int delay : {0, 50, 200, 500}) QTimer::singleShot(delay, this, [this] { FrameChanged(); });
    else if (Event->type() == QEvent::Move || Event->type() == QEvent::Resize)
      FrameChanged();
  }
  return QObject::eventFilter(Watched, Event);
}
