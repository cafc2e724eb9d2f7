#pragma once

// The X11 platform. Every window is a child of the host's window on a connection of its own,
// opened with the window and closed with it: editors of several instances may then be opened,
// idled and closed on several threads at once, each reading only its own connection, with no
// lock on any of them. Each window has a client-side 32-bit image that XPutImage shows; its
// events are read when the editor's idle asks (pumpEvents), never by a thread of our own. No X11
// call happens before the first window is made.
//
// What the process shares is in this object: the list of our connections, so that the one
// error handler Xlib has per process swallows their errors and passes every other connection's
// to the handler that was there before. [thread-safe]

#include "ui/platform/UiPlatform.h"

#include <mutex>
#include <vector>

namespace tessivane {

class X11Connection;

class X11Platform final : public UiPlatform {
public:
    X11Platform() noexcept = default;
    ~X11Platform() override;

    UiPlatformWindow* createWindow(void* parent, int width, int height,
                                   UiWindowListener* listener) override;
    UiPointerState pointerState(UiPlatformWindow* window) override;
    std::uint32_t doubleClickTime() const noexcept override;
    std::uint32_t ticks() override;
    void sleep(std::uint32_t milliseconds) override;
    double screenScale() override;

    // Connections open now (one per window); 0 when there is none.
    int connectionUseCount() const;
    bool isConnected() const { return connectionUseCount() != 0; }
    // The window "class" name of this process: "Plugin%08x" of the module handle.
    static void className(char (&name)[32]) noexcept;

    // The error handler's question: whether `display` is one of our connections (its error is
    // then counted there and swallowed).
    bool takeErrorOf(const void* display) noexcept;

private:
    friend class X11Connection;
    // The first connection installs our error handler, the last one gives the previous back.
    void addConnection(X11Connection& connection);
    void removeConnection(X11Connection& connection) noexcept;

    mutable std::mutex mutex;
    std::vector<X11Connection*> connections;
};

} // namespace tessivane
