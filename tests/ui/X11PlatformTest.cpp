// The X11 platform on a server of its own (Xvfb): a child window in a top-level window shows
// what a canvas draws, events arrive as the listener's calls (motion merged, releases, the
// window hidden), keys go past our window to the host's, XDND drops of files and text are
// received, and each window's own connection closes with it.

// GoogleTest before Xlib, whose macros (None, Bool) would clash with its names.
#include <gtest/gtest.h>

#include "ui/UiCanvas.h"
#include "ui/UiModifier.h"
#include "ui/platform/x11/X11Platform.h"
#include "ui/platform/x11/X11Window.h"
#include "tests/ui/X11PointerEvent.h"
#include "tests/ui/XvfbServer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace tessivane;

using uitest::pointerEvent;

namespace {

// A server of the program's own for every test here.
const auto* const xvfb = ::testing::AddGlobalTestEnvironment(new uitest::XvfbServer);

// Keeps what the window reports so that a test can pump first and compare afterwards. Lists and
// counters grow over the listener's whole life, while the plain fields hold the latest press or
// drop only.
struct Listener : UiWindowListener {
    UiPlatformWindow* window = nullptr;  // set once it is open
    int paints = 0;
    std::vector<int> buttons;
    UiPoint pressPoint;
    int pressModifiers = 0;
    // Stays at -1 until a press arrives, which no combination of held buttons and keys gives.
    int firstQueryModifiers = -1;
    int destroys = 0;
    std::vector<std::string> dropped;
    int dropCount = 0;
    UiPlatformDropKind dropKind = UiPlatformDropKind::Files;
    UiPoint dropPoint;
    std::vector<float> wheels;
    std::vector<std::string> pointer;  // motion and releases, in order
    int unmaps = 0;

    // Runs inside the paint call, so a test can look at the window as it is at that moment, before
    // the pump returns.
    std::function<void()> paintHook;

    void onPaint(const UiRect&) override
    {
        ++paints;
        if (paintHook)
            paintHook();
    }
    void onButtonDown(int button, UiPoint point, int modifiers) override
    {
        buttons.push_back(button);
        pressPoint = point;
        pressModifiers = modifiers;
        // Asked from within the dispatch on purpose: the answer then has to agree with the press
        // being delivered, even when the server's own pointer holds no button.
        firstQueryModifiers = UiPlatform::get().pointerState(window).modifiers;
    }
    void onButtonUp(int button, UiPoint point, int modifiers) override
    {
        // Written as text in one list shared with motion, so a single comparison checks kind,
        // order, position and modifiers together.
        pointer.push_back("up " + std::to_string(button) + " at " + std::to_string(point.h) + "," +
                          std::to_string(point.v) + " holding " + std::to_string(modifiers));
    }
    void onPointerMotion(UiPoint point, int modifiers) override
    {
        pointer.push_back("motion " + std::to_string(point.h) + "," + std::to_string(point.v) + " holding " +
                          std::to_string(modifiers));
    }
    void onUnmap() override { ++unmaps; }
    void onWheel(UiPoint, float distance, int) override { wheels.push_back(distance); }
    void onDestroy() override { ++destroys; }
    void onDrop(const char* const* items, int count, UiPlatformDropKind kind, UiPoint point) override
    {
        dropKind = kind;
        dropCount = count;
        dropPoint = point;
        // Text comes as one string with its length in count; files come as count separate strings.
        const int n = kind == UiPlatformDropKind::Text ? 1 : count;
        for (int i = 0; i < n; ++i)
            dropped.emplace_back(items[i]);
    }
};

// Each test plays the host on a connection of its own, while the platform opens others for its
// windows. Requests on different connections have no fixed order between them, which is why the
// tests sync their own side and then pump until the other side's effect shows.
class X11PlatformTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(getenv("DISPLAY"));
        test = XOpenDisplay(nullptr);
        ASSERT_NE(test, nullptr);
        // The place and the zero border matter: a child at (0, 0) of this window has its origin at
        // (10, 20) on the root, and the tests work out their root coordinates from that.
        host = XCreateSimpleWindow(test, DefaultRootWindow(test), 10, 20, 200, 150, 0, 0,
                                   0x00ff00);
        XMapWindow(test, host);
        // The window must exist on the server before the platform names it as a parent from
        // another connection.
        XSync(test, False);
    }
    void TearDown() override
    {
        // Windows still open hold their connections, so they have to go before the two checks
        // below can pass.
        for (UiPlatformWindow* w : windows)
            delete w;
        EXPECT_EQ(x11().connectionUseCount(), 0);
        EXPECT_FALSE(x11().isConnected());
        // This runs even when SetUp stopped early, so the display may be null. Closing it also
        // destroys the host window and whatever else the test made on this connection.
        if (test)
            XCloseDisplay(test);
    }

    static X11Platform& x11() { return static_cast<X11Platform&>(UiPlatform::get()); }

    UiPlatformWindow* open(Listener& l, int width = 120, int height = 80)
    {
        // The window id itself travels as the pointer's value; it is not the address of a
        // variable.
        UiPlatformWindow* w = UiPlatform::get().createWindow(
            reinterpret_cast<void*>(static_cast<std::uintptr_t>(host)), width, height, &l);
        // Only a window that was really made is listed for TearDown. A failed open returns null
        // and leaves the list as it was.
        if (w)
            windows.push_back(w);
        // Null while the window is being created, since the pointer is known only after the call
        // returns.
        l.window = w;
        return w;
    }
    void close(UiPlatformWindow* w)
    {
        // Taken off the list first so that TearDown does not delete it again. The window must have
        // come from open, because erasing the end iterator is not allowed.
        windows.erase(std::find(windows.begin(), windows.end(), w));
        delete w;
    }
    static Window idOf(UiPlatformWindow* w)
    {
        return static_cast<Window>(reinterpret_cast<std::uintptr_t>(w->nativeHandle()));
    }

    // Pumps the platform (and runs `step` on the test's side) until `done` holds or 3 s pass.
    bool pumpUntil(UiPlatformWindow* w, const std::function<bool()>& done,
                   const std::function<void()>& step = {})
    {
        // The steady clock keeps the limit right even if the system time is changed during the
        // wait.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < end) {
            w->pumpEvents();
            // Runs between the pump and the check, so a reply that the test's side reads here can
            // end the wait in the same round.
            if (step)
                step();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // Reads one pixel from the server and not from the platform's own image. The sync settles this
    // connection only; drawing sent on the platform's connection may still be on its way.
    std::uint32_t pixelOf(Window w, int x, int y)
    {
        XSync(test, False);
        XImage* image = XGetImage(test, w, x, y, 1, 1, AllPlanes, ZPixmap);
        // The mark has bits above the low 24, which the mask below removes from real pixels, so a
        // failed read cannot equal a colour by chance.
        if (!image)
            return 0xdeadbeef;
        const std::uint32_t p = static_cast<std::uint32_t>(XGetPixel(image, 0, 0)) & 0xffffff;
        XDestroyImage(image);
        return p;
    }

    Display* test = nullptr;
    Window host = 0;
    std::vector<UiPlatformWindow*> windows;
};

TEST_F(X11PlatformTest, ChildWindowShowsWhatTheCanvasDrew)
{
    // Set before the window opens, so that its class can carry the number. The value is wider than
    // 32 bits on purpose: the class name expected below has its low eight hex digits only.
    UiPlatform::setModuleHandle(reinterpret_cast<const void*>(std::uintptr_t{0x7f0012345678}));
    Listener l;
    UiPlatformWindow* w = open(l);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(x11().connectionUseCount(), 1);
    ASSERT_TRUE(pumpUntil(w, [&] { return l.paints > 0; })) << "no Expose";

    // A child of the host's window, at (0, 0) with the asked size, of our window "class".
    Window root, parent;
    // XQueryTree allocates this list and leaves it null for a window without children. Only the
    // parent is of interest here.
    Window* children = nullptr;
    unsigned int count = 0;
    XQueryTree(test, idOf(w), &root, &parent, &children, &count);
    if (children)
        XFree(children);
    EXPECT_EQ(parent, host);
    XWindowAttributes attributes;
    XGetWindowAttributes(test, idOf(w), &attributes);
    EXPECT_EQ(attributes.x, 0);
    EXPECT_EQ(attributes.y, 0);
    EXPECT_EQ(attributes.width, 120);
    EXPECT_EQ(attributes.height, 80);
    // Viewable means that the host window above it is mapped as well, not just this one.
    EXPECT_EQ(attributes.map_state, IsViewable);
    XClassHint hint;
    ASSERT_TRUE(XGetClassHint(test, idOf(w), &hint));
    EXPECT_STREQ(hint.res_class, "Plugin12345678");
    XFree(hint.res_name);
    XFree(hint.res_class);

    EXPECT_EQ(w->screenOrigin(), UiPoint(10, 20));
    {
        UiCanvas canvas(w, nullptr, UiRect(0, 0, 120, 80));
        canvas.setFillColor(colorBlue);
        // A fill leaves out all four edges of its rectangle: {10, 10, 50, 40} paints x 11 to 49
        // and y 11 to 39. Starting at -1 is therefore what makes this fill reach column 0 and row
        // 0.
        canvas.fillRect({-1, -1, 120, 80});
        canvas.setFillColor(UiColor(250, 20, 30));
        canvas.fillRect({10, 10, 50, 40});
        canvas.setFont(kFont12);
        canvas.setTextColor(colorWhite);
        canvas.drawText("10.00", {60, 50, 120, 80});
        w->setCursor(UiPlatformCursor::SizeNorthSouth);
    }
    const std::uint32_t red = UiColor(250, 20, 30).pixel();
    // The first two points are opposite corners inside the red fill; the next two lie on the
    // rectangle's edges and must still be blue.
    EXPECT_EQ(pixelOf(idOf(w), 11, 11), red);
    EXPECT_EQ(pixelOf(idOf(w), 49, 39), red);
    EXPECT_EQ(pixelOf(idOf(w), 10, 10), colorBlue.pixel());
    EXPECT_EQ(pixelOf(idOf(w), 50, 40), colorBlue.pixel());
    // Some text ink in its rectangle.
    XImage* text = XGetImage(test, idOf(w), 60, 50, 60, 30, AllPlanes, ZPixmap);
    ASSERT_NE(text, nullptr);
    // Any shade other than the background counts, so smoothed glyph edges do too. The limit is
    // low, 10 of 1800 pixels, because the exact shapes depend on the font.
    int ink = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x)
            ink += (XGetPixel(text, x, y) & 0xffffff) != colorBlue.pixel();
    XDestroyImage(text);
    EXPECT_GT(ink, 10);
    w->setCursor(UiPlatformCursor::Default);
    // The handle belongs to the whole process, so it is cleared for the tests that follow.
    UiPlatform::setModuleHandle(nullptr);
}

// Needs no window and no server, hence no fixture: the name is worked out from the module handle
// alone.
TEST(X11PlatformNames, WindowClassIsNamedAfterTheLibraryUnlessTestsNameAnother)
{
    char name[32];
    UiPlatform::setModuleHandle(nullptr);
    X11Platform::className(name);
    char expected[32];
    // The toolkit is linked into this test program: its module is the program's own.
    Dl_info self{};
    // A lambda without captures converts to a plain function pointer. Its code lies in this
    // program, so dladdr on it gives the program's load address.
    void (*const ofThisProgram)() = [] {};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(ofThisProgram), &self), 0);
    std::snprintf(expected, sizeof expected, "Plugin%08x",
                  static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(self.dli_fbase)));
    EXPECT_STREQ(name, expected);
    EXPECT_EQ(UiPlatform::moduleHandle(), self.dli_fbase);
    // A short handle is padded with zeros to eight digits.
    UiPlatform::setModuleHandle(reinterpret_cast<const void*>(std::uintptr_t{0xabc}));
    X11Platform::className(name);
    EXPECT_STREQ(name, "Plugin00000abc");
    UiPlatform::setModuleHandle(nullptr);
}

TEST_F(X11PlatformTest, EachWindowHasAConnectionOfItsOwnThatClosesWithIt)
{
    // The fixture's own connection to the server is open by now, but the platform does not count
    // it.
    EXPECT_FALSE(x11().isConnected());
    Listener a, b;
    UiPlatformWindow* first = open(a);
    UiPlatformWindow* second = open(b, 30, 30);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(x11().connectionUseCount(), 2);
    // The older window goes first, which shows that the second does not depend on the connection
    // of the first.
    close(first);
    EXPECT_EQ(x11().connectionUseCount(), 1);
    EXPECT_TRUE(x11().isConnected());
    close(second);
    EXPECT_EQ(x11().connectionUseCount(), 0);
    EXPECT_FALSE(x11().isConnected());

    // A parent that does not exist: no window, and no connection left open.
    Listener c;
    // The connection has to be opened before the server can reject the parent, so this also checks
    // that a failure halfway closes it again.
    EXPECT_EQ(UiPlatform::get().createWindow(reinterpret_cast<void*>(std::uintptr_t{0x1fffff}), 10,
                                             10, &c),
              nullptr);
    EXPECT_FALSE(x11().isConnected());
}

TEST_F(X11PlatformTest, ExposedPartsShowTheLastContentsBeforeThePaint)
{
    Listener l;
    UiPlatformWindow* w = open(l);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(pumpUntil(w, [&] { return l.paints > 0; }));
    {
        UiCanvas canvas(w, nullptr, UiRect(0, 0, 120, 80));
        canvas.setFillColor(colorRed);
        canvas.fillRect({-1, -1, 120, 80});
    }
    ASSERT_EQ(pixelOf(idOf(w), 30, 30), colorRed.pixel());

    // A window of another client covers ours and goes: what it left behind is gone by the
    // time the toolkit is asked to paint.
    XSetWindowAttributes a{};
    // Keeps a window manager, if one runs, from moving or framing the cover.
    a.override_redirect = True;
    a.background_pixel = 0xffffff;
    // The cover spans (0, 0) to (100, 100) on the root. The pixel tested, (30, 30) in our window,
    // is at (40, 50) there and so lies beneath it.
    const Window cover = XCreateWindow(test, DefaultRootWindow(test), 0, 0, 100, 100, 0,
                                       CopyFromParent, InputOutput, CopyFromParent,
                                       CWOverrideRedirect | CWBackPixel, &a);
    XMapRaised(test, cover);
    XSync(test, False);
    // Taken before the cover goes, and nothing is pumped in between, so a higher count can only
    // come from a later paint.
    const int before = l.paints;
    XDestroyWindow(test, cover);
    XSync(test, False);
    // Checks the ground for the test: had the server kept the hidden pixels itself, the platform
    // would have had nothing to restore.
    ASSERT_NE(pixelOf(idOf(w), 30, 30), colorRed.pixel()) << "the server kept our pixels";
    // The platform's image reaches the server on its own connection: the server may serve our
    // reading first, so wait (in the paint, before anything is drawn) until it has been put.
    std::uint32_t atPaint = 0;
    // Gives up after 200 tries of 10 ms, about 2 s, so a picture that never comes back fails the
    // comparison below instead of hanging the test.
    l.paintHook = [&] {
        for (int tries = 0; tries < 200; ++tries) {
            atPaint = pixelOf(idOf(w), 30, 30);
            if (atPaint == colorRed.pixel())
                break;
            usleep(10000);
        }
    };
    ASSERT_TRUE(pumpUntil(w, [&] { return l.paints > before; }));
    EXPECT_EQ(atPaint, colorRed.pixel());
}

TEST_F(X11PlatformTest, PressesArriveWithTheirModifiersAndThePointerIsPolled)
{
    Listener l;
    UiPlatformWindow* w = open(l);
    ASSERT_NE(w, nullptr);
    XEvent press{};
    press.xbutton.type = ButtonPress;
    press.xbutton.window = idOf(w);
    press.xbutton.root = DefaultRootWindow(test);
    press.xbutton.x = 5;
    press.xbutton.y = 6;
    // The root position is the window position plus the origin (10, 20): 5 + 10 and 6 + 20.
    press.xbutton.x_root = 15;
    press.xbutton.y_root = 26;
    press.xbutton.button = Button1;
    // X reports the state as it was just before the event, so the pressed button is not in it. The
    // left button expected below has to be added by the platform.
    press.xbutton.state = ShiftMask | ControlMask;
    press.xbutton.same_screen = True;
    XSendEvent(test, idOf(w), False, ButtonPressMask, &press);
    press.xbutton.button = Button4;  // a wheel step
    press.xbutton.state = 0;
    XSendEvent(test, idOf(w), False, ButtonPressMask, &press);
    XFlush(test);
    // Both are waited for, as the two events may arrive in different pumps. The wheel step must
    // show up as a distance of 1 and not as another button.
    ASSERT_TRUE(pumpUntil(w, [&] { return !l.buttons.empty() && !l.wheels.empty(); }));
    EXPECT_EQ(l.buttons, std::vector<int>{1});
    EXPECT_EQ(l.pressPoint, UiPoint(5, 6));
    EXPECT_EQ(l.pressModifiers, kLeftButton | kShiftKey | kControlKey);
    EXPECT_EQ(l.firstQueryModifiers, kLeftButton | kShiftKey | kControlKey)
        << "the press counts as held during its dispatch";
    EXPECT_EQ(l.wheels, std::vector<float>{1.0f});

    // Outside a dispatch the pointer is read from the server.
    XWarpPointer(test, None, DefaultRootWindow(test), 0, 0, 0, 0, 47, 53);
    XSync(test, False);
    const UiPointerState state = UiPlatform::get().pointerState(w);
    EXPECT_EQ(state.screen, UiPoint(47, 53));
    EXPECT_EQ(state.modifiers, 0);
    UiCanvas canvas(w, nullptr, UiRect(0, 0, 120, 80));
    UiPoint p;
    canvas.cursorPosition(p);
    // The root position less the window's origin: 47 - 10 and 53 - 20.
    EXPECT_EQ(p, UiPoint(37, 33));
}

TEST_F(X11PlatformTest, MotionQueuedIsMergedIntoTheNewestAndReleasesSayWhatIsStillHeld)
{
    Listener l;
    UiPlatformWindow* w = open(l);
    ASSERT_NE(w, nullptr);
    auto* x11Window = static_cast<X11Window*>(w);
    // Lets the opening paint pass first, so that the count of waiting events below is about the
    // four sent here.
    ASSERT_TRUE(pumpUntil(w, [&] { return l.paints > 0; }));
    // Three motions, then a release of the left button with Shift still down.
    for (int i = 1; i <= 3; ++i) {
        XEvent motion = pointerEvent(test, idOf(w), MotionNotify, 10 * i, 5 * i, Button1Mask | ShiftMask);
        XSendEvent(test, idOf(w), False, ButtonMotionMask, &motion);
    }
    // The state still names the left button, since X gives it as of before the release. The
    // listener must nevertheless be told that only Shift is held.
    XEvent release = pointerEvent(test, idOf(w), ButtonRelease, 31, 16, Button1Mask | ShiftMask, Button1);
    XSendEvent(test, idOf(w), False, ButtonReleaseMask, &release);
    XSync(test, False);
    // All four wait in our queue before one pump takes them.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // Polls without pumping. If a pump came early, the motions could be delivered one by one and
    // the merge would not be tested.
    while (x11Window->queuedEvents() < 4 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_GE(x11Window->queuedEvents(), 4);
    w->pumpEvents();
    // Of the motions at (10, 5), (20, 10) and (30, 15) only the last is delivered, and it still
    // comes ahead of the release.
    const std::vector<std::string> expected = {
        "motion 30,15 holding " + std::to_string(kLeftButton | kShiftKey),
        "up 1 at 31,16 holding " + std::to_string(kShiftKey)};
    EXPECT_EQ(l.pointer, expected);
}

TEST_F(X11PlatformTest, KeysPassOurWindowForTheHostsAndFocusStaysWhereItWas)
{
    Listener l;
    UiPlatformWindow* w = open(l);
    ASSERT_NE(w, nullptr);
    // Selected on the test's connection, so a key that climbs to the host window lands in this
    // connection's queue.
    XSelectInput(test, host, KeyPressMask);
    Window focusBefore = 0;
    int revert = 0;
    XGetInputFocus(test, &focusBefore, &revert);

    // Nobody selects key or focus events on our window, so a key sent to it goes on to the
    // nearest ancestor that does: the host's window.
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(test, idOf(w), &attributes));
    // This mask joins the selections of all clients, so it covers the platform's connection
    // although the test asks from another one.
    EXPECT_EQ(attributes.all_event_masks & (KeyPressMask | KeyReleaseMask | FocusChangeMask), 0);
    XEvent key{};
    key.xkey.type = KeyPress;
    key.xkey.display = test;
    key.xkey.window = idOf(w);
    key.xkey.root = DefaultRootWindow(test);
    key.xkey.keycode = XKeysymToKeycode(test, 'a');
    key.xkey.same_screen = True;
    // Propagation is on, which is what lets the key climb to an ancestor. Without it the key would
    // be offered to our window alone and nobody would get it.
    XSendEvent(test, idOf(w), True, KeyPressMask, &key);
    // A click on our window changes no focus either.
    XEvent press = pointerEvent(test, idOf(w), ButtonPress, 5, 5, 0, Button1);
    XSendEvent(test, idOf(w), False, ButtonPressMask, &press);
    XSync(test, False);
    // The focus is compared only after the listener has seen the click, so that the click has had
    // its chance to move it.
    ASSERT_TRUE(pumpUntil(w, [&] { return !l.buttons.empty(); }));
    XEvent received{};
    bool reached = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!reached && std::chrono::steady_clock::now() < end) {
        // The only key selection of this connection is the host window's; a sent event keeps the
        // window it was sent to in its record, so any KeyPress here is the one that reached it.
        if (XCheckTypedEvent(test, KeyPress, &received))
            reached = true;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(reached) << "the key did not reach the host's window";
    Window focusAfter = 0;
    XGetInputFocus(test, &focusAfter, &revert);
    EXPECT_EQ(focusAfter, focusBefore);
}

TEST_F(X11PlatformTest, EmbeddingHostsReadTheXembedInfoAndHidingTheWindowIsReported)
{
    Listener l;
    UiPlatformWindow* w = open(l);
    ASSERT_NE(w, nullptr);
    // The window exists on the server as soon as it is made.
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(test, idOf(w), &attributes));
    const Atom info = XInternAtom(test, "_XEMBED_INFO", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Reads two 32-bit items from the start of the property and does not delete it. The property's
    // type is the same atom as its name.
    ASSERT_EQ(XGetWindowProperty(test, idOf(w), info, 0, 2, False, info, &type, &format, &count,
                                 &after, &data),
              Success);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(type, info);
    EXPECT_EQ(format, 32);
    ASSERT_EQ(count, 2u);
    // Xlib returns items of format 32 as C longs, even where a long has 64 bits, so the data must
    // not be read as 32-bit integers.
    const auto* values = reinterpret_cast<const long*>(data);
    EXPECT_EQ(values[0], 0) << "protocol version";
    EXPECT_EQ(values[1], 1) << "mapped";
    XFree(data);

    // Another client hides the window here, as an embedding host would, and the platform learns of
    // it only through the event.
    XUnmapWindow(test, idOf(w));
    XSync(test, False);
    EXPECT_TRUE(pumpUntil(w, [&] { return l.unmaps > 0; }));
}

// Global because an X error handler is a plain function that gets no user pointer.
int hostErrors = 0;
int countHostError(Display*, XErrorEvent*)
{
    ++hostErrors;
    // Returning lets the program go on, where Xlib's default handler would end it. Xlib ignores
    // the value.
    return 0;
}

TEST_F(X11PlatformTest, HostErrorHandlerKeepsItsErrorsAndComesBackAfterTheLastWindow)
{
    // The host's own handler, set before the editor opens.
    XErrorHandler original = XSetErrorHandler(countHostError);
    Listener l;
    UiPlatformWindow* w = open(l);
    ASSERT_NE(w, nullptr);
    // Reset after the open, so that only the error provoked below is counted.
    hostErrors = 0;
    XDestroyWindow(test, 0x1fffff);  // no such window: an error on the host's connection
    // Errors arrive some time after the request that caused them; the sync waits until this one
    // has been handled.
    XSync(test, False);
    EXPECT_EQ(hostErrors, 1) << "errors of other connections go on to the host's handler";
    close(w);
    // XSetErrorHandler returns the handler it replaces, so one call puts the original back and
    // tells which one was in place.
    EXPECT_EQ(XSetErrorHandler(original), countHostError) << "the host's handler is back";
}

TEST_F(X11PlatformTest, NoServerMeansNoWindowAndNoConnection)
{
    // Copied into a string, because the pointer from getenv may not survive the setenv below.
    const std::string display = getenv("DISPLAY");
    setenv("DISPLAY", ":4999", 1);
    Listener l;
    // A failed EXPECT lets the test run on to the last line, which restores the variable; an
    // ASSERT would leave it changed for the tests after this one.
    EXPECT_EQ(open(l), nullptr);
    EXPECT_FALSE(x11().isConnected());
    EXPECT_EQ(UiPlatform::get().pointerState(nullptr).modifiers, 0);
    setenv("DISPLAY", display.c_str(), 1);
}

TEST_F(X11PlatformTest, HostDestroyingItsWindowEndsOurs)
{
    Listener l;
    UiPlatformWindow* w = open(l);
    ASSERT_NE(w, nullptr);
    // The server destroys child windows along with their parent, so ours ends without any call to
    // the platform.
    XDestroyWindow(test, host);
    XSync(test, False);
    ASSERT_TRUE(pumpUntil(w, [&] { return l.destroys > 0; }));
    EXPECT_FALSE(w->isAlive());
    // Drawing and presenting a dead window is harmless; closing it raises no fatal X error.
    {
        UiCanvas canvas(w, nullptr, UiRect(0, 0, 120, 80));
        canvas.fillRect({0, 0, 50, 50});
    }
    // The server has no such window any more, but the object still holds its connection, which
    // TearDown expects to be closed.
    close(w);
    host = 0;
}

// The test's side of an XDND drag: a source window that owns the selection.
class DragSource {
public:
    DragSource(Display* d, Window target) : display(d), target(target)
    {
        // Never mapped: it serves only as the owner of the selection and as the address for the
        // target's replies.
        source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(d, atom("XdndSelection"), source, CurrentTime);
    }
    // The server drops the selection's ownership along with the window, so the next drag starts
    // afresh.
    ~DragSource() { XDestroyWindow(display, source); }

    Atom atom(const char* name) { return XInternAtom(display, name, False); }

    // The first data item is the source window in each message sent here, as XDND asks; the
    // meaning of the other four depends on the type.
    void send(const char* type, long l1, long l2, long l3, long l4)
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = target;
        e.xclient.message_type = atom(type);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(source);
        e.xclient.data.l[1] = l1;
        e.xclient.data.l[2] = l2;
        e.xclient.data.l[3] = l3;
        e.xclient.data.l[4] = l4;
        // With an empty event mask the message goes to the client that created the target window,
        // whatever it has selected.
        XSendEvent(display, target, False, NoEventMask, &e);
        XFlush(display);
    }

    // Answers selection requests with `data`; remembers the drop target's replies.
    void serve()
    {
        // Stops as soon as nothing is waiting. It runs on the same thread as the pump, so blocking
        // for an event here would keep the target from ever sending one.
        while (XPending(display)) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type == SelectionRequest) {
                const XSelectionRequestEvent& r = e.xselectionrequest;
                // The data is stored before the notification goes out, because the requestor reads
                // the property once it is told. The same bytes answer whatever type is asked for.
                XChangeProperty(display, r.requestor, r.property, r.target, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(data.data()),
                                static_cast<int>(data.size()));
                XEvent reply{};
                reply.xselection.type = SelectionNotify;
                reply.xselection.requestor = r.requestor;
                reply.xselection.selection = r.selection;
                reply.xselection.target = r.target;
                reply.xselection.property = r.property;
                reply.xselection.time = r.time;
                XSendEvent(display, r.requestor, False, NoEventMask, &reply);
                XFlush(display);
            } else if (e.type == ClientMessage && e.xclient.message_type == atom("XdndStatus")) {
                // Bit 0 says whether the target would take the drop; the last item is the action
                // it chose.
                status = e.xclient.data.l[1];
                action = static_cast<Atom>(e.xclient.data.l[4]);
                ++statusCount;
            } else if (e.type == ClientMessage && e.xclient.message_type == atom("XdndFinished")) {
                finished = e.xclient.data.l[1];
                ++finishedCount;
            }
        }
    }

    Display* display;
    Window target;
    Window source;
    std::string data;
    long status = -1;
    Atom action = None;
    // The tests wait on the counters and not on the values, as a refusal is a reply too.
    int statusCount = 0;
    long finished = -1;
    int finishedCount = 0;
};

TEST_F(X11PlatformTest, DropsOfFileListsAndTextReachTheListener)
{
    Listener l;
    UiPlatformWindow* w = open(l);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->setDropTarget(true));
    {
        DragSource drag(test, idOf(w));
        // Four lines of which two are files: the comment and the web address are to be skipped,
        // %20 becomes a space, and the host name localhost is dropped from the path.
        drag.data = "# a comment\r\nfile:///tmp/take%20one.wav\r\nfile://localhost/tmp/b.wav\r\n"
                    "http://example.org/not-a-file\r\n";
        // The top byte holds the protocol version, 5. Bit 0 is clear, which says that the types,
        // here just one, are in the message itself.
        drag.send("XdndEnter", 5L << 24, static_cast<long>(drag.atom("text/uri-list")), 0, 0);
        // The pointer is packed as x in the high 16 bits and y in the low ones, in root
        // coordinates.
        drag.send("XdndPosition", 0, (30L << 16) | 50L, CurrentTime,
                  static_cast<long>(drag.atom("XdndActionCopy")));
        // Serving on each round lets the source read the status while the target is being pumped.
        ASSERT_TRUE(pumpUntil(w, [&] { return drag.statusCount > 0; }, [&] { drag.serve(); }));
        EXPECT_EQ(drag.status & 1, 1) << "accepted";
        // The source proposed a copy, yet the target's own choice is what counts.
        EXPECT_EQ(drag.action, drag.atom("XdndActionMove")) << "move without Control";
        drag.send("XdndDrop", 0, CurrentTime, 0, 0);
        ASSERT_TRUE(pumpUntil(w, [&] { return drag.finishedCount > 0; }, [&] { drag.serve(); }));
        EXPECT_EQ(drag.finished & 1, 1);
    }
    EXPECT_EQ(l.dropKind, UiPlatformDropKind::Files);
    EXPECT_EQ(l.dropCount, 2);
    EXPECT_EQ(l.dropped, (std::vector<std::string>{"/tmp/take one.wav", "/tmp/b.wav"}));
    EXPECT_EQ(l.dropPoint, UiPoint(20, 30)) << "root (30, 50) in a window at (10, 20)";

    // The listener adds to this list on each drop, so it is emptied before the next; the kind,
    // count and point are simply overwritten.
    l.dropped.clear();
    {
        DragSource drag(test, idOf(w));
        drag.data = "Hall 2.4 s";
        drag.send("XdndEnter", 5L << 24, static_cast<long>(drag.atom("text/plain;charset=utf-8")), 0, 0);
        drag.send("XdndPosition", 0, (15L << 16) | 25L, CurrentTime, 0);
        ASSERT_TRUE(pumpUntil(w, [&] { return drag.statusCount > 0; }, [&] { drag.serve(); }));
        drag.send("XdndDrop", 0, CurrentTime, 0, 0);
        ASSERT_TRUE(pumpUntil(w, [&] { return drag.finishedCount > 0; }, [&] { drag.serve(); }));
    }
    EXPECT_EQ(l.dropKind, UiPlatformDropKind::Text);
    // The length of the text in bytes, where a file drop gives the number of files.
    EXPECT_EQ(l.dropCount, 10);
    EXPECT_EQ(l.dropped, std::vector<std::string>{"Hall 2.4 s"});

    // A drag offering many types lists them on its window; the file list wins over its text.
    l.dropped.clear();
    {
        DragSource drag(test, idOf(w));
        // Ends in a bare newline, unlike the first list, and has to be read just the same.
        drag.data = "file:///home/me/IR.wav\n";
        // The file list comes last and after two text types, so taking the first usable type would
        // give the wrong kind.
        const Atom types[] = {drag.atom("image/png"), drag.atom("text/plain"),
                              drag.atom("UTF8_STRING"), drag.atom("text/uri-list")};
        // Set before the enter message on the same connection, so the server has the list by the
        // time the target looks for it.
        XChangeProperty(test, drag.source, drag.atom("XdndTypeList"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(types), 4);
        // Bit 0 set means that there are more than three types and that they are to be read from
        // the source window; the message's own type slots stay empty.
        drag.send("XdndEnter", (5L << 24) | 1, 0, 0, 0);
        drag.send("XdndPosition", 0, (15L << 16) | 25L, CurrentTime, 0);
        ASSERT_TRUE(pumpUntil(w, [&] { return drag.statusCount > 0; }, [&] { drag.serve(); }));
        drag.send("XdndDrop", 0, CurrentTime, 0, 0);
        ASSERT_TRUE(pumpUntil(w, [&] { return drag.finishedCount > 0; }, [&] { drag.serve(); }));
    }
    EXPECT_EQ(l.dropKind, UiPlatformDropKind::Files);
    EXPECT_EQ(l.dropped, std::vector<std::string>{"/home/me/IR.wav"});

    // A type we do not take is refused, and nothing is dropped.
    l.dropped.clear();
    {
        DragSource drag(test, idOf(w));
        drag.send("XdndEnter", 5L << 24, static_cast<long>(drag.atom("image/png")), 0, 0);
        drag.send("XdndPosition", 0, (15L << 16) | 25L, CurrentTime, 0);
        ASSERT_TRUE(pumpUntil(w, [&] { return drag.statusCount > 0; }, [&] { drag.serve(); }));
        EXPECT_EQ(drag.status & 1, 0);
        // Sent in spite of the refusal: the target still has to answer that it finished, with bit
        // 0 clear, so that the source is not left waiting.
        drag.send("XdndDrop", 0, CurrentTime, 0, 0);
        ASSERT_TRUE(pumpUntil(w, [&] { return drag.finishedCount > 0; }, [&] { drag.serve(); }));
        EXPECT_EQ(drag.finished & 1, 0);
    }
    EXPECT_TRUE(l.dropped.empty());
}

}  // namespace
