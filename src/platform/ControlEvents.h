#pragma once
// Event arguments in the shape the program's handlers take them: a mouse button, a shift state
// mask and virtual key codes translated from Qt's events, and the close action of a window.
#include <Qt>

class QKeyEvent;

enum TMouseButton { mbLeft, mbRight, mbMiddle };

// What closing a window does with it.
enum TCloseAction { caNone, caHide, caFree, caMinimize };

using TShiftState = unsigned;
constexpr TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32,
                      ssDouble = 64;

// Virtual key codes (the platform's numbers).
enum : int {
  VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12,
  VK_PAUSE = 0x13, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23,
  VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_INSERT = 0x2D,
  VK_DELETE = 0x2E, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D, VK_F1 = 0x70, VK_F2 = 0x71, VK_F12 = 0x7B,
  VK_OEM_PLUS = 0xBB, VK_OEM_MINUS = 0xBD
};

TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons = Qt::NoButton);
// Letters and digits give their upper-case character code; 0 for keys without a code.
int VirtualKeyOf(const QKeyEvent& Event);
inline TMouseButton MouseButtonOf(Qt::MouseButton Button) {
  return Button == Qt::RightButton ? mbRight : Button == Qt::MiddleButton ? mbMiddle : mbLeft;
}
