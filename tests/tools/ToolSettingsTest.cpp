// --set in the units the panel and `info` show, against the normalised values they must give
// (worked out here from the curves, independently of the tool), round trip through `info`; and
// the values it refuses, with their messages.
#include "tests/tools/ToolFixture.h"

#include <regex>

using namespace tooltest;

namespace {

// The curves, written out again: linear min..max, and the log curve
// min + (max - min) x (10^v - 1) x 0.11111111111.
double linear(double shown, double min, double max) { return (shown - min) / (max - min); }
// The log curve solved for v. For 2500 ms in 50..10000: 2450 / (9950 x 0.11111111111) is about
// 2.216, and log10(3.216) is about 0.5073. At max the quotient is 9, and log10(10) gives 1.
double logarithmic(double shown, double min, double max)
{
    return std::log10(1.0 + (shown - min) / ((max - min) * 0.11111111111));
}

// One parsed row of the info table. The NaN stays when no row matched and equals nothing, itself
// included, so a missing row fails the checks on value.
struct InfoRow {
    double value = std::nan("");
    std::string inUnits;
};

// Parameter `index`'s row of `info`: its normalised value and its value in units.
InfoRow rowOf(const std::string& info, int index)
{
    // The newline and blanks before the index keep 5 from matching row 15. The quoted columns are
    // skipped; the last group takes a number with its unit, if any, or on or off, and the blank
    // after it makes the match run to the end of that value.
    const std::regex row("\n +" + std::to_string(index) +
                         "  \"[^\"]*\" +([0-9.]+) +\"[^\"]*\" +\"[^\"]*\" +(-?[0-9.]+(?: (?:dB|%|ms|Hz))?|on|off) ");
    std::smatch match;
    if (!std::regex_search(info, match, row))
        return {};
    return {std::stod(match[1]), match[2]};
}

// Each case goes full circle: a setting in units, the normalised value and text that info gives
// for it, and that text handed to --set again.
TEST_F(ToolTest, SetTakesValuesInTheirUnits)
{
    struct Case {
        std::string setting;
        int index;
        double normalised;
        std::string shown; // how info prints it back
    };
    const double decay = logarithmic(2500.0, 50.0, 10000.0);
    // The spellings cover names in any case, with underscores, with blanks around them or replaced
    // by the index, and values with or without a unit. A bare number is in the unit that info
    // shows, so 2500 is ms and 2.5 needs its s.
    const Case cases[] = {
        {"decay time=2.5 s", 5, decay, "2500 ms"},
        {"Decay Time=2500 ms", 5, decay, "2500 ms"},
        {"decay_time=2500", 5, decay, "2500 ms"},
        {"5=2.5s", 5, decay, "2500 ms"},
        {"  DECAY TIME =2500 MS", 5, decay, "2500 ms"},
        {"mix=50%", 1, 0.5, "50 %"},
        {"Mix=50", 1, 0.5, "50 %"},
        {"mix=29 %", 1, 0.29, "29 %"},
        {"quality=150%", 2, 1.0, "150 %"},
        {"quality=50 %", 2, 0.0, "50 %"},
        {"density=0%", 3, 0.0, "0 %"},
        {"output=-6 dB", 0, linear(-6.0, -24.0, 0.0), "-6 dB"},
        {"output=-6", 0, 0.75, "-6 dB"},
        {"output=0.0 dB", 0, 1.0, "0 dB"},
        {"predelay=160.0 ms", 4, 1.0, "160 ms"},
        {"predelay=0.0 ms", 4, 0.0, "0 ms"},
        {"predelay=20 ms", 4, logarithmic(20.0, 0.0, 160.0), "20 ms"},
        {"decay low=2.00", 6, 1.0, "2"},
        {"decay_high=0.10", 7, 0.0, "0.1"},
        {"decay low=1.5x", 6, linear(1.5, 0.1, 2.0), "1.5"},
        {"low xover=800 Hz", 8, logarithmic(800.0, 100.0, 3000.0), "800 Hz"},
        {"high xover=15 kHz", 9, 1.0, "15000 Hz"},
        {"high freq=8 kHz", 14, logarithmic(8000.0, 1000.0, 21000.0), "8000 Hz"},
        {"high_freq=8000", 14, logarithmic(8000.0, 1000.0, 21000.0), "8000 Hz"},
        {"low freq=1.5 kHz", 12, 1.0, "1500 Hz"},
        {"low freq=10 Hz", 12, 0.0, "10 Hz"},
        {"low gain=12 dB", 13, 1.0, "12 dB"},
        {"high gain=-24.0 dB", 15, 0.0, "-24 dB"},
        {"high gain=3", 15, linear(3.0, -24.0, 12.0), "3 dB"},
        {"low band=on", 10, 1.0, "on"},
        {"Low Band=ON", 10, 1.0, "on"},
        {"low_band=1", 10, 1.0, "on"},
        {"high band=off", 11, 0.0, "off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        const ToolRun run = tool({"info", "--program", "Vocal Plate", "--set", c.setting});
        ASSERT_EQ(run.status, 0) << run.err;
        const InfoRow row = rowOf(run.out, c.index);
        EXPECT_NEAR(row.value, c.normalised, 1e-6) << run.out;
        EXPECT_EQ(row.inUnits, c.shown) << run.out;

        // What info prints is what --set takes: the same value again.
        const ToolRun again = tool({"info", "--set", std::to_string(c.index) + "=" + row.inUnits});
        ASSERT_EQ(again.status, 0) << again.err;
        // Exact equality works because both values are parsed from printed text. This run chooses
        // no program, so the value comes from the setting and not from Vocal Plate.
        EXPECT_EQ(rowOf(again.out, c.index).value, row.value) << again.out;
    }

    // The old form stays: normalised values under --set-normalized, in command-line order.
    const ToolRun normalised =
        tool({"info", "--set", "decay time=2.5 s", "--set-normalized", "decay time=0.2", "--set-normalized", "mix=0.5"});
    ASSERT_EQ(normalised.status, 0) << normalised.err;
    // The decay time is given twice; the later option wins, whichever form it has.
    EXPECT_EQ(rowOf(normalised.out, 5).value, 0.2);
    EXPECT_EQ(rowOf(normalised.out, 1).inUnits, "50 %");

    // info shows every range in units.
    const ToolRun info = tool({"info"});
    // Twelve texts for sixteen parameters, since some share a range. They are looked for anywhere
    // in the output, not in a particular row.
    for (const char* range : {"-24.0 dB .. 0.0 dB", "0 % .. 100 %", "50 % .. 150 %", "0.0 ms .. 160.0 ms",
                              "50 ms .. 10000 ms", "0.10 .. 2.00", "100 Hz .. 3000 Hz", "1000 Hz .. 15000 Hz",
                              "off or on", "10 Hz .. 1500 Hz", "-24.0 dB .. 12.0 dB", "1000 Hz .. 21000 Hz"})
        EXPECT_NE(info.out.find(range), std::string::npos) << range << "\n" << info.out;
}

TEST_F(ToolTest, SetRefusesValuesOutsideTheirRangeOrUnits)
{
    struct Case {
        std::string setting;
        std::string message;
    };
    // Range errors quote the value after conversion to the parameter's base unit: 20 s is reported
    // as 20000 ms, 25 kHz as 25000 Hz. "nan" has its own case because C's number parsing accepts
    // it, and a NaN is neither below a minimum nor above a maximum. Index 16 is the first past the
    // end, as they run from 0 to 15.
    const Case cases[] = {
        {"decay time=20 s", "--set decay time=20 s: 20000 ms is outside Decay Time's range, 50 ms to 10000 ms"},
        {"decay time=49 ms", "49 ms is outside Decay Time's range, 50 ms to 10000 ms"},
        {"mix=101%", "101 % is outside Mix's range, 0 % to 100 %"},
        {"mix=-1", "-1 % is outside Mix's range, 0 % to 100 %"},
        {"quality=40%", "40 % is outside Quality's range, 50 % to 150 %"},
        {"output=1 dB", "1 dB is outside Output's range, -24.0 dB to 0.0 dB"},
        {"high freq=25 kHz", "25000 Hz is outside High Freq's range, 1000 Hz to 21000 Hz"},
        {"decay low=2.1", "2.1 is outside Decay Low's range, 0.10 to 2.00"},
        {"mix=50 dB", "Mix is set in % (a bare number is in %), not in \"dB\""},
        {"decay time=2.5 sec", "Decay Time is set in ms or s (a bare number is in ms), not in \"sec\""},
        {"low freq=1 MHz", "Low Freq is set in Hz or kHz (a bare number is in Hz), not in \"MHz\""},
        {"low band=0.7", "Low Band is a switch: give on or off (or 1 or 0)"},
        {"high band=yes", "High Band is a switch: give on or off (or 1 or 0)"},
        {"decay time=fast", "\"fast\" is no number"},
        {"decay time=", "\"\" is no number"},
        {"mix=nan", "\"nan\" is no number"},
        {"wetness=50%", "unknown parameter \"wetness\""},
        {"16=1", "unknown parameter 16"},
        {"mix", "--set needs NAME=VALUE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        const ToolRun run = tool({"info", "--set", c.setting});
        EXPECT_EQ(run.status, 2);
        // The message must be the only line, with no usage text around it.
        EXPECT_EQ(countLines(run.err), 1u) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    // Units are Tessivane's: another plug-in takes normalised values only.
    const ToolRun other = tool({"--plugin", FAKE_PLUGIN_PATH, "info", "--set", "gain=1"});
    EXPECT_EQ(other.status, 2);
    EXPECT_NE(other.err.find("give it normalised values with --set-normalized"), std::string::npos) << other.err;
}

// A setting in units reaches what a listener hears: 100 % wet has no dry signal left, 0 % no
// reverb tail.
TEST_F(ToolTest, SettingsInUnitsReachTheRender)
{
    // A single full-scale sample at frame 0: whatever appears later in a render was added by the
    // effect.
    Audio click{1, 48000, std::vector<float>(4800, 0.0f)};
    click.samples[0] = 1.0f;
    writeAudio(dir / "click.wav", click, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    // Output at 0 dB keeps the level unscaled, so the dry click can be compared with 1.0 exactly.
    // The lambda returns a value, which rules out ASSERT; a failed run is recorded and its file is
    // still read.
    const auto render = [&](const std::string& name, const std::string& mix) {
        const ToolRun run = tool({"render", (dir / "click.wav").string(), (dir / name).string(), "--set", mix,
                                  "--set", "output=0 dB", "--set", "predelay=20 ms"});
        EXPECT_EQ(run.status, 0) << run.err;
        return readAudio(dir / name);
    };
    const Audio wet = render("wet.wav", "mix=100%"), dry = render("dry.wav", "mix=0 %");
    EXPECT_EQ(wet.at(0, 0), 0.0f) << "no dry click at 100 % wet";
    EXPECT_EQ(dry.at(0, 0), 1.0f) << "the click alone at 0 % wet";
    EXPECT_EQ(energy(dry, 1, 0), 0.0) << "no reverb at 0 % wet";
    // 20 ms at 48000 Hz are 960 frames.
    EXPECT_GT(energy(wet, 960, 0), 1e-3) << "reverb after the 20 ms pre-delay";
    double early = 0.0;
    // Stops 10 frames short of the 960 to leave a small margin. Absolute values are summed, so the
    // total is zero only if every one of these samples is; plain samples could cancel out.
    for (std::size_t i = 0; i < 950; ++i)
        early += std::abs(wet.at(i, 0));
    EXPECT_EQ(early, 0.0) << "nothing before the 20 ms pre-delay";
}

} // namespace
