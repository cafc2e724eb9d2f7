/*
 * Turns a command's arguments into typed fields and finds the plug-in file to load. The parser
 * goes through the arguments once, from left to right, and checks each option against what the
 * calling command accepts. Values are stored as text, unconverted, for later code to interpret.
 * The path lookup takes the parsed plug-in path, and searches the disk only when it is empty.
 */
#include "tools/ToolOptions.h"

#include "tools/ToolError.h"

#include <array>
#include <cstdlib>
#include <vector>
#include <climits>
#include <filesystem>
#include <unistd.h>

namespace tessivane {

ToolOptions ToolOptions::parse(const std::vector<std::string>& args, Accepts accepts)
{
    ToolOptions options;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" and an empty argument count as positionals, as does everything after "--".
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            options.positionals.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            options.help = true;
            continue;
        }
        // A flag the command does not accept falls through to the table of valued options, matches
        // nothing there and is reported as unknown.
        if (arg == "--quiet" && accepts.quiet) {
            options.quiet = true;
            continue;
        }
        if (arg == "--json" && accepts.json) {
            options.json = true;
            continue;
        }
        if (arg == "--force" && accepts.force) {
            options.force = true;
            continue;
        }
        // Options with a value, as "--name VALUE" or "--name=VALUE".
        std::string name = arg;
        std::optional<std::string> value;
        // The split is at the first equals sign, so "--set=NAME=5" gives the option "--set" and
        // the value "NAME=5".
        if (auto equals = arg.find('='); equals != std::string::npos && arg.starts_with("--")) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
        }
        const std::array<std::pair<const char*, bool>, 9> valued = {{
            {"--plugin", true},
            {"--program", accepts.program},
            {"--set", accepts.set},
            {"--set-normalized", accepts.set},
            {"--format", accepts.format},
            {"--rate", accepts.rate},
            {"--png", accepts.png},
            {"--gain", accepts.gain},
            {"--json-file", accepts.json},
        }};
        bool known = false;
        for (const auto& [option, accepted] : valued)
            known = known || (name == option && accepted);
        if (!known)
            throw ToolError("unknown option " + name + " (see --help)", ToolError::usageStatus);
        // The test is for a missing value, not an empty one: "--png=" stores an empty string and
        // leaves the next argument alone. A separate value is taken even if it starts with a dash,
        // so "--gain -6" works.
        if (!value) {
            if (i + 1 >= args.size())
                throw ToolError(name + " needs a value (see --help)", ToolError::usageStatus);
            value = args[++i];
        }
        // When an option is repeated the last value wins, except for the two --set forms, which
        // share one list and keep their relative order.
        if (name == "--plugin")
            options.pluginPath = *value;
        else if (name == "--program")
            options.program = *value;
        else if (name == "--set" || name == "--set-normalized")
            options.settings.push_back({*value, name == "--set-normalized"});
        else if (name == "--format")
            options.format = *value;
        else if (name == "--rate")
            options.rate = *value;
        else if (name == "--png")
            options.png = *value;
        else if (name == "--gain")
            options.gain = *value;
        else if (name == "--json-file") {
            options.jsonFile = *value;
            options.json = true;
        }
    }
    return options;
}

std::string resolvePluginPath(const std::string& explicitPath)
{
    // A given path is returned unchanged, without checking that it exists.
    if (!explicitPath.empty())
        return explicitPath;
    namespace fs = std::filesystem;
    // The error_code overloads keep filesystem failures from throwing their own exception type, so
    // callers see a ToolError.
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (error)
        throw ToolError("cannot find the plug-in: the tool's own path is unknown; use --plugin PATH");
    const fs::path dir = exe.parent_path();
    // The build tree keeps the plug-in in ../vst; an installed tool finds it where
    // `cmake --install` put it (a relative folder lies under the prefix, beside bin/).
    const fs::path buildTree = dir / ".." / "vst" / "tessivane.so";
    // For a relative folder "lib/vst" and an executable in /opt/x/bin, the candidate becomes
    // /opt/x/lib/vst/tessivane.so.
    const fs::path installDir = TESSIVANE_VST_INSTALL_DIR;
    const fs::path installed =
        (installDir.is_absolute() ? installDir : dir / ".." / installDir) / "tessivane.so";
    // The order is the priority: the first candidate that exists is returned.
    std::vector<fs::path> candidates{buildTree, installed};
    if (const char* home = std::getenv("HOME"); home && *home)
        candidates.push_back(fs::path(home) / ".vst" / "tessivane.so");
    // A candidate that cannot be examined counts as absent and the search goes on. Normalising
    // works on the text alone, turning bin/../vst into vst.
    for (const fs::path& candidate : candidates)
        if (fs::exists(candidate, error))
            return candidate.lexically_normal().string();
    throw ToolError("cannot find the plug-in at " + buildTree.lexically_normal().string() +
                    " or " + installed.lexically_normal().string() + "; use --plugin PATH");
}

} // namespace tessivane
