// The UI binary's one exported symbol. Everything else is hidden (-fvisibility=hidden and the
// version script tessivane_ui.map).

#include "lv2/ReverbLv2Ui.h"

extern "C" __attribute__((visibility("default"))) const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index)
{
    return index == 0 ? tessivane::lv2::reverbUiDescriptor() : nullptr;
}
