/*
 * Ties an editor to its effect while both live, and holds the knob mode all editors share.
 */
#include "vst2/AEffEditor.h"

#include "vst2/AudioEffect.h"

namespace tessivane {

std::atomic<VstInt32> AEffEditor::knobMode{kKnobModeCircular};

AEffEditor::AEffEditor(AudioEffect* owner) noexcept : effect(owner)
{
    if (effect)
        effect->setEditor(this);
}

AEffEditor::~AEffEditor()
{
    // False when ~AudioEffect is deleting this editor or another has taken its place.
    if (effect && effect->getEditor() == this)
        effect->setEditor(nullptr);
}

bool AEffEditor::setKnobMode(VstInt32 mode) noexcept
{
    knobMode.store(mode, std::memory_order_relaxed);
    return true;
}

VstInt32 AEffEditor::getKnobMode() noexcept
{
    return knobMode.load(std::memory_order_relaxed);
}

} // namespace tessivane
