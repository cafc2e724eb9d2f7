// What each command may do to the files around it: a table of command lines against the files
// they may touch. Every refused run leaves the folder exactly as it was.
#include "tests/tools/ToolFixture.h"

#include <map>
#include <set>

using namespace tooltest;

namespace {

// Every entry of a folder: a file's bytes, or where a link points.
std::map<std::string, std::string> folderState(const fs::path& dir)
{
    std::map<std::string, std::string> state;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name == ".stdout" || name == ".stderr")
            continue;
        state[name] = entry.is_symlink() ? "-> " + fs::read_symlink(entry.path()).string() : readFile(entry.path());
    }
    return state;
}

class ToolFiles : public ToolTest {
protected:
    // The folder as each case finds it.
    void SetUpFresh()
    {
        for (const auto& entry : fs::directory_iterator(dir))
            fs::remove_all(entry.path());
        writeAudio(dir / "in.wav", testTone(1, 22050, 0.1), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        writeAudio(dir / "keep.wav", testTone(2, 22050, 0.1), SF_FORMAT_WAV | SF_FORMAT_FLOAT);
        std::ofstream(dir / "out.wav") << "an earlier render";
        std::ofstream(dir / "plot.png") << "an earlier picture";
        fs::create_symlink("in.wav", dir / "link.wav");
        fs::create_symlink("missing.wav", dir / "dangling.wav");
        fs::create_hard_link(dir / "in.wav", dir / "hard.wav");
        // A plug-in of the folder's own, so that an output can name the loaded module.
        fs::copy_file(FAKE_PLUGIN_PATH, dir / "plugin.so");
    }
};

TEST_F(ToolFiles, EachCommandTouchesOnlyWhatItMay)
{
    struct Case {
        std::vector<std::string> args; // "@" stands for the test's folder
        int status;
        std::set<std::string> touched; // entries that may change or appear; every other stays
        std::string message;           // a part of stderr
    };
    const std::vector<std::string> fake = {"--plugin", "@/plugin.so"};
    const Case cases[] = {
        // An existing OUT: refused without --force, replaced with it.
        {{"render", "@/in.wav", "@/out.wav"}, 3, {}, "@/out.wav exists; give --force to replace it"},
        {{"render", "@/in.wav", "@/out.wav", "--force"}, 0, {"out.wav"}, ""},
        {{"render", "@/in.wav", "@/new.wav"}, 0, {"new.wav"}, ""},
        {{"render", "@/in.wav", "@/dangling.wav"}, 3, {}, "exists"},
        // OUT is IN, however it is spelt: refused, --force or not.
        {{"render", "@/in.wav", "@/in.wav", "--force"}, 3, {}, "is the same file as the input"},
        {{"render", "@/in.wav", "@/./in.wav", "--force"}, 3, {}, "is the same file as the input"},
        {{"render", "@/in.wav", "@/link.wav", "--force"}, 3, {}, "is the same file as the input"},
        {{"render", "@/in.wav", "@/hard.wav", "--force"}, 3, {}, "is the same file as the input"},
        {{"render", "@/link.wav", "@/in.wav", "--force"}, 3, {}, "is the same file as the input"},
        // ... or the plug-in that the tool loads.
        {{"render", "@/in.wav", "@/plugin.so", "--format", "wav", "--force"}, 3, {}, "same file as the plug-in"},
        // One path that names an existing file: OUT forgotten, said so.
        {{"render", "@/keep.wav"}, 3, {}, "name an output too: tessivane render @/keep.wav OUT.wav"},
        {{"render", "@/keep.wav", "--force"}, 0, {"keep.wav"}, ""},
        // Every output is checked before any is written.
        {{"impulse", "@/new.wav", "--png", "@/plot.png"}, 3, {}, "@/plot.png exists"},
        {{"impulse", "@/out.wav", "--png", "@/new.png"}, 3, {}, "@/out.wav exists"},
        {{"impulse", "@/new.wav", "--json-file", "@/out.wav"}, 3, {}, "@/out.wav exists"},
        {{"impulse", "@/new.wav", "--png", "@/new.png", "--json-file", "@/new.json"}, 0,
         {"new.wav", "new.png", "new.json"}, ""},
        {{"render", "@/in.wav", "@/new.wav", "--json-file", "@/in.wav", "--force"}, 3, {}, "same file as the input"},
        // A picture never lands on an audio file's name, nor on an existing picture unasked.
        {{"snapshot", "@/keep.wav"}, 2, {}, "must end in .png"},
        {{"snapshot", "@/keep.wav", "--force"}, 2, {}, "must end in .png"},
        {{"snapshot", "@/plot.png"}, 3, {}, "@/plot.png exists"},
        {{"snapshot", "@/plot.png", "--force"}, 0, {"plot.png"}, ""},
        {{"analyze", "@/in.wav", "--png", "@/keep.wav", "--force"}, 2, {}, "must end in .png"},
        {{"analyze", "@/in.wav", "--png", "@/plot.png"}, 3, {}, "@/plot.png exists"},
        {{"analyze", "@/in.wav", "--json-file", "@/link.wav", "--force"}, 3, {}, "same file as the input"},
    };
    const std::string d = dir.string();
    const auto expand = [&](std::string text) {
        for (std::size_t at; (at = text.find('@')) != std::string::npos;)
            text.replace(at, 1, d);
        return text;
    };
    for (const Case& c : cases) {
        std::vector<std::string> args;
        const bool snapshot = c.args[0] == "snapshot"; // the fake plug-in has no editor
        if (!snapshot)
            for (const std::string& arg : fake)
                args.push_back(expand(arg));
        for (const std::string& arg : c.args)
            args.push_back(expand(arg));
        std::string line;
        for (const std::string& arg : args)
            line += arg + " ";
        SCOPED_TRACE(line);

        SetUpFresh();
        const auto before = folderState(dir);
        const ToolRun run = tool(args);
        EXPECT_EQ(run.status, c.status) << run.err;
        if (!c.message.empty()) {
            EXPECT_NE(run.err.find(expand(c.message)), std::string::npos) << run.err;
        }
        const auto after = folderState(dir);
        std::set<std::string> names;
        for (const auto& [name, content] : before)
            names.insert(name);
        for (const auto& [name, content] : after)
            names.insert(name);
        for (const std::string& name : names) {
            if (c.touched.count(name))
                continue;
            EXPECT_TRUE(before.count(name) && after.count(name) && before.at(name) == after.at(name))
                << name << (before.count(name) ? (after.count(name) ? " changed" : " went") : " appeared");
        }
        for (const std::string& name : c.touched)
            EXPECT_TRUE(after.count(name) && (!before.count(name) || before.at(name) != after.at(name)))
                << name << " was to be written";
    }
}

} // namespace
