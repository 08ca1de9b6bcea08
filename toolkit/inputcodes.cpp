/*
 * Turns Qt's mouse and keyboard values into the integer codes that TreeView sends with MouseDown
 * and KeyDown. The functions keep no state, and 0 stands for a button or key without a code:
 * TreeView then ignores the press, or emits no KeyDown but still lets Qt handle the key.
 */
#include "toolkit/inputcodes.h"

#include "toolkit/treeview.h"

#include <QKeyEvent>

#include <algorithm>

namespace krellix {

int shiftBits(Qt::KeyboardModifiers modifiers)
{
    // Held keys add up: Ctrl with Alt gives 2 | 4 = 6. Other modifiers, such as the keypad flag,
    // leave no trace.
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
           (modifiers & Qt::AltModifier ? 4 : 0);
}

int buttonCode(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return vbLeftButton;
    case Qt::RightButton:
        return vbRightButton;
    case Qt::MiddleButton:
        return vbMiddleButton;
    default:
        return 0;
    }
}

int windowsKeyCode(const QKeyEvent* event)
{
    const int key = event->key();
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    // Qt numbers the digits by their ASCII codes, so the 7 above the letters passes through as 55,
    // while keypad 7 gives 96 + 7 = 103.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) // digits: '0'..'9', keypad 96..105
        return keypad ? 96 + (key - Qt::Key_0) : key;
    if (key >= Qt::Key_A && key <= Qt::Key_Z) // letters: 'A'..'Z'
        return key;
    // Qt numbers the function keys in one run, so F5 gives 112 + 4 = 116.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);

    struct Code
    {
        int key;
        int code;
        // Differs from code just for plus, minus, period and slash: a keypad plus is 107, another
        // plus 187.
        int keypadCode;
    };
    // Shift+Tab arrives as Key_Backtab, so it shares Tab's 9 and the Shift bit tells them apart.
    static const Code codes[] = {
        {Qt::Key_Backspace, 8, 8},      {Qt::Key_Tab, 9, 9},
        {Qt::Key_Backtab, 9, 9},        {Qt::Key_Clear, 12, 12},
        {Qt::Key_Return, 13, 13},       {Qt::Key_Enter, 13, 13},
        {Qt::Key_Shift, 16, 16},        {Qt::Key_Control, 17, 17},
        {Qt::Key_Alt, 18, 18},          {Qt::Key_Pause, 19, 19},
        {Qt::Key_CapsLock, 20, 20},     {Qt::Key_Escape, 27, 27},
        {Qt::Key_Space, 32, 32},        {Qt::Key_PageUp, 33, 33},
        {Qt::Key_PageDown, 34, 34},     {Qt::Key_End, 35, 35},
        {Qt::Key_Home, 36, 36},         {Qt::Key_Left, 37, 37},
        {Qt::Key_Up, 38, 38},           {Qt::Key_Right, 39, 39},
        {Qt::Key_Down, 40, 40},         {Qt::Key_Print, 44, 44},
        {Qt::Key_Insert, 45, 45},       {Qt::Key_Delete, 46, 46},
        {Qt::Key_Meta, 91, 91},         {Qt::Key_Menu, 93, 93},
        {Qt::Key_Asterisk, 106, 106},   {Qt::Key_Plus, 187, 107},
        {Qt::Key_Minus, 189, 109},      {Qt::Key_Period, 190, 110},
        {Qt::Key_Slash, 191, 111},      {Qt::Key_NumLock, 144, 144},
        {Qt::Key_ScrollLock, 145, 145}, {Qt::Key_Semicolon, 186, 186},
        {Qt::Key_Equal, 187, 187},      {Qt::Key_Comma, 188, 188},
        {Qt::Key_QuoteLeft, 192, 192},  {Qt::Key_BracketLeft, 219, 219},
        {Qt::Key_Backslash, 220, 220},  {Qt::Key_BracketRight, 221, 221},
        {Qt::Key_Apostrophe, 222, 222},
    };
    const auto* found = std::find_if(std::begin(codes), std::end(codes),
                                     [key](const Code& code) { return code.key == key; });
    if (found == std::end(codes))
        return 0;
    return keypad ? found->keypadCode : found->code;
}

} // namespace krellix
