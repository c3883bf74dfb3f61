#pragma once
// What a mouse event on the drawing surface carries besides its position:
// the keys held and the buttons held (a button being released is no longer
// among them).
#include <Qt>

namespace lx {

struct TShiftState {
    Qt::KeyboardModifiers Keys = Qt::NoModifier;
    Qt::MouseButtons Buttons = Qt::NoButton;

    // Exactly these keys and buttons, nothing more.
    bool Is(Qt::KeyboardModifiers keys, Qt::MouseButtons buttons = Qt::NoButton) const
    {
        return Keys == keys && Buttons == buttons;
    }
    bool Has(Qt::KeyboardModifier key) const { return Keys.testFlag(key); }
    bool Has(Qt::MouseButton button) const { return Buttons.testFlag(button); }
};

} // namespace lx
