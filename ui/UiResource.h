#pragma once

// The bitmap resources embedded in this binary: a table of id -> bytes that the build
// generates from a resource list (tessivane_embed_resources in resources/EmbedResources.cmake).
// A binary that embeds none has an empty table.

#include <cstddef>
#include <cstdint>

namespace tessivane {

struct UiResource {
    int id;
    const std::uint8_t* data;
    std::size_t size;
};

struct UiResourceTable {
    const UiResource* entries;
    int count;
};

// The table of this binary (defined by the generated code; empty when there is none).
const UiResourceTable& uiEmbeddedResources() noexcept;
// The resource numbered `id`, or nullptr.
const UiResource* uiFindResource(int id) noexcept;

} // namespace tessivane
