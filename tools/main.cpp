// tessivane: our own small VST 2 host for the Tessivane plug-in, on the command line.
#include "tools/Commands.h"
#include "tools/OutputFile.h"
#include "tools/ToolError.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <unistd.h>
#include <vector>

using namespace tessivane;

namespace {

const char* const generalUsage =
    "usage: tessivane [--plugin PATH] COMMAND [ARGS]\n"
    "Loads the Tessivane VST 2 plug-in as a host does and:\n"
    "  info                      prints what a host sees: names, parameters, programs\n"
    "  render [IN] OUT           puts an audio file (or a built-in test signal) through the reverb\n"
    "  impulse OUT [--png PLOT]  writes the impulse response, and a plot of it\n"
    "  analyze [IN] [--json]     measures a response: decay per octave band, onset, IACC...\n"
    "  snapshot OUT.png          draws the plug-in's editor into a PNG\n"
    "  help [COMMAND]            this text, or a command's options\n"
    "The plug-in is ../vst/tessivane.so beside this program (or ../lib/vst/ when installed);\n"
    "--plugin PATH loads another. `tessivane COMMAND --help` lists a command's options.\n"
    "No command replaces an existing file unless --force is given, and none ever replaces a\n"
    "file it reads. Exit status: 0 done (also when a render clipped: a warning says so),\n"
    "1 failed, 2 wrong command line, 3 refused to replace a file.\n";

// One row of the command table. run gets the words of the command line without the command's own
// name, and its return value becomes the exit status of the program.
struct Command {
    const char* name;
    int (*run)(const std::vector<std::string>&);
    const char* usage;
};

// The snapshot row exists only in builds that define TESSIVANE_TOOL_PLOT; elsewhere the word falls
// through to the unknown-command error.
const Command commands[] = {
    {"info", runInfo, infoUsage},
    {"render", runRender, renderUsage},
    {"impulse", runImpulse, impulseUsage},
    {"analyze", runAnalyze, analyzeUsage},
#ifdef TESSIVANE_TOOL_PLOT
    {"snapshot", runSnapshot, snapshotUsage},
#endif
};

// Exact, case-sensitive match. The result points into the static table, so it stays valid and is
// never freed; nullptr means there is no such command.
const Command* findCommand(const std::string& name)
{
    for (const Command& command : commands)
        if (name == command.name)
            return &command;
    return nullptr;
}

// Ctrl-C during a render: remove the temporary outputs, then die of the signal as usual.
extern "C" void onInterrupt(int signal)
{
    // The removal comes first because the default action restored below ends the process. Raising
    // the signal again, instead of exiting, lets the parent see a death by signal.
    OutputFile::removeTemporariesOnSignal();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

int run(std::vector<std::string> args)
{
    // The command is the first word that is neither an option nor the value of --plugin.
    std::size_t at = 0;
    // For `--plugin a.so render x.wav` the index goes from 0 to 2 and stops at "render". A
    // --plugin that is the last word pushes it past the end, which the >= test below catches.
    while (at < args.size()) {
        if (args[at] == "--plugin")
            at += 2;
        else if (args[at].starts_with("-"))
            ++at;
        else
            break;
    }
    if (at >= args.size()) {
        // Without a command, a request for help is a success on stdout; anything else, an empty
        // command line included, is a usage error on stderr.
        for (const std::string& arg : args)
            if (arg == "-h" || arg == "--help") {
                std::fputs(generalUsage, stdout);
                return 0;
            }
        std::fputs(generalUsage, stderr);
        return ToolError::usageStatus;
    }
    // Copied before the erase, which shifts the later words down. Options that stood before the
    // command stay in args for the command to read.
    const std::string name = args[at];
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(at));
    if (name == "help") {
        // The command asked about is the next word that is no option (--plugin may stand first).
        std::size_t topic = 0;
        while (topic < args.size() && args[topic].starts_with("-"))
            topic += args[topic] == "--plugin" ? 2 : 1;
        const bool asked = topic < args.size();
        // Three cases: no topic prints the general text, a known topic its own options, an unknown
        // one throws.
        const Command* command = asked ? findCommand(args[topic]) : nullptr;
        if (asked && !command)
            throw ToolError("unknown command \"" + args[topic] + "\" (see tessivane --help)",
                            ToolError::usageStatus);
        std::fputs(command ? command->usage : generalUsage, stdout);
        return 0;
    }
    const Command* command = findCommand(name);
    if (!command)
        throw ToolError("unknown command \"" + name + "\" (see tessivane --help)",
                        ToolError::usageStatus);
    return command->run(args);
}

} // namespace

int main(int argc, char** argv)
{
    // Installed before any command runs, so that an interrupt finds the handler from the first
    // output on.
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    try {
        // argv[0] is left out, so args starts at the first word the user typed.
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const ToolError& error) {
        // A ToolError brings its own exit status; the other standard exceptions end as
        // failureStatus.
        std::fprintf(stderr, "tessivane: %s\n", error.what());
        return error.status();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tessivane: %s\n", error.what());
        return ToolError::failureStatus;
    }
}
