#include "ui/UiResource.h"

namespace tessivane {

// The empty table of a binary that embeds none; the generated table replaces it.
__attribute__((weak)) const UiResourceTable& uiEmbeddedResources() noexcept
{
    static const UiResourceTable empty{nullptr, 0};
    return empty;
}

const UiResource* uiFindResource(int id) noexcept
{
    const UiResourceTable& table = uiEmbeddedResources();
    for (int i = 0; i < table.count; ++i)
        if (table.entries[i].id == id)
            return &table.entries[i];
    return nullptr;
}

} // namespace tessivane
