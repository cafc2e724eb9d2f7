#pragma once

#include <cstdint>

namespace tessivane {

// Audio the renderer feeds to the effect: one or two channels, read in interleaved blocks.
class AudioSource {
public:
    virtual ~AudioSource() = default;
    virtual int channels() const = 0;
    virtual int sampleRate() const = 0;
    virtual std::int64_t frames() const = 0; // as announced; reading may end earlier
    // Reads up to `frames` interleaved frames; answers how many were read (0 at the end).
    // Throws ToolError when the source fails.
    virtual std::int64_t read(float* interleaved, std::int64_t frames) = 0;
};

} // namespace tessivane
