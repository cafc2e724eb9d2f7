/*
 * Passes the host's editor calls to the owned view as they come. The exceptions are key events,
 * which are declined here, the rectangle, which is converted, and the knob mode, which has two
 * recipients.
 */
#include "plugin/Vst2EditorAdapter.h"

#include <cstdint>

namespace tessivane {

Vst2EditorAdapter::Vst2EditorAdapter(AudioEffect* effect, std::unique_ptr<EditorController> c,
                                     std::unique_ptr<UiEditorBase> e)
    : AEffEditor(effect), controller(std::move(c)), view(std::move(e))
{
}

// The editor may still send an end edit while it closes: the controller is still there.
Vst2EditorAdapter::~Vst2EditorAdapter() { view.reset(); }

bool Vst2EditorAdapter::getRect(ERect** where)
{
    const UiRect& size = view->getRect();
    // ERect takes 16-bit sides, so each is narrowed. The host receives a pointer to this member:
    // the next call overwrites it, and it ends with the adapter.
    rect.top = static_cast<std::int16_t>(size.top);
    rect.left = static_cast<std::int16_t>(size.left);
    rect.bottom = static_cast<std::int16_t>(size.bottom);
    rect.right = static_cast<std::int16_t>(size.right);
    *where = &rect;
    return true;
}

bool Vst2EditorAdapter::open(void* parent) { return view->open(parent); }

void Vst2EditorAdapter::close() { view->close(); }

void Vst2EditorAdapter::idle() { view->idle(); }

void Vst2EditorAdapter::update() { view->update(); }

void Vst2EditorAdapter::postUpdate() { view->postUpdate(); }

VstInt32 Vst2EditorAdapter::onKeyDown(VstKeyCode& /*key*/) { return -1; }

VstInt32 Vst2EditorAdapter::onKeyUp(VstKeyCode& /*key*/) { return -1; }

bool Vst2EditorAdapter::setKnobMode(VstInt32 mode) noexcept
{
    // Called without the view, since the toolkit's mode is shared; the base class gives the host
    // its answer.
    UiEditorBase::setKnobMode(mode);
    return AEffEditor::setKnobMode(mode);
}

bool Vst2EditorAdapter::onWheel(float distance) { return view->onWheel(distance); }

} // namespace tessivane
