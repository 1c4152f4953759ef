/*
 * Hands all drawing to the owner's OnPaint and turns Qt's mouse, wheel, key and focus events into
 * the owner's callbacks. Between paints, Canvas() returns an idle canvas that keeps the pen, brush
 * and font and can measure text. During paintEvent, a real canvas on the widget or on an
 * off-screen image takes its place: it starts from the idle canvas's state and hands its state
 * back when the paint ends. A left press followed by a left release inside the widget counts as a
 * click, which also takes the focus.
 */
#include "components/ZVGLPaintBox.h"

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {
// Holds state and measures text between paints; drawing outside a paint has nowhere to go.
class TIdleCanvas : public TCanvas {
 public:
  // Uses the current font's metrics so text can be sized outside a paint; the height is the font's
  // line height whatever the text holds.
  TSize TextExtent(const QString& Text) const override {
    const QFontMetrics fm(ToQFont(Font()));
    return TSize{fm.horizontalAdvance(Text), fm.height()};
  }

 protected:
  // Every drawing primitive does nothing here.
  void DoLine(TPoint, TPoint) override {}
  void DoPolyline(std::span<const TPoint>) override {}
  void DoPolygon(std::span<const TPoint>) override {}
  void DoEllipse(const TRect&) override {}
  void DoRectangle(const TRect&) override {}
  void DoFillRect(const TRect&) override {}
  void DoTextOut(int, int, const QString&) override {}
};

// Treats every key code from VK_LEFT through VK_DOWN as an arrow.
bool IsArrow(int Key) { return Key >= VK_LEFT && Key <= VK_DOWN; }
}  // namespace

TZVGLPaintBox::TZVGLPaintBox(QWidget* AOwner) : QWidget(AOwner), FIdleCanvas(new TIdleCanvas) {
  // Paint covers every pixel itself (background fill or OnPaint), so Qt skips erasing before each
  // paint.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
  setFocusPolicy(Qt::ClickFocus);
  resize(60, 40);
}

TZVGLPaintBox::~TZVGLPaintBox() = default;

// FPaintCanvas is non-null only while paintEvent's run lambda is executing.
TCanvas& TZVGLPaintBox::Canvas() { return FPaintCanvas ? *FPaintCanvas : *FIdleCanvas; }

void TZVGLPaintBox::SetAllowPaintCanvasClipping(bool Value) {
  if (Value == FAllowPaintCanvasClipping) return;
  FAllowPaintCanvasClipping = Value;
  // Turning clipping off repaints at once; turning it on waits for the next paint.
  if (!Value) repaint();
}

void TZVGLPaintBox::SetBufferedPaintCanvas(bool Value) {
  if (Value == FBufferedPaintCanvas) return;
  FBufferedPaintCanvas = Value;
  repaint();
}

void TZVGLPaintBox::SetWantDefaultBkgrnd(bool Value) {
  if (Value == FWantDefaultBkgrnd) return;
  FWantDefaultBkgrnd = Value;
  repaint();
}

void TZVGLPaintBox::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  update();
}

void TZVGLPaintBox::Paint() {
  // The fill goes through Canvas(), so a call outside paintEvent draws nothing and only leaves the
  // idle canvas's brush changed.
  if (FWantDefaultBkgrnd) {
    TCanvas& c = Canvas();
    c.Brush().Color = FColor;
    c.Brush().Style = bsSolid;
    c.FillRect(TRect{0, 0, width(), height()});
  }
  if (OnPaint) OnPaint(this);
}

// Without private device contexts, unclipped painting reduces to OnPaint drawing the whole picture
// every time; the clipping flag only decides whether turning it off repaints.
void TZVGLPaintBox::paintEvent(QPaintEvent*) {
  auto run = [this](QPaintDevice* device) {
    // The paint canvas starts with the idle canvas's pen, brush and font. The Reset guard copies
    // them back and clears FPaintCanvas even if Paint throws, so state set in OnPaint carries over
    // to the next paint.
    TQtCanvas canvas(device);
    canvas.CopyState(*FIdleCanvas);
    FPaintCanvas = &canvas;
    struct Reset {
      TZVGLPaintBox* self;
      TQtCanvas& canvas;
      ~Reset() {
        self->FIdleCanvas->CopyState(canvas);
        self->FPaintCanvas = nullptr;
      }
    } reset{this, canvas};
    Paint();
  };
  if (FBufferedPaintCanvas) {
    // The image is sized in device pixels (a 60x40 widget at ratio 2 gives 120x80) and tagged with
    // the ratio, so drawing in widget coordinates fills it and drawImage puts it back at logical
    // size. The black fill gives any pixel OnPaint leaves a defined colour.
    const qreal dpr = devicePixelRatioF();
    QImage buffer(size() * dpr, QImage::Format_RGB32);
    buffer.setDevicePixelRatio(dpr);
    buffer.fill(Qt::black);
    run(&buffer);
    QPainter(this).drawImage(0, 0, buffer);
  } else {
    run(this);
  }
}

void TZVGLPaintBox::Click() {
  if (OnClick) OnClick(this);
  // OnClick runs before the focus moves, so OnEnter follows it.
  setFocus(Qt::MouseFocusReason);
}

void TZVGLPaintBox::mousePressEvent(QMouseEvent* Event) {
  if (Event->button() == Qt::LeftButton) FPressed = true;
  if (OnMouseDown) {
    const QPoint p = Event->position().toPoint();
    OnMouseDown(this, MouseButtonOf(Event->button()), ShiftStateOf(Event->modifiers(), Event->buttons()), p.x(),
                p.y());
  }
}

void TZVGLPaintBox::mouseReleaseEvent(QMouseEvent* Event) {
  const QPoint p = Event->position().toPoint();
  // A click needs a left release, an earlier left press on this widget, and the release point
  // inside it; dragging out before releasing gives none. This is computed before FPressed is
  // reset.
  const bool click = Event->button() == Qt::LeftButton && FPressed && rect().contains(p);
  if (Event->button() == Qt::LeftButton) FPressed = false;
  // Click, and with it OnClick, comes before OnMouseUp.
  if (click) Click();
  if (OnMouseUp)
    OnMouseUp(this, MouseButtonOf(Event->button()), ShiftStateOf(Event->modifiers(), Event->buttons()), p.x(),
              p.y());
}

void TZVGLPaintBox::mouseDoubleClickEvent(QMouseEvent* Event) {
  // OnDblClick is raised for the left button only. OnMouseDown is raised for any button, with
  // ssDouble added to the shift state.
  if (Event->button() == Qt::LeftButton && OnDblClick) OnDblClick(this);
  if (OnMouseDown) {
    const QPoint p = Event->position().toPoint();
    OnMouseDown(this, MouseButtonOf(Event->button()),
                ShiftStateOf(Event->modifiers(), Event->buttons()) | ssDouble, p.x(), p.y());
  }
}

void TZVGLPaintBox::mouseMoveEvent(QMouseEvent* Event) {
  if (!OnMouseMove) return;
  const QPoint p = Event->position().toPoint();
  OnMouseMove(this, ShiftStateOf(Event->modifiers(), Event->buttons()), p.x(), p.y());
}

void TZVGLPaintBox::wheelEvent(QWheelEvent* Event) {
  bool handled = false;
  if (OnMouseWheel) {
    const QPoint g = Event->globalPosition().toPoint();
    OnMouseWheel(this, ShiftStateOf(Event->modifiers(), Event->buttons()), Event->angleDelta().y(),
                 TPoint{g.x(), g.y()}, handled);
  }
  // An unhandled wheel event is left unaccepted, so Qt passes it on to the parent.
  Event->setAccepted(handled);
}

void TZVGLPaintBox::keyPressEvent(QKeyEvent* Event) {
  int key = VirtualKeyOf(*Event);
  // With WantArrowKeys false, right and down focus the next control, left and up the previous one,
  // and OnKeyDown never sees the arrow.
  if (IsArrow(key) && !FWantArrowKeys) {
    // Arrows move the focus as they do between a form's controls.
    focusNextPrevChild(key == VK_RIGHT || key == VK_DOWN);
    return;
  }
  const int original = key;
  if (OnKeyDown && key != 0) OnKeyDown(this, key, ShiftStateOf(Event->modifiers()));
  // The key is consumed when OnKeyDown turned a nonzero key into 0, and for every arrow, so arrows
  // never reach the parent. Other keys go to QWidget's default handling.
  if ((original != 0 && key == 0) || IsArrow(original))
    Event->accept();
  else
    QWidget::keyPressEvent(Event);
}

void TZVGLPaintBox::keyReleaseEvent(QKeyEvent* Event) {
  int key = VirtualKeyOf(*Event);
  // OnKeyUp is called even for key 0, and any change it makes to Key is ignored.
  if (OnKeyUp) OnKeyUp(this, key, ShiftStateOf(Event->modifiers()));
  QWidget::keyReleaseEvent(Event);
}

void TZVGLPaintBox::focusInEvent(QFocusEvent* Event) {
  QWidget::focusInEvent(Event);
  if (OnEnter) OnEnter(this);
}

void TZVGLPaintBox::focusOutEvent(QFocusEvent* Event) {
  QWidget::focusOutEvent(Event);
  if (OnExit) OnExit(this);
}
