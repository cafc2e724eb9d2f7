// The LV2 UI through its descriptor on the headless platform: what it needs from the host (a
// parent window, nothing else), the editor in the host's window, port events that move the
// controls, and the user's gestures that reach the host as touch and port writes in the ports'
// own units.
#include "editor/ReverbEditor.h"
#include "lv2/BundleUris.h"
#include "lv2/ControlPorts.h"
#include "lv2/ReverbLv2Ui.h"
#include "core/FactoryPrograms.h"
#include "ui/UiFilmStripKnob.h"
#include "ui/UiFrame.h"
#include "ui/UiModifier.h"
#include "ui/platform/headless/HeadlessPlatform.h"

#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace tessivane::lv2 {
namespace {

// What the UI told the host, in order.
struct HostEvent {
    enum Kind { write, grab, release, resize } kind;
    std::uint32_t port;
    float value;
};

struct FakeHost {
    std::vector<HostEvent> events;

    static void writePort(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer)
    {
        auto* host = static_cast<FakeHost*>(controller);
        EXPECT_EQ(size, sizeof(float));
        EXPECT_EQ(protocol, 0u);
        float value;
        std::memcpy(&value, buffer, sizeof value);
        host->events.push_back({HostEvent::write, port, value});
    }
    static void touch(LV2UI_Feature_Handle handle, uint32_t port, bool grabbed)
    {
        static_cast<FakeHost*>(handle)->events.push_back({grabbed ? HostEvent::grab : HostEvent::release, port, 0.0f});
    }
    static int resize(LV2UI_Feature_Handle handle, int width, int height)
    {
        static_cast<FakeHost*>(handle)->events.push_back({HostEvent::resize, static_cast<std::uint32_t>(width), static_cast<float>(height)});
        return 0;
    }
};

class Lv2UiTest : public ::testing::Test {
protected:
    void SetUp() override { UiPlatform::install(&platform); }
    void TearDown() override
    {
        if (handle)
            descriptor->cleanup(handle);
        EXPECT_EQ(platform.windowCount(), 0) << "the editor's window outlived the UI";
        UiPlatform::install(nullptr);
    }

    // Instantiates with the features named; the parent is a headless "host window".
    LV2UI_Handle instantiate(bool withParent, bool withIdle, bool withTouch = true, bool withResize = true)
    {
        features.clear();
        if (withParent)
            features.push_back({LV2_UI__parent, &parentWindow});
        if (withIdle)
            features.push_back({LV2_UI__idleInterface, nullptr});
        if (withTouch)
            features.push_back({LV2_UI__touch, &touchFeature});
        if (withResize)
            features.push_back({LV2_UI__resize, &resizeFeature});
        features.insert(features.end(), extraFeatures.begin(), extraFeatures.end());
        std::vector<const LV2_Feature*> list;
        for (const LV2_Feature& f : features)
            list.push_back(&f);
        list.push_back(nullptr);
        handle = descriptor->instantiate(descriptor, kPluginUri, "/nonexistent/", &FakeHost::writePort, &host,
                                         &widget, list.data());
        return handle;
    }

    ReverbLv2Ui& ui() { return *static_cast<ReverbLv2Ui*>(handle); }
    ReverbEditor* editor() { return &ui().editor(); }
    HeadlessWindow* window() { return platform.windowOf(&parentWindow); }

    UiFilmStripKnob* knobOf(int parameter)
    {
        UiFrame* frame = editor()->getFrame();
        for (int i = 0; i < frame->getViewCount(); ++i)
            if (auto* knob = dynamic_cast<UiFilmStripKnob*>(frame->getView(i)); knob && knob->getTag() == parameter)
                return knob;
        return nullptr;
    }

    void idle()
    {
        const auto* idleInterface = static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
        ASSERT_NE(idleInterface, nullptr);
        idleResult = idleInterface->idle(handle);
    }

    void portEvent(std::uint32_t port, float value)
    {
        descriptor->port_event(handle, port, sizeof value, 0, &value);
    }

    // A left press at `point` whose pointer then moves along `path` and is released at its end,
    // handed on at the next idle.
    void press(UiPoint point, const std::vector<UiPoint>& path)
    {
        HeadlessWindow* w = window();
        w->postButtonDown(1, point, kLeftButton);
        for (const UiPoint& p : path)
            w->postMotion(p, kLeftButton);
        w->postButtonUp(1, path.empty() ? point : path.back(), 0);
        idle();
    }

    std::vector<HostEvent> eventsOf(HostEvent::Kind kind) const
    {
        std::vector<HostEvent> out;
        for (const HostEvent& e : host.events)
            if (e.kind == kind)
                out.push_back(e);
        return out;
    }

    HeadlessPlatform platform;
    const LV2UI_Descriptor* descriptor = reverbUiDescriptor();
    FakeHost host;
    LV2UI_Touch touchFeature{&host, &FakeHost::touch};
    LV2UI_Resize resizeFeature{&host, &FakeHost::resize};
    std::vector<LV2_Feature> features;
    std::vector<LV2_Feature> extraFeatures;  // appended to those instantiate names
    int parentWindow = 0;  // its address is the headless host window
    LV2UI_Widget widget = nullptr;
    LV2UI_Handle handle = nullptr;
    int idleResult = -1;
};

TEST_F(Lv2UiTest, OnlyAHostWithoutParentIsRefused)
{
    for (bool idleFeature : {false, true}) {
        EXPECT_EQ(instantiate(false, idleFeature), nullptr) << idleFeature;
        EXPECT_EQ(platform.windowCount(), 0);
        EXPECT_TRUE(host.events.empty());
    }
    // A null feature list, and another plug-in's URI, are refused too.
    EXPECT_EQ(descriptor->instantiate(descriptor, kPluginUri, "/", &FakeHost::writePort, &host, &widget, nullptr), nullptr);
    const LV2_Feature parent{LV2_UI__parent, &parentWindow}, idleFeature{LV2_UI__idleInterface, nullptr};
    const LV2_Feature* both[] = {&parent, &idleFeature, nullptr};
    EXPECT_EQ(descriptor->instantiate(descriptor, "urn:other:plugin", "/", &FakeHost::writePort, &host, &widget, both), nullptr);
    EXPECT_EQ(platform.windowCount(), 0);
}

// Qtractor passes no ui:idleInterface, yet asks for the interface and calls idle on its timer.
TEST_F(Lv2UiTest, HostThatNamesNoIdleFeatureStillIdlesTheEditor)
{
    ASSERT_NE(instantiate(true, false), nullptr);
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(widget, window()->nativeHandle());
    window()->postPaint(UiRect(0, 0, 633, 291));
    idle();
    EXPECT_EQ(idleResult, 0);
    press(UiPoint(505, 120), {});  // upper half of the High Band switch: on
    ASSERT_FALSE(eventsOf(HostEvent::write).empty());
    EXPECT_EQ(eventsOf(HostEvent::write).back().port, controlPortOf(kHighBand));
    EXPECT_EQ(eventsOf(HostEvent::write).back().value, 1.0f);
}

TEST_F(Lv2UiTest, WithoutWriteFunctionTheEditorShowsAndTellsNothing)
{
    features = {{LV2_UI__parent, &parentWindow}};
    const LV2_Feature* list[] = {&features[0], nullptr};
    handle = descriptor->instantiate(descriptor, kPluginUri, "/", nullptr, &host, &widget, list);
    ASSERT_NE(handle, nullptr);
    window()->postPaint(UiRect(0, 0, 633, 291));
    idle();
    press(UiPoint(505, 120), {});
    EXPECT_EQ(ui().value(kHighBand), 1.0f) << "the editor still shows the user's change";
    EXPECT_TRUE(host.events.empty());
}

// The real X11 platform with no X server to talk to: refused, not a crash.
TEST(Lv2UiWithoutDisplay, IsRefused)
{
    const char* saved = std::getenv("DISPLAY");
    const std::string previous = saved ? saved : "";
    setenv("DISPLAY", ":4093", 1);  // no server there
    UiPlatform::install(nullptr);
    const LV2UI_Descriptor* descriptor = reverbUiDescriptor();
    FakeHost host;
    unsigned long parentWindow = 0x12345;
    const LV2_Feature parent{LV2_UI__parent, reinterpret_cast<void*>(parentWindow)};
    const LV2_Feature idleFeature{LV2_UI__idleInterface, nullptr};
    const LV2_Feature* features[] = {&parent, &idleFeature, nullptr};
    LV2UI_Widget widget = nullptr;
    EXPECT_EQ(descriptor->instantiate(descriptor, kPluginUri, "/", &FakeHost::writePort, &host, &widget, features), nullptr);
    EXPECT_TRUE(host.events.empty());
    if (saved)
        setenv("DISPLAY", previous.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

TEST_F(Lv2UiTest, EditorSitsInTheHostsWindowWithProgramZero)
{
    ASSERT_NE(instantiate(true, true), nullptr);
    EXPECT_STREQ(descriptor->URI, kUiUri);
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(widget, window()->nativeHandle());
    EXPECT_EQ(window()->image().width, 633);
    EXPECT_EQ(window()->image().height, 291);
    ASSERT_EQ(eventsOf(HostEvent::resize).size(), 1u);
    EXPECT_EQ(eventsOf(HostEvent::resize)[0].port, 633u);
    EXPECT_EQ(eventsOf(HostEvent::resize)[0].value, 291.0f);
    for (int p = 0; p < kNumParameters; ++p)
        EXPECT_EQ(ui().value(p), kFactoryPrograms[0].values[static_cast<std::size_t>(p)]) << p;
    idle();
    EXPECT_EQ(idleResult, 0);
    EXPECT_TRUE(eventsOf(HostEvent::write).empty()) << "showing the editor changes nothing";
}

TEST_F(Lv2UiTest, PortEventsMoveTheControls)
{
    ASSERT_NE(instantiate(true, true), nullptr);
    const auto& church = kFactoryPrograms[5].values;
    for (int p = 0; p < kNumParameters; ++p)
        portEvent(controlPortOf(p), tidyShown(p, church[static_cast<std::size_t>(p)]));
    for (int p = 0; p < kNumParameters; ++p) {
        EXPECT_EQ(ui().value(p), church[static_cast<std::size_t>(p)]) << p;
        if (UiFilmStripKnob* knob = knobOf(p)) {
            EXPECT_EQ(knob->getValue(), church[static_cast<std::size_t>(p)]) << p;
        }
    }
    // What a host may also send: other formats, sizes and ports, and values that are not
    // numbers, are passed over; a value outside the range shows the end of the range.
    const float before = ui().value(kDecayTime);
    const double wide = 1.0;
    descriptor->port_event(handle, controlPortOf(kDecayTime), sizeof wide, 0, &wide);
    const float value = 3000.0f;
    descriptor->port_event(handle, controlPortOf(kDecayTime), sizeof value, 1, &value);
    descriptor->port_event(handle, controlPortOf(kDecayTime), sizeof value, 0, nullptr);
    portEvent(kAudioInLeft, 3000.0f);
    portEvent(kPortCount, 3000.0f);
    portEvent(controlPortOf(kDecayTime), std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(ui().value(kDecayTime), before);
    portEvent(controlPortOf(kDecayTime), 1e9f);
    EXPECT_EQ(ui().value(kDecayTime), 1.0f);
    EXPECT_EQ(knobOf(kDecayTime)->getValue(), 1.0f);
    EXPECT_TRUE(eventsOf(HostEvent::write).empty()) << "the host's own values are not sent back";
}

// A knob drag: grabbed, written in milliseconds, let go; only its own port moves.
TEST_F(Lv2UiTest, KnobDragWritesItsPortInItsUnitsBetweenTouches)
{
    ASSERT_NE(instantiate(true, true), nullptr);
    UiEditorBase::setKnobMode(kUiKnobModeLinear);
    window()->postPaint(UiRect(0, 0, 633, 291));
    idle();
    host.events.clear();
    const float before = ui().value(kPredelay);
    std::vector<UiPoint> path;
    for (int dy = 5; dy <= 50; dy += 5)
        path.push_back(UiPoint(58, 140 - dy));
    press(UiPoint(58, 140), path);
    UiEditorBase::setKnobMode(kUiKnobModeCircular);  // one value for the whole process

    const float after = ui().value(kPredelay);
    EXPECT_NEAR(after, before + 0.25f, 1e-5f);
    ASSERT_GE(host.events.size(), 3u);
    EXPECT_EQ(host.events.front().kind, HostEvent::grab);
    EXPECT_EQ(host.events.front().port, controlPortOf(kPredelay));
    EXPECT_EQ(host.events.back().kind, HostEvent::release);
    EXPECT_EQ(host.events.back().port, controlPortOf(kPredelay));
    float last = -1.0f;
    for (std::size_t i = 1; i + 1 < host.events.size(); ++i) {
        const HostEvent& e = host.events[i];
        EXPECT_EQ(e.kind, HostEvent::write);
        EXPECT_EQ(e.port, controlPortOf(kPredelay));
        EXPECT_GT(e.value, last) << "the knob went up";
        last = e.value;
    }
    // Milliseconds, as the editor's read-out shows them, and they give the same value back.
    EXPECT_EQ(last, tidyShown(kPredelay, after));
    EXPECT_NEAR(last, curveValue(kPredelay, after), 1e-3);
    EXPECT_GT(last, 30.0f);
    EXPECT_EQ(fromShown(kPredelay, last, -1.0f), after);
    // The host's echo of the write moves nothing.
    portEvent(controlPortOf(kPredelay), last);
    EXPECT_EQ(ui().value(kPredelay), after);
}

// The band switches carry tags of their own; the host still hears of the band's port.
TEST_F(Lv2UiTest, SwitchClickWritesTheBandsPortAsOn)
{
    ASSERT_NE(instantiate(true, true, true, false), nullptr);
    window()->postPaint(UiRect(0, 0, 633, 291));
    idle();
    press(UiPoint(505, 120), {});  // upper half of the High Band switch: on
    ASSERT_FALSE(host.events.empty());
    EXPECT_EQ(host.events.front().kind, HostEvent::grab);
    EXPECT_EQ(host.events.front().port, controlPortOf(kHighBand));
    EXPECT_EQ(host.events.back().kind, HostEvent::release);
    const auto writes = eventsOf(HostEvent::write);
    ASSERT_FALSE(writes.empty());
    for (const HostEvent& e : writes) {
        EXPECT_EQ(e.port, controlPortOf(kHighBand));
        EXPECT_EQ(e.value, 1.0f);
    }
    EXPECT_EQ(ui().value(kHighBand), 1.0f);
    EXPECT_EQ(ui().value(kLowBand), 0.0f);
}

TEST_F(Lv2UiTest, WithoutTouchTheWritesStillArrive)
{
    ASSERT_NE(instantiate(true, true, false, false), nullptr);
    window()->postPaint(UiRect(0, 0, 633, 291));
    idle();
    press(UiPoint(505, 120), {});
    EXPECT_TRUE(eventsOf(HostEvent::grab).empty());
    EXPECT_FALSE(eventsOf(HostEvent::write).empty());
}

TEST_F(Lv2UiTest, IdleTellsTheHostWhenTheWindowIsGone)
{
    ASSERT_NE(instantiate(true, true), nullptr);
    idle();
    EXPECT_EQ(idleResult, 0);
    window()->postDestroy();
    idle();
    EXPECT_EQ(idleResult, 1);
}

} // namespace
} // namespace tessivane::lv2

namespace tessivane::lv2 {
namespace {

// A URID map of the host's, as ui:scaleFactor needs one to be named.
class UridMap {
public:
    UridMap() { feature.handle = this, feature.map = &UridMap::map; }
    static LV2_URID map(LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& uris = static_cast<UridMap*>(handle)->uris;
        for (std::size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri)
                return static_cast<LV2_URID>(i + 1);
        uris.emplace_back(uri);
        return static_cast<LV2_URID>(uris.size());
    }
    LV2_URID_Map feature{};

private:
    std::vector<std::string> uris;
};

// The host's scale through opts:options, with the user's settings folder the test's own and
// empty, and a screen whose factor is 1.5.
class Lv2UiScaleTest : public Lv2UiTest {
protected:
    void SetUp() override
    {
        Lv2UiTest::SetUp();
        char pattern[] = "/tmp/tessivane-lv2-ui-scale.XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        platform.setScreenScale(1.5);
    }
    void TearDown() override
    {
        Lv2UiTest::TearDown();
        ::unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(folder);
    }

    // Instantiates with an instance option ui:scaleFactor of `type` holding `factor`, and the
    // URID map when `withMap`.
    LV2UI_Handle instantiateWithScale(float factor, const char* type, bool withMap = true)
    {
        scaleValue = factor;
        const LV2_Options_Option option{LV2_OPTIONS_INSTANCE, 0,
                                        map.map(&map, LV2_UI__scaleFactor),
                                        sizeof(float), map.map(&map, type), &scaleValue};
        options = {option, LV2_Options_Option{LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
        extraFeatures = {{LV2_OPTIONS__options, options.data()}};
        if (withMap)
            extraFeatures.push_back({LV2_URID__map, &map.feature});
        return instantiate(true, true);
    }

    std::string folder;
    UridMap map;
    float scaleValue = 0.0f;
    std::vector<LV2_Options_Option> options;
};

TEST_F(Lv2UiScaleTest, HostsScaleFactorSizesTheEditorOverTheScreens)
{
    ASSERT_NE(instantiateWithScale(2.0f, LV2_ATOM__Float), nullptr);
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(window()->image().width, 1266);
    EXPECT_EQ(window()->image().height, 582);
    ASSERT_EQ(eventsOf(HostEvent::resize).size(), 1u);
    EXPECT_EQ(eventsOf(HostEvent::resize)[0].port, 1266u);
    EXPECT_EQ(eventsOf(HostEvent::resize)[0].value, 582.0f);
    EXPECT_EQ(editor()->getScale().quarters(), 8);

    // A press at the physical pixel of the High Band switch's upper half (panel 505, 120)
    // reaches the switch: hit-testing speaks the same factor.
    window()->postPaint(UiRect(0, 0, 1266, 582));
    press(UiPoint(1010, 240), {});
    ASSERT_FALSE(eventsOf(HostEvent::write).empty());
    EXPECT_EQ(eventsOf(HostEvent::write).back().port, controlPortOf(kHighBand));
    EXPECT_EQ(eventsOf(HostEvent::write).back().value, 1.0f);
}

// Options the UI cannot read as a factor leave it to the screen's 1.5.
TEST_F(Lv2UiScaleTest, UnreadableOptionsFallBackToTheScreen)
{
    struct Case {
        const char* what;
        float factor;
        const char* type;
        bool withMap;
    } cases[] = {
        {"no urid:map to name the option", 2.0f, LV2_ATOM__Float, false},
        {"an atom:Int, not an atom:Float", 2.0f, LV2_ATOM__Int, true},
        {"a factor of 0", 0.0f, LV2_ATOM__Float, true},
        {"a NaN", std::numeric_limits<float>::quiet_NaN(), LV2_ATOM__Float, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.events.clear();
        ASSERT_NE(instantiateWithScale(c.factor, c.type, c.withMap), nullptr);
        ASSERT_NE(window(), nullptr);
        EXPECT_EQ(window()->image().width, 950);
        EXPECT_EQ(window()->image().height, 437);
        descriptor->cleanup(handle);
        handle = nullptr;
    }
}

} // namespace
} // namespace tessivane::lv2
