// Two instances' editors on two threads at once, on a real X server of the test's own: each
// thread opens its instance's editor in a host window of its own, idles it, drags the Decay Time
// knob with pointer events sent to the editor's window, and closes editor and instance, round
// after round, while the other thread does the same. No crash, every drag begins and ends once
// and moves its parameter, and the ThreadSanitizer build sees no race.

// GoogleTest before Xlib, whose macros (None, Bool) would clash with its names.
#include "tests/editor/EditorTestSupport.h"
#include "tests/ui/X11PointerEvent.h"
#include "tests/ui/XvfbServer.h"

#include "ui/UiFrame.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

using namespace tessivane;

namespace editortest {
namespace {

using uitest::pointerEvent;

const auto* const xvfb = ::testing::AddGlobalTestEnvironment(new uitest::XvfbServer);

constexpr int kRounds = 20;
constexpr VstInt32 kDecayTime = 5;
// The Decay Time knob's centre in the editor, and 20 pixels above it.
constexpr int kKnobX = 58;
constexpr int kKnobY = 219;
constexpr int kDragPixels = 20;

// What one thread's host heard. The editor calls its host on the thread that runs it, so each
// thread keeps its own.
struct HostRecord {
    int begins = 0;
    int ends = 0;
    int automates = 0;
};
thread_local HostRecord* heard = nullptr;

VstIntPtr threadHost(AEffect* /*effect*/, VstInt32 opcode, VstInt32 /*index*/, VstIntPtr /*value*/, void* /*ptr*/,
                     float /*opt*/)
{
    if (opcode == audioMasterVersion)
        return 2400;
    if (heard) {
        heard->begins += opcode == audioMasterBeginEdit;
        heard->ends += opcode == audioMasterEndEdit;
        heard->automates += opcode == audioMasterAutomate;
    }
    return 0;
}

// Runs `command` and waits for it; true when it exited with 0.
bool run(std::vector<const char*> argv)
{
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv.data()), environ) != 0)
        return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One thread's rounds; what went wrong is written into `failures`.
void editorRounds(int left, std::vector<std::string>& failures)
{
    HostRecord record;
    heard = &record;
    // This thread's own connection, for its host window and the events it sends.
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        failures.push_back("no connection to the server");
        return;
    }
    const Window top = XCreateSimpleWindow(d, DefaultRootWindow(d), left, 10, 633, 291, 0, 0, 0);
    XSelectInput(d, top, StructureNotifyMask);
    XMapWindow(d, top);
    XEvent mapped;
    do
        XNextEvent(d, &mapped);
    while (mapped.type != MapNotify);

    for (int round = 0; round < kRounds && failures.empty(); ++round) {
        const std::string at = "round " + std::to_string(round) + ": ";
        auto* effect = new tessivane::EditedReverbEffect(&threadHost);
        AEffect* a = effect->getAeffect();
        if (a->dispatcher(a, effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<std::uintptr_t>(top)), 0.0f) != 1) {
            failures.push_back(at + "the editor did not open");
            a->dispatcher(a, effClose, 0, 0, nullptr, 0.0f);
            break;
        }
        for (int i = 0; i < 3; ++i)
            a->dispatcher(a, effEditIdle, 0, 0, nullptr, 0.0f);
        const auto ours = static_cast<Window>(
            reinterpret_cast<std::uintptr_t>(reverbEditorOf(*effect)->getFrame()->getWindow()->nativeHandle()));

        // Press on the knob, up by kDragPixels, release: linear mode, a tenth of the range.
        const float before = a->getParameter(a, kDecayTime);
        XEvent press = pointerEvent(d, ours, ButtonPress, kKnobX, kKnobY, 0, Button1);
        XEvent motion = pointerEvent(d, ours, MotionNotify, kKnobX, kKnobY - kDragPixels, Button1Mask, 0);
        XEvent release = pointerEvent(d, ours, ButtonRelease, kKnobX, kKnobY - kDragPixels, Button1Mask, Button1);
        XSendEvent(d, ours, False, ButtonPressMask, &press);
        XSendEvent(d, ours, False, ButtonMotionMask, &motion);
        XSendEvent(d, ours, False, ButtonReleaseMask, &release);
        XFlush(d);
        // The host's timer until the drag is over.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (record.ends <= round && std::chrono::steady_clock::now() < end) {
            a->dispatcher(a, effEditIdle, 0, 0, nullptr, 0.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        const float after = a->getParameter(a, kDecayTime);
        if (record.begins != round + 1 || record.ends != round + 1)
            failures.push_back(at + std::to_string(record.begins) + " begin and " + std::to_string(record.ends) +
                               " end edits");
        if (!(after > before + 0.09f && after < before + 0.11f))
            failures.push_back(at + "Decay Time went from " + std::to_string(before) + " to " + std::to_string(after));
        a->dispatcher(a, effEditIdle, 0, 0, nullptr, 0.0f);
        a->dispatcher(a, effEditClose, 0, 0, nullptr, 0.0f);
        a->dispatcher(a, effClose, 0, 0, nullptr, 0.0f);
    }
    if (record.automates < record.ends)
        failures.push_back("fewer automations than drags");
    XDestroyWindow(d, top);
    XCloseDisplay(d);
    heard = nullptr;
}

TEST(EditorX11Threads, TwoInstancesEditorsOpenIdleDragAndCloseOnTwoThreads)
{
    ASSERT_TRUE(getenv("DISPLAY"));
    // The left button held on the server for the whole test (the pointer over the bare root
    // window, away from every window here): between events, the editors read the button as
    // held, so every drag lasts until the release event sent to it.
    ASSERT_TRUE(run({"xdotool", "mousemove", "1", "1", "mousedown", "1"})) << "xdotool is not installed (package xdotool)";
    UiEditorBase::setKnobMode(kUiKnobModeLinear);
    std::vector<std::string> first, second;
    std::thread a([&] { editorRounds(20, first); });
    std::thread b([&] { editorRounds(60, second); });
    a.join();
    b.join();
    UiEditorBase::setKnobMode(kUiKnobModeCircular);
    run({"xdotool", "mouseup", "1"});
    for (const std::string& f : first)
        ADD_FAILURE() << "first thread, " << f;
    for (const std::string& f : second)
        ADD_FAILURE() << "second thread, " << f;
}

} // namespace
} // namespace editortest
