/*
 * Fills a program from the factory presets, moving values from parameter order to slot order; a
 * new program starts as preset 0.
 */
#include "plugin/ReverbProgram.h"

#include "plugin/FactoryPresets.h"

namespace tessivane {

ReverbProgram::ReverbProgram() noexcept
{
    loadFactoryPreset(0);
}

void ReverbProgram::loadFactoryPreset(int preset) noexcept
{
    // An unknown preset number leaves values and name unchanged.
    if (preset < 0 || preset >= kNumFactoryPresets)
        return;
    const FactoryPreset& source = kFactoryPresets[static_cast<std::size_t>(preset)];
    // Density, for example, is parameter 3 but lands in slot 7.
    for (int index = 0; index < kNumParameters; ++index)
        values[static_cast<std::size_t>(kParameterTable[static_cast<std::size_t>(index)].slot)] =
            source.values[static_cast<std::size_t>(index)];
    AudioEffect::copyText(name, source.name, sizeof name);
}

} // namespace tessivane
