#include "ui/platform/x11/X11Window.h"

#include "ui/UiModifier.h"
#include "ui/platform/x11/X11Platform.h"

#include <X11/Xatom.h>

#include <cstring>

namespace tessivane {

namespace {

// XEmbed: protocol version 0, and the flag that says the window is mapped.
constexpr long kXembedVersion = 0;
constexpr long kXembedMapped = 1;

// Presses, releases and motion while a button is held: what a drag follows. No key events and
// no focus: keys go to the host's window, the parent, as if we were not there.
constexpr long kEventMask =
    ExposureMask | ButtonPressMask | ButtonReleaseMask | ButtonMotionMask | StructureNotifyMask;

int modifiersOf(unsigned int state) noexcept
{
    int m = 0;
    if (state & Button1Mask)
        m |= kLeftButton;
    if (state & Button2Mask)
        m |= kMiddleButton;
    if (state & Button3Mask)
        m |= kRightButton;
    if (state & ShiftMask)
        m |= kShiftKey;
    if (state & ControlMask)
        m |= kControlKey;
    if (state & Mod1Mask)
        m |= kAltKey;
    return m;
}

int buttonBit(unsigned int button) noexcept
{
    return button == Button1 ? kLeftButton : button == Button2 ? kMiddleButton
                                          : button == Button3 ? kRightButton : 0;
}

bool hostIsLittleEndian() noexcept
{
    const std::uint32_t one = 1;
    unsigned char first;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

}  // namespace

std::unique_ptr<X11Window> X11Window::create(X11Platform& platform, Window parent, int width,
                                             int height, UiWindowListener* listener)
{
    std::unique_ptr<X11Connection> connection = X11Connection::open(platform);
    if (!connection)
        return nullptr;
    std::unique_ptr<X11Window> window(new X11Window(platform, std::move(connection), listener));
    if (!window->make(parent, width, height))
        return nullptr;  // the destructor closes the connection again
    return window;
}

X11Window::X11Window(X11Platform& owner, std::unique_ptr<X11Connection> c, UiWindowListener* l)
    : platform(owner), connection(std::move(c)), listener(l)
{
}

bool X11Window::make(Window parent, int width, int height)
{
    Display* d = dpy();
    X11Connection::ErrorTrap trap(*connection);
    XWindowAttributes parentAttributes;
    if (!XGetWindowAttributes(d, parent, &parentAttributes) || trap.failed())
        return false;
    // Our image is 0x00RRGGBB in 32 bits: a 24-bit true-colour visual shows it as it is.
    const int screen = XScreenNumberOfScreen(parentAttributes.screen);
    XVisualInfo visual;
    if (!XMatchVisualInfo(d, screen, 24, TrueColor, &visual) || visual.red_mask != 0xff0000 ||
        visual.green_mask != 0xff00 || visual.blue_mask != 0xff)
        return false;
    root = RootWindow(d, screen);

    XSetWindowAttributes attributes{};
    colormap = XCreateColormap(d, root, visual.visual, AllocNone);
    attributes.colormap = colormap;
    attributes.border_pixel = 0;
    attributes.background_pixmap = None;
    attributes.event_mask = kEventMask;
    id = XCreateWindow(d, parent, 0, 0, static_cast<unsigned>(width),
                       static_cast<unsigned>(height), 0, 24, InputOutput, visual.visual,
                       CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask, &attributes);
    if (trap.failed() || !id) {
        id = 0;
        return false;
    }

    // Our window "class": the class hint names it, the title is the classic "Window".
    char name[32];
    X11Platform::className(name);
    XClassHint hint{name, name};
    XSetClassHint(d, id, &hint);
    XStoreName(d, id, "Window");
    // Hosts that embed by XEmbed read this; we map ourselves and never ask for focus.
    const long xembed[2] = {kXembedVersion, kXembedMapped};
    XChangeProperty(d, id, connection->atoms().xembedInfo, connection->atoms().xembedInfo, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(xembed), 2);

    storage.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u);
    pixelImage = {storage.data(), width, height, width};
    ximage = XCreateImage(d, visual.visual, 24, ZPixmap, 0, reinterpret_cast<char*>(storage.data()),
                          static_cast<unsigned>(width), static_cast<unsigned>(height), 32,
                          width * 4);
    if (!ximage)
        return false;
    // The pixels are in this machine's order; Xlib converts if the server's differs.
    ximage->byte_order = hostIsLittleEndian() ? LSBFirst : MSBFirst;
    gc = XCreateGC(d, id, 0, nullptr);
    drop.emplace(*connection, id, root);
    XMapWindow(d, id);
    // The window exists and is mapped on the server before the host hears that it is open.
    if (trap.failed())
        return false;
    alive = true;
    return true;
}

X11Window::~X11Window()
{
    *exists = false;
    Display* d = dpy();
    if (ximage) {
        ximage->data = nullptr;  // the pixels are ours
        XDestroyImage(ximage);
    }
    if (gc)
        XFreeGC(d, gc);
    // A window the host already destroyed only raises an error that we swallow.
    if (id)
        XDestroyWindow(d, id);
    if (colormap)
        XFreeColormap(d, colormap);
    // The connection goes with the window (its destructor syncs and closes).
}

void X11Window::present(const UiRect& area)
{
    if (!alive || !ximage)
        return;
    const UiRect r = area.intersect(pixelImage.bounds());
    if (r.isEmpty())
        return;
    XPutImage(dpy(), id, gc, ximage, r.left, r.top, r.left, r.top,
              static_cast<unsigned>(r.width()), static_cast<unsigned>(r.height()));
    XFlush(dpy());
}

UiPoint X11Window::screenOrigin()
{
    if (!alive)
        return {};
    int x = 0;
    int y = 0;
    Window child;
    XTranslateCoordinates(dpy(), id, root, 0, 0, &x, &y, &child);
    return {x, y};
}

UiPointerState X11Window::pointerState()
{
    if (pressPending) {
        pressPending = false;
        return pressState;
    }
    Window r, c;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    // On another screen the position is not ours to know, but the buttons still count.
    XQueryPointer(dpy(), alive ? id : DefaultRootWindow(dpy()), &r, &c, &rx, &ry, &wx, &wy, &mask);
    return {{rx, ry}, modifiersOf(mask)};
}

int X11Window::queuedEvents() { return XEventsQueued(dpy(), QueuedAfterReading); }

void X11Window::pumpEvents()
{
    // A listener call may delete this window (and close its connection): stop there.
    const std::shared_ptr<bool> stillHere = exists;
    Display* const d = dpy();
    while (*stillHere && XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
        handle(event);
    }
}

void X11Window::paint(const XExposeEvent& first)
{
    // One paint for every exposure already queued.
    UiRect area{first.x, first.y, first.x + first.width, first.y + first.height};
    XEvent more;
    while (XCheckTypedWindowEvent(dpy(), id, Expose, &more))
        area = area.unite({more.xexpose.x, more.xexpose.y, more.xexpose.x + more.xexpose.width,
                           more.xexpose.y + more.xexpose.height});
    // The image still holds what the window showed: put it back at once, so that the window
    // is whole before the paint (and between a host's idle calls).
    present(area);
    currentEventTime = platform.ticks();
    if (listener)
        listener->onPaint(area);
}

bool X11Window::takeLeftButtonPress()
{
    if (!alive)
        return false;
    XPending(dpy());  // read what the server has sent
    XEvent event;
    const auto isLeftPress = [](Display*, XEvent* e, XPointer self) -> Bool {
        return e->type == ButtonPress && e->xbutton.button == Button1 &&
               e->xbutton.window == *reinterpret_cast<Window*>(self);
    };
    return XCheckIfEvent(dpy(), &event, isLeftPress, reinterpret_cast<XPointer>(&id)) == True;
}

void X11Window::setCursor(UiPlatformCursor kind)
{
    if (!alive)
        return;
    if (kind == UiPlatformCursor::Default)
        XUndefineCursor(dpy(), id);
    else if (const Cursor cursor = connection->cursor(kind))
        XDefineCursor(dpy(), id, cursor);
    XFlush(dpy());
}

bool X11Window::setDropTarget(bool enabled)
{
    if (!alive || !drop)
        return false;
    drop->setEnabled(enabled);
    return true;
}

void X11Window::handle(XEvent& event)
{
    switch (event.type) {
    case Expose:
        if (alive)
            paint(event.xexpose);
        break;
    case ButtonPress: {
        if (!alive || !listener)
            break;
        const XButtonEvent& b = event.xbutton;
        currentEventTime = platform.ticks();
        const int modifiers = modifiersOf(b.state) | buttonBit(b.button);
        if (b.button == Button4 || b.button == Button5) {
            listener->onWheel({b.x, b.y}, b.button == Button4 ? 1.0f : -1.0f, modifiers);
        } else if (buttonBit(b.button) != 0) {
            pressPending = true;
            pressState = {{b.x_root, b.y_root}, modifiers};
            // The press may delete us; the pending press is ours only while we exist.
            const std::shared_ptr<bool> stillHere = exists;
            listener->onButtonDown(static_cast<int>(b.button), {b.x, b.y}, modifiers);
            if (*stillHere)
                pressPending = false;
        }
        break;
    }
    case ButtonRelease: {
        const XButtonEvent& b = event.xbutton;
        if (!alive || !listener || buttonBit(b.button) == 0)
            break;
        currentEventTime = platform.ticks();
        // The state of a release is the one before it: the released button no longer counts.
        listener->onButtonUp(static_cast<int>(b.button), {b.x, b.y},
                             modifiersOf(b.state) & ~buttonBit(b.button));
        break;
    }
    case MotionNotify: {
        if (!alive || !listener)
            break;
        // Motion already queued is merged into the newest; anything else ends the run.
        XMotionEvent newest = event.xmotion;
        XEvent next;
        while (XEventsQueued(dpy(), QueuedAlready) > 0) {
            XPeekEvent(dpy(), &next);
            if (next.type != MotionNotify || next.xmotion.window != id)
                break;
            XNextEvent(dpy(), &next);
            newest = next.xmotion;
        }
        currentEventTime = platform.ticks();
        listener->onPointerMotion({newest.x, newest.y}, modifiersOf(newest.state));
        break;
    }
    case UnmapNotify:
        if (event.xunmap.window == id && alive && listener)
            listener->onUnmap();
        break;
    case DestroyNotify:
        if (event.xdestroywindow.window == id && alive) {
            alive = false;
            if (listener)
                listener->onDestroy();
        }
        break;
    case ClientMessage:
        if (alive && drop)
            drop->handleClientMessage(event.xclient, listener);
        break;
    case SelectionNotify:
        if (alive && drop) {
            currentEventTime = platform.ticks();
            drop->handleSelection(event.xselection, listener);
        }
        break;
    default:
        break;
    }
}

} // namespace tessivane
