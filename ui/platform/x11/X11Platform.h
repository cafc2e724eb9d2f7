#pragma once

// The X11 platform: every window of the process shares one connection to the X server, opened
// by the first window and closed with the last one (a use count: our window "class"). Each
// window is a child of the host's window with a client-side 32-bit image that XPutImage shows.
// Events are read when the editor's idle asks (pumpEvents), never by a thread of our own. No X11
// call happens before the first window is made. [editor thread]

#include "ui/platform/UiPlatform.h"

#include <vector>

class X11Window;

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

    // Windows sharing the connection; 0 when it is closed.
    int connectionUseCount() const noexcept { return static_cast<int>(windows.size()); }
    bool isConnected() const noexcept { return display != nullptr; }
    // The window "class" name of this process: "Plugin%08x" of the module handle.
    static void className(char (&name)[32]) noexcept;

private:
    friend class X11Window;
    bool acquire() noexcept;
    void releaseWindow(X11Window* window) noexcept;
    void closeIfUnused() noexcept;
    void beginPress(int modifiers, UiPoint screen) noexcept;
    void endPress() noexcept { pressPending = false; }
    X11Window* find(unsigned long id) const noexcept;
    // Reads every pending event of the connection and hands each to its window.
    void pump();

    void* display = nullptr;  // Display*
    std::vector<X11Window*> windows;
    // What the first pointer query in a button dispatch answers (see UiWindowListener).
    bool pressPending = false;
    UiPointerState pressState;
};
