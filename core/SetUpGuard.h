#pragma once

// Keeps the set-up that replaces or erases the engine's storage (a rate change, suspend, resume,
// a change of kernel path) from overlapping a block, without a lock. The audio thread never
// waits: a block that meets set-up in progress is told so and plays without the engine. The
// set-up waits only for a block that is already running, yielding its thread meanwhile.
//
// One word holds both flags; every change is a read-modify-write of it, so of a block's entry
// and a set-up's start one comes first in the word's order and the other sees its flag. The
// release on leaving (and on ending set-up) and the acquire on the other side's entry make
// whatever one side did to the engine visible to the other before it touches the engine.

#include <atomic>
#include <cstdint>
#include <thread>

namespace tessivane {

class SetUpGuard {
public:
    /// [audio-thread] Whether this block may use the engine; then leaveBlock must follow. Never
    /// waits.
    bool enterBlock() noexcept
    {
        if ((state.fetch_or(kRunning, std::memory_order_acquire) & kSettingUp) == 0)
            return true;
        state.fetch_and(~kRunning, std::memory_order_release);
        return false;
    }
    /// [audio-thread]
    void leaveBlock() noexcept { state.fetch_and(~kRunning, std::memory_order_release); }

    /// [main-thread] Keeps new blocks off the engine and waits for a running one to end.
    void beginSetUp() noexcept
    {
        std::uint32_t s = state.fetch_or(kSettingUp, std::memory_order_acq_rel);
        while (s & kRunning) {
            std::this_thread::yield();
            s = state.load(std::memory_order_acquire);
        }
    }
    /// [main-thread] Lets blocks use the engine again.
    void endSetUp() noexcept { state.fetch_and(~kSettingUp, std::memory_order_release); }

    /// Set-up for the lifetime of a scope, ended also when the set-up throws. [main-thread]
    class Scope {
    public:
        explicit Scope(SetUpGuard& g) noexcept : guard(g) { guard.beginSetUp(); }
        ~Scope() { guard.endSetUp(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        SetUpGuard& guard;
    };

private:
    static constexpr std::uint32_t kRunning = 1;
    static constexpr std::uint32_t kSettingUp = 2;
    std::atomic<std::uint32_t> state{0};
};

} // namespace tessivane
