// Output formats: every one the libsndfile here writes, by extension and by --format, read
// back; unknown extensions refused; clipping counted and reported; --gain.
#include "tests/tools/ToolFixture.h"

#include <regex>

using namespace tooltest;

namespace {

// The formats a user may name by extension, kept apart from the tool's own table.
struct Expected {
    const char* extension;
    int format; // what the file must hold
    bool lossy;
};
// The order of the rows matters: the first test joins the extensions it could try into one list
// and looks for that text, word for word, in the tool's error message.
constexpr Expected kByExtension[] = {
    {".wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, false},
    {".flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, false},
    {".aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, false},
    {".aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, false},
    {".caf", SF_FORMAT_CAF | SF_FORMAT_FLOAT, false},
    {".w64", SF_FORMAT_W64 | SF_FORMAT_FLOAT, false},
    {".rf64", SF_FORMAT_RF64 | SF_FORMAT_FLOAT, false},
    {".au", SF_FORMAT_AU | SF_FORMAT_FLOAT, false},
    {".snd", SF_FORMAT_AU | SF_FORMAT_FLOAT, false},
    {".ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, true},
    {".oga", SF_FORMAT_OGG | SF_FORMAT_VORBIS, true},
    {".opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, true},
    {".mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, true},
};

// sf_format_check judges the whole description, so channels and rate must be set too; 2 channels
// at 48000 Hz is what the renders of the fixture's input give.
bool libsndfileWrites(int format)
{
    SF_INFO info{};
    info.format = format;
    info.channels = 2;
    info.samplerate = 48000;
    return sf_format_check(&info) == SF_TRUE;
}

// Returns 0 for a file that cannot be opened, which equals no expected format, so a missing or
// broken output fails the comparison.
int formatOf(const fs::path& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return 0;
    sf_close(file);
    return info.format;
}

// Divides by the length asked for, even when the audio ends sooner: missing frames count as
// silence and lower the result. `to` must be greater than `from`.
double rms(const Audio& audio, int channel, std::size_t from, std::size_t to)
{
    double sum = 0.0;
    for (std::size_t i = from; i < to && i < audio.frames(); ++i)
        sum += static_cast<double>(audio.at(i, channel)) * audio.at(i, channel);
    return std::sqrt(sum / static_cast<double>(to - from));
}

// The number after `key` in a JSON text.
double jsonValue(const std::string& json, const std::string& key)
{
    // The key goes into the pattern unescaped, so it must hold no regex characters. The first
    // match in the text wins, and exactly one space must follow the colon.
    const std::regex pattern("\"" + key + "\": (-?[0-9.e+-]+)");
    std::smatch match;
    // NaN for a missing key fails every comparison made with it here, so an absent field cannot
    // pass for a zero.
    return std::regex_search(json, match, pattern) ? std::stod(match[1]) : std::nan("");
}

// Adds a known mono signal of 9600 frames (0.2 s at 48000 Hz), in memory and as in.wav, for
// comparing a render sample by sample. A test may write another in.wav before it renders; `input`
// then no longer describes that file.
class ToolFormats : public ToolTest {
protected:
    void SetUp() override
    {
        // Goes first: it makes the folder that in.wav is written into.
        ToolTest::SetUp();
        input = testTone(1, 48000, 0.2);
        writeAudio(dir / "in.wav", input, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    }

    // The fake plug-in passes the input through (gain 1), with 1234 frames of silent tail.
    ToolRun renderThrough(const std::vector<std::string>& extra)
    {
        // `extra` starts with the output path, as it follows the input directly; options come
        // after it.
        std::vector<std::string> args = {"--plugin", FAKE_PLUGIN_PATH, "render", (dir / "in.wav").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return tool(args);
    }

    Audio input;
};

// Renders the same input once per format and collects the extensions it tried; the second half
// then holds the tool's refusal message against that list.
TEST_F(ToolFormats, EveryFormatTheLibraryWritesIsRenderedAndReadBack)
{
    std::string extensions;
    for (const Expected& expected : kByExtension) {
        // What a libsndfile can write depends on how it was built, so a format it lacks is passed
        // over and must be missing from the tool's list as well.
        if (!libsndfileWrites(expected.format))
            continue;
        extensions += (extensions.empty() ? "" : ", ") + std::string(expected.extension);
        SCOPED_TRACE(expected.extension);
        const fs::path out = dir / (std::string("out") + expected.extension);
        const ToolRun run = renderThrough({out.string()});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(formatOf(out), expected.format);
        const Audio back = readAudio(out);
        EXPECT_EQ(back.channels, 2);
        EXPECT_EQ(back.rate, 48000);
        // 9600 input frames and 1234 of tail: 10834.
        const std::size_t frames = input.frames() + 1234;
        if (!expected.lossy) {
            // Stops the test on a wrong length, as the loop below reads by index without a range
            // check.
            ASSERT_EQ(back.frames(), frames);
            // Float files must match exactly. A 24-bit step is 1 / 8388608, about 1.2e-7, so 2e-7
            // leaves room for the rounding of one conversion. Both outputs are held against the
            // one mono input, and against silence past its end.
            const bool floating = (expected.format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT;
            for (std::size_t i = 0; i < frames; ++i)
                for (int c = 0; c < 2; ++c)
                    ASSERT_NEAR(back.at(i, c), i < input.frames() ? input.samples[i] : 0.0f, floating ? 0.0 : 2e-7)
                        << "frame " << i;
        } else {
            // A codec keeps the length to within a frame of its own and the level to within 1 dB.
            EXPECT_NEAR(static_cast<double>(back.frames()), static_cast<double>(frames), 2304.0);
            // Measured over the input's length only; the silent tail would lower both levels and
            // hide a difference.
            const double want = rms(input, 0, 0, input.frames());
            for (int c = 0; c < 2; ++c)
                EXPECT_NEAR(20.0 * std::log10(rms(back, c, 0, input.frames()) / want), 0.0, 1.0) << "channel " << c;
        }
    }
    // Without this, a library that wrote none of the formats would skip every row and the loop
    // would pass with nothing tested.
    EXPECT_NE(extensions.find(".flac"), std::string::npos);

    // Unknown names are refused with that same list, and nothing is written.
    for (const char* name : {"out.xyz", "out", "out.mp4", "out.wav.part"}) {
        SCOPED_TRACE(name);
        const ToolRun run = renderThrough({(dir / name).string()});
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("(what the libsndfile here writes)"), std::string::npos) << run.err;
        // The blank after the list matters: if the tool named a further extension behind the last
        // one tried, a comma would stand there and the search would fail.
        EXPECT_NE(run.err.find(" " + extensions + " "), std::string::npos) << "expected the list " << extensions
                                                                          << "\n" << run.err;
        EXPECT_FALSE(fs::exists(dir / name));
    }
}

TEST_F(ToolFormats, FormatOptionNamesTypeAndEncoding)
{
    struct Case {
        const char* option;
        int format;
    };
    // Covers a type alone, which takes its default encoding (flac gives 24-bit), a short form of
    // the encoding, and capitals.
    const Case cases[] = {
        {"wav:pcm16", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        {"WAV:24", SF_FORMAT_WAV | SF_FORMAT_PCM_24},
        {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
        {"flac:pcm16", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {"aiff:float", SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
        {"caf:double", SF_FORMAT_CAF | SF_FORMAT_DOUBLE},
        {"ogg:vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        const fs::path out = dir / "any.name"; // the option wins over the name
        // All cases write to one path; without this a file left by the case before could answer
        // for the current one.
        fs::remove(out);
        const ToolRun run = renderThrough({out.string(), "--format", c.option, "--json"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(formatOf(out), c.format);
    }
    // An encoding that the container cannot hold is refused with the list of those it can, and
    // before any file is made.
    const ToolRun refused = renderThrough({(dir / "x.flac").string(), "--format", "flac:vorbis"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("flac takes s8, pcm16, pcm24"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(dir / "x.flac"));
}

// Integer and lossy files clip beyond full scale: counted exactly, on stderr and in JSON, and
// the run still succeeds. Float files keep the samples as they are.
TEST_F(ToolFormats, ClippingIsCountedAndReported)
{
    Audio loud{1, 48000, std::vector<float>(4800, 0.25f)};
    for (std::size_t i = 1000; i < 1010; ++i)
        loud.samples[i] = 1.5f; // 10 frames over, on both outputs
    // A negative peak counts too: 10 + 1 = 11 frames over, on two outputs, makes 22 samples.
    loud.samples[2000] = -1.25f;
    // Replaces the file that SetUp wrote; the comparisons below use `loud`, not `input`.
    writeAudio(dir / "in.wav", loud, SF_FORMAT_WAV | SF_FORMAT_FLOAT);

    for (const char* name : {"clipped.flac", "clipped.aiff", "clipped.ogg"}) {
        SCOPED_TRACE(name);
        const ToolRun run = renderThrough({(dir / name).string(), "--json"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(jsonValue(run.out, "clippedSamples"), 22.0) << run.out;
        // The peak is the level before clipping; the file itself cannot hold 1.5.
        EXPECT_NEAR(jsonValue(run.out, "peak"), 1.5, 1e-6) << run.out;
        EXPECT_EQ(countLines(run.err), 1u) << run.err;
        // 20 x log10(1.5) is 3.52 dB. The advice is rounded away from zero to a tenth: -3.6 dB
        // brings 1.5 to about 0.991, while -3.5 dB would leave about 1.003, still over.
        EXPECT_NE(run.err.find("clipped: 22 samples beyond full scale (peak 1.500, +3.52 dBFS); --gain -3.6 keeps it"),
                  std::string::npos)
            << run.err;
    }
    const fs::path flac = dir / "clipped.flac";
    const Audio clipped = readAudio(flac);
    // Frame 1005 lies inside the loud stretch, 1000 to 1009. An integer that wrapped would come
    // back with the wrong sign: 1.5 would read as -0.5.
    EXPECT_LE(clipped.at(1005, 0), 1.0f);
    EXPECT_GT(clipped.at(1005, 0), 0.999f) << "clipped, not wrapped around";

    // The advice holds: that gain gives a file without clipping.
    const ToolRun quieter = renderThrough({(dir / "quieter.flac").string(), "--gain", "-3.6", "--json"});
    ASSERT_EQ(quieter.status, 0) << quieter.err;
    EXPECT_EQ(jsonValue(quieter.out, "clippedSamples"), 0.0);
    EXPECT_EQ(quieter.err, "");

    const ToolRun floating = renderThrough({(dir / "kept.wav").string(), "--json"});
    ASSERT_EQ(floating.status, 0) << floating.err;
    EXPECT_EQ(floating.err, "");
    EXPECT_EQ(jsonValue(floating.out, "clippedSamples"), 0.0);
    // Read from the second channel, so this also shows that the mono input reached both outputs
    // unchanged.
    EXPECT_EQ(readAudio(dir / "kept.wav").at(1005, 1), 1.5f);

    // The text form says the same on stderr, and stdout still names the file; --json-file
    // holds what --json prints.
    const ToolRun text = renderThrough({(dir / "text.flac").string(), "--json-file", (dir / "text.json").string()});
    ASSERT_EQ(text.status, 0);
    EXPECT_NE(text.err.find("22 samples"), std::string::npos) << text.err;
    EXPECT_NE(text.out.find("wrote " + (dir / "text.flac").string()), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("wrote " + (dir / "text.json").string()), std::string::npos) << text.out;
    const ToolRun json = renderThrough({(dir / "json.flac").string(), "--json"});
    std::string expected = json.out;
    // The JSON names its output file, and the two runs wrote different ones. Both names have 9
    // characters; after the swap the texts must be equal byte for byte. Should the name be
    // missing, replace throws and the test fails.
    expected.replace(expected.find("json.flac"), 9, "text.flac");
    EXPECT_EQ(readFile(dir / "text.json"), expected);
}

TEST_F(ToolFormats, GainScalesEveryFormat)
{
    // -6.0206 dB is a factor of 10^(-0.30103), which is 0.5. The tolerance of 2e-6 covers both the
    // rounded dB figure and the 24-bit step of the FLAC file.
    for (const char* name : {"half.wav", "half.flac"}) {
        SCOPED_TRACE(name);
        const ToolRun run = renderThrough({(dir / name).string(), "--gain", "-6.0206 dB"});
        ASSERT_EQ(run.status, 0) << run.err;
        const Audio back = readAudio(dir / name);
        for (std::size_t i = 0; i < input.frames(); ++i)
            ASSERT_NEAR(back.at(i, 0), 0.5f * input.samples[i], 2e-6) << "frame " << i;
    }
    const ToolRun louder = renderThrough({(dir / "double.flac").string(), "--gain", "+12", "--json"});
    ASSERT_EQ(louder.status, 0);
    // Only "more than none" is asked, since +12 dB is a factor of about 3.98 and the exact count
    // depends on the tone's shape.
    EXPECT_GT(jsonValue(louder.out, "clippedSamples"), 0.0) << "0.5 x 4 clips";
    EXPECT_NEAR(jsonValue(louder.out, "gainDb"), 12.0, 1e-9);
}

// The plug-in itself goes over full scale at full wet: a 24-bit render reports exactly the
// samples that the float render holds beyond 1.
TEST_F(ToolFormats, ALoudProgramReportsItsClippedSamples)
{
    // Shared by all the renders below, so that they differ in the output file alone. No input file
    // is given: the tool renders its built-in signal.
    const std::vector<std::string> loudest = {"--program", "Dark Chamber", "--set", "mix=100%",
                                              "--set", "output=0 dB", "--json"};
    std::vector<std::string> floatArgs = {"render", (dir / "loud.wav").string()};
    floatArgs.insert(floatArgs.end(), loudest.begin(), loudest.end());
    const ToolRun floatRun = tool(floatArgs);
    ASSERT_EQ(floatRun.status, 0) << floatRun.err;
    const Audio reference = readAudio(dir / "loud.wav");
    // Counts samples over both channels, not frames, as clippedSamples does. Exactly 1.0 is not
    // counted.
    const auto over = std::count_if(reference.samples.begin(), reference.samples.end(),
                                    [](float x) { return std::abs(x) > 1.0f; });
    // With nothing over full scale the comparisons below would only match 0 with 0.
    ASSERT_GT(over, 0) << "this program no longer goes over full scale; pick another";

    for (const char* name : {"loud.flac", "loud.aiff"}) {
        SCOPED_TRACE(name);
        std::vector<std::string> args = {"render", (dir / name).string()};
        args.insert(args.end(), loudest.begin(), loudest.end());
        const ToolRun run = tool(args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(jsonValue(run.out, "clippedSamples"), static_cast<double>(over)) << run.out;
        // The peak does not depend on the file type, as it is taken before the samples are
        // clipped.
        EXPECT_NEAR(jsonValue(run.out, "peak"), jsonValue(floatRun.out, "peak"), 1e-6);
        EXPECT_NE(run.err.find(std::to_string(over) + " samples beyond full scale"), std::string::npos) << run.err;
    }
}

} // namespace
