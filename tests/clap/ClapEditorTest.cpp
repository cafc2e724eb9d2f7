// The editor as CLAP's gui, in-process on the headless platform, through the gui and
// timer-support extensions as Qtractor 0.9.31 calls them: the window made inside set_parent at
// the panel's size, the host's timer driving it; a drag that goes to the host as a gesture in
// the next process or the flush the host is asked for; changes from
// the host, a program or a state moving the controls without an echo back.

#include "clap/ClapEditor.h"
#include "clap/PluginFactory.h"
#include "clap/ReverbClapPlugin.h"
#include "editor/ReverbEditor.h"
#include "core/FactoryPrograms.h"
#include "ui/UiControl.h"
#include "ui/UiFrame.h"
#include "ui/UiModifier.h"
#include "ui/UiValueDisplay.h"
#include "ui/platform/headless/HeadlessPlatform.h"

#include "tests/clap/ClapTestHost.h"
#include "tests/clap/ClapTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace claptest;
using namespace tessivane;

constexpr clap_id kDecayTime = 5;
constexpr clap_id kMix = 1;
// The Decay Time knob's top-left corner on the panel (the test's own copy of the layout), and
// the Mix knob's.
constexpr UiPoint kDecayKnob{39, 200};
constexpr UiPoint kMixKnob{556, 121};

class ClapGui : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiPlatform::install(&platform);
        host = std::make_unique<TestHost>();
        plugin = std::make_unique<PluginInstance>(tessivane::clap::pluginFactory(), *host);
        ASSERT_TRUE(plugin->created());
        ASSERT_TRUE(plugin->init());
        gui = plugin->gui();
        ASSERT_NE(gui, nullptr);
        ASSERT_NE(plugin->timerSupport(), nullptr);
    }
    void TearDown() override
    {
        plugin.reset();
        host.reset();
        UiPlatform::install(nullptr);
    }

    // As Qtractor opens an editor: create, set_parent, can_resize, resize hints, size, show.
    void openAsQtractorDoes()
    {
        ASSERT_TRUE(gui->is_api_supported(plugin->plugin(), CLAP_WINDOW_API_X11, false));
        ASSERT_TRUE(gui->create(plugin->plugin(), CLAP_WINDOW_API_X11, false));
        clap_window parent{CLAP_WINDOW_API_X11, {}};
        parent.x11 = reinterpret_cast<unsigned long>(&parentWindow);
        ASSERT_TRUE(gui->set_parent(plugin->plugin(), &parent));
        window = platform.windowOf(&parentWindow);
        ASSERT_NE(window, nullptr) << "no window in the host's window once set_parent returned";
        EXPECT_FALSE(gui->can_resize(plugin->plugin()));
        clap_gui_resize_hints hints{};
        EXPECT_TRUE(gui->get_resize_hints(plugin->plugin(), &hints));
        EXPECT_FALSE(hints.can_resize_horizontally || hints.can_resize_vertically);
        std::uint32_t w = 0, h = 0;
        ASSERT_TRUE(gui->get_size(plugin->plugin(), &w, &h));
        EXPECT_EQ(w, 633u);
        EXPECT_EQ(h, 291u);
        EXPECT_EQ(window->image().width, 633);
        EXPECT_EQ(window->image().height, 291);
        ASSERT_TRUE(gui->show(plugin->plugin()));
        window->postPaint(UiRect(0, 0, 633, 291));
        plugin->tickTimers();
    }

    UiControl* knobAt(UiPoint corner) const
    {
        UiFrame* frame = frameOf();
        for (int i = 0; frame && i < frame->getViewCount(); ++i)
            if (auto* c = dynamic_cast<UiControl*>(frame->getView(i));
                c && c->getSize() == UiRect(corner.h, corner.v, corner.h + 39, corner.v + 39))
                return c;
        return nullptr;
    }
    UiFrame* frameOf() const
    {
        tessivane::clap::ClapEditor* editor = tessivane::clap::ReverbClapPlugin::from(plugin->plugin())->guiEditor();
        return editor ? editor->view().getFrame() : nullptr;
    }
    std::string readoutAbove(UiPoint corner) const
    {
        UiFrame* frame = frameOf();
        for (int i = 0; frame && i < frame->getViewCount(); ++i)
            if (auto* d = dynamic_cast<UiValueDisplay*>(frame->getView(i));
                d && d->getSize() == UiRect(corner.h - 5, corner.v - 11, corner.h + 45, corner.v)) {
                char text[UiValueDisplay::kTextBytes] = {};
                d->valueText(text);
                return text;
            }
        return {};
    }
    // A press at the knob's centre, then straight up by `pixels`, released; the host's timer
    // ticks between the events, as it would.
    void dragUp(UiPoint corner, int pixels)
    {
        const UiPoint centre{corner.h + 19, corner.v + 19};
        window->postButtonDown(1, centre, kLeftButton);
        plugin->tickTimers();
        for (int step = 4; step <= pixels; step += 4) {
            window->postMotion(UiPoint{centre.h, centre.v - step}, kLeftButton);
            plugin->tickTimers();
        }
        window->postButtonUp(1, UiPoint{centre.h, centre.v - pixels}, 0);
        plugin->tickTimers();
    }
    std::vector<OutputEvents::Event> processBlock(const InputEvents& in = InputEvents())
    {
        OutputEvents out;
        Stereo input(64), output(64);
        float* ins[2] = {input.left.data(), input.right.data()};
        float* outs[2] = {output.left.data(), output.right.data()};
        clap_audio_buffer ib{ins, nullptr, 2, 0, 0};
        clap_audio_buffer ob{outs, nullptr, 2, 0, 0};
        const clap_process block{-1, 64, nullptr, &ib, &ob, 1, 1, in.list(), out.list()};
        plugin->process(block);
        return out.events;
    }

    HeadlessPlatform platform;
    std::unique_ptr<TestHost> host;
    std::unique_ptr<PluginInstance> plugin;
    const clap_plugin_gui* gui = nullptr;
    HeadlessWindow* window = nullptr;
    int parentWindow = 0;  // its address is the host's window
};

TEST_F(ClapGui, OpensAsQtractorOpensIt)
{
    EXPECT_FALSE(gui->is_api_supported(plugin->plugin(), CLAP_WINDOW_API_X11, true)) << "no floating windows";
    EXPECT_FALSE(gui->is_api_supported(plugin->plugin(), CLAP_WINDOW_API_WAYLAND, false));
    const char* api = nullptr;
    bool floating = true;
    ASSERT_TRUE(gui->get_preferred_api(plugin->plugin(), &api, &floating));
    EXPECT_STREQ(api, CLAP_WINDOW_API_X11);
    EXPECT_FALSE(floating);

    openAsQtractorDoes();
    const auto timers = host->timers();
    ASSERT_EQ(timers.size(), 1u);
    EXPECT_LE(timers[0].second, 50u) << "the editor's timer is slower than 20 Hz";
    EXPECT_NE(window->getPresentCount(), 0) << "the panel was never drawn";
    EXPECT_EQ(readoutAbove(kDecayKnob), "697 ms") << "program 0's decay";

    // Hidden is gone, shown again is a new window in the same parent; destroy leaves nothing.
    EXPECT_TRUE(gui->hide(plugin->plugin()));
    EXPECT_EQ(platform.windowOf(&parentWindow), nullptr);
    EXPECT_TRUE(host->timers().empty());
    EXPECT_TRUE(gui->show(plugin->plugin()));
    EXPECT_NE(platform.windowOf(&parentWindow), nullptr);
    EXPECT_EQ(host->timers().size(), 1u);
    gui->destroy(plugin->plugin());
    EXPECT_EQ(platform.windowOf(&parentWindow), nullptr);
    EXPECT_TRUE(host->timers().empty());
    EXPECT_FALSE(gui->show(plugin->plugin())) << "show after destroy";
}

TEST_F(ClapGui, TheHostsScaleSizesTheWindow)
{
    // As the CLAP sequence has it: create, set_scale, get_size, set_parent.
    ASSERT_TRUE(gui->create(plugin->plugin(), CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE(gui->set_scale(plugin->plugin(), 0.0));
    EXPECT_FALSE(gui->set_scale(plugin->plugin(), std::nan("")));
    ASSERT_TRUE(gui->set_scale(plugin->plugin(), 2.0));
    std::uint32_t w = 0, h = 0;
    ASSERT_TRUE(gui->get_size(plugin->plugin(), &w, &h));
    EXPECT_EQ(w, 1266u);
    EXPECT_EQ(h, 582u);
    clap_window parent{CLAP_WINDOW_API_X11, {}};
    parent.x11 = reinterpret_cast<unsigned long>(&parentWindow);
    ASSERT_TRUE(gui->set_parent(plugin->plugin(), &parent));
    window = platform.windowOf(&parentWindow);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->image().width, 1266);
    EXPECT_EQ(window->image().height, 582);
    // A knob is hit where it is drawn: at twice its panel position.
    const double before = plugin->value(kDecayTime);
    const UiPoint centre{2 * (kDecayKnob.h + 19), 2 * (kDecayKnob.v + 19)};
    window->postButtonDown(1, centre, kLeftButton);
    plugin->tickTimers();
    for (int step = 8; step <= 80; step += 8) {
        window->postMotion(UiPoint{centre.h, centre.v - step}, kLeftButton);
        plugin->tickTimers();
    }
    window->postButtonUp(1, UiPoint{centre.h, centre.v - 80}, 0);
    plugin->tickTimers();
    EXPECT_GT(plugin->value(kDecayTime), before + 0.1);
}

TEST_F(ClapGui, NoGuiWithoutTheHostsTimer)
{
    TestHost bare(HostOptions{true, false});
    PluginInstance p(tessivane::clap::pluginFactory(), bare);
    ASSERT_TRUE(p.init());
    EXPECT_FALSE(p.gui()->create(p.plugin(), CLAP_WINDOW_API_X11, false));
}

TEST_F(ClapGui, ADragGoesOutAsAGestureInTheNextProcess)
{
    ASSERT_TRUE(plugin->activate(48000.0, 1, 64));
    ASSERT_TRUE(plugin->startProcessing());
    openAsQtractorDoes();
    const double before = plugin->value(kDecayTime);
    host->clearCalls();
    dragUp(kDecayKnob, 40);
    const double after = plugin->value(kDecayTime);
    // Linear knob mode: straight up raises the value (in circular mode the top of the arc would
    // set it to the middle of the range).
    EXPECT_GT(after, before + 0.1);
    EXPECT_EQ(readoutAbove(kDecayKnob), plugin->text(kDecayTime, after));

    const auto events = processBlock();
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front().type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ(events.back().type, CLAP_EVENT_PARAM_GESTURE_END);
    double last = before;
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].id, kDecayTime) << "event " << i;
        EXPECT_EQ(events[i].time, 0u);
        if (i > 0 && i + 1 < events.size()) {
            EXPECT_EQ(events[i].type, CLAP_EVENT_PARAM_VALUE) << "event " << i;
            EXPECT_GE(events[i].value, last) << "event " << i;
            last = events[i].value;
        }
    }
    EXPECT_EQ(last, after) << "the host's last value is not the plug-in's";
    EXPECT_TRUE(processBlock().empty()) << "sent twice";
    EXPECT_EQ(host->count(HostCallKind::paramsRescan), 0u);
}

TEST_F(ClapGui, ADragWhileTheHostDoesNotProcessWaitsForItsFlush)
{
    // Activated, not started: Qtractor 0.9.31 with its transport stopped.
    ASSERT_TRUE(plugin->activate(48000.0, 1, 64));
    openAsQtractorDoes();
    host->clearCalls();
    dragUp(kDecayKnob, 40);
    const double after = plugin->value(kDecayTime);
    EXPECT_GT(after, 0.3);
    EXPECT_GT(host->count(HostCallKind::paramsRequestFlush), 0u) << "the host was not asked for a flush";
    for (const auto& c : host->calls()) {
        if (c.kind == HostCallKind::paramsRequestFlush) {
            EXPECT_NE(c.thread, ThreadRole::audio);
        }
    }
    EXPECT_EQ(host->count(HostCallKind::paramsRescan), 0u) << "a rescan stops Qtractor's transport from starting";

    // The flush the host was asked for, on the audio thread while active: the whole gesture.
    OutputEvents out;
    plugin->flush(InputEvents(), out);
    ASSERT_GE(out.events.size(), 3u);
    EXPECT_EQ(out.events.front().type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ(out.events.back().type, CLAP_EVENT_PARAM_GESTURE_END);
    EXPECT_EQ(out.events[out.events.size() - 2].value, after);
    ASSERT_TRUE(plugin->startProcessing());
    EXPECT_TRUE(processBlock().empty()) << "sent twice";
}

TEST_F(ClapGui, ChangesFromTheHostMoveTheControlsWithoutAnEcho)
{
    ASSERT_TRUE(plugin->activate(48000.0, 1, 64));
    ASSERT_TRUE(plugin->startProcessing());
    openAsQtractorDoes();
    UiControl* mix = knobAt(kMixKnob);
    ASSERT_NE(mix, nullptr);

    // Automation in process, on the audio thread.
    InputEvents automation;
    automation.value(10, kMix, 0.75);
    EXPECT_TRUE(processBlock(automation).empty());
    plugin->tickTimers();
    EXPECT_FLOAT_EQ(mix->getValue(), 0.75f);
    EXPECT_EQ(readoutAbove(kMixKnob), "75 %");

    // A program set in process: Qtractor never answers request_callback, the timer selects it.
    InputEvents program;
    program.value(0, 16, 8.0);
    processBlock(program);
    plugin->tickTimers();
    EXPECT_EQ(plugin->value(16), 8.0);
    EXPECT_FLOAT_EQ(mix->getValue(), tessivane::kFactoryPrograms[8].values[kMix]);

    // A state saved by another instance.
    TestHost otherHost;
    PluginInstance other(tessivane::clap::pluginFactory(), otherHost);
    ASSERT_TRUE(other.init());
    InputEvents values;
    values.value(0, kMix, 0.25);
    OutputEvents ignored;
    other.flush(values, ignored);
    ASSERT_TRUE(plugin->load(other.save()));
    plugin->tickTimers();
    EXPECT_FLOAT_EQ(mix->getValue(), 0.25f);
    EXPECT_EQ(readoutAbove(kMixKnob), "25 %");

    // None of it went back to the host as an edit.
    EXPECT_TRUE(processBlock().empty());
    EXPECT_EQ(host->count(HostCallKind::paramsRequestFlush), 0u);
}

TEST_F(ClapGui, AnEditorLeftOpenGoesWithThePlugin)
{
    openAsQtractorDoes();
    dragUp(kMixKnob, 8);
    plugin.reset();  // destroy without gui.destroy
    EXPECT_EQ(platform.windowOf(&parentWindow), nullptr);
    EXPECT_TRUE(host->timers().empty());
}

} // namespace
