// The parameter translation on its own: plain values and texts against normalised ones over a
// sweep of each parameter's range, since Ardour works in plain values (its automation on the
// audio thread included) and stores them in sessions.

#include "vst3/Vst3Parameters.h"

#include "core/ParameterModel.h"
#include "vst3/PluginIds.h"
#include "vst3/Utf16Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

using namespace tessivane;
using namespace tessivane::vst3face;

// Stops at the zero or after the 128 units of a String128, whichever comes first. Each unit is cut
// to a char, so the text has to be ASCII.
std::string ascii(const vst3::char16* text)
{
    std::string out;
    for (int i = 0; i < 128 && text[i]; ++i)
        out.push_back(static_cast<char>(text[i]));
    return out;
}

TEST(Vst3Parameters, PlainAndNormalisedAreExactInversesOnEveryFloatOfASweep)
{
    for (int p = 0; p < kNumParameters; ++p) {
        // A switch has only two plain values, so a float between its ends cannot come back; the
        // next test covers switches.
        if (isSwitchParameter(p))
            continue;
        const vst3::ParamID id = vst3ids::parameterId(p);
        int wrong = 0;
        float firstWrong = -1.0f;
        for (int i = 0; i <= 20000; ++i) {
            const float v = static_cast<float>(i) / 20000.0f;
            // The way back is narrowed to float before comparing, so only an error that a stored
            // float would show counts. The increment runs only on a mismatch, and the first one is
            // kept for the message.
            if (static_cast<float>(toNormalised(id, toPlain(id, v))) != v && wrong++ == 0)
                firstWrong = v;
        }
        EXPECT_EQ(wrong, 0) << kParameters[static_cast<std::size_t>(p)].name << ", first at " << firstWrong;
        // The range in units, and beyond it its ends.
        EXPECT_EQ(toPlain(id, 0.0), shownMinimum(p)) << p;
        // The tolerance is relative: a maximum of 10000 allows 0.01, while a maximum of 0 allows
        // none.
        EXPECT_NEAR(toPlain(id, 1.0), shownMaximum(p), 1e-6 * std::abs(shownMaximum(p))) << p;
        EXPECT_EQ(toNormalised(id, shownMinimum(p) - 1000.0), 0.0) << p;
        EXPECT_EQ(toNormalised(id, shownMaximum(p) + 1000.0), 1.0) << p;
        EXPECT_EQ(toNormalised(id, std::nan("")), static_cast<double>(defaultValue(p))) << p;
    }
}

TEST(Vst3Parameters, SwitchesAndTheProgramChangeLandOnTheirSteps)
{
    for (int p : {kLowBand, kHighBand}) {
        const vst3::ParamID id = vst3ids::parameterId(p);
        EXPECT_EQ(toPlain(id, 0.0), 0.0);
        EXPECT_EQ(toPlain(id, 0.5), 0.0) << "0.5 itself is off";
        EXPECT_EQ(toPlain(id, 0.51), 1.0);
        EXPECT_EQ(toNormalised(id, 1.0), 1.0);
        EXPECT_EQ(toNormalised(id, 0.0), 0.0);
    }
    const vst3::ParamID program = vst3ids::kProgramParameterId;
    for (int n = 0; n < 16; ++n) {
        EXPECT_EQ(programOfValue(valueOfProgram(n)), n);
        // A host's value near a step selects that step.
        EXPECT_EQ(programOfValue(valueOfProgram(n) + 0.02), n);
        EXPECT_EQ(toPlain(program, valueOfProgram(n)), n);
    }
    EXPECT_EQ(programOfValue(-3.0), 0);
    EXPECT_EQ(programOfValue(7.0), 15);
    EXPECT_EQ(programOfValue(std::nan("")), 0);
}

// The same number: "-0.0 dB" (a value just below 0 dB) reads back as 0 dB.
std::string number(std::string text)
{
    // The blank in the pattern keeps the match to a whole zero: "-0.05 dB" is not touched.
    if (text.rfind("-0.0 ", 0) == 0)
        text.erase(0, 1);
    return text;
}

// Texts are rounded, so many values share one and the parsed value need not be v. What must hold
// is that formatting the parsed value gives the same text again.
TEST(Vst3Parameters, EveryTextReadsBackAsItself)
{
    for (int p = 0; p < kParameterSlots; ++p) {
        const vst3::ParamID id = idOfSlot(p);
        int wrong = 0;
        std::string example;
        for (int i = 0; i <= 1000; ++i) {
            const double v = static_cast<float>(i) / 1000.0f;
            vst3::String128 text, again;
            ASSERT_TRUE(formatValue(id, v, text));
            double parsed = -1.0;
            if (!parseValue(id, text, parsed) || !formatValue(id, parsed, again) || number(ascii(again)) != number(ascii(text))) {
                if (wrong++ == 0)
                    example = ascii(text) + " -> " + ascii(again);
            }
        }
        EXPECT_EQ(wrong, 0) << "slot " << p << ": " << example;
    }
}

TEST(Vst3Parameters, RecordsAreFilledToTheLastByte)
{
    for (int p = 0; p < kParameterSlots; ++p) {
        vst3::ParameterInfo info;
        // A pattern that is not zero, so a byte left unwritten shows up in the title check.
        std::memset(&info, 0xA5, sizeof info);
        ASSERT_TRUE(parameterInfo(p, info));
        const std::size_t length = ascii(info.title).size();
        for (std::size_t c = length; c < 128; ++c)
            ASSERT_EQ(info.title[c], 0) << "slot " << p << " character " << c;
    }
    vst3::ParameterInfo info{};
    EXPECT_FALSE(parameterInfo(kParameterSlots, info));
    EXPECT_FALSE(parameterInfo(-1, info));
}

TEST(Vst3Parameters, HostTextsAreReadWithinTheirBounds)
{
    // Seven characters and the zero fit: Church has six, Cathedral nine.
    char out[8];
    const vst3::char16 fits[] = u"Church";
    EXPECT_TRUE(utf16ToAscii(fits, 128, out, sizeof out));
    EXPECT_STREQ(out, "Church");
    const vst3::char16 tooLong[] = u"Cathedral";
    EXPECT_FALSE(utf16ToAscii(tooLong, 128, out, sizeof out));
    const vst3::char16 unterminated[4] = {u'a', u'b', u'c', u'd'};
    // The limit of 4 is reached before a zero is found, so the text is refused.
    EXPECT_FALSE(utf16ToAscii(unterminated, 4, out, sizeof out));
    const vst3::char16 wide[] = u"Sm\u00e5ll";
    // U+00E5 is outside ASCII; it is refused, not replaced.
    EXPECT_FALSE(utf16ToAscii(wide, 128, out, sizeof out));
    vst3::char16 name[6];
    // A text too long for the target is cut here, not refused: five characters and the zero fill
    // the 6 units.
    copyToUtf16("Tessivane", name, 6);
    EXPECT_EQ(std::u16string(name), u"Tessi");
}

} // namespace
