/*
 * Translates Qt's input state into the program's event arguments. ShiftStateOf folds keyboard
 * modifiers and held mouse buttons into one TShiftState mask, and VirtualKeyOf maps a key event's
 * Qt key to a virtual key code, or to 0 when no mapping is given.
 */
#include "platform/ControlEvents.h"

#include <QKeyEvent>

// Each modifier and held button adds its own bit, so Shift with the left button held gives ssShift
// | ssLeft = 9; ssDouble is not set here.
TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons) {
  TShiftState s = 0;
  if (Modifiers & Qt::ShiftModifier) s |= ssShift;
  if (Modifiers & Qt::AltModifier) s |= ssAlt;
  if (Modifiers & Qt::ControlModifier) s |= ssCtrl;
  if (Buttons & Qt::LeftButton) s |= ssLeft;
  if (Buttons & Qt::RightButton) s |= ssRight;
  if (Buttons & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

int VirtualKeyOf(const QKeyEvent& Event) {
  const int k = Event.key();
  // Qt's codes for A to Z and 0 to 9 equal their upper-case character codes, so they pass through
  // unchanged.
  if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) return k;
  // F1 to F12 are consecutive in both numberings, so one offset maps them: F5 gives VK_F1 + 4.
  if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return VK_F1 + (k - Qt::Key_F1);
  switch (k) {
    case Qt::Key_Backspace: return VK_BACK;
    // Qt reports Shift+Tab as Backtab; both are the Tab key here.
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    // Keypad and main-row plus share one Qt key and differ only by the keypad modifier; minus
    // works the same way.
    case Qt::Key_Plus: return (Event.modifiers() & Qt::KeypadModifier) ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Minus: return (Event.modifiers() & Qt::KeypadModifier) ? VK_SUBTRACT : VK_OEM_MINUS;
    default: return 0;
  }
}
