#pragma once

// The editor's edits on their way to the host: begin, value and end of a gesture, queued on the
// main thread and sent out as CLAP events by the next process or flush. One writer (the main
// thread) and one reader (process on the audio thread, or a flush: never both at once), so a
// ring of slots with two indices suffices. The writer keeps room for the ends of the gestures it
// has queued: a value may be dropped when the ring is full (the core holds it already), a
// gesture's end never is, and a begin is only queued with room for its end.
//
// push: [main-thread]. drain: [audio-thread] while active, else [main-thread].

#include "clap/abi/ClapEvents.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace tessivane::clap {

class GestureQueue {
public:
    enum class Kind : std::uint8_t { begin, value, end };
    struct Item {
        Kind kind;
        clap_id id;
        double value;
    };
    static constexpr std::uint32_t kCapacity = 1024;

    /// False when the item does not fit (a begin without room for its end, a value without
    /// room beside the open gestures' ends); an end always fits.
    bool push(Item item) noexcept
    {
        const std::uint32_t head = writeIndex.load(std::memory_order_relaxed);
        const std::uint32_t used = head - readIndex.load(std::memory_order_acquire);
        // Room for the item and for the ends still to come; an end's room is among them.
        const std::uint32_t needed = item.kind == Kind::begin   ? openGestures + 2
                                     : item.kind == Kind::value ? openGestures + 1
                                                                : (openGestures > 0 ? openGestures : 1);
        if (used + needed > kCapacity)
            return false;
        slots[head % kCapacity] = item;
        writeIndex.store(head + 1, std::memory_order_release);
        if (item.kind == Kind::begin)
            ++openGestures;
        else if (item.kind == Kind::end && openGestures > 0)
            --openGestures;
        return true;
    }

    /// Hands every queued item to `send`, oldest first.
    template <typename Send>
    void drain(Send&& send) noexcept
    {
        const std::uint32_t head = writeIndex.load(std::memory_order_acquire);
        std::uint32_t tail = readIndex.load(std::memory_order_relaxed);
        for (; tail != head; ++tail)
            send(slots[tail % kCapacity]);
        readIndex.store(tail, std::memory_order_release);
    }

    bool empty() const noexcept
    {
        return writeIndex.load(std::memory_order_acquire) == readIndex.load(std::memory_order_acquire);
    }

private:
    std::array<Item, kCapacity> slots{};
    // Free-running counters: the ring index is the counter modulo the capacity (a power of 2,
    // so the wrap of the counters keeps the difference right).
    std::atomic<std::uint32_t> writeIndex{0};
    std::atomic<std::uint32_t> readIndex{0};
    std::uint32_t openGestures = 0;  // the writer's own: begins queued whose end is not yet
};

} // namespace tessivane::clap
