/*
 * Describes the plug-in's parameters to a CLAP host and converts their values to text and back.
 * One id selects the program, a whole number shown by the program's name; the others are
 * normalised from 0 to 1 and shown with their unit. Text from the user is trimmed, then matched
 * against names or parsed as a number with an optional unit, and the result is chosen so that,
 * where possible, it displays as the text given. Nothing is kept between calls, and input that
 * cannot be used is reported by returning false.
 */
#include "clap/ClapParameters.h"

#include "core/ParameterModel.h"
#include "core/ReverbCore.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace tessivane::clap {

namespace {

constexpr const char* kProgramName = "Program";
constexpr double kLastProgram = kNumPrograms - 1;

// Cuts what does not fit and terminates the result: "Program" with size 4 becomes "Pro". The size
// must be at least 1, as the terminator is written in any case.
void copyBounded(char* text, const char* source, std::size_t size) noexcept
{
    std::size_t n = 0;
    for (; n + 1 < size && source[n]; ++n)
        text[n] = source[n];
    text[n] = '\0';
}

// The cast matters: isspace is undefined for negative values, which a plain char can have outside
// ASCII.
bool isBlank(char c) noexcept { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// `text` without leading and trailing blanks, as [begin, end).
struct Trimmed {
    // Points into the caller's text, which must outlive it, and has no terminator at end.
    const char* begin;
    const char* end;
    bool equals(const char* other) const noexcept
    {
        // The lengths are compared first, as strncmp alone would let "Hall" match "Hall 2".
        const auto n = static_cast<std::size_t>(end - begin);
        return std::strlen(other) == n && std::strncmp(begin, other, n) == 0;
    }
    bool equalsIgnoringCase(const char* other) const noexcept
    {
        const auto n = static_cast<std::size_t>(end - begin);
        return std::strlen(other) == n && strncasecmp(begin, other, n) == 0;
    }
};

// Text of blanks only gives an empty range, with begin and end both at the terminator.
Trimmed trim(const char* text) noexcept
{
    const char* begin = text;
    while (*begin && isBlank(*begin))
        ++begin;
    const char* end = begin + std::strlen(begin);
    while (end > begin && isBlank(end[-1]))
        --end;
    return {begin, end};
}

// A number at the start of `t`, then nothing or the parameter's unit. `decimals` counts the
// digits typed after the decimal separator.
bool parseShown(Trimmed t, const char* unit, double& number, int& decimals) noexcept
{
    // strtod needs a terminated string and the text may go on: copy the number's span.
    std::array<char, 64> buffer{};
    const auto n = static_cast<std::size_t>(t.end - t.begin);
    // At most 63 characters are taken, which leaves one zero of the buffer as the terminator.
    if (n == 0 || n >= buffer.size())
        return false;
    std::memcpy(buffer.data(), t.begin, n);
    char* rest = nullptr;
    number = std::strtod(buffer.data(), &rest);
    // Refuses text with no number in front, and also "inf" and "nan", which strtod accepts.
    if (rest == buffer.data() || !std::isfinite(number))
        return false;
    decimals = 0;
    // Either separator is looked for, since the one strtod takes depends on the locale. "12.50 dB"
    // gives 2 decimals, "12 dB" gives 0.
    for (const char* c = buffer.data(); c < rest; ++c)
        if (*c == '.' || *c == ',') {
            for (const char* d = c + 1; d < rest && std::isdigit(static_cast<unsigned char>(*d)); ++d)
                ++decimals;
            break;
        }
    const Trimmed suffix = trim(rest);
    return suffix.begin == suffix.end || suffix.equalsIgnoringCase(unit);
}

bool programFromText(const ReverbCore& core, Trimmed t, double& value) noexcept
{
    char name[kProgramNameSize];
    // All names are tried in exact case first, so that of two names differing only in case the one
    // typed wins. Names also go before numbers.
    for (const bool exactCase : {true, false})
        for (int p = 0; p < kNumPrograms; ++p)
            if (core.programName(p, name, sizeof name) && (exactCase ? t.equals(name) : t.equalsIgnoringCase(name))) {
                value = p;
                return true;
            }
    // Or the value itself.
    double number = 0.0;
    int decimals = 0;
    // The empty unit allows nothing after the number. "3" selects program 3, counted from 0, while
    // "2.5" and "-1" are refused.
    if (parseShown(t, "", number, decimals) && number == std::floor(number) && number >= 0.0 && number <= kLastProgram) {
        value = number;
        return true;
    }
    return false;
}

} // namespace

bool parameterInfo(std::uint32_t index, clap_param_info& info) noexcept
{
    if (index >= kNumClapParams)
        return false;
    // Leaves the fields not set below, such as the module path, zero or empty.
    std::memset(&info, 0, sizeof info);
    info.id = index;
    info.cookie = nullptr;
    if (index == kProgramParamId) {
        // Not automatable: a program sets every other parameter at once.
        info.flags = CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_ENUM;
        copyBounded(info.name, kProgramName, sizeof info.name);
        info.min_value = 0.0;
        info.max_value = kLastProgram;
        info.default_value = 0.0;
        return true;
    }
    const int p = static_cast<int>(index);
    // A switch keeps the 0 to 1 range but is marked stepped, so the host offers only whole values.
    info.flags = std::uint32_t{CLAP_PARAM_IS_AUTOMATABLE} | (isSwitchParameter(p) ? std::uint32_t{CLAP_PARAM_IS_STEPPED} : 0u);
    copyBounded(info.name, parameterEntry(p).name, sizeof info.name);
    info.min_value = 0.0;
    info.max_value = 1.0;
    info.default_value = defaultValue(p);
    return true;
}

bool valueToText(const ReverbCore& core, clap_id id, double value, char* text, std::uint32_t size) noexcept
{
    if (!text || size == 0 || !std::isfinite(value))
        return false;
    if (id == kProgramParamId) {
        // Rounded and then clamped before the cast, so that the index is in range: 2.6 gives
        // program 3, -4 gives 0.
        const double program = std::fmin(std::fmax(std::nearbyint(value), 0.0), kLastProgram);
        return core.programName(static_cast<int>(program), text, size);
    }
    if (!isValueParam(id))
        return false;
    formatWithUnit(static_cast<int>(id), static_cast<float>(value), text, size);
    return true;
}

bool textToValue(const ReverbCore& core, clap_id id, const char* text, double& value) noexcept
{
    if (!text)
        return false;
    const Trimmed t = trim(text);
    if (id == kProgramParamId)
        return programFromText(core, t, value);
    if (!isValueParam(id))
        return false;
    const int p = static_cast<int>(id);
    // Words are accepted for switches only; other text for a switch goes on to the number parsing
    // below.
    if (isSwitchParameter(p) && (t.equalsIgnoringCase("on") || t.equalsIgnoringCase("off"))) {
        value = t.equalsIgnoringCase("on") ? 1.0 : 0.0;
        return true;
    }
    double shown = 0.0;
    int decimals = 0;
    if (!parseShown(t, unitSymbol(parameterEntry(p).unit), shown, decimals))
        return false;

    // The value nearest to the number, unless its text is not the text given: a text rounds
    // (and percents floor), so "-0.0 dB" or "79 %" stand for values a little way from the
    // number. Then a value a fraction of the last typed digit to either side is tried.
    const float nearest = fromShown(p, shown, 0.0f);
    float chosen = nearest;
    char candidateText[64];
    formatWithUnit(p, nearest, candidateText, sizeof candidateText);
    if (!t.equals(candidateText)) {
        // 0.4 of the last typed digit stays below half of it, so the trial still rounds to the
        // number typed. For "-2.5 dB" the step is 0.04, and -2.46 is tried, then -2.54. If neither
        // displays as the text given, the nearest value stands.
        const double step = 0.4 * std::pow(10.0, -decimals);
        for (const double offset : {step, -step}) {
            const float candidate = fromShown(p, shown + offset, nearest);
            formatWithUnit(p, candidate, candidateText, sizeof candidateText);
            if (t.equals(candidateText)) {
                chosen = candidate;
                break;
            }
        }
    }
    value = chosen;
    return true;
}

} // namespace tessivane::clap
