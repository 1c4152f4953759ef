#pragma once
// A windowed drawing surface whose owner draws the complete picture in OnPaint: optional double
// buffering, optional background fill, no background erase (everything is drawn in Paint), and it
// takes the keyboard focus on a click and, when asked, the arrow keys.
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "platform/ControlEvents.h"

class TZVGLPaintBox : public QWidget {
  Q_OBJECT
 public:
  explicit TZVGLPaintBox(QWidget* AOwner = nullptr);
  ~TZVGLPaintBox() override;

  bool AllowPaintCanvasClipping() const { return FAllowPaintCanvasClipping; }
  void SetAllowPaintCanvasClipping(bool Value);
  bool BufferedPaintCanvas() const { return FBufferedPaintCanvas; }
  void SetBufferedPaintCanvas(bool Value);
  bool WantDefaultBkgrnd() const { return FWantDefaultBkgrnd; }
  void SetWantDefaultBkgrnd(bool Value);
  bool WantArrowKeys() const { return FWantArrowKeys; }
  void SetWantArrowKeys(bool Value) { FWantArrowKeys = Value; }
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);

  // While OnPaint runs: the surface (or its off-screen image). Otherwise a canvas that keeps the
  // pen, brush and font for the next paint and measures text, but draws nothing.
  TCanvas& Canvas();

  std::function<void(QObject* Sender)> OnPaint;
  std::function<void(QObject* Sender)> OnClick;
  std::function<void(QObject* Sender)> OnDblClick;
  std::function<void(QObject* Sender)> OnEnter;
  std::function<void(QObject* Sender)> OnExit;
  std::function<void(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)> OnMouseDown;
  std::function<void(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)> OnMouseUp;
  std::function<void(QObject* Sender, TShiftState Shift, int X, int Y)> OnMouseMove;
  // MousePos in screen coordinates; leaving Handled false lets the parent have the wheel.
  std::function<void(QObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled)>
      OnMouseWheel;
  // Key is a virtual key code; setting it to 0 swallows the key.
  std::function<void(QObject* Sender, int& Key, TShiftState Shift)> OnKeyDown;
  std::function<void(QObject* Sender, int& Key, TShiftState Shift)> OnKeyUp;

 protected:
  virtual void Paint();
  virtual void Click();

  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void keyReleaseEvent(QKeyEvent* Event) override;
  void focusInEvent(QFocusEvent* Event) override;
  void focusOutEvent(QFocusEvent* Event) override;

 private:
  bool FAllowPaintCanvasClipping = true;
  bool FBufferedPaintCanvas = false;
  bool FWantDefaultBkgrnd = false;
  bool FWantArrowKeys = true;
  TColor FColor = clAppWorkSpace;
  bool FPressed = false;
  std::unique_ptr<TCanvas> FIdleCanvas;  // state between paints
  TCanvas* FPaintCanvas = nullptr;       // set while painting
};
