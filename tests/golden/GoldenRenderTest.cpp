// Every golden render, on every kernel path this processor has, against the data captured when
// the sound was last meant to change.
#include "tests/golden/GoldenRender.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

namespace tessivane::golden {

// Found by the printer through the case's own namespace.
void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

namespace {

struct Stored {
    std::string hashLine;
    int from = -1;
    std::vector<float> listed;  // interleaved
};

Stored load(const std::string& name)
{
    Stored s;
    std::ifstream file(std::string(TESSIVANE_GOLDEN_DIR) + "/" + name + ".txt");
    std::getline(file, s.hashLine);
    if (const auto at = s.hashLine.find(" from "); at != std::string::npos)
        s.from = std::atoi(s.hashLine.c_str() + at + 6);
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream values(line);
        std::string l, r;
        values >> l >> r;
        s.listed.push_back(std::strtof(l.c_str(), nullptr));
        s.listed.push_back(std::strtof(r.c_str(), nullptr));
    }
    return s;
}

class GoldenRenders : public testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenRenders, EveryKernelPathRendersTheCapturedResponse)
{
    const GoldenCase& c = GetParam();
    const Stored stored = load(c.name);
    ASSERT_FALSE(stored.hashLine.empty()) << "no data for " << c.name;
    ASSERT_EQ(stored.listed.size(), 2u * kListedFrames) << c.name;
    int paths = 0;
    for (SimdLevel level : allSimdLevels) {
        if (!simdLevelSupported(level))
            continue;
        ++paths;
        const std::vector<float> render = renderCase(c, level);
        ASSERT_EQ(render.size(), 2u * kRenderFrames);
        ASSERT_EQ(listedFrom(render), stored.from) << c.name << " on " << simdLevelName(level)
                                                   << ": the wet onset moved";
        // Where the listed frames differ, the first difference names its frame and channel.
        const auto from = 2 * static_cast<std::size_t>(stored.from);
        for (std::size_t i = 0; i < stored.listed.size(); ++i)
            ASSERT_EQ(render[from + i], stored.listed[i]) << c.name << " on " << simdLevelName(level) << ": frame "
                                                          << (from + i) / 2 << (i % 2 ? " right" : " left");
        const std::string text = describe(render);
        EXPECT_EQ(text.substr(0, text.find('\n')), stored.hashLine) << c.name << " on " << simdLevelName(level)
                                                                    << ": differs after the listed frames";
    }
    EXPECT_GE(paths, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenRenders, testing::ValuesIn(goldenCases()),
                         [](const testing::TestParamInfo<GoldenCase>& info) { return info.param.name; });

// The data must hold a response, not silence or the dry signal alone: a capture from a broken
// build would otherwise pin the break.
TEST(GoldenData, HoldsAReverberantResponse)
{
    const Stored stored = load("program0_44100");
    ASSERT_EQ(stored.listed.size(), 2u * kListedFrames);
    EXPECT_GT(stored.from, 8);
    int nonZeroAfterOnset = 0;
    for (std::size_t i = 0; i < stored.listed.size(); ++i)
        nonZeroAfterOnset += stored.listed[i] != 0.0f;
    EXPECT_GT(nonZeroAfterOnset, 2 * kListedFrames - 100);
}

} // namespace
} // namespace tessivane::golden
