// The editor at a scale factor: where the factor comes from, the window's size, hit-testing and
// drags in panel pixels, and pictures drawn at physical resolution.
#include "EditorTestSupport.h"

#include "editor/UserSettings.h"
#include "ui/UiFrame.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace editortest;

namespace {

constexpr VstInt32 kPreS = VST_FOURCC('P', 'r', 'e', 'S');
constexpr VstIntPtr kAeCs = VST_FOURCC('A', 'e', 'C', 's');

// XDG_CONFIG_HOME pinned to a folder of the test's own, with or without a settings file.
class ScaledEditor : public EditorHost {
protected:
    void SetUp() override
    {
        EditorHost::SetUp();
        folder = std::filesystem::temp_directory_path() / ("tessivane-scale-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "tessivane");
        ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        writeSettings("");
    }
    void TearDown() override
    {
        EditorHost::TearDown();
        std::filesystem::remove_all(folder);
        ::unsetenv("XDG_CONFIG_HOME");
    }
    void writeSettings(const std::string& text) { std::ofstream(folder / "tessivane" / "tessivane.conf") << text; }
    UiRect rect()
    {
        ERect* r = nullptr;
        EXPECT_EQ(dispatch(effEditGetRect, 0, 0, &r), 1);
        return r ? UiRect(r->left, r->top, r->right, r->bottom) : UiRect();
    }
    std::filesystem::path folder;
};

TEST_F(ScaledEditor, TheFirstSourceThatNamesAFactorWinsAndTheWindowTakesItsSize)
{
    struct Case {
        const char* settings;
        float host;
        double screen;
        int width;
        int height;
    } cases[] = {
        {"", 0, 0, 633, 291},
        {"", 0, 1.5, 950, 437},                        // Xft.dpi 144
        {"", 0, 2.0, 1266, 582},                       // Xft.dpi 192
        {"", 2, 1.5, 1266, 582},                       // the host over the screen
        {"scale = 1.5\n", 2, 2.0, 950, 437},           // the user over both
        {"# mine\n  scale=1.25  \n", 0, 0, 791, 364},
        {"scale = 7\n", 0, 0, 1899, 873},              // kept within 3x
        {"scale = 1.3\n", 0, 0, 791, 364},             // the nearest quarter
        {"scale = junk\nscale=\nscale = nan\n=2\n\x01\xff", 0, 2.0, 1266, 582},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("settings '") + c.settings + "' host " + std::to_string(c.host) + " screen " +
                     std::to_string(c.screen));
        writeSettings(c.settings);
        platform.setScreenScale(c.screen);
        editor->setHostScale(0);  // 'PreS' with no factor is refused, not a reset
        if (c.host > 0) {
            EXPECT_EQ(dispatch(effVendorSpecific, kPreS, kAeCs, nullptr, c.host), 1);
        }
        EXPECT_EQ(rect(), UiRect(0, 0, c.width, c.height));
        open();
        EXPECT_EQ(window->image().width, c.width);
        EXPECT_EQ(window->image().height, c.height);
        dispatch(effEditClose);
    }
}

TEST_F(ScaledEditor, TheHostsFactorAppliesFromTheNextOpenAndDpiScalingIsAnnounced)
{
    EXPECT_EQ(dispatch(effCanDo, 0, 0, const_cast<char*>("supportsViewDpiScaling")), 1);
    EXPECT_EQ(dispatch(effVendorSpecific, kPreS, kAeCs, nullptr, 2.0f), 1);
    EXPECT_EQ(rect(), UiRect(0, 0, 1266, 582));
    open();
    EXPECT_EQ(window->image().width, 1266);
    dispatch(effVendorSpecific, kPreS, kAeCs, nullptr, 1.0f);
    EXPECT_EQ(rect(), UiRect(0, 0, 1266, 582));  // fixed while open
    dispatch(effEditClose);
    EXPECT_EQ(rect(), UiRect(0, 0, 633, 291));
}

TEST_F(ScaledEditor, ADragOfTwiceThePixelsAtTwoIsTheSameChangeAsAtOne)
{
    // The output knob at (556, 200), 39 pixels wide: pressed at its centre, dragged up and right.
    const UiPoint centre(575, 219);
    const std::vector<UiPoint> path{{580, 210}, {590, 205}, {598, 212}};
    float at[2] = {};
    for (int f = 1; f <= 2; ++f) {
        setParameter(kOutput, 0.2f);
        dispatch(effVendorSpecific, kPreS, kAeCs, nullptr, static_cast<float>(f));
        open();
        std::vector<UiPoint> scaled;
        for (UiPoint p : path)
            scaled.push_back(UiPoint(p.h * f, p.v * f));
        press(UiPoint(centre.h * f, centre.v * f), scaled);
        at[f - 1] = getParameter(kOutput);
        dispatch(effEditClose);
    }
    EXPECT_NE(at[0], 0.2f);
    EXPECT_FLOAT_EQ(at[1], at[0]);
}

TEST_F(ScaledEditor, AScaledPanelIsDrawnAtPhysicalResolutionNotEnlarged)
{
    std::vector<std::uint32_t> one(633 * 291), two(1266 * 582);
    UiPixelImage a{one.data(), 633, 291, 633};
    UiPixelImage b{two.data(), 1266, 582, 1266};
    ASSERT_TRUE(editor->drawInto(a));
    ASSERT_TRUE(editor->drawInto(b, UiScale::fromFactor(2)));
    // An enlargement by any filter of the 1x picture repeats or blends whole 2 x 2 blocks;
    // drawn at 2x, most blocks of the panel hold more than one colour.
    int mixed = 0;
    int blocks = 0;
    for (int y = 0; y + 1 < 582; y += 2)
        for (int x = 0; x + 1 < 1266; x += 2, ++blocks) {
            const std::uint32_t p = two[y * 1266 + x];
            if (two[y * 1266 + x + 1] != p || two[(y + 1) * 1266 + x] != p || two[(y + 1) * 1266 + x + 1] != p)
                ++mixed;
        }
    EXPECT_GT(mixed, blocks / 2);
    // The same panel all the same: the screens stay dark and in place.
    EXPECT_EQ(one[60 * 633 + 100] >> 20 == 0, two[120 * 1266 + 200] >> 20 == 0);
}

TEST(UserSettingsFile, ReadsTheLastReadableScaleLineAndIgnoresJunk)
{
    struct Case {
        const char* text;
        double scale;
    } cases[] = {
        {"", 0}, {"scale = 1.5", 1.5}, {"scale=2\nscale = 1.25\n", 1.25}, {"scale = 2 x", 0},
        {"#scale = 2", 0}, {"scales = 2", 0}, {"scale = -1", 0}, {"scale = inf", 0}, {"scale = 2\nscale = bad", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UserSettings::parse(c.text).scale, c.scale) << c.text;
}

} // namespace
