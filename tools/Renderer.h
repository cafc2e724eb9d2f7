#pragma once

#include <cstdint>
#include <functional>

namespace tessivane {

class AudioSource;
class HostedEffect;

// Runs a source through a started effect the way a host plays a session: resume, blocks of
// `blockSize` frames through processReplacing (a mono source feeds both inputs), then
// `tailFrames` of silence so the reverb rings out, then suspend. The effect must have two
// inputs and two outputs. `sink` receives interleaved stereo blocks.
class Renderer {
public:
    using Sink = std::function<void(const float* interleaved, std::int64_t frames)>;
    using Progress = std::function<void(std::int64_t framesDone)>;

    static constexpr int blockSize = 512;

    // Answers the number of frames written.
    static std::int64_t run(HostedEffect& effect, AudioSource& source, std::int64_t tailFrames,
                            const Sink& sink, const Progress& progress);
};

// The tail the effect reports (effGetTailSize), in frames: 0 and 1 both mean none.
std::int64_t reportedTail(HostedEffect& effect, int sampleRate);

} // namespace tessivane
