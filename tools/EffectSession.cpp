/*
 * Loads a plug-in library, keeps one effect instance of it, and turns command-line choices into
 * program numbers and parameter values. The constructor either yields a loaded effect or throws,
 * so the other methods use effect_ without checking it. apply() resolves its choices through
 * findProgram() and parseSetting() before it touches the effect, and parseSetting() relies on
 * findParameter() for the index. Names are compared with what the effect reports, after removing
 * the blanks around them.
 */
#include "tools/EffectSession.h"

#include "core/ParameterModel.h"
#include "tools/ToolError.h"
#include "tools/ValueInUnits.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace tessivane {

namespace {

// Hosts show names padded with blanks; a user types the word.
std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool equalIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// A whole decimal integer, nothing before or after it.
std::optional<long> parseInteger(const std::string& text)
{
    long number = 0;
    const char* end = text.data() + text.size();
    auto [at, error] = std::from_chars(text.data(), end, number);
    // from_chars takes a minus sign but no plus sign or leading blank. -1 is therefore a number
    // and fails the callers' range check, while +1 is looked up as a name, as is a number too
    // large for long.
    if (text.empty() || error != std::errc() || at != end)
        return std::nullopt;
    return number;
}

} // namespace

EffectSession::EffectSession(const std::string& pluginPath)
{
    std::string error;
    library_ = PluginLibrary::open(pluginPath, error);
    if (!library_)
        throw ToolError(error);
    // The destructor does not run when the throw below leaves the constructor; the member order in
    // the class, library_ first, then still releases the effect before its library.
    effect_ = std::make_unique<HostedEffect>(*library_);
    if (!effect_->loaded())
        throw ToolError("the plug-in " + pluginPath + " refused to start (its entry gave no effect)");
}

EffectSession::~EffectSession()
{
    effect_.reset(); // closes the effect before its library goes
}

// Digits mean a position, so a program named 7 is not looked up by that name.
int EffectSession::findProgram(const std::string& choice)
{
    const int count = effect_->numPrograms();
    if (auto number = parseInteger(choice)) {
        if (*number < 0 || *number >= count)
            throw ToolError("unknown program " + choice + ": the plug-in has programs 0 to " +
                                std::to_string(count - 1),
                            ToolError::usageStatus);
        return static_cast<int>(*number);
    }
    // Remembers the first match that differs in case but keeps looking, because an exact match
    // further on must win: with Hall at 2 and hall at 5, the choice hall picks 5.
    int caseless = -1;
    const std::string wanted = trimmed(choice);
    for (int i = 0; i < count; ++i) {
        const std::string name = trimmed(effect_->programNameIndexed(i).value_or(""));
        if (name == wanted)
            return i;
        if (caseless < 0 && equalIgnoringCase(name, wanted))
            caseless = i;
    }
    if (caseless >= 0)
        return caseless;
    throw ToolError("unknown program \"" + choice + "\" (tessivane info lists the programs)",
                    ToolError::usageStatus);
}

int EffectSession::findParameter(const std::string& name)
{
    const int count = effect_->numParams();
    if (auto number = parseInteger(name)) {
        if (*number < 0 || *number >= count)
            throw ToolError("unknown parameter " + name + ": the plug-in has parameters 0 to " +
                                std::to_string(count - 1),
                            ToolError::usageStatus);
        return static_cast<int>(*number);
    }
    // Exact names get a pass of their own, so that a name differing only in case at a lower index
    // cannot shadow one. The name itself arrives trimmed from parseSetting().
    for (int i = 0; i < count; ++i)
        if (trimmed(effect_->parameterName(i)) == name)
            return i;
    for (int i = 0; i < count; ++i)
        if (equalIgnoringCase(trimmed(effect_->parameterName(i)), name))
            return i;
    // Tessivane's parameters also go by the core's names and their LV2 symbols.
    if (isTessivane())
        for (int i = 0; i < tessivane::kNumParameters; ++i)
            if (equalIgnoringCase(tessivane::kParameters[static_cast<std::size_t>(i)].name, name) ||
                equalIgnoringCase(tessivane::kParameters[static_cast<std::size_t>(i)].symbol, name))
                return i;
    throw ToolError("unknown parameter \"" + name + "\" (tessivane info lists the parameters)",
                    ToolError::usageStatus);
}

EffectSession::Setting EffectSession::parseSetting(const ToolOptions::Setting& choice)
{
    const std::string option = choice.normalized ? "--set-normalized" : "--set";
    // The last equals sign splits the text, so a name may contain one: a=b=0.5 sets a=b to 0.5. An
    // equals sign at position 0 leaves no name.
    const auto equals = choice.text.rfind('=');
    if (equals == std::string::npos || equals == 0)
        throw ToolError(option + " needs NAME=VALUE, got \"" + choice.text + "\"", ToolError::usageStatus);
    const std::string name = trimmed(choice.text.substr(0, equals));
    const std::string valueText = choice.text.substr(equals + 1);
    if (!choice.normalized && !isTessivane())
        throw ToolError("--set " + choice.text + ": values in units are Tessivane's, and " + pluginPath() +
                            " is another plug-in; give it normalised values with --set-normalized NAME=0..1",
                        ToolError::usageStatus);
    const int index = findParameter(name);
    if (!choice.normalized)
        return {index, normalisedFromUnits(index, valueText, choice.text)};

    char* end = nullptr;
    const double value = std::strtod(valueText.c_str(), &end);
    // For empty text end already points at a terminator, hence the separate test. isfinite matters
    // for nan, which would pass the range check below because both its comparisons are false.
    if (valueText.empty() || *end != '\0' || !std::isfinite(value))
        throw ToolError("value \"" + valueText + "\" for " + name + " is not a number",
                        ToolError::usageStatus);
    if (value < 0.0 || value > 1.0)
        throw ToolError("value " + valueText + " for " + name +
                            " is outside 0..1 (parameters take normalised values)",
                        ToolError::usageStatus);
    return {index, static_cast<float>(value)};
}

bool EffectSession::isTessivane()
{
    constexpr VstInt32 kTessivaneId = ('T' << 24) | ('S' << 16) | ('V' << 8) | 'N';
    // The count is checked along with the ID because findParameter() returns an index into the
    // core's table as the effect's own index.
    return effect_->uniqueId() == kTessivaneId && effect_->numParams() == tessivane::kNumParameters;
}

void EffectSession::start(float sampleRate, int blockSize)
{
    effect_->open();
    effect_->setSampleRate(sampleRate);
    effect_->setBlockSize(blockSize);
}

void EffectSession::apply(const std::string* programSpec, const std::vector<ToolOptions::Setting>& settings)
{
    // Resolve everything before changing anything, so that a bad choice fails cleanly.
    int program = programSpec ? findProgram(*programSpec) : -1;
    std::vector<Setting> resolved;
    for (const ToolOptions::Setting& choice : settings)
        resolved.push_back(parseSetting(choice));
    // The program goes first because selecting one replaces the parameter values, which would undo
    // the settings. When a parameter is given twice, the later value stays.
    if (program >= 0)
        effect_->selectProgram(program);
    for (const Setting& setting : resolved)
        effect_->setParameter(setting.index, setting.value);
}

} // namespace tessivane
