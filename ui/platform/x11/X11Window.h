#pragma once

// A window of ours on the X server: a child of the host's window, on a connection of its own,
// with a client-side 32-bit image that XPutImage shows. It takes pointer input only (presses,
// releases, motion while a button is held) and never keyboard focus, so every key reaches the
// host; the XEmbed info tells embedding hosts that it is mapped. [main-thread] of the thread
// that made it

#include "ui/platform/UiPlatform.h"
#include "ui/platform/x11/X11Connection.h"
#include "ui/platform/x11/X11DropTarget.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>
#include <optional>
#include <vector>

namespace tessivane {

class X11Platform;

class X11Window final : public UiPlatformWindow {
public:
    // nullptr when there is no server, the parent does not exist or has no true-colour visual.
    // The window exists on the server when this returns.
    static std::unique_ptr<X11Window> create(X11Platform& platform, Window parent, int width,
                                             int height, UiWindowListener* listener);
    ~X11Window() override;

    UiPixelImage& image() noexcept override { return pixelImage; }
    void present(const UiRect& area) override;
    UiPoint screenOrigin() override;
    void pumpEvents() override;
    bool takeLeftButtonPress() override;
    std::uint32_t eventTime() const noexcept override { return currentEventTime; }
    void setCursor(UiPlatformCursor kind) override;
    bool setDropTarget(bool enabled) override;
    bool isAlive() const noexcept override { return alive; }
    void* nativeHandle() const noexcept override
    {
        return reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
    }

    // What the pointer holds now; during a press's dispatch, the press itself.
    UiPointerState pointerState();
    // Events the server has sent that wait to be handled (what is readable counts too).
    int queuedEvents();

private:
    X11Window(X11Platform& platform, std::unique_ptr<X11Connection> connection,
              UiWindowListener* listener);
    bool make(Window parent, int width, int height);
    Display* dpy() const noexcept { return connection->display(); }
    // One event; nothing may touch this object after a listener call: it may delete us.
    void handle(XEvent& event);
    void paint(const XExposeEvent& first);

    X11Platform& platform;
    std::unique_ptr<X11Connection> connection;
    UiWindowListener* listener;
    Window id = 0;
    Window root = 0;
    GC gc = nullptr;
    Colormap colormap = 0;
    XImage* ximage = nullptr;
    std::vector<std::uint32_t> storage;
    UiPixelImage pixelImage;
    std::optional<X11DropTarget> drop;
    bool alive = false;
    std::uint32_t currentEventTime = 0;
    // False once the window is deleted: a pump or a press dispatch holding a copy stops there.
    std::shared_ptr<bool> exists = std::make_shared<bool>(true);
    // What the first pointer query in a button dispatch answers (see UiWindowListener).
    bool pressPending = false;
    UiPointerState pressState;
};

} // namespace tessivane
