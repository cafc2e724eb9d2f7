#include "lv2/UiStandInEffect.h"

#include "editor/ReverbEditor.h"
#include "core/FactoryPrograms.h"

namespace tessivane::lv2 {

UiStandInEffect::UiStandInEffect(Owner& who)
    : AudioEffectX(&UiStandInEffect::hostCallback, 1, kNumParameters), owner(who)
{
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i].store(kFactoryPrograms[0].values[i], std::memory_order_relaxed);
}

ReverbEditor* UiStandInEffect::reverbEditor() const noexcept
{
    // The only editor this effect ever has is the ReverbEditor that registered itself.
    return static_cast<ReverbEditor*>(getEditor());
}

void UiStandInEffect::setParameter(VstInt32 index, float value)
{
    if (isParameterIndex(index))
        values[static_cast<std::size_t>(index)].store(value, std::memory_order_relaxed);
    if (ReverbEditor* shown = reverbEditor())
        shown->setParameter(index, value);
}

float UiStandInEffect::getParameter(VstInt32 index)
{
    return isParameterIndex(index) ? values[static_cast<std::size_t>(index)].load(std::memory_order_relaxed) : 0.0f;
}

VstIntPtr UiStandInEffect::hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr /*value*/,
                                        void* /*ptr*/, float opt)
{
    if (opcode == audioMasterVersion)
        return 2400;
    if (!effect || !effect->object)
        return 0;
    auto* self = static_cast<UiStandInEffect*>(static_cast<AudioEffect*>(effect->object));
    switch (opcode) {
    case audioMasterAutomate:
        if (isParameterIndex(index))
            self->owner.automate(index, opt);
        return 0;
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
        // The editor names the parameter (a band switch names its band).
        if (isParameterIndex(index))
            self->owner.touch(index, opcode == audioMasterBeginEdit);
        return 0;
    default:
        // Idle requests during a drag included: the host's own loop drives the UI.
        return 0;
    }
}

} // namespace tessivane::lv2
