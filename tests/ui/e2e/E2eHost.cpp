// A small host for the end-to-end editor tests on a real X server. It makes a top-level
// window, creates the test effect, opens its editor in that window through the dispatcher and
// serves idle on a timer, printing what the effect tells it.
//
//   e2e_host drive        print "READY <window> <knob x> <knob y>", serve until SIGTERM (or 60 s),
//                         then print "VALUE <tag> <value>" and close everything
//   e2e_host cycle <n>    open and close the editor n times, checking each time that the shared
//                         X connection is gone; then two editors at once, which share it
//
// Output lines: "EVENT beginEdit <tag>", "EVENT automate <tag> <value>", "EVENT endEdit <tag>".

#include "tests/ui/e2e/E2eTestEffect.h"
#include "ui/UiFilmStripKnob.h"
#include "ui/platform/x11/X11Platform.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// Set from the signal handler: a lock-free atomic is safe there, and relaxed order is enough
// for a flag the loop polls.
std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void onTerminate(int) { stopRequested.store(true, std::memory_order_relaxed); }

int idleRequests = 0;

VstIntPtr hostCallback(AEffect* /*effect*/, VstInt32 opcode, VstInt32 index, VstIntPtr /*value*/,
                       void* /*ptr*/, float opt)
{
    switch (opcode) {
    case audioMasterVersion: return 2400;
    case audioMasterBeginEdit: std::printf("EVENT beginEdit %d\n", index); break;
    case audioMasterEndEdit: std::printf("EVENT endEdit %d\n", index); break;
    case audioMasterAutomate: std::printf("EVENT automate %d %.6f\n", index, opt); break;
    case audioMasterIdle: ++idleRequests; return 0;  // the drag loop keeping us served
    default: break;
    }
    std::fflush(stdout);
    return 0;
}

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
    XSelectInput(top.display, top.window, StructureNotifyMask);
    XStoreName(top.display, top.window, "e2e host");
    XMapWindow(top.display, top.window);
    // Wait until the server has mapped it, so the plug-in's own connection finds it.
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

void idleFor(AEffect* effect, int milliseconds)
{
    for (int elapsed = 0; elapsed < milliseconds; elapsed += 20) {
        effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The X11 platform's shared connection, which must be gone after the last frame.
bool x11ConnectionInUse()
{
    auto* platform = dynamic_cast<X11Platform*>(&UiPlatform::get());
    return !platform || platform->connectionUseCount() != 0 || platform->isConnected();
}

int drive()
{
    TopLevel top;
    if (!makeTopLevel(top))
        return 1;
    auto* effect = new e2e::TestEffect(hostCallback);
    AEffect* record = effect->getAeffect();

    ERect* rect = nullptr;
    record->dispatcher(record, effEditGetRect, 0, 0, &rect, 0.0f);
    if (!rect || rect->right - rect->left != e2e::kPanelWidth) {
        std::fprintf(stderr, "e2e_host: bad editor rectangle\n");
        return 1;
    }
    record->dispatcher(record, effEditOpen, 0, 0,
                       reinterpret_cast<void*>(static_cast<std::uintptr_t>(top.window)), 0.0f);
    idleFor(record, 200);

    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    XTranslateCoordinates(top.display, top.window, DefaultRootWindow(top.display),
                          e2e::kKnobLeft + e2e::kKnobPixels / 2,
                          e2e::kKnobTop + e2e::kKnobPixels / 2, &rootX, &rootY, &child);
    std::printf("READY %lu %d %d\n", static_cast<unsigned long>(top.window), rootX, rootY);
    std::fflush(stdout);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!stopRequested.load(std::memory_order_relaxed) && std::chrono::steady_clock::now() < deadline)
        idleFor(record, 20);

    auto* editor = static_cast<e2e::TestEditor*>(effect->getEditor());
    std::printf("VALUE %d %.6f\n", e2e::kKnobTag, editor->getKnob()->getValue());
    std::printf("IDLES %d\n", idleRequests);
    std::fflush(stdout);
    record->dispatcher(record, effEditClose, 0, 0, nullptr, 0.0f);
    record->dispatcher(record, effClose, 0, 0, nullptr, 0.0f);
    closeTopLevel(top);
    return 0;
}

int cycle(int count)
{
    TopLevel top;
    if (!makeTopLevel(top))
        return 1;
    auto* effect = new e2e::TestEffect(hostCallback);
    AEffect* record = effect->getAeffect();
    for (int i = 0; i < count; ++i) {
        record->dispatcher(record, effEditOpen, 0, 0,
                           reinterpret_cast<void*>(static_cast<std::uintptr_t>(top.window)), 0.0f);
        for (int k = 0; k < 3; ++k)
            record->dispatcher(record, effEditIdle, 0, 0, nullptr, 0.0f);
        record->dispatcher(record, effEditClose, 0, 0, nullptr, 0.0f);
        if (x11ConnectionInUse()) {
            std::fprintf(stderr, "e2e_host: connection still in use after close %d\n", i);
            return 1;
        }
    }
    record->dispatcher(record, effClose, 0, 0, nullptr, 0.0f);

    // Two editors share the connection (our window "class"); it goes with the second.
    auto* first = new e2e::TestEffect(hostCallback);
    auto* second = new e2e::TestEffect(hostCallback);
    void* parent = reinterpret_cast<void*>(static_cast<std::uintptr_t>(top.window));
    first->dispatcher(effEditOpen, 0, 0, parent, 0.0f);
    second->dispatcher(effEditOpen, 0, 0, parent, 0.0f);
    auto* platform = dynamic_cast<X11Platform*>(&UiPlatform::get());
    if (!platform || platform->connectionUseCount() != 2) {
        std::fprintf(stderr, "e2e_host: two editors do not share one connection\n");
        return 1;
    }
    first->dispatcher(effEditClose, 0, 0, nullptr, 0.0f);
    if (platform->connectionUseCount() != 1 || !platform->isConnected()) {
        std::fprintf(stderr, "e2e_host: connection gone with the first of two editors\n");
        return 1;
    }
    second->dispatcher(effEditClose, 0, 0, nullptr, 0.0f);
    if (x11ConnectionInUse()) {
        std::fprintf(stderr, "e2e_host: connection left open after the last editor\n");
        return 1;
    }
    first->dispatcher(effClose, 0, 0, nullptr, 0.0f);
    second->dispatcher(effClose, 0, 0, nullptr, 0.0f);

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
