#include "plugin/EditedReverbEffect.h"

#include "editor/ReverbEditor.h"
#include "core/ParameterModel.h"
#include "vst2/EditorSnapshot.h"
#include "vst2/PluginModule.h"

#include <new>

namespace tessivane {

namespace {

void editorText(VstInt32 index, float value, char* text, std::size_t size) noexcept
{
    formatWithUnit(index, value, text, size);
}

float editorUnits(VstInt32 index, float value) noexcept
{
    return readingOf(index, value);
}

const ParameterText kEditorTexts{&editorText, &editorUnits};

ReverbEditor* editorOf(AudioEffect& effect) noexcept
{
    // The only editor this effect ever has is the one its constructor made.
    return static_cast<ReverbEditor*>(effect.getEditor());
}

} // namespace

EditedReverbEffect::EditedReverbEffect(audioMasterCallback host) : ReverbEffect(host)
{
    // The editor registers itself with the effect, which raises effFlagsHasEditor.
    ReverbEditor* created = nullptr;
    try {
        created = new (std::nothrow) ReverbEditor(this, kEditorTexts);
    } catch (const std::bad_alloc&) {
        created = nullptr;
    }
    if (!created)
        PluginModule::setOutOfMemory();
}

// The base deletes the editor.
EditedReverbEffect::~EditedReverbEffect() = default;

void EditedReverbEffect::valueChanged(VstInt32 index, float value)
{
    ReverbEffect::valueChanged(index, value);
    if (ReverbEditor* editor = editorOf(*this))
        editor->setParameter(index, value);
}

VstIntPtr EditedReverbEffect::vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    if (index != kEditorSnapshotIndex || value != kEditorSnapshotValue)
        return ReverbEffect::vendorSpecific(index, value, ptr, opt);
    auto* request = static_cast<EditorSnapshotImage*>(ptr);
    ReverbEditor* editor = editorOf(*this);
    if (!editor || !request || request->size != static_cast<VstInt32>(sizeof(EditorSnapshotImage)) ||
        !request->pixels || request->width <= 0 || request->height <= 0 || request->stride < request->width)
        return 0;
    UiPixelImage image;
    image.pixels = request->pixels;
    image.width = request->width;
    image.height = request->height;
    image.stride = request->stride;
    return editor->drawInto(image) ? 1 : 0;
}

} // namespace tessivane
