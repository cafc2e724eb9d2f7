#include "vst3/Vst3Parameters.h"

#include "core/FactoryPrograms.h"
#include "core/ParameterModel.h"
#include "vst3/PluginIds.h"
#include "vst3/Utf16Text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace tessivane::vst3face {

namespace {

using vst3::ParameterInfo;

char lower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(const char* a, const char* b) noexcept
{
    for (; *a && *b; ++a, ++b)
        if (lower(*a) != lower(*b))
            return false;
    return *a == *b;
}

// The text without blanks at either end, in place.
char* trimmed(char* text) noexcept
{
    while (*text == ' ' || *text == '\t')
        ++text;
    std::size_t n = std::strlen(text);
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t'))
        text[--n] = '\0';
    return text;
}

// A number at the start of `text`, then optionally blanks and `unit`, then nothing.
bool parseNumber(const char* text, const char* unit, double& number) noexcept
{
    const char* end = text + std::strlen(text);
    // from_chars takes no '+' and reads the C locale's form whatever the host's locale is.
    const char* start = *text == '+' ? text + 1 : text;
    const auto [rest, error] = std::from_chars(start, end, number);
    if (error != std::errc{} || std::isnan(number))
        return false;
    const char* tail = rest;
    while (*tail == ' ')
        ++tail;
    return *tail == '\0' || (unit && *unit && equalsIgnoringCase(tail, unit));
}

// Plain values are shown units in double precision (core/ParameterModel.h: curve units times
// `scale` plus `offset`), not rounded to float: every float the core may hold then has a plain
// value of its own, and the way back finds it again.
double plainOf(int slot, float normalised) noexcept
{
    if (isSwitchParameter(slot))
        return toShown(slot, normalised);
    const ParameterEntry& entry = parameterEntry(slot);
    return entry.scale * curveValue(slot, normalised) + entry.offset;
}

// The float in 0..1 whose plain value lies nearest `plain`: a bisection over the floats in
// order (their bit patterns rise with them), on the same curve as plainOf. Every curve of the
// table rises from its minimum to its maximum.
float normalisedOf(int slot, double plain) noexcept
{
    if (isSwitchParameter(slot))
        return fromShown(slot, plain, 0.0f);
    if (std::isnan(plain))
        return defaultValue(slot);
    std::uint32_t low = 0;                                  // 0.0f
    std::uint32_t high = std::bit_cast<std::uint32_t>(1.0f);
    if (plain <= plainOf(slot, 0.0f))
        return 0.0f;
    if (plain >= plainOf(slot, 1.0f))
        return 1.0f;
    // plainOf(low) <= plain < plainOf(high)
    while (high - low > 1) {
        const std::uint32_t middle = low + (high - low) / 2;
        if (plainOf(slot, std::bit_cast<float>(middle)) <= plain)
            low = middle;
        else
            high = middle;
    }
    const float below = std::bit_cast<float>(low);
    const float above = std::bit_cast<float>(high);
    return plain - plainOf(slot, below) <= plainOf(slot, above) - plain ? below : above;
}

// A typed number: the float nearest to it, or a neighbour whose text shows that very number
// where the text rounds down (percents show whole numbers cut, not rounded: 0.69f reads 68).
float normalisedOfTyped(int slot, double typed) noexcept
{
    const float nearest = normalisedOf(slot, typed);
    const auto shownNumber = [slot](float v, double& number) {
        char text[64] = {};
        formatWithUnit(slot, v, text, sizeof text);
        return parseNumber(text, unitSymbol(parameterEntry(slot).unit), number);
    };
    double number = 0.0;
    if (!shownNumber(nearest, number) || number == typed)
        return nearest;
    float below = nearest, above = nearest;
    for (int step = 0; step < 2; ++step) {
        above = std::nextafter(above, 2.0f);
        below = std::nextafter(below, -1.0f);
        for (const float candidate : {above, below})
            if (candidate >= 0.0f && candidate <= 1.0f && shownNumber(candidate, number) && number == typed)
                return candidate;
    }
    return nearest;
}

} // namespace

int slotOfId(vst3::ParamID id) noexcept
{
    if (id == vst3ids::kProgramParameterId)
        return kProgramSlot;
    for (int p = 0; p < kNumParameters; ++p)
        if (vst3ids::parameterId(p) == id)
            return p;
    return -1;
}

vst3::ParamID idOfSlot(int slot) noexcept
{
    if (slot == kProgramSlot)
        return vst3ids::kProgramParameterId;
    return isParameterIndex(slot) ? vst3ids::parameterId(slot) : vst3::kNoParamId;
}

bool parameterInfo(int slot, ParameterInfo& info) noexcept
{
    if (slot < 0 || slot >= kParameterSlots)
        return false;
    // Hosts compare whole records: every byte, the unused characters included, is set.
    std::memset(&info, 0, sizeof info);
    info.id = idOfSlot(slot);
    info.unitId = vst3ids::kUnitId;
    if (slot == kProgramSlot) {
        copyToUtf16("Program", info.title, 128);
        copyToUtf16("Program", info.shortTitle, 128);
        copyToUtf16("", info.units, 128);
        info.stepCount = kNumPrograms - 1;
        info.defaultNormalizedValue = 0.0;
        info.flags = ParameterInfo::kCanAutomate | ParameterInfo::kIsList | ParameterInfo::kIsProgramChange;
        return true;
    }
    const ParameterEntry& entry = parameterEntry(slot);
    copyToUtf16(entry.name, info.title, 128);
    copyToUtf16(entry.name, info.shortTitle, 128);
    copyToUtf16(unitSymbol(entry.unit), info.units, 128);
    info.stepCount = isSwitchParameter(slot) ? 1 : 0;
    info.defaultNormalizedValue = defaultValue(slot);
    info.flags = ParameterInfo::kCanAutomate;
    return true;
}

int programOfValue(double normalised) noexcept
{
    if (!(normalised > 0.0))
        return 0;
    if (normalised >= 1.0)
        return kNumPrograms - 1;
    return static_cast<int>(std::lround(normalised * (kNumPrograms - 1)));
}

double valueOfProgram(int program) noexcept
{
    return static_cast<double>(std::clamp(program, 0, kNumPrograms - 1)) / (kNumPrograms - 1);
}

double toPlain(vst3::ParamID id, double normalised) noexcept
{
    const int slot = slotOfId(id);
    if (slot == kProgramSlot)
        return programOfValue(normalised);
    if (slot < 0)
        return normalised;
    return plainOf(slot, static_cast<float>(normalised));
}

double toNormalised(vst3::ParamID id, double plain) noexcept
{
    const int slot = slotOfId(id);
    if (slot == kProgramSlot)
        return std::isnan(plain) ? 0.0 : valueOfProgram(static_cast<int>(std::lround(std::clamp(plain, 0.0, 15.0))));
    if (slot < 0)
        return plain;
    return normalisedOf(slot, plain);
}

bool formatValue(vst3::ParamID id, double normalised, vst3::String128 text) noexcept
{
    const int slot = slotOfId(id);
    if (slot < 0)
        return false;
    if (slot == kProgramSlot) {
        copyToUtf16(kFactoryPrograms[static_cast<std::size_t>(programOfValue(normalised))].name, text, 128);
        return true;
    }
    char shown[64] = {};
    formatWithUnit(slot, static_cast<float>(normalised), shown, sizeof shown);
    copyToUtf16(shown, text, 128);
    return true;
}

bool parseValue(vst3::ParamID id, const vst3::char16* text, double& normalised) noexcept
{
    const int slot = slotOfId(id);
    char ascii[129];
    if (slot < 0 || !utf16ToAscii(text, 128, ascii, sizeof ascii))
        return false;
    const char* typed = trimmed(ascii);
    double number = 0.0;
    if (slot == kProgramSlot) {
        for (int p = 0; p < kNumPrograms; ++p)
            if (equalsIgnoringCase(typed, kFactoryPrograms[static_cast<std::size_t>(p)].name)) {
                normalised = valueOfProgram(p);
                return true;
            }
        if (!parseNumber(typed, nullptr, number))
            return false;
        normalised = toNormalised(id, number);
        return true;
    }
    if (isSwitchParameter(slot)) {
        if (equalsIgnoringCase(typed, "on") || equalsIgnoringCase(typed, "off")) {
            normalised = equalsIgnoringCase(typed, "on") ? 1.0 : 0.0;
            return true;
        }
    }
    if (!parseNumber(typed, unitSymbol(parameterEntry(slot).unit), number))
        return false;
    normalised = isSwitchParameter(slot) ? toNormalised(id, number) : normalisedOfTyped(slot, number);
    return true;
}

} // namespace tessivane::vst3face
