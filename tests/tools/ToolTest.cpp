// `tessivane` end to end, run as a subprocess with an argument vector.
#include "tests/tools/ToolFixture.h"

using namespace tooltest;

namespace {

// Checks the length against the tail that info reports, then that the sound was changed and goes
// on after the input has ended.
TEST_F(ToolTest, RendersAMonoFileToStereoWithTheTailAppended)
{
    const fs::path in = dir / "mono in.wav", out = dir / "out.wav";
    const Audio input = testTone(1, 44100, 0.5);
    writeAudio(in, input, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // Rounding to 16 bits changes the samples, so the comparison below uses what the file holds
    // and not `input`.
    const Audio written = readAudio(in); // as the tool will read it (16-bit)

    const ToolRun run = tool({"render", in.string(), out.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, ""); // stderr is no terminal: no progress bar
    const Audio output = readAudio(out);
    // Asked at the file's own rate, because the tail is a number of samples.
    const long tail = reportedTail(44100);
    // reportedTail gives -1 when it finds no tail; converted to size_t below, that would become a
    // huge length.
    ASSERT_GT(tail, 1000);

    EXPECT_EQ(output.channels, 2);
    EXPECT_EQ(output.rate, 44100);
    EXPECT_EQ(output.frames(), written.frames() + static_cast<std::size_t>(tail));
    EXPECT_TRUE(allFinite(output));
    // The largest difference on the left channel while the input lasts. More than 1e-3 is far
    // above a 16-bit step of about 3e-5, so rounding alone cannot satisfy it.
    double difference = 0.0;
    for (std::size_t i = 0; i < written.frames(); ++i)
        difference = std::max(difference, static_cast<double>(std::abs(output.at(i, 0) - written.at(i, 0))));
    EXPECT_GT(difference, 1e-3) << "the output is the input";
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE("channel " + std::to_string(c));
        // The whole render must carry sound on both sides, though the input had one channel.
        EXPECT_GT(energy(output, 0, c), 1.0);
        EXPECT_GT(energy(output, written.frames(), c), 1e-4) << "no reverb after the input ended";
    }
}

TEST_F(ToolTest, ProgramAndSettingsChangeTheRenderOfAStereoFlac)
{
    const fs::path in = dir / "in.flac", plain = dir / "plain.flac", chosen = dir / "chosen.aiff";
    writeAudio(in, testTone(2, 48000, 0.3), SF_FORMAT_FLAC | SF_FORMAT_PCM_24);

    const ToolRun first = tool({"render", in.string(), plain.string()});
    ASSERT_EQ(first.status, 0) << first.err;
    // Used for the render and again for reportedTail, as the settings change the tail and the
    // expected length must come from the same ones. Mix is chosen by name, parameter 13 by index.
    const std::vector<std::string> choices = {"--program", "Cathedral", "--set-normalized", "Mix=0.9",
                                              "--set-normalized", "13=0.2"};
    std::vector<std::string> args = {"render", in.string(), chosen.string()};
    args.insert(args.end(), choices.begin(), choices.end());
    const ToolRun second = tool(args);
    ASSERT_EQ(second.status, 0) << second.err;

    const Audio a = readAudio(plain), b = readAudio(chosen);
    const Audio input = readAudio(in);
    // The first render made no choices, so its tail is the one info reports by default.
    EXPECT_EQ(a.frames(), input.frames() + static_cast<std::size_t>(reportedTail(48000)));
    EXPECT_EQ(b.frames(), input.frames() + static_cast<std::size_t>(reportedTail(48000, choices)));
    EXPECT_NE(a.frames(), b.frames()) << "Cathedral rings longer than Atomic Club";
    EXPECT_EQ(b.channels, 2);
    EXPECT_EQ(b.rate, 48000);
    double difference = 0.0;
    // The renders differ in length, so only the frames that both have are compared.
    for (std::size_t i = 0; i < std::min(a.frames(), b.frames()); ++i)
        difference = std::max(difference, static_cast<double>(std::abs(a.at(i, 1) - b.at(i, 1))));
    EXPECT_GT(difference, 1e-2);
}

TEST_F(ToolTest, RendersTheBuiltInSignalWithoutAnInput)
{
    const fs::path out = dir / "demo.wav";
    // A single path after render is taken as OUT, not as IN.
    const ToolRun run = tool({"render", out.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("wrote " + out.string()), std::string::npos) << run.out;
    const Audio output = readAudio(out);
    EXPECT_EQ(output.channels, 2);
    EXPECT_EQ(output.rate, 48000);
    // More than four seconds: 192000 frames at 48000 Hz.
    EXPECT_GT(output.frames(), std::size_t{4 * 48000});
    EXPECT_TRUE(allFinite(output));
    // Hits in the first second, the chord after two seconds, and the tail in the last half second.
    const std::size_t end = output.frames();
    Audio late = output;
    // Drops all but the last 24000 frames, half a second. The factor 2 turns frames into samples,
    // as the data is interleaved stereo; an odd count would swap the channels.
    late.samples.erase(late.samples.begin(), late.samples.begin() + static_cast<std::ptrdiff_t>(2 * (end - 24000)));
    EXPECT_GT(energy(output, 0, 0), 10.0);
    EXPECT_GT(energy(late, 0, 0), 0.0) << "silent end: no tail";

    SF_INFO info{};
    SNDFILE* file = sf_open(out.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    // With no --format, the .wav extension alone gives 32-bit float.
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    sf_close(file);
}

TEST_F(ToolTest, InfoShowsWhatAHostSees)
{
    const ToolRun run = tool({"info"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string& out = run.out;
    // These texts fix the column spacing as well as the content. Mix is printed with the blanks
    // that pad its name, although the options accept it without them.
    for (const char* expected : {"Tessivane by Brassmarrow", "unique ID    TSVN", "inputs       2: \"Left In\", \"Right In\"",
                                 "outputs      2: \"Left Out\", \"Right Out\"", "tail         47313 samples at 48000 Hz",
                                 "parameters (16)", "\"   Mix   \"", "\"High Gain\"", "programs (16)",
                                 "    0  \"Atomic Club\"", "   15  \"Vocal Plate\""})
        EXPECT_NE(out.find(expected), std::string::npos) << "missing " << expected << " in\n" << out;

    // The program is chosen by number here, and the parameter in lower case although its name is
    // printed as Decay Time.
    const ToolRun chosen = tool({"info", "--program", "3", "--set-normalized", "decay time=1"});
    ASSERT_EQ(chosen.status, 0) << chosen.err;
    EXPECT_NE(chosen.out.find("program      3 \"Ambience\""), std::string::npos) << chosen.out;
    EXPECT_NE(chosen.out.find("\"Decay Time\"   1.0000"), std::string::npos) << chosen.out;
}

// Help that was asked for goes to stdout with status 0; a call without a command prints the usage
// on stderr and ends with 2.
TEST_F(ToolTest, HelpListsTheCommandsAndTheirOptions)
{
    const ToolRun general = tool({"--help"});
    EXPECT_EQ(general.status, 0);
    for (const char* command : {"info", "render [IN] OUT", "impulse", "analyze", "snapshot"})
        EXPECT_NE(general.out.find(command), std::string::npos) << general.out;
    const ToolRun render = tool({"render", "--help"});
    EXPECT_EQ(render.status, 0);
    EXPECT_NE(render.out.find("--program N|NAME"), std::string::npos) << render.out;
    const ToolRun none = tool({});
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("usage: tessivane"), std::string::npos);
    // `help COMMAND` wherever --plugin stands.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--plugin", FAKE_PLUGIN_PATH, "help", "render"},
          std::vector<std::string>{"help", "--plugin", FAKE_PLUGIN_PATH, "render"}}) {
        const ToolRun help = tool(args);
        EXPECT_EQ(help.status, 0) << help.err;
        EXPECT_NE(help.out.find("usage: tessivane render"), std::string::npos) << help.out;
    }
    // Asking for help on a command that does not exist is an error, not a way to the general help.
    EXPECT_EQ(tool({"help", "bogus"}).status, 2);
}

TEST_F(ToolTest, ImpulseWritesTheResponseAndItsPlot)
{
#ifndef TESSIVANE_TOOL_PLOT
    // GTEST_SKIP returns from the test: the rest is still compiled in a build without plots, but
    // not run.
    GTEST_SKIP() << "the tool is built without Cairo: no plot";
#endif
    const fs::path out = dir / "ir.wav", plot = dir / "ir.png";
    const ToolRun run = tool({"impulse", out.string(), "--png", plot.string(), "--rate", "44100"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Audio response = readAudio(out);
    EXPECT_EQ(response.rate, 44100);
    // One frame for the impulse itself, then the whole tail.
    EXPECT_EQ(response.frames(), 1u + static_cast<std::size_t>(reportedTail(44100)));
    EXPECT_TRUE(allFinite(response));
    // Starts a quarter of the way in, so the first hit alone cannot satisfy it.
    EXPECT_GT(energy(response, response.frames() / 4, 0), 0.0) << "no reverb in the response";
    const std::string png = readFile(plot);
    // Must hold before the signature is read: substr throws if its start lies past the end.
    ASSERT_GT(png.size(), 1000u);
    // A PNG file begins with the byte 0x89 and then these three letters.
    EXPECT_EQ(png.substr(1, 3), "PNG");
}

// Every bad input or choice: one line on stderr, a non-zero status, and no OUT. (What a command
// may do to files that exist is the table of ToolFilesTest.)
TEST_F(ToolTest, BadInputsFailCleanlyAndWriteNothing)
{
    const fs::path good = dir / "good.wav", out = dir / "out.wav";
    writeAudio(good, testTone(1, 44100, 0.1), SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    writeAudio(dir / "three.wav", testTone(3, 44100, 0.1), SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // tool runs.
    std::ofstream(dir / "junk.wav") << "not audio at all";

    struct Case {
        std::vector<std::string> args;
        std::string message; // a part of the one-line error
        int status;
    };
    const std::string g = good.string(), o = out.string(), d = dir.string();
    // Status 2 stands for a command line that is wrong in itself, such as an unknown name, a value
    // out of range or a missing argument. Status 1 stands for one that reads well but meets a
    // file, folder or plug-in it cannot use.
    const Case cases[] = {
        {{"render", d + "/missing.wav", o}, "cannot open " + d + "/missing.wav: No such file", 1},
        {{"render", d + "/junk.wav", o}, "cannot read " + d + "/junk.wav", 1},
        {{"render", d, o}, "not a regular file", 1},
        {{"render", d + "/three.wav", o}, "has 3 channels", 1},
        {{"render", g, o, "--program", "16"}, "unknown program 16", 2},
        {{"render", g, o, "--program", "-1"}, "unknown program -1", 2},
        {{"render", g, o, "--program", "Bathroom"}, "unknown program \"Bathroom\"", 2},
        {{"render", g, o, "--set-normalized", "Wetness=0.5"}, "unknown parameter \"Wetness\"", 2},
        {{"render", g, o, "--set-normalized", "16=0.5"}, "unknown parameter 16", 2},
        {{"render", g, o, "--set-normalized", "Mix=1.01"}, "outside 0..1", 2},
        {{"render", g, o, "--set-normalized", "Mix=-0.1"}, "outside 0..1", 2},
        {{"render", g, o, "--set-normalized", "Mix=half"}, "is not a number", 2},
        {{"render", g, o, "--set-normalized", "Mix"}, "--set-normalized needs NAME=VALUE", 2},
        {{"render", g, o, "--set", "Mix"}, "--set needs NAME=VALUE", 2},
        {{"render", g, o, "--format", "mp4"}, "unknown format \"mp4\"", 2},
        {{"render", g, o, "--format", "flac:float"}, "cannot write flac:float", 2},
        {{"render", g, o, "--format", "wav:loud"}, "unknown encoding \"loud\"", 2},
        {{"render", g, o, "--gain", "loud"}, "--gain needs a number of dB", 2},
        {{"render", g, o, "--gain", "200"}, "--gain needs a number of dB", 2},
        {{"render", g, o, "--loud"}, "unknown option --loud", 2},
        {{"render", g, o, "--program"}, "--program needs a value", 2},
        {{"render", g, o, "extra.wav"}, "render needs [IN] OUT", 2},
        {{"render", g, o, "--plugin", d + "/junk.wav"}, "cannot load plug-in", 1},
        {{"render", g, d + "/no/such/folder/out.wav"}, "cannot write into " + d + "/no/such/folder", 1},
        {{"impulse", o, "--png", d + "/plot.jpg"}, "must end in .png", 2},
        {{"impulse", o, "--json-file", o}, "are one file", 2},
        {{"info", "--set-normalized", "Output=2"}, "outside 0..1", 2},
        {{"sing"}, "unknown command \"sing\"", 2},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& arg : c.args)
            line += arg + " ";
        SCOPED_TRACE(line);
        // Taken anew for each case, to show that a failing run leaves its input as it was, byte
        // for byte.
        const std::string goodBefore = readFile(good);

        const ToolRun run = tool(c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(countLines(run.err), 1u) << run.err;
        EXPECT_TRUE(run.err.starts_with("tessivane: ")) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // The cases share one OUT, so a file written by one of them would fail all that follow;
        // the first to fail is the one to look at.
        EXPECT_FALSE(fs::exists(out));
        EXPECT_EQ(readFile(good), goodBefore);
        // The tool's unfinished output has names starting with .tessivane- in this folder, and a
        // failed run has to remove it.
        for (const auto& entry : fs::directory_iterator(dir))
            EXPECT_FALSE(entry.path().filename().string().starts_with(".tessivane-"))
                << "temporary file left: " << entry.path();
    }
}

// Ctrl-C in the middle of a render: the temporary file goes, OUT keeps what it had.
TEST_F(ToolTest, AnInterruptedRenderLeavesNoTraces)
{
    const fs::path in = dir / "long.wav", out = dir / "out.wav";
    // 40 seconds of stereo, 3,840,000 samples, to give the signal time to arrive.
    Audio input{2, 48000, std::vector<float>(2 * 48000 * 40, 0.0f)};
    // The step is odd, so the clicks fall on the left and right channels in turn.
    for (std::size_t i = 0; i < input.samples.size(); i += 997)
        input.samples[i] = 0.5f;
    writeAudio(in, input, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // OUT exists before the run; its known content shows later whether it was replaced.
    std::ofstream(out) << "previous";

    // All three bands: the slowest kernel, so the render is still running when the signal comes.
    const pid_t pid = start({"render", in.string(), out.string(), "--force", "--set-normalized", "Low Band=1",
                             "--set-normalized", "High Band=1"});
    // Has to stop the test: a failed start gives -1, and kill with -1 would signal every process
    // this user may signal.
    ASSERT_GT(pid, 0);
    // The signal goes once the render writes its temporary file.
    const auto writing = [&] {
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().filename().string().starts_with(".tessivane-"))
                return true;
        return false;
    };
    int status = 0;
    while (!writing()) {
        // With WNOHANG, waitpid gives 0 while the child runs and its pid once it has ended.
        // Without this check, a tool that ended before its temporary file was seen would keep the
        // loop going for ever. The child is reaped here, so finish must not wait for it again.
        if (waitpid(pid, &status, WNOHANG) == pid)
            GTEST_SKIP() << "the render finished before the signal came";
        usleep(1000);
    }
    kill(pid, SIGINT);
    const ToolRun run = finish(pid);
    // The render can still end between the sight of its file and the signal. That says nothing
    // about interruption, so it is a skip and not a failure.
    if (run.status == 0)
        GTEST_SKIP() << "the render finished before the signal came";
    // 128 + 2 = 130. finish gives this for a death by the signal and also for a tool that catches
    // it and exits with 130.
    EXPECT_EQ(run.status, 128 + SIGINT) << run.err;
    EXPECT_EQ(readFile(out), "previous");
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".tessivane-"))
            << "temporary file left: " << entry.path();
}

// Against the fake plug-in (out = in x Gain + Offset, tail 1234), the samples are exact: a
// mono file reaches both inputs, every block arrives in order, and the tail is silence.
TEST_F(ToolTest, RoutesSamplesExactlyThroughAPlugin)
{
    const fs::path in = dir / "in.wav", out = dir / "out.wav";
    Audio input{1, 22050, {}};
    // A ramp from -0.5 to just below 0.5 that repeats every 97 frames: a block that is lost,
    // doubled or out of place shifts the samples, unless its length is a multiple of 97.
    for (int i = 0; i < 3000; ++i) // not a whole number of blocks
        input.samples.push_back(static_cast<float>(i % 97) / 97.0f - 0.5f);
    writeAudio(in, input, SF_FORMAT_WAV | SF_FORMAT_FLOAT);

    const ToolRun run = tool({"--plugin", FAKE_PLUGIN_PATH, "render", in.string(), out.string(),
                          "--set-normalized", "gain=0.5"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Audio output = readAudio(out);
    ASSERT_EQ(output.channels, 2);
    EXPECT_EQ(output.rate, 22050);
    // Checked before the loop, which would otherwise not notice a wrong length.
    ASSERT_EQ(output.frames(), input.frames() + 1234);
    for (std::size_t i = 0; i < output.frames(); ++i) {
        // Halving a float of this size only lowers its exponent, so the result is exact and can be
        // compared without a tolerance.
        const float expected = i < input.frames() ? input.samples[i] * 0.5f : 0.0f;
        ASSERT_EQ(output.at(i, 0), expected) << "frame " << i;
        ASSERT_EQ(output.at(i, 1), expected) << "frame " << i;
    }
}

} // namespace

TEST_F(ToolTest, SnapshotDrawsTheEditorAtTheChosenSettings)
{
#ifndef TESSIVANE_TOOL_PLOT
    GTEST_SKIP() << "the tool is built without Cairo: no pictures";
#endif
    // Width and height from the PNG's header chunk (big-endian, after the signature).
    const auto pngSize = [](const std::string& png) {
        // The casts matter: where char is signed, a byte of 0x80 or more would be extended with
        // ones and spoil the sum. The bytes 00 00 02 79 give 2 x 256 + 121 = 633.
        const auto word = [&](std::size_t at) {
            return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
                   (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
        };
        // A PNG has 8 bytes of signature, 4 of chunk length and 4 of chunk type, so the type is at
        // 12, the width at 16 and the height at 20. Anything else gives 0 x 0, which fails the
        // comparison and reads nothing past the end.
        return png.size() > 24 && png.substr(12, 4) == "IHDR" ? std::make_pair(word(16), word(20)) : std::make_pair(0, 0);
    };
    const fs::path plain = dir / "plain.png", longer = dir / "longer.png", again = dir / "again.png";
    ASSERT_EQ(tool({"snapshot", plain.string()}).status, 0);
    const ToolRun run = tool({"snapshot", longer.string(), "--program", "Cathedral", "--set-normalized", "decay time=0.95"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("633 x 291"), std::string::npos) << run.out;
    // Drawn by a new process after a run with other settings: nothing may carry over from that
    // one.
    ASSERT_EQ(tool({"snapshot", again.string()}).status, 0);
    const std::string first = readFile(plain);
    EXPECT_EQ(pngSize(first), std::make_pair(633, 291));
    // Equality of whole files also demands that nothing that varies between runs, such as a time,
    // is stored in the picture.
    EXPECT_EQ(readFile(again), first) << "the same settings draw the same picture";
    EXPECT_NE(readFile(longer), first) << "other settings, another picture";

    // Errors: one line, a status, no picture.
    const ToolRun noOut = tool({"snapshot"});
    // A missing OUT is a wrong command line, status 2. A folder in its place, or a plug-in without
    // an editor, shows only when the tool tries to use it: status 1.
    EXPECT_EQ(noOut.status, 2);
    EXPECT_EQ(countLines(noOut.err), 1u) << noOut.err;
    const ToolRun folder = tool({"snapshot", dir.string()});
    EXPECT_EQ(folder.status, 1);
    EXPECT_NE(folder.err.find("folder"), std::string::npos) << folder.err;
    const fs::path none = dir / "none.png";
    const ToolRun noEditor = tool({"--plugin", FAKE_PLUGIN_PATH, "snapshot", none.string()});
    EXPECT_EQ(noEditor.status, 1);
    EXPECT_NE(noEditor.err.find("no editor"), std::string::npos) << noEditor.err;
    EXPECT_FALSE(fs::exists(none));
}
