// Every control, heard through the built plug-in as a host loads it: moving one parameter
// changes what a listener would hear change, by about the amount its curve says, and leaves
// the rest of the sound alone. The tolerances come from the measurements: level ratios of two
// otherwise identical responses are exact; a T30 from an octave band of a synthetic reverb
// scatters by a few percent; an onset is good to a sample.

#include "tests/analysis/HeardResponse.h"
#include "tests/analysis/PluginResponse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#ifndef TESSIVANE_PLUGIN_PATH
#error "TESSIVANE_PLUGIN_PATH must name the built tessivane.so"
#endif

namespace tessivane::testing {
namespace {

// 24 kHz carries the octave bands up to 8 kHz, which is all the table needs; a second of
// response holds every decay below down past -60 dB.
constexpr double rate = 24000.0;
constexpr double seconds = 1.0;

// The parameter curves, to choose values in the units a user thinks in.
double linearScale(double v, double min, double max) { return min + (max - min) * v; }
double logScale(double v, double min, double max)
{
    return min + (max - min) * (std::exp(v * 2.302585092994046) - 1.0) * 0.11111111111;
}
float logValue(double units, double min, double max)
{
    return static_cast<float>(std::log10((units - min) / (max - min) / 0.11111111111 + 1.0));
}
float linearValue(double units, double min, double max) { return static_cast<float>((units - min) / (max - min)); }
float decibelValue(double db) { return linearValue(db, -24.0, 12.0); }

// Band numbers in octaveBands.
constexpr std::size_t b63 = 0, b125 = 1, b500 = 3, b1k = 4, b4k = 6, b8k = 7;

// A moderate room in which every control has room to move: 506 ms decay, diffusion (108 ms)
// shorter than a third of any band's decay so that the decay controls leave it alone, the
// low crossover at 499 Hz and the high one at 1 kHz, both shelves flat at 500 Hz and 1 kHz.
Settings commonBase()
{
    Settings s;
    s.values = {{pOutput, 1.0f}, {pMix, 0.5f}, {pQuality, 0.25f}, {pDensity, 0.2f},
                {pPredelay, 0.2f}, {pDecayTime, 0.15f}, {pDecayLow, 0.3f}, {pDecayHigh, 0.3f},
                {pLowXOver, 0.35f}, {pHighXOver, 0.0f}, {pLowBand, 0.0f}, {pHighBand, 0.0f},
                {pLowFreq, logValue(500.0, 10.0, 1500.0)}, {pLowGain, decibelValue(0.0)},
                {pHighFreq, 0.0f}, {pHighGain, decibelValue(0.0)}};
    return s;
}

const PluginLibrary& library()
{
    static std::string error;
    static const std::unique_ptr<PluginLibrary> loaded = PluginLibrary::open(TESSIVANE_PLUGIN_PATH, error);
    if (!loaded)
        throw std::runtime_error(error);
    return *loaded;
}

// Each distinct setting is captured once per test program.
const HeardResponse& heard(const Settings& settings)
{
    static std::map<std::vector<std::pair<int, float>>, HeardResponse> cache;
    auto found = cache.find(settings.values);
    if (found == cache.end())
        found = cache.emplace(settings.values, hear(capturePluginResponse(library(), settings, rate,
                                                                      static_cast<std::size_t>(seconds * rate)))).first;
    return found->second;
}

double ratio(double after, double before) { return after / before; }

// How far a band's T30 may stray: a band holds about bandwidth x decay time independent
// echoes, and the scatter of its decay goes as one over the square root of that count. 2 %
// for the 1 kHz octave over half a second (several times what the measurement shows there),
// and never less.
double t30Tolerance(std::size_t band, double t30)
{
    const double bandwidth = octaveBands[band].centre * (std::sqrt(2.0) - std::sqrt(0.5));
    return std::max(0.02, 0.02 * std::sqrt(710.0 * 0.5 / (bandwidth * t30)));
}

// The ratio of two T30s of one band against an expected ratio.
void expectT30Ratio(const HeardResponse& a, const HeardResponse& b, std::size_t band, double expected)
{
    const double tolerance = t30Tolerance(band, a.t30[band]) + t30Tolerance(band, b.t30[band]);
    EXPECT_NEAR(ratio(b.t30[band], a.t30[band]), expected, tolerance * expected)
        << "T30 at " << octaveBands[band].name << " Hz: " << a.t30[band] << " s to " << b.t30[band] << " s";
}

// Where the band T30s pass from one decay to the other, in octaves above 1 kHz: the first pair
// of neighbouring bands whose T30s lie on either side of the geometric mean of the two
// decays, interpolated in log T30.
double decayChangeOctave(const HeardResponse& h, double belowSeconds, double aboveSeconds)
{
    const double target = std::log(std::sqrt(belowSeconds * aboveSeconds));
    const bool rising = aboveSeconds > belowSeconds;
    for (std::size_t b = 0; b + 1 < octaveBands.size(); ++b) {
        if (std::isnan(h.t30[b + 1]))
            break;
        const double lo = std::log(h.t30[b]), hi = std::log(h.t30[b + 1]);
        if (rising ? (lo <= target && hi > target) : (lo >= target && hi < target))
            return std::log2(octaveBands[b].centre / 1000.0) + (target - lo) / (hi - lo);
    }
    return std::nan("");
}

// The octave, relative to 1 kHz, at which `changed` differs from `reference` by half of
// `gainDb`: a shelf's midpoint, which the shelf design puts at its frequency.
double shelfMidpointHz(const HeardResponse& changed, const HeardResponse& reference, double gainDb)
{
    const auto& f = changed.response.frequency;
    double previous = 0.0;
    for (std::size_t i = 0; i < f.size(); ++i) {
        const double d = changed.response.levelDb[i] - reference.response.levelDb[i] - gainDb / 2.0;
        if (i > 0 && (d > 0) != (previous > 0))
            return f[i - 1] * std::pow(f[i] / f[i - 1], previous / (previous - d));
        previous = d;
    }
    return std::nan("");
}

double responseChangeDb(const HeardResponse& after, const HeardResponse& before, double hz)
{
    return after.response.at(hz) - before.response.at(hz);
}

// What a row checks that must not move, besides the T30s of its steady bands. Levels within 0.1 dB, colour within 0.3 dB, onset within a
// sample, echo density and IACC within 0.05, the repetition within half a millisecond.
enum Keep : unsigned {
    keepDry = 1, keepWet = 2, keepOnset = 4, keepColour = 8, keepDensity = 16,
    keepRepetition = 32, keepIacc = 64,
    keepAll = 127,
};

struct Row {
    const char* name;
    std::function<Settings(Settings)> base; // the row's starting point, from the common one
    int parameter;
    float from, to;
    std::function<void(const HeardResponse& before, const HeardResponse& after)> heardChange;
    unsigned keep;
    std::vector<std::size_t> steadyBands; // bands whose T30 must not move
};

// Test names and failure messages show the row by its name, not its bytes.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

Settings same(Settings s) { return s; }
std::function<Settings(Settings)> setting(int parameter, float value)
{
    return [=](Settings s) { return s.with(parameter, value); };
}
std::function<Settings(Settings)> settings(std::vector<std::pair<int, float>> values)
{
    return [=](Settings s) {
        for (const auto& [p, v] : values)
            s = s.with(p, v);
        return s;
    };
}

const std::vector<std::size_t> allBands{0, 1, 2, 3, 4, 5, 6, 7};

// The low split at 1 kHz: its 4.6-octave transition leaves the 63 and 125 Hz bands wholly
// below it and the 8 kHz band wholly above.
const auto lowSplitAt1k = settings({{pLowBand, 1.0f}, {pLowXOver, logValue(1000.0, 100.0, 3000.0)}});

// Nothing to hear: the setting belongs to a band split that is off.
void inaudible(const HeardResponse& before, const HeardResponse& after)
{
    EXPECT_DOUBLE_EQ(after.wetDb, before.wetDb);
    for (std::size_t b = 0; b < allBands.size(); ++b)
        EXPECT_DOUBLE_EQ(after.t30[b], before.t30[b]) << "band " << octaveBands[b].name;
}

double midT30(const HeardResponse& h) { return (h.t30[b500] + h.t30[b1k]) / 2.0; }

// Tank taps of a quality: the echo pattern comes back after one more spacing than there are taps.
double repetitionMs(float quality, double spacingMs) { return (std::ceil(31.0 * quality + 13.0) + 1.0) * spacingMs; }

const Row rows[] = {
    {"Output", same, pOutput, 1.0f, 0.5f,
     [](const HeardResponse& a, const HeardResponse& b) {
         // -24..0 dB: half way is -12 dB on the dry and the wet signal alike.
         EXPECT_NEAR(b.dryDb[0] - a.dryDb[0], -12.0, 0.01);
         EXPECT_NEAR(b.dryDb[1] - a.dryDb[1], -12.0, 0.01);
         EXPECT_NEAR(b.wetDb - a.wetDb, -12.0, 0.01);
     },
     keepAll & ~keepDry & ~keepWet, allBands},
    {"Mix", same, pMix, 0.5f, 0.25f,
     [](const HeardResponse& a, const HeardResponse& b) {
         // Wet follows the mix, dry its complement.
         EXPECT_NEAR(b.wetDb - a.wetDb, 20.0 * std::log10(0.25 / 0.5), 0.01);
         EXPECT_NEAR(b.dryDb[0] - a.dryDb[0], 20.0 * std::log10(0.75 / 0.5), 0.01);
         EXPECT_NEAR(b.dryDb[1] - a.dryDb[1], 20.0 * std::log10(0.75 / 0.5), 0.01);
     },
     keepAll & ~keepDry & ~keepWet, allBands},
    {"Quality", same, pQuality, 0.0f, 0.25f,
     [](const HeardResponse& a, const HeardResponse& b) {
         // More taps per tank: the echo pattern takes longer to come round again.
         EXPECT_NEAR(a.repetitionMs[0], repetitionMs(0.0f, 22.4), 0.5);
         EXPECT_NEAR(a.repetitionMs[1], repetitionMs(0.0f, 22.5), 0.5);
         EXPECT_NEAR(b.repetitionMs[0], repetitionMs(0.25f, 22.4), 0.5);
         EXPECT_NEAR(b.repetitionMs[1], repetitionMs(0.25f, 22.5), 0.5);
     },
     keepAll & ~keepRepetition & ~keepWet, allBands},
    {"Density", same, pDensity, 0.0f, 0.2f,
     [](const HeardResponse& a, const HeardResponse& b) {
         // Without diffusion the taps are single clicks, 22.4 ms apart: a sparse train reads
         // near 0; diffused, the echoes overlap into something close to noise.
         EXPECT_LT(a.echoDensity, 0.15);
         EXPECT_GT(b.echoDensity, 0.5);
         // Undiffused, the first echo comes after the predelay and the diffuser's six delays
         // (62.72 ms, each stage rounded up to a whole sample).
         EXPECT_NEAR(a.onsetMs, logScale(0.2, 0.0, 160.0) + 62.72, 7 * 1000.0 / rate);
     },
     // The diffuser is an allpass: it moves energy in time, not in level or colour.
     keepDry | keepWet | keepColour, allBands},
    {"Predelay", same, pPredelay, 0.2f, 0.6f,
     [](const HeardResponse& a, const HeardResponse& b) {
         const double shift = logScale(0.6, 0.0, 160.0) - logScale(0.2, 0.0, 160.0);
         EXPECT_NEAR(b.onsetMs - a.onsetMs, shift, 1000.0 / rate);
     },
     keepAll & ~keepOnset, allBands},
    {"Decay Time", same, pDecayTime, 0.15f, 0.25f,
     [](const HeardResponse& a, const HeardResponse& b) {
         // With both splits off every band decays with the decay time.
         const double expected = logScale(0.25, 50.0, 10000.0) / logScale(0.15, 50.0, 10000.0);
         for (std::size_t band : allBands)
             expectT30Ratio(a, b, band, expected);
         const double decay = logScale(0.25, 50.0, 10000.0) / 1000.0;
         EXPECT_NEAR(midT30(b), decay, t30Tolerance(b1k, decay) * decay);
     },
     keepDry | keepOnset | keepColour | keepRepetition, {}},
    {"Decay Low, Low Band off", same, pDecayLow, 0.3f, 0.65f, inaudible, keepAll, allBands},
    {"Decay Low, Low Band on", lowSplitAt1k, pDecayLow, 0.3f, 0.65f,
     [](const HeardResponse& a, const HeardResponse& b) {
         // Well below the crossover (1 kHz, a 4.6-octave transition) the low band rings with
         // the decay time times the factor.
         const double expected = linearScale(0.65, 0.1, 2.0) / linearScale(0.3, 0.1, 2.0);
         expectT30Ratio(a, b, b63, expected);
         expectT30Ratio(a, b, b125, expected);
     },
     keepDry | keepOnset | keepRepetition, {b8k}},
    {"Decay High, High Band off", same, pDecayHigh, 0.3f, 0.65f, inaudible, keepAll, allBands},
    {"Decay High, High Band on", setting(pHighBand, 1.0f), pDecayHigh, 0.3f, 0.65f,
     [](const HeardResponse& a, const HeardResponse& b) {
         // Well above the crossover (1 kHz) the high band rings with the factor.
         const double expected = linearScale(0.65, 0.1, 2.0) / linearScale(0.3, 0.1, 2.0);
         expectT30Ratio(a, b, b8k, expected);
     },
     keepDry | keepOnset | keepRepetition, {b63, b125}},
    {"Low XOver, Low Band off", same, pLowXOver, logValue(400.0, 100.0, 3000.0),
     logValue(1600.0, 100.0, 3000.0), inaudible, keepAll, allBands},
    {"Low XOver, Low Band on", settings({{pLowBand, 1.0f}, {pDecayLow, linearValue(0.5, 0.1, 2.0)}}), pLowXOver,
     logValue(400.0, 100.0, 3000.0), logValue(1600.0, 100.0, 3000.0),
     [](const HeardResponse& a, const HeardResponse& b) {
         // The crossover filters scale with their frequency: two octaves up, the frequency at
         // which the decay changes moves two octaves up, give or take half an octave band.
         const double mid = logScale(0.15, 50.0, 10000.0) / 1000.0;
         const double before = decayChangeOctave(a, 0.5 * mid, mid), after = decayChangeOctave(b, 0.5 * mid, mid);
         EXPECT_NEAR(after - before, 2.0, 0.5) << "from " << before << " to " << after << " octaves";
     },
     keepDry | keepOnset | keepRepetition, {b8k}},
    {"High XOver, High Band off", same, pHighXOver, logValue(1000.0, 1000.0, 15000.0),
     logValue(2000.0, 1000.0, 15000.0), inaudible, keepAll, allBands},
    {"High XOver, High Band on", settings({{pHighBand, 1.0f}, {pDecayHigh, linearValue(0.5, 0.1, 2.0)}}), pHighXOver,
     logValue(1000.0, 1000.0, 15000.0), logValue(2000.0, 1000.0, 15000.0),
     [](const HeardResponse& a, const HeardResponse& b) {
         const double mid = logScale(0.15, 50.0, 10000.0) / 1000.0;
         const double before = decayChangeOctave(a, mid, 0.5 * mid), after = decayChangeOctave(b, mid, 0.5 * mid);
         EXPECT_NEAR(after - before, 1.0, 0.5) << "from " << before << " to " << after << " octaves";
     },
     keepDry | keepOnset | keepRepetition, {b63}},
    {"Low Band", settings({{pLowXOver, logValue(1000.0, 100.0, 3000.0)}}), pLowBand, 0.0f, 1.0f,
     [](const HeardResponse& a, const HeardResponse& b) {
         const double factor = linearScale(0.3, 0.1, 2.0);
         expectT30Ratio(a, b, b63, factor);
         expectT30Ratio(a, b, b125, factor);
     },
     // The split's delay comes off the predelay: the reverb starts when it did.
     keepDry | keepOnset | keepRepetition, {b8k}},
    {"High Band", same, pHighBand, 0.0f, 1.0f,
     [](const HeardResponse& a, const HeardResponse& b) {
         const double factor = linearScale(0.3, 0.1, 2.0);
         expectT30Ratio(a, b, b8k, factor);
     },
     keepDry | keepOnset | keepRepetition, {b63, b125}},
    {"Low Freq", setting(pLowGain, decibelValue(-12.0)), pLowFreq, logValue(125.0, 10.0, 1500.0),
     logValue(500.0, 10.0, 1500.0),
     [](const HeardResponse& a, const HeardResponse& b) {
         // The shelf is half way (-6 dB) at its frequency.
         const HeardResponse& flat = heard(commonBase());
         EXPECT_NEAR(shelfMidpointHz(a, flat, -12.0), 125.0, 0.06 * 125.0);
         EXPECT_NEAR(shelfMidpointHz(b, flat, -12.0), 500.0, 0.06 * 500.0);
     },
     keepDry | keepOnset | keepRepetition, allBands},
    {"Low Gain", same, pLowGain, decibelValue(0.0), decibelValue(-12.0),
     [](const HeardResponse& a, const HeardResponse& b) {
         // Four octaves below the shelf (500 Hz) it has reached its gain to within 1 %;
         // three octaves above, less than 5 % of it is left.
         EXPECT_NEAR(responseChangeDb(b, a, 500.0 / 16.0), -12.0, 0.03 * 12.0 + 0.1);
         EXPECT_NEAR(responseChangeDb(b, a, 500.0 * 8.0), 0.0, 0.05 * 12.0);
     },
     keepDry | keepOnset | keepRepetition, allBands},
    {"High Freq", setting(pHighGain, decibelValue(-12.0)), pHighFreq, logValue(1000.0, 1000.0, 21000.0),
     logValue(3000.0, 1000.0, 21000.0),
     [](const HeardResponse& a, const HeardResponse& b) {
         const HeardResponse& flat = heard(commonBase());
         EXPECT_NEAR(shelfMidpointHz(a, flat, -12.0), 1000.0, 0.06 * 1000.0);
         EXPECT_NEAR(shelfMidpointHz(b, flat, -12.0), 3000.0, 0.06 * 3000.0);
     },
     keepDry | keepOnset | keepRepetition, allBands},
    {"High Gain", same, pHighGain, decibelValue(0.0), decibelValue(-12.0),
     [](const HeardResponse& a, const HeardResponse& b) {
         // Three octaves above the shelf (1 kHz) and three below it.
         EXPECT_NEAR(responseChangeDb(b, a, 8000.0), -12.0, 0.05 * 12.0);
         EXPECT_NEAR(responseChangeDb(b, a, 125.0), 0.0, 0.05 * 12.0);
     },
     keepDry | keepOnset | keepRepetition, allBands},
};

class ControlTable : public ::testing::TestWithParam<Row> {};

TEST_P(ControlTable, MovesWhatAListenerHearsAndNothingElse)
{
    const Row& row = GetParam();
    const Settings base = row.base(commonBase());
    const HeardResponse& before = heard(base.with(row.parameter, row.from));
    const HeardResponse& after = heard(base.with(row.parameter, row.to));

    row.heardChange(before, after);

    if (row.keep & keepDry) {
        EXPECT_NEAR(after.dryDb[0], before.dryDb[0], 0.01);
        EXPECT_NEAR(after.dryDb[1], before.dryDb[1], 0.01);
    }
    if (row.keep & keepWet) {
        EXPECT_NEAR(after.wetDb, before.wetDb, 0.1);
    }
    if (row.keep & keepOnset) {
        EXPECT_NEAR(after.onsetMs, before.onsetMs, 1000.0 / rate + 1e-9);
    }
    if (row.keep & keepColour) {
        for (std::size_t b : allBands)
            EXPECT_NEAR(after.colourDb[b], before.colourDb[b], 0.3) << "colour at " << octaveBands[b].name;
    }
    if (row.keep & keepDensity) {
        EXPECT_NEAR(after.echoDensity, before.echoDensity, 0.05);
    }
    if (row.keep & keepRepetition) {
        EXPECT_NEAR(after.repetitionMs[0], before.repetitionMs[0], 0.5);
        EXPECT_NEAR(after.repetitionMs[1], before.repetitionMs[1], 0.5);
    }
    if (row.keep & keepIacc) {
        EXPECT_NEAR(after.iacc, before.iacc, 0.05);
    }
    for (std::size_t b : row.steadyBands)
        expectT30Ratio(before, after, b, 1.0);
    // The dry path is the input on its own side and nothing else.
    EXPECT_LT(after.dryResidueDb, -100.0);
}

std::string rowName(const ::testing::TestParamInfo<Row>& info)
{
    std::string name;
    for (const char* c = info.param.name; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryParameter, ControlTable, ::testing::ValuesIn(rows), rowName);

// The two outputs come from two different tanks fed by the same diffused sum: a listener
// hears a wide, partly correlated reverb, balanced between the sides, each side with its own
// dry signal.
TEST(Outputs, AreDifferentPartlyCorrelatedAndBalanced)
{
    const HeardResponse& h = heard(commonBase());
    EXPECT_GT(h.iacc, 0.05);
    EXPECT_LT(h.iacc, 0.9);
    // Each tank sums its own set of taps on the same envelope: equal energy within 1 dB.
    const PluginResponse r = capturePluginResponse(library(), commonBase(), rate, static_cast<std::size_t>(seconds * rate));
    double left = 0.0, right = 0.0, difference = 0.0;
    for (std::size_t i = 0; i < r.wetLeft.size(); ++i) {
        left += r.wetLeft[i] * r.wetLeft[i];
        right += r.wetRight[i] * r.wetRight[i];
        difference += (r.wetLeft[i] - r.wetRight[i]) * (r.wetLeft[i] - r.wetRight[i]);
    }
    EXPECT_NEAR(10.0 * std::log10(left / right), 0.0, 1.0);
    EXPECT_GT(difference, 0.5 * (left + right) * 0.1) << "the outputs are nearly the same signal";
    // Mix 0.5 at 0 dB: each input reaches its own output at half level, and only there.
    EXPECT_NEAR(h.dryGain[0], 0.5, 1e-6);
    EXPECT_NEAR(h.dryGain[1], 0.5, 1e-6);
    EXPECT_LT(h.dryResidueDb, -100.0);
}

// Without diffusion or predelay the first echo is the input itself, passed straight through a
// tank: its height is the wet gain, half the output gain times the mix, and the dry gain is
// the output gain times the rest. It arrives after the diffuser's six delays.
TEST(Gains, FollowTheOutputAndMixCurves)
{
    struct Case {
        float output, mix;
    };
    for (const Case c : {Case{1.0f, 0.5f}, Case{1.0f, 1.0f}, Case{0.5f, 0.25f}, Case{0.0f, 0.7f}}) {
        const Settings settings =
            commonBase().with(pDensity, 0.0f).with(pPredelay, 0.0f).with(pOutput, c.output).with(pMix, c.mix);
        const PluginResponse r = capturePluginResponse(library(), settings, rate, 2048);
        const double g = std::pow(10.0, linearScale(c.output, -24.0, 0.0) / 20.0);
        const double m = linearScale(c.mix, 0.0, 1.0);
        // Each stage's delay rounded up to whole samples: 87 + 115 + 224 + 305 + 358 + 419.
        const std::size_t arrival = 1508;
        for (const Signal* wet : {&r.wetLeft, &r.wetRight}) {
            const auto first = static_cast<std::size_t>(
                std::find_if(wet->begin(), wet->end(), [](double x) { return x != 0.0; }) - wet->begin());
            EXPECT_EQ(first, arrival) << "output " << c.output << ", mix " << c.mix;
            ASSERT_LT(first, wet->size());
            EXPECT_NEAR((*wet)[first], 0.5 * g * m, 1e-5 * g) << "output " << c.output << ", mix " << c.mix;
        }
        EXPECT_NEAR(r.dryLeft[0], g * (1.0 - m), 1e-6) << "output " << c.output << ", mix " << c.mix;
        EXPECT_NEAR(r.dryRight[0], g * (1.0 - m), 1e-6) << "output " << c.output << ", mix " << c.mix;
    }
}

} // namespace
} // namespace tessivane::testing
