#pragma once

// The host's parameter changes of one process call, walked in frame order, so that the block
// can be split at every point: each point's value holds from its frame on (the core takes a
// value at the start of the piece it processes). A ramp arrives as steps at its points, which
// is what the host drew through them to within its own spacing. Points before frame 0 count
// as frame 0; points after the block are handed over at its end, for the next block.
//
// [audio-thread] Allocates nothing: the queues are remembered in a fixed table (ours are 17;
// the table holds more so that a host's duplicates are walked too).

#include "vst3/Vst3ParameterChanges.h"

#include <array>
#include <limits>

namespace tessivane::vst3face {

class QueuedChanges {
public:
    /// Takes the queues of `changes` (null: none) whose parameters are ours.
    void start(vst3::IParameterChanges* changes) noexcept;

    /// The first frame after `frame` at which a point not yet handed over lies, or `end`.
    vst3::int32 nextFrame(vst3::int32 frame, vst3::int32 end) const noexcept;

    /// Hands every point at or before `frame` to `apply(slot, value)`, in each queue's order.
    template <class Apply>
    void applyUpTo(vst3::int32 frame, Apply&& apply) noexcept
    {
        for (int q = 0; q < count; ++q) {
            Cursor& c = cursors[static_cast<std::size_t>(q)];
            while (c.next < c.points && c.nextOffset <= frame) {
                apply(c.slot, c.nextValue);
                advance(c);
            }
        }
    }

    /// Everything that is left, whatever its frame.
    template <class Apply>
    void applyAll(Apply&& apply) noexcept
    {
        applyUpTo(std::numeric_limits<vst3::int32>::max(), apply);
    }

private:
    struct Cursor {
        vst3::IParamValueQueue* queue = nullptr;
        int slot = -1;
        vst3::int32 points = 0;
        vst3::int32 next = 0;  // the point to hand over next
        vst3::int32 nextOffset = 0;
        double nextValue = 0.0;
    };
    static constexpr int kMaxQueues = 64;

    // Reads the cursor's next point; a point the host cannot give is skipped.
    static void advance(Cursor& cursor) noexcept;
    static void load(Cursor& cursor) noexcept;

    std::array<Cursor, kMaxQueues> cursors{};
    int count = 0;
};

} // namespace tessivane::vst3face
