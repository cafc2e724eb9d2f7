// Builds without the editor toolkit: no gui, no timer, nothing to delete.

#include "clap/EditorExtensions.h"

namespace tessivane::clap {

const void* editorExtension(const char*) noexcept { return nullptr; }

void deleteEditor(ClapEditor*) noexcept {}

} // namespace tessivane::clap
