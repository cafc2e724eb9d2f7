/*
 * Turns the host's parameter queues into cursors, each holding its next readable point, so that a
 * block can be cut where values change. Call start first in each process call, because the cursors
 * keep the host's queue pointers. The caller then alternates applyUpTo and nextFrame until the
 * block ends.
 */
#include "vst3/QueuedChanges.h"

#include "vst3/Vst3Parameters.h"

#include <algorithm>

namespace tessivane::vst3face {

void QueuedChanges::start(vst3::IParameterChanges* changes) noexcept
{
    count = 0;
    if (!changes)
        return;
    const vst3::int32 queues = changes->getParameterCount();
    for (vst3::int32 i = 0; i < queues && count < kMaxQueues; ++i) {
        vst3::IParamValueQueue* queue = changes->getParameterData(i);
        if (!queue)
            continue;
        const int slot = slotOfId(queue->getParameterId());
        if (slot < 0)
            continue;
        Cursor& c = cursors[static_cast<std::size_t>(count)];
        c = Cursor{queue, slot, std::max(queue->getPointCount(), 0), 0, 0, 0.0};
        load(c);
        // A queue with no readable point is not counted, so the next queue overwrites its cursor.
        if (c.next < c.points)
            ++count;
    }
}

vst3::int32 QueuedChanges::nextFrame(vst3::int32 frame, vst3::int32 end) const noexcept
{
    vst3::int32 next = end;
    for (int q = 0; q < count; ++q) {
        const Cursor& c = cursors[static_cast<std::size_t>(q)];
        // Strictly later than frame, so the caller always moves forward: with points at 0 and 100
        // in a block of 256, the pieces are 0 to 100 and 100 to 256.
        if (c.next < c.points && c.nextOffset > frame)
            next = std::min(next, c.nextOffset);
    }
    return next;
}

void QueuedChanges::advance(Cursor& cursor) noexcept
{
    ++cursor.next;
    load(cursor);
}

void QueuedChanges::load(Cursor& cursor) noexcept
{
    for (; cursor.next < cursor.points; ++cursor.next) {
        vst3::int32 offset = 0;
        double value = 0.0;
        if (cursor.queue->getPoint(cursor.next, offset, value) == vst3::kResultOk) {
            cursor.nextOffset = std::max(offset, 0);
            cursor.nextValue = value;
            return;
        }
    }
}

} // namespace tessivane::vst3face
