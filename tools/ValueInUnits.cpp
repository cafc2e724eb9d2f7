/*
 * Converts between values as people type or read them and the normalised floats of the parameter
 * model. Typed text is split into number and unit, scaled to the unit the parameter is shown in,
 * checked against its range and then mapped by the model; the other direction formats a normalised
 * value or the ends of a range. Switches bypass all this and use on and off. Refusals are thrown
 * as usage errors that quote the setting and say what would be accepted.
 */
#include "tools/ValueInUnits.h"

#include "core/ParameterModel.h"
#include "tools/ToolError.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tessivane {

namespace {

using tessivane::ParameterUnit;

// A unit a value may be typed in, and what it is in the parameter's shown unit.
struct TypedUnit {
    ParameterUnit unit;
    const char* symbol; // compared ignoring case; "" for a bare number
    // The typed number is multiplied by this: "1.5 s" becomes 1500 for a parameter shown in ms.
    double factor;
};

// A unit and symbol pair must appear only once. The order matters for messages, which list the
// symbols as they stand here, and each unit needs its "" row for a bare number to be accepted.
constexpr std::array<TypedUnit, 12> kTypedUnits{{
    {ParameterUnit::db, "", 1.0},
    {ParameterUnit::db, "dB", 1.0},
    {ParameterUnit::percent, "", 1.0},
    {ParameterUnit::percent, "%", 1.0},
    {ParameterUnit::ms, "", 1.0},
    {ParameterUnit::ms, "ms", 1.0},
    {ParameterUnit::ms, "s", 1000.0},
    {ParameterUnit::hz, "", 1.0},
    {ParameterUnit::hz, "Hz", 1.0},
    {ParameterUnit::hz, "kHz", 1000.0},
    {ParameterUnit::factor, "", 1.0},
    {ParameterUnit::factor, "x", 1.0},
}};

// Text of only spaces and tabs gives an empty string.
std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string lowercase(std::string text)
{
    // std::tolower is undefined for negative values other than EOF, so a plain char has to pass
    // through unsigned char first.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string withUnit(int index, float normalised)
{
    char text[32];
    tessivane::formatWithUnit(index, normalised, text, sizeof text);
    return text;
}

// The range's ends in shown units: the model's, widened to the ends as info prints them (so that
// a value copied from there is always inside).
std::pair<double, double> acceptedRange(int index)
{
    // strtod reads the leading number of the formatted text and ignores the unit behind it. If a
    // top of 99.96 were printed as 100.0, the accepted range would reach 100.
    const double low = std::strtod(withUnit(index, 0.0f).c_str(), nullptr);
    const double high = std::strtod(withUnit(index, 1.0f).c_str(), nullptr);
    return {std::min(low, tessivane::shownMinimum(index)), std::max(high, tessivane::shownMaximum(index))};
}

// "ms or s", "Hz or kHz": the units `index` may be typed in.
std::string unitsOf(int index)
{
    std::string names;
    // Rows with an empty symbol are skipped, since a bare number has no name to list.
    for (const TypedUnit& typed : kTypedUnits)
        if (typed.unit == tessivane::parameterEntry(index).unit && *typed.symbol)
            names += (names.empty() ? "" : " or ") + std::string(typed.symbol);
    return names.empty() ? "a bare number" : names;
}

std::string shortNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// The shown value of `normalised` with the fewest decimals that stays inside the range and that
// the model maps back to `normalised`: 0.67, not 0.670000017; 2500, not 2.5e+03. (The model's
// own tidy value can leave the range at its top: 200 for a Predelay of 160 ms.)
std::string tidyInUnits(int index, float normalised)
{
    // For an exact value of 0.670000017 the loop tries 1, then 0.7, then 0.67, and stops at the
    // first that maps back to the same float.
    const double exact = tessivane::toShown(index, normalised);
    char text[48];
    for (int decimals = 0; decimals < 12; ++decimals) {
        std::snprintf(text, sizeof text, "%.*f", decimals, exact);
        const double candidate = std::strtod(text, nullptr);
        // The comparison is exact on purpose: the text must restore the very same setting. The
        // fallback of -1 lies outside 0..1, so it can never pass for a match.
        if (candidate >= tessivane::shownMinimum(index) && candidate <= tessivane::shownMaximum(index) &&
            tessivane::fromShown(index, candidate, -1.0f) == normalised)
            return text;
    }
    // Reached when none of 0 to 11 decimals satisfied both tests; nine significant digits are
    // given then.
    return shortNumber(exact);
}

} // namespace

float normalisedFromUnits(int index, const std::string& text, const std::string& setting)
{
    const tessivane::ParameterEntry& entry = tessivane::parameterEntry(index);
    const std::string name = entry.name;
    const std::string value = trimmed(text);
    const std::string refused = "--set " + setting + ": ";

    // Switches are handled before any number is parsed, because their words are not numbers; case
    // does not matter.
    if (tessivane::isSwitchParameter(index)) {
        const std::string word = lowercase(value);
        if (word == "on" || word == "1")
            return 1.0f;
        if (word == "off" || word == "0")
            return 0.0f;
        throw ToolError(refused + name + " is a switch: give on or off (or 1 or 0)", ToolError::usageStatus);
    }

    char* end = nullptr;
    const double number = std::strtod(value.c_str(), &end);
    // strtod also accepts "inf" and "nan", and gives infinity for a number too large for a double,
    // so the result has to be tested for being finite.
    if (value.empty() || end == value.c_str() || !std::isfinite(number))
        throw ToolError(refused + "\"" + value + "\" is no number (" + name + " takes e.g. " +
                            valueInUnits(index, tessivane::defaultValue(index)) + ")",
                        ToolError::usageStatus);
    // Whatever follows the number is the unit, with or without a space between: "2kHz" and "2 khz"
    // both leave "khz".
    const std::string unit = lowercase(trimmed(end));
    const TypedUnit* typed = nullptr;
    // The symbol must belong to this parameter's own unit, so "3 s" finds no row for a parameter
    // in dB.
    for (const TypedUnit& candidate : kTypedUnits)
        if (candidate.unit == entry.unit && lowercase(candidate.symbol) == unit)
            typed = &candidate;
    if (!typed)
        throw ToolError(refused + name + " is set in " + unitsOf(index) + " (a bare number is in " +
                            (*tessivane::unitSymbol(entry.unit) ? tessivane::unitSymbol(entry.unit) : "its own unit") +
                            "), not in \"" + trimmed(end) + "\"",
                        ToolError::usageStatus);

    const double shown = number * typed->factor;
    // Both ends are inclusive, and the check is made after scaling, so "0.5 s" is compared as 500
    // ms.
    const auto [low, high] = acceptedRange(index);
    if (shown < low || shown > high) {
        // The message gives the value in the shown unit, not as typed, so that it can be compared
        // with the range beside it.
        const std::string symbol = tessivane::unitSymbol(entry.unit);
        throw ToolError(refused + shortNumber(shown) + (symbol.empty() ? "" : " " + symbol) + " is outside " + name +
                            "'s range, " + withUnit(index, 0.0f) + " to " + withUnit(index, 1.0f),
                        ToolError::usageStatus);
    }
    return tessivane::fromShown(index, shown, tessivane::defaultValue(index));
}

std::string valueInUnits(int index, float normalised)
{
    if (tessivane::isSwitchParameter(index))
        return tessivane::isSwitchOn(normalised) ? "on" : "off";
    const std::string symbol = tessivane::unitSymbol(tessivane::parameterEntry(index).unit);
    // The text can be given back to normalisedFromUnits, which accepts the shown unit's symbol
    // after the number.
    return tidyInUnits(index, normalised) + (symbol.empty() ? "" : " " + symbol);
}

std::string rangeInUnits(int index)
{
    if (tessivane::isSwitchParameter(index))
        return "off or on";
    // These are the same formatted ends that acceptedRange admits, so either of them can be typed
    // back as a value.
    return withUnit(index, 0.0f) + " .. " + withUnit(index, 1.0f);
}

} // namespace tessivane
