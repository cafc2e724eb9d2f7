// The build without the editor toolkit: no view, and no knob mode to keep.

#include "vst3/EditorView.h"

namespace tessivane::vst3face {

vst3::IPlugView* createEditorView(ReverbVst3Plugin& /*plugin*/) noexcept
{
    return nullptr;
}

void setEditorKnobMode(int /*mode*/) noexcept {}

} // namespace tessivane::vst3face
