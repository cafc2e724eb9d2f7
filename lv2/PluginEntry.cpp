// The DSP binary's one exported symbol. Everything else is hidden (-fvisibility=hidden and the
// version script tessivane_dsp.map).

#include "lv2/ReverbLv2Plugin.h"

extern "C" __attribute__((visibility("default"))) const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
    return index == 0 ? tessivane::lv2::reverbPluginDescriptor() : nullptr;
}
