/*
 * Opens and closes a display connection, fetches its atoms, makes cursors on demand and lets
 * callers find out whether their requests failed. Errors reach the counter through the platform's
 * handler, which knows a connection only while it is registered, so registration spans nearly the
 * whole life of the display.
 */
#include "ui/platform/x11/X11Connection.h"

#include "ui/platform/x11/X11Platform.h"

#include <X11/cursorfont.h>

namespace tessivane {

std::unique_ptr<X11Connection> X11Connection::open(X11Platform& platform)
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return nullptr;
    std::unique_ptr<X11Connection> connection(new X11Connection(platform, d));
    // Registered before the first request, so that its errors are counted here. The platform keeps
    // this address, which stays fixed on the heap.
    platform.addConnection(*connection);

    // The order must match the fields of X11Atoms, which are filled by position; the assertion
    // below checks only the number.
    const char* names[] = {"XdndAware",      "XdndEnter",      "XdndPosition",  "XdndStatus",
                           "XdndLeave",      "XdndDrop",       "XdndFinished",  "XdndSelection",
                           "XdndTypeList",   "XdndActionCopy", "XdndActionMove", "text/uri-list",
                           "text/plain;charset=utf-8", "UTF8_STRING", "text/plain",
                           "TESSIVANE_DROP", "_XEMBED_INFO"};
    constexpr int count = static_cast<int>(sizeof names / sizeof names[0]);
    Atom values[count];
    XInternAtoms(d, const_cast<char**>(names), count, False, values);
    static_assert(sizeof(X11Atoms) == count * sizeof(Atom), "one atom per name");
    connection->names = {values[0],  values[1],  values[2],  values[3],  values[4],  values[5],
                         values[6],  values[7],  values[8],  values[9],  values[10], values[11],
                         values[12], values[13], values[14], values[15], values[16]};
    return connection;
}

X11Connection::X11Connection(X11Platform& owner, Display* display) noexcept : platform(owner), handle(display) {}

X11Connection::~X11Connection()
{
    for (Cursor& c : cursors) {
        if (c)
            XFreeCursor(handle, c);
        c = 0;
    }
    // Brings in the errors of earlier requests while the connection is still registered to count
    // them.
    XSync(handle, False);
    // Off the platform's list first: from here on, errors of this display are not ours.
    platform.removeConnection(*this);
    XCloseDisplay(handle);
}

Cursor X11Connection::cursor(UiPlatformCursor kind)
{
    const int index = static_cast<int>(kind);
    if (index <= 0 || index >= 7)
        return 0;
    // Size north-east to south-west and north-west to south-east: the font has no diagonal
    // double arrows; the corner arrows are the standard stand-ins.
    static constexpr unsigned int shapes[7] = {0,          XC_watch, XC_sb_h_double_arrow,
                                               XC_sb_v_double_arrow, XC_fleur,
                                               XC_bottom_left_corner, XC_bottom_right_corner};
    // Cached until the destructor frees it, so callers must not free it themselves.
    if (!cursors[index])
        cursors[index] = XCreateFontCursor(handle, shapes[index]);
    return cursors[index];
}

X11Connection::ErrorTrap::ErrorTrap(X11Connection& c) : connection(c)
{
    // Errors arrive late: without this round trip, one from an earlier request would be counted
    // after start and blamed on the trapped ones.
    XSync(connection.handle, False);
    start = connection.errors.load(std::memory_order_relaxed);
}

bool X11Connection::ErrorTrap::failed()
{
    XSync(connection.handle, False);
    return connection.errors.load(std::memory_order_relaxed) != start;
}

} // namespace tessivane
