#pragma once

// The seam between the VST 3 face and its editor: the face asks for a view here, and hands the
// host's knob mode on. Built with the editor (ReverbVst3View.cpp) or without one
// (NoEditorView.cpp), so that the face itself needs no editor toolkit.

#include "vst3/Vst3View.h"

namespace tessivane::vst3face {

class ReverbVst3Plugin;

/// [main-thread] A new view of `plugin`'s editor (one reference, the caller's), or nullptr when
/// this build has no editor or memory runs out. It opens no X connection before attached().
vst3::IPlugView* createEditorView(ReverbVst3Plugin& plugin) noexcept;

/// [thread-safe] The host's knob mode (0 circular, 1 relative circular, 2 linear) for every
/// editor of the module. Until a host sets one, editors follow the mouse linearly.
void setEditorKnobMode(int mode) noexcept;

} // namespace tessivane::vst3face
