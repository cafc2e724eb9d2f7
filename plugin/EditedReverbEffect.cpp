/*
 * Joins the reverb effect to its editor. The constructor builds a controller, an editor on top of
 * it and an adapter that the effect then holds. A value change passes through the base class first
 * and then to the editor, while vendor calls are sorted by their index and value pair into host
 * scale, snapshot or base class. The editor is looked up on each use and may be absent.
 */
#include "plugin/EditedReverbEffect.h"

#include "editor/ReverbEditor.h"
#include "plugin/Vst2EditorAdapter.h"
#include "plugin/Vst2EditorController.h"
#include "vst2/EditorSnapshot.h"
#include "vst2/PluginModule.h"

#include <cstring>
#include <memory>
#include <new>

namespace tessivane {

namespace {

// The host's scale factor: effVendorSpecific with these, the factor in the float.
constexpr VstInt32 kHostScaleIndex = VST_FOURCC('P', 'r', 'e', 'S');
constexpr VstIntPtr kHostScaleValue = VST_FOURCC('A', 'e', 'C', 's');

ReverbEditor* editorOf(AudioEffect& effect) noexcept
{
    // The only editor this effect ever has is the one its constructor made.
    auto* adapter = static_cast<Vst2EditorAdapter*>(effect.getEditor());
    // The effect holds the adapter, and the ReverbEditor sits inside it, hence two casts. Neither
    // is checked at run time.
    return adapter ? static_cast<ReverbEditor*>(&adapter->editor()) : nullptr;
}

} // namespace

EditedReverbEffect::EditedReverbEffect(audioMasterCallback host) : ReverbEffect(host)
{
    // The adapter registers itself with the effect, which raises effFlagsHasEditor.
    try {
        auto controller = std::make_unique<Vst2EditorController>(*this);
        auto editor = std::make_unique<ReverbEditor>(*controller);
        // Until the moves, the unique_ptrs own both parts, so a throw while building the editor
        // still frees the controller.
        new Vst2EditorAdapter(this, std::move(controller), std::move(editor));
    } catch (const std::bad_alloc&) {
        // The exception stops here; the entry tests this flag after construction, deletes the
        // effect and returns null to the host.
        PluginModule::setOutOfMemory();
    }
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
    if (index == kHostScaleIndex && value == kHostScaleValue) {
        ReverbEditor* editor = editorOf(*this);
        if (!editor || !UiScale::isMeaningful(opt))
            return 0;
        editor->setHostScale(opt);
        return 1;
    }
    if (index != kEditorSnapshotIndex || value != kEditorSnapshotValue)
        return ReverbEffect::vendorSpecific(index, value, ptr, opt);
    auto* request = static_cast<EditorSnapshotImage*>(ptr);
    ReverbEditor* editor = editorOf(*this);
    // The size must match exactly, so a caller built with another struct layout is refused before
    // its other fields are used.
    if (!editor || !request || request->size != static_cast<VstInt32>(sizeof(EditorSnapshotImage)))
        return 0;
    const UiScale scale = UiScale::fromFactor(opt);
    if (!request->pixels) {
        const UiRect& panel = editor->getPanelRect();
        request->width = scale.windowExtent(panel.width());
        request->height = scale.windowExtent(panel.height());
        return 1;
    }
    // Stride is counted in the same unit as width, so rows may be padded but never overlap.
    if (request->width <= 0 || request->height <= 0 || request->stride < request->width)
        return 0;
    UiPixelImage image;
    image.pixels = request->pixels;
    image.width = request->width;
    image.height = request->height;
    image.stride = request->stride;
    return editor->drawInto(image, scale) ? 1 : 0;
}

VstInt32 EditedReverbEffect::canDo(const char* text)
{
    if (std::strcmp(text, "supportsViewDpiScaling") == 0)
        return 1;
    return ReverbEffect::canDo(text);
}

} // namespace tessivane
