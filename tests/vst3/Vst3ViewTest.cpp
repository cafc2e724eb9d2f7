// The editor of the built bundle as a VST 3 host embeds it, on an X server of the suite's own:
// the view's size before it is attached, the host's run loop asked of the plug frame and one
// timer registered there that drains our X events, a drag and a switch click that each edit
// their one parameter through the component handler, host changes shown, the restart made from
// the timer, the wheel read from our own window, the knob mode, and everything let go again.

// GoogleTest before Xlib, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include "tests/vst3/Vst3TestHost.h"

#include "core/FactoryPrograms.h"
#include "core/ParameterIndex.h"
#include "tests/ui/X11PointerEvent.h"
#include "tests/ui/XvfbServer.h"
#include "vst3/PluginIds.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

namespace {

using namespace vst3test;
namespace ids = tessivane::vst3ids;
using uitest::pointerEvent;

const auto* const xvfb = ::testing::AddGlobalTestEnvironment(new uitest::XvfbServer);

// The Predelay knob's centre and the High Band switch, in the panel (editor/EditorLayout.h).
constexpr int kKnobX = 58, kKnobY = 140;
constexpr int kKnobTopY = 122;
// The switch's top rows are its first position, lever up: the band on.
constexpr int kSwitchX = 506, kSwitchY = 117;

bool run(std::vector<const char*> argv)
{
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv.data()), environ) != 0)
        return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class Vst3View : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(getenv("DISPLAY"));
        std::string error;
        module = Vst3Module::open(TESSIVANE_VST3_MODULE, error);
        ASSERT_TRUE(module) << error;
        plugin = std::make_unique<PluginInstance>(module->factory());
        ASSERT_TRUE(plugin->ok());
        d = XOpenDisplay(nullptr);
        ASSERT_NE(d, nullptr);
        parent = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 633, 291, 0, 0, 0);
        XSelectInput(d, parent, StructureNotifyMask);
        XMapWindow(d, parent);
        XEvent mapped;
        do
            XNextEvent(d, &mapped);
        while (mapped.type != MapNotify);
        // The left button held on the server, the pointer away from every window here: between
        // the events sent, a drag reads the button as held until its release event.
        ASSERT_TRUE(run({"xdotool", "mousemove", "300", "300", "mousedown", "1"})) << "xdotool is not installed";
    }
    void TearDown() override
    {
        run({"xdotool", "mouseup", "1"});
        if (view) {
            view->removed();
            view->setFrame(nullptr);
            asUnknown(view)->release();
        }
        plugin.reset();
        if (d) {
            XDestroyWindow(d, parent);
            XCloseDisplay(d);
        }
        module.reset();
    }

    void makeView()
    {
        view = plugin->controller->createView("editor");
        ASSERT_NE(view, nullptr);
    }
    void attach()
    {
        makeView();
        ASSERT_EQ(view->setFrame(host.frame()), kResultOk);
        ASSERT_EQ(view->attached(reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent)), kPlatformTypeX11EmbedWindowID),
                  kResultOk);
        ours = child();
        ASSERT_NE(ours, 0u);
        tick(3);
    }
    // Our editor's window: the one child of the host's window.
    Window child()
    {
        Window root = 0, up = 0, *children = nullptr;
        unsigned int count = 0;
        XSync(d, False);
        XQueryTree(d, parent, &root, &up, &children, &count);
        const Window found = count == 1 ? children[0] : 0;
        if (children)
            XFree(children);
        return found;
    }
    void tick(int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            host.loop.tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Ticks the host's timer until `done` holds, for at most five seconds.
    bool tickUntil(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < end)
            tick();
        return done();
    }
    void send(XEvent e, long mask)
    {
        XSendEvent(d, ours, False, mask, &e);
        XFlush(d);
    }
    void click(int x, int y)
    {
        send(pointerEvent(d, ours, ButtonPress, x, y, 0, Button1), ButtonPressMask);
        send(pointerEvent(d, ours, ButtonRelease, x, y, Button1Mask, Button1), ButtonReleaseMask);
    }
    int count(ComponentHandler::Call::Kind kind, ParamID id) const
    {
        int n = 0;
        for (const auto& c : plugin->handler.calls)
            n += c.kind == kind && c.id == id;
        return n;
    }
    std::set<ParamID> editedIds() const
    {
        std::set<ParamID> edited;
        for (const auto& c : plugin->handler.calls)
            if (c.kind != ComponentHandler::Call::restart)
                edited.insert(c.id);
        return edited;
    }
    double value(int index) { return plugin->controller->getParamNormalized(ids::parameterId(index)); }
    // Drags the Predelay knob `pixels` up and gives the last value the host was sent.
    double dragPredelay(int pixels)
    {
        const ParamID predelay = ids::parameterId(tessivane::kPredelay);
        const int ends = count(ComponentHandler::Call::end, predelay);
        send(pointerEvent(d, ours, ButtonPress, kKnobX, kKnobY, 0, Button1), ButtonPressMask);
        send(pointerEvent(d, ours, MotionNotify, kKnobX, kKnobY - pixels, Button1Mask), ButtonMotionMask);
        send(pointerEvent(d, ours, ButtonRelease, kKnobX, kKnobY - pixels, Button1Mask, Button1), ButtonReleaseMask);
        if (!tickUntil([&] { return count(ComponentHandler::Call::end, predelay) == ends + 1; }))
            return -1.0;
        double last = -1.0;
        for (const auto& c : plugin->handler.calls)
            if (c.kind == ComponentHandler::Call::perform && c.id == predelay)
                last = c.value;
        return last;
    }

    std::unique_ptr<Vst3Module> module;
    std::unique_ptr<PluginInstance> plugin;
    PlugFrame host;
    IPlugView* view = nullptr;
    Display* d = nullptr;
    Window parent = 0;
    Window ours = 0;
};

TEST_F(Vst3View, AProbedViewKnowsItsSizeAndMakesNoWindow)
{
    makeView();
    EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
    EXPECT_EQ(view->isPlatformTypeSupported("HWND"), kResultFalse);
    ViewRect size{-1, -1, -1, -1};
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.left, 0);
    EXPECT_EQ(size.top, 0);
    EXPECT_EQ(size.width(), 633);
    EXPECT_EQ(size.height(), 291);
    EXPECT_EQ(view->canResize(), kResultFalse);
    EXPECT_EQ(child(), 0u) << "a window before attached()";
    // Ardour asks for "editor", then for a null name; other names have no view.
    EXPECT_EQ(plugin->controller->createView("other"), nullptr);
    IPlugView* unnamed = plugin->controller->createView(nullptr);
    ASSERT_NE(unnamed, nullptr);
    asUnknown(unnamed)->release();
    // Without a frame there is no run loop to drive it: refused.
    EXPECT_NE(view->attached(reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent)), kPlatformTypeX11EmbedWindowID),
              kResultOk);
    EXPECT_EQ(child(), 0u);
}

TEST_F(Vst3View, TheHostsContentScaleSizesTheEditor)
{
    makeView();
    auto* scale = queryAs<IPlugViewContentScaleSupport>(view, kIPlugViewContentScaleSupportIid);
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->setContentScaleFactor(std::nanf("")), kResultFalse);
    // As Ardour does at 200 %: the factor before getSize and attached.
    ASSERT_EQ(scale->setContentScaleFactor(2.0f), kResultTrue);
    asUnknown(scale)->release();
    ViewRect size{};
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.width(), 1266);
    EXPECT_EQ(size.height(), 582);
    ASSERT_EQ(view->setFrame(host.frame()), kResultOk);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent)), kPlatformTypeX11EmbedWindowID),
              kResultOk);
    ours = child();
    ASSERT_NE(ours, 0u);
    XWindowAttributes a{};
    XGetWindowAttributes(d, ours, &a);
    EXPECT_EQ(a.width, 1266);
    EXPECT_EQ(a.height, 582);
}

TEST_F(Vst3View, TheHostsTimerDrivesTheEditorAndDragAndClickEditTheirOneParameter)
{
    attach();
    ASSERT_EQ(host.loop.timers.size(), 1u);
    EXPECT_GT(host.loop.timers[0].milliseconds, 0u);
    EXPECT_LE(host.loop.handlers.size(), 1u) << "a file descriptor registered more than once";
    XWindowAttributes a{};
    XGetWindowAttributes(d, ours, &a);
    EXPECT_EQ(a.width, 633);
    EXPECT_EQ(a.height, 291);

    // A drag up the Predelay knob: linear, since no host set a knob mode.
    const double before = value(tessivane::kPredelay);
    const double last = dragPredelay(40);
    const ParamID predelay = ids::parameterId(tessivane::kPredelay);
    EXPECT_EQ(count(ComponentHandler::Call::begin, predelay), 1);
    EXPECT_EQ(count(ComponentHandler::Call::end, predelay), 1);
    EXPECT_EQ(editedIds(), std::set<ParamID>{predelay});
    const auto& calls = plugin->handler.calls;
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().kind, ComponentHandler::Call::begin);
    EXPECT_EQ(calls.back().kind, ComponentHandler::Call::end);
    EXPECT_GT(last, before + 0.1);
    EXPECT_EQ(value(tessivane::kPredelay), last) << "the core did not take the edit at once";

    // A click on the High Band switch.
    plugin->handler.calls.clear();
    const double bandBefore = value(tessivane::kHighBand);
    click(kSwitchX, kSwitchY);
    const ParamID highBand = ids::parameterId(tessivane::kHighBand);
    ASSERT_TRUE(tickUntil([&] { return count(ComponentHandler::Call::end, highBand) == 1; }));
    EXPECT_EQ(editedIds(), std::set<ParamID>{highBand});
    EXPECT_EQ(count(ComponentHandler::Call::begin, highBand), 1);
    EXPECT_NE(value(tessivane::kHighBand), bandBefore);
}

TEST_F(Vst3View, HostChangesReachTheEditorAndTheRestartComesFromTheTimer)
{
    attach();
    // The host moves the knob; a drag then starts from where the host put it.
    plugin->controller->setParamNormalized(ids::parameterId(tessivane::kPredelay), 0.8);
    tick(2);
    const double dragged = dragPredelay(10);
    EXPECT_GT(dragged, 0.8);
    EXPECT_LT(dragged, 0.9);

    ASSERT_TRUE(plugin->activate());
    std::vector<float> silence(64), outL(64), outR(64);
    ParameterChanges before;
    plugin->process(silence.data(), silence.data(), outL.data(), outR.data(), 64, nullptr, &before);
    plugin->handler.calls.clear();
    plugin->controller->setParamNormalized(ids::kProgramParameterId, 5.0 / 15.0);
    EXPECT_TRUE(plugin->handler.calls.empty()) << "a host call inside the program change";
    // With the editor's timer running, the values are reported only after its restart: Ardour
    // would take them into its own view and find nothing changed at the restart.
    ParameterChanges early;
    plugin->process(silence.data(), silence.data(), outL.data(), outR.data(), 64, nullptr, &early);
    EXPECT_TRUE(early.queues.empty()) << "reported before the restart";
    tick();
    ASSERT_EQ(plugin->handler.calls.size(), 1u);
    EXPECT_EQ(plugin->handler.calls[0].kind, ComponentHandler::Call::restart);
    EXPECT_EQ(plugin->handler.calls[0].flags, kParamValuesChanged);
    ParameterChanges told;
    plugin->process(silence.data(), silence.data(), outL.data(), outR.data(), 64, nullptr, &told);
    EXPECT_EQ(told.lastValues().size(), 17u);
    tick(2);
    EXPECT_EQ(plugin->handler.calls.size(), 1u) << "restarted again";
}

TEST_F(Vst3View, KnobsFollowLinearlyUntilTheHostSetsAMode)
{
    attach();
    // A click without movement leaves a knob be in linear mode...
    const double before = value(tessivane::kPredelay);
    ASSERT_NE(before, 0.5);
    click(kKnobX, kKnobTopY);
    const ParamID predelay = ids::parameterId(tessivane::kPredelay);
    ASSERT_TRUE(tickUntil([&] { return count(ComponentHandler::Call::end, predelay) == 1; }));
    EXPECT_EQ(value(tessivane::kPredelay), before);
    // ... and turns it to the angle under the pointer in circular mode: the top is the middle.
    ASSERT_EQ(plugin->controller2->setKnobMode(kCircularMode), kResultOk);
    click(kKnobX, kKnobTopY);
    ASSERT_TRUE(tickUntil([&] { return count(ComponentHandler::Call::end, predelay) == 2; }));
    EXPECT_NEAR(value(tessivane::kPredelay), 0.5, 0.02);
}

TEST_F(Vst3View, TheWheelIsReadFromOurOwnWindow)
{
    attach();
    // Ardour sends -1 for both directions: not taken.
    EXPECT_EQ(view->onWheel(-1.0f), kResultFalse);
    tick(2);
    EXPECT_TRUE(plugin->handler.calls.empty());
    const double before = value(tessivane::kPredelay);
    // A real turn over the knob (the wheel turns what lies under the pointer), the left button up.
    ASSERT_TRUE(run({"xdotool", "mouseup", "1", "mousemove", "58", "140", "click", "4"}));
    const ParamID predelay = ids::parameterId(tessivane::kPredelay);
    ASSERT_TRUE(tickUntil([&] { return count(ComponentHandler::Call::end, predelay) == 1; }));
    EXPECT_EQ(count(ComponentHandler::Call::begin, predelay), 1) << "a wheel turn is bracketed as a gesture";
    EXPECT_GT(value(tessivane::kPredelay), before) << "a turn away from the user raises the value";
}

TEST_F(Vst3View, RemovedLetsGoOfEverythingAndTheViewAttachesAgain)
{
    attach();
    ASSERT_EQ(view->removed(), kResultOk);
    EXPECT_TRUE(host.loop.timers.empty());
    EXPECT_TRUE(host.loop.handlers.empty());
    EXPECT_EQ(host.loop.count(), 1) << "the run loop's reference is kept";
    EXPECT_EQ(child(), 0u) << "our window outlived removed()";
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent)), kPlatformTypeX11EmbedWindowID),
              kResultOk);
    EXPECT_EQ(host.loop.timers.size(), 1u);
    ours = child();
    EXPECT_NE(ours, 0u);
    ASSERT_EQ(view->removed(), kResultOk);
    ASSERT_EQ(view->setFrame(nullptr), kResultOk);
    asUnknown(view)->release();
    view = nullptr;
    EXPECT_EQ(host.loop.count(), 1);
    EXPECT_EQ(host.count(), 1);
    // The plug-in outlives a view the host lets go of, and one released while attached.
    attach();
    asUnknown(view)->release();
    view = nullptr;
    EXPECT_TRUE(host.loop.timers.empty());
    EXPECT_EQ(child(), 0u);
}

} // namespace
