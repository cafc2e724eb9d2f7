/*
 * Runs the command-line tool as a child process and gives a test its exit status and captured
 * output, beside helpers that make, write, read and measure interleaved float audio. Each test
 * gets a new temporary folder; start spawns the tool with its output sent to hidden files there,
 * and finish waits, reads those files and deletes them. tool does both in a row, while a test that
 * must act on a running child calls the two itself. The capture files have fixed names, so one run
 * has to be finished before the next starts.
 */
#pragma once
// The fixture of the tool's suites: `tessivane` run as a subprocess with an argument vector,
// in a fresh folder per test, and audio files read and written through libsndfile.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tooltest {

namespace fs = std::filesystem;

struct ToolRun {
    // Stays -1 when the tool never started, which no exit status (0 to 255) or signal can produce.
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string readFile(const fs::path& path)
{
    // A file that cannot be opened gives "", the same as an empty one.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Audio {
    int channels = 0;
    int rate = 0;
    std::vector<float> samples; // interleaved

    std::size_t frames() const { return channels ? samples.size() / static_cast<std::size_t>(channels) : 0; }
    // In stereo, frame 3 of channel 1 is samples[3 * 2 + 1], the eighth value. The range is not
    // checked: frame must be below frames().
    float at(std::size_t frame, int channel) const
    {
        return samples[frame * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel)];
    }
};

inline Audio readAudio(const fs::path& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    // EXPECT, as ASSERT needs a function returning void; the caller gets an empty Audio and a
    // recorded failure.
    EXPECT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
    Audio audio;
    if (!file)
        return audio;
    audio.channels = info.channels;
    audio.rate = info.samplerate;
    audio.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
    EXPECT_EQ(sf_readf_float(file, audio.samples.data(), info.frames), info.frames);
    sf_close(file);
    return audio;
}

inline void writeAudio(const fs::path& path, const Audio& audio, int format)
{
    SF_INFO info{};
    info.channels = audio.channels;
    info.samplerate = audio.rate;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // ASSERT leaves only this function; the calling test goes on.
    ASSERT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
    ASSERT_EQ(sf_writef_float(file, audio.samples.data(), static_cast<sf_count_t>(audio.frames())),
              static_cast<sf_count_t>(audio.frames()));
    sf_close(file);
}

// A decaying tone with a click, `seconds` long: enough to excite the reverb.
inline Audio testTone(int channels, int rate, double seconds)
{
    Audio audio{channels, rate, {}};
    const auto frames = static_cast<std::size_t>(seconds * rate);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        for (int c = 0; c < channels; ++c) {
            const double tone = std::sin(2 * M_PI * (330.0 + 110.0 * c) * t) * std::exp(-4.0 * t);
            // The tone stays within 0.5 and the click adds 0.4, so no sample passes 0.9 and
            // integer files hold it unclipped.
            audio.samples.push_back(static_cast<float>(0.5 * tone + (i == 100 ? 0.4 : 0.0)));
        }
    }
    return audio;
}

inline bool allFinite(const Audio& audio)
{
    return std::all_of(audio.samples.begin(), audio.samples.end(), [](float x) { return std::isfinite(x); });
}

inline double energy(const Audio& audio, std::size_t fromFrame, int channel)
{
    double sum = 0.0;
    for (std::size_t i = fromFrame; i < audio.frames(); ++i)
        sum += static_cast<double>(audio.at(i, channel)) * audio.at(i, channel);
    return sum;
}

inline std::size_t countLines(const std::string& text)
{
    // Counts newline characters: a last line without one is left out.
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

class ToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "tessivane-tool-XXXXXX").string();
        // mkdtemp replaces the X's in place, hence the writable string.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Starts the tool with `args`; stdout and stderr go to files, stdin is /dev/null.
    pid_t start(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv{TESSIVANE_TOOL_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        // Gathered once argv has its final size; growing it later could move the strings and leave
        // these pointers dangling.
        std::vector<char*> pointers;
        for (std::string& arg : argv)
            pointers.push_back(arg.data());
        pointers.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, (dir / ".stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, (dir / ".stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, TESSIVANE_TOOL_PATH, &actions, nullptr, pointers.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(spawned, 0) << "cannot start " << TESSIVANE_TOOL_PATH;
        return spawned == 0 ? pid : -1;
    }

    ToolRun finish(pid_t pid)
    {
        ToolRun run;
        if (pid < 0)
            return run;
        int status = 0;
        waitpid(pid, &status, 0);
        // A signal is reported as a shell does it: SIGINT, number 2, gives 130.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        run.out = readFile(dir / ".stdout");
        run.err = readFile(dir / ".stderr");
        fs::remove(dir / ".stdout");
        fs::remove(dir / ".stderr");
        return run;
    }

    ToolRun tool(const std::vector<std::string>& args) { return finish(start(args)); }

    // The tail the effect reports at `rate` after the given choices, read from `info`.
    long reportedTail(int rate, std::vector<std::string> choices = {})
    {
        choices.insert(choices.begin(), {"info", "--rate", std::to_string(rate)});
        const ToolRun info = tool(choices);
        EXPECT_EQ(info.status, 0) << info.err;
        const auto at = info.out.find("\ntail ");
        EXPECT_NE(at, std::string::npos) << info.out;
        // Skips the 6 characters of "\ntail "; strtol then passes the padding and stops at the
        // first non-digit, so "tail         47313 samples" gives 47313.
        return at == std::string::npos ? -1 : std::strtol(info.out.c_str() + at + 6, nullptr, 10);
    }

    fs::path dir;
};

} // namespace tooltest
