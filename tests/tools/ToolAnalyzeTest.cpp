// `analyze IN` on recordings that are and are not impulse responses: a warning that names the
// threshold missed, on stderr and in the JSON; the figures are printed all the same.
#include "tests/tools/ToolFixture.h"

#include <random>

using namespace tooltest;

namespace {

constexpr int kRate = 48000;

// Noise that decays by 60 dB in `t60` seconds, from `start` on: a room's response.
Audio decayingNoise(double seconds, double start, double t60)
{
    Audio audio{2, kRate, std::vector<float>(static_cast<std::size_t>(2 * seconds * kRate), 0.0f)};
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 0.3);
    for (std::size_t i = static_cast<std::size_t>(start * kRate); i < audio.frames(); ++i) {
        const double t = static_cast<double>(i) / kRate - start;
        const double envelope = std::pow(10.0, -3.0 * t / t60);
        for (int c = 0; c < 2; ++c)
            audio.samples[2 * i + static_cast<std::size_t>(c)] = static_cast<float>(envelope * noise(random));
    }
    return audio;
}

// Syllables of tone and noise, four a second with pauses between words: speech to the meter.
Audio speechLike(double seconds)
{
    Audio audio{1, kRate, {}};
    std::mt19937 random(3);
    std::uniform_real_distribution<double> noise(-0.05, 0.05);
    for (std::size_t i = 0; i < static_cast<std::size_t>(seconds * kRate); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double syllable = std::fmod(t, 0.25) < 0.16 ? std::sin(M_PI * std::fmod(t, 0.25) / 0.16) : 0.0;
        const double word = std::fmod(t, 1.3) < 1.0 ? 1.0 : 0.0;
        audio.samples.push_back(static_cast<float>(word * syllable * (0.4 * std::sin(2 * M_PI * 180.0 * t) + noise(random))));
    }
    return audio;
}

class ToolAnalyze : public ToolTest {
protected:
    ToolRun analyze(const std::string& name, const Audio& audio)
    {
        writeAudio(dir / name, audio, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
        return tool({"analyze", (dir / name).string(), "--json"});
    }
};

TEST_F(ToolAnalyze, WarnsWhenTheInputIsNoImpulseResponse)
{
    struct Case {
        const char* name;
        Audio audio;
        const char* problem; // a part of the warning; empty: none
    };
    const Case cases[] = {
        {"room.wav", decayingNoise(1.5, 0.01, 0.5), ""},
        {"late.wav", decayingNoise(3.0, 2.2, 0.5), "its loudest sample comes at 2.2"},
        {"steady.wav", decayingNoise(2.0, 0.0, 1000.0), "its level falls only 0."},
        {"speech.wav", speechLike(4.0), "its level rises again by"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = analyze(c.name, c.audio);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("\"t30\""), std::string::npos) << "the figures are printed all the same";
        if (*c.problem == '\0') {
            EXPECT_EQ(run.err, "");
            EXPECT_NE(run.out.find("\"looksLikeImpulseResponse\": true,\n  \"impulseResponseWarnings\": []"),
                      std::string::npos)
                << run.out;
            continue;
        }
        EXPECT_EQ(countLines(run.err), 1u) << run.err;
        EXPECT_NE(run.err.find("tessivane: warning: " + (dir / c.name).string() + " does not look like an impulse response: "),
                  std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find(c.problem), std::string::npos) << run.err;
        EXPECT_NE(run.out.find("\"looksLikeImpulseResponse\": false"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(c.problem), std::string::npos) << "the JSON names the problem too\n" << run.out;
    }
}

// What the tool itself calls an impulse response passes, captured or written to a file.
TEST_F(ToolAnalyze, TheEffectsOwnResponsePasses)
{
    for (const char* program : {"0", "Cathedral"}) {
        SCOPED_TRACE(program);
        const fs::path file = dir / (std::string(program) + ".flac");
        ASSERT_EQ(tool({"impulse", file.string(), "--program", program, "--rate", "24000"}).status, 0);
        const ToolRun fromFile = tool({"analyze", file.string(), "--json"});
        EXPECT_EQ(fromFile.status, 0);
        EXPECT_EQ(fromFile.err, "");
        EXPECT_NE(fromFile.out.find("\"looksLikeImpulseResponse\": true"), std::string::npos) << fromFile.out;
        const ToolRun captured = tool({"analyze", "--program", program, "--rate", "24000", "--json"});
        EXPECT_EQ(captured.err, "");
        EXPECT_NE(captured.out.find("\"looksLikeImpulseResponse\": true"), std::string::npos) << captured.out;
    }
}

} // namespace
