#pragma once

#include "host/HostedEffect.h"
#include "host/PluginLibrary.h"
#include "tools/ToolOptions.h"

#include <memory>
#include <string>

namespace tessivane {

// The plug-in as the tool drives it: the loaded library, one effect instance, and the program
// and parameter choices of the command line resolved against what the effect reports.
// Throws ToolError for anything the user must fix.
class EffectSession {
public:
    explicit EffectSession(const std::string& pluginPath);
    ~EffectSession();

    HostedEffect& effect() { return *effect_; }
    const std::string& pluginPath() const { return library_->path(); }

    // The number of the program `choice` names: a number in range, or a program name (exact,
    // else ignoring case).
    int findProgram(const std::string& choice);
    // Whether the loaded plug-in is Tessivane (its ID and parameter count), whose values the
    // tool knows in units.
    bool isTessivane();
    // A --set or --set-normalized choice resolved to a parameter and its normalised value: the
    // parameter by its index, its name (blanks around it and case do not matter) or, for
    // Tessivane, its LV2 symbol; the value in the parameter's units (--set, Tessivane only) or
    // normalised in 0..1 (--set-normalized).
    struct Setting {
        int index;
        float value;
    };
    Setting parseSetting(const ToolOptions::Setting& choice);

    // A host's start: effOpen, the rate and block size.
    void start(float sampleRate, int blockSize);
    // Program first, then the settings in order, as a host restores them.
    void apply(const std::string* programSpec, const std::vector<ToolOptions::Setting>& settings);

private:
    int findParameter(const std::string& name);

    std::unique_ptr<PluginLibrary> library_;
    std::unique_ptr<HostedEffect> effect_;
};

} // namespace tessivane
