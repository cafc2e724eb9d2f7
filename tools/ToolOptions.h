#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tessivane {

// The command line of one tessivane command: the options every command shares and the
// positional arguments, in order. Options may stand before or after the positionals.
class ToolOptions {
public:
    // The options a command accepts, besides --plugin and --help.
    struct Accepts {
        bool program = false;
        bool set = false;
        bool format = false;
        bool rate = false;
        bool quiet = false;
        bool png = false;
        bool json = false;     // --json and --json-file
        bool force = false;
        bool gain = false;
    };

    // One --set (a value in the parameter's units) or --set-normalized (0..1), in the order
    // of the command line.
    struct Setting {
        std::string text; // NAME=VALUE
        bool normalized = false;
    };

    // Throws ToolError (usage status) for an unknown option or a missing option value.
    static ToolOptions parse(const std::vector<std::string>& args, Accepts accepts);

    std::string pluginPath;                   // --plugin PATH, empty: the default location
    std::optional<std::string> program;       // --program N|NAME
    std::vector<Setting> settings;            // --set and --set-normalized NAME=VALUE, in order
    std::optional<std::string> format;        // --format TYPE[:SUBTYPE]
    std::optional<std::string> rate;          // --rate HZ
    std::optional<std::string> png;           // --png PLOT.png
    std::optional<std::string> gain;          // --gain DB
    std::optional<std::string> jsonFile;      // --json-file PATH (implies json)
    bool quiet = false;                       // --quiet: no progress bar
    bool json = false;                        // --json: results as JSON
    bool force = false;                       // --force: outputs may replace existing files
    bool help = false;                        // -h, --help
    std::vector<std::string> positionals;
};

// The plug-in the tool loads: `explicitPath` when given, else tessivane.so in ../vst beside the
// executable (the build tree), else in the install folder (../lib/vst under the prefix by
// default), else in ~/.vst.
std::string resolvePluginPath(const std::string& explicitPath);

} // namespace tessivane
