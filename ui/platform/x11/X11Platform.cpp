#include "ui/platform/x11/X11Platform.h"

#include "ui/UiModifier.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kDoubleClickMs = 400;
constexpr int kXdndVersion = 5;
// A drop larger than this (in bytes) is refused rather than read.
constexpr long kMaxDropBytes = 1 << 20;
// A dropped file name must fit this many bytes with its terminator, as in the classic drop
// target; longer names are left out rather than cut.
constexpr std::size_t kMaxDropName = 1024;

// ---- X errors
//
// Xlib has one error handler per process, and its default ends the process. Our connection is
// private, so its errors (a window the host destroyed before we heard of it) are ours to
// swallow; errors of every other connection go on to whatever handler was there before.
Display* ourDisplay = nullptr;
XErrorHandler previousHandler = nullptr;
int errorCount = 0;

int onXError(Display* display, XErrorEvent* event)
{
    if (display == ourDisplay) {
        ++errorCount;
        return 0;
    }
    return previousHandler ? previousHandler(display, event) : 0;
}

// Counts the errors of the requests made while it lives.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* d) : display(d)
    {
        XSync(display, False);
        start = errorCount;
    }
    bool failed()
    {
        XSync(display, False);
        return errorCount != start;
    }

private:
    Display* display;
    int start = 0;
};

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

int hexValue(char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The local file names of a text/uri-list: "file://[host]/path" lines, percent-decoded;
// comments, other schemes and names that do not fit are left out.
std::vector<std::string> fileNamesOf(const std::string& list)
{
    std::vector<std::string> names;
    std::size_t pos = 0;
    while (pos < list.size()) {
        std::size_t end = list.find('\n', pos);
        if (end == std::string::npos)
            end = list.size();
        std::string line = list.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#' || line.compare(0, 7, "file://") != 0)
            continue;
        const std::size_t pathStart = line.find('/', 7);
        if (pathStart == std::string::npos)
            continue;
        std::string name;
        bool ok = true;
        for (std::size_t i = pathStart; i < line.size() && ok; ++i) {
            if (line[i] != '%') {
                name += line[i];
                continue;
            }
            const int hi = i + 2 < line.size() ? hexValue(line[i + 1]) : -1;
            const int lo = i + 2 < line.size() ? hexValue(line[i + 2]) : -1;
            if (hi < 0 || lo < 0 || (hi == 0 && lo == 0))
                ok = false;
            else
                name += static_cast<char>(hi * 16 + lo);
            i += 2;
        }
        if (ok && name.size() < kMaxDropName)
            names.push_back(std::move(name));
    }
    return names;
}

}  // namespace

// ---- the window

class X11Window final : public UiPlatformWindow {
public:
    X11Window(X11Platform& owner, UiWindowListener* eventListener)
        : platform(owner), listener(eventListener)
    {
    }
    ~X11Window() override;

    bool create(Window parent, int width, int height);

    UiPixelImage& image() noexcept override { return pixelImage; }
    void present(const UiRect& area) override;
    UiPoint screenOrigin() override;
    void pumpEvents() override { platform.pump(); }
    bool takePendingPaint() override;
    bool takeLeftButtonPress() override;
    std::uint32_t eventTime() const noexcept override { return currentEventTime; }
    void setCursor(UiPlatformCursor kind) override;
    bool setDropTarget(bool enabled) override;
    bool isAlive() const noexcept override { return alive; }
    void* nativeHandle() const noexcept override
    {
        return reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
    }

    // One event of this window, read by the platform's pump.
    void handle(XEvent& event);
    Window windowId() const noexcept { return id; }

private:
    Display* dpy() const noexcept { return static_cast<Display*>(platform.display); }
    void paint(const XExposeEvent& first);
    void handleClientMessage(const XClientMessageEvent& message);
    void handleSelection(const XSelectionEvent& selection);
    void sendToSource(Atom type, long l1, long l2, long l3, long l4);
    void resetDrag() noexcept;

    X11Platform& platform;
    UiWindowListener* listener;
    Window id = 0;
    Window root = 0;
    GC gc = nullptr;
    Colormap colormap = 0;
    XImage* ximage = nullptr;
    std::vector<std::uint32_t> storage;
    UiPixelImage pixelImage;
    bool alive = false;
    std::uint32_t currentEventTime = 0;

    // The drag that is over us (XDND).
    Window dragSource = 0;
    Atom dragType = None;
    UiPoint dragPoint;
    bool dropPending = false;
};

namespace {
// Atoms of the connection, fetched when it opens.
struct Atoms {
    Atom xdndAware, xdndEnter, xdndPosition, xdndStatus, xdndLeave, xdndDrop, xdndFinished,
        xdndSelection, xdndTypeList, xdndActionCopy, xdndActionMove, uriList, textUtf8,
        utf8String, textPlain, dropProperty;
};
Atoms atoms{};
Cursor cursors[7] = {};

void fetchAtoms(Display* d)
{
    const char* names[] = {"XdndAware",      "XdndEnter",      "XdndPosition",  "XdndStatus",
                           "XdndLeave",      "XdndDrop",       "XdndFinished",  "XdndSelection",
                           "XdndTypeList",   "XdndActionCopy", "XdndActionMove", "text/uri-list",
                           "text/plain;charset=utf-8", "UTF8_STRING", "text/plain",
                           "TESSIVANE_DROP"};
    Atom values[sizeof names / sizeof names[0]];
    XInternAtoms(d, const_cast<char**>(names), static_cast<int>(sizeof names / sizeof names[0]),
                 False, values);
    atoms = {values[0],  values[1],  values[2],  values[3],  values[4],  values[5],
             values[6],  values[7],  values[8],  values[9],  values[10], values[11],
             values[12], values[13], values[14], values[15]};
}
}  // namespace

bool X11Window::create(Window parent, int width, int height)
{
    Display* d = dpy();
    ErrorTrap trap(d);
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
    attributes.event_mask = ExposureMask | ButtonPressMask | StructureNotifyMask;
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
    XMapWindow(d, id);
    if (trap.failed())
        return false;
    alive = true;
    return true;
}

X11Window::~X11Window()
{
    platform.releaseWindow(this);
    Display* d = dpy();
    if (d) {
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
        XSync(d, False);
    }
    platform.closeIfUnused();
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

bool X11Window::takePendingPaint()
{
    if (!alive)
        return false;
    XEvent event;
    if (!XCheckTypedWindowEvent(dpy(), id, Expose, &event))
        return false;
    paint(event.xexpose);
    return true;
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
    const int index = static_cast<int>(kind);
    if (index == 0) {
        XUndefineCursor(dpy(), id);
    } else if (index > 0 && index < 7) {
        // Size north-east to south-west and north-west to south-east: the font has no diagonal
        // double arrows; the corner arrows are the standard stand-ins.
        static constexpr unsigned int shapes[7] = {0,          XC_watch, XC_sb_h_double_arrow,
                                                   XC_sb_v_double_arrow, XC_fleur,
                                                   XC_bottom_left_corner, XC_bottom_right_corner};
        if (!cursors[index])
            cursors[index] = XCreateFontCursor(dpy(), shapes[index]);
        XDefineCursor(dpy(), id, cursors[index]);
    }
    XFlush(dpy());
}

bool X11Window::setDropTarget(bool enabled)
{
    if (!alive)
        return false;
    if (enabled) {
        const long version = kXdndVersion;
        XChangeProperty(dpy(), id, atoms.xdndAware, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&version), 1);
    } else {
        XDeleteProperty(dpy(), id, atoms.xdndAware);
        resetDrag();
    }
    XFlush(dpy());
    return true;
}

void X11Window::resetDrag() noexcept
{
    dragSource = 0;
    dragType = None;
    dropPending = false;
}

void X11Window::sendToSource(Atom type, long l1, long l2, long l3, long l4)
{
    XEvent reply{};
    reply.xclient.type = ClientMessage;
    reply.xclient.display = dpy();
    reply.xclient.window = dragSource;
    reply.xclient.message_type = type;
    reply.xclient.format = 32;
    reply.xclient.data.l[0] = static_cast<long>(id);
    reply.xclient.data.l[1] = l1;
    reply.xclient.data.l[2] = l2;
    reply.xclient.data.l[3] = l3;
    reply.xclient.data.l[4] = l4;
    XSendEvent(dpy(), dragSource, False, NoEventMask, &reply);
    XFlush(dpy());
}

void X11Window::handleClientMessage(const XClientMessageEvent& m)
{
    if (m.format != 32)
        return;
    const Window source = static_cast<Window>(m.data.l[0]);
    if (m.message_type == atoms.xdndEnter) {
        resetDrag();
        dragSource = source;
        // The offered types: up to three in the message, else in the source's type list.
        std::vector<Atom> types;
        if (m.data.l[1] & 1) {
            Atom actual;
            int format;
            unsigned long count, after;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(dpy(), source, atoms.xdndTypeList, 0, 64, False, XA_ATOM,
                                   &actual, &format, &count, &after, &data) == Success &&
                data && actual == XA_ATOM && format == 32) {
                const auto* list = reinterpret_cast<const unsigned long*>(data);
                types.assign(list, list + count);
            }
            if (data)
                XFree(data);
        } else {
            for (int i = 2; i < 5; ++i)
                if (m.data.l[i])
                    types.push_back(static_cast<Atom>(m.data.l[i]));
        }
        // The file list before text: Linux file managers offer their list as text too, and
        // taking the text first would turn every file drop into a text drop.
        for (Atom wanted : {atoms.uriList, atoms.textUtf8, atoms.utf8String, atoms.textPlain})
            if (dragType == None && std::find(types.begin(), types.end(), wanted) != types.end())
                dragType = wanted;
        return;
    }
    if (source != dragSource)
        return;
    if (m.message_type == atoms.xdndPosition) {
        const int rootX = static_cast<int>((m.data.l[2] >> 16) & 0xffff);
        const int rootY = static_cast<int>(m.data.l[2] & 0xffff);
        int x = 0;
        int y = 0;
        Window child;
        XTranslateCoordinates(dpy(), root, id, rootX, rootY, &x, &y, &child);
        dragPoint = {x, y};
        const bool accept = dragType != None && listener;
        // Copy with Control held, else move.
        Window r, c;
        int rx, ry, wx, wy;
        unsigned int mask = 0;
        XQueryPointer(dpy(), id, &r, &c, &rx, &ry, &wx, &wy, &mask);
        const Atom action = (mask & ControlMask) ? atoms.xdndActionCopy : atoms.xdndActionMove;
        sendToSource(atoms.xdndStatus, accept ? 1 : 0, 0, 0, accept ? static_cast<long>(action) : None);
    } else if (m.message_type == atoms.xdndLeave) {
        resetDrag();
    } else if (m.message_type == atoms.xdndDrop) {
        if (dragType == None) {
            sendToSource(atoms.xdndFinished, 0, None, 0, 0);
            resetDrag();
            return;
        }
        dropPending = true;
        XConvertSelection(dpy(), atoms.xdndSelection, dragType, atoms.dropProperty, id,
                          static_cast<Time>(m.data.l[2]));
        XFlush(dpy());
    }
}

void X11Window::handleSelection(const XSelectionEvent& s)
{
    if (!dropPending || s.selection != atoms.xdndSelection)
        return;
    const Atom type = dragType;
    std::string content;
    bool ok = false;
    if (s.property != None) {
        Atom actual;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(dpy(), id, s.property, 0, kMaxDropBytes / 4, True, AnyPropertyType,
                               &actual, &format, &count, &after, &data) == Success &&
            data && format == 8 && after == 0) {
            content.assign(reinterpret_cast<const char*>(data), count);
            ok = true;
        }
        if (data)
            XFree(data);
    }
    const UiPoint point = dragPoint;
    sendToSource(atoms.xdndFinished, ok ? 1 : 0, ok ? static_cast<long>(atoms.xdndActionCopy) : None, 0, 0);
    resetDrag();
    if (!ok || !listener)
        return;
    currentEventTime = platform.ticks();
    if (type == atoms.uriList) {
        const std::vector<std::string> names = fileNamesOf(content);
        if (names.empty())
            return;
        std::vector<const char*> items;
        for (const std::string& n : names)
            items.push_back(n.c_str());
        listener->onDrop(items.data(), static_cast<int>(items.size()), UiPlatformDropKind::Files,
                         point);
    } else {
        // One text, zero-terminated, its size in bytes as the count.
        const char* item = content.c_str();
        listener->onDrop(&item, static_cast<int>(content.size()), UiPlatformDropKind::Text, point);
    }
}

void X11Window::handle(XEvent& event)
{
    // Nothing may touch this object after a listener call: the listener may delete it.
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
            X11Platform& owner = platform;  // the listener may delete this window
            owner.beginPress(modifiers, {b.x_root, b.y_root});
            listener->onButtonDown(static_cast<int>(b.button), {b.x, b.y}, modifiers);
            owner.endPress();
        }
        break;
    }
    case DestroyNotify:
        if (event.xdestroywindow.window == id && alive) {
            alive = false;
            if (listener)
                listener->onDestroy();
        }
        break;
    case ClientMessage:
        if (alive)
            handleClientMessage(event.xclient);
        break;
    case SelectionNotify:
        if (alive)
            handleSelection(event.xselection);
        break;
    default:
        break;
    }
}

// ---- the platform

X11Platform::~X11Platform() = default;

void X11Platform::className(char (&name)[32]) noexcept
{
    const auto handle = reinterpret_cast<std::uintptr_t>(UiPlatform::moduleHandle());
    std::snprintf(name, sizeof name, "Plugin%08x", static_cast<unsigned>(handle & 0xffffffffu));
}

bool X11Platform::acquire() noexcept
{
    if (display)
        return true;
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    display = d;
    ourDisplay = d;
    previousHandler = XSetErrorHandler(onXError);
    fetchAtoms(d);
    return true;
}

void X11Platform::closeIfUnused() noexcept
{
    if (!display || !windows.empty())
        return;
    Display* d = static_cast<Display*>(display);
    for (Cursor& c : cursors) {
        if (c)
            XFreeCursor(d, c);
        c = 0;
    }
    XSync(d, False);
    // Give the handler back unless someone replaced ours meanwhile.
    XErrorHandler current = XSetErrorHandler(previousHandler);
    if (current != onXError)
        XSetErrorHandler(current);
    previousHandler = nullptr;
    ourDisplay = nullptr;
    XCloseDisplay(d);
    display = nullptr;
}

UiPlatformWindow* X11Platform::createWindow(void* parent, int width, int height,
                                            UiWindowListener* listener)
{
    if (!parent || width <= 0 || height <= 0 || !acquire())
        return nullptr;
    auto* window = new X11Window(*this, listener);
    windows.push_back(window);
    if (!window->create(static_cast<Window>(reinterpret_cast<std::uintptr_t>(parent)), width,
                        height)) {
        delete window;  // closes the connection again if it was the only one
        return nullptr;
    }
    return window;
}

void X11Platform::releaseWindow(X11Window* window) noexcept
{
    windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
}

X11Window* X11Platform::find(unsigned long id) const noexcept
{
    for (X11Window* w : windows)
        if (w->windowId() == id)
            return w;
    return nullptr;
}

void X11Platform::pump()
{
    // A dispatch may open or close windows, pump again, or close the connection: look
    // everything up afresh for each event.
    while (display && XPending(static_cast<Display*>(display)) > 0) {
        XEvent event;
        XNextEvent(static_cast<Display*>(display), &event);
        const Window target = event.type == DestroyNotify ? event.xdestroywindow.window
                                                          : event.xany.window;
        if (X11Window* w = find(target))
            w->handle(event);
    }
}

void X11Platform::beginPress(int modifiers, UiPoint screen) noexcept
{
    pressPending = true;
    pressState = {screen, modifiers};
}

UiPointerState X11Platform::pointerState(UiPlatformWindow* window)
{
    if (pressPending) {
        pressPending = false;
        return pressState;
    }
    if (!display)
        return {};
    Display* d = static_cast<Display*>(display);
    Window root = DefaultRootWindow(d);
    if (window && window->isAlive())
        root = static_cast<Window>(reinterpret_cast<std::uintptr_t>(window->nativeHandle()));
    Window r, c;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(d, root, &r, &c, &rx, &ry, &wx, &wy, &mask)) {
        // The pointer is on another screen: no position, but the buttons still count.
        return {{rx, ry}, modifiersOf(mask)};
    }
    return {{rx, ry}, modifiersOf(mask)};
}

std::uint32_t X11Platform::doubleClickTime() const noexcept { return kDoubleClickMs; }

std::uint32_t X11Platform::ticks()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint32_t>(static_cast<unsigned long long>(now.tv_sec) * 1000u +
                                      static_cast<unsigned long long>(now.tv_nsec) / 1000000u);
}

void X11Platform::sleep(std::uint32_t milliseconds)
{
    timespec delay{static_cast<time_t>(milliseconds / 1000),
                   static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&delay, &delay) != 0) {
    }
}
