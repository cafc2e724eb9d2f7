#pragma once

// A pointer event as a test sends it to a window with XSendEvent: press, release or motion at
// (x, y) in the window, with `state` held before it (Xlib's masks) and `button` for presses and
// releases.

#include <X11/Xlib.h>

namespace uitest {

inline XEvent pointerEvent(Display* d, Window target, int type, int x, int y, unsigned int state,
                           unsigned int button = 0)
{
    XEvent e{};
    e.xbutton.type = type;
    e.xbutton.display = d;
    e.xbutton.window = target;
    e.xbutton.root = DefaultRootWindow(d);
    e.xbutton.x = x;
    e.xbutton.y = y;
    e.xbutton.x_root = x;
    e.xbutton.y_root = y;
    e.xbutton.state = state;
    e.xbutton.button = button;
    e.xbutton.same_screen = True;
    return e;
}

} // namespace uitest
