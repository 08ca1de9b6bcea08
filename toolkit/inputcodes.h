#pragma once

#include <Qt>

class QKeyEvent;

namespace krellix {

// The codes the window's handlers receive for the mouse and the keyboard: buttons 1 left,
// 2 right, 4 middle; shift bits 1 Shift, 2 Ctrl, 4 Alt; the classic virtual-key codes.
int shiftBits(Qt::KeyboardModifiers modifiers);
int buttonCode(Qt::MouseButton button);
// 0 for keys that have no code.
int windowsKeyCode(const QKeyEvent* event);

} // namespace krellix
