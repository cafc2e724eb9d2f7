// A small host for the end-to-end toolkit tests on a real X server. It makes a top-level
// window, opens the test editor in it and serves the editor's idle from its own timer, as a
// plug-in host's GUI thread does; it reads its own window's key presses meanwhile.
//
//   e2e_host drive        print "READY <window> <knob x> <knob y> <editor window>", serve until
//                         SIGTERM (or 60 s), then print "VALUE <tag> <value>" and how the timer
//                         went during the last drag: "TICKS <ticks between begin and end edit>
//                         <longest gap between two ticks then, ms>"
//   e2e_host cycle <n>    open and close the editor n times, checking each time that its X
//                         connection is gone; then two editors at once, a connection each
//
// Output lines: the editor's "EVENT ..." lines, and "KEY <keycode>" for each key press that
// reached the host's window.

#include "tests/ui/e2e/E2eTestEditor.h"
#include "ui/UiFrame.h"
#include "ui/platform/x11/X11Platform.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

using namespace tessivane;

namespace {

// Set from the signal handler: a lock-free atomic is safe there, and relaxed order is enough
// for a flag the loop polls.
std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void onTerminate(int) { stopRequested.store(true, std::memory_order_relaxed); }

constexpr int kTickMs = 20;

struct TopLevel {
    Display* display = nullptr;
    Window window = 0;
};

bool makeTopLevel(TopLevel& top)
{
    top.display = XOpenDisplay(nullptr);
    if (!top.display) {
        std::fprintf(stderr, "e2e_host: cannot open the display\n");
        return false;
    }
    const int screen = DefaultScreen(top.display);
    top.window = XCreateSimpleWindow(top.display, RootWindow(top.display, screen), 0, 0,
                                     e2e::kPanelWidth, e2e::kPanelHeight, 0,
                                     BlackPixel(top.display, screen),
                                     BlackPixel(top.display, screen));
    // Keys typed over the editor must arrive here, in the host's window.
    XSelectInput(top.display, top.window, StructureNotifyMask | KeyPressMask);
    XStoreName(top.display, top.window, "e2e host");
    XMapWindow(top.display, top.window);
    // Wait until the server has mapped it, so the editor's own connection finds it.
    XEvent event;
    do
        XNextEvent(top.display, &event);
    while (event.type != MapNotify);
    XSync(top.display, False);
    return true;
}

void closeTopLevel(TopLevel& top)
{
    XDestroyWindow(top.display, top.window);
    XCloseDisplay(top.display);
}

void* parentOf(const TopLevel& top) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(top.window)); }

// The editor's X11 connections, which must be gone after its last frame.
int x11Connections()
{
    auto* platform = dynamic_cast<X11Platform*>(&UiPlatform::get());
    return platform ? platform->connectionUseCount() : -1;
}

int drive()
{
    TopLevel top;
    if (!makeTopLevel(top))
        return 1;
    e2e::TestEditor editor(0.3f);
    if (editor.getRect().width() != e2e::kPanelWidth || !editor.open(parentOf(top))) {
        std::fprintf(stderr, "e2e_host: the editor did not open\n");
        return 1;
    }
    const auto editorWindow = reinterpret_cast<std::uintptr_t>(editor.getFrame()->getWindow()->nativeHandle());

    // The host's timer: one idle per tick, its moments kept.
    std::vector<e2e::TestEditor::Clock::time_point> ticks;
    const auto tick = [&] {
        editor.idle();
        ticks.push_back(e2e::TestEditor::Clock::now());
        while (XPending(top.display) > 0) {
            XEvent event;
            XNextEvent(top.display, &event);
            if (event.type == KeyPress) {
                std::printf("KEY %u\n", event.xkey.keycode);
                std::fflush(stdout);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kTickMs));
    };
    for (int i = 0; i < 10; ++i)
        tick();

    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    XTranslateCoordinates(top.display, top.window, DefaultRootWindow(top.display),
                          e2e::kKnobLeft + e2e::kKnobPixels / 2,
                          e2e::kKnobTop + e2e::kKnobPixels / 2, &rootX, &rootY, &child);
    std::printf("READY %lu %d %d %lu\n", static_cast<unsigned long>(top.window), rootX, rootY,
                static_cast<unsigned long>(editorWindow));
    std::fflush(stdout);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!stopRequested.load(std::memory_order_relaxed) && std::chrono::steady_clock::now() < deadline)
        tick();

    // The timer during the drag: how often it ran, and its longest pause.
    int during = 0;
    long longestGap = 0;
    const auto began = editor.gestureBegan();
    const auto ended = editor.gestureEnded();
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        if (ticks[i] < began || ticks[i] > ended)
            continue;
        ++during;
        if (i > 0)
            longestGap = std::max<long>(longestGap, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                        ticks[i] - ticks[i - 1]).count());
    }
    std::printf("VALUE %d %.6f\n", e2e::kKnobTag, editor.knobValue());
    std::printf("TICKS %d %ld\n", during, longestGap);
    std::fflush(stdout);
    editor.close();
    closeTopLevel(top);
    return 0;
}

int cycle(int count)
{
    TopLevel top;
    if (!makeTopLevel(top))
        return 1;
    e2e::TestEditor editor(0.3f);
    for (int i = 0; i < count; ++i) {
        if (!editor.open(parentOf(top))) {
            std::fprintf(stderr, "e2e_host: open %d failed\n", i);
            return 1;
        }
        for (int k = 0; k < 3; ++k)
            editor.idle();
        editor.close();
        if (x11Connections() != 0) {
            std::fprintf(stderr, "e2e_host: connection still open after close %d\n", i);
            return 1;
        }
    }

    // Two editors at once: a connection each, each closed with its own editor.
    e2e::TestEditor first(0.1f);
    e2e::TestEditor second(0.2f);
    first.open(parentOf(top));
    second.open(parentOf(top));
    if (x11Connections() != 2) {
        std::fprintf(stderr, "e2e_host: two editors hold %d connections, not one each\n", x11Connections());
        return 1;
    }
    first.close();
    if (x11Connections() != 1) {
        std::fprintf(stderr, "e2e_host: the second editor's connection went with the first editor\n");
        return 1;
    }
    second.idle();
    second.close();
    if (x11Connections() != 0) {
        std::fprintf(stderr, "e2e_host: connection left open after the last editor\n");
        return 1;
    }

    closeTopLevel(top);
    std::printf("CYCLES %d\n", count);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    struct sigaction action {};
    action.sa_handler = onTerminate;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    if (argc >= 2 && std::strcmp(argv[1], "drive") == 0)
        return drive();
    if (argc >= 3 && std::strcmp(argv[1], "cycle") == 0)
        return cycle(std::atoi(argv[2]));
    std::fprintf(stderr, "usage: e2e_host drive | cycle <count>\n");
    return 2;
}
