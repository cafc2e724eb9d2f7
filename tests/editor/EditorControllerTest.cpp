// The editor driven headless through a controller of the test's own (no effect, no format): each
// of the fourteen knobs and the two switches, dragged or clicked, gives begin, set and end with
// its parameter's index and moves its read-out and its graph; a change the controller announces
// moves the control.

#include "core/ParameterModel.h"
#include "editor/DampingView.h"
#include "editor/DecayResponseView.h"
#include "editor/EditorController.h"
#include "editor/EqCurveView.h"
#include "editor/ReverbEditor.h"
#include "ui/UiFrame.h"
#include "ui/UiModifier.h"
#include "ui/UiValueDisplay.h"
#include "ui/platform/headless/HeadlessPlatform.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

using namespace tessivane;

namespace {

// What the editor tells the controller, in order.
struct Edit {
    enum Kind { begin, set, end } kind;
    int index;
    float value;
};

// Holds sixteen values; texts and units of its own making, so that what the editor shows can
// only have come from here.
class TestController final : public EditorController {
public:
    float value(int index) const override { return index >= 0 && index < 16 ? values[static_cast<std::size_t>(index)] : 0.0f; }
    void valueText(int index, float normalised, char* text, std::size_t size) const override
    {
        std::snprintf(text, size, "p%d %.4f", index, static_cast<double>(normalised));
    }
    // The core's engineering values, so that the graphs get values in their own ranges.
    float valueInUnits(int index, float normalised) const override { return tessivane::readingOf(index, normalised); }
    void beginEdit(int index) override { edits.push_back({Edit::begin, index, 0.0f}); }
    void setValue(int index, float normalised) override
    {
        edits.push_back({Edit::set, index, normalised});
        values[static_cast<std::size_t>(index)] = normalised;
        if (editor)
            editor->setParameter(index, normalised);
    }
    void endEdit(int index) override { edits.push_back({Edit::end, index, 0.0f}); }

    std::array<float, 16> values{};
    std::vector<Edit> edits;
    ReverbEditor* editor = nullptr;
};

// The knobs as the panel places them (the test's own copy): parameter, top-left corner.
struct KnobCase {
    int parameter;
    int left;
    int top;
};
const KnobCase kKnobs[] = {
    {4, 39, 121},  {5, 39, 200},  {3, 109, 121}, {2, 109, 200}, {12, 185, 200}, {13, 255, 200}, {14, 185, 121},
    {15, 255, 121}, {8, 340, 200}, {6, 405, 200}, {9, 340, 121}, {7, 405, 121}, {1, 556, 121}, {0, 556, 200},
};
const UiRect kDecayResponse{40, 21, 198, 75};
const UiRect kEqCurve{244, 21, 402, 75};
const UiRect kDamping{441, 21, 599, 75};

class EditorControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiPlatform::install(&platform);
        UiEditorBase::setKnobMode(kUiKnobModeLinear);
        // Mid-range values everywhere, both bands on so that the damping graph shows every
        // member.
        for (int i = 0; i < 16; ++i)
            controller.values[static_cast<std::size_t>(i)] = 0.3f + 0.02f * static_cast<float>(i);
        controller.values[10] = controller.values[11] = 1.0f;
        editor = new ReverbEditor(controller);
        controller.editor = editor;
        ASSERT_TRUE(editor->open(&parentWindow));
        window = platform.windowOf(&parentWindow);
        ASSERT_NE(window, nullptr);
        window->postPaint(UiRect(0, 0, 633, 291));
        editor->idle();
        editor->idle();
    }
    void TearDown() override
    {
        UiEditorBase::setKnobMode(kUiKnobModeCircular);  // one value for the whole process
        delete editor;
        UiPlatform::install(nullptr);
    }

    UiFrame* frame() const { return editor->getFrame(); }
    template <class View>
    View* viewAt(const UiRect& rect) const
    {
        for (int i = 0; i < frame()->getViewCount(); ++i)
            if (auto* view = dynamic_cast<View*>(frame()->getView(i)); view && view->getSize() == rect)
                return view;
        return nullptr;
    }
    UiControl* knobOf(int parameter) const
    {
        for (const KnobCase& k : kKnobs)
            if (k.parameter == parameter)
                return viewAt<UiControl>(UiRect(k.left, k.top, k.left + 39, k.top + 39));
        return nullptr;
    }
    std::string readout(int parameter) const
    {
        for (const KnobCase& k : kKnobs) {
            if (k.parameter != parameter)
                continue;
            auto* display = viewAt<UiValueDisplay>(UiRect(k.left - 5, k.top - 11, k.left + 45, k.top));
            char text[UiValueDisplay::kTextBytes] = {};
            if (display)
                display->valueText(text);
            return text;
        }
        return {};
    }
    std::string controllersText(int parameter) const
    {
        char text[UiValueDisplay::kTextBytes] = {};
        controller.valueText(parameter, controller.value(parameter), text, sizeof text);
        return text;
    }
    // The graph member that shows `parameter`, or -1 when no graph shows it.
    float graphMember(int parameter) const
    {
        auto* response = viewAt<DecayResponseView>(kDecayResponse);
        auto* eq = viewAt<EqCurveView>(kEqCurve);
        auto* damping = viewAt<DampingView>(kDamping);
        switch (parameter) {
        case 1: return response->mix;
        case 2: return response->quality;
        case 3: return response->density;
        case 4: return response->predelay;
        case 5: return response->decayTime;
        case 6: return damping->lowDecay;
        case 7: return damping->highDecay;
        case 8: return damping->lowCrossover;
        case 9: return damping->highCrossover;
        case 12: return eq->getLowFreq();
        case 13: return eq->getLowGain();
        case 14: return eq->getHighFreq();
        case 15: return eq->getHighGain();
        default: return -1.0f;
        }
    }
    static const UiRect* graphOf(int parameter)
    {
        if (parameter >= 1 && parameter <= 5)
            return &kDecayResponse;
        if (parameter >= 6 && parameter <= 9)
            return &kDamping;
        if (parameter >= 12)
            return &kEqCurve;
        return nullptr;
    }
    std::vector<std::uint32_t> pixelsOf(const UiRect& r) const
    {
        std::vector<std::uint32_t> out;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                out.push_back(window->pixel(x, y));
        return out;
    }
    // A left press at `point` whose pointer then moves along `path`, released at its end.
    void drag(UiPoint point, const std::vector<UiPoint>& path)
    {
        window->postButtonDown(1, point, kLeftButton);
        for (const UiPoint& p : path)
            window->postMotion(p, kLeftButton);
        window->postButtonUp(1, path.empty() ? point : path.back(), 0);
        editor->idle();
    }
    // One gesture on `index`: begin first, end last, values between, every one with `index`.
    void expectGesture(int index, const std::string& name) const
    {
        ASSERT_GE(controller.edits.size(), 2u) << name;
        EXPECT_EQ(controller.edits.front().kind, Edit::begin) << name;
        EXPECT_EQ(controller.edits.back().kind, Edit::end) << name;
        int sets = 0;
        for (std::size_t i = 0; i < controller.edits.size(); ++i) {
            const Edit& e = controller.edits[i];
            EXPECT_EQ(e.index, index) << name << ", edit " << i;
            if (i > 0 && i + 1 < controller.edits.size()) {
                EXPECT_EQ(e.kind, Edit::set) << name << ", edit " << i;
                ++sets;
            }
        }
        EXPECT_GT(sets, 0) << name << ": no value reached the controller";
    }

    HeadlessPlatform platform;
    TestController controller;
    ReverbEditor* editor = nullptr;
    HeadlessWindow* window = nullptr;
    int parentWindow = 0;  // its address is the headless host window
};

TEST_F(EditorControllerTest, EveryKnobDragReachesTheControllerUnderItsIndexAndMovesReadoutAndGraph)
{
    for (const KnobCase& k : kKnobs) {
        const std::string name = "parameter " + std::to_string(k.parameter);
        SCOPED_TRACE(name);
        controller.edits.clear();
        const std::array<float, 16> before = controller.values;
        const std::string textBefore = readout(k.parameter);
        const UiRect* graph = graphOf(k.parameter);
        const std::vector<std::uint32_t> graphBefore = graph ? pixelsOf(*graph) : std::vector<std::uint32_t>{};

        // 40 pixels up from the knob's centre: a fifth of the range in linear mode.
        const UiPoint centre(k.left + 19, k.top + 19);
        std::vector<UiPoint> path;
        for (int dy = 10; dy <= 40; dy += 10)
            path.push_back(UiPoint(centre.h, centre.v - dy));
        drag(centre, path);

        expectGesture(k.parameter, name);
        const float after = controller.values[static_cast<std::size_t>(k.parameter)];
        EXPECT_NEAR(after, before[static_cast<std::size_t>(k.parameter)] + 0.2f, 1e-5f);
        EXPECT_EQ(controller.edits[controller.edits.size() - 2].value, after) << "the last value set is the one shown";
        EXPECT_EQ(knobOf(k.parameter)->getValue(), after);
        EXPECT_NE(readout(k.parameter), textBefore);
        EXPECT_EQ(readout(k.parameter), controllersText(k.parameter));
        if (graph) {
            const float expected = k.parameter <= 3 ? after : controller.valueInUnits(k.parameter, after);
            EXPECT_EQ(graphMember(k.parameter), expected);
            // Quality is stored by its graph but not drawn.
            if (k.parameter != 2) {
                EXPECT_NE(pixelsOf(*graph), graphBefore) << "the graph did not move";
            }
        }
        // No other parameter moved.
        for (int i = 0; i < 16; ++i) {
            if (i != k.parameter) {
                EXPECT_EQ(controller.values[static_cast<std::size_t>(i)], before[static_cast<std::size_t>(i)]) << i;
            }
        }
    }
}

TEST_F(EditorControllerTest, BothSwitchesReachTheControllerUnderTheirBandAndMoveLampAndGraph)
{
    struct SwitchCase {
        const char* name;
        int band;
        UiRect rect;
        UiRect lamp;
    };
    const SwitchCase cases[] = {
        {"High Band", 11, {492, 114, 520, 169}, {461, 127, 487, 153}},
        {"Low Band", 10, {492, 189, 520, 250}, {461, 206, 487, 232}},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* damping = viewAt<DampingView>(kDamping);
        const std::vector<std::uint32_t> graphOn = pixelsOf(kDamping);
        const std::vector<std::uint32_t> lampOn = pixelsOf(c.lamp);
        bool& on = c.band == 11 ? damping->highBandOn : damping->lowBandOn;
        ASSERT_TRUE(on);

        // The lower half: lever down, band off.
        controller.edits.clear();
        drag(UiPoint(c.rect.left + 14, c.rect.bottom - 5), {});
        expectGesture(c.band, c.name);
        EXPECT_EQ(controller.values[static_cast<std::size_t>(c.band)], 0.0f);
        EXPECT_EQ(viewAt<UiControl>(c.rect)->getValue(), 1.0f);
        EXPECT_EQ(viewAt<UiControl>(c.lamp)->getValue(), 0.0f);
        EXPECT_FALSE(on);
        EXPECT_NE(pixelsOf(kDamping), graphOn);
        EXPECT_NE(pixelsOf(c.lamp), lampOn);

        // The upper half: on again, and the picture is what it was.
        controller.edits.clear();
        drag(UiPoint(c.rect.left + 14, c.rect.top + 5), {});
        expectGesture(c.band, c.name);
        EXPECT_EQ(controller.values[static_cast<std::size_t>(c.band)], 1.0f);
        EXPECT_TRUE(on);
        EXPECT_EQ(pixelsOf(kDamping), graphOn);
        EXPECT_EQ(pixelsOf(c.lamp), lampOn);
    }
}

TEST_F(EditorControllerTest, AChangeTheControllerAnnouncesMovesTheControlAndTellsNobody)
{
    for (const KnobCase& k : kKnobs) {
        SCOPED_TRACE(k.parameter);
        const float v = 0.9f - 0.01f * static_cast<float>(k.parameter);
        controller.values[static_cast<std::size_t>(k.parameter)] = v;
        editor->setParameter(k.parameter, 0.0f);  // the value named in the call is not what counts
        editor->idle();
        EXPECT_EQ(knobOf(k.parameter)->getValue(), v);
        EXPECT_EQ(readout(k.parameter), controllersText(k.parameter));
        if (graphOf(k.parameter)) {
            EXPECT_EQ(graphMember(k.parameter), k.parameter <= 3 ? v : controller.valueInUnits(k.parameter, v));
        }
    }
    controller.values[11] = 0.0f;
    editor->setParameter(11, 1.0f);
    editor->idle();
    EXPECT_EQ(viewAt<UiControl>(UiRect(492, 114, 520, 169))->getValue(), 1.0f) << "lever down: off";
    EXPECT_FALSE(viewAt<DampingView>(kDamping)->highBandOn);
    EXPECT_TRUE(controller.edits.empty()) << "the editor sent nothing back";
}

} // namespace
