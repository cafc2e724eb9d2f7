#pragma once

// The drag-and-drop protocol (XDND, version 5) for one window: it announces the window as a
// target, answers the source's position messages, fetches the dropped data when the drop comes
// and hands the listener the local file names of a text/uri-list, or else one text.
// [main-thread] of its window

#include "ui/platform/UiPlatform.h"
#include "ui/platform/x11/X11Connection.h"

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace tessivane {

class X11DropTarget {
public:
    X11DropTarget(X11Connection& connection, Window window, Window root) noexcept
        : connection(connection), window(window), root(root)
    {
    }

    // Announces (XdndAware) or withdraws the window as a drop target.
    void setEnabled(bool enabled);
    // One of the source's messages; other client messages are left alone.
    void handleClientMessage(const XClientMessageEvent& message, UiWindowListener* listener);
    // The dropped data has arrived: `listener` gets it. Nothing may touch the window after this
    // call: the listener may delete it.
    void handleSelection(const XSelectionEvent& selection, UiWindowListener* listener);

    // The local file names of a text/uri-list: "file://[host]/path" lines, percent-decoded;
    // comments, other schemes and names that do not fit are left out.
    static std::vector<std::string> fileNamesOf(const std::string& list);

private:
    Display* dpy() const noexcept { return connection.display(); }
    const X11Atoms& atoms() const noexcept { return connection.atoms(); }
    void sendToSource(Atom type, long l1, long l2, long l3, long l4);
    void reset() noexcept;

    X11Connection& connection;
    Window window;
    Window root;
    // The drag that is over us.
    Window source = 0;
    Atom type = None;
    UiPoint point;
    bool dropPending = false;
};

} // namespace tessivane
