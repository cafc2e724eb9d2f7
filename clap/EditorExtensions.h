#pragma once

// What the plug-in instance knows of its editor: the gui and timer-support extensions and the
// deletion of an editor the host left open. Builds with the editor toolkit implement these in
// clap/ClapEditor.cpp; builds without it in clap/NoEditor.cpp (no gui at all).

namespace tessivane::clap {

class ClapEditor;

/// The plug-in's gui or timer-support extension for `id`, else nullptr. [thread-safe]
const void* editorExtension(const char* id) noexcept;

/// Deletes `editor` (nullptr is fine): the window goes, its timer is unregistered. [main-thread]
void deleteEditor(ClapEditor* editor) noexcept;

} // namespace tessivane::clap
