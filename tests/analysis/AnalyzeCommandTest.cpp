// `tessivane analyze` end to end, run as a subprocess: on the built plug-in's own response,
// on files whose answers are known, and on command lines it must refuse.

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifndef TESSIVANE_TOOL_PATH
#error "TESSIVANE_TOOL_PATH must name the built tool"
#endif

namespace {

namespace fs = std::filesystem;

struct ToolRun {
    // Stays -1 when the pipe cannot be opened, and is -1 again when the tool ends by a signal, so
    // it matches none of the expected exit codes.
    int status = -1;
    std::string out;
};

// The tool on the plug-in of this build, or with `arguments` alone.
ToolRun tool(const std::string& arguments, bool withPlugin = true)
{
    ToolRun run;
    const std::string plugin = withPlugin ? std::string(" --plugin '") + TESSIVANE_PLUGIN_PATH + "'" : "";
    // The quotes keep a path with spaces in one argument. Standard error is dropped, so `out`,
    // which failure messages print, holds standard output alone.
    const std::string command = std::string("'") + TESSIVANE_TOOL_PATH + "'" + plugin + " " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    // Reads until fread returns 0. Draining the pipe before pclose lets the tool finish writing,
    // so its exit status is its own.
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        run.out.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Every number that follows "key": in a JSON text, in order.
std::vector<double> jsonNumbers(const std::string& json, const std::string& key)
{
    std::vector<double> values;
    // The closing quote in the pattern keeps "iacc" from matching "iaccLate". The number must
    // follow the colon directly, so a key that opens an array or object is passed over. A null
    // becomes NaN instead of being skipped, which keeps later indices in step with the bands.
    const std::regex pattern("\"" + key + "\": (null|-?[0-9.eE+-]+)");
    for (auto it = std::sregex_iterator(json.begin(), json.end(), pattern); it != std::sregex_iterator(); ++it)
        values.push_back((*it)[1] == "null" ? std::nan("") : std::stod((*it)[1]));
    return values;
}

// Gives each test a fresh temporary directory, removed with its contents afterwards.
class Analyze : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "tessivane-analyze-XXXXXX").string();
        // mkdtemp replaces the X's in place, so `pattern` holds the real name only after this
        // call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // A direct sound 10 ms in, then decaying noise (T60 0.4 s), independent in each channel
    // or the same in both.
    fs::path writeRoom(const std::string& name, int channels)
    {
        // One second of sound. The generator's fixed seed makes the noise repeat from run to run.
        const int rate = 48000, frames = rate;
        std::mt19937 random(5);
        std::normal_distribution<double> gauss;
        std::vector<float> samples(static_cast<std::size_t>(frames * channels), 0.0f);
        for (int i = 480; i < frames; ++i)
            for (int c = 0; c < channels; ++c) {
                const double t = (i - 480) / static_cast<double>(rate);
                // Frame 480 at 48 kHz is the 10 ms onset. The exponent reaches -3 at t = 0.4 s, an
                // amplitude of 0.001 or -60 dB, which is what T60 means. The noise is drawn inside
                // the channel loop, so two channels get different samples.
                samples[static_cast<std::size_t>(i * channels + c)] =
                    static_cast<float>(i == 480 ? 1.0 : 0.1 * gauss(random) * std::pow(10.0, -3.0 * t / 0.4));
            }
        const fs::path path = dir / name;
        SF_INFO info{};
        info.channels = channels;
        info.samplerate = rate;
        // Float samples preserve the tail: by the last frame the envelope is near 4e-9, far below
        // one step of 16-bit audio.
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
        // An ASSERT cannot be used in a function that returns a value, hence EXPECT followed by
        // the test for null.
        EXPECT_NE(file, nullptr);
        if (file) {
            sf_writef_float(file, samples.data(), frames);
            sf_close(file);
        }
        return path;
    }

    fs::path dir;
};

TEST_F(Analyze, MeasuresTheLoadedPluginsResponse)
{
    const ToolRun run = tool("analyze --rate 24000 --json");
    ASSERT_EQ(run.status, 0) << run.out;
    // At 24 kHz the bands up to 8 kHz; program 0 decays in 696.6 ms.
    const std::vector<double> t30 = jsonNumbers(run.out, "t30");
    ASSERT_EQ(t30.size(), 8u) << run.out;
    // Bands 3 and 4 are 500 Hz and 1 kHz; their mean scatters less than either alone. The 3 %
    // tolerance is about 21 ms.
    EXPECT_NEAR((t30[3] + t30[4]) / 2.0, 0.6966, 0.03 * 0.6966) << run.out;
    // Output 0 dB and mix 0.3: each input reaches its own output at 0.7.
    EXPECT_NEAR(jsonNumbers(run.out, "left").at(1), 20.0 * std::log10(0.7), 0.01) << run.out;
    // 0.7 is -3.10 dB. The level is the second number found under this key; at() throws if it is
    // absent, which fails the test instead of reading past the end.
    EXPECT_NEAR(jsonNumbers(run.out, "right").at(1), 20.0 * std::log10(0.7), 0.01) << run.out;
    const double iacc = jsonNumbers(run.out, "iacc").at(0);
    EXPECT_GT(iacc, 0.0);
    EXPECT_LT(iacc, 0.9);

    // Settings reach the capture: a longer decay time, and the text table.
    const ToolRun longer = tool("analyze --rate 24000 --set-normalized \"Decay Time=0.3\"");
    ASSERT_EQ(longer.status, 0) << longer.out;
    EXPECT_NE(longer.out.find("T30"), std::string::npos) << longer.out;
    EXPECT_NE(longer.out.find("Decay Time=0.3"), std::string::npos) << longer.out;
    // Skips the first two numbers of the 1 kHz row and captures the third, the T30 in seconds.
    const std::regex row("1 kHz +[0-9.]+ +[0-9.]+ +([0-9.]+)");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(longer.out, match, row)) << longer.out;
    EXPECT_NEAR(std::stod(match[1]), 1.150, 0.03 * 1.150) << longer.out;
}

TEST_F(Analyze, MeasuresAFileAsItIs)
{
    const ToolRun stereo = tool("analyze --json '" + writeRoom("room.wav", 2).string() + "'");
    ASSERT_EQ(stereo.status, 0) << stereo.out;
    const std::vector<double> t30 = jsonNumbers(stereo.out, "t30");
    // One band more than at 24 kHz: a 48 kHz file also carries the 16 kHz octave.
    ASSERT_EQ(t30.size(), 9u) << stereo.out;
    for (std::size_t b = 2; b < t30.size(); ++b) // from 250 Hz, where a band holds enough noise
        EXPECT_NEAR(t30[b], 0.4, 0.1 * 0.4) << "band " << b << "\n" << stereo.out;
    EXPECT_NEAR(jsonNumbers(stereo.out, "onsetMs").at(0), 10.0, 1e-6);
    // Independent noise in the two channels leaves the late part almost uncorrelated.
    EXPECT_LT(jsonNumbers(stereo.out, "iaccLate").at(0), 0.1);
    EXPECT_TRUE(jsonNumbers(stereo.out, "wetLevelDb").empty()) << "a file has no dry and wet parts";

    const ToolRun mono = tool("analyze --json '" + writeRoom("mono.wav", 1).string() + "'");
    ASSERT_EQ(mono.status, 0) << mono.out;
    // A single channel is perfectly correlated with itself, so the coefficient must be 1.
    EXPECT_NEAR(jsonNumbers(mono.out, "iacc").at(0), 1.0, 1e-6);
}

TEST_F(Analyze, DrawsThePlot)
{
#ifndef TESSIVANE_TOOL_PLOT
    // GTEST_SKIP returns from the test, so the lines below are compiled but not run.
    GTEST_SKIP() << "the tool is built without Cairo: no plot";
#endif
    const fs::path plot = dir / "plot.png";
    const ToolRun run = tool("analyze --rate 24000 --png '" + plot.string() + "'");
    ASSERT_EQ(run.status, 0) << run.out;
    std::ifstream in(plot, std::ios::binary);
    std::string header(8, '\0');
    in.read(header.data(), 8);
    // A PNG file starts with a non-text byte and then these three letters, hence the offset of 1.
    // If nothing could be read, the header stays zeros and the comparison fails.
    EXPECT_EQ(header.substr(1, 3), "PNG");
    EXPECT_GT(fs::file_size(plot), 20000u);
}

TEST_F(Analyze, RefusesWhatItCannotDo)
{
    const std::string room = writeRoom("room.wav", 2).string();
    // Status 2 is expected for a command line that makes no sense, status 1 for a sensible one
    // whose file cannot be opened. Rate and program describe a capture from the plug-in, so they
    // are refused beside a file.
    EXPECT_EQ(tool("analyze '" + room + "' --rate 48000").status, 2);
    EXPECT_EQ(tool("analyze '" + room + "' --program 1").status, 2);
    EXPECT_EQ(tool("analyze '" + room + "' '" + room + "'").status, 2);
    EXPECT_EQ(tool("analyze --format wav").status, 2);
    EXPECT_EQ(tool("analyze --set Nothing=0.5").status, 2);
    EXPECT_EQ(tool("analyze '" + (dir / "missing.wav").string() + "'").status, 1);
    // Run without --plugin, so help has to work with no plug-in named.
    const ToolRun help = tool("help analyze", false);
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--json"), std::string::npos);
}

} // namespace
