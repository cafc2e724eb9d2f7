// The same sound from both builds, each through a host that is not ours to shape: lv2apply
// (lilv-utils) renders a file through the LV2 bundle at a program's port values, `tessivane
// render` renders it through tessivane.so at that program, and the two agree sample for sample.
// lv2apply runs the plug-in one frame per call and our tool 512 frames per call, so this also
// shows that the block size changes nothing.
#include "lv2/BundleUris.h"
#include "lv2/ControlPorts.h"
#include "core/FactoryPrograms.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace tessivane::lv2 {
namespace {

namespace fs = std::filesystem;

constexpr int kRate = 44100;

// Runs `args` with LV2_PATH set to the build's bundle folder; answers the exit status.
int run(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    setenv("LV2_PATH", TESSIVANE_LV2_DIR, 1);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<float> readInterleaved(const fs::path& path, SF_INFO& info)
{
    info = {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return {};
    std::vector<float> samples(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    return samples;
}

class Lv2ApplyTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("tessivane-lv2apply-" + std::to_string(getpid()) + "-" + std::to_string(GetParam()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // A burst of noise on the left, another on the right, then a second of silence for the tail.
    void writeInput(const fs::path& path)
    {
        const std::size_t frames = kRate * 5 / 4;
        std::vector<float> samples(2 * frames, 0.0f);
        std::mt19937 random(11);
        std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
        for (std::size_t i = 0; i < kRate / 10; ++i)
            samples[2 * i] = noise(random);
        for (std::size_t i = kRate / 10; i < kRate / 5; ++i)
            samples[2 * i + 1] = noise(random);
        SF_INFO info{};
        info.samplerate = kRate;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr);
        sf_writef_float(file, samples.data(), static_cast<sf_count_t>(frames));
        sf_close(file);
    }

    fs::path folder;
};

TEST_P(Lv2ApplyTest, RenderEqualsTheVst2BuildsAtTheProgram)
{
    const int program = GetParam();
    const fs::path in = folder / "in.wav", lv2Out = folder / "lv2.wav", vstOut = folder / "vst.wav";
    writeInput(in);

    std::vector<std::string> lv2apply{"lv2apply", "-i", in.string(), "-o", lv2Out.string()};
    const auto& values = kFactoryPrograms[static_cast<std::size_t>(program)].values;
    for (int p = 0; p < kNumParameters; ++p) {
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(tidyShown(p, values[static_cast<std::size_t>(p)])));
        lv2apply.insert(lv2apply.end(), {"-c", parameterEntry(p).symbol, text});
    }
    lv2apply.push_back(kPluginUri);
    ASSERT_EQ(run(lv2apply), 0) << "lv2apply failed";
    ASSERT_EQ(run({TESSIVANE_TOOL_PATH, "render", in.string(), vstOut.string(), "--program", std::to_string(program),
                   "--quiet", "--plugin", TESSIVANE_PLUGIN_PATH}),
              0)
        << "tessivane render failed";

    SF_INFO lv2Info, vstInfo;
    const std::vector<float> lv2 = readInterleaved(lv2Out, lv2Info);
    const std::vector<float> vst = readInterleaved(vstOut, vstInfo);
    ASSERT_EQ(lv2Info.channels, 2);
    ASSERT_EQ(vstInfo.channels, 2);
    ASSERT_EQ(lv2Info.samplerate, kRate);
    // The tool appends the reported tail; lv2apply stops with the input, which holds a second
    // of silence for the tail.
    ASSERT_EQ(lv2Info.frames, kRate * 5 / 4);
    ASSERT_GE(vstInfo.frames, lv2Info.frames);

    double worst = 0.0, energyLeft = 0.0, energyRight = 0.0;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < lv2.size(); ++i) {
        const double d = std::fabs(static_cast<double>(lv2[i]) - vst[i]);
        worst = std::max(worst, d);
        differing += d != 0.0;
        // The tail only: after both bursts.
        if (i / 2 > static_cast<std::size_t>(kRate / 4))
            (i % 2 ? energyRight : energyLeft) += static_cast<double>(lv2[i]) * lv2[i];
    }
    EXPECT_EQ(differing, 0u) << "largest difference " << worst;
    EXPECT_GT(energyLeft, 1e-6) << "the LV2 render has a tail on the left";
    EXPECT_GT(energyRight, 1e-6) << "the LV2 render has a tail on the right";
}

// A short room, a long plate with a different decay per band, a stadium at a long predelay.
INSTANTIATE_TEST_SUITE_P(Programs, Lv2ApplyTest, ::testing::Values(4, 10, 8));

} // namespace
} // namespace tessivane::lv2
